// The placement preview read back from the preview layer: the ghost of an allowed site, the
// marks of a refused one, farms, gates, the pending markers of network games, and items whose
// squares reach past the map's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "engine/gfx/sprite_bank.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/farm_layouts.h"
#include "structures/placement_preview.h"
#include "structures/structure_hooks.h"
#include "structures/structure_types.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"

namespace placement_preview_test {

namespace {

constexpr int32_t kX = 200, kY = 200;

int32_t tile(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}
uint16_t shown(int32_t x, int32_t y) {
    return world_map.preview_layer[size_t(tile(x, y))];
}

class PreviewTest : public StructureTest {
protected:
    // Each sprite file its own range of image numbers, so that a value tells its file.
    void SetUp() override {
        StructureTest::SetUp();
        saved_ = sprite_bank.first_image;
        for (int32_t f = 1; f < 60; ++f)
            sprite_bank.first_image[size_t(f)] = 1000 * f;
        net_session.local_slot = 1;
        world_map.preview_layer.fill(0);
    }
    void TearDown() override {
        sprite_bank.first_image = saved_;
        StructureTest::TearDown();
    }
    static int32_t may() { return 1000 * kPreviewMarkFile + kPreviewMarkMayUse - 1; }
    static int32_t may_not() { return 1000 * kPreviewMarkFile + kPreviewMarkMayNot - 1; }
    // The preview the placement input draws for a build kind at an anchor, after the site check.
    static void hover(int32_t kind, int32_t x = kX, int32_t y = kY) {
        const int32_t side = footprint_size_of_build_kind(kind);
        world_map.site_refusal = 0;
        world_map.check_structure_site(1, x, y, kind, side);
        world_map.update_placement_preview(x, y, kind, side, kPreviewNoFacing);
    }
    // The tiles of a window the preview wrote, row by row.
    static std::vector<std::pair<int32_t, int32_t>> written(int32_t x0, int32_t y0, int32_t x1,
                                                            int32_t y1) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                if (shown(x, y)) out.push_back({x, y});
        return out;
    }
    static size_t written_anywhere() {
        size_t n = 0;
        for (size_t t = 0; t < size_t(kTileCount); ++t)
            n += world_map.preview_layer[t] != 0;
        return n;
    }

private:
    std::array<int32_t, kMaxGm1Files> saved_{};
};

TEST_F(PreviewTest, AnAllowedSiteShowsTheBuildingsOwnPictures) {
    const int32_t kind = 51;  // a 3 x 3 building
    hover(kind);
    ASSERT_EQ(world_map.site_refused, 0);
    EXPECT_EQ(written(kX - 2, kY - 2, kX + 5, kY + 5).size(), 9u);
    const int32_t type = build_kind_to_structure_type(kind);
    const int32_t first = 1000 * structure_type_props(type).gfx_set + build_kind_graphic(kind);
    // Every cell a piece of the building, each a different one.
    std::vector<int32_t> pictures;
    for (const auto& [x, y] : written(kX, kY, kX + 2, kY + 2))
        pictures.push_back(shown(x, y) - first);
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(pictures, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(PreviewTest, ARefusedSiteMarksEachFreeCellAsItWouldStandAlone) {
    // An iron mine on plain ground is refused for want of iron, though each cell would pass.
    hover(90);
    ASSERT_EQ(world_map.site_refused, 1);
    const int32_t side = footprint_size_of_build_kind(90);
    for (const auto& [x, y] : written(kX, kY, kX + side - 1, kY + side - 1))
        EXPECT_EQ(shown(x, y), may()) << x << " " << y;
    EXPECT_EQ(written(kX, kY, kX + side - 1, kY + side - 1).size(), size_t(side * side));

    // Off the map no picture at all.
    world_map.preview_layer.fill(0);
    world_map.site_refused = 2;
    world_map.update_placement_preview(kX, kY, 90, side, kPreviewNoFacing);
    EXPECT_EQ(written_anywhere(), 0u);
}

// A keep refused by its ground marks the cells that could take it and those that could not,
// and its doors, campground and yard beside it; a wall or building in the way stays unmarked.
TEST_F(PreviewTest, ARefusedKeepMarksOnlyItsFreeCells) {
    const int32_t kind = 60, side = footprint_size_of_build_kind(kind);
    MapPainter(400).fill(kX, kY, kX + 1, kY, '~');
    world_map.logic_layer[size_t(tile(kX + 3, kY + 3))] |= LOGIC_WALL;
    world_map.logic_layer[size_t(tile(kX + 2, kY + 9))] |= LOGIC_STRUCTURE_BLOCK;  // campground
    world_map.preview_layer.fill(0);
    hover(kind);
    ASSERT_EQ(world_map.site_refused, 1);
    EXPECT_EQ(shown(kX, kY), may_not());
    EXPECT_EQ(shown(kX + 2, kY + 2), may());
    EXPECT_EQ(shown(kX + 3, kY + 3), 0) << "a wall cell";
    EXPECT_EQ(shown(kX + 2, kY + 9), 0) << "a building's cell";
    EXPECT_EQ(shown(kX + 3, kY + 7), may()) << "a door";
    EXPECT_EQ(shown(kX + 6, kY + 14), may()) << "the campground";
    EXPECT_EQ(shown(kX + 11, kY + 6), may()) << "the goods yard";
    EXPECT_EQ(written_anywhere(), size_t(side * side - 1 + 3 + 49 - 1 + 25));
}

// A farm's ghost is its 3 x 3 building and the fields the next farm gets, whatever the kind's
// own footprint.
TEST_F(PreviewTest, AFarmShowsItsBuildingAndTheNextFields) {
    struct Case {
        int32_t kind, layout;
    };
    for (const Case& c : {Case{70, 0}, Case{70, 1}, Case{71, 1}, Case{72, 0}, Case{73, 2}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " layout " << c.layout);
        world_map.preview_layer.fill(0);
        players[1].wheat_layout = players[1].hops_layout = players[1].cattle_layout = c.layout;
        world_map.site_refused = 0;
        world_map.update_placement_preview(kX, kY, c.kind, footprint_size_of_build_kind(c.kind),
                                           kPreviewNoFacing);
        const int32_t type = build_kind_to_structure_type(c.kind);
        std::array<FarmFieldCell, kMaxFarmFieldCells> cells{};
        const int32_t count = farm_field_cells(type, c.layout, cells);
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x)
                expected.push_back({kX + x, kY + y});
        for (int32_t i = 0; i < count; ++i) {
            const FarmFieldCell& f = cells[size_t(i)];
            // The cattle farm shows its fence, not where its cattle start.
            if (type == STRUCT_CATTLEFARM && !f.fence) continue;
            expected.push_back({kX + f.x, kY + f.y});
            EXPECT_EQ(shown(kX + f.x, kY + f.y) / 1000, 14);  // the farmland pictures
        }
        std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
            return std::pair(a.second, a.first) < std::pair(b.second, b.first);
        });
        EXPECT_EQ(written(kX - 5, kY - 5, kX + 15, kY + 15), expected);
    }
}

