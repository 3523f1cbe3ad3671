#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chimps/chimp_types.h"
#include "engine/sound/fx_manager.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/worker_fixture.h"

namespace {

using ProductionRoutineTest = WorkerTest;

constexpr int16_t kFadeState = AI_STATUS_CHANGE_TYPE;

int32_t held(int32_t structure, int32_t kind) {
    return structure_table[structure].goods[size_t(kind)];
}

// The mill grinds for one miller at a time: two who come with wheat while a third grinds wait at
// the door and go in one after the other as the mill comes free.
TEST_F(ProductionRoutineTest, TwoMillersWaitWhileAThirdGrindsAndEnterInTurn) {
    const int32_t mill = build(STRUCT_MILL, kX, kY);
    ASSERT_NE(mill, 0);
    constexpr int16_t kWithWheat = 4, kGrinding = 5, kWaiting = 6, kLeaving = 7;
    std::vector<int32_t> millers;
    for (int32_t i = 0; i < 3; ++i)
        millers.push_back(worker_at(CHIMP_MILLER, mill, kWithWheat));
    tick_world();
    const Structure& m = structure_table[mill];
    EXPECT_EQ(chimp_table[millers[0]].ai_status, kGrinding);
    EXPECT_NE(chimp_table[millers[0]].inside_building, 0);
    EXPECT_EQ(m.mill_word, millers[0]);
    EXPECT_EQ(m.type_timer, 300);
    EXPECT_EQ(chimp_table[millers[1]].ai_status, kWaiting);
    EXPECT_EQ(chimp_table[millers[2]].ai_status, kWaiting);
    for (size_t turn = 0; turn < millers.size(); ++turn) {
        const int32_t grinder = millers[turn];
        ASSERT_GT(tick_until([&] { return chimp_table[grinder].ai_status == kLeaving; }, 2000), 0)
            << turn;
        EXPECT_EQ(chimp_table[grinder].inside_building, 0);
        tick_world(3);
        for (size_t later = turn + 1; later < millers.size(); ++later) {
            const int16_t expected = later == turn + 1 ? kGrinding : kWaiting;
            EXPECT_EQ(chimp_table[millers[later]].ai_status, expected) << turn << " " << later;
        }
    }
}

// One flour makes 8 bread at work rate 100 and 12 at 150, and a network game adds nothing for the
// baker; the whole batch goes into the granary a loaf at a time.
TEST_F(ProductionRoutineTest, ABakerTurnsOneFlourIntoEightBreadMoreOnlyAtAHighRate) {
    const int32_t bakery = build(STRUCT_BAKERS_WORKSHOP, kX, kY);
    const int32_t granary = build(STRUCT_GRANARY, kX + 12, kY);
    ASSERT_NE(bakery, 0);
    ASSERT_NE(granary, 0);
    constexpr int16_t kBaking = 3, kSettingOff = 5;
    struct Case {
        int16_t rate;
        int32_t mode;
        int32_t bread;
    };
    for (const Case k : {Case{100, NET_MODE_SINGLE, 8}, Case{150, NET_MODE_SINGLE, 12},
                         Case{100, NET_MODE_NETWORK, 8}, Case{150, NET_MODE_NETWORK, 12}}) {
        players[1].work_rate = k.rate;
        net_session.net_mode = k.mode;
        const int32_t before = held(granary, GOODS_BREAD);
        const int32_t row = worker_at(CHIMP_BAKER, bakery, kBaking);
        chimp_table.chimp_enter_building(row);
        structure_table[bakery].cycle_done = 1;  // the oven has just come round
        tick();
        const Chimp& c = chimp_table[row];
        ASSERT_EQ(c.ai_status, kFadeState) << k.rate;
        EXPECT_EQ(c.resume_status, kSettingOff);
        EXPECT_EQ(c.load, k.bread) << k.rate << " " << k.mode;
        EXPECT_EQ(c.inside_building, 0);
        ASSERT_GT(tick_until([&] { return c.load == 0; }, 1500), 0) << k.rate;
        EXPECT_EQ(held(granary, GOODS_BREAD) - before, k.bread) << k.rate << " " << k.mode;
        chimp_table.remove_chimp(row);
        tick();
    }
    net_session.net_mode = NET_MODE_SINGLE;
}

// Every hops in the brewery is brewed before the brewer comes out, and he carries one ale; the
// other batches stay behind.
TEST_F(ProductionRoutineTest, ABrewerBrewsEveryHopsHeldAndCarriesOneAle) {
    const int32_t brewery = build(STRUCT_BREWERS_WORKSHOP, kX, kY);
    ASSERT_NE(brewery, 0);
    constexpr int16_t kBrewing = 5, kInside = 6, kSettingOff = 7;
    structure_table[brewery].goods[GOODS_HOPS] = 3;
    const int32_t row = worker_at(CHIMP_BREWER, brewery, kInside);
    chimp_table.chimp_enter_building(row);
    const Chimp& c = chimp_table[row];
    int32_t batches = 0;
    int16_t last = c.ai_status;
    const int32_t took = tick_until(
        [&] {
            if (c.ai_status == kBrewing && last != kBrewing) ++batches;
            last = c.ai_status;
            return c.ai_status == kFadeState;
        },
        12000);  // a batch takes the brewery's whole work cycle, about 2,500 ticks
    ASSERT_GT(took, 0);
    EXPECT_EQ(batches, 3);
    EXPECT_EQ(c.resume_status, kSettingOff);
    EXPECT_EQ(c.load, 1);
    EXPECT_EQ(held(brewery, GOODS_HOPS), 0);
    EXPECT_EQ(held(brewery, GOODS_ALE), 2);
}

}  // namespace

