// Selection tribes formed by the selection chores' apply steps: what a re-selected tribe keeps,
// the stance a mixed selection takes, the pace over the whole selection, waypoints and the
// group detach.
#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "tests/chimps/chimp_fixture.h"

namespace {

class SelectionTribeTest : public ChimpTest {
protected:
    static std::vector<int32_t> troops(int32_t n, int32_t type = CHIMP_ARCHER, int32_t player = 1) {
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t r = place(type, kX + int32_t(rows.size()), kY + player, player);
            chimp_table[r].status = CHIMP_STATUS_ALIVE;
            rows.push_back(r);
        }
        return rows;
    }
    static int32_t tribe_of(const std::vector<int32_t>& members, int32_t stance) {
        const int32_t t = tribe_table.alloc_tribe(1);
        for (int32_t m : members)
            tribe_table.add_chimp_to_tribe(m, t);
        tribe_table.rows[size_t(t)].stance = int16_t(stance);
        return t;
    }
    // The share-selection chore as it arrives: the chimp set, then the apply step.
    static int32_t share(const std::vector<int32_t>& members, int32_t player = 1) {
        chimp_table.chore_chimp_set.fill(0);
        for (int32_t r : members)
            chimp_table.chore_chimp_set[size_t(r / 8)] |= uint8_t(1u << (r % 8));
        const int32_t row = tribe_table.reserve_tribe_row(player);
        chimp_table.share_selection_as_tribe(player, row);
        return chimp_table[members.front()].tribe;
    }
    static Tribe& row(int32_t t) { return tribe_table.rows[size_t(t)]; }
};

TEST_F(SelectionTribeTest, AWholeTribeReselectedKeepsItsStanceRouteAndQuarry) {
    const auto m = troops(3);
    const int32_t old = tribe_of(m, 1);
    Tribe& o = row(old);
    o.route_mode = -1;
    o.route_index = 1;
    o.route_length = 3;
    o.waypoints[0] = {210, 211};
    o.waypoints[2] = {215, 216};
    o.target_chimp = 77;
    o.target_serial = 5151;
    o.target_tile = 80123;
    o.target_destination = 80124;
    o.target_recheck = 9;

    const int32_t t = share(m);
    ASSERT_NE(t, old);
    const Tribe& n = row(t);
    EXPECT_EQ(n.stance, 1);
    EXPECT_EQ(n.route_mode, -1);
    EXPECT_EQ(n.route_index, 1);
    EXPECT_EQ(n.route_length, 3);
    EXPECT_EQ(n.waypoints[2].x, 215);
    EXPECT_EQ(n.waypoints[2].y, 216);
    EXPECT_EQ(n.target_chimp, 77);
    EXPECT_EQ(n.target_serial, 5151);
    EXPECT_EQ(n.target_tile, 80123);
    EXPECT_EQ(n.target_destination, 80124);
    EXPECT_EQ(n.target_recheck, 9);
    // The new tribe is its own: its serial and members, and the old row is left empty.
    EXPECT_NE(n.serial, o.serial);
    EXPECT_EQ(n.member_count, 3);
    EXPECT_EQ(o.state, TRIBE_STATE_EMPTY);
}

