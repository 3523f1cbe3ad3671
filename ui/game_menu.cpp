/*
 * Builds the game menu and the options menus from tables of button spots, handles their buttons
 * and decides what Escape does in each view. A button's id travels through its control record to
 * both the drawing and the action, and also picks its caption. The same three permission tests
 * grey a button and refuse its click, so the picture and the behaviour agree. Menus are opened and
 * left through the popup stack, which Escape consults before most views. Registration must run
 * before the panels can show their controls.
 */
#include "ui/game_menu.h"

#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/editor_menus.h"
#include "frontend/help_viewer.h"
#include "frontend/scenario_editor.h"
#include "net/leaving.h"
#include "net/map_transfer.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "ui/confirm_box.h"
#include "ui/controls.h"
#include "ui/load_list.h"
#include "ui/network_game_panels.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

// Holds the settings the option pages work on. The options menu fills it just before a page opens,
// so the page starts from the values in force.
OptionCopies option_copies;

namespace {

constexpr int32_t kCaptionColour = 0xC2F0EB;
constexpr int32_t kMenuGroup = 74;
// The question of the restart button.
constexpr int32_t kConfirmRestart = 44;
constexpr int32_t kMenuTitle = 1, kMoreOptionsTitle = 6;
constexpr int32_t kTitleTop = 25, kCaptionTop = 7;
constexpr int32_t kLoadList = 9, kSaveList = 10;
constexpr int32_t kQuitSpeech = 1;
constexpr int32_t kNameField = 0;

// The local player's record; outside network games that is the first slot's.
const PlayerRecord& local_player() {
    // A slot outside 1..kPlayerRows - 1 falls back to row 1, so the index stays within the table
    // and row 0 is never returned.
    const int32_t slot = net_session.local_slot;
    return players[slot >= 1 && slot < kPlayerRows ? slot : 1];
}

// Games a save or load would break: the editor and its test play, and the tutorial.
bool editor_or_tutorial() {
    const GameSession& session = game_session;
    const int32_t mode = session.game_mode;
    // Test play from the editor is recognised by the mode or by the separate flag; either one is
    // enough.
    return mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY ||
           mode == GAME_MODE_TUTORIAL || session.editor_play != 0;
}

void draw_menu_panel(int32_t title, int32_t x, int32_t y, int32_t width) {
    const PanelCanvas c;
    text_resources.draw_text_id(kMenuGroup, title, x + c.dx, y + c.dy + kTitleTop, width,
                                kCaptionColour, FONT_LARGE, 0);
}

void draw_game_menu_panel(int32_t x, int32_t y, int32_t width, int32_t) {
    draw_menu_panel(kMenuTitle, x, y, width);
}

void draw_more_options_panel(int32_t x, int32_t y, int32_t width, int32_t) {
    draw_menu_panel(kMoreOptionsTitle, x, y, width);
}

// A greyed button never looks pressed and shows its caption in grey.
void draw_menu_caption(int32_t caption, bool greyed) {
    draw_menu_caption_box(kMenuGroup, caption, kCaptionTop, greyed);
}

// The button id doubles as the caption's index in the menu's text group, so the ids and the texts
// must stay in step.
void draw_game_menu_button(int32_t button) {
    const bool greyed = (button == MENU_LOAD && !game_menu_may_load()) ||
                        (button == MENU_SAVE && !game_menu_may_save()) ||
                        (button == MENU_RESTART && !game_menu_may_restart());
    draw_menu_caption(button, greyed);
}

// Serves the options menus and the more options panel; of their buttons only the load button can
// be greyed.
void draw_options_button(int32_t button) {
    draw_menu_caption(button, button == MENU_LOAD && !game_menu_may_load());
}

constexpr Control menu_button(int32_t id, int32_t x, int32_t y, ControlAction action,
                              ControlDraw draw) {
    return control_record(CONTROL_BUTTON, x, y, kMenuButtonWidth, kMenuButtonHeight27, action, id,
                          draw, 0, DRAW_KIND_PLAIN);
}

// Makes one control record per spot plus the end record that closes the list, hence N + 1. Only
// the id and corner of a spot are read here; the size comes from the shared button constants.
template <size_t N>
std::array<Control, N + 1> menu_records(const std::array<MenuButtonSpot, N>& spots,
                                        ControlAction action, ControlDraw draw) {
    std::array<Control, N + 1> records{};
    for (size_t i = 0; i < N; ++i)
        records[i] = menu_button(spots[i].id, spots[i].x, spots[i].y, action, draw);
    records[N] = control_end();
    return records;
}

// The load and exit buttons of the front end's options menu are the game menu's.
void on_front_end_options_button(int32_t button) {
    if (button == MENU_LOAD || button == MENU_EXIT) return on_game_menu_button(button);
    on_options_menu_button(button);
}

constexpr std::array<MenuButtonSpot, 4> kOptionsMenuSpots = {{
    {MENU_GAME_OPTIONS, 100, 100, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_VIDEO, 100, 135, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_SOUND, 100, 170, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_BACK, 100, 215, kMenuButtonWidth, kMenuButtonHeight27},
}};
constexpr std::array<MenuButtonSpot, 7> kFrontEndOptionsSpots = {{
    {MENU_LOAD, 100, 88, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_GAME_OPTIONS, 100, 130, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_VIDEO, 100, 162, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_SOUND, 100, 194, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_PLAYER_NAME, 100, 226, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_BACK, 100, 268, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_EXIT, 100, 300, kMenuButtonWidth, kMenuButtonHeight27},
}};
constexpr std::array<MenuButtonSpot, 1> kMoreOptionsSpots = {{
    {MENU_BACK, 100, 85, kMenuButtonWidth, kMenuButtonHeight27},
}};

// kGameMenuSpots is defined further down but can be read here, because it is built from constants
// and so is initialised before these run-time initialisers. A spot that needed a run-time value
// would break this: the records would be built from zeros.
auto game_menu_records = menu_records(kGameMenuSpots, on_game_menu_button, draw_game_menu_button);
auto options_menu_records =
    menu_records(kOptionsMenuSpots, on_options_menu_button, draw_options_button);
auto front_end_options_records =
    menu_records(kFrontEndOptionsSpots, on_front_end_options_button, draw_options_button);
auto more_options_records =
    menu_records(kMoreOptionsSpots, on_more_options_button, draw_options_button);
ControlList game_menu_list, options_menu_list, front_end_options_list, more_options_list;

}  // namespace

