#pragma once
// The statistics debug page: the local player's goods and main figures, and the running counts
// and limits of the world's tables, so that a tester can watch the simulation's load. It is laid
// out as runs of text first, so what it says can be checked without drawing; it only reads.
#include <cstdint>
#include <string>
#include <vector>

// One run: a label (drawn white) or a value (drawn blue), at its offset from the page's corner,
// or (x -1) straight after the run before it on its row.
struct StatisticsRun {
    int32_t x, y;
    bool value;
    std::string text;
};

std::vector<StatisticsRun> statistics_page_runs();
// Draws the page with its top-left corner at (x, y).
void show_statistics_debug_page(int32_t x, int32_t y);
