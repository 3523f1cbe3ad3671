#include "engine/gfx/rle_blit.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/gfx/blend_tables.h"

// One decoder walks the run-length data for every blitter; what a blitter does to a pixel is a
// small operation type with two steps: `prepare` turns a source value (a 16-bit pixel or a palette
// index) into what is written, once per copied pixel and once per fill run; `apply` combines that
// with the target pixel. The mask index is the pixel's place in a picture of the image's width
// (only the overlay reads it).

namespace {

inline uint16_t load_pixel(const uint8_t* p, uint16_t) {
    return load_pixel16(p);
}
inline uint8_t load_pixel(const uint8_t* p, uint8_t) {
    return *p;
}

// Ops whose written pixel does not depend on the target's (`source_only`) let whole runs be
// copied or filled at once instead of going through `apply` pixel by pixel.
struct CopyOp {
    using Source = uint16_t;
    static constexpr bool source_only = true;
    static constexpr bool reads_runs = true;  // drawn from a run form when it has one
    uint16_t prepare(uint16_t s) const { return s; }
    uint16_t apply(uint16_t p, uint16_t, size_t) const { return p; }
};

template <class Format>
struct ShadedOp {
    using Source = uint16_t;
    static constexpr bool reads_runs = true;
    const BlendTable* source_table;
    const BlendTable* target_table;
    uint16_t prepare(uint16_t s) const { return scale_pixel<Format>(*source_table, s); }
    uint16_t apply(uint16_t p, uint16_t d, size_t) const {
        return uint16_t(p + scale_pixel<Format>(*target_table, d));
    }
};

template <class Format>
struct OverlayOp {
    using Source = uint16_t;
    const BlendTables* tables;
    const uint16_t* mask;
    int32_t level;
    uint16_t prepare(uint16_t s) const { return s; }
    uint16_t apply(uint16_t s, uint16_t d, size_t mask_index) const {
        const int32_t a = (mask[mask_index] & 0x1F) - level;
        if (a <= 0) return d;
        if (a == 31) return s;
        return uint16_t(scale_pixel<Format>(tables->tables[size_t(a)], s) +
                        scale_pixel<Format>(tables->tables[size_t(32 - a)], d));
    }
};

struct GlyphOp {
    using Source = uint16_t;
    static constexpr bool source_only = true;
    uint16_t colour;
    uint16_t prepare(uint16_t) const { return colour; }
    uint16_t apply(uint16_t p, uint16_t, size_t) const { return p; }
};

// Each component is taken as five bits (green without its lowest bit in 565), so the mix loses
// the lowest green bit there.
template <class Format>
struct GlyphShadedOp {
    using Source = uint16_t;
    static constexpr int32_t green_shift = Format::red_shift - 5;
    uint16_t colour;
    int32_t weight;  // 32 - level
    uint16_t prepare(uint16_t s) const {
        const int32_t coverage = (s >> green_shift) & 0x1F;
        return uint16_t(coverage * weight / 32);
    }
    static int32_t mix(int32_t d, int32_t c, int32_t a) { return d + (((c - d) * a) >> 5); }
    uint16_t apply(uint16_t a, uint16_t d, size_t) const {
        if (a == 0) return d;
        if (a == 31) return colour;
        const int32_t blue = mix(d & 0x1F, colour & 0x1F, a);
        const int32_t green = mix((d >> green_shift) & 0x1F, (colour >> green_shift) & 0x1F, a);
        const int32_t red =
            mix((d >> Format::red_shift) & 0x1F, (colour >> Format::red_shift) & 0x1F, a);
        return uint16_t(blue | (green << green_shift) | (red << Format::red_shift));
    }
};

struct PaletteOp {
    using Source = uint8_t;
    static constexpr bool source_only = true;
    const uint16_t* palette;
    uint16_t prepare(uint8_t index) const { return palette[index]; }
    uint16_t apply(uint16_t p, uint16_t, size_t) const { return p; }
};

template <class Format>
struct PaletteShadedOp {
    using Source = uint8_t;
    const uint16_t* palette;
    const BlendTable* source_table;
    const BlendTable* target_table;
    uint16_t prepare(uint8_t index) const {
        return scale_pixel<Format>(*source_table, palette[index]);
    }
    uint16_t apply(uint16_t p, uint16_t d, size_t) const {
        return uint16_t(p + scale_pixel<Format>(*target_table, d));
    }
};

template <class Op>
constexpr bool source_only = requires {
    Op::source_only;
};

// Draws one line at full size from `row` (the image's first column). False when the line is
// damaged (the cursor checked the run before handing it over).
template <bool Checked, class Op>
bool draw_line(const Op& op, RleCursor& r, uint16_t* row, size_t mask_base) {
    using Source = typename Op::Source;
    return r.line<Checked>([&](uint8_t kind, int32_t column, int32_t n, const uint8_t* pixels) {
        uint16_t* d = row + column;
        if constexpr (source_only<Op>) {
            if (kind == RLE_COPY) {
                if constexpr (std::is_same_v<Op, CopyOp>) {
                    copy_short_run(d, pixels, size_t(n) * 2);
                } else {
                    for (int32_t i = 0; i < n; ++i)
                        d[i] =
                            op.prepare(load_pixel(pixels + size_t(i) * sizeof(Source), Source{}));
                }
            } else if (kind == RLE_FILL) {
                std::fill_n(d, n, op.prepare(load_pixel(pixels, Source{})));
            }
            return;
        }
        const size_t m = mask_base + size_t(column);
        if (kind == RLE_COPY) {
            for (int32_t i = 0; i < n; ++i) {
                const Source s = load_pixel(pixels + size_t(i) * sizeof(Source), Source{});
                d[i] = op.apply(op.prepare(s), d[i], m + size_t(i));
            }
        } else if (kind == RLE_FILL) {
            const uint16_t p = op.prepare(load_pixel(pixels, Source{}));
            for (int32_t i = 0; i < n; ++i)
                d[i] = op.apply(p, d[i], m + size_t(i));
        }
    });
}

// Draws one line at half scale: a column counter starts at `counter` and runs with the image's
// columns; a pixel is written only where the counter is even, at pixel counter / 2 of `row`.
template <bool Checked, class Op>
bool draw_line_half(const Op& op, RleCursor& r, uint16_t* row, int32_t counter) {
    using Source = typename Op::Source;
    return r.line<Checked>([&](uint8_t kind, int32_t column, int32_t n, const uint8_t* pixels) {
        const int32_t c = counter + column;
        if (kind == RLE_COPY) {
            for (int32_t i = (c & 1); i < n; i += 2) {
                const Source s = load_pixel(pixels + size_t(i) * sizeof(Source), Source{});
                uint16_t& d = row[(c + i) / 2];
                d = op.apply(op.prepare(s), d, 0);
            }
        } else if (kind == RLE_FILL) {
            const uint16_t p = op.prepare(load_pixel(pixels, Source{}));
            for (int32_t i = (c & 1); i < n; i += 2) {
                uint16_t& d = row[(c + i) / 2];
                d = op.apply(p, d, 0);
            }
        }
    });
}

enum class Scale { full, half };

// Where the lines of a sprite at row y start after the top clip: the clip skips whole lines, and
// at half scale every other line from the first the clip leaves is drawn. A band's first row
// leaves out further lines without moving which ones are drawn.
struct FirstLines {
    int32_t line;     // the first line not clipped away
    int32_t written;  // the row from which lines are written
};
inline FirstLines first_lines(const BlitTarget& t, int32_t y, bool half) {
    const int32_t clip_first = clip_rows(t, half).first;
    int32_t top = y < clip_first ? clip_first : y;
    const int32_t written = writable_rows(t, half).first;
    // Lines above the band are left out two at a time, so the half-scale choice stays.
    if (written > top) top += half ? (written - top) / 2 * 2 : written - top;
    return {top - y, written > top ? written : top};
}

// The lines of a sprite inside the target's columns, `height` of them kept by the bottom clip;
// the top clip skips whole lines.
template <bool Checked, class Op>
void draw_lines(const BlitTarget& t, int32_t x, int32_t y, int32_t width, int32_t height,
                const Op& op, RleCursor& r, bool half, int32_t counter) {
    const FirstLines first = first_lines(t, y, half);
    const int32_t skip = first.line;
    if (height <= skip) return;
    height -= skip;
    int32_t line = 0;
    for (; line < skip; ++line) {
        if (!r.skip_line<Checked>()) return;
    }
    y += skip;

    if (!half) {
        for (; height > 0; --height, ++line, ++y) {
            const size_t mask_base = size_t(line) * size_t(width);
            if (!draw_line<Checked>(op, r, t.row(y) + x, mask_base)) return;
        }
        return;
    }
    for (bool drawn = true; height > 0; --height, drawn = !drawn, ++y) {
        if (drawn && y >= first.written) {
            if (!draw_line_half<Checked>(op, r, t.row(y / 2) + x / 2, counter)) return;
        } else if (!r.skip_line<Checked>()) {
            return;
        }
    }
}

inline uint16_t load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

#if defined(__x86_64__)
// 32 pixels' palette indexes looked up in the palette held in eight registers: 64 entries a
// permute, picked by the index's top two bits.
struct WidePalette {
    __m512i t0, t1, t2, t3, t4, t5, t6, t7;
    [[gnu::target("avx512f,avx512bw,avx512vl")]] explicit WidePalette(const uint16_t* palette)
        : t0(_mm512_loadu_si512(palette)),
          t1(_mm512_loadu_si512(palette + 32)),
          t2(_mm512_loadu_si512(palette + 64)),
          t3(_mm512_loadu_si512(palette + 96)),
          t4(_mm512_loadu_si512(palette + 128)),
          t5(_mm512_loadu_si512(palette + 160)),
          t6(_mm512_loadu_si512(palette + 192)),
          t7(_mm512_loadu_si512(palette + 224)) {}
    [[gnu::target("avx512f,avx512bw,avx512vl")]] __m512i look_up(__m512i idx) const {
        const __m512i bit6 = _mm512_set1_epi16(0x40), bit7 = _mm512_set1_epi16(0x80);
        const __mmask32 upper = _mm512_test_epi16_mask(idx, bit6);
        const __m512i low = _mm512_mask_blend_epi16(upper, _mm512_permutex2var_epi16(t0, idx, t1),
                                                    _mm512_permutex2var_epi16(t2, idx, t3));
        const __m512i high = _mm512_mask_blend_epi16(upper, _mm512_permutex2var_epi16(t4, idx, t5),
                                                     _mm512_permutex2var_epi16(t6, idx, t7));
        return _mm512_mask_blend_epi16(_mm512_test_epi16_mask(idx, bit7), low, high);
    }
};

// Full-size lines of a palette image's span form drawn 32 pixels a step: the indexes of up to 32
// pixels are loaded under a mask, looked up (WidePalette), and stored under the same mask, so
// that a span of any length up to 32 costs the same few instructions and no branch on its length.
[[gnu::target("avx512f,avx512bw,avx512vl")]] void draw_palette_lines_wide(
    uint16_t* row, intptr_t stride, const uint8_t* spans, int32_t line, int32_t height,
    const uint16_t* palette) {
    const WidePalette all(palette);
    for (; height > 0; --height, ++line, row += stride) {
        uint32_t at;
        std::memcpy(&at, spans + size_t(line) * 4, 4);
        const uint8_t* p = spans + at;
        uint16_t count;
        std::memcpy(&count, p, 2);
        p += 2;
        for (int32_t k = 0; k < count; ++k) {
            uint16_t column, n;
            std::memcpy(&column, p, 2);
            std::memcpy(&n, p + 2, 2);
            const uint8_t* s = p + 4;
            uint16_t* d = row + column;
            p += 4 + n;
            for (int32_t left = n; left > 0; left -= 32, s += 32, d += 32) {
                const __mmask32 m = left >= 32 ? ~__mmask32(0) : (__mmask32(1) << left) - 1;
                _mm512_mask_storeu_epi16(
                    d, m, all.look_up(_mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(m, s))));
            }
        }
    }
}

