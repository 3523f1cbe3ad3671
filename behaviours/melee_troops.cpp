// The foot soldiers who fight hand to hand: the spearman, who also throws enemy ladders off the
// walls; the pikeman, who sits down when nothing happens; the maceman; the swordsman. The chimp
// tick deals their blows; their routines play them and run everything else.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/soldier_states.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/frame_runs.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

namespace {

// The steps share one number space in ai_status, and 3 means two things: PUSH_LADDER in
// update_spearman, WAIT in the other update functions. Each unit's wait_step, dig_step and
// fill_step must name the numbers its own switch handles or leaves to the shared states.
enum : int16_t {
    DECIDE = 0,
    IDLE = 1,
    ALERT = 2,
    PUSH_LADDER = 3,  // the spearman's own step
    MOAT_DIG = 4,
    MOAT_FILL = 5,
    SPEARMAN_WAIT = 6,
    WAIT = 3,  // the pikeman's, maceman's and swordsman's
};
// Values of idle_anim for the pikeman's sitting. The same field holds his strike variant 0 to 3,
// so these start at 100 to stay apart, and each user must cope with the other's leftovers.
enum : int16_t {
    SIT_STAND_UP = 100,
    SIT_SIT_DOWN = 101,
    SIT_STANDING = 102,
    SIT_SEATED = 106,
    SIT_STILL = 107,
};
constexpr int16_t TARGET_DIG_MOAT = 6, TARGET_FILL_MOAT = 7;
// Measured against enemyD like kLadderReach, so on that scale 400 is 50 tiles.
constexpr int32_t kSight = 400;
constexpr int32_t kLadderReach = 96;  // pixels: 12 tiles
// Counted from zero, entry 10 of kPush is the first of its two 6s, the furthest frame of the push.
constexpr int32_t kPushFrame = 10;
constexpr uint32_t kPushSpeechMs = 4000;
constexpr int32_t SOUND_SWISH = 145, SOUND_CLANG = 65, SOUND_SHEATH_OUT = 180,
                  SOUND_SHEATH_IN = 179;
// The maceman of this player number keeps the colour he already has; see update_maceman.
constexpr int32_t kUncoloured = 8;
constexpr int16_t kIdleActivity = 10;
constexpr int32_t kPoseBase = 569;  // idle, alert and waiting poses, drawn in one direction

constexpr auto kOneToTwelve = counted<12>(1, 12);
constexpr std::array<int8_t, 22> kPush = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                          6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1};
constexpr std::array<int8_t, 7> kPikeThrust = {2, 3, 4, 4, 3, 2, 1};
constexpr std::array<int8_t, 15> kPikeLong = {1, 2, 3, 4, 4, 4, 4, 3, 3, 2, 2, 1, 1, 1, 1};
constexpr std::array<int8_t, 15> kPikeHigh = {5, 6, 6, 7, 7, 8, 8, 8, 8, 8, 8, 3, 2, 1, 1};
constexpr std::array<int8_t, 8> kMaceShort = {1, 1, 1, 2, 3, 4, 5, 6};
constexpr std::array<int8_t, 15> kSwordA = {1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 9, 9, 10, 11, 12};
constexpr std::array<int8_t, 14> kSwordB = {1, 2, 3, 4, 5, 6, 7, 7, 7, 8, 9, 10, 11, 12};

// Where a unit stands decides its pose tables; a pose ends in the decision step.
void play_pose(int32_t row, Chimp& c, FrameTable t, int32_t delay, bool cut) {
    // The sequence is played first, even on a tick that cuts it, and the tick returns early only
    // while it still runs and nothing cuts it. Callers pass as cut whatever should bring the next
    // decision forward, such as a waiting order.
    c.frame_delay = delay;
    c.anim_mode = 0;
    if (play_sequence(c, t, kPoseBase, kPoseBase + 1, 1) && !cut) return;
    soldier_animation_over(row);
}

// The shared waiting runs on each tick before the pose. When the pose ends, the frame goes back to
// 0 and the unit decides directly, without soldier_animation_over as in play_pose.
void play_wait(int32_t row, Chimp& c, FrameTable t) {
    soldier_wait(row, 4);
    if (play_sequence(c, t, kPoseBase, kPoseBase + 1, 1)) return;
    c.anim_frame_no = 0;
    c.ai_status = DECIDE;
}

