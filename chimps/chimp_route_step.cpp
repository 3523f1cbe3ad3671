// Following a route: eighth-tile steps, the hand-over between tile lists, blocked steps and
// re-planning, ladders and passages, and what a tile does to the chimp that enters it.
#include <algorithm>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// Moves a chimp along its planned route in sub-steps of an eighth of a tile and keeps its tile
// list, drawn offset and height in step with that. step_chimp_on_path runs the sub-steps; at each
// tile centre begin_tile_step reads the next direction, and either sets the next tile or hands
// over to blocked_step, which waits or plans anew. Where a route ends at a region link,
// enter_route_node takes the chimp through, at once or by a ladder climb that step_chimp_teleport
// carries on. The tile effects set the height and the delay of the coming steps. A chimp's tile
// fields are changed only between unlinking and relinking it.
constexpr int32_t kRouteWaitAfterFailedPlan = 40;
constexpr int16_t kRouteWaitAfterFireRefusal = 5;
// Must differ from 0 and 1, which step_chimp_on_path hands to its caller as stood and moved.
constexpr int32_t kStepGoesOn = -1;
constexpr int32_t kLadderStageTicks = 96;
// Five stages of 15 make a climb of at most 75, and at 96 ticks a stage it takes at most 480
// ticks.
constexpr int32_t kLadderStageRise = 15;
constexpr int32_t kLadderDownStart = 40;
constexpr int32_t kLadderTopStage = 5;
constexpr int32_t kPassageTicks = 10;
constexpr uint32_t kPassageFlag16 = 0x10;
constexpr uint32_t kMarkedTileBits = 0x10000500;
constexpr uint32_t kSoftGround = 0x20000000;
constexpr uint32_t kShallowWater = 0x200000;
constexpr int32_t kMacroTileNotSoft = 1;

// The sub-step at which a chimp changes over to the next tile's list, by facing.
constexpr std::array<int16_t, 8> kCrossingPoint = {4, 4, 3, 3, 3, 4, 4, 4};

// The drawn offset of each eighth-tile position inside a tile (x + 8y after turning by the view
// rotation): the isometric projection of a 32 x 16 diamond, a unit along x going right and down.
constexpr std::array<std::array<int16_t, 2>, 64> make_sub_tile_offsets() {
    // Eighth (4, 4) is drawn at (0, 0), the tile's middle, and (7, 0) at (14, -1).
    std::array<std::array<int16_t, 2>, 64> t{};
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            t[size_t(x + 8 * y)] = {int16_t((x - y) * 2), int16_t(x + y - 8)};
        }
    }
    return t;
}
constexpr auto kSubTileOffsets = make_sub_tile_offsets();

// What one eighth of movement adds to the drawn offset, by drawn facing. It agrees with
// kSubTileOffsets: one less in y changes the offset by (2, -1), and one more in x as well makes it
// (4, 0).
constexpr std::array<std::array<int16_t, 2>, 8> kFacingNudge = {
    {{2, -1}, {4, 0}, {2, 1}, {0, 2}, {-2, 1}, {-4, 0}, {-2, -1}, {0, -2}}};

// Gives 0 where no structure stands. The tile is not checked, so callers must pass one inside the
// map.
int32_t structure_type_on(int32_t tile) {
    const int32_t s = world_map.structure_layer[size_t(tile)];
    return s ? structure_table.structure_type(s) : 0;
}

// A tower that shows men standing on it learns so at once, and looks again later.
void mark_men_on_tower(int32_t tile) {
    if (tile < 0 || tile >= kTileCount) return;
    const int32_t s = world_map.structure_layer[size_t(tile)];
    const int32_t type = s ? structure_table.structure_type(s) : 0;
    if (type != STRUCT_TOWER1 && type != STRUCT_TOWER4) return;
    structure_table[s].tower_engine = {1, 100};
}

bool is_gatehouse(int32_t type) {
    return type == STRUCT_GATE_MAIN || type == STRUCT_GATE_INNER || type == STRUCT_GATE_WOOD;
}
bool is_tower(int32_t type) {
    return type >= STRUCT_TOWER1 && type <= STRUCT_TOWER5;
}

bool tile_in_map(int32_t tile) {
    return tile >= 0 && tile < kTileCount;
}

