#pragma once
// The .tgx pictures of the stand-in data set: front-end backgrounds, slides, side pictures,
// sketches and portraits, each drawn procedurally with its title.
#include <string>
#include <vector>

#include "tools/datagen/art_canvas.h"

namespace datagen {

struct PictureSpec {
    std::string folder;  // "gfx" or "gfx8"
    std::string name;    // file name with ".tgx"
    int width, height;
    std::string title;  // drawn on the picture
    int style;          // how it is drawn (see pictures.cpp)
};

// Every picture the game names, except the loading picture (written with the start pictures).
std::vector<PictureSpec> picture_list();
Canvas16 draw_picture(const PictureSpec& spec);

// Draws and writes them all. False, with a line on stderr, when one cannot be written.
bool write_pictures(const std::string& folder);

}  // namespace datagen
