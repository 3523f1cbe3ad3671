// The woodcutter: fells the nearest young tree, cuts it up a log at a time, carries three logs to
// his hut, saws them inside and takes the wood to a goods yard. He idles at the hut when there is
// no tree, and rests at a pleasant place when his lord works his people slowly.
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/worker_states.h"
#include "chimps/behaviour_services.h"
#include "engine/core/math_helper.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/work_services.h"
#include "world/map_search.h"
#include "world/veg_table.h"

namespace {

// AT_HUT has to stay 0, because restart_worker writes 0 as the state to start over from. These
// values share ai_status with the states run_shared_state handles, so a new step needs a number
// none of those uses.
enum : int16_t {
    AT_HUT = 0,
    TO_TREE = 1,
    FELLING = 2,
    CUTTING = 3,
    CARRYING_LOG = 4,
    SAWING = 5,
    BETWEEN_PIECES = 6,
    LEAVING_WITH_WOOD = 7,
    DELIVERING = 8,
    WALKING_BACK = 9,
    IDLE = 10,
};

constexpr int32_t GOODS_LOGS = 1;
// kHutLogs does three jobs that have to agree: the stock of logs at which he goes in to saw, the
// capacity passed when the hut gains logs or wood, and the wood taken out at the end of a batch.
constexpr int32_t kHutLogs = 3, kYardHolds = 48;
constexpr int32_t kWorkDelay = 2;
constexpr int32_t kStandingSprite = 984;
// In this and the next two pairs the end sprite is itself a frame of the sequence: 761 + 12 x 8 =
// 857 for felling, 857 + 11 x 8 = 945 for cutting, 960 + 24 = 984 for idling.
constexpr int32_t kFellBase = 761, kFellEnd = 857;
constexpr int32_t kCutBase = 857, kCutEnd = 945;
constexpr int32_t kIdleBase = 960, kIdleEnd = 984;
constexpr int32_t kPlainWalk = 1, kLogWalk = 257, kWoodWalk = 513;
constexpr int32_t kWaitAtHut = 10;
constexpr int32_t kSequencesPerLog = 4;
constexpr int32_t kPieceTicks = 48;
constexpr int32_t kSearchTicks = 20, kHandOverTicks = 5;
constexpr int32_t kUnitsPerTrip = 12;
constexpr int32_t kBigTree = 2;
constexpr int16_t kLossesPerCorpse = 10;
constexpr int32_t SOUND_CHOP = 2, SOUND_BIG_FALL = 42, SOUND_SMALL_FALL = 43, SOUND_LOG = 161,
                  SOUND_PLANK = 41, SOUND_SWISH = 145;
// These are frame numbers, not table indices. Frame 12 stands once in kFelling and frame 7 once in
// each cutting table, so a pass has one entry that can sound the chop.
constexpr int32_t kChopFelling = 12, kChopCutting = 7;
constexpr int32_t kWorkStateSawing = 1;

// Entries count from 1, since frame_at returns 0 for the end and a 0 in the table would cut the
// sequence short. Repeating an entry holds its frame: 5 fills seven entries here.
constexpr std::array<int8_t, 20> kFelling = {1, 2, 3, 4, 5, 5,  5,  5,  5, 5,
                                             5, 6, 7, 8, 9, 10, 11, 12, 1, 1};
constexpr std::array<int8_t, 20> kFirstCut = {11, 11, 11, 11, 11, 11, 11, 11, 12, 1,
                                              2,  3,  4,  5,  7,  8,  9,  10, 11, 11};
constexpr std::array<int8_t, 15> kLaterCut = {11, 11, 11, 12, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 11};
constexpr std::array<int8_t, 11> kStrike = {11, 12, 1, 2, 3, 4, 5, 7, 8, 9, 10};

// The seven idle animations run through frames 1..24 at their own lengths.
constexpr auto kIdle0 = spread_frames<28>(1, 24);
constexpr auto kIdle1 = spread_frames<99>(1, 24);
constexpr auto kIdle2 = spread_frames<29>(1, 24);
constexpr auto kIdle3 = spread_frames<24>(1, 24);
constexpr auto kIdle4 = spread_frames<104>(1, 24);
constexpr auto kIdle5 = spread_frames<66>(1, 24);
constexpr auto kIdle6 = spread_frames<129>(1, 24);
// The elements are views, not copies, so the arrays above must live as long as this table does.
const std::array<FrameTable, 7> kIdles = {kIdle0, kIdle1, kIdle2, kIdle3, kIdle4, kIdle5, kIdle6};

// Both falls end on frame 24 of their own base: 984 + 24 = 1008 and 1008 + 24 = 1032. The blow's
// sound is tied to index 5 of kStrike, which holds frame 4.
const WorkerLooks kLooks = {984, 1008,        1008, 1032, kStandardDeath, kWorkDelay, kStrike, 857,
                            865, SOUND_SWISH, 5,    true};

// The direction from him to the tree; the same tile counts as facing 4.
int32_t toward_tree(const Chimp& c) {
    // The row is used unchecked, so a caller must have passed valid_tree first.
    const Veg& v = veg_table.rows[size_t(c.veg_row)];
    const int32_t d = math_helper.direction_exact(c.tile_x, c.tile_y, v.tile_x, v.tile_y);
    return d == 15 ? 4 : d;
}

// Row 0 is the search's answer for "no tree". This tests the index alone; whether the row still
// holds the same tree is asked of veg_table with object_serial.
bool valid_tree(const Chimp& c) {
    return c.veg_row > 0 && c.veg_row < kVegRows;
}

void at_hut(int32_t row, Chimp& c) {
    c.gfx_no = kStandingSprite;
    c.anim_mode = 0;
    if (starting_out(c, WALKING_BACK)) return;
    // The frame index doubles as the wait counter, so whoever sets AT_HUT also sets the wait: from
    // 0 the tenth call goes on, while carrying_log leaves 10 and the next call goes on at once.
    if (++c.anim_frame_no < kWaitAtHut) return;
    if (workplace_goods(c, GOODS_LOGS) >= kHutLogs) {
        chimp_table.chimp_enter_building(row);
        // waited_inside counts in state_counter, so a leftover value would shorten the first wait.
        c.state_counter = 0;
        c.ai_status = BETWEEN_PIECES;
        return;
    }
    const int32_t tree = veg_table.find_tree_for_woodcutter(row, c.tile_x, c.tile_y);
    if (tree == 0) {
        c.ai_status = IDLE;
        return;
    }
    const Veg& v = veg_table.rows[size_t(tree)];
    c.veg_row = int16_t(tree);
    c.object_serial = v.serial;
    map_search.find_approach_tile_routed(c.player, c.tile_x, c.tile_y, v.tile_x, v.tile_y);
    // He already stands on the approach tile, so no walk is ordered; dropping the old path lets
    // to_tree find him settled.
    if (map_search.point_x == c.tile_x && map_search.point_y == c.tile_y) {
        c.ai_status = TO_TREE;
        chimp_table.stop_chimp_path(row);
        return;
    }
    if (!chimp_table.chimp_move_to(row, map_search.point_x, map_search.point_y, 0)) {
        c.ai_status = IDLE;
        return;
    }
    c.ai_status = TO_TREE;
    // Recorded only when a walk was ordered: a tree worked from where he stands leaves the hut's
    // former distance in place.
    if (structure_table.is_row(c.work_structure))
        structure_table[c.work_structure].tree_distance = c.route_length;
}

void to_tree(int32_t row, Chimp& c) {
    walk_drawn(c, kPlainWalk);
    roll_chimp_work_average(row, 0);
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    if (c.elbowed == 0 && valid_tree(c)) {
        c.job_count = 0;
        // The tree may have changed while he walked. One already felled but still holding loads
        // goes straight to cutting, and one with nothing left sends him to search again.
        if (veg_table.is_tree_standing(c.veg_row, c.object_serial)) {
            c.ai_status = FELLING;
        } else if (veg_table.tree_has_loads(c.veg_row, c.object_serial)) {
            c.ai_status = CUTTING;
        } else {
            c.ai_status = AT_HUT;
        }
        return;
    }
    // Someone stands on his spot: another side of the tree, or home.
    if (valid_tree(c)) {
        const Veg& v = veg_table.rows[size_t(c.veg_row)];
        // On success he stays in TO_TREE with a new walk, and the checks above run again when he
        // settles.
        if (map_search.find_approach_tile(c.tile_x, c.tile_y, v.tile_x, v.tile_y) &&
            chimp_table.chimp_move_to(row, map_search.point_x, map_search.point_y, 0)) {
            return;
        }
    }
    c.ai_status = WALKING_BACK;
    // The walk home is not ordered here: a nonzero rest_mode makes set_off_for_work order it from
    // walking_back.
    c.rest_mode = 1;
}

void felling(Chimp& c) {
    c.frame_delay = kWorkDelay;
    c.anim_mode = 0;
    roll_chimp_work_average(current_chimp, 0);
    // He fells side on, a quarter turn from the tree: direction 7 gives (7 + 2) % 8 = 1. Cutting
    // faces the tree directly.
    c.facing = int16_t((toward_tree(c) + 2) % 8);
    if (play_sequence(c, kFelling, kFellBase, kFellEnd, 8)) {
        if (frame_reached(c, kChopFelling)) play_at_chimp(c, SOUND_CHOP);
        return;
    }
    c.anim_frame = 1;
    c.anim_frame_no = 0;
    if (veg_table.is_tree_standing(c.veg_row, c.object_serial)) {
        // While cut_tree returns false he stays in FELLING, and the sequence plays again from
        // index 0.
        if (!veg_table.cut_tree(c.veg_row, 1, c.object_serial)) return;
        const bool big = veg_table.rows[size_t(c.veg_row)].stage >= kBigTree;
        play_at_chimp(c, big ? SOUND_BIG_FALL : SOUND_SMALL_FALL);
    } else if (!veg_table.tree_has_loads(c.veg_row, c.object_serial)) {
        c.ai_status = AT_HUT;
        return;
    }
    c.ai_status = CUTTING;
    c.job_count = 0;
}

void cutting(int32_t row, Chimp& c) {
    c.frame_delay = kWorkDelay;
    c.anim_mode = 0;
    c.facing = int16_t(toward_tree(c));
    roll_chimp_work_average(row, 0);
    // A log takes four passes, the first from the longer table: 20 + 3 x 15 = 65 entries.
    // job_count is zeroed on arrival and after felling, so each log starts with kFirstCut.
    const FrameTable table = c.job_count == 0 ? FrameTable(kFirstCut) : FrameTable(kLaterCut);
    if (play_sequence(c, table, kCutBase, kCutEnd, 8)) {
        if (frame_reached(c, kChopCutting)) play_at_chimp(c, SOUND_CHOP);
        return;
    }
    c.anim_frame = 1;
    c.anim_frame_no = 0;
    if (!veg_table.tree_has_loads(c.veg_row, c.object_serial)) {
        // This does not walk him home: at_hut searches from the tile he stands on, so he looks for
        // the next tree from here.
        c.ai_status = AT_HUT;
        return;
    }
    if (++c.job_count < kSequencesPerLog) return;
    veg_table.take_tree_load(c.veg_row, c.object_serial);
    if (!chimp_table.refresh_chimp_work_entry(row, 1)) {
        c.status = CHIMP_STATUS_REMOVE;
        return;
    }
    chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
    c.ai_status = CARRYING_LOG;
}

void carrying_log(int32_t row, Chimp& c) {
    roll_chimp_work_average(row, 0);
    walk_drawn(c, kLogWalk);
    if (!chimp_table.chimp_is_settled(row)) return;
    // Skips the wait in at_hut: with the third log in he goes inside on the next call, with fewer
    // he sets off for another tree.
    c.anim_frame_no = kWaitAtHut;
    c.ai_status = AT_HUT;
    change_workplace_goods(c, GOODS_LOGS, 1, kHutLogs);
    play_at_chimp(c, SOUND_LOG);
}

// Inside, he keeps the hut's work going: its saw turns only while its worker is marked there.
void between_pieces(int32_t row, Chimp& c) {
    mark_worker_present(row);
    if (!waited_inside(row, c, kPieceTicks)) return;
    // With three logs he waits 48 ticks and saws, three times over; after the fourth wait no log
    // is left and he goes on to leave.
    if (start_piece_from(c, GOODS_LOGS, kHutLogs, SAWING)) return;
    // Clears the three wood the batch made. What he carries is worked out separately, in
    // leaving_with_wood.
    change_workplace_goods(c, GOODS_WOOD, -kHutLogs, 0);
    set_work_state(c.work_structure, 0);
    chimp_table.chimp_leave_building(row);
    c.ai_status = LEAVING_WITH_WOOD;
}

void sawing(int32_t row, Chimp& c) {
    roll_chimp_work_average(row, 0);
    mark_worker_present(row);
    // The log was already used up by start_piece_from. He stays in SAWING until this call returns
    // true, then books one wood for it.
    if (!set_work_state(c.work_structure, kWorkStateSawing)) return;
    change_workplace_goods(c, GOODS_WOOD, 1, kHutLogs);
    c.ai_status = BETWEEN_PIECES;
}

void leaving_with_wood(int32_t row, Chimp& c) {
    walk_drawn(c, kWoodWalk);
    c.activity = 1;
    // The search runs on the 21st call; if it fails, the counter starts again and he retries 21
    // calls later.
    if (++c.state_counter <= kSearchTicks) return;
    c.state_counter = 0;
    if (!set_off_with_goods(row, GOODS_WOOD, Store::Yard, warn_placement_11)) return;
    c.ai_status = DELIVERING;
    // Set after the search, which for a yard asks for room for one unit and does not read the
    // load.
    c.load = int16_t(apply_player_rate(row, kUnitsPerTrip, 1));
}

void delivering(int32_t row, Chimp& c) {
    roll_chimp_work_average(row, 0);
    walk_drawn(c, kWoodWalk);
    // The counter also runs while he walks, so after a walk of five ticks or more the first unit
    // goes in as soon as he settles, then one every five ticks.
    if (++c.state_counter >= kHandOverTicks && chimp_table.chimp_is_settled(row)) {
        c.state_counter = 0;
        hand_over_unit(row, GOODS_WOOD, kYardHolds, SOUND_PLANK);
    }
    // A full yard with another to go to leaves the load above 0, so he stays in this state for
    // that walk. A dropped load is 0 and sends him home like a finished delivery.
    if (c.load > 0) return;
    roll_chimp_work_average(row, 1);
    if (head_back_to_work(row, c, WALKING_BACK)) c.gfx_base = kPlainWalk;
}

void walking_back(int32_t row, Chimp& c) {
    walk_drawn(c, kPlainWalk);
    roll_chimp_work_average(row, 0);
    // Resting, setting off and having no way home each use up the tick, and the first and last
    // have also changed his state.
    if (set_off_for_work(row, c) != SetOff::NotDue) return;
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = kWaitAtHut;
    c.idle_anim = int16_t(2 + game_session.turn % 2);
    c.ai_status = IDLE;
}

void idle(int32_t row, Chimp& c) {
    c.frame_delay = kWorkDelay;
    c.anim_mode = 0;
    c.fixed_facing = 1;
    c.activity = 1;
    // kIdles is indexed unchecked below, so a value outside 0..6 restarts at the first animation.
    if (c.idle_anim < 0 || c.idle_anim >= int16_t(kIdles.size())) c.idle_anim = 0;
    const bool ended = !play_sequence(c, kIdles[size_t(c.idle_anim)], kIdleBase, kIdleEnd, 1);
    if (chimp_idle_step(row, ended, int32_t(kIdles.size())) || !ended) return;
    c.idle_anim = int16_t((c.idle_anim + 1) % int32_t(kIdles.size()));
    c.anim_frame_no = 0;
    c.ai_status = AT_HUT;
}

}  // namespace

