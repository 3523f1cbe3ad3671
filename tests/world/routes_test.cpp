// Routes on painted maps: the straight walk, the searches with their budgets and step caps, the
// tracing, the wandering route, and what happens when the goal cannot be reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "net/net_session.h"
#include "tests/world/world_fixture.h"

namespace {

using RoutesTest = WorldTest;

// Routes (x1, y1) to (x2, y2) with the given options; the route's steps.
std::vector<int32_t> route(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t moat = 0,
                           int32_t wall = 0) {
    MapSearch& m = map_search;
    m.route_from_x = x1, m.route_from_y = y1, m.route_to_x = x2, m.route_to_y = y2;
    m.moat_mode = moat;
    m.wall_mode = wall;
    m.set_route_buffer(m.own_route.data());
    const int32_t n = m.find_route(0, 0);
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < n; ++i)
        steps.push_back(m.route_step(i));
    return steps;
}

// Walks the steps from (x, y), each over a move flag; false when one is not allowed.
bool walk(int32_t& x, int32_t& y, const std::vector<int32_t>& steps) {
    for (int32_t d : steps) {
        if (!(world_map.move_flags_layer[size_t(map_rows.tile_index(x, y))] & (1 << d))) {
            return false;
        }
        x += DIR_OFFSETS[d].dx;
        y += DIR_OFFSETS[d].dy;
    }
    return true;
}

TEST_F(RoutesTest, StraightWalksAcrossOpenGround) {
    MapPainter map;
    map.update_passability();
    EXPECT_TRUE(route(200, 200, 200, 200).empty()) << "start and goal on one tile";
    EXPECT_EQ(map_search.straight_route_used, 1);
    EXPECT_EQ(route(200, 200, 201, 200), std::vector<int32_t>{2});
    EXPECT_EQ(map_search.own_route[0] & 0x0F, 2) << "step 0 in the low four bits";
    EXPECT_EQ(route(200, 200, 197, 197), (std::vector<int32_t>{7, 7, 7}));
}

TEST_F(RoutesTest, SearchedRoutesGoAroundWallsAndWater) {
    MapPainter map;
    map.fill(190, 190, 210, 190, '~').fill(210, 190, 210, 210, '#').update_passability();
    for (auto [x2, y2] : {std::pair{200, 180}, std::pair{220, 200}}) {
        const std::vector<int32_t> steps = route(200, 200, x2, y2);
        ASSERT_FALSE(steps.empty()) << x2;
        EXPECT_EQ(map_search.straight_route_used, 0);
        int32_t x = 200, y = 200;
        EXPECT_TRUE(walk(x, y, steps));
        EXPECT_EQ(std::pair(x, y), std::pair(x2, y2));
    }
}

TEST_F(RoutesTest, NoRouteWhenTheGoalIsWalledOff) {
    MapPainter map;
    map.paint(250, 250, {"~~~~~", "~...~", "~...~", "~...~", "~~~~~"}).update_passability();
    EXPECT_TRUE(route(200, 200, 252, 252).empty());
    EXPECT_TRUE(route(200, 200, 252, 252, 1, 0).empty()) << "the moat search cannot swim";
    EXPECT_EQ(map_search.one_way_breaks, 0) << "no stale counts were followed";
}

TEST_F(RoutesTest, EachSearchStopsAtItsStepCap) {
    // Water across row 200 from the west ring to x 380: from (10, 196) to (10, 204) the way
    // leads round its east end, some 760 steps.
    MapPainter map;
    map.fill(0, 200, 380, 200, '~').update_passability();
    MapSearch& m = map_search;
    struct Case {
        const char* what;
        bool (*search)(int32_t x2, int32_t y2);
        bool far_reached;
    };
    const Case cases[] = {
        {"plain, 800",
         [](int32_t x, int32_t y) {
             return map_search.search_path_to_tile(10, 196, x, y, 100000, 0);
         },
         true},
        {"wall-climbing, 400",
         [](int32_t x, int32_t y) {
             return map_search.search_path_wall_aware(10, 196, x, y, 100000, 0);
         },
         false},
        {"moat-crossing, 120",
         [](int32_t x, int32_t y) {
             return map_search.search_moat_path_to_tile(10, 196, x, y, 100000, 0);
         },
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.search(10, 204), c.far_reached) << c.what;
        EXPECT_TRUE(c.search(100, 196)) << c.what << ": 90 steps are within every cap";
    }
    // Diagonal steps count two in the plain search, one in the others.
    m.search_path_to_tile(200, 150, 205, 145, 100000, 0);
    EXPECT_EQ(world_map.step_distance_layer[size_t(map.tile(205, 145))], 11);
    EXPECT_EQ(world_map.step_distance_layer[size_t(map.tile(205, 150))], 6);
    m.search_path_wall_aware(200, 150, 205, 145, 100000, 0);
    EXPECT_EQ(world_map.step_distance_layer[size_t(map.tile(205, 145))], 6);
}

