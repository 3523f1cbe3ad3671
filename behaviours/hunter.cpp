// The hunter: while his hut's dog lives he stalks a wild deer, slowing as he closes in, shoots it
// from afar until it is dying, carries the carcass home, butchers it inside the hut and takes
// the meat to a granary. With no deer about, outside network games, he shoots at enemies who
// come near.
#include <array>
#include <cstdlib>

#include "behaviours/behaviour_table.h"
#include "behaviours/worker_states.h"
#include "chimps/behaviour_services.h"
#include "engine/core/math_helper.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/work_services.h"
#include "world/fly_table.h"

namespace {

// The numbers don't follow the order of the work. A full round runs 0, 1, 9, 10, 11, 2, 3, 0 for
// the hunt and then 4, 5, 6, 0 for the meat, with a pass through the hut door on either side of 3.
enum : int16_t {
    AT_HUT = 0,
    STALKING = 1,
    CARRYING_CARCASS = 2,
    BUTCHERING = 3,
    LEAVING_WITH_MEAT = 4,
    DELIVERING = 5,
    WALKING_BACK = 6,
    IDLE_ALONE = 7,
    IDLE_WITH_DOG = 8,
    TURNING = 9,
    SHOOTING = 10,
    TO_THE_KILL = 11,
};

constexpr int32_t kStandingSprite = 657;
constexpr int32_t kPlainWalk = 1, kStalkWalk = 129, kKillWalk = 513, kCarcassWalk = 257,
                  kMeatWalk = 385;
constexpr int32_t kShootBase = 769, kStrikeBase = 961;
constexpr int32_t kWorkDelay = 2, kDeathDelay = 3;
constexpr int32_t kLooseFrame = 22;
constexpr int32_t kArrowKind = 1;
constexpr int32_t kEyeHeight = 30, kDeerHeight = 26;
constexpr int32_t kTooClose = 20;      // pixels: the deer takes fright
constexpr int32_t kReplanBeyond = 30;  // tiles: far enough to plan a new route
constexpr int32_t kShootWithin = 28;   // tiles
constexpr int32_t kEnemyReach = 400;   // pixels
constexpr int16_t kAimPace = 10, kRunPace = 1, kCarcassPace = 2;
constexpr int16_t kCarcassHeld = 1000;  // a lying carcass turns into a fading corpse
constexpr int32_t kSearchTicks = 20, kHandOverTicks = 5;
constexpr int32_t kMeatPerTrip = 6, kGranaryHolds = 250;
constexpr int32_t kDogSlot = 1;
constexpr int32_t SOUND_BOW = 5, SOUND_FOOD = 33;
constexpr int32_t kWorkStateWorking = 1, kWorkStateRestart = 2;

constexpr auto kShooting = open_frame_runs<46>({{1, 22, 1}, {23, 23, 3}, {24, 24, 21}});
// Each run gives first frame, last frame and entries per frame, and may count downwards. The size
// must equal the sum: here 86 + 6 + 26 + 2 + 6 + 1 = 127.
constexpr auto kAlone0 =
    open_frame_runs<127>({{1, 1, 86}, {2, 4, 2}, {5, 30, 1}, {30, 30, 2}, {31, 33, 2}, {1, 1, 1}});
constexpr auto kAlone1 = open_frame_runs<103>({{1, 1, 38}, {2, 33, 2}, {1, 1, 1}});
constexpr auto kAlone2 =
    open_frame_runs<167>({{1, 1, 14}, {2, 29, 2}, {28, 7, 2}, {8, 33, 2}, {1, 1, 1}});
constexpr auto kAlone3 = open_frame_runs<250>(
    {{1, 1, 9}, {2, 29, 2}, {28, 7, 2}, {8, 29, 2}, {28, 7, 2}, {8, 33, 2}, {1, 1, 1}});
const std::array<FrameTable, 4> kAloneIdles = {kAlone0, kAlone1, kAlone2, kAlone3};
constexpr auto kDog0 = open_frame_runs<16>({{1, 16, 1}});
constexpr auto kDog1 = open_frame_runs<50>({{1, 3, 1},
                                            {4, 4, 3},
                                            {5, 5, 7},
                                            {6, 6, 7},
                                            {5, 5, 3},
                                            {4, 4, 4},
                                            {5, 5, 6},
                                            {6, 6, 4},
                                            {7, 12, 1},
                                            {12, 12, 4},
                                            {13, 15, 1}});
constexpr auto kStrike = open_frame_runs<16>({{1, 16, 1}});

const WorkerLooks kLooks = {
    704, 728,  752, 776, kStandardDeath, kDeathDelay, kStrike, kStrikeBase, kStrikeBase, 0,
    0,   true, 728, 752, false,          kWorkDelay};

// The serial guards against a hut that is gone and whose place in the table has been taken by
// another; callers must be ready for null.
Structure* hut_of(const Chimp& c) {
    return structure_table.matches(c.work_structure, c.work_serial)
               ? &structure_table[c.work_structure]
               : nullptr;
}

// He hunts only while his hut's dog lives.
bool dog_lives(const Chimp& c) {
    const Structure* hut = hut_of(c);
    if (!hut) return false;
    const int32_t dog = hut->worker[kDogSlot];
    // The hut's slot may still name a row after the dog is gone, so row, serial and status must
    // all agree before the dog counts as living.
    return chimp_table.valid_row(dog) && chimp_table.serial(dog) == hut->worker_serial[kDogSlot] &&
           chimp_table.status(dog) == CHIMP_STATUS_ALIVE;
}

bool deer_still_stalked(const Chimp& c) {
    // Only the identity of the deer is checked, not its health: one that is dying in the same row
    // still passes.
    return chimp_table.valid_row(c.target_chimp) &&
           chimp_table.serial(c.target_chimp) == c.target_serial;
}

// Another deer, or home with nothing.
void next_deer_or_home(int32_t row, Chimp& c) {
    // The search only answers whether there is a deer at all. `at_hut` searches again and sets the
    // target and the route, so that step serves as the place of decision even when he stands far
    // from the hut.
    if (chimp_table.find_prey_deer(row) != 0) {
        c.ai_status = AT_HUT;
        return;
    }
    c.ai_status = WALKING_BACK;
    c.rest_mode = 1;
}

// The height the arrow starts from and the one it aims at on a chimp.
int32_t flight_to(const Chimp& c, const Chimp& t) {
    return fly_table.check_line_of_flight(c.pixel_x, c.pixel_y, c.z + c.jump + kEyeHeight,
                                          t.pixel_x, t.pixel_y, t.z + t.jump + kDeerHeight);
}

// Decides what comes next, in a fixed order: meat waiting in the hut, then the dog, then a deer,
// then enemies close by, and idling last. Both idles and a failed hunt lead back here, so new work
// is noticed between two idle sequences.
void at_hut(int32_t row, Chimp& c) {
    c.gfx_no = kStandingSprite;
    c.anim_mode = 0;
    if (starting_out(c, WALKING_BACK)) return;
    if (workplace_goods(c, GOODS_MEAT) > 0) {
        // The meat leaves the hut's stock now, while `load` is set only once `leaving_with_meat`
        // has found a granary to walk to.
        change_workplace_goods(c, GOODS_MEAT, -kMeatPerTrip, 0);
        c.ai_status = LEAVING_WITH_MEAT;
        return;
    }
    const int32_t deer = chimp_table.find_prey_deer(row);
    if (!dog_lives(c)) {
        c.ai_status = IDLE_ALONE;
        return;
    }
    if (deer != 0) {
        c.target_chimp = int16_t(deer);
        // This serial does double duty: `stalking` uses it to notice that the deer is gone, and
        // `shooting` compares it with the chimp shot at to tell his deer from an enemy.
        c.target_serial = chimp_table.serial(deer);
        c.object_serial = c.target_serial;
        const Chimp& d = chimp_table[deer];
        // Without a route he idles one sequence and then tries again from `at_hut`.
        c.ai_status = chimp_table.chimp_move_to(row, d.tile_x, d.tile_y, 0) ? STALKING : IDLE_ALONE;
        return;
    }
    // With no deer about he turns on enemies who come near, but never in a network game.
    if (c.enemyD <= kEnemyReach && net_session.net_mode == 0 &&
        chimp_table.chimp_ranged_attack(row) == 1 && c.passage_count == 0) {
        c.ai_status = TURNING;
        return;
    }
    c.ai_status = IDLE_WITH_DOG;
}

// Nearer the deer he walks ever more slowly, and from 28 tiles on he tries to shoot.
struct Gait {
    // Tiles, exclusive: the row applies only to distances greater than this.
    int32_t beyond;
    int32_t walk;
    int16_t pace;
};
// The first row that fits wins, so the distances must fall from row to row. At 35 tiles the rows
// for 40 and 36 fail and 34 fits, giving the stalking walk at pace 3. At 28 or less no row fits
// and `stalking` goes on to the shot.
constexpr std::array<Gait, 6> kGaits = {{{40, kPlainWalk, 1},
                                         {36, kStalkWalk, 2},
                                         {34, kStalkWalk, 3},
                                         {32, kStalkWalk, 4},
                                         {30, kStalkWalk, 6},
                                         {28, kStalkWalk, 8}}};

// Runs each tick of the approach: it first drops a deer that is lost or frightened, then plans
// anew if the route ran out too far away, then sets the gait by distance, and only when near
// enough tries to shoot.
void stalking(int32_t row, Chimp& c) {
    c.anim_mode = 16;
    roll_chimp_work_average(row, 0);
    if (!deer_still_stalked(c)) {
        next_deer_or_home(row, c);
        return;
    }
    const Chimp& d = chimp_table[c.target_chimp];
    // The larger of the two axis distances counts: 12 pixels across and 20 down is 20, which
    // already scares the deer.
    if (std::max(std::abs(d.pixel_x - c.pixel_x), std::abs(d.pixel_y - c.pixel_y)) <= kTooClose) {
        next_deer_or_home(row, c);
        return;
    }
    const int32_t tiles = math_helper.grid_distance(c.tile_x, c.tile_y, d.tile_x, d.tile_y);
    // The route led to the tile where the deer stood when it was ordered. If he has arrived and
    // the deer is still 31 tiles off or more, `at_hut` picks a target and a route afresh.
    if (tiles > kReplanBeyond && chimp_table.chimp_is_settled(row)) {
        c.ai_status = AT_HUT;
        return;
    }
    for (const Gait& g : kGaits) {
        if (tiles > g.beyond) {
            walk_drawn(c, g.walk);
            c.base_move_delay = g.pace;
            return;
        }
    }
    walk_drawn(c, kStalkWalk);
    c.base_move_delay = kAimPace;
    // While a step is under way he walks on; he may stop only as the next begins.
    if (c.step_state == STEP_WALKING && c.sub_step != 0) return;
    c.target_type = TRIBE_ORDER_ATTACK_CHIMP;
    if (chimp_table.chimp_ranged_attack(row) == 1 && c.passage_count == 0) {
        c.ai_status = TURNING;
        // The path has to end here, since `turning` does nothing until he has settled.
        chimp_table.stop_chimp_path(row);
        return;
    }
    // Close enough but with no shot to be had, he gives up this deer; `rest_mode` 1 leaves the
    // walk home still to be ordered.
    c.ai_status = WALKING_BACK;
    c.rest_mode = 1;
}

void turning(int32_t row, Chimp& c) {
    walk_drawn(c, kStalkWalk);
    c.base_move_delay = kAimPace;
    roll_chimp_work_average(row, 0);
    if (!chimp_table.chimp_is_settled(row)) return;
    // A true answer means he is still turning, so this is asked again each tick until he faces the
    // target.
    if (chimp_table.turn_chimp_toward_chimp(row, c.shot_target)) return;
    c.ai_status = SHOOTING;
    c.anim_frame_no = 0;
}

// The arrow leaves at the loosing frame when the target is still the one aimed at, alive and in
// sight; otherwise no arrow, and he looks for a deer again.
bool loose_arrow(int32_t row, Chimp& c) {
    if (c.shot_target <= 0 || !chimp_table.valid_row(c.shot_target)) return false;
    const Chimp& t = chimp_table[c.shot_target];
    const int32_t flight = flight_to(c, t);
    // Between taking aim and this frame the target may have died or its row may have passed to
    // another chimp, hence the serial and status beside the line of flight.
    if (flight <= 0 || t.serial != c.shot_target_serial || t.status != CHIMP_STATUS_ALIVE)
        return false;
    // The aim comes before the launch, which is handed `aim_x`, `aim_y` and `aim_z` from his row.
    chimp_table.aim_chimp_shot(row, c.shot_target, flight);
    chimp_table.launch_fly_from_chimp(row, kArrowKind, c.aim_x, c.aim_y, c.aim_z + kEyeHeight);
    play_at_chimp(c, SOUND_BOW);
    return true;
}

void shooting(int32_t row, Chimp& c) {
    c.frame_delay = kWorkDelay;
    c.anim_mode = 0;
    roll_chimp_work_average(row, 0);
    c.anim_frame = frame_at(kShooting, c.anim_frame_no);
    if (c.anim_frame > 0) {
        // Eight sprites to a frame, one for each facing: frame 22 at facing 3 is 769 + 176 + 3 =
        // 948.
        c.gfx_no = kShootBase + c.anim_frame * 8 + c.draw_facing;
        // A failed shot leaves the sequence at once; the frame index can stay as it is because
        // `turning` sets it to 0 before the next one.
        if (frame_reached(c, kLooseFrame) && !loose_arrow(row, c)) next_deer_or_home(row, c);
        return;
    }
    chimp_anim_done = 1;
    c.anim_frame_no = 0;
    // One arrow a sequence, until the deer is dying.
    const bool his_deer = chimp_table.valid_row(c.shot_target) &&
                          chimp_table.serial(c.shot_target) == c.target_serial;
    if (his_deer && chimp_table.dying(c.shot_target)) {
        const Chimp& d = chimp_table[c.shot_target];
        chimp_table.chimp_move_to(row, d.tile_x, d.tile_y, 0);
        c.ai_status = TO_THE_KILL;
        return;
    }
    // A deer that is only wounded is not shot again from here: he goes back through `at_hut`,
    // which chooses a target and stalks it anew.
    next_deer_or_home(row, c);
}

void to_the_kill(int32_t row, Chimp& c) {
    walk_drawn(c, kKillWalk);
    c.base_move_delay = kRunPace;
    c.extra_steps = 1;
    roll_chimp_work_average(row, 0);
    if (!chimp_table.chimp_is_settled(row)) return;
    // The walk home is ordered before the carcass is checked; if the carcass is gone, the step set
    // below replaces CARRYING_CARCASS.
    chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
    c.ai_status = CARRYING_CARCASS;
    if (!chimp_table.valid_row(c.shot_target) ||
        chimp_table.serial(c.shot_target) != c.target_serial) {
        next_deer_or_home(row, c);
        return;
    }
    chimp_table[c.shot_target].state_counter = kCarcassHeld;
}

// His own pass through the hut door: 17 ticks, then the hut starts its work over.
void door_pass(int32_t row, Chimp& c) {
    // The direction is read before `door_fade` runs, so it doesn't depend on what the last tick of
    // the fade leaves in the flag. Going in is positive, coming out negative.
    const bool going_in = int8_t(c.change_flag) > 0;
    if (!door_fade(row, c)) return;
    if (going_in) restart_structure_animation(c.work_structure);
    set_work_state(c.work_structure, kWorkStateRestart);
}

void butchering(int32_t row, Chimp& c) {
    roll_chimp_work_average(row, 0);
    // The mask keeps the index within 0 to 3: a slot of 5 would mark place 1. He marks himself
    // present on each tick he spends inside.
    if (Structure* hut = hut_of(c)) hut->worker_here[size_t(c.work_slot & 3)] = int16_t(row);
    // He stays in this step until the call answers true, and only then starts out through the
    // door.
    if (!set_work_state(c.work_structure, kWorkStateWorking)) return;
    start_door_fade(c, 32, -2, AT_HUT);
    chimp_table.chimp_leave_building(row);
}

void leaving_with_meat(int32_t row, Chimp& c) {
    walk_drawn(c, kMeatWalk);
    c.base_move_delay = kRunPace;
    c.activity = 1;
    // The search for a granary runs on every 21st tick: counts 1 to 20 return, 21 goes on. A
    // failed search starts the count over, with the meat still to be delivered.
    if (++c.state_counter <= kSearchTicks) return;
    c.state_counter = 0;
    if (!set_off_with_goods(row, GOODS_MEAT, Store::Granary, warn_placement_10)) return;
    c.ai_status = DELIVERING;
    c.load = int16_t(apply_player_rate(row, kMeatPerTrip, 1));
}

void delivering(int32_t row, Chimp& c) {
    walk_drawn(c, kMeatWalk);
    roll_chimp_work_average(row, 0);
    // The count stands left of the test for arrival, so it also rises on the way. After a walk of
    // five ticks or more the first unit is handed over on arrival, and the next ones follow five
    // ticks apart.
    if (++c.state_counter >= kHandOverTicks && chimp_table.chimp_is_settled(row)) {
        c.state_counter = 0;
        hand_over_unit(row, GOODS_MEAT, kGranaryHolds, SOUND_FOOD, Store::Granary);
    }
    if (c.load > 0) return;
    roll_chimp_work_average(row, 1);
    // The meat walk was already chosen for this tick above, so the plain one must be put in its
    // place once he turns back.
    if (head_back_to_work(row, c, WALKING_BACK)) c.gfx_base = kPlainWalk;
}

void walking_back(int32_t row, Chimp& c) {
    c.base_move_delay = kRunPace;
    roll_chimp_work_average(row, 0);
    walk_drawn(c, kPlainWalk);
    if (set_off_for_work(row, c) != SetOff::NotDue) return;
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    // Picks one of the two longer idles by the parity of the turn: turn 7 gives 3. `idle_alone`
    // plays them as they are, while `idle_with_dog` knows only 0 and 1 and starts from 0.
    c.idle_anim = int16_t(2 + game_session.turn % 2);
    c.ai_status = AT_HUT;
}

void idle_alone(int32_t row, Chimp& c) {
    c.frame_delay = kWorkDelay;
    c.anim_mode = 0;
    c.fixed_facing = 1;
    c.activity = 1;
    const size_t anim = c.idle_anim >= 0 && c.idle_anim <= 2 ? size_t(c.idle_anim) : 3;
    const bool ended = !play_sequence(c, kAloneIdles[anim], 656, kStandingSprite, 1);
    // The idle step must run on each tick, not just at the end, so it stands before the test of
    // `ended`.
    if (chimp_idle_step(row, ended, 2) || !ended) return;
    // From here on only the two short idles alternate: 0 leads to 1, while 1, 2 and 3 lead to 0.
    // The longer ones thus play once after a return.
    c.idle_anim = int16_t(c.idle_anim + 1 > 1 ? 0 : c.idle_anim + 1);
    c.anim_frame_no = 0;
    c.ai_status = AT_HUT;
}

void idle_with_dog(Chimp& c) {
    c.frame_delay = kWorkDelay;
    c.anim_mode = 0;
    c.fixed_facing = 1;
    if (c.idle_anim > 1 || c.idle_anim < 0) {
        c.idle_anim = 0;
        c.anim_frame_no = 0;
    }
    const bool playing = c.idle_anim == 0 ? play_sequence(c, kDog0, 640, 656, 1)
                                          : play_sequence(c, kDog1, 689, 704, 1);
    if (playing) return;
    c.idle_anim = int16_t(c.idle_anim == 0 ? 1 : 0);
    c.anim_frame_no = 0;
    c.ai_status = AT_HUT;
}

}  // namespace

