// Stone and pitch. Quarry masons work hidden in the quarry, whose own tick cuts the stone into
// its piles; a grunt carries the blocks one by one from the best pile to his ox tether, and the
// ox takes eight at a time to a goods yard. The pitchman digs in his pitch digger and carries a
// unit per trip.
#include <algorithm>
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/worker_states.h"
#include "chimps/behaviour_services.h"
#include "engine/core/math_helper.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/work_services.h"

namespace {

constexpr int32_t kPlainWalk = 1, kLoadedWalk = 129;
constexpr int32_t kYardHolds = 48, kPitchYardHolds = 16;
// One number ties the two animals of this trade together: the grunt stops fetching once the tether
// holds this many blocks, the ox's load is worked out from it, and the ox leaves for a yard only
// with at least this load.
constexpr int32_t kOxLoad = 8;
constexpr int32_t SOUND_STONE = 38, SOUND_PITCH = 37, SOUND_OX_DEATH = 194;

constexpr std::array<int8_t, 17> kStrike = {1,  2,  3,  4,  5,  6,  7,  8, 9,
                                            10, 11, 12, 13, 14, 15, 16, 17};
// Shared with the grunt, whose default case hands the same looks to run_shared_state.
const WorkerLooks kMasonLooks = {
    256, 280, 280, 304, FrameTable(kStandardDeath).first(24), 3, kStrike, 297, 305, 0, 0, true};

// The network pace: masons, grunts and oxen walk at the fastest pace whatever a step sets.
void network_pace(Chimp& c) {
    ::network_pace(c, 1);
}

// ---- Quarry mason ----
enum : int16_t { MASON_START = 0, MASON_INSIDE = 1, MASON_TO_QUARRY = 2 };

// ---- Quarry grunt ----
enum : int16_t {
    // The round is GRUNT_TO_TETHER, GRUNT_AT_TETHER, a walk to a pile, GRUNT_AT_PILE and a loaded
    // walk back, repeated until the tether is full; then GRUNT_ESCORTING leads to GRUNT_TO_TETHER
    // again. Both walks between pile and tether use AI_STATUS_WALK, and `load` tells them apart.
    GRUNT_START = 0,
    GRUNT_AT_TETHER = 1,
    GRUNT_AT_PILE = 2,
    GRUNT_ESCORTING = 3,
    GRUNT_TO_TETHER = 4,
    GRUNT_IDLE = 7,
};
constexpr int32_t kGruntCount = 20, kPreferStockTrips = 8, kLongWalk = 7, kLoadedPace = 3;
constexpr auto kGruntIdle = [] {
    std::array<int8_t, 46> t{};
    t.fill(1);
    return t;
}();

// The serial goes along with the row, so the count is asked for the grunt's own tether and not
// just for whatever holds that row.
int32_t tether_stone(const Chimp& c) {
    return structure_table.get_stored_goods(c.work_structure, c.work_serial, GOODS_STONE);
}

// A nonzero rest_mode on entry means that the walk has yet to be ordered. That tick either sends
// him to rest or clears the word and orders the route; the ticks after it only wait for him to
// settle. A state that switches to GRUNT_TO_TETHER must therefore set rest_mode, or he counts as
// arrived as soon as he is settled.
void grunt_to_tether(int32_t row, Chimp& c) {
    walk_drawn(c, kPlainWalk);
    roll_chimp_work_average(row, 0);
    // With route_index at 7 or below he walks at delay 1, from 8 on at delay 3. The network_pace
    // call that closes update_quarry_grunt comes after this and has the last word.
    c.base_move_delay = int16_t(c.route_index > kLongWalk ? kLoadedPace : 1);
    if (c.rest_mode != 0) {
        if (rest_if_rate_low(row)) return;
        c.rest_mode = 0;
        // Without a route he idles; the end of the idle animation sets rest_mode to 1 and comes
        // back here, so the walk is tried again.
        if (!chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0)) {
            c.anim_frame_no = 0;
            c.ai_status = GRUNT_IDLE;
        }
        return;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    c.ai_status = GRUNT_AT_TETHER;
}

// Decides the next errand once in 20 ticks. The counter is cleared before the search, so when no
// pile, yard or route is found he simply stays in this state and tries again 20 ticks later.
void grunt_at_tether(int32_t row, Chimp& c) {
    c.gfx_base = kPlainWalk;
    c.activity = 1;
    if (++c.anim_frame_no < kGruntCount) return;
    c.anim_frame_no = 0;
    if (tether_stone(c) < kOxLoad) {
        const int32_t pile = find_best_quarry_pile(c.player, c.tile_x, c.tile_y, row);
        // The access tile has to pass its check before its coordinates serve as the goal of the
        // walk.
        if (pile == 0 || !structure_table.check_access_tile(pile, 1)) return;
        const Structure& s = structure_table[pile];
        if (!chimp_table.chimp_move_to(row, s.access_x, s.access_y, 0)) return;
        // Row and serial are kept together so that grunt_at_pile can tell on arrival whether the
        // same pile still stands there.
        c.target_object = int16_t(pile);
        c.target_serial = s.serial;
        // An empty load is what makes grunt_walk treat this as the way out and end it in
        // GRUNT_AT_PILE.
        c.load = 0;
        c.ai_status = AI_STATUS_WALK;
        return;
    }
    // Eight blocks: he sees the ox off on its way to a goods yard.
    const int32_t yard = structure_table.find_storage_with_room(GOODS_STONE, 1, c.player);
    if (yard == 0 || !structure_table.check_access_tile(yard, 1)) return;
    const Structure& s = structure_table[yard];
    if (!chimp_table.chimp_move_to(row, s.access_x, s.access_y, 0)) return;
    // The route is laid towards the yard and then cut, since he only accompanies the ox and
    // carries nothing himself.
    chimp_table.cut_chimp_path_at_marked_tile(row);
    c.ai_status = GRUNT_ESCORTING;
    // The tether is emptied only now, after the yard and the route have been found: on the early
    // returns above, the blocks stay where they are for the next try.
    structure_table[c.work_structure].goods[GOODS_STONE] = 0;
    const int32_t ox = structure_table[c.work_structure].animal;
    if (ChimpTable::valid_row(ox)) {
        // This load is the ox's signal: in OX_WAITING it breaks off its wait as soon as it sees 8
        // or more. The player's rate is applied here, once for the whole load and not block by
        // block.
        chimp_table[ox].load = int16_t(apply_player_rate(ox, kOxLoad, 1));
    }
}

// Serves both directions of the pile trip, with `load` choosing the sprites, the pace and the
// state that follows.
void grunt_walk(int32_t row, Chimp& c) {
    roll_chimp_work_average(row, 0);
    walk_drawn(c, c.load > 0 ? kLoadedWalk : kPlainWalk);
    c.base_move_delay = int16_t(c.load > 0 ? kLoadedPace : 1);
    if (!chimp_table.chimp_is_settled(row)) return;
    c.extra_steps = 0;
    // GRUNT_AT_PILE and GRUNT_AT_TETHER both count their 20 ticks in anim_frame_no, so it must
    // start from zero there.
    c.anim_frame_no = 0;
    if (c.load == 0) {
        c.ai_status = GRUNT_AT_PILE;
        return;
    }
    // The tether is no store: its blocks are counted straight in its stone slot.
    if (structure_table.matches(c.work_structure, c.work_serial))
        ++structure_table[c.work_structure].goods[GOODS_STONE];
    // Cleared even if the tether no longer matches its serial; the block is then counted nowhere.
    c.load = 0;
    c.ai_status = GRUNT_AT_TETHER;
}

void grunt_at_pile(int32_t row, Chimp& c) {
    c.activity = 1;
    // The pile has gone or its row has passed to another structure: he returns empty, with
    // rest_mode 1 asking grunt_to_tether to order the walk.
    if (!structure_table.matches(c.target_object, c.target_serial)) {
        c.load = 0;
        c.ai_status = GRUNT_TO_TETHER;
        c.rest_mode = 1;
        return;
    }
    if (++c.anim_frame_no < kGruntCount) return;
    // The order of the tests matters: the block is taken last, after the pile's stock and the
    // tether's access tile have been checked, so a failed check leaves the pile untouched.
    const bool took =
        structure_table.get_stored_goods(c.target_object, c.target_serial, GOODS_STONE) > 0 &&
        structure_table.check_access_tile(c.work_structure, 1) &&
        structure_table.change_stored_goods(c.target_object, c.target_serial, GOODS_STONE, -1,
                                            kYardHolds, 1);
    if (took) {
        const Structure& tether = structure_table[c.work_structure];
        c.target_object = int16_t(c.work_structure);
        c.target_serial = tether.serial;
        if (chimp_table.chimp_move_to(row, tether.access_x, tether.access_y, 0)) {
            c.ai_status = AI_STATUS_WALK;
            c.load = 1;
            // Undoes the setting below by one for each block carried off: after a failed visit
            // puts 8 here, eight successful ones bring it back to zero.
            if (c.prefer_stock > 0) --c.prefer_stock;
            return;
        }
    }
    // Nothing was carried off. He does not walk back first: GRUNT_AT_TETHER counts its 20 ticks
    // where he stands and searches for a pile from that tile.
    c.prefer_stock = kPreferStockTrips;
    c.anim_frame_no = 0;
    c.ai_status = GRUNT_AT_TETHER;
}

// ---- Quarry ox ----
enum : int16_t { OX_SETTING_OFF = 0, OX_LOADED = 1, OX_UNLOADING = 2, OX_HOME = 3, OX_WAITING = 4 };
constexpr int32_t kOxDelay = 4, kOxSlowStart = 80, kOxHomeStart = 2, kOxRetry = 20;
constexpr int32_t kOxPace = 3, kOxSlowPace = 8;
// Eight frames over and over; 145 entries are 18 full rounds and one more, so the table ends on
// frame 1, where it began.
constexpr auto kOxWait = [] {
    std::array<int8_t, 145> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int8_t(1 + i % 8);
    return t;
}();
// Entries 0 to 11 run through frames 1 to 12, and the remaining 16 hold frame 12, so the fallen ox
// lies still for a while before it fades.
constexpr auto kOxDeath = [] {
    std::array<int8_t, 28> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int8_t(i < 12 ? i + 1 : 12);
    return t;
}();

// The slow start of a loaded or homeward ox: it edges off with no walk drawn.
void ox_walk(Chimp& c, int32_t walk_gfx) {
    // Drawn first, because the slow start below has to override what the normal walk sets. With
    // the countdown at 80, the ox spends 80 ticks at delay 8 before it goes over to delay 3.
    walk_drawn(c, walk_gfx);
    c.base_move_delay = kOxPace;
    c.extra_steps = 0;
    if (c.walk_countdown_654 <= 0) return;
    --c.walk_countdown_654;
    c.extra_steps = -1;
    c.base_move_delay = kOxSlowPace;
    c.anim_mode = 0;
}

// The load is tested first, so an ox with fewer than 8 blocks does not look for a yard. If it is
// short of stone or no yard can be reached it goes home, where rest_mode 1 asks for the route.
void ox_to_yard_or_home(int32_t row, Chimp& c) {
    if (c.load >= kOxLoad && set_off_to_storage(row, GOODS_STONE)) {
        c.ai_status = OX_LOADED;
        c.walk_countdown_654 = kOxSlowStart;
        return;
    }
    c.ai_status = OX_HOME;
    c.rest_mode = 1;
}

// ---- Pitchman ----
enum : int16_t {
    // The round is PITCH_TO_DIGGER, a door fade, PITCH_DIGGING, a fade out again,
    // PITCH_SETTING_OFF and PITCH_DELIVERING. The fades run in AI_STATUS_CHANGE_TYPE, and
    // start_door_fade is told which state comes after.
    PITCH_START = 0,
    PITCH_DIGGING = 1,
    PITCH_SETTING_OFF = 2,
    PITCH_DELIVERING = 3,
    PITCH_TO_DIGGER = 4,
    PITCH_IDLE = 5,
};
constexpr int32_t kPitchSearchTicks = 20, kHandOverTicks = 5;
constexpr auto kPitchIdle = spread_frames<98>(1, 8);
// Frames 1 to 16 once, then frame 16 held for the other 60 entries.
constexpr auto kPitchDeath = [] {
    std::array<int8_t, 76> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int8_t(i < 16 ? i + 1 : 16);
    return t;
}();
const WorkerLooks kPitchLooks = {256, 272, 272, 288, kPitchDeath, 2, {}, 0, 0, 0, 0, true};

}  // namespace

