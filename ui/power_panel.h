#pragma once
// The power points panel: the local player's points as a bar with eight power buttons beside it.
// Gold is bought at once; every other power puts the map input into targeting, and the map input
// sends the chosen tile. The powers themselves are the players' rules (rules/powers.cpp).
#include <cstdint>

struct PowerPanelState {
    uint8_t hint_flash;  // the hint that the first power can be bought shows
    int32_t hint_ticks;  // logic ticks the hint still flashes
    uint8_t hint_shown;  // the hint was shown once on this installation (settings file)
    void reset();
};
extern PowerPanelState power_panel;

// The points a power of the kind costs, and whether the local player may use powers now: outside
// network games, or once a network game's peace time is over.
bool powers_usable();
// Whether the button of the kind is lit (usable and paid for).
bool power_button_lit(int32_t kind);
// The bar's height in pixels for the points: 308 at 7000.
int32_t power_bar_height(int32_t points);

void draw_powers_panel(int32_t x, int32_t y, int32_t width, int32_t height);
void draw_power_button(int32_t kind);
void press_power_button(int32_t kind);
// The game view opens the panel where the mode and the screen allow it, else closes it.
void place_power_panel();
void register_power_panel();
