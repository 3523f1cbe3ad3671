// Three who have to do with fire and the shrine. The burning man runs a little way in panic and
// burns down. The fireman waits at his well or water pot, runs to the nearest fire of his team,
// puts it out with one throw and walks back. The ghost walks from defence to defence of a town
// with a shrine, flickering, and vanishes when anyone would fight it.
#include <array>

#include "behaviours/animal_states.h"
#include "behaviours/behaviour_table.h"
#include "engine/sound/fx_manager.h"
#include "rules/players.h"
#include "structures/frame_runs.h"
#include "structures/structure_table.h"

namespace {

constexpr int32_t kPlainWalk = 1, kRunWalk = 129;

// ---- Burning man ----

constexpr auto kBurningDown = frame_runs<66>({{1, 23}, hold_frame(23, 42)});
// The same number serves as base sprite and as the sprite left standing when the sequence ends, as
// both arguments to play_sequence in update_burning_man.
constexpr int32_t kBurningBase = 121;
constexpr int32_t kPanicRunClass = 0, kRunCutShort = 4;
// Also the top of the status range that update_burning_man plays as burning down, so a man who
// arrives with any status from AI_STATUS_DYING up to 116 gets the same animation.
constexpr int16_t kBurnsDown = 116;

// For a man who finds nowhere to run. The frame counter goes back to 0 so the burning sequence
// plays from its first frame, and the path is dropped so he burns where he stands.
void burn_down_now(int32_t row, Chimp& c) {
    c.anim_frame_no = 0;
    c.idle_anim = 0;
    c.ai_status = kBurnsDown;
    chimp_table.stop_chimp_path(row);
}

// ---- Fireman ----

enum : int16_t { AT_WELL = 0, GOING_HOME = 1, WAITING = 2, TO_THE_FIRE = 3, THROWING = 4 };
// Each table here is one entry longer than its frames: 1 to 16 makes 16 frames in 17 entries, and
// kIdle2 has 11 + 3 + 10 = 24 in 25. Change a run and the size must change with it.
constexpr auto kThrow = frame_runs<17>({{1, 16}});
constexpr auto kIdle0 = frame_runs<19>({hold_frame(11, 18)});
constexpr auto kIdle1 = frame_runs<21>({{11, 20}, {11, 20}});
constexpr auto kIdle2 = frame_runs<25>({{11, 1}, hold_frame(1, 3), {2, 11}});
constexpr auto kIdle3 = frame_runs<23>({hold_frame(11, 1), hold_frame(12, 1), hold_frame(13, 18),
                                        hold_frame(12, 1), hold_frame(11, 1)});
const std::array<FrameTable, 4> kFiremanIdles = {kIdle0, kIdle1, kIdle2, kIdle3};
constexpr auto kFiremanDeath = frame_runs<55>({{1, 24}, hold_frame(24, 30)});
constexpr int32_t kStandingSprite = 395, kIdleBase = 384, kThrowBase = 249, kThrowEnd = 257;
constexpr int32_t SOUND_THROW = 222, SOUND_FIRE_OUT = 220, kThrowSoundIndex = 5;

void fireman_dies_on_the_way(Chimp& c) {
    lie_dead(c);
}

// A fire of his team he can reach becomes his target, the walk to it still to order.
bool look_for_fire(int32_t row, Chimp& c) {
    // Row 0 stands for no structure, so a zero result leaves the fireman's state untouched and the
    // caller chooses what he does next.
    const int32_t fire = structure_table.find_nearest_burning_structure(row);
    if (fire == 0) return false;
    // For a fireman target_chimp holds a structure row, not a chimp row. The serial kept beside it
    // lets target_burns and put_out notice that the row has since passed to another building.
    c.target_chimp = int16_t(fire);
    c.target_serial = structure_table.serial(fire);
    // In the walking states rest_mode 1 means the walk is still to be ordered; the state function
    // clears it once chimp_move_to succeeds.
    c.rest_mode = 1;
    c.ai_status = TO_THE_FIRE;
    return true;
}

bool target_burns(const Chimp& c) {
    return structure_table.matches(c.target_chimp, c.target_serial) &&
           structure_table.is_burning(c.target_chimp);
}

void head_home(Chimp& c) {
    c.ai_status = GOING_HOME;
    c.rest_mode = 1;
    c.target_chimp = 0;
}

// Orders the walk once, then waits on later updates until he has settled at work_x, work_y. Only
// on arrival does he look for another fire, so a fireman on his way back does not turn round.
void going_home(int32_t row, Chimp& c) {
    c.gfx_base = kRunWalk;
    c.anim_mode = 16;
    c.extra_steps = 1;
    if (c.rest_mode) {
        // With no way home he dies on the spot. The return matters: falling through to the code
        // below could replace his dead state with WAITING.
        if (!chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0)) {
            fireman_dies_on_the_way(c);
            return;
        }
        c.rest_mode = 0;
        c.target_chimp = 0;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    // look_for_fire sets TO_THE_FIRE itself, so WAITING is written only when it found nothing.
    if (!look_for_fire(row, c)) c.ai_status = WAITING;
}

void waiting(int32_t row, Chimp& c) {
    c.anim_mode = 0;
    c.gfx_base = kPlainWalk;
    c.frame_delay = 8;
    // A fire is looked for only when an idle animation has run out, so he may finish up to 24
    // frames of fidgeting before he reacts. The mask keeps the index within the four tables even
    // for a bad value: -1 & 3 is 3.
    if (play_sequence(c, kFiremanIdles[size_t(c.idle_anim & 3)], kIdleBase, kStandingSprite, 1))
        return;
    // Steps through 0, 1, 2, 3 and back to 0; a value outside that range also restarts at 0.
    c.idle_anim = int16_t(c.idle_anim >= 3 || c.idle_anim < 0 ? 0 : c.idle_anim + 1);
    c.anim_frame_no = 0;
    look_for_fire(row, c);
}

// Works in two phases. With rest_mode set it orders the walk to the building's access tile; with
// it clear it waits for him to settle, then throws or looks for another fire.
void to_the_fire(int32_t row, Chimp& c) {
    c.extra_steps = 0;
    c.anim_mode = 16;
    c.gfx_base = kPlainWalk;
    if (c.rest_mode) {
        if (target_burns(c)) {
            const Structure& s = structure_table[c.target_chimp];
            if (chimp_table.chimp_move_to(row, s.access_x, s.access_y, 0)) {
                c.rest_mode = 0;
                return;
            }
        }
        // Reached when the target no longer burns or cannot be walked to. A new fire leaves
        // rest_mode at 1, so its walk is ordered on the next update.
        if (!look_for_fire(row, c)) head_home(c);
        return;
    }
    // The fire went out or the building fell while he ran: he stops where he is.
    if (!target_burns(c)) chimp_table.stop_chimp_path(row);
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    if (target_burns(c)) {
        c.ai_status = THROWING;
    } else {
        // Asks for a new order without choosing one here: the next update finds the old target
        // out, then searches for another fire or sends him home.
        c.rest_mode = 1;
    }
}

// One throw puts the whole building out, and every other part of it.
void put_out(const Chimp& c) {
    const int32_t target = c.target_chimp;
    // The building may have fallen during the throw and its row been reused, so the serial is
    // checked again before anything is extinguished.
    if (!structure_table.matches(target, c.target_serial)) return;
    structure_table.extinguish_structure(target);
    const Structure& s = structure_table[target];
    fx_manager.play_fx_at(SOUND_FIRE_OUT, s.tile_x, s.tile_y);
    // Group 0 means the building has no other parts. Without this return, each live structure with
    // group 0 would be put out too.
    if (s.group == 0) return;
    for (int32_t r = 1; r < structure_table.row_limit; ++r) {
        if (r != target && structure_table.is_live(r) && structure_table[r].group == s.group)
            structure_table.extinguish_structure(r);
    }
}

void throwing(Chimp& c) {
    c.anim_mode = 0;
    c.frame_delay = 3;
    const bool more = play_sequence(c, kThrow, kThrowBase, kThrowEnd, 8);
    // frame_advanced is needed because a frame lasts several updates; without it the sound would
    // start again on each of them. The fire itself goes out later, when the whole sequence has
    // ended.
    if (c.anim_frame_no == kThrowSoundIndex && c.frame_advanced) play_at_chimp(c, SOUND_THROW);
    if (more) return;
    c.anim_frame_no = 0;
    put_out(c);
    head_home(c);
}

void fireman_dying(Chimp& c) {
    // He falls one of three ways and leaves no corpse.
    const int32_t s = c.ai_status;
    // The three falls lie 24 sprites apart (404, 428, 452), matching the 24 drawn frames of
    // kFiremanDeath, and base + 24 is the first sprite after each.
    const int32_t base = s == AI_STATUS_DYING ? 404 : s == 113 ? 428 : 452;
    if (!play_death(c, kFiremanDeath, base, base + 24, 2)) c.status = CHIMP_STATUS_REMOVE;
}

// ---- Ghost ----

enum : int16_t { APPEARING = 0, HAUNTING = 1, VANISHING = 2 };
constexpr int8_t kGhostSeen = 22;
// Added to kGhostSeen, these offsets give shades 22 to 26. Neighbouring steps differ by one at
// most, also from the last entry back to the first, so the ghost never jumps in brightness.
constexpr std::array<int8_t, 100> kFlicker = [] {
    std::array<int8_t, 100> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int8_t(i < 5    ? 0
                      : i < 10 ? 1
                      : i < 40 ? 2
                      : i < 50 ? 1
                      : i < 55 ? 2
                      : i < 60 ? 3
                      : i < 90 ? 4
                      : i < 93 ? 3
                      : i < 97 ? 2
                               : 1);
    return t;
}();
constexpr int32_t SOUND_GHOST = 60;
constexpr uint32_t kGhostSoundGapMs = 30000;

// With rest_mode set it picks the next defence after target_object and orders the walk; once
// settled it sets rest_mode again. If there is none, it stays put flickering and searches again on
// a later update.
void haunting(int32_t row, Chimp& c) {
    c.gfx_base = kPlainWalk;
    c.anim_mode = 16;
    c.base_move_delay = 2;
    if (c.rest_mode) {
        c.rest_mode = 0;
        const int32_t next = structure_table.find_next_reachable_defence(c.player, c.tile_x,
                                                                         c.tile_y, c.target_object);
        c.target_object = int16_t(next);
        if (next != 0) {
            const Structure& s = structure_table[next];
            chimp_table.chimp_move_to(row, s.rally_x, s.rally_y, 0);
            // The pause is not kept per ghost, so several ghosts share one gap of 30 seconds. It
            // is asked only when a new walk begins.
            if (ghost_sound_pause.due(kGhostSoundGapMs)) play_at_chimp(c, SOUND_GHOST);
        }
    }
    // A counter read back from a save may hold anything: the flicker keeps to its table.
    c.state_counter = int16_t((uint16_t(c.state_counter) + 1) % kFlicker.size());
    c.shade = int8_t(std::min(kGhostSeen + kFlicker[size_t(c.state_counter)], 32));
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    c.rest_mode = 1;
}

}  // namespace

