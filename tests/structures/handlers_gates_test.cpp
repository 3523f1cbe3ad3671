// The handlers of gates, drawbridges and a siege tower's bridge, run through the structure tick.
#include <gtest/gtest.h>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"
#include "world/map_search.h"

namespace handlers_gates_test {

namespace {

constexpr int32_t kX = 200, kY = 200;

class GateHandlersTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        structure_table.row_limit = kStructureRows;
        net_session.slot_player_ids[1] = 1;  // a human's gates wait for his own commands
    }

    static int32_t finished(int32_t owner, int32_t type, int32_t x, int32_t y, int32_t side,
                            int32_t variant = 0) {
        const int32_t row = place(owner, type, x, y, side, variant);
        structure_table[row].state = STRUCT_STATE_FINISHED;
        structure_table[row].gate_timer = -1;  // no gate watch commands
        return row;
    }

    // Ticks until the predicate holds, at most `limit` ticks; the ticks taken.
    template <typename F>
    static int32_t tick_until(F&& done, int32_t limit = 400) {
        int32_t n = 0;
        while (!done() && n < limit) {
            tick();
            ++n;
        }
        return n;
    }
};

TEST_F(GateHandlersTest, AGateTakesCommandsOnlyWhenOpenOrShutAndSwitchesThePassageAtTheEnd) {
    const int32_t gate = finished(1, STRUCT_GATE_MAIN, kX, kY, 5, 80);
    Structure& g = structure_table[gate];
    const auto open_flags = world_map.move_flags_layer;
    g.gate_command = 10;
    tick();
    EXPECT_EQ(g.gate_state, 1);
    EXPECT_EQ(g.gate_command, 12);
    // A close command while closing stays pending, and the way stays open meanwhile.
    g.gate_command = 10;
    tick_until([&] { return g.anim_step >= 12; });
    EXPECT_EQ(g.gate_state, 1);
    EXPECT_EQ(g.gate_command, 10);
    EXPECT_TRUE(world_map.move_flags_layer == open_flags);
    tick_until([&] { return g.gate_state != 1; });
    EXPECT_EQ(g.gate_state, 2);
    EXPECT_EQ(g.extra_frame[0], 12);  // the shut leaves at once
    EXPECT_FALSE(world_map.move_flags_layer == open_flags);
    const auto shut_flags = world_map.move_flags_layer;
    // The stale close command is dropped by the next open; opening keeps the way shut.
    g.gate_command = 11;
    tick();
    EXPECT_EQ(g.gate_state, 3);
    tick_until([&] { return g.anim_step >= 12; });
    EXPECT_TRUE(world_map.move_flags_layer == shut_flags);
    tick_until([&] { return g.gate_state != 3; });
    EXPECT_EQ(g.gate_state, 0);
    EXPECT_TRUE(world_map.move_flags_layer == open_flags);
}

TEST_F(GateHandlersTest, DamageMarksGrowWithEachFifthOfTheHitPointsLost) {
    const int32_t gate = finished(1, STRUCT_GATE_INNER, kX, kY, 5, 80);
    Structure& g = structure_table[gate];
    g.max_hit_points = 1000;
    g.random = 0x100;  // marks start in slot 1
    struct Case {
        int32_t hp, marks;
    };
    for (const Case& k : {Case{1000, 0}, Case{999, 1}, Case{800, 1}, Case{799, 2}, Case{599, 3},
                          Case{399, 4}, Case{1, 4}}) {
        g.hit_points = int16_t(k.hp);
        tick();
        int32_t marks = 0;
        for (size_t i = 4; i < 8; ++i)
            marks += g.extra_frame[i] != 0;
        EXPECT_EQ(marks, k.marks) << k.hp;
        if (k.marks > 0) {
            EXPECT_EQ(g.extra_frame[5], 0x100 % 16 + 1) << "the first mark";
        }
    }
}

TEST_F(GateHandlersTest, ADrawbridgeWaitsForAClearDeck) {
    const int32_t bridge = finished(1, STRUCT_DRAWBRIDGE, kX, kY, 5, 0);
    Structure& b = structure_table[bridge];
    // A deck cell: not on the side columns of a bridge facing 0.
    const int32_t c = chimp_table.create_chimp(2, 2, (kX + 2) * 8, (kY + 2) * 8, 8, CHIMP_SPEARMAN);
    ASSERT_EQ(world_map.drawbridge_deck_occupied(bridge), 1);
    b.bridge_command = 10;
    tick();
    tick();
    EXPECT_EQ(b.bridge_state, 0);
    EXPECT_EQ(b.bridge_command, 10);
    chimp_table.remove_chimp(c);
    players[1].drawbridges_up = 0;
    tick();
    EXPECT_EQ(b.bridge_state, 1);
    EXPECT_EQ(b.bridge_command, 12);
    EXPECT_EQ(players[1].drawbridges_up, 1);
    tick_until([&] { return b.bridge_state != 1; });
    EXPECT_EQ(b.bridge_state, 2);
    EXPECT_EQ(b.anim_frame, 1 + 7);
}

TEST_F(GateHandlersTest, ASiegeTowersBridgeGoesTheTickAfterItsTower) {
    const int32_t tower = chimp_table.create_chimp(2, 2, 100 * 8, 100 * 8, 8, CHIMP_SIEGE_TOWER);
    const int32_t bridge = finished(2, STRUCT_SIEGE_TOWER_BRIDGE, kX, kY, 2);
    structure_table[bridge].linked_chimp = int16_t(tower);
    structure_table[bridge].linked_chimp_serial = chimp_table[tower].serial;
    tick();
    EXPECT_EQ(structure_table[bridge].state, STRUCT_STATE_FINISHED);
    chimp_table[tower].serial += 1;  // the tower's row now holds another chimp
    tick();
    EXPECT_EQ(structure_table[bridge].state, STRUCT_STATE_REMOVING);
    tick();
    EXPECT_EQ(structure_table[bridge].state, STRUCT_STATE_FREE);
}

}  // namespace

}  // namespace handlers_gates_test