// A gate shows its leaves in one picture set and its upright in the other, alternating with the
// preview's look; the wooden gate kinds fix the look by their kind.
TEST_F(PreviewTest, GateKindsFixTheLookOthersAlternate) {
    const int32_t gate = 101, side = footprint_size_of_build_kind(gate);
    const int32_t first = 1000 * structure_type_props(build_kind_to_structure_type(gate)).gfx_set;
    for (int32_t look : {80, 81}) {
        world_map.preview.blink = look;
        world_map.site_refused = 0;
        world_map.update_placement_preview(kX, kY, gate, side, kPreviewNoFacing);
        const int32_t picture =
            look == 81 ? build_kind_preview_graphic(gate) : build_kind_graphic(gate);
        EXPECT_EQ(shown(kX, kY) - first - picture, world_map.footprint_cell_at(side, 0).piece[0])
            << look;
        EXPECT_EQ(world_map.preview.blink, look) << "an ordinary item leaves the look";
    }
    ASSERT_NE(build_kind_preview_graphic(gate), build_kind_graphic(gate));
    for (const auto& [kind, look] : {std::pair{140, 81}, {141, 80}, {146, 81}, {147, 80}}) {
        world_map.preview.blink = look == 81 ? 80 : 81;
        world_map.site_refused = 0;
        world_map.update_placement_preview(kX, kY, kind, footprint_size_of_build_kind(kind),
                                           kPreviewNoFacing);
        EXPECT_EQ(world_map.preview.blink, look) << kind;
    }
}

