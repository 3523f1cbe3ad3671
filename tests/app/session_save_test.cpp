// The game session's words travel in a save as 4-byte sections of their own, under the ids saves
// have always given them, whichever record holds them in memory: older saves load alike.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "app/section_hooks.h"
#include "app/section_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "rules/game_session.h"
#include "rules/scenario.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "tests/support/temp_folder.h"

namespace {

using SessionSaveTest = GameTest;

struct StoredWord {
    int32_t id;
    int32_t& word;
    int32_t value;
};

TEST_F(SessionSaveTest, TheSessionWordsKeepTheirSectionsAndLoadBack) {
    TempFolder folder("session-save");
    MapPainter map(200);
    GameSession& session = game_session;
    const std::array<StoredWord, 3> words = {{
        {1046, session.turn, 123457},
        {1047, session.current_mission, 17},
        {1048, session.game_mode, GAME_MODE_SETUP_GAME},
    }};
    for (const StoredWord& w : words)
        w.word = w.value;
    const std::string file = folder / "session.sav";
    ASSERT_TRUE(MapPainter::save(file));

    for (const StoredWord& w : words) {
        int32_t stored = -1;
        const std::array<SectionRow, 2> one = {{{&stored, 0, 4, uint32_t(w.id) << 16}, {}}};
        ASSERT_TRUE(file_manager.set_path(FILE_TYPE_NONE, file.c_str()));
        ASSERT_EQ(section_file.read_one_section(one, w.id), SectionError::none) << w.id;
        EXPECT_EQ(stored, w.value) << "section " << w.id;
    }

    session.construct();
    ASSERT_EQ(MapPainter::load(file), SectionError::none);
    for (const StoredWord& w : words)
        EXPECT_EQ(w.word, w.value) << "section " << w.id;
}

// The weapons a game leaves out are kept in the sections saves have always had for them. A save
// written before they were kept holds all six at 0: the words are then taken again from what the
// save says of its game, its mode, mission and build list.
TEST_F(SessionSaveTest, TheWeaponWordsLoadBackOrComeFromTheSavedGame) {
    const SectionFileHooks kept_hooks = section_file_hooks;
    install_section_file_hooks();
    TempFolder folder("weapon-words");
    MapPainter map(200);
    using Words = std::array<int32_t, kWeaponKinds>;
    struct Case {
        const char* what;
        int32_t mode, mission;
        Words saved, loaded;
    };
    constexpr Words kNone{}, kAll{1, 1, 1, 1, 1, 1};
    // The mission's build list below: no crossbows, no pikes.
    constexpr Words kMissionList{1, 0, 1, 0, 1, 1};
    const Case cases[] = {
        {"as saved", GAME_MODE_COMBAT_CAMPAIGN, 3, {1, 0, 1, 1, 0, 1}, {1, 0, 1, 1, 0, 1}},
        {"an older skirmish", GAME_MODE_SETUP_GAME, kFirstSetupMission, kNone, kAll},
        {"an older skirmish without crossbows and spears",
         GAME_MODE_SETUP_GAME,
         kFirstSetupMission + 2,
         kNone,
         {1, 0, 0, 1, 1, 1}},
        {"an older mission", GAME_MODE_COMBAT_CAMPAIGN, 3, kNone, kMissionList},
        {"an older economic mission", GAME_MODE_ECONOMIC_CAMPAIGN, 34, kNone, kMissionList},
        {"an older tutorial", GAME_MODE_TUTORIAL, 30, kNone, kNone},
        {"an older map from the list", GAME_MODE_MAP_PLAY, 0, kNone, kAll},
    };
    const std::string file = folder / "weapons.sav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildGroupFlags& g = scenario.group_available;
        g.group_63 = 1, g.group_67 = 0, g.group_65 = 1, g.group_64 = 0, g.group_68 = 1;
        g.group_66 = 1;
        game_session.game_mode = c.mode;
        game_session.current_mission = c.mission;
        game_session.weapon_availability = c.saved;
        ASSERT_TRUE(MapPainter::save(file));
        game_session.construct();
        ASSERT_EQ(MapPainter::load(file), SectionError::none);
        EXPECT_EQ(game_session.weapon_availability, c.loaded);
    }
    section_file_hooks = kept_hooks;
}

}  // namespace
