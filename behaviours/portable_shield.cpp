// The portable shield: the smallest siege engine, a screen one engineer pushes from inside along
// with its tribe. It neither shoots nor strikes: it walks, stands, waits for its engineer, can be
// taken over by another player's engineer while nobody mans it, and breaks.
#include "behaviours/behaviour_table.h"
#include "behaviours/siege_engines.h"
#include "behaviours/soldier_states.h"
#include "chimps/tribe_table.h"

namespace {

constexpr CrewRule kShieldCrew = {1, true, false};
constexpr int32_t kUnmannedSprite = 1, kMannedSprite = 2;  // blocks of eight directions
constexpr int32_t kBrokenSprite = 137;
constexpr int32_t kBrokenDelay = 10000;  // the tick never moves the wreck's frame on
constexpr int32_t kWreckLasts = 200;
constexpr int32_t kBreakSound = 171;
constexpr int32_t kSlowStart = 71;
constexpr int32_t kWalkCycle = 16;

void ready(Chimp& c) {
    c.idle_anim = -1;
    c.extra_steps = 0;
    c.gfx_no = engine_sprite(kMannedSprite, c.draw_facing);
    if (c.crew != 1) c.ai_status = ENGINE_UNMANNED;
}

void unmanned(int32_t row, Chimp& c) {
    c.fixed_facing = 0;
    c.anim_mode = 0;
    c.gfx_no = engine_sprite(kUnmannedSprite, c.draw_facing);
    c.anim_frame_no = 0;
    man_engine(row, kShieldCrew);
}

void walk(int32_t row, Chimp& c) {
    c.anim_mode = kWalkCycle;
    c.gfx_base = engine_sprite(kMannedSprite, 0);
    const int32_t start = soldier::start_delay(c);
    c.extra_steps = int16_t(start == 0 ? 1 : start < kSlowStart ? 0 : -1);
    if (start >= kSlowStart) c.anim_mode = 0;
    if (!chimp_table.chimp_is_settled(row)) return;
    c.extra_steps = 0;
    c.anim_frame_no = 0;
    c.ai_status = ENGINE_READY;
    engine::wait_ticks(c) = 0;
    // A computer's shield turns the way the siege planner last sent its tribe.
    const Tribe* t = tribe_table.in_use(c.tribe);
    if (computer_engine(c) && t && t->serial == c.tribe_serial) c.facing = int16_t(t->heading & 7);
}

void broken(int32_t row, Chimp& c) {
    c.gfx_no = kBrokenSprite;
    if (c.anim_frame_no == 1) play_at_chimp(c, kBreakSound);
    engine_wreck(row, kBrokenDelay, kWreckLasts);
}

// A disbanded shield goes without a word; any other that fades out counts once as a loss.
void disband_fade(int32_t row, Chimp& c) {
    if (engine_disband_fade(row, kShieldCrew.full) && !c.cast_out) credit_soldier_loss(row, false);
}

}  // namespace

void update_portable_shield() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    engine_head(c);
    switch (c.ai_status) {
        case ENGINE_READY:
            return ready(c);
        case ENGINE_UNMANNED:
            return unmanned(row, c);
        case ENGINE_WALKING:
        case AI_STATUS_WALK:
            return walk(row, c);
        case ENGINE_STAND:
            return engine_stand(c);
        case AI_STATUS_CHANGE_TYPE:
        case AI_STATUS_DEAD:
            return disband_fade(row, c);
        case AI_STATUS_DYING:
        case AI_STATUS_DYING + 2:
        case AI_STATUS_KILLED:
            return broken(row, c);
        default:
            return;
    }
}
