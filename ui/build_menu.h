#pragma once
// The buttons of the game view's bottom panel: the paged build menu (a build kind, a tool or a
// troop panel command), the menu bar's page buttons, and the troop panel's commands.
#include <cstdint>

void press_build_menu_button(int32_t code);
// Page buttons only: the report pages, the game menu and the editor's buttons belong to their
// own views.
void press_menu_bar_button(int32_t code);
void press_troop_command_button(int32_t code);
// The type filter buttons of the troop panel: 0-7 keep only that type, 20-27 drop it.
void press_type_button(int32_t code);
void set_patrol_mode(int32_t value);
// The goods notice: the hint overlay of the kind for five seconds and, unless speech plays, a
// spoken line about what is missing.
void notify_shortage(int32_t n, int32_t kind);
