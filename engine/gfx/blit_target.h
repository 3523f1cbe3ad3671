#pragma once
// A 16-bit drawing target as the blitters see it: a buffer, its pitch, its size and the rows a
// blitter may write. The sprite bank and the 2D drawing fill one per call from their drawing
// state (the screen surface, the map buffer or the button scratch buffer).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr int32_t MAP_BUFFER_WIDTH = 4056;
constexpr int32_t MAP_BUFFER_HEIGHT = 2076;
constexpr int32_t MAP_BUFFER_PITCH = 8112;  // bytes

struct BlitTarget {
    uint16_t* pixels = nullptr;  // row 0, column 0
    int32_t pitch = 0;           // bytes from one row to the next
    int32_t width = 0;           // columns that exist; nothing is written at or beyond
    int32_t height = 0;          // rows that exist; nothing is written at or beyond
    int32_t first_row = 0;       // row clip: rows first_row .. last_row - 1 may be written
    int32_t last_row = 0;
    int32_t pixel_format = 0x565;  // 0x555 or 0x565
    bool half_size = false;        // draw at half scale (the zoomed-out map view)
    // Rows band_first .. band_last - 1 (counted as the clip counts them) are the only ones ever
    // written, whatever the clip lets a draw run on to: a band of a frame drawn on a thread of its
    // own keeps to its rows. The whole buffer unless a band is set.
    int32_t band_first = INT32_MIN / 2;
    int32_t band_last = INT32_MAX / 2;

    uint16_t* row(int32_t y) const { return pixels + intptr_t(y) * (pitch / 2); }
};

// A 16-bit little-endian pixel from image data, which need not be aligned.
inline uint16_t load_pixel16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Copies `bytes` bytes (at least 2) of a short run: fixed-size moves the compiler keeps inline,
// overlapping at the end, in place of a library call per run.
inline void copy_short_run(void* to, const void* from, size_t bytes) {
    auto* d = static_cast<uint8_t*>(to);
    const auto* s = static_cast<const uint8_t*>(from);
    if (bytes >= 16) {
        size_t i = 0;
        for (; i + 16 < bytes; i += 16)
            std::memcpy(d + i, s + i, 16);
        std::memcpy(d + bytes - 16, s + bytes - 16, 16);
    } else if (bytes >= 8) {
        std::memcpy(d, s, 8);
        std::memcpy(d + bytes - 8, s + bytes - 8, 8);
    } else if (bytes >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + bytes - 4, s + bytes - 4, 4);
    } else {
        std::memcpy(d, s, 2);
    }
}

// The rows a blitter may write: the clip range cut to the rows that exist and to the band. At half
// scale the clip range counts full-size rows, so the buffer holds twice as many of them.
struct RowRange {
    int32_t first;
    int32_t last;
};
// The clip range alone, cut to the rows that exist.
inline RowRange clip_rows(const BlitTarget& t, bool half) {
    const int32_t rows = half ? 2 * t.height : t.height;
    return {t.first_row < 0 ? 0 : t.first_row, t.last_row > rows ? rows : t.last_row};
}
inline RowRange writable_rows(const BlitTarget& t, bool half) {
    const RowRange clip = clip_rows(t, half);
    return {clip.first > t.band_first ? clip.first : t.band_first,
            clip.last < t.band_last ? clip.last : t.band_last};
}

// A caller asked for a draw outside the buffer. The draw is refused; the test build stops here so
// that the caller is found.
inline void blit_caller_error([[maybe_unused]] const char* what) {
#ifndef NDEBUG
    std::fprintf(stderr, "drawing outside the target: %s\n", what);
    std::abort();
#endif
}
