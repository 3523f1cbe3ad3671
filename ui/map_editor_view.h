#pragma once
// The map editor view: the map with the editor's bottom panel (six tool panels: height, land,
// objects, animals, water and features), the brush, line-lock and erase buttons and the minimap.
// A tool is a placement mode; while the left button is held over the map every new tile under
// the cursor goes out as the tool's chore, so strokes reach the map exactly as game orders do.
// The cursor's brush preview is this machine's view and never touches the game.
#include <array>
#include <cstdint>

// The tool state of the editor, kept for the whole run of the program.
struct EditorTools {
    int32_t brush_size;    // 1..7
    int32_t brush_radius;  // brush_size / 2
    int32_t line_lock;     // 0 free, 1 and 2 each hold one map axis at the press tile
    int32_t press_x, press_y;
    int32_t rock_counter;  // 0..3: the look of the next rock
    int32_t last_tile;     // the tile the last chore went out for; -1 none
    int32_t gesture_mark;  // a right-button gesture acted during this press

    void reset();
};
extern EditorTools editor_tools;

// Panel kinds of the editor view.
enum : int32_t {
    EDITOR_PANEL_HEIGHT = 231,
    EDITOR_PANEL_LAND = 232,
    EDITOR_PANEL_OBJECTS = 234,
    EDITOR_PANEL_ANIMALS = 235,
    EDITOR_PANEL_WATER = 236,
    EDITOR_PANEL_FEATURES = 237,
    EDITOR_PANEL_FEATURES_MULTIPLAYER = 239,
};

// Editor button arguments besides the tool modes.
enum : int32_t {
    EDITOR_BUTTON_BRUSH_UP = 1,
    EDITOR_BUTTON_TEST_PLAY = 32,
    EDITOR_BUTTON_MENU = 152,
    EDITOR_BUTTON_LINE_LOCK = 204,
    EDITOR_BUTTON_BRUSH_DOWN = 331,
};

// Registers VIEW_MAP_EDITOR and its control list; once at start-up.
void register_map_editor_view();
// Opens the loaded map in the editor: the game mode becomes the editor's and the view switches.
// A multiplayer map (the scenario's editor word) shows the features panel without the signpost.
void open_map_editor_view();

void switch_editor_panel(int32_t kind);
void press_editor_tool_button(int32_t argument);
// The per-frame map tool routine of the editor view.
void handle_editor_map_tools();
// Once a frame on the editor view, after the map view's frame, whichever pass the interface
// takes: the panel line over the map. A frame that finds the panel's tool, brush, line lock or
// lit buttons changed since it was drawn asks for a full pass.
void draw_map_editor_marks();

// The chore a tool mode sends for the tile (x, y) with the current brush: fills the session's
// chore arguments and returns the chore type, or -1 for modes that send none.
int32_t fill_editor_tool_chore(int32_t mode, int32_t x, int32_t y);
// The tool modes of an editor panel, 0 after the last.
const std::array<int32_t, 12>& editor_panel_tools(int32_t kind);
