// Barracks, stables, the dog cage and the killing pit, run through the structure tick.
#include <gtest/gtest.h>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "tests/structures/sound_recorder.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"

namespace stable_handlers_test {

namespace {

constexpr int32_t kX = 200, kY = 200;

class StableHandlersTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        structure_table.row_limit = kStructureRows;
    }

    // Writes the finished state directly, skipping the tick a placed row otherwise spends becoming
    // finished before its handler runs.
    static int32_t finished(int32_t type, int32_t size, int32_t owner = 1) {
        const int32_t row = place(owner, type, kX, kY, size);
        structure_table[row].state = STRUCT_STATE_FINISHED;
        return row;
    }

    // Asks done() before each tick, so it returns 0 when the condition already holds. A condition
    // that never comes true gives limit, the same number as success on the very last tick, so a
    // test that checks the count needs a limit above it.
    template <typename F>
    static int32_t ticks_until(F&& done, int32_t limit = 5000) {
        int32_t n = 0;
        while (!done() && n < limit) {
            tick();
            ++n;
        }
        return n;
    }

    static int32_t knight() {
        const int32_t c = chimp_table.create_chimp(1, 1, kX * 8, kY * 8, 8, CHIMP_KNIGHT);
        chimp_table[c].status = CHIMP_STATUS_ALIVE;
        return c;
    }
};

TEST_F(StableHandlersTest, StablesBreedAHorseEvery551TicksAndShowRiddenStalls) {
    const int32_t row = finished(STRUCT_STABLES, 4);
    Structure& s = structure_table[row];
    EXPECT_EQ(ticks_until([&] { return s.animals_seen == 1; }), 551);
    // The three horses still missing take 3 * 551 = 1653 ticks, which holds only if the timer
    // starts over after each one.
    EXPECT_EQ(ticks_until([&] { return s.animals_seen == 4; }), 3 * 551);
    // Two knights ride horses of these stables.
    for (size_t slot = 0; slot < 2; ++slot) {
        // A rider is known by chimp row and serial together, as the row alone could later belong
        // to another chimp.
        s.attached[slot] = int16_t(knight());
        s.attached_serial[slot] = chimp_table[s.attached[slot]].serial;
    }
    // Stopping where layer_counter[4] is 0 fixes the place within the round of six, so the single
    // tick further down falls between two changes.
    ticks_until([&] { return s.layer_counter[4] == 0 && s.attached_count == 2; }, 12);
    EXPECT_EQ(s.layer_frame[0], 42);
    EXPECT_EQ(s.layer_frame[1], 41);
    for (size_t stall = 2; stall < 4; ++stall) {
        EXPECT_GE(s.layer_frame[stall], 1);
        EXPECT_LE(s.layer_frame[stall], 37);
    }
    // The stalls change only every sixth tick.
    const auto shown = s.layer_frame;
    tick();
    EXPECT_EQ(s.layer_frame, shown);
    EXPECT_EQ(s.layers_on, 1);
    EXPECT_EQ(s.work_state, 0);
}

TEST_F(StableHandlersTest, AKnightLostWithHisHorseLetsTheStablesBreedAgain) {
    const int32_t row = finished(STRUCT_STABLES, 4);
    Structure& s = structure_table[row];
    s.animals_seen = 4;
    const int32_t k = knight();
    s.attached[0] = int16_t(k);
    s.attached_serial[0] = chimp_table[k].serial;
    tick();
    EXPECT_EQ(s.attached_count, 1);
    EXPECT_EQ(s.type_timer, 0);  // full stables do not breed
    // The release takes one horse off the count and clears the slot. As the timer stood at 0 while
    // the stables were full, the replacement needs the whole 551 ticks.
    structure_table.release_attached_chimp(row, k);
    EXPECT_EQ(s.animals_seen, 3);
    EXPECT_EQ(s.attached[0], 0);
    EXPECT_EQ(ticks_until([&] { return s.animals_seen == 4; }), 551);
}

