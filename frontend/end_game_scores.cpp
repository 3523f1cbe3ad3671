/*
 * Turns the figures of a finished game into scores, page rankings and stars. The skirmish score
 * comes from a slot's statistics, while the mission score comes from the scenario's events and
 * what the player still holds. For the statistics pages, a page number picks a figure, the present
 * slots are sorted by it, and the leader of a page may earn points that are finally changed into
 * stars. Page 0 is the skirmish score itself, so the rule table and the switch that picks the
 * figure must keep the same page order.
 */
#include "frontend/end_game_scores.h"

#include <algorithm>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "rules/scenario.h"

namespace {

// A page with 0 star points can still be ranked but earns its leader nothing, and its threshold is
// then not looked at.
struct PageRule {
    bool ascending;
    int32_t star_points;
    int32_t threshold;  // the leader's figure must be above it
};

// By page: the figure's direction and what leading it earns.
// clang-format off
constexpr std::array<PageRule, kStatisticsPages> kPageRules = {{
    {false, 3, 0},     // overall score: its leader always earns
    {false, 3, 10},    // enemy units killed
    {false, 2, 2},     // enemy structures destroyed
    {true, 0, 0},      // own units lost
    {false, 3, 100},   // gold earned
    {false, 2, 50},    // food produced
    {false, 1, 100},   // wood cut
    {false, 1, 50},    // stone quarried
    {false, 1, 10},    // iron mined
    {false, 1, 20},    // pitch gathered
    {false, 1, 24},    // peak population
    {false, 1, 20},    // weapons made
    {true, 0, 0},      // own structures lost
    {false, 0, 0},     // troops recruited
    {false, 0, 0},     // goods received
    {false, 0, 0},     // goods given
}};
// clang-format on

// Whether b goes before a on the page (the exchange sort swaps a pair only then).
bool goes_before(const EndGameStatistics& s, std::span<const int32_t, kStatisticsSlots> won,
                 int32_t page, int32_t a, int32_t b) {
    const int32_t va = statistics_page_value(s, page, a), vb = statistics_page_value(s, page, b);
    // An ascending page puts the smaller figure first, so 3 units lost rank ahead of 7; the others
    // put the larger first.
    if (va != vb) return kPageRules[size_t(page)].ascending ? vb < va : vb > va;
    // Equal figures on the other pages never swap, which leaves tied slots in slot order. On page
    // 0 the lord who lived longer goes first, then the slot with the higher won value.
    if (page != 0) return false;
    const int32_t ta = s.lord_alive_turn[size_t(a)], tb = s.lord_alive_turn[size_t(b)];
    if (ta != tb) return tb > ta;
    return won[size_t(b)] > won[size_t(a)];
}

}  // namespace

int32_t skirmish_score(const EndGameStatistics& s, int32_t slot) {
    if (slot < 1 || slot >= kStatisticsSlots) return 0;
    const size_t p = size_t(slot);
    // 64-bit on the way: a long game's figures must not wrap before the month divisor.
    int64_t base =
        int64_t(s.kill_score[p]) + 100 * int64_t(s.structure_points[p]) + s.gold_earned[p] / 10;
    // Each lord killed adds a quarter of the base: 4000 with two lords killed becomes 4000 + 2 *
    // 4000 / 4 = 6000.
    base += s.lords_killed[p] * base / 4;
    // At least one month is counted, so a game that ends in its starting month, or has its dates
    // reversed, still has a positive divisor below.
    const int64_t months = std::max<int64_t>(
        1, (int64_t(s.end_year) - s.start_year) * 12 + s.end_month - s.start_month);
    // Long games are worth less: a base of 6000 after 100 months gives 6000 * 200 / 300 = 4000.
    // The clamp comes before the narrowing to 32 bits.
    return int32_t(std::clamp<int64_t>(base * 200 / (months + 200), INT32_MIN, INT32_MAX));
}

