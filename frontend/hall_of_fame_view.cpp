/*
 * Shows the stored results eight rows at a time, with sorting, filtering, scrolling, a way into a
 * record's statistics and deletion behind a confirm panel. Row numbers pass through scroll_top and
 * the visible index list to reach a record, so that list must be rebuilt after each change of
 * sort, filter or records. Clicks and drawing share one set of button arguments. Each frame draws
 * from the hover_button the buttons left behind, then clears it for them to set again.
 */
#include "frontend/hall_of_fame_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/files/map_titles.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/end_game_views.h"
#include "frontend/front_end_menus.h"
#include "frontend/setup_rules.h"
#include "ui/controls.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"

HallOfFameView hall_of_fame_view;

namespace {

constexpr int32_t kLitColour = 0xCCFAFF, kCaptionColour = 0xC2F0EB;
constexpr int32_t kTitleGroup = 240, kLabelGroup = 255, kTrailTitleGroup = 245, kMonthGroup = 1;
// Rows are 47 apart and 44 high, which leaves a gap of 3 between their buttons.
constexpr int32_t kRows = 8, kRowStep = 47, kFirstRowY = 133, kRowHeight = 44;
constexpr int32_t kIconFile = 46, kBarFrame = 728, kLitBarFrame = 749, kDeathFrame = 665;
constexpr int32_t kBadgeFrame = 719, kArabianBadge = 718, kEuropeanBadge = 717;
constexpr int32_t kMarkerFile = 156, kWonFrame = 139;
constexpr int32_t kUpArrow = 85, kDownArrow = 81;
// Button arguments share one number space with the row numbers 0..7, so their ranges must stay
// apart: sort columns 20..23, filters 30 and 31, deletes 40..47, back 11, scrolling -10 and -11.
constexpr int32_t kBack = 11, kFilterTrail = 30, kFilterSkirmish = 31, kDeleteBase = 40;
constexpr int32_t kMenuGroup = 74, kMenuCaptionGroup = 250, kBackCaption = 8;
// kDeleteYes equals a sort button's argument (20 + 2), which does no harm because the confirm
// panel has its own list and handler.
constexpr int32_t kSortBase = 20, kScrollUp = -10, kScrollDown = -11, kDeleteYes = 22;

View hall_view;

const char* trail_title(int32_t kind) {
    return text_resources.get_text(kTrailTitleGroup, kind);
}

int32_t max_scroll() {
    // With 12 visible records the last scroll position is 4, showing indices 4..11; with 8 or
    // fewer the list stays at 0.
    return std::max(0, hall_of_fame_view.visible_count - kRows);
}

// The record shown in a screen row, or null for a row past the end of the list. Drawing, clicking
// and deleting all go through this test, so empty rows do nothing. The pointer is into the stored
// list, and an insertion or removal there puts other contents behind it.
const HallOfFameRecord* row_record(int32_t row) {
    const HallOfFameView& v = hall_of_fame_view;
    const int32_t i = v.scroll_top + row;
    if (row < 0 || row >= kRows || i >= v.visible_count) return nullptr;
    return &hall_of_fame.records[size_t(v.visible[size_t(i)])];
}

void draw_record_name(const HallOfFameRecord& r, int32_t x, int32_t y) {
    std::string name;
    // A trail record shows its mission title in quotes; a skirmish shows the built-in map's title
    // if there is one, else the stored map name.
    if (r.kind != 0) {
        const char* title = trail_title(r.kind);
        name = std::string("\"") + (title ? title : "") + "\"";
    } else {
        int32_t number = 0;
        const char* title = built_in_map_title(r.map_name.data(), number);
        name = title ? title : r.map_name.data();
    }
    text_resources.draw_string_clipped(name.c_str(), x + 78, y + 4, 145, kLitColour, FONT_SMALL);
    // The dots begin where the name's space ends: x + 78 plus 145 is x + 223.
    if (text_resources.text_width(name.c_str(), FONT_SMALL) > 160)
        text_resources.draw_string("...", x + 223, y + 4, 0, kLitColour, FONT_SMALL, 0);
    // The month comes from the file, so it is held to 1..12 before it becomes a text index 0..11.
    const char* month = text_resources.get_text(kMonthGroup, std::clamp(r.month, 1, 12) - 1);
    char date[64], time[32];
    std::snprintf(date, sizeof date, "%d %s %d", r.day, month ? month : "", r.year);
    text_resources.draw_string(date, x + 78, y + 24, 0, kCaptionColour, FONT_TINY, 0);
    const int32_t hours = r.minutes / 60, minutes = r.minutes % 60;
    // Pads the minutes by hand: 125 minutes is 2 hours and 5 minutes, shown as "2:05".
    std::snprintf(time, sizeof time, minutes < 10 ? "%d:0%d" : "%d:%d", hours, minutes);
    text_resources.draw_string(time, x + 198, y + 24, 0, kCaptionColour, FONT_TINY, 0);
}

void draw_record_players(const HallOfFameRecord& r, int32_t x, int32_t y) {
    for (const RecordPicture& p : record_player_pictures(r, x, y))
        sprite_bank.draw_image(kIconFile, p.frame, p.x, p.y);
}

void draw_record_row(int32_t row) {
    const int32_t x = display.origin_x + 16, y = display.origin_y + kFirstRowY + kRowStep * row;
    const bool lit = hall_of_fame_view.hover_button == row;
    // The bar is drawn for empty rows too, in two alternating frames by row parity.
    sprite_bank.draw_image(kIconFile, (lit ? kLitBarFrame : kBarFrame) + row % 2, x + 14, y);
    const HallOfFameRecord* r = row_record(row);
    if (!r) return;
    char number[16];
    // The number is the place in the list as now sorted and filtered, not the record's rank by
    // score.
    std::snprintf(number, sizeof number, "%d", hall_of_fame_view.scroll_top + row + 1);
    text_resources.draw_string(number, x + 15, y + 12, 60, kLitColour, FONT_NORMAL, 0);
    draw_record_name(*r, x, y);
    sprite_bank.draw_image(kIconFile, kBadgeFrame, x + 249, y + 4);
    sprite_bank.draw_image(kIconFile, r->side == 1 ? kArabianBadge : kEuropeanBadge, x + 249,
                           y + 4);
    draw_record_players(*r, x, y);
    if (r->won[1])
        sprite_bank.draw_image(kMarkerFile, kWonFrame, x + 657 - 16, y + 8);
    else
        sprite_bank.draw_image(kIconFile, kDeathFrame, x + 659 - 16, y + 8);
    std::snprintf(number, sizeof number, "%d", r->score);
    text_resources.draw_string(number, x + 679 - 16, y + 12, 0, kLitColour, FONT_NORMAL, 0);
}

const char* column_word(int32_t column) {
    // The label texts are not in column order: columns 1, 2, 3 and 4 use texts 2, 3, 5 and 4.
    const int32_t index = column == 2 ? 3 : column == 3 ? 5 : column == 4 ? 4 : 2;
    return text_resources.get_text(kLabelGroup, index);
}

void draw_sorting_line() {
    const HallOfFameView& v = hall_of_fame_view;
    std::string line;
    auto text = [](int32_t i) {
        const char* t = text_resources.get_text(kLabelGroup, i);
        return std::string(t ? t : "");
    };
    // Hovering a button describes what it would do; otherwise the line names the current sort. The
    // range ends at 29, just short of the first filter button.
    if (v.hover_button >= kSortBase && v.hover_button < kSortBase + 10) {
        line = text(1) + " " + column_word(v.hover_button - kSortBase + 1);
    } else if (v.hover_button == kFilterTrail || v.hover_button == kFilterSkirmish) {
        const int32_t f = v.hover_button == kFilterTrail ? HOF_FILTER_TRAIL : HOF_FILTER_SKIRMISH;
        // The extra word comes first when the hovered filter is already on, since a click would
        // then turn it off.
        line = (v.filter == f ? text(12) + " " : "") + text(v.hover_button == kFilterTrail ? 8 : 9);
    } else {
        line = text(0) + " " + column_word(v.sort_column);
    }
    text_resources.draw_string(line.c_str(), display.origin_x + 250, display.origin_y + 100, 0,
                               kCaptionColour, FONT_NORMAL, 0);
}

void draw_counts() {
    const HallOfFameView& v = hall_of_fame_view;
    const int32_t x = display.origin_x + 175, y = display.origin_y + 550;
    if (v.visible_count == 0) {
        text_resources.draw_text_id(kLabelGroup, 10, x, y, 0, kCaptionColour, FONT_NORMAL, 0);
        return;
    }
    const char* label = text_resources.get_text(kLabelGroup, 11);
    char line[96];
    std::snprintf(line, sizeof line, "%s: %d", label ? label : "", v.visible_count);
    text_resources.draw_string(line, x, y, 0, kCaptionColour, FONT_NORMAL, 0);
}

void enter_hall_of_fame_view() {
    // Rebuilt on each entry, because records may have been added and the filter may have changed
    // since the last visit.
    build_hall_of_fame_view();
    hall_of_fame_view.hover_button = -1;
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("frontend_combat3.tgx");
    sprite_bank.load_tgx("kvr_back.tgx");
    set_front_layout_origin();
}

void redraw_hall_of_fame_view() {
    clear_screen();
    draw_menu_border();
    set_front_layout_origin();
}

void run_hall_of_fame_view() {
    draw_centred_picture(0);
    const int32_t ox = display.origin_x, oy = display.origin_y;
    draw2d.to_map_buffer = 0;
    // The target is shared by all sprite drawing, so it is put back once the view is drawn.
    const int32_t kept_target = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;  // the front end draws on the screen surface
    draw2d.draw_tiled_box_shaded(ox + 16, oy + 12, 768, 576, 0);
    text_resources.draw_text_id(kTitleGroup, 0, ox + 16, oy + 40, 768, kLitColour, FONT_LARGE, 0);
    for (int32_t row = 0; row < kRows; ++row)
        draw_record_row(row);
    // The hint appears under a hovered row that really holds a record.
    if (hall_of_fame_view.hover_button >= 0 && hall_of_fame_view.hover_button < kRows &&
        row_record(hall_of_fame_view.hover_button))
        text_resources.draw_text_id_block(kTitleGroup, 5, ox + 450, oy + 522, 300, kCaptionColour,
                                          FONT_TINY, 0);
    draw_counts();
    draw_sorting_line();
    sprite_bank.draw_target = kept_target;
    hall_of_fame_view.hover_button = -1;  // the buttons under the mouse set it again
}

void draw_hall_of_fame_button(int32_t argument) {
    CurrentButton& b = current_button;
    // Set before the early returns below, so that rows, which draw nothing here, still report the
    // mouse.
    if (b.lit) hall_of_fame_view.hover_button = argument;
    if (argument >= 0 && argument < kRows) return;  // the rows draw themselves
    if (argument >= kDeleteBase && argument < kDeleteBase + kRows) {
        // Worked out afresh at each draw, since scrolling, filtering or deleting can empty a row.
        b.disabled = row_record(argument - kDeleteBase) ? 0 : 1;
        if (!b.disabled)
            text_resources.draw_string("x", b.x, b.y + 2, b.width,
                                       b.lit ? kLitColour : kCaptionColour, FONT_SMALL, 0);
        return;
    }
    if (argument == kScrollUp || argument == kScrollDown) {
        const int32_t frame = argument == kScrollUp ? kUpArrow : kDownArrow;
        const int32_t kept_target = sprite_bank.draw_target;
        sprite_bank.draw_target = 0;
        sprite_bank.draw_image(kMarkerFile, frame + (b.lit ? 1 : 0), b.x, b.y);
        sprite_bank.draw_target = kept_target;
        return;
    }
    draw2d.to_map_buffer = 0;
    const bool on =
        (argument == kFilterTrail && hall_of_fame_view.filter == HOF_FILTER_TRAIL) ||
        (argument == kFilterSkirmish && hall_of_fame_view.filter == HOF_FILTER_SKIRMISH) ||
        argument - kSortBase + 1 == hall_of_fame_view.sort_column;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, b.lit ? 6 : on ? 10 : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1,
                     on ? colour_white : colour_black);
    std::string caption;
    const char* word = argument == kBack ? text_resources.get_text(kMenuCaptionGroup, kBackCaption)
                       : argument == kFilterTrail    ? "T"
                       : argument == kFilterSkirmish ? "S"
                                                     : column_word(argument - kSortBase + 1);
    caption = word ? word : "";
    text_resources.draw_string(caption.c_str(), b.x, b.y + 5, b.width,
                               b.lit ? kLitColour : kCaptionColour, FONT_SMALL, 0);
}

