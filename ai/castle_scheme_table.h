#pragma once
// The buildings a lord without a fitting layout wants, by kind in the order he builds them, and
// how many of each he wants. Every lord wants one granary and one trade post.
#include <array>
#include <cstdint>

constexpr int32_t kSchemeKinds = 21;

// Build kinds in priority order: goods yard, house, granary, trade post, barracks2, barracks,
// armoury, brewer, baker, mill, poleturner, fletcher, tanner, blacksmith, armourer, church1, inn,
// engineer's guild, tunneller's guild, stables, church3.
constexpr std::array<int16_t, kSchemeKinds> kSchemeOrder = {
    52, 54, 80, 77, 87, 86, 81, 76, 75, 74, 82, 50, 85, 83, 84, 95, 92, 88, 89, 65, 97};

// By LordNumber - 1, counts in the order above.
// clang-format off
constexpr std::array<std::array<int8_t, kSchemeKinds>, 16> ai_no_layout_scheme = {{
    {{0, 3, 1, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // rat
    {{2, 4, 1, 1, 1, 1, 1, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0}},  // snake
    {{2, 4, 1, 1, 1, 0, 1, 0, 0, 0, 0, 2, 2, 2, 0, 0, 0, 1, 0, 0, 0}},  // pig
    {{3, 5, 1, 1, 1, 1, 1, 3, 0, 0, 2, 2, 1, 2, 1, 2, 2, 1, 0, 0, 0}},  // wolf
    {{3, 8, 1, 1, 0, 1, 0, 0, 4, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},  // haldric
    {{2, 6, 1, 1, 0, 1, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0}},  // caliph
    {{0, 3, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},  // sultan
    {{2, 6, 1, 1, 1, 0, 1, 0, 0, 0, 2, 2, 0, 2, 2, 2, 0, 1, 1, 0, 0}},  // corwenna
    {{3, 7, 1, 1, 1, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2, 0, 2, 1, 0, 2, 1}},  // ostrabend
    {{2, 5, 1, 1, 1, 0, 1, 0, 0, 0, 3, 2, 0, 2, 2, 2, 0, 1, 0, 5, 0}},  // meliant
    {{2, 6, 1, 1, 0, 1, 0, 0, 3, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},  // wazir
    {{3, 7, 1, 1, 1, 1, 1, 2, 2, 1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0}},  // emir
    {{2, 8, 1, 1, 0, 1, 0, 3, 4, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0}},  // quessa
    {{3, 6, 1, 1, 1, 1, 1, 2, 0, 0, 0, 2, 2, 2, 0, 2, 2, 1, 0, 0, 1}},  // sheriff
    {{2, 5, 1, 1, 1, 0, 1, 3, 0, 0, 0, 2, 0, 2, 2, 0, 2, 1, 0, 4, 0}},  // marshal
    {{2, 6, 1, 1, 1, 0, 1, 6, 4, 2, 0, 3, 0, 0, 0, 5, 3, 1, 0, 0, 1}},  // abbot
}};
// clang-format on
