#pragma once
// The map search: the stamp and the one breadth-first queue shared by the region labelling, the
// route searches and the tile searches; the move flags derived from the world map's layers;
// regions and the links (gates, ladders) that join them; routes; and the changed-area
// bookkeeping that tells the refreshers which tiles to redraw. Its per-tile layers (region,
// move flags, step distance, visit stamp) live in the world map.
//
// The shared queue is not re-entrant: a search started while another runs is a fault, caught
// in builds with assertions. The small floods that must run inside a search (the changed-area
// flood after a map change, the brush's n-th tile) run on a side context of their own.
#include <array>
#include <cstddef>
#include <cstdint>

#include "world/map_rows.h"

constexpr int32_t kMaxSearchStamp = 32000;
constexpr int32_t kRegionLinkSlots = 200;
constexpr int32_t kMaxRegions = 1000;  // region numbers 1..999
constexpr int32_t kLinkUsers = 50;
constexpr int32_t kMaxRouteSteps = 800;
constexpr int32_t kRouteBytes = kMaxRouteSteps / 2;
constexpr int32_t kNoLinkNeeded = 200;  // choose_region_link: walk, no link needed
constexpr int32_t kPairCacheSize = 10;
constexpr int32_t kSideQueueSize = 4096;

// Link kinds.
enum : int32_t {
    REGION_LINK_LADDER = 1,
    REGION_LINK_MAIN_GATE = 3,
    REGION_LINK_INNER_GATE = 4,
    REGION_LINK_KIND5 = 5,
    REGION_LINK_KIND6 = 6,
    REGION_LINK_KIND7 = 7,
};

// A passage that joins two regions. Stored in map files (section 1031): the layout is a format.
struct RegionLink {
    int32_t active;
    int32_t kind;
    int32_t serial;
    int32_t structure;  // gate links
    int32_t chimp;      // ladder links
    int32_t holder_serial;
    int32_t open;
    int32_t entry_x, entry_y, entry_tile;
    int32_t exit_x, exit_y, exit_tile;
    int32_t region_a;  // region of the entry tile
    int32_t region_b;  // region of the exit tile
    int32_t user_count;
    std::array<int32_t, kLinkUsers> users;
    std::array<int32_t, kLinkUsers> user_serials;
    int32_t orientation;
    std::array<int32_t, 4> reserved_1;
    int32_t owner;
    int32_t third_region;  // gates: the region of the gate's own tile; -1 for ladders
    std::array<int32_t, 6> reserved_2;
};
static_assert(sizeof(RegionLink) == 516);
static_assert(offsetof(RegionLink, entry_x) == 28 && offsetof(RegionLink, exit_tile) == 48);
static_assert(offsetof(RegionLink, region_a) == 52 && offsetof(RegionLink, user_count) == 60);
static_assert(offsetof(RegionLink, users) == 64 && offsetof(RegionLink, user_serials) == 264);
static_assert(offsetof(RegionLink, orientation) == 464 && offsetof(RegionLink, owner) == 484);
static_assert(offsetof(RegionLink, third_region) == 488);

// A stand tile for a tribe member and what it is there for (a target tile, or 1 or 0).
struct TribeTarget {
    int32_t tile;
    int32_t value;
    int32_t third;  // the tribe code's own
};
constexpr int32_t kTribeTargets = 500;
// The answer of a class-tile or best-marked search whose start is off the map. It lies outside
// every tile index, so a caller can tell it from a found tile.
constexpr int32_t kSearchOffMap = -1;

struct RegionPair {
    int32_t a, b;
};

// The side context: a queue and visit marks of its own, so that its floods leave the shared
// queue, stamp and layers as they were.
struct SideSearch {
    int32_t stamp;
    std::array<int16_t, kTileCount> visit;
    std::array<int16_t, kTileCount> steps;
    std::array<int32_t, kSideQueueSize> tiles;
    std::array<int16_t, kSideQueueSize> xs;
    std::array<int16_t, kSideQueueSize> ys;
};

// Whether a gate in this state bars its passage: shut, or still opening.
bool gate_passage_shut(int32_t state);

