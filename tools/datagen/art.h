#pragma once
// The stand-in art of every sprite file, drawn procedurally: what each image looks like, its
// size and placement, before it is coded into a sprite file.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/datagen/art_canvas.h"
#include "tools/datagen/sprite_manifest.h"

struct ArtImage {
    // Types 1, 4 and 5: the picture (CANVAS_KEY where transparent; type 5 has none).
    // Type 3: the 30 x 16 tile cell; only its diamond pixels are stored.
    Canvas16 image;
    // Type 2: palette indexes, CANVAS_KEY8 where transparent.
    Canvas8 image8;
    // Type 3 only: the part drawn above the diamond (empty when the tile has none), placed at
    // column `upper_x` of the cell; its height is `offset_y` + 7.
    Canvas16 upper;
    int upper_x = 0;
    // Type 3: the upper part's height less 7. Type 4: rows of the glyph above the baseline.
    int offset_y = 0;
    // Set: the same picture as the image before it (a held pose), stored once. The picture
    // fields stay empty.
    bool repeat = false;
};

struct ArtFile {
    uint8_t type = 1;
    int32_t anchor_x = 0;
    int32_t anchor_y = 0;
    // Ten palettes of 555 colours, used by type 2.
    std::array<std::array<uint16_t, 256>, 10> palettes{};
    std::vector<ArtImage> images;
};

// Draws every image of one sprite file of the list.
ArtFile draw_sprite_file(const SpriteFileInfo& info);

// Size of the cell of a terrain tile and of the rows of a side-face strip.
constexpr int TILE_WIDTH = 30;
constexpr int TILE_HEIGHT = 16;
constexpr int STRIP_HEIGHT = 168;

// Whether (x, y) of a 30 x 16 cell lies in the tile diamond: rows 0-7 hold 2, 6, ... 30
// pixels from columns 14, 12, ... 0; rows 8-15 mirror them.
constexpr bool in_tile_diamond(int x, int y) {
    const int row = y < 8 ? y : 15 - y;
    return x >= 14 - 2 * row && x < 16 + 2 * row;
}

// Families of the art, each filling `file.images` (and palettes, anchors) for its rows.
void draw_terrain_art(const SpriteFileInfo& info, ArtFile& file);
void draw_structure_art(const SpriteFileInfo& info, ArtFile& file);
// The side in tiles of the look a structure type shows for a build kind (0: the type's own):
// its footprint, except that a farm shows only its farmhouse; below 1 the kind has no look.
int structure_look_side(int type, int kind = 0);
// The top layer of a standing tower (the castle overlay frame its handler shows), into `out`:
// the front its pictures, shared with its ruin, show broken, mended. False for other frames.
bool draw_tower_layer(int frame, ArtImage& out);
void draw_figure_art(const SpriteFileInfo& info, ArtFile& file);
void draw_effect_art(const SpriteFileInfo& info, ArtFile& file);
// The tutorial's arrow frames of the floats file (art_tutorial.cpp).
bool is_tutorial_arrow_frame(int file_number, int frame);
Canvas16 draw_tutorial_arrow_frame(int frame);
void draw_interface_art(const SpriteFileInfo& info, ArtFile& file);
void draw_glyph_art(const SpriteFileInfo& info, ArtFile& file);

// A small deterministic hash for speckles and variants.
constexpr uint32_t art_hash(uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    uint32_t h =
        a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Palette layout of the palette images: index 0 is never drawn; 24 ramps of 8 shades (dark to
// light) from index 1; then 16 shades of the player colour, which differ per palette.
enum PaletteRamp : uint8_t {
    RAMP_GREY,
    RAMP_SKIN,
    RAMP_WOOD,
    RAMP_LEAF,
    RAMP_GRASS,
    RAMP_STONE,
    RAMP_IRON,
    RAMP_RED,
    RAMP_GOLD,
    RAMP_WHITE,
    RAMP_WATER,
    RAMP_FIRE,
    RAMP_STRAW,
    RAMP_PURPLE,
    RAMP_HAIR,
    RAMP_MAIN,
    RAMP_BLACK,
    RAMP_SAND,
    RAMP_COUNT
};
constexpr uint8_t ramp_index(PaletteRamp ramp, int shade) {
    return static_cast<uint8_t>(1 + ramp * 8 + (shade < 0 ? 0 : shade > 7 ? 7 : shade));
}
constexpr uint8_t PLAYER_BAND = 200;
constexpr uint8_t player_index(int shade) {
    return static_cast<uint8_t>(PLAYER_BAND + (shade < 0 ? 0 : shade > 15 ? 15 : shade));
}
// The ten palettes: the fixed ramps (RAMP_MAIN from `main`) and a player colour per palette.
// With `foliage` the player band holds greens that vary per palette (trees and plants).
void make_palettes(ArtFile& file, uint16_t main, bool foliage);
// 555 colour of a player (0..8, 9 the override colour), at a shade of 0..15.
uint16_t player_colour(int player, int shade);
// The map editor's brush marks, seven cells from this offset of the land feature tiles; false
// for other offsets.
constexpr int kEditorBrushMarkFirst = 150;
bool draw_editor_brush_mark(int offset, Canvas16& out);
