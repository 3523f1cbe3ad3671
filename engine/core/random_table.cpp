#include "engine/core/random_table.h"

#include "platform/clock.h"

RandomTable random_table;

void RandomTable::construct() {
    seed_from_clock();
    refill();
}

void RandomTable::seed_from_clock() {
    seed = int32_t(uint32_t(platform::calendar_seconds()));
}

void RandomTable::refill() {
    // Every machine must draw these bit for bit: the classic 32-bit linear congruential step.
    uint32_t state = uint32_t(seed);
    for (auto& value : values) {
        state = state * 214013u + 2531011u;
        value = uint16_t((state >> 16) & 0x7FFF);
    }
    secondary_value = values[0];
    secondary_cursor = 1;
    primary_value = values[0];
    primary_cursor = 1;
}

namespace {

// Cursors come from stored files too; an out-of-range one restarts the walk instead of reading
// outside the table.
void draw(uint16_t& value, int32_t& cursor,
          const std::array<uint16_t, RandomTable::kValueCount>& values) {
    if (cursor < 0 || cursor >= RandomTable::kValueCount) cursor = 0;
    value = values[size_t(cursor)];
    if (++cursor == RandomTable::kValueCount) cursor = 0;
}

}  // namespace

void RandomTable::next_primary() {
    draw(primary_value, primary_cursor, values);
}
void RandomTable::next_secondary() {
    draw(secondary_value, secondary_cursor, values);
}
