// The lords' troop registry and recruiting: which group a unit joins, which attack kind the army
// wants next, and the recruit mode a lord's wealth and the random table choose.
#include <gtest/gtest.h>

#include "ai/ai_lords.h"
#include "ai/lord_army.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/game_setup.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/ai/lord_war_fixture.h"

namespace {

class LordArmyTest : public LordWarTest {};

TEST_F(LordArmyTest, AStaleSlotIsEmptyAndTakesAFreshTribe) {
    seat(2, SK_WOLF, kMid, kMid);
    const int32_t man = place(CHIMP_SWORDSMAN, kMid, kMid + 2, 2);
    const int32_t old = group_in_slot(2, LORD_SLOT_GUARD, {man});
    ASSERT_EQ(lord_slot_row(2, LORD_SLOT_GUARD), old);
    // The row freed and taken by someone else: its serial no longer matches.
    tribe_table.rows[size_t(old)].serial += 1;
    EXPECT_EQ(lord_slot_row(2, LORD_SLOT_GUARD), 0);
    const int32_t fresh = ai_lords.slot_tribe(2, LORD_SLOT_GUARD);
    EXPECT_NE(fresh, 0);
    EXPECT_EQ(lord_slot_row(2, LORD_SLOT_GUARD), fresh);
    EXPECT_EQ(tribe_table.rows[size_t(fresh)].player, 2);
}

// Spread groups take the first invalid slot, else the one with the fewest members.
TEST_F(LordArmyTest, SpreadGroupsFillAGapBeforeTheSmallestGroup) {
    seat(3, SK_RAT, kMid, kMid);
    set_int(3, 151, CHIMP_ARCHER);
    set_int(3, 152, 40);
    set_int(3, 153, 2);  // kind 16 over slots 15 and 16
    set_int(3, 154, CHIMP_XBOWMAN);
    set_int(3, 156, 3);  // kind 17 over slots 186..188
    const int32_t a = place(CHIMP_ARCHER, kMid + 1, kMid, 3);
    const int32_t b = place(CHIMP_ARCHER, kMid + 2, kMid, 3);
    const int32_t c = place(CHIMP_ARCHER, kMid + 3, kMid, 3);
    ai_lords.put_chimp_in_group(a, 16);
    const int32_t first = lord_slot_row(3, 15);
    ASSERT_NE(first, 0);
    ai_lords.put_chimp_in_group(b, 16);
    const int32_t second = lord_slot_row(3, 16);
    ASSERT_NE(second, 0);
    EXPECT_NE(second, first) << "the empty second slot takes the next recruit";
    ai_lords.put_chimp_in_group(c, 16);
    EXPECT_EQ(chimp_table[c].tribe, first) << "a tie goes to the first slot";
    EXPECT_EQ(chimp_table[c].ai_role, 16);

    // Slots 186 (two members), 187 (stale), 188 (none yet): the gap in the middle wins.
    const int32_t x1 = place(CHIMP_XBOWMAN, kMid, kMid + 5, 3);
    const int32_t x2 = place(CHIMP_XBOWMAN, kMid + 1, kMid + 5, 3);
    const int32_t x3 = place(CHIMP_XBOWMAN, kMid + 2, kMid + 5, 3);
    const int32_t x4 = place(CHIMP_XBOWMAN, kMid + 3, kMid + 5, 3);
    group_in_slot(3, 186, {x1, x2});
    const int32_t stale = group_in_slot(3, 187, {x3});
    tribe_table.rows[size_t(stale)].serial += 7;
    ai_lords.put_chimp_in_group(x4, 17);
    EXPECT_EQ(chimp_table[x4].tribe, lord_slot_row(3, 187));
    EXPECT_NE(lord_slot_row(3, 187), stale);
}

TEST_F(LordArmyTest, LayoutDefendersStandByKindOrInTheCatchAllSlots) {
    seat(4, SK_PIG, kMid, kMid);
    PlayerRecord& r = players[4];
    const int32_t archer = place(CHIMP_ARCHER, kMid + 1, kMid, 4);
    const int32_t mace = place(CHIMP_MACEMAN, kMid + 2, kMid, 4);
    const int32_t pike = place(CHIMP_PIKEMAN, kMid + 3, kMid, 4);
    r.ai_layout_positions[kLayoutKinds * 10 + 6] =
        2;  // archers' positions; none for pikes or maces
    for (const int32_t m : {archer, mace, pike})
        ai_lords.assign_layout_defender(m);
    EXPECT_EQ(chimp_table[archer].tribe, lord_slot_row(4, 20));
    EXPECT_EQ(chimp_table[pike].tribe, lord_slot_row(4, LORD_SLOT_LAYOUT_SHOOTERS));
    EXPECT_EQ(chimp_table[mace].tribe, lord_slot_row(4, LORD_SLOT_LAYOUT_OTHERS));
    for (const int32_t m : {archer, mace, pike})
        EXPECT_EQ(chimp_table[m].ai_role, 1);
}

TEST_F(LordArmyTest, ArmyKindsOpenByLimitAndTheTargetsMoat) {
    seat(1, SK_SNAKE, kMid, kMid);
    seat(2, 0, kMid + 40, kMid);
    PlayerRecord& r = players[1];
    r.ai_target_player = 2;
    set_int(1, 144, CHIMP_SPEARMAN);
    set_int(1, 145, 10);  // kind 11
    set_int(1, 157, CHIMP_MACEMAN);
    set_int(1, 158, 3);  // kind 18
    struct Case {
        const char* what;
        int32_t moat_sites, kind18_count, expect;
    } cases[] = {
        {"five moat sites close kind 11", 5, 0, 18},
        {"six open it", 6, 3, 11},
        {"nothing open: kind 20", 5, 3, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        players[2].unfinished_moat_sites = c.moat_sites;
        r.ai_army_counts[8] = c.kind18_count;
        random_table.secondary_value = 0;
        EXPECT_EQ(ai_lords.choose_army_kind(1), c.expect);
    }
    set_int(1, 162, CHIMP_KNIGHT);
    set_int(1, 163, CHIMP_ARCHER);  // int 164 is 0: the list wraps there
    r.ai_kind20_type_cursor = 0;
    EXPECT_EQ(ai_lords.army_kind_type(1, 20), CHIMP_KNIGHT);
    EXPECT_EQ(ai_lords.army_kind_type(1, 20), CHIMP_ARCHER);
    EXPECT_EQ(ai_lords.army_kind_type(1, 20), CHIMP_KNIGHT);
}

TEST_F(LordArmyTest, RecruitModeFollowsTheWeightsAndTheCaps) {
    seat(5, SK_HALDRIC, kMid, kMid);
    PlayerRecord& r = players[5];
    // Wood and gold enough that his economy is not failing: the crisis leaves the mode alone.
    r.goods[GOODS_WOOD] = 1000;
    r.goods[GOODS_GOLD] = 1000;
    for (int32_t s = 0; s < 3; ++s) {
        set_int(5, 74 + s, 1);
        set_int(5, 77 + s, 1);
        set_int(5, 80 + s, 1);
    }
    set_int(5, 92, 10);
    set_int(5, 105, 6);
    struct Case {
        const char* what;
        int32_t turn, roll, defenders, raiders, expect;
    } cases[] = {
        {"the early game only raises defenders", 100, 2, 0, 0, 0},
        {"roll 0: defenders", 5000, 0, 0, 0, 0},
        {"roll 1: raiders", 5000, 1, 0, 0, 1},
        {"roll 2: the army", 5000, 2, 0, 0, 2},
        {"enough defenders: the army", 5000, 0, 10, 0, 2},
        {"enough raiders: the army", 5000, 1, 0, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_session.turn = c.turn;
        random_table.secondary_value = uint16_t(c.roll);
        r.ai_defender_units = c.defenders;
        r.ai_raider_units = c.raiders;
        ai_lords.update_recruit_mode(5, 1);
        EXPECT_EQ(r.ai_recruit_mode, c.expect);
    }
    // No weights at all: raiders on the DEFENCE turn.
    for (int32_t n = 74; n <= 82; ++n)
        set_int(5, n, 0);
    r.ai_defender_units = r.ai_raider_units = 0;
    ai_lords.update_recruit_mode(5, 1);
    EXPECT_EQ(r.ai_recruit_mode, 1);
}

// The ARMY turn's update (without full) changes nothing and draws nothing outside a mission of
// the third skirmish trail; in such a mission it rolls the mode too, with defenders when there
// are no weights.
TEST_F(LordArmyTest, TheArmyTurnsUpdateActsOnlyInTheThirdTrailsMissions) {
    seat(5, SK_HALDRIC, kMid, kMid);
    PlayerRecord& r = players[5];
    for (int32_t n = 74; n <= 82; ++n)
        set_int(5, n, 0);
    set_int(5, 80, 1);  // stage 0 wants only the army
    set_int(5, 92, 10);
    r.ai_recruit_mode = AI_RECRUIT_RAIDERS;
    r.ai_stage = 2;
    game_session.turn = 5000;
    const RandomTable before = random_table;
    ai_lords.update_recruit_mode(5, 0);
    EXPECT_EQ(r.ai_recruit_mode, AI_RECRUIT_RAIDERS);
    EXPECT_EQ(r.ai_stage, 2);
    EXPECT_EQ(random_table.secondary_cursor, before.secondary_cursor);

    game_session.game_mode = GAME_MODE_SETUP_GAME;
    game_setup.trail_game = 1;
    game_session.trail_selected = 2;
    ai_lords.update_recruit_mode(5, 0);
    EXPECT_NE(r.ai_stage, 2);
    set_int(5, 80, 0);
    ai_lords.update_recruit_mode(5, 0);
    EXPECT_EQ(r.ai_recruit_mode, AI_RECRUIT_DEFENDERS);
}

// The pace of recruiting is int 89, 90 or 91 by the stage: the recruits come every pace-th BUILD
// turn (pace 0 every turn).
TEST_F(LordArmyTest, TheRecruitPaceIsTheIntOfTheStage) {
    seat(6, SK_CALIPH, kMid, kMid);
    PlayerRecord& r = players[6];
    set_int(6, 89, 0);
    set_int(6, 90, 1);
    set_int(6, 91, 3);
    struct Case {
        int32_t stage, turns_until_recruit;
    } cases[] = {{0, 1}, {1, 1}, {2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        r.ai_stage = c.stage;
        r.ai_recruit_pace = 0;
        // No idle peasant: the turn that passes the pace resets the counter and stops there.
        r.peasants_at_campground = 0;
        int32_t turns = 0;
        do {
            ++turns;
            ai_lords.recruit_army(6);
        } while (r.ai_recruit_pace != 0 && turns < 10);
        EXPECT_EQ(turns, c.turns_until_recruit);
    }
}

}  // namespace
