#include "frontend/map_preview.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/ui_saved_state.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr uint16_t kColourMask555 = 0xFBDE;  // the low bits dropped before colours are counted
constexpr int32_t kPaletteSize = 256;
constexpr int32_t kLargeMap = 200;  // maps above this size draw one pixel per tile column

struct ColourSet {
    uint32_t logic;  // 0: see `test`
    int32_t count;   // 8 or 4 colours, by the tile's random word
    std::array<uint16_t, 8> colours;
};

// Terrain colours by the first logic bit that matches, as the minimap draws them.
constexpr ColourSet kTerrain[] = {
    {LOGIC_SEA, 8, {0x0CEC, 0x0CEB, 0x08CB, 0x0D0B, 0x112C, 0x0901, 0x10EB, 0x154D}},
    {LOGIC_FORD, 8, {0x41ED, 0x522E, 0x010B, 0x19D1, 0x0DAF, 0x094D, 0x3568, 0x118F}},
    {LOGIC_WATER, 4, {0x014E, 0x056F, 0x012D, 0x016E}},
    {LOGIC_STONE, 8, {0x7FFE, 0x6B13, 0x62AF, 0x66D1, 0x5A2B, 0x49E9, 0x7778, 0x6F35}},
    {LOGIC_SMALL_VEG, 4, {0x2904, 0x522B, 0x1062, 0x3525}},
    {LOGIC_ROCKS, 4, {0x3DEF, 0x5250, 0x66B2, 0x5A71}},
    {LOGIC_IRON, 4, {0x3CE4, 0x51A5, 0x4D46, 0x4925}},
    {LOGIC_DARK_GROUND | LOGIC_PITCH_GROUND, 4, {0x2529, 0x2D6B, 0x2108, 0x10C2}},
};
constexpr ColourSet kHighGround = {0, 4, {0x628D, 0x66AE, 0x6EF0, 0x6ACF}};
constexpr ColourSet kSand = {
    0, 8, {0x628E, 0x520B, 0x66B0, 0x6AF3, 0x66B0, 0x628E, 0x522B, 0x66CF}};
constexpr ColourSet kMoat = {0, 4, {0x29AA, 0x2589, 0x29AA, 0x29AA}};
constexpr ColourSet kTrees = {0, 4, {0x1943, 0x21E5, 0x1E05, 0x1D44}};
constexpr int32_t kHighGroundHeight = 16;

struct FeatureColour {
    uint32_t logic;
    uint16_t colour;
};
constexpr FeatureColour kFeatures[] = {
    {LOGIC_STRUCTURE_BLOCK, 0x2928},
    {LOGIC_WALL_PART, 0x2928},
    {LOGIC_STRUCTURE, 0x51EA},
    {LOGIC_WALL | LOGIC_CRENEL, 0x6739},
    {LOGIC_MERLON, 0x6739},
    {LOGIC_STAIRS, 0x5294},
    {0x0F000000, 0x2D05},  // farm fields
};

uint16_t pick(const ColourSet& set, int32_t random) {
    return set.colours[size_t(random & (set.count - 1))];
}

uint16_t tile_colour(int32_t tile) {
    const WorldMap& w = world_map;
    const uint32_t logic = w.logic_layer[size_t(tile)];
    if (logic & LOGIC_OFF_MAP) return 0;
    const int32_t random = w.tile_random_layer[size_t(tile)];
    if (logic & LOGIC_MOAT) return pick(kMoat, random);
    if (logic & (LOGIC_VEG | LOGIC_VEG_FOOTPRINT)) return pick(kTrees, random);
    for (const FeatureColour& f : kFeatures)
        if (logic & f.logic) return f.colour;
    for (const ColourSet& set : kTerrain)
        if (logic & set.logic) return pick(set, random);
    if (w.height_layer[size_t(tile)] > kHighGroundHeight) return pick(kHighGround, random);
    return pick(kSand, random);
}

// The tile of grid row r (0..399), cell k, in the unturned view: even rows hold 200 cells,
// odd rows 201; 0 off the diamond.
int32_t grid_tile(int32_t r, int32_t k, int32_t& x, int32_t& y) {
    const int32_t m = r / 2;
    x = m + k;
    y = ((r & 1) ? 200 : 199) + m - k;
    return is_on_diamond(x, y) ? map_rows.tile_index(x, y) : -1;
}

bool is_keep(int32_t structure) {
    if (structure <= 0 || structure >= kStructureRows) return false;
    const int32_t type = structure_table.rows[size_t(structure)].type;
    return type >= STRUCT_KEEP1 && type <= STRUCT_KEEP5;
}