// Eight rows, 32 pixels apart from 78 down to 302. The table sits outside the unnamed namespace
// because the header declares it.
const std::array<MenuButtonSpot, 8> kGameMenuSpots = {{
    {MENU_SAVE, 100, 78, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_LOAD, 100, 110, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_OPTIONS, 100, 142, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_HELP, 100, 174, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_RESTART, 100, 206, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_QUIT, 100, 238, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_EXIT, 100, 270, kMenuButtonWidth, kMenuButtonHeight27},
    {MENU_RESUME, 100, 302, kMenuButtonWidth, kMenuButtonHeight27},
}};

// The main menu is tested first, so modes and results kept from an earlier game cannot block
// loading there. Elsewhere it takes an undecided single game or the skirmish set-up; being the
// host does not help, unlike with saving.
bool game_menu_may_load() {
    if (screen_manager.current_view == VIEW_MAIN_MENU) return true;
    const NetSession& n = net_session;
    const bool alone = (n.net_mode == NET_MODE_SINGLE && local_player().game_result == 0) ||
                       n.net_mode == NET_MODE_SKIRMISH_SETUP;
    return alone && !editor_or_tutorial();
}

// In single mode the local player's game must be undecided; in every other mode only the host may
// save, whatever the result.
bool game_menu_may_save() {
    const NetSession& n = net_session;
    const bool allowed =
        n.net_mode == NET_MODE_SINGLE ? local_player().game_result == 0 : n.is_host != 0;
    return allowed && !editor_or_tutorial();
}

// The game result plays no part, so a decided mission can still be restarted. The skirmish set-up
// passes whatever the game mode or the editor flag says.
bool game_menu_may_restart() {
    const GameSession& session = game_session;
    const int32_t mode = session.game_mode;
    const bool campaign_or_map = mode == GAME_MODE_COMBAT_CAMPAIGN ||
                                 mode == GAME_MODE_ECONOMIC_CAMPAIGN || mode == GAME_MODE_MAP_PLAY;
    return (campaign_or_map && !session.editor_play) ||
           net_session.net_mode == NET_MODE_SKIRMISH_SETUP;
}

