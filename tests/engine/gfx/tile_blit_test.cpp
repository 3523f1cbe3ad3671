#include "engine/gfx/tile_blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/gfx/blend_tables.h"
#include "tests/engine/gfx/blit_canvas.h"

namespace {

// The random picks of the tables of random cases below.
struct Picks {
    explicit Picks(uint32_t seed) : rng(seed) {}
    int32_t operator()(int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(rng);
    }
    // A half-scale target of `rows` rows, clipped at random (its first row in -3 .. first_high)
    // and, one time in three, given a random band.
    void clip_half(BlitTarget& t, int32_t first_high, int32_t rows) {
        Picks& pick = *this;
        t.half_size = true;
        t.first_row = pick(0, 2) == 0 ? pick(-3, first_high) : 0;
        t.last_row = pick(0, 2) == 0 ? pick(0, rows + 10) : rows;
        if (pick(0, 2) == 0) {
            t.band_first = pick(-2, rows);
            t.band_last = pick(t.band_first, rows + 2);
        }
    }
    // The same random clip given to two canvases: the one drawn as wanted and the one to compare.
    void clip_half_alike(Canvas& want, Canvas& got, int32_t first_high, int32_t rows) {
        clip_half(want.target, first_high, rows);
        got.target = want.target;
        got.target.pixels = got.pixels.data();
    }
    // A cell's drawing state on a half-scale canvas of `rows` rows: its column, its elevation and
    // row origin, its diamond's top row (now and then off the canvas; into `top`), its strip's
    // rows as `strip_rows` picks them, and its strip's mode.
    template <class StripRows>
    TileDrawState cell_state(int32_t rows, int32_t& top, const StripRows& strip_rows) {
        Picks& pick = *this;
        TileDrawState s{};
        s.tile_x = pick(0, 19);
        s.tile_elevation = pick(0, 60);
        s.tile_row_origin = pick(-10, 10);
        top = pick(0, 4) == 0 ? pick(-20, rows + 4) : pick(0, std::max(0, rows - 24));
        s.tile_base_row = top + s.tile_elevation - s.tile_row_origin;
        s.strip_rows = strip_rows();
        s.strip_mode = pick(0, 3);
        return s;
    }
    std::mt19937 rng;
};

class TileBlitFormats : public ::testing::TestWithParam<int32_t> {
protected:
    int32_t format() const { return GetParam(); }
    uint16_t white() const { return format() == 0x565 ? 0xFFFF : 0x7FFF; }
};

INSTANTIATE_TEST_SUITE_P(BothFormats, TileBlitFormats, ::testing::Values(0x555, 0x565),
                         [](const auto& info) { return info.param == 0x555 ? "f555" : "f565"; });

std::span<const uint8_t> bytes_of(const std::vector<uint16_t>& v) {
    return {reinterpret_cast<const uint8_t*>(v.data()), v.size() * 2};
}

// Diamond pixels numbered 1..256 in stored order.
std::vector<uint16_t> numbered_diamond() {
    std::vector<uint16_t> d(256);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = uint16_t(i + 1);
    return d;
}

TEST_P(TileBlitFormats, FaceTilesSkipTheKeyOfTheirFormat) {
    const uint16_t key = format() == 0x565 ? 0xF81F : 0x7C1F;
    const uint16_t other_key = format() == 0x565 ? 0x7C1F : 0xF81F;
    std::vector<uint16_t> tile(FACE_TILE_PIXELS, key);
    Canvas c(70, 70, format(), 5);
    blit_face_tile(c.target, FaceTile(tile.data(), FACE_TILE_PIXELS), 2, 1);
    EXPECT_EQ(c.count(5), 70 * 70);

    // The other format's key is an ordinary colour; half size takes (2c, 2r).
    tile[0] = other_key;
    tile[size_t(2 * 64 + 2)] = 7;  // source (2, 2)
    tile[size_t(3 * 64 + 3)] = 8;  // odd row and column: not in the half-size picture
    blit_face_tile(c.target, FaceTile(tile.data(), FACE_TILE_PIXELS), 2, 1);
    EXPECT_EQ(c.at(2, 1), other_key);
    EXPECT_EQ(c.at(5, 4), 8);
    Canvas h(40, 40, format(), 5);
    blit_face_tile_half(h.target, FaceTile(tile.data(), FACE_TILE_PIXELS), 3, 4);
    EXPECT_EQ(h.at(3, 4), other_key);
    EXPECT_EQ(h.at(4, 5), 7);
    EXPECT_EQ(h.count(5), 40 * 40 - 2);
    EXPECT_TRUE(c.guard_intact() && h.guard_intact());
}

TEST_P(TileBlitFormats, FaceTileShadedHalvesEachFieldRoundingDown) {
    std::vector<uint16_t> tile(FACE_TILE_PIXELS, white());
    Canvas c(64, 66, format(), white());
    blit_face_tile_shaded(c.target, FaceTile(tile.data(), FACE_TILE_PIXELS), 0, 0, 16);
    // 31 / 2 = 15 twice gives 30; 565 green 63 / 2 = 31 twice gives 62.
    EXPECT_EQ(c.count(format() == 0x565 ? 0xF7DE : 0x7BDE), 64 * 66);

    Canvas none(64, 66, format(), 3);
    blit_face_tile_shaded(none.target, FaceTile(tile.data(), FACE_TILE_PIXELS), 0, 0, 32);
    EXPECT_EQ(none.count(3), 64 * 66);
    blit_face_tile_shaded(none.target, FaceTile(tile.data(), FACE_TILE_PIXELS), 0, 0, 0);
    EXPECT_EQ(none.count(white()), 64 * 66);
}

TEST_P(TileBlitFormats, DiamondFullSize) {
    const std::vector<uint16_t> d = numbered_diamond();
    Canvas c(32, 18, format(), 0);
    TileDrawState s{};
    s.tile_x = 1;
    s.tile_base_row = 3;
    s.tile_elevation = 4;
    s.tile_row_origin = 2;  // top row 1
    blit_tile_diamond(c.target, s, TerrainDiamond(bytes_of(d).first<512>()));
    EXPECT_EQ(c.count(0), 32 * 18 - 256);
    // Row 0 of the diamond: two pixels at cell columns 14 and 15; row 7: 30 from column 0.
    EXPECT_EQ(c.at(15, 1), 1);
    EXPECT_EQ(c.at(16, 1), 2);
    EXPECT_EQ(c.at(14, 1), 0);
    EXPECT_EQ(c.at(1, 8), 99);
    EXPECT_EQ(c.at(30, 8), 128);
    EXPECT_EQ(c.at(1, 9), 129);  // row 8 is full width too
    EXPECT_EQ(c.at(15, 16), 255);
    EXPECT_EQ(c.at(16, 16), 256);
    EXPECT_TRUE(c.guard_intact());
}

TEST_P(TileBlitFormats, DiamondRowClipOnTopOnlyButNeverPastTheBuffer) {
    const std::vector<uint16_t> d = numbered_diamond();
    const TerrainDiamond diamond(bytes_of(d).first<512>());
    TileDrawState s{};
    s.tile_x = 0;

    // Top at last_row - 1: drawn whole, 15 rows past the clip range.
    Canvas whole(30, 40, format(), 0);
    whole.target.last_row = 20;
    s.tile_base_row = 19;
    blit_tile_diamond(whole.target, s, diamond);
    EXPECT_EQ(whole.count(0), 30 * 40 - 256);
    // Top at last_row: nothing.
    Canvas none(30, 40, format(), 0);
    none.target.last_row = 20;
    s.tile_base_row = 20;
    blit_tile_diamond(none.target, s, diamond);
    EXPECT_EQ(none.count(0), 30 * 40);

    // Near the end of the buffer itself the rows that do not exist are left out.
    Canvas end(30, 20, format(), 0);
    s.tile_base_row = 19;
    blit_tile_diamond(end.target, s, diamond);
    EXPECT_EQ(end.count(0), 30 * 20 - 2);
    blit_tile_diamond_blended(end.target, s, diamond, 16);
    EXPECT_TRUE(end.guard_intact());
}

TEST_P(TileBlitFormats, DiamondHalfSize) {
    // tile_x 100, top 41: rows 21 to 28 get the 64 pixels of the diamond's odd rows.
    const std::vector<uint16_t> d = numbered_diamond();
    Canvas c(66, 34, format(), 0);
    c.target.last_row = 68;
    c.target.half_size = true;
    TileDrawState s{};
    s.tile_x = 100;
    s.tile_base_row = 41;
    blit_tile_diamond(c.target, s, TerrainDiamond(bytes_of(d).first<512>()));
    EXPECT_EQ(c.count(0), 66 * 34 - 64);
    EXPECT_EQ(c.at(50 + 6, 21), 3);  // diamond row 1 starts at column 12 with pixel 3
    EXPECT_EQ(c.at(50 + 7, 21), 5);
    EXPECT_EQ(c.at(50 + 7, 28), 255);  // row 15: columns 14, 15; only 14 is even
    for (int32_t x = 0; x < 66; ++x) {
        EXPECT_EQ(c.at(x, 20), 0);
        EXPECT_EQ(c.at(x, 29), 0);
    }
    EXPECT_TRUE(c.guard_intact());
}

// Every pixel of the diamond, from either row parity. At full size each stored row lands whole;
// at half size pixel (c, y) of the half buffer is the diamond's pixel at column 2c of row 2y,
// and nothing else is written.
TEST_P(TileBlitFormats, DiamondPixelsAtBothSizesFromEitherRowParity) {
    const std::vector<uint16_t> d = numbered_diamond();
    for (const bool half : {true, false})
        for (int32_t top : {40, 41}) {
            const int32_t height = half ? 34 : 68;
            Canvas c(half ? 66 : 132, height, format(), 0);
            c.target.last_row = 68;
            c.target.half_size = half;
            TileDrawState s{};
            s.tile_x = 100;
            s.tile_base_row = top;
            blit_tile_diamond(c.target, s, TerrainDiamond(bytes_of(d).first<512>()));
            Canvas expected(c.width, height, format(), 0);
            size_t at = 0;
            for (int32_t r = 0; r < 16; ++r) {
                const int32_t start = r < 8 ? 14 - 2 * r : 2 * (r - 8);
                const int32_t count = r < 8 ? 4 * r + 2 : 30 - 4 * (r - 8);
                for (int32_t i = 0; i < count; ++i) {
                    const int32_t column = 100 + start + i, y = top + r;
                    if (!half) {
                        expected.at(column, y) = d[at + size_t(i)];
                    } else if (column % 2 == 0 && y % 2 == 0) {
                        expected.at(column / 2, y / 2) = d[at + size_t(i)];
                    }
                }
                at += size_t(count);
            }
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < c.width; ++x)
                    ASSERT_EQ(c.at(x, y), expected.at(x, y))
                        << half << " " << top << ": " << x << ", " << y;
            EXPECT_TRUE(c.guard_intact());
        }
}

