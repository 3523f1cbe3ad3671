#pragma once
// The tribe table: the bands of chimps that move and fight together, one Tribe row each. Row 0
// is the selection chores' scratch row and never holds a live tribe; rows 1..1249 are tribes.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "chimps/tribe_record.h"
#include "engine/files/section_file.h"

// The order kinds a tribe takes; every other kind changes nothing.
enum : int32_t {
    TRIBE_ORDER_HOLD = 3,
    TRIBE_ORDER_ATTACK_CHIMP = 4,
    TRIBE_ORDER_BOMBARD = 5,
    TRIBE_ORDER_MOVE = 6,
    TRIBE_ORDER_MOVE_OVER_MOAT = 7,
    TRIBE_ORDER_ATTACK_STRUCTURE = 9,
    TRIBE_ORDER_MAN_STRUCTURE = 15,
    TRIBE_ORDER_MAN_ENGINE = 16,
    TRIBE_ORDER_DISMOUNT = 17,
    TRIBE_ORDER_ENGINEER_TILE = 20,
    TRIBE_ORDER_DIG_TUNNEL = 21,
    TRIBE_ORDER_BOMBARD_LOAD = 22,
    TRIBE_ORDER_ATTACK_WALL = 23,
    TRIBE_ORDER_PLACE_LADDERS = 24,
    TRIBE_ORDER_ARM_LOAD = 26,
    TRIBE_ORDER_DISBAND = 30,
    TRIBE_ORDER_STOP = 31,
    TRIBE_ORDER_ENGAGE_CHIMP = 32,
    TRIBE_ORDER_ENGAGE_CHIMP_RANGED = 33,
    TRIBE_ORDER_IGNITE_DITCH = 34,
    TRIBE_ORDER_ASSAULT_WALL = 35,
    TRIBE_ORDER_ASSAULT_STRUCTURE = 36,
    TRIBE_ORDER_STORM_WALL = 37,
    TRIBE_ORDER_STORM_STRUCTURE = 38,
};

// One order to every member of a tribe. The target and second words are by kind: a tile (x, y),
// a structure or chimp row with its serial, or a pitch-ditch row with its serial.
struct TribeOrder {
    int32_t tribe;
    int32_t kind;
    int32_t target;
    int32_t second;
    int32_t flag;
};

// A walk over one tribe's members in ascending row order. Each walk keeps its own place, so a
// walk that looks into another tribe on the way does not lose its own.
// The walk keeps the bits of its word it has not passed and masks them with the live word at
// each step, so members put in or taken out ahead of it since the last step are seen.
struct TribeMemberWalk {
    int32_t row = 0;
    int32_t word = -1;   // the member word the walk is in; -1 before the first step
    uint32_t ahead = 0;  // the bits of that word not passed yet
};

struct TribeTable {
    struct SortPair {
        int16_t row, distance;
    };

    int32_t current_tribe;  // the row alloc_tribe made the local player's when asked
    int32_t tribes_in_use;  // tribes with a member kept by the last prune
    int32_t highest_row;    // the highest such row; 1 when none
    int32_t tribe_cursor;   // the row the table's sweeps are at
    // The map search's queue pickers keep their cursor and pick in these three words of the
    // table's header, which the tribe code sets and reads.
    int32_t pick_x;
    int32_t pick_y;
    int32_t pick_cursor;

    std::array<Tribe, kTribeRows> rows;
    // Scratch of rank_tribe_members.
    std::array<SortPair, 1000> sort_pairs;
    int32_t sort_count;
    int32_t move_orders;  // calls of move_tribe_to, for the statistics page
    // Set while scratch row 0 holds a whole copy of the one tribe a selection came from; only
    // between compute_selection_stance and copy_scratch_orders_to_tribe in one apply step.
    int32_t scratch_is_copy;

