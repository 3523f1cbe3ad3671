// Wall lines built by the build-wall-line chore: the walk of the line, the cells it raises and
// skips, the stone it charges and the lines it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "chimps/chimp_table.h"
#include "net/chore_services.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/world/search_helpers.h"
#include "tests/world/world_fixture.h"
#include "world/veg_table.h"

namespace wall_lines_test {

namespace {

constexpr int32_t kX = 200, kY = 200;

int32_t at(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

class WallLineTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        MapPainter map;
        map.fill(150, 150, 260, 260, '.');
        for (int32_t y = 150; y <= 260; ++y)
            for (int32_t x = 150; x <= 260; ++x)
                world_map.base_height_layer[size_t(at(x, y))] = 8,
                                                         world_map.height_layer[size_t(at(x, y))] =
                                                             8;
        players[1].wall_quarters = 0;
        chore_services = default_chore_services();
    }
    // One build-wall-line chore of player 1 with `stone` and as much wood in his stores (no
    // stockpile stands here, so the stores are restocked for each line); the goods it charged.
    static int32_t line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t kind,
                        int32_t max_cells = 100, int32_t stone = 50) {
        players[1].goods[GOODS_STONE] = players[1].goods[GOODS_WOOD] = stone;
        last_wall_stone = 0;
        chore_services.place_wall_line(1, x0, y0, x1, y1, kind, max_cells);
        return last_wall_stone;
    }
    // The wall cells along the rectangle's tiles, as (x, y) pairs in row order.
    static std::vector<std::pair<int32_t, int32_t>> walls(int32_t x0, int32_t y0, int32_t x1,
                                                          int32_t y1) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                if (world_map.logic_layer[size_t(at(x, y))] & LOGIC_WALL) out.push_back({x, y});
        return out;
    }
};

TEST_F(WallLineTest, TheChoreServiceBuildsTheLineDiagonallyFirstAndChargesItsStone) {
    // Five cells at half a stone each: two stones, and half a stone carried over.
    EXPECT_EQ(line(kX, kY, kX + 4, kY + 2, BUILD_WALL), 2);
    EXPECT_EQ(players[1].wall_quarters, 2);
    EXPECT_EQ(
        walls(kX, kY, kX + 4, kY + 2),
        (std::vector<std::pair<int32_t, int32_t>>{
            {kX, kY}, {kX + 1, kY + 1}, {kX + 2, kY + 2}, {kX + 3, kY + 2}, {kX + 4, kY + 2}}));
    const size_t t = size_t(at(kX + 3, kY + 2));
    EXPECT_EQ(world_map.height_layer[t], 8 + 90);
    EXPECT_EQ(world_map.owner_layer[t] & 7, 0);  // player 1
    EXPECT_EQ(world_map.damage_layer[t], 0);
}

TEST_F(WallLineTest, HeightsAndBitsByKind) {
    struct Case {
        int32_t kind, height;
        uint32_t bits;
    };
    const Case cases[] = {
        {BUILD_WALL, 98, 0},
        {BUILD_WALL_WOODEN, 68, LOGIC_WOODEN_WALL},
    };
    int32_t y = kY;
    for (const Case& c : cases) {
        line(kX, y, kX + 3, y, c.kind);
        const uint32_t logic = world_map.logic_layer[size_t(at(kX + 1, y))];
        EXPECT_TRUE(logic & LOGIC_WALL) << c.kind;
        EXPECT_EQ(logic & LOGIC_WOODEN_WALL, c.bits) << c.kind;
        EXPECT_EQ(world_map.height_layer[size_t(at(kX + 1, y))], c.height) << c.kind;
        y += 4;
    }
    // A crenellated line needs a wall beside its start; beside the stone wall it is built, with
    // a merlon on every other cell.
    line(kX + 20, kY + 20, kX + 23, kY + 20, BUILD_WALL_CRENELLATED);
    EXPECT_TRUE(walls(kX + 20, kY + 20, kX + 23, kY + 20).empty());
    EXPECT_EQ(world_map.site_refusal, 19);
    line(kX, kY + 1, kX + 3, kY + 1, BUILD_WALL_CRENELLATED);
    EXPECT_EQ(walls(kX, kY + 1, kX + 3, kY + 1).size(), 4u);
    const uint32_t odd = world_map.logic_layer[size_t(at(kX, kY + 1))];
    const uint32_t even = world_map.logic_layer[size_t(at(kX + 1, kY + 1))];
    EXPECT_TRUE(odd & LOGIC_CRENEL);
    EXPECT_TRUE(odd & LOGIC_MERLON);
    EXPECT_FALSE(even & LOGIC_MERLON);
}

