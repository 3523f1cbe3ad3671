// The job orders of a tribe: diggers to a moat, engineers to an engine or a point, an engine's
// crew off it, archers at a pitch ditch, and disbanding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/chimps/tribe_order_fixture.h"
#include "world/world_map.h"

namespace {

TEST_F(TribeOrderTest, DiggersWalkToTheMoatAndOthersOnlyWalk) {
    const auto rows = troops({CHIMP_SPEARMAN, CHIMP_KNIGHT, CHIMP_ENGINEER});
    const int32_t tribe = tribe_of(rows);
    order(tribe, TRIBE_ORDER_MOVE, kX + 8, kY + 3, 1000);
    for (int32_t r : rows) {
        const Chimp& c = chimp_table[r];
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.ai_status, AI_STATUS_WALK);
        EXPECT_GT(c.route_length, 0);
        const bool digger = c.type != CHIMP_KNIGHT;
        EXPECT_EQ(c.target_type, digger ? TRIBE_ORDER_MOVE : 3);  // 3: the tribe's move
        EXPECT_EQ(c.target_x, digger ? kX + 8 : 0);
        EXPECT_EQ(c.home_y, digger ? kY + 3 : 0);
    }
}

TEST_F(TribeOrderTest, FillersOfADugMoatMakeForItsNearestDryEdge) {
    map().paint(kX + 6, kY - 3, {"mmm", "mmm", "mmm", "mmm", "mmm", "mmm", "mmm"});
    map().update_passability();
    const int32_t spearman = troops({CHIMP_SPEARMAN})[0];
    order(tribe_of({spearman}), TRIBE_ORDER_MOVE_OVER_MOAT, kX + 7, kY, 1000);
    const Chimp& c = chimp_table[spearman];
    EXPECT_EQ(c.target_type, TRIBE_ORDER_MOVE_OVER_MOAT);
    EXPECT_EQ(c.home_x, kX + 7);
    const int32_t edge = map_rows.tile_index(c.target_x, c.target_y);
    EXPECT_FALSE(world_map.logic_layer[size_t(edge)] & LOGIC_MOAT);
    EXPECT_LE(std::abs(c.target_x - (kX + 7)), 2);
    EXPECT_LE(std::abs(c.target_y - kY), 2);
}

TEST_F(TribeOrderTest, EngineersManAnEngineOnlyAsFarAsItsCrewIsMissing) {
    const int32_t catapult = engine(CHIMP_CATAPULT, 0);
    const auto engineers = troops({CHIMP_ENGINEER, CHIMP_ENGINEER, CHIMP_ENGINEER});
    const int32_t tribe = tribe_of(engineers);
    // A stale serial sends no one.
    order(tribe, TRIBE_ORDER_MAN_ENGINE, catapult, chimp_table.serial(catapult) + 1);
    for (int32_t r : engineers)
        EXPECT_EQ(chimp_table[r].target_type, 0);
    order(tribe, TRIBE_ORDER_MAN_ENGINE, catapult, chimp_table.serial(catapult));
    for (size_t i = 0; i < engineers.size(); ++i) {
        SCOPED_TRACE(i);
        const Chimp& c = chimp_table[engineers[i]];
        const bool sent = i < 2;  // a catapult takes two men
        EXPECT_EQ(c.target_type, sent ? TRIBE_ORDER_MAN_ENGINE : 0);
        EXPECT_EQ(c.target_chimp, sent ? catapult : 0);
        EXPECT_EQ(c.shared_selection, sent ? 0 : 1);
        EXPECT_EQ(c.tribe, sent ? 0 : tribe);
        if (sent) {
            EXPECT_LE(std::abs(c.route_length), 20);
            EXPECT_GT(c.route_length, 0);
        }
    }
}

