#include "frontend/network_panels.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/input/input.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/front_end_state.h"
#include "frontend/game_setup_view.h"
#include "frontend/setup_panels.h"
#include "frontend/setup_rules.h"
#include "net/net_session.h"
#include "net/recent_hosts.h"
#include "platform/clock.h"
#include "ui/controls.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace {

constexpr int32_t kLitColour = 0xCCFAFF;
constexpr int32_t kCaptionColour = 0xC2F0EB;
constexpr int32_t kNetGroup = 76, kSetupGroup = 79;
constexpr int32_t kCaptionTitle = 6, kCaptionSessions = 11, kCaptionWait = 20;
constexpr int32_t kCaptionJoin = 8, kCaptionRecall = 12, kCaptionLocal = 36;
constexpr int32_t kCaptionConnection = 9;  // a caption that never highlights
constexpr int32_t kKickedNotice = 92;
// The connection types that choose the input fields.
constexpr int32_t kModemConnection = 1;

// The panels' controls by code.
enum : int32_t {
    CODE_UP = -1,
    CODE_DOWN = -2,
    CODE_BACK = 3,
    CODE_HOST = 7,
    CODE_JOIN = 8,
    CODE_RECALL = -1000,
    CODE_CLOSE = -10000,
    CODE_JOIN_SESSION = 10000,
};
// The input boxes by code, with the edit field each starts editing.
enum : int32_t { BOX_ADDRESS = 0, BOX_PORT = 1, BOX_PHONE = 2, BOX_NAME = 3 };
constexpr std::array<int32_t, 4> kBoxField = {5, 6, 7, 0};
// Each box's caption: its code's text, but the player name's, whose code the back button's
// caption has.
constexpr std::array<int32_t, 4> kBoxCaption = {0, 1, 2, 4};

void shade_button(const CurrentButton& b, int32_t level) {
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, level);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
}

// Every panel closes, with the clicks of the frame, so that the view beneath does not take them.
void close_network_panels() {
    mouse.clear_clicks();
    popup_stack.close_all();
    panel_manager.busy = -1;
}

void open_network_panel(int32_t id) {
    mouse.clear_clicks();
    popup_stack.close_all();
    popup_stack.open_popup(id);
    panel_manager.busy = -1;
}

// After the session was opened (host) or joined: the set-up, fresh, with this machine in it once
// the host answered; the host's own join gives it its slot. Without an answer the player is
// back at the connection panel.
void enter_network_setup() {
    close_network_panels();
    begin_network_setup();
}

int32_t scrolled(int32_t scroll, int32_t step, int32_t count, int32_t visible) {
    return std::clamp(scroll + step, 0, std::max(0, count - visible));
}

bool joining;  // a join from the session list goes on in the background

// ---- Connection panel ------------------------------------------------------------------------

// No modem is ever found on this system: a modem connection can neither host nor join.
bool modem_without_modems() {
    return net_session.connection_type == kModemConnection;
}

void draw_connect_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    fill_panel_inside(x, y, width, height);
    text_resources.draw_text_id(kNetGroup, kCaptionTitle, x, y + 16, width, kLitColour, FONT_MEDIUM,
                                0);
    text_resources.draw_text_id(kNetGroup, kCaptionConnection, x + kConnectRow.x,
                                y + kConnectRow.y - 18, 0, kCaptionColour, FONT_SMALL, 0);
    NetSession& n = net_session;
    if (n.kick_time != 0) {
        if (platform::clock_ms() - n.kick_time > kKickNoticeMs) {
            n.kick_time = 0;
        } else {
            draw2d.shade_rect(x, y - 34, x + width - 1, y - 6, 8);
            text_resources.draw_text_id(kSetupGroup, kKickedNotice, x, y - 28, width, kLitColour,
                                        FONT_SMALL, 0);
        }
    }
    // This machine's own addresses, for the players who join it.
    char line[96] = "";
    auto dotted = [](uint32_t a, char* out, size_t size) {  // host byte order
        std::snprintf(out, size, "%u.%u.%u.%u", a >> 24, a >> 16 & 255u, a >> 8 & 255u, a & 255u);
    };
    char first[20], second[20];
    dotted(n.local_addresses[0], first, sizeof first);
    dotted(n.local_addresses[1], second, sizeof second);
    if (n.local_address_valid[0] && n.local_address_valid[1])
        std::snprintf(line, sizeof line, "   %s  /  %s", first, second);
    else if (n.local_address_valid[0])
        std::snprintf(line, sizeof line, "   %s", first);
    else
        return;
    const char* caption = text_resources.get_text(kNetGroup, kCaptionLocal);
    char shown[160];
    std::snprintf(shown, sizeof shown, "%s%s", caption ? caption : "", line);
    text_resources.draw_string(shown, x + kConnectRow.x, y + kLocalAddressY,
                               width - 2 * kConnectRow.x, kCaptionColour, FONT_SMALL, 0);
}

