#pragma once
// The two read-outs of the lockstep machinery for a developer: the network debug page (traffic,
// timings, checksums, latency) and the splinter box (two machines' chimp checksums side by side).
// They are laid out as runs of text first, so what they say can be checked without drawing.
#include <cstdint>
#include <string>
#include <vector>

// One run of text: its offset from the read-out's corner (x -1: after the previous run on its
// row), its font and whether it is drawn in red.
struct DebugTextRun {
    int32_t x, y;
    int32_t font;
    bool red;
    std::string text;
};

std::vector<DebugTextRun> debug_page_runs();
std::vector<DebugTextRun> splinter_box_runs();
