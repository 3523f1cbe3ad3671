// The players' share of every advancing tick: one staggered job of the 200-step cycle, the
// network checks, the calendar and, when a calendar step ends, the economy's step figures; then
// popularity and the peasant flow.
#include "rules/player_update.h"

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/sector_map.h"
#include "net/net_session.h"
#include "rules/advisor.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kFirstPlayer = 1;
constexpr int32_t kLastPlayer = 8;
constexpr int32_t kStepsPerMonth = 4;
constexpr int32_t kMonthsPerYear = 12;
constexpr int32_t kFiftyTicks = 50;
constexpr int32_t kChecksumTurns = 200;
constexpr int32_t kAiTurnStart = 100;
constexpr int32_t kTradePostSlot = 7;
// The other players see a change once it has held for two signal jobs.
constexpr int32_t kSignalAfterChanges = 1;

// Both ends of the range are inclusive. The row for steps 71 to 78 has base 70, so step 73 passes
// 3, while a range whose base is its first step passes 0 upwards.
struct JobRange {
    int16_t first, last;
    PlayerStaggeredJob job;
    int16_t arg_base;  // the argument is the step minus this
};

// The staggered cycle, one row per job in step order.
// clang-format off
constexpr JobRange kStaggeredJobs[] = {
    {10, 18, JOB_REBUILD_ENEMY_LIST, 10},
    {25, 25, JOB_SET_GROWTH_RATE, 25},
    {31, 31, JOB_SIGNAL_GOLD_CHANGE, 31},
    {34, 34, JOB_COUNT_TROOP_POINTS, 34},
    {40, 40, JOB_DECAY_MOAT_SITES, 40},
    {60, 68, JOB_REBUILD_ENEMY_LIST, 60},
    {71, 78, JOB_BUILD_ENEMY_TARGET_LIST, 70},
    {80, 80, JOB_UPDATE_HOUSE_FAMILIES, 80},
    {93, 93, JOB_COUNT_HOME_TROOP_POINTS, 93},
    {95, 95, JOB_ASSIGN_WORKERS, 95},
    {99, 99, JOB_SIGNAL_POPULARITY_CHANGE, 99},
    {101, 108, JOB_REBUILD_ENEMY_LIST, 100},
    {110, 149, JOB_REBUILD_SECTOR_SLICE, 110},
    {150, 150, JOB_AGE_SECTOR_COUNTS, 150},
    {151, 151, JOB_MARK_SECTOR_FLAGS, 151},
    {152, 152, JOB_BUILD_ATTACK_FPOINTS, 152},
    {160, 168, JOB_REBUILD_ENEMY_LIST, 160},
    {180, 180, JOB_UPDATE_GRANARY_CHICKENS, 180},
    {190, 190, JOB_COUNT_STABLE_HORSES, 190},
};
// clang-format on

// A player whose figures the other machines show: held by a human or the computer, with his
// lord alive and still in the game.
bool shows_to_others(int32_t player) {
    // The tests read the records directly, so callers must pass a valid player row.
    const PlayerRecord& r = players[player];
    const bool held = net_session.slot_has_human(player) || net_session.is_computer_slot(player);
    return held && r.lord_killed == 0 && r.game_result == 0;
}

// Shows a figure over another player's structure once it has changed for long enough.
void signal_change(int32_t value, int32_t& signalled, int32_t& changes, int32_t structure) {
    if (value == signalled) return;
    // Counts the calls on which the figure differs from the one last shown. If 500 was shown and
    // the figure is now 600, the first call only raises the count to 1; the second raises it to 2,
    // shows the figure and starts again. The figure need not be the same on both calls, and a
    // return to the shown value leaves the count as it stands.
    if (++changes <= kSignalAfterChanges) return;
    signalled = value;
    changes = 0;
    structure_table.show_structure_info_fly(structure, 0, 0, 0);
}

}  // namespace

