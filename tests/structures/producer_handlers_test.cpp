// The producers at work: the iron mine's stock limit, the quarry's masons, pile and pace, and the
// waits of the hunter's dog and the quarry ox after they burned.
#include <gtest/gtest.h>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "structures/work_services.h"
#include "tests/structures/sound_recorder.h"
#include "tests/structures/structure_fixture.h"

namespace {

class ProducerTest : public StructureTest {
protected:
    static int32_t finished(int32_t type, int32_t size, int32_t x = 200, int32_t y = 200) {
        const int32_t row = place(1, type, x, y, size);
        tick();
        return row;
    }
    static int32_t add_worker(int32_t row, int32_t slot) {
        const int32_t chimp = chimp_table.create_chimp(1, 1, 180 * 8, 180 * 8, 0, CHIMP_PEASANT);
        chimp_table[chimp].work_structure = int16_t(row);
        Structure& s = structure_table[row];
        s.worker[size_t(slot)] = int16_t(chimp);
        s.worker_serial[size_t(slot)] = chimp_table[chimp].serial;
        return chimp;
    }
    // Ticks with the given worker slots at work, as the workers report during the chimp tick.
    static void work(int32_t row, int32_t slots) {
        Structure& s = structure_table[row];
        for (int32_t i = 0; i < 3; ++i)
            s.worker_here[size_t(i)] = int16_t(i < slots);
        s.step_size = 1;
        tick();
    }
};

TEST_F(ProducerTest, AnIronMineIdlesAtSevenIronAndNeverHoldsMoreThanEight) {
    const int32_t row = finished(STRUCT_IRON_MINE, 4);
    Structure& s = structure_table[row];
    s.goods[GOODS_IRON] = 5;
    int32_t most = 0;
    for (int32_t t = 0; t < 20000; ++t) {
        work(row, 1);
        most = std::max(most, s.goods[GOODS_IRON]);
    }
    EXPECT_EQ(most, 8);
    EXPECT_EQ(s.goods[GOODS_IRON], 8);
    EXPECT_EQ(s.work_phase, 6);  // the miner waits in his idle loop
    EXPECT_EQ(s.extra_frame[0], 170);
    EXPECT_GE(s.glow, 12);
    // Carried down to 5 the mine goes back to work and makes iron again.
    s.goods[GOODS_IRON] = 5;
    for (int32_t t = 0; t < 6000; ++t)
        work(row, 1);
    EXPECT_GT(s.goods[GOODS_IRON], 5);
    // Without its miner every layer rests.
    work(row, 0);
    work(row, 0);
    EXPECT_EQ(s.work_phase, 0);
    EXPECT_EQ(s.layer_frame, (std::array<int32_t, 4>{}));
}

class QuarryTest : public ProducerTest {
protected:
    void SetUp() override {
        ProducerTest::SetUp();
        random_table.secondary_value = 5;  // a fixed face for every cut
        quarry = finished(STRUCT_QUARRY, 6);
        pile = finished(STRUCT_QUARRYPILE, 2, 210, 200);
        structure_table[quarry].linked_structure = int16_t(pile);
    }
    int32_t stone() const { return structure_table[pile].goods[GOODS_STONE]; }
    // Ticks from the first block to the second with three masons.
    int32_t ticks_per_block() {
        int32_t first = -1;
        for (int32_t t = 0; t < 10000; ++t) {
            work(quarry, 3);
            if (stone() == 1 && first < 0) first = t;
            if (stone() == 2) return t - first;
        }
        return -1;
    }
    int32_t quarry = 0, pile = 0;
};

TEST_F(QuarryTest, TwoMasonsRestAndCutNothing) {
    for (int32_t t = 0; t < 3000; ++t)
        work(quarry, 2);
    const Structure& s = structure_table[quarry];
    EXPECT_EQ(stone(), 0);
    EXPECT_EQ(s.layer_frame, (std::array<int32_t, 4>{1, 122, 123, 0}));
}

TEST_F(QuarryTest, ANetworkGameCutsTwiceAsFast) {
    const int32_t single = ticks_per_block();
    structure_table.remove_structure(quarry);
    structure_table.remove_structure(pile);
    SetUp();
    net_session.net_mode = NET_MODE_NETWORK;
    const int32_t network = ticks_per_block();
    EXPECT_GT(network, 100);
    EXPECT_EQ(single, 2 * network);
}

TEST_F(QuarryTest, AFullPileKeepsTheCutterWaiting) {
    structure_table[pile].goods[GOODS_STONE] = 47;
    for (int32_t t = 0; t < 8000; ++t)
        work(quarry, 3);
    EXPECT_EQ(stone(), 48);  // the block under way is still set down
    EXPECT_EQ(structure_table[quarry].layer_phase[1], 11);
    // A pile that is not the owner's takes nothing.
    structure_table[pile].goods[GOODS_STONE] = 0;
    structure_table[pile].owner = 2;
    for (int32_t t = 0; t < 8000; ++t)
        work(quarry, 3);
    EXPECT_EQ(stone(), 0);
}

// Turns the chimp into a burning one for a tick, then lets it go.
void burn_for_a_tick(int32_t chimp, int16_t burning_type, void (*tick)()) {
    chimp_table[chimp].type = burning_type;
    tick();
    chimp_table.remove_chimp(chimp);
}

TEST_F(ProducerTest, AHunterWaitsFourHundredTicksForANewDogAfterHisBurned) {
    const int32_t row = finished(STRUCT_HUNTERS_HUT, 3);
    Structure& s = structure_table[row];
    add_worker(row, 0);
    tick();
    const int32_t dog = s.worker[1];
    const int32_t dog_serial = s.worker_serial[1];
    ASSERT_NE(dog, 0);
    EXPECT_EQ(chimp_table[dog].type, CHIMP_DOG);
    EXPECT_EQ(chimp_table[dog].work_structure, row);
    s.animals_seen = 1;  // the dog reports in
    burn_for_a_tick(dog, CHIMP_ANIMAL_BURNING_SMALL, tick);
    EXPECT_EQ(s.dog_delay, 399);
    for (int32_t t = 1; t < 399; ++t)
        tick();
    EXPECT_EQ(s.worker_serial[1], dog_serial) << "no dog before the wait is over";
    tick();
    EXPECT_NE(s.worker_serial[1], dog_serial);
    EXPECT_EQ(chimp_table[s.worker[1]].type, CHIMP_DOG);
}

TEST_F(ProducerTest, AnOxenBaseWaitsThreeHundredTicksThenMakesAnOxAHundredLater) {
    const int32_t row = finished(STRUCT_OXEN_BASE, 3);
    Structure& s = structure_table[row];
    add_worker(row, 0);
    int32_t made = 0;
    for (int32_t t = 1; t <= 100 && s.animal == 0; ++t)
        made = t, tick();
    EXPECT_EQ(made, 50);  // a new base makes its first ox sooner
    const int32_t ox = s.animal;
    const int32_t ox_serial = s.animal_serial;
    ASSERT_NE(ox, 0);
    EXPECT_EQ(chimp_table[ox].type, CHIMP_QUARRY_OX);
    burn_for_a_tick(ox, CHIMP_ANIMAL_BURNING_BIG, tick);
    EXPECT_EQ(s.type_timer, 300);
    int32_t again = 0;
    for (int32_t t = 1; t <= 1000 && (s.animal == 0 || s.animal_serial == ox_serial); ++t)
        again = t, tick();
    // 300 ticks of waiting, one tick that lets the gone ox go, then 100 ticks to the next.
    EXPECT_EQ(again, 401);
    EXPECT_EQ(chimp_table[s.animal].type, CHIMP_QUARRY_OX);
}

TEST_F(ProducerTest, AnOxenBaseShowsTheStoneItHolds) {
    const int32_t row = finished(STRUCT_OXEN_BASE, 3);
    Structure& s = structure_table[row];
    const int32_t empty = s.graphic;
    s.goods[GOODS_STONE] = 3;
    tick();
    EXPECT_EQ(s.graphic, empty + 12);
    EXPECT_EQ(s.drawn_look, empty + 12);
    s.goods[GOODS_STONE] = 0;
    tick();
    EXPECT_EQ(s.graphic, empty);
}

// The pile a grunt or an ox fetches from scores 400 less the walk across and down, so a pile
// straight along one axis beats a nearer one on the diagonal.
TEST_F(ProducerTest, TheQuarryPileNearestByWalkingDistanceWins) {
    const int32_t diagonal = finished(STRUCT_QUARRYPILE, 2, 210, 210);
    const int32_t straight = finished(STRUCT_QUARRYPILE, 2, 215, 200);
    structure_table[diagonal].goods[GOODS_STONE] = 5;
    structure_table[straight].goods[GOODS_STONE] = 5;
    EXPECT_EQ(find_best_quarry_pile(1, 200, 200, 0), straight);
    // An empty pile is passed over, and so is one of another player.
    structure_table[straight].goods[GOODS_STONE] = 0;
    EXPECT_EQ(find_best_quarry_pile(1, 200, 200, 0), diagonal);
    EXPECT_EQ(find_best_quarry_pile(2, 200, 200, 0), 0);
}

}  // namespace