// Gait 1 and 2 move only in part of the walk cycle; a gait-2 counter past it starts again at 3.
bool gait_skips(Chimp& c) {
    // True means that this sub-step is lost. Gait 1 moves at counts 4 to 11, gait 2 at 5 to 9.
    if (c.gait == 1) return c.walk16b < 4 || c.walk16b > 11;
    if (c.gait == 2) {
        if (c.walk16b >= 12) {
            c.walk16b = 3;
            return true;
        }
        return c.walk16b < 5 || c.walk16b > 9;
    }
    return false;
}

}  // namespace

void ChimpTable::update_chimp_screen_offset(int32_t row) {
    Chimp& c = rows[size_t(row)];
    int32_t x = c.pixel_x & 7, y = c.pixel_y & 7;
    // The view turns in quarters, held as 0, 2, 4 or 6, and each pass turns the eighth by one
    // quarter. At rotation 2 the eighth (1, 0) becomes (7, 1) and is drawn at (12, 0).
    for (int32_t r = 0; r < (world_map.view_rotation & 6); r += 2) {
        const int32_t t = x;
        x = 7 - y;
        y = t;
    }
    const auto& o = kSubTileOffsets[size_t(x + 8 * y)];
    c.offset_x = o[0];
    c.offset_y = o[1];
}

// Adds to the offset already there instead of working it out anew; update_chimp_screen_offset sets
// it exactly again at each crossing, so differences cannot pile up.
void ChimpTable::nudge_chimp_screen_offset(int32_t row) {
    Chimp& c = rows[size_t(row)];
    const auto& n = kFacingNudge[size_t(c.draw_facing & 7)];
    c.offset_x = int16_t(c.offset_x + n[0]);
    c.offset_y = int16_t(c.offset_y + n[1]);
}

// Finds a chimp still listed on a neighbouring tile but already on its way here, which this tile's
// own list does not show yet. Returns the first one met, or 0.
int32_t ChimpTable::chimp_stepping_onto(int32_t tile) const {
    if (tile <= 0 || tile >= kTileCount) return 0;
    const int32_t y = map_rows.tile_row[size_t(tile)];
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t from = world_map.neighbour(tile, y, d);
        if (from <= 0 || from >= kTileCount) continue;
        for (int32_t c = world_map.chimp_head_layer[size_t(from)]; c > 0 && c < kChimpRows;
             c = rows[size_t(c)].next_chimp) {
            const Chimp& m = rows[size_t(c)];
            const bool walking = m.step_state == STEP_WALKING || m.step_state == STEP_WALKING_TOO;
            // Below kAtTileCentre the chimp is between two tiles; at the centre its next tile is
            // out of date until begin_tile_step sets a new one.
            if (walking && m.sub_step < kAtTileCentre && m.next_tile_index == tile) return c;
        }
    }
    return 0;
}

bool ChimpTable::chimp_on_raised_tile(int32_t row) const {
    const int32_t tile = rows[size_t(row)].tile_index;
    return tile_in_map(tile) && (world_map.logic_layer[size_t(tile)] & LOGIC_MOAT) != 0;
}

namespace {

// The passage a tile gives: 11 or 10 for gatehouses, 1..4 for towers, -1 for a wall, 0 none.
int32_t passage_of(int32_t tile) {
    const int32_t type = structure_type_on(tile);
    if (type == STRUCT_GATE_MAIN || type == STRUCT_GATE_INNER) return 11;
    if (type == STRUCT_GATE_WOOD) return 10;
    // The cap puts the towers from the fourth type on under the same number.
    if (is_tower(type)) return std::min(type - STRUCT_TOWER1 + 1, 4);
    if (type == 0 && (world_map.logic_layer[size_t(tile)] & LOGIC_WALL)) return -1;
    return 0;
}

// Runs after each sub-step that moved. c.passage still holds what was underfoot at the last one (1
// wall, 2 tower, 3 gatehouse, 0 none), and the fade is chosen by comparing it with the tile now
// reached.
void update_passage_fade(Chimp& c) {
    if (c.passage_count) --c.passage_count;
    const int32_t tile = c.tile_index;
    const int32_t here = passage_of(tile);
    // Without a route end inside the map, the chimp's own tile stands in, so that the layers below
    // are not read out of range.
    const int32_t end = tile_in_map(c.route_end_index) ? c.route_end_index : tile;
    const int32_t end_type = structure_type_on(end);
    const uint32_t end_logic = world_map.logic_layer[size_t(end)];
    const bool end_defence = is_gatehouse(end_type) || is_tower(end_type);
    const bool end_walled = (end_logic & LOGIC_WALL) || end_defence;
    // A wall part at the route's end is walked like open ground: the passage runs its course.
    const bool end_open =
        (!(end_logic & LOGIC_WALL) || (end_logic & LOGIC_WALL_PART)) && !end_defence;
    int32_t fade = 0;
    if (c.passage == 2 && here == -1)
        fade = 1;
    else if (c.passage == 1 && here >= 1 && here <= 4)
        fade = here;
    else if (c.passage == 0 && here >= 10 && end_walled)
        fade = here;
    // Set anew at each sub-step on the gatehouse, then counted down once the chimp has left: the
    // tenth sub-step beyond it reaches 0 and ends the passage. With a walled end there is no
    // countdown.
    if (here >= 10) c.passage_count = end_open ? kPassageTicks : 0;
    // Must come after the fade is chosen, which needs the old value.
    c.passage = here == -1 ? 1 : (here >= 1 && here <= 4) ? 2 : here >= 10 ? 3 : 0;
    const auto flag16 = [](int32_t t) {
        return tile_in_map(t) && (world_map.tile_flags16_layer[size_t(t)] & kPassageFlag16);
    };
    if (c.passage_count == 0 || flag16(c.next_tile_index))
        c.vanish = 0;
    else if (flag16(c.previous_tile_index))
        c.vanish = 15;
    else
        c.vanish = std::max(c.vanish, 1);
    if (fade) {
        c.fade_kind = uint8_t(fade);
        c.fade_step = 0;
    }
}

}  // namespace

