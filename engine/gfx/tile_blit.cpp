#include "engine/gfx/tile_blit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/gfx/blend_tables.h"

TileDrawState tile_draw_state;

namespace {

bool face_tile_fits(const BlitTarget& t, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (x >= 0 && y >= 0 && int64_t(x) + w <= t.width && int64_t(y) + h <= t.height) return true;
    blit_caller_error("face tile outside the target");
    return false;
}

// Writes every non-key pixel of the tile (every `step`-th of every `step`-th row) through `put`.
template <class Put>
void for_face_pixels(const BlitTarget& t, FaceTile tile, int32_t x, int32_t y, int32_t step,
                     Put put) {
    const uint16_t key = colour_key_for(t.pixel_format);
    for (int32_t r = 0; r * step < FACE_TILE_HEIGHT; ++r) {
        const uint16_t* source = tile.data() + size_t(r * step) * FACE_TILE_WIDTH;
        uint16_t* row = t.row(y + r) + x;
        for (int32_t c = 0; c * step < FACE_TILE_WIDTH; ++c) {
            const uint16_t s = source[c * step];
            if (s != key) row[c] = put(s, row[c]);
        }
    }
}

// Scales each colour field in place and masks it back, so no field carries into the next.
template <class Format>
uint16_t scale_fields(uint32_t p, uint32_t factor) {
    constexpr std::array<uint32_t, 3> masks = {uint32_t(0x1F) << Format::red_shift,
                                               uint32_t(Format::green_index_mask) << 5, 0x1F};
    uint32_t out = 0;
    for (uint32_t m : masks)
        out += (((p & m) * factor) >> 5) & m;
    return uint16_t(out);
}

struct DiamondRow {
    int32_t start;  // first column inside the 30-pixel cell
    int32_t count;  // pixels in the row
};
constexpr std::array<DiamondRow, TERRAIN_TILE_HEIGHT> diamond_rows = [] {
    std::array<DiamondRow, TERRAIN_TILE_HEIGHT> rows{};
    for (int32_t r = 0; r < 8; ++r)
        rows[size_t(r)] = {14 - 2 * r, 4 * r + 2};
    for (int32_t r = 8; r < 16; ++r)
        rows[size_t(r)] = {2 * (r - 8), 30 - 4 * (r - 8)};
    return rows;
}();

bool terrain_fits(const BlitTarget& map, int32_t tile_x) {
    const int64_t columns = map.half_size ? int64_t(tile_x / 2) + TERRAIN_TILE_WIDTH / 2
                                          : int64_t(tile_x) + TERRAIN_TILE_WIDTH;
    if (tile_x >= 0 && columns <= map.width) return true;
    blit_caller_error("terrain tile outside the map buffer");
    return false;
}

// row[i] = source pixel 2i for i < n: the half-scale copy of a diamond row of 2n pixels. Rows of
// 16 pixels or more go eight at a time, rows of 8 or more four at a time (the last ones
// overlapping), reading only inside the row.
void copy_even_pixels(uint16_t* row, const uint8_t* source, int32_t n) {
#if defined(__SSE2__)
    if (n >= 8) {
        auto eight = [&](int32_t o) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * o));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * o + 16));
            // Each 32-bit lane holds an even pixel in its low half: sign-extend it so that the
            // saturating pack keeps it exactly.
            a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
            b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + o), _mm_packs_epi32(a, b));
        };
        for (int32_t o = 0; o + 8 < n; o += 8)
            eight(o);
        eight(n - 8);
        return;
    }
    if (n >= 4) {
        // Four at a time from eight source pixels, the last four overlapping.
        auto four = [&](int32_t o) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * o));
            a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + o), _mm_packs_epi32(a, a));
        };
        four(0);
        four(n - 4);
        return;
    }
#endif
    for (int32_t i = 0; i < n; ++i)
        row[i] = load_pixel16(source + 4 * i);
}

