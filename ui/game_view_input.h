#pragma once
// The smaller per-frame input of the two game views: the right-button gestures (flatten, turn,
// zoom and lock the heights of the map), the wheel jumps between the player's places, the clicks
// on the panel minimap (move the view, or give the selected troops their order there) and the
// click that leaves the object panel. Everything here is this machine's view; nothing reaches
// the game except through the chores the map input sends.
#include <array>
#include <cstdint>

#include "structures/structure_record.h"

inline constexpr int32_t kWheelPlaces = 10;

struct GameViewInput {
    // Wheel jumps: the step count of this burst of wheel turns and the next place to visit.
    int32_t wheel_count;
    uint32_t last_wheel_ms;
    int32_t wheel_jump_index;
    // A gesture acted during this right press (so its release does not end a placement).
    int32_t gesture_used;
    // While an object panel is open, the structures of its type stay shown as busy (doors open,
    // piles redrawn). Kept here by structure row: it is what this player looks at, so it never
    // enters the structure records that every machine must hold alike.
    std::array<int16_t, kStructureRows> panel_display_timers;
    // The buildings of this type and owner the mouse hovers over this frame are shown busy too
    // (type 0: none), for the same reason.
    int32_t hover_busy_type, hover_busy_owner;
    // The times of the last frames, for the frame rate that the scrolling makes up for.
    std::array<uint32_t, 100> frame_times;
    int32_t frame_count;

    void reset();
};
extern GameViewInput game_view_input;

// Notes this frame's time; every frame of the game views.
void measure_frame_rate();
// Frames per second over the last 100 frames; 0 until a second frame was seen.
int32_t measured_frame_rate();
// The scroll step for the scroller's speed: slow frames (below the game's ticks per second) scroll
// further each, so the map moves at the same pace.
int32_t scroll_step(int32_t speed, int32_t frame_rate, int32_t game_speed);
// Moves the map view the way the arrow keys or the screen edge ask (runs while they do).
void scroll_map_view();

// Starts the right-button gesture on a right press and feeds it while the button stays down.
void track_right_gesture();
// Acts on the gesture the mouse recognised this frame (the map clicks run it).
void apply_right_gesture();
// The wheel: every second step down visits the next of the player's places, up returns to the
// keep.
void jump_by_wheel();
// The tile of wheel step `index` (1 the first used place), or -1 when there is no such place.
int32_t wheel_place(const std::array<int32_t, kWheelPlaces>& places, int32_t index);
// The local player's live troops and workers by chimp type (types 67-69 are not counted), for
// the army page.
inline constexpr int32_t kArmyTypeCounts = 80;
extern std::array<int32_t, kArmyTypeCounts> army_type_counts;
void count_army_by_type();

// The places the wheel visits: the tiles of the local player's working key structures.
std::array<int32_t, kWheelPlaces> wheel_places();

// Sets `minimap_ordering`: a button of the panel minimap is held (pressed, down or released this
// frame) in the game view while troops take orders.
void update_minimap_order_flag();
// The panel minimap's buttons: 12345 a left press or its repeat, 1 or 2 a right press.
void click_minimap_button(int32_t code);

// First routine of the object panel view: a right press goes back to the game view at once, a
// left press on the map 100 ms later (so the same click still reaches the map).
void leave_object_panel_on_click();
// Shows the player's finished buildings of the type busy while the mouse stays over one of them
// (the hover asks again every frame); type 0 ends it.
void show_hovered_type_busy(int32_t type, int32_t player);
// The view timer of structure row `row` (0 when not shown as busy).
int32_t panel_display_timer(int32_t row);
