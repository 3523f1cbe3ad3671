#pragma once
// The structure table: every building, gate, tower, tent, decoration, ruin and camp on the map is
// one row. Rows refer to rows by number and carry serials where a reference may outlive its
// target. Maps and saved games store the rows (section 1013); the header and the trailer are
// rebuilt or transient.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/files/section_file.h"
#include "structures/structure_record.h"

enum : int32_t {
    COST_WOOD = 0,
    COST_STONE = 1,
    COST_IRON = 2,
    COST_PITCH = 3,
    COST_GOLD = 4,
};
using CostRow = std::array<int32_t, 5>;  // wood, stone, iron, pitch, gold

// Refund targets that are not structure rows.
enum : int32_t {
    REFUND_STONE_WALL_CELL = -1,
    REFUND_WOODEN_WALL_CELL = -2,
    REFUND_TOWER_ENGINE_1 = -3,
    REFUND_TOWER_ENGINE_2 = -4,
};

struct StructureTable {
    // Header.
    int32_t live_count;
    int32_t row_limit;
    int32_t free_rows;
    int32_t refresh_countdown;
    // The rows; row 0 is never used.
    std::array<Structure, kStructureRows> rows;
    // Trailer.
    std::array<CostRow, kStructureTypeCount> structure_cost_table;
    int32_t passability_dirty;
    std::array<int16_t, kStructureRows> job_list;
    int32_t job_count;
    int32_t work_tile_x, work_tile_y, work_tile_facing;
    int32_t redraw_fields;
    uint32_t creation_time;
    int32_t created_this_tick;
    int32_t door_step;
    int32_t panel_structure;  // the row the object panel shows
    int32_t tent_tribe;       // the tribe a new siege tent orders
    int32_t placement_value;  // set from the placement chore before a placement
    // A request to the local interface: the engine a tent with its panel open has just made,
    // and the frames before its panel follows it. Interface state, never read by the game.
    int32_t panel_switch_delay;
    int32_t panel_switch_chimp;
    // Result words, read by the caller at once.
    int32_t result_x, result_y;
    // The farm-field scans' tile, and for hops the step from it to the tile to stand on.
    int32_t field_tile, field_stand_dx, field_stand_dy;
    int32_t repair_wood, repair_stone;

    Structure& operator[](int32_t row) { return rows[size_t(row)]; }
    const Structure& operator[](int32_t row) const { return rows[size_t(row)]; }
    bool is_row(int32_t row) const { return row > 0 && row < kStructureRows; }
    // A live row of the given serial; false for row 0, rows outside the table and stale serials.
    bool matches(int32_t row, int32_t serial) const;
    // Inline: the searches over the whole table ask it of every row.
    bool is_finished_of(int32_t row, int32_t player, int32_t type) const {
        const Structure& s = rows[size_t(row)];
        return s.state == STRUCT_STATE_FINISHED && s.owner == player && s.type == type;
    }