// A row of a list box below the list's scroll: the entry's name clipped to the row (names can
// come from other machines), the chosen row and the one under the mouse lit; past the list's end
// an empty row that takes no click.
template <typename NameOf>
void draw_list_row(int32_t row, int32_t count, int32_t chosen_row, NameOf name_of) {
    CurrentButton& b = current_button;
    const int32_t entry = net_session.list_scroll + row;
    b.disabled = entry < count ? 0 : 1;
    const bool chosen = row == chosen_row && !b.disabled;
    shade_button(b, chosen || b.lit ? 8 : 24);
    if (b.disabled) return;
    text_resources.draw_wide_string_clipped(
        name_of(entry), b.x + 6, b.y + (b.height - 16) / 2, b.width - 12,
        chosen || b.lit ? kLitColour : kCaptionColour, FONT_SMALL);
}

void draw_connect_row(int32_t row) {
    const NetSession& n = net_session;
    draw_list_row(row, n.connection_count, n.chosen_connection,
                  [&n](int32_t entry) { return n.connection_names[size_t(entry)].c_str(); });
}

void on_connect_row(int32_t row) {
    net_session.select_service_provider(row);
    mouse.clear_clicks();
}

// The boxes a connection type shows: address and port for TCP/IP, the phone for a modem; the
// player's name always.
bool box_shown(int32_t box) {
    const bool modem = net_session.connection_type == kModemConnection;
    if (box == BOX_PHONE) return modem;
    if (box == BOX_ADDRESS || box == BOX_PORT) return !modem;
    return true;
}

void draw_input_box(int32_t box) {
    CurrentButton& b = current_button;
    b.disabled = box_shown(box) ? 0 : 1;
    if (b.disabled) return;
    text_resources.draw_text_id(kNetGroup, kBoxCaption[size_t(box)], b.x, b.y - 18, 400,
                                kCaptionColour, FONT_SMALL, 0);
    shade_button(b, 12);
    const int32_t field = kBoxField[size_t(box)];
    EditBoxes& e = edit_boxes;
    const int32_t font = e.font[size_t(field)];
    const char* text = e.field_text(field);
    text_resources.draw_string(text, b.x + 4, b.y + 4, 0, kLitColour, font, 0);
    if (!e.editing || e.active != field) return;
    const int32_t caret = b.x + 4 + text_resources.text_width_n(text, e.caret[size_t(field)], font);
    draw2d.fill_rect(caret, b.y + 3, caret + 1, b.y + b.height - 4, make_pixel(0xCC, 0xFA, 0xFF));
}

void on_input_box(int32_t box) {
    if (!box_shown(box)) return;
    edit_boxes.begin_edit(kBoxField[size_t(box)]);
    edit_boxes.caret_to_end();
    mouse.clear_clicks();
}

void join_from_connect_panel() {
    NetSession& n = net_session;
    n.is_host = 0;
    n.kick_time = 0;
    const char* address = edit_boxes.field_text(5);
    if (n.connection_type != kModemConnection && address[0])
        remember_recent_host(n.recent_hosts, address);
    if (n.open_connection(0) != platform::SessionResult::ok) return;
    n.chosen_session = -1;
    n.list_scroll = 0;
    n.enumerating = 0;
    n.enumerate_sessions(0);
    joining = false;
    open_network_panel(PANEL_NETWORK_SESSIONS);
}

