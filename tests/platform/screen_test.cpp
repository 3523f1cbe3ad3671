#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/screen.h"
#include "platform/sdl/sdl_window.h"
#include "platform/window.h"

namespace {

// The SDL backend under SDL's dummy video driver (ctest sets SDL_VIDEODRIVER=dummy).
class SdlScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        platform::set_window_backend(platform::WindowBackend::sdl);
        ASSERT_TRUE(platform::create_window("screen test", 800, 600));
    }
    void TearDown() override {
        platform::screen_close();
        platform::destroy_window();
        unsetenv("OMBREVIA_PIXEL_FORMAT");
        platform::set_window_backend(platform::WindowBackend::null);
    }
};

TEST_F(SdlScreenTest, EveryModeSizeIsOfferedUnderTheDummyDriver) {
    for (auto [w, h] : {std::pair{800, 600}, {1366, 768}, {2560, 1600}, {1024, 600}})
        EXPECT_TRUE(platform::screen_size_offered(w, h)) << w << "x" << h;
}

TEST_F(SdlScreenTest, BothPixelFormatsPresent) {
    for (const char* format : {"565", "555"}) {
        setenv("OMBREVIA_PIXEL_FORMAT", format, 1);
        ASSERT_TRUE(platform::screen_open(1366, 768));
        EXPECT_EQ(platform::screen_pixel_format(),
                  format[1] == '6' ? platform::kPixelFormat565 : platform::kPixelFormat555);
        // A surface with padded rows, like the 1366-pixel screen surface.
        std::vector<uint16_t> surface(size_t(1368) * 768, 0x1234);
        surface[size_t(767) * 1368 + 1365] = 0x7C1F;
        platform::screen_copy(surface.data(), 1368 * 2, 0, 0, 1366, 768, 0, 0);
        platform::screen_copy(surface.data(), 1368 * 2, 0, 0, 100, 100, 1300, 700);  // cut
        platform::screen_flip();
        const auto& frame = platform::screen_frame();
        ASSERT_EQ(frame.size(), size_t(1366) * 768);
        EXPECT_EQ(frame[0], 0x1234);
        EXPECT_EQ(frame[size_t(767) * 1366 + 1365], 0x1234);  // overwritten by the cut copy
        platform::screen_close();
    }
}

