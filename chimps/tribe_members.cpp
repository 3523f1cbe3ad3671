// Questions about a tribe's members and changes to all of them at once. Every one walks the
// members in row order and, unless it says otherwise, looks only at the live ones; a tribe
// that is not in use has no members.
#include <algorithm>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/sound/fx_manager.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kRankedLimit = 40;  // bands this large keep their row order as ranks
// The rank stops growing here: in a band ranked by row order the 200th member gets 199, and so
// does each one after it.
constexpr int16_t kLastRank = 199;
constexpr int16_t kStepWalking = 2;
constexpr int16_t kAiStatusReplanned = 120;
constexpr int32_t kAckSpeech = 31;

// A dying chimp can still have the alive status, so both fields are tested.
bool live(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && !c.dying;
}

bool walking(const Chimp& c) {
    return c.step_state == kStepWalking;
}

// A member the tribe may not take over now: changing tiles, working, walking or striking.
bool occupied(const Chimp& c) {
    return c.using_teleport || c.on_rope || walking(c) || c.ai_status == AI_STATUS_STRIKE;
}

// Calls f(row, chimp) for each live member until f answers false; false when it was stopped.
template <typename F>
bool each_live_member(int32_t row, F&& f) {
    // With no tribe in use the walk never starts and the answer stays true. Questions of the "all"
    // kind are then true, and the "any" questions, which negate the result, are false.
    const Tribe* t = tribe_table.in_use(row);
    bool whole = true;
    if (t)
        t->for_each_member([&](int32_t m) {
            Chimp& c = chimp_table[m];
            // A member that is not live answers true without reaching f, so it neither ends the
            // walk nor changes the result.
            return !live(c) || (whole = f(m, c));
        });
    return whole;
}

}  // namespace

bool TribeTable::tribe_all_assassins(int32_t row) {
    return each_live_member(row, [](int32_t, const Chimp& c) { return c.type == CHIMP_ASSASSIN; });
}

// Gives the first such member in row order; 0 stands for none.
int32_t TribeTable::tribe_member_in_moat(int32_t row) {
    int32_t found = 0;
    each_live_member(row, [&](int32_t m, const Chimp& c) {
        const bool moat = c.tile_index >= 0 && c.tile_index < kTileCount &&
                          (world_map.logic_layer[size_t(c.tile_index)] & LOGIC_MOAT);
        if (moat) found = m;
        return !moat;
    });
    return found;
}

// The callback answers false on a match, which ends the walk at once; the negation turns that stop
// into true. The two questions below work the same way.
bool TribeTable::tribe_has_ladder_at_wall(int32_t row) {
    return !each_live_member(row, [](int32_t, const Chimp& c) {
        return !(c.type == CHIMP_LADDERMAN && c.ai_status == 3);
    });
}

bool TribeTable::tribe_has_climber(int32_t row) {
    return !each_live_member(row, [](int32_t, const Chimp& c) { return c.ladder_mode == 0; });
}

bool TribeTable::tribe_has_mounted(int32_t row) {
    return !each_live_member(row, [](int32_t, const Chimp& c) {
        return c.type != CHIMP_KNIGHT && c.type != CHIMP_HORSE_ARCHER;
    });
}

int32_t TribeTable::tribe_archer_type(int32_t row) {
    int32_t archers = 0, arab = 0;
    each_live_member(row, [&](int32_t, const Chimp& c) {
        archers += c.type == CHIMP_ARCHER;
        arab += c.type == CHIMP_ARAB_ARCHER;
        return true;
    });
    // A tie goes to the plain archer, as does a tribe with neither type: 3 against 3 gives
    // CHIMP_ARCHER, 4 Arab archers against 3 gives CHIMP_ARAB_ARCHER.
    return arab > archers ? CHIMP_ARAB_ARCHER : CHIMP_ARCHER;
}

bool TribeTable::tribe_is_still(int32_t row) {
    return each_live_member(row, [](int32_t, const Chimp& c) { return !walking(c); });
}

int32_t TribeTable::tribe_walking_state(int32_t row) {
    int32_t w = 0, s = 0;
    each_live_member(row, [&](int32_t, const Chimp& c) {
        (walking(c) ? w : s) += 1;
        return true;
    });
    // Tested first, since with no walkers the next test would always hold. Examples: 0 walking
    // gives 100, 4 walking and 4 standing gives 50, 5 and 3 gives 1, 5 and 0 gives 0.
    if (w == 0) return 100;
    if (s >= w) return 50;
    return s > 0 ? 1 : 0;
}

bool TribeTable::tribe_all_settled(int32_t row) {
    const Tribe* t = in_use(row);
    bool all = true;
    if (t)
        t->for_each_member([&](int32_t m) {
            const Chimp& c = chimp_table[m];
            // The assignment is also the callback's answer, so the walk ends at the first live
            // member that is not settled; dead and dying ones count as settled.
            return all =
                       c.status != CHIMP_STATUS_ALIVE || c.dying || chimp_table.chimp_is_settled(m);
        });
    return all;
}

// The visit stamps must already be laid down with this value. A live member off the map counts as
// outside and makes the answer false.
bool TribeTable::tribe_all_in_region(int32_t row, int32_t stamp) {
    return each_live_member(row, [stamp](int32_t, const Chimp& c) {
        return c.tile_index >= 0 && c.tile_index < kTileCount &&
               world_map.visit_stamp_layer[size_t(c.tile_index)] == stamp;
    });
}

