#pragma once
// The siege AI: reads a target castle into lists of attack points and station bands, hands the
// points and stations to the soldiers and tribes of computer players and invaders, runs the
// tribes' siege tasks, drives the scenarios' invasions slot by slot and, where the castle is the
// computer's, defends it. All of it lives in one object, `siege_ai`, stored whole in maps and
// saves except its first three words (the last finder's result), so every word below is laid
// out at a fixed offset.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chimps/chimp_types.h"
#include "chimps/sector_map.h"
#include "chimps/tribe_record.h"
#include "engine/sound/sound_hooks.h"

constexpr int32_t kAttackPointsPerList = 1000;
constexpr int32_t kSiegeTiles = 80400;
constexpr int32_t kSiegePlayers = 10;

// One point: the tile attacked (for tall structures the structure row), the tile to stand on,
// its score (lower is better; 9999, in most lists 5999 and above, unusable) and the chimp row
// (for tall structures the tribe leader) that took it, 0 free.
struct AttackPoint {
    int32_t value;
    int32_t stand;
    int32_t score;
    int32_t taken;
};
static_assert(sizeof(AttackPoint) == 16);

struct AttackPointList {
    int32_t seen;  // candidates met by the last analysis
    int32_t count;
    int32_t free_count;
    std::array<AttackPoint, kAttackPointsPerList> points;

    bool full() const { return count >= kAttackPointsPerList; }
    void add(int32_t value, int32_t stand, int32_t score = 0) {
        if (full()) return;
        points[size_t(count++)] = {value, stand, score, 0};
    }
    void clear() {
        seen = count = free_count = 0;
        points = {};
    }
};
static_assert(sizeof(AttackPointList) == 16012);

// The lists of one attacker's set, in the order the set stores them.
enum AttackPointKind : int32_t {
    ATTACK_POINT_HACK,
    ATTACK_POINT_SCALE,
    ATTACK_POINT_TOWN,
    ATTACK_POINT_GATE,
    ATTACK_POINT_MOAT,
    ATTACK_POINT_WIDE,
    ATTACK_POINT_SET_LISTS,
};
// The shared lists of the current attack.
enum SharedPointKind : int32_t {
    ATTACK_POINT_PEOPLE,
    ATTACK_POINT_LORD,
    ATTACK_POINT_HIGH,
    ATTACK_POINT_ARCH,
    ATTACK_POINT_SHARED_LISTS,
};

struct AttackPointSet {
    int32_t target_player;
    std::array<AttackPointList, ATTACK_POINT_SET_LISTS> lists;
    int32_t stone_count;  // wall tiles met, shown as "Stone:"
    int32_t hack_min;
    int32_t gate_min;

    AttackPointList& list(AttackPointKind k) { return lists[size_t(k)]; }
    const AttackPointList& list(AttackPointKind k) const { return lists[size_t(k)]; }
};
static_assert(sizeof(AttackPointSet) == 96088);

// The bands and station bits of the attack-point map.
enum : uint8_t {
    SIEGE_CLASS_FRONT = 1,
    SIEGE_CLASS_ARCHER_BAND = 2,
    SIEGE_CLASS_SUPPORT_BAND = 4,
    SIEGE_CLASS_TENT_BAND = 8,
    SIEGE_CLASS_MASK = 0x0f,
    SIEGE_MARK_ARCHER_STATION = 0x10,
    SIEGE_MARK_NO_WIDE = 0x20,
    SIEGE_MARK_SUPPORT_STATION = 0x40,
    SIEGE_MARK_TENT_PLACE = 0x80,
};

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
    static constexpr int32_t kSlots = int32_t(N);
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

