// The lords' war on one player at a time: whom to attack, when the army sets out, and the ten
// states an attack walks through from the start to the cool-down at home.
#include <algorithm>
#include <cstdlib>

#include "ai/ai_lords.h"
#include "ai/lord_army.h"
#include "ai/lord_messages.h"
#include "chimps/chimp.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"

namespace {

// An attack is a state machine kept in the player's record, and run_attack moves it on by one turn
// per call. choose_attack_target sets the target that run_attack reads, and should_start_attack
// decides when an idle army leaves. Starting rolls the figures for ally waiting, the next army
// size and the raider bonus. The march, set-up, siege and storm states then hand out orders and
// count turns, until a dead target, a spent force, a siege at home or the turn limit leads through
// the recall to the cool-down.
constexpr int32_t kAllyWaitTurns = 48;
constexpr int32_t kAttackTurnLimit = 200;
constexpr int32_t kCooldownTurns = 20;
constexpr int32_t kGatheredBelow = 20;  // percent of a group still stepping between tiles

bool valid_player(int32_t p) {
    return p >= 1 && p <= 8;
}

// The range check comes first, so callers may pass 0 for "no player".
bool lord_alive(int32_t p) {
    return valid_player(p) && chimp_table.find_lord_chimp(p) != 0;
}

// The random table's secondary value reduced to 0..99, then the cursor moves on.
int32_t roll_percent() {
    const int32_t r = random_table.secondary_value % 100;
    random_table.next_secondary();
    return r;
}

int32_t gold_of(int32_t p) {
    return players[p].goods[GOODS_GOLD];
}

// Index 0 holds attack kind 10, as the counts are indexed by kind minus 10.
int32_t army_without_engineers(int32_t p) {
    const PlayerRecord& r = players[p];
    return r.ai_attack_army - r.ai_army_counts[0];
}

// The personality gives the base and ai_attack_size the part that changes between attacks: a base
// of 20 and a size of 15 ask for 35 units.
int32_t attack_minimum(int32_t p) {
    return lord_int(p, 125) + players[p].ai_attack_size;
}

// The share of the valid attack groups that are gathered reaches the percent.
bool groups_ready(int32_t player, int32_t percent, bool arriving) {
    int32_t groups = 0, gathered = 0;
    for (const SlotRun& run : kMarchList) {
        for (int32_t slot = run.first; slot < run.first + run.count; ++slot) {
            if (arriving && (slot == 15 || slot == 18 || slot == 190)) continue;
            const int32_t row = lord_slot_row(player, slot);
            if (row == 0) continue;
            ++groups;
            Tribe& t = tribe_table.rows[size_t(row)];
            if (t.unsettled_percent < kGatheredBelow) {
                ++gathered;
                // This happens even when the answer for the whole army turns out false, so the
                // arrival test is not a pure question.
                if (arriving) t.stance = 0;
            }
        }
    }
    return groups > 0 && gathered * 100 / groups >= percent;
}

}  // namespace

// The target rule of the lord's personality over the players of other teams with a living lord;
// the nearest such player when the rule keeps nobody. 0 when there is none.
int32_t ai_target_by_rule(int32_t player) {
    if (!valid_player(player)) return 0;
    const int32_t rule = lord_int(player, 168);
    int32_t best = 0, best_value = 0;
    // Rule 0 looks for the highest value and starts from 0; the others look for the lowest and
    // start from a high bound.
    switch (rule) {
        case 0:
            best_value = 0;
            break;
        case 1:
            best_value = 1000000;
            break;
        default:
            best_value = 10000;
            break;
    }
    auto candidate = [&](int32_t p) {
        return p != player && !players.same_team(p, player) && lord_alive(p);
    };
    for (int32_t p = 1; p <= 8; ++p) {
        if (!candidate(p)) continue;
        const PlayerRecord& r = players[p];
        const int32_t distance = campground_distance(player, p);
        if (rule == 0) {
            // Ties count as better here and in the tests below, so among equals the player with
            // the higher number wins.
            if (gold_of(p) >= best_value) best_value = gold_of(p), best = p;
        } else if (rule == 1) {
            // The lowest sum wins, so a small, poor, near player is preferred. Population 40,
            // strength 100, gold 2000 and distance 50 give 200 + 100 + 20 + 100 = 420.
            const int32_t v = 5 * r.pop + r.troop_strength + gold_of(p) / 100 + 2 * distance;
            if (v <= best_value) best_value = v, best = p;
        } else if (rule == 2 || (rule == 4 && net_session.slot_has_human(p))) {
            // Rule 4 measures humans alone; if no human qualifies, or the rule is one not handled
            // here, the second pass takes the nearest candidate.
            if (distance <= best_value) best_value = distance, best = p;
        }
    }
    if (best != 0) return best;
    best_value = 10000;
    for (int32_t p = 1; p <= 8; ++p) {
        if (!candidate(p)) continue;
        const int32_t distance = campground_distance(player, p);
        if (distance <= best_value) best_value = distance, best = p;
    }
    return best;
}

