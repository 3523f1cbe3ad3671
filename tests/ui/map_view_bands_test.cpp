// A frame drawn in bands on several threads must be the frame drawn whole: every pixel, and every
// word the view keeps about what it drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/engine/gfx/data_folder.h"
#include "tests/ui/ui_fixture.h"
#include "tools/datagen/formats.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"
#include "ui/tribe_order_markers.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

namespace {

class MapViewBandsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        display.pixel_format = 0x565;
        write_files();
        world_map.reset_world();
        world_map.set_map_size(400);
        map_view.set_view_rect(0, 0, display.width, display.height - kPanelRows);
        fly_table.clear_flies();
        paint();
    }
    void TearDown() override {
        fly_table.clear_flies();
        chimp_table.clear();
        map_view.draw_bands = 0;
        UiTest::TearDown();
    }

    // Ground and towers of several heights, people, fires and event icons.
    void write_files() {
        datagen::Gm1File land;
        land.type = GM1_TYPE_TILE;
        for (const uint16_t c : {0x2A85, 0x1D4B, 0x6318, 0x4210}) {
            datagen::Gm1Image image;
            image.diamond.assign(256, c);
            land.images.push_back(image);
        }
        for (const int32_t height : {40, 120, 260}) {
            datagen::Gm1Image tower;
            tower.diamond.assign(256, 0x5294);
            tower.picture = datagen::Picture(30, height, uint16_t(0x7C00 + height));
            land.images.push_back(tower);
        }
        ASSERT_TRUE(datagen::write_gm1("gm/land.gm1", land));
        datagen::Gm1File people;
        people.type = GM1_TYPE_PALETTE;
        for (auto& palette : people.palettes)
            for (size_t i = 0; i < palette.size(); ++i)
                palette[i] = uint16_t(i * 97);
        for (int32_t i = 0; i < 8; ++i) {
            datagen::Gm1Image image;
            image.picture = datagen::Picture(16, 24 + 4 * i, datagen::kTransparent);
            for (int32_t y = 0; y < image.picture.height; ++y)
                for (int32_t x = (y % 3); x < 16; ++x)
                    image.picture.at(x, y) = uint16_t(1 + (x + y + i) % 200);
            people.images.push_back(image);
        }
        // And one far wider than a cell (a cart and its team, say).
        datagen::Gm1Image wide;
        wide.picture = datagen::Picture(150, 20, datagen::kTransparent);
        for (int32_t y = 0; y < wide.picture.height; ++y)
            for (int32_t x = y % 2; x < wide.picture.width; x += 2)
                wide.picture.at(x, y) = uint16_t(1 + (3 * x + y) % 200);
        people.images.push_back(wide);
        ASSERT_TRUE(datagen::write_gm1("gm/people.gm1", people));
        datagen::Gm1File blocks;
        for (int32_t i = 0; i < 240; ++i) {
            datagen::Gm1Image image;
            image.picture = datagen::Picture(10, 14, uint16_t(0x03E0 + i));
            blocks.images.push_back(image);
        }
        ASSERT_TRUE(datagen::write_gm1("gm/blocks.gm1", blocks));
        std::vector<const char*> names(200, "missing");
        names[1] = "land";      // file 2: the ground
        names[9] = "people";    // file 10
        names[117] = "blocks";  // file 118: fire
        names[171] = "blocks";  // file 172: the event icons
        names[15] = "blocks";   // file 16: bars and marks
        names[84] = "blocks";   // file 85: the rings over structures
        names[199] = "null";
        sprite_bank.load_gm1_list(names.data(), int32_t(names.size()));
    }

    void paint() {
        std::mt19937 rng(11);
        WorldMap& w = world_map;
        const int32_t land = sprite_bank.first_image[2];
        for (int32_t y = 0; y < kMapRows; ++y)
            for (int32_t x = 0; x < kMapWidth; ++x) {
                if (!map_rows.is_tile_in_play_area(x, y)) continue;
                const size_t t = size_t(map_rows.tile_index(x, y));
                // Hills: raised tiles show the cliff strip under them.
                w.height_layer[t] = uint8_t(8 + ((x / 3 + y / 5) % 9) * 6);
                w.tile_gfx_layer[t] = uint16_t(land + int32_t(rng() % 4));
                w.side_gfx_layer[t] = uint16_t(land + int32_t(rng() % 4));
            }
        w.apply_display_heights();
        const int32_t centre = map_rows.tile_index(200, 200);
        map_view.centre_on_tile(centre);
        int32_t chimp = 1, fire = 1;
        for (int32_t i = 0; i < 3000; ++i) {
            const int32_t x = 170 + int32_t(rng() % 60), y = 170 + int32_t(rng() % 60);
            const size_t t = size_t(map_rows.tile_index(x, y));
            switch (i % 6) {
                case 0:  // a tower of one of three heights
                    w.tile_gfx_layer[t] = uint16_t(land + 4 + int32_t(rng() % 3));
                    break;
                case 1:
                case 2:
                case 3: {
                    if (w.chimp_head_layer[t] != 0 || chimp >= 900) break;
                    Chimp& c = chimp_table[chimp];
                    c = {};
                    c.status = CHIMP_STATUS_ALIVE;
                    c.sprite_set = 10;
                    c.gfx_no = int16_t(1 + rng() % 8);
                    c.colour = int16_t(1 + rng() % 8);
                    c.bar_offset = 30;
                    c.draw_order = int16_t(i % 5 == 0 ? 1 : 0);  // some held back a row
                    c.alert_icon = int16_t(i % 7 == 0 ? 1 : 0);
                    c.bubble_icon = int16_t(i % 11 == 0 ? 2 : 0);
                    c.vanish = int16_t(i % 13 == 0 ? 5 : 0);
                    w.chimp_head_layer[t] = int16_t(chimp++);
                    break;
                }
                default: {
                    // Ownerless fires: past the first eighty of a frame some are left out.
                    if (w.fly_head_layer[t] != 0 || fire >= 400) break;
                    Fly& f = fly_table.rows[size_t(fire)];
                    f = {};
                    f.state = FLY_STATE_ACTIVE;
                    f.gm1 = 118;
                    f.frame = int16_t(1 + rng() % 4);
                    f.random = int16_t(rng() & 0xff);
                    f.z = int16_t(rng() % 30);
                    f.tile = int32_t(t);
                    w.fly_head_layer[t] = int16_t(fire++);
                    ++fly_table.active_count;
                    break;
                }
            }
        }
    }

    struct Drawn {
        std::vector<uint16_t> pixels;
        std::vector<ChimpViewWords> words;
        std::vector<int16_t> alerts, bubbles, tiles;
        std::array<int32_t, 16> heard{};
        int32_t picked_chimp = 0, picked_structure = 0;
        // What each grid row found (RowFindings), row after row: the sound sources and footprint
        // tiles by cell, the counters read and the cells that read them.
        std::vector<int32_t> found;
    };
    static std::vector<int32_t> row_findings_now() {
        const RowFindings& f = row_findings();
        std::vector<int32_t> out;
        for (size_t l = 0; l < f.animation.size(); ++l) {
            out.insert(out.end(),
                       {-1, int32_t(l), f.animation[l], f.animation_left[l], f.animation_right[l]});
            for (const RowFindings::Found& h : f.heard[l])
                out.insert(out.end(), {h.column, h.what});
            out.push_back(-2);
            for (const RowFindings::Found& s : f.structures[l])
                out.insert(out.end(), {s.column, s.what});
        }
        return out;
    }
    static Drawn draw_with(int32_t bands) {
        map_view.draw_bands = bands;
        fx_manager.ambient_counts = {};
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), 0);
        map_view.draw();
        Drawn d;
        d.pixels.assign(display.map_buffer.begin(), display.map_buffer.end());
        d.words.assign(map_view.chimp_words.begin(), map_view.chimp_words.end());
        d.alerts.assign(map_view.chimp_alerts_seen.begin(), map_view.chimp_alerts_seen.end());
        d.bubbles.assign(map_view.chimp_bubbles_seen.begin(), map_view.chimp_bubbles_seen.end());
        d.tiles.assign(map_view.structure_tiles_drawn.begin(),
                       map_view.structure_tiles_drawn.end());
        std::copy_n(fx_manager.ambient_counts.begin(),
                    std::min(d.heard.size(), fx_manager.ambient_counts.size()), d.heard.begin());
        d.picked_chimp = map_view.picked_chimp;
        d.picked_structure = map_view.picked_structure;
        d.found = row_findings_now();
        return d;
    }
    static bool same_words(const ChimpViewWords& a, const ChimpViewWords& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
               a.click_x == b.click_x && a.click_y == b.click_y && a.vanish == b.vanish &&
               a.drawn == b.drawn;
    }

    DataFolder folder;
};

