#pragma once
// The chimp table: every person, animal and siege engine on the map, one `Chimp` row each, with
// the per-tile lists that answer who stands where, the move orders and route following, the
// chimp tick and the facing services.
//
// Not built here yet, each reached through its owner when it comes: combat (the melee hit,
// peaceful pairs, the enemy lists' chasing), the selection code's shared selections, the sound
// of a stranded chicken, the attack-position and tunnel searches of the move orders, and the
// computer lords' unit counts.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "chimps/chimp.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/files/section_file.h"
#include "rules/players.h"
#include "world/map_rows.h"

constexpr int32_t kChimpRows = 10000;
constexpr int32_t kLastUsableChimpRow = 9998;  // row 9999 is never handed out
constexpr int32_t kMaxTileList = 2000;         // entries one pass over a tile list looks at

enum : int16_t {
    CHIMP_STATUS_FREE = 0,
    CHIMP_STATUS_CREATED = 1,
    CHIMP_STATUS_ALIVE = 2,
    CHIMP_STATUS_REMOVE = 3,
    CHIMP_STATUS_WAITING = 4,
    CHIMP_STATUS_DELAYED = 5,
};

// Shared behaviour states (Chimp::ai_status); below 100 each type's own job steps.
enum : int16_t {
    AI_STATUS_WALK = 101,
    AI_STATUS_SIEGE_WALK = 103,
    AI_STATUS_ON_LADDER = 104,
    AI_STATUS_GATHER = 105,
    AI_STATUS_STRIKE = 106,
    AI_STATUS_ATTACK_TILE = 107,
    AI_STATUS_IN_PASSAGE = 108,
    AI_STATUS_CHANGE_TYPE = 109,
    AI_STATUS_DEAD = 110,
    AI_STATUS_DYING = 111,
    AI_STATUS_PUSHED_OFF = 112,
    AI_STATUS_KILLED = 114,
    AI_STATUS_LAST_DEATH = 117,
    AI_STATUS_RESTING = 121,
    AI_STATUS_ROUTE_HOP = 122,
    AI_STATUS_TO_FIRING_POSITION = 123,
    AI_STATUS_DIG_MOAT = 124,
    AI_STATUS_FILL_MOAT = 125,
    AI_STATUS_ROPE_FIRST = 126,  // the assassin on his rope: 126, 127 up, 128, 129 down
    AI_STATUS_CLIMB_UP = 126,
    AI_STATUS_CLIMB_DOWN = 128,
    AI_STATUS_ROPE_LAST = 129,
    AI_STATUS_CHASE_PREY = 207,
    AI_STATUS_SCATTER = 209,
};

// Chimp::step_state.
enum : int16_t {
    STEP_IDLE = 0,
    STEP_WALKING = 2,
    STEP_WALKING_TOO = 4,
    STEP_INTERRUPTED = 5,
};

// ChimpTable::recruit_failure: why the last recruit or hire did not happen.
enum : int32_t {
    RECRUIT_OK = 0,
    RECRUIT_NO_GOLD = 1,
    RECRUIT_NO_GOODS = 2,  // the kind in ChimpTable::missing_goods
    RECRUIT_NO_PEASANT = 3,
    RECRUIT_NO_HORSE = 4,
};
// The soldiers recruited for gold and weapons (archer to knight), and the units hired for gold.
bool is_recruitable_soldier(int32_t type);
// What a soldier costs: gold, up to three goods kinds (0 unused) and, for the knight, a horse.
// False for types nobody recruits.
struct RecruitNeeds {
    int32_t gold;
    std::array<int32_t, 3> goods;
    bool horse;
};
bool recruit_needs(int32_t type, RecruitNeeds& needs);
bool is_hired_for_gold(int32_t type);
// The gold a unit hired for gold costs; 0 for other types.
int32_t hire_gold(int32_t type);

constexpr int32_t kLadderStanding = 3;  // Chimp::ai_status of a ladderman holding his ladder
constexpr int32_t kAtTileCentre = 8;    // Chimp::sub_step at a tile centre
constexpr int32_t kMaxEnemyDistance = 32000;

// The distance between two points of eighth-tile positions: a + (2b / 5) x b / a with a the
// larger and b the smaller of |dx| and |dy|, each division truncating in that order.
int32_t chimp_distance(int32_t dx, int32_t dy);

