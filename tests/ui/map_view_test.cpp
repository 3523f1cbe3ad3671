#include <algorithm>
#include <concepts>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/gfx/blend_tables.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/engine/gfx/data_folder.h"
#include "tests/support/map_painter.h"
#include "tests/ui/ui_fixture.h"
#include "tools/datagen/formats.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"
#include "ui/screen_manager.h"
#include "world/fly_table.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

class MapViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        world_map.reset_world();
        world_map.set_map_size(400);
        map_view.set_view_rect(0, 0, display.width, display.height - kPanelRows);
    }
    // The screen point at the middle of a flat (height 8) tile's diamond, as drawn.
    static bool screen_point_of(int32_t tile, int32_t& sx, int32_t& sy) {
        int32_t bx = 0, row_y = 0;
        if (!map_view.tile_cell_position(tile, bx, row_y)) return false;
        const int32_t scale = map_view.zoom ? 2 : 1;
        const int32_t fx = bx + 15, fy = row_y + 2;  // just below the diamond's middle
        sx = fx / scale - map_view.view_offset_x + map_view.view_x;
        sy = fy / scale - map_view.view_offset_y + map_view.view_y;
        return true;
    }
};

TEST_F(MapViewTest, EveryViewOrderGridIsAPermutationOfTheTiles) {
    for (int32_t rotation : {0, 2, 4, 6}) {
        std::vector<uint8_t> seen(kTileCount, 0);
        for (int32_t p = 0; p < kMapGridCells; ++p)
            ++seen[size_t(map_view.grid_cell(rotation, p))];
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kTileCount) << rotation;
    }
    for (int32_t i = 0; i < kGridLeadingZeros; ++i)
        EXPECT_EQ(map_view.grids[size_t(i)], 0);
}

TEST_F(MapViewTest, ScrollLimitsByMapSizeRotationAndZoom) {
    const struct {
        int32_t map_size, mode, zoom, rotation, try_x, try_y, x, y;
    } cases[] = {
        {400, 1, 0, 0, -1000, -1000, 32, 16},
        {400, 1, 0, 0, 99999, 99999, 5568, 2704},
        {400, 1, 0, 6, 99999, 99999, 5536, 2704},
        {400, 1, 0, 4, -1000, 99999, 32, 2696},
        {400, 1, 0, 2, -1000, 99999, 48, 2696},
        // A small map on a large screen: both ranges are empty and the map is centred.
        {160, 13, 1, 0, 0, 0, (60 * 32 + (((400 - 60) / 2 - 170 + 4) * 32 - 60 * 32) / 2) / 1, 0},
    };
    for (const auto& c : cases) {
        display.screen_mode = c.mode;
        world_map.set_map_size(c.map_size);
        world_map.view_rotation = c.rotation;
        map_view.zoom = c.zoom;
        map_view.set_view_rect(0, 0, 800, 472);
        map_view.scroll_x = c.try_x;
        map_view.scroll_y = c.try_y;
        map_view.clamp_scroll();
        if (c.map_size == 160) {
            const int32_t min_x = (60 / 2 - 4) * 32, max_x = ((400 - 60) / 2 - 170 + 4) * 32;
            EXPECT_EQ(map_view.scroll_x, max_x + (min_x - max_x) / 2);
            const int32_t min_y = 60 * 8 + 16, max_y = (401 - 376 - 60) * 8;
            EXPECT_EQ(map_view.scroll_y, max_y + (min_y - max_y) / 2);
        } else {
            EXPECT_EQ(map_view.scroll_x, c.x) << c.rotation;
            EXPECT_EQ(map_view.scroll_y, c.y) << c.rotation;
        }
    }
}

TEST_F(MapViewTest, PlayAreaTestsOfTheWorldRowTable) {
    EXPECT_FALSE(map_rows.is_tile_in_play_area(-1, 5));
    EXPECT_FALSE(map_rows.is_tile_in_play_area(199, 0));
    EXPECT_TRUE(map_rows.is_tile_in_play_area(1, 199));
}

// Screen to tile to screen: the tile drawn at a point is the tile picked there, for every
// rotation and both zooms.
TEST_F(MapViewTest, PickingFindsTheTileDrawnUnderThePointInEveryRotationAndZoom) {
    const int32_t tiles[][2] = {{200, 200}, {150, 230}, {260, 180}, {199, 120}, {230, 300}};
    for (int32_t zoom : {0, 1}) {
        for (int32_t rotation : {0, 2, 4, 6}) {
            world_map.view_rotation = rotation;
            map_view.set_zoom(zoom);
            for (const auto& xy : tiles) {
                const int32_t tile = map_rows.tile_index(xy[0], xy[1]);
                map_view.centre_on_tile(tile);
                int32_t sx = 0, sy = 0;
                ASSERT_TRUE(screen_point_of(tile, sx, sy)) << rotation << " " << zoom;
                map_view.pick_under_mouse(sx, sy);
                EXPECT_EQ(map_view.mouse_tile, tile) << "rotation " << rotation << " zoom " << zoom
                                                     << " tile " << xy[0] << "," << xy[1];
                EXPECT_EQ(map_view.tile_x, xy[0]);
                EXPECT_EQ(map_view.tile_y, xy[1]);
                // Centring put the tile near the middle of the view.
                EXPECT_NEAR(sx, map_view.view_width / 2, map_view.view_width / 3);
            }
        }
    }
}

// The panel's parts laid over the map take the mouse from it; elsewhere the map has it.
TEST_F(MapViewTest, ThePanelsRaisedPartsAreNotMap) {
    struct Case {
        int32_t x, y;
        bool over_map;
    };
    // Game view areas at the origin (0, 0): the minimap's top and the face.
    const Case cases[] = {
        {300, 200, true}, {600, 466, false}, {760, 420, false}, {600, 440, true}, {720, 420, true}};
    sprite_bank.set_panel_area_set(0);
    for (const Case& c : cases) {
        map_view.pick_under_mouse(c.x, c.y);
        EXPECT_EQ(map_view.mouse_over_map != 0, c.over_map) << c.x << ", " << c.y;
    }
    sprite_bank.clear_panel_area_set();
    map_view.pick_under_mouse(600, 466);
    EXPECT_EQ(map_view.mouse_over_map, 1);
}

TEST_F(MapViewTest, TurningTheViewKeepsTheCentreTileAtTheCentre) {
    const int32_t tile = map_rows.tile_index(230, 170);
    map_view.centre_on_tile(tile);
    map_view.draw();
    const int32_t before = map_view.centre_view_tile();
    for (int32_t rotation : {2, 4, 6, 0}) {
        world_map.set_view_rotation(rotation);
        map_view.draw();
        const int32_t after = map_view.centre_view_tile();
        const int32_t dy = map_rows.tile_row[size_t(after)] - map_rows.tile_row[size_t(before)];
        const int32_t dx = map_rows.tile_x_in_row(after, map_rows.tile_row[size_t(after)]) -
                           map_rows.tile_x_in_row(before, map_rows.tile_row[size_t(before)]);
        EXPECT_LE(std::abs(dx) + std::abs(dy), 2) << rotation;
    }
}

