#include "frontend/game_start.h"
#include "frontend/game_setup_view.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "frontend/front_end_state.h"
#include "frontend/map_lists.h"
#include "frontend/mission_loading.h"
#include "frontend/setup_rules.h"
#include "net/end_game_statistics.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/frontend/front_end_fixture.h"
#include "tools/datagen/data_set.h"
#include "tools/datagen/maps.h"
#include "ui/diplomacy_panels.h"
#include "ui/screen_manager.h"
#include "world/fly_record.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

TEST(StartTables, TeamsAndStartingTroops) {
    const std::array<uint8_t, 9> bytes = {0, 0, 1, 0, 2, 0, 0, 0, 0};
    EXPECT_EQ(number_teams(bytes), (std::array<int32_t, 9>{0, 3, 1, 4, 2, 5, 6, 7, 8}));

    struct Case {
        int32_t giver, level, percent;
        int32_t kind, count;
    };
    const Case cases[] = {
        {1, 2, 150, 0, 60},  // handicap 5, level 2, lord 1
        {1, 2, 150, 2, 90},
        {16, 2, 100, 9, 100},
        {kHumanGiver, 1, 100, 2, 7},
        {kHumanGiver, 2, 50, 6, 2},
        {kActiveHumanGiver, 3, 75, 10, 4},  // 6 x 75 / 100, toward zero
        {17, 2, 100, 0, 0},                 // nobody gives as 17
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.giver << "/" << c.level);
        EXPECT_EQ(starting_troops(c.giver, c.level, c.percent)[size_t(c.kind)], c.count);
    }
    // Every giver has its three levels, with troops at each.
    for (int32_t giver : {1, 2, 8, 15, 16, kHumanGiver, kActiveHumanGiver})
        for (int32_t level = 1; level <= 3; ++level) {
            const auto counts = starting_troops(giver, level, 100);
            int32_t sum = 0;
            for (int32_t n : counts)
                sum += n;
            EXPECT_GT(sum, 0) << giver << "/" << level;
        }
}

class GameStartTest : public FrontEndGameTest {
protected:
    void SetUp() override {
        FrontEndGameTest::SetUp();
        write_generated("Islet", "Islet");
        // A skirmish set-up: the local player in slot 1, a computer lord in slot 3.
        NetSession& n = net_session;
        n.reset_session_state();
        n.is_host = 1;
        n.net_mode = NET_MODE_SKIRMISH_SETUP;
        reset_game_setup();
        claim_local_slot();
        n.computer_slots[3] = 4;
        n.slot_ready.fill(1);
        set_start_resources(3);
        set_handicap(2);
        setup_options.peace_time_choice = 2;
        rebuild_setup_map_list(count_occupied_slots());
        ASSERT_EQ(map_list.count, 1);
        accept_setup_map_name("Islet");
        // The islet's two start positions, as the set-up view gives them out.
        const std::array<int32_t, 8> marks = {0, 0, -1, -1, -1, -1, -1, -1};
        assign_setup_slot(1, marks);
        assign_setup_slot(3, marks);
    }
};

