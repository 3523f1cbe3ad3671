#include "ui/minimap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "chimps/chimp_table.h"
#include "engine/gfx/draw2d.h"
#include "platform/clock.h"
#include "rules/rules_saved_state.h"
#include "tests/support/map_painter.h"
#include "tests/ui/selection_fixture.h"
#include "ui/map_view.h"
#include "ui/minimap_input.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

class MinimapTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        minimap_init();
        players_saved_state.player_colours = {0, 1, 3, 4, 2, 6, 5, 7};
    }
    static int32_t tile(int32_t x, int32_t y) { return map_rows.tile_index(x, y); }
    // The thumbnail pixel of the whole map's render.
    static uint16_t thumbnail_at(int32_t x, int32_t y) {
        return minimap_thumbnail.picture[size_t(y * kMinimapSide + x)];
    }
    static void rebuild() {
        const MinimapRect r = minimap_thumbnail_rect(world_map.map_size);
        minimap_rebuild(r.x, r.y, r.width, r.height);
    }
};

TEST_F(MinimapTest, TilesTakeTheColourOfTheirFirstMatchingKind) {
    WorldMap& w = world_map;
    const int32_t t = tile(200, 200);
    struct Case {
        const char* what;
        uint32_t logic;
        uint8_t logic2;
        int32_t height;
        int16_t random;
        uint16_t terrain, feature;
    };
    const Case cases[] = {
        {"off the map", LOGIC_BORDER, 0, 8, 0, 0, 0},
        {"sea before everything", LOGIC_SEA | LOGIC_STONE, 0, 8, 5, 0x0901, 0},
        {"water, four colours", LOGIC_WATER, 0, 8, 6, 0x012D, 0},
        {"high ground", 0, 0, 17, 1, 0x66AE, 0},
        {"plain ground", 0, 0, 8, 7, 0x66CF, 0},
        {"olive needs level ground", 0, LOGIC2_FERTILE_2, 8, 0, 0x628E, 0},
        {"olive on level ground", LOGIC_LEVEL, LOGIC2_FERTILE_2, 8, 3, 0x4E47, 0},
        {"a moat over the ground", LOGIC_MOAT, 0, 8, 1, 0x520B, 0x2589},
        {"trees", LOGIC_VEG, 0, 8, 2, 0x66B0, 0x1E05},
        {"unlit pitch lets the ground through", LOGIC_PITCH, 0, 8, 4, 0x460E, 0},
        {"a building", LOGIC_STRUCTURE, 0, 8, 0, 0x628E, 0x51EA},
        {"a wall", LOGIC_WALL, 0, 8, 0, 0x628E, 0x6739},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.logic_layer[size_t(t)] = c.logic;
        w.logic2_layer[size_t(t)] = c.logic2;
        w.height_layer[size_t(t)] = uint8_t(c.height);
        w.tile_random_layer[size_t(t)] = c.random;
        EXPECT_EQ(minimap_terrain_colour(t), c.terrain);
        EXPECT_EQ(minimap_feature_colour(t), c.feature);
    }
    w.logic_layer[size_t(t)] = LOGIC_PITCH;
    w.tile_flags16_layer[size_t(t)] = 0x2000;
    EXPECT_EQ(minimap_feature_colour(t), 0x10C4);  // burning pitch
}

TEST_F(MinimapTest, ShadingScalesEachChannelAndClampsIt) {
    EXPECT_EQ(minimap_shaded(0x4210, 2), 0x4210);  // 16,16,16 as it is
    EXPECT_EQ(minimap_shaded(0x4210, 7), 0x2108);  // half
    EXPECT_EQ(minimap_shaded(0x7FFF, 0), 0x7FFF);  // 120 % clamps at the top
    EXPECT_EQ(minimap_shaded(0x4210, 0), (19 << 10) | (19 << 5) | 19);
    EXPECT_EQ(minimap_shaded(0, 7), 0);  // transparent stays so
}

