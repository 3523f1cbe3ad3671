/*
 * Lists the pictures of the shows and paints them from fixed shapes with hash-driven variation.
 * add_slide_pictures appends the specs; draw_slide_picture takes one spec, has parse turn its file
 * name into a kind and a number, derives a seed and hands a fresh canvas to one painter. Painters
 * work back to front, so later shapes cover earlier ones. A name added to the list must also be
 * recognised by parse, and its size must suit the painter's fixed coordinates.
 */
#include "tools/datagen/slide_pictures.h"

#include <cstdlib>
#include <string>

#include "frontend/trail_views.h"
#include "tools/datagen/art.h"

namespace datagen {

namespace {

// The numeric value of a kind goes into the seed in draw_slide_picture, so inserting or reordering
// entries changes the hash-placed details of existing pictures.
enum Kind { SAND, CHAPTER, MISSION, MISSION_MAP, CORNER, TRAIL_WIN, END_FRAME, JESTER, TRAIL_MAP };

// A slide picture is known by its file name alone: the name says its kind and number, and the
// drawing follows from those two.
struct Parsed {
    Kind kind;
    // A trail index for TRAIL_MAP, an animation frame from 0 for CORNER, a number from 1 for
    // chapters, missions and end frames.
    int number;
};

// The first match wins, so the order matters: "skirmish_trail2" must come before its own prefix
// "skirmish_trail", and "kvrz_map" before the general search for "map". A name that matches
// nothing ends as MISSION.
Parsed parse(const std::string& name) {
    // atoi stops at the first character that is not a digit, so "m12map.tgx" read from index 1
    // gives 12.
    const auto digits = [&](size_t from) { return std::atoi(name.c_str() + from); };
    if (name.rfind("sand", 0) == 0) return {SAND, 0};
    if (name.rfind("skirmish_trail2", 0) == 0) return {TRAIL_MAP, 1};
    if (name.rfind("skirmish_trail", 0) == 0) return {TRAIL_MAP, 0};
    if (name.rfind("kvrz_map", 0) == 0) return {TRAIL_MAP, 2};
    if (name.rfind("sktrail_win", 0) == 0) return {TRAIL_WIN, 0};
    if (name.rfind("jesterlast", 0) == 0) return {JESTER, 9};
    if (name.rfind("endframe", 0) == 0) return {END_FRAME, digits(8)};
    if (name.rfind("pc", 0) == 0) return {CORNER, digits(2)};
    if (name[0] == 'c') return {CHAPTER, digits(1)};
    if (name.find("map") != std::string::npos) return {MISSION_MAP, digits(1)};
    return {MISSION, digits(1)};
}

const uint16_t kInk = rgb555(70, 50, 30);

// A row of n pips: what tells the numbered pictures apart without words.
void pips(Canvas16& c, int x, int y, int n, uint16_t colour) {
    for (int i = 0; i < n; ++i)
        c.fill_ellipse(x + i * 14, y, 5, 5, colour);
}

void parchment(Canvas16& c, uint32_t seed) {
    c.fill_rect(0, 0, c.width, c.height, rgb555(222, 200, 150));
    // One fleck for each 900 pixels, so 533 on an 800 x 600 canvas.
    for (int k = 0; k < c.width * c.height / 900; ++k) {
        const int x = int(art_hash(seed, k) % uint32_t(c.width));
        const int y = int(art_hash(seed, k, 7) % uint32_t(c.height));
        c.fill_ellipse(x, y, 2 + int(art_hash(seed, k, 3) % 5), 1, rgb555(205, 180, 130));
    }
}

void landscape(Canvas16& c, uint32_t seed) {
    const int w = c.width, h = c.height;
    for (int y = 0; y < h / 2; ++y)
        c.fill_rect(0, y, w, 1, rgb555(150 + y * 60 / h, 170 + y * 50 / h, 200));
    c.fill_rect(0, h / 2, w, h - h / 2, rgb555(110, 140, 80));
    for (int k = 0; k < 4; ++k)
        c.fill_ellipse(int(art_hash(seed, k) % uint32_t(w)), h / 2 + 10, w / 5, h / 8,
                       rgb555(90 + k * 10, 125, 70));
    // The seed shifts the castle by -20 to +19 pixels from the middle. At 220 x 200 the base is y
    // = 120, the wall starts at row 80 and the taller towers at row 54.
    const int cx = w / 2 + int(seed % 40) - 20, base = h * 3 / 5;
    const uint16_t stone = rgb555(140, 130, 120);
    c.fill_rect(cx - w / 8, base - h / 5, w / 4, h / 5, stone);
    c.fill_rect(cx - w / 8 - 12, base - h / 3, 24, h / 3, shade555(stone, 85));
    c.fill_rect(cx + w / 8 - 12, base - h / 3, 24, h / 3, shade555(stone, 85));
    c.fill_rect(cx - 8, base - 24, 16, 24, rgb555(40, 30, 20));
}

void mission_map(Canvas16& c, uint32_t seed, int mission) {
    parchment(c, seed);
    const int w = c.width, h = c.height;
    c.fill_ellipse(w / 3, h / 2, w / 5, h / 3, rgb555(120, 150, 90));
    c.fill_ellipse(w * 2 / 3, h / 3, w / 6, h / 5, rgb555(120, 150, 90));
    c.thick_line(10, h - 30, w - 20, 30, 4, rgb555(90, 120, 180));
    // The castle of the mission, marked with a red flag.
    const int x = 40 + int(art_hash(seed, uint32_t(mission)) % uint32_t(w - 80));
    // The margins keep the marker and its flag, which reach from y - 30 to y + 9, inside the
    // frame: a 300 x 280 map gives x 40 to 259 and y 50 to 229. The canvas must be wider than 80
    // and taller than 100, or the remainder has no valid range.
    const int y = 50 + int(art_hash(seed, uint32_t(mission), 5) % uint32_t(h - 100));
    c.fill_rect(x - 10, y - 10, 20, 20, rgb555(120, 110, 100));
    c.fill_rect(x + 8, y - 30, 2, 20, kInk);
    c.fill_rect(x + 10, y - 30, 12, 8, rgb555(200, 40, 40));
    // The pips repeat every five missions: mission 7 gives 6 % 5 + 1 = 2, the same as mission 2.
    pips(c, 14, h - 14, (mission - 1) % 5 + 1, kInk);
    c.frame_rect(0, 0, w, h, kInk);
    c.frame_rect(3, 3, w - 6, h - 6, kInk);
}

// The corner's quill: its feather tilts with the frame, so the animation shows.
void corner(Canvas16& c, int frame) {
    c.fill_rect(0, 0, c.width, c.height, rgb555(222, 200, 150));
    const int tip_x = 20, tip_y = c.height - 12;
    // The tip stays put while the top moves 6 right and 1 down a frame. Frame 7 puts top_x at 82
    // and the feather's edge at 98, just inside the 100-pixel canvas, so more frames need a wider
    // one.
    const int top_x = 40 + frame * 6, top_y = 8 + frame;
    c.thick_line(tip_x, tip_y, top_x, top_y, 3, kInk);
    const int fx[] = {top_x, top_x + 16, tip_x + 14, tip_x + 6};
    const int fy[] = {top_y, top_y + 8, tip_y - 20, tip_y - 8};
    c.fill_polygon(fx, fy, 4, rgb555(240, 240, 235));
    c.fill_ellipse(tip_x - 4, tip_y + 4, 8, 4, rgb555(30, 30, 60));
}

void portrait_frame(Canvas16& c, int number, bool jester) {
    const int w = c.width, h = c.height;
    c.fill_rect(0, 0, w, h, rgb555(150, 110, 40));
    c.frame_rect(0, 0, w, h, rgb555(90, 60, 20));
    c.frame_rect(4, 4, w - 8, h - 8, rgb555(230, 200, 90));
    // Where the portrait video plays: a face of its own until the video covers it.
    c.fill_rect(6, 6, 118, 118, rgb555(50, 40, 50));
    const uint16_t face = jester ? rgb555(230, 200, 170) : rgb555(200, 160, 130);
    // The centre (65, 65) is the middle of the 118-pixel square that starts at 6, so the face and
    // the square must move together.
    c.fill_ellipse(65, 65, 30, 36, face);
    c.fill_rect(40, 20, 50, 14, jester ? rgb555(200, 40, 160) : player_colour(1 + number, 6));
    c.fill_rect(53, 58, 5, 5, kInk);
    c.fill_rect(73, 58, 5, 5, kInk);
    c.fill_rect(55, 82, 20, 3, rgb555(140, 50, 40));
    pips(c, 12, h - 12, jester ? 1 : number, rgb555(250, 235, 180));
}

void trail_win(Canvas16& c, uint32_t seed) {
    landscape(c, seed);
    // Banners round the middle, where the caption box stands.
    for (int k = 0; k < 6; ++k) {
        const int x = 60 + k * 130;
        c.fill_rect(x, 150, 4, 300, kInk);
        c.fill_rect(x + 4, 150, 40, 60, player_colour(1 + k, 6));
    }
}

// A trail's map: land and sea with the path through its mission points, each a small ring.
void trail_map(Canvas16& c, uint32_t seed, int trail) {
    parchment(c, seed);
    for (int k = 0; k < 6; ++k)
        c.fill_ellipse(int(art_hash(seed, k) % 800u), 300 + int(art_hash(seed, k, 2) % 260u),
                       60 + int(art_hash(seed, k, 4) % 60u), 30, rgb555(150, 175, 110));
    c.fill_rect(0, 0, c.width, 110, rgb555(120, 150, 190));
    const std::span<const TrailPoint> points = trail_points(trail);
    // Starting at 1 gives each segment a previous point and draws no path for an empty or
    // single-point trail. Coordinates are used unscaled, so the canvas must match the space of
    // trail_points.
    for (size_t i = 1; i < points.size(); ++i)
        c.thick_line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, 3,
                     rgb555(150, 60, 40));
    for (const TrailPoint& p : points) {
        c.fill_ellipse(p.x, p.y, 7, 7, kInk);
        c.fill_ellipse(p.x, p.y, 4, 4, rgb555(240, 220, 160));
    }
    c.frame_rect(0, 0, c.width, c.height, kInk);
}

}  // namespace

