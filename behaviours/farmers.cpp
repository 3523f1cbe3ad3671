// The farmers outside the castle. The wheat and hops farmers work their farm's field tiles in
// the order the farm's stage asks (plough, sow, harvest and gather; plant and pick) and take the
// crop to a goods yard; the apple farmer picks the ripe apple trees about his farm, a side at a
// time, and the dairy farmer works in the dairy while its cows give milk and carries the cheese;
// both take their food to a granary.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/worker_states.h"
#include "chimps/behaviour_services.h"
#include "engine/core/math_helper.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/map_rows.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// The walk, idle and work constants in this file are sprite base numbers handed to walk_drawn and
// play_sequence. Changing one alters what is drawn but not how long a step lasts, which comes from
// the frame tables and kWorkDelay.
constexpr int32_t kPlainWalk = 1;
constexpr int32_t kWorkDelay = 2;
constexpr int32_t kSetOffTicks = 10;  // the granary is sought on the 11th tick at the farm
// A minimum gap between two units, not a wait after arrival: the delivery states count ticks while
// he is still walking too.
constexpr int32_t kHandOverTicks = 5;
constexpr int32_t kGranaryHolds = 250;
constexpr int32_t kFoodPerTrip = 3;
constexpr int32_t kIdleBase = 768, kIdleEnd = 769;
constexpr int32_t SOUND_FOOD = 33;

// All four farmers fall alike.
const WorkerLooks kFarmerLooks = {1416, 1440, 1392, 1416, kStandardDeath, kWorkDelay, {}, 0,
                                  0,    0,    0,    true};

// The idle at the farmhouse: true when a sequence has ended and he is not resting, when the
// farmer looks for work again.
bool idled_at_farm(int32_t row, Chimp& c, FrameTable table, int32_t end_sprite = kIdleEnd) {
    // The farmers' idle states run this each tick, so the drawing fields are set again every time
    // and nothing a walk or a work step left in them carries over into the idle.
    c.frame_delay = kWorkDelay;
    c.anim_mode = 0;
    c.fixed_facing = 1;
    c.activity = 1;
    const bool ended = !play_sequence(c, table, kIdleBase, end_sprite, 1);
    // chimp_idle_step stands first in the test so that it runs on each tick, ended or not.
    // Swapping the two operands would skip it on every tick in mid-sequence.
    if (chimp_idle_step(row, ended, 0) || !ended) return false;
    c.anim_frame_no = 0;
    return true;
}

// Food for the granary: one unit every 5 ticks once he is there; true when the load is gone.
bool delivered_food(int32_t row, Chimp& c, int32_t kind, int32_t walk) {
    walk_drawn(c, walk);
    roll_chimp_work_average(row, 0);
    // The counter also runs on the way, so after a walk of five ticks or more the first unit goes
    // over on the tick he settles. A load of three then leaves at about ticks 0, 5 and 10 after
    // arrival.
    if (++c.state_counter >= kHandOverTicks && chimp_table.chimp_is_settled(row)) {
        c.state_counter = 0;
        hand_over_unit(row, kind, kGranaryHolds, SOUND_FOOD, Store::Granary);
    }
    // The load is the loop's end condition: it is filled when he sets off, and the average is
    // rolled with 1 just once, on the tick it is found empty.
    if (c.load > 0) return false;
    roll_chimp_work_average(row, 1);
    return true;
}

// The granary search at the farm: with one found he sets off with the trip's three units.
bool set_off_with_food(int32_t row, Chimp& c, int32_t kind) {
    // When no store can be reached, load and state_counter are left alone here and the caller
    // stays in its own state, which decides when to ask again.
    if (!set_off_with_goods(row, kind, Store::Granary, warn_placement_10)) return false;
    // The load is a fixed three units put through the player's rate. It does not depend on how
    // many sides of the tree were picked, so a round cut short still brings a full trip.
    c.load = int16_t(apply_player_rate(row, kFoodPerTrip, 1));
    c.state_counter = 0;
    return true;
}

