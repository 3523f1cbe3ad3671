/*
 * Draws the fixed parts of the scenario editor's pages and the text summary of one event's goals.
 * A panel id is looked up in a table for its title, the titled frame is drawn, and a switch then
 * adds whatever else that page needs. Three pages get a shared draw callback that feeds the open
 * panel's id into the same path. The summary stands apart from this: it walks the event's goals
 * and turns entry numbers into label texts. Both paths shift their position by the PanelCanvas
 * offsets before they draw.
 */
#include "ui/scenario_panel_frames.h"

#include <array>
#include <string>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "rules/scenario.h"
#include "rules/scenario_editor.h"
#include "ui/popup_panels.h"

namespace {

constexpr int32_t kLabels = 199, kSetupLabels = 79;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kScrollColumn = 21;
constexpr int32_t kSummaryLines = 7, kSummaryY = 165, kSummaryStep = 24;

// One row per panel id. The search stops at the first match, so a second row for the same id would
// have no effect; titles may repeat, as 115 and 117 do with text 188.
struct PageFrame {
    int32_t panel;
    int32_t group, title;
};
// clang-format off
constexpr std::array<PageFrame, 18> PAGE_FRAMES = {{
    {100, kLabels, 40}, {101, kLabels, 38}, {102, kLabels, 41}, {103, kLabels, 46},
    {104, kLabels, 47}, {105, kLabels, 48}, {108, kLabels, 102}, {109, kLabels, 103},
    {110, kLabels, 47}, {111, kLabels, 164}, {112, kLabels, 171}, {115, kLabels, 188},
    {116, kLabels, 189}, {117, kLabels, 188}, {38, kLabels, 46},
    {32, kSetupLabels, 93}, {37, kSetupLabels, 103}, {-1, 0, 0},
}};
// clang-format on

std::string text_of(int32_t index) {
    // A missing text becomes an empty string, because a std::string must not be built from a null
    // pointer.
    const char* t = text_resources.get_text(kLabels, index);
    return t ? t : "";
}

uint16_t frame_colour() {
    return colour_grey;
}

// The goal entries a qualifier names: goods kinds, or one of the players.
int32_t qualifier_kind(int32_t entry) {
    switch (entry) {
        case 5:
        case 6:
        case 7:
        case 17:
            return GOAL_OPTION_GOODS;
        case 2:
        case 13:
        case 14:
            return GOAL_OPTION_PLAYER;
        default:
            return GOAL_OPTION_NONE;
    }
}

// Expects x and y with the canvas offsets already added. Panels that are not listed add nothing to
// their titled frame.
void draw_added(int32_t panel, int32_t x, int32_t y) {
    switch (panel) {
        case 100:
            draw2d.darken_rect(x + 25, y + 100, x + 595, y + 370);
            return;
        case 104:
            return draw_scenario_list_frame(x + 189, y + 264, x + 691, y + 445);
        case 110:
            return draw_scenario_list_frame(x + 189, y + 214, x + 691, y + 395);
        case 112:
            return draw_scenario_list_frame(x + 117, y + 81, x + 599, y + 462);
        default:
            return;
    }
}

// The draw callback is not told which panel it serves, so the id comes from the panel manager;
// that lets one function serve several panels.
void draw_frame_only(int32_t x, int32_t y, int32_t width, int32_t) {
    draw_scenario_panel_frame(panel_manager.open_id, x, y, width);
}

}  // namespace

int32_t goal_entry_label(int32_t entry) {
    // The labels lie in two runs: entry 19 gives 125, the last of the first run, and entry 20
    // jumps to 190.
    const int32_t label = entry + 106 <= 125 ? entry + 106 : entry + 170;
    // Entries 5, 6 and 17 would give 111, 112 and 123 but share entry 7's label 113. All four take
    // a goods qualifier, which tells them apart on screen.
    return label == 111 || label == 112 || label == 123 ? 113 : label;
}

void draw_scenario_list_frame(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const uint16_t c = frame_colour();
    draw2d.draw_rect(x1, y1, x2, y2, c);
    // For panel 104 the column stands at x + 670 and the cross lines at y + 285 and y + 424.
    const int32_t column = x2 - kScrollColumn;
    draw2d.draw_line(column, y1, column, y2, c);
    draw2d.draw_line(column, y1 + kScrollColumn, x2, y1 + kScrollColumn, c);
    draw2d.draw_line(column, y2 - kScrollColumn, x2, y2 - kScrollColumn, c);
}

void draw_scenario_panel_frame(int32_t panel, int32_t x, int32_t y, int32_t width) {
    for (const PageFrame& f : PAGE_FRAMES) {
        if (f.panel != panel) continue;
        const PanelCanvas c;
        draw2d.draw_titled_frame(f.group, f.title, x + c.dx, y + c.dy, width);
        draw_added(panel, x + c.dx, y + c.dy);
        return;
    }
}

void draw_event_goal_summary(const ScenarioEvent& e, int32_t x, int32_t y) {
    const PanelCanvas c;
    x += c.dx, y += c.dy;
    int32_t line = 0;
    for (int32_t k = 0; k < kGoalEntries && line < kSummaryLines; ++k) {
        const GoalEntry& g = e.event.goals[size_t(k)];
        if (!g.enabled) continue;
        // The line number rises only for enabled goals, so skipped entries leave no gap. The first
        // goal stands at y + 165 and the seventh at y + 309, clear of the event kind at y + 380.
        const int32_t at = y + kSummaryY + kSummaryStep * line++;
        text_resources.draw_text_id(kLabels, goal_entry_label(k), x + 150, at, 0, kWhite,
                                    FONT_SMALL, 0);
        // Used as a condition, so GOAL_OPTION_NONE has to stay zero for goals without a qualifier.
        if (const int32_t q = qualifier_kind(k)) {
            const int32_t name_width =
                text_resources.text_id_width(kLabels, goal_entry_label(k), FONT_SMALL);
            // The bracketed option starts 8 pixels after the end of the label, which is why the
            // label's width is measured first.
            const std::string shown = "(" + text_of(goal_option_label(q, g.option)) + ")";
            text_resources.draw_text(shown.c_str(), x + 158 + name_width, at, 0, kWhite, FONT_SMALL,
                                     0, 0);
        }
        text_resources.draw_text(std::to_string(g.value).c_str(), x + 450, at, 0, kWhite,
                                 FONT_SMALL, 0, 0);
    }
    text_resources.draw_text_id(kLabels, event_kind_label(e.event.kind), x + 158, y + 380, 0,
                                kWhite, FONT_SMALL, 0);
}

void register_scenario_panel_frames() {
    // A panel without a descriptor is skipped; for the others this replaces the draw callback they
    // had.
    for (const int32_t panel : {100, 104, 110})
        if (PanelDescriptor* d = PanelDescriptor::find(panel)) d->draw = draw_frame_only;
}
