// The lord_war script played in a whole game: the computer lord files his starting troops into
// his defenders' groups and takes the human for his target at his first month. With no barracks
// of his own (his castle is not built for him yet) he raises no attack army, so he stays at home.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_lords.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/harness/checked_in_script.h"
#include "tests/support/temp_folder.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

TEST(HarnessGame, TheLordFilesHisTroopsAndChoosesTheHuman) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("lord_war", harness::GameKind::setup, script, 2, {},
                                        {0, 0, 15, 0, 0, 0, 0, 0, 0}));
    const PlayerRecord& lord = players[2];
    ASSERT_EQ(lord.ai_lord, 16);
    while (game_session.turn < 790)
        harness::run_turn(script);
    EXPECT_EQ(lord.ai_target_player, 0) << "no DEFENCE turn before the first month";
    while (game_session.turn < 3200) {
        harness::run_turn(script);
        ASSERT_EQ(lord.ai_attack_state, AI_ATTACK_IDLE) << "no army, no attack";
    }
    EXPECT_GT(lord.ai_defender_units, 0) << "the starting troops became defenders";
    EXPECT_EQ(lord.ai_group0_units, 0) << "nobody was left without a group";
    EXPECT_EQ(lord.ai_target_player, 1);
    EXPECT_EQ(lord.ai_last_target, 1);
}

// A band a troop camp handed to the lord: three macemen at his campground.
int32_t hand_band_to_lord(int32_t player) {
    const KeyStructureSlot& camp = players[player].key_structures[kCampgroundSlot];
    const int32_t band = tribe_table.alloc_tribe_from_top(player);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t x = camp.x + i, y = camp.y + 2;
        const int32_t h = world_map.height_layer[size_t(map_rows.tile_index(x, y))];
        const int32_t row =
            chimp_table.create_chimp(player, player, x * 8, y * 8, h, CHIMP_MACEMAN);
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        chimp_table[row].fighter = 1;
        tribe_table.add_chimp_to_tribe(row, band);
    }
    ai_lords.register_tribe(band, tribe_table.serial(band));
    return band;
}

TEST(HarnessGame, TheLordsBandsAreSavedAndGoneFromTheNextGame) {
    std::vector<harness::ScriptLine> script;
    const std::array<int32_t, 9> lords = {0, 0, 15, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(
        start_checked_in_script("lord_war", harness::GameKind::setup, script, 2, {}, lords));
    while (game_session.turn < 900)
        harness::run_turn(script);
    const int32_t band = hand_band_to_lord(2);
    ASSERT_EQ(ai_lords.registered_tribes[0], band);
    const int32_t serial = ai_lords.registered_serials[0];
    const TempFolder folder("lord_bands");
    const std::string path = folder / "bands.sav";
    std::string error;
    ASSERT_TRUE(harness::save_game(path, error)) << error;

    ASSERT_TRUE(
        start_checked_in_script("lord_war", harness::GameKind::setup, script, 2, {}, lords));
    EXPECT_EQ(ai_lords.registered_tribes[0], 0) << "a new game holds no band of the last";
    ASSERT_TRUE(harness::load_game(path, error)) << error;
    EXPECT_EQ(ai_lords.registered_tribes[0], band);
    EXPECT_EQ(ai_lords.registered_serials[0], serial);
    EXPECT_TRUE(tribe_table.tribe_has_serial(band, serial)) << "the band is live again";
}

// The home areas are measured as a set-up game starts, for humans and lords alike: the wide
// land of "Riverlands" sends a lord's attack to gather far out, the small "Islet" close in.
TEST(HarnessGame, TheStartMeasuresEveryPlayingSlotsHomeArea) {
    struct Case {
        const char* map;
        int32_t depth;
    } cases[] = {{"Riverlands", 98}, {"Islet", 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        harness::StartOptions options;
        options.kind = harness::GameKind::setup;
        options.players = 2;
        options.lords[2] = 15;
        ASSERT_TRUE(harness::start_game(c.map, options));
        EXPECT_GT(players[1].ai_home_area, 0) << "the human";
        EXPECT_GT(players[2].ai_home_area, 0) << "the lord";
        EXPECT_EQ(players[3].ai_home_area, 0) << "nobody plays slot 3";
        players[2].ai_target_player = 1;
        EXPECT_EQ(ai_lords.map_siege_distances(2, 1), c.depth);
    }
}

}  // namespace
