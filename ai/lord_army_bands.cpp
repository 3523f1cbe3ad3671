// Bands a lord's troop camp assembled: registered once, given a target player by the lord's
// rule, and then sent against him on their own every 50 ticks.
#include <algorithm>

#include "ai/ai_lords.h"
#include "ai/lord_army.h"
#include "chimps/chimp.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// A tribe enters through register_tribe, which stores its row and serial in a free slot and gives
// it a target player. run_registered_tribes then steps the slots whose serial still matches, and
// each step either leaves the band alone or orders it to a wall, a structure or the target's
// campground. Slots are not freed one by one: a stale serial makes a slot free for the next band.
constexpr int16_t kBandRanged = 182, kBandEngines = 185;

// The serial keeps a later tribe in a reused row from being taken for the old band. Row 0 marks an
// empty slot.
bool band_live(int32_t slot) {
    const int32_t row = ai_lords.registered_tribes[size_t(slot)];
    return row > 0 && row < kTribeRows &&
           tribe_table.tribe_has_serial(row, ai_lords.registered_serials[size_t(slot)]);
}

// The tile of the player's campground; 0 without one.
int32_t campground_tile(int32_t player, int32_t& x, int32_t& y) {
    if (!campground_of(player, x, y)) return 0;
    return players[player].key_structures[kCampgroundSlot].tile;
}

// Where the tile can't be reached, the tribe goes to the target player's keep position instead, so
// it still closes in on him.
void rally_to_tile(AiLords& lords, int32_t tribe, int32_t tile, int32_t target) {
    const int32_t y = map_rows.tile_row[size_t(tile)];
    const int32_t x = map_rows.tile_x_in_row(tile, y);
    if (lords.can_reach_tile(tribe, tile))
        tribe_table.rally_tribe_to(tribe, x, y, 1);
    else
        rally_tribe_to_keep_position(tribe, target);
}

}  // namespace

void AiLords::clear_registered_bands() {
    registered_tribes.fill(0);
    registered_serials.fill(0);
}

// Registering ignores row 0 and tribes of humans. With every slot live, the tribe is neither
// stored nor given a target. Earlier entries of the same tribe are not looked for, so call this
// once per tribe; a second entry would step it twice a run.
void AiLords::register_tribe(int32_t tribe, int32_t serial) {
    Tribe* t = tribe_table.row_at(tribe);
    if (!t || tribe == 0) return;
    if (t->member_count < 1) {
        t->state = TRIBE_STATE_EMPTY;
        return;
    }
    const int32_t owner = t->player;
    if (owner < 1 || owner > 8 || players[owner].ai_lord == 0) return;
    for (int32_t slot = 0; slot < kRegisteredBands; ++slot) {
        if (band_live(slot)) continue;
        registered_tribes[size_t(slot)] = int16_t(tribe);
        registered_serials[size_t(slot)] = serial;
        choose_tribe_target(owner, tribe);
        return;
    }
}

// When the rule finds nobody, the tribe keeps the target it had.
void AiLords::choose_tribe_target(int32_t owner, int32_t tribe) {
    if (owner < 1 || owner > 8 || players[owner].ai_lord == 0) return;
    const int32_t target = ai_target_by_rule(owner);
    if (target != 0) tribe_table.rows[size_t(tribe)].target_player = int16_t(target);
}

void AiLords::run_registered_tribes() {
    for (int32_t slot = 0; slot < kRegisteredBands; ++slot)
        if (band_live(slot)) step_registered_tribe(registered_tribes[size_t(slot)]);
}

void AiLords::step_registered_tribe(int32_t tribe) {
    Tribe& t = tribe_table.rows[size_t(tribe)];
    const int32_t target = t.target_player;
    // A busy band starts its count again, so band_step measures steps in a row without work.
    if (group_busy(tribe, 0, 1)) {
        t.band_step = 0;
        return;
    }
    // Zero means no period was drawn yet; a drawn zero is simply drawn again next time.
    if (t.band_period == 0) {
        t.band_period = random_table.secondary_value;
        random_table.next_secondary();
    }
    // The wait is 7 to 12 steps: a period of 20 gives 20 % 6 + 7 = 9, so the ninth idle step looks
    // for a wall. If none is found, the normal orders below follow.
    if (++t.band_step == t.band_period % 6 + 7) {
        t.band_step = 0;
        const int32_t first = tribe_table.tribe_member_at(tribe, 0);
        if (first != 0 && target >= 1 && target <= 8) {
            const Chimp& c = chimp_table[first];
            char kind = 0;
            int32_t x = 0, y = 0;
            if (map_search.find_player_wall_near(target, c.tile_x, c.tile_y, &kind, &x, &y)) {
                if (kind == 1)
                    chimp_table.order_tribe_args(tribe, TRIBE_ORDER_ASSAULT_WALL,
                                                 map_rows.tile_index(x, y), 0, 0);
                else
                    chimp_table.order_tribe_args(tribe, TRIBE_ORDER_MOVE_OVER_MOAT, x, y, 1000);
                return;
            }
        }
    }
    if (target < 1 || target > 8) return;
    int32_t cx = 0, cy = 0;
    const int32_t camp = campground_tile(target, cx, cy);
    if (t.band_kind == kBandRanged || t.band_kind == kBandEngines) {
        const int32_t s = players.pick_random_owned_structure(target);
        const int32_t leader = tribe_table.tribe_leader(tribe);
        int32_t tile = camp;
        // The campground stays the goal unless a structure offers something better: a position
        // found around it from the leader's region, or its own tile when the tribe has no leader.
        if (s != 0 && leader != 0) {
            const int32_t region = world_map.region_layer[size_t(chimp_table[leader].tile_index)];
            map_search.collect_positions_around_structure(tribe, s, 1, region, target);
            if (map_search.tribe_targets[0].tile != 0) tile = map_search.tribe_targets[0].tile;
        } else if (s != 0) {
            tile = structure_table[s].tile_index;
        }
        if (tile == 0) return;
        rally_to_tile(*this, tribe, tile, target);
        return;
    }
    if (group_busy(tribe, 0, 0)) return;
    const int32_t remembered = t.target_structure;
    if (remembered != 0 && structure_table.matches(remembered, t.target_structure_serial) &&
        structure_table.state(remembered) != STRUCT_STATE_REMOVING && group_busy(tribe, 0, 1)) {
        if (lords_forget_targets()) t.target_structure = 0;
        return;
    }
    const int32_t s = players.pick_random_owned_structure(target);
    if (s != 0) {
        const int32_t serial = structure_table[s].serial;
        chimp_table.order_tribe_args(tribe, TRIBE_ORDER_ATTACK_STRUCTURE, s, serial, 0);
        // Row and serial are kept together, so a new structure in the same row isn't mistaken for
        // this target.
        t.target_structure = int16_t(s);
        t.target_structure_serial = serial;
        return;
    }
    t.target_structure = 0;
    if (camp != 0 && can_reach_tile(tribe, camp)) tribe_table.rally_tribe_to(tribe, cx, cy, 1);
}
