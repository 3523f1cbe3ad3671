#pragma once
// The one table of square footprints: for every side 0..13 the cells of an n by n footprint, row
// by row from (0, 0), with the picture piece each cell carries in the four view rotations. A
// piece is also the cell's drawing rank: piece 0 is drawn last, nearest the viewer. Placement,
// the site checks, wall drawing, damage and clearing all walk footprints through it.
#include <array>
#include <cstddef>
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

// Where cell (x, y) of an n by n footprint falls in rotation index r's drawing order: each view
// draws from its far corner toward the viewer, one diagonal at a time, and along a diagonal by x.
// Keys of one footprint are distinct and lie in 0 .. (2n - 1) * n - 1.
constexpr int32_t sweep_key(int32_t r, int32_t n, int32_t x, int32_t y) {
    switch (r) {
        case 0:  // diagonals x + y from the highest, then x rising
            return (2 * n - 2 - (x + y)) * n + x;
        case 1:  // diagonals x - y from the lowest, then x rising
            return (x - y + n - 1) * n + x;
        case 2:  // diagonals x + y from the lowest, then x falling
            return (x + y) * n + (n - 1 - x);
        default:  // diagonals x - y from the highest, then x falling
            return (n - 1 - (x - y)) * n + (n - 1 - x);
    }
}

// Each cell is dropped into the slot of its key and the slots are read back in order, so a piece
// is the number of cells drawn before it. Linear in the cells: compilers bound the steps of a
// constant evaluation, and counting every pair over all sides went past that bound.
constexpr FootprintBlock build_block(int32_t n) {
    FootprintBlock block{};
    for (int32_t i = 0; i < n * n; ++i) {
        block[size_t(i)].x = int8_t(i % n);
        block[size_t(i)].y = int8_t(i / n);
    }
    constexpr int32_t kKeys = (2 * kFootprintSides - 1) * kFootprintSides;
    for (int32_t r = 0; r < 4; ++r) {
        std::array<int16_t, kKeys> cell_of_key{};
        cell_of_key.fill(-1);
        for (int32_t i = 0; i < n * n; ++i)
            cell_of_key[size_t(sweep_key(r, n, i % n, i / n))] = int16_t(i);
        int16_t piece = 0;
        for (const int16_t i : cell_of_key) {
            if (i >= 0) block[size_t(i)].piece[size_t(r)] = piece++;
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
