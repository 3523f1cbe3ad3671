/*
 * Provides the set-up screen's pop-up panels for computer lords, teams, game options, random
 * opponents and map transfer. register_setup_panels ties each panel id to a background routine and
 * a control list, and has to run before a panel is opened. The open functions first set the state
 * their panel shares with its controls, such as the position marks, the hovered lord or the
 * selected team row. From then on the controls draw themselves from current_button, and their
 * clicks change net_session and setup_options. The team, option and random opponent handlers
 * change the game only on the host.
 */
#include "frontend/setup_panels.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ai/ai_lords.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/game_start.h"
#include "frontend/map_lists.h"
#include "frontend/setup_rules.h"
#include "net/chat.h"
#include "net/map_transfer.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "net/teams.h"
#include "ui/announcement_queue.h"
#include "ui/controls.h"
#include "ui/dropdown_slider.h"
#include "ui/interface_random.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace {

constexpr int32_t kLitColour = 0xCCFAFF;
constexpr int32_t kCaptionColour = 0xC2F0EB;
constexpr int32_t kGreyColour = 0x7F7F7F;
constexpr int32_t kSetupGroup = 79, kMenuGroup = 74, kTeamSetGroup = 252, kRandomGroup = 230;
constexpr int32_t kLeaveTeamText = 3;
// The menus' texts: the back button's caption and the game options title.
constexpr int32_t kBackCaption = 17, kGameOptionsCaption = 25;
constexpr int32_t kIconFile = 46;
// The set-up view's picture slots of the lord choice panels' backgrounds.
constexpr int32_t kLordPicture = 19, kLargeLordPicture = 20;
constexpr int32_t kSmallPortraitFrame = 522;  // + lord: the portraits of the teams panel
constexpr int32_t kStockFaceFrame = 539;
constexpr int32_t kSmallLordPanelLords = 8;
constexpr int32_t kLordPanelX = 4, kLordPanelY = 205;
constexpr int32_t kClickSound = 252, kTeamSound = 253;

std::array<int32_t, 8> panel_marks;  // the selected map's positions when a panel opened

// Pending clicks are dropped first, so that the click that closed the panel is not also taken by
// the view beneath. Panel id -1 stands for no panel.
void close_main_panel() {
    mouse.clear_clicks();
    panel_manager.open_panel(-1, true);
    panel_manager.busy = -1;
}

// The position counts from the panel's corner, not from the screen's.
constexpr Control panel_button(int32_t x, int32_t y, int32_t w, int32_t h, ControlAction action,
                               int32_t argument, ControlDraw draw) {
    return control_record(CONTROL_BUTTON, x, y, w, h, action, argument, draw, 0, DRAW_KIND_PLAIN);
}

// ---- Lord choice ------------------------------------------------------------------------

int32_t hovered_lord;  // the LordNumber under the mouse, 0 none: the panel shows its hint

// The count is held to 0..kLordCount, which bounds the index used in offered_lord and decides
// between the small and the large panel.
int32_t offered_lords() {
    return std::clamp(ai_castle_builder.selectable_lords.count, 0, kLordCount);
}

// The lord button k (1..) shows the k-th offered lord.
int32_t offered_lord(int32_t button) {
    // A button beyond the offer gives 0, which disables it when drawn and makes its click do
    // nothing. With five lords offered, button 5 reads lords[4] and button 6 gives 0.
    if (button < 1 || button > offered_lords()) return 0;
    return ai_castle_builder.selectable_lords.lords[size_t(button - 1)];
}

// Serves both panel sizes. More than eight offered lords select the large picture and move the
// text from 110 to 186 pixels below the top, under the second row of portraits.
void draw_lord_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    draw2d.to_map_buffer = 0;
    draw2d.fill_rect(x, y, x + width - 1, y + height - 1, make_pixel(28, 30, 38));
    draw2d.draw_tiled_box_shaded(x, y, width, height, 0);
    // The lords' portraits are the panel's background picture, one for each panel size.
    const int32_t slot = offered_lords() > kSmallLordPanelLords ? kLargeLordPicture : kLordPicture;
    if (sprite_bank.tgx_slot_loaded(slot)) sprite_bank.draw_tgx(slot, x, y);
    const int32_t text_y = y + (offered_lords() > kSmallLordPanelLords ? 186 : 110);
    // With no lord under the mouse the panel shows a general text in place of a lord's title and
    // hint.
    if (hovered_lord == 0) {
        text_resources.draw_text_id_block(kSetupGroup, 401, x + 24, text_y, 450, kCaptionColour,
                                          FONT_NORMAL, 0);
        return;
    }
    // Titles lie nine texts apart and hints one apart: lord 1 has title 239 and hint 385, lord 2
    // has title 248 and hint 386.
    text_resources.draw_text_id(kSetupGroup, 9 * hovered_lord + 230, x + 24, text_y, 0, kLitColour,
                                FONT_MEDIUM, 0);
    // Narrower than the panel, to keep clear of the close button.
    text_resources.draw_text_id_block(kSetupGroup, 384 + hovered_lord, x + 24, text_y + 30, 500,
                                      kCaptionColour, FONT_NORMAL, 0);
}

