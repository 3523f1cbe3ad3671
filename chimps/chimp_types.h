#pragma once
// The 80 chimp types and the per-type values that type set-up copies into a row.
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int32_t kChimpTypeCount = 80;

enum : int16_t {
    CHIMP_NULL,
    CHIMP_PEASANT,
    CHIMP_BURNING_MAN,
    CHIMP_WOODCUTTER,
    CHIMP_FLETCHER,
    CHIMP_TUNNELER,
    CHIMP_HUNTER,
    CHIMP_QUARRY_MASON,
    CHIMP_QUARRY_GRUNT,
    CHIMP_QUARRY_OX,
    CHIMP_PITCHMAN,
    CHIMP_FARMER_WHEAT,
    CHIMP_FARMER_HOPS,
    CHIMP_FARMER_APPLES,
    CHIMP_FARMER_CATTLE,
    CHIMP_MILLER,
    CHIMP_BAKER,
    CHIMP_BREWER,
    CHIMP_POLETURNER,
    CHIMP_BLACKSMITH,
    CHIMP_ARMOURER,
    CHIMP_TANNER,
    CHIMP_ARCHER,
    CHIMP_XBOWMAN,
    CHIMP_SPEARMAN,
    CHIMP_PIKEMAN,
    CHIMP_MACEMAN,
    CHIMP_SWORDSMAN,
    CHIMP_KNIGHT,
    CHIMP_LADDERMAN,
    CHIMP_ENGINEER,
    CHIMP_MINER1,
    CHIMP_MINER2,
    CHIMP_PRIEST,
    CHIMP_HEALER,
    CHIMP_DRUNKARD,
    CHIMP_INNKEEPER,
    CHIMP_MONK,
    CHIMP_UNUSED_38,
    CHIMP_CATAPULT,
    CHIMP_TREBUCHET,
    CHIMP_MANGONEL,
    CHIMP_TRADER,
    CHIMP_TRADER_HORSE,
    CHIMP_DEER,
    CHIMP_WOLF,
    CHIMP_RABBIT,
    CHIMP_BEAR,
    CHIMP_CROW,
    CHIMP_SEAGULL,
    CHIMP_SIEGE_TENT,
    CHIMP_COW,
    CHIMP_DOG,
    CHIMP_FIREMAN,
    CHIMP_GHOST,
    CHIMP_LORD,
    CHIMP_LADY,
    CHIMP_JESTER,
    CHIMP_SIEGE_TOWER,
    CHIMP_BATTERING_RAM,
    CHIMP_PORTABLE_SHIELD,
    CHIMP_BALLISTA,
    CHIMP_CHICKEN,
    CHIMP_MOTHER,
    CHIMP_CHILD,
    CHIMP_JUGGLER,
    CHIMP_FIREEATER,
    CHIMP_RELEASED_BEAST,
    CHIMP_ANIMAL_BURNING_BIG,
    CHIMP_ANIMAL_BURNING_SMALL,
    CHIMP_ARAB_ARCHER,
    CHIMP_SLAVE,
    CHIMP_SLINGER,
    CHIMP_ASSASSIN,
    CHIMP_HORSE_ARCHER,
    CHIMP_ARAB_SWORDSMAN,
    CHIMP_GRENADIER,
    CHIMP_ARAB_BALLISTA,
    CHIMP_UNUSED_78,
    CHIMP_UNUSED_79,
};
static_assert(CHIMP_UNUSED_79 == 79);

// Per-type flags, one bit each in ChimpTypeInfo::flags.
enum : uint32_t {
    CHIMP_FLAG_WORKPLACE = 1u << 0,         // bound to a workplace
    CHIMP_FLAG_WORKER = 1u << 1,            // worker or peasant
    CHIMP_FLAG_ENTERS_WALLS = 1u << 2,      // may be sent onto wall tiles
    CHIMP_FLAG_TRIBE_MOVES = 1u << 3,       // Chimp::obeys_tribe_moves
    CHIMP_FLAG_LADDER_MODE = 1u << 4,       // Chimp::ladder_mode
    CHIMP_FLAG_MOAT_DIGGER = 1u << 5,       // Chimp::moat_digger
    CHIMP_FLAG_LARGE = 1u << 6,             // Chimp::large
    CHIMP_FLAG_AMBIENT = 1u << 7,           // Chimp::ambient
    CHIMP_FLAG_NOT_VISITED = 1u << 8,       // never picked by the lord, lady or jester
    CHIMP_FLAG_NOT_BLESSABLE = 1u << 9,     // never blessed, not counted as unblessed
    CHIMP_FLAG_LOOKS_FOR_ENEMY = 1u << 10,  // Chimp::looks_for_enemies
};