// Status 0 plans the panic run, AI_STATUS_WANDER runs it until the path ends, the dying range
// plays the burning, and the dead state fades him. Any other status stops him and starts over at
// 0.
void update_burning_man() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.extra_steps = 0;
    c.player = 0;
    c.colour = 0;
    // Set from the first update, while he still runs. target_chimp_lost counts a dying chimp as
    // lost, so shooters give him up as a target.
    c.dying = 1;
    c.behaviour_52 = 0;  // no one selects a burning man
    switch (c.ai_status) {
        case 0:
            c.anim_mode = 0;
            c.gfx_no = c.draw_facing + 1;
            if (!chimp_table.plan_chimp_path(row, kPanicRunClass, 0, 0)) {
                burn_down_now(row, c);
                return;
            }
            c.ai_status = AI_STATUS_WANDER;
            chimp_table.cut_chimp_path(row, kRunCutShort);
            return;
        case AI_STATUS_WANDER:
            c.base_move_delay = 2;
            c.gfx_base = kPlainWalk;
            c.anim_mode = 16;
            if (chimp_table.chimp_step_idle(row)) {
                c.anim_frame_no = 0;
                c.idle_anim = 0;
                c.ai_status = kBurnsDown;
            }
            return;
        case AI_STATUS_DEAD:
            fade_as_corpse(c);
            return;
        default:
            break;
    }
    if (c.ai_status >= AI_STATUS_DYING && c.ai_status <= kBurnsDown) {
        c.frame_delay = 3;
        if (play_sequence(c, kBurningDown, kBurningBase, kBurningBase, 8)) return;
        lie_dead(c);
        return;
    }
    c.ai_status = 0;
    chimp_table.stop_chimp_path(row);
}

