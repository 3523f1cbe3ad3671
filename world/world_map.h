#pragma once
// The world map: the one object that holds the ground. For every tile of the 400-row diamond
// (world/map_rows.h) it keeps parallel layers indexed by tile index, which every subsystem reads
// and writes directly; besides them the neighbour offsets, the moat-site and pitch-ditch tables,
// the emitter tiles, the refresh requests, the view rotation, the height view and the map size.
//
// There is one instance, `world_map`. It has no constructor: `reset_world` brings it into the
// state of an empty 400-size map before any map is built or loaded, and
// `prepare_world_after_load` rebuilds everything derived after a file was read.
#include <array>
#include <cstddef>
#include <cstdint>

#include "world/footprint_table.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"

template <typename T>
using TileLayer = std::array<T, kTileCount>;

// MoatSite::state, and the mode of the moat-site choice: sites to dig, dug sites to fill.
constexpr int8_t MOAT_TO_DIG = 1;
constexpr int8_t MOAT_DUG = 2;

// A tile to be dug into moat, or dug. Stored in map files (section 1041): the layout is a format.
struct MoatSite {
    int32_t tile;
    int16_t x;
    int16_t y;
    int16_t cover;  // 2 when made; 0 while a lowered drawbridge covers it
    uint8_t reserved[2];
    int8_t player;    // 1..8; 0 = free record
    int8_t progress;  // 0..4, 4 = dug
    int8_t state;     // 1 to be dug, 2 dug
    int8_t assigned;  // digger interest
};
static_assert(sizeof(MoatSite) == 16);
static_assert(offsetof(MoatSite, cover) == 8 && offsetof(MoatSite, player) == 12);
static_assert(offsetof(MoatSite, state) == 14 && offsetof(MoatSite, assigned) == 15);

// A pitch ditch on one tile. Stored in map files (section 1083).
struct PitchDitch {
    int32_t tile;
    int32_t serial;
    int16_t player;  // 0 = free record
    int16_t x;
    int16_t y;
    int16_t phase;
    int16_t state;  // 0 laid, 1 ready, 2 burning, 3 burnt out, -1 to be removed
    int16_t timer;
};
static_assert(sizeof(PitchDitch) == 20);
static_assert(offsetof(PitchDitch, player) == 8 && offsetof(PitchDitch, phase) == 14);
static_assert(offsetof(PitchDitch, timer) == 18);

// What lies under the demolish tool: the picked structure and wall tile, the moat tile and the
// pitch ditch on the tile, and whether this drag has already taken a wall or moat tile.
struct DemolishPick {
    int32_t structure = 0;
    int32_t wall_tile = 0;
    int32_t moat_tile = 0;
    int32_t pitch_ditch = 0;
    int32_t wall_drag = 0;
    int32_t moat_drag = 0;
};

// What the demolish check accepted; the tile for a wall or moat tile, else 0.
struct DemolishTarget {
    enum Kind : int32_t { NONE, STRUCTURE, PITCH_DITCH, WALL_TILE, MOAT_TILE };
    Kind kind;
    int32_t tile;
};

constexpr int32_t kMoatSiteRows = 16000;
constexpr int32_t kPitchDitchRows = 4000;
constexpr int32_t kMaxEmitters = 1000;
constexpr int32_t kBlocksPerSide = 40;  // the refreshers' 10 by 10 tile blocks
constexpr int32_t kPlainHeight = 8;     // plain ground after a reset
constexpr int32_t kNoPendingRotation = 8;
// Marks a tile of the preview layer as a pending marker's, not the cursor's.
constexpr uint16_t kPreviewMarkerFlag = 0x8000;

// Build kinds of wall lines.
constexpr int32_t BUILD_WALL = 25;
constexpr int32_t BUILD_WALL_CRENELLATED = 26;
constexpr int32_t BUILD_WALL_STAIRS = 27;
constexpr int32_t BUILD_WALL_LOW_CRENELLATED = 35;
constexpr int32_t BUILD_WALL_WOODEN = 46;

