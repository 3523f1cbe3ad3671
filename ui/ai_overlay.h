#pragma once
// The computer players' status overlay of the developer's read-outs: a row per player still in
// the game with his stage, pause, target, layout and the sizes of his troop groups against what
// his personality asks. The texts are laid out first, so that what it says can be checked
// without drawing.
#include <cstdint>
#include <string>
#include <vector>

// One text of the overlay: its offset from the overlay's corner and its colour (24-bit).
struct AiOverlayText {
    int32_t x, y;
    int32_t colour;
    std::string text;
};

std::vector<AiOverlayText> ai_overlay_texts();
// Drawn with its corner at (x, y); the first row stands 24 pixels below it.
void draw_ai_overlay(int32_t x, int32_t y);
