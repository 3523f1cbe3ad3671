#pragma once
// A computer lord's look and strength, by PlayerRecord::ai_lord (his lord number plus 1): the
// keep household gives a new computer lord these, and old saves are brought up to them.
#include <array>
#include <cstdint>

struct LordLook {
    int16_t look;
    int16_t strength_percent;
};

constexpr std::array<LordLook, 18> kComputerLordLooks = {{
    {76, 75},
    {0, 100},
    {10, 50},
    {8, 70},
    {0, 100},
    {5, 200},
    {4, 180},
    {0, 100},
    {6, 90},
    {4, 180},
    {2, 140},
    {7, 80},
    {1, 120},
    {0, 100},
    {3, 160},
    {1, 120},
    {1, 120},
    {2, 140},
}};

// A lord number read from a file may be anything: outside the table he keeps the plain look.
constexpr LordLook computer_lord_look(int32_t ai_lord) {
    return ai_lord >= 0 && ai_lord < int32_t(kComputerLordLooks.size())
               ? kComputerLordLooks[size_t(ai_lord)]
               : LordLook{0, 100};
}