// Height view modes.
constexpr int32_t HEIGHT_VIEW_FLAT = 1;
constexpr int32_t HEIGHT_VIEW_FULL = 2;
constexpr int32_t HEIGHT_VIEW_TO_FLAT = 3;
constexpr int32_t HEIGHT_VIEW_TO_FULL = 4;

// The blinking and turning marks of the placement preview. View state: it runs from the local
// clock, differs between machines, and the simulation never reads it.
struct PreviewAnimation {
    int32_t blink;       // 80 or 81, flips once a second
    int32_t phase;       // 0, 2, 4, 6
    int32_t phase_mode;  // 5: the phase steps every tick; 0: once a second; other: it stays
    uint32_t blink_time;
};

struct WorldMap {
    // ---- Geometry ----
    std::array<std::array<int32_t, 8>, kMapRows> neighbour_offsets;  // by row and direction
    std::array<int32_t, kMapRows> row_tile_counts;
    std::array<int32_t, 256> display_height_table;

    // ---- Tile layers ----
    TileLayer<uint16_t> tile_gfx_layer;
    TileLayer<uint16_t> overlay_piece_layer;
    TileLayer<uint16_t> preview_layer;
    TileLayer<uint16_t> side_gfx_layer;
    TileLayer<uint16_t> upper_gfx_layer;
    TileLayer<uint16_t> overlay_chain_layer;
    TileLayer<int16_t> tile_random_layer;
    TileLayer<uint32_t> logic_layer;
    TileLayer<uint8_t> logic2_layer;
    TileLayer<uint8_t> refresh_mark_layer;
    TileLayer<int16_t> veg_layer;        // 1..1999 big veg, 2000 + n small veg n, 0 none
    TileLayer<int16_t> structure_layer;  // structure row, 0 none
    TileLayer<uint8_t> ruin_type_layer;
    TileLayer<int16_t> chimp_head_layer;
    TileLayer<int16_t> fly_head_layer;
    TileLayer<uint8_t> fly_reserved_layer;
    TileLayer<uint8_t> height_layer;
    TileLayer<uint8_t> base_height_layer;
    TileLayer<uint8_t> owner_layer;
    TileLayer<uint8_t> shade_layer;
    TileLayer<uint8_t> display_height_layer;
    TileLayer<uint16_t> tile_flags16_layer;  // bit kPreviewMarkerFlag is view state
    // Walls count their lost height here; on a farm's field tiles it is the crop state instead.
    TileLayer<int8_t> damage_layer;
    TileLayer<int16_t> macro_tile_layer;
    TileLayer<int16_t> region_layer;
    TileLayer<uint8_t> move_flags_layer;
    TileLayer<uint8_t> fire_layer;
    TileLayer<int16_t> step_distance_layer;
    TileLayer<int16_t> visit_stamp_layer;
    TileLayer<uint8_t> castle_area_map;
    TileLayer<uint8_t> attack_point_map;
    TileLayer<uint8_t> death_mark_map;
    TileLayer<uint8_t> danger_layer;
    std::array<TileLayer<uint8_t>, 9> player_tile_maps;

    // ---- Refresh state ----
    std::array<int32_t, 4> changed_box;  // first, last block row; first, last block column
    std::array<uint8_t, kBlocksPerSide * kBlocksPerSide> dirty_block_map;
    int32_t height_flags_request;
    int32_t tile_graphics_request;
    int32_t blend_blocks_request;
    int32_t terrain_blend_request;
    int32_t terrain_blend_delay;

    // ---- Moat sites and pitch ditches (row 0 unused) ----
    std::array<MoatSite, kMoatSiteRows> moat_sites;
    int32_t moat_site_limit;
    int32_t moat_site_count;
    std::array<PitchDitch, kPitchDitchRows> pitch_ditches;
    int32_t pitch_ditch_limit;
    int32_t pitch_reserved;  // travels with the file; nothing reads it