void draw_lord_button(int32_t button) {
    CurrentButton& b = current_button;
    const int32_t lord = offered_lord(button);
    b.disabled = lord == 0 ? 1 : 0;
    if (b.disabled) return;
    // The buttons report the hovered lord to draw_lord_panel through hovered_lord. An unlit button
    // clears it only when it holds that button's own lord; if each unlit button cleared it, one
    // drawn after the lit button would wipe the hint.
    if (b.lit) {
        hovered_lord = lord;
        draw2d.draw_rect(b.x - 2, b.y - 2, b.x + b.width + 1, b.y + b.height + 1, colour_gold);
    } else if (hovered_lord == lord) {
        hovered_lord = 0;
    }
}

void on_lord_button(int32_t button) {
    // 100 is the close button's argument, well clear of the lord buttons' 1 to 16.
    if (button == 100) return close_main_panel();
    const int32_t lord = offered_lord(button);
    if (lord == 0) return;
    const int32_t slot = add_computer_lord(lord);
    if (slot == 0) return close_main_panel();  // every slot is taken
    // The slot is assigned with the marks copied when the panel opened, so lords added one after
    // another all work from the same marks.
    assign_setup_slot(slot, panel_marks);
    fx_manager.play_fx(kClickSound);
    play_lord_speech(lord, kLordMessageAdded);
    // The panel stays open so that several lords can be added in a row, and closes once the last
    // slot is filled.
    if (count_occupied_slots() >= kSetupSlots) close_main_panel();
}

void draw_lord_close_button(int32_t) {
    draw_box_button(kMenuGroup, kBackCaption, true);
}

// Eight portraits to a row: button 8 is at column 7 of row 0, button 9 at column 0 of row 1. The
// argument is the button's place in the offer, which offered_lord turns into a lord.
constexpr Control lord_button(int32_t lord) {
    return panel_button(kLordPortraitX + kLordPortraitStep * ((lord - 1) % 8),
                        kLordPortraitY + kLordPortraitStep * ((lord - 1) / 8), 69, 69,
                        on_lord_button, lord, draw_lord_button);
}

// Both panel sizes use this one list. In the small panel at most eight lords are offered, so
// buttons 9 to 16 find no lord and disable themselves.
std::array<Control, 19> lord_records = {
    control_routine(close_main_on_outside_click),
    lord_button(1),
    lord_button(2),
    lord_button(3),
    lord_button(4),
    lord_button(5),
    lord_button(6),
    lord_button(7),
    lord_button(8),
    lord_button(9),
    lord_button(10),
    lord_button(11),
    lord_button(12),
    lord_button(13),
    lord_button(14),
    lord_button(15),
    lord_button(16),
    panel_button(kLordCloseX, kLordCloseY, 90, 28, on_lord_button, 100, draw_lord_close_button),
    control_end(),
};
ControlList lord_list;

// ---- Teams --------------------------------------------------------------------------------

int32_t selected_team_row;  // 0 none
// Handed to team_lord_line at each successful join while speech is on, and cleared by
// open_teams_panel, so it carries over from join to join within one visit to the panel.
TeamsPanelSpeech teams_speech;
// The teams as they stood when open_teams_panel ran; button 101 puts them back.
std::array<uint8_t, kSlotCount> team_backup;

// Rows show the slots in team order, so the same row can stand for another slot after the teams
// change. Row 0, meaning no selection, gives slot 0, as does a row out of range.
int32_t slot_of_row(int32_t row) {
    return row >= 1 && row <= kSetupSlots ? net_session.team_order[size_t(row)] : 0;
}

void draw_teams_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    fill_panel_inside(x, y, width, height);
    text_resources.draw_text_id(kSetupGroup, 29, x, y + 12, width, kLitColour, FONT_MEDIUM, 0);
}

