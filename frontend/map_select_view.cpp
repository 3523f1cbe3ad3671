/*
 * Runs the screen where the player picks a single map or scenario, looks at its preview and
 * description, and starts it. Registration ties three callbacks (enter, redraw, run) and a control
 * table to the view; the controls' draw functions paint rows and buttons, and their click
 * functions change map_list or leave the view. Entering only asks for a list rebuild, and the next
 * run carries it out before drawing. The selection in map_list decides what the preview shows and
 * whether the start button works. While a front-end fade is running, the click handlers do
 * nothing.
 */
#include "frontend/map_select_view.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/front_end_menus.h"
#include "frontend/front_end_state.h"
#include "frontend/game_start.h"
#include "frontend/map_lists.h"
#include "frontend/map_preview.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "ui/controls.h"
#include "ui/interface_services.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "ui/view.h"
#include "ui/view_lists.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kLitColour = 0xCCFAFF;
constexpr int32_t kCaptionColour = 0xC2F0EB;
constexpr int32_t kGreyColour = 0x7F7F7F;
constexpr int32_t kNoticeColour = 0xFFD0A0;  // why a map cannot be played
constexpr int32_t kMenuGroup = 74, kMenuCaptionGroup = 250, kSetupGroup = 79;
constexpr int32_t kCaptionBack = 8, kCaptionStart = 87;
constexpr int32_t kIconFile = 46, kMarkFrame = 124, kNoMarkFrame = 727;
// Both edges follow from the rows: 13 rows of 20 from y 274 end at 534, and a width of 500 from x
// 140 ends at 640.
constexpr int32_t kListBottom = 534, kListRight = 640;
constexpr int32_t kDescriptionX = 520, kDescriptionWidth = 260, kDescriptionHeight = 204;
constexpr int32_t kDescriptionStep = 14;
constexpr int32_t kSlowSwitchMs = 10000;
constexpr int32_t kEditedField = 4;

View map_select_view;
// Set on first entry and cleared by the run function when it rebuilds the list.
bool rebuild_pending;
int32_t description_scroll;  // pixels

// The constants here are positions in the 800x600 layout, so drawing by them must add the display
// origin. The button functions use current_button's position as it is.
int32_t layout_x(int32_t x) {
    return display.origin_x + x;
}
int32_t layout_y(int32_t y) {
    return display.origin_y + y;
}

bool fading() {
    return front_end_state.fade_direction != 0;
}

void enter_map_select_view() {
    MapList& m = map_list;
    FrontEndState& f = front_end_state;
    // Forgetting the last click keeps one made before this entry from counting as the first half
    // of a double click.
    m.click_row = -1;
    m.click_time = 0;
    net_session.net_mode = NET_MODE_SINGLE;
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    // First entry resets the sort state, selection, preview picture and description, and leaves
    // the list to the pending rebuild. A later entry keeps the list and only selects its row
    // again, which reads that map's header back for the preview; false means this is no click.
    if (f.first_entry) {
        f.first_entry = 0;
        m.date_sort_state = 0;
        net_session.is_host = 1;
        net_session.local_slot = 1;
        m.selected = -1;
        minimap_thumbnail.picture.fill(0);
        map_header.preview_description.fill(0);
        rebuild_pending = true;
        siege_troop_budget.second_side = 0;
        siege_troop_budget.working.points = 0;
    } else if (m.selected >= 0) {
        select_map_row(m.selected, 0, false);
    }
    start_front_fade(-3, interface_now());
    // With the count back at 0, the background loaded next becomes picture 0, the one
    // run_map_select_view draws. List kinds 2 and 3 get the combat background, 0 and 1 the
    // economics one.
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx(m.list_kind > 1 ? "frontend_combat2.tgx" : "frontend_economics2.tgx");
    sprite_bank.load_tgx("kvr_back.tgx");
    set_front_layout_origin();
    edit_boxes.begin_edit(kEditedField);
    world_map.reset_world();
    description_scroll = 0;
}

void redraw_map_select_view() {
    clear_screen();
    draw_menu_border();
    set_front_layout_origin();
}