TEST_F(MapViewTest, TheDiamondTableSplitsTheRectangleIntoFourCells) {
    const struct {
        int32_t r, c, cls;
    } cases[] = {
        {0, 0, 0},  {0, 14, 0}, {7, 7, 0},  {3, 1, 1},  {8, 0, 1},
        {3, 15, 2}, {8, 15, 2}, {15, 7, 3}, {12, 7, 3}, {9, 8, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(diamond_class(c.r, c.c), c.cls) << c.r << "," << c.c;
}

TEST_F(MapViewTest, QueuedSpritesComeOutFiveFourAndThreeRowsLater) {
    map_view.reset_queue_state();
    map_view.queue_sprite(QUEUE_IMAGE, 0, 0, 1, 0, 0, 0);
    map_view.queue_sprite(QUEUE_IMAGE, 0, 0, 2, 0, 0, 1);
    map_view.queue_sprite(QUEUE_IMAGE, 0, 0, 3, 0, 0, 2);
    // After each row's flush: which of the three is still waiting.
    const int32_t waiting_after[][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    auto waiting = [](int32_t q) { return map_view.sprite_queues.counts[size_t(q)] > 0 ? 1 : 0; };
    for (const auto& w : waiting_after) {
        map_view.flush_sprite_queue();
        EXPECT_EQ(waiting(1), w[0]);
        EXPECT_EQ(waiting(5), w[1]);
        EXPECT_EQ(waiting(4), w[2]);
    }
    map_view.reset_queue_state();
    for (int32_t i = 0; i < kSpriteQueueEntries + 1; ++i)
        map_view.queue_sprite(QUEUE_IMAGE, 0, 0, 1, 0, 0, 0);
    EXPECT_EQ(map_view.sprite_queues.counts[1], kSpriteQueueEntries);
}

TEST_F(MapViewTest, TileOverlaysKeepTheFirstOfAFrameAndStopAt249) {
    const int32_t t = map_rows.tile_index(200, 200);
    map_view.add_tile_overlay(16, 5, 10, 20, t, OVERLAY_PASS_1);
    map_view.add_tile_overlay(16, 5, 99, 99, t, OVERLAY_PASS_2);
    EXPECT_EQ(map_view.overlay_count, 2);
    EXPECT_EQ(map_view.overlays[1].dx, 10);
    EXPECT_EQ(map_view.overlays[1].flags, OVERLAY_PASS_1);
    for (int32_t i = 0; i < 400; ++i)
        map_view.add_tile_overlay(16, 100 + i, 0, 0, t + i % 7, OVERLAY_PASS_1);
    EXPECT_EQ(map_view.overlay_count, kTileOverlays);
    map_view.add_tile_overlay(16, 1, 0, 0, -1, OVERLAY_PASS_1);
    map_view.clear_tile_overlays();
    EXPECT_EQ(map_view.overlay_count, 1);
    EXPECT_EQ(map_view.overlay_heads[size_t(t)], 0);
}

// Loads a sprite list of `count` slots: the named files in their slots, every other slot
// missing.
void load_files(int32_t count, std::initializer_list<std::pair<int32_t, const char*>> files) {
    std::vector<const char*> names(size_t(count), "missing");
    for (const auto& [slot, name] : files)
        names[size_t(slot)] = name;
    sprite_bank.load_gm1_list(names.data(), count);
}

// A tiny scene drawn through the real sprite files: flat grass, a raised block with a tall part
// and the border, both pixel formats. The golden values are hashes of the presented view.
class MapViewGoldenTest : public MapViewTest {
protected:
    void load_tiles() {
        datagen::Gm1File land;
        land.type = GM1_TYPE_TILE;
        const uint16_t colours[] = {0x2A85, 0x1D4B, 0x6318};
        for (uint16_t c : colours) {
            datagen::Gm1Image image;
            image.diamond.assign(256, c);
            land.images.push_back(image);
        }
        datagen::Gm1Image tower;
        tower.diamond.assign(256, 0x5294);
        tower.picture = datagen::Picture(30, 40, 0x7C00);
        land.images.push_back(tower);
        ASSERT_TRUE(datagen::write_gm1("gm/land.gm1", land));
        load_files(40, {{1, "land"}, {37, "land"}, {39, "null"}});
    }
    // Writes gm/name.gm1: `count` solid w x h pictures, picture i of colour colour(i).
    template <class Colour>
    requires std::invocable<Colour, int32_t>
    static bool write_blocks(const std::string& name, int32_t count, int32_t w, int32_t h,
                             Colour colour) {
        datagen::Gm1File file;
        for (int32_t i = 0; i < count; ++i) {
            datagen::Gm1Image image;
            image.picture = datagen::Picture(w, h, uint16_t(colour(i)));
            file.images.push_back(image);
        }
        return datagen::write_gm1("gm/" + name + ".gm1", file);
    }
    static bool write_blocks(const std::string& name, int32_t count, int32_t w, int32_t h,
                             uint16_t colour) {
        return write_blocks(name, count, w, h, [colour](int32_t) { return colour; });
    }
    uint64_t frame_hash() const {
        uint64_t h = 1469598103934665603ull;
        for (int32_t y = 0; y < display.height - kPanelRows; ++y) {
            const uint16_t* row = display.buffer_pixels +
                                  size_t(map_view.view_offset_y + y) * kMapBufferWidth +
                                  size_t(map_view.view_offset_x);
            for (int32_t x = 0; x < display.width; ++x)
                h = (h ^ row[x]) * 1099511628211ull;
        }
        return h;
    }
    // Level ground of the land file's second image at height 8 on tiles 190..214 both ways;
    // the land file's first image.
    static int32_t lay_level_ground() {
        const int32_t land = sprite_bank.first_image[2];
        for (int32_t y = 190; y < 215; ++y)
            for (int32_t x = 190; x < 215; ++x) {
                const size_t t = size_t(map_rows.tile_index(x, y));
                world_map.tile_gfx_layer[t] = uint16_t(land + 1);
                world_map.height_layer[t] = 8;
            }
        return land;
    }
    // A big veg record drawn with frame 2 of `gm1`, a 32 x 60 picture standing on the cell.
    static void plant_tree(int32_t tile, int32_t row, int16_t gm1) {
        Veg& v = veg_table.rows[size_t(row)];
        v = {};
        v.state = VEG_STATE_LIVE;
        v.gm1 = gm1;
        v.frame = 2;
        v.anchor_x = 14;
        v.anchor_y = 52;
        world_map.veg_layer[size_t(tile)] = int16_t(row);
    }
    DataFolder folder;
};

TEST_F(MapViewGoldenTest, ATinyMapDrawsTheSamePixelsInBothFormats) {
    const struct {
        int32_t format;
        uint64_t hash;
    } cases[] = {{0x565, 0x1a3c36340c5072ebull}, {0x555, 0x93c31fe45419206bull}};
    for (const auto& c : cases) {
        display.pixel_format = c.format;
        load_tiles();
        world_map.reset_world();
        world_map.set_map_size(100);
        const int32_t land = sprite_bank.first_image[2];
        const int32_t tower = map_rows.tile_index(200, 200);
        world_map.tile_gfx_layer[size_t(tower)] = uint16_t(land + 3);
        world_map.structure_layer[size_t(tower)] = 1;
        world_map.tile_gfx_layer[size_t(map_rows.tile_index(201, 200))] = uint16_t(land + 1);
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
        map_view.set_view_rect(0, 0, display.width, display.height - kPanelRows);
        map_view.centre_on_tile(tower);
        map_view.draw();
        const uint64_t h = frame_hash();
        if (c.hash != 0) {
            EXPECT_EQ(h, c.hash) << std::hex << c.format;
        } else {
            ADD_FAILURE() << "golden hash for " << std::hex << c.format << ": 0x" << h;
        }
        // The tower's pixels stand above its diamond.
        int32_t sx = 0, sy = 0;
        ASSERT_TRUE(screen_point_of(tower, sx, sy));
        const uint16_t red = c.format == 0x565 ? 0xF800 : 0x7C00;
        const uint16_t* at = display.buffer_pixels +
                             size_t(map_view.view_offset_y + sy - 30) * kMapBufferWidth +
                             size_t(map_view.view_offset_x + sx);
        EXPECT_EQ(*at, red);
    }
}

}  // namespace

namespace {

// The gatehouse fade is the view's own count: the record's word starts it, and the stored row is
// never written by the drawing.
TEST_F(MapViewGoldenTest, AVanishingChimpShowsForItsCountThenStaysHidden) {
    display.pixel_format = 0x565;
    load_tiles();
    world_map.reset_world();
    world_map.set_map_size(400);
    const int32_t tile = map_rows.tile_index(200, 200);
    map_view.centre_on_tile(tile);
    const struct {
        int32_t vanish;
        std::vector<int32_t> drawn;
    } cases[] = {{0, {1, 1, 1}}, {1, {0, 0, 0}}, {3, {1, 1, 0}}};
    for (const auto& c : cases) {
        uint8_t* row = chimp_table.stored_row(5);
        std::fill(row, row + 1168, uint8_t(0));
        const int16_t alive = CHIMP_STATUS_ALIVE, set = 2, gfx = 1;
        std::memcpy(row + 140, &alive, 2);
        std::memcpy(row + 12, &set, 2);
        std::memcpy(row + 4, &gfx, 2);
        std::memcpy(row + 104, &c.vanish, 4);
        world_map.chimp_head_layer[size_t(tile)] = 5;
        map_view.chimp_words[5] = {};
        std::vector<uint8_t> stored(row, row + 1168);
        for (size_t f = 0; f < c.drawn.size(); ++f) {
            map_view.draw();
            EXPECT_EQ(map_view.chimp_words[5].drawn, c.drawn[f]) << c.vanish << " frame " << f;
        }
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), row)) << c.vanish;
    }
}

}  // namespace

namespace {

// The fly drawing reads the fly table and its chains and never mends or fades them: a reserved
// chain naming a fly that stands elsewhere, a fading trade marker and a looped chain are all left
// as they were, and the looped chain does not hold the frame up. The marker's label fades in the
// view's own words.
TEST_F(MapViewGoldenTest, DrawingFliesLeavesTheFlyTableAndItsChainsAsTheyWere) {
    display.pixel_format = 0x565;
    load_tiles();
    world_map.reset_world();
    world_map.set_map_size(400);
    const int32_t tile = map_rows.tile_index(200, 200);
    const int32_t other = map_rows.tile_index(201, 200);
    map_view.centre_on_tile(tile);
    fly_table.clear_flies();
    auto fly = [](int32_t row, int32_t type, int32_t at, int32_t next) -> Fly& {
        Fly& f = fly_table.rows[size_t(row)];
        f = {};
        f.state = FLY_STATE_ACTIVE;
        f.type = int16_t(type);
        f.gm1 = 2;
        f.frame = 1;
        f.tile = at;
        f.next = int16_t(next);
        return f;
    };
    Fly& marker = fly(3, FLY_MARKER_TRADE, tile, 4);
    marker.fade = 10;
    marker.icon_gm1 = 2;
    marker.icon_frame = 1;
    fly(4, FLY_MARKER_KEEP, other, 0);  // chained here, standing on the next tile
    fly(40, FLY_SMOKE, tile, 41);
    fly(41, FLY_SMOKE, tile, 40);  // a loop
    world_map.fly_reserved_layer[size_t(tile)] = 3;
    world_map.fly_head_layer[size_t(tile)] = 40;
    const std::vector<Fly> before(fly_table.rows.begin(), fly_table.rows.begin() + 50);
    for (int32_t zoom : {0, 1, 0}) {
        map_view.set_zoom(zoom);
        map_view.centre_on_tile(tile);
        map_view.draw();
    }
    EXPECT_EQ(world_map.fly_reserved_layer[size_t(tile)], 3);
    EXPECT_EQ(world_map.fly_head_layer[size_t(tile)], 40);
    for (size_t r = 0; r < before.size(); ++r)
        EXPECT_EQ(std::memcmp(&before[r], &fly_table.rows[r], sizeof(Fly)), 0) << r;

    // The trade marker's label fades in the view's own copy of its shade, by 2 a frame down to
    // 0, and takes the fly code's shade again when that changes.
    const struct {
        int16_t record, shown;
    } frames[] = {{9, 9}, {9, 7}, {9, 5}, {12, 12}, {12, 10}, {1, 1}, {1, 0}, {1, 0}};
    map_view.set_zoom(0);
    map_view.centre_on_tile(tile);
    for (const auto& f : frames) {
        fly_table.rows[3].fade = f.record;
        map_view.draw();
        EXPECT_EQ(map_view.marker_shade[3], f.shown) << f.record;
        EXPECT_EQ(fly_table.rows[3].fade, f.record);
    }
}

}  // namespace

namespace {

uint16_t pixel_at_screen(int32_t sx, int32_t sy) {
    return display
        .buffer_pixels[size_t(map_view.view_offset_y + sy - map_view.view_y) * kMapBufferWidth +
                       size_t(map_view.view_offset_x + sx - map_view.view_x)];
}

// The placement input writes the preview and its requests every frame; the renderer shows them
// for that frame only.
TEST_F(MapViewGoldenTest, APlacementPreviewAndTheInputsRequestsLastOneFrame) {
    display.pixel_format = 0x565;
    load_tiles();
    world_map.reset_world();
    world_map.set_map_size(400);
    const int32_t land = sprite_bank.first_image[2];
    const int32_t tile = map_rows.tile_index(200, 200);
    world_map.tile_gfx_layer[size_t(tile)] = uint16_t(land);
    map_view.centre_on_tile(tile);
    int32_t sx = 0, sy = 0;
    map_view.draw();
    ASSERT_TRUE(screen_point_of(tile, sx, sy));
    const uint16_t ground = pixel_at_screen(sx, sy);

    world_map.preview_layer[size_t(tile)] = uint16_t(land + 2);
    map_view.cursor_icon.kind = 2;
    map_view.show_moat_marks = 1;
    map_view.draw();
    EXPECT_NE(pixel_at_screen(sx, sy), ground);
    EXPECT_EQ(world_map.preview_layer[size_t(tile)], 0);
    EXPECT_EQ(map_view.cursor_icon.kind, -1);
    EXPECT_EQ(map_view.show_moat_marks, 0);

    map_view.draw();
    EXPECT_EQ(pixel_at_screen(sx, sy), ground);
}

}  // namespace

