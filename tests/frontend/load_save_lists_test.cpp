// The load and save lists as a player uses them: sorting, scrolling, the remembered position,
// the double click, saving under a typed name, writing over an old save, and a saved game that
// loads back and plays on as it would have.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chimps/chimp_table.h"
#include "engine/files/file_manager.h"
#include "engine/text/edit_boxes.h"
#include "frontend/map_lists.h"
#include "net/chore.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "net/state_checksums.h"
#include "platform/os.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "tests/frontend/setup_view_fixture.h"
#include "tests/net/chat_ring_view.h"
#include "tests/support/scripted_peers.h"
#include "ui/confirm_box.h"
#include "ui/load_list.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"

namespace {

namespace fs = std::filesystem;

class LoadSaveListsTest : public SetupViewTest {
protected:
    static std::string saves(const std::string& file) {
        char folder[kPathSize];
        EXPECT_TRUE(user_saves_folder(folder, 1));
        std::string path = platform::resolve_path(std::string(folder) + file);
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }
    // A save file of the given age; its bytes are never read by the list.
    static void write_save(const std::string& name, int32_t hours_old) {
        const std::string path = saves(name + ".sav");
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << name;
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hours_old));
    }
    static std::string read_all(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::vector<std::string> shown_order() {
        std::vector<std::string> names;
        for (int32_t p = 0; p < load_list.file_count; ++p)
            names.push_back(load_list.names[size_t(load_list.file_order[size_t(p)])].data());
        return names;
    }
    void click_row(int32_t row) {
        click_in_panel(kFileRowX, kFileRowY + kFileRowHeight * row, kFileRowWidth, kFileRowHeight);
    }
    void click_main_button() {
        click_in_panel(kLoadButtonX, kLoadButtonY, kListButtonWidth, kListButtonHeight);
    }
    void click_header(int32_t column) {
        if (column == 0)
            click_in_panel(kNameHeaderX, kHeaderY, kNameHeaderWidth, kHeaderHeight);
        else
            click_in_panel(kDateHeaderX, kHeaderY, kDateHeaderWidth, kHeaderHeight);
    }
    void click_down_arrow() { click_in_panel(651, 357, 20, 20); }
    void answer(bool yes) {
        click_in_panel(yes ? kConfirmYesX : kConfirmNoX, kConfirmButtonY, kConfirmButtonWidth,
                       kConfirmButtonHeight);
    }
    // A skirmish against one lord on the first map, started from the set-up.
    void start_skirmish() {
        enter_skirmish_setup();
        click(kSetupAddLordButton);
        click_lord(1);
        click_in_panel(kLordCloseX, kLordCloseY, 90, 28);
        frames(1);
        click(kSetupStartButton);
        settle();
        screen_manager.apply_pending_switch();
        ASSERT_EQ(screen_manager.current_view, VIEW_GAME);
    }
    static void play(int32_t ticks) {
        for (int32_t i = 0; i < ticks; ++i) {
            net_session.run_due_chores();
            run_game_tick();
        }
    }
    static std::vector<uint32_t> checksums() {
        std::vector<uint32_t> sums;
        for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c) {
            uint32_t sum = 0;
            for (int32_t o = 0; o < splinter_categories[size_t(c)].object_count; ++o)
                sum += object_checksum(c, o);
            sums.push_back(sum);
        }
        return sums;
    }
    void save_as(const std::string& name) {
        list_saved_games(PANEL_SAVE_LIST);
        ASSERT_EQ(panel_manager.open_id, PANEL_SAVE_LIST);
        edit_boxes.set_field_text(kSaveNameField, name.c_str());
        click_main_button();
    }
};

