#pragma once
// Time sources of the program: a 32-bit millisecond clock that wraps like the multimedia clock
// it stands in for, and a high-resolution counter. Tests replace both with a settable clock.
#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t clock_ms();

// High-resolution counter and its ticks per second; the frequency is 0 when there is none.
uint64_t performance_counter();
uint64_t performance_frequency();

// Timer resolution requests have no meaning here; kept so callers can keep their shape.
struct TimerCaps {
    uint32_t period_min;
    uint32_t period_max;
};
bool timer_caps(TimerCaps& caps);
void timer_begin_period(uint32_t period);
void timer_end_period(uint32_t period);

// A thread that calls a function every period until stopped, standing in for the periodic
// multimedia timer. With fake timers enabled (tests) no thread starts: the callback runs only
// when fake_timers_fire is called, on the caller's thread.
class PeriodicTimer {
public:
    PeriodicTimer() = default;
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;
    ~PeriodicTimer() { stop(); }

    bool start(uint32_t period_ms, void (*callback)());
    // Waits for a running callback to return; never call it from inside the callback.
    void stop();
    bool running() const { return callback_ != nullptr; }

private:
    struct Thread;
    Thread* thread_ = nullptr;
    void (*callback_)() = nullptr;
};

void fake_timers_enable();
void fake_timers_disable();
// Runs the callback of every started timer once.
void fake_timers_fire();

// Calendar time in whole seconds since 1970, for seeding.
int64_t calendar_seconds();

// The processor time the calling thread has used, in seconds: what a piece of work cost, apart
// from the time the thread waited for a core. Never faked.
double thread_processor_seconds();
// Seconds by a steady clock from an arbitrary start: when a piece of work began and ended, the
// waits for a core included. Never faked.
double wall_seconds();

// Settable clock for tests: once enabled, clock_ms and performance_counter return the set values
// (the counter at 1,000,000 ticks per second) and calendar_seconds a fixed day moved on by them,
// until it is disabled again.
void fake_clock_enable(uint32_t start_ms);
void fake_clock_disable();
void fake_clock_set(uint32_t ms);
void fake_clock_advance(uint32_t ms);
// Moves the settable clock on by `ms` after every clock_ms read, as a real clock moves while the
// program works between two reads; 0 (the default on enabling) keeps it still.
void fake_clock_step_per_read(uint32_t ms);
bool fake_clock_enabled();

}  // namespace platform
