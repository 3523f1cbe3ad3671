#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "engine/sound/fx_manager.h"
#include "platform/clock.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/ui/selection_fixture.h"
#include "ui/game_views.h"
#include "ui/map_view.h"
#include "ui/minimap_input.h"
#include "ui/panel_commands.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace orders_test {

namespace {

int32_t tile_at(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

// Two players' troops on open ground, with a river from x 240 to 243 that no one can cross.
class OrderTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        MapPainter map(400);
        map.fill(240, 0, 243, 399, '~').update_passability();
        players.game_state.team_of_player[2] = 2;
    }
    // A finished structure standing on the tile (x, y).
    static int32_t structure(int32_t row, int32_t owner, int32_t type, int32_t x, int32_t y) {
        finished_structure_at(row, type, owner, x, y);
        world_map.structure_layer[size_t(tile_at(x, y))] = int16_t(row);
        return row;
    }
    // A footprint of the side whose tiles no one walks on, as a tower's or a wall's are.
    static int32_t wall_in(int32_t row, int32_t side) {
        Structure& s = structure_table.rows[size_t(row)];
        s.size = side;
        for (int32_t dy = 0; dy < side; ++dy)
            for (int32_t dx = 0; dx < side; ++dx)
                world_map.region_layer[size_t(tile_at(s.tile_x + dx, s.tile_y + dy))] = 0;
        return row;
    }
    static OrderTarget ground(int32_t x, int32_t y) { return {0, 0, tile_at(x, y), x, y, 0}; }
    // Selects the rows, shares them as the local player's tribe and lets the tribe form.
    static void troops(std::span<const int32_t> rows) {
        clear_selection();
        for (const int32_t r : rows)
            chimp_table[r].selected = 1;
        chimp_selection.selection_count = int32_t(rows.size());
        share_whole_selection();
        net_session.run_due_chores();
        count_selection_by_type();
        spoken.clear();
        service_calls.clear();
    }
    static void troops(std::initializer_list<int32_t> rows) {
        troops(std::span<const int32_t>(rows.begin(), rows.size()));
    }
};