// Greying only changes the drawing, so the permissions are tested again here. Cases that act break
// out to spend the click at the end; a refused or unknown button returns first and leaves the
// click unspent.
void on_game_menu_button(int32_t button) {
    switch (button) {
        case MENU_LOAD:
            if (!game_menu_may_load()) return;
            list_saved_games(kLoadList);
            break;
        case MENU_SAVE:
            if (!game_menu_may_save()) return;
            list_saved_games(kSaveList);
            break;
        case MENU_QUIT:
            // A network game gets its own menu panel in place of the confirm box. The popups are
            // closed first, so that the new panel is not opened over them.
            if (net_session.in_network_game()) {
                popup_stack.close_all();
                panel_manager.open_panel(kNetworkMenuPanel, false);
                break;
            }
            fx_manager.play_speech_line(kQuitSpeech);
            open_confirm_box(CONFIRM_QUIT_TO_MENU);
            break;
        case MENU_EXIT:
            fx_manager.play_speech_line(kQuitSpeech);
            open_confirm_box(CONFIRM_QUIT_PROGRAM);
            break;
        case MENU_RESUME:
            popup_stack.close_all();
            break;
        case MENU_OPTIONS:
            popup_stack.open_popup(kOptionsMenuPanel);
            break;
        case MENU_HELP:
            // The popups and then the open panel are cleared before the viewer takes over, since
            // it opens in a panel of its own.
            popup_stack.close_all();
            panel_manager.open_panel(-1, true);
            help_viewer.open_in_panel_28(0);
            break;
        case MENU_RESTART:
            if (!game_menu_may_restart()) return;
            open_confirm_box(kConfirmRestart);
            break;
        default:
            return;
    }
    spend_panel_click();
}

// Each page's copies are taken before its popup opens; in the other order the page could first
// show stale values.
void on_options_menu_button(int32_t button) {
    OptionCopies& w = option_copies;
    switch (button) {
        case MENU_GAME_OPTIONS:
            w.game_speed = game_session.game_speed;
            w.help_tips = screen_manager.help_tips;
            popup_stack.open_popup(kGameOptionsPanel);
            break;
        case MENU_VIDEO:
            take_video_copies();
            popup_stack.open_popup(kVideoOptionsPanel);
            break;
        case MENU_SOUND:
            take_sound_copies();
            popup_stack.open_popup(kSoundOptionsPanel);
            break;
        case MENU_MORE:
            popup_stack.open_popup(kMoreOptionsPanel);
            break;
        case MENU_PLAYER_NAME:
            // Editing starts with the caret behind the existing name, so typing continues it.
            edit_boxes.begin_edit(kNameField);
            edit_boxes.caret_to_end();
            popup_stack.open_popup(kPlayerNamePanel);
            break;
        case MENU_BACK:
            popup_stack.go_back();
            break;
        default:
            return;
    }
    spend_panel_click();
}

void on_more_options_button(int32_t button) {
    if (button != MENU_BACK) return;
    popup_stack.go_back();
    spend_panel_click();
}

namespace {
// 27 is the panel that ui/diplomacy_panels.h calls PANEL_CHAT; the two values must stay equal.
constexpr int32_t kChatPanel = 27, kEditorBoxPanel = 32, kConfirmWidePanel = 29;
}  // namespace