// A half-scale diamond drawn from its half form is the diamond drawn from its pixels, from
// either row parity, in any column, clip and band and against the buffer's foot; a form made for
// the other parity is not used.
TEST(TileBlitDiamonds, HalfFormsDrawWhatTheDiamondsDraw) {
    Picks pick(16);
    for (int32_t round = 0; round < 3000; ++round) {
        std::vector<uint16_t> d(256);
        for (uint16_t& p : d)
            p = uint16_t(pick(1, 0xFFFF));
        const TerrainDiamond diamond(bytes_of(d).first<512>());
        const int32_t width = pick(15, 30), height = pick(1, 20), rows = 2 * height;
        TileDrawState s{};
        s.tile_x = pick(0, 2 * (width - 15) + 1);
        s.tile_row_origin = pick(-20, 20);
        const int32_t top = pick(-18, rows + 2);
        s.tile_base_row = top - s.tile_row_origin;
        const int32_t parity = pick(0, 5) == 0 ? (top & 1) ^ 1 : top & 1;
        const std::vector<uint8_t> form = diamond_half_form(diamond, parity);
        Canvas want(width, height, 0x565, 0), got(width, height, 0x565, 0);
        pick.clip_half_alike(want, got, rows, rows);
        BlitTarget& w = want.target;
        blit_tile_diamond(w, s, diamond);
        blit_tile_diamond_from_form(got.target, s, diamond, form.data());
        ASSERT_EQ(got.visible(), want.visible())
            << "round " << round << ": top " << top << " parity " << parity << " column "
            << s.tile_x << " clip " << w.first_row << ".." << w.last_row << " band " << w.band_first
            << ".." << w.band_last << " height " << height;
        ASSERT_TRUE(got.guard_intact()) << "round " << round;
    }
}

