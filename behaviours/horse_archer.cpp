// The horse archer: a mounted bowman hired for gold, drawn as a horse with its rider over it.
// He shoots from the saddle at the gallop, the rider turned to his target while the horse runs
// on along its route, or standing when he has reached his place.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/soldier_states.h"
#include "structures/frame_runs.h"
#include "structures/structure_table.h"
#include "world/fly_record.h"
#include "world/fly_table.h"
#include "world/world_map.h"

namespace {

// These values share ai_status with the common AI_STATUS_* states, and update_horse_archer
// switches over both. DECIDE picks what to do, and the other two lead back to it or are replaced
// by an order.
enum : int16_t { DECIDE = 0, IDLE = 1, STANDING_SHOT = 4 };
// The shot runs in shoot_mode, apart from ai_status, so it can go on while he walks: draw, aim,
// loose, then none. The three live values must stay next to each other, because horse_archer_shoot
// tests them as a range.
enum : int16_t { SHOT_NONE = 0, SHOT_DRAW = 4, SHOT_AIM = 5, SHOT_LOOSE = 6 };
constexpr int16_t TARGET_POINT = 5, TARGET_STRUCTURE = 9;
constexpr int16_t kRiderSet = 194;
constexpr int16_t kIdleActivity = 10;
constexpr int32_t kReach = 432;  // pixels
constexpr int16_t kLookEvery = 100;
// An arrow leaves only when this frame shows, so it has to appear in kLoose. It is the sixth entry
// there, after 22 to 26, and appears once.
constexpr int32_t kLooseFrame = 27;
constexpr int32_t kRiderLift = 45, kTargetLift = 26, kArrowLift = 30, kPointFlight = 200;
constexpr int32_t kFrameWrap = 99;
constexpr int32_t kHorseStands = 337, kRiderShoots = 329;
constexpr int32_t SOUND_ARROW = 5, SOUND_SWISH = 145, SOUND_CLANG = 65, SOUND_HORSE_DIES = 90,
                  SOUND_HORSE_FALLS = 91;

constexpr auto kDraw = counted<20>(1, 20);
constexpr std::array<int8_t, 2> kAim = {21, 21};
// Runs include both ends, so the length is 9 + 1 + 3 + 4 = 17. Change a run and the template
// number must follow.
constexpr auto kLoose =
    open_frame_runs<17>({{22, 30}, hold_frame(30, 1), hold_frame(31, 3), hold_frame(32, 4)});

// Runs that meet show their shared frame again. The rider plays 1 2 3 4 4 4 5 6 6 7 8 9 9 9 10 11
// 11 12, which makes the 18 entries.
constexpr auto kRiderStrike = open_frame_runs<18>(
    {{1, 4}, hold_frame(4, 1), {4, 6}, {6, 9}, hold_frame(9, 1), {9, 11}, {11, 12}});
// The horse repeats frames 6, 7, 8, 9. With 192 entries the table far outlasts the rider's 18, so
// the horse has a frame for the whole strike.
constexpr auto make_horse_stamp() {
    std::array<int8_t, 192> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int8_t(6 + i % 4);
    return t;
}
constexpr auto kHorseStamp = make_horse_stamp();
constexpr int32_t kStrikeBase = 121;
// These are values of the counter anim_frame_no, not picture frames from kRiderStrike. The last,
// 16, still falls within its 18 entries.
constexpr std::array<int32_t, 2> kSwingFrames = {4, 13}, kClangFrames = {5, 14},
                                 kHurtFrames = {7, 16};

// The shared soldier routines are handed this record. Its blow entry names the same table and base
// that strike() plays here, so change the two together.
const SoldierLooks kHorseArcher = {
    .type = CHIMP_HORSE_ARCHER,
    .group = 11,
    .last_state = AI_STATUS_ROUTE_HOP,
    .wait_step = -1,
    .dig_step = -1,
    .fill_step = -1,
    .ranged = true,
    .resets_idle_anim = false,
    .walks_while_fading = false,
    .gait = SoldierGait::mounted,
    .wall_check = WallCheck::on_arrival,
    .fills_under_task = false,
    .climb_sprite = 0,
    .dig_base = 0,
    .blow = {kRiderStrike, kStrikeBase, 3, 15, 2, 1, 4},
    .death = {640, 616, 616, 0},
    .walk_cycle = 8,
    .gate_only_at_walls = true,
    .gather_penalty = 2,
    .ditch_order = DitchOrder::kept,
};

// A run may also count down, as {20, 19} and {23, 12} do. The length is 29 + 20 + 2 + 6 + 2 + 12 =
// 71.
constexpr auto kIdle = open_frame_runs<71>(
    {hold_frame(1, 29), {2, 21}, {20, 19}, {19, 24}, hold_frame(24, 2), {23, 12}});
constexpr int32_t kIdleBase = 592;
constexpr auto kThrownDeath = counted_then_held<73>(26);
// The first pictures, 640, 616 and 616, stand in the same order as in the death entry of
// kHorseArcher.
const std::array<DeathPose, 3> kDeaths = {{
    {kThrownDeath, 640, 666, 2},
    {kStandardDeath, 616, 640, 2},
    {kStandardDeath, 616, 640, 2},
}};

bool at_any(const Chimp& c, const std::array<int32_t, 2>& frames) {
    return c.anim_frame_no == frames[0] || c.anim_frame_no == frames[1];
}

bool armed(int32_t type) {
    return type == CHIMP_SPEARMAN || type == CHIMP_PIKEMAN || type == CHIMP_LORD ||
           type == CHIMP_MACEMAN || type == CHIMP_SWORDSMAN || type == CHIMP_KNIGHT;
}

// The serial is compared because a row can pass to another chimp while the shot is being prepared.
// The row is indexed unchecked, so callers test valid_row first.
bool shot_chimp_lost(const Chimp& c) {
    const Chimp& t = chimp_table[c.shot_target];
    return t.status != CHIMP_STATUS_ALIVE || t.serial != c.shot_target_serial || t.dying;
}

// The rider turns to his target at once; the horse keeps its heading.
void turn_rider(int32_t row, Chimp& c) {
    // The face calls work on c.facing, so the heading is kept here, the result is copied to
    // rider_facing, and the heading is put back.
    const int16_t heading = c.facing;
    if (c.target_type == TARGET_STRUCTURE && structure_table.is_row(c.target_object)) {
        chimp_table.face_tile(row, structure_table.tile_x(c.target_object),
                              structure_table.tile_y(c.target_object));
    } else if (c.target_type == TARGET_POINT || c.shot_target == -2) {
        // The aim is in pixels, eight to a tile: aim_x 804 gives tile 100.
        chimp_table.face_tile(row, c.aim_x / 8, c.aim_y / 8);
    } else {
        chimp_table.face_chimp(row, c.shot_target);
    }
    c.rider_facing = c.facing;
    c.facing = heading;
}

// Only a standing shot goes back to DECIDE. A rider keeps his walking state and may start another
// shot at a later look.
void end_shot(Chimp& c) {
    c.anim_frame_no = 0;
    if (c.ai_status == STANDING_SHOT) c.ai_status = DECIDE;
    c.shoot_mode = SHOT_NONE;
}

// The aim is taken: on at a live target, or at the next one there is.
void aim_taken(int32_t row, Chimp& c) {
    c.anim_frame_no = 0;
    // A negative target means there is no chimp to follow, so the aim already set is used as it
    // is.
    if (c.shot_target < 0) {
        c.shoot_mode = SHOT_LOOSE;
        return;
    }
    if (ChimpTable::valid_row(c.shot_target) && !shot_chimp_lost(c)) {
        const Chimp& t = chimp_table[c.shot_target];
        // The target may have moved during the draw, so the aim is taken afresh from where it is
        // now.
        c.aim_x = t.pixel_x;
        c.aim_y = t.pixel_y;
        c.aim_z = int16_t(t.z + t.jump);
        c.shoot_mode = SHOT_LOOSE;
        return;
    }
    // If another target is found, the mode stays SHOT_AIM with the counter at 0, so the short aim
    // plays again without a new draw.
    if (!chimp_table.chimp_ranged_attack(row)) end_shot(c);
}

void loose(int32_t row, Chimp& c) {
    soldier::shoot_now(c) = 0;
    if (ChimpTable::valid_row(c.shot_target)) {
        const Chimp& t = chimp_table[c.shot_target];
        const int32_t line =
            fly_table.check_line_of_flight(c.pixel_x, c.pixel_y, c.z + c.jump + kRiderLift,
                                           t.pixel_x, t.pixel_y, t.z + t.jump + kTargetLift);
        // A line of 0 or less counts as blocked. He then seeks another target and goes back to
        // aiming, and no arrow leaves this time.
        if (line <= 0 || shot_chimp_lost(c)) {
            if (!chimp_table.chimp_ranged_attack(row)) return end_shot(c);
            c.anim_frame_no = 0;
            c.shoot_mode = SHOT_AIM;
            return;
        }
        chimp_table.aim_chimp_shot(row, c.shot_target, line);
        chimp_table.launch_fly_from_chimp(row, FLY_ARROW, c.aim_x, c.aim_y, c.aim_z + kArrowLift);
    } else {
        // With no chimp to aim at there is no line to check, so a fixed flight value and the high
        // arrow are used.
        chimp_table.aim_chimp_shot(row, -1, kPointFlight);
        chimp_table.launch_fly_from_chimp(row, FLY_HIGH_ARROW, c.aim_x, c.aim_y,
                                          c.aim_z + kArrowLift);
    }
    play_at_chimp(c, SOUND_ARROW);
    // Reached only once an arrow has left; the early returns above keep the flag.
    soldier::order_noticed(c) = 0;
}

void dress(int32_t row, Chimp& c) {
    if (c.gfx_layer2 == 0) c.gfx_layer2 = 1;
    c.default_sprite_set = kRiderSet;
    c.layer2_gm1 = kRiderSet;
    // The horse's coat goes by his row, the rider wears his owner's colour.
    c.colour = row % 8;
    c.birth_colour = c.player;
    c.layer2_colour = c.player;
}

void idle(int32_t row, Chimp& c) {
    c.frame_delay = 5;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    soldier::stance_active(c) = 1;
    // Asked before the sequence plays, so an arriving order ends the idling even with frames left.
    const bool cut = target_order_arrived(c);
    if (play_sequence(c, kIdle, kIdleBase, kIdleBase + 1, 1) && !cut) {
        c.gfx_layer2 = c.gfx_no;
        return;
    }
    soldier_animation_over(row);
}

void decide(int32_t row, Chimp& c) {
    c.extra_steps = 0;
    Decision d = soldier_decide(row, kHorseArcher);
    // The search runs only when the shared decision leaves the choice to him and the enemy is
    // nearer than 432; at exactly 432 he does not look.
    if (d == Decision::own && c.enemyD < kReach && chimp_table.chimp_ranged_attack(row))
        d = Decision::shoot;
    if (d == Decision::shoot) {
        soldier_take_aim(row);
        // He has no walk to a firing place of his own: he rides there and decides again on
        // arrival, or, with no way there, shoots from where he stands.
        if (c.ai_status == AI_STATUS_TO_FIRING_POSITION)
            c.ai_status = chimp_table.chimp_is_settled(row) ? int16_t(STANDING_SHOT)
                                                            : int16_t(AI_STATUS_WALK);
        if (c.ai_status == STANDING_SHOT) c.shoot_mode = SHOT_DRAW;
    } else if (d == Decision::own) {
        c.ai_status = IDLE;
        c.anim_frame_no = 0;
    }
}

void ride(int32_t row, Chimp& c) {
    // The timer counts only while he is on the move, and the look comes on the 101st count. A shot
    // already under way is left alone.
    if (!chimp_table.chimp_is_settled(row) && ++c.ride_timer > kLookEvery) {
        c.ride_timer = 0;
        if (c.shoot_mode == SHOT_NONE && c.enemyD < kReach && chimp_table.chimp_ranged_attack(row))
            c.shoot_mode = SHOT_DRAW;
    }
    if (const Tribe* t = tribe_table.in_use(c.tribe); t && t->route_mode)
        soldier::stance_active(c) = 1;
    soldier_walk(row, kHorseArcher);
    // The walk may have changed his state. The shot is then dropped, so that it does not carry
    // over into the new one.
    if (c.ai_status != AI_STATUS_WALK) {
        c.shoot_mode = SHOT_NONE;
        return;
    }
    // Comes after the walk, so the shooting rider's picture is the one left in the second layer.
    horse_archer_shoot(row);
}

// Both layers play their tables; the strike ends with the rider's.
void strike(int32_t row, Chimp& c) {
    c.frame_delay = 3;
    c.anim_mode = 0;
    // Without frame_advanced a sound would start again on each update that the same frame stays
    // up.
    if (c.frame_advanced && ChimpTable::valid_row(c.fight_target)) {
        if (at_any(c, kSwingFrames)) play_at_chimp(c, SOUND_SWISH);
        if (at_any(c, kClangFrames) && armed(chimp_table[c.fight_target].type))
            play_at_chimp(c, SOUND_CLANG);
        if (at_any(c, kHurtFrames)) chimp_table.play_chimp_hurt_sound(c.fight_target);
    }
    const int32_t horse = frame_at(kHorseStamp, c.anim_frame_no);
    if (play_sequence(c, kRiderStrike, kStrikeBase, kStrikeBase + 8, 8)) {
        // The sequence leaves the rider's picture in gfx_no. It must be moved to the second layer
        // before the horse's takes its place; horse frame 7 facing 2 gives 121 + 56 + 2 = 179.
        c.gfx_layer2 = c.gfx_no;
        c.gfx_no = kStrikeBase + 8 * horse + c.draw_facing;
        return;
    }
    c.idle_anim = int16_t(c.idle_anim == 0 ? 1 : 0);
    c.anim_frame_no = 0;
    chimp_table.resume_chimp_order_if_free(row);
}

void die(int32_t row, Chimp& c) {
    if (c.frame_advanced && c.anim_frame_no == 1) play_at_chimp(c, SOUND_HORSE_DIES);
    if (c.frame_advanced && c.anim_frame_no == 15) play_at_chimp(c, SOUND_HORSE_FALLS);
    soldier_die_posed(row, kDeaths);
    // The death pictures show horse and rider together, so both layers get the same one.
    c.gfx_layer2 = c.gfx_no;
}

// A fallen horse archer's stable place is free again, while it is his stable.
void corpse(int32_t row, Chimp& c) {
    if (!soldier_corpse(row)) return;
    // The serial must still match, since the row may by now hold another structure.
    if (c.stable != 0 && c.stable_serial != 0 &&
        structure_table.serial(c.stable) == c.stable_serial) {
        structure_table.release_attached_chimp(c.stable, row);
    }
}

}  // namespace

