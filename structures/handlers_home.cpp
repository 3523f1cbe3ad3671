// A player's home: the keeps, which cannot be worn down and pay pending gold into the treasury;
// their doors; the houses; the campground where idle peasants gather round a fire; the parade
// grounds.
#include <algorithm>
#include <array>

#include "chimps/tribe_table.h"
#include "rules/players.h"
#include "structures/handler_parts.h"
#include "structures/handler_shape.h"
#include "structures/phase_runner.h"
#include "structures/structure_hooks.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr int16_t kGoldShownTicks = 100;

// ---- Campground ----
constexpr std::array<int8_t, 33> kCampFire = spread_run<33>(1, 18);
constexpr int32_t kFireFrameBase = 11;
constexpr int32_t kFireLightTicks = 40;
constexpr int32_t kCampFireSound = 63;
constexpr int32_t kVclockMax = 4000;

enum CrowdState : int16_t {
    CROWD_FEW = 1,
    CROWD_AFTER_DANCE = 2,
    CROWD_GATHERED = 3,
    CROWD_SETTLING = 4,
    CROWD_ROUNDS = 5,
    CROWD_DANCE = 6,
};

struct CrowdRounds {
    int32_t ticks, rounds, spread;
    CrowdState then;
};
constexpr CrowdRounds kRounds = {300, 6, 1, CROWD_DANCE};
constexpr CrowdRounds kDanceRounds = {80, 13, 100, CROWD_AFTER_DANCE};

void change_crowd(Structure& s, int16_t state) {
    if (s.camp_words[2] == state) return;
    s.camp_words[3] = s.camp_words[2];
    s.camp_words[2] = state;
    s.age = 0;
    s.progress = 0;
}

void run_rounds(Structure& s, const CrowdRounds& r, int32_t idle) {
    if (s.age == 1) arrange_idle_peasants(current_structure, idle, r.spread);
    if (s.age < r.ticks) return;
    s.age = 0;
    if (++s.progress >= r.rounds) change_crowd(s, r.then);
}

// Few peasants stand about; a crowd of five or more goes through a long cycle of gathering, being
// arranged in rounds and dancing, then settles and gathers again.
void update_crowd(Structure& s) {
    const int32_t idle = s.camp_words[0];
    if (idle <= 4) {
        const int16_t state = idle <= 1 ? CROWD_FEW : CROWD_GATHERED;
        change_crowd(s, state);
        s.camp_words[3] = state;
        return;
    }
    switch (s.camp_words[2]) {
        case CROWD_GATHERED:
            if (s.age > 1000) change_crowd(s, CROWD_ROUNDS);
            break;
        case CROWD_ROUNDS:
            run_rounds(s, kRounds, idle);
            break;
        case CROWD_DANCE:
            run_rounds(s, kDanceRounds, idle);
            break;
        case CROWD_AFTER_DANCE:
            if (s.age > 200) change_crowd(s, CROWD_SETTLING);
            break;
        case CROWD_SETTLING:
            if (s.age > 600) change_crowd(s, CROWD_GATHERED);
            break;
        default:
            change_crowd(s, CROWD_GATHERED);
            break;
    }
}

// ---- Keep doors ----
struct DoorLook {
    int32_t graphic, top;
};
struct FrontDoorFrame {
    int32_t frame, x, y;
};

// By keep: 0 the first keep, 1 the second and third.
constexpr DoorLook kLeftDoor[2] = {{1316, 1329}, {1314, 1324}};
constexpr DoorLook kRightDoor[2] = {{1320, 1329}, {1318, 1324}};
constexpr DoorLook kFrontDoor[2] = {{1327, 1331}, {1322, 1326}};
// By keep, then for view rotations 0 and 4, and 2 and 6.
constexpr FrontDoorFrame kFrontDoorFrames[2][2] = {{{32, -2, -44}, {34, 0, -42}},
                                                   {{28, 0, -63}, {30, 14, -64}}};

enum class Door { left, right, front };

void tick_door(Door door) {
    Structure& s = structure_table[current_structure];
    s.work_state = 0;
    const int32_t keep_row = s.linked_structure;
    if (!structure_table.is_row(keep_row)) return;
    const Structure& keep = structure_table[keep_row];
    const int32_t kind = keep.type == STRUCT_KEEP1                                ? 0
                         : keep.type == STRUCT_KEEP2 || keep.type == STRUCT_KEEP3 ? 1
                                                                                  : -1;
    if (kind < 0) return;
    s.facing = keep.facing;
    const DoorLook& look = (door == Door::left    ? kLeftDoor
                            : door == Door::right ? kRightDoor
                                                  : kFrontDoor)[kind];
    s.graphic = look.graphic;
    s.top_graphic = look.top;
    s.door_graphic = 0;
    if (door == Door::front) {
        // The door's frame shows only while the keep's upper part is hidden, a choice of each
        // player's own view: the map view reads `top_shown` for it. The work flag drives the
        // checksummed animation step, so it is the same on every machine.
        s.work_state = 1;
        const int32_t rotation = world_map.view_rotation;
        if (rotation % 2 == 0) {
            const FrontDoorFrame& f = kFrontDoorFrames[kind][(rotation / 2) % 2];
            s.anim_frame = f.frame;
            s.anim_offset_x = int16_t(f.x);
            s.anim_offset_y = int16_t(f.y);
        }
    }
    if (s.graphic == s.drawn_look) return;
    world_map.refresh_structure_tiles(current_structure);
    s.drawn_look = int16_t(s.graphic);
}

