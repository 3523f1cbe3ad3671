// The harness's chore scripts: what reads, what is refused and why, and a damaged save that is
// refused without harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "frontend/game_start.h"
#include "net/chore.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "tools/datagen/maps.h"
#include "tools/harness/harness.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

TEST(HarnessScript, ReadsChoresByNameOrNumberWithTheirFields) {
    std::vector<harness::ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(
        harness::parse_script("# two lords\n"
                              "0 1 PLACE_STRUCTURE 120 120 41 0 0 1  # the keep\n"
                              "\n"
                              "5 8 CHORE_SET_TAX -2\n"
                              "5 2 28 0x10 7\n",
                              lines, error))
        << error;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].type, CHORE_PLACE_STRUCTURE);
    EXPECT_EQ(lines[0].fields, (std::vector<int32_t>{120, 120, 41, 0, 0, 1}));
    EXPECT_EQ(lines[1].turn, 5);
    EXPECT_EQ(lines[1].player, 8);
    EXPECT_EQ(lines[1].type, CHORE_SET_TAX);
    EXPECT_EQ(lines[1].fields, (std::vector<int32_t>{-2}));
    EXPECT_EQ(lines[2].type, CHORE_PLACE_STRUCTURE);
    EXPECT_EQ(lines[2].fields, (std::vector<int32_t>{16, 7}));
}

