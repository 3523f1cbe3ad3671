#pragma once
// Structure types, the build kinds that place them, and the constant per-type tables that
// creation copies into a row or that the game reads by type.
#include <array>
#include <cstdint>

#include "structures/structure_record.h"

enum StructureType : int32_t {
    STRUCT_NONE = 0,
    STRUCT_HOUSE1 = 1,
    STRUCT_HOUSE = 2,
    STRUCT_WOODCUTTERS_HUT = 3,
    STRUCT_OXEN_BASE = 4,
    STRUCT_IRON_MINE = 5,
    STRUCT_PITCH_DIGGER = 6,
    STRUCT_HUNTERS_HUT = 7,
    STRUCT_BARRACKS = 8,
    STRUCT_BARRACKS2 = 9,
    STRUCT_GOODS_YARD = 10,
    STRUCT_ARMOURY = 11,
    STRUCT_FLETCHERS_WORKSHOP = 12,
    STRUCT_BLACKSMITHS_WORKSHOP = 13,
    STRUCT_POLETURNERS_WORKSHOP = 14,
    STRUCT_ARMOURERS_WORKSHOP = 15,
    STRUCT_TANNERS_WORKSHOP = 16,
    STRUCT_BAKERS_WORKSHOP = 17,
    STRUCT_BREWERS_WORKSHOP = 18,
    STRUCT_GRANARY = 19,
    STRUCT_QUARRY = 20,
    STRUCT_QUARRYPILE = 21,
    STRUCT_INN = 22,
    STRUCT_HEALER = 23,
    STRUCT_ENGINEERS_GUILD = 24,
    STRUCT_TUNNELLERS_GUILD = 25,
    STRUCT_TRADEPOST = 26,
    STRUCT_WELL = 27,
    STRUCT_OIL_SMELTER = 28,
    STRUCT_SPARE29 = 29,
    STRUCT_WHEATFARM = 30,
    STRUCT_HOPSFARM = 31,
    STRUCT_APPLEFARM = 32,
    STRUCT_CATTLEFARM = 33,
    STRUCT_MILL = 34,
    STRUCT_STABLES = 35,
    STRUCT_CHURCH1 = 36,
    STRUCT_CHURCH2 = 37,
    STRUCT_CHURCH3 = 38,
    STRUCT_RUINS = 39,
    STRUCT_KEEP1 = 40,
    STRUCT_KEEP2 = 41,
    STRUCT_KEEP3 = 42,
    STRUCT_KEEP4 = 43,
    STRUCT_KEEP5 = 44,
    STRUCT_GATE_MAIN = 45,
    STRUCT_GATE_INNER = 46,
    STRUCT_GATE_WOOD = 47,
    STRUCT_GATE_POSTERN = 48,
    STRUCT_DRAWBRIDGE = 49,
    STRUCT_TUNNEL_ENTRANCE = 50,
    STRUCT_PARADEGROUND_OIL = 51,
    STRUCT_SIGNPOST = 52,
    STRUCT_PARADEGROUND_ENG = 53,
    STRUCT_SIEGE_TENT = 54,
    STRUCT_CAMPGROUND = 55,
    STRUCT_PARADEGROUND_MISS = 56,
    STRUCT_PARADEGROUND_LGT = 57,
    STRUCT_PARADEGROUND_HVY = 58,
    STRUCT_PARADEGROUND_TUN = 59,
    STRUCT_GATEHOUSE = 60,
    STRUCT_TOWER = 61,
    STRUCT_GALLOWS = 62,
    STRUCT_STOCKS = 63,
    STRUCT_SPARE64 = 64,
    STRUCT_MAYPOLE = 65,
    STRUCT_GARDEN = 66,
    STRUCT_KILLING_PIT = 67,
    STRUCT_PITCH_DITCH = 68,
    STRUCT_SIEGE_TOWER_BRIDGE = 69,
    STRUCT_WATERPOT = 70,
    STRUCT_KEEPDOOR_LEFT = 71,
    STRUCT_KEEPDOOR_RIGHT = 72,
    STRUCT_KEEPDOOR = 73,
    STRUCT_TOWER1 = 74,
    STRUCT_TOWER2 = 75,
    STRUCT_TOWER3 = 76,
    STRUCT_TOWER4 = 77,
    STRUCT_TOWER5 = 78,
    STRUCT_TOWER5_RUIN = 79,
    STRUCT_CATAPULT = 80,
    STRUCT_TREBUCHET = 81,
    STRUCT_SIEGE_TOWER = 82,
    STRUCT_BATTERING_RAM = 83,
    STRUCT_PORTABLE_SHIELD = 84,
    STRUCT_TUNNEL_CONSTRUCTION = 85,
    STRUCT_TOWER1_RUIN = 86,
    STRUCT_TOWER2_RUIN = 87,
    STRUCT_TOWER3_RUIN = 88,
    STRUCT_TOWER4_RUIN = 89,
    STRUCT_SPARE90 = 90,
    STRUCT_CESS_PIT = 91,
    STRUCT_BURNING_STAKE = 92,
    STRUCT_GIBBET = 93,
    STRUCT_DUNGEON = 94,
    STRUCT_RACK_STRETCHING = 95,
    STRUCT_RACK_FLOGGING = 96,
    STRUCT_CHOPPING_BLOCK = 97,
    STRUCT_DUNKING_STOOL = 98,
    STRUCT_DOG_CAGE = 99,
    STRUCT_STATUE = 100,
    STRUCT_SHRINE = 101,
    STRUCT_BEE_HIVE = 102,
    STRUCT_DANCING_BEAR = 103,
    STRUCT_POND = 104,
    STRUCT_BEAR_CAVE = 105,
    STRUCT_RAIDER_CAMP = 106,
    STRUCT_RAIDER_CAMP2 = 107,
    STRUCT_SPARE108 = 108,
    STRUCT_SPARE109 = 109,
};

