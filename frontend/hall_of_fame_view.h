#pragma once
// The hall of fame's view: the records eight rows at a time, filtered, sorted by a column,
// scrolled, deleted after a question, and opened again on their statistics screen.
#include <array>
#include <cstdint>
#include <vector>

#include "frontend/hall_of_fame.h"

// The question before a record is deleted.
inline constexpr int32_t PANEL_HALL_OF_FAME_DELETE = 129;

struct HallOfFameView {
    std::array<int32_t, kHallOfFameRecords> visible;
    int32_t visible_count;
    int32_t filter;
    int32_t sort_column;
    int32_t sort_ascending;
    int32_t scroll_top;
    int32_t hover_button;
    int32_t pending_delete;
    int32_t came_from;  // the view the back button returns to
};
extern HallOfFameView hall_of_fame_view;

void register_hall_of_fame_view();
// Opens the view from the set-up (plain skirmish records) or the trail map (trail records).
void open_hall_of_fame(int32_t from_view);
void set_hall_of_fame_filter(int32_t filter);
void build_hall_of_fame_view();
void on_hall_of_fame_click(int32_t argument);

// The pictures of a record's players in its row at (x, y): by team, each player's small portrait
// as the set-up's players box shows it (the slot's frame, with a lord's face laid on it), a gap
// between teams; a fallen lord's mark is laid on his.
struct RecordPicture {
    int32_t frame, x, y;
};
std::vector<RecordPicture> record_player_pictures(const HallOfFameRecord& r, int32_t x, int32_t y);
