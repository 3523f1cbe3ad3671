// The scenario editor's screen: the start date, the buttons that open its pages, and the dated
// list of the scenario's records, twenty rows at a time.
#include <algorithm>
#include <array>
#include <string>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/front_end_menus.h"
#include "frontend/scenario_editor.h"
#include "frontend/scenario_editor_drawing.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "rules/scenario_editor.h"
#include "ui/controls.h"
#include "ui/dropdown_slider.h"
#include "ui/new_map_panel.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"

namespace {

// The month group holds two runs of twelve names: rows use 0 to 11, and the start month's button
// uses 12 onwards.
constexpr int32_t kMonthGroup = 1, kShortMonths = 12;
constexpr int32_t kTitle = 2, kDateCaption = 39, kTroopsLabel = 46;
constexpr int32_t kMonthLabel = 210, kMonthsLabel = 211;
// Twenty rows of 20 pixels from y 90 end at 489, and 270 + 480 gives the right edge, 750. These
// numbers and kEventListRows have to change together.
constexpr int32_t kListX = 270, kListY = 90, kListW = 480, kRowStep = 20, kRowH = 18;
constexpr int32_t kListRight = 750, kListBottom = 489, kScrollRight = 771;
// The bar starts at 111, under the upper arrow's box, and its 358 pixels end just above the lower
// arrow at 470.
constexpr int32_t kBarX = 751, kBarY = 111, kBarW = 20, kBarH = 358, kArrowDownY = 470;
constexpr int32_t kLeastThumb = 20;
// Number entries open a little left of and below their button.
constexpr int32_t kEntryLeft = 2, kEntryBelow = 25;
constexpr int32_t kGoodsPictures = 46, kGoldFrame = 72, kGoods8Frame = 58;
constexpr int32_t kGold = 15, kGoods8 = 8;
constexpr int32_t kMaxFactor = 100, kMaxGold = 10000, kMaxGoods8 = 100;

View scenario_view;

bool siege_map() {
    return scenario_saved_state.scenario_type == SCN_TYPE_SIEGE;
}

// An open_id of -1 means that no panel is open. Drawing, scrolling and clicks all ask this, so the
// screen stays still behind a page.
bool page_open() {
    return panel_manager.open_id != -1;
}

// With 25 records the list can scroll to 5; with twenty or fewer it stays at 0, and the result is
// never negative.
int32_t max_list_top() {
    return std::max(0, scenario.event_count - kEventListRows);
}

std::string text_of(int32_t group, int32_t index) {
    const char* t = text_resources.get_text(group, index);
    return t ? t : "";
}

// "(x2 months)", "(3x1 month)": how a record repeats, as its row shows it.
std::string repeat_text(int32_t count, int32_t months) {
    // A negative count stands for endless repeats and prints no number, which gives the first form
    // above; a count of 3 every month gives the second.
    std::string s = "(";
    if (count >= 0) s += std::to_string(count);
    s += "x" + std::to_string(months) + " ";
    return s + text_of(kScenarioLabels, months == 1 ? kMonthLabel : kMonthsLabel) + ")";
}

std::string row_text(const ScenarioEvent& e) {
    // The month is clamped because an index of 12 or more would reach the second run of names, and
    // a negative one none at all.
    std::string s = text_of(kMonthGroup, std::clamp(e.month, 0, 11)) + " " + std::to_string(e.year);
    if (e.record_type == SCN_RECORD_TROOPS) {
        s += "   " + text_of(kScenarioLabels, kTroopsLabel) + " " + std::to_string(e.amount);
        if (e.arrival.repeat_interval != 0)
            s += " (x" + std::to_string(e.arrival.repeat_interval) + " " +
                 text_of(kScenarioLabels,
                         e.arrival.repeat_interval == 1 ? kMonthLabel : kMonthsLabel) +
                 ")";
    } else if (e.record_type == SCN_RECORD_EVENT) {
        // The kind is clamped before its label is looked up. The repeat follows only when there is
        // an interval and the count is not 1, as an event that happens once has nothing to repeat;
        // kEndlessRepeats is passed on as -1.
        const int32_t kind = std::clamp(e.event.kind, 0, SCN_EVENT_KIND_COUNT - 1);
        s += "   " + text_of(kScenarioLabels, event_kind_label(kind));
        if (e.event.repeat_months != 0 && e.event.repeat_count != 1)
            s += " " +
                 repeat_text(e.event.repeat_count == kEndlessRepeats ? -1 : e.event.repeat_count,
                             e.event.repeat_months);
    }
    return s;
}

// The entry writes straight into the scenario's word. The troops' total is recounted through the
// callback for each value edited this way, the start factor included.
void open_number_entry(int32_t min, int32_t max, int32_t* word, int32_t label) {
    setup_dropdown_slider(min, max, *word, word, recount_start_troops);
    open_scenario_number_entry(label, -kEntryLeft, kEntryBelow);
}

// ---- Drawing ----------------------------------------------------------------------------

void draw_list_frame() {
    // The frame lines lie one pixel outside the darkened area, at 269 and 89. The short lines at
    // 110 and 469 part the arrows' boxes from the bar between them.
    const int32_t ox = display.origin_x, oy = display.origin_y;
    draw2d.darken_rect(ox + kListX, oy + kListY, ox + kListRight, oy + kListBottom);
    const uint16_t line = scenario_frame_colour();
    draw2d.draw_line(ox + 269, oy + 89, ox + kScrollRight, oy + 89, line);
    draw2d.draw_line(ox + 269, oy + 490, ox + kScrollRight, oy + 490, line);
    for (const int32_t x : {269, kListRight, kScrollRight})
        draw2d.draw_line(ox + x, oy + 90, ox + x, oy + kListBottom, line);
    draw2d.draw_line(ox + kListRight, oy + 110, ox + kScrollRight, oy + 110, line);
    draw2d.draw_line(ox + kListRight, oy + 469, ox + kScrollRight, oy + 469, line);
}

void enter_scenario_view() {
    // The picture count goes back to 0 before loading, so the first file loaded is picture 0, the
    // one run_scenario_view draws as its background.
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("frontend_builder2.tgx");
    sprite_bank.load_tgx("kvr_back.tgx");
    set_front_layout_origin();
    // Comes before the year and the troops are read, so that the field and the total show the
    // prepared scenario.
    scenario.prepare_editor();
    edit_boxes.begin_edit(kStartYearField);
    // The field gets a copy of the year as text. Typing changes that copy, and the scenario's own
    // year follows when the screen is left.
    edit_boxes.set_text(std::to_string(scenario.start_year).c_str());
    edit_boxes.caret_to_end();
    scenario.troop_total = scenario.sum_troop_entries();
}

void redraw_scenario_view() {
    clear_screen();
    draw_menu_border();
    set_front_layout_origin();
}

void run_scenario_view() {
    // The origin is set before display.origin_x and origin_y are read, since the title, the
    // caption and the list are placed from them.
    set_front_layout_origin();
    draw2d.to_map_buffer = 0;
    draw_centred_picture(0);
    // An open page hides the title, the date caption and the list, leaving just the background
    // behind the panel.
    if (page_open()) return;
    const int32_t ox = display.origin_x, oy = display.origin_y;
    draw2d.draw_titled_frame(kScenarioLabels, kTitle, ox, oy, 800);
    text_resources.draw_text_id(kScenarioLabels, kDateCaption, ox + 20, oy + 80, 0, kScnCaption,
                                FONT_NORMAL, 0);
    draw_list_frame();
}

void draw_scenario_control(int32_t id) {
    CurrentButton& b = current_button;
    // Settled at each draw because buttons share places: the market and the Siege gold both stand
    // at 20, 195, and the scenario's type decides which one is live. An open page merely hides a
    // button; the click handler refuses it separately.
    b.disabled = scenario_control_shown(id) ? 0 : 1;
    if (b.disabled || page_open()) return;
    const Scenario& s = scenario;
    switch (id) {
        case SCN_CTRL_NEXT_MONTH:
            // A start month of 3 shows text 15, from the second run of month names.
            return draw_scenario_box(text_of(kMonthGroup, kShortMonths + s.start_month));
        case SCN_CTRL_YEAR:
            return draw_scenario_field(kStartYearField);
        case SCN_CTRL_LEAVE:
            return draw_scenario_box(text_of(kScenarioLabels, 3));
        case SCN_CTRL_START_GOODS:
            return draw_scenario_box(text_of(kScenarioLabels, siege_map() ? 164 : 41));
        case SCN_CTRL_START_FACTOR:
            return draw_scenario_box(text_of(kScenarioLabels, id) + " " +
                                     std::to_string(s.start_factor));
        case SCN_CTRL_SIEGE_GOLD:
        // The control's id is also its text number, here and in the default case, so changing one
        // of these ids changes the caption too.
        case SCN_CTRL_SIEGE_GOODS8: {
            const int32_t kind = id == SCN_CTRL_SIEGE_GOLD ? kGold : kGoods8;
            draw_scenario_box(text_of(kScenarioLabels, id) + " " +
                              std::to_string(s.starting_goods[size_t(kind)]));
            const PanelCanvas c;
            sprite_bank.draw_image(kGoodsPictures,
                                   id == SCN_CTRL_SIEGE_GOLD ? kGoldFrame : kGoods8Frame,
                                   b.x + c.dx + b.width - 34, b.y + c.dy - 2);
            return;
        }
        case SCN_CTRL_LIST_UP:
        case SCN_CTRL_LIST_DOWN:
            return draw_scenario_box(id == SCN_CTRL_LIST_UP ? "^" : "v");
        default:
            return draw_scenario_box(text_of(kScenarioLabels, id));
    }
}

void draw_scenario_row(int32_t row) {
    if (page_open()) return;
    Scenario& s = scenario;
    // Brings the selection back after records have gone. With an empty list it becomes -1, which
    // matches no row.
    if (s.selected_row >= s.event_count) s.selected_row = s.event_count - 1;
    // Rows beyond the last record draw nothing but keep their controls, which is why the click
    // handler makes the same test.
    const int32_t index = s.list_top + row;
    if (index >= s.event_count) return;
    const CurrentButton& b = current_button;
    if (b.lit || s.selected_row == row)
        draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, 6);
    text_resources.draw_text(row_text(s.events[size_t(index)]).c_str(), b.x + 6, b.y + 2, 0,
                             b.lit ? kScnLit : kScnCaption, FONT_SMALL, 0, 0);
}

