// Terrain tiles (diamonds with optional upper parts) and side-face strips.
#include <algorithm>
#include <string>

#include "tools/datagen/art.h"
#include "world/tile_patterns.h"

namespace {

// Parts of a tile as the unturned view shows it, named by the neighbour beyond them: the north
// side is the upper right edge, east the lower right, south the lower left, west the upper left;
// the corners NE, SE, SW and NW are the right, bottom, left and top points of the diamond.
enum : unsigned {
    PART_N = 1,
    PART_E = 2,
    PART_S = 4,
    PART_W = 8,
    PART_NE = 16,
    PART_SE = 32,
    PART_SW = 64,
    PART_NW = 128,
    PART_CORNERS = PART_NE | PART_SE | PART_SW | PART_NW,
};

// Whether pixel (x, y) lies in one of the parts: a band along a side `depth` deep (0 is half the
// tile, 168 a third of the way in), or the tip of a corner.
bool in_tile_part(int x, int y, unsigned parts, int depth = 168) {
    const int a = 16 * (2 * x - 29), b = 30 * (2 * y - 15);  // 464 and 450 at the points
    constexpr int kCorner = 264;
    return ((parts & PART_N) && a - b > depth) || ((parts & PART_E) && a + b > depth) ||
           ((parts & PART_S) && b - a > depth) || ((parts & PART_W) && -a - b > depth) ||
           ((parts & PART_NE) && a > kCorner) || ((parts & PART_SE) && b > kCorner) ||
           ((parts & PART_SW) && -a > kCorner) || ((parts & PART_NW) && -b > kCorner);
}

// The parts an edge-pattern frame offset names (see world/tile_patterns.h): one side, two
// sides, one corner, none (32) or all four corners (33).
unsigned edge_pattern_parts(int offset) {
    constexpr unsigned kParts[] = {PART_N,          PART_E,          PART_S,
                                   PART_W,          PART_N | PART_W, PART_N | PART_E,
                                   PART_E | PART_S, PART_S | PART_W};
    if (offset < 16) return kParts[offset / 4];
    if (offset < 24) return kParts[4 + (offset - 16) / 2];
    constexpr unsigned kCornerParts[] = {PART_SE, PART_SW, PART_NW, PART_NE};
    if (offset < 32) return kCornerParts[(offset - 24) / 2];
    return offset == 32 ? 0u : PART_CORNERS;
}

// The parts of the land beside a bank row of the orthogonal-mask table.
unsigned bank_row_parts(int row) {
    constexpr unsigned kRows[] = {PART_N,          PART_E,          PART_S, PART_W,
                                  PART_E | PART_W, PART_N | PART_S, 0};
    return kRows[row];
}

void paint_parts(Canvas16& cell, unsigned parts, uint16_t colour, int depth = 168) {
    for (int y = 0; y < TILE_HEIGHT; ++y)
        for (int x = 0; x < TILE_WIDTH; ++x)
            if (in_tile_diamond(x, y) && in_tile_part(x, y, parts, depth)) cell.set(x, y, colour);
}

// A tile cell filled with its colour, speckled by variant, lit on its upper edges and shaded on
// its lower ones so that neighbouring tiles stay apart on the map.
Canvas16 tile_cell(uint16_t colour, uint32_t variant, int speckle = 12) {
    Canvas16 cell(TILE_WIDTH, TILE_HEIGHT, CANVAS_KEY);
    const uint16_t light = shade555(colour, 118), dark = shade555(colour, 72);
    const uint16_t fleck_a = shade555(colour, 88), fleck_b = shade555(colour, 110);
    for (int y = 0; y < TILE_HEIGHT; ++y)
        for (int x = 0; x < TILE_WIDTH; ++x) {
            if (!in_tile_diamond(x, y)) continue;
            uint16_t p = colour;
            const uint32_t h = art_hash(x, y, variant);
            if (h % 100 < static_cast<uint32_t>(speckle)) p = (h >> 8) & 1 ? fleck_a : fleck_b;
            const bool edge = !in_tile_diamond(x - 1, y) || !in_tile_diamond(x + 1, y) ||
                              !in_tile_diamond(x, y - 1) || !in_tile_diamond(x, y + 1);
            if (edge) p = y < 8 ? light : dark;
            cell.set(x, y, p);
        }
    return cell;
}

// Draws a line over the diamond only.
void diamond_line(Canvas16& cell, int x0, int y0, int x1, int y1, uint16_t colour) {
    Canvas16 mark(TILE_WIDTH, TILE_HEIGHT, CANVAS_KEY);
    mark.line(x0, y0, x1, y1, colour);
    for (int y = 0; y < TILE_HEIGHT; ++y)
        for (int x = 0; x < TILE_WIDTH; ++x)
            if (mark.at(x, y) != CANVAS_KEY && in_tile_diamond(x, y)) cell.set(x, y, colour);
}

// An upper part standing on the tile: a small block (w wide, h high) centred on the diamond.
void add_block(ArtImage& image, int w, int h, uint16_t colour) {
    const int height = h + 7;
    image.upper = Canvas16(TILE_WIDTH, height, CANVAS_KEY);
    image.upper_x = 0;
    image.offset_y = height - 7;
    const int x0 = (TILE_WIDTH - w) / 2;
    // Front face down to the diamond's middle row, a lighter top and a darker right side.
    image.upper.fill_rect(x0, 3, w / 2, height - 3, colour);
    image.upper.fill_rect(x0 + w / 2, 3, w - w / 2, height - 3, shade555(colour, 75));
    image.upper.fill_rect(x0, 0, w, 3, shade555(colour, 125));
    image.upper.frame_rect(x0, 0, w, height, shade555(colour, 55));
}

// A rounded mound (rocks, piles) of height h on the tile.
void add_mound(ArtImage& image, int w, int h, uint16_t colour, uint32_t seed) {
    const int height = h + 7;
    image.upper = Canvas16(TILE_WIDTH, height, CANVAS_KEY);
    image.offset_y = height - 7;
    const int cx = TILE_WIDTH / 2;
    image.upper.fill_ellipse(cx, height - 1, w / 2, h, colour);
    image.upper.fill_ellipse(cx - w / 6, height - 1 - h / 3, w / 5, h / 3, shade555(colour, 125));
    image.upper.fill_ellipse(cx + w / 4, height - 2, w / 5, h / 4, shade555(colour, 75));
    if (seed & 1) image.upper.fill_ellipse(cx + w / 5, height - h / 2, 2, 2, shade555(colour, 60));
}

uint16_t shade_step(uint16_t colour, int shade) {
    // Shade 2 is ordinary light.
    return shade555(colour, 100 + (shade - 2) * 10);
}

uint16_t band_tint(uint16_t colour, int band) {
    // Higher ground grows paler and browner.
    int r, g, b;
    rgb_of(colour, r, g, b);
    const int t = std::min(band, 30) * 3;
    return rgb555(r + (170 - r) * t / 100, g + (150 - g) * t / 100, b + (120 - b) * t / 100);
}

void draw_land(ArtFile& file, const SpriteFileInfo& info) {
    for (int o = 0; o < info.frames; ++o) {
        const int band = o / 32, shade = (o % 32) / 4, variant = o % 4;
        ArtImage image;
        image.image = tile_cell(shade_step(band_tint(info.colour, band), shade), o * 7 + variant);
        file.images.push_back(std::move(image));
    }
}

Canvas16 strip(uint16_t colour, uint32_t seed, int layer) {
    Canvas16 face(TILE_WIDTH, STRIP_HEIGHT, 0);
    for (int y = 0; y < STRIP_HEIGHT; ++y) {
        // Lighter at the top edge, darker toward the bottom, strata every `layer` rows.
        uint16_t row = shade555(colour, 115 - y * 40 / STRIP_HEIGHT);
        if (y % layer == 0) row = shade555(row, 70);
        for (int x = 0; x < TILE_WIDTH; ++x) {
            uint16_t p = row;
            if (art_hash(x, y, seed) % 100 < 8) p = shade555(row, 85);
            if (x == 0 || x == TILE_WIDTH - 1) p = shade555(row, 65);
            face.set(x, y, p);
        }
    }
    return face;
}

void draw_strips(ArtFile& file, const SpriteFileInfo& info) {
    for (int o = 0; o < info.frames; ++o) {
        ArtImage image;
        if (info.art == ART_CHEVRONS && o % 4 != 0) {
            // The four variants of a side face look alike from the side: store one.
            image.repeat = true;
        } else if (info.art == ART_CHEVRONS) {
            const int band = o / 32, shade = (o % 32) / 4;
            image.image = strip(shade_step(band_tint(info.colour, band), shade), o, 8);
        } else if (info.art == ART_CLIFFS) {
            if (o >= 31 && o < 50) {
                // Waterfall: blue with white streaks that move down with the frame.
                image.image = strip(rgb555(60, 110, 200), o, 12);
                for (int x = 2; x < TILE_WIDTH; x += 5)
                    for (int y = (o * 3 + x) % 10; y < STRIP_HEIGHT; y += 10)
                        image.image.fill_rect(x, y, 2, 4, rgb555(230, 240, 250));
            } else {
                image.image = strip(shade555(info.colour, 90 + (o % 8) * 4), o, 6);
            }
        } else {
            // Wall face: stone courses with staggered joints.
            image.image = strip(info.colour, o, 7);
            for (int y = 0; y < STRIP_HEIGHT; y += 7)
                for (int x = (y / 7) % 2 ? 4 : 11; x < TILE_WIDTH; x += 14)
                    image.image.fill_rect(x, y, 1, 7, shade555(info.colour, 60));
        }
        file.images.push_back(std::move(image));
    }
}

// Water with wave marks that shift with an animation phase.
Canvas16 water_cell(uint16_t colour, int phase, uint32_t seed) {
    Canvas16 cell = tile_cell(colour, seed, 4);
    const uint16_t crest = shade555(colour, 135);
    for (int k = 0; k < 3; ++k) {
        const int y = 4 + k * 4, x = 6 + ((phase * 2 + k * 7 + seed) % 14);
        diamond_line(cell, x, y, x + 4, y, crest);
    }
    return cell;
}

void draw_sea(ArtFile& file, const SpriteFileInfo& info) {
    const uint16_t river = rgb555(60, 110, 190), moat = rgb555(70, 90, 80);
    const uint16_t ford = rgb555(110, 160, 200), sand = rgb555(200, 180, 120);
    const uint16_t dug_bank = rgb555(120, 100, 70);
    for (int o = 0; o < info.frames; ++o) {
        ArtImage image;
        if (o >= 204 && o < 364) {
            // Moat: open (204), the bank rows (236, 268, 300) and the enclosed row (332), each
            // 4 frames a shade.
            image.image = water_cell(shade_step(moat, (o - 204) % 32 / 4), 0, o);
            if (o >= 236 && o < 332) {
                const int row = o < 268 ? (o - 236) % 4 : o < 300 ? 4 : 5;
                paint_parts(image.image, bank_row_parts(row), dug_bank);
            }
        } else if (o >= 532 && o < 564) {
            image.image = water_cell(shade_step(river, (o - 532) / 4), o, o);
        } else if ((o >= 564 && o < 660) || (o >= 732 && o < 764)) {
            // River banks by the row of the tile's water mask; 732 on rivers beside a ford.
            const int row = o >= 732 ? (o - 732) % 4 : o < 596 ? (o - 564) % 4 : o < 628 ? 4 : 5;
            const int shade = (o >= 732 ? o - 732 : o < 596 ? o - 564 : (o - 596) % 32) / 4;
            image.image = water_cell(shade_step(o >= 732 ? ford : river, shade), o, o);
            paint_parts(image.image, bank_row_parts(row), sand);
        } else if (o >= 660 && o < 668) {
            image.image = water_cell(shade_step(river, o - 660), o, o);  // enclosed, by shade
        } else if (o >= 668 && o < 732) {
            image.image = water_cell(ford, o, o);
            image.image.fill_ellipse(10 + o % 8, 8, 2, 1, rgb555(150, 140, 130));
        } else if (o >= 764 && o < 908) {
            image.image = water_cell(shade555(river, 90), o % 16, o / 16);
            if (o >= 780) image.image.fill_rect(0, 7, 4 + (o % 16) / 4, 2, sand);
        } else if (o >= 908) {
            image.image = water_cell(river, o % 8, o / 8);
            for (int k = 0; k < 4; ++k)
                image.image.set(8 + k * 4, 6 + (o + k) % 5, rgb555(240, 245, 250));
        } else {
            image.image = water_cell(river, 0, o);
        }
        file.images.push_back(std::move(image));
    }
}

void draw_open_sea(ArtFile& file, const SpriteFileInfo& info) {
    const uint16_t sand = rgb555(210, 190, 130);
    for (int o = 0; o < info.frames; ++o) {
        ArtImage image;
        const int within = o % 246, shade = std::min(o / 246, 7);
        const uint16_t sea = shade555(info.colour, 80 + shade * 10);
        if (o >= 1476) {
            // Shores: sand with waves running up by the animation step.
            image.image = tile_cell(sand, o);
            const int reach = (o - 1476) % 6;
            for (int y = 8 + reach / 2; y < TILE_HEIGHT; ++y)
                for (int x = 0; x < TILE_WIDTH; ++x)
                    if (in_tile_diamond(x, y)) image.image.set(x, y, sea);
            diamond_line(image.image, 4, 8 + reach / 2, 26, 8 + reach / 2, rgb555(240, 245, 250));
        } else {
            image.image = water_cell(sea, within % 16, o);
            // Shore pieces: the low land (8) or the tan shore (42) beside the tile, on the
            // parts its edge pattern names.
            const int shore = within - 8;
            if (shore >= 0 && shore < 2 * kEdgePatternFrames) {
                const uint16_t land = shore < kEdgePatternFrames ? rgb555(110, 160, 70) : sand;
                paint_parts(image.image, edge_pattern_parts(shore % kEdgePatternFrames), land);
            }
        }
        file.images.push_back(std::move(image));
    }
}

// The marks a dragged wall line shows on its cells before it is built: pale stone for a wall,
// timber for the low wall, merlons for crenels, treads for stairs, red where the line is
// refused. A bright rim keeps them apart from built wall ground.
constexpr int kWallPreviewLast = 20;
Canvas16 wall_preview_mark(int o) {
    const bool refused = o >= 19, wooden = o == 1, stairs = o >= 8 && o < 19;
    const uint16_t fill = refused  ? rgb555(200, 70, 55)
                          : wooden ? rgb555(165, 120, 70)
                                   : rgb555(215, 212, 195);
    Canvas16 cell = tile_cell(fill, uint32_t(o), 4);
    const uint16_t rim = refused ? rgb555(250, 200, 190) : rgb555(250, 250, 235);
    for (int y = 0; y < TILE_HEIGHT; ++y)
        for (int x = 0; x < TILE_WIDTH; ++x)
            if (in_tile_diamond(x, y) && (!in_tile_diamond(x - 2, y) || !in_tile_diamond(x + 2, y)))
                cell.set(x, y, rim);
    if (o == 4 || o == 20)
        for (int x = 9; x < 22; x += 6)
            cell.fill_rect(x, 6, 3, 4, shade555(fill, 70));
    if (stairs)
        for (int y = 4; y < 13; y += 3)
            diamond_line(cell, 16 - 2 * std::min(y, 15 - y), y, 13 + 2 * std::min(y, 15 - y), y,
                         shade555(fill, 65));
    return cell;
}

void draw_land_features(ArtFile& file, const SpriteFileInfo& info) {
    const uint16_t dirt = rgb555(130, 110, 80), stone = rgb555(185, 180, 170);
    const uint16_t slab = rgb555(150, 150, 145), iron = rgb555(150, 80, 60);
    for (int o = 0; o < info.frames; ++o) {
        ArtImage image;
        if (o <= kWallPreviewLast) {
            image.image = wall_preview_mark(o);
        } else if (o >= 32 && o < 64) {
            image.image = tile_cell(rgb555(120, 115, 105), o, 25);
            add_mound(image, 22, 8 + o % 8, rgb555(140, 135, 125), o);
        } else if (o >= 64 && o < 96) {
            image.image = tile_cell(stone, o, 30);
        } else if (o >= 96 && o < 146) {
            image.image = tile_cell(slab, o, 6);
            diamond_line(image.image, 0, 8, 29, 8, shade555(slab, 70));
            diamond_line(image.image, 15, 0, 15, 15, shade555(slab, 70));
            if (o >= 120 && o < 133) add_block(image, 10, 8, slab);  // merlons, corners
            if (o >= 133 && o < 137)                                 // stairs
                for (int k = 2; k < 14; k += 3)
                    diamond_line(image.image, 0, k, 29, k, shade555(slab, 60));
            if (o >= 138) diamond_line(image.image, 6, 3, 22, 12, rgb555(60, 55, 50));  // cracks
        } else if (o >= 238 && o < 254) {
            image.image = tile_cell(iron, o, 35);
        } else if (draw_editor_brush_mark(o, image.image)) {
        } else {
            image.image = tile_cell(dirt, o);
        }
        file.images.push_back(std::move(image));
    }
}

void draw_farmland(ArtFile& file, const SpriteFileInfo& info) {
    for (int o = 0; o < info.frames; ++o) {
        ArtImage image;
        if (o < 37) {
            // Wheat by crop state: ploughed earth turning green, then gold.
            const int state = o / 4;
            const uint16_t crop = state < 3   ? rgb555(120, 90, 60)
                                  : state < 6 ? rgb555(100, 160, 60)
                                              : rgb555(220, 190, 80);
            image.image = tile_cell(crop, o, 5);
            for (int k = 2; k < 14; k += 3)
                diamond_line(image.image, 0, k, 29, k + 1, shade555(crop, 75));
            if (state >= 6) add_block(image, 24, 2 + state - 6, crop);
        } else if (o < 55) {
            image.image = tile_cell(rgb555(90, 140, 60), o);
            const int growth = (o - 37) % 9;
            if (growth > 0) {
                image.upper = Canvas16(TILE_WIDTH, 7 + growth * 2, CANVAS_KEY);
                image.offset_y = growth * 2;
                for (int x = 6; x < 26; x += 6) {
                    image.upper.fill_rect(x, 0, 1, image.upper.height, rgb555(120, 90, 50));
                    image.upper.fill_ellipse(x, image.upper.height / 2, 2, growth,
                                             rgb555(70, 150, 50));
                }
            }
        } else if (o < 61) {
            image.image = tile_cell(rgb555(110, 160, 70), o);
            image.upper = Canvas16(TILE_WIDTH, 12, CANVAS_KEY);
            image.offset_y = 5;
            image.upper.fill_rect(2, 5, 26, 1, rgb555(130, 90, 50));
            image.upper.fill_rect(2, 8, 26, 1, rgb555(130, 90, 50));
            for (int x = 3; x < 28; x += 8)
                image.upper.fill_rect(x, 3, 1, 8, rgb555(100, 70, 40));
        } else {
            image.image = tile_cell(rgb555(80, 140, 60), o);
        }
        file.images.push_back(std::move(image));
    }
}

struct Pile {
    int start, capacity;
    uint16_t colour;
};

void draw_goods_piles(ArtFile& file, const SpriteFileInfo& info) {
    const Pile piles[] = {
        {9, 48, rgb555(150, 100, 50)},    {201, 16, rgb555(40, 35, 35)},
        {265, 48, rgb555(190, 185, 175)}, {457, 32, rgb555(225, 195, 90)},
        {585, 16, rgb555(110, 170, 60)},  {649, 16, rgb555(170, 110, 40)},
        {713, 48, rgb555(110, 120, 140)}, {905, 32, rgb555(240, 235, 220)},
    };
    const uint16_t boards = rgb555(160, 130, 90);
    for (int f = 1; f <= info.frames; ++f) {
        ArtImage image;
        image.image = tile_cell(boards, f, 4);
        diamond_line(image.image, 0, 8, 29, 8, shade555(boards, 70));
        for (const Pile& pile : piles) {
            const int last = pile.start + 4 * pile.capacity - 1;
            if (f < pile.start || f > last) continue;
            const int amount = pile.capacity - (f - pile.start) / 4;
            add_block(image, 22, 2 + amount * 16 / pile.capacity, pile.colour);
        }
        file.images.push_back(std::move(image));
    }
}

// The blend sets of the ground kinds (layout in world/tile_patterns.h). Edge frames show the
// kind on the parts where its own kind lies beside and plain ground elsewhere; the cells of a
// large image carry furrows that run on from cell to cell.
void draw_land_blends(ArtFile& file, const SpriteFileInfo& info) {
    struct BlendSet {
        int base;
        uint16_t colour;
    };
    const BlendSet sets[] = {{3, rgb555(90, 80, 60)},      {155, rgb555(120, 140, 70)},
                             {307, rgb555(110, 160, 70)},  {459, rgb555(90, 130, 60)},
                             {611, rgb555(140, 120, 90)},  {763, rgb555(100, 150, 60)},
                             {915, rgb555(200, 180, 120)}, {1195, rgb555(120, 150, 80)}};
    const uint16_t plain = rgb555(110, 160, 70), pitch = rgb555(35, 30, 30);
    for (int o = 0; o < info.frames; ++o) {
        ArtImage image;
        const BlendSet* set = nullptr;
        for (const BlendSet& s : sets)
            if (o >= s.base && o < s.base + kBlendSetFrames) set = &s;
        if (o >= 1064 && o < 1192) {
            image.image = tile_cell(pitch, o, 6);
            image.image.set(8 + o % 16, 6 + o % 5, rgb555(120, 110, 100));  // a shine that moves
        } else if (!set) {
            image.image = tile_cell(info.colour, o);
        } else if (const int f = o - set->base; f >= kBlendEdges) {
            const int h = f - kBlendEdges;
            const unsigned parts = edge_pattern_parts(h);
            if (h < 24) {
                image.image = tile_cell(plain, o);
                paint_parts(image.image, parts, set->colour, 0);
            } else {
                image.image = tile_cell(set->colour, o);
                paint_parts(image.image, parts, plain);
            }
        } else if (f >= kBlendSingles && f < kBlendSingles + kBlendSingleVariants) {
            image.image = tile_cell(set->colour, o);
        } else {
            // A cell (cx, cy) of an n by n image: furrows across the whole image.
            const int n = f < kBlendLarge3 ? 4 : f < kBlendSingles ? 3 : 2;
            const int cell = f < kBlendLarge3    ? f
                             : f < kBlendSingles ? f - kBlendLarge3
                                                 : f - kBlendLarge2;
            const int cx = cell % n, cy = cell / n;
            image.image = tile_cell(set->colour, o);
            for (int y = 0; y < TILE_HEIGHT; ++y)
                for (int x = 0; x < TILE_WIDTH; ++x) {
                    const int gx = (cx - cy) * 15 + x + 100, gy = (cx + cy) * 8 + y;
                    if (in_tile_diamond(x, y) && (gx + 2 * gy) % 12 < 2)
                        image.image.set(x, y, shade555(set->colour, 80));
                }
        }
        file.images.push_back(std::move(image));
    }
}

void draw_rock_objects(ArtFile& file, const SpriteFileInfo& info) {
    for (int o = 0; o < info.frames; ++o) {
        ArtImage image;
        image.image = tile_cell(rgb555(120, 115, 105), o, 25);
        if (o < 64) {
            add_mound(image, 26, 10 + (o % 8) * 2, info.colour, o);
        } else {
            const int tall = o < 321 ? 50 : o < 465 ? 40 : o < 529 ? 30 : 20;
            add_mound(image, 24, tall * (60 + int(art_hash(o) % 40)) / 100,
                      shade555(info.colour, 90 + o % 3 * 10), o);
        }
        file.images.push_back(std::move(image));
    }
}

void draw_debug_tiles(ArtFile& file, const SpriteFileInfo& info) {
    for (int o = 0; o < info.frames; ++o) {
        ArtImage image;
        if (o == 320) {
            image.image = tile_cell(rgb555(40, 30, 30), o, 0);
            diamond_line(image.image, 0, 7, 15, 0, rgb555(220, 40, 40));
            diamond_line(image.image, 15, 15, 29, 8, rgb555(220, 40, 40));
        } else {
            const int value = o < 64 ? o : o - 64;
            image.image =
                tile_cell(o < 64 ? rgb555(40 + value * 3, 60, 140) : rgb555(140, 80, 40), o, 0);
            char text[24];
            snprintf(text, sizeof text, o < 64 ? "%d" : "%X", value);
            draw_pixel_label(image.image, 15, 4, text, rgb555(255, 255, 255),
                             rgb555(255, 255, 255));
        }
        file.images.push_back(std::move(image));
    }
}

void draw_plan_tiles(ArtFile& file, const SpriteFileInfo& info) {
    const uint16_t classes[] = {rgb555(200, 90, 80), rgb555(90, 110, 200), rgb555(210, 190, 80),
                                rgb555(90, 170, 80)};
    for (int o = 0; o < info.frames; ++o) {
        uint16_t colour = info.colour;
        if (o < 24)
            colour = classes[o / 8];
        else if (o < 32)
            colour = classes[3];
        else if (o >= 36 && o < 46)
            colour = o >= 44 ? rgb555(110, 100, 90) : rgb555(170, 170, 170);
        ArtImage image;
        image.image = tile_cell(colour, o, 0);
        file.images.push_back(std::move(image));
    }
}

void draw_small_tiles(ArtFile& file, const SpriteFileInfo& info) {
    for (int o = 0; o < info.frames; ++o) {
        ArtImage image;
        if (info.art == ART_RUIN_TILES) {
            image.image = tile_cell(info.colour, o, 30);
            if (o >= 24) add_mound(image, 24, 6 + o % 10, rgb555(140, 130, 120), o);
        } else if (info.art == ART_PITCH_TILES) {
            image.image = tile_cell(info.colour, o, 5);
            image.image.fill_ellipse(10 + o % 8, 8, 3, 1, rgb555(90, 85, 80));
        } else {
            // Killing pits: open pits show spikes, hidden ones look like ground.
            const bool hidden = o % 16 >= 8;
            image.image = tile_cell(hidden ? rgb555(110, 150, 70) : info.colour, o);
            if (!hidden)
                for (int x = 8; x < 24; x += 4)
                    diamond_line(image.image, x, 10, x + 1, 5, rgb555(200, 200, 190));
        }
        file.images.push_back(std::move(image));
    }
}

}  // namespace

void draw_terrain_art(const SpriteFileInfo& info, ArtFile& file) {
    switch (info.art) {
        case ART_LAND:
            draw_land(file, info);
            break;
        case ART_CHEVRONS:
        case ART_CLIFFS:
        case ART_WALL_STRIPS:
            draw_strips(file, info);
            break;
        case ART_SEA:
            draw_sea(file, info);
            break;
        case ART_SEA_OPEN:
            draw_open_sea(file, info);
            break;
        case ART_LAND_FEATURES:
            draw_land_features(file, info);
            break;
        case ART_FARMLAND:
            draw_farmland(file, info);
            break;
        case ART_GOODS_PILES:
            draw_goods_piles(file, info);
            break;
        case ART_LAND_BLENDS:
            draw_land_blends(file, info);
            break;
        case ART_ROCK_OBJECTS:
            draw_rock_objects(file, info);
            break;
        case ART_DEBUG_TILES:
            draw_debug_tiles(file, info);
            break;
        case ART_PLAN_TILES:
            draw_plan_tiles(file, info);
            break;
        default:
            draw_small_tiles(file, info);
            break;
    }
}
