// The punishment devices and pleasant places show their owner's fear level, run through the
// structure tick.
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>

#include "tests/structures/sound_recorder.h"
#include "tests/structures/structure_fixture.h"
#include "ui/screen_manager.h"

namespace fear_handlers_test {

namespace {

// Devices stand in a row from here, device `at` at x = 200 + 3 * at, so footprints of size 2 keep
// one free column between them.
constexpr int32_t kX = 200, kY = 200;

class FearHandlersTest : public StructureTest {
protected:
    // The loops below also call this by hand in mid-test to start again. Popularity 10000 is well
    // above the 5064 that the maypole test needs for dancing, so popularity holds no maypole back
    // unless a test lowers it.
    void SetUp() override {
        StructureTest::SetUp();
        structure_table.row_limit = kStructureRows;
        players[1].popular = 10000;
    }

    static int32_t device(int32_t type, int32_t at = 0) {
        const int32_t row = place(1, type, kX + 3 * at, kY, 2);
        structure_table[row].state = STRUCT_STATE_FINISHED;
        return row;
    }

    static void ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            tick();
    }

    // What the device is doing: its step or, for the chopping block, its layer's counter.
    static int32_t motion(const Structure& s) {
        // Only a change in this value matters. The chopping block is read through its layer
        // counter, and `look_of` must compare values from the same source.
        return s.type == STRUCT_CHOPPING_BLOCK ? s.layer_counter[0] : s.anim_step;
    }

    // 'M' the device moves, 'S' it shows its figure standing still, '-' it shows nothing.
    static char look_of(const Structure& s, int32_t before) {
        // `before` has to come from `motion` some ticks earlier. A device that is shown but has
        // not changed falls through to the `worker_inside` test, so work state alone never gives
        // 'S'.
        const bool shown = s.type == STRUCT_CHOPPING_BLOCK ? s.layers_on != 0 : s.work_state != 0;
        if (shown && motion(s) != before) return 'M';
        return s.worker_inside != 0 ? 'S' : '-';
    }
};

TEST_F(FearHandlersTest, EachDeviceMovesStandsOrShowsNothingByItsOwnersFearLevel) {
    struct Case {
        int32_t type;
        const char* levels;  // -5 .. 5
    };
    // Character i stands for level i - 5. The gallows' "MMMSS------" therefore moves at -5 to -3,
    // stands at -2 and -1, and shows nothing from 0 up.
    const Case cases[] = {
        {STRUCT_GALLOWS, "MMMSS------"},         {STRUCT_STOCKS, "MMMM-------"},
        {STRUCT_GIBBET, "MM---------"},          {STRUCT_DUNGEON, "MMSS-------"},
        {STRUCT_RACK_STRETCHING, "MMM--------"}, {STRUCT_RACK_FLOGGING, "-----------"},
        {STRUCT_CHOPPING_BLOCK, "MM---------"},  {STRUCT_DUNKING_STOOL, "M----------"},
        {STRUCT_BURNING_STAKE, "M----------"},   {STRUCT_MAYPOLE, "------MMMMM"},
        {STRUCT_DANCING_BEAR, "--------MMM"},    {STRUCT_GARDEN, "-----------"},
        {STRUCT_STATUE, "-----------"},          {STRUCT_SHRINE, "-----------"},
    };
    constexpr size_t kDevices = std::size(cases);
    std::array<std::string, kDevices> seen;
    for (int32_t level = -5; level <= 5; ++level) {
        SetUp();
        std::array<int32_t, kDevices> rows{}, before{};
        for (size_t i = 0; i < kDevices; ++i)
            rows[i] = device(cases[i].type, int32_t(i));
        // Set after the building: a new device has the level recounted.
        players[1].fear_factor = level;
        // These ticks let the devices take up the new level before the baseline is read, so a
        // change left from building is not counted as motion.
        ticks(2);
        for (size_t i = 0; i < kDevices; ++i)
            before[i] = motion(structure_table[rows[i]]);
        // The wait must outlast the slowest step: the stocks step every 8 ticks, so 20 ticks hold
        // at least two steps.
        ticks(20);
        for (size_t i = 0; i < kDevices; ++i)
            seen[i] += look_of(structure_table[rows[i]], before[i]);
    }
    for (size_t i = 0; i < kDevices; ++i)
        EXPECT_EQ(seen[i], cases[i].levels) << "type " << cases[i].type;
}

TEST_F(FearHandlersTest, ADeviceBelowItsThresholdKeepsItsFrameAndResumesFromIt) {
    Structure& s = structure_table[device(STRUCT_GALLOWS)];
    players[1].fear_factor = -3;
    // This ends only because the gallows move at -3; at a level where they stand still it would
    // loop for ever.
    while (s.anim_step < 7)
        tick();
    EXPECT_EQ(s.anim_frame, 8);
    players[1].fear_factor = 0;
    ticks(50);
    EXPECT_EQ(s.anim_step, 7);
    EXPECT_EQ(s.anim_frame, 8);
    EXPECT_EQ(s.worker_inside, 0);
    players[1].fear_factor = -4;
    // Step 7 gave frame 8, so frame 9 on leaving it proves that the loop went on from where it
    // stopped and did not restart.
    while (s.anim_step == 7)
        tick();
    EXPECT_EQ(s.anim_frame, 9);
    EXPECT_EQ(s.anim_offset_y, -109);
}

TEST_F(FearHandlersTest, AMaypolePlaysItsStillLoopBelowItsOwnersCheer) {
    Structure& s = structure_table[device(STRUCT_MAYPOLE)];
    s.random = 0x140;  // the cheer it wants: 5000 + 0x40
    players[1].fear_factor = 2;
    struct Case {
        int32_t popular;
        int32_t lowest, highest;
    };
    // 5063 is one short of the wanted 5064, and 5064 itself is enough. The last case drops back,
    // so the switch is tested in both directions.
    for (const Case c : {Case{5063, 33, 52}, Case{5064, 1, 32}, Case{2000, 33, 52}}) {
        SCOPED_TRACE(c.popular);
        players[1].popular = c.popular;
        for (int32_t i = 0; i < 200; ++i) {
            // The frame is checked after every tick, so the change of loop must show on the very
            // first tick after popularity changes.
            tick();
            ASSERT_GE(s.anim_frame, c.lowest);
            ASSERT_LE(s.anim_frame, c.highest);
        }
    }
}

TEST_F(FearHandlersTest, PunishmentSoundsNeedTheirOwnPanelWhileTheMaypoleIsHeardAlways) {
    SoundRecorder sounds;
    const int32_t stocks = device(STRUCT_STOCKS);
    players[1].fear_factor = -5;
    ticks(300);  // the stocks step past their sound step more than once
    EXPECT_EQ(sounds.counts(), "");
    screen_manager.current_view = VIEW_GAME_OBJECT_PANEL;
    screen_manager.current_kind = 48;
    structure_table.panel_structure = stocks;
    ticks(8 * 56);  // one lap of the loop at a step every 8 ticks
    EXPECT_EQ(sounds.counts(), "4x1");
    // The panel now points at another row. The unchanged count after a further full lap shows that
    // an open panel of the right kind is not enough.
    structure_table.panel_structure = stocks + 1;
    ticks(8 * 56);
    EXPECT_EQ(sounds.counts(), "4x1");

    SetUp();
    sounds.heard().clear();
    device(STRUCT_MAYPOLE);
    players[1].fear_factor = 1;
    // Eight dances of 32 steps, a step every 2 ticks.
    ticks(8 * 33 * 2);
    EXPECT_EQ(sounds.counts(), "144x1");
}

}  // namespace

}  // namespace fear_handlers_test
