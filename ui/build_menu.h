#pragma once
// The buttons of the game view's bottom panel: the paged build menu (a build kind, a tool or a
// troop panel command), the menu bar's page buttons, and the troop panel's commands.
#include <cstdint>

void press_build_menu_button(int32_t code);
// Page buttons only: the report pages, the game menu and the editor's buttons belong to their
// own views.
void press_menu_bar_button(int32_t code);
// Whether the map editor offers to place for the player (1..8): every player of a multiplayer
// map, the first five of a single-player invasion, else player 1 alone.
bool editor_player_offered(int32_t player);
void press_troop_command_button(int32_t code);
// The type filter buttons of the troop panel: 0-7 keep only that type, 20-27 drop it.
void press_type_button(int32_t code);
void set_patrol_mode(int32_t value);
// Every frame of the granary-first page: once the granary stands, the first build page.
void check_granary_page();

// The picture the troop panel's area button shows for the selection.
enum : int32_t {
    AREA_PICTURE_NONE = 0,      // only laddermen or only shields: the button cannot be used
    AREA_PICTURE_AIM,           // attack a point or a structure
    AREA_PICTURE_POUR,          // engineers with their pot pour it where they are pointed
    AREA_PICTURE_DIG,           // tunnellers: choose where the tunnel starts
    AREA_PICTURE_THROW_STONES,  // catapults or trebuchets, with the most stones one holds
    AREA_PICTURE_THROW,         // only shooters: a volley at a point
};
int32_t area_button_picture(int32_t* ammunition = nullptr);
// Whether the troop panel offers the command for the selection (on its orders page 0 or the
// engineers' build page 1), and whether it shows as chosen.
bool troop_button_usable(int32_t code);
bool troop_button_pressed(int32_t code);
// The goods notice: the hint overlay of the kind for five seconds and, unless speech plays, a
// spoken line about what is missing.
void notify_shortage(int32_t n, int32_t kind);
