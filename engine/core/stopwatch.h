#pragma once
// Millisecond stopwatches over the multimedia clock, and the 60 Hz frame timer of the paced
// front-end views.
#include <cstdint>

struct Stopwatch {
    uint32_t elapsed_ms;
    int32_t running;
    uint32_t start_ms;
    uint32_t stop_ms;

    void init();
    void start();
    void stop();
};
static_assert(sizeof(Stopwatch) == 16);

extern Stopwatch frame_stopwatch;
extern Stopwatch ai_stopwatch;

// Frame timer: 0 = performance counter, 1 = multimedia clock.
extern int32_t frame_timer_mode;
extern uint32_t frame_timer_period;
extern uint32_t frame_timer_last;
extern float frame_speed;
// The length of the last frame in 1/60 s (1.0 to 5.0): the paced views' waits and fades
// advance by it.
extern float frame_step;

void init_frame_timer();
void wait_frame();
// The bookkeeping of wait_frame once the wait is over: now − last is the frame's length.
void finish_frame_wait(uint32_t now);
