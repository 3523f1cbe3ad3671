#pragma once
// The button scratch buffer: a small 16-bit picture that one frame at a time is rendered into,
// at (0, 0) over the colour key. The highlighted drawing reads it back as the blend mask of a
// button piece, and the pixel-exact hit test of picture buttons reads the pixel under the mouse.
// Sized once at start-up for the largest button picture; nothing is allocated per frame.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/gfx/blit_target.h"

constexpr int32_t kButtonScratchMinSide = 350;

struct ButtonScratch {
    std::vector<uint16_t> pixels;
    int32_t max_width;
    int32_t max_height;
    int32_t frame_width;  // the row length of the frame last rendered
    int32_t frame_height;

    void init();
    // Allocates room for the largest frame, each side at least kButtonScratchMinSide.
    void size(int32_t largest_width, int32_t largest_height);
    void destroy();

    // Renders a frame of a sprite file at (0, 0) over the colour key. False when the frame does
    // not exist or does not fit; the buffer is then left empty (width 0).
    bool render(int32_t file, int32_t frame);
    // The rendered pixel at (x, y); the colour key outside the rendered frame.
    uint16_t pixel(int32_t x, int32_t y) const;
    // The rendered frame as the blend mask of an image of its size.
    std::span<const uint16_t> mask() const;
    // The target the plain blitter writes while the sprite bank draws into the buffer.
    BlitTarget target(int32_t pixel_format) const;

    // The pixel test of a button: renders the frame and looks at (x, y) in it, the mouse
    // relative to the button. A picture hits where it is not transparent; a mask (`mask` set)
    // where it is not transparent and its blue is full. A point outside the frame misses.
    bool hit_test(int32_t file, int32_t frame, int32_t x, int32_t y, bool mask);
};

extern ButtonScratch button_scratch;
