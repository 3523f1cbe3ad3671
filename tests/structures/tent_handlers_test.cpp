// The siege-engine tents, run through the structure tick with engineers put inside by hand (as
// their own routine does when they arrive).
#include <gtest/gtest.h>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "structures/structure_hooks.h"
#include "tests/structures/structure_fixture.h"
#include "ui/screen_manager.h"
#include "world/map_rows.h"

namespace tent_handlers_test {

namespace {

// Runs finished siege tents of player 2 at tile (200, 200) through structure ticks and checks what
// is left afterwards. The tests share one path: tent() builds the tent with its engineers, ticks
// run until the tent leaves the finished state, and the engine is then looked up by its chimp
// type. Everything lives in global tables, so tests that loop over cases call SetUp() before each
// one. Without that, the lookup, which returns the first match, could pick up an engine from an
// earlier case.
constexpr int32_t kX = 200, kY = 200, kOwner = 2;

class TentTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        structure_table.row_limit = kStructureRows;
    }

    // Places a tent and forces it to the finished state, filling worker slots from 0 upward. A
    // structure has four worker slots, so engineers must be 0 to 4; with 0 the tent stands empty.
    static int32_t tent(int32_t type, int32_t engineers) {
        const int32_t row = place(kOwner, type, kX, kY, 3);
        Structure& s = structure_table[row];
        s.state = STRUCT_STATE_FINISHED;
        for (int32_t i = 0; i < engineers; ++i) {
            // Positions are handed over as tile number times 8, so tile 200 becomes 1600.
            const int32_t c =
                chimp_table.create_chimp(kOwner, kOwner, kX * 8, kY * 8, 8, CHIMP_ENGINEER);
            chimp_table[c].status = CHIMP_STATUS_ALIVE;
            chimp_table[c].work_structure = int16_t(row);
            chimp_table.chimp_enter_building(c);
            s.worker[size_t(i)] = int16_t(c);
            // The serial is stored beside the row number; the crew checks further down compare
            // both for each man.
            s.worker_serial[size_t(i)] = chimp_table[c].serial;
        }
        s.workers_present = int16_t(engineers);
        return row;
    }

    // Ticks until the tent has gone from the finished state; the ticks taken.
    static int32_t tick_until_done(int32_t row, int32_t limit = 2000) {
        // The limit ends the loop for a tent that never finishes. 2000 leaves room for the slowest
        // case, a siege tower with one engineer, at 1281 ticks.
        int32_t n = 0;
        while (structure_table[row].state == STRUCT_STATE_FINISHED && n < limit) {
            tick();
            ++n;
        }
        return n;
    }

    // The engine the tent made: the live chimp of the engine's type.
    static int32_t engine_of_type(int32_t type) {
        // Chimp rows are searched from 1, which leaves 0 free to mean that no such engine exists.
        for (int32_t r = 1; r < kChimpRows; ++r)
            if (chimp_table[r].status != CHIMP_STATUS_FREE && chimp_table[r].type == type) return r;
        return 0;
    }
};

// What one tent type must produce. The work is shared among the engineers present, while crew is
// the exact number the engine takes over. The three flags matter only to the second test.
struct TentCase {
    int32_t type;
    int32_t engine;
    int32_t work;
    int32_t crew;
    int32_t tribe_kind;
    bool cows, role_copy, skirmish_target;
};
constexpr TentCase kTents[] = {
    {STRUCT_SIEGE_TENT, CHIMP_ARAB_BALLISTA, 320, 2, 24, true, true, false},
    {STRUCT_CATAPULT, CHIMP_CATAPULT, 320, 2, 22, true, true, true},
    {STRUCT_TREBUCHET, CHIMP_TREBUCHET, 640, 3, 23, true, false, true},
    {STRUCT_SIEGE_TOWER, CHIMP_SIEGE_TOWER, 1280, 4, 20, false, false, false},
    {STRUCT_BATTERING_RAM, CHIMP_BATTERING_RAM, 640, 4, 19, false, false, false},
    {STRUCT_PORTABLE_SHIELD, CHIMP_PORTABLE_SHIELD, 120, 1, 21, false, false, false},
};

