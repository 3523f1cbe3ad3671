#pragma once
// What the mouse does to a structure or chimp on the map beyond the troops' selection: the click
// on an own building or non-fighting chimp that opens its bottom panel, and the hover over a
// team mate's or a computer player's building. None of it changes the game.
#include <array>
#include <cstdint>

// The object the bottom panel shows. The click writes the requested row; the switch to the
// object panel view makes it the shown one.
struct ObjectPanelState {
    int32_t structure, requested_structure;
    int32_t chimp, requested_chimp;
    int32_t examined_structure, examined_serial;  // another player's building clicked
    int32_t help_open;
    // The help page of the object shown (empty: none) and its page in the help reader.
    std::array<char, 40> help_file;
    int32_t help_page;
    int32_t sketch_shown;  // the object's sketch stands left in the panel
    // The kind the food report goes back to (the granary or the reports' overview), and the page
    // of the army report shown.
    int32_t report_source, army_page;

    void reset() { *this = {}; }
};
extern ObjectPanelState object_panel_state;

// The bottom-panel kind a click on an own structure of the type opens; 0 for types without one
// (gates, the drawbridge and the dog cage have their own rules in the click).
int32_t panel_kind_of_structure_type(int32_t type);

// Requests the bottom panel of the structure under the click: 1 when one was requested. Another
// player's building is only examined (its health bar shows), a team mate's gate and tower open
// as his own.
int32_t click_own_structure(int32_t row);
// The chimp panel for an own chimp that is not a fighter: 1 when requested.
int32_t click_own_chimp(int32_t row);
// A click on the ground of the local player's goods yard (tiles of the yard that hold no
// building to pick) opens the yard's stockpile panel: 1 when it did.
int32_t click_goods_yard_ground(int32_t tile);

// Every frame for the structure under the mouse while the left button is up: the buildings of a
// team mate's (or the player's own) or an unmanned computer player's type are shown busy, and
// another player's keep or campground raises its owner's flag. Nothing of it is shared between
// machines.
void click_structure_anyone(int32_t row);