// Splits a unit type into two groups with a short and a long version of the same pose, so that a
// crowd does not move in step.
bool stagger_odd(const Chimp& c) {
    return (c.random & 1) != 0;
}

// Strictly nearer than kSight, while decide_by_enemies also takes the distance itself: an enemy at
// exactly 400 makes a unit alert at its next decision but does not cut a running idle pose.
bool enemy_near_owner(const Chimp& c) {
    return c.enemyD < kSight && owner_has_enemies(c);
}

// Alert while the owner has enemies within sight, else idle.
void decide_by_enemies(Chimp& c) {
    // Both conditions are needed: a near enemy alone, with the owner counted as having no enemies,
    // still gives IDLE.
    c.ai_status = owner_has_enemies(c) && c.enemyD <= kSight ? ALERT : IDLE;
    c.anim_frame_no = 0;
}

// True when the shared decision leaves the choice to the unit. On false the callers return without
// touching ai_status or the frame, so that whatever soldier_decide settled stands. The looks are a
// template argument by reference, so they must be objects at namespace scope, not locals.
template <const SoldierLooks& Looks>
bool decide_common(int32_t row) {
    return soldier_decide(row, Looks) == Decision::own;
}

// ---- The spearman -----------------------------------------------------------------------------

const SoldierLooks kSpearman = {
    .type = CHIMP_SPEARMAN,
    .group = 2,
    .last_state = AI_STATUS_FILL_MOAT,
    .wait_step = SPEARMAN_WAIT,
    .dig_step = MOAT_DIG,
    .fill_step = MOAT_FILL,
    .ranged = false,
    .resets_idle_anim = true,
    .walks_while_fading = false,
    .gait = SoldierGait::spearman,
    .wall_check = WallCheck::on_arrival,
    .fills_under_task = true,
    .climb_sprite = 385,
    .dig_base = 641,
    .blow = {kOneToTwelve, 641, 3, 6, 4, 3, 8},
    // His blows and his digging run through sprite 744: his deaths follow them.
    .death = {745, 769, 793, 513},
};

// Four lengths over the same frames 1 to 16, chosen by row & 3: row 6 takes entry 2, the table of
// 43. Soldiers in neighbouring rows so drift out of step.
constexpr auto kSpearIdle0 = spread_frames<44>(1, 16);
constexpr auto kSpearIdle1 = spread_frames<42>(1, 16);
constexpr auto kSpearIdle2 = spread_frames<43>(1, 16);
constexpr auto kSpearIdle3 = spread_frames<46>(1, 16);
const std::array<FrameTable, 4> kSpearIdles = {kSpearIdle0, kSpearIdle1, kSpearIdle2, kSpearIdle3};
constexpr auto kSpearAlertLong = spread_frames<62>(1, 16);
constexpr auto kSpearAlertShort = spread_frames<31>(1, 16);
constexpr auto kSpearWaitLong = spread_frames<28>(1, 16);
constexpr auto kSpearWaitShort = spread_frames<16>(1, 16);
// The strike base repeats the base in kSpearman.blow; the two must be changed together if the
// sprites move.
constexpr int32_t kPushBase = 513, kSpearStrikeBase = 641;

// Near an enemy the spearman on a wall goes for the nearest enemy ladder he can reach.
void look_for_ladder(int32_t row, Chimp& c) {
    // Set before the search, so that finding no ladder, or no way to it, leaves him alert.
    c.ai_status = ALERT;
    c.anim_frame_no = 0;
    if (!chimp_table.find_ladder_for_chimp(row)) return;
    // The target comes from result_x and result_y, which belong to the whole table and not to this
    // spearman. They must be used straight after the search, before another one can overwrite
    // them.
    if (!chimp_table.chimp_move_to(row, chimp_table.result_x, chimp_table.result_y, 0)) return;
    c.ai_status = PUSH_LADDER;
    // Clears the flag that push_ladder reads. A leftover 1 would make him skip the look for the
    // ladder on arrival and push in whatever direction he happens to face.
    c.shot_height = 0;
}