bool TribeTable::tribe_member_blocked_by_other(int32_t row) {
    bool blocked = false;
    each_live_member(row, [&](int32_t m, const Chimp& c) {
        // The first member that is occupied or has a blocked tile settles the answer as false, and
        // later members are not looked at.
        if (occupied(c) || c.tile_blocked) return false;
        if (c.tile_index < 0 || c.tile_index >= kTileCount) return true;
        const int32_t first = world_map.chimp_head_layer[size_t(c.tile_index)];
        // Only the chimp recorded at the head of the tile can block, and only if it is another
        // chimp that is not walking; otherwise the search goes on.
        if (first == m || !ChimpTable::valid_row(first) || walking(chimp_table[first])) return true;
        blocked = true;
        return false;
    });
    return blocked;
}

bool TribeTable::stop_tribe_walkers(int32_t row) {
    bool none_busy = true;
    each_live_member(row, [&](int32_t m, const Chimp& c) {
        // Read before the stop below, so a member halted by this very call still makes the answer
        // false.
        if (c.using_teleport || c.on_rope || walking(c)) none_busy = false;
        if (c.ai_status == AI_STATUS_WALK) chimp_table.stop_chimp_path(m);
        return true;
    });
    return none_busy;
}

bool TribeTable::mark_tribe_members_to_move(int32_t row) {
    bool any_held = false;
    each_live_member(row, [&](int32_t, Chimp& c) {
        // The condition covers both tests: a member is held if it has an order pending or is no
        // fighter. Writing 0 for the others clears marks left from an earlier call.
        c.tribe_hold = c.order_pending || !c.fighter ? 1 : 0;
        any_held = any_held || c.tribe_hold;
        return true;
    });
    return any_held;
}

void TribeTable::clear_tribe_members_move_mark(int32_t row) {
    each_live_member(row, [](int32_t, Chimp& c) {
        c.tribe_hold = 0;
        return true;
    });
}

void TribeTable::store_tribe_member_distances(int32_t row) {
    each_live_member(row, [](int32_t, Chimp& c) {
        // A member off the map keeps the distance it had.
        if (c.tile_index >= 0 && c.tile_index < kTileCount)
            c.tribe_distance = world_map.step_distance_layer[size_t(c.tile_index)];
        return true;
    });
}

void TribeTable::reset_tribe_member_distances(int32_t row) {
    each_live_member(row, [](int32_t, Chimp& c) {
        // Ranking by distance after this puts the members in order of their ordinals.
        c.tribe_distance = c.tribe_ordinal;
        return true;
    });
}

void TribeTable::rank_tribe_members(int32_t row, bool keep_order) {
    const Tribe* t = in_use(row);
    if (!t) return;
    if (t->member_count >= kRankedLimit) {
        int16_t rank = 0;
        // This walk takes in dead and dying members too, so they use up ranks; the sorted path
        // below ranks live ones only.
        t->for_each_member([&](int32_t m) {
            chimp_table[m].tribe_rank = rank;
            rank = std::min<int16_t>(int16_t(rank + 1), kLastRank);
            return true;
        });
        return;
    }
    // The pairs and their count belong to the table and are shared scratch, so each call starts
    // them afresh.
    sort_pairs.fill({});
    sort_count = 0;
    each_live_member(row, [&](int32_t m, const Chimp& c) {
        // Once the scratch is full the walk ends, and the members left over keep their old ranks.
        if (sort_count == int32_t(sort_pairs.size())) return false;
        sort_pairs[size_t(sort_count++)] = {int16_t(m), int16_t(keep_order ? 0 : c.tribe_distance)};
        return true;
    });
    // A stable sort: members at one distance keep their row order.
    if (!keep_order)
        std::stable_sort(
            sort_pairs.begin(), sort_pairs.begin() + sort_count,
            [](const SortPair& a, const SortPair& b) { return a.distance < b.distance; });
    // The rank is the place in the sorted list: rows 12, 15 and 20 at distances 7, 3 and 3 get
    // ranks 2, 0 and 1.
    for (int32_t i = 0; i < sort_count; ++i)
        chimp_table[sort_pairs[size_t(i)].row].tribe_rank = int16_t(i);
}

void TribeTable::set_tribe_members_ai_status(int32_t row, int32_t status) {
    each_live_member(row, [status](int32_t, Chimp& c) {
        c.ai_status = int16_t(status);
        c.anim_frame_no = 0;
        c.seated = 0;
        return true;
    });
}

void TribeTable::wake_tribe_members(int32_t row) {
    each_live_member(row, [](int32_t m, Chimp& c) {
        // The stand order comes first, so the resets below have the last word on these two fields.
        chimp_table.order_chimp_stand(m);
        c.anim_frame_no = 0;
        c.behaviour_962[1] = 0;
        return true;
    });
}

void TribeTable::remove_tribe_members(int32_t row) {
    if (const Tribe* t = in_use(row))
        t->for_each_member([](int32_t m) {
            // Marks every member, dead or dying included; the rows themselves are not cleared
            // here.
            chimp_table[m].status = CHIMP_STATUS_REMOVE;
            return true;
        });
}

void TribeTable::replan_tribe_member_paths(int32_t row) {
    const Tribe* t = in_use(row);
    if (!t) return;
    // A tribe with no release request passes 1 for both flags of the path planner, any other
    // passes 0.
    const bool held = t->release_request == 0;
    each_live_member(row, [&](int32_t m, Chimp& c) {
        // An occupied member ends the whole walk: those before it are already replanned, those
        // after it keep their paths.
        if (occupied(c)) return false;
        // The status changes only when a path was planned; otherwise the member keeps the one it
        // had.
        if (chimp_table.plan_chimp_path(m, held ? 1 : 0, 0, held ? 1 : 0))
            c.ai_status = kAiStatusReplanned;
        return true;
    });
}

void TribeTable::say_tribe_ack(int32_t row) {
    // The voice follows the more numerous archer type, so a tribe without archers speaks as
    // CHIMP_ARCHER.
    fx_manager.play_chimp_ack_speech(tribe_archer_type(row), kAckSpeech);
}