TEST_P(TileBlitFormats, DiamondBlended) {
    std::vector<uint16_t> d(256, white());
    Canvas c(30, 16, format(), white());
    TileDrawState s{};
    blit_tile_diamond_blended(c.target, s, TerrainDiamond(bytes_of(d).first<512>()), 16);
    EXPECT_EQ(c.count(format() == 0x565 ? 0xF7DE : 0x7BDE), 256);
    EXPECT_EQ(c.count(white()), 30 * 16 - 256);
}

// The masked diamond keeps the wall under key pixels and darkens the others, in both zooms.
TEST_P(TileBlitFormats, DiamondMaskedSkipsTheKeyAndDarkens) {
    const uint16_t key = colour_key_for(format());
    const uint16_t half_white = format() == 0x565 ? 0x7BEF : 0x3DEF;
    std::vector<uint16_t> d(256, white());
    for (size_t i = 0; i < d.size(); i += 2)
        d[i] = key;
    const uint16_t wall = 0x0421;
    struct Case {
        int32_t level;
        bool half;
        uint16_t drawn;
        int32_t count;
    };
    for (const Case& k : {Case{0, false, white(), 128}, Case{16, false, half_white, 128},
                          Case{32, false, 0, 128}, Case{16, true, half_white, 0}}) {
        Canvas c(30, 16, format(), wall);
        c.target.half_size = k.half;
        TileDrawState s{};
        blit_tile_diamond_masked(c.target, s, TerrainDiamond(bytes_of(d).first<512>()), k.level);
        // Half size takes the even pixels of the even rows, all of them key pixels here.
        EXPECT_EQ(c.count(k.drawn), k.count) << k.level << " " << k.half;
        EXPECT_EQ(c.count(key), 0);
        EXPECT_EQ(c.count(wall), 30 * 16 - k.count) << k.level << " " << k.half;
        EXPECT_TRUE(c.guard_intact());
    }
}

// Strip images whose pixels are tag + row number.
std::vector<uint16_t> strip_image(int32_t rows, uint16_t tag) {
    std::vector<uint16_t> v;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t i = 0; i < STRIP_ROW_PIXELS; ++i)
            v.push_back(uint16_t(tag + r));
    return v;
}

TEST_P(TileBlitFormats, StripModesChooseTheirColumns) {
    const std::vector<uint16_t> a = strip_image(20, 1000);
    struct Case {
        int32_t mode;
        int32_t first_column;
        int32_t last_column;
    };
    for (const Case& k : {Case{0, 0, 29}, Case{1, 14, 29}, Case{2, 0, 15}, Case{3, 14, 15}}) {
        Canvas c(30, 30, format(), 0);
        TileDrawState s{};
        s.tile_base_row = -9;  // strip starts at row 0
        s.strip_rows = 1;
        s.strip_mode = k.mode;
        blit_tile_strip_b(c.target, s, {bytes_of(a), 20}, {bytes_of(a), 20});
        EXPECT_EQ(s.strip_rows, 0);
        for (int32_t x = 0; x < 30; ++x) {
            const bool drawn = x >= k.first_column && x <= k.last_column;
            const int32_t y = std::min(x / 2, 14 - x / 2);  // the chevron
            EXPECT_EQ(c.at(x, y), drawn ? 1000 : 0) << k.mode << " " << x;
        }
        EXPECT_EQ(c.count(0), 30 * 30 - (k.last_column - k.first_column + 1));
    }
}

