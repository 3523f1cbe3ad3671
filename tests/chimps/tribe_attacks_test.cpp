// The fighting orders of a tribe: refusals, shooters against structures, the sort of the stand
// tiles and what happens to fighters once the stand tiles run out.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/tribe_order_fixture.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

class TribeAttackTest : public TribeOrderTest {
protected:
    // A structure of player 2 with its footprint written into the structure layer, and the
    // regions worked out again round it.
    int32_t structure(int32_t type, int32_t x, int32_t y, int32_t size) {
        const int32_t h = world_map.height_layer[size_t(map_rows.tile_index(x, y))];
        const int32_t row = structure_table.create_structure(2, x, y, h, type, size, 0, 0);
        for (int32_t dy = 0; dy < size; ++dy) {
            for (int32_t dx = 0; dx < size; ++dx) {
                const size_t tile = size_t(map_rows.tile_index(x + dx, y + dy));
                world_map.structure_layer[tile] = int16_t(row);
                world_map.logic_layer[tile] |= LOGIC_STRUCTURE;
            }
        }
        map().update_passability();
        return row;
    }
    // The rows' bytes, to show an order left them as they were.
    static std::vector<Chimp> snapshot(const std::vector<int32_t>& rows) {
        std::vector<Chimp> out;
        for (int32_t r : rows)
            out.push_back(chimp_table[r]);
        return out;
    }
    static bool unchanged(const std::vector<int32_t>& rows, const std::vector<Chimp>& before) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (std::memcmp(&chimp_table[rows[i]], &before[i], sizeof(Chimp)) != 0) return false;
        return true;
    }
};

// A target that is gone (its serial moved on) or that no table holds refuses the order with 0
// and leaves every member as it was; the job orders with a stale serial change nothing and
// answer 1.
TEST_F(TribeAttackTest, StaleAndOutOfRangeTargetsChangeNoMember) {
    const auto rows = troops({CHIMP_SPEARMAN, CHIMP_ARCHER, CHIMP_CATAPULT, CHIMP_ENGINEER});
    const int32_t tribe = tribe_of(rows);
    const int32_t enemy = troops({CHIMP_MACEMAN}, kX + 6, kY, 2)[0];
    const int32_t stale = chimp_table.serial(enemy) + 1;
    const int32_t ditch = world_map.add_pitch_ditch(2, kX + 5, kY + 5);
    const int32_t ditch_stale = world_map.pitch_ditches[size_t(ditch)].serial + 1;
    const struct {
        int32_t kind, target, second, answer;
    } cases[] = {
        {TRIBE_ORDER_ATTACK_CHIMP, enemy, stale, 0},
        {TRIBE_ORDER_ENGAGE_CHIMP, enemy, stale, 0},
        {TRIBE_ORDER_ENGAGE_CHIMP_RANGED, enemy, stale, 0},
        {TRIBE_ORDER_ATTACK_CHIMP, kChimpRows, 0, 0},
        {TRIBE_ORDER_ATTACK_CHIMP, 0, 0, 0},
        {TRIBE_ORDER_ATTACK_STRUCTURE, kStructureRows, 0, 0},
        {TRIBE_ORDER_STORM_STRUCTURE, -1, 0, 0},
        {TRIBE_ORDER_BOMBARD, -5, kY, 0},
        {TRIBE_ORDER_BOMBARD_LOAD, kX, 100000, 0},
        {TRIBE_ORDER_ATTACK_WALL, -1, 0, 0},
        {TRIBE_ORDER_PLACE_LADDERS, kTileCount, 0, 0},
        {TRIBE_ORDER_IGNITE_DITCH, 0, 0, 0},
        {TRIBE_ORDER_IGNITE_DITCH, kPitchDitchRows, 0, 0},
        {TRIBE_ORDER_MOVE, kX, -1, 0},
        {TRIBE_ORDER_MAN_ENGINE, enemy, stale, 1},
        {TRIBE_ORDER_DISMOUNT, enemy, stale, 1},
        {TRIBE_ORDER_IGNITE_DITCH, ditch, ditch_stale, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " target " << c.target);
        const auto before = snapshot(rows);
        EXPECT_EQ(order(tribe, c.kind, c.target, c.second), c.answer);
        EXPECT_TRUE(unchanged(rows, before));
    }
    // A tribe not in use takes no order at all.
    EXPECT_EQ(order(tribe == 1 ? 2 : 1, TRIBE_ORDER_HOLD, 0, 0), 0);
}