// clang-format off
PlayerUpdateJobs default_player_update_jobs() {
    // Empty entries belong to owners not built yet: the attack points of the sector map, which
    // the invasions build themselves when they approach.
    return {
        {{
            {"ChimpTable::rebuild_player_enemy_list", [](int32_t p) { chimp_table.rebuild_player_enemy_list(p); }},
            {"VegTable::set_growth_rate_by_count", [](int32_t) { veg_table.set_growth_rate_by_count(veg_table.live_count); }},
            {"Players::signal_gold_change", [](int32_t) { players.signal_gold_change(); }},
            {"SiegeAi::count_troop_points", [](int32_t) { siege_ai.count_troop_points(); }},
            {"WorldMap::decay_moat_site_assignments", [](int32_t) { world_map.decay_moat_site_assignments(); }},
            {"StructureTable::build_enemy_target_list", [](int32_t p) { structure_table.build_enemy_target_list(p); }},
            {"Players::update_house_families", [](int32_t) { players.update_house_families(); }},
            {"SiegeAi::count_home_troop_points", [](int32_t) { siege_ai.count_home_troop_points(); }},
            {"Players::assign_workers", [](int32_t) { players.assign_workers(); }},
            {"Players::signal_popularity_change", [](int32_t) { players.signal_popularity_change(); }},
            {"SectorMap::rebuild_sector_slice", [](int32_t slice) { sector_map.rebuild_sector_slice(slice); }},
            {"SectorMap::age_sector_counts", [](int32_t) { sector_map.age_sector_counts(); }},
            {"SectorMap::mark_sector_flags", [](int32_t) { sector_map.mark_sector_flags(); }},
            {"SectorMap::build_attack_fpoints", [](int32_t) { sector_map.build_invasion_attack_fpoints(); }},
            {"Players::update_granary_chickens", [](int32_t) { players.update_granary_chickens(); }},
            {"Players::count_stable_horses", [](int32_t) { players.count_stable_horses(); }},
        }},
        {"NetSession::check_splinter", [](int32_t) { net_session.check_splinter(); }},
        {"advisor_analyse", [](int32_t) { advisor_analyse(); }},
        {"NetSession::compute_state_checksums", [](int32_t) { net_session.compute_state_checksums(0); }},
        {{
            {"Players::compute_crowding", [](int32_t) { players.compute_crowding(); }},
            {"Players::update_trader_visits", [](int32_t) { players.update_trader_visits(); }},
            {"Players::tax_income_or_bribe", [](int32_t) { players.tax_income_or_bribe(); }},
            {"Players::set_ale_rates", [](int32_t) { players.set_ale_rates(); }},
            {"StructureTable::recount_punishments_and_amusements", [](int32_t) { structure_table.recount_punishments_and_amusements(); }},
            {"Players::compute_work_rates", [](int32_t) { players.compute_work_rates(); }},
        }},
        {"Players::update_popularity", [](int32_t) { players.update_popularity(); }},
        {"Players::update_peasant_flow", [](int32_t) { players.update_peasant_flow(); }},
    };
}
// clang-format on

PlayerUpdateJobs player_update_jobs = default_player_update_jobs();

// The ranges do not overlap, so at most one job matches. Step 115 gives the sector slice job with
// argument 5; step 20 lies in a gap and gives -1, which the caller must test before using it as an
// index.
StaggeredJobAt staggered_job_at(int32_t step) {
    for (const JobRange& r : kStaggeredJobs)
        if (step >= r.first && step <= r.last) return {r.job, step - r.arg_base};
    return {-1, 0};
}

// One call is one tick. The staggered job runs first, then the step moves on, then the calendar,
// and the figures that depend on the calendar come after it.
void Players::update() {
    const PlayerUpdateJobs& jobs = player_update_jobs;
    GameStateArea& g = game_state;
    // Keeps the step this tick began with, as update_step is overwritten before the calendar is
    // advanced.
    const int32_t step = update_step;
    if (const StaggeredJobAt at = staggered_job_at(step); at.job >= 0)
        jobs.staggered[size_t(at.job)].run(at.arg);
    if (g.peace_countdown > 0) --g.peace_countdown;
    const bool network = net_session.in_network_game();
    if (network) jobs.check_splinter.run(0);
    // Step 199 is followed by 0, and a negative step also returns to 0.
    update_step = step + 1 >= kUpdateSteps || step < 0 ? 0 : step + 1;
    // The wrap is what drives the calendar: one calendar step for each full cycle of 200 ticks.
    const bool wrapped = update_step == 0;
    if (wrapped) jobs.advisor_analyse.run(0);
    // Tied to the game turn and not to update_step, so the two cycles need not line up.
    if (network && game_session.turn % kChecksumTurns == 0) jobs.compute_state_checksums.run(0);
    ++g.update_count;
    const int32_t mode = game_session.game_mode;
    // Both editor modes end here. The staggered job, the peace countdown and the update count have
    // already run, but the date, popularity and peasant flow stand still.
    if (mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY) return;
    advance_calendar(wrapped ? 1 : 0, update_step);
    // The date is copied out before the step figures run, and only on the tick that completed a
    // calendar step.
    if (g.step_flag) {
        net_session.date_year = g.game_year;
        net_session.date_month = g.game_month;
        for (const PlayerJob& job : jobs.step_figures)
            job.run(0);
    }
    // These two run on every tick outside the editor modes, after any step figures, so they work
    // with the new ones.
    jobs.update_popularity.run(0);
    jobs.update_peasant_flow.run(0);
}

