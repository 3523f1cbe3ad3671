// The fly table: rows and their tile chains, saving and loading, ballistic launches and where
// they come down, bounces, fire, and the per-type animation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/section_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "tests/world/world_fixture.h"
#include "world/fly_table.h"
#include "world/veg_table.h"

namespace flies_test {

namespace {

using FliesTest = WorldTest;

constexpr int32_t kGround = 8;  // the painter's plain ground

// The centre of a tile in eighths.
int32_t at(int32_t tile) {
    // A tile is 8 eighths wide and the 4 moves to its middle: tile 200 gives 1604, and 1604 >> 3
    // gives 200 back.
    return tile * 8 + 4;
}

// Spawns with tile coordinates for start and target. By default the fly starts 10 above the ground
// and aims at the ground. The result is the row taken, or 0 when the table refuses the fly.
int32_t spawn(int32_t type, int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t z = kGround + 10,
              int32_t tz = kGround) {
    return fly_table.spawn_fly(0, 1, 0, at(x), at(y), z, at(tx), at(ty), tz, type, 0);
}

// The rows in a tile's chain, head first.
std::vector<int32_t> chain(int32_t x, int32_t y) {
    std::vector<int32_t> rows;
    // Row 0 is no fly and ends the chain. The cap of 10000 makes a chain that loops back on itself
    // end in a failed comparison instead of a test that never returns.
    for (int32_t r = world_map.fly_head_layer[size_t(map_rows.tile_index(x, y))];
         r && rows.size() < 10000; r = fly_table.rows[size_t(r)].next)
        rows.push_back(r);
    return rows;
}

// Runs fly ticks until the row has come down (or at most `limit` ticks); the ticks taken.
int32_t fly_until_down(int32_t row, int32_t limit = 400) {
    // The tick comes before the check, so n is the number of ticks already run. A running impact
    // timer means the fly has landed; the state is checked too, because a fly that ends in water
    // may be gone without a timer. Reaching the limit looks the same as landing on the last tick,
    // so callers check the row itself.
    for (int32_t n = 1; n <= limit; ++n) {
        fly_table.update_flies();
        const Fly& f = fly_table.rows[size_t(row)];
        if (f.impact_timer || f.state != FLY_STATE_ACTIVE) return n;
    }
    return limit;
}

// Every secondary draw gives 0 from here on: fires settle where they are started.
void zero_randoms() {
    random_table.values.fill(0);
    // The current value is cleared along with the table, since a draw that used it before moving
    // on would still see an old number.
    random_table.secondary_value = 0;
}

void run_ticks(int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        fly_table.update_flies();
}

// Counts every row of the type that is not free, which includes flies that are fading or waiting
// to be freed.
int32_t count_type(int32_t type) {
    int32_t n = 0;
    for (const Fly& f : fly_table.rows)
        n += f.state != FLY_STATE_FREE && f.type == type;
    return n;
}

// Works on static functions of FlyTable alone, so it needs neither the world fixture nor a map.
TEST(FlyBallistics, LaunchAnglesAndSpeedsFollowTheArc) {
    struct Case {
        int32_t speed, steps, rise, angle;
    };
    // The lower of the two arcs; an unreachable target gives 45 degrees.
    for (const Case& c : {Case{125, 40, 0, 3}, Case{125, 40, 100, 20}, Case{125, 40, -100, -14},
                          Case{81, 100, 0, 18}, Case{170, 300, 0, 12}, Case{125, 1, 0, 0},
                          Case{125, 80, 60, 11}, Case{50, 200, 0, 45}, Case{125, 0, 0, 45}}) {
        EXPECT_EQ(FlyTable::launch_angle_for_speed(1, c.speed, c.steps, c.rise), c.angle)
            << c.speed << " " << c.steps << " " << c.rise;
    }
    // The reverse question: the angle is fixed and the speed is sought. A speed of 0 means that no
    // speed will do, as with a shot at 90 degrees, which covers no ground, or one at 10 degrees
    // that would have to climb 200.
    struct SpeedCase {
        int32_t angle, steps, rise, speed;
    };
    for (const SpeedCase& c :
         {SpeedCase{30, 100, 0, 67}, SpeedCase{15, 100, 0, 88}, SpeedCase{30, 200, 40, 97},
          SpeedCase{10, 50, -30, 64}, SpeedCase{3, 50, -100, 57}, SpeedCase{10, 100, 200, 0},
          SpeedCase{90, 100, 0, 0}}) {
        EXPECT_EQ(FlyTable::launch_speed_for_angle(3, c.angle, c.steps, c.rise), c.speed)
            << c.angle << " " << c.steps << " " << c.rise;
    }
    // Pairs of angle and expected class. They sit on both sides of two borders, -50 and -49 as
    // well as 5 and 6. An angle past 90 falls back to class 4, the same as a nearly level 5
    // degrees.
    const int32_t classes[][2] = {{-90, 0}, {-50, 0}, {-49, 1}, {-35, 1}, {-17, 2}, {-5, 3}, {5, 4},
                                  {6, 5},   {20, 5},  {35, 6},  {50, 7},  {90, 8},  {91, 4}};
    for (const auto& c : classes)
        EXPECT_EQ(FlyTable::pitch_class(c[0]), c[1]) << c[0];
}

TEST_F(FliesTest, TracesCountStepsAndStopAtHighTiles) {
    MapPainter map;
    // A single rock tile of height 90 in the middle of the row y = 200. The traces along that row
    // fly at height 20 and must meet it; those along other rows pass it by.
    map.fill(205, 200, 205, 200, 'r').set_height(205, 200, 90).add_logic(205, 200, LOGIC_SMALL_VEG);
    FlyTable& t = fly_table;
    // Start and target are the same point, so there is no path to count, and a large fixed value
    // is returned in place of a step count.
    EXPECT_EQ(t.trace_flight_path(at(200), at(200), 20, at(200), at(200), 20, 0), 100000);
    // Ten tiles of 8 eighths each make 80 steps. A blocked path gives 0 instead, so a caller can
    // tell the two apart by the return value alone.
    EXPECT_EQ(t.trace_flight_path(at(200), at(198), 20, at(210), at(198), 20, 0), 80) << "open";
    EXPECT_EQ(t.trace_flight_path(at(200), at(200), 20, at(210), at(200), 20, 0), 0) << "blocked";
    // With the last argument at 1 the same blocked path gives its full length, because obstacles
    // no longer end the trace.
    EXPECT_EQ(t.trace_flight_path(at(200), at(200), 20, at(210), at(200), 20, 1), 80)
        << "counting only";
    EXPECT_EQ(t.check_line_of_flight(at(200), at(200), 20, at(210), at(200), 20), 0);
    // Shot from high above along an axis: clearance at most 28.
    t.trace_flight_path(at(200), at(190), 200, at(210), at(190), 20, 1);
    // The clearance is left in the table by the trace just made, so it has to be read before the
    // next trace replaces it.
    EXPECT_EQ(t.clearance_result, 28);
    t.trace_flight_path(at(200), at(190), 200, at(210), at(195), 20, 1);
    // The same drop from 200 to 20, but 5 tiles off the axis: the cap of 28 is not applied and the
    // result is 100.
    EXPECT_EQ(t.clearance_result, 100);
}

// The rows are filled by writing state and type directly, without linking them to tiles. That is
// enough for the search for a free row, which is all this test looks at.
TEST_F(FliesTest, FullTableRefusesOrEvictsALesserFly) {
    MapPainter map;
    FlyTable& t = fly_table;
    for (int32_t r = kReservedFlyRows; r < kFlyRows; ++r) {
        t.rows[size_t(r)].state = FLY_STATE_ACTIVE;
        t.rows[size_t(r)].type = FLY_ARROW;
    }
    EXPECT_EQ(spawn(FLY_ARROW, 200, 200, 210, 200), 0);
    // The failed search went through to the end of the table and leaves its starting point on the
    // last row.
    EXPECT_EQ(t.free_hint, kFlyRows - 1);
    EXPECT_EQ(spawn(FLY_SMOKE, 200, 200, 200, 200), 0);
    // One row now holds something an arrow may push out. Until here all rows held arrows, and
    // neither another arrow nor smoke could take one.
    t.rows[3000].type = FLY_FIRE;
    EXPECT_EQ(spawn(FLY_ARROW, 200, 200, 210, 200), 3000) << "the fire's row is taken";
    // Markers still find room although the rest of the table is full, because rows 1 to 24 are
    // kept for them. They are handed out in rising order, and row 0 is left out since 0 stands for
    // no fly.
    for (int32_t r = 1; r < kReservedFlyRows; ++r)
        EXPECT_EQ(spawn(FLY_MARKER_KEEP, 200, 200, 200, 200), r);
    EXPECT_EQ(spawn(FLY_MARKER_KEEP, 200, 200, 200, 200), 0) << "markers never leave rows 1-24";
}

// After clearing, the high-water mark stands at the full table, so no row is passed over before
// the next tick counts again. That tick finds nothing and brings the mark and the active count
// down to 0.
TEST_F(FliesTest, ClearingLeavesTheHintsAndTheNextTickRecounts) {
    MapPainter map;
    fly_table.clear_flies();
    EXPECT_EQ(fly_table.high_water, kFlyRows);
    EXPECT_EQ(fly_table.free_hint, kReservedFlyRows);
    fly_table.update_flies();
    EXPECT_EQ(fly_table.high_water, 0);
    EXPECT_EQ(fly_table.active_count, 0);
}

TEST_F(FliesTest, TileChainsHoldEveryFlyAboveTheTile) {
    MapPainter map;
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < 5; ++i)
        rows.push_back(spawn(FLY_SMOKE, 200, 200, 200, 200));
    // A new fly goes in at the head, so the chain runs from the newest to the oldest.
    EXPECT_EQ(chain(200, 200), (std::vector<int32_t>{rows[4], rows[3], rows[2], rows[1], rows[0]}));
    // Frees one row from the middle and then the head. The first needs its neighbour's link
    // changed, the second the tile's own entry.
    fly_table.free_fly(rows[2]);
    fly_table.free_fly(rows[4]);
    EXPECT_EQ(chain(200, 200), (std::vector<int32_t>{rows[3], rows[1], rows[0]}));
    const int32_t marker = spawn(FLY_MARKER_CAMP, 200, 200, 200, 200);
    EXPECT_EQ(world_map.fly_reserved_layer[size_t(map.tile(200, 200))], marker);
    EXPECT_EQ(chain(200, 200).size(), 3u) << "markers keep a chain of their own";
}

TEST_F(FliesTest, FreeingUnlinksFromAnyChainLengthAndFromASelfLink) {
    MapPainter map;
    std::vector<int32_t> rows;
    // The chain is long on purpose: an unlink that gave up after a fixed number of links would
    // leave the freed row hanging at the end.
    for (int32_t i = 0; i < 150; ++i)
        rows.push_back(spawn(FLY_SMOKE, 200, 200, 200, 200));
    // The oldest fly sits 149 links down the chain; freeing it must still splice it out.
    fly_table.free_fly(rows[0]);
    EXPECT_EQ(chain(200, 200).size(), 149u);
    // rows[1] was spawned right after rows[0] and so pointed to it. With rows[0] gone it is the
    // last link and must hold 0.
    EXPECT_EQ(fly_table.rows[size_t(rows[1])].next, 0);
    // A head that links to itself: freed, the head must not go on naming it.
    MapPainter fresh;
    const int32_t row = spawn(FLY_SMOKE, 201, 201, 201, 201);
    // Breaks the chain by hand: the head now names itself as its successor. The tick must end the
    // fly and also clear the tile's entry, or the tile would keep pointing to a free row.
    fly_table.rows[size_t(row)].next = int16_t(row);
    fly_table.update_flies();
    EXPECT_EQ(fly_table.rows[size_t(row)].state, FLY_STATE_FREE);
    EXPECT_EQ(world_map.fly_head_layer[size_t(map.tile(201, 201))], 0);
}

TEST_F(FliesTest, APositionOffTheMapEndsTheFlyBeforeAnyIndex) {
    MapPainter map;
    const int32_t row = spawn(FLY_SMOKE, 200, 200, 200, 200);
    // Positions in eighths: one just below zero on each axis, and 3300, which is tile 412 and lies
    // past the eastern edge.
    for (auto [x, y] : {std::pair{-3, 100}, std::pair{100, -1}, std::pair{3300, 100}}) {
        Fly& f = fly_table.rows[size_t(row)];
        // One row serves all three positions, so each pass takes it off its tile and sets it
        // active again. The pass before has left it waiting to be freed.
        fly_table.unlink_fly_from_tile(row);
        f.state = FLY_STATE_ACTIVE;
        f.x = int16_t(x), f.y = int16_t(y);
        EXPECT_EQ(fly_table.update_fly_tile(row), 0) << x << "," << y;
        // The fly is only marked here and not yet freed. Its tile is set to 0, so nothing can use
        // the bad position as an index.
        EXPECT_EQ(f.state, FLY_STATE_TO_FREE);
        EXPECT_EQ(f.tile, 0);
    }
}

TEST_F(FliesTest, FliesAndTheirChainsAreSavedAndLoaded) {
    MapPainter map;
    const int32_t arrow = spawn(FLY_ARROW, 200, 200, 215, 204);
    const int32_t smoke = spawn(FLY_SMOKE, 190, 190, 190, 190);
    const int32_t marker = spawn(FLY_MARKER_KEEP, 195, 195, 195, 195);
    // A few ticks put the arrow in mid-flight, so the saved row holds moving values and not just
    // those of the spawn.
    run_ticks(3);
    const Fly arrow_row = fly_table.rows[size_t(arrow)];
    ASSERT_TRUE(map.save(path("flies.map")));
    map.paint(0, 0, {});
    world_map.reset_world();
    // Shows that the reset has emptied the table, so what is found after loading can only come
    // from the file.
    EXPECT_EQ(fly_table.rows[size_t(arrow)].state, FLY_STATE_FREE);
    ASSERT_EQ(MapPainter::load(path("flies.map")), SectionError::none);
    // Compares the whole row byte by byte, which covers each field without naming it. A field
    // added to Fly is checked as well.
    EXPECT_EQ(std::memcmp(&fly_table.rows[size_t(arrow)], &arrow_row, sizeof(Fly)), 0);
    EXPECT_EQ(chain(190, 190), std::vector<int32_t>{smoke});
    EXPECT_EQ(world_map.fly_reserved_layer[size_t(map.tile(195, 195))], marker);
    EXPECT_EQ(fly_table.high_water, kFlyRows) << "recounted by the next tick";
}

// The search for a free row starts where the last one ended until the tenth tick resets it; a
// game carried on from a save must take its next fly into the row the unbroken game takes, not
// into one freed below that start.
TEST_F(FliesTest, ASavedGameTakesItsNextFlyWhereTheUnbrokenGameDoes) {
    MapPainter map;
    std::vector<int32_t> smokes;
    // Ten flies in a row, all still in use except the third, which is freed below. That leaves one
    // free row lower than the point where the next search begins.
    for (int32_t i = 0; i < 10; ++i)
        smokes.push_back(spawn(FLY_SMOKE, 190 + i, 190, 190 + i, 190));
    fly_table.free_fly(smokes[2]);
    ASSERT_TRUE(map.save(path("hint.map")));
    const int32_t unbroken = spawn(FLY_SMOKE, 200, 200, 200, 200);
    // The unbroken game takes the row after the last smoke and not the freed one. The loaded game
    // has to make the same choice, which it can do only if the search start is saved with the
    // rows.
    EXPECT_EQ(unbroken, smokes.back() + 1);
    world_map.reset_world();
    ASSERT_EQ(MapPainter::load(path("hint.map")), SectionError::none);
    EXPECT_EQ(spawn(FLY_SMOKE, 200, 200, 200, 200), unbroken);

    // A search start that names no row refuses the file.
    for (const int32_t bad : {-1, kFlyRows}) {
        // The two values lie one step outside the valid rows, 0 to kFlyRows - 1, at either end.
        // Saving writes them as they are; the check is made on loading.
        fly_table.free_hint = bad;
        ASSERT_TRUE(map.save(path("bad_hint.map")));
        EXPECT_EQ(MapPainter::load(path("bad_hint.map")), SectionError::bad_values) << bad;
    }
}

TEST_F(FliesTest, ADamagedFlyRowRefusesTheFile) {
    MapPainter map;
    const int32_t row = spawn(FLY_SMOKE, 190, 190, 190, 190);
    struct Damage {
        const char* what;
        // A plain function pointer is enough, since none of the lambdas in the table captures
        // anything.
        void (*apply)(Fly&);
    };
    const Damage damages[] = {
        {"next", [](Fly& f) { f.next = 7000; }},
        {"tile", [](Fly& f) { f.tile = -5; }},
        {"target", [](Fly& f) { f.target = -1; }},
        {"source", [](Fly& f) { f.source = 12000; }},
        {"healer", [](Fly& f) { f.healer = -2; }},
        {"bound fly", [](Fly& f) { f.bound_fly = 6000; }},
        {"type", [](Fly& f) { f.type = 60; }},
    };
    for (const Damage& d : damages) {
        // The row is damaged only for the length of the save and then put back, so each file
        // carries a single bad field and a refusal can be tied to that field.
        const Fly good = fly_table.rows[size_t(row)];
        d.apply(fly_table.rows[size_t(row)]);
        ASSERT_TRUE(map.save(path("bad.map")));
        fly_table.rows[size_t(row)] = good;
        EXPECT_EQ(MapPainter::load(path("bad.map")), SectionError::bad_values) << d.what;
    }
}

// Each type is shot along a row of tiles over a distance of its own. Since start and target share
// the same y, the landing must be on that row exactly, while along the flight one tile either way
// is allowed.
TEST_F(FliesTest, MissilesComeDownNearTheirTargets) {
    struct Case {
        int32_t type, distance;
    };
    for (const Case& c :
         {Case{FLY_ARROW, 12}, Case{FLY_BOLT, 20}, Case{FLY_HIGH_ARROW, 25},
          Case{FLY_SLING_STONE, 8}, Case{FLY_TREBUCHET_STONE, 40}, Case{FLY_CATAPULT_STONE, 30},
          Case{FLY_MANGONEL_STONE, 15}, Case{FLY_BALLISTA_BOLT, 35}}) {
        MapPainter map;
        const int32_t row = spawn(c.type, 200, 200, 200 + c.distance, 200, kGround + 4);
        ASSERT_NE(row, 0) << c.type;
        fly_until_down(row);
        const Fly& f = fly_table.rows[size_t(row)];
        // Makes sure that the missile has landed; the helper also returns when its tick limit runs
        // out with the missile still in the air.
        EXPECT_NE(f.impact_timer, 0) << c.type;
        EXPECT_LE(std::abs(f.tile_x - (200 + c.distance)), 1) << c.type;
        EXPECT_EQ(f.tile_y, 200) << c.type;
    }
}

TEST_F(FliesTest, WhatAMissileHitsDecidesItsEnd) {
    struct Case {
        char ground;
        int32_t type, state, impact_timer;
        int32_t splashes, chips;
    };
    // Open ground: the arrow sticks for 40 ticks; water: a splash; pitch: it stops at once;
    // a stone on open ground flings chips.
    // The handler has counted the landing timer down once in the tick of the landing; a timer
    // of 1 fades the fly out at once.
    for (const Case& c : {Case{'.', FLY_ARROW, FLY_STATE_ACTIVE, 39, 0, 0},
                          Case{'~', FLY_ARROW, FLY_STATE_TO_FREE, 0, 1, 0},
                          Case{'p', FLY_ARROW, FLY_STATE_FADING, 0, 0, 0},
                          Case{'.', FLY_TREBUCHET_STONE, FLY_STATE_ACTIVE, 39, 0, 5},
                          Case{'~', FLY_TREBUCHET_STONE, FLY_STATE_FADING, 0, 1, 10}}) {
        SCOPED_TRACE(std::string(1, c.ground) + std::to_string(c.type));
        MapPainter map;
        // Pitch has no symbol of its own here, so it is laid as open ground and gets its logic bit
        // in the loop below. The patch reaches 5 tiles to each side of the target, so a slight
        // miss still lands on the ground under test.
        map.fill(215, 195, 225, 205, c.ground == 'p' ? '.' : c.ground);
        if (c.ground == 'p') {
            for (int32_t y = 195; y <= 205; ++y)
                for (int32_t x = 215; x <= 225; ++x)
                    map.add_logic(x, y, LOGIC_PITCH);
        }
        const int32_t row = spawn(c.type, 200, 200, 220, 200, kGround + 4);
        fly_until_down(row);
        const Fly& f = fly_table.rows[size_t(row)];
        EXPECT_EQ(f.state, c.state);
        // An expected timer of 0 is not compared. For those cases the state alone tells how the
        // missile ended.
        if (c.impact_timer) {
            EXPECT_EQ(f.impact_timer, c.impact_timer);
        }
        EXPECT_EQ(count_type(FLY_SPLASH), c.splashes);
        // A lower bound, unlike the exact count of splashes above: a row with 0 chips accepts any
        // number of them.
        EXPECT_GE(count_type(FLY_CHIPS), c.chips);
    }
}

TEST_F(FliesTest, ArrowsPassWallsEarlyAndBounceOffThemLate) {
    struct Case {
        int32_t wall_x;
        bool bounced;
    };
    // One wall stands 3 tiles after the launch and the other 3 tiles before the target, on a
    // flight of 20 tiles.
    for (const Case& c : {Case{203, false}, Case{217, true}}) {
        MapPainter map;
        map.fill(c.wall_x, 190, c.wall_x, 210, '#');
        const int32_t row = spawn(FLY_ARROW, 200, 200, 220, 200, kGround + 4);
        fly_until_down(row);
        const Fly& f = fly_table.rows[size_t(row)];
        // A bounce gives the arrow a new target, so a target that is no longer the one it was shot
        // at shows that the wall turned it.
        EXPECT_EQ(f.target_x != at(220), c.bounced) << c.wall_x;
    }
}

// Follows one fire through its life: lit, renewed by a second start on the same tile, spread to a
// neighbour and burnt out. The draws are fixed at 0 so that the place and time of each step do not
// vary.
TEST_F(FliesTest, FiresStartRenewSpreadAndDie) {
    MapPainter map;
    zero_randoms();
    const int32_t fire = fly_table.start_fire(1, at(200), at(200), kGround, 2);
    ASSERT_NE(fire, 0);
    // A second start on a burning tile returns the row already there, even for another player, and
    // the fire takes the new strength of 5.
    EXPECT_EQ(fly_table.start_fire(2, at(200), at(200), kGround, 5), fire)
        << "renewed, not a second";
    EXPECT_EQ(fly_table.rows[size_t(fire)].strength, 5);
    EXPECT_EQ(count_type(FLY_FIRE), 1);
    run_ticks(20);
    EXPECT_EQ(fly_table.rows[size_t(fire)].spread_count, 1);
    EXPECT_GE(count_type(FLY_FIRE), 2) << "the west neighbour caught";
    // The cap of 3000 ticks lets a fire that never dies fail the check below instead of hanging
    // the test.
    for (int32_t i = 0; i < 3000 && count_type(FLY_FIRE); ++i)
        fly_table.update_flies();
    EXPECT_EQ(count_type(FLY_FIRE), 0) << "every fire burns out";
}

TEST_F(FliesTest, WeakFiresAndCliffsStopTheSpread) {
    struct Case {
        int32_t strength, cliff, fires;
    };
    // Each fire tries one neighbour a start, west first, at one strength less: a fire of 3 makes
    // a row of three.
    for (const Case& c : {Case{1, 0, 1}, Case{3, 0, 3}, Case{3, 40, 1}}) {
        MapPainter map;
        // Any cliff value but 0 lays the same ground, a single low tile inside a high field; the
        // number itself is not used for the heights.
        if (c.cliff) map.fill(190, 190, 210, 210, '5').fill(200, 200, 200, 200, '0');
        zero_randoms();
        ASSERT_NE(fly_table.start_fire(1, at(200), at(200), kGround, c.strength), 0);
        for (int32_t i = 0; i < 60; ++i)
            fly_table.update_flies();
        // A fire of strength 3 lights one of 2, that one lights one of 1, and the last lights
        // nothing: three fires in all. With the cliff around it, the same first fire stays alone.
        EXPECT_EQ(count_type(FLY_FIRE), c.fires) << c.strength << " " << c.cliff;
    }
}

TEST_F(FliesTest, FireTilesAreMarkedByOwnerAndQuenched) {
    MapPainter map;
    const int32_t a = fly_table.start_fire(3, at(200), at(200), kGround, 1);
    const int32_t b = fly_table.start_fire(0, at(210), at(210), kGround, 1);
    fly_table.update_flies();
    fly_table.mark_fire_tiles();
    EXPECT_EQ(fly_table.fire_count, 2) << "a fire of nobody counts";
    // The owner is stored as a bit, player 3 as 1 << (3 - 1) = 4. Several players' fires can so be
    // marked on one tile, and owner 0 has no bit to set.
    EXPECT_EQ(world_map.fire_layer[size_t(fly_table.rows[size_t(a)].tile)], 0x4);
    EXPECT_EQ(world_map.fire_layer[size_t(fly_table.rows[size_t(b)].tile)], 0)
        << "but marks nothing";
    fly_table.quench_fires_on_tile(fly_table.rows[size_t(a)].tile);
    // The fire was lit with strength 1 already, so the change of mode is what shows the quenching
    // here.
    EXPECT_EQ(fly_table.rows[size_t(a)].mode, 2);
    EXPECT_EQ(fly_table.rows[size_t(a)].strength, 1);
}

TEST_F(FliesTest, EachTypeAnimatesAndEndsByItsHandler) {
    struct Case {
        int32_t type;
        int32_t ticks;   // ticks until the row is free again
        int32_t frame0;  // the image after the spawn
    };
    // Step s is reached at tick frame_delay * s + 1 and the row freed the tick after its end:
    // smoke ends at step 71 (delay 1), a dust puff past step 7 (delay 3), a splash past step 15
    // (delay 4).
    for (const Case& c : {Case{FLY_SMOKE, 73, 1}, Case{FLY_DUST, 26, 1}, Case{FLY_SPLASH, 66, 1}}) {
        MapPainter map;
        const int32_t row = spawn(c.type, 200, 200, 200, 200);
        EXPECT_EQ(fly_table.rows[size_t(row)].frame, c.frame0) << c.type;
        int32_t n = 0;
        while (fly_table.rows[size_t(row)].state != FLY_STATE_FREE && n < 1000) {
            fly_table.update_flies();
            ++n;
        }
        // Worked out from the rule above: smoke reaches step 71 at tick 72 and is free at 73. Dust
        // passes step 7 at tick 3 * 8 + 1 = 25 and is free at 26. A splash passes step 15 at tick
        // 4 * 16 + 1 = 65 and is free at 66.
        EXPECT_EQ(n, c.ticks) << c.type;
    }
}

TEST_F(FliesTest, ADustPuffWaitsAndACuredCloudDissolves) {
    MapPainter map;
    // The last argument, -10, holds the puff back. Its image stays at 0 for the nine ticks checked
    // below, and two ticks later it must be visible.
    const int32_t dust =
        fly_table.spawn_fly(0, 0, 0, at(200), at(200), 10, at(200), at(200), 10, FLY_DUST, -10);
    for (int32_t i = 0; i < 9; ++i) {
        fly_table.update_flies();
        EXPECT_EQ(fly_table.rows[size_t(dust)].frame, 0) << "invisible while waiting";
    }
    fly_table.update_flies();
    fly_table.update_flies();
    EXPECT_NE(fly_table.rows[size_t(dust)].frame, 0);

    const int32_t cloud = spawn(FLY_DISEASE, 205, 205, 205, 205);
    fly_table.update_flies();
    // Moved on by hand to 8 steps before 1024, which saves running through the cloud's long life
    // to see its end.
    fly_table.rows[size_t(cloud)].step = 1016;
    int32_t n = 0;
    while (fly_table.rows[size_t(cloud)].state != FLY_STATE_FREE && n < 100) {
        fly_table.update_flies();
        ++n;
    }
    EXPECT_EQ(n, 8 * 4 + 1) << "eight steps of four ticks, then freed";
}

TEST_F(FliesTest, ABrazierWithNothingToStandOnGoesAndRefundsItsGoldInTestPlay) {
    // The costs have to be loaded before they are asked for in the next lines.
    structure_table.load_cost_table();
    int32_t stone = 0, gold = 0;
    structure_table.get_build_kind_costs(148, stone, gold);
    // Without a real price, a refund could not be told from no refund at all.
    ASSERT_GT(gold, 0);
    net_session.local_slot = 1;
    struct Case {
        int32_t game_mode, refund;
    };
    for (const Case& c : {Case{GAME_MODE_EDITOR_PLAY, gold}, Case{GAME_MODE_MAP_PLAY, 0}}) {
        MapPainter map;
        game_session.game_mode = c.game_mode;
        // The purse starts empty in each case, so the gold found afterwards is the refund and
        // nothing else.
        players[1].goods[GOODS_GOLD] = 0;
        // The brazier is set on bare ground at ground height, with no wall or building under it,
        // which is what makes it go within two ticks.
        const int32_t row = spawn(FLY_BRAZIER, 200, 200, 200, 200, kGround, kGround);
        ASSERT_NE(row, 0);
        run_ticks(2);
        EXPECT_NE(fly_table.rows[size_t(row)].state, FLY_STATE_ACTIVE) << c.game_mode;
        EXPECT_EQ(players[1].goods[GOODS_GOLD], c.refund) << c.game_mode;
    }
}

TEST_F(FliesTest, AFallenNetworkLordsFlagFliesWildOnceTheComputerHasHisSeat) {
    struct Case {
        int32_t net_mode, computer, lord_killed, mode;
    };
    // All three conditions must hold together: a network game, a computer in the seat and the lord
    // killed. Each of the other rows drops exactly one of them, and the flag must then stay in
    // mode 0.
    for (const Case& c : {Case{NET_MODE_NETWORK, 1, 1, 3}, Case{NET_MODE_NETWORK, 1, 0, 0},
                          Case{NET_MODE_NETWORK, 0, 1, 0}, Case{NET_MODE_SINGLE, 1, 1, 0}}) {
        MapPainter map;
        map.fill(200, 200, 200, 200, '#');
        veg_table.wind = {};  // calm: flags follow a wind of 0
        net_session.net_mode = c.net_mode;
        net_session.slot_player_ids[2] = kNoPlayerId;
        net_session.computer_slots[2] = c.computer;
        players[2].lord_killed = c.lord_killed;
        const int32_t row =
            fly_table.spawn_fly(0, 2, 2, at(200), at(200), 60, at(200), at(200), 60, FLY_FLAG_1, 0);
        ASSERT_NE(row, 0);
        run_ticks(200);  // past the end of the first frame table
        EXPECT_EQ(fly_table.rows[size_t(row)].mode, c.mode)
            << c.net_mode << " " << c.computer << " " << c.lord_killed;
    }
    // The net mode outlives this test, so it is set back to single play.
    net_session.net_mode = NET_MODE_SINGLE;
}

TEST_F(FliesTest, ASeagullsCentreWandersOverTheSeaNeverInland) {
    MapPainter map;
    map.fill(200, 150, 240, 250, 's');
    const int32_t rec = fly_table.add_circling_fly(at(210), at(200));
    ASSERT_NE(rec, 0);
    CirclingRecord& c = fly_table.circling[size_t(rec)];
    int32_t wanders = 0;
    for (int32_t i = 0; i < 40; ++i) {
        // With no steps left and one tick on the timer, the next update has to pick a new place to
        // wander to. Every pass thus tests one fresh choice.
        c.wander_steps = 0;
        c.wander_timer = 1;
        fly_table.update_circling_fly(rec);
        const int32_t tx = c.wander_x >> 3, ty = c.wander_y >> 3;
        // Ends the test before the layer is read below, as a tile outside the play area must not
        // be used to look up its ground.
        ASSERT_TRUE(map_rows.is_tile_in_play_area(tx, ty));
        EXPECT_NE(world_map.logic_layer[size_t(map.tile(tx, ty))] & LOGIC_SEA, 0u)
            << "wander " << i << " to " << tx << "," << ty;
        wanders += c.wander_steps > 0;
        c.centre_x = c.wander_x, c.centre_y = c.wander_y;  // as if it had flown there
    }
    // Without this, a bird that never left its place would pass every check in the loop, since its
    // first tile is sea too.
    EXPECT_GT(wanders, 20) << "it does move on";
    // Over land with no sea beside it the bird stays where it circles.
    MapPainter land;
    const int32_t inland = fly_table.add_circling_fly(at(100), at(200));
    ASSERT_NE(inland, 0);
    CirclingRecord& d = fly_table.circling[size_t(inland)];
    d.wander_steps = 0;
    d.wander_timer = 1;
    fly_table.update_circling_fly(inland);
    // The place it wanders to is its own tile, so the bird goes on circling where it was put.
    EXPECT_EQ(d.wander_x >> 3, 100);
    EXPECT_EQ(d.wander_y >> 3, 200);
}

}  // namespace

}  // namespace flies_test
