#pragma once
// The credits: pictures that fade in and out in turn beside the credits page rising from below
// the screen; the ending of the campaign shows its own one picture. A click returns to the main
// menu.
#include <cstdint>

struct CreditsState {
    int32_t end_credits;     // the campaign's ending: one picture, held for good
    int32_t picture;         // 0..3
    int32_t fade_direction;  // +1 in, 0 hold, -1 out
    int32_t level;           // 0..32
    uint32_t fade_start;
    uint32_t scroll_start;
    int32_t position;  // the text's scroll, pixels; it starts at -600, below the screen
    int32_t click_armed;
};
extern CreditsState credits_state;

void register_credits_view();