// Orders from an ally go before the lord's own rule. An order whose ally or target has lost his
// lord is dropped first, so the lord falls back to his own choice. If the rule finds nobody, the
// previous target stays in the record.
void AiLords::choose_attack_target(int32_t player) {
    if (!valid_player(player)) return;
    check_danger(player);
    PlayerRecord& r = players[player];
    if ((r.ai_ally_order == ALLY_ORDER_ATTACK || r.ai_ally_order == ALLY_ORDER_HELP) &&
        !lord_alive(r.ai_ally))
        r.ai_ally_order = ALLY_ORDER_NONE;
    if (r.ai_ally_order == ALLY_ORDER_HELP) {
        // No target of his own while he helps; run_attack then leaves before it reaches the
        // states.
        r.ai_target_player = 0;
        return;
    }
    if (r.ai_ally_order == ALLY_ORDER_ATTACK) {
        if (lord_alive(r.ai_ally_target)) {
            r.ai_target_player = r.ai_ally_target;
            return;
        }
        r.ai_ally_order = ALLY_ORDER_NONE;
    }
    const int32_t target = ai_target_by_rule(player);
    // ai_last_target changes only here, not for a target an ally ordered; roll_attack_bonus reads
    // it later.
    if (target != 0) r.ai_last_target = r.ai_target_player = target;
}

// An ally's attack order skips the tests of size and waiting. Otherwise the army must first reach
// its minimum, and only then does the wait for teammates count.
bool AiLords::should_start_attack(int32_t player) {
    PlayerRecord& r = players[player];
    if (r.ai_ally_order == ALLY_ORDER_ATTACK) return true;
    const int32_t target = r.ai_target_player;
    // Against a weak target the extra size is dropped for good, leaving the personality's base
    // until count_attack sets a new one.
    if (valid_player(target) && players[target].troop_strength <= 100) r.ai_attack_size = 0;
    if (army_without_engineers(player) < attack_minimum(player)) return false;
    if (r.ai_ally_wait == 0) return true;
    int32_t ready = 0, not_ready = 0;
    for (int32_t p = 1; p <= 8; ++p) {
        if (p == player || !players.same_team(p, player) || !net_session.is_computer_slot(p) ||
            !lord_alive(p))
            continue;
        // A teammate already attacking ends the wait, so the lords fight together.
        if (players[p].ai_attack_state != AI_ATTACK_IDLE) return true;
        if (army_without_engineers(p) >= attack_minimum(p))
            ++ready;
        else
            ++not_ready;
    }
    // With no other computer teammate alive, not_ready is 0 and the lord starts at once.
    if (ready >= r.ai_ally_wait || not_ready == 0) return true;
    ++r.ai_ally_wait_turns;
    // The 49th refused turn starts the attack anyway, except in the combat campaign, where the
    // lord keeps waiting.
    return r.ai_ally_wait_turns > kAllyWaitTurns &&
           game_session.game_mode != GAME_MODE_COMBAT_CAMPAIGN;
}

// Draws how many ready teammates the next attack waits for. A setting of 30 after 5 attacks gives
// a = 50: rolls 0 to 24 wait for two, 25 to 49 for one, the rest for none. The cap of 90 always
// leaves some attacks without a wait.
void AiLords::roll_ally_wait(int32_t player) {
    PlayerRecord& r = players[player];
    const int32_t a = std::min(lord_int(player, 132) + 4 * r.ai_attack_number, 90);
    const int32_t roll = roll_percent();
    r.ai_ally_wait = roll < a / 2 ? 2 : roll < a ? 1 : 0;
}

