// The build menu's pages against the page table: every button of every page, the sub-pages
// (negative) with their way back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gfx/display.h"
#include "frontend/front_end_state.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "tests/engine/gfx/data_folder.h"
#include "tests/support/font_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/briefing_button.h"
#include "ui/build_menu.h"
#include "ui/controls.h"
#include "ui/game_menu.h"
#include "ui/game_views.h"
#include "ui/interface_services.h"
#include "ui/map_editor_view.h"
#include "ui/map_view.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "ui/view_lists.h"

namespace {

struct PageRow {
    int32_t page;
    std::vector<int32_t> buttons;
};

// clang-format off
const std::vector<PageRow> kPageTable = {
    {10, {25, 26, 27, 46, 81, 87, 86, -11, -12, -13, -14}},
    {11, {110, 111, 112, 113, 114, -10}},
    {12, {-18, -19, 106, 107, 105, 148, 98, 99, 312, -10}},
    {18, {144, 145}},
    {19, {146, 147}},
    {13, {60, 61, 62, 179, 178, -10}},
    {14, {65, 88, 89, 180, 210, 211, -10}},
    {15, {120, 122, 123, 121, 175, 160, 166, 169, 313, 318, 324, -30}},
    {20, {77, 51, 52, 56, 55, 90, 91}},
    {30, {-33, -15, 54, 93, 95, 96, 97, 330, 342}},
    {33, {177, 176, 301, 305, 306, 307, 308, 310, 311, 129, -30}},
    {40, {78, 70, 72, 71, 73}},
    {25, {80, 74, 75, 76, 92}},
    {28, {83, 84, 85, 50, 82}},
    {26, {270, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286}},
    {29, {350, 351, 352, 353, 354, 355, 356, 357}},
    {27, {248, 249, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260}},
    {49, {80}},
};
// clang-format on

class BuildPagesTest : public UiTest {
protected:
    // A click on the panel through the view shown, then the view switch it asked for, once a
    // page's slide is over.
    static void click(int32_t x, int32_t y, bool right = false) {
        for (const bool held : {true, false}) {
            mouse_frame(x, y, held && !right, held && right);
            map_view.mouse_over_map = 0;  // the buttons stand on the panel
            view_control_set.active_list->walk(WALK_DRAW);
            view_control_set.active_list->handle_input();
        }
        advance_ms(1000);
        screen_manager.apply_pending_switch();
    }
    // The game view on the page, once the slide from the page shown before is over.
    static void show_page(int32_t page) {
        ScreenManager& sm = screen_manager;
        sm.game_view_kind = page;
        sm.switch_screen(VIEW_GAME, 0);
        advance_ms(1000);
        sm.apply_pending_switch();
    }
};

TEST_F(BuildPagesTest, EveryPageHoldsTheButtonsOfThePageTable) {
    for (const PageRow& row : kPageTable) {
        const int32_t* kinds = build_page_kinds(row.page);
        ASSERT_NE(kinds, nullptr) << "first missing page: " << row.page;
        std::vector<int32_t> shown;
        for (int32_t i = 0; kinds[i] != 0; ++i)
            shown.push_back(kinds[i]);
        for (int32_t code : row.buttons)
            ASSERT_NE(std::find(shown.begin(), shown.end(), code), shown.end())
                << "first missing button: page " << row.page << " code " << code;
    }
}

// No caption runs over its button's edges, however long it is: every button of every page the
// map editor shows (where the menu bar's row holds its narrowest page buttons), drawn alone on a
// clear screen in the fixture letters, leaves what it draws inside itself.
TEST_F(BuildPagesTest, EveryCaptionStaysOnItsButton) {
    const DataFolder folder;
    load_fixture_fonts();
    install_view_lists();
    register_game_views();
    ScreenManager& sm = screen_manager;
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    net_session.local_slot = 1;
    players.game_state.local_has_keep_and_granary = 1;
    sm.switch_delay = -1;
    const int32_t pitch = display.pitch / 2;
    int32_t drawn = 0;
    for (const PageRow& row : kPageTable) {
        SCOPED_TRACE(row.page);
        show_page(row.page);
        ASSERT_EQ(sm.current_kind, row.page);
        for (Control& c : view_control_set.active_list->table) {
            if (c.kind() != CONTROL_BUTTON || c.draw_kind != DRAW_KIND_PLAIN || !c.draw) continue;
            std::fill_n(display.screen_pixels, size_t(pitch) * size_t(display.height), uint16_t(0));
            c.draw_control();
            if (c.disabled) continue;
            const CurrentButton b = current_button;
            ++drawn;
            // Around the button, as far as a neighbour's caption could reach.
            for (int32_t y = std::max(0, b.y - 8); y < std::min(display.height, b.y + b.height + 8);
                 ++y)
                for (int32_t x = std::max(0, b.x - 60);
                     x < std::min(display.width, b.x + b.width + 60); ++x) {
                    const bool inside =
                        x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
                    if (inside) continue;
                    ASSERT_EQ(display.screen_pixels[size_t(y) * size_t(pitch) + size_t(x)], 0)
                        << "the button at (" << b.x << ", " << b.y << ") draws at (" << x << ", "
                        << y << ")";
                }
        }
    }
    EXPECT_GT(drawn, 100);
}

// The town page leads to the punishments, whose buttons choose what to build and whose back
// button returns to the town.
TEST_F(BuildPagesTest, ThePunishmentsPageIsReachedFromTheTownPage) {
    ScreenManager& sm = screen_manager;
    sm.current_view = VIEW_GAME;
    net_session.local_slot = 1;
    players.game_state.local_has_keep_and_granary = 1;
    press_menu_bar_button(30);
    EXPECT_EQ(sm.game_view_kind, 30);
    sm.current_kind = 30;
    press_menu_bar_button(33);
    EXPECT_EQ(sm.game_view_kind, 33);
    sm.current_kind = 33;
    press_build_menu_button(176);
    EXPECT_EQ(placement_mode, 176);
}

// The castle page's way to the keeps and the keeps page's way back are the map editor's, where
// keeps and raider camps are set down for the map's players; in a game neither is drawn nor
// answers, so a player cannot move his keep, and one who has no keep yet chooses one.
TEST_F(BuildPagesTest, OnlyTheEditorModesLeadToTheKeepsPage) {
    install_view_lists();
    register_game_views();
    ScreenManager& sm = screen_manager;
    struct Case {
        const char* what;
        int32_t mode;
        bool open;
    };
    const Case cases[] = {
        {"the map editor", GAME_MODE_MAP_EDITOR, true},
        {"the editor's test play", GAME_MODE_EDITOR_PLAY, true},
        {"a skirmish", GAME_MODE_SETUP_GAME, false},
        {"a campaign mission", GAME_MODE_COMBAT_CAMPAIGN, false},
    };
    // The keeps button beside the castle page's two rows; the back button first in the keeps
    // page's second row.
    constexpr int32_t kKeepsX = 513, kKeepsY = 480, kBackX = 20, kBackY = 520;
    const auto drawn_in = [](int32_t x, int32_t y) {
        const int32_t pitch = display.pitch / 2;
        for (int32_t py = y; py < y + 34; ++py)
            for (int32_t px = x; px < x + 54; ++px)
                if (display.screen_pixels[size_t(py) * size_t(pitch) + size_t(px)] != 0)
                    return true;
        return false;
    };
    const auto show_and_draw = [](int32_t page) {
        show_page(page);
        std::fill_n(display.screen_pixels, size_t(display.pitch / 2) * size_t(display.height),
                    uint16_t(0));
        view_control_set.active_list->walk(WALK_DRAW);
    };
    net_session.local_slot = 1;
    sm.switch_delay = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_session.game_mode = c.mode;
        players.game_state.local_has_keep_and_granary = 1;
        show_and_draw(10);
        ASSERT_EQ(sm.current_kind, 10);
        EXPECT_EQ(drawn_in(kKeepsX, kKeepsY), c.open) << "the keeps button";
        click(kKeepsX + 27, kKeepsY + 17);
        EXPECT_EQ(sm.current_kind, c.open ? 13 : 10);
        // A game shows the keeps to a player who has none yet (a mission's start); a skirmish
        // starts with its keeps standing.
        if (c.mode == GAME_MODE_SETUP_GAME) continue;
        players.game_state.local_has_keep_and_granary = c.open ? 1 : 0;
        show_and_draw(13);
        ASSERT_EQ(sm.current_kind, 13);
        EXPECT_EQ(drawn_in(kBackX, kBackY), c.open) << "the way back";
        click(kBackX + 46, kBackY + 17);
        EXPECT_EQ(sm.current_kind, c.open ? 10 : 13);
    }
}

