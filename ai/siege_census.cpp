// The invasions steer their tribes by handing out tasks in waves: a census of the computer's
// tribes by kind, quotas from it, and the hand-out that ranks a slot's tribes by the task's
// preferred kinds, caps them and staggers their delays.
#include <algorithm>
#include <array>
#include <initializer_list>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// Must stay above kGiven, so that a tribe marked with it is passed over by the hand-outs.
constexpr int32_t kUnlisted = 12;
// Places count from 0, so the first eleven kinds of a list take the task. A kind in twelfth place,
// such as 25 for task 1023, is ranked ahead of unlisted kinds but is not given it.
constexpr int32_t kGiven = 10;  // scores up to this take the task
// The counter is raised before the test, so fifteen calls pass and the sixteenth takes the census.
constexpr int32_t kCensusPeriod = 15;

// These are the values of Tribe::kind. The preference lists below use the bare numbers, so a
// change here must be carried over there.
enum : int32_t {
    KIND_TUNNELERS = 2,
    KIND_ARCHERS = 3,
    KIND_LADDERMEN = 4,
    KIND_SPEARMEN = 5,
    KIND_PIKEMEN = 6,
    KIND_CROSSBOWMEN = 7,
    KIND_SWORDSMEN = 8,
    KIND_MACEMEN = 9,
    KIND_KNIGHTS = 10,
    KIND_ENGINEERS = 11,
    KIND_MONKS = 12,
    KIND_RAMS = 19,
    KIND_TOWERS = 20,
    KIND_SHIELDS = 21,
    KIND_CATAPULTS = 22,
    KIND_TREBUCHETS = 23,
    KIND_ARAB_ARCHERS = 25,
    KIND_SLAVES = 26,
    KIND_SLINGERS = 27,
    KIND_ASSASSINS = 28,
    KIND_HORSE_ARCHERS = 29,
    KIND_ARAB_SWORDSMEN = 30,
    KIND_GRENADIERS = 31,
};

// An initializer_list only points at its elements. The table below lives as long as the program,
// and so do its elements; a Preference copied from a temporary one would be left pointing at
// nothing.
struct Preference {
    std::initializer_list<int16_t> tasks;
    std::initializer_list<int8_t> kinds;
};

// The kinds each task wants, best first.
const Preference PREFERENCES[] = {
    {{7}, {8, 6, 9, 5, 12, 30, 28, 26}},
    {{1010}, {5, 9, 8, 6, 30, 3, 7, 25, 26, 27}},
    {{1011}, {5, 9}},
    {{1012}, {4}},
    {{1013}, {26, 12, 10, 9, 5, 6, 8, 30, 28}},
    {{1014}, {19, 8, 30, 6, 9, 5}},
    {{1015}, {5, 9, 11, 3, 6, 26}},
    {{1016}, {9, 5, 8, 6, 30, 28, 26}},
    {{1017}, {3, 7, 25, 31}},
    {{1018}, {9, 5, 3}},
    {{1019}, {12, 10, 9, 5, 6, 8, 30, 28, 26}},
    {{1020}, {3, 7, 25, 29, 27, 31}},
    {{1021}, {8, 9, 5, 6, 12, 28, 30}},
    {{1023}, {10, 9, 5, 3, 7, 12, 6, 4, 11, 8, 2, 25}},
    {{1025}, {31, 10, 12, 9, 8, 6, 5, 3, 7, 27}},
    {{1040}, {11}},
    {{1041}, {21}},
    {{1042, 1054}, {3, 7, 25, 29, 27}},
    {{1046}, {3, 7, 25, 29, 27, 31}},
    {{1043}, {19}},
    {{1044}, {20}},
    {{1045}, {2}},
    {{1047}, {10}},
    {{1048}, {29}},
    {{1049}, {31}},
    {{1050, 1051}, {28}},
};
// For tasks without an entry above. Slaves (26) stand in twelfth place, so they are ranked for
// such a task but do not get it.
const std::initializer_list<int8_t> OTHER_TASKS = {10, 9, 5, 3, 7, 12, 6, 4, 11, 8, 25, 26};

// The place in the list is the score, lower being better: for task 1014, kind 19 scores 0, kind 30
// scores 2, and kind 10, which is not listed, scores 12.
int32_t kind_score(int32_t task, int32_t kind) {
    std::initializer_list<int8_t> kinds = OTHER_TASKS;
    for (const Preference& p : PREFERENCES)
        if (std::find(p.tasks.begin(), p.tasks.end(), task) != p.tasks.end()) kinds = p.kinds;
    int32_t place = 0;
    for (const int8_t k : kinds) {
        if (k == kind) return place;
        ++place;
    }
    return kUnlisted;
}

