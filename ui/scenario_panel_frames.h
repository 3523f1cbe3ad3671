#pragma once
// The frames of the scenario editor's pages: each page's titled strip and the fixed drawing its
// frame adds (list frames, the darkened work area, the edited event's goals). The pages'
// controls belong to the scenario editor; these only frame them.
#include <cstdint>

struct ScenarioEvent;

// The titled frame of page `panel` at its screen position, with what that page adds. Pages
// without a frame of their own draw nothing.
void draw_scenario_panel_frame(int32_t panel, int32_t x, int32_t y, int32_t width);
// A list frame: the outline, a scroll column 21 pixels wide at the right, and the column's two
// cross lines 21 pixels inside its ends.
void draw_scenario_list_frame(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The event page's summary: up to seven enabled goals with their option and number, then the
// event's kind.
void draw_event_goal_summary(const ScenarioEvent& event, int32_t x, int32_t y);
// The name (group 199) of goal entry k as the summary and the goal page show it.
int32_t goal_entry_label(int32_t entry);
// Gives the pages that have no contents yet their frame (at start-up, after the descriptors).
void register_scenario_panel_frames();
