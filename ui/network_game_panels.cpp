/*
 * Builds two panels of a network game, the network menu and the vote on ending the game, and
 * handles their buttons. Each panel has a table of control records closed by an end record, a
 * control list made from it and a drawing function; register_network_game_panels ties the three to
 * the panel's id. Button presses go to the session through the leave and vote calls. The vote's
 * countdown is worked out from the session's vote start time whenever it is drawn, so no timer is
 * kept here.
 */
#include "ui/network_game_panels.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/leaving.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "platform/clock.h"
#include "ui/controls.h"
#include "ui/popup_panels.h"

namespace {

constexpr int32_t kCaptionColour = 0xC2F0EB;
constexpr int32_t kMenuGroup = 74, kNoticeGroup = 76;
constexpr int32_t kVoteTitle = 59, kNetworkMenuTitle = 7;
// The vote's answers read as the end-of-game question's yes and no.
constexpr int32_t kAgreeText = 22, kRefuseText = 23;
constexpr int32_t kVoteSeconds = 10;
constexpr int32_t kTitleTop = 25;

void draw_vote_panel(int32_t x, int32_t y, int32_t width, int32_t) {
    const PanelCanvas c;
    x += c.dx;
    y += c.dy;
    text_resources.draw_text_id(kNoticeGroup, kVoteTitle, x, y + kTitleTop, width, kCaptionColour,
                                FONT_MEDIUM, 0);
    // Reading the clock at each draw is what makes the number count down.
    const std::string seconds = std::to_string(vote_seconds_left(platform::clock_ms()));
    text_resources.draw_string(seconds.c_str(), x + 20, y + 125, 0, kCaptionColour, FONT_SMALL, 0);
}

void draw_network_menu_panel(int32_t x, int32_t y, int32_t width, int32_t) {
    const PanelCanvas c;
    x += c.dx;
    y += c.dy;
    text_resources.draw_text_id(kMenuGroup, kNetworkMenuTitle, x, y + kTitleTop, width,
                                kCaptionColour, FONT_MEDIUM, 0);
}

void on_vote_button(int32_t button) {
    // The answer is passed on as 0 for agree and 1 for refuse, not as the button's id.
    answer_vote_end(button == kVoteAgreeButton ? 0 : 1);
    spend_panel_click();
}

// A menu button: its caption centred in the standard button.
void draw_menu_button(int32_t caption) {
    draw_menu_caption_box(kMenuGroup, caption, 7);
}

void draw_vote_button(int32_t button) {
    draw_menu_button(button == kVoteAgreeButton ? kAgreeText : kRefuseText);
}

// Both panels build their buttons here, so the network menu's buttons share the vote buttons'
// size.
constexpr Control menu_button(int32_t x, int32_t y, ControlAction action, int32_t button,
                              ControlDraw draw) {
    return control_record(CONTROL_BUTTON, x, y, kVoteButtonWidth, kVoteButtonHeight, action, button,
                          draw, 0, DRAW_KIND_PLAIN);
}

// The network menu's button ids would caption its buttons with the game menu's own entries, so
// each takes the text that says what it does: leave, vote to end, and back to the game.
void draw_network_menu_button(int32_t button) {
    struct Caption {
        int32_t group, index;
    };
    // The entries stand in the order of the ids, 1 to 3; a new button needs its entry here and a
    // wider clamp below.
    static constexpr std::array<Caption, 3> kCaptions = {
        {{8, 324}, {kNoticeGroup, kVoteTitle}, {kMenuGroup, 10}}};
    // An id outside 1 to 3 takes the nearest entry's caption instead of reading past the table.
    const Caption c = kCaptions[size_t(std::clamp(button, 1, 3) - 1)];
    draw_menu_caption_box(c.group, c.index, 7);
}

constexpr Control network_menu_button(int32_t button) {
    // Ids count from 1, so button 1 lies at the first y and button 3 two steps below it.
    return menu_button(kNetworkMenuButtonX, kNetworkMenuFirstY + kNetworkMenuStep * (button - 1),
                       on_network_menu_button, button, draw_network_menu_button);
}

// The end record must stay last, and the array's size counts it along with the three buttons.
std::array<Control, 4> network_menu_records = {
    network_menu_button(kNetworkMenuLeave),
    network_menu_button(kNetworkMenuVote),
    network_menu_button(kNetworkMenuClose),
    control_end(),
};
std::array<Control, 3> vote_records = {
    menu_button(kVoteButtonX, kVoteAgreeY, on_vote_button, kVoteAgreeButton, draw_vote_button),
    menu_button(kVoteButtonX, kVoteRefuseY, on_vote_button, kVoteRefuseButton, draw_vote_button),
    control_end(),
};
ControlList network_menu_list, vote_list;

}  // namespace

// Part seconds are dropped from the elapsed time, so 10 shows for the whole first second, and 3400
// ms after the start gives 10 - 3 = 7.
int32_t vote_seconds_left(uint32_t now_ms) {
    // Unsigned subtraction still gives the right span when the millisecond clock wraps round to 0
    // during the vote.
    const uint32_t elapsed = now_ms - net_session.vote_time;
    // Capping the elapsed seconds at 10 before the cast keeps a huge span from turning negative;
    // from 10 seconds on the result stays 0.
    return std::max(kVoteSeconds - int32_t(std::min<uint32_t>(elapsed / 1000, kVoteSeconds)), 0);
}

void on_network_menu_button(int32_t button) {
    if (button == kNetworkMenuLeave) leave_network_game();
    if (button == kNetworkMenuVote) ask_vote_end();
    if (button == kNetworkMenuClose) panel_manager.open_panel(-1, true);
    // Runs whichever button was pressed, after its action.
    spend_panel_click();
}

void register_network_game_panels() {
    // Each list gets its records before it is attached to its panel.
    network_menu_list.init(network_menu_records);
    vote_list.init(vote_records);
    PanelDescriptor::attach(kNetworkMenuPanel, draw_network_menu_panel, network_menu_list);
    PanelDescriptor::attach(NET_PANEL_VOTE, draw_vote_panel, vote_list);
}