void draw_team_row(int32_t row) {
    CurrentButton& b = current_button;
    const int32_t slot = slot_of_row(row);
    // An empty slot's row draws nothing and is disabled; it is enabled again on the first draw
    // after the slot fills.
    b.disabled = slot_is_occupied(slot) ? 0 : 1;
    if (b.disabled) return;
    const NetSession& n = net_session;
    const bool selected = row == selected_team_row;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, selected || b.lit ? 8 : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1,
                     selected ? colour_gold : colour_black);
    // The draw target is shared by the sprite drawing, so it is kept and put back once the
    // portrait is drawn.
    const int32_t kept = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;
    const int32_t lord = n.computer_slots[size_t(slot)];
    // Human players share one stock face, while a computer lord has his own frame: lord 1 uses 523
    // and lord 16 uses 538, the frame just before the stock face.
    const int32_t face = slot_is_human(slot) ? kStockFaceFrame : kSmallPortraitFrame + lord;
    sprite_bank.draw_image(kIconFile, face, b.x + 2, b.y + 1);
    sprite_bank.draw_target = kept;
    // Team 0 means no team and shows no team text; team 1 shows text 406.
    const int32_t team = n.slot_teams[size_t(slot)];
    if (team > 0)
        text_resources.draw_text_id(kSetupGroup, 405 + team, b.x + 76, b.y + 8, 0, kLitColour,
                                    FONT_NORMAL, 0);
    // This machine's own player stands out in the lit colour.
    const int32_t colour = slot == n.local_slot ? kLitColour : kCaptionColour;
    if (slot_is_human(slot)) {
        const char* name = n.slot_names[size_t(slot)].data();
        if (name[0])  // a name from another machine, cut to the row
            text_resources.draw_string_clipped(name, b.x + 76, b.y + 36, b.width - 80, colour,
                                               FONT_NORMAL);
        else  // a player who has not given a name
            text_resources.draw_text_id(kSetupGroup, 28, b.x + 76, b.y + 36, 0, colour, FONT_NORMAL,
                                        0);
    } else {
        const int32_t variant = std::clamp(n.computer_name_index[size_t(slot)], 0, 8);
        text_resources.draw_text_id(kSetupGroup, 231 + 9 * lord + variant, b.x + 76, b.y + 36, 0,
                                    colour, FONT_NORMAL, 0);
    }
}

// Drawn last, over the rows: the selected row's portrait carried under the mouse (host only).
// The control sits at the panel's corner with no size, so current_button is the panel origin.
void draw_carried_portrait(int32_t) {
    const NetSession& n = net_session;
    const int32_t slot = slot_of_row(selected_team_row);
    if (!n.is_host || !slot_is_occupied(slot)) return;
    const CurrentButton& b = current_button;
    // carried_team_portrait is given the mouse relative to the panel's corner, and its answer is
    // moved back to screen coordinates for drawing.
    const PanelPoint at = carried_team_portrait(mouse.x - b.x, mouse.y - b.y);
    const int32_t lord = n.computer_slots[size_t(slot)];
    const int32_t face = slot_is_human(slot) ? kStockFaceFrame : kSmallPortraitFrame + lord;
    const int32_t kept = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;
    sprite_bank.draw_image(kIconFile, face, b.x + at.x, b.y + at.y);
    sprite_bank.draw_target = kept;
}

// Teams are joined with two clicks: the first selects a row, the second, on another row, joins the
// two slots. Clicking the selected row again keeps it selected.
void on_team_row(int32_t row) {
    const int32_t slot = slot_of_row(row);
    if (!net_session.is_host || !slot_is_occupied(slot)) return;
    if (selected_team_row == 0 || selected_team_row == row) {
        selected_team_row = row;
        return;
    }
    // The rows move into team order after a join, so the choice starts afresh.
    const int32_t selected = slot_of_row(selected_team_row);
    // Both values are read before join_teams, because the call changes the table and they are
    // needed afterwards to tell whether anything happened.
    const bool other_had_team = net_session.slot_teams[size_t(slot)] != 0;
    const uint8_t before = net_session.slot_teams[size_t(selected)];
    join_teams(selected, slot);
    fx_manager.play_fx(kTeamSound);
    // The join counts if the selected slot changed team or the clicked slot gained its first one.
    // If the selected slot stays on team 2 while the clicked one goes from 0 to 2, the first test
    // misses it and the second finds it.
    const bool joined = net_session.slot_teams[size_t(selected)] != before ||
                        (!other_had_team && net_session.slot_teams[size_t(slot)] != 0);
    if (joined && screen_manager.speech_flag) {
        // A null line means there is nothing to say. The founding line that may follow is played
        // only if speech is idle, so it does not cut this one off.
        if (const char* line = team_lord_line(selected, slot, teams_speech))
            fx_manager.play_speech_file(line);
        // Which line announces the new team is this machine's own choice.
        if (!other_had_team)
            fx_manager.play_speech_if_idle(founded_team_line(interface_random.next()));
    }
    selected_team_row = 0;
    setup_options.changed = 1;
}

