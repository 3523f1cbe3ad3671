// The platform's cursors without a window: what it refuses to make, and the stepping of an
// animated cursor by the clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/window.h"

namespace cursor_test {

namespace {

// Holds exactly w x h opaque black pixels, so a frame made here is well formed unless a size is
// zero or a test alters it.
platform::CursorFrame frame(int32_t w, int32_t h) {
    return {w, h, 0, 0, std::vector<uint32_t>(size_t(w) * size_t(h), 0xFF000000)};
}

// The null window backend and a clock that moves only when told make the stepping repeatable.
// Cursors outlive the test body, so they are destroyed before the next test starts.
class PlatformCursor : public ::testing::Test {
protected:
    void SetUp() override {
        platform::set_window_backend(platform::WindowBackend::null);
        platform::fake_clock_enable(1000);
    }
    void TearDown() override {
        platform::destroy_cursors();
        platform::fake_clock_disable();
    }
};

}  // namespace

TEST_F(PlatformCursor, MalformedCursorsAreRefused) {
    const std::vector<platform::CursorFrame> one = {frame(4, 4)};
    platform::CursorFrame short_pixels = frame(4, 4);
    short_pixels.pixels.pop_back();
    // A step is a frame index and a duration in milliseconds. With one frame, 0 is the only valid
    // index, so 1 and -1 lie just outside either end.
    const std::vector<platform::CursorStep> step0 = {{0, 10}}, step1 = {{1, 10}},
                                            negative = {{-1, 10}};
    struct Case {
        std::vector<platform::CursorFrame> frames;
        std::vector<platform::CursorStep> steps;
        bool made;
    };
    // frame(0, 4) carries the zero pixels its size calls for, so it is the size itself that is
    // refused.
    const Case cases[] = {
        {one, step0, true},
        {{}, step0, false},
        {one, {}, false},
        {one, step1, false},
        {one, negative, false},
        {{frame(0, 4)}, step0, false},
        {{short_pixels}, step0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::create_cursor(c.frames, c.steps) != 0, c.made);
}

TEST_F(PlatformCursor, StepsAdvanceByTheirDurationsAndSkipOverStalls) {
    const std::vector<platform::CursorFrame> frames = {frame(2, 2), frame(2, 2), frame(2, 2)};
    const std::vector<platform::CursorStep> steps = {{0, 50}, {2, 20}, {1, 30}};
    const platform::CursorId id = platform::create_cursor(frames, steps);
    platform::show_cursor(id);
    struct Probe {
        // Milliseconds added since the previous probe, not a time from the start: the first two
        // reach 49 and 50, where the first step ends.
        uint32_t advance;
        int32_t frame;
    };
    // 50 + 20 + 30 = 100 ms a round; a stall of 1,070 ms lands 70 ms into a round: the third step.
    const Probe probes[] = {{49, 0}, {1, 2}, {19, 2}, {1, 1}, {30, 0}, {1070, 1}};
    for (const Probe& p : probes) {
        platform::fake_clock_advance(p.advance);
        platform::message_waiting();
        EXPECT_EQ(platform::shown_cursor_frame(), p.frame) << p.advance;
    }
    EXPECT_EQ(platform::shown_cursor(), id);
    platform::show_cursor(0);  // no such cursor: nothing changes
    EXPECT_EQ(platform::shown_cursor(), id);
}

}  // namespace cursor_test
