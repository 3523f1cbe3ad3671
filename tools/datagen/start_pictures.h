#pragma once
// The pictures start-up shows before the sprite files load: the loading picture and the
// player portraits of "faces.bmp".
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/formats.h"

namespace datagen {

// Draws text in a plain 5 x 7 block font (capitals, digits and a few signs), each dot a
// `scale` x `scale` square, the text's top-left corner at (x, y).
void draw_block_text(Picture& picture, int32_t x, int32_t y, const std::string& text, int32_t scale,
                     uint16_t colour);
int32_t block_text_width(const std::string& text, int32_t scale);

// "frontend_loading_zn.tgx": 800 x 600, the title over a castle on a hill at dusk, with a
// dark band where the loading bar runs.
Picture loading_picture();

// "faces.bmp": 710 x 154, twenty portraits of 64 x 66 at (7 + 71 i, 7) and (7 + 71 i, 81),
// magenta around them; 0xRRGGBB pixels, top row first.
constexpr int32_t kFacesPictureWidth = 710;
constexpr int32_t kFacesPictureHeight = 154;
std::vector<uint32_t> faces_picture();

// Writes both into a data folder. False when a file cannot be written.
bool write_start_pictures(const std::string& folder);

}  // namespace datagen