TEST_F(WallLineTest, StoneLimitsTheCellsAndStandingWallsAreSkippedFree) {
    // Stone for ten cells: a line of fifteen new cells builds eleven.
    line(kX, kY, kX + 14, kY, BUILD_WALL, 100, 5);
    EXPECT_EQ(walls(kX, kY, kX + 14, kY).size(), 11u);

    // Across an undamaged wall nothing is charged for it; a damaged cell is rebuilt and paid.
    players[1].wall_quarters = 0;
    world_map.damage_layer[size_t(at(kX + 2, kY))] = 20;
    world_map.height_layer[size_t(at(kX + 2, kY))] = 60;
    EXPECT_EQ(line(kX, kY, kX + 3, kY, BUILD_WALL), 0);
    EXPECT_EQ(world_map.height_layer[size_t(at(kX + 2, kY))], 98);
    EXPECT_EQ(world_map.damage_layer[size_t(at(kX + 2, kY))], 0);
    EXPECT_EQ(players[1].wall_quarters, 2);  // one cell paid: half a stone

    // The count the placement could afford caps the cells visited.
    line(kX, kY + 5, kX + 9, kY + 5, BUILD_WALL, 3);
    EXPECT_EQ(walls(kX, kY + 5, kX + 9, kY + 5).size(), 3u);
}

TEST_F(WallLineTest, RefusedLinesBuildNothing) {
    struct Case {
        const char* what;
        uint32_t bits;
    };
    const Case cases[] = {
        {"water", LOGIC_WATER},
        {"a building's blocked cell", LOGIC_STRUCTURE_BLOCK},
        {"dug moat", LOGIC_MOAT},
        {"small trees", LOGIC_SMALL_VEG},
    };
    for (const Case& c : cases) {
        uint32_t& logic = world_map.logic_layer[size_t(at(kX + 2, kY + 30))];
        logic |= c.bits;
        EXPECT_EQ(line(kX, kY + 30, kX + 4, kY + 30, BUILD_WALL), 0) << c.what;
        EXPECT_TRUE(walls(kX, kY + 30, kX + 4, kY + 30).empty()) << c.what;
        EXPECT_EQ(world_map.wall_line_blocked, 1) << c.what;
        logic &= ~c.bits;
    }
    // An end off the map refuses the site.
    line(0, 0, 3, 0, BUILD_WALL);
    EXPECT_EQ(world_map.site_refused, 1);
}