    // ---- Emitter tiles ----
    int32_t emitter_count;
    int32_t emitter_counter;
    int32_t emitter_quiet_1;
    int32_t emitter_quiet_2;
    std::array<int32_t, kMaxEmitters> emitter_tiles;
    std::array<int32_t, kMaxEmitters> emitter_kinds;
    // Set when the tile-graphics walk changes a river mouth's mark, which the list above is
    // collected from: the next emitter tick collects the list again. Never stored.
    int32_t emitter_tiles_stale;

    // ---- View rotation and its direction words ----
    int32_t view_rotation;  // 0, 2, 4, 6
    int32_t pending_view_rotation;
    int32_t view_front_dir;
    int32_t view_side_dir_1;
    int32_t view_side_dir_2;
    int32_t view_fifth_dir;
    int32_t view_front_row_step;
    // Set by the map view while its chimps bounce; the chimp tick counts the bounce's ticks.
    int32_t view_bounce;

    // ---- Height view ----
    int32_t height_view_request;
    int32_t height_view_mode;
    int32_t height_view_steps;
    int32_t full_heights_shown;
    int32_t heights_hidden;
    int32_t full_height_lock;
    int32_t height_view_spare;
    int32_t full_height_lock_copy;
    int32_t height_view_fade_state;  // 0 idle, 1 easing this tick, 2 finished into the flat view

    int32_t map_size;  // 100, 160, 200, 300 or 400; other sizes are kept as stored

    // ---- Work fields ----
    int32_t piece_work;         // cliff phase of the last cliff_face_piece
    int32_t orthogonal_count;   // result of count_orthogonal_flag_neighbours
    int32_t keep_clear_radius;  // last cleared radius, -1 none yet
    int32_t no_wreck;           // the next removal leaves no wreck
    int32_t walls_changed;      // the keep clearing removed a wall

    PreviewAnimation preview;  // view state; its blink is the look a build item's ghost shows
    // One shot: the next preview draws a pending placement's marker, a ghost whatever the site.
    int32_t preview_for_marker;  // view state

    // ---- Tile-graphics work fields ----
    int32_t work_x, work_y, work_tile;  // the tile the refresher visits
    uint8_t mask_work;                  // last neighbour mask
    int32_t minimap_refresh_request;    // the minimap redraws its terrain when set

    // ---- Placement state of walls, moats and pitch ----
    int32_t placement_cell_limit;  // cells the current placement may cover
    int32_t wall_cells_counted;    // by the last wall-line preview
    int32_t wall_cell_refused;     // the last wall_cell_blocked test refused
    int32_t stairs_start_ok;
    int32_t stairs_start_level;
    int32_t wall_cost_quiet;  // the preview does not ask the cost
    int32_t layout_changed;   // walls or structures changed; read by the placement
    int32_t preview_base;     // the placement interface's first preview picture
    // The last checked wall line: blocked until the check passes every cell; started once past
    // its start tests; where it starts; the height of the wall stairs lean on.
    int32_t wall_line_blocked, wall_line_started;
    int32_t wall_line_start_tile, wall_line_start_row;
    int32_t stair_top_height;
    int32_t moat_stand_x, moat_stand_y, moat_stand_site_tile;
    int32_t side_pick_x, side_pick_y;

    // A field tile's crop state, which the farms read as an unsigned byte.
    uint8_t crop_byte(int32_t tile) const { return uint8_t(damage_layer[size_t(tile)]); }
    void set_crop_byte(int32_t tile, uint8_t crop) { damage_layer[size_t(tile)] = int8_t(crop); }

    // ---- Geometry (world_map.cpp) ----
    void build_neighbour_offsets();
    // The neighbour of a tile of row y in direction d. Unguarded: callers stop at off-map tiles.
    int32_t neighbour(int32_t tile, int32_t y, int32_t d) const {
        return tile + neighbour_offsets[size_t(y)][size_t(d)];
    }
    void mark_diamond_edges();
    void set_map_size(int32_t size);
    void cycle_map_size(int32_t size);
    int32_t keep_distance_for_map_size() const;

