/*
 * Turns rows of pixels into run-length data, checks and measures such data, and rewrites it into
 * flatter forms whose lines can be found through a table instead of by walking the runs before
 * them. An RleCursor goes through the encoded lines in order and hands their runs to a lambda,
 * which joins neighbours and appends them to the output. The two chunk builders are a second step:
 * they read the output of rle_palette_spans or rle_run_form, not encoded data, and cut it into
 * pieces of bounded length with separate head and pixel arrays. The functions share no state; the
 * builders return an empty vector for input they cannot represent.
 */
#include "engine/gfx/rle_sprite.h"

#include <algorithm>
#include <array>
#include <cstring>

// Each row is encoded on its own, so no run crosses a row end. With K as the key, the row A A B B
// B K becomes a copy of 2, a fill of 3, a skip of 1 and the line end. A size of zero or less, or
// too few pixels for it, gives an empty result.
std::vector<uint8_t> rle_encode(std::span<const uint16_t> pixels, int32_t width, int32_t height,
                                uint16_t key, int32_t bytes_per_pixel) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height)) return out;
    // Writes the low byte first. At one byte per pixel the high byte is dropped, though the
    // comparisons with the key and between neighbours still use all 16 bits.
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
                // The length is stored less one, as a run has at least one pixel; this leaves the
                // other bits of the byte to the run's kind.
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
                // Key pixels and three equal pixels were taken by the branches above, so n is at
                // least 1 already; the floor guarantees that c moves on and the loop ends.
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

// Returns the bytes taken by the given number of lines, or -1 for a negative size or a line the
// cursor rejects. Bytes after the last line are neither counted nor treated as damage.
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

// Output: a 32-bit offset per line, counted from the start of the buffer, then for each line a
// 16-bit span count and its spans, each a 16-bit column, a 16-bit length and the pixels. With
// `checked` set the cursor's result is ignored, so the caller must already know that the data is
// valid.
std::vector<uint8_t> rle_palette_spans(std::span<const uint8_t> data, int32_t width, int32_t height,
                                       bool checked) {
    if (width <= 0 || height <= 0 || width > 0xFFFF) return {};
    // At most: the line table, and per line its count, a span head for every other column and
    // every pixel. Written in place, then cut to what was used.
    std::vector<uint8_t> out(size_t(height) *
                             (4 + 2 + 4 * ((size_t(width) + 1) / 2) + size_t(width)));
    uint8_t* const base = out.data();
    uint8_t* at = base + size_t(height) * 4;
    auto put16 = [](uint8_t* p, int32_t v) {
        const uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    };
    RleCursor r(data, width, 1);
    for (int32_t line = 0; line < height; ++line) {
        const uint32_t start = uint32_t(at - base);
        std::memcpy(base + size_t(line) * 4, &start, 4);
        uint8_t* const count_at = at;
        at += 2;
        int32_t count = 0;
        uint8_t* head = nullptr;  // the open span's head
        int32_t first = 0;        // its first column
        int32_t end = -1;         // the column it reaches
        auto run = [&](uint8_t kind, int32_t column, int32_t n, const uint8_t* p) {
            if (kind == RLE_SKIP) return;
            // A run that starts where the last one ended extends the open span, whether copy or
            // fill. Since `end` starts at -1, the first run of a line opens a span even at column
            // 0.
            if (column != end) {
                head = at;
                at += 4;
                first = column;
                ++count;
            }
            // Runs are 1 to 32 pixels: copied in fixed-size moves rather than library calls.
            if (kind == RLE_COPY) {
                if (n >= 8) {
                    for (int32_t i = 0; i + 8 < n; i += 8)
                        std::memcpy(at + i, p + i, 8);
                    // The last move is aligned to the end of the run and may overlap the one
                    // before: 20 pixels are moved at 0, 8 and 12. Nothing is read or written past
                    // the run.
                    std::memcpy(at + n - 8, p + n - 8, 8);
                } else {
                    for (int32_t i = 0; i < n; ++i)
                        at[i] = p[i];
                }
            } else {
                // The multiplication repeats the one fill byte in all eight bytes.
                const uint64_t eight = 0x0101010101010101ull * *p;
                if (n >= 8) {
                    for (int32_t i = 0; i + 8 < n; i += 8)
                        std::memcpy(at + i, &eight, 8);
                    std::memcpy(at + n - 8, &eight, 8);
                } else {
                    for (int32_t i = 0; i < n; ++i)
                        at[i] = *p;
                }
            }
            at += n;
            end = column + n;
            // The head is rewritten after each run, so its length is right however many runs join
            // the span.
            put16(head, first);
            put16(head + 2, end - first);
        };
        if (checked) {
            r.line<false>(run);
        } else if (!r.line(run)) {
            return {};
        }
        put16(count_at, count);
    }
    out.resize(size_t(at - base));
    return out;
}