TEST_F(GameStartTest, StartingResetsTheGameFromTheSetUp) {
    game_session.chapter_best = {3, 4, 5, 6};
    front_end_state.difficulties[DIFFICULTY_COMBAT] = 2;
    setup_options.setup_flags = {1, 0, 0, 0, 0, 1};
    setup_options.hill_points = 7000;
    ASSERT_TRUE(start_game_from_map(nullptr)) << front_end_notice;
    const GameStateArea& g = players.game_state;
    // The set-up's switches: towers kept for rams, powers following the lords.
    EXPECT_EQ(g.wall_sparing_option, 1);
    EXPECT_EQ(g.power_switch, 0);
    EXPECT_EQ(g.powers_follow_lord, 1);
    setup_options.setup_flags = {};
    EXPECT_EQ(world_map.map_size, 160);
    EXPECT_EQ(game_session.game_mode, GAME_MODE_SETUP_GAME);
    EXPECT_EQ(game_session.current_mission, 22);
    EXPECT_EQ(g.difficulty, 1);
    std::array<int32_t, 25> goods = start_goods_table[3];
    goods[GOODS_GOLD] = start_gold_table[3];
    EXPECT_EQ(g.start_goods, goods);
    EXPECT_EQ(g.start_goods[GOODS_GOLD], 10000);
    EXPECT_EQ(g.peace_countdown, 24000);
    EXPECT_EQ(g.team_of_player[1], 1);
    EXPECT_EQ(g.team_of_player[3], 3);
    EXPECT_EQ(g.market_prices[6].buy, 225);
    EXPECT_EQ(g.default_market_prices[24].sell, 150);
    EXPECT_EQ(g.game_year, 1181);
    // Troops by slot: handicap 2 gives humans 125%, lords 75%; empty slots nothing.
    auto troops = [&g](int32_t slot, int32_t kind) {
        return g.network_start_troops[size_t(slot * kTroopKinds + kind)];
    };
    EXPECT_EQ(troops(1, 0), 5 * 125 / 100);
    EXPECT_EQ(troops(3, 3), 10 * 75 / 100);
    EXPECT_EQ(troops(2, 0) + troops(2, 2), 0);
    EXPECT_EQ(players[3].ai_lord, 5);
    // Every occupied slot, human or lord, starts its hill counter at the set-up's points.
    EXPECT_EQ(players[1].hill_count, 7000);
    EXPECT_EQ(players[3].hill_count, 7000);
    EXPECT_EQ(players[2].hill_count, 0);
    // Each occupied slot's keep stands where the map's keep of its start position stood; the
    // empty slot has none.
    std::span<const datagen::StartPosition> starts;
    for (const datagen::GeneratedMap& m : datagen::generated_maps())
        if (std::strcmp(m.name, "Islet") == 0) starts = m.starts;
    for (int32_t slot : {1, 3}) {
        SCOPED_TRACE(slot);
        const KeyStructureSlot& keep = players[slot].key_structures[0];
        ASSERT_GT(keep.structure, 0);
        const int32_t position = start_position_of_slot(slot);
        ASSERT_GT(position, 0);
        ASSERT_LE(size_t(position), starts.size());
        const datagen::StartPosition at = starts[size_t(position - 1)];
        EXPECT_EQ(structure_table[keep.structure].tile_x, at.x - 3);
        EXPECT_EQ(structure_table[keep.structure].tile_y, at.y - 3);
    }
    EXPECT_EQ(players[2].key_structures[0].structure, 0);
    // A flag in each slot's colour flies over its keep.
    auto flags_of = [](int32_t slot) {
        int32_t count = 0;
        for (const Fly& f : fly_table.rows)
            count += f.type == FLY_FLAG_2 && f.owner == slot && f.tag == slot ? 1 : 0;
        return count;
    };
    EXPECT_EQ(flags_of(1), 1);
    EXPECT_EQ(flags_of(3), 1);
    EXPECT_EQ(flags_of(2), 0);
    // The session keeps its set-up; what the start does not name is left alone.
    EXPECT_EQ(net_session.net_mode, NET_MODE_SKIRMISH_SETUP);
    EXPECT_EQ(net_session.local_slot, 1);
    EXPECT_EQ(net_session.computer_slots[3], 4);
    EXPECT_STREQ(game_setup.map_name.data(), "Islet");
    EXPECT_EQ(game_session.chapter_best, (std::array<int32_t, 4>{3, 4, 5, 6}));
    EXPECT_EQ(front_end_state.difficulties[DIFFICULTY_COMBAT], 2);
    EXPECT_EQ(screen_manager.requested_view, VIEW_GAME);
}

// A slot that chose another start position takes over what the map gave that position: the
// two players of the islet change places, and their granaries with them.
TEST_F(GameStartTest, SlotsTakeWhatTheMapGaveTheirStartPositions) {
    std::span<const datagen::StartPosition> starts;
    for (const datagen::GeneratedMap& m : datagen::generated_maps())
        if (std::strcmp(m.name, "Islet") == 0) starts = m.starts;
    ASSERT_EQ(starts.size(), 2u);
    const int32_t granary = structure_type_to_build_kind(STRUCT_GRANARY);
    std::array<int32_t, 3> granaries{};
    for (int32_t p = 1; p <= 2; ++p) {
        const datagen::StartPosition at = starts[size_t(p - 1)];
        world_map.skip_site_check = 1;
        world_map.place_structure(p, at.x - 3, at.y + 5, granary,
                                  footprint_size_of_build_kind(granary), 15);
        granaries[size_t(p)] =
            world_map.structure_layer[size_t(map_rows.tile_index(at.x - 3, at.y + 5))];
        ASSERT_NE(granaries[size_t(p)], 0);
    }
    structure_table.tick();  // they finish, as the map's maker left them
    write_current("Islet");
    // Slot 1 takes the second position, the lord of slot 3 the first.
    net_session.position_owner.fill(kFreePosition);
    net_session.position_owner[0] = 2;
    net_session.position_owner[1] = 0;
    ASSERT_TRUE(start_game_from_map(nullptr)) << front_end_notice;
    EXPECT_EQ(structure_table[granaries[2]].owner, 1);
    EXPECT_EQ(structure_table[granaries[1]].owner, 3);
    EXPECT_EQ(players[1].key_structures[2].structure, granaries[2]);
}