// Plays one step of the shot for both the standing and the riding archer. While the current table
// gives a frame above 0 it is drawn; when the table runs out, the shot moves to its next mode.
void horse_archer_shoot(int32_t row) {
    Chimp& c = chimp_table[row];
    if (c.shoot_mode < SHOT_DRAW || c.shoot_mode > SHOT_LOOSE) {
        c.shoot_mode = SHOT_NONE;
        return;
    }
    c.frame_delay = 1;
    c.fixed_facing = 0;
    // He follows his target only during the draw; aim and loose keep the last direction.
    if (c.shoot_mode == SHOT_DRAW) turn_rider(row, c);
    // The mask wraps negative results too: facing 1 with rotation 4 gives -1, which becomes 7.
    const int32_t d = (c.rider_facing - world_map.view_rotation + 2) & 7;
    if (c.anim_frame_no > kFrameWrap) c.anim_frame_no = 0;
    const FrameTable t = c.shoot_mode == SHOT_DRAW  ? FrameTable(kDraw)
                         : c.shoot_mode == SHOT_AIM ? FrameTable(kAim)
                                                    : FrameTable(kLoose);
    c.anim_frame = frame_at(t, c.anim_frame_no);
    if (c.anim_frame > 0) {
        // Only a standing horse is drawn here; on the ride its picture is left to the walk.
        if (c.ai_status == STANDING_SHOT) c.gfx_no = c.draw_facing + kHorseStands;
        // Eight directions to a frame: frame 27 in direction 3 gives 3 + 329 + 216 = 548.
        c.gfx_layer2 = d + kRiderShoots + 8 * c.anim_frame;
        // The frame_advanced test keeps it to one arrow when frame 27 lasts several updates.
        if (c.shoot_mode == SHOT_LOOSE && c.frame_advanced && c.anim_frame == kLooseFrame)
            loose(row, c);
        return;
    }
    switch (c.shoot_mode) {
        case SHOT_DRAW:
            c.anim_frame_no = 0;
            c.shoot_mode = SHOT_AIM;
            return;
        case SHOT_AIM:
            return aim_taken(row, c);
        default:
            return end_shot(c);
    }
}