// A pending placement's marker is a ghost whatever the site, and each tile it writes carries the
// marker bit; the one-shot request is used up.
TEST_F(PreviewTest, AMarkerDrawsTheGhostWithTheMarkerBit) {
    const int32_t kind = 51;
    world_map.site_refused = 2;  // left by an earlier check: a marker does not read it
    world_map.preview_for_marker = 1;
    world_map.update_placement_preview(kX, kY, kind, 3, kPreviewNoFacing);
    EXPECT_EQ(world_map.preview_for_marker, 0);
    EXPECT_EQ(written(kX - 2, kY - 2, kX + 5, kY + 5).size(), 9u);
    for (const auto& [x, y] : written(kX, kY, kX + 2, kY + 2))
        EXPECT_TRUE(world_map.tile_flags16_layer[size_t(tile(x, y))] & kPreviewMarkerFlag);
    EXPECT_FALSE(world_map.tile_flags16_layer[size_t(tile(kX + 3, kY))] & kPreviewMarkerFlag);
}

// Items whose squares and rows reach past their footprint, anchored at the map's corners and
// edges: nothing is written off the map (the sanitizers watch the layers).
TEST_F(PreviewTest, ItemsAtTheMapsEdgeWriteOnlyOnTheMap) {
    const int32_t kinds[] = {60, 62, 70, 73, 86, 88, 140, 141, 142, 143, 180};
    const std::pair<int32_t, int32_t> anchors[] = {{0, 0},     {-3, -3},  {399, 399}, {0, 399},
                                                   {399, 0},   {200, 0},  {0, 200},   {-5, 200},
                                                   {200, 396}, {396, 200}};
    for (const int32_t kind : kinds)
        for (const auto& [x, y] : anchors)
            for (int32_t refused : {0, 1}) {
                world_map.site_refused = refused;
                world_map.update_placement_preview(x, y, kind, footprint_size_of_build_kind(kind),
                                                   kPreviewNoFacing);
                world_map.preview_for_marker = 1;
                world_map.update_placement_preview(x, y, kind, footprint_size_of_build_kind(kind),
                                                   kPreviewNoFacing);
            }
    // Those on the map still show: the gate's squares beside the left edge.
    EXPECT_GT(written_anywhere(), 0u);
}

class TimedMarkerTest : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
        net_session.chore_latency = 35;
        game_session.turn = 100;
        timed_markers.clear();
    }
    static int32_t live() {
        int32_t n = 0;
        for (const TimedMarkers::Entry& e : timed_markers.entries)
            n += e.code != 0;
        return n;
    }
};

TEST_F(TimedMarkerTest, MarkersLiveUntilTheirChoreIsDueAndFiveTurnsMore) {
    timed_markers.add_marker(kX, kY, 51, 0, 2);
    game_session.turn = 139;
    timed_markers.expire();
    EXPECT_EQ(live(), 1);
    game_session.turn = 140;
    timed_markers.expire();
    EXPECT_EQ(live(), 0);

    // Twenty at most: the twenty-first is not stored.
    for (int32_t i = 0; i < 21; ++i)
        timed_markers.add_marker(kX + i, kY, 51, 0, 2);
    EXPECT_EQ(live(), 20);
    for (const TimedMarkers::Entry& e : timed_markers.entries)
        EXPECT_NE(e.x, kX + 20);
}