// A ladderman's ladder: his tile becomes a ladder tile, joined to the wall he faces by a region
// link he holds; the unblocking undoes both (also when he left the ladder some other way).
void block_chimp_tile(int32_t row);
void unblock_chimp_tile(int32_t row);

// The voice a person cries out with, hurt or falling: one of eight, fixed by its random word.
inline int32_t pain_cry_of(const Chimp& c) {
    constexpr std::array<int32_t, 8> kPainCries = {120, 155, 156, 157, 246, 247, 248, 249};
    return kPainCries[size_t(uint32_t(c.random) % 8)];
}

// Whether the searches by distance (find_prey_chimp, find_enemy_chimp_near) may scan sixteen rows
// a step where the processor allows; false keeps them to a row at a time (for the tests, which
// hold both to the same answers).
void allow_wide_chimp_scans(bool allowed);

// Screen pick modes of ChimpTable::find_chimp_in_screen_rect.
enum : int32_t {
    PICK_ANY = 0,
    PICK_OTHER_TEAM = 1,
    PICK_OWN_SIEGE_ENGINE = 2,
    PICK_OWN = 3,
    PICK_OWNED_FIGHTER = 4,
    PICK_OWN_FIGHTER = 5,
    PICK_OWN_LADDERMAN = 6,
};

// Where the map view picks: the drag rectangle in map-buffer pixels, or, with single_tile set,
// the tiles around the picked tile; deer are passed over while exclude_deer is set.
struct ChimpPickArea {
    int32_t single_tile;
    int32_t tile_x, tile_y;
    int32_t left, top, right, bottom;
    int32_t exclude_deer;
};

// One labelled value of the chimp debug page, at its offset from the page's corner.
struct ChimpDebugField {
    int32_t x, y;
    const char* label;
    int32_t value;
    bool has_value;
};

struct ChimpTable {
    // ---- Header (not stored) ----
    int32_t row_limit;
    int32_t live_count;
    int32_t blocked_steps;
    int32_t watched_chimp;
    std::array<int32_t, 2> selection_words;
    int32_t lost_chimps;
    int32_t nearest_fighter_distance;
    int32_t selected_count;
    int32_t selection_word;
    std::array<int32_t, 8> shared_selection_counts;
    // The chimp set a shared selection carries, one bit per row (row r: byte r / 8, bit r % 8).
    std::array<uint8_t, kChimpRows / 8> chore_chimp_set;
    int32_t recruit_failure;
    int32_t missing_goods;
    int32_t bounce_counter;
    // Where the last ladder search wants the chimp to stand.
    int32_t result_x, result_y, result_tile;
    // The last row of each tile's list while the repair builds the lists again.
    std::array<int16_t, kTileCount> repair_tails;
    // A copy of every row's link word (Chimp::next_chimp) as the list code last wrote or read
    // it, small enough to stay in cache: it names the rows of a list before the walk reaches
    // them (prefetch_tile_list). Never trusted: the walks read the rows themselves.
    std::array<int16_t, kChimpRows> link_hints;
    // The placement warnings' own clocks (milliseconds); 0 until a warning's first call.
    std::array<uint32_t, 3> placement_warning_stamps;
    std::array<uint8_t, 3> placement_warning_primed;
    // No row below it is free: create_chimp's search for the lowest free row starts here, so a
    // table with thousands of rows in use does not walk them all for every newcomer. Not stored:
    // every removal lowers it, and every write of rows in bulk (clearing, a load, the repair's
    // records) sets it back to row 1, so at worst a search walks further than it needs to.
    int32_t free_row_floor;

    // ---- Rows (stored as section 1015); row 0 is the path finder's copy of the routed chimp.
    std::array<Chimp, kChimpRows> rows;

    // The stored bytes of a row; null outside the table.
    uint8_t* stored_row(int32_t row) {
        return row >= 0 && row < kChimpRows ? reinterpret_cast<uint8_t*>(&rows[size_t(row)])
                                            : nullptr;
    }
    int16_t player(int32_t row) const { return in_table(row) ? rows[size_t(row)].player : 0; }
    int16_t next_chimp(int32_t row) const {
        return in_table(row) ? rows[size_t(row)].next_chimp : 0;
    }

