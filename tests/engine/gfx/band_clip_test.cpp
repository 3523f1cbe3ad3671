// A draw split into bands of rows, each band drawn on its own, must come out as the draw made
// whole: what is drawn is the row clip's question, and a band only keeps the draw to its rows.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "engine/gfx/rle_blit.h"
#include "engine/gfx/tile_blit.h"
#include "tests/engine/gfx/blit_canvas.h"

namespace {

constexpr int32_t kWidth = 64, kRows = 60;  // full-size rows; half scale has half as many

using Draw = std::function<void(const BlitTarget&)>;

// Both bounds count full-size rows even when half is set, so a half clip of 0..60 belongs to a
// buffer of 30 rows.
struct Clip {
    int32_t first, last;
    bool half;
};

// Draws whole, then band by band at the splits (full-size rows, even), and checks the two agree
// and that no band writes outside its rows.
void expect_bands_make_the_whole(const char* what, const Draw& draw, const Clip& clip,
                                 std::initializer_list<int32_t> splits) {
    SCOPED_TRACE(::testing::Message() << what << ", clip " << clip.first << ".." << clip.last
                                      << (clip.half ? ", half" : ""));
    const int32_t buffer_rows = clip.half ? kRows / 2 : kRows;
    // target.pixels points into the canvas's own vector. Returning c elides or moves it, which
    // keeps that storage; a copy would leave the pointer on the other canvas's pixels.
    auto canvas = [&] {
        Canvas c(kWidth, buffer_rows, 0x565, 0x1111);
        c.target.first_row = clip.first;
        c.target.last_row = clip.last;
        c.target.half_size = clip.half;
        return c;
    };
    Canvas whole = canvas();
    draw(whole.target);
    Canvas banded = canvas();
    // The halved limits stand for open ends and leave room to add row offsets without overflow.
    // Splits {24} give two bands, and four splits give five.
    std::vector<int32_t> edges = {INT32_MIN / 2};
    edges.insert(edges.end(), splits);
    edges.push_back(INT32_MAX / 2);
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        // The copied target still points at banded's pixels, so the bands pile up in one picture.
        BlitTarget t = banded.target;
        t.band_first = edges[k];
        t.band_last = edges[k + 1];
        draw(t);
        // The same band again on a fresh canvas, where any changed pixel must be this band's work.
        Canvas alone = canvas();
        BlitTarget a = alone.target;
        a.band_first = edges[k];
        a.band_last = edges[k + 1];
        draw(a);
        const int32_t scale = clip.half ? 2 : 1;
        for (int32_t y = 0; y < buffer_rows; ++y) {
            // At half scale buffer row y stands for full-size row 2y: with a split at 26, row 12
            // (24) falls before it and row 13 (26) after. Even splits keep a buffer row from being
            // shared by two bands.
            const bool inside = y * scale >= edges[k] && y * scale < edges[k + 1];
            for (int32_t x = 0; x < kWidth && !inside; ++x)
                ASSERT_EQ(alone.at(x, y), 0x1111) << "band " << k << " wrote row " << y;
        }
        EXPECT_TRUE(alone.guard_intact());
    }
    // A row that no band drew would still hold the background here and differ from the whole.
    EXPECT_EQ(banded.visible(), whole.visible());
    // Without this a draw that does nothing would pass. No source pixel or palette entry equals
    // 0x1111.
    EXPECT_NE(whole.count(0x1111), kWidth * buffer_rows) << "the draw drew something";
}

// Low byte first, 16 bits a pixel, in steps of 7. Salts 0 to 3 give each image its own remainder
// modulo 7, so no value occurs in two images; the largest, 0x2000 + 5009 * 7 + 3 = 43258, does not
// wrap.
std::vector<uint8_t> numbered_bytes(int32_t pixels, int32_t salt) {
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < pixels; ++i) {
        const uint16_t p = uint16_t(0x2000 + i * 7 + salt);
        bytes.push_back(uint8_t(p & 0xFF));
        bytes.push_back(uint8_t(p >> 8));
    }
    return bytes;
}

