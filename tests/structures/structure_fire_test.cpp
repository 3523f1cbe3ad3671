// Setting structures alight and putting them out.
#include <gtest/gtest.h>

#include "engine/core/random_table.h"
#include "tests/structures/structure_fixture.h"
#include "world/fly_table.h"

namespace {

// Fixture for fire on 3x3 structures along y 200. The placing helper is public and static so that
// the free function building() can use it outside a test body.
class StructureFireTest : public StructureTest {
public:
    static int32_t place_structure(int32_t owner, int32_t type, int32_t x) {
        return place(owner, type, x, 200, 3);
    }
};

// The fires started on the structure's footprint of the given side.
int32_t fires_on(const Structure& s, int32_t side) {
    // Counts only fires whose tile lies inside the square from the origin up to, but not
    // including, origin plus side; those that started just outside are left out.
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
            // Only the two structure flags are exchanged; whatever else the cell carries stays.
            logic = (logic & ~LOGIC_STRUCTURE) | LOGIC_STRUCTURE_BLOCK;
        }
    }
    return row;
}

// An owner cannot light their own workshop, and a fire guard above zero protects it from others,
// yet a parade ground burns in both situations. The result is not the same as burning: with camps
// spared the call returns 1 and lights nothing.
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
            // Lighting a structure that already burns is accepted and returns 1 again.
            EXPECT_EQ(structure_table.set_structure_on_fire(row, k.by_player, 0), 1);
        }
    }
}

TEST_F(StructureFireTest, CellsCatchOneAfterAnotherAndPuttingOutQuenchesThem) {
    const int32_t row = building(1, STRUCT_WOODCUTTERS_HUT, 200);
    Structure& s = structure_table[row];
    s.fire_guard = 0;
    ASSERT_EQ(structure_table.set_structure_on_fire(row, 2, 0), 1);
    // Fires start with differing modes, and a negative one is still waiting for its turn. At least
    // one must wait, and none as long as 120.
    bool waiting = false;
    // Row 0 is passed over, as 0 is the answer for no fire started.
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
    // Putting out also sets a guard of 2000, which is why the last attempt to light the hut fails.
    EXPECT_EQ(s.fire_guard, 2000);
    for (int32_t i = 1; i < kFlyRows; ++i) {
        const Fly& f = fly_table.rows[size_t(i)];
        if (f.state != FLY_STATE_FREE && f.type == FLY_FIRE) {
            // Waiting fires are quenched along with the burning ones, so none can flare up later.
            EXPECT_EQ(f.mode, 2);
        }
    }
    EXPECT_EQ(structure_table.set_structure_on_fire(row, 2, 0), 0);  // guarded now
}

TEST_F(StructureFireTest, DebrisFliesEveryPeriodOfTheFootprintAfter400Ticks) {
    // Ticks between throws for sides 1 to 13. They do not simply fall with size: side 3 has 9,
    // side 4 has 20 and side 7 has 45.
    const std::array<int32_t, 13> periods = {19, 14, 9, 20, 15, 10, 45, 40, 35, 30, 25, 20, 15};
    for (int32_t side = 1; side <= 13; ++side)
        EXPECT_EQ(debris_period_of_side(side), periods[size_t(side - 1)]) << side;
    const int32_t row = building(1, STRUCT_WOODCUTTERS_HUT, 200);
    Structure& s = structure_table[row];
    // The row's random value shifts the rhythm. With side 3 the period is 9, and 401 + 4 = 405 and
    // 410 + 4 = 414 are multiples of it, so those ticks throw. 392 + 4 = 396 is one too, but comes
    // before the 400 ticks are over.
    s.random = 4;
    const auto debris = [] {
        int32_t n = 0;
        for (const Fly& f : fly_table.rows)
            n += f.state != FLY_STATE_FREE && f.type == FLY_DEBRIS;
        return n;
    };
    struct Case {
        int32_t burning;
        bool throws;
    };
    for (const Case& k :
         {Case{392, false}, Case{400, false}, Case{401, true}, Case{402, false}, Case{410, true}}) {
        // Debris from the case before would otherwise be counted again.
        fly_table.clear_flies();
        s.burning = int16_t(k.burning);
        structure_table.spread_structure_fire(row, 2);
        EXPECT_EQ(debris() > 0, k.throws) << k.burning;
    }
}

// Buildings share the draws by weight: the hut takes 0, the bakery 1 to 5, and 6 wraps round to
// the hut. Were the other player's bakery included, a draw of 6 would land there instead.
TEST_F(StructureFireTest, RandomFiresPickByWeight) {
    const int32_t hut = building(1, STRUCT_WOODCUTTERS_HUT, 160);
    const int32_t parade = building(1, STRUCT_PARADEGROUND_LGT, 170);
    const int32_t bakery = building(1, STRUCT_BAKERS_WORKSHOP, 180);
    building(2, STRUCT_BAKERS_WORKSHOP, 190);  // another player's
    ASSERT_EQ(structure_fire_class(STRUCT_BAKERS_WORKSHOP), 5);
    struct Case {
        uint16_t draw;
        int32_t lit;
    };
    for (const Case& k : {Case{0, hut}, Case{1, bakery}, Case{5, bakery}, Case{6, hut}}) {
        // Both burning and guard are cleared, since either would keep a building from being picked
        // afresh.
        for (int32_t r : {hut, parade, bakery}) {
            structure_table[r].burning = 0;
            structure_table[r].fire_guard = 0;
        }
        // Without a campground in this slot no fire may start, even though two buildings could
        // burn.
        players[1].key_structures[8].structure = 0;
        structure_table.start_random_fires(1, 2);
        EXPECT_EQ(structure_table[hut].burning + structure_table[bakery].burning, 0)
            << "no campground, no fire";
        players[1].key_structures[8].structure = parade;
        random_table.secondary_value = k.draw;
        structure_table.start_random_fires(1, 1);
        EXPECT_NE(structure_table[k.lit].burning, 0) << k.draw;
        // Exactly one building burns, so a single requested fire did not light both.
        EXPECT_EQ(structure_table[hut].burning + structure_table[bakery].burning, 1) << k.draw;
        // The second fire takes the other one; the parade ground is never chosen.
        structure_table.start_random_fires(1, 3);
        // The product is nonzero only when both burn. Three fires are asked for with one candidate
        // left, so the surplus comes to nothing.
        EXPECT_NE(structure_table[hut].burning * structure_table[bakery].burning, 0);
        EXPECT_EQ(structure_table[parade].burning, 0);
    }
}

// The farm's field reaches well past the 3x3 footprint placed here. A fire 8 tiles out in both
// directions is quenched with it, while one 11 tiles east keeps its strength.
TEST_F(StructureFireTest, PuttingOutAFarmQuenchesItsFieldSquare) {
    const int32_t farm = place_structure(1, STRUCT_WHEATFARM, 220);
    structure_table[farm].burning = 5;
    // Fire positions are given in eighths of a tile, hence tile numbers times 8.
    const int32_t in_field = fly_table.start_fire_by_player_default(2, 228 * 8, 208 * 8, 8, 2);
    const int32_t beyond = fly_table.start_fire_by_player_default(2, 231 * 8, 200 * 8, 8, 2);
    ASSERT_NE(in_field, 0);
    ASSERT_NE(beyond, 0);
    structure_table.extinguish_structure(farm);
    EXPECT_EQ(fly_table.rows[size_t(in_field)].strength, 1);  // brought to its end
    EXPECT_EQ(fly_table.rows[size_t(beyond)].strength, 2);
}

}  // namespace
