// The town's people beyond the arrivals: families in the houses, chickens at the food
// buildings, drunkards out of the inns, the stables' horses, and whether the local player may
// start his economy.
#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"

namespace {

constexpr int32_t kX = 150, kY = 160;

class HouseholdsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        map_ = new MapPainter(400);
        map_->update_passability();
        structure_table.construct();
        game_session.game_mode = GAME_MODE_SETUP_GAME;
        PlayerRecord& r = players[1];
        r.key_structures[kKeepSlot].structure = building(STRUCT_KEEP2, kX - 20, kY - 20);
        r.key_structures[kCampgroundSlot] = {building(STRUCT_CAMPGROUND, kX - 10, kY - 10),
                                             kX - 10,
                                             kY - 10,
                                             0,
                                             map_->region(kX, kY),
                                             {}};
        r.popular = 5000;
    }
    void TearDown() override {
        delete map_;
        GameTest::TearDown();
    }
    static int32_t building(int32_t type, int32_t x, int32_t y, int32_t player = 1) {
        const int32_t row = structure_table.create_structure(player, x, y, 8, type, 3, 0, 0);
        Structure& s = structure_table[row];
        s.state = STRUCT_STATE_FINISHED;
        s.access_x = int16_t(x + 3);
        s.access_y = int16_t(y + 1);
        return row;
    }
    static int32_t count_of(int32_t type) {
        int32_t n = 0;
        for (int32_t row = 1; row < kChimpRows; ++row)
            if (chimp_table[row].status != CHIMP_STATUS_FREE && chimp_table[row].type == type &&
                chimp_table[row].ai_status != AI_STATUS_DEAD)
                ++n;
        return n;
    }
    MapPainter* map_ = nullptr;
};

// Each house gets a mother while the budget of 75 mothers and children lasts; a mother has
// children only while the popularity is 50 % or more.
TEST_F(HouseholdsTest, HousesFillWithFamiliesWithinTheBudget) {
    PlayerRecord& r = players[1];
    const int32_t a = building(STRUCT_HOUSE, kX, kY);
    const int32_t b = building(STRUCT_HOUSE1, kX + 6, kY);
    r.mothers = 70;
    r.children = 4;
    players.update_house_families();
    EXPECT_EQ(count_of(CHIMP_MOTHER), 1);
    const int32_t mother = structure_table[a].linked_chimp;
    ASSERT_NE(mother, 0);
    EXPECT_EQ(chimp_table[mother].work_structure, a);
    EXPECT_EQ(structure_table[b].linked_chimp, 0);

    r.mothers = r.children = 0;
    for (int32_t popular : {4999, 5000}) {
        SCOPED_TRACE(popular);
        r.popular = popular;
        for (int32_t i = 0; i < 4; ++i)
            players.update_house_families();
        EXPECT_EQ(count_of(CHIMP_CHILD) > 0, popular >= 5000);
    }
    const int32_t child = structure_table[a].attached[0];
    ASSERT_NE(child, 0);
    EXPECT_EQ(chimp_table[child].type, CHIMP_CHILD);
    EXPECT_EQ(chimp_table[child].work_structure, a);
}

// A skirmish player's families stop once the enemy pressure reaches 101 and come back only when
// it falls to 40; other games stop them while any enemy is near.
TEST_F(HouseholdsTest, SkirmishFamiliesFollowTheEnemyPressureWithALag) {
    PlayerRecord& r = players[1];
    building(STRUCT_HOUSE, kX, kY);
    net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
    r.families_allowed = 1;
    const struct {
        int32_t pressure, allowed;
    } steps[] = {{100, 1}, {101, 0}, {60, 0}, {41, 0}, {40, 1}, {90, 1}};
    for (const auto& s : steps) {
        r.enemy_pressure = s.pressure;
        players.update_house_families();
        EXPECT_EQ(r.families_allowed, s.allowed) << s.pressure;
    }
    net_session.net_mode = NET_MODE_SINGLE;
    chimp_table.clear();
    structure_table[structure_table.find_structure_of_type(1, STRUCT_HOUSE)].linked_chimp = 0;
    r.enemies_near = 1;
    players.update_house_families();
    EXPECT_EQ(count_of(CHIMP_MOTHER), 0);
}

// The chickens wanted follow the food in store; one more appears at a food building when fewer
// run about, and one goes when there are too many.
TEST_F(HouseholdsTest, ChickensFollowTheFoodInStore) {
    PlayerRecord& r = players[1];
    building(STRUCT_GRANARY, kX, kY);
    const struct {
        int32_t food, pop, wanted;
    } cases[] = {{0, 10, 0},  {9, 10, 1},  {10, 10, 2},  {29, 10, 3},
                 {30, 10, 4}, {30, 0, 10}, {2000, 1, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.food << " food, " << c.pop << " people");
        r.food_in_store = c.food;
        r.pop = c.pop;
        for (int32_t have : {c.wanted - 1, c.wanted}) {
            if (have < 0) continue;
            chimp_table.clear();
            r.chickens = have;
            players.update_granary_chickens();
            EXPECT_EQ(count_of(CHIMP_CHICKEN), have < c.wanted ? 1 : 0) << have;
        }
    }
    chimp_table.clear();
    const int32_t first = chimp_table.create_chimp(1, 1, kX * 8, kY * 8, 8, CHIMP_CHICKEN);
    chimp_table[first].status = CHIMP_STATUS_ALIVE;
    r.food_in_store = 0;
    r.chickens = 1;
    players.update_granary_chickens();
    EXPECT_EQ(chimp_table[first].ai_status, AI_STATUS_DEAD);
}

