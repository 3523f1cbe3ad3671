/*
 * Drives the player update tick by tick and checks which job runs at which step, when the
 * calendar's flags rise and what holds the calendar back. The fixture replaces the jobs with
 * recorders that log the step, name and argument and do not call the real job, so a test reads the
 * schedule from the log. The update moves its own step through a cycle of 200, while the game turn
 * is advanced by the tests. The later tests use no recorders: they call the real load check on
 * damaged state and the real signal jobs.
 */
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/player_update.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "world/world_load.h"

namespace player_update_test {

namespace {

struct Call {
    int32_t step;  // update_step when the job ran
    std::string name;
    int32_t arg;
    bool operator==(const Call&) const = default;
};
std::vector<Call> calls;
// A copy of the default table that is never given recorders; the recorders take their job names
// from it.
PlayerUpdateJobs real_jobs;

void record(const PlayerJob& job, int32_t arg) {
    calls.push_back({players.update_step, job.name, arg});
}
// The slot is a template argument, so every entry gets a recorder of its own that knows its place
// without captured state.
template <size_t I>
void record_staggered(int32_t arg) {
    record(real_jobs.staggered[I], arg);
}
template <size_t I>
void record_step_figure(int32_t arg) {
    record(real_jobs.step_figures[I], arg);
}
// The two index packs cover the staggered jobs and the step figures, and a fold over each installs
// one recorder per slot. Only run is replaced; the names in the installed table stay.
template <size_t... S, size_t... F>
void install_recorders(std::index_sequence<S...>, std::index_sequence<F...>) {
    // Filled before any recorder can run, since each of them looks up its job in this copy.
    real_jobs = default_player_update_jobs();
    calls.clear();
    PlayerUpdateJobs& j = player_update_jobs;
    ((j.staggered[S].run = record_staggered<S>), ...);
    ((j.step_figures[F].run = record_step_figure<F>), ...);
    // The single jobs have no index, so a lambda without captures names each one directly.
    j.check_splinter.run = [](int32_t a) { record(real_jobs.check_splinter, a); };
    j.advisor_analyse.run = [](int32_t a) { record(real_jobs.advisor_analyse, a); };
    j.compute_state_checksums.run = [](int32_t a) { record(real_jobs.compute_state_checksums, a); };
    j.update_popularity.run = [](int32_t a) { record(real_jobs.update_popularity, a); };
    j.update_peasant_flow.run = [](int32_t a) { record(real_jobs.update_peasant_flow, a); };
}

std::vector<Call> named(const std::string& name) {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.name == name) out.push_back(c);
    return out;
}

class PlayerUpdateTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        game_session.game_mode = GAME_MODE_SETUP_GAME;
        install_recorders(std::make_index_sequence<JOB_STAGGERED_COUNT>(),
                          std::make_index_sequence<kStepFigureJobs>());
    }
    // The turn goes up after the update, so an update sees the turn it started with: from turn 1,
    // the 200th update sees turn 200.
    static void run(int32_t ticks) {
        for (int32_t i = 0; i < ticks; ++i) {
            players.update();
            ++game_session.turn;
        }
    }
    // The ticks, counted from 1, after which the flag was set.
    static std::vector<int32_t> ticks_with(int32_t GameStateArea::*flag, int32_t ticks) {
        // A flag is read right after each update, because a later update lowers it again.
        std::vector<int32_t> out;
        for (int32_t t = 1; t <= ticks; ++t) {
            players.update();
            if (players.game_state.*flag) out.push_back(t);
        }
        return out;
    }
};