TEST_F(MapViewBandsTest, ABandedFrameIsTheWholeFrameInEveryZoomAndRotation) {
    mouse.x = display.width / 2;
    mouse.y = (display.height - kPanelRows) / 2;
    for (const int32_t zoom : {0, 1}) {
        for (const int32_t rotation : {0, 6}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", rotation " << rotation);
            world_map.view_rotation = rotation;
            map_view.set_zoom(zoom);
            map_view.centre_on_tile(map_rows.tile_index(200, 200));
            // A frame in bands first, so that the bands know how far the drawing reaches.
            draw_with(4);
            const int32_t redrawn = map_view.frames_redrawn_whole;
            const int64_t passed_over = map_view.bare_cells_passed_over;
            // Both frames start from the same view words; the fires' count must run on across
            // bands, the fades count down once, the icons show once.
            const auto before = std::make_unique<MapView>(map_view);
            const Drawn whole = draw_with(1);
            map_view = *before;
            for (const int32_t bands : {4, 7, MapView::kBandsAsNeeded}) {
                map_view = *before;
                const Drawn banded = draw_with(bands);
                EXPECT_EQ(map_view.frames_redrawn_whole, redrawn) << "drawn in " << bands;
                // The bands pass over bare ground about their rows that cannot reach them (as
                // needed, the view may draw in one band).
                if (bands != MapView::kBandsAsNeeded) {
                    EXPECT_GT(map_view.bare_cells_passed_over, passed_over);
                }
                EXPECT_TRUE(banded.pixels == whole.pixels) << "pixels in " << bands << " bands";
                EXPECT_TRUE(std::equal(banded.words.begin(), banded.words.end(),
                                       whole.words.begin(), same_words));
                EXPECT_EQ(banded.alerts, whole.alerts);
                EXPECT_EQ(banded.bubbles, whole.bubbles);
                EXPECT_EQ(banded.tiles, whole.tiles);
                EXPECT_EQ(banded.heard, whole.heard);
                EXPECT_EQ(banded.found, whole.found);
                EXPECT_EQ(banded.picked_chimp, whole.picked_chimp);
                EXPECT_EQ(banded.picked_structure, whole.picked_structure);
            }
            EXPECT_GT(whole.heard[AMBIENT_FIRE], 0);
        }
    }
}

// Something that reaches farther above its row than the bands allow for sends the frame back to
// be drawn whole, and the next frame's bands allow for it; once it is gone they allow for less,
// a little each frame. (The whole frame is drawn over what the
// bands drew: a pixel that only ever gets blended, where a fading man or a blended icon stands out
// over the top of the ground, is blended again. None are here.)
TEST_F(MapViewBandsTest, ADrawReachingPastTheBandsIsDrawnWholeThenAllowedFor) {
    for (int32_t row = 1; row < 900; ++row)
        chimp_table[row].vanish = chimp_table[row].alert_icon = chimp_table[row].bubble_icon = 0;
    map_view.set_zoom(0);
    map_view.centre_on_tile(map_rows.tile_index(200, 200));
    const auto before = std::make_unique<MapView>(map_view);
    const Drawn whole = draw_with(1);
    map_view = *before;
    map_view.row_reach_up.fill(0);
    map_view.row_reach_down.fill(0);
    auto most = [] {
        return *std::max_element(map_view.row_reach_up.begin(), map_view.row_reach_up.end());
    };
    const Drawn first = draw_with(4);
    EXPECT_EQ(map_view.frames_redrawn_whole, before->frames_redrawn_whole + 1);
    EXPECT_GT(most(), 200) << "the tallest tower";
    EXPECT_TRUE(first.pixels == whole.pixels);
    // What the bands found before the frame went back is not counted twice.
    EXPECT_EQ(first.found, whole.found);
    EXPECT_EQ(first.heard, whole.heard);
    const auto reach_up = map_view.row_reach_up, reach_down = map_view.row_reach_down;
    map_view = *before;
    map_view.row_reach_up = reach_up, map_view.row_reach_down = reach_down;
    const Drawn next = draw_with(4);
    EXPECT_EQ(map_view.frames_redrawn_whole, before->frames_redrawn_whole);
    EXPECT_TRUE(next.pixels == whole.pixels);
    // Without the tallest towers the reach kept shrinks a little each frame, not all at once.
    const int32_t tallest = sprite_bank.first_image[2] + 6;
    for (uint16_t& image : world_map.tile_gfx_layer)
        if (image == tallest) image = uint16_t(tallest - 1);
    const int32_t kept = most();
    draw_with(4);
    EXPECT_EQ(most(), kept - 2);
    EXPECT_EQ(map_view.frames_redrawn_whole, before->frames_redrawn_whole);
}