void scroll_scenario_list(int32_t, int32_t code, int32_t* min, int32_t* max, int32_t* position) {
    // This code asks how far a page step goes, and the answer is returned through position: one
    // full list of twenty rows.
    if (code == SCROLL_STEP_SIZE) {
        *position = kEventListRows;
        return;
    }
    // While a page is open the bar still reports its range, but the list's top does not move.
    scroll_list_top(code, min, max, position, scenario.list_top, max_list_top(), page_open());
}

void draw_scenario_scroll_bar(int32_t argument, int32_t thumb_offset, int32_t position,
                              int32_t thumb_length, int32_t dragging) {
    if (page_open()) return;
    draw_shaded_scroll_bar(argument, thumb_offset, position, thumb_length, dragging);
}

constexpr Control screen_button(int32_t x, int32_t y, int32_t w, int32_t id) {
    return control_record(CONTROL_BUTTON, x, y, w, 27, on_scenario_editor_control, id,
                          draw_scenario_control, 0, DRAW_KIND_PLAIN);
}

constexpr int32_t kScreenButtons = 16;
// Fourteen controls and twenty rows fill 34 of the 38 slots and the end record takes the next one.
// The rows' ids are their numbers, 0 to 19, and they have their own click handler because those
// numbers overlap the buttons' ids.
std::array<Control, kScreenButtons + kEventListRows + 2> screen_records = [] {
    std::array<Control, kScreenButtons + kEventListRows + 2> r{};
    size_t n = 0;
    r[n++] = screen_button(20, 110, 140, SCN_CTRL_NEXT_MONTH);
    r[n++] = screen_button(180, 110, 50, SCN_CTRL_YEAR);
    r[n++] = screen_button(10, 520, 160, SCN_CTRL_LEAVE);
    r[n++] = screen_button(20, 155, 210, SCN_CTRL_START_GOODS);
    r[n++] = screen_button(20, 195, 210, SCN_CTRL_MARKET);
    r[n++] = screen_button(20, 235, 210, SCN_CTRL_START_FACTOR);
    // These two lie exactly over the market and start factor buttons; scenario_control_shown lets
    // one of each pair through.
    r[n++] = screen_button(20, 195, 210, SCN_CTRL_SIEGE_GOLD);
    r[n++] = screen_button(20, 235, 210, SCN_CTRL_SIEGE_GOODS8);
    r[n++] = screen_button(20, 275, 210, SCN_CTRL_AVAILABILITY);
    r[n++] = screen_button(320, 510, 160, SCN_CTRL_NEW_TROOPS);
    r[n++] = screen_button(560, 510, 160, SCN_CTRL_NEW_EVENT);
    r[n++] = control_record(CONTROL_REPEAT_BUTTON, kBarX, kListY, kBarW, kBarW,
                            on_scenario_editor_control, SCN_CTRL_LIST_UP, draw_scenario_control, 0,
                            DRAW_KIND_PLAIN);
    r[n++] = control_record(CONTROL_REPEAT_BUTTON, kBarX, kArrowDownY, kBarW, kBarW,
                            on_scenario_editor_control, SCN_CTRL_LIST_DOWN, draw_scenario_control,
                            0, DRAW_KIND_PLAIN);
    r[n++] = control_scroll_bar(CONTROL_VSCROLL, kBarX, kBarY, kBarW, kBarH, scroll_scenario_list,
                                0, draw_scenario_scroll_bar, kLeastThumb);
    for (int32_t row = 0; row < kEventListRows; ++row)
        r[n++] = control_record(CONTROL_BUTTON, kListX, kListY + kRowStep * row, kListW, kRowH,
                                on_scenario_list_row, row, draw_scenario_row, 0, DRAW_KIND_PLAIN);
    r[n] = control_end();
    return r;
}();
ControlList screen_list;

}  // namespace

