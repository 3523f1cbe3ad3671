// The bowmen, slingers and fire throwers hired for gold: the archer's cycle of readying, aiming
// and loosing at their own pace and reach. The Arab archer lights his arrows at a brazier and
// sits down when nothing happens; the slinger stops when his target is out of the sling's
// reach; the fire thrower throws pots that set the ground they land on alight, at short range.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/fire_cycle.h"
#include "behaviours/soldier_states.h"
#include "structures/frame_runs.h"
#include "world/fly_record.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

namespace {

// These values are stored in ai_status and share it with the AI_STATUS_ states, so they must stay
// distinct from those.
enum : int16_t { DECIDE = 0, WALK = 2, WAIT = 7, ALERT = 8, IDLE = 11 };
enum : int16_t { SIT_SEATED = 106 };

constexpr int32_t kSight = 400;
constexpr int32_t kShotLift = 30, kTargetLift = 26;
constexpr int32_t SOUND_ARROW = 5, SOUND_SLING = 231, SOUND_FIRE_THROW = 237;
constexpr int16_t kIdleActivity = 10;
constexpr int32_t kAlertTicks = 200;

// ---- The Arab archer --------------------------------------------------------------------------

constexpr auto kBowReady = counted<10>(1, 10);
constexpr std::array<int8_t, 2> kBowAim = {11, 12};
// The template count is the total of the runs, both ends included: 13 to 23 gives 11 entries, then
// 1 and 6 held ones make 18.
constexpr auto kBowShoot = open_frame_runs<18>({{13, 23}, hold_frame(23, 1), hold_frame(24, 6)});
constexpr int32_t kBowLevel = 473, kBowDown = 665, kBowUp = 281;

// The three entries of each list stand for a level, a downward and an upward shot. Only the shot
// itself has upward sprites; readying and aiming upward use the level ones. release_frame is a
// frame number and not an index: 22 is the tenth entry of kBowShoot, which has only 18 entries, so
// it must stay among the frames of that table.
const FireLooks kBowFire = {
    .ready = {kBowReady, kBowReady, kBowReady},
    .ready_base = {kBowLevel, kBowDown, kBowLevel},
    .ready_delay = 2,
    .ready_sound = 0,
    .reach = ReachCheck::none,
    .aim = {kBowAim, kBowAim, kBowAim},
    .aim_base = {kBowLevel, kBowDown, kBowLevel},
    .aim_delay = 2,
    .aim_sound = 0,
    .shoot = {kBowShoot, kBowShoot, kBowShoot},
    .shoot_base = {kBowLevel, kBowDown, kBowUp},
    .shoot_delay = 2,
    .release_frame = 22,
    .honours_shoot_now = true,
    .burning = true,
    .burns_low = false,
    .ditch_redirect = true,
    .chimp_kind = FLY_ARROW,
    .other_kind = FLY_HIGH_ARROW,
    .chimp_lift = kShotLift,
    .other_lift = kShotLift,
    .target_lift = kTargetLift,
    .sound = SOUND_ARROW,
};

// The runs overlap on purpose of the motion: 1 to 7, back through 6 and 5, then up to 16, in 7 + 2
// + 6 + 1 + 4 + 4 + 1 = 25 entries.
constexpr auto kBowStrike =
    open_frame_runs<25>({{1, 7}, {6, 5}, {5, 10}, hold_frame(10, 1), {10, 13}, {13, 16}, {16, 16}});
constexpr int32_t kBowStrikeBase = 249, kBowHurtFrame = 4;

const SoldierLooks kArabArcher = {
    .type = CHIMP_ARAB_ARCHER,
    .group = 10,
    .last_state = AI_STATUS_TO_FIRING_POSITION,
    .wait_step = WAIT,
    .dig_step = -1,
    .fill_step = -1,
    .ranged = true,
    .resets_idle_anim = true,
    .walks_while_fading = false,
    .gait = SoldierGait::archer,
    .wall_check = WallCheck::every_tick,
    // He has no moat steps: under the moat-filling task he hits the tile, as the slinger does.
    .fills_under_task = false,
    .climb_sprite = 889,
    .dig_base = 0,
    .blow = {kBowStrike, kBowStrikeBase, 3, 0, 2, 1, 4},
    .death = {444, 468, 456, 0},
    .gate_only_at_walls = true,
    .gather_penalty = 1,
    .ditch_order = DitchOrder::kept_until_alight,
};

const std::array<DeathPose, 3> kBowDeaths = {{
    {kShortDeath, 444, 912, 2},
    {kShortDeath, 468, 960, 2},
    {kShortDeath, 456, 936, 2},
}};

// Frames climb from 1 to 11, rest on 12 and run back to 1, so the wait ends on the frame it began
// with: 11 + 1 + 3 + 1 + 11 = 27 entries.
constexpr auto kBowWait = open_frame_runs<27>(
    {{1, 11}, hold_frame(11, 1), hold_frame(12, 3), hold_frame(11, 1), {11, 1}});
constexpr int32_t kBowWaitBase = 876, kBowWaitEnd = 889;

constexpr auto kBowSitDown = open_frame_runs<8>({{1, 7}, hold_frame(7, 1)});
// Standing up is the sitting down played backwards from frame 11. Its last frame is 1, which gives
// sprite 433, the same one that the standing wait shows, so the change between them has no jump.
constexpr auto kBowStandUp = counted<11>(11, 1);
constexpr auto kBowSeated0 = spread_frames<102>(8, 10);
constexpr auto kBowSeated1 = spread_frames<72>(8, 10);
constexpr auto kBowSeated2 = spread_frames<100>(8, 10);
constexpr auto kBowSeated3 = spread_frames<12>(8, 10);
// The low two bits of the row pick the table. The lengths differ (102, 72, 100 and 12 entries),
// which keeps archers who sit side by side from shifting in step.
const std::array<FrameTable, 4> kBowSeated = {kBowSeated0, kBowSeated1, kBowSeated2, kBowSeated3};
constexpr int32_t kBowSitBase = 432;

// One tick of the Arab archer's sitting animation that the selector names: false at its end,
// the selector moved on. His standing wait ends at once when he is called.
bool play_bow_sitting(int32_t row, Chimp& c, bool called) {
    // play_sequence runs first, so the sequence still takes its step on the tick a selection cuts
    // it. A cut reads as the end of the animation, and the selector moves on just as it would
    // after the last frame.
    const auto play = [&](FrameTable t) {
        return play_sequence(c, t, kBowSitBase, kBowSitBase + t.back(), 1) &&
               !selection_stands_up(c);
    };
    switch (c.idle_anim) {
        case SIT_SIT_DOWN:
            if (play(kBowSitDown)) return true;
            c.idle_anim = SIT_SEATED;
            c.seated = 1;
            return false;
        // This case leaves the selector alone at its end; when he is called, bow_idle is what
        // moves it to SIT_STAND_UP.
        case SIT_SEATED:
            return play(kBowSeated[size_t(row & 3)]);
        case SIT_STAND_UP:
            c.fixed_facing = 1;
            if (play(kBowStandUp)) return true;
            c.idle_anim = SIT_STANDING;
            c.seated = 0;
            return false;
        // Catches any other selector value as well and turns it into standing. The low four bits
        // of random set the limit to between 2 and 17: a random of 13 gives 15, one of 16 gives 2.
        default:
            c.idle_anim = SIT_STANDING;
            c.gfx_no = kBowSitBase + 1;
            return !called && c.anim_frame_no <= (c.random & 15) + 2;
    }
}

// The Arab archer's idle, the archer's sitting idle with his own animations: a short standing
// wait, then he sits down and shifts about seated until something calls him; seated, he stands
// up first.
void bow_idle(int32_t row, Chimp& c) {
    // Worked out afresh from the selector on each call, so he still counts as seated while he
    // stands up but not while he sits down.
    c.seated = c.idle_anim == SIT_SEATED || c.idle_anim == SIT_STAND_UP;
    c.frame_delay = c.idle_anim == SIT_SEATED ? 4 : 2;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    if (c.idle_anim == -1) c.idle_anim = SIT_STANDING;
    // An enemy at 399 calls him and one at exactly 400 does not. Either kind of order calls him at
    // any distance.
    const bool called =
        c.enemyD < kSight || target_order_arrived(c) || is_shooting_order(c.target_type);
    // Only the fully seated pose is broken off here. If he is called while sitting down, that
    // animation runs to its end first, the selector becomes SIT_SEATED, and the next tick turns it
    // into standing up.
    if (called && c.idle_anim == SIT_SEATED) {
        c.idle_anim = SIT_STAND_UP;
        // The index belongs to the seated table, which can be far longer than the 11 entries of
        // the stand-up, so the new sequence has to begin from zero.
        c.anim_frame_no = 0;
    }
    if (play_bow_sitting(row, c, called)) return;
    c.anim_frame_no = 0;
    if (!called) return after_sitting_animation(row, c);
    // A called archer who is still seated stays in this state, since he must stand up first. Once
    // SIT_STAND_UP has cleared seated, the state may be left.
    if (!c.seated) soldier_animation_over(row);
}

void bow_alert(int32_t row, Chimp& c) {
    c.frame_delay = 5;
    c.anim_mode = 0;
    c.gfx_no = (row & 1) ? 866 : 867;
    // The pose is a single still sprite with no sequence behind it, so the frame number serves as
    // the timer here. He leaves when it reaches 201, or sooner on a target order.
    ++c.anim_frame_no;
    if (c.anim_frame_no <= kAlertTicks && !target_order_arrived(c)) return;
    soldier_animation_over(row);
}

void bow_wait(int32_t row, Chimp& c) {
    soldier_wait(row, 2);
    const bool cut = target_order_arrived(c);
    // The sequence is stepped before the cut is looked at, so a target order ends the wait on this
    // tick without skipping the step.
    if (play_sequence(c, kBowWait, kBowWaitBase, kBowWaitEnd, 1) && !cut) return;
    // Steps idle_anim round 0 to 5: 4 becomes 5, 5 goes back to 0, and a negative value such as -1
    // also starts at 0.
    c.idle_anim = int16_t(c.idle_anim >= 5 || c.idle_anim < 0 ? 0 : c.idle_anim + 1);
    c.anim_frame_no = 0;
    c.ai_status = DECIDE;
}

// ---- The slinger ------------------------------------------------------------------------------

constexpr auto kSlingReady = open_frame_runs<7>({hold_frame(1, 4), hold_frame(2, 2), {3, 3}});
// The sling is swung round four times through frames 4 to 11, 8 entries a turn and 32 in all.
constexpr auto kSlingAim = open_frame_runs<32>({{4, 11}, {4, 11}, {4, 11}, {4, 11}});
constexpr std::array<int8_t, 2> kSlingShoot = {12, 12};

// The bases keep the level, down, up order of the bow, here 96 apart: 449, 545 and 353. Unlike the
// other two troops he has his sound on the aim, while the sling is swung, and 0 for the shot. Both
// entries of kSlingShoot are frame 12, which is also the release frame.
const FireLooks kSlingFire = {
    .ready = {kSlingReady, kSlingReady, kSlingReady},
    .ready_base = {449, 545, 353},
    .ready_delay = 2,
    .ready_sound = 0,
    .reach = ReachCheck::sling,
    .aim = {kSlingAim, kSlingAim, kSlingAim},
    .aim_base = {449, 545, 353},
    .aim_delay = 0,
    .aim_sound = SOUND_SLING,
    .shoot = {kSlingShoot, kSlingShoot, kSlingShoot},
    .shoot_base = {449, 545, 353},
    .shoot_delay = 1,
    .release_frame = 12,
    .honours_shoot_now = false,
    .burning = false,
    .burns_low = false,
    .ditch_redirect = false,
    .chimp_kind = FLY_SLING_STONE,
    .other_kind = FLY_HIGH_SLING_STONE,
    .chimp_lift = kShotLift,
    .other_lift = kShotLift,
    .target_lift = kTargetLift,
    .sound = 0,
};

constexpr auto kSlingStrike = spread_frames<41>(1, 16);

// He has no wait step, and update_slinger has no case for WAIT to match. His blow uses his own
// frame table on the archer's strike base.
const SoldierLooks kSlinger = {
    .type = CHIMP_SLINGER,
    .group = 14,
    .last_state = AI_STATUS_TO_FIRING_POSITION,
    .wait_step = -1,
    .dig_step = -1,
    .fill_step = -1,
    .ranged = true,
    .resets_idle_anim = true,
    .walks_while_fading = false,
    .gait = SoldierGait::archer,
    .wall_check = WallCheck::every_tick,
    .fills_under_task = false,
    .climb_sprite = 889,
    .dig_base = 0,
    .blow = {kSlingStrike, kBowStrikeBase, 3, 0, 2, 1, 4},
    .death = {341, 353, 365, 0},
    .gate_only_at_walls = true,
    .gather_penalty = 1,
    .ditch_order = DitchOrder::kept,
};

// Used for the third death pose alone: the fall reaches frame 16 and holds it for the rest of the
// 76 entries, so that body lies longer before the sequence ends.
constexpr auto kLongFall = counted_then_held<76>(16);
const std::array<DeathPose, 3> kSlingDeaths = {{
    {kShortDeath, 341, 706, 2},
    {kShortDeath, 353, 730, 2},
    {kLongFall, 365, 746, 2},
}};

// Even and odd rows get tables of different length, 30 against 38 entries on alert and 64 against
// 52 at idle, so neighbours drift apart.
constexpr auto kSlingAlertEven = spread_frames<30>(1, 16);
constexpr auto kSlingAlertOdd = spread_frames<38>(1, 16);
constexpr auto kSlingIdleEven = spread_frames<64>(1, 16);
constexpr auto kSlingIdleOdd = spread_frames<52>(1, 16);

// A pose of two variants by the row's low bit, cut short by a target order (and the idle also
// by an enemy in sight); it ends in the decision step.
void two_variant_pose(int32_t row, Chimp& c, FrameTable even, FrameTable odd, int32_t base,
                      int32_t end_sprite, int32_t delay, bool cut) {
    c.frame_delay = delay;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    // Tested here so that both poses obey a target order, whatever the caller passed in `cut`.
    if (target_order_arrived(c)) cut = true;
    if (play_sequence(c, (row & 1) ? odd : even, base, end_sprite, 1) && !cut) return;
    soldier_animation_over(row);
}

// Plays the blow and, once it is over, steps idle_anim round 0, 1 and 2; 2 or a negative value
// goes back to 0. While play_strike returns true the number stays put.
void strike_three_ways(int32_t row, Chimp& c, FrameTable t, int32_t base, int32_t delay,
                       int32_t hurt) {
    if (play_strike(row, t, base, delay, hurt)) return;
    c.idle_anim = int16_t(c.idle_anim >= 2 || c.idle_anim < 0 ? 0 : c.idle_anim + 1);
}

// ---- The grenadier ----------------------------------------------------------------------------

constexpr std::array<int8_t, 2> kPotReady = {1, 1};
constexpr auto kPotAim = open_frame_runs<15>({{2, 13}, hold_frame(13, 3)});
// Frames 14 to 28 give 15 entries and the last is held for 18 more, 33 in all. The pot leaves at
// frame 20, the seventh entry, so most of the sequence is follow-through.
constexpr auto kPotThrow = open_frame_runs<33>({{14, 28}, hold_frame(28, 18)});
constexpr int32_t kPotBase = 313;

// One base serves all three directions of aim, so he looks the same whether he throws level, down
// or up.
const FireLooks kPotFire = {
    .ready = {kPotReady, kPotReady, kPotReady},
    .ready_base = {kPotBase, kPotBase, kPotBase},
    .ready_delay = 6,
    .ready_sound = 0,
    .reach = ReachCheck::pot,
    .aim = {kPotAim, kPotAim, kPotAim},
    .aim_base = {kPotBase, kPotBase, kPotBase},
    .aim_delay = 1,
    .aim_sound = 0,
    .shoot = {kPotThrow, kPotThrow, kPotThrow},
    .shoot_base = {kPotBase, kPotBase, kPotBase},
    .shoot_delay = 2,
    .release_frame = 20,
    .honours_shoot_now = false,
    .burning = false,
    .burns_low = false,
    .ditch_redirect = false,
    // A pot at a man is thrown at his feet; at a place it comes down from higher.
    .chimp_kind = FLY_FIRE_POT,
    .other_kind = FLY_HIGH_FIRE_POT,
    .chimp_lift = 0,
    .other_lift = kShotLift,
    .target_lift = 0,
    .sound = SOUND_FIRE_THROW,
};

constexpr auto kPotStrike = open_frame_runs<32>(
    {hold_frame(1, 5), {2, 11}, hold_frame(11, 1), {11, 17}, hold_frame(17, 1), {17, 24}});
constexpr int32_t kPotStrikeBase = 121;

const SoldierLooks kGrenadier = {
    .type = CHIMP_GRENADIER,
    .group = 15,
    .last_state = AI_STATUS_TO_FIRING_POSITION,
    .wait_step = -1,
    .dig_step = -1,
    .fill_step = -1,
    .ranged = true,
    .resets_idle_anim = true,
    .walks_while_fading = false,
    .gait = SoldierGait::archer,
    .wall_check = WallCheck::every_tick,
    .fills_under_task = false,
    .climb_sprite = 889,
    .dig_base = 0,
    .blow = {kPotStrike, kPotStrikeBase, 3, 0, 2, 1, 4},
    .death = {584, 608, 632, 0},
    .gate_only_at_walls = true,
    .gather_penalty = 1,
    .ditch_order = DitchOrder::kept,
};

constexpr auto kPotLongFall = counted_then_held<67>(20);
const std::array<DeathPose, 3> kPotDeaths = {{
    {kShortDeath, 584, 608, 2},
    {kShortDeath, 608, 632, 2},
    {kPotLongFall, 632, 652, 2},
}};

// The odd alert table goes up to 16 and comes back from 15, so the top frame is not doubled: 16 +
// 15 = 31 entries. The odd idle table is the even one run backwards.
constexpr auto kPotAlertEven = spread_frames<72>(1, 16);
constexpr auto kPotAlertOdd = open_frame_runs<31>({{1, 16}, {15, 1}});
constexpr auto kPotIdleEven = spread_frames<48>(1, 16);
constexpr auto kPotIdleOdd = spread_frames<48>(16, 1);
// The alert poses use frames 1 to 16 above 544, which ends at sprite 560; the idle ones begin
// right after it at 561.
constexpr int32_t kPotAlertBase = 544, kPotIdleBase = 560;

// The fire thrower idles on while nothing calls him.
void pot_idle(int32_t row, Chimp& c) {
    c.seated = 0;
    c.frame_delay = 3;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    // An enemy nearer than 400 breaks the pose off at once. One at exactly 400 lets it play out
    // and is then noticed by the `<=` test below.
    const bool cut = c.enemyD < kSight || target_order_arrived(c);
    const FrameTable t = (row & 1) ? FrameTable(kPotIdleOdd) : FrameTable(kPotIdleEven);
    if (play_sequence(c, t, kPotIdleBase, kPotIdleBase + 1, 1) && !cut) return;
    // With nothing to decide he stays in IDLE, and the cleared index lets the same pose start over
    // on the next tick.
    c.anim_frame_no = 0;
    if (c.enemyD <= kSight || is_shooting_order(c.target_type)) c.ai_status = DECIDE;
    chimp_table.unstick_chimp(row);
}

// The upper bound is left out: AI_STATUS_LAST_DEATH itself is not a posed fall and goes on to
// run_soldier_state.
bool dying(const Chimp& c) {
    return c.ai_status >= AI_STATUS_DYING && c.ai_status < AI_STATUS_LAST_DEATH;
}

}  // namespace

