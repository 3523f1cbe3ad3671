#pragma once
// The tutorial's hint box over the game view: the step's title and page, the refusal message
// when the player tries what the step does not allow, the Next and Quit buttons, and the
// blinking arrow at what the step wants used. The script itself is the rules' (rules/tutorial.h);
// this gives it the popups, the placement mode and the way back to the menus.
#include <cstdint>

void install_tutorial_hint();

// The hint popups' draw callback.
void draw_tutorial_hint(int32_t x, int32_t y, int32_t width, int32_t height);
// Draws the arrow with its tip at (x, y) of the 800x600 layout; nothing while a fade runs.
void tutorial_draw_arrow(int32_t x, int32_t y);
// Where the arrow's picture goes on the screen for a layout point: its tip hangs below the
// picture's corner, and the bottom panel it points into sits at the foot of the screen.
void tutorial_arrow_origin(int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y);