    // Asked by the flying objects and searches.
    void set_targeted_by_missile(int32_t row, int32_t value) {
        if (in_table(row)) rows[size_t(row)].targeted = int16_t(value);
    }
    // An engine's stone fell on open ground: a computer catapult moves after a few.
    void count_landed_shot(int32_t row) {
        if (!valid_row(row)) return;
        int16_t& n = rows[size_t(row)].missed_shots;
        if (n < INT16_MAX) ++n;
    }
    int32_t work_structure(int32_t row) const {
        return in_table(row) ? rows[size_t(row)].work_structure : 0;
    }
    // Boiling oil carries its pourer's own random word, so that each pot spreads apart.
    int32_t pour_value(int32_t row) const { return in_table(row) ? rows[size_t(row)].random : 0; }

    Chimp& operator[](int32_t row) { return rows[size_t(row)]; }
    const Chimp& operator[](int32_t row) const { return rows[size_t(row)]; }
    static bool valid_row(int32_t row) { return row > 0 && row < kChimpRows; }
    // The height of a sprite set's images, from its header (0 while the set is not loaded).
    static int16_t sprite_set_height(int32_t set);

    // ---- Table and type set-up (chimp_table.cpp) ----
    void construct();
    void clear();
    // After rows were written whole from outside the table's own calls (a load, a repair): the
    // next creation looks for its row from the start again.
    void rows_written() { free_row_floor = 1; }
    void set_chimp_type(int32_t row, int32_t type);
    // After a map or saved game has been read: every live chimp takes its sprite set, sprite
    // size, pick box, drawing kind and layer files and its other per-type words again from the
    // current tables, so that a file written before a table changed is drawn right.
    void refresh_chimp_sprite_records();
    // The rest of a load's upgrade (chimp_upgrade.cpp): the per-type refreshes every load runs,
    // then the fix-ups of each older file version, in version order.
    void upgrade_chimps(int32_t version, int32_t current_version);
    // A live chimp's base move delay, facing and rope lift by its type.
    void refresh_chimp_type_words(bool file_is_current);
    // A live chimp's enemy look and order wait, and the hit points of an unwounded one.
    void refresh_chimp_max_hps(bool file_is_current);
    int32_t chimp_type_table_value(int32_t row, int32_t k) const;
    // Marks the lords of the local player's enemies for a scenario event kind (lord_marks.cpp).
    void flag_enemy_lords(int32_t kind);

    // ---- Questions over the whole table (chimp_queries.cpp). A live chimp is alive and not
    // dying; distances are the larger of the tile steps in x and y. ----
    // One past the last row a scan looks at.
    int32_t scan_end() const {
        return row_limit < 1 ? 1 : row_limit < kChimpRows ? row_limit : kChimpRows;
    }
    // The player's live lord that is not dying; 0 when none.
    int32_t find_lord_chimp(int32_t player) const;
    int32_t count_chimps_of_type(int32_t type) const;
    // Rows of deer whatever their status.
    int32_t count_deer_rows() const;
    bool chimp_has_workplace_type(int32_t row) const;
    int32_t find_player_fighter(int32_t player) const;
    int32_t find_player_siege_engine(int32_t player) const;
    // Whether the worker stands in the step of its job that counts as working.
    bool chimp_is_working(int32_t row) const;
    int32_t find_nearest_idle_cow(int32_t player, int32_t x, int32_t y) const;
    // The hunter's deer: the nearest one far enough off not to take fright, in sight or far.
    int32_t find_prey_deer(int32_t row) const;
    // The best prey within range of the tile and in its region: deer, rabbits and cows, or with
    // any set every chimp that is not ambient. Chimps already hunted by many score worse.
    int32_t find_prey_chimp(int32_t range, int32_t any, int32_t x, int32_t y) const;
    // The same over the chimps not on the player's team: the table's own answer, beside the
    // map search's flood over tiles.
    int32_t find_enemy_chimp_near(int32_t range, int32_t x, int32_t y, int32_t player) const;
    int32_t start_hunting_chimp(int32_t hunter, int32_t prey);
    void man_tower_engine(int32_t structure);
    void postpone_ai_attack_timers();
    void randomize_cow_timers(int32_t player);
    // The interface's pick (chimp_screen_pick.cpp): the first chimp of the mode's kind under the
    // area; it reads the view words of the rows and serves the interface only.
    int32_t find_chimp_in_screen_rect(int32_t mode, const ChimpPickArea& area) const;