namespace {

constexpr std::array<int32_t, 4> kDifficultyBonus = {0, 5000, 10000, 15000};
constexpr std::array<int32_t, 4> kGoodsGoals = {GOAL_FOOD, GOAL_WEAPONS, GOAL_MATERIALS,
                                                GOAL_WEAPONS_TOO};

int32_t goods_points(int32_t kind) {
    if (kind == 2 || (kind >= 10 && kind <= 13)) return 5;
    if (kind == 6) return 20;
    if (kind >= 17 && kind <= 24) return 50;
    return 10;
}

bool is_win(const ScenarioEvent& e) {
    return e.record_type == SCN_RECORD_EVENT &&
           (e.event.kind == SCN_EVENT_WIN || e.event.kind == SCN_EVENT_WIN_NEXT_MONTH);
}

// What the player holds beyond one goal, when the goal is on and he holds more.
int64_t surplus_points(const GoalEntry& goal, int32_t held, int32_t points_each) {
    if (!goal.enabled) return 0;
    // The goal is scaled by difficulty before it is compared. With a scaled goal of 100 and 5
    // points each, holding 120 gives 100 points, and holding 100 or fewer gives none.
    const int64_t surplus = int64_t(held) - scale_by_difficulty(goal.value);
    return surplus > 0 ? surplus * points_each : 0;
}

}  // namespace

// One pass over the events finds the deadline and the last win event; the score is then the months
// to spare, the difficulty bonus and the surplus over that win event's goals.
int32_t mission_score(const Scenario& scenario, const PlayerRecord& player, int32_t game_year,
                      int32_t game_month, int32_t difficulty) {
    int32_t deadline_year = 0, deadline_month = 0, last_win = -1;
    const int32_t count = std::clamp(scenario.event_count, 0, int32_t(scenario.events.size()));
    for (int32_t i = 0; i < count; ++i) {
        const ScenarioEvent& e = scenario.events[size_t(i)];
        if (e.record_type != SCN_RECORD_EVENT) continue;
        const bool lose =
            e.event.kind == SCN_EVENT_LOSE || e.event.kind == SCN_EVENT_LOSE_NEXT_MONTH;
        // A later losing event with a date replaces an earlier one. Year 0 means that no deadline
        // was found, and the time bonus is then left out.
        if (lose && e.event.goals[GOAL_AT_DATE].enabled)
            deadline_year = e.year, deadline_month = e.month;
        if (is_win(e)) last_win = i;
    }
    int64_t score = 0;
    // Each month to spare is worth 100: a deadline in month 6 of 1200, met in month 10 of 1199,
    // leaves 12 - 10 + 6 = 8 months, or 800 points. Finishing late gives 0, not a penalty.
    if (deadline_year != 0)
        score += 100 * std::max<int64_t>(0, (int64_t(deadline_year) - game_year) * 12 - game_month +
                                                deadline_month);
    score += kDifficultyBonus[size_t(std::clamp(difficulty, 0, 3))];
    // Without a win event there are no goals to exceed, so goods, gold and population add nothing.
    if (last_win >= 0) {
        const auto& goals = scenario.events[size_t(last_win)].event.goals;
        // Each goal is scored on its own, so two goals that name the same goods both count the
        // full stock.
        for (const int32_t k : kGoodsGoals) {
            const GoalEntry& goal = goals[size_t(k)];
            const int32_t kind = goal.option;
            if (kind <= 0 || kind >= int32_t(player.goods.size())) continue;  // no goods named
            score += surplus_points(goal, player.goods[size_t(kind)], goods_points(kind));
        }
        score += surplus_points(goals[GOAL_GOLD], player.goods[GOODS_GOLD], 1);
        score += surplus_points(goals[GOAL_POPULATION], player.pop, 1);
    }
    return int32_t(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX));
}

// Gives 100 points for each percent of the army kept: 30 left and 10 lost is 25 percent lost, so
// 7500. The percentage lost is rounded down, negative counts are taken as 0, and no army at all
// gives 0 instead of dividing by zero.
int32_t army_bonus(int32_t left, int32_t lost) {
    const int64_t all = int64_t(std::max(left, 0)) + std::max(lost, 0);
    if (all == 0) return 0;
    const int64_t lost_percent = int64_t(std::max(lost, 0)) * 100 / all;
    return int32_t((100 - lost_percent) * 100);
}

