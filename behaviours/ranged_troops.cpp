// The archer and the crossbowman: they shoot what they are told to or what comes in range, in a
// cycle of taking up the bow, aiming and loosing; the archer sits down when nothing happens and
// lights his arrows at a brazier. The crossbowman's bow is slower, and he neither digs nor waits.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/fire_cycle.h"
#include "behaviours/soldier_states.h"
#include "net/net_session.h"
#include "world/fly_record.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// Runs one archer or one crossbowman for one tick. Each update function calls the shared prologue,
// then the fire cycle, and either may use up the tick; only then does the switch on ai_status
// choose a pose, a walk, a strike or a shared soldier state. The constant tables give the frames
// and settings that the shared routines read, so the two troops differ mostly in data. An ended or
// interrupted animation leads back to a decision, directly or through a shared routine, and
// idle_anim remembers which sitting or striking animation comes next.
constexpr int16_t DECIDE = 0;
// The numbers overlap between the two troops: 2 is walking for an archer but alert for a
// crossbowman. A status means something only together with the chimp's type.
enum : int16_t {
    ARCHER_WALK = 2,
    ARCHER_WAIT = 7,
    ARCHER_ALERT = 8,
    ARCHER_IDLE = 11,
    ARCHER_DIG = 12,
    ARCHER_FILL = 13,
    XBOW_IDLE = 1,
    XBOW_ALERT = 2,
    XBOW_WALK = 3,
};
// A seated archer swaps between these two until something makes him stand up.
enum : int16_t { SIT_SHIFTING = 106, SIT_STILL = 107 };
// Breaking off a pose tests < kSight, while the archer's check after his idle animation tests <=.
// At exactly 400 the animation plays to its end and he then decides anew.
constexpr int32_t kSight = 400;
constexpr int32_t kRelease = 6;
constexpr int32_t kShotLift = 30, kTargetLift = 26;
constexpr int32_t SOUND_ARROW = 5, SOUND_BOLT = 70, SOUND_WIND = 71;
constexpr int16_t kIdleActivity = 10;

// A table made of runs: each pair is a frame and how many entries hold it.
template <size_t N>
constexpr std::array<int8_t, N> runs(std::initializer_list<std::array<int8_t, 2>> parts) {
    std::array<int8_t, N> t{};
    size_t i = 0;
    // Filling stops at N entries, and entries that no run reaches keep the 0 they were made with:
    // {{1, 2}, {5, 1}} with N = 4 gives 1, 1, 5, 0.
    for (const auto& p : parts)
        for (int32_t k = 0; k < p[1] && i < N; ++k)
            t[i++] = p[0];
    return t;
}

// ---- The fire cycles ------------------------------------------------------------------------

constexpr std::array<int8_t, 19> kArcherReady = {1, 1, 1, 1, 2, 2, 2, 3, 3, 4,
                                                 4, 5, 5, 6, 6, 7, 7, 8, 8};
constexpr std::array<int8_t, 1> kArcherAimLevel = {1};
constexpr std::array<int8_t, 8> kArcherAimTilted = {1, 1, 2, 2, 3, 3, 4, 4};
constexpr std::array<int8_t, 23> kArcherShoot = {1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5,
                                                 5, 5, 5, 6, 7, 8, 8, 8, 8, 8, 8};

// The three slots of ready, aim and shoot go together by index: level, down, up, as the crossbow's
// tables name them. The archer shares frame tables between slots and changes the sprite base, so a
// table and its base must be moved together.
const FireLooks kArcherFire = {
    .ready = {kArcherReady, kArcherReady, kArcherReady},
    .ready_base = {249, 249, 249},
    .ready_delay = 2,
    .ready_sound = 0,
    .reach = ReachCheck::none,
    .aim = {kArcherAimLevel, kArcherAimTilted, kArcherAimTilted},
    .aim_base = {313, 441, 537},
    .aim_delay = 2,
    .aim_sound = 0,
    .shoot = {kArcherShoot, kArcherShoot, kArcherShoot},
    .shoot_base = {377, 473, 569},
    .shoot_delay = 2,
    .release_frame = kRelease,
    .honours_shoot_now = true,
    .burning = true,
    .burns_low = true,
    .ditch_redirect = false,
    .chimp_kind = FLY_ARROW,
    .other_kind = FLY_HIGH_ARROW,
    .chimp_lift = kShotLift,
    .other_lift = kShotLift,
    .target_lift = kTargetLift,
    .sound = SOUND_ARROW,
};