// ---- Apple farmer ----
enum : int16_t {
    APPLE_START = 0,
    APPLE_IDLE = 1,
    APPLE_TO_TREE = 2,
    APPLE_PICKING = 3,
    APPLE_HOME_LOADED = 4,
    APPLE_HOME = 5,
    APPLE_AT_FARM = 6,
    APPLE_DELIVERING = 7,
    APPLE_NEXT_SIDE = 8,
};
constexpr int32_t kAppleWalk = 1041;
// pick_count is both the number of sides done and the next side to ask for: side 0 is taken in
// apple_start, then counts 1, 2 and 3 ask for sides 1, 2 and 3, and a count of 4 ends the round.
constexpr int32_t kSidesPicked = 4;
constexpr int16_t kRipe = 3;
constexpr auto kAppleIdle = spread_frames<132>(1, 16);
constexpr auto kPicking = [] {
    std::array<int8_t, 24> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int8_t(1 + i / 2);
    return t;
}();

// The tree he picks is his while its row keeps the serial he noted and it is ripe.
bool tree_still_ripe(const Chimp& c) {
    // Row 0 means no tree, matching the 0 that find_apple_tree_spot gives when it finds none. The
    // range test must come before the row is read.
    if (c.veg_row <= 0 || c.veg_row >= kVegRows) return false;
    const Veg& v = veg_table.rows[size_t(c.veg_row)];
    // The serial tells this tree from a later one that has taken over the same row, which could
    // well be a ripe apple tree too.
    return v.serial == c.object_serial && v.type == VEG_APPLE_TREE && v.stage == kRipe;
}

// The nearest ripe tree with a spot on the side; false when none or no way there.
bool go_to_tree_side(int32_t row, Chimp& c, int32_t side) {
    int32_t x = 0, y = 0;
    const int32_t tree = veg_table.find_apple_tree_spot(c.tile_x, c.tile_y, side, x, y);
    if (tree == 0) return false;
    // Row and serial are noted together, before the route is asked for. tree_still_ripe needs both
    // from the same moment, or it would compare one tree with another's serial.
    c.veg_row = int16_t(tree);
    c.object_serial = veg_table.rows[size_t(tree)].serial;
    return chimp_table.chimp_move_to(row, x, y, 0) != 0;
}

void apple_start(int32_t row, Chimp& c) {
    c.pick_count = 0;
    if (c.fading) c.gfx_no = kPlainWalk;
    if (starting_out(c, APPLE_HOME)) return;
    // With no ripe tree in reach he idles, and the end of an idle sequence leads back to
    // APPLE_START, so the search is repeated once per idle sequence and not on every tick.
    c.ai_status = go_to_tree_side(row, c, 0) ? APPLE_TO_TREE : APPLE_IDLE;
}

void apple_picking(int32_t row, Chimp& c) {
    c.frame_delay = kWorkDelay;
    c.anim_mode = 0;
    roll_chimp_work_average(row, 0);
    // play_sequence gives true while the sequence is still running, so all that follows happens
    // once, when a side is finished.
    if (play_sequence(c, kPicking, 1161, 1169, 8)) return;
    c.anim_frame_no = 0;
    if (++c.pick_count < kSidesPicked) {
        // No tree or no route for the next side ends the round early: he walks home with what he
        // has and looks for a granary from the farm.
        if (go_to_tree_side(row, c, c.pick_count)) {
            c.ai_status = APPLE_NEXT_SIDE;
            return;
        }
        c.ai_status = APPLE_HOME_LOADED;
        c.rest_mode = 1;
        return;
    }
    // After the fourth side he tries to go straight to the granary from the tree. If that fails he
    // goes home first, and APPLE_AT_FARM repeats the search there.
    if (set_off_with_food(row, c, GOODS_APPLES)) {
        c.ai_status = APPLE_DELIVERING;
        return;
    }
    c.ai_status = APPLE_HOME_LOADED;
    c.rest_mode = 1;
}

