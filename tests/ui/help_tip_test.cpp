#include <array>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_fixture.h"
#include "tools/datagen/data_set.h"
#include "ui/controls.h"
#include "ui/game_views.h"
#include "ui/help_tip.h"
#include "ui/screen_manager.h"

namespace {

class HelpTipTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        help_tip = {};
        screen_manager.current_view = VIEW_MAIN_MENU;
    }
    // A list with one button whose help row is `row`; the mouse over it for one frame.
    void hover(int32_t row, int32_t x = 10, int32_t y = 10, bool left = false) {
        if (list.table.empty()) {
            records = {control_record(CONTROL_BUTTON, 0, 0, 40, 40, nullptr, 0, nullptr, 0,
                                      DRAW_KIND_NONE),
                       control_end()};
            list.init(records);
        }
        records[0].help_id = int16_t(row);
        mouse_frame(x, y, left);
        help_tip.tick();
        list.handle_input();
        list.update();
    }
    std::array<Control, 2> records;
    ControlList list{};
};

TEST_F(HelpTipTest, HoverSetsTheHelpLineWhichLastsWhileRenewed) {
    hover(1);  // (2, 8, 1, 0): help line kind 1, text (8, 1)
    EXPECT_EQ(help_tip.kind, 1);
    EXPECT_EQ(help_tip.group, 8);
    EXPECT_EQ(help_tip.index, 1);
    hover(1);
    EXPECT_EQ(help_tip.kind, 1);
    hover(1, 100, 100);  // off the button: one more frame, then gone
    EXPECT_EQ(help_tip.kind, 1);
    hover(1, 100, 100);
    EXPECT_EQ(help_tip.kind, 0);
    EXPECT_EQ(help_tip.just_ended, 1);
}

TEST_F(HelpTipTest, AWarningOutlastsHoverTipsOfLowerPriority) {
    help_tip.set(1, 77, 5, 0, 60, 3000);
    for (int32_t ms = 0; ms < 3000; ms += 500) {
        hover(1);
        EXPECT_EQ(help_tip.group, 77) << ms;
        advance_ms(500);
    }
    advance_ms(1);
    hover(1);  // the warning ran out in this tick
    hover(1);
    EXPECT_EQ(help_tip.group, 8);
}

TEST_F(HelpTipTest, WithHelpTipsOffOnlyTheAlwaysKindsShow) {
    screen_manager.help_tips = 0;
    const HelpTipRow kept = help_tip_table[1];
    for (int32_t row_kind = 2; row_kind <= 13; ++row_kind) {
        help_tip_table[1] = {row_kind, 8, 3, 0};
        help_tip = {};
        list = {};
        hover(1);
        const bool always = row_kind == 6 || row_kind == 7 || row_kind == 12;
        EXPECT_EQ(help_tip.kind != 0, always) << "row kind " << row_kind;
    }
    help_tip_table[1] = kept;
}

TEST_F(HelpTipTest, TooltipsShowAfterRestingMoreThan200Ms) {
    const int32_t r = 2;
    const HelpTipRow kept = help_tip_table[size_t(r)];
    help_tip_table[size_t(r)] = {HELP_ROW_TOOLTIP, 8, 3, 0};
    struct Step {
        uint32_t advance;
        int32_t x;
        bool left;
        int32_t phase;
    };
    const Step steps[] = {
        {0, 10, false, 1},                                            // the wait starts
        {200, 10, false, 1},                                          // 200 ms: nothing yet
        {1, 10, false, 2},                                            // 201 ms: the box
        {16, 10, false, 2},  {16, 11, false, 0},                      // moved: gone
        {0, 11, false, 1},   {300, 11, false, 2}, {16, 11, true, 0},  // a held button hides it
    };
    for (const Step& s : steps) {
        advance_ms(s.advance);
        hover(r, s.x, 10, s.left);
        EXPECT_EQ(list.hover_phase, s.phase);
    }
    help_tip_table[size_t(r)] = kept;
}

TEST(TooltipBox, StaysOnTheScreen) {
    const struct {
        int32_t mouse_x, mouse_y, width;
        bool below;
        int32_t x, y;
    } cases[] = {
        {400, 300, 100, false, 358, 232},
        {790, 300, 100, false, 800 - 100 - 20, 232},  // the box ends 2 pixels inside
        {5, 300, 100, false, 0, 232},
        {400, 590, 100, true, 358, 567},  // below the mouse would leave the screen
        {400, 30, 100, false, 358, -38},
    };
    for (const auto& c : cases) {
        const TooltipBox b = tooltip_box(c.mouse_x, c.mouse_y, c.width, 800, 600, c.below);
        EXPECT_EQ(b.x, c.x) << c.mouse_x << "," << c.mouse_y;
        EXPECT_EQ(b.y, c.y) << c.mouse_x << "," << c.mouse_y;
    }
    EXPECT_EQ(tooltip_box(790, 300, 100, 800, 600, false).x + 100 + 18, 798);
}