TEST_P(TileBlitFormats, StripSourceRows) {
    // 20 rows, A 17 rows high (10 strip rows of its own), B 160 rows.
    const std::vector<uint16_t> a = strip_image(17, 1000);
    const std::vector<uint16_t> b = strip_image(160, 2000);
    auto draw = [&](bool strip_a, int32_t mode) {
        Canvas c(30, 40, format(), 0);
        TileDrawState s{};
        s.tile_base_row = 20;
        s.tile_elevation = 20;
        s.tile_row_origin = -9;  // strip starts at row 0
        s.strip_rows = 20;
        s.strip_mode = mode;
        (strip_a ? blit_tile_strip_a : blit_tile_strip_b)(c.target, s, {bytes_of(a), 17},
                                                          {bytes_of(b), 160});
        EXPECT_EQ(s.strip_rows, 0);
        std::vector<uint16_t> rows;  // column 0 holds pair 0 of strip row k at row k
        for (int32_t k = 0; k < 20; ++k)
            rows.push_back(mode == 0 ? c.at(0, k) : c.at(14, k + 7));
        return rows;
    };
    std::vector<uint16_t> expect_b, expect_a, expect_a3;
    for (uint16_t k = 0; k < 20; ++k) {
        expect_b.push_back(k < 10 ? 1000 + k : 2000 + k - 10);
        expect_a.push_back(k < 10 ? 1000 + k : 2000 + 140 + k);
        // Mode 3 takes A's rows 8 higher: the first eight have no row and are not drawn.
        expect_a3.push_back(k < 8 ? 0 : k < 10 ? 1000 + k - 8 : 2000 + 140 + k);
    }
    EXPECT_EQ(draw(false, 0), expect_b);
    EXPECT_EQ(draw(true, 0), expect_a);
    EXPECT_EQ(draw(true, 3), expect_a3);

    // When A covers every row left, all come from A's bottom: row 160 - elevation + k.
    const std::vector<uint16_t> tall = strip_image(167, 3000);
    Canvas c(30, 40, format(), 0);
    TileDrawState s{};
    s.tile_elevation = 150;
    s.tile_base_row = 150 - 9;
    s.strip_rows = 4;
    blit_tile_strip_a(c.target, s, {bytes_of(tall), 167}, {bytes_of(tall), 167});
    EXPECT_EQ(c.at(0, 0), 3010);
    EXPECT_EQ(c.at(0, 3), 3013);
}

TEST_P(TileBlitFormats, StripClipsAndHalfSize) {
    const std::vector<uint16_t> a = strip_image(40, 1000);
    // Top clip drops strip rows above the range; the bottom clip cuts the chevron tops at the
    // range's end, and the buffer's end stops the chevrons that reach below it.
    Canvas c(30, 12, format(), 0);
    c.target.first_row = 2;
    TileDrawState s{};
    s.tile_base_row = -9;
    s.strip_rows = 30;
    blit_tile_strip_b(c.target, s, {bytes_of(a), 40}, {bytes_of(a), 40});
    EXPECT_EQ(s.strip_rows, 0);
    EXPECT_EQ(c.at(0, 2), 1002);
    EXPECT_EQ(c.at(0, 11), 1011);
    EXPECT_EQ(c.at(0, 1), 0);
    EXPECT_TRUE(c.guard_intact());

    // Half size: the first pixel of each pair on even full-size rows, at column tile_x / 2 + pair.
    Canvas h(20, 10, format(), 0);
    h.target.last_row = 20;
    h.target.half_size = true;
    TileDrawState t{};
    t.tile_x = 5;
    t.tile_base_row = -9;
    t.strip_rows = 2;
    t.strip_mode = 1;
    blit_tile_strip_b(h.target, t, {bytes_of(a), 40}, {bytes_of(a), 40});
    // Pair 14 of row 0 lands on full row 0; pair 13 of row 1 on full row 2; pair 12 of row 0 too.
    EXPECT_EQ(h.at(2 + 14, 0), 1000);
    EXPECT_EQ(h.at(2 + 13, 1), 1001);
    EXPECT_EQ(h.at(2 + 12, 1), 1000);
    EXPECT_EQ(h.at(2 + 13, 0), 0);
    EXPECT_TRUE(h.guard_intact());

    // Nothing to draw still leaves strip_rows at 0.
    TileDrawState n{};
    n.strip_rows = -3;
    blit_tile_strip_a(h.target, n, {bytes_of(a), 40}, {bytes_of(a), 40});
    EXPECT_EQ(n.strip_rows, 0);
}

