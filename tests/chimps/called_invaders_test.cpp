// The troops and packs a player calls on a Just-build map, on a painted map with one signpost
// and one wolf marker: who comes, how many, in what colour, and nothing where the map has no
// way in.
#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/called_events.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario_effects.h"
#include "rules/scenario_events.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/chimp_fixture.h"

namespace {

// A row picked for the signpost structure; the fixture writes the same number into the structure
// table and into the signpost slot so that the two agree.
constexpr int32_t kSignpost = 9;

// Gives each test a map with two ways in: a finished signpost ten tiles east of the centre and a
// wolf marker ten tiles west. The scenario hooks are global, so they are emptied before and after
// each test and nothing set elsewhere carries over.
class CalledInvadersTest : public ChimpTest {
protected:
    void SetUp() override {
        ChimpTest::SetUp();
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        net_session.local_slot = 1;
        scenario_hooks = {};
        GameStateArea& g = players.game_state;
        structure_table.rows[kSignpost].type = STRUCT_SIGNPOST;
        structure_table.rows[kSignpost].state = STRUCT_STATE_FINISHED;
        g.signpost_slots[0] = kSignpost;
        g.signpost_points[0] = kX + 10;
        g.signpost_points[1] = kY;
        g.scenario_tribe_markers[1] = int16_t(kX - 10);
        g.scenario_tribe_markers[2] = int16_t(kY);
    }
    void TearDown() override {
        scenario_hooks = {};
        ChimpTest::TearDown();
    }
    struct Seen {
        int32_t player, kind, members, colour;
        bool operator==(const Seen&) const = default;
    };
    // Lists the tribes in row order, starting at row 1, so the expected lists depend on the order
    // in which the tribes were made. It also checks that each member wears its leader's colour,
    // which lets one colour stand for the whole tribe.
    static std::vector<Seen> tribes() {
        std::vector<Seen> seen;
        for (int32_t row = 1; row < kTribeRows; ++row) {
            const Tribe* t = tribe_table.in_use(row);
            if (!t) continue;
            const Chimp& leader = chimp_table[tribe_table.tribe_leader(row)];
            seen.push_back({t->player, t->kind, t->member_count, leader.colour});
            t->for_each_member([&](int32_t c) {
                EXPECT_EQ(chimp_table[c].colour, leader.colour);
                return true;
            });
        }
        return seen;
    }
};

TEST_F(CalledInvadersTest, BanditsFiftyBringFiftyOneMacemen) {
    // Asking for 50 gives a single tribe of 51, one more than the amount passed in.
    ASSERT_TRUE(carry_out_called_event(146, 50));
    EXPECT_EQ(tribes(), (std::vector<Seen>{{8, 9, 51, 5}}));
    EXPECT_EQ(players[1].timed_effects[2], 16);
}

TEST_F(CalledInvadersTest, CalledArchersComeWithAMonkInTheHelpersColour) {
    // The amount counts only the archers: 6 gives a tribe of six and a second tribe of one, both
    // owned by player 1 but in colour 8.
    ASSERT_TRUE(carry_out_called_event(148, 6));
    EXPECT_EQ(tribes(), (std::vector<Seen>{{1, 3, 6, 8}, {1, 12, 1, 8}}));
    for (int32_t row = 1; row < kTribeRows; ++row)
        if (const Tribe* t = tribe_table.in_use(row)) {
            EXPECT_EQ(t->fresh_spawn, 0);
        }
}

TEST_F(CalledInvadersTest, WolvesComeInReleasedPacksAtTheMarker) {
    // Here the amount counts packs, not animals, so 2 must give two tribes in use, whatever their
    // size.
    ASSERT_TRUE(carry_out_called_event(145, 2));
    const std::vector<Seen> seen = tribes();
    ASSERT_EQ(seen.size(), 2u);
    for (int32_t row = 1; row < kTribeRows; ++row) {
        const Tribe* t = tribe_table.in_use(row);
        if (!t) continue;
        EXPECT_EQ(t->kind, TRIBE_KIND_WOLVES);
        EXPECT_EQ(t->released, 1);
    }
}

TEST_F(CalledInvadersTest, AMapWithoutAWayInTakesNobody) {
    GameStateArea& g = players.game_state;
    g.signpost_slots[0] = 0;
    g.scenario_tribe_markers.fill(0);
    g.signpost_slots.fill(0);
    // A refused call must report false and leave no trace: no tribe in any row, and the timed
    // effect that the bandits set to 16 still at 0.
    for (const int32_t control : {146, 148, 145, 144})
        EXPECT_FALSE(carry_out_called_event(control, 5)) << control;
    EXPECT_TRUE(tribes().empty());
    EXPECT_EQ(players[1].timed_effects[2], 0);
}

}  // namespace
