// The game session's words travel in a save as 4-byte sections of their own, under the ids saves
// have always given them, whichever record holds them in memory: older saves load alike.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "app/section_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "rules/game_session.h"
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

}  // namespace