void update_quarry_mason() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    network_pace(c);
    switch (c.ai_status) {
        case MASON_START:
            walk_drawn(c, kPlainWalk);
            // He waits until he has faded in and has an order; clearing the order makes the walk
            // start just once.
            if (fading_in(c) || !c.order_pending) return;
            c.order_pending = 0;
            chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
            c.ai_status = MASON_TO_QUARRY;
            return;
        case MASON_TO_QUARRY:
            if (!chimp_table.chimp_is_settled(row)) return;
            c.ai_status = MASON_INSIDE;
            chimp_table.chimp_enter_building(row);
            return;
        case MASON_INSIDE:
            c.anim_frame_no = 0;
            // Repeated on each tick he spends inside, for as long as he stays in this state.
            mark_worker_present(row);
            return;
        default:
            if (!run_shared_state(row, kMasonLooks)) restart_worker(row);
    }
}

void update_quarry_grunt() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    // Called here and again after the switch, because the steps in between set base_move_delay
    // themselves.
    network_pace(c);
    c.rest_status = GRUNT_IDLE;
    switch (c.ai_status) {
        case GRUNT_START:
            if (fading_in(c) || !c.order_pending) return;
            c.order_pending = 0;
            c.ai_status = GRUNT_TO_TETHER;
            c.rest_mode = 2;
            return;
        case GRUNT_TO_TETHER:
            grunt_to_tether(row, c);
            break;
        case GRUNT_AT_TETHER:
            grunt_at_tether(row, c);
            break;
        case AI_STATUS_WALK:
            grunt_walk(row, c);
            break;
        case GRUNT_AT_PILE:
            grunt_at_pile(row, c);
            break;
        case GRUNT_ESCORTING:
            walk_drawn(c, kPlainWalk);
            c.base_move_delay = kLoadedPace;
            roll_chimp_work_average(row, 0);
            // The round ends here: only on this tick is the work average rolled with 1, while the
            // walking ticks roll it with 0.
            if (!chimp_table.chimp_is_settled(row)) break;
            roll_chimp_work_average(row, 1);
            c.extra_steps = 0;
            c.load = 0;
            c.ai_status = GRUNT_TO_TETHER;
            c.rest_mode = 1;
            break;
        case GRUNT_IDLE: {
            c.frame_delay = 2;
            c.anim_mode = 0;
            c.fixed_facing = 1;
            c.activity = 1;
            const bool ended = !play_sequence(c, kGruntIdle, 0, 24, 1);
            if (chimp_idle_step(row, ended, 7) || !ended) break;
            // Steps through 0 to 6 and back to 0.
            c.idle_anim = int16_t((c.idle_anim + 1) % 7);
            c.ai_status = GRUNT_TO_TETHER;
            c.rest_mode = 1;
            break;
        }
        default:
            // Unknown states are left as they are.
            run_shared_state(row, kMasonLooks);
    }
    network_pace(c);
}

