/*
 * Small steps that several chimp routines put together into an outing: leave, walk up to another
 * chimp, act before it, then choose the next or go home. They share no state of their own; what
 * lasts from tick to tick lies in the chimp's row, with `ai_status` naming the next step and
 * `load` counting the acts. A chimp called on is held as row plus serial, so `call_on` must come
 * before `called_on_gone` or `act_played` can judge it.
 */
#include "behaviours/household_states.h"

#include <algorithm>
#include <cstdlib>

#include "structures/work_services.h"

namespace household {

namespace {

constexpr int8_t kOpaque = 0, kInvisible = 32;
constexpr int8_t kFadeOut = 2, kFadeIn = -2;
constexpr int16_t kCorpseTicks = 32;
constexpr int32_t kWorkStateRestart = 2;

}  // namespace

void go_home(Chimp& c) {
    c.ai_status = kGoingHome;
    c.rest_mode = 1;
}

void walking(Chimp& c) {
    c.gfx_base = kPlainWalk;
    c.anim_mode = kWalkCycle;
}

int32_t tile_distance(const Chimp& c, int32_t x, int32_t y) {
    return std::max(std::abs(c.tile_x - x), std::abs(c.tile_y - y));
}

bool called_on_gone(const Chimp& c) {
    // The serial shows when a row has passed to another chimp; row 0 counts as nobody.
    return c.target_chimp == 0 || !ChimpTable::valid_row(c.target_chimp) ||
           chimp_table[c.target_chimp].serial != c.target_serial;
}

void stop_then_home(int32_t row) {
    chimp_table.stop_chimp_path(row);
    Chimp& c = chimp_table[row];
    if (c.sub_step >= kWholeTile) go_home(c);
}

bool walk_up_to(int32_t row, int32_t other) {
    if (!ChimpTable::valid_row(other)) return false;
    const Chimp& o = chimp_table[other];
    if (!chimp_table.chimp_move_to(row, o.tile_x, o.tile_y, 0)) return false;
    // The cut shortens the route just ordered, so it must follow the move.
    chimp_table.cut_chimp_path(row, 1);
    return true;
}

void call_on(Chimp& c, int32_t other) {
    c.target_chimp = int16_t(other);
    c.target_serial = chimp_table[other].serial;
}

bool act_played(int32_t row, Chimp& c, FrameTable frames, int32_t base, int32_t delay,
                int32_t variants) {
    if (c.sub_step < kWholeTile) {
        walking(c);
        return false;
    }
    if (!called_on_gone(c)) chimp_table.turn_chimp_toward_chimp(row, c.target_chimp);
    c.frame_delay = delay;
    if (play_sequence(c, frames, base, base + 8, 8)) return false;
    c.idle_anim = int16_t((c.idle_anim + 1) % variants);
    c.anim_frame_no = 0;
    return true;
}

void call_on_next(int32_t row, Chimp& c, int16_t most, int16_t walk_step, int32_t by_distance,
                  int32_t kind) {
    // `load` counts finished acts: with `most` 3, the third act raises it from 2 to 3 and he goes
    // home without a search.
    if (++c.load >= most) return go_home(c);
    const int32_t v =
        chimp_table.pick_chimp_to_visit(row, c.player, c.tile_x, c.tile_y, by_distance, kind);
    if (v == 0) return go_home(c);
    call_on(c, v);
    c.ai_status = walk_step;
    c.rest_mode = 1;
}

void pass_door_in(Chimp& c, int16_t resume) {
    start_door_fade(c, kOpaque, kFadeOut, resume);
}

void pass_door_out(int32_t row, Chimp& c, int16_t resume) {
    start_door_fade(c, kInvisible, kFadeIn, resume);
    c.rest_mode = 1;
    chimp_table.chimp_leave_building(row);
}

bool door_pass(int32_t row, Chimp& c, bool marks_workplace) {
    if (!door_fade(row, c)) return false;
    if (marks_workplace) set_work_state(c.work_structure, kWorkStateRestart);
    return true;
}

void first_step(Chimp& c) {
    if (c.fading) {
        if (--c.shade >= 0) return;
        // The shade has just gone to -1 here, so it is set back to 0; a pending order waits for
        // the next tick.
        c.shade = kOpaque;
        c.fading = 0;
        return;
    }
    if (!c.order_pending) return;
    c.order_pending = 0;
    go_home(c);
}

void die_if_refused_fire(int32_t row) {
    if (!chimp_table.turned_back_by_fire(row)) return;
    Chimp& c = chimp_table[row];
    // Without this return a corpse would have its counter set to 0 again and might never be
    // removed.
    if (c.ai_status == AI_STATUS_DEAD) return;
    c.ai_status = AI_STATUS_DEAD;
    c.state_counter = 0;
}

void corpse(Chimp& c) {
    if (c.shade < kInvisible) ++c.shade;
    if (++c.state_counter > kCorpseTicks) c.status = CHIMP_STATUS_REMOVE;
}

}  // namespace household
