// The scenario editor screen's pages: the market's goods, the starting goods, a Siege map's
// starting troops, which buildings may be built, and the unit pages behind some of its rows.
#include <algorithm>
#include <array>
#include <string>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/scenario_editor.h"
#include "frontend/scenario_editor_drawing.h"
#include "rules/scenario.h"
#include "rules/scenario_editor.h"
#include "ui/controls.h"
#include "ui/dropdown_slider.h"
#include "ui/popup_panels.h"
#include "ui/scenario_panel_frames.h"

namespace {

constexpr int32_t kGoodsPictures = 46, kCrossFrame = 45;
constexpr int32_t kUnitPictures = 174;
constexpr int32_t kTradedLabel = 172, kNotTradedLabel = 173;
constexpr int32_t kRowNames = 8;
constexpr int32_t kTotalGroup = 82, kTotalIndex = 16;
// Cells step by 140 and 54 while measuring 130 by 50, which leaves gaps of 10 across and 4 down.
constexpr int32_t kPerRow = 4, kItemW = 130, kItemH = 50, kItemStepX = 140, kItemStepY = 54;
constexpr int32_t kItemsX = 25, kItemsY = 75;
// A troop's name takes the top line of its cell and its count the line below: the longer names
// reach past the middle of the cell.
constexpr int32_t kTroopNameDy = 4, kTroopCountDy = 26;
// The number entry opens this far left of and below the clicked cell; open_goods_entry negates the
// left distance.
constexpr int32_t kGoodsEntryLeft = 37, kTroopEntryLeft = 37, kEntryBelow = 25;
constexpr int32_t kDimmed = 16;
// The availability page's list and its row controls.
constexpr int32_t kAvailRowX = 118, kAvailRowY = 82, kAvailRowStep = 20, kAvailRowH = 19;
constexpr int32_t kAvailToggleX = 400, kAvailToggleW = 80, kAvailSubX = 490, kAvailSubW = 60;
// The bar fills the column between the arrows: the upper one ends at 82 + 20 = 102, the bar runs
// from 103 to 441, and the lower arrow starts at 442.
constexpr int32_t kAvailBarX = 579, kAvailBarY = 103, kAvailBarH = 338, kAvailDownY = 442;
constexpr int32_t kUnitButtons = 7, kUnitW = 48, kUnitH = 64;

// Frames go up in twos, so kind 3 gives 147; kind 8 takes 155 instead of the 157 the formula would
// give.
int32_t goods_frame(int32_t kind) {
    return kind == 8 ? 155 : 141 + 2 * kind;
}

// A missing text becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string text_of(int32_t group, int32_t index) {
    const char* t = text_resources.get_text(group, index);
    return t ? t : "";
}

// The last top row that still fills the page. It is 0 when the rows fit, which also keeps it valid
// as the upper bound of std::clamp.
int32_t max_availability_top() {
    return std::max(0, scenario.availability_row_limit - kAvailabilityShownRows);
}

// The market offers every goods item but gold; flour stands in its place.
int32_t market_item_of(int32_t button) {
    // Buttons below kGoldItem keep their number and the rest move up by one, so the button at
    // kGoldItem shows item kGoldItem + 1. START_ITEM_GOODS must therefore have an entry beyond the
    // last button's own number.
    return button < kGoldItem ? button : button + 1;
}

void draw_goods_picture(int32_t kind, bool dimmed) {
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx + 6, y = b.y + c.dy + 6;
    if (dimmed)
        sprite_bank.draw_image_shaded(kGoodsPictures, goods_frame(kind), x, y, kDimmed);
    else
        sprite_bank.draw_image(kGoodsPictures, goods_frame(kind), x, y);
}

// ---- Market, starting goods and starting troops ------------------------------------------

void draw_market_toggle(int32_t button) {
    // Button to item to goods kind: on_market_toggle follows the same chain, and the two must stay
    // alike or a click would change other goods than the picture shows.
    const int32_t kind = START_ITEM_GOODS[size_t(market_item_of(button))];
    const bool traded = scenario.market_flags[size_t(kind)] != 0;
    draw_scenario_box("", traded);
    draw_goods_picture(kind, !traded);
    draw_scenario_number_right(text_of(kScenarioLabels, traded ? kTradedLabel : kNotTradedLabel));
}

