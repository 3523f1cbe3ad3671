// The bands of the lords' troop camps, and the orders an attack gives its groups.
#include <gtest/gtest.h>

#include "ai/ai_lords.h"
#include "ai/lord_army.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "rules/players.h"
#include "tests/ai/lord_war_fixture.h"

namespace {

// Seats one computer lord and one human enemy 30 tiles away. Int 168 is set to the nearest rule,
// so a band of player 1 that needs a target can get no other than player 2.
class LordBandTest : public LordWarTest {
protected:
    void SetUp() override {
        LordWarTest::SetUp();
        seat(1, SK_WOLF, kMid, kMid);
        seat(2, 0, kMid + 30, kMid);
        players.game_state.team_of_player[1] = 1;
        players.game_state.team_of_player[2] = 2;
        set_int(1, 168, 2);
    }
    // A band of the player's camp with n members.
    static int32_t band(int32_t player, int32_t n) {
        // Takes a free row and fills it with macemen side by side. With n = 0 the row would have
        // no members, which is what registration throws away.
        const int32_t row = tribe_table.alloc_tribe_from_top(player);
        for (int32_t i = 0; i < n; ++i)
            tribe_table.add_chimp_to_tribe(place(CHIMP_MACEMAN, kMid + i, kMid + 3, player), row);
        return row;
    }
};

TEST_F(LordBandTest, RegistrationTakesLiveBandsOfLordsOnly) {
    // A band without members is not listed; registering it frees its row instead.
    const int32_t empty = tribe_table.alloc_tribe_from_top(1);
    ai_lords.register_tribe(empty, tribe_table.rows[size_t(empty)].serial);
    EXPECT_EQ(tribe_table.rows[size_t(empty)].state, TRIBE_STATE_EMPTY);
    EXPECT_EQ(ai_lords.registered_tribes[0], 0);

    const int32_t human = band(2, 2);
    ai_lords.register_tribe(human, tribe_table.rows[size_t(human)].serial);
    EXPECT_EQ(ai_lords.registered_tribes[0], 0) << "a human's camp keeps its band";

    const int32_t mine = band(1, 2);
    ai_lords.register_tribe(mine, tribe_table.rows[size_t(mine)].serial);
    EXPECT_EQ(ai_lords.registered_tribes[0], mine);
    EXPECT_EQ(tribe_table.rows[size_t(mine)].target_player, 2) << "the nearest enemy";
}

TEST_F(LordBandTest, AFullRegistryTakesNothingButAReusedSlotIsFree) {
    const int32_t a = band(1, 1);
    const int32_t serial = tribe_table.rows[size_t(a)].serial;
    // Fills every slot with a band whose serial still matches, which is what makes a slot count as
    // taken.
    for (int32_t s = 0; s < kRegisteredBands; ++s) {
        ai_lords.registered_tribes[size_t(s)] = int16_t(a);
        ai_lords.registered_serials[size_t(s)] = serial;
    }
    const int32_t b = band(1, 1);
    ai_lords.register_tribe(b, tribe_table.rows[size_t(b)].serial);
    EXPECT_EQ(std::count(ai_lords.registered_tribes.begin(), ai_lords.registered_tribes.end(), b),
              0);
    // The stored serial no longer agrees with the row, so slot 500 is the one free place, and the
    // band that was refused a moment ago lands exactly there.
    ai_lords.registered_serials[500] = serial + 1;  // that band's row was reused
    ai_lords.register_tribe(b, tribe_table.rows[size_t(b)].serial);
    EXPECT_EQ(ai_lords.registered_tribes[500], b);
}

TEST_F(LordBandTest, ABandPeriodOfZeroIsDrawnAgain) {
    const int32_t b = band(1, 1);
    Tribe& t = tribe_table.rows[size_t(b)];
    t.target_player = 2;
    // Forces the first draw to 0. A period of 0 also means that none has been drawn yet, so the
    // next step draws once more and does not run on a period of nothing.
    random_table.secondary_value = 0;
    ai_lords.step_registered_tribe(b);
    EXPECT_EQ(t.band_period, 0);
    EXPECT_EQ(t.band_step, 1);
    // Has to be read before the second step, which uses this value and then moves the table on.
    const uint16_t drawn = random_table.secondary_value;
    ai_lords.step_registered_tribe(b);
    EXPECT_EQ(t.band_period, drawn);
}

TEST_F(LordBandTest, AnEngineListBeyondTheEngineersMakesNoEngine) {
    // Two engineers stand ready where the first entry needs four, so neither the tower nor the
    // shield listed behind it takes anybody.
    set_int(1, 133, CHIMP_SIEGE_TOWER);  // four engineers
    set_int(1, 134, CHIMP_PORTABLE_SHIELD);
    const int32_t e1 = place(CHIMP_ENGINEER, kMid + 1, kMid, 1);
    const int32_t e2 = place(CHIMP_ENGINEER, kMid + 2, kMid, 1);
    const int32_t group = group_in_slot(1, LORD_SLOT_ENGINEERS, {e1, e2});
    ai_lords.make_attack_engines(1);
    EXPECT_EQ(tribe_table.member_count(group), 2) << "nobody left the engineers' group";
}

TEST_F(LordBandTest, ARetreatThatCannotBeRoutedTakesTheGroupOff) {
    const int32_t m = place(CHIMP_MACEMAN, kMid + 1, kMid, 1);
    const int32_t group = group_in_slot(1, 192, {m});
    // Tile 0 stands for no retreat point, and the call then leaves the group where it is.
    players[1].ai_retreat_point = {0, 0, 0};
    ai_lords.retreat_attack_groups(1);
    EXPECT_EQ(tribe_table.member_count(group), 1) << "no retreat point: nothing moves";
    // A retreat point in the sea.
    map().fill(kMid + 20, kMid + 20, kMid + 24, kMid + 24, 's').update_passability();
    // The middle of a sea patch of 5 by 5 tiles, with water on every side, so no route can end
    // here. The men are taken off the map, since they cannot walk home.
    const int32_t tile = map_rows.tile_index(kMid + 22, kMid + 22);
    players[1].ai_retreat_point = {tile, kMid + 22, kMid + 22};
    ai_lords.retreat_attack_groups(1);
    EXPECT_NE(chimp_table[m].status, CHIMP_STATUS_ALIVE) << "removed from the map";
}

TEST_F(LordBandTest, NoGatheringCandidateLeavesThePointAtZero) {
    players[1].ai_target_player = 2;
    // Starts from a point that is not zero, so the 0 below must have been written by the call.
    players[1].ai_gather_point = {5, 5, 5};
    ai_lords.choose_gathering_point(1);  // player 2 has no keep: nothing is flooded
    EXPECT_EQ(players[1].ai_gather_point.tile, 0);
}

}  // namespace
