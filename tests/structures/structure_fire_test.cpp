// Setting structures alight and putting them out.
#include <gtest/gtest.h>

#include "tests/structures/structure_fixture.h"
#include "world/fly_table.h"

namespace {

class StructureFireTest : public StructureTest {
public:
    static int32_t place_structure(int32_t owner, int32_t type, int32_t x) {
        return place(owner, type, x, 200, 3);
    }
};

// The fires started on the structure's footprint of the given side.
int32_t fires_on(const Structure& s, int32_t side) {
    int32_t n = 0;
    for (const Fly& f : fly_table.rows) {
        n += f.state != FLY_STATE_FREE && f.type == FLY_FIRE && f.tile_x >= s.tile_x &&
             f.tile_x < s.tile_x + side && f.tile_y >= s.tile_y && f.tile_y < s.tile_y + side;
    }
    return n;
}

// A building as placement leaves it: its cells block the way but take fire.
int32_t building(int32_t owner, int32_t type, int32_t x) {
    const int32_t row = StructureFireTest::place_structure(owner, type, x);
    for (int32_t y = 200; y < 203; ++y) {
        for (int32_t cx = x; cx < x + 3; ++cx) {
            uint32_t& logic = world_map.logic_layer[size_t(map_rows.tile_index(cx, y))];
            logic = (logic & ~LOGIC_STRUCTURE) | LOGIC_STRUCTURE_BLOCK;
        }
    }
    return row;
}

TEST_F(StructureFireTest, WhoMaySetAStructureAlight) {
    struct Case {
        const char* what;
        int32_t type, by_player, guard, spare_camps;
        int32_t result, burning;
    };
    int32_t x = 150;
    for (const Case& k : {
             Case{"an enemy's torch", STRUCT_WOODCUTTERS_HUT, 2, 0, 0, 1, 1},
             Case{"the owner's own workshop", STRUCT_WOODCUTTERS_HUT, 1, 0, 0, 0, 0},
             Case{"a fresh structure", STRUCT_WOODCUTTERS_HUT, 2, 400, 0, 0, 0},
             Case{"the owner's parade ground", STRUCT_PARADEGROUND_LGT, 1, 400, 0, 1, 1},
             Case{"camps spared", STRUCT_PARADEGROUND_LGT, 2, 0, 1, 1, 0},
         }) {
        SCOPED_TRACE(k.what);
        x += 10;  // each case on fresh ground
        const int32_t row = building(1, k.type, x);
        Structure& s = structure_table[row];
        s.fire_guard = int16_t(k.guard);
        EXPECT_EQ(structure_table.set_structure_on_fire(row, k.by_player, k.spare_camps), k.result);
        EXPECT_EQ(s.burning, k.burning);
        EXPECT_EQ(fires_on(s, 3) > 0, k.burning != 0);  // fires start near each cell
        if (k.burning) {
            EXPECT_EQ(s.fired_by, k.by_player);
            EXPECT_EQ(structure_table.set_structure_on_fire(row, k.by_player, 0), 1);
        }
    }
}

TEST_F(StructureFireTest, CellsCatchOneAfterAnotherAndPuttingOutQuenchesThem) {
    const int32_t row = building(1, STRUCT_WOODCUTTERS_HUT, 200);
    Structure& s = structure_table[row];
    s.fire_guard = 0;
    ASSERT_EQ(structure_table.set_structure_on_fire(row, 2, 0), 1);
    bool waiting = false;
    for (int32_t i = 1; i < kFlyRows; ++i) {
        const Fly& f = fly_table.rows[size_t(i)];
        if (f.state != FLY_STATE_FREE && f.type == FLY_FIRE) {
            EXPECT_GT(f.mode, -120);
            waiting = waiting || f.mode < 0;
        }
    }
    EXPECT_TRUE(waiting);
    structure_table.extinguish_structure(row);
    EXPECT_EQ(s.burning, 0);
    EXPECT_EQ(s.fire_guard, 2000);
    for (int32_t i = 1; i < kFlyRows; ++i) {
        const Fly& f = fly_table.rows[size_t(i)];
        if (f.state != FLY_STATE_FREE && f.type == FLY_FIRE) {
            EXPECT_EQ(f.mode, 2);
        }
    }
    EXPECT_EQ(structure_table.set_structure_on_fire(row, 2, 0), 0);  // guarded now
}

}  // namespace