TEST_F(PlayerUpdateTest, EachStepRunsItsStaggeredJobOnce) {
    run(kUpdateSteps);
    struct Expect {
        int32_t step;
        const char* name;
        int32_t arg;
    };
    // Mostly the two ends of each run, whose argument rises by one a step: sector slices go from 0
    // at step 110 to 39 at step 149. Enemy lists run 0 to 8 three times, but 1 to 8 from step 101,
    // which makes 9 + 9 + 9 + 8 = 35.
    const Expect listed[] = {
        {10, "ChimpTable::rebuild_player_enemy_list", 0},
        {18, "ChimpTable::rebuild_player_enemy_list", 8},
        {25, "VegTable::set_growth_rate_by_count", 0},
        {31, "Players::signal_gold_change", 0},
        {34, "SiegeAi::count_troop_points", 0},
        {40, "WorldMap::decay_moat_site_assignments", 0},
        {60, "ChimpTable::rebuild_player_enemy_list", 0},
        {68, "ChimpTable::rebuild_player_enemy_list", 8},
        {71, "StructureTable::build_enemy_target_list", 1},
        {78, "StructureTable::build_enemy_target_list", 8},
        {80, "Players::update_house_families", 0},
        {93, "SiegeAi::count_home_troop_points", 0},
        {95, "Players::assign_workers", 0},
        {99, "Players::signal_popularity_change", 0},
        {101, "ChimpTable::rebuild_player_enemy_list", 1},
        {108, "ChimpTable::rebuild_player_enemy_list", 8},
        {110, "SectorMap::rebuild_sector_slice", 0},
        {149, "SectorMap::rebuild_sector_slice", 39},
        {150, "SectorMap::age_sector_counts", 0},
        {151, "SectorMap::mark_sector_flags", 0},
        {152, "SectorMap::build_attack_fpoints", 0},
        {160, "ChimpTable::rebuild_player_enemy_list", 0},
        {168, "ChimpTable::rebuild_player_enemy_list", 8},
        {180, "Players::update_granary_chickens", 0},
        {190, "Players::count_stable_horses", 0},
    };
    std::vector<Call> staggered;
    // Leaves out the jobs that run every tick or at a calendar step's end, which would otherwise
    // share steps with the staggered ones.
    for (const Call& c : calls)
        for (const PlayerJob& job : real_jobs.staggered)
            if (c.name == job.name) staggered.push_back(c);
    for (const Expect& e : listed) {
        std::vector<Call> at;
        for (const Call& c : staggered)
            if (c.step == e.step) at.push_back(c);
        // Comparing the whole list also fails when a second staggered job lands on the same step.
        EXPECT_EQ(at, (std::vector<Call>{{e.step, e.name, e.arg}})) << "step " << e.step;
    }
    // 35 enemy lists, 8 target lists, 40 sector slices and 13 single jobs; nothing at 0, 19,
    // 70, 100, 109, 153 or 199.
    EXPECT_EQ(staggered.size(), 96u);
    for (const int32_t quiet : {0, 9, 19, 70, 100, 109, 153, 199})
        EXPECT_EQ(staggered_job_at(quiet).job, -1) << quiet;
}

TEST_F(PlayerUpdateTest, TheStepFiguresRunInOrderOnceACalendarStepEnds) {
    players.set_game_date(6, 1181);
    // Two cycles are two calendar steps, half a month, so the date checked at the end is still the
    // one set above.
    run(2 * kUpdateSteps);
    const std::vector<std::string> order = {
        "Players::compute_crowding",
        "Players::update_trader_visits",
        "Players::tax_income_or_bribe",
        "Players::set_ale_rates",
        "StructureTable::recount_punishments_and_amusements",
        "Players::compute_work_rates",
    };
    std::vector<std::string> figures;
    for (const Call& c : calls)
        for (const std::string& n : order)
            if (c.name == n) figures.push_back(c.name + "@" + std::to_string(c.step));
    // The step has already wrapped to 0 when a calendar step ends, so both rounds of figures are
    // logged at step 0.
    std::vector<std::string> expected;
    for (int32_t cycle = 0; cycle < 2; ++cycle)
        for (const std::string& n : order)
            expected.push_back(n + "@0");
    EXPECT_EQ(figures, expected);
    EXPECT_EQ(named("advisor_analyse").size(), 2u);
    // Popularity and peasant flow run on each of the 400 ticks, unlike the advisor, who runs once
    // a cycle.
    EXPECT_EQ(named("Players::update_popularity").size(), 400u);
    EXPECT_EQ(named("Players::update_peasant_flow").size(), 400u);
    EXPECT_TRUE(named("NetSession::check_splinter").empty());
    EXPECT_EQ(net_session.date_year, 1181);
    EXPECT_EQ(net_session.date_month, 6);
}