TEST_F(TimedMarkerTest, AGatesOrientationIsStoredAsNoFacing) {
    struct Case {
        int32_t side, stored;
    };
    for (const Case& c : {Case{80, 15}, Case{81, 15}, Case{6, 6}, Case{15, 15}}) {
        timed_markers.clear();
        timed_markers.add_marker(kX, kY, 51, 0, c.side);
        EXPECT_EQ(timed_markers.entries[0].side, c.stored) << c.side;
    }
}

TEST_F(TimedMarkerTest, MarkersDrawGhostsOrTheirOwnSprites) {
    static std::vector<std::array<int32_t, 4>> overlays;  // file, frame, x, y of the tile
    overlays.clear();
    const StructureHooks saved = structure_hooks;
    structure_hooks.add_tile_overlay = [](int32_t gm1, int32_t frame, int32_t, int32_t, int32_t t,
                                          int32_t) {
        const int32_t y = map_rows.tile_row[size_t(t)];
        overlays.push_back({gm1, frame, map_rows.tile_x_in_row(t, y), y});
    };
    timed_markers.add_marker(kX, kY, 51, 0, TimedMarkers::kNoFacing);
    timed_markers.add_marker(kX + 10, kY, 210, 0, 0);  // a mangonel on a tower
    timed_markers.add_marker(kX + 20, kY, 129, 3, 0);
    timed_markers.draw_markers();
    structure_hooks = saved;
    EXPECT_EQ(written(kX - 2, kY - 2, kX + 25, kY + 5).size(), 9u);
    EXPECT_TRUE(world_map.tile_flags16_layer[size_t(tile(kX + 1, kY + 1))] & kPreviewMarkerFlag);
    EXPECT_EQ(overlays,
              (std::vector<std::array<int32_t, 4>>{{83, 1, kX + 10, kY}, {187, 4, kX + 20, kY}}));
}

// A siege engine's marker is its tent's arrow on the tile diagonally in front of the click,
// toward the viewer in every view rotation.
TEST_F(TimedMarkerTest, AnEnginesMarkerStandsOnTheTileTowardTheViewer) {
    static std::vector<std::array<int32_t, 2>> tiles;
    const StructureHooks saved = structure_hooks;
    structure_hooks.add_tile_overlay = [](int32_t, int32_t, int32_t, int32_t, int32_t t, int32_t) {
        const int32_t y = map_rows.tile_row[size_t(t)];
        tiles.push_back({map_rows.tile_x_in_row(t, y), y});
    };
    timed_markers.add_marker(kX, kY, 190, 0, 0);
    const struct {
        int32_t rotation, x, y;
    } cases[] = {
        {0, kX + 1, kY + 1}, {2, kX - 1, kY + 1}, {4, kX - 1, kY - 1}, {6, kX + 1, kY - 1}};
    for (const auto& c : cases) {
        tiles.clear();
        world_map.view_rotation = c.rotation;
        timed_markers.draw_markers();
        EXPECT_EQ(tiles, (std::vector<std::array<int32_t, 2>>{{c.x, c.y}})) << c.rotation;
    }
    world_map.view_rotation = 0;
    structure_hooks = saved;
}

// Outside network and skirmish games the markers do nothing at all.
TEST_F(TimedMarkerTest, NothingInSinglePlayerGames) {
    timed_markers.add_marker(kX, kY, 51, 0, 2);
    net_session.net_mode = NET_MODE_SINGLE;
    timed_markers.draw_markers();
    EXPECT_EQ(written_anywhere(), 0u);
    game_session.turn = 1000;
    timed_markers.expire();
    EXPECT_EQ(live(), 1);
    timed_markers.clear();
    timed_markers.add_marker(kX, kY, 51, 0, 2);
    EXPECT_EQ(live(), 0);
}

}  // namespace

}  // namespace placement_preview_test