// Output: the colour list and its count, a table of first chunk and first pixel per line, the
// 4-byte chunk heads, then the pixels. Heads keep the line in one byte, which is why taller images
// are refused.
std::vector<uint8_t> rle_palette_chunks(const uint8_t* spans, int32_t height) {
    if (spans == nullptr || height <= 0 || height > 255) return {};
    auto get16 = [](const uint8_t* p) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return int32_t(v);
    };
    auto line_at = [&](int32_t l) {
        uint32_t at;
        std::memcpy(&at, spans + size_t(l) * 4, 4);
        return spans + at;
    };
    std::vector<uint8_t> heads, pixels;
    std::vector<uint8_t> firsts(size_t(height + 1) * 4);
    auto put16 = [](uint8_t* p, int32_t v) {
        const uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    };
    int32_t chunks = 0;
    // The extra entry at `height` holds the totals, so a line's chunks end where the next entry
    // begins. The size test also runs for that entry and catches a last line that takes the counts
    // past 16 bits.
    for (int32_t l = 0; l <= height; ++l) {
        if (chunks > 0xFFFF || pixels.size() > 0xFFFF) return {};
        put16(firsts.data() + size_t(l) * 4, chunks);
        put16(firsts.data() + size_t(l) * 4 + 2, int32_t(pixels.size()));
        if (l == height) break;
        const uint8_t* p = line_at(l);
        const int32_t count = get16(p);
        p += 2;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t column = get16(p), n = get16(p + 2);
            p += 4;
            // A span of 70 pixels gives chunks of 32, 32 and 6. Its pixels are stored once, in one
            // piece, so the position of a chunk's pixels is the line's first pixel plus the
            // lengths of the chunks before it.
            for (int32_t from = 0; from < n; from += 32) {
                const int32_t length = std::min(32, n - from);
                heads.insert(heads.end(),
                             {uint8_t(l), uint8_t(length), uint8_t((column + from) & 0xFF),
                              uint8_t((column + from) >> 8)});
                ++chunks;
            }
            pixels.insert(pixels.end(), p, p + n);
            p += n;
        }
    }
    // The colours the image uses, in the order met, when they are few enough to be looked up in
    // one register: its pixels then name them by their place in that list.
    std::array<int16_t, 256> place;
    place.fill(-1);
    std::vector<uint8_t> out(kPaletteChunkHead, 0);
    int32_t colours = 0;
    for (const uint8_t index : pixels) {
        if (place[index] >= 0) continue;
        // One colour too many abandons the list; -1 sends control to the branch below that clears
        // it.
        if (colours == kPaletteChunkColours) {
            colours = -1;
            break;
        }
        out[size_t(colours)] = index;
        place[index] = int16_t(colours++);
    }
    if (colours > 0) {
        // Pixels 7, 7, 200, 7 become 0, 0, 1, 0 with the list 7, 200.
        for (uint8_t& index : pixels)
            index = uint8_t(place[index]);
    } else {
        // A count of 0 tells the reader that the pixels are still plain palette indexes, so the
        // partly filled list is wiped.
        std::fill(out.begin(), out.begin() + kPaletteChunkColours, 0);
        colours = 0;
    }
    put16(out.data() + kPaletteChunkColours, colours);
    out.insert(out.end(), firsts.begin(), firsts.end());
    out.insert(out.end(), heads.begin(), heads.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    // A chunk's indexes are read 32 at a time whatever its length.
    out.resize(out.size() + kPaletteChunkColours, 0);
    return out;
}