TEST_F(MinimapTest, ARequestDuringASweepOnlyMakesItTheLast) {
    auto render = [] {
        minimap_render(0, 0, 126, 126, MINIMAP_CENTRED | MINIMAP_HALF, 100, 200, 2, 1,
                       MINIMAP_TO_SCREEN);
    };
    rebuild();
    render();
    EXPECT_EQ(minimap.sweep_state, 0);
    request_minimap_refresh();
    EXPECT_EQ(minimap.sweep_state, 2);
    EXPECT_EQ(minimap.sweep_pos, 0);
    for (int32_t i = 0; i < 10; ++i)
        render();
    EXPECT_EQ(minimap.sweep_pos, 20);
    request_minimap_refresh();  // the running sweep becomes the last
    EXPECT_EQ(minimap.sweep_state, 1);
    for (int32_t i = 0; i < 40; ++i)
        render();
    EXPECT_EQ(minimap.sweep_state, 0);  // one full sweep takes 50 renders
    EXPECT_EQ(minimap.sweep_pos, 0);
    // A sweep leaves the game tick's emitter tiles as they were.
    world_map.emitter_count = 3;
    world_map.emitter_tiles[0] = 1234;
    request_minimap_refresh();
    for (int32_t i = 0; i < 100; ++i)
        render();
    EXPECT_EQ(world_map.emitter_count, 3);
    EXPECT_EQ(world_map.emitter_tiles[0], 1234);
    // The simulation's mark starts a sweep at the next render.
    world_map.minimap_refresh_request = 1;
    render();
    EXPECT_EQ(world_map.minimap_refresh_request, 0);
    EXPECT_EQ(minimap.sweep_state, 2);
}

TEST_F(MinimapTest, AChangeShowsOnlyOnceTheSweepPassesItsRow) {
    rebuild();
    const int32_t t = tile(200, 199);  // the middle of the map: grid row 200, image row 100
    const uint16_t before = minimap.feature_image[size_t(100 * kMinimapSide + 101)];
    world_map.logic_layer[size_t(t)] |= LOGIC_STRUCTURE;
    auto render = [] {
        minimap_render(0, 0, 126, 126, MINIMAP_CENTRED | MINIMAP_HALF, 100, 200, 2, 1,
                       MINIMAP_TO_SCREEN);
    };
    render();
    EXPECT_EQ(minimap.feature_image[size_t(100 * kMinimapSide + 101)], before);
    request_minimap_refresh();
    for (int32_t i = 0; i < 26; ++i)
        render();
    EXPECT_EQ(minimap.feature_image[size_t(100 * kMinimapSide + 101)],
              minimap_shaded(0x51EA, world_map.shade_layer[size_t(t)]));
}

