/*
 * Draws the scenario editor's boxes, year fields and right-aligned numbers, and holds the small
 * steps its screen and pages share. The drawing helpers take their place from current_button,
 * moved by PanelCanvas's dx and dy, so they work while a control is being drawn. The page and
 * number-entry helpers run from clicks instead: they move the typing between year fields, label
 * the entry, then open it beside the clicked button.
 */
#include "frontend/scenario_editor_drawing.h"

#include <algorithm>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/scenario_editor.h"
#include "rules/scenario.h"
#include "ui/controls.h"
#include "ui/dropdown_slider.h"
#include "ui/popup_panels.h"

namespace {
constexpr int32_t kCaptionDy = 6;
}  // namespace

uint16_t scenario_frame_colour() {
    return colour_grey;
}

// A lit button takes the lit shade even when selected, while the white frame still tells that it
// is on. Grey wins over both for the caption.
void draw_scenario_box(const std::string& caption, bool on, bool grey) {
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    draw2d.shade_rect(x, y, x + b.width - 1, y + b.height - 1, b.lit ? 8 : on ? 12 : 20);
    draw2d.draw_rect(x, y, x + b.width - 1, y + b.height - 1, on ? colour_white : colour_black);
    const int32_t colour = grey ? kScnGrey : b.lit || on ? kScnLit : kScnCaption;
    text_resources.draw_text(caption.c_str(), x, y + kCaptionDy, b.width, colour, FONT_SMALL, 0, 0);
}

void draw_scenario_field(int32_t field) {
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    draw2d.darken_rect(x, y, x + b.width - 1, y + b.height - 1);
    draw2d.draw_rect(x, y, x + b.width - 1, y + b.height - 1, colour_black);
    EditBoxes& e = edit_boxes;
    const char* text = e.field_text(field);
    text_resources.draw_text(text ? text : "", x + 5, y + kCaptionDy, 0, kScnLit, FONT_SMALL, 0, 0);
    if (e.active != field) return;
    // The caret stands after the characters before it.
    std::string before(text ? text : "");
    // The stored caret may be negative or past the text, so it is held to 0..size; with "1190" and
    // a caret of 2, the width of "11" places the line.
    before.resize(std::min<size_t>(before.size(), size_t(std::max(0, e.caret[size_t(field)]))));
    const int32_t at = x + 5 + text_resources.text_width(before.c_str(), FONT_SMALL);
    draw2d.fill_rect(at, y + 4, at, y + b.height - 5, colour_white);
}

void draw_scenario_number_right(const std::string& number, int32_t dy) {
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    const int32_t w = text_resources.text_width(number.c_str(), FONT_SMALL);
    text_resources.draw_text(number.c_str(), b.x + c.dx + b.width - w - 6,
                             b.y + c.dy + (dy < 0 ? kCaptionDy : dy), 0, kScnLit, FONT_SMALL, 0, 0);
}

void open_scenario_page(int32_t panel) {
    if (popup_stack.current == 0) edit_boxes.begin_edit(kIdleYearField);
    popup_stack.open_popup(panel);
}

void edit_record_year(int32_t year) {
    // set_text and caret_to_end name no field, so begin_edit has to choose the record's field
    // first.
    edit_boxes.begin_edit(kRecordYearField);
    edit_boxes.set_text(std::to_string(year).c_str());
    edit_boxes.caret_to_end();
}

void label_scenario_number_entry(int32_t label) {
    panel_manager_layer1.label_group = kScenarioLabels;
    panel_manager_layer1.label_index = label;
}

void open_scenario_number_entry(int32_t label, int32_t dx, int32_t dy) {
    label_scenario_number_entry(label);
    open_dropdown_slider_at(current_button.x + dx, current_button.y + dy);
}

void recount_start_troops(int32_t) {
    scenario.troop_total = scenario.sum_troop_entries();
}

// The first two codes ask for the range and position and are answered even when frozen; the last
// two bring a new position, held to 0..most, so 30 with most 12 gives 12. std::clamp needs most to
// be at least 0, which both callers' maximum functions ensure.
void scroll_list_top(int32_t code, int32_t* min, int32_t* max, int32_t* position, int32_t& top,
                     int32_t most, bool frozen) {
    switch (code) {
        case SCROLL_FILL_RANGE:
        case SCROLL_FRAME:
            *min = 0;
            *max = most;
            *position = top;
            return;
        case SCROLL_STEPPED:
        case SCROLL_DRAGGED:
            if (!frozen) top = std::clamp(*position, 0, most);
            return;
        default:
            return;
    }
}