    // ---- Services of the behaviour routines (chimp_visits.cpp) ----
    void play_chimp_hurt_sound(int32_t row) const;
    // Whom the lord, lady or jester calls on next: the longest unvisited, nearer ones first
    // when by_distance is set; kind 1 or 10 asks for that activity.
    int32_t pick_chimp_to_visit(int32_t exclude, int32_t player, int32_t x, int32_t y,
                                int32_t by_distance, int32_t kind);
    int32_t pick_chimp_to_bless(int32_t priest) const;

    // ---- Mass changes when something befalls a player or the wild (chimp_mass_changes.cpp) ----
    void collapse_docked_siege_towers(int32_t player);
    void kill_all_ownerless_animals();
    void kill_wild_animals();
    void kill_cut_off_chimps(int32_t player);

    // ---- Creation, removal and tile lists (chimp_lists.cpp) ----
    int32_t create_chimp(int32_t player, int32_t colour, int32_t x8, int32_t y8, int32_t z,
                         int32_t type);
    int32_t activate_chimp(int32_t row);
    void remove_chimp(int32_t row);
    void remove_chimp_by_serial(int32_t row, int32_t serial);
    void chimp_enter_building(int32_t row);
    void chimp_leave_building(int32_t row);
    void chimp_leave_building_if_inside(int32_t row);
    void put_chimp_on_tile(int32_t row, int32_t x, int32_t y, int32_t z);
    // A man of an engine's crew steps out beside it: from ring place `start` round the engine
    // on, the nearest tile of its region at its height, a free one first, then any; else the
    // engine's own tile. The men already set down push the next one aside.
    void set_crew_down_beside_engine(int32_t engine, int32_t man, int32_t start);
    void relink_chimp_tile(int32_t row);
    void unlink_chimp_tile(int32_t row);
    void sync_chimp_pixel_position(int32_t row);
    void insert_chimp_in_tile_list(int32_t row, int32_t tile);
    void remove_chimp_from_tile_list(int32_t row, int32_t tile);
    // Asks for the rows of a tile's list below `below_row`, as the link hints name them.
    void prefetch_tile_list(int32_t tile, int32_t below_row) const;
    bool chimp_in_tile_list(int32_t row) const;
    bool ladder_on_tile(int32_t tile) const;
    bool ladder_beside_tile(int32_t tile, int32_t y) const;
    void check_tile_chimp_list(int32_t tile);
    void repair_tile_chimp_lists();
    // True when every list is sorted, holds only chimps in use standing on its tile (or passing
    // a link, or exempt), and every chimp in use outside a building is in the list of its
    // tile. Places (Chimp::elbowed) are renumbered by insertions only, so they are not checked.
    bool tile_lists_consistent() const;

    // ---- Move orders (chimp_moves.cpp) ----
    int32_t chimp_move_to(int32_t row, int32_t x, int32_t y, int32_t direct);
    // A wandering walk from the chimp's tile: the search budget by range 0..4, optionally back
    // again, strictly outward when strict is set. The destination is left as it is.
    int32_t plan_chimp_path(int32_t row, int32_t range, int32_t come_back, int32_t strict);
    void stop_chimp_path(int32_t row);
    void cut_chimp_path(int32_t row, int32_t n);
    void apply_pending_path_cut(int32_t row);
    void cut_chimp_path_at_marked_tile(int32_t row);
    bool chimp_is_settled(int32_t row) const;
    bool chimp_step_idle(int32_t row) const;
    void interrupt_chimp_order(int32_t row);
    void resume_chimp_order(int32_t row);
    void resume_chimp_order_if_free(int32_t row);
    void kill_stranded_wall_chimp(int32_t row);

    // ---- Walks toward targets and arrival tests (chimp_targets.cpp) ----
    int32_t route_chimp_through_gate(int32_t row, int32_t side);
    int32_t check_chimp_tile_gate(int32_t row);
    int32_t check_chimp_at_target_tile(int32_t row);
    int32_t unstick_chimp(int32_t row);
    bool chimp_beside_workplace(int32_t row) const;
    int32_t refresh_chimp_work_entry(int32_t row, int32_t mode);
    // The tile two out beside a wall target from which a siege tower docks; 0 when none.
    int32_t find_side_tile_near_target(int32_t row, int32_t target) const;
    // A staged search for a free tile around a structure, one stage per call; 1 with the tile
    // in the map search's result words.
    int32_t search_tile_near_structure(int32_t structure, int32_t player);
    // Digs out the ground along the chimp's route, as a tunnel under it caves in.
    void collapse_tunnel_along_path(int32_t row);