namespace {

// A battered wall piece lays its damage picture over the wall, darker the worse the damage; a
// whole one leaves the wall as it is.
TEST_F(MapViewGoldenTest, AWallPieceDarkensByItsDamageStage) {
    display.pixel_format = 0x565;
    load_tiles();
    load_files(60,
               {
                   {59, "null"},
                   {1, "land"},
                   {37, "land"},
                   {53, "land"}  // file 54, the castle pieces: frame 1 is the first land diamond
               });
    world_map.reset_world();
    world_map.set_map_size(400);
    structure_table.clear_rows();
    const int32_t land = sprite_bank.first_image[2];
    const int32_t tile = map_rows.tile_index(200, 200);
    world_map.tile_gfx_layer[size_t(tile)] = uint16_t(land + 2);
    world_map.logic_layer[size_t(tile)] = LOGIC_STRUCTURE_BLOCK;
    world_map.structure_layer[size_t(tile)] = 1;
    world_map.overlay_piece_layer[size_t(tile)] = 1;
    structure_table[1].state = STRUCT_STATE_FINISHED;
    map_view.centre_on_tile(tile);
    const BlendTables& tables = blend_tables_for(0x565);
    uint16_t damage = 0, wall = 0;
    std::memcpy(&damage, sprite_bank.image_data(sprite_bank.first_image[54]), 2);
    std::memcpy(&wall, sprite_bank.image_data(land + 2), 2);
    for (int16_t stage = 0; stage <= 5; ++stage) {
        structure_table[1].damage_stage = stage;
        map_view.draw();
        int32_t sx = 0, sy = 0;
        ASSERT_TRUE(screen_point_of(tile, sx, sy));
        const uint16_t wanted =
            stage >= 1 && stage <= 4
                ? scale_pixel<PixelFormat565>(tables.tables[size_t(32 - stage * 32 / 5)], damage)
                : wall;
        EXPECT_EQ(pixel_at_screen(sx, sy), wanted) << stage;
    }
}

}  // namespace

namespace {

// A cliff face is left out only where the tiles in front draw over every pixel of it: with the
// two tiles of the next grid row level with the cliff's top but the one below them lower, the
// middle of the face still shows.
TEST_F(MapViewGoldenTest, ACliffFaceShowsWhereTheTilesInFrontDoNotCoverIt) {
    display.pixel_format = 0x565;
    load_tiles();
    world_map.reset_world();
    world_map.set_map_size(400);
    const int32_t land = lay_level_ground();
    // The raised tile, the two in front of it at its height, the one below them lower.
    const int32_t cliff = map_rows.tile_index(200, 200);
    for (const auto& [x, y] : {std::pair{200, 200}, {200, 201}, {201, 200}})
        world_map.height_layer[size_t(map_rows.tile_index(x, y))] = 40;
    world_map.side_gfx_layer[size_t(cliff)] = uint16_t(land);
    world_map.display_height_layer[size_t(cliff)] = 8;
    map_view.centre_on_tile(cliff);
    map_view.draw();
    int32_t bx = 0, row_y = 0;
    ASSERT_TRUE(map_view.tile_cell_position(cliff, bx, row_y));
    const int32_t top = row_y - world_map.display_height_table[40];
    ASSERT_LT(top + 16, row_y + 16 - world_map.display_height_table[8]);
    uint16_t face = 0;
    std::memcpy(&face, sprite_bank.image_data(land), 2);
    // The face's first row: its middle pair lands seven rows under the row's start.
    EXPECT_EQ(display.buffer_pixels[size_t(top + 16) * kMapBufferWidth + size_t(bx + 14)], face);
}

// With the bottom panel hidden the view shows the map down to the screen's last row, wherever
// the scroll position puts the view's start inside the buffer: every pixel of it is drawn.
TEST_F(MapViewGoldenTest, TheViewIsDrawnToItsLastRowWithThePanelHidden) {
    constexpr uint16_t kUntouched = 0xF81F;
    display.pixel_format = 0x565;
    load_tiles();
    world_map.reset_world();
    world_map.set_map_size(400);
    const int32_t land = sprite_bank.first_image[2];
    for (size_t t = 0; t < size_t(kTileCount); ++t)
        world_map.tile_gfx_layer[t] = uint16_t(land + 1);
    screen_manager.current_view = VIEW_GAME;
    screen_manager.current_kind = 62;
    // Each zoom with the view starting at the first and at the last buffer row it can start at.
    for (const int32_t zoom : {0, 1}) {
        for (const int32_t step : {0, 15}) {
            map_view.set_zoom(zoom);
            map_view.centre_on_tile(map_rows.tile_index(200, 200));
            map_view.scroll_y = (map_view.scroll_y & ~15) + step;
            map_view.clamp_scroll();
            ASSERT_EQ(map_view.view_height, display.height);
            std::fill(display.map_buffer.begin(), display.map_buffer.end(), kUntouched);
            map_view.draw();
            int32_t untouched = 0;
            for (int32_t y = 0; y < map_view.view_height; ++y)
                for (int32_t x = 0; x < map_view.view_width; ++x)
                    untouched +=
                        display.buffer_pixels[size_t(map_view.view_offset_y + y) * kMapBufferWidth +
                                              size_t(map_view.view_offset_x + x)] == kUntouched;
            EXPECT_EQ(untouched, 0)
                << "zoom " << zoom << ", view starting at buffer row " << map_view.view_offset_y;
        }
    }
}

// A raised tile shows the face of its strip toward each lower side neighbour; a side neighbour as
// high covers the face on its side. Whatever the neighbours, every pixel around the tile is drawn
// over: none keeps what the buffer held before the frame. The world's own height refresh marks the
// neighbours, in every rotation.
TEST_F(MapViewGoldenTest, ARaisedTileLeavesNoPixelUndrawnBesideItsNeighbours) {
    const struct {
        const char* name;
        bool east, south;  // the neighbour raised as high as the tile
    } cases[] = {{"alone", false, false},
                 {"east as high", true, false},
                 {"south as high", false, true},
                 {"both as high", true, true}};
    constexpr uint16_t kUntouched = 0xF81F;
    for (const auto& k : cases) {
        for (const int32_t rotation : {0, 2, 4, 6}) {
            display.pixel_format = 0x565;
            load_tiles();
            world_map.reset_world();
            world_map.set_map_size(400);
            world_map.set_view_rotation(rotation);
            for (int32_t h = 0; h < 256; ++h)
                world_map.display_height_table[size_t(h)] = h;
            const int32_t land = lay_level_ground();
            std::vector<std::pair<int32_t, int32_t>> raised = {{200, 200}};
            if (k.east) raised.push_back({201, 200});
            if (k.south) raised.push_back({200, 201});
            for (const auto& [x, y] : raised)
                world_map.height_layer[size_t(map_rows.tile_index(x, y))] = 16;
            world_map.apply_display_heights();
            world_map.request_world_refresh();
            world_map.refresh_height_flags();
            for (const auto& [x, y] : raised)
                world_map.side_gfx_layer[size_t(map_rows.tile_index(x, y))] = uint16_t(land);
            std::fill(display.map_buffer.begin(), display.map_buffer.end(), kUntouched);
            const int32_t tile = map_rows.tile_index(200, 200);
            map_view.set_view_rect(0, 0, display.width, display.height - kPanelRows);
            map_view.centre_on_tile(tile);
            map_view.draw();
            int32_t bx = 0, row_y = 0;
            ASSERT_TRUE(map_view.tile_cell_position(tile, bx, row_y));
            int32_t untouched = 0;
            for (int32_t y = row_y - 48; y < row_y + 48; ++y)
                for (int32_t x = bx - 64; x < bx + 96; ++x)
                    untouched += display.buffer_pixels[size_t(y) * kMapBufferWidth + size_t(x)] ==
                                 kUntouched;
            EXPECT_EQ(untouched, 0) << k.name << ", rotation " << rotation;
        }
    }
}

// The strip under a raised tile is left out where the tiles in front are sure to draw over it:
// tiles in front as high, or higher with their own strips reaching down at least as far on the
// side toward it. Whatever stands in front, no pixel of the strip's place shows the low ground
// drawn before it: a strip row left out that nothing covers would show it.
TEST_F(MapViewGoldenTest, AStripIsLeftOutOnlyWhereTheTilesInFrontCoverIt) {
    struct InFront {
        int32_t height = 40;  // the raised tile's own height
        int32_t strip = 0;    // rows of its own strip, 0 none
        uint16_t flags16 = 0;
        uint32_t logic = 0;
    };
    const struct {
        const char* name;
        InFront left, right, front;
    } cases[] = {
        {"as high", {}, {}, {}},
        {"higher, strips reaching as far", {44, 4}, {48, 8}, {44, 4}},
        {"in front higher, its strip a row short", {}, {}, {44, 3}},
        {"on the left higher, its strip without the right face", {44, 4, 0x1}, {}, {}},
        {"on the right higher, its strip without the left face", {}, {44, 4, 0x2}, {}},
        {"in front a crenel's corner, a step lower", {}, {}, {40, 0, 0x40, LOGIC_CRENEL}},
        {"in front a ditch of pitch not yet lit, standing higher", {}, {}, {40, 0, 0, LOGIC_PITCH}},
        {"in front lower", {}, {}, {24, 0}},
    };
    constexpr uint16_t kUntouched = 0xF81F;
    constexpr int32_t kStripRows = 24;
    for (const auto& k : cases) {
        display.pixel_format = 0x565;
        load_tiles();
        // Two strip pictures for the raised tile, two of another colour for the tiles in front.
        datagen::Gm1File cliffs;
        cliffs.type = GM1_TYPE_RAW;
        for (const uint16_t c : {0x001F, 0x001F, 0x03E0, 0x03E0}) {
            datagen::Gm1Image image;
            image.picture = datagen::Picture(30, 200, c);
            cliffs.images.push_back(image);
        }
        ASSERT_TRUE(datagen::write_gm1("gm/cliffs.gm1", cliffs));
        load_files(40, {{1, "land"}, {8, "cliffs"}, {37, "land"}, {39, "null"}});
        const int32_t land = sprite_bank.first_image[2], strips = sprite_bank.first_image[9];
        world_map.reset_world();
        world_map.set_map_size(400);
        for (int32_t h = 0; h < 256; ++h)
            world_map.display_height_table[size_t(h)] = h;
        lay_level_ground();
        world_map.apply_display_heights();
        const int32_t tile = map_rows.tile_index(200, 200);
        map_view.set_view_rect(0, 0, display.width, display.height - kPanelRows);
        map_view.centre_on_tile(tile);
        int32_t bx = 0, row_y = 0;
        ASSERT_TRUE(map_view.tile_cell_position(tile, bx, row_y));
        auto raise = [&](int32_t t, int32_t height, int32_t strip, int32_t image) {
            const size_t i = size_t(t);
            world_map.height_layer[i] = uint8_t(height);
            world_map.tile_gfx_layer[i] = uint16_t(land + (t == tile ? 2 : 0));
            world_map.display_height_layer[i] = uint8_t(strip);
            world_map.side_gfx_layer[i] = uint16_t(strip ? image : 0);
        };
        raise(tile, 40, kStripRows, strips);
        // The tiles in front: the two beside it one grid row down, told apart by their place on
        // screen, and the one straight below.
        for (const auto& [x, y] : {std::pair{200, 201}, {201, 200}, {201, 201}}) {
            const int32_t t = map_rows.tile_index(x, y);
            int32_t fx = 0, fy = 0;
            ASSERT_TRUE(map_view.tile_cell_position(t, fx, fy));
            const InFront& f = fx < bx ? k.left : fx > bx ? k.right : k.front;
            raise(t, f.height, f.strip, strips + 2);
            world_map.tile_flags16_layer[size_t(t)] = f.flags16;
            world_map.logic_layer[size_t(t)] = f.logic;
        }
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), kUntouched);
        map_view.draw();
        uint16_t ground = 0;
        std::memcpy(&ground, sprite_bank.image_data(land + 1), 2);
        // Strip row r's pair p lands min(p, 14 - p) rows under the row's start, nine rows under
        // the diamond's top.
        int32_t shown = 0, strip_pixels = 0;
        const int32_t top = row_y - 40;
        for (int32_t r = 0; r < kStripRows; ++r)
            for (int32_t p = 0; p < 15; ++p)
                for (int32_t c = 0; c < 2; ++c) {
                    const size_t y = size_t(top + 9 + r + std::min(p, 14 - p));
                    const uint16_t pixel =
                        display.buffer_pixels[y * kMapBufferWidth + size_t(bx + 2 * p + c)];
                    shown += pixel == ground || pixel == kUntouched;
                    ++strip_pixels;
                }
        EXPECT_EQ(shown, 0) << k.name << ": " << shown << " of " << strip_pixels
                            << " pixels of the strip's place show what lay under it";
    }
}

}  // namespace

