// The tunneler: sent to a tunnel site his player marked, he digs himself in, the site becomes a
// tunnel entrance, he walks underground to the tunnel's end beneath a wall or building, waits,
// and brings it down with the tunnel and himself. Between jobs he idles, walks and gathers like
// the other troops, hits what blocks his way and strikes, but never digs moats.
#include <algorithm>
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/soldier_states.h"
#include "chimps/tribe_table.h"
#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "structures/structure_table.h"
#include "world/logic_bits.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

enum : int16_t {
    DECIDE = 0,
    IN_ENTRANCE = 1,
    TUNNELLING = 3,
    BRINGING_DOWN = 4,
    IDLE = 5,
    ALERT = 6,
    TO_SITE = 7,
    DIGGING_IN = 8,
    SEEKING_END = 9,
};

constexpr int32_t kNear = 96, kSight = 400;  // pixels
constexpr int16_t kIdleActivity = 10;
constexpr int32_t kDigSound = 158, kDigSoundFrame = 10, kCollapseSound = 160;
constexpr int32_t kEntranceKind = 57, kEntranceSide = 3, kNoFacing = 15;
constexpr int16_t kUndergroundDelay = 5;
constexpr int16_t kEntranceHeight = 4;
constexpr int16_t kRidgeTicks = 23;
constexpr std::array<int16_t, 3> kBumpTicks = {6, 12, 18};
constexpr int16_t kCollapseWait = 60, kCollapseDown = 65, kCollapseDamage = 10;
constexpr int16_t kFadeTicks = 32;
constexpr int32_t kPoseBase = 337, kDigBase = 209;
// The blow at a wall drawn from the dig frames; kept here, since the looks hold only a view of it.
constexpr auto kBlowFrames = counted<12>(1, 12);

const SoldierLooks kTunneler = {
    .type = CHIMP_TUNNELER,
    .group = 0,
    .last_state = AI_STATUS_ROUTE_HOP,
    .wait_step = -1,
    .dig_step = -1,
    .fill_step = -1,
    .ranged = false,
    .resets_idle_anim = false,
    .walks_while_fading = false,
    .gait = SoldierGait::burdened,
    .wall_check = WallCheck::on_arrival,
    // Under the moat-filling task a wall in his way is hit like any other.
    .fills_under_task = false,
    .climb_sprite = 0,
    .dig_base = 0,
    .blow = {kBlowFrames, kDigBase, 3, 0, 6, 4, 20},
    .death = {265, 289, 313, 0},
    .gather_point = GatherPoint::tunnelers,
    .gate_only_at_walls = true,
};

constexpr auto kIdle0 = spread_frames<56>(1, 16);
constexpr auto kIdle1 = spread_frames<52>(1, 16);
constexpr auto kIdle2 = spread_frames<52>(1, 16);
constexpr auto kIdle3 = spread_frames<80>(1, 16);
const std::array<FrameTable, 4> kIdles = {kIdle0, kIdle1, kIdle2, kIdle3};
constexpr auto kAlertA = counted<16>(1, 16);
constexpr auto kAlertB = spread_frames<32>(1, 16);
constexpr auto kStrike = counted<12>(1, 12);

// Sixteen digging frames, six times over.
constexpr std::array<int8_t, 96> kDigIn = [] {
    std::array<int8_t, 96> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int8_t(i % 16 + 1);
    return t;
}();

// The tunnel and its entrance are gone with him; the ground is drawn afresh.
void end_tunnel(Chimp& c) {
    if (structure_table.is_row(c.work_structure) &&
        structure_table.serial(c.work_structure) == c.work_serial) {
        world_map.removal_leaves_no_wreck = 1;
        structure_table.mark_structure_removed(c.work_structure);
    }
    world_map.request_world_refresh();
    c.status = CHIMP_STATUS_REMOVE;
}

void tunneler_decide(int32_t row, Chimp& c) {
    if (soldier_decide(row, kTunneler) != Decision::own) return;
    c.anim_frame_no = 0;
    c.ai_status = (c.enemyD > kSight || c.enemyD <= kNear) ? IDLE : ALERT;
}