constexpr Control hall_button(int32_t x, int32_t y, int32_t w, int32_t h, int32_t argument) {
    return control_record(CONTROL_BUTTON, x, y, w, h, on_hall_of_fame_click, argument,
                          draw_hall_of_fame_button, 0, DRAW_KIND_PLAIN);
}

// The table of clickable areas: a wide button and a small delete button for each row, then the
// single buttons. It uses 26 of the 32 entries including the end record, so a new button must go
// before control_end() and the array must grow once the spare entries are used up.
std::array<Control, 32> hall_records = [] {
    std::array<Control, 32> r{};
    size_t n = 0;
    for (int32_t row = 0; row < kRows; ++row) {
        // Starts at x 30 to match the bar, which is drawn at 16 + 14 from the origin, and ends at
        // 730, clear of the delete button at 740.
        r[n++] = hall_button(30, kFirstRowY + kRowStep * row, 700, kRowHeight, row);
        r[n++] = hall_button(740, kFirstRowY + kRowStep * row + 12, 20, 20, kDeleteBase + row);
    }
    // Sort by file order (score), name, play time, date; the two filters; scrolling; back.
    r[n++] = hall_button(40, 70, 90, 24, kSortBase + 0);
    r[n++] = hall_button(135, 70, 90, 24, kSortBase + 1);
    r[n++] = hall_button(230, 70, 90, 24, kSortBase + 2);
    r[n++] = hall_button(325, 70, 90, 24, kSortBase + 3);
    r[n++] = hall_button(600, 70, 40, 24, kFilterTrail);
    r[n++] = hall_button(645, 70, 40, 24, kFilterSkirmish);
    r[n++] = hall_button(760, 133, 20, 20, kScrollUp);
    // Comes to y 133 + 376 - 24 = 485, beside the last row.
    r[n++] = hall_button(760, 133 + kRowStep * kRows - 24, 20, 20, kScrollDown);
    r[n++] = hall_button(40, 540, 120, 30, kBack);
    r[n++] = control_end();
    return r;
}();
ControlList hall_list;