// Every slot of the set-up plays the game, on every machine alike, and a slot played before
// but empty now does not: the standings list each player of the game.
TEST_F(GameStartTest, EveryOccupiedSlotIsMarkedInTheGameAndStandsInTheStandings) {
    NetSession& n = net_session;
    n.net_mode = NET_MODE_NETWORK;
    n.computer_slots[3] = 0;
    n.slot_player_ids[3] = 33;
    n.slot_in_game.fill(0);
    n.slot_in_game[2] = 1;  // from an earlier game
    ASSERT_TRUE(start_game_from_map(nullptr)) << front_end_notice;
    EXPECT_EQ(n.slot_in_game[1], 1);
    EXPECT_EQ(n.slot_in_game[2], 0);
    EXPECT_EQ(n.slot_in_game[3], 1);
    std::array<int32_t, 8> rows{};
    EXPECT_EQ(standings_rows(10, rows), 2);
    EXPECT_EQ(std::vector<int32_t>(rows.begin(), rows.begin() + 2), (std::vector<int32_t>{1, 3}));
    n.net_mode = NET_MODE_SKIRMISH_SETUP;
}

// A network save loaded on every machine starts once each player of the save has answered; a
// slot whose player did not come back loses its castle, the others keep theirs.
TEST_F(GameStartTest, ALoadedNetworkSaveWaitsForItsPlayersAndTheAbsentLoseTheirCastles) {
    NetSession& n = net_session;
    n.net_mode = NET_MODE_NETWORK;
    n.computer_slots[3] = 0;
    n.slot_player_ids[3] = 33;
    ASSERT_TRUE(start_game_from_map(nullptr)) << front_end_notice;
    const int32_t own_keep = players[1].key_structures[0].structure;
    const int32_t absent_keep = players[3].key_structures[0].structure;
    ASSERT_GT(own_keep, 0);
    ASSERT_GT(absent_keep, 0);
    n.ids_before_load = n.slot_player_ids;
    n.load_answered.fill(0);
    n.loaded_slot_taken.fill(0);
    n.load_answered[1] = n.loaded_slot_taken[1] = 1;
    EXPECT_FALSE(take_loaded_network_game());
    EXPECT_NE(structure_table[absent_keep].state, STRUCT_STATE_REMOVING);
    n.load_answered[3] = 1;  // answered, but nobody took the slot
    EXPECT_TRUE(take_loaded_network_game());
    EXPECT_EQ(n.slot_player_ids[3], kNoPlayerId);
    EXPECT_EQ(structure_table[absent_keep].state, STRUCT_STATE_REMOVING);
    EXPECT_NE(structure_table[own_keep].state, STRUCT_STATE_REMOVING);
    n.net_mode = NET_MODE_SKIRMISH_SETUP;
}

// A network game's players go back to the set-up with the colours they started with, whatever
// the game did to the table.
TEST_F(GameStartTest, TheNextSetUpOfTheSessionGetsThePlayerColoursTheGameStartedWith) {
    front_end_state.player_colour_table = {0, 2, 1, 4, 3, 6, 5, 7, 8};
    const auto started = front_end_state.player_colour_table;
    ASSERT_TRUE(start_game_from_map(nullptr)) << front_end_notice;
    front_end_state.player_colour_table = {0, 1, 1, 1, 1, 1, 1, 1, 1};
    return_to_network_setup();
    EXPECT_EQ(front_end_state.player_colour_table, started);
}

