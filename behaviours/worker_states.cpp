/*
 * Gives the worker routines their common steps: playing frame tables, striking, dying, walking to
 * and from work, moving goods and waiting indoors. A routine handles its own ai_status values and
 * passes the rest to run_shared_state, which reports whether it knew the state. The helpers keep
 * nothing of their own between ticks; progress lives in the chimp's record. A nonzero rest_mode,
 * left by starting_out or head_back_to_work, is the walk that set_off_for_work later orders. The
 * target set by set_off_to is the store that take_raw_unit and hand_over_unit then deal with.
 */
#include "behaviours/worker_states.h"

#include <algorithm>
#include <array>

#include "chimps/behaviour_services.h"
#include "engine/sound/fx_manager.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/work_services.h"

namespace {

constexpr int8_t kOpaque = 0, kInvisible = 32;
constexpr int16_t kCorpseTicks = 32;
constexpr int32_t kPlainWalk = 1, kClimbingWalk = 128, kWalkCycle = 16;
constexpr int32_t kAccessMode = 1;
constexpr int16_t kDoorFadeTicks = 16;
constexpr int16_t kThirdDeath = 113;
constexpr int32_t kWorkStateRestart = 2, kWorkStateWaiting = 3;

}  // namespace

int32_t frame_at(FrameTable table, int32_t index) {
    // 0 is the end mark play_sequence_in looks for, so an empty table ends at once and a negative
    // index ends the sequence too.
    if (index < 0 || size_t(index) >= table.size()) return 0;
    return table[size_t(index)];
}

bool play_sequence(Chimp& c, FrameTable table, int32_t base, int32_t end_sprite,
                   int32_t directions) {
    // A draw_facing of 6 picks column 6 of eight, 3 of four, and 0 when there is a single
    // direction.
    const int32_t column = directions == 8   ? c.draw_facing
                           : directions == 4 ? c.draw_facing / 2
                                             : 0;
    return play_sequence_in(c, table, base, end_sprite, directions, column);
}

bool play_sequence_in(Chimp& c, FrameTable table, int32_t base, int32_t end_sprite,
                      int32_t directions, int32_t column) {
    c.anim_mode = 0;
    c.anim_frame = frame_at(table, c.anim_frame_no);
    if (c.anim_frame > 0) {
        // Frame 12 of a sequence based at 761, in eight directions and column 3, draws 761 + 12 x
        // 8 + 3 = 860.
        c.gfx_no = base + c.anim_frame * directions + column;
        return true;
    }
    c.gfx_no = end_sprite + column;
    // The frame index is left past the end, so the caller must reset anim_frame_no or change
    // state, or the next tick ends again at once.
    chimp_anim_done = 1;
    return false;
}

bool frame_reached(const Chimp& c, int32_t frame) {
    // Reads the anim_frame that play_sequence has just written, so it has to be called after it in
    // the same tick.
    return c.anim_frame == frame && c.frame_advanced == 1;
}

void play_at_chimp(const Chimp& c, int32_t group) {
    fx_manager.play_fx_at(group, c.tile_x, c.tile_y);
}

void network_pace(Chimp& c, int16_t delay) {
    if (net_session.net_mode) c.base_move_delay = delay;
}

bool fading_in(Chimp& c) {
    if (!c.fading) return false;
    // A shade of 3 gives true three times (2, 1, 0); the fourth call clears the fade and returns
    // false, so the caller carries on within that tick.
    if (--c.shade >= 0) return true;
    c.shade = kOpaque;
    c.fading = 0;
    return false;
}

bool starting_out(Chimp& c, int16_t walk_home) {
    if (fading_in(c)) return true;
    if (!c.order_pending) return false;
    c.order_pending = 0;
    c.ai_status = walk_home;
    // Nonzero, so set_off_for_work will order the walk once the routine's walk_home state calls
    // it.
    c.rest_mode = 2;
    return true;
}

void restart_worker(int32_t row) {
    // Relies on 0 being the starting state of the calling routine.
    chimp_table[row].ai_status = 0;
    chimp_table.stop_chimp_path(row);
}

void walk_drawn(Chimp& c, int32_t walk_gfx) {
    // A carrying walk of 257 becomes 385 while he climbs; the plain walk keeps its base.
    c.gfx_base = walk_gfx + (walk_gfx != kPlainWalk && c.climb_slow > 0 ? kClimbingWalk : 0);
    c.anim_mode = kWalkCycle;
}

