#include "engine/gfx/tile_blit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/cache_requests.h"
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

// A diamond's half form (diamond_half_form): the parity of the diamond tops it is for, then for
// each row r of that parity, the r / 2-th row of 16 pixels (the last ones unused) holding the
// row's every other pixel from its first, as the half scale draws them.
constexpr size_t kDiamondHalfHeadBytes = 16, kDiamondHalfRowBytes = 32;

// Copies `Bytes` bytes (2 to 32, even) in at most two moves of one size, overlapping.
template <size_t Bytes>
void copy_in_two_moves(uint16_t* to, const uint8_t* from) {
    auto* d = reinterpret_cast<uint8_t*>(to);
    constexpr size_t move = Bytes >= 16 ? 16 : Bytes >= 8 ? 8 : Bytes >= 4 ? 4 : 2;
    std::memcpy(d, from, move);
    if constexpr (Bytes > move) std::memcpy(d + Bytes - move, from + Bytes - move, move);
}

// A diamond wholly inside the buffer from its half form, every row a copy of a constant length.
template <int32_t Odd>
void put_diamond_from_half_form(uint16_t* top_left, intptr_t stride, const uint8_t* rows) {
    [&]<int32_t... R>(std::integer_sequence<int32_t, R...>) {
        auto one = [&](auto r) {
            if constexpr (r() % 2 == Odd) {
                constexpr DiamondRow dr = diamond_rows[size_t(r())];
                copy_in_two_moves<size_t((dr.count + 1) / 2) * 2>(
                    top_left + (r() + Odd) / 2 * stride + dr.start / 2,
                    rows + size_t(r() / 2) * kDiamondHalfRowBytes);
            }
        };
        (one(std::integral_constant<int32_t, R>{}), ...);
    }
    (std::make_integer_sequence<int32_t, TERRAIN_TILE_HEIGHT>{});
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

constexpr size_t kStripRowBytes = STRIP_ROW_PIXELS * 2;

// The strip drawn map row by map row. Map row start + j shows pair p of strip row j - depth(p),
// so seen from the strip row `Deep` rows above, each pair's bytes lie at a fixed offset. A row's
// pairs with depths Shallow .. Deep are a run on each side of the chevron's point (one run where
// the sides meet); each run is gathered in registers and stored in 16-, 8- and 4-byte moves, in
// place of a 4-byte store per pair into eight different rows. At half scale a row takes the
// first pixel of each pair. Everything is passed by value: the stores may alias anything whose
// address is taken.
template <int32_t First, int32_t Last>
struct ChevronRows {
    static constexpr int32_t shallowest = [] {
        int32_t d = 7;
        for (int32_t p = First; p <= Last; ++p)
            d = std::min(d, chevron_depth(p));
        return d;
    }();
    static constexpr int32_t deepest = [] {
        int32_t d = 0;
        for (int32_t p = First; p <= Last; ++p)
            d = std::max(d, chevron_depth(p));
        return d;
    }();

    template <int32_t Deep, int32_t P>
    static const uint8_t* pair(const uint8_t* base) {
        return base + intptr_t(kStripRowBytes) * (Deep - chevron_depth(P)) + 4 * P;
    }

#if defined(__SSE2__)
    // Pairs P and P + 1 in the low 8 bytes.
    template <int32_t Deep, int32_t P>
    static __m128i two_pairs(const uint8_t* base) {
        int32_t a, b;
        std::memcpy(&a, pair<Deep, P>(base), 4);
        std::memcpy(&b, pair<Deep, P + 1>(base), 4);
        return _mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b));
    }
    // The first pixels of pairs P .. P + 3 in the low 8 bytes.
    template <int32_t Deep, int32_t P>
    static __m128i four_pixels(const uint8_t* base) {
        // Words 0 and 2 of two pairs are their first pixels: brought together into the low half.
        // Named first: the shuffle may be a macro, which would split a template argument list.
        constexpr int32_t firsts = _MM_SHUFFLE(3, 1, 2, 0);
        const __m128i low = two_pairs<Deep, P>(base);
        const __m128i high = two_pairs<Deep, P + 2>(base);
        return _mm_unpacklo_epi32(_mm_shufflelo_epi16(low, firsts),
                                  _mm_shufflelo_epi16(high, firsts));
    }
#endif

    // Pairs A .. B of a full-scale row.
    template <int32_t Deep, int32_t A, int32_t B>
    static void full_run(uint16_t* row, const uint8_t* base) {
        if constexpr (A > B) {
            return;
        } else {
#if defined(__SSE2__)
            constexpr int32_t n = B - A + 1;
            if constexpr (n >= 4) {
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(row + 2 * A),
                    _mm_unpacklo_epi64(two_pairs<Deep, A>(base), two_pairs<Deep, A + 2>(base)));
                return full_run<Deep, A + 4, B>(row, base);
            } else if constexpr (n >= 2) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(row + 2 * A), two_pairs<Deep, A>(base));
                return full_run<Deep, A + 2, B>(row, base);
            }
