// A saved game keeps what its statistics counted so far: the loaded game counts on from there.
// A save whose statistics block could not have been written by the game is refused whole.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

#include "app/section_hooks.h"
#include "app/section_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "tests/support/temp_folder.h"

namespace {

// Swaps the game's own section hooks and load check into the global section file for each test,
// then starts the statistics from known values. The tests change the tallies in the session and
// the statistics block, save, wipe both in memory and load again, so whatever is found afterwards
// shows what the load did. One test expects the saved figures back, the other expects a refusal
// that leaves memory alone.
class StatisticsSaveTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        kept_hooks_ = section_file_hooks;
        kept_check_ = section_file.load_check;
        install_section_file_hooks();
        section_file.load_check = check_game_sections;
        // Slots 1 to 3 are present and the unlisted ones are zero; the first test reads this
        // presence and the start date back after its load.
        reset_end_game_statistics(std::array<uint8_t, kStatisticsSlots>{0, 1, 1, 1}, 1181, 2);
    }
    void TearDown() override {
        // The hooks and the check are globals that outlive the fixture, so the kept ones go back
        // for later tests.
        section_file_hooks = kept_hooks_;
        section_file.load_check = kept_check_;
        GameTest::TearDown();
    }

private:
    SectionFileHooks kept_hooks_;
    decltype(section_file.load_check) kept_check_;
};

TEST_F(StatisticsSaveTest, ALoadedGameCountsOnFromWhatItsSaveCounted) {
    TempFolder folder("statistics-save");
    MapPainter map(200);
    NetSession& n = net_session;
    std::strcpy(end_game_statistics.names[2].data(), "Seat2");
    n.kills[2][1] = 5;
    n.kill_score[2] = 250;
    n.structures_destroyed[2] = 3;
    n.lords_killed[2] = 1;
    n.best_fear_level[1] = 4;
    n.worst_fear_level[3] = -5;
    // A month is stored as year * 12 + month: 1182 * 12 + 1 = 14185, eleven after the start at
    // 1181 * 12 + 2 = 14174.
    n.lord_death_month[3] = 1182 * 12 + 1;
    count_gold_earned(1, 900);
    count_troop_recruited(2);
    note_population(3, 61);
    const std::string file = folder / "counted.sav";
    ASSERT_TRUE(MapPainter::save(file));

    // With the tallies and the block both wiped, the figures expected below can only come from the
    // file.
    clear_statistics_tallies();
    end_game_statistics = {};
    ASSERT_EQ(MapPainter::load(file), SectionError::none)
        << section_file.error_detail(section_file.last_error);
    // The session counts on from the saved tallies, and the block holds the figures.
    EXPECT_EQ(n.kills[2][1], 5);
    EXPECT_EQ(n.kill_score[2], 250);
    EXPECT_EQ(n.structures_destroyed[2], 3);
    EXPECT_EQ(n.lords_killed[2], 1);
    EXPECT_EQ(n.best_fear_level[1], 4);
    EXPECT_EQ(n.worst_fear_level[3], -5);
    EXPECT_EQ(n.lord_death_month[3], 1182 * 12 + 1);
    const EndGameStatistics& s = end_game_statistics;
    EXPECT_STREQ(s.names[2].data(), "Seat2");
    EXPECT_EQ(s.present[3], 1);
    EXPECT_EQ(s.gold_earned[1], 900);
    EXPECT_EQ(s.troops_recruited[2], 1);
    EXPECT_EQ(s.peak_population[3], 61);
    EXPECT_EQ(s.start_year, 1181);
    EXPECT_EQ(s.start_month, 2);
}

TEST_F(StatisticsSaveTest, ASaveWithAStatisticsBlockTheGameCannotWriteIsRefusedAndChangesNothing) {
    TempFolder folder("statistics-damaged");
    MapPainter map(200);
    NetSession& n = net_session;
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    // Fear is bounded by sign as well as size: a worst fear of 1 is refused, while the other test
    // loads -5. Months count from 0, so 12 is already out of range.
    const Case cases[] = {
        {"a name without its end", [] { end_game_statistics.names[4].fill('A'); }},
        {"presence 2", [] { end_game_statistics.present[5] = 2; }},
        {"best fear 6", [&n] { n.best_fear_level[1] = 6; }},
        {"worst fear 1", [&n] { n.worst_fear_level[2] = 1; }},
        {"start month 12", [] { end_game_statistics.start_month = 12; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left the block zeroed, so a valid one is needed before the next single
        // damage.
        reset_end_game_statistics(std::array<uint8_t, kStatisticsSlots>{0, 1, 1}, 1181, 2);
        c.damage();
        const std::string file = folder / "damaged.sav";
        ASSERT_TRUE(MapPainter::save(file));
        clear_statistics_tallies();
        end_game_statistics = {};
        n.kills[1][2] = 9;  // this game's own, which a refused load keeps
        EXPECT_EQ(MapPainter::load(file), SectionError::bad_values);
        // Naming the section keeps bad values found elsewhere from passing as this refusal.
        EXPECT_EQ(section_file.refusal.section, 1125);
        EXPECT_EQ(n.kills[1][2], 9);
        // The file holds 1 here, so a 0 shows that nothing of the block was copied before the
        // refusal.
        EXPECT_EQ(end_game_statistics.present[1], 0);
    }
}

}  // namespace