    // ---- Table (structure_table.cpp) ----
    void construct();
    void clear_rows();
    // The stored bytes of a row; null outside the table.
    uint8_t* stored_row(int32_t row);
    // Queries the world map makes of a row: 0 or false for rows outside the table.
    int32_t structure_type(int32_t row) const;
    bool is_live(int32_t row) const;
    int32_t state(int32_t row) const { return is_row(row) ? rows[size_t(row)].state : 0; }
    bool is_burning(int32_t row) const { return is_row(row) && rows[size_t(row)].burning != 0; }
    // ---- Fire (structure_fire.cpp): 1 when the structure burns or already burnt ----
    int32_t set_structure_on_fire(int32_t row, int32_t by_player, int32_t spare_camps);
    void extinguish_structure(int32_t row);
    void spread_structure_fire(int32_t row, int32_t by_player);
    // Lights `count` of the player's structures, drawn by weight (fire class 5 five times).
    void start_random_fires(int32_t player, int32_t count);
    // The nearest burning structure of the chimp's team it can walk to; 0 when none.
    int32_t find_nearest_burning_structure(int32_t chimp);
    // Every chimp on the footprint loses the percent of his most hit points.
    void wound_chimps_on_structure(int32_t row, int32_t percent);
    int32_t owner(int32_t row) const;
    int32_t get_structure_top_height(int32_t row) const;
    int32_t get_platform_height(int32_t row) const;
    int32_t height_word(int32_t row) const;
    bool hides_tiles_behind(int32_t row) const;
    bool casts_no_shadow(int32_t row) const;
    int32_t serial(int32_t row) const { return is_row(row) ? rows[size_t(row)].serial : 0; }
    int32_t tile_x(int32_t row) const { return is_row(row) ? rows[size_t(row)].tile_x : 0; }
    int32_t tile_y(int32_t row) const { return is_row(row) ? rows[size_t(row)].tile_y : 0; }
    int32_t footprint_side(int32_t row) const { return is_row(row) ? rows[size_t(row)].size : 0; }
    int32_t facing(int32_t row) const { return is_row(row) ? rows[size_t(row)].facing : 0; }
    // Gates: the orientation (80: the passage runs west to east), the state byte (2 = shut),
    // the player whose troops hold it open, and the map search's passage record.
    int32_t gate_orientation(int32_t row) const {
        return is_row(row) ? rows[size_t(row)].variant : 0;
    }
    int32_t gate_state(int32_t row) const { return is_row(row) ? rows[size_t(row)].gate_state : 0; }
    bool gate_shut(int32_t row) const { return gate_state(row) == 2; }
    int32_t gate_open_for(int32_t row) const {
        return is_row(row) ? rows[size_t(row)].captured_by : 0;
    }
    void set_region_link(int32_t row, int32_t link) {
        if (is_row(row)) rows[size_t(row)].gate_passage = int16_t(link);
    }
    // ---- Gates, drawbridges and killing pits (gates.cpp) ----
    // Every main and inner gate: 1 shut, 2 open (each remembering its state), else put back.
    void set_all_gates(int32_t mode);
    void open_player_gates(int32_t owner);
    // A drawbridge row opens or shuts the gate behind it and returns the gate; a gate row raises
    // or lowers the drawbridges before it and returns 0. Timed holds the gate's own timer.
    int32_t raise_or_lower_drawbridge(int32_t row, int32_t open, int32_t timed);
    // The gate handlers' watch over `current_structure`: capture, the enemy alarm, the bridges.
    void gate_watch();
    // Puts the gate, doorway and tower-bridge passages back once the move flags were rebuilt.
    void reapply_gate_pathing();
    // Load steps: the gates' and keeps' own tile bits, which the stored map may lack.
    void restore_gate_tiles();
    void restore_keep_tiles();
    void spring_killing_pit(int32_t chimp);
    // The gate and drawbridge panels' commands (10 close or raise, 11 open or lower), applied
    // when the row still holds the serial the panel saw and is of the panel's type.
    void command_gate(int32_t row, int32_t command, int32_t serial);
    void command_drawbridge(int32_t row, int32_t command, int32_t serial);
    // A number over another player's keep, campground or trade post, carried by an info fly
    // (structure_fear.cpp). It runs on one machine only, so it touches no lockstep word.
    void show_structure_info_fly(int32_t row, int32_t second_kind, int32_t value, int32_t offset);
    int32_t is_damageable_structure(int32_t row) const;
    int32_t engineers_for_siege_tent(int32_t row) const;
    // The engineers a siege-engine tent still lacks for its crew; 0 for every other type.
    int32_t engineers_still_needed(int32_t row) const;
    void refresh_all_structure_tiles();
    void refresh_all_footprint_marks();
    // ---- After a load (structure_upgrade.cpp) ----
    // The steps every load runs (type words again, full hit points, formations, gate and keep
    // tiles, passability), then, for a file of another version, its repairs.
    void upgrade_after_load(int32_t file_version, int32_t current_version);
    void fixup_full_hit_points();
    void reapply_type_properties(int32_t file_version);
    void relink_all_parade_grounds();
    void clear_killing_pit_phase();
    void reapply_flag_tables();
    void rebuild_drawbridges();
    void convert_old_pitch_ditches();
    void rebuild_stable_knights();
    // A file of another version: every finished row's step timer starts afresh, and every
    // standing row's access tile is checked again. A file of this version left the rows as the
    // running game had them, and the game plays on from it as if never saved.
    void reset_production_counters(int32_t file_version, int32_t current_version);
    void recheck_all_access_wrapper(int32_t file_version, int32_t current_version);
    int32_t hit_points(int32_t row) const { return is_row(row) ? rows[size_t(row)].hit_points : 0; }
    // The redraw of one structure's footprint tiles (the world map draws them).
    void refresh_structure_tiles(int32_t row);