// Returns 1 when the chimp used its tick for walking and 0 when it stood, waited, finished or was
// blocked. extra adds sub-steps to the one that each tick gives.
int32_t ChimpTable::step_chimp_on_path(int32_t row, int32_t extra) {
    Chimp& c = rows[size_t(row)];
    // The dying and those on a rope are moved elsewhere; a burning man runs on even while dying.
    if (c.type != CHIMP_BURNING_MAN &&
        (c.dying || (c.ai_status >= AI_STATUS_ROPE_FIRST && c.ai_status <= AI_STATUS_ROPE_LAST))) {
        return 0;
    }
    if (c.step_state == STEP_INTERRUPTED) {
        unlink_chimp_tile(row);
        relink_chimp_tile(row);
        c.fixed_facing = 0;
        return 0;
    }
    if (c.step_state != STEP_WALKING && c.step_state != STEP_WALKING_TOO) {
        c.sub_step = kAtTileCentre;
        update_chimp_screen_offset(row);
        // A chimp standing with a link set has come to the end of one stretch of its way. If the
        // link cannot be entered, a new route to the same destination is planned from here.
        if (c.route_link != 0 && !enter_route_node(row)) {
            chimp_move_to(row, c.destination_x, c.destination_y, 0);
            apply_pending_path_cut(row);
        }
        return 0;
    }
    if (c.walk_countdown_654) --c.walk_countdown_654;
    c.fixed_facing = 0;
    c.sloth = int16_t(std::max(0, c.sloth - 2));
    // A pending strike adds to the pace, which brings the chimp sooner to the tile centre where
    // the strike can begin.
    const int32_t sub_steps = extra + c.strike_pending + 1;
    for (int32_t i = 0; i < sub_steps; ++i) {
        if (gait_skips(c)) continue;
        ++c.sub_step;
        c.crossing = 0;
        if (c.sub_step >= kAtTileCentre) {
            const int32_t stop = begin_tile_step(row);
            // Any other answer ends the tick, and sub-steps still left are dropped.
            if (stop != kStepGoesOn) return stop;
            // A step that became a rope climb waits at the tile centre for the landing.
            if (c.ai_status >= AI_STATUS_ROPE_FIRST && c.ai_status <= AI_STATUS_ROPE_LAST) return 1;
        } else if (c.sub_step == kCrossingPoint[size_t(c.facing & 7)]) {
            // Set for this one sub-step: it marks the move in which the tile changes, and the
            // branch below then does what is due once per tile, such as springing a pit.
            c.crossing = 1;
        }
        // The chimp leaves its list under the old position and joins under the new one; the
        // position must not change while it is linked.
        unlink_chimp_tile(row);
        c.pixel_x = int16_t(c.pixel_x + DIR_OFFSETS[c.facing & 7].dx);
        c.pixel_y = int16_t(c.pixel_y + DIR_OFFSETS[c.facing & 7].dy);
        relink_chimp_tile(row);
        if (c.crossing) {
            update_chimp_screen_offset(row);
            mark_men_on_tower(c.tile_index);
            structure_table.spring_killing_pit(row);
        } else {
            nudge_chimp_screen_offset(row);
        }
        c.crossing = 0;
        update_passage_fade(c);
    }
    return 1;
}

