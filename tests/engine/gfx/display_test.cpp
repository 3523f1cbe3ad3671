#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "platform/screen.h"
#include "platform/window.h"
#include "tests/engine/gfx/data_folder.h"
#include "tests/support/game_fixture.h"
#include "ui/interface_services.h"
#include "ui/screen_manager.h"
#include "ui/window_proc.h"

namespace {

std::array<int32_t, 16> offering(std::initializer_list<int32_t> modes) {
    std::array<int32_t, 16> available{};
    for (int32_t m : modes)
        available[size_t(m)] = 1;
    return available;
}

class DisplayTest : public GameTest {
protected:
    void TearDown() override {
        platform::null_screen_offer({});
        platform::null_screen_set_format(platform::kPixelFormat565);
        platform::null_screen_clear_record();
        GameTest::TearDown();
    }
    // Sets the display up in one mode, the only size the screen offers, in a pixel format.
    void open(int32_t mode, int32_t format = 0x565) {
        const ModeSize size = screen_mode_size(mode);
        platform::null_screen_offer({{size.width, size.height}});
        platform::null_screen_set_format(format);
        display.set_video_mode(1, mode);
        ASSERT_EQ(display.ready, 1);
        ASSERT_EQ(display.screen_mode, mode);
        platform::null_screen_clear_record();
    }
    // A 1024 x 768 screen with the layout at (112, 84) over the map scrolled to (300, 200).
    void open_over_the_map() {
        open(SCREEN_MODE_1024X768);
        view_control_set.origin_x = 112;
        view_control_set.origin_y = 84;
        map_view.view_offset_x = 300;
        map_view.view_offset_y = 200;
    }
    // The copies the last present made are `want`, in order.
    static void expect_copies(const std::vector<platform::ScreenCopy>& want) {
        const auto& got = platform::null_screen_copies();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const platform::ScreenCopy& e = want[i];
            EXPECT_EQ(got[i].source, e.source) << "copy " << i;
            EXPECT_EQ(std::tie(got[i].sx, got[i].sy, got[i].w, got[i].h, got[i].dx, got[i].dy),
                      std::tie(e.sx, e.sy, e.w, e.h, e.dx, e.dy))
                << "copy " << i;
        }
    }
    std::vector<uint8_t> read_file(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
    }
};