// Button 21 takes the selected slot out of its team, 100 accepts the teams and 101 restores those
// from before the panel opened.
void on_team_button(int32_t argument) {
    NetSession& n = net_session;
    if (!n.is_host) return;
    switch (argument) {
        case 21:
            // draw_team_button disables this button while no row is selected, so a slot is
            // normally at hand here.
            leave_team(slot_of_row(selected_team_row));
            selected_team_row = 0;
            setup_options.changed = 1;
            return;
        // The panel closes before the teams are normalised: the table the host sends then tells
        // the joiners to close theirs.
        case 100:
            close_main_panel();
            net_session.normalize_teams();
            if (const char* line = teams_done_line(); line && screen_manager.speech_flag)
                fx_manager.play_speech_file(line);
            return;
        case 101:
            // The kept table goes back before normalize_teams runs, so that the table sent to the
            // joiners is the restored one, with the joins and leaves made in the panel undone.
            n.slot_teams = team_backup;
            close_main_panel();
            net_session.normalize_teams();
            setup_options.changed = 1;
            return;
        default:
            return;
    }
}

void draw_team_button(int32_t argument) {
    switch (argument) {
        case 21:
            // Its own text: index 12 of the group is the sound page's advisor switch.
            return draw_box_button(kTeamSetGroup, kLeaveTeamText, selected_team_row != 0);
        case 100:
            return draw_box_button(kMenuGroup, 49, true);
        default:
            return draw_box_button(kMenuGroup, kBackCaption, true);
    }
}

// Four rows to a column: row 4 ends the first column and row 5 starts the second at the top.
constexpr Control team_row(int32_t row) {
    return panel_button(kTeamRowX + kTeamColumnStep * ((row - 1) / 4),
                        kTeamRowY + kTeamRowStep * ((row - 1) % 4), kTeamRowWidth, kTeamRowHeight,
                        on_team_row, row, draw_team_row);
}

std::array<Control, 14> team_records = {
    control_routine(close_main_on_outside_click),
    team_row(1),
    team_row(2),
    team_row(3),
    team_row(4),
    team_row(5),
    team_row(6),
    team_row(7),
    team_row(8),
    panel_button(16, 334, 160, 30, on_team_button, 21, draw_team_button),
    panel_button(200, 334, 160, 30, on_team_button, 101, draw_team_button),
    panel_button(384, 334, 160, 30, on_team_button, 100, draw_team_button),
    panel_button(0, 0, 0, 0, nullptr, 0, draw_carried_portrait),
    control_end(),
};
ControlList team_list;

// ---- Options --------------------------------------------------------------------------------

struct OptionRow {
    // Names the option in setup_option_shown and apply_setup_option, and is also the key by which
    // draw_option_row finds the label.
    int32_t argument;
    int32_t group, index;  // the label
};
// The order here is the order on the panel. Game speed (82) has to stay at index 6, because
// kSpeedRow places the slider by that number.
constexpr std::array<OptionRow, 8> kOptionRows = {{
    {99, kSetupGroup, 99},
    {-10, kTeamSetGroup, 5},
    {-11, kTeamSetGroup, 6},
    {-12, kTeamSetGroup, 7},
    {-13, kTeamSetGroup, 13},
    {-14, kTeamSetGroup, 14},
    {82, kSetupGroup, 82},
    {94, kSetupGroup, 94},
}};

// The value words: off, on, and the minutes of peace time and autosave.
const char* option_value_text(int32_t argument, char (&number)[16]) {
    // The returned text is either a stored text or the caller's number buffer, so the buffer must
    // live until the text is drawn.
    const int32_t shown = setup_option_shown(argument);
    // A text that is not found becomes an empty string, so the drawing call is not handed null.
    auto text = [](int32_t group, int32_t index) {
        const char* t = text_resources.get_text(group, index);
        return t ? t : "";
    };
    switch (argument) {
        case -12: {
            // Each pair is a text group and index, needed because the last two choices lie in
            // another group: choice 3 is text 98 of group 79, choice 4 is text 8 of group 252. The
            // clamp keeps the lookup inside the six pairs.
            constexpr std::array<std::array<int32_t, 2>, 6> kPeace = {
                {{79, 95}, {79, 96}, {79, 97}, {79, 98}, {252, 8}, {252, 9}}};
            const auto& w = kPeace[size_t(std::clamp(shown, 0, 5))];
            return text(w[0], w[1]);
        }
        case 94:
            // The shown value is in minutes: 5, 10 and 20 have their own words, and any other
            // value shows the word for off.
            return text(79, shown == 5 ? 96 : shown == 10 ? 97 : shown == 20 ? 98 : 95);
        case 82:
            std::snprintf(number, sizeof number, "%d", shown);
            return number;
        default:
            return shown ? text(74, 13) : text(79, 95);
    }
}