TEST_F(LoadSaveListsTest, TheListSortsByEitherHeaderScrollsAndComesBackWhereItWas) {
    enter_skirmish_setup();
    // An empty folder: nothing selected, the load button does nothing.
    list_saved_games(PANEL_LOAD_LIST);
    ASSERT_EQ(panel_manager.open_id, PANEL_LOAD_LIST);
    EXPECT_EQ(load_list.file_count, 0);
    EXPECT_EQ(load_list.selected_row, -1);
    click_main_button();
    EXPECT_EQ(panel_manager.open_id, PANEL_LOAD_LIST);
    popup_stack.close_all();

    // Twenty saves, "s00" the newest and "s19" the oldest but for "s05", the oldest of all.
    for (int32_t i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%02d", i);
        write_save(name, i == 5 ? 100 : i + 1);
    }
    list_saved_games(PANEL_LOAD_LIST);
    ASSERT_EQ(load_list.file_count, 20);
    EXPECT_EQ(shown_order().front(), "s00");
    click_header(1);
    EXPECT_EQ(load_list.sort_state, FILE_SORT_NEWEST_FIRST);
    EXPECT_EQ(shown_order().front(), "s00");
    EXPECT_EQ(shown_order().back(), "s05");
    click_header(1);
    EXPECT_EQ(load_list.sort_state, FILE_SORT_OLDEST_FIRST);
    EXPECT_EQ(shown_order().front(), "s05");
    EXPECT_EQ(shown_order()[1], "s19");
    click_header(0);  // from a date order back to the listing order
    EXPECT_EQ(shown_order().front(), "s00");
    click_header(0);
    EXPECT_EQ(load_list.sort_state, FILE_SORT_REVERSED);
    EXPECT_EQ(shown_order().front(), "s19");

    // Scrolled down three rows with the fourth selected, the list opens there again, reversed.
    for (int32_t i = 0; i < 3; ++i)
        click_down_arrow();
    EXPECT_EQ(load_list.scroll_row, 3);
    for (int32_t i = 0; i < 3; ++i)
        click_down_arrow();
    EXPECT_EQ(load_list.scroll_row, 4) << "the last sixteen rows show at most";
    click_row(3);
    popup_stack.close_all();
    list_saved_games(PANEL_LOAD_LIST);
    EXPECT_EQ(load_list.scroll_row, 4);
    EXPECT_EQ(load_list.selected_row, 3);
    EXPECT_EQ(shown_order().front(), "s19");
    popup_stack.close_all();
    // With fewer files than that position it starts at the top again.
    for (int32_t i = 0; i < 14; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%02d", i);
        fs::remove(saves(std::string(name) + ".sav"));
    }
    list_saved_games(PANEL_LOAD_LIST);
    EXPECT_EQ(load_list.file_count, 6);
    EXPECT_EQ(load_list.scroll_row, 0);
    EXPECT_EQ(load_list.selected_row, 0);
}

TEST_F(LoadSaveListsTest, ASecondClickWithinHalfASecondLoadsAndARowShowsItsDate) {
    enter_skirmish_setup();
    write_save("alpha", 1);
    write_save("beta", 2);
    list_saved_games(PANEL_LOAD_LIST);
    click_row(1);
    advance_ms(500);
    click_row(1);
    EXPECT_EQ(panel_manager.open_id, PANEL_LOAD_LIST) << "500 ms apart only select";
    EXPECT_EQ(load_list.selected_row, 1);
    EXPECT_NE(popup_stack.confirm_purpose, CONFIRM_LOAD);
    advance_ms(499);
    click_row(1);
    EXPECT_EQ(popup_stack.confirm_purpose, CONFIRM_LOAD);
    // "beta" holds no game: the load refuses it, says so, and the set-up stays.
    EXPECT_EQ(panel_manager.open_id, -1);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);
    EXPECT_NE(newest_chat_text().find("beta"), std::string::npos) << newest_chat_text();

    // 9 March 2004, 14:05.
    const int32_t date = 9 | 3 << 5 | (2004 - 1980) << 9, time = 14 << 11 | 5 << 5;
    EXPECT_EQ(file_date_text(date << 16 | time), "09/03/04 14:05");
}