namespace {

constexpr int16_t kFletcherCarrying = 2, kFletcherInside = 5;

// A fletcher set to crossbows fetches wood three times before he goes in. The wood a piece needs
// is fixed as each trip starts and the piece as the wood comes in, so a switch to bows during a
// trip makes a bow once two units are in.
TEST_F(ProductionRoutineTest, AFletcherFetchesWhatThePieceNeedsAndFollowsASwitchMidFetch) {
    struct Case {
        int32_t switch_on_trip;  // 0: never
        int32_t trips;
        int32_t product;
    };
    const int32_t shop = build(STRUCT_FLETCHERS_WORKSHOP, kX, kY);
    ASSERT_NE(build(STRUCT_GOODS_YARD, kX + 10, kY), 0);
    for (const Case k :
         {Case{0, 3, GOODS_CROSSBOWS}, Case{1, 2, GOODS_BOWS}, Case{2, 3, GOODS_BOWS}}) {
        structure_table.store_goods(1, GOODS_WOOD, 3);
        structure_table[shop].next_product = GOODS_CROSSBOWS;
        const int32_t row = worker_at(CHIMP_FLETCHER, shop, 0);
        const Chimp& c = chimp_table[row];
        int32_t trips = 0;
        int16_t last = c.ai_status;
        const int32_t took = tick_until(
            [&] {
                if (c.ai_status == kFletcherCarrying && last != kFletcherCarrying) ++trips;
                if (c.ai_status == 1 && trips + 1 == k.switch_on_trip)
                    structure_table[shop].next_product = GOODS_BOWS;
                last = c.ai_status;
                return c.ai_status == kFletcherInside;
            },
            3000);
        ASSERT_GT(took, 0) << k.switch_on_trip;
        EXPECT_EQ(trips, k.trips) << k.switch_on_trip;
        EXPECT_EQ(structure_table[shop].product, k.product) << k.switch_on_trip;
        EXPECT_NE(c.inside_building, 0);
        chimp_table.remove_chimp(row);
        structure_table[shop].worker.fill(0);
        structure_table.change_stored_goods(shop, structure_table[shop].serial, GOODS_WOOD, -3, 0,
                                            1);
        tick();
    }
}

// One cow's three hides make three leather armours, each carried to the armoury on its own trip.
TEST_F(ProductionRoutineTest, ACowGivesThreeLeatherArmoursOneATrip) {
    const int32_t tannery = build(STRUCT_TANNERS_WORKSHOP, kX, kY);
    const int32_t armoury = build(STRUCT_ARMOURY, kX + 10, kY);
    ASSERT_NE(tannery, 0);
    ASSERT_NE(armoury, 0);
    constexpr int16_t kSlaughter = 9, kDelivering = 8;
    const int32_t row = worker_at(CHIMP_TANNER, tannery, kSlaughter);
    const Chimp& c = chimp_table[row];
    chimp_table[row].anim_frame_no = 999;  // the cow has just fallen
    int32_t trips = 0;
    int16_t last = c.ai_status;
    const int32_t took = tick_until(
        [&] {
            if (c.ai_status == kDelivering && last != kDelivering) ++trips;
            last = c.ai_status;
            return held(armoury, GOODS_LEATHER_ARMOUR) == 3 && c.ai_status != kDelivering;
        },
        30000);
    ASSERT_GT(took, 0) << "armours " << held(armoury, GOODS_LEATHER_ARMOUR);
    EXPECT_EQ(trips, 3);
    EXPECT_EQ(held(tannery, GOODS_KIND5), 0);
}

// A weapon a piece at work rate 100, two at 200; the network bonus adds half a weapon a piece,
// carried over from piece to piece.
TEST_F(ProductionRoutineTest, ABlacksmithMakesMoreAPieceOnlyAboveTheNormalRate) {
    const int32_t smithy = build(STRUCT_BLACKSMITHS_WORKSHOP, kX, kY);
    ASSERT_NE(smithy, 0);
    constexpr int16_t kForging = 5, kSettingOff = 7;
    struct Case {
        int16_t rate;
        int32_t mode;
        std::vector<int32_t> loads;
    };
    for (const Case& k :
         {Case{100, NET_MODE_SINGLE, {1, 1, 1}}, Case{200, NET_MODE_SINGLE, {2, 2, 2}},
          Case{100, NET_MODE_NETWORK, {1, 2, 1}}}) {
        players[1].work_rate = k.rate;
        net_session.net_mode = k.mode;
        const int32_t row = worker_at(CHIMP_BLACKSMITH, smithy, kForging);
        Chimp& c = chimp_table[row];
        std::vector<int32_t> loads;
        for (size_t piece = 0; piece < k.loads.size(); ++piece) {
            c.ai_status = kForging;
            structure_table[smithy].cycle_done = 1;
            tick();
            ASSERT_EQ(c.ai_status, kSettingOff);
            loads.push_back(c.load);
        }
        EXPECT_EQ(loads, k.loads) << k.rate << " " << k.mode;
        chimp_table.remove_chimp(row);
        structure_table[smithy].worker.fill(0);
        tick();
    }
    net_session.net_mode = NET_MODE_SINGLE;
}

// Iron from the yard becomes a sword at the smithy; with no armoury the sword waits at the door
// in silence, a full armoury brings the spoken warning, and room there takes the sword.
TEST_F(ProductionRoutineTest, IronGoesThroughTheSmithyToTheArmouryWarningOnlyWhenOneIsOwned) {
    net_session.local_slot = 1;
    const int32_t smithy = build(STRUCT_BLACKSMITHS_WORKSHOP, kX, kY);
    const int32_t yard = build(STRUCT_GOODS_YARD, kX + 10, kY);
    ASSERT_NE(yard, 0);
    structure_table.store_goods(1, GOODS_IRON, 1);
    structure_table[smithy].next_product = GOODS_SWORDS;
    constexpr int16_t kLooking = 1, kSettingOff = 7, kHome = 4;
    const int32_t row = worker_at(CHIMP_BLACKSMITH, smithy, kLooking);
    const Chimp& c = chimp_table[row];
    fx_manager.remembered_speech.clear();
    ASSERT_GT(tick_until([&] { return c.ai_status == kSettingOff; }, 6000), 0);
    EXPECT_EQ(held(yard, GOODS_IRON), 0);
    EXPECT_EQ(c.load, 1);
    advance_ms(61000);
    tick_world(40);
    EXPECT_EQ(c.ai_status, kSettingOff) << "no armoury: he waits";
    EXPECT_EQ(fx_manager.remembered_speech, "");
    const int32_t armoury = build(STRUCT_ARMOURY, kX - 10, kY);
    ASSERT_NE(armoury, 0);
    structure_table.store_goods(1, GOODS_MACES, 50);
    advance_ms(61000);
    tick_world(40);
    EXPECT_EQ(c.ai_status, kSettingOff) << "a full armoury: he waits";
    EXPECT_EQ(fx_manager.remembered_speech, "placement_warning12.wav");
    structure_table.change_stored_goods(armoury, structure_table[armoury].serial, GOODS_MACES, -50,
                                        0, 1);
    end_game_statistics = {};
    ASSERT_GT(tick_until([&] { return c.ai_status == kHome; }, 2000), 0);
    EXPECT_EQ(held(armoury, GOODS_SWORDS), 1);
    EXPECT_EQ(end_game_statistics.weapons_made[1], 1);
}

}  // namespace

