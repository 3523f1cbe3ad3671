#pragma once
// The tables that turn a tile's neighbour mask into a frame of a tile set, and the frame layout
// of the tile sets the refreshers draw from. A neighbour mask has bit 0x80 >> d for direction d
// (N 0x80, NE 0x40, E 0x20, SE 0x10, S 0x08, SW 0x04, W 0x02, NW 0x01), turned to the view
// before it selects a frame, so that the frames are drawn for the unturned view.
#include <array>
#include <bit>
#include <cstdint>

// A frame offset and the number of variants that follow it.
struct EdgePattern {
    uint8_t offset;
    uint8_t variants;
};

// The rows of the edge-pattern table: the masks of each row, closed by 0.
struct EdgePatternRow {
    std::array<uint8_t, 5> masks;
    EdgePattern pattern;
};

// clang-format off
constexpr EdgePatternRow kEdgePatternRows[] = {
    {{1},                  {28, 2}},  // NW corner only
    {{2, 3, 6, 7},         {12, 4}},  // W side
    {{4},                  {26, 2}},  // SW corner only
    {{8, 12, 24, 28},      {8, 4}},   // S side
    {{14, 15, 30, 31},     {22, 2}},  // S and W sides
    {{16},                 {24, 2}},  // SE corner only
    {{32, 48, 96, 112},    {4, 4}},   // E side
    {{56, 60, 120, 124},   {20, 2}},  // E and S sides
    {{64},                 {30, 2}},  // NE corner only
    {{128, 129, 192, 193}, {0, 4}},   // N side
    {{131, 135, 195, 199}, {16, 2}},  // N and W sides
    {{224, 225, 240, 241}, {18, 2}},  // N and E sides
};
// clang-format on

// The frame offsets of masks no row names: few neighbours, and many.
constexpr EdgePattern kEdgeFew = {32, 1};
constexpr EdgePattern kEdgeMany = {33, 1};
constexpr int32_t kEdgePatternFrames = 34;

constexpr std::array<EdgePattern, 256> make_edge_patterns() {
    std::array<EdgePattern, 256> table{};
    for (int32_t m = 0; m < 256; ++m)
        table[size_t(m)] = std::popcount(uint32_t(m)) <= 3 ? kEdgeFew : kEdgeMany;
    for (const EdgePatternRow& row : kEdgePatternRows) {
        for (uint8_t m : row.masks) {
            if (m) table[m] = row.pattern;
        }
    }
    // 0 and the masks above 241 take the last row, whatever their bits.
    table[0] = kEdgeFew;
    for (int32_t m = 242; m < 256; ++m)
        table[size_t(m)] = std::popcount(uint32_t(m)) <= 3 ? kEdgeFew : kEdgeMany;
    return table;
}
inline constexpr std::array<EdgePattern, 256> kEdgePatterns = make_edge_patterns();

// The orthogonal-mask rows of river banks and moat edges. The mask holds the orthogonal
// neighbours that are water (or moat); the row names the sides where land meets the tile: rows
// 0..3 one side (N, E, S, W), row 4 the east and west sides, row 5 the north and south sides.
// Row 6 is the enclosed case, mask 0: a tile in open water (whose diagonal neighbours are all
// water too, so their complement is empty) and, alike, a lone pond tile. Any other mask keeps
// the open-water frame.
constexpr std::array<uint8_t, 7> kOrthogonalMaskRows = {
    0x2a,  // E, S, W water: land to the N
    0x8a,  // N, S, W water: land to the E
    0xa2,  // N, E, W water: land to the S
    0xa8,  // N, E, S water: land to the W
    0x88,  // N and S water: land to the E and W
    0x22,  // E and W water: land to the N and S
    0x00,  // enclosed
};

// The row of an orthogonal mask, or -1.
constexpr int32_t orthogonal_mask_row(uint8_t mask) {
    for (size_t i = 0; i < kOrthogonalMaskRows.size(); ++i) {
        if (kOrthogonalMaskRows[i] == mask) return int32_t(i);
    }
    return -1;
}

// Turns a mask to the view: rotation 0, 2, 4 or 6 turns it left by as many bits.
constexpr uint8_t rotate_mask(uint8_t mask, int32_t rotation) {
    const uint32_t r = uint32_t(rotation) & 7;
    return uint8_t(((uint32_t(mask) << r) | (uint32_t(mask) >> ((8 - r) & 7))) & 0xff);
}

// The frames of one ground kind's blend set in "tile_land_macros": the cells of the large
// images (4 by 4, 3 by 3), eight plain single frames, the cells of the 2 by 2 image, then the
// edge patterns. The singles sit at 25..32 because the low ground of the plain kind (logic2
// 0x02) is drawn from set frames 180..187, that kind's singles.
constexpr int32_t kBlendLarge4 = 0;
constexpr int32_t kBlendLarge3 = 16;
constexpr int32_t kBlendSingles = 25;
constexpr int32_t kBlendSingleVariants = 8;
constexpr int32_t kBlendLarge2 = 33;
constexpr int32_t kBlendEdges = 37;
constexpr int32_t kBlendSetFrames = kBlendEdges + kEdgePatternFrames;

static_assert(kEdgePatterns[0xff].offset == 33 && kEdgePatterns[0].offset == 32);
static_assert(kEdgePatterns[193].offset == 0 && kEdgePatterns[241].variants == 2);
static_assert(rotate_mask(0x80, 2) == 0x02 && rotate_mask(0x01, 6) == 0x40);
