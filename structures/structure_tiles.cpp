// The pictures of a structure's footprint cells in the world map's graphics layers, from its
// record, its look and the view rotation.
#include "engine/gfx/sprite_bank.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kPileFile = 15;
constexpr int32_t kMoatGroundFile = 5;
constexpr int32_t kGroundFile = 2;
constexpr int32_t kBridgeFrameBase = 1566;
constexpr int32_t kKeepTurnedTop = 664;
constexpr int32_t kKeepTurned = 566;
constexpr int32_t kUpright = 80;
constexpr int32_t kTurned = 81;
constexpr int32_t kWallSideBlock = 8;

// The first frame of a goods kind's pile pictures.
int32_t pile_start(int32_t kind) {
    // Each kind's pictures run from a full pile down to one unit, four frames per unit, so a start
    // fits the next kind's when the sizes match: wood starts at 9, and 48 units times 4 end just
    // before 201, where pitch begins.
    switch (kind) {
        case GOODS_WOOD:
            return 9;
        case GOODS_HOPS:
            return 585;
        case GOODS_STONE:
        case GOODS_BREAD:
            return 265;
        case GOODS_IRON:
            return 713;
        case GOODS_PITCH:
        case GOODS_BOWS:
            return 201;
        case GOODS_WHEAT:
            return 457;
        case GOODS_ALE:
            return 649;
        case GOODS_FLOUR:
            return 905;
        default:
            return 1;
    }
}

// Drawbridge cells by facing / 2: 2 and 1 are the towers and rails, 0 the span.
constexpr int8_t kBridgeFrames[2][25] = {
    {2, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 1, 2},
    {2, 0, 0, 0, 2, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 2, 0, 0, 0, 2},
};

int32_t first_image(int32_t file) {
    // The unsigned compare turns a negative file number into a huge one, so a single test keeps
    // both ends inside the bank's array.
    return uint32_t(file) < uint32_t(kMaxGm1Files) ? sprite_bank.first_image[size_t(file)] : 0;
}

bool turned_view(int32_t rotation) {
    return rotation == 2 || rotation == 6;
}

// An enemy's unsprung killing pit stays hidden under the ground pictures.
bool killing_pit_shown(const Structure& s) {
    if (s.work_phase > 0 || game_session.game_mode == GAME_MODE_MAP_EDITOR) return true;
    const int32_t local = net_session.local_slot;
    // Both numbers index the team table, so they are checked against its slots 0..8 first.
    if (uint32_t(s.owner) >= 9u || uint32_t(local) >= 9u) return false;
    const auto& teams = players.game_state.team_of_player;
    // Team 0 means no team: two players with 0 are not allies, though an owner still sees his own
    // pit.
    return s.owner == local ||
           (teams[size_t(s.owner)] != 0 && teams[size_t(s.owner)] == teams[size_t(local)]);
}

struct CellPicture {
    int32_t first;   // the first graphics layer
    int32_t second;  // the second one, -1 when left as it is
};

CellPicture plain_picture(const Structure& s, int32_t f, int32_t p, int32_t rotation) {
    // This variant ignores the rotation. A shown top wins over a working look, and both lie over
    // the same back picture.
    if (s.variant == 15) {
        const int32_t behind = f + s.door_graphic + s.graphic + p - 1;
        if (s.top_shown) return {f + s.top_graphic + p - 1, behind};
        if (s.worker_inside) return {f + s.alt_graphic + p - 1, behind};
        return {behind, behind};
    }
    // Pictures come in blocks of size times size frames, one per view. Variant 2 seen at rotation
    // 6 gives -4, wrapped to 4; with a side of 4 that starts 64 frames in.
    int32_t block = s.variant - rotation;
    if (block < 0) block += 8;
    // Block 8 does not turn with the view, so it replaces whatever the subtraction gave.
    if (s.variant == kWallSideBlock) block = kWallSideBlock;
    const int32_t offset = block * s.size * s.size;
    const int32_t look = s.worker_inside ? s.alt_graphic : s.graphic;
    return {f + look + p + offset - 1, f + s.graphic + p + offset - 1};
}