    // ---- Route following (chimp_route_step.cpp) ----
    int32_t step_chimp_on_path(int32_t row, int32_t extra);
    int32_t enter_route_node(int32_t row);
    void step_chimp_teleport(int32_t row);
    void finish_chimp_teleport(int32_t row);
    void apply_step_tile_effects(int32_t row);
    void update_chimp_height_on_tile(int32_t row);
    void update_chimp_screen_offset(int32_t row);
    void nudge_chimp_screen_offset(int32_t row);
    bool chimp_on_raised_tile(int32_t row) const;
    // The first chimp (neighbours in direction order, each list in row order) that has set out
    // from a tile beside this one onto it and not yet crossed over; 0 when none.
    int32_t chimp_stepping_onto(int32_t tile) const;
    void mark_tiles_seen_by_chimp(int32_t row);
    void mark_chimp_area_layer(int32_t row, int32_t value);

    // ---- The tick (chimp_tick.cpp) ----
    void update_chimps();
    // Rewrites the presence bytes from the chimps and fires as they stand: a loaded game needs
    // the bytes the tick would have left, since the save does not hold them.
    void rebuild_presence_layer();
    void prepare_chimp_step(int32_t row);
    int32_t find_enemy_on_tile(int32_t row, int32_t tile, int32_t height) const;
    int32_t pursue_enemies(int32_t row);

    // ---- Combat (chimp_combat.cpp) ----
    int32_t chimps_are_peaceful(int32_t a, int32_t b) const;
    int32_t scale_damage_by_player(int32_t amount, int32_t player) const;
    // What one blow of an attacker type takes from a victim type, and one missile of a kind,
    // before scaling; 0 for types outside the table.
    static int32_t melee_damage(int32_t attacker_type, int32_t victim_type);
    static int32_t missile_damage(int32_t kind, int32_t victim_type);
    int32_t melee_hit_chimp(int32_t attacker, int32_t victim);
    int32_t hit_chimp_with_fly(int32_t victim, int32_t fly, int32_t strength);
    int32_t burn_chimp(int32_t victim, int32_t player, int32_t half);
    // The chimp falls: dying, its tribe alarmed, its animation restarted in a death state.
    void start_dying(int32_t row, int32_t ai_status);
    // A player's list of enemy chimps, each entry with the serial it had when listed; the
    // enemy fighters counted.
    int32_t rebuild_player_enemy_list(int32_t player);
    int32_t enemy_serial(int32_t player, int32_t i) const;
    // Files before version 163 kept no serials: each listed row takes its chimp's serial now.
    void record_enemy_list_serials(int32_t player);
    int32_t nearest_enemy_distance(int32_t row) const;
    int32_t player_troop_count(int32_t player) const;
    int32_t siege_engine_crew_missing(int32_t row) const;
    // Fires a missile of the kind from the chimp toward the target words (x, y, height in
    // eighths); the fly row or 0.
    int32_t launch_fly_from_chimp(int32_t row, int32_t kind, int32_t a, int32_t b, int32_t e);
    // Scatters an engine's aim around the target by its type; the result in Chimp::aim_*.
    void spread_siege_aim(int32_t row, int32_t tx, int32_t ty, int32_t arc);
    // Over the eight neighbours, the first enemy ladder standing: its direction (test_only) or
    // 1 when its ladderman is pushed off; -1 when none.
    int32_t push_down_adjacent_ladder(int32_t row, int32_t test_only);
    // Whether a shooter's fire still has a purpose: enemies in the field, its structure target
    // standing, or an enemy target near its aim.
    int32_t chimp_can_reach_target(int32_t row) const;
    // Books the nearest enemy ladder a chimp on a wall can push down; 1 when one was found.
    int32_t find_ladder_for_chimp(int32_t row);
    int32_t chimp_target_differs(int32_t row, int32_t x, int32_t y) const;
    int32_t chimp_at_destination(int32_t row) const;
    // No chimp is ever kept out of a fight by this test.
    static int32_t chimp_check_disabled(int32_t) { return 0; }

    // ---- Owner changes when a player leaves or a castle changes hands (chimp_owners.cpp) ----
    void kill_player_chimps(int32_t player);
    // A lord, his lady and his jester are not handed over: they get AI_STATUS_DEAD.
    void transfer_player_chimps(int32_t from, int32_t to);
    void swap_player_chimps(int32_t a, int32_t b);