// Keeps even lines and, on them, the columns where parity + column is even; each lands at half
// that sum. The layout is that of rle_palette_spans with halved positions and pixels of either
// size. Parity must be 0 or 1, as the line buffers have no room for more.
std::vector<uint8_t> rle_half_spans(std::span<const uint8_t> data, int32_t width, int32_t height,
                                    int32_t bytes_per_pixel, int32_t parity, bool checked) {
    if (width <= 0 || height <= 0 || width > 0xFFFF ||
        (bytes_per_pixel != 1 && bytes_per_pixel != 2))
        return {};
    const size_t bpp = size_t(bytes_per_pixel);
    const int32_t lines = (height + 1) / 2;
    // With parity 1 the sum can reach the width itself, hence width / 2 + 1 places: a width of 5
    // needs places 0 to 2.
    const int32_t columns = (width + 2) / 2;  // halved counts a line can reach
    std::vector<uint8_t> out(size_t(lines) * 4);
    // One line's written pixels by halved count, and which counts are written.
    std::vector<uint8_t> pixels(static_cast<size_t>(columns) * bpp);
    std::vector<uint8_t> written(static_cast<size_t>(columns));
    auto put16 = [&out](int32_t v) {
        const uint16_t w = uint16_t(v);
        const size_t at = out.size();
        out.resize(at + 2);
        std::memcpy(out.data() + at, &w, 2);
    };
    RleCursor r(data, width, bytes_per_pixel);
    for (int32_t line = 0; line < height; ++line) {
        if (line & 1) {
            // A dropped line must still be walked, because the encoded data has no table saying
            // where the next one starts.
            if (checked ? !r.skip_line<false>() : !r.skip_line()) return {};
            continue;
        }
        // Only the flags are reset; old values in `pixels` are harmless because a place is read
        // only when its flag is set.
        std::fill(written.begin(), written.end(), uint8_t(0));
        auto run = [&](uint8_t kind, int32_t column, int32_t n, const uint8_t* p) {
            if (kind == RLE_SKIP) return;
            // Starts at the first pixel with an even sum: parity 1 and column 4 begin at i = 1,
            // which is column 5 and place 3.
            for (int32_t i = (parity + column) & 1; i < n; i += 2) {
                const size_t d = size_t(parity + column + i) / 2;
                written[d] = 1;
                std::memcpy(pixels.data() + d * bpp, kind == RLE_COPY ? p + size_t(i) * bpp : p,
                            bpp);
            }
        };
        if (checked) {
            r.line<false>(run);
        } else if (!r.line(run)) {
            return {};
        }
        const uint32_t start = uint32_t(out.size());
        std::memcpy(out.data() + size_t(line / 2) * 4, &start, 4);
        const size_t count_at = out.size();
        put16(0);
        int32_t count = 0;
        // Spans are found after halving, not taken from the runs, so a skipped column that halving
        // drops no longer splits a span.
        for (int32_t d = 0; d < columns;) {
            if (!written[size_t(d)]) {
                ++d;
                continue;
            }
            int32_t e = d;
            while (e < columns && written[size_t(e)])
                ++e;
            put16(d);
            put16(e - d);
            const size_t at = out.size();
            // Growing the vector may move its storage, so positions are kept as offsets and the
            // pointers are taken afterwards.
            out.resize(at + size_t(e - d) * bpp);
            std::memcpy(out.data() + at, pixels.data() + size_t(d) * bpp, size_t(e - d) * bpp);
            ++count;
            d = e;
        }
        const uint16_t c = uint16_t(count);
        std::memcpy(out.data() + count_at, &c, 2);
    }
    return out;
}

