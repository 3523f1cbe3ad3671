// The mounted knight: a sword fighter on the soldiers' shared steps, drawn as a horse with its
// rider over it, who swings twice in each strike, never digs or climbs ladders, and holds a
// place in the stables he rode out of until he falls.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/soldier_states.h"
#include "structures/structure_table.h"

namespace {

enum : int16_t { DECIDE = 0, IDLE = 1, WAIT = 3 };

constexpr int16_t kRiderSet = 110;  // the rider's sprite set, drawn as the second layer
constexpr int16_t kIdleActivity = 10;
constexpr int32_t kSwishSound = 145, kClangSound = 65, kHorseDies = 90, kHorseFalls = 91;
constexpr int32_t kHorseFallFrame = 15;

// The standing and fighting sprites of the two layers: horse and rider, eight directions each
// from their base, the deaths in one direction.
constexpr int32_t kHorsePoseBase = 257, kRiderPoseBase = 257, kRiderStrikeBase = 385;
constexpr int32_t kHorseDeathBase = 385, kHorseOtherDeathBase = 409;
constexpr int32_t kRiderDeathBase = 481, kRiderOtherDeathBase = 505;

constexpr auto kHorseIdle = spread_frames<117>(1, 16);
constexpr auto kRiderIdleA = spread_frames<101>(1, 16);
constexpr auto kRiderIdleB = spread_frames<104>(1, 16);
// Waiting: the rider lifts his lance and holds it (1..4, 4 held, back down), the horse paws.
constexpr std::array<int8_t, 22> kRiderWait = {1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4,
                                               4, 4, 4, 4, 4, 4, 4, 4, 3, 2, 1};
constexpr std::array<int8_t, 18> kHorseWait = {1, 1, 2, 2, 3, 3, 4, 4, 5,
                                               5, 6, 6, 7, 7, 8, 8, 9, 9};
constexpr std::array<int8_t, 18> kRiderStrikeA = {1, 2, 3, 4, 4, 4,  5,  6,  6,
                                                  7, 8, 9, 9, 9, 10, 11, 11, 12};
constexpr std::array<int8_t, 20> kRiderStrikeB = {1, 1, 3, 5, 5,  5,  4, 3, 2, 1,
                                                  6, 6, 6, 8, 10, 10, 9, 8, 7, 6};
constexpr std::array<int8_t, 20> kHorseStamp = {6, 7, 8, 9, 6, 7, 8, 9, 6, 7,
                                                8, 9, 6, 7, 8, 9, 6, 7, 8, 9};
constexpr std::array<int32_t, 2> kSwingFrames = {4, 13};
constexpr std::array<int32_t, 2> kClangFrames = {5, 14};
constexpr std::array<int32_t, 2> kHurtFrames = {7, 16};

const SoldierLooks kKnight = {
    .type = CHIMP_KNIGHT,
    .group = 6,
    .last_state = AI_STATUS_ROUTE_HOP,
    .wait_step = WAIT,
    .dig_step = -1,
    .fill_step = -1,
    .ranged = false,
    .resets_idle_anim = false,
    .walks_while_fading = false,
    .gait = SoldierGait::knight,
    .wall_check = WallCheck::on_arrival,
    .fills_under_task = false,
    .climb_sprite = 0,
    .dig_base = 0,
    .blow = {kRiderStrikeA, kRiderStrikeBase, 3, 15, 10, 6, 70},
    .death = {kHorseDeathBase, kHorseOtherDeathBase, kHorseOtherDeathBase, 0},
    // The knights stand with the swordsmen and count at their point too.
    .also_counted = 5,
    .gate_only_at_walls = true,
};

// Both layers show the owner's colour; the rider is drawn from his own set.
void dress(Chimp& c) {
    c.default_sprite_set = kRiderSet;
    c.layer2_gm1 = kRiderSet;
    if (c.gfx_layer2 == 0) c.gfx_layer2 = 1;
    c.colour = c.player;
    c.birth_colour = c.player;
    c.layer2_colour = c.player;
}

// One tick of a two-layer pose: false once either table has ended.
bool play_layers(Chimp& c, FrameTable horse, int32_t horse_base, FrameTable rider,
                 int32_t rider_base) {
    c.anim_mode = 0;
    const int32_t h = frame_at(horse, c.anim_frame_no);
    const int32_t r = frame_at(rider, c.anim_frame_no);
    if (h <= 0 || r <= 0) {
        chimp_anim_done = 1;
        return false;
    }
    c.anim_frame = r;
    c.gfx_no = horse_base + h * 8 + c.draw_facing;
    c.gfx_layer2 = rider_base + r * 8 + c.draw_facing;
    return true;
}

void knight_idle(int32_t row, Chimp& c) {
    c.frame_delay = 5;
    c.activity = kIdleActivity;
    soldier::stance_active(c) = 1;
    const FrameTable rider = (row & 1) ? FrameTable(kRiderIdleB) : FrameTable(kRiderIdleA);
    if (play_layers(c, kHorseIdle, kHorsePoseBase, rider, kRiderPoseBase)) return;
    soldier_animation_over(row);
}

void knight_wait(int32_t row, Chimp& c) {
    soldier_wait(row, 8);
    c.activity = kIdleActivity;
    soldier::stance_active(c) = 1;
    if (play_layers(c, kHorseWait, kHorsePoseBase, kRiderWait, kRiderPoseBase)) return;
    soldier_animation_over(row);
}

bool at_any(const Chimp& c, const std::array<int32_t, 2>& frames) {
    return c.anim_frame_no == frames[0] || c.anim_frame_no == frames[1];
}

// Each strike is two blows: each swishes, rings on an armed enemy and hurts him.
void knight_strike(int32_t row, Chimp& c) {
    c.frame_delay = 3;
    if (c.fight_target && c.frame_advanced && ChimpTable::valid_row(c.fight_target)) {
        if (at_any(c, kSwingFrames)) play_at_chimp(c, kSwishSound);
        if (at_any(c, kClangFrames) && is_armed_fighter(chimp_table[c.fight_target].type))
            play_at_chimp(c, kClangSound);
        if (at_any(c, kHurtFrames)) chimp_table.play_chimp_hurt_sound(c.fight_target);
    }
    const FrameTable rider = (row & 1) ? FrameTable(kRiderStrikeB) : FrameTable(kRiderStrikeA);
    if (play_layers(c, kHorseStamp, kHorsePoseBase, rider, kRiderStrikeBase)) return;
    c.idle_anim = int16_t(c.idle_anim == 0 ? 1 : 0);
    c.anim_frame_no = 0;
    chimp_table.resume_chimp_order_if_free(row);
}

// At a wall only the rider swings; the horse stands.
void knight_hit_tile(int32_t row, Chimp& c) {
    run_soldier_state(row, kKnight);
    c.gfx_layer2 = c.gfx_no;
    c.gfx_no = kHorsePoseBase + 8 + c.draw_facing;
}

void knight_die(Chimp& c) {
    const bool standard = c.ai_status == AI_STATUS_DYING;
    c.facing = 0;
    c.frame_delay = 2;
    if (c.frame_advanced && c.anim_frame_no == 1) play_at_chimp(c, kHorseDies);
    if (c.frame_advanced && c.anim_frame_no == kHorseFallFrame) play_at_chimp(c, kHorseFalls);
    const int32_t horse = standard ? kHorseDeathBase : kHorseOtherDeathBase;
    const int32_t rider = standard ? kRiderDeathBase : kRiderOtherDeathBase;
    const bool playing = play_sequence(c, kStandardDeath, horse, horse + 24, 1);
    c.gfx_layer2 = rider + (playing ? c.anim_frame : 24);
    if (playing) return;
    c.ai_status = AI_STATUS_DEAD;
    c.state_counter = 0;
}

// A fallen knight's horse is gone: his stable place is free again, while it is his stable.
void knight_corpse(int32_t row, Chimp& c) {
    if (!soldier_corpse(row)) return;
    if (c.stable != 0 && c.stable_serial != 0 &&
        structure_table.serial(c.stable) == c.stable_serial) {
        structure_table.release_attached_chimp(c.stable, row);
    }
}

}  // namespace

void update_knight() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (!soldier_prologue(row, kKnight)) return;
    dress(c);
    switch (c.ai_status) {
        case DECIDE:
            if (soldier_decide(row, kKnight) == Decision::own) {
                c.ai_status = IDLE;
                c.anim_frame_no = 0;
            }
            return;
        case IDLE:
            return knight_idle(row, c);
        case WAIT:
            return knight_wait(row, c);
        case AI_STATUS_STRIKE:
            return knight_strike(row, c);
        case AI_STATUS_ATTACK_TILE:
            return knight_hit_tile(row, c);
        case AI_STATUS_DEAD:
            return knight_corpse(row, c);
        default:
            if (c.ai_status >= AI_STATUS_DYING && c.ai_status < AI_STATUS_LAST_DEATH)
                return knight_die(c);
            run_soldier_state(row, kKnight);
    }
}
