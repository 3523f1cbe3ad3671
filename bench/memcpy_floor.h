#pragma once
// Shared by the drawing benchmarks: the floor a frame is measured against, a memcpy of a 16-bit
// buffer of the same size, timed in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_floor {

// Seconds per memcpy of a width x height buffer of 16-bit pixels, measured now.
inline double memcpy_frame_seconds(int32_t width, int32_t height) {
    std::vector<uint16_t> from(size_t(width) * size_t(height), 1), to(from.size());
    constexpr int32_t kRuns = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kRuns; ++i) {
        std::memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRuns;
}

}  // namespace bench_floor
