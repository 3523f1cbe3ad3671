#pragma once
// The one table of square footprints: for every side 0..13 the cells of an n by n footprint, row
// by row from (0, 0), with the picture piece each cell carries in the four view rotations. A
// piece is also the cell's drawing rank: piece 0 is drawn last, nearest the viewer. Placement,
// the site checks, wall drawing, damage and clearing all walk footprints through it.
#include <array>
#include <cstdint>

constexpr int32_t kFootprintSides = 14;  // footprint sides 0..13
constexpr int32_t kFootprintCells = (kFootprintSides - 1) * (kFootprintSides - 1);

// One cell of a square footprint and its picture piece for view rotations 0, 2, 4 and 6.
struct FootprintCell {
    int8_t x;
    int8_t y;
    std::array<int16_t, 4> piece;  // by view rotation / 2
};

using FootprintBlock = std::array<FootprintCell, kFootprintCells>;

namespace footprint_detail {

// True when cell a is drawn before cell b in rotation index r: each view draws from its far
// corner toward the viewer, one diagonal at a time.
constexpr bool sorts_before(int32_t r, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    switch (r) {
        case 0:
            return ax + ay != bx + by ? ax + ay > bx + by : ax < bx;
        case 1:
            return ax - ay != bx - by ? ax - ay < bx - by : ax < bx;
        case 2:
            return ax + ay != bx + by ? ax + ay < bx + by : ax > bx;
        default:
            return ax - ay != bx - by ? ax - ay > bx - by : ax > bx;
    }
}

constexpr FootprintBlock build_block(int32_t n) {
    FootprintBlock block{};
    for (int32_t i = 0; i < n * n; ++i) {
        const int32_t x = i % n, y = i / n;
        block[size_t(i)].x = int8_t(x);
        block[size_t(i)].y = int8_t(y);
        for (int32_t r = 0; r < 4; ++r) {
            int16_t piece = 0;
            for (int32_t j = 0; j < n * n; ++j)
                piece = int16_t(piece + sorts_before(r, j % n, j / n, x, y));
            block[size_t(i)].piece[size_t(r)] = piece;
        }
    }
    return block;
}

constexpr std::array<FootprintBlock, kFootprintSides> build_table() {
    std::array<FootprintBlock, kFootprintSides> table{};
    for (int32_t n = 0; n < kFootprintSides; ++n)
        table[size_t(n)] = build_block(n);
    return table;
}

}  // namespace footprint_detail

// Built once by the compiler.
inline constexpr std::array<FootprintBlock, kFootprintSides> footprint_table =
    footprint_detail::build_table();
static_assert(footprint_table[3][0].piece[0] == 8 && footprint_table[3][8].piece[0] == 0);

// The cell of a footprint, or none for a side or index outside the table.
constexpr const FootprintCell* footprint_table_cell(int32_t side, int32_t index) {
    if (side < 0 || side >= kFootprintSides || index < 0 || index >= side * side) return nullptr;
    return &footprint_table[size_t(side)][size_t(index)];
}
