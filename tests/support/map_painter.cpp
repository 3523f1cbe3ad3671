/*
 * Writes terrain straight into the layers of the global world_map from text symbols. A symbol is
 * looked up in a legend by find, and paint_tile stores the result for one tile. Painting does not
 * touch move flags or regions, so update_passability must follow before moves or region is read.
 * All painters share the one world, and constructing another wipes what was painted before.
 */
#include "tests/support/map_painter.h"

#include <array>
#include <vector>

#include "app/section_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kGround = kPlainHeight;

// A height below 0 marks a symbol that paints nothing, which is how the blank leaves a tile alone.
const std::array<TilePaint, 11> kLegend = {{
    {'.', 0, kGround},
    {'~', LOGIC_WATER, kGround},
    {'=', LOGIC_FORD, kGround},
    {'s', LOGIC_SEA, 0},
    {'m', LOGIC_MOAT, 0},
    {'#', LOGIC_WALL, kGround + 40},
    {'T', LOGIC_VEG | LOGIC_VEG_FOOTPRINT, kGround},
    {'B', LOGIC_STRUCTURE, kGround},
    {'r', LOGIC_ROCKS, kGround},
    {'x', LOGIC_STRUCTURE_BLOCK, kGround},
    {' ', 0, -1},
}};

void paint_tile(int32_t x, int32_t y, const TilePaint& p) {
    if (p.height < 0 || !is_on_diamond(x, y)) return;
    WorldMap& w = world_map;
    const size_t t = size_t(row_start(y) + x);
    // All earlier terrain bits are replaced, but the off-map mark survives because it belongs to
    // the map's shape and not to its terrain.
    w.logic_layer[t] = (w.logic_layer[t] & LOGIC_OFF_MAP) | p.logic;
    w.logic2_layer[t] = p.logic2;
    w.height_layer[t] = uint8_t(p.height);
    // A wall stands on plain ground; everything else is its own base.
    w.base_height_layer[t] = uint8_t(p.logic & LOGIC_WALL ? kGround : p.height);
}

const TilePaint* find(std::span<const TilePaint> legend, char symbol) {
    for (const TilePaint& p : legend) {
        if (p.symbol == symbol) return &p;
    }
    // Digits are tried after the legend, so a legend may give them its own meaning. '3' gives 24
    // above plain ground.
    if (symbol >= '0' && symbol <= '9') {
        // The next digit lookup overwrites this object, so a caller must finish with the result
        // before calling find again.
        static TilePaint digit;
        digit = {symbol, 0, kGround + 8 * (symbol - '0')};
        return &digit;
    }
    return nullptr;
}

}  // namespace

std::span<const TilePaint> default_tile_legend() {
    return kLegend;
}

MapPainter::MapPainter(int32_t map_size) {
    world_map.reset_world();
    world_map.set_map_size(map_size);
}

int32_t MapPainter::tile(int32_t x, int32_t y) const {
    return row_start(y) + x;
}

MapPainter& MapPainter::paint(int32_t x, int32_t y, std::initializer_list<std::string_view> rows,
                              std::span<const TilePaint> legend) {
    int32_t row = y;
    for (std::string_view line : rows) {
        for (size_t i = 0; i < line.size(); ++i) {
            // A symbol that is not found leaves its tile as it was but still takes up a column.
            if (const TilePaint* p = find(legend, line[i])) paint_tile(x + int32_t(i), row, *p);
        }
        ++row;
    }
    return *this;
}

MapPainter& MapPainter::fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, char symbol,
                             std::span<const TilePaint> legend) {
    const TilePaint* p = find(legend, symbol);
    if (!p) return *this;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            paint_tile(x, y, *p);
    return *this;
}

MapPainter& MapPainter::set_height(int32_t x, int32_t y, int32_t height) {
    const size_t t = size_t(tile(x, y));
    // Unlike painting, this does not check that the tile is on the diamond, and heights are kept
    // in 8 bits, so 256 would become 0.
    world_map.height_layer[t] = world_map.base_height_layer[t] = uint8_t(height);
    return *this;
}

MapPainter& MapPainter::add_logic(int32_t x, int32_t y, uint32_t bits) {
    world_map.logic_layer[size_t(tile(x, y))] |= bits;
    return *this;
}

MapPainter& MapPainter::update_passability() {
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
    return *this;
}

uint8_t MapPainter::moves(int32_t x, int32_t y) const {
    return world_map.move_flags_layer[size_t(tile(x, y))];
}

int32_t MapPainter::region(int32_t x, int32_t y) const {
    return world_map.region_layer[size_t(tile(x, y))];
}

bool MapPainter::save(const std::string& path) {
    // Nothing is written when the path is refused, because the second half is then not run.
    return file_manager.set_path(FILE_TYPE_NONE, path.c_str()) &&
           section_file.write_file(map_save_sections) == SectionError::none;
}

std::span<const SectionRow> world_section_rows() {
    static const std::vector<SectionRow> rows = [] {
        std::vector<SectionRow> list;
        const auto* begin = reinterpret_cast<const uint8_t*>(&world_map);
        const auto* end = begin + sizeof world_map;
        for (const SectionRow& row : map_save_sections) {
            // A row belongs to the world when its destination address lies inside the world_map
            // object. The source list's own end row fails this test, so a new one is added below.
            const auto* at = static_cast<const uint8_t*>(row.destination);
            if (at >= begin && at < end) list.push_back(row);
        }
        list.push_back({nullptr, 0, 0, 0});
        return list;
    }();
    return rows;
}

SectionError MapPainter::load(const std::string& path) {
    if (!file_manager.set_path(FILE_TYPE_NONE, path.c_str())) return SectionError::cannot_open;
    const SectionError e = section_file.read_all(map_save_sections);
    // The world is prepared only after a complete read; on an error the caller gets the code and
    // no preparation is done.
    if (e == SectionError::none) world_map.prepare_world_after_load();
    return e;
}
