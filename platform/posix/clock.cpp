/*
 * Supplies the time readings and periodic timers, each with a real form and one driven by hand.
 * While the fake clock is on, clock_ms, the performance counter and the calendar derive from
 * fake_us, whereas the processor and wall seconds stay real. Fake timers have a switch of their
 * own: a timer started under it is an entry in a shared list that fake_timers_fire runs, and
 * otherwise it gets its own thread.
 */
#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

std::atomic<bool> fake_on{false};
std::atomic<uint64_t> fake_us{0};
std::atomic<uint32_t> fake_step_ms{0};
// The calendar second of fake clock zero: any fixed day will do.
constexpr int64_t kFakeCalendarStart = 1000000000;

uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

struct FakeTimers {
    std::mutex lock;
    bool on = false;
    std::vector<void (*)()> callbacks;
};

FakeTimers& fake_timers() {
    static FakeTimers timers;
    return timers;
}

}  // namespace

struct PeriodicTimer::Thread {
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::thread worker;
};

bool PeriodicTimer::start(uint32_t period_ms, void (*callback)()) {
    // A timer holds one callback at a time, so a restart ends the old one, even when the new
    // arguments are then rejected.
    stop();
    if (callback == nullptr || period_ms == 0) return false;
    callback_ = callback;
    {
        FakeTimers& f = fake_timers();
        std::lock_guard g(f.lock);
        if (f.on) {
            // thread_ stays null here, which is how stop knows to look in the list instead of
            // joining a thread.
            f.callbacks.push_back(callback);
            return true;
        }
    }
    thread_ = new Thread;
    Thread* t = thread_;
    t->worker = std::thread([t, callback, period_ms] {
        auto next = std::chrono::steady_clock::now();
        std::unique_lock g(t->lock);
        for (;;) {
            // Each deadline is counted from the last one, not from now, so callback time does not
            // add up: a 10 ms period with a 4 ms callback still ticks at 10, 20, 30. Ticks missed
            // by a slow callback follow without a wait.
            next += std::chrono::milliseconds(period_ms);
            if (t->wake.wait_until(g, next, [t] { return t->stopping; })) return;
            // The callback runs unlocked, so stop can set its flag meanwhile and then wait in
            // join.
            g.unlock();
            callback();
            g.lock();
        }
    });
    return true;
}

// Waits for a running callback of a threaded timer to finish, so it must not be called from that
// callback: a thread cannot join itself.
void PeriodicTimer::stop() {
    if (callback_ == nullptr) return;
    if (thread_ != nullptr) {
        {
            // Setting the flag under the lock keeps the worker from missing the wake between its
            // check and its sleep.
            std::lock_guard g(thread_->lock);
            thread_->stopping = true;
        }
        thread_->wake.notify_all();
        thread_->worker.join();
        delete thread_;
        thread_ = nullptr;
    } else {
        FakeTimers& f = fake_timers();
        std::lock_guard g(f.lock);
        auto& c = f.callbacks;
        // Removes one entry only, so another timer sharing the function keeps its own. Nothing is
        // found if fake_timers_disable has emptied the list.
        if (auto it = std::find(c.begin(), c.end(), callback_); it != c.end()) c.erase(it);
    }
    callback_ = nullptr;
}

void fake_timers_enable() {
    std::lock_guard g(fake_timers().lock);
    fake_timers().on = true;
}

void fake_timers_disable() {
    std::lock_guard g(fake_timers().lock);
    fake_timers().on = false;
    fake_timers().callbacks.clear();
}

void fake_timers_fire() {
    std::vector<void (*)()> callbacks;
    {
        std::lock_guard g(fake_timers().lock);
        // Callbacks run from a copy with the lock released, so they may start or stop timers
        // without deadlock; such changes count from the next firing.
        callbacks = fake_timers().callbacks;
    }
    for (auto* callback : callbacks)
        callback();
}

uint32_t clock_ms() {
    // fetch_add returns the time before the step: starting at 100 with a step of 5, reads give
    // 100, 105, 110. The 32-bit result wraps after about 49.7 days.
    if (fake_on) return uint32_t(fake_us.fetch_add(uint64_t(fake_step_ms) * 1000) / 1000);
    return uint32_t(monotonic_ns() / 1000000u);
}

uint64_t performance_counter() {
    if (fake_on) return fake_us;
    return monotonic_ns();
}

// Matches the counter's unit, microseconds when fake and nanoseconds when real, so both must be
// read in the same mode.
uint64_t performance_frequency() {
    return fake_on ? 1000000u : 1000000000u;
}

bool timer_caps(TimerCaps& caps) {
    caps = {1, 1000000};
    return true;
}

void timer_begin_period(uint32_t) {}
void timer_end_period(uint32_t) {}

int64_t calendar_seconds() {
    // The calendar seeds the random table: under the fake clock it is fake too, or whatever
    // second a test or a replay happens to start in would decide what the game draws.
    if (fake_on) return kFakeCalendarStart + int64_t(fake_us / 1000000);
    return int64_t(std::time(nullptr));
}

// Counts only time the calling thread spent on a processor, not time asleep; 0 when the clock
// cannot be read.
double thread_processor_seconds() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wall_seconds() {
    timespec t{};
    if (clock_gettime(CLOCK_MONOTONIC, &t) != 0) return 0;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void fake_clock_enable(uint32_t start_ms) {
    fake_us = uint64_t(start_ms) * 1000;
    fake_step_ms = 0;
    // Switched on last, so no other thread reads the fake clock with an old time or step.
    fake_on = true;
}
void fake_clock_disable() {
    fake_on = false;
}
void fake_clock_set(uint32_t ms) {
    fake_us = uint64_t(ms) * 1000;
}
void fake_clock_advance(uint32_t ms) {
    fake_us += uint64_t(ms) * 1000;
}
void fake_clock_step_per_read(uint32_t ms) {
    fake_step_ms = ms;
}
bool fake_clock_enabled() {
    return fake_on;
}

}  // namespace platform
