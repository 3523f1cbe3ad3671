// The sixteen lords' settings. Every lord is filled from the same two tables: single settings by
// index, and lists (runs of ints that end at the first 0). An int neither table names stays 0.
#include <array>
#include <cstddef>
#include <cstdint>

#include "ai/ai_lords.h"

namespace {

constexpr int32_t kLords = 16;

struct Setting {
    int32_t index;
    std::array<int32_t, kLords> by_lord;  // SK_RAT .. SK_ABBOT
};

// clang-format off
constexpr std::array kSettings = {
    Setting{  0, {12, 12, 12, 13, 10, 10, 10, 13, 13, 13, 10, 10, 10, 13, 13, 13}},  // fly type set at the layout positions of kind 21
    Setting{  6, {4000, 4000, 5000, 4500, 4000, 4000, 5000, 4000, 4000, 4000, 4500, 4500, 4500, 4000, 4000, 4500}},  // popularity at or below which the mood is low
    Setting{  7, {5500, 5000, 7000, 6000, 5000, 5000, 6000, 5000, 5500, 5000, 5000, 5000, 5000, 6000, 5000, 5000}},  // popularity at or below which the mood is middling
    Setting{  8, {7500, 8000, 8500, 9000, 8000, 9000, 9000, 8000, 9000, 8000, 8000, 9000, 9000, 9000, 8000, 9000}},  // popularity at or above which the mood is high
    Setting{  9, {3, 3, 3, 3, 3, 3, 1, 3, 3, 2, 2, 2, 2, 3, 2, 2}},  // lowest tax level while middling
    Setting{ 10, {10, 11, 11, 11, 12, 12, 8, 10, 10, 10, 12, 12, 12, 11, 10, 12}},  // highest tax level while high
    Setting{ 20, {6, 5, 4, 5, 3, 5, 100, 4, 4, 5, 5, 4, 3, 4, 5, 4}},  // people per farm
    Setting{ 21, {8, 5, 6, 4, 6, 7, 2, 7, 7, 7, 7, 7, 7, 7, 7, 7}},  // people per woodcutter
    Setting{ 22, {18, 15, 25, 9, 10, 10, 5, 10, 12, 0, 6, 6, 20, 10, 7, 6}},  // people per quarry
    Setting{ 23, {0, 0, 10, 13, 12, 12, 0, 10, 10, 7, 12, 10, 10, 12, 7, 10}},  // people per iron mine
    Setting{ 24, {0, 0, 20, 15, 20, 7, 0, 0, 0, 0, 6, 0, 15, 15, 0, 0}},  // people per pitch rig
    Setting{ 25, {1, 2, 2, 6, 4, 2, 2, 3, 4, 1, 3, 4, 1, 3, 1, 4}},  // most quarries
    Setting{ 26, {1, 1, 4, 3, 4, 1, 1, 4, 5, 3, 1, 3, 2, 6, 3, 2}},  // most iron mines
    Setting{ 27, {6, 10, 8, 12, 14, 8, 15, 10, 12, 10, 10, 10, 12, 10, 8, 10}},  // most woodcutters
    Setting{ 28, {1, 1, 1, 2, 1, 10, 1, 1, 1, 1, 4, 1, 1, 4, 1, 0}},  // most pitch rigs
    Setting{ 29, {6, 10, 12, 10, 15, 10, 6, 15, 12, 8, 8, 16, 16, 10, 9, 12}},  // most farms
    Setting{ 30, {1, 2, 3, 3, 2, 3, 5, 4, 4, 4, 3, 2, 1, 3, 3, 2}},  // build turns per plan step (gold at most 5000)
    Setting{ 31, {10, 12, 50, 20, 40, 60, 80, 20, 30, 60, 50, 40, 20, 8, 40, 40}},  // build pause (build turns)
    Setting{ 32, {100, 150, 400, 200, 50, 100, 500, 200, 200, 100, 100, 80, 100, 300, 100, 100}},  // food keep level (market)
    Setting{ 33, {10, 10, 10, 5, 5, 10, 20, 5, 5, 10, -1, 10, 10, 20, 10, 10}},  // fewest apples before buying
    Setting{ 34, {-1, 20, 10, 5, 5, -1, -1, 5, 5, 10, -1, -1, -1, 20, 10, -1}},  // fewest cheese before buying
    Setting{ 35, {-1, -1, 10, 5, 5, -1, -1, -1, -1, 10, -1, -1, -1, -1, -1, -1}},  // fewest bread before buying
    Setting{ 36, {-1, -1, -1, -1, 5, -1, -1, -1, -1, -1, 2, 2, 5, -1, -1, 2}},  // fewest wheat before buying
    Setting{ 37, {-1, -1, -1, -1, 5, -1, -1, -1, -1, -1, -1, 2, 5, 2, 5, 2}},  // fewest hops before buying
    Setting{ 38, {10, 5, 5, 10, 10, 10, 10, 5, 10, 20, 20, 20, 10, 10, 20, 5}},  // food buying amount
    Setting{ 39, {2, 6, 4, 4, 0, 0, 0, 2, 0, 2, 0, 0, 0, 2, 0, 0}},  // amount asked for goods missing at recruiting
    Setting{ 40, {18, 12, 12, 20, 40, 12, 30, 22, 22, 12, 22, 12, 12, 40, 12, 12}},  // cool-down set when thanked
    Setting{ 41, {0, 10, 100, 40, 20, 50, 0, 10, 10, 10, 30, 10, 30, 40, 0, 10}},  // goods kept back from allies
    Setting{ 42, {0, 80, 60, 30, 20, 50, 0, 40, 40, 50, 50, 40, 30, 40, 80, 40}},  // food count for the top ration (0 never)
    Setting{ 43, {30, 48, 70, 60, 60, 50, 30, 50, 60, 60, 60, 60, 50, 50, 60, 60}},  // wood keep level
    Setting{ 44, {40, 40, 40, 50, 50, 50, 20, 60, 60, 60, 40, 60, 40, 50, 50, 40}},  // stone keep level
    Setting{ 45, {20, 15, 10, 10, 10, 10, 10, 10, 15, 15, 10, 10, 10, 10, 12, 10}},  // keep level of iron, pitch, hops, flour
    Setting{ 46, {20, 12, 10, 10, 5, 5, 5, 10, 20, 6, 4, 4, 4, 10, 10, 4}},  // weapon and armour keep level
    Setting{ 47, {20, 5, 5, 15, 10, 15, 20, 10, 10, 10, 10, 10, 10, 10, 6, 5}},  // ale keep level
    Setting{ 48, {5, 5, 5, 5, 2, 5, 5, 4, 4, 4, 4, 4, 4, 5, 4, 4}},  // selling margin
    Setting{ 49, {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 100, 200, 100, 200, 200, 50}},  // gold above which the lord is rich
    Setting{ 50, {22, 22, 21, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 21, 22, 22}},  // blacksmith product
    Setting{ 51, {17, 17, 18, 18, 18, 18, 17, 17, -999, 17, 17, 17, 17, 18, 17, 17}},  // fletcher product
    Setting{ 52, {19, 19, 19, 20, 20, 20, 19, 20, 20, 19, 19, 19, 19, 20, 19, 19}},  // poleturner product
    Setting{ 68, {20, 2, 10, 4, 3, 5, 10, 8, 8, 2, 2, 2, 2, 8, 2, 2}},  // defender cycle (ARMY turns)
    Setting{ 69, {1, 4, 4, 3, 4, 2, 2, 4, 2, 3, 3, 3, 3, 2, 3, 3}},  // tribes per layout kind 8, 10, 17 and wall groups
    Setting{ 70, {200, 500, 100, 250, 20, 120, 200, 200, 200, 100, 100, 100, 100, 200, 100, 100}},  // gold allowance for engineers and engines
    Setting{ 71, {20, 20, 20, 2, 8, 8, 20, 2, 2, 4, 4, 4, 4, 4, 4, 4}},  // build turns between tower engines
    Setting{ 74, {0, 30, 60, 60, 34, 40, 50, 30, 50, 40, 30, 40, 50, 50, 30, 40}},  // weight of defenders, stage 0
    Setting{ 75, {50, 70, 100, 90, 100, 80, 70, 90, 100, 70, 70, 80, 80, 100, 50, 80}},  // weight of defenders, stage 1
    Setting{ 76, {0, 20, 30, 30, 25, 40, 30, 10, 20, 20, 20, 20, 20, 30, 20, 20}},  // weight of defenders, stage 2
    Setting{ 77, {50, 40, 0, 30, 33, 40, 20, 0, 20, 40, 20, 20, 20, 30, 40, 20}},  // weight of raiders, stage 0
    Setting{ 78, {50, 30, 0, 10, 0, 20, 10, 0, 0, 20, 0, 10, 0, 0, 40, 10}},  // weight of raiders, stage 1
    Setting{ 79, {0, 40, 0, 10, 25, 30, 30, 0, 30, 20, 20, 30, 30, 50, 30, 30}},  // weight of raiders, stage 2
    Setting{ 80, {50, 30, 40, 10, 33, 20, 30, 70, 30, 20, 50, 40, 30, 20, 30, 40}},  // weight of the army, stage 0
    Setting{ 81, {0, 0, 0, 0, 0, 0, 20, 10, 0, 10, 30, 10, 20, 0, 10, 10}},  // weight of the army, stage 1
    Setting{ 82, {100, 40, 70, 60, 50, 30, 40, 90, 50, 60, 60, 50, 50, 20, 50, 50}},  // weight of the army, stage 2
    Setting{ 83, {5, 2, 4, 8, 10, 7, 0, 6, 12, 2, 6, 4, 5, 10, 4, 4}},  // guard group size
    Setting{ 84, {22, 22, 23, 70, 70, 70, 72, 22, 22, 22, 74, 70, 70, 23, 22, 22}},  // guard unit type
    Setting{ 85, {6, 8, 5, 6, 7, 5, 3, 6, 4, 20, 10, 20, 15, 10, 4, 20}},  // response group size
    Setting{ 86, {24, 24, 26, 25, 75, 75, 75, 25, 27, 24, 75, 75, 70, 26, 28, 37}},  // response unit type
    Setting{ 87, {0, 20, 0, 8, 4, 4, 2, 0, 10, 4, 4, 4, 60, 4, 4, 4}},  // moat diggers wanted
    Setting{ 88, {24, 24, 24, 25, 71, 71, 71, 25, 22, 24, 71, 22, 71, 26, 22, 22}},  // moat digger type
    Setting{ 89, {1, 1, 1, 4, 1, 0, 8, 1, 4, 4, 1, 0, 4, 4, 1, 1}},  // recruit pace, stage 0
    Setting{ 90, {1, 0, 1, 1, 1, 1, 8, 1, 1, 4, 1, 1, 8, 1, 1, 1}},  // recruit pace, stage 1
    Setting{ 91, {1, 1, 4, 4, 1, 0, 4, 1, 4, 4, 1, 0, 1, 4, 4, 1}},  // recruit pace, stage 2
    Setting{ 92, {30, 80, 40, 100, 70, 60, 50, 40, 80, 20, 40, 50, 80, 50, 40, 30}},  // most layout defenders
    Setting{ 93, {1, 3, 2, 4, 2, 2, 1, 2, 2, 4, 1, 1, 1, 1, 1, 1}},  // extra defender tribes
    Setting{ 94, {0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},  // extra defenders take rotating targets
    Setting{ 95, {10, 2, 20, 3, 10, 10, 10, 5, 10, 2, 2, 2, 2, 5, 2, 2}},  // extra defender cycle (ARMY turns)
    Setting{ 96, {20, 50, 30, 80, 50, 60, 40, 20, 50, 4, 40, 50, 80, 40, 30, 30}},  // layout defenders before extra ones
    Setting{105, {10, 30, 10, 5, 10, 30, 20, 10, 4, 4, 30, 30, 5, 10, 16, 30}},  // raider group size
    Setting{106, {15, 10, 5, 20, 5, 30, 10, 4, 0, 4, 10, 10, 5, 4, 4, 10}},  // raider bonus range
    Setting{123, {0, 1, 2, 4, 5, 2, 0, 2, 2, 1, 4, 3, 0, 5, 1, 5}},  // field engines wanted
    Setting{124, {3, 3, 3, 5, 3, 3, 3, 5, 6, 4, 4, 4, 4, 4, 4, 4}},  // raider cycle (BUILD turns)
    Setting{125, {20, 30, 10, 40, 50, 15, 10, 20, 30, 10, 40, 30, 40, 50, 10, 50}},  // smallest army for an attack
    Setting{126, {10, 10, 10, 15, 10, 10, 20, 5, 4, 20, 5, 10, 0, 20, 20, 10}},  // random part of the attack size
    Setting{127, {15, 30, 10, 30, 8, 70, 5, 10, 20, 40, 30, 20, 10, 50, 10, 40}},  // army needed to grant a request
    Setting{128, {50, 50, 60, 80, 80, 100, 30, 10, 50, 40, 80, 80, 50, 80, 50, 80}},  // percent of groups gathered
    Setting{129, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}},  // percent of groups regrouped
    Setting{130, {0, 0, 5, 12, 4, 2, 0, 20, 20, 0, 4, 0, 0, 5, 0, 0}},  // setup wait (ARMY turns)
    Setting{131, {25, 25, 15, 5, 1, 10, 40, 2, 5, 5, 5, 5, 5, 8, 5, 5}},  // withdraw wait (ARMY turns)
    Setting{132, {20, 40, 20, 50, 60, 50, 20, 10, 50, 70, 90, 80, 50, 50, 70, 80}},  // ally-wait chance (percent)
    Setting{141, {1000, 1000, 30, 8, 2000, 7, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 6, 10000, 10000}},  // engine shot period
    Setting{143, {0, 2, 10, 12, 10, 6, 0, 16, 18, 0, 9, 6, 0, 10, 6, 8}},  // most engineers (kind 10)
    Setting{144, {24, 24, 26, 25, 71, 71, 0, 25, 22, 24, 71, 22, 71, 71, 22, 22}},  // kind 11 unit type
    Setting{145, {20, 20, 10, 20, 20, 20, 0, 6, 20, 60, 15, 15, 20, 80, 20, 10}},  // most of kind 11
    Setting{146, {22, 22, 0, 0, 74, 75, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0}},  // kind 13 unit type
    Setting{147, {0, 20, 0, 0, 20, 0, 0, 0, 0, 24, 0, 0, 0, 10, 0, 0}},  // most of kind 13
    Setting{148, {0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 40, 10, 0, 0}},  // most assassins (kind 12)
    Setting{149, {0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // most laddermen (kind 14)
    Setting{150, {0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}},  // most tunnelers (kind 15)
    Setting{151, {22, 72, 0, 0, 74, 74, 0, 0, 23, 0, 0, 0, 0, 76, 0, 0}},  // kind 16 unit type
    Setting{152, {0, 0, 0, 0, 20, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0}},  // most of kind 16
    Setting{153, {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},  // kind 16 tribes
    Setting{154, {22, 70, 23, 23, 70, 74, 70, 22, 22, 0, 74, 74, 74, 23, 22, 22}},  // kind 17 unit type
    Setting{155, {16, 50, 5, 30, 20, 40, 120, 20, 30, 0, 80, 80, 0, 50, 30, 40}},  // most of kind 17
    Setting{156, {0, 1, 1, 3, 3, 2, 1, 2, 2, 0, 1, 1, 0, 1, 3, 1}},  // kind 17 tribes
    Setting{157, {0, 0, 0, 0, 76, 0, 0, 0, 0, 0, 76, 0, 0, 0, 0, 0}},  // kind 18 unit type
    Setting{158, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0}},  // most of kind 18
    Setting{159, {24, 22, 26, 27, 76, 70, 0, 27, 23, 0, 0, 0, 0, 26, 0, 0}},  // kind 19 unit type
    Setting{160, {0, 30, 0, 5, 6, 10, 0, 4, 10, 0, 0, 0, 0, 6, 0, 0}},  // most of kind 19
    Setting{161, {0, 0, 0, 1, 1, 1, 0, 2, 1, 0, 0, 0, 0, 1, 0, 0}},  // kind 19 tribes
    Setting{166, {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200}},  // most of kind 20
    Setting{167, {1, 1, 2, 3, 3, 5, 1, 3, 4, 2, 2, 2, 4, 3, 2, 2}},  // kind 20 tribes
    Setting{168, {4, 1, 0, 2, 0, 1, 2, 2, 0, 1, 1, 0, 2, 2, 1, 1}},  // target rule
};
// clang-format on

constexpr int32_t kLongestList = 14;

struct SettingList {
    int32_t first;
    int32_t length;  // ints the list may fill
    std::array<std::array<int32_t, kLongestList>, kLords> by_lord;
};

// clang-format off
constexpr std::array kLists = {
    // farm build kinds, rotated by the farm cursor
    SettingList{12, 8, {{
        {32},
        {32},
        {33},
        {33, 32, 31, 32},
        {31, 30, 30, 32},
        {32, 31, 32},
        {},
        {33, 32, 32},
        {33, 32, 31},
        {32, 32},
        {30},
        {30, 32, 30, 31},
        {30, 30, 30, 31},
        {32, 31, 33},
        {33, 31, 33, 33},
        {31, 30, 30},
    }}},
    // goods always sold down to nothing
    SettingList{54, 14, {{
        {3, 6, 7, 9, 14, 16, 18, 20, 21, 22, 23, 24},
        {3, 6, 7, 9, 14, 16, 18, 20, 21, 22, 23, 24},
        {3, 7, 9, 14, 16, 17, 19, 20, 22, 24},
        {9, 16, 19, 21},
        {17, 18, 20, 21, 23},
        {6, 9, 16, 17, 18, 19, 20, 21, 22, 23, 24},
        {3, 6, 7, 9, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24},
        {3, 9, 14, 16, 18, 19, 21, 23},
        {7, 9, 16, 19, 20, 21},
        {3, 7, 9, 14, 16, 18, 20, 21, 23},
        {3, 6, 14, 17, 18, 19, 20, 21, 22, 23, 24},
        {18, 19, 20, 21, 22, 23, 24},
        {6, 17, 18, 19, 20, 21, 22, 23, 24},
        {9, 16, 17, 19, 20, 22, 24},
        {7, 9, 16, 18, 19, 20, 21, 23},
        {6, 18, 19, 20, 21, 22, 23, 24},
    }}},
    // layout defender types, rotated
    SettingList{97, 8, {{
        {24, 24, 22, 22},
        {22},
        {23, 23, 23},
        {23, 23, 22, 22},
        {75, 70, 70, 70, 76},
        {76, 70, 70, 70},
        {72, 72, 75},
        {22, 22, 25},
        {22, 22, 23},
        {28, 22, 22, 22, 22, 22},
        {70, 76},
        {22, 70},
        {70},
        {23, 23, 23, 76, 73},
        {22},
        {22},
    }}},
    // raider types, rotated
    SettingList{107, 8, {{
        {24, 24, 22},
        {71, 71, 71, 72},
        {26},
        {74, 74},
        {74},
        {71},
        {72},
        {22},
        {28},
        {28},
        {74},
        {75},
        {73},
        {26},
        {28},
        {37},
    }}},
    // field engine tent build kinds, rotated
    SettingList{115, 8, {{
        {190},
        {190},
        {190},
        {190},
        {190},
        {358, 190},
        {190},
        {190},
        {190},
        {190},
        {358},
        {190, 190, 358},
        {190},
        {190, 358},
        {190},
        {190},
    }}},
    // attack engines
    SettingList{133, 8, {{
        {},
        {39},
        {39, 39, 39, 59},
        {39, 40, 77, 40},
        {77, 77, 39, 39},
        {77, 77, 77},
        {},
        {39, 39, 39, 59, 40, 40},
        {40, 40, 40, 40, 40, 40},
        {},
        {40, 77, 77, 77},
        {39, 39, 61},
        {39},
        {39, 39, 77, 77, 77},
        {40, 40},
        {39, 39, 39, 39},
    }}},
    // kind-20 unit types, rotated
    SettingList{162, 4, {{
        {24},
        {24},
        {26},
        {27, 25, 25},
        {75},
        {75},
        {75},
        {27, 25, 25},
        {27, 27},
        {24, 24},
        {75},
        {75},
        {73},
        {26, 26},
        {27},
        {37},
    }}},
};
// clang-format on

}  // namespace

void AiLords::init_personalities() {
    clear_personalities();
    for (int32_t lord = SK_RAT; lord <= SK_ABBOT; ++lord) {
        LordPersonality& slot = personalities[size_t(lord)];
        for (const Setting& s : kSettings)
            slot[size_t(s.index)] = s.by_lord[size_t(lord - 1)];
        for (const SettingList& list : kLists)
            for (int32_t i = 0; i < list.length; ++i)
                slot[size_t(list.first + i)] = list.by_lord[size_t(lord - 1)][size_t(i)];
    }
}
