// Interface pictures: buttons, icons, frames, boxes, scroll bars, panels, the popularity face,
// the food bar, wall overlay pieces, click masks and placeholders.
#include <cstdio>
#include <string>

#include "engine/gfx/rle_blit.h"
#include "tools/datagen/art.h"

namespace {

const uint16_t WHITE = rgb555(250, 248, 240), BLACK = rgb555(16, 14, 12);

// The blend weight of a highlight frame lives in the blue channel.
constexpr uint16_t FULL_WEIGHT = 31;

void bevel_box(Canvas16& c, int x, int y, int w, int h, uint16_t colour) {
    c.fill_rect(x, y, w, h, colour);
    c.fill_rect(x, y, w, 1, shade555(colour, 140));
    c.fill_rect(x, y, 1, h, shade555(colour, 140));
    c.fill_rect(x, y + h - 1, w, 1, shade555(colour, 55));
    c.fill_rect(x + w - 1, y, 1, h, shade555(colour, 55));
}

// A button-sized picture with its file's letter and frame number.
void numbered_button(Canvas16& c, const SpriteFileInfo& info, int f) {
    const uint16_t colour = shade555(info.colour, 90 + (f % 4) * 8);
    bevel_box(c, 0, 0, c.width, c.height, colour);
    char text[24];
    snprintf(text, sizeof text, "%s%d", info.label, f);
    const int scale = c.width >= 60 && c.height >= 30 ? 2 : 1;
    draw_pixel_label(c, c.width / 2, c.height / 2 - 4 * scale, text, WHITE, BLACK, scale);
}

// A soft oval: full weight at the middle fading to none at the rim, so the glow blends in.
void glow_mask(Canvas16& c) {
    const int cx = c.width / 2, cy = c.height / 2;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const int dx = (x - cx) * 100 / cx, dy = (y - cy) * 100 / cy;
            const int d2 = dx * dx + dy * dy;  // 0 at the middle, 10000 at the rim
            const int weight =
                d2 >= 10000 ? 0 : std::min<int>(FULL_WEIGHT, (10000 - d2) * 24 / 10000 + 4);
            c.set(x, y, uint16_t(weight));
        }
}

// Goods pictures of the interface icons: a coloured sack or crate with the goods' initial. The
// market and its trade page show pitch by the pictures of the unused kind after it, so those
// are pitch's too.
void goods_icon(Canvas16& c, int kind) {
    if (kind == 8) kind = 7;
    const char* initials = "?WHS?IP?WBCMAAGFBXSPMSLM";
    const uint16_t colours[] = {
        rgb555(128, 128, 128), rgb555(150, 100, 50),  rgb555(110, 170, 60), rgb555(190, 185, 175),
        rgb555(128, 128, 128), rgb555(110, 120, 140), rgb555(40, 35, 35),   rgb555(128, 128, 128),
        rgb555(225, 195, 90),  rgb555(210, 160, 90),  rgb555(240, 210, 80), rgb555(180, 60, 50),
        rgb555(200, 40, 40),   rgb555(170, 110, 40),  rgb555(240, 200, 40), rgb555(240, 235, 220),
        rgb555(140, 100, 50),  rgb555(110, 90, 70),   rgb555(160, 130, 90), rgb555(150, 130, 110),
        rgb555(120, 110, 110), rgb555(190, 190, 200), rgb555(150, 100, 60), rgb555(160, 160, 175)};
    const int k = std::clamp(kind, 1, 24) - 1;
    c.fill_ellipse(c.width / 2, c.height / 2 + 2, c.width / 2 - 3, c.height / 2 - 4, colours[k]);
    c.fill_ellipse(c.width / 2 - 3, c.height / 2 - 2, 3, 2, shade555(colours[k], 130));
    draw_pixel_label(c, c.width / 2, c.height / 2 - 2, std::string(1, initials[k]), WHITE, BLACK);
}

// Three dressed stone blocks stacked, the picture of the stone a wall costs.
void stone_blocks(Canvas16& c) {
    const uint16_t stone = rgb555(175, 170, 160);
    const int places[3][2] = {{1, 10}, {13, 10}, {7, 1}};
    for (const auto& p : places) {
        bevel_box(c, p[0], p[1], 12, 10, stone);
        c.frame_rect(p[0], p[1], 12, 10, shade555(stone, 40));
    }
}

