// The engineer: he never fights. Besides walking and gathering like the troops he builds siege
// engines inside their tents, digs and fills moats like the diggers, crews engines, and works
// the oil smelter: fetching pitch from the stockpile, waiting with an empty pot, and pouring the
// boiling oil where his player points.
#include <algorithm>
#include <array>

#include "ai/siege_ai.h"
#include "behaviours/behaviour_table.h"
#include "behaviours/soldier_states.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "structures/work_services.h"
#include "world/fly_record.h"
#include "world/world_map.h"

namespace {

// Values of ai_status that belong to the engineer alone. The shared AI_STATUS_ steps live in the
// same field and the same switch in update_engineer, so a new value here must not collide with one
// of them. MOAT_DIG and MOAT_FILL have no case there: they reach the shared soldier code through
// kEngineer.
enum : int16_t {
    DECIDE = 0,
    IDLE = 1,
    ALERT = 2,
    MOAT_DIG = 3,
    MOAT_FILL = 4,
    IN_ENGINE = 5,
    NOTHING = 6,
    IN_TENT = 7,
    TO_TENT = 8,
    AT_SMELTER = 9,
    POURING = 10,
    READY = 11,
    FETCHING = 12,
    CARRYING = 13,
    PITCH_IN = 14,
    POT_IN = 15,
    DISBANDING = 16,
};
// Values of idle_anim. SIT_FIRST to SIT_LAST all play the same seated table in sit_about; only the
// two transitions have tables of their own.
enum : int16_t { SIT_STAND_UP = 100, SIT_DOWN = 101, SIT_FIRST = 106, SIT_LAST = 113 };
enum : int16_t {
    TARGET_SEARCH = 3,
    TARGET_DIG_MOAT = 6,
    TARGET_FILL_MOAT = 7,
    TARGET_ENGINE = 16,
    TARGET_POUR = 20,
    TARGET_POURING = 25,
};

constexpr int16_t kCrewRole = 22, kLordRole = 10;
constexpr int32_t kMostCrew = 20;
constexpr int32_t kSight = 400;
constexpr int16_t kIdleActivity = 10;
constexpr int32_t kTentFinished = STRUCT_STATE_FINISHED;
constexpr int32_t kOilSmelter = STRUCT_OIL_SMELTER;
constexpr int32_t kPitchCapacity = 48;
// With nobody waiting for a pot, 8 units of pitch still send the linked engineer out for more,
// while 9 keep him at work.
constexpr int32_t kStockBeforeOil = 9;
constexpr int16_t kPitchBrought = 2, kPotWanted = 6;
constexpr int32_t kPourFrame = 7, kPourSound = 102, kPourLift = 10;
constexpr int16_t kEngineEmpty = 6;  // an engine's step while it waits for its crew
constexpr int16_t kLordAttacking = 5;
// The smelter's work tiles an engineer may wait on: one more and the loaded ones, who count back
// from the last, would stand off the smelter's tiles.
constexpr int32_t kLastWaitingTile = 15;
constexpr int16_t kPotWalk = 501, kPlainWalk = 1, kRelaxedWalk = 129;
// Signed steps that are kept in an unsigned byte: -2 is stored as 254, and hiding_fade casts it
// back to int8_t before adding it.
constexpr int8_t kDoorFadeIn = -2, kDoorFadeOut = 2;
constexpr int8_t kFadeTicks = 32;

constexpr int32_t kPoseBase = 569, kPotBase = 593, kWorkBase = 609, kPourBase = 617, kSitBase = 697;

// Everything the shared soldier functions need to know about him. The blow is left empty because
// he has none, and the two moat steps tell that code which of his own step numbers mean digging
// and filling.
const SoldierLooks kEngineer = {
    .type = CHIMP_ENGINEER,
    .group = 0,
    .last_state = AI_STATUS_FILL_MOAT,
    .wait_step = -1,
    .dig_step = MOAT_DIG,
    .fill_step = MOAT_FILL,
    .ranged = false,
    .resets_idle_anim = true,
    .walks_while_fading = false,
    .gait = SoldierGait::plain,
    .wall_check = WallCheck::on_arrival,
    .fills_under_task = true,
    .climb_sprite = 385,
    .dig_base = 257,
    .blow = {},
    .death = {417, 441, 465, 0},
    .gather_point = GatherPoint::engineers,
};

// Sitting down and standing up use the same 14 frames, run in opposite directions.
constexpr auto kSitDown = counted<14>(1, 14);
constexpr auto kStandUp = counted<14>(14, 1);
constexpr auto kSeated = spread_frames<40>(15, 22);
// The same 16 frames spread over 70 and 109 entries. Even rows take the shorter table and odd rows
// the longer, so men standing together don't move in step.
constexpr auto kAlertA = spread_frames<70>(1, 16);
constexpr auto kAlertB = spread_frames<109>(1, 16);
constexpr std::array<int8_t, 4> kHold = {1, 1, 1, 1};
constexpr std::array<int8_t, 8> kWorking = {8, 8, 9, 9, 10, 10, 9, 9};
constexpr auto kPour = counted_then_held<16>(9);

// The player number is clamped before it is used as an index, so a value out of range lands on the
// first or last record and not outside the array.
PlayerRecord& owner_of(const Chimp& c) {
    return players[std::clamp<int32_t>(c.player, 0, kPlayerRows - 1)];
}

bool computer_run(const Chimp& c) {
    return !net_session.slot_has_human(c.player);
}

bool smelter_staff(const Chimp& c) {
    return c.tribe_word_1070 != 0;
}

// Neither crewing an engine, nor held by the lord role, nor tied to a smelter. Only such men enter
// the owner's free_engineer_count.
bool free_engineer(const Chimp& c) {
    return c.ai_role != kCrewRole && c.ai_role != kLordRole && !smelter_staff(c);
}

// The behaviour byte the smelter reads to know its linked engineer.
uint8_t& linked_flag(Chimp& c) {
    // Returned by reference because callers set and clear the link through it.
    return c.behaviour_962[2];
}

// The frame number goes back to zero with every change of step; a value left from the old
// animation would start the next table partway through.
void set_step(Chimp& c, int16_t step) {
    c.ai_status = step;
    c.anim_frame_no = 0;
}

// Clearing the flag makes linked_engineer stop finding him, so another man can take over the
// smelter. An idle_anim of -1 makes sit_about begin with sitting down.
void go_idle(Chimp& c) {
    linked_flag(c) = 0;
    c.idle_anim = -1;
    set_step(c, IDLE);
}

// He fades out of sight into a building or engine (`out`) or back out of it, and then takes
// up `resume`. The fade's step is the record's fade-step byte, as the engines and the tents
// write it when they take men in or send them out.
void start_hiding_fade(Chimp& c, bool out, int16_t resume) {
    // Both fades run in the change-type step; hiding_fade moves him on to resume_status when the
    // time is up.
    c.ai_status = AI_STATUS_CHANGE_TYPE;
    c.anim_frame_no = 0;
    // Going in starts at 0 and climbs by 2 a tick; coming out starts at 32 and falls by 2.
    c.shade = out ? 0 : kFadeTicks;
    c.change_flag = uint8_t(out ? kDoorFadeOut : kDoorFadeIn);
    c.resume_status = resume;
    c.state_counter = 0;
}

void hiding_fade(int32_t row, Chimp& c) {
    // The crew's step off an engine leaves its step in the other fade byte.
    const int32_t step = c.change_flag != 0 ? int8_t(c.change_flag) : int8_t(c.fade_step);
    // Going in, the shade reads 2, 4, 6 and so on, and stops at 31 from the 16th tick. The clamp
    // holds it there for the rest of the fade.
    c.shade = int8_t(std::clamp<int32_t>(c.shade + step, 0, kFadeTicks - 1));
    // The counter is raised before the test, so 32 ticks return here and the 33rd ends the fade.
    if (++c.state_counter <= kFadeTicks) return;
    c.state_counter = 0;
    c.shade = 0;
    // Must be zero again, or this old step would hide the one that a later fade leaves in
    // fade_step.
    c.change_flag = 0;
    c.ai_status = c.resume_status;
    c.anim_frame_no = 0;
    // A positive step meant fading out of sight, so only now is he put inside. The step was read
    // into a local before the byte was cleared.
    if (step > 0) chimp_table.chimp_enter_building(row);
}

// Takes him out of the selection and lowers the count with it, never below zero, then clears his
// row from his player's shared selection.
void leave_selections(int32_t row, Chimp& c) {
    if (c.selected) {
        c.selected = 0;
        if (chimp_table.selected_count > 0) --chimp_table.selected_count;
    }
    chimp_table.clear_shared_selection(c.player, row, 0);
}

// ---- Standing about ----------------------------------------------------------------------------

bool moat_order(const Chimp& c) {
    return c.target_type == TARGET_DIG_MOAT || c.target_type == TARGET_FILL_MOAT;
}

void engineer_decide(int32_t row, Chimp& c) {
    // The shared soldier rules go first. Only when they answer Decision::own is the choice left to
    // the lines below.
    if (soldier_decide(row, kEngineer) != Decision::own) return;
    c.anim_frame_no = 0;
    if (tribe_leaving_map(c)) {
        c.ai_status = AI_STATUS_DEAD;
        c.state_counter = 0;
        return;
    }
    // A pot outranks an enemy: a loaded man gets ready even with one close by. Without a pot, an
    // enemyD of 400 still alerts him and 401 lets him idle.
    c.ai_status = c.load ? READY : c.enemyD <= kSight ? ALERT : IDLE;
}

// At the end of each animation a lord's engineer who is not busy goes back to the point.
void animation_over(int32_t row, Chimp& c) {
    chimp_table.unstick_chimp(row);
    // Men of human players stay where they are, as do smelter staff and engine crews.
    if (!computer_run(c) || smelter_staff(c) || c.ai_role == kCrewRole) return;
    // He was sent to an engine that is still waiting for its crew, so he must not be drawn off to
    // the rally spot.
    if (c.target_type == TARGET_ENGINE && ChimpTable::valid_row(c.target_chimp) &&
        chimp_table[c.target_chimp].ai_status == kEngineEmpty)
        return;
    // Men in the lord role stay put until their owner's attack state has reached 5.
    if (c.ai_role == kLordRole && owner_of(c).ai_attack_state < kLordAttacking) return;
    // When no walk can be started he keeps the step he had, and the next finished animation tries
    // again.
    if (!walk_to_rally_spot(row, kEngineer)) return;
    c.ai_status = AI_STATUS_GATHER;
    ++owner_of(c).climber_tally;
}

// Without a pot he sits down and shifts about on the ground; the idle step never ends by itself.
void sit_about(int32_t row, Chimp& c) {
    if (c.idle_anim == -1) {
        chimp_table.order_chimp_sit(row);
        // Whatever order_chimp_sit has set, the first animation is the sitting down, so the seated
        // frames can't begin from a standing man.
        if (c.idle_anim != SIT_DOWN) c.idle_anim = SIT_DOWN;
    }
    FrameTable t = kSeated;
    if (c.idle_anim == SIT_DOWN) t = kSitDown;
    if (c.idle_anim == SIT_STAND_UP) t = kStandUp;
    if (play_sequence(c, t, kSitBase, kSitBase + 1, 1)) return;
    c.anim_frame_no = 0;
    if (c.idle_anim == SIT_DOWN) {
        // The low two bits of the row choose the first seated value: row 7 gives 3, so he starts
        // at 109.
        c.idle_anim = int16_t(SIT_FIRST + (row & 3));
        c.seated = 1;
    } else if (c.idle_anim == SIT_STAND_UP) {
        c.idle_anim = SIT_FIRST;
        c.seated = 0;
    } else {
        // Moves on by 1 on odd turns and by 2 on even ones, wrapping past the end: 113 becomes 114
        // or 115, and either returns to 106.
        c.idle_anim = int16_t(c.idle_anim + ((game_session.turn & 1) ? 1 : 2));
        if (c.idle_anim > SIT_LAST) c.idle_anim = SIT_FIRST;
    }
    animation_over(row, c);
}

void engineer_idle(int32_t row, Chimp& c) {
    chimp_table.chimp_leave_building_if_inside(row);
    c.frame_delay = 5;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    // A moat order that arrives while he idles sends him back to DECIDE, where soldier_decide
    // looks at it before anything else.
    if (moat_order(c)) return set_step(c, DECIDE);
    // From here on he holds a pot, so he stands instead of sitting.
    if (!c.load) return sit_about(row, c);
    c.extra_steps = 0;
    if (play_sequence(c, kHold, kPotBase, kPotBase + 8, 8)) return;
    c.anim_frame_no = 0;
    animation_over(row, c);
}

void engineer_alert(int32_t row, Chimp& c) {
    chimp_table.chimp_leave_building_if_inside(row);
    c.frame_delay = 3;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    if (moat_order(c)) return set_step(c, DECIDE);
    if (play_sequence(c, (row & 1) ? FrameTable(kAlertB) : FrameTable(kAlertA), kPoseBase,
                      kPoseBase + 1, 1))
        return;
    // The step is set first because animation_over may replace it with the gather step; in the
    // other order that walk would be lost. Otherwise DECIDE measures the enemy's distance afresh.
    set_step(c, DECIDE);
    animation_over(row, c);
}

// ---- Siege tents
// ---------------------------------------------------------------------------------

bool tent_takes(const Chimp& c, int32_t tent) {
    // The serial must match as well as the row, since a row can be given to another structure
    // after the tent is gone.
    if (!structure_table.is_row(tent) || structure_table.serial(tent) != c.target_serial)
        return false;
    const Structure& s = structure_table.rows[size_t(tent)];
    if (s.state != kTentFinished) return false;
    if (s.workers_present >= structure_table.engineers_for_siege_tent(tent)) return false;
    // One tile off in either direction is near enough: with the access tile at 10,10 he may go in
    // from 11,9 but not from 12,10.
    return std::abs(c.tile_x - s.access_x) <= 1 && std::abs(c.tile_y - s.access_y) <= 1;
}

void walk_to_tent(int32_t row, Chimp& c) {
    chimp_table.chimp_leave_building_if_inside(row);
    set_soldier_walk_fields(c, kEngineer);
    if (!chimp_table.chimp_is_settled(row)) return;
    const int32_t tent = c.target_object;
    // Tested on arrival and not when he sets out, because other engineers may have filled the tent
    // while he walked.
    if (!tent_takes(c, tent)) return set_step(c, DECIDE);
    Structure& s = structure_table[tent];
    // The count of men already inside is also the index of the next free slot: with 2 inside he
    // takes slot 2 and the count becomes 3.
    const size_t slot = size_t(std::clamp<int32_t>(s.workers_present, 0, 3));
    s.worker[slot] = int16_t(row);
    s.worker_serial[slot] = c.serial;
    ++s.workers_present;
    start_hiding_fade(c, true, IN_TENT);
    // A man who goes into the tent can no longer stay among the selected troops.
    leave_selections(row, c);
}

// Once the tent has become its engine the row no longer holds it: he comes out to gather.
void wait_in_tent(int32_t row, Chimp& c) {
    // A matching serial means the tent still stands, and he waits inside for another tick.
    if (structure_table.serial(c.target_object) == c.target_serial) return;
    start_hiding_fade(c, false, AI_STATUS_GATHER);
    chimp_table.chimp_leave_building(row);
}

// ---- The oil smelter
// -----------------------------------------------------------------------------

bool smelter_ok(const Chimp& c) {
    const int32_t s = c.target_object;
    return structure_table.is_row(s) && structure_table.serial(s) == c.target_serial &&
           structure_table.rows[size_t(s)].state == STRUCT_STATE_FINISHED;
}

// Counted among the smelter's engineers this tick; the count is his place among its tiles.
int32_t count_at_smelter(const Chimp& c) {
    if (!structure_table.is_row(c.target_object)) return 0;
    int16_t& count = structure_table[c.target_object].workers_present;
    // Raised before it is read, so the first man counted gets place 1. From the 15th man on, each
    // gets 15.
    ++count;
    return std::min<int32_t>(count, kLastWaitingTile);
}

// The engineer linked to the smelter: the first worker slot holds him while he is flagged.
int32_t linked_engineer(int32_t smelter) {
    // The slot alone proves nothing. The man in it must have the stored serial, be a living
    // engineer, work at this smelter and carry the link flag; otherwise 0 says that no one is
    // linked.
    const Structure& s = structure_table.rows[size_t(smelter)];
    const int32_t e = s.worker[0];
    if (!ChimpTable::valid_row(e) || chimp_table.serial(e) != s.worker_serial[0]) return 0;
    const Chimp& c = chimp_table[e];
    if (c.status != CHIMP_STATUS_ALIVE || c.type != CHIMP_ENGINEER || c.dying ||
        c.work_structure != smelter || c.behaviour_962[2] == 0)
        return 0;
    return e;
}

void walk_at_smelter(Chimp& c) {
    c.frame_delay = 8;
    c.anim_mode = 16;
    c.gfx_base = c.load ? kPotWalk : kRelaxedWalk;
    c.extra_steps = c.load ? 0 : 1;
}

void fetch_pitch(Chimp& c) {
    // Tells fetching to look for a store on its first tick; without it he would act on whatever
    // store he used last.
    c.rest_mode = 1;
    set_step(c, FETCHING);
}

// The linked engineer keeps the smelter stocked and calls the pot for a waiting man.
void work_smelter(int32_t row, Chimp& c, Structure& s) {
    // Read and cleared each tick, so a waiting man has to put his row in again. One who walks away
    // is forgotten by the next tick.
    const int32_t waiting = s.smelter_word;
    s.smelter_word = 0;
    // He decides only when the work animation has run out, not on every tick.
    if (play_sequence(c, kWorking, kWorkBase, kWorkBase + 8, 8)) return;
    c.anim_frame_no = 0;
    const int32_t pitch = s.goods[GOODS_PITCH];
    // With no pitch at all he fetches some, even while a man waits. With 5 units he fetches if
    // nobody waits, and makes the pot if someone does.
    if (pitch <= 0) return fetch_pitch(c);
    if (waiting == 0) {
        if (pitch < kStockBeforeOil) fetch_pitch(c);
        return;
    }
    c.load = 0;
    s.work_phase = kPotWanted;
    // Written back after the clearing above, so the waiting man's row stays on the smelter while
    // the linked engineer is inside.
    s.smelter_word = int16_t(waiting);
    start_hiding_fade(c, true, POT_IN);
    (void)row;
}

void at_smelter(int32_t row, Chimp& c) {
    // Counted before anything else can return, so men still walking up hold a place too.
    const int32_t index = count_at_smelter(c);
    walk_at_smelter(c);
    if (!chimp_table.chimp_is_settled(row)) return;
    if (!smelter_ok(c)) return go_idle(c);
    const int32_t smelter = c.target_object;
    // A man who is not linked but has a pot is done here. If he poured before, he walks back to
    // the tile that pour stored in his target; otherwise he decides anew.
    if (c.load && !linked_flag(c)) {
        if (c.target_type == TARGET_POURING) {
            chimp_table.chimp_move_to(row, c.target_x, c.target_y, 0);
            c.ai_status = AI_STATUS_WALK;
        } else {
            set_step(c, DECIDE);
        }
        return;
    }
    // True means he has a tile to walk to, left in result_x and result_y. These are shared fields,
    // so they must be used before another lookup. False lets him go on where he stands.
    if (structure_table.get_work_tile(smelter, row, index)) {
        if (!chimp_table.chimp_move_to(row, structure_table.result_x, structure_table.result_y, 0))
            go_idle(c);
        return;
    }
    Structure& s = structure_table[smelter];
    const int32_t linked = linked_engineer(smelter);
    // Nobody is linked, or he is: he takes or renews the link and does the smelter's work.
    // Everyone else falls through and waits.
    if (linked == 0 || linked == row) {
        linked_flag(c) = 1;
        s.worker[0] = int16_t(row);
        s.worker_serial[0] = c.serial;
        c.anim_mode = 0;
        return work_smelter(row, c, s);
    }
    c.anim_mode = 0;
    c.extra_steps = 0;
    if (!play_sequence(c, kHold, kPotBase, kPotBase + 8, 8)) c.anim_frame_no = 0;
    // One row fits in the word, so the first man to find it empty is served and the others try
    // again on later ticks.
    if (!c.load && s.smelter_word == 0) s.smelter_word = int16_t(row);
}

void fetching(int32_t row, Chimp& c) {
    // The place is not needed here, but the call keeps him in the smelter's count while he is
    // away.
    count_at_smelter(c);
    c.anim_mode = 16;
    c.gfx_base = kRelaxedWalk;
    c.extra_steps = 1;
    if (c.rest_mode) {
        c.rest_mode = 0;
        const int32_t store = structure_table.find_storage_holding(GOODS_PITCH, 1, c.player);
        c.stable = int16_t(store);
        c.stable_serial = structure_table.serial(store);
        // With no pitch to be had, or no way to the store, he returns to the smelter; its next
        // finished work animation sends him out again if stock is still short.
        if (store == 0 || !structure_table.check_access_tile(store, 1))
            return set_step(c, AT_SMELTER);
        const Structure& s = structure_table.rows[size_t(store)];
        chimp_table.chimp_move_to(row, s.access_x, s.access_y, 0);
        return;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    const int32_t store = c.stable;
    // The store may have been emptied or replaced during the walk, so it is asked again, and he is
    // loaded only if one unit was really taken.
    if (structure_table.get_stored_goods(store, c.stable_serial, GOODS_PITCH) > 0 &&
        structure_table.change_stored_goods(store, c.stable_serial, GOODS_PITCH, -1, kPitchCapacity,
                                            1)) {
        c.load = 1;
        c.rest_mode = 1;
        return set_step(c, CARRYING);
    }
    // He came for nothing, and the next tick looks for a store again.
    c.rest_mode = 1;
}

void carrying(int32_t row, Chimp& c) {
    const int32_t index = count_at_smelter(c);
    c.anim_mode = 16;
    c.gfx_base = kPotWalk;
    c.extra_steps = 0;
    if (!smelter_ok(c)) return go_idle(c);
    if (c.rest_mode) {
        c.rest_mode = 0;
        if (structure_table.get_work_tile(c.target_object, row, index))
            chimp_table.chimp_move_to(row, structure_table.result_x, structure_table.result_y, 0);
        return;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    c.load = 0;
    // Set before he goes in. PITCH_IN and POT_IN share inside_smelter, and the phase (2 for pitch,
    // 6 for a pot) is what tells the two visits apart.
    structure_table[c.target_object].work_phase = kPitchBrought;
    start_hiding_fade(c, true, PITCH_IN);
}

// Inside he works the smelter's cycle through, then steps out to his tile again.
void inside_smelter(int32_t row, Chimp& c) {
    // The smelter has gone while he was in it, so he is put back on the map before he idles.
    if (!smelter_ok(c)) {
        chimp_table.chimp_leave_building(row);
        return go_idle(c);
    }
    const int32_t smelter = c.target_object;
    Structure& s = structure_table[smelter];
    s.worker[0] = int16_t(row);
    s.worker_serial[0] = c.serial;
    // He stays inside, tick after tick, until this call returns true.
    if (!set_work_state(smelter, 1)) return;
    set_work_state(smelter, 3);
    start_hiding_fade(c, false, AT_SMELTER);
    chimp_table.chimp_leave_building(row);
    c.gfx_base = kPlainWalk;
}

// ---- Oil ---------------------------------------------------------------------------------------

void ready_with_oil(int32_t row, Chimp& c) {
    if (c.target_type == TARGET_POUR) {
        // The order is marked as under way, so READY won't start the same pour twice. The mark
        // also lets at_smelter send him back to his post with the next pot.
        c.target_type = TARGET_POURING;
        set_step(c, POURING);
        c.state_counter = 0;
        chimp_table.chimp_leave_building_if_inside(row);
        return;
    }
    chimp_table.chimp_leave_building_if_inside(row);
    // A crowd of enemies in reach makes him pour on them from the next tick.
    if (siege_ai.engineer_react_to_enemies(row)) return;
    c.frame_delay = 3;
    c.anim_mode = 0;
    if (!play_sequence(c, kHold, kPotBase, kPotBase + 8, 8)) c.anim_frame_no = 0;
}

void pour(int32_t row, Chimp& c) {
    chimp_table.turn_chimp_toward_tile(row, c.target_x, c.target_y);
    c.frame_delay = 5;
    c.anim_mode = 0;
    const bool playing = play_sequence(c, kPour, kPourBase, kPourBase + 8, 8);
    // The load test allows one throw for each pot: it is emptied at once, so later ticks of the
    // animation can't throw again.
    if (playing && c.load && frame_reached(c, kPourFrame)) {
        c.load = 0;
        // Eight aim units to a tile: tile 12 becomes 96.
        c.aim_x = int16_t(c.target_x * 8);
        c.aim_y = int16_t(c.target_y * 8);
        // The play-area test comes before the index is worked out, so a tile outside is never
        // looked up in the height layer.
        if (map_rows.is_tile_in_play_area(c.target_x, c.target_y))
            c.aim_z = world_map.height_layer[size_t(map_rows.tile_index(c.target_x, c.target_y))];
        chimp_table.launch_fly_from_chimp(row, FLY_BOILING_OIL, c.aim_x, c.aim_y,
                                          c.aim_z + kPourLift);
        play_at_chimp(c, kPourSound);
    }
    if (playing) return;
    // Remembers where he stood while pouring; at_smelter walks him back to this tile once he is
    // loaded again.
    c.target_x = c.tile_x;
    c.target_y = c.tile_y;
    set_step(c, AT_SMELTER);
}

// ---- Walking
// -------------------------------------------------------------------------------------

void engineer_walk(int32_t row, Chimp& c) {
    chimp_table.chimp_leave_building_if_inside(row);
    // A pot to pour and a point to pour at: he stops and pours from the next whole tile.
    if (c.load && c.target_type == TARGET_POUR) {
        chimp_table.stop_chimp_path(row);
        // The path is stopped at once, but he pours only after the step between two tiles is
        // finished.
        if (c.sub_step > 7) {
            // The order is used up here; left at TARGET_POUR it would set off another pour.
            c.target_type = TARGET_SEARCH;
            set_step(c, POURING);
        }
        return;
    }
    // Set ahead of soldier_walk so that the pot slows him during this very step.
    c.base_move_delay = c.load ? 2 : 1;
    soldier_walk(row, kEngineer);
    // Comes after soldier_walk, which may have ended the walk or chosen a sprite of its own.
    if (c.ai_status == AI_STATUS_WALK && c.load && soldier::start_delay(c) < 71)
        c.gfx_base = kPotWalk;
    if (c.ai_status != AI_STATUS_WALK) c.seated = 0;
}

void engineer_die(int32_t row, Chimp& c) {
    soldier_die(row, kEngineer.death);
    c.frame_delay = 1;
    if (c.ai_status == AI_STATUS_DEAD) c.shade = 0;
}

// The prologue's own part: the crews' cap and the count of free men.
bool engineer_counts(int32_t row, Chimp& c) {
    if (net_session.in_network_game() && computer_run(c) && c.ai_role == kLordRole)
        c.base_move_delay = 2;
    PlayerRecord& r = owner_of(c);
    // The count grows as each living crewman is updated, so the first 20 pass and the 21st is
    // removed. Men in other roles never reach the increment.
    if (!c.dying && c.ai_role == kCrewRole && ++r.siege_crew_count > kMostCrew) {
        c.status = CHIMP_STATUS_REMOVE;
        return false;
    }
    c.colour = c.player;
    const int16_t s = c.ai_status;
    // Men on their way to a tent still count as free; those inside a tent, an engine or the
    // smelter don't.
    const bool counted_step =
        s == IDLE || s == ALERT || s == TO_TENT || s == AI_STATUS_WALK || s == AI_STATUS_GATHER;
    if (free_engineer(c) && counted_step) ++r.free_engineer_count;
    (void)row;
    return true;
}

}  // namespace

void update_engineer() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    // Either of these two calls may end the tick; after a false from engineer_counts the row is
    // already marked for removal.
    if (!soldier_prologue(row, kEngineer)) return;
    if (!engineer_counts(row, c)) return;
    switch (c.ai_status) {
        case DECIDE:
            return engineer_decide(row, c);
        case IDLE:
            return engineer_idle(row, c);
        case ALERT:
            return engineer_alert(row, c);
        case IN_ENGINE:
            return;
        case NOTHING:
            return set_step(c, DECIDE);
        case IN_TENT:
            return wait_in_tent(row, c);
        case TO_TENT:
            return walk_to_tent(row, c);
        case AT_SMELTER:
            return at_smelter(row, c);
        case POURING:
            return pour(row, c);
        case READY:
            return ready_with_oil(row, c);
        case FETCHING:
            return fetching(row, c);
        case CARRYING:
            return carrying(row, c);
        case PITCH_IN:
        case POT_IN:
            return inside_smelter(row, c);
        case DISBANDING:
            chimp_table.disband_chimp(row);
            return;
        case AI_STATUS_WALK:
            return engineer_walk(row, c);
        // A wall in his way: he has no blow of his own and thinks again.
        case AI_STATUS_ATTACK_TILE:
            return set_step(c, DECIDE);
        case AI_STATUS_CHANGE_TYPE:
            // Two fades share this step: with the fading flag set he changes type, without it he
            // is going into or coming out of a building or engine.
            if (c.fading) return fade_to_new_type(row);
            return hiding_fade(row, c);
        default:
            if (c.ai_status >= AI_STATUS_DYING && c.ai_status < AI_STATUS_LAST_DEATH)
                return engineer_die(row, c);
            // The steps not named above, moat work and gathering among them, run in the shared
            // soldier code with his kEngineer settings.
            run_soldier_state(row, kEngineer);
    }
}
