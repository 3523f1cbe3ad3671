#pragma once
// The list of sprite files the stand-in data set writes: for each file of the game's list its
// name, image type, the number of frames the game's code can reach (with a margin where only a
// lower bound is known) and the family of art that draws it.
#include <cstdint>
#include <span>
#include <string_view>

enum SpriteArt : uint8_t {
    ART_PLACEHOLDER,    // named in the list only: one neutral image
    ART_MASKS,          // click masks of the build menu (full blue where a click hits)
    ART_LAND,           // plain ground: height bands x shades x variants
    ART_CHEVRONS,       // side faces under raised ground
    ART_SEA,            // rivers, lakes, fords, banks, moat
    ART_SEA_OPEN,       // open sea and shores
    ART_CLIFFS,         // cliff faces and waterfalls
    ART_WALL_STRIPS,    // side faces of walls
    ART_LAND_FEATURES,  // rocks, stone, iron, wall ground, crenels, stairs
    ART_FARMLAND,       // wheat, hops, fences, orchard
    ART_GOODS_PILES,    // goods-yard piles by kind and amount
    ART_LAND_BLENDS,    // ground kinds and their edges
    ART_ROCK_OBJECTS,   // editor rocks and small map objects
    ART_DEBUG_TILES,    // region and move-flag numbers, the border diamond
    ART_PLAN_TILES,     // plan view of structures and walls
    ART_RUIN_TILES,     // ruin ground and ruined structures
    ART_PITCH_TILES,    // pitch ditches
    ART_PIT_TILES,      // killing pits
    ART_STRUCTURE,      // structure pieces: isometric blocks with a label
    ART_PERSON,         // a chimp: small figure with facing and walk cycle
    ART_ANIMAL,         // four-legged animals
    ART_BIRD_BODY,      // chickens
    ART_ENGINE,         // siege engines, tents, shields, rams, towers
    ART_TREE,           // big trees that sway and fall
    ART_SHRUB,          // plants
    ART_OVERLAY,        // animated parts of structures
    ART_ARROWS,         // arrows and bolts: pitch classes x 16 directions
    ART_STONES,         // thrown stones and chips
    ART_FIRE,           // flames
    ART_SMOKE,          // smoke, steam, dust and their highlight frames
    ART_FLYING_BIRDS,   // crows and gulls
    ART_SPLASH,         // water splashes
    ART_FLAGS,          // flags and banners in player colours
    ART_ICONS,          // interface icons and buttons
    ART_FRAMES,         // interface frames, boxes, scroll bars (the main interface file)
    ART_MARKERS,        // markers, health bars, order icons over the map
    ART_PANELS,         // 800-pixel bottom panels
    ART_FACES,          // the popularity face
    ART_SLIDER,         // the food bar
    ART_WALL_OVERLAY,   // wall and tower overlay pieces
    ART_FONT,           // anti-aliased glyphs of the five fonts
    ART_DIGITS,         // slanted big digits
};

struct SpriteFileInfo {
    int number;         // 1-based file number of the game's list
    const char* name;   // as in the list, without extension
    uint8_t type;       // image type 1..5
    int frames;         // images written
    SpriteArt art;      // drawing family
    uint16_t colour;    // main colour of the art (555)
    const char* label;  // short label drawn on the art, may be empty
    int death_first;    // figures: frames of their deaths (engines: their wreck), 0 when none
    int death_last;
};

constexpr int SPRITE_FILE_COUNT = 206;

// All 206 rows in list order (row k is file k + 1).
std::span<const SpriteFileInfo> sprite_manifest();
const SpriteFileInfo& sprite_file_info(int number);