// Lines first .. end - 1 of a palette image's chunk form (rle_palette_chunks) at full size, in one
// loop over their chunks: a chunk's indexes are loaded 32 at a time (the form holds 32 bytes past
// its last pixel), looked up, and stored under the mask of the chunk's length. An image of at most
// 32 colours has them looked up once for the draw, and each chunk in the one register that holds
// them. `column` is row 0's pixel under the image's first column, `y` the row of its first line,
// `stride` the pixels from one row to the next.
template <bool FewColours>
[[gnu::target("avx512f,avx512bw,avx512vl")]] void draw_palette_chunks_wide(
    uint16_t* column, int32_t y, intptr_t stride, const uint8_t* form, int32_t first, int32_t end,
    int32_t height, const uint16_t* palette) {
    const WidePalette all(palette);
    __m512i few = _mm512_setzero_si512();
    if constexpr (FewColours)
        few = all.look_up(
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(form))));
    const RunChunkLines lines = palette_chunk_lines(form, first, end, height);
    const uint8_t* s = lines.pixels;
    for (int32_t k = lines.first; k < lines.last; ++k) {
        const PaletteChunk c = palette_chunk(lines.heads, k);
        const int32_t n = c.length;
        uint16_t* d = column + intptr_t(y + c.line) * stride + c.column;
        const __mmask32 m = _cvtu32_mask32(uint32_t((uint64_t(1) << n) - 1));
        const __m512i idx =
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
        if constexpr (FewColours) {
            _mm512_mask_storeu_epi16(d, m, _mm512_permutexvar_epi16(idx, few));
        } else {
            _mm512_mask_storeu_epi16(d, m, all.look_up(idx));
        }
        s += n;
    }
}

