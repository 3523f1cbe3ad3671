// The developer's read-outs of the computer lords over a lord game's map view: the players'
// status rows and the siege AI's page, opened by their keys and drawn by their panels from what
// the game holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/ai_saved_state.h"
#include "ai/siege_ai.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "platform/screen.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen/art.h"
#include "tools/datagen/sprite_files.h"
#include "tools/harness/harness.h"
#include "ui/ai_overlay.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/window_proc.h"

namespace {

constexpr int32_t kLord = 2, kHuman = 1;

// Two slots on Riverlands, the human's and a computer lord's, some game minutes in; over its map
// view, with the game's own font so that texts leave pixels.
class LordReadOuts : public ::testing::Test {
protected:
    void SetUp() override {
        harness::StartOptions options;
        options.kind = harness::GameKind::setup;
        options.players = 2;
        options.lords[kLord] = 8;
        ASSERT_TRUE(harness::start_game("Riverlands", options));
        const std::vector<harness::ScriptLine> none;
        while (game_session.turn < 1200)
            harness::run_turn(none);
        ASSERT_NE(players[kLord].ai_lord, 0);

        platform::null_screen_offer({{1024, 768}});
        display.set_video_mode(1, SCREEN_MODE_1024X768);
        load_game_font();
        register_panel_descriptors();
        screen_manager.current_view = VIEW_GAME;
    }
    void TearDown() override { platform::null_screen_offer({}); }

    void load_game_font() {
        const std::filesystem::path kept = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        std::filesystem::create_directories("gm");
        const SpriteFileInfo& font = sprite_file_info(GM1_FONT_AA);
        ASSERT_TRUE(datagen::write_gm1(std::string("gm/") + font.name + ".gm1",
                                       datagen::sprite_file_of(draw_sprite_file(font))));
        std::vector<const char*> names(GM1_FONT_AA, "absent");
        names[GM1_FONT_AA - 1] = font.name;
        names.push_back("null");
        sprite_bank.load_gm1_list(names.data(), int32_t(names.size()));
        text_resources.init_fonts();
        std::filesystem::current_path(kept);
    }

    // The key with Shift or Control held, as a developer presses it over the map.
    static void press(int32_t key, bool shift, bool control) {
        keyboard_state.shift = shift, keyboard_state.control = control;
        main_window_proc(platform::Message{platform::MessageKind::key_down, key, 0, 0});
        keyboard_state.shift = keyboard_state.control = 0;
    }
    // The map buffer as the open panel leaves it, drawn over a blank map.
    static std::vector<uint16_t> drawn() {
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), uint16_t(0));
        panel_manager.draw_open_panel();
        return {display.map_buffer.begin(), display.map_buffer.end()};
    }
    static int32_t differing(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
        int32_t n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    }

    TempFolder folder_{"lord-read-outs"};
};

// The texts of one row, by column.
std::vector<AiOverlayText> row_of(const std::vector<AiOverlayText>& texts, int32_t y) {
    std::vector<AiOverlayText> row;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(row),
                 [y](const AiOverlayText& t) { return t.y == y; });
    return row;
}
std::string text_at(const std::vector<AiOverlayText>& row, int32_t x) {
    for (const AiOverlayText& t : row)
        if (t.x == x) return t.text;
    return "(none)";
}

TEST_F(LordReadOuts, TheStatusRowsShowEachPlayerStillInTheGame) {
    const PlayerRecord& lord = players[kLord];
    std::vector<AiOverlayText> texts = ai_overlay_texts();
    const auto human = row_of(texts, 24), computer = row_of(texts, 48);
    EXPECT_EQ(text_at(human, 6), "1");
    EXPECT_EQ(text_at(human, 382), "AIV:n/a");
    EXPECT_EQ(text_at(human, 657), "Df:0/0") << "a human's personality reads as zeros";
    EXPECT_EQ(text_at(computer, 6), "2");
    const int32_t layout = ai_saved_state.castle_plans[size_t(lord.ai_plan_slot)].layout_index + 1;
    EXPECT_EQ(text_at(computer, 382), "AIV: " + std::to_string(layout));
    EXPECT_GT(lord.ai_defender_units, 0) << "his starting troops defend him";
    EXPECT_EQ(text_at(computer, 657).substr(0, 3 + std::to_string(lord.ai_defender_units).size()),
              "Df:" + std::to_string(lord.ai_defender_units));
    EXPECT_EQ(text_at(computer, 512).substr(0, 3), "Sg:") << "no attack runs yet";

    // An attack running shows its length, lit; a player who lost leaves the rows and the next
    // takes his place.
    players[kLord].ai_attack_state = AI_ATTACK_SETUP;
    players[kLord].ai_attack_ticks = 7;
    players[kHuman].game_result = 2;
    texts = ai_overlay_texts();
    const auto first = row_of(texts, 24);
    EXPECT_EQ(text_at(first, 6), "2");
    EXPECT_EQ(text_at(first, 512).substr(text_at(first, 512).size() - 2), "/7");
    EXPECT_TRUE(row_of(texts, 48).empty());
}

// Shift+F12 opens the status rows over the map and Control+F12 the siege page; each panel draws
// the game's figures as they stand, so a figure that changes changes the picture.
TEST_F(LordReadOuts, TheirKeysOpenPanelsThatDrawTheGamesFigures) {
    const auto closed = drawn();
    press(platform::VK_F12, true, false);
    ASSERT_EQ(panel_manager.open_id, PANEL_DEBUG_AI);
    const auto rows = drawn();
    EXPECT_GT(differing(rows, closed), 0);
    players[kLord].ai_pause_countdown += 111;
    EXPECT_GT(differing(drawn(), rows), 0) << "the lord's pause, drawn";
    players[kLord].ai_pause_countdown -= 111;
    press(platform::VK_F12, true, false);
    EXPECT_EQ(panel_manager.open_id, -1);

    press(platform::VK_F12, false, true);
    ASSERT_EQ(panel_manager.open_id, PANEL_DEBUG_ZONES);
    const std::vector<std::string> lines = siege_ai.debug_page_lines();
    ASSERT_EQ(lines.size(), 14u);
    const int32_t keep_y = players[kHuman].key_structures[0].y;
    EXPECT_EQ(lines[1], "Scale zone: " + std::to_string(siege_ai.min_scale_mark) +
                            "  keep POS: " + std::to_string(keep_y));
    const auto page = drawn();
    siege_ai.troop_points[kLord] += 1000;
    EXPECT_GT(differing(drawn(), page), 0) << "the lord's troop points, drawn";
    std::string points = "Points:";
    for (int32_t p = 1; p <= 9; ++p)
        points += (p > 1 ? ", " : " ") + std::to_string(siege_ai.troop_points[size_t(p)]);
    EXPECT_EQ(siege_ai.debug_page_lines()[13], points + " ");
}

}  // namespace