bool tribe_listed(const Tribe& t) {
    return t.state != TRIBE_STATE_FREE && t.state != TRIBE_STATE_EMPTY;
}

}  // namespace

// Counts afresh from the tribe table, so the totals are as old as the last census that was not
// skipped; `force` lifts the counter past the period. compute_quotas works from these counts and
// needs them taken first.
void SiegeAi::census_tribes(int32_t force) {
    if (force) census_counter = 16;
    if (++census_counter <= kCensusPeriod) return;
    census_counter = 0;
    kind_members = {};
    fighting_tribes = spear_mace_tribes = melee_tribes = engineer_tribes = ladder_tribes = 0;
    slave_tribes = armed_engine_tribes = knight_tribes = ranged_tribes = 0;
    ai_troops = local_troops = 0;
    spent() = 0;
    const int32_t local = net_session.local_slot;
    for (int32_t row = 1; row < kTribeRows; ++row) {
        const Tribe& t = tribe_table.rows[size_t(row)];
        if (t.state != TRIBE_STATE_IN_USE) continue;
        if (!siege_steers_player(t.player)) {
            // Of the tribes the siege does not steer, only the local player's are counted; they
            // are the strength the invaders are weighed against below.
            if (t.player == local) local_troops += t.member_count;
            continue;
        }
        const int32_t kind = t.kind;
        // Done before the switch, so the per-kind totals also hold engineers, laddermen and
        // engines, which the `continue`s below keep out of ai_troops and fighting_tribes.
        if (kind >= 0 && kind < int32_t(kind_members.size()))
            kind_members[size_t(kind)] += t.member_count;
        switch (kind) {
            case KIND_ENGINEERS:
                ++engineer_tribes;
                continue;
            case KIND_LADDERMEN:
                ++ladder_tribes;
                continue;
            case KIND_CATAPULTS:
            case KIND_TREBUCHETS:
                // An engine counts as armed only through its leader's ammunition, so the leader's
                // row must be valid before it is read.
                if (ChimpTable::valid_row(t.leader) && chimp_table[t.leader].ammunition > 0)
                    ++armed_engine_tribes;
                continue;
            default:
                break;
        }
        if (kind == KIND_TUNNELERS || (kind >= 13 && kind <= 24)) continue;
        ++fighting_tribes;
        ai_troops += t.member_count;
        switch (kind) {
            case KIND_SPEARMEN:
            case KIND_MACEMEN:
                ++spear_mace_tribes;
                break;
            case KIND_SLAVES:
                ++slave_tribes;
                break;
            case KIND_PIKEMEN:
            case KIND_SWORDSMEN:
            case KIND_ARAB_SWORDSMEN:
            case KIND_ASSASSINS:
            case KIND_MONKS:
                ++melee_tribes;
                break;
            case KIND_KNIGHTS:
                ++knight_tribes;
                break;
            case KIND_ARCHERS:
            case KIND_CROSSBOWMEN:
            case KIND_ARAB_ARCHERS:
            case KIND_HORSE_ARCHERS:
            case KIND_SLINGERS:
            case KIND_GRENADIERS:
                ++ranged_tribes;
                break;
            default:
                break;
        }
    }
    // Knights ride alone only when there is no foot to go with them.
    if (spear_mace_tribes != 0 || melee_tribes != 0) knight_tribes = 0;
    invading_troops = ai_troops;
    // `spent` is cleared at the start of each census and set again here when nobody is left to
    // fight.
    if (ai_troops < 1 || fighting_tribes < 1) spent() = 1;
    const int32_t limit = players.game_state.difficulty != 0 ? 6 : 3;
    // With 20 local troops and a limit of 6, five invaders qualify (15 < 20, 5 < 6) and six do
    // not. Even then the invasion is spent only if the troop points of players 2 to 5 add up to
    // less than 30.
    if (ai_troops * 3 < local_troops && ai_troops < limit) {
        count_troop_points();
        if (troop_points[2] + troop_points[3] + troop_points[4] + troop_points[5] < 30) spent() = 1;
    }
}