    // ---- Shooting (chimp_aiming.cpp) ----
    // Keeps or drops a shooter's target, or picks the best enemy of its owner's list; 1 when an
    // aim point is set in Chimp::aim_*.
    int32_t chimp_ranged_attack(int32_t row);
    // Turns the chosen target (a chimp row, or -1 for the place already aimed at) into the aim
    // point of the shot about to be loosed: led along a walker's way, with the shooter's error.
    void aim_chimp_shot(int32_t row, int32_t target, int32_t length);
    // A siege engine's choice of building or wall; 1 when an aim point is set.
    int32_t aim_siege_engine(int32_t row);
    // A shooter on a keep, gatehouse or tower walks to its tile nearest the target; 1 when sent.
    int32_t find_firing_position(int32_t row);

    // ---- Personal names (chimp_names.cpp) ----
    void pick_chimp_name(int32_t row);
    // Types that take a new name whenever a chimp becomes one of them.
    static bool renamed_on_type_change(int32_t type);

    // ---- What the panels say of a chimp (chimp_remarks.cpp). They run on one machine only:
    // their chance comes from the caller's generator, never the shared table, and they change
    // no row. ----
    // The sprite file whose frame 3 is the chimp's face.
    int32_t chimp_face_frame(int32_t row) const;
    // The status line of what the chimp is doing (chimp_status.cpp): an entry of text group
    // 86, 0 for none, and the goods kind it names (0 none). `cycle` is the panel's 0..31 count
    // that turns the drunkard's and the ghost's lines.
    int32_t chimp_status_text_id(int32_t row, int32_t& goods, int32_t cycle) const;
    // The chimp page of the developer's overlay (chimp_debug.cpp): its labelled values, and the
    // page drawn at (x, y).
    std::vector<ChimpDebugField> chimp_debug_fields() const;
    void chimp_debug_page(int32_t x, int32_t y) const;
    // The hint of text group 89 on what keeps a worker from his job (no trees, no wheat, no
    // cows...), 0 when there is none; it reads the table and the stores only.
    int32_t chimp_job_remark(int32_t row) const;
    // The remark of text group 89 the panel shows for the chimp (never 0): its job hint when it
    // has one, else a word on the town; `chance` is a fresh draw of the caller's generator.
    int32_t pick_chimp_remark(int32_t row, uint32_t chance);
    // A working man and woman to wed in the church's panel, other than the last couple and the
    // eight before it: 1 with their rows, 0 when none is found. `first` and `second` pick them.
    int32_t pick_random_couple(int32_t& man, int32_t& woman, uint32_t first, uint32_t second);

    // ---- Facing and posture (chimp_facing.cpp) ----
    void face_chimp(int32_t row, int32_t other);
    void face_tile(int32_t row, int32_t x, int32_t y);
    int32_t turn_chimp_toward_chimp(int32_t row, int32_t other);
    int32_t turn_chimp_toward_tile(int32_t row, int32_t x, int32_t y);
    int32_t turn_chimp_toward_structure(int32_t row, int32_t structure);
    void set_strike_facing(int32_t row, int32_t other);
    int32_t order_chimp_stand(int32_t row);
    int32_t order_chimp_sit(int32_t row);