TEST_F(GameStartTest, WhatTheMapForbadeIsOpenInASetUpGameButNotWhenPlayedAlone) {
    // The map's maker took every building away; the map keeps that.
    scenario.availability_rows.fill(0);
    write_current("Islet");
    scenario.availability_rows.fill(1);
    ASSERT_TRUE(load_mission_map("Islet.map")) << front_end_notice;
    EXPECT_FALSE(scenario.is_item_available(60));
    EXPECT_FALSE(scenario.is_group_available(12));
    // The set-up game on the same map lets every player build everything.
    ASSERT_TRUE(start_game_from_map(nullptr)) << front_end_notice;
    for (const int32_t item : {60, 110, 140, 358})
        EXPECT_TRUE(scenario.is_item_available(item)) << item;
    EXPECT_TRUE(scenario.is_group_available(12));
}

// A map saved from the editor carries the editor's teams, everyone alone; played from the map
// list, the computer's players 2 to 5 stand together again against the player.
TEST_F(GameStartTest, AMapFromTheEditorIsPlayedWithTheMissionsTeams) {
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    players.init_teams();
    ASSERT_FALSE(players.same_team(2, 3));
    write_current("Islet");
    net_session.net_mode = NET_MODE_SINGLE;
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    ASSERT_TRUE(load_mission_map("Islet.map")) << front_end_notice;
    EXPECT_TRUE(players.same_team(2, 3));
    EXPECT_TRUE(players.are_enemies(1, 2));
    EXPECT_FALSE(players.same_team(6, 7));
}

TEST_F(GameStartTest, ANameFromElsewhereThatLeavesTheMapsFolderStartsNothing) {
    // As another machine's set-up might carry them: straight into the fields.
    std::snprintf(game_setup.map_name.data(), game_setup.map_name.size(), "../Islet");
    net_session.start_resources = 77;
    EXPECT_FALSE(start_game_from_map(nullptr));
    EXPECT_EQ(front_end_notice.rfind("../Islet: ", 0), 0u) << front_end_notice;
    EXPECT_EQ(net_session.start_resources, 2);  // out of range: its reset value
    EXPECT_NE(screen_manager.requested_view, VIEW_GAME);
    front_end_notice.clear();
}