// Three bands of distance: beyond 400 he idles, from 97 to 400 he is alert, and at 96 or less he
// looks for a ladder. Unlike decide_by_enemies, the distance alone counts here.
void spearman_decide(int32_t row, Chimp& c) {
    if (!decide_common<kSpearman>(row)) return;
    if (c.enemyD > kSight) {
        c.ai_status = IDLE;
        c.anim_frame_no = 0;
    } else if (c.enemyD <= kLadderReach) {
        look_for_ladder(row, c);
    } else {
        c.ai_status = ALERT;
        c.anim_frame_no = 0;
    }
}

void push_ladder(int32_t row, Chimp& c) {
    // One stamp for all spearmen, so a row of them pushing together gives one shout in four
    // seconds, not one each.
    static uint32_t speech_stamp = 0;
    // Still on his way: he keeps the walking look and the frame stays at 0, so the push begins at
    // its first entry once he stands.
    if (!chimp_table.chimp_is_settled(row)) {
        c.anim_mode = 16;
        c.gfx_base = 129;
        c.extra_steps = 1;
        c.anim_frame_no = 0;
        return;
    }
    c.anim_mode = 0;
    // The flag word says the ladder was looked for on arrival; a ladder gone by then ends it.
    if (c.shot_height == 0) {
        c.shot_height = 1;
        // With 1 the call serves as the look: a negative result means no ladder, otherwise the low
        // three bits give the direction he turns to. With 0, further down, it does the push.
        const int32_t d = chimp_table.push_down_adjacent_ladder(row, 1);
        if (d < 0) {
            c.ai_status = DECIDE;
            c.anim_frame_no = 0;
            return;
        }
        c.facing = int16_t(d & 7);
    }
    // The order of these tests matters. The push stands before the test for the local player, so
    // it happens for every player's spearman and only the shout is local; swapped, the ladder
    // would fall on one machine and stand on another. frame_advanced keeps it to one try per step,
    // and the speech pause is asked last, only when a shout is due.
    if (c.frame_advanced && c.anim_frame_no == kPushFrame &&
        chimp_table.push_down_adjacent_ladder(row, 0) == 1 && c.player == net_session.local_slot &&
        speech_pause_over(speech_stamp, kPushSpeechMs)) {
        fx_manager.play_chimp_ack_speech(CHIMP_SPEARMAN, 33);
    }
    if (play_sequence(c, kPush, kPushBase, kPushBase + 8, 8)) return;
    c.ai_status = DECIDE;
    c.anim_frame_no = 0;
}

void spearman_idle(int32_t row, Chimp& c) {
    // A moat order cuts the idle pose, so he takes it up at the next decision instead of after the
    // whole sequence.
    const bool moat_order = c.target_type == TARGET_DIG_MOAT || c.target_type == TARGET_FILL_MOAT;
    play_pose(row, c, kSpearIdles[size_t(row & 3)], 5, moat_order);
}

// ---- The pikeman ------------------------------------------------------------------------------

const SoldierLooks kPikeman = {
    .type = CHIMP_PIKEMAN,
    .group = 4,
    .last_state = AI_STATUS_FILL_MOAT,
    .wait_step = WAIT,
    .dig_step = MOAT_DIG,
    .fill_step = MOAT_FILL,
    .ranged = false,
    .resets_idle_anim = false,
    .walks_while_fading = false,
    .gait = SoldierGait::plain,
    .wall_check = WallCheck::every_tick,
    .fills_under_task = true,
    .climb_sprite = 0,
    .dig_base = 257,
    .blow = {kPikeThrust, 257, 3, -1, 6, 4, 20},
    // After his thrusts, strikes, seat and poses (the last at 585).
    .death = {586, 610, 634, 0},
};

// The sitting tables share one base and join up: sitting down ends on frame 12, the seated pose
// runs 13 to 15, the still one 15 to 18, and standing up counts 12 back to 1. Changing the end of
// one means changing the start of the next.
constexpr std::array<int8_t, 18> kPikeSitDown = {1, 2, 3, 4,  5,  6,  7,  7,  8,
                                                 8, 9, 9, 10, 10, 11, 11, 12, 12};
