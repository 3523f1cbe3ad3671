// The per-type tables against the lists they were written from: every type a list names has
// the list's value, and every other type the default.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

// Expands ranges into a set. Both ends are included, so {4, 4} is one type and {51, 52} is two.
std::set<int32_t> types(std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
    std::set<int32_t> out;
    for (auto [first, last] : ranges) {
        for (int32_t t = first; t <= last; ++t)
            out.insert(t);
    }
    return out;
}

// One property and the types that stand out in it. Both values are stored because the check runs
// both ways: a listed type must give listed_value and every type not listed must give other_value.
struct FlagList {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing. One that
    // captured a local would not convert to it.
    int32_t (*value)(int32_t type);
    std::set<int32_t> listed;
    int32_t listed_value;
    int32_t other_value;
};

TEST(StructureTypesTest, EveryListedTypeHasItsFlag) {
    // Height flag, damageable and wreck are listed the other way round: the listed types give 0
    // and the rest 1. The worker, fire and tile set entries compare with one value and yield 1 or
    // 0, so a type in neither worker list has some count other than 1 or 3, and a type not listed
    // under "burns" may have any fire class but 1.
    const FlagList lists[] = {
        {"map flag", [](int32_t t) -> int32_t { return structure_type_props(t).map_flag; },
         types({{4, 4},
                {6, 6},
                {10, 10},
                {20, 20},
                {34, 34},
                {39, 39},
                {51, 52},
                {54, 56},
                {63, 63},
                {65, 68},
                {80, 85},
                {91, 91},
                {94, 94},
                {98, 98},
                {103, 104}}),
         1, 0},
        {"height flag", [](int32_t t) -> int32_t { return structure_type_props(t).height_flag; },
         types({{6, 6}, {20, 20}, {51, 51}, {55, 56}, {66, 68}}), 0, 1},
        {"blocks flood", [](int32_t t) -> int32_t { return structure_type_props(t).blocks_flood; },
         types({{40, 48}, {71, 78}}), 1, 0},
        {"defence", [](int32_t t) -> int32_t { return structure_type_props(t).is_defence; },
         types({{41, 47}, {75, 78}}), 1, 0},
        {"damageable", [](int32_t t) -> int32_t { return structure_type_props(t).damageable; },
         types({{0, 0},
                {10, 10},
                {39, 44},
                {49, 49},
                {51, 53},
                {55, 61},
                {64, 64},
                {67, 68},
                {71, 73},
                {104, 104},
                {109, 109}}),
         0, 1},
        {"no access needed",
         [](int32_t t) -> int32_t { return structure_type_props(t).no_access_needed; },
         types({{1, 2}, {8, 10}, {26, 26}, {39, 69}, {71, 109}}), 1, 0},
        {"wreck", [](int32_t t) -> int32_t { return structure_type_props(t).wreck; },
         types({{5, 6},
                {8, 8},
                {20, 20},
                {29, 34},
                {50, 50},
                {54, 54},
                {62, 69},
                {80, 84},
                {91, 105}}),
         0, 1},
        {"one worker", [](int32_t t) -> int32_t { return structure_type_props(t).workers == 1; },
         types({{3, 4}, {6, 9}, {12, 18}, {22, 23}, {27, 27}, {30, 33}, {36, 38}}), 1, 0},
        {"three workers", [](int32_t t) -> int32_t { return structure_type_props(t).workers == 3; },
         types({{20, 20}, {34, 34}, {70, 70}}), 1, 0},
        {"fear recount", [](int32_t t) -> int32_t { return is_punishment_or_amusement_type(t); },
         types({{27, 27}, {62, 66}, {91, 98}, {100, 104}}), 1, 0},
        {"burns", [](int32_t t) -> int32_t { return structure_fire_class(t) == 1; },
         types({{1, 1},
                {3, 5},
                {7, 9},
                {11, 12},
                {14, 16},
                {18, 20},
                {23, 26},
                {30, 38},
                {62, 63},
                {65, 65},
                {92, 93},
                {95, 95},
                {97, 97},
                {103, 103},
                {106, 107}}),
         1, 0},
        {"tile set 52", [](int32_t t) -> int32_t { return structure_type_props(t).gfx_set == 52; },
         types({{40, 49}, {71, 79}, {86, 89}}), 1, 0},
        {"tile set 6", [](int32_t t) -> int32_t { return structure_type_props(t).gfx_set == 6; },
         types({{51, 53}, {55, 59}, {66, 66}, {104, 104}}), 1, 0},
    };
    for (const FlagList& list : lists) {
        // The walk covers every type from 0 up, so a new type is checked against the default of
        // each list until it is added there. Type 0 is included and is itself listed, for example
        // as not damageable.
        for (int32_t type = 0; type < kStructureTypeCount; ++type) {
            const int32_t want = list.listed.count(type) ? list.listed_value : list.other_value;
            // EXPECT keeps the loop going, so one run reports every type that disagrees and names
            // the list it failed in.
            EXPECT_EQ(list.value(type), want) << list.what << ", type " << type;
        }
    }
}