void update_quarry_ox() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    // The ox belongs to its tether: without it, it drops dead.
    if (c.work_structure == 0 || !structure_table.matches(c.work_structure, c.work_serial)) {
        // An ox already dying or dead is left alone, or its animation and its fade would start
        // again on each tick.
        if (c.ai_status != AI_STATUS_DEAD && !chimp_table.chimp_in_death_animation(row)) {
            c.ai_status = AI_STATUS_DEAD;
            c.state_counter = 0;
        }
    }
    // Added anew on every tick for an ox whose owner's number lies in the table's range, dead ones
    // included until they are removed.
    if (c.player >= 0 && c.player < kPlayerRows) ++players[c.player].non_population;
    network_pace(c);
    switch (c.ai_status) {
        case OX_WAITING: {
            c.frame_delay = kOxDelay;
            c.anim_mode = 0;
            const Structure& tether = structure_table[c.work_structure];
            const int32_t d =
                math_helper.direction_exact(c.tile_x, c.tile_y, tether.tile_x, tether.tile_y);
            c.facing = int16_t(d == 15 ? 4 : d);
            const bool playing = play_sequence(c, kOxWait, 249, 257, 8);
            // job_word marks that this load has already cut one wait short. A fresh load of 8 ends
            // the wait at once; if no yard is found and the ox comes home still loaded, it sits
            // through the whole animation before it tries again.
            if (playing && !(c.load >= kOxLoad && c.job_word == 0)) return;
            if (playing) c.job_word = 1;
            c.anim_frame_no = 0;
            c.ai_status = OX_SETTING_OFF;
            return;
        }
        case OX_SETTING_OFF:
            ox_to_yard_or_home(row, c);
            return;
        case OX_LOADED:
            ox_walk(c, kLoadedWalk);
            if (!chimp_table.chimp_is_settled(row)) return;
            c.state_counter = 0;
            c.ai_status = OX_UNLOADING;
            return;
        case OX_UNLOADING:
            walk_drawn(c, kPlainWalk);
            // Cleared for the next load, so that one may again break off the wait.
            c.job_word = 0;
            // The ox stays in this state until its load is down to zero; a tick on which nothing
            // is delivered is simply tried again.
            if (c.load > 0) {
                if (hand_over_unit(row, GOODS_STONE, kYardHolds, SOUND_STONE) !=
                    Handover::Delivered)
                    return;
                if (c.load > 0) return;
            }
            // Without a way home it stays here and asks again next tick, the load now being zero.
            if (!head_back_to_work(row, c, OX_HOME)) return;
            c.walk_countdown_654 = kOxHomeStart;
            return;
        case OX_HOME:
            walk_drawn(c, kPlainWalk);
            c.base_move_delay = kOxPace;
            c.extra_steps = 0;
            // Here the rest word counts the retries of a walk home that found no route.
            if (c.rest_mode == 1) {
                // A failed search sets 20, which drops by one a tick; on reaching 1 the route is
                // asked for again, and 0 means that the ox is on its way.
                c.rest_mode = chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0) ? 0 : kOxRetry;
                return;
            }
            if (c.rest_mode > 1) {
                --c.rest_mode;
                return;
            }
            ox_walk(c, kPlainWalk);
            if (!chimp_table.chimp_is_settled(row)) return;
            c.state_counter = 0;
            c.anim_frame_no = 0;
            c.ai_status = OX_WAITING;
            return;
        case AI_STATUS_IN_PASSAGE:
            c.extra_steps = 0;
            c.anim_mode = 16;
            c.gfx_base = kPlainWalk;
            return;
        case AI_STATUS_DEAD:
            if (c.shade < 32) ++c.shade;
            // Removal comes on the 33rd tick, when a shade that started at zero has had its 32
            // steps.
            if (++c.state_counter > 32) c.status = CHIMP_STATUS_REMOVE;
            return;
        default:
            break;
    }
    if (c.ai_status >= AI_STATUS_DYING && c.ai_status < AI_STATUS_LAST_DEATH) {
        c.frame_delay = kOxDelay;
        // The second condition keeps the sound to the tick on which the frame changes, however
        // long the frame is held.
        if (c.anim_frame_no == 1 && c.frame_advanced) play_at_chimp(c, SOUND_OX_DEATH);
        // A laden ox falls with its own sprites, 12 further on: 320 and 332 become 332 and 344.
        const int32_t loaded = c.load > 0 ? 12 : 0;
        if (!play_sequence(c, kOxDeath, 320 + loaded, 332 + loaded, 1)) {
            c.ai_status = AI_STATUS_DEAD;
            c.state_counter = 0;
        }
        return;
    }
    restart_worker(row);
}

