// A saved skirmish seats its computer lords again when it is loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ai/ai_lords.h"
#include "app/section_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

class LordSeatsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        temp_ = std::make_unique<TempFolder>("lord_seats");
        old_cwd_ = std::filesystem::current_path().string();
        std::filesystem::current_path(temp_->path());
        NetSession& n = net_session;
        n.net_mode = NET_MODE_SKIRMISH_SETUP;
        n.slot_player_ids.fill(kNoPlayerId);
        n.slot_player_ids[1] = 101;
        n.computer_slots = {0, 0, 0, SK_WOLF, 0, 0, 0, SK_ABBOT, 0};
        players[3].ai_lord = SK_WOLF + 1;
        players[7].ai_lord = SK_ABBOT + 1;
        keep_computer_slots_for_saves();
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd_);
        temp_.reset();
        GameTest::TearDown();
    }
    // Saves, forgets the session's slots as a fresh start of the program would, and loads.
    static void save_and_load() {
        file_manager.set_path(FILE_TYPE_NONE, "lords.sav");
        ASSERT_EQ(section_file.write_file(map_save_sections), SectionError::none);
        net_session.net_mode = NET_MODE_SINGLE;
        net_session.computer_slots.fill(0);
        ASSERT_EQ(section_file.read_all(map_save_sections), SectionError::none);
        reseat_computer_lords_after_load();
    }
    std::unique_ptr<TempFolder> temp_;
    std::string old_cwd_;
};

TEST_F(LordSeatsTest, ALoadedSkirmishHasItsLordsPlayingAgain) {
    save_and_load();
    EXPECT_EQ(net_session.net_mode, NET_MODE_SKIRMISH_SETUP);
    EXPECT_TRUE(net_session.is_computer_slot(3));
    EXPECT_TRUE(net_session.is_computer_slot(7));
    EXPECT_FALSE(net_session.is_computer_slot(1));
    // The wolf's BUILD turn comes, and his market turn runs.
    players[3].key_structures[7].structure = 1;
    players.game_state.ai_turn = {3, 100, 100};
    ai_castle_builder.update_computer_players();
    EXPECT_EQ(players[3].ai_market_alternation, 1);
}

TEST_F(LordSeatsTest, ATableThatDisagreesWithTheRecordsSeatsNobody) {
    GameStateArea& g = players.game_state;
    g.saved_computer_slots[3] = 40;        // no such lord
    g.saved_computer_slots[7] = SK_RAT;    // the record plays another
    g.saved_computer_slots[5] = SK_SNAKE;  // and this one plays none
    save_and_load();
    for (int32_t s = 1; s <= 8; ++s)
        EXPECT_FALSE(net_session.is_computer_slot(s)) << "slot " << s;
    g.saved_game_type = NET_MODE_SINGLE;  // a single-player save leaves the session alone
    net_session.computer_slots[3] = SK_WOLF;
    net_session.net_mode = NET_MODE_SINGLE;
    reseat_computer_lords_after_load();
    EXPECT_EQ(net_session.computer_slots[3], SK_WOLF);
    EXPECT_EQ(net_session.net_mode, NET_MODE_SINGLE);
}

}  // namespace
