/*
 * Checks a millisecond stopwatch and a microsecond frame timer on a clock that the tests set by
 * hand. The first stop after a start ends the measurement. The frame timer measures each frame
 * from frame_timer_last, so init_frame_timer has to run first; the length then becomes a speed and
 * a step.
 */
#include "engine/core/stopwatch.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/support/game_fixture.h"

class StopwatchTest : public GameTest {};

TEST_F(StopwatchTest, MeasuresOnceAndIgnoresASecondStop) {
    Stopwatch watch{};
    watch.stop();  // without a start: nothing changes
    EXPECT_EQ(watch.elapsed_ms, 0u);
    EXPECT_EQ(watch.stop_ms, 0u);

    watch.start();
    EXPECT_EQ(watch.running, 1);
    advance_ms(37);
    watch.stop();
    EXPECT_EQ(watch.elapsed_ms, 37u);
    EXPECT_EQ(watch.running, 0);
    advance_ms(50);
    watch.stop();
    EXPECT_EQ(watch.elapsed_ms, 37u);
}

TEST_F(StopwatchTest, MeasuresAcrossTheClockWrap) {
    // The clock wraps to 0x10; the unsigned difference 0x10 - 0xFFFFFFF0 is still 0x20.
    platform::fake_clock_set(0xFFFFFFF0u);
    Stopwatch watch{};
    watch.start();
    advance_ms(0x20);
    watch.stop();
    EXPECT_EQ(watch.elapsed_ms, 0x20u);
}

TEST_F(StopwatchTest, FrameTimerSpeedFollowsTheFrameLength) {
    init_frame_timer();
    ASSERT_EQ(frame_timer_mode, 0);
    const uint32_t period = frame_timer_period;
    EXPECT_EQ(period, 1000000u / 60);

    struct Case {
        uint32_t periods_taken;
        float speed;
        float factor;
    };
    // Speed is 1 / periods but not below 0.2, and the step is its inverse: 2 periods give 0.5 and
    // 2, while 6 and 10 both give 0.2 and 5.
    for (const Case c :
         {Case{1, 1.0f, 1.0f}, Case{2, 0.5f, 2.0f}, Case{6, 0.2f, 5.0f}, Case{10, 0.2f, 5.0f}}) {
        finish_frame_wait(frame_timer_last + c.periods_taken * period);
        EXPECT_FLOAT_EQ(frame_speed, c.speed) << c.periods_taken;
        EXPECT_FLOAT_EQ(frame_step, c.factor) << c.periods_taken;
    }
    // A frame just over its period counts as on time.
    finish_frame_wait(frame_timer_last + period + period / 50);
    EXPECT_FLOAT_EQ(frame_speed, 1.0f);
}

TEST_F(StopwatchTest, WaitFrameReturnsOnceAPeriodHasPassed) {
    init_frame_timer();
    const uint32_t start = frame_timer_last;
    // The settable clock does not move by itself: let the wait see a finished period.
    platform::fake_clock_advance(17);
    wait_frame();
    // 17 ms is past the period of 16666 microseconds; frame_timer_last takes the clock's time, not
    // the start plus one period.
    EXPECT_EQ(frame_timer_last - start, 17000u);
    EXPECT_FLOAT_EQ(frame_speed, 1.0f);
}