// Frames 1 to 3 lead in, 4 to 7 go round eight times, and 9 to 19 finish: 3 + 32 + 11 = 46
// entries. With the same delay as the archer's 19 entries, this is what makes the crossbow slow to
// ready.
constexpr auto kXbowReady = runs<46>(
    {{1, 1},  {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1}, {7, 1},  {4, 1},  {5, 1},  {6, 1},
     {7, 1},  {4, 1},  {5, 1},  {6, 1},  {7, 1},  {4, 1}, {5, 1},  {6, 1},  {7, 1},  {4, 1},
     {5, 1},  {6, 1},  {7, 1},  {4, 1},  {5, 1},  {6, 1}, {7, 1},  {4, 1},  {5, 1},  {6, 1},
     {7, 1},  {4, 1},  {5, 1},  {6, 1},  {7, 1},  {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1},
     {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 1}});
// All three aims share frames 1 to 3 and then part. Each shot takes up where its aim stopped:
// level goes from 3 to 4, down from 17 to 18, up from 10 to 11. Changing the end of one table
// breaks the join with the other.
constexpr std::array<int8_t, 6> kXbowAimLevel = {1, 2, 3, 3, 3, 3};
constexpr std::array<int8_t, 6> kXbowAimDown = {1, 2, 3, 15, 16, 17};
constexpr std::array<int8_t, 6> kXbowAimUp = {1, 2, 3, 8, 9, 10};
constexpr auto kXbowShootLevel = runs<24>({{4, 1}, {5, 1}, {6, 1}, {7, 21}});
constexpr auto kXbowShootDown = runs<20>({{18, 1}, {19, 1}, {20, 17}, {21, 1}});
constexpr auto kXbowShootUp = runs<20>({{11, 2}, {12, 16}, {13, 1}, {14, 1}});

// Here one sprite base serves all three slots and the frame tables tell the directions apart, the
// reverse of the archer's arrangement.
const FireLooks kXbowFire = {
    .ready = {kXbowReady, kXbowReady, kXbowReady},
    .ready_base = {393, 393, 393},
    .ready_delay = 2,
    .ready_sound = SOUND_WIND,
    .reach = ReachCheck::none,
    .aim = {kXbowAimLevel, kXbowAimDown, kXbowAimUp},
    .aim_base = {225, 225, 225},
    .aim_delay = 2,
    .aim_sound = 0,
    .shoot = {kXbowShootLevel, kXbowShootDown, kXbowShootUp},
    .shoot_base = {225, 225, 225},
    .shoot_delay = 2,
    .release_frame = 0,
    .honours_shoot_now = false,
    .burning = false,
    .burns_low = false,
    .ditch_redirect = false,
    .chimp_kind = FLY_BOLT,
    .other_kind = FLY_HIGH_BOLT,
    .chimp_lift = kShotLift,
    .other_lift = 0,
    .target_lift = kTargetLift,
    .sound = SOUND_BOLT,
};

// ---- The archer -------------------------------------------------------------------------------

constexpr std::array<int8_t, 12> kArcherStrikeA = {1, 2, 3, 4, 5, 6, 6, 6, 5, 4, 3, 2};
constexpr std::array<int8_t, 6> kArcherStrikeB = {1, 10, 11, 12, 11, 10};
constexpr int32_t kArcherStrikeBase = 785, kArcherHurtFrame = 4;

// The wait, dig and fill steps name this file's own status numbers, so they must follow the enum
// if it is renumbered. Digging borrows the sprite base of the strikes.
const SoldierLooks kArcher = {
    .type = CHIMP_ARCHER,
    .group = 0,
    .last_state = AI_STATUS_FILL_MOAT,
    .wait_step = ARCHER_WAIT,
    .dig_step = ARCHER_DIG,
    .fill_step = ARCHER_FILL,
    .ranged = true,
    .resets_idle_anim = true,
    .walks_while_fading = false,
    .gait = SoldierGait::archer,
    .wall_check = WallCheck::every_tick,
    .fills_under_task = true,
    .climb_sprite = 889,
    .dig_base = kArcherStrikeBase,
    .blow = {kArcherStrikeA, kArcherStrikeBase, 3, 0, 2, 1, 4},
    .death = {720, 744, 768, 976},
    .gate_only_at_walls = true,
    .ditch_order = DitchOrder::kept_until_alight,
};