// Each engineer adds one unit of work per tick, and the total must exceed the threshold, not just
// reach it. Two men on a trebuchet stand at 640 after 320 ticks and finish in tick 321; three have
// 639 after 213 and finish in tick 214.
TEST_F(TentTest, EachTentTakesItsWorkThenHandsOverAFullCrewOrSendsTheEngineersOut) {
    for (const TentCase& k : kTents) {
        for (int32_t engineers = 1; engineers <= 4; ++engineers) {
            SCOPED_TRACE(testing::Message() << "type " << k.type << ", " << engineers);
            SetUp();
            const int32_t row = tent(k.type, engineers);
            // The worker slots are copied before ticking, so the later checks know the men
            // whatever the tent does to its own slots when it finishes.
            std::array<int16_t, 4> crew = structure_table[row].worker;
            // Done in the tick in which the work passes the threshold.
            EXPECT_EQ(tick_until_done(row), k.work / engineers + 1);
            const Structure& s = structure_table[row];
            EXPECT_EQ(s.state, STRUCT_STATE_REMOVING);
            EXPECT_EQ(s.leaves_wreck, 0);
            const int32_t e = engine_of_type(k.engine);
            // Stops the test here, because row 0 would otherwise be read as the engine.
            ASSERT_NE(e, 0);
            const Chimp& engine = chimp_table[e];
            EXPECT_EQ(engine.status, CHIMP_STATUS_DELAYED);
            EXPECT_EQ(engine.player, kOwner);
            ASSERT_NE(tribe_table.row_at(engine.tribe), nullptr);
            EXPECT_EQ(tribe_table.row_at(engine.tribe)->kind, k.tribe_kind);
            // Only the exact number makes a crew; extra men don't. A portable shield built by two
            // engineers, with a crew of one, gets crew 0 and both men are sent out.
            const bool full = engineers == k.crew;
            EXPECT_EQ(engine.crew, full ? k.crew : 0);
            for (int32_t i = 0; i < engineers; ++i) {
                const Chimp& c = chimp_table[crew[size_t(i)]];
                if (full) {
                    EXPECT_EQ(c.ai_status, 5);
                    EXPECT_EQ(engine.crew_rows[size_t(i)], crew[size_t(i)]);
                    EXPECT_EQ(engine.crew_serials[size_t(i)], c.serial);
                } else {
                    EXPECT_EQ(c.ai_status, AI_STATUS_CHANGE_TYPE);
                    EXPECT_EQ(c.change_flag, 254);
                    EXPECT_EQ(c.target_type, 16);
                    // Engineers who are sent out still carry the new engine's row as their target.
                    EXPECT_EQ(c.target_chimp, e);
                    EXPECT_EQ(c.inside_building, 0);
                }
            }
            // The tent is freed in the next tick and leaves no wreck behind.
            tick();
            EXPECT_EQ(structure_table[row].state, STRUCT_STATE_FREE);
            EXPECT_EQ(world_map.structure_layer[size_t(map_rows.tile_index(kX, kY))], 0);
        }
    }
}

TEST_F(TentTest, RoleCowsSkirmishTargetAndTentMarkFollowTheType) {
    for (const TentCase& k : kTents) {
        SCOPED_TRACE(k.type);
        SetUp();
        // A computer lord's tent in a skirmish, the lord without a keep.
        net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
        net_session.computer_slots[kOwner] = 1;
        players[kOwner].ai_target_player = 3;
        const int32_t row = tent(k.type, k.crew);
        Structure& s = structure_table[row];
        s.tent_state = 1;
        // The role is not carried over unchanged: 22 on the first worker must become 21 on the
        // engine, and only for the types marked role_copy.
        chimp_table[s.worker[0]].ai_role = 22;
        // Taken before the ticks so that only the shots added by this tent are counted.
        const int32_t cows = players[kOwner].cow_shots;
        tick_until_done(row);
        const Chimp& engine = chimp_table[engine_of_type(k.engine)];
        EXPECT_EQ(engine.tent_mark, 2);
        EXPECT_EQ(engine.ai_role, k.role_copy ? 21 : 0);
        EXPECT_EQ(players[kOwner].cow_shots - cows, k.cows ? 2 : 0);
        EXPECT_EQ(engine.ai_target_player, k.skirmish_target ? 3 : 0);
        EXPECT_EQ(engine.facing, 0);
    }
}

// Nobody plays slot 2 here, neither a computer lord nor the local player, who sits in slot 1. The
// home point is 30 tiles along x in the same row, which gives facing 2 in the first two modes; in
// a network game the engine keeps facing 0.
TEST_F(TentTest, AnUnplayedSlotsEngineFacesTheLocalKeepOnOneMachineAndNorthOnSeveral) {
    struct Case {
        int32_t net_mode;
        int16_t facing;
    };
    // The local player's home point lies due east of the tent.
    for (const Case c :
         {Case{NET_MODE_SINGLE, 2}, Case{NET_MODE_SKIRMISH_SETUP, 2}, Case{NET_MODE_NETWORK, 0}}) {
        SCOPED_TRACE(c.net_mode);
        SetUp();
        net_session.net_mode = c.net_mode;
        net_session.local_slot = 1;
        players[1].key_structures[kCampgroundSlot].x = kX + 30;
        players[1].key_structures[kCampgroundSlot].y = kY;
        const int32_t row = tent(STRUCT_CATAPULT, 2);
        tick_until_done(row);
        EXPECT_EQ(chimp_table[engine_of_type(CHIMP_CATAPULT)].facing, c.facing);
        // The rule's other branch alone adds cows.
        EXPECT_EQ(players[kOwner].cow_shots, 0);
    }
}

