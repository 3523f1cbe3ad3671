// The iron mine's two workers: the first goes inside and stays, and the mine digs while he is
// there; the second takes the iron out a unit at a time and carries each unit to a goods yard.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/worker_states.h"
#include "chimps/behaviour_services.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"

namespace {

enum : int16_t {
    START = 0,
    AT_MINE = 1,
    TO_MINE = 2,
    TAKING_OUT = 3,
    DELIVERING = 4,
    WAITING = 5,
};

constexpr int32_t kPlainWalk = 1, kIronWalk = 129;
constexpr int32_t kCountTo = 19, kSearchTicks = 10, kHandOverTicks = 5, kYardHolds = 48;
constexpr int32_t kWaitDelay = 5;
constexpr int32_t SOUND_IRON = 36;

const WorkerLooks kLooks = {256, 280, 280, 304, kShortDeath, 2, {}, 0, 0, 0, 0, true};

// The second miner's wait: rows of even and odd numbers sway at different lengths.
constexpr std::array<int8_t, 46> even_wait() {
    // 7 + 32 + 7 = 46 entries, and the size must match. Unfilled entries would stay 0, which the
    // wait reads as its end.
    std::array<int8_t, 46> t{};
    constexpr std::array<int8_t, 7> head = {1, 2, 2, 3, 3, 4, 4};
    constexpr std::array<int8_t, 7> tail = {4, 4, 3, 3, 2, 2, 1};
    size_t i = 0;
    for (const int8_t f : head)
        t[i++] = f;
    for (int32_t k = 0; k < 32; ++k)
        t[i++] = 5;
    for (const int8_t f : tail)
        t[i++] = f;
    return t;
}
constexpr std::array<int8_t, 53> odd_wait() {
    // 3 + 46 + 4 = 53 entries, so odd rows wait seven entries longer than even ones and two miners
    // side by side can fall out of step.
    std::array<int8_t, 53> t{};
    constexpr std::array<int8_t, 3> head = {1, 2, 2};
    constexpr std::array<int8_t, 4> tail = {2, 2, 1, 1};
    size_t i = 0;
    for (const int8_t f : head)
        t[i++] = f;
    for (int32_t k = 0; k < 46; ++k)
        t[i++] = 3;
    for (const int8_t f : tail)
        t[i++] = f;
    return t;
}
constexpr auto kEvenWait = even_wait();
constexpr auto kOddWait = odd_wait();

// Runs ahead of the step on each tick, so in a network game both miners keep a delay of 1;
// otherwise the delay is left alone.
void network_pace(Chimp& c) {
    if (net_session.net_mode) c.base_move_delay = 1;
}

// True when the shared states knew the step. Otherwise the miner drops his path and takes up the
// step the caller names, so an old walk can't carry on under it.
bool shared_or_restart(int32_t row, int16_t restart_step) {
    if (run_shared_state(row, kLooks)) return true;
    chimp_table[row].ai_status = restart_step;
    chimp_table.stop_chimp_path(row);
    return false;
}

}  // namespace

// Walks to the mine once and goes in. None of his own steps leads out again; in AT_MINE he just
// reports his presence each tick.
void update_miner1() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    network_pace(c);
    switch (c.ai_status) {
        case START:
            walk_drawn(c, kPlainWalk);
            if (fading_in(c) || !c.order_pending) return;
            // The order is taken once; left standing, it would be taken again whenever he came
            // back to START.
            c.order_pending = 0;
            c.ai_status = TO_MINE;
            chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
            return;
        case TO_MINE:
            walk_drawn(c, kPlainWalk);
            if (!chimp_table.chimp_is_settled(row)) return;
            chimp_table.chimp_enter_building(row);
            c.ai_status = AT_MINE;
            return;
        case AT_MINE:
            c.anim_frame_no = 0;
            mark_worker_present(row);
            return;
        default:
            shared_or_restart(row, START);
    }
}