// Lines first .. end - 1 of a 16-bit image's chunk form (rle_run_chunks) at full size, in one
// loop over their chunks: a chunk's pixels are loaded 32 at a time (the form holds 32 pixels past
// its last), a fill's first one spread over all 32, and stored under the mask of the
// chunk's length. `column`, `y` and `stride` as for draw_palette_chunks_wide.
[[gnu::target("avx512f,avx512bw,avx512vl")]] void draw_run_chunks_wide(uint16_t* column, int32_t y,
                                                                       intptr_t stride,
                                                                       const uint8_t* form,
                                                                       int32_t first, int32_t end,
                                                                       int32_t height) {
    const RunChunkLines lines = run_chunk_lines(form, first, end, height);
    const uint8_t* s = lines.pixels;
    for (int32_t k = lines.first; k < lines.last; ++k) {
        const RunChunk c = run_chunk(lines.heads, k);
        uint16_t* d = column + intptr_t(y + c.line) * stride + c.column;
        const __mmask32 m = _cvtu32_mask32(uint32_t((uint64_t(1) << c.length) - 1));
        __m512i v = _mm512_loadu_si512(s);
        v = _mm512_mask_permutexvar_epi16(v, _cvtu32_mask32(c.fill ? ~0u : 0u),
                                          _mm512_setzero_si512(), v);
        _mm512_mask_storeu_epi16(d, m, v);
        s += c.fill ? 2 : size_t(c.length) * 2;
    }
}