// The shade strength follows the fade: level 0 gives 16 and level 8 gives 20. The outline has no
// strength to vary, so callers ask for it only when no fade is running. to_map_buffer stays 0
// afterwards.
void shade(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool outline) {
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(layout_x(x1), layout_y(y1), layout_x(x2), layout_y(y2),
                      16 + front_end_state.fade_level / 2);
    if (outline)
        draw2d.draw_rect(layout_x(x1), layout_y(y1), layout_x(x2), layout_y(y2), colour_black);
}

// Needs a selection: without one the entry asked about is -1, so each caller tests
// map_list.selected first.
bool selected_map_refused() {
    return map_list.refused(map_list.selected_entry());
}

// Where the description would be: why the selected map cannot be played.
void draw_refusal() {
    const int32_t entry = map_list.selected_entry();
    const std::string why = std::string(map_list.entry_name(entry)) +
                            " cannot be played: " + map_list.refusal(entry) + ".";
    shade(kDescriptionX - 6, kMapSelectPreviewY - 8, kDescriptionX + kDescriptionWidth + 6,
          kMapSelectPreviewY + kDescriptionHeight + 8, !fading());
    text_resources.draw_text_block(why.c_str(), layout_x(kDescriptionX),
                                   layout_y(kMapSelectPreviewY), kDescriptionWidth, kNoticeColour,
                                   FONT_SMALL, 0);
}

void draw_preview_and_description() {
    if (map_list.selected < 0) return;
    // A refused map gets its reason in place of both the preview and the description, so header
    // values are not shown for it.
    if (selected_map_refused()) return draw_refusal();
    const int32_t x = layout_x(kMapSelectPreviewX), y = layout_y(kMapSelectPreviewY);
    shade(kMapSelectPreviewX - 8, kMapSelectPreviewY - 8, kMapSelectPreviewX + kPreviewSide + 7,
          kMapSelectPreviewY + kPreviewSide + 7, !fading());
    draw_map_preview(x, y);
    const PreviewMarks marks = previewed_start_marks();
    for (int32_t p = 0; p < kPreviewMarks; ++p) {
        const PreviewMark& at = marks[size_t(p)];
        // A missing keep has both coordinates at -1, so testing x is enough.
        if (at.x < 0) continue;
        // The black square reaches one pixel further on each side than the gold one, which leaves
        // a dark border that shows up against the map's colours.
        draw2d.fill_rect(x + at.x - 4, y + at.y - 4, x + at.x + 4, y + at.y + 4, colour_black);
        draw2d.fill_rect(x + at.x - 3, y + at.y - 3, x + at.x + 3, y + at.y + 3, colour_gold);
    }
    shade(kDescriptionX - 6, kMapSelectPreviewY - 8, kDescriptionX + kDescriptionWidth + 6,
          kMapSelectPreviewY + kDescriptionHeight + 8, !fading());
    // Scrolling moves the text's top edge up by the scrolled pixels, so two steps down draw it 28
    // pixels higher.
    text_resources.draw_text_block(map_header.preview_description.data(), layout_x(kDescriptionX),
                                   layout_y(kMapSelectPreviewY) - description_scroll,
                                   kDescriptionWidth, kCaptionColour, FONT_SMALL, 0);
}

void run_map_select_view() {
    draw_centred_picture(0);
    step_front_fade(interface_now());
    // The rebuild comes before the drawing, so the same frame already shows the new list and its
    // selected map.
    if (rebuild_pending) {
        rebuild_pending = false;
        rebuild_map_select_list();
        description_scroll = 0;
    }
    const int32_t left = map_list.list_kind == 2 ? 280 : kMapSelectRow.x;
    shade(left, 253, kListRight, kListBottom, !fading());
    draw_preview_and_description();
}