void update_apple_steps(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case APPLE_START:
            mark_worker_present(row);
            apple_start(row, c);
            return;
        case APPLE_IDLE:
            mark_worker_present(row);
            if (idled_at_farm(row, c, kAppleIdle)) c.ai_status = APPLE_START;
            return;
        case APPLE_TO_TREE:
        case APPLE_NEXT_SIDE:
            walk_drawn(c, c.ai_status == APPLE_TO_TREE ? kPlainWalk : kAppleWalk);
            if (!chimp_table.chimp_is_settled(row)) return;
            // The tree was chosen when he set off, and it may have been picked or replaced during
            // the walk, so it is tested again on arrival before any picking starts.
            if (tree_still_ripe(c)) {
                c.anim_frame_no = 0;
                c.ai_status = APPLE_PICKING;
                return;
            }
            // An unripe tree sends him home, with what he has picked if he has any.
            c.ai_status = c.ai_status == APPLE_TO_TREE ? APPLE_HOME : APPLE_HOME_LOADED;
            c.rest_mode = 2;
            return;
        case APPLE_PICKING:
            apple_picking(row, c);
            return;
        case APPLE_HOME_LOADED:
            walk_drawn(c, kAppleWalk);
            // A rest_mode other than 0 means the walk home has not been asked for yet. The first
            // tick asks for the route and clears it; only later ticks test for arrival, so he is
            // not taken as home while still standing at the tree.
            if (c.rest_mode != 0) {
                chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
                c.rest_mode = 0;
                return;
            }
            if (!chimp_table.chimp_is_settled(row)) return;
            c.state_counter = 0;
            c.ai_status = APPLE_AT_FARM;
            return;
        case APPLE_AT_FARM:
            walk_drawn(c, kAppleWalk);
            c.activity = 1;
            // Clearing the counter before the search spaces out the attempts: while no granary can
            // be reached, he asks again on every 11th tick.
            if (++c.state_counter <= kSetOffTicks) return;
            c.state_counter = 0;
            if (set_off_with_food(row, c, GOODS_APPLES)) c.ai_status = APPLE_DELIVERING;
            return;
        case APPLE_DELIVERING:
            if (!delivered_food(row, c, GOODS_APPLES, kAppleWalk)) return;
            c.ai_status = APPLE_HOME;
            c.rest_mode = 1;
            return;
        case APPLE_HOME:
            walk_drawn(c, kPlainWalk);
            roll_chimp_work_average(row, 0);
            if (set_off_for_work(row, c) != SetOff::NotDue) return;
            if (chimp_table.chimp_is_settled(row)) c.ai_status = APPLE_START;
            return;
        default:
            // States outside this switch belong to the code all workers share. A number that is
            // unknown there as well sends him back through restart_worker, so he cannot stay stuck
            // in it.
            if (!run_shared_state(row, kFarmerLooks)) restart_worker(row);
    }
}

// ---- Dairy farmer ----
enum : int16_t {
    DAIRY_START = 0,
    DAIRY_IDLE = 1,
    DAIRY_HOME = 2,
    DAIRY_INSIDE = 3,
    DAIRY_SETTING_OFF = 4,
    DAIRY_DELIVERING = 5,
};
constexpr int32_t kCheeseWalk = 1265;
constexpr uint8_t kMilkFade = 3, kMilking = 4;
constexpr int8_t kGone = 32;
constexpr auto kDairyIdle = spread_frames<56>(1, 14);

bool milking(const Chimp& c) {
    // If the dairy is gone or its row now holds another building, this gives false. A farmer
    // inside then comes out by the same path as at the end of milking.
    if (!structure_table.matches(c.work_structure, c.work_serial)) return false;
    const uint8_t phase = structure_table[c.work_structure].cattle_bytes[0];
    return phase == kMilkFade || phase == kMilking;
}

void dairy_idle(int32_t row, Chimp& c) {
    c.frame_delay = kWorkDelay;
    c.anim_mode = 0;
    c.fixed_facing = 1;
    c.activity = 1;
    const bool ended = !play_sequence(c, kDairyIdle, kIdleBase, kIdleEnd, 1);
    if (chimp_idle_step(row, ended, 0) || chimp_is_resting(row)) return;
    if (ended) c.anim_frame_no = 0;
    // DAIRY_HOME leaves rest_mode at 1 when it finds no route, so a walk home is still owed. It is
    // dealt with before cheese or milk, as both of those start from the dairy.
    if (c.rest_mode != 0) {
        c.ai_status = DAIRY_HOME;
        return;
    }
    // Cheese comes before milking: when some is ready he carries it off even if the cows are
    // giving milk at that moment.
    if (workplace_goods(c, GOODS_CHEESE) > 0) {
        change_workplace_goods(c, GOODS_CHEESE, 0, 0);
        structure_table[c.work_structure].layer_frame[3] = 0;  // the dairy's cheese is made
        c.state_counter = 0;
        c.ai_status = DAIRY_SETTING_OFF;
        return;
    }
    // Milking time: he fades from view over 33 ticks and goes in.
    if (!milking(c)) return;
    if (++c.shade <= kGone) return;
    // The count has reached 33 here and is put back to 32, so that dairy_inside brings him back
    // into view in exactly 32 ticks.
    c.shade = kGone;
    chimp_table.chimp_enter_building(row);
    c.ai_status = DAIRY_INSIDE;
}

