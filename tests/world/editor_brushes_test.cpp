// The editor's height, reset and terrain brushes, the moat tool and the region flood on painted
// maps.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/chore.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/world/world_fixture.h"
#include "world/logic_bits.h"

namespace editor_brushes_test {

namespace {

using EditorBrushesTest = WorldTest;

// Reads the height straight from world_map; the painter only turns x and y into a tile index. It
// therefore shows whatever the last brush call left behind, with no refresh needed in between.
int32_t height_at(const MapPainter& map, int32_t x, int32_t y) {
    return world_map.height_layer[size_t(map.tile(x, y))];
}

// Each case lays one symbol on a single tile, gives it a starting height and runs one brush call
// with a signed step. Sea and moat are asked to rise from the top of their range, so a missing
// clamp would show as 1 or 21.
TEST_F(EditorBrushesTest, RaiseAndLowerKeepEachKindOfGroundInItsRange) {
    struct Case {
        char symbol;
        int32_t height, step, expected;
    };
    for (const Case c : {
             Case{'.', 8, 1, 9},      // plain ground rises by one
             Case{'.', 128, 1, 128},  // and stops at the top of its range
             Case{'.', 8, -1, 8},     // it never sinks below 8
             Case{'s', 0, 1, 0},      // sea is held at 0
             Case{'m', 20, 1, 20},    // a dug moat stays within 0..20
         }) {
        SCOPED_TRACE(c.symbol);
        MapPainter map(400);
        // The view is given a length of 1 because the symbol is a lone char with no terminating
        // zero. Built from the pointer alone it would read on into the fields that follow.
        map.paint(200, 200, {std::string_view(&c.symbol, 1)});
        // Set after painting, so that the brush starts from the case's height and not from the one
        // that comes with the symbol.
        map.set_height(200, 200, c.height);
        // The target mode is a field of world_map and not an argument of the brush, so each test
        // sets it before its first brush call.
        world_map.brush_target_mode = 2;
        world_map.brush_height(map.tile(200, 200), 200, 1, c.step);
        EXPECT_EQ(height_at(map, 200, 200), c.expected);
    }
}

// A wall stands one step from the centre, well inside the diamond. The test checks both that the
// brush passes over it and that the brush ends exactly at its radius.
TEST_F(EditorBrushesTest, TheBrushLeavesWallsAndStructuresAndCoversItsDiamond) {
    MapPainter map(400);
    map.fill(196, 196, 204, 204, '.');
    map.paint(201, 200, {"#"});
    // Read before the brush runs, so the test does not depend on which height the painter gives a
    // wall.
    const int32_t wall = height_at(map, 201, 200);
    world_map.brush_target_mode = 0;
    world_map.brush_height(map.tile(200, 200), 200, 3, 1);  // 13 tiles: radius 2
    EXPECT_EQ(height_at(map, 200, 200), 9);
    EXPECT_EQ(height_at(map, 200, 202), 9) << "two steps south is inside";
    EXPECT_EQ(height_at(map, 200, 203), 8) << "three steps is outside";
    EXPECT_EQ(height_at(map, 201, 200), wall) << "walls keep their height";
}

// The larger sizes reach past the 37 tiles of the fixed step pattern.
TEST_F(EditorBrushesTest, EveryBrushSizeCoversItsWholeDiamond) {
    // Radius by brush size. The steps are uneven: the radius grows by one up to size 5 and by two
    // for sizes 6 and 7. Size 5 covers 41 tiles and is the first to need more than 37.
    struct Case {
        int32_t size, radius;
    };
    for (const Case c : {Case{3, 2}, Case{4, 3}, Case{5, 4}, Case{6, 6}, Case{7, 8}}) {
        // The terrain brush and the height brush must cover the same diamond for the same size, so
        // every size goes through both.
        for (const bool paint : {true, false}) {
            SCOPED_TRACE(std::to_string(c.size) + (paint ? " paint" : " raise"));
            MapPainter map(400);
            // The plain reaches 10 tiles from the centre each way. The largest radius is 8, which
            // leaves a margin of two tiles in which a brush that spreads too far would be counted
            // as outside.
            map.fill(190, 190, 210, 210, '.');
            const int32_t centre = map.tile(200, 200);
            world_map.brush_target_mode = 0;
            if (paint)
                world_map.brush_terrain_kind(1, centre, 200, c.size, 0, LOGIC2_FERTILE_2);
            else
                world_map.brush_height(centre, 200, c.size, 1);
            int32_t covered = 0, outside = 0;
            for (int32_t y = 190; y <= 210; ++y)
                for (int32_t x = 190; x <= 210; ++x) {
                    const size_t t = size_t(map.tile(x, y));
                    // Skips tiles the brush left alone: when painting, those without the new
                    // ground kind, and when raising, those still at the plain height of 8.
                    if (paint ? world_map.logic2_layer[t] != LOGIC2_FERTILE_2
                              : world_map.height_layer[t] == 8)
                        continue;
                    ++covered;
                    // The brush is a diamond, so distance is the sum of the x and y offsets. The
                    // tile at (202, 201) is 3 steps away and would count as outside for a radius
                    // of 2.
                    outside += std::abs(x - 200) + std::abs(y - 200) > c.radius ? 1 : 0;
                }
            // A diamond of radius r holds 1 + 2r(r + 1) tiles: 13 for radius 2, 145 for radius 8.
            // The right total together with no tile outside leaves no room for a gap inside the
            // diamond.
            EXPECT_EQ(covered, 1 + 2 * c.radius * (c.radius + 1));
            EXPECT_EQ(outside, 0);
        }
    }
}

// The flood picks centres by region and step count, but the brush laid on each centre does not ask
// for the region. That is why ground just beyond the river may rise although no centre lies there.
TEST_F(EditorBrushesTest, TheFloodRaisesItsOwnRegionWithinTheLimitOnly) {
    MapPainter map(400);
    map.fill(180, 180, 220, 220, '.');
    map.fill(203, 0, 203, 399, '~');  // a river splits the map
    // Regions must be worked out after the river is painted, since the check below and the flood
    // both depend on the river dividing them.
    map.update_passability();
    // An assertion that ends the test: if both banks shared one region, the heights expected below
    // would say nothing about the flood.
    ASSERT_NE(map.region(200, 200), map.region(206, 200));
    world_map.brush_target_mode = 0;
    // Centres are the region's tiles within 10 steps; each raises a brush of radius 3.
    map_search.editor_flood_height(200, 200, 10);
    EXPECT_GT(height_at(map, 200, 200), 8);
    // The last column before the river is 202, and a brush of radius 3 on it reaches 205. A centre
    // on the far bank would have raised 206 as well.
    EXPECT_GT(height_at(map, 205, 200), 8) << "a brush reaches over the river's edge";
    EXPECT_EQ(height_at(map, 206, 200), 8) << "but no centre lies across the river";
    // Raising 188 takes a centre at 191, three tiles further east. A centre at 190 would raise 187
    // too, so these two lines pin down where the flood ends in the west.
    EXPECT_GT(height_at(map, 188, 200), 8);
    EXPECT_EQ(height_at(map, 187, 200), 8) << "beyond the step limit and the brush";
    EXPECT_EQ(world_map.tile_graphics_request, 1);

    map_search.editor_flood_height(500, 500, 2);  // off the map: nothing happens
}

// An expected kind of 0 means that the brush must pass over the tile, and a height of -1 means
// that it must stay as painted. The other rows give the kind and the height the brush leaves.
TEST_F(EditorBrushesTest, PaintingAGroundKindSkipsWhatIsNotOpenGround) {
    struct Case {
        char symbol;
        int32_t kind;
        uint8_t expected;
        int32_t height;
    };
    for (const Case c : {
             Case{'.', LOGIC2_FERTILE_3, LOGIC2_FERTILE_3, 8},
             Case{'.', LOGIC2_TAN, LOGIC2_TAN, 0},  // tan ground lies at height 0
             Case{'~', LOGIC2_FERTILE_3, 0, -1},    // water, sea, moat and ford keep theirs
             Case{'s', LOGIC2_FERTILE_3, 0, -1}, Case{'m', LOGIC2_FERTILE_3, 0, -1},
             Case{'=', LOGIC2_FERTILE_3, 0, -1},
             Case{'#', LOGIC2_FERTILE_3, 0, -1},  // so do walls, buildings and trees
             Case{'B', LOGIC2_FERTILE_3, 0, -1}, Case{'T', LOGIC2_FERTILE_3, 0, -1},
             Case{'.', 4, 0, -1},  // plateau kinds are the plateau brush's
         }) {
        SCOPED_TRACE(std::string(1, c.symbol) + " " + std::to_string(c.kind));
        MapPainter map(400);
        map.paint(200, 200, {std::string_view(&c.symbol, 1)});
        // Cleared by hand so that a kind left by the painter cannot pass for one the brush wrote.
        // After this, 0 can only mean that the tile was skipped.
        world_map.logic2_layer[size_t(map.tile(200, 200))] = 0;
        const int32_t before = height_at(map, 200, 200);
        // The flag argument is 0 and only the kind is given, which makes this a call that paints a
        // ground kind and no terrain bit.
        world_map.brush_terrain_kind(1, map.tile(200, 200), 200, 1, 0, c.kind);
        EXPECT_EQ(world_map.logic2_layer[size_t(map.tile(200, 200))], c.expected);
        EXPECT_EQ(height_at(map, 200, 200), c.height < 0 ? before : c.height);
    }
}

// The mirror of the test above: here the flag picks a terrain bit, and the ground under it decides
// whether the bit is taken, replaces what was there or is refused. A refused case must keep both
// its logic bits and its height.
TEST_F(EditorBrushesTest, TerrainBitsArePaintedOnlyWhereTheirGroundAllows) {
    struct Case {
        const char* name;
        char symbol;
        uint32_t flag;
        int32_t kind;
        uint32_t logic;  // the tile's logic bits afterwards
        int32_t height;  // -1 unchanged
    };
    for (const Case c : {
             Case{"sea on open ground", '.', LOGIC_SEA, 0, LOGIC_SEA, 0},
             Case{"sea over a building", 'B', LOGIC_SEA, 0, LOGIC_STRUCTURE, -1},
             Case{"water sinks 8 below its base", '.', LOGIC_WATER, 0, LOGIC_WATER, 0},
             Case{"water of a kind only over water", '.', LOGIC_WATER, LOGIC2_FERTILE_2, 0, -1},
             Case{"a ford replaces water", '~', LOGIC_FORD, 0, LOGIC_FORD, 0},
             Case{"marsh", 'r', LOGIC_DARK_GROUND, 0, LOGIC_DARK_GROUND, 8},
             Case{"pitch only on marsh", '.', LOGIC_PITCH_GROUND, 0, 0, -1},
             Case{"iron replaces rocks", 'r', LOGIC_IRON, 0, LOGIC_IRON, -1},
             Case{"no iron at sea", 's', LOGIC_IRON, 0, LOGIC_SEA, -1},
             Case{"no rocks in water", '~', LOGIC_ROCKS, 0, LOGIC_WATER, -1},
             Case{"rocks at sea stay at 0", 's', LOGIC_ROCKS, 0, LOGIC_SEA | LOGIC_ROCKS, 0},
             Case{"bit 0x40 only at sea", '.', LOGIC_UNUSED_40, 0, 0, -1},
             Case{"bit 0x40 added to sea", 's', LOGIC_UNUSED_40, 0, LOGIC_SEA | LOGIC_UNUSED_40,
                  -1},
         }) {
        SCOPED_TRACE(c.name);
        MapPainter map(400);
        map.paint(200, 200, {std::string_view(&c.symbol, 1)});
        const size_t t = size_t(map.tile(200, 200));
        const int32_t before = height_at(map, 200, 200);
        world_map.brush_terrain_kind(1, int32_t(t), 200, 1, int32_t(c.flag), c.kind);
        // The off-map bit is masked out, so the comparison sees only the bits that painting is
        // about. The expected value is the full set and not just the new bit, which also catches
        // old ground that should have been replaced.
        EXPECT_EQ(world_map.logic_layer[t] & ~LOGIC_OFF_MAP, c.logic);
        EXPECT_EQ(height_at(map, 200, 200), c.height < 0 ? before : c.height);
    }
    // Pitch ground lies on marsh and keeps it.
    MapPainter map(400);
    const int32_t t = map.tile(200, 200);
    // Marsh has to come first: as the table shows, pitch painted on open ground is refused.
    world_map.brush_terrain_kind(1, t, 200, 1, int32_t(LOGIC_DARK_GROUND), 0);
    world_map.brush_terrain_kind(1, t, 200, 1, int32_t(LOGIC_PITCH_GROUND), 0);
    EXPECT_EQ(world_map.logic_layer[size_t(t)], LOGIC_DARK_GROUND | LOGIC_PITCH_GROUND);
}

// The same call is made in both modes on a rocky, owned tile. The kind is painted either way, but
// only in the editor are the rocks and the owner wiped first; in a running game both must survive.
TEST_F(EditorBrushesTest, TheEditorResetsTheGroundBeforePaintingAKind) {
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "editor" : "game");
        game_session.game_mode = editor ? GAME_MODE_MAP_EDITOR : GAME_MODE_MAP_PLAY;
        MapPainter map(400);
        map.paint(200, 200, {"r"});
        const size_t t = size_t(map.tile(200, 200));
        // Any owner but 0 will do here, since 0 is what the editor's reset leaves.
        world_map.owner_layer[t] = 3;
        world_map.brush_terrain_kind(1, int32_t(t), 200, 1, 0, LOGIC2_FERTILE_3);
        EXPECT_EQ(world_map.logic2_layer[t], LOGIC2_FERTILE_3);
        EXPECT_EQ(world_map.logic_layer[t] & LOGIC_ROCKS, editor ? 0u : LOGIC_ROCKS);
        EXPECT_EQ(world_map.owner_layer[t], editor ? 0 : 3);
    }
}

