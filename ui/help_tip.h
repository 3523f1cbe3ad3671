#pragma once
// The help line and the tooltip. The help line is one line of text at a fixed place of a panel
// (a button's description, a building's cost, a warning of the map input); the tooltip is a small
// box beside the mouse after it rests on a control whose help row asks for one. Both are chosen
// by the control's help id through help_tip_table.
#include <array>
#include <cstdint>

struct HelpTip {
    int32_t kind;  // 0 none, 1..13
    int32_t group;
    int32_t index;
    int32_t value;
    int32_t priority;
    int32_t time_out;  // ms; 0 until the next tick, -1 one more frame
    uint32_t start_time;
    int32_t just_ended;
    int32_t ticker_offset;  // ms, decreasing: the scrolling line of kind 3
    uint32_t last_tick;

    int32_t line_x, line_y;  // where the line being drawn began

    void set(int32_t kind, int32_t group, int32_t index, int32_t value, int32_t priority,
             int32_t time_out);
    void tick();
    void draw(int32_t force);
};
extern HelpTip help_tip;

struct HelpTipRow {
    int32_t kind;  // 0 nothing, 1 tooltip, 2.. help-line kinds (see help_line_kind_of_row)
    int32_t group;
    int32_t index;
    int32_t value;
};
constexpr int32_t kHelpTipRows = 421;
// Program data; tests put rows of their own in.
extern std::array<HelpTipRow, kHelpTipRows> help_tip_table;

enum : int32_t { HELP_ROW_NONE = 0, HELP_ROW_TOOLTIP = 1, HELP_ROW_COST = 3 };
// The help-line kind a row kind asks for; 0 for none and for tooltips.
int32_t help_line_kind_of_row(int32_t row_kind);

constexpr int32_t kTooltipRestMs = 200;
struct TooltipBox {
    int32_t x, y;  // the box runs to (x + text width + 18, y + 26)
};
// Where a tooltip of a text this wide goes for the mouse, kept on the screen.
TooltipBox tooltip_box(int32_t mouse_x, int32_t mouse_y, int32_t text_width, int32_t screen_width,
                       int32_t screen_height, bool below_mouse);

// Control routines: the first record of a list ticks the tip; another draws the line.
void tick_help_tip_control(int32_t);
void draw_help_tip_control(int32_t);