struct TypeValue {
    int32_t type;
    int32_t value;
};

// The same idea as FlagList for properties with many values: each listed type has its own number,
// and the other types share other_value. A negative other_value means that the table makes no
// claim about types it does not list.
struct ValueTable {
    const char* what;
    int32_t (*value)(int32_t type);
    // An initializer_list only refers to its elements. They live as long as the local array it is
    // initialised in, so a ValueTable must not be copied out to outlive that array.
    std::initializer_list<TypeValue> listed;
    int32_t other_value;
};

TEST(StructureTypesTest, EveryListedTypeHasItsValue) {
    // Where a type has a platform, its top lies above it, as with type 75 at 148 over 128; type 69
    // has a top of 118 and a platform of 0. Step interval is the one table with a default that is
    // neither 0 nor -1: an unlisted type must give 4. The siege table names its function directly
    // because the signature already fits, and type 0 gives 2 engineers there just as type 54 does.
    const ValueTable tables[] = {
        // "House 1: 8": type 1 houses 8 and type 2 nobody.
        {"housing",
         [](int32_t t) -> int32_t { return structure_type_props(t).housing; },
         {{1, 8}, {40, 8}, {41, 10}, {42, 12}, {43, 14}, {44, 16}},
         0},
        {"step interval",
         [](int32_t t) -> int32_t { return structure_type_props(t).step_interval; },
         {{1, 6},
          {5, 40},
          {14, 3},
          {22, 6},
          {23, 6},
          {26, 10},
          {45, 2},
          {46, 2},
          {47, 2},
          {48, 2},
          {63, 8},
          {65, 2},
          {67, 1},
          {93, 8},
          {97, 6},
          {99, 6},
          {103, 5}},
         4},
        {"top height",
         [](int32_t t) -> int32_t { return structure_type_props(t).top_height; },
         {{40, 64},
          {41, 92},
          {42, 190},
          {45, 128},
          {46, 128},
          {69, 118},
          {74, 296},
          {75, 148},
          {76, 180},
          {77, 192},
          {78, 192}},
         0},
        {"platform",
         [](int32_t t) -> int32_t { return structure_type_props(t).platform_height; },
         {{40, 56},
          {41, 74},
          {42, 145},
          {45, 108},
          {46, 108},
          {74, 276},
          {75, 128},
          {76, 150},
          {77, 172},
          {78, 172}},
         0},
        {"top graphic",
         [](int32_t t) -> int32_t { return structure_type_props(t).top_graphic; },
         {{40, 616},  {41, 763}, {42, 1193}, {43, 1},    {44, 1},    {45, 420},
          {46, 370},  {47, 352}, {48, 799},  {71, 1324}, {72, 1324}, {73, 1326},
          {74, 1588}, {75, 45},  {76, 111},  {77, 208},  {78, 316},  {79, 316},
          {86, 1588}, {87, 45},  {88, 111},  {89, 208}},
         0},
        {"worker chimp",
         [](int32_t t) -> int32_t { return structure_type_props(t).worker_chimp_type; },
         {{3, 3},   {4, 8},   {5, 31},  {6, 10},  {7, 6},   {12, 4},  {13, 19}, {14, 18}, {15, 20},
          {16, 21}, {17, 16}, {18, 17}, {20, 7},  {22, 36}, {23, 34}, {27, 53}, {30, 11}, {31, 12},
          {32, 13}, {33, 14}, {34, 15}, {36, 33}, {37, 33}, {38, 33}, {70, 53}},
         0},
        {"siege engineers",
         engineers_for_siege_tent_type,
         {{0, 2}, {54, 2}, {80, 2}, {81, 3}, {82, 4}, {83, 4}, {84, 1}},
         0},
        {"hit points",
         [](int32_t t) -> int32_t { return structure_type_props(t).hit_points; },
         {{8, 300},
          {9, 500},
          {38, 1200},
          {43, 0},
          {44, 0},
          {45, 2000},
          {46, 1000},
          {47, 200},
          {69, 1000},
          {78, 2000},
          {106, 1500},
          {107, 1500}},
         -1},
    };
    for (const ValueTable& table : tables) {
        for (int32_t type = 0; type < kStructureTypeCount; ++type) {
            // The search starts from the default, and a listed type replaces it.
            int32_t want = table.other_value;
            for (const TypeValue& v : table.listed) {
                if (v.type == type) want = v.value;
            }
            // Only the hit point table has a negative default. Types 43 and 44 are listed there
            // with 0, which is not below zero, so they are still checked.
            if (want < 0) continue;  // the table lists only some types
            EXPECT_EQ(table.value(type), want) << table.what << ", type " << type;
        }
    }
}

