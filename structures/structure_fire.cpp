// Setting a structure alight and putting it out: every footprint cell gets its own fire, each
// starting a little later than the last, and putting out quenches the fires on the cells and
// on the ring around them.
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario_events.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// The one fire class whose structures their own owner may set alight.
constexpr int32_t kFireClassCamp = 4;
// The gap must be exceeded: after a warning at turn 1000, the next can come at turn 1801.
constexpr int32_t kWarningGap = 800;
constexpr int32_t kCellFireStrength = 2;
constexpr int32_t kCellFireBelow = 8;
constexpr int32_t kStartSpread = 120;
// Goes into fire_guard on quenching; while that field is nonzero, a guarded type cannot be lit.
constexpr int16_t kGuardAfterQuench = 2000;
constexpr int32_t kDebrisAfter = 400;  // ticks of burning before the structure throws debris
constexpr int32_t kFxDebris = 221;
// Serves both as the class number and as the weight in the random draw.
constexpr int32_t kFireClassHeavy = 5;
// An exclusive limit on the tile distance: 999 still counts, 1000 does not.
constexpr int32_t kNoBurningWithin = 1000;

// The camps and parade grounds the fire guard does not protect.
bool unguarded(int32_t type) {
    return type == 51 || type == 53 || (type >= 55 && type <= 59);
}

// Gives -1 off the map, which callers must test before they index a layer with the result.
int32_t tile_at(int32_t x, int32_t y) {
    return is_on_diamond(x, y) ? map_rows.tile_index(x, y) : -1;
}

// The farms burn over their fields, not only their houses.
int32_t burning_side(const Structure& s) {
    // Only extinguish_structure goes by this side; lighting covers s.size.
    switch (s.type) {
        case STRUCT_WHEATFARM:
        case STRUCT_HOPSFARM:
            return 9;
        case STRUCT_APPLEFARM:
            return 11;
        case STRUCT_CATTLEFARM:
            return 10;
        default:
            return s.size;
    }
}

bool live(const Structure& s) {
    return s.state != STRUCT_STATE_FREE && s.state != STRUCT_STATE_REMOVING;
}

// Larger footprints throw their debris less often, and the three size bands each start over.
int32_t debris_period(int32_t side) {
    // Side 3 gives 9, side 4 gives 20, side 6 gives 10 and side 7 gives 45. The result must stay
    // above zero, as it does up to side 15, because spread_structure_fire takes a remainder by it.
    if (side <= 3) return 24 - 5 * side;
    if (side <= 6) return 40 - 5 * side;
    return 80 - 5 * side;
}

// How likely a random fire picks the structure: the bakers, smiths, inn and smelter five times
// as likely as an ordinary building; camps and what cannot burn never.
int32_t random_fire_weight(const Structure& s) {
    // A burning or guarded structure weighs nothing, so one lit by a draw drops out of the draws
    // that follow.
    if (!live(s) || s.burning != 0 || s.fire_guard != 0) return 0;
    const int32_t fire_class = structure_fire_class(s.type);
    return fire_class == 1 ? 1 : fire_class == kFireClassHeavy ? kFireClassHeavy : 0;
}

int32_t region_at(int32_t x, int32_t y) {
    return is_on_diamond(x, y) ? world_map.region_layer[size_t(map_rows.tile_index(x, y))] : 0;
}

}  // namespace

int32_t debris_period_of_side(int32_t side) {
    return debris_period(side);
}