TEST_F(TentTest, EngineersSentOutAreSetDownAtConsecutiveScatterPlaces) {
    // Every secondary draw reads 1: the scatter starts at its second place.
    random_table.values.fill(1);
    random_table.secondary_value = 1;
    // Two men are one short of a trebuchet's crew of three, so both are sent out and scattered.
    const int32_t row = tent(STRUCT_TREBUCHET, 2);
    const auto crew = structure_table[row].worker;
    tick_until_done(row);
    const Chimp& first = chimp_table[crew[0]];
    const Chimp& second = chimp_table[crew[1]];
    EXPECT_EQ(first.tile_x, kX + 2);
    EXPECT_EQ(first.tile_y, kY - 1);
    EXPECT_EQ(second.tile_x, kX - 2);
    EXPECT_EQ(second.tile_y, kY + 2);
    // A chimp set down stands in the middle of its tile: tile 198 gives 198 * 8 + 4 = 1588.
    EXPECT_EQ(second.pixel_x, (kX - 2) * 8 + 4);
    EXPECT_EQ(second.pixel_y, (kY + 2) * 8 + 4);
}

TEST_F(TentTest, AFullChimpTableTakesTheTicksWorkBackAndTheTentTriesAgain) {
    const int32_t row = tent(STRUCT_PORTABLE_SHIELD, 1);
    Structure& s = structure_table[row];
    // Exactly at the shield's threshold, so the single engineer's next unit would finish the tent.
    s.progress = 120;
    std::vector<int32_t> filled;
    // Only the status is changed to occupy the free rows, which is enough to leave no room for the
    // engine.
    for (int32_t r = 1; r < kChimpRows; ++r)
        if (chimp_table[r].status == CHIMP_STATUS_FREE) {
            chimp_table[r].status = CHIMP_STATUS_ALIVE;
            filled.push_back(r);
        }
    tick();
    // The tick raised progress to 121 and found no free row, so the unit was taken back. The tent
    // therefore makes the same attempt in the next tick.
    EXPECT_EQ(s.progress, 120);
    EXPECT_EQ(s.state, STRUCT_STATE_FINISHED);
    chimp_table.set_status(filled.front(), CHIMP_STATUS_FREE);
    tick();
    EXPECT_EQ(s.state, STRUCT_STATE_REMOVING);
    // The one row freed above is the only place the engine could go.
    EXPECT_EQ(chimp_table[filled.front()].type, CHIMP_PORTABLE_SHIELD);
}

TEST_F(TentTest, AnInvasionsTentGoesTheTickAfterItsTroopsAreGone) {
    const int32_t row = tent(STRUCT_CATAPULT, 0);
    Structure& s = structure_table[row];
    // The link is an index into invasion_active: the tent stays while entry 7 is above 0 and
    // begins its removal in the first tick that finds it at 0.
    s.link = 7;
    invasion_active[7] = 3;
    tick();
    EXPECT_EQ(s.state, STRUCT_STATE_FINISHED);
    invasion_active[7] = 0;
    tick();
    // Its handler still ran to its end.
    EXPECT_EQ(s.state, STRUCT_STATE_REMOVING);
    EXPECT_EQ(s.drawn_look, 0);
    tick();
    EXPECT_EQ(s.state, STRUCT_STATE_FREE);
    // In a network game the invasions' count does not decide.
    SetUp();
    net_session.net_mode = NET_MODE_NETWORK;
    const int32_t net_row = tent(STRUCT_CATAPULT, 0);
    structure_table[net_row].link = 7;
    tick();
    EXPECT_EQ(structure_table[net_row].state, STRUCT_STATE_FINISHED);
}

TEST_F(TentTest, AnOpenPanelFollowsTheEngineThroughTheInterfaceHook) {
    // Static, so that the hook's lambda can write to them without capturing anything. They keep
    // their values between runs, hence the reset on the next line.
    static int32_t selected, frames;
    selected = frames = 0;
    structure_hooks.select_unit_after = [](int32_t c, int32_t f) { selected = c, frames = f; };
    const int32_t row = tent(STRUCT_CATAPULT, 2);
    screen_manager.current_view = VIEW_GAME_OBJECT_PANEL;
    // The panel view must be open and must show this very tent for the switch to happen.
    structure_table.panel_structure = row;
    tick_until_done(row);
    const int32_t e = engine_of_type(CHIMP_CATAPULT);
    EXPECT_EQ(structure_table.panel_switch_chimp, e);
    EXPECT_EQ(structure_table.panel_switch_delay, 2);
    EXPECT_EQ(selected, e);
    EXPECT_EQ(frames, 2);
    // Another structure's panel is left alone.
    selected = 0;
    const int32_t other = tent(STRUCT_CATAPULT, 2);
    structure_table.panel_structure = row + 100;
    tick_until_done(other);
    // Chimp rows start at 1, so a 0 here proves that the hook was not called.
    EXPECT_EQ(selected, 0);
}

}  // namespace

}  // namespace tent_handlers_test