bool run_shared_state(int32_t row, const WorkerLooks& looks) {
    Chimp& c = chimp_table[row];
    switch (c.ai_status) {
        case AI_STATUS_STRIKE:
            // False makes the caller treat the strike as an unknown state and restart the worker.
            if (looks.strike_frames.empty()) return false;
            c.frame_delay = looks.strike_delay;
            // Tested before play_sequence because it compares the table index, not the frame
            // drawn.
            if (looks.strike_sound && c.fight_target && c.frame_advanced &&
                c.anim_frame_no == looks.strike_sound_index) {
                play_at_chimp(c, looks.strike_sound);
            }
            if (!play_sequence(c, looks.strike_frames, looks.strike_base, looks.strike_end, 8)) {
                // Rewound first, so if the order is not resumed the blow plays again from its
                // start.
                c.anim_frame_no = 0;
                chimp_table.resume_chimp_order_if_free(row);
            }
            return true;
        case AI_STATUS_IN_PASSAGE:
            c.extra_steps = 0;
            c.anim_mode = 0;
            c.gfx_base = kPlainWalk;
            return true;
        case AI_STATUS_DEAD:
            if (c.shade < kInvisible) ++c.shade;
            // Removal comes on the 33rd tick, one after a shade that began at 0 has reached 32.
            // Callers that enter this state set state_counter to 0 for that reason.
            if (++c.state_counter > kCorpseTicks) {
                c.status = CHIMP_STATUS_REMOVE;
                if (looks.loss_recorded && !c.cast_out) players.record_attack(c.player, row);
            }
            return true;
        case AI_STATUS_RESTING:
            walk_drawn(c, kPlainWalk);
            rest_at_workplace(row);
            return true;
        default:
            break;
    }
    // Anything outside the range of deaths is unknown here, and false hands it back to the caller.
    if (c.ai_status < AI_STATUS_DYING || c.ai_status > AI_STATUS_LAST_DEATH) return false;
    int32_t base = looks.other_death_base, end = looks.other_death_end;
    if (c.ai_status == AI_STATUS_DYING) {
        base = looks.death_base;
        end = looks.death_end;
    } else if (c.ai_status == kThirdDeath && looks.third_death_base != 0) {
        base = looks.third_death_base;
        end = looks.third_death_end;
    }
    // The falls are drawn in one direction, so facing plays no part in the sprite.
    c.facing = 0;
    c.frame_delay = looks.death_delay;
    if (play_sequence(c, looks.death_frames, base, end, 1)) return true;
    // A type without a corpse skips AI_STATUS_DEAD, and with it the record_attack call made there.
    if (looks.no_corpse) {
        c.status = CHIMP_STATUS_REMOVE;
        return true;
    }
    c.ai_status = AI_STATUS_DEAD;
    c.state_counter = 0;
    return true;
}

int32_t worker_slot(int32_t row) {
    const Chimp& c = chimp_table[row];
    // The mask keeps the answer in 0..3 whatever the word holds (6 gives 2), since
    // mark_worker_present uses it as an index.
    if (!structure_table.is_row(c.work_structure)) return c.work_slot & 3;
    const Structure& s = structure_table[c.work_structure];
    for (int32_t i = 0; i < 4; ++i)
        if (s.worker[size_t(i)] == row) return i;
    return c.work_slot & 3;
}

SetOff set_off_for_work(int32_t row, Chimp& c) {
    if (c.rest_mode == 0) return SetOff::NotDue;
    // Checked before rest_mode is cleared, so a worker who rests is still owed his walk
    // afterwards.
    if (rest_if_rate_low(row)) return SetOff::Resting;
    if (!chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0)) {
        // Goes straight to the corpse state without playing a fall.
        c.ai_status = AI_STATUS_DEAD;
        c.state_counter = 0;
        return SetOff::Gone;
    }
    c.rest_mode = 0;
    return SetOff::Ordered;
}

bool head_back_to_work(int32_t row, Chimp& c, int32_t status) {
    // Done before the walk is owed, because set_off_for_work will head for work_x and work_y.
    if (!chimp_table.refresh_chimp_work_entry(row, 1)) {
        c.status = CHIMP_STATUS_REMOVE;
        return false;
    }
    c.ai_status = int16_t(status);
    c.rest_mode = 1;
    return true;
}

void mark_worker_present(int32_t row) {
    Chimp& c = chimp_table[row];
    // The serial guards against writing into a different structure that has taken over the row.
    if (!structure_table.matches(c.work_structure, c.work_serial)) return;
    c.work_slot = int16_t(worker_slot(row));
    structure_table[c.work_structure].worker_here[size_t(c.work_slot)] = int16_t(row);
}

bool set_off_to(int32_t row, int32_t structure) {
    if (!structure_table.is_row(structure) ||
        !structure_table.check_access_tile(structure, kAccessMode))
        return false;
    const Structure& s = structure_table[structure];
    if (!chimp_table.chimp_move_to(row, s.access_x, s.access_y, 0)) return false;
    Chimp& c = chimp_table[row];
    // Written only once the walk is accepted, so a failed try keeps the old target. The serial
    // goes with the row so that later goods calls can tell a replaced store.
    c.target_object = int16_t(structure);
    c.target_serial = s.serial;
    return true;
}

int32_t set_off_to_store_holding(int32_t row, int32_t kind) {
    // One candidate is tried: if it cannot be reached the result is 0, as if no store held the
    // goods.
    const int32_t store = structure_table.find_storage_holding(kind, 1, chimp_table[row].player);
    return store != 0 && set_off_to(row, store) ? store : 0;
}

