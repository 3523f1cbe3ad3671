// The goals of an event record, tested for the local player. Each enabled goal's word says
// whether it held at its last test, for the briefing and the mission score.
#include <initializer_list>

#include "ai/siege_ai.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario_effects.h"
#include "rules/scenario_events.h"

namespace {

constexpr int32_t kSurviveOverlay = 26;
constexpr int32_t kTicksPerMonth = 800;
constexpr int32_t kLordKilledByAnyone = 10;

int32_t local() {
    return net_session.local_slot;
}

// A nonzero option picks one kind and ignores the list, with GOODS_KIND8 read as pitch; option 0
// adds up the listed stocks. The option is used as an index as it stands, so it relies on the
// range the load check sets for enabled goals.
int32_t goods_sum(const PlayerRecord& r, std::initializer_list<int32_t> kinds, int32_t option) {
    if (option != 0) return r.goods[size_t(option == GOODS_KIND8 ? GOODS_PITCH : option)];
    int32_t sum = 0;
    for (const int32_t k : kinds)
        sum += r.goods[size_t(k)];
    return sum;
}

// The counters of losses or kills: one player's (cleared when it counts), or all nine.
bool counters_reach(std::array<int32_t, 9>& counters, int32_t option, int32_t value) {
    if (option != 0) {
        int32_t& c = counters[size_t(option + 1)];
        // Below the target the counter is left standing, so losses or kills add up from one test
        // to the next.
        if (c < value) return false;
        c = 0;
        return true;
    }
    int32_t sum = 0;
    for (const int32_t c : counters)
        sum += c;
    if (sum < value) return false;
    // All nine start again and the surplus goes too: 30 and 25 against a target of 50 leave
    // nothing of the extra 5.
    counters.fill(0);
    return true;
}

// Repeating arrivals are passed over, so they cannot hold a win back; only an unfinished one-time
// arrival later in the list counts.
bool later_open_single_arrival(int32_t index) {
    for (int32_t j = index + 1; j < scenario.event_count; ++j) {
        const ScenarioEvent& e = scenario.events[size_t(j)];
        if (e.record_type == SCN_RECORD_TROOPS && e.arrival.repeat_interval == 0 && !e.done)
            return true;
    }
    return false;
}

// Population, gold and the goods goals compare with the value scaled by difficulty; losses, kills,
// religion, ale and fear use goal.value as it stands. The loss and kill tests reset counters, so a
// goal must be tested once per evaluation.
bool goal_met(int32_t index, size_t k, const GoalEntry& goal) {
    PlayerRecord& r = players[local()];
    GameStateArea& g = players.game_state;
    const ScenarioEvent& e = scenario.events[size_t(index)];
    const int32_t scaled = scale_by_difficulty(goal.value);
    switch (k) {
        case GOAL_POPULATION:
            return r.pop >= scaled;
        case GOAL_LORD_KILLED:
            // Zero means no kill is recorded. Option 2 needs the word to be 3, or
            // kLordKilledByAnyone, which suits every option.
            return r.lord_killed != 0 &&
                   (goal.option == 0 || r.lord_killed == kLordKilledByAnyone ||
                    r.lord_killed == goal.option + 1);
        case GOAL_RECORD_WORD:
            return r.other_lord_killed != 0;
        case GOAL_GOLD:
            return r.goods[GOODS_GOLD] >= scaled;
        case GOAL_FOOD:
            return goods_sum(r, {10, 11, 12, 13}, goal.option) >= scaled;
        case GOAL_WEAPONS:
        case GOAL_WEAPONS_TOO:
            return goods_sum(r, {17, 18, 19, 20, 21, 22, 23, 24}, goal.option) >= scaled;
        case GOAL_MATERIALS:
            return goods_sum(r, {2, 3, 4, 6, 7, 9, 14}, goal.option) >= scaled;
        case GOAL_ALL_ENEMIES_GONE:
            // For these three event kinds an empty field is not enough while a one-time arrival is
            // still to come; otherwise the event would fire in the lull between two arrivals.
            return r.enemies == 0 &&
                   !((e.event.kind == SCN_EVENT_WIN || e.event.kind == SCN_EVENT_SCRIPTED_ARCHERS ||
                      e.event.kind == SCN_EVENT_WIN_NEXT_MONTH) &&
                     later_open_single_arrival(index));
        case GOAL_SEALED:
            return players.is_sealed_from_enemies(local());
        case GOAL_NO_WOLVES:
            return !wolves_alive();
        case GOAL_ENEMIES_PRESENT:
            return r.enemies != 0;
        case GOAL_NO_UNITS:
            return !player_has_units(local());
        case GOAL_LOSSES:
            return counters_reach(g.unit_loss_counters, goal.option, goal.value);
        case GOAL_KILLS:
            return counters_reach(g.unit_kill_counters, goal.option, goal.value);
        case GOAL_ENEMIES_GONE:
            // In a siege played as a map game, slot 1 also meets this goal once the invasions are
            // done, even with enemies still counted.
            return r.enemies == 0 || (game_session.game_mode == GAME_MODE_MAP_PLAY &&
                                      scenario_saved_state.scenario_type == SCN_TYPE_SIEGE &&
                                      local() == 1 && siege_ai.all_invasions_done());
        case GOAL_CATHEDRAL_LOST:
            return g.cathedral_lost == 1;
        case GOAL_CATTLE_FARMS:
        case GOAL_INNS:
            // Never met in map play. In other modes two inns or four cattle farms are needed,
            // whatever goal.value says.
            return game_session.game_mode != GAME_MODE_MAP_PLAY &&
                   structures_for_goal(int32_t(k)) >= (k == GOAL_INNS ? 2 : 4);
        case GOAL_RECORD_SHORT:
            return r.religion_percent_previous >= goal.value;
        case GOAL_ALE_COVERAGE:
            return players.ale_coverage_percent(local()) >= goal.value;
        case GOAL_FEAR_LOW:
            // The sign is turned: a value of 3 needs a fear factor of -3 or lower.
            return r.fear_factor <= -goal.value;
        case GOAL_FEAR_HIGH:
            return r.fear_factor >= goal.value;
        default:
            return false;
    }
}

// The survive timer runs while every other enabled goal of its record holds.
bool survive_met(const GoalEntry& goal, const GoalCount& others) {
    Scenario& s = scenario;
    if (others.met == others.enabled) {
        if (scenario_hooks.set_overlay) scenario_hooks.set_overlay(kSurviveOverlay, 1);
        // The length is set only as the timer starts, 3 months giving 2400 ticks. Setting it at
        // every test would put survive_left back each time.
        if (s.survive_active == 0) s.survive_total = s.survive_left = goal.value * kTicksPerMonth;
        s.survive_active = 1;
        return s.survive_left <= 0;
    }
    if (s.survive_active) {
        if (scenario_hooks.set_overlay) scenario_hooks.set_overlay(kSurviveOverlay, 0);
        // Once another goal fails the timer is off, and its next start begins from the full length
        // again.
        s.survive_active = 0;
    }
    return false;
}

}  // namespace

// Each call is a real test with side effects: it rewrites the words, may reset counters and may
// start or stop the survive timer. A record without enabled goals returns 0 and 0, which are
// equal.
GoalCount evaluate_scenario_goals(int32_t index) {
    GoalCount n;
    const auto& goals = scenario.events[size_t(index)].event.goals;
    auto& met_words = scenario.condition_met[size_t(index)];
    for (size_t k = 0; k < goals.size(); ++k) {
        const GoalEntry& goal = goals[k];
        if (goal.enabled == 0) continue;
        ++n.enabled;
        // Cleared before the test so that a goal that held last time and fails now loses its word.
        // Disabled goals were skipped above and keep theirs.
        met_words[k] = 0;
        if (k == GOAL_AT_DATE) {
            n.met = n.enabled;
            continue;
        }
        // The counts cover the goals walked so far without this one: two earlier goals enabled and
        // one met give {2, 1}, and the timer does not run.
        const GoalCount others{n.enabled - 1, n.met};
        if (k == GOAL_SURVIVE ? survive_met(goal, others) : goal_met(index, k, goal)) {
            ++n.met;
            met_words[k] = 1;
        }
    }
    return n;
}
