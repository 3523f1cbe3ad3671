// What each overlay draws, with a small text table so that the text-only notices show too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "chimps/chimp_table.h"
#include "engine/gfx/display.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "tests/support/font_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_fixture.h"
#include "tools/datagen/cr_tex_writer.h"
#include "tools/datagen/data_set.h"
#include "ui/game_views.h"
#include "ui/hotkeys.h"
#include "ui/overlay_contents.h"
#include "ui/overlays.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "ui/window_proc.h"

namespace {

class OverlayContentsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        previous_ = std::filesystem::current_path();
        ASSERT_FALSE(folder_.path().empty());
        std::filesystem::current_path(folder_.path());
        // Every string the overlays name, each reading "group.index".
        datagen::CrTexWriter texts;
        const std::pair<int32_t, int32_t> groups[] = {{1, 11},  {2, 24},  {4, 2},   {5, 17},
                                                      {8, 220}, {10, 30}, {11, 44}, {74, 23},
                                                      {76, 67}, {79, 91}, {81, 25}, {252, 7}};
        for (const auto& [group, last] : groups)
            for (int32_t i = 0; i <= last; ++i)
                texts.set(group, i, std::to_string(group) + "." + std::to_string(i));
        std::string error;
        ASSERT_TRUE(texts.write("cr.tex", error)) << error;
        text_resources.load_language();
        text_resources.init_fonts();
        register_overlays();
        screen_manager.current_view = VIEW_GAME;
        overlay_readouts.reset();
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        register_overlays();
        UiTest::TearDown();
    }
    // What the routine drew: the map-buffer pixels it changed, plus one when it laid out any text
    // (without glyph pictures a line takes its width but leaves no pixels).
    static int32_t drawn_pixels(const Overlay& o) {
        constexpr uint16_t kUntouched = 0x1234;
        auto& buffer = display.map_buffer;
        std::fill(buffer.begin(), buffer.end(), kUntouched);
        text_resources.running_x = -1;
        int32_t x, y;
        overlay_position(o, x, y);
        draw_overlay_on_map(o.draw, x, y, o.shown);
        const auto changed =
            std::count_if(buffer.begin(), buffer.end(), [](uint16_t p) { return p != kUntouched; });
        return int32_t(changed) + (text_resources.running_x > 0 ? 1 : 0);
    }
    TempFolder folder_{"overlays"};
    std::filesystem::path previous_;
};

// Every overlay of the list has its routine, and each draws its notice once its state holds. A
// failure names the first overlay that draws nothing.
TEST_F(OverlayContentsTest, EveryOverlayDrawsItsContent) {
    NetSession& n = net_session;
    const auto network = [&] {
        n.net_mode = NET_MODE_NETWORK;
        n.local_slot = 1;
        n.slot_player_ids[1] = 11;
        n.slot_player_ids[2] = 12;
    };
    struct Row {
        int32_t id;
        int32_t value;
        std::function<void()> state;
    };
    const Row rows[] = {
        {1, 1, [] { players.game_state.game_year = 1200; }},
        {2, 2, [] {}},
        {4, 5, [] {}},
        {5, 6, [] {}},
        {6, 1, [] {}},
        {7, 1, [] {}},
        {9, 5, [] {}},
        {12, 1,
         [] {
             ScenarioEvent& e = scenario.events[0];
             e.record_type = SCN_RECORD_EVENT;
             e.event.kind = SCN_EVENT_WIN;
             e.event.goals[GOAL_GOLD] = {500, 0, 1};
             scenario.event_count = 1;
         }},
        {14, 1, [] {}},
        {17, 1, [] {}},
        {19, 1, network},
        {21, 1,
         [&] {
             network();
             std::snprintf(n.slot_names[2].data(), n.slot_names[2].size(), "Second");
             overlay_readouts.owner_shown = 2;
             overlay_readouts.owner_seen_time = platform::clock_ms();
         }},
        {22, 1, network},
        {23, 1, [] { screen_manager.paused = 1; }},
        {24, 1, [] {}},
        {25, 1, [&] { network(), players[2].hill_count = 0; }},
        {26, 1, [] { scenario.survive_total = 800, scenario.survive_left = 400; }},
        {27, 1,
         [] {
             ScenarioEvent& e = scenario.events[0];
             e.record_type = SCN_RECORD_EVENT;
             e.event.kind = SCN_EVENT_LOSE;
             e.year = 1202;
             scenario.start_year = 1200;
             scenario.event_count = 1;
             players.game_state.game_year = 1201;
         }},
        {28, 1, [&] { network(), n.is_host = 1, n.stalled_slot = 2; }},
        {29, 1, [] {}},
        {30, 1, [&] { network(), players.game_state.peace_countdown = 500; }},
    };
    for (const Row& r : rows) {
        Overlay* o = find_overlay(r.id);
        ASSERT_NE(o, nullptr) << r.id;
        ASSERT_NE(o->draw, nullptr) << "first overlay without a routine: " << r.id;
        r.state();
        o->shown = r.value;
        EXPECT_GT(drawn_pixels(*o), 0) << "first overlay that draws nothing: " << r.id;
        o->shown = 0;
        n.net_mode = NET_MODE_SINGLE;
    }
    // The two empty overlays of the list draw nothing by design; the network result box (16) is
    // the end-of-game views' own, hooked when they register; every other id has a routine.
    for (const Overlay* o = overlay_list; o; o = o->next)
        if (o->id != 16) {
            EXPECT_NE(o->draw, nullptr) << o->id;
        }
}

