#pragma once
// The .tgx pictures of the stand-in data set: front-end backgrounds, slides, side pictures,
// sketches and portraits, each drawn procedurally. The game draws its captions over them, so
// they carry no words.
#include <string>
#include <vector>

#include "tools/datagen/art_canvas.h"

namespace datagen {

struct PictureSpec {
    std::string folder;  // "gfx" or "gfx8"
    std::string name;    // file name with ".tgx"
    int width, height;
    int style;  // how it is drawn (see pictures.cpp)
};

// Every picture the game names, except the loading picture (written with the start pictures).
std::vector<PictureSpec> picture_list();
Canvas16 draw_picture(const PictureSpec& spec);

// "gfx8/campaign_map_england_hotspots.bmp": the campaign map's regions (values 21..40) in a 5 x 4
// grid, each with the anchor of one mission (values 1..20) at its middle.
std::vector<uint8_t> campaign_hotspots_bmp();

// Draws and writes them all (the hot-spot bitmap too). False, with a line on stderr, when one
// cannot be written.
bool write_pictures(const std::string& folder);

}  // namespace datagen