// What a click over each kind of thing would do, for each kind of selection.
TEST_F(OrderTest, EvaluationByTargetAndSelection) {
    const int32_t near_enemy = add(CHIMP_SPEARMAN, 2, 0, 0, 210, 210);
    const int32_t far_enemy = add(CHIMP_SPEARMAN, 2, 0, 0, 200, 258);
    const int32_t over_river = add(CHIMP_SPEARMAN, 2, 0, 0, 250, 200);
    const int32_t enemy_hall = structure(5, 2, 32, 215, 200);
    const int32_t own_keep = structure(6, 1, 41, 190, 190);
    world_map.logic_layer[size_t(tile_at(230, 230))] |= LOGIC_WALL;
    world_map.owner_layer[size_t(tile_at(230, 230))] = 2;

    const OrderTarget at_near{near_enemy, 0, tile_at(210, 210), 210, 210, 0};
    const OrderTarget at_far{far_enemy, 0, tile_at(200, 258), 200, 258, 0};
    const OrderTarget at_river{over_river, 0, tile_at(250, 200), 250, 200, 0};
    const OrderTarget at_hall{0, enemy_hall, tile_at(215, 200), 215, 200, 0};
    const OrderTarget at_keep{0, own_keep, tile_at(190, 190), 190, 190, 0};
    const OrderTarget at_wall{0, 0, tile_at(230, 230), 230, 230, 1};
    const OrderTarget nothing{};
    const OrderTarget open = ground(220, 220), cut_off = ground(250, 220);

    struct Case {
        const char* what;
        int32_t type;
        OrderTarget target;
        int32_t pending, result;
    };
    const Case cases[] = {
        {"archers at a near enemy", CHIMP_ARCHER, at_near, PENDING_ATTACK_CHIMP, 2},
        {"archers at an enemy out of bow range walk there", CHIMP_ARCHER, at_far, PENDING_MOVE, 2},
        {"spearmen chase an enemy they can reach", CHIMP_SPEARMAN, at_far, PENDING_ATTACK_CHIMP, 2},
        {"spearmen at an enemy over the river", CHIMP_SPEARMAN, at_river, PENDING_NO_ROUTE, 4},
        {"archers shoot over the river", CHIMP_ARCHER, at_river, PENDING_ATTACK_CHIMP, 2},
        {"spearmen at an enemy building", CHIMP_SPEARMAN, at_hall, PENDING_ATTACK_STRUCTURE, 2},
        {"spearmen at their own keep walk", CHIMP_SPEARMAN, at_keep, PENDING_MOVE, 2},
        {"spearmen on open ground", CHIMP_SPEARMAN, open, PENDING_MOVE, 2},
        {"spearmen across the river", CHIMP_SPEARMAN, cut_off, PENDING_NO_ROUTE, 4},
        {"laddermen at an enemy wall", CHIMP_LADDERMAN, at_wall, PENDING_LADDERS, 2},
        {"spearmen at a covered tile", CHIMP_SPEARMAN,
         OrderTarget{0, 0, tile_at(221, 221), 221, 221, 1}, PENDING_BLOCKED, 4},
        {"anyone off the map", CHIMP_SPEARMAN, nothing, PENDING_BLOCKED, 4},
        {"the lord on open ground", CHIMP_LORD, open, PENDING_BLOCKED, 4},
        {"the lord into his keep", CHIMP_LORD, at_keep, PENDING_MOVE, 2},
        {"the lord at a near enemy", CHIMP_LORD, at_near, PENDING_ATTACK_CHIMP, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t own = add(c.type, 1, 0, 0, 200, 200);
        troops({own});
        evaluate_order(c.target);
        EXPECT_EQ(map_input.pending_order, c.pending);
        EXPECT_EQ(map_input.result, c.result);
        // The chimp stays on the map, out of every selection.
        chimp_table[own].selected = 0;
        chimp_table[own].player = 3;
    }
    // During the peace time of a network game nothing is attacked: the archers walk instead.
    net_session.net_mode = NET_MODE_NETWORK;
    players.game_state.peace_countdown = 100;
    troops({add(CHIMP_ARCHER, 1, 0, 0, 200, 200)});
    evaluate_order(at_near);
    EXPECT_EQ(map_input.pending_order, PENDING_MOVE);
}

// An enemy wall on open ground: heavy troops and siege towers attack it, troops that may walk up
// to it do not, and shields never do.
TEST_F(OrderTest, WhoAttacksAWallThatCanBeWalkedTo) {
    for (int32_t x = 229; x <= 231; ++x) {
        world_map.logic_layer[size_t(tile_at(x, 230))] |= LOGIC_WALL;
        world_map.owner_layer[size_t(tile_at(x, 230))] = 2;
    }
    const OrderTarget at_wall{0, 0, tile_at(230, 230), 230, 230, 0};
    struct Case {
        int32_t type;
        bool attacks;
    };
    for (const Case c :
         {Case{CHIMP_KNIGHT, true}, Case{CHIMP_SIEGE_TOWER, true}, Case{CHIMP_SPEARMAN, false},
          Case{CHIMP_SWORDSMAN, false}, Case{CHIMP_PORTABLE_SHIELD, false}}) {
        SCOPED_TRACE(c.type);
        const int32_t own = add(c.type, 1, 0, 0, 200, 200);
        troops({own});
        evaluate_order(at_wall);
        EXPECT_EQ(map_input.pending_order == PENDING_ATTACK_WALL, c.attacks);
        chimp_table[own].selected = 0;
        chimp_table[own].player = 3;
    }
    // A siege tower finds no side to dock at a lone wall tile.
    world_map.logic_layer[size_t(tile_at(235, 235))] |= LOGIC_WALL;
    world_map.owner_layer[size_t(tile_at(235, 235))] = 2;
    troops({add(CHIMP_SIEGE_TOWER, 1, 0, 0, 200, 200)});
    evaluate_order({0, 0, tile_at(235, 235), 235, 235, 0});
    EXPECT_EQ(map_input.pending_order, PENDING_BLOCKED);
    // The player's own wall is never attacked (the layer holds the player less one).
    world_map.owner_layer[size_t(tile_at(230, 230))] = 0;
    troops({add(CHIMP_KNIGHT, 1, 0, 0, 200, 200)});
    evaluate_order(at_wall);
    EXPECT_NE(map_input.pending_order, PENDING_ATTACK_WALL);
}

// A tower takes men while it has room: its places are its side squared (five on the smallest),
// and only the types that climb towers count against the places left.
TEST_F(OrderTest, ATowerWithoutRoomTurnsTheTroopsAway) {
    const int32_t tower = structure(7, 1, 75, 220, 220), small = structure(8, 1, 74, 230, 220);
    structure_table.rows[7].size = 4;
    structure_table.rows[8].size = 3;
    const auto stand_on = [](int32_t x0, int32_t y0, int32_t side, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            add(CHIMP_ARCHER, 1, 0, 0, x0 + i % side, y0 + i / side);
    };
    struct Case {
        const char* what;
        int32_t tower_row, x, y, side, standing, archers, knights;
        bool overfills;
    };
    const Case cases[] = {
        {"fewer than half its places taken", tower, 220, 220, 4, 7, 40, 0, false},
        {"every place taken", tower, 220, 220, 4, 16, 1, 0, true},
        {"room for twice the climbers", tower, 220, 220, 4, 12, 8, 0, false},
        {"too little room for the climbers", tower, 220, 220, 4, 12, 9, 0, true},
        {"knights do not climb", tower, 220, 220, 4, 12, 1, 30, false},
        {"the small tower holds five", small, 230, 220, 3, 5, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stand_on(c.x, c.y, c.side, c.standing);
        chimp_selection.selected_type_counts = {};
        chimp_selection.selected_type_counts[0] = c.archers;
        chimp_selection.selected_type_counts[6] = c.knights;
        EXPECT_EQ(selection_overfills_tower(tile_at(c.x, c.y)), c.overfills);
        for (int32_t r = 1; r < chimp_table.row_limit; ++r)
            if (chimp_table[r].player == 1) chimp_table.remove_chimp(r);
    }
    // A full tower is no place to send anyone.
    stand_on(220, 220, 4, 16);
    troops({add(CHIMP_SPEARMAN, 1, 0, 0, 200, 200)});
    evaluate_order({0, tower, tile_at(220, 220), 220, 220, 0});
    EXPECT_EQ(map_input.pending_order, PENDING_NO_ROUTE);
}

// The lord sent at a keep he cannot step onto goes to his home tile instead.
TEST_F(OrderTest, TheLordSentAtHisKeepGoesHome) {
    const int32_t keep = structure(6, 1, 40, 190, 190);
    world_map.region_layer[size_t(tile_at(191, 191))] = 0;
    players[1].key_structures[8] = {6, 195, 196, tile_at(195, 196), 0, {}};
    troops({add(CHIMP_LORD, 1, 0, 0, 200, 200)});
    service_calls.clear();
    evaluate_order({0, keep, tile_at(191, 191), 191, 191, 0});
    EXPECT_EQ(map_input.pending_order, PENDING_MOVE);
    EXPECT_EQ(map_input.result, 2);
    issue_pending_order(false);
    net_session.run_due_chores();
    const int32_t tribe = chimp_selection.current_tribe;
    EXPECT_EQ(calls_named("apply_tribe_move_order"),
              (std::vector<ServiceCall>{{"apply_tribe_move_order", {tribe, 195, 196, 0, 1}}}));
}

// The jobs of diggers, archers at ditches, engineers and engine crews, and the order modes of
// engineers and special shots.
class JobOrderTest : public OrderTest {
protected:
    void SetUp() override {
        OrderTest::SetUp();
        // An own moat site to dig at (210, 205), another side's dug moat at (212, 205).
        world_map.add_moat_site(1, 210, 205, 0);
        world_map.logic_layer[size_t(tile_at(210, 205))] |= LOGIC_MOAT_SITE;
        world_map.add_moat_site(2, 212, 205, 1);
        world_map.logic_layer[size_t(tile_at(212, 205))] |= LOGIC_MOAT;
        // An own pitch ditch at (205, 210), and a brazier burning beside the troops.
        ditch = world_map.add_pitch_ditch(1, 205, 210);
        Fly& brazier = fly_table.rows[size_t(kReservedFlyRows + 1)];
        brazier.state = FLY_STATE_ACTIVE;
        brazier.type = FLY_BRAZIER;
        brazier.tile_x = 201;
        brazier.tile_y = 200;
    }
    void TearDown() override {
        fly_table.rows[size_t(kReservedFlyRows + 1)] = {};
        world_map.clear_moat_sites();
        world_map.clear_pitch_ditches();
        OrderTest::TearDown();
    }
    OrderTarget moat_site() const {
        OrderTarget t = ground(210, 205);
        t.moat_site = 1;
        return t;
    }
    OrderTarget dug_moat() const {
        OrderTarget t = ground(212, 205);
        t.moat = 1;
        return t;
    }
    OrderTarget pitch() const {
        OrderTarget t = ground(205, 210);
        t.pitch_ditch = ditch;
        return t;
    }
    // An engine of the player with `crew` men on it, each a chimp of its own row.
    static int32_t engine(int32_t type, int32_t player, int32_t crew, int32_t x, int32_t y) {
        const int32_t e = add(type, player, 300, 300, x, y);
        for (int32_t i = 0; i < crew; ++i) {
            const int32_t man = add(CHIMP_ENGINEER, player, 0, 0, x, y);
            chimp_table[man].selected = 0;
            chimp_table[e].crew_rows[size_t(i)] = int16_t(man);
        }
        chimp_table[e].crew = int16_t(crew);
        return e;
    }
    int32_t ditch = 0;
};

TEST_F(JobOrderTest, EvaluationOfJobsByTargetAndSelection) {
    const int32_t empty_catapult = engine(CHIMP_CATAPULT, 1, 0, 215, 215);
    const int32_t manned_catapult = engine(CHIMP_CATAPULT, 1, 2, 216, 215);
    const int32_t enemy_ram = engine(CHIMP_BATTERING_RAM, 2, 0, 218, 215);
    const int32_t smelter = structure(7, 1, 28, 220, 200);
    OrderTarget at_empty = ground(215, 215), at_manned = ground(216, 215);
    at_empty.own_engine = empty_catapult;
    at_manned.own_engine = manned_catapult;
    const OrderTarget at_enemy_ram{enemy_ram, 0, tile_at(218, 215), 218, 215, 0};
    const OrderTarget at_smelter{0, smelter, tile_at(220, 200), 220, 200, 0};
    OrderTarget ditch_far = pitch();

    struct Case {
        const char* what;
        int32_t type;
        int32_t mode;
        OrderTarget target;
        int32_t pending, result, hover;
        int32_t minimap = 0;
    };
    const Case cases[] = {
        {"spearmen dig their own site", CHIMP_SPEARMAN, ORDER_MODE_NORMAL, moat_site(),
         PENDING_MOAT, 1, 0},
        {"spearmen fill the other side's moat", CHIMP_SPEARMAN, ORDER_MODE_NORMAL, dug_moat(),
         PENDING_MOAT, 1, 0},
        {"knights do not dig: they walk", CHIMP_KNIGHT, ORDER_MODE_NORMAL, moat_site(),
         PENDING_MOVE, 2, 0},
        {"the lord does not dig", CHIMP_LORD, ORDER_MODE_NORMAL, moat_site(), PENDING_BLOCKED, 4,
         0},
        {"archers by a brazier set the ditch alight", CHIMP_ARCHER, ORDER_MODE_NORMAL, pitch(),
         PENDING_IGNITE_DITCH, 2, 0},
        {"spearmen walk onto the ditch", CHIMP_SPEARMAN, ORDER_MODE_NORMAL, pitch(), PENDING_MOVE,
         2, 0},
        {"engineers man an empty engine", CHIMP_ENGINEER, ORDER_MODE_NORMAL, at_empty,
         PENDING_MAN_ENGINE, -1, HOVER_MARK_MAN},
        {"spearmen cannot man it: they walk", CHIMP_SPEARMAN, ORDER_MODE_NORMAL, at_empty,
         PENDING_MOVE, 2, 0},
        {"a manned engine's crew may be sent off", CHIMP_SPEARMAN, ORDER_MODE_NORMAL, at_manned,
         PENDING_RELEASE_CREW, -1, HOVER_MARK_RELEASE},
        {"engineers take an enemy's empty ram", CHIMP_ENGINEER, ORDER_MODE_NORMAL, at_enemy_ram,
         PENDING_MAN_ENGINE, -1, HOVER_MARK_MAN},
        {"engineers go to work the oil smelter", CHIMP_ENGINEER, ORDER_MODE_NORMAL, at_smelter,
         PENDING_ENGINEER_STRUCTURE, -1, HOVER_MARK_MAN},
        {"spearmen at their own smelter walk", CHIMP_SPEARMAN, ORDER_MODE_NORMAL, at_smelter,
         PENDING_MOVE, 2, 0},
        {"an engineer with a job points", CHIMP_ENGINEER, ORDER_MODE_ENGINEER, ground(205, 205),
         PENDING_ENGINEER_POINT, -1, 0},
        {"an engineer cannot point at his own tile", CHIMP_ENGINEER, ORDER_MODE_ENGINEER,
         ground(200, 200), PENDING_BLOCKED, 4, 0},
        {"a special shot within the catapult's reach", CHIMP_CATAPULT, ORDER_MODE_SPECIAL_SHOT,
         ground(250, 250), PENDING_MOVE, 2, 0},
        {"a special shot beyond it", CHIMP_CATAPULT, ORDER_MODE_SPECIAL_SHOT, ground(200, 290),
         PENDING_BLOCKED, 4, 0},
        // Through the minimap no engine or structure is pointed at: the troops walk there.
        {"on the minimap engineers walk to the engine", CHIMP_ENGINEER, ORDER_MODE_NORMAL, at_empty,
         PENDING_MOVE, 2, 0, 1},
        {"on the minimap the crew is not sent off", CHIMP_SPEARMAN, ORDER_MODE_NORMAL, at_manned,
         PENDING_MOVE, 2, 0, 1},
        {"on the minimap engineers walk to the smelter", CHIMP_ENGINEER, ORDER_MODE_NORMAL,
         at_smelter, PENDING_MOVE, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t own = add(c.type, 1, 0, 0, 200, 200);
        // Only an engineer busy with his own pot points.
        chimp_table[own].engineer_task = c.mode == ORDER_MODE_ENGINEER ? 1 : 0;
        troops({own});
        chimp_selection.order_mode = c.mode;
        map_input.minimap_ordering = c.minimap;
        evaluate_order(c.target);
        map_input.minimap_ordering = 0;
        EXPECT_EQ(map_input.pending_order, c.pending);
        EXPECT_EQ(map_input.result, c.result);
        EXPECT_EQ(map_input.hover_mark, c.hover);
        chimp_selection.order_mode = ORDER_MODE_NORMAL;
        chimp_table[own].selected = 0;
        chimp_table[own].player = 3;
    }
    // Far from the brazier the archers only walk to the ditch.
    fly_table.rows[size_t(kReservedFlyRows + 1)].tile_x = 180;
    troops({add(CHIMP_ARCHER, 1, 0, 0, 200, 200)});
    evaluate_order(ditch_far);
    EXPECT_EQ(map_input.pending_order, PENDING_MOVE);
}

// How far each type reaches with each kind of order: against men, buildings, gates, wall tiles and
// (in the area mode) bare ground. Every target stands across the river, so no one walks there
// instead; a reach of -1 is never, tried at the first tile across.
TEST_F(OrderTest, TheReachOfEachTypeByTargetAndOrderMode) {
    enum Target { MAN, HALL, GATE, WALL, POINT };
    constexpr int32_t N = ORDER_MODE_NORMAL, A = ORDER_MODE_AREA;
    // The columns of the table below.
    constexpr std::pair<Target, int32_t> kColumns[] = {{MAN, N},  {HALL, N}, {GATE, N}, {GATE, A},
                                                       {WALL, N}, {WALL, A}, {POINT, A}};
    const struct {
        int32_t type;
        std::array<int32_t, 7> reach;  // tiles, -1 never
    } rows[] = {
        // man, hall, gate, gate in the area mode, wall, wall in the area mode, ground point
        {CHIMP_SLINGER, {22, 22, -1, 22, -1, 22, -1}},
        {CHIMP_GRENADIER, {11, 11, -1, 11, -1, 11, -1}},
        {CHIMP_ARCHER, {54, 54, -1, 54, -1, 54, 54}},
        {CHIMP_CATAPULT, {75, 75, -1, -1, 75, 75, 75}},
        {CHIMP_BALLISTA, {85, 85, -1, -1, -1, -1, 85}},
        {CHIMP_ARAB_BALLISTA, {54, 54, -1, -1, -1, -1, 54}},
    };
    struct Case {
        int32_t type;
        Target target;
        int32_t mode;
        int32_t reach;
    };
    std::vector<Case> cases;
    for (const auto& r : rows)
        for (size_t i = 0; i < r.reach.size(); ++i)
            cases.push_back({r.type, kColumns[i].first, kColumns[i].second, r.reach[i]});
    constexpr int32_t kFrom = 235, kRow = 200, kAcross = 244;
    int32_t next_structure = 20;
    for (const Case& c : cases) {
        for (const int32_t d : c.reach < 0 ? std::vector<int32_t>{kAcross - kFrom}
                                           : std::vector<int32_t>{c.reach, c.reach + 1}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " target " << c.target
                                            << " mode " << c.mode << " distance " << d);
            const int32_t x = kFrom + d;
            OrderTarget t = ground(x, kRow);
            int32_t attack = PENDING_ATTACK_STRUCTURE;
            if (c.target == MAN) {
                t.enemy_chimp = add(CHIMP_SPEARMAN, 2, 0, 0, x, kRow);
                attack = PENDING_ATTACK_CHIMP;
            } else if (c.target == HALL || c.target == GATE) {
                t.structure = structure(next_structure++, 2, c.target == GATE ? 46 : 32, x, kRow);
            } else if (c.target == WALL) {
                world_map.logic_layer[size_t(t.tile)] |= LOGIC_WALL;
                world_map.owner_layer[size_t(t.tile)] = 1;  // player 2's
                attack = PENDING_ATTACK_WALL;
            } else {
                attack = PENDING_MOVE;
            }
            const int32_t own = add(c.type, 1, 0, 0, kFrom, kRow);
            troops({own});
            chimp_selection.order_mode = c.mode;
            evaluate_order(t);
            const bool reaches = c.reach >= 0 && d <= c.reach;
            EXPECT_EQ(map_input.pending_order == attack && map_input.result == 2, reaches)
                << "pending " << map_input.pending_order;
            chimp_selection.order_mode = ORDER_MODE_NORMAL;
            chimp_table[own].selected = 0;
            chimp_table[own].player = 3;
            if (t.enemy_chimp) chimp_table[t.enemy_chimp].player = 3;
            world_map.logic_layer[size_t(t.tile)] &= ~uint32_t(LOGIC_WALL);
            if (t.structure) structure_table.rows[size_t(t.structure)].state = 0;
        }
    }
}

// Whether troops go for a building at all: siege shooters go for anything; others for a gate or
// tower they cannot walk into and any building that takes damage; troops kept off the walls for
// any building that takes damage. A killing pit is never a target, and assassins climb into a
// gate they can get to. Hand-to-hand fighters must reach a tile beside it.
TEST_F(OrderTest, TroopsGoForABuildingThatStandsInTheirWay) {
    const int32_t ditch = structure(5, 2, 68, 215, 210);
    const int32_t tower = wall_in(structure(6, 2, 75, 215, 200), 4);
    const int32_t gate = structure(7, 2, 46, 225, 200);
    structure_table.rows[size_t(gate)].size = 5;
    const int32_t pit = structure(8, 2, 67, 210, 215);
    struct Case {
        const char* what;
        std::vector<int32_t> types;
        int32_t structure;
        bool attacked;
    };
    const Case cases[] = {
        {"archers alone at a ditch", {CHIMP_ARCHER}, ditch, false},
        {"archers with a catapult at a ditch", {CHIMP_ARCHER, CHIMP_CATAPULT}, ditch, true},
        {"spearmen at a tower they cannot enter", {CHIMP_SPEARMAN}, tower, true},
        {"a ram at the tower's side", {CHIMP_BATTERING_RAM}, tower, true},
        {"spearmen at a gate they can walk into", {CHIMP_SPEARMAN}, gate, false},
        {"knights at that gate", {CHIMP_KNIGHT}, gate, true},
        {"assassins at that gate", {CHIMP_ASSASSIN}, gate, false},
        {"assassins at the tower", {CHIMP_ASSASSIN}, tower, true},
        {"archers with a catapult at a killing pit", {CHIMP_ARCHER, CHIMP_CATAPULT}, pit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> rows;
        for (const int32_t type : c.types)
            rows.push_back(add(type, 1, 0, 0, 200, 200));
        troops(rows);
        const Structure& s = structure_table.rows[size_t(c.structure)];
        evaluate_order({0, c.structure, tile_at(s.tile_x, s.tile_y), s.tile_x, s.tile_y, 0});
        EXPECT_EQ(map_input.pending_order == PENDING_ATTACK_STRUCTURE, c.attacked)
            << "pending " << map_input.pending_order;
        for (const int32_t row : rows) {
            chimp_table[row].selected = 0;
            chimp_table[row].player = 3;
        }
    }
}

// Archers answer an attack on a pitch ditch as the ditch's lighters, in either mode; on any other
// building as attackers. A ditch takes no damage: archers go for it with a catapult among them.
TEST_F(OrderTest, AnAttackedDitchGetsTheArchersAnswerInEachMode) {
    const int32_t ditch = structure(5, 2, 68, 215, 200), hall = structure(6, 2, 32, 215, 205);
    troops({add(CHIMP_ARCHER, 1, 0, 0, 200, 200), add(CHIMP_CATAPULT, 1, 0, 0, 201, 200)});
    const int32_t tribe = chimp_selection.current_tribe;
    const struct {
        int32_t mode, structure, kind;
        std::vector<std::string> answer;
    } cases[] = {
        {ORDER_MODE_NORMAL, ditch, 9, {"ack 22 31"}},
        {ORDER_MODE_AREA, ditch, 36, {"ack 22 31"}},
        {ORDER_MODE_NORMAL, hall, 9, {"ack 22 21"}},
        {ORDER_MODE_AREA, hall, 36, {"ack 22 21"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " structure " << c.structure);
        spoken.clear();
        service_calls.clear();
        chimp_selection.order_mode = c.mode;
        const auto& s = structure_table.rows[size_t(c.structure)];
        evaluate_order({0, c.structure, tile_at(s.tile_x, s.tile_y), s.tile_x, s.tile_y, 0});
        ASSERT_EQ(map_input.pending_order, PENDING_ATTACK_STRUCTURE);
        issue_pending_order(false);
        net_session.run_due_chores();
        EXPECT_EQ(calls_named("order_tribe_args"),
                  (std::vector<ServiceCall>{
                      {"order_tribe_args", {tribe, c.kind, c.structure, s.serial, 0}}}));
        EXPECT_EQ(spoken, c.answer);
    }
}

// The way a busy engineer is turned toward the cursor depends on the view's rotation, so it goes
// out with his order rather than into him from here.
TEST_F(OrderTest, TheEngineersTurnTravelsInHisOrder) {
    const struct {
        int32_t rotation, x, y, facing;
    } cases[] = {
        {0, 210, 200, 7},                    // east
        {2, 210, 200, 5}, {0, 200, 190, 5},  // north
        {6, 200, 190, 7}, {4, 195, 206, 6},  // south-west
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "rotation " << c.rotation << " to " << c.x << "," << c.y);
        const int32_t own = add(CHIMP_ENGINEER, 1, 0, 0, 200, 200);
        chimp_table[own].engineer_task = 1;
        troops({own});
        world_map.view_rotation = c.rotation;
        chimp_selection.order_mode = chimp_selection.default_order_mode = ORDER_MODE_ENGINEER;
        evaluate_order(ground(c.x, c.y));
        issue_pending_order(false);
        net_session.run_due_chores();
        EXPECT_EQ(
            calls_named("order_tribe_args"),
            (std::vector<ServiceCall>{
                {"order_tribe_args", {chimp_selection.current_tribe, 20, c.x, c.y, c.facing}}}));
        EXPECT_EQ(chimp_table[own].facing_request, 0) << "the interface left him as he was";
        chimp_table[own].selected = 0;
        chimp_table[own].player = 3;
    }
    world_map.view_rotation = 0;
    chimp_selection.order_mode = chimp_selection.default_order_mode = ORDER_MODE_NORMAL;
}

// With towers kept for rams in a network game, only rams are sent at a tower.
TEST_F(JobOrderTest, TowersKeptForRamsTurnAwayEveryoneElse) {
    const int32_t tower = wall_in(structure(8, 2, 75, 215, 200), 4);
    const OrderTarget at_tower{0, tower, tile_at(215, 200), 215, 200, 0};
    net_session.net_mode = NET_MODE_NETWORK;
    players.game_state.wall_sparing_option = 1;
    for (const auto& [type, pending, marked] :
         {std::tuple{CHIMP_SPEARMAN, PENDING_NO_ROUTE, 1},
          {CHIMP_BATTERING_RAM, PENDING_ATTACK_STRUCTURE, 0}}) {
        SCOPED_TRACE(type);
        const int32_t own = add(type, 1, 0, 0, 200, 200);
        troops({own});
        evaluate_order(at_tower);
        EXPECT_EQ(map_input.pending_order, pending);
        EXPECT_EQ(map_input.tower_rule_mark, marked);
        chimp_table[own].selected = 0;
        chimp_table[own].player = 3;
    }
    players.game_state.wall_sparing_option = 0;
}

// Each job's release sends its order kind with its words, and the troops answer as the job asks.
TEST_F(JobOrderTest, JobReleasesSendTheirOrdersAndAnswers) {
    const int32_t empty_catapult = engine(CHIMP_CATAPULT, 1, 0, 215, 215);
    const int32_t manned_catapult = engine(CHIMP_CATAPULT, 1, 2, 216, 215);
    const int32_t smelter = structure(7, 1, 28, 220, 200);
    OrderTarget at_empty = ground(215, 215), at_manned = ground(216, 215);
    at_empty.own_engine = empty_catapult;
    at_manned.own_engine = manned_catapult;
    const OrderTarget at_smelter{0, smelter, tile_at(220, 200), 220, 200, 0};
    const int32_t ditch_serial = world_map.pitch_ditches[size_t(ditch)].serial;

    struct Case {
        const char* what;
        int32_t type;
        int32_t mode;
        OrderTarget target;
        std::vector<int32_t> words;  // after the tribe
        std::vector<std::string> answer;
    };
    const std::vector<Case> cases = {
        {"dig a moat site",
         CHIMP_SPEARMAN,
         ORDER_MODE_NORMAL,
         moat_site(),
         {6, 210, 205, 1000},
         {"ack 24 11"}},
        {"fill a dug moat",
         CHIMP_SPEARMAN,
         ORDER_MODE_NORMAL,
         dug_moat(),
         {7, 212, 205, 1000},
         {"ack 24 11"}},
        {"set the ditch alight",
         CHIMP_ARCHER,
         ORDER_MODE_NORMAL,
         pitch(),
         {34, ditch, ditch_serial, 0},
         {"ack 22 31"}},
        {"man an engine",
         CHIMP_ENGINEER,
         ORDER_MODE_NORMAL,
         at_empty,
         {16, empty_catapult, chimp_table.serial(empty_catapult), 0},
         {"speech 20"}},
        {"send the crew off",
         CHIMP_SPEARMAN,
         ORDER_MODE_NORMAL,
         at_manned,
         {17, manned_catapult, chimp_table.serial(manned_catapult), 0},
         {"speech 22"}},
        {"work the oil smelter",
         CHIMP_ENGINEER,
         ORDER_MODE_NORMAL,
         at_smelter,
         {15, smelter, 707, 0},
         {"speech 28"}},
        {"an engineer goes to a point",
         CHIMP_ENGINEER,
         ORDER_MODE_ENGINEER,
         ground(205, 206),
         {20, 205, 206, 8},
         {"speech 23"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t own = add(c.type, 1, 0, 0, 200, 200);
        chimp_table[own].engineer_task = c.mode == ORDER_MODE_ENGINEER ? 1 : 0;
        troops({own});
        const int32_t tribe = chimp_selection.current_tribe;
        chimp_selection.order_mode = chimp_selection.default_order_mode = c.mode;
        evaluate_order(c.target);
        issue_pending_order(false);
        net_session.run_due_chores();
        std::vector<int32_t> words{tribe};
        words.insert(words.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(calls_named("order_tribe_args"),
                  (std::vector<ServiceCall>{{"order_tribe_args", words}}));
        EXPECT_TRUE(calls_named("apply_tribe_move_order").empty());
        EXPECT_EQ(spoken, c.answer);
        chimp_selection.order_mode = chimp_selection.default_order_mode = ORDER_MODE_NORMAL;
        chimp_table[own].selected = 0;
        chimp_table[own].player = 3;
    }
    // Once the smelter's pot is on, the engineers say so.
    structure_table.rows[size_t(smelter)].smelter_word = 1;
    troops({add(CHIMP_ENGINEER, 1, 0, 0, 200, 200)});
    evaluate_order(at_smelter);
    issue_pending_order(false);
    EXPECT_EQ(spoken, (std::vector<std::string>{"speech 29"}));
}

// The tile under the cursor tells the moat site to dig, the other side's moat to fill and the
// ditch to light, whether it was picked on the map or on the minimap.
TEST_F(JobOrderTest, TheTargetTileCarriesItsMoatAndDitchOnTheMapAndTheMinimap) {
    struct Case {
        const char* what;
        int32_t x, y;
        int32_t moat, moat_site;
        bool ditch;
    };
    const Case cases[] = {
        {"own moat site", 210, 205, 0, 1, false},
        {"other side's dug moat", 212, 205, 1, 0, false},
        {"own pitch ditch", 205, 210, 0, 0, true},
        {"open ground", 208, 205, 0, 0, false},
    };
    // An own site that is dug already and one of the other side's sites not dug yet give nothing.
    world_map.add_moat_site(1, 214, 205, 1);
    world_map.logic_layer[size_t(tile_at(214, 205))] |= LOGIC_MOAT_SITE;
    world_map.add_moat_site(2, 216, 205, 0);
    world_map.logic_layer[size_t(tile_at(216, 205))] |= LOGIC_MOAT_SITE;
    map_view.set_view_rect(0, 0, display.width, display.height - kPanelRows);
    map_view.centre_on_xy(210, 205);
    for (const Case& c : cases) {
        map_input.minimap_ordering = 0;
        map_view.atom_tile_raw = tile_at(c.x, c.y);
        const OrderTarget on_map = order_target_under_cursor();
        // The minimap point that stands for the tile.
        int32_t mx = -1, my = -1;
        place_panel_minimap();
        minimap_window.mouse_over = 1;
        for (int32_t py = 0; py < minimap_window.height && mx < 0; ++py)
            for (int32_t px = 0; px < minimap_window.width && mx < 0; ++px) {
                int32_t tx = 0, ty = 0;
                const int32_t sx = minimap_window.screen_x + px, sy = minimap_window.screen_y + py;
                if (minimap_point_to_tile(sx, sy, tx, ty) && tx == c.x && ty == c.y)
                    mx = sx, my = sy;
            }
        ASSERT_GE(mx, 0) << c.what;
        mouse_frame(mx, my);
        place_panel_minimap();
        map_input.minimap_ordering = 1;
        const OrderTarget on_minimap = order_target_under_cursor();
        map_input.minimap_ordering = 0;
        for (const OrderTarget& t : {on_map, on_minimap}) {
            EXPECT_EQ(t.tile, tile_at(c.x, c.y)) << c.what;
            EXPECT_EQ(t.moat, c.moat) << c.what;
            EXPECT_EQ(t.moat_site, c.moat_site) << c.what;
            EXPECT_EQ(t.pitch_ditch, c.ditch ? ditch : 0) << c.what;
        }
    }
    for (int32_t x : {214, 216}) {
        map_view.atom_tile_raw = tile_at(x, 205);
        const OrderTarget t = order_target_under_cursor();
        EXPECT_EQ(t.moat + t.moat_site, 0) << x;
    }
}

// The release sends the judged order with its words, and the troops answer.
TEST_F(OrderTest, ReleasesSendTheirChoresAndTheTroopsAnswer) {
    const int32_t enemy = add(CHIMP_SPEARMAN, 2, 0, 0, 205, 200);
    const int32_t hall = structure(5, 2, 32, 215, 200);
    const int32_t a = add(CHIMP_ARCHER, 1, 0, 0, 200, 200);
    troops({a, add(CHIMP_ARCHER, 1, 0, 0, 201, 200)});
    const int32_t tribe = chimp_selection.current_tribe;
    struct Case {
        const char* what;
        OrderTarget target;
        ServiceCall sent;
        std::vector<std::string> answer;
    };
    const Case cases[] = {
        {"attack a chimp",
         {enemy, 0, tile_at(205, 200), 205, 200, 0},
         {"order_tribe_args", {tribe, 4, enemy, chimp_table.serial(enemy), 0}},
         {"ack 22 25"}},
        {"attack a building",
         {0, hall, tile_at(215, 200), 215, 200, 0},
         {"order_tribe_args", {tribe, 9, hall, 705, 0}},
         {"ack 22 21"}},
        {"walk",
         ground(220, 221),
         {"apply_tribe_move_order", {tribe, 220, 221, 0, 1}},
         {"ack 22 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spoken.clear();
        service_calls.clear();
        evaluate_order(c.target);
        issue_pending_order(false);
        net_session.run_due_chores();
        EXPECT_EQ(calls_named(c.sent.name), std::vector<ServiceCall>{c.sent});
        EXPECT_EQ(spoken, c.answer);
    }
    // The same tile again within half a second runs; later it walks.
    service_calls.clear();
    evaluate_order(ground(220, 221));
    issue_pending_order(false);
    advance_ms(500);
    issue_pending_order(false);
    net_session.run_due_chores();
    EXPECT_EQ(calls_named("apply_tribe_move_order"),
              (std::vector<ServiceCall>{{"apply_tribe_move_order", {tribe, 220, 221, 0, -127}},
                                        {"apply_tribe_move_order", {tribe, 220, 221, 0, 1}}}));
    // A tile without a route sends nothing.
    service_calls.clear();
    evaluate_order(ground(250, 250));
    issue_pending_order(false);
    net_session.run_due_chores();
    EXPECT_TRUE(calls_named("apply_tribe_move_order").empty());
}

TEST_F(OrderTest, ShiftClicksLayAWaypointRouteOfAtMostNinePoints) {
    troops({add(CHIMP_SPEARMAN, 1, 0, 0, 200, 200)});
    const int32_t tribe = chimp_selection.current_tribe;
    chimp_selection.next_waypoint = 1;
    for (int32_t i = 0; i < 11; ++i) {
        evaluate_order(ground(210 + i, 210));
        issue_pending_order(true);
    }
    net_session.run_due_chores();
    EXPECT_EQ(calls_named("apply_tribe_move_order"),
              (std::vector<ServiceCall>{{"apply_tribe_move_order", {tribe, 210, 210, -1, 1}}}));
    const auto points = calls_named("set_tribe_waypoint");
    ASSERT_EQ(points.size(), 10u);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(points[size_t(i)].args,
                  (std::vector<int32_t>{tribe, 211 + i, 210, std::min(2 + i, 9)}));
}

TEST_F(OrderTest, TheSpeakingTypeAndItsAnswerPerOrder) {
    struct Case {
        const char* what;
        std::vector<int32_t> types;
        int32_t crew, ammunition;
        void (*order)(int32_t enemy);
        std::vector<std::string> answer;
    };
    const Case cases[] = {
        {"three swordsmen and three archers speak as archers",
         {CHIMP_SWORDSMAN, CHIMP_SWORDSMAN, CHIMP_SWORDSMAN, CHIMP_ARCHER, CHIMP_ARCHER,
          CHIMP_ARCHER},
         0,
         0,
         [](int32_t e) { speak_attack_chimp_acknowledgement(0, e); },
         {"ack 22 25"}},
        {"four knights clatter before they speak",
         {CHIMP_KNIGHT, CHIMP_KNIGHT, CHIMP_KNIGHT, CHIMP_KNIGHT},
         0,
         0,
         [](int32_t e) { speak_attack_chimp_acknowledgement(0, e); },
         {"fx 88", "fx 89", "ack 28 21"}},
        {"maces against a swordsman",
         {CHIMP_MACEMAN},
         0,
         0,
         [](int32_t e) {
             chimp_table[e].type = CHIMP_SWORDSMAN;
             speak_attack_chimp_acknowledgement(0, e);
         },
         {"ack 26 17"}},
        {"an unmanned catapult at a wall says nothing",
         {CHIMP_CATAPULT},
         0,
         5,
         [](int32_t) { speak_siege_acknowledgement(0); },
         {}},
        {"a manned catapult without stones",
         {CHIMP_CATAPULT},
         4,
         0,
         [](int32_t) { speak_siege_acknowledgement(0); },
         {"line 46"}},
        {"a manned catapult with stones",
         {CHIMP_CATAPULT},
         4,
         3,
         [](int32_t) { speak_siege_acknowledgement(0); },
         {"ack 39 16"}},
        {"a catapult's two men are its whole crew",
         {CHIMP_CATAPULT},
         2,
         0,
         [](int32_t) { speak_selection_acknowledgement(0); },
         {"fx 104"}},
        {"a ram with three men lacks one",
         {CHIMP_BATTERING_RAM},
         3,
         0,
         [](int32_t) { speak_selection_acknowledgement(0); },
         {"speech 11"}},
        {"disband",
         {CHIMP_PIKEMAN},
         0,
         0,
         [](int32_t) { speak_disband_acknowledgement(0); },
         {"ack 25 41"}},
        {"ladders",
         {CHIMP_LADDERMAN},
         0,
         0,
         [](int32_t) { speak_ladder_acknowledgement(0); },
         {"ack 29 36"}},
        {"a trebuchet never answers a move",
         {CHIMP_TREBUCHET},
         4,
         5,
         [](int32_t) { send_tribe_move_order(chimp_selection.current_tribe, 210, 210, 0, 1); },
         {}},
        {"a move over the river cannot be done",
         {CHIMP_SPEARMAN},
         0,
         0,
         [](int32_t) { send_tribe_move_order(chimp_selection.current_tribe, 250, 210, 0, 1); },
         {"ack 24 9"}},
        {"a long march",
         {CHIMP_SPEARMAN},
         0,
         0,
         [](int32_t) { send_tribe_move_order(chimp_selection.current_tribe, 200, 110, 0, 1); },
         {"ack 24 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chimp_table.clear();
        chimp_table.row_limit = 0;
        const int32_t enemy = add(CHIMP_SPEARMAN, 2, 0, 0, 210, 200);
        std::vector<int32_t> rows;
        for (int32_t t : c.types) {
            const int32_t r = add(t, 1, 0, 0, 200, 200);
            chimp_table[r].crew = int16_t(c.crew);
            chimp_table[r].ammunition = int16_t(c.ammunition);
            rows.push_back(r);
        }
        select({});
        for (int32_t r : rows)
            chimp_table[r].selected = 1;
        share_whole_selection();
        net_session.run_due_chores();
        spoken.clear();
        c.order(enemy);
        EXPECT_EQ(spoken, c.answer);
    }
}

// A tribe of fifteen or more makes its noise, counted over the whole tribe and not the speaking
// type alone.
TEST_F(OrderTest, ABigTribeIsFifteenMembersOfAnyType) {
    const struct {
        const char* what;
        int32_t type, count, others;
        std::vector<std::string> answer;
    } cases[] = {
        {"fourteen spearmen", CHIMP_SPEARMAN, 14, 0, {"ack 24 21"}},
        {"fourteen spearmen and a pikeman", CHIMP_SPEARMAN, 14, 1, {"ack 24 21", "fx 20"}},
        {"fifteen spearmen", CHIMP_SPEARMAN, 15, 0, {"ack 24 21", "fx 20"}},
        {"fourteen knights and a pikeman",
         CHIMP_KNIGHT,
         14,
         1,
         {"fx 88", "fx 89", "ack 28 21", "fx 250"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chimp_table.clear();
        chimp_table.row_limit = 0;
        const int32_t enemy = add(CHIMP_ARCHER, 2, 0, 0, 210, 200);
        for (int32_t i = 0; i < c.count; ++i)
            add(c.type, 1, 0, 0, 200, 200);
        for (int32_t i = 0; i < c.others; ++i)
            add(CHIMP_PIKEMAN, 1, 0, 0, 200, 200);
        for (int32_t r = 1; r < chimp_table.row_limit; ++r)
            if (chimp_table[r].player == 1) chimp_table[r].selected = 1;
        share_whole_selection();
        net_session.run_due_chores();
        spoken.clear();
        speak_attack_chimp_acknowledgement(chimp_selection.current_tribe, enemy);
        EXPECT_EQ(spoken, c.answer);
    }
}

// A selection of an engine that forms says how many of its crew are missing, by its type.
TEST_F(OrderTest, AFormingEngineSelectionCountsItsMissingCrew) {
    struct Case {
        int32_t type, crew;
        std::string answer;
    };
    const Case cases[] = {
        {CHIMP_CATAPULT, 0, "speech 14"},       {CHIMP_CATAPULT, 1, "speech 11"},
        {CHIMP_CATAPULT, 2, "ack 39 0"},        {CHIMP_TREBUCHET, 1, "speech 12"},
        {CHIMP_MANGONEL, 0, "speech 14"},       {CHIMP_BATTERING_RAM, 3, "speech 11"},
        {CHIMP_PORTABLE_SHIELD, 1, "ack 60 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " with " + std::to_string(c.crew));
        chimp_table.clear();
        chimp_table.row_limit = 0;
        const int32_t e = add(c.type, 1);
        chimp_table[e].crew = int16_t(c.crew);
        chimp_table[e].ammunition = 5;
        select({e});
        spoken.clear();
        share_whole_selection();
        net_session.run_due_chores();
        EXPECT_EQ(spoken, std::vector<std::string>{c.answer});
    }
}

// Each acknowledgement kind keeps its own turn through its spoken variants.
TEST_F(OrderTest, AnswersRoundRobinThroughTheirVariantsPerKind) {
    order_speech = default_order_speech();
    std::vector<std::string> heard;
    for (int32_t kind : {6, 6, 11, 6, 11, 6}) {
        fx_manager.play_chimp_ack_speech(CHIMP_ARCHER, kind);
        heard.push_back(fx_manager.remembered_speech.substr(
            fx_manager.remembered_speech.find_last_of("\\/") + 1));
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"arch_m1.wav", "arch_m2.wav", "arch_moat1.wav",
                                               "arch_m3.wav", "arch_moat2.wav", "arch_m1.wav"}));
}

// Whether a chimp stands in front of the tile under the cursor, for each turn of the view: the
// one behind in drawing order is hidden, the one level with it or nearer is not.
TEST(DrawnInFrontOf, EachViewTurnComparesItsOwnDepth) {
    struct Case {
        int32_t rotation, cx, cy;
        bool in_front;
    };
    // The tile is (200, 200); (199, 200) lies behind it unturned and in front turned round.
    const Case cases[] = {
        {0, 201, 200, true}, {0, 199, 201, true},  {0, 199, 200, false}, {0, 200, 199, false},
        {2, 199, 200, true}, {2, 200, 199, false}, {2, 201, 200, false}, {2, 200, 201, true},
        {4, 199, 200, true}, {4, 200, 199, true},  {4, 201, 200, false}, {4, 200, 201, false},
        {6, 201, 200, true}, {6, 200, 199, true},  {6, 199, 200, false}, {6, 200, 201, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawn_in_front_of(c.cx, c.cy, 200, 200, c.rotation), c.in_front)
            << "rotation " << c.rotation << " chimp (" << c.cx << ", " << c.cy << ")";
}

// An enemy behind the wall tile under the cursor is not the target: the wall is. On open ground,
// in front of the wall or through the minimap he is.
TEST_F(OrderTest, AChimpHiddenBehindTheWallUnderTheCursorIsNotPicked) {
    const int32_t behind = add(CHIMP_SPEARMAN, 2, 100, 100, 199, 200);
    const int32_t wall = tile_at(200, 200);
    struct Case {
        const char* what;
        uint32_t logic;
        int32_t rotation, chimp_x, minimap;
        bool picked;
    };
    const Case cases[] = {
        {"behind a wall", LOGIC_WALL, 0, 199, 0, false},
        {"behind a structure", LOGIC_STRUCTURE, 0, 199, 0, false},
        {"behind open ground", 0, 0, 199, 0, true},
        {"in front of the wall", LOGIC_WALL, 0, 201, 0, true},
        {"in front once the view is turned", LOGIC_WALL, 4, 199, 0, true},
        {"through the minimap", LOGIC_WALL, 0, 199, 1, true},
    };
    for (const Case& c : cases) {
        world_map.logic_layer[size_t(wall)] = c.logic;
        world_map.view_rotation = c.rotation;
        chimp_table[behind].tile_x = int16_t(c.chimp_x);
        map_view.atom_tile_raw = wall;
        map_input.minimap_ordering = c.minimap;
        mouse_frame(110, 110);
        EXPECT_EQ(is_chimp_in_front_of_target(behind), c.picked) << c.what;
        if (!c.minimap) {
            EXPECT_EQ(order_target_under_cursor().enemy_chimp != 0, c.picked) << c.what;
        }
    }
    world_map.view_rotation = 0;
    map_input.minimap_ordering = 0;
}

// Only a selection of nothing but engineers has a busy engineer: the first one with a pot of his
// own. He, not the selection's leader, is the one who points; he looks for a target in a wider
// area and says he is busy when the selection answers.
TEST_F(OrderTest, TheBusyEngineerPointsSearchesWiderAndSaysSo) {
    struct Case {
        const char* what;
        bool first_busy, second_busy, with_spearman;
        int32_t busy;     // 1 the first engineer, 2 the second, 0 none
        int32_t pending;  // pointing at the second engineer's tile
        bool says_busy;   // the selection's leader has a task of his own
    };
    const Case cases[] = {
        {"the busy one, not the leader, points", false, true, false, 2, PENDING_BLOCKED, false},
        {"a busy leader points and says so", true, false, false, 1, PENDING_ENGINEER_POINT, true},
        {"no busy engineer: no one to turn", false, false, false, 0, PENDING_BLOCKED, false},
        {"a busy engineer among other troops", false, true, true, 0, PENDING_BLOCKED, false},
    };
    const int32_t enemy = add(CHIMP_SPEARMAN, 2, 100, 100, 210, 210);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t first = add(CHIMP_ENGINEER, 1, 300, 300, 200, 200);
        const int32_t second = add(CHIMP_ENGINEER, 1, 300, 300, 202, 200);
        chimp_table[first].engineer_task = c.first_busy ? 1 : 0;
        chimp_table[second].engineer_task = c.second_busy ? 1 : 0;
        std::vector<int32_t> rows{first, second};
        if (c.with_spearman) rows.push_back(add(CHIMP_SPEARMAN, 1, 300, 300, 201, 200));
        clear_selection();
        for (int32_t r : rows)
            chimp_table[r].selected = 1;
        chimp_selection.selection_count = int32_t(rows.size());
        share_whole_selection();
        net_session.run_due_chores();
        count_selection_by_type();
        const int32_t busy = c.busy == 1 ? first : c.busy == 2 ? second : 0;
        EXPECT_EQ(selected_busy_engineer(), busy);
        chimp_selection.order_mode = ORDER_MODE_ENGINEER;
        evaluate_order(ground(202, 200));
        EXPECT_EQ(map_input.pending_order, c.pending);
        chimp_selection.order_mode = ORDER_MODE_NORMAL;
        // An enemy 20 pixels beside the cursor is only within a busy engineer's reach.
        map_view.atom_tile_raw = tile_at(205, 205);
        mouse_frame(80, 115);
        EXPECT_EQ(order_target_under_cursor().enemy_chimp, busy ? enemy : 0);
        spoken.clear();
        speak_selection_acknowledgement(chimp_selection.current_tribe);
        EXPECT_EQ(spoken,
                  c.says_busy ? std::vector<std::string>{"speech 36"} : std::vector<std::string>{});
        for (int32_t r : rows) {
            chimp_table[r].selected = 0;
            chimp_table[r].player = 3;
        }
    }
}

// Placement reaches the tunneller's answer only through its hook, which the panel commands set.
TEST_F(OrderTest, ATunnelEntrancePlacedHereMakesTheTunnellerAnswer) {
    speak_tunneler_acknowledgement = nullptr;
    ChoreServices services{};
    install_panel_commands(services);
    ASSERT_NE(speak_tunneler_acknowledgement, nullptr);
    spoken.clear();
    speak_tunneler_acknowledgement();
    EXPECT_EQ(spoken, (std::vector<std::string>{"ack 5 39"}));
}

}  // namespace

}  // namespace orders_test