// Where each diamond row's pixels start in the diamond's bytes.
constexpr std::array<int32_t, TERRAIN_TILE_HEIGHT> diamond_row_bytes = [] {
    std::array<int32_t, TERRAIN_TILE_HEIGHT> at{};
    for (int32_t r = 1; r < TERRAIN_TILE_HEIGHT; ++r)
        at[size_t(r)] = at[size_t(r - 1)] + 2 * diamond_rows[size_t(r - 1)].count;
    return at;
}();

// A diamond that lies wholly inside the buffer: its rows written out one by one, so that every
// row's length and place is a constant. At half scale the rows drawn are those whose map row is
// even, the ones of the top row's parity.
template <class Put>
void put_inside_diamond(const BlitTarget& map, int32_t top, int32_t tile_x, const uint8_t* source,
                        Put put) {
    const intptr_t stride = map.pitch / 2;
    auto each_row = [&]<int32_t... R>(std::integer_sequence<int32_t, R...>, auto row) {
        (row(std::integral_constant<int32_t, R>{}), ...);
    };
    constexpr auto all_rows = std::make_integer_sequence<int32_t, TERRAIN_TILE_HEIGHT>{};
    if (!map.half_size) {
        uint16_t* top_left = map.row(top) + tile_x;
        each_row(all_rows, [&](auto r) {
            constexpr DiamondRow dr = diamond_rows[size_t(r())];
            put(source + diamond_row_bytes[size_t(r())], top_left + r() * stride + dr.start,
                dr.count, 1);
        });
        return;
    }
    uint16_t* top_left = map.row(top / 2) + tile_x / 2;
    auto half_rows = [&](auto odd) {
        each_row(all_rows, [&](auto r) {
            if constexpr (r() % 2 == odd()) {
                constexpr DiamondRow dr = diamond_rows[size_t(r())];
                put(source + diamond_row_bytes[size_t(r())],
                    top_left + (r() + odd()) / 2 * stride + dr.start / 2, (dr.count + 1) / 2, 2);
            }
        });
    };
    if (top & 1) {
        half_rows(std::integral_constant<int32_t, 1>{});
    } else {
        half_rows(std::integral_constant<int32_t, 0>{});
    }
}

// Walks the diamond's rows that the target's scale draws and hands each to `put` as
// (source bytes, destination, pixels, source step): at half scale every other pixel of every
// other row, so the step is 2. Rows past the end of the buffer are left out.
template <class Put>
void for_diamond_rows(const BlitTarget& map, const TileDrawState& state, TerrainDiamond diamond,
                      Put put) {
    if (map.pixels == nullptr) return;
    const int32_t top = state.diamond_top();
    // Whether the diamond is drawn is the clip's question; the band only says which of its rows
    // this draw writes.
    const RowRange clip = clip_rows(map, map.half_size);
    if (top < clip.first || top >= clip.last) return;
    if (!terrain_fits(map, state.tile_x)) return;
    const uint8_t* source = diamond.data();
    const int32_t end = std::min(map.half_size ? 2 * map.height : map.height, map.band_last);
    if (top + TERRAIN_TILE_HEIGHT <= map.band_first || top >= end) return;
    if (top >= map.band_first && top + TERRAIN_TILE_HEIGHT <= end)
        return put_inside_diamond(map, top, state.tile_x, source, put);
    for (int32_t r = 0; r < TERRAIN_TILE_HEIGHT; ++r) {
        const DiamondRow& dr = diamond_rows[size_t(r)];
        const int32_t y = top + r;
        if (y >= end) break;
        if (y < map.band_first) {
            source += 2 * dr.count;
            continue;
        }
        if (!map.half_size) {
            put(source, map.row(y) + state.tile_x + dr.start, dr.count, 1);
        } else if (y % 2 == 0) {
            if (y / 2 >= map.height) break;
            // The row's start column is even, so its even columns are every other pixel.
            put(source, map.row(y / 2) + state.tile_x / 2 + dr.start / 2, (dr.count + 1) / 2, 2);
        }
        source += 2 * dr.count;
    }
}

// The same, pixel by pixel.
template <class Put>
void for_diamond_pixels(const BlitTarget& map, const TileDrawState& state, TerrainDiamond diamond,
                        Put put) {
    for_diamond_rows(map, state, diamond,
                     [&](const uint8_t* source, uint16_t* row, int32_t n, int32_t step) {
                         for (int32_t i = 0; i < n; ++i)
                             put(source + 2 * step * i, row[i]);
                     });
}