// The calls build on each other: mark, unmark, dig, fill, then mark again with an enemy near. Each
// step starts from the state the last one left, so they cannot be reordered without changing the
// expected counts.
TEST_F(EditorBrushesTest, TheMoatToolMarksDigsAndFillsTheThreeByThree) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    MapPainter map(400);
    const int32_t centre = map.tile(200, 200);
    // The moat flag selects the tool and the kind selects what it does: 0 marks sites, 1 removes
    // them, 2 digs at once and 3 fills in again. The size is 0, yet the tool works on a three by
    // three block.
    const auto moat_tool = [&](int32_t kind) {
        world_map.brush_terrain_kind(1, centre, 200, 0, int32_t(LOGIC_MOAT), kind);
    };
    // Counts over five by five tiles, one ring more than the tool covers, so that a mark placed
    // outside the block would raise the count above 8.
    const auto count = [&](uint32_t bit) {
        int32_t n = 0;
        for (int32_t y = 198; y <= 202; ++y)
            for (int32_t x = 198; x <= 202; ++x)
                n += (world_map.logic_layer[size_t(map.tile(x, y))] & bit) != 0;
        return n;
    };
    // Sites are taken up to height 12, so this corner is refused and each full pass changes 9 - 1
    // = 8 tiles.
    world_map.height_layer[size_t(map.tile(201, 201))] = 13;  // too high to dig
    moat_tool(0);
    EXPECT_EQ(count(LOGIC_MOAT_SITE), 8);
    EXPECT_NE(world_map.find_player_moat_site(centre, 1), 0);
    moat_tool(1);
    EXPECT_EQ(count(LOGIC_MOAT_SITE), 0);
    // Unmarking must remove the site records as well as the marks on the tiles, or diggers would
    // still be sent to a tile that shows no site.
    EXPECT_EQ(world_map.find_moat_site(centre), 0);
    // Digging needs no marks beforehand: the step above has just removed them all, and 8 tiles
    // still turn into moat.
    moat_tool(2);
    EXPECT_EQ(count(LOGIC_MOAT), 8);
    EXPECT_EQ(height_at(map, 200, 200), 0);
    moat_tool(3);
    EXPECT_EQ(count(LOGIC_MOAT), 0);
    // Filling brings the ground back to the plain height of 8 from the moat's 0.
    EXPECT_EQ(height_at(map, 200, 200), 8);
    EXPECT_EQ(world_map.find_moat_site(centre), 0);

    // An enemy soldier 20 tiles off stops the tool in a game, not in the editor.
    for (int32_t p = 0; p <= 8; ++p)
        players.game_state.team_of_player[size_t(p)] = p;
    // The soldier belongs to player 2, while the tool works for player 1. The loop above put every
    // player in a team of his own, which makes the two enemies.
    const int32_t enemy = chimp_table.create_chimp(2, 2, 0, 0, 8, CHIMP_ARCHER);
    chimp_table.put_chimp_on_tile(enemy, 220, 200, 8);
    chimp_table[enemy].status = CHIMP_STATUS_ALIVE;
    // Rebuilt after the archer is placed and alive, as no tick runs here to do it. A list made
    // earlier would not hold him, and the tool would find no enemy.
    chimp_table.rebuild_player_enemy_list(1);
    moat_tool(0);
    EXPECT_EQ(count(LOGIC_MOAT_SITE), 0);
    // Only the mode changes; the archer stays where he is. The 8 marks that follow therefore come
    // from the editor ignoring him.
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    moat_tool(0);
    EXPECT_EQ(count(LOGIC_MOAT_SITE), 8);
}

