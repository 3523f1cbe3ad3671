// The placement preview: while the player holds a build item over the map, a ghost of the
// building where the site is allowed, and on a refused site a mark on every free cell telling
// whether that cell could carry it. Pending placements of network games are drawn the same way,
// as ghosts. The preview is this machine's alone: it writes the preview layer for one frame,
// which the map view draws and clears, and nothing the simulation reads.
#include <array>

#include "engine/gfx/sprite_bank.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/farm_layouts.h"
#include "structures/placement_preview.h"
#include "structures/structure_types.h"
#include "world/footprint_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr uint32_t kBuiltOver = LOGIC_STRUCTURE_BLOCK | LOGIC_WALL | LOGIC_STRUCTURE;
constexpr int32_t kLookPlain = 80, kLookLeaf = 81;
constexpr int32_t kDrawbridgeKind = 105;
constexpr int32_t kFarmSide = 3;
constexpr int32_t kBuildingsFile = 6, kBuildings2File = 7, kFarmlandFile = 14, kCastleFile = 52;
// The next house's look, 0..6, by its base picture.
constexpr std::array<int32_t, 7> kHouseLooks = {765, 781, 797, 813, 1192, 1208, 1224};
// Ruins by build kind 248..260: their picture offset.
constexpr std::array<int32_t, 13> kRuinOffsets = {24, 25, 26, 27, 28, 32, 36,
                                                  40, 44, 48, 52, 68, 84};
constexpr int32_t kFirstRuinKind = 248;

int32_t first_image(int32_t file) {
    return uint32_t(file) < uint32_t(kMaxGm1Files) ? sprite_bank.first_image[size_t(file)] : 0;
}

bool is_keep_kind(int32_t kind) {
    return kind >= 60 && kind <= 62;
}
bool is_wooden_gate_kind(int32_t kind) {
    return kind >= 140 && kind <= 143;
}

// Writes the preview layer, only on tiles of the map: an item at the edge reaches past it with
// its squares and rows.
struct PreviewWriter {
    WorldMap& w;
    bool marker;

    // The tile at (x, y), or -1 off the map.
    static int32_t tile(int32_t x, int32_t y) {
        if (!map_rows.is_tile_in_play_area(x, y)) return -1;
        return map_rows.tile_index(x, y);
    }
    void put(int32_t x, int32_t y, int32_t image) const {
        const int32_t t = tile(x, y);
        if (t < 0) return;
        w.preview_layer[size_t(t)] = uint16_t(image);
        if (marker) w.tile_flags16_layer[size_t(t)] |= kPreviewMarkerFlag;
    }
    // Every cell of a square with its picture piece (0-based) for the view rotation.
    template <typename Image>
    void square(int32_t x, int32_t y, int32_t side, Image&& image) const {
        const int32_t r = w.view_rotation;
        const size_t field = (r >= 0 && r <= 6 && r % 2 == 0) ? size_t(r / 2) : 0;
        for (int32_t i = 0; i < side * side; ++i) {
            const FootprintCell* c = footprint_table_cell(side, i);
            if (c == nullptr) return;
            image(x + c->x, y + c->y, int32_t(c->piece[field]));
        }
    }
};

// The refusal marks of the squares the site check tests beside the footprint, facing 0. The
// wooden gates' are marked on every cell; the others only where nothing is built.
void mark_attached_squares(WorldMap& w, const PreviewWriter& out, int32_t x, int32_t y,
                           int32_t kind, int32_t player) {
    const bool gate = is_wooden_gate_kind(kind);
    if (!gate && !is_keep_kind(kind) && !(kind >= 86 && kind <= 89) && kind != 180) return;
    const int32_t may = first_image(kPreviewMarkFile) + kPreviewMarkMayUse - 1;
    const int32_t may_not = first_image(kPreviewMarkFile) + kPreviewMarkMayNot - 1;
    SiteSquare q{};
    for (int32_t n = 0; site_attached_square(kind, 0, n, q); ++n) {
        out.square(x + q.x, y + q.y, q.side, [&](int32_t cx, int32_t cy, int32_t) {
            const int32_t t = PreviewWriter::tile(cx, cy);
            if (t < 0 || (!gate && (w.logic_layer[size_t(t)] & kBuiltOver))) return;
            out.put(cx, cy, w.test_site_tile(t, player, kind, 0) == 0 ? may : may_not);
        });
    }
}