// Every pixel of a strip against the chevron rule itself: strip row k's pair p lands
// min(p, 14 - p) rows below row k; at half scale only pairs on even rows are drawn, their first
// pixel at column tile_x / 2 + p. Swept over the modes, both parities of the start row and of
// tile_x, the top clip, the range's end and the buffer's foot.
TEST_P(TileBlitFormats, StripPixelsFollowTheChevronInEveryModeClipAndScale) {
    constexpr int32_t kRows = 60;
    std::vector<uint16_t> a;  // every pixel different: 1 + row * 30 + column
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t i = 0; i < STRIP_ROW_PIXELS; ++i)
            a.push_back(uint16_t(1 + r * STRIP_ROW_PIXELS + i));
    for (int32_t mode = 0; mode < 4; ++mode)
        for (const bool half : {false, true})
            for (int32_t start = -3; start <= 4; ++start)
                for (const int32_t n : {1, 6, 13})
                    for (const int32_t height : {9, 30})
                        for (const int32_t first_row : {0, 3}) {
                            const int32_t tile_x = half ? 3 + (start & 1) : 2;
                            Canvas c(40, height, format(), 0);
                            c.target.half_size = half;
                            c.target.first_row = first_row;
                            c.target.last_row = half ? 2 * height - 2 : height - 2;
                            TileDrawState s{};
                            s.tile_x = tile_x;
                            s.tile_base_row = start - 9;
                            s.strip_rows = n;
                            s.strip_mode = mode;
                            blit_tile_strip_b(c.target, s, {bytes_of(a), kRows},
                                              {bytes_of(a), kRows});

                            Canvas want(40, height, format(), 0);
                            const int32_t first_pair = mode == 1 || mode == 3 ? 7 : 0;
                            const int32_t last_pair = mode == 2 || mode == 3 ? 7 : 14;
                            for (int32_t k = std::max(0, first_row - start);
                                 k < std::min(n, c.target.last_row - start); ++k)
                                for (int32_t p = first_pair; p <= last_pair; ++p) {
                                    const int32_t y = start + k + std::min(p, 14 - p);
                                    const uint16_t* pair = &a[size_t(k * STRIP_ROW_PIXELS + 2 * p)];
                                    if (!half && y < height) {
                                        want.at(tile_x + 2 * p, y) = pair[0];
                                        want.at(tile_x + 2 * p + 1, y) = pair[1];
                                    } else if (half && y % 2 == 0 && y / 2 < height) {
                                        want.at(tile_x / 2 + p, y / 2) = pair[0];
                                    }
                                }
                            ASSERT_EQ(c.visible(), want.visible())
                                << "mode " << mode << " half " << half << " start " << start
                                << " rows " << n << " height " << height << " first " << first_row;
                            ASSERT_TRUE(c.guard_intact());
                        }
}

// Both strip blitters against a pixel-by-pixel drawing of the strip, over seeded random strips:
// every mode and scale, images short or long (some with fewer bytes than rows), strips shorter
// and longer than the chevron, start rows of either parity, top clips raised to odd rows, range
// ends and buffer feet cutting the chevrons.
// The rows a strip takes from its first image are its first rows, as many as the image holds
// below its last seven: by its height and by its bytes.
TEST(TileBlitStrips, TheFirstImageGivesTheRowsItHolds) {
    const struct {
        int32_t height, stored;
    } cases[] = {{0, 0}, {5, 5}, {7, 7}, {8, 8}, {20, 20}, {20, 9}, {20, 30}};
    for (const auto& k : cases) {
        const std::vector<uint16_t> a = strip_image(k.stored, 1000);
        const StripImage first{bytes_of(a), k.height}, none{};
        Canvas c(30, 48, 0x565, 0);
        TileDrawState s{};
        s.tile_base_row = -9;  // strip row k's pair 0 lands on row k
        s.strip_rows = 40;
        blit_tile_strip_b(c.target, s, first, none);
        int32_t drawn = 0;
        while (drawn < 40 && c.at(0, drawn) != 0)
            ++drawn;
        EXPECT_EQ(strip_b_rows_from_first_image(first), drawn)
            << "height " << k.height << ", " << k.stored << " rows stored";
    }
}