TEST_F(RoutesTest, BudgetsEndASearchAndContinueResumesIt) {
    MapPainter map;
    map.update_passability();
    MapSearch& m = map_search;
    EXPECT_FALSE(m.search_path_to_tile(200, 200, 230, 200, 100, 0));
    EXPECT_EQ(m.dequeued, 100);
    EXPECT_TRUE(m.search_path_to_tile(200, 200, 230, 200, 100000, 1));
    EXPECT_EQ(world_map.step_distance_layer[size_t(map.tile(230, 200))], 31);
    // The wandering route floods by its range: 80, 200, 500, 1,000 or 2,000 tiles.
    const std::array<int32_t, 5> budgets = {80, 200, 500, 1000, 2000};
    for (int32_t range = 0; range < 5; ++range) {
        m.route_from_x = 200, m.route_from_y = 200;
        m.set_route_buffer(m.own_route.data());
        EXPECT_GT(m.plan_route(range, 1, 0), 0);
        EXPECT_EQ(m.dequeued, budgets[size_t(range)]) << range;
    }
}

TEST_F(RoutesTest, AWanderingRouteStaysOnItsRegionAndComesBack) {
    MapPainter map;
    map.paint(195, 195,
              {"~~~~~~~~~~~", "~.........~", "~.........~", "~.........~", "~.........~",
               "~.........~", "~.........~", "~.........~", "~.........~", "~.........~",
               "~~~~~~~~~~~"})
        .update_passability();
    MapSearch& m = map_search;
    m.route_from_x = 200, m.route_from_y = 200;
    m.set_route_buffer(m.own_route.data());
    const int32_t n = m.plan_route(4, 1, 1);
    ASSERT_GT(n, 0);
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < n; ++i)
        steps.push_back(m.route_step(i));
    int32_t x = 200, y = 200;
    EXPECT_TRUE(walk(x, y, steps));
    EXPECT_EQ(map.region(x, y), map.region(200, 200));
    m.route_from_x = 195, m.route_from_y = 195;
    EXPECT_EQ(m.plan_route(0, 0, 0), 0) << "water has no region";
}

TEST_F(RoutesTest, ApproachTilesLieBesideTheTargetOnTheComersSide) {
    MapPainter map;
    map.paint(199, 199, {"...", ".x.", "..."}).update_passability();
    // The three west neighbours are equally near; the first in direction order (south-west)
    // wins, and a chimp standing there passes the choice on.
    ASSERT_TRUE(map_search.find_approach_tile(190, 200, 200, 200));
    EXPECT_EQ(std::pair(map_search.point_x, map_search.point_y), std::pair(199, 201));
    world_map.chimp_head_layer[size_t(map.tile(199, 201))] = 5;
    ASSERT_TRUE(map_search.find_approach_tile(190, 200, 200, 200));
    EXPECT_EQ(std::pair(map_search.point_x, map_search.point_y), std::pair(199, 200));
    map.paint(189, 199, {"555", "5.5", "555"}).update_passability();
    EXPECT_FALSE(map_search.find_approach_tile(190, 200, 200, 200))
        << "a comer walled into a region of its own";
}

TEST_F(RoutesTest, WalksFromTheOuterRingStayOnTheDiamond) {
    // After a reset the outer ring is still in the play area; nothing may step off it.
    MapPainter map;
    map.update_passability();
    for (auto [x, y] :
         {std::pair{200, 0}, std::pair{0, 199}, std::pair{399, 200}, std::pair{200, 399}}) {
        ASSERT_TRUE(map_rows.is_tile_in_play_area(x, y));
        map_search.mark_changed_area(3, x, y);
        map_search.nth_flood_tile(4, x, y);
        EXPECT_TRUE(route(200, 200, x, y).empty()) << x << "," << y;
        EXPECT_TRUE(route(x, y, 200, 200, 0, 1).empty()) << x << "," << y;
        map_search.trace_route(200, 200, x, y, 0);
        const int32_t t = map.tile(x, y);
        for (int32_t d = 0; d < 8; ++d)
            EXPECT_FALSE(map_search.can_chimp_step(1, t, y, d, 1, 0));
    }
}