namespace {

// A working structure draws the frames its animation slots hold, from its anchor tile; the
// counters between the slots are no frames, and a structure at rest draws none of them.
TEST_F(MapViewGoldenTest, AWorkingStructureDrawsItsSlotsAndNothingElse) {
    display.pixel_format = 0x565;
    load_tiles();
    // A white block for every frame the slots name.
    ASSERT_TRUE(write_blocks("parts", 4, 8, 8, 0x7FFF));
    load_files(200, {{1, "land"},
                     {37, "land"},
                     {25, "parts"},   // file 26: the mill's sails
                     {188, "parts"},  // file 189: the small flags
                     {199, "null"}});
    world_map.reset_world();
    world_map.set_map_size(400);
    structure_table.clear_rows();
    const int32_t tile = map_rows.tile_index(200, 200);
    world_map.structure_layer[size_t(tile)] = 1;
    world_map.tile_flags16_layer[size_t(tile)] |= 0x8;  // the workers' anchor mark
    map_view.centre_on_tile(tile);
    auto changed_pixels = [](auto&& set_up) {
        Structure& s = structure_table[1];
        s = {};
        s.state = STRUCT_STATE_FINISHED;
        s.type = STRUCT_MILL;
        s.tile_x = s.tile_y = 200;
        s.size = 1;
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
        map_view.draw();
        const std::vector<uint16_t> before(display.map_buffer.begin(), display.map_buffer.end());
        set_up(s);
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
        map_view.draw();
        int32_t n = 0;
        for (size_t i = 0; i < before.size(); ++i)
            n += before[i] != display.map_buffer[i];
        return n;
    };
    const struct {
        const char* what;
        void (*set_up)(Structure&);
        bool drawn;
    } cases[] = {
        {"first slot", [](Structure& s) { s.layers_on = 1, s.layer_frame[0] = 1; }, true},
        {"fourth slot", [](Structure& s) { s.layers_on = 1, s.layer_frame[3] = 1; }, true},
        {"flag slot", [](Structure& s) { s.layers_on = 1, s.flag_frame = 1; }, true},
        {"a layer counter", [](Structure& s) { s.layers_on = 1, s.layer_counter[0] = 1; }, false},
        {"at rest", [](Structure& s) { s.layer_frame[0] = 1, s.flag_frame = 1; }, false},
        {"hidden", [](Structure& s) { s.layers_on = 1, s.layer_frame[0] = 1, s.hidden = 1; },
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(changed_pixels(c.set_up) > 0, c.drawn) << c.what;
    // The view counts the structure's tiles it drew in its own words, not in the row.
    const std::vector<uint8_t> row(reinterpret_cast<const uint8_t*>(&structure_table[1]),
                                   reinterpret_cast<const uint8_t*>(&structure_table[1] + 1));
    map_view.draw();
    EXPECT_EQ(map_view.structure_tiles_drawn[1], 1);
    EXPECT_EQ(std::memcmp(row.data(), &structure_table[1], row.size()), 0);
    world_map.structure_layer[size_t(tile)] = 0;
    map_view.draw();
    EXPECT_EQ(map_view.structure_tiles_drawn[1], 0);
}

}  // namespace

namespace {

// A chimp's alert and bubble words are the chimp code's: the view shows each new value on one
// frame only, and leaves the stored row as it was.
TEST_F(MapViewGoldenTest, AChimpsIconShowsOnceForEachNewValue) {
    display.pixel_format = 0x565;
    load_tiles();
    // A white block for every frame the icons name.
    ASSERT_TRUE(write_blocks("icons", 240, 8, 8, 0x7FFF));
    load_files(200, {{1, "land"},
                     {37, "land"},
                     {171, "icons"},  // file 172: the event icons
                     {199, "null"}});
    world_map.reset_world();
    world_map.set_map_size(400);
    const int32_t tile = map_rows.tile_index(200, 200);
    map_view.centre_on_tile(tile);
    Chimp& c = chimp_table[5];
    c = {};
    c.status = CHIMP_STATUS_ALIVE;
    c.sprite_set = 2;
    c.gfx_no = 1;
    c.bar_offset = 60;  // the icons stand on the chimp's own rows, inside the view
    world_map.chimp_head_layer[size_t(tile)] = 5;
    auto frame = [] {
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
        map_view.draw();
        return std::vector<uint16_t>(display.map_buffer.begin(), display.map_buffer.end());
    };
    const std::vector<uint16_t> plain = frame();
    const struct {
        const char* what;
        int16_t Chimp::*word;
        int16_t value;
    } cases[] = {{"alert", &Chimp::alert_icon, 1}, {"bubble", &Chimp::bubble_icon, 3}};
    for (const auto& k : cases) {
        c.*k.word = k.value;
        const std::vector<uint8_t> stored(reinterpret_cast<uint8_t*>(&c),
                                          reinterpret_cast<uint8_t*>(&c) + sizeof c);
        EXPECT_NE(frame(), plain) << k.what << ": shown on its first frame";
        EXPECT_EQ(frame(), plain) << k.what << ": and not again";
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), reinterpret_cast<uint8_t*>(&c)));
        c.*k.word = 0;
        frame();
    }
}

}  // namespace

