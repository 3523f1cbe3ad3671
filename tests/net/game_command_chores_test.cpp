/*
 * Sends game commands through the chore queue and checks what comes out at the other end. A test
 * loads words into net_session.chore_args, issue_chore packs them into a payload, and
 * run_due_chores applies it, calling services that the fixture replaces with recorders. The
 * recorded names and arguments, the refusal counters and the global game tables then show whether
 * the command was carried out, refused or dropped. The words must be set before the issue, and
 * service_calls is cleared between issue and apply so that the calls left are those of the apply.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/chore_services.h"
#include "net/game_setup.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "structures/structure_types.h"
#include "tests/net/chore_fixture.h"
#include "world/map_search.h"

namespace {

int32_t tile_at(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

// Gives the tests a one-player game with player 1 as the issuer. The scripted results stand in for
// the rows that the real services would return: a spawned fly is row 31 and a created chimp is row
// 40. Structure 5, which many cases name with serial 77, is painted by the set-up and not by the
// tests.
class GameCommandTest : public ChoreTest {
protected:
    void SetUp() override {
        ChoreTest::SetUp();
        join_single_player();
        paint_small_game();
        service_result("spawn_fly") = 31;
        service_result("create_chimp") = 40;
    }
    // Issues the chore from the words, checks its payload size, and applies it at its turn.
    static void issue_and_apply(int32_t type, std::initializer_list<int32_t> words) {
        // Runs one chore from words to effect. Tests that must issue two chores for the same turn,
        // or change state between issue and apply, spell these steps out themselves.
        set_args(words);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with its
        // own checks.
        ASSERT_TRUE(net_session.issue_chore(type));
        EXPECT_EQ(net_session.payload_size, chore_type_info[size_t(type)].payload_size)
            << chore_type_info[size_t(type)].name;
        // Calls made while issuing are dropped here, so afterwards the list holds those of the
        // apply alone.
        service_calls.clear();
        net_session.run_due_chores();
    }
};

// One command and the service call it must lead to. The words are in the order the chore reads
// them, which is often not the order of the service's arguments; where the service takes the
// player, the expected arguments begin with the issuer, 1.
struct CommandCase {
    int32_t type;
    std::vector<int32_t> words;
    ServiceCall arrives;
    bool editor = false;  // sent in the map editor
};

// Every game command reaches its service with the values it was given, for the issuer.
TEST_F(GameCommandTest, EachCommandArrivesAtItsServiceWithItsValues) {
    // The shared target of the tile-bound cases. It lies 5 tiles west and 4 north of the keep set
    // below, well inside the reach that a power of kind 2 is held to.
    const int32_t t = tile_at(200, 201);
    // A tile-bound power lands near the issuer's keep.
    players[1].key_structures[0] = {1, 205, 205, tile_at(205, 205), 1, {}};
    // Demolishing a tile is refused unless it carries the issuer's own wall, so the target needs
    // one before CHORE_DEMOLISH_TILE runs.
    paint_wall(t, 1);
    service_result("clear_tile") = 1;
    // The product and recruit chores check the building they name. The fourth argument is the
    // serial, so the chore {9, 17, 79} matches workshop 9, and the recruit chore finds barracks
    // 12.
    paint_structure(9, 1, STRUCT_FLETCHERS_WORKSHOP, 79, 204, 200);
    paint_structure(12, 1, STRUCT_BARRACKS2, 82, 210, 200);
    // Some words change on the way. The 0x80 of the tribe move arrives as -128 because it is read
    // as a signed byte, while the plateau height 200 stays 200. A word can also choose the
    // service: object 20 goes to place_map_item but object 7 to brush_plant_veg, a last word of 3
    // or 4 undoes wall cells or a pitch ditch, and the second resupply word picks one engine or a
    // whole tribe. The tile fly chore is listed twice because it makes two calls, the second
    // recording row 31 that the first returned.
    const std::vector<CommandCase> cases = {
        {CHORE_CLEAR_SHARED_SELECTION, {7, 4}, {"clear_shared_selection", {1, 7, 4}}},
        {CHORE_CLEAR_SHARED_SELECTION, {-2, 0}, {"clear_shared_selection", {1, -2, 0}}},
        {CHORE_MOVE_TRIBE,
         {3, 205, 206, -1, 0x80},
         {"apply_tribe_move_order", {3, 205, 206, -1, -128}}},
        {CHORE_EDITOR_ERASE, {200, 201, 3}, {"brush_erase", {200, 201, 3}}, true},
        {CHORE_EDITOR_CLEAR_TERRAIN, {200, 201, 2}, {"brush_reset_terrain", {t, 2}}, true},
        {CHORE_EDITOR_RAISE_LOWER, {200, 201, 2, -1}, {"brush_height", {t, 2, -1}}, true},
        {CHORE_EDITOR_PAINT_TERRAIN,
         {200, 201, 2, 0x12345678, 5},
         {"brush_terrain_kind", {1, t, 2, 0x12345678, 5}},
         true},
        {CHORE_EDITOR_SMOOTH, {200, 201, 1, -3}, {"brush_smooth", {t, 1, -3}}, true},
        {CHORE_EDITOR_SET_HEIGHT, {200, 201, 1, 2}, {"brush_set_height", {t, 1, 2}}, true},
        {CHORE_EDITOR_SET_PLATEAU, {200, 201, 1, 200}, {"brush_plateau", {t, 1, 200}}, true},
        {CHORE_BUILD_WALL_LINE,
         {201, 202, 203, 204, 25, 6},
         {"place_wall_line", {1, 201, 202, 203, 204, 25, 6}}},
        {CHORE_EDITOR_PLACE_OBJECT, {200, 201, 20, 3}, {"place_map_item", {200, 201, 3}}, true},
        {CHORE_EDITOR_PLACE_OBJECT, {200, 201, 7, 3}, {"brush_plant_veg", {200, 201, 7}}, true},
        {CHORE_EDITOR_FLOOD, {200, 201, 50}, {"editor_flood_height", {200, 201, 50}}, true},
        {CHORE_PLACE_STRUCTURE,
         {202, 203, 52, 1, 2, 9},
         {"place_structure", {1, 202, 203, 52, 5, 2}}},
        {CHORE_DEMOLISH_STRUCTURE, {5, 50, 77}, {"refund_structure_cost", {5, 1, 50}}},
        {CHORE_RECRUIT, {22, 12}, {"recruit_troop", {1, 22, 12}}},
        {CHORE_SET_PRODUCT, {9, 17, 79}, {"set_structure_product", {1, 9, 17, 79}}},
        {CHORE_SET_TAX, {11}, {"set_player_tax_level", {1, 11}}},
        {CHORE_SET_RATIONS, {3}, {"set_player_ration_level", {1, 3}}},
        {CHORE_ORDER_TRIBE, {3, 9, 5, 77, 1}, {"order_tribe_args", {3, 9, 5, 77, 1}}},
        {CHORE_SET_RAISE_STATE, {5, 1, 77}, {"set_structure_raise_state", {1, 5, 1, 77}}},
        {CHORE_MARKET_TRADE, {1, 2}, {"market_trade", {1, 1, 2}}},
        {CHORE_DEMOLISH_TILE, {t, 50}, {"clear_tile", {1, t}}},
        {CHORE_PLACE_CHIMP,
         {1600, 1608, 16, 22},
         {"create_chimp", {1, 1, 1600, 1608, 16, 22}},
         true},
        {CHORE_TOGGLE_STRUCTURE_TYPE, {32}, {"toggle_structure_type_flag", {1, 32}}},
        {CHORE_SPAWN_ANIMALS, {200, 201, 221}, {"spawn_animal_pack", {221, 200, 201, 8}}, true},
        {CHORE_SPAWN_ANIMALS, {200, 201, 225}, {"spawn_animal_pack", {225, 200, 201, 8}}, true},
        {CHORE_SET_GATE_STATE, {5, 10, 77}, {"set_structure_gate_state", {1, 5, 10, 77}}},
        {CHORE_REPAIR_STRUCTURE, {5, 20, 30, 77}, {"repair_structure", {1, 5, 20, 30, 77}}},
        {CHORE_PLACE_TILE_FLY, {1, 1600, 1608, 5, 14, 2}, {"spawn_fly", {1, 2, 1600, 1608, 5, 14}}},
        {CHORE_PLACE_TILE_FLY, {1, 1600, 1608, 5, 14, 2}, {"record_fly", {31}}},
        {CHORE_SET_TRIBE_STANCE, {3, 2}, {"set_tribe_stance", {3, 2}}},
        {CHORE_SET_TRIBE_WAYPOINT, {3, 205, 206, 4}, {"set_tribe_waypoint", {3, 205, 206, 4}}},
        {CHORE_ADD_TO_SHARED_SELECTION, {7, 3}, {"add_chimp_to_shared_selection", {1, 7, 3}}},
        {CHORE_SHARE_TRIBE_SELECTION, {3}, {"share_tribe_selection", {1, 3}}},
        {CHORE_RELEASE_DOGS, {5, 77}, {"release_dog_cage", {1, 5, 77}}},
        {CHORE_UNDO_TILES, {10, 2, 1, 3}, {"undo_wall_cells", {1, 10, 2, 1}}},
        {CHORE_UNDO_TILES, {10, 2, 1, 4}, {"undo_pitch_ditch", {1, 10, 2}}},
        {CHORE_DESELECT_CHIMP, {8}, {"clear_shared_selection", {2, 8, 0}}},
        {CHORE_RESUPPLY_SIEGE, {7, 0}, {"resupply_siege_engine", {1, 7}}},
        {CHORE_RESUPPLY_SIEGE, {3, 1}, {"resupply_tribe_siege_engines", {1, 3}}},
        {CHORE_REMOVE_TILE_FLY, {200, 201}, {"tile_flies_near_mode1", {1, 200, 201}}},
        {CHORE_USE_POWER, {2, t, 1}, {"use_power", {1, 2, t}}},
    };
    // A trading post of the player's and wood to sell at it.
    paint_structure(30, 1, STRUCT_TRADEPOST, 79, 240, 240);
    // The sale in the market case needs a good that may be traded and stock to sell, besides the
    // trading post above.
    players.game_state.market_goods_enabled.fill(1);
    players[1].goods[GOODS_WOOD] = 20;
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(chore_type_info[size_t(c.type)].name);
        // The mode has to be right before the apply, for an editor chore is refused in a campaign
        // game.
        game_session.game_mode = c.editor ? GAME_MODE_MAP_EDITOR : GAME_MODE_COMBAT_CAMPAIGN;
        // The cases carry from one to six words, so the arguments are reset before the words of
        // this case go in.
        set_args({});
        for (size_t i = 0; i < c.words.size(); ++i)
            net_session.chore_args[i] = c.words[i];
        ASSERT_TRUE(net_session.issue_chore(c.type));
        EXPECT_EQ(net_session.payload_size, chore_type_info[size_t(c.type)].payload_size);
        service_calls.clear();
        net_session.run_due_chores();
        // The whole list is compared, so a second call of the same service fails the case too.
        // Calls of other services, such as a refund beside a demolition, are left out by the name.
        EXPECT_EQ(calls_named(c.arrives.name), std::vector<ServiceCall>{c.arrives});
        EXPECT_EQ(net_session.refusals, (decltype(net_session.refusals){}));
        // Without this reset one refused case would make every later case fail as well.
        net_session.refusals = {};
    }
}

// On a Just-build map the popup's army travels whole and the events with their amounts; the
// army the popup assembled is the one that arrives.
TEST_F(GameCommandTest, CalledArmiesAndEventsArriveOnJustBuildMaps) {
    // Called armies and events are carried out on a map with the Just-build scenario type; both
    // settings are needed before the chores below are issued.
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    scenario_saved_state.scenario_type = SCN_TYPE_JUST_BUILD;
    // A reference, not a copy: the army filled here is the very scratch record that the chore
    // sends and that is read back after the apply.
    ScenarioEvent& army = scenario.scratch_troops;
    army.init_troops();
    army.arrival.troops[4] = 50;
    army.arrival.troops[23] = 10;
    army.arrival.side = 1;
    issue_and_apply(CHORE_SEND_CALLED_ARMY, {1});
    EXPECT_EQ(calls_named("launch_scratch_invasion").size(), 1u);
    EXPECT_EQ(army.arrival.troops[4], 50);
    EXPECT_EQ(army.arrival.troops[23], 10);
    EXPECT_EQ(army.arrival.side, 1);
    // The total is the sum of the two kinds set above, 50 + 10.
    EXPECT_EQ(scenario.scratch_troop_total, 60);
    // Only the first element names its type; the others are built as the same pair. The amount 0
    // of control 133 must still lead to a call, so an empty amount is not taken as nothing to do.
    for (const auto& [control, amount] : {std::pair{146, 50}, {139, 1}, {133, 0}, {179, 10}}) {
        issue_and_apply(CHORE_CALL_EVENT, {control, amount});
        EXPECT_EQ(calls_named("carry_out_called_event"),
                  (std::vector<ServiceCall>{{"carry_out_called_event", {control, amount}}}));
    }
    EXPECT_EQ(net_session.refusals, (decltype(net_session.refusals){}));
    // Any other kind of map calls nothing.
    scenario_saved_state.scenario_type = SCN_TYPE_ECONOMIC;
    // Issuing still succeeds, as the helper asserts; it is at the apply that the event goes
    // nowhere.
    issue_and_apply(CHORE_CALL_EVENT, {146, 50});
    EXPECT_TRUE(calls_named("carry_out_called_event").empty());
}

TEST_F(GameCommandTest, PlacementValueAndTheSharedSetArriveWithTheirCommands) {
    // The last word is not among the arguments of place_structure. It reaches the placement code
    // through structure_table.placement_value, which therefore has to be written by the same
    // apply.
    issue_and_apply(CHORE_PLACE_STRUCTURE, {202, 203, 52, 1, 2, 0x1234});
    EXPECT_EQ(structure_table.placement_value, 0x1234);
    // A kind without a footprint is refused before anything is asked, charged or placed.
    net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
    // In a skirmish game a placement has a price, so an early question about money would show up
    // as a recorded call. The word 0x99 differs from the stored 0x1234, so a refused kind that
    // still wrote its value would be noticed. The kinds include 0xffff, the largest value that 16
    // bits can hold.
    for (int32_t kind : {32, 400, 0xffff}) {
        service_calls.clear();
        issue_and_apply(CHORE_PLACE_STRUCTURE, {202, 203, kind, 5, 2, 0x99});
        EXPECT_TRUE(service_calls.empty()) << kind;
        EXPECT_EQ(structure_table.placement_value, 0x1234) << kind;
    }
    net_session.net_mode = NET_MODE_SINGLE;

    chimp_table.chore_chimp_set.fill(0);
    // The set keeps one bit for each chimp, eight to a byte: chimp 7 is bit 7 of byte 0, which is
    // 0x80.
    chimp_table.chore_chimp_set[0] = 0x80;  // chimp 7
    set_args({3});
    ASSERT_TRUE(net_session.issue_chore(CHORE_SHARE_SELECTION));
    // Wiping the set after the issue proves that the payload carries it: the 0x80 found after the
    // apply can only have come from the chore. This is why the test does not use issue_and_apply
    // here.
    chimp_table.chore_chimp_set.fill(0);
    service_calls.clear();
    net_session.run_due_chores();
    EXPECT_EQ(chimp_table.chore_chimp_set[0], 0x80);
    EXPECT_EQ(calls_named("share_selection_as_tribe"),
              (std::vector<ServiceCall>{{"share_selection_as_tribe", {1, 3}}}));

    // Fills the whole record with one pattern, so that checking the last byte of apply_cells shows
    // that the record arrived to its end and not just its first cells.
    placement_undo.cells.fill(0x5A);
    issue_and_apply(CHORE_UNDO_TILES, {10, 2, 1, 3});
    EXPECT_EQ(placement_undo.apply_cells.back(), 0x5A);
    // More cells than the undo record holds is a damaged chore.
    service_calls.clear();
    // The first word is the number of cells. The 10 above is accepted, while 101 must be stopped
    // before the apply walks past the end of the record.
    issue_and_apply(CHORE_UNDO_TILES, {101, 2, 1, 3});
    EXPECT_TRUE(calls_named("undo_wall_cells").empty());
}

TEST_F(GameCommandTest, CommandsThatChangeTheStateThemselves) {
    // This chore does not act through a service; its effect is the countdown it starts at 100.
    issue_and_apply(CHORE_REPAIR_TILE_LISTS, {});
    EXPECT_EQ(tile_list_repair_countdown, 100);

    game_session.game_mode = GAME_MODE_MAP_PLAY;  // a set-up game keeps no undo
    paint_chimp(9, 1, CHIMP_MANGONEL);
    // The first word gives the kind of thing taken back, 2 for a chimp and 1 for a fly, and the
    // second its row. The row is only marked for removal by the apply, not emptied.
    issue_and_apply(CHORE_UNDO_PLACEMENT, {2, 9});
    EXPECT_EQ(chimp_table[9].status, CHIMP_STATUS_REMOVE);

    // The fly has to be active and belong to the issuer, or there would be nothing for him to take
    // back.
    fly_table.rows[30].owner = 1;
    fly_table.rows[30].state = FLY_STATE_ACTIVE;
    issue_and_apply(CHORE_UNDO_PLACEMENT, {1, 30});
    EXPECT_EQ(fly_table.rows[30].state, FLY_STATE_TO_FREE);
}

// A marker placed on open ground is stored as the gathering point of its troop kind. Placed on the
// player's own building for that kind, it clears the point to 0, 0 instead.
TEST_F(GameCommandTest, GatheringPointsAreSetAndClearedOnTheTroopsOwnBuilding) {
    paint_structure(9, 1, 9, 90, 210, 210);    // the player's barracks
    paint_structure(10, 1, 59, 91, 211, 210);  // his tunnellers' parade ground
    paint_structure(11, 2, 9, 92, 212, 210);   // another player's barracks
    // int_index counts 32-bit words from the start of the player's record, so index 2237 is read
    // at byte 4 * 2237 = 8948. It ties each marker to a fixed place in the record, which moving a
    // field would break.
    struct Case {
        int32_t marker, x, y;
        int32_t int_index;
        TilePoint16 stored;
    };
    // The order matters, because the clearing cases need a point set before them. Marker 5 stores
    // 220, 230 in the first case and clears it in the sixth. Markers 30 and 35 share word 3691, so
    // the seventh case clears what marker 35 stored. The last one lands on another player's
    // barracks, which counts as open ground, and 212, 210 is kept.
    for (const Case c : {
             Case{5, 220, 230, 2237, {220, 230}},
             Case{12, 221, 231, 3670, {221, 231}},
             Case{21, 222, 232, 3690, {222, 232}},
             Case{35, 223, 233, 3691, {223, 233}},
             Case{49, 224, 234, 3692, {224, 234}},
             Case{5, 210, 210, 2237, {0, 0}},
             Case{30, 211, 210, 3691, {0, 0}},
             Case{30, 212, 210, 3691, {212, 210}},
         }) {
        SCOPED_TRACE(c.marker);
        issue_and_apply(CHORE_SET_PLAYER_MARKER, {c.marker, c.x, c.y});
        TilePoint16 stored;
        // A point is two 16-bit numbers in one 32-bit word. Copying the bytes reads it without
        // treating the player's record as another type.
        std::memcpy(&stored, reinterpret_cast<uint8_t*>(&players[1]) + 4 * c.int_index, 4);
        EXPECT_EQ(stored.x, c.stored.x);
        EXPECT_EQ(stored.y, c.stored.y);
    }
}

TEST_F(GameCommandTest, DemolishingAGateTakesItsDrawbridgesAndRefundsEach) {
    paint_structure(12, 1, 45, 120, 225, 225);
    paint_structure(13, 1, STRUCT_DRAWBRIDGE, 130, 226, 225);
    // The recorder gives this answer to every search, and the recorded removal does not take the
    // drawbridge off the map, so the same neighbour is found again.
    service_result("find_adjacent_structure") = 13;
    issue_and_apply(CHORE_DEMOLISH_STRUCTURE, {12, 50, 120});
    // One call is for gate 12 and two are for drawbridge 13. The sound is played once, at the
    // place of the gate.
    EXPECT_EQ(calls_named("mark_structure_removed").size(), 3u);  // the recorder finds 13 twice
    EXPECT_EQ(calls_named("refund_structure_cost").size(), 3u);
    EXPECT_EQ(calls_named("play_fx_at"),
              (std::vector<ServiceCall>{{"play_fx_at", {150, 225, 225}}}));

    // A serial that no longer matches leaves the structure standing.
    service_result("find_adjacent_structure") = 0;
    // Serial 121 does not match the painted 120. The serial is what ties a chore to the building
    // that the player saw, even if the row was given to another one before the apply.
    issue_and_apply(CHORE_DEMOLISH_STRUCTURE, {12, 50, 121});
    EXPECT_TRUE(service_calls.empty());

    // Another player's drawbridge beside the gate is not the issuer's to pull down or sell.
    paint_structure(13, 2, STRUCT_DRAWBRIDGE, 130, 226, 225);
    service_result("find_adjacent_structure") = 13;
    issue_and_apply(CHORE_DEMOLISH_STRUCTURE, {12, 50, 120});
    EXPECT_EQ(calls_named("mark_structure_removed"),
              (std::vector<ServiceCall>{{"mark_structure_removed", {12}}}));
    EXPECT_EQ(calls_named("refund_structure_cost"),
              (std::vector<ServiceCall>{{"refund_structure_cost", {12, 1, 50}}}));
}

TEST_F(GameCommandTest, WallCellOnFlatGroundRefundsHalf) {
    const int32_t t = tile_at(215, 215);
    paint_wall(t, 1);
    // The recorder reports that the tile came down but leaves the map as it is, so the wall
    // painted once serves all the cases.
    service_result("clear_tile") = 1;
    struct Case {
        uint8_t height, base;
        int32_t percent, refunded;
    };
    // What counts is the height above the base. Up to 60 the wanted 50 percent is halved to 25; at
    // 61 the full 50 percent is paid. The middle and last case stand on the two sides of that
    // limit.
    for (const Case c : {Case{0, 0, 50, 25}, Case{60, 0, 50, 25}, Case{61, 0, 50, 50}}) {
        world_map.height_layer[size_t(t)] = c.height;
        world_map.base_height_layer[size_t(t)] = c.base;
        issue_and_apply(CHORE_DEMOLISH_TILE, {t, c.percent});
        EXPECT_EQ(calls_named("refund_structure_cost"),
                  (std::vector<ServiceCall>{{"refund_structure_cost", {-1, 1, c.refunded}}}));
    }
    // The moat dig mark clears its flag and never refunds.
    world_map.tile_flags16_layer[size_t(t)] = 0x0401;
    issue_and_apply(CHORE_DEMOLISH_TILE, {t, -1});
    EXPECT_EQ(world_map.tile_flags16_layer[size_t(t)], 0x0001);
    EXPECT_TRUE(calls_named("refund_structure_cost").empty());
}

TEST_F(GameCommandTest, EnginesAreNotPlacedTwiceOnATowerAndArePaidInNetworkGames) {
    paint_structure(14, 1, 74, 140, 220, 220);
    net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
    // Without the money the apply must stop after asking. The size is tested first, so an empty
    // list fails the check before its first element is read.
    service_result("can_afford") = 0;
    // Chimps are placed in units of an eighth of a tile, so tile 220 is sent as 220 * 8 = 1760,
    // which falls on the tower painted above.
    issue_and_apply(CHORE_PLACE_CHIMP, {220 * 8, 220 * 8, 0, 41});
    EXPECT_TRUE(service_calls.size() == 1 && service_calls[0].name == "can_afford");

    service_result("can_afford") = 1;
    issue_and_apply(CHORE_PLACE_CHIMP, {220 * 8, 220 * 8, 0, 41});
    EXPECT_EQ(calls_named("pay_structure_cost"),
              (std::vector<ServiceCall>{{"pay_structure_cost", {1, 86}}}));
    // The tower itself notes the engine placed on it, besides the payment.
    Structure& tower = structure_table[14];
    EXPECT_EQ(tower.tower_engine[0], 1);
    EXPECT_EQ(tower.tower_engine[1], 100);

    // The recorded create_chimp puts no engine on the tower, so the test marks it as taken by
    // hand. The second engine must then be turned away before it is made or paid.
    tower.chimp_flag = 1;  // holds an engine now
    issue_and_apply(CHORE_PLACE_CHIMP, {220 * 8, 220 * 8, 0, 61});
    EXPECT_TRUE(calls_named("create_chimp").empty());
    EXPECT_TRUE(calls_named("pay_structure_cost").empty());
}

// A power's target rules hold for the issuing player at the apply too: a tile-bound power far
// from his keep, beside an enemy keep, or with his lord dead changes nothing.
TEST_F(GameCommandTest, PowerTargetsAreCheckedAgainForTheIssuer) {
    // Gives player 2 a team of his own, so that his keep counts as an enemy's.
    players.game_state.team_of_player[2] = 2;
    players[1].key_structures[0] = {1, 200, 200, tile_at(200, 200), 1, {}};
    players[2].key_structures[0] = {2, 240, 200, tile_at(240, 200), 1, {}};
    struct Case {
        const char* what;
        int32_t kind, x, y;
        bool arrives;
    };
    // Distances are from the keep at 200, 200. Row 251 is 51 tiles away, one past the reach of 50,
    // and row 313 is 113 away, one past 112. Column 236 is 36 tiles from the own keep, so the own
    // reach allows it, but it is 4 tiles from the enemy keep and is refused for that. Kind 1 is
    // bound to no tile and works from 100, 350.
    const Case cases[] = {
        {"tile-bound power near the own keep", 2, 210, 210, true},
        {"tile-bound power past 50 tiles", 2, 200, 251, false},
        {"the long-reaching kind within 112 tiles", 3, 200, 300, true},
        {"the long-reaching kind past 112 tiles", 3, 200, 313, false},
        {"beside an enemy keep", 2, 236, 200, false},
        {"a power bound to no tile anywhere", 1, 100, 350, true},
        {"a kind without a power", 9, 210, 210, false},
        {"a negative kind", -1, 210, 210, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The power is sent as a tile index, so the apply has to work out the place again from it.
        issue_and_apply(CHORE_USE_POWER, {c.kind, tile_at(c.x, c.y), 1});
        EXPECT_EQ(calls_named("use_power").size(), c.arrives ? 1u : 0u);
    }
    // Uses kind 1, which no distance can stop, so that the dead lord is the one reason left for
    // the refusal.
    players[1].lord_killed = 1;
    issue_and_apply(CHORE_USE_POWER, {1, tile_at(210, 210), 1});
    EXPECT_TRUE(calls_named("use_power").empty());
}

// With the set-up option that lets powers follow the lords, a power may land near the player's
// live lord far from his keep, and an enemy keep shields only while its own lord stands near.
TEST_F(GameCommandTest, PowersFollowTheLordsWhenTheSetUpSaysSo) {
    players.game_state.team_of_player[2] = 2;
    players[1].key_structures[0] = {1, 200, 200, tile_at(200, 200), 1, {}};
    players[2].key_structures[0] = {2, 300, 200, tile_at(300, 200), 1, {}};
    // Makes a real row in the chimp table instead of going through the recorded service, because
    // the check looks at the lord's place and state. The player keeps the row together with its
    // serial, and both must match for the lord to be found.
    auto lord = [](int32_t player, int32_t x, int32_t y) {
        const int32_t row = chimp_table.create_chimp(player, player, x * 8, y * 8, 0, CHIMP_LORD);
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        players[player].lord_chimp = {row, chimp_table[row].serial};
        return row;
    };
    // The own lord stands 80 tiles from his keep and 20 from the enemy's. The enemy lord is 60
    // tiles from the keep he is meant to shield.
    const int32_t own_lord = lord(1, 280, 200);
    const int32_t enemy_lord = lord(2, 300, 260);
    struct Case {
        const char* what;
        int32_t follow, x, y;
        bool arrives;
    };
    // Tile 270, 205 is 70 columns from the own keep but 10 from the own lord, so the option
    // decides. Tile 290, 200 is 10 from the enemy keep and 60 rows from its lord, so the keep does
    // not shield it. Tile 295, 220 is 40 rows from that lord, which is near enough to shield.
    const Case cases[] = {
        {"beside the own lord, far from the keep, without the option", 0, 270, 205, false},
        {"beside the own lord, far from the keep", 1, 270, 205, true},
        {"far from both", 1, 200, 330, false},
        {"beside an enemy keep whose lord is away", 1, 290, 200, true},
        {"beside an enemy keep and its lord", 1, 295, 220, false},
        {"beside an enemy keep without the option", 0, 290, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        players.game_state.powers_follow_lord = c.follow;
        issue_and_apply(CHORE_USE_POWER, {2, tile_at(c.x, c.y), 1});
        EXPECT_EQ(calls_named("use_power").size(), c.arrives ? 1u : 0u);
    }
    // A lord whose row went to another chimp no longer carries the powers.
    players.game_state.powers_follow_lord = 1;
    // Raising the serial is what reusing the row for another chimp would do: the player's stored
    // serial no longer fits, and the tile that was allowed above is refused.
    ++chimp_table[own_lord].serial;
    issue_and_apply(CHORE_USE_POWER, {2, tile_at(270, 205), 1});
    EXPECT_TRUE(calls_named("use_power").empty());
    (void)enemy_lord;
    // The option lives in the global game state, so it is switched off again at the end.
    players.game_state.powers_follow_lord = 0;
}

// Two chores for one thing in one turn, as two quick clicks send them: the second finds it on its
// way out and pays nothing back.
TEST_F(GameCommandTest, ASecondChoreForTheSameThingInATurnRefundsNothing) {
    // The first chore must really change the map here. With the recorders the structure or wall
    // would still stand when the second chore is applied, and it would be paid back again.
    const ChoreServices real = default_chore_services();
    chore_services.mark_structure_removed = real.mark_structure_removed;
    chore_services.clear_tile = real.clear_tile;
    const int32_t wall = tile_at(215, 215);
    paint_wall(wall, 1);
    paint_chimp(9, 1, CHIMP_BALLISTA);
    game_session.game_mode = GAME_MODE_MAP_PLAY;  // a set-up game keeps no undo
    struct Case {
        const char* what;
        int32_t type;
        std::initializer_list<int32_t> words;
    };
    for (const Case& c : {Case{"demolish", CHORE_DEMOLISH_STRUCTURE, {5, 50, 77}},
                          Case{"demolish a wall cell", CHORE_DEMOLISH_TILE, {wall, 50}},
                          Case{"undo an engine", CHORE_UNDO_PLACEMENT, {2, 9}}}) {
        SCOPED_TRACE(c.what);
        // Both chores are issued before either is applied, so the second was accepted while the
        // thing still stood. Only the check at the apply can keep it from being refunded.
        for (int32_t i = 0; i < 2; ++i) {
            set_args(c.words);
            ASSERT_TRUE(net_session.issue_chore(c.type));
        }
        service_calls.clear();
        net_session.run_due_chores();
        // One refund for the pair, which must be that of the first chore.
        EXPECT_EQ(calls_named("refund_structure_cost").size(), 1u);
    }
}

// A wall cell is paid back only when it comes down, and only the issuer's own wall is pulled
// down: no other tile is flattened or mended by the chore.
TEST_F(GameCommandTest, DemolishingATileRefundsOnlyTheIssuersWallThatCameDown) {
    // The real clear_tile decides here whether the wall comes down, since the refund follows its
    // answer.
    chore_services.clear_tile = default_chore_services().clear_tile;
    WorldMap& w = world_map;
    struct Case {
        const char* what;
        bool wall;
        int32_t owner;
        int16_t man;
        bool comes_down;
        ChoreRefusal refusal;
    };
    // The enumerator count stands for no refusal at all. It must not be used as an index, which is
    // why the check below tests for it first.
    const ChoreRefusal none = ChoreRefusal::count;
    // The wall is asked about before the owner: a tile without one is a bad payload whoever owns
    // it, and only another player's wall is refused as not owned. A wall with a man on it is no
    // refusal, but it stays up and so earns nothing.
    const Case cases[] = {
        {"no wall", false, 1, 0, false, ChoreRefusal::bad_payload},
        {"another player's tile", false, 2, 0, false, ChoreRefusal::bad_payload},
        {"another player's wall", true, 2, 0, false, ChoreRefusal::not_owner},
        {"own wall with a man on it", true, 1, 7, false, none},
        {"own wall", true, 1, 0, true, none},
    };
    int32_t x = 240;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case moves on to the next column, from 240 to 244, so no wall, owner or damage is
        // left over from the case before.
        const size_t t = size_t(tile_at(x++, 240));
        w.base_height_layer[t] = 8;
        // The height, base and damage differ, so each shows whether the tile was touched: a wall
        // that comes down drops from 90 to its base 8 and loses its 3 points of damage.
        w.height_layer[t] = 90;
        w.damage_layer[t] = 3;
        // The layer counts owners from 0, so player 1 is stored as 0.
        w.owner_layer[t] = uint8_t(c.owner - 1);
        if (c.wall) w.logic_layer[t] |= LOGIC_WALL;
        w.chimp_head_layer[t] = c.man;
        net_session.refusals = {};
        issue_and_apply(CHORE_DEMOLISH_TILE, {int32_t(t), 50});
        EXPECT_EQ((w.logic_layer[t] & LOGIC_WALL) != 0, c.wall && !c.comes_down);
        EXPECT_EQ(w.height_layer[t], c.comes_down ? 8 : 90);
        EXPECT_EQ(w.damage_layer[t], c.comes_down ? 0 : 3);
        EXPECT_EQ(calls_named("refund_structure_cost").size(), c.comes_down ? 1u : 0u);
        auto refused = decltype(net_session.refusals){};
        if (c.refusal != none) refused[size_t(c.refusal)] = 1;
        EXPECT_EQ(net_session.refusals, refused);
    }
}

// The editor's chores are refused in a game and carried out in the editor; of the painting, a
// game takes only what its moat tools send (digging and filling at once only in the editor's
// test play).
TEST_F(GameCommandTest, EditorChoresAreTheEditorsAlone) {
    const int32_t moat = int32_t(LOGIC_MOAT);
    struct Case {
        int32_t type;
        std::vector<int32_t> words;
        const char* service;
        int32_t mode;
        bool arrives;
    };
    const int32_t game = GAME_MODE_COMBAT_CAMPAIGN, editor = GAME_MODE_MAP_EDITOR,
                  test_play = GAME_MODE_EDITOR_PLAY;
    // The list grows in steps: 11 editor chores in three modes give 33 cases, and the moat tools
    // with their brush check add 7.
    std::vector<Case> cases;
    const std::vector<std::pair<int32_t, std::vector<int32_t>>> editor_chores = {
        {CHORE_EDITOR_ERASE, {200, 201, 3}},
        {CHORE_EDITOR_CLEAR_TERRAIN, {200, 201, 2}},
        {CHORE_EDITOR_RAISE_LOWER, {200, 201, 2, 1}},
        {CHORE_EDITOR_PAINT_TERRAIN, {200, 201, 2, 0x10, 5}},
        {CHORE_EDITOR_SMOOTH, {200, 201, 1, 2}},
        {CHORE_EDITOR_SET_HEIGHT, {200, 201, 1, 2}},
        {CHORE_EDITOR_SET_PLATEAU, {200, 201, 1, 80}},
        {CHORE_EDITOR_PLACE_OBJECT, {200, 201, 7, 0}},
        {CHORE_EDITOR_FLOOD, {200, 201, 50}},
        {CHORE_PLACE_CHIMP, {1600, 1608, 0, 22}},
        {CHORE_SPAWN_ANIMALS, {200, 201, 220}},
    };
    // Matched to editor_chores by position, so a chore added or moved there needs the same change
    // here.
    const char* services[] = {"brush_erase",        "brush_reset_terrain", "brush_height",
                              "brush_terrain_kind", "brush_smooth",        "brush_set_height",
                              "brush_plateau",      "brush_plant_veg",     "editor_flood_height",
                              "create_chimp",       "spawn_animal_pack"};
    for (size_t i = 0; i < editor_chores.size(); ++i) {
        // The test play belongs to the editor but counts as a game here: apart from the moat
        // tools, these chores are refused in it too.
        for (int32_t mode : {game, test_play, editor}) {
            cases.push_back({editor_chores[i].first, editor_chores[i].second, services[i], mode,
                             mode == editor});
        }
    }
    // The moat tools: mark and unmark in any game, dig and fill in the test play.
    for (int32_t kind : {0, 1})
        cases.push_back({CHORE_EDITOR_PAINT_TERRAIN,
                         {200, 201, 2, moat, kind},
                         "brush_terrain_kind",
                         game,
                         true});
    // The same two kinds are tried in both modes, refused in the game and carried out in the test
    // play. The flags and the brush are the same in both, so the mode alone decides.
    for (int32_t kind : {2, 3}) {
        cases.push_back({CHORE_EDITOR_PAINT_TERRAIN,
                         {200, 201, 2, moat, kind},
                         "brush_terrain_kind",
                         game,
                         false});
        cases.push_back({CHORE_EDITOR_PAINT_TERRAIN,
                         {200, 201, 2, moat, kind},
                         "brush_terrain_kind",
                         test_play,
                         true});
    }
    // Only the moat tools' own brush.
    cases.push_back(
        {CHORE_EDITOR_PAINT_TERRAIN, {200, 201, 5, moat, 0}, "brush_terrain_kind", game, false});

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(chore_type_info[size_t(c.type)].name) + " in mode " +
                     std::to_string(c.mode) + " kind " + std::to_string(c.words.back()));
        game_session.game_mode = c.mode;
        net_session.refusals = {};
        set_args({});
        for (size_t i = 0; i < c.words.size(); ++i)
            net_session.chore_args[i] = c.words[i];
        // The issue succeeds even where the chore is not allowed; the refusal is made and counted
        // at the apply.
        ASSERT_TRUE(net_session.issue_chore(c.type));
        service_calls.clear();
        net_session.run_due_chores();
        EXPECT_EQ(calls_named(c.service).size(), c.arrives ? 1u : 0u);
        EXPECT_EQ(net_session.refusals[size_t(ChoreRefusal::editor_only)], c.arrives ? 0 : 1);
        if (!c.arrives) {
            // The message is built only when the check fails, that is when the list has a first
            // call to name.
            EXPECT_TRUE(service_calls.empty()) << service_calls.front().name;
        }
    }
}

// The moat tools' flag only marks ground for the diggers: the minimap is refreshed, the
// passability is not redrawn. Any other painting redraws both.
TEST_F(GameCommandTest, PaintingTheMoatFlagRefreshesTheMinimapButNotThePassability) {
    for (const int32_t flags : {int32_t(LOGIC_MOAT), 0x10}) {
        SCOPED_TRACE(flags);
        game_session.game_mode = GAME_MODE_MAP_EDITOR;
        // Cleared for each case, so the flag found after the apply was set by this painting. The
        // moat flag leaves it at 0 and the terrain flag 0x10 sets it to 1.
        map_search.passability_dirty = 0;
        issue_and_apply(CHORE_EDITOR_PAINT_TERRAIN, {200, 201, 2, flags, 0});
        EXPECT_EQ(calls_named("request_minimap_refresh").size(), 1u);
        EXPECT_EQ(calls_named("mark_changed_area").size(), 1u);
        EXPECT_EQ(map_search.passability_dirty, flags == int32_t(LOGIC_MOAT) ? 0 : 1);
    }
}

// An engine is paid for only when it was made, and only on the issuer's own tower.
TEST_F(GameCommandTest, EnginesArePaidOnlyWhenMadeAndOnlyOnTheIssuersTower) {
    paint_structure(14, 1, 77, 140, 220, 220);
    paint_structure(15, 2, 77, 150, 224, 220);
    // A result of 0 means that no chimp was made. The attempt itself is recorded, but the payment,
    // the undo record and the tower's note of its engine must all wait for a row.
    service_result("create_chimp") = 0;
    issue_and_apply(CHORE_PLACE_CHIMP, {220 * 8, 220 * 8, 0, CHIMP_MANGONEL});
    EXPECT_EQ(calls_named("create_chimp").size(), 1u);
    EXPECT_TRUE(calls_named("pay_structure_cost").empty());
    EXPECT_TRUE(calls_named("record_chimp").empty());
    EXPECT_EQ(structure_table[14].tower_engine[0], 0);

    service_result("create_chimp") = 40;
    // Tower 15 belongs to player 2, and the chore is refused before any service is called. The
    // scripted row 40 would have let the placement succeed on an own tower.
    issue_and_apply(CHORE_PLACE_CHIMP, {224 * 8, 220 * 8, 0, CHIMP_BALLISTA});
    EXPECT_TRUE(service_calls.empty());
    EXPECT_EQ(refusals(ChoreRefusal::not_owner), 1);
}

// An engine is taken back for a full refund only as it was placed: not once old, battered or
// manned. Outside the editor nothing but an engine is taken back.
TEST_F(GameCommandTest, UndoTakesBackOnlyAnEngineAsPlaced) {
    struct Case {
        const char* what;
        int32_t type, mode;
        // A plain function pointer, so the lambdas below cannot capture anything and reach the
        // turn through the global game_session.
        void (*change)(Chimp&);
        bool taken;
    };
    const int32_t game = GAME_MODE_COMBAT_CAMPAIGN;
    // Each engine case differs from the new engine in one thing: an age of 401 turns, 60 hit
    // points left of 100, or a crew of one. The two soldier cases differ in the mode alone.
    const Case cases[] = {
        {"new engine", CHIMP_MANGONEL, game, [](Chimp&) {}, true},
        {"engine past the undo's time", CHIMP_MANGONEL, game,
         [](Chimp& c) { c.created_tick = game_session.turn - 401; }, false},
        {"battered engine", CHIMP_BALLISTA, game,
         [](Chimp& c) {
             c.max_hps = 100;
             c.hps = 60;
         },
         false},
        {"manned engine", CHIMP_BALLISTA, game, [](Chimp& c) { c.crew = 1; }, false},
        {"a soldier in a game", 22, game, [](Chimp&) {}, false},
        {"a soldier in the editor", 22, GAME_MODE_MAP_EDITOR, [](Chimp&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_session.game_mode = c.mode;
        // The row is emptied first, so that a crew or damage set by the case before does not
        // decide this one.
        chimp_table[9] = Chimp{};
        paint_chimp(9, 1, c.type);
        // Makes the engine new as of this turn. The change comes after it, since the case of the
        // old engine overwrites this same field.
        chimp_table[9].created_tick = game_session.turn;
        c.change(chimp_table[9]);
        issue_and_apply(CHORE_UNDO_PLACEMENT, {2, 9});
        EXPECT_EQ(chimp_table[9].status, c.taken ? CHIMP_STATUS_REMOVE : CHIMP_STATUS_ALIVE);
        // A soldier is taken back in the editor, but no structure cost is refunded for him; 22 is
        // the soldier's type in the cases above.
        const bool paid = c.taken && c.type != 22;
        EXPECT_EQ(calls_named("refund_structure_cost").size(), paid ? 1u : 0u);
    }
}

}  // namespace

// A pitch ditch is taken up only by its owner, with its serial, and not with enemies close by.
TEST_F(GameCommandTest, APitchDitchIsTakenUpByItsOwnerWithNoEnemyNear) {
    // Puts each player on a team of his own, so that the archer of player 3 is an enemy of player
    // 1.
    for (int32_t p = 0; p <= 8; ++p)
        players.game_state.team_of_player[size_t(p)] = p;
    PitchDitch& ditch = world_map.pitch_ditches[5];
    ditch = {tile_at(210, 210), 705, 1, 210, 210, 0, 0, 0};
    // A negative number names a pitch ditch in place of a structure, so -5 is ditch 5. Its serial
    // is 705, and 706 is one off.
    issue_and_apply(CHORE_DEMOLISH_STRUCTURE, {-5, 50, 706});
    EXPECT_TRUE(calls_named("remove_pitch_ditch").empty()) << "a stale serial";
    ditch.player = 2;
    issue_and_apply(CHORE_DEMOLISH_STRUCTURE, {-5, 50, 705});
    EXPECT_TRUE(calls_named("remove_pitch_ditch").empty()) << "another player's ditch";

    ditch.player = 1;
    const int32_t enemy = chimp_table.create_chimp(3, 3, 0, 0, 8, CHIMP_ARCHER);
    // Five tiles east of the ditch, near enough to keep it from being taken up.
    chimp_table.put_chimp_on_tile(enemy, 215, 210, 8);
    chimp_table[enemy].status = CHIMP_STATUS_ALIVE;
    // The list of player 1's enemies has to be built after the archer is placed and alive, or it
    // would not hold him. It is built again below once he is gone, so that he no longer blocks the
    // ditch.
    chimp_table.rebuild_player_enemy_list(1);
    issue_and_apply(CHORE_DEMOLISH_STRUCTURE, {-5, 50, 705});
    EXPECT_TRUE(calls_named("remove_pitch_ditch").empty()) << "an enemy close by";

    chimp_table.remove_chimp(enemy);
    chimp_table.rebuild_player_enemy_list(1);
    // The very chore that was turned away just above, so the archer was the only thing in its way.
    issue_and_apply(CHORE_DEMOLISH_STRUCTURE, {-5, 50, 705});
    EXPECT_EQ(calls_named("remove_pitch_ditch"),
              (std::vector<ServiceCall>{{"remove_pitch_ditch", {5}}}));
}

// The troop and workplace panels' chores carry only what a panel can offer: a soldier or a hired
// unit from the issuer's own barracks, guild, church or camp of its kind, one of the workshop's
// two products, and a workplace type with a switch.
TEST_F(GameCommandTest, RecruitProductAndSwitchChoresTakeOnlyWhatAPanelOffers) {
    // One building for each kind of panel, plus a church of player 2 to tell a wrong owner from a
    // wrong building.
    paint_structure(9, 1, STRUCT_FLETCHERS_WORKSHOP, 79, 204, 200);
    paint_structure(10, 1, STRUCT_CHURCH3, 80, 206, 200);
    paint_structure(11, 2, STRUCT_CHURCH3, 81, 208, 200);
    paint_structure(12, 1, STRUCT_BARRACKS2, 82, 210, 200);
    paint_structure(13, 1, STRUCT_ENGINEERS_GUILD, 83, 212, 200);
    paint_structure(14, 1, STRUCT_BARRACKS, 84, 214, 200);
    const ChoreRefusal none = ChoreRefusal::count;
    // A case without a service expects the refusal alone. For the recruit chore the words are the
    // troop and the building: 22 is taken at barracks 12 and refused at guild 13, while 76 is
    // taken at 14 and refused at 12. The two church refusals differ: building 5 is no church and
    // makes a bad payload, building 11 is one but belongs to another player.
    struct Case {
        int32_t type;
        std::vector<int32_t> words;
        const char* service;
        ChoreRefusal refusal;
    } cases[] = {
        {CHORE_RECRUIT, {22, 12}, "recruit_troop", none},
        {CHORE_RECRUIT, {28, 12}, "recruit_troop", none},
        {CHORE_RECRUIT, {30, 13}, "recruit_troop", none},
        {CHORE_RECRUIT, {76, 14}, "recruit_troop", none},
        {CHORE_RECRUIT, {37, 10}, "recruit_troop", none},
        {CHORE_RECRUIT, {31, 12}, nullptr, ChoreRefusal::bad_payload},  // a one-gold row
        {CHORE_RECRUIT, {1, 12}, nullptr, ChoreRefusal::bad_payload},
        {CHORE_RECRUIT, {79, 12}, nullptr, ChoreRefusal::bad_payload},
        {CHORE_RECRUIT, {22, 13}, nullptr, ChoreRefusal::bad_payload},  // a guild's panel
        {CHORE_RECRUIT, {76, 12}, nullptr, ChoreRefusal::bad_payload},
        {CHORE_RECRUIT, {37, 5}, nullptr, ChoreRefusal::bad_payload},  // not a church
        {CHORE_RECRUIT, {37, 11}, nullptr, ChoreRefusal::not_owner},
        {CHORE_RECRUIT, {22, 0}, nullptr, ChoreRefusal::bad_payload},
        {CHORE_SET_PRODUCT, {9, 18, 79}, "set_structure_product", none},
        {CHORE_SET_PRODUCT, {9, 19, 79}, nullptr, ChoreRefusal::bad_payload},
        {CHORE_SET_PRODUCT, {5, 17, 77}, nullptr, ChoreRefusal::bad_payload},  // an apple farm
        {CHORE_TOGGLE_STRUCTURE_TYPE, {17}, "toggle_structure_type_flag", none},
        {CHORE_TOGGLE_STRUCTURE_TYPE, {19}, nullptr, ChoreRefusal::bad_payload},  // a granary
        {CHORE_TOGGLE_STRUCTURE_TYPE, {8}, nullptr, ChoreRefusal::bad_payload},
        {CHORE_TOGGLE_STRUCTURE_TYPE, {91}, nullptr, ChoreRefusal::bad_payload},
        {CHORE_TOGGLE_STRUCTURE_TYPE, {0xffff}, nullptr, ChoreRefusal::bad_payload},
        // Only the kinds drawn as lines: the castle builder's single-cell kinds and unknown
        // ones are refused.
        {CHORE_BUILD_WALL_LINE, {201, 202, 203, 202, 26, 5}, "place_wall_line", none},
        {CHORE_BUILD_WALL_LINE, {201, 202, 203, 202, 27, 5}, "place_wall_line", none},
        {CHORE_BUILD_WALL_LINE, {201, 202, 203, 202, 46, 5}, "place_wall_line", none},
        {CHORE_BUILD_WALL_LINE, {201, 202, 203, 202, 35, 5}, nullptr, ChoreRefusal::bad_payload},
        {CHORE_BUILD_WALL_LINE, {201, 202, 203, 202, 181, 5}, nullptr, ChoreRefusal::bad_payload},
        {CHORE_BUILD_WALL_LINE, {201, 202, 203, 202, 5, 5}, nullptr, ChoreRefusal::bad_payload},
        {CHORE_BUILD_WALL_LINE, {201, 202, 203, 202, 0, 5}, nullptr, ChoreRefusal::bad_payload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << chore_type_info[size_t(c.type)].name << " " << c.words[0]);
        net_session.refusals = {};
        set_args({});
        for (size_t i = 0; i < c.words.size(); ++i)
            net_session.chore_args[i] = c.words[i];
        ASSERT_TRUE(net_session.issue_chore(c.type));
        service_calls.clear();
        net_session.run_due_chores();
        // Counts all calls, not just those of the expected service, so a refused chore must touch
        // nothing and an accepted one makes its single call and no other.
        EXPECT_EQ(service_calls.size(), c.service ? 1u : 0u);
        if (c.service) {
            EXPECT_EQ(calls_named(c.service).size(), 1u);
        }
        // The expected counters are built whole, so a refusal counted under another reason fails
        // the case as well.
        auto refused = decltype(net_session.refusals){};
        if (c.refusal != none) refused[size_t(c.refusal)] = 1;
        EXPECT_EQ(net_session.refusals, refused);
    }
}

namespace {

// The undo button sends the chore of what was placed last; the record ends with it.
TEST_F(GameCommandTest, TheUndoButtonSendsTheChoreOfWhatWasPlaced) {
    // The undo is kept in this mode, while set-up games have none.
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    const int32_t wall = map_rows.tile_index(210, 200);
    struct Case {
        const char* what;
        // The wall tile is passed in because a lambda turned into a function pointer cannot
        // capture it; the cases without a wall ignore it.
        void (*record)(int32_t wall);
        ServiceCall arrives;
    };
    const Case cases[] = {
        {"a structure",
         [](int32_t) { placement_undo.record_structure(5); },
         {"refund_structure_cost", {5, 1, 100}}},
        {"an engine",
         [](int32_t) {
             // The engine has to exist before it is recorded.
             paint_chimp(9, 1, CHIMP_MANGONEL);
             placement_undo.record_chimp(9);
         },
         {"refund_structure_cost", {REFUND_TOWER_ENGINE_1, 1, 100}}},
        {"a wall line",
         [](int32_t t) {
             // The wall flag is set directly on the map, then the line is begun before its cell is
             // recorded. The single cell shows up in the expected call as a count of 1 after the
             // player.
             world_map.logic_layer[size_t(t)] |= LOGIC_WALL;
             placement_undo.begin_wall_line();
             placement_undo.record_wall_cell(t, 0, 8, 0);
             placement_undo.amount = 1;
         },
         {"undo_wall_cells", {1, 1, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placement_undo.clear();
        c.record(wall);
        // A new record starts with its full lifetime, which shows that there is something to send.
        ASSERT_EQ(placement_undo.countdown, PlacementUndo::kLifeTicks);
        service_calls.clear();
        // send_undo issues the chore itself, so the test only has to run the queue.
        placement_undo.send_undo();
        net_session.run_due_chores();
        EXPECT_EQ(calls_named(c.arrives.name), std::vector<ServiceCall>{c.arrives});
        // At 0 the record is over, so a second press of the button has nothing left to send.
        EXPECT_EQ(placement_undo.countdown, 0);
    }
    // A fly goes back through the same chore as a chimp, by its own kind.
    fly_table.rows[30].owner = 1;
    // Recorded as a fly and marked to be freed, not as a chimp that is marked for removal.
    fly_table.rows[30].state = FLY_STATE_ACTIVE;
    placement_undo.record_fly(30);
    placement_undo.send_undo();
    net_session.run_due_chores();
    EXPECT_EQ(fly_table.rows[30].state, FLY_STATE_TO_FREE);
}

// A keep is never taken back, and placing one forgets the placement before it; a building that
// has taken one point of damage or holds one unit of goods is kept.
TEST_F(GameCommandTest, TheUndoForgetsKeepsAndBuildingsInUse) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    paint_structure(12, 1, STRUCT_KEEP1, 90, 210, 210);
    struct Case {
        const char* what;
        // Run after structure 5 was recorded, so it stands for what happens between the placement
        // and the press of the button.
        void (*change)();
    };
    const Case cases[] = {
        {"a keep placed after it", [] { placement_undo.record_structure(12); }},
        {"one point of damage", [] { --structure_table[5].hit_points; }},
        {"one unit of goods", [] { structure_table[5].goods[3] = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Structure 5 is used by every case, so the damage or goods of the case before must be
        // undone first, or the record would not hold.
        structure_table[5].max_hit_points = structure_table[5].hit_points = 100;
        structure_table[5].goods.fill(0);
        placement_undo.record_structure(5);
        // One tick with the building untouched leaves the record alive, so what ends the undo is
        // the change that follows. No further tick runs before send_undo, and the change must
        // count without one.
        placement_undo.tick();
        ASSERT_GT(placement_undo.countdown, 0);
        c.change();
        service_calls.clear();
        placement_undo.send_undo();
        net_session.run_due_chores();
        EXPECT_TRUE(service_calls.empty());
    }
}

// Set-up and network games and the editor's test play keep no undo: an undo chore arriving there
// takes nothing down and pays nothing back.
TEST_F(GameCommandTest, UndoChoresDoNothingWhereNoUndoExists) {
    struct Case {
        const char* what;
        int32_t game_mode, net_mode;
    };
    // Each case sets both modes, because the undo depends on the two together: the network game
    // runs in GAME_MODE_MAP_PLAY, a mode in which a single player does have an undo.
    const Case cases[] = {
        {"a set-up game", GAME_MODE_SETUP_GAME, NET_MODE_SKIRMISH_SETUP},
        {"the editor's test play", GAME_MODE_EDITOR_PLAY, NET_MODE_SINGLE},
        {"a network game", GAME_MODE_MAP_PLAY, NET_MODE_NETWORK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_session.game_mode = c.game_mode;
        // A network game needs its second player set up, which the helper does; for the other
        // cases the mode field is enough.
        if (c.net_mode == NET_MODE_NETWORK) {
            two_player_network_game();
        } else {
            net_session.net_mode = c.net_mode;
        }
        // Painted again for each case, so every mode starts with a living engine that the chore
        // could take down.
        paint_chimp(9, 1, CHIMP_MANGONEL);
        issue_and_apply(CHORE_UNDO_PLACEMENT, {2, 9});
        // The last word tells wall cells, 3, from a pitch ditch, 4, so both kinds of tile undo are
        // sent.
        issue_and_apply(CHORE_UNDO_TILES, {10, 2, 0, 3});
        issue_and_apply(CHORE_UNDO_TILES, {10, 2, 0, 4});
        EXPECT_TRUE(service_calls.empty());
        EXPECT_EQ(chimp_table[9].status, CHIMP_STATUS_ALIVE);
    }
}

}  // namespace