// Returns 1 when the structure is alight, was already alight or is a spared camp, and 0 when it
// may not be lit. The result says nothing about how many cells got a fire.
int32_t StructureTable::set_structure_on_fire(int32_t row, int32_t by_player, int32_t spare_camps) {
    if (!is_row(row) || rows[size_t(row)].state == STRUCT_STATE_FREE) return 0;
    Structure& s = rows[size_t(row)];
    if (!unguarded(s.type) && s.fire_guard != 0) return 0;
    // A second lighting keeps the first fired_by and adds no cell fires.
    if (s.burning) return 1;
    const int32_t fire_class = structure_fire_class(s.type);
    if (fire_class == 0) return 0;
    // Random fires pass player 0, which never equals the owner they were started for, so this test
    // does not stop them.
    if (by_player == s.owner && fire_class != kFireClassCamp) return 0;
    if (spare_camps && unguarded(s.type)) return 1;
    // Also the starting value of the count that spread_structure_fire compares with kDebrisAfter.
    s.burning = 1;
    s.fired_by = int16_t(by_player);
    if (s.owner == net_session.local_slot && s.owner >= 1 && s.owner <= 8) {
        PlayerRecord& owner = players[s.owner];
        if (game_session.turn - owner.fire_warning_turn > kWarningGap) {
            owner.fire_warning_turn = game_session.turn;
            fx_manager.play_speech_file("General_Warning16.wav");
        }
    }
    WorldMap& w = world_map;
    // This first call fills in footprint_cell_count, which the loop needs for its bound; the calls
    // inside set the offsets of each cell.
    w.footprint_cell(0, s.size);
    for (int32_t i = 0; i < w.footprint_cell_count; ++i) {
        w.footprint_cell(i, s.size);
        const int32_t x = s.tile_x + w.footprint_cell_x, y = s.tile_y + w.footprint_cell_y;
        const int32_t tile = tile_at(x, y);
        // A cell off the map or already burning is passed over, so no tile gets a second fire
        // here.
        if (tile < 0 || fly_table.find_fire_on_tile(tile)) continue;
        const int32_t fire = fly_table.start_fire_by_player_default(
            by_player, x * 8, y * 8, w.height_layer[size_t(tile)] - kCellFireBelow,
            kCellFireStrength);
        // Zero means no fire was started; the cell then stays without one and uses up no random
        // value.
        if (fire) {
            // The delay is stored as a negative mode: a random value of 250 leaves 10 after
            // division by 120, so the mode is -10.
            fly_table.rows[size_t(fire)].mode =
                int16_t(-(random_table.secondary_value % kStartSpread));
            random_table.next_secondary();
        }
    }
    return 1;
}

// Does nothing unless the structure burns, so the guard time is not renewed by repeated calls.
void StructureTable::extinguish_structure(int32_t row) {
    if (!is_row(row) || !rows[size_t(row)].burning) return;
    Structure& s = rows[size_t(row)];
    s.burning = 0;
    s.fire_guard = kGuardAfterQuench;
    const int32_t side = burning_side(s);
    // The cells, then the ring one out around them.
    for (int32_t dy = -1; dy <= side; ++dy) {
        // Running from -1 to side inclusive adds the ring: a side of 3 visits 5 by 5 tiles.
        for (int32_t dx = -1; dx <= side; ++dx) {
            const int32_t tile = tile_at(s.tile_x + dx, s.tile_y + dy);
            if (tile >= 0) fly_table.quench_fires_on_tile(tile);
        }
    }
}

void StructureTable::spread_structure_fire(int32_t row, int32_t) {
    if (!is_row(row)) return;
    const Structure& s = rows[size_t(row)];
    // The size test also keeps the remainders by side below from dividing by zero.
    if (s.burning < kDebrisAfter || s.size < 1) return;
    const int32_t side = s.size;
    // The structure's own random number shifts the moment, so structures lit together need not
    // throw together. With side 3 the period is 9: burning 400 and random 5 make 405, a multiple
    // of 9, so debris flies.
    if ((s.burning + s.random) % debris_period(side) != 0) return;
    // One value picks both offsets, x from the whole and y from the bits above the lowest eight.
    // For 773 and side 3, x is 2 and y is 3 % 3 = 0.
    const int32_t f = random_table.secondary_value;
    const int32_t x = s.tile_x + f % side, y = s.tile_y + (f >> 8) % side;
    const int32_t z = world_map.height_layer[size_t(s.tile_index)];
    // The debris is charged to whoever set the fire, like the fires it lights where it lands.
    fly_table.spawn_fly(0, s.fired_by, 0, x * 8, y * 8, z, x * 8, y * 8, z, FLY_DEBRIS, 0);
    // Drawn on every throw, whether or not the sound plays; an odd value plays it.
    random_table.next_primary();
    if (random_table.primary_value & 1) fx_manager.play_fx_at(kFxDebris, x, y);
}