// A lord's castle plan marks its moat tile by tile: a site the diggers look for carries the
// tile's mark, and ground a moat cannot take gets neither.
TEST_F(EditorBrushesTest, ASingleMoatMarkTakesOnlyFreeLowGround) {
    struct Case {
        const char* name;
        char symbol;
        int32_t height;  // -1 as painted
        bool marked;
    };
    for (const Case c : {
             Case{"open ground", '.', -1, true},
             Case{"the highest ground a moat takes", '.', 12, true},
             Case{"too high", '.', 13, false},
             Case{"water", '~', -1, false},
             Case{"sea", 's', -1, false},
             Case{"a building", 'B', -1, false},
             Case{"a tree", 'T', -1, false},
             Case{"a dug moat", 'm', -1, false},
         }) {
        SCOPED_TRACE(c.name);
        MapPainter map(400);
        map.paint(200, 200, {std::string_view(&c.symbol, 1)});
        const int32_t t = map.tile(200, 200);
        if (c.height >= 0) world_map.height_layer[size_t(t)] = uint8_t(c.height);
        if (c.symbol == 'T') world_map.veg_layer[size_t(t)] = 1;  // the tree's own row
        // The call returns the number of the new site, or 0 when the tile is refused.
        const int32_t site = world_map.mark_moat_site_tile(2, t, 200);
        EXPECT_EQ(site != 0, c.marked);
        EXPECT_EQ((world_map.logic_layer[size_t(t)] & LOGIC_MOAT_SITE) != 0, c.marked);
        // Holds for both outcomes: a marked tile leads back to the very site just made, and a
        // refused tile gives 0, which is also what the marking call returned.
        EXPECT_EQ(world_map.find_player_moat_site(t, 2), site);
        if (!c.marked) continue;
        // A marked tile takes no second site.
        EXPECT_EQ(world_map.mark_moat_site_tile(2, t, 200), 0);
        // The refused second call must not leave a spare record behind, so the count stays at one.
        EXPECT_EQ(world_map.moat_site_count, 1);
    }
}

