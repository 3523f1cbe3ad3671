// Move orders: a destination tile becomes a route of step directions in the chimp's row, through
// the path finder and the region links; cutting, stopping, interrupting and resuming orders.
#include <cstring>

#include "chimps/chimp_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// The move mode of a walk beneath the ground: a straight way under whatever stands above.
constexpr int32_t kUndergroundWalk = 2;

// Step i of a route buffer.
void route_xy_after(const Chimp& c, int32_t steps, int32_t& x, int32_t& y) {
    x = c.route_start_x;
    y = c.route_start_y;
    for (int32_t i = 0; i < steps; ++i) {
        const int32_t d = c.route_step(i);
        x += DIR_OFFSETS[d].dx;
        y += DIR_OFFSETS[d].dy;
    }
}

// The flags a move order sets for one search, cleared again on every way out. A caller may set
// the wall mode (plain search, no region routing: a climber's walk) before the order.
void clear_search_flags() {
    map_search.moat_mode = 0;
    map_search.force_full_search = 0;
    map_search.wall_mode = 0;
}

// Non-fighters and large chimps get the path finder's thorough search from the start.
bool routes_carefully(const Chimp& c) {
    return !c.fighter || c.large;
}

}  // namespace

// Between regions a route runs toward the link that leads on from `from` to the destination:
// the goal becomes the link's entry tile when the chimp must queue there. False when no way on.
bool ChimpTable::route_toward_next_region(int32_t row, int32_t from, int32_t& gx, int32_t& gy) {
    Chimp& c = rows[size_t(row)];
    const int32_t next =
        map_search.next_region_on_route(c.player, from, c.destination_region, c.ladder_mode);
    c.destination_region = int16_t(next);
    if (next == 0) return false;
    const int32_t link = map_search.choose_region_link(row, from, next);
    c.route_link = int16_t(link);
    if (link == 0) return false;
    if (link == kNoLinkNeeded) return true;
    const int32_t queued = map_search.queue_chimp_on_link(link, row);
    if (queued == -1) return false;
    if (queued == 1) {
        gx = map_search.point_x;
        gy = map_search.point_y;
    }
    return true;
}

int32_t& ChimpTable::direct_route_flag() {
    return map_search.wall_mode;
}

int32_t ChimpTable::chimp_move_to(int32_t row, int32_t x, int32_t y, int32_t direct) {
    if (!map_rows.is_tile_in_play_area(x, y)) {
        map_search.wall_mode = 0;
        return 0;
    }
    Chimp& c = rows[size_t(row)];
    sync_chimp_pixel_position(row);
    const bool from_moat = chimp_on_raised_tile(row);
    map_search.moat_mode = from_moat;
    c.route_link = 0;
    c.destination_x = int16_t(x);
    c.destination_y = int16_t(y);
    c.route_wait = 0;
    if (x == c.tile_x && y == c.tile_y) {
        c.route_end_x = c.route_start_x = int16_t(x);
        c.route_end_y = c.route_start_y = int16_t(y);
        c.route_length = c.step_state = c.route_index = 0;
        c.route_end_index = c.route_start_index = c.tile_index;
        clear_search_flags();
        return 1;
    }
    const WorldMap& w = world_map;
    const int32_t goal_tile = map_rows.tile_index(x, y);
    auto fail = [&] {
        clear_search_flags();
        c.order_wait = 0;
        kill_stranded_wall_chimp(row);
        return 0;
    };
    const uint32_t goal_logic = w.logic_layer[size_t(goal_tile)];
    if (goal_logic & LOGIC_OFF_MAP) return fail();
    c.destination_region = w.region_layer[size_t(goal_tile)];
    const bool enters_walls = chimp_type_has(c.type, CHIMP_FLAG_ENTERS_WALLS);
    if (!enters_walls && direct != kUndergroundWalk &&
        (goal_logic & (LOGIC_WALL | LOGIC_STRUCTURE)))
        return fail();
    int32_t gx = x, gy = y;
    const int32_t own_region = w.region_layer[size_t(c.tile_index)];
    if (own_region != c.destination_region) {
        // A moat has no region of its own: the way on starts from the bank it is left by.
        const int32_t from = from_moat ? map_search.find_exit_from_moat(
                                             c.player, c.destination_region, c.tile_x, c.tile_y)
                                       : own_region;
        const bool region_route =
            from_moat ? from != c.destination_region : !direct && !map_search.wall_mode;
        if (region_route && !route_toward_next_region(row, from, gx, gy)) return fail();
    }
    // The path finder reads the moving chimp from row 0.
    rows[0] = c;
    c.route.fill(0);
    map_search.set_route_buffer(c.route.data());
    map_search.route_from_x = c.tile_x;
    map_search.route_from_y = c.tile_y;
    map_search.route_to_x = gx;
    map_search.route_to_y = gy;
    if (routes_carefully(c)) map_search.force_full_search = 1;
    // A chimp that may walk the walls keeps a route over them; others look again on the ground.
    const int32_t length = direct == kUndergroundWalk ? map_search.trace_underground_route()
                           : direct                   ? map_search.trace_route_default()
                                    : map_search.find_route(c.player, enters_walls ? 1 : 0);
    map_search.force_full_search = 0;
    map_search.set_route_buffer(map_search.own_route.data());
    // A search that gives up may have traced steps before it did, and how far it got hangs on
    // what this machine's searches remember (the region pairs it has seen), which a loaded game
    // starts without: a failed search leaves no steps behind.
    if (length <= 0) {
        c.route.fill(0);
        return fail();
    }
    c.route_length = int16_t(length);
    c.step_state = STEP_WALKING;
    c.route_index = 0;
    c.route_end_x = int16_t(gx);
    c.route_end_y = int16_t(gy);
    c.route_end_index = map_rows.tile_index(gx, gy);
    c.route_start_x = c.tile_x;
    c.route_start_y = c.tile_y;
    c.route_start_index = c.tile_index;
    c.route_from_moat = from_moat;
    clear_search_flags();
    return 1;
}