namespace {

// The special mark shows while the view's mark switch is on, except in a single map played as a
// plain scenario; another side's killing pit shows only once revealed.
TEST_F(MapViewGoldenTest, SpecialMarksAndKillingPitsShowByCase) {
    display.pixel_format = 0x565;
    load_tiles();
    // A white block for every frame the marks and the pit name.
    ASSERT_TRUE(write_blocks("blocks", 320, 8, 8, 0x7FFF));
    load_files(200, {{1, "land"},
                     {37, "land"},
                     {171, "blocks"},  // file 172: the marks
                     {175, "blocks"},  // file 176: the pits the pit's layer is drawn from
                     {199, "null"}});
    world_map.reset_world();
    world_map.set_map_size(400);
    structure_table.clear_rows();
    const int32_t tile = map_rows.tile_index(200, 200);
    world_map.structure_layer[size_t(tile)] = 1;
    world_map.tile_flags16_layer[size_t(tile)] |= 0x4;  // the effects' anchor mark
    map_view.centre_on_tile(tile);
    net_session.local_slot = 1;
    const int32_t saved_mode = game_session.game_mode;
    auto changed_pixels = [](auto&& set_up) {
        Structure& s = structure_table[1];
        s = {};
        s.state = STRUCT_STATE_FINISHED;
        s.type = STRUCT_WELL;
        s.owner = 1;
        s.tile_x = s.tile_y = 200;
        s.size = 1;
        map_view.special_marks_shown = 1;
        game_session.game_mode = GAME_MODE_SETUP_GAME;
        scenario_saved_state.scenario_type = 0;
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
        map_view.draw();
        const std::vector<uint16_t> before(display.map_buffer.begin(), display.map_buffer.end());
        set_up(s);
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
        map_view.draw();
        int32_t n = 0;
        for (size_t i = 0; i < before.size(); ++i)
            n += before[i] != display.map_buffer[i];
        return n;
    };
    auto pit = [](Structure& s, int16_t owner, int16_t revealed) {
        s.type = STRUCT_KILLING_PIT, s.owner = owner, s.reveal_counter = revealed;
        s.overlay_shown = 1, s.anim_frame = 4;
    };
    const struct {
        const char* what;
        std::function<void(Structure&)> set_up;
        bool drawn;
    } cases[] = {
        {"special mark", [](Structure& s) { s.special_mark = 1; }, true},
        {"special mark, switch off",
         [](Structure& s) { s.special_mark = 1, map_view.special_marks_shown = 0; }, false},
        {"special mark, plain single map",
         [](Structure& s) { s.special_mark = 1, game_session.game_mode = GAME_MODE_MAP_PLAY; },
         false},
        {"special mark, single map of another scenario type",
         [](Structure& s) {
             s.special_mark = 1, game_session.game_mode = GAME_MODE_MAP_PLAY;
             scenario_saved_state.scenario_type = 1;
         },
         true},
        {"own killing pit", [&](Structure& s) { pit(s, 1, 0); }, true},
        {"enemy killing pit", [&](Structure& s) { pit(s, 2, 0); }, false},
        {"enemy killing pit, revealed", [&](Structure& s) { pit(s, 2, 5); }, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(changed_pixels(c.set_up) > 0, c.drawn) << c.what;
    game_session.game_mode = saved_mode;
    scenario_saved_state.scenario_type = 0;
}

}  // namespace

namespace {

// The map input's hover marks are asked for afresh each frame: the engine under the cursor shows
// the alert of the mark's number (2 the engineers may man it, 3 its crew may leave), a structure
// the engineers may work shows its second event icon, and a frame nobody asks for shows nothing.
TEST_F(MapViewGoldenTest, HoverMarksShowWhileAskedForByCase) {
    display.pixel_format = 0x565;
    load_tiles();
    // The crew icons (148 on) in another colour than the manning ones.
    ASSERT_TRUE(
        write_blocks("icons", 240, 8, 8, [](int32_t i) { return i < 147 ? 0x7FFF : 0x7C1F; }));
    load_files(200, {{1, "land"}, {37, "land"}, {171, "icons"}, {199, "null"}});
    world_map.reset_world();
    world_map.set_map_size(400);
    structure_table.clear_rows();
    const int32_t tile = map_rows.tile_index(200, 200);
    map_view.centre_on_tile(tile);
    Chimp& c = chimp_table[5];
    c = {};
    c.status = CHIMP_STATUS_ALIVE;
    c.type = CHIMP_CATAPULT;
    c.sprite_set = 2;
    c.gfx_no = 1;
    c.bar_offset = 0;  // the icons stand clear above the chimp
    world_map.chimp_head_layer[size_t(tile)] = 5;
    const int32_t site = map_rows.tile_index(204, 204);
    Structure& s = structure_table[1];
    s = {};
    s.state = STRUCT_STATE_FINISHED;
    s.type = STRUCT_WELL;
    s.owner = 1;
    s.tile_x = s.tile_y = 204;
    s.size = 1;
    world_map.structure_layer[size_t(site)] = 1;
    world_map.tile_flags16_layer[size_t(site)] |= 0x4;
    auto frame = [](MapHoverMark asked) {
        map_view.hover_mark = asked;
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
        map_view.draw();
        return std::vector<uint16_t>(display.map_buffer.begin(), display.map_buffer.end());
    };
    auto changed = [](const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
        int32_t n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    };
    const std::vector<uint16_t> plain = frame({});
    const struct {
        const char* what;
        MapHoverMark asked;
        bool drawn;
    } cases[] = {
        {"engine to man", {5, 0, 2}, true},
        {"engine crew to release", {5, 0, 3}, true},
        {"mark for a chimp not on screen", {6, 0, 2}, false},
        {"a plain alert number is no hover mark", {5, 0, 1}, false},
        {"structure to work", {0, 1, 2}, true},
        {"structures have no crew to release", {0, 1, 3}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(changed(frame(k.asked), plain) > 0, k.drawn);
        EXPECT_EQ(changed(frame(k.asked), plain) > 0, k.drawn) << "again on the next frame";
        EXPECT_EQ(map_view.hover_mark.mark, 0) << "forgotten after the frame";
        EXPECT_EQ(frame(map_view.hover_mark), plain) << "not asked for";
    }
    EXPECT_NE(frame({5, 0, 2}), frame({5, 0, 3})) << "each mark draws its own icon";
}

}  // namespace

namespace {

// The animated ground: the sea by its shore marks, rivers by their kind of water and pitch
// ground's shine, each moved on by the view's own counters from the tile's still image and phase
// word. Drawing never writes the phase word, and a frame the tile's file does not hold leaves
// the still image.
TEST_F(MapViewGoldenTest, AnimatedGroundFollowsTheViewsCountersByCase) {
    datagen::Gm1File sea;
    sea.type = GM1_TYPE_TILE;
    datagen::Gm1Image plain;
    plain.diamond.assign(256, 0x2A85);
    sea.images.assign(1600, plain);
    ASSERT_TRUE(datagen::write_gm1("gm/sea.gm1", sea));
    load_files(200, {
                        {165, "sea"}  // gm1 166, the sea's shore file
                    });
    const int32_t first = sprite_bank.first_image[166];
    ASSERT_GT(first, 0);

    constexpr uint32_t kPitch = 0xa0008000;
    const struct {
        const char* what;
        uint32_t logic;
        uint8_t logic2;
        uint16_t flags16;
        int16_t rnd;
        uint16_t phase;
        int32_t anim_16, anim_32, anim_36, step;
        int32_t still, shown;  // images within the file
    } cases[] = {
        {"open sea with waves", LOGIC_SEA, 0x8, 0, 5, 0, 13, 0, 0, 0, 100, 102},
        {"foam on rocks", LOGIC_SEA, 0, 0x80, 9, 0, 0, 0, 7, 0, 1488, 1499},
        {"rising shore, waves running", LOGIC_SEA, 0, 0x40, 0, 0, 0, 0, 14, 0, 1506, 1508},
        {"rising shore, foam", LOGIC_SEA, 0, 0x40, 0, 0, 0, 0, 20, 0, 1506, 1496},
        {"rising shore, short waves", LOGIC_SEA, 0, 0x40, 3, 0, 0, 0, 4, 0, 1500, 1501},
        {"no rising shore picture", LOGIC_SEA, 0, 0x40, 0, 0, 0, 0, 14, 0, 100, 100},
        {"swell along the shore", LOGIC_SEA, 0, 0x100, 0, 0, 0, 7, 0, 0, 100, 168},
        {"shore piece stays", LOGIC_SEA, 0, 0x200, 0, 0, 15, 7, 7, 0, 100, 100},
        {"emitter water", LOGIC_WATER, 0x40, 0, 0, 3, 14, 0, 0, 0, 100, 101},
        {"slow river", LOGIC_WATER, 0x2, 0, 0, 3, 9, 0, 0, 0, 100, 107},
        {"fertile river", LOGIC_WATER, 0x10, 0, 0, 3, 9, 0, 0, 0, 100, 112},
        {"tan river runs on its high phase", LOGIC_WATER, 0x20, 0, 0, 5 << 10, 4, 0, 0, 0, 100,
         107},
        {"long glint", kPitch, 0, 0, 0, 30, 0, 0, 0, 10, 100, 107},
        {"long glint wraps at 511", kPitch, 0, 0, 8, 500, 0, 0, 0, 51, 100, 107},
        {"dark between glints", kPitch, 0, 0, 0, 500, 0, 0, 0, 100, 100, 100},
        {"short glint of 127", kPitch, 0, 0, 2, 0, 0, 0, 0, 127 + 40, 100, 108},
        {"short glint of 255", kPitch, 0, 0, 4, 0, 0, 0, 0, 255 + 34, 100, 102},
        {"pitch ground under a bush stays", kPitch | LOGIC_SMALL_VEG, 0, 0, 0, 30, 0, 0, 0, 10, 100,
         100},
        {"past the file's last image", LOGIC_WATER, 0x40, 0, 0, 3, 14, 0, 0, 0, 1599, 1599},
    };
    const int32_t t = map_rows.tile_index(200, 200);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        world_map.logic_layer[size_t(t)] = k.logic;
        world_map.logic2_layer[size_t(t)] = k.logic2;
        world_map.tile_flags16_layer[size_t(t)] = k.flags16;
        world_map.tile_random_layer[size_t(t)] = k.rnd;
        world_map.upper_gfx_layer[size_t(t)] = k.phase;
        world_map.tile_gfx_layer[size_t(t)] = uint16_t(first + k.still);
        map_view.anim_16 = k.anim_16;
        map_view.anim_32 = k.anim_32;
        map_view.anim_36 = k.anim_36;
        map_view.decoration_step = k.step;
        EXPECT_EQ(drawn_terrain_image(t) - first, k.shown);
    }

    // Frames go by: the shine moves on while the tile's phase word stays the world's.
    world_map.logic_layer[size_t(t)] = kPitch;
    world_map.tile_random_layer[size_t(t)] = 0;
    world_map.upper_gfx_layer[size_t(t)] = 30;
    map_view.centre_on_tile(t);
    map_view.decoration_step = 0;
    for (uint32_t now = 0; now < 10 * 180; now += 180) {
        map_view.tick_animation_timers(map_view.last_180 + 180);
        map_view.draw();
    }
    EXPECT_GE(map_view.decoration_step, 10);
    EXPECT_EQ(world_map.upper_gfx_layer[size_t(t)], 30);
}

}  // namespace

namespace {

// The piece at the foot of a wall stands at the height of the wall beside (the tile's second
// image word), by the side its mark names; the back piece is cut where it would reach below the
// wall's shown ground. Sea, crenel tiles and the plan view show none.
TEST_F(MapViewGoldenTest, WallFootPiecesStandAtTheWallsHeightBySide) {
    display.pixel_format = 0x565;
    load_tiles();
    ASSERT_TRUE(write_blocks("castle", 4, 16, 40, 0x03E0));
    load_files(60, {{1, "land"},
                    {37, "land"},
                    {53, "castle"},  // file 54
                    {59, "null"}});
    const uint16_t green = 0x07C0;  // the picture's 555 green as the 565 buffer holds it
    const struct {
        const char* what;
        uint16_t flags16;
        uint32_t logic;
        int32_t lock;
        int32_t rows;  // rows of the piece shown
    } cases[] = {
        {"front piece", 0x40, 0, 0, 40},
        {"back piece, cut", 0x80, 0, 0, 20},
        {"right piece", 0x100, 0, 0, 40},
        {"left piece", 0x200, 0, 0, 40},
        {"no mark", 0, 0, 0, 0},
        {"sea", 0x40, LOGIC_SEA, 0, 0},
        {"crenel", 0x40, LOGIC_CRENEL, 0, 0},
        {"plan view", 0x40, 0, 1, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        world_map.reset_world();
        world_map.set_map_size(400);
        for (int32_t h = 0; h < 256; ++h)
            world_map.display_height_table[size_t(h)] = h;
        world_map.display_height_table[100] = 80;
        world_map.set_full_height_lock(k.lock);
        const int32_t t = map_rows.tile_index(200, 200);
        world_map.logic_layer[size_t(t)] = k.logic;
        world_map.tile_flags16_layer[size_t(t)] = k.flags16;
        world_map.overlay_piece_layer[size_t(t)] = 2;
        world_map.upper_gfx_layer[size_t(t)] = 100;
        map_view.centre_on_tile(t);
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
        map_view.draw();
        int32_t rows = 0;
        for (int32_t y = 0; y < kMapBufferHeight; ++y) {
            const uint16_t* row = display.map_buffer.data() + size_t(y) * kMapBufferWidth;
            rows += std::count(row, row + kMapBufferWidth, green) > 0;
        }
        EXPECT_EQ(rows, k.rows);
    }
    world_map.set_full_height_lock(0);
}

}  // namespace

namespace {

// Tall sprites go through the queues: the one on the nearer tile is drawn over the farther one,
// and both over the ground of the rows in front of their own.
TEST_F(MapViewGoldenTest, QueuedSpritesDrawFartherFirstAndOverTheGroundInFront) {
    display.pixel_format = 0x565;
    load_tiles();
    ASSERT_TRUE(write_blocks("red", 2, 32, 60, 0x7C00));
    ASSERT_TRUE(write_blocks("blue", 2, 32, 60, 0x001F));
    load_files(80, {{1, "land"},
                    {37, "land"},
                    {28, "blue"},  // file 29: big veg ids 1, 5, ...
                    {69, "red"},   // file 70: big veg ids 4, 8, ...
                    {79, "null"}});
    world_map.reset_world();
    world_map.set_map_size(400);
    const int32_t land = sprite_bank.first_image[2];
    world_map.tile_gfx_layer.fill(uint16_t(land));
    const int32_t far = map_rows.tile_index(200, 200), near = map_rows.tile_index(201, 201);
    plant_tree(far, 4, 70);   // red
    plant_tree(near, 1, 29);  // blue
    map_view.centre_on_tile(far);
    std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
    map_view.draw();
    int32_t fx = 0, fy = 0, nx = 0, ny = 0;
    ASSERT_TRUE(map_view.tile_cell_position(far, fx, fy));
    ASSERT_TRUE(map_view.tile_cell_position(near, nx, ny));
    ASSERT_EQ(nx, fx);
    ASSERT_EQ(ny, fy + 16);  // two grid rows nearer, in the same column
    auto at = [](int32_t x, int32_t y) {
        return display.map_buffer[size_t(y) * kMapBufferWidth + size_t(x)];
    };
    const uint16_t red = 0xF800, blue = 0x001F;
    EXPECT_EQ(at(fx + 16, fy - 50), red) << "the far tree above the near one";
    EXPECT_EQ(at(fx + 16, fy), blue) << "the near tree over the far one";
    EXPECT_EQ(at(nx + 28, ny + 4), blue) << "the near tree over the ground of the row in front";
}

}  // namespace

namespace {

// The debug tile display shows the pathing region, or the directions a walker may not leave a
// tile by turned to the view; a river's fall runs through the fall pictures while a still bank
// stays.
TEST_F(MapViewGoldenTest, DebugTilesAndRiverFallsByCase) {
    load_tiles();                 // file 38, the debug tiles, and file 2
    load_files(40, {{8, "land"},  // file 9, the cliffs
                    {37, "land"},
                    {39, "null"}});
    const int32_t debug = sprite_bank.first_image[38], cliffs = sprite_bank.first_image[9];
    const int32_t t = map_rows.tile_index(200, 200);
    const struct {
        int32_t display, rotation;
        int16_t region;
        uint8_t moves;
        int32_t shown;  // above the debug file's first image, -1 none
    } tiles[] = {
        {0, 0, 70, 0x0f, -1},  {1, 0, 70, 0x0f, 6}, {1, 0, 0, 0x0f, -1}, {2, 0, 70, 0xfe, 65},
        {2, 2, 70, 0xfe, 128}, {2, 4, 0, 0xfe, 80}, {2, 6, 0, 0xfe, 68}, {2, 0, 70, 0xff, -1},
    };
    for (const auto& k : tiles) {
        map_view.debug_tile_display = k.display;
        world_map.region_layer[size_t(t)] = k.region;
        world_map.move_flags_layer[size_t(t)] = k.moves;
        const int32_t g = debug_tile_image(t, k.rotation);
        EXPECT_EQ(g ? g - debug : -1, k.shown) << k.display << " " << k.rotation;
    }
    map_view.debug_tile_display = 0;
    const struct {
        int32_t side, anim_16, shown;
    } banks[] = {{32, 9, 32}, {20, 9, 20}, {40, 5, 45}, {40, 15, 39}, {50, 0, 50}, {35, 15, 50}};
    for (const auto& k : banks) {
        map_view.anim_16 = k.anim_16;
        EXPECT_EQ(water_strip_image(cliffs + k.side) - cliffs, k.shown) << k.side;
    }
}

}  // namespace

namespace {

// Where an order or a placement aimed at a tile goes: a tile a walker can stand on is itself; a
// crenel gives the wall walk behind it, a tall tower's or keep's face its platform in front, a
// dug moat stays; anything else is no target.
TEST_F(MapViewTest, TheAtomTileMovesToWhatCanBeStoodOnByCase) {
    structure_table.clear_rows();
    const int32_t t = map_rows.tile_index(200, 200), front = map_rows.tile_index(200, 201);
    const struct {
        const char* what;
        int16_t region;
        uint32_t logic, front_logic;
        int16_t type;
        int32_t target;  // 0 none, 1 the tile, 2 the tile in front
    } cases[] = {
        {"ground", 5, 0, 0, 0, 1},
        {"nowhere to stand", 0, 0, LOGIC_WALL, 0, 0},
        {"dug moat", 0, LOGIC_MOAT, 0, 0, 1},
        {"crenel before the wall walk", 3, LOGIC_CRENEL, LOGIC_WALL, 0, 2},
        {"crenel before nothing", 0, LOGIC_CRENEL, 0, 0, 0},
        {"keep's face", 0, LOGIC_STRUCTURE_BLOCK, LOGIC_STRUCTURE, 41, 2},
        {"tower's face", 0, LOGIC_STRUCTURE_BLOCK, LOGIC_STRUCTURE, 76, 2},
        {"workshop's face", 0, LOGIC_STRUCTURE_BLOCK, LOGIC_STRUCTURE, 13, 0},
        {"tower with nothing in front", 0, LOGIC_STRUCTURE_BLOCK, 0, 61, 0},
    };
    for (const auto& k : cases) {
        world_map.region_layer[size_t(t)] = k.region;
        world_map.logic_layer[size_t(t)] = k.logic;
        world_map.logic_layer[size_t(front)] = k.front_logic;
        world_map.structure_layer[size_t(t)] = k.type ? 1 : 0;
        structure_table[1].type = k.type;
        const int32_t expected = k.target == 1 ? t : k.target == 2 ? front : 0;
        EXPECT_EQ(MapView::adjusted_atom_tile(t), expected) << k.what;
    }
}

// A wall standing in front of the mouse's tile is picked when its raised top reaches up to the
// point; a docked siege tower picks its platform.
TEST_F(MapViewTest, WallsInFrontAndDockedTowersArePickedByWhatTheyStandFor) {
    const int32_t tile = map_rows.tile_index(200, 200), wall = map_rows.tile_index(201, 201);
    map_view.centre_on_tile(tile);
    int32_t sx = 0, sy = 0;
    ASSERT_TRUE(screen_point_of(tile, sx, sy));
    world_map.logic_layer[size_t(wall)] = LOGIC_WALL;
    const struct {
        uint8_t height;
        int32_t picked;
    } walls[] = {{40, wall}, {0, 0}};
    for (const auto& k : walls) {
        world_map.display_height_layer[size_t(wall)] = k.height;
        map_view.pick_under_mouse(sx, sy);
        EXPECT_EQ(map_view.mouse_tile, tile);
        EXPECT_EQ(map_view.picked_wall_tile, k.picked) << int(k.height);
    }
    world_map.logic_layer[size_t(wall)] = 0;

    chimp_table.clear();
    Chimp& tower = chimp_table[5];
    tower.status = CHIMP_STATUS_ALIVE;
    tower.type = CHIMP_SIEGE_TOWER;
    tower.work_structure = 7;
    for (int16_t state : {int16_t(1), int16_t(9)}) {
        tower.ai_status = state;
        map_view.picked_chimp = 5;
        map_view.picked_structure = 0;
        map_view.pick_under_mouse(sx, sy);
        EXPECT_EQ(map_view.last_picked_chimp, 5);
        EXPECT_EQ(map_view.picked_chimp, state == 9 ? 0 : 5);
        EXPECT_EQ(map_view.picked_structure, state == 9 ? 7 : 0);
    }
}

}  // namespace

namespace {

// The plan view lays structures flat by their type's class and walls by their kind; what it
// draws as terrain keeps its picture.
TEST_F(MapViewGoldenTest, ThePlanViewsFlatPicturesByCase) {
    load_tiles();
    load_files(160, {{11, "land"},   // file 12, wall and stair tiles
                     {156, "land"},  // file 157, the flat pictures
                     {159, "null"}});
    const int32_t flat = sprite_bank.first_image[157], walls = sprite_bank.first_image[12];
    structure_table.clear_rows();
    constexpr int32_t kTerrain = -1;
    const struct {
        const char* what;
        int16_t type;  // 0 no structure
        uint32_t logic;
        int32_t y;
        int16_t rnd;
        uint16_t flags16;
        int8_t damage;
        int32_t gfx;    // above the wall file's first image
        int32_t shown;  // above the flat file's first image
    } cases[] = {
        {"keep, even row", 41, 0, 200, 2, 0, 0, 0, 2},
        {"keep, odd row", 41, 0, 201, 2, 0, 0, 0, 6},
        {"armoury", 10, 0, 200, 1, 0, 0, 0, 9},
        {"workshop", 13, 0, 200, 3, 0, 0, 0, 19},
        {"woodcutter", 3, 0, 200, 0, 0, 0, 0, 24},
        {"woodcutter, marked", 3, 0, 200, 0, 4, 0, 0, 25},
        {"hunter", 7, 0, 200, 0, 0, 0, 0, 26},
        {"cattle farm", 33, 0, 200, 0, 0, 0, 0, 28},
        {"wheat farm", 31, 0, 200, 0, 0, 0, 0, 30},
        {"campground stands", 55, 0, 200, 0, 0, 0, 0, kTerrain},
        {"structure in a moat", 41, LOGIC_MOAT, 200, 0, 0, 0, 0, kTerrain},
        {"stairs", 0, LOGIC_WALL | LOGIC_STAIRS, 200, 0, 0, 0, 134, 42},
        {"other stairs", 0, LOGIC_WALL | LOGIC_STAIRS, 200, 0, 0, 0, 5, 40},
        {"crenel", 0, LOGIC_WALL | LOGIC_CRENEL, 200, 3, 0, 0, 0, 39},
        {"battered crenel", 0, LOGIC_WALL | LOGIC_CRENEL, 200, 1, 0, 2, 0, 45},
        {"battered wall", 0, LOGIC_WALL, 200, 0, 0, 2, 0, 44},
        {"whole wall", 0, LOGIC_WALL, 200, 0, 0, 0, 0, kTerrain},
        {"ground", 0, 0, 200, 0, 0, 0, 0, kTerrain},
    };
    for (const auto& k : cases) {
        const int32_t t = map_rows.tile_index(200, k.y);
        world_map.structure_layer[size_t(t)] = k.type ? 1 : 0;
        structure_table[1].type = k.type;
        world_map.logic_layer[size_t(t)] = k.logic;
        world_map.tile_random_layer[size_t(t)] = k.rnd;
        world_map.tile_flags16_layer[size_t(t)] = k.flags16;
        world_map.damage_layer[size_t(t)] = k.damage;
        world_map.tile_gfx_layer[size_t(t)] = uint16_t(walls + k.gfx);
        const int32_t terrain = 12345;
        const int32_t g = plan_image(t, terrain);
        EXPECT_EQ(g == terrain ? kTerrain : g - flat, k.shown) << k.what;
    }
}

}  // namespace

namespace {

// What the view shows is what the ambient sound hears: each sea and river tile drawn, each tree
// (wind and birds) and each fire.
TEST_F(MapViewGoldenTest, TheDrawnSeaRiversTreesAndFiresAreHeard) {
    load_tiles();
    ASSERT_TRUE(write_blocks("tree", 2, 8, 8, 0x7C00));
    load_files(120, {{1, "land"},
                     {37, "land"},
                     {69, "tree"},   // file 70
                     {117, "tree"},  // file 118, fire
                     {119, "null"}});
    world_map.reset_world();
    world_map.set_map_size(400);
    fly_table.clear_flies();
    const int32_t centre = map_rows.tile_index(200, 200);
    for (int32_t x : {198, 199, 200})
        world_map.logic_layer[size_t(map_rows.tile_index(x, 205))] = LOGIC_SEA;
    world_map.logic_layer[size_t(map_rows.tile_index(203, 200))] = LOGIC_WATER;
    plant_tree(map_rows.tile_index(201, 198), 4, 70);
    veg_table.rows[9] = {};  // a removed tree's id left on a tile shows and sounds nothing
    world_map.veg_layer[size_t(map_rows.tile_index(199, 198))] = 9;
    Fly& fire = fly_table.rows[30];
    fire = {};
    fire.state = FLY_STATE_ACTIVE;
    fire.gm1 = 118;
    fire.frame = 1;
    fire.owner = 1;
    fire.tile = centre;
    world_map.fly_head_layer[size_t(centre)] = 30;
    map_view.centre_on_tile(centre);
    fx_manager.ambient_counts = {};
    map_view.draw();
    const auto& heard = fx_manager.ambient_counts;
    EXPECT_EQ(heard[AMBIENT_SEA], 3);
    EXPECT_EQ(heard[AMBIENT_RIVER], 1);
    EXPECT_EQ(heard[AMBIENT_WIND], 1);
    EXPECT_EQ(heard[AMBIENT_BIRDS], 1);
    EXPECT_EQ(heard[AMBIENT_FIRE], 1);
    EXPECT_EQ(heard[AMBIENT_WATERFALL], 0);
    world_map.fly_head_layer[size_t(centre)] = 0;
    fly_table.clear_flies();
}

}  // namespace

namespace {

// Zooming keeps the tile at the view's centre within a cell in every rotation; centring on a
// tile of the last grid row leaves the view at its far edge.
TEST_F(MapViewTest, ZoomKeepsTheCentreAndTheLastRowCentresAtTheFarEdge) {
    const int32_t tiles[][2] = {{200, 200}, {170, 240}, {240, 150}};
    for (int32_t rotation : {0, 2, 4, 6}) {
        world_map.view_rotation = rotation;
        for (const auto& xy : tiles) {
            map_view.set_zoom(0);
            map_view.centre_on_xy(xy[0], xy[1]);
            for (int32_t zoom : {1, 0}) {
                const int32_t before = map_view.centre_view_tile();
                map_view.set_zoom(zoom);
                const int32_t after = map_view.centre_view_tile();
                const int32_t by = map_rows.tile_row[size_t(before)];
                const int32_t ay = map_rows.tile_row[size_t(after)];
                const int32_t dx =
                    map_rows.tile_x_in_row(after, ay) - map_rows.tile_x_in_row(before, by);
                EXPECT_LE(std::abs(dx) + std::abs(ay - by), 2)
                    << "rotation " << rotation << " zoom " << zoom;
            }
        }
    }
    for (int32_t rotation : {0, 2, 4, 6}) {
        world_map.view_rotation = rotation;
        map_view.set_zoom(0);
        // The last grid row's first cell of this rotation's grid.
        const int32_t last = map_view.grid_cell(rotation, kMapGridCells - 200);
        map_view.centre_on_tile(last);
        const int32_t y = map_view.scroll_y;
        map_view.scroll_y += 1000;
        map_view.clamp_scroll();
        EXPECT_EQ(map_view.scroll_y, y) << "already as far down as it goes, rotation " << rotation;
    }
    world_map.view_rotation = 0;
}

// The zoomed-out view scrolls further than the normal one; from each of its edges and corners
// zooming in and out again keeps the centre pixel where it was, also on a large screen.
TEST_F(MapViewTest, ZoomAtEachScrollEdgeKeepsTheCentre) {
    const auto centre = [] {
        return std::pair{map_view.scroll_x + map_view.centre_col * 32,
                         map_view.scroll_y + map_view.centre_row * 8};
    };
    const int32_t far = 99999;
    const int32_t edges[][2] = {{-far, 0},    {far, 0},    {0, -far},   {0, far},
                                {-far, -far}, {far, -far}, {-far, far}, {far, far}};
    for (const int32_t mode : {SCREEN_MODE_800X600, SCREEN_MODE_2560X1600}) {
        display.screen_mode = mode;
        for (const int32_t rotation : {0, 2, 4, 6}) {
            world_map.view_rotation = rotation;
            for (const auto& edge : edges) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " rotation " << rotation
                                                << " edge " << edge[0] << "," << edge[1]);
                map_view.set_zoom(1);
                map_view.scroll_x = 3000 + edge[0];
                map_view.scroll_y = 1200 + edge[1];
                map_view.clamp_scroll();
                const auto before = centre();
                for (const int32_t zoom : {0, 1}) {
                    map_view.set_zoom(zoom);
                    const auto after = centre();
                    EXPECT_LT(std::abs(after.first - before.first), 32) << "zoom " << zoom;
                    EXPECT_LT(std::abs(after.second - before.second), 8) << "zoom " << zoom;
                }
            }
        }
    }
    // The left edge of the zoomed-out view comes in on the column it showed in the middle.
    display.screen_mode = SCREEN_MODE_800X600;
    world_map.view_rotation = 0;
    map_view.set_zoom(1);
    map_view.scroll_x = -1000;
    map_view.clamp_scroll();
    ASSERT_EQ(map_view.scroll_x, -128);
    map_view.set_zoom(0);
    EXPECT_EQ(map_view.scroll_x, 480);
}

}  // namespace

namespace {

// A selected chimp shows its health bar; shaded, it keeps the bar only when it is held back
// through the queues.
TEST_F(MapViewGoldenTest, AShadedChimpKeepsItsBarOnlyWhenQueued) {
    display.pixel_format = 0x565;
    load_tiles();
    ASSERT_TRUE(write_blocks("bars", 40, 8, 4, 0x7FFF));
    load_files(40, {{1, "land"},
                    {15, "bars"},  // file 16, the health bars
                    {37, "land"},
                    {39, "null"}});
    world_map.reset_world();
    world_map.set_map_size(400);
    const int32_t tile = map_rows.tile_index(200, 200);
    map_view.centre_on_tile(tile);
    world_map.chimp_head_layer[size_t(tile)] = 5;
    const struct {
        int16_t draw_order;
        uint8_t shade;
        bool bar;
    } cases[] = {{0, 0, true}, {0, 10, false}, {2, 10, true}, {2, 0, true}};
    for (const auto& k : cases) {
        auto frame = [&](int16_t selected) {
            Chimp& c = chimp_table[5];
            c = {};
            c.status = CHIMP_STATUS_ALIVE;
            c.sprite_set = 2;
            c.gfx_no = 1;
            c.bar_offset = 0;  // the bar over the head, clear of the rows in front
            c.hp_tenths = 10;
            c.draw_order = k.draw_order;
            c.shade = k.shade;
            c.selected = selected;
            std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
            map_view.draw();
            return std::vector<uint16_t>(display.map_buffer.begin(), display.map_buffer.end());
        };
        EXPECT_EQ(frame(1) != frame(0), k.bar) << k.draw_order << " " << int(k.shade);
    }
    world_map.chimp_head_layer[size_t(tile)] = 0;
}

}  // namespace

namespace {

// The ground in a crenel's corner (a crenel tile carrying edge marks) lies 8 below the crenel.
// Most tiles are bare ground, which the view draws by a shorter way; each thing that may lie on
// or over a tile, or make its ground look other than still, shows over such ground all the same.
// Drawn through the whole view, on level ground.
TEST_F(MapViewGoldenTest, WhatLiesOnOrOverBareGroundShowsByCase) {
    display.pixel_format = 0x565;
    datagen::Gm1File ground;
    ground.type = GM1_TYPE_TILE;
    for (int32_t i = 0; i < 16; ++i) {
        datagen::Gm1Image image;
        image.diamond.assign(256, uint16_t(0x0843 * (i + 1)));
        ground.images.push_back(image);
    }
    ASSERT_TRUE(datagen::write_gm1("gm/ground.gm1", ground));
    ASSERT_TRUE(write_blocks("blocks", 80, 12, 12, [](int32_t i) { return 0x7C00 + i; }));
    // Files 2 (the ground), 16 (marks), 38 (the debug tiles).
    load_files(40, {{1, "ground"}, {15, "blocks"}, {37, "ground"}, {39, "null"}});
    world_map.reset_world();
    world_map.set_map_size(400);
    fly_table.clear_flies();
    const int32_t first = sprite_bank.first_image[2];
    for (uint16_t& image : world_map.tile_gfx_layer)
        image = uint16_t(first + 1);
    for (int32_t h = 0; h < 256; ++h)
        world_map.display_height_table[size_t(h)] = h;
    world_map.apply_display_heights();
    const int32_t t = map_rows.tile_index(200, 200);
    map_view.centre_on_tile(t);
    const auto world = std::make_unique<WorldMap>(world_map);
    auto drawn = [&](const std::function<void()>& lay) {
        world_map = *world;
        fly_table.clear_flies();
        map_view.debug_tile_display = 0;
        lay();
        map_view.draw();
        return frame_hash();
    };
    const uint64_t bare = drawn([] {});
    const struct {
        const char* what;
        std::function<void()> lay;
    } cases[] = {
        {"an info marker over the tile",
         [&] {
             Fly& f = fly_table.rows[3];
             f = {};
             f.state = FLY_STATE_ACTIVE;
             f.type = FLY_MARKER_KEEP;
             f.gm1 = 16;
             f.frame = 1;
             f.tile = t;
             world_map.fly_reserved_layer[size_t(t)] = 3;
         }},
        {"a moat site while the marks are asked for",
         [&] {
             world_map.logic_layer[size_t(t)] |= LOGIC_MOAT_SITE;
             map_view.show_moat_marks = 1;
         }},
        {"a ditch of pitch not yet lit", [&] { world_map.logic_layer[size_t(t)] |= LOGIC_PITCH; }},
        {"pitch ground in its glint",
         [&] {
             world_map.logic_layer[size_t(t)] =
                 LOGIC_PITCH_GROUND | LOGIC_DARK_GROUND | LOGIC_LEVEL;
             world_map.upper_gfx_layer[size_t(t)] = 30;
             map_view.decoration_step = 10;
         }},
        {"the pathing regions shown",
         [&] {
             world_map.region_layer[size_t(t)] = 5;
             map_view.debug_tile_display = 1;
         }},
    };
    for (const auto& k : cases)
        EXPECT_NE(drawn(k.lay), bare) << k.what;
    map_view.decoration_step = 0;
}

TEST_F(MapViewGoldenTest, ACrenelCornersGroundLiesAStepLower) {
    display.pixel_format = 0x565;
    load_tiles();
    world_map.reset_world();
    world_map.set_map_size(400);
    for (int32_t h = 0; h < 256; ++h)
        world_map.display_height_table[size_t(h)] = h;
    const int32_t t = map_rows.tile_index(200, 200);
    world_map.tile_gfx_layer[size_t(t)] = uint16_t(sprite_bank.first_image[2] + 1);
    world_map.height_layer[size_t(t)] = 40;
    world_map.logic_layer[size_t(t)] = LOGIC_CRENEL;
    map_view.centre_on_tile(t);
    auto top_row = [&](uint16_t flags16) {
        world_map.tile_flags16_layer[size_t(t)] = flags16;
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
        map_view.draw();
        const uint16_t dark = 0x3A8B;  // the second land picture's 0x1D4B in 565
        for (int32_t y = 0; y < kMapBufferHeight; ++y) {
            const uint16_t* row = display.map_buffer.data() + size_t(y) * kMapBufferWidth;
            if (std::count(row, row + kMapBufferWidth, dark) > 0) return y;
        }
        return -1;
    };
    const int32_t plain = top_row(0), corner = top_row(0x40);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(corner - plain, 8);
}

}  // namespace

namespace {

// A mark asked to stand at the tile's standing height (a wall walk's, a tower top's) is drawn
// there with full heights, and at the ground otherwise.
TEST_F(MapViewGoldenTest, MarksStandOnWhatAWalkerStandsOn) {
    display.pixel_format = 0x565;
    load_tiles();
    ASSERT_TRUE(write_blocks("marks", 1, 8, 8, 0x03E0));
    load_files(60, {{1, "land"},
                    {37, "land"},
                    {53, "marks"},  // file 54
                    {59, "null"}});
    world_map.reset_world();
    world_map.set_map_size(400);
    for (int32_t h = 0; h < 256; ++h)
        world_map.display_height_table[size_t(h)] = h;
    const int32_t t = map_rows.tile_index(200, 200);
    world_map.logic_layer[size_t(t)] = LOGIC_CRENEL;  // a walker stands 10 above its ground
    map_view.centre_on_tile(t);
    auto top_row = [&](int32_t flags, int32_t full) {
        world_map.full_heights_shown = full;
        map_view.add_tile_overlay(54, 1, 0, 0, t, flags);
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
        map_view.draw();
        for (int32_t y = 0; y < kMapBufferHeight; ++y) {
            const uint16_t* row = display.map_buffer.data() + size_t(y) * kMapBufferWidth;
            if (std::count(row, row + kMapBufferWidth, uint16_t(0x07C0)) > 0) return y;
        }
        return -1;
    };
    const int32_t ground = top_row(OVERLAY_PASS_2, 1);
    ASSERT_GE(ground, 0);
    EXPECT_EQ(top_row(OVERLAY_PASS_2 | OVERLAY_STANDING_HEIGHT, 1), ground - 10);
    EXPECT_EQ(top_row(OVERLAY_PASS_2 | OVERLAY_STANDING_HEIGHT, 0), ground);

    // Marks drawn with the terrain stand on a wall's top or a structure's with full heights.
    structure_table.clear_rows();
    int16_t tall_type = 1;
    for (; tall_type < kStructureTypeCount; ++tall_type) {
        structure_table[1].type = tall_type;
        if (structure_table.get_structure_top_height(1) > 0) break;
    }
    ASSERT_LT(tall_type, kStructureTypeCount);
    const int32_t top = structure_table.get_structure_top_height(1);
    const struct {
        uint32_t logic;
        int16_t type;  // 0 no structure
        int32_t full, raised;
    } cases[] = {
        {LOGIC_WALL, 0, 1, 4},
        {LOGIC_WALL, 47, 1, 6},
        {LOGIC_WALL, 13, 1, 20},
        {LOGIC_STRUCTURE, tall_type, 1, top},
        {LOGIC_STRUCTURE, tall_type, 0, 0},
        {0, 0, 1, 0},
    };
    for (const auto& k : cases) {
        world_map.logic_layer[size_t(t)] = k.logic;
        world_map.structure_layer[size_t(t)] = k.type ? 1 : 0;
        structure_table[1].type = k.type;
        EXPECT_EQ(top_row(OVERLAY_PASS_1, k.full), ground - k.raised) << k.logic << " " << k.type;
    }
    world_map.structure_layer[size_t(t)] = 0;
    world_map.full_heights_shown = 0;
}

}  // namespace

namespace {

// The debug read-out names what the picker found, the tile words under the atom tile and the
// mouse, in its six lines.
TEST_F(MapViewTest, TheDebugReadoutNamesWhatThePickerFound) {
    const int32_t atom = map_rows.tile_index(200, 201), under = map_rows.tile_index(200, 200);
    world_map.logic_layer[size_t(atom)] = 0x100;
    world_map.logic_layer[size_t(under)] = 0x2a;
    world_map.logic2_layer[size_t(atom)] = 0x10;
    world_map.damage_layer[size_t(under)] = -3;
    map_view.atom_tile_raw = atom;
    map_view.atom_x = 200, map_view.atom_row = 201;
    map_view.mouse_tile = under;
    map_view.centre_tile_x = 198, map_view.centre_tile_y = 202;
    map_view.picked_chimp = 12, map_view.picked_structure = 3, map_view.tile_fly = 40;
    const auto lines = map_view.debug_readout_lines();
    const std::string expected[] = {
        "Mouse Atom Ref: " + std::to_string(atom),
        "Mouse: x200, y201, off" + std::to_string(under),
        "Tile centre: x198,y202",
        "Chimp: 12  Struct: 3 Fly: 40",
        "Logic Layer: 100  2a Logic2 Layer: 10  0",
        "Damage Layer: 0  -3",
    };
    const int32_t rows[] = {0, 16, 32, 64, 80, 96};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i]);
        EXPECT_EQ(lines[i].dy, rows[i]);
    }
}

}  // namespace