// Where the processor has 256-bit registers but not 512-bit ones, a palette chunk of up to 32
// pixels is written through the 16 target pixels from its first, and the 16 after them when it is
// longer: they are read, the chunk's pixels put in under a mask, and written back, so that a
// chunk costs the same few instructions whatever its length. The pixels past the chunk are written
// as they were read; the caller makes sure they lie inside the target's row (chunk_window_fits),
// and they lie in the band's own row, which no other thread writes.

// 64 bytes of ones, then 64 of zeros: the 32 bytes from 64 - 2n keep a chunk's first 16 pixels of
// n, the 32 after them its next 16.
constexpr std::array<uint8_t, 128> kChunkKeep = [] {
    std::array<uint8_t, 128> keep{};
    for (size_t i = 0; i < 64; ++i)
        keep[i] = 0xFF;
    return keep;
}();

[[gnu::target("avx2")]] inline void put_chunk_256(uint16_t* d, int32_t n, __m256i first,
                                                  __m256i next) {
    const uint8_t* keep = kChunkKeep.data() + 64 - 2 * n;
    auto* at = reinterpret_cast<__m256i*>(d);
    const __m256i keep_first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keep));
    _mm256_storeu_si256(at, _mm256_blendv_epi8(_mm256_loadu_si256(at), first, keep_first));
    if (n <= 16) return;
    const __m256i keep_next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keep + 32));
    _mm256_storeu_si256(at + 1, _mm256_blendv_epi8(_mm256_loadu_si256(at + 1), next, keep_next));
}

// Lines first .. end - 1 of a palette image's chunk form of at most 32 colours at full size, a
// chunk a step (see put_chunk_256): each pixel's place in the image's colour list is looked up in
// the low and high bytes of the first 16 colours and of the next 16, four byte shuffles for 32
// pixels. `column`, `y` and `stride` as for draw_palette_chunks_wide.
[[gnu::target("avx2")]] void draw_palette_chunks_256(uint16_t* column, int32_t y, intptr_t stride,
                                                     const uint8_t* form, int32_t first,
                                                     int32_t end, int32_t height,
                                                     const uint16_t* palette) {
    // The low bytes of the image's colours, then their high bytes.
    std::array<uint8_t, 2 * kPaletteChunkColours> bytes{};
    const int32_t colours = palette_chunk_colours(form);
    for (int32_t j = 0; j < colours; ++j) {
        bytes[size_t(j)] = uint8_t(palette[form[j]] & 0xFF);
        bytes[size_t(kPaletteChunkColours + j)] = uint8_t(palette[form[j]] >> 8);
    }
    // Each table in both lanes: a shuffle looks up within its lane.
    const auto* tables = reinterpret_cast<const __m128i*>(bytes.data());
    const __m256i low0 = _mm256_broadcastsi128_si256(_mm_loadu_si128(tables));
    const __m256i low1 = _mm256_broadcastsi128_si256(_mm_loadu_si128(tables + 1));
    const __m256i high0 = _mm256_broadcastsi128_si256(_mm_loadu_si128(tables + 2));
    const __m256i high1 = _mm256_broadcastsi128_si256(_mm_loadu_si128(tables + 3));
    const __m256i bit4 = _mm256_set1_epi8(0x10);
    const RunChunkLines lines = palette_chunk_lines(form, first, end, height);
    const uint8_t* s = lines.pixels;
    for (int32_t k = lines.first; k < lines.last; ++k) {
        const PaletteChunk c = palette_chunk(lines.heads, k);
        const int32_t n = c.length;
        uint16_t* d = column + intptr_t(y + c.line) * stride + c.column;
        const __m256i places = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i upper = _mm256_cmpeq_epi8(_mm256_and_si256(places, bit4), bit4);
        const __m256i lo = _mm256_blendv_epi8(_mm256_shuffle_epi8(low0, places),
                                              _mm256_shuffle_epi8(low1, places), upper);
        const __m256i hi = _mm256_blendv_epi8(_mm256_shuffle_epi8(high0, places),
                                              _mm256_shuffle_epi8(high1, places), upper);
        // Each lane's bytes interleave into its 8 pixels: pixels 0-7 and 16-23, then 8-15 and
        // 24-31.
        const __m256i a = _mm256_unpacklo_epi8(lo, hi), b = _mm256_unpackhi_epi8(lo, hi);
        put_chunk_256(d, n, _mm256_permute2x128_si256(a, b, 0x20),
                      _mm256_permute2x128_si256(a, b, 0x31));
        s += n;
    }
}

