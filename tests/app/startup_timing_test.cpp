// The start-up timing leaves out the flips' sleeps inside the intro's first moments (they pass
// whatever the program does); every other sleep is taken out of the program's own time.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/startup_timing.h"

namespace {

TEST(StartupTimingTest, OnlyTheSleepOutsideTheIntroHoldIsCounted) {
    struct Case {
        const char* what;
        uint32_t slept, now;
        uint32_t outside;
    };
    // The hold runs from 1,000 to 1,400.
    const Case cases[] = {
        {"ended before the hold", 16, 990, 16},
        {"ended as the hold began", 16, 1000, 16},
        {"ran into the hold", 16, 1006, 10},
        {"inside the hold", 16, 1200, 0},
        {"filled the hold's last moments", 16, 1400, 0},
        {"ran past the hold's end", 16, 1410, 10},
        {"began as the hold ended", 16, 1416, 16},
        {"after the hold", 16, 1600, 16},
        {"longer than the hold, around it", 500, 1450, 100},
        {"no sleep", 0, 1200, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sleep_outside_span(c.slept, c.now, 1000, 400), c.outside) << c.what;
}

TEST(StartupTimingTest, TheHoldIsFoundAcrossTheClocksWrap) {
    // The millisecond clock wraps after 49 days; a hold begun just before sits across it.
    const uint32_t start = 0xFFFFFF00u;
    EXPECT_EQ(sleep_outside_span(16, start + 200, start, 400), 0u);
    EXPECT_EQ(sleep_outside_span(16, start + 410, start, 400), 10u);
}

}  // namespace