    // ---- Whole-map procedures (world_map.cpp) ----
    // Zeroes every field; the start-up construction of the object.
    void construct();
    void clear_layers();
    void reset_world();
    void clear_off_map_tiles();
    void mark_all_tiles_for_refresh();
    void request_world_refresh();
    void recount_moat_site_limit();
    // A saved game keeps the map-start state it stored (see Players::prepare_map_start).
    void prepare_world_after_load(bool saved_game = false);
    // Drops every tile's pending-marker preview bit: a saved or loaded file never carries it,
    // since the preview picture it goes with lasts one frame and is not stored.
    void clear_preview_marks();
    // A saved game carried on: prepared as any loaded map, but it keeps what the game held that
    // the map alone does not give back, so that it runs on as the unbroken game would.
    void prepare_saved_game_after_load();
    void convert_after_load(int32_t file_version, int32_t current_version);  // world_load.cpp

    // ---- Heights and the height view (heights.cpp) ----
    void set_height_view_mode(int32_t mode);
    void set_full_height_lock(int32_t on);
    void tick_height_view_fade();
    void apply_display_heights();
    void refresh_height_flags();
    // The level bit of one tile, again: the autotiler asks for it when it rewrites the tile's
    // second terrain byte (the foam marks of water), from which the bit is worked out.
    void refresh_level_bit(int32_t tile, int32_t row);
    void compute_tile_shade(int32_t tile, int32_t row);
    void adjust_low_tile_height(int32_t tile, int32_t x, int32_t y, int32_t delta);
    int32_t structure_height_on_tile(int32_t tile) const;
    int32_t tile_top_height(int32_t tile) const;
    int32_t tile_standing_height(int32_t tile, int32_t player) const;
    int32_t wall_top_height_for_player(int32_t tile, int32_t player) const;

    // ---- Rotation, preview, brushes, emitters, keep clearing (view_rotation.cpp) ----
    void request_view_rotation(int32_t rotation);
    void apply_pending_rotation();
    void set_view_rotation(int32_t rotation);
    // A player's turn of the view: every tile is redrawn for it at once, and nothing the game
    // runs on changes.
    void turn_view(int32_t rotation);
    // View state only: now_ms is the local clock, placement_mode the map view's cursor word.
    void tick_preview_animation(uint32_t now_ms, int32_t& placement_mode);
    void count_orthogonal_flag_neighbours(int32_t tile, int32_t row, uint32_t mask);
    int32_t next_brush_tile(int32_t search_mode, int32_t cell, int32_t* tile, int32_t* row,
                            int32_t x, int32_t y);