// In skirmish and network games a wall may stand only within the keep distance of the builder's
// keep, or within half of it of a teammate's; a cell beyond both is refused as too far from the
// keep. Single-player games have no keep test.
TEST_F(WallLineTest, InASkirmishALineStandsNearItsBuildersOrATeammatesKeep) {
    world_map.map_size = 200;
    ASSERT_EQ(world_map.keep_distance_for_map_size(), 50);
    const int32_t keep_x = 152;
    ASSERT_LE(keep_x + 51 + 26, 260);
    players.game_state.team_of_player[1] = players.game_state.team_of_player[2] = 1;
    players[1].key_structures[0] = {};
    players[1].key_structures[0].structure = 1;
    players[1].key_structures[0].x = keep_x;
    players[1].key_structures[0].y = kY;
    struct Case {
        const char* what;
        int32_t net_mode, keep_steps;  // the line's steps from the own keep
        int32_t teammate_steps;        // the teammate's keep's steps from the line, 0 none
        int32_t refusal;               // 0: built
    };
    const Case cases[] = {
        {"beside the own keep", NET_MODE_SKIRMISH_SETUP, 5, 0, 0},
        {"beyond the keep distance", NET_MODE_SKIRMISH_SETUP, 51, 0, 18},
        {"beyond it in a network game", NET_MODE_NETWORK, 51, 0, 18},
        {"beyond it, a teammate's keep 24 away", NET_MODE_SKIRMISH_SETUP, 51, 24, 0},
        {"beyond it, a teammate's keep 25 away", NET_MODE_SKIRMISH_SETUP, 51, 25, 0},
        {"beyond it, a teammate's keep 26 away", NET_MODE_SKIRMISH_SETUP, 51, 26, 18},
        {"beyond it in a single-player game", NET_MODE_SINGLE, 51, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net_session.net_mode = c.net_mode;
        const int32_t x = keep_x + c.keep_steps;
        players[2].key_structures[0] = {};
        if (c.teammate_steps) {
            players[2].key_structures[0].structure = 2;
            players[2].key_structures[0].x = x + c.teammate_steps;
            players[2].key_structures[0].y = kY;
        }
        // Across the keeps' row, so that every cell lies as far from each keep.
        line(x, kY - 2, x, kY + 2, BUILD_WALL);
        EXPECT_EQ(walls(x, kY - 2, x, kY + 2).size(), c.refusal ? 0u : 5u);
        EXPECT_EQ(world_map.wall_line_blocked, c.refusal ? 1 : 0);
        EXPECT_EQ(world_map.site_refusal, c.refusal);
        for (int32_t y = kY - 2; y <= kY + 2; ++y)
            world_map.logic_layer[size_t(at(x, y))] &= ~LOGIC_WALL;
    }
}

// Stairs lean on the highest plain wall beside their start and fall 16 a step; a step that
// would stand lower than 24 is not built.
TEST_F(WallLineTest, StairsFallSixteenAStepFromTheWallTheyLeanOn) {
    const size_t wall = size_t(at(kX, kY));
    world_map.logic_layer[wall] |= LOGIC_WALL;
    world_map.height_layer[wall] = 98;
    EXPECT_EQ(line(kX + 1, kY, kX + 9, kY, BUILD_WALL_STAIRS), 2);  // five cells, half a stone
    std::vector<int32_t> heights;
    for (int32_t x = kX + 1; x <= kX + 7; ++x)
        heights.push_back(world_map.height_layer[size_t(at(x, kY))]);
    EXPECT_EQ(heights, (std::vector<int32_t>{82, 66, 50, 34, 18, 8, 8}));
    EXPECT_TRUE(world_map.logic_layer[size_t(at(kX + 3, kY))] & LOGIC_STAIRS);
    EXPECT_EQ(walls(kX + 6, kY, kX + 9, kY).size(), 0u);
}

// A high wall drawn over a crenellated one raises it again free of charge; the crenel and
// merlon bits go.
TEST_F(WallLineTest, AHighWallOverCrenelsRaisesThemFree) {
    for (int32_t x = kX; x <= kX + 3; ++x) {
        const size_t t = size_t(at(x, kY));
        world_map.logic_layer[t] |= LOGIC_WALL | LOGIC_CRENEL | LOGIC_MERLON;
        world_map.height_layer[t] = 8 + 98;
    }
    EXPECT_EQ(line(kX, kY, kX + 3, kY, BUILD_WALL), 0);
    EXPECT_EQ(world_map.wall_line_blocked, 0);
    EXPECT_EQ(players[1].wall_quarters, 0);
    const size_t t = size_t(at(kX + 1, kY));
    EXPECT_EQ(world_map.logic_layer[t] & (LOGIC_WALL | LOGIC_CRENEL | LOGIC_MERLON), LOGIC_WALL);
    EXPECT_EQ(world_map.height_layer[t], 8 + 90);
}

// Each refusal at the edge of its radius: the line (kX..kX+4, kY) with one thing north of its
// first cell, `steps` tiles away. Units count in the open within 30 tiles in single-player games
// and 15 in skirmish and network ones; enemy walls block within 7 there only; a signpost refuses
// within the keep clearing radius plus 5 in single-player games only; enemy structures at 2, and
// in the editor enemy buildings at 7.
TEST_F(WallLineTest, RefusalsReachAsFarAsTheirRadii) {
    separate_teams();
    players.game_state.keep_clearing_radius = 10;
    players[1].key_structures[0] = {};
    players[1].key_structures[0].structure = 1;
    players[1].key_structures[0].x = kX;
    players[1].key_structures[0].y = kY + 10;
    enum Thing { UNIT, WALL, TOWER, SIGNPOST };
    struct Case {
        const char* what;
        int32_t net_mode, game_mode;
        Thing thing;
        int32_t steps, refusal;  // refusal 0: built
    };
    const int32_t single = NET_MODE_SINGLE, net = NET_MODE_SKIRMISH_SETUP;
    const int32_t play = GAME_MODE_MAP_PLAY, editor = GAME_MODE_MAP_EDITOR;
    const Case cases[] = {
        {"an enemy unit 29 away", single, play, UNIT, 29, 17},
        {"an enemy unit 30 away", single, play, UNIT, 30, 0},
        {"an enemy unit 14 away, skirmish", net, play, UNIT, 14, 17},
        {"an enemy unit 15 away, skirmish", net, play, UNIT, 15, 0},
        {"an enemy unit 3 away in the editor", single, editor, UNIT, 3, 0},
        {"an enemy wall 5 away, skirmish", net, play, WALL, 5, 19},
        {"an enemy wall 9 away, skirmish", net, play, WALL, 9, 0},
        {"an enemy wall 5 away", single, play, WALL, 5, 0},
        {"an enemy wall 5 away in the editor", single, editor, WALL, 5, 17},
        {"an enemy tower 1 away", single, play, TOWER, 1, 17},
        {"an enemy tower 3 away", single, play, TOWER, 3, 0},
        {"a signpost 14 away", single, play, SIGNPOST, 14, 21},
        {"a signpost 16 away", single, play, SIGNPOST, 16, 0},
        {"a signpost 14 away, skirmish", net, play, SIGNPOST, 14, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net_session.net_mode = c.net_mode;
        game_session.game_mode = c.game_mode;
        const int32_t y = kY - c.steps;
        const size_t t = size_t(at(kX, y));
        switch (c.thing) {
            case UNIT:
                put_chimp(30, kX, y, 2);
                chimp_table.rebuild_player_enemy_list(1);
                break;
            case WALL:
                put_wall(kX, y, 2);
                break;
            case TOWER:
                put_structure(5, kX, y, STRUCT_TOWER1, 2);
                break;
            case SIGNPOST:
                put_structure(5, kX, y, STRUCT_SIGNPOST, 0);
                break;
        }
        line(kX, kY, kX + 4, kY, BUILD_WALL);
        EXPECT_EQ(world_map.site_refusal, c.refusal);
        EXPECT_EQ(walls(kX, kY, kX + 4, kY).size(), c.refusal ? 0u : 5u);
        for (int32_t x = kX; x <= kX + 4; ++x)
            world_map.logic_layer[size_t(at(x, kY))] &= ~LOGIC_WALL;
        world_map.logic_layer[t] &= ~(LOGIC_WALL | LOGIC_STRUCTURE);
        world_map.structure_layer[t] = 0;
        world_map.chimp_head_layer[t] = 0;
        chimp_table[30].status = CHIMP_STATUS_FREE;
        chimp_table.rebuild_player_enemy_list(1);
    }
}

// Trees and the apple tree refuse a cell; shrubs, cacti and the like under a built cell go. A
// chicken on the line dies; any other chimp on open ground refuses the line.
TEST_F(WallLineTest, TreesRefuseTheCellOtherPlantsAndChickensGo) {
    for (int32_t type = 1; type <= 19; ++type) {
        SCOPED_TRACE(type);
        const int32_t y = kY - 40 + 3 * type;
        Veg& v = veg_table.rows[size_t(type)];
        v = {};
        v.state = VEG_STATE_LIVE;
        v.type = int16_t(type);
        world_map.veg_layer[size_t(at(kX + 2, y))] = int16_t(type);
        line(kX, y, kX + 4, y, BUILD_WALL);
        const bool tree = type <= 4 || type == 15;
        EXPECT_EQ(walls(kX, y, kX + 4, y).size(), tree ? 0u : 5u);
        EXPECT_EQ(v.state, tree ? VEG_STATE_LIVE : VEG_STATE_TO_REMOVE);
    }
    put_chimp(31, kX + 1, kY + 20, 1, CHIMP_CHICKEN);
    line(kX, kY + 20, kX + 4, kY + 20, BUILD_WALL);
    EXPECT_EQ(walls(kX, kY + 20, kX + 4, kY + 20).size(), 5u);
    EXPECT_EQ(chimp_table[31].status, CHIMP_STATUS_REMOVE);
    put_chimp(32, kX + 1, kY + 22, 1, CHIMP_PEASANT);
    line(kX, kY + 22, kX + 4, kY + 22, BUILD_WALL);
    EXPECT_TRUE(walls(kX, kY + 22, kX + 4, kY + 22).empty());
}

// The castle builder lays single cells; its layout stairs and ground come free.
TEST_F(WallLineTest, SingleCellsByKindAndTheirCost) {
    struct Case {
        int32_t kind, height;
        uint32_t bits;
        int32_t stone_quarters, wood_quarters;
    };
    const Case cases[] = {
        {BUILD_WALL, 90, 0, 2, 0},
        {BUILD_WALL_CRENELLATED, 98, LOGIC_CRENEL | LOGIC_MERLON, 2, 0},  // x + y odd
        {BUILD_WALL_LOW_CRENELLATED, 68, LOGIC_CRENEL | LOGIC_MERLON, 2, 0},
        {BUILD_WALL_WOODEN, 60, LOGIC_WOODEN_WALL, 0, 2},
        {181, 80, LOGIC_STAIRS, 0, 0},
        {185, 16, LOGIC_STAIRS, 0, 0},
        {186, 0, 0, 0, 0},
    };
    int32_t x = kX + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        players[1].goods[GOODS_STONE] = players[1].goods[GOODS_WOOD] = 50;
        players[1].wall_quarters = players[1].wall_wood_remainder = 0;
        world_map.place_wall_cell(1, x, kY, c.kind);
        const size_t t = size_t(at(x, kY));
        EXPECT_EQ(world_map.logic_layer[t] &
                      (LOGIC_WALL | LOGIC_CRENEL | LOGIC_MERLON | LOGIC_STAIRS | LOGIC_WOODEN_WALL),
                  LOGIC_WALL | c.bits);
        EXPECT_EQ(world_map.height_layer[t], 8 + c.height);
        EXPECT_EQ(players[1].wall_quarters, c.stone_quarters);
        EXPECT_EQ(players[1].wall_wood_remainder, c.wood_quarters);
        x += 2;
    }
    // Water refuses the cell and charges nothing.
    world_map.logic_layer[size_t(at(kX, kY + 5))] |= LOGIC_WATER;
    players[1].wall_quarters = 0;
    world_map.place_wall_cell(1, kX, kY + 5, BUILD_WALL);
    EXPECT_FALSE(world_map.logic_layer[size_t(at(kX, kY + 5))] & LOGIC_WALL);
    EXPECT_EQ(players[1].wall_quarters, 0);
}

// The local player's undo of his last line: his own slot, chores due at once, and a yard to
// take the stone from and give it back to.
class WallLineUndoTest : public WallLineTest {
protected:
    void SetUp() override {
        WallLineTest::SetUp();
        net_session.chore_latency = 0;
        ASSERT_TRUE(net_session.issue_chore(CHORE_JOIN_SESSION));
        ASSERT_EQ(net_session.local_slot, 1);
        game_session.game_mode = GAME_MODE_MAP_PLAY;  // set-up games have no undo
        for (int32_t x : {170, 173}) {
            const int32_t yard =
                structure_table.create_structure(1, x, 170, 8, STRUCT_GOODS_YARD, 2, 0, 0);
            structure_table[yard].state = STRUCT_STATE_FINISHED;
        }
        ASSERT_TRUE(structure_table.store_goods(1, GOODS_STONE, 96));
    }
    static void build(int32_t x0, int32_t x1, int32_t y = kY, int32_t kind = BUILD_WALL) {
        chore_services.place_wall_line(1, x0, y, x1, y, kind, 250);
    }
    static void undo() {
        placement_undo.send_undo();
        net_session.run_due_chores();
    }
    static int32_t stone() { return players[1].goods[GOODS_STONE]; }
    struct CellState {
        uint32_t logic;
        uint8_t height;
        int8_t damage;
        bool operator==(const CellState&) const = default;
    };
    static std::vector<CellState> cells(int32_t x0, int32_t x1, int32_t y = kY) {
        std::vector<CellState> out;
        for (int32_t x = x0; x <= x1; ++x) {
            const size_t t = size_t(at(x, y));
            out.push_back(
                {world_map.logic_layer[t], world_map.height_layer[t], world_map.damage_layer[t]});
        }
        return out;
    }
};

TEST_F(WallLineUndoTest, TakingALineBackRestoresItsCellsAndGivesBackTheStone) {
    // A battered wall cell on the line is rebuilt and paid; a standing one is skipped free.
    const auto wall = [](int32_t x, uint8_t height, int8_t damage) {
        const size_t t = size_t(at(x, kY));
        world_map.logic_layer[t] |= LOGIC_WALL | LOGIC_STAIRS;
        world_map.height_layer[t] = height;
        world_map.damage_layer[t] = damage;
    };
    wall(kX + 2, 60, 20);
    wall(kX + 4, 98, 0);
    const std::vector<CellState> before = cells(kX, kX + 6);
    build(kX, kX + 6);
    // Six cells built at half a stone each.
    EXPECT_EQ(stone(), 93);
    EXPECT_EQ(placement_undo.kind, PlacementUndo::KIND_WALL_LINE);
    EXPECT_EQ(placement_undo.cell_count, 6);
    EXPECT_EQ(placement_undo.amount, 3);
    for (int32_t i = 0; i < 10; ++i)
        placement_undo.tick();
    undo();
    EXPECT_EQ(cells(kX, kX + 6), before);
    EXPECT_EQ(stone(), 96);
    EXPECT_EQ(placement_undo.countdown, 0) << "one undo only";
    // The undo came through the chore that every machine applies; the stone is given back once.
    undo();
    EXPECT_EQ(stone(), 96);
}

// Each cell costs half a unit of the wall's own goods, a wooden wall's wood and any other's
// stone; the remainder is carried for that goods alone, and an undo gives back what was paid.
TEST_F(WallLineUndoTest, EachLineIsPaidAndGivenBackInItsOwnGoods) {
    const int32_t yard =
        structure_table.create_structure(1, 176, 170, 8, STRUCT_GOODS_YARD, 2, 0, 0);
    structure_table[yard].state = STRUCT_STATE_FINISHED;
    ASSERT_TRUE(structure_table.store_goods(1, GOODS_WOOD, 20));
    struct Case {
        const char* what;
        int32_t kind;
        int32_t stone, wood, stone_quarters, wood_quarters;  // after a line of five cells
    };
    const Case cases[] = {
        {"stone wall", BUILD_WALL, 94, 20, 2, 0},
        {"wooden wall", BUILD_WALL_WOODEN, 96, 18, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        players[1].wall_quarters = players[1].wall_wood_remainder = 0;
        build(kX, kX + 4, kY, c.kind);
        EXPECT_EQ(walls(kX, kY, kX + 4, kY).size(), 5u);
        EXPECT_EQ(stone(), c.stone);
        EXPECT_EQ(players[1].goods[GOODS_WOOD], c.wood);
        EXPECT_EQ(players[1].wall_quarters, c.stone_quarters);
        EXPECT_EQ(players[1].wall_wood_remainder, c.wood_quarters);
        undo();
        EXPECT_TRUE(walls(kX, kY, kX + 4, kY).empty());
        EXPECT_EQ(stone(), 96);
        EXPECT_EQ(players[1].goods[GOODS_WOOD], 20);
    }
}

TEST_F(WallLineUndoTest, ALongLineSavesItsFirstHundredCellsAndRefundsAllItsStone) {
    build(151, 260);  // 110 cells, 55 stone
    EXPECT_EQ(stone(), 41);
    EXPECT_EQ(placement_undo.cell_count, 100);
    undo();
    EXPECT_TRUE(walls(151, kY, 250, kY).empty());
    EXPECT_EQ(walls(151, kY, 260, kY).size(), 10u);
    EXPECT_EQ(stone(), 96);
}

TEST_F(WallLineUndoTest, CellsFromTheWireRestoreOnlyTheIssuersWallAndNoMoreStoneThanItCost) {
    build(kX, kX + 3);  // four cells, two stones
    EXPECT_EQ(stone(), 94);
    placement_undo.apply_cells = placement_undo.cells;
    // Another player's undo over these cells takes nothing down and gets nothing.
    chore_services.undo_wall_cells(2, 4, 2, 0);
    EXPECT_EQ(walls(kX, kY, kX + 3, kY).size(), 4u);
    EXPECT_EQ(players[2].goods[GOODS_STONE], 0);
    // The owner's undo claiming far more stone than the line cost gets back what it cost.
    chore_services.undo_wall_cells(1, 4, 40, 0);
    EXPECT_TRUE(walls(kX, kY, kX + 3, kY).empty());
    EXPECT_EQ(stone(), 96);
}

// An undo from the wire is taken whole or not at all: one cell that is not the issuer's wall,
// or a refund in goods the cells were not paid in, and nothing comes down or back.
TEST_F(WallLineUndoTest, AForgedUndoIsRefusedWhole) {
    const int32_t yard =
        structure_table.create_structure(1, 176, 170, 8, STRUCT_GOODS_YARD, 2, 0, 0);
    structure_table[yard].state = STRUCT_STATE_FINISHED;
    ASSERT_TRUE(structure_table.store_goods(1, GOODS_WOOD, 20));
    struct Case {
        const char* what;
        int32_t kind, wooden;
        int32_t foreign_x;  // a cell of another player's wall among the line's, 0 none
    };
    const Case cases[] = {
        {"a stone line refunded in wood", BUILD_WALL, 1, 0},
        {"a wooden line refunded in stone", BUILD_WALL_WOODEN, 0, 0},
        {"another player's cell among the line's", BUILD_WALL, 0, kX + 10},
    };
    int32_t y = kY;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        y += 2;
        build(kX, kX + 3, y, c.kind);
        placement_undo.apply_cells = placement_undo.cells;
        int32_t count = 4;
        if (c.foreign_x) {
            const size_t t = size_t(at(c.foreign_x, y));
            world_map.logic_layer[t] |= LOGIC_WALL;
            world_map.owner_layer[t] = 1;  // player 2's
            const int32_t tile = at(c.foreign_x, y);
            std::memcpy(placement_undo.apply_cells.data() + 4 * PlacementUndo::kCellBytes, &tile,
                        4);
            count = 5;
        }
        const int32_t stone = players[1].goods[GOODS_STONE], wood = players[1].goods[GOODS_WOOD];
        chore_services.undo_wall_cells(1, count, 2, c.wooden);
        EXPECT_EQ(walls(kX, y, kX + 3, y).size(), 4u);
        EXPECT_EQ(players[1].goods[GOODS_STONE], stone);
        EXPECT_EQ(players[1].goods[GOODS_WOOD], wood);
        if (c.foreign_x) {
            EXPECT_TRUE(world_map.logic_layer[size_t(at(c.foreign_x, y))] & LOGIC_WALL);
        }
    }
}

TEST_F(WallLineUndoTest, TheUndoIsForgottenOnceTheLineChangesOrTimeRunsOut) {
    struct Case {
        const char* what;
        void (*change)(int32_t y);
        int32_t ticks;
    };
    const Case cases[] = {
        {"a cell is damaged", [](int32_t y) { world_map.damage_layer[size_t(at(kX + 1, y))] = 1; },
         1},
        {"a cell is pulled down",
         [](int32_t y) { world_map.logic_layer[size_t(at(kX + 3, y))] &= ~LOGIC_WALL; }, 1},
        {"400 ticks pass", [](int32_t) {}, 400},
        {"another placement is recorded over it",
         [](int32_t) {
             placement_undo.record_chimp(chimp_table.create_chimp(1, 1, 1600, 1760, 8, 22));
         },
         0},
    };
    int32_t y = kY;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        y += 2;
        build(kX, kX + 5, y);
        c.change(y);
        for (int32_t i = 0; i < c.ticks; ++i)
            placement_undo.tick();
        const int32_t left = stone();
        placement_undo.send_undo();
        net_session.run_due_chores();
        EXPECT_EQ(stone(), left);
        EXPECT_GE(walls(kX, y, kX + 5, y).size(), 5u) << "the line stands";
    }
    // Nothing is recorded in a set-up game.
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    placement_undo.clear();
    build(kX, kX + 5, y + 2);
    EXPECT_EQ(placement_undo.countdown, 0);
}

}  // namespace

}  // namespace wall_lines_test
