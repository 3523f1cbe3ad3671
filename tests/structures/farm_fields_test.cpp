#include <gtest/gtest.h>

#include <vector>

#include "structures/farm_fields.h"

namespace {

// A field of `n` tiles of `fill`, then the given tiles in front.
std::vector<uint8_t> field(size_t n, uint8_t fill, std::vector<uint8_t> front = {}) {
    std::vector<uint8_t> f(n, fill);
    for (size_t i = 0; i < front.size(); ++i)
        f[i] = front[i];
    return f;
}

TEST(FarmFields, WheatStageFollowsTheFields) {
    const struct {
        std::vector<uint8_t> crops;
        int16_t stage;
        const char* why;
    } cases[] = {
        {field(36, 0, {121, 121, 121, 121, 50}), 8, "four ripe tiles win over anything"},
        {field(36, 50, {121}), 6, "more than 11 growing before a lone ripe tile"},
        {field(36, 5, {50, 120}), 6, "growing beside a ploughed tile"},
        {field(36, 5, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 121}), 6, "12 growing"},
        {field(36, 5, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 121}), 8, "11 growing: ripe"},
        {field(36, 5, {0}), 3, "a bare tile"},
        {field(36, 5, {200}), 3, "bytes of 128 and more are bare"},
        {field(36, 5, {110}), 3, "stubble"},
        {field(36, 5, {1}), 5, "sown"},
        {field(36, 5, {101, 125}), 2, "sprouting, cut and 122..127 count nothing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wheat_farm_stage(c.crops), c.stage) << c.why;
}

TEST(FarmFields, HopsStageFollowsTheFields) {
    const struct {
        std::vector<uint8_t> crops;
        int16_t stage;
        const char* why;
    } cases[] = {
        {field(24, 0), 3, "all bare"},
        {field(24, 5), 2, "no bare and no mature tile"},
        {field(24, 5, {14, 15, 16, 20, 25, 27}), 5, "six mature"},
        {field(24, 5, {14, 15, 16, 20, 27}), 2, "five mature"},
        {field(24, 0, {27, 81}), 5, "a mature tile beside a high one"},
        {field(24, 5, {28, 1}), 3, "28 is no longer mature"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hops_farm_stage(c.crops), c.stage) << c.why;
}

TEST(FarmFields, FieldPicturesByCropAndTileLook) {
    const struct {
        int32_t crop, random, wheat, hops;
    } cases[] = {
        {0, 3, 3, 46},    {1, 2, 6, 37},    {2, 1, 9, 47},    {4, 0, 8, 39},    {5, 0, 12, 39},
        {7, 0, 12, 40},   {10, 0, 16, 42},  {11, 0, 20, 42},  {13, 0, 20, 43},  {14, 0, 20, 44},
        {27, 1, 21, 53},  {28, 0, 20, 45},  {31, 0, 20, 45},  {32, 1, 21, 46},  {100, 3, 23, 46},
        {101, 0, 28, 37}, {119, 2, 34, 37}, {120, 1, 25, 46}, {121, 3, 36, 46}, {125, 3, 0, 46},
        {200, 3, 3, 46},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wheat_field_picture(c.crop, c.random), c.wheat) << c.crop;
        EXPECT_EQ(hops_field_picture(c.crop, c.random), c.hops) << c.crop;
    }
}

}  // namespace