    // ---- Height brushes (editor_brushes.cpp) ----
    // Raises (step +1) or lowers (step -1) the ground of the brush area of the size around the
    // tile; the editor's raise and lower tool and its region flood.
    void brush_height(int32_t tile, int32_t row, int32_t size, int32_t step);
    // Takes the free tiles of the brush area back to plain ground of height 8 or more (moats and
    // moat sites removed, owner cleared); the editor's clear-terrain tool.
    void brush_reset_terrain(int32_t tile, int32_t row, int32_t size);
    // Paints over the brush area of the size around the tile: a terrain bit of the logic layer
    // (flag), a ground kind of the second terrain byte (flag 0 or a flag without a rule of its
    // own; placement paints these around keeps and farms), or with flag LOGIC_MOAT the moat
    // tool over the 3 by 3 around the tile, kind 0 marking moat sites for the player, 1
    // unmarking, 2 digging and 3 filling at once.
    void brush_terrain_kind(int32_t player, int32_t tile, int32_t row, int32_t size, int32_t flag,
                            int32_t kind);
    // One moat site marked for the player on a free, low tile (a lord's castle plan marks its
    // moat so); the site's row, 0 when the tile cannot take one.
    int32_t mark_moat_site_tile(int32_t player, int32_t tile, int32_t row);
    // Set by the editor's interface: 0 the height brushes work on land only, 1 on sea and dark
    // ground only, anything else everywhere.
    int32_t brush_target_mode;
    // Lifts the brush area to a plateau: kind 4 at height 80, kind 8 at 130 (others keep the
    // height), the kind written into the second terrain byte.
    void brush_plateau(int32_t tile, int32_t row, int32_t size, int32_t kind);
    // Moves every height of the brush area a tenth of the way toward the middle of its range.
    void brush_smooth(int32_t tile, int32_t row, int32_t size);
    // Sets the brush area's heights: option 0 to 8, 1 to 156 (marked level), 5 to 100, 2 raised
    // by its ratio to the middle height; other options raise by one.
    void brush_set_height(int32_t tile, int32_t row, int32_t size, int32_t option);
    // The editor cursor's brush preview of a tool at (x, y), written into the preview layer over
    // the brush area of editor_brush_size (one tile or the 3 by 3 for some tools). View state.
    void tool_preview_colour(int32_t x, int32_t y, int32_t tool);
    // View state set by the editor's interface: the cursor preview's brush size and the picture
    // its preview frames count from.
    int32_t editor_brush_size;
    int32_t editor_preview_base;
    // ---- Map objects, planting and erasing (structures/editor_objects.cpp) ----
    // A small map object of variant 0..15 (four sizes of four looks) with its footprint
    // flattened to the middle of its heights.
    void place_map_item(int32_t x, int32_t y, int32_t variant);
    // The editor's cursor picture of a map item, into the preview layer. View state.
    void preview_map_item(int32_t x, int32_t y, int32_t variant);
    // Plants the tree or plant of an editor item where its brush area is free.
    void brush_plant_veg(int32_t x, int32_t y, int32_t item);
    // Sets (clear 0) or clears (clear 1) the canopy marks around a big veg object.
    void mark_veg_area(int32_t veg_row, int32_t clear);
    // Removes every veg object, structure group and chimp on the brush area.
    void brush_erase(int32_t x, int32_t y, int32_t size);
    // The same for a tile that fell off the map, past the border too.
    void clear_area(int32_t x, int32_t y, int32_t size);
    // The player's tile-bound objects (flags, banners, braziers, heads on spikes) within a few
    // steps of the tile: mode 0 only tells whether there is one, mode 1 ends every one.
    bool tile_flies_near_mode0(int32_t player, int32_t x, int32_t y) const;
    void tile_flies_near_mode1(int32_t player, int32_t x, int32_t y);
    // The editor's turn of a map item (0..7) and its tool group (group 5 ignores the turn).
    int32_t editor_item_variant;
    int32_t editor_tool_group;
    void collect_emitter_tiles();
    void tick_emitter_tiles();
    void set_keep_clear_radius();
    // Starts the 40-tick clearing of the ground around the listed keeps.
    void start_keep_clearing();
    void tick_keep_clearing();