TEST_F(StableHandlersTest, BarracksFlyTheOwnersFlagOnlyInNetworkGames) {
    const int32_t row = finished(STRUCT_BARRACKS, 5);
    Structure& s = structure_table[row];
    for (int32_t i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(s.flag_frame, 0);
    net_session.net_mode = NET_MODE_NETWORK;
    const int32_t other = finished(STRUCT_BARRACKS2, 5);
    tick();
    tick();
    EXPECT_EQ(structure_table[other].layers_on, 1);
    EXPECT_GT(structure_table[other].flag_frame, 0);
}

TEST_F(StableHandlersTest, ADogCageAnimatesUntilReleasedAndVanishesAfterItsLastBeast) {
    SoundRecorder sounds;
    const int32_t row = finished(STRUCT_DOG_CAGE, 3);
    Structure& s = structure_table[row];
    // Placing the cage fills the pens without a tick. The copy later shows that refused releases
    // changed nothing.
    std::array<int16_t, 4> caged = s.attached;
    for (size_t pen = 0; pen < caged.size(); ++pen) {
        ASSERT_NE(caged[pen], 0);
        const Chimp& beast = chimp_table[caged[pen]];
        EXPECT_EQ(beast.type, CHIMP_RELEASED_BEAST);
        EXPECT_EQ(beast.ai_status, 210);
        EXPECT_EQ(beast.inside_building, 1);
        EXPECT_EQ(beast.work_structure, row);
        EXPECT_EQ(beast.work_slot, int16_t(pen));
    }
    EXPECT_EQ(s.linked_chimp, caged[3]);
    tick();
    EXPECT_EQ(s.work_state, 1);
    EXPECT_EQ(s.anim_frame, 1);
    EXPECT_EQ(players[1].dog_cages, 1);
    // Below 200 means the step was reached, as ticks_until returns the limit itself on failure.
    EXPECT_LT(ticks_until([&] { return s.anim_step == 10; }, 200), 200);
    EXPECT_EQ(s.anim_frame, 11);
    // Only its owner opens it, and only while the row is the cage he saw.
    structure_table.release_dog_cage(2, row, s.serial);
    structure_table.release_dog_cage(1, row, s.serial + 1);
    EXPECT_EQ(s.attached, caged);
    structure_table.release_dog_cage(1, row, s.serial);
    EXPECT_EQ(s.counter, 1);
    // Counted from the recorder's start, so the ticks and both refused calls before this release
    // played nothing.
    EXPECT_EQ(sounds.counts(), "193x1");
    // The beasts stand in a 2 by 2 block, bit 0 of q giving the column and bit 1 the row: q = 2
    // lands on (200, 201). The slots still name them after the release.
    for (size_t q = 0; q < 4; ++q) {
        const Chimp& beast = chimp_table[s.attached[q]];
        EXPECT_EQ(beast.type, CHIMP_RELEASED_BEAST);
        EXPECT_EQ(beast.tile_x, kX + int32_t(q & 1));
        EXPECT_EQ(beast.tile_y, kY + int32_t(q >> 1));
    }
    tick();
    EXPECT_EQ(s.work_state, 0);
    EXPECT_EQ(s.state, STRUCT_STATE_FINISHED);
    for (size_t q = 0; q < 3; ++q)
        chimp_table[s.attached[q]].serial += 1000;  // gone, the row taken by another
    tick();
    EXPECT_EQ(s.state, STRUCT_STATE_FINISHED);
    // The cage stayed while one beast still matched its serial; losing the fourth removes it.
    chimp_table[s.attached[3]].serial += 1000;
    tick();
    EXPECT_EQ(s.state, STRUCT_STATE_REMOVING);
    EXPECT_EQ(s.leaves_wreck, 0);
}

TEST_F(StableHandlersTest, AKillingPitCoversArmsSpringsAndGoesAfterItsOpenTime) {
    // Not finished() here: phase -1 shows only before the handler's first tick, and the look must
    // be set by then too.
    const int32_t row = place(1, STRUCT_KILLING_PIT, kX, kY, 1);
    Structure& s = structure_table[row];
    EXPECT_EQ(s.work_phase, -1);
    s.random = 5;  // look 5
    tick();        // finished, no handler yet
    tick();
    EXPECT_EQ(s.work_phase, -2);
    // Each look has four frames, so look 5 gives 24.
    EXPECT_EQ(s.anim_frame, 5 * 4 + 4);
    EXPECT_EQ(ticks_until([&] { return s.work_phase == 0; }), 25);
    tick();
    EXPECT_EQ(s.graphic, 5 + 9);  // hidden from the next tick on
    EXPECT_EQ(s.reveal_counter, 0);
    // A hundred ticks show that time alone does not set off an armed pit.
    for (int32_t i = 0; i < 100; ++i)
        tick();
    EXPECT_EQ(s.work_phase, 0);
    s.work_phase = 1;  // an enemy stepped on it
    EXPECT_EQ(ticks_until([&] { return s.work_phase == 2; }), 94);
    // The graphic goes from the hidden 14 to 6, while the frame is back at the 24 it had when
    // covering began.
    EXPECT_EQ(s.graphic, 5 + 1);
    EXPECT_EQ(s.anim_frame, 4 + 5 * 4);
    EXPECT_EQ(s.reveal_counter, 1);
    EXPECT_EQ(ticks_until([&] { return s.state != STRUCT_STATE_FINISHED; }), 2000);
    EXPECT_EQ(s.leaves_wreck, 0);
}

TEST_F(StableHandlersTest, AKillingPitWhoseTileNamesAnotherRowGoesInAnyPhase) {
    for (const int16_t phase : {-2, 0, 1, 2}) {
        SCOPED_TRACE(phase);
        // The previous round left its pit removing and the tile naming another row, so each phase
        // needs a fresh fixture.
        SetUp();
        const int32_t row = finished(STRUCT_KILLING_PIT, 1);
        Structure& s = structure_table[row];
        s.work_phase = phase;
        // This tick, with the tile still naming the pit's own row, shows that the phase is not
        // what removes it.
        tick();
        EXPECT_EQ(s.state, STRUCT_STATE_FINISHED);
        world_map.structure_layer[size_t(map_rows.tile_index(kX, kY))] = int16_t(row + 1);
        tick();
        EXPECT_EQ(s.state, STRUCT_STATE_REMOVING);
        EXPECT_EQ(s.leaves_wreck, 0);
    }
}

}  // namespace

}  // namespace stable_handlers_test
