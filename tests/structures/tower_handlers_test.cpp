// The towers' look, run through the structure tick.
#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"

namespace tower_handlers_test {

namespace {

// Checks how a tower's drawn look follows its damage, the men on it and the view rotation. Each
// test places a finished tower at (200, 200), sets the fields that drive the look by hand, ticks,
// and reads back the frame fields or the tile flags. The manning countdown and the creation flag
// carry over from tick to tick, so the order of ticks and assignments matters.
constexpr int32_t kX = 200, kY = 200;

class TowerTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        structure_table.row_limit = kStructureRows;
    }

    // Clears the creation flag, so that placing the tower does not itself count as a creation in
    // the first tick.
    static int32_t tower(int32_t type, int32_t side) {
        const int32_t row = place(1, type, kX, kY, side);
        structure_table[row].state = STRUCT_STATE_FINISHED;
        structure_table.created_this_tick = 0;
        return row;
    }

    // Counts the cracks on show. Their eight slots are spread over unrelated-looking fields, with
    // slot 0 in extra_frame[4], and a slot holding 0 is empty.
    static int32_t marks_shown(const Structure& s) {
        const int32_t slots[] = {s.extra_frame[4], s.extra_frame[5], s.extra_frame[6],
                                 s.extra_frame[7], s.extra_frame[8], s.flag_step,
                                 s.flag_frame,     s.top_frame};
        int32_t n = 0;
        for (int32_t v : slots)
            n += v != 0;
        return n;
    }

    // The footprint cells, numbered row by row, whose top-cell flag is set.
    static std::vector<int32_t> top_cells(int32_t side) {
        std::vector<int32_t> cells;
        for (int32_t cell = 0; cell < side * side; ++cell) {
            // Cell numbers run along x first: with side 4, cell 7 is the tile at x + 3, y + 1.
            const int32_t t = map_rows.tile_index(kX + cell % side, kY + cell / side);
            if (world_map.tile_flags16_layer[size_t(t)] & 0x10) cells.push_back(cell);
        }
        return cells;
    }
};

TEST_F(TowerTest, ACrackShowsForEveryNinthOfTheHitPointsLostUpToEight) {
    const int32_t row = tower(STRUCT_TOWER3, 5);
    Structure& s = structure_table[row];
    // A ninth is 100 points here, and a started ninth counts in full: 1 point lost shows one
    // crack, 100 still one, 101 two. At 0 hit points the ninth crack is cut off at eight.
    s.max_hit_points = 900;
    s.random = 0;
    struct Case {
        int16_t hp;
        int32_t marks;
    };
    for (const Case c : {Case{900, 0}, Case{899, 1}, Case{800, 1}, Case{799, 2}, Case{450, 5},
                         Case{101, 8}, Case{100, 8}, Case{0, 8}}) {
        SCOPED_TRACE(c.hp);
        s.hit_points = c.hp;
        tick();
        EXPECT_EQ(marks_shown(s), c.marks);
    }
    // The tower's random word chooses where the cracks go and how they look.
    s.random = 0x305;
    // 101 points lost give two cracks, in neighbouring slots and with consecutive frames.
    s.hit_points = 799;
    tick();
    EXPECT_EQ(s.extra_frame[7], 6);  // slot 3: frame 5 + 1
    EXPECT_EQ(s.extra_frame[8], 7);  // slot 4: frame 6 + 1
    EXPECT_EQ(s.layer_frame[0], 4);
    EXPECT_EQ(s.rally_x, kX + 2);
}

TEST_F(TowerTest, AMannedTowerKeepsItsLookUntilTheHundredTickRecheck) {
    struct Case {
        int32_t type, side, manned_top, empty_top;
    };
    for (const Case c : {Case{STRUCT_TOWER1, 3, 126, 124}, Case{STRUCT_TOWER4, 6, 0, 122}}) {
        SCOPED_TRACE(c.type);
        SetUp();
        Structure& s = structure_table[tower(c.type, c.side)];
        // The first value says manned, the second counts down to the recheck. For 99 ticks the
        // look stays although nobody is there; the hundredth looks, finds no one and clears it.
        s.tower_engine = {1, 100};  // a man stepped on and has left again
        for (int32_t i = 0; i < 99; ++i)
            tick();
        EXPECT_EQ(s.extra_frame[1], c.manned_top);
        tick();
        EXPECT_EQ(s.tower_engine[0], 0);
        EXPECT_EQ(s.extra_frame[1], c.empty_top);
        // A man standing there keeps it manned through the rechecks.
        const int32_t man =
            chimp_table.create_chimp(1, 1, (kX + 1) * 8, (kY + 1) * 8, 8, CHIMP_ARCHER);
        chimp_table.relink_chimp_tile(man);
        s.tower_engine = {1, 100};
        // 250 ticks cover two rechecks, at 100 and 200, so the man must be found both times.
        for (int32_t i = 0; i < 250; ++i)
            tick();
        EXPECT_EQ(s.tower_engine[0], 1);
        EXPECT_EQ(s.extra_frame[1], c.manned_top);
    }
}

TEST_F(TowerTest, TopCellsFollowTheRotationOnlyInATickWithACreation) {
    struct Case {
        int32_t type, side;
        std::vector<int32_t> cells[4];
    };
    // Each list holds two adjoining edges of the footprint without their corners, and a rotation
    // step moves on to the next pair. For side 4, cells 1 and 2 are the top row and 4 and 8 the
    // left column; one step later 7 and 11, the right column, replace the left.
    const Case cases[] = {
        {STRUCT_TOWER2, 4, {{1, 2, 4, 8}, {1, 2, 7, 11}, {7, 11, 13, 14}, {4, 8, 13, 14}}},
        {STRUCT_TOWER3,
         5,
         {{1, 2, 3, 5, 10, 15},
          {1, 2, 3, 9, 14, 19},
          {9, 14, 19, 21, 22, 23},
          {5, 10, 15, 21, 22, 23}}},
        {STRUCT_TOWER4,
         6,
         {{1, 2, 3, 4, 6, 12, 18, 24},
          {1, 2, 3, 4, 11, 17, 23, 29},
          {11, 17, 23, 29, 31, 32, 33, 34},
          {6, 12, 18, 24, 31, 32, 33, 34}}},
        {STRUCT_TOWER5,
         6,
         {{1, 2, 3, 4, 6, 12, 18, 24},
          {1, 2, 3, 4, 11, 17, 23, 29},
          {11, 17, 23, 29, 31, 32, 33, 34},
          {6, 12, 18, 24, 31, 32, 33, 34}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SetUp();
        tower(c.type, c.side);
        for (int32_t r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            // From the second round on these are the cells of the previous rotation, so an
            // unchanged result shows that turning the view alone does not move them.
            const std::vector<int32_t> before = top_cells(c.side);
            world_map.view_rotation = 2 * r;
            tick();
            EXPECT_EQ(top_cells(c.side), before);  // no creation: the marks stay
            // Set anew in each round: the tick has to clear the flag itself, or the next round's
            // first tick would already move the marks.
            structure_table.created_this_tick = 1;
            tick();
            EXPECT_EQ(top_cells(c.side), c.cells[r]);
        }
    }
}

}  // namespace

}  // namespace tower_handlers_test