    // ---- Structure footprints, their marks and tile pictures (structures/footprints.cpp,
    // structures/structure_tiles.cpp); the result words are read by the caller at once ----
    int32_t footprint_cell_count;
    int32_t footprint_cell_x;
    int32_t footprint_cell_y;
    int32_t footprint_cell_piece;
    int32_t site_min_height;
    int32_t site_max_height;
    int32_t site_refused;
    int32_t found_structure;
    int32_t moat_tool_flag;
    int32_t removal_leaves_no_wreck;  // one shot: the next marked structure leaves no wreck
    int32_t tops_hidden;              // view setting: upper parts of keeps, gates, towers hidden
    void footprint_cell(int32_t index, int32_t side);
    int32_t is_footprint_edge_cell(int32_t index, int32_t side) const;
    void begin_site_check(int32_t x, int32_t y, int32_t side);
    void test_removable_structure(int32_t player, int32_t x, int32_t y);
    void refresh_structure_tiles(int32_t row);
    void refresh_structure_pathing(int32_t row);
    void clear_structure_footprint(int32_t row);
    void clear_structure_tile(int32_t tile);
    int32_t check_footprint_cells(int32_t player, int32_t x, int32_t y, int32_t kind, int32_t side);
    void mark_structure_anchors(int32_t row);
    void clear_structure_anchors(int32_t row, int32_t end_flies);
    void reserve_footprint(int32_t x, int32_t y, int32_t side);
    void release_footprint(int32_t x, int32_t y, int32_t side);
    void lift_footprint(int32_t x, int32_t y, int32_t side, bool wreck, bool reset_chimps = true);
    void lift_small_footprint(int32_t x, int32_t y);
    void fill_footprint_region(int32_t x, int32_t y, int32_t side);
    int32_t placement_side;
    int32_t placement_side_offset;
    void find_wall_side(int32_t x, int32_t y);
    void probe_wall_side(int32_t x, int32_t y);
    void find_gate_facing(int32_t x, int32_t y);
    int32_t piece_frame_for_rotation(int32_t code) const;
    int32_t drawbridge_deck_occupied(int32_t row) const;
    void clear_keep_site(int32_t x, int32_t y, int32_t keep_type, int32_t side);
    // Kinds with footprints of their own (structures/footprint_companions.cpp).
    // The cells of a drawbridge's square by its facing: the span over the moat, which rises and
    // falls, and the deck on which a man keeps the bridge down.
    static bool is_drawbridge_span_cell(int32_t facing, int32_t cx, int32_t cy);
    static bool is_drawbridge_deck_cell(int32_t facing, int32_t cx, int32_t cy);
    void raise_drawbridge_span(int32_t row);
    void lower_drawbridge_span(int32_t row);
    void clear_drawbridge_span(int32_t x, int32_t y);
    void reset_drawbridge_footprint(int32_t x, int32_t y);
    void reapply_tower_footprint(int32_t row);
    void lift_footprint_type69(int32_t x, int32_t y, int32_t side);
    void clear_goods_yard_cross(int32_t x, int32_t y);
    // The dotted ring of diameter d around (x, y) as map-view overlays; view state only, the
    // simulation never calls it.
    void show_range_ring(int32_t x, int32_t y, int32_t diameter) const;
    // Map objects' footprints (structures/map_object_footprints.cpp): a small object's tile
    // pictures, and lifting a big or small veg object's marks off the map.
    void draw_small_object(int32_t small_row);
    void clear_veg_footprint(int32_t veg_row);
    void clear_object_footprint(int32_t small_row);
    // The small object goes whole: every cell of its square, and its row.
    void remove_small_object(int32_t small_row);
    void clear_farm_fields(int32_t row, int32_t count);

    // ---- Placing a structure and its site check (structures/placement.cpp,
    // structures/site_check.cpp) ----
    int32_t site_refusal;             // text index of the refusal; callers clear it before asking
    int32_t site_farm_height_notice;  // which farm a cell was too high for (1..4)
    int32_t site_height_limit;
    int32_t site_height_tolerance;
    int32_t site_allow_small_veg;
    int32_t site_terrain_mode;
    int32_t site_allow_moat;
    int32_t placement_facing;         // facing / 2 for the site check
    int32_t skip_site_check;          // one shot: the caller has checked the site already
    int32_t last_placed_structure;    // the row the last placement routine created
    int32_t keep_start_area_pending;  // one shot: clear the keep's site before placing it
    int32_t test_site_tile(int32_t tile, int32_t player, int32_t build_kind, int32_t relaxed);
    void check_structure_site(int32_t player, int32_t x, int32_t y, int32_t build_kind,
                              int32_t side);
    // The placement preview of build kind `build_kind` anchored at (x, y) with footprint side
    // `side`, drawn with a facing 0..7 (15 none), for this frame
    // (structures/placement_preview.cpp): the ghost where the site check passed, the cells' marks
    // where it refused. Writes only the preview layer, the marker bit of the flags layer and the
    // gate kinds' look.
    void update_placement_preview(int32_t x, int32_t y, int32_t build_kind, int32_t side,
                                  int32_t facing);
    void place_structure(int32_t player, int32_t x, int32_t y, int32_t build_kind, int32_t side,
                         int32_t facing);
    void place_ruin(int32_t player, int32_t x, int32_t y, int32_t build_kind, int32_t side);
    // Both of them after the site check: bought placements pay, may be taken back and count as
    // the tutorial's step.
    void place_checked(int32_t player, int32_t x, int32_t y, int32_t kind, int32_t side,
                       int32_t facing, bool bought);
    // The demolish check: whether the player may pull down what the pick names at (x, y). Leaves
    // site_refused, site_refusal and found_structure (minus the record for a pitch ditch) and
    // returns what was accepted. The pick carries the drag's marks, so that a chore's check never
    // sees one machine's drag.
    DemolishTarget check_demolish_target(int32_t player, int32_t x, int32_t y,
                                         const DemolishPick& pick);

