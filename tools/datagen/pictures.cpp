/*
 * Draws a set of pictures from simple shapes and writes them as TGX files, together with one
 * indexed bitmap of map regions. A list of specs gives each picture's folder, file name, size and
 * style; the writer takes them in order, has each drawn on a canvas according to its style, and
 * saves the result. Slide pictures go through the same list and writer, but another module adds
 * their specs and draws them. Drawings here depend only on the spec, with no state carried from
 * one picture to the next.
 */
#include "tools/datagen/pictures.h"

#include <array>
#include <cstdio>
#include <set>
#include <string>

#include "tools/datagen/art.h"
#include "tools/datagen/formats.h"
#include "tools/datagen/slide_pictures.h"
#include "ui/object_panel_files.h"

namespace datagen {

namespace {

// Selects the drawing in draw_picture. That function tests for kSlidePictureStyle before its
// switch, so a value here equal to it would never reach its own case.
enum Style { BACKGROUND, PLAIN, SKETCH, PORTRAIT, SIDE, BAR, MAP, OPPONENTS };

// Base names only: picture_list adds "_sketch" and add() the extension, so "well" ends up as
// "well_sketch.tgx".
const char* const STRUCTURE_SKETCHES[] = {
    "house",
    "woodcutter_hut",
    "ox_tether",
    "iron",
    "pitch",
    "hunter_hut",
    "fletcher_building",
    "bsmith",
    "pole",
    "armourer",
    "tanner_building",
    "bakery",
    "brewer",
    "quarry",
    "inn",
    "healers",
    "tunnelors_guild",
    "well",
    "oil_smelter",
    "wheat",
    "hop",
    "fruit",
    "dairy",
    "mill",
    "stables",
    "church",
    "keep",
    "campfire",
    "tower",
    "gallows",
    "stocks",
    "maypole",
    "gardens",
    "killing_pits",
    "waterpot",
    "cess_pit",
    "stake",
    "gibbet",
    "dungeon",
    "stretching_rack",
    "chopping_block",
    "ducking_stool",
    "dog_cage",
    "statue",
    "ghost",
    "dancing_bear",
    "ponds",
    "null_chimp",
    "woodcutter",
    "fletcher",
    "tunnelor",
    "hunter",
    "stonemason",
    "pitchworker",
    "farmer",
    "child",
    "baker",
    "poleturner",
    "blacksmith",
    "tanner",
    "iron_miner",
    "priest",
    "healer",
    "drunk",
    "innkeeper",
    "firewatch",
    "jester",
    "chicken",
    "mother",
    "wedding",
    "popularity",
    "population",
    "food",
    "religion",
};

// Takes the name without its extension, since ".tgx" is appended here; a name that already had one
// would get it twice.
void add(std::vector<PictureSpec>& list, const std::string& name, int w, int h, int style,
         const std::string& folder = "gfx") {
    list.push_back({folder, name + ".tgx", w, h, style});
}

}  // namespace

std::vector<PictureSpec> picture_list() {
    std::vector<PictureSpec> list;
    for (const char* name : {"logo1",
                             "logo2",
                             "kvr_back",
                             "frontend_main_zenlith",
                             "frontend_main2",
                             "frontend_combat",
                             "frontend_combat2",
                             "frontend_combat3",
                             "frontend_economics",
                             "frontend_economics2",
                             "frontend_builder",
                             "frontend_builder2",
                             "end_credit",
                             "campaign_map_england",
                             "briefing_screen_background",
                             "skirmish_background",
                             "multi_background",
                             "win_screen_ombrevia",
                             "win_screen_arab",
                             "lose_screen_ombrevia",
                             "lose_screen_arab"})
        add(list, name, 800, 600, BACKGROUND);
    for (int k = 1; k <= 4; ++k)
        add(list, "credits_" + std::to_string(k), 800, 600, BACKGROUND);
    for (int k = 0; k <= 12; ++k)
        add(list, "briefing_back" + std::to_string(k), 800, 600, BACKGROUND);
    add(list, "tesmora-small", 200, 150, PLAIN);
    add(list, "table", 400, 300, PLAIN);
    for (int k = 1; k <= 8; ++k) {
        add(list, "tslice" + std::to_string(k), 100, 100, PLAIN);
        add(list, "tslice" + std::to_string(k) + "b", 100, 100, PLAIN);
    }
    // The lord choice panels' backgrounds, their lords' portraits where the panel's buttons lie.
    add(list, "pick_opponent_normal", 648, 288, OPPONENTS);
    add(list, "pick_opponent_large", 648, 364, OPPONENTS);
    add(list, "gm_fly", 64, 64, PLAIN);
    for (const char* lord : {"pig", "rat", "snake", "wolf"})
        add(list, std::string("map_") + lord, 64, 64, PLAIN);
    for (int k = 1; k <= 20; ++k) {
        char name[40];
        std::snprintf(name, sizeof name, "campaign_map_england_%02d", k);
        add(list, name, 120, 90, MAP, "gfx8");
    }
    for (int w : {1024, 1280, 1360, 1366, 1440, 1600, 1680, 1920, 2560}) {
        // Each side strip fills half of what a screen of width w leaves beside an 800 pixel wide
        // picture: 1024 gives 112 and 1366 gives 283.
        const int side = (w - 800) / 2;
        // The width follows the kind directly, which is why only the second carries an underscore
        // at its end: "edge1024l" but "edge_military_1024l".
        for (const char* kind : {"edge", "edge_military_"}) {
            add(list, kind + std::to_string(w) + "l", side, 600, SIDE);
            add(list, kind + std::to_string(w) + "r", side, 600, SIDE);
        }
    }
    for (const char* name : STRUCTURE_SKETCHES)
        add(list, std::string(name) + "_sketch", 120, 110, SKETCH);
    // The portraits the object panel's table names, the blank one among them.
    std::set<std::string> portraits;
    for (int32_t t = 0; t < kPanelChimpTypes; ++t) {
        const std::string name = chimp_portrait(t).data();
        // Several types may share a portrait, so only the first use of a name adds it. The table's
        // names carry a four-character extension, which is cut off here because add() puts ".tgx"
        // back.
        if (portraits.insert(name).second)
            add(list, name.substr(0, name.size() - 4), 120, 110, PORTRAIT);
    }
    for (const char* name : {"shield1", "shield2", "fearfpos", "fearfneg", "churchs", "armysbar",
                             "armybar", "armylbd", "armyrbd"})
        add(list, name, 64, 64, PLAIN);
    add(list, "popgraph", 1, 75, BAR);
    add_slide_pictures(list);
    for (int k = 1; k <= 26; ++k)
        add(list, "armys" + std::to_string(k), 44, 64, PLAIN);
    return list;
}

// Returns a canvas of exactly the spec's size. The name must not be empty, because its first and
// last characters feed the seed, and the same spec gives the same picture on every run.
Canvas16 draw_picture(const PictureSpec& spec) {
    if (spec.style == kSlidePictureStyle) return draw_slide_picture(spec);
    const int w = spec.width, h = spec.height;
    const uint16_t black = rgb555(20, 16, 12);
    const uint32_t seed =
        art_hash(static_cast<uint32_t>(spec.name.size()), spec.name[0], spec.name.back());
    // The remainders bound the channels: red stays within 90 to 209, green within 70 to 159 and
    // blue within 60 to 169.
    Canvas16 c(w, h, rgb555(60, 50, 40));
    // Pictures of one style tell apart by a tint taken from their name.
    const uint16_t tint =
        rgb555(90 + int(seed % 120), 70 + int(seed / 7 % 90), 60 + int(seed / 31 % 110));
    switch (spec.style) {
        case BACKGROUND: {
            // Dusk sky over green hills with a castle. The menus draw their own captions over it,
            // so it carries no words of its own.
            for (int y = 0; y < h * 2 / 3; ++y)
                c.fill_rect(0, y, w, 1,
                            rgb555(40 + y * 120 / h, 60 + y * 110 / h, 120 + y * 60 / h));
            const int hue = int(seed % 60);
            for (int y = h * 2 / 3; y < h; ++y)
                c.fill_rect(0, y, w, 1, rgb555(60 + hue / 2, 110 - y * 30 / h, 50));
            // Three overlapping hills centred at one sixth, one half and five sixths of the width;
            // at 800 pixels that is 133, 400 and 666, each 200 to either side. The outer ones run
            // past the canvas edge. Shifting the seed by k varies their heights from 60 to 99.
            for (int k = 0; k < 3; ++k)
                c.fill_ellipse(w * (1 + 2 * k) / 6, h * 2 / 3 + 20, w / 4,
                               60 + int((seed >> k) % 40), rgb555(70 + k * 15, 120 + k * 10, 60));
            // The castle stands on the horizon line, and its parts have fixed pixel sizes meant
            // for an 800 by 600 picture, where cx is 533 and base 400. It is painted after the
            // hills so that they do not cover it.
            const int cx = w * 2 / 3, base = h * 2 / 3;
            const uint16_t stone = rgb555(120, 115, 110);
            c.fill_rect(cx - 80, base - 90, 160, 90, stone);
            for (int x = cx - 80; x < cx + 80; x += 16)
                c.fill_rect(x, base - 100, 10, 10, stone);
            // The towers come after the wall because each overlaps its end by 10 pixels and has to
            // hide the join and the battlements there.
            c.fill_rect(cx - 110, base - 150, 40, 150, shade555(stone, 90));
            c.fill_rect(cx + 70, base - 150, 40, 150, shade555(stone, 90));
            c.fill_rect(cx - 15, base - 45, 30, 45, black);
            c.fill_rect(cx - 100, base - 190, 3, 40, black);
            c.fill_rect(cx - 97, base - 190, 20, 12, rgb555(200, 40, 40));
            break;
        }
        case SIDE:
            // A checkerboard of 20 pixel tiles: odd rows start 20 pixels in, so row 0 fills x = 0,
            // 40, 80 and row 1 fills x = 20, 60, 100. The frame follows last to lie over the tiles
            // at the border.
            for (int y = 0; y < h; y += 20)
                for (int x = (y / 20) % 2 * 20; x < w; x += 40)
                    c.fill_rect(x, y, 20, 20, rgb555(70, 60, 50));
            c.frame_rect(0, 0, w, h, rgb555(110, 90, 60));
            break;
        case MAP: {
            c.fill_rect(0, 0, w, h, rgb555(200, 185, 140));
            // The extra argument 1 gives y a hash of its own, so the patches scatter over the map
            // instead of lining up with x.
            for (int k = 0; k < 12; ++k)
                c.fill_ellipse(int(art_hash(seed, k) % w), int(art_hash(seed, k, 1) % h), w / 10,
                               h / 12, rgb555(120, 150, 90));
            c.frame_rect(2, 2, w - 4, h - 4, rgb555(110, 80, 50));
            break;
        }
        case BAR:
            c.fill_rect(0, 0, w, h, rgb555(80, 200, 80));
            break;
        case OPPONENTS: {
            // Eight lords a row, 76 pixels apart from (24, 24), each a tinted face in a frame.
            c.fill_rect(0, 0, w, h, rgb555(40, 34, 30));
            c.frame_rect(0, 0, w, h, rgb555(120, 90, 60));
            // The panel's height decides the number of faces: 288 gives one row of 8 and 364 gives
            // two rows, 16 in all. A change to either height in picture_list must keep to its side
            // of 300.
            const int lords = h > 300 ? 16 : 8;
            for (int lord = 1; lord <= lords; ++lord) {
                // Lords count from 1, hence the subtraction: lord 8 lies at (556, 24) and lord 9
                // starts the second row at (24, 100).
                const int x = 24 + 76 * ((lord - 1) % 8), y = 24 + 76 * ((lord - 1) / 8);
                c.fill_rect(x, y, 69, 69, rgb555(90, 70, 50));
                c.frame_rect(x, y, 69, 69, rgb555(150, 120, 80));
                c.fill_ellipse(x + 34, y + 36, 23, 25, rgb555(210, 170, 130));
                // The colour number stays within 1 to 9: lord 8 gets 9, lord 9 gets 1 and lord 10
                // gets 2.
                c.fill_rect(x + 11, y + 11, 46, 6, player_colour(1 + lord % 9, 6));
                c.fill_rect(x + 28, y + 34, 3, 3, black);
                c.fill_rect(x + 38, y + 34, 3, 3, black);
                c.fill_rect(x + 29, y + 45, 11, 2, rgb555(120, 50, 40));
            }
            break;
        }
        default: {
            // Sketches, portraits and small pictures: a tinted drawing on parchment.
            c.fill_rect(0, 0, w, h, rgb555(220, 205, 170));
            c.frame_rect(0, 0, w, h, rgb555(120, 90, 60));
            if (spec.style == PORTRAIT) {
                // On a 120 by 110 portrait the face reaches down to y = 88, just where the
                // shoulders begin, so the two meet without a gap.
                c.fill_ellipse(w / 2, h / 2 + 6, w / 5, h / 4, rgb555(215, 175, 135));
                c.fill_rect(w / 2 - w / 4, h - 22, w / 2, 20, tint);
                c.fill_rect(w / 2 - 8, h / 2, 4, 4, black);
                c.fill_rect(w / 2 + 5, h / 2, 4, 4, black);
            } else if (spec.style == SKETCH) {
                // Corners of a diamond of ground, listed in order around its outline; the hut's
                // wall is painted over it. The roof's base uses the same h / 2 - 25 as the wall's
                // top, so the two must move together.
                const int xs[] = {w / 2, w - 20, w / 2, 20},
                          ys[] = {h / 2 - 10, h / 2 + 10, h / 2 + 30, h / 2 + 10};
                c.fill_polygon(xs, ys, 4, rgb555(160, 140, 110));
                c.fill_rect(w / 2 - 20, h / 2 - 25, 40, 35, rgb555(150, 110, 80));
                c.frame_rect(w / 2 - 20, h / 2 - 25, 40, 35, rgb555(90, 60, 40));
                const int rx[] = {w / 2 - 26, w / 2 + 26, w / 2},
                          ry[] = {h / 2 - 25, h / 2 - 25, h / 2 - 48};
                c.fill_polygon(rx, ry, 3, tint);
            } else if (w >= 16 && h >= 16) {
                // A darker ellipse below a smaller one leaves a rim 2 pixels wide. The size test
                // keeps the inner radius at 3 or more, as 16 / 3 - 2 is 3.
                c.fill_ellipse(w / 2, h / 2, w / 3, h / 3, shade555(tint, 60));
                c.fill_ellipse(w / 2, h / 2, w / 3 - 2, h / 3 - 2, tint);
            }
            break;
        }
    }
    return c;
}

// Paints a grid of 5 by 4 cells in which the palette index, not the colour, carries the meaning: 0
// is outside, 21 to 40 mark a cell's area and 1 to 20 its centre pixel. The border leaves cells of
// 156 by 145 pixels.
std::vector<uint8_t> campaign_hotspots_bmp() {
    constexpr int W = 800, H = 600, COLUMNS = 5, ROWS = 4, BORDER = 10;
    std::vector<uint8_t> indexes(size_t(W) * H, 0);
    const int cell_w = (W - 2 * BORDER) / COLUMNS, cell_h = (H - 2 * BORDER) / ROWS;
    for (int cell = 0; cell < COLUMNS * ROWS; ++cell) {
        const int x0 = BORDER + (cell % COLUMNS) * cell_w, y0 = BORDER + (cell / COLUMNS) * cell_h;
        // A gap of one pixel keeps neighbouring regions apart.
        for (int y = y0; y < y0 + cell_h - 1; ++y)
            for (int x = x0; x < x0 + cell_w - 1; ++x)
                indexes[size_t(y) * W + size_t(x)] = uint8_t(21 + cell);
        // Set after the area, which would otherwise overwrite it. Cell 7, in column 2 of row 1,
        // starts at (322, 155), fills with 28 and has index 8 at (400, 227).
        indexes[size_t(y0 + cell_h / 2) * W + size_t(x0 + cell_w / 2)] = uint8_t(1 + cell);
    }
    std::array<uint32_t, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        // Areas rise in red by 8 a step, from 80 at index 21 to 232 at index 40, so each has its
        // own colour; the centre pixels share full red. The channels are packed as red, green,
        // blue from the high byte down.
        const uint32_t r = i >= 21 && i <= 40 ? 80 + (i - 21) * 8 : i >= 1 && i <= 20 ? 255 : 0;
        palette[size_t(i)] = r << 16 | uint32_t(i >= 21 && i <= 40 ? 140 : 0) << 8 | 60;
    }
    return bmp8_bytes(W, H, indexes, palette);
}

// Stops at the first file that cannot be written and returns false with the reason on stderr;
// files written before that stay in place.
bool write_pictures(const std::string& folder) {
    if (!write_file(folder + "/gfx8/campaign_map_england_hotspots.bmp", campaign_hotspots_bmp())) {
        std::fprintf(stderr, "ombrevia-data: cannot write the campaign hot-spot bitmap\n");
        return false;
    }
    for (const PictureSpec& spec : picture_list()) {
        const Canvas16 canvas = draw_picture(spec);
        // The picture is created at the canvas's own size because the pixels are then taken over
        // whole, row for row.
        Picture picture(canvas.width, canvas.height);
        picture.pixels = canvas.pixels;
        const std::string path = folder + "/" + spec.folder + "/" + spec.name;
        if (!write_tgx(path, picture)) {
            std::fprintf(stderr, "ombrevia-data: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace datagen
