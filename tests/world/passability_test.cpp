// Move flags on painted maps: walls, water, cliffs, fords, merlons and damaged stairs.
#include <gtest/gtest.h>

#include "tests/world/world_fixture.h"

namespace {

using PassabilityTest = WorldTest;

// Bit d stands for a step in direction d of DIR_OFFSETS, clockwise from north, so east is
// direction 2 and 1 << 2 gives 0x04. The opposite way is (d + 4) & 7.
constexpr uint8_t N = 0x01, NE = 0x02, E = 0x04, SE = 0x08, S = 0x10, SW = 0x20, W = 0x40,
                  NW = 0x80, ALL = 0xFF;

TEST_F(PassabilityTest, MoveFlagsOfTheCentreTile) {
    // The centre of each 3 x 3 picture is tile (201, 201).
    struct Case {
        const char* what;
        std::initializer_list<std::string_view> rows;
        uint8_t flags;
    };
    // A digit stands for a rise of 8 a step, so '2' is 16 and '3' is 24, and the climbing limit
    // lies between them. One blocked side leaves the diagonals beside it open, as water to the
    // east clears E alone. Two blocked sides meeting at a corner, walls or a building, also close
    // the diagonal between them, though the tile there is open ground.
    const Case cases[] = {
        {"open ground", {"...", "...", "..."}, ALL},
        {"water to the east", {"...", "..~", "..."}, uint8_t(ALL & ~E)},
        {"a ford is walked", {"...", "..=", "..."}, ALL},
        {"a rise of 16 is climbed", {"...", "..2", "..."}, ALL},
        {"a rise of 24 is not", {"...", "..3", "..."}, uint8_t(ALL & ~E)},
        {"a cliff of 40 all round", {"555", "5.5", "555"}, 0},
        {"no corner cut between a building and a wall",
         {".B.", "..#", "..."},
         uint8_t(ALL & ~(N | NE | E))},
        {"no corner cut between two walls", {".#.", "..#", "..."}, uint8_t(ALL & ~(N | NE | E))},
        {"a building is not walked into from the ground", {"...", "..B", "..."}, uint8_t(ALL & ~E)},
        {"sea and trees block", {"s.T", "...", "..."}, uint8_t(ALL & ~(NW | NE))},
        {"the middle of a river", {"~~~", "~~~", "~~~"}, 0},
    };
    for (const Case& c : cases) {
        MapPainter map;
        map.paint(200, 200, c.rows).update_passability();
        // The whole byte is compared, so a step wrongly left open fails the case just as a missing
        // one does.
        EXPECT_EQ(map.moves(201, 201), c.flags) << c.what;
    }
}

TEST_F(PassabilityTest, AMerlonIsNeverLeftNorEntered) {
    MapPainter map;
    map.add_logic(201, 201, LOGIC_MERLON).update_passability();
    EXPECT_EQ(map.moves(201, 201), 0);
    // A step is stored on the tile it leaves, so the merlon's own zero says nothing about entering
    // it; each neighbour's bit has to be read too.
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t x = 201 + DIR_OFFSETS[d].dx, y = 201 + DIR_OFFSETS[d].dy;
        // The neighbour in direction d looks back along d + 4, wrapped to 0..7: for the west one,
        // d = 6 and (6 + 4) & 7 = 2, its east bit.
        EXPECT_FALSE(map.moves(x, y) & (1 << ((d + 4) & 7))) << "from direction " << d;
    }
}

TEST_F(PassabilityTest, DamagedStairsCannotBeEntered) {
    MapPainter map;
    map.add_logic(201, 201, LOGIC_STAIRS);
    // Damage of 21 shuts the step and 20 opens it, which pins the limit from both sides.
    world_map.damage_layer[size_t(map.tile(201, 201))] = 21;
    map.update_passability();
    EXPECT_FALSE(map.moves(200, 201) & E);
    world_map.damage_layer[size_t(map.tile(201, 201))] = 20;
    // The move flags are stored, not worked out on reading, so a changed damage value shows only
    // after another update.
    map.update_passability();
    EXPECT_TRUE(map.moves(200, 201) & E);
}

TEST_F(PassabilityTest, WallWalksJoinAtAnyHeightButNotOffTheInsideCorner) {
    MapPainter map;
    map.paint(200, 200,
              {
                  "###",
                  "#..",
                  "#..",
              })
        .update_passability();
    // Along the top of the wall.
    EXPECT_TRUE(map.moves(201, 200) & E);
    EXPECT_TRUE(map.moves(200, 201) & S);
    // The corner cell cannot step diagonally down into the yard between its two walls.
    EXPECT_FALSE(map.moves(200, 200) & SE);
    // Ground beside a wall 40 high cannot climb it.
    EXPECT_FALSE(map.moves(201, 201) & N);
}