    // ---- Tile-graphics refreshers (tile_graphics.cpp) ----
    void refresh_terrain_blends();
    void refresh_tile_graphics();
    void refresh_terrain_blend_blocks();
    void blend_pass(uint32_t logic_bit, uint8_t logic2_kinds, int32_t clear);
    void mark_macro_tiles();
    uint8_t structure_neighbour_mask(int32_t x, int32_t y);
    int32_t cliff_face_piece(int32_t tile, int32_t x, int32_t y);
    int32_t wall_piece(int32_t x);
    bool water_has_lower_neighbour(int32_t tile, int32_t x, int32_t y) const;
    void water_foam_mask(int32_t tile, int32_t x, int32_t y);
    void water_bank_check(int32_t tile, int32_t x, int32_t y);
    bool front_neighbour_much_lower(int32_t tile, int32_t y) const;

    // ---- Hits on walls and structures (structures/structure_damage.cpp) ----
    // A hit on the wall or structure of a tile: 1 when nothing is left there to hit (the
    // attacker looks for another target), 0 while it stands or the hit was refused. A negative
    // attacker is a computer's, which spares his own team.
    int32_t damage_tile(int32_t tile, int32_t x, int32_t y, int32_t damage, int32_t no_wall_damage,
                        int32_t attacker, int32_t melee, int32_t source_chimp);
    int32_t damage_tile_default(int32_t tile, int32_t x, int32_t y, int32_t damage,
                                int32_t no_wall_damage, int32_t attacker, int32_t melee) {
        return damage_tile(tile, x, y, damage, no_wall_damage, attacker, melee, 0);
    }
    // The same on the tile and its eight neighbours, unscaled; a structure takes one hit per
    // covered cell.
    void damage_area_3x3(int32_t tile, int32_t x, int32_t y, int32_t damage, int32_t attacker,
                         int32_t source_chimp);
    // The small height nudge of the 3x3 around a tile: low open ground moves by delta.
    void adjust_low_ground(int32_t tile, int32_t x, int32_t y, int32_t delta);
    void damage_area_3x3_default(int32_t tile, int32_t x, int32_t y, int32_t damage,
                                 int32_t attacker) {
        damage_area_3x3(tile, x, y, damage, attacker, 0);
    }

