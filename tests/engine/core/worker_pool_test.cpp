#include "engine/core/worker_pool.h"

#include <gtest/gtest.h>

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

}  // namespace