// The task codes the invasions hand to their tribes; the small codes 1..8 are the marches.
enum SiegeTask : int16_t {
    SIEGE_TASK_HACK = 1010,
    SIEGE_TASK_SCALE = 1011,
    SIEGE_TASK_SCALE_CLIMB = 1012,
    SIEGE_TASK_TOWN = 1013,
    SIEGE_TASK_GATE = 1014,
    SIEGE_TASK_MOAT = 1015,
    SIEGE_TASK_HIGH = 1016,
    SIEGE_TASK_ARCH = 1017,
    SIEGE_TASK_ASSAULT_PLACE = 1018,
    SIEGE_TASK_PEOPLE = 1019,
    SIEGE_TASK_ARCHER_STATION = 1020,
    SIEGE_TASK_LORD = 1021,
    SIEGE_TASK_CHARGE = 1022,
    SIEGE_TASK_WITHDRAW = 1023,
    SIEGE_TASK_LEAVE = 1024,
    SIEGE_TASK_ESCORT_ENGINES = 1025,
    SIEGE_TASK_ESCORT_LADDERS = 1030,
    SIEGE_TASK_ENGINEER = 1040,
    SIEGE_TASK_SHIELD = 1041,
    SIEGE_TASK_SUPPORT_STATION = 1042,
    SIEGE_TASK_WIDE = 1043,
    SIEGE_TASK_TOWER = 1044,
    SIEGE_TASK_TUNNEL = 1045,
    SIEGE_TASK_KEEP = 1046,
    SIEGE_TASK_KNIGHT_GATE = 1047,
    SIEGE_TASK_RAID = 1048,
    SIEGE_TASK_GRENADIER = 1049,
    SIEGE_TASK_ASSASSIN_GATE = 1050,
    SIEGE_TASK_ASSASSIN_TROOP = 1051,
    SIEGE_TASK_RAID_NEAR = 1054,
};

enum InvasionState : int32_t {
    INVASION_ARRIVE = 0,
    INVASION_APPROACH = 1,
    INVASION_PLAN = 2,
    INVASION_ASSAULT = 3,
    INVASION_REPLAN = 4,
    INVASION_RETREAT = 6,
};

// Invasion slots 1..49 (0 is no slot). They lie where the attack-point set of player 0 would,
// which no attacker uses.
constexpr int32_t kInvasionSlots = 50;
constexpr int32_t kSlotEngineBytes = 10;
struct InvasionSlots {
    std::array<int32_t, kInvasionSlots> invasion_state;
    std::array<int32_t, kInvasionSlots> invasion_timer;
    // Counted by the tribes' tasks during the tribe update, read and cleared by the driver in
    // the next tick: the slot's tribes, and those of them gathered.
    std::array<int8_t, kInvasionSlots> invasion_active;
    std::array<uint8_t, kInvasionSlots> invasion_ready;
    // The invading player: 0 not known yet, 1 never run.
    std::array<uint8_t, kInvasionSlots> invasion_player;
    std::array<uint8_t, 2> reserved_150;
    // Engines brought as tents to build: catapults, trebuchets, rams, towers, shields, -, -, -,
    // build kind 358, -.
    std::array<std::array<uint8_t, kSlotEngineBytes>, kInvasionSlots> slot_engines;
    std::array<int32_t, kInvasionSlots> slot_entry;
    std::array<int32_t, kInvasionSlots> slot_ticks;
    std::array<int16_t, kInvasionSlots> replan_count;
    std::array<uint8_t, 94536> reserved_1552;
};
static_assert(sizeof(InvasionSlots) == sizeof(AttackPointSet));

struct SiegeTile {
    int32_t x, y;
};
struct WatchedTile {
    int32_t tile;
    int32_t countdown;
};
struct WallPost {
    int32_t tile;
    int32_t serial;
    int16_t row;
    std::array<uint8_t, 2> reserved_10;
};
struct SortieGroups {
    int32_t count;
    std::array<int16_t, 100> tribes;
};

struct SiegeAi {
    // ---- Not stored: the last finder's stand tile and the point's value ----
    std::array<int32_t, 3> finder_result;