// A band walks the rows of the bands below it whose towers reach up into it; of the rows so far
// off that only a tall drawing reaches it, only the cells that reached far when last drawn (and
// those the last frame did not draw). Fires are left out here: with fires in view, which are
// thinned depends on the cells before them, and every row is walked whole. The frames are the
// frames drawn whole: as they were, after the view scrolls, and when a low tile far off a band
// becomes the tallest tower, which sends the frame back to be drawn whole once. The bands meet
// at even rows: which rows are far off a band depends on where it begins, and the bands of a
// frame drawn in the game move toward equal drawing times, by the processor time each band took.
TEST_F(MapViewBandsTest, ABandWalksTheRowsFarOffItOnlyForTheCellsThatReachFar) {
    map_view.even_bands = 1;
    fly_table.clear_flies();
    std::fill(world_map.fly_head_layer.begin(), world_map.fly_head_layer.end(), 0);
    for (int32_t row = 1; row < 900; ++row)
        chimp_table[row].vanish = chimp_table[row].alert_icon = chimp_table[row].bubble_icon = 0;
    const int32_t land = sprite_bank.first_image[2], tallest = land + 6;
    for (const int32_t zoom : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        map_view.set_zoom(zoom);
        map_view.centre_on_tile(map_rows.tile_index(200, 200));
        draw_with(4);
        draw_with(4);
        auto same_as_whole = [&](const char* what, int32_t redrawn) {
            SCOPED_TRACE(what);
            // The bands first: the frame drawn whole lists the far cells anew.
            const auto before = std::make_unique<MapView>(map_view);
            const Drawn banded = draw_with(4);
            EXPECT_EQ(map_view.frames_walked_for_far_cells,
                      before->frames_walked_for_far_cells + 1);
            EXPECT_EQ(map_view.frames_redrawn_whole, before->frames_redrawn_whole + redrawn);
            map_view = *before;
            const Drawn whole = draw_with(1);
            EXPECT_TRUE(banded.pixels == whole.pixels);
            EXPECT_TRUE(std::equal(banded.words.begin(), banded.words.end(), whole.words.begin(),
                                   same_words));
            EXPECT_EQ(banded.tiles, whole.tiles);
            EXPECT_EQ(banded.found, whole.found);
        };
        same_as_whole("as it was", 0);
        map_view.scroll_x += 3 * kMapCellWidth;
        same_as_whole("scrolled three cells", 0);
        same_as_whole("the next frame", 0);
        // A bare tile on the lowest ground in the view's lowest band, a few rows below where the
        // band begins, far below the bands above.
        const int32_t clip_rows = (display.height - kPanelRows) * (zoom ? 2 : 1);
        const int32_t last_band = int32_t(int64_t(clip_rows) * 3 / 4) & ~1;
        auto low_tile = [&] {
            for (int32_t t = 1; t < kTileCount; ++t) {
                int32_t x = 0, row_y = 0;
                if (world_map.tile_gfx_layer[size_t(t)] >= land &&
                    world_map.tile_gfx_layer[size_t(t)] < land + 4 &&
                    world_map.height_layer[size_t(t)] == 8 &&
                    world_map.chimp_head_layer[size_t(t)] == 0 &&
                    map_view.tile_cell_position(t, x, row_y) && row_y >= last_band + 8 &&
                    row_y < clip_rows - 16 && x > 200 && x < display.width - 200)
                    return t;
            }
            return 0;
        };
        const int32_t low = low_tile();
        ASSERT_NE(low, 0);
        world_map.tile_gfx_layer[size_t(low)] = uint16_t(tallest);
        same_as_whole("a low tile turned into the tallest tower", 1);
        same_as_whole("the frame after", 0);
        // Raised ground reaches far as well.
        const int32_t raised = low_tile();
        ASSERT_NE(raised, 0);
        uint8_t height = 8;
        while (height < 250 && world_map.display_height_table[height] < 130)
            ++height;
        world_map.height_layer[size_t(raised)] = height;
        world_map.apply_display_heights();
        same_as_whole("a low tile raised high", 1);
        same_as_whole("the frame after that", 0);
    }
}