void tick_paradeground(int32_t frame) {
    Structure& s = structure_table[current_structure];
    s.work_state = 1;
    s.step_size = 1;
    s.anim_frame = frame;
}

}  // namespace

void (*arrange_idle_peasants)(int32_t, int32_t, int32_t) = [](int32_t camp, int32_t idle,
                                                              int32_t spread) {
    tribe_table.arrange_idle_peasants(camp, idle, spread);
};

// A keep cannot be worn down, and it pays its owner's pending gold into the treasury: in steps of
// 100 while more than 1,000 wait, of 10 while more than 100 wait, else one at a time.
void tick_keep() {
    Structure& s = structure_table[current_structure];
    s.work_state = 0;
    s.hit_points = s.max_hit_points;
    // The keep's gathering tile, where the rally searches and the lord look.
    const int32_t kind = s.type == STRUCT_KEEP2 ? 1 : s.type == STRUCT_KEEP3 ? 2 : 0;
    static constexpr int16_t kRally[3][2] = {{3, 9}, {3, 2}, {5, 4}};
    static constexpr int32_t kKeepLayerFrame[3] = {0, 24, 27};
    s.rally_x = int16_t(s.tile_x + kRally[kind][0]);
    s.rally_y = int16_t(s.tile_y + kRally[kind][1]);
    if (kind != 0) {
        s.layers_on = 1;
        s.layer_frame[0] = kKeepLayerFrame[kind];
    }
    if (!takes_pending_goods(s)) return;
    PlayerRecord& owner = players[s.owner];
    int32_t& pending = owner.pending_goods[GOODS_GOLD];
    if (pending <= 0) return;
    const int32_t step = pending > 1000 ? 100 : pending > 100 ? 10 : 1;
    pending -= step;
    owner.goods[GOODS_GOLD] += step;
    s.display_timer = kGoldShownTicks;
    owner.gold_month_end = owner.gold_month_before = int16_t(owner.goods[GOODS_GOLD]);
}

void tick_keepdoor_left() {
    tick_door(Door::left);
}

void tick_keepdoor_right() {
    tick_door(Door::right);
}

void tick_keepdoor() {
    tick_door(Door::front);
}

void tick_house() {
    static constexpr int32_t kHouseLooks[] = {765, 781, 797, 813, 1192, 1208, 1224};
    Structure& s = structure_table[current_structure];
    s.work_state = 0;
    if (s.house_word >= 0 && s.house_word < int32_t(std::size(kHouseLooks)))
        s.graphic = kHouseLooks[size_t(s.house_word)];
    if (s.drawn_look == -1) {
        world_map.refresh_structure_tiles(current_structure);
        s.drawn_look = 0;
    }
    register_structure(current_structure);
}

void tick_campground() {
    Structure& s = structure_table[current_structure];
    s.step_size = 1;
    s.cycle_done = 0;
    PhaseLook fire = {true, 0};
    if (s.anim_step >= 0 && s.anim_step < int32_t(kCampFire.size()))
        fire = {kCampFire[size_t(s.anim_step)] < 0, kCampFire[size_t(s.anim_step)]};
    if (fire.ended) {
        s.anim_step = 0;
        ++s.work_cycles;
        s.cycle_done = 1;
        play_structure_sound(kCampFireSound, s);
        fire.frame = kCampFire[0];
    }
    // A view word: the gauge shows while the local player points at the campground.
    const int32_t picked = structure_hooks.picked_tile();
    s.layers_on = picked > 0 && picked < kTileCount &&
                          world_map.structure_layer[size_t(picked)] == current_structure
                      ? 1
                      : 0;
    // The arrival gauge swings from -50 (peasants leaving) to 50 (arriving).
    const int32_t v =
        std::clamp(s.owner >= 0 && s.owner < kPlayerRows ? players[s.owner].vclock : kVclockMax / 2,
                   0, kVclockMax) /
            40 -
        50;
    s.layer_counter[0] = v;
    s.layer_frame[0] = v >= 0 ? v + 1 : v > -50 ? 52 - v : 101;
    const bool peasants = s.camp_words[0] != 0 || s.camp_words[1] != 0;
    if (peasants) {
        if (s.work_state != 0)
            s.top_frame = kFireLightTicks;
        else if (++s.top_frame >= kFireLightTicks)
            s.work_state = 1;
    } else if (s.work_state != 0) {
        if (--s.top_frame <= 0) s.work_state = 0;
    } else {
        s.top_frame = 0;
    }
    s.anim_frame = s.work_state != 0 || s.top_frame > 0 ? fire.frame + kFireFrameBase : 0;
    update_crowd(s);
    s.camp_words[0] = s.camp_words[1] = 0;
}

void tick_paradeground_miss() {
    tick_paradeground(32);
}

void tick_paradeground_lgt() {
    tick_paradeground(31);
}

void tick_paradeground_hvy() {
    tick_paradeground(33);
}
