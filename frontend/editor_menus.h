#pragma once
// The map editor's screens around the map itself: the builder menu (load a map or start a new
// one), the choice of a new map's size, the kind of map a new one becomes, the editor's hub
// (save, edit the map or its scenario, the description of a multiplayer map) and the menu of the
// test play, which plays the edited map in the game view and saves it as a work file or a
// playable map.
//
// The map's own settings (single or multiplayer, kind, options, description) travel in the map
// file's header: they live in map_header and the scenario's saved state, which this reads and
// writes through the accessors below.
#include <cstdint>

enum : int32_t {
    MAP_KIND_EDITABLE = 0,
    MAP_KIND_PLAYABLE = 1,
    MAP_KIND_MISSION = 2,
};

// The players a map holds, 1..8.
inline constexpr int32_t kMapPlayers = 8;

// The menus' own words.
struct EditorMenus {
    int32_t map_loaded;          // the editor holds a map (a new one sized, or one loaded)
    int32_t unsaved;             // the map may have changes that no save holds yet
    int32_t map_named;           // the map has a file name: the save name field holds it
    int32_t play_has_keep;       // the test play's local player has a keep
    int32_t description_height;  // pixels of the laid-out description
    int32_t description_scroll;  // 0 .. height - the box's rows
    int32_t hovered;             // the hovered button's argument this frame, 0 none
};
extern EditorMenus editor_menus;

// The header words of the edited map.
int32_t editor_multiplayer_map();
void set_editor_multiplayer_map(int32_t multiplayer);
int32_t& editor_invasion_option();
int32_t& editor_multiplayer_option();
int32_t& editor_map_kind();
int32_t& editor_scenario_type();
int32_t& editor_template_map();

// Starts an empty multiplayer map of the world's current size.
void start_new_editor_map();
// The size buttons: 1..4 give 160, 200, 300 and 400 tiles and go on to the hub; 7 goes back.
void press_editor_map_size_button(int32_t argument);
// The map kind buttons: 1 free build, 2 invasion, 3 a multiplayer map again; 7 back.
void press_editor_map_kind_button(int32_t argument);
// The hub's buttons by argument (3 save, 6 edit, 25 scenario, 9 description, -1/-2 scroll, -3..-6
// switches, 5 back).
void press_editor_menu_button(int32_t argument);
// The test play menu's buttons (5 back, 4 template, 2 load, 35/36 save, 6 play).
void press_editor_menu_button_b(int32_t argument);
// The builder menu's buttons: 1 load a map, 2 a new map, 5 back to the main menu.
void on_front_end_menu_button(int32_t argument);
// The Escape key in the editor menus; false when the view is none of them.
bool escape_from_editor_menu(int32_t view);

// The test play of the edited map: the map as it stands is written to the backup map in the
// maps folder, then the test play menu opens. False (and a notice) when the backup cannot be
// written: the map is not risked in a play that could not be undone.
bool start_editor_test_play();
// The end of a test play: the backup is read back and the hub comes back. False when the backup
// is refused (the notice says why); the played map then stays.
bool end_editor_test_play();
inline constexpr const char* kEditorBackupMap = "auto_backup_map.map";
inline constexpr const char* kEditorTemplateMap = "mission22.map";

// Registers the five views and their control lists (at start-up).
void register_editor_menus();
void register_editor_hub();
void register_editor_play_menu();
// Reads the map file at the file manager's current path whole in place of the world and prepares
// it. False when the file is refused: the world is as it was and the notice names the file and
// the reason.
bool read_editor_map_file(const char* shown_name);
// A map the load list read in: the hub's map from the builder menu, the test play's from its
// menu.
void on_editor_map_loaded();
// Before a map or work file is written: its picture and the name it is saved under.
void prepare_editor_map_save(const char* name);

// A point of the 800x600 layout on the screen.
int32_t menu_x(int32_t x);
int32_t menu_y(int32_t y);

// Shared by the editor views: the title strip with the title line, the map preview at a centre
// x and top y of the layout, a framed text button of group 11.
void draw_editor_title_line(bool play_menu);
void draw_editor_map_preview(int32_t centre_x, int32_t top_y);
void draw_editor_text_button(int32_t argument, bool greyed = false);
// The front-end background of the four editor views: cleared, bordered, the layout origin set.
void redraw_background_view();
// The last refused map's notice over an editor view.
void draw_editor_notice();
bool editor_list_or_popup_open();