    // ---- Life cycle and tick (structure_life.cpp) ----
    int32_t create_structure(int32_t owner, int32_t x, int32_t y, int32_t base_height, int32_t type,
                             int32_t size, int32_t flag_player, int32_t variant);
    void mark_structure_removed(int32_t row);
    void remove_player_structures(int32_t owner);
    // Finished rows change owner and the castle's key slots follow them (structure_owners.cpp).
    void transfer_structures(int32_t from, int32_t to);
    void swap_structure_owners(int32_t a, int32_t b);
    void remove_structure(int32_t row);
    void remove_structure_group(int32_t row);
    void remove_tents_and_tunnels(int32_t link, int32_t owner);
    void tick();
    void recount_workers(int32_t row);
    // Called by most handlers every tick, so kept where they can inline it.
    void step_door_fade(int32_t row) { step_door_fade(rows[size_t(row)]); }
    void step_door_fade(Structure& s) const {
        const int16_t d = int16_t(door_step);
        if (s.worker_inside == 0) {
            if (s.door_fade == 5)
                s.door_fade = 4;
            else if (s.door_fade > 0)
                s.door_fade = int16_t(s.door_fade - d);
            s.worker_inside = s.door_fade != 0;
        } else if (s.door_fade < 5) {
            s.door_fade = s.door_fade == 0 ? 1 : int16_t(s.door_fade + d);
        }
    }
    bool is_worker_valid(int32_t row, int32_t slot) const;
    void spawn_removal_dust(int32_t row);
    // The first live (placed or finished) row of the player and type above after; no wrap.
    int32_t find_structure_of_type(int32_t player, int32_t type, int32_t after = 0) const;
    int32_t find_structure_of_type_after(int32_t player, int32_t type, int32_t after) const {
        return find_structure_of_type(player, type, after);
    }

    // ---- Searches and counts over the rows (structure_searches.cpp) ----
    // Rows in row order; 0 when none. "Live" is placed or finished.
    int32_t find_live_structure_of_type(int32_t owner, int32_t type) const;  // finished only
    // The next live row after after, wrapping once round the table (after itself comes last).
    int32_t find_next_structure_of_type(int32_t owner, int32_t type, int32_t after) const;
    int32_t find_next_structure_of_types(int32_t owner, int32_t t1, int32_t t2, int32_t t3,
                                         int32_t after) const;
    // Any row in use (removed ones too).
    int32_t has_structure_of_type(int32_t owner, int32_t type) const;
    // Finished rows; with skip_ai_layout only those the computer's layout did not place.
    int32_t count_structures_of_type(int32_t owner, int32_t type, int32_t skip_ai_layout) const;
    int32_t count_food_farms(int32_t owner, int32_t skip_ai_layout) const;
    int32_t count_empty_structures_of_type(int32_t owner, int32_t type) const;
    int32_t find_nearest_open_inn(int32_t chimp) const;
    // Where the lord (defence) and the ghost (retreat) go: the next live keep, main or inner
    // gate or tower of the owner, wrapping, whose rally tile the owner can walk to from (x, y).
    int32_t find_next_reachable_defence(int32_t owner, int32_t x, int32_t y, int32_t after);
    int32_t find_next_reachable_retreat(int32_t owner, int32_t x, int32_t y, int32_t after);
    // 1 with a tile inside the player's campground in result_x/result_y; 0 without one.
    int32_t find_campground_tile(int32_t player);
    // 1 with the tile in front of the player's keep door in result_x/result_y; 0, leaving the
    // result alone, when he has no keep.
    int32_t find_keep_door_tile(int32_t player);
    // The structure's work tile min(index, 23) (a campground's standing places) into
    // work_tile_x/work_tile_y, and the direction from it to the structure's middle into
    // work_tile_facing. A tile word off the map stands in as the structure's corner.
    void get_work_tile_position(int32_t row, int32_t index);
    int32_t has_network_chimp_on_footprint(int32_t row) const;