// A right click anywhere on a sub-page's buttons goes back as its back button does; the menu
// bar's own pages have nowhere to go back to, and a game's keeps page (shown to a player with no
// keep yet) has no way back.
TEST_F(BuildPagesTest, ARightClickOnASubPageGoesBack) {
    install_view_lists();
    register_game_views();
    ScreenManager& sm = screen_manager;
    struct Case {
        const char* what;
        int32_t mode, page, back;
    };
    const Case cases[] = {
        {"the gatehouses", GAME_MODE_SETUP_GAME, 11, 10},
        {"the siege works' own sub-page", GAME_MODE_SETUP_GAME, 18, 12},
        {"the punishments", GAME_MODE_SETUP_GAME, 33, 30},
        {"the decorations", GAME_MODE_SETUP_GAME, 15, 30},
        {"the town page itself", GAME_MODE_SETUP_GAME, 30, 30},
        {"the castle page itself", GAME_MODE_SETUP_GAME, 10, 10},
        {"the weapons page", GAME_MODE_SETUP_GAME, 28, 28},
        {"a mission's keeps before its keep stands", GAME_MODE_COMBAT_CAMPAIGN, 13, 13},
        {"the editor's keeps", GAME_MODE_MAP_EDITOR, 13, 10},
    };
    net_session.local_slot = 1;
    sm.switch_delay = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_session.game_mode = c.mode;
        players.game_state.local_has_keep_and_granary = c.page == 13 ? 0 : 1;
        show_page(c.page);
        ASSERT_EQ(sm.current_kind, c.page);
        click(400, 560, true);  // under the buttons' rows, within the panel's button area
        EXPECT_EQ(sm.current_kind, c.back);
    }
}