// At a tile centre: the route is done, a pending strike starts, the step is blocked, or the
// chimp sets out toward the next tile (kStepGoesOn).
int32_t ChimpTable::begin_tile_step(int32_t row) {
    Chimp& c = rows[size_t(row)];
    // A route counts as done only without a wait, so a chimp held up on its last step is not taken
    // for one that has arrived. Its destination becomes the tile it stands on.
    if (c.route_index >= c.route_length && c.route_wait == 0) {
        c.order_wait = 0;
        c.step_state = STEP_IDLE;
        c.sub_step = kAtTileCentre;
        c.destination_x = c.tile_x;
        c.destination_y = c.tile_y;
        return 0;
    }
    c.sub_step = 0;
    // The index can have reached the route's length while a wait runs, so it is held at 799 at
    // most.
    const int32_t d = c.route_step(std::min<int32_t>(c.route_index, 799));
    c.facing = int16_t(d);
    // During a wait the same step is looked at again each time, so the index must stand still.
    if (!c.route_wait) ++c.route_index;
    if (c.strike_pending) {
        // The order is broken off before the strike status is set, so the strike is what remains.
        interrupt_chimp_order(row);
        c.sub_step = kAtTileCentre;
        c.look_4_enemy = 0;
        c.ai_status = AI_STATUS_STRIKE;
        c.pursuit_allowed = 0;
        c.anim_frame_no = 0;
        return 0;
    }
    // Underground, neither waits nor obstacles hold the chimp. For the others a running wait
    // settles it, and the map is not asked.
    if (!c.underground &&
        (c.route_wait || !map_search.can_chimp_step(row, c.tile_index, c.tile_y, d, c.underground,
                                                    c.route_from_moat))) {
        return blocked_step(row);
    }
    // Crows in a tree beside the path take flight; a tunneller passes under them unheard.
    if (!c.underground) veg_table.scare_crows(row);
    c.previous_tile_index = c.tile_index;
    c.next_tile_x = int16_t(c.tile_x + DIR_OFFSETS[d].dx);
    c.next_tile_y = int16_t(c.tile_y + DIR_OFFSETS[d].dy);
    c.next_tile_index = world_map.neighbour(c.tile_index, c.tile_y, d);
    // Each tile starts from its exact centre, eighth 4 of 0 to 7: tile 10 gives 84. An error in an
    // earlier step is not carried along.
    c.pixel_x = int16_t(c.tile_x * 8 + 4);
    c.pixel_y = int16_t(c.tile_y * 8 + 4);
    return kStepGoesOn;
}

// The refused chimp waits at the edge of the fire as a blocked step waits, then re-plans and,
// being marked, may walk on through.
void ChimpTable::refuse_step_for_fire(int32_t row) {
    if (!in_table(row)) return;
    Chimp& c = rows[size_t(row)];
    // Stops at the largest value the field can hold instead of wrapping to negative.
    if (c.fire_refusals < INT16_MAX) ++c.fire_refusals;
    c.route_wait = kRouteWaitAfterFireRefusal;
    c.braves_fire = 1;
}

// Called at a tile centre while the way is barred. It always returns 0, so the chimp does not move
// this tick.
int32_t ChimpTable::blocked_step(int32_t row) {
    Chimp& c = rows[size_t(row)];
    // Puts the chimp back at the centre, so that the next sub-step comes to begin_tile_step again
    // and the wait is counted on.
    c.sub_step = kAtTileCentre;
    if (c.route_wait) {
        --c.route_wait;
        // A wait of 5 returns on four calls; the fifth brings it to 0 and goes straight on to
        // plan.
        if (c.route_wait > 0) return 0;
    }
    ++blocked_steps;
    const bool end_in_play = map_rows.is_tile_in_play_area(c.route_end_x, c.route_end_y);
    // A route end the map no longer holds is given up, so a chimp that waits waits standing.
    if (!end_in_play) stop_chimp_path(row);
    // The region is read only for an end in play; an end outside might index beyond the layer.
    const int32_t end_region = end_in_play ? world_map.region_layer[size_t(c.route_end_index)] : 0;
    const int32_t own_region = world_map.region_layer[size_t(c.tile_index)];
    const bool no_way = !end_in_play || end_region == 0 ||
                        map_search.next_region_on_route(c.player, own_region, end_region, 0) == 0;
    if (no_way && c.ai_status != AI_STATUS_DEAD) {
        // With no way left, lords and fighters stand and try again, and a released beast gives up
        // its route. The rest pass to AI_STATUS_DEAD.
        if (c.type == CHIMP_LORD || c.fighter) return 0;
        if (c.type == CHIMP_RELEASED_BEAST) {
            stop_chimp_path(row);
            return 0;
        }
        c.ai_status = AI_STATUS_DEAD;
        c.state_counter = 0;
        return 0;
    }
    if (!chimp_move_to(row, c.route_end_x, c.route_end_y, 0)) {
        // Spaces out costly searches: after a failed plan forty calls pass before the next.
        c.route_wait = kRouteWaitAfterFailedPlan;
    } else {
        apply_pending_path_cut(row);
    }
    return 0;
}