TEST_F(EditorBrushesTest, SmoothingMovesHeightsATenthTowardTheMiddle) {
    MapPainter map(400);
    map.fill(196, 196, 204, 204, '.');
    map.set_height(200, 200, 8).set_height(201, 200, 108);
    world_map.brush_target_mode = 0;
    world_map.brush_smooth(map.tile(200, 200), 200, 2);  // mid (8 + 108) / 2 = 58
    // Both ends lie 50 from the middle and move 6 toward it, one more than a bare tenth of 50: 8
    // becomes 14 and 108 becomes 102.
    EXPECT_EQ(height_at(map, 200, 200), 14);
    EXPECT_EQ(height_at(map, 201, 200), 102);
    EXPECT_EQ(height_at(map, 200, 201), 14) << "the plain 8s of the brush rise alike";
    EXPECT_EQ(height_at(map, 202, 200), 8) << "outside the brush";
}

// Each case runs a brush over open ground with a sea tile and a wall in reach. The centre must
// take the level, its base height with it, while sea and wall keep their own heights whichever
// brush is used.
TEST_F(EditorBrushesTest, SetHeightAndPlateausPutFreeGroundAtTheirLevels) {
    struct Case {
        const char* what;
        // The sign of the option picks the brush: 0 and above go to brush_set_height, and -1 sends
        // the kind to brush_plateau.
        int32_t option;  // -1: plateau of kind `kind`
        int32_t kind, height;
        uint32_t logic;
        uint8_t logic2;
    };
    for (const Case c : {
             Case{"lowest", 0, 0, 8, 0, 0},
             Case{"highest", 1, 0, 156, LOGIC_LEVEL, 0},
             Case{"middle", 5, 0, 100, 0, 0},
             Case{"other options add one", 7, 0, 31, 0, 0},
             Case{"low plateau", -1, LOGIC2_PLATEAU_LOW, 80, 0, LOGIC2_PLATEAU_LOW},
             Case{"high plateau", -1, LOGIC2_PLATEAU_HIGH, 130, 0, LOGIC2_PLATEAU_HIGH},
         }) {
        SCOPED_TRACE(c.what);
        MapPainter map(400);
        map.fill(196, 196, 204, 204, '.').paint(201, 200, {"s#"});
        // A height of 30 is none of the fixed levels in the table, so each of them shows as a
        // change, and the case that adds one must end at 31.
        map.set_height(200, 200, 30);
        const int32_t wall = height_at(map, 202, 200);
        const int32_t centre = map.tile(200, 200);
        if (c.option >= 0)
            world_map.brush_set_height(centre, 200, 3, c.option);
        else
            world_map.brush_plateau(centre, 200, 3, c.kind);
        const size_t t = size_t(centre);
        EXPECT_EQ(height_at(map, 200, 200), c.height);
        // The base height has to follow the visible one. If only the height layer were written,
        // the two would disagree about the ground at this tile.
        EXPECT_EQ(world_map.base_height_layer[t], c.height);
        EXPECT_EQ(world_map.logic_layer[t] & LOGIC_LEVEL, c.logic);
        EXPECT_EQ(world_map.logic2_layer[t], c.logic2);
        EXPECT_EQ(height_at(map, 201, 200), 0) << "sea stays at 0";
        EXPECT_EQ(height_at(map, 202, 200), wall) << "walls keep their height";
    }
}