void draw_delete_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    draw2d.to_map_buffer = 0;
    draw2d.draw_tiled_box_shaded(x, y, width, height, 0);
    text_resources.draw_text_id_block(kLabelGroup, 13, x + 30, y + 30, width - 60, kLitColour,
                                      FONT_NORMAL, 0);
}

void on_hall_of_fame_delete_button(int32_t argument) {
    HallOfFameView& v = hall_of_fame_view;
    // pending_delete is a record index taken when the panel was opened, so it does not depend on
    // the scroll position. Removal shifts the later records down, which makes the visible indices
    // stale until the rebuild. Either answer closes the panel.
    if (argument == kDeleteYes) {
        delete_hall_of_fame_record(v.pending_delete);
        build_hall_of_fame_view();
    }
    popup_stack.close_all();
}

// Yes and no in the confirm boxes' words.
void draw_delete_button(int32_t argument) {
    draw_menu_caption_box(kMenuGroup, argument, 6);
}

std::array<Control, 3> delete_records = {
    control_record(CONTROL_BUTTON, 80, 100, 140, 30, on_hall_of_fame_delete_button, kDeleteYes,
                   draw_delete_button, 0, DRAW_KIND_PLAIN),
    control_record(CONTROL_BUTTON, 280, 100, 140, 30, on_hall_of_fame_delete_button, 23,
                   draw_delete_button, 0, DRAW_KIND_PLAIN),
    control_end(),
};
ControlList delete_list;

}  // namespace