TEST_F(OverlayContentsTest, NoticesThatSwitchThemselvesOff) {
    // The pause notice goes with the pause; the peace-time bar when the peace ends.
    show_overlay_for(23, 1, -1);
    set_overlay_visible(23, 1);
    draw_visible_overlays();
    EXPECT_FALSE(is_overlay_visible(23));
    net_session.net_mode = NET_MODE_NETWORK;
    set_overlay_visible(30, 1);
    players.game_state.peace_countdown = 0;
    draw_visible_overlays();
    EXPECT_FALSE(is_overlay_visible(30));
    // The frame timing read-out with -1000 draws nothing but keeps the figure.
    Overlay* timing = find_overlay(6);
    timing->shown = -1000;
    EXPECT_EQ(drawn_pixels(*timing), 0);
    EXPECT_GT(overlay_readouts.frames_per_second, 0);
}

// P shows the pause notice, and it draws while the game stays paused.
TEST_F(OverlayContentsTest, ThePauseKeyShowsItsNotice) {
    toggle_pause();
    ASSERT_TRUE(is_overlay_visible(23));
    EXPECT_GT(drawn_pixels(*find_overlay(23)), 0);
    toggle_pause();
    draw_visible_overlays();
    EXPECT_FALSE(is_overlay_visible(23));
}

// The panel line shares the date's strip: in every month, the longest names too, it starts
// after the date has ended.
TEST_F(OverlayContentsTest, ThePanelLineStartsAfterTheDateInEveryMonth) {
    constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
    datagen::CrTexWriter texts;
    for (int32_t m = 0; m < 12; ++m)
        texts.set(1, m, kMonths[m]);
    std::string error;
    ASSERT_TRUE(texts.write("cr.tex", error)) << error;
    text_resources.load_language();
    load_fixture_fonts();
    set_overlay_visible(1, 1);
    const Overlay& date = *find_overlay(1);
    for (int32_t m = 0; m < 12; ++m) {
        SCOPED_TRACE(kMonths[m]);
        players.game_state.game_month = m;
        players.game_state.game_year = 1188;
        text_resources.running_x = -1;
        int32_t x, y;
        overlay_position(date, x, y);
        draw_overlay_on_map(date.draw, x, y, date.shown);
        ASSERT_GT(text_resources.running_x, x) << "the date was drawn";
        EXPECT_LT(text_resources.running_x, panel_line_x());
    }
}

// With the game's own texts, the sign over a decided game says how it went: a won mission reads
// as the won title of the network game's result box, a lost one as its lost title.
TEST_F(OverlayContentsTest, TheDecidedGamesSignSaysWhetherItWasWon) {
    ASSERT_TRUE(datagen::write_text_table(folder_.path()));
    text_resources.load_language();
    load_fixture_fonts();
    const struct {
        int32_t result;
        const char* words;
    } rows[] = {{1, "Victory!"}, {2, "Defeat"}};
    Overlay& sign = *find_overlay(17);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.words);
        set_overlay_visible(17, row.result);
        int32_t x, y;
        overlay_position(sign, x, y);
        text_resources.running_x = -1;
        draw_overlay_on_map(sign.draw, x, y, sign.shown);
        // The line laid out is as wide as the words (the two titles differ in width).
        const int32_t width = text_resources.text_width(row.words, FONT_LARGE);
        ASSERT_GT(width, 0);
        EXPECT_EQ(text_resources.running_x, width);
    }
    set_overlay_visible(17, 0);
}

}  // namespace