// The one rule for which buttons a scenario type has, asked by both the drawing and the clicks.
// Ids not named here, such as the date, the leave button and the list's arrows, are shown for
// every type.
bool scenario_control_shown(int32_t id) {
    const int32_t type = scenario_saved_state.scenario_type;
    switch (id) {
        case SCN_CTRL_MARKET:
        case SCN_CTRL_START_FACTOR:
            return type != SCN_TYPE_SIEGE;
        case SCN_CTRL_SIEGE_GOLD:
        case SCN_CTRL_SIEGE_GOODS8:
            return type == SCN_TYPE_SIEGE;
        case SCN_CTRL_NEW_TROOPS:
            return type == SCN_TYPE_INVASION;
        case SCN_CTRL_NEW_EVENT:
            return type != SCN_TYPE_JUST_BUILD;
        default:
            return true;
    }
}

void on_scenario_editor_control(int32_t id) {
    // Clicks are refused here as well, since a button hidden behind an open page is not disabled.
    if (page_open() || !scenario_control_shown(id)) return;
    Scenario& s = scenario;
    switch (id) {
        case SCN_CTRL_NEXT_MONTH:
            return s.next_start_month();
        case SCN_CTRL_YEAR:
            edit_boxes.begin_edit(kStartYearField);
            return edit_boxes.caret_to_end();
        case SCN_CTRL_LEAVE:
            // The typed year is read out of its field and stored before the switch; until then the
            // scenario still holds the year from before the typing.
            s.commit_start_year(read_typed_year(edit_boxes.field_text(kStartYearField)));
            return screen_manager.switch_screen(VIEW_EDITOR_MENU, 0);
        case SCN_CTRL_START_GOODS:
            // A Siege map opens the troops' page instead of the goods. The first troop is selected
            // and the total counted beforehand, so the page's first drawing is already right.
            if (siege_map()) {
                s.edited_item = kFirstTroopItem;
                s.troop_total = s.sum_troop_entries();
                return open_scenario_page(PANEL_SCN_START_TROOPS);
            }
            s.edited_item = 0;
            return open_scenario_page(PANEL_SCN_START_GOODS);
        case SCN_CTRL_MARKET:
            s.edited_item = 0;
            return open_scenario_page(PANEL_SCN_MARKET);
        case SCN_CTRL_START_FACTOR:
            return open_number_entry(0, kMaxFactor, &s.start_factor, id);
        case SCN_CTRL_SIEGE_GOLD:
            return open_number_entry(0, kMaxGold, &s.starting_goods[kGold], id);
        case SCN_CTRL_SIEGE_GOODS8:
            return open_number_entry(0, kMaxGoods8, &s.starting_goods[kGoods8], id);
        case SCN_CTRL_AVAILABILITY:
            // Coming from the screen the list starts at the top, unlike the way back from a unit
            // page.
            s.availability_top = 0;
            return open_scenario_page(PANEL_SCN_AVAILABILITY);
        case SCN_CTRL_NEW_TROOPS:
        case SCN_CTRL_NEW_EVENT: {
            // A new record takes the year as typed, not start_year, which may be older than the
            // text in the field.
            const int32_t year = read_typed_year(edit_boxes.field_text(kStartYearField));
            const bool troops = id == SCN_CTRL_NEW_TROOPS;
            // When no record could be made, the click ends here: no page opens and the typing
            // stays in the start year.
            if (!(troops ? s.new_troop_record(year) : s.new_event_record(year))) return;
            // The page opens first because the first popup moves the typing to the idle field;
            // edit_record_year then claims it for the record. The other way round, the record's
            // year would lose it again.
            open_scenario_page(troops ? PANEL_SCN_TROOP_RECORD : PANEL_SCN_EVENT_RECORD);
            return edit_record_year(year);
        }
        case SCN_CTRL_LIST_UP:
            s.list_top = std::max(0, s.list_top - 1);
            return;
        case SCN_CTRL_LIST_DOWN:
            // Tested before the step, so the last record cannot scroll up past the bottom row.
            if (s.list_top < max_list_top()) ++s.list_top;
            return;
        default:
            return;
    }
}