// The pairs of a strip row each mode draws: first and last pair.
constexpr std::array<std::array<int32_t, 2>, 4> strip_pairs = {{{0, 14}, {7, 14}, {0, 7}, {7, 7}}};

// Strip row k is a chevron: pair p lands depth(p) rows below row k.
constexpr int32_t chevron_depth(int32_t p) {
    return std::min(p, 14 - p);
}

// The chevron's pairs, the mode's pair range known at compile time so that each pair's place is
// a constant multiple of the pitch. At half scale only the pairs landing on even rows are drawn,
// their first pixel each: a pair's depth has the pair's parity, so those are every other pair,
// the ones of the top row's parity.
template <int32_t First, int32_t Last>
struct ChevronPairs {
    static void full(uint16_t* top_left, intptr_t stride, const uint8_t* source) {
        [&]<int32_t... I>(std::integer_sequence<int32_t, I...>) {
            (std::memcpy(top_left + chevron_depth(First + I) * stride + 2 * (First + I),
                         source + 4 * (First + I), 4),
             ...);
        }
        (std::make_integer_sequence<int32_t, Last - First + 1>{});
    }
    template <int32_t Odd>
    static void half(uint16_t* top_left, intptr_t stride, const uint8_t* source) {
        [&]<int32_t... I>(std::integer_sequence<int32_t, I...>) {
            auto pair = [&](int32_t p) {
                if (p % 2 != Odd) return;
                top_left[(chevron_depth(p) + Odd) / 2 * stride + p] = load_pixel16(source + 4 * p);
            };
            (pair(First + I), ...);
        }
        (std::make_integer_sequence<int32_t, Last - First + 1>{});
    }
};

// A chevron that may reach past the buffer's foot or out of the band, its rows checked one by one.
void draw_chevron_at_foot(const BlitTarget& map, const TileDrawState& state, int32_t top,
                          const uint8_t* source) {
    const auto [first_pair, last_pair] = strip_pairs[size_t(state.strip_mode)];
    for (int32_t p = first_pair; p <= last_pair; ++p) {
        const int32_t y = top + chevron_depth(p);
        if (y < map.band_first || y >= map.band_last) continue;
        if (!map.half_size) {
            if (y < map.height) std::memcpy(map.row(y) + state.tile_x + 2 * p, source + 4 * p, 4);
        } else if (y % 2 == 0 && y / 2 < map.height) {
            map.row(y / 2)[state.tile_x / 2 + p] = load_pixel16(source + 4 * p);
        }
    }
}

// Strip rows k = first .. end - 1, from image rows following one another from `source`. The
// chevrons that lie wholly inside the band and end above the buffer's foot are drawn with their
// pairs at fixed places, the others pair by pair.
template <int32_t First, int32_t Last>
void draw_chevrons(const BlitTarget& map, const TileDrawState& state, int32_t start, int32_t k,
                   int32_t end, const uint8_t* source) {
    using Pairs = ChevronPairs<First, Last>;
    constexpr size_t row_bytes = STRIP_ROW_PIXELS * 2;
    const intptr_t stride = map.pitch / 2;
    const int32_t rows = std::min(map.half_size ? 2 * map.height : map.height, map.band_last);
    // Chevrons wholly above the band or wholly below it write nothing.
    end = int32_t(std::clamp<int64_t>(int64_t(map.band_last) - start, k, end));
    const int32_t above_band =
        int32_t(std::clamp<int64_t>(int64_t(map.band_first) - 7 - start, k, end));
    source += size_t(above_band - k) * row_bytes;
    k = above_band;
    const int32_t in_band = int32_t(std::clamp<int64_t>(int64_t(map.band_first) - start, k, end));
    for (; k < in_band; ++k, source += row_bytes)
        draw_chevron_at_foot(map, state, start + k, source);
    const int32_t above_foot = int32_t(std::clamp<int64_t>(int64_t(rows) - 7 - start, k, end));
    if (!map.half_size && k < above_foot) {
        uint16_t* top_left = map.row(start + k) + state.tile_x;
        for (; k < above_foot; ++k, source += row_bytes, top_left += stride)
            Pairs::full(top_left, stride, source);
    }
    for (; k < above_foot; ++k, source += row_bytes) {
        const int32_t top = start + k;
        uint16_t* top_left = map.row(top / 2) + state.tile_x / 2;
        if (top & 1) {
            Pairs::template half<1>(top_left, stride, source);
        } else {
            Pairs::template half<0>(top_left, stride, source);
        }
    }
    for (; k < end; ++k, source += row_bytes)
        draw_chevron_at_foot(map, state, start + k, source);
}