void on_connect_button(int32_t code) {
    NetSession& n = net_session;
    switch (code) {
        case CODE_UP:
        case CODE_DOWN:
            n.list_scroll =
                scrolled(n.list_scroll, code == CODE_UP ? -1 : 1, n.connection_count, kConnectRows);
            break;
        case CODE_RECALL:
            edit_boxes.set_field_text(5, recall_recent_host(n.recent_hosts, n.recent_host_cursor));
            break;
        case CODE_BACK:
        case CODE_CLOSE:
            n.close();
            close_network_panels();
            n.kick_time = 0;
            screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
            break;
        case CODE_HOST:
            if (modem_without_modems()) break;
            n.is_host = 1;
            n.kick_time = 0;
            if (n.open_connection(0) == platform::SessionResult::ok) enter_network_setup();
            break;
        case CODE_JOIN:
            if (modem_without_modems()) break;
            join_from_connect_panel();
            break;
        default:
            break;
    }
    mouse.clear_clicks();
}

void draw_connect_button(int32_t code) {
    switch (code) {
        case CODE_UP:
        case CODE_DOWN:
            return draw_arrow_box(code == CODE_UP);
        case CODE_RECALL:
            return draw_box_button(kNetGroup, kCaptionRecall, true);
        case CODE_BACK:
            return draw_box_button(kNetGroup, CODE_BACK, true);
        default:
            return draw_box_button(kNetGroup, code, !modem_without_modems());
    }
}

constexpr Control panel_control(const LayoutRect& r, ControlAction action, int32_t code,
                                ControlDraw draw, int32_t dy = 0) {
    return control_record(CONTROL_BUTTON, r.x, r.y + dy, r.width, r.height, action, code, draw, 0,
                          DRAW_KIND_PLAIN);
}

std::array<Control, 15> connect_records = {
    panel_control(kConnectRow, on_connect_row, 0, draw_connect_row),
    panel_control(kConnectRow, on_connect_row, 1, draw_connect_row, kConnectRow.height),
    panel_control(kConnectRow, on_connect_row, 2, draw_connect_row, 2 * kConnectRow.height),
    panel_control(kConnectRow, on_connect_row, 3, draw_connect_row, 3 * kConnectRow.height),
    panel_control(kConnectUpArrow, on_connect_button, CODE_UP, draw_connect_button),
    panel_control(kConnectDownArrow, on_connect_button, CODE_DOWN, draw_connect_button),
    panel_control(kAddressField, on_input_box, BOX_ADDRESS, draw_input_box),
    panel_control(kRecallButton, on_connect_button, CODE_RECALL, draw_connect_button),
    panel_control(kPortField, on_input_box, BOX_PORT, draw_input_box),
    panel_control(kPhoneField, on_input_box, BOX_PHONE, draw_input_box),
    panel_control(kNameField, on_input_box, BOX_NAME, draw_input_box),
    panel_control(kHostButton, on_connect_button, CODE_HOST, draw_connect_button),
    panel_control(kJoinButton, on_connect_button, CODE_JOIN, draw_connect_button),
    panel_control(kConnectBackButton, on_connect_button, CODE_BACK, draw_connect_button),
    control_end(),
};
ControlList connect_list;

// ---- Session list ------------------------------------------------------------------------------

int32_t wait_step;  // the waiting animation's frame counter

void leave_session_list();

// A join asked for: the set-up once the session is joined, the connection panel again when it
// was refused or could not be reached.
void follow_join(platform::SessionResult result) {
    NetSession& n = net_session;
    joining = result == platform::SessionResult::pending;
    if (joining) return;
    if (result != platform::SessionResult::ok) return leave_session_list();
    n.stop_session_enumeration();
    enter_network_setup();
}

// Every frame while the list shows: a join going on is followed; otherwise the games found are
// asked for again (the session layer keeps to its own pace), and the first one listed is chosen
// when none is.
void refresh_session_list(int32_t) {
    NetSession& n = net_session;
    ++wait_step;
    if (joining) return follow_join(n.poll_connection());
    n.enumerate_sessions(1);
    if (n.session_count > 0 && n.chosen_session < 0) n.chosen_session = 0;
}

void draw_session_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    fill_panel_inside(x, y, width, height);
    text_resources.draw_text_id(kNetGroup, kCaptionSessions, x, y + 16, width, kLitColour,
                                FONT_MEDIUM, 0);
    // The waiting animation: one lit mark walks along the row, a step every second frame.
    constexpr int32_t kMarks = 10, kMarkStep = 16;
    const int32_t lit = (wait_step / 2) % kMarks;
    const int32_t left = x + (width - kMarks * kMarkStep) / 2, top = y + 270;
    draw2d.to_map_buffer = 0;
    for (int32_t k = 0; k < kMarks; ++k)
        draw2d.fill_rect(left + k * kMarkStep, top, left + k * kMarkStep + 9, top + 9,
                         k == lit ? make_pixel(0xCC, 0xFA, 0xFF) : make_pixel(70, 76, 90));
}