struct MapSearch {
    int32_t link_limit;
    int32_t stamp;  // 1..32000
    int32_t route_from_x, route_from_y, route_to_x, route_to_y;
    int32_t point_x, point_y;
    int32_t changed_min_y;  // rows of the changed area; min > max means none
    int32_t changed_max_y;
    int32_t result_b_x, result_b_y, result_b_tile;
    int32_t passability_dirty;
    int32_t relabel_count;
    int32_t one_way_breaks;
    int32_t straight_route_used;
    int32_t force_full_search, moat_mode, wall_mode;
    int32_t pair_cache_valid;
    int32_t route_retry_needed;
    int32_t route_needs_ladder;
    int32_t spreads, mini_spreads;
    int32_t straight_routes, searched_routes;
    int32_t moat_search_fails, moat_search_hits, wall_searches;
    int32_t ladder_pass_ran;
    int32_t link_route_tests, region_route_tests;
    int32_t region_count;
    int32_t active_links, longest_link_queue;
    std::array<int32_t, kMaxRegions> region_tile_counts;
    int32_t labelled_tiles;
    std::array<RegionLink, kRegionLinkSlots> links;
    int32_t current_step;
    int32_t queue_read;
    int32_t queue_write;
    int32_t dequeued;
    uint8_t* route_buffer;
    int32_t route_length;
    std::array<int32_t, kTileCount> queue_tiles;
    std::array<int16_t, kTileCount> queue_y;
    std::array<int16_t, kTileCount> queue_x;
    std::array<RegionPair, kPairCacheSize> connected_pairs;
    std::array<RegionPair, kPairCacheSize> unconnected_pairs;

    std::array<uint8_t, kRouteBytes> own_route;  // routes go here until a caller sets its own
    int32_t searching;                           // 1 while a search runs on the shared queue
    int32_t local_only_depth;  // > 0 while code of this machine alone asks (see LocalOnly)
    SideSearch side;

    void construct();
    void clear_layers();

    // ---- The shared queue (map_search.cpp) ----
    // Starts a stamped search at (x, y): the stamp advances (wrapping to 1 with the visit layer
    // cleared) and the start is queue entry 0 with step count 1.
    void start_search(int32_t tile, int32_t x, int32_t y);
    // Inline: the inner loop of every search.
    inline void enqueue(int32_t tile, int32_t x, int32_t y, int32_t step);
    inline bool is_stamped(int32_t tile) const;
    int32_t queued_count() const { return queue_write; }
    int32_t queued_tile(int32_t i) const { return queue_tiles[size_t(i)]; }

    // ---- Changed area and floods (map_search.cpp) ----
    void mark_changed_area(int32_t limit, int32_t x, int32_t y);
    bool has_changed_area() const { return changed_min_y <= changed_max_y; }
    void reset_changed_area(int32_t force);
    void fill_outside_playable_area();
    int32_t nth_flood_tile(int32_t n, int32_t x, int32_t y);
    // The map editor's flood tool: raises every tile of the start's region within the step
    // limit (editor_brushes.cpp).
    void editor_flood_height(int32_t x, int32_t y, int32_t limit);

    // ---- Queue pickers (queue_pickers.cpp): over the queue of the search just run ----
    int32_t next_spaced_tile(int32_t a);
    int32_t next_grid_tile(int32_t a, int32_t x, int32_t y);
    int32_t next_grid_tile_on_walls(int32_t a, int32_t x, int32_t y, int32_t d);
    int32_t next_grid_tile_on_ground(int32_t a, int32_t x, int32_t y);

    // ---- Move flags (move_flags.cpp) ----
    // True when the tile's structure row is a gate or a keep, whose passages must be punched
    // in again.
    bool refresh_tile_moves(int32_t y, int32_t tile);
    void refresh_all_tile_moves();
    void refresh_tile_moves_around(int32_t y, int32_t tile);
    void mirror_tile_moves(int32_t tile, int32_t y);
    // The test a moving chimp asks before each step (mode 0 the move flags, 1 anything but the
    // border and sea, others anything); moat_flag lets it step into and out of dug moat.
    bool can_chimp_step(int32_t chimp, int32_t tile, int32_t y, int32_t dir, int32_t mode,
                        int32_t moat_flag);
    // The passages that gates, keeps and structure type 69 punch into the move flags, from the
    // structure row, and the same from the footprint's geometry.
    int32_t refresh_gate_passage(int32_t structure);
    void open_structure_doorway(int32_t structure);
    void open_gate_tiles(int32_t structure);
    void set_gate_passage(int32_t x, int32_t y, int32_t side, int32_t orientation, bool shut);
    void open_doorway(int32_t x, int32_t y, int32_t side, int32_t facing);
    void open_cross_passage(int32_t x, int32_t y);

