/*
 * Renders one sprite frame at a time into a shared buffer and lets drawing and mouse tests read it
 * back. size must run before render, since an empty buffer refuses every frame. A successful
 * render replaces the last frame and sets the row length that pixel, mask and target use.
 */
#include "engine/gfx/button_scratch.h"

#include <algorithm>

#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"

ButtonScratch button_scratch;

namespace {
constexpr uint16_t kFullBlue = 0x1F;
}

void ButtonScratch::init() {
    pixels.clear();
    max_width = max_height = frame_width = frame_height = 0;
}

void ButtonScratch::size(int32_t largest_width, int32_t largest_height) {
    max_width = std::max(largest_width, kButtonScratchMinSide);
    max_height = std::max(largest_height, kButtonScratchMinSide);
    pixels.assign(size_t(max_width) * size_t(max_height), 0);
    frame_width = frame_height = 0;
}

void ButtonScratch::destroy() {
    init();
}

bool ButtonScratch::render(int32_t file, int32_t frame) {
    frame_width = frame_height = 0;
    const int32_t g = sprite_bank.image_number(file, frame);
    if (!g || pixels.empty()) return false;
    const Gm1ImageHeader& h = sprite_bank.image_headers[size_t(g)];
    if (h.width <= 0 || h.height <= 0 || h.width > max_width || h.height > max_height) return false;
    // Set before drawing because target takes its row length and bounds from them. Rows are packed
    // at the frame's width, not at max_width.
    frame_width = h.width;
    frame_height = h.height;
    std::fill_n(pixels.begin(), size_t(frame_width) * size_t(frame_height), colour_magenta);
    // Put back afterwards so that the caller's later drawing keeps its own target.
    const int32_t kept = sprite_bank.draw_target;
    sprite_bank.draw_target = 2;
    sprite_bank.draw_image(file, frame, 0, 0);
    sprite_bank.draw_target = kept;
    return true;
}

uint16_t ButtonScratch::pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= frame_width || y >= frame_height) return colour_magenta;
    return pixels[size_t(y) * size_t(frame_width) + size_t(x)];
}

// The span views the live buffer: the next successful render, also one inside hit_test, overwrites
// what it shows.
std::span<const uint16_t> ButtonScratch::mask() const {
    return {pixels.data(), size_t(frame_width) * size_t(frame_height)};
}

BlitTarget ButtonScratch::target(int32_t pixel_format) const {
    BlitTarget t;
    if (frame_width <= 0) return t;
    t.pixels = const_cast<uint16_t*>(pixels.data());
    t.pitch = frame_width * 2;
    t.width = frame_width;
    t.height = frame_height;
    t.first_row = 0;
    t.last_row = frame_height;
    t.pixel_format = pixel_format;
    return t;
}

bool ButtonScratch::hit_test(int32_t file, int32_t frame, int32_t x, int32_t y, bool as_mask) {
    if (!render(file, frame)) return false;
    // A control may be larger than its frame: a point beyond the frame is no part of it.
    if (x < 0 || y < 0 || x >= frame_width || y >= frame_height) return false;
    const uint16_t p = pixel(x, y);
    // Tested before the mask, since magenta also has full blue: 0x7C1F & 0x1F is 0x1F. Without
    // this a transparent point would hit a mask.
    if (p == colour_magenta) return false;
    return !as_mask || (p & kFullBlue) == kFullBlue;
}
