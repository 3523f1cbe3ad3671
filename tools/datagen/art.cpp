/*
 * Turns an entry of the sprite list into a finished art file by handing it to the drawing family
 * that its art kind belongs to. It also supplies the colours that palette images share: each base
 * colour is spread into a ramp from dark to light, and the ramps are laid out in ten palettes. The
 * palettes differ only in the player band, which holds either player colours, ordered by the slot
 * the blitters look up, or foliage greens.
 */
#include "tools/datagen/art.h"

#include "engine/gfx/rle_blit.h"

namespace {

struct Rgb {
    int r, g, b;
};

// Indexed by PaletteRamp, so the order must follow that enum. The entry at RAMP_MAIN is not used,
// because make_palettes puts the file's main colour there.
constexpr Rgb RAMP_BASE[RAMP_COUNT] = {
    {128, 128, 128}, {225, 180, 140}, {140, 95, 55},   {60, 130, 50},  {110, 160, 70},
    {150, 145, 135}, {120, 130, 150}, {190, 40, 35},   {220, 180, 50}, {235, 235, 225},
    {60, 110, 190},  {250, 150, 30},  {220, 200, 110}, {130, 60, 150}, {90, 60, 35},
    {128, 128, 128}, {30, 30, 32},    {210, 190, 140},
};

// Player colours by player as the default colour table gives them: grey, red, orange, yellow,
// blue, black, purple, light blue, green, and brown for the override colour.
constexpr Rgb PLAYER_BASE[10] = {
    {200, 200, 200}, {210, 40, 40},  {240, 140, 30}, {235, 215, 50}, {50, 80, 220},
    {60, 60, 60},    {150, 60, 190}, {90, 190, 230}, {60, 170, 60},  {150, 100, 50},
};

// Indexed directly by palette slot, unlike the player colours, which go through the slot table
// first.
constexpr Rgb FOLIAGE_BASE[10] = {
    {60, 140, 50},  {80, 150, 45},  {50, 120, 60}, {100, 150, 50}, {70, 130, 40},
    {140, 140, 40}, {170, 110, 40}, {50, 110, 50}, {90, 160, 70},  {120, 120, 50},
};

// Needs at least two shades, since the range is divided by shades - 1. With 8 shades, shade 3
// gives 35 + 285 / 7 = 75 percent and shade 7 gives 130.
uint16_t ramp_colour(Rgb base, int shade, int shades) {
    // From 35% (darkest) to 130% (lightest) of the base colour.
    const int percent = 35 + shade * 95 / (shades - 1);
    return shade555(rgb555(base.r, base.g, base.b), percent);
}

// The player whose colour each palette slot carries: the blitters send player p to the slot
// `palette_slot` gives under the default colour table, so the palettes are laid out by that slot
// and not by the player's number.
std::array<int, PALETTES_PER_FILE> player_of_palette_slot() {
    // Starts with each slot standing for its own number, so a slot that no player is sent to still
    // has a valid colour.
    std::array<int, PALETTES_PER_FILE> player{};
    for (int s = 0; s < PALETTES_PER_FILE; ++s)
        player[size_t(s)] = s;
    for (int p = 0; p < PALETTE_COLOURS; ++p) {
        const int32_t s = palette_slot(p, false, DEFAULT_COLOUR_PALETTE_MAP);
        // A negative slot means there is no palette to fill. If two players share a slot, the
        // higher number wins.
        if (s >= 0) player[size_t(s)] = p;
    }
    return player;
}

}  // namespace

uint16_t player_colour(int player, int shade) {
    // The remainder wraps numbers from 10 upward; a negative player would index before the table.
    return ramp_colour(PLAYER_BASE[player % 10], shade, 16);
}

void make_palettes(ArtFile& file, uint16_t main, bool foliage) {
    int mr, mg, mb;
    rgb_of(main, mr, mg, mb);
    const std::array<int, PALETTES_PER_FILE> player_of_slot = player_of_palette_slot();
    for (int slot = 0; slot < 10; ++slot) {
        auto& palette = file.palettes[slot];
        // The 18 ramps fill indexes 1 to 144 and the player band 200 to 215; index 0 and the rest
        // stay 0.
        palette.fill(0);
        for (int ramp = 0; ramp < RAMP_COUNT; ++ramp) {
            const Rgb base = ramp == RAMP_MAIN ? Rgb{mr, mg, mb} : RAMP_BASE[ramp];
            for (int shade = 0; shade < 8; ++shade)
                palette[ramp_index(static_cast<PaletteRamp>(ramp), shade)] =
                    ramp_colour(base, shade, 8);
        }
        for (int shade = 0; shade < 16; ++shade)
            palette[player_index(shade)] = foliage
                                               ? ramp_colour(FOLIAGE_BASE[slot], shade, 16)
                                               : player_colour(player_of_slot[size_t(slot)], shade);
    }
}

ArtFile draw_sprite_file(const SpriteFileInfo& info) {
    ArtFile file;
    file.type = info.type;
    switch (info.art) {
        case ART_LAND:
        case ART_CHEVRONS:
        case ART_SEA:
        case ART_SEA_OPEN:
        case ART_CLIFFS:
        case ART_WALL_STRIPS:
        case ART_LAND_FEATURES:
        case ART_FARMLAND:
        case ART_GOODS_PILES:
        case ART_LAND_BLENDS:
        case ART_ROCK_OBJECTS:
        case ART_DEBUG_TILES:
        case ART_PLAN_TILES:
        case ART_RUIN_TILES:
        case ART_PITCH_TILES:
        case ART_PIT_TILES:
            draw_terrain_art(info, file);
            break;
        case ART_STRUCTURE:
            draw_structure_art(info, file);
            break;
        case ART_PERSON:
        case ART_ANIMAL:
        case ART_BIRD_BODY:
        case ART_ENGINE:
        case ART_TREE:
        case ART_SHRUB:
        case ART_OVERLAY:
        case ART_FLAGS:
            draw_figure_art(info, file);
            break;
        case ART_ARROWS:
        case ART_STONES:
        case ART_FIRE:
        case ART_SMOKE:
        case ART_FLYING_BIRDS:
        case ART_SPLASH:
        case ART_MARKERS:
            draw_effect_art(info, file);
            break;
        case ART_FONT:
        case ART_DIGITS:
            draw_glyph_art(info, file);
            break;
        // Any kind not listed above is drawn as interface art, so a new terrain or figure kind
        // needs its own case or it silently ends up here.
        default:
            draw_interface_art(info, file);
            break;
    }
    return file;
}