// Under kind 9 the archers shoot at the building; under kind 36 only at a gate or a tower, and
// close in on anything else; under kind 38 they do nothing. The spearman closes in every time.
TEST_F(TribeAttackTest, ArchersShootOnlyWhereTheOrderSays) {
    const int32_t hut = structure(STRUCT_FLETCHERS_WORKSHOP, kX + 8, kY - 1, 3);
    const int32_t tower = structure(STRUCT_TOWER1, kX + 8, kY + 6, 3);
    enum class Archer { shoots, closes_in, idle };
    const struct {
        int32_t kind, target;
        Archer archer;
    } cases[] = {
        {TRIBE_ORDER_ATTACK_STRUCTURE, hut, Archer::shoots},
        {TRIBE_ORDER_ASSAULT_STRUCTURE, tower, Archer::shoots},
        {TRIBE_ORDER_ASSAULT_STRUCTURE, hut, Archer::closes_in},
        {TRIBE_ORDER_STORM_STRUCTURE, hut, Archer::idle},
        {TRIBE_ORDER_STORM_STRUCTURE, tower, Archer::idle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.target);
        const auto rows = troops({CHIMP_ARCHER, CHIMP_SPEARMAN}, kX, kY + 2);
        const int32_t tribe = tribe_of(rows);
        const Structure& s = structure_table[c.target];
        ASSERT_EQ(order(tribe, c.kind, c.target, s.serial), 1);
        const Chimp& archer = chimp_table[rows[0]];
        const Chimp& spearman = chimp_table[rows[1]];
        EXPECT_EQ(archer.target_type,
                  c.archer == Archer::shoots ? TRIBE_ORDER_ATTACK_STRUCTURE : 0);
        EXPECT_EQ(archer.route_length > 0, c.archer == Archer::closes_in);
        if (c.archer == Archer::shoots) {
            EXPECT_EQ(archer.target_object, c.target);
            EXPECT_EQ(archer.aim_x, s.tile_x * 8 + 12);
            EXPECT_EQ(archer.aim_y, s.tile_y * 8 + 12);
        }
        // The fighter closes in on the workshop, to a tile of the rings round it. (Round the
        // tower the rings lie too far below its top to stand on.)
        if (c.target == hut) {
            EXPECT_EQ(spearman.ai_status, AI_STATUS_WALK);
            EXPECT_GT(spearman.route_length, 0);
            EXPECT_GE(spearman.stand_x, s.tile_x - 2);
            EXPECT_LE(spearman.stand_x, s.tile_x + 4);
            EXPECT_GE(spearman.stand_y, s.tile_y - 2);
            EXPECT_LE(spearman.stand_y, s.tile_y + 4);
        }
        EXPECT_EQ(tribe_table.in_use(tribe)->target_structure, c.target);
        // Out of the next case's way.
        for (int32_t r : rows)
            chimp_table.remove_chimp(r);
    }
}

// The stand tiles go nearest the leader first by the walk, not by the straight line, and a tile
// the leader cannot walk to leaves the list.
TEST_F(TribeAttackTest, CandidatesSortByTheWalkAndUnreachedOnesGo) {
    // A blocked line with one gap at its top: (kX + 2, kY + 2) is near as the crow flies but a
    // long walk round; the pocket inside the blocked ring is not reached at all.
    map().paint(kX + 1, kY - 6, {"."}).fill(kX + 1, kY - 5, kX + 1, kY + 20, 'x');
    map().paint(kX + 8, kY - 2, {"xxx", "x.x", "xxx"});
    map().update_passability();
    const int32_t tribe = tribe_of(troops({CHIMP_SPEARMAN}));
    const std::pair<int32_t, int32_t> listed[] = {
        {kX + 2, kY + 2}, {kX + 9, kY - 1}, {kX - 3, kY}, {kX + 2, kY - 7}, {kX - 1, kY}};
    auto& list = map_search.tribe_targets;
    int32_t n = 0;
    for (const auto& [x, y] : listed) {
        list[size_t(n)] = {map_rows.tile_index(x, y), n + 1, 0};
        ++n;
    }
    list[size_t(n)] = {0, 0, 0};
    tribe_table.sort_candidates_by_distance(tribe, false);
    std::vector<int32_t> order;
    for (int32_t i = 0; list[size_t(i)].tile != 0; ++i)
        order.push_back(list[size_t(i)].value);
    // One step west, three west, the gap, round the wall; the pocket is gone.
    EXPECT_EQ(order, (std::vector<int32_t>{5, 3, 4, 1}));
    EXPECT_GT(list[3].third, list[2].third);
}

// When the fighters outnumber the places round the target, each place takes one fighter and the
// others stay as they were: none is sent to whatever the list held before.
TEST_F(TribeAttackTest, FightersBeyondThePlacesKeepTheirState) {
    // A corridor of nine tiles between blocked cells, the enemy at its far end.
    map().paint(kX - 1, kY - 1, {"xxxxxxxxxxx", "x.........x", "xxxxxxxxxxx"});
    map().update_passability();
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < 10; ++i)
        rows.push_back(troops({CHIMP_SPEARMAN})[0]);
    const int32_t tribe = tribe_of(rows);
    const int32_t enemy = troops({CHIMP_MACEMAN}, kX + 8, kY, 2)[0];
    // What an earlier search left beyond the end of the list.
    map_search.tribe_targets.fill({map_rows.tile_index(kX + 3, kY), 1, 0});
    ASSERT_EQ(order(tribe, TRIBE_ORDER_ATTACK_CHIMP, enemy, chimp_table.serial(enemy)), 1);
    std::set<std::pair<int32_t, int32_t>> stands;
    int32_t sent = 0;
    for (int32_t r : rows) {
        const Chimp& c = chimp_table[r];
        if (c.ai_status != AI_STATUS_WALK) continue;
        ++sent;
        EXPECT_EQ(c.stand_y, kY);
        EXPECT_GE(c.stand_x, kX);
        EXPECT_LT(c.stand_x, kX + 8);
        EXPECT_EQ(c.look_4_enemy, -50);
        stands.insert({c.stand_x, c.stand_y});
    }
    EXPECT_EQ(sent, 8);
    EXPECT_EQ(stands.size(), 8u);
    for (size_t i = 8; i < rows.size(); ++i) {
        const Chimp& c = chimp_table[rows[i]];
        EXPECT_EQ(c.stand_x, 0);
        EXPECT_EQ(c.route_length, 0);
    }
    const Tribe& t = *tribe_table.in_use(tribe);
    EXPECT_EQ(t.target_chimp, enemy);
    EXPECT_GE(t.target_recheck, 8);
}

}  // namespace