void dairy_inside(int32_t row, Chimp& c) {
    roll_chimp_work_average(row, 0);
    if (milking(c)) return;
    // He leaves the building on the first tick after milking, while still fully faded, and then
    // fades in outside. inside_building keeps the call from being repeated on the ticks that
    // follow.
    if (c.inside_building) chimp_table.chimp_leave_building(row);
    if (--c.shade > 0) return;
    c.shade = 0;
    c.ai_status = DAIRY_IDLE;
}

void update_dairy_steps(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case DAIRY_START:
            mark_worker_present(row);
            if (fading_in(c)) return;
            c.order_pending = 0;
            c.ai_status = DAIRY_HOME;
            c.rest_mode = 2;
            return;
        case DAIRY_IDLE:
            mark_worker_present(row);
            dairy_idle(row, c);
            return;
        case DAIRY_HOME:
            walk_drawn(c, kPlainWalk);
            // With no way home he tries again on the next tick.
            if (c.rest_mode != 0) {
                // The rest test comes before the route is asked for, and rest_mode stays set on
                // this path, so the walk home is still owed when he returns to this state.
                if (rest_if_rate_low(row)) return;
                if (!chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0)) {
                    c.ai_status = DAIRY_IDLE;
                    c.rest_mode = 1;
                    return;
                }
                c.rest_mode = 0;
                return;
            }
            if (chimp_table.chimp_is_settled(row)) c.ai_status = DAIRY_IDLE;
            return;
        case DAIRY_INSIDE:
            mark_worker_present(row);
            dairy_inside(row, c);
            return;
        case DAIRY_SETTING_OFF:
            walk_drawn(c, kCheeseWalk);
            c.activity = 1;
            if (++c.state_counter <= kSetOffTicks) return;
            c.state_counter = 0;
            if (set_off_with_food(row, c, GOODS_CHEESE)) c.ai_status = DAIRY_DELIVERING;
            return;
        case DAIRY_DELIVERING:
            if (!delivered_food(row, c, GOODS_CHEESE, kCheeseWalk)) return;
            c.ai_status = DAIRY_HOME;
            c.rest_mode = 1;
            return;
        default:
            if (run_shared_state(row, kFarmerLooks)) return;
            // A state that no one handles falls back to idling where he stands. His path is
            // stopped as well, or he would go on walking while the idle is drawn.
            c.ai_status = DAIRY_IDLE;
            chimp_table.stop_chimp_path(row);
    }
}

// ---- The field farmers ----
constexpr int32_t kYardHolds = 32, kHopsYardHolds = 16;
constexpr int32_t kFieldIdleA = 0;
constexpr auto kFieldIdleTableA = spread_frames<144>(1, 16);
constexpr auto kFieldIdleB = [] {
    std::array<int8_t, 52> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int8_t(i < 26 ? 1 + i / 2 : 13 - (i - 26) / 2);
    // Each frame is held for two entries, running up and back down: entries 0 to 25 give 1 to 13,
    // and entries 26 to 51 give 13 to 1, so the loop joins without a jump.
    return t;
}();

// Table A between rounds of the fields, table B after ploughing.
FrameTable field_idle_table(const Chimp& c) {
    return c.idle_anim == kFieldIdleA ? FrameTable(kFieldIdleTableA) : FrameTable(kFieldIdleB);
}

Structure* farm_of(const Chimp& c) {
    // The serial guards against a farm that was pulled down and whose row was used again. Callers
    // must be ready for null.
    return structure_table.matches(c.work_structure, c.work_serial)
               ? &structure_table[c.work_structure]
               : nullptr;
}

int32_t farm_stage(const Chimp& c) {
    const Structure* farm = farm_of(c);
    // A missing farm gives stage 0, which is none of the field work stages, so the checks for a
    // wanted stage fail without a separate test.
    return farm ? farm->farm_stage : 0;
}

