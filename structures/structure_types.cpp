/*
 * Translates build kinds into structure types and answers questions about looks, footprints,
 * storage and siege crews from constant tables. A build kind is first matched to its type, and the
 * type then picks a row of properties; the graphic lookups add a variant's offset on top. Several
 * kinds may share one type, so going from kind to type and back need not return the same kind. The
 * tables never change, so the lookups can be called in any order, and a number no table knows gets
 * a neutral answer such as 0, false, null or -1.
 */
#include "structures/structure_types.h"

#include <algorithm>
#include <span>

// clang-format off
// The graphics of a set's own types lie apart, so that every kind of building has its own look;
// a type that works without a second look of its own shows its first one while it works.
// back kind, hit points, tile graphics set, graphic, second graphic, upper-part graphic, leaf
// graphic, animation offset x, y, step interval, panel picture, housing, workers, map flag,
// height flag, blocks flood, defence, worker chimp, damageable, no access needed, wreck, fire
// class, top height, platform height
constexpr std::array<StructureTypeProps, kStructureTypeCount> structure_type_rows = {{
    {0, 0, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},  // 0 NONE
    {54, 100, 7, 765, 1, 0, 0, 0, 0, 6, 22, 8, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0},  // 1 HOUSE1
    {53, 100, 7, 765, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0},  // 2 HOUSE
    {51, 100, 7, 130, 130, 0, 0, -35, -60, 4, 22, 0, 1, 0, 1, 0, 0, 3, 1, 0, 1, 1, 0, 0},  // 3 WOODCUTTERS_HUT
    {55, 100, 7, 140, 140, 0, 0, 0, 0, 4, 22, 0, 1, 1, 1, 0, 0, 8, 1, 0, 1, 1, 0, 0},  // 4 OXEN_BASE
    {90, 100, 7, 145, 145, 0, 0, 0, 0, 40, 22, 0, 2, 0, 1, 0, 0, 31, 1, 0, 0, 1, 0, 0},  // 5 IRON_MINE
    {91, 100, 7, 162, 162, 0, 0, 0, 0, 4, 22, 0, 1, 1, 0, 0, 0, 10, 1, 0, 0, 0, 0, 0},  // 6 PITCH_DIGGER
    {78, 100, 7, 180, 180, 0, 0, 0, 0, 4, 22, 0, 1, 0, 1, 0, 0, 6, 1, 0, 1, 1, 0, 0},  // 7 HUNTERS_HUT
    {86, 300, 7, 361, 1, 0, 0, 0, 0, 4, 22, 0, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0},  // 8 BARRACKS
    {87, 500, 7, 387, 1, 0, 0, 0, 0, 4, 22, 0, 1, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0},  // 9 BARRACKS2
    {52, 500, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // 10 GOODS_YARD
    {81, 500, 7, 327, 310, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0},  // 11 ARMOURY
    {50, 300, 8, 1, 145, 0, 0, -35, -68, 4, 22, 0, 1, 0, 1, 0, 0, 4, 1, 0, 1, 1, 0, 0},  // 12 FLETCHERS_WORKSHOP
    {83, 300, 8, 1153, 1297, 0, 0, -35, -68, 4, 22, 0, 1, 0, 1, 0, 0, 19, 1, 0, 1, 5, 0, 0},  // 13 BLACKSMITHS_WORKSHOP
    {82, 300, 8, 577, 721, 0, 0, -35, -68, 3, 22, 0, 1, 0, 1, 0, 0, 18, 1, 0, 1, 1, 0, 0},  // 14 POLETURNERS_WORKSHOP
    {84, 300, 8, 1441, 1585, 0, 0, -35, -68, 4, 22, 0, 1, 0, 1, 0, 0, 20, 1, 0, 1, 1, 0, 0},  // 15 ARMOURERS_WORKSHOP
    {85, 300, 8, 1729, 1873, 0, 0, -35, -68, 4, 22, 0, 1, 0, 1, 0, 0, 21, 1, 0, 1, 1, 0, 0},  // 16 TANNERS_WORKSHOP
    {75, 300, 8, 289, 433, 0, 0, -35, -68, 4, 22, 0, 1, 0, 1, 0, 0, 16, 1, 0, 1, 5, 0, 0},  // 17 BAKERS_WORKSHOP
    {76, 300, 8, 865, 1009, 0, 0, -35, -68, 4, 22, 0, 1, 0, 1, 0, 0, 17, 1, 0, 1, 1, 0, 0},  // 18 BREWERS_WORKSHOP
    {80, 300, 7, 344, 237, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0},  // 19 GRANARY
    {56, 300, 7, 536, 536, 0, 0, 0, 0, 4, 22, 0, 3, 1, 0, 0, 0, 7, 1, 0, 0, 1, 0, 0},  // 20 QUARRY
    {0, 0, 15, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0},  // 21 QUARRYPILE
    {92, 300, 7, 413, 452, 0, 0, 0, 0, 6, 22, 0, 1, 0, 1, 0, 0, 36, 1, 0, 1, 5, 0, 0},  // 22 INN
    {93, 300, 7, 573, 1114, 0, 0, -13, -100, 6, 22, 0, 1, 0, 1, 0, 0, 34, 1, 0, 1, 1, 0, 0},  // 23 HEALER
    {88, 500, 7, 647, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0},  // 24 ENGINEERS_GUILD
    {89, 500, 7, 673, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0},  // 25 TUNNELLERS_GUILD
    {77, 300, 7, 478, 510, 0, 0, -56, -58, 10, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0},  // 26 TRADEPOST
    {330, 300, 7, 190, 190, 0, 0, 0, 0, 4, 22, 0, 1, 0, 1, 0, 0, 53, 1, 0, 1, 0, 0, 0},  // 27 WELL
    {180, 300, 7, 725, 708, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 5, 0, 0},  // 28 OIL_SMELTER
    {0, 0, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0},  // 29 SPARE29
    {70, 100, 7, 1092, 1092, 0, 0, 0, 0, 4, 22, 0, 1, 0, 1, 0, 0, 11, 1, 0, 0, 1, 0, 0},  // 30 WHEATFARM
    {71, 100, 7, 1101, 1101, 0, 0, 0, 0, 4, 22, 0, 1, 0, 1, 0, 0, 12, 1, 0, 0, 1, 0, 0},  // 31 HOPSFARM
    {72, 100, 7, 1265, 1265, 0, 0, 0, 0, 4, 22, 0, 1, 0, 1, 0, 0, 13, 1, 0, 0, 1, 0, 0},  // 32 APPLEFARM
    {73, 100, 7, 1274, 1274, 0, 0, 0, 0, 4, 22, 0, 1, 0, 1, 0, 0, 14, 1, 0, 0, 1, 0, 0},  // 33 CATTLEFARM
    {74, 300, 7, 274, 228, 0, 0, 0, 0, 4, 22, 0, 3, 1, 1, 0, 0, 15, 1, 0, 0, 1, 0, 0},  // 34 MILL
    {65, 300, 7, 610, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0},  // 35 STABLES
    {95, 400, 49, 1, 1, 0, 0, 0, 0, 4, 22, 0, 1, 0, 1, 0, 0, 33, 1, 0, 1, 1, 0, 0},  // 36 CHURCH1
    {96, 800, 49, 37, 37, 0, 0, 0, 0, 4, 22, 0, 1, 0, 1, 0, 0, 33, 1, 0, 1, 1, 0, 0},  // 37 CHURCH2
    {97, 1200, 49, 118, 118, 0, 0, 0, 0, 4, 22, 0, 1, 0, 1, 0, 0, 33, 1, 0, 1, 1, 0, 0},  // 38 CHURCH3
    {248, 0, 149, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // 39 RUINS
    {60, 0, 52, 1, 1, 616, 0, 0, 0, 4, 22, 8, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 64, 56},  // 40 KEEP1
    {61, 0, 52, 1, 1, 763, 0, 0, 0, 4, 22, 10, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 92, 74},  // 41 KEEP2
    {62, 0, 52, 1, 1, 1193, 0, 0, 0, 4, 22, 12, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 190, 145},  // 42 KEEP3
    {0, 0, 52, 1, 1, 1, 0, 0, 0, 4, 22, 14, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0},  // 43 KEEP4
    {0, 0, 52, 1, 1, 1, 0, 0, 0, 4, 22, 16, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0},  // 44 KEEP5
    {101, 2000, 52, 1, 1, 420, 469, 0, 0, 2, 22, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 128, 108},  // 45 GATE_MAIN
    {102, 1000, 52, 1, 1, 370, 395, 0, 0, 2, 22, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 128, 108},  // 46 GATE_INNER
    {0, 200, 52, 1, 1, 352, 361, 0, 0, 2, 22, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0},  // 47 GATE_WOOD
    {0, 0, 52, 1, 1, 799, 803, 0, 0, 2, 22, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0},  // 48 GATE_POSTERN
    {105, 0, 52, 1, 1, 0, 0, 32, -127, 4, 22, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // 49 DRAWBRIDGE
    {57, 100, 7, 301, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 50 TUNNEL_ENTRANCE
    {0, 500, 6, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // 51 PARADEGROUND_OIL
    {59, 0, 6, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // 52 SIGNPOST
    {0, 500, 6, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 4, 0, 0},  // 53 PARADEGROUND_ENG
    {358, 100, 7, 210, 210, 0, 0, -50, -110, 4, 22, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 54 SIEGE_TENT
    {0, 500, 6, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 4, 0, 0},  // 55 CAMPGROUND
    {0, 500, 6, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 4, 0, 0},  // 56 PARADEGROUND_MISS
    {0, 500, 6, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 4, 0, 0},  // 57 PARADEGROUND_LGT
    {0, 500, 6, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 4, 0, 0},  // 58 PARADEGROUND_HVY
    {0, 500, 6, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 4, 0, 0},  // 59 PARADEGROUND_TUN
    {0, 0, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // 60 GATEHOUSE
    {28, 0, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // 61 TOWER
    {176, 100, 7, 200, 704, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0},  // 62 GALLOWS
    {177, 100, 7, 254, 1, 0, 0, 0, 0, 8, 22, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0},  // 63 STOCKS
    {0, 100, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // 64 SPARE64
    {175, 100, 7, 264, 1, 0, 0, 0, 0, 2, 22, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0},  // 65 MAYPOLE
    {160, 100, 6, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 66 GARDEN
    {98, 0, 139, 1, 1, 0, 0, 0, 0, 1, 22, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // 67 KILLING_PIT
    {99, 0, 140, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // 68 PITCH_DITCH
    {94, 1000, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 118, 0},  // 69 SIEGE_TOWER_BRIDGE
    {342, 200, 7, 284, 284, 0, 0, 0, 0, 4, 22, 0, 3, 0, 1, 0, 0, 53, 1, 0, 1, 0, 0, 0},  // 70 WATERPOT
    {0, 0, 52, 1, 1, 1324, 0, 0, 0, 4, 22, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0},  // 71 KEEPDOOR_LEFT
    {0, 0, 52, 1, 1, 1324, 0, 0, 0, 4, 22, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0},  // 72 KEEPDOOR_RIGHT
    {0, 0, 52, 1, 1, 1326, 0, 0, 0, 4, 22, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0},  // 73 KEEPDOOR
    {110, 250, 52, 1, 1, 1588, 0, 0, 0, 4, 22, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 296, 276},  // 74 TOWER1
    {111, 1000, 52, 1, 1, 45, 0, 0, 0, 4, 22, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 148, 128},  // 75 TOWER2
    {112, 1200, 52, 1, 1, 111, 0, 0, 0, 4, 22, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 180, 150},  // 76 TOWER3
    {113, 1600, 52, 1, 1, 208, 0, 0, 0, 4, 22, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 192, 172},  // 77 TOWER4
    {114, 2000, 52, 1, 1, 316, 0, 0, 0, 4, 22, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 192, 172},  // 78 TOWER5
    {119, 100, 52, 1, 1, 316, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0},  // 79 TOWER5_RUIN
    {190, 100, 7, 210, 210, 0, 0, -50, -110, 4, 22, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 80 CATAPULT
    {191, 100, 7, 210, 210, 0, 0, -50, -110, 4, 22, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 81 TREBUCHET
    {192, 100, 7, 210, 210, 0, 0, -50, -110, 4, 22, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 82 SIEGE_TOWER
    {193, 100, 7, 210, 210, 0, 0, -50, -110, 4, 22, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 83 BATTERING_RAM
    {194, 100, 7, 210, 210, 0, 0, -50, -110, 4, 22, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 84 PORTABLE_SHIELD
    {66, 0, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0},  // 85 TUNNEL_CONSTRUCTION
    {115, 100, 52, 1, 1, 1588, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0},  // 86 TOWER1_RUIN
    {116, 100, 52, 1, 1, 45, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0},  // 87 TOWER2_RUIN
    {117, 100, 52, 1, 1, 111, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0},  // 88 TOWER3_RUIN
    {118, 100, 52, 1, 1, 208, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0},  // 89 TOWER4_RUIN
    {0, 100, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0},  // 90 SPARE90
    {304, 100, 7, 967, 967, 0, 0, 0, 0, 4, 22, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 91 CESS_PIT
    {305, 100, 7, 439, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0},  // 92 BURNING_STAKE
    {306, 100, 7, 448, 1, 0, 0, 0, 0, 8, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0},  // 93 GIBBET
    {307, 100, 7, 830, 942, 0, 0, 0, 0, 4, 22, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 94 DUNGEON
    {308, 100, 7, 882, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0},  // 95 RACK_STRETCHING
    {309, 100, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 96 RACK_FLOGGING
    {310, 100, 7, 752, 1, 0, 0, 0, 0, 6, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0},  // 97 CHOPPING_BLOCK
    {311, 100, 7, 856, 1151, 0, 0, 0, 0, 4, 22, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 98 DUNKING_STOOL
    {312, 100, 7, 742, 1, 0, 0, 0, 0, 6, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 99 DOG_CAGE
    {317, 100, 7, 918, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 100 STATUE
    {322, 100, 7, 40, 40, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 101 SHRINE
    {0, 100, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 102 BEE_HIVE
    {324, 100, 7, 892, 1, 0, 0, 0, 0, 5, 22, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0},  // 103 DANCING_BEAR
    {328, 100, 6, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // 104 POND
    {329, 100, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 105 BEAR_CAVE
    {178, 1500, 7, 1067, 1067, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0},  // 106 RAIDER_CAMP
    {179, 1500, 7, 1240, 1240, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0},  // 107 RAIDER_CAMP2
    {0, 100, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0},  // 108 SPARE108
    {0, 100, 7, 1, 1, 0, 0, 0, 0, 4, 22, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // 109 SPARE109
}};

namespace {

// One run of build kinds that all give the same type, with both ends included. A type may own
// several runs: GATE_MAIN has 101 alone and also 146 to 147. No two runs overlap, so the order of
// the rows does not change an answer; a new row has to keep it that way, because the search stops
// at the first match.
struct KindRange {
    int16_t first;
    int16_t last;
    // The type is written as a plain number, equal to the position of its row in
    // structure_type_rows. Moving or inserting a property row therefore means changing the numbers
    // here as well.
    int16_t type;
};

// Build kinds to structure types, in type order.
constexpr KindRange kKindTypes[] = {
    {54, 54, 1},  // HOUSE1
    {53, 53, 2},  // HOUSE
    {51, 51, 3},  // WOODCUTTERS_HUT
    {55, 55, 4},  // OXEN_BASE
    {90, 90, 5},  // IRON_MINE
    {91, 91, 6},  // PITCH_DIGGER
    {78, 78, 7},  // HUNTERS_HUT
    {86, 86, 8},  // BARRACKS
    {87, 87, 9},  // BARRACKS2
    {52, 52, 10},  // GOODS_YARD
    {81, 81, 11},  // ARMOURY
    {50, 50, 12},  // FLETCHERS_WORKSHOP
    {83, 83, 13},  // BLACKSMITHS_WORKSHOP
    {82, 82, 14},  // POLETURNERS_WORKSHOP
    {84, 84, 15},  // ARMOURERS_WORKSHOP
    {85, 85, 16},  // TANNERS_WORKSHOP
    {75, 75, 17},  // BAKERS_WORKSHOP
    {76, 76, 18},  // BREWERS_WORKSHOP
    {80, 80, 19},  // GRANARY
    {56, 56, 20},  // QUARRY
    {109, 109, 21},  // QUARRYPILE
    {92, 92, 22},  // INN
    {93, 93, 23},  // HEALER
    {88, 88, 24},  // ENGINEERS_GUILD
    {89, 89, 25},  // TUNNELLERS_GUILD
    {77, 77, 26},  // TRADEPOST
    {330, 330, 27},  // WELL
    {180, 180, 28},  // OIL_SMELTER
    {70, 70, 30},  // WHEATFARM
    {71, 71, 31},  // HOPSFARM
    {72, 72, 32},  // APPLEFARM
    {73, 73, 33},  // CATTLEFARM
    {74, 74, 34},  // MILL
    {65, 65, 35},  // STABLES
    {95, 95, 36},  // CHURCH1
    {96, 96, 37},  // CHURCH2
    {97, 97, 38},  // CHURCH3
    {248, 260, 39},  // RUINS
    {60, 60, 40},  // KEEP1
    {61, 61, 41},  // KEEP2
    {62, 62, 42},  // KEEP3
    {101, 101, 45},  // GATE_MAIN
    {146, 147, 45},  // GATE_MAIN
    {102, 102, 46},  // GATE_INNER
    {144, 145, 46},  // GATE_INNER
    {140, 143, 47},  // GATE_WOOD
    {104, 104, 48},  // GATE_POSTERN
    {105, 105, 49},  // DRAWBRIDGE
    {57, 57, 50},  // TUNNEL_ENTRANCE
    {59, 59, 52},  // SIGNPOST
    {357, 358, 54},  // SIEGE_TENT
    {28, 28, 61},  // TOWER
    {176, 176, 62},  // GALLOWS
    {177, 177, 63},  // STOCKS
    {175, 175, 65},  // MAYPOLE
    {160, 171, 66},  // GARDEN
    {98, 98, 67},  // KILLING_PIT
    {99, 99, 68},  // PITCH_DITCH
    {94, 94, 69},  // SIEGE_TOWER_BRIDGE
    {342, 342, 70},  // WATERPOT
    {110, 110, 74},  // TOWER1
    {111, 111, 75},  // TOWER2
    {112, 112, 76},  // TOWER3
    {113, 113, 77},  // TOWER4
    {114, 114, 78},  // TOWER5
    {119, 119, 79},  // TOWER5_RUIN
    {190, 190, 80},  // CATAPULT
    {191, 191, 81},  // TREBUCHET
    {192, 192, 82},  // SIEGE_TOWER
    {193, 193, 83},  // BATTERING_RAM
    {194, 194, 84},  // PORTABLE_SHIELD
    {66, 66, 85},  // TUNNEL_CONSTRUCTION
    {115, 115, 86},  // TOWER1_RUIN
    {210, 210, 86},  // TOWER1_RUIN
    {116, 116, 87},  // TOWER2_RUIN
    {211, 211, 87},  // TOWER2_RUIN
    {117, 117, 88},  // TOWER3_RUIN
    {118, 118, 89},  // TOWER4_RUIN
    {301, 304, 91},  // CESS_PIT
    {305, 305, 92},  // BURNING_STAKE
    {306, 306, 93},  // GIBBET
    {307, 307, 94},  // DUNGEON
    {308, 308, 95},  // RACK_STRETCHING
    {309, 309, 96},  // RACK_FLOGGING
    {310, 310, 97},  // CHOPPING_BLOCK
    {311, 311, 98},  // DUNKING_STOOL
    {312, 312, 99},  // DOG_CAGE
    {313, 317, 100},  // STATUE
    {318, 322, 101},  // SHRINE
    {323, 323, 102},  // BEE_HIVE
    {324, 324, 103},  // DANCING_BEAR
    {325, 328, 104},  // POND
    {329, 329, 105},  // BEAR_CAVE
    {178, 178, 106},  // RAIDER_CAMP
    {179, 179, 107},  // RAIDER_CAMP2
};

// The looks of a type that comes in several shapes. Each offset is added to the type's first
// graphic, and its position in the array is the variant number.
struct VariantOffsets {
    int32_t type;
    // The build kind of variant 0. The kinds that follow are variants 1, 2 and so on, so this has
    // to equal the start of the type's run in kKindTypes: 160 for the garden, whose run 160 to 171
    // gives variants 0 to 11.
    int32_t first_kind;
    std::array<int16_t, 13> offsets;
    // How many offsets are filled in. The array has room for 13 and the unused tail is zero, so
    // the count is what tells a real variant from padding. It should match the length of the
    // type's run of kinds, as with the four cess pits, 301 to 304.
    int32_t count;
};

// An offset usually grows by the cell count of the variant before it. The garden's kinds 160 to
// 165 have side 2 and step by 4 up to 24, kinds 166 to 168 have side 3 and step by 9 up to 51, and
// kinds 169 and 170 have side 4 and step by 16 to 67 and 83. Changing a side in kKindSides without
// moving the offsets would make neighbouring pictures run into each other. The shrine does not
// follow this step: its third look lies at 33, not 8.
constexpr VariantOffsets kVariants[] = {
    {STRUCT_RUINS, 248, {24, 25, 26, 27, 28, 32, 36, 40, 44, 48, 52, 68, 84}, 13},
    {STRUCT_GARDEN, 160, {0, 4, 8, 12, 16, 20, 24, 33, 42, 51, 67, 83}, 12},
    {STRUCT_CESS_PIT, 301, {0, 25, 50, 75}, 4},
    {STRUCT_STATUE, 313, {0, 4, 8, 12, 16}, 5},
    {STRUCT_SHRINE, 318, {0, 4, 33, 37, 77}, 5},
    {STRUCT_POND, 325, {0, 25, 50, 86}, 4},
};

// One run of build kinds with the same footprint side, both ends included. The side belongs to the
// kind and not to the type, because variants of one type differ in size: garden kind 160 covers 2
// by 2 cells and garden kind 169 covers 4 by 4.
struct SideRange {
    int16_t first;
    int16_t last;
    // Cells along one edge of the square footprint. Both 0 and -1 occur in the table, so a caller
    // that multiplies or loops by the side has to expect values below 1.
    int8_t side;
};

// Footprint sides of the build kinds 1..370, in the order of their sides.
constexpr SideRange kKindSides[] = {
    {1, 43, -1}, {46, 49, -1}, {53, 53, -1}, {63, 64, -1}, {67, 69, -1}, {79, 79, -1}, {94, 94, -1}, {100, 100, -1}, {103, 103, -1}, {108, 109, -1}, {115, 119, -1}, {124, 128, -1}, {130, 139, -1}, {149, 159, -1}, {172, 174, -1}, {181, 189, -1}, {195, 209, -1}, {212, 247, -1}, {261, 269, -1}, {287, 300, -1}, {309, 309, -1}, {323, 323, -1}, {329, 329, -1}, {331, 331, -1}, {339, 341, -1}, {343, 349, -1}, {359, 359, -1},
    {120, 123, 0}, {129, 129, 0}, {148, 148, 0}, {210, 211, 0}, {270, 286, 0}, {332, 338, 0}, {350, 357, 0}, {360, 370, 0},
    {58, 58, 1}, {98, 99, 1}, {248, 251, 1}, {322, 322, 1},
    {44, 45, 2}, {55, 55, 2}, {59, 59, 2}, {104, 104, 2}, {106, 107, 2}, {160, 165, 2}, {176, 176, 2}, {252, 257, 2}, {306, 306, 2}, {313, 321, 2},
    {51, 51, 3}, {57, 57, 3}, {66, 66, 3}, {74, 74, 3}, {78, 78, 3}, {110, 110, 3}, {140, 143, 3}, {166, 168, 3}, {175, 175, 3}, {177, 177, 3}, {190, 194, 3}, {305, 305, 3}, {308, 308, 3}, {310, 310, 3}, {312, 312, 3}, {330, 330, 3}, {358, 358, 3},
    {50, 50, 4}, {54, 54, 4}, {75, 76, 4}, {80, 85, 4}, {90, 91, 4}, {111, 111, 4}, {169, 171, 4}, {180, 180, 4}, {258, 260, 4}, {342, 342, 4},
    {52, 52, 5}, {77, 77, 5}, {86, 89, 5}, {92, 92, 5}, {102, 102, 5}, {105, 105, 5}, {112, 112, 5}, {144, 145, 5}, {178, 179, 5}, {301, 304, 5}, {307, 307, 5}, {311, 311, 5}, {324, 326, 5},
    {56, 56, 6}, {65, 65, 6}, {93, 93, 6}, {95, 95, 6}, {113, 114, 6}, {327, 328, 6},
    {60, 61, 7}, {101, 101, 7}, {146, 147, 7},
    {70, 71, 9}, {96, 96, 9},
    {73, 73, 10},
    {62, 62, 11}, {72, 72, 11},
    {97, 97, 13},
};
// clang-format on

constexpr int32_t kHighestSizedKind = 370;

// The storage rule of one goods kind. The entry's position in the table is the goods kind itself,
// so entries cannot be reordered or left out.
struct GoodsStore {
    // A structure type, or 0 when the kind is stored nowhere.
    int16_t store_type;
    // Units that fit one storage place. It can be 0 even where a store type is given, as for kind
    // 15, which goes to the keep; a caller should not divide by it unchecked.
    int16_t capacity;
};

// By goods kind 0..24: where it is stored and the capacity of one storage place.
constexpr std::array<GoodsStore, kGoodsKindCount> kGoodsStores = {{
    {0, 0},
    {STRUCT_GOODS_YARD, 48},
    {STRUCT_GOODS_YARD, 48},
    {STRUCT_GOODS_YARD, 16},
    {STRUCT_GOODS_YARD, 48},
    {STRUCT_GOODS_YARD, 48},
    {STRUCT_GOODS_YARD, 48},
    {STRUCT_GOODS_YARD, 16},
    {STRUCT_GOODS_YARD, 16},
    {STRUCT_GOODS_YARD, 32},
    {STRUCT_GRANARY, 250},
    {STRUCT_GRANARY, 250},
    {STRUCT_GRANARY, 250},
    {STRUCT_GRANARY, 250},
    {STRUCT_GOODS_YARD, 16},
    {STRUCT_KEEP1, 0},
    {STRUCT_GOODS_YARD, 32},
    {STRUCT_ARMOURY, 50},
    {STRUCT_ARMOURY, 50},
    {STRUCT_ARMOURY, 50},
    {STRUCT_ARMOURY, 50},
    {STRUCT_ARMOURY, 50},
    {STRUCT_ARMOURY, 50},
    {STRUCT_ARMOURY, 50},
    {STRUCT_ARMOURY, 50},
}};

// Finds the variant row of a type by a plain search over the short table. The pointer leads into
// constant data that lasts as long as the program, so it may be kept and must not be freed. Null
// means the type has a single look, and every caller here tests for that before using the row.
const VariantOffsets* variants_of(int32_t type) {
    for (const VariantOffsets& v : kVariants) {
        if (v.type == type) return &v;
    }
    return nullptr;
}

}  // namespace

// Scans the runs until one holds the kind: 147 lies in 146 to 147 and gives type 45, GATE_MAIN.
// Kinds in the gaps, such as 58, and numbers below or above the table give STRUCT_NONE, which is
// also a valid row index, so callers can look up its properties without a further test.
int32_t build_kind_to_structure_type(int32_t kind) {
    for (const KindRange& r : kKindTypes) {
        if (kind >= r.first && kind <= r.last) return r.type;
    }
    return STRUCT_NONE;
}

// The wooden gate has no rules of its own that would make its record, and the keeps 43 and 44
// have no build kind: such items are refused before anything is charged.
bool has_placement_routine(int32_t type) {
    // Build kinds 140 to 143 do resolve to the wooden gate, so it has to be named here to be
    // turned away. The range test at the end also refuses STRUCT_NONE, the answer for an unknown
    // build kind, and any number outside the property table.
    return type != STRUCT_GATE_WOOD && type != STRUCT_KEEP4 && type != STRUCT_KEEP5 &&
           type > STRUCT_NONE && type < kStructureTypeCount;
}

// Reads the one build kind kept in the type's row, so it is no exact inverse of
// build_kind_to_structure_type. Kind 301 gives CESS_PIT, whose row holds 304, and a quarry pile,
// reached from kind 109, gives 0. For types with variants the particular look is lost on the way
// back.
int32_t structure_type_to_build_kind(int32_t type) {
    return structure_type_props(type).build_kind;
}

// Adds the variant's offset to the type's first graphic. Kind 302 is a cess pit with base 967 and
// variant 302 - 301 = 1, whose offset 25 gives 992. An unknown kind falls to the STRUCT_NONE row
// and gives that row's graphic, 1. The result counts within the type's own graphics set, so it
// needs that set's first image added before it names a sprite.
int32_t build_kind_graphic(int32_t kind) {
    const int32_t type = build_kind_to_structure_type(kind);
    const int32_t base = structure_type_props(type).graphic;
    const VariantOffsets* v = variants_of(type);
    // The ruins take their variant from placement, not from the build kind.
    if (!v || type == STRUCT_RUINS) return base;
    // The runs of kinds and the first kinds of the variant table line up, so the difference stays
    // within the variant's count. Should they drift apart, the offset becomes 0 and the first look
    // is used.
    return base + variant_graphic_of(type, kind - v->first_kind);
}

// Prefers the leaf graphic, which only the four gate rows 45 to 48 fill in. Kind 101 therefore
// previews with 469, while its ordinary graphic is just 1. For the rest, 0 means there is no leaf
// and the normal picture with its variant offset is taken.
int32_t build_kind_preview_graphic(int32_t kind) {
    const int32_t leaf = structure_type_props(build_kind_to_structure_type(kind)).leaf_graphic;
    return leaf != 0 ? leaf : build_kind_graphic(kind);
}

// True for the ruins too, although their variant is chosen by placement and build_kind_graphic
// leaves it out.
bool is_variant_type(int32_t type) {
    return variants_of(type) != nullptr;
}

// Gives the offset alone, without the type's base graphic. A shrine's variant 2 gives 33; its
// variant 5 is past the count and gives 0.
int32_t variant_graphic_of(int32_t type, int32_t variant) {
    const VariantOffsets* v = variants_of(type);
    // The bounds test protects the array read below. Its 0 looks the same as the true offset of a
    // first variant, so a caller who must know the difference asks is_variant_type and checks the
    // number itself. For the ruins 0 can only mean a refused variant, since their first offset is
    // 24.
    if (!v || variant < 0 || variant >= v->count) return 0;
    return v->offsets[size_t(variant)];
}

// Works on runs of type numbers, so the order of the types matters: a type inserted inside a run
// joins the group unasked. The gap between the second and third run leaves out DOG_CAGE, number
// 99, and the well stands apart because its number, 27, is far from the others.
bool is_punishment_or_amusement_type(int32_t type) {
    return type == STRUCT_WELL || (type >= STRUCT_GALLOWS && type <= STRUCT_GARDEN) ||
           (type >= STRUCT_CESS_PIT && type <= STRUCT_DUNKING_STOOL) ||
           (type >= STRUCT_STATUE && type <= STRUCT_POND);
}

// Relies on the three churches having consecutive numbers, 36 to 38.
bool is_church_type(int32_t type) {
    return type >= STRUCT_CHURCH1 && type <= STRUCT_CHURCH3;
}

// The rows use the classes 0, 1, 4 and 5. The search for flammable enemy targets skips 0 and 4, so
// setting a row to either of them takes the type out of that search, while 1 and 5 are treated
// alike there.
int32_t structure_fire_class(int32_t type) {
    return structure_type_props(type).fire_class;
}

// Accepts the type of the engine as well as the tent itself. The tent and STRUCT_NONE share the
// catapult's crew of 2, so a type left at zero still asks for two engineers. Types that are no
// siege work give 0.
int32_t engineers_for_siege_tent_type(int32_t type) {
    switch (type) {
        case STRUCT_NONE:
        case STRUCT_SIEGE_TENT:
        case STRUCT_CATAPULT:
            return 2;
        case STRUCT_TREBUCHET:
            return 3;
        case STRUCT_SIEGE_TOWER:
        case STRUCT_BATTERING_RAM:
            return 4;
        case STRUCT_PORTABLE_SHIELD:
            return 1;
        default:
            return 0;
    }
}

// The cast to unsigned sends negative kinds past the upper bound, so one comparison covers both
// ends. The 0 for an unknown kind is the same answer as for kind 0, which has no store.
int32_t goods_store_type_of(int32_t kind) {
    return uint32_t(kind) < uint32_t(kGoodsKindCount) ? kGoodsStores[size_t(kind)].store_type : 0;
}

// Uses the same guard and table as goods_store_type_of, so the two answers for one kind belong
// together: kind 10 gives the granary and 250, kind 17 the armoury and 50.
int32_t goods_slot_capacity(int32_t kind) {
    return uint32_t(kind) < uint32_t(kGoodsKindCount) ? kGoodsStores[size_t(kind)].capacity : 0;
}

// Looks the side up by build kind, so it must be asked with the kind and not with a type number,
// which uses another numbering: kind 52 is the goods yard with side 5, while type 52 is the
// signpost.
int32_t footprint_size_of_build_kind(int32_t kind) {
    // The table ends at this kind, so anything higher can be answered without a scan. Zero and
    // negative kinds pass this test, match no run and reach the same -1 at the end.
    if (kind > kHighestSizedKind) return -1;
    for (const SideRange& r : kKindSides) {
        // A match may itself hold -1, as for kind 53, so the result does not tell a kind listed
        // without a size from one that is not listed at all.
        if (kind >= r.first && kind <= r.last) return r.side;
    }
    return -1;
}