void update_pitchman() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.rest_status = PITCH_IDLE;
    switch (c.ai_status) {
        case PITCH_START:
            walk_drawn(c, kPlainWalk);
            c.load = 0;
            if (fading_in(c)) return;
            // Set to 2 here, rest_mode leaves it to set_off_for_work in the next state to start
            // the walk; without an order he counts to ten and heads back by himself.
            if (c.order_pending) {
                c.order_pending = 0;
                c.ai_status = PITCH_TO_DIGGER;
                c.rest_mode = 2;
                return;
            }
            if (++c.anim_frame_no < 10) return;
            if (head_back_to_work(row, c, PITCH_TO_DIGGER)) c.target_object = c.work_structure;
            return;
        case PITCH_TO_DIGGER:
            walk_drawn(c, kPlainWalk);
            roll_chimp_work_average(row, 0);
            // Any answer but NotDue has used up the tick, so arrival is looked at only when no
            // departure was due.
            if (set_off_for_work(row, c) != SetOff::NotDue) return;
            if (chimp_table.chimp_is_settled(row)) start_door_fade(c, 0, 2, PITCH_DIGGING);
            return;
        case AI_STATUS_CHANGE_TYPE:
            set_work_state(c.work_structure, 2);
            door_fade(row, c);
            return;
        case PITCH_DIGGING:
            roll_chimp_work_average(row, 0);
            // He stays inside, asking on each tick, until this call returns true; only then does
            // he take up his unit and leave the building.
            if (!set_work_state(c.work_structure, 1)) return;
            set_work_state(c.work_structure, 3);
            start_door_fade(c, 32, -2, PITCH_SETTING_OFF);
            c.load = 1;
            c.fixed_facing = 1;
            chimp_table.chimp_leave_building(row);
            walk_drawn(c, kLoadedWalk);
            return;
        case PITCH_SETTING_OFF:
            walk_drawn(c, kLoadedWalk);
            // Passes on the 21st tick. The counter restarts before the search, so a failed one is
            // followed by the same wait.
            if (++c.state_counter <= kPitchSearchTicks) return;
            c.state_counter = 0;
            if (!set_off_to_storage(row, GOODS_PITCH)) return;
            c.ai_status = PITCH_DELIVERING;
            // The player's rate changes the single unit only once a store has been found; until
            // then he carries exactly 1.
            c.load = int16_t(apply_player_rate(row, 1, 1));
            return;
        case PITCH_DELIVERING:
            walk_drawn(c, kLoadedWalk);
            roll_chimp_work_average(row, 0);
            // The counter also runs while he walks, so after a longer way the first unit is handed
            // over on arrival; further units follow at least five ticks apart.
            if (++c.state_counter >= kHandOverTicks && chimp_table.chimp_is_settled(row)) {
                c.state_counter = 0;
                hand_over_unit(row, GOODS_PITCH, kPitchYardHolds, SOUND_PITCH);
            }
            // The load, not the result of the handover, decides: he waits at the store until less
            // than one unit is left.
            if (c.load >= 1) return;
            roll_chimp_work_average(row, 1);
            if (head_back_to_work(row, c, PITCH_TO_DIGGER)) c.gfx_base = kPlainWalk;
            return;
        case PITCH_IDLE: {
            c.frame_delay = 2;
            c.anim_mode = 0;
            c.fixed_facing = 1;
            c.activity = 1;
            const bool ended = !play_sequence(c, kPitchIdle, 288, 296, 1);
            // He goes back to work only when the animation has ended and the idle step has not
            // claimed the tick.
            if (chimp_idle_step(row, ended, 7) || !ended) return;
            c.anim_frame_no = 0;
            c.ai_status = PITCH_TO_DIGGER;
            return;
        }
        default:
            if (!run_shared_state(row, kPitchLooks)) restart_worker(row);
    }
}
