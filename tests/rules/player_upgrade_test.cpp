// Files of older versions brought up to date after loading, and the repairs every load gets:
// the steps by version, the consorts, and a whole save of an older version written here,
// loaded through the game's loader and played on.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/section_table.h"
#include "chimps/chimp_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "structures/structure_types.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_folder.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

namespace {

class PlayerUpgradeTest : public ScenarioTest {
protected:
    GameStateArea& g = players.game_state;
    TempFolder folder_{"upgrade"};

    // The game as it stands written through the section writer, its directory stamped with
    // `version` as an older program would have stamped it.
    std::string save(int32_t version) {
        const std::string path = folder_ / "old.sav";
        EXPECT_TRUE(file_manager.set_path(FILE_TYPE_NONE, path.c_str()));
        EXPECT_EQ(section_file.write_file(map_save_sections), SectionError::none);
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        // The directory begins with its own size; its fourth word is the version.
        for (size_t at = 0; at + 16 <= bytes.size(); ++at) {
            int32_t words[4];
            std::memcpy(words, bytes.data() + at, sizeof words);
            if (words[0] != kDirectorySize || words[3] != kSectionFileVersion) continue;
            std::memcpy(bytes.data() + at + 12, &version, 4);
            break;
        }
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }
    // Read and prepared as the load list and the network's load take a saved game.
    static void load(const std::string& path) {
        ASSERT_TRUE(file_manager.set_path(FILE_TYPE_NONE, path.c_str()));
        const SectionError e = section_file.read_all(map_save_sections);
        ASSERT_EQ(e, SectionError::none) << section_file.error_detail(e);
        ASSERT_NE(section_file.file_version, kSectionFileVersion);
        world_map.prepare_saved_game_after_load();
    }
    // A type-1 record repeating every two (years, in an older file), and a type-3 record whose
    // first goal slot (gold, 500) is laid out as before version 154.
    static void old_records() {
        Scenario& s = scenario;
        s.event_count = 2;
        s.events[0].init_troops();
        s.events[0].arrival.repeat_interval = 2;
        ScenarioEvent& e = s.events[1];
        e.init_event();
        e.event.goals = {};
        auto* goals = reinterpret_cast<uint8_t*>(e.event.goals.data());
        goals[4 * GOAL_GOLD] = 1;  // enabled flags first, then values and options
        const int16_t value = 500;
        std::memcpy(goals + 80 + 4 * GOAL_GOLD, &value, 2);
    }
};

// The steps run by the file's version: a file of the current version gets the repairs only, one
// of version 153 gets the goals' new layout and what came after, but keeps its arrival's
// interval, which was already in months.
TEST_F(PlayerUpgradeTest, StepsRunForFilesOlderThanTheirVersion) {
    struct Case {
        int32_t version;
        int32_t interval;
        bool goals_moved, turns_restarted;
    };
    for (const Case& c : {Case{172, 2, false, false},
                          {154, 2, false, true},
                          {153, 2, true, true},
                          {152, 24, true, true}}) {
        SCOPED_TRACE(c.version);
        old_records();
        g.ai_turn = {7, 7, 7};
        players[1].group_points[0] = {5, 6};
        players.upgrade_old_save(c.version, kSectionFileVersion);
        EXPECT_EQ(scenario.events[0].arrival.repeat_interval, c.interval);
        const GoalEntry& gold = scenario.events[1].event.goals[GOAL_GOLD];
        EXPECT_EQ(gold.enabled == 1 && gold.value == 500, c.goals_moved);
        EXPECT_EQ(g.ai_turn[0], c.turns_restarted ? 100 : 7);
        EXPECT_EQ(players[1].group_points[0].x, c.version < 158 ? 0 : 5);
    }
}

// On every load a lady or jester whose row now holds another chimp is forgotten; a combat
// campaign save from before version 143 loses the jester its mission had not earned.
TEST_F(PlayerUpgradeTest, StaleConsortsAreForgottenAndUnearnedOnesLeave) {
    const int32_t lady = chimp(1, CHIMP_LADY, kMiddle, kMiddle);
    const int32_t jester = chimp(1, CHIMP_JESTER, kMiddle + 2, kMiddle);
    players[1].lady_chimp = {lady, chimp_table[lady].serial};
    players[1].jester_chimp = {jester, chimp_table[jester].serial + 1};
    players.upgrade_old_save(kSectionFileVersion, kSectionFileVersion);
    EXPECT_EQ(players[1].lady_chimp.row, lady);
    EXPECT_EQ(players[1].jester_chimp.row, 0);
    EXPECT_EQ(players[1].jester_chimp.serial, 0);

    game_session.game_mode = GAME_MODE_COMBAT_CAMPAIGN;
    g.scenario_tribe_markers[9] = 1;  // the lady's mission was played, the jester's not
    players.upgrade_old_save(140, kSectionFileVersion);
    EXPECT_EQ(chimp_table[jester].status, CHIMP_STATUS_REMOVE);
    EXPECT_EQ(chimp_table[lady].status, CHIMP_STATUS_ALIVE);
}

// A save of version 137 written here: its player words are laid out as they were then, and the
// load brings each up to date before the game plays on.
TEST_F(PlayerUpgradeTest, AnOldSaveLoadsIsUpgradedAndPlaysOn) {
    ASSERT_NE(build(1, structure_type_to_build_kind(STRUCT_KEEP1), kMiddle, kMiddle), 0);
    for (int32_t i = 0; i < 3; ++i)
        chimp_table[chimp(1, CHIMP_COW, kMiddle - 10 + i, kMiddle + 12)].work_slot = int16_t(i + 1);
    chimp(2, CHIMP_CATAPULT, kMiddle + 20, kMiddle);
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    old_records();
    for (int32_t p = 1; p < kPlayerRows; ++p) {
        players[p].invasion_countdown = 0;  // no idle mark before version 138
        players[p].cow_shots = 0;
    }
    g.setup_slot_tables.fill(5);
    for (size_t i = 0; i < g.old_setup_slot_tables.size(); ++i)
        g.old_setup_slot_tables[i] = int32_t(i);
    const int32_t update_step = players.update_step = 77;
    const std::string path = save(137);

    reset_game_state();
    load(path);
    EXPECT_EQ(players[1].invasion_countdown, -1000);
    EXPECT_EQ(players[3].invasion_countdown, -1000);
    EXPECT_EQ(players[1].cow_shots, 3) << "a player with a keep throws his cows";
    EXPECT_EQ(players[2].cow_shots, 1) << "one without, what his engines may";
    for (size_t i = 0; i < g.setup_slot_tables.size(); ++i)
        EXPECT_EQ(g.setup_slot_tables[i], int32_t(i)) << "moved from their older place";
    EXPECT_EQ(g.ai_turn[0], 100);
    EXPECT_EQ(scenario.events[0].arrival.repeat_interval, 24) << "years became months";
    EXPECT_EQ(scenario.events[1].event.goals[GOAL_GOLD].value, 500);
    EXPECT_EQ(players.update_step, update_step) << "a saved game keeps its place in the cycle";
    EXPECT_EQ(section_file.file_version, kSectionFileVersion) << "converted once";

    // On into the game view, as the load list goes.
    screen_manager.current_view = VIEW_GAME;
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    const int32_t turn_before = turn();
    tick(400);
    EXPECT_EQ(turn(), turn_before + 400);
    EXPECT_NE(keep_of(1), 0);
}

// A save of the current version gives back every stored word of the players and the scenario:
// the preparation after a load changes nothing a game saved.
TEST_F(PlayerUpgradeTest, ACurrentSaveGivesBackThePlayersAndTheScenario) {
    ASSERT_NE(build(1, structure_type_to_build_kind(STRUCT_KEEP1), kMiddle, kMiddle), 0);
    ASSERT_NE(build_entry_signpost(), 0);
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    tick(300);
    scenario.event_count = 1;
    scenario.events[0].init_event();
    scenario.events[0].event.goals[GOAL_GOLD] = {900, 0, 1};
    g.trader_words[5] = 1;  // a trader on his way
    const std::string path = save(kSectionFileVersion);
    const auto records = players.records;
    const auto state = std::make_unique<GameStateArea>(g);
    const int32_t update_step = players.update_step;
    const auto events = scenario.events;

    reset_game_state();
    ASSERT_TRUE(file_manager.set_path(FILE_TYPE_NONE, path.c_str()));
    ASSERT_EQ(section_file.read_all(map_save_sections), SectionError::none);
    world_map.prepare_saved_game_after_load();
    EXPECT_EQ(std::memcmp(&players.records, &records, sizeof records), 0);
    EXPECT_EQ(std::memcmp(&g, state.get(), sizeof g), 0);
    EXPECT_EQ(players.update_step, update_step);
    EXPECT_EQ(std::memcmp(&scenario.events, &events, sizeof events), 0);
}

}  // namespace