// The even and odd tables differ in length, 34 entries against 42, so archers who start together
// drift out of step.
constexpr auto kArcherAlertEven =
    runs<34>({{1, 1},  {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1},  {7, 1},  {8, 1},
              {9, 1},  {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1},
              {15, 1}, {14, 1}, {13, 1}, {12, 1}, {11, 1}, {10, 1}, {9, 1},  {8, 1},
              {7, 1},  {6, 1},  {5, 1},  {4, 1},  {3, 1},  {2, 1},  {1, 3}});
constexpr auto kArcherAlertOdd =
    runs<42>({{1, 1},  {2, 1},  {3, 8},  {2, 1},  {1, 1},  {2, 1},  {3, 1},  {4, 1},  {5, 1},
              {6, 1},  {7, 1},  {8, 1},  {9, 1},  {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1},
              {15, 1}, {16, 1}, {15, 1}, {14, 1}, {13, 1}, {12, 1}, {11, 1}, {10, 1}, {9, 1},
              {8, 1},  {7, 1},  {6, 1},  {5, 1},  {4, 1},  {3, 1},  {2, 1},  {1, 1}});
constexpr std::array<int8_t, 16> kSitDown = {1, 2, 3, 4, 5, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11};
constexpr auto kSeatedShifting = runs<32>({{12, 2},
                                           {13, 2},
                                           {14, 2},
                                           {15, 2},
                                           {12, 2},
                                           {13, 2},
                                           {14, 2},
                                           {15, 2},
                                           {12, 2},
                                           {13, 2},
                                           {14, 2},
                                           {15, 2},
                                           {15, 8}});
constexpr std::array<int8_t, 192> make_seated_still() {
    std::array<int8_t, 192> t{};
    t.fill(12);
    return t;
}
constexpr auto kSeatedStill = make_seated_still();
// Runs down from 11, the frame on which kSitDown ends, so that rising is sitting down in reverse.
constexpr auto kStandUp = counted<11>(11, 1);
constexpr int32_t kSitBase = 704, kAlertBase = 688, kWaitBase = 640;

// The archer's wait: up to the full draw, twice down to half and back, and down again.
constexpr std::array<int8_t, 155> make_archer_wait() {
    // The steps number 12 up, 2 * (8 + 8) for the swings and 11 down, which is 55. A longer array
    // would leave zeros, and archer_wait takes a frame of 0 as the end.
    std::array<int8_t, 55> steps{};
    size_t n = 0;
    for (int8_t v = 1; v <= 12; ++v)
        steps[n++] = v;
    for (int32_t swing = 0; swing < 2; ++swing) {
        for (int8_t v = 11; v >= 4; --v)
            steps[n++] = v;
        for (int8_t v = 5; v <= 12; ++v)
            steps[n++] = v;
    }
    for (int8_t v = 11; v >= 1; --v)
        steps[n++] = v;
    // Stretches 55 steps over 155 entries, so each step lasts two or three. Entry 100 takes step
    // 100 * 55 / 155 = 35, which is frame 4, the bottom of the second swing.
    std::array<int8_t, 155> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = steps[i * steps.size() / t.size()];
    return t;
}
constexpr auto kArcherWait = make_archer_wait();

// One tick of the sitting animation the selector names; false at its end, with the selector
// moved on.
bool play_sitting(Chimp& c) {
    // The end sprite comes from the table's last frame: 704 + 11 = 715 for sitting down, 704 + 1 =
    // 705 for standing up. selection_stands_up is asked only while the sequence is still running,
    // and a yes ends the animation early.
    const auto play = [&](FrameTable t) {
        return play_sequence(c, t, kSitBase, kSitBase + t.back(), 1) && !selection_stands_up(c);
    };
    switch (c.idle_anim) {
        case SIT_SIT_DOWN:
            if (play(kSitDown)) return true;
            c.idle_anim = SIT_SHIFTING;
            c.seated = 1;
            return false;
        case SIT_SHIFTING:
            c.seated = 1;
            if (play(kSeatedShifting)) return true;
            c.idle_anim = SIT_STILL;
            return false;
        case SIT_STILL:
            c.seated = 1;
            if (play(kSeatedStill)) return true;
            c.idle_anim = SIT_SHIFTING;
            return false;
        case SIT_STAND_UP:
            // He counts as seated until the rise is over; only then is the flag cleared and the
            // selector set to standing.
            c.fixed_facing = 1;
            c.seated = 1;
            if (play(kStandUp)) return true;
            c.idle_anim = SIT_STANDING;
            c.seated = 0;
            return false;
        default:
            c.idle_anim = SIT_STANDING;
            c.gfx_base = 1;
            c.anim_mode = 16;
            // Standing has no table and lasts by frame count, from the low five bits of random: 0
            // gives a limit of 2, 5 gives 22, 31 gives 126. This keeps archers from all sitting
            // down at once. The selector stays on standing, so the next step is left to
            // after_sitting_animation.
            return c.anim_frame_no <= (c.random & 31) * 4 + 2;
    }
}