// A busy inn sends out up to four drunkards, fewer in a small town.
TEST_F(HouseholdsTest, DrunkardsLeaveTheInnByTheTownsWorkers) {
    const int32_t inn = building(STRUCT_INN, kX, kY);
    const struct {
        int32_t workers, drunkards;
    } cases[] = {{19, 1}, {20, 2}, {49, 2}, {50, 3}, {99, 3}, {100, 4}};
    for (const auto& c : cases) {
        chimp_table.clear();
        random_table.secondary_value = 3;  // the most the draw gives
        players[1].workers = c.workers;
        players.spawn_drunkards_at_inn(inn);
        EXPECT_EQ(count_of(CHIMP_DRUNKARD), c.drunkards) << c.workers;
    }
    EXPECT_EQ(players[1].last_busy_inn, inn);
}

// The free horses are the stables' horses less those given out; a knight takes one from the
// first stable that has one.
TEST_F(HouseholdsTest, StablesCountTheirHorsesAndGiveThemOut) {
    const int32_t empty = building(STRUCT_STABLES, kX, kY);
    const int32_t full = building(STRUCT_STABLES, kX + 6, kY);
    building(STRUCT_STABLES, kX + 12, kY, 2);
    structure_table[empty].animals_seen = 1;
    structure_table[empty].attached_count = 1;
    structure_table[full].animals_seen = 3;
    players.count_stable_horses();
    EXPECT_EQ(players[1].stable_horses_free, 3);

    const int32_t knight = chimp_table.create_chimp(1, 1, kX * 8, kY * 8, 8, CHIMP_KNIGHT);
    EXPECT_EQ(players.take_stable_horse(1, knight), full);
    EXPECT_EQ(players[1].stable_horses_free, 2);
    EXPECT_EQ(structure_table[full].attached[0], knight);
    EXPECT_EQ(structure_table[full].attached_count, 1);
    EXPECT_EQ(players.take_stable_horse(3, knight), 0);
}

// The economy starts only with a keep and a granary, except where the game needs neither.
TEST_F(HouseholdsTest, TheLocalPlayerNeedsAKeepAndAGranaryToPlayOn) {
    const int32_t granary = building(STRUCT_GRANARY, kX, kY);
    const struct {
        int32_t mode, net_mode, local, keep, granary, result;
    } cases[] = {
        {GAME_MODE_SETUP_GAME, NET_MODE_SINGLE, 1, 0, 0, 0},
        {GAME_MODE_SETUP_GAME, NET_MODE_SINGLE, 1, 1, 0, -1},
        {GAME_MODE_SETUP_GAME, NET_MODE_SINGLE, 1, 1, 1, 1},
        {GAME_MODE_MAP_EDITOR, NET_MODE_SINGLE, 1, 0, 0, 1},
        {GAME_MODE_EDITOR_PLAY, NET_MODE_SINGLE, 1, 0, 0, 1},
        {GAME_MODE_SETUP_GAME, NET_MODE_SKIRMISH_SETUP, 1, 0, 0, 1},
        {GAME_MODE_MAP_PLAY, NET_MODE_SINGLE, 2, 0, 0, 1},
        {GAME_MODE_TUTORIAL, NET_MODE_SINGLE, 2, 0, 0, 1},
        {GAME_MODE_MAP_PLAY, NET_MODE_SINGLE, 1, 0, 0, 0},
    };
    const int32_t keep = players[1].key_structures[kKeepSlot].structure;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " net " << c.net_mode);
        game_session.game_mode = c.mode;
        net_session.net_mode = c.net_mode;
        net_session.local_slot = c.local;
        players.game_state.local_has_keep_and_granary = 0;
        PlayerRecord& r = players[c.local];
        r.key_structures[kKeepSlot].structure = c.keep ? keep : 0;
        r.key_structures[2].structure = c.granary ? granary : 0;
        EXPECT_EQ(players.has_keep_and_granary(), c.result);
    }
    // Once both stood, losing one later does not stop the economy.
    players[1].key_structures[2].structure = 0;
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    net_session.net_mode = NET_MODE_SINGLE;
    net_session.local_slot = 1;
    players.game_state.local_has_keep_and_granary = 1;
    EXPECT_EQ(players.has_keep_and_granary(), 1);
}

}  // namespace