#endif

// Lines first .. end - 1 of a 16-bit image's chunk form at full size, a pixel at a time: for the
// blended draws, and where the processor has no wide registers.
template <class Op>
void draw_run_chunks(uint16_t* column, int32_t y, intptr_t stride, const uint8_t* form,
                     int32_t first, int32_t end, int32_t height, const Op& op) {
    const RunChunkLines lines = run_chunk_lines(form, first, end, height);
    const uint8_t* s = lines.pixels;
    for (int32_t k = lines.first; k < lines.last; ++k) {
        const RunChunk c = run_chunk(lines.heads, k);
        const int32_t n = c.length;
        uint16_t* d = column + intptr_t(y + c.line) * stride + c.column;
        if (c.fill) {
            const uint16_t v = op.prepare(load16(s));
            for (int32_t i = 0; i < n; ++i) {
                if constexpr (source_only<Op>) {
                    d[i] = v;
                } else {
                    d[i] = op.apply(v, d[i], 0);
                }
            }
            s += 2;
            continue;
        }
        for (int32_t i = 0; i < n; ++i) {
            const uint16_t v = op.prepare(load16(s + 2 * size_t(i)));
            if constexpr (source_only<Op>) {
                d[i] = v;
            } else {
                d[i] = op.apply(v, d[i], 0);
            }
        }
        s += 2 * size_t(n);
    }
}

// Whether full-size palette spans and chunk forms are drawn with the wide registers: where the
// processor has them, unless a test asked for the pixel-at-a-time drawing.
bool wide_spans_allowed = true;
bool wide_lines() {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vl");
    return wide && wide_spans_allowed;
#else
    return false;
#endif
}
// Whether palette chunk forms are drawn with the 256-bit registers instead (put_chunk_256): where
// the processor has those and not the 512-bit ones, unless a test asked for the pixel-at-a-time
// drawing. A 16-bit image's chunks drawn so took longer than its run form.
bool chunk_lines_256() {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide && wide_spans_allowed && !wide_lines();
#else
    return false;
#endif
}
// Whether every chunk of an image of `width` pixels drawn at x has the 32 target pixels from its
// first inside the target's row.
bool chunk_window_fits(const BlitTarget& t, int32_t x, int32_t width) {
    return int64_t(x) + width + RLE_MAX_RUN <= t.width;
}