void on_scenario_list_row(int32_t row) {
    Scenario& s = scenario;
    if (page_open() || row < 0 || row >= kEventListRows) return;
    const int32_t index = s.list_top + row;
    // A click on an empty row below the last record changes nothing.
    if (index >= s.event_count) return;
    const ScenarioEvent& e = s.events[size_t(index)];
    // The record's place in the list and the row on the screen are kept apart: with the list
    // scrolled to 5, a click on row 2 edits record 7.
    s.edited_index = index;
    s.selected_row = row;
    s.edited_type = e.record_type;
    if (e.record_type == SCN_RECORD_TROOPS) {
        s.edited_item = 0;
        // The open record's own troop total, separate from the starting troops' total, is counted
        // before its page is shown.
        s.edited_troop_total = s.sum_event_troops(index);
        open_scenario_page(PANEL_SCN_TROOP_RECORD);
    } else if (e.record_type == SCN_RECORD_EVENT) {
        s.edited_goal = 0;
        open_scenario_page(PANEL_SCN_EVENT_RECORD);
    }
    // After the page is open, for the same reason as with a new record: opening it has just moved
    // the typing to the idle field.
    edit_record_year(e.year);
}

void open_scenario_editor() {
    screen_manager.switch_screen(VIEW_SCENARIO_EDITOR, 0);
}

// Ties the screen's three functions and its control list to the view's id, then registers the
// pages its buttons and rows open. The list is given its records before the view receives it.
void register_scenario_editor() {
    View::register_view(scenario_view, VIEW_SCENARIO_EDITOR, enter_scenario_view,
                        redraw_scenario_view, run_scenario_view);
    screen_list.init(screen_records);
    set_view_list(VIEW_SCENARIO_EDITOR, screen_list);
    register_scenario_editor_pages();
    register_scenario_record_pages();
    register_new_map_panel();
}