// Returns 1 when the chimp went in or has no link to enter, and 0 when it cannot, upon which
// step_chimp_on_path plans again.
int32_t ChimpTable::enter_route_node(int32_t row) {
    Chimp& c = rows[size_t(row)];
    const int32_t link = c.route_link;
    if (link == 0) return 1;
    if (link == kNoLinkNeeded || link < 0 || link >= kRegionLinkSlots) return 0;
    const RegionLink& l = map_search.links[size_t(link)];
    // A slot can be used again for another link, so the serial must match too; a stale link is
    // forgotten.
    if (!l.active || l.serial != c.route_link_serial) {
        c.route_link = 0;
        return 0;
    }
    // Below 0 means not on a ladder. step_chimp_teleport reads it to decide whether the climber
    // falls.
    c.ladder_stage = -1;
    // The chimp comes out at the link's far end from where it went in.
    c.next_tile_x = int16_t(c.link_side ? l.entry_x : l.exit_x);
    c.next_tile_y = int16_t(c.link_side ? l.entry_y : l.exit_y);
    c.next_tile_index = c.link_side ? l.entry_tile : l.exit_tile;
    if (l.kind == REGION_LINK_LADDER) {
        // A ladder is usable only while its bearer is on the entry tile, whichever end the chimp
        // comes from.
        if (!l.chimp || !holder_on_tile(l.chimp, l.entry_tile)) return 0;
        c.facing = rows[size_t(l.chimp)].facing;
        c.using_teleport = REGION_LINK_LADDER;
        c.ladder_clock = 0;
        c.ladder_stage = 0;
        c.ladder_down = c.link_side ? 1 : 0;
        if (c.ladder_down) c.z = int16_t(c.z - kLadderDownStart);
        // The status is put aside before it is replaced, so that the climber can take up his work
        // again at the far end.
        c.ladder_saved_status = c.ai_status;
        c.ai_status = AI_STATUS_ON_LADDER;
        c.anim_frame_no = 0;
    } else {
        // Links of other kinds take no time: finish_chimp_teleport sets the chimp down on the far
        // side in this same call, and the way on is planned from there.
        c.using_teleport = int16_t(l.kind);
        finish_chimp_teleport(row);
        chimp_move_to(row, c.destination_x, c.destination_y, 0);
        apply_pending_path_cut(row);
    }
    return 1;
}

// Walks the tile's list for one row. The count of steps bounds the walk even if the list runs in a
// circle.
bool ChimpTable::holder_on_tile(int32_t holder, int32_t tile) const {
    if (!tile_in_map(tile)) return false;
    int32_t steps = 0;
    for (int32_t r = world_map.chimp_head_layer[size_t(tile)];
         r > 0 && r < kChimpRows && steps++ < kMaxTileList; r = rows[size_t(r)].next_chimp) {
        if (r == holder) return true;
    }
    return false;
}