TEST_F(SelectionTribeTest, AMixedSelectionTakesOnlyTheMajorityStance) {
    struct Case {
        const char* what;
        std::vector<int32_t> stances;  // one tribe of two chimps per entry; -1 a chimp in none
        int32_t stance;
    };
    const Case cases[] = {
        {"none in a tribe", {-1, -1}, 0}, {"2 ties 1 and 0", {2, 1, 0}, 2},
        {"1 ties 0", {1, 0}, 1},          {"0 beats 1", {0, 0, 1}, 0},
        {"1 beats 2", {1, 1, 2}, 1},      {"tribeless chimps not counted", {0, -1, -1, 1}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<int32_t> all;
        for (int32_t s : k.stances) {
            const auto m = troops(2);
            all.insert(all.end(), m.begin(), m.end());
            if (s < 0) continue;
            const int32_t t = tribe_of(m, s);
            row(t).route_mode = 1;
            row(t).route_length = 2;
        }
        const int32_t t = share(all);
        ASSERT_GT(t, 0);
        EXPECT_EQ(row(t).stance, k.stance);
        // Only one whole tribe carries its route over.
        EXPECT_EQ(row(t).route_mode, 0);
        EXPECT_EQ(row(t).route_length, 0);
        for (int32_t r : all)
            chimp_table.remove_chimp(r);
    }
}

TEST_F(SelectionTribeTest, ThePaceAndHitPointsAreTheWholeSelections) {
    auto m = troops(3);
    const int16_t delays[] = {6, 4, 9};
    const int16_t hp[] = {100, 50, 60};
    for (size_t i = 0; i < m.size(); ++i) {
        chimp_table[m[i]].base_move_delay = delays[i];
        chimp_table[m[i]].hp_percent = hp[i];
    }
    chimp_table[m[0]].facing = 5;
    const int32_t t = share({m[0], m[1]});
    const Tribe& n = row(t);
    EXPECT_EQ(n.formed_count, 2);
    EXPECT_EQ(n.pace_min, 4);
    EXPECT_EQ(n.pace, 4);
    EXPECT_EQ(n.pace_max, 6);
    EXPECT_EQ(n.hp_average, 75);
    EXPECT_EQ(n.formation_facing[0], 5);

    // A chimp added later that is held back in another tribe's selection still counts: the
    // sums run over every selected chimp, the average over the tribe's members.
    const auto slow = troops(1);
    chimp_table[slow[0]].base_move_delay = 20;
    chimp_table[slow[0]].hp_percent = 10;
    chimp_table[slow[0]].shared_selection = 1;
    chimp_table.add_chimp_to_shared_selection(1, m[2], t);
    EXPECT_EQ(n.member_count, 3);
    EXPECT_EQ(n.formed_count, 3);
    EXPECT_EQ(n.pace_min, 4);
    EXPECT_EQ(n.pace_max, 20);
    EXPECT_EQ(n.hp_average, (100 + 50 + 60 + 10) / 3);
    EXPECT_EQ(chimp_table[m[2]].shared_selection, 1);
}

TEST_F(SelectionTribeTest, AWaypointEndsTheRouteAfterIt) {
    const int32_t t = tribe_of(troops(2), 0);
    tribe_table.set_tribe_waypoint(t, 205, 206, 3);
    EXPECT_EQ(row(t).route_length, 4);
    EXPECT_EQ(row(t).waypoints[3].x, 205);
    EXPECT_EQ(row(t).waypoints[3].y, 206);
    tribe_table.set_tribe_waypoint(t, 207, 208, 0);
    EXPECT_EQ(row(t).route_length, 1);
    // Numbers past the ten waypoints and free rows change nothing.
    tribe_table.set_tribe_waypoint(t, 1, 1, 10);
    tribe_table.set_tribe_waypoint(t, 1, 1, -1);
    tribe_table.set_tribe_waypoint(1100, 1, 1, 2);
    EXPECT_EQ(row(t).route_length, 1);
    EXPECT_EQ(row(1100).route_length, 0);
}

TEST_F(SelectionTribeTest, AGroupLeavesTheSelectionAndItsTribeFindsANewLeader) {
    const auto archers = troops(2);
    const auto macemen = troops(2, CHIMP_MACEMAN);
    std::vector<int32_t> all = macemen;
    all.insert(all.end(), archers.begin(), archers.end());
    const int32_t t = share(all);
    ASSERT_EQ(row(t).member_count, 4);
    ASSERT_EQ(chimp_table.shared_selection_counts[0], 4);
    const int32_t slot = selection_slot_of_type(CHIMP_ARCHER);

    // Archers lead (lower rows); taking them out elects a maceman.
    ASSERT_EQ(row(t).leader, archers[0]);
    chimp_table.clear_shared_selection(1, -1, slot);
    EXPECT_EQ(row(t).member_count, 2);
    EXPECT_EQ(row(t).leader, macemen[0]);
    EXPECT_EQ(chimp_table.shared_selection_counts[0], 2);
    for (int32_t r : archers) {
        EXPECT_EQ(chimp_table[r].tribe, 0);
        EXPECT_EQ(chimp_table[r].shared_selection, 0);
    }
    // All but the macemen: nobody else is left, so nothing changes.
    chimp_table.clear_shared_selection(1, -2, selection_slot_of_type(CHIMP_MACEMAN));
    EXPECT_EQ(row(t).member_count, 2);
    EXPECT_EQ(chimp_table.shared_selection_counts[0], 2);
}

}  // namespace