void update_fireman() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.braves_fire = 1;  // he walks into fire
    mark_worker_present(row);
    switch (c.ai_status) {
        case AT_WELL:
            c.anim_mode = 0;
            c.gfx_no = kStandingSprite;
            // He stays at his post until he has faded in and an order is pending; clearing the
            // flag makes that order count once.
            if (fading_in(c) || !c.order_pending) return;
            c.order_pending = 0;
            head_home(c);
            return;
        case GOING_HOME:
            going_home(row, c);
            return;
        case WAITING:
            waiting(row, c);
            return;
        case TO_THE_FIRE:
            to_the_fire(row, c);
            return;
        case THROWING:
            throwing(c);
            return;
        case AI_STATUS_IN_PASSAGE:
            c.extra_steps = 0;
            c.anim_mode = 0;
            c.gfx_base = kPlainWalk;
            return;
        case AI_STATUS_CHANGE_TYPE:
            door_fade(row, c);
            return;
        case AI_STATUS_DEAD:
            fade_as_corpse(c);
            return;
        default:
            break;
    }
    // Tested after the switch, so the dying statuses get here and any unknown one falls through to
    // a fresh walk home.
    if (falling(c)) {
        fireman_dying(c);
        return;
    }
    head_home(c);
    chimp_table.stop_chimp_path(row);
}