// A team badge: a gold disc (frame 204) or a silver diamond (205), so that neighbouring teams
// differ; the goals' running marker shares the frames.
void team_badge(Canvas16& c, int f) {
    const int cx = c.width / 2, cy = c.height / 2;
    if (f % 2 == 0) {
        c.fill_ellipse(cx, cy, cx - 1, cy - 1, BLACK);
        c.fill_ellipse(cx, cy, cx - 2, cy - 2, rgb555(230, 185, 60));
        c.fill_ellipse(cx - 2, cy - 2, 2, 2, rgb555(250, 235, 170));
    } else {
        const int xs[] = {cx, c.width - 1, cx, 0}, ys[] = {0, cy, c.height - 1, cy};
        c.fill_polygon(xs, ys, 4, BLACK);
        const int xi[] = {cx, c.width - 3, cx, 2}, yi[] = {2, cy, c.height - 3, cy};
        c.fill_polygon(xi, yi, 4, rgb555(200, 205, 215));
    }
}

// A slot's shield in the slot's colour (the colour the slot has until a game deals them anew,
// as the minimap and the set-up's start marks show it), with the slot's number on it.
uint16_t slot_colour(int slot) {
    constexpr uint16_t kMinimapColours[9] = {0x7356, 0x7D08, 0x01FF, 0x7F08, 0x7FE0,
                                             0x741D, 0x0000, 0x03FF, 0x03E0};
    // Black would vanish in its outline: that slot's is a dark grey.
    const uint16_t colour =
        kMinimapColours[DEFAULT_COLOUR_PALETTE_MAP[size_t(std::clamp(slot, 0, 8))]];
    return colour == 0 ? rgb555(70, 70, 70) : colour;
}

void slot_shield(Canvas16& c, int slot) {
    const uint16_t colour = slot_colour(slot);
    const int w = c.width, h = c.height;
    const int xs[] = {0, w - 1, w - 1, w / 2, 0}, ys[] = {0, 0, h * 5 / 9, h - 1, h * 5 / 9};
    c.fill_polygon(xs, ys, 5, BLACK);
    const int xi[] = {1, w - 2, w - 2, w / 2, 1}, yi[] = {1, 1, h * 5 / 9, h - 3, h * 5 / 9};
    c.fill_polygon(xi, yi, 5, colour);
    char text[4];
    snprintf(text, sizeof text, "%d", slot);
    // Orange, yellow, light blue and green shields carry a dark number.
    const int colour_index = DEFAULT_COLOUR_PALETTE_MAP[size_t(std::clamp(slot, 0, 8))];
    const bool light = colour_index == 3 || colour_index == 4 || colour_index >= 7;
    draw_pixel_label(c, w / 2, 4, text, light ? BLACK : WHITE, light ? WHITE : BLACK);
}

// The handicap bar (step 0): five numbered steps from the players' favour to the lords';
// a marker (steps 1..5): a gold frame, open in the middle so the step shows through.
void handicap_picture(Canvas16& c, int step) {
    char text[4];
    if (step == 0) {
        for (int k = 0; k < 5; ++k) {
            const uint16_t tone = rgb555(70 + 25 * k, 90 - 10 * k, 60);
            bevel_box(c, 70 * k, 0, 60, c.height, tone);
            snprintf(text, sizeof text, "%d", k + 1);
            draw_pixel_label(c, 70 * k + 30, c.height / 2 - 3, text, WHITE, BLACK);
        }
        return;
    }
    const uint16_t gold = rgb555(240, 200, 70);
    c.fill_rect(0, 0, c.width, 3, gold);
    c.fill_rect(0, c.height - 3, c.width, 3, gold);
    c.fill_rect(0, 0, 3, c.height, gold);
    c.fill_rect(c.width - 3, 0, 3, c.height, gold);
}

