// The load check of the scenario: a record that would index past a table, date itself into the
// past forever or drive a loop without bound refuses the map before any of it is taken.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rules/players.h"
#include "rules/scenario.h"

namespace {

constexpr int32_t kEventCountSection = 1062;
constexpr int32_t kEventsSection = 1063;
constexpr int32_t kGameStateSection = 1023;
constexpr int32_t kLastDifficulty = 3;
constexpr int32_t kLastGoalPlayerOption = 7;  // option + 1 names a player 1..8

// An absent section comes back as an empty span, so callers test the size and need no separate
// error.
std::span<const uint8_t> find(std::span<const StagedSection> sections, int32_t id) {
    for (const StagedSection& s : sections)
        if (s.id == id) return s.bytes;
    return {};
}

// The goals whose option names a goods kind, and those whose option names a player.
bool option_names_goods(std::size_t k) {
    return k == GOAL_FOOD || k == GOAL_WEAPONS || k == GOAL_MATERIALS || k == GOAL_WEAPONS_TOO;
}
bool option_names_player(std::size_t k) {
    return k == GOAL_LORD_KILLED || k == GOAL_LOSSES || k == GOAL_KILLS;
}

bool check_troops(const TroopArrival& a, RowCheck& k) {
    if (!k.within("side", a.side, 0, kMaxTroopSide, "an arrival comes for no known side") ||
        !k.within("repeat_interval", a.repeat_interval, 0, INT32_MAX,
                  "an arrival repeats into the past"))
        return false;
    for (const int32_t n : a.troops)
        if (!k.within("troops", n, 0, kMaxEventTroops, "an arrival brings more than 500 of a kind"))
            return false;
    return true;
}

// The kind is checked even when no goal is enabled. A disabled goal's option is not looked at,
// because evaluate_scenario_goals skips such goals before using it.
bool check_goals(const EventGoals& e, RowCheck& k) {
    if (!k.within("kind", e.kind, 0, SCN_EVENT_KIND_COUNT - 1, "an event is of no known kind"))
        return false;
    for (std::size_t g = 0; g < e.goals.size(); ++g) {
        const GoalEntry& goal = e.goals[g];
        if (goal.enabled == 0) continue;
        if (option_names_goods(g) && !k.within("goal_option", goal.option, 0, GOODS_KIND_COUNT - 1,
                                               "a goal names a goods kind that does not exist"))
            return false;
        // The loss and kill tests use option + 1 as an index into nine counters: 7 reaches the
        // last one, and 8 would run past the end.
        if (option_names_player(g) &&
            !k.within("goal_option", goal.option, 0, kLastGoalPlayerOption,
                      "a goal names a player that does not exist"))
            return false;
    }
    return true;
}

// The type is checked first because it decides whether the arrival or the event part is read. A
// type between the two named ones passes on its month alone.
bool check_event(const ScenarioEvent& e, RowCheck& k) {
    if (!k.within("record_type", e.record_type, SCN_RECORD_TROOPS, SCN_RECORD_EVENT,
                  "a scenario record is of no known type") ||
        !k.within("month", e.month, 0, 11, "a scenario record is dated in no month"))
        return false;
    if (e.record_type == SCN_RECORD_TROOPS) return check_troops(e.arrival, k);
    if (e.record_type == SCN_RECORD_EVENT) return check_goals(e.event, k);
    return true;
}

// The first `count` records of `bytes`, each checked where it lies.
bool check_records(int32_t count, std::span<const uint8_t> bytes, LoadRefusal& refusal) {
    // The count has to pass before the size test below: a negative one turned into size_t would
    // become huge, and the upper bound keeps the product small.
    if (!refusal.within(kEventCountSection, -1, "event_count", count, 0, kMaxScenarioEvents,
                        "the scenario holds more than 200 records"))
        return false;
    // A list longer than the count needs is accepted; the records past the count are not read.
    if (std::size_t(count) * sizeof(ScenarioEvent) > bytes.size())
        return refusal.refuse(kEventsSection, -1, "event_count", count,
                              "the scenario's record list is shorter than its count");
    for (int32_t i = 0; i < count; ++i) {
        ScenarioEvent e;
        // Copied out instead of cast, since bytes inside a section need not be aligned for a
        // ScenarioEvent.
        std::memcpy(&e, bytes.data() + std::size_t(i) * sizeof e, sizeof e);
        RowCheck k(refusal, kEventsSection, i);
        if (!check_event(e, k)) return false;
    }
    return true;
}

}  // namespace

// The difficulty is tested first, then the records, and the first refusal ends the check. A
// section too short to hold its number skips that test.
bool check_scenario_sections(std::span<const StagedSection> sections, LoadRefusal& refusal) {
    const std::span<const uint8_t> state = find(sections, kGameStateSection);
    constexpr std::size_t kDifficultyAt = offsetof(GameStateArea, difficulty);
    // The difficulty is read at its offset in GameStateArea, so moving that field in the struct
    // changes which saved bytes are tested here.
    if (state.size() >= kDifficultyAt + sizeof(int32_t)) {
        int32_t difficulty;
        std::memcpy(&difficulty, state.data() + kDifficultyAt, sizeof difficulty);
        if (!refusal.within(kGameStateSection, -1, "difficulty", difficulty, 0, kLastDifficulty,
                            "the difficulty is not between 0 and 3"))
            return false;
    }
    const std::span<const uint8_t> count = find(sections, kEventCountSection);
    // Without a count the record list is not looked at and the check passes.
    if (count.size() < sizeof(int32_t)) return true;
    int32_t n;
    std::memcpy(&n, count.data(), sizeof n);
    return check_records(n, find(sections, kEventsSection), refusal);
}

// Views the event array in memory as section bytes, so a scenario held in memory and one read from
// a map pass exactly the same tests. The array's own size takes the place of the section's length.
bool check_scenario_events(const Scenario& s, LoadRefusal& refusal) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.events.data());
    return check_records(s.event_count, {bytes, sizeof s.events}, refusal);
}
