// Flights decide damage in network games, so every machine and every build must compute the
// same bits. The same launches are flown here in every build this test runs in (the sanitizer
// test build and the Release build) and checked against one golden table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "tests/world/world_fixture.h"
#include "world/fly_table.h"

namespace {

using FlightDeterminismTest = WorldTest;

uint32_t bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

uint64_t bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

struct Launch {
    int32_t type, dx, dy, z, target_z;
};

struct Result {
    int32_t angle, speed;
    uint32_t speed_h, speed_v, flight_time;
    int32_t x, y, z, steps, flight_angle, ticks;
};

constexpr Launch kLaunches[] = {
    {FLY_ARROW, 12, 0, 30, 8},
    {FLY_ARROW, 20, 7, 12, 60},
    {FLY_BOLT, 25, -9, 40, 8},
    {FLY_HIGH_ARROW, 30, 11, 20, 8},
    {FLY_HIGH_BOLT, -18, 22, 20, 30},
    {FLY_TREBUCHET_STONE, 45, 10, 20, 8},
    {FLY_CATAPULT_STONE, 33, -5, 20, 8},
    {FLY_CATAPULT_STONE, 20, 4, 90, 8},
    {FLY_MANGONEL_STONE, 14, 3, 10, 8},
    {FLY_BALLISTA_BOLT, -37, -8, 20, 8},
    {FLY_SLING_STONE, 9, 9, 12, 8},
    {FLY_HIGH_FIRE_POT, 11, -6, 12, 8},
    {FLY_COW, 28, 13, 20, 8},
    {FLY_ARAB_BALLISTA_BOLT, 26, 1, 16, 8},
};

Result fly(const Launch& l) {
    MapPainter map;
    // The table is seeded from the calendar; these launches draw from a fixed one.
    random_table.seed = 1234;
    random_table.refill();
    random_table.primary_cursor = random_table.secondary_cursor = 0;
    random_table.next_secondary();
    const int32_t row =
        fly_table.spawn_fly(0, 1, 0, 200 * 8 + 4, 200 * 8 + 4, l.z, (200 + l.dx) * 8 + 4,
                            (200 + l.dy) * 8 + 4, l.target_z, l.type, 0);
    const Fly& f = fly_table.rows[size_t(row)];
    Result r{f.angle, f.speed, bits(f.speed_h), bits(f.speed_v), 0, 0, 0, 0, 0, 0, 0};
    for (r.ticks = 1; r.ticks < 600; ++r.ticks) {
        fly_table.update_flies();
        if (f.impact_timer || f.state != FLY_STATE_ACTIVE) break;
    }
    r.flight_time = bits(f.flight_time);
    r.x = f.x, r.y = f.y, r.z = f.z, r.steps = f.steps_done, r.flight_angle = f.flight_angle;
    return r;
}

// angle, speed, speed_h, speed_v and flight_time as float bits, the resting x, y, z, ground
// steps, flight angle, and the ticks until it came down.
// clang-format off
constexpr Result kGolden[] = {
#include "tests/world/flight_golden.inc"
};
// clang-format on

TEST_F(FlightDeterminismTest, TheSameLaunchesGiveTheSameBitsInEveryBuild) {
    static_assert(std::size(kGolden) == std::size(kLaunches));
    for (size_t i = 0; i < std::size(kLaunches); ++i) {
        const Result r = fly(kLaunches[i]);
        const Result& g = kGolden[i];
        if (std::memcmp(&r, &g, sizeof r) == 0) continue;
        char line[200];
        std::snprintf(line, sizeof line, "{%d, %d, 0x%08x, 0x%08x, 0x%08x, %d, %d, %d, %d, %d, %d}",
                      r.angle, r.speed, r.speed_h, r.speed_v, r.flight_time, r.x, r.y, r.z, r.steps,
                      r.flight_angle, r.ticks);
        ADD_FAILURE() << "launch " << i << " flew " << line;
    }
}

TEST(OwnTrigonometry, GivesTheSameBitsInEveryBuild) {
    // Sums of the bit patterns over whole ranges: one changed last bit changes the sum.
    uint64_t sin_sum = 0, cos_sum = 0, atan_sum = 0;
    for (int32_t d = -720; d <= 720; ++d) {
        sin_sum += bits(sin_degrees(d));
        cos_sum += bits(cos_degrees(d));
    }
    for (int32_t i = -4000; i <= 4000; ++i)
        atan_sum += bits(atan_degrees(double(i) / 97.0));
    EXPECT_EQ(sin_sum, 0x4c5e95ca70eb3918u);
    EXPECT_EQ(cos_sum, 0x8c4e95ca70eb3918u);
    EXPECT_EQ(atan_sum, 0x4c919875c7b6b322u);
    // Close to the exact values, too.
    EXPECT_NEAR(sin_degrees(30), 0.5, 1e-9);
    EXPECT_NEAR(cos_degrees(60), 0.5, 1e-9);
    EXPECT_NEAR(atan_degrees(1.0), 45.0, 1e-12);
    EXPECT_NEAR(atan_degrees(-1e9), -90.0, 1e-6);
    EXPECT_NEAR(sin_degrees(-390), -0.5, 1e-9);
    EXPECT_TRUE(atan_degrees(std::nan("")) != atan_degrees(std::nan("")));
    EXPECT_EQ(truncate_or(std::nan(""), 7), 7);
    EXPECT_EQ(truncate_or(1e12, 7), 7);
    EXPECT_EQ(truncate_or(-3.9, 7), -3);
}

}  // namespace
