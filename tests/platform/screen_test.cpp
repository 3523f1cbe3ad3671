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
}

}  // namespace
