#pragma once
// The run-length blitters: every sprite, picture and glyph is drawn by one of these. They draw
// onto a BlitTarget, clip whole rows to its row range, never clip columns (an image at x < 0 is
// not drawn at all) and, when the target asks for it, draw at half scale. Levels are 0..32, the
// weight of the background in 32nds.
//
// A caller that would write outside the target's buffer (an image wider than the room to the
// right of x, a level outside 0..32, a mask smaller than the image) draws nothing; the test build
// stops on an assertion so that such a caller is found. Damaged run-length data stops the draw
// at the damaged line.
#include <array>
#include <cstdint>
#include <span>

#include "engine/gfx/blit_target.h"
#include "engine/gfx/rle_sprite.h"

using Palette = std::span<const uint16_t, 256>;

// 16-bit image, copy and fill runs as they are. Honours half scale.
void blit_rle(const BlitTarget& target, int32_t x, int32_t y, const RleSprite& sprite);
// 16-bit image blended over the target: d = T[32 - level](s) + T[level](d). Honours half scale.
void blit_rle_shaded(const BlitTarget& target, int32_t x, int32_t y, const RleSprite& sprite,
                     int32_t level);
// 16-bit image blended by the blue channel of `mask`, a picture of the image's size (the button
// scratch buffer): with a = mask blue - level, a <= 0 keeps the target, 31 writes the image,
// otherwise d = T[a](s) + T[32 - a](d). Full size always.
void blit_rle_overlay(const BlitTarget& target, int32_t x, int32_t y, const RleSprite& sprite,
                      std::span<const uint16_t> mask, int32_t level);
// Every pixel of copy and fill runs in one colour. Full size always.
void blit_rle_glyph(const BlitTarget& target, int32_t x, int32_t y, const RleSprite& sprite,
                    uint16_t colour);
// Anti-aliased glyph: the green of each pixel is its coverage; the colour is mixed into the target
// by coverage x (32 - level) / 32. Full size always.
void blit_rle_glyph_shaded(const BlitTarget& target, int32_t x, int32_t y, const RleSprite& sprite,
                           uint16_t colour, int32_t level);
// 8-bit image through a palette. Honours half scale.
void blit_rle_palette(const BlitTarget& target, int32_t x, int32_t y, const RleSprite& sprite,
                      Palette palette);
// Full-size palette spans, and the chunk forms of palette and 16-bit images, are drawn 32 pixels
// a step with the processor's 512-bit registers where it has them; where it has 256-bit ones only,
// the chunk forms of palette images of at most 32 colours are, 16 pixels a step; not allowed, a
// pixel at a time. All give the same pixels (the tests draw each).
void allow_wide_blits(bool allowed);
// Whether they are drawn with the 512-bit registers now (the map view's 16-bit images then carry
// their chunk forms).
bool wide_blits();
// Whether palette chunk forms are drawn with either now (the map view's palette images then carry
// theirs).
bool wide_palette_blits();
// The palette image blended at the level; level 32 draws nothing. Honours half scale.
void blit_rle_palette_shaded(const BlitTarget& target, int32_t x, int32_t y,
                             const RleSprite& sprite, Palette palette, int32_t level);

// Scales every non-zero pixel of rows y1..y2 (at least row y1), columns x1..x2 by T[level].
// Levels 33..64 count as 64 - level, levels above 64 as 0.
void shade_screen_rect(const BlitTarget& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t level);

constexpr int32_t PALETTE_COLOURS = 9;
constexpr int32_t PALETTES_PER_FILE = 10;
// The colour map before any game deals colours: it is also the players' default colour indices.
constexpr std::array<int32_t, PALETTE_COLOURS> DEFAULT_COLOUR_PALETTE_MAP = {0, 1, 3, 4, 2,
                                                                             6, 5, 7, 8};

// The palette slot of a player colour: colours 1 and 4 trade places, then the slot is the colour
// itself when `direct` is set, else its entry in the colour map. The trade stays inside the call:
// drawing twice with one colour uses one palette. -1 when the colour or its map entry is out of
// range (the map comes from saved games).
int32_t palette_slot(int32_t palette_colour, bool direct,
                     std::span<const int32_t, PALETTE_COLOURS> colour_palette_map);