    // ---- Attack points (siege_analysis.cpp) ----
    InvasionSlots slots;
    std::array<AttackPointSet, 8> sets;  // attackers 1..8
    std::array<AttackPointList, ATTACK_POINT_SHARED_LISTS> shared;
    StationList<199> archer_stations;
    StationList<199> support_stations;
    StationList<1999> tent_stations;

    int32_t start_region;  // the attackers' region
    int32_t keep_region;
    int32_t start_zone_size;
    int32_t start_mark;
    int32_t mark_radius;
    int32_t min_scale_mark;
    int32_t lord_region;
    int32_t targeted_count;
    std::array<int32_t, 4000> targeted_tiles;
    std::array<int32_t, kSiegePlayers> troop_points;
    std::array<int32_t, kSiegePlayers> home_troop_points;
    int32_t wall_hits;  // single-tile hits on wall tiles
    // The words the music director reads and clears; invasion_spent is the invasion's spent flag.
    SiegeAlertWords alerts;

    // ---- The current invasion (siege_invasions.cpp) ----
    int32_t current_slot;
    int32_t current_invader;
    int32_t round;
    int32_t horn_sounded;
    int32_t assault_turns;
    int32_t engine_offset;
    int32_t moat_handed;
    int32_t archer_waves;
    int32_t castle_distance;
    int32_t invasion_count;
    int32_t home_search_toggle;
    int32_t invasion_slot_counter;
    int32_t last_archer_count;
    int32_t danger_cursor;
    int32_t moat_tribe;
    int32_t current_entry;
    // The invading troops on the map, recounted by the census; 0 while none runs.
    int32_t invading_troops;

    // ---- Census, quotas and hand-out (siege_census.cpp) ----
    int32_t census_counter;
    std::array<int32_t, 40> kind_members;
    int32_t fighting_tribes, spear_mace_tribes, melee_tribes, engineer_tribes, ladder_tribes,
        slave_tribes, armed_engine_tribes, knight_tribes, ranged_tribes;
    int32_t ai_troops;
    int32_t local_troops;
    int32_t lord_quota, assault_place_quota, town_quota, moat_quota, people_quota, gate_quota;
    std::array<int32_t, 100> picked_tribes;
    std::array<int32_t, 100> picked_scores;
    int32_t picked_count;
    int32_t handed_out;

    // ---- Defence of a computer's castle (siege_defence.cpp) ----
    int32_t defender, attacker;
    int32_t defence_tick;
    int32_t defence_cycles;
    int32_t keep_guarded;
    std::array<WatchedTile, 100> watched_tiles;
    int32_t wall_post_count;
    std::array<WallPost, 200> wall_posts;
    int32_t spare_archer_count;
    std::array<int16_t, 1000> spare_archers;
    SortieGroups mace_groups;
    SortieGroups knight_groups;

    // ---- The invaders' destinations, kept with the plan so that a loaded game walks on alike:
    // each signpost's gathering tiles, the approach tiles, the local player's assault places
    // (x, y, occupant tribe, spare) ----
    std::array<std::array<SiegeTile, 40>, 8> gather_tiles;
    std::array<SiegeTile, 40> approach_tiles;
    int32_t approach_count;
    std::array<std::array<int32_t, 4>, 50> assault_places;
    int32_t assault_count;

    // The sector map's camp sites from which the current invasion may attack, best first.
    AttackFpointList attack_fpoints;

    std::array<uint8_t, 40116 - sizeof(AttackFpointList)> reserved_tail;

    // ---- Not stored: hooks a test may set ----
    // A finder per kind of point; null takes the planner's own.
    using PointFinder = int32_t (*)(int32_t chimp, SiegePoint& point);
    std::array<PointFinder, size_t(SiegePointKind::count)> finders;

    // ---- Not stored: what the chimps' steps report (no plan reads them yet) ----
    int32_t plunder_tile;      // the last pitch-ditch tile a chimp stepped on
    int32_t enemy_keep_steps;  // steps of computer players' chimps onto other players' keeps
    void note_plunder_tile(int32_t tile) { plunder_tile = tile; }