    // The row, or null outside the table.
    Tribe* row_at(int32_t row) {
        return row >= 0 && row < kTribeRows ? &rows[size_t(row)] : nullptr;
    }
    // A live tribe (rows 1..1249 in use), or null.
    Tribe* in_use(int32_t row) {
        Tribe* t = row > 0 ? row_at(row) : nullptr;
        return t && t->state == TRIBE_STATE_IN_USE ? t : nullptr;
    }
    // The row's stored bytes, or null outside the table.
    uint8_t* stored_row(int32_t row) { return reinterpret_cast<uint8_t*>(row_at(row)); }
    // The table as the program starts: every row free, no words of a past game.
    void construct();
    // Empties every tribe row for a new world; row 0 is never used and stays as it is.
    void clear();

    // The stance chore's apply step: the stance (0 stand, 1 defensive, 2 aggressive) of a tribe
    // in use, which its members read when they choose to chase an enemy.
    void set_tribe_stance(int32_t row, int32_t stance);
    // The waypoint chore's apply step: waypoint n of the route, which then ends after it.
    void set_tribe_waypoint(int32_t row, int32_t x, int32_t y, int32_t n);

    // What combat writes into a tribe in use when a member is hit: the alarm, and the ring of
    // recent attackers (with its countdown); the fire countdown after a member shoots.
    void raise_alarm(int32_t row);
    void record_attacker(int32_t row, int32_t chimp, int32_t serial);
    void start_fire_countdown(int32_t row);
    // Words of a tribe in use that its members read; 0 for any other row.
    int32_t serial(int32_t row);
    int32_t stance(int32_t row);
    int32_t member_count(int32_t row);
    int32_t route_mode(int32_t row);
    int32_t target_chimp(int32_t row);
    int32_t target_serial(int32_t row);

    // Rows and members (tribe_table.cpp). Allocation is lockstep state: it never looks at a
    // reservation, which only the reserving machine holds.
    int32_t alloc_tribe(int32_t player, bool make_current = false);
    // Each player draws from his own stripe of rows, from the top down.
    int32_t alloc_tribe_from_top(int32_t player);
    // Turns the row a selection chore names into a tribe when it is still free; else the tribe
    // takes the next row from the player's stripe. Answers the row taken (0 when none).
    int32_t init_tribe_row(int32_t player, int32_t row);
    void free_tribe(int32_t row);
    bool tribe_has_serial(int32_t row, int32_t serial);
    // The n-th member (0-based) in row order of a tribe in use; 0 when there is none.
    int32_t tribe_member_at(int32_t row, int32_t n);
    // Makes a chimp a member of a tribe in use: the first member of a leaderless tribe leads it.
    void add_chimp_to_tribe(int32_t chimp, int32_t row);
    // Takes a chimp out of a tribe; a departing leader leaves the leader word -1 (detach) or is
    // replaced at once (remove). The last member leaving empties the row for the next prune.
    void detach_chimp_from_tribe(int32_t chimp, int32_t row);
    void remove_chimp_from_tribe(int32_t chimp, int32_t row);
    // The same for the tribe the chimp names.
    void remove_chimp_from_tribe(int32_t chimp);
    int32_t remove_first_tribe_member(int32_t row);
    // The next member of the walk; 0 at the end. Inline so that a walk's loop keeps the walk in
    // registers instead of storing and reloading it round a call for every member.
    int32_t next_tribe_member(TribeMemberWalk& walk) {
        const Tribe* t = row_at(walk.row);
        if (!t) return 0;
        if (walk.word < 0) {
            walk.word = t->scan_start < 0 ? 0 : std::min<int32_t>(t->scan_start, kTribeMemberWords);
            walk.ahead = 0xffff;
        }
        for (; walk.word < kTribeMemberWords; ++walk.word, walk.ahead = 0xffff) {
            const uint32_t bits = t->members[size_t(walk.word)] & walk.ahead;
            if (bits == 0) continue;
            const int32_t bit = std::countr_zero(bits);
            walk.ahead = bits ^ (0u - bits);  // the places above the lowest bit
            return walk.word * 16 + bit;
        }
        return 0;
    }
    int32_t refresh_tribe_scan_start(int32_t row);
    void elect_tribe_leader(int32_t row);
    // Marks for removal every member from the n-th on (counting from 1) that still lives.
    void cull_tribe_members(int32_t row, int32_t n);
    void move_tribes_to_player(int32_t from, int32_t to);
    void swap_tribe_players(int32_t a, int32_t b);
    // Frees the rows whose members all left, died or joined another tribe, and counts the rest.
    void prune_tribes();
    // The leader's chimp row of a tribe in use; 0 when none.
    int32_t tribe_leader(int32_t row);