// The popularity effect's arrows: up green (frames 128 and 131), level yellow (129, 132), down
// red (130, 133); the first three small, the others large.
void effect_arrow(Canvas16& c, int f) {
    const int w = c.width, h = c.height, kind = (f - 128) % 3;
    const uint16_t colour = kind == 0   ? rgb555(60, 210, 60)
                            : kind == 1 ? rgb555(220, 200, 60)
                                        : rgb555(220, 60, 50);
    if (kind == 1) {
        const int xs[] = {0, w - 1, 0}, ys[] = {1, h / 2, h - 2};
        c.fill_polygon(xs, ys, 3, colour);
        return;
    }
    const int tip = kind == 0 ? 0 : h - 1, base = kind == 0 ? h - 1 : 0;
    const int xs[] = {w / 2, w - 1, 0}, ys[] = {tip, base, base};
    c.fill_polygon(xs, ys, 3, colour);
}

// The keep's coins: a gold coin taken in tax (frame 124) or paid out in bribes (127, darker).
void keep_coin(Canvas16& c, int f) {
    const uint16_t gold = f == 124 ? rgb555(240, 200, 60) : rgb555(190, 140, 40);
    c.fill_ellipse(c.width / 2, c.height / 2, c.width / 2 - 1, c.height / 2 - 1, BLACK);
    c.fill_ellipse(c.width / 2, c.height / 2, c.width / 2 - 2, c.height / 2 - 2, gold);
    draw_pixel_label(c, c.width / 2, c.height / 2 - 3, f == 124 ? "+" : "-", BLACK, gold);
}

// The granary's rations (frames 284-288 for extra, double, normal, none and half): a plate with
// as many loaves as the ration gives.
void ration_plate(Canvas16& c, int f) {
    const int loaves[] = {3, 4, 2, 0, 1};
    const int n = loaves[f - 284];
    c.fill_ellipse(c.width / 2, c.height - 9, c.width / 2 - 1, 8, rgb555(200, 200, 210));
    c.fill_ellipse(c.width / 2, c.height - 9, c.width / 2 - 6, 5, rgb555(160, 160, 175));
    for (int i = 0; i < n; ++i)
        c.fill_ellipse(8 + i * 9, c.height - 14 - (i % 2) * 5, 5, 4, rgb555(200, 150, 70));
}

// The goods pictures the goals and the scenario's goods lists show: frame 141 + 2k for goods
// kind k.
bool is_goal_goods_frame(int f) {
    return f >= 143 && f <= 189 && f % 2 == 1;
}

bool is_record_bar_frame(int f) {
    return f == 728 || f == 729 || f == 749 || f == 750;
}

// The trail mission's mark of the starting resources that give goods besides the gold: a crate
// with logs and a stone block on it.
void goods_bundle(Canvas16& c) {
    const int w = c.width, h = c.height;
    bevel_box(c, 4, h / 2, w - 8, h / 2 - 4, rgb555(150, 105, 55));
    c.frame_rect(4, h / 2, w - 8, h / 2 - 4, rgb555(90, 60, 30));
    c.fill_rect(6, h / 2 - 8, w / 2 - 6, 7, rgb555(160, 110, 60));  // logs
    c.fill_ellipse(6, h / 2 - 5, 2, 3, rgb555(210, 170, 110));
    bevel_box(c, w / 2 + 2, h / 2 - 10, w / 2 - 8, 10, rgb555(180, 175, 165));  // a stone block
}

// A slot's portrait frame (546 + slot): a border in the slot's colour round a dark ground, on
// which the lord's portrait or the player's face is laid.
void portrait_frame(Canvas16& c, int slot) {
    const uint16_t colour = slot_colour(slot);
    c.fill_rect(0, 0, c.width, c.height, BLACK);
    c.fill_rect(1, 1, c.width - 2, c.height - 2, colour);
    c.fill_rect(4, 4, c.width - 8, c.height - 8, rgb555(30, 28, 26));
}