TEST_F(LoadSaveListsTest, AGameSavedThroughTheListsLoadsBackAndPlaysOnAlike) {
    start_skirmish();
    play(40);
    save_as("my castle");
    // The progress box opened for the save, which ran in the next frame and closed it.
    EXPECT_EQ(popup_stack.confirm_purpose, CONFIRM_SAVE);
    EXPECT_EQ(panel_manager.open_id, -1);
    EXPECT_EQ(load_list.saved_flag, 1);
    ASSERT_TRUE(fs::exists(saves("my castle.sav")));
    const int32_t saved_turn = game_session.turn;
    play(60);
    const std::vector<uint32_t> unbroken = checksums();
    const int32_t end_turn = game_session.turn;

    // The save's picture is the game's map.
    list_saved_games(PANEL_LOAD_LIST);
    ASSERT_EQ(load_list.file_count, 1);
    frames(1);
    EXPECT_EQ(load_list.previewed_file, 0);
    EXPECT_TRUE(std::any_of(minimap_thumbnail.picture.begin(), minimap_thumbnail.picture.end(),
                            [](uint16_t p) { return p != 0; }));
    click_main_button();
    EXPECT_EQ(popup_stack.confirm_purpose, CONFIRM_LOAD);
    EXPECT_EQ(panel_manager.open_id, -1);
    EXPECT_EQ(load_list.loaded_flag, 1);
    EXPECT_EQ(game_session.turn, saved_turn);
    screen_manager.apply_pending_switch();
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME);
    play(end_turn - saved_turn);
    EXPECT_EQ(checksums(), unbroken);
}

// A game played alone loads back as the kind of game it was: a single map or a campaign mission
// stays one (its goals still decide it), whatever menu the list was opened from.
TEST_F(LoadSaveListsTest, AGamePlayedAloneLoadsBackAsTheKindOfGameItWas) {
    start_skirmish();
    for (const int32_t mode :
         {GAME_MODE_MAP_PLAY, GAME_MODE_COMBAT_CAMPAIGN, GAME_MODE_ECONOMIC_CAMPAIGN}) {
        SCOPED_TRACE(mode);
        net_session.net_mode = NET_MODE_SINGLE;
        game_session.game_mode = mode;
        save_as("alone");
        // The main menu's options open the list in a mode of their own.
        game_session.game_mode = GAME_MODE_SETUP_GAME;
        list_saved_games(PANEL_LOAD_LIST);
        frames(1);
        click_main_button();
        ASSERT_EQ(load_list.loaded_flag, 1);
        EXPECT_EQ(game_session.game_mode, mode);
        screen_manager.apply_pending_switch();
        EXPECT_EQ(screen_manager.current_view, VIEW_GAME);
        fs::remove(saves("alone.sav"));
    }
}

// A player's shared selection travels in the saved chimps, but a loaded game starts with none.
TEST_F(LoadSaveListsTest, ALoadedGameStartsWithNoSharedSelection) {
    start_skirmish();
    const int32_t row = chimp_table.create_chimp(1, 1, 800, 800, 0, CHIMP_ARCHER);
    ASSERT_GT(row, 0);
    chimp_table[row].status = CHIMP_STATUS_ALIVE;
    const int32_t player = 1;
    chimp_table[row].shared_selection = int16_t(player);
    chimp_table.shared_selection_counts[size_t(player - 1)] = 1;
    save_as("chosen");
    list_saved_games(PANEL_LOAD_LIST);
    frames(1);
    click_main_button();
    ASSERT_EQ(load_list.loaded_flag, 1);
    EXPECT_EQ(chimp_table[row].shared_selection, 0);
    EXPECT_EQ(chimp_table.shared_selection_counts[size_t(player - 1)], 0);
}