// An engine with its crew, or with part of it, takes only the men it still lacks.
TEST_F(TribeOrderTest, AnEngineTakesNoMoreEngineersThanItLacks) {
    const struct { int32_t crew, sent; } cases[] = {{2, 0}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crew);
        const int32_t catapult = engine(CHIMP_CATAPULT, c.crew);
        const auto engineers = troops({CHIMP_ENGINEER, CHIMP_ENGINEER});
        const int32_t tribe = tribe_of(engineers);
        ASSERT_EQ(order(tribe, TRIBE_ORDER_MAN_ENGINE, catapult, chimp_table.serial(catapult)), 1);
        int32_t sent = 0;
        for (int32_t r : engineers)
            sent += chimp_table[r].target_type == TRIBE_ORDER_MAN_ENGINE;
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(tribe_table.member_count(tribe), 2 - c.sent);
        // Out of the next case's selection.
        for (int32_t r : engineers)
            chimp_table[r].shared_selection = 0;
    }
}

// The crew steps off at the place the primary random value picks: each man on the nearest free
// tile at the engine's height from there, so a man already standing there pushes the next one to
// the first free neighbour (north first). With no tile at the engine's height the men stay on
// the engine's own tile. The secondary draw moves on once, even for a stale order.
TEST_F(TribeOrderTest, TheCrewIsPlacedFromThePrimaryDrawOn) {
    struct Place {
        int32_t dx, dy;
        bool operator==(const Place&) const = default;
    };
    const struct {
        int32_t primary;
        bool blocked;  // someone stands on place 5, (2, 0)
        bool stale;
        bool raised;  // the engine stands far above every tile round it
        std::vector<Place> crew;
    } cases[] = {
        {5, false, false, false, {{2, 0}, {2, -1}}}, {21, false, false, false, {{2, 0}, {2, -1}}},
        {5, true, false, false, {{2, -1}, {3, -1}}}, {0, false, false, false, {{0, -2}, {0, -3}}},
        {5, false, false, true, {{0, 0}, {0, 0}}},   {5, false, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.primary << (c.blocked ? " blocked" : "") << (c.stale ? " stale" : "")
                     << (c.raised ? " raised" : ""));
        const int32_t catapult = engine(CHIMP_CATAPULT, 2);
        const Chimp& e = chimp_table[catapult];
        const std::vector<int32_t> crew = {e.crew_rows[0], e.crew_rows[1]};
        const int32_t blocker = c.blocked ? troops({CHIMP_SPEARMAN}, e.tile_x + 2, e.tile_y)[0] : 0;
        if (c.raised) chimp_table[catapult].z = int16_t(e.z + 40);
        const int32_t tribe = tribe_of({catapult});
        random_table.primary_value = uint16_t(c.primary);
        RandomTable expected = random_table;
        expected.next_secondary();
        order(tribe, TRIBE_ORDER_DISMOUNT, catapult, chimp_table.serial(catapult) + c.stale);
        EXPECT_EQ(random_table.secondary_cursor, expected.secondary_cursor);
        EXPECT_EQ(random_table.primary_value, c.primary);
        std::vector<Place> placed;
        for (int32_t r : crew)
            if (chimp_table[r].inside_building == 0)
                placed.push_back(
                    {chimp_table[r].tile_x - e.tile_x, chimp_table[r].tile_y - e.tile_y});
        EXPECT_EQ(placed, c.crew);
        // Out of the next case's way.
        for (int32_t r : crew)
            if (chimp_table[r].inside_building == 0) chimp_table.remove_chimp(r);
        if (blocker) chimp_table.remove_chimp(blocker);
        chimp_table.remove_chimp(catapult);
    }
}