    // ---- Regions and links (regions.cpp) ----
    int32_t relabel_regions(int32_t force);
    // Takes region labels as a saved game held them, which may lag the map until the next
    // periodic relabel; false, leaving the labels as they are, when a label is out of range.
    bool adopt_saved_regions(const std::array<int16_t, kTileCount>& saved);
    void neighbour_in_region(int32_t region, int32_t x, int32_t y);
    int32_t add_region_link(int32_t kind, int32_t structure, int32_t chimp, int32_t orientation);
    void free_region_link(int32_t slot);
    void clear_region_links();
    void update_region_links();
    void refresh_link_users(int32_t slot);
    int32_t queue_chimp_on_link(int32_t slot, int32_t chimp);
    bool link_touches_region(int32_t region, int32_t slot) const;
    int32_t choose_region_link(int32_t chimp, int32_t from_region, int32_t to_region);
    int32_t next_region_on_route(int32_t player, int32_t current, int32_t goal, int32_t mode);
    int32_t region_route_exists(int32_t player, int32_t current, int32_t goal);
    bool tiles_connected(int32_t tile1, int32_t tile2);
    void drop_temporary_links();

    // ---- Routes (routes.cpp) ----
    void set_route_buffer(uint8_t* buffer);
    int32_t find_route(int32_t player, int32_t no_retry);
    int32_t trace_route_default();
    int32_t plan_route(int32_t range, int32_t come_back, int32_t strict);
    bool try_straight_route(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // A walk beneath the ground: straight from route_from to route_to whatever stands above;
    // its length, 0 when an end lies off the play area.
    int32_t trace_underground_route();
    void reverse_route();
    void trace_route(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t kind);
    bool search_path_to_tile(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t budget,
                             int32_t resume);
    bool search_path_avoiding_fire(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t budget,
                                   int32_t resume);
    bool search_ground_path_to_tile(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t budget);
    bool search_moat_path_to_tile(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t budget,
                                  int32_t resume);
    bool search_path_wall_aware(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t budget,
                                int32_t resume);
    bool find_approach_tile(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    bool find_approach_tile_routed(int32_t player, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The step of a route: step i of the route buffer.
    int32_t route_step(int32_t i) const;
    // Tracing met a step it cannot walk back: move flags and regions are rebuilt.
    void break_one_way_step(int32_t tile, int32_t y);

    // ---- Tile searches (tile_searches.cpp) ----
    // Result words: the caller reads them right after the call.
    int32_t result_a_x, result_a_y, result_a_tile;
    int32_t result_c_x, result_c_y, result_c_tile;
    int32_t reach_points, reach_count, reach_first_chimp;
    int32_t best_marked_result;
    int32_t distance_map_result;

    void find_region_tile_near(int32_t region, int32_t x, int32_t y);
    void find_far_sea_tile(int32_t count, int32_t x, int32_t y);
    bool tree_has_room(int32_t limit, int32_t mode, int32_t x, int32_t y);
    bool find_queued_marked_tile(int32_t map, int32_t min_step);
    void find_free_tile_near(int32_t chimp, int32_t x, int32_t y);
    bool has_open_tile_near(int32_t x, int32_t y);
    void find_unstick_tile(int32_t chimp, int32_t x, int32_t y);
    void find_free_wall_tile_near(int32_t chimp, int32_t x, int32_t y);
    void find_tile_at_chimp_height(int32_t chimp, int32_t x, int32_t y, int32_t need_empty);
    bool region_is_all_wall(int32_t chimp);
    int32_t find_structure_tile_in_range(int32_t structure, int32_t chimp, int32_t tx, int32_t ty,
                                         int32_t* out_x, int32_t* out_y);
    int32_t stamp_nearby_tiles(int32_t x, int32_t y, int32_t value, int32_t budget);
    bool find_flagged_tile_near(int32_t limit, int32_t x, int32_t y, int32_t mask);
    // The siege stations: a slot of the kind, free and not one the tribe holds, whose marked tile
    // is entered from a tile more than 4 steps out; 0 when none within limit.
    int32_t find_free_archer_point_near(int32_t limit, int32_t x, int32_t y, int32_t tribe);
    int32_t find_free_support_point_near(int32_t limit, int32_t x, int32_t y, int32_t tribe);
    int32_t find_free_tent_point_near(int32_t limit, int32_t x, int32_t y, int32_t tribe);
    int32_t find_flat_open_3x3_spot(int32_t limit, int32_t x, int32_t y, int32_t class_value,
                                    int32_t attacker);
    // kSearchOffMap when the start is off the map.
    int32_t find_class_tile_11_to_16_steps(int32_t x, int32_t y, int32_t attacker,
                                           int32_t class_value, int32_t use_penalty);
    int32_t find_class_tile_7_to_10_steps(int32_t x, int32_t y, int32_t attacker,
                                          int32_t class_value);
    // True for a cell farther than `distance` from the player's keep and than half of it from
    // every teammate's keep; it then leaves the too-far-from-the-keep refusal (18) in the world
    // map's site refusal, where the placement checks read it.
    bool tile_clear_of_keeps(int32_t player, int32_t x, int32_t y, int32_t distance);
    // True when a unit of the player that stands in the open lies strictly inside the circle.
    bool player_unit_near_tile(int32_t player, int32_t x, int32_t y, int32_t radius) const;

    // ---- Target searches and siege floods (target_searches.cpp) ----
    void search_enemy_wall_or_structure(int32_t player, int32_t owner_filter, int32_t limit,
                                        int32_t x, int32_t y);
    static int32_t approx_distance(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
    void count_team_chimps_in_reach(int32_t player, int32_t mode, int32_t use_move_flags,
                                    int32_t tile, int32_t limit);
    bool enemy_target_near_tile(int32_t player, int32_t x, int32_t y);
    // kSearchOffMap when the start is off the map.
    int32_t search_best_marked_tile(int32_t limit, int32_t x, int32_t y, int32_t map);
    int32_t find_enemy_structure_to_attack(int32_t player, int32_t x, int32_t y, int32_t limit);
    int32_t find_enemy_chimp_near(int32_t player, int32_t x, int32_t y, int32_t limit);
    int32_t find_enemy_gate_near(int32_t player, int32_t x, int32_t y, int32_t limit);
    int32_t find_enemy_troop_near(int32_t player, int32_t x, int32_t y, int32_t limit);
    void find_enemy_target_for_tribe(int32_t chimp, int32_t limit);
    int32_t find_tile_beside_own_castle(int32_t player, int32_t x, int32_t y);
    int32_t find_tile_beside_player_gate(int32_t owner, int32_t x, int32_t y);
    bool enemy_structure_near_tile(int32_t player, int32_t x, int32_t y, int32_t limit);
    bool enemy_building_near_tile(int32_t player, int32_t x, int32_t y, int32_t limit,
                                  int32_t keep_distance);
    bool signpost_near_tile(int32_t x, int32_t y, int32_t limit);
    bool find_wall_for_siege_tower(int32_t chimp, int32_t tile, int32_t* side, int32_t* wall_tile);
    bool find_player_wall_near(int32_t owner, int32_t x, int32_t y, char* kind, int32_t* out_x,
                               int32_t* out_y);
    void choose_siege_engine_target(int32_t limit, int32_t x, int32_t y, int32_t facing,
                                    int32_t reach, int32_t tries, int32_t target_player,
                                    int32_t class_bound, int32_t fire_only);
    void flood_castle_area(int32_t player, int32_t short_mode);
    void build_attack_distance_map(int32_t limit, int32_t value, int32_t region, int32_t attacker);

    // ---- Position collectors and area actions (position_collectors.cpp) ----
    std::array<TribeTarget, kTribeTargets + 1> tribe_targets;  // ends with {0, 0}

    void add_death_marks_around(int32_t x, int32_t y);
    void mark_attack_map_area(int32_t limit, int32_t x, int32_t y, int32_t mark);
    void flood_on_map_tiles(int32_t limit, int32_t x, int32_t y);
    // The number of fires started.
    int32_t start_fires_around_tile(int32_t tile, int32_t radius, int32_t player);
    void heal_chimps_in_area(int32_t tile, int32_t radius, int32_t player, int32_t amount);
    void volley_on_area(int32_t tile, int32_t radius, int32_t player, int32_t damage, int32_t kind);
    bool find_region_exit_toward(int32_t chimp, int32_t tx, int32_t ty);
    int32_t find_exit_from_moat(int32_t player, int32_t goal_region, int32_t x, int32_t y);
    int32_t tile_if_reachable_by_chimp(int32_t chimp, int32_t tile);
    void collect_spread_positions(int32_t tribe, int32_t x, int32_t y, int32_t n, int32_t region,
                                  int32_t player);
    void collect_attack_positions(int32_t tile, int32_t n, int32_t region, int32_t player,
                                  int32_t mode, int32_t facing);
    void collect_group_positions(int32_t tile, int32_t n, int32_t region, int32_t player);
    // Stand tiles on the rings around a structure's footprint: the first ring paired with the
    // footprint cell beside it, the outer rings (up to side 13) with 0.
    void collect_positions_around_structure(int32_t tribe, int32_t structure, int32_t n,
                                            int32_t region, int32_t player);
    // The first-ring tile nearest the chimp that it can reach, with the footprint cell beside it
    // in *adjacent (0 when none); 0 when no tile qualifies.
    int32_t find_position_beside_structure(int32_t chimp, int32_t structure, int32_t* adjacent);
    // Places a memorial statue for the player on the first site within 20 steps of his statue
    // tile; the statue belongs to nobody and remembers the player.
    void find_site_near_player_keep(int32_t player);
    void clear_area_around_keeps(int32_t radius);
    void collect_reachable_edge_tiles(int32_t player, int32_t limit, int32_t x, int32_t y);
    // Mode 0: true when a tile-bound fly of the player lies within limit; mode 1 ends them.
    bool remove_tile_flies_near(int32_t player, int32_t x, int32_t y, int32_t limit, int32_t mode);

    // ---- Queue walkers (position_collectors.cpp): over the queue of the search just run ----
    // Each returns the number of tiles it wrote.
    int32_t record_queued_tiles_for_player(int32_t player);
    int32_t record_class_tiles_72_75(int32_t player, int32_t map);
    int32_t record_class_range_tiles(int32_t player, int32_t map, int32_t low);
    int32_t record_queued_tiles_spaced_60();
    int32_t record_queued_tiles_spaced_100(int32_t player);
    // Creates n chimps of a type for the player on queued tiles and adds them to the tribe; the
    // ones left when the tiles run out stand on the last tile used. Returns the chimps made.
    int32_t spawn_chimps_on_queued_tiles(int32_t type, int32_t player, int32_t n, int32_t arg,
                                         int32_t tribe);
};

// Held by a search while it runs on the shared queue; a second search started meanwhile is a
// fault.
class SearchGuard {
public:
    explicit SearchGuard(MapSearch& search);
    ~SearchGuard();
    SearchGuard(const SearchGuard&) = delete;
    SearchGuard& operator=(const SearchGuard&) = delete;

private:
    MapSearch& search_;
};

// Held by code that runs on this machine alone (the interface): lockstep state must not change
// meanwhile, so the map-wide rebuilds of route tracing are refused in a network game.
class LocalOnly {
public:
    LocalOnly();
    ~LocalOnly();
    LocalOnly(const LocalOnly&) = delete;
    LocalOnly& operator=(const LocalOnly&) = delete;
};

extern MapSearch map_search;

// The layers live in the world map; the two inline members below read and write them.
#include "world/world_map.h"

inline void MapSearch::enqueue(int32_t tile, int32_t x, int32_t y, int32_t step) {
    world_map.step_distance_layer[size_t(tile)] = int16_t(step);
    world_map.visit_stamp_layer[size_t(tile)] = int16_t(stamp);
    queue_tiles[size_t(queue_write)] = tile;
    queue_x[size_t(queue_write)] = int16_t(x);
    queue_y[size_t(queue_write)] = int16_t(y);
    ++queue_write;
}

inline bool MapSearch::is_stamped(int32_t tile) const {
    return world_map.visit_stamp_layer[size_t(tile)] == stamp;
}