    // ---- Life ----
    // At map start: everything cleared, one invasion counted, the troop count unknown.
    void reset();
    // The stored part, as the map and save section carries it.
    uint8_t* stored_bytes() { return reinterpret_cast<uint8_t*>(&slots); }
    static constexpr int32_t kStoredBytes = 1062748;

    AttackPointSet* set_of(int32_t attacker) {
        return attacker >= 1 && attacker <= 8 ? &sets[size_t(attacker - 1)] : nullptr;
    }
    const AttackPointSet* set_of(int32_t attacker) const {
        return attacker >= 1 && attacker <= 8 ? &sets[size_t(attacker - 1)] : nullptr;
    }
    AttackPointList& shared_list(SharedPointKind k) { return shared[size_t(k)]; }
    int32_t& spent() { return alerts.invasion_spent; }

    // ---- Analysis (siege_analysis.cpp) ----
    void plan_attack(int32_t attacker, int32_t target);
    void score_points(int32_t target, int32_t attacker);
    void gather_targeted_tiles(int32_t player);
    bool is_targeted_tile(int32_t tile) const;
    bool is_high_point(int32_t structure) const;
    bool is_arch_point(int32_t structure) const;
    void mark_front_zone();
    void mark_support_band();
    void mark_tent_band();
    void clear_classes_outside_start_zone();
    // The siege strength of a chimp type: what it weighs in the reach counts, the gate
    // captures and the loss records. Types not listed are worth nothing.
    static int32_t troop_points_of_type(int32_t type);
    void count_troop_points();
    void count_home_troop_points();
    // The same sums of every live troop by owner, into any array.
    static void sum_troop_points(std::array<int32_t, kSiegePlayers>& sums);

    // The player whose castle each attacker's attack-point set describes (0 none).
    int32_t target_player_of(int32_t attacker) const {
        const AttackPointSet* s = set_of(attacker);
        return s ? s->target_player : 0;
    }
    // The highest tile class of the attacker's target castle its engines may aim at.
    int32_t class_limit_of(int32_t attacker) const {
        const AttackPointSet* s = set_of(attacker);
        return s ? s->hack_min : 0;
    }
    // The castle-distance value up to which an attack's troops hack at walls and gates; no
    // limit while the attacker has no set.
    int32_t hack_min_of(int32_t attacker) const {
        const AttackPointSet* s = set_of(attacker);
        return s && s->target_player != 0 ? s->hack_min : kNoHackLimit;
    }
    static constexpr int32_t kNoHackLimit = 1 << 20;

    // ---- Finders and counters (siege_finders.cpp) ----
    int32_t find_hack_point(int32_t chimp);
    int32_t find_scale_point(int32_t chimp);
    int32_t find_town_point(int32_t chimp);
    int32_t find_gate_point(int32_t chimp);
    int32_t find_wide_point(int32_t chimp);
    int32_t find_moat_point(int32_t chimp);
    int32_t find_people_point(int32_t chimp);
    int32_t find_lord_point(int32_t chimp);
    int32_t find_high_point(int32_t tribe);
    int32_t find_arch_point(int32_t tribe);
    int32_t find_moat_to_fill(int32_t chimp);
    int32_t find_moat_tribe();
    int32_t find_point(SiegePointKind kind, int32_t chimp, SiegePoint& point);

    void count_free_scale_points(int32_t all, int32_t player);
    void count_free_gate_points(int32_t all, int32_t player);
    void count_free_wide_points(int32_t all, int32_t player);
    void count_free_moat_points(int32_t all, int32_t player);
    void count_free_town_points(int32_t all, int32_t player);
    void count_free_people_points(int32_t all);
    void count_free_lord_points(int32_t all);
    void count_free_high_points(int32_t all);
    void count_free_arch_points(int32_t all);
    void count_all_free_points(int32_t all, int32_t player);

