#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"

namespace {

constexpr int32_t kCampX = 150, kCampY = 160;

class PeasantFlowTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        MapPainter map(400);
        structure_table.construct();
        game_session.game_mode = GAME_MODE_SETUP_GAME;
    }

    // Player 1 with a keep and a campground, the figures the flow reads, and a counter.
    static PlayerRecord& home(int32_t popular, int32_t vclock, int32_t pop = 10,
                              int32_t capacity = 20) {
        const int32_t keep = finished(STRUCT_KEEP1, 140, 150);
        const int32_t camp = finished(STRUCT_CAMPGROUND, kCampX, kCampY);
        PlayerRecord& r = players[1];
        r.key_structures[kKeepSlot].structure = keep;
        r.key_structures[kCampgroundSlot] = {camp, kCampX, kCampY, 0, 0, {}};
        r.popular = popular;
        r.vclock = vclock;
        r.pop = pop;
        r.capacity = capacity;
        return r;
    }
    static int32_t finished(int32_t type, int32_t x, int32_t y) {
        const int32_t row = structure_table.create_structure(1, x, y, 16, type, 3, 0, 0);
        structure_table[row].state = STRUCT_STATE_FINISHED;
        return row;
    }
    static int32_t person(int32_t type, int32_t player = 1) {
        const int32_t row = chimp_table.create_chimp(player, player, 800, 800, 8, type);
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        return row;
    }
    static std::vector<int32_t> chimps_of_type(int32_t type) {
        std::vector<int32_t> rows;
        for (int32_t row = 1; row < kChimpRows; ++row)
            if (chimp_table[row].status != CHIMP_STATUS_FREE && chimp_table[row].type == type)
                rows.push_back(row);
        return rows;
    }
};

// The counter moves by the popularity's step: the small town's table in single player, the large
// town's above 100 people, the network table in skirmish and network games; it stays in 0..4000.
TEST_F(PeasantFlowTest, TheArrivalCounterStepsByPopularityAndTheKindOfGame) {
    struct Case {
        int32_t net_mode, pop, popular, vclock, step, after;
    } cases[] = {
        {NET_MODE_SINGLE, 10, 4999, 2000, -5, 1995},
        {NET_MODE_SINGLE, 10, 5000, 2000, 5, 2005},
        {NET_MODE_SINGLE, 100, 7500, 2000, 7, 2007},
        {NET_MODE_SINGLE, 101, 7500, 2000, 12, 2012},
        {NET_MODE_SINGLE, 101, 10000, 3990, 20, 4000},
        {NET_MODE_SKIRMISH_SETUP, 10, 10000, 2000, 40, 2040},
        {NET_MODE_NETWORK, 10, 0, 5, -8, 0},
    };
    for (const Case& c : cases) {
        net_session.net_mode = c.net_mode;
        PlayerRecord& r = players[2];  // no keep: counts, never arrives
        r.pop = c.pop;
        r.popular = c.popular;
        r.vclock = c.vclock;
        players.update_peasant_flow();
        EXPECT_EQ(r.vclock_step, c.step) << c.popular << " " << c.pop;
        EXPECT_EQ(r.vclock, c.after) << c.popular << " " << c.pop;
    }
}

// A full counter brings a peasant to the campground and starts again from the middle, unless
// the town is full or 24 peasants already wait there.
TEST_F(PeasantFlowTest, AFullCounterBringsAPeasantToTheCampgroundWhenThereIsRoom) {
    struct Case {
        int32_t pop, capacity, waiting;
        bool arrives;
    } cases[] = {{10, 20, 0, true}, {20, 20, 0, false}, {10, 40, 24, false}, {10, 40, 23, true}};
    for (const Case& c : cases) {
        SetUp();
        PlayerRecord& r = home(10000, 3999, c.pop, c.capacity);
        r.peasants_waiting = c.waiting;
        players.update_peasant_flow();
        const std::vector<int32_t> peasants = chimps_of_type(CHIMP_PEASANT);
        ASSERT_EQ(peasants.size(), c.arrives ? 1u : 0u) << c.pop << " " << c.waiting;
        EXPECT_EQ(r.vclock, c.arrives ? 2000 : 4000);
        if (!c.arrives) continue;
        const Chimp& p = chimp_table[peasants[0]];
        EXPECT_EQ(p.player, 1);
        EXPECT_EQ(p.tile_x, kCampX);
        EXPECT_EQ(p.tile_y, kCampY);
        EXPECT_EQ(p.z, 16);
    }
}