void leave_for_menu() {
    // The lists reached from the builder menu go back there; the others to the main menu.
    bool builder_menu = false;
    // The builder menu counts only when its view has a non-zero frame. List kind 0 goes to the
    // main menu whatever is found here.
    for (const View* v = view_list; v; v = v->next)
        builder_menu = builder_menu || (v->id == VIEW_BUILDER_MENU && v->frame);
    const bool to_builder = map_list.list_kind != 0 && builder_menu;
    screen_manager.switch_screen(to_builder ? VIEW_BUILDER_MENU : VIEW_MAIN_MENU, kSlowSwitchMs);
    start_front_fade(1, interface_now());
    mouse.clear_clicks();
}

void start_selected_map() {
    MapList& m = map_list;
    // Tested here as well as in the start button's drawing, because a double click on a row
    // arrives without going through that button.
    if (m.selected < 0 || selected_map_refused()) return;
    // List kinds 0 and 3 are played at difficulty 1; kinds 1 and 2 keep the difficulty already
    // set. This must be done before the game start below.
    if (m.list_kind == 0 || m.list_kind == 3) players.game_state.difficulty = 1;
    // A map that cannot be read stays in the list, greyed, with its reason beside it.
    start_map_list_game(0);
}

void on_map_select_button(int32_t argument) {
    if (fading()) return;
    // The back button sends 2 and the start button 65. The codes -1000 and -1100 do the same two
    // things, though no control in this view's table carries them.
    switch (argument) {
        case 2:
        case -1000:
            return leave_for_menu();
        case 65:
        case -1100:
            return start_selected_map();
        case -10:
        case -11:
            // The selection is counted from the first visible row, so a scroll can put another map
            // under it. Selecting the row again reads that map's header, and false keeps the
            // scroll from counting as a click on the row.
            if (scroll_map_list(argument == -10 ? -1 : 1, kMapSelectRows) && map_list.selected >= 0)
                select_map_row(map_list.selected, 0, false);
            return;
        case -100:
            // Stops at the top of the text: from 14 it goes to 0, and from 0 it stays there.
            description_scroll = std::max(0, description_scroll - kDescriptionStep);
            return;
        case -101:
            description_scroll += kDescriptionStep;
            return;
        default:
            return;
    }
}

void draw_map_select_button(int32_t argument) {
    CurrentButton& b = current_button;
    // Only the start button can be greyed. The selection is tested first, as selected_map_refused
    // needs one.
    const bool enabled = argument != 65 || (map_list.selected >= 0 && !selected_map_refused());
    if (!enabled) b.lit = 0;
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1,
                      !enabled ? 16
                      : b.lit  ? 8
                               : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
    const int32_t colour = !enabled ? kGreyColour : b.lit ? kLitColour : kCaptionColour;
    const bool start = argument == 65;
    text_resources.draw_text_id(start ? kSetupGroup : kMenuCaptionGroup,
                                start ? kCaptionStart : kCaptionBack, b.x, b.y + 12, b.width,
                                colour, FONT_MEDIUM, 0);
    // Drawing is what turns the button on or off, so its state follows the selection with each
    // draw.
    b.disabled = enabled ? 0 : 1;
}

void on_map_select_row(int32_t row) {
    if (fading()) return;
    // A single click selects the row and reads its header; the second click of a double click also
    // starts the map. The scroll then returns to 0 so that a newly chosen description is read from
    // its top.
    if (select_map_row(row, interface_now(), true)) start_selected_map();
    description_scroll = 0;
}