// The lines of a palette image's span form (rle_palette_spans), clipped and scaled as draw_lines
// does; each span is a stretch of palette indexes drawn in one loop.
template <class Op>
void draw_span_lines(const BlitTarget& t, int32_t x, int32_t y, int32_t height, const Op& op,
                     const uint8_t* spans, bool half, int32_t counter) {
    const FirstLines first = first_lines(t, y, half);
    const int32_t skip = first.line;
    if (height <= skip) return;
    height -= skip;
    int32_t line = skip;
    y += skip;
    auto line_at = [&](int32_t l) {
        uint32_t at;
        std::memcpy(&at, spans + size_t(l) * 4, 4);
        return spans + at;
    };
    auto each_span = [&](int32_t l, auto draw) {
        const uint8_t* p = line_at(l);
        const int32_t count = load16(p);
        p += 2;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t column = load16(p), n = load16(p + 2);
            draw(column, n, p + 4);
            p += 4 + n;
        }
    };
    if (!half) {
#if defined(__x86_64__)
        if constexpr (std::is_same_v<Op, PaletteOp>) {
            if (wide_lines())
                return draw_palette_lines_wide(t.row(y) + x, t.pitch / 2, spans, line, height,
                                               op.palette);
        }
#endif
        for (; height > 0; --height, ++line, ++y) {
            uint16_t* row = t.row(y) + x;
            each_span(line, [&](int32_t column, int32_t n, const uint8_t* s) {
                uint16_t* d = row + column;
                for (int32_t i = 0; i < n; ++i) {
                    if constexpr (source_only<Op>) {
                        d[i] = op.prepare(s[i]);
                    } else {
                        d[i] = op.apply(op.prepare(s[i]), d[i], 0);
                    }
                }
            });
        }
        return;
    }
    for (bool drawn = true; height > 0; --height, ++line, ++y, drawn = !drawn) {
        if (!drawn || y < first.written) continue;
        uint16_t* row = t.row(y / 2) + x / 2;
        each_span(line, [&](int32_t column, int32_t n, const uint8_t* s) {
            const int32_t c = counter + column;
            for (int32_t i = (c & 1); i < n; i += 2) {
                uint16_t& d = row[(c + i) / 2];
                d = op.apply(op.prepare(s[i]), d, 0);
            }
        });
    }
}

// The lines of an image's half form (rle_half_spans), clipped as draw_lines does at half scale;
// false, having drawn nothing, when the clip leaves out an odd number of the image's first lines
// (the lines drawn are then the odd ones, which the form does not hold).
template <class Op>
bool draw_half_form(const BlitTarget& t, int32_t x, int32_t y, int32_t height, const Op& op,
                    const uint8_t* form) {
    using Source = typename Op::Source;
    const FirstLines first = first_lines(t, y, true);
    const int32_t skip = first.line;
    if (skip & 1) return false;
    if (height <= skip) return true;
    uint16_t* const base = t.row(0) + x / 2;
    const intptr_t stride = t.pitch / 2;
    for (int32_t line = skip; line < height; line += 2) {
        const int32_t row_y = y + line;
        if (row_y < first.written) continue;
        uint16_t* row = base + intptr_t(row_y / 2) * stride;
        uint32_t at;
        std::memcpy(&at, form + size_t(line / 2) * 4, 4);
        const uint8_t* p = form + at;
        const int32_t count = load16(p);
        p += 2;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t column = load16(p), n = load16(p + 2);
            uint16_t* d = row + column;
            p += 4;
            if constexpr (std::is_same_v<Op, CopyOp>) {
                copy_short_run(d, p, size_t(n) * 2);
            } else {
                for (int32_t i = 0; i < n; ++i) {
                    const Source s = load_pixel(p + size_t(i) * sizeof(Source), Source{});
                    if constexpr (source_only<Op>) {
                        d[i] = op.prepare(s);
                    } else {
                        d[i] = op.apply(op.prepare(s), d[i], 0);
                    }
                }
            }
            p += size_t(n) * sizeof(Source);
        }
    }
    return true;
}

// The lines of a 16-bit image's run form (rle_run_form) at full size, clipped as draw_lines does.
template <class Op>
void draw_run_form(const BlitTarget& t, int32_t x, int32_t y, int32_t height, const Op& op,
                   const uint8_t* form) {
    const FirstLines first = first_lines(t, y, false);
    const int32_t skip = first.line;
    if (height <= skip) return;
    uint16_t* row = t.row(y + skip) + x;
    const intptr_t stride = t.pitch / 2;
    uint32_t at;
    std::memcpy(&at, form + size_t(skip) * 4, 4);
    const uint8_t* p = form + at;
    for (int32_t line = skip; line < height; ++line, row += stride) {
        const int32_t count = load16(p);
        p += 2;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t column = load16(p), word = load16(p + 2);
            const int32_t n = word & 0x7FFF;
            uint16_t* d = row + column;
            p += 4;
            if (word & 0x8000) {
                const uint16_t v = op.prepare(load16(p));
                if constexpr (source_only<Op>) {
                    std::fill_n(d, n, v);
                } else {
                    for (int32_t i = 0; i < n; ++i)
                        d[i] = op.apply(v, d[i], 0);
                }
                p += 2;
                continue;
            }
            if constexpr (std::is_same_v<Op, CopyOp>) {
                copy_short_run(d, p, size_t(n) * 2);
            } else {
                for (int32_t i = 0; i < n; ++i) {
                    if constexpr (source_only<Op>) {
                        d[i] = op.prepare(load16(p + 2 * size_t(i)));
                    } else {
                        d[i] = op.apply(op.prepare(load16(p + 2 * size_t(i))), d[i], 0);
                    }
                }
            }
            p += 2 * size_t(n);
        }
    }
}