void add_slide_pictures(std::vector<PictureSpec>& list) {
    const auto add = [&](const std::string& name, int w, int h) {
        list.push_back({"gfx", name + ".tgx", w, h, kSlidePictureStyle});
    };
    add("sand", 800, 600);
    add("skirmish_trail", 800, 600);
    add("skirmish_trail2", 800, 600);
    add("kvrz_map", 800, 600);
    add("sktrail_win", 800, 600);
    for (int k = 1; k <= 4; ++k) {
        add("c" + std::to_string(k) + "pic", 220, 200);
        add("m" + std::to_string(k) + "pic", 676, 440);
    }
    for (int k = 1; k <= 20; ++k)
        add("m" + std::to_string(k) + "map", 300, 280);
    for (int k = 0; k <= 7; ++k)
        add("pc" + std::to_string(k), 100, 80);
    for (int k = 1; k <= 8; ++k)
        add("endframe" + std::to_string(k), 130, 150);
    add("jesterlast", 130, 150);
}

Canvas16 draw_slide_picture(const PictureSpec& spec) {
    Canvas16 c(spec.width, spec.height, rgb555(222, 200, 150));
    const Parsed p = parse(spec.name);
    // The seed takes the length of the name, not its letters: "c1pic.tgx" and "m1pic.tgx" agree in
    // length and number, and only the kind sets them apart.
    const uint32_t seed =
        art_hash(uint32_t(spec.name.size()), uint32_t(p.kind), uint32_t(p.number));
    switch (p.kind) {
        case SAND:
            parchment(c, seed);
            break;
        case CHAPTER:
        case MISSION:
            landscape(c, seed);
            pips(c, 14, c.height - 14, p.number, rgb555(250, 240, 200));
            c.frame_rect(0, 0, c.width, c.height, kInk);
            break;
        case MISSION_MAP:
            mission_map(c, seed, p.number);
            break;
        case CORNER:
            corner(c, p.number);
            break;
        case TRAIL_WIN:
            trail_win(c, seed);
            break;
        case TRAIL_MAP:
            trail_map(c, seed, p.number);
            break;
        case END_FRAME:
        case JESTER:
            portrait_frame(c, p.number, p.kind == JESTER);
            break;
    }
    return c;
}

}  // namespace datagen