// The side badges of the hall of fame: a plain frame (719) under a side's sign, a red cross on
// white for the European side (717), a gold crescent on green for the Arabian (718); the signs
// leave the frame's rim showing.
void side_badge(Canvas16& c, int f) {
    const int w = c.width, h = c.height;
    if (f == 719) {
        bevel_box(c, 0, 0, w, h, rgb555(90, 80, 60));
        return;
    }
    const bool arabian = f == 718;
    const uint16_t ground = arabian ? rgb555(40, 120, 60) : rgb555(235, 232, 220);
    const int xs[] = {3, w - 4, w - 4, w / 2, 3}, ys[] = {3, 3, h * 3 / 5, h - 4, h * 3 / 5};
    c.fill_polygon(xs, ys, 5, ground);
    if (arabian) {
        c.fill_ellipse(w / 2, h / 2 - 2, 8, 8, rgb555(240, 200, 60));
        c.fill_ellipse(w / 2 + 4, h / 2 - 4, 7, 7, ground);
    } else {
        c.fill_rect(w / 2 - 2, 6, 4, h - 14, rgb555(200, 40, 40));
        c.fill_rect(7, h / 2 - 5, w - 14, 4, rgb555(200, 40, 40));
    }
}

// A row's bar in the hall of fame: two tones taking turns down the list (728, 729) and their
// lit forms under the mouse (749, 750).
void record_bar(Canvas16& c, int f) {
    const bool lit = f >= 749;
    const bool second = f == 729 || f == 750;
    const uint16_t tone = lit      ? rgb555(95, 90, 70)
                          : second ? rgb555(50, 55, 75)
                                   : rgb555(40, 44, 62);
    c.fill_rect(0, 0, c.width, c.height, tone);
    c.frame_rect(0, 0, c.width, c.height, shade555(tone, lit ? 150 : 130));
}