    // After a load (tribe_load.cpp): the older row layouts first, then the fix-ups.
    void upgrade_tribe_rows_v168(int32_t stored_version, int32_t current_version);
    void upgrade_tribes(int32_t stored_version, int32_t current_version);

    // Member queries and changes to all members at once (tribe_members.cpp).
    bool tribe_all_assassins(int32_t row);
    int32_t tribe_member_in_moat(int32_t row);
    bool tribe_has_ladder_at_wall(int32_t row);
    bool tribe_has_climber(int32_t row);
    bool tribe_has_mounted(int32_t row);
    int32_t tribe_archer_type(int32_t row);
    bool tribe_is_still(int32_t row);
    // 100 none walking, 50 at least as many standing as walking, 1 fewer, 0 all walking.
    int32_t tribe_walking_state(int32_t row);
    bool tribe_all_settled(int32_t row);
    bool tribe_all_in_region(int32_t row, int32_t stamp);
    bool tribe_member_blocked_by_other(int32_t row);
    bool stop_tribe_walkers(int32_t row);
    bool mark_tribe_members_to_move(int32_t row);
    void clear_tribe_members_move_mark(int32_t row);
    void store_tribe_member_distances(int32_t row);
    void reset_tribe_member_distances(int32_t row);
    void rank_tribe_members(int32_t row, bool keep_order);
    void set_tribe_members_ai_status(int32_t row, int32_t status);
    void wake_tribe_members(int32_t row);
    void remove_tribe_members(int32_t row);
    void replan_tribe_member_paths(int32_t row);
    void say_tribe_ack(int32_t row);

    // The selection tribes, the least that the selection's chores need until the tribe code
    // comes: a tribe row with its owner and members.
    int32_t owner(int32_t row);
    // Keeps a free row on this machine for a selection it is about to share; no other machine
    // knows of it.
    int32_t reserve_tribe_row(int32_t player);
    // Gives back a row this machine kept for a selection of the local player that was refused.
    void release_reserved_row(int32_t row, int32_t player);
    // Forms the player's shared selection into a tribe at the row named, or at the row
    // init_tribe_row gives instead; answers the row formed. The chimps leave their old tribes,
    // and the new tribe keeps what compute_selection_stance found.
    int32_t form_selection_tribe(int32_t player, int32_t row);
    // The player's live selected chimps join the tribe, which takes its pace from the slowest
    // and fastest of them and its facing from its leader.
    void fill_tribe_from_selection(int32_t player, int32_t row);
    // One chimp joins; the pace and hit points are summed over the whole selection again.
    void add_chimp_to_selection_tribe(int32_t player, int32_t chimp, int32_t row);
    // Before a selection tribe forms: a selection of exactly one tribe copies that tribe into
    // scratch row 0 (scratch_is_copy); else row 0 gets the stance most of it held (ties go to
    // 2, then 1; 0 when none of it was in a tribe).
    void compute_selection_stance(int32_t player);
    // The new tribe takes row 0's stance, and with a copy its route and quarry too.
    void copy_scratch_orders_to_tribe(int32_t row);
    // The selection leaves its tribes and keeps its marks.
    void detach_selection_from_tribes(int32_t player);
    // The chimps of a troop slot (or all but them) leave their tribes and the selection.
    void detach_selection_group(int32_t player, int32_t slot);
    void detach_selection_except_group(int32_t player, int32_t slot);
    void set_run_flag(int32_t row, bool run);

private:
    template <typename Pick>
    void detach_selection_where(int32_t player, Pick pick);
    // A leader for every tribe whose leader left, and fresh scan starts.
    void settle_detached_tribes();

public:
    // Moving a tribe (tribe_moves.cpp). Walks the members that may move to distinct tiles in a
    // loose grid round (x, y); with record set the move becomes the tribe's route (order value
    // its mode), and a marker shows each walker's destination. 0 when the tribe cannot go there.
    int32_t move_tribe_to(int32_t row, int32_t x, int32_t y, int32_t order_value, int32_t record,
                          int32_t marker);
    int32_t move_tribe_without_marker(int32_t row, int32_t x, int32_t y, int32_t order_value,
                                      int32_t record);
    // Every member walks straight to (x, y): the way when no region route can be worked out.
    int32_t move_tribe_direct(int32_t row, int32_t x, int32_t y, int32_t order_value,
                              int32_t record);
    // Moves the members that are not busy and not already within reach of (x, y); 1 when some
    // member had to move.
    int32_t rally_tribe_to(int32_t row, int32_t x, int32_t y, int32_t with_engines);