TEST_F(PlayerUpdateTest, ANetworkGameChecksEveryTickAndSumsEvery200Turns) {
    net_session.net_mode = NET_MODE_NETWORK;
    // Starting at 1 makes the 200 updates see turns 1 to 200, with the one checksum turn at the
    // very end.
    game_session.turn = 1;
    run(kUpdateSteps);
    EXPECT_EQ(named("NetSession::check_splinter").size(), 200u);
    // Turn 200 is the last of the cycle, after which the step has wrapped to 0.
    EXPECT_EQ(named("NetSession::compute_state_checksums"),
              (std::vector<Call>{{0, "NetSession::compute_state_checksums", 0}}));
}

TEST_F(PlayerUpdateTest, TheEditorsRunTheJobsButNoCalendarOrPeople) {
    for (const int32_t mode : {GAME_MODE_MAP_EDITOR, GAME_MODE_EDITOR_PLAY}) {
        calls.clear();
        // Each mode starts at the beginning of the cycle, so that its 200 ticks cover every
        // staggered step once.
        players.update_step = 0;
        game_session.game_mode = mode;
        // Kept for comparison, as the computer lords' counters must stand still along with the
        // calendar.
        const std::array<int32_t, 3> ai_turn = players.game_state.ai_turn;
        run(kUpdateSteps);
        EXPECT_EQ(named("ChimpTable::rebuild_player_enemy_list").size(), 35u) << mode;
        EXPECT_TRUE(named("Players::update_popularity").empty()) << mode;
        EXPECT_TRUE(named("Players::compute_crowding").empty()) << mode;
        EXPECT_EQ(players.game_state.step_in_month, 0) << mode;
        EXPECT_EQ(players.game_state.ai_turn, ai_turn) << mode;
    }
}

TEST_F(PlayerUpdateTest, AMonthFlagRisesForExactlyOneTickIn800) {
    players.set_game_date(10, 1181);
    // A month is four calendar steps of 200 ticks. Months count from 0 to 11, so two month ends
    // from month 10 lead to month 0 of the next year.
    EXPECT_EQ(ticks_with(&GameStateArea::month_flag, 1600), (std::vector<int32_t>{800, 1600}));
    EXPECT_EQ(players.game_state.game_month, 0);
    EXPECT_EQ(players.game_state.game_year, 1182);
    // The calendar now stands in month 0, from where 1600 ticks would reach no year's end, so the
    // date is set back to month 10.
    players.set_game_date(10, 1181);
    players.update_step = 0;
    EXPECT_EQ(ticks_with(&GameStateArea::year_flag, 1600), (std::vector<int32_t>{1600}));
    players.update_step = 0;
    EXPECT_EQ(ticks_with(&GameStateArea::step_flag, 400), (std::vector<int32_t>{200, 400}));
    players.update_step = 0;
    EXPECT_EQ(ticks_with(&GameStateArea::fifty_tick_flag, 200),
              (std::vector<int32_t>{50, 100, 150, 200}));
}

