// The fighting monk, hired for gold at the cathedral: a reduced foot soldier who walks, gathers at
// his own point, strikes in four blows and hits walls and buildings, without ladders, moats or
// stances of his own.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/soldier_states.h"
#include "chimps/tribe_table.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

// Runs one monk for one tick as a state machine on ai_status. The shared soldier prologue goes
// first and may end the tick. Deciding then sends a monk with a pending order to his gathering
// point, or picks the idle or alert pose by c.enemyD. Poses and blows play here and hand over to
// shared routines when their sequence ends, while climbing, gathering and dying run in shared code
// steered by the kMonk table. The turn of the blows is kept in idle_anim between strikes.
enum : int16_t { DECIDE = 0, IDLE = 1, ALERT = 2 };

// Sight is tested with <= and closeness with <. An enemy at 300 makes a deciding monk alert but
// lets an idle pose play out; one at 150 breaks the idle pose off.
constexpr int32_t kSight = 400, kClose = 192;  // pixels
constexpr int16_t kIdleActivity = 10;
constexpr int32_t kSwishSound = 145, kSwishFrame = 4;
constexpr int32_t kBlowBase = 249, kAlertBase = 384, kIdleBase = 400;

constexpr std::array<int8_t, 6> kBlowA = {1, 2, 3, 4, 3, 2};
constexpr std::array<int8_t, 8> kBlowB = {5, 6, 7, 8, 9, 8, 7, 6};
constexpr std::array<int8_t, 7> kBlowC = {10, 11, 12, 13, 14, 15, 16};
constexpr auto kPoseEven = counted<16>(1, 16);
constexpr auto kPoseOdd = spread_frames<32>(1, 16);

// The shared prologue, walk, rally and state routines all read this table, so a change here
// reaches states that have no code in this file.
const SoldierLooks kMonk = {
    .type = CHIMP_MONK,
    .group = 0,
    .last_state = AI_STATUS_ROUTE_HOP,
    .wait_step = -1,
    .dig_step = -1,
    .fill_step = -1,
    .ranged = false,
    .resets_idle_anim = false,
    .walks_while_fading = true,
    .gait = SoldierGait::spearman,
    .wall_check = WallCheck::every_tick,
    .fills_under_task = false,
    .climb_sprite = 257,
    .dig_base = 0,
    .blow = {kBlowA, kBlowBase, 3, -1, 4, 3, 20},
    .death = {416, 440, 464, 0},
    .gather_point = GatherPoint::monks,
    .gate_only_at_walls = true,
};

bool odd_stagger(const Chimp& c) {
    return (c.random & 1) != 0;
}

// Only the cathedral sends its monks to their point; with no point set they wait at its door.
void report_for_duty(int32_t row, Chimp& c) {
    // Cleared before the workplace is checked: a monk from elsewhere drops the order, keeps his
    // status and picks a pose the next time he decides.
    c.order_pending = 0;
    const int32_t hall = c.work_structure;
    if (!structure_table.is_row(hall) || structure_table.structure_type(hall) != STRUCT_CHURCH3)
        return;
    c.ai_status = AI_STATUS_GATHER;
    if (!walk_to_rally_spot(row, kMonk)) {
        const Structure& s = structure_table.rows[size_t(hall)];
        chimp_table.chimp_move_to(row, s.access_x, s.access_y, 0);
    }
    // Counted whether he walks to the point or to the door.
    ++players[c.player].monk_gather_count;
}

void monk_decide(int32_t row, Chimp& c) {
    c.extra_steps = 0;
    if (c.fading) {
        c.anim_mode = 16;
        c.gfx_no = 1;
        // The fade ends one tick after shade reaches 0: from 2 it goes 1, 0, then -1, which is put
        // back to 0 as fading is cleared. Until then no order or pose is considered.
        if (--c.shade < 0) c.shade = 0, c.fading = 0;
        return;
    }
    if (c.order_pending) return report_for_duty(row, c);
    c.anim_frame_no = 0;
    c.ai_status = owner_has_enemies(c) && c.enemyD <= kSight ? ALERT : IDLE;
}

void monk_pose(int32_t row, Chimp& c, int32_t base, int32_t delay, bool cut) {
    c.seated = 0;
    c.frame_delay = delay;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    soldier::stance_active(c) = 1;
    const FrameTable t = odd_stagger(c) ? FrameTable(kPoseOdd) : FrameTable(kPoseEven);
    // A cut skips play_sequence altogether, so the pose ends this tick whatever frame it had
    // reached.
    if (!cut && play_sequence(c, t, base, base + 1, 1)) return;
    c.anim_frame_no = 0;
    soldier_animation_over(row);
}

// The blows come round in fours; an odd stagger never swings the long fourth one.
FrameTable blow_of(const Chimp& c) {
    // Counting from 0 the turns are A, B, A, C, or A, B, A, A for an odd stagger. The default also
    // takes any number outside 0 to 3.
    switch (c.idle_anim) {
        case 1:
            return kBlowB;
        case 3:
            return odd_stagger(c) ? FrameTable(kBlowA) : FrameTable(kBlowC);
        default:
            return kBlowA;
    }
}

void monk_strike(int32_t row, Chimp& c) {
    c.frame_delay = 2;
    c.anim_mode = 0;
    // The frame can stay the same for several ticks, so frame_advanced keeps the sound to one per
    // blow.
    if (c.frame_advanced && c.anim_frame_no == kSwishFrame) play_at_chimp(c, kSwishSound);
    if (play_sequence(c, blow_of(c), kBlowBase, kBlowBase + 8, 8)) return;
    // Moved on only when a blow has ended; changing it earlier would swap the frame table in
    // mid-swing.
    c.idle_anim = int16_t(c.idle_anim + 1 > 3 ? 0 : c.idle_anim + 1);
    c.anim_frame_no = 0;
    chimp_table.resume_chimp_order_if_free(row);
}

void monk_walk(int32_t row, Chimp& c) {
    const Tribe* t = tribe_table.in_use(c.tribe);
    // The serial must match too, since a tribe row in use may by now hold another tribe than the
    // one he joined.
    if ((t && t->serial == c.tribe_serial && t->route_mode) || soldier::charge_target(c))
        soldier::stance_active(c) = 1;
    soldier_walk(row, kMonk);
}

}  // namespace

void update_monk() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (!soldier_prologue(row, kMonk)) return;
    switch (c.ai_status) {
        case DECIDE:
            return monk_decide(row, c);
        case IDLE:
            return monk_pose(row, c, kIdleBase, 2,
                             c.enemyD < kClose && players[c.player].enemies != 0);
        case ALERT:
            return monk_pose(row, c, kAlertBase, 3, false);
        case AI_STATUS_STRIKE:
            return monk_strike(row, c);
        case AI_STATUS_WALK:
            return monk_walk(row, c);
        case AI_STATUS_ON_LADDER:
        case AI_STATUS_GATHER:
        case AI_STATUS_ATTACK_TILE:
        case AI_STATUS_IN_PASSAGE:
        case AI_STATUS_CHANGE_TYPE:
        case AI_STATUS_DEAD:
        case AI_STATUS_ROUTE_HOP:
            run_soldier_state(row, kMonk);
            return;
        default:
            // Dying covers a range of numbers, so it is tested here and not listed as cases; a
            // status outside it does nothing this tick.
            if (c.ai_status >= AI_STATUS_DYING && c.ai_status < AI_STATUS_LAST_DEATH)
                run_soldier_state(row, kMonk);
    }
}