void update_hunter() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    // Cleared on each tick, so the extra step lasts only while `to_the_kill` keeps setting it.
    c.extra_steps = 0;
    c.rest_status = IDLE_ALONE;
    switch (c.ai_status) {
        case AT_HUT:
            at_hut(row, c);
            return;
        case STALKING:
            stalking(row, c);
            return;
        case TURNING:
            turning(row, c);
            return;
        case SHOOTING:
            shooting(row, c);
            return;
        case TO_THE_KILL:
            to_the_kill(row, c);
            return;
        case CARRYING_CARCASS:
            walk_drawn(c, kCarcassWalk);
            c.base_move_delay = kCarcassPace;
            roll_chimp_work_average(row, 0);
            // The walk was ordered in `to_the_kill`; on arrival the fade takes over under
            // AI_STATUS_CHANGE_TYPE and ends in BUTCHERING.
            if (chimp_table.chimp_is_settled(row)) start_door_fade(c, 0, 2, BUTCHERING);
            return;
        case AI_STATUS_CHANGE_TYPE:
            door_pass(row, c);
            return;
        case BUTCHERING:
            butchering(row, c);
            return;
        case LEAVING_WITH_MEAT:
            leaving_with_meat(row, c);
            return;
        case DELIVERING:
            delivering(row, c);
            return;
        case WALKING_BACK:
            walking_back(row, c);
            return;
        case IDLE_ALONE:
            idle_alone(row, c);
            return;
        case IDLE_WITH_DOG:
            idle_with_dog(c);
            return;
        default:
            // Steps that aren't the hunter's own go to the shared worker states; a value unknown
            // there too starts him over.
            if (!run_shared_state(row, kLooks)) restart_worker(row);
    }
}
