// The lady and the jester live inside the keep and go out on outings: the lady prays in a church,
// strolls from garden to garden (the lord joins her there) or calls on working people; the jester
// drinks at the inn, performs tricks before people or cartwheels about. Unlike the lord they pass
// their doors with a fade, and they pay no heed to danger.
#include <algorithm>
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/household_states.h"
#include "engine/core/random_table.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

using namespace household;

// The steps both share.
enum : int16_t {
    // Both step tables share the numbers 0 to 2, which lets walk_home end in OUTING_INSIDE for
    // either chimp. From 3 up the same number means a different step for each of the two, so
    // ai_status can be read only together with the kind of chimp.
    OUTING_START = 0,
    OUTING_HOME = 1,
    OUTING_INSIDE = 2,
};

enum : int16_t {
    // lord.cpp compares the lady's ai_status with its own constant 3 to find her strolling, so
    // this value and kLadyStrolling there must change together.
    LADY_GARDENS = 3,
    LADY_TO_VISIT = 5,
    LADY_TALKING = 6,
    LADY_TO_CHURCH = 7,
    LADY_IN_CHURCH = 8,
};

enum : int16_t {
    JESTER_TO_AUDIENCE = 3,
    JESTER_TRICK = 4,
    JESTER_TO_INN = 5,
    JESTER_IN_INN = 6,
    JESTER_CARTWHEELS = 7,
    JESTER_POSE = 8,
};

constexpr int32_t kAtWork = 1, kAnyone = 0;
// stayed_inside tests for more than these counts, so a wait of 200 ends on the 201st tick.
constexpr int16_t kLadyWaits = 200, kJesterWaits = 400;
constexpr int16_t kChurchTicks = 500, kInnTicks = 500;
// The limits are not tested alike: the eighth garden arrival already sends the lady home, while
// the jester's count must pass 10, which gives him eleven runs of cartwheels.
constexpr int16_t kGardenArrivals = 8, kLadyVisits = 2, kJesterTricks = 5, kCartwheelRuns = 10;
constexpr int32_t kTalkReach = 3, kTrickReach = 5;
constexpr int32_t kCartwheelWalk = 257;
constexpr int32_t kWanderAround = 0;

constexpr auto kLadyGesture0 = spread_frames<94>(1, 24);
constexpr auto kLadyGesture1 = spread_frames<71>(1, 24);
constexpr auto kLadyGesture2 = spread_frames<115>(1, 24);
constexpr auto kLadyGesture3 = spread_frames<67>(1, 24);
const std::array<FrameTable, 4> kLadyGestures = {kLadyGesture0, kLadyGesture1, kLadyGesture2,
                                                 kLadyGesture3};
constexpr auto kTrick16 = open_frame_runs<16>({{1, 16, 1}});
// Each run is first frame, last frame and entries per frame, and the template argument is the
// total: 11 + 3 + 3 + 5 entries make the 22 here. Change a run and the total has to change with
// it.
constexpr auto kTrick1 = open_frame_runs<22>({{1, 11, 1}, {9, 11, 1}, {9, 11, 1}, {12, 16, 1}});
constexpr auto kTrick3 =
    open_frame_runs<36>({{1, 11, 1}, {7, 11, 1}, {7, 11, 1}, {7, 11, 1}, {7, 11, 1}, {12, 16, 1}});
// The entry is picked with idle_anim & 3, so the table has to keep four entries. Entry 2 repeats
// the frames of entry 0, but jester_trick plays it from another sprite base.
const std::array<FrameTable, 4> kTricks = {kTrick16, kTrick1, kTrick16, kTrick3};

const WorkerLooks kLadyLooks = {448, 472, 448, 472, kStandardDeath, 2, {}, 0, 0, 0, 0, false};
const WorkerLooks kJesterLooks = {408, 432,   384, 408, kStandardDeath, 2, kTrick16, 425, 433, 0,
                                  0,   false, 0,   0,   false,          3};

// ---- The outing both share ----