TEST(TileBlitStrips, RandomStripsMatchAPixelByPixelDrawing) {
    Picks pick(26);
    struct Image {
        std::vector<uint16_t> pixels;
        int32_t height;
        StripImage view() const { return {bytes_of(pixels), height}; }
        int32_t rows() const { return std::min(height, int32_t(pixels.size()) / STRIP_ROW_PIXELS); }
    };
    auto image = [&](int32_t height) {
        Image i{{}, height};
        const int32_t stored = std::max(0, pick(0, 3) == 0 ? height - pick(0, 4) : height);
        for (int32_t n = 0; n < stored * STRIP_ROW_PIXELS; ++n)
            i.pixels.push_back(uint16_t(pick(1, 0xFFFF)));
        return i;
    };
    for (int32_t round = 0; round < 3000; ++round) {
        const bool strip_a = pick(0, 1) == 1, half = pick(0, 1) == 1;
        const int32_t mode = pick(0, 3);
        const Image a = image(pick(0, 3) == 0 ? pick(0, 9) : pick(7, 40));
        const Image b = image(pick(0, 3) == 0 ? pick(0, 20) : 160);
        const int32_t height = pick(1, 40), rows = half ? 2 * height : height;
        const int32_t tile_x = half ? pick(0, 19) : pick(0, 10);
        const int32_t start = pick(-12, rows + 4);
        const int32_t n = pick(0, 3) == 0 ? pick(-2, 60) : pick(1, 9);
        TileDrawState s{};
        s.tile_x = tile_x;
        s.tile_elevation = pick(0, 200);
        s.tile_row_origin = pick(-20, 20);
        s.tile_base_row = start - 9 + s.tile_elevation - s.tile_row_origin;
        s.strip_rows = n;
        s.strip_mode = mode;
        Canvas c(half ? 24 : 40, height, 0x565, 0);
        c.target.half_size = half;
        c.target.first_row = pick(0, 2) == 0 ? pick(-3, 4) : pick(0, rows);
        c.target.last_row = pick(0, rows + 10);
        (strip_a ? blit_tile_strip_a : blit_tile_strip_b)(c.target, s, a.view(), b.view());
        ASSERT_EQ(s.strip_rows, 0);

        // Strip row k's image and row, or nothing where the image lacks the row.
        const int32_t first_k = std::max(0, std::max(c.target.first_row, 0) - start);
        const int32_t end_k =
            std::min<int64_t>(n, std::min(c.target.last_row, rows) - int64_t(start));
        const int32_t a_rows = a.height - 7, from_bottom = 160 - s.tile_elevation;
        auto source = [&](int32_t k) -> const uint16_t* {
            const Image* from = &a;
            int32_t row = k;
            if (!strip_a) {
                if (k >= a_rows) from = &b, row = k - a_rows;
            } else if (a_rows >= end_k) {
                row = k + from_bottom + (mode == 3 ? -8 : 0);
            } else if (k < a_rows) {
                row = k + (mode == 3 ? -8 : 0);
            } else {
                from = &b, row = k + from_bottom;
            }
            if (row < 0 || row >= from->rows()) return nullptr;
            return &from->pixels[size_t(row) * STRIP_ROW_PIXELS];
        };
        Canvas want(c.width, height, 0x565, 0);
        const int32_t first_pair = mode == 1 || mode == 3 ? 7 : 0;
        const int32_t last_pair = mode == 2 || mode == 3 ? 7 : 14;
        for (int32_t k = first_k; k < end_k; ++k) {
            const uint16_t* row = source(k);
            if (row == nullptr) continue;
            for (int32_t p = first_pair; p <= last_pair; ++p) {
                const int32_t y = start + k + std::min(p, 14 - p);
                if (!half && y < height) {
                    want.at(tile_x + 2 * p, y) = row[2 * p];
                    want.at(tile_x + 2 * p + 1, y) = row[2 * p + 1];
                } else if (half && y % 2 == 0 && y / 2 < height) {
                    want.at(tile_x / 2 + p, y / 2) = row[2 * p];
                }
            }
        }
        ASSERT_EQ(c.visible(), want.visible())
            << "round " << round << ": strip_" << (strip_a ? "a" : "b") << " mode " << mode
            << " half " << half << " start " << start << " rows " << n << " height " << height
            << " clip " << c.target.first_row << ".." << c.target.last_row << " a " << a.height
            << "/" << a.rows() << " b " << b.height << "/" << b.rows() << " elevation "
            << s.tile_elevation;
        ASSERT_TRUE(c.guard_intact()) << "round " << round;
    }
}

// A half-scale strip drawn from its first image's half form is the strip drawn from the images,
// whatever the strip's length (laid out at compile time or not), rows, first row's parity, clip,
// band and place against the buffer's foot, and however few rows the first image holds; a form
// made for the other parity, or a strip running into its second image, is drawn from the images.
TEST(TileBlitStrips, HalfFormsDrawWhatTheImagesDraw) {
    Picks pick(90);
    auto image = [&](int32_t height, int32_t stored) {
        std::vector<uint16_t> pixels;
        for (int32_t n = 0; n < std::max(0, stored) * STRIP_ROW_PIXELS; ++n)
            pixels.push_back(uint16_t(pick(1, 0xFFFF)));
        return std::pair{pixels, height};
    };
    for (int32_t round = 0; round < 4000; ++round) {
        const int32_t a_height = pick(0, 5) == 0 ? pick(0, 9) : pick(7, 40);
        const auto a = image(a_height, pick(0, 2) == 0 ? a_height - pick(0, 30) : a_height);
        const auto b = image(pick(0, 40), pick(0, 40));
        const StripImage first{bytes_of(a.first), a.second}, second{bytes_of(b.first), b.second};
        const int32_t height = pick(1, 40), rows = 2 * height;
        TileDrawState s{};
        s.tile_x = pick(0, 19);
        s.tile_elevation = pick(0, 200);
        s.tile_row_origin = pick(-20, 20);
        const int32_t start =
            pick(0, 4) == 0 ? pick(-12, rows + 4) : pick(0, std::max(0, rows - 10));
        s.tile_base_row = start - 9 + s.tile_elevation - s.tile_row_origin;
        s.strip_rows = pick(0, 4) == 0 ? pick(-2, 60) : pick(1, 20);
        s.strip_mode = pick(0, 3);
        const int32_t parity = pick(0, 5) == 0 ? (start & 1) ^ 1 : start & 1;
        const std::vector<uint8_t> form = strip_half_form(first, parity);
        Canvas want(24, height, 0x565, 0), got(24, height, 0x565, 0);
        pick.clip_half_alike(want, got, 4, rows);
        BlitTarget& w = want.target;
        const int32_t n = s.strip_rows;
        TileDrawState t = s;
        blit_tile_strip_b(w, s, first, second);
        blit_tile_strip_b_from_form(got.target, t, first, second, form.data());
        ASSERT_EQ(t.strip_rows, 0);
        ASSERT_EQ(got.visible(), want.visible())
            << "round " << round << ": mode " << s.strip_mode << " start " << start << " rows " << n
            << " parity " << parity << " height " << height << " clip " << w.first_row << ".."
            << w.last_row << " band " << w.band_first << ".." << w.band_last << " a " << a.second
            << "/" << a.first.size() / STRIP_ROW_PIXELS;
        ASSERT_TRUE(got.guard_intact()) << "round " << round;
    }
}