    // ---- Stations (siege_stations.cpp) ----
    void build_archer_slots();
    void build_support_slots();
    void build_tent_slots();
    void refresh_archer_slots();
    void refresh_support_slots();
    void refresh_tent_slots();
    int32_t find_archer_slot(int32_t tile) { return archer_stations.find(tile); }
    int32_t find_support_slot(int32_t tile) { return support_stations.find(tile); }
    int32_t find_tent_slot(int32_t tile) { return tent_stations.find(tile); }
    // A slot of the kind that no tribe has booked and that the tribe does not hold already (its
    // current or previous slot of that kind).
    bool station_free_for(StationKind kind, int32_t slot, int32_t tribe) const;
    // The slots a tribe holds, kept in its record: current and previous slot of each kind.
    static int32_t tribe_station_slot(int32_t tribe, StationKind kind, bool previous);
    void clear_stations();
    int32_t send_tribe_to_archer_slot(int32_t tribe);
    int32_t send_tribe_to_support_slot(int32_t x, int32_t y, int32_t tribe);
    int32_t pitch_tent_at_station(int32_t tribe, int32_t build_kind);
    int32_t dig_tunnel_at_station(int32_t tribe);
    int32_t place_siege_tent_for_tribe(int32_t tribe, int32_t build_kind, int32_t class_value,
                                       int32_t order_kind);
    // An engineer holding a pot of oil: 1 when he was given a crowd of enemies to pour it on.
    int32_t engineer_react_to_enemies(int32_t engineer);
    // A computer's archer whose target stands on a pitch ditch is turned on the ditch; 1 when
    // the order changed.
    int32_t archer_target_pitch_ditch(int32_t archer, int32_t enemy);
    bool attackers_outnumber(int32_t tile, int32_t defender_player);

    // ---- Tribe tasks (siege_tribes.cpp) ----
    void run_tribe_task(int32_t tribe);
    void escort_engines_route(int32_t tribe);
    void escort_laddermen(int32_t tribe);
    void raid_open_ground(int32_t tribe);
    void raid_open_ground_near(int32_t tribe);
    void grenadier_strike(int32_t tribe);
    void assassin_to_gate(int32_t tribe);
    void assassin_to_troop(int32_t tribe);
    // An engine out of a siege tent gets a tribe of its own: the player's in games of several
    // players, the invasion slot's invader otherwise.
    void put_chimp_in_new_tribe(int32_t chimp, int32_t slot, int32_t kind, int32_t player);

    // ---- Census and hand-out (siege_census.cpp) ----
    void census_tribes(int32_t force);
    void compute_quotas();
    void assign_task_to_tribes(int32_t slot, int32_t a, int32_t b, int32_t task);
    void give_task_to_picked(int32_t task, int32_t other_task, int32_t base, int32_t step);
    void give_task_if_lord_reachable(int32_t task, int32_t unused, int32_t base, int32_t step);
    void pair_escorts(int32_t slot, int32_t invader, int32_t task, int32_t base, int32_t step);
    bool slot_tribes_settled(int32_t slot, int32_t percent);

    // ---- Invasions (siege_invasions.cpp) ----
    void update_invasions();
    void reset_invasion_slot(int32_t slot, int32_t entry);
    bool all_invasions_done() const;
    int32_t invader_of(int32_t slot) const;
    bool adopt_slot_player(int32_t slot);
    void plan_invasion(int32_t full, int32_t slot);
    void replan_invasion(int32_t unused, int32_t slot);
    void measure_start_zone(int32_t slot);
    void decay_danger_layer();
    void invasion_arrive(int32_t slot);
    void invasion_approach(int32_t slot);
    void invasion_plan(int32_t slot);
    void invasion_assault(int32_t slot);
    void invasion_replan(int32_t slot);
    void invasion_retreat(int32_t slot);
    void recall_slot_engines(int32_t slot);
    void sound_attack_horn();
    void raise_siege_tents(int32_t slot, int32_t at_stations);
    void raise_tunnel_crews(int32_t slot);
    int32_t invading_troop_count() const { return invading_troops; }