constexpr auto kPikeSeated = spread_frames<60>(13, 15);
constexpr auto kPikeStill = spread_frames<78>(15, 18);
constexpr auto kPikeStandUp = counted<12>(12, 1);
constexpr auto kPikeAlertLong = spread_frames<30>(1, 8);
constexpr auto kPikeAlertShort = spread_frames<24>(1, 8);
constexpr auto kPikeWaitLong = spread_frames<16>(1, 8);
constexpr auto kPikeWaitShort = spread_frames<12>(1, 8);
constexpr int32_t kPikeSitBase = 360;
// The rows lie 64 sprites apart, eight frames of eight directions; frame 8 is the highest that the
// strike tables use.
constexpr std::array<int32_t, 3> kPikeStrikeRows = {105, 169, 233};  // target higher, level, lower

// In a network game, selecting a pikeman leaves his sitting alone.
bool selection_stands_up(const Chimp& c) {
    return c.selected && !net_session.in_network_game();
}

// One tick of the sitting animation the selector names; false at its end, the selector moved.
bool pike_sitting(Chimp& c) {
    // Being selected ends a stage at once, as if its table had run out, so the selector moves on
    // and pikeman_idle can choose what follows.
    const auto play = [&](FrameTable t, int32_t base) {
        return play_sequence(c, t, base, base + 1, 1) && !selection_stands_up(c);
    };
    // Left alone on open ground, the selector goes 102, 101, 106, then 107 and 106 in turn. The
    // seated flag changes only when a stage ends, so while he is still on his way down he does not
    // yet count as seated.
    switch (c.idle_anim) {
        case SIT_SIT_DOWN:
            if (play(kPikeSitDown, kPikeSitBase)) return true;
            c.idle_anim = SIT_SEATED;
            c.seated = 1;
            return false;
        case SIT_SEATED:
            if (play(kPikeSeated, kPikeSitBase)) return true;
            c.idle_anim = SIT_STILL;
            return false;
        case SIT_STILL:
            if (play(kPikeStill, kPikeSitBase)) return true;
            c.idle_anim = SIT_SEATED;
            return false;
        case SIT_STAND_UP:
            c.fixed_facing = 1;
            if (play(kPikeStandUp, kPikeSitBase)) return true;
            c.idle_anim = SIT_STANDING;
            c.seated = 0;
            return false;
        default:
            // Also catches the strike variants 0 to 3 left in idle_anim after a fight, which
            // become the standing pose here.
            c.idle_anim = SIT_STANDING;
            c.frame_delay = 3;
            if (play_sequence(
                    c, stagger_odd(c) ? FrameTable(kPikeAlertShort) : FrameTable(kPikeAlertLong),
                    kPoseBase, kPoseBase + 1, 1))
                return true;
            c.seated = 0;
            return false;
    }
}

void pikeman_idle(int32_t row, Chimp& c) {
    c.frame_delay = 2;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    soldier::stance_active(c) = 1;
    // -1 marks a selector not yet set. The first pose starts at a frame taken from the row, so row
    // 13 begins at 5 and a fresh troop is not in step.
    if (c.idle_anim == -1) {
        c.anim_frame_no = row & 7;
        c.idle_anim = SIT_STANDING;
    }
    // With an enemy near, the sitting animation is not played at all this tick, and he goes
    // straight on to the end of the pose.
    if (!enemy_near_owner(c) && pike_sitting(c)) return;
    // Each stage has its own table, so the next must start at its first entry.
    c.anim_frame_no = 0;
    // The unsigned comparison rejects negative tiles as well as those past the map: -1 becomes a
    // huge number. Off the map he counts as standing on open ground.
    const bool on_built =
        uint32_t(c.tile_index) < uint32_t(kTileCount) &&
        (world_map.logic_layer[size_t(c.tile_index)] & (LOGIC_WALL | LOGIC_STRUCTURE)) != 0;
    if (!selection_stands_up(c)) {
        // Only a standing man on open ground sits down next; on a wall or structure he stays on
        // his feet. A seated one keeps the selector that pike_sitting has just set.
        if (!c.seated && !on_built) c.idle_anim = SIT_SIT_DOWN;
    } else if (c.idle_anim == SIT_SIT_DOWN) {
        c.idle_anim = SIT_STANDING;
    } else if (c.seated) {
        c.idle_anim = SIT_STAND_UP;
    }
    soldier_animation_over(row);
}

