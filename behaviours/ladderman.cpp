// The ladderman: he carries a ladder to the foot of an enemy wall and then stands as the ladder,
// his tile a way up for everyone else, until he is killed or an enemy spearman throws the ladder
// down. He never fights; between jobs he idles and gathers with the engineers.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/soldier_states.h"
#include "chimps/tribe_table.h"
#include "world/world_map.h"

namespace {

enum : int16_t { DECIDE = 0, IDLE = 1, ALERT = 2, LADDER = kLadderStanding };

constexpr int32_t kNoWallNeighbour = 15;
constexpr int32_t kNear = 96, kSight = 400;  // pixels
constexpr int16_t kIdleActivity = 10;
constexpr int16_t kStandingTaller = 16, kWalkingTaller = 32;  // the ladder over his head
constexpr int32_t kLadderSound = 195, kLadderBreaks = 196;
constexpr int32_t kPoseBase = 144;    // idle and alert, one direction
constexpr int32_t kLadderBase = 161;  // the standing ladder, one frame a direction
constexpr int32_t kFallBase = 105;    // the ladder falling, eight directions
constexpr int32_t kDrawnAsLadder = -1;

const SoldierLooks kLadderman = {
    .type = CHIMP_LADDERMAN,
    .group = 0,
    .last_state = AI_STATUS_ROUTE_HOP,
    .wait_step = -1,
    .dig_step = -1,
    .fill_step = -1,
    .ranged = false,
    .resets_idle_anim = true,
    .walks_while_fading = false,
    .gait = SoldierGait::burdened,
    .wall_check = WallCheck::never,
    .fills_under_task = false,
    .climb_sprite = 0,
    .dig_base = 0,
    .blow = {},
    .death = {417, 441, 465, 0},
    .gather_point = GatherPoint::engineers,
};

constexpr auto kIdleA = spread_frames<62>(1, 16);
constexpr auto kIdleB = spread_frames<72>(1, 16);
constexpr auto kAlertA = counted<16>(1, 16);
constexpr auto kAlertB = spread_frames<32>(1, 16);
constexpr auto kFall = counted_then_held<30>(7);

bool standing_state(int16_t s) {
    return s == DECIDE || s == IDLE || s == ALERT;
}

bool walking_state(int16_t s) {
    return s == AI_STATUS_WALK || s == AI_STATUS_SIEGE_WALK || s == AI_STATUS_GATHER ||
           s == AI_STATUS_ROUTE_HOP;
}

void ladderman_decide(int32_t row, Chimp& c) {
    if (soldier_decide(row, kLadderman) != Decision::own) return;
    c.anim_frame_no = 0;
    if (tribe_leaving_map(c)) {
        c.ai_status = AI_STATUS_DEAD;
        c.state_counter = 0;
        return;
    }
    c.ai_status = (c.enemyD > kSight || c.enemyD <= kNear) ? IDLE : ALERT;
}

void ladderman_pose(int32_t row, Chimp& c, FrameTable t) {
    c.frame_delay = 5;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    if (play_sequence(c, t, kPoseBase, kPoseBase + 1, 1)) return;
    soldier_animation_over(row);
}

// At the foot of the wall he raises the ladder against the first plain wall tile beside him;
// with none he just stands there.
void carry_ladder(int32_t row, Chimp& c) {
    set_soldier_walk_fields(c, kLadderman);
    if (!chimp_table.chimp_is_settled(row)) return;
    c.extra_steps = 0;
    c.anim_frame_no = 0;
    c.ai_status = LADDER;
    const int32_t d = world_map.first_wall_neighbour_dir(c.tile_x, c.tile_y);
    if (d == kNoWallNeighbour || d < 0 || d > 7) {
        c.ai_status = IDLE;
        return;
    }
    c.facing = int16_t(d);
    block_chimp_tile(row);
    play_at_chimp(c, kLadderSound);
}

void hold_ladder(Chimp& c) {
    c.seated = 0;
    c.anim_mode = 0;
    c.ladder_word_100 = kDrawnAsLadder;
    c.gfx_no = c.draw_facing + kLadderBase;
}

void fall_with_ladder(Chimp& c) {
    c.frame_delay = 2;
    c.anim_mode = 0;
    if (c.frame_advanced && c.anim_frame_no == 1) play_at_chimp(c, kLadderBreaks);
    if (play_sequence(c, kFall, kFallBase, kFallBase + 7 * 8, 8)) return;
    c.ai_status = AI_STATUS_DEAD;
    c.state_counter = 0;
}

// The corpse fades and goes; a ladder carrier's death is nobody's kill.
void ladderman_corpse(Chimp& c) {
    if (c.shade < 32) ++c.shade;
    if (++c.state_counter > 32) c.status = CHIMP_STATUS_REMOVE;
}

}  // namespace

void update_ladderman() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.sprite_height = ChimpTable::sprite_set_height(c.sprite_set);
    if (standing_state(c.ai_status)) c.sprite_height = int16_t(c.sprite_height + kStandingTaller);
    if (walking_state(c.ai_status)) c.sprite_height = int16_t(c.sprite_height + kWalkingTaller);
    if (!soldier_prologue(row, kLadderman)) return;
    c.colour = c.player;
    // Off his ladder in any way, killed or thrown down, the tile is free again.
    if (c.tile_blocked && c.ai_status != LADDER) unblock_chimp_tile(row);
    switch (c.ai_status) {
        case DECIDE:
            return ladderman_decide(row, c);
        case IDLE:
            return ladderman_pose(row, c, (row & 1) ? FrameTable(kIdleB) : FrameTable(kIdleA));
        case ALERT:
            return ladderman_pose(row, c, (row & 1) ? FrameTable(kAlertB) : FrameTable(kAlertA));
        case LADDER:
            return hold_ladder(c);
        case AI_STATUS_SIEGE_WALK:
            return carry_ladder(row, c);
        case AI_STATUS_PUSHED_OFF:
            return fall_with_ladder(c);
        case AI_STATUS_DEAD:
            return ladderman_corpse(c);
        case AI_STATUS_WALK:
        case AI_STATUS_GATHER:
        case AI_STATUS_IN_PASSAGE:
        case AI_STATUS_CHANGE_TYPE:
        case AI_STATUS_ROUTE_HOP:
            run_soldier_state(row, kLadderman);
            return;
        default:
            if (c.ai_status >= AI_STATUS_DYING && c.ai_status < AI_STATUS_LAST_DEATH)
                run_soldier_state(row, kLadderman);
    }
}