bool Players::calendar_held() const {
    // This stop holds in network games as well, unlike the one below.
    if (game_session.calendar_stopped) return true;
    // The no-keep notice is drawn on one machine only, so only a game without other machines
    // may stand still for it.
    return !net_session.in_network_game() && game_session.calendar_word != 0;
}

// Counts upwards through step, month and year, and returns as soon as a unit is not yet full. Four
// steps of 200 ticks make a month of 800 ticks, and twelve months a year of 9,600.
void Players::advance_calendar(int32_t wrapped, int32_t step) {
    GameStateArea& g = game_state;
    // Each entry counts ticks since its own event and goes on counting while the calendar is held.
    // Raising them all before the resets below leaves an entry at exactly 0 on the tick of its
    // event.
    for (int32_t& turn : g.ai_turn)
        ++turn;
    // Must come before the early returns. Otherwise a flag would stay up after its tick, and
    // update would run the step figures again on every following tick.
    g.step_flag = g.month_flag = g.year_flag = g.fifty_tick_flag = 0;
    // True at steps 0, 50, 100 and 150.
    if (step % kFiftyTicks == 0) {
        g.fifty_tick_flag = 1;
        g.ai_turn[AI_TURN_BUILD] = 0;
    }
    // Placed after the fifty-tick part, which therefore continues while the calendar is held. A
    // wrap that falls in a hold is not made up later.
    if (calendar_held() || wrapped == 0) return;
    ++g.step_in_month;
    g.step_flag = 1;
    g.ai_turn[AI_TURN_ARMY] = 0;
    if (g.step_in_month < kStepsPerMonth) return;
    g.step_in_month = 0;
    ++g.game_month;
    g.month_flag = 1;
    g.ai_turn[AI_TURN_DEFENCE] = 0;
    // Months run from 0 to 11, so reaching 12 starts the next year.
    if (g.game_month < kMonthsPerYear) return;
    g.game_month = 0;
    ++g.game_year;
    g.year_flag = 1;
}

// Expects a month from 0 to 11, which is not checked here. The position in the 200-step cycle is
// left alone, so the first calendar step after this comes at the next wrap, not a full cycle
// later.
void Players::set_game_date(int32_t month, int32_t year) {
    GameStateArea& g = game_state;
    g.game_month = month;
    g.game_year = year;
    g.step_in_month = 0;
    g.month_flag = g.year_flag = g.step_flag = 0;
    // The counters start as if 100 ticks had already passed since each event.
    g.ai_turn.fill(kAiTurnStart);
}

void Players::signal_gold_change() {
    if (net_session.net_mode == NET_MODE_SINGLE) return;
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        if (!shows_to_others(p)) continue;
        PlayerRecord& r = records[size_t(p)];
        // The job comes round once in 200 steps, so a changed amount appears on the second visit
        // at the earliest.
        signal_change(r.goods[GOODS_GOLD], r.signalled_gold, r.signalled_gold_changes,
                      r.key_structures[kKeepSlot].structure);
    }
}

void Players::signal_popularity_change() {
    if (net_session.net_mode == NET_MODE_SINGLE) return;
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        if (!shows_to_others(p)) continue;
        PlayerRecord& r = records[size_t(p)];
        // Compares whole percents: a move from 5,010 to 5,080 stays at 50 and signals nothing.
        signal_change(r.popular / 100, r.signalled_popular, r.signalled_popular_changes,
                      r.key_structures[kCampgroundSlot].structure);
    }
}

void Players::start_trade_post_fly(int32_t player, int32_t a, int32_t b, int32_t c) {
    // The range test must come before shows_to_others, which indexes the records with the player
    // number.
    if (net_session.net_mode == NET_MODE_SINGLE || player < kFirstPlayer || player > kLastPlayer)
        return;
    if (!shows_to_others(player)) return;
    // Shown at once, without the waiting count that signal_change applies to gold and popularity.
    structure_table.show_structure_info_fly(
        records[size_t(player)].key_structures[kTradePostSlot].structure, a, b, c);
}