void update_horse_archer() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    // A false prologue ends his update before he is dressed or any state runs.
    if (!soldier_prologue(row, kHorseArcher)) return;
    dress(row, c);
    switch (c.ai_status) {
        case DECIDE:
            return decide(row, c);
        case IDLE:
            return idle(row, c);
        case STANDING_SHOT:
            c.anim_mode = 0;
            // A standing shot always has its draw under way.
            if (c.shoot_mode == SHOT_NONE) c.shoot_mode = SHOT_DRAW;
            return horse_archer_shoot(row);
        case AI_STATUS_WALK:
            return ride(row, c);
        case AI_STATUS_GATHER:
            run_soldier_state(row, kHorseArcher);
            // The shared gather state can turn him to a standing shot, which then begins from the
            // draw.
            if (c.ai_status == STANDING_SHOT) c.shoot_mode = SHOT_DRAW;
            return;
        case AI_STATUS_STRIKE:
            return strike(row, c);
        case AI_STATUS_DEAD:
            return corpse(row, c);
        case AI_STATUS_ATTACK_TILE:
            run_soldier_state(row, kHorseArcher);
            c.gfx_layer2 = c.gfx_no;
            return;
        case AI_STATUS_ON_LADDER:
            return;
        default:
            // The upper bound is left out of the range. AI_STATUS_DEAD has its own case above and
            // does not get here.
            if (c.ai_status >= AI_STATUS_DYING && c.ai_status < AI_STATUS_LAST_DEATH)
                return die(row, c);
            run_soldier_state(row, kHorseArcher);
    }
}