// The menu bar's buttons besides the pages, each in the modes that take it.
TEST_F(BuildPagesTest, TheMenuBarsOtherButtonsOpenMenusAndSeatTheEditorsPlayer) {
    struct Case {
        const char* what;
        int32_t code, mode, view, kind;
        int32_t popup, requested_view, local_slot;
    };
    const Case cases[] = {
        {"menu over the game", -1, GAME_MODE_SETUP_GAME, VIEW_GAME, 10, PANEL_GAME_MENU, -1, 1},
        {"menu over the barracks", -1, GAME_MODE_SETUP_GAME, VIEW_GAME_OBJECT_PANEL, 1, 0, -1, 1},
        {"menu in the map editor", -6, GAME_MODE_MAP_EDITOR, VIEW_MAP_EDITOR, 231, 0,
         VIEW_EDITOR_MENU, 1},
        {"menu in the editor's test play", -1, GAME_MODE_EDITOR_PLAY, VIEW_GAME, 10, 0,
         VIEW_EDITOR_PLAY_MENU, 1},
        {"play as player 3", -12, GAME_MODE_MAP_EDITOR, VIEW_MAP_EDITOR, 231, 0, -1, 3},
        {"play as outside the editor", -12, GAME_MODE_SETUP_GAME, VIEW_GAME, 10, 0, -1, 1},
        {"back to editing", -102, GAME_MODE_MAP_EDITOR, VIEW_GAME, 10, 0, VIEW_MAP_EDITOR, 1},
        {"the do-nothing button", -4, GAME_MODE_SETUP_GAME, VIEW_GAME, 10, 0, -1, 1},
    };
    register_panel_descriptors();
    register_game_menu_panels();
    for (const Case& c : cases) {
        ScreenManager& sm = screen_manager;
        popup_stack.close_all();
        sm.current_view = c.view;
        sm.current_kind = c.kind;
        sm.requested_view = -1;
        sm.switch_delay = -1;
        game_session.game_mode = c.mode;
        net_session.local_slot = 1;
        net_session.slot_player_ids.fill(5);
        map_header.map_is_multiplayer = 1;
        editor_tools.brush_size = 2;
        press_menu_bar_button(c.code);
        EXPECT_EQ(popup_stack.current, c.popup) << c.what;
        EXPECT_EQ(sm.requested_view, c.requested_view) << c.what;
        EXPECT_EQ(net_session.local_slot, c.local_slot) << c.what;
        if (c.local_slot != 1) {
            EXPECT_EQ(net_session.slot_player_ids[3], 1) << c.what;
        }
        if (c.code == -102) {
            EXPECT_EQ(editor_tools.brush_size, 7) << "the editor's tools as new";
        }
    }
    popup_stack.close_all();
}

}  // namespace