TEST_F(DisplayTest, AutomaticModeChoice) {
    struct Case {
        std::array<int32_t, 16> available;
        int32_t requested;
        int32_t chosen;
    };
    const Case cases[] = {
        {offering({10, 11}), -1, 11},     // the highest of 11 .. 1
        {offering({14, 15}), -1, 14},     // then 1360 x 768
        {offering({15}), -1, 15},         // then 1024 x 600
        {offering({}), -1, 1},            // else 800 x 600
        {offering({2, 12, 13}), -1, 2},   // 12 and 13 only when asked for
        {offering({2, 12, 13}), 13, 13},  // asked for and there
        {offering({2, 5}), 7, 5},         // asked for but missing
        {offering({1, 2}), 20, 2},        // 640 x 480 is never available
        {offering({3, 14}), 14, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose_screen_mode(c.available, c.requested), c.chosen) << c.requested;
}

TEST_F(DisplayTest, FirstRunPicksFromTheOfferedSizes) {
    platform::null_screen_offer({{1920, 1080}, {1920, 1200}, {1024, 768}});
    display.set_video_mode(1, -1);
    EXPECT_EQ(display.screen_mode, SCREEN_MODE_1920X1200);
    platform::null_screen_offer({{1360, 768}, {1024, 600}});
    display.set_video_mode(1, SCREEN_MODE_1920X1200);
    EXPECT_EQ(display.screen_mode, SCREEN_MODE_1360X768);
    EXPECT_EQ(display.mode_available[SCREEN_MODE_1920X1200], 0);
}

TEST_F(DisplayTest, OriginAndPitchPerMode) {
    struct Case {
        int32_t mode, width, height, ox, oy, pitch;
    };
    const Case cases[] = {
        {SCREEN_MODE_800X600, 800, 600, 0, 0, 1600},
        {SCREEN_MODE_1024X768, 1024, 768, 112, 84, 2048},
        {SCREEN_MODE_1366X768, 1366, 768, 283, 84, 2736},
        {SCREEN_MODE_1360X768, 1360, 768, 280, 84, 2720},
        {SCREEN_MODE_1024X600, 1024, 600, 112, 0, 2048},
        {SCREEN_MODE_2560X1600, 2560, 1600, 880, 500, 5120},
    };
    for (const Case& c : cases) {
        open(c.mode);
        EXPECT_EQ(display.width, c.width);
        EXPECT_EQ(display.height, c.height);
        EXPECT_EQ(display.origin_x, c.ox);
        EXPECT_EQ(display.origin_y, c.oy);
        EXPECT_EQ(display.pitch, c.pitch);
        EXPECT_EQ(display.screen_bytes, c.pitch * c.height);
        EXPECT_EQ(display.screen_surface.size() * 2, size_t(c.pitch * c.height));
        EXPECT_EQ(display.map_buffer.size(), size_t(4056 * 2076));
    }
    // 640 x 480 sizes the layout with a negative origin, truncated toward zero.
    display.screen_mode = SCREEN_MODE_640X480;
    display.apply_screen_mode();
    EXPECT_EQ(display.origin_x, -80);
    EXPECT_EQ(display.origin_y, -60);
}

TEST_F(DisplayTest, PresentCopiesTheRectanglesOfItsKind) {
    open_over_the_map();
    const uint16_t* screen = display.screen_pixels;
    const uint16_t* map = display.buffer_pixels;
    using C = platform::ScreenCopy;
    struct Case {
        int32_t present_kind, map_copy_kind;
        std::vector<C> copies;
    };
    const C whole{screen, 0, 0, 1024, 768, 0, 0};
    const C map_area{map, 300, 200, 1024, 640, 0, 0};
    const Case cases[] = {
        {1, 1, {whole}},  // kind 1 shows the whole screen whatever the map says
        {0, 0, {whole}},
        {0, 1, {map_area}},
        {2, 1, {map_area, {screen, 0, 640, 1024, 128, 0, 640}}},
        {2, 2, {{map, 300, 200, 1024, 768, 0, 0}}},
        // The minimap's square from the panel's top (row 640) down: its rows above belong to
        // the map.
        {3, 1, {map_area, {screen, 683, 640, 126, 35, 683, 640}}},
        {4, 1, {map_area, {screen, 776, 640, 128, 36, 776, 640}}},
    };
    for (const Case& c : cases) {
        platform::null_screen_clear_record();
        advance_ms(10);
        // The whole map buffer drawn anew since the last present.
        display.map_writes.lose_all();
        display.present_kind = c.present_kind;
        display.map_copy_kind = c.map_copy_kind;
        display.present();
        {
            SCOPED_TRACE(std::to_string(c.present_kind) + "/" + std::to_string(c.map_copy_kind));
            expect_copies(c.copies);
        }
        EXPECT_EQ(platform::null_screen_flips(), 1);
        EXPECT_EQ(display.present_kind, 0);
        EXPECT_EQ(display.map_copy_kind, 0);
    }
}

// Shown from where the last present showed it, the map buffer is compared with the frame only
// where it was written since, by blocks of 64 columns of the buffer: by the map view (a part
// cleared and drawn again, where it came out different from the picture kept of the last frame;
// a part put back from another picture than the one shown) or over it; and in the rows the last
// present's interface part covered.
TEST_F(DisplayTest, APresentOfTheMapComparesOnlyWhatWasWrittenSinceTheLastOne) {
    open_over_the_map();
    const uint16_t* screen = display.screen_pixels;
    const uint16_t* map = display.buffer_pixels;
    using C = platform::ScreenCopy;
    const C map_area{map, 300, 200, 1024, 640, 0, 0};
    const C minimap{screen, 683, 640, 126, 35, 683, 640};
    KeptMapArea kept;
    // The map view draws a part again over its kept picture: cleared, drawn, kept.
    const MapBufferPart part{250, 260, 400, 500};
    auto draw_again = [&](int32_t x, int32_t y, uint16_t pixel) {
        display.keep_map_view_area(kept);
        display.clear_map_view_part(part, MapViewNote::when_kept);
        display.buffer_pixels[size_t(y) * kMapBufferWidth + size_t(x)] = pixel;
        display.keep_map_view_part(kept, part);
    };
    struct Case {
        const char* what;
        std::function<void()> since;
        int32_t present_kind;
        std::vector<C> copies;
    };
    const Case cases[] = {
        {"the first", [] {}, 3, {map_area, minimap}},
        // The minimap's part begins at the panel's top: it covered no row of the map's part.
        {"nothing written", [] {}, 0, {}},
        // Columns 400 .. 499 lie in the blocks of columns 384 .. 511.
        {"a part cleared",
         [&] { display.clear_map_view_part(part, MapViewNote::written); },
         0,
         {{map, 384, 250, 128, 10, 84, 50}}},
        {"a part drawn again as it was", [&] { draw_again(450, 255, 0); }, 0, {}},
        {"a part drawn again with a pixel changed",
         [&] { draw_again(450, 255, colour_red); },
         0,
         {{map, 448, 255, 64, 1, 148, 55}}},
        {"a part put back",
         [&] { display.restore_map_view_part(kept, part); },
         0,
         {{map, 384, 250, 128, 10, 84, 50}}},
        {"a part put back as the last present showed it",
         [&] { display.put_back_map_view_part(kept, part); },
         0,
         {}},
        // The block of columns 256 .. 319 begins before the part shown.
        {"a rectangle drawn over the map",
         [] {
             draw2d.to_map_buffer = 1;
             draw2d.fill_rect(310, 210, 319, 211, colour_red);
             draw2d.to_map_buffer = 0;
         },
         0,
         {{map, 300, 210, 20, 2, 0, 10}}},
        {"drawn past the part shown", [] { display.map_writes.note(0, 0, 200, 150); }, 0, {}},
        {"the map scrolled",
         [] { map_view.view_offset_x = 301; },
         0,
         {{map, 301, 200, 1024, 640, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.since();
        platform::null_screen_clear_record();
        advance_ms(10);
        display.present_kind = c.present_kind;
        display.map_copy_kind = 1;
        display.present();
        expect_copies(c.copies);
        // What the present left out is as the frame shows it.
        EXPECT_EQ(display.map_rows_unlike_shown(), 0);
    }
}

TEST_F(DisplayTest, PresentsWithin5MsAreDroppedUnlessKindOne) {
    open(SCREEN_MODE_800X600);
    advance_ms(10);
    display.present();
    EXPECT_EQ(platform::null_screen_flips(), 1);
    advance_ms(4);
    display.present_kind = 3;
    display.map_copy_kind = 1;
    display.present();
    EXPECT_EQ(platform::null_screen_flips(), 1);
    EXPECT_EQ(display.present_kind, 3);  // kept for the next call
    EXPECT_EQ(display.map_copy_kind, 1);
    display.present_kind = 1;
    display.present();
    EXPECT_EQ(platform::null_screen_flips(), 2);
    advance_ms(5);
    display.present();
    EXPECT_EQ(platform::null_screen_flips(), 3);
}

TEST_F(DisplayTest, PresentWithoutADisplayAsksForARedraw) {
    view_redraw_request = 0;
    display.present();
    EXPECT_EQ(view_redraw_request, 1);
    EXPECT_EQ(platform::null_screen_flips(), 0);
}

TEST_F(DisplayTest, ScrollOriginOutsideTheMapBufferIsKeptInside) {
    open(SCREEN_MODE_1920X1200);
    map_view.view_offset_x = 4000;
    map_view.view_offset_y = -5;
    display.map_copy_kind = 2;
    display.present_kind = 0;
    advance_ms(10);
    display.present();
    const auto& got = platform::null_screen_copies();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sx, 4056 - 1920);
    EXPECT_EQ(got[0].sy, 0);
}

// Pixels of the shown part of the map buffer that no tile covers must not keep an earlier frame's
// drag box or troops; the rest of the buffer is left alone.
TEST_F(DisplayTest, ClearingTheMapViewAreaBlanksExactlyWhatIsShown) {
    struct Case {
        int32_t mode, scroll_x, scroll_y;
    };
    for (const Case c :
         {Case{SCREEN_MODE_800X600, 100, 60}, Case{SCREEN_MODE_1920X1200, 4000, -5}}) {
        open(c.mode);
        map_view.view_offset_x = c.scroll_x;
        map_view.view_offset_y = c.scroll_y;
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), uint16_t(0xFFFF));
        display.clear_map_view_area();
        const int32_t sx = std::clamp(c.scroll_x, 0, kMapBufferWidth - display.width);
        const int32_t sy = std::clamp(c.scroll_y, 0, kMapBufferHeight - display.height);
        auto at = [](int32_t x, int32_t y) {
            return display.buffer_pixels[size_t(y) * kMapBufferWidth + size_t(x)];
        };
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(at(sx, sy), 0);
        EXPECT_EQ(at(sx + display.width - 1, sy + display.height - 1), 0);
        if (sx > 0) {
            EXPECT_EQ(at(sx - 1, sy), 0xFFFF);
        }
        if (sx + display.width < kMapBufferWidth) {
            EXPECT_EQ(at(sx + display.width, sy), 0xFFFF);
        }
        EXPECT_EQ(at(sx, sy + display.height), 0xFFFF);
    }
}

TEST_F(DisplayTest, InterfaceColoursInBothFormats) {
    struct Row {
        const uint16_t* colour;
        uint16_t v555, v565;
    };
    const Row rows[] = {
        {&colour_blue, 0x001F, 0x001F},       {&colour_black, 0x0000, 0x0000},
        {&colour_red, 0xFC00, 0xF800},        {&colour_green, 0x03E0, 0x07C0},
        {&colour_dark_green, 0x01E0, 0x03C0}, {&colour_white, 0x7FFF, 0xFFFF},
        {&colour_gold, 0x7307, 0xC607},       {&colour_olive, 0x3307, 0x4607},
        {&colour_grey, 0x35EF, 0x7BCF},       {&colour_dark_grey, 0x1CE7, 0x39C7},
        {&colour_magenta, 0x7C1F, 0xF81F},    {&colour_sky_blue, 0x125F, 0x24BF},
        {&colour_cream, 0x77B7, 0xEF77},      {&colour_light_grey, 0x6318, 0xC618},
        {&colour_parchment, 0x6B54, 0xD694},  {&colour_leaf_green, 0x15C4, 0x2BA4},
        {&colour_grey_green, 0x35CB, 0x6BAB}, {&colour_dark_red, 0x4400, 0x8800},
    };
    for (int32_t format : {0x555, 0x565}) {
        open(SCREEN_MODE_800X600, format);
        EXPECT_EQ(display.pixel_format, format);
        for (const Row& r : rows)
            EXPECT_EQ(*r.colour, format == 0x555 ? r.v555 : r.v565);
        EXPECT_EQ(make_pixel(255, 255, 255), format == 0x555 ? 0x7FFF : 0xFFFF);
        EXPECT_EQ(make_pixel(8, 4, 8), format == 0x555 ? 0x0401 : 0x0821);
    }
}

TEST_F(DisplayTest, CaptureBytes) {
    DataFolder folder;
    struct Case {
        int32_t mode, format;
        uint16_t pixel;  // white in the format
        uint8_t green;   // its green byte in the file
    };
    const Case cases[] = {
        {SCREEN_MODE_800X600, 0x565, 0xFFFF, 252},
        {SCREEN_MODE_800X600, 0x555, 0x7FFF, 248},
        {SCREEN_MODE_1366X768, 0x565, 0xFFFF, 252},
        {SCREEN_MODE_1366X768, 0x555, 0x7FFF, 248},
    };
    int32_t number = 1;
    for (const Case& c : cases) {
        open(c.mode, c.format);
        const int32_t w = display.width, h = display.height, row = (w * 3 + 3) & ~3;
        // The map view area comes from the map buffer, the panel rows from the screen surface.
        const int32_t pitch_px = display.pitch / 2;
        display.screen_pixels[size_t(h - 1) * pitch_px + 0] = c.pixel;     // bottom left
        display.screen_pixels[size_t(h - 1) * pitch_px + w - 1] = 0x001F;  // bottom right
        if (pitch_px > w) display.screen_pixels[size_t(h - 1) * pitch_px + w] = c.pixel;  // padding
        map_view.view_offset_x = map_view.view_offset_y = 0;
        display.buffer_pixels[0] = c.pixel;  // top left
        const int32_t written = display.save_screenshot(number);
        ASSERT_EQ(written, number);
        const std::vector<uint8_t> b = read_file(screen_capture_path(number));
        ++number;
        ASSERT_EQ(b.size(), size_t(54 + row * h));
        if (c.mode == SCREEN_MODE_800X600) {
            EXPECT_EQ(b.size(), 54u + 1'440'000u);
        }
        if (c.mode == SCREEN_MODE_1366X768) {
            EXPECT_EQ(row, 4100);
        }
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(u32(b, 2), b.size());
        EXPECT_EQ(u32(b, 10), 54u);
        EXPECT_EQ(u32(b, 14), 40u);
        EXPECT_EQ(u32(b, 18), uint32_t(w));
        EXPECT_EQ(u32(b, 22), uint32_t(h));
        EXPECT_EQ(b[26] | b[27] << 8, 1);
        EXPECT_EQ(b[28] | b[29] << 8, 24);
        EXPECT_EQ(u32(b, 30), 0u);
        EXPECT_EQ(u32(b, 34), uint32_t(row * h));
        // The first stored row is the bottom screen row: white, then blue at its end.
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54, b.begin() + 57),
                  (std::vector<uint8_t>{248, c.green, 248}));
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54 + (w - 1) * 3, b.begin() + 54 + w * 3),
                  (std::vector<uint8_t>{248, 0, 0}));
        for (int32_t pad = w * 3; pad < row; ++pad)
            EXPECT_EQ(b[size_t(54 + pad)], 0);
        // The last stored row is the top screen row, from the map buffer.
        const size_t top = 54 + size_t(row) * size_t(h - 1);
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + long(top), b.begin() + long(top) + 3),
                  (std::vector<uint8_t>{248, c.green, 248}));
    }
}