// Picks a row of quotas by the number of fighting tribes, then adjusts it by the share of spear,
// mace and melee tribes.
void SiegeAi::compute_quotas() {
    const int32_t f = fighting_tribes, sm = spear_mace_tribes, m = melee_tribes;
    // Holds back one tribe once there are three or more: with a cap of 3, one or two tribes give 1
    // place, three give 2, and four or more give 3.
    const auto places = [&](int32_t most) {
        return std::min(sm == 0 ? 0 : sm <= 2 ? 1 : sm - 1, most);
    };
    if (f <= 5) {
        assault_place_quota = sm;
        town_quota = moat_quota = people_quota = gate_quota = 1;
    } else if (f <= 9) {
        assault_place_quota = places(2);
        town_quota = m > 0 ? 2 : 1;
        moat_quota = sm > 4 ? 3 : 2;
        people_quota = m > 0 ? 1 : 0;
        gate_quota = m > 0 ? 1 : 0;
    } else if (f <= 19) {
        assault_place_quota = places(3);
        town_quota = m > 1 ? 3 : 2;
        moat_quota = sm >= 7 ? 4 : 3;
        people_quota = m > 4 ? 3 : 2;
        gate_quota = m > 0 ? 2 : 1;
    } else if (f <= 29) {
        assault_place_quota = places(3);
        town_quota = m >= 5 ? 4 : 2;
        moat_quota = sm > 10 ? 6 : sm < 6 ? 2 : 4;
        // Takes the town quota before slaves can raise it at the end, so this line must stay ahead
        // of that step.
        people_quota = m >= 9 ? 5 : town_quota;
        gate_quota = 2;
    } else {
        assault_place_quota = places(4);
        town_quota = m >= 6 ? 5 : 2;
        moat_quota = sm >= 13 ? 8 : sm < 7 ? 3 : 5;
        people_quota = m > 10 ? 6 : m < 9 ? 3 : 5;
        gate_quota = m > 0 ? 3 : 2;
    }
    lord_quota = 3;
    // Each slave tribe gets room among the town tasks, whatever the size of the force.
    town_quota = std::max(town_quota, slave_tribes);
}

// Only picks and ranks; the tribes themselves change in the give and pair methods, which read the
// list this leaves. `a` caps the number of tribes and `b` the members.
void SiegeAi::assign_task_to_tribes(int32_t slot, int32_t a, int32_t b, int32_t task) {
    picked_count = 0;
    for (int32_t row = 1; row < kTribeRows; ++row) {
        const Tribe& t = tribe_table.rows[size_t(row)];
        if (!tribe_listed(t) || !siege_steers_player(t.player)) continue;
        // A tribe that took a task this round is passed over, which lets several hand-outs follow
        // one another without taking tribes from each other.
        if (t.attack_group != slot || t.siege_round == round) continue;
        if (t.task == SIEGE_TASK_ENGINEER || t.task == SIEGE_TASK_TUNNEL) continue;
        // The list holds the first hundred candidates; later ones wait for the next hand-out.
        if (picked_count >= int32_t(picked_tribes.size())) break;
        picked_tribes[size_t(picked_count)] = row;
        picked_scores[size_t(picked_count)] = kind_score(task, t.kind);
        ++picked_count;
    }
    // With no quota the candidates stay picked but unlisted, so give_task_to_picked can still put
    // them all on its other task.
    if (a <= 0 || b <= 0) {
        std::fill_n(picked_scores.begin(), picked_count, kUnlisted);
        return;
    }
    std::array<int32_t, 100> order{};
    for (int32_t i = 0; i < picked_count; ++i)
        order[size_t(i)] = i;
    // The stable sort keeps tribes of equal score in table order, so the same state gives the same
    // choice.
    std::stable_sort(order.begin(), order.begin() + picked_count, [&](int32_t x, int32_t y) {
        return picked_scores[size_t(x)] < picked_scores[size_t(y)];
    });
    std::array<int32_t, 100> rows{}, scores{};
    int32_t members = 0;
    for (int32_t i = 0; i < picked_count; ++i) {
        const int32_t row = picked_tribes[size_t(order[size_t(i)])];
        rows[size_t(i)] = row;
        // The sum is tested before the tribe is added, so the one that crosses the cap is still
        // taken. With b = 20 and tribes of 8, 9, 6 and 4 the sums before each are 0, 8, 17 and 23:
        // three pass, the fourth does not.
        scores[size_t(i)] = members > b ? kUnlisted : picked_scores[size_t(order[size_t(i)])];
        members += tribe_table.rows[size_t(row)].member_count;
    }
    picked_tribes = rows;
    picked_scores = scores;
    // Tribes beyond the cap drop out entirely and do not get the other task either.
    picked_count = std::min(picked_count, a);
}

void SiegeAi::give_task_to_picked(int32_t task, int32_t other_task, int32_t base, int32_t step) {
    int32_t given = 0;
    for (int32_t i = 0; i < picked_count; ++i) {
        Tribe& t = tribe_table.rows[size_t(picked_tribes[size_t(i)])];
        if (picked_scores[size_t(i)] <= kGiven) {
            t.task = int16_t(task);
            // The delays spread the wave out: base 50 and step 10 give 60, 70 and 80 to the first
            // three.
            task_delay(t) = int16_t(base + step * (i + 1));
            task_ordinal(t) = int16_t(given++);
            // Set only for tribes that take the main task; those put on the other task can still
            // be picked later in the same round.
            t.siege_round = int16_t(round);
        } else if (other_task != 0) {
            t.task = int16_t(other_task);
        }
        task_step(t) = 0;
    }
    handed_out = given;
}