void draw_start_goods_item(int32_t item) {
    const int32_t kind = START_ITEM_GOODS[size_t(item)];
    // The box of the item last clicked stays selected, since edited_item keeps its number until
    // another is chosen.
    draw_scenario_box("", scenario.edited_item == item);
    draw_goods_picture(kind, false);
    draw_scenario_number_right(std::to_string(scenario.starting_goods[size_t(kind)]));
}

void draw_start_troop_item(int32_t item) {
    // The control's id is the item's own number, not its place in START_TROOP_ITEMS, so the entry
    // is searched for; an id the table lacks draws nothing.
    const auto it = std::ranges::find(START_TROOP_ITEMS, item, &StartTroopItem::item);
    if (it == START_TROOP_ITEMS.end()) return;
    draw_scenario_box("", scenario.edited_item == item);
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    text_resources.draw_text_id(kScenarioLabels, it->label, b.x + c.dx + 6,
                                b.y + c.dy + kTroopNameDy, 0, kScnCaption, FONT_SMALL, 0);
    draw_scenario_number_right(std::to_string(*start_troop_word(scenario, item)), kTroopCountDy);
}

void draw_close(int32_t id) {
    // Text 3 is also the caption of the screen's own leave button; the unit pages use it because
    // their button goes back a page instead of closing.
    draw_scenario_box(text_of(kScenarioLabels, id == kUnitPageBack ? 3 : 37));
}

void draw_market_page(int32_t x, int32_t y, int32_t w, int32_t) {
    draw_scenario_panel_frame(PANEL_SCN_MARKET, x, y, w);
}
void draw_start_goods_page(int32_t x, int32_t y, int32_t w, int32_t) {
    draw_scenario_panel_frame(PANEL_SCN_START_GOODS, x, y, w);
}
void draw_start_troops_page(int32_t x, int32_t y, int32_t w, int32_t h) {
    draw_scenario_panel_frame(PANEL_SCN_START_TROOPS, x, y, w);
    const PanelCanvas c;
    // The total is a stored sum, not counted here. It is refreshed when the page opens, when a
    // troop item is clicked, and through recount_start_troops from the number entry.
    const std::string total =
        text_of(kTotalGroup, kTotalIndex) + " " + std::to_string(scenario.troop_total);
    text_resources.draw_text(total.c_str(), x + c.dx + 30, y + c.dy + h - 70, 0, kScnCaption,
                             FONT_SMALL, 0, 0);
}

// Places a slot in rows of four: slot 5 is column 1 of row 1, so x is 25 + 140 = 165 and y is 75 +
// 54 = 129.
constexpr Control item_button(int32_t slot, ControlAction action, int32_t id, ControlDraw draw) {
    return control_record(CONTROL_BUTTON, kItemsX + slot % kPerRow * kItemStepX,
                          kItemsY + slot / kPerRow * kItemStepY, kItemW, kItemH, action, id, draw,
                          0, DRAW_KIND_PLAIN);
}

constexpr Control close_button(int32_t x, int32_t y, int32_t id = kPageClose) {
    return control_record(CONTROL_BUTTON, x, y, 140, 30, on_scenario_page_close, id, draw_close, 0,
                          DRAW_KIND_PLAIN);
}

// Twenty goods, the close button and the end record make 22. The button number is the control id,
// and market_item_of turns it into an item when drawn or clicked.
std::array<Control, 22> market_records = [] {
    std::array<Control, 22> r{};
    for (int32_t i = 0; i < 20; ++i)
        r[size_t(i)] = item_button(i, on_market_toggle, i, draw_market_toggle);
    r[20] = close_button(230, 350);
    r[21] = control_end();
    return r;
}();

// The close button has the fixed slot 20, so kStartGoodsItems must not exceed 20 or the last goods
// would be overwritten.
std::array<Control, 22> start_goods_records = [] {
    std::array<Control, 22> r{};
    for (int32_t i = 0; i < kStartGoodsItems; ++i)
        r[size_t(i)] = item_button(i, on_start_goods_item, i, draw_start_goods_item);
    r[20] = close_button(230, 350);
    r[21] = control_end();
    return r;
}();