#endif
            std::memcpy(row + 2 * A, pair<Deep, A>(base), 4);
            return full_run<Deep, A + 1, B>(row, base);
        }
    }

    // Pairs A .. B of a half-scale row: their first pixels.
    template <int32_t Deep, int32_t A, int32_t B>
    static void half_run(uint16_t* row, const uint8_t* base) {
        if constexpr (A > B) {
            return;
        } else {
#if defined(__SSE2__)
            constexpr int32_t n = B - A + 1;
            if constexpr (n >= 8) {
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(row + A),
                    _mm_unpacklo_epi64(four_pixels<Deep, A>(base), four_pixels<Deep, A + 4>(base)));
                return half_run<Deep, A + 8, B>(row, base);
            } else if constexpr (n >= 4) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(row + A), four_pixels<Deep, A>(base));
                return half_run<Deep, A + 4, B>(row, base);
            }
#endif
            row[A] = load_pixel16(pair<Deep, A>(base));
            return half_run<Deep, A + 1, B>(row, base);
        }
    }

    // The row's pairs of depths Shallow .. Deep; `base` is the strip row Deep rows above it.
    template <bool Half, int32_t Shallow, int32_t Deep>
    static void row(uint16_t* row, const uint8_t* base) {
        // The left side's pairs have depth p, the right side's 14 - p.
        constexpr int32_t left_from = std::max(First, Shallow);
        constexpr int32_t left_to = std::min({Last, Deep, 7});
        constexpr int32_t right_from = std::max({First, 14 - Deep, 8});
        constexpr int32_t right_to = std::min(Last, 14 - Shallow);
        constexpr bool joined =
            left_to == 7 && right_from == 8 && left_from <= left_to && right_from <= right_to;
        constexpr int32_t first_to = joined ? right_to : left_to;
        if constexpr (Half) {
            half_run<Deep, left_from, first_to>(row, base);
            if constexpr (!joined) half_run<Deep, right_from, right_to>(row, base);
        } else {
            full_run<Deep, left_from, first_to>(row, base);
            if constexpr (!joined) full_run<Deep, right_from, right_to>(row, base);
        }
    }
};

