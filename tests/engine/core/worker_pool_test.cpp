#include "engine/core/worker_pool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Every part runs once per round, on as many threads as the pool has, and `run` returns only
// when all are done; a pool of one runs them on the caller.
TEST(WorkerPool, RunsEveryPartOnceAndWaitsForAll) {
    for (const int32_t threads : {1, 3, 8}) {
        WorkerPool pool(threads);
        EXPECT_EQ(pool.threads(), threads);
        for (const int32_t parts : {0, 1, 5, 40}) {
            for (int32_t round = 0; round < 20; ++round) {
                std::vector<std::atomic<int32_t>> ran(size_t(parts) + 1);
                std::atomic<int32_t> others{0};
                const std::thread::id caller = std::this_thread::get_id();
                pool.run(parts, [&](int32_t i) {
                    ++ran[size_t(i)];
                    if (std::this_thread::get_id() != caller) ++others;
                });
                for (int32_t i = 0; i < parts; ++i)
                    ASSERT_EQ(ran[size_t(i)].load(), 1) << threads << " threads, part " << i;
                if (threads == 1) {
                    EXPECT_EQ(others.load(), 0);
                }
            }
        }
    }
}

// A process held to fewer cores than the machine has (by its affinity, as under taskset or a
// container) draws with as many threads as it may use, not one per core of the machine.
TEST(WorkerPool, DrawsWithTheCoresItMayUse) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const int32_t count = CPU_COUNT(&allowed);
    EXPECT_EQ(WorkerPool::threads_for_drawing(), std::min(count, 8));
    // The first allowed core alone, then the whole set back.
    int32_t first = 0;
    while (!CPU_ISSET(first, &allowed))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(WorkerPool::threads_for_drawing(), 1);
    if (count >= 2) {
        int32_t second = first + 1;
        while (!CPU_ISSET(second, &allowed))
            ++second;
        CPU_SET(second, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        EXPECT_EQ(WorkerPool::threads_for_drawing(), 2);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
}

}  // namespace