void draw_option_row(int32_t argument) {
    CurrentButton& b = current_button;
    if (b.lit) draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, 8);
    const OptionRow* row = nullptr;
    for (const OptionRow& r : kOptionRows)
        if (r.argument == argument) row = &r;
    // An argument without a row in kOptionRows gets no label and no value.
    if (!row) return;
    const int32_t colour = b.lit ? kLitColour : kCaptionColour;
    text_resources.draw_text_id(row->group, row->index, b.x + 8, b.y + 7, 0, colour, FONT_NORMAL,
                                0);
    char number[16];
    text_resources.draw_string(option_value_text(argument, number), b.x + b.width - 8, b.y + 7, -1,
                               colour, FONT_NORMAL, 0);
}

// The game speed row drops a slider over its value.
constexpr int32_t kSpeedRow = 6;
// Measured from the corner of the game speed row, not of the panel.
constexpr int32_t kSliderOverRowX = 140, kSliderOverRowY = 7;

// The other players read each change of an announced option in their chat.
void announce_option(int32_t argument) {
    // An empty line means that this option is not announced, and nothing is sent.
    const std::string line = setup_option_announcement(argument);
    if (!line.empty()) announce_to_others(line.c_str());
}

// The speed slider's closing callback: the value held to its limits, then announced.
void speed_slider_closed(int32_t value) {
    // The limits come first, so that the announcement reports the value the game keeps and not one
    // outside the range.
    hold_setup_slider_values(value);
    announce_option(82);
}

void on_option_row(int32_t argument) {
    // Tested before the host check, so that a joiner can close the panel too.
    if (argument == -1000) return close_main_panel();
    if (!net_session.is_host) return;
    if (argument == 82) {
        // The slider is placed on the screen, so the panel's corner, the row's place in the panel
        // and the offset within the row are added up.
        const PanelManager& p = panel_manager;
        open_setup_slider(SETUP_SLIDER_GAME_SPEED, p.panel.x + kOptionRowX + kSliderOverRowX,
                          p.panel.y + kOptionRowY + kOptionRowStep * kSpeedRow + kSliderOverRowY);
        fx_manager.play_fx(kClickSound);
        return;
    }
    // When the option was not changed, nothing is sent, played or announced. Otherwise the
    // settings go out before the chat line that tells of them.
    if (!apply_setup_option(argument)) return;
    send_setup_settings();
    fx_manager.play_fx(kClickSound);
    announce_option(argument);
}

void draw_options_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    fill_panel_inside(x, y, width, height);
    text_resources.draw_text_id(kMenuGroup, kGameOptionsCaption, x, y + 40, width, kLitColour,
                                FONT_LARGE, 0);
}

void draw_options_ok(int32_t) {
    draw_box_button(kMenuGroup, 49, true);
}

// The argument comes from the same table entry as the row's place, so label, value and click
// cannot drift apart.
constexpr Control option_row(size_t k) {
    return panel_button(kOptionRowX, kOptionRowY + kOptionRowStep * int32_t(k), 350, 30,
                        on_option_row, kOptionRows[k].argument, draw_option_row);
}

std::array<Control, 11> option_records = {
    control_routine(close_main_on_outside_click),
    option_row(0),
    option_row(1),
    option_row(2),
    option_row(3),
    option_row(4),
    option_row(5),
    option_row(6),
    option_row(7),
    panel_button(99, 340, 210, 27, on_option_row, -1000, draw_options_ok),
    control_end(),
};
ControlList option_list;

// ---- Random opponents ----------------------------------------------------------------------

void draw_random_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    fill_panel_inside(x, y, width, height);
    text_resources.draw_text_id(kRandomGroup, 1, x, y + 60, width, kLitColour, FONT_LARGE, 0);
    // The text block is 400 pixels wide and centred: in a panel 600 wide it would start 100 pixels
    // in.
    text_resources.draw_text_id_block(kRandomGroup, 2, x + (width - 400) / 2, y + 260, 400,
                                      kCaptionColour, FONT_NORMAL, 0);
}