// A chevron that may reach past the buffer's foot or out of the band, its rows checked one by one.
void draw_chevron_pair_by_pair(const BlitTarget& map, const TileDrawState& state, int32_t top,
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

// A stretch of strip rows, `len` image rows following one another from `source`, drawn map row
// by map row. Row t of the stretch's map rows is drawn for t below `limit` (the buffer's foot),
// at half scale only where the map row is even: t of parity Odd. `top` is the buffer row of
// t = 0; at half scale, of t = 0's map row halved, rounded down. A row's pairs are those whose
// strip row lies in the stretch: the rows at the stretch's top lack the deep pairs, those at its
// foot the shallow ones, and a stretch shorter than the chevron is deep has only such rows, each
// of them laid out at compile time.
template <int32_t First, int32_t Last, bool Half, int32_t Odd>
struct StretchRows {
    using Rows = ChevronRows<First, Last>;
    static constexpr int32_t shallowest = Rows::shallowest, deepest = Rows::deepest;
    static constexpr int32_t chevron = deepest - shallowest;
    static constexpr intptr_t map_row(int32_t t) { return Half ? (t + Odd) / 2 : t; }

    template <int32_t Shallow, int32_t Deep>
    static void put(uint16_t* top, intptr_t stride, const uint8_t* source, int32_t t) {
        Rows::template row<Half, Shallow, Deep>(top + map_row(t) * stride,
                                                source + size_t(t - Deep) * kStripRowBytes);
    }

    // Row T of a stretch of Len rows, shorter than the chevron is deep.
    template <int32_t Len, int32_t T>
    static void short_row(uint16_t* top, intptr_t stride, const uint8_t* source, int32_t limit) {
        if constexpr (!Half || T % 2 == Odd) {
            if (T < limit)
                put<std::max(shallowest, T - Len + 1), std::min(deepest, T)>(top, stride, source,
                                                                             T);
        }
    }
    template <int32_t Len, int32_t... T>
    static void short_stretch(std::integer_sequence<int32_t, T...>, uint16_t* top, intptr_t stride,
                              const uint8_t* source, int32_t limit) {
        (short_row<Len, shallowest + T>(top, stride, source, limit), ...);
    }
    template <int32_t... L>
    static void short_stretches(std::integer_sequence<int32_t, L...>, uint16_t* top,
                                intptr_t stride, const uint8_t* source, int32_t len,
                                int32_t limit) {
        ((len == L + 1
              ? short_stretch<L + 1>(std::make_integer_sequence<int32_t, L + 1 + chevron>{}, top,
                                     stride, source, limit)
              : void()),
         ...);
    }

    // The top rows, lacking the deep pairs. They lie above the last strip row, which the row
    // clip keeps above the buffer's foot.
    template <int32_t... T>
    static void top_rows(std::integer_sequence<int32_t, T...>, uint16_t* top, intptr_t stride,
                         const uint8_t* source) {
        auto one = [](auto t, uint16_t* at, intptr_t pitch, const uint8_t* from) {
            if constexpr (!Half || t() % 2 == Odd) put<shallowest, t()>(at, pitch, from, t());
        };
        (one(std::integral_constant<int32_t, shallowest + T>{}, top, stride, source), ...);
    }
    // The foot rows, lacking the shallow pairs: t = len - 1 + shallow.
    template <int32_t... S>
    static void foot_rows(std::integer_sequence<int32_t, S...>, uint16_t* top, intptr_t stride,
                          const uint8_t* source, int32_t len, int32_t limit) {
        auto one = [](auto shallow, uint16_t* at, intptr_t pitch, const uint8_t* from, int32_t t,
                      int32_t foot) {
            if (t >= foot || (Half && (t & 1) != Odd)) return;
            put<shallow(), deepest>(at, pitch, from, t);
        };
        (one(std::integral_constant<int32_t, shallowest + 1 + S>{}, top, stride, source,
             len + shallowest + S, limit),
         ...);
    }

    static void draw(uint16_t* top, intptr_t stride, const uint8_t* source, int32_t len,
                     int32_t limit) {
        if constexpr (chevron > 0) {
            if (len < chevron)
                return short_stretches(std::make_integer_sequence<int32_t, chevron - 1>{}, top,
                                       stride, source, len, limit);
            top_rows(std::make_integer_sequence<int32_t, chevron>{}, top, stride, source);
        }
        // The rows with every pair.
        const int32_t whole_to = std::min(len + shallowest, limit);
        for (int32_t t = deepest + (Half && deepest % 2 != Odd); t < whole_to; t += Half ? 2 : 1)
            put<shallowest, deepest>(top, stride, source, t);
        if constexpr (chevron > 0)
            foot_rows(std::make_integer_sequence<int32_t, chevron>{}, top, stride, source, len,
                      limit);
    }
};

// Strip rows k = first .. end - 1, from image rows following one another from `source`. Rows
// past the buffer's foot or outside the band are left out: chevrons that start above the band
// are drawn pair by pair, the rest map row by map row.
template <int32_t First, int32_t Last>
void draw_chevrons(const BlitTarget& map, const TileDrawState& state, int32_t start, int32_t first,
                   int32_t end, const uint8_t* source) {
    // Chevrons wholly above the band or wholly below it write nothing.
    end = int32_t(std::clamp<int64_t>(int64_t(map.band_last) - start, first, end));
    const int32_t above_band =
        int32_t(std::clamp<int64_t>(int64_t(map.band_first) - 7 - start, first, end));
    source += size_t(above_band - first) * kStripRowBytes;
    first = above_band;
    const int32_t in_band =
        int32_t(std::clamp<int64_t>(int64_t(map.band_first) - start, first, end));
    for (; first < in_band; ++first, source += kStripRowBytes)
        draw_chevron_pair_by_pair(map, state, start + first, source);
    if (first >= end) return;
    const intptr_t stride = map.pitch / 2;
    // The row clip keeps every strip row drawn inside the buffer, and the band's first rows are
    // behind: band_first <= top < the buffer's rows and the band's end.
    const int32_t top = start + first;
    const int32_t limit =
        std::min(map.half_size ? 2 * map.height : map.height, map.band_last) - top;
    if (!map.half_size) {
        return StretchRows<First, Last, false, 0>::draw(map.row(top) + state.tile_x, stride, source,
                                                        end - first, limit);
    }
    uint16_t* half_top = map.row(top / 2) + state.tile_x / 2;
    if (top & 1) {
        StretchRows<First, Last, true, 1>::draw(half_top, stride, source, end - first, limit);
    } else {
        StretchRows<First, Last, true, 0>::draw(half_top, stride, source, end - first, limit);
    }
}

// The map rows at the foot of a strip are, most often, rows no draw of this frame has written yet,
// and so are those at the feet of the strips a few cells on along the grid row, which lie about as
// high: their lines are asked for now, before those strips are drawn, so that the strips' stores
// do not each wait for a line to come in. Only the band's rows are asked for: another band's lines
// are another thread's to write.
template <bool Half>
[[gnu::always_inline]] inline void ask_for_rows_ahead(const BlitTarget& map,
                                                      const TileDrawState& state, int32_t foot) {
    constexpr int32_t kCellsAhead = 4, kCellWidth = 32, kRowsAhead = 8;
    const int32_t column = (state.tile_x + kCellsAhead * kCellWidth) / (Half ? 2 : 1);
    if (column + STRIP_ROW_PIXELS >= map.width) return;
    const int32_t rows = Half ? 2 * map.height : map.height;
    int32_t first = std::max({0, foot, map.band_first});
    const int32_t end = std::min({rows, foot + kRowsAhead, map.band_last});
    if (Half) first += first & 1;
    if (first >= end) return;
    const intptr_t stride = map.pitch / 2;
    const uint16_t* at = map.row(Half ? first / 2 : first) + column;
    for (int32_t m = first; m < end; m += Half ? 2 : 1, at += stride) {
        ask_to_write(at);
        ask_to_write(at + STRIP_ROW_PIXELS);
    }
}
void ask_for_rows_ahead(const BlitTarget& map, const TileDrawState& state, int32_t foot) {
    if (map.half_size) return ask_for_rows_ahead<true>(map, state, foot);
    ask_for_rows_ahead<false>(map, state, foot);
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
    ask_for_rows_ahead(map, state, start + n - 1);
    const std::array<StripPart, 2> stretches = parts(n);
    auto draw_rows = [&]<int32_t First, int32_t Last>() {
        constexpr size_t row_bytes = kStripRowBytes;
        for (const StripPart& p : stretches) {
            // The image's rows: inside its height and inside its bytes.
            const int64_t held =
                std::min<int64_t>(p.image.height, int64_t(p.image.size / row_bytes));
            const int64_t k = std::max<int64_t>({first_k, p.first, -int64_t(p.shift)});
            const int64_t end = std::min<int64_t>({n, p.last, held - p.shift});
            if (k >= end) continue;
            draw_chevrons<First, Last>(map, state, start, int32_t(k), int32_t(end),
                                       p.image.data + size_t(k + p.shift) * row_bytes);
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

// A strip's half form (strip_half_form): this head, then a row of 16 pixels (the last unused) for
// each map row t = parity, parity + 2, .. counted from the strip's first, down to the foot of the
// chevron of the last strip row the image holds. Pixel p of row t is the first pixel of pair p
// of strip row t - depth(p), or 0 where that is not one of the image's rows.
struct StripHalfFormHead {
    int32_t rows;  // strip rows the image holds
    int32_t parity;
    int32_t form_rows;
    int32_t first_rows;  // strip rows the first image stands for, held or not
};
constexpr size_t kStripHalfRowBytes = 32;

// The pairs of a strip of `len` rows that its map row t shows, within the mode's pairs First ..
// Last: those whose strip row t - depth(p) is one of the strip's, as a run on the left side of
// the chevron and one on the right, or one run where the sides meet at pair 7. A run whose last
// pair comes before its first is empty.
struct PairRun {
    int32_t first, last;
};
template <int32_t First, int32_t Last>
constexpr std::array<PairRun, 2> strip_row_runs(int32_t len, int32_t t) {
    const int32_t shallow = std::max(t - len + 1, 0), deep = std::min(t, 7);
    const PairRun left{std::max(shallow, First), std::min(deep, Last)};
    const PairRun right{std::max(14 - deep, First), std::min(14 - shallow, Last)};
    if (deep == 7 && left.first <= left.last && right.first <= right.last)
        return {PairRun{left.first, right.last}, PairRun{1, 0}};
    return {left, right};
}

// A strip of Len rows from its half form's rows; `to` is the buffer row of the form's first row.
// Every run of every row is laid out at compile time.
template <int32_t First, int32_t Last, int32_t Len, int32_t Parity>
struct HalfFormRows {
    template <int32_t J>
    static void row(uint16_t* to, intptr_t stride, const uint8_t* from) {
        constexpr std::array<PairRun, 2> runs = strip_row_runs<First, Last>(Len, Parity + 2 * J);
        auto put = [&](auto run) {
            constexpr PairRun r = runs[size_t(run())];
            if constexpr (r.first <= r.last)
                std::memcpy(to + J * stride + r.first, from + J * kStripHalfRowBytes + 2 * r.first,
                            size_t(2 * (r.last - r.first + 1)));
        };
        put(std::integral_constant<int32_t, 0>{});
        put(std::integral_constant<int32_t, 1>{});
    }
    template <int32_t... J>
    static void rows(std::integer_sequence<int32_t, J...>, uint16_t* to, intptr_t stride,
                     const uint8_t* from) {
        (row<J>(to, stride, from), ...);
    }
    static void draw(uint16_t* to, intptr_t stride, const uint8_t* from) {
        rows(std::make_integer_sequence<int32_t, (Len + 6 - Parity) / 2 + 1>{}, to, stride, from);
    }
};

// The same for strips of any length, their runs worked out row by row.
template <int32_t First, int32_t Last>
void draw_half_form_rows(uint16_t* to, intptr_t stride, const uint8_t* from, int32_t len,
                         int32_t parity) {
    for (int32_t t = parity; t < len + 7; t += 2, to += stride, from += kStripHalfRowBytes)
        for (const PairRun& r : strip_row_runs<First, Last>(len, t))
            if (r.first <= r.last)
                copy_short_run(to + r.first, from + 2 * r.first,
                               size_t(2 * (r.last - r.first + 1)));
}

constexpr int32_t kLaidOutStripRows = 16;

template <int32_t First, int32_t Last>
void draw_from_half_form(uint16_t* to, intptr_t stride, const uint8_t* from, int32_t len,
                         int32_t parity) {
    using Draw = void (*)(uint16_t*, intptr_t, const uint8_t*);
    static constexpr auto laid_out = []<int32_t... L>(std::integer_sequence<int32_t, L...>) {
        return std::array<std::array<Draw, sizeof...(L)>, 2>{
            {{&HalfFormRows<First, Last, L + 1, 0>::draw...},
             {&HalfFormRows<First, Last, L + 1, 1>::draw...}}};
    }
    (std::make_integer_sequence<int32_t, kLaidOutStripRows>{});
    if (len > kLaidOutStripRows)
        return draw_half_form_rows<First, Last>(to, stride, from, len, parity);
    laid_out[size_t(parity)][size_t(len - 1)](to, stride, from);
}

// Where a strip drawn from its first image's half form goes: the buffer row of the form's first
// row, the strip rows drawn (those the first image holds) and those the clip leaves it.
struct HalfFormStrip {
    uint16_t* to;
    const uint8_t* rows;
    int32_t len;
    int32_t n;
    int32_t parity;
};

// Whether a strip can be drawn by blit_tile_strip_b at half scale from its first image's half
// form: it draws nothing but that image's rows and all of them, nothing outside the clip, the band
// or the buffer. If so `plan` says where.
[[gnu::always_inline]] inline bool plan_strip_from_half_form(const BlitTarget& map,
                                                             const TileDrawState& state,
                                                             const uint8_t* form,
                                                             HalfFormStrip& plan) {
    int32_t n = state.strip_rows;
    if (!map.half_size || map.pixels == nullptr || n <= 0) return false;
    if (state.strip_mode < 0 || state.strip_mode > 3) return false;
    if (state.tile_x < 0 || int64_t(state.tile_x / 2) + TERRAIN_TILE_WIDTH / 2 > map.width)
        return false;
    StripHalfFormHead head;
    std::memcpy(&head, form, sizeof head);
    const RowRange rows = clip_rows(map, true);
    const int32_t start = strip_first_row(state);
    if (start < rows.first || start < map.band_first || (start & 1) != head.parity) return false;
    if (int64_t(start) + n >= rows.last) n = rows.last - start;
    // Strip rows past those the first image holds, up to the second image's, are not drawn. The
    // last chevron's deepest pair lands seven rows below its strip row.
    const int32_t len = std::min(n, head.rows);
    if (n <= 0 || n > head.first_rows ||
        int64_t(start) + len + 6 >= std::min(2 * int64_t(map.height), int64_t(map.band_last)))
        return false;
    plan = {map.row((start + head.parity) / 2) + state.tile_x / 2, form + sizeof head, len, n,
            head.parity};
    return true;
}

// Draws a strip planned by plan_strip_from_half_form: the rows of the form, each run of pairs
// one copy.
[[gnu::always_inline]] inline void draw_planned_strip(const BlitTarget& map,
                                                      const TileDrawState& state,
                                                      const HalfFormStrip& p) {
    ask_for_rows_ahead<true>(map, state, strip_first_row(state) + p.n - 1);
    if (p.len <= 0) return;
    const intptr_t stride = map.pitch / 2;
    switch (state.strip_mode) {
        case 0:
            return draw_from_half_form<strip_pairs[0][0], strip_pairs[0][1]>(p.to, stride, p.rows,
                                                                             p.len, p.parity);
        case 1:
            return draw_from_half_form<strip_pairs[1][0], strip_pairs[1][1]>(p.to, stride, p.rows,
                                                                             p.len, p.parity);
        case 2:
            return draw_from_half_form<strip_pairs[2][0], strip_pairs[2][1]>(p.to, stride, p.rows,
                                                                             p.len, p.parity);
        default:
            return draw_from_half_form<strip_pairs[3][0], strip_pairs[3][1]>(p.to, stride, p.rows,
                                                                             p.len, p.parity);
    }
}

// Where a diamond drawn at half scale from its half form goes (its top left pixel in the buffer),
// when it lies wholly inside the band and the buffer and its top in the clip; else null.
[[gnu::always_inline]] inline uint16_t* diamond_from_half_form_at(const BlitTarget& map,
                                                                  const TileDrawState& state,
                                                                  const uint8_t* half_form) {
    const int32_t top = state.diamond_top();
    if (half_form == nullptr || !map.half_size || map.pixels == nullptr ||
        load_pixel16(half_form) != (top & 1))
        return nullptr;
    const RowRange clip = clip_rows(map, true);
    const int32_t end = std::min(2 * map.height, map.band_last);
    if (top < clip.first || top >= clip.last || top < map.band_first ||
        top + TERRAIN_TILE_HEIGHT > end || state.tile_x < 0 ||
        int64_t(state.tile_x / 2) + TERRAIN_TILE_WIDTH / 2 > map.width)
        return nullptr;
    return map.row(top / 2) + state.tile_x / 2;
}

[[gnu::always_inline]] inline void draw_diamond_from_half_form(uint16_t* top_left, intptr_t stride,
                                                               const uint8_t* half_form,
                                                               int32_t top) {
    const uint8_t* rows = half_form + kDiamondHalfHeadBytes;
    if (top & 1) {
        put_diamond_from_half_form<1>(top_left, stride, rows);
    } else {
        put_diamond_from_half_form<0>(top_left, stride, rows);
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

void blit_tile_diamond_from_form(const BlitTarget& map, const TileDrawState& state,
                                 TerrainDiamond diamond, const uint8_t* half_form) {
    if (uint16_t* top_left = diamond_from_half_form_at(map, state, half_form))
        return draw_diamond_from_half_form(top_left, map.pitch / 2, half_form, state.diamond_top());
    blit_tile_diamond(map, state, diamond);
}

std::vector<uint8_t> diamond_half_form(TerrainDiamond diamond, int32_t parity) {
    std::vector<uint8_t> form(kDiamondHalfHeadBytes + 8 * kDiamondHalfRowBytes, 0);
    form[0] = uint8_t(parity & 1);
    for (int32_t r = parity & 1; r < TERRAIN_TILE_HEIGHT; r += 2) {
        uint8_t* row = form.data() + kDiamondHalfHeadBytes + size_t(r / 2) * kDiamondHalfRowBytes;
        const uint8_t* source = diamond.data() + diamond_row_bytes[size_t(r)];
        for (int32_t i = 0; i < (diamond_rows[size_t(r)].count + 1) / 2; ++i)
            std::memcpy(row + 2 * i, source + 4 * i, 2);
    }
    return form;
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

void blit_tile_strip_b_from_form(const BlitTarget& map, TileDrawState& state, StripImage a,
                                 StripImage b, const uint8_t* a_half_form) {
    HalfFormStrip plan;
    if (a_half_form != nullptr && plan_strip_from_half_form(map, state, a_half_form, plan)) {
        state.strip_rows = 0;
        return draw_planned_strip(map, state, plan);
    }
    blit_tile_strip_b(map, state, a, b);
}

bool blit_tile_cell_from_half_forms(const BlitTarget& map, TileDrawState& state,
                                    const uint8_t* diamond_form, const uint8_t* strip_form) {
    uint16_t* top_left = diamond_from_half_form_at(map, state, diamond_form);
    if (top_left == nullptr) return false;
    HalfFormStrip plan{};
    const bool strip = state.strip_rows > 0;
    if (strip &&
        (strip_form == nullptr || !plan_strip_from_half_form(map, state, strip_form, plan)))
        return false;
    draw_diamond_from_half_form(top_left, map.pitch / 2, diamond_form, state.diamond_top());
    state.strip_rows = 0;
    if (strip) draw_planned_strip(map, state, plan);
    return true;
}

namespace {

// A cell form (tile_cell_half_form): this head, then a row of 16 pixels (the last unused) for each
// map row of the cell drawn at half scale, from the diamond's first such row down to the foot of
// the strip's last chevron.
struct CellHalfFormHead {
    int32_t parity;  // of the diamond's top row
    int32_t mode;    // the strip's mode
    int32_t len;     // strip rows drawn
    int32_t tag;
    // The strip rows (state.strip_rows) of the cells the form draws: those whose drawn rows are
    // `len`, up to those the strip's first image stands for; 0 and 0 for no strip.
    int32_t fewest_rows, most_rows;
    int32_t unused[2];
};
static_assert(sizeof(CellHalfFormHead) == 32);
constexpr size_t kCellHalfRowBytes = 32;
// Laid out at compile time up to this many drawn strip rows; a cell with more has no cell form.
constexpr int32_t kLaidOutCellStripRows = 16;

// The last row, counted from the diamond's top, that a cell whose strip draws `len` rows writes:
// the diamond's last, or the foot of the last strip row's chevron (its first row lies nine rows
// below the diamond's top).
constexpr int32_t cell_last_row(int32_t len) {
    return len > 0 ? 9 + len - 1 + 7 : TERRAIN_TILE_HEIGHT - 1;
}
constexpr int32_t cell_form_rows(int32_t parity, int32_t len) {
    return (cell_last_row(len) - parity) / 2 + 1;
}

// Whether the strip of a cell draws pair p on strip map row t (counted from its first row), and
// whether the diamond draws pixel p of the half-scale row of its row r: what the two form blitters
// write there, the strip over the diamond.
constexpr bool strip_draws(int32_t mode, int32_t len, int32_t t, int32_t p) {
    const int32_t shallow = std::max(t - len + 1, 0), deep = std::min(t, 7);
    const int32_t depth = chevron_depth(p);
    return t >= 0 && p >= strip_pairs[size_t(mode)][0] && p <= strip_pairs[size_t(mode)][1] &&
           depth >= shallow && depth <= deep;
}
constexpr bool diamond_draws(int32_t r, int32_t p) {
    if (r < 0 || r >= TERRAIN_TILE_HEIGHT) return false;
    const DiamondRow dr = diamond_rows[size_t(r)];
    return p >= dr.start / 2 && p < dr.start / 2 + (dr.count + 1) / 2;
}

// The pixels row j of a cell form shows: one run, as the strip's chevron at half scale meets the
// diamond's lower half wherever both are drawn (checked below for every row of every form); an
// empty run where the row shows none.
constexpr PairRun cell_row_run(int32_t parity, int32_t mode, int32_t len, int32_t j) {
    const int32_t r = parity + 2 * j;
    PairRun run{1, 0};
    for (int32_t p = 0; p < 15; ++p)
        if (strip_draws(mode, len, r - 9, p) || diamond_draws(r, p)) {
            if (run.first > run.last) run.first = p;
            run.last = p;
        }
    return run;
}
// Whether every row of the laid-out forms of a parity and mode shows one run at most.
constexpr bool cell_rows_are_one_run(int32_t parity, int32_t mode) {
    for (int32_t len = 0; len <= kLaidOutCellStripRows; ++len)
        for (int32_t j = 0; j < cell_form_rows(parity, len); ++j) {
            const int32_t r = parity + 2 * j;
            bool shown = false, ended = false;
            for (int32_t p = 0; p < 15; ++p) {
                if (strip_draws(mode, len, r - 9, p) || diamond_draws(r, p)) {
                    if (ended) return false;
                    shown = true;
                } else {
                    ended = shown;
                }
            }
        }
    return true;
}
static_assert(cell_rows_are_one_run(0, 0) && cell_rows_are_one_run(1, 0));
static_assert(cell_rows_are_one_run(0, 1) && cell_rows_are_one_run(1, 1));
static_assert(cell_rows_are_one_run(0, 2) && cell_rows_are_one_run(1, 2));
static_assert(cell_rows_are_one_run(0, 3) && cell_rows_are_one_run(1, 3));

template <int32_t Parity, int32_t Mode, int32_t Len>
struct CellFormRows {
    template <int32_t J>
    static void row(uint16_t* to, intptr_t stride, const uint8_t* from) {
        constexpr PairRun r = cell_row_run(Parity, Mode, Len, J);
        if constexpr (r.first <= r.last)
            copy_in_two_moves<size_t(2 * (r.last - r.first + 1))>(
                to + J * stride + r.first, from + J * kCellHalfRowBytes + 2 * r.first);
    }
    template <int32_t... J>
    static void rows(std::integer_sequence<int32_t, J...>, uint16_t* to, intptr_t stride,
                     const uint8_t* from) {
        (row<J>(to, stride, from), ...);
    }
    static void draw(uint16_t* to, intptr_t stride, const uint8_t* from) {
        rows(std::make_integer_sequence<int32_t, cell_form_rows(Parity, Len)>{}, to, stride, from);
    }
};

using CellDraw = void (*)(uint16_t*, intptr_t, const uint8_t*);
template <int32_t Parity, int32_t Mode>
constexpr auto cell_draws_by_len = []<int32_t... L>(std::integer_sequence<int32_t, L...>) {
    return std::array<CellDraw, sizeof...(L)>{&CellFormRows<Parity, Mode, L>::draw...};
}
(std::make_integer_sequence<int32_t, kLaidOutCellStripRows + 1>{});
template <int32_t Parity>
constexpr std::array<std::array<CellDraw, kLaidOutCellStripRows + 1>, 4> cell_draws_by_mode = {
    {cell_draws_by_len<Parity, 0>, cell_draws_by_len<Parity, 1>, cell_draws_by_len<Parity, 2>,
     cell_draws_by_len<Parity, 3>}};
constexpr std::array<std::array<std::array<CellDraw, kLaidOutCellStripRows + 1>, 4>, 2> cell_draws =
    {{cell_draws_by_mode<0>, cell_draws_by_mode<1>}};

// Rows j0 .. j1 - 1 of a cell form, each its run (cell_row_run), for a cell that crosses the
// band's edge. The runs are worked out once, on first use.
void draw_cell_form_rows_between(uint16_t* to, intptr_t stride, const uint8_t* rows,
                                 const CellHalfFormHead& head, int32_t j0, int32_t j1) {
    constexpr int32_t kMostRows = cell_form_rows(0, kLaidOutCellStripRows);
    using Runs = std::array<
        std::array<std::array<std::array<PairRun, kMostRows>, kLaidOutCellStripRows + 1>, 4>, 2>;
    static const Runs runs = [] {
        Runs r{};
        for (int32_t parity = 0; parity < 2; ++parity)
            for (int32_t mode = 0; mode < 4; ++mode)
                for (int32_t len = 0; len <= kLaidOutCellStripRows; ++len)
                    for (int32_t j = 0; j < cell_form_rows(parity, len); ++j)
                        r[size_t(parity)][size_t(mode)][size_t(len)][size_t(j)] =
                            cell_row_run(parity, mode, len, j);
        return r;
    }();
    const auto& form_runs = runs[size_t(head.parity)][size_t(head.mode)][size_t(head.len)];
    for (int32_t j = j0; j < j1; ++j)
        if (const PairRun r = form_runs[size_t(j)]; r.first <= r.last)
            copy_short_run(to + j * stride + r.first,
                           rows + size_t(j) * kCellHalfRowBytes + 2 * size_t(r.first),
                           size_t(2 * (r.last - r.first + 1)));
}

}  // namespace

std::vector<uint8_t> tile_cell_half_form(const uint8_t* diamond_form, const uint8_t* strip_form,
                                         int32_t mode, int32_t strip_rows, int32_t tag) {
    if (diamond_form == nullptr || mode < 0 || mode > 3) return {};
    const int32_t parity = load_pixel16(diamond_form) & 1;
    const int32_t n = std::max(strip_rows, 0);
    StripHalfFormHead strip{};
    if (n > 0) {
        if (strip_form == nullptr) return {};
        std::memcpy(&strip, strip_form, sizeof strip);
        // The strip's first row lies nine rows below the diamond's top, so on the other parity;
        // a strip running into its second image is drawn from the images.
        if (strip.parity != (parity ^ 1) || n > strip.first_rows) return {};
    }
    const int32_t len = std::min(n, strip.rows);
    if (len > kLaidOutCellStripRows) return {};
    // A strip longer than its first image holds draws those rows and no more.
    const CellHalfFormHead head{parity,
                                mode,
                                len,
                                tag,
                                n == 0 || len < strip.rows ? n : std::max(1, strip.rows),
                                n == 0 || len < strip.rows ? n : strip.first_rows,
                                {}};
    const int32_t rows = cell_form_rows(parity, len);
    std::vector<uint8_t> form(sizeof head + size_t(rows) * kCellHalfRowBytes, 0);
    std::memcpy(form.data(), &head, sizeof head);
    const uint8_t* diamond_rows_at = diamond_form + kDiamondHalfHeadBytes;
    const uint8_t* strip_rows_at = strip_form != nullptr ? strip_form + sizeof strip : nullptr;
    for (int32_t j = 0; j < rows; ++j) {
        const int32_t r = parity + 2 * j;
        uint8_t* row = form.data() + sizeof head + size_t(j) * kCellHalfRowBytes;
        for (int32_t p = 0; p < 15; ++p) {
            const uint8_t* from = nullptr;
            if (len > 0 && strip_draws(mode, len, r - 9, p)) {
                from = strip_rows_at + size_t((r - 9 - strip.parity) / 2) * kStripHalfRowBytes +
                       2 * size_t(p);
            } else if (diamond_draws(r, p)) {
                from = diamond_rows_at + size_t(r / 2) * kDiamondHalfRowBytes +
                       2 * size_t(p - diamond_rows[size_t(r)].start / 2);
            }
            if (from != nullptr) std::memcpy(row + 2 * p, from, 2);
        }
    }
    return form;
}

HalfCellWindow half_cell_window(const BlitTarget& map) {
    if (!map.half_size || map.pixels == nullptr) return {};
    const RowRange clip = clip_rows(map, true);
    return {map.pixels,     map.pitch / 2, std::max(clip.first, map.band_first),
            clip.first,     clip.last,     std::min(2 * map.height, map.band_last),
            map.band_first, map.width};
}

bool blit_tile_cell_from_cell_form(const HalfCellWindow& window, TileDrawState& state,
                                   const uint8_t* cell_form, int32_t tag) {
    if (cell_form == nullptr || window.pixels == nullptr) return false;
    CellHalfFormHead head;
    std::memcpy(&head, cell_form, sizeof head);
    const int32_t top = state.diamond_top();
    const int32_t n = std::max(state.strip_rows, 0);
    if ((top & 1) != head.parity || tag != head.tag || n < head.fewest_rows || n > head.most_rows ||
        (n > 0 && state.strip_mode != head.mode))
        return false;
    // The diamond's top inside the clip and the strip's rows inside the clip (a strip the clip
    // cuts short is drawn by the strip's own call).
    const int64_t top_row = top;
    if (top_row < window.clip_first || top_row + (n > 0 ? 9 + n : 0) >= window.clip_last ||
        state.tile_x < 0 || int64_t(state.tile_x / 2) + TERRAIN_TILE_WIDTH / 2 > window.width)
        return false;
    state.strip_rows = 0;
    const int32_t column = state.tile_x / 2;
    uint16_t* to = window.pixels + intptr_t((top + head.parity) / 2) * window.stride + column;
    const uint8_t* rows = cell_form + sizeof head;
    // A cell across the band's edge or the buffer's foot: its rows inside them. Row j of the form
    // lies on map row top + parity + 2j, an even row.
    if (top_row < window.band_first || top_row + TERRAIN_TILE_HEIGHT - 1 + head.len >= window.end) {
        const int64_t row_0 = top_row + head.parity;
        auto rows_before = [&](int64_t map_row) {
            return int32_t(std::clamp<int64_t>((map_row - row_0 + 1) / 2, 0,
                                               cell_form_rows(head.parity, head.len)));
        };
        draw_cell_form_rows_between(to, window.stride, rows, head,
                                    rows_before(std::max<int64_t>(window.band_first, row_0)),
                                    rows_before(window.end));
        return true;
    }
    if (n > 0) {
        // The line requests blit_tile_strip_b_from_form makes (ask_for_rows_ahead).
        constexpr int32_t kCellsAhead = 4, kCellWidth = 32, kRowsAhead = 8;
        const int32_t ahead = (state.tile_x + kCellsAhead * kCellWidth) / 2;
        const int32_t foot = top + 9 + n - 1;
        int32_t first = std::max({0, foot, window.band_first});
        first += first & 1;
        const int32_t end = std::min(foot + kRowsAhead, window.end);
        if (ahead + STRIP_ROW_PIXELS < window.width)
            for (const uint16_t* at = window.pixels + intptr_t(first / 2) * window.stride + ahead;
                 first < end; first += 2, at += window.stride) {
                ask_to_write(at);
                ask_to_write(at + STRIP_ROW_PIXELS);
            }
    }
    // A cell whose strip draws no rows (the sea's) is a diamond, drawn here: a frame mixes such
    // cells with others, whose calls through the table would then part more often.
    if (head.len == 0) {
        if (head.parity) {
            CellFormRows<1, 0, 0>::draw(to, window.stride, rows);
        } else {
            CellFormRows<0, 0, 0>::draw(to, window.stride, rows);
        }
        return true;
    }
    cell_draws[size_t(head.parity)][size_t(head.mode)][size_t(head.len)](to, window.stride, rows);
    return true;
}

std::vector<uint8_t> strip_half_form(StripImage a, int32_t parity) {
    const int32_t rows = strip_b_rows_from_first_image(a);
    const StripHalfFormHead head{rows, parity & 1, rows > 0 ? (rows + 6 - (parity & 1)) / 2 + 1 : 0,
                                 a.height - 7};
    std::vector<uint8_t> form(sizeof head + size_t(head.form_rows) * kStripHalfRowBytes, 0);
    std::memcpy(form.data(), &head, sizeof head);
    for (int32_t j = 0; j < head.form_rows; ++j) {
        uint8_t* row = form.data() + sizeof head + size_t(j) * kStripHalfRowBytes;
        for (int32_t p = 0; p < 15; ++p) {
            const int32_t k = head.parity + 2 * j - chevron_depth(p);
            if (k >= 0 && k < rows)
                std::memcpy(row + 2 * p, a.data + size_t(k) * kStripRowBytes + 4 * size_t(p), 2);
        }
    }
    return form;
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