// Output: a 32-bit offset per line, then per line a 16-bit run count and the runs, each a column,
// a length word and its pixels. The top bit of the length word marks a fill, which stores a single
// pixel; the width limit keeps lengths out of that bit. `checked` asks for valid data, as in
// rle_palette_spans.
std::vector<uint8_t> rle_run_form(std::span<const uint8_t> data, int32_t width, int32_t height,
                                  bool checked) {
    if (width <= 0 || height <= 0 || width > 0x7FFF) return {};
    std::vector<uint8_t> out(size_t(height) * 4);
    auto put16 = [&out](uint16_t v) {
        const size_t at = out.size();
        out.resize(at + 2);
        std::memcpy(out.data() + at, &v, 2);
    };
    auto pixel = [](const uint8_t* p) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    };
    RleCursor r(data, width, 2);
    for (int32_t line = 0; line < height; ++line) {
        const uint32_t start = uint32_t(out.size());
        std::memcpy(out.data() + size_t(line) * 4, &start, 4);
        const size_t count_at = out.size();
        put16(0);
        uint16_t count = 0;
        size_t head = 0;      // the open run's length word
        int32_t end = -1;     // the column it reaches
        bool fill = false;    // whether it is a fill
        uint16_t colour = 0;  // a fill's colour
        auto open = [&](int32_t column, bool is_fill) {
            put16(uint16_t(column));
            head = out.size();
            put16(0);
            fill = is_fill;
            end = column;
            ++count;
        };
        // Adds to the low 15 bits and keeps the fill bit. The open run is always the last thing in
        // the buffer, so new pixels simply follow its earlier ones.
        auto grow = [&](int32_t n) {
            end += n;
            uint16_t word;
            std::memcpy(&word, out.data() + head, 2);
            word = uint16_t((word & 0x8000) | ((word & 0x7FFF) + n));
            std::memcpy(out.data() + head, &word, 2);
        };
        auto run = [&](uint8_t kind, int32_t column, int32_t n, const uint8_t* p) {
            if (kind == RLE_SKIP) return;
            const uint16_t v = pixel(p);
            // Fills of one or two pixels are written out as copied pixels, so they can join a copy
            // run beside them instead of opening a run of their own.
            const bool as_fill = kind == RLE_FILL && n > 2;
            if (as_fill) {
                // Neighbouring fills of one colour join: 32 and 8 pixels become one run of 40,
                // with the colour stored once.
                if (!(column == end && fill && v == colour)) {
                    open(column, true);
                    // These bytes read back as 0x8000, the fill bit with length 0. They must be in
                    // place before grow, which preserves the bit and adds the length.
                    std::memcpy(out.data() + head, "\x00\x80", 2);
                    put16(v);
                    colour = v;
                }
                grow(n);
                return;
            }
            if (!(column == end && !fill)) open(column, false);
            for (int32_t i = 0; i < n; ++i)
                put16(kind == RLE_FILL ? v : pixel(p + 2 * size_t(i)));
            grow(n);
        };
        if (checked) {
            r.line<false>(run);
        } else if (!r.line(run)) {
            return {};
        }
        std::memcpy(out.data() + count_at, &count, 2);
    }
    return out;
}

// Output: per line the 32-bit index of its first chunk and first pixel, with a closing entry of
// totals, then the 32-bit heads, then the 16-bit pixels.
std::vector<uint8_t> rle_run_chunks(const uint8_t* runs, int32_t height) {
    if (runs == nullptr || height <= 0 || height > kRunChunkLimit) return {};
    auto get16 = [](const uint8_t* p) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return int32_t(v);
    };
    std::vector<uint8_t> firsts(size_t(height + 1) * 8);
    std::vector<uint32_t> heads;
    std::vector<uint8_t> pixels;
    for (int32_t l = 0; l <= height; ++l) {
        const uint32_t first[2] = {uint32_t(heads.size()), uint32_t(pixels.size() / 2)};
        std::memcpy(firsts.data() + size_t(l) * 8, first, 8);
        if (l == height) break;
        uint32_t at;
        std::memcpy(&at, runs + size_t(l) * 4, 4);
        const uint8_t* p = runs + at;
        const int32_t count = get16(p);
        p += 2;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t column = get16(p), word = get16(p + 2);
            const int32_t n = word & 0x7FFF;
            const bool fill = (word & 0x8000) != 0;
            p += 4;
            // Line and column each get 12 bits in a head, so kRunChunkLimit must not exceed 4096;
            // a larger column would spill into the length.
            if (column + n > kRunChunkLimit) return {};
            for (int32_t from = 0; from < n; from += RLE_MAX_RUN) {
                const int32_t length = std::min(RLE_MAX_RUN, n - from);
                heads.push_back(uint32_t(l) | uint32_t(column + from) << 12 |
                                uint32_t(length - 1) << 24 | (fill ? 1u << 31 : 0u));
                // A fill's one pixel stands again for each of its chunks.
                const uint8_t* from_pixel = fill ? p : p + size_t(from) * 2;
                pixels.insert(pixels.end(), from_pixel,
                              from_pixel + (fill ? 2 : size_t(length) * 2));
            }
            // The source holds one pixel for a fill whatever its length, so the step to the next
            // run differs from what was written above.
            p += fill ? 2 : size_t(n) * 2;
        }
    }
    std::vector<uint8_t> out = std::move(firsts);
    const auto* head_bytes = reinterpret_cast<const uint8_t*>(heads.data());
    out.insert(out.end(), head_bytes, head_bytes + heads.size() * 4);
    out.insert(out.end(), pixels.begin(), pixels.end());
    // A chunk's pixels are read 32 at a time whatever its length.
    out.insert(out.end(), size_t(RLE_MAX_RUN) * 2, uint8_t(0));
    return out;
}