// Here p counts from 1, which is why most frames take 1 off again. A second value of -1 leaves the
// side layer untouched.
CellPicture cell_picture(const Structure& s, int32_t index, int32_t tile, int32_t p) {
    const WorldMap& w = world_map;
    const int32_t f = first_image(s.gfx_set), rotation = w.view_rotation;
    const bool top = s.top_shown != 0;
    switch (s.type) {
        case STRUCT_GOODS_YARD:
        case STRUCT_QUARRYPILE: {
            // Goods already promised to a carrier count as gone. With a capacity of 48 and 47
            // left, wood's first cell shows 9 - 1 + 1 + 4 = 13.
            const int32_t n = s.goods_total - s.planned_take;
            const int32_t frame =
                n <= 0 ? p + 4 : pile_start(s.goods_kind) - 1 + p + 4 * (s.goods_capacity - n);
            return {first_image(kPileFile) + frame, -1};
        }
        case STRUCT_BARRACKS:
        case STRUCT_BARRACKS2:
        case STRUCT_RAIDER_CAMP:
            return {f + s.graphic + p - 1, -1};
        case STRUCT_KEEP1: {
            const bool turned = turned_view(rotation);
            if (top) return {turned ? f + p + kKeepTurnedTop : f + s.top_graphic + p - 1, -1};
            return {turned ? f + p + kKeepTurned : f + s.graphic + p - 1, -1};
        }
        case STRUCT_GATE_MAIN:
        case STRUCT_GATE_INNER:
        case STRUCT_GATE_WOOD: {
            int32_t o = s.variant;
            // The two orientations swap in a side view: 80 seen at rotation 2 becomes 81 and takes
            // the leaf picture.
            if (turned_view(rotation)) o = o == kUpright ? kTurned : kUpright;
            if (top)
                return {o == kUpright ? f + s.top_graphic + p - 1 : f + s.leaf_graphic2 + p - 1,
                        -1};
            return {o == kUpright ? f + s.graphic + p - 1 : f + s.leaf_graphic + p - 1, -1};
        }
        case STRUCT_KEEPDOOR_LEFT:
        case STRUCT_KEEPDOOR_RIGHT: {
            // A door facing 2 or 6 is a quarter turn off. At rotation 6 with facing 2 the sum
            // wraps to 0, which counts as not turned, so 1 is taken off.
            const int32_t u = (rotation + (s.facing == 2 || s.facing == 6 ? 2 : 0)) % 8;
            const int32_t less = turned_view(u) ? 0 : 1;
            return {top ? f + s.top_graphic - less : f + s.door_graphic + s.graphic - less, -1};
        }
        case STRUCT_KEEPDOOR:
            if (top) return {f + s.door_graphic + s.top_graphic - 1, -1};
            return {f + s.door_graphic + s.graphic - (turned_view(rotation) ? 0 : 1), -1};
        case STRUCT_DRAWBRIDGE: {
            // Facings 0 and 4 use the first row, 2 and 6 the second. The index test keeps a larger
            // footprint from reading past the 25 cells.
            const int32_t e = index < 25 ? kBridgeFrames[(s.facing / 2) & 1][index] : 0;
            if (e > 0) return {f + e + kBridgeFrameBase, -1};
            // The span shows the ground under it, in the light the autotiler gave the tile.
            const int32_t random = w.tile_random_layer[size_t(tile)] & 3;
            const int32_t shade = w.shade_layer[size_t(tile)];
            // The span's moat sites stay when placement takes their tile bits.
            const bool moat = w.find_moat_site(tile) != 0;
            return {moat ? first_image(kMoatGroundFile) + 4 * (shade + 51) + random
                         : first_image(kGroundFile) + 4 * shade + random,
                    -1};
        }
        default:
            return plain_picture(s, f, p, rotation);
    }
}

}  // namespace

void WorldMap::refresh_structure_tiles(int32_t row) {
    StructureTable& st = structure_table;
    if (!st.is_row(row)) return;
    Structure& s = st[row];
    if (s.state == STRUCT_STATE_FREE || s.type == STRUCT_SIEGE_TOWER_BRIDGE) return;
    if (s.type == STRUCT_KILLING_PIT && !killing_pit_shown(s)) return;
    // This must be settled before the loop, since the pictures below choose between upper part and
    // body by it.
    s.top_shown = tops_hidden == 0 && s.top_graphic != 0;
    // The cell count is read back from the map after this call, so it has to come before the loop
    // tests its bound.
    footprint_cell(0, s.size);
    for (int32_t i = 0; i < footprint_cell_count; ++i) {
        footprint_cell(i, s.size);
        const int32_t x = s.tile_x + footprint_cell_x, y = s.tile_y + footprint_cell_y;
        // Cells past the map's edge are skipped, because their tile index would not belong to
        // them.
        if (!is_on_diamond(x, y)) continue;
        const int32_t tile = row_start(y) + x;
        const CellPicture c = cell_picture(s, i, tile, footprint_cell_piece + 1);
        tile_gfx_layer[size_t(tile)] = uint16_t(c.first);
        if (c.second >= 0) side_gfx_layer[size_t(tile)] = uint16_t(c.second);
    }
}