void SiegeAi::give_task_if_lord_reachable(int32_t task, int32_t, int32_t base, int32_t step) {
    int32_t given = 0;
    // At most five tribes are sent for the lord. Those without a route keep their task and round,
    // so a later hand-out can use them.
    for (int32_t i = 0; i < picked_count && given < 5; ++i) {
        Tribe& t = tribe_table.rows[size_t(picked_tribes[size_t(i)])];
        if (picked_scores[size_t(i)] > kGiven || !ChimpTable::valid_row(t.leader)) continue;
        const Chimp& leader = chimp_table[t.leader];
        if (leader.tile_index < 0 || leader.tile_index >= kTileCount) continue;
        const int32_t region = world_map.region_layer[size_t(leader.tile_index)];
        if (map_search.next_region_on_route(t.player, region, lord_region, 1) == 0) continue;
        t.task = int16_t(task);
        // The delay follows the place in the list and the ordinal the number given: if the first
        // tribe is skipped, the second gets base + 2 * step but ordinal 0.
        task_delay(t) = int16_t(base + step * (i + 1));
        task_ordinal(t) = int16_t(given++);
        t.siege_round = int16_t(round);
        task_step(t) = 0;
    }
    handed_out = given;
}

void SiegeAi::pair_escorts(int32_t slot, int32_t invader, int32_t task, int32_t base,
                           int32_t step) {
    // Frees the invader's tribes from their old escorts; otherwise partner() would pass them over.
    for (Tribe& t : tribe_table.rows)
        if (t.player == invader) escort_of(t) = 0;
    const bool replanning =
        slot > 0 && slot < kInvasionSlots && slots.invasion_state[size_t(slot)] == INVASION_REPLAN;
    // Returns the first tribe of the player that has a wanted kind and no escort, or 0, which is
    // no valid row, when there is none.
    const auto partner = [&](int32_t player, std::initializer_list<int32_t> kinds) {
        for (int32_t row = 1; row < kTribeRows; ++row) {
            Tribe& t = tribe_table.rows[size_t(row)];
            if (t.state == TRIBE_STATE_FREE || t.state == TRIBE_STATE_EMPTY || t.player != player ||
                escort_of(t) != 0) {
                continue;
            }
            if (std::find(kinds.begin(), kinds.end(), int32_t(t.kind)) != kinds.end()) return row;
        }
        return 0;
    };
    for (int32_t i = 0; i < picked_count; ++i) {
        const int32_t row = picked_tribes[size_t(i)];
        Tribe& t = tribe_table.rows[size_t(row)];
        if (picked_scores[size_t(i)] > kGiven) continue;
        const int32_t followed = followed_tribe(t);
        // A row may be reused by a new tribe, so the serial must match too. A tribe whose charge
        // still exists keeps it and its present task.
        if (tribe_table.in_use(followed) &&
            tribe_table.tribe_has_serial(followed, followed_serial(t)))
            continue;
        t.task = int16_t(task);
        task_delay(t) = int16_t(base + step * (i + 1));
        t.siege_round = int16_t(round);
        task_step(t) = 0;
        // Engines come first. Archers and crossbowmen are escorted only when no engine is free and
        // the slot is not replanning; without a mate the tribe still keeps the task just given.
        int32_t mate = partner(t.player, {KIND_CATAPULTS, KIND_TREBUCHETS});
        if (mate == 0 && !replanning) mate = partner(t.player, {KIND_ARCHERS, KIND_CROSSBOWMEN});
        if (mate == 0) continue;
        Tribe& m = tribe_table.rows[size_t(mate)];
        followed_tribe(t) = int16_t(mate);
        followed_serial(t) = m.serial;
        // Marks the mate as taken, so the next search in this loop goes on to another tribe.
        escort_of(m) = int16_t(row);
    }
}

bool SiegeAi::slot_tribes_settled(int32_t slot, int32_t percent) {
    int32_t all = 0, still = 0;
    for (int32_t row = 1; row < kTribeRows; ++row) {
        const Tribe& t = tribe_table.rows[size_t(row)];
        if (!tribe_listed(t) || !siege_steers_player(t.player) || t.attack_group != slot) continue;
        ++all;
        if (tribe_table.tribe_walking_state(row) >= 50) ++still;
    }
    // A slot without tribes counts as settled for any percentage up to 100, so waiting on it does
    // not stall.
    if (all == 0) return percent <= 100;
    // Multiplying out avoids rounding: 3 of 4 tribes meet 75 percent (300 >= 300) but not 80 (300
    // < 320).
    return still * 100 >= percent * all;
}