void archer_idle(int32_t row, Chimp& c) {
    // Cleared on every idle tick and set again by play_sitting in its seated states, so a tick
    // that skips play_sitting leaves him unseated.
    c.seated = 0;
    c.frame_delay = 2;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    // A selector of -1 asks for a fresh start. The first frame comes from the row number, so row
    // 37 starts at 5 and neighbours do not move in step.
    if (c.idle_anim == -1) {
        c.anim_frame_no = row & 15;
        c.idle_anim = SIT_STANDING;
    }
    const bool cut = c.enemyD < kSight || target_order_arrived(c);
    if (cut) {
        soldier::order_noticed(c) = 1;
        // No sequence runs on a tick that is cut, so the end of the animation is flagged by hand.
        chimp_anim_done = 1;
    }
    if (!cut && play_sitting(c)) return;
    c.anim_frame_no = 0;
    // An enemy or a shooting order needs a new decision at once; after anything else the sitting
    // routine picks what follows.
    if (c.enemyD <= kSight || is_shooting_order(c.target_type)) {
        c.ai_status = DECIDE;
        return;
    }
    after_sitting_animation(row, c);
}

void archer_alert(int32_t row, Chimp& c) {
    c.frame_delay = 5;
    c.anim_mode = 0;
    const bool cut = target_order_arrived(c);
    bool playing;
    // An archer who was sitting gets up first, and the alert table is not touched on those ticks.
    // The end of the rise also counts as the end of this state's animation.
    if (c.seated) {
        c.fixed_facing = 1;
        playing = play_sequence(c, kStandUp, kSitBase, kSitBase + 1, 1);
        if (!playing) {
            c.idle_anim = SIT_STANDING;
            c.seated = 0;
        }
    } else {
        const FrameTable t = (row & 1) ? FrameTable(kArcherAlertOdd) : FrameTable(kArcherAlertEven);
        playing = play_sequence(c, t, kAlertBase, kAlertBase + 1, 1);
    }
    // Tested after the sequence has been played, so an arriving order ends the pose but this
    // tick's frame is still set.
    if (playing && !cut) return;
    soldier_animation_over(row);
}

void archer_wait(int32_t row, Chimp& c) {
    soldier_wait(row, 2);
    // Looked up after soldier_wait. The table holds only 1 to 12, so a result that is not positive
    // means the frame number has run past it, and he goes back to deciding.
    c.anim_frame = frame_at(kArcherWait, c.anim_frame_no);
    if (c.anim_frame > 0) {
        // Two facings share a sprite and each frame takes four sprites: facing 6 at frame 5 gives
        // 3 + 640 + 20 = 663.
        c.gfx_no = c.draw_facing / 2 + kWaitBase + 4 * c.anim_frame;
        return;
    }
    chimp_anim_done = 1;
    c.anim_frame_no = 0;
    c.ai_status = DECIDE;
}

void archer_strike(int32_t row, Chimp& c) {
    const FrameTable t = c.idle_anim == 1 ? FrameTable(kArcherStrikeB) : FrameTable(kArcherStrikeA);
    if (play_strike(row, t, kArcherStrikeBase, 3, kArcherHurtFrame)) return;
    // The selector goes 0, 1, 2 and back to 0, and only 1 picks table B, so every third blow is
    // the other swing.
    c.idle_anim = int16_t(c.idle_anim >= 2 ? 0 : c.idle_anim + 1);
}

// ---- The crossbowman --------------------------------------------------------------------------

constexpr auto kXbowStrikeA = counted<8>(1, 8);
constexpr auto kXbowStrikeB = counted<8>(9, 16);
constexpr int32_t kXbowStrikeBase = 545, kXbowHurtFrame = 4;
constexpr int32_t kXbowIdleBase = 144, kXbowAlertBase = 128;