struct ChimpTypeInfo {
    int32_t max_hps;
    int16_t base_move_delay;  // 1 fastest
    int16_t drawing_kind;     // 1 one sprite; 2, 3 extra layers; 4 the assassin
    int16_t sprite_set;
    int16_t enemy_check_mask;
    int16_t box_width, box_height;
    uint32_t flags;
};

extern const std::array<ChimpTypeInfo, kChimpTypeCount> chimp_type_info;
// Which types may use region links of each class (row k, type t); row 1 also serves the
// selection code.
extern const std::array<std::array<int32_t, kChimpTypeCount>, 7> chimp_link_permission_table;

inline const ChimpTypeInfo& chimp_type(int32_t type) {
    return chimp_type_info[uint32_t(type) < uint32_t(kChimpTypeCount) ? size_t(type) : 0];
}
inline bool chimp_type_has(int32_t type, uint32_t flag) {
    return (chimp_type(type).flags & flag) != 0;
}
// People who belong to a workplace, workers and peasants, though not the idle peasant.
inline bool chimp_has_workplace_type(int32_t type) {
    return type != CHIMP_PEASANT &&
           (chimp_type_has(type, CHIMP_FLAG_WORKPLACE) || chimp_type_has(type, CHIMP_FLAG_WORKER));
}
// Troops take the team colour when activated: 22..30 and 70 and above.
inline bool chimp_type_is_troop(int32_t type) {
    return (type >= CHIMP_ARCHER && type <= CHIMP_ENGINEER) || type >= CHIMP_ARAB_ARCHER;
}
// The siege engines and the portable shield: crewed machines rather than people.
inline bool chimp_type_is_engine(int32_t type) {
    switch (type) {
        case CHIMP_CATAPULT:
        case CHIMP_TREBUCHET:
        case CHIMP_MANGONEL:
        case CHIMP_SIEGE_TOWER:
        case CHIMP_BATTERING_RAM:
        case CHIMP_PORTABLE_SHIELD:
        case CHIMP_BALLISTA:
        case CHIMP_ARAB_BALLISTA:
            return true;
        default:
            return false;
    }
}
// The troops that shoot from afar: bows, crossbows, slings and grenades.
// The places round an engine where its crew stands to man it or steps off it, and where the
// engineers a tent sends out are set down, in the order they are taken.
inline constexpr std::array<std::array<int8_t, 2>, 16> kEngineCrewPlaces = {{
    {0, -2},
    {2, -1},
    {-2, 2},
    {2, 1},
    {-2, -1},
    {2, 0},
    {-2, 1},
    {2, 2},
    {-2, -2},
    {1, -2},
    {0, 2},
    {-1, -2},
    {2, -2},
    {-1, 2},
    {1, 2},
    {-2, 0},
}};

inline bool is_ranged(int32_t type) {
    return type == CHIMP_ARCHER || type == CHIMP_XBOWMAN || type == CHIMP_ARAB_ARCHER ||
           type == CHIMP_SLINGER || type == CHIMP_HORSE_ARCHER || type == CHIMP_GRENADIER;
}

// The troop panel's counter slots and the type each counts; slot 18 counts nothing. A selection
// chore names a group of troops by its slot.
constexpr int32_t kSelectionTypeSlots = 27;
inline constexpr std::array<int32_t, kSelectionTypeSlots> kSelectionSlotTypes = {
    CHIMP_ARCHER,
    CHIMP_SPEARMAN,
    CHIMP_MACEMAN,
    CHIMP_XBOWMAN,
    CHIMP_PIKEMAN,
    CHIMP_SWORDSMAN,
    CHIMP_KNIGHT,
    CHIMP_ENGINEER,
    CHIMP_LADDERMAN,
    CHIMP_TUNNELER,
    CHIMP_MONK,
    CHIMP_CATAPULT,
    CHIMP_TREBUCHET,
    CHIMP_BATTERING_RAM,
    CHIMP_SIEGE_TOWER,
    CHIMP_PORTABLE_SHIELD,
    CHIMP_MANGONEL,
    CHIMP_BALLISTA,
    -1,
    CHIMP_ARAB_ARCHER,
    CHIMP_SLAVE,
    CHIMP_SLINGER,
    CHIMP_ASSASSIN,
    CHIMP_HORSE_ARCHER,
    CHIMP_ARAB_SWORDSMAN,
    CHIMP_GRENADIER,
    CHIMP_ARAB_BALLISTA,
};
// The counter slot of a chimp type; -1 for the types the troop panel does not count.
inline int32_t selection_slot_of_type(int32_t type) {
    for (int32_t s = 0; s < kSelectionTypeSlots; ++s)
        if (kSelectionSlotTypes[size_t(s)] == type) return s;
    return -1;
}