TEST_F(MinimapTest, ATurnedViewRedrawsTheImagesTurned) {
    // A building at the top corner of the diamond shows at the top; turned half way round it is
    // at the bottom.
    MapPainter map(400);
    map.fill(100, 100, 110, 110, 'x');
    rebuild();
    // The rows where something stands over the ground.
    auto rows_with = [] {
        int32_t top = kMinimapSide, bottom = -1;
        for (size_t i = 0; i < minimap.feature_image.size(); ++i)
            if (minimap.feature_image[i] != minimap.terrain_image[i]) {
                const int32_t y = int32_t(i) / kMinimapSide;
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        return std::pair{top, bottom};
    };
    ASSERT_NE(minimap_feature_colour(tile(105, 105)), 0);
    const auto unturned = rows_with();
    world_map.set_view_rotation(4);
    minimap_render(0, 0, 126, 126, MINIMAP_CENTRED | MINIMAP_HALF, 100, 200, 2, 1,
                   MINIMAP_TO_SCREEN);
    const auto turned = rows_with();
    ASSERT_GE(turned.second, 0);
    ASSERT_GE(unturned.second, 0);
    EXPECT_LT(unturned.second, 100);
    EXPECT_GT(turned.first, 100);
    world_map.set_view_rotation(0);
}

TEST_F(MinimapTest, ASmallMapShowsItsMiddleAtTwoPixelsACell) {
    MapPainter map(160);
    map.fill(195, 195, 205, 205, '.');
    rebuild();
    EXPECT_EQ(thumbnail_at(0, 0), 0);  // beside the diamond: transparent
    EXPECT_EQ(thumbnail_at(199, 199), 0);
    EXPECT_EQ(thumbnail_at(5, 100), 0);    // left of the playable part
    EXPECT_NE(thumbnail_at(100, 100), 0);  // the middle
    // Two neighbouring pixels of a row show one cell.
    const uint16_t* image = minimap.feature_image.data();
    int32_t pairs = 0, alike = 0;
    for (int32_t x = 1; x + 1 < kMinimapSide; x += 2)
        if (image[100 * kMinimapSide + x] != 0)
            ++pairs, alike += image[100 * kMinimapSide + x] == image[100 * kMinimapSide + x + 1];
    EXPECT_GT(pairs, 0);
    EXPECT_EQ(alike, pairs);
}

TEST_F(MinimapTest, EnginesBlinkAndAnimalsTakeTheNeutralDot) {
    rebuild();
    auto dot_at_centre = [](int32_t type, int32_t player, int32_t blink) {
        chimp_table.clear();
        const int32_t row = add(type, player, 100, 100, 200, 199);
        chimp_table[row].colour = 1;
        minimap.blink = blink;
        draw2d.to_map_buffer = 0;
        minimap_render(0, 0, 126, 126, MINIMAP_CENTRED | MINIMAP_HALF, 100, 200, 2, 1,
                       MINIMAP_TO_SCREEN);
        const BlitTarget screen = screen_surface_target();
        minimap_window.mouse_over = 1;
        for (int32_t y = 0; y < 126; ++y)
            for (int32_t x = 0; x < 126; ++x) {
                int32_t tx = -1, ty = -1;
                if (!minimap_point_to_tile(x, y, tx, ty) || tx != 200 || ty != 199) continue;
                const uint16_t c = screen.row(y)[x];
                // Back to 555 for the comparison: the screen may widen green.
                return screen.pixel_format == 0x565 ? uint16_t(((c >> 1) & 0x7FE0) | (c & 0x1F))
                                                    : c;
            }
        return uint16_t(0xFFFF);
    };
    EXPECT_EQ(dot_at_centre(CHIMP_SPEARMAN, 2, 0), 0x7D08);
    EXPECT_EQ(dot_at_centre(CHIMP_CATAPULT, 2, 1), 0x78E7);
    EXPECT_EQ(dot_at_centre(CHIMP_CATAPULT, 2, 2), 0x74C6);
    EXPECT_EQ(dot_at_centre(CHIMP_CATAPULT, 2, 3), 0x78E7);
    EXPECT_EQ(dot_at_centre(CHIMP_COW, 2, 0), 0x7B79);
    // Sides only: every enemy in the first enemy's colour, our own in ours, no animals.
    screen_manager.minimap_switch = 1;
    EXPECT_EQ(dot_at_centre(CHIMP_CATAPULT, 3, 2), 0x7D08);
    EXPECT_EQ(dot_at_centre(CHIMP_ARCHER, 1, 0), 0x7356);
    EXPECT_NE(dot_at_centre(CHIMP_COW, 0, 0), 0x7B79);
    screen_manager.minimap_switch = 0;
}

// Each chimp's dot is what a render with that chimp alone adds to the empty window, wherever it
// stands (the window's edges, off it, both rows of a cell pair), in every turn of the view and at
// both cell sizes; where two chimps' dots meet in one cell, the one in the cell's own grid row is
// shown and the one in the row below is not.
TEST_F(MinimapTest, EachDotIsItsChimpsAloneAndACellsOwnRowComesFirst) {
    constexpr int32_t kSide = 126;
    // The grid row holding a tile, found in the view's own grid.
    auto grid_row_of = [](int32_t t) {
        for (int32_t p = 0; p < kMapGridCells; ++p)
            if (map_view.grid_cell(world_map.view_rotation, p) == t)
                return 2 * (p / kGridPairCells) + (p % kGridPairCells >= 200 ? 1 : 0);
        return -1;
    };
    // The tile one grid row below (the same cell number of the longer row), 0 when none.
    auto tile_below = [](int32_t t) {
        for (int32_t p = 0; p < kMapGridCells; ++p)
            if (map_view.grid_cell(world_map.view_rotation, p) == t) {
                const int32_t q = p % kGridPairCells < 200 ? p + 200 : p + kGridPairCells - 200;
                return q < kMapGridCells ? map_view.grid_cell(world_map.view_rotation, q) : 0;
            }
        return 0;
    };
    for (int32_t size : {400, 160})
        for (int32_t rotation : {0, 2, 4, 6}) {
            SCOPED_TRACE(testing::Message() << "map " << size << ", turn " << rotation);
            MapPainter map(size);
            rebuild();
            world_map.set_view_rotation(rotation);
            std::vector<std::pair<int32_t, int32_t>> spots;  // tile, player
            srand(unsigned(size + rotation));
            while (spots.size() < 40) {
                const int32_t x = 120 + rand() % 160, y = 120 + rand() % 160;
                if (is_on_diamond(x, y))
                    spots.push_back({tile(x, y), 1 + int32_t(spots.size()) % 8});
            }
            // Cell pairs: a second chimp in the grid row below a chimp.
            for (size_t n = 0; n < 8; ++n)
                if (const int32_t b = tile_below(spots[n].first); b != 0)
                    spots.push_back({b, 1 + (spots[n].second + 3) % 8});
            auto render = [&](std::vector<std::pair<int32_t, int32_t>> chimps) {
                chimp_table.clear();
                for (const auto& [t, player] : chimps) {
                    const int32_t y = map_rows.tile_y_of(t), x = map_rows.tile_x_in_row(t, y);
                    if (world_map.chimp_head_layer[size_t(t)] == 0)
                        add(CHIMP_SPEARMAN, player, 0, 0, x, y);
                }
                const BlitTarget screen = screen_surface_target();
                for (int32_t y = 0; y < kSide + 4; ++y)
                    std::fill_n(screen.row(y), kSide + 8, uint16_t(0x1234));
                draw2d.to_map_buffer = 0;
                minimap_render(0, 0, kSide, kSide, MINIMAP_CENTRED | MINIMAP_HALF, 100, 200,
                               minimap_cell_w(), minimap_cell_h(), MINIMAP_TO_SCREEN);
                std::vector<uint16_t> pixels;
                for (int32_t y = 0; y < kSide + 4; ++y)
                    pixels.insert(pixels.end(), screen.row(y), screen.row(y) + kSide + 8);
                return pixels;
            };
            const std::vector<uint16_t> empty = render({});
            std::vector<std::vector<uint16_t>> alone;
            for (const auto& spot : spots)
                alone.push_back(render({spot}));
            const std::vector<uint16_t> all = render(spots);
            int32_t dotted = 0, shared = 0;
            for (size_t px = 0; px < all.size(); ++px) {
                std::vector<size_t> by;
                for (size_t n = 0; n < spots.size(); ++n)
                    if (alone[n][px] != empty[px]) by.push_back(n);
                if (by.empty()) {
                    EXPECT_EQ(all[px], empty[px]) << "pixel " << px;
                    continue;
                }
                ++dotted;
                size_t shown = by[0];
                if (by.size() > 1) {
                    ++shared;
                    for (size_t n : by)
                        if (grid_row_of(spots[n].first) < grid_row_of(spots[shown].first))
                            shown = n;
                }
                EXPECT_EQ(all[px], alone[shown][px]) << "pixel " << px;
            }
            // A chimp on a tile that a point of the window stands for has a dot.
            minimap_window.mouse_over = 1;
            for (size_t n = 0; n < spots.size(); ++n) {
                bool pointed = false;
                for (int32_t y = 0; y < kSide && !pointed; ++y)
                    for (int32_t x = 0; x < kSide && !pointed; ++x) {
                        int32_t tx = -1, ty = -1;
                        pointed =
                            minimap_point_to_tile(x, y, tx, ty) && tile(tx, ty) == spots[n].first;
                    }
                if (pointed) {
                    EXPECT_NE(alone[n], empty) << "chimp " << n;
                }
            }
            EXPECT_GT(dotted, 10);
            if (size == 400) {
                EXPECT_GT(shared, 0);
            }
        }
    world_map.set_view_rotation(0);
    chimp_table.clear();
}

TEST_F(MinimapTest, APlayerWithoutAKeepHasNoMarker) {
    rebuild();
    for (int32_t v : minimap.keep_markers)
        EXPECT_EQ(v, -1);
}

TEST_F(MinimapTest, PingsWaitTwentySecondsAndGoOneATickOldestFirst) {
    platform::fake_clock_enable(1000);
    for (int32_t i = 0; i < 5; ++i)
        minimap_add_ping(180 + i, 200);
    platform::fake_clock_set(1000 + 20000);
    minimap_expire_pings();
    EXPECT_EQ(minimap.ping_count, 5);  // not yet older than 20 s
    platform::fake_clock_set(1000 + 20001);
    for (int32_t tick = 1; tick <= 5; ++tick) {
        minimap_expire_pings();
        EXPECT_EQ(minimap.ping_count, 5 - tick);
        if (minimap.ping_count > 0) {
            EXPECT_EQ(minimap.ping_x[0], 180 + tick);
        }
    }
    // A full list takes no more; the button goes to the oldest and drops it.
    for (int32_t i = 0; i < 25; ++i)
        minimap_add_ping(150 + i, 210);
    EXPECT_EQ(minimap.ping_count, Minimap::kPings);
    goto_oldest_ping();
    EXPECT_EQ(minimap.ping_count, Minimap::kPings - 1);
    EXPECT_EQ(minimap.ping_x[0], 151);
    const int32_t centre = map_view.centre_view_tile();
    const int32_t cy = map_rows.tile_row[size_t(centre)];
    EXPECT_LE(std::abs(map_rows.tile_x_in_row(centre, cy) - 150) + std::abs(cy - 210), 4);
    clear_minimap_pings();
    platform::fake_clock_disable();
}

}  // namespace