void draw_icons(const SpriteFileInfo& info, ArtFile& file) {
    for (int f = 1; f <= info.frames; ++f) {
        int w = 40, h = 40;
        if (info.number == 79) w = h = 56;  // build-menu pictures
        if (info.number == 45) w = h = 56;
        if (info.number == 45 && f == 7) w = 496, h = 103;  // build-menu backdrop
        if (info.number == 148) w = 280, h = 56;            // menu hover highlight
        if (info.number == 148 && f <= 2) w = 340, h = 92;  // the main menu's, round its button
        if (info.number >= 150 && info.number <= 152) w = 240, h = 50;  // front-end buttons
        if (info.number == 46 && f >= 523 && f <= 554) w = 64, h = 66;  // portraits and frames
        if (info.number == 46 && f >= 701 && f <= 716) w = h = 36;      // the players box's faces
        // And the slots' own (frame 727 is also the map list's mark picture and keeps its size).
        if (info.number == 46 && f >= 720 && f <= 726) w = h = 36;
        if (info.number == 46 && (f == 280 || f == 281)) w = f == 280 ? 12 : 120, h = 16;  // slider
        if (info.number == 46 && f == 270) w = 204, h = 17;  // the drop-down slider's panel
        // The stone read-out beside the cursor while a wall is dragged, left of its count.
        if (info.number == 46 && f == 123) w = 26, h = 22;
        // The set-up's team badges (also the frames of the goals' running marker) and the slot
        // shields (also before the names of the end-of-game list) stand in 18-pixel rows.
        if (info.number == 46 && f >= 204 && f <= 209) w = 18, h = 16;
        if (info.number == 46 && f >= 470 && f <= 477) w = 16, h = 18;
        // The handicap bar of five 60-pixel steps 70 apart, and the marker over the chosen one.
        if (info.number == 46 && f == 674) w = 340, h = 27;
        if (info.number == 46 && f >= 675 && f <= 679) w = 60, h = 27;
        if (info.number == 46 && f >= 128 && f <= 133) w = h = f <= 130 ? 12 : 16;
        if (info.number == 46 && (f == 124 || f == 127)) w = h = 20;
        if (info.number == 46 && f >= 284 && f <= 288) w = 44, h = 36;
        // The mark of a fallen lord in the end-of-game list, between "(" and the date.
        if (info.number == 46 && f == 665) w = h = 16;
        // The goals' goods pictures, one row of 30 pixels each.
        if (info.number == 46 && is_goal_goods_frame(f)) w = 32, h = 28;
        // The hall of fame's side badges and its rows' bars, 47 pixels apart.
        if (info.number == 46 && f >= 717 && f <= 719) w = 32, h = 36;
        if (info.number == 46 && is_record_bar_frame(f)) w = 740, h = 44;
        ArtImage image;
        image.image = Canvas16(w, h, CANVAS_KEY);
        Canvas16& c = image.image;
        if (info.number == 46 && f >= 128 && f <= 133) {
            effect_arrow(c, f);
        } else if (info.number == 46 && (f == 124 || f == 127)) {
            keep_coin(c, f);
        } else if (info.number == 46 && f >= 284 && f <= 288) {
            ration_plate(c, f);
        } else if (info.number == 46 && is_goal_goods_frame(f)) {
            goods_icon(c, (f - 141) / 2);
        } else if (info.number == 46 && f == 730) {
            goods_icon(c, 15);  // the trail's starting gold
        } else if (info.number == 46 && f == 604) {
            goods_bundle(c);
        } else if (info.number == 46 && f >= 547 && f <= 554) {
            portrait_frame(c, f - 546);
        } else if (info.number == 46 && f >= 717 && f <= 719) {
            side_badge(c, f);
        } else if (info.number == 46 && is_record_bar_frame(f)) {
            record_bar(c, f);
        } else if (info.number == 46 && f == 665) {
            bevel_box(c, 0, 0, w, h, rgb555(70, 70, 75));
            c.fill_rect(w / 2 - 1, 3, 2, h - 6, WHITE);  // a cross
            c.fill_rect(4, 6, w - 8, 2, WHITE);
        } else if (info.number == 148 && f == 2) {
            glow_mask(c);
        } else if (info.number == 148 && f % 2 == 0) {
            c.fill_rect(0, 0, w, h, FULL_WEIGHT);  // the highlight mask of the hover picture
        } else if (info.number == 148) {
            for (int x = 0; x < w; ++x)
                c.fill_rect(x, 0, 1, h,
                            shade555(rgb555(250, 210, 90), 60 + 40 * std::min(x, w - x) / (w / 2)));
        } else if (info.number == 46 && f == 270) {
            bevel_box(c, 0, 0, w, h, rgb555(50, 45, 40));  // under the slider: a plain bar
        } else if (info.number == 46 && f == 123) {
            stone_blocks(c);
        } else if (info.number == 46 && f >= 204 && f <= 209) {
            team_badge(c, f);
        } else if (info.number == 46 && f >= 470 && f <= 477) {
            slot_shield(c, f - 469);
        } else if (info.number == 46 && f >= 674 && f <= 679) {
            handicap_picture(c, f - 674);
        } else if (info.number == 46 && f >= 44 && f <= 90 && f % 2 == 0) {
            goods_icon(c, (f - 42) / 2);
        } else if (info.number == 46 && f >= 99 && f <= 122) {
            goods_icon(c, f - 98);
        } else if (info.number == 46 &&
                   ((f >= 523 && f <= 540) || (f >= 701 && f <= 716) || (f >= 720 && f <= 726))) {
            // Lords' portraits, the two stock faces of players and the slots' small faces: a
            // face in a frame, tinted (a slot's face in the slot's colour).
            bevel_box(c, 0, 0, w, h, rgb555(90, 70, 50));
            const int lord = f >= 720 ? f - 720 : f % 16;
            c.fill_ellipse(w / 2, h / 2 + 2, w / 3, h / 3 + 2, rgb555(210, 170, 130));
            c.fill_rect(w / 2 - w / 3, h / 2 - h / 3, 2 * w / 3, 6, player_colour(1 + lord % 9, 6));
            c.fill_rect(w / 2 - 6, h / 2, 3, 3, BLACK);
            c.fill_rect(w / 2 + 4, h / 2, 3, 3, BLACK);
            c.fill_rect(w / 2 - 5, h / 2 + 9, 11, 2, rgb555(120, 50, 40));
        } else {
            numbered_button(c, info, f);
        }
        file.images.push_back(std::move(image));
    }
}

struct FrameSize {
    int first, last, w, h;
};