TEST(StructureTypesTest, BuildKindsMapToTypesAndBack) {
    // Several kinds lead to one type: 146, 147 and 101 all give type 45. A kind without a
    // structure gives 0, as 1 and 270 do.
    const struct {
        int32_t kind;
        int32_t type;
    } forward[] = {{146, 45}, {147, 45}, {101, 45}, {144, 46}, {145, 46}, {140, 47}, {143, 47},
                   {109, 21}, {210, 86}, {211, 87}, {260, 39}, {171, 66}, {1, 0},    {270, 0}};
    for (auto c : forward)
        EXPECT_EQ(build_kind_to_structure_type(c.kind), c.type) << "kind " << c.kind;
    // The way back is not the inverse of the way there. Kind 260 gives type 39, but type 39 gives
    // kind 248; kind 109 gives type 21, but type 21 gives 0. Code that goes from kind to type and
    // back can therefore end at another kind or at none.
    const struct {
        int32_t type;
        int32_t kind;
    } back[] = {{21, 0},   {47, 0},    {48, 0},    {102, 0},   {39, 248}, {66, 160},
                {91, 304}, {100, 317}, {101, 322}, {104, 328}, {54, 358}, {1, 54}};
    for (auto c : back)
        EXPECT_EQ(structure_type_to_build_kind(c.type), c.kind) << "type " << c.type;
    // Comparing two kinds checks only the distance between the variants, so the test still holds
    // if the whole block of graphics moves.
    EXPECT_EQ(build_kind_graphic(163) - build_kind_graphic(160), 12);  // garden variant 3
    EXPECT_EQ(build_kind_preview_graphic(146), 469);                   // a gate shows its leaf
}

TEST(StructureTypesTest, FootprintSidesCoverEveryKindOnce) {
    // A side of -1 is the answer for a kind without a footprint size, including kinds past the end
    // such as 371 and 5000. Kind 270 is different and gives 0.
    const struct {
        int32_t kind;
        int32_t side;
    } cases[] = {{1, -1},  {44, 2},  {52, 5},  {60, 7},  {62, 11},  {70, 9},   {73, 10},
                 {97, 13}, {105, 5}, {270, 0}, {358, 3}, {371, -1}, {5000, -1}};
    for (auto c : cases)
        EXPECT_EQ(footprint_size_of_build_kind(c.kind), c.side) << "kind " << c.kind;
    // The samples above pin exact sides; this pass only checks that each kind from 1 to 370 stays
    // within the sides in use, which run from -1 to 13 without 8 and 12.
    for (int32_t kind = 1; kind <= 370; ++kind) {
        const int32_t side = footprint_size_of_build_kind(kind);
        EXPECT_TRUE(side >= -1 && side <= 13 && side != 8 && side != 12) << "kind " << kind;
    }
}

TEST(StructureTypesTest, GoodsGoToTheirStoresAndPlaces) {
    // The cases sit at the edges of the ranges: 9 still goes to store type 10, 10 to 13 go to type
    // 19, 14 is back at type 10, and 17 to 24 go to type 11. Kind 15 has a store type but a slot
    // capacity of 0, so a caller cannot take a store to mean that slots exist.
    const struct {
        int32_t kind, store, capacity;
    } cases[] = {{0, 0, 0},     {1, 10, 48},  {3, 10, 16}, {9, 10, 32},  {10, 19, 250},
                 {13, 19, 250}, {14, 10, 16}, {15, 40, 0}, {16, 10, 32}, {17, 11, 50},
                 {24, 11, 50},  {25, 0, 0},   {-1, 0, 0}};
    // Kinds 0, 25 and -1 lie outside the goods, and both functions must answer 0 for them.
    for (auto c : cases) {
        EXPECT_EQ(goods_store_type_of(c.kind), c.store) << "kind " << c.kind;
        EXPECT_EQ(goods_slot_capacity(c.kind), c.capacity) << "kind " << c.kind;
    }
}

}  // namespace