// The three computer-lord counters count ticks since the last fifty ticks, step and month.
TEST_F(PlayerUpdateTest, TheComputerLordCountersRestartWithTheirPeriods) {
    players.set_game_date(0, 1200);
    EXPECT_EQ(players.game_state.ai_turn, (std::array<int32_t, 3>{100, 100, 100}));
    run(799);
    // After 799 ticks the last fifty ended at 750 and the last step at 600, which gives 49 and
    // 199. No month has ended yet, so the third still counts on from its start: 100 + 799 = 899.
    EXPECT_EQ(players.game_state.ai_turn, (std::array<int32_t, 3>{49, 199, 899}));
    run(1);
    // Tick 800 ends a fifty, a step and a month at once, so all three restart together.
    EXPECT_EQ(players.game_state.ai_turn, (std::array<int32_t, 3>{0, 0, 0}));
}

TEST_F(PlayerUpdateTest, NothingAdvancesWhileTheCalendarIsHeld) {
    struct Case {
        const char* what;
        int32_t stopped, notice, net_mode;
        bool advances;
    };
    // A stopped calendar holds in a network game too. A notice holds it in single player and
    // skirmish but not in a network game, where it may be drawn on one machine alone and the
    // calendars would drift apart.
    const Case cases[] = {
        {"running", 0, 0, NET_MODE_SINGLE, true},
        {"stopped", 1, 0, NET_MODE_SINGLE, false},
        {"stopped in a network game", 1, 0, NET_MODE_NETWORK, false},
        {"notice in single player", 0, 1, NET_MODE_SINGLE, false},
        {"notice in a skirmish", 0, 1, NET_MODE_SKIRMISH_SETUP, false},
        {"notice drawn on one machine of a network game", 0, 1, NET_MODE_NETWORK, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Date, step and log start afresh, so the counts below belong to one case.
        players.set_game_date(3, 1190);
        players.update_step = 0;
        calls.clear();
        game_session.calendar_stopped = c.stopped;
        game_session.calendar_word = c.notice;
        net_session.net_mode = c.net_mode;
        const std::vector<int32_t> fifties = ticks_with(&GameStateArea::fifty_tick_flag, 1600);
        const GameStateArea& g = players.game_state;
        EXPECT_EQ(fifties.size(), 32u) << "the per-tick rules go on";
        // 1600 ticks are eight calendar steps, or two months: month 3 becomes 5 and the tax runs
        // eight times, unless the calendar is held.
        EXPECT_EQ(g.game_month, c.advances ? 5 : 3);
        EXPECT_EQ(named("Players::tax_income_or_bribe").size(), c.advances ? 8u : 0u);
        EXPECT_EQ(named("Players::update_popularity").size(), 1600u);
    }
}

TEST_F(PlayerUpdateTest, SettingTheDateRestartsTheMonthAndClearsTheFlags) {
    GameStateArea& g = players.game_state;
    // Values that differ from a fresh start in every field checked below, so one left untouched by
    // the date change shows.
    g.step_in_month = 3;
    g.month_flag = g.year_flag = g.step_flag = 1;
    g.ai_turn = {7, 8, 9};
    players.set_game_date(6, 1181);
    EXPECT_EQ(g.game_month, 6);
    EXPECT_EQ(g.game_year, 1181);
    EXPECT_EQ(g.step_in_month, 0);
    // The flags are joined by OR, so a single comparison fails if any of the three is still up.
    EXPECT_EQ(g.month_flag | g.year_flag | g.step_flag, 0);
    EXPECT_EQ(g.ai_turn, (std::array<int32_t, 3>{100, 100, 100}));
}

}  // namespace

