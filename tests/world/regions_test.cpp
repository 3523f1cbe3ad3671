// Regions on painted maps, their relabelling, the link route search over gates and ladders, and
// the cached connection test.
#include <gtest/gtest.h>

#include <functional>

#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/world/world_fixture.h"

namespace {

using RegionsTest = WorldTest;

// A river down column 200 from the top ring to the bottom ring splits the map in two.
MapPainter split_by_river() {
    MapPainter map;
    // The band is two columns wide, 200 and 201, so a crossing has to cover both. The tests read
    // region labels straight after this, with no relabel call of their own.
    map.fill(200, 0, 201, 399, '~').update_passability();
    return map;
}

TEST_F(RegionsTest, ARiverSplitsTheLandAndAFordJoinsIt) {
    MapPainter map = split_by_river();
    EXPECT_NE(map.region(150, 200), map.region(250, 200));
    EXPECT_EQ(map.region(200, 200), 0) << "water has no region";
    // The count includes label 0: water holds 0 and the two banks hold one label each, which makes
    // 3.
    EXPECT_EQ(map_search.region_count, 3);
    map.fill(200, 180, 201, 180, '=').update_passability();
    EXPECT_EQ(map.region(150, 200), map.region(250, 200));
    EXPECT_EQ(map.region(150, 200), map.region(200, 180));
}

TEST_F(RegionsTest, LabellingRunsAtMostOnceEvery200CallsAndOnlyAfterAChange) {
    MapPainter map = split_by_river();
    // Building the map labels it too, so the baseline is read after that and the final check
    // counts just the one periodic relabel.
    const int32_t labelled = map_search.relabel_count;
    map.fill(200, 180, 201, 180, '=');
    // The ford is painted without update_passability, which would bring the labels up to date at
    // once. The moves are refreshed and the flag raised by hand, so the change is known while the
    // labels still lag.
    map_search.refresh_all_tile_moves();
    map_search.passability_dirty = 1;
    // Calls 1 to 199 must return 0; the call after the loop is the 200th and does the work.
    for (int32_t call = 1; call < 200; ++call)
        ASSERT_EQ(map_search.relabel_regions(0), 0) << call;
    EXPECT_NE(map.region(150, 200), map.region(250, 200)) << "not yet relabelled";
    EXPECT_EQ(map_search.relabel_regions(0), 1);
    EXPECT_EQ(map.region(150, 200), map.region(250, 200));
    // These 200 calls span a whole period, so the call that falls due is among them and must still
    // return 0, because the relabel left no change pending.
    for (int32_t call = 1; call <= 200; ++call)
        ASSERT_EQ(map_search.relabel_regions(0), 0) << "nothing changed";
    EXPECT_EQ(map_search.relabel_count, labelled + 1);
}

// Writes a link straight into its slot and returns it, so that a test can set further fields or
// damage it.
RegionLink& link(int32_t slot, int32_t kind, int32_t a, int32_t b, int32_t third, int32_t owner) {
    RegionLink& l = map_search.links[size_t(slot)];
    // Clears the whole slot first, users included, so nothing from an earlier link in it survives.
    l = {};
    l.active = l.open = 1;
    l.kind = kind;
    l.region_a = a;
    l.region_b = b;
    l.third_region = third;
    l.owner = owner;
    // The limit is one past the highest slot filled, so slot 3 needs at least 4. It is never
    // lowered here, which lets slots be filled in any order.
    map_search.link_limit = std::max(map_search.link_limit, slot + 1);
    return l;
}

TEST_F(RegionsTest, SavedLabelsAreTakenWithTheirCountsAndDamagedOnesRefused) {
    MapPainter map = split_by_river();
    // Static storage keeps an array of one label per tile off the stack.
    static std::array<int16_t, kTileCount> saved;
    saved = world_map.region_layer;
    // Labels that lag the map, as a game between two relabels holds them.
    saved[size_t(map.tile(150, 200))] = 7;
    ASSERT_TRUE(map_search.adopt_saved_regions(saved));
    EXPECT_EQ(map.region(150, 200), 7);
    // The count is the highest label plus one, 7 + 1 = 8, although labels 3 to 6 occur nowhere.
    EXPECT_EQ(map_search.region_count, 8);
    EXPECT_EQ(map_search.region_tile_counts[7], 1);
    EXPECT_EQ(map_search.passability_dirty, 1) << "the next periodic relabel catches up";
    // The two values lie just outside either end of the valid range, 0 to kMaxRegions - 1.
    for (const int16_t bad : {int16_t(-1), int16_t(kMaxRegions)}) {
        saved[size_t(map.tile(250, 200))] = bad;
        EXPECT_FALSE(map_search.adopt_saved_regions(saved)) << bad;
        EXPECT_EQ(map.region(150, 200), 7) << "the labels in place stay";
    }
}
TEST_F(RegionsTest, LinkRoutesThroughGatesAndLadders) {
    EXPECT_EQ(map_search.next_region_on_route(0, 1, 2, 1), 0) << "no links, no route";
    link(1, REGION_LINK_MAIN_GATE, 1, 2, 5, 1);
    link(2, REGION_LINK_LADDER, 2, 3, -1, 1);
    // From 3 the way to 1 needs the ladder into 2, then the gate.
    EXPECT_EQ(map_search.next_region_on_route(0, 2, 1, 1), 1);
    // The gate alone answered the last query, so the pass that adds ladders was not run.
    EXPECT_EQ(map_search.ladder_pass_ran, 0);
    // Cleared by hand so that the check below proves the next query set it.
    map_search.route_needs_ladder = 0;
    EXPECT_EQ(map_search.next_region_on_route(0, 3, 1, 1), 2);
    EXPECT_EQ(map_search.ladder_pass_ran, 1);
    EXPECT_EQ(map_search.route_needs_ladder, 1);
    EXPECT_EQ(map_search.next_region_on_route(0, 3, 1, 0), 0) << "mode 0 takes no ladders";
    EXPECT_EQ(map_search.route_needs_ladder, 0);
    // A foe's gate is not used, a shut gate by nobody.
    players.game_state.team_of_player[1] = 1;
    players.game_state.team_of_player[2] = 2;
    EXPECT_EQ(map_search.next_region_on_route(2, 2, 1, 1), 0);
    map_search.links[1].open = 0;
    EXPECT_EQ(map_search.next_region_on_route(0, 2, 1, 1), 0);
    EXPECT_EQ(map_search.region_route_exists(0, 2, 1), 0);
    // Reopened because a shut gate would cut off its third region, 5, as well.
    map_search.links[1].open = 1;
    EXPECT_NE(map_search.region_route_exists(0, 5, 2), 0) << "the gate's own region joins too";
}

TEST_F(RegionsTest, AnAllysOpenGateIsRoutableAndAFoesOnlyWhenOpenedForHim) {
    // Players 1 and 2 are allies, player 3 fights alone; player 1's gate joins regions 1 and 2.
    players.game_state.team_of_player[1] = 1;
    players.game_state.team_of_player[2] = 1;
    players.game_state.team_of_player[3] = 3;
    // The link names structure row 7, the row whose captured_by field the loop below changes.
    link(1, REGION_LINK_MAIN_GATE, 1, 2, 5, 1).structure = 7;
    struct Case {
        int32_t player;
        int32_t gate_open_for;
        int32_t want;
    };
    // Player 3 is the telling pair: refused while captured_by is 0, let through once it holds his
    // own number.
    const Case cases[] = {{1, 0, 1}, {2, 0, 1}, {3, 0, 0}, {3, 3, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
        structure_table.rows[7].captured_by = c.gate_open_for;
        // The route runs from region 2 to region 1, so a want of 1 is both the next region and a
        // plain yes, and 0 means no route.
        EXPECT_EQ(map_search.next_region_on_route(c.player, 2, 1, 1), c.want)
            << "player " << c.player << ", open for " << c.gate_open_for;
        EXPECT_EQ(map_search.region_route_exists(c.player, 2, 1) != 0, c.want != 0)
            << "player " << c.player;
    }
    // An ally's ladder is climbed; a foe's never, having no gate to be opened.
    link(2, REGION_LINK_LADDER, 2, 3, -1, 2);
    EXPECT_EQ(map_search.next_region_on_route(1, 3, 2, 1), 2);
    EXPECT_EQ(map_search.next_region_on_route(3, 3, 2, 1), 0);
}

TEST_F(RegionsTest, ALongChainOfGatesOverflowsNoQueue) {
    // 199 gates in a row, each with a region of its own: the search queues two regions a gate.
    for (int32_t slot = 1; slot < kRegionLinkSlots; ++slot)
        link(slot, REGION_LINK_MAIN_GATE, slot, slot + 1, 500 + slot, 1);
    // Each end is asked for the other, so the search must cross all 199 gates, some 398 queued
    // regions, before it can name the neighbour to enter first. The third regions start at 501,
    // clear of the chain's 1 to 200.
    EXPECT_EQ(map_search.next_region_on_route(0, 200, 1, 1), 199);
    EXPECT_EQ(map_search.next_region_on_route(0, 1, 200, 1), 2);
}

TEST_F(RegionsTest, AFiftyFirstUserIsRefused) {
    link(1, REGION_LINK_LADDER, 1, 2, -1, 1);
    // Set by hand to stand for a route search that needed its ladder pass; without it the calls
    // below would return 0 and queue nobody.
    map_search.ladder_pass_ran = 1;
    for (int32_t chimp = 1; chimp <= kLinkUsers; ++chimp)
        ASSERT_EQ(map_search.queue_chimp_on_link(1, chimp), 1);
    EXPECT_EQ(map_search.queue_chimp_on_link(1, 51), -1);
    // The link is still full here, so getting 0 and not -1 shows that this flag is tested before
    // the room on the link.
    map_search.ladder_pass_ran = 0;
    EXPECT_EQ(map_search.queue_chimp_on_link(1, 52), 0) << "no link was needed";
}

TEST_F(RegionsTest, TilesConnectedSearchesOncePerPairAndTick) {
    MapPainter map;
    // Wall and river leave three strips of land: west of 200, 201 to 219, and east of 221.
    map.fill(200, 0, 200, 399, '#').fill(220, 0, 221, 399, '~').update_passability();
    const int32_t west = map.tile(150, 200), east_of_wall = map.tile(210, 200);
    const int32_t east_of_river = map.tile(250, 200);
    const int32_t searches = map_search.wall_searches;
    EXPECT_TRUE(map_search.tiles_connected(west, map.tile(160, 210)));
    EXPECT_EQ(map_search.wall_searches, searches) << "one region: no search";
    EXPECT_TRUE(map_search.tiles_connected(west, east_of_wall)) << "a wall can be climbed";
    EXPECT_FALSE(map_search.tiles_connected(east_of_wall, east_of_river));
    const int32_t after = map_search.wall_searches;
    // Both pairs are asked again with their ends swapped, so the caches must hold yes and no
    // answers alike, whichever tile comes first.
    EXPECT_TRUE(map_search.tiles_connected(east_of_wall, west));
    EXPECT_FALSE(map_search.tiles_connected(east_of_river, east_of_wall));
    EXPECT_EQ(map_search.wall_searches, after) << "answered from the pair caches";
    // Clearing this flag stands in for the start of a new tick.
    map_search.pair_cache_valid = 0;
    EXPECT_FALSE(map_search.tiles_connected(east_of_river, east_of_wall));
    EXPECT_EQ(map_search.wall_searches, after + 1) << "a new tick searches again";
}

TEST_F(RegionsTest, DamagedLinksInAFileAreRefused) {
    struct Case {
        const char* what;
        void (*damage)(RegionLink&);
    };
    const Case cases[] = {
        {"chimp row", [](RegionLink& l) { l.chimp = 10000; }},
        {"user row", [](RegionLink& l) { l.users[3] = -5; }},
        {"entry tile", [](RegionLink& l) { l.entry_tile = 90000; }},
        {"kind", [](RegionLink& l) { l.kind = 12; }},
        {"region", [](RegionLink& l) { l.region_a = 1000; }},
    };
    // The lambda returns std::ref because a plain return would deduce a copy, and the damage would
    // then miss the link in the table.
    auto ladder = [] {
        RegionLink& l = link(3, REGION_LINK_LADDER, 1, 2, -1, 1);
        l.entry_x = 200, l.entry_y = 200, l.entry_tile = map_rows.tile_index(200, 200);
        return std::ref(l);
    };
    for (const Case& c : cases) {
        map_search.clear_region_links();
        ladder();
        ASSERT_TRUE(MapPainter::save(path("links.map")));
        // The undamaged link has to load first, so that the refusal below can be put down to the
        // one damaged field.
        ASSERT_EQ(MapPainter::load(path("links.map")), SectionError::none) << "sound links load";
        c.damage(ladder());
        ASSERT_TRUE(MapPainter::save(path("links.map")));
        // The damaged link is still in memory after the save. Emptying the table makes the last
        // check show that the refused load left slot 3 unfilled.
        map_search.clear_region_links();
        EXPECT_EQ(MapPainter::load(path("links.map")), SectionError::bad_values) << c.what;
        EXPECT_EQ(map_search.links[3].active, 0) << c.what;
    }
}

}  // namespace