// The wooden gates' parts: per build kind two 2 by 2 squares (offsets from the anchor) and the
// row of five tiles behind each.
struct GateSquare {
    int8_t x, y, row;
};
constexpr GateSquare kGateSquares[4][2] = {
    {{-2, 1, 0}, {3, 1, 1}},
    {{0, -2, 3}, {0, 3, 2}},
    {{-2, 0, 5}, {3, 0, 4}},
    {{1, -2, 7}, {1, 3, 6}},
};
struct GateRow {
    int8_t offsets[5][2];
    int8_t dirs[4];  // of tiles 1..4
};
constexpr GateRow kGateRows[8] = {
    {{{-1, 0}, {-1, 1}, {-1, 2}, {0, 2}, {1, 2}}, {0, 0, 6, 6}},
    {{{2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}}, {0, 0, 2, 2}},
    {{{1, 2}, {0, 2}, {-1, 2}, {-1, 1}, {-1, 0}}, {2, 2, 4, 4}},
    {{{1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}, {2, 2, 0, 0}},
    {{{2, 1}, {2, 0}, {2, -1}, {1, -1}, {0, -1}}, {4, 4, 2, 2}},
    {{{-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}, {4, 4, 6, 6}},
    {{{0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}, {6, 6, 4, 4}},
    {{{0, -1}, {1, -1}, {2, -1}, {2, 0}, {2, 1}}, {6, 6, 0, 0}},
};
constexpr int32_t kGateRowFrame = 1550, kGateSingleFrame = 312;

void draw_gate_parts(WorldMap& w, const PreviewWriter& out, int32_t x, int32_t y, int32_t kind) {
    const int32_t castle = first_image(kCastleFile);
    for (const GateSquare& g : kGateSquares[kind - 140]) {
        const int32_t sx = x + g.x, sy = y + g.y;
        out.square(sx, sy, 2, [&](int32_t cx, int32_t cy, int32_t piece) {
            out.put(cx, cy, castle + piece + 1);
        });
        const GateRow& row = kGateRows[size_t(g.row)];
        for (int32_t i = 0; i < 5; ++i) {
            int32_t frame = kGateRowFrame;
            if (i > 0) {
                const int32_t turned = ((row.dirs[i - 1] - w.view_rotation) % 8 + 8) % 8;
                frame += i + 4 * (turned / 2);
            }
            out.put(sx + row.offsets[i][0], sy + row.offsets[i][1], castle + frame);
        }
    }
    // The six single tiles the site check keeps clear beside the gate: its squares 2..7.
    SiteSquare q{};
    for (int32_t n = 2; site_attached_square(kind, 0, n, q); ++n) {
        const int32_t t = PreviewWriter::tile(x + q.x, y + q.y);
        if (t < 0) continue;
        out.put(
            x + q.x, y + q.y,
            first_image(kBuildingsFile) + kGateSingleFrame + (w.tile_random_layer[size_t(t)] & 3));
    }
}

// The fields of the farm the local player would place next.
void draw_farm_fields(WorldMap& w, const PreviewWriter& out, int32_t x, int32_t y, int32_t type,
                      int32_t player) {
    int32_t layout = 0;
    if (player >= 1 && player < kPlayerRows) {
        const PlayerRecord& pr = players[player];
        layout = type == STRUCT_WHEATFARM  ? pr.wheat_layout
                 : type == STRUCT_HOPSFARM ? pr.hops_layout
                                           : pr.cattle_layout;
    }
    std::array<FarmFieldCell, kMaxFarmFieldCells> cells{};
    const int32_t count = farm_field_cells(type, layout, cells);
    const int32_t farmland = first_image(kFarmlandFile);
    for (int32_t i = 0; i < count; ++i) {
        const FarmFieldCell& c = cells[size_t(i)];
        const int32_t t = PreviewWriter::tile(x + c.x, y + c.y);
        if (t < 0) continue;
        const int32_t random = w.tile_random_layer[size_t(t)];
        int32_t frame = -1;
        if (type == STRUCT_WHEATFARM) frame = random & 3;
        if (type == STRUCT_HOPSFARM) frame = 37 + 9 * (random & 1);
        if (type == STRUCT_APPLEFARM) frame = 61;
        // The cattle farm shows its fence, not the tiles its cattle start on.
        if (type == STRUCT_CATTLEFARM && c.fence) frame = 55 + w.piece_frame_for_rotation(c.fence);
        if (frame >= 0) out.put(x + c.x, y + c.y, farmland + frame);
    }
}

// The squares a keep, barracks, guild or smelter brings with it, facing 0.
void draw_attached_ghost(WorldMap& w, const PreviewWriter& out, int32_t x, int32_t y,
                         int32_t kind) {
    const auto square = [&](int32_t n, int32_t file, int32_t frame) {
        SiteSquare q{};
        if (!site_attached_square(kind, 0, n, q)) return;
        const int32_t first = first_image(file);
        out.square(x + q.x, y + q.y, q.side, [&](int32_t cx, int32_t cy, int32_t piece) {
            out.put(cx, cy, first + piece + 1 + frame);
        });
    };
    if (kind == 86 || kind == 87) {
        square(0, kBuildingsFile, 72);
        square(1, kBuildingsFile, 122);
        square(2, kBuildingsFile, 97);
    } else if (kind == 88 || kind == 89) {
        square(0, kBuildingsFile, kind == 88 ? 147 : 172);
    } else if (kind == 180) {
        square(0, kBuildingsFile, 296);
    } else if (is_keep_kind(kind)) {
        static constexpr int32_t kDoors[2][3] = {{1315, 1326, 1319}, {1313, 1321, 1317}};
        const int32_t turned = w.view_rotation == 2 ? 1 : 0;
        for (int32_t d = 0; d < 3; ++d) {
            SiteSquare q{};
            if (!site_attached_square(kind, 0, d, q)) continue;
            out.put(x + q.x, y + q.y,
                    first_image(kCastleFile) + kDoors[kind == 60 ? 0 : 1][d] + turned);
        }
        square(3, kBuildingsFile, 23);
        square(4, kBuildings2File, 25);
    }
}

}  // namespace

void WorldMap::update_placement_preview(int32_t x, int32_t y, int32_t build_kind, int32_t side,
                                        int32_t facing) {
    const bool marker = preview_for_marker != 0;
    preview_for_marker = 0;
    const int32_t kind = build_kind & 0xffff;
    const int32_t player = net_session.local_slot;
    const PreviewWriter out{*this, marker};
    if (!marker) {
        if (site_refused == 2) return;
        if (site_refused != 0) {
            const int32_t may = first_image(kPreviewMarkFile) + kPreviewMarkMayUse - 1;
            const int32_t may_not = first_image(kPreviewMarkFile) + kPreviewMarkMayNot - 1;
            // test_site_tile notes which farm a cell was too high for: the preview keeps the
            // site check's notice as it was.
            const int32_t notice = site_farm_height_notice;
            out.square(x, y, side, [&](int32_t cx, int32_t cy, int32_t) {
                const int32_t t = PreviewWriter::tile(cx, cy);
                if (t < 0 || (logic_layer[size_t(t)] & kBuiltOver)) return;
                out.put(cx, cy, test_site_tile(t, player, kind, 0) == 0 ? may : may_not);
            });
            mark_attached_squares(*this, out, x, y, kind, player);
            site_farm_height_notice = notice;
            return;
        }
    }
    const int32_t type = build_kind_to_structure_type(kind);
    const StructureTypeProps& props = structure_type_props(type);
    const bool farm = kind >= 70 && kind <= 73;
    const int32_t ghost_side = farm ? kFarmSide : side;
    // The gate kinds show the leaf set their kind stands for; any other item alternates.
    if (kind >= 140 && kind <= 147) preview.blink = kind % 2 == 0 ? kLookLeaf : kLookPlain;
    const int32_t look = preview.blink;
    int32_t s = -1;
    if (facing != kPreviewNoFacing) {
        s = facing - view_rotation;
        if (s < 0) s += 8;
        if (kind == kDrawbridgeKind) s = s == 2 ? 3 : s == 4 ? 2 : s == 6 ? 1 : s;
    }
    const bool turned = view_rotation == 2 || view_rotation == 6;
    const bool leaf = turned ? look != kLookLeaf : look == kLookLeaf;
    int32_t picture = leaf ? build_kind_preview_graphic(kind) : build_kind_graphic(kind);
    if (type == STRUCT_RUINS && kind >= kFirstRuinKind &&
        kind < kFirstRuinKind + int32_t(kRuinOffsets.size()))
        picture += kRuinOffsets[size_t(kind - kFirstRuinKind)];
    if (type == STRUCT_HOUSE1 && player >= 1 && player < kPlayerRows) {
        const int32_t house = players[player].house_look;
        picture = kHouseLooks[size_t(house >= 0 && house < 7 ? house : 0)];
    }
    const int32_t base =
        first_image(props.gfx_set) + picture + (s >= 0 ? s * ghost_side * ghost_side : 0);
    out.square(x, y, ghost_side,
               [&](int32_t cx, int32_t cy, int32_t piece) { out.put(cx, cy, base + piece); });
    if (farm) draw_farm_fields(*this, out, x, y, type, player);
    if (is_wooden_gate_kind(kind)) draw_gate_parts(*this, out, x, y, kind);
    draw_attached_ghost(*this, out, x, y, kind);
}