void update_ghost() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.extra_steps = 0;
    // Counted on every update, so it has to stay ahead of the switch, whose cases return early.
    ++owner_record(c).non_population;
    c.fighter = 0;
    c.colour = 0;
    switch (c.ai_status) {
        case APPEARING:
            // Shade counts down as the ghost grows visible. From 32 it takes eleven updates to
            // reach 21, and haunting then sets the shade from its table.
            if (--c.shade >= kGhostSeen) return;
            c.ai_status = HAUNTING;
            c.rest_mode = 1;
            c.state_counter = 0;
            return;
        case HAUNTING:
            haunting(row, c);
            return;
        case VANISHING:
            // The reverse count: from shade 26 six updates reach 32, and the seventh pins it there
            // and removes the ghost.
            if (++c.shade <= 32) return;
            c.shade = 32;
            c.status = CHIMP_STATUS_REMOVE;
            return;
        case AI_STATUS_STRIKE:
            // The ghost never fights: met by an enemy, it vanishes.
            c.gfx_base = kPlainWalk;
            c.anim_mode = 16;
            c.ai_status = VANISHING;
            return;
        case AI_STATUS_IN_PASSAGE:
            c.anim_mode = 0;
            c.gfx_base = kPlainWalk;
            return;
        default:
            c.ai_status = APPEARING;
            chimp_table.stop_chimp_path(row);
    }
}
