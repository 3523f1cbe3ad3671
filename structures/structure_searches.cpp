// The small questions the rest of the game asks of the structure table: the first, next or
// nearest structure of a player and type, how many he has, where his defenders gather and
// where his campground is. Plain walks over the rows in row order, differing in their filter,
// their start row and their tie-break.
#include <algorithm>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "engine/core/math_helper.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// The comparison is strict, so an inn at this distance or beyond is not found.
constexpr int32_t kNoDistance = 10000;  // bound the nearest-inn search starts from

bool live(const Structure& s) {
    return s.state == STRUCT_STATE_NEW || s.state == STRUCT_STATE_FINISHED;
}

// One past the last row a walk visits; rows at or above the limit are free.
int32_t row_end(const StructureTable& t) {
    // A limit of 0 or below gives 1, which leaves the walks nothing to visit. The random picks
    // differ here: they read such a limit as the whole table.
    return std::clamp(t.row_limit, 1, kStructureRows);
}

template <typename Match>
int32_t first_row(const StructureTable& t, Match match) {
    // The end is taken once, before the loop, so a match must not add or remove rows.
    const int32_t end = row_end(t);
    for (int32_t row = 1; row < end; ++row)
        if (match(t[row])) return row;
    return 0;
}

template <typename Match>
int32_t count_rows(const StructureTable& t, Match match) {
    const int32_t end = row_end(t);
    int32_t n = 0;
    for (int32_t row = 1; row < end; ++row)
        n += match(t[row]) ? 1 : 0;
    return n;
}

// From the row after `after` round to `after` itself: one full turn of the used rows. An
// `after` outside the table (a lord's word from a save) starts at row 1.
template <typename Match>
int32_t next_row_wrapping(const StructureTable& t, int32_t after, Match match) {
    const int32_t end = row_end(t);
    // With no used rows this is 0 and the loop below does not run, so the remainder is not taken
    // by zero.
    const int32_t rows = end - 1;
    if (after < 0 || after >= end) after = 0;
    for (int32_t i = 1; i <= rows; ++i) {
        // With five used rows and after = 3 this visits 4, 5, 1, 2, 3. With after = 0 it visits 1
        // to 5 in order.
        const int32_t row = (after + i - 1) % rows + 1;
        if (match(t[row])) return row;
    }
    return 0;
}

// A structure still new is not counted, unlike in the searches that go by live().
bool counts_for(const Structure& s, int32_t skip_ai_layout) {
    return s.state == STRUCT_STATE_FINISHED && (!skip_ai_layout || s.ai_layout_flag == 0);
}

// Both ranges include their ends and depend on the order of the type constants.
bool is_defence_type(int32_t type) {
    return (type >= STRUCT_KEEP1 && type <= STRUCT_GATE_INNER) ||
           (type >= STRUCT_TOWER1 && type <= STRUCT_TOWER5);
}

// The diamond test comes before the lookup because coordinates off the map have no valid index;
// they get region 0.
int32_t region_of(int32_t x, int32_t y) {
    return is_on_diamond(x, y) ? world_map.region_layer[size_t(row_start(y) + x)] : 0;
}

// Runs the cheap tests on state, owner, rally point and type first, so the route query is made
// only for rows that could be the answer. It judges by the rally point, not by the building's own
// tile.
int32_t next_reachable(StructureTable& t, int32_t owner, int32_t x, int32_t y, int32_t after,
                       bool shrine_too) {
    const int32_t from = region_of(x, y);
    return next_row_wrapping(t, after, [&](const Structure& s) {
        if (!live(s) || s.owner != owner || s.rally_x == 0) return false;
        if (!is_defence_type(s.type) && !(shrine_too && s.type == STRUCT_SHRINE)) return false;
        const int32_t to = region_of(s.rally_x, s.rally_y);
        return map_search.next_region_on_route(owner, from, to, 0) != 0;
    });
}

}  // namespace

// Accepts finished structures only, while the find-next searches below also accept new ones.
int32_t StructureTable::find_live_structure_of_type(int32_t owner, int32_t type) const {
    return first_row(*this, [=](const Structure& s) {
        return s.state == STRUCT_STATE_FINISHED && s.owner == owner && s.type == type;
    });
}

int32_t StructureTable::find_next_structure_of_type(int32_t owner, int32_t type,
                                                    int32_t after) const {
    return find_next_structure_of_types(owner, type, type, type, after);
}

// Feed the last answer back as after to go through the matches in turn. When there is a single
// match, the full turn ends on that same row and returns it again.
int32_t StructureTable::find_next_structure_of_types(int32_t owner, int32_t t1, int32_t t2,
                                                     int32_t t3, int32_t after) const {
    return next_row_wrapping(*this, after, [=](const Structure& s) {
        return live(s) && s.owner == owner && (s.type == t1 || s.type == t2 || s.type == t3);
    });
}

// The widest of these tests: a structure that is being removed still counts.
int32_t StructureTable::has_structure_of_type(int32_t owner, int32_t type) const {
    return first_row(*this, [=](const Structure& s) {
               return s.state != STRUCT_STATE_FREE && s.owner == owner && s.type == type;
           }) != 0;
}

int32_t StructureTable::count_structures_of_type(int32_t owner, int32_t type,
                                                 int32_t skip_ai_layout) const {
    return count_rows(*this, [=](const Structure& s) {
        return counts_for(s, skip_ai_layout) && s.owner == owner && s.type == type;
    });
}