// The field tile he works is kept only as a tile index: the route's own end words are the
// path stepper's, which plans toward them again when a step is blocked.
bool walk_to_field(int32_t row, Chimp& c, int32_t tile, int32_t dx, int32_t dy, bool beside) {
    const int32_t x = map_rows.tile_x_of(tile) + dx, y = map_rows.tile_y_of(tile) + dy;
    if (!chimp_table.chimp_move_to(row, x, y, 0)) return false;
    // Dropping the last step of the route makes him stop next to the tile. From then on his own
    // position is not the tile he works, so the crop must be read and written through target_tile.
    if (beside) chimp_table.cut_chimp_path(row, 1);
    // Set only once a route is found, so a failed request leaves the previous target in place.
    c.target_tile = tile;
    return true;
}

uint8_t crop_here(const Chimp& c) {
    return world_map.crop_byte(c.target_tile);
}
void set_crop_here(const Chimp& c, uint8_t crop) {
    // Writes outside the play area are dropped without notice. crop_here has no such test.
    if (map_rows.is_tile_in_play_area(map_rows.tile_x_of(c.target_tile),
                                      map_rows.tile_y_of(c.target_tile)))
        world_map.set_crop_byte(c.target_tile, crop);
}

// Facing the tile he works, the same tile counting as facing 4.
void face_field(Chimp& c) {
    const int32_t d = math_helper.direction_exact(
        c.tile_x, c.tile_y, map_rows.tile_x_of(c.target_tile), map_rows.tile_y_of(c.target_tile));
    c.facing = int16_t(d == 15 ? 4 : d);
}

// Walk sprites that change when the route has been walked to its end.
int32_t walk_until_there(const Chimp& c, int32_t on_way, int32_t there) {
    return c.route_index < c.route_length ? on_way : there;
}

void go_home(Chimp& c, int16_t home, int16_t rest_mode) {
    c.ai_status = home;
    c.rest_mode = rest_mode;
}

bool walked_home(int32_t row, Chimp& c) {
    walk_drawn(c, kPlainWalk);
    roll_chimp_work_average(row, 0);
    c.anim_frame_no = 0;
    // Arrival counts only on a tick when set_off_for_work reports NotDue; with any other answer he
    // is not home yet, even if he is settled.
    if (set_off_for_work(row, c) != SetOff::NotDue) return false;
    return chimp_table.chimp_is_settled(row);
}

// ---- Wheat farmer ----
enum : int16_t {
    WHEAT_START = 0,
    WHEAT_IDLE = 1,
    WHEAT_HOME = 2,
    WHEAT_TO_PLOUGH = 3,
    WHEAT_PLOUGHING = 4,
    WHEAT_SOWING = 5,
    WHEAT_TO_HARVEST = 6,
    WHEAT_HARVESTING = 7,
    WHEAT_GATHERING = 8,
    WHEAT_SETTING_OFF = 9,
    WHEAT_DELIVERING = 10,
};
// These must equal the wheat states WHEAT_TO_PLOUGH, WHEAT_SOWING, WHEAT_TO_HARVEST and
// WHEAT_GATHERING, because next_wheat_tile copies the farm's stage straight into ai_status.
// Renumbering the states without the stages would send him into the wrong step.
constexpr int16_t kPlough = 3, kSow = 5, kHarvest = 6, kGather = 8;
constexpr uint8_t kPloughed = 1, kSown = 2, kHarvested = 120, kSheaf = 121;
constexpr int32_t kPloughWalk = 129, kSowWalk = 257, kHarvestWalk = 385, kReapWalk = 513,
                  kSheafWalk = 641;
constexpr int32_t kPloughedAt = 8, kHoeAt = 4, kReapAt = 1;
constexpr int32_t kTilesPerSheaf = 3, kWheatPerSheaf = 2;
constexpr int32_t SOUND_HOE = 191, SOUND_HARVEST = 190, SOUND_WHEAT = 40;
constexpr auto kFieldWork = [] {
    std::array<int8_t, 16> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int8_t(8 + i / 2);
    return t;
}();

// The next tile the farm's stage asks for: he is sent there in the stage's own step.
bool next_wheat_tile(int32_t row, Chimp& c) {
    // field_tile is read only after check_farm_field has succeeded, and the stage is also read
    // after the check, so tile and stage belong together.
    if (!farm_of(c) || !structure_table.check_farm_field(c.work_structure)) return false;
    const int16_t stage = int16_t(farm_stage(c));
    // Sowing is done by walking onto the tile itself; for the other stages he stops one step short
    // and works it from beside.
    if (!walk_to_field(row, c, structure_table.field_tile, 0, 0, stage != kSow)) return false;
    c.ai_status = stage;
    return true;
}