void pikeman_strike(int32_t row, Chimp& c) {
    static const std::array<FrameTable, 4> kVariants = {kPikeThrust, kPikeLong, kPikeThrust,
                                                        kPikeHigh};
    // Stays 0, a level strike, when there is no valid target or either of the two is off the map.
    int32_t rise = 0;
    if (ChimpTable::valid_row(c.fight_target) && uint32_t(c.tile_index) < uint32_t(kTileCount)) {
        const Chimp& t = chimp_table[c.fight_target];
        if (uint32_t(t.tile_index) < uint32_t(kTileCount))
            rise = world_map.height_layer[size_t(c.tile_index)] -
                   world_map.height_layer[size_t(t.tile_index)];
    }
    // The rise is his own height less the target's. At height 10 against 40 it is -30, which gives
    // row 105 for a higher target; anything from -15 to 15 counts as level.
    const int32_t base = kPikeStrikeRows[rise < -15 ? 0 : rise > 15 ? 2 : 1];
    // The mask keeps the index in range when idle_anim still holds a sitting value: 102 & 3 is 2,
    // a plain thrust.
    if (play_strike(row, kVariants[size_t(c.idle_anim & 3)], base, 2, 3)) return;
    // Moves on only when the strike has ended. The variants go 0, 1, 2, 3 and round again, and a
    // sitting value or a negative one restarts at 0.
    c.idle_anim = int16_t(c.idle_anim >= 3 || c.idle_anim < 0 ? 0 : c.idle_anim + 1);
}

// ---- The maceman ------------------------------------------------------------------------------

const SoldierLooks kMaceman = {
    .type = CHIMP_MACEMAN,
    .group = 3,
    .last_state = AI_STATUS_FILL_MOAT,
    .wait_step = WAIT,
    .dig_step = MOAT_DIG,
    .fill_step = MOAT_FILL,
    .ranged = false,
    .resets_idle_anim = false,
    .walks_while_fading = true,
    .gait = SoldierGait::maceman,
    .wall_check = WallCheck::every_tick,
    .fills_under_task = true,
    .climb_sprite = 257,
    .dig_base = 385,
    .blow = {kOneToTwelve, 513, 3, 7, 6, 4, 35},
    // His blows run through sprite 616 (twelve frames of eight directions from 513), past his
    // poses: his deaths follow them.
    .death = {617, 641, 665, 385},
};

constexpr auto kMaceIdle = spread_frames<16>(1, 16);
constexpr auto kMaceAlertLong = spread_frames<19>(1, 16);
constexpr auto kMaceAlertShort = spread_frames<13>(1, 16);
constexpr auto kMaceWait = spread_frames<31>(1, 16);
// Indexed by the strike variant. The row at 417 has room for 96 sprites, twelve frames of eight
// directions, before the one at 513 begins.
constexpr std::array<int32_t, 4> kMaceStrikeRows = {513, 417, 513, 417};

void maceman_decide(int32_t row, Chimp& c) {
    if (!decide_common<kMaceman>(row)) return;
    decide_by_enemies(c);
}

void maceman_strike(int32_t row, Chimp& c) {
    // The mask also makes a variant of -1 usable: it plays as 3, the short blow, and the step at
    // the end then sets 0.
    const int32_t v = c.idle_anim & 3;
    // The swish goes with a blow at someone, as the hurt sound does.
    if (c.fight_target && c.frame_advanced && c.anim_frame_no == 6) play_at_chimp(c, SOUND_SWISH);
    const FrameTable t = v == 3 ? FrameTable(kMaceShort) : FrameTable(kOneToTwelve);
    if (play_strike(row, t, kMaceStrikeRows[size_t(v)], 2, 7)) return;
    c.idle_anim = int16_t(c.idle_anim >= 3 || c.idle_anim < 0 ? 0 : c.idle_anim + 1);
}

// ---- The swordsman ----------------------------------------------------------------------------

const SoldierLooks kSwordsman = {
    .type = CHIMP_SWORDSMAN,
    .group = 5,
    .last_state = AI_STATUS_ROUTE_HOP,
    .wait_step = WAIT,
    .dig_step = -1,
    .fill_step = -1,
    .ranged = false,
    .resets_idle_anim = true,
    .walks_while_fading = false,
    .gait = SoldierGait::plain,
    .wall_check = WallCheck::on_arrival,
    .fills_under_task = false,
    .climb_sprite = 0,
    .dig_base = 0,
    .blow = {kSwordA, 257, 3, 7, 10, 6, 70},
    // After his blows and strikes (through 360) and his poses (the last at 585).
    .death = {586, 610, 634, 0},
};

