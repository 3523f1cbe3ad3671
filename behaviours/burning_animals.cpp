// A deer, cow or other beast set alight: it burns where it stands, its fire animation plays out
// once and the row is cleared away. The burning body belongs to no one.
#include "behaviours/behaviour_table.h"
#include "chimps/chimp_table.h"

namespace {

constexpr int32_t kBurningFrameDelay = 3;
constexpr int8_t kBurningShade = 8;
constexpr int32_t kBigFlames = 21, kSmallFlames = 17;
// Its own steps: the burning chimp is made in step 1 and burns in step 2.
constexpr int16_t kJustSetAlight = 1, kBurning = 2;

void update_animal_burning(int32_t last_frame) {
    Chimp& c = chimp_table[current_chimp];
    c.extra_steps = 0;
    c.player = 0;
    c.colour = 0;
    c.dying = 1;
    c.behaviour_52 = 0;
    c.frame_delay = kBurningFrameDelay;
    c.shade = kBurningShade;
    if (c.ai_status == kJustSetAlight) {
        c.anim_frame_no = 0;
        c.anim_mode = 0;
        c.gfx_no = 1;
        c.ai_status = kBurning;
        return;
    }
    c.anim_mode = 0;
    if (c.anim_frame_no >= last_frame) {
        chimp_anim_done = 1;
        c.status = CHIMP_STATUS_REMOVE;
        return;
    }
    c.gfx_no = c.anim_frame_no + 1;
    if (chimp_anim_done) c.status = CHIMP_STATUS_REMOVE;
}

}  // namespace

void update_animal_burning_big() {
    update_animal_burning(kBigFlames);
}

void update_animal_burning_small() {
    update_animal_burning(kSmallFlames);
}