int32_t StructureTable::count_food_farms(int32_t owner, int32_t skip_ai_layout) const {
    // Hops feed nobody.
    return count_rows(*this, [=](const Structure& s) {
        return counts_for(s, skip_ai_layout) && s.owner == owner &&
               (s.type == STRUCT_WHEATFARM || s.type == STRUCT_APPLEFARM ||
                s.type == STRUCT_CATTLEFARM);
    });
}

int32_t StructureTable::count_empty_structures_of_type(int32_t owner, int32_t type) const {
    return count_rows(*this, [=](const Structure& s) {
        return s.state == STRUCT_STATE_FINISHED && s.owner == owner && s.type == type &&
               s.goods_total <= 0;
    });
}

// Measures by steps along x plus steps along y: from (10, 10) to an access point at (13, 6) is 3 +
// 4 = 7. Of two inns at equal distance the lower row wins, because a later one must be strictly
// nearer.
int32_t StructureTable::find_nearest_open_inn(int32_t chimp) const {
    if (chimp <= 0 || chimp >= kChimpRows) return 0;
    const Chimp& c = chimp_table[chimp];
    int32_t best = 0, best_distance = kNoDistance;
    const int32_t end = row_end(*this);
    for (int32_t row = 1; row < end; ++row) {
        const Structure& s = rows[size_t(row)];
        if (!live(s) || s.owner != c.player || s.type != STRUCT_INN || s.counter <= 0) continue;
        const int32_t d = std::abs(c.tile_x - s.access_x) + std::abs(c.tile_y - s.access_y);
        if (d < best_distance) {
            best_distance = d;
            best = row;
        }
    }
    return best;
}

int32_t StructureTable::find_next_reachable_defence(int32_t owner, int32_t x, int32_t y,
                                                    int32_t after) {
    return next_reachable(*this, owner, x, y, after, false);
}

// Differs from the defence search only in that a shrine will do as well.
int32_t StructureTable::find_next_reachable_retreat(int32_t owner, int32_t x, int32_t y,
                                                    int32_t after) {
    return next_reachable(*this, owner, x, y, after, true);
}

// The position is left in result_x and result_y; read them only after a return of 1, since a 0
// leaves what an earlier call put there.
int32_t StructureTable::find_keep_door_tile(int32_t player) {
    if (player < 0 || player >= kPlayerRows) return 0;
    const KeyStructureSlot& slot = players[player].key_structures[kKeepSlot];
    const int32_t row = slot.structure;
    // The order matters: the row number is checked before it is used as an index. The type test
    // refuses a slot whose row holds something other than a keep.
    if (!is_row(row) || !is_live(row) || rows[size_t(row)].type < STRUCT_KEEP1 ||
        rows[size_t(row)].type > STRUCT_KEEP5) {
        return 0;
    }
    // The keep's slot keeps the standing point before its door, worked out from its facing.
    result_x = slot.x;
    result_y = slot.y;
    return 1;
}

// The row is used unchecked, so the caller must pass a valid one. The index is clamped instead: -1
// reads entry 0 and 30 reads entry 23.
void StructureTable::get_work_tile_position(int32_t row, int32_t index) {
    constexpr int32_t kLastWorkTile = 23, kMiddle = 3;
    const Structure& s = rows[size_t(row)];
    const int32_t tile = s.work_tiles[size_t(std::clamp(index, 0, kLastWorkTile))];
    // Without a usable tile the answer falls back to the structure's own corner tile.
    const bool on_map = tile > 0 && tile < kTileCount;
    const int32_t y = on_map ? map_rows.tile_row[size_t(tile)] : s.tile_y;
    work_tile_x = on_map ? map_rows.tile_x_in_row(tile, y) : s.tile_x;
    work_tile_y = y;
    // Faces the worker toward the point three tiles in from the corner: for a structure at (20,
    // 20) that is (23, 23).
    work_tile_facing =
        math_helper.direction8(work_tile_x, y, s.tile_x + kMiddle, s.tile_y + kMiddle);
}

int32_t StructureTable::find_campground_tile(int32_t player) {
    if (player < 0 || player >= kPlayerRows) return 0;
    const int32_t row = players[player].key_structures[kCampgroundSlot].structure;
    if (!is_row(row)) return 0;
    const Structure& s = rows[size_t(row)];
    // One tile further in than the slot's standing point, on the side the camp faces.
    int32_t dx = 3, dy = 1;
    // A camp at (40, 60) gives (43, 65) for facing 4, (41, 63) for 2, (45, 63) for 6 and (43, 61)
    // otherwise.
    switch (s.facing) {
        case 4:
            dx = 3, dy = 5;
            break;
        case 2:
            dx = 1, dy = 3;
            break;
        case 6:
            dx = 5, dy = 3;
            break;
        default:
            break;
    }
    result_x = s.tile_x + dx;
    result_y = s.tile_y + dy;
    return 1;
}

int32_t StructureTable::has_network_chimp_on_footprint(int32_t row) const {
    if (!is_row(row)) return 0;
    const Structure& s = rows[size_t(row)];
    // Bounds the walk when a stored size is out of range; a size of 0 or less covers no tile and
    // the answer is 0.
    const int32_t side = std::clamp(s.size, 0, 16);
    for (int32_t y = s.tile_y; y < s.tile_y + side; ++y) {
        for (int32_t x = s.tile_x; x < s.tile_x + side; ++x) {
            // A footprint may reach past the map edge, and those tiles have no entry in the layer.
            if (!is_on_diamond(x, y)) continue;
            const int32_t chimp = world_map.chimp_head_layer[size_t(row_start(y) + x)];
            if (chimp <= 0 || chimp >= kChimpRows) continue;
            if (net_session.slot_has_human(chimp_table[chimp].player)) return 1;
        }
    }
    return 0;
}