// The last of these tables carries the sheath sounds, so its length is tied to kSheathInIndex.
constexpr auto kSwordIdle0 = spread_frames<96>(1, 16);
constexpr auto kSwordIdle1 = spread_frames<47>(1, 16);
constexpr auto kSwordIdle2 = spread_frames<78>(1, 16);
constexpr auto kSwordIdle3 = spread_frames<86>(1, 16);
const std::array<FrameTable, 4> kSwordIdles = {kSwordIdle0, kSwordIdle1, kSwordIdle2, kSwordIdle3};
constexpr auto kSwordWait = spread_frames<16>(1, 16);
// Steps of the fourth idle pose, for both kinds of swordsman. They must lie inside kSwordIdle3, 86
// long, and kArabIdle3, 82 long; shortened to 80 or less, a table would never reach the second
// sound.
constexpr int32_t kSheathOutIndex = 11, kSheathInIndex = 80;
constexpr std::array<int32_t, 2> kSwordStrikeRows = {257, 161};

// Armed soldiers ring the blade; the second swing also rings on the lord and Arab swordsmen.
bool rings_sword(int32_t victim_type, bool first_swing) {
    switch (victim_type) {
        case CHIMP_SPEARMAN:
        case CHIMP_PIKEMAN:
        case CHIMP_MACEMAN:
        case CHIMP_SWORDSMAN:
        case CHIMP_KNIGHT:
        case CHIMP_ASSASSIN:
            return true;
        case CHIMP_LORD:
        case CHIMP_ARAB_SWORDSMAN:
            // True on the first swing only: against the lord, the swordsman's second swing makes
            // no clang.
            return first_swing;
        default:
            return false;
    }
}

// The sheath sounds draw the random table inside the tick, alike on every machine.
void maybe_sheath_sound(const Chimp& c, int32_t group) {
    // The draw comes before the choice and is made whether or not a sound follows. Anything that
    // differs between machines must not decide whether this line is reached.
    random_table.next_primary();
    if (random_table.primary_value & 1) play_at_chimp(c, group);
}

// Only the fourth idle draws and sheathes the blade, and audibly only about half the times.
void sheath_sounds(int32_t row, const Chimp& c) {
    // A step can last several ticks; without frame_advanced each of them would draw a number and
    // might repeat the sound.
    if ((row & 3) != 3 || !c.frame_advanced) return;
    if (c.anim_frame_no == kSheathOutIndex) maybe_sheath_sound(c, SOUND_SHEATH_OUT);
    if (c.anim_frame_no == kSheathInIndex) maybe_sheath_sound(c, SOUND_SHEATH_IN);
}

void swordsman_idle(int32_t row, Chimp& c) {
    sheath_sounds(row, c);
    // A pending attack cuts the pose, as he has no alert step that would take him out of idling.
    play_pose(row, c, kSwordIdles[size_t(row & 3)], 5, attack_pending(c));
}

void swordsman_strike(int32_t row, Chimp& c) {
    // The two swings alternate through idle_anim. Any value but 0 plays the second swing and then
    // returns to 0.
    const bool first = c.idle_anim == 0;
    if (c.frame_advanced && ChimpTable::valid_row(c.fight_target)) {
        if (c.anim_frame_no == 4) play_at_chimp(c, SOUND_SWISH);
        if (c.anim_frame_no == 5 && rings_sword(chimp_table[c.fight_target].type, first))
            play_at_chimp(c, SOUND_CLANG);
    }
    const FrameTable t = first ? FrameTable(kSwordA) : FrameTable(kSwordB);
    // Counted from zero, step 7 of kSwordA and step 6 of kSwordB both show frame 7, because the
    // first table holds frame 4 for two steps. The step passed here must follow any change to the
    // tables.
    if (play_strike(row, t, kSwordStrikeRows[first ? 0 : 1], 2, first ? 7 : 6)) return;
    c.idle_anim = int16_t(first ? 1 : 0);
}

