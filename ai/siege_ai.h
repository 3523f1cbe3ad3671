#pragma once
// The siege AI. Not built yet: scripted invasions do not run. The map's searches read the
// stand-ins below, which the siege planner will own: the attack-point set's target player, the
// troop worth of a type, and the three station lists with the slots the tribes have booked.
// Until the planner keeps them in its stored state, the station lists are not saved.
#include <array>
#include <cstddef>
#include <cstdint>

#include "chimps/chimp_types.h"

// One station of a list: where it is, the round it was last listed in, and its booking (the
// tribe row and serial that booked it, 0 = free).
struct SiegeStation {
    int32_t x, y, tile;
    int32_t round;
    int32_t tribe;
    int32_t serial;
    int32_t countdown;
};

// Slots are numbered from 1; slot 0 is scratch and never searched.
template <size_t N>
struct StationList {
    int32_t count;
    int32_t next;  // the first free slot the last slot search met, 0 when none
    std::array<SiegeStation, N + 1> slots;

    // The slot holding the tile, 0 when none.
    int32_t find(int32_t tile);
    bool is_slot(int32_t s) const { return s >= 1 && s <= int32_t(N); }
};

enum class StationKind : uint8_t { archer, support, tent };

// What a siege finder hands a unit: the tile to hit, fill or take, and where to stand for it.
struct SiegePoint {
    int32_t target_x, target_y;
    int32_t stand_x, stand_y;
};
enum class SiegePointKind : uint8_t {
    hack,
    scale,
    town,
    gate,
    moat_to_fill,
    moat,
    people,
    lord,
    wide,
    count,
};

// Invasion slots 1..49 (0 is no slot): the troops each still has on the map and the player they
// belong to. The invasions' driver keeps them; until it is built nothing sets them and they are
// not saved.
constexpr int32_t kInvasionSlots = 50;
extern std::array<int8_t, kInvasionSlots> invasion_active;
extern std::array<uint8_t, kInvasionSlots> invasion_player;

struct SiegeAi {
    // The player whose castle each attacker's attack-point set describes (0 none).
    std::array<int32_t, 9> attack_target_player;
    int32_t wall_hits;  // single-tile hits on wall tiles
    // The attack group the planner hands new tribes, and the round it is in; 0 until built.
    int32_t current_attack_group;
    int32_t current_round;
    StationList<199> archer_stations;
    StationList<199> support_stations;
    StationList<1999> tent_stations;
    // The fighters' siege strength near each player's home, by player, as last counted; nothing
    // counts it yet.
    std::array<int32_t, 10> home_troop_points;

    // The siege strength of a chimp type: what it weighs in the reach counts, the gate
    // captures and the loss records. Types not listed are worth nothing.
    static int32_t troop_points_of_type(int32_t type);
    // The highest tile class of the attacker's target castle its engines may aim at; 0 until
    // the planner keeps its attack-point sets.
    int32_t class_limit_of(int32_t) const { return 0; }
    int32_t target_player_of(int32_t attacker) const {
        return attacker >= 0 && attacker < 9 ? attack_target_player[size_t(attacker)] : 0;
    }
    // The castle-distance value up to which an attack's troops hack at walls and gates; no
    // limit until the planner keeps its attack-point sets.
    int32_t hack_min_of(int32_t) const { return kNoHackLimit; }
    static constexpr int32_t kNoHackLimit = 1 << 20;
    // The target finders of the siege tasks, one per kind of point: 1 with a point (the tile to
    // work on and the tile to stand on) for the chimp. Each is none until the planner is built;
    // they are words of the table, so that the planner (and a test) can set them.
    using PointFinder = int32_t (*)(int32_t chimp, SiegePoint& point);
    std::array<PointFinder, size_t(SiegePointKind::count)> finders;
    int32_t find_point(SiegePointKind kind, int32_t chimp, SiegePoint& point) const {
        const PointFinder f = finders[size_t(kind)];
        return f ? f(chimp, point) : 0;
    }
    // A computer's archer whose target stands on a pitch ditch is turned on the ditch; 1 when
    // the order changed. Not built: the siege finders of the planner are not kept yet.
    int32_t archer_target_pitch_ditch(int32_t, int32_t) { return 0; }
    void update_invasions() {}
    // The invading troops on the map, recounted by the invasions' update; 0 while none runs.
    int32_t invading_troops;
    int32_t invading_troop_count() const { return invading_troops; }
    // A computer player's or invader's tribe works through its siege task; not built yet.
    void run_tribe_task(int32_t) {}
    // An engine out of a siege tent gets a tribe of its own (siege_tribes.cpp): the player's in
    // games of several players, the invasion slot's invader otherwise.
    void put_chimp_in_new_tribe(int32_t chimp, int32_t slot, int32_t kind, int32_t player);

    // ---- Stations (siege_stations.cpp) ----
    int32_t find_archer_slot(int32_t tile) { return archer_stations.find(tile); }
    int32_t find_support_slot(int32_t tile) { return support_stations.find(tile); }
    int32_t find_tent_slot(int32_t tile) { return tent_stations.find(tile); }
    // A slot of the kind that no tribe has booked and that the tribe does not hold already (its
    // current or previous slot of that kind).
    bool station_free_for(StationKind kind, int32_t slot, int32_t tribe) const;
    // The slots a tribe holds, kept in its record: current and previous slot of each kind.
    static int32_t tribe_station_slot(int32_t tribe, StationKind kind, bool previous);
    void clear_stations();
};

extern SiegeAi siege_ai;

inline int32_t SiegeAi::troop_points_of_type(int32_t type) {
    switch (type) {
        case CHIMP_ARCHER:
            return 5;
        case CHIMP_XBOWMAN:
            return 10;
        case CHIMP_SPEARMAN:
            return 4;
        case CHIMP_PIKEMAN:
            return 10;
        case CHIMP_MACEMAN:
            return 10;
        case CHIMP_SWORDSMAN:
            return 30;
        case CHIMP_KNIGHT:
            return 35;
        case CHIMP_LADDERMAN:
            return 1;
        case CHIMP_ENGINEER:
            return 5;
        case CHIMP_TUNNELER:
            return 5;
        case CHIMP_MONK:
            return 8;
        case CHIMP_CATAPULT:
            return 25;
        default:
            return 0;
    }
}
