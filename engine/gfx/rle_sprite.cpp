#include "engine/gfx/rle_sprite.h"

#include <algorithm>

namespace {

void put_pixel(std::vector<uint8_t>& out, uint16_t p) {
    out.push_back(uint8_t(p & 0xFF));
    out.push_back(uint8_t(p >> 8));
}
void put_pixel(std::vector<uint8_t>& out, uint8_t p) {
    out.push_back(p);
}

template <class Pixel>
std::vector<uint8_t> encode(std::span<const Pixel> pixels, int32_t width, int32_t height,
                            Pixel key) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height)) return out;
    for (int32_t row = 0; row < height; ++row) {
        const Pixel* line = pixels.data() + size_t(row) * size_t(width);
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
                put_pixel(out, line[c]);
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
                    put_pixel(out, line[c + i]);
                c += n;
            }
        }
        out.push_back(RLE_LINE_END);
    }
    return out;
}

}  // namespace

std::vector<uint8_t> rle_encode(std::span<const uint16_t> pixels, int32_t width, int32_t height,
                                uint16_t key) {
    return encode<uint16_t>(pixels, width, height, key);
}

std::vector<uint8_t> rle_encode_palette(std::span<const uint8_t> indexes, int32_t width,
                                        int32_t height, uint8_t key) {
    return encode<uint8_t>(indexes, width, height, key);
}

bool rle_is_valid(std::span<const uint8_t> data, int32_t width, int32_t height,
                  int32_t bytes_per_pixel) {
    if (width < 0 || height < 0) return false;
    size_t at = 0;
    for (int32_t line = 0; line < height; ++line) {
        int32_t column = 0;
        for (;;) {
            if (at >= data.size()) return false;
            const uint8_t token = data[at++];
            const int32_t n = rle_run_length(token);
            const uint8_t kind = rle_kind(token);
            if (kind != RLE_COPY && kind != RLE_SKIP && kind != RLE_FILL) break;
            const size_t payload = kind == RLE_COPY   ? size_t(n) * size_t(bytes_per_pixel)
                                   : kind == RLE_FILL ? size_t(bytes_per_pixel)
                                                      : 0;
            if (data.size() - at < payload) return false;
            at += payload;
            column += n;
            if (column > width) return false;
        }
    }
    return true;
}