// The frame every blitter shares: row clip, the x < 0 rule, the caller's bounds, the top clip by
// whole lines, then the lines. `counter` is the half-scale column counter's start.
template <class Op>
void decode(const BlitTarget& t, int32_t x, int32_t y, const RleSprite& sprite, const Op& op,
            Scale scale, int32_t counter = 0) {
    using Source = typename Op::Source;
    if (sprite.height <= 0 || t.pixels == nullptr) return;
    const bool half = scale == Scale::half;
    const RowRange rows = writable_rows(t, half);
    int32_t height = sprite.height;
    if (int64_t(y) + height > rows.last) height = rows.last - y;
    if (height <= 0) return;
    if (x < 0) return;
    const int64_t columns_needed = half ? int64_t(x / 2) + (int64_t(counter) + sprite.width + 1) / 2
                                        : int64_t(x) + sprite.width;
    if (sprite.width < 0 || columns_needed > t.width) {
        blit_caller_error("image wider than the room right of x");
        return;
    }

    if (half && sprite.half && draw_half_form(t, x, y, height, op, sprite.half)) return;
    if constexpr (requires { Op::reads_runs; }) {
        if (!half && sprite.chunks && sprite.checked_pixel_bytes == 2) {
            // The top clip leaves out whole lines, the bottom clip cut `height` already.
            const int32_t skip = first_lines(t, y, false).line;
            if (height <= skip) return;
#if defined(__x86_64__)
            if constexpr (std::is_same_v<Op, CopyOp>) {
                if (wide_lines())
                    return draw_run_chunks_wide(t.pixels + x, y, t.pitch / 2, sprite.chunks, skip,
                                                height, sprite.height);
            }
#endif
            return draw_run_chunks(t.pixels + x, y, t.pitch / 2, sprite.chunks, skip, height,
                                   sprite.height, op);
        }
        if (!half && sprite.runs) return draw_run_form(t, x, y, height, op, sprite.runs);
    }
#if defined(__x86_64__)
    if constexpr (std::is_same_v<Op, PaletteOp>) {
        // The top clip leaves out whole lines, the bottom clip cut `height` already.
        if (!half && sprite.chunks && sprite.checked_pixel_bytes == 1 && wide_lines()) {
            const int32_t skip = first_lines(t, y, false).line;
            if (height <= skip) return;
            if (palette_chunk_colours(sprite.chunks) > 0) {
                draw_palette_chunks_wide<true>(t.pixels + x, y, t.pitch / 2, sprite.chunks, skip,
                                               height, sprite.height, op.palette);
            } else {
                draw_palette_chunks_wide<false>(t.pixels + x, y, t.pitch / 2, sprite.chunks, skip,
                                                height, sprite.height, op.palette);
            }
            return;
        }
        // With the 256-bit registers only an image of at most 32 colours with room for its
        // chunks' windows is drawn from its chunks; any other from its spans.
        if (!half && sprite.chunks && sprite.checked_pixel_bytes == 1 && chunk_lines_256() &&
            palette_chunk_colours(sprite.chunks) > 0 && chunk_window_fits(t, x, sprite.width)) {
            const int32_t skip = first_lines(t, y, false).line;
            if (height <= skip) return;
            return draw_palette_chunks_256(t.pixels + x, y, t.pitch / 2, sprite.chunks, skip,
                                           height, sprite.height, op.palette);
        }
    }
#endif
    if constexpr (sizeof(Source) == 1) {
        if (sprite.spans) return draw_span_lines(t, x, y, height, op, sprite.spans, half, counter);
    }
    RleCursor r(sprite.data, sprite.width, int32_t(sizeof(Source)));
    // Data checked whole when it was loaded is walked without checking each run again.
    if (sprite.checked_pixel_bytes == int32_t(sizeof(Source))) {
        draw_lines<false>(t, x, y, sprite.width, height, op, r, half, counter);
    } else {
        draw_lines<true>(t, x, y, sprite.width, height, op, r, half, counter);
    }
}

Scale scale_of(const BlitTarget& t) {
    return t.half_size ? Scale::half : Scale::full;
}

bool level_ok(int32_t level) {
    if (level >= 0 && level <= 32) return true;
    blit_caller_error("blend level outside 0..32");
    return false;
}

}  // namespace

