#pragma once
// Program entry, start-up, the message and frame loop, and shut-down.
#include <cstdint>

extern int32_t logic_ticks_due;
extern int32_t logic_tick_index;
extern uint32_t tick_batch_start_ms;
extern uint32_t ms_per_logic_tick;
extern uint32_t session_start_ms;
extern uint32_t inactive_since_ms;
extern uint32_t paused_since_ms;

// Fills the empty entries of the per-type function tables.
void empty_callback();

// Returns -1 when start-up stops early; otherwise runs until the window closes and returns 0
// after shut-down (the caller ends the process with it).
int WinMain(void* instance, void* previous_instance, const char* command_line, int show_command);

// The empty 400-tile world that start-up leaves ready before the first view, its moves and
// regions made.
void startup_empty_world();

// The steps one pass of the loop calls into other services, in a table so that a test can watch
// the order in which they run. Defaults are the real services.
struct LoopSteps {
    void (*play_time_reminders)();
    void (*ally_request_tick)();
    void (*keyboard_update)();
    void (*apply_pending_switch)();
    void (*music_director)();
    void (*receive_packets)();
    void (*mouse_update)();
    void (*choose_mouse_cursor)();
    int32_t (*ticks_to_run)(int32_t local_slot);
    void (*autosave_tick)();
    void (*tick_interface_redraw)();
    void (*run_due_chores)();
    void (*run_game_tick)();
    void (*video_update)();
    void (*tick_power_hint_flash)();
    void (*watch_stalls)();
    void (*resend_face_rows)();
    void (*key_scroller_update)();
    void (*drag_panel)(int32_t layer);
    void (*handle_view_input)();
    void (*draw_markers)();
    void (*draw_map_view)();
    void (*draw_visible_overlays)();
    void (*pick_under_mouse)();
    void (*draw_drag_box)();
    void (*draw_overlay_icons)();
    void (*draw_view_marks)();
    void (*draw_video_slot)(int32_t phase);
    void (*run_current_view)();
    void (*walk_controls)(int32_t mode);
    void (*update_controls)();
    void (*update_editor_minimap)();
    void (*update_panel_minimap)();
    void (*draw_open_panel)(int32_t layer);
    void (*copy_panel_areas)();
    void (*fx_update_frame)();
    void (*present)();
    void (*wait_message)();
};

extern LoopSteps loop_steps;
LoopSteps default_loop_steps();

// One pass of the message and frame loop; false once the quit message has been taken.
bool run_loop_pass();
// The frame of a pass: input, the due logic ticks and, when shown, the drawing.
void run_frame();

// Global objects in their construction order, and their release in reverse.
// Registers every view, panel and overlay and joins the interface to the game's hooks, as
// start-up does (tests that drive the screens call it too).
void register_screens();
void construct_global_objects();
void destroy_global_objects();