// A map of four castles, each with a well and a spearman of its player beside the keep: the
// positions nobody starts at lose them, and every slot gets what the map gave its position.
TEST_F(GameStartTest, TheMapsPlayersMoveOntoTheSlotsAndTheUnusedPositionsEmpty) {
    const datagen::GeneratedMap* riverlands = nullptr;
    for (const datagen::GeneratedMap& m : datagen::generated_maps())
        if (std::strcmp(m.name, "Riverlands") == 0) riverlands = &m;
    ASSERT_NE(riverlands, nullptr);
    ASSERT_EQ(riverlands->starts.size(), 4u);
    datagen::paint_generated_map(*riverlands);
    ASSERT_TRUE(datagen::place_start_keeps(*riverlands));
    std::array<int32_t, 5> well{}, spearman{};
    for (int32_t p = 1; p <= 4; ++p) {
        const auto& at = riverlands->starts[size_t(p - 1)];
        world_map.skip_site_check = 1;
        const int32_t kind = structure_type_to_build_kind(STRUCT_WELL);
        world_map.place_structure(p, at.x + 8, at.y, kind, footprint_size_of_build_kind(kind), 0);
        well[size_t(p)] = world_map.last_placed_structure;
        ASSERT_GT(well[size_t(p)], 0);
        structure_table[well[size_t(p)]].state = STRUCT_STATE_FINISHED;  // as the editor saves
        spearman[size_t(p)] =
            chimp_table.create_chimp(p, p, (at.x + 9) * 8, (at.y + 3) * 8, 0, CHIMP_SPEARMAN);
        chimp_table.activate_chimp(spearman[size_t(p)]);
        ASSERT_EQ(chimp_table[spearman[size_t(p)]].status, CHIMP_STATUS_ALIVE);
    }
    ASSERT_TRUE(file_manager.set_path(FILE_TYPE_MAPS, "Quartet.map"));
    ASSERT_EQ(datagen::write_section_file(), SectionError::none);

    struct Case {
        const char* what;
        std::array<int32_t, 4> slot_at;     // the start position of slots 1..4, 0 empty slot
        std::array<int32_t, 5> well_owner;  // by position: its well's owner, 0 removed
    };
    const Case cases[] = {
        {"two slots at each other's positions", {2, 1, 0, 0}, {0, 2, 1, 0, 0}},
        {"three slots round", {2, 3, 1, 0}, {0, 3, 1, 2, 0}},
        {"slots at their own positions", {1, 0, 3, 4}, {0, 1, 0, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        accept_setup_map_name("Quartet");
        NetSession& n = net_session;
        n.computer_slots.fill(0);
        n.position_owner.fill(kPositionFree);
        for (int32_t s = 2; s <= 4; ++s)
            if (c.slot_at[size_t(s - 1)] > 0) n.computer_slots[size_t(s)] = 4;
        for (int32_t s = 1; s <= 4; ++s)
            if (c.slot_at[size_t(s - 1)] > 0)
                n.position_owner[size_t(c.slot_at[size_t(s - 1)] - 1)] = int8_t(s - 1);
        ASSERT_TRUE(start_game_from_map(nullptr)) << front_end_notice;
        for (int32_t p = 1; p <= 4; ++p) {
            SCOPED_TRACE(p);
            const Structure& w = structure_table[well[size_t(p)]];
            const Chimp& man = chimp_table[spearman[size_t(p)]];
            const int32_t owner = c.well_owner[size_t(p)];
            if (owner == 0) {
                EXPECT_NE(w.state, STRUCT_STATE_FINISHED);
                EXPECT_TRUE(man.status != CHIMP_STATUS_ALIVE || man.dying != 0);
                continue;
            }
            EXPECT_EQ(w.type, STRUCT_WELL);
            EXPECT_EQ(w.owner, owner);
            EXPECT_EQ(man.player, owner);
        }
    }
}

// A set-up game reads its map as it stands: what a campaign mission's start does to its map
// (the first mission's archers in another colour) is not done to it.
TEST_F(GameStartTest, ASetUpGameReadsItsMapAsItStands) {
    for (const datagen::GeneratedMap& m : datagen::generated_maps()) {
        if (std::strcmp(m.name, "Islet") != 0) continue;
        datagen::paint_generated_map(m);
        ASSERT_TRUE(datagen::place_start_keeps(m));
    }
    const int32_t archer = chimp_table.create_chimp(1, 1, 200 * 8, 200 * 8, 0, CHIMP_ARCHER);
    ASSERT_GT(archer, 0);
    ASSERT_TRUE(file_manager.set_path(FILE_TYPE_MAPS, "Islet.map"));
    ASSERT_EQ(datagen::write_section_file(), SectionError::none);
    ASSERT_TRUE(start_game_from_map(nullptr)) << front_end_notice;
    EXPECT_EQ(chimp_table[archer].type, CHIMP_ARCHER);
    EXPECT_EQ(chimp_table[archer].colour, 1);
}

TEST_F(GameStartTest, StartingTheSameSetUpTwiceGivesTheSameGame) {
    ASSERT_TRUE(start_game_from_map(nullptr));
    const GameSetupSnapshot first_snapshot = game_setup_snapshot;
    auto first = std::make_unique<GameStateArea>(players.game_state);
    ASSERT_TRUE(start_game_from_map(nullptr));
    EXPECT_EQ(std::memcmp(first.get(), &players.game_state, sizeof(GameStateArea)), 0);
    EXPECT_EQ(std::memcmp(&first_snapshot, &game_setup_snapshot, sizeof first_snapshot), 0);
}

// What one game counted for its statistics is gone when the next starts: the next statistics
// are those of a fresh start, the names, the players and the start date alone.
TEST_F(GameStartTest, EachSetUpGameCountsItsStatisticsFromNothing) {
    ASSERT_TRUE(start_game_from_map(nullptr)) << front_end_notice;
    const GameStateArea& g = players.game_state;
    const EndGameStatistics fresh = end_game_statistics_now(g.game_year, g.game_month);
    EXPECT_EQ(fresh.present[1] + fresh.present[3], 2);
    EXPECT_EQ(fresh.present[2], 0);
    EXPECT_EQ(fresh.start_year, g.game_year);

    NetSession& n = net_session;
    n.kills[1][3] = 7;
    n.kill_score[1] = 400;
    n.structures_destroyed[3] = 2;
    n.destroy_score[3] = 20;
    n.structures_lost[1] = 1;
    n.lords_killed[1] = 1;
    n.best_fear_level[1] = 3;
    n.worst_fear_level[3] = -2;
    n.lord_death_month[3] = 1181 * 12 + 4;
    n.goods_given[1] = 50;
    count_gold_earned(1, 300);
    count_troop_recruited(3);
    note_population(1, 40);
    const EndGameStatistics played = end_game_statistics_now(g.game_year, g.game_month);
    EXPECT_EQ(played.enemy_units_killed(1), 7);
    EXPECT_EQ(played.gold_earned[1], 300);
    EXPECT_EQ(played.peak_population[1], 40);

    ASSERT_TRUE(start_game_from_map(nullptr)) << front_end_notice;
    const EndGameStatistics next = end_game_statistics_now(g.game_year, g.game_month);
    EXPECT_EQ(std::memcmp(&next, &fresh, sizeof next), 0);
}

TEST_F(GameStartTest, AMapThatCannotBeReadKeepsTheSetUpAndSaysWhy) {
    accept_setup_map_name("Vanished");
    const NetSession before_slots = net_session;
    EXPECT_FALSE(start_game_from_map(nullptr));
    EXPECT_EQ(front_end_notice.rfind("Vanished: ", 0), 0u) << front_end_notice;
    EXPECT_STREQ(game_setup.map_name.data(), "Vanished");
    EXPECT_EQ(net_session.computer_slots, before_slots.computer_slots);
    EXPECT_EQ(net_session.slot_player_ids, before_slots.slot_player_ids);
    EXPECT_EQ(net_session.net_mode, NET_MODE_SKIRMISH_SETUP);
    EXPECT_EQ(world_map.map_size, 400);
    EXPECT_NE(screen_manager.requested_view, VIEW_GAME);
}

TEST_F(GameStartTest, TheStartingTroopsComeOutInBatchesBesideEachKeep) {
    ASSERT_TRUE(start_game_from_map(nullptr)) << front_end_notice;
    GameStateArea& g = players.game_state;
    // Slot 1 also gets 25 swordsmen, which come out as tribes of 9, 9 and 7.
    g.network_start_troops[size_t(kTroopKinds + 5)] += 25;
    const auto lists = g.network_start_troops;
    for (int32_t tick = 0; tick < 20000 && g.start_troop_spawn_counter >= 0; ++tick)
        tribe_table.spawn_starting_troops();
    EXPECT_EQ(g.start_troop_spawn_counter, -1);
    for (int32_t slot : {1, 2, 3}) {
        SCOPED_TRACE(slot);
        const KeyStructureSlot& keep = players[slot].key_structures[0];
        std::array<int32_t, kChimpTypeCount> seen{};
        for (int32_t c = 1; c < kChimpRows; ++c) {
            const Chimp& ch = chimp_table[c];
            if (ch.status == CHIMP_STATUS_FREE || ch.player != slot) continue;
            ++seen[size_t(ch.type)];
            EXPECT_LE(std::abs(ch.tile_x - keep.x) + std::abs(ch.tile_y - keep.y), 16);
            EXPECT_GT(tribe_table.tribe_leader(ch.tribe), 0);
        }
        const std::pair<int32_t, int32_t> kinds[] = {{0, CHIMP_ARCHER},
                                                     {2, CHIMP_SPEARMAN},
                                                     {3, CHIMP_PIKEMAN},
                                                     {5, CHIMP_SWORDSMAN},
                                                     {10, CHIMP_ARAB_ARCHER}};
        for (const auto& [kind, type] : kinds)
            EXPECT_EQ(seen[size_t(type)], lists[size_t(slot * kTroopKinds + kind)]) << kind;
    }
    EXPECT_GT(lists[size_t(kTroopKinds + 0)], 0);
    std::vector<int32_t> swordsman_tribes;
    for (int32_t row = 1; row < kTribeRows; ++row) {
        const int32_t leader = tribe_table.tribe_leader(row);
        if (leader > 0 && chimp_table[leader].type == CHIMP_SWORDSMAN) {
            int32_t n = 0;
            while (tribe_table.tribe_member_at(row, n) != 0)
                ++n;
            swordsman_tribes.push_back(n);
        }
    }
    EXPECT_EQ(swordsman_tribes, (std::vector<int32_t>{9, 9, 7}));
}

TEST_F(GameStartTest, TheStartGoldShownIsTheGoldGiven) {
    struct Case {
        int32_t level, handicap;
        int32_t human, lord;
    };
    const Case cases[] = {
        {1, 1, 8000, 2000},  {2, 2, 4000, 2000},   {2, 3, 2000, 2000},  {1, 5, 2000, 8000},
        {3, 1, 40000, 3000}, {3, 3, 10000, 10000}, {3, 4, 7000, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << "/" << c.handicap);
        set_start_resources(c.level);
        set_handicap(c.handicap);
        EXPECT_EQ(setup_start_gold(c.level, c.handicap, true), c.human);
        EXPECT_EQ(setup_start_gold(c.level, c.handicap, false), c.lord);
        ASSERT_TRUE(start_game_from_map(nullptr)) << front_end_notice;
        EXPECT_EQ(players[1].pending_goods[GOODS_GOLD], c.human);
        EXPECT_EQ(players[3].pending_goods[GOODS_GOLD], c.lord);
        // The goods come from the level's table: wood, stone and bread at every level.
        const auto& goods = start_goods_table[size_t(c.level)];
        EXPECT_EQ(goods[GOODS_WOOD], c.level == 3 ? 150 : 100);
        EXPECT_EQ(goods[GOODS_STONE], c.level == 3 ? 150 : 50);
        EXPECT_EQ(goods[GOODS_BREAD], c.level == 3 ? 200 : 60);
        EXPECT_EQ(players[1].pending_goods[GOODS_WOOD], goods[GOODS_WOOD]);
        EXPECT_EQ(players[3].pending_goods[GOODS_BREAD], goods[GOODS_BREAD]);
    }
}

}  // namespace

namespace {

// A single map started from the map list, as its kind of scenario wants it.
class MapPlayStartTest : public FrontEndGameTest {
protected:
    void SetUp() override {
        FrontEndGameTest::SetUp();
        NetSession& n = net_session;
        n.reset_session_state();
        n.net_mode = 0;
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        for (const datagen::GeneratedMap& m : datagen::generated_maps())
            if (std::strcmp(m.name, "Islet") == 0) {
                datagen::paint_generated_map(m);
                ASSERT_TRUE(datagen::place_start_keeps(m));
            }
    }
    static int32_t live(int32_t player, int32_t type) {
        int32_t count = 0;
        for (int32_t row = 1; row < chimp_table.scan_end(); ++row) {
            const Chimp& c = chimp_table[row];
            count += c.status == CHIMP_STATUS_ALIVE && c.dying == 0 && c.player == player &&
                     c.type == type;
        }
        return count;
    }
    static void place(int32_t count, int32_t player, int32_t type, bool fighter = false) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t row =
                chimp_table.create_chimp(player, player, (190 + i) * 8, 200 * 8, 0, type);
            ASSERT_GT(row, 0);
            chimp_table[row].status = CHIMP_STATUS_ALIVE;
            chimp_table[row].fighter = fighter ? 1 : 0;
        }
    }
    // Writes the world as the map "Played" and starts it again from the list.
    // The difficulty is 1 unless given, as the map select view starts these kinds.
    bool start(int32_t list_kind, int32_t local_slot, int32_t difficulty = 1) {
        write_current("Played");
        std::strcpy(map_list.remembered_name.data(), "Played");
        map_list.list_kind = list_kind;
        net_session.local_slot = local_slot;
        players.game_state.difficulty = difficulty;
        return start_map_list_game(1);
    }
};

