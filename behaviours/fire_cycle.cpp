/*
 * Runs the firing cycle shared by ranged soldiers: ready, aim and shoot, each a value of ai_status
 * that plays its animation to the end before handing on. run_fire_cycle sends a row to its stage
 * and returns false for other statuses, DECIDE among them, so the caller must handle those, with
 * ranged_decide choosing between aiming, idling and standing alert. The stages share the target
 * fields of the chimp, and FireLooks supplies the animations, sounds, missile kinds and reach that
 * differ between troops. A chimp target may die or move at any stage, so it is checked again
 * before the missile leaves.
 */
#include "behaviours/fire_cycle.h"

#include "ai/siege_ai.h"
#include "behaviours/behaviour_table.h"
#include "behaviours/soldier_states.h"
#include "net/net_session.h"
#include "structures/structure_table.h"
#include "world/fly_record.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

namespace {

constexpr int16_t DECIDE = 0;
constexpr int32_t kSight = 400;
constexpr int16_t TARGET_SEARCH = 3, TARGET_POINT = 5, TARGET_STRUCTURE = 9,
                  TARGET_PITCH_DITCH = 34;
constexpr int32_t kShotLift = 30, kDitchLift = 4;
constexpr int32_t kPointFlight = 200;
constexpr int32_t kWindFrame = 6, kAimSoundFrame = 1, kCrossbowRelease = 2;
constexpr int32_t SOUND_FLAME_ARROW = 172;
// Squared tile distances: a sling carries under 22 tiles, a pot 11.
constexpr int32_t kSlingReach2 = 485, kPotReach2 = 121;

// 0 level, 1 shooting down, 2 shooting up.
size_t elevation_index(const Chimp& c) {
    // The result indexes the three-way arrays of FireLooks for ready, aim and shoot alike, so
    // their order must match.
    return c.shot_height > 0 ? 1 : c.shot_height < 0 ? 2 : 0;
}

bool valid_ditch(int32_t ditch) {
    // Row 0 means no ditch. The check guards the direct indexing of world_map.pitch_ditches, since
    // target_object holds other kinds of row under other target types.
    return ditch > 0 && ditch < kPitchDitchRows;
}

// The tile the readied shot is meant for; false when there is none to measure.
bool shot_tile(const Chimp& c, ReachCheck reach, int32_t& x, int32_t& y) {
    // A chimp target comes first and is measured where it stands now, so one that walked off
    // during the readying is found out of reach.
    if (ChimpTable::valid_row(c.shot_target)) {
        x = chimp_table[c.shot_target].tile_x;
        y = chimp_table[c.shot_target].tile_y;
        return true;
    }
    if (c.target_type == TARGET_STRUCTURE &&
        structure_table.matches(c.target_object, c.target_serial)) {
        // Half the side leads from the corner tile to the middle: a side of 5 adds 2 tiles each
        // way.
        const int32_t half = structure_table.footprint_side(c.target_object) / 2;
        x = structure_table.tile_x(c.target_object) + half;
        y = structure_table.tile_y(c.target_object) + half;
        return true;
    }
    if (reach == ReachCheck::pot && c.shot_target == -1) {
        // Aim positions are in pixels, 8 to a tile, so aim_x 84 lies on tile 10. A tile x of 0 is
        // taken as no point set.
        x = c.aim_x / 8;
        y = c.aim_y / 8;
        return x != 0;
    }
    return false;
}

// Whether the readied shot is still within reach; the cycle ends when it is not.
bool within_reach(const Chimp& c, ReachCheck reach) {
    int32_t x = 0, y = 0;
    // Having nothing to measure counts as within reach, so such a shot goes ahead.
    if (reach == ReachCheck::none || !shot_tile(c, reach, x, y)) return true;
    const int32_t dx = x - c.tile_x, dy = y - c.tile_y;
    const int32_t d2 = dx * dx + dy * dy;
    // Squares avoid a root. For the sling 22 tiles straight gives 484 and passes, while 22 by 1
    // gives 485 and fails; for the pot exactly 11 tiles, 121, still passes.
    return reach == ReachCheck::sling ? d2 < kSlingReach2 : d2 <= kPotReach2;
}

void ready(int32_t row, const FireLooks& f) {
    Chimp& c = chimp_table[row];
    c.frame_delay = f.ready_delay;
    c.anim_mode = 0;
    c.fixed_facing = 0;
    if (f.ready_sound && c.frame_advanced && c.anim_frame_no == kWindFrame)
        play_at_chimp(c, f.ready_sound);
    const size_t e = elevation_index(c);
    if (play_sequence(c, f.ready[e], f.ready_base[e], f.ready_base[e] + 8, 8)) return;
    c.anim_frame_no = 0;
    c.ai_status = within_reach(c, f.reach) ? int16_t(FIRE_AIM) : DECIDE;
}

void aim(int32_t row, const FireLooks& f) {
    Chimp& c = chimp_table[row];
    c.frame_delay = f.aim_delay;
    // Repeated on every update of the aim, so the shooter keeps facing a target that moves.
    turn_to_target(row);
    if (f.aim_sound && c.frame_advanced && c.anim_frame_no == kAimSoundFrame)
        play_at_chimp(c, f.aim_sound);
    const size_t e = elevation_index(c);
    if (play_sequence(c, f.aim[e], f.aim_base[e], f.aim_base[e] + 8, 8)) return;
    c.anim_frame_no = 0;
    if (target_chimp_lost(c)) {
        // If another target is found the status is left as that call leaves it, with the frame
        // counter already at 0 for a fresh animation.
        if (!chimp_table.chimp_ranged_attack(row)) c.ai_status = DECIDE;
        return;
    }
    if (ChimpTable::valid_row(c.shot_target)) {
        const Chimp& t = chimp_table[c.shot_target];
        c.aim_x = t.pixel_x;
        c.aim_y = t.pixel_y;
        // The jump is added because z alone would place the aim below a target that is off the
        // ground.
        c.aim_z = int16_t(t.z + t.jump);
    }
    c.ai_status = FIRE_SHOOT;
}

// A target that stepped out of sight or fell since the aim was taken: no missile, and the
// shooter looks again.
void aim_again(int32_t row) {
    Chimp& c = chimp_table[row];
    c.anim_frame_no = 0;
    if (!chimp_table.chimp_ranged_attack(row)) {
        c.ai_status = DECIDE;
    } else if (c.ai_status != AI_STATUS_WALK) {
        // The search may have set the shooter walking, and that state must survive; any other
        // success goes back to the aiming animation.
        c.ai_status = FIRE_AIM;
    }
}

// Looses the missile; false when the target was lost at the release.
bool release(int32_t row, const FireLooks& f) {
    Chimp& c = chimp_table[row];
    // A lit shot needs both a troop type that can burn its missiles and a type 14 fly near the
    // shooter at his own height.
    const bool burning =
        f.burning && fly_table.is_type14_fly_near(c.tile_x, c.tile_y, c.z + c.jump);
    int32_t kind = 0, height = 0;
    if (ChimpTable::valid_row(c.shot_target)) {
        const Chimp& t = chimp_table[c.shot_target];
        const int32_t line =
            fly_table.check_line_of_flight(c.pixel_x, c.pixel_y, c.z + c.jump + kShotLift,
                                           t.pixel_x, t.pixel_y, t.z + t.jump + f.target_lift);
        // A line of zero or less means the shot is blocked. Returning here, before anything is
        // launched or cleared, lets aim_again choose afresh.
        if (line <= 0 || target_chimp_lost(c)) return false;
        // A computer's burning arrow may be turned on the pitch ditch its target stands on.
        if (burning && f.ditch_redirect) siege_ai.archer_target_pitch_ditch(row, c.shot_target);
        chimp_table.aim_chimp_shot(row, c.shot_target, line);
        kind = burning ? FLY_CODE_FIRE_ARROW : f.chimp_kind;
        // target_type is read only after the ditch redirection above, which may have changed the
        // order. A low shot flies at aim_z itself, without the usual chimp_lift.
        const bool low = burning && f.burns_low &&
                         (c.target_type == TARGET_STRUCTURE || c.target_type == TARGET_PITCH_DITCH);
        height = c.aim_z + (low ? 0 : f.chimp_lift);
    } else if (c.target_type == TARGET_PITCH_DITCH && valid_ditch(c.target_object)) {
        const PitchDitch& p = world_map.pitch_ditches[size_t(c.target_object)];
        // The ditch's height comes from the ground under its tile: ground at 10 gives a missile
        // height of 14.
        height = world_map.height_layer[size_t(p.tile)] + kDitchLift;
        kind = burning ? FLY_CODE_FIRE_HIGH_ARROW : f.other_kind;
    } else {
        // No chimp is given here, so no line of flight is measured and the fixed value 200 takes
        // its place.
        chimp_table.aim_chimp_shot(row, -1, kPointFlight);
        height = c.aim_z + f.other_lift;
        kind = burning ? FLY_CODE_FIRE_HIGH_ARROW : f.other_kind;
    }
    const bool at_ditch = c.target_type == TARGET_PITCH_DITCH;
    // Overrides the kind chosen in whichever branch ran, so it must come after all of them and
    // before the launch.
    if (burning && at_ditch) kind = FLY_CODE_FIRE_ARROW_2;
    chimp_table.launch_fly_from_chimp(row, kind, c.aim_x, c.aim_y, height);
    // The Arab bowmen's lit arrow at a ditch is the order's end.
    if (burning && at_ditch && f.ditch_redirect) {
        // Clearing the target and going back to searching keeps the next decision from firing at
        // the same ditch again.
        c.shot_target = 0;
        c.target_type = TARGET_SEARCH;
    }
    if (burning) {
        play_at_chimp(c, SOUND_FLAME_ARROW);
    } else if (f.sound) {
        play_at_chimp(c, f.sound);
    }
    // The accessor returns a reference, so this writes into the chimp. A shot given up earlier
    // leaves the mark as it was.
    soldier::order_noticed(c) = 0;
    return true;
}

void shoot(int32_t row, const FireLooks& f) {
    Chimp& c = chimp_table[row];
    c.frame_delay = f.shoot_delay;
    const size_t e = elevation_index(c);
    const bool playing = play_sequence(c, f.shoot[e], f.shoot_base[e], f.shoot_base[e] + 8, 8);
    // frame_advanced limits the release to one missile per pass, as the frame itself lasts several
    // updates. A non-zero release_frame is compared with the drawn frame, a zero one falls back to
    // the sequence counter reaching 2.
    bool due = c.frame_advanced && (f.release_frame ? c.anim_frame == f.release_frame
                                                    : c.anim_frame_no == kCrossbowRelease);
    // This flag forces the release whatever the frame; it is cleared below before the attempt, so
    // even a failed release uses it up.
    if (f.honours_shoot_now && soldier::shoot_now(c)) due = true;
    if (due) soldier::shoot_now(c) = 0;
    // Comes before the test for the animation's end, so a release due on the last update is still
    // carried out.
    if (due && !release(row, f)) return aim_again(row);
    if (playing) return;
    c.anim_frame_no = 0;
    c.ai_status = DECIDE;
}

}  // namespace

