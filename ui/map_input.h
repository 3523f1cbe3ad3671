#pragma once
// The input on the map of the game views: a left click or drag selects the local player's
// troops, the order the selection would receive under the cursor is judged every frame and
// shown by the cursor icon, and a release sends it as a chore. A right click drops the
// selection or ends a placement. The interface never changes the game here: selections that
// the other machines must know and every order travel as chores.
#include <cstdint>

enum : int32_t {
    MAP_INPUT_IDLE = 0,
    MAP_INPUT_TROOPS = 1,
    MAP_INPUT_ADD_BOX = 3,
    MAP_INPUT_POWER_TARGET = 4,
    MAP_INPUT_POWER_WAIT = 5,
};

enum : int32_t {
    PENDING_MOAT = -1,
    PENDING_NONE = 0,
    PENDING_MOVE,
    PENDING_BLOCKED,
    PENDING_NO_ROUTE,
    PENDING_ATTACK_CHIMP,
    PENDING_ATTACK_STRUCTURE,
    PENDING_ATTACK_WALL,
    PENDING_LADDERS,
    PENDING_MAN_ENGINE,
    PENDING_RELEASE_CREW,
    PENDING_ENGINEER_POINT,
    PENDING_ENGINEER_STRUCTURE,
    PENDING_IGNITE_DITCH,
};

// Marks the map input asks the renderer to draw over a chimp or structure under the cursor.
enum : int32_t {
    HOVER_MARK_NONE = 0,
    HOVER_MARK_MAN = 2,      // engineers may man this engine (or work this structure)
    HOVER_MARK_RELEASE = 3,  // this engine's crew may be sent away
};

// What lies under the cursor, as the map view's picking found it this frame.
struct OrderTarget {
    int32_t enemy_chimp;      // a chimp of another team under the cursor, 0 none
    int32_t structure;        // the structure under the cursor, 0 none
    int32_t tile;             // the raw atom tile, 0 none
    int32_t x, y;             // its coordinates
    int32_t on_wall;          // the tile is covered by a wall or structure
    int32_t moat = 0;         // a dug moat of another team's moat site on the tile
    int32_t moat_site = 0;    // an undug moat site of the local player's team on the tile
    int32_t pitch_ditch = 0;  // the pitch-ditch record on the tile, 0 none
    int32_t own_engine = 0;   // an own siege engine under the cursor, 0 none
};

struct MapInput {
    int32_t state;
    int32_t pending_order;
    int32_t result;        // the evaluation's result: 2 an order, 4 refused, -2 nothing
    int32_t lord_allowed;  // the order may be given to a selection holding the lord
    int32_t order_cursor_class;
    int32_t order_icon_gm1, order_icon_frame, order_icon_cycle;
    int32_t order_icon_step, order_icon_counter;
    uint32_t last_icon_step_ms;
    int32_t map_cursor_kind;
    int32_t order_target_chimp, order_target_serial;
    int32_t order_target_structure;
    int32_t order_engine;  // the engine a man or release order names
    int32_t order_ditch;   // the pitch ditch an ignite order names
    // The hover mark the renderer draws this frame over a chimp or a structure.
    int32_t hover_chimp, hover_structure, hover_mark;
    // The way a busy engineer would turn toward the cursor (1..8), 0 none; view state only, the
    // turn itself travels with the order.
    int32_t engineer_facing;
    // The target was a tower only rams may attack; the release explains why nothing happens.
    int32_t tower_rule_mark;
    int32_t order_press_x, order_press_y;
    int32_t order_shot_word;
    int32_t power_target_kind;
    int32_t minimap_ordering;  // a panel minimap button is held while troops take orders
    // A unit to select once this many frames have passed (a unit that has just come out).
    int32_t auto_select_countdown, auto_select_chimp;
    int32_t selection_press_flag, map_press_flag;
    int32_t previous_dragged;
    uint32_t last_move_time;
    int32_t last_move_x, last_move_y;
    OrderTarget target;

    void reset();
};
extern MapInput map_input;

// The squared range of the leader's type against a chimp or structure; -1 never.
int32_t order_range(int32_t leader_type, bool route, bool no_shooters);
// Judges the order the selection would receive at the target; fills the pending order, the
// icon and the target words of `map_input`, and returns the result.
int32_t evaluate_order(const OrderTarget& target);
// Sends the judged order (the left release).
void issue_pending_order(bool shift);
// The target the map view's picking shows this frame.
OrderTarget order_target_under_cursor();

// Whether a chimp on (cx, cy) is drawn in front of the tile (tx, ty) with the view turned by
// `rotation` (0, 2, 4, 6): a chimp further back in drawing order stands behind it.
bool drawn_in_front_of(int32_t cx, int32_t cy, int32_t tx, int32_t ty, int32_t rotation);
// A chimp under the cursor counts unless a wall or structure tile at the cursor hides it: then
// the wall is the target. On the minimap nothing hides anything.
bool is_chimp_in_front_of_target(int32_t chimp);

// Per-frame routines of the game views.
void handle_map_selection_and_orders();
void handle_map_clicks();
// The notices of a game not yet begun: no keep yet, no granary yet, and the editor's full chimp
// table. The no-keep page gives way to the first build page once both stand.
void show_start_notices();
// Hands this frame's cursor icon (and the stone read-out of a wall drag) to the map view, which
// draws it at the mouse and forgets it; runs after the routines that judge it.
void publish_map_cursor();
