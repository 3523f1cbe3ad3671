// The scenario's fixed tables, one row per line in the order the map maker sees them.
#include <cstddef>
#include <initializer_list>

#include "rules/scenario_tables.h"

namespace {
// Lets a table line name only the entries it needs. The empty braces set the whole entry array to
// zero first, so row(32, {60, -49}) holds 60 and -49 followed by zeros. Being constexpr, it lets
// the table be built before any code runs.
constexpr AvailabilityRow row(int32_t name, std::initializer_list<int32_t> entries) {
    AvailabilityRow r{name, {}};
    std::size_t i = 0;
    // Entries keep the order they are written in: row(27, ...) has 140 to 143 in places 0 to 3,
    // then -17 and -12. The list must fit in r.entries, since the loop writes by position without
    // a bound of its own; the longest, for name 93, has nine entries, so the array cannot be made
    // shorter than that.
    for (const int32_t e : entries)
        r.entries[i++] = e;
    return r;
}
}  // namespace

// clang-format off
const std::array<AvailabilityRow, kAvailabilityRows> AVAILABILITY_ROWS = {{
    row(32, {60, -49}),
    row(33, {61, -49}),
    row(34, {62, -49}),
    row(35, {63, -49}),
    row(36, {64, -49}),
    row(21, {110, -11}),
    row(22, {111, -11}),
    row(23, {112, -11}),
    row(24, {113, -11}),
    row(25, {114, -11}),
    row(12, {25, 26, 27}),
    row(15, {46}),
    row(10, {86}),
    row(9, {87}),
    row(8, {81}),
    row(27, {140, 141, 142, 143, -17, -12}),
    row(29, {102, -12, -18, 144, 145}),
    row(91, {101, -12, -19, 146, 147}),
    row(31, {106, 107, -12}),
    row(30, {105, -12}),
    row(16, {148, -12}),
    row(17, {98, -12}),
    row(204, {99, -12}),
    row(279, {312, -12}),
    row(11, {65, -14}),
    row(66, {88, -14}),
    row(67, {89, -14}),
    row(139, {180, -14}),
    row(47, {330}),
    row(332, {342}),
    row(134, {190}),
    row(135, {191}),
    row(136, {192}),
    row(137, {193}),
    row(138, {194}),
    row(133, {210, -14}),
    row(197, {211, -14}),
    row(45, {52}),
    row(41, {56, 55}),
    row(43, {90}),
    row(44, {91}),
    row(49, {77}),
    row(51, {83}),
    row(52, {84}),
    row(53, {85}),
    row(54, {50}),
    row(55, {82}),
    row(62, {78}),
    row(58, {70}),
    row(59, {72}),
    row(60, {71}),
    row(61, {73}),
    row(46, {80}),
    row(48, {74}),
    row(56, {75}),
    row(57, {76}),
    row(64, {92}),
    row(42, {51}),
    row(39, {54}),
    row(65, {93}),
    row(101, {95}),
    row(102, {96}),
    row(103, {97}),
    row(93, {120, 122, 123, 121, 160, 166, 169, 175, -15}),
    row(125, {177, 176, -33}),
    row(322, {358}),
}};
// clang-format on

// Buy and sell price of five units of each goods kind: every game's market opens with these.
const std::array<PricePair, kScenarioGoods> SCENARIO_MARKET_PRICES = {{
    {0, 0},     {0, 0},     {20, 5},   {75, 40},   {70, 35},   {0, 0},    {225, 115},
    {100, 50},  {100, 50},  {115, 40}, {40, 20},   {40, 20},   {40, 20},  {40, 20},
    {100, 50},  {0, 0},     {160, 50}, {155, 75},  {290, 150}, {100, 50}, {180, 90},
    {290, 150}, {290, 150}, {125, 60}, {290, 150},
}};