// The next tile while the farm still asks for the stage (or either of two).
bool next_tile_of(int32_t row, Chimp& c, int32_t stage, int32_t or_stage) {
    const int32_t now = farm_stage(c);
    // When the last tile is ploughed and the farm moves on from stage 3 to 5, this gives false. He
    // goes home, and the new stage is taken up from the idle there.
    return (now == stage || now == or_stage) && next_wheat_tile(row, c);
}

void wheat_harvesting(int32_t row, Chimp& c) {
    c.frame_delay = kWorkDelay;
    c.anim_mode = 0;
    roll_chimp_work_average(row, 0);
    if (play_sequence(c, kFieldWork, kReapWalk, kReapWalk, 8)) {
        // Every third tile harvested is left as a sheaf to gather.
        if (c.anim_frame_no == kReapAt && crop_here(c) < kHarvested) {
            ++c.pick_count;
            const bool sheaf = c.pick_count >= kTilesPerSheaf;
            if (sheaf) c.pick_count = 0;
            set_crop_here(c, sheaf ? kSheaf : kHarvested);
        }
        return;
    }
    c.anim_frame_no = 0;
    // Either stage will do, as the farm may have moved from harvesting to gathering in the
    // meantime. next_wheat_tile reads the stage afresh and picks the matching step.
    if (!next_tile_of(row, c, kHarvest, kGather)) go_home(c, WHEAT_HOME, 1);
}

void wheat_delivering(int32_t row, Chimp& c) {
    walk_drawn(c, kSheafWalk);
    roll_chimp_work_average(row, 0);
    if (++c.state_counter >= kHandOverTicks && chimp_table.chimp_is_settled(row)) {
        c.state_counter = 0;
        hand_over_unit(row, GOODS_WHEAT, kYardHolds, SOUND_WHEAT);
    }
    if (c.load > 0) return;
    const int32_t stage = farm_stage(c);
    // While there is still crop to bring in he goes straight from the yard to the next tile. The
    // average is rolled with 1 only when the farm has left both stages.
    if (stage == kHarvest || stage == kGather) {
        if (!next_wheat_tile(row, c)) go_home(c, WHEAT_HOME, 1);
        return;
    }
    roll_chimp_work_average(row, 1);
    go_home(c, WHEAT_HOME, 1);
}

