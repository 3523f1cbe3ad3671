// View rotation, the preview animation, the brush walk, the emitter tiles and keep clearing.
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "engine/core/random_table.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/world/world_fixture.h"
#include "world/fly_table.h"

namespace view_services_test {

namespace {

using ViewServicesTest = WorldTest;

TEST_F(ViewServicesTest, EachRotationSetsItsDirectionWords) {
    struct Case {
        // The directions run 0 to 7 and follow from the rotation, modulo 8: front is rotation + 3,
        // side_1 + 2, side_2 + 4 and fifth + 5. Rotation 6 thus gives 1, 0, 2 and 3.
        int32_t rotation, front, side_1, side_2, fifth, row_step;
    };
    for (const Case& c : {Case{0, 3, 2, 4, 5, 1}, Case{2, 5, 4, 6, 7, 1}, Case{4, 7, 6, 0, 1, -1},
                          Case{6, 1, 0, 2, 3, -1}}) {
        // Cleared for each case, so the mark checked below comes from this rotation and not from
        // the one before.
        world_map.refresh_mark_layer.fill(0);
        world_map.set_view_rotation(c.rotation);
        EXPECT_EQ(world_map.view_front_dir, c.front) << c.rotation;
        EXPECT_EQ(world_map.view_side_dir_1, c.side_1);
        EXPECT_EQ(world_map.view_side_dir_2, c.side_2);
        EXPECT_EQ(world_map.view_fifth_dir, c.fifth);
        EXPECT_EQ(world_map.view_front_row_step, c.row_step);
        // Ties the row step to the direction table: it is the front direction's dy, so changing
        // one without the other fails here.
        EXPECT_EQ(DIR_OFFSETS[c.front].dy, c.row_step);
        EXPECT_EQ(world_map.refresh_mark_layer[40000], 3) << "every tile is drawn anew";
        EXPECT_EQ(world_map.tile_graphics_request, 1);
    }
    world_map.set_view_rotation(3);
    EXPECT_EQ(world_map.view_front_dir, 1) << "other values leave the words as they were";
}

TEST_F(ViewServicesTest, APendingRotationIsAppliedOnce) {
    world_map.request_view_rotation(4);
    world_map.request_view_rotation(4);
    world_map.apply_pending_rotation();
    EXPECT_EQ(world_map.view_rotation, 4);
    EXPECT_EQ(world_map.pending_view_rotation, kNoPendingRotation);
    // Set behind the request's back: if the rotation to 4 were still pending, the next apply would
    // overwrite this 2.
    world_map.view_rotation = 2;
    world_map.apply_pending_rotation();
    EXPECT_EQ(world_map.view_rotation, 2);
    world_map.request_view_rotation(kNoPendingRotation);
    world_map.apply_pending_rotation();
    EXPECT_EQ(world_map.view_rotation, 2);
}

// The tick's refresh steps, as the game tick runs them after applying the rotation.
void run_tick_refreshers() {
    // The rotation goes first so that the refreshers see what it asks for, and the changed area is
    // reset last, once they have worked from it.
    world_map.apply_pending_rotation();
    world_map.refresh_height_flags();
    world_map.refresh_tile_graphics();
    world_map.refresh_terrain_blend_blocks();
    map_search.reset_changed_area(0);
}

TEST_F(ViewServicesTest, APlayersTurnRedrawsTheViewAndLeavesTheGameAsItWas) {
    // A hill raised without marking its tiles: the level bits and the ground images are those of
    // the flat ground, as they can be on one machine after changes that marked too little.
    run_tick_refreshers();
    const int32_t hill = map_rows.tile_index(200, 200);
    // Heights are written straight into the layer with no mark_changed_area call, which leaves
    // LOGIC_LEVEL on the hill out of date, as the assertion below confirms.
    for (int32_t x = 198; x <= 202; ++x)
        for (int32_t y = 198; y <= 202; ++y)
            world_map.height_layer[size_t(map_rows.tile_index(x, y))] = 60;
    ASSERT_TRUE(world_map.logic_layer[size_t(hill)] & LOGIC_LEVEL);
    // A copy of the whole layer, taken before the turn, to compare tile by tile afterwards.
    const auto logic = world_map.logic_layer;
    const uint16_t flat_ground = world_map.tile_gfx_layer[size_t(hill)];
    // A change of the game's own this tick, marked as every change is.
    const int32_t changed = map_rows.tile_index(150, 150);
    world_map.height_layer[size_t(changed)] = 40;
    map_search.mark_changed_area(2, 150, 150);

    game_session.game_mode = GAME_MODE_SETUP_GAME;
    world_map.request_view_rotation(2);
    run_tick_refreshers();
    EXPECT_EQ(world_map.view_front_dir, 5);
    EXPECT_NE(world_map.tile_gfx_layer[size_t(hill)], flat_ground) << "the view shows the hill";
    // Apart from the marked tile, no logic word may differ, the hill's outdated ones included. The
    // loop stops at the first difference, so one fault does not report thousands of tiles.
    for (int32_t t = 0; t < kTileCount; ++t) {
        if (t == changed || world_map.logic_layer[size_t(t)] == logic[size_t(t)]) continue;
        ADD_FAILURE() << "tile " << t << " changed its logic word in a turn of the view";
        break;
    }
    EXPECT_FALSE(world_map.logic_layer[size_t(changed)] & LOGIC_LEVEL)
        << "the game's own change is refreshed as on every machine";

    // The editor's map is this machine's alone: a turn refreshes it as any change does.
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    world_map.request_view_rotation(4);
    run_tick_refreshers();
    // The hill was never marked, so it is the turn in the editor that finally brings its level bit
    // up to date.
    EXPECT_FALSE(world_map.logic_layer[size_t(hill)] & LOGIC_LEVEL);
}

TEST_F(ViewServicesTest, PreviewBlinksOnTheLocalClockAndCursorsLoop) {
    PreviewAnimation& p = world_map.preview;
    p = {80, 0, 0, 1000};
    int32_t cursor = 164;
    // The clock is 999 past the stored 1000, so the blink stays at 80; at 2000 the full 1000 has
    // passed and it becomes 81. The cursor ignores the clock and moves on each call, from 164 back
    // to 160 and then to 161.
    world_map.tick_preview_animation(1999, cursor);
    EXPECT_EQ(p.blink, 80);
    EXPECT_EQ(cursor, 160);
    world_map.tick_preview_animation(2000, cursor);
    EXPECT_EQ(p.blink, 81);
    EXPECT_EQ(p.phase, 2);
    EXPECT_EQ(cursor, 161);
    p.phase_mode = 5;
    p.phase = 6;
    cursor = 200;
    world_map.tick_preview_animation(2001, cursor);
    EXPECT_EQ(p.phase, 0);
    EXPECT_EQ(cursor, 200) << "values outside the loops stay";
}

TEST_F(ViewServicesTest, TheBrushSpiralsOverSevenBySevenAndStaysAfterItsTable) {
    const int32_t cx = 200, cy = 200;
    // The walk keeps its place in tile and row, so the cells must be asked for in order with the
    // same two variables, starting from the centre.
    int32_t tile = map_rows.tile_index(cx, cy), row = cy;
    std::set<int32_t> seen;
    for (int32_t cell = 0; cell < 37; ++cell) {
        ASSERT_EQ(world_map.next_brush_tile(0, cell, &tile, &row, cx, cy), 1);
        const int32_t x = map_rows.tile_x_in_row(tile, row);
        EXPECT_LE(std::abs(x - cx), 3);
        EXPECT_LE(std::abs(row - cy), 3);
        seen.insert(tile);
    }
    EXPECT_EQ(seen.size(), 37u) << "every cell is a tile of its own";
    const int32_t last = tile;
    // Cell 40 lies past the 37 cells of the walk, so the brush stays on the last tile.
    world_map.next_brush_tile(0, 40, &tile, &row, cx, cy);
    EXPECT_EQ(tile, last);
}

TEST_F(ViewServicesTest, TheBrushNeverStepsOffTheDiamond) {
    // Centres on the outer ring of each corner of the diamond.
    struct Centre {
        int32_t x, y;
    };
    // Each centre lies on the edge of the map, where an unchecked step of up to 3 tiles would
    // leave it; from (200, 0) it could reach row -3.
    for (const Centre& c : {Centre{200, 0}, Centre{0, 199}, Centre{399, 200}, Centre{200, 399}}) {
        int32_t tile = map_rows.tile_index(c.x, c.y), row = c.y;
        for (int32_t cell = 0; cell < 37; ++cell) {
            world_map.next_brush_tile(0, cell, &tile, &row, c.x, c.y);
            ASSERT_GE(tile, 0);
            ASSERT_LT(tile, kTileCount);
            ASSERT_TRUE(is_on_diamond(map_rows.tile_x_in_row(tile, row), row))
                << c.x << "," << c.y << " cell " << cell;
        }
    }
}

TEST_F(ViewServicesTest, TheSearchBrushTakesTheNthTileOfAFourWayFlood) {
    // The flood starts from the centre and the cell number, so unlike the spiral it needs no valid
    // tile or row to begin with.
    int32_t tile = 0, row = 0;
    ASSERT_EQ(world_map.next_brush_tile(1, 1, &tile, &row, 200, 200), 1);
    EXPECT_EQ(tile, map_rows.tile_index(200, 199)) << "first the north neighbour";
    EXPECT_EQ(row, 199);
    const int32_t queued = map_search.queue_write;
    world_map.next_brush_tile(1, 30, &tile, &row, 200, 200);
    EXPECT_EQ(map_search.queue_write, queued) << "the shared queue is left alone";
}

TEST_F(ViewServicesTest, EmittersListWaterfallsAndStopAtAThousand) {
    MapPainter map;
    // 100 by 20 tiles make 2000 emitters, twice what the list takes.
    map.fill(150, 150, 249, 169, '~');
    for (int32_t x = 150; x <= 249; ++x)
        for (int32_t y = 150; y <= 169; ++y)
            world_map.logic2_layer[size_t(map.tile(x, y))] = LOGIC2_EMITTER;
    map.fill(150, 149, 150, 149, '~').set_height(150, 149, 100);
    world_map.collect_emitter_tiles();
    EXPECT_EQ(world_map.emitter_count, 1000);
    EXPECT_EQ(world_map.emitter_tiles[0], map.tile(150, 150));
    EXPECT_EQ(world_map.emitter_kinds[0], 0) << "water more than 80 higher beside it";
    // The third entry is checked because it does not touch the raised tile, whichever way the list
    // runs.
    EXPECT_EQ(world_map.emitter_kinds[2], 1);
}

TEST_F(ViewServicesTest, EmitterTickDrawsTheSecondCursorOnce) {
    // The cursor of the secondary random values must move by one in a tick; a different number of
    // draws would shift the values that later users of the table get.
    const int32_t before = random_table.secondary_cursor;
    world_map.tick_emitter_tiles();
    EXPECT_EQ(random_table.secondary_cursor, before + 1);
    EXPECT_EQ(world_map.emitter_counter, 1);
}

TEST_F(ViewServicesTest, SteamRisesFromEveryEmitterAtItsTileCentre) {
    MapPainter map;
    // A fall (water far above beside it, kind 0) and a still spring (kind 1).
    map.fill(150, 150, 150, 151, '~').fill(180, 150, 180, 150, '~').set_height(150, 150, 100);
    world_map.logic2_layer[size_t(map.tile(150, 151))] = LOGIC2_EMITTER;
    world_map.logic2_layer[size_t(map.tile(180, 150))] = LOGIC2_EMITTER;
    world_map.collect_emitter_tiles();
    ASSERT_EQ(world_map.emitter_count, 2);
    std::set<std::pair<int32_t, int32_t>> risen;  // (x, y) of the steam and whether it rose high
    int32_t spawned = 0;
    for (int32_t tick = 0; tick < 1000; ++tick) {
        world_map.tick_emitter_tiles();
        for (int32_t r = 1; r < kFlyRows; ++r) {
            Fly& f = fly_table.rows[size_t(r)];
            if (f.state == 0 || f.type != FLY_STEAM) continue;
            // Positions count 8 units a tile, and 4 more reach the centre: tile (150, 151) gives x
            // 1204 and y 1212, packed as 1205212.
            risen.insert({f.x * 1000 + f.y, f.step});
            ++spawned;
            // Emptying the row counts each puff once and keeps the table from filling up over the
            // thousand ticks.
            f = {};
        }
    }
    const std::set<std::pair<int32_t, int32_t>> want = {{(8 * 150 + 4) * 1000 + 8 * 151 + 4, 0},
                                                        {(8 * 180 + 4) * 1000 + 8 * 150 + 4, 200}};
    EXPECT_EQ(risen, want) << "at the tiles' centres, the spring's with its long life";
    // Two emitters over 1000 ticks at one in 64 would give about 31, so more than 10 leaves room
    // for the quiet spells.
    EXPECT_GT(spawned, 10) << "about one a tile in 64 ticks, less while the quiet spells run";
}

TEST_F(ViewServicesTest, KeepClearingGrowsTheRadiusOverFortyTicks) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    players.game_state.keep_clearing_countdown = 40;
    std::vector<int32_t> radii;
    // Five ticks more than the countdown, to show that no further radius appears once it has run
    // out.
    for (int32_t tick = 0; tick < 45; ++tick) {
        const int32_t last = world_map.keep_clear_radius;
        world_map.tick_keep_clearing();
        // Only changes are recorded, so a radius held for two ticks, such as the 3 at k = 4 and k
        // = 5, appears once.
        if (world_map.keep_clear_radius != last) radii.push_back(world_map.keep_clear_radius);
    }
    // 30k / 40 for k = 1..40 runs 0, 1, 2, 3, 3, 4, ...: every radius 0..30 clears once.
    std::vector<int32_t> expected(31);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(radii, expected);

    game_session.game_mode = GAME_MODE_COMBAT_CAMPAIGN;
    game_session.current_mission = 1;
    players.game_state.keep_clearing_countdown = 40;
    radii.clear();
    for (int32_t tick = 0; tick < 40; ++tick) {
        const int32_t last = world_map.keep_clear_radius;
        world_map.tick_keep_clearing();
        if (world_map.keep_clear_radius != last) radii.push_back(world_map.keep_clear_radius);
    }
    // The radius left by the first run differs from 0, so the change to 0 is recorded once and the
    // remaining ticks add nothing.
    EXPECT_EQ(radii, std::vector<int32_t>{0}) << "a target of 0 clears once";
}

}  // namespace

}  // namespace view_services_test