// Sizes of the pieces of the main interface file, by frame.
constexpr FrameSize FRAME_SIZES[] = {
    {1, 18, 24, 24},    {19, 19, 26, 30},   {20, 20, 20, 22},   {24, 26, 60, 24},
    {27, 29, 20, 24},   {39, 41, 200, 24},  {42, 44, 80, 24},   {48, 65, 8, 8},
    {69, 77, 20, 20},   {79, 80, 20, 20},   {81, 90, 20, 20},   {91, 92, 8, 8},
    {95, 96, 20, 20},   {97, 99, 300, 24},  {100, 105, 20, 20}, {106, 132, 10, 24},
    {138, 139, 20, 20}, {140, 176, 32, 32}, {177, 178, 20, 20}, {179, 181, 100, 24},
    {182, 185, 40, 40}, {186, 194, 10, 24}, {210, 210, 20, 20}, {289, 305, 27, 27},
};

bool is_overlay_frame(int f) {
    // Highlight overlays: box tiles 4-6, 10-12, 16-18; button frames +1, +2; panel strip
    // overlays; list, scroll and small-button overlays; power-button pressed overlay.
    if ((f >= 4 && f <= 6) || (f >= 10 && f <= 12) || (f >= 16 && f <= 18)) return true;
    for (int b : {24, 27, 39, 42, 97, 179})
        if (f == b + 1) return true;
    // The masks of the text-button backgrounds' highlight pairs.
    if ((f >= 109 && f <= 111) || (f >= 118 && f <= 120) || (f >= 127 && f <= 129) ||
        (f >= 189 && f <= 191))
        return true;
    if ((f >= 51 && f <= 53) || (f >= 57 && f <= 59) || (f >= 63 && f <= 65) || f == 92)
        return true;
    return f == 70 || f == 72 || f == 76 || f == 77 || f == 80 || f == 96 || f == 90 ||
           (f >= 103 && f <= 105) || f == 83 || f == 84 || f == 87 || f == 88 || f == 176 ||
           f == 297;
}

// The pictures a pressed text button lays over its background, through the masks above.
bool is_button_highlight(int f) {
    for (int b : {24, 27, 39, 42, 97, 179})
        if (f == b + 2) return true;
    return (f >= 112 && f <= 114) || (f >= 121 && f <= 123) || (f >= 130 && f <= 132) ||
           (f >= 192 && f <= 194);
}

void draw_frames(const SpriteFileInfo& info, ArtFile& file) {
    for (int f = 1; f <= info.frames; ++f) {
        int w = 24, h = 24;
        for (const FrameSize& s : FRAME_SIZES)
            if (f >= s.first && f <= s.last) w = s.w, h = s.h;
        ArtImage image;
        image.image = Canvas16(w, h, CANVAS_KEY);
        Canvas16& c = image.image;
        if (is_button_highlight(f)) {
            c.fill_rect(0, 0, w, h, rgb555(250, 225, 150));
        } else if (is_overlay_frame(f)) {
            // Full weight inside, softer at the rim.
            c.fill_rect(0, 0, w, h, 20);
            c.fill_rect(1, 1, w - 2, h - 2, FULL_WEIGHT);
        } else if (f <= 18 || (f >= 48 && f <= 65)) {
            c.fill_rect(0, 0, w, h, shade555(info.colour, 90 + (f % 3) * 8));
            if (f % 3 == 1) c.fill_rect(0, 0, 2, h, shade555(info.colour, 140));
            if (f % 3 == 0) c.fill_rect(w - 2, 0, 2, h, shade555(info.colour, 55));
        } else if (f == 19 || f == 20) {
            bevel_box(c, 0, 0, w, h, rgb555(200, 190, 170));  // key caps
        } else if (f >= 69 && f <= 77) {
            c.fill_rect(0, 0, w, h, shade555(info.colour, 70));
            c.fill_rect(0, h - 1, w, 1, shade555(info.colour, 120));
        } else if ((f >= 79 && f <= 105) && !(f >= 81 && f <= 88) && f != 91 && f != 97) {
            bevel_box(c, 2, 0, w - 4, h,
                      shade555(info.colour, f >= 100 ? 130 : 75));  // scroll pieces
        } else if (f >= 81 && f <= 88) {
            bevel_box(c, 0, 0, w, h, info.colour);
            const int up = f <= 84;
            const int xs[] = {w / 2, w - 5, 5},
                      ys[] = {up ? 5 : h - 5, up ? h - 6 : 6, up ? h - 6 : 6};
            c.fill_polygon(xs, ys, 3, WHITE);
        } else if (f >= 289 && f <= 305) {
            bevel_box(c, 0, 0, w, h, f >= 298 ? rgb555(90, 90, 90) : player_colour(1 + f % 8, 8));
            char text[24];
            snprintf(text, sizeof text, "%d", (f - 289) % 9);
            draw_pixel_label(c, w / 2, h / 2 - 3, text, WHITE, BLACK);
        } else if (f >= 138 && f <= 175) {
            c.fill_ellipse(w / 2, h / 2, w / 2 - 2, h / 2 - 2,
                           f == 138 ? rgb555(200, 40, 40) : rgb555(230, 190, 50));
            char text[24];
            snprintf(text, sizeof text, "%d", f - 137);
            draw_pixel_label(c, w / 2, h / 2 - 3, text, BLACK, BLACK);
        } else {
            bevel_box(c, 0, 0, w, h, info.colour);
            if (w >= 60) {
                char text[24];
                snprintf(text, sizeof text, "%d", f);
                draw_pixel_label(c, w / 2, h / 2 - 3, text, WHITE, BLACK);
            }
        }
        file.images.push_back(std::move(image));
    }
}