// The size set here is the one the next attack must reach, since the current one has already
// started. A setting of 40, a roll of 50, the third attack and 8000 gold give 20 + 3 * 5 = 35; 200
// is the ceiling.
void AiLords::count_attack(int32_t player) {
    if (!valid_player(player)) return;
    PlayerRecord& r = players[player];
    ++r.ai_attack_number;
    const int32_t roll = roll_percent();
    const int32_t per_attack = gold_of(player) <= 10000 ? 5 : 7;
    r.ai_attack_size =
        std::min(lord_int(player, 126) * roll / 100 + r.ai_attack_number * per_attack, 200);
}

// With 6000 gold and a setting of 20, the bonus doubles to 40 and a roll of 50 leaves 20. A last
// target with under 500 gold replaces it with a negative one, whatever the lord's own gold.
void AiLords::roll_attack_bonus(int32_t player) {
    if (!valid_player(player)) return;
    PlayerRecord& r = players[player];
    const int32_t gold = gold_of(player);
    int32_t bonus = gold < 1000 ? 0 : lord_int(player, 106);
    if (gold >= 5000) bonus *= 2;
    const int32_t last = r.ai_last_target;
    if (valid_player(last) && gold_of(last) < 500) bonus = -(lord_int(player, 105) / 2);
    r.ai_raider_bonus = bonus * roll_percent() / 100;
}

// Adds up the kinds that still carry the attack. Kind 17 shrinks to an eighth after 12 turns, or
// 16 in a storm. Kind 11 counts fully in a storm; before that, half of it is a reserve that can
// end a weak attack: with a sum of 3, 14 of them give 7 > 6 and the force is spent, while 12 give
// 6 and it goes on.
bool AiLords::attack_force_spent(int32_t player) {
    const PlayerRecord& r = players[player];
    auto n = [&](int32_t kind) { return r.ai_army_counts[size_t(kind - 10)]; };
    const bool storm = r.ai_attack_state == AI_ATTACK_STORM;
    int32_t s = n(12) + n(13) + n(16) + n(18) + n(19) + n(20);
    s += r.ai_attack_ticks > (storm ? 16 : 12) ? n(17) / 8 : n(17);
    int32_t reserve = n(11) / 2;
    if (storm) {
        s += n(11);
        reserve = 0;
    }
    return s <= 1 || (s <= 4 && reserve > 2 * s);
}

bool AiLords::groups_gathered(int32_t player) {
    return groups_ready(player, lord_int(player, 128), false);
}

bool AiLords::groups_regrouped(int32_t player) {
    return groups_ready(player, lord_int(player, 129), false);
}

// Uses the same percent as groups_gathered, but leaves out slots 15, 18 and 190 and resets the
// stance of the groups that have settled.
bool AiLords::groups_arrived(int32_t player) {
    return groups_ready(player, lord_int(player, 128), true);
}

namespace {

bool is_recalled_engine(int32_t type) {
    return type == CHIMP_CATAPULT || type == CHIMP_TREBUCHET || type == CHIMP_SIEGE_TOWER ||
           type == CHIMP_BATTERING_RAM || type == CHIMP_PORTABLE_SHIELD ||
           type == CHIMP_ARAB_BALLISTA;
}

constexpr uint8_t kLordTentEngine = 3;  // built by a tent the lords raised for an attack

// Calls f(row) for every live siege engine of the player's attack (not his field engines).
template <typename F>
void for_each_attack_engine(int32_t player, F&& f) {
    const int32_t end = chimp_table.scan_end();
    for (int32_t row = 1; row < end; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.player != player || !is_recalled_engine(c.type) || !unit_is_live(row)) continue;
        if (c.tent_mark != kLordTentEngine || c.ai_role == LORD_GROUP_FIELD_ENGINE) continue;
        f(row);
    }
}

}  // namespace

void AiLords::recall_siege_engines(int32_t player) {
    for_each_attack_engine(player, [](int32_t row) {
        Chimp& c = chimp_table[row];
        // The dismount order goes out before the engine is marked dead. Once dead, it no longer
        // shows up in count_attack_engines.
        if (c.tribe > 0) tribe_table.order_tribe({c.tribe, TRIBE_ORDER_DISMOUNT, 0, 0, 0});
        c.ai_status = AI_STATUS_DEAD;
    });
}