// One row per structure type. The graphic numbers and panel pictures index our own sprite files.
struct StructureTypeProps {
    int16_t build_kind;  // back to a build kind (the castle builder's), 0 none
    int16_t hit_points;
    int16_t gfx_set;
    int32_t graphic;
    int32_t alt_graphic;
    int32_t top_graphic;
    int32_t leaf_graphic;  // both gate leaves
    int16_t anim_offset_x;
    int16_t anim_offset_y;
    int16_t step_interval;
    int16_t panel_image;
    int16_t housing;
    int16_t workers;
    int8_t map_flag;
    int8_t height_flag;
    int8_t blocks_flood;
    int8_t is_defence;
    int16_t worker_chimp_type;
    int8_t damageable;
    int8_t no_access_needed;
    int8_t wreck;
    int8_t fire_class;
    int16_t top_height;
    int16_t platform_height;
};

// The per-type properties (structure_types.cpp), read through structure_type_props.
extern const std::array<StructureTypeProps, kStructureTypeCount> structure_type_rows;

// The per-type properties; a type outside 0..109 reads the row of type 0. Inline: the ticks and
// searches ask for a row per structure they look at.
inline const StructureTypeProps& structure_type_props(int32_t type) {
    return structure_type_rows[uint32_t(type) < uint32_t(kStructureTypeCount) ? size_t(type) : 0];
}

int32_t build_kind_to_structure_type(int32_t kind);
int32_t structure_type_to_build_kind(int32_t type);
// False for the types no placement routine makes: none, the wooden gate, keeps 43 and 44.
bool has_placement_routine(int32_t type);
int32_t build_kind_graphic(int32_t kind);
int32_t build_kind_preview_graphic(int32_t kind);
// The variant types' picture offset for a variant number; 0 for other types or variants.
bool is_variant_type(int32_t type);
int32_t variant_graphic_of(int32_t type, int32_t variant);

bool is_punishment_or_amusement_type(int32_t type);
bool is_church_type(int32_t type);
int32_t structure_fire_class(int32_t type);
// The points an attacker earns for pulling down a structure of the type.
int32_t structure_destroy_score(int32_t type);
// Every how many ticks a burning structure of the footprint side throws debris.
int32_t debris_period_of_side(int32_t side);
int32_t engineers_for_siege_tent_type(int32_t type);

// Goods: the structure type that stores a kind (40 for gold) and one storage place's capacity.
int32_t goods_store_type_of(int32_t kind);
int32_t goods_slot_capacity(int32_t kind);

// The footprint side of a build kind: -1 a kind this query does not know, 0 nothing placed.
int32_t footprint_size_of_build_kind(int32_t kind);
