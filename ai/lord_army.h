#pragma once
// What the lords' army routines share: the troop registry's slots, the group words their units
// carry, and small questions over the player record and the personality.
#include <array>
#include <cstdint>

// Registry slots of the fixed groups; the rest are bases of runs of slots.
enum : int32_t {
    LORD_SLOT_LAYOUT_SHOOTERS = 0,
    LORD_SLOT_LAYOUT_OTHERS = 1,
    LORD_SLOT_MOAT_DIGGERS = 10,
    LORD_SLOT_ASSASSINS = 11,
    LORD_SLOT_KIND13 = 12,
    LORD_SLOT_LADDERMEN = 13,
    LORD_SLOT_TUNNELERS = 14,
    LORD_SLOT_ARCHERS = 15,
    LORD_SLOT_KIND11 = 17,
    LORD_SLOT_ENGINEERS = 18,
    LORD_SLOT_GUARD = 166,
    LORD_SLOT_RESPONSE = 167,
    LORD_SLOT_EXTRA_DEFENDERS = 170,
    LORD_SLOT_RAIDERS = 180,
    LORD_SLOT_RANGED = 186,
    LORD_SLOT_HUNTERS = 189,
    LORD_SLOT_ESCORTS = 190,
    LORD_SLOT_MAIN = 192,
    LORD_SLOTS = 200,
};

// The group word (`Chimp::ai_role`) a unit gets when it joins a group.
enum : int16_t {
    LORD_GROUP_NONE = 0,
    LORD_GROUP_LAYOUT = 1,
    LORD_GROUP_RAIDER = 2,
    LORD_GROUP_EXTRA = 4,
    LORD_GROUP_MOAT = 5,
    LORD_GROUP_GUARD = 6,
    LORD_GROUP_RESPONSE = 7,
    LORD_GROUP_ENGINEERS = 10,
    LORD_GROUP_FIELD_ENGINE = 21,
};

// The layout position kind (1..19) whose places a unit of the type takes; 0 for none.
int32_t layout_kind_of_type(int32_t type);

// A run of registry slots: the first and how many.
struct SlotRun {
    int16_t first, count;
};
// The attack groups in the order they march, and in the order they storm a keep.
constexpr std::array<SlotRun, 11> kMarchList = {{{186, 3},
                                                 {189, 1},
                                                 {18, 1},
                                                 {11, 1},
                                                 {14, 1},
                                                 {13, 1},
                                                 {15, 2},
                                                 {12, 1},
                                                 {17, 1},
                                                 {190, 2},
                                                 {192, 8}}};
constexpr std::array<SlotRun, 11> kStormList = {{{192, 8},
                                                 {190, 2},
                                                 {12, 1},
                                                 {11, 1},
                                                 {186, 3},
                                                 {189, 1},
                                                 {15, 2},
                                                 {17, 1},
                                                 {18, 1},
                                                 {14, 1},
                                                 {13, 1}}};

// The attack kinds 10..20 of the army.
constexpr int32_t kFirstAttackKind = 10, kLastAttackKind = 20;

// Int n of the player's lord's personality; 0 for a human or n outside the table.
int32_t lord_int(int32_t player, int32_t n);
// The stored tribe of a registry slot while its serial still matches, else 0.
int32_t lord_slot_row(int32_t player, int32_t slot);
void set_lord_slot(int32_t player, int32_t slot, int32_t row);
void clear_lord_slot(int32_t player, int32_t slot);
// The campground's tile position; false without one.
bool campground_of(int32_t player, int32_t& x, int32_t& y);
// A live chimp: alive and not dying.
bool unit_is_live(int32_t row);
// The larger of |dx| and |dy| between two players' campgrounds.
int32_t campground_distance(int32_t a, int32_t b);
// The first structure of the type the player holds; 0 when none.
int32_t first_structure_of_type(int32_t player, int32_t type);
// Moves a chimp out of whatever tribe holds it into the tribe.
void move_chimp_to_tribe(int32_t chimp, int32_t tribe);
// A fresh tribe from the player's stripe, stored in the slot; 0 when none is free.
int32_t fresh_slot_tribe(int32_t player, int32_t slot);
// The walk over a run of slots: the first invalid slot gets a fresh tribe, else the one with the
// fewest members (the first on ties); none when n is 0.
int32_t lord_walk_slots(int32_t player, int32_t base, int32_t n);
// The layout kind 1..19 of the unit's type (0 when it has none); with the stage flag, the
// shooters of a lord in his first layout stage take the wall towers' kind 13.
int32_t ai_layout_kind_of(int32_t player, int32_t chimp, bool stage_flag);
// The player the lord's target rule picks among the other teams' players whose lords live; the
// nearest of them when the rule keeps nobody; 0 when there is none.
int32_t ai_target_by_rule(int32_t player);
// A group walks home: to the keep's rally tile, or to the campground.
void rally_tribe_to_keep(int32_t tribe, int32_t player);
void rally_tribe_to_keep_position(int32_t tribe, int32_t player);
// No set-up offers the setting that makes a busy group forget its target structure; the lords
// keep their targets.
inline bool lords_forget_targets() {
    return false;
}
constexpr int32_t kLordStructureList = 100;
// The castle layout's positions: 10 tiles per layout kind, then a count per kind.
constexpr int32_t kLayoutKinds = 22;
int32_t layout_position_count(int32_t player, int32_t kind);
// Tile index of position i of the kind, 0 when it is empty.
int32_t layout_position_tile(int32_t player, int32_t kind, int32_t i);