const SoldierLooks kXbow = {
    .type = CHIMP_XBOWMAN,
    .group = 1,
    .last_state = AI_STATUS_TO_FIRING_POSITION,
    .wait_step = -1,
    .dig_step = -1,
    .fill_step = -1,
    .ranged = true,
    .resets_idle_anim = true,
    .walks_while_fading = false,
    .gait = SoldierGait::plain,
    .wall_check = WallCheck::every_tick,
    .fills_under_task = false,
    .climb_sprite = 385,
    .dig_base = 0,
    .blow = {kXbowStrikeB, kXbowStrikeBase, 3, 0, 2, 2, 4},
    .death = {160, 208, 184, 0},
    .gate_only_at_walls = true,
};

// The same 16 frames spread over different lengths: about five entries a frame in idle A, three in
// idle B, and under two in the alert tables, so alert moves faster. The low bit of random picks A
// or B.
constexpr auto kXbowIdleA = spread_frames<82>(1, 16);
constexpr auto kXbowIdleB = spread_frames<53>(1, 16);
constexpr auto kXbowAlertA = spread_frames<26>(1, 16);
constexpr auto kXbowAlertB = spread_frames<31>(1, 16);

void xbow_pose(int32_t row, Chimp& c, FrameTable t, int32_t base, bool ends_on_enemy) {
    c.frame_delay = 3;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    bool cut = target_order_arrived(c);
    // Only the idle pose passes ends_on_enemy. The alert pose is meant for an enemy in sight, and
    // cutting it for that would end it on each tick.
    if (ends_on_enemy && c.enemyD < kSight && owner_has_enemies(c)) cut = true;
    if (play_sequence(c, t, base, base + 1, 1) && !cut) return;
    soldier_animation_over(row);
}

void xbow_strike(int32_t row, Chimp& c) {
    // Unlike the archer, who takes turns by idle_anim, he picks his swing by the low bit of
    // random.
    const FrameTable t = (c.random & 1) ? FrameTable(kXbowStrikeB) : FrameTable(kXbowStrikeA);
    if (play_strike(row, t, kXbowStrikeBase, 3, kXbowHurtFrame)) return;
    c.idle_anim = int16_t(c.idle_anim == 0 ? 1 : 0);
}

}  // namespace

void update_archer() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (!soldier_prologue(row, kArcher)) return;
    // Must come before the switch: a tick the fire cycle has used must not also play a pose or a
    // walk, which would overwrite its animation.
    if (run_fire_cycle(row, kArcherFire)) return;
    switch (c.ai_status) {
        case DECIDE:
            return ranged_decide(row, kArcher, ARCHER_IDLE, ARCHER_ALERT);
        case ARCHER_WALK:
        case AI_STATUS_TO_FIRING_POSITION:
            return soldier_walk(row, kArcher);
        case ARCHER_WAIT:
            return archer_wait(row, c);
        case ARCHER_ALERT:
            return archer_alert(row, c);
        case ARCHER_IDLE:
            return archer_idle(row, c);
        case AI_STATUS_STRIKE:
            return archer_strike(row, c);
        // Digging and filling land here too; the shared routine knows them by the step numbers in
        // kArcher.
        default:
            run_soldier_state(row, kArcher);
    }
}

void update_xbowman() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (!soldier_prologue(row, kXbow)) return;
    // Same order as for the archer: prologue, fire cycle, then the crossbowman's own states.
    if (run_fire_cycle(row, kXbowFire)) return;
    switch (c.ai_status) {
        case DECIDE:
            return ranged_decide(row, kXbow, XBOW_IDLE, XBOW_ALERT);
        case XBOW_IDLE:
            return xbow_pose(row, c,
                             (c.random & 1) ? FrameTable(kXbowIdleB) : FrameTable(kXbowIdleA),
                             kXbowIdleBase, true);
        case XBOW_ALERT:
            return xbow_pose(row, c,
                             (c.random & 1) ? FrameTable(kXbowAlertB) : FrameTable(kXbowAlertA),
                             kXbowAlertBase, false);
        case XBOW_WALK:
        case AI_STATUS_TO_FIRING_POSITION:
            return soldier_walk(row, kXbow);
        case AI_STATUS_STRIKE:
            return xbow_strike(row, c);
        // There is no case for waiting or digging, in line with the -1 steps in kXbow; the rest is
        // left to the shared states.
        default:
            run_soldier_state(row, kXbow);
    }
}