void draw_panels(const SpriteFileInfo& info, ArtFile& file) {
    // The object panels' frames (2, and 4 and 6 of the barracks) reach from where the panel
    // stands up over the map; above the 128-row panel they are see-through. They carry no label:
    // the minimap and the gold and population figures stand over their right part.
    const int heights[] = {150, 150, 159, 166, 195, 155, 195};
    for (int f = 1; f <= info.frames; ++f) {
        ArtImage image;
        const int h = heights[std::min(f, 6)];
        const int top = f == 2 || f == 4 || f == 6 ? h - 128 : 0, ph = h - top;
        image.image = Canvas16(800, h, CANVAS_KEY);
        Canvas16& c = image.image;
        bevel_box(c, 0, top + 8, 800, ph - 8, info.colour);
        for (int x = 0; x < 800; x += 40)
            c.fill_rect(x, top + 8, 1, ph - 8, shade555(info.colour, 85));
        c.fill_rect(0, top, 800, 8, shade555(info.colour, 60));
        bevel_box(c, 8, top + 16, 520, ph - 24, shade555(info.colour, 70));
        file.images.push_back(std::move(image));
    }
}

void draw_faces(const SpriteFileInfo& info, ArtFile& file) {
    for (int f = 1; f <= info.frames; ++f) {
        ArtImage image;
        image.image = Canvas16(64, 70, CANVAS_KEY);
        Canvas16& c = image.image;
        // Rest faces 1..11 go from glum to cheerful; the reaction frames nod and blink.
        const int mood = f <= 11 ? f - 6 : ((f - 12) % 11) - 5;
        c.fill_ellipse(32, 36, 24, 28, info.colour);
        c.fill_ellipse(32, 14, 22, 10, rgb555(90, 60, 35));
        const int eye = f > 11 && f % 5 == 0 ? 1 : 3;
        c.fill_rect(21, 32, 5, eye, BLACK);
        c.fill_rect(38, 32, 5, eye, BLACK);
        for (int x = -9; x <= 9; ++x)
            c.set(32 + x, 50 - mood * (81 - x * x) / 81, rgb555(130, 40, 30));
        for (int x = -9; x <= 9; ++x)
            c.set(32 + x, 51 - mood * (81 - x * x) / 81, rgb555(130, 40, 30));
        file.images.push_back(std::move(image));
    }
}