// One stretch of a strip's rows drawn from one image: strip row k shows image row k + shift, for
// k from `first` to `last` - 1, where the image has that row.
struct StripPart {
    StripImage image;
    int32_t shift;
    int32_t first;
    int32_t last;
};

// The frame both strip blitters share: clips the rows, asks `parts` (the strip's rows after the
// clip) for the stretches the rows come from, in order, draws them, and leaves `strip_rows` at 0.
template <class Parts>
void draw_strip(const BlitTarget& map, TileDrawState& state, Parts parts) {
    int32_t n = state.strip_rows;
    state.strip_rows = 0;
    if (n <= 0 || map.pixels == nullptr) return;
    if (state.strip_mode < 0 || state.strip_mode > 3) return;
    if (!terrain_fits(map, state.tile_x)) return;
    // Which strip rows are drawn is the clip's question; the band only says which of their
    // pixels this draw writes.
    const RowRange rows = clip_rows(map, map.half_size);
    const int32_t start = state.diamond_top() + 9;
    const int32_t first_k = std::max(0, rows.first - start);
    if (int64_t(start) + n >= rows.last) n = rows.last - start;
    const std::array<StripPart, 2> stretches = parts(n);
    auto draw_rows = [&]<int32_t First, int32_t Last>() {
        constexpr size_t row_bytes = STRIP_ROW_PIXELS * 2;
        for (const StripPart& p : stretches) {
            // The image's rows: inside its height and inside its bytes.
            const int64_t held =
                std::min<int64_t>(p.image.height, int64_t(p.image.bytes.size() / row_bytes));
            const int64_t k = std::max<int64_t>({first_k, p.first, -int64_t(p.shift)});
            const int64_t end = std::min<int64_t>({n, p.last, held - p.shift});
            if (k >= end) continue;
            draw_chevrons<First, Last>(map, state, start, int32_t(k), int32_t(end),
                                       p.image.bytes.data() + size_t(k + p.shift) * row_bytes);
        }
    };
    switch (state.strip_mode) {
        case 0:
            return draw_rows.template operator()<strip_pairs[0][0], strip_pairs[0][1]>();
        case 1:
            return draw_rows.template operator()<strip_pairs[1][0], strip_pairs[1][1]>();
        case 2:
            return draw_rows.template operator()<strip_pairs[2][0], strip_pairs[2][1]>();
        default:
            return draw_rows.template operator()<strip_pairs[3][0], strip_pairs[3][1]>();
    }
}

constexpr int32_t kAllRowsFirst = INT32_MIN / 2, kAllRowsLast = INT32_MAX / 2;

}  // namespace

void blit_face_tile(const BlitTarget& target, FaceTile tile, int32_t x, int32_t y) {
    if (target.pixels == nullptr) return;
    if (!face_tile_fits(target, x, y, FACE_TILE_WIDTH, FACE_TILE_HEIGHT)) return;
    for_face_pixels(target, tile, x, y, 1, [](uint16_t s, uint16_t) { return s; });
}

void blit_face_tile_half(const BlitTarget& target, FaceTile tile, int32_t x, int32_t y) {
    if (target.pixels == nullptr) return;
    if (!face_tile_fits(target, x, y, FACE_TILE_WIDTH / 2, FACE_TILE_HEIGHT / 2)) return;
    for_face_pixels(target, tile, x, y, 2, [](uint16_t s, uint16_t) { return s; });
}