    // Carries out one order on the tribe's members (tribe_orders.cpp); 0 when it is refused: a
    // stale target serial, a tile off the map, a row outside its table.
    int32_t order_tribe(const TribeOrder& order);
    // Where an attacker walking at its pace meets a target that walks its route
    // (tribe_attacks.cpp).
    void predict_meeting_point(int32_t attacker, int32_t target, int32_t& x, int32_t& y);
    // Sorts the map search's stand tiles by the walk from the leader, nearest first, and drops
    // those the walk does not reach; heavy members keep off walls and structures.
    void sort_candidates_by_distance(int32_t row, bool heavy);

    // The tribe tick and the human players' controller (tribe_tick.cpp).
    void update_tribes();
    // Every 32 ticks: workers leave the band, the pace and the member summaries are refreshed.
    void recheck_tribe(int32_t row);
    void update_player_tribe(int32_t row);
    void update_flagged_tribe(int32_t row);
    // Move a tribe to the first spot of the nudge table near its leader with room for it, from
    // the table's start or from its origin's entry on.
    void move_tribe_to_nearby_tile(int32_t row);
    void move_tribe_to_offset_tile(int32_t row);
    // Whether every live member finds a spaced tile of its own round (x2, y2), in the region of
    // (x1, y1), that no other standing band holds.
    bool tribe_fits_near_tile(int32_t row, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // ---- The animal packs (animal_packs.cpp): wild tribes of player 0 ----
    int32_t rabbit_spawn_x;  // the tile the last rabbits came in at
    int32_t rabbit_spawn_y;
    // A pack of the brush's code (220 deer, 221 wolves, 222 rabbits, 223 bears) on the tile; 224
    // flags the young vegetation round it and 225 sends a bird circling over the sea. The new
    // tribe, or 0.
    int32_t spawn_animal_pack(int32_t code, int32_t x, int32_t y, int32_t height);
    // 1 when a young one was born; 1 when a new pack was due (bears spawn it at once).
    int32_t breed_animal_pack(int32_t row, int32_t period, int32_t type);
    int32_t animal_pack_spawn_due(int32_t row, int32_t period, int32_t max, int32_t type);
    void spawn_deer_at_entry();
    void spawn_rabbits_at_marker();
    int32_t animal_marker_present();
    // Sends each member to a tile of its own some way off; 0 when there is too little room.
    int32_t scatter_tribe(int32_t row);
    void reroll_herd_age_classes(int32_t row);
    int32_t find_breeding_member(int32_t row);
    void count_deer();
    void flag_tribes_of_kind(int32_t kind);
    void release_flagged_tribes(int32_t kind, int32_t n);
    void clear_scenario_markers();
    void record_deer_spawn_tile(int32_t x, int32_t y);
    void record_wolf_spawn_tile(int32_t x, int32_t y);
    void record_rabbit_spawn_tile(int32_t x, int32_t y);
    void record_bear_spawn_tile(int32_t x, int32_t y);
    // The controllers, once a tick for each pack.
    void update_deer_herd(int32_t row);
    void update_wolf_pack(int32_t row);
    void update_rabbit_tribe(int32_t row);
    void update_bear_tribe(int32_t row);
    // The starting troops, a batch at a time at the players' home points (tribe_spawners.cpp).
    void spawn_starting_troops();
    int32_t spawn_tribe(int32_t origin, int32_t kind, int32_t x, int32_t y, int32_t player,
                        int32_t type1, int32_t type2, int32_t count1, int32_t count2);
    // A new tribe of count chimps of the type spread over the free tiles round (x, y), away
    // from fire; the plain one has no origin and no attack group. 0 when the point is off the
    // play area or no row is free.
    int32_t spawn_tribe_spread(int32_t origin, int32_t kind, int32_t x, int32_t y, int32_t player,
                               int32_t type, int32_t count);
    int32_t spawn_tribe_spread_plain(int32_t kind, int32_t x, int32_t y, int32_t player,
                                     int32_t type, int32_t count);
    // A computer lord's troops on (x, y), handed to his troop groups, shooters apart.
    void spawn_ai_troops(int32_t x, int32_t y, int32_t player, int32_t type, int32_t count,
                         int32_t colour);
    // Where invaders come in: the next usable wolf marker in turn, else the first signpost's
    // map-edge point; 0 when the map has neither.
    int32_t pick_invasion_entry_point(int32_t& x, int32_t& y);
    // The live peasants of the structure's owner idling at it: one in about count stands, the
    // others sit.
    void arrange_idle_peasants(int32_t structure, int32_t count, int32_t reset);
    // The siege tasks of computer players and invaders (tribe_ai_tasks.cpp). A computer's lone
    // soldier gets a tribe of its own (1); a soldier in a valid tribe keeps it.
    int32_t form_tribe_for_chimp(int32_t chimp);
    // Every tribe of the attack group not yet handled in this round takes up the task afresh.
    void set_attack_group_task(int32_t group, int32_t task);
    // The next target of the task for one unit, or for every free member of a tribe: the unit
    // walks to the finder's point (a member that cannot get there is removed). 0 when there is
    // none, and always for a human player's units.
    int32_t seek_ai_task_target(int32_t chimp, int32_t code);
    int32_t seek_ai_task_targets(int32_t tribe, int32_t code);
    // A new recruit joins the standing tribe his player keeps for his kind (tribe_recruits.cpp).
    void add_recruit_to_player_tribe(int32_t player, int32_t type, int32_t chimp);
};

extern TribeTable tribe_table;
// Told when a tribe's stance has changed, so that the interface redraws the stance buttons; set
// by the interface at start-up, a no-op until then. It changes nothing in the game.
extern void (*tribe_stance_changed)();
// Told after a selection chore formed the player's selection tribe (chimp 0) or added a chimp
// to it, so that this machine's interface keeps its current tribe and answers; a no-op until the
// interface sets it. It changes nothing in the game.
extern void (*selection_tribe_changed)(int32_t player, int32_t tribe, int32_t chimp);
// Clears this machine's own selection when a disband of the local player's tribe has sent its
// units away; the interface sets it at start-up to clear its counts too.
extern void (*clear_local_selection)();
// Takes one chimp out of this machine's own selection (an engine changing hands, an engineer
// going into his engine); the interface sets it at start-up to keep its counts too.
extern void (*deselect_local_chimp)(int32_t row);
inline int32_t tribe_owner_of(int32_t row) {
    return tribe_table.owner(row);
}

// The kind of a troop tribe of the chimp type; none for types that form no troop tribe.
int32_t tribe_kind_of_type(int32_t type);

struct Chimp;
// The tile a hunted chimp is making for, as a tribe after it keeps it: 0 outside the play area.
// The order writes it and the tick compares against it, so both take it from here.
int32_t chase_destination_tile(const Chimp& target);

bool check_tribe_rows(std::span<const uint8_t> bytes, int32_t version, LoadRefusal& refusal);