TEST_F(HelpTipTest, CostLinesFindTheirTextByTheBuildItem) {
    help_tip.set(2, -1, 0, 81, 50, 0);  // row 8: (3, 8, 8, 81)
    EXPECT_EQ(help_tip.group, 8);
    EXPECT_EQ(help_tip.index, 8);
    help_tip.set(2, -1, 0, 12345, 50, 0);  // no row: the text stays
    EXPECT_EQ(help_tip.index, 8);
    EXPECT_EQ(help_tip.value, 12345);
}

// With the game's own texts, the cost line of each button of the build menu's castle page names
// the building the button places: the armoury, the stone barracks, the wooden one the
// mercenaries come to, the wooden wall.
TEST_F(HelpTipTest, TheCastlePagesCostLinesNameTheirButtonsBuildings) {
    TempFolder folder("cost-names");
    ASSERT_FALSE(folder.path().empty());
    const std::filesystem::path previous = std::filesystem::current_path();
    ASSERT_TRUE(datagen::write_text_table(folder.path()));
    std::filesystem::current_path(folder.path());
    text_resources.load_language();
    std::filesystem::current_path(previous);
    const struct {
        int32_t kind;
        const char* name;
    } buttons[] = {{81, "Armoury"}, {87, "Barracks"}, {86, "Mercenary"}, {46, "Wooden wall"}};
    for (const auto& b : buttons) {
        help_tip.set(2, -1, 0, b.kind, 50, 0);
        const char* text = text_resources.get_text(help_tip.group, help_tip.index);
        ASSERT_NE(text, nullptr) << build_kind_caption(b.kind);
        EXPECT_NE(std::string(text).find(b.name), std::string::npos)
            << "the " << build_kind_caption(b.kind) << " button's cost line reads \"" << text
            << "\"";
    }
}

// Every build item a page of the build menu offers has its cost line. A failure names the first
// item without one.
TEST_F(HelpTipTest, EveryBuildItemOfThePagesHasItsCostRow) {
    int32_t cost_rows = 0;
    for (const HelpTipRow& r : help_tip_table)
        cost_rows += r.kind == HELP_ROW_COST;
    for (int32_t page : {10, 11, 12, 13, 14, 15, 18, 19, 20, 25, 26, 27, 28, 29, 30, 33, 40, 49}) {
        const int32_t* kinds = build_page_kinds(page);
        ASSERT_NE(kinds, nullptr) << page;
        for (int32_t i = 0; kinds[i] != 0; ++i) {
            if (kinds[i] < 0) continue;
            const bool found = std::any_of(
                help_tip_table.begin(), help_tip_table.end(),
                [&](auto& r) { return r.kind == HELP_ROW_COST && r.value == kinds[i]; });
            ASSERT_TRUE(found) << "first item without a cost row: " << kinds[i] << " (page " << page
                               << ")";
        }
    }
    EXPECT_GE(cost_rows, 168);
}

// The cost line: the item's name, then each goods it costs with the player's stock; the free
// woodcutter's hut leaves the wood out, and the map editor shows no costs.
TEST_F(HelpTipTest, TheCostLineShowsCostsBesideTheStocks) {
    text_resources.init_fonts();
    net_session.local_slot = 1;
    structure_table.load_cost_table();
    const auto line_width = [](int32_t item) {
        help_tip.set(2, -1, -1, item, 50, 0);
        text_resources.running_x = 0;
        help_tip.draw(1);
        return text_resources.running_x;
    };
    const auto in_editor = [&](int32_t item) {
        game_session.game_mode = GAME_MODE_MAP_EDITOR;
        const int32_t w = line_width(item);
        game_session.game_mode = GAME_MODE_SETUP_GAME;
        return w;
    };
    const auto costs_width = [&](int32_t item) { return line_width(item) - in_editor(item); };
    const int32_t armoury = costs_width(81);  // wood
    EXPECT_GT(armoury, 0);
    players[1].goods[GOODS_WOOD] = 1234;
    EXPECT_GT(costs_width(81), armoury) << "the stock is drawn beside the cost";
    EXPECT_GT(costs_width(96), 0) << "the church's stone and gold";
    // The first woodcutter's hut of a player short of its wood is free: no costs at all.
    players[1].goods[GOODS_WOOD] = 0;
    EXPECT_EQ(costs_width(51), 0);
}

}  // namespace