int32_t AiLords::count_attack_engines(int32_t player) {
    int32_t n = 0;
    for_each_attack_engine(player, [&](int32_t) { ++n; });
    return n;
}

// Tents and tunnels are found by the current attack number, so this must run before count_attack
// raises it for the next attack. The retreat point is looked for before the groups are sent back.
void AiLords::recall_attack(int32_t player) {
    recall_siege_engines(player);
    structure_table.remove_tents_and_tunnels(players[player].ai_attack_number, player);
    regroup_engineers(player);
    regroup_tunnelers(player);
    find_retreat_point(player);
    retreat_attack_groups(player);
}

// Goes straight to idle, without a retreat or a cool-down; later idle turns of run_attack rally
// the groups home.
void AiLords::abort_attack(int32_t player) {
    if (!valid_player(player)) return;
    structure_table.remove_tents_and_tunnels(players[player].ai_attack_number, player);
    recall_siege_engines(player);
    regroup_engineers(player);
    regroup_tunnelers(player);
    players[player].ai_attack_state = AI_ATTACK_IDLE;
}

// One call is one turn. Checks that can end the attack come first and may change the state, and
// the switch then acts on the new state in the same call.
void AiLords::run_attack(int32_t player) {
    if (!valid_player(player) || players[player].ai_lord == 0) return;
    PlayerRecord& r = players[player];
    if (r.ai_ally_order == ALLY_ORDER_HELP && lord_alive(r.ai_ally)) {
        refresh_attack_groups(player);
        help_ally(player, r.ai_ally);
        return;
    }
    // A reference into the record, so each assignment is stored at once.
    int32_t& state = r.ai_attack_state;
    if (state == AI_ATTACK_IDLE) {
        if (!should_start_attack(player)) {
            rally_attack_groups_home(player);
            return;
        }
        r.ai_attack_ticks = 0;
        state = AI_ATTACK_START;
        r.ai_withdraw_turns = 0;
        r.ai_ally_wait_turns = 0;
        // The ally wait is rolled before count_attack raises the attack number, so it rests on the
        // attacks made before this one.
        roll_ally_wait(player);
        count_attack(player);
        roll_attack_bonus(player);
        if (valid_player(r.ai_target_player))
            ++players[r.ai_target_player].losses_by_player[size_t(player)].attacks;
    } else {
        const bool spent = attack_force_spent(player) && state != AI_ATTACK_COOLDOWN;
        // A siege at home calls the army back up to the siege state; a storm already under way
        // goes on. These comparisons rely on the numeric order of the states.
        const bool besieged = r.ai_besieged > 0 && state <= AI_ATTACK_SIEGE;
        if (spent || besieged || r.ai_attack_ticks >= kAttackTurnLimit) state = AI_ATTACK_ABORT;
    }
    refresh_attack_groups(player);
    if (!lord_alive(r.ai_target_player)) {
        // If the target's lord dies early, the army is recalled at once. Later states go through
        // the withdrawal, which waits some turns first.
        if (state <= AI_ATTACK_MARCH) {
            state = AI_ATTACK_COOLDOWN;
            recall_attack(player);
        } else if (state <= AI_ATTACK_STORM) {
            state = AI_ATTACK_WITHDRAW;
        }
    }
    clear_stale_attack_groups(player);
    const int32_t target = r.ai_target_player;
    switch (state) {
        case AI_ATTACK_START:
            gather_engineers_for_attack(player);
            state = AI_ATTACK_GATHER;
            structure_table.open_player_gates(player);
            choose_gathering_point(player);
            if (r.ai_gather_point.tile != 0) march_to_gathering_point(player);
            break;
        case AI_ATTACK_GATHER:
            // Turns spent gathering don't raise ai_attack_ticks, so the limit of 200 runs from the
            // march on.
            if (!groups_gathered(player)) break;
            state = AI_ATTACK_MARCH;
            make_attack_engines(player);
            map_siege_distances(player, 1);
            plan_siege(player);
            record_approach_positions(player);
            march_on_target(player);
            send_tunnelers(player);
            record_siege_positions(player);
            post_ranged_groups(player);
            lord_say_attack_taunt(player);
            break;
        case AI_ATTACK_MARCH:
            ++r.ai_attack_ticks;
            escort_siege_engines(player);
            place_archer_group(player);
            order_siege_engines(player);
            if (!groups_arrived(player)) break;
            map_siege_distances(player, 0);
            plan_siege(player);
            state = AI_ATTACK_SETUP;
            r.ai_setup_turns = 0;
            advance_kind13_group(player);
            break;
        case AI_ATTACK_SETUP:
            ++r.ai_attack_ticks;
            escort_siege_engines(player);
            place_archer_group(player);
            order_siege_engines(player);
            send_people_hunters(player);
            // Without engines there is nothing to wait for: 100 becomes 101 in the next test,
            // which ends the set-up for any setting up to 100.
            if (count_attack_engines(player) == 0) r.ai_setup_turns = 100;
            if (++r.ai_setup_turns <= lord_int(player, 130)) break;
            map_siege_distances(player, 0);
            plan_siege(player);
            play_gathering_fx(player);
            // With a way to the target already open, the siege is skipped.
            if (players.can_reach_player(player, target)) {
                state = AI_ATTACK_STORM;
                break;
            }
            state = AI_ATTACK_SIEGE;
            advance_kind13_group(player);
            send_assassins(player);
            send_wall_climbers(player);
            map_siege_distances(player, 0);
            plan_siege(player);
            r.ai_siege_step = 0;
            break;
        case AI_ATTACK_SIEGE:
            if (r.ai_gather_point.tile == 0) state = AI_ATTACK_IDLE;
            ++r.ai_siege_step;
            ++r.ai_attack_ticks;
            r.ai_no_cows_count = 0;
            // Planning and new orders come on every fourth siege turn; the archers' placing and
            // the test for an open way run each turn.
            if (r.ai_siege_step >= 4) {
                map_siege_distances(player, 0);
                plan_siege(player);
                hack_with_escorts(player);
                order_siege_engines(player);
                fill_moat(player);
                hack_with_main_groups(player);
                send_people_hunters(player);
                r.ai_siege_step = 0;
                record_siege_positions(player);
                post_ranged_groups(player);
                hack_with_kind13(player);
                hack_with_assassins(player);
            }
            place_archer_group(player);
            if (players.can_reach_player(player, target) ||
                players.can_reach_player_home(player, target))
                state = AI_ATTACK_STORM;
            break;
        case AI_ATTACK_STORM: {
            if (r.ai_gather_point.tile == 0) state = AI_ATTACK_IDLE;
            ++r.ai_attack_ticks;
            r.ai_no_cows_count = 0;
            search_from_home(target);
            // Called before the reach tests and not inside them, so it runs on each storm turn
            // even when a way is open. Only when all three answers are false does the army fall
            // back to the siege.
            const bool storming = storm_keep(player);
            if (storming || players.can_reach_player(player, target) ||
                players.can_reach_player_home(player, target))
                break;
            state = AI_ATTACK_SIEGE;
            map_siege_distances(player, 0);
            plan_siege(player);
            r.ai_siege_step = 0;
            break;
        }
        case AI_ATTACK_WITHDRAW:
            if (++r.ai_withdraw_turns <= lord_int(player, 131)) break;
            state = AI_ATTACK_COOLDOWN;
            recall_attack(player);
            break;
        case AI_ATTACK_ABORT:
            state = AI_ATTACK_COOLDOWN;
            // Without this reset, an attack stopped by the turn limit would hit the limit again
            // next turn and never cool down.
            r.ai_attack_ticks = 0;
            recall_attack(player);
            // Giving up to save his own castle is no cause for anger.
            if (r.ai_besieged <= 0) lord_say_anger_timed(player);
            break;
        case AI_ATTACK_COOLDOWN:
            // The count starts from 0 only after an abort. After a withdrawal it carries on from
            // the attack's own turns, so a long attack leaves the cool-down on its first turn.
            ++r.ai_attack_ticks;
            if (r.ai_attack_ticks >= kCooldownTurns || groups_regrouped(player) ||
                attack_force_spent(player))
                state = AI_ATTACK_IDLE;
            break;
        default:
            break;
    }
}