// A tile's diamond and strip drawn at half scale in one call are what the diamond's and the
// strip's own calls draw from the same forms, whatever the column, the elevation, the strip's
// rows and mode, the clip, the band and the place against the buffer's foot; where either of them
// would not be drawn from its form (a form of the other parity, a strip running into its second
// image, an edge of the clip or band) the call draws nothing and says so.
TEST(TileBlitCells, OneCallDrawsTheDiamondAndStripAsTheirOwnCallsOrNothing) {
    Picks pick(7);
    int32_t drawn = 0, refused = 0;
    for (int32_t round = 0; round < 4000; ++round) {
        std::vector<uint16_t> d(256);
        for (uint16_t& p : d)
            p = uint16_t(pick(1, 0xFFFF));
        const TerrainDiamond diamond(bytes_of(d).first<512>());
        auto image = [&](int32_t height) {
            std::vector<uint16_t> pixels(size_t(std::max(0, height)) * STRIP_ROW_PIXELS);
            for (uint16_t& p : pixels)
                p = uint16_t(pick(1, 0xFFFF));
            return std::pair{pixels, height};
        };
        const auto a = image(pick(0, 5) == 0 ? pick(0, 9) : pick(7, 30));
        const auto b = image(pick(0, 30));
        const StripImage first{bytes_of(a.first), a.second}, second{bytes_of(b.first), b.second};
        const int32_t height = pick(1, 40), rows = 2 * height;
        int32_t top = 0;
        TileDrawState s = pick.cell_state(rows, top, [&] {
            return pick(0, 5) == 0 ? 0 : pick(0, 4) == 0 ? pick(-2, 40) : pick(1, 12);
        });
        auto parity = [&](int32_t row) { return pick(0, 7) == 0 ? (row & 1) ^ 1 : row & 1; };
        const std::vector<uint8_t> diamond_form = diamond_half_form(diamond, parity(top));
        const std::vector<uint8_t> strip_form = strip_half_form(first, parity(top + 9));
        Canvas want(28, height, 0x565, 0), got(28, height, 0x565, 0);
        pick.clip_half_alike(want, got, 4, rows);
        BlitTarget& w = want.target;
        const int32_t n = s.strip_rows;
        TileDrawState t = s;
        const bool one_call = blit_tile_cell_from_half_forms(got.target, t, diamond_form.data(),
                                                             n > 0 ? strip_form.data() : nullptr);
        const std::string what = "round " + std::to_string(round) + ": top " + std::to_string(top) +
                                 " rows " + std::to_string(n) + " clip " +
                                 std::to_string(w.first_row) + ".." + std::to_string(w.last_row) +
                                 " band " + std::to_string(w.band_first) + ".." +
                                 std::to_string(w.band_last) + " height " + std::to_string(height);
        ASSERT_TRUE(got.guard_intact()) << what;
        if (!one_call) {
            ++refused;
            ASSERT_EQ(got.visible(), Canvas(28, height, 0x565, 0).visible()) << what;
            continue;
        }
        ++drawn;
        blit_tile_diamond_from_form(w, s, diamond, diamond_form.data());
        blit_tile_strip_b_from_form(w, s, first, second, strip_form.data());
        ASSERT_EQ(t.strip_rows, 0) << what;
        ASSERT_EQ(got.visible(), want.visible()) << what;
    }
    // Both answers were met often enough for the comparison to mean something.
    EXPECT_GT(drawn, 500);
    EXPECT_GT(refused, 500);
}

