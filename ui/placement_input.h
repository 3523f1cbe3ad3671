#pragma once
// Placing buildings: while a build kind is chosen (`placement_mode`), the mouse over the map
// shows the footprint under the cursor as the site check judges it, a left release sends the
// place-structure chore, and a refused site shows its reason on the help line and speaks a
// warning. Walls are dragged from a start to an end tile. Everything here is this machine's
// view; the chores change the game.
#include <array>
#include <cstdint>

struct PlacementInput {
    int32_t place_x, place_y;
    int32_t place_size;
    int32_t place_count;
    int32_t place_refused;
    int32_t place_warning, place_warning2;
    int32_t place_variant;
    int32_t gate_orientation;  // 80 or 81
    int32_t spike_variant;
    int32_t drag_start_x, drag_start_y, drag_end_x, drag_end_y;
    int32_t drag_active;
    int32_t wall_piece_limit;
    int32_t last_drag_tile;
    uint32_t last_ditch_ms;      // when the last ditch of a drag went out
    int32_t ditch_sent;          // a ditch went out since the game started
    int32_t ditch_line_started;  // this drag has laid a ditch (and started the undo's line)
    int32_t pending_wall_cost;
    int32_t reaction_kind;  // the popularity face's reaction: 2 good things, 3 bad things
    int32_t reaction_step;
    uint32_t reaction_time;
    uint32_t interface_seed;  // the interface's own random source, never the game's table
    // Enemies stand near the tile under the demolish tool: nothing is pulled down there (the
    // cursor shows the refused tool). Judged afresh every frame.
    int32_t demolish_blocked;
    // This press of the demolish tool has taken a wall tile or a moat mark: dragging on takes
    // more of the same kind only.
    int32_t demolish_wall_drag, demolish_moat_drag;
    // The tiles this drag has sent for demolition, so that none goes twice before its chore is
    // due. The interface's own list: nothing of the world is marked on one machine only.
    std::array<int32_t, 256> demolish_sent;
    int32_t demolish_sent_count;

    void reset();
};
extern PlacementInput placement_input;

// The top-left footprint tile of a side-`side` building under the cursor tile.
int32_t footprint_origin(int32_t cursor, int32_t side);
// Whether the free rows of the structure table still allow the kind.
bool structure_rows_allow(int32_t build_kind, int32_t free_rows);
// The variant word a place-structure chore carries for the kind.
int32_t placement_variant_of(int32_t build_kind);
bool is_wall_kind(int32_t build_kind);
// The build kinds of the siege engines the engineers put up.
bool is_engine_kind(int32_t build_kind);

// The tile the placement works on under the cursor: the surface tile, or the flat tile while
// the heights are locked flat; false when the cursor is over none.
bool map_cursor_tile(int32_t& x, int32_t& y);
void handle_map_placement();
void drag_wall_line();
// The demolish tool: a press pulls down the player's own thing under the cursor (a tile object,
// a pitch ditch, a moat site's digging, a wall tile or a structure) through its chore.
void handle_demolish_tool();
void speak_placement_warning(int32_t code);
void start_popularity_reaction(int32_t kind);
