// Staffing the workplaces: which of a player's workplaces wait for workers, the order they are
// staffed in, the slots a multi-worker workplace fills, and the keep's household.
#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/workplace_commands.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

class HiringTest : public ChimpTest {
protected:
    void SetUp() override {
        ChimpTest::SetUp();
        structure_table.construct();
        game_session.game_mode = GAME_MODE_SETUP_GAME;
        net_session.local_slot = 1;
        keep_ = building(STRUCT_KEEP2, kX - 20, kY - 20, 5);
        // The keep stands on the map, as placing it leaves it.
        world_map.structure_layer[size_t(structure_table[keep_].tile_index)] = int16_t(keep_);
        camp_ = building(STRUCT_CAMPGROUND, kX - 10, kY - 10, 5);
        PlayerRecord& r = players[1];
        r.key_structures[kKeepSlot].structure = keep_;
        r.key_structures[kCampgroundSlot] = {camp_,
                                             kX - 10,
                                             kY - 10,
                                             map_rows.tile_index(kX - 10, kY - 10),
                                             map().region(kX - 10, kY - 10),
                                             {}};
    }
    static int32_t building(int32_t type, int32_t x, int32_t y, int32_t size = 3,
                            int32_t player = 1) {
        const int32_t row = structure_table.create_structure(player, x, y, 8, type, size, 0, 0);
        EXPECT_GT(row, 0);
        Structure& s = structure_table[row];
        s.state = STRUCT_STATE_FINISHED;
        structure_table.recount_workers(row);
        return row;
    }
    static std::vector<int32_t> peasants(int32_t n) {
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < n; ++i) {
            rows.push_back(place(CHIMP_PEASANT, kX + i % 20, kY + 20 + i / 20));
            chimp_table[rows.back()].status = CHIMP_STATUS_ALIVE;
        }
        return rows;
    }
    // The workplaces in the order they are staffed.
    static std::vector<int32_t> staffing_order() {
        structure_table.build_job_list(1);
        structure_table.sort_priority_list(1);
        return {structure_table.job_list.begin(),
                structure_table.job_list.begin() + structure_table.job_count};
    }
    int32_t keep_ = 0, camp_ = 0;
};

// A higher priority always goes first; equal priorities follow the hiring order, which puts
// the water carriers first while any of the player's structures burns.
TEST_F(HiringTest, WorkplacesAreStaffedByPriorityThenByTheHiringOrder) {
    const int32_t inn = building(STRUCT_INN, kX, kY);
    const int32_t well = building(STRUCT_WELL, kX + 5, kY);
    const int32_t farm = building(STRUCT_APPLEFARM, kX + 10, kY);
    const int32_t hut = building(STRUCT_WOODCUTTERS_HUT, kX + 15, kY);
    EXPECT_EQ(staffing_order(), (std::vector<int32_t>{farm, hut, well, inn}));
    structure_table[inn].job_priority = 1;
    EXPECT_EQ(staffing_order(), (std::vector<int32_t>{inn, farm, hut, well}));
    structure_table[inn].job_priority = 0;
    structure_table[hut].burning = 1;
    EXPECT_EQ(staffing_order(), (std::vector<int32_t>{well, farm, hut, inn}));

    EXPECT_EQ(job_priority_rank(STRUCT_APPLEFARM, false), 0);
    EXPECT_EQ(job_priority_rank(STRUCT_INN, false), 20);
    EXPECT_EQ(job_priority_rank(STRUCT_WATERPOT, true), 0);
    EXPECT_EQ(job_priority_rank(STRUCT_GRANARY, false), 30);
}

// A workplace whose access tile cannot be reached from the campground waits; so do the
// barracks, other players' workplaces and full ones.
TEST_F(HiringTest, OnlyReachableWorkplacesMissingWorkersAreListed) {
    map().fill(kX + 25, kY - 5, kX + 45, kY + 15, '~');
    map().fill(kX + 31, kY + 1, kX + 39, kY + 9, '.');
    map().update_passability();
    const int32_t island = building(STRUCT_WOODCUTTERS_HUT, kX + 34, kY + 4);
    const int32_t hut = building(STRUCT_WOODCUTTERS_HUT, kX, kY);
    building(STRUCT_WOODCUTTERS_HUT, kX + 5, kY, 3, 2);
    building(STRUCT_BARRACKS, kX + 10, kY);
    const int32_t full = building(STRUCT_WOODCUTTERS_HUT, kX + 15, kY);
    structure_table[full].workers_missing = 0;
    EXPECT_EQ(staffing_order(), (std::vector<int32_t>{hut}));
    peasants(3);
    structure_table.hire_workers(1);
    EXPECT_EQ(structure_table[island].worker[0], 0);
    EXPECT_NE(structure_table[hut].worker[0], 0);
}