void ChimpTable::step_chimp_teleport(int32_t row) {
    Chimp& c = rows[size_t(row)];
    const int32_t link = c.route_link;
    const bool held = link > 0 && link < kRegionLinkSlots &&
                      map_search.links[size_t(link)].active &&
                      map_search.links[size_t(link)].serial == c.route_link_serial;
    const bool ladder = c.using_teleport == REGION_LINK_LADDER;
    // Set down first, then plan, since the new route has to start from the far end.
    auto move_on = [&] {
        finish_chimp_teleport(row);
        chimp_move_to(row, c.destination_x, c.destination_y, 0);
        apply_pending_path_cut(row);
    };
    if (!held) {
        // For a link that is not a ladder the far tile is already stored in the chimp, so he can
        // come out without it.
        if (!ladder) return move_on();
        // The ladder went from under the climber: he falls.
        c.anim_frame_no = 0;
        c.step_state = 1;
        c.using_teleport = 0;
        if (c.ladder_stage >= 0) {
            c.dying = 1;
            c.ai_status = AI_STATUS_PUSHED_OFF;
        } else {
            c.ai_status = 0;
        }
        return;
    }
    if (!ladder) {
        if (c.ai_status == AI_STATUS_IN_PASSAGE) {
            c.dying = 1;
            c.ai_status = AI_STATUS_KILLED;
            c.anim_frame_no = 0;
            return;
        }
        return move_on();
    }
    // Counts calls: on each 96th the climber gains a stage and his height moves by 15.
    if (++c.ladder_clock >= kLadderStageTicks) {
        ++c.ladder_stage;
        c.ladder_clock = 0;
        c.z = int16_t(c.z + (c.ladder_down ? -kLadderStageRise : kLadderStageRise));
        const int32_t exit = c.next_tile_index;
        // A low wall ends the climb early. From 0 to an exit at height 40 he stands at 15, 30 and
        // 45, and the third stage is made the last.
        if (tile_in_map(exit) && c.z > world_map.height_layer[size_t(exit)]) {
            c.ladder_stage = kLadderTopStage;
        }
    }
    // The drawing of the climb.
    c.anim_frame = c.ladder_down ? 12 - c.ladder_clock / 8 : c.ladder_clock / 8 + 1;
    c.draw_shift = (c.draw_facing < 4 ? 1 : -1) * c.ladder_stage;
    // Eight pictures to a frame, one per facing; the 8 taken off makes frame 1 with facing 0 the
    // base picture itself.
    c.gfx_no = c.gfx_base + c.anim_frame * 8 + c.draw_facing - 8;
    if (c.draw_facing != 0 && c.draw_facing != 6) {
        c.vanish = 1;
    } else {
        c.ladder_word_100 = 2;
    }
    if (c.ladder_stage >= kLadderTopStage) {
        // Restored before move_on, so the way on is planned under his own status and not that of a
        // climber.
        c.ai_status = c.ladder_saved_status;
        move_on();
    }
}

// Sets the chimp down on next_tile and clears the link's traces. The far tile must have been
// stored by enter_route_node.
void ChimpTable::finish_chimp_teleport(int32_t row) {
    Chimp& c = rows[size_t(row)];
    c.vanish = 0;
    c.using_teleport = 0;
    c.ladder_clock = 0;
    c.ladder_word_100 = 0;
    c.sub_step = kAtTileCentre;
    // Takes the chimp off the list of the link's tile before link_tile, the only note of where
    // that was, is cleared.
    remove_chimp_from_tile_list(row, c.link_tile);
    c.link_tile = 0;
    unlink_chimp_tile(row);
    // With no valid far tile the chimp stays where it is and is simply linked there again.
    if (tile_in_map(c.next_tile_index) && is_on_diamond(c.next_tile_x, c.next_tile_y)) {
        c.tile_x = c.next_tile_x;
        c.tile_y = c.next_tile_y;
        c.tile_index = c.next_tile_index;
        c.pixel_x = int16_t(c.tile_x * 8 + 4);
        c.pixel_y = int16_t(c.tile_y * 8 + 4);
    }
    update_chimp_screen_offset(row);
    relink_chimp_tile(row);
}