namespace {

// The food chain on the painted map: wheat from the goods yard is ground at the mill, its flour
// goes back to the yard, the baker fetches it and his bread goes into the granary.
TEST_F(ProductionRoutineTest, WheatGoesThroughTheMillAndTheBakeryIntoTheGranary) {
    const int32_t mill = build(STRUCT_MILL, kX, kY);
    const int32_t bakery = build(STRUCT_BAKERS_WORKSHOP, kX + 10, kY);
    const int32_t granary = build(STRUCT_GRANARY, kX, kY + 10);
    ASSERT_NE(build(STRUCT_GOODS_YARD, kX + 10, kY + 10), 0);
    ASSERT_NE(mill, 0);
    ASSERT_NE(bakery, 0);
    ASSERT_NE(granary, 0);
    structure_table.store_goods(1, GOODS_WHEAT, 1);
    end_game_statistics = {};
    constexpr int16_t kIdle = 1;
    const int32_t miller = worker_at(CHIMP_MILLER, mill, kIdle);
    const int32_t baker = worker_at(CHIMP_BAKER, bakery, kIdle);
    int32_t flour_seen = 0;
    const int32_t took = tick_until(
        [&] {
            flour_seen = std::max(flour_seen, players[1].goods[GOODS_FLOUR]);
            return structure_table[granary].goods[GOODS_BREAD] == 8;
        },
        20000);
    ASSERT_GT(took, 0) << "wheat " << players[1].goods[GOODS_WHEAT] << " flour "
                       << players[1].goods[GOODS_FLOUR];
    EXPECT_EQ(players[1].goods[GOODS_WHEAT], 0);
    EXPECT_EQ(flour_seen, 1);
    EXPECT_EQ(players[1].goods[GOODS_FLOUR], 0);
    EXPECT_EQ(end_game_statistics.food_produced[1], 8) << "the bread, not the flour";
    EXPECT_NE(chimp_table[miller].ai_status, 0);
    EXPECT_NE(chimp_table[baker].ai_status, 0);
}

}  // namespace
