#include "engine/gfx/rle_sprite.h"

#include <algorithm>
#include <cstring>

std::vector<uint8_t> rle_encode(std::span<const uint16_t> pixels, int32_t width, int32_t height,
                                uint16_t key, int32_t bytes_per_pixel) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height)) return out;
    auto put_pixel = [&](uint16_t p) {
        out.push_back(uint8_t(p & 0xFF));
        if (bytes_per_pixel == 2) out.push_back(uint8_t(p >> 8));
    };
    for (int32_t row = 0; row < height; ++row) {
        const uint16_t* line = pixels.data() + size_t(row) * size_t(width);
        int32_t c = 0;
        while (c < width) {
            int32_t same = 1;
            while (c + same < width && same < RLE_MAX_RUN && line[c + same] == line[c])
                ++same;
            if (line[c] == key) {
                out.push_back(uint8_t(RLE_SKIP | (same - 1)));
                c += same;
            } else if (same >= 3) {
                out.push_back(uint8_t(RLE_FILL | (same - 1)));
                put_pixel(line[c]);
                c += same;
            } else {
                // A copy run ends at a key pixel or where three equal pixels begin.
                int32_t n = 0;
                while (c + n < width && n < RLE_MAX_RUN && line[c + n] != key &&
                       !(c + n + 2 < width && line[c + n] == line[c + n + 1] &&
                         line[c + n] == line[c + n + 2])) {
                    ++n;
                }
                n = std::max(n, 1);
                out.push_back(uint8_t(RLE_COPY | (n - 1)));
                for (int32_t i = 0; i < n; ++i)
                    put_pixel(line[c + i]);
                c += n;
            }
        }
        out.push_back(RLE_LINE_END);
    }
    return out;
}

int64_t rle_size(std::span<const uint8_t> data, int32_t width, int32_t height,
                 int32_t bytes_per_pixel) {
    if (width < 0 || height < 0) return -1;
    RleCursor cursor(data, width, bytes_per_pixel);
    for (int32_t line = 0; line < height; ++line) {
        if (!cursor.skip_line()) return -1;
    }
    return int64_t(cursor.used());
}

bool rle_is_valid(std::span<const uint8_t> data, int32_t width, int32_t height,
                  int32_t bytes_per_pixel) {
    return rle_size(data, width, height, bytes_per_pixel) >= 0;
}

std::vector<uint8_t> rle_palette_spans(std::span<const uint8_t> data, int32_t width,
                                       int32_t height) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || width > 0xFFFF) return out;
    out.resize(size_t(height) * 4);
    auto put16 = [&](size_t at, int32_t v) {
        const uint16_t w = uint16_t(v);
        std::memcpy(out.data() + at, &w, 2);
    };
    RleCursor r(data, width, 1);
    for (int32_t line = 0; line < height; ++line) {
        const uint32_t start = uint32_t(out.size());
        std::memcpy(out.data() + size_t(line) * 4, &start, 4);
        out.resize(out.size() + 2);
        int32_t count = 0;
        size_t span = 0;        // where the open span's head is, when there is one
        int32_t span_end = -1;  // the column the open span reaches
        const bool whole = r.line([&](uint8_t kind, int32_t column, int32_t n, const uint8_t* p) {
            if (kind == RLE_SKIP) return;
            if (column != span_end) {
                span = out.size();
                out.resize(out.size() + 4);
                put16(span, column);
                ++count;
            }
            if (kind == RLE_COPY) {
                out.insert(out.end(), p, p + n);
            } else {
                out.insert(out.end(), size_t(n), *p);
            }
            span_end = column + n;
            uint16_t first;
            std::memcpy(&first, out.data() + span, 2);
            put16(span + 2, span_end - first);
        });
        if (!whole) return {};
        put16(start, count);
    }
    return out;
}