// The icons over what the local player's troops are ordered at (a pitch ditch to fire, a
// structure to attack) stand well above their cells, so the bands above a cell's band draw their
// parts of them too; each icon shows whole in every band it reaches, and once the frame is drawn
// its mark is gone. The marks are set as the game sets them, after the frame before. A column of
// ditches and one of structures, a cell a grid row, puts icons across every edge the bands may
// have; the frame is the frame drawn on one thread, and so is one sent back to be drawn whole.
TEST_F(MapViewBandsTest, TheOrderIconsAcrossTheBandsEdgesAreTheWholeFramesIcons) {
    // Nothing blended stands out over the top of the ground: a frame sent back is drawn whole
    // over what the bands drew.
    for (int32_t row = 1; row < 900; ++row)
        chimp_table[row].vanish = chimp_table[row].alert_icon = chimp_table[row].bubble_icon = 0;
    net_session.local_slot = 1;
    const int32_t tribe = tribe_table.alloc_tribe(1);
    ASSERT_GT(tribe, 0);
    const int32_t land = sprite_bank.first_image[2];
    // A troop far off the view, ordered at `type` (`target`, with its serial).
    auto order = [&, x = 100](int32_t type, int32_t target, int32_t serial) mutable {
        const int32_t row = chimp_table.create_chimp(1, 1, 8 * x++, 8 * 100, 8, CHIMP_ARCHER);
        ASSERT_GT(row, 0);
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        tribe_table.add_chimp_to_tribe(row, tribe);
        chimp_table[row].target_type = int16_t(type);
        chimp_table[row].target_object = int16_t(target);
        chimp_table[row].target_serial = serial;
    };
    constexpr int32_t kToFire = 34, kToAttack = 9;
    int32_t structures = 0;
    for (const int32_t zoom : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        map_view.set_zoom(zoom);
        map_view.centre_on_tile(map_rows.tile_index(200, 200));
        const int32_t middle = display.width / 2 * (zoom ? 2 : 1);
        const int32_t clip_rows = (display.height - kPanelRows) * (zoom ? 2 : 1);
        int32_t ditches = 0;
        const int32_t structures_before = structures;
        for (int32_t y = 150; y < 250; ++y)
            for (int32_t x = 150; x < 250; ++x) {
                const int32_t t = map_rows.tile_index(x, y);
                int32_t cx = 0, row_y = 0;
                // Well inside the rows drawn, so that every mark placed is drawn.
                if (!map_view.tile_cell_position(t, cx, row_y) || row_y < 160 ||
                    row_y > clip_rows - 64)
                    continue;
                const bool ditch = cx >= middle && cx < middle + kMapCellWidth;
                const bool structure =
                    cx >= middle + 4 * kMapCellWidth && cx < middle + 5 * kMapCellWidth;
                if (!ditch && !structure) continue;
                WorldMap& w = world_map;
                w.tile_gfx_layer[size_t(t)] = uint16_t(land);
                w.chimp_head_layer[size_t(t)] = 0;
                if (ditch && w.find_pitch_ditch(t) == 0) {
                    const int32_t d = w.add_pitch_ditch(1, x, y);
                    ASSERT_GT(d, 0);
                    order(kToFire, d, w.pitch_ditches[size_t(d)].serial);
                    ++ditches;
                } else if (structure && w.structure_layer[size_t(t)] == 0) {
                    const int32_t row =
                        finished_structure_at(300 + structures, STRUCT_WELL, 2, x, y);
                    Structure& s = structure_table[row];
                    s.size = 1;
                    s.tile_index = t;
                    s.anchor_marks = 1;
                    w.structure_layer[size_t(t)] = int16_t(row);
                    w.mark_structure_anchors(row);
                    order(kToAttack, row, s.serial);
                    ++structures;
                }
            }
        world_map.apply_display_heights();
        ASSERT_GT(ditches, 20);
        ASSERT_GT(structures - structures_before, 20);
        // Frames in bands first, so that the bands know how far the drawing reaches.
        for (int32_t i = 0; i < 2; ++i) {
            draw_local_tribe_order_markers();
            draw_with(4);
        }
        const auto before = std::make_unique<MapView>(map_view);
        const Drawn unmarked = draw_with(1);
        auto marked_frame = [&](int32_t bands, bool reach_forgotten) {
            map_view = *before;
            if (reach_forgotten) map_view.row_reach_up.fill(0);
            draw_local_tribe_order_markers();
            Drawn d = draw_with(bands);
            EXPECT_TRUE(std::all_of(map_view.order_ditch_marks.begin(),
                                    map_view.order_ditch_marks.end(),
                                    [](uint8_t m) { return m == 0; }));
            EXPECT_TRUE(std::all_of(map_view.order_structure_marks.begin(),
                                    map_view.order_structure_marks.end(),
                                    [](uint8_t m) { return m == 0; }));
            return d;
        };
        const Drawn whole = marked_frame(1, false);
        size_t icon_pixels = 0;
        for (size_t i = 0; i < whole.pixels.size(); ++i)
            icon_pixels += whole.pixels[i] != unmarked.pixels[i];
        EXPECT_GT(icon_pixels, size_t(8 * (ditches + structures - structures_before)));
        const struct {
            const char* what;
            int32_t bands;
            bool reach_forgotten;
            int32_t redrawn;
        } cases[] = {{"in 4 bands", 4, false, 0},
                     {"in 7 bands", 7, false, 0},
                     {"sent back from the bands to be drawn whole", 4, true, 1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const Drawn banded = marked_frame(c.bands, c.reach_forgotten);
            EXPECT_EQ(map_view.frames_redrawn_whole, before->frames_redrawn_whole + c.redrawn);
            if (c.redrawn == 0) {
                EXPECT_TRUE(banded.pixels == whole.pixels);
                continue;
            }
            // A frame sent back is drawn whole over what the bands drew: where an icon stands
            // over nothing opaque, its pixels are blended twice, so only those over the ground
            // are compared.
            size_t differ = 0;
            for (size_t i = 0; i < whole.pixels.size(); ++i)
                differ += unmarked.pixels[i] != 0 && banded.pixels[i] != whole.pixels[i];
            EXPECT_EQ(differ, 0u);
        }
        map_view = *before;
    }
}

// Figures, fires and the towers' tall parts are drawn from the forms the sprite bank prepares
// (zoomed out their half forms, at full size the fires' and towers' run forms), and zoomed out
// the hills' strips are drawn whole (the rows the tiles in front cover are not looked for): in
// both zooms the frame is the golden one, and the frame drawn from the runs, whole and in bands,
// with room for every form, for some (past its room a draw reads the runs) or for none.
TEST_F(MapViewBandsTest, AFrameFromThePreparedFormsIsTheFrameFromTheRunsInBothZooms) {
    // Figures at odd as well as even columns: at half scale palette images keep the columns of
    // x's parity.
    for (int32_t row = 1; row < 900; ++row)
        chimp_table[row].offset_x = int16_t(row % 3);
    // The pictures as they were drawn before the forms and the whole strips.
    const struct {
        int32_t zoom;
        uint64_t golden;
    } zooms[] = {{0, 0x534b2fe2794d27b5ull}, {1, 0xb17c852ca233e16cull}};
    for (const auto& z : zooms) {
        map_view.set_zoom(z.zoom);
        map_view.centre_on_tile(map_rows.tile_index(200, 200));
        draw_with(4);
        const auto before = std::make_unique<MapView>(map_view);
        auto frame_with = [&](size_t budget, int32_t bands) {
            sprite_bank.forget_prepared_forms();
            sprite_bank.prepared_form_budget = budget;
            map_view = *before;
            return draw_with(bands).pixels;
        };
        const std::vector<uint16_t> runs = frame_with(0, 1);
        EXPECT_EQ(sprite_bank.prepared_form_bytes(), 0u);
        uint64_t hash = 1469598103934665603ull;
        for (const uint16_t p : runs)
            hash = (hash ^ p) * 1099511628211ull;
        EXPECT_EQ(hash, z.golden) << "zoom " << z.zoom;
        const struct {
            size_t budget;
            bool all;
        } cases[] = {{SpriteBank::kPreparedFormBytes, true}, {4096, false}};
        for (const auto& k : cases) {
            for (const int32_t bands : {1, 4}) {
                SCOPED_TRACE(testing::Message()
                             << "zoom " << z.zoom << ", room " << k.budget << ", bands " << bands);
                EXPECT_TRUE(frame_with(k.budget, bands) == runs);
                // In bands, which form is asked for first, and so whether one too big for the
                // little room stops the making before any is made, is up to the threads.
                if (bands == 1 || k.all) {
                    EXPECT_GT(sprite_bank.prepared_form_bytes(), 0u);
                }
                EXPECT_LE(sprite_bank.prepared_form_bytes(), k.budget);
                // Drawn again from the forms kept (or, when they ran out of room, from forms made
                // anew after the next frame let them all go).
                map_view = *before;
                EXPECT_TRUE(draw_with(bands).pixels == runs);
            }
            EXPECT_EQ(sprite_bank.prepared_form_bytes() > 4096, k.all);
        }
    }
    sprite_bank.forget_prepared_forms();
    sprite_bank.prepared_form_budget = SpriteBank::kPreparedFormBytes;
}

// Zoomed out, open sea and river water with nothing on them are drawn, like bare ground, a cell
// at a time in one call from their half forms. The frame, the sounds heard and the animation
// counters each row read are those of the frame drawn from the images, whole and in bands; sea
// cells that sparkle, and water under figures and fires, are drawn as before beside them.
TEST_F(MapViewBandsTest, ZoomedOutSeaAndRiversFromTheFormsAreTheFrameFromTheImages) {
    WorldMap& w = world_map;
    const int32_t land = sprite_bank.first_image[2];
    for (int32_t y = 176; y < 224; ++y)
        for (int32_t x = 176; x < 224; ++x) {
            const size_t t = size_t(map_rows.tile_index(x, y));
            if (x < 200) {
                // Sea: shores that swell, run their waves and foam, and open water.
                w.logic_layer[t] = LOGIC_SEA;
                w.tile_flags16_layer[t] = uint16_t(std::array{0, 0x40, 0x80, 0x100}[size_t(y % 4)]);
                w.logic2_layer[t] = uint8_t(x % 5 == 0 ? 0x8 : 0);
                w.tile_random_layer[t] = int16_t(x * 7 + y);
            } else if ((x + y) % 3 != 0) {
                // Rivers, running at every pace.
                w.logic_layer[t] = LOGIC_WATER;
                w.logic2_layer[t] = uint8_t(std::array{0, 0x1, 0x8, 0x10, 0x20}[size_t(x % 5)]);
                w.upper_gfx_layer[t] = uint16_t(x + 3 * y);
                w.side_gfx_layer[t] = uint16_t(land + (x + y) % 4);
            }
        }
    // Some sea cells sparkle this frame.
    for (size_t i = 0; i < map_view.sparkle_tiles.size(); ++i) {
        map_view.sparkle_tiles[i] = map_rows.tile_index(180 + int32_t(i % 16), 180 + int32_t(i));
        map_view.sparkle_ages[i] = int32_t(i % 8);
    }
    map_view.set_zoom(1);
    map_view.centre_on_tile(map_rows.tile_index(200, 200));
    draw_with(4);
    const auto before = std::make_unique<MapView>(map_view);
    struct Frame {
        Drawn drawn;
        std::vector<std::array<int32_t, 3>> heard;
        std::vector<uint8_t> animation;
        std::vector<int32_t> animation_left, animation_right;
    };
    auto frame_with = [&](size_t budget, int32_t bands) {
        sprite_bank.forget_prepared_forms();
        sprite_bank.prepared_form_budget = budget;
        map_view = *before;
        Frame f{draw_with(bands), {}, {}, {}, {}};
        const RowFindings& found = row_findings();
        for (size_t l = 0; l < found.heard.size(); ++l)
            for (const RowFindings::Found& h : found.heard[l])
                f.heard.push_back({int32_t(l), h.column, h.what});
        f.animation = found.animation;
        f.animation_left = found.animation_left;
        f.animation_right = found.animation_right;
        return f;
    };
    const Frame images = frame_with(0, 1);
    EXPECT_GT(images.drawn.heard[AMBIENT_SEA], 100);
    EXPECT_GT(images.drawn.heard[AMBIENT_RIVER], 100);
    for (const int32_t bands : {1, 4}) {
        SCOPED_TRACE(testing::Message() << "bands " << bands);
        const Frame forms = frame_with(SpriteBank::kPreparedFormBytes, bands);
        EXPECT_GT(sprite_bank.prepared_form_bytes(), 0u);
        EXPECT_TRUE(forms.drawn.pixels == images.drawn.pixels);
        EXPECT_EQ(forms.drawn.heard, images.drawn.heard);
        EXPECT_EQ(forms.heard, images.heard);
        EXPECT_EQ(forms.animation, images.animation);
        EXPECT_EQ(forms.animation_left, images.animation_left);
        EXPECT_EQ(forms.animation_right, images.animation_right);
    }
    sprite_bank.forget_prepared_forms();
    sprite_bank.prepared_form_budget = SpriteBank::kPreparedFormBytes;
}

// A view left to choose draws on as few threads as draw its frames in good time: more when the
// frames take longer than the budget, fewer only once they fit with room to spare.
TEST(MapViewBandsChosenTest, TheBandsFollowTheTimeAFrameTakesByCase) {
    struct Case {
        const char* what;
        double seconds;
        int32_t bands, threads, expected;
    };
    const double budget = kFrameDrawingBudget;
    const Case cases[] = {
        {"nothing measured yet", 0, 3, 8, 3},
        {"a quick frame", 0.25 * budget, 1, 8, 1},
        {"just over the budget", 1.1 * budget, 1, 8, 2},
        {"several budgets", 3.5 * budget, 1, 8, 4},
        {"more than the threads", 20 * budget, 1, 4, 4},
        {"a single thread", 20 * budget, 1, 1, 1},
        {"fits in fewer, no room to spare", 1.7 * budget, 3, 8, 3},
        {"fits in one, no room to spare", 0.9 * budget, 2, 8, 2},
        {"fits in fewer with room", 1.4 * budget, 3, 8, 2},
        {"quick again", 0.5 * budget, 3, 8, 1},
        {"more bands than threads", 0.1 * budget, 8, 2, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bands_as_needed(c.seconds, c.bands, c.threads), c.expected) << c.what;
}

// The rows where the bands meet move toward every band's ending at once: the threads take the
// bands one after another, so a band that begins later is given rows that take less, and rows
// that cost more are shared out among more bands. Each case draws frames of a view whose rows
// cost what it says, the bands beginning when it says, until the split settles.
TEST(MapViewBandsBalanceTest, TheBandsMoveTowardEndingTogetherByCase) {
    constexpr int32_t kRows = 1112, kBands = 4;
    constexpr double kPairCost = 1e-6;  // a pair of rows in the rest of the view
    constexpr double kBand = kPairCost * kRows / 2 / kBands;  // a band's time split evenly
    const struct Case {
        const char* what;
        double top_cost;                   // the cost of the top quarter's rows, times kPairCost
        std::array<double, kBands> began;  // when each band begins, in kBand
        bool took;                         // the clock measured the bands (a faked clock does not)
        int32_t rows_first, rows_last;     // rows of the first and the last band, about
    } cases[] = {
        {"even rows, all begin at once", 1, {0, 0, 0, 0}, true, 278, 278},
        {"the later bands begin later", 1, {0, 0.1, 0.2, 0.3}, true, 320, 236},
        {"costly rows at the top", 3, {0, 0, 0, 0}, true, 139, 417},
        {"a band begins after the others end", 1, {0, 0, 0, 3}, true, 365, 16},
        {"nothing measured", 1, {0, 0.1, 0.2, 0.3}, false, 278, 278},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> splits(kBands + 1);
        for (int32_t k = 0; k <= kBands; ++k)
            splits[size_t(k)] = int32_t(kRows * k / kBands) & ~1;
        splits.back() = kRows;
        BandBalance balance;
        auto took = [&](int32_t k) {
            double t = 0;
            for (int32_t pair = splits[size_t(k)] / 2; pair < splits[size_t(k) + 1] / 2; ++pair)
                t += kPairCost * (2 * pair < kRows / 4 ? c.top_cost : 1);
            return t;
        };
        for (int32_t frame = 0; frame < 60; ++frame) {
            std::vector<BandTime> times(kBands);
            for (int32_t k = 0; k < kBands; ++k)
                times[size_t(k)] = {c.began[size_t(k)] * kBand, c.took ? took(k) : 0};
            balance_bands(splits, balance, times);
        }
        EXPECT_EQ(splits.front(), 0);
        EXPECT_EQ(splits.back(), kRows);
        for (int32_t k = 0; k < kBands; ++k) {
            EXPECT_EQ(splits[size_t(k)] % 2, 0);
            EXPECT_GE(splits[size_t(k) + 1] - splits[size_t(k)], 16);
        }
        EXPECT_NEAR(splits[1] - splits[0], c.rows_first, 8);
        EXPECT_NEAR(kRows - splits[kBands - 1], c.rows_last, 8);
        // Where no band is held to its least rows, all end within a few rows' time.
        if (c.took && c.rows_last > 16) {
            double first = 1e9, last = 0;
            for (int32_t k = 0; k < kBands; ++k) {
                const double end = c.began[size_t(k)] * kBand + took(k);
                first = std::min(first, end), last = std::max(last, end);
            }
            EXPECT_LT(last - first, 6 * kPairCost * c.top_cost);
        }
    }
}

// The frame loop draws a frame only when something it is drawn from changed; a still view's
// frame is the last one's picture put back.
class MapViewKeptFrameTest : public MapViewBandsTest {
protected:
    void SetUp() override {
        MapViewBandsTest::SetUp();
        map_view.draw_bands = 4;
        mouse.x = display.width / 2;
        mouse.y = (display.height - kPanelRows) / 2;
        centre = map_rows.tile_index(200, 200);
        map_view.centre_on_tile(centre);
        // Chimp 1 stands at the centre of the view, first on its tile.
        for (int16_t& head : world_map.chimp_head_layer)
            if (head == 1) head = 0;
        chimp_table[1].next_chimp = world_map.chimp_head_layer[size_t(centre)];
        world_map.chimp_head_layer[size_t(centre)] = 1;
    }
    // Draws frames until one is shown again (the icons shown once and the fades counting down
    // take a few); false when none is.
    static bool settle() {
        for (int32_t i = 0; i < 20; ++i)
            if (next_frame()) return true;
        return false;
    }
    // One frame of the loop; true when it was shown again rather than drawn.
    static bool next_frame() {
        const int32_t reused = map_view.frames_reused;
        map_view.draw_frame();
        return map_view.frames_reused == reused + 1;
    }
    static std::vector<uint16_t> view_pixels() {
        std::vector<uint16_t> out;
        for (int32_t y = 0; y < display.height; ++y) {
            const uint16_t* row = display.buffer_pixels +
                                  size_t(map_view.view_offset_y + y) * kMapBufferWidth +
                                  size_t(map_view.view_offset_x);
            out.insert(out.end(), row, row + display.width);
        }
        return out;
    }
    int32_t centre = 0;
};

TEST_F(MapViewKeptFrameTest, WhatAStillFrameIsDrawnFromDecidesWhetherItIsDrawnByCase) {
    const int32_t land = sprite_bank.first_image[2];
    const struct {
        const char* what;
        std::function<void()> change;
        bool drawn;
    } cases[] = {
        {"nothing", [] {}, false},
        {"a chimp's clocks, steps, states passed through and paces",
         [] {
             Chimp& c = chimp_table[1];
             ++c.anim_clock, ++c.last_frame_clock, ++c.anim_frame_no, ++c.move_clock;
             ++c.last_move_clock, ++c.walk12, ++c.step_count;
             ++c.anim_frame, ++c.frame_advanced, ++c.gfx_base, ++c.anim_mode;
             ++c.status_before, ++c.resume_status, ++c.state_counter, ++c.last_visited_tick;
             ++c.move_delay, ++c.base_move_delay, ++c.rest_mode, ++c.idle_anim;
         },
         false},
        {"a structure's tick, step, work and progress counters",
         [&] {
             world_map.structure_layer[size_t(centre)] = 1;
             ASSERT_TRUE(settle());
             Structure& s = structure_table[1];
             ++s.last_step_tick, ++s.work_ticks, ++s.stepped, ++s.progress, ++s.age;
             ++s.tick_cycle, ++s.layer_counter[2];
         },
         false},
        {"a smoke puff's count of the ticks to its next step, and of its steps",
         [&] {
             Fly& f = fly_table.rows[501];
             f = {};
             f.state = FLY_STATE_EFFECT;
             f.gm1 = 125;
             f.frame = 2;
             f.frame_delay = 3;
             f.tile = centre;
             world_map.fly_head_layer[size_t(centre)] = 501;
             ASSERT_TRUE(settle());
             ++f.delay_count, ++f.step;
         },
         false},
        {"time, with nothing animated in view", [] { advance_ms(200); }, false},
        {"the map input's cycle under a cursor icon that does not cycle",
         [] {
             // The input asks for the icon every frame.
             for (int32_t i = 0; i < 2; ++i) {
                 map_view.cursor_icon.kind = 1;
                 map_view.draw_frame();
             }
             map_view.cursor_icon.kind = 1;
             ++map_view.cursor_icon.counter;
         },
         false},
        {"a chimp's picture", [] { ++chimp_table[1].gfx_no; }, true},
        {"a tile's picture",
         [&] {
             uint16_t& image = world_map.tile_gfx_layer[size_t(centre)];
             image = uint16_t(image == land + 3 ? land + 2 : land + 3);
         },
         true},
        {"a fire starting",
         [&] {
             Fly& f = fly_table.rows[500];
             f = {};
             f.state = FLY_STATE_ACTIVE;
             f.gm1 = 118;
             f.frame = 2;
             f.tile = centre;
             world_map.fly_head_layer[size_t(centre)] = 500;
         },
         true},
        {"a chimp starting to vanish", [] { chimp_table[1].vanish = 3; }, true},
        {"a tile overlay asked for",
         [&] { map_view.add_tile_overlay(16, 1, 0, 0, centre, OVERLAY_PASS_1); }, true},
        {"the mouse", [] { mouse.x += 3; }, true},
        {"a scroll of one cell", [] { map_view.scroll_x += 32; }, true},
        {"the zoom", [] { map_view.set_zoom(1); }, true},
        {"two seconds gone by", [] { advance_ms(2000); }, true},
        {"a river in view, as its counter moves on",
         [&] {
             world_map.logic_layer[size_t(centre)] |= LOGIC_WATER;
             world_map.logic2_layer[size_t(centre)] = 0x10;
             ASSERT_TRUE(settle());
             advance_ms(80);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(settle());
        c.change();
        EXPECT_EQ(next_frame(), !c.drawn);
    }
}

// What the interface draws over the map between frames, by each of its ways of drawing there.
void draw_over_the_map(int32_t way, int32_t step) {
    const ScreenPoint at = display_hooks.scroll();
    const int32_t x = at.x + 40 + 13 * step, y = at.y + 30 + 7 * step;
    const int32_t target = sprite_bank.draw_target;
    sprite_bank.draw_target = 1;
    draw2d.to_map_buffer = 1;
    switch (way) {
        case 0:
            draw2d.fill_rect(x, y, x + 60, y + 20, colour_red);
            draw2d.draw_line(x, y + 40, x + 90, y + 75, colour_white);
            break;
        case 1:
            sprite_bank.draw_image(118, 1, x, y);
            sprite_bank.draw_image_shaded(118, 2, x + 30, y + 5, 12);
            break;
        case 2: {
            // The panel's pieces that reach up over the map, from the screen surface.
            std::fill(display.screen_surface.begin(), display.screen_surface.end(),
                      uint16_t(0x5A5A + step));
            sprite_bank.set_panel_area_set(0);
            sprite_bank.copy_panel_areas();
            sprite_bank.clear_panel_area_set();
            break;
        }
        default:
            break;
    }
    draw2d.to_map_buffer = 0;
    sprite_bank.draw_target = target;
}
constexpr int32_t kWaysOverTheMap = 3;

// A frame shown again is the frame drawn, whatever the interface drew over it, and hands on
// what drawing it did: the objects picked under the mouse and the sound sources heard.
TEST_F(MapViewKeptFrameTest, AFrameShownAgainIsTheFrameDrawnAndHandsOnWhatItFound) {
    map_view.centre_on_tile(centre);
    ASSERT_TRUE(settle());
    fx_manager.ambient_counts = {};
    map_view.draw_frame();
    const std::vector<uint16_t> drawn = view_pixels();
    const auto heard = fx_manager.ambient_counts;
    const int32_t chimp = map_view.picked_chimp, structure = map_view.picked_structure;
    EXPECT_GT(heard[AMBIENT_FIRE], 0);

    // The interface draws over the map, each way it has in turn, and the picker moves on from
    // what the frame found.
    for (int32_t way = 0; way < kWaysOverTheMap; ++way) {
        SCOPED_TRACE(testing::Message() << "way " << way);
        draw_over_the_map(way, 0);
        ASSERT_FALSE(view_pixels() == drawn) << "it drew over the view";
        EXPECT_EQ(map_view.pixels_unlike_kept_picture(), 0);
        map_view.picked_chimp = map_view.picked_structure = -1;
        fx_manager.ambient_counts = {};
        ASSERT_TRUE(next_frame());
        EXPECT_TRUE(view_pixels() == drawn);
        EXPECT_EQ(fx_manager.ambient_counts, heard);
        EXPECT_EQ(map_view.picked_chimp, chimp);
        EXPECT_EQ(map_view.picked_structure, structure);
    }
    // Written by none of them, a pixel stays.
    display.buffer_pixels[size_t(display_hooks.scroll().y + 20) * kMapBufferWidth +
                          size_t(display_hooks.scroll().x + 20)] ^= 0x1F;
    EXPECT_EQ(map_view.pixels_unlike_kept_picture(), 1);

    // Drawn afresh from the same words, the frame is the same.
    map_view.frame_kept = 0;
    ASSERT_FALSE(next_frame());
    EXPECT_TRUE(view_pixels() == drawn);
}

// The chimp the local player's troops are sent after shows its health bar for as long as the
// order stands, in the frames of the loop as it runs them: the frame drawn, then the order
// overlay marking what the next frame shows. The frame clears the mark it was drawn from,
// whether it was drawn or the last picture shown again; when the order ends, the bar goes with
// the next frame.
TEST_F(MapViewKeptFrameTest, TheChimpTroopsAreSentAfterShowsItsBarWhileTheOrderStands) {
    for (int32_t row = 1; row < 900; ++row)
        chimp_table[row].alert_icon = chimp_table[row].bubble_icon = 0;
    // The bar stands over the head of the chimp at the centre, on flat ground clear of towers.
    chimp_table[1].bar_offset = -12;
    const int32_t land = sprite_bank.first_image[2];
    for (int32_t y = 194; y <= 206; ++y)
        for (int32_t x = 194; x <= 206; ++x) {
            const size_t t = size_t(map_rows.tile_index(x, y));
            world_map.height_layer[t] = 8;
            world_map.tile_gfx_layer[t] = uint16_t(land);
        }
    world_map.apply_display_heights();
    net_session.local_slot = 1;
    const int32_t tribe = tribe_table.alloc_tribe(1);
    ASSERT_GT(tribe, 0);
    // An archer far off the view.
    const int32_t archer = chimp_table.create_chimp(1, 1, 8 * 100, 8 * 100, 8, CHIMP_ARCHER);
    ASSERT_GT(archer, 0);
    chimp_table[archer].status = CHIMP_STATUS_ALIVE;
    tribe_table.add_chimp_to_tribe(archer, tribe);
    auto loop_frame = [] {
        const bool shown_again = next_frame();
        draw_local_tribe_order_markers();
        return shown_again;
    };
    auto settled = [&] {
        for (int32_t i = 0; i < 20; ++i)
            if (loop_frame()) return true;
        return false;
    };
    ASSERT_TRUE(settled());
    const std::vector<uint16_t> unmarked = view_pixels();

    Chimp& c = chimp_table[archer];
    c.target_type = 4;
    c.target_chimp = 1;
    c.target_serial = chimp_table.serial(1);
    draw_local_tribe_order_markers();
    ASSERT_EQ(map_view.order_chimp_marks[1], 1);
    EXPECT_FALSE(loop_frame()) << "the mark is new: the frame is drawn";
    const std::vector<uint16_t> marked = view_pixels();
    // The bar stands over the chimp: what differs lies in its columns, above its feet.
    const ChimpViewWords& w = map_view.chimp_words[1];
    const int32_t bar_x = w.x + (w.width - 22) / 2 - map_view.view_offset_x;
    const int32_t bar_y = w.y + chimp_table[1].bar_offset - 6 - map_view.view_offset_y;
    size_t differ = 0, near_bar = 0;
    for (size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] == unmarked[i]) continue;
        ++differ;
        const int32_t x = int32_t(i % size_t(display.width)),
                      y = int32_t(i / size_t(display.width));
        near_bar += x >= bar_x - 2 && x < bar_x + 24 && y >= bar_y - 2 && y < bar_y + 16;
    }
    EXPECT_GT(differ, 40u);
    EXPECT_EQ(near_bar, differ);

    // The order stands: the still view is shown again, bar and all, each frame clearing the mark.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(view_pixels() == marked);
    map_view.draw_frame();
    EXPECT_EQ(map_view.order_chimp_marks[1], 0) << "cleared by the frame shown again";

    // The order ends: nothing marks the chimp, and the bar is gone from the next frame.
    c.target_type = 0;
    draw_local_tribe_order_markers();
    EXPECT_FALSE(loop_frame());
    EXPECT_TRUE(view_pixels() == unmarked);
    EXPECT_EQ(map_view.order_marks_set, 0);
}

// A frame drawn again only where the world changed is the frame drawn whole: over a few seconds
// of a live scene (walkers stepping from tile to tile and changing pictures, fires starting and
// going out, ground taking another picture, time moving the counters on, the mouse moving over
// the view now and then, some walkers far wider than their cells) every frame's pixels, the chimps'
// screen words, the objects picked under the mouse and the sound sources heard are those of the
// same frames drawn whole. At full size most such frames are drawn in the columns the changes
// reach, from how far each cell reached when last measured; zoomed out they go by rows and no cell
// is measured, so a spell zoomed out and back between frames drawn by columns must leave no stale
// measure behind.
TEST_F(MapViewKeptFrameTest, AFrameDrawnInPartIsTheFrameDrawnWholeInBothZooms) {
    constexpr size_t kDriftingFly = 55;
    struct Seen {
        std::vector<uint16_t> pixels;
        std::vector<ChimpViewWords> words;
        std::vector<int16_t> tiles;
        std::array<int32_t, 16> heard{};
        int32_t picked_chimp = 0, picked_structure = 0;
    };
    // Fewer fires than a frame thins out, so that a fire changes the rows it stands on alone;
    // no fades or icons, which draw the next frame whole.
    for (int32_t row = 50; row < kFlyRows; ++row) {
        Fly& f = fly_table.rows[size_t(row)];
        if (f.state == FLY_STATE_FREE) continue;
        world_map.fly_head_layer[size_t(f.tile)] = 0;
        f = {};
        --fly_table.active_count;
    }
    // Low towers only: a change redraws the rows its row reaches, and the tallest reach most of
    // this small view.
    const int32_t land = sprite_bank.first_image[2];
    for (uint16_t& image : world_map.tile_gfx_layer)
        if (image == land + 5 || image == land + 6) image = uint16_t(land + 4);
    // A pond whose water runs on with the counters: the frames where they move on draw again the
    // cells that read them.
    for (int32_t x = 192; x < 196; ++x) {
        const size_t t = size_t(map_rows.tile_index(x, 204));
        world_map.logic_layer[t] |= LOGIC_WATER;
        world_map.logic2_layer[t] = 0x10;
    }
    std::vector<int32_t> tile_of(900, 0);
    for (int32_t t = 1; t < kTileCount; ++t)
        if (const int32_t c = world_map.chimp_head_layer[size_t(t)]; c > 0 && c < 900) {
            tile_of[size_t(c)] = t;
            chimp_table[c].vanish = chimp_table[c].alert_icon = chimp_table[c].bubble_icon = 0;
            chimp_table[c].next_chimp = 0;
        }
    const auto chimps = std::make_unique<ChimpTable>(chimp_table);
    const auto flies = std::make_unique<FlyTable>(fly_table);
    const auto world = std::make_unique<WorldMap>(world_map);
    const auto view = std::make_unique<MapView>(map_view);
    const int32_t mouse_x = mouse.x, mouse_y = mouse.y;
    int32_t in_part = 0, in_columns = 0, in_stacked_slices = 0, redrawn_whole = 0;

    int32_t zoom = 0;
    bool out_and_back = false, wide = false, drifting = false;
    auto play = [&](int32_t changed_rows_only) {
        chimp_table = *chimps;
        fly_table = *flies;
        world_map = *world;
        // Some walkers far wider than their cells: a cell drawn again because its walker reaches
        // into a part draws far beside it, over what stands in front.
        if (wide)
            for (int32_t c = 1; c < 900; c += 3)
                if (chimp_table[c].gfx_no != 0) chimp_table[c].gfx_no = 9;
        map_view = *view;
        map_view.set_zoom(zoom);
        mouse.x = mouse_x, mouse.y = mouse_y;
        std::vector<int32_t> at = tile_of;
        map_view.draw_changed_rows_only = changed_rows_only;
        map_view.frame_kept = 0;
        map_view.frames_drawn_in_part = 0;
        map_view.frames_drawn_in_columns = 0;
        map_view.frames_drawn_in_stacked_slices = 0;
        map_view.frames_redrawn_whole = 0;
        const uint32_t now = platform::clock_ms();
        map_view.last_80 = map_view.last_100 = map_view.last_160 = map_view.last_180 = now;
        std::mt19937 rng(3);
        std::vector<Seen> seen;
        for (int32_t f = 0; f < 120; ++f) {
            if (f % 2 == 0) {
                // A tick: a few walkers step on or change their picture.
                for (int32_t k = 0; k < 2; ++k) {
                    const int32_t c = 1 + int32_t(rng() % 600);
                    const int32_t t = at[size_t(c)];
                    if (t == 0) continue;
                    const int32_t y = map_rows.tile_row[size_t(t)];
                    const int32_t x = t - map_rows.rows[size_t(y)].row_start;
                    const int32_t to =
                        rng() % 2 ? map_rows.tile_index(x + 1, y) : map_rows.tile_index(x, y + 1);
                    if (rng() % 3 == 0 || world_map.chimp_head_layer[size_t(to)] != 0) {
                        chimp_table[c].gfx_no = int16_t(1 + rng() % 8);
                    } else if (world_map.chimp_head_layer[size_t(t)] == c) {
                        world_map.chimp_head_layer[size_t(t)] = 0;
                        world_map.chimp_head_layer[size_t(to)] = int16_t(c);
                        at[size_t(c)] = to;
                    }
                }
                // A fire starts near the middle of the view, one burns on in another picture, or
                // one goes out.
                const int32_t row = 60 + int32_t(rng() % 20);
                Fly& fire = fly_table.rows[size_t(row)];
                if (fire.state != FLY_STATE_FREE && rng() % 2 == 0) {
                    fire.frame = int16_t(1 + (fire.frame + int32_t(rng() % 3)) % 4);
                } else if (fire.state == FLY_STATE_FREE) {
                    const int32_t t =
                        map_rows.tile_index(185 + int32_t(rng() % 30), 185 + int32_t(rng() % 30));
                    if (world_map.fly_head_layer[size_t(t)] == 0) {
                        fire = {};
                        fire.state = FLY_STATE_ACTIVE;
                        fire.gm1 = 118;
                        fire.frame = int16_t(1 + rng() % 4);
                        fire.tile = t;
                        world_map.fly_head_layer[size_t(t)] = int16_t(row);
                        ++fly_table.active_count;
                    }
                } else {
                    world_map.fly_head_layer[size_t(fire.tile)] = 0;
                    fire = {};
                    --fly_table.active_count;
                }
                // A tile near the middle takes another ground picture (a layer word no record on
                // the tile carries).
                const size_t ground = size_t(
                    map_rows.tile_index(185 + int32_t(rng() % 30), 185 + int32_t(rng() % 30)));
                world_map.tile_gfx_layer[ground] =
                    uint16_t(world_map.tile_gfx_layer[ground] == land ? land + 1 : land);
                // A fire blown across the view: it leaves its tile for the next one at every
                // tick, a little off the middle of the cell each time.
                if (const int32_t t = map_rows.tile_index(190 + f / 2 % 24, 198);
                    drifting && world_map.fly_head_layer[size_t(t)] == 0) {
                    Fly& drift = fly_table.rows[kDriftingFly];
                    if (drift.state != FLY_STATE_FREE)
                        world_map.fly_head_layer[size_t(drift.tile)] = 0;
                    else
                        ++fly_table.active_count;
                    drift = {};
                    drift.state = FLY_STATE_ACTIVE;
                    drift.gm1 = 118;
                    drift.frame = int16_t(1 + f / 2 % 4);
                    drift.screen_dx = int16_t(f % 7 - 3);
                    drift.screen_dy = int16_t(-f / 2 % 5);
                    drift.anchor_x = 12;
                    drift.anchor_y = 30;
                    drift.tile = t;
                    world_map.fly_head_layer[size_t(t)] = int16_t(kDriftingFly);
                }
            }
            if (f % 15 == 7) mouse.x += 37;
            if (out_and_back && (f == 40 || f == 50)) map_view.set_zoom(f == 40 ? 1 : 0);
            advance_ms(25);
            fx_manager.ambient_counts = {};
            map_view.draw_frame();
            Seen s;
            s.pixels = view_pixels();
            // The interface draws over the map before the next frame.
            draw_over_the_map(f % kWaysOverTheMap, f % 11);
            s.words.assign(map_view.chimp_words.begin(), map_view.chimp_words.end());
            s.tiles.assign(map_view.structure_tiles_drawn.begin(),
                           map_view.structure_tiles_drawn.end());
            std::copy_n(fx_manager.ambient_counts.begin(),
                        std::min(s.heard.size(), fx_manager.ambient_counts.size()),
                        s.heard.begin());
            s.picked_chimp = map_view.picked_chimp;
            s.picked_structure = map_view.picked_structure;
            seen.push_back(std::move(s));
        }
        in_part = map_view.frames_drawn_in_part;
        in_columns = map_view.frames_drawn_in_columns;
        in_stacked_slices = map_view.frames_drawn_in_stacked_slices;
        redrawn_whole = map_view.frames_redrawn_whole;
        return seen;
    };
    const int32_t whole_bands = view->draw_bands;
    const struct {
        const char* what;
        int32_t zoom;
        bool out_and_back, wide, drifting;
    } scenes[] = {{"full size", 0, false, false, false},
                  {"zoomed out", 1, false, false, false},
                  {"out and back", 0, true, false, false},
                  {"wide walkers", 0, false, true, false},
                  {"a drifting fire", 0, false, false, true}};
    int32_t redrawn_without_drift = -1;
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.what);
        zoom = scene.zoom;
        out_and_back = scene.out_and_back;
        wide = scene.wide;
        drifting = scene.drifting;
        view->draw_bands = whole_bands;
        const std::vector<Seen> whole = play(0);
        EXPECT_EQ(in_part, 0);
        // Left to choose, the view draws its frames in part on threads of their own choosing.
        for (const int32_t bands : {4, 1, MapView::kBandsAsNeeded}) {
            SCOPED_TRACE(testing::Message() << "bands " << bands);
            view->draw_bands = bands;
            const std::vector<Seen> part = play(1);
            EXPECT_GT(in_part, 30);
            // At full size most of them in the columns the changes reach, many of those in slices
            // drawn as one.
            if (zoom == 0) {
                EXPECT_GT(in_columns, 20);
                EXPECT_GT(in_stacked_slices, 10);
            } else {
                EXPECT_EQ(in_columns, 0);
            }
            // Where a fly lands is worked out before it is drawn there: its steps send no frame
            // back to be drawn whole.
            if (bands == 4 && !drifting && zoom == 0 && !wide && !out_and_back)
                redrawn_without_drift = redrawn_whole;
            if (bands == 4 && drifting) {
                EXPECT_EQ(redrawn_whole, redrawn_without_drift);
            }
            for (size_t f = 0; f < whole.size(); ++f) {
                SCOPED_TRACE(testing::Message() << "frame " << f);
                EXPECT_TRUE(part[f].pixels == whole[f].pixels);
                EXPECT_TRUE(std::equal(part[f].words.begin(), part[f].words.end(),
                                       whole[f].words.begin(), same_words));
                EXPECT_EQ(part[f].tiles, whole[f].tiles);
                EXPECT_EQ(part[f].heard, whole[f].heard);
                EXPECT_EQ(part[f].picked_chimp, whole[f].picked_chimp);
                EXPECT_EQ(part[f].picked_structure, whole[f].picked_structure);
            }
        }
    }
}

}  // namespace