bool target_chimp_lost(const Chimp& c) {
    // Shots at points, ditches or structures have no chimp to lose, so they report false. The
    // serial catches a row that has been given to a new chimp.
    if (!ChimpTable::valid_row(c.shot_target)) return false;
    const Chimp& t = chimp_table[c.shot_target];
    return t.status != CHIMP_STATUS_ALIVE || t.serial != c.shot_target_serial || t.dying;
}

void turn_to_target(int32_t row) {
    Chimp& c = chimp_table[row];
    // Structure and ditch targets are tried before shot_target, which may still hold an older
    // value. The final branch is for a plain chimp target.
    if (c.target_type == TARGET_STRUCTURE) {
        chimp_table.turn_chimp_toward_structure(row, c.target_object);
    } else if (c.target_type == TARGET_PITCH_DITCH && valid_ditch(c.target_object)) {
        const PitchDitch& p = world_map.pitch_ditches[size_t(c.target_object)];
        chimp_table.turn_chimp_toward_tile(row, p.x, p.y);
    } else if (c.target_type == TARGET_POINT || c.shot_target == -2) {
        chimp_table.turn_chimp_toward_tile(row, c.aim_x / 8, c.aim_y / 8);
    } else {
        chimp_table.turn_chimp_toward_chimp(row, c.shot_target);
    }
}