// A disband sends the troops home and breaks up the engines. On a map played from the editor
// each unit's price goes back to its owner, whoever's machine this is; the selection on this
// screen is cleared only when the disbanded tribe was this machine's player's, while the
// owner's shared selection, alike on every machine, is cleared always.
TEST_F(TribeOrderTest, ADisbandPaysTheOwnerAndClearsOnlyHisSelections) {
    structure_table.load_cost_table();
    int32_t catapult_price = 0, spearman_price = 0;
    get_recruit_gold_cost(CHIMP_CATAPULT, catapult_price);
    get_recruit_gold_cost(CHIMP_SPEARMAN, spearman_price);
    ASSERT_GT(catapult_price, 0);
    net_session.local_slot = 1;
    const struct {
        int32_t mode, owner;
        bool refund, local_cleared;
    } cases[] = {
        {GAME_MODE_EDITOR_PLAY, 1, true, true},
        {GAME_MODE_EDITOR_PLAY, 2, true, false},
        {GAME_MODE_MAP_PLAY, 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " owner " << c.owner);
        game_session.game_mode = c.mode;
        const int32_t mine = troops({CHIMP_ARCHER}, kX, kY - 4)[0];  // selected on this screen
        chimp_table[mine].selected = 1;
        const int32_t catapult = engine(CHIMP_CATAPULT, 2, c.owner);
        const int32_t crewman = chimp_table[catapult].crew_rows[0];
        const int32_t crewman2 = chimp_table[catapult].crew_rows[1];
        const int32_t spearman = troops({CHIMP_SPEARMAN}, kX, kY, c.owner)[0];
        const int32_t tribe = tribe_of({catapult, spearman}, c.owner);
        const int32_t gold_before_1 = players[1].pending_goods[GOODS_GOLD];
        const int32_t gold_before_2 = players[2].pending_goods[GOODS_GOLD];
        ASSERT_EQ(order(tribe, TRIBE_ORDER_DISBAND, 0, 0), 1);
        const int32_t paid = c.refund ? catapult_price + spearman_price : 0;
        EXPECT_EQ(players[1].pending_goods[GOODS_GOLD] - gold_before_1, c.owner == 1 ? paid : 0);
        EXPECT_EQ(players[2].pending_goods[GOODS_GOLD] - gold_before_2, c.owner == 2 ? paid : 0);
        EXPECT_EQ(chimp_table[mine].selected, c.local_cleared ? 0 : 1);
        EXPECT_EQ(chimp_table[catapult].shared_selection, 0);
        EXPECT_EQ(chimp_table[spearman].shared_selection, 0);
        EXPECT_EQ(chimp_table.shared_selection_counts[size_t(c.owner - 1)], 0);
        EXPECT_EQ(chimp_table[catapult].ai_status, AI_STATUS_DEAD);
        EXPECT_EQ(chimp_table[catapult].crew, 0);
        EXPECT_EQ(chimp_table[crewman].inside_building, 0);
        // On the editor's map the spearman is simply taken off; elsewhere, with no campground
        // to go to, he falls.
        if (c.refund) {
            EXPECT_EQ(chimp_table[spearman].status, CHIMP_STATUS_REMOVE);
        } else {
            EXPECT_EQ(chimp_table[spearman].ai_status, AI_STATUS_DEAD);
            EXPECT_EQ(chimp_table[spearman].cast_out, 1);
        }
        for (int32_t r : {mine, catapult, crewman, crewman2, spearman})
            chimp_table.remove_chimp(r);
    }
}

TEST_F(TribeOrderTest, TheCrewStepsOffItsEngineOntoTheTilesRoundIt) {
    const int32_t mangonel = engine(CHIMP_MANGONEL, 2);
    const std::vector<int32_t> crew = {chimp_table[mangonel].crew_rows[0],
                                       chimp_table[mangonel].crew_rows[1]};
    const int32_t tribe = tribe_of({mangonel});
    order(tribe, TRIBE_ORDER_DISMOUNT, mangonel, chimp_table.serial(mangonel) + 1);
    EXPECT_EQ(chimp_table[mangonel].crew, 2);
    order(tribe, TRIBE_ORDER_DISMOUNT, mangonel, chimp_table.serial(mangonel));
    const Chimp& e = chimp_table[mangonel];
    EXPECT_EQ(e.crew, 0);
    EXPECT_EQ(e.crew_rows[0], 0);
    for (int32_t r : crew) {
        const Chimp& c = chimp_table[r];
        EXPECT_EQ(c.ai_status, AI_STATUS_CHANGE_TYPE);
        EXPECT_EQ(c.inside_building, 0);
        EXPECT_EQ(c.order_pending, 1);  // a mangonel's men take up their old job
        EXPECT_EQ(c.gfx_base, 1);       // shown on foot again
        EXPECT_EQ(c.anim_mode, 16);
        EXPECT_LE(std::abs(c.tile_x - e.tile_x), 2);
        EXPECT_LE(std::abs(c.tile_y - e.tile_y), 2);
        EXPECT_FALSE(c.tile_x == e.tile_x && c.tile_y == e.tile_y);
    }
    EXPECT_FALSE(chimp_table[crew[0]].tile_x == chimp_table[crew[1]].tile_x &&
                 chimp_table[crew[0]].tile_y == chimp_table[crew[1]].tile_y);
    EXPECT_TRUE(chimp_table.tile_lists_consistent());
}