// The campground's region is read where it stands today: walls and water cut the land after the
// campground was placed and relabelling renumbers the regions, so the number stored with it may
// name another piece of land altogether.
TEST_F(HiringTest, WorkplacesAreListedFromTheRegionTheCampgroundStandsInNow) {
    map().fill(kX + 25, kY - 5, kX + 45, kY + 15, '~');
    map().fill(kX + 31, kY + 1, kX + 39, kY + 9, '.');
    map().update_passability();
    building(STRUCT_WOODCUTTERS_HUT, kX + 34, kY + 4);  // on the island
    const int32_t hut = building(STRUCT_WOODCUTTERS_HUT, kX, kY);
    ASSERT_NE(map().region(kX + 35, kY + 5), map().region(kX - 10, kY - 10));
    players[1].key_structures[kCampgroundSlot].region = map().region(kX + 35, kY + 5);
    EXPECT_EQ(staffing_order(), (std::vector<int32_t>{hut}));
}

// A quarry with a valid worker in its second slot books peasants for the other two; with no
// peasant free a slot is left empty and no chimp row (row 0 least of all) is written.
TEST_F(HiringTest, OnlyEmptySlotsAreFilledAndNobodyFreeLeavesThemEmpty) {
    const int32_t quarry = building(STRUCT_QUARRY, kX, kY, 6);
    ASSERT_EQ(structure_table[quarry].workers_wanted, 3);
    const int32_t mason = place(CHIMP_QUARRY_MASON, kX + 1, kY + 8);
    chimp_table[mason].status = CHIMP_STATUS_ALIVE;
    structure_table.attach_worker(quarry, mason, 1);
    const std::vector<int32_t> free_men = peasants(1);
    chimp_table[0].work_structure = 1234;
    chimp_table[0].serial = 4321;
    structure_table.build_job_list(1);
    structure_table.hire_workers(1);
    const Structure& q = structure_table[quarry];
    EXPECT_EQ(q.worker[0], free_men[0]);
    EXPECT_EQ(q.worker[1], mason);
    EXPECT_EQ(q.worker[2], 0);
    EXPECT_EQ(q.worker_serial[2], 0);
    EXPECT_EQ(chimp_table[free_men[0]].new_type, CHIMP_QUARRY_MASON);
    EXPECT_EQ(chimp_table[free_men[0]].work_structure, quarry);
    EXPECT_EQ(chimp_table[0].work_structure, 1234);
    EXPECT_EQ(chimp_table[0].serial, 4321);
}

// A slot's worker counts only while he is alive, still the same chimp, and still works here.
TEST_F(HiringTest, AWorkerIsValidOnlyWhileHeWorksHere) {
    const int32_t hut = building(STRUCT_WOODCUTTERS_HUT, kX, kY);
    const int32_t other = building(STRUCT_WOODCUTTERS_HUT, kX + 5, kY);
    const int32_t man = place(CHIMP_WOODCUTTER, kX, kY + 8);
    chimp_table[man].status = CHIMP_STATUS_ALIVE;
    structure_table.attach_worker(hut, man, 0);
    EXPECT_TRUE(structure_table.is_worker_valid(hut, 0));
    chimp_table[man].work_structure = int16_t(other);
    EXPECT_FALSE(structure_table.is_worker_valid(hut, 0));
    chimp_table[man].work_structure = int16_t(hut);
    ++chimp_table[man].serial;
    EXPECT_FALSE(structure_table.is_worker_valid(hut, 0));
    structure_table[hut].worker[0] = -5;
    EXPECT_FALSE(structure_table.is_worker_valid(hut, 0));
}

// Switching a workplace type off lets its workers go and throws away what its rows held.
TEST_F(HiringTest, SwitchingTheBakeryOffReleasesTheBakerAndEmptiesItsFlour) {
    const int32_t bakery = building(STRUCT_BAKERS_WORKSHOP, kX, kY);
    const int32_t baker = place(CHIMP_BAKER, kX, kY + 8);
    chimp_table[baker].status = CHIMP_STATUS_ALIVE;
    structure_table.attach_worker(bakery, baker, 0);
    structure_table[bakery].goods[GOODS_FLOUR] = 3;
    toggle_structure_type_flag(1, STRUCT_BAKERS_WORKSHOP);
    const Structure& s = structure_table[bakery];
    EXPECT_EQ(players[1].type_switches[STRUCT_BAKERS_WORKSHOP], 1);
    EXPECT_EQ(s.switched_off, 1);
    EXPECT_EQ(s.worker[0], 0);
    EXPECT_EQ(s.goods[GOODS_FLOUR], 0);
    toggle_structure_type_flag(1, STRUCT_BAKERS_WORKSHOP);
    EXPECT_EQ(s.switched_off, 0);
    // A store has no switch: its goods stay.
    const int32_t granary = building(STRUCT_GRANARY, kX + 10, kY);
    structure_table[granary].goods[GOODS_BREAD] = 5;
    toggle_structure_type_flag(1, STRUCT_GRANARY);
    EXPECT_EQ(structure_table[granary].goods[GOODS_BREAD], 5);
}

