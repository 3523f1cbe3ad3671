#pragma once
// Frame tables written as the runs they are made of: "1 to 21, each shown twice; 21 seven more
// times; 6 down to 1". A run counts up or down from its first frame to its last, each frame
// shown `repeat` times; the table ends in a 0 after its N - 1 entries.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

struct FrameRun {
    int16_t first, last;
    int16_t repeat = 1;
    int16_t stride = 1;  // 2 for every second frame
};

// A single frame held for `count` entries.
constexpr FrameRun hold_frame(int16_t frame, int16_t count) {
    return {frame, frame, count};
}

// The runs must fill exactly N - 1 entries; a table that comes out short or long does not build.
template <size_t N>
constexpr std::array<int8_t, N> frame_runs(std::initializer_list<FrameRun> runs) {
    std::array<int8_t, N> t{};
    size_t at = 0;
    for (const FrameRun& r : runs) {
        const int32_t step = r.last >= r.first ? r.stride : -r.stride;
        for (int32_t f = r.first;; f += step) {
            for (int32_t k = 0; k < r.repeat; ++k) {
                if (at + 1 >= N) throw "frame table overflows";
                t[at++] = int8_t(f);
            }
            if (step > 0 ? f + step > r.last : f + step < r.last) break;
        }
    }
    if (at + 1 != N) throw "frame table is short";
    t[N - 1] = 0;
    return t;
}

// The entry of a looped table at `counter`, 0 past its end (a counter read from a file).
template <size_t N>
constexpr int32_t frame_at(const std::array<int8_t, N>& t, int32_t counter) {
    return counter >= 0 && counter < int32_t(N) ? t[size_t(counter)] : 0;
}