// Runs one tick for the chimp in current_chimp. The order matters: the prologue can end the tick,
// then the fire cycle takes it if a shot is under way, and only what is left reaches the switch on
// ai_status.
void update_arab_archer() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (!soldier_prologue(row, kArabArcher)) return;
    if (run_fire_cycle(row, kBowFire)) return;
    switch (c.ai_status) {
        case DECIDE:
            // Cleared before the decision, so whatever state is chosen starts its sequence from
            // the first entry.
            c.anim_frame_no = 0;
            return ranged_decide(row, kArabArcher, IDLE, ALERT);
        case WALK:
        case AI_STATUS_TO_FIRING_POSITION:
            return soldier_walk(row, kArabArcher);
        case WAIT:
            return bow_wait(row, c);
        case ALERT:
            return bow_alert(row, c);
        case IDLE:
            return bow_idle(row, c);
        case AI_STATUS_STRIKE:
            play_strike(row, kBowStrike, kBowStrikeBase, 2, kBowHurtFrame);
            return;
        default:
            // The falls are caught ahead of the shared states so that they play his own death
            // poses.
            if (dying(c)) return soldier_die_posed(row, kBowDeaths);
            run_soldier_state(row, kArabArcher);
    }
}

// Same order as the Arab archer's tick, but without a wait state, and with a strike that also
// moves idle_anim on.
void update_slinger() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (!soldier_prologue(row, kSlinger)) return;
    if (run_fire_cycle(row, kSlingFire)) return;
    switch (c.ai_status) {
        case DECIDE:
            c.anim_frame_no = 0;
            return ranged_decide(row, kSlinger, IDLE, ALERT);
        case WALK:
        case AI_STATUS_TO_FIRING_POSITION:
            return soldier_walk(row, kSlinger);
        case ALERT:
            // The false means that an enemy in sight does not break the alert pose; the idle below
            // passes that test in, and a target order ends either.
            return two_variant_pose(row, c, kSlingAlertEven, kSlingAlertOdd, 648, 649, 5, false);
        case IDLE:
            return two_variant_pose(row, c, kSlingIdleEven, kSlingIdleOdd, 332, 333, 3,
                                    c.enemyD < kSight);
        case AI_STATUS_STRIKE:
            return strike_three_ways(row, c, kSlingStrike, kBowStrikeBase, 2, kBowHurtFrame);
        default:
            if (dying(c)) return soldier_die_posed(row, kSlingDeaths);
            run_soldier_state(row, kSlinger);
    }
}

// The tick of the fire thrower, in the same order as the other two. Only his idle has a routine of
// its own, because it may repeat without going back to DECIDE.
void update_grenadier() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (!soldier_prologue(row, kGrenadier)) return;
    if (run_fire_cycle(row, kPotFire)) return;
    switch (c.ai_status) {
        case DECIDE:
            c.anim_frame_no = 0;
            return ranged_decide(row, kGrenadier, IDLE, ALERT);
        case WALK:
        case AI_STATUS_TO_FIRING_POSITION:
            return soldier_walk(row, kGrenadier);
        case ALERT:
            return two_variant_pose(row, c, kPotAlertEven, kPotAlertOdd, kPotAlertBase,
                                    kPotAlertBase + 1, 3, false);
        case IDLE:
            return pot_idle(row, c);
        case AI_STATUS_STRIKE:
            // The result is dropped because nothing here depends on the end of the blow, unlike
            // the slinger's strike, which counts its blows in idle_anim.
            play_strike(row, kPotStrike, kPotStrikeBase, 2, kBowHurtFrame);
            return;
        default:
            if (dying(c)) return soldier_die_posed(row, kPotDeaths);
            run_soldier_state(row, kGrenadier);
    }
}