void draw_random_button(int32_t n) {
    CurrentButton& b = current_button;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, b.lit ? 8 : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
    // Twelve characters hold the longest 32-bit number, a minus sign and ten digits, with the
    // closing zero.
    char text[12];
    std::snprintf(text, sizeof text, "%d", n);
    text_resources.draw_string(text, b.x, b.y + 14, b.width, b.lit ? kLitColour : kCaptionColour,
                               FONT_MEDIUM, 0);
}

void on_random_button(int32_t n) {
    // The panel closes before the host check, so the click closes it on any machine, but only the
    // host adds lords. The marks used are those from when the panel opened.
    close_main_panel();
    if (!net_session.is_host) return;
    add_random_computer_players(n, panel_marks);
}

constexpr Control random_button(int32_t n) {
    // Buttons stand 60 pixels apart, from x 95 for one opponent to x 455 for seven.
    return panel_button(95 + 60 * (n - 1), 180, 50, 50, on_random_button, n, draw_random_button);
}

std::array<Control, 9> random_records = {
    control_routine(close_main_on_outside_click),
    random_button(1),
    random_button(2),
    random_button(3),
    random_button(4),
    random_button(5),
    random_button(6),
    random_button(7),
    control_end(),
};
ControlList random_list;

// ---- Map transfer ----------------------------------------------------------------------

constexpr int32_t kNoticeGroup = 76;
constexpr int32_t kSendMapTitle = 106, kReceiveMapTitle = 107;
constexpr int32_t kSendButton = 68, kCancelButton = 3;
constexpr int32_t kTransferRowsY = 80, kTransferRowStep = 30, kBarHeight = 19;

// A progress bar: its frame and the part done, from left to right.
void draw_transfer_bar(int32_t left, int32_t top, int32_t right, int32_t done, int32_t size) {
    draw2d.draw_rect(left, top, right, top + kBarHeight - 1, colour_black);
    // With no size known yet only the frame is drawn; this also keeps the division below from
    // dividing by zero.
    if (size <= 0 || done <= 0) return;
    // The product is taken in 64 bits, since a width of 200 times 20,000,000 bytes would overflow
    // 32. From left 0 to right 101, 50 bytes of 200 fill 100 * 50 / 200 = 25 pixels. The min keeps
    // a count above the size from running past the frame.
    const int32_t filled = int32_t(int64_t(right - left - 1) * std::min(done, size) / size);
    draw2d.fill_rect(left + 1, top + 1, left + filled, top + kBarHeight - 2, colour_gold);
}

// The host's panel: a row for each machine that lacks the map, with its bar while sending.
void draw_send_map_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    const NetSession& n = net_session;
    fill_panel_inside(x, y, width, height);
    draw2d.draw_tiled_box_shaded(x, y, width, height, 0);
    text_resources.draw_text_id(kSetupGroup, kSendMapTitle, x, y + 20, width, kCaptionColour,
                                FONT_MEDIUM, 0);
    int32_t row = 0;
    // Slots start at 1 here; entry 0 of transfer_done is the one a receiver's own panel reads.
    for (int32_t s = 1; s < kSlotCount; ++s) {
        if (n.map_answers[size_t(s)] != 1) continue;
        // The row counter advances only for machines that are listed, so there are no gaps: if
        // only slots 3 and 5 lack the map, their rows are at 80 and 110 below the panel's top.
        const int32_t top = y + kTransferRowsY + kTransferRowStep * row++;
        text_resources.draw_string(n.slot_names[size_t(s)].data(), x + 20, top, 0, kCaptionColour,
                                   FONT_NORMAL, 0);
        if (n.transfer_state == 1)
            draw_transfer_bar(x + width / 2, top, x + width - 20, n.transfer_done[size_t(s)],
                              n.transfer_size);
    }
}

// A receiver's panel: one bar of the bytes arrived.
void draw_receive_map_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    const NetSession& n = net_session;
    fill_panel_inside(x, y, width, height);
    draw2d.draw_tiled_box_shaded(x, y, width, height, 0);
    text_resources.draw_text_id(kSetupGroup, kReceiveMapTitle, x, y + 20, width, kCaptionColour,
                                FONT_MEDIUM, 0);
    draw_transfer_bar(x + width / 4, y + 90, x + 3 * width / 4, n.transfer_done[0],
                      n.transfer_size);
}

// Serves the host's and the receiver's panel alike. Sending starts only from state 0, with the
// entry selected in the map list at that moment, while cancelling is accepted in any state.
void on_send_map_button(int32_t argument) {
    if (argument == kSendButton && net_session.transfer_state == 0)
        start_map_send(map_list.selected_entry());
    if (argument == kCancelButton) cancel_map_transfer();
}