void walk_home(int32_t row, Chimp& c) {
    // rest_mode set means that a walk is still to be ordered. The order is given once and the flag
    // cleared, so later ticks only carry the walk on until the chimp settles.
    if (c.rest_mode) {
        chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
        c.rest_mode = 0;
    }
    walking(c);
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    pass_door_in(c, OUTING_INSIDE);
}

// Inside the keep, church or inn: true on the tick the stay passes `ticks`.
bool stayed_inside(Chimp& c, int16_t ticks) {
    // The count is not cleared when the stay ends, so the caller has to zero state_counter or the
    // next stay would start with it already run up.
    c.anim_mode = 0;
    c.gfx_base = kPlainWalk;
    return ++c.state_counter > ticks;
}

// A walk to the structure's access tile; false when it is gone or no route leads there.
bool walk_to_structure(int32_t row, int32_t structure) {
    if (!structure_table.is_row(structure)) return false;
    const Structure& s = structure_table[structure];
    return chimp_table.chimp_move_to(row, s.access_x, s.access_y, 0) != 0;
}

// Settled where the walk ended, with no walk still to be ordered.
bool arrived(int32_t row, const Chimp& c) {
    return c.rest_mode == 0 && chimp_table.chimp_is_settled(row);
}

// The walk up to a chimp called on, shared by the lady's visit and the jester's audience: true
// on the tick the chimp stands within reach.
bool walked_up(int32_t row, Chimp& c, int32_t reach) {
    // The path leads to where the other chimp stands now. If the walk ends out of reach, the flag
    // is set again below and the next tick orders a fresh path to its new place.
    if (c.rest_mode) {
        if (called_on_gone(c) || !walk_up_to(row, c.target_chimp)) {
            go_home(c);
            return false;
        }
        c.rest_mode = 0;
    }
    walking(c);
    // The chimp called on can go while the walk is under way, so the test is repeated before its
    // row is read for the distance. By now a path may be running, and it has to be stopped as
    // well.
    if (called_on_gone(c)) {
        stop_then_home(row);
        return false;
    }
    const Chimp& v = chimp_table[c.target_chimp];
    if (tile_distance(c, v.tile_x, v.tile_y) < reach) {
        chimp_table.stop_chimp_path(row);
        c.anim_frame_no = 0;
        return true;
    }
    if (chimp_table.chimp_is_settled(row)) c.rest_mode = 1;
    return false;
}

// The tail every step table ends with: walking an order, standing, the door pass, death and the
// corpse; anything else sends the chimp home.
void shared_step(int32_t row, Chimp& c, const WorkerLooks& looks) {
    switch (c.ai_status) {
        case AI_STATUS_WALK:
            walking(c);
            if (!chimp_table.chimp_is_settled(row)) return;
            c.anim_frame_no = 0;
            return go_home(c);
        case AI_STATUS_CHANGE_TYPE:
            door_pass(row, c, true);
            return;
        default:
            break;
    }
    if (run_shared_state(row, looks)) return;
    // A state that neither table knows ends here: the chimp drops its path and starts home rather
    // than standing in that state for good.
    go_home(c);
    chimp_table.stop_chimp_path(row);
}

// ---- Lady ----

void lady_chooses(int32_t row, Chimp& c) {
    c.state_counter = 0;
    c.anim_frame_no = 0;
    c.idle_anim = 0;
    const int32_t v =
        chimp_table.pick_chimp_to_visit(row, c.player, c.tile_x, c.tile_y, 0, kAtWork);
    // Of the eight rolls, 0 and 1 mean church, 2 and 3 gardens and 4 to 7 a visit. There is no
    // second choice: on a 1 with no church, next stays OUTING_INSIDE and, state_counter being zero
    // again, she waits the full time once more.
    const int32_t r = random_table.secondary_value & 7;
    int16_t next = OUTING_INSIDE;
    if (r <= 1) {
        const int32_t church = structure_table.find_next_structure_of_types(
            c.player, STRUCT_CHURCH1, STRUCT_CHURCH2, STRUCT_CHURCH3, c.target_object);
        if (church) c.target_object = int16_t(church), next = LADY_TO_CHURCH;
    } else if (r <= 3) {
        const int32_t garden =
            structure_table.find_next_structure_of_type(c.player, STRUCT_GARDEN, c.target_object);
        if (garden) c.target_object = int16_t(garden), next = LADY_GARDENS;
    } else if (v) {
        call_on(c, v);
        next = LADY_TO_VISIT;
    }
    if (next == OUTING_INSIDE) return;  // another 200 ticks inside
    c.load = 0;
    pass_door_out(row, c, next);
}