// An empty counter sends one person away once at least five peasants and workers are left: an
// idle peasant first, else the worker of the highest rank (a healer before a cattle farmer),
// never a soldier.
TEST_F(PeasantFlowTest, AnEmptyCounterSendsAPeasantAwayBeforeAnyWorker) {
    PlayerRecord& r = home(0, 10);
    const int32_t farmer = person(CHIMP_FARMER_CATTLE);
    const int32_t healer = person(CHIMP_HEALER);
    person(CHIMP_ARCHER);
    const int32_t idle = person(CHIMP_PEASANT);
    r.workers = 4;
    players.update_peasant_flow();
    EXPECT_EQ(r.vclock, 0);  // four people: nobody leaves
    EXPECT_EQ(chimp_table[idle].ai_status, 0);

    r.workers = 5;
    players.update_peasant_flow();
    EXPECT_EQ(r.vclock, 2000);
    EXPECT_EQ(r.peasants_leaving, 1);
    EXPECT_EQ(chimp_table[idle].ai_status, AI_STATUS_DEAD);

    chimp_table[idle].dying = 1;
    players.send_peasant_away(1);
    EXPECT_EQ(chimp_table[healer].ai_status, AI_STATUS_DEAD);
    EXPECT_EQ(chimp_table[farmer].ai_status, 0);
    chimp_table[healer].dying = 1;
    players.send_peasant_away(1);
    EXPECT_EQ(chimp_table[farmer].ai_status, AI_STATUS_DEAD);
}

// The per-tick counts start every tick from nothing, and the population leaves the troops, the
// household and the lord out.
TEST_F(PeasantFlowTest, TheTickCountsAreClearedAndThePopulationDerivedFromThem) {
    PlayerRecord& r = players[3];
    r.total_chimps = 30;
    r.troops = 12;
    r.non_population = 3;
    r.special_civilians = 1;
    r.peasants_total = 9;
    r.peasants_waiting = 4;
    r.capacity = 24;
    r.intake_done = 1;
    const int32_t lord = person(CHIMP_LORD, 3);
    r.lord_chimp = {lord, chimp_table[lord].serial};
    r.lady_chimp = {lord, chimp_table[lord].serial + 1};  // gone: no longer counted out
    players.update_statistics();
    EXPECT_EQ(r.pop, 30 - 12 - 3 - 1 - 1);
    EXPECT_EQ(r.workers, 5);

    players.reset_tick_counters();
    EXPECT_EQ(r.peasants_waiting_previous, 4);
    EXPECT_EQ(r.troops_previous, 12);
    for (const int32_t v : {r.total_chimps, r.troops, r.non_population, r.special_civilians,
                            r.peasants_total, r.peasants_waiting, r.capacity, r.intake_done})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(r.pop, 13);  // the figure stays until the statistics derive it again
}

}  // namespace

// Words read from a file: a popularity outside 0..10,000 takes the nearest end of the table, and
// a campground place whose stored tile lies past the map's end sends the peasant to the
// campground's corner. Of two workers of one rank the lower row leaves first.
TEST_F(PeasantFlowTest, StoredWordsOutOfRangeAndEqualRanks) {
    PlayerRecord& r = players[2];
    for (const auto& [popular, step] : {std::pair{-700, -20}, std::pair{250000, 10}}) {
        r.popular = popular;
        r.vclock = 2000;
        players.update_peasant_flow();
        EXPECT_EQ(r.vclock_step, step) << popular;
    }

    home(5000, 2000);
    const int32_t camp = players[1].key_structures[kCampgroundSlot].structure;
    structure_table[camp].work_tiles[0] = 0x7fffffff;
    const int32_t man = person(CHIMP_PEASANT);
    EXPECT_EQ(players.send_chimp_to_campground(man, 1), 1);
    EXPECT_EQ(chimp_table[man].work_x, structure_table[camp].tile_x);
    EXPECT_EQ(chimp_table[man].work_y, structure_table[camp].tile_y);

    chimp_table[man].dying = 1;
    const int32_t first = person(CHIMP_BAKER), second = person(CHIMP_BAKER);
    players.send_peasant_away(1);
    EXPECT_EQ(chimp_table[first].ai_status, AI_STATUS_DEAD);
    EXPECT_EQ(chimp_table[second].ai_status, 0);
}
