// The player rules round a town's people, run as staggered jobs of the player update: the keep's
// household and the hiring of idle peasants, families in the houses, chickens at the food
// buildings and drunkards out of busy inns.
#include <algorithm>

#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// Player 0 is left out of the rounds below, which run from 1 to 8 inclusive.
constexpr int32_t kFirstPlayer = 1;
constexpr int32_t kLastPlayer = 8;
constexpr int32_t kGranarySlot = 2;

// Mothers and children share this one limit per player, so more of one leaves less room for the
// other.
constexpr int32_t kFamilyBudget = 75;
constexpr int32_t kBirthPopularity = 5000;
constexpr int32_t kFamiliesBackPressure = 40;
constexpr int32_t kFamiliesGonePressure = 101;
constexpr int32_t kChildSlots = 4;

constexpr int32_t kMostChickens = 10;
constexpr int32_t kChickenSound = 137;
constexpr int32_t kMostDrunkards = 4;

bool economy_off_mode() {
    const int32_t mode = game_session.game_mode;
    return mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY;
}

bool multiplayer_rules() {
    return net_session.net_mode != NET_MODE_SINGLE;
}

bool in_use(const Structure& s) {
    return s.state == STRUCT_STATE_FINISHED;
}

// The tile of an entry word pair, or -1 off the map.
int32_t tile_of(int32_t x, int32_t y) {
    return is_on_diamond(x, y) ? map_rows.tile_index(x, y) : -1;
}

// Returns the new chimp's row, or 0 when the tile is off the map or no chimp could be made;
// callers treat 0 as failure. Chimp positions are finer than tiles by a factor of eight, so tile
// (10, 20) becomes (80, 160).
int32_t create_at_tile(int32_t player, int32_t type, int32_t x, int32_t y) {
    const int32_t tile = tile_of(x, y);
    if (tile < 0) return 0;
    return chimp_table.create_chimp(player, player, x * 8, y * 8,
                                    world_map.height_layer[size_t(tile)], type);
}

// A mother or child belongs to the house: it keeps her as its workplace.
void link_to_house(int32_t chimp, int32_t house) {
    // Row and serial are stored together because a table row can be reused: the link holds only
    // while the serial still matches.
    Chimp& c = chimp_table[chimp];
    c.fading = 1;  // it appears as the others do
    c.work_structure = int16_t(house);
    c.work_serial = structure_table[house].serial;
}

// Gives a wait of 1 to 3 turns for a non-negative random word. With random 5000, the shift leaves
// 4, 4 % 3 is 1, and the countdown starts at 2.
void restart_birth_countdown(Structure& house) {
    house.house_word2 = int16_t((house.random >> 10) % 3 + 1);
}

// Counts only slots whose stored serial still matches the chimp in that row. A child who has gone
// and whose row was reused no longer counts, which frees the slot for a new birth.
int32_t children_of(const Structure& house) {
    int32_t n = 0;
    for (int32_t i = 0; i < kChildSlots; ++i)
        if (house.attached[size_t(i)] != 0 &&
            chimp_table.serial(house.attached[size_t(i)]) == house.attached_serial[size_t(i)])
            ++n;
    return n;
}

// Whether the player's houses may have families this time round.
bool families_welcome(PlayerRecord& r) {
    // Outside this mode the answer depends on the present moment alone: one enemy near is enough
    // to stop families, and nothing is remembered between calls.
    if (net_session.net_mode != NET_MODE_SKIRMISH_SETUP) return r.enemies_near < 1;
    // An attack must pass well over the pressure that brings the families back before they go,
    // so that they do not come and go with every skirmish at the walls.
    if (r.families_allowed == 0 && r.enemy_pressure <= kFamiliesBackPressure)
        r.families_allowed = 1;
    else if (r.families_allowed == 1 && r.enemy_pressure >= kFamiliesGonePressure)
        r.families_allowed = 0;
    // Pressure from 41 to 100 changes nothing, so the answer there is the one from the last
    // crossing.
    return r.families_allowed == 1;
}