// The slot decides the place on the page, while the id passed on is the troop's item number, which
// the drawing and the click look up again.
std::array<Control, kStartTroopItems + 2> start_troop_records = [] {
    std::array<Control, kStartTroopItems + 2> r{};
    for (int32_t i = 0; i < kStartTroopItems; ++i)
        r[size_t(i)] = item_button(i, on_start_troop_item, START_TROOP_ITEMS[size_t(i)].item,
                                   draw_start_troop_item);
    r[kStartTroopItems] = close_button(230, 400);
    r[kStartTroopItems + 1] = control_end();
    return r;
}();

// ---- Availability ------------------------------------------------------------------------

int32_t visible_row(int32_t i) {
    // Turns a line on the page into a table row through the scroll position. Drawing and clicks
    // both ask here, so a button acts on the row it shows.
    return availability_row_at(scenario.availability_top + i);
}

void draw_availability_control(int32_t id) {
    const Scenario& s = scenario;
    if (id == kAvailabilityUp || id == kAvailabilityDown)
        return draw_scenario_box(id == kAvailabilityUp ? "^" : "v");
    const bool toggle =
        id >= kAvailabilityToggle && id < kAvailabilityToggle + kAvailabilityShownRows;
    const int32_t i = id - (toggle ? kAvailabilityToggle : kAvailabilitySubPage);
    const int32_t row = visible_row(i);
    const bool on = s.availability_rows[size_t(row)] != 0;
    if (toggle) {
        const CurrentButton& b = current_button;
        const PanelCanvas c;
        // The row's name has no control of its own and is drawn with the on/off button, 400 - 118
        // - 8 = 274 pixels to its left.
        text_resources.draw_text_id(kRowNames, AVAILABILITY_ROWS[size_t(row)].name,
                                    b.x + c.dx - kAvailToggleX + kAvailRowX + 8, b.y + c.dy + 2, 0,
                                    on ? kScnCaption : kScnGrey, FONT_SMALL, 0);
        return draw_scenario_box(text_of(kScenarioLabels, on ? kTradedLabel : kNotTradedLabel), on);
    }
    // Decided again at each draw, because scrolling puts another row behind the same button; a row
    // without a unit page gets no box.
    current_button.disabled = unit_page_of_row(row) ? 0 : 1;
    if (!current_button.disabled) draw_scenario_box("!");
}

void availability_scroll(int32_t, int32_t code, int32_t* min, int32_t* max, int32_t* position) {
    scroll_list_top(code, min, max, position, scenario.availability_top, max_availability_top());
}

void draw_availability_page(int32_t x, int32_t y, int32_t w, int32_t) {
    draw_scenario_panel_frame(PANEL_SCN_AVAILABILITY, x, y, w);
}

// Two buttons for each shown row, then five more records: two arrows, the scroll bar, the close
// button and the end. A control added here needs a larger array, since nothing checks n against
// its size.
std::array<Control, 2 * kAvailabilityShownRows + 5> availability_records = [] {
    std::array<Control, 2 * kAvailabilityShownRows + 5> r{};
    size_t n = 0;
    for (int32_t i = 0; i < kAvailabilityShownRows; ++i) {
        const int32_t y = kAvailRowY + kAvailRowStep * i;
        r[n++] = control_record(CONTROL_BUTTON, kAvailToggleX, y, kAvailToggleW, kAvailRowH,
                                on_availability_control, kAvailabilityToggle + i,
                                draw_availability_control, 0, DRAW_KIND_PLAIN);
        r[n++] = control_record(CONTROL_BUTTON, kAvailSubX, y, kAvailSubW, kAvailRowH,
                                on_availability_control, kAvailabilitySubPage + i,
                                draw_availability_control, 0, DRAW_KIND_PLAIN);
    }
    r[n++] = control_record(CONTROL_REPEAT_BUTTON, kAvailBarX, kAvailRowY, 20, 20,
                            on_availability_control, kAvailabilityUp, draw_availability_control, 0,
                            DRAW_KIND_PLAIN);
    r[n++] = control_record(CONTROL_REPEAT_BUTTON, kAvailBarX, kAvailDownY, 20, 20,
                            on_availability_control, kAvailabilityDown, draw_availability_control,
                            0, DRAW_KIND_PLAIN);
    r[n++] = control_scroll_bar(CONTROL_VSCROLL, kAvailBarX, kAvailBarY, 20, kAvailBarH,
                                availability_scroll, 0, draw_shaded_scroll_bar, 20);
    r[n++] = close_button(280, 485);
    r[n] = control_end();
    return r;
}();