TEST_F(PassabilityTest, TheBorderOfEveryMapSizeIsNeverEntered) {
    for (int32_t size : {400, 160}) {
        MapPainter map(size);
        map.update_passability();
        // All tiles of the array are visited, whatever the map size, so the part outside the
        // smaller map is checked as well.
        for (int32_t t = 0; t < kTileCount; ++t) {
            const int32_t y = map_rows.tile_row[size_t(t)];
            const bool off = world_map.logic_layer[size_t(t)] & LOGIC_OFF_MAP;
            if (off) {
                ASSERT_EQ(world_map.move_flags_layer[size_t(t)], 0);
                continue;
            }
            for (int32_t d = 0; d < 8; ++d) {
                // Only open steps are followed to their neighbour; off-map tiles have already been
                // passed over above.
                if (!(world_map.move_flags_layer[size_t(t)] & (1 << d))) continue;
                ASSERT_FALSE(world_map.logic_layer[size_t(world_map.neighbour(t, y, d))] &
                             LOGIC_OFF_MAP);
            }
        }
    }
}

}  // namespace

namespace {

// The move flags of every tile, with the bits of the listed (x, y, direction) triples cleared.
std::vector<uint8_t> flags_without(std::initializer_list<std::array<int32_t, 3>> bits) {
    // This is a copy, so it keeps the flags as they were before the call under test changes the
    // layer.
    std::vector<uint8_t> flags(world_map.move_flags_layer.begin(),
                               world_map.move_flags_layer.end());
    for (const auto& [x, y, d] : bits)
        flags[size_t(map_rows.tile_index(x, y))] &= uint8_t(~(1 << d));
    return flags;
}

// The passage row is 200 + 7 / 2 = 203 and its cells run from x = 200 to 206. Each end has one
// step in and one out, which makes four bits in the expected copy.
TEST_F(PassabilityTest, ShuttingAGateClearsExactlyItsTwoPassageSteps) {
    MapPainter map;
    map.update_passability();
    // A gate of side 7 at (200, 200) whose passage runs west to east through row 203.
    const auto expected =
        flags_without({{199, 203, 2}, {200, 203, 6}, {207, 203, 6}, {206, 203, 2}});
    map_search.set_gate_passage(200, 200, 7, 80, true);
    // Comparing the entire layer shows that no flag elsewhere on the map moved.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), world_map.move_flags_layer.begin()));
    map_search.set_gate_passage(200, 200, 7, 80, false);
    EXPECT_EQ(map.moves(199, 203), 0xFF);
    EXPECT_EQ(map.moves(206, 203), 0xFF);
    // Across water the passage stays shut.
    map.fill(203, 199, 203, 199, '~');
    // Nothing calls update_passability after the water is painted, so this call itself has to
    // leave the north step shut. With 0 in place of 80 the passage runs along column 203.
    map_search.set_gate_passage(200, 200, 7, 0, false);
    EXPECT_FALSE(map.moves(203, 200) & N);
}

TEST_F(PassabilityTest, AKeepDoorwayOpensOneWayInAndOut) {
    MapPainter map;
    map.fill(200, 200, 204, 204, 'x').update_passability();
    struct Case {
        int32_t facing;
        int32_t inside_x, inside_y;
        uint8_t inside_bit;
    };
    // Facing 4 opens the north side and 0 the south, opposite to the direction numbers, while 6
    // and 2 open west and east as those numbers read.
    for (const Case& c :
         {Case{4, 202, 200, N}, Case{6, 200, 202, W}, Case{2, 204, 202, E}, Case{0, 202, 204, S}}) {
        map.update_passability();
        map_search.open_doorway(200, 200, 5, c.facing);
        // Equality with a single bit also shows that the doorway's inside cell has no other way
        // out.
        EXPECT_EQ(map.moves(c.inside_x, c.inside_y), c.inside_bit) << c.facing;
    }
}

}  // namespace

namespace {

TEST_F(PassabilityTest, TheStepTestByModeAndMoatFlag) {
    MapPainter map;
    map.paint(200, 200, {".s", "m."}).update_passability();
    // From this tile the sea lies in direction 2, the moat in 4 and open ground in 3. That
    // diagonal passes between sea and moat and is still open, unlike one between two walls.
    const int32_t t = map.tile(200, 200);
    struct Case {
        const char* what;
        int32_t dir, mode, moat_flag;
        bool allowed;
    };
    for (const Case& c :
         {Case{"free mode refuses the sea", 2, 1, 0, false},
          Case{"free mode walks into moat", 4, 1, 0, true},
          Case{"other modes allow anything", 2, 5, 0, true},
          Case{"the move flags refuse the sea", 2, 0, 0, false},
          Case{"and the moat", 4, 0, 0, false}, Case{"unless digging or filling it", 4, 0, 1, true},
          Case{"the move flags allow ground", 3, 0, 0, true}}) {
        // The third argument is the row of the tile, so it has to change along with the tile in
        // the moat checks below.
        EXPECT_EQ(map_search.can_chimp_step(1, t, 200, c.dir, c.mode, c.moat_flag), c.allowed)
            << c.what;
    }
    // Out of the moat onto open ground with the flag, not onto the sea.
    const int32_t moat = map.tile(200, 201);
    EXPECT_TRUE(map_search.can_chimp_step(1, moat, 201, 2, 0, 1));
    EXPECT_FALSE(map_search.can_chimp_step(1, moat, 201, 1, 0, 1));
}

}  // namespace