namespace {

// The menu bar's Briefing button by the kind of game: greyed (drawn, but it takes no press) where
// no briefing stands behind the game, and a way back to the briefing, or a trail's mission
// screen, where one does, as long as the game is undecided.
TEST_F(BuildPagesTest, TheBriefingButtonIsGreyedWhereNoBriefingStandsBehindTheGame) {
    struct Case {
        const char* what;
        int32_t mode, net_mode, editor_play, trail, result;
        int32_t opens;  // the view the press asks for, -1 none
    };
    const Case cases[] = {
        {"combat campaign", GAME_MODE_COMBAT_CAMPAIGN, NET_MODE_SINGLE, 0, 0, 0, VIEW_BRIEFING},
        {"economics campaign", GAME_MODE_ECONOMIC_CAMPAIGN, NET_MODE_SINGLE, 0, 0, 0, -1},
        {"a single map", GAME_MODE_MAP_PLAY, NET_MODE_SINGLE, 0, 0, 0, VIEW_BRIEFING},
        {"the tutorial", GAME_MODE_TUTORIAL, NET_MODE_SINGLE, 0, 0, 0, -1},
        {"a mission in the editor's test play", GAME_MODE_COMBAT_CAMPAIGN, NET_MODE_SINGLE, 1, 0, 0,
         -1},
        {"a network game", GAME_MODE_MAP_PLAY, NET_MODE_NETWORK, 0, 0, 0, -1},
        {"a plain skirmish", GAME_MODE_SETUP_GAME, NET_MODE_SKIRMISH_SETUP, 0, 0, 0, -1},
        {"a trail's skirmish", GAME_MODE_SETUP_GAME, NET_MODE_SKIRMISH_SETUP, 0, 1, 0,
         VIEW_TRAIL_MISSION},
        {"a decided mission", GAME_MODE_COMBAT_CAMPAIGN, NET_MODE_SINGLE, 0, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenManager& sm = screen_manager;
        sm.current_view = VIEW_GAME;
        sm.current_kind = 10;
        sm.requested_view = -1;
        sm.switch_delay = -1;
        game_session.game_mode = c.mode;
        game_session.editor_play = c.editor_play;
        game_session.campaign_continues = 0;
        net_session.net_mode = c.net_mode;
        net_session.local_slot = 1;
        front_end_state.trail_game = c.trail;
        players[1].game_result = c.result;
        const bool greyed = c.opens == -1 && c.result == 0;
        // Drawn either way, its caption grey while greyed.
        std::fill_n(display.screen_pixels, size_t(display.pitch / 2) * size_t(display.height),
                    uint16_t(0));
        current_button = {};
        current_button.x = 513, current_button.y = 510, current_button.width = 60;
        current_button.height = 22, current_button.lit = 1;
        draw_briefing_menu_button(MENU_BAR_BRIEFING);
        EXPECT_EQ(current_button.disabled, greyed ? 1 : 0);
        EXPECT_NE(display.screen_pixels[size_t(515) * size_t(display.pitch / 2) + 540], 0);
        if (greyed) {
            EXPECT_EQ(current_button.lit, 0);
        }
        press_menu_bar_button(MENU_BAR_BRIEFING);
        EXPECT_EQ(sm.requested_view, c.opens);
        EXPECT_EQ(game_session.campaign_continues, c.opens == -1 ? 0 : 1);
    }
    players[1].game_result = 0;
    front_end_state.trail_game = 0;
}

// The map editor's buildings button under its tools leads to the build menu's pages, whose terrain
// button leads back to the tools; a game has no terrain button there.
TEST_F(BuildPagesTest, TheEditorGoesToItsBuildPagesAndBackByTheMenuBar) {
    install_view_lists();
    register_game_views();
    register_map_editor_view();
    ScreenManager& sm = screen_manager;
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    net_session.local_slot = 1;
    sm.switch_delay = -1;
    sm.switch_screen(VIEW_MAP_EDITOR, 0);
    sm.apply_pending_switch();
    ASSERT_EQ(sm.current_view, VIEW_MAP_EDITOR);
    click(480, 578);
    EXPECT_EQ(sm.current_view, VIEW_GAME);
    EXPECT_EQ(sm.current_kind, GAME_PAGE_FIRST);
    click(746, 585);
    EXPECT_EQ(sm.current_view, VIEW_MAP_EDITOR);
    // From a building's panel as well.
    sm.object_view_kind = 45;
    sm.switch_screen(VIEW_GAME_OBJECT_PANEL, 0);
    sm.apply_pending_switch();
    ASSERT_EQ(sm.current_view, VIEW_GAME_OBJECT_PANEL);
    click(746, 585);
    EXPECT_EQ(sm.current_view, VIEW_MAP_EDITOR);
    // In a game the place holds the reports.
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    sm.switch_screen(VIEW_GAME, 0);
    sm.apply_pending_switch();
    click(746, 585);
    EXPECT_NE(sm.current_view, VIEW_MAP_EDITOR);
}

// The map editor's build pages show the players it may place for, right of the minimap: a click
// on one seats this machine alone in his slot, so what is placed next is his; the map's kind
// decides which are drawn, and an undrawn one takes no click. The marks beside the ways between
// the tools and the build pages do nothing.
TEST_F(BuildPagesTest, TheEditorsPlayerButtonsChooseForWhomItPlaces) {
    install_view_lists();
    register_game_views();
    register_map_editor_view();
    ScreenManager& sm = screen_manager;
    // Player n's button: two to a row from (704, 495), 44 apart across and 19 down.
    const auto click_player = [](int32_t n) {
        click(704 + (n - 1) % 2 * 44 + 21, 495 + (n - 1) / 2 * 19 + 8);
    };
    struct Case {
        const char* what;
        int32_t multiplayer, scenario_type, player;
        bool offered;
    };
    const Case cases[] = {
        {"a multiplayer map's last player", 1, SCN_TYPE_SIEGE, 8, true},
        {"a multiplayer map's second player", 1, SCN_TYPE_INVASION, 2, true},
        {"an invasion's fifth player", 0, SCN_TYPE_INVASION, 5, true},
        {"an invasion's sixth player", 0, SCN_TYPE_INVASION, 6, false},
        {"a siege's second player", 0, SCN_TYPE_SIEGE, 2, false},
        {"an economic map's first player", 0, SCN_TYPE_ECONOMIC, 1, true},
    };
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    sm.switch_delay = -1;
    sm.switch_screen(VIEW_MAP_EDITOR, 0);
    sm.apply_pending_switch();
    click(480, 578);  // Buildings
    ASSERT_EQ(sm.current_view, VIEW_GAME);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map_header.map_is_multiplayer = c.multiplayer;
        scenario_saved_state.scenario_type = c.scenario_type;
        net_session.local_slot = 1;
        net_session.slot_player_ids.fill(5);
        click_player(c.player);
        EXPECT_EQ(net_session.local_slot, c.offered ? c.player : 1);
        EXPECT_EQ(net_session.slot_player_ids[size_t(c.player)], c.offered ? 1 : 5);
        if (c.offered && c.player != 1) {
            EXPECT_EQ(net_session.slot_player_ids[1], kNoPlayerId);
        }
    }
    // Outside the editor the place holds the game's figures, not the players.
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    map_header.map_is_multiplayer = 1;
    net_session.local_slot = 1;
    click_player(2);
    EXPECT_EQ(net_session.local_slot, 1);
    // The marks: the build pages' in Briefing's place, the tools' left of Buildings.
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    const int32_t kind = sm.current_kind;
    click(748, 482);
    EXPECT_EQ(sm.current_view, VIEW_GAME);
    EXPECT_EQ(sm.current_kind, kind);
    click(746, 585);  // Terrain
    ASSERT_EQ(sm.current_view, VIEW_MAP_EDITOR);
    click(396, 578);
    EXPECT_EQ(sm.current_view, VIEW_MAP_EDITOR);
}

// In the two editor modes the menu bar's row holds eight narrower page buttons, the last three
// the editor's own pages (its troops, ruins and Arab troops); a game keeps its five wide ones.
TEST_F(BuildPagesTest, TheEditorsMenuBarLeadsToItsOwnPages) {
    install_view_lists();
    register_game_views();
    ScreenManager& sm = screen_manager;
    struct Case {
        const char* what;
        int32_t mode, x, page;
    };
    const Case cases[] = {
        {"the editor's castle page", GAME_MODE_MAP_EDITOR, 40, 10},
        {"the editor's food page", GAME_MODE_MAP_EDITOR, 290, 25},
        {"the editor's troops", GAME_MODE_MAP_EDITOR, 350, 26},
        {"the editor's ruins", GAME_MODE_MAP_EDITOR, 410, 27},
        {"the test play's Arab troops", GAME_MODE_EDITOR_PLAY, 470, 29},
        {"a game's town page in the same place", GAME_MODE_SETUP_GAME, 350, 30},
        {"a game's food page", GAME_MODE_SETUP_GAME, 470, 25},
    };
    net_session.local_slot = 1;
    players.game_state.local_has_keep_and_granary = 1;
    sm.switch_delay = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_session.game_mode = c.mode;
        sm.game_view_kind = GAME_PAGE_FIRST + 10;
        sm.switch_screen(VIEW_GAME, 0);
        sm.apply_pending_switch();
        click(c.x, 575);
        EXPECT_EQ(sm.current_kind, c.page);
    }
}

}  // namespace
