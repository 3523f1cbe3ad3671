#pragma once
// What each overlay shows: the date and the mission's goals, hints, debug read-outs, the result
// notice, the resync and stalled-player boxes, the owner under the mouse, the lag table, the
// pause and speed notices, the hill scoreboard and the countdown bars.
#include <array>
#include <cstdint>

#include "ui/overlays.h"

// The overlays' own memory between frames.
struct OverlayReadouts {
    std::array<int32_t, 100> frame_ring, tick_ring;
    int32_t frame_ring_index;
    int32_t frames_per_second;
    int32_t goal_marker;  // the goals notice's running marker, 0..199
    int32_t goal_rows;    // goods rows the goals overlay drew last
    int32_t goal_bar_width;
    int32_t end_question;  // the host asked whether to end the game instead of the resync
    int32_t owner_shown;
    uint32_t owner_seen_time;
    int32_t peace_start;  // the peace time's first value, the bar's full length
    void reset();
};
extern OverlayReadouts overlay_readouts;

// The draw routine of an overlay id, nullptr for the ones drawn by their owners.
OverlayDraw overlay_contents(int32_t id);
// Runs an overlay's routine with the text, sprite and shape drawing aimed at the map buffer.
void draw_overlay_on_map(OverlayDraw draw, int32_t x, int32_t y, int32_t value);