// ---- The Arab swordsman ------------------------------------------------------------------------

constexpr auto kArabSword = spread_frames<44>(1, 16);
constexpr int32_t kArabSwordBase = 121;

// The numbers after the base in his blow equal the swordsman's but are a separate copy. The -1
// steps mean no moat work.
const SoldierLooks kArabSwordsman = {
    .type = CHIMP_ARAB_SWORDSMAN,
    .group = 16,
    .last_state = AI_STATUS_ROUTE_HOP,
    .wait_step = WAIT,
    .dig_step = -1,
    .fill_step = -1,
    .ranged = false,
    .resets_idle_anim = true,
    .walks_while_fading = false,
    .gait = SoldierGait::plain,
    .wall_check = WallCheck::on_arrival,
    .fills_under_task = false,
    .climb_sprite = 0,
    .dig_base = 0,
    .blow = {kArabSword, kArabSwordBase, 3, 7, 10, 6, 70},
    .death = {381, 405, 431, 0},
    // They stand round the assassins' point and count there too.
    .also_counted = 13,
};

constexpr auto kArabSwordDeath2 = counted_then_held<73>(26);
constexpr auto kArabSwordDeath3 = counted_then_held<72>(25);
// Each pose names its first sprite and the one where the next begins: 405 to 431 is 26 sprites and
// 431 to 456 is 25, matching the counts in the two tables above. The starts repeat
// kArabSwordsman.death and must agree with it.
const std::array<DeathPose, 3> kArabSwordDeaths = {{
    {kStandardDeath, 381, 405, 2},
    {kArabSwordDeath2, 405, 431, 2},
    {kArabSwordDeath3, 431, 456, 2},
}};

constexpr auto kArabIdle0 = counted_then_held<83>(13);
constexpr auto kArabIdle1 = open_frame_runs<21>({hold_frame(2, 21)});
constexpr auto kArabIdle2 = spread_frames<59>(1, 16);
constexpr auto kArabIdle3 = spread_frames<82>(1, 16);
const std::array<FrameTable, 4> kArabIdles = {kArabIdle0, kArabIdle1, kArabIdle2, kArabIdle3};
// The runs must add up to the 64 of the table: 16 to raise the pose, five times 8 for frames 9 to
// 16, and 8 to go back down.
constexpr auto kArabWait =
    open_frame_runs<64>({{1, 16}, {9, 16}, {9, 16}, {9, 16}, {9, 16}, {9, 16}, {8, 1}});
constexpr int32_t kArabIdleBase = 368, kArabWaitBase = 352;

void arab_swordsman_idle(int32_t row, Chimp& c) {
    sheath_sounds(row, c);
    c.frame_delay = 3;
    c.anim_mode = 0;
    const FrameTable t = kArabIdles[size_t(row & 3)];
    // His idle sprites have their own base, so play_pose, which is tied to kPoseBase, cannot serve
    // him. The end of the pose and the cut by an attack work the same way.
    if (play_sequence(c, t, kArabIdleBase, kArabIdleBase + 1, 1) && !attack_pending(c)) return;
    soldier_animation_over(row);
}

void arab_swordsman_wait(int32_t row, Chimp& c) {
    soldier_wait(row, 4);
    if (play_sequence(c, kArabWait, kArabWaitBase, kArabWaitBase + 1, 1)) return;
    c.anim_frame_no = 0;
    c.ai_status = DECIDE;
}

// One strike, no second swing: every armed man rings his blade.
void arab_swordsman_strike(int32_t row, Chimp& c) {
    // The row is checked before it is used as an index: a strike can play without a valid target,
    // and is then silent.
    if (c.frame_advanced && ChimpTable::valid_row(c.fight_target)) {
        if (c.anim_frame_no == 4) play_at_chimp(c, SOUND_SWISH);
        if (c.anim_frame_no == 5 && rings_sword(chimp_table[c.fight_target].type, true))
            play_at_chimp(c, SOUND_CLANG);
    }
    // The result is not needed, since there is no variant to move on when the strike ends.
    play_strike(row, kArabSword, kArabSwordBase, 2, 7);
}

}  // namespace