TEST_F(DisplayTest, CapturesTakeTheNextUnusedNumber) {
    DataFolder folder;
    open(SCREEN_MODE_800X600);
    { std::ofstream(screen_capture_path(1)) << "an earlier capture"; }
    { std::ofstream(screen_capture_path(2)) << "another"; }
    EXPECT_EQ(display.save_screenshot(1), 3);
    EXPECT_EQ(display.save_screenshot(4), 4);
    EXPECT_EQ(read_file(screen_capture_path(1)).size(), 18u);  // left alone
    EXPECT_TRUE(std::filesystem::exists(screen_capture_path(3)));
}

TEST_F(DisplayTest, CaptureKeyOnAMapViewWritesAViewableBitmap) {
    DataFolder folder;
    open(SCREEN_MODE_1024X768);
    screen_manager.current_view = VIEW_MAIN_MENU;
    main_window_proc({platform::MessageKind::key_down, platform::VK_SNAPSHOT});
    EXPECT_FALSE(std::filesystem::exists(screen_capture_path(1)));  // not a map view
    screen_manager.current_view = VIEW_GAME;
    main_window_proc({platform::MessageKind::key_down, platform::VK_SNAPSHOT});
    main_window_proc({platform::MessageKind::key_down, platform::VK_SNAPSHOT});
    ASSERT_TRUE(std::filesystem::exists(screen_capture_path(1)));
    ASSERT_TRUE(std::filesystem::exists(screen_capture_path(2)));
    // A standard image tool opens it.
    if (std::system("command -v identify >/dev/null 2>&1") != 0) GTEST_SKIP() << "no identify";
    const std::string out = folder.path() + "/identify.txt";
    const std::string command =
        "identify -format '%m %w %h %z' '" + screen_capture_path(1) + "' > '" + out + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "BMP3 1024 768 8");  // a Windows 3 bitmap, 8 bits per channel
}

}  // namespace