void update_wheat_steps(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case WHEAT_START:
            // The result is not needed: nothing else here moves him out of WHEAT_START, so
            // starting_out has to send him on to WHEAT_HOME itself.
            starting_out(c, WHEAT_HOME);
            return;
        case WHEAT_IDLE:
            // If the farm has no tile for him or there is no way to it, he stays in the idle and
            // asks again when the next sequence ends.
            if (idled_at_farm(row, c, field_idle_table(c), kIdleBase)) next_wheat_tile(row, c);
            return;
        case WHEAT_HOME:
            if (walked_home(row, c)) c.ai_status = WHEAT_IDLE;
            return;
        case WHEAT_TO_PLOUGH:
            walk_drawn(c, walk_until_there(c, kPlainWalk, kPloughWalk));
            if (!chimp_table.chimp_is_settled(row)) return;
            c.anim_frame_no = 0;
            chimp_anim_done = 0;
            face_field(c);
            c.ai_status = WHEAT_PLOUGHING;
            return;
        case WHEAT_PLOUGHING:
            c.frame_delay = kWorkDelay;
            c.fixed_facing = 0;
            // Picks idle table B for when he is back at the farmhouse; sowing puts table A back.
            c.idle_anim = 1;
            if (play_sequence(c, kFieldWork, kPloughWalk, kPloughWalk, 8)) {
                // Marking the tile again on each tick of this frame does no harm, but the sound
                // would be repeated, so it also waits for frame_advanced.
                if (c.anim_frame_no == kPloughedAt) set_crop_here(c, kPloughed);
                if (c.anim_frame_no == kHoeAt && c.frame_advanced) play_at_chimp(c, SOUND_HOE);
                return;
            }
            c.anim_frame_no = 0;
            if (!next_tile_of(row, c, kPlough, kPlough)) go_home(c, WHEAT_HOME, 2);
            return;
        case WHEAT_SOWING:
            walk_drawn(c, kSowWalk);
            c.fixed_facing = 0;
            c.idle_anim = 0;
            if (!chimp_table.chimp_is_settled(row)) return;
            set_crop_here(c, kSown);
            if (!next_tile_of(row, c, kSow, kSow)) go_home(c, WHEAT_HOME, 2);
            return;
        case WHEAT_TO_HARVEST:
            walk_drawn(c, walk_until_there(c, kHarvestWalk, kReapWalk));
            if (!chimp_table.chimp_is_settled(row)) return;
            c.anim_frame_no = 0;
            face_field(c);
            play_at_chimp(c, SOUND_HARVEST);
            c.ai_status = WHEAT_HARVESTING;
            return;
        case WHEAT_HARVESTING:
            wheat_harvesting(row, c);
            return;
        case WHEAT_GATHERING:
            walk_drawn(c, kPlainWalk);
            if (!chimp_table.chimp_is_settled(row)) return;
            // Turns the sheaf, 121, back into plain harvested ground, 120, at the moment he takes
            // it up, before a yard has been found.
            set_crop_here(c, kHarvested);
            c.anim_frame_no = 0;
            c.state_counter = 0;
            c.ai_status = WHEAT_SETTING_OFF;
            return;
        case WHEAT_SETTING_OFF:
            walk_drawn(c, kSheafWalk);
            c.activity = 1;
            if (++c.state_counter <= kSetOffTicks) return;
            c.state_counter = 0;
            if (!set_off_with_goods(row, GOODS_WHEAT, Store::Yard, warn_placement_11)) return;
            c.load = int16_t(apply_player_rate(row, kWheatPerSheaf, 0));
            c.ai_status = WHEAT_DELIVERING;
            return;
        case WHEAT_DELIVERING:
            wheat_delivering(row, c);
            return;
        default:
            // A strike is kept from the shared states on purpose of this test: the field farmer
            // drops to idling on the same tick and looks for work again.
            if (c.ai_status != AI_STATUS_STRIKE && run_shared_state(row, kFarmerLooks)) return;
            c.ai_status = WHEAT_IDLE;
            chimp_table.stop_chimp_path(row);
    }
}

// ---- Hops farmer ----
enum : int16_t {
    HOPS_START = 0,
    HOPS_IDLE = 1,
    HOPS_HOME = 2,
    HOPS_TO_PLANT = 3,
    HOPS_PLANTING = 4,
    HOPS_TO_PICK = 5,
    HOPS_PICKING = 6,
    HOPS_SETTING_OFF = 7,
    HOPS_DELIVERING = 8,
};
// Equal to HOPS_TO_PLANT and HOPS_TO_PICK, since next_hops_plant stores the stage as his state,
// just as the wheat farmer does.
constexpr int16_t kPlant = 3, kPick = 5;
constexpr uint8_t kPlanted = 2, kPicked = 80;
constexpr int32_t kHopsWalk = 913;
constexpr int32_t kPicksPerUnit = 5;  // the sixth pick sends him off
constexpr int32_t SOUND_HOPS = 35;
constexpr auto kPlanting = spread_frames<32>(1, 16);
constexpr auto kHopsPicking = [] {
    std::array<int8_t, 32> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int8_t(1 + i / 2);
    return t;
}();

// He stands beside the plant the farm's stage asks for.
bool next_hops_plant(int32_t row, Chimp& c, int32_t stage) {
    if (farm_stage(c) != stage || !structure_table.check_hops_field(c.work_structure)) return false;
    // The plant and the place to stand differ: the route goes to the tile plus the stand offset,
    // while target_tile keeps the plant. The path is therefore not cut short.
    if (!walk_to_field(row, c, structure_table.field_tile, structure_table.field_stand_dx,
                       structure_table.field_stand_dy, false))
        return false;
    c.ai_status = int16_t(stage);
    return true;
}

void face_plant(Chimp& c) {
    // The mask keeps the facing within 0 to 7 whatever direction comes back.
    c.facing = int16_t(math_helper.direction_between_tiles(c.tile_index, c.target_tile) & 7);
}

