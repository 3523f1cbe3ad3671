#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/screen.h"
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

}  // namespace