TEST_F(TribeOrderTest, EngineersTakeAPointAndLeaveTheSelection) {
    const auto rows = troops({CHIMP_ENGINEER, CHIMP_SPEARMAN});
    order(tribe_of(rows), TRIBE_ORDER_ENGINEER_TILE, kX + 4, kY - 2);
    const Chimp& engineer = chimp_table[rows[0]];
    EXPECT_EQ(engineer.target_type, TRIBE_ORDER_ENGINEER_TILE);
    EXPECT_EQ(engineer.stand_x, kX + 4);
    EXPECT_EQ(engineer.target_y, kY - 2);
    EXPECT_EQ(engineer.shared_selection, 0);
    EXPECT_EQ(chimp_table[rows[1]].target_type, 0);
    EXPECT_EQ(chimp_table[rows[1]].shared_selection, 1);
}

// The turn the order carries goes to the first engineer busy with his pot, and only a turn 1..8.
TEST_F(TribeOrderTest, TheOrdersTurnGoesToTheFirstBusyEngineer) {
    const struct {
        int32_t flag;
        std::vector<int32_t> turned;  // by member: idle, busy, busy
    } cases[] = {{6, {0, 6, 0}}, {8, {0, 8, 0}}, {0, {0, 0, 0}}, {9, {0, 0, 0}}, {-1, {0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        const auto rows = troops({CHIMP_ENGINEER, CHIMP_ENGINEER, CHIMP_ENGINEER});
        chimp_table[rows[1]].engineer_task = 1;
        chimp_table[rows[2]].engineer_task = 1;
        order(tribe_of(rows), TRIBE_ORDER_ENGINEER_TILE, kX + 4, kY - 2, c.flag);
        std::vector<int32_t> turned;
        for (int32_t r : rows) {
            turned.push_back(chimp_table[r].facing_request);
            // Out of the next case's tribe.
            chimp_table[r].selected = chimp_table[r].shared_selection = 0;
            chimp_table[r].player = 3;
        }
        EXPECT_EQ(turned, c.turned);
    }
}

TEST_F(TribeOrderTest, ArchersAimFireAtTheDitchTheyWereShown) {
    const int32_t ditch = world_map.add_pitch_ditch(1, kX + 5, kY + 5);
    const int32_t serial = world_map.pitch_ditches[size_t(ditch)].serial;
    const auto rows = troops({CHIMP_ARCHER, CHIMP_SPEARMAN});
    const int32_t tribe = tribe_of(rows);
    order(tribe, TRIBE_ORDER_IGNITE_DITCH, ditch, serial + 1);
    EXPECT_EQ(chimp_table[rows[0]].target_type, 0);
    order(tribe, TRIBE_ORDER_IGNITE_DITCH, ditch, serial);
    const Chimp& archer = chimp_table[rows[0]];
    EXPECT_EQ(archer.target_type, TRIBE_ORDER_IGNITE_DITCH);
    EXPECT_EQ(archer.target_object, ditch);
    EXPECT_EQ(archer.aim_x, (kX + 5) * 8 + 4);
    EXPECT_EQ(archer.aim_y, (kY + 5) * 8 + 4);
    EXPECT_EQ(archer.shot_target, -1);
    EXPECT_EQ(chimp_table[rows[1]].target_type, 0);
}

}  // namespace