// One house's turn; the budget left.
int32_t grow_family(int32_t player, int32_t row, int32_t budget) {
    Structure& h = structure_table[row];
    // A house without an access tile has nowhere for its people to appear, so it is passed over at
    // no cost to the budget.
    if (h.access_x <= 0 || h.access_y <= 0) return budget;
    const bool has_mother =
        h.linked_chimp != 0 && chimp_table.serial(h.linked_chimp) == h.linked_chimp_serial;
    // The mother comes first and takes up the whole turn; children can follow only on later turns.
    // A mother whose serial no longer matches is replaced here too.
    if (!has_mother) {
        const int32_t mother = create_at_tile(player, CHIMP_MOTHER, h.access_x, h.access_y);
        // Nothing on the house has changed yet, so a failed creation is simply tried again next
        // time.
        if (mother == 0) return budget;
        h.linked_chimp = int16_t(mother);
        h.linked_chimp_serial = chimp_table.serial(mother);
        link_to_house(mother, row);
        restart_birth_countdown(h);
        return budget - 1;
    }
    // Low popularity returns before the countdown is touched, so the wait is frozen, not
    // restarted.
    if (players[player].popular < kBirthPopularity) return budget;
    if (h.house_word2 > 0) --h.house_word2;
    // A countdown of 2 drops to 1 on the first turn and reaches 0 on the second, when the birth
    // happens. In a full house it stays at 0, so a freed slot is filled on the next turn that gets
    // this far.
    if (h.house_word2 > 0 || children_of(h) >= kChildSlots) return budget;
    // Restarted before the child is made, so a failed creation waits out a whole new countdown.
    restart_birth_countdown(h);
    const int32_t child = create_at_tile(player, CHIMP_CHILD, h.access_x, h.access_y);
    if (child == 0) return budget;
    // The count above was below four, so at least one slot is empty or stale; the first such slot
    // takes the child.
    for (int32_t i = 0; i < kChildSlots; ++i) {
        const int16_t held = h.attached[size_t(i)];
        if (held != 0 && chimp_table.serial(held) == h.attached_serial[size_t(i)]) continue;
        h.attached[size_t(i)] = int16_t(child);
        h.attached_serial[size_t(i)] = chimp_table.serial(child);
        break;
    }
    link_to_house(child, row);
    return budget - 1;
}

// Small stores step up by tens: 25 food wants 3 chickens. From 30 food the store is weighed
// against the people: 100 food for 10 people gives 100 / 20 + 3 = 8. The floor of 1 on the divisor
// keeps an empty town from dividing by zero.
int32_t wanted_chickens(const PlayerRecord& r) {
    const int32_t food = r.food_in_store;
    if (food <= 0) return 0;
    if (food < 30) return food / 10 + 1;
    return std::min(food / std::max(2 * r.pop, 1) + 3, kMostChickens);
}

}  // namespace

void Players::assign_workers() {
    if (game_session.game_mode == GAME_MODE_EDITOR_PLAY) return;
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        if (!is_active_player(p)) continue;
        // Runs before the map editor check, so the keep's household appears in the editor as well,
        // while hiring does not.
        structure_table.spawn_keep_household(p);
        if (game_session.game_mode == GAME_MODE_MAP_EDITOR) continue;
        const PlayerRecord& r = records[size_t(p)];
        if (r.vacancies <= 0 || r.peasants_idle <= 0) continue;
        // The three calls depend on their order: the list is built, put in priority order, then
        // used for hiring. An empty list ends the player's turn.
        if (structure_table.build_job_list(p) == 0) continue;
        structure_table.sort_priority_list(p);
        structure_table.hire_workers(p);
    }
}

void Players::update_house_families() {
    if (economy_off_mode()) return;
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        if (!is_active_player(p)) continue;
        PlayerRecord& r = records[size_t(p)];
        if (!families_welcome(r)) continue;
        // With 40 mothers and 30 children, 5 places are left. The player's tallies are not touched
        // in this loop, so the budget is counted down by hand; at 0 or below no house gets a turn.
        int32_t budget = kFamilyBudget - r.mothers - r.children;
        for (int32_t row = 1; row < structure_table.row_limit && budget >= 1; ++row) {
            const Structure& s = structure_table[row];
            if (s.owner != p || !in_use(s) || (s.type != STRUCT_HOUSE1 && s.type != STRUCT_HOUSE))
                continue;
            budget = grow_family(p, row, budget);
        }
    }
}