    // ---- Enemy structure targets (structure_targets.cpp) ----
    void build_enemy_target_list(int32_t player);
    int32_t enemy_target_count(int32_t player) const;
    // Every player's list emptied, as for a file that predates the lists.
    void clear_enemy_target_lists();
    // The nearest listed structure whose serial still holds within radius (squared distance
    // of the origins); the flammable one also skips what burns or cannot burn.
    int32_t find_nearest_enemy_target(int32_t player, int32_t x, int32_t y, int32_t radius) const;
    int32_t find_nearest_flammable_enemy_target(int32_t player, int32_t x, int32_t y,
                                                int32_t radius) const;

    // ---- Fear levels (structure_fear.cpp) ----
    void recount_punishments_and_amusements();

    // ---- Random picks (structure_picks.cpp): each draws the secondary random value once
    // when anything matches ----
    int32_t pick_random_structure(int32_t owner, int32_t type);
    // One of the owner's live rows of the three types.
    int32_t pick_random_structure_of_types(int32_t owner, int32_t t1, int32_t t2, int32_t t3);
    // The same over any number of types.
    int32_t pick_random_structure_among(int32_t owner, std::span<const int32_t> types);
    // A random live well, maypole, garden or decoration of the owner.
    int32_t pick_random_pleasant_place(int32_t owner);

    // ---- Goods (structure_goods.cpp) ----
    int32_t store_goods(int32_t player, int32_t kind, int32_t amount);
    void take_goods(int32_t player, int32_t kind, int32_t amount, int32_t plan_only);
    int32_t goods_room(int32_t player, int32_t kind) const;
    int32_t change_stored_goods(int32_t row, int32_t serial, int32_t kind, int32_t delta,
                                int32_t capacity, int32_t commit);
    void take_food_percent(int32_t player, int32_t percent);
    void forget_stored_goods(int32_t row);
    void recount_structure_goods(int32_t row);
    void recount_player_goods(int32_t player);
    // recount_player_goods, and the display timers of timer_player's rows of `type` raised to
    // `value`, in one walk: every unit a building stores or gives up asks both of every row.
    void recount_goods_raising_timers(int32_t player, int32_t type, int32_t value,
                                      int32_t timer_player);
    void recount_all_player_goods();
    int32_t get_stored_goods(int32_t row, int32_t serial, int32_t kind) const;
    int32_t yard_slot_accepts(int32_t row, int32_t kind) const;
    int32_t room_for_goods(int32_t row, int32_t kind, int32_t capacity) const;
    int32_t room_left(int32_t row, int32_t ignored, int32_t capacity) const;
    int32_t armoury_room(int32_t row) const;
    int32_t armoury_has_room(int32_t row, int32_t ignored, int32_t player, int32_t amount) const;
    void raise_display_timer(int32_t type, int32_t value, int32_t player);
    int32_t find_storage_holding(int32_t kind, int32_t amount, int32_t player) const;
    int32_t find_storage_with_room(int32_t kind, int32_t ignored, int32_t player);
    int32_t find_armoury_with_room(int32_t row, int32_t player, int32_t kind, int32_t amount);