// Where the renderer works on the processor (the dummy driver has only SDL's software renderer)
// and the window is the frame's size, frames are shown through the window's own pixels: a flip
// puts the frame there in the window's format, and a later flip the rows that changed.
TEST_F(SdlScreenTest, AFrameReachesTheWindowsPixels) {
    // The window covers the desktop.
    const auto [w, h] = platform::desktop_size();
    ASSERT_TRUE(platform::screen_open(w, h));
    SDL_Surface* window = SDL_GetWindowSurface(platform::sdl_window());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->w, w);
    ASSERT_EQ(window->h, h);
    auto shown = [&](int32_t x, int32_t y) {
        const uint8_t* row = static_cast<const uint8_t*>(window->pixels) + y * window->pitch;
        uint32_t pixel = 0;
        std::memcpy(&pixel, row + x * window->format->BytesPerPixel,
                    size_t(window->format->BytesPerPixel));
        uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, window->format, &r, &g, &b);
        return std::array<int, 3>{r, g, b};
    };
    std::vector<uint16_t> surface(size_t(w) * size_t(h), 0xF800);  // red in 565
    platform::screen_copy(surface.data(), w * 2, 0, 0, w, h, 0, 0);
    platform::screen_flip();
    EXPECT_EQ(shown(0, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(shown(w - 1, h - 1), (std::array<int, 3>{255, 0, 0}));
    // Blue rows in the middle change only those rows.
    std::fill(surface.begin() + 300 * w, surface.begin() + 310 * w, uint16_t(0x001F));
    platform::screen_copy(surface.data(), w * 2, 0, 0, w, h, 0, 0);
    platform::screen_flip();
    EXPECT_EQ(shown(400, 299), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(shown(400, 305), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(shown(400, 310), (std::array<int, 3>{255, 0, 0}));

    // Two figures far apart change two small places: only the blocks around them are converted
    // and sent, not the rows between. A mark put straight into the window's pixels elsewhere on
    // those rows is left alone.
    auto put_window_pixel = [&](int32_t x, int32_t y) {
        uint8_t* row = static_cast<uint8_t*>(window->pixels) + y * window->pitch;
        const uint32_t green = SDL_MapRGB(window->format, 0, 255, 0);
        std::memcpy(row + x * window->format->BytesPerPixel, &green,
                    size_t(window->format->BytesPerPixel));
    };
    put_window_pixel(w / 2, 120);
    surface[size_t(120) * size_t(w) + 10] = 0x001F;
    surface[size_t(130) * size_t(w) + size_t(w) - 5] = 0x001F;
    platform::screen_copy(surface.data(), w * 2, 0, 0, w, h, 0, 0);
    const std::vector<platform::ScreenChange> changes = platform::screen_changes();
    ASSERT_EQ(changes.size(), 2u);
    int32_t area = 0;
    for (const platform::ScreenChange& c : changes) {
        area += c.w * c.h;
        EXPECT_TRUE((c.x <= 10 && 10 < c.x + c.w && c.y <= 120 && 120 < c.y + c.h) ||
                    (c.x <= w - 5 && w - 5 < c.x + c.w && c.y <= 130 && 130 < c.y + c.h));
    }
    EXPECT_LE(area, 2 * 64 * 16);
    platform::screen_flip();
    EXPECT_TRUE(platform::screen_changes().empty());
    EXPECT_EQ(shown(10, 120), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(shown(w - 5, 130), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(shown(w / 2, 120), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(shown(11, 120), (std::array<int, 3>{255, 0, 0}));

    // Within the blocks sent, only the rows that changed are converted again, each across the
    // blocks of its own changes: marks on the rows and in the blocks that did not change stay.
    // Changes at (10, 200), (100, 203) and (140, 205) make one rectangle of three blocks.
    for (auto [x, y] : {std::pair{20, 201}, {20, 205}, {130, 200}, {70, 200}, {70, 205}})
        put_window_pixel(x, y);
    surface[size_t(200) * size_t(w) + 10] = 0x001F;
    surface[size_t(203) * size_t(w) + 100] = 0x001F;
    surface[size_t(205) * size_t(w) + 140] = 0x001F;
    platform::screen_copy(surface.data(), w * 2, 0, 0, w, h, 0, 0);
    ASSERT_EQ(platform::screen_changes().size(), 1u);
    platform::screen_flip();
    EXPECT_EQ(shown(10, 200), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(shown(100, 203), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(shown(140, 205), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(shown(20, 201), (std::array<int, 3>{0, 255, 0}));   // a row that did not change
    EXPECT_EQ(shown(20, 205), (std::array<int, 3>{0, 255, 0}));   // before the row's change
    EXPECT_EQ(shown(130, 200), (std::array<int, 3>{0, 255, 0}));  // after the row's change
    EXPECT_EQ(shown(70, 200), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(shown(70, 205), (std::array<int, 3>{0, 255, 0}));
}

// The frame's pixels reach the window's pixels as SDL's own conversion makes them, for every
// value of both formats (the conversion is worked out without SDL on the way).
TEST_F(SdlScreenTest, EveryPixelValueReachesTheWindowAsSdlConvertsIt) {
    const auto [w, h] = platform::desktop_size();
    ASSERT_GE(int64_t(w) * h, 65536);
    for (const char* format : {"565", "555"}) {
        SCOPED_TRACE(format);
        setenv("OMBREVIA_PIXEL_FORMAT", format, 1);
        ASSERT_TRUE(platform::screen_open(w, h));
        SDL_Surface* window = SDL_GetWindowSurface(platform::sdl_window());
        ASSERT_NE(window, nullptr);
        // Every value once, row after row from the top-left; a frame shown first in another
        // colour, so that the values are changes and get sent.
        std::vector<uint16_t> surface(size_t(w) * size_t(h), 0x0421);
        platform::screen_copy(surface.data(), w * 2, 0, 0, w, h, 0, 0);
        platform::screen_flip();
        for (size_t v = 0; v < 65536; ++v)
            surface[v] = uint16_t(v);
        platform::screen_copy(surface.data(), w * 2, 0, 0, w, h, 0, 0);
        platform::screen_flip();
        const int32_t rows = (65536 + w - 1) / w;
        std::vector<uint8_t> want(size_t(window->pitch) * size_t(rows));
        ASSERT_EQ(SDL_ConvertPixels(
                      w, rows, format[1] == '6' ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555,
                      surface.data(), w * 2, window->format->format, want.data(), window->pitch),
                  0);
        const auto* got = static_cast<const uint8_t*>(window->pixels);
        const size_t bytes = window->format->BytesPerPixel;
        int32_t unlike = 0, first = -1;
        for (size_t v = 0; v < 65536; ++v) {
            const size_t at = (v / size_t(w)) * size_t(window->pitch) + (v % size_t(w)) * bytes;
            if (std::memcmp(got + at, want.data() + at, bytes) == 0) continue;
            if (unlike++ == 0) first = int32_t(v);
        }
        EXPECT_EQ(unlike, 0) << "first at value " << first;
        platform::screen_close();
    }
}

// The changed blocks are sent as few rectangles: a run along a block row is one, and runs of the
// same columns one above the other are one.
TEST(ScreenChangesTest, ChangedBlocksAreMergedIntoRectangles) {
    platform::set_window_backend(platform::WindowBackend::null);
    ASSERT_TRUE(platform::screen_open(640, 480));
    std::vector<uint16_t> surface(size_t(640) * 480, 0);
    platform::screen_copy(surface.data(), 640 * 2, 0, 0, 640, 480, 0, 0);
    platform::screen_flip();
    EXPECT_TRUE(platform::screen_changes().empty());
    // A box from (70, 20) to (200, 60): block columns 1-3, block rows 1-3.
    for (int32_t y = 20; y <= 60; ++y)
        for (int32_t x = 70; x <= 200; ++x)
            surface[size_t(y) * 640 + size_t(x)] = 0xFFFF;
    // A copy that lands part-way into the frame marks the blocks it changed there.
    std::vector<uint16_t> spot(size_t(4) * 4, 0x1234);
    platform::screen_copy(surface.data(), 640 * 2, 0, 0, 640, 480, 0, 0);
    platform::screen_copy(spot.data(), 4 * 2, 0, 0, 4, 4, 638, 478);
    const std::vector<platform::ScreenChange> changes = platform::screen_changes();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].x, 64);
    EXPECT_EQ(changes[0].y, 16);
    EXPECT_EQ(changes[0].w, 3 * 64);
    EXPECT_EQ(changes[0].h, 3 * 16);
    EXPECT_EQ(changes[1].x, 576);
    EXPECT_EQ(changes[1].y, 464);
    EXPECT_EQ(changes[1].w, 64);
    EXPECT_EQ(changes[1].h, 16);
    platform::screen_close();
}

}  // namespace
