#include "structures/farm_fields.h"

int16_t wheat_farm_stage(std::span<const uint8_t> crops) {
    int32_t ones = 0, growing = 0, ripe = 0, bare = 0, ploughed = 0, stubble = 0;
    for (const uint8_t c : crops) {
        if (c == 1)
            ++ones;
        else if (c >= 11 && c <= 100)
            ++growing;
        else if (c >= 102 && c <= 119)
            ++stubble;
        else if (c == 120)
            ++ploughed;
        else if (c == 121)
            ++ripe;
        else if (c == 0 || c >= 128)
            ++bare;
    }
    if (ripe >= 4) return 8;
    if (growing > 11 || (growing > 0 && ploughed > 0)) return 6;
    if (ripe > 0) return 8;
    if (bare > 0 || stubble > 0 || ploughed > 0) return 3;
    if (ones > 0) return 5;
    return 2;
}

int16_t hops_farm_stage(std::span<const uint8_t> crops) {
    int32_t mature = 0, high = 0, bare = 0;
    for (const uint8_t c : crops) {
        if (c > 13 && c < 28) ++mature;
        if (c > 80) ++high;
        if (c < 2) ++bare;
    }
    if (mature >= 6 || (mature > 0 && high > 0)) return 5;
    if (bare > 0) return 3;
    return 2;
}

int32_t wheat_field_picture(int32_t crop, int32_t tile_random) {
    int32_t base = 0;
    if (crop == 1)
        base = 4;
    else if (crop >= 2 && crop <= 4)
        base = 8;
    else if (crop >= 5 && crop <= 7)
        base = 12;
    else if (crop >= 8 && crop <= 10)
        base = 16;
    else if (crop >= 11 && crop <= 100)
        base = 20;
    else if (crop == 101)
        base = 28;
    else if (crop >= 102 && crop <= 119)
        base = 32;
    else if (crop == 120)
        base = 24;
    else if (crop == 121)
        base = 36;
    // Ripe wheat stands even; the tile's random look shows on every other stage.
    const bool even = crop >= 121 && crop <= 127;
    return base + (even ? 0 : (tile_random & 3));
}

int32_t hops_field_picture(int32_t crop, int32_t tile_random) {
    int32_t e = 0;
    if (crop >= 2 && crop <= 13)
        e = (crop - 2) / 2 + 1;
    else if (crop >= 14 && crop <= 27)
        e = 7;
    else if (crop >= 28 && crop <= 31)
        e = 8;
    return (tile_random & 1) * 9 + e + 37;
}