    // ---- Costs, refunds and repair (structure_costs.cpp) ----
    void load_cost_table();
    void pay_structure_cost(int32_t player, int32_t type, int32_t plan_only = 0);
    void pay_wall_stone(int32_t player, int32_t cells, int32_t wooden_cells, int32_t plan_only);
    int32_t refund_structure_cost(int32_t what, int32_t player, int32_t percent);
    int32_t compute_repair_cost(int32_t row);
    void get_build_kind_costs(int32_t kind, int32_t& stone, int32_t& gold) const;
    void get_type_costs(int32_t type, int32_t& stone, int32_t& gold) const;
    int32_t is_free_woodcutters_hut(int32_t player, int32_t type) const;
    // The editor's test play: moat and ditch tiles charged as they appear, and whether the local
    // player's pending gold pays for one more moat tile.
    void charge_dig_costs();
    bool can_afford_moat_tile() const;
    int32_t build_kind_gold(int32_t kind) const;

    // ---- Access tiles and rings (structure_access.cpp) ----
    void get_ring_cell(int32_t side, int32_t ignored, int32_t index, int32_t ignored2);
    void get_outer_ring_cell(int32_t side, int32_t ignored, int32_t index, int32_t ignored2);
    void set_access_start(int32_t row, int32_t distance);
    int32_t find_access_tile(int32_t row, int32_t wanted, int32_t distance);
    int32_t find_access_tile_from(int32_t row, int32_t wanted, int32_t distance, int32_t x,
                                  int32_t y);
    int32_t check_access_tile(int32_t row, int32_t wanted);
    int32_t check_access_tile_from(int32_t row, int32_t wanted, int32_t x, int32_t y);
    void recheck_all_access();
    void recheck_player_access(int32_t owner);
    void mark_wall_sides(int32_t row);
    int32_t view_wall_side1(int32_t row) const;
    int32_t view_wall_side2(int32_t row) const;
    int32_t find_adjacent_structure(int32_t ignored, int32_t x, int32_t y, int32_t side,
                                    int32_t type, int32_t exclude) const;
    int32_t has_adjacent_structure(int32_t owner, int32_t x, int32_t y, int32_t side,
                                   int32_t type) const;
    int32_t region_beside_footprint(int32_t x, int32_t y, int32_t side) const;
    int32_t is_attack_target(int32_t row, int32_t tile) const;
    // For the order cursor: whether the chimp could walk to a tile of the outer ring round the
    // footprint (within 16 of the structure's height), and whether he could walk to one of the
    // tile's eight neighbours within 16 of its height. The cursor passes the selection's route
    // mode and whether it holds assassins only, which it alone knows.
    int32_t can_chimp_reach_structure(int32_t row, int32_t chimp, int32_t route_mode,
                                      bool assassins_only) const;
    int32_t is_tile_reachable_from_neighbour(int32_t tile, int32_t chimp, int32_t route_mode,
                                             bool assassins_only) const;

    // ---- Gathering places on parade grounds (gathering_places.cpp) ----
    void link_parade_grounds_barracks(int32_t player);
    void link_parade_grounds_barracks2(int32_t player);
    void build_engineer_places(int32_t player);
    void build_tunneller_places(int32_t player);
    // ---- Rally spots (rally_spots.cpp): 1 when the chimp must walk to result_x/result_y, 0
    // when it stands there already or no place is free ----
    int32_t find_rally_spot(int32_t player, int32_t group, int32_t chimp);
    int32_t find_rally_spot_group2(int32_t player, int32_t group, int32_t chimp);
    int32_t find_engineer_rally_spot(int32_t player, int32_t chimp);
    int32_t find_tunneler_rally_spot(int32_t player, int32_t chimp);
    int32_t find_monk_rally_spot(int32_t player, int32_t chimp);
    void set_fixed_work_tiles(int32_t row);

