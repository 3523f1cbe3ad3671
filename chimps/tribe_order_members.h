#pragma once
// What the tribe orders share: the member type groups an order chooses by, which members an
// order reaches, and the behaviour words an order writes into a member's row for its routine to
// act on. Only the tribe order files include it.
#include <cstdint>
#include <vector>

#include "behaviours/soldier_words.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace tribe_orders {

constexpr int16_t kGathering = 105;  // a member on its way to a gathering spot
constexpr int16_t kShotDelay = 10;   // ticks before a member given a target shoots

inline bool is_melee(int32_t type) {
    switch (type) {
        case CHIMP_TUNNELER:
        case CHIMP_SPEARMAN:
        case CHIMP_PIKEMAN:
        case CHIMP_MACEMAN:
        case CHIMP_SWORDSMAN:
        case CHIMP_KNIGHT:
        case CHIMP_MONK:
        case CHIMP_LORD:
        case CHIMP_SLAVE:
        case CHIMP_ASSASSIN:
        case CHIMP_ARAB_SWORDSMAN:
            return true;
        default:
            return false;
    }
}

// Engines that throw over walls, and engines that shoot straight at what they aim at.
inline bool is_lobbing_engine(int32_t type) {
    return type == CHIMP_CATAPULT || type == CHIMP_TREBUCHET;
}
inline bool is_aimed_engine(int32_t type) {
    return type == CHIMP_MANGONEL || type == CHIMP_BALLISTA || type == CHIMP_ARAB_BALLISTA;
}

constexpr int16_t kRamCrew = 4;
inline bool is_full_ram(const Chimp& c) {
    return c.type == CHIMP_BATTERING_RAM && c.crew >= kRamCrew;
}

inline bool live(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && !c.dying;
}
// A live member not bound to a job of its own.
inline bool usable(const Chimp& c) {
    return live(c) && c.on_rope == 0;
}

// The member rows of a tribe in use, in row order: a list taken before the order changes the
// membership, as a member sent to a job leaves its tribe.
inline std::vector<int32_t> members_of(int32_t row) {
    std::vector<int32_t> out;
    if (const Tribe* t = tribe_table.in_use(row)) {
        t->for_each_member([&](int32_t chimp) {
            out.push_back(chimp);
            return true;
        });
    }
    return out;
}

// The behaviour words of a member that the record names by offset only: the kind of order
// received, the order flag, the special-load flag and the reload delay. An order also clears the
// word that says an idle shooter noticed it (soldier::order_noticed).
inline uint8_t& order_byte(Chimp& c) {
    return c.behaviour_962[3];
}
inline int16_t& order_flag(Chimp& c) {
    return c.behaviour_932;
}
inline int16_t& special_load(Chimp& c) {
    return c.combat_944;
}
inline int16_t& reload_delay(Chimp& c) {
    return c.behaviour_984;
}

inline void clear_return_tile(Chimp& c) {
    c.guard_x = c.guard_y = 0;
}

// A member on its way to a gathering spot is simply walking once it has an order.
inline void end_gathering(Chimp& c) {
    if (c.ai_status == kGathering) c.ai_status = AI_STATUS_WALK;
}

// Sets a shooter on a still target at a fixed point (a structure, a ditch): `kind` is both the
// order it follows and the kind of thing it aims at, and it shoots after the usual delay.
inline void aim_member_at(int32_t member, int32_t x, int32_t y, int32_t z, int32_t target,
                          int32_t serial, int16_t kind) {
    Chimp& c = chimp_table[member];
    c.aim_x = int16_t(x);
    c.aim_y = int16_t(y);
    c.aim_z = int16_t(z);
    c.shot_target = -1;
    c.target_object = int16_t(target);
    c.target_serial = serial;
    order_byte(c) = uint8_t(kind);
    c.target_type = kind;
    soldier::order_noticed(c) = 0;
    chimp_table.stop_chimp_path(member);
    reload_delay(c) = kShotDelay;
}

inline int32_t region_at(int32_t x, int32_t y) {
    return map_rows.is_tile_in_play_area(x, y)
               ? world_map.region_layer[size_t(map_rows.tile_index(x, y))]
               : 0;
}

inline bool tile_on_map(int32_t tile) {
    return uint32_t(tile) < uint32_t(kTileCount) &&
           !(world_map.logic_layer[size_t(tile)] & LOGIC_OFF_MAP);
}

inline int32_t tile_x_of(int32_t tile) {
    return map_rows.tile_x_in_row(tile, map_rows.tile_row[size_t(tile)]);
}
inline int32_t tile_y_of(int32_t tile) {
    return map_rows.tile_row[size_t(tile)];
}

// The orders that send fighters at a target (tribe_attacks.cpp); each answers as order_tribe.
int32_t order_attack_chimp(int32_t tribe, const TribeOrder& o);
int32_t order_attack_structure(int32_t tribe, const TribeOrder& o);
int32_t order_attack_wall(int32_t tribe, const TribeOrder& o);
int32_t order_place_ladders(int32_t tribe, const TribeOrder& o);

}  // namespace tribe_orders
