/*
 * Keeps the state that front-end views share and runs their fade: start_front_fade records
 * direction and time, and step_front_fade derives the level from them until the fade ends.
 */
#include "frontend/front_end_state.h"

#include <algorithm>

#include "engine/gfx/rle_blit.h"
#include "ui/screen_manager.h"

FrontEndState front_end_state;

namespace {
constexpr int32_t kFullShade = 32;
constexpr uint32_t kFadeStepMs = 40;
}  // namespace

void FrontEndState::reset() {
    *this = {};
    // These follow the zeroing because their defaults are not 0.
    difficulties.fill(1);
    human_slots.fill(-1);
    reset_player_colours();
}

void FrontEndState::reset_player_colours() {
    player_colour_table = saved_player_colours = DEFAULT_COLOUR_PALETTE_MAP;
}

void start_front_fade(int32_t direction, uint32_t now) {
    FrontEndState& f = front_end_state;
    f.fade_level = direction < 0 ? kFullShade : 0;
    f.fade_direction = direction;
    f.fade_start = now;
}

void step_front_fade(uint32_t now) {
    FrontEndState& f = front_end_state;
    if (f.fade_direction == 0) return;
    // Counted from the start, not per call, so slow frames skip levels: 200 ms is 5 steps, level
    // 27 when fading in.
    const int32_t steps = int32_t((now - f.fade_start) / kFadeStepMs);
    if (f.fade_direction < 0) {
        f.fade_level = std::max(kFullShade - steps, 0);
        if (f.fade_level == 0) f.fade_direction = 0;
    } else {
        f.fade_level = std::min(steps, kFullShade);
        if (f.fade_level == kFullShade) {
            f.fade_direction = 0;
            if (screen_manager.switch_delay > 0) screen_manager.switch_delay = 0;
        }
    }
}