TEST_F(MapPlayStartTest, ASiegeIsFoughtWithoutPeasantsOrWildBeastsAndInTheFirstColour) {
    place(3, 1, CHIMP_PEASANT);
    place(2, 0, CHIMP_DEER);
    place(2, 1, CHIMP_ARCHER, true);
    for (int32_t local : {1, 2}) {
        SCOPED_TRACE(local);
        ASSERT_TRUE(start(2, local)) << front_end_notice;
        EXPECT_EQ(live(1, CHIMP_PEASANT), 0);
        EXPECT_EQ(live(0, CHIMP_DEER), 0);
        EXPECT_EQ(live(1, CHIMP_ARCHER), 2);
        const auto& colours = front_end_state.player_colour_table;
        EXPECT_EQ(colours[size_t(local)], 1) << "the local player shows the first colour";
        EXPECT_EQ(colours[size_t(3 - local)], 2);
    }
}

TEST_F(MapPlayStartTest, AnInvasionThinsTheLocalArmyByTheDifficulty) {
    // Eight pikemen of 10 points: a quarter of 80 points goes at difficulty 1, every fourth man.
    place(8, 1, CHIMP_PIKEMAN, true);
    place(4, 2, CHIMP_PIKEMAN, true);
    place(2, 1, CHIMP_PEASANT);
    ASSERT_TRUE(start(3, 1)) << front_end_notice;
    EXPECT_EQ(live(1, CHIMP_PIKEMAN), 6);
    EXPECT_EQ(live(2, CHIMP_PIKEMAN), 4) << "only the local player's army";
    EXPECT_EQ(live(1, CHIMP_PEASANT), 2) << "only a siege loses its peasants";
    ASSERT_TRUE(start(0, 1)) << front_end_notice;  // a just-build map is never thinned
    EXPECT_EQ(live(1, CHIMP_PIKEMAN), 6);
}