void update_hops_steps(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case HOPS_START:
            starting_out(c, HOPS_HOME);
            return;
        case HOPS_IDLE:
            // Passing the farm's own stage means whatever it asks for now is accepted, planting or
            // picking; the calls after a finished plant insist on one stage.
            if (idled_at_farm(row, c, field_idle_table(c))) next_hops_plant(row, c, farm_stage(c));
            return;
        case HOPS_HOME:
            if (walked_home(row, c)) c.ai_status = HOPS_IDLE;
            return;
        case HOPS_TO_PLANT:
        case HOPS_TO_PICK:
            walk_drawn(c, kPlainWalk);
            c.fixed_facing = 0;
            c.idle_anim = 0;
            if (!chimp_table.chimp_is_settled(row)) return;
            face_plant(c);
            c.anim_frame_no = 0;
            c.ai_status = c.ai_status == HOPS_TO_PLANT ? HOPS_PLANTING : HOPS_PICKING;
            return;
        case HOPS_PLANTING:
            c.frame_delay = kWorkDelay;
            if (play_sequence(c, kPlanting, 845, 848, 4)) return;
            c.anim_frame_no = 0;
            set_crop_here(c, kPlanted);
            // load counts picked plants until he sets off, so planting a new crop clears any picks
            // left over from the last one.
            c.load = 0;
            if (!next_hops_plant(row, c, kPlant)) go_home(c, HOPS_HOME, 2);
            return;
        case HOPS_PICKING:
            c.frame_delay = kWorkDelay;
            roll_chimp_work_average(row, 0);
            if (play_sequence(c, kHopsPicking, 780, 784, 4)) return;
            c.anim_frame_no = 0;
            // Starting from 0, five picks leave the load at 5 and he goes on to another plant; the
            // sixth makes it 6, which is over kPicksPerUnit, and he sets off.
            ++c.load;
            set_crop_here(c, kPicked);
            if (c.load > kPicksPerUnit) {
                c.state_counter = 0;
                c.ai_status = HOPS_SETTING_OFF;
                return;
            }
            // What he has picked is kept for the next round.
            if (!next_hops_plant(row, c, kPick)) go_home(c, HOPS_HOME, 1);
            return;
        case HOPS_SETTING_OFF:
            walk_drawn(c, kHopsWalk);
            c.activity = 1;
            if (++c.state_counter <= kSetOffTicks) return;
            c.state_counter = 0;
            if (!set_off_with_goods(row, GOODS_HOPS, Store::Yard, warn_placement_11)) return;
            // Here load changes its meaning from plants picked to units carried: the count of six
            // is overwritten with one unit, or two in a network game, put through the player's
            // rate.
            c.load = int16_t(apply_player_rate(row, net_session.net_mode ? 2 : 1, 1));
            c.ai_status = HOPS_DELIVERING;
            return;
        case HOPS_DELIVERING:
            walk_drawn(c, kHopsWalk);
            roll_chimp_work_average(row, 0);
            if (++c.state_counter >= kHandOverTicks && chimp_table.chimp_is_settled(row)) {
                c.state_counter = 0;
                hand_over_unit(row, GOODS_HOPS, kHopsYardHolds, SOUND_HOPS);
            }
            if (c.load > 0) return;
            // The load is down to 0 by now, so the next round of picking counts from the start. He
            // goes home only if the farm no longer asks for picking or no plant can be reached.
            if (next_hops_plant(row, c, kPick)) return;
            roll_chimp_work_average(row, 1);
            go_home(c, HOPS_HOME, 1);
            return;
        default:
            if (c.ai_status != AI_STATUS_STRIKE && run_shared_state(row, kFarmerLooks)) return;
            c.ai_status = HOPS_IDLE;
            chimp_table.stop_chimp_path(row);
    }
}

}  // namespace

void update_farmer_wheat() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    // Set before the steps on every tick, so the shared worker code called from them finds this
    // farmer's own idle state in rest_status.
    c.rest_status = WHEAT_IDLE;
    update_wheat_steps(row, c);
}

void update_farmer_hops() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.rest_status = HOPS_IDLE;
    update_hops_steps(row, c);
}

void update_farmer_apples() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.rest_status = APPLE_IDLE;
    update_apple_steps(row, c);
}

void update_farmer_cattle() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.rest_status = DAIRY_IDLE;
    update_dairy_steps(row, c);
}
