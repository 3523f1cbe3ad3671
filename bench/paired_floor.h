#pragma once
// Shared by the search benchmarks: a search and its floor timed in turn, a block of calls each,
// the first of each pair taking turns too, so that both meet the same load from moment to
// moment; the figure is the median of the pairs' ratios. On a shared machine the time of one
// benchmark and of its floor run seconds apart can differ by half; these ratios hold to a few
// per cent.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace bench_floor {

// The median over `pairs` pairs of (time of `block` calls of search) / (time of `block` calls
// of floor).
template <class Search, class Floor>
double paired_ratio(Search search, Floor floor, int32_t pairs, int32_t block) {
    std::vector<double> ratios;
    ratios.reserve(size_t(pairs));
    for (int32_t p = 0; p < pairs; ++p) {
        double seconds[2];
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t side = (p + k) % 2;
            const auto start = std::chrono::steady_clock::now();
            for (int32_t i = 0; i < block; ++i) {
                if (side == 0)
                    search();
                else
                    floor();
            }
            seconds[side] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        ratios.push_back(seconds[0] / seconds[1]);
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    return ratios[ratios.size() / 2];
}

}  // namespace bench_floor
