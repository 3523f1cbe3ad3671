/*
 * Measures elapsed milliseconds and paces frames. init_frame_timer picks the clock, period and
 * starting mark, so it must run before wait_frame, which holds until a period has passed and lets
 * finish_frame_wait derive speed and step.
 */
#include "engine/core/stopwatch.h"

#include "platform/clock.h"

Stopwatch frame_stopwatch;
Stopwatch ai_stopwatch;

int32_t frame_timer_mode;
uint32_t frame_timer_period;
uint32_t frame_timer_last;
float frame_speed = 1.0f;
float frame_step = 1.0f;

void Stopwatch::init() {
    *this = {};
}

void Stopwatch::start() {
    start_ms = platform::clock_ms();
    running = 1;
}

void Stopwatch::stop() {
    // A stop without a start keeps the last elapsed time.
    if (!running) return;
    stop_ms = platform::clock_ms();
    elapsed_ms = stop_ms - start_ms;
    running = 0;
}

namespace {

uint32_t frame_clock() {
    // The counter is cut to 32 bits; unsigned differences still come out right across a wrap.
    return frame_timer_mode == 0 ? uint32_t(platform::performance_counter()) : platform::clock_ms();
}

}  // namespace

void init_frame_timer() {
    uint64_t frequency = platform::performance_frequency();
    if (frequency == 0) {
        frame_timer_mode = 1;
        frame_timer_period = 16;
    } else {
        frame_timer_mode = 0;
        frame_timer_period = uint32_t(frequency) / 60;
    }
    frame_timer_last = frame_clock();
    frame_speed = 1.0f;
    frame_step = 1.0f;
}

void wait_frame() {
    uint32_t now = frame_clock();
    // The settable clock never moves by itself: waiting on it is moving it to the frame edge.
    if (platform::fake_clock_enabled() && now - frame_timer_last < frame_timer_period) {
        const uint32_t units_per_ms = frame_timer_mode == 0 ? 1000u : 1u;
        const uint32_t missing = frame_timer_period - (now - frame_timer_last);
        // Rounded up so that one advance reaches the edge: 16666 units missing at 1000 per
        // millisecond move the clock 17 ms, as 16 would fall short.
        platform::fake_clock_advance((missing + units_per_ms - 1) / units_per_ms);
        now = frame_clock();
    }
    // Spins on purpose: the paced views want the frame edge, not the scheduler's.
    while (now - frame_timer_last < frame_timer_period)
        now = frame_clock();
    finish_frame_wait(now);
}

void finish_frame_wait(uint32_t now) {
    frame_speed = float(frame_timer_period) / float(now - frame_timer_last);
    frame_timer_last = now;
    // Near-full speed snaps to 1 to hide jitter, and the floor of 0.2 caps the step at 5. A frame
    // two periods long gives speed 0.5 and step 2.
    if (frame_speed > 0.95f) frame_speed = 1.0f;
    if (frame_speed < 0.2f) frame_speed = 0.2f;
    frame_step = 1.0f / frame_speed;
}