namespace {

// Climbing: (more than) rise -> z step and extra move delay.
void climb(Chimp& c, int32_t h) {
    // Called only with h above c.z. A rise over 16 is taken at once without extra delay; smaller
    // ones go in parts that never overshoot: from 0 to 13 the heights are 4, 8, 11 and 13.
    const int32_t rise = h - c.z;
    int32_t step = 1, delay = 0;
    if (rise > 16) {
        c.z = int16_t(h);
        c.move_delay = c.base_move_delay;
        return;
    }
    if (rise >= 12)
        step = 4, delay = 5, c.climb_slow = 12;
    else if (rise >= 8)
        step = 4, delay = 4, c.climb_slow = 8;
    else if (rise >= 4)
        step = 3, delay = 3;
    else if (rise >= 2)
        step = 2, delay = 1;
    c.z = int16_t(c.z + step);
    c.move_delay = int16_t(c.base_move_delay + delay);
}

void descend(Chimp& c, int32_t h) {
    // Called only with h below c.z, and goes down without extra delay. A drop of 10 loses 3 now
    // and 2 the next time, and no part is larger than the drop left.
    const int32_t drop = c.z - h;
    c.z = int16_t(drop > 16 ? h : c.z - (drop >= 12 ? 4 : drop >= 8 ? 3 : drop >= 4 ? 2 : 1));
    c.move_delay = c.base_move_delay;
}

// On level ground a fighter marching in a band keeps to the band's pace, the delay of its
// slowest member, so that the band arrives together.
int16_t level_delay(Chimp& c) {
    const Tribe* t = c.fighter ? tribe_table.in_use(c.tribe) : nullptr;
    // The serial tells a tribe row taken over by another tribe. A band of one has nobody to wait
    // for.
    if (!t || t->serial != c.tribe_serial || t->member_count < 2) return c.base_move_delay;
    c.tribe_pace = 1;
    return std::max(t->pace, c.base_move_delay);
}

// A computer player's chimp on another player's keep is counted for the siege planner.
void note_keep_step(Chimp& c, int32_t tile) {
    const int32_t s = world_map.structure_layer[size_t(tile)];
    const int32_t type = s ? structure_table.structure_type(s) : 0;
    if (type < STRUCT_KEEP2 || type > STRUCT_KEEP5) return;
    c.on_keep = 1;
    // Owners' own men, the dead and dying, and the chimps of human players do not count.
    if (c.player > 0 && c.player != structure_table[s].owner && c.status == CHIMP_STATUS_ALIVE &&
        !c.dying && !net_session.slot_has_human(c.player))
        ++siege_ai.enemy_keep_steps;
}

// Adds to the delay the height step has just set, so it must run after it. From dry ground the mud
// goes 4, 8, 12 and the added delay 3, 4, 6.
void apply_mud(Chimp& c, uint32_t logic, bool soft) {
    if (soft) {
        c.mud = uint8_t(std::min(c.mud + 4, 24));
        c.move_delay = int16_t(c.move_delay + (c.mud < 5 ? 3 : c.mud < 10 ? 4 : 6));
    } else if (logic & kShallowWater) {
        c.mud = uint8_t(std::min(c.mud + 4, 16));
        c.move_delay = int16_t(c.move_delay + 2);
    } else if (c.mud) {
        // Mud of 24 dries in three goes, and each still costs 3, the one that reaches 0 included.
        c.mud = uint8_t(std::max(c.mud - 8, 0));
        c.move_delay = int16_t(c.move_delay + 3);
    }
}

}  // namespace

void ChimpTable::apply_step_tile_effects(int32_t row) {
    Chimp& c = rows[size_t(row)];
    ++c.step_count;
    const int32_t tile = c.tile_index;
    if (!tile_in_map(tile)) return;
    const uint32_t logic = world_map.logic_layer[size_t(tile)];
    const bool marked = (logic & kMarkedTileBits) || world_map.structure_layer[size_t(tile)];
    const int32_t phase = marked ? 4 : 8;
    // The full work is done on every eighth step, or every fourth on a marked tile, and on each
    // step in a passage. Adding the row spreads chimps over different steps: row 5 on plain ground
    // has its turn at steps 3, 11 and 19. Between turns the last delay holds.
    if (c.passage_count == 0 && (row + c.step_count) % phase != 0) return;
    // Cleared first, as only level_delay sets it again, when the chimp keeps to its band's pace.
    c.tribe_pace = 0;
    // What is left of a big veg object on the tile is trodden away.
    const int32_t veg = world_map.veg_layer[size_t(tile)];
    if (veg > 0 && veg < kVegRows) veg_table.rows[size_t(veg)].state = VEG_STATE_TO_REMOVE;
    const bool soft = ((logic & kSoftGround) &&
                       (world_map.macro_tile_layer[size_t(tile)] & 0x3f) != kMacroTileNotSoft) ||
                      (logic & LOGIC_MOAT);
    if (logic & LOGIC_LADDER) {
        // On a ladder tile the height is left alone, and only the delay goes back to normal.
        c.move_delay = c.base_move_delay;
    } else {
        const int32_t h = world_map.height_layer[size_t(tile)];
        if (h > c.z)
            climb(c, h);
        else if (h < c.z)
            descend(c, h);
        else
            c.move_delay = level_delay(c);
    }
    apply_mud(c, logic, soft);
    // Cleared before note_keep_step, which sets it again only on a keep.
    c.on_keep = 0;
    if (logic & LOGIC_PITCH) siege_ai.note_plunder_tile(tile);
    note_keep_step(c, tile);
}

