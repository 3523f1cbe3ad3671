#include "rules/scenario.h"

#include <cstddef>
#include <initializer_list>

Scenario scenario;

namespace {
constexpr AvailabilityRow row(int32_t name, std::initializer_list<int32_t> entries) {
    AvailabilityRow r{name, {}};
    std::size_t i = 0;
    for (const int32_t e : entries)
        r.entries[i++] = e;
    return r;
}
constexpr int32_t kOpenGroupsBelow = 10;
constexpr int32_t kAlwaysOpenGroups[] = {10, 20, 25, 28, 30, 40};
}  // namespace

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

void Scenario::make_every_row_available() {
    availability_rows.fill(1);
}

void Scenario::reset_availability() {
    for (int32_t g = 0; g < kFirstStoredGroup; ++g)
        group_available[std::size_t(g)] = g < kOpenGroupsBelow ? 1 : 0;
    for (std::size_t r = 0; r < AVAILABILITY_ROWS.size(); ++r) {
        const int16_t on = availability_rows[r] != 0 ? 1 : 0;
        for (const int32_t entry : AVAILABILITY_ROWS[r].entries) {
            if (entry == 0) break;
            if (entry > 0 && entry < kBuildItems) item_available[std::size_t(entry)] = on;
            if (entry < 0 && -entry < kBuildGroups && on) group_available[std::size_t(-entry)] = 1;
        }
    }
    for (const int32_t g : kAlwaysOpenGroups)
        group_available[std::size_t(g)] = 1;
    availability_row_limit = kAvailabilityRows - 2;
}

bool Scenario::is_item_available(int32_t item) const {
    return item >= 0 && item < kBuildItems && item_available[std::size_t(item)] != 0;
}

bool Scenario::is_group_available(int32_t group) const {
    return group >= 0 && group < kBuildGroups && group_available[std::size_t(group)] != 0;
}
