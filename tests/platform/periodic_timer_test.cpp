#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace {

std::atomic<int> calls{0};
void count_call() {
    ++calls;
}

}  // namespace

TEST(PeriodicTimer, CallsBackOnItsOwnThreadUntilStopped) {
    calls = 0;
    platform::PeriodicTimer timer;
    ASSERT_TRUE(timer.start(5, count_call));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (calls < 4 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    timer.stop();
    const int seen = calls;
    EXPECT_GE(seen, 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls, seen);
    EXPECT_FALSE(timer.running());
}

TEST(PeriodicTimer, FakeTimersFireOnlyWhenAsked) {
    calls = 0;
    platform::fake_timers_enable();
    platform::PeriodicTimer timer;
    ASSERT_TRUE(timer.start(5, count_call));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 0);
    platform::fake_timers_fire();
    platform::fake_timers_fire();
    EXPECT_EQ(calls, 2);
    timer.stop();
    platform::fake_timers_fire();
    EXPECT_EQ(calls, 2);
    platform::fake_timers_disable();
}

// What a piece of work cost is the processor time its thread used: waiting adds none, work does,
// and the settable clock of the tests leaves it alone.
TEST(ThreadProcessorTime, CountsTheThreadsWorkNotItsWaiting) {
    platform::fake_clock_enable(1000);
    const double start = platform::thread_processor_seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double slept = platform::thread_processor_seconds() - start;
    EXPECT_GE(slept, 0.0);
    EXPECT_LT(slept, 0.025);
    // Work until the thread has used 5 ms more, or 5 s have gone by the wall clock.
    volatile uint64_t spins = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (platform::thread_processor_seconds() - start - slept < 0.005 &&
           std::chrono::steady_clock::now() < until)
        spins = spins + 1;
    EXPECT_GE(platform::thread_processor_seconds() - start - slept, 0.005);
    platform::fake_clock_disable();
}