int32_t ChimpTable::plan_chimp_path(int32_t row, int32_t range, int32_t come_back, int32_t strict) {
    direct_route_flag() = 0;
    Chimp& c = rows[size_t(row)];
    c.route_link = 0;
    clear_search_flags();
    c.route_from_moat = 0;
    rows[0] = c;
    c.route.fill(0);
    map_search.set_route_buffer(c.route.data());
    map_search.route_from_x = c.tile_x;
    map_search.route_from_y = c.tile_y;
    const int32_t length = map_search.plan_route(range, come_back, strict);
    map_search.set_route_buffer(map_search.own_route.data());
    if (length <= 0) {
        c.route.fill(0);
        return 0;
    }
    c.route_length = int16_t(length);
    c.route_start_x = c.tile_x;
    c.route_start_y = c.tile_y;
    c.route_start_index = c.tile_index;
    c.route_index = 0;
    c.step_state = STEP_WALKING;
    c.route_from_moat = 0;
    return 1;
}

void ChimpTable::stop_chimp_path(int32_t row) {
    Chimp& c = rows[size_t(row)];
    c.route_index = c.route_length = c.route_link = c.order_wait = 0;
}

void ChimpTable::cut_chimp_path(int32_t row, int32_t n) {
    Chimp& c = rows[size_t(row)];
    if (c.using_teleport) {
        c.pending_cut = int16_t(n);
        return;
    }
    c.pending_cut = 0;
    int32_t x = c.route_start_x, y = c.route_start_y;
    if (n < c.route_length) {
        c.route_length = int16_t(c.route_length - n);
        route_xy_after(c, c.route_length, x, y);
        c.route_end_index = map_rows.tile_index(x, y);
    } else {
        c.route_length = 0;
        c.route_end_index = c.route_start_index;
    }
    c.route_end_x = c.destination_x = int16_t(x);
    c.route_end_y = c.destination_y = int16_t(y);
}

void ChimpTable::apply_pending_path_cut(int32_t row) {
    if (rows[size_t(row)].pending_cut > 0) cut_chimp_path(row, rows[size_t(row)].pending_cut);
}

void ChimpTable::cut_chimp_path_at_marked_tile(int32_t row) {
    Chimp& c = rows[size_t(row)];
    int32_t x = c.route_start_x, y = c.route_start_y;
    for (int32_t i = 0; i < c.route_length; ++i) {
        const int32_t d = c.route_step(i);
        x += DIR_OFFSETS[d].dx;
        y += DIR_OFFSETS[d].dy;
        if (!is_on_diamond(x, y)) return;
        const int32_t tile = map_rows.tile_index(x, y);
        if (world_map.logic_layer[size_t(tile)] & LOGIC_STAIRS) {
            c.route_end_x = int16_t(x);
            c.route_end_y = int16_t(y);
            c.route_end_index = tile;
            c.route_length = int16_t(i + 1);
            return;
        }
    }
}

bool ChimpTable::chimp_is_settled(int32_t row) const {
    const Chimp& c = rows[size_t(row)];
    if (c.step_state != STEP_IDLE) return false;
    return c.route_link == 0 || (c.tile_x == c.destination_x && c.tile_y == c.destination_y);
}

bool ChimpTable::chimp_step_idle(int32_t row) const {
    return rows[size_t(row)].step_state == STEP_IDLE;
}

void ChimpTable::interrupt_chimp_order(int32_t row) {
    Chimp& c = rows[size_t(row)];
    c.step_state = STEP_INTERRUPTED;
    c.saved_status = c.ai_status;
}

void ChimpTable::resume_chimp_order(int32_t row) {
    Chimp& c = rows[size_t(row)];
    if (c.dying || c.status == CHIMP_STATUS_REMOVE) return;
    c.ai_status = c.saved_status;
    c.step_state = STEP_IDLE;
    chimp_move_to(row, c.destination_x, c.destination_y, 0);
    apply_pending_path_cut(row);
    if (c.type == CHIMP_WOLF || c.type == CHIMP_RELEASED_BEAST) {
        c.ai_status = AI_STATUS_WALK;
        stop_chimp_path(row);
    }
}

void ChimpTable::resume_chimp_order_if_free(int32_t row) {
    Chimp& c = rows[size_t(row)];
    if (c.fight_target != 0) return;
    resume_chimp_order(row);
    c.fight_target = 0;
    c.fight_target_serial = 0;
}

void ChimpTable::kill_stranded_wall_chimp(int32_t row) {
    Chimp& c = rows[size_t(row)];
    if (c.fighter || (c.type >= CHIMP_LORD && c.type <= CHIMP_JESTER)) return;
    if (uint32_t(c.tile_index) >= uint32_t(kTileCount)) return;
    if (!(world_map.logic_layer[size_t(c.tile_index)] & LOGIC_WALL)) return;
    if (!map_search.region_is_all_wall(row)) return;
    c.ai_status = AI_STATUS_DEAD;
    c.shade = 0;
}