    // ---- Farm fields (farm_fields.cpp) ----
    // 1 with the first field tile that suits the farm's stage in field_tile, else 0. A hops
    // tile also needs a neighbour the farmer can stand on (field_stand_dx/dy lead there).
    int32_t check_farm_field(int32_t row);
    int32_t check_hops_field(int32_t row);
    // The crops of a wheat or hops farm grow one step.
    void grow_crops(int32_t row);
    // The farm's stage follows from its field tiles.
    void update_wheat_stage(int32_t row);
    void update_hops_stage(int32_t row);
    // One field tile a call (every tile while redraw_fields is set) takes the picture of its
    // crop; the pasture redraws its fence.
    void refresh_wheat_field(int32_t row);
    void refresh_hops_field(int32_t row);
    void refresh_pasture(int32_t row);
    // The crops of the owner's farms die, and the herds are spared for a while.
    void reset_wheat_fields(int32_t owner);
    void reset_hops_fields(int32_t owner);
    void reset_orchard_trees(int32_t owner);
    void set_cattle_farm_timers(int32_t owner);
    // The first finished farm with the tile among its work tiles, else 0.
    int32_t find_farm_with_field_tile(int32_t tile) const;
    // 1 when the chimp must walk to work tile `index` (in result_x/result_y), 0 when it stands
    // there.
    int32_t get_work_tile(int32_t row, int32_t chimp, int32_t index);

    // ---- Workers and the keep household (structure_workers.cpp) ----
    // The player's finished workplaces that miss workers and can be walked to from his
    // campground, into job_list; their number.
    int32_t build_job_list(int32_t player);
    void sort_priority_list(int32_t player);
    void hire_workers(int32_t player);
    // Stores a booked worker in a slot; chimp 0 (nobody was free) leaves the slot empty.
    void attach_worker(int32_t row, int32_t chimp, int32_t slot);
    bool player_has_burning_structure(int32_t owner) const;
    void spawn_keep_household(int32_t player);

    // ---- Stables' riders (stable_riders.cpp) ----
    void recount_attached_chimps(int32_t row);
    void release_attached_chimp(int32_t row, int32_t chimp);
    // ---- The dog cage's beasts (handlers_stables.cpp) ----
    void fill_dog_cage(int32_t row);
    // The cage's release command, for its owner and while the row holds the serial.
    void release_dog_cage(int32_t player, int32_t row, int32_t serial);

    // ---- Workplace settings (workplace_settings.cpp) ----
    // Every finished row of the owner and type takes the owner's switch for the type and starts
    // afresh: no workers, no work under way, no goods.
    void sync_type_setting(int32_t owner, int32_t type);
    // The same for every finished row whose switch differs from its owner's (after loading).
    void sync_type_settings();
    // What a new workshop of the type makes: the product in the low 32 bits, the count of the
    // owner's workshops making something else than the first product in the high 32 bits.
    int64_t choose_workshop_product(int32_t owner, int32_t type) const;

    // At map start: every live signpost that holds no signpost slot takes the first free one;
    // with none free it is left out (structure_workers.cpp).
    void register_signposts();

private:
    void dismiss_household(int32_t player);
    int32_t create_household_chimp(int32_t player, int32_t type, int32_t keep, int32_t x,
                                   int32_t y);
    void mark_new_lord(int32_t player, int32_t row);
    void keep_ghost(int32_t player);
};

// A workplace type's place in the hiring order, 0..20; 30 for types not listed.
int32_t job_priority_rank(int32_t type, bool burning);

// In network and skirmish games a placement takes effect only when its chore comes due, a few
// turns after the click: meanwhile the placing player sees a marker where it will stand, until
// the due turn plus 5. This machine's alone: never saved, checksummed or read by the simulation;
// in single-player games it does nothing.
struct TimedMarkers {
    static constexpr int32_t kCount = 20;
    static constexpr int32_t kTurnsPastDue = 5;
    // A side or facing of 80 or more is a gate's orientation word: drawn without a facing.
    static constexpr int32_t kNoFacing = 15;
    struct Entry {
        int32_t x, y;
        int32_t code;    // the build kind placed; 0 a free entry
        int32_t value;   // the placement's variant word
        int32_t expiry;  // the game turn the marker ends at
        int32_t side;    // the facing to draw with
    };
    std::array<Entry, kCount> entries;