namespace {

class PlayerLoadTest : public GameTest {};

// The words that index the history tables and the job cycle are checked before a file is taken.
TEST_F(PlayerLoadTest, WordsOutsideTheirTablesRefuseTheFile) {
    // damage writes the words under test into the live state. A null field means the file must be
    // accepted, and row is -1 where the section is a single block rather than a table of players.
    struct Case {
        const char* what;
        void (*damage)();
        int32_t section, row;
        const char* field;
    };
    const Case cases[] = {
        {"fine at the edges",
         [] {
             players[8].waiting_history_cursor = 7;
             // The month count has no upper limit, since it goes on rising after the history is
             // full; only a negative one is refused.
             players.game_state.history_months = 100000;
             players.update_step = 199;
         },
         0, 0, nullptr},
        {"cursor 8", [] { players[3].waiting_history_cursor = 8; }, 1022, 3,
         "waiting_history_cursor"},
        {"cursor -1", [] { players[1].waiting_history_cursor = -1; }, 1022, 1,
         "waiting_history_cursor"},
        {"months -1", [] { players.game_state.history_months = -1; }, 1023, -1, "history_months"},
        {"step 200", [] { players.update_step = 200; }, 1024, -1, "update_step"},
        {"step -1", [] { players.update_step = -1; }, 1024, -1, "update_step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous case, so that the word damaged next is the only bad one.
        reset_game_state();
        c.damage();
        // Views the live block's bytes without copying. The parameter is a reference, so the span
        // points at the global itself and not at a local that would be gone on return.
        const auto bytes = [](const auto& block) {
            return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&block), sizeof block);
        };
        const StagedSection sections[] = {{1022, bytes(players.records)},
                                          {1023, bytes(players.game_state)},
                                          {1024, bytes(players.update_step)}};
        LoadRefusal refusal;
        // The check must return true exactly when no field is expected, and an accepted file
        // leaves the refusal's section at 0.
        EXPECT_EQ(check_world_sections(sections, refusal), c.field == nullptr);
        EXPECT_EQ(refusal.section, c.section);
        if (!c.field) continue;
        EXPECT_EQ(refusal.row, c.row);
        EXPECT_STREQ(refusal.field, c.field);
    }
}

}  // namespace

namespace {

class PlayerSignalTest : public GameTest {};

// Another machine sees a player's gold or popularity once the change has held for two of the
// signal jobs; players out of the game or in no slot show nothing, nor does single player.
TEST_F(PlayerSignalTest, AChangeIsSignalledOnTheSecondJobThatSeesIt) {
    // Players 2, 5 and 6 get a player id and player 3 a computer slot; 5 then has his lord killed
    // and 6 a result, which leaves 2 and 3 to be signalled.
    net_session.slot_player_ids[2] = 7;
    net_session.computer_slots[3] = 1;
    net_session.slot_player_ids[5] = 9;
    players[5].lord_killed = 1;
    net_session.slot_player_ids[6] = 11;
    players[6].game_result = 2;
    // All eight get the same gold and popularity, so any difference in what is signalled comes
    // from their standing in the game.
    for (int32_t p = 1; p <= 8; ++p) {
        players[p].goods[GOODS_GOLD] = 500;
        players[p].popular = 5678;
    }
    // Packs both signals into one number per player: gold 500 and popularity 56, the whole
    // hundreds of 5678, give 56 * 1000 + 500 = 56500.
    const auto signals = [] {
        std::vector<int32_t> out;
        for (int32_t p = 1; p <= 8; ++p)
            out.push_back(players[p].signalled_gold + 1000 * players[p].signalled_popular);
        return out;
    };
    const std::vector<int32_t> none(8, 0);
    players.signal_gold_change();
    players.signal_popularity_change();
    EXPECT_EQ(signals(), none) << "single player";
    net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
    players.signal_gold_change();
    players.signal_popularity_change();
    EXPECT_EQ(signals(), none) << "the first job only counts the change";
    // A count of 1 also shows that the single player calls above did not count the change.
    EXPECT_EQ(players[2].signalled_gold_changes, 1);
    players.signal_gold_change();
    players.signal_popularity_change();
    EXPECT_EQ(signals(), (std::vector<int32_t>{0, 56500, 56500, 0, 0, 0, 0, 0}));
    // The count returns to 0 once the value is signalled, so a later change has to hold for two
    // jobs again.
    EXPECT_EQ(players[2].signalled_gold_changes, 0);
    EXPECT_EQ(players[3].signalled_popular_changes, 0);
}

}  // namespace

}  // namespace player_update_test