// The refreshers a tick runs after a change, up to the reset of the changed area.
void run_tick_refreshers() {
    world_map.refresh_height_flags();
    world_map.refresh_terrain_blends();
    world_map.refresh_tile_graphics();
    world_map.refresh_terrain_blend_blocks();
    // Last on purpose: the refreshers above need the changed area still marked while they run.
    map_search.reset_changed_area(0);
}

// A plateau laid over the edge of a lake lifts water tiles and writes its ground kind into their
// second terrain byte, which the foam marks then take over. The map the editor goes on with must
// be the one a save of it loads back as, or the loaded game parts from the one that was saved.
TEST_F(EditorBrushesTest, APlateauOverWaterSettlesAsTheLoadedMapDoes) {
    // The lake is settled first, then two plateau strokes are laid and settled one after the
    // other. The resulting logic bits are kept, the map goes through a save and a load, and after
    // one more refresh the bits must match on every tile.
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    MapPainter map(400);
    // A round lake, the strokes on its northern and eastern shores.
    constexpr int32_t kX = 232, kY = 165, kR = 12;
    // Paints the tiles whose squared distance from the centre is at most 12 * 12 = 144, which
    // needs no square root.
    for (int32_t y = kY - kR; y <= kY + kR; ++y)
        for (int32_t x = kX - kR; x <= kX + kR; ++x)
            if ((x - kX) * (x - kX) + (y - kY) * (y - kY) <= kR * kR) map.paint(x, y, {"~"});
    // The whole map is refreshed before the first stroke, so that the strokes meet a lake whose
    // shores have already settled, as they would in the running editor.
    world_map.request_world_refresh();
    run_tick_refreshers();
    // The first stroke is centred at y 152, one tile north of the lake's top row at 153. The
    // second is centred on the lake's easternmost tile at x 244. Both brushes thus cover land and
    // water together.
    for (const auto [x, y, kind] : {std::array{kX, kY - 13, int32_t(LOGIC2_PLATEAU_LOW)},
                                    std::array{kX + 12, kY, int32_t(LOGIC2_PLATEAU_HIGH)}}) {
        world_map.brush_plateau(map.tile(x, y), y, 5, kind);
        map_search.mark_changed_area(9, x, y);
        run_tick_refreshers();
    }
    // Taken by value, because the load below writes over the layers of world_map.
    const auto logic = world_map.logic_layer;
    ASSERT_TRUE(MapPainter::save(path("plateaus.map")));
    ASSERT_EQ(MapPainter::load(path("plateaus.map")), SectionError::none);
    run_tick_refreshers();  // the loaded map's first tick refreshes every tile
    for (int32_t t = 0; t < kTileCount; ++t) {
        if (world_map.logic_layer[size_t(t)] == logic[size_t(t)]) continue;
        ADD_FAILURE() << "tile " << map_rows.tile_x_in_row(t, map_rows.tile_row[size_t(t)]) << ","
                      << map_rows.tile_row[size_t(t)] << " loads back as "
                      << world_map.logic_layer[size_t(t)] << ", not " << logic[size_t(t)];
        // Stops at the first differing tile. One wrong rule can touch many tiles, and a message
        // for each would bury the useful one.
        break;
    }
}

}  // namespace

}  // namespace editor_brushes_test