void update_arab_swordsman() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    // When the prologue returns false, nothing more may be done with this unit in this tick.
    if (!soldier_prologue(row, kArabSwordsman)) return;
    c.colour = c.player;
    switch (c.ai_status) {
        case DECIDE:
            if (decide_common<kArabSwordsman>(row)) {
                c.ai_status = IDLE;
                c.anim_frame_no = 0;
            }
            return;
        case IDLE:
            return arab_swordsman_idle(row, c);
        case WAIT:
            return arab_swordsman_wait(row, c);
        case AI_STATUS_STRIKE:
            return arab_swordsman_strike(row, c);
        default:
            // Tested before the shared states, so that his own three death poses are played
            // instead of the common ones. AI_STATUS_LAST_DEATH itself is outside the range and
            // goes to the shared code.
            if (c.ai_status >= AI_STATUS_DYING && c.ai_status < AI_STATUS_LAST_DEATH)
                return soldier_die_posed(row, kArabSwordDeaths);
            run_soldier_state(row, kArabSwordsman);
    }
}

void update_spearman() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (!soldier_prologue(row, kSpearman)) return;
    switch (c.ai_status) {
        case DECIDE:
            return spearman_decide(row, c);
        case IDLE:
            return spearman_idle(row, c);
        case ALERT:
            return play_pose(row, c,
                             (row & 1) ? FrameTable(kSpearAlertShort) : FrameTable(kSpearAlertLong),
                             3, false);
        case PUSH_LADDER:
            return push_ladder(row, c);
        case SPEARMAN_WAIT:
            return play_wait(
                row, c, stagger_odd(c) ? FrameTable(kSpearWaitShort) : FrameTable(kSpearWaitLong));
        case AI_STATUS_STRIKE:
            play_strike(row, kOneToTwelve, kSpearStrikeBase, 3, 6);
            return;
        default:
            // The moat steps 4 and 5 have no case here and come this way too; the shared code
            // knows them by dig_step and fill_step in kSpearman.
            run_soldier_state(row, kSpearman);
    }
}

void update_pikeman() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (!soldier_prologue(row, kPikeman)) return;
    switch (c.ai_status) {
        case DECIDE:
            // The enemies are weighed only when the shared decision has left the choice to him.
            if (decide_common<kPikeman>(row)) decide_by_enemies(c);
            return;
        case IDLE:
            return pikeman_idle(row, c);
        case ALERT:
            return play_pose(
                row, c, stagger_odd(c) ? FrameTable(kPikeAlertShort) : FrameTable(kPikeAlertLong),
                3, false);
        case WAIT:
            return play_wait(
                row, c, stagger_odd(c) ? FrameTable(kPikeWaitShort) : FrameTable(kPikeWaitLong));
        case AI_STATUS_STRIKE:
            return pikeman_strike(row, c);
        default:
            run_soldier_state(row, kPikeman);
    }
}

void update_maceman() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (!soldier_prologue(row, kMaceman)) return;
    if (c.player != kUncoloured) c.colour = c.player;
    switch (c.ai_status) {
        case DECIDE:
            return maceman_decide(row, c);
        case IDLE:
            // An enemy near enough to cut the pose also satisfies decide_by_enemies, so the
            // decision that follows gives ALERT unless the shared one takes over.
            return play_pose(row, c, kMaceIdle, 2, enemy_near_owner(c));
        case ALERT:
            return play_pose(
                row, c, stagger_odd(c) ? FrameTable(kMaceAlertShort) : FrameTable(kMaceAlertLong),
                3, false);
        case WAIT:
            return play_wait(row, c, kMaceWait);
        case AI_STATUS_STRIKE:
            return maceman_strike(row, c);
        default:
            run_soldier_state(row, kMaceman);
    }
}

void update_swordsman() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (!soldier_prologue(row, kSwordsman)) return;
    switch (c.ai_status) {
        case DECIDE:
            // There is no alert step for him: when the choice is his, he always goes back to
            // idling.
            if (decide_common<kSwordsman>(row)) {
                c.ai_status = IDLE;
                c.anim_frame_no = 0;
            }
            return;
        case IDLE:
            return swordsman_idle(row, c);
        case WAIT:
            return play_wait(row, c, kSwordWait);
        case AI_STATUS_STRIKE:
            return swordsman_strike(row, c);
        default:
            run_soldier_state(row, kSwordsman);
    }
}
