/*
 * Converts drawn art into the form the sprite file writer takes and writes one file for each
 * distinct name of the manifest. write_sprite_files draws a row's art, passes it through
 * sprite_file_of and hands the result to the writer. Each art image yields one output image at the
 * same index, which the relative references between images depend on.
 */
#include "tools/datagen/sprite_files.h"

#include <cstdio>
#include <set>

namespace datagen {

namespace {

Picture picture_of(const Canvas16& canvas) {
    Picture picture(canvas.width, canvas.height);
    picture.pixels = canvas.pixels;  // the canvases mark transparency with the writers' value
    return picture;
}

Picture picture_of(const Canvas8& canvas) {
    Picture picture(canvas.width, canvas.height);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const uint8_t index = canvas.pixels[i];
        picture.pixels[i] = index == CANVAS_KEY8 ? kTransparent : index;
    }
    return picture;
}

// The 16-bit picture_of copies pixels untranslated, which works only while both transparent values
// are equal.
static_assert(CANVAS_KEY == kTransparent);

}  // namespace

Gm1File sprite_file_of(const ArtFile& art) {
    Gm1File file;
    file.type = art.type;
    file.anchor_x = art.anchor_x;
    file.anchor_y = art.anchor_y;
    file.palettes = art.palettes;
    file.images.reserve(art.images.size());
    // Index of the latest image with pixels of its own, -1 until there is one; a repeat before
    // that is converted as an ordinary image.
    int last_own = -1;
    for (size_t i = 0; i < art.images.size(); ++i) {
        const ArtImage& image = art.images[i];
        Gm1Image out;
        if (image.repeat && last_own >= 0) {
            // A held pose: no data of its own, the size of the picture it repeats.
            const Gm1Image& lender = file.images[size_t(last_own)];
            out.header = lender.header;
            if (art.type != GM1_TYPE_TILE) {
                // The size comes from the lender's picture, because the images built below set no
                // width or height in their header here.
                out.header.width = int16_t(lender.picture.width);
                out.header.height = int16_t(lender.picture.height);
            }
            out.header.flags = GM1_IMAGE_SHARED;
            // A negative distance back: image 7 repeating image 5 stores -2. Repeats do not move
            // last_own, so a run of them refers to the same picture.
            out.header.relative_image = int16_t(last_own - int(i));
            file.images.push_back(std::move(out));
            continue;
        }
        last_own = int(i);
        switch (art.type) {
            case GM1_TYPE_TILE:
                for (int y = 0; y < TILE_HEIGHT; ++y)
                    for (int x = 0; x < TILE_WIDTH; ++x)
                        if (in_tile_diamond(x, y)) out.diamond.push_back(image.image.at(x, y));
                if (image.upper.height > 0) {
                    out.picture = picture_of(image.upper);
                    out.header.upper_x = int8_t(image.upper_x);
                }
                break;
            case GM1_TYPE_PALETTE:
                out.picture = picture_of(image.image8);
                break;
            default:
                out.picture = picture_of(image.image);
                out.header.offset_y = int16_t(image.offset_y);
                break;
        }
        file.images.push_back(std::move(out));
    }
    return file;
}

bool write_sprite_files(const std::string& folder) {
    std::set<std::string> written;
    for (const SpriteFileInfo& info : sprite_manifest()) {
        // Repeated names are skipped before drawing, so the first row with a name decides its art.
        if (!written.insert(info.name).second) continue;
        const std::string path = folder + "/gm/" + info.name + ".gm1";
        if (!write_gm1(path, sprite_file_of(draw_sprite_file(info)))) {
            std::fprintf(stderr, "ombrevia-data: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace datagen