void ranged_decide(int32_t row, const SoldierLooks& looks, int16_t idle, int16_t alert) {
    Chimp& c = chimp_table[row];
    switch (soldier_decide(row, looks)) {
        case Decision::done:
            return;
        case Decision::shoot:
            return soldier_take_aim(row);
        case Decision::own:
            break;
    }
    // Beyond 400 no target search is made at all. Nearer than that, a failed search leaves him
    // alert instead of idle.
    if (c.enemyD > kSight) {
        c.ai_status = idle;
        c.anim_frame_no = 0;
    } else if (chimp_table.chimp_ranged_attack(row)) {
        soldier_take_aim(row);
    } else {
        c.ai_status = alert;
        c.anim_frame_no = 0;
    }
}

bool selection_stands_up(const Chimp& c) {
    return c.selected && !net_session.in_network_game();
}

void after_sitting_animation(int32_t row, Chimp& c) {
    if (selection_stands_up(c)) {
        // A seated man gets up first, while one only about to sit goes straight back to standing.
        if (c.seated) c.idle_anim = SIT_STAND_UP;
        if (c.idle_anim == SIT_SIT_DOWN) c.idle_anim = SIT_STANDING;
        return;
    }
    chimp_table.unstick_chimp(row);
    // Walls and tower tops are no place to sit.
    const bool built =
        uint32_t(c.tile_index) < uint32_t(kTileCount) &&
        (world_map.logic_layer[size_t(c.tile_index)] & (LOGIC_WALL | LOGIC_STRUCTURE)) != 0;
    // An index outside the map, a negative one included through the unsigned cast, counts as open
    // ground. A seated man on open ground and a standing one on a wall both keep their current
    // idle_anim.
    if (!c.seated && !built) {
        c.idle_anim = SIT_SIT_DOWN;
    } else if (c.seated && built) {
        c.idle_anim = SIT_STAND_UP;
    }
}

bool run_fire_cycle(int32_t row, const FireLooks& f) {
    switch (chimp_table[row].ai_status) {
        case FIRE_READY:
            ready(row, f);
            return true;
        case FIRE_AIM:
            aim(row, f);
            return true;
        case FIRE_SHOOT:
            shoot(row, f);
            return true;
        default:
            return false;
    }
}