// The map's troop list comes only with a siege: cut to seven tenths for the second seat, or the
// attackers' bought list when the scenario is played from their side.
TEST_F(MapPlayStartTest, OnlyASiegeHandsOutTheMapsTroopList) {
    struct Case {
        int32_t kind, local, second_side;
        int32_t first, second;
    };
    const Case cases[] = {
        {2, 1, 0, 10, 21}, {2, 2, 0, 7, 14}, {2, 1, 1, 3, 4},
        {0, 1, 0, 0, 0},   {1, 1, 0, 0, 0},  {3, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.local << "/" << c.second_side);
        scenario.starting_troops.fill(0);
        scenario.starting_troops[0] = 10;
        scenario.starting_troops[1] = 21;
        siege_troop_budget.working = {};
        siege_troop_budget.working.counts[0] = 3;
        siege_troop_budget.working.counts[1] = 4;
        siege_troop_budget.second_side = c.second_side;
        ASSERT_TRUE(start(c.kind, c.local)) << front_end_notice;
        EXPECT_EQ(players.game_state.start_troops[0], c.first);
        EXPECT_EQ(players.game_state.start_troops[1], c.second);
    }
    siege_troop_budget.second_side = 0;
}

// A siege's attackers bring the scenario's engines, by the difficulty, in the next invasion slot
// for the siege AI to raise as tents; only the defender's own game gives them.
TEST_F(MapPlayStartTest, ASiegeBringsTheScenariosEnginesToItsNextInvasion) {
    struct Case {
        int32_t difficulty, local;
        int32_t catapults, towers, ballistas;  // of 6, 3 and 1
    };
    const Case cases[] = {
        {0, 1, 3, 1, 0},                   // 66 %
        {1, 1, 6, 3, 1}, {2, 1, 7, 3, 1},  // 133 %
        {3, 1, 9, 4, 1},                   // 166 %
        {1, 2, 0, 0, 0},                   // the attackers' seat
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.difficulty << "/" << c.local);
        scenario.starting_siege.engines = {6, 0, 3, 0, 0, 1};
        siege_ai.reset();
        ASSERT_TRUE(start(2, c.local, c.difficulty)) << front_end_notice;
        const int32_t slot = siege_ai.invasion_slot_counter;
        if (c.local != 1) {
            EXPECT_EQ(slot, 0) << "no invasion slot is opened";
            continue;
        }
        ASSERT_EQ(slot, 1);
        EXPECT_EQ(invasion_player[1], 4);
        const auto& bytes = siege_ai.slots.slot_engines[1];
        EXPECT_EQ(bytes[0], c.catapults);
        EXPECT_EQ(bytes[3], c.towers);
        EXPECT_EQ(bytes[8], c.ballistas);
        EXPECT_EQ(bytes[1] + bytes[2] + bytes[4], 0);
    }
}

// Map play is no campaign: the jester a campaign gave leaves with it.
TEST_F(MapPlayStartTest, AJustBuildMapSendsTheCampaignsJesterAway) {
    place(1, 1, CHIMP_JESTER);
    const int32_t row = chimp_table.scan_end() - 1;
    players[1].jester_chimp = {row, chimp_table[row].serial};
    ASSERT_TRUE(start(0, 1)) << front_end_notice;
    EXPECT_EQ(chimp_table[row].status, CHIMP_STATUS_REMOVE);
    EXPECT_EQ(players[1].jester_chimp.row, 0);
}

}  // namespace