    // ---- Words other subsystems ask of a row; as for a free row outside the table ----
    int16_t status(int32_t row) const { return in_table(row) ? rows[size_t(row)].status : 0; }
    int16_t type(int32_t row) const { return in_table(row) ? rows[size_t(row)].type : 0; }
    int16_t dying(int32_t row) const { return in_table(row) ? rows[size_t(row)].dying : 0; }
    int32_t serial(int32_t row) const { return in_table(row) ? rows[size_t(row)].serial : 0; }
    int32_t ai_status(int32_t row) const { return in_table(row) ? rows[size_t(row)].ai_status : 0; }
    int32_t facing(int32_t row) const { return in_table(row) ? rows[size_t(row)].facing : 0; }
    // Playing one of its deaths, before the last state of the fall.
    bool chimp_in_death_animation(int32_t row) const {
        const int32_t s = ai_status(row);
        return s >= AI_STATUS_DYING && s < AI_STATUS_LAST_DEATH;
    }
    int32_t owner(int32_t row) const { return in_table(row) ? rows[size_t(row)].player : 0; }
    int32_t tile_x(int32_t row) const { return in_table(row) ? rows[size_t(row)].tile_x : 0; }
    int32_t tile_y(int32_t row) const { return in_table(row) ? rows[size_t(row)].tile_y : 0; }
    int32_t route_link(int32_t row) const {
        return in_table(row) ? rows[size_t(row)].route_link : 0;
    }
    void set_held_link(int32_t row, int32_t slot) {
        if (in_table(row)) rows[size_t(row)].held_link = int16_t(slot);
    }
    void set_route_link_serial(int32_t row, int32_t serial) {
        if (in_table(row)) rows[size_t(row)].route_link_serial = serial;
    }
    void set_route_link_reversed(int32_t row, int32_t reversed) {
        if (in_table(row)) rows[size_t(row)].link_side = int16_t(reversed);
    }
    // Whether chimps of a type may use links of a class.
    bool may_use_link(int32_t type, int32_t k) const;
    void set_status(int32_t row, int16_t status) {
        if (!in_table(row)) return;
        rows[size_t(row)].status = status;
        if (status == CHIMP_STATUS_FREE) free_row_floor = std::min(free_row_floor, row);
    }
    // The fire refusal the world map's step test keeps in a row. A chimp is refused one step
    // into fire in its life: the refusal counts, makes it wait 5 ticks and marks it, and once
    // marked it walks into fire (so does the fireman, who marks himself every tick). The count
    // falls back to 0 at the next step the fire test passes over.
    bool fire_refused(int32_t row) const {
        return in_table(row) && rows[size_t(row)].braves_fire != 0;
    }
    void refuse_step_for_fire(int32_t row);
    void clear_fire_refusals(int32_t row) {
        if (in_table(row)) rows[size_t(row)].fire_refusals = 0;
    }
    // A civilian or a dog whose step was just refused for fire dies at once. A route wait alone
    // (a failed re-plan waits 40 ticks) is no refusal.
    bool turned_back_by_fire(int32_t row) const {
        return in_table(row) && rows[size_t(row)].fire_refusals >= 1;
    }
    // Words the world map's moat-site choice keeps in a row: a digger's digging mark and second
    // position. The record's layout gives them no place yet; until the behaviours that own them
    // place them, these answer as for a chimp that has none.
    int32_t digging_mark(int32_t) const { return 0; }
    int32_t second_x(int32_t) const { return 0; }
    int32_t second_y(int32_t) const { return 0; }
    // An assassin's step across a wall's edge becomes a rope climb, up (the wall's owner given)
    // or down; his route step holds the far tile until land_assassin sets him down on it, at its
    // ground height, with his route going on from there (chimp_route_step.cpp).
    void start_climb(int32_t row, bool up, int32_t height, int32_t wall_owner);
    // Loaded rows: a rope mark off the rope is cleared (the tribe orders and searches would pass
    // over the chimp for good), a negative rope height reads 0, and a horse archer's shot in no
    // known mode is none.
    void clear_stray_rope_marks();
    void land_assassin(int32_t row);
    // Set just before chimp_move_to, this one walk is planned straight through the path finder
    // over walls, without the routing over region links; chimp_move_to and plan_chimp_path
    // clear it. It is the path finder's own wall mode, which the tribe moves of assassins set.
    static int32_t& direct_route_flag();