    void clear();
    // Dropped when all 20 entries are live.
    void add_marker(int32_t x, int32_t y, int32_t code, int32_t value, int32_t side);
    // Once per game tick: frees every marker whose turn has come.
    void expire();
    // Once per frame, before the map is drawn.
    void draw_markers();
};

// The local player's last placement, which he may take back for a short while: one level of
// undo, forgotten after 400 ticks or as soon as the placed thing has been used, damaged or
// changed. It belongs to this machine: not stored in maps or saved games, never checksummed;
// taking a placement back goes out as a chore that every machine applies.
struct PlacementUndo {
    static constexpr int32_t kLifeTicks = 400;
    static constexpr int32_t kMaxCells = 100, kCellBytes = 12;
    // The logic bits a wall cell is made of, saved and put back by the wall-line undo.
    static constexpr uint32_t kWallBits = 0x470B00;
    enum Kind : int32_t {
        KIND_STRUCTURE = 0,
        KIND_FLY = 1,
        KIND_CHIMP = 2,
        KIND_WALL_LINE = 3,
        KIND_DITCH_LINE = 4,
    };
    // A saved cell, 12 bytes as the undo-tiles chore carries them: the tile index (for a ditch
    // line the ditch record), its damage and height before the build, and its wall bits.
    struct Cell {
        int32_t tile;
        uint8_t damage, height;
        uint32_t wall_bits;
    };

    void clear();
    void record_structure(int32_t row);
    void record_fly(int32_t row);
    void record_chimp(int32_t row);
    // A pitch-ditch line is being laid: its ditches, recorded as they are laid, go back together.
    void record_tile_change();
    void record_ditch_cell(int32_t ditch);
    void begin_wall_line();
    // A cell of the line about to be built, as it was before: its damage, height and logic word.
    void record_wall_cell(int32_t tile, uint8_t damage, uint8_t height, uint32_t logic);
    void undo_wall_cells(int32_t player, int32_t count, int32_t amount, int32_t wooden);
    void undo_pitch_ditch(int32_t player, int32_t count, int32_t amount);
    void tick();
    // The undo button: sends the chore that takes the placement back, when it still may be.
    void send_undo();
    static Cell read_cell(const std::array<uint8_t, 1200>& from, int32_t index);

    int32_t countdown;  // ticks left; 0 nothing to undo
    int32_t kind;
    int32_t row;  // the structure, fly or chimp row, and its serial when recorded
    int32_t serial;
    int32_t cell_count;
    // The saved cells of the last wall or ditch placement, and where an arriving undo puts them.
    std::array<uint8_t, 1200> cells;
    std::array<uint8_t, 1200> apply_cells;
    int32_t amount;  // wall line: the stone or wood paid; ditch line: the ditches laid
    int32_t wooden;  // refund in wood: the line was a wooden wall
};

extern StructureTable structure_table;
extern TimedMarkers timed_markers;
extern PlacementUndo placement_undo;
// The row the structure tick is processing; handlers act on it.
extern int32_t current_structure;
// Killing pits counted by the current tick, per player 0..8 (the castle builder reads them).
extern std::array<int32_t, 9> killing_pit_counts;
// Goods charged by the last wall call: stone, or wood for a wooden wall.
extern int32_t last_wall_stone;
// The gold price of a troop or siege engine; other chimp types leave gold unchanged.
void get_recruit_gold_cost(int32_t chimp_type, int32_t& gold);

// The load check of the structure rows (section 1013): true when they pass, else false with the
// refusal filled in.
bool check_structure_rows(std::span<const uint8_t> bytes, LoadRefusal& refusal);