void draw_map_select_row(int32_t row) {
    const MapList& m = map_list;
    const int32_t entry = m.entry_of_row(row);
    // Rows past the end of a short list have no entry and stay blank.
    if (entry < 0) return;
    const CurrentButton& b = current_button;
    const bool selected = row == m.selected;
    if (selected || b.lit)
        draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, selected ? 4 : 12);
    // Refusal is tested first, so a map that cannot be played stays grey even when selected or
    // under the mouse.
    const int32_t colour = m.refused(entry)    ? kGreyColour
                           : selected || b.lit ? kLitColour
                                               : kCaptionColour;
    int32_t name_x = b.x + 8, name_width = 370;
    // Every list kind but 0 has a mark icon in front of the name, which moves the name from 8 to
    // 29 pixels in. Marks and dates are looked up by name table entry, not by row, so sorting does
    // not disturb them.
    if (m.list_kind != 0) {
        const int32_t kept = sprite_bank.draw_target;
        sprite_bank.draw_target = 0;
        if (m.marks[size_t(entry)])
            sprite_bank.draw_image(kIconFile, kMarkFrame, b.x + 1, b.y);
        else
            sprite_bank.draw_image(kIconFile, kNoMarkFrame, b.x + 6, b.y);
        sprite_bank.draw_target = kept;
        name_x = b.x + 29;
        name_width = m.list_kind == 2 ? 230 : 370;
    }
    (void)name_width;  // names are short enough for their column
    text_resources.draw_string(m.entry_name(entry), name_x, b.y + 3, 0, colour, FONT_SMALL, 0);
    // The date starts at 140 + 308 = 448, right under its heading's text at 440 + 8.
    text_resources.draw_string(format_map_date(m.dates[size_t(entry)]).c_str(), b.x + 308, b.y + 3,
                               0, colour, FONT_SMALL, 0);
}

void on_map_select_heading(int32_t column) {
    if (fading()) return;
    on_map_list_sort_button(column);
}

void draw_map_select_heading(int32_t column) {
    const CurrentButton& b = current_button;
    if (column == 2) return;
    text_resources.draw_text_id(kMenuGroup, column == 0 ? 27 : 28, b.x + 8, b.y + 3, 0,
                                b.lit ? kLitColour : kCaptionColour, FONT_SMALL, 0);
}

constexpr Control select_button(const LayoutRect& r, int32_t argument) {
    return control_record(CONTROL_BUTTON, r.x, r.y, r.width, r.height, on_map_select_button,
                          argument, draw_map_select_button, 0, DRAW_KIND_PLAIN);
}
// Row k sits at y 274 + 20k, so row 12 is at 514, level with the lower arrow.
constexpr Control select_row(int32_t k) {
    return control_record(CONTROL_BUTTON, kMapSelectRow.x, kMapSelectRow.y + 20 * k,
                          kMapSelectRow.width, kMapSelectRow.height, on_map_select_row, k,
                          draw_map_select_row, 0, DRAW_KIND_PLAIN);
}
constexpr Control heading(int32_t x, int32_t w, int32_t column) {
    return control_record(CONTROL_BUTTON, x, 253, w, 20, on_map_select_heading, column,
                          draw_map_select_heading, 0, DRAW_KIND_PLAIN);
}
constexpr Control arrow(int32_t y, int32_t argument) {
    return control_record(CONTROL_BUTTON, 641, y, 20, 20, on_map_select_button, argument, nullptr,
                          0, DRAW_KIND_NONE);
}

// The 13 rows must agree with kMapSelectRows, which the scrolling uses as the number of visible
// rows. A new control also needs a larger array size, with the end record kept last.
std::array<Control, 22> map_select_records = {
    select_button(kMapSelectBack, 2),
    select_button(kMapSelectStart, 65),
    select_row(0),
    select_row(1),
    select_row(2),
    select_row(3),
    select_row(4),
    select_row(5),
    select_row(6),
    select_row(7),
    select_row(8),
    select_row(9),
    select_row(10),
    select_row(11),
    select_row(12),
    heading(140, 300, 0),
    heading(440, 200, 1),
    arrow(253, -10),
    arrow(514, -11),
    control_record(CONTROL_BUTTON, 780, 22, 20, 20, on_map_select_button, -100, nullptr, 0,
                   DRAW_KIND_NONE),
    control_record(CONTROL_BUTTON, 780, 206, 20, 20, on_map_select_button, -101, nullptr, 0,
                   DRAW_KIND_NONE),
    control_end(),
};
ControlList map_select_list;

}  // namespace

void register_map_select_view() {
    View::register_view(map_select_view, VIEW_MAP_SELECT, enter_map_select_view,
                        redraw_map_select_view, run_map_select_view);
    // The list is filled from the records before it is attached to the view.
    map_select_list.init(map_select_records);
    set_view_list(VIEW_MAP_SELECT, map_select_list);
}