namespace {

// Rocks lie flat in the plan view as one of four pictures picked by the tile; an object with a
// file of its own pictures picks from that file, one with a single picture keeps the ground.
TEST_F(MapViewGoldenTest, ThePlanViewLaysRocksFlatByCase) {
    load_tiles();
    ASSERT_TRUE(write_blocks("one", 1, 8, 8, 0x7C00));
    load_files(160, {{55, "land"},  // file 56, the rocks
                     {99, "land"},  // file 100, an object with pictures of its own
                     {100, "one"},  // file 101, an object with a single picture
                     {156, "land"},
                     {159, "null"}});
    const int32_t rocks = sprite_bank.first_image[56], own = sprite_bank.first_image[100];
    veg_table.small_rows[7] = {};
    veg_table.small_rows[7].gm1 = 100;
    veg_table.small_rows[8] = {};
    veg_table.small_rows[8].gm1 = 101;
    constexpr int32_t kTerrain = 12345;
    const struct {
        const char* what;
        uint32_t logic;
        int16_t veg;
        int16_t rnd;
        int32_t shown;
    } cases[] = {
        {"rocks, first pick", LOGIC_SMALL_VEG, 0, 0, rocks + 528},
        {"rocks, last pick", LOGIC_SMALL_VEG, 0, 7, rocks + 540},
        {"rocks under a tree id", LOGIC_SMALL_VEG, 12, 1, rocks + 532},
        {"object with its own pictures", LOGIC_SMALL_VEG, 2007, 2, own + 536},
        {"object with one picture", LOGIC_SMALL_VEG, 2008, 2, kTerrain},
        {"object row past the table", LOGIC_SMALL_VEG, 32000, 2, kTerrain},
        {"no rock mark", 0, 0, 0, kTerrain},
    };
    for (const auto& k : cases) {
        const int32_t t = map_rows.tile_index(200, 200);
        world_map.structure_layer[size_t(t)] = 0;
        world_map.logic_layer[size_t(t)] = k.logic;
        world_map.veg_layer[size_t(t)] = k.veg;
        world_map.tile_random_layer[size_t(t)] = k.rnd;
        EXPECT_EQ(plan_image(t, kTerrain), k.shown) << k.what;
    }
}

// A sparkle hangs from its file's anchor, measured from a fixed point over the sea tile's cell.
TEST_F(MapViewGoldenTest, ASparkleHangsFromItsFilesAnchor) {
    display.pixel_format = 0x565;
    load_tiles();
    datagen::Gm1File sparkles;
    sparkles.anchor_x = 20;
    sparkles.anchor_y = 30;
    for (int32_t i = 0; i < 4; ++i) {
        datagen::Gm1Image image;
        image.picture = datagen::Picture(4, 4, 0x7C00);
        sparkles.images.push_back(image);
    }
    ASSERT_TRUE(datagen::write_gm1("gm/sparkles.gm1", sparkles));
    load_files(180, {{1, "land"},
                     {172, "sparkles"},  // file 173
                     {179, "null"}});
    world_map.reset_world();
    world_map.set_map_size(100);
    // A patch of open sea, so no raised ground in front covers the sparkle.
    for (int32_t ty = 195; ty <= 205; ++ty)
        for (int32_t tx = 195; tx <= 205; ++tx)
            world_map.logic_layer[size_t(map_rows.tile_index(tx, ty))] = LOGIC_SEA;
    const int32_t sea = map_rows.tile_index(200, 200);
    world_map.tile_random_layer[size_t(sea)] = 0;  // the first of the sparkle's four looks
    map_view.sparkle_tiles.fill(0);
    map_view.sparkle_tiles[0] = sea;
    map_view.sparkle_ages[0] = 0;
    std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
    map_view.set_view_rect(0, 0, display.width, display.height - kPanelRows);
    map_view.centre_on_tile(sea);
    map_view.draw();
    int32_t bx = 0, row_y = 0;
    ASSERT_TRUE(map_view.tile_cell_position(sea, bx, row_y));
    auto at = [](int32_t x, int32_t y) {
        return display.buffer_pixels[size_t(y) * kMapBufferWidth + size_t(x)];
    };
    const int32_t x = bx - 20 + 15, y = row_y - 30 + 7;
    EXPECT_EQ(at(x, y), 0xF800);
    EXPECT_EQ(at(x + 3, y + 3), 0xF800);
    EXPECT_NE(at(x - 1, y), 0xF800);
    EXPECT_NE(at(x, y - 1), 0xF800);
}

// Zoomed out at 1024x768 with the panel hidden, a 160-tile map fades into black below its
// bottom edge; other sizes, modes, zooms and a shown panel leave those rows to the map.
TEST_F(MapViewTest, ASmallMapFadesOutBelowItsEdgeOnlyWhereTheViewOverrunsIt) {
    display.pixel_format = 0x565;
    const struct {
        int32_t map_size, mode, zoom, hidden;
        bool shaded;
    } cases[] = {
        {160, SCREEN_MODE_1024X768, 1, 1, true},  {160, SCREEN_MODE_1024X768, 1, 0, false},
        {160, SCREEN_MODE_1024X768, 0, 1, false}, {200, SCREEN_MODE_1024X768, 1, 1, false},
        {160, SCREEN_MODE_800X600, 1, 1, false},
    };
    for (const auto& c : cases) {
        display.set_video_mode(1, c.mode);
        display.pixel_format = 0x565;
        world_map.reset_world();
        world_map.set_map_size(c.map_size);
        map_view.set_zoom(c.zoom);
        map_view.panel_hidden = c.hidden;
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0xFFFF);
        map_view.draw();
        // Column 5 lies left of every drawn cell: only the fade touches it.
        auto red = [](int32_t y) {
            return display.map_buffer[size_t(y) * kMapBufferWidth + 5] >> 11;
        };
        if (!c.shaded) {
            for (int32_t y : {715, 716, 719, 720, 1200})
                EXPECT_EQ(red(y), 31) << c.map_size << " " << c.mode << " " << y;
            continue;
        }
        EXPECT_EQ(red(715), 31);
        for (int32_t y = 716; y < 720; ++y) {
            EXPECT_LT(red(y + 1), red(y)) << y;
            EXPECT_GT(red(y), 0) << y;
        }
        for (int32_t y : {720, 1000, 1500})
            EXPECT_EQ(display.map_buffer[size_t(y) * kMapBufferWidth + 5], 0) << y;
    }
}

}  // namespace