// Goes back to the top, as the old position means nothing in another selection. It does not
// rebuild the list: the click handler and the view's entry do that afterwards.
void set_hall_of_fame_filter(int32_t filter) {
    hall_of_fame_view.filter = std::clamp(filter, 0, 2);
    hall_of_fame_view.scroll_top = 0;
}

void build_hall_of_fame_view() {
    HallOfFameView& v = hall_of_fame_view;
    if (v.sort_column < HOF_SORT_FILE || v.sort_column > HOF_SORT_DATE)
        v.sort_column = HOF_SORT_FILE;
    v.visible_count = build_hall_of_fame_order(hall_of_fame, v.filter, v.sort_column,
                                               v.sort_ascending != 0, trail_title, v.visible);
    // Must follow the new visible_count, which max_scroll reads. Deleting one of 9 records while
    // scrolled to 1 leaves 8 and brings the list back to 0.
    v.scroll_top = std::clamp(v.scroll_top, 0, max_scroll());
}

void open_hall_of_fame(int32_t from_view) {
    HallOfFameView& v = hall_of_fame_view;
    v.came_from = from_view;
    // Coming from the trail map shows trail records first, any other view the skirmishes; the
    // player can switch the filter off later.
    set_hall_of_fame_filter(from_view == VIEW_TRAIL_MAP ? HOF_FILTER_TRAIL : HOF_FILTER_SKIRMISH);
    // Column 0 means no sort is set yet. A sort chosen earlier is kept between visits, unlike the
    // filter, which is set anew at each opening.
    if (v.sort_column == 0) v.sort_column = HOF_SORT_FILE, v.sort_ascending = 1;
    screen_manager.switch_screen(VIEW_HALL_OF_FAME, 0);
}