void draw_send_map_button(int32_t argument) {
    // Sending cannot start twice.
    if (argument == kSendButton && net_session.transfer_state != 0) {
        // Returns without drawing, so the button vanishes while a transfer runs. Going on to
        // draw_box_button with enabled set would clear the disabled flag again.
        current_button.disabled = 1;
        return;
    }
    draw_box_button(kNoticeGroup, argument, true);
}

std::array<Control, 3> send_map_records = {
    panel_button(60, 290, 160, 30, on_send_map_button, kSendButton, draw_send_map_button),
    panel_button(284, 290, 160, 30, on_send_map_button, kCancelButton, draw_send_map_button),
    control_end(),
};
ControlList send_map_list;
// The receiver can only cancel, through the same handler and drawing as the host's button.
std::array<Control, 2> receive_map_records = {
    panel_button(124, 150, 160, 30, on_send_map_button, kCancelButton, draw_send_map_button),
    control_end(),
};
ControlList receive_map_list;

}  // namespace

// Draws the current button as a shaded box with a centred caption and sets its disabled flag from
// enabled, so drawing also decides whether the button can be used. A selected button looks the
// same as one under the mouse.
void draw_box_button(int32_t group, int32_t index, bool enabled, bool selected) {
    CurrentButton& b = current_button;
    // A disabled button must not stay lit for code that reads the flag after this call.
    if (!enabled) b.lit = 0;
    const int32_t level = !enabled ? 16 : b.lit || selected ? 8 : 20;
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, level);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
    const int32_t colour = !enabled ? kGreyColour : b.lit || selected ? kLitColour : kCaptionColour;
    text_resources.draw_text_id(group, index, b.x, b.y + (b.height - 16) / 2, b.width, colour,
                                FONT_SMALL, 0);
    b.disabled = enabled ? 0 : 1;
}

// The inside of a framed panel is filled, so that the view beneath does not show through its
// rows; the frame's border stays as it is drawn.
void fill_panel_inside(int32_t x, int32_t y, int32_t width, int32_t height) {
    // A panel 560 wide at x 0 is filled from 10 to 549, leaving ten pixels of frame on either
    // side.
    constexpr int32_t kBorder = 10;
    draw2d.to_map_buffer = 0;
    draw2d.fill_rect(x + kBorder, y + kBorder, x + width - 1 - kBorder, y + height - 1 - kBorder,
                     make_pixel(28, 30, 38));
}

// Unlike draw_box_button this leaves the disabled flag alone, so the caller has to set it, as
// draw_setup_chat_arrow does.
void draw_arrow_box(bool up) {
    CurrentButton& b = current_button;
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, b.lit ? 8 : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
    text_resources.draw_string(up ? "^" : "v", b.x, b.y + 3, b.width,
                               b.lit ? kLitColour : kCaptionColour, FONT_SMALL, 0);
}

// The lists are filled from their records before they are attached to the panels. The two lord
// panels share a list and a background routine, which tell the sizes apart by the number of lords
// offered.
void register_setup_panels() {
    lord_list.init(lord_records);
    team_list.init(team_records);
    option_list.init(option_records);
    random_list.init(random_records);
    send_map_list.init(send_map_records);
    receive_map_list.init(receive_map_records);
    PanelDescriptor::attach(NET_PANEL_SEND_MAP, draw_send_map_panel, send_map_list);
    PanelDescriptor::attach(NET_PANEL_TRANSFER_PROGRESS, draw_receive_map_panel, receive_map_list);
    PanelDescriptor::attach(PANEL_ADD_COMPUTER_PLAYER, draw_lord_panel, lord_list);
    PanelDescriptor::attach(PANEL_ADD_COMPUTER_PLAYER_LARGE, draw_lord_panel, lord_list);
    PanelDescriptor::attach(PANEL_TEAMS, draw_teams_panel, team_list);
    PanelDescriptor::attach(PANEL_GAME_SETUP_OPTIONS, draw_options_panel, option_list);
    PanelDescriptor::attach(PANEL_RANDOM_OPPONENTS, draw_random_panel, random_list);
}

void open_lord_panel(const std::array<int32_t, 8>& position_marks_x) {
    // Copied, so the caller's array need not outlive the call; on_lord_button uses the copy for
    // each lord added.
    panel_marks = position_marks_x;
    hovered_lord = 0;
    // The same limit as in draw_lord_panel, so that the panel's size and its background picture
    // agree.
    const int32_t id = offered_lords() > kSmallLordPanelLords ? PANEL_ADD_COMPUTER_PLAYER_LARGE
                                                              : PANEL_ADD_COMPUTER_PLAYER;
    panel_manager.open_panel_at(id, display.origin_x + kLordPanelX, display.origin_y + kLordPanelY);
}