// A cell drawn from its cell form is what the diamond's and the strip's own calls draw from the
// images, whatever the column, the elevation, the strip's rows (up to and past the rows its first
// image holds) and mode, the clip, the band and the place against the buffer's foot. It is drawn
// whenever the one call from the two forms draws the cell and the state is the form's, and
// across the band's edge as well, unless the clip cuts the diamond or the strip short; otherwise
// nothing is written. Forms of parities that do not fit, and strips running into their second
// image, make no cell form.
TEST(TileBlitCells, ACellFormDrawsWhatTheDiamondAndStripCallsDraw) {
    Picks pick(11);
    int32_t drawn = 0, refused = 0, no_form = 0, across_band = 0;
    for (int32_t round = 0; round < 8000; ++round) {
        std::vector<uint16_t> d(256);
        for (uint16_t& p : d)
            p = uint16_t(pick(1, 0xFFFF));
        const TerrainDiamond diamond(bytes_of(d).first<512>());
        // Now and then a first image holding more rows than a cell form draws.
        const int32_t a_height = pick(0, 5) == 0   ? pick(0, 9)
                                 : pick(0, 3) == 0 ? pick(24, 30)
                                                   : pick(7, 30);
        std::vector<uint16_t> a(
            size_t(std::max(0, pick(0, 3) == 0 ? a_height - pick(0, 20) : a_height)) *
            STRIP_ROW_PIXELS);
        for (uint16_t& p : a)
            p = uint16_t(pick(1, 0xFFFF));
        const StripImage first{bytes_of(a), a_height};
        const int32_t height = pick(1, 40), rows = 2 * height;
        int32_t top = 0;
        TileDrawState s = pick.cell_state(rows, top, [&] {
            return pick(0, 5) == 0   ? 0
                   : pick(0, 4) == 0 ? pick(-2, 40)
                   : pick(0, 3) == 0 ? pick(13, 23)
                                     : pick(1, 12);
        });
        auto parity = [&](int32_t row) { return pick(0, 9) == 0 ? (row & 1) ^ 1 : row & 1; };
        const std::vector<uint8_t> diamond_form = diamond_half_form(diamond, parity(top));
        const std::vector<uint8_t> strip_form = strip_half_form(first, parity(top + 9));
        const uint8_t* strip = s.strip_rows > 0 ? strip_form.data() : nullptr;
        // Now and then a form made for another strip than the state's, or with another tag.
        const int32_t form_mode = pick(0, 9) == 0 ? pick(0, 3) : s.strip_mode;
        const int32_t form_rows = pick(0, 9) == 0 ? pick(0, 12) : s.strip_rows;
        const int32_t tag = 7, form_tag = pick(0, 19) == 0 ? pick(0, 6) : tag;
        const std::vector<uint8_t> cell_form = tile_cell_half_form(
            diamond_form.data(), strip_form.data(), form_mode, form_rows, form_tag);
        Canvas want(28, height, 0x565, 0), got(28, height, 0x565, 0);
        pick.clip_half_alike(want, got, 4, rows);
        const BlitTarget& w = want.target;
        TileDrawState t = s;
        const int32_t asked = s.strip_rows;
        const bool one_call = blit_tile_cell_from_half_forms(w, s, diamond_form.data(), strip);
        const bool from_cell_form = blit_tile_cell_from_cell_form(
            half_cell_window(got.target), t, cell_form.empty() ? nullptr : cell_form.data(), tag);
        const int32_t n = std::max(0, form_rows), rows_asked = std::max(0, asked), start = top + 9;
        const int32_t held = strip_b_rows_from_first_image(first);
        const std::string what =
            "round " + std::to_string(round) + ": top " + std::to_string(top) + " rows " +
            std::to_string(asked) + "/" + std::to_string(form_rows) + " mode " +
            std::to_string(t.strip_mode) + "/" + std::to_string(form_mode) + " clip " +
            std::to_string(w.first_row) + ".." + std::to_string(w.last_row) + " band " +
            std::to_string(w.band_first) + ".." + std::to_string(w.band_last) + " height " +
            std::to_string(height) + " a " + std::to_string(a_height) + "/" +
            std::to_string(a.size() / STRIP_ROW_PIXELS);
        ASSERT_TRUE(got.guard_intact()) << what;
        // A form made for strips of n rows draws those that draw the same rows of the first image.
        const bool same_strip =
            form_tag == tag &&
            (n == 0 ? rows_asked == 0
                    : rows_asked > 0 && std::min(rows_asked, held) == std::min(n, held) &&
                          n <= a_height - 7 && form_mode == t.strip_mode);
        // The one call from the two forms refuses a cell across the band's edge; the cell form
        // draws it while the clip holds the diamond's top and the strip's rows.
        const RowRange clip = clip_rows(w, true);
        const bool in_clip = top >= clip.first && top < clip.last &&
                             (rows_asked == 0 || start + rows_asked < clip.last);
        // The forms' parities (the strip form's head word after its rows) are the rows', and the
        // strip does not run into its second image.
        const bool form_fits = diamond_form[0] == (top & 1) && rows_asked <= a_height - 7 &&
                               (rows_asked == 0 || int32_t(strip_form[4]) == ((top + 9) & 1));
        if (same_strip && in_clip && (one_call || form_fits)) {
            // Past 16 drawn rows there is no cell form.
            if (cell_form.empty()) {
                ASSERT_GT(std::min(n, held), 16) << what;
                ++no_form;
                continue;
            }
            ASSERT_TRUE(from_cell_form) << what;
        }
        if (!from_cell_form) {
            ++refused;
            ASSERT_EQ(got.visible(), Canvas(28, height, 0x565, 0).visible()) << what;
            ASSERT_EQ(t.strip_rows, asked) << what;
            continue;
        }
        ++drawn;
        ASSERT_TRUE(same_strip && in_clip) << what;
        ASSERT_EQ(t.strip_rows, 0) << what;
        if (!one_call) ++across_band;
        // What pass 1 draws for the cell: the diamond, then the strip, from the images.
        Canvas plain(28, height, 0x565, 0);
        plain.target = w;
        plain.target.pixels = plain.pixels.data();
        TileDrawState u = t;
        u.strip_rows = asked;
        blit_tile_diamond(plain.target, u, diamond);
        blit_tile_strip_b(plain.target, u, first, StripImage{});
        ASSERT_EQ(got.visible(), plain.visible()) << what;
        if (one_call) {
            ASSERT_EQ(got.visible(), want.visible()) << what;
        }
    }
    // Each answer was met often enough for the comparison to mean something.
    EXPECT_GT(drawn, 800);
    EXPECT_GT(refused, 800);
    EXPECT_GT(no_form, 10);
    EXPECT_GT(across_band, 100);
}

TEST(TileBlitDeathTest, TilesOutsideTheBufferAreRefused) {
    const std::vector<uint16_t> d = numbered_diamond();
    Canvas c(40, 20, 0x565, 0);
    TileDrawState s{};
    s.tile_x = 11;  // 11 + 30 > 40
    EXPECT_DEBUG_DEATH(blit_tile_diamond(c.target, s, TerrainDiamond(bytes_of(d).first<512>())),
                       "outside");
    std::vector<uint16_t> tile(FACE_TILE_PIXELS, 1);
    EXPECT_DEBUG_DEATH(blit_face_tile(c.target, FaceTile(tile.data(), FACE_TILE_PIXELS), 0, 0),
                       "outside");
    EXPECT_EQ(c.count(0), 40 * 20);
    EXPECT_TRUE(c.guard_intact());
}

}  // namespace