// Carries iron in a loop: count at the mine, take a unit, find a yard, hand it over, walk back.
// With no iron in stock he waits one sequence and counts again.
void update_miner2() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    network_pace(c);
    c.rest_status = WAITING;
    switch (c.ai_status) {
        case START:
            walk_drawn(c, kPlainWalk);
            if (fading_in(c) || !c.order_pending) return;
            c.order_pending = 0;
            c.ai_status = TO_MINE;
            // Unlike the first miner he orders no walk here; TO_MINE leaves that to
            // `set_off_for_work`.
            c.rest_mode = 2;
            return;
        case TO_MINE:
            roll_chimp_work_average(row, 0);
            walk_drawn(c, kPlainWalk);
            if (const SetOff s = set_off_for_work(row, c);
                s == SetOff::Resting || s == SetOff::Gone)
                return;
            if (!chimp_table.chimp_is_settled(row)) return;
            // AT_MINE uses the frame index as its counter, so it must start from 0.
            c.anim_frame_no = 0;
            c.ai_status = AT_MINE;
            return;
        case AT_MINE:
            walk_drawn(c, kPlainWalk);
            mark_worker_present(row);
            // The count passes on reaching 20, and only then is the stock looked at.
            if (++c.anim_frame_no <= kCountTo) return;
            if (!chimp_table.chimp_beside_workplace(row)) {
                head_back_to_work(row, c, TO_MINE);
                return;
            }
            c.ai_status =
                structure_table.get_stored_goods(c.work_structure, c.work_serial, GOODS_IRON) > 0
                    ? TAKING_OUT
                    : WAITING;
            return;
        case TAKING_OUT:
            walk_drawn(c, kIronWalk);
            if (++c.state_counter <= kSearchTicks) return;
            c.state_counter = 0;
            // Tried on every 11th tick. The iron is taken from the mine only after a yard has been
            // found, so a failed search leaves the stock untouched.
            if (!set_off_to_storage(row, GOODS_IRON)) return;
            structure_table.change_stored_goods(c.work_structure, c.work_serial, GOODS_IRON, -1,
                                                1000, 1);
            c.ai_status = DELIVERING;
            // The mine gives up one unit, but the load is that unit after the player's rate, so
            // the hand-over runs on `load` and not on a fixed single unit.
            c.load = int16_t(apply_player_rate(row, 1, 1));
            return;
        case DELIVERING:
            roll_chimp_work_average(row, 0);
            walk_drawn(c, kIronWalk);
            // The count also rises during the walk, so on arrival he need not wait the five ticks
            // again.
            if (++c.state_counter >= kHandOverTicks && chimp_table.chimp_is_settled(row)) {
                c.state_counter = 0;
                hand_over_unit(row, GOODS_IRON, kYardHolds, SOUND_IRON);
            }
            if (c.load > 0) return;
            roll_chimp_work_average(row, 1);
            head_back_to_work(row, c, TO_MINE);
            return;
        case WAITING: {
            // The wait goes on from where his count at the mine left the frame index.
            c.frame_delay = kWaitDelay;
            c.anim_mode = 0;
            c.gfx_no = 1 + c.draw_facing;
            const FrameTable wait = (row & 1) ? FrameTable(kOddWait) : FrameTable(kEvenWait);
            // He usually comes in at index 20, within the long middle stretch of either table, so
            // the first wait is shorter than the later count from 0 would make it.
            const bool ended = frame_at(wait, c.anim_frame_no) <= 0;
            if (ended) chimp_anim_done = 1;
            // The idle step is called on each tick, before the end of the wait is tested.
            if (chimp_idle_step(row, ended, 0) || !ended) return;
            // Back at the mine the count starts from 0 again, so a full count lies between two
            // looks at the stock.
            c.anim_frame_no = 0;
            c.ai_status = AT_MINE;
            return;
        }
        default:
            shared_or_restart(row, AT_MINE);
    }
}