TEST(HarnessScript, RefusesALineThatDoesNotReadAndSaysWhich) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"0 1\n", "line 1: wants a turn"},
        {"x 1 SET_TAX 1\n", "line 1: bad turn"},
        {"-1 1 SET_TAX 1\n", "line 1: bad turn"},
        {"0 0 SET_TAX 1\n", "line 1: player must be"},
        {"0 9 SET_TAX 1\n", "line 1: player must be"},
        {"0 1 NO_SUCH_CHORE\n", "line 1: 'NO_SUCH_CHORE' is no chore"},
        {"0 1 123\n", "line 1: '123' is no chore"},
        // Session chores do not wait for a turn; a script cannot replay them.
        {"0 1 JOIN_SESSION\n", "line 1: 'JOIN_SESSION' is no chore"},
        {"0 1 SET_TAX 1 2 3 4 5 6 7\n", "line 1: at most 6 fields"},
        {"0 1 SET_TAX 1z\n", "line 1: bad field"},
        {"0 1 SET_TAX 99999999999\n", "line 1: bad field"},
        {"5 1 SET_TAX 1\n4 1 SET_TAX 1\n", "line 2: turns must not go back"},
    };
    for (const Case& c : cases) {
        std::vector<harness::ScriptLine> lines;
        std::string error;
        EXPECT_FALSE(harness::parse_script(c.text, lines, error)) << c.text;
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(HarnessGame, ADamagedSaveIsRefusedAndTheGameRunsOn) {
    ASSERT_FALSE(harness::start_game("NoSuchMap"));
    ASSERT_TRUE(harness::start_game("Islet"));
    const auto path = std::filesystem::temp_directory_path() / "ombrevia_harness_damaged.sav";
    std::string error;
    ASSERT_TRUE(harness::save_game(path.string(), error)) << error;
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    for (int32_t tick = 0; tick < 3; ++tick)
        harness::run_turn({});
    const auto before = harness::category_checksums();
    EXPECT_FALSE(harness::load_game(path.string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(harness::load_game((path.string() + ".missing"), error));
    EXPECT_EQ(harness::category_checksums(), before);
    harness::run_turn({});
    EXPECT_EQ(game_session.turn, 4);
    std::filesystem::remove(path);
    destroy_global_objects();
}

// A game without a network applies every chore as the local player's; the script's players
// must still each raise their own keep, or the second keep would replace the first.
TEST(HarnessGame, EachScriptPlayersChoresAreAppliedAsHis) {
    std::vector<harness::ScriptLine> script;
    std::string error;
    ASSERT_TRUE(
        harness::parse_script("0 2 PLACE_STRUCTURE 277 282 61 0 0 1\n"
                              "0 1 PLACE_STRUCTURE 117 282 60 0 0 2\n"
                              "0 4 PLACE_STRUCTURE 280 120 55 0 0 3\n",
                              script, error))
        << error;
    ASSERT_TRUE(harness::start_game("Riverlands"));
    harness::run_turn(script);
    harness::run_turn(script);
    struct Case {
        int32_t x, y, owner;
    };
    for (const Case& c : {Case{117, 282, 1}, Case{277, 282, 2}, Case{280, 120, 4}}) {
        const int32_t row = world_map.structure_layer[size_t(map_rows.tile_index(c.x, c.y))];
        ASSERT_NE(row, 0) << c.x << ", " << c.y;
        EXPECT_EQ(structure_table.owner(row), c.owner) << c.x << ", " << c.y;
    }
    EXPECT_EQ(net_session.local_slot, 1) << "the local seat is given back";
    destroy_global_objects();
}

// On a Just-build map the popup's calls are chores: the bandits and the army come at their
// turn at the signpost, and the army drops the map's dated records.
TEST(HarnessGame, CalledBanditsAndArmiesComeAtTheirTurn) {
    std::vector<harness::ScriptLine> script;
    std::string error;
    ASSERT_TRUE(
        harness::parse_script("1 1 CALL_EVENT 146 10\n"
                              "2 1 SEND_CALLED_ARMY 1 4 15 17 3\n",
                              script, error))
        << error;
    harness::StartOptions options;
    options.kind = harness::GameKind::just_build;
    ASSERT_TRUE(harness::start_game("Highlands", options));
    ScenarioEvent& later = scenario.events[0];
    later.init_troops();
    later.year = players.game_state.game_year + 2;
    scenario.event_count = 1;
    const auto troops_of = [](int32_t player, int32_t type) {
        int32_t n = 0;
        for (int32_t row = 1; row < kChimpRows; ++row)
            n += chimp_table[row].status != 0 && chimp_table[row].player == player &&
                 chimp_table[row].type == type;
        return n;
    };
    for (int32_t turn = 0; turn < 3; ++turn)
        harness::run_turn(script);
    EXPECT_EQ(troops_of(8, CHIMP_MACEMAN), 11);
    EXPECT_EQ(troops_of(3, CHIMP_MACEMAN), 15);
    EXPECT_EQ(troops_of(3, CHIMP_SLAVE), 3);
    EXPECT_EQ(scenario.event_count, 0);
    EXPECT_EQ(net_session.refusals, (decltype(net_session.refusals){}));
    destroy_global_objects();
}

// The set-up start as the set-up view makes it: keeps on the map's start positions for the
// playing slots, the chosen level's goods and gold on their way into the stores, the teams.
TEST(HarnessGame, ASetUpStartGivesEachPlayerHisKeepGoodsGoldAndTeam) {
    harness::StartOptions options;
    options.kind = harness::GameKind::setup;
    options.players = 2;
    options.resources = 3;
    options.lords[3] = 4;
    options.teams[1] = options.teams[2] = 1;
    ASSERT_TRUE(harness::start_game("Riverlands", options));
    std::span<const datagen::StartPosition> starts;
    for (const datagen::GeneratedMap& m : datagen::generated_maps())
        if (std::string(m.name) == "Riverlands") starts = m.starts;
    ASSERT_GE(starts.size(), 4u);
    EXPECT_EQ(game_session.game_mode, GAME_MODE_SETUP_GAME);
    for (int32_t slot = 1; slot <= 4; ++slot) {
        SCOPED_TRACE(slot);
        const PlayerRecord& r = players[slot];
        const int32_t keep = r.key_structures[0].structure;
        if (slot == 4) {
            EXPECT_EQ(keep, 0) << "a slot that does not play has no keep";
            continue;
        }
        ASSERT_GT(keep, 0);
        const int32_t dx = structure_table[keep].tile_x - (starts[size_t(slot - 1)].x - 3);
        const int32_t dy = structure_table[keep].tile_y - (starts[size_t(slot - 1)].y - 3);
        if (r.ai_lord == 0) {
            EXPECT_EQ(dx, 0);
            EXPECT_EQ(dy, 0);
        } else {
            // A lord's keep stands where his castle layout has it, beside his start.
            EXPECT_LE(std::max(std::abs(dx), std::abs(dy)), 8);
        }
        for (const int32_t kind : {GOODS_WOOD, GOODS_STONE, GOODS_IRON, GOODS_BREAD})
            EXPECT_EQ(r.pending_goods[size_t(kind)], start_goods_table[3][size_t(kind)]) << kind;
        // Level 3 at the middle handicap: as much gold for a human as for a lord.
        EXPECT_EQ(r.pending_goods[GOODS_GOLD], 10000);
    }
    EXPECT_EQ(players[3].ai_lord, 5);
    const auto& teams = players.game_state.team_of_player;
    EXPECT_EQ(teams[1], 1);
    EXPECT_EQ(teams[2], 1);
    EXPECT_EQ(teams[3], 2);
    // The goods come into the keep's goods yard and the gold into the treasury as the game runs.
    for (int32_t tick = 0; tick < 40; ++tick)
        harness::run_turn({});
    const PlayerRecord& first = players[1];
    EXPECT_GT(first.goods[GOODS_WOOD], 0);
    EXPECT_EQ(first.goods[GOODS_WOOD] + first.pending_goods[GOODS_WOOD], 150);
    EXPECT_EQ(first.goods[GOODS_GOLD] + first.pending_goods[GOODS_GOLD], 10000);
    destroy_global_objects();
}

// Structures change the ground the regions and move flags are built from; the game relabels
// only now and then, so a save holds labels and flags a rebuild from the map would not give.
TEST(HarnessGame, ALoadedGameResumesAtItsTurnAsTheUnbrokenGame) {
    std::vector<harness::ScriptLine> script;
    std::string error;
    ASSERT_TRUE(
        harness::parse_script("0 1 PLACE_STRUCTURE 117 282 60 0 0 1\n"
                              "0 2 PLACE_STRUCTURE 277 282 61 0 0 2\n"
                              "1 1 PLACE_STRUCTURE 127 292 54 0 0 3\n"
                              "2 2 PLACE_CHIMP 2158 2296 0 22\n",
                              script, error))
        << error;
    const auto path = std::filesystem::temp_directory_path() / "ombrevia_harness_resume.sav";
    ASSERT_TRUE(harness::start_game("Riverlands"));
    for (int32_t tick = 0; tick < 5; ++tick)
        harness::run_turn(script);
    ASSERT_TRUE(harness::save_game(path.string(), error)) << error;
    std::vector<std::array<uint32_t, SPLINTER_CATEGORY_COUNT>> unbroken;
    for (int32_t tick = 0; tick < 3; ++tick) {
        harness::run_turn(script);
        unbroken.push_back(harness::category_checksums());
    }
    destroy_global_objects();

    ASSERT_TRUE(harness::start_game("Riverlands"));
    ASSERT_TRUE(harness::load_game(path.string(), error)) << error;
    EXPECT_EQ(game_session.turn, 5);
    EXPECT_EQ(game_session.game_paused, 0) << "no extra step at the saved turn";
    for (int32_t tick = 0; tick < 3; ++tick) {
        harness::run_turn(script);
        EXPECT_EQ(game_session.turn, 6 + tick);
        EXPECT_EQ(harness::category_checksums(), unbroken[size_t(tick)]) << "tick " << tick;
    }
    std::filesystem::remove(path);
    destroy_global_objects();
}

}  // namespace