// Works out afresh how far above c.z the chimp stands on what is built on its tile. The first case
// that fits decides, so stairs go before walls and a bare wall before a wall with a structure.
void ChimpTable::update_chimp_height_on_tile(int32_t row) {
    Chimp& c = rows[size_t(row)];
    c.jump = 0;
    c.platform_height = 0;
    const int32_t tile = c.tile_index;
    if (!tile_in_map(tile)) return;
    const uint32_t logic = world_map.logic_layer[size_t(tile)];
    const int32_t s = world_map.structure_layer[size_t(tile)];
    const bool gate_passage = c.passage == 3 && c.passage_count > 0;
    if (logic & LOGIC_STAIRS) {
        c.jump = 12;
    } else if ((logic & LOGIC_WALL) && !s) {
        c.jump = 4;
    } else if (logic & LOGIC_WALL) {
        if (gate_passage) {
            // Brings a chimp inside the gate down from the top, unless fewer than 8 would be left:
            // z 100 gives -90, z 97 gives 0.
            c.jump = int16_t(c.z - 90 < 8 ? 0 : -90);
            c.was_on_stone_gate = 1;
        } else {
            c.jump = 40;
        }
    } else if (logic & LOGIC_STRUCTURE_BLOCK) {
        c.jump = 2;
    } else if (logic & LOGIC_STRUCTURE) {
        if (!gate_passage && c.type != CHIMP_SIEGE_TOWER && structure_table.is_row(s)) {
            c.jump = int16_t(structure_table.get_structure_top_height(s));
            c.platform_height = int16_t(structure_table.get_platform_height(s));
            // The base height goes into z, and the structure's top is carried by jump on top of
            // it.
            c.z = structure_table[s].base_height;
        }
    } else if (s && structure_table.structure_type(s) == STRUCT_DRAWBRIDGE) {
        // Cancels the chimp's own height, so that on the bridge z and jump together make 8.
        c.jump = int16_t(8 - c.z);
    } else if (c.was_on_stone_gate) {
        // The first plain tile after the gate puts the chimp back on the ground, once.
        c.z = world_map.height_layer[size_t(tile)];
        c.was_on_stone_gate = 0;
    }
    // Comes last, so that a rope climb adds to whichever case was taken.
    c.jump = int16_t(c.jump + c.rope_progress);
}

void ChimpTable::mark_tiles_seen_by_chimp(int32_t row) {
    // The bit is ORed in, so marks left by other players on the same tile remain.
    mark_block(row, [&](size_t t) { world_map.fire_layer[t] |= rows[size_t(row)].player_bit; });
}

void ChimpTable::mark_chimp_area_layer(int32_t row, int32_t value) {
    // Replaces the former value, unlike the marking above; only the low byte is kept.
    mark_block(row, [&](size_t t) { world_map.danger_layer[t] = uint8_t(value); });
}

void ChimpTable::start_climb(int32_t row, bool up, int32_t height, int32_t wall_owner) {
    if (!in_table(row)) return;
    Chimp& c = rows[size_t(row)];
    c.anim_frame_no = 0;
    c.rope_progress = 0;
    // Held within the field's range, so a negative height becomes 0.
    c.rope_height = int16_t(std::clamp(height, 0, int32_t(INT16_MAX)));
    c.on_rope = 1;
    if (up) {
        // This status makes step_chimp_on_path leave the chimp at the tile centre until the climb
        // is over. The wall's owner is noted only on the way up.
        c.ai_status = AI_STATUS_ROPE_FIRST;
        c.rope_up = 1;
        c.rope_wall_owner = int8_t(wall_owner);
    } else {
        c.ai_status = AI_STATUS_CLIMB_DOWN;
        c.rope_up = 0;
    }
}

void ChimpTable::land_assassin(int32_t row) {
    if (!in_table(row)) return;
    Chimp& c = rows[size_t(row)];
    const int32_t tile = c.next_tile_index;
    // next_tile was set when the step began; if it is not on the map, nothing changes.
    if (!tile_in_map(tile)) return;
    // Set down on the far tile, the route going on from the step he had taken.
    const int16_t route_index = c.route_index, step_state = c.step_state;
    // Must be read before put_chimp_on_tile moves the chimp and with it tile_index.
    c.previous_tile_index = c.tile_index;
    put_chimp_on_tile(row, c.next_tile_x, c.next_tile_y, world_map.height_layer[size_t(tile)]);
    c.route_index = route_index;
    c.step_state = step_state;
    // Done last, since it reads the new tile and its height.
    update_chimp_height_on_tile(row);
}