void draw_session_row(int32_t row) {
    const NetSession& n = net_session;
    draw_list_row(row, n.session_count, n.chosen_session,
                  [&n](int32_t entry) { return n.session_list[size_t(entry)].name.c_str(); });
}

void on_session_row(int32_t row) {
    NetSession& n = net_session;
    if (n.list_scroll + row < n.session_count) n.chosen_session = row;
    mouse.clear_clicks();
}

// Back to the connection panel with fresh lists: after a failed join, or the player's back.
void leave_session_list() {
    NetSession& n = net_session;
    joining = false;
    n.stop_session_enumeration();
    n.close();
    n.reset_connections();
    open_network_panel(PANEL_NETWORK_CONNECT);
}

void on_session_button(int32_t code) {
    NetSession& n = net_session;
    switch (code) {
        case CODE_UP:
        case CODE_DOWN:
            n.list_scroll =
                scrolled(n.list_scroll, code == CODE_UP ? -1 : 1, n.session_count, kSessionRows);
            break;
        case CODE_JOIN_SESSION: {
            const int32_t entry = n.list_scroll + n.chosen_session;
            if (n.chosen_session < 0 || entry >= n.session_count) break;
            if (joining) break;
            n.join_guid = n.session_list[size_t(entry)].instance;
            return follow_join(n.open_connection(1));
        }
        case CODE_BACK:
        case CODE_CLOSE:
            return leave_session_list();
        default:
            break;
    }
    mouse.clear_clicks();
}

void draw_session_button(int32_t code) {
    const NetSession& n = net_session;
    switch (code) {
        case CODE_UP:
        case CODE_DOWN:
            return draw_arrow_box(code == CODE_UP);
        case CODE_JOIN_SESSION:
            return draw_box_button(kNetGroup, kCaptionJoin, n.chosen_session >= 0 && !joining);
        default:
            return draw_box_button(kNetGroup, CODE_BACK, true);
    }
}

constexpr Control session_row(int32_t k) {
    return panel_control(kSessionRow, on_session_row, k, draw_session_row, kSessionRow.height * k);
}

std::array<Control, 16> session_records = {
    control_routine(refresh_session_list),
    session_row(0),
    session_row(1),
    session_row(2),
    session_row(3),
    session_row(4),
    session_row(5),
    session_row(6),
    session_row(7),
    session_row(8),
    session_row(9),
    panel_control(kSessionUpArrow, on_session_button, CODE_UP, draw_session_button),
    panel_control(kSessionDownArrow, on_session_button, CODE_DOWN, draw_session_button),
    panel_control(kSessionJoinButton, on_session_button, CODE_JOIN_SESSION, draw_session_button),
    panel_control(kSessionBackButton, on_session_button, CODE_BACK, draw_session_button),
    control_end(),
};
ControlList session_list;

// ---- Wait box ------------------------------------------------------------------------------

void draw_wait_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    fill_panel_inside(x, y, width, height);
    text_resources.draw_text_id(kNetGroup, kCaptionWait, x, y + 20, width, kLitColour, FONT_MEDIUM,
                                0);
}

void on_wait_button(int32_t) {
    net_session.close();
    close_network_panels();
    screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
}

void draw_wait_button(int32_t) {
    draw_box_button(kNetGroup, CODE_BACK, true);
}

std::array<Control, 2> wait_records = {
    panel_control(kWaitBackButton, on_wait_button, CODE_BACK, draw_wait_button),
    control_end(),
};
ControlList wait_list;

}  // namespace

void register_network_panels() {
    connect_list.init(connect_records);
    session_list.init(session_records);
    wait_list.init(wait_records);
    PanelDescriptor::attach(PANEL_NETWORK_CONNECT, draw_connect_panel, connect_list);
    PanelDescriptor::attach(PANEL_NETWORK_SESSIONS, draw_session_panel, session_list);
    PanelDescriptor::attach(PANEL_NETWORK_WAIT, draw_wait_panel, wait_list);
}