void tunneler_pose(Chimp& c, FrameTable t, bool idle) {
    c.frame_delay = 5;
    c.anim_mode = 0;
    c.activity = kIdleActivity;
    if (play_sequence(c, t, kPoseBase, kPoseBase + 1, 1)) return;
    if (idle) {
        random_table.next_secondary();
        c.idle_anim = int16_t(random_table.secondary_value & 3);
    }
    c.anim_frame_no = 0;
    c.ai_status = DECIDE;
    if (tribe_leaving_map(c)) {
        c.ai_status = AI_STATUS_DEAD;
        c.state_counter = 0;
    }
}

void walk_to_site(int32_t row, Chimp& c) {
    c.inside_building = 0;
    c.anim_mode = 16;
    c.gfx_base = c.climb_slow ? 1 : 129;
    c.extra_steps = c.climb_slow ? 0 : 1;
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    c.ai_status = DIGGING_IN;
    const int32_t site = c.work_structure;
    if (!structure_table.is_row(site)) return;
    const Structure& s = structure_table.rows[size_t(site)];
    const int32_t d = math_helper.direction8(s.access_x, s.access_y, s.tile_x + 1, s.tile_y + 1);
    if (d >= 0 && d < 8) c.facing = int16_t(d);
}

void dig_in(Chimp& c) {
    c.frame_delay = 5;
    c.anim_mode = 0;
    if (play_sequence(c, kDigIn, kDigBase, kDigBase + 8, 8)) {
        if (frame_reached(c, kDigSoundFrame)) play_at_chimp(c, kDigSound);
        return;
    }
    c.anim_frame_no = 0;
    c.ai_status = AI_STATUS_CHANGE_TYPE;
    c.shade = 0;
    c.change_flag = 1;  // fading out, a step a tick
    c.resume_status = SEEKING_END;
    c.state_counter = 0;
    const int32_t site = c.work_structure;
    if (structure_table.is_row(site)) {
        c.target_x = structure_table.rows[size_t(site)].tile_x;
        c.target_y = structure_table.rows[size_t(site)].tile_y;
        if (structure_table.serial(site) == c.target_serial) {
            world_map.removal_leaves_no_wreck = 1;
            structure_table.mark_structure_removed(site);
        }
    }
    c.work_structure = 0;
    c.target_serial = 0;
}

// Half way into the ground the entrance takes the site's place. Refused there, it never comes:
// the job ends as a tunnel without a way does, and no row is taken for it.
void fade_into_ground(int32_t row, Chimp& c) {
    const int32_t step = int8_t(c.change_flag);
    c.shade = int8_t(std::clamp<int32_t>(c.shade + step, 0, kFadeTicks - 1));
    if (c.shade == 1 && step == 1 && c.work_structure == 0) {
        world_map.last_placed_structure = 0;
        world_map.place_structure(c.player, c.target_x, c.target_y, kEntranceKind, kEntranceSide,
                                  kNoFacing);
        const int32_t entrance = world_map.last_placed_structure;
        if (world_map.site_refused || !structure_table.is_row(entrance)) {
            world_map.site_refused = 0;
            return end_tunnel(c);
        }
        Structure& s = structure_table[entrance];
        s.linked_chimp = int16_t(row);
        s.linked_chimp_serial = c.serial;
        c.work_structure = int16_t(entrance);
        c.work_serial = s.serial;
    }
    if (++c.state_counter <= kFadeTicks) return;
    c.state_counter = 0;
    c.ai_status = c.resume_status;
    c.change_flag = 0;
    if (step > 0) chimp_table.chimp_enter_building(row);
}

// One stage of the search a tick; once the end is found he goes under from the entrance's
// front and waits there for the entrance to send him on.
void seek_tunnel_end(int32_t row, Chimp& c) {
    if (c.underground) return;
    const int32_t entrance = c.work_structure;
    if (!structure_table.is_row(entrance) || structure_table.serial(entrance) != c.work_serial)
        return end_tunnel(c);
    if (!chimp_table.search_tile_near_structure(entrance, c.ai_target_player)) {
        // Every stage looked and nothing found: there is nowhere to dig to.
        if (structure_table.rows[size_t(entrance)].search_word < 0) end_tunnel(c);
        return;
    }
    const int32_t x = map_search.result_c_x, y = map_search.result_c_y;
    const Structure& s = structure_table.rows[size_t(entrance)];
    chimp_table.put_chimp_on_tile(row, s.access_x, s.access_y, kEntranceHeight);
    if (!chimp_table.chimp_move_to(row, x, y, 2)) return end_tunnel(c);
    c.underground = 1;
    c.step_state = 1;
}