TEST(BandClip, EveryTerrainAndRunLengthDrawSplitsIntoBands) {
    const std::vector<uint8_t> diamond = numbered_bytes(256, 0);
    const std::vector<uint8_t> strip_a = numbered_bytes(30 * 24, 1);
    const std::vector<uint8_t> strip_b = numbered_bytes(30 * 40, 2);
    const std::vector<uint8_t> tall = numbered_bytes(30 * 167, 3);  // strip a's bottom-aligned
    // Row y begins with y % 4 zeros, the value given to rle_encode below; the other pixels are 1
    // to 200, so they are never zero and fit in one byte for the indexed picture.
    std::vector<uint16_t> raw(size_t(20) * 30, 0);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = (y % 4); x < 20; ++x)
            raw[size_t(y * 20 + x)] = uint16_t(1 + (x * 5 + y * 3) % 200);
    const std::vector<uint8_t> picture = rle_encode(raw, 20, 30, 0);
    const std::vector<uint8_t> indexed = rle_encode(raw, 20, 30, 0, 1);
    const std::vector<uint8_t> spans = rle_palette_spans(indexed, 20, 30);
    ASSERT_FALSE(spans.empty());
    std::array<uint16_t, 256> palette{};
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = uint16_t(0x4000 + i * 3);

    auto terrain = [](int32_t base, int32_t elevation) {
        TileDrawState s{};
        s.tile_x = 16;
        s.tile_base_row = base;
        s.tile_elevation = elevation;
        return s;
    };
    // The lambdas hold references to the images and palette above, which must outlive this list.
    // Each runs many times, so it builds its draw state afresh on every call.
    const std::vector<std::pair<const char*, Draw>> draws = {
        {"diamond",
         [&](const BlitTarget& t) {
             blit_tile_diamond(t, terrain(21, 0), TerrainDiamond(diamond.data(), 512));
         }},
        {"blended diamond",
         [&](const BlitTarget& t) {
             blit_tile_diamond_blended(t, terrain(19, 0), TerrainDiamond(diamond.data(), 512), 12);
         }},
        {"strip b, both faces",
         [&](const BlitTarget& t) {
             TileDrawState s = terrain(30, 20);
             s.strip_rows = 30;
             blit_tile_strip_b(t, s, {strip_a, 24}, {strip_b, 40});
         }},
        {"strip a, middle columns",
         [&](const BlitTarget& t) {
             TileDrawState s = terrain(31, 22);
             s.strip_rows = 33;
             s.strip_mode = 3;
             blit_tile_strip_a(t, s, {tall, 167}, {strip_a, 24});
         }},
        {"run-length picture",
         [&](const BlitTarget& t) {
             blit_rle(t, 9, 13, RleSprite{20, 30, picture});
         }},
        {"run-length picture from an odd row",
         [&](const BlitTarget& t) {
             blit_rle(t, 10, 5, RleSprite{20, 30, picture});
         }},
        {"palette spans",
         [&](const BlitTarget& t) {
             blit_rle_palette(t, 11, 17, RleSprite{20, 30, indexed, 1, spans.data()},
                              Palette(palette));
         }},
        {"shaded palette runs from an odd row",
         [&](const BlitTarget& t) {
             blit_rle_palette_shaded(t, 12, 3, RleSprite{20, 30, indexed}, Palette(palette), 9);
         }},
    };
    for (const auto& [what, draw] : draws) {
        // Clips starting at 7 and 5 begin inside a band rather than on a split, so both limits
        // have to hold at once: the band below 12 may draw only from row 7 on.
        for (const Clip& clip :
             {Clip{0, kRows, false}, Clip{7, 47, false}, Clip{0, kRows, true}, Clip{5, 52, true}}) {
            expect_bands_make_the_whole(what, draw, clip, {24});
            expect_bands_make_the_whole(what, draw, clip, {12, 26, 30, 44});
        }
    }
}

}  // namespace
