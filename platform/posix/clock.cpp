#include "platform/clock.h"

#include <atomic>
#include <ctime>

namespace platform {
namespace {

std::atomic<bool> fake_on{false};
std::atomic<uint64_t> fake_us{0};

uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

}  // namespace

uint32_t clock_ms() {
    if (fake_on) return uint32_t(fake_us / 1000);
    return uint32_t(monotonic_ns() / 1000000u);
}

uint64_t performance_counter() {
    if (fake_on) return fake_us;
    return monotonic_ns();
}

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
    return int64_t(std::time(nullptr));
}

void fake_clock_enable(uint32_t start_ms) {
    fake_us = uint64_t(start_ms) * 1000;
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
bool fake_clock_enabled() {
    return fake_on;
}

}  // namespace platform
