#pragma once
// The two views of a skirmish trail: the trail map, where the player chooses a mission among
// those played and the next one, skips one or opens the hall of fame, and the mission screen,
// which shows the chosen mission's gold and opponents and starts it.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "frontend/game_setup_view.h"

struct TrailViewState {
    int32_t skips_left;
    uint32_t speech_timer;  // when a skip was made: a lord's taunt follows a second later; 0 none
    int32_t header_loaded;  // the mission screen has filled its preview
    uint32_t flag_start;
    int32_t flag_rising;
    int32_t map_read;  // the mission's map header was read: its preview can be shown
};
extern TrailViewState trail_view;

// Where each mission of a trail lies on the trail's picture (800x600, from its corner).
struct TrailPoint {
    int32_t x, y;
};
std::span<const TrailPoint> trail_points(int32_t trail);

// The trail views' buttons in the layout: play (next), back, hall of fame, skip.
inline constexpr std::array<LayoutRect, 4> kTrailMapButtons = {
    {{630, 548, 150, 36}, {470, 548, 150, 36}, {20, 548, 150, 36}, {16, 70, 90, 44}}};

// The first mission, in order, whose point lies within 10 pixels across and up of (x, y) in
// the layout, among the missions played and the next one; -1 none.
int32_t trail_mission_at(int32_t trail, int32_t x, int32_t y);

// Reads the header of the mission's map ("NAME.map" in the maps folder) for its preview and
// start positions; false, and no preview, when it cannot be read.
bool load_trail_map(const char* map_name);

void redraw_trail_view();
void register_trail_views();

// The mission screen's row of portraits (layout places): the occupied slots by team, lowest first
// (equal teams by slot), 80 pixels apart with a divider and 36 more before each new team; each a
// slot's portrait frame holding the lord's portrait, or a human's face.
struct TrailPortrait {
    int32_t slot, frame, x, y;
};
std::vector<TrailPortrait> trail_mission_portraits();