// Keeps an open lord panel at the right size when the number of offered lords passes eight in
// either direction.
void fit_lord_panel_to_offer() {
    const int32_t open = panel_manager.open_id;
    const bool large = offered_lords() > kSmallLordPanelLords;
    // Goes on only if the wrong size is open. With nine lords offered, an open small panel is
    // replaced by the large one; the large one, another panel or none is left as it is.
    if (open != (large ? PANEL_ADD_COMPUTER_PLAYER : PANEL_ADD_COMPUTER_PLAYER_LARGE)) return;
    hovered_lord = 0;
    panel_manager.open_panel_at(large ? PANEL_ADD_COMPUTER_PLAYER_LARGE : PANEL_ADD_COMPUTER_PLAYER,
                                display.origin_x + kLordPanelX, display.origin_y + kLordPanelY);
}

void open_teams_panel() {
    if (panel_manager.open_id == PANEL_ADD_COMPUTER_PLAYER ||
        panel_manager.open_id == PANEL_ADD_COMPUTER_PLAYER_LARGE)
        panel_manager.open_panel(-1, true);
    // Taken before normalize_teams below, so that button 101 brings back the table exactly as it
    // was found.
    team_backup = net_session.slot_teams;
    selected_team_row = 0;
    teams_speech = {};
    panel_manager.open_panel(PANEL_TEAMS, false);
    // Comes after the panel is opened, just as on_team_button closes the panel before normalising:
    // the table sent to the joiners has to match whether the panel is open.
    net_session.normalize_teams();
}

void open_options_panel() {
    panel_manager.open_panel(PANEL_GAME_SETUP_OPTIONS, false);
}

void open_random_opponents_panel(const std::array<int32_t, 8>& position_marks_x) {
    panel_marks = position_marks_x;
    panel_manager.open_panel(PANEL_RANDOM_OPPONENTS, false);
}

// The slider is given the address of the option itself, which belongs to the global setup_options
// and so outlives it. Hill points are only held to their limits on closing, while the speed is
// also announced. Any value of which other than the hill points one opens the speed slider.
void open_setup_slider(int32_t which, int32_t x, int32_t y) {
    SetupOptions& o = setup_options;
    if (which == SETUP_SLIDER_HILL_POINTS)
        setup_dropdown_slider(kMinHillPoints, kMaxHillPoints, o.hill_points, &o.hill_points,
                              hold_setup_slider_values);
    else
        setup_dropdown_slider(kMinGameSpeed, kMaxGameSpeed, o.game_speed_choice,
                              &o.game_speed_choice, speed_slider_closed);
    open_dropdown_slider_at(x, y);
}

bool teams_panel_open() {
    return panel_manager.open_id == PANEL_TEAMS;
}

// Opens or closes the teams panel to match the state passed in. A joiner who is not in the set-up
// view ignores it.
void follow_host_teams_panel(bool shown) {
    if (!net_session.is_host && screen_manager.current_view != VIEW_GAME_SETUP) return;
    // Opens only when no other panel is up, so a panel the player is using is not replaced. No
    // backup of the teams is taken, since only the host can restore them.
    if (shown && panel_manager.open_id <= 0) {
        selected_team_row = 0;
        // normalize_teams is not called here, unlike in open_teams_panel: this path only shows the
        // panel.
        panel_manager.open_panel(PANEL_TEAMS, false);
    } else if (!shown && teams_panel_open()) {
        close_main_panel();
    }
}

// True for the lord and teams panels, the same three ids that setup_covered_by_popup leaves out.
bool setup_side_panel_open() {
    const int32_t id = panel_manager.open_id;
    return id == PANEL_ADD_COMPUTER_PLAYER || id == PANEL_ADD_COMPUTER_PLAYER_LARGE ||
           id == PANEL_TEAMS;
}

// True for any open panel other than the lord and teams panels; an id of 0 or below means that
// none is open. setup_chat_shown relies on it, so the chat stays in use beside those panels and is
// hidden under the others, such as the options.
bool setup_covered_by_popup() {
    const int32_t id = panel_manager.open_id;
    return id > 0 && id != PANEL_ADD_COMPUTER_PLAYER && id != PANEL_ADD_COMPUTER_PLAYER_LARGE &&
           id != PANEL_TEAMS;
}