// The first matching case wins, so the order is the rule: special panels come before the popup
// stack, the stack before most views, and the map's own menu near the end. With a popup over the
// map, one press therefore goes back a step and does not open the game menu again.
void on_escape_key() {
    PanelManager& layer = panel_manager;
    ScreenManager& sm = screen_manager;
    const int32_t open = layer.open_id, purpose = popup_stack.confirm_purpose;
    const int32_t view = sm.current_view;
    if (view == VIEW_LOGO_SLIDESHOW || view == VIEW_INTRO_VIDEO)
        return sm.switch_screen(VIEW_PLAYER_NAME, 0);
    // The wide confirm panel serves several questions, so the purpose is tested as well. The
    // mission-won box swallows the key and stays open.
    if (open == kConfirmWidePanel && purpose == CONFIRM_MISSION_WON) return;
    // The vote is answered with 1 before its panel closes, so dismissing it still counts as a
    // reply.
    if (open == NET_PANEL_VOTE) {
        answer_vote_end(1);
        return layer.open_panel(-1, true);
    }
    if (open == kChatPanel || open == kEditorBoxPanel) return layer.open_panel(-1, true);
    // Escape takes the same path as the panel's done control, so whatever that does on leaving
    // happens here too.
    if (open == PANEL_SCN_GOALS) return on_goal_control(REC_CTRL_DONE);
    if (popup_stack.current != 0) {
        // A map offer is declined before its box goes away, so that the offer does not stay
        // without an answer. The player name panel leaves through its own back handler, not by a
        // plain step back.
        if (open == kConfirmWidePanel && purpose == kConfirmMapOffer) answer_map_offer(false);
        if (popup_stack.current == kPlayerNamePanel) return on_player_name_back(MENU_BACK);
        return popup_stack.go_back();
    }
    if (sm.current_view == VIEW_HELP) return help_viewer.show(-1);
    if (view == VIEW_CREDITS) {
        help_viewer.close();
        layer.open_panel(-1, true);
        return sm.switch_screen(VIEW_MAIN_MENU, 0);
    }
    // In the briefing an open viewer is left alone and the tests below continue.
    if (help_viewer.open && sm.current_view != VIEW_BRIEFING) return help_viewer.close();
    if (sm.current_view == VIEW_SKIRMISH_MENU) return sm.switch_screen(VIEW_MAIN_MENU, 0);
    // Returns true when the view was one of the editor's menus and the key has been dealt with.
    if (escape_from_editor_menu(sm.current_view)) return;
    if (view == VIEW_NETWORK_ENTRY || view == VIEW_GAME_SETUP) {
        layer.open_panel(-1, true);
        // The session is closed before the main menu appears, so neither network entry nor game
        // set-up leaves one running behind it.
        net_session.close();
        return sm.switch_screen(VIEW_MAIN_MENU, 0);
    }
    // The campaign's picture views step back towards the briefing, and its speech stops.
    const int32_t back = view == VIEW_CHAPTER_INTRO ? VIEW_MISSION_PICTURE
                         : view == VIEW_MISSION_PICTURE || view == VIEW_MISSION_MAP ? VIEW_BRIEFING
                                                                                    : 0;
    // 0 means the view is not one of these. From the chapter intro two presses lead to the
    // briefing: the first shows the mission picture, the second the briefing.
    if (back) {
        sound_system.stop_speech();
        return sm.switch_screen(back, 0);
    }
    for (const int32_t menu : {VIEW_COMBAT_MENU, VIEW_ECONOMICS_MENU, VIEW_COMBAT_MISSIONS,
                               VIEW_ECONOMIC_MISSIONS, VIEW_MAP_SELECT})
        if (sm.current_view == menu) {
            layer.open_panel(-1, true);
            return sm.switch_screen(VIEW_MAIN_MENU, 0);
        }
    if (sm.is_map_view()) {
        if (game_session.game_mode == GAME_MODE_MAP_EDITOR)
            return sm.switch_screen(VIEW_EDITOR_MENU, 0);
        if (game_session.game_mode == GAME_MODE_EDITOR_PLAY)
            return sm.switch_screen(VIEW_EDITOR_PLAY_MENU, 0);
        // A delay of -1 means no screen switch is pending. A pending switch away from the game
        // keeps the menu from opening over a view about to vanish; one between the two game views
        // does not count as leaving.
        const int32_t to = sm.requested_view;
        const bool leaving =
            sm.switch_delay != -1 && to != VIEW_GAME && to != VIEW_GAME_OBJECT_PANEL;
        if (!leaving) popup_stack.open_popup(PANEL_GAME_MENU);
        return;
    }
    if (sm.current_view == VIEW_MAIN_MENU) popup_stack.open_popup(PANEL_FRONT_END_OPTIONS_MENU);
}

// Each list gets its records before it is attached to its panel. Both options menus use the game
// menu's drawing and so carry its title; only the more options panel has another. The pages these
// menus open are registered last.
void register_game_menu_panels() {
    game_menu_list.init(game_menu_records);
    options_menu_list.init(options_menu_records);
    front_end_options_list.init(front_end_options_records);
    more_options_list.init(more_options_records);
    PanelDescriptor::attach(PANEL_GAME_MENU, draw_game_menu_panel, game_menu_list);
    PanelDescriptor::attach(kOptionsMenuPanel, draw_game_menu_panel, options_menu_list);
    PanelDescriptor::attach(PANEL_FRONT_END_OPTIONS_MENU, draw_game_menu_panel,
                            front_end_options_list);
    PanelDescriptor::attach(kMoreOptionsPanel, draw_more_options_panel, more_options_list);
    register_option_pages();
}