void tunnel(int32_t row, Chimp& c) {
    if (c.step_state == 1) return end_tunnel(c);
    c.base_move_delay = kUndergroundDelay;
    c.gfx_base = 1;
    c.anim_mode = 16;
    int16_t& counter = c.behaviour_908;
    ++counter;
    if (c.step_state != 0) {
        const bool bump =
            std::find(kBumpTicks.begin(), kBumpTicks.end(), counter) != kBumpTicks.end();
        if (bump) world_map.adjust_low_tile_height(c.tile_index, c.tile_x, c.tile_y, 1);
        if (counter > kRidgeTicks) {
            counter = 0;
            world_map.adjust_low_ground(c.tile_index, c.tile_x, c.tile_y, 1);
        }
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    counter = 0;
    c.ai_status = BRINGING_DOWN;
}

void bring_down(int32_t row, Chimp& c) {
    c.gfx_base = 1;
    c.anim_mode = 16;
    const int16_t counter = ++c.behaviour_908;
    if (counter < kCollapseWait) return;
    const int32_t tile = c.tile_index;
    if (uint32_t(tile) >= uint32_t(kTileCount)) return end_tunnel(c);
    if (counter < kCollapseDown) {
        world_map.damage_area_3x3(tile, c.tile_x, c.tile_y, kCollapseDamage, c.player, 0);
        world_map.damage_tile(tile, c.tile_x, c.tile_y, kCollapseDamage, 0, c.player, 0, row);
        play_at_chimp(c, kCollapseSound);
        return;
    }
    if (const int32_t s = world_map.structure_layer[size_t(tile)]; structure_table.is_row(s)) {
        structure_table.mark_structure_removed(s);
    } else if (world_map.logic_layer[size_t(tile)] & LOGIC_WALL) {
        world_map.remove_wall_tile(tile, c.tile_x, c.tile_y);
    }
    chimp_table.collapse_tunnel_along_path(row);
    end_tunnel(c);
}

void tunneler_corpse(int32_t row, Chimp& c) {
    const int32_t job = c.work_structure;
    const int32_t serial = c.target_serial;
    if (!soldier_corpse(row)) return;
    if (structure_table.is_row(job) && serial != 0 && structure_table.serial(job) == serial)
        structure_table.mark_structure_removed(job);
}

}  // namespace

void update_tunneler() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (!soldier_prologue(row, kTunneler)) return;
    c.colour = c.player;
    switch (c.ai_status) {
        case DECIDE:
            return tunneler_decide(row, c);
        case IN_ENTRANCE:
            c.gfx_base = 1;
            c.anim_mode = 16;
            c.inside_building = 1;
            return;
        case TUNNELLING:
            return tunnel(row, c);
        case BRINGING_DOWN:
            return bring_down(row, c);
        case IDLE:
            return tunneler_pose(c, kIdles[size_t(c.idle_anim & 3)], true);
        case ALERT:
            return tunneler_pose(c, (row & 1) ? FrameTable(kAlertB) : FrameTable(kAlertA), false);
        case TO_SITE:
            return walk_to_site(row, c);
        case DIGGING_IN:
            return dig_in(c);
        case SEEKING_END:
            return seek_tunnel_end(row, c);
        case AI_STATUS_CHANGE_TYPE:
            if (c.resume_status == SEEKING_END && !c.fading) return fade_into_ground(row, c);
            run_soldier_state(row, kTunneler);
            return;
        case AI_STATUS_STRIKE:
            play_strike(row, kStrike, kDigBase, 3, -1);
            return;
        case AI_STATUS_DEAD:
            return tunneler_corpse(row, c);
        default:
            run_soldier_state(row, kTunneler);
    }
}