    // ---- The selection chores' apply steps, alike on every machine (selection_chores.cpp) ----
    // chimp > 0 drops that chimp; 0 drops the player's whole shared selection but leaves the
    // tribes; -1 takes the group (a troop panel slot) out of the selection, -2 all but it.
    void clear_shared_selection(int32_t player, int32_t chimp, int32_t group);
    // The chimps marked in the chore chimp set become the player's shared selection and form
    // the tribe at the row he kept for it (or the next free one of his).
    void share_selection_as_tribe(int32_t player, int32_t tribe);
    void add_chimp_to_shared_selection(int32_t player, int32_t chimp, int32_t tribe);
    void share_tribe_selection(int32_t player, int32_t tribe);
    // No player has a shared selection: as a game starts or is loaded and the map editor opens.
    void clear_all_shared_selections();
    // Sends a unit home to become a peasant again (1), or lets it fall when it has no
    // campground to go to (chimp_disband.cpp).
    int32_t disband_chimp(int32_t row);
    // ---- Recruiting and hiring (chimp_recruit.cpp) ----
    // The player's first free peasant in row order, 0 when none; a recruit also passes over one
    // still fading in at the campground.
    int32_t find_free_peasant(int32_t player, bool skip_fading_idle, int32_t from_row = 1) const;
    // The player's free peasants from the row on in row order (as find_free_peasant finds them
    // one by one), at most as many as `out` holds; how many were found.
    int32_t collect_free_peasants(int32_t player, int32_t from_row, std::span<int16_t> out) const;
    // Books a free peasant for a workplace's slot; the row, or 0 (nothing written) when none.
    int32_t assign_peasant_to_workplace(int32_t type, int32_t structure, int32_t player,
                                        int32_t slot);
    // Sends the peasant in the row off to become the workplace's worker of the type.
    void book_peasant_for_workplace(int32_t row, int32_t type, int32_t structure, int32_t slot);
    // With test set only the checks run (gold, goods, horse, peasant, in that order) and 1 says
    // they passed; otherwise the peasant's row. 0 with the reason in recruit_failure.
    int32_t recruit_soldier(int32_t type, int32_t structure, int32_t player, int32_t test);
    int32_t hire_unit_for_gold(int32_t type, int32_t structure, int32_t player, int32_t test);
    // Pays the chimp's recruit price back to its owner.
    void refund_recruit_price(int32_t row);
    // The order chore's way into the tribe orders.
    void order_tribe_args(int32_t tribe, int32_t kind, int32_t target, int32_t second,
                          int32_t flag);

private:
    static bool in_table(int32_t row) { return row >= 0 && row < kChimpRows; }
    int32_t begin_tile_step(int32_t row);
    int32_t blocked_step(int32_t row);
    bool route_toward_next_region(int32_t row, int32_t from, int32_t& gx, int32_t& gy);
    bool holder_on_tile(int32_t holder, int32_t tile) const;
    void keep_chimp_books(int32_t row, bool in_slice);
    void check_chimp_ground(int32_t row);
    void count_chimp_pressure(int32_t row);
    void refresh_chimp_senses(int32_t row);
    void mark_chimp_presence(int32_t row);
    void release_lost_worker(int32_t row);
    void run_chimp_row(int32_t row);
    void move_chimp(int32_t row);
    void choose_sprite_frame(Chimp& c);
    // The halves of the ranged attack: the check of a chimp target (-1 when it was dropped and
    // the search goes on) and the search of the owner's enemy list.
    int32_t keep_chimp_target(int32_t row, int32_t kind);
    int32_t search_enemy_list(int32_t row, int32_t kind);
    // Calls mark(tile index) for each tile of the 3 x 3 block around the chimp on the map.
    template <typename Mark>
    void mark_block(int32_t row, Mark mark) const {
        const Chimp& c = rows[size_t(row)];
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t x = c.tile_x + dx, y = c.tile_y + dy;
                if (is_on_diamond(x, y)) mark(size_t(map_rows.tile_index(x, y)));
            }
        }
    }
};

// The move chore's apply step: bit 0x80 of the mode runs, the rest shows the markers.
void apply_tribe_move_order(int32_t tribe, int32_t x, int32_t y, int32_t chain, int32_t mode);

extern ChimpTable chimp_table;
// Whether the local player has a healer among the rows in use (chimp_queries.cpp).
int32_t local_player_has_healer();
// The row the chimp tick is working on, and the flag a behaviour sets when its animation has
// run out.
extern int32_t current_chimp;
extern int32_t chimp_anim_done;

// While above 0 the game tick repairs the per-tile chimp lists. The word is stored with the
// game state, so a loaded game goes on repairing where the saved one was.
inline int32_t& tile_list_repair_countdown = players.game_state.tile_list_repair_counter;

// The load check of the stored chimp rows (section 1015): true when every row reference, tile
// index and route position of a row in use points inside its table, else false with the
// refusal filled in.
bool check_chimp_rows(std::span<const uint8_t> bytes, LoadRefusal& refusal);
// The load check of the tile lists (heads of section 1010 through the rows' next_chimp): every
// list runs up the rows, so it ends, and no row is in two lists.
bool check_tile_chimp_lists(std::span<const uint8_t> heads, std::span<const uint8_t> chimp_rows,
                            LoadRefusal& refusal);