    // ---- Defence (siege_defence.cpp) ----
    void run_castle_defence();
    bool is_defender_player(int32_t player) const;
    void watch_attacker_tile(int32_t tile);
    void check_watched_tiles();
    void light_pitch_ditch(int32_t tile);
    void refresh_archer_fire();
    void defenders_pour_oil();
    void list_wall_posts();
    void refill_wall_posts();
    void guard_keep();
    void make_sortie_groups();
    void send_mace_sortie();
    void send_knight_sortie();

    // ---- The developer's page (siege_debug_page.cpp) ----
    // The page's lines, one per 16 pixels, for the current invader's set.
    std::vector<std::string> debug_page_lines() const;
    void draw_debug_page(int32_t x, int32_t y) const;
};

static_assert(offsetof(SiegeAi, slots) == 12);
static_assert(offsetof(SiegeAi, finders) == 12 + SiegeAi::kStoredBytes);

extern SiegeAi siege_ai;

// The invasion slots' counters under the names the tents and the scenario events use.
inline std::array<int8_t, kInvasionSlots>& invasion_active = siege_ai.slots.invasion_active;
inline std::array<uint8_t, kInvasionSlots>& invasion_player = siege_ai.slots.invasion_player;

// The tribe words the siege tasks keep, under their meaning.
inline int16_t& task_delay(Tribe& t) {
    return t.siege_slot;
}
inline int16_t& task_step(Tribe& t) {
    return t.step;
}
inline int16_t& followed_tribe(Tribe& t) {
    return t.siege_word_1348;
}
inline int32_t& followed_serial(Tribe& t) {
    return t.siege_word_1352;
}
inline int16_t& escort_of(Tribe& t) {
    return t.siege_word_1356;
}
inline int16_t& task_ordinal(Tribe& t) {
    return t.siege_word_1552;
}
// The tribe's number among the tribes of its arrival, and its gathering count (0 or below once
// it has gathered), both kept by the tribe code.
inline int16_t& spawn_index(Tribe& t) {
    return t.origin;
}
inline int16_t& gathering_word(Tribe& t) {
    return t.countdown;
}

inline int32_t SiegeAi::troop_points_of_type(int32_t type) {
    switch (type) {
        case CHIMP_TUNNELER:
        case CHIMP_ARCHER:
        case CHIMP_ENGINEER:
            return 5;
        case CHIMP_XBOWMAN:
        case CHIMP_PIKEMAN:
        case CHIMP_MACEMAN:
            return 10;
        case CHIMP_SPEARMAN:
            return 4;
        case CHIMP_SWORDSMAN:
            return 30;
        case CHIMP_KNIGHT:
            return 35;
        case CHIMP_LADDERMAN:
        case CHIMP_SLAVE:
            return 1;
        case CHIMP_MONK:
        case CHIMP_ARAB_ARCHER:
            return 8;
        case CHIMP_CATAPULT:
        case CHIMP_ARAB_BALLISTA:
            return 25;
        case CHIMP_SLINGER:
            return 2;
        case CHIMP_ASSASSIN:
            return 14;
        case CHIMP_HORSE_ARCHER:
            return 15;
        case CHIMP_ARAB_SWORDSMAN:
            return 20;
        case CHIMP_GRENADIER:
            return 16;
        default:
            return 0;
    }
}

// Whether the siege planner steers the player's tribes: a slot without a human, except the one
// who plays a single-player map, whose slot carries no session id.
bool siege_steers_player(int32_t player);

struct Chimp;
// Turns an archer on a pitch ditch: he aims at the ditch tile's centre and shoots it next.
void aim_archer_at_ditch(Chimp& c, int32_t ditch);