void blit_face_tile_shaded(const BlitTarget& target, FaceTile tile, int32_t x, int32_t y,
                           int32_t level) {
    if (level < 0 || level > 32) {
        blit_caller_error("blend level outside 0..32");
        return;
    }
    if (level == 0) return blit_face_tile(target, tile, x, y);
    if (level == 32 || target.pixels == nullptr) return;
    if (!face_tile_fits(target, x, y, FACE_TILE_WIDTH, FACE_TILE_HEIGHT)) return;
    with_pixel_format(target.pixel_format, [&]<class F>(F) {
        const uint32_t weight = uint32_t(32 - level);
        for_face_pixels(target, tile, x, y, 1, [&](uint16_t s, uint16_t d) {
            return uint16_t(scale_fields<F>(s, weight) + scale_fields<F>(d, uint32_t(level)));
        });
    });
}

void blit_tile_diamond_masked(const BlitTarget& map, const TileDrawState& state,
                              TerrainDiamond diamond, int32_t level) {
    if (level < 0 || level > 32) {
        blit_caller_error("blend level outside 0..32");
        return;
    }
    const BlendTables& b = blend_tables_for(map.pixel_format);
    with_pixel_format(map.pixel_format, [&]<class F>(F) {
        const BlendTable& source_table = b.tables[size_t(32 - level)];
        for_diamond_pixels(map, state, diamond, [&](const uint8_t* s, uint16_t& d) {
            const uint16_t p = load_pixel16(s);
            if (p != F::colour_key) d = level == 0 ? p : scale_pixel<F>(source_table, p);
        });
    });
}

void blit_tile_diamond(const BlitTarget& map, const TileDrawState& state, TerrainDiamond diamond) {
    for_diamond_rows(map, state, diamond,
                     [](const uint8_t* source, uint16_t* row, int32_t n, int32_t step) {
                         if (step == 1) {
                             copy_short_run(row, source, size_t(n) * 2);
                         } else {
                             copy_even_pixels(row, source, n);
                         }
                     });
}

void blit_tile_diamond_blended(const BlitTarget& map, const TileDrawState& state,
                               TerrainDiamond diamond, int32_t level) {
    if (level < 0 || level > 32) {
        blit_caller_error("blend level outside 0..32");
        return;
    }
    const BlendTables& b = blend_tables_for(map.pixel_format);
    with_pixel_format(map.pixel_format, [&]<class F>(F) {
        const BlendTable& source_table = b.tables[size_t(32 - level)];
        const BlendTable& target_table = b.tables[size_t(level)];
        for_diamond_pixels(map, state, diamond, [&](const uint8_t* s, uint16_t& d) {
            d = uint16_t(scale_pixel<F>(source_table, load_pixel16(s)) +
                         scale_pixel<F>(target_table, d));
        });
    });
}

void blit_tile_strip_b(const BlitTarget& map, TileDrawState& state, StripImage a, StripImage b) {
    const int32_t a_rows = a.height - 7;
    draw_strip(map, state, [&](int32_t) {
        return std::array<StripPart, 2>{StripPart{a, 0, kAllRowsFirst, a_rows},
                                        StripPart{b, -a_rows, a_rows, kAllRowsLast}};
    });
}

void blit_tile_strip_a(const BlitTarget& map, TileDrawState& state, StripImage a, StripImage b) {
    const int32_t a_rows = a.height - 7;
    const int32_t from_bottom = 160 - state.tile_elevation;
    // The middle columns of a mode-3 strip come from eight rows higher in the first image.
    const int32_t a_shift = state.strip_mode == 3 ? -8 : 0;
    draw_strip(map, state, [&](int32_t rows) {
        if (a_rows >= rows)
            return std::array<StripPart, 2>{
                StripPart{a, from_bottom + a_shift, kAllRowsFirst, kAllRowsLast},
                StripPart{b, 0, 0, 0}};
        return std::array<StripPart, 2>{StripPart{a, a_shift, kAllRowsFirst, a_rows},
                                        StripPart{b, from_bottom, a_rows, kAllRowsLast}};
    });
}
