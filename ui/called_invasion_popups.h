#pragma once
// The popups of a Just-build map's F1 key: a small menu, the army the player assembles and
// sends, and the events he may fire at once. Their choices travel as chores, so the army and
// the events come at the chore's turn on every machine and in every replay.
#include <cstdint>

enum : int32_t {
    PANEL_CALLED_ARMY = 38,
    PANEL_CALLED_EVENTS = 39,
    PANEL_CALL_MENU = 40,
    PANEL_CALLED_AMOUNT = 41,
};

// Gives the four popups their drawing and controls (at start-up, after the descriptors).
void register_called_invasion_popups();

// The F1 key opens the menu only on a Just-build map played from the map list (not the map
// editor's own test play), in the map view, without shift.
bool may_call_invasions(bool shift);
// Clears the army being assembled and opens the menu.
void open_troop_event_panel(int32_t value);

// The popups' controls, by their ids.
void on_call_menu_control(int32_t control);
void on_army_slot(int32_t slot);
void on_army_control(int32_t control);
void on_event_control(int32_t control);
void on_amount_control(int32_t control);