TEST_F(LoadSaveListsTest, AnOldSaveIsWrittenOverOnlyOnYesAndAFailedSaveKeepsIt) {
    start_skirmish();
    write_save("keep", 5);
    const std::string old = read_all(saves("keep.sav"));
    save_as("keep");
    ASSERT_EQ(panel_manager.open_id, PANEL_CONFIRM);
    EXPECT_EQ(popup_stack.confirm_purpose, CONFIRM_OVERWRITE_SAVE);
    answer(false);
    EXPECT_EQ(panel_manager.open_id, PANEL_SAVE_LIST);
    EXPECT_EQ(edit_boxes.active, kSaveNameField) << "the name field takes the typing again";
    EXPECT_EQ(read_all(saves("keep.sav")), old);

    // A save that cannot be written keeps the old file and says which and why.
    fs::create_directory(saves("keep.sav") + ".writing");
    click_main_button();
    answer(true);
    EXPECT_EQ(popup_stack.confirm_purpose, CONFIRM_SAVE);
    EXPECT_EQ(read_all(saves("keep.sav")), old);
    EXPECT_EQ(load_list.saved_flag, 0);
    EXPECT_NE(newest_chat_text().find("keep"), std::string::npos) << newest_chat_text();
    fs::remove(saves("keep.sav") + ".writing");

    save_as("keep");
    answer(true);
    EXPECT_NE(read_all(saves("keep.sav")), old);
    EXPECT_EQ(load_list.saved_flag, 1);
    EXPECT_EQ(panel_manager.open_id, -1);

    // A typed name never leaves the saves folder; an empty one saves nothing.
    for (const char* name : {"../outside", "a/b", ""}) {
        SCOPED_TRACE(name);
        popup_stack.confirm_purpose = 0;
        save_as(name);
        EXPECT_EQ(popup_stack.confirm_purpose, 0);
        popup_stack.close_all();
    }
    EXPECT_FALSE(fs::exists(saves("../outside.sav")));
    EXPECT_FALSE(fs::exists(saves("a/b.sav")));
}

// In a network game the save list writes on every machine at once through the chore, never by
// itself, and during a network save it does not open.
TEST_F(LoadSaveListsTest, InANetworkGameTheSaveListSavesOnEveryMachineThroughTheChore) {
    enter_skirmish_setup();
    ScriptedPeers wire({{11, 1}, {22, 2}}, 11, 11);
    wire.seat();
    const auto sent = [&](int32_t type) {
        return std::count_if(wire.sent.begin(), wire.sent.end(), [&](const auto& p) {
            return (p.bytes[0] == PACKET_PACKED ? p.bytes[1] : p.bytes[0]) == type;
        });
    };
    const std::string winter = saves("Winter.msv");
    fs::create_directories(fs::path(winter).parent_path());
    std::ofstream(winter) << "old";
    save_as("Burg");
    EXPECT_EQ(popup_stack.current, 0);
    EXPECT_STREQ(game_setup.save_name.data(), "Burg");
    EXPECT_EQ(sent(CHORE_SAVE_GAME), 1);
    EXPECT_EQ(sent(CHORE_CHECK_SAVE_FILE), 0) << "only the load list asks the others";
    EXPECT_FALSE(fs::exists(saves("Burg.msv"))) << "written when the chore applies";

    save_as("Winter");
    ASSERT_EQ(panel_manager.open_id, PANEL_CONFIRM);
    answer(true);
    EXPECT_EQ(sent(CHORE_SAVE_GAME), 2);
    EXPECT_STREQ(game_setup.save_name.data(), "Winter");
    EXPECT_EQ(popup_stack.current, 0);

    net_session.save_freeze = 1;
    list_saved_games(PANEL_SAVE_LIST);
    EXPECT_EQ(popup_stack.current, 0);
}

// The confirm box's yes carries the in-game menu's questions out: a restart starts the set-up's
// game again, a quit to the menu leaves a skirmish for its set-up; no leaves the game be.
TEST_F(LoadSaveListsTest, YesRestartsOrLeavesASkirmishAndNoLeavesItBe) {
    start_skirmish();
    play(30);
    ASSERT_GE(game_session.turn, 30);
    open_confirm_box(CONFIRM_QUIT_TO_MENU);
    answer(false);
    EXPECT_EQ(popup_stack.current, 0);
    EXPECT_EQ(net_session.net_mode, NET_MODE_SKIRMISH_SETUP);

    open_confirm_box(CONFIRM_RESTART);
    answer(true);
    settle();
    screen_manager.apply_pending_switch();
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME);
    EXPECT_LT(game_session.turn, 30) << "the game started again";
    EXPECT_STREQ(game_setup.map_name.data(), "Islet");

    open_confirm_box(CONFIRM_QUIT_TO_MENU);
    answer(true);
    EXPECT_EQ(popup_stack.current, 0);
    EXPECT_EQ(game_session.game_running, 0);
    // Through the skirmish restart view, which brings the set-up of the game back.
    settle();
    screen_manager.apply_pending_switch();
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);
    EXPECT_STREQ(game_setup.map_name.data(), "Islet");
}

}  // namespace