void draw_slider(const SpriteFileInfo& info, ArtFile& file) {
    for (int f = 1; f <= info.frames; ++f) {
        ArtImage image;
        const bool bar = f == 6 || f == 8;
        image.image = Canvas16(bar ? 160 : 176, bar ? 12 : 22, CANVAS_KEY);
        Canvas16& c = image.image;
        if (f == 7)
            c.fill_rect(0, 0, c.width, c.height, FULL_WEIGHT);
        else if (f == 8)
            c.fill_rect(0, 0, c.width, c.height, rgb555(220, 180, 60));
        else if (f == 6)
            c.fill_rect(0, 0, c.width, c.height, rgb555(60, 50, 40));
        else
            bevel_box(c, 0, 0, c.width, c.height, info.colour);
        file.images.push_back(std::move(image));
    }
}

void draw_wall_overlay(const SpriteFileInfo& info, ArtFile& file) {
    file.anchor_x = 15;
    file.anchor_y = 40;
    for (int f = 1; f <= info.frames; ++f) {
        ArtImage image;
        if (draw_tower_layer(f, image)) {
            file.images.push_back(std::move(image));
            continue;
        }
        image.image = Canvas16(30, 44, CANVAS_KEY);
        Canvas16& c = image.image;
        const uint16_t stone = shade555(info.colour, 85 + (f % 4) * 8);
        if ((f >= 1 && f <= 14) || (f >= 40 && f <= 45)) {
            // Gate leaves and arches: planks with iron bands.
            c.fill_rect(4, 8, 22, 34, rgb555(130, 90, 50));
            for (int y = 14; y < 42; y += 10)
                c.fill_rect(4, y, 22, 2, rgb555(70, 70, 80));
        } else {
            c.fill_rect(3, 12, 24, 30, stone);
            for (int x = 3; x < 27; x += 8)
                c.fill_rect(x, 6, 5, 6, stone);  // merlons
            c.frame_rect(3, 12, 24, 30, shade555(stone, 60));
            // Courses of stone.
            for (int y = 20; y < 42; y += 7)
                c.fill_rect(4, y, 22, 1, shade555(stone, 75));
        }
        file.images.push_back(std::move(image));
    }
}

void draw_placeholder(const SpriteFileInfo& info, ArtFile& file) {
    for (int f = 1; f <= info.frames; ++f) {
        ArtImage image;
        switch (info.type) {
            case 2:
                make_palettes(file, info.colour, false);
                image.image8 = Canvas8(16, 16, CANVAS_KEY8);
                image.image8.fill_rect(2, 2, 12, 12, ramp_index(RAMP_MAIN, 4));
                break;
            case 3:
                image.image = Canvas16(TILE_WIDTH, TILE_HEIGHT, CANVAS_KEY);
                for (int y = 0; y < TILE_HEIGHT; ++y)
                    for (int x = 0; x < TILE_WIDTH; ++x)
                        if (in_tile_diamond(x, y)) image.image.set(x, y, info.colour);
                break;
            case 5:
                image.image = Canvas16(TILE_WIDTH, STRIP_HEIGHT, info.colour);
                break;
            default:
                image.image = Canvas16(16, 16, CANVAS_KEY);
                bevel_box(image.image, 0, 0, 16, 16, info.colour);
                break;
        }
        file.images.push_back(std::move(image));
    }
}

void draw_masks(const SpriteFileInfo& info, ArtFile& file) {
    // A click hits where the mask is full blue: the whole picture of the build menu.
    for (int f = 1; f <= info.frames; ++f) {
        ArtImage image;
        image.image = Canvas16(56, 56, FULL_WEIGHT);
        file.images.push_back(std::move(image));
    }
}

}  // namespace

void draw_interface_art(const SpriteFileInfo& info, ArtFile& file) {
    switch (info.art) {
        case ART_ICONS:
            draw_icons(info, file);
            break;
        case ART_FRAMES:
            draw_frames(info, file);
            break;
        case ART_PANELS:
            draw_panels(info, file);
            break;
        case ART_FACES:
            draw_faces(info, file);
            break;
        case ART_SLIDER:
            draw_slider(info, file);
            break;
        case ART_WALL_OVERLAY:
            draw_wall_overlay(info, file);
            break;
        case ART_MASKS:
            draw_masks(info, file);
            break;
        default:
            draw_placeholder(info, file);
            break;
    }
}