void Players::update_granary_chickens() {
    if (economy_off_mode()) return;
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        if (!is_active_player(p)) continue;
        const PlayerRecord& r = records[size_t(p)];
        const int32_t wanted = wanted_chickens(r);
        // A player gains or loses at most one chicken per call, so the flock drifts towards the
        // wanted number.
        if (r.chickens < wanted) {
            const int32_t row = structure_table.pick_random_structure_of_types(
                p, STRUCT_BAKERS_WORKSHOP, STRUCT_MILL, STRUCT_GRANARY);
            if (row == 0 || structure_table.check_access_tile(row, 0) == 0) continue;
            const Structure& s = structure_table[row];
            const int32_t chicken = create_at_tile(p, CHIMP_CHICKEN, s.access_x, s.access_y);
            if (chicken == 0) continue;
            chimp_table[chicken].fading = 1;  // it appears as the others do
            fx_manager.play_fx_at(kChickenSound, s.access_x, s.access_y);
        } else if (r.chickens > wanted) {
            // Only the first living chicken found is marked; those already dying are passed over
            // so that the mark is not spent on them.
            for (int32_t row = 1; row < kChimpRows; ++row) {
                Chimp& c = chimp_table[row];
                if (c.status != CHIMP_STATUS_ALIVE || c.dying != 0 || c.player != p ||
                    c.type != CHIMP_CHICKEN)
                    continue;
                c.ai_status = AI_STATUS_DEAD;
                break;
            }
        }
    }
}

void Players::spawn_drunkards_at_inn(int32_t inn) {
    if (!structure_table.is_row(inn)) return;
    const Structure& s = structure_table[inn];
    if (s.owner < kFirstPlayer || s.owner > kLastPlayer) return;
    // Checked before the record is written, so an inn with no usable access tile does not become
    // the last busy inn.
    if (tile_of(s.access_x, s.access_y) < 0) return;
    PlayerRecord& r = records[size_t(s.owner)];
    r.last_busy_inn = inn;
    // A small town has few idle drinkers to spare.
    const int32_t cap = r.workers < 20 ? 1 : r.workers < 50 ? 2 : r.workers < 100 ? 3 : 4;
    // The low two bits give 1 to 4 drinkers, then the cap applies. A value of 7 asks for 4, but a
    // town with 30 workers gets 2.
    const int32_t count = std::min((random_table.secondary_value & 3) + 1, cap);
    for (int32_t i = 0; i < count && i < kMostDrunkards; ++i) {
        const int32_t row = create_at_tile(s.owner, CHIMP_DRUNKARD, s.access_x, s.access_y);
        if (row == 0) break;
        Chimp& c = chimp_table[row];
        c.ai_status = 1;
        c.rest_mode = 1;  // his staggering walk is still to be ordered
        c.load = 0;
        c.idle_anim = int16_t(random_table.secondary_value & 1);
    }
}

// Returns 1 when nothing is lacking, 0 when the keep is missing and -1 when there is a keep but no
// granary. The keep is tested first, so with both missing the answer is 0.
int32_t Players::has_keep_and_granary() {
    const int32_t mode = game_session.game_mode;
    if (mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY || multiplayer_rules())
        return 1;
    // A map or the tutorial played from the second slot asks for neither.
    if ((mode == GAME_MODE_MAP_PLAY || mode == GAME_MODE_TUTORIAL) && net_session.local_slot == 2)
        return 1;
    // Once both have been seen the answer is remembered, and later calls in this mode no longer
    // look at the slots.
    if (game_state.local_has_keep_and_granary) return 1;
    const PlayerRecord& r = records[size_t(std::clamp(net_session.local_slot, 0, kLastPlayer))];
    if (r.key_structures[kKeepSlot].structure == 0) return 0;
    if (r.key_structures[kGranarySlot].structure == 0) return -1;
    game_state.local_has_keep_and_granary = 1;
    return 1;
}