void lady_gardens(int32_t row, Chimp& c) {
    walking(c);
    if (c.rest_mode) {
        if (!walk_to_structure(row, c.target_object)) return go_home(c);
        c.rest_mode = 0;
    }
    if (!arrived(row, c)) return;
    if (++c.load >= kGardenArrivals) return go_home(c);
    const int32_t next =
        structure_table.find_next_structure_of_type(c.player, STRUCT_GARDEN, c.target_object);
    if (next == 0) return go_home(c);
    c.target_object = int16_t(next);
    c.rest_mode = 1;
}

void lady_talking(int32_t row, Chimp& c) {
    const FrameTable gesture = kLadyGestures[size_t(c.idle_anim) & 3];
    if (act_played(row, c, gesture, 249, 2, int32_t(kLadyGestures.size())))
        call_on_next(row, c, kLadyVisits, LADY_TO_VISIT, 1, kAtWork);
}

void lady_to_church(int32_t row, Chimp& c) {
    if (c.rest_mode) {
        walk_to_structure(row, c.target_object);
        c.rest_mode = 0;
    }
    walking(c);
    if (!arrived(row, c)) return;
    c.anim_frame_no = 0;
    pass_door_in(c, LADY_IN_CHURCH);
}

void lady_step(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case OUTING_START:
            return first_step(c);
        case OUTING_HOME:
            return walk_home(row, c);
        case OUTING_INSIDE:
            if (stayed_inside(c, kLadyWaits)) lady_chooses(row, c);
            return;
        case LADY_GARDENS:
            return lady_gardens(row, c);
        case LADY_TO_VISIT:
            if (walked_up(row, c, kTalkReach)) c.ai_status = LADY_TALKING;
            return;
        case LADY_TALKING:
            return lady_talking(row, c);
        case LADY_TO_CHURCH:
            return lady_to_church(row, c);
        case LADY_IN_CHURCH:
            if (!stayed_inside(c, kChurchTicks)) return;
            // The stay in the keep counts on the same field and walk_home does not clear it, so
            // the church's 500 ticks are wiped here; carried over, they would use up the next
            // wait.
            c.state_counter = 0;
            c.anim_frame_no = 0;
            return pass_door_out(row, c, OUTING_HOME);
        default:
            return shared_step(row, c, kLadyLooks);
    }
}

// ---- Jester ----

void jester_chooses(int32_t row, Chimp& c) {
    const int32_t v =
        chimp_table.pick_chimp_to_visit(row, c.player, c.tile_x, c.tile_y, 0, kAnyone);
    const int32_t inn = structure_table.find_structure_of_type(c.player, STRUCT_INN);
    const int32_t r = random_table.secondary_value & 7;
    int16_t next = JESTER_CARTWHEELS;
    // Rolls 3 and 4 lead to the inn, 5 to 7 to an audience and 0 to 2 to cartwheels. Without an
    // inn, 3 and 4 fall through to the audience, and with nobody to call on they end as
    // cartwheels, so unlike the lady he goes out whatever the roll.
    if ((r == 3 || r == 4) && inn) {
        next = JESTER_TO_INN;
    } else if (r >= 3 && v) {
        call_on(c, v);
        next = JESTER_TO_AUDIENCE;
    }
    c.state_counter = 0;
    c.anim_frame_no = 0;
    c.idle_anim = 0;
    c.load = 0;
    pass_door_out(row, c, next);
}