// Every picture pixel with the tile it shows, in drawing order: large maps draw the even grid
// rows one pixel per cell; small ones the middle 200 grid rows, two pixels per cell, odd rows
// half a cell to the left.
template <typename F>
void walk_picture(int32_t map_size, F&& f) {
    int32_t x = 0, y = 0;
    if (map_size > kLargeMap) {
        for (int32_t row = 0; row < kPreviewSide; ++row)
            for (int32_t k = 0; k < kPreviewSide - 1; ++k) {
                const int32_t tile = grid_tile(2 * row, k, x, y);
                if (tile >= 0) f(k + 1, row, tile, x, y);
            }
        return;
    }
    for (int32_t row = 0; row < kPreviewSide; ++row) {
        const int32_t r = row + 100;
        for (int32_t c = 0; c < 100; ++c) {
            const int32_t tile = grid_tile(r, 50 + c, x, y);
            if (tile < 0) continue;
            const int32_t px = (r & 1) ? 2 * c : 1 + 2 * c;
            f(px, row, tile, x, y);
            if (px + 1 < kPreviewSide) f(px + 1, row, tile, x, y);
        }
    }
}

PreviewMarks marks_of(const std::array<int32_t, 16>& slots) {
    PreviewMarks marks;
    for (size_t p = 0; p < marks.size(); ++p) {
        const int32_t x = slots[2 * p], y = slots[2 * p + 1];
        if (x >= 0 && y >= 0 && x < kPreviewSide && y < kPreviewSide) marks[p] = {x, y};
    }
    return marks;
}

}  // namespace

void render_map_preview() {
    auto& picture = minimap_thumbnail.picture;
    picture.fill(0);
    auto& slots = map_header.map_preset_slots;
    slots.fill(-1);
    const int32_t size = world_map.map_size;
    walk_picture(size, [&](int32_t px, int32_t py, int32_t tile, int32_t, int32_t) {
        picture[size_t(py * kPreviewSide + px)] = tile_colour(tile);
        // The first pixel of a player's keep marks his start position.
        const int32_t structure = world_map.structure_layer[size_t(tile)];
        if (!is_keep(structure)) return;
        const int32_t owner = structure_table.rows[size_t(structure)].owner;
        if (owner < 1 || owner > kPreviewMarks || slots[size_t(2 * (owner - 1))] >= 0) return;
        slots[size_t(2 * (owner - 1))] = px;
        slots[size_t(2 * (owner - 1) + 1)] = py;
    });
}

int32_t pack_map_preview() {
    std::array<uint16_t, kPaletteSize> palette{};
    int32_t used = 0;
    std::vector<uint8_t> indexes(size_t(kPreviewSide * kPreviewSide));
    for (size_t i = 0; i < indexes.size(); ++i) {
        const uint16_t c = minimap_thumbnail.picture[i] & kColourMask555;
        const auto end = palette.begin() + used;
        auto at = std::find(palette.begin(), end, c);
        if (at == end && used < kPaletteSize)
            palette[size_t(used++)] = c;
        else if (at == end)
            at = palette.begin();  // the colours past the 256th take entry 0
        indexes[i] = uint8_t(at - palette.begin());
    }
    auto& packed = minimap_thumbnail.packed;
    std::memcpy(packed.data(), palette.data(), sizeof palette);
    std::memcpy(packed.data() + sizeof palette, indexes.data(), indexes.size());
    return kThumbnailPackedSize;
}

PreviewMark preview_pixel_of_tile(int32_t x, int32_t y, int32_t map_size) {
    PreviewMark found;
    if (!is_on_diamond(x, y)) return found;
    // m + k = x and m - k = y - 199 on even grid rows (y - 200 on odd ones).
    const int32_t odd = (x + y + 1) & 1;
    const int32_t m = (x + y - 199 - odd) / 2, k = x - m;
    const int32_t r = 2 * m + odd;
    if (map_size > kLargeMap) {
        if (k + 1 < kPreviewSide) found = {k + 1, m};
        return found;
    }
    const int32_t row = r - 100, c = k - 50;
    if (row < 0 || row >= kPreviewSide || c < 0 || c >= 100) return found;
    found = {odd ? 2 * c : 1 + 2 * c, row};
    return found;
}

PreviewMarks previewed_start_marks() {
    return marks_of(map_header.preview_preset_slots);
}

PreviewMarks map_start_marks() {
    return marks_of(map_header.map_preset_slots);
}

void draw_map_preview(int32_t x, int32_t y) {
    const int32_t kept = draw2d.to_map_buffer;
    draw2d.to_map_buffer = 0;
    minimap_blit(x, y);
    draw2d.to_map_buffer = kept;
}