    // ---- Walls (walls.cpp) ----
    void remove_wall_tile(int32_t tile, int32_t x, int32_t y);
    // Pulls a wall cell down on its owner's demand (the delete tool): nothing but the tile's
    // 0x400 mark changes while a chimp stands on it.
    void clear_tile(int32_t tile);
    int32_t tile_wall_kind(int32_t tile) const;
    bool has_wall_neighbour(int32_t tile, int32_t y) const;
    bool has_any_wall_neighbour(int32_t tile, int32_t y) const;
    bool wall_join_check(int32_t tile, int32_t y) const;
    int32_t first_wall_neighbour_dir(int32_t x, int32_t y) const;
    bool crenel_run_along(int32_t tile, int32_t y, int32_t axis) const;
    bool crenel_corner_at(int32_t tile, int32_t y, int32_t diagonal) const;
    bool wall_pair_along(int32_t tile, int32_t y, int32_t axis) const;
    bool wall_toward_view(int32_t tile, int32_t y, int32_t side) const;
    bool stairs_up_toward_view(int32_t tile, int32_t y, int32_t side) const;
    bool plain_wall_up_toward_view(int32_t tile, int32_t y, int32_t side) const;
    void preview_wall_line(int32_t player, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t kind);
    void transfer_wall_owner(int32_t from, int32_t to);
    void swap_wall_owners(int32_t a, int32_t b);
    void remove_player_walls(int32_t player);
    // ---- Wall lines (wall_lines.cpp) ----
    void check_wall_line(int32_t player, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         int32_t kind);
    // Builds the checked line cell by cell while stone lasts, at most max_cells cells visited.
    void place_wall_line(int32_t player, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         int32_t kind, int32_t max_cells);
    int32_t highest_wall_beside(int32_t tile, int32_t row) const;
    // One cell the castle builder lays, where wall_cell_blocked allows it; its layout stairs
    // (181-185) and ground (186) cost nothing.
    void place_wall_cell(int32_t player, int32_t x, int32_t y, int32_t kind);
    // Whether a castle layout may plan anything on the tile: 0 when its ground is free of
    // water, rocks, walls and structures. Units and enemies are asked when the cell is built.
    int32_t test_wall_tile(int32_t x, int32_t y) const;
    // A test only: sets wall_cell_refused and changes nothing else, so that the preview may ask.
    void wall_cell_blocked(int32_t player, int32_t x, int32_t y, int32_t kind);
    // The chimp a crenellated cell built on (x, y) would displace (0 none), and its removal,
    // which only the building of the cell in the tick may ask for.
    int32_t chimp_displaced_by_wall_cell(int32_t x, int32_t y, int32_t kind) const;
    void displace_chimp_for_wall_cell(int32_t x, int32_t y, int32_t kind);
    // Cell i of a footprint of side n, with the rank of the current view rotation.
    FootprintCell footprint_cell_at(int32_t n, int32_t i) const;
    int32_t footprint_rank(int32_t n, int32_t i) const;

    // ---- Moat sites and pitch ditches (moat_sites.cpp) ----
    int32_t add_moat_site(int32_t player, int32_t x, int32_t y, int32_t dug);
    int32_t find_moat_site(int32_t tile) const;
    int32_t find_player_moat_site(int32_t tile, int32_t player) const;
    void free_moat_site(int32_t row);
    void remove_moat_sites_at(int32_t x, int32_t y);
    void clear_moat_site_tile(int32_t tile);
    void clear_moat_sites();
    void drop_stale_moat_sites();
    void set_moat_site_state(int32_t tile, int32_t value);
    void count_moat_sites_per_player();
    int32_t count_open_moat_sites(int32_t player) const;
    int32_t count_free_moat_sites() const;
    void decay_moat_site_assignments();
    int32_t choose_moat_site(int32_t player, int32_t chimp, int32_t mode);
    int32_t moat_site_stand_tile(int32_t site, int32_t mode, int32_t x, int32_t y);
    bool low_neighbour_in_region(int32_t site, int32_t region) const;
    bool dig_moat_site(int32_t site);
    bool fill_moat_site(int32_t site);
    void transfer_moat_site_owner(int32_t from, int32_t to);
    void swap_moat_site_owners(int32_t a, int32_t b);
    void swap_pitch_ditch_owners(int32_t a, int32_t b);
    int32_t add_pitch_ditch(int32_t player, int32_t x, int32_t y);
    int32_t find_pitch_ditch(int32_t tile) const;
    void remove_pitch_ditch(int32_t row);
    int32_t count_free_pitch_ditches() const;
    void clear_pitch_ditches();
    void update_pitch_ditches();
    bool pick_side_two_tiles_out(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    int32_t offset_tile(int32_t tile, int32_t dx, int32_t dy) const;
};

extern WorldMap world_map;

// Interface hooks of placement, for the local player only; the interface sets them at start-up
// and placement runs without them while they are unset.
extern void (*show_placement_tip)(int32_t kind, int32_t group, int32_t index, int32_t value,
                                  int32_t priority, int32_t time_out);
extern void (*speak_tunneler_acknowledgement)();