void blit_rle(const BlitTarget& target, int32_t x, int32_t y, const RleSprite& sprite) {
    decode(target, x, y, sprite, CopyOp{}, scale_of(target));
}

void blit_rle_shaded(const BlitTarget& target, int32_t x, int32_t y, const RleSprite& sprite,
                     int32_t level) {
    if (!level_ok(level)) return;
    const BlendTables& b = blend_tables_for(target.pixel_format);
    with_pixel_format(target.pixel_format, [&]<class F>(F) {
        const ShadedOp<F> op{&b.tables[size_t(32 - level)], &b.tables[size_t(level)]};
        decode(target, x, y, sprite, op, scale_of(target));
    });
}

void blit_rle_overlay(const BlitTarget& target, int32_t x, int32_t y, const RleSprite& sprite,
                      std::span<const uint16_t> mask, int32_t level) {
    if (!level_ok(level)) return;
    if (sprite.width < 0 || sprite.height < 0 ||
        mask.size() < size_t(sprite.width) * size_t(sprite.height)) {
        blit_caller_error("overlay mask smaller than the image");
        return;
    }
    const BlendTables& b = blend_tables_for(target.pixel_format);
    with_pixel_format(target.pixel_format, [&]<class F>(F) {
        decode(target, x, y, sprite, OverlayOp<F>{&b, mask.data(), level}, Scale::full);
    });
}

void blit_rle_glyph(const BlitTarget& target, int32_t x, int32_t y, const RleSprite& sprite,
                    uint16_t colour) {
    decode(target, x, y, sprite, GlyphOp{colour}, Scale::full);
}

void blit_rle_glyph_shaded(const BlitTarget& target, int32_t x, int32_t y, const RleSprite& sprite,
                           uint16_t colour, int32_t level) {
    if (!level_ok(level)) return;
    with_pixel_format(target.pixel_format, [&]<class F>(F) {
        decode(target, x, y, sprite, GlyphShadedOp<F>{colour, 32 - level}, Scale::full);
    });
}

bool wide_blits() {
    return wide_lines();
}

bool wide_palette_blits() {
    return wide_lines() || chunk_lines_256();
}

void allow_wide_blits(bool allowed) {
    wide_spans_allowed = allowed;
}

// Palette images draw at half scale from a counter that starts at x's lowest bit, so an image at
// an odd x keeps its odd columns.
void blit_rle_palette(const BlitTarget& target, int32_t x, int32_t y, const RleSprite& sprite,
                      Palette palette) {
    decode(target, x, y, sprite, PaletteOp{palette.data()}, scale_of(target), x & 1);
}

void blit_rle_palette_shaded(const BlitTarget& target, int32_t x, int32_t y,
                             const RleSprite& sprite, Palette palette, int32_t level) {
    if (level >= 32 || !level_ok(level)) return;
    const BlendTables& b = blend_tables_for(target.pixel_format);
    with_pixel_format(target.pixel_format, [&]<class F>(F) {
        const PaletteShadedOp<F> op{palette.data(), &b.tables[size_t(32 - level)],
                                    &b.tables[size_t(level)]};
        decode(target, x, y, sprite, op, scale_of(target), x & 1);
    });
}

void shade_screen_rect(const BlitTarget& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t level) {
    if (target.pixels == nullptr) return;
    if (level > 64) level = 0;
    if (level > 32) level = 64 - level;
    if (level < 0) {
        blit_caller_error("shade level below 0");
        return;
    }
    if (y2 < y1) y2 = y1;
    if (x1 < 0 || y1 < 0 || x2 >= target.width || y2 >= target.height) {
        blit_caller_error("shaded rectangle outside the target");
        return;
    }
    const BlendTables& b = blend_tables_for(target.pixel_format);
    with_pixel_format(target.pixel_format, [&]<class F>(F) {
        const BlendTable& t = b.tables[size_t(level)];
        for (int32_t y = y1; y <= y2; ++y) {
            uint16_t* row = target.row(y);
            for (int32_t x = x1; x <= x2; ++x) {
                if (row[x] != 0) row[x] = scale_pixel<F>(t, row[x]);
            }
        }
    });
}

int32_t palette_slot(int32_t palette_colour, bool direct,
                     std::span<const int32_t, PALETTE_COLOURS> colour_palette_map) {
    if (palette_colour < 0 || palette_colour >= PALETTE_COLOURS) return -1;
    const int32_t colour = palette_colour == 1 ? 4 : palette_colour == 4 ? 1 : palette_colour;
    const int32_t slot = direct ? colour : colour_palette_map[size_t(colour)];
    return slot >= 0 && slot < PALETTES_PER_FILE ? slot : -1;
}
