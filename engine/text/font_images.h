#pragma once
// What the text routines take from the sprite bank and the pixel formats: where a sprite file's
// frames start, the width of an image, drawing one glyph, and the display pixel of a Windows
// colour value. The one place where text meets the sprite bank.
#include <cstdint>

// Global image number of frame `frame` (from 1) of sprite file `file`; 0 when there is none.
int32_t font_image_of(int32_t file, int32_t frame);
// Number of images of a sprite file; 0 when it is not loaded.
int32_t font_file_image_count(int32_t file);
// Width of a global image; 0 when there is no such image.
int32_t font_image_width(int32_t image);
// Draws a glyph image with its baseline at y (the sprite bank's glyph drawer) and returns the
// extra advance the drawer reports for a glyph in a key-cap box.
int32_t font_draw_glyph(int32_t x, int32_t y, int32_t image, int32_t kind, int32_t size,
                        uint16_t pixel, int32_t fade);
// One glyph of a line: its image drawn with the baseline at (x, y).
struct FontGlyph {
    int32_t x, y, image;
    bool operator==(const FontGlyph&) const = default;
};
// Draws the glyphs of a line as font_draw_glyph draws each outside a key-cap box. A line drawn
// again in the same way over the same pixels as the last time comes out as it did then: it is
// copied from then instead of blended again glyph by glyph (the read-outs over the map draw the
// same lines every frame over a map that seldom changes beneath them).
void font_draw_glyphs(const FontGlyph* glyphs, int32_t count, int32_t kind, int32_t size,
                      uint16_t pixel, int32_t fade);
// An underline from x1 to x2 on row y in the text's pixel.
void font_draw_underline(int32_t x1, int32_t x2, int32_t y, uint16_t pixel);
uint16_t font_pixel_of(int32_t colour);

// Sets the targets of the sprite bank and of the underline from the text object's for the life of
// one text call.
class FontTargetScope {
public:
    FontTargetScope();
    ~FontTargetScope();
    FontTargetScope(const FontTargetScope&) = delete;
    FontTargetScope& operator=(const FontTargetScope&) = delete;

private:
    int32_t saved_;
    int32_t saved_lines_;
};