int32_t army_points_left(int32_t player) {
    int64_t points = 0;
    for (int32_t row = 1, end = chimp_table.scan_end(); row < end; ++row) {
        const Chimp& c = chimp_table[row];
        // Units just created count as well as living ones; the dying and those that do not fight
        // are left out.
        const bool in_use = c.status == CHIMP_STATUS_CREATED || c.status == CHIMP_STATUS_ALIVE;
        if (in_use && c.dying == 0 && c.fighter && c.player == player)
            points += SiegeAi::troop_points_of_type(c.type);
    }
    return int32_t(std::min<int64_t>(points, INT32_MAX));
}

// The cases follow the order of kPageRules. Apart from page 0, the slot is not checked here, so
// callers must pass one that lies within the statistics' arrays. An unknown page gives 0.
int32_t statistics_page_value(const EndGameStatistics& s, int32_t page, int32_t slot) {
    const size_t p = size_t(slot);
    switch (page) {
        case 0:
            return skirmish_score(s, slot);
        case 1:
            return s.enemy_units_killed(slot);
        case 2:
            return s.enemy_structures_destroyed[p];
        case 3:
            return s.own_units_lost(slot);
        case 4:
            return s.gold_earned[p];
        case 5:
            return s.food_produced[p];
        case 6:
            return s.wood_cut[p];
        case 7:
            return s.stone_quarried[p];
        case 8:
            return s.iron_mined[p];
        case 9:
            return s.pitch_gathered[p];
        case 10:
            return s.peak_population[p];
        case 11:
            return s.weapons_made[p];
        case 12:
            return s.own_structures_lost[p];
        case 13:
            return s.troops_recruited[p];
        case 14:
            return s.goods_received[p];
        case 15:
            return s.goods_given[p];
        default:
            return 0;
    }
}

// Writes the present slots into the front of the order and returns their number; entries from that
// number on are left as they were.
int32_t rank_slots(const EndGameStatistics& s, std::span<const int32_t, kStatisticsSlots> won,
                   int32_t page, SlotOrder& order) {
    int32_t n = 0;
    for (int32_t slot = 1; slot < kStatisticsSlots; ++slot)
        if (s.present[size_t(slot)]) order[size_t(n++)] = slot;
    // An unknown page has no rule to sort by, so the slots stay in slot order.
    if (page < 0 || page >= kStatisticsPages) return n;
    // As many passes as there are slots are enough to bring the last one to the front. Neighbours
    // swap only when the second strictly goes before the first.
    for (int32_t pass = 0; pass < n; ++pass)
        for (int32_t i = 0; i + 1 < n; ++i)
            if (goes_before(s, won, page, order[size_t(i)], order[size_t(i + 1)]))
                std::swap(order[size_t(i)], order[size_t(i + 1)]);
    return n;
}

std::array<int32_t, kStatisticsSlots> statistics_stars(
    const EndGameStatistics& s, std::span<const int32_t, kStatisticsSlots> won) {
    std::array<int32_t, kStatisticsSlots> points{};
    for (int32_t page = 0; page < kStatisticsPages; ++page) {
        const PageRule& rule = kPageRules[size_t(page)];
        if (rule.star_points == 0) continue;
        SlotOrder order{};
        const int32_t n = rank_slots(s, won, page, order);
        if (n == 0) continue;
        const int32_t leader = order[0];
        // Page 0 pays its leader without a test. Elsewhere he must be above the threshold and have
        // more than twice the runner-up's figure: for iron, 25 against 12 earns the point but 24
        // against 12 does not. A lone slot is measured against 0, and the doubling is done in 64
        // bits so that it cannot overflow.
        if (page != 0) {
            const int32_t v = statistics_page_value(s, page, leader);
            const int32_t runner_up = n > 1 ? statistics_page_value(s, page, order[1]) : 0;
            if (v <= rule.threshold || int64_t(v) <= 2 * int64_t(runner_up)) continue;
        }
        points[size_t(leader)] += rule.star_points;
    }
    // When slot 1 is not present, the most stars a slot can get is one lower.
    const int32_t most = s.present[1] ? kMaxStars : kMaxStars - 1;
    std::array<int32_t, kStatisticsSlots> stars{};
    // Three points make a star and the remainder is dropped, so 3 + 3 + 2 = 8 points give 2 stars.
    for (size_t p = 1; p < stars.size(); ++p)
        stars[p] = std::min(points[p] / 3, most);
    return stars;
}