void jester_trick(int32_t row, Chimp& c) {
    const size_t trick = size_t(c.idle_anim) & 3;
    if (act_played(row, c, kTricks[trick], trick == 2 ? 121 : 425, 3, int32_t(kTricks.size())))
        call_on_next(row, c, kJesterTricks, JESTER_TO_AUDIENCE, 1, kAnyone);
}

void jester_to_inn(int32_t row, Chimp& c) {
    if (c.rest_mode) {
        // The inn is searched for afresh, since choosing it stored no row. If none is left,
        // rest_mode stays set and walk_home orders the way home from it.
        const int32_t inn = structure_table.find_structure_of_type(c.player, STRUCT_INN);
        if (inn == 0) {
            c.ai_status = OUTING_HOME;  // the walk home follows
            return;
        }
        walk_to_structure(row, inn);
        c.rest_mode = 0;
    }
    walking(c);
    if (arrived(row, c)) pass_door_in(c, JESTER_IN_INN);
}

void jester_cartwheels(int32_t row, Chimp& c) {
    c.anim_mode = kWalkCycle;
    c.gfx_base = kCartwheelWalk;
    // update_jester puts the gait back to 0 before each step, so this value holds only while he is
    // in this state.
    c.gait = 1;
    // He moves only in the middle of each turn of the wheel.
    const bool turning = c.walk16b >= 4 && c.walk16b <= 11;
    c.extra_steps = turning ? 2 : 0;
    c.base_move_delay = turning ? 2 : 6;
    if (c.rest_mode) {
        if (!chimp_table.plan_chimp_path(row, kWanderAround, 0, 1)) {
            c.ai_status = OUTING_HOME;
            return;
        }
        c.rest_mode = 0;
        return;
    }
    if (!chimp_table.chimp_step_idle(row)) return;
    c.ai_status = JESTER_POSE;
    c.anim_frame_no = 0;
}

void jester_pose(Chimp& c) {
    c.frame_delay = 4;
    if (play_sequence(c, kTrick16, 121, 129, 8)) return;
    c.anim_frame_no = 0;
    // Here idle_anim counts finished runs, where jester_trick uses it to pick a trick.
    if (++c.idle_anim > kCartwheelRuns) {
        c.idle_anim = 0;
        return go_home(c);
    }
    c.ai_status = JESTER_CARTWHEELS;
    c.rest_mode = 1;
}

void jester_step(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case OUTING_START:
            return first_step(c);
        case OUTING_HOME:
            // walk_home sets no delay of its own, and the audience walk or the cartwheels may have
            // left another value in the field.
            c.base_move_delay = 1;
            return walk_home(row, c);
        case OUTING_INSIDE:
            if (stayed_inside(c, kJesterWaits)) jester_chooses(row, c);
            return;
        case JESTER_TO_AUDIENCE:
            // The delay falls as the route goes on: 4 at route_index 0, 3 at 1, 2 at 2 and 1 from
            // 3 onward.
            c.base_move_delay = int16_t(std::max(4 - c.route_index, 1));
            if (walked_up(row, c, kTrickReach)) c.ai_status = JESTER_TRICK;
            return;
        case JESTER_TRICK:
            return jester_trick(row, c);
        case JESTER_TO_INN:
            return jester_to_inn(row, c);
        case JESTER_IN_INN:
            if (!stayed_inside(c, kInnTicks)) return;
            c.state_counter = 0;
            c.anim_frame_no = 0;
            return pass_door_out(row, c, OUTING_HOME);
        case JESTER_CARTWHEELS:
            return jester_cartwheels(row, c);
        case JESTER_POSE:
            return jester_pose(c);
        default:
            return shared_step(row, c, kJesterLooks);
    }
}

}  // namespace

void update_lady() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.extra_steps = 0;
    // The test comes before the step, so whatever state it leaves is the one lady_step acts on in
    // this tick.
    die_if_refused_fire(row);
    lady_step(row, c);
}

void update_jester() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.extra_steps = 0;
    c.gait = 0;
    die_if_refused_fire(row);
    jester_step(row, c);
}