// A changed area is a flood over the map from the changed tile, the steps counted from 1: it
// marks for refresh every tile it reaches within the limit, and the first tile one step beyond
// marks its block and row too. Open ground, the rim of the map and an off-map mark nearby (which
// the flood goes round) must all give what the flood gives.
TEST_F(RoutesTest, AChangedAreaMarksWhatItsFloodReaches) {
    MapPainter map;
    struct Marks {
        TileLayer<uint8_t> refresh;
        std::array<uint8_t, kBlocksPerSide * kBlocksPerSide> blocks;
        int32_t min_y, max_y;
        bool operator==(const Marks&) const = default;
    };
    auto clear = [] {
        world_map.refresh_mark_layer.fill(0);
        world_map.dirty_block_map.fill(0);
        map_search.changed_min_y = kMapRows, map_search.changed_max_y = -1;
    };
    auto block = [](Marks& m, int32_t x, int32_t y) {
        m.blocks[size_t(y / 10 * kBlocksPerSide + x / 10)] = 2;
        m.min_y = std::min(m.min_y, y), m.max_y = std::max(m.max_y, y);
    };
    // The flood, step by step in the directions' order.
    auto flood = [&](int32_t limit, int32_t x, int32_t y) {
        Marks m{{}, {}, kMapRows, -1};
        std::vector<int32_t> steps(kTileCount, 0);
        std::vector<std::pair<int32_t, int32_t>> queue = {{x, y}};
        steps[size_t(map.tile(x, y))] = 1;
        for (size_t i = 0; i < queue.size(); ++i) {
            const auto [tx, ty] = queue[i];
            const int32_t t = map.tile(tx, ty), step = steps[size_t(t)];
            block(m, tx, ty);
            if (step > limit) break;
            m.refresh[size_t(t)] = 2;
            if (world_map.logic_layer[size_t(t)] & LOGIC_OFF_MAP) continue;
            for (const DirOffset d : DIR_OFFSETS) {
                const int32_t nx = tx + d.dx, ny = ty + d.dy, n = map.tile(nx, ny);
                if (steps[size_t(n)] != 0 || (world_map.logic_layer[size_t(n)] & LOGIC_OFF_MAP))
                    continue;
                steps[size_t(n)] = step + 1;
                queue.push_back({nx, ny});
            }
        }
        return m;
    };
    world_map.logic_layer[size_t(map.tile(300, 205))] |= LOGIC_OFF_MAP;
    for (const int32_t limit : {7, 9}) {
        for (auto [x, y] : {std::pair{200, 200}, {199, 4}, {6, 199}, {297, 200}, {291, 200}}) {
            clear();
            map_search.mark_changed_area(limit, x, y);
            const Marks got = {world_map.refresh_mark_layer, world_map.dirty_block_map,
                               map_search.changed_min_y, map_search.changed_max_y};
            EXPECT_TRUE(got == flood(limit, x, y)) << limit << " at " << x << "," << y;
        }
    }
}

using RoutesDeathTest = RoutesTest;

TEST_F(RoutesDeathTest, ASearchInsideASearchIsCaughtButTheSideFloodsMayRun) {
    MapPainter map;
    map.update_passability();
    {
        const SearchGuard outer(map_search);
        const int32_t stamp = map_search.stamp;
        map_search.mark_changed_area(3, 200, 200);
        map_search.nth_flood_tile(5, 200, 200);
        EXPECT_EQ(map_search.stamp, stamp) << "the side context leaves the shared one alone";
        EXPECT_DEATH(map_search.search_path_to_tile(200, 200, 210, 200, 1000, 0), "");
    }
    EXPECT_TRUE(map_search.search_path_to_tile(200, 200, 210, 200, 1000, 0));
}

// A round takes its tile and knows the goal before it looks at the budget: a goal found at the
// very queue position where the budget ends is reached, one position further it is not.
TEST_F(RoutesTest, TheGroundSearchMeetsAGoalAtTheLastPositionOfItsBudget) {
    MapPainter map;
    map.update_passability();
    // From the start the neighbours queue N, NE, E ...: the east one takes position 3.
    EXPECT_TRUE(map_search.search_ground_path_to_tile(200, 200, 201, 200, 3));
    EXPECT_FALSE(map_search.search_ground_path_to_tile(200, 200, 201, 200, 2));
}

TEST_F(RoutesDeathTest, LocalOnlyCodeNeverRebuildsMoveFlagsInANetworkGame) {
    MapPainter map;
    map.update_passability();
    map_search.break_one_way_step(map.tile(200, 200), 200);
    EXPECT_EQ(map_search.one_way_breaks, 1);
    net_session.net_mode = NET_MODE_NETWORK;
    {
        const LocalOnly interface;
        EXPECT_DEATH(map_search.break_one_way_step(map.tile(200, 200), 200), "");
    }
    net_session.net_mode = NET_MODE_SINGLE;
}

}  // namespace