// ---- Unit pages --------------------------------------------------------------------------

int32_t open_unit_page() {
    // The three unit pages share their drawing and click code, and the open panel's id is what
    // tells them apart.
    return panel_manager.open_id;
}

// The group behind a button of the open page, or -1 when the page has no groups or the number is
// out of range. Both callers take a negative group as an empty place.
int32_t unit_group(int32_t button) {
    const auto groups = unit_page_groups(open_unit_page());
    if (!groups || button < 0 || button >= kUnitButtons) return -1;
    return (*groups)[size_t(button)];
}

// An empty place is disabled before anything is drawn. The picture number runs from 1 to 24 and
// then starts over: the group 25 places after kFirstStoredGroup takes 1 + 25 % 24 = 2. A group
// switched off gets the cross on top, so the cross must be drawn after the unit.
void draw_unit_button(int32_t button) {
    const int32_t g = unit_group(button);
    current_button.disabled = g < 0 ? 1 : 0;
    if (g < 0) return;
    const bool on = scenario.group_available[size_t(g)] != 0;
    draw_scenario_box("", on);
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx + 4, y = b.y + c.dy + 4;
    // Each page shows its own units; pictures by the group's place among the stored groups.
    sprite_bank.draw_image(kUnitPictures, 1 + (g - kFirstStoredGroup) % 24, x, y);
    if (!on) sprite_bank.draw_image(kGoodsPictures, kCrossFrame, x, y);
}

void draw_unit_page(int32_t x, int32_t y, int32_t w, int32_t) {
    draw_scenario_panel_frame(open_unit_page(), x, y, w);
}

// Buttons stand 54 apart, so the seven start at x 20 to 344. The back button's id is negative and
// cannot be mistaken for a button number.
constexpr std::array<Control, kUnitButtons + 2> unit_page_records() {
    std::array<Control, kUnitButtons + 2> r{};
    for (int32_t i = 0; i < kUnitButtons; ++i)
        r[size_t(i)] = control_record(CONTROL_BUTTON, 20 + i * (kUnitW + 6), 80, kUnitW, kUnitH,
                                      on_unit_page_button, i, draw_unit_button, 0, DRAW_KIND_PLAIN);
    r[kUnitButtons] = close_button(130, 175, kUnitPageBack);
    r[kUnitButtons + 1] = control_end();
    return r;
}
// One table per page: a list keeps its records' hover and press state.
std::array<std::array<Control, kUnitButtons + 2>, 3> unit_records = {
    unit_page_records(), unit_page_records(), unit_page_records()};

// These live at file scope because registration hands them to the panels at start-up and the pages
// use them long afterwards.
ControlList market_list, start_goods_list, start_troop_list, availability_list;
std::array<ControlList, 3> unit_lists;

// The range, the word to change and the recount are set up before the entry is labelled and
// opened. The word is the scenario's own, so the callers must pass a pointer that outlives the
// entry.
void open_goods_entry(int32_t min, int32_t max, int32_t* word, int32_t label, int32_t left) {
    setup_dropdown_slider(min, max, *word, word, recount_start_troops);
    open_scenario_number_entry(label, -left, kEntryBelow);
}

}  // namespace

void on_market_toggle(int32_t button) {
    if (button < 0 || button >= 20) return;
    int32_t& flag = scenario.market_flags[size_t(START_ITEM_GOODS[size_t(market_item_of(button))])];
    // A flag counts as on when it is not 0, so any such value goes to 0 and only 0 becomes 1.
    flag = flag ? 0 : 1;
}