void update_woodcutter() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    c.rest_status = IDLE;
    switch (c.ai_status) {
        case AT_HUT:
            at_hut(row, c);
            return;
        case TO_TREE:
            to_tree(row, c);
            return;
        case FELLING:
            // Felling and cutting read the tree's row through toward_tree, so a bad row is turned
            // away before either runs.
            if (valid_tree(c))
                felling(c);
            else
                c.ai_status = AT_HUT;
            return;
        case CUTTING:
            if (valid_tree(c))
                cutting(row, c);
            else
                c.ai_status = AT_HUT;
            return;
        case CARRYING_LOG:
            carrying_log(row, c);
            return;
        case SAWING:
            sawing(row, c);
            return;
        case BETWEEN_PIECES:
            between_pieces(row, c);
            return;
        case LEAVING_WITH_WOOD:
            leaving_with_wood(row, c);
            return;
        case DELIVERING:
            delivering(row, c);
            return;
        case WALKING_BACK:
            walking_back(row, c);
            return;
        case IDLE:
            idle(row, c);
            return;
        default:
            break;
    }
    if (!run_shared_state(row, kLooks)) {
        restart_worker(row);
        return;
    }
    // The computer lords weigh a hut by the woodcutters it has lost.
    if (c.status == CHIMP_STATUS_REMOVE && c.ai_status == AI_STATUS_DEAD &&
        structure_table.matches(c.work_structure, c.work_serial)) {
        // Counts corpses alone: a man removed in cutting or delivering because his hut is gone has
        // already returned from the switch.
        structure_table[c.work_structure].worker_losses += kLossesPerCorpse;
    }
}
