// The trader and his horse: he walks from the map's edge to the visited player's trade post and
// goes in; when the visit is over he comes out and walks back, and the horse follows him in and
// out. The horse's return to the edge lets the cycle wait for the next visit.
#include "ai/siege_ai.h"
#include "behaviours/animal_states.h"
#include "behaviours/behaviour_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"

namespace {

enum : int16_t { SETTING_OFF = 0, WALKING_IN = 1, INSIDE = 2, WALKING_OUT = 3 };
constexpr int32_t kPlainWalk = 1;
constexpr int32_t kOnTheMap = 1;  // the cycle's state while a trader visits
constexpr int32_t kInvasionUnderWay = 1;
constexpr int16_t kCatchUp = 20;

void plain_walk(Chimp& c) {
    c.gfx_base = kPlainWalk;
    c.anim_mode = 16;
}

void walk_to_entry(int32_t row, Chimp& c) {
    if (!c.rest_mode) return;
    c.rest_mode = 0;
    chimp_table.chimp_move_to(row, players.trader_entry_x(), players.trader_entry_y(), 0);
}

// Out of the post's door with a walk to the edge still to order.
void come_out(int32_t row, Chimp& c) {
    start_door_fade(c, 32, -2, WALKING_OUT);
    c.rest_mode = 1;
    chimp_table.chimp_leave_building(row);
}

// The states both share; true when the state was one of them.
bool shared_state(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case AI_STATUS_CHANGE_TYPE:
            door_fade(row, c);
            return true;
        case AI_STATUS_DEAD:
            fade_as_corpse(c);
            return true;
        default:
            break;
    }
    if (falling(c)) {
        chimp_table.chimp_leave_building_if_inside(row);
        lie_dead(c);
        return true;
    }
    return false;
}

void trader_steps(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case SETTING_OFF: {
            const int32_t post = players.trader_post();
            if (post == 0 || structure_table.check_access_tile(post, 1) == 0) {
                c.status = CHIMP_STATUS_REMOVE;
                return;
            }
            const Structure& s = structure_table[post];
            chimp_table.chimp_move_to(row, s.access_x, s.access_y, 0);
            c.ai_status = WALKING_IN;
            return;
        }
        case WALKING_IN:
            chimp_table.chimp_leave_building_if_inside(row);
            if (!chimp_table.chimp_is_settled(row)) return;
            players.set_trader_returning();
            c.anim_frame_no = 0;
            start_door_fade(c, 0, 2, INSIDE);
            return;
        case INSIDE:
            if (players.trader_state() == kOnTheMap) come_out(row, c);
            return;
        case WALKING_OUT:
            walk_to_entry(row, c);
            if (chimp_table.chimp_is_settled(row)) c.status = CHIMP_STATUS_REMOVE;
            return;
        default:
            if (shared_state(row, c)) return;
            c.ai_status = SETTING_OFF;
            chimp_table.stop_chimp_path(row);
    }
}

// The horse goes wherever the cycle's horse goes; short of the edge it ends the visit so that
// another trader may come.
void horse_gone(Chimp& c) {
    c.status = CHIMP_STATUS_REMOVE;
    players.reset_trader_visit();
}

void horse_steps(int32_t row, Chimp& c, const Chimp& trader) {
    switch (c.ai_status) {
        case SETTING_OFF:
            if (trader.ai_status == WALKING_IN) {
                chimp_table.chimp_leave_building_if_inside(row);
                chimp_table.chimp_move_to(row, trader.destination_x, trader.destination_y, 0);
                c.ai_status = WALKING_IN;
                c.walk_countdown_654 = kCatchUp;
            } else if (trader.ai_status == WALKING_OUT) {
                come_out(row, c);
                c.walk_countdown_654 = kCatchUp;
            } else if (!c.inside_building) {
                chimp_table.chimp_enter_building(row);
            }
            return;
        case WALKING_IN:
            chimp_table.chimp_leave_building_if_inside(row);
            // Slow to start, it catches up with him.
            if (c.walk_countdown_654 != 0) {
                c.extra_steps = -1;
                return;
            }
            if (chimp_table.chimp_is_settled(row)) start_door_fade(c, 0, 2, INSIDE);
            return;
        case INSIDE:
            if (players.trader_state() == kOnTheMap) c.ai_status = SETTING_OFF;
            return;
        case WALKING_OUT:
            walk_to_entry(row, c);
            if (c.walk_countdown_654 != 0) c.extra_steps = -1;
            if (!chimp_table.chimp_is_settled(row)) return;
            c.status = CHIMP_STATUS_REMOVE;
            players.reset_trader_visit();
            return;
        case AI_STATUS_DEAD:
            if (fade_as_corpse(c)) players.reset_trader_visit();
            return;
        default:
            if (shared_state(row, c)) return;
            c.ai_status = SETTING_OFF;
            chimp_table.stop_chimp_path(row);
    }
}

}  // namespace

void update_trader() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.colour = 1;
    c.extra_steps = siege_ai.invading_troop_count() > kInvasionUnderWay ? 1 : 0;
    plain_walk(c);
    trader_steps(row, c);
}

void update_trader_horse() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.colour = 0;
    c.extra_steps = 0;
    plain_walk(c);
    const int32_t trader = trader_row(c);
    if (!ChimpTable::valid_row(trader) || chimp_table.serial(trader) != c.work_serial ||
        chimp_table.status(trader) == CHIMP_STATUS_FREE) {
        horse_gone(c);
        return;
    }
    horse_steps(row, c, chimp_table[trader]);
}
