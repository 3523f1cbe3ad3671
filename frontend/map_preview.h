#pragma once
// The map preview: a 200 x 200 picture of the whole map in the minimap's colours, kept in every
// map's header so that the set-up view and the map lists show a map without loading it, with the
// places of the map's keeps marked for the start positions.
//
// The picture lives in the minimap thumbnail (555 pixels, 0 where nothing is drawn); the keeps'
// places are the header's eight (x, y) pairs of preset slots, (-1, -1) where the map has none.
#include <array>
#include <cstdint>

constexpr int32_t kPreviewSide = 200;
constexpr int32_t kPreviewMarks = 8;

struct PreviewMark {
    int32_t x = -1, y = -1;  // picture pixel; negative when the position has no keep
};
using PreviewMarks = std::array<PreviewMark, kPreviewMarks>;

// Draws the world as it stands into the thumbnail picture and finds its keeps' places; a map
// writer calls it before the header is written.
void render_map_preview();
// Turns the thumbnail picture into its stored form (a palette of at most 256 colours, then one
// index per pixel); the bytes stored, 40,512.
int32_t pack_map_preview();
// The picture pixel where a tile of a map of the given size lands; (-1, -1) off the picture.
PreviewMark preview_pixel_of_tile(int32_t x, int32_t y, int32_t map_size);

// The keeps' places of the map whose header was read last (the preview values).
PreviewMarks previewed_start_marks();
// The keeps' places of the world's own header values (what render_map_preview found).
PreviewMarks map_start_marks();

// Copies the thumbnail picture to the screen with its top-left at (x, y), leaving out the
// pixels where nothing is drawn.
void draw_map_preview(int32_t x, int32_t y);