// A workshop makes what its player chose of its two products, on a row of the serial named.
TEST_F(HiringTest, AWorkshopTakesOnlyOneOfItsOwnProducts) {
    const int32_t fletcher = building(STRUCT_FLETCHERS_WORKSHOP, kX, kY);
    const int32_t serial = structure_table[fletcher].serial;
    set_structure_product(1, fletcher, GOODS_CROSSBOWS, serial);
    EXPECT_EQ(structure_table[fletcher].next_product, GOODS_CROSSBOWS);
    set_structure_product(1, fletcher, GOODS_PIKES, serial);
    set_structure_product(1, fletcher, GOODS_BOWS, serial + 1);
    set_structure_product(2, fletcher, GOODS_BOWS, serial);
    EXPECT_EQ(structure_table[fletcher].next_product, GOODS_CROSSBOWS);
}

// A repair pays what the damage costs when the chore comes due, whatever the panel saw: the
// tower comes back whole for its stone; a stale serial, another player or too little stone
// mends nothing, and the short player alone is told.
TEST_F(HiringTest, ARepairPaysTheDamageAsItStandsWhenItComesDue) {
    static int32_t told = 0;
    told = 0;
    notify_player_shortage = [](int32_t, int32_t kind) { told = kind; };
    structure_table.load_cost_table();
    const int32_t tower = building(STRUCT_TOWER1, kX, kY);
    const int32_t yard = building(STRUCT_GOODS_YARD, kX + 6, kY);
    Structure& s = structure_table[tower];
    s.max_hit_points = 1000;
    const int32_t serial = s.serial;
    PlayerRecord& r = players[1];
    struct Case {
        const char* what;
        int32_t player, serial, stone;
        bool mended;
        int32_t told;
    };
    const Case cases[] = {
        {"a stale serial", 1, serial + 1, 20, false, 0},
        {"another player", 2, serial, 20, false, 0},
        {"too little stone", 1, serial, 4, false, SHORTAGE_STONE},
        {"half the tower for half its stone", 1, serial, 20, true, 0},
    };
    for (const Case& c : cases) {
        s.hit_points = 500;
        r.goods[GOODS_STONE] = structure_table[yard].goods[GOODS_STONE] = c.stone;
        told = 0;
        repair_structure(c.player, tower, 0, 0, c.serial);  // the panel's figures are not used
        EXPECT_EQ(s.hit_points, c.mended ? 1000 : 500) << c.what;
        EXPECT_EQ(r.goods[GOODS_STONE], c.mended ? c.stone - 5 : c.stone) << c.what;
        EXPECT_EQ(told, c.told) << c.what;
    }
    notify_player_shortage = nullptr;
}

// A new workshop makes whichever of its two products fewer of its owner's workshops make; a tie
// or no workshop at all gives the first.
TEST_F(HiringTest, ANewWorkshopMakesWhatFewerOthersMake) {
    auto choice = [](int32_t type) {
        return int32_t(structure_table.choose_workshop_product(1, type) & 0xffffffff);
    };
    EXPECT_EQ(choice(STRUCT_FLETCHERS_WORKSHOP), GOODS_BOWS);
    const struct {
        int32_t product;
        int32_t choice;
    } steps[] = {{GOODS_BOWS, GOODS_CROSSBOWS},
                 {GOODS_CROSSBOWS, GOODS_BOWS},
                 {GOODS_BOWS, GOODS_CROSSBOWS}};
    int32_t x = kX;
    for (const auto& s : steps) {
        structure_table[building(STRUCT_FLETCHERS_WORKSHOP, x, kY)].product = int16_t(s.product);
        x += 5;
        EXPECT_EQ(choice(STRUCT_FLETCHERS_WORKSHOP), s.choice);
    }
    // Two bow makers and one crossbow maker: the high half counts the one.
    EXPECT_EQ(structure_table.choose_workshop_product(1, STRUCT_FLETCHERS_WORKSHOP) >> 32, 1);
    // Another player's workshops do not count.
    for (int32_t i = 0; i < 2; ++i)
        structure_table[building(STRUCT_FLETCHERS_WORKSHOP, x + 5 * i, kY, 3, 2)].product =
            GOODS_CROSSBOWS;
    EXPECT_EQ(choice(STRUCT_FLETCHERS_WORKSHOP), GOODS_CROSSBOWS);
    EXPECT_EQ(choice(STRUCT_BLACKSMITHS_WORKSHOP), GOODS_SWORDS);
    EXPECT_EQ(choice(STRUCT_BAKERS_WORKSHOP), 0);
}