Fetch take_raw_unit(int32_t row, int32_t kind, int32_t capacity) {
    const Chimp& c = chimp_table[row];
    if (structure_table.get_stored_goods(c.target_object, c.target_serial, kind) > 0) {
        structure_table.change_stored_goods(c.target_object, c.target_serial, kind, -1, capacity,
                                            1);
        return Fetch::Took;
    }
    return set_off_to_store_holding(row, kind) ? Fetch::WalkedOn : Fetch::NoneLeft;
}

namespace {

int32_t find_store_with_room(int32_t row, int32_t kind, Store store) {
    const Chimp& c = chimp_table[row];
    // An armoury must take the whole load, and a load of 0 still asks for one unit. Yards and
    // granaries need room for a single unit, as hand_over_unit can move on with the rest.
    if (store == Store::Armoury)
        return structure_table.find_armoury_with_room(0, c.player, kind,
                                                      std::max<int32_t>(c.load, 1));
    return structure_table.find_storage_with_room(kind, 1, c.player);
}

bool room_for_one(const Chimp& c, int32_t kind, int32_t capacity, Store store) {
    if (!structure_table.is_row(c.target_object)) return false;
    switch (store) {
        case Store::Yard:
            return structure_table.room_for_goods(c.target_object, kind, capacity) > 0;
        case Store::Granary:
            return structure_table.room_left(c.target_object, kind, capacity) > 0;
        case Store::Armoury:
            return structure_table.find_armoury_with_room(c.target_object, c.player, kind, 1) != 0;
    }
    return false;
}

}  // namespace

int32_t set_off_to_storage(int32_t row, int32_t kind, Store store) {
    const int32_t found = find_store_with_room(row, kind, store);
    return found != 0 && set_off_to(row, found) ? found : 0;
}

int32_t set_off_with_goods(int32_t row, int32_t kind, Store store, void (*warning)()) {
    const int32_t found = find_store_with_room(row, kind, store);
    if (found == 0) {
        // The warning is for a lack of room; a store that was found but cannot be reached returns
        // 0 silently.
        if (chimp_table[row].player == net_session.local_slot) warning();
        return 0;
    }
    return set_off_to(row, found) ? found : 0;
}

Handover hand_over_unit(int32_t row, int32_t kind, int32_t capacity, int32_t sound, Store store) {
    Chimp& c = chimp_table[row];
    if (room_for_one(c, kind, capacity, store)) {
        // A replaced store refuses the unit; it is counted off the load all the same, but the
        // player's statistics count only what was stored.
        if (structure_table.change_stored_goods(c.target_object, c.target_serial, kind, 1, capacity,
                                                1))
            count_delivered_goods(c.player, kind);
        --c.load;
        play_at_chimp(c, sound);
        return Handover::Delivered;
    }
    // The load is kept for the next store: with 12 units and room for 5, five calls deliver and
    // the sixth sends him on with 7. If no store can be reached the whole remainder is lost.
    if (set_off_to_storage(row, kind, store)) return Handover::MovedOn;
    c.load = 0;
    return Handover::Dropped;
}

void start_door_fade(Chimp& c, int8_t from, int8_t step, int16_t resume) {
    c.ai_status = AI_STATUS_CHANGE_TYPE;
    c.shade = from;
    // The step may be negative: -2 is stored as 254, and door_fade's cast back to int8_t restores
    // it.
    c.change_flag = uint8_t(step);
    c.resume_status = resume;
    c.state_counter = 0;
}

bool door_fade(int32_t row, Chimp& c) {
    const int8_t step = int8_t(c.change_flag);
    // Held to 0..31, so a large step cannot overrun either end before the pass is over.
    c.shade = int8_t(std::clamp(c.shade + step, 0, int32_t(kInvisible) - 1));
    if (++c.state_counter <= kDoorFadeTicks) return false;
    c.state_counter = 0;
    // Reset after fading out as well as in, so he is not left faded when he next comes outside.
    c.shade = kOpaque;
    c.ai_status = c.resume_status;
    if (step > 0) chimp_table.chimp_enter_building(row);
    return true;
}

bool waited_inside(int32_t row, Chimp& c, int32_t ticks) {
    roll_chimp_work_average(row, 0);
    // The workplace stands paused on every tick of the wait, the last one too.
    set_work_state(c.work_structure, kWorkStateWaiting);
    if (++c.state_counter < ticks) return false;
    // Leaves the counter ready for the next wait; for 48 ticks, 47 calls return false and the 48th
    // true.
    c.state_counter = 0;
    return true;
}

bool start_piece_from(Chimp& c, int32_t kind, int32_t capacity, int16_t step) {
    if (workplace_goods(c, kind) <= 0) return false;
    change_workplace_goods(c, kind, -1, capacity);
    // Comes after the waiting state that waited_inside set in the same tick, so the restart is
    // what stands.
    set_work_state(c.work_structure, kWorkStateRestart);
    c.ai_status = step;
    return true;
}

int32_t workplace_goods(const Chimp& c, int32_t kind) {
    return structure_table.get_stored_goods(c.work_structure, c.work_serial, kind);
}

void change_workplace_goods(const Chimp& c, int32_t kind, int32_t delta, int32_t capacity) {
    structure_table.change_stored_goods(c.work_structure, c.work_serial, kind, delta, capacity, 1);
}