// Lights up to count structures by weighted draw, and nothing for a player without a campground.
void StructureTable::start_random_fires(int32_t player, int32_t count) {
    if (count <= 0 || player < 1 || player >= kPlayerRows ||
        players[player].key_structures[kCampgroundSlot].structure == 0)
        return;
    int32_t total = 0;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        if (rows[size_t(row)].owner == player) total += random_fire_weight(rows[size_t(row)]);
    }
    for (int32_t i = 0; i < count && total > 0; ++i) {
        // Subtracting weights until n drops below zero picks the row. With weights 1, 5 and 1 and
        // n = 3, the first leaves 2 and the second -3, so the second burns.
        int32_t n = random_table.secondary_value % total;
        random_table.next_secondary();
        for (int32_t row = 1; row < kStructureRows; ++row) {
            const Structure& s = rows[size_t(row)];
            const int32_t weight = s.owner == player ? random_fire_weight(s) : 0;
            n -= weight;
            if (weight == 0 || n >= 0) continue;
            set_structure_on_fire(row, 0, 0);
            if (scenario_hooks.minimap_ping) scenario_hooks.minimap_ping(s.tile_x, s.tile_y);
            // The lit structure now weighs zero, so the total must shrink by its old weight to
            // match the next walk.
            total -= weight;
            break;
        }
    }
}

// Returns 0 when no allied burning structure is near enough and reachable. Distance is the sum of
// the x and y steps to the access tile, not to the footprint.
int32_t StructureTable::find_nearest_burning_structure(int32_t chimp) {
    if (!ChimpTable::valid_row(chimp)) return 0;
    const Chimp& c = chimp_table[chimp];
    const int32_t from = region_at(c.tile_x, c.tile_y);
    int32_t best = 0, best_distance = kNoBurningWithin;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        const Structure& s = rows[size_t(row)];
        if (!live(s) || s.burning == 0 || !players.same_team(s.owner, c.player)) continue;
        const int32_t d = std::abs(s.access_x - c.tile_x) + std::abs(s.access_y - c.tile_y);
        // Equal distances keep the lower row, and the route is looked up only for a structure that
        // would win.
        if (d >= best_distance) continue;
        if (map_search.next_region_on_route(c.player, from, region_at(s.access_x, s.access_y), 0) ==
            0)
            continue;
        best = row;
        best_distance = d;
    }
    return best;
}

// Takes a share of full health, not of what is left: at 25 percent, a chimp with 200 max_hps loses
// 50 however wounded it is.
void StructureTable::wound_chimps_on_structure(int32_t row, int32_t percent) {
    if (!is_row(row)) return;
    const Structure& s = rows[size_t(row)];
    WorldMap& w = world_map;
    w.footprint_cell(0, s.size);
    const int32_t cells = w.footprint_cell_count;
    for (int32_t i = 0; i < cells; ++i) {
        w.footprint_cell(i, s.size);
        const int32_t tile = tile_at(s.tile_x + w.footprint_cell_x, s.tile_y + w.footprint_cell_y);
        if (tile < 0) continue;
        int32_t guard = 0;
        // Chimps on a tile are chained through next_chimp; the guard count ends the walk even if
        // the chain loops.
        for (int32_t r = w.chimp_head_layer[size_t(tile)];
             ChimpTable::valid_row(r) && guard < kMaxTileList; r = chimp_table[r].next_chimp) {
            ++guard;
            Chimp& c = chimp_table[r];
            // The product is formed in 64 bits so that large health values do not overflow.
            c.hps -= int32_t(int64_t(c.max_hps) * percent / 100);
            if (c.hps <= 0) {
                c.hps = 0;
                c.dying = 1;
                c.anim_frame_no = 0;
                c.ai_status = AI_STATUS_KILLED;
            }
            // A max_hps of zero reads as full health instead of dividing by zero. 75 of 200 gives
            // 37 percent and 3 tenths.
            c.hp_percent = int16_t(c.max_hps == 0 ? 100 : int64_t(c.hps) * 100 / c.max_hps);
            c.hp_tenths = int16_t(c.hp_percent / 10);
        }
    }
}
