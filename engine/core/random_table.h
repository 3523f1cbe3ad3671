#pragma once
// The shared table of 20,000 pre-drawn random values with two independent read cursors. Its memory
// image is its stored form: maps and saved games keep these 40,016 bytes as one section.
#include <array>
#include <cstddef>
#include <cstdint>

struct RandomTable {
    static constexpr int32_t kValueCount = 20000;

    uint16_t primary_value;
    uint16_t secondary_value;
    int32_t seed;
    std::array<uint16_t, kValueCount> values;
    int32_t secondary_cursor;
    int32_t primary_cursor;

    void construct();
    void seed_from_clock();
    void refill();
    void next_primary();
    void next_secondary();
};

static_assert(sizeof(RandomTable) == 40016);
static_assert(offsetof(RandomTable, primary_value) == 0);
static_assert(offsetof(RandomTable, secondary_value) == 2);
static_assert(offsetof(RandomTable, seed) == 4);
static_assert(offsetof(RandomTable, values) == 8);
static_assert(offsetof(RandomTable, secondary_cursor) == 40008);
static_assert(offsetof(RandomTable, primary_cursor) == 40012);

extern RandomTable random_table;