// The keep houses its lord (and the lady and jester once they have come); a reference to a row
// since given to another chimp is let go, and the local player's shrine gets its ghost at 40
// people.
TEST_F(HiringTest, TheKeepHouseholdIsCreatedAndStaleReferencesLetGo) {
    PlayerRecord& r = players[1];
    structure_table.spawn_keep_household(1);
    ASSERT_NE(r.lord_chimp.row, 0);
    const Chimp& lord = chimp_table[r.lord_chimp.row];
    EXPECT_EQ(lord.type, CHIMP_LORD);
    EXPECT_EQ(lord.inside_building, 1);
    EXPECT_EQ(lord.work_structure, keep_);
    EXPECT_EQ(lord.work_x, kX - 10);
    EXPECT_EQ(lord.work_y, kY - 11);
    EXPECT_EQ(r.lady_chimp.row, 0);

    players.game_state.marriage_word = 1;
    structure_table.spawn_keep_household(1);
    ASSERT_NE(r.lady_chimp.row, 0);
    EXPECT_EQ(chimp_table[r.lady_chimp.row].type, CHIMP_LADY);
    ++r.lady_chimp.serial;
    const int32_t lord_row = r.lord_chimp.row;
    ++r.lord_chimp.serial;
    structure_table.spawn_keep_household(1);
    EXPECT_EQ(r.lady_chimp.row, 0);
    EXPECT_EQ(r.lord_chimp.row, lord_row);  // a stale lord is kept outside scenario maps

    const int32_t shrine = building(STRUCT_SHRINE, kX + 10, kY, 2);
    structure_table.check_access_tile(shrine, 0);
    r.pop = 39;
    structure_table.spawn_keep_household(1);
    EXPECT_EQ(r.ghost_chimp.row, 0);
    r.pop = 40;
    structure_table.spawn_keep_household(1);
    ASSERT_NE(r.ghost_chimp.row, 0);
    EXPECT_EQ(chimp_table[r.ghost_chimp.row].work_structure, shrine);
    EXPECT_EQ(chimp_table[r.ghost_chimp.row].shade, 32);
    const int32_t ghost = r.ghost_chimp.row;

    // A lost game sends the household away at once; a reference gone stale names somebody
    // else, who is left alone.
    --r.lord_chimp.serial;
    const int32_t lady_row = r.lady_chimp.row;
    ASSERT_NE(lady_row, 0);
    ++r.lady_chimp.serial;
    r.game_result = 2;
    structure_table.spawn_keep_household(1);
    EXPECT_EQ(r.lord_chimp.row, 0);
    EXPECT_EQ(r.lady_chimp.row, 0);
    EXPECT_EQ(chimp_table[lord_row].status, CHIMP_STATUS_REMOVE);
    EXPECT_NE(chimp_table[lady_row].status, CHIMP_STATUS_REMOVE);
    // The ghost is let go into his fading out, not killed.
    EXPECT_EQ(r.ghost_chimp.row, 0);
    EXPECT_EQ(chimp_table[ghost].ai_status, 2);
    EXPECT_NE(chimp_table[ghost].status, CHIMP_STATUS_REMOVE);
}

// In a network game a new lord is marked for his enemies while his player is in the game; a
// player who has left gets an unmarked lord.
TEST_F(HiringTest, ANetworkLordIsMarkedWhileHisPlayerIsInTheGame) {
    net_session.net_mode = NET_MODE_NETWORK;
    net_session.slot_player_ids[1] = 1;
    PlayerRecord& r = players[1];
    for (const int32_t in_game : {1, 0}) {
        net_session.slot_in_game[1] = in_game;
        r.lord_chimp = {0, 0};
        structure_table.spawn_keep_household(1);
        ASSERT_NE(r.lord_chimp.row, 0);
        EXPECT_EQ(chimp_table[r.lord_chimp.row].enemy_lord_mark, in_game) << in_game;
        chimp_table.remove_chimp(r.lord_chimp.row);
    }
}

}  // namespace