void on_start_goods_item(int32_t item) {
    if (item < 0 || item >= kStartGoodsItems) return;
    Scenario& s = scenario;
    s.edited_item = item;
    int32_t* word = &s.starting_goods[size_t(START_ITEM_GOODS[size_t(item)])];
    // The goods' names in the editor's texts start at 50, in item order: item 4 labels its entry
    // with text 54.
    open_goods_entry(0, START_ITEM_MAXIMUM[size_t(item)], word, 50 + item, kGoodsEntryLeft);
}

void on_start_troop_item(int32_t item) {
    Scenario& s = scenario;
    const auto it = std::ranges::find(START_TROOP_ITEMS, item, &StartTroopItem::item);
    int32_t* word = start_troop_word(s, item);
    // Both lookups must succeed before the entry is opened, as it reads the label from one and the
    // current count from the other.
    if (it == START_TROOP_ITEMS.end() || !word) return;
    s.edited_item = item;
    // Recounted before the limit is asked for and the entry opens, so neither works beside an old
    // total.
    s.troop_total = s.sum_troop_entries();
    open_goods_entry(0, start_troop_limit(s, item), word, it->label, kTroopEntryLeft);
}

void on_availability_control(int32_t id) {
    Scenario& s = scenario;
    if (id == kAvailabilityUp || id == kAvailabilityDown) {
        // One row at a time, held at both ends: going up from 0 gives -1, which the clamp turns
        // back into 0.
        s.availability_top = std::clamp(s.availability_top + (id == kAvailabilityUp ? -1 : 1), 0,
                                        max_availability_top());
        return;
    }
    if (id >= kAvailabilityToggle && id < kAvailabilityToggle + kAvailabilityShownRows) {
        // Only the row's flag: the items follow when the screen is entered or a game starts.
        int16_t& flag = s.availability_rows[size_t(visible_row(id - kAvailabilityToggle))];
        flag = flag ? 0 : 1;
        return;
    }
    // A page number of 0 means the row has no unit page, and the click does nothing. The
    // availability page is already a popup here, so open_scenario_page leaves the typing where the
    // first popup put it.
    if (id >= kAvailabilitySubPage && id < kAvailabilitySubPage + kAvailabilityShownRows)
        if (const int32_t page = unit_page_of_row(visible_row(id - kAvailabilitySubPage)))
            open_scenario_page(page);
}

// Goes through the same unit_group lookup as the drawing, so the flag changed belongs to the unit
// shown; empty places are ignored.
void on_unit_page_button(int32_t button) {
    const int32_t g = unit_group(button);
    if (g < 0) return;
    int16_t& flag = scenario.group_available[size_t(g)];
    flag = flag ? 0 : 1;
}

void on_scenario_page_close(int32_t id) {
    // Going back opens the availability page again at the row it was left at, because
    // availability_top is reset by the screen's button and not here.
    if (id == kUnitPageBack) return open_scenario_page(PANEL_SCN_AVAILABILITY);
    popup_stack.close_all();
}

// Each list is given its records before it is attached to its panel.
void register_scenario_editor_pages() {
    market_list.init(market_records);
    start_goods_list.init(start_goods_records);
    start_troop_list.init(start_troop_records);
    availability_list.init(availability_records);
    PanelDescriptor::attach(PANEL_SCN_MARKET, draw_market_page, market_list);
    PanelDescriptor::attach(PANEL_SCN_START_GOODS, draw_start_goods_page, start_goods_list);
    PanelDescriptor::attach(PANEL_SCN_START_TROOPS, draw_start_troops_page, start_troop_list);
    PanelDescriptor::attach(PANEL_SCN_AVAILABILITY, draw_availability_page, availability_list);
    // The order need not match anything else: the three tables are alike, and the groups come from
    // the open panel's id, not from the index.
    const std::array<int32_t, 3> pages = {PANEL_SCN_UNITS_A, PANEL_SCN_UNITS_C, PANEL_SCN_UNITS_B};
    for (size_t i = 0; i < pages.size(); ++i) {
        unit_lists[i].init(unit_records[i]);
        PanelDescriptor::attach(pages[i], draw_unit_page, unit_lists[i]);
    }
    register_scenario_panel_frames();
}