void on_hall_of_fame_click(int32_t argument) {
    HallOfFameView& v = hall_of_fame_view;
    // While a panel is open the list behind it must not react, or the record awaiting confirmation
    // could move or be replaced.
    if (popup_stack.current != 0) return;
    if (argument >= 0 && argument < kRows) {
        // Passes the record's index in the stored list, not the row: row 2 at scroll position 5
        // means visible[7].
        if (row_record(argument)) view_statistics_again(v.visible[size_t(v.scroll_top + argument)]);
        return;
    }
    if (argument == kBack)
        return screen_manager.switch_screen(
            v.came_from == VIEW_TRAIL_MAP ? VIEW_TRAIL_MAP : VIEW_GAME_SETUP, 0);
    if (argument >= kSortBase && argument < kSortBase + 10) {
        const int32_t column = argument - kSortBase + 1;
        // A second click on the same column turns the order round; another column starts
        // ascending.
        v.sort_ascending = column == v.sort_column ? !v.sort_ascending : 1;
        v.sort_column = column;
    } else if (argument == kFilterTrail || argument == kFilterSkirmish) {
        const int32_t f = argument == kFilterTrail ? HOF_FILTER_TRAIL : HOF_FILTER_SKIRMISH;
        // Clicking the filter that is on goes back to showing all records.
        set_hall_of_fame_filter(v.filter == f ? HOF_FILTER_ALL : f);
    } else if (argument >= kDeleteBase && argument < kDeleteBase + kRows) {
        if (!row_record(argument - kDeleteBase)) return;
        // Nothing is deleted yet: the record is remembered and the panel asks first.
        v.pending_delete = v.visible[size_t(v.scroll_top + argument - kDeleteBase)];
        return popup_stack.open_popup(PANEL_HALL_OF_FAME_DELETE);
    } else if (argument == kScrollUp || argument == kScrollDown) {
        // Scrolling leaves the order as it is, so it returns without the rebuild below.
        v.scroll_top = std::clamp(v.scroll_top + (argument == kScrollUp ? -1 : 1), 0, max_scroll());
        return;
    }
    build_hall_of_fame_view();
}

void register_hall_of_fame_view() {
    View::register_view(hall_view, VIEW_HALL_OF_FAME, enter_hall_of_fame_view,
                        redraw_hall_of_fame_view, run_hall_of_fame_view);
    hall_list.init(hall_records);
    set_view_list(VIEW_HALL_OF_FAME, hall_list);
    delete_list.init(delete_records);
    PanelDescriptor::attach(PANEL_HALL_OF_FAME_DELETE, draw_delete_panel, delete_list);
}

// Lays out the player pictures of a record, grouped by team, as positions and frames for the
// caller to draw in order. Later pictures cover earlier ones, so each slot's background goes in
// first, then the lord's face, then the death mark.
std::vector<RecordPicture> record_player_pictures(const HallOfFameRecord& r, int32_t x, int32_t y) {
    std::vector<RecordPicture> pictures;
    int32_t at = x + 286;
    // Eight players stand closer together: on eight separate teams the last picture then starts at
    // x + 286 + 7 * 40 + 7 * 8 = x + 622, before the result marker at x + 641. A step of 44 would
    // put it at x + 650.
    const int32_t step = r.player_count >= 8 ? 40 : 44;
    for (int32_t team = 0; team <= 8; ++team) {
        bool any = false;
        // The count may come from a file, so it is held to the slots the arrays have.
        for (int32_t p = 1; p <= std::clamp(r.player_count, 0, 8); ++p) {
            if (r.teams[size_t(p)] != team) continue;
            pictures.push_back({kSlotBackFrame + p, at, y + 4});
            const int32_t lord = r.lords[size_t(p)];
            // Humans are stored as lord 0 and get no face, just the slot's background.
            if (lord >= 1 && lord <= kLordCount)
                pictures.push_back({kLordFaceFrame + lord, at, y + 4});
            if (r.statistics.lord_death_date[size_t(p)])
                pictures.push_back({kDeathFrame, at + 20, y + 24});
            at += step, any = true;
        }
        // Teams are set apart by 8, and empty teams take no space: with players 1 and 3 on team 1
        // and player 2 on team 2, the pictures start at x + 286, x + 330 and x + 382.
        if (any && team < 8) at += 8;
    }
    return pictures;
}
