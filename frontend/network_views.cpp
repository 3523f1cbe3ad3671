// The network views: the entry view that opens the connection panel over the menu background, the
// wait view of a join asked for on the command line, and the network background with its two
// boxes.
#include <array>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/front_end_menus.h"
#include "frontend/mission_loading.h"
#include "frontend/network_panels.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "ui/controls.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"

namespace {

constexpr int32_t kLitColour = 0xCCFAFF;
constexpr int32_t kCaptionColour = 0xC2F0EB;
constexpr int32_t kBoxGroup = 5;
// Each number serves twice: as the text id of the box's caption in group 5, and as the argument by
// which the click handler tells the boxes apart. Changing one changes both.
constexpr int32_t kMenuBox = 14, kPlayBox = 13;
constexpr int32_t kPlayedView = 10;

View network_entry_view, network_wait_view, network_background_view;

// The menu background must be the first picture loaded after the count is reset, because
// run_background_view draws picture 0.
void load_menu_pictures() {
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("frontend_combat3.tgx");
    sprite_bank.load_tgx("kvr_back.tgx");
    set_front_layout_origin();
}

// Entry reads entry_panel, so whoever switches to this view has to set it beforehand. The
// connections are reset before the popup opens, so the connection panel starts from a fresh list.
void enter_network_entry_view() {
    load_menu_pictures();
    NetSession& n = net_session;
    n.reset_connections();
    popup_stack.open_popup(n.entry_panel == NET_ENTRY_WAIT ? PANEL_NETWORK_WAIT
                                                           : PANEL_NETWORK_CONNECT);
}

// The wait view shows the background alone: the popup its entry would ask for does not exist.
void enter_network_wait_view() {
    // Unlike the entry view, this leaves the session's connections as they are.
    load_menu_pictures();
}

void enter_network_background_view() {
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("multi_background.tgx");
    sprite_bank.load_tgx("gm_fly.tgx");
    sprite_bank.load_tgx("kvr_back.tgx");
    set_front_layout_origin();
}

void redraw_background_view() {
    clear_screen();
    draw_menu_border();
    set_front_layout_origin();
}

void run_background_view() {
    draw_centred_picture(0);
}

// Either an open popup or an open panel counts. The click handler asks this first, so a click
// meant for something lying above the background does not also leave the view.
bool background_blocked() {
    return popup_stack.current != 0 || panel_manager.open_id > 0;
}

void draw_network_background_button(int32_t argument) {
    CurrentButton& b = current_button;
    draw2d.to_map_buffer = 0;
    // The far corner is inclusive, hence the minus one: a box at x 50 with width 200 covers 50 to
    // 249.
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, b.lit ? 8 : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
    text_resources.draw_text_id(kBoxGroup, argument, b.x, b.y + 10, b.width,
                                b.lit ? kLitColour : kCaptionColour, FONT_SMALL, 0);
}

// Both boxes share this handler; an argument that is neither box's does nothing. The menu box only
// switches screens, while the play box sets up the game view, loads the session's current mission
// and then issues the join chore.
void on_network_background_button(int32_t argument) {
    if (background_blocked()) return;
    ScreenManager& sm = screen_manager;
    if (argument == kMenuBox) return sm.switch_screen(VIEW_MAIN_MENU, 0);
    if (argument != kPlayBox) return;
    sm.game_view_kind = kPlayedView;
    sm.switch_screen(VIEW_GAME, 0);
    game_session.mission_outcome = 1;
    sm.editor_view_kind = EDITOR_PANEL_DEFAULT;
    load_campaign_mission(game_session.current_mission);
    popup_stack.clear_history();
    net_session.issue_chore(CHORE_JOIN_SESSION);
}

constexpr Control background_box(const LayoutRect& r, int32_t argument) {
    return control_record(CONTROL_BUTTON, r.x, r.y, r.width, r.height, on_network_background_button,
                          argument, draw_network_background_button, 0, DRAW_KIND_PLAIN);
}

std::array<Control, 3> background_records = {
    background_box(kBackgroundLeftBox, kMenuBox),
    background_box(kBackgroundRightBox, kPlayBox),
    control_end(),
};
ControlList background_list;

}  // namespace

// Only the address (field 5) and the port (field 6) are emptied; the player's name in field 0
// stays. Clearing kick_time takes down a kick notice still pending. entry_panel is set before the
// switch because the view's entry chooses its popup by it.
void enter_network_from_menu() {
    EditBoxes& e = edit_boxes;
    e.clear_field(5);
    e.clear_field(6);
    NetSession& n = net_session;
    n.entry_panel = NET_ENTRY_CONNECT;
    n.kick_time = 0;
    show_network_entry_view();
}

// Leaves entry_panel to the caller, so the same way in serves both the connection panel and the
// wait box.
void show_network_entry_view() {
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    game_session.weapon_availability.fill(1);
    screen_manager.switch_screen(VIEW_NETWORK_ENTRY, 0);
}

// The three views differ only in how they are entered; redraw and run are shared. Only the
// background view is given a control list here, since the entry view's buttons belong to the
// panels registered last.
void register_network_views() {
    View::register_view(network_entry_view, VIEW_NETWORK_ENTRY, enter_network_entry_view,
                        redraw_background_view, run_background_view);
    View::register_view(network_wait_view, VIEW_NETWORK_WAIT, enter_network_wait_view,
                        redraw_background_view, run_background_view);
    View::register_view(network_background_view, VIEW_NETWORK_BACKGROUND,
                        enter_network_background_view, redraw_background_view, run_background_view);
    background_list.init(background_records);
    set_view_list(VIEW_NETWORK_BACKGROUND, background_list);
    register_network_panels();
}
