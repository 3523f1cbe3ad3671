// 16-bit images of things in flight and of markers over the map: arrows, stones, fire, smoke,
// birds, splashes, health bars and order icons.
#include <cstdio>

#include "tools/datagen/art.h"

namespace {

// Sine of sixteen directions, scaled by 64. With x taken from the sine and y from minus the
// cosine, index 0 points up the screen and the index runs clockwise: 4 is right, 8 down, 12 left.
// Indices must lie in 0..15, so callers with a running count reduce it with % 16 first.
constexpr int SIN16[16] = {0, 24, 45, 59, 64, 59, 45, 24, 0, -24, -45, -59, -64, -59, -45, -24};
// The same wave four entries ahead, so COS16[i] equals SIN16[(i + 4) % 16]; a change to one table
// needs the same change in the other.
constexpr int COS16[16] = {64, 59, 45, 24, 0, -24, -45, -59, -64, -59, -45, -24, 0, 24, 45, 59};

// The blend weight of a highlight frame: the blue channel (0..31) of a grey pixel.
uint16_t weight(int w) {
    // The clamp holds the value in five bits; 32 would already set a bit outside the blue channel.
    return static_cast<uint16_t>(std::clamp(w, 0, 31));
}

void draw_arrow(Canvas16& c, int pitch, int dir, uint16_t shaft) {
    const int cx = c.width / 2, cy = c.height / 2;
    // Pitch classes 0..8 tilt the arrow from climbing to falling.
    const int len = 10, lift = (pitch - 4) * 2;
    // The two ends lie opposite each other about the centre. Dividing y by 128 halves the vertical
    // reach, as for a view from above at a slant, and the tilt is added after that. Direction 4 at
    // pitch 4 gives a level line from cx - 10 to cx + 10; pitch 0 makes lift -8, which puts the
    // point 8 above the centre and the tail 8 below.
    const int x0 = cx - SIN16[dir] * len / 64, y0 = cy + COS16[dir] * len / 128 - lift;
    const int x1 = cx + SIN16[dir] * len / 64, y1 = cy - COS16[dir] * len / 128 + lift;
    c.line(x0, y0, x1, y1, shaft);
    // Point and tail are painted after the shaft, which would otherwise cover them.
    c.fill_rect(x1 - 1, y1 - 1, 2, 2, rgb555(200, 200, 210));
    c.set(x0, y0, rgb555(240, 240, 240));
}

void draw_ball(Canvas16& c, int r, uint16_t colour, int spin) {
    const int cx = c.width / 2, cy = c.height / 2;
    c.fill_ellipse(cx, cy, r, r, colour);
    c.fill_ellipse(cx - r / 3, cy - r / 3, r / 3 + 1, r / 3 + 1, shade555(colour, 130));
    // The dark fleck circles at four fifths of the radius and moves a sixteenth of a turn a frame,
    // which makes the ball seem to roll: for r = 6 and spin 4 it lies 64 * 6 / 80 = 4 pixels to
    // the right. The spin must not be negative, or the remainder would index before the table.
    c.set(cx + SIN16[spin % 16] * r / 80, cy - COS16[spin % 16] * r / 80, shade555(colour, 55));
}

void draw_flame(Canvas16& c, int size, int phase) {
    const int cx = c.width / 2, base = c.height - 2;
    // Size runs 0..15, so on the 40-pixel canvas the flame grows from 6 to 6 + 15 * 30 / 16 = 34
    // pixels.
    const int h = 6 + size * (c.height - 10) / 16;
    for (int k = 0; k < 3; ++k) {
        const int x = cx - 5 + k * 5 + ((phase + k) % 3) - 1;
        // The middle tongue has the full height and the outer two lose a quarter; the flicker then
        // takes off 0..3 more. In frame 1 the right tongue is left with 6 - 1 - 3 = 2, whose third
        // is 0, hence the lower limit of 1 on the radii.
        const int hh = h - (k == 1 ? 0 : h / 4) - (phase + k) % 4;
        c.fill_ellipse(x, base - hh / 2, 4, std::max(1, hh / 2), rgb555(230, 90, 20));
        // Centre height and radius are both a third of the tongue, so the yellow core starts at
        // the same base as the orange body but ends lower.
        c.fill_ellipse(x, base - hh / 3, 2, std::max(1, hh / 3), rgb555(250, 200, 60));
    }
}

// Boiling oil poured from a wall: in each half of the file, frames 1..8 the falling gush (a black
// stream with a hot glint, lengthening), 9..16 its splash spreading into a glossy pool with steam.
void draw_oil(Canvas16& c, int f) {
    // Both halves of the file fold onto k = 0..15: below 8 is the gush, from 8 on the splash.
    const int k = (f - 1) % 16, cx = c.width / 2, base = c.height - 3;
    const uint16_t oil = rgb555(30, 24, 16), sheen = rgb555(120, 100, 60),
                   hot = rgb555(240, 150, 40), steam = rgb555(225, 225, 230);
    if (k < 8) {
        // The stream grows four rows a frame from row 10; at k = 7 it would reach 38, and the
        // limit stops it at the base, row 37.
        const int top = 2, bottom = std::min(base, top + 8 + k * 4);
        // Bands of three rows are shifted by -1, 0 or 1, and adding k moves the bands one row a
        // frame, so the stream seems to run.
        for (int y = top; y <= bottom; ++y) {
            const int wobble = ((y + k) / 3) % 3 - 1;
            c.fill_rect(cx - 2 + wobble, y, 4, 1, oil);
        }
        c.fill_rect(cx - 1, top + 2 + k, 1, 3, sheen);
        c.fill_ellipse(cx, bottom, 3, 2, oil);
        c.set(cx + 1, bottom - 1, hot);
        return;
    }
    // The pool's radius goes 4, 5, 7, 8, 10, 11, 13, 14 over the eight splash frames.
    const int r = 4 + (k - 8) * 3 / 2;
    c.fill_ellipse(cx, base - 2, r, std::max(2, r / 2), oil);
    c.fill_ellipse(cx - r / 3, base - 3, std::max(1, r / 3), 1, sheen);
    for (int d = 0; d < 6; ++d) {
        // Steps of 5 round a circle of 16 send the six drops in six different directions, and k
        // turns them all by one step a frame.
        const int a = (d * 5 + k) % 16;
        // The absolute cosine keeps the drops at or above the pool's middle line, so none flies
        // down into the ground.
        c.fill_rect(cx + SIN16[a] * (r + 3) / 64, base - 2 - std::abs(COS16[a]) * (r / 2 + 3) / 64,
                    2, 2, d % 2 ? oil : hot);
    }
    // The puffs rise one row a frame and start again after eight; the offset of 3 keeps them from
    // rising in step.
    for (int p = 0; p < 3; ++p)
        c.fill_ellipse(cx - 6 + p * 6, base - 10 - (k + p * 3) % 8, 3, 2, steam);
}

void draw_cloud(Canvas16& c, int size, uint16_t colour, bool as_weight) {
    const int cx = c.width / 2, cy = c.height / 2;
    // Size 0..15 widens the cloud from 3 to 18 on a 40-pixel canvas.
    const int r = 3 + size * (c.width / 2 - 4) / 16;
    for (int k = 0; k < 5; ++k) {
        const int x = cx + SIN16[k * 3 % 16] * r / 128, y = cy + COS16[k * 3 % 16] * r / 160;
        // A mask ignores the colour and stores weights 24, 22, 20, 18, 16. Later puffs overwrite
        // earlier ones where they overlap; nothing is added up.
        const uint16_t p = as_weight ? weight(24 - k * 2) : shade555(colour, 85 + k * 8);
        c.fill_ellipse(x, y, r / 2 + 1, r / 2, p);
    }
}

void draw_bird(Canvas16& c, int dir, int step, int steps, uint16_t colour, bool shadow) {
    const int cx = c.width / 2, cy = c.height / 2;
    const uint16_t p = shadow ? rgb555(40, 40, 40) : colour;
    // The step is stretched to a full turn of the table, so cycles of 8 and 12 frames both close.
    // With 12 steps, step 0 lifts the wing tips 5 pixels, step 3 holds them level and step 6 drops
    // them 5. Steps must not be zero.
    const int flap = (step * 16 / steps) % 16, wing = COS16[flap] * 5 / 64;
    const int bx = SIN16[dir] * 3 / 64, by = -COS16[dir] * 2 / 64;
    c.line(cx - 7, cy - wing, cx, cy, p);
    c.line(cx, cy, cx + 7, cy - wing, p);
    c.fill_ellipse(cx, cy, 2, 1, p);
    // The wings are drawn alike for every heading; this dot in front of the body is what shows the
    // direction.
    c.set(cx + bx * 2, cy + by * 2, shadow ? p : rgb555(230, 170, 40));
}

// The refused order: a red ring with a bar across, pulsing through its cycle of 16 frames.
void draw_refused_sign(Canvas16& c, int step) {
    const int cx = c.width / 2, cy = c.height / 2;
    // The pulse counts 0, 1, 2, 3, 3, 2, 1, 0 and is halved, so the ring is one pixel smaller in
    // steps 2..5 of every eight. A caller with just eight frames still gets a whole pulse.
    const int r = std::min(cx, cy) - 1 - (step % 8 < 4 ? step % 4 : 3 - step % 4) / 2;
    const uint16_t red = step % 8 < 4 ? rgb555(235, 40, 30) : rgb555(250, 90, 70);
    c.fill_ellipse(cx, cy, r, r, red);
    // The pale disc over the red one leaves a ring two pixels wide; the bar comes last so that it
    // crosses the pale middle.
    c.fill_ellipse(cx, cy, r - 2, r - 2, rgb555(250, 240, 230));
    c.thick_line(cx - r * 2 / 3, cy + r * 2 / 3, cx + r * 2 / 3, cy - r * 2 / 3, 2, red);
}

// The ground is covered: a grey block of wall stones under a red mark, blinking through its
// cycle of 16 frames.
void draw_covered_sign(Canvas16& c, int step) {
    const int cx = c.width / 2, cy = c.height / 2;
    const uint16_t stone = rgb555(150, 145, 135), joint = rgb555(70, 65, 60);
    c.fill_rect(cx - 7, cy - 3, 14, 9, stone);
    c.line(cx - 7, cy + 1, cx + 6, cy + 1, joint);
    // The upright joints are staggered between the two courses, as in laid masonry, and the frame
    // drawn afterwards covers their ends.
    c.line(cx, cy - 3, cx, cy + 1, joint);
    c.line(cx - 4, cy + 1, cx - 4, cy + 5, joint);
    c.line(cx + 4, cy + 1, cx + 4, cy + 5, joint);
    c.frame_rect(cx - 7, cy - 3, 14, 9, joint);
    // The cross shows for five steps of every eight and is gone for three, leaving the bare
    // stones.
    if (step % 8 < 5) {
        const uint16_t red = rgb555(235, 40, 30);
        c.thick_line(cx - 6, cy - 8, cx + 6, cy + 4, 2, red);
        c.thick_line(cx - 6, cy + 4, cx + 6, cy - 8, 2, red);
    }
}

// The minimap's order cursors, one kind per 8 frames: move, attack, refused, moat.
void draw_minimap_cursor(Canvas16& c, int f) {
    // Frames 1..8 give kind 0, 9..16 kind 1 and 17..24 kind 2; later frames take the default
    // branch.
    const int cx = c.width / 2, cy = c.height / 2, kind = (f - 1) / 8;
    switch (kind) {
        case 0: {
            const uint16_t green = rgb555(60, 220, 70);
            c.thick_line(cx, cy - 6, cx, cy + 5, 2, green);
            c.thick_line(cx - 5, cy, cx, cy + 5, 2, green);
            c.thick_line(cx + 5, cy, cx, cy + 5, 2, green);
            break;
        }
        case 1: {
            const uint16_t red = rgb555(235, 50, 35);
            c.thick_line(cx - 5, cy - 5, cx + 5, cy + 5, 2, red);
            c.thick_line(cx - 5, cy + 5, cx + 5, cy - 5, 2, red);
            break;
        }
        case 2:
            draw_refused_sign(c, f - 17);
            break;
        default:
            c.fill_ellipse(cx, cy, 6, 4, rgb555(50, 110, 220));
            c.line(cx - 4, cy, cx - 1, cy - 2, rgb555(200, 230, 250));
            c.line(cx - 1, cy - 2, cx + 4, cy, rgb555(200, 230, 250));
            break;
    }
}

// Cases that return have drawn the whole image; those that break go on to the numbered icon at the
// end.
void draw_marker(Canvas16& c, const SpriteFileInfo& info, int f) {
    const int w = c.width, h = c.height, cx = w / 2, cy = h / 2;
    const uint16_t white = rgb555(250, 250, 250), black = rgb555(20, 20, 20);
    char text[24];
    switch (info.number) {
        case 16:
            // The order of these tests matters. Frames 125..128 would otherwise end up as health
            // bars, and 62 and 70 lie inside the range of the striped tiles further down.
            if ((f >= 36 && f <= 49) || (f >= 125 && f <= 128)) {
                // Gesture arrows: up, down, right, left.
                const int d = f <= 37 ? 8 : f <= 41 ? 0 : f <= 49 ? 4 : 12;
                c.thick_line(cx - SIN16[d] * 8 / 64, cy + COS16[d] * 8 / 64, cx + SIN16[d] * 8 / 64,
                             cy - COS16[d] * 8 / 64, 3, rgb555(250, 220, 60));
                c.fill_ellipse(cx + SIN16[d] * 9 / 64, cy - COS16[d] * 9 / 64, 3, 3,
                               rgb555(250, 150, 40));
            } else if (f == 62 || f == 70) {
                // The refused mark and its strip form: a whole red diamond, meant to be blended
                // over the ground as a tint.
                for (int y = 0; y < TILE_HEIGHT; ++y)
                    for (int x = 0; x < TILE_WIDTH; ++x)
                        if (in_tile_diamond(x, y))
                            c.set(x + (w - 30) / 2, y + (h - 16) / 2, rgb555(235, 40, 30));
            } else if (f == 56) {
                // The placement marker, drawn plainly on every cell of a footprint: a light rim
                // and a sparse pale fill, so the footprint stands out on grass, sand and stone.
                for (int y = 0; y < TILE_HEIGHT; ++y)
                    for (int x = 0; x < TILE_WIDTH; ++x) {
                        if (!in_tile_diamond(x, y)) continue;
                        // A pixel belongs to the rim if a neighbour two to the side or one up or
                        // down lies outside the diamond. The probes leave the tile, to x = -2 for
                        // instance, so in_tile_diamond must answer false there.
                        const bool rim = !in_tile_diamond(x - 2, y) || !in_tile_diamond(x + 2, y) ||
                                         !in_tile_diamond(x, y - 1) || !in_tile_diamond(x, y + 1);
                        if (rim)
                            c.set(x + (w - 30) / 2, y + (h - 16) / 2, rgb555(255, 245, 190));
                        else if ((x + y) % 2 == 0)
                            c.set(x + (w - 30) / 2, y + (h - 16) / 2, rgb555(235, 215, 120));
                    }
            } else if (f >= 57 && f <= 70) {
                // Every third diagonal is set, and adding f shifts the stripes from frame to
                // frame.
                for (int y = 0; y < TILE_HEIGHT; ++y)
                    for (int x = 0; x < TILE_WIDTH; ++x)
                        if (in_tile_diamond(x, y) && (x + y + f) % 3 == 0)
                            c.set(x + (w - 30) / 2, y + (h - 16) / 2, rgb555(80, 220, 80));
            } else if (f >= 91 && f <= 123) {
                c.fill_ellipse(cx, cy, 8, 5,
                               f > 107 ? rgb555(120, 200, 250) : rgb555(50, 110, 200));
                c.frame_rect(cx - 8, cy - 5, 16, 10, white);
            } else if (f >= 17) {
                // Health bars: the filled share by step 0..10.
                const int step = (f - 17) % 11;
                c.fill_rect(cx - 11, cy - 2, 22, 5, black);
                // Two pixels a step fill the 20 inside the black box at step 10. Step 5 is still
                // red, step 6 is green.
                c.fill_rect(cx - 10, cy - 1, step * 2, 3,
                            step > 5 ? rgb555(60, 200, 60) : rgb555(220, 60, 40));
                if (f >= 129)
                    c.fill_rect(cx - 11, cy + 3, 22, 1,
                                f < 184 ? rgb555(60, 200, 60) : rgb555(220, 60, 40));
            } else {
                c.fill_ellipse(cx, cy, 3, 3, rgb555(250, 220, 60));
            }
            return;
        case 153:
            draw_minimap_cursor(c, f);
            return;
        case 172:
            // The order cursor's refusals: no target, and ground covered by a wall.
            if (f >= 65 && f <= 80) return draw_refused_sign(c, f - 65);
            // Subtracting the first frame starts the sign's cycle at step 0. Other frames of this
            // file get the numbered icon.
            if (f >= 181 && f <= 196) return draw_covered_sign(c, f - 181);
            break;
        case 107: {
            // Order icons: move (green), attack (red), blocked, moat; glow frames brighter.
            const int span = 16, kind = (f - 1) / span;
            const int pulse = (f - 1) % 16;
            const uint16_t colours[] = {rgb555(60, 200, 70),   rgb555(110, 240, 120),
                                        rgb555(220, 60, 40),   rgb555(250, 130, 110),
                                        rgb555(120, 120, 120), rgb555(60, 120, 220),
                                        rgb555(240, 220, 80)};
            // Frames beyond 112 keep the last colour instead of reading past the seven entries.
            const uint16_t col = colours[std::min(kind, 6)];
            const int r = std::min(w, h) / 2 - 2 - (pulse % 4);
            if (kind == 2 || kind == 3) {
                c.thick_line(cx - r, cy - r, cx + r, cy + r, 2, col);
                c.thick_line(cx - r, cy + r, cx + r, cy - r, 2, col);
            } else {
                c.thick_line(cx, cy - r, cx, cy + r, 2, col);
                c.thick_line(cx - r, cy, cx, cy + r, 2, col);
                c.thick_line(cx + r, cy, cx, cy + r, 2, col);
            }
            return;
        }
        case 85:
            if (f <= 101 || (f > 101 && f <= 202)) {
                // Arrival gauge: a ring filled by frame; its highlight is a weight mask.
                const bool mask = f > 101;
                // Frame f + 101 is the mask of frame f: both give the same amount and so the same
                // spokes.
                const int amount = mask ? f - 101 : f;
                c.fill_ellipse(cx, cy, 12, 12, mask ? weight(16) : black);
                // Spokes are added clockwise from the top: amount 6 gives none, 7 the first, and
                // 101 all sixteen, so the index stays within the tables.
                for (int a = 0; a < amount * 16 / 101; ++a)
                    c.thick_line(cx, cy, cx + SIN16[a] * 11 / 64, cy - COS16[a] * 11 / 64, 2,
                                 mask ? weight(31) : rgb555(80, 220, 80));
            } else {
                c.frame_rect(2, 2, w - 4, h - 4, f > 210 ? weight(31) : rgb555(250, 230, 80));
            }
            return;
        case 136:
            // The two moving ends repeat after 5 and 4 frames, so the whole image repeats after
            // 20.
            c.line(4, 3 + f % 5, cx, cy, rgb555(40, 35, 30));
            c.line(cx, cy, w - 4, h - 3 - f % 4, rgb555(40, 35, 30));
            c.line(cx, cy, cx + 3, 2, rgb555(40, 35, 30));
            return;
        default:
            break;
    }
    // floats_new and others: numbered icons with a coloured body; highlights as weights.
    const bool highlight =
        info.number == 172 && ((f > 16 && f <= 32) || (f > 48 && f <= 64) || (f > 80 && f <= 96) ||
                               (f > 106 && f <= 116) || (f > 196 && f <= 212) || (f > 296));
    // A highlight holds weights, not colours, so it returns before the body and number are
    // painted.
    if (highlight) {
        c.fill_ellipse(cx, cy, cx - 2, cy - 2, weight(28));
        return;
    }
    // The tests run upward and the first match wins, so each limit also marks where the next
    // colour starts.
    const uint16_t col = f <= 64    ? rgb555(240, 200, 40)
                         : f <= 96  ? rgb555(220, 60, 40)
                         : f <= 116 ? rgb555(60, 160, 230)
                         : f <= 228 ? rgb555(250, 250, 240)
                                    : rgb555(120, 220, 120);
    // The coloured disc is one pixel smaller, which leaves the black one showing as an outline.
    c.fill_ellipse(cx, cy, cx - 2, cy - 2, black);
    c.fill_ellipse(cx, cy, cx - 3, cy - 3, col);
    // The number keeps the last two digits: frame 172 reads 72, frame 100 reads 0.
    snprintf(text, sizeof text, "%d", f % 100);
    draw_pixel_label(c, cx, cy - 3, text, black, black);
}

}  // namespace

// Sets the anchor for the whole file, then appends one image a frame, so frame f lands f - 1
// places after the first one added here.
void draw_effect_art(const SpriteFileInfo& info, ArtFile& file) {
    int w = 24, h = 24;
    switch (info.art) {
        case ART_FIRE:
            w = 32, h = 40;
            break;
        case ART_SMOKE:
            w = info.number == 23 ? 30 : 40, h = w;
            break;
        case ART_FLYING_BIRDS:
            w = 20, h = 14;
            break;
        case ART_MARKERS:
            // The tile frames of number 16 are centred as 30 by 16 pixels, so its canvas must not
            // be smaller than that.
            if (info.number == 16 || info.number == 85) w = 32, h = 32;
            if (info.number == 153) w = 16, h = 16;
            if (info.number == 172 || info.number == 202) w = 20, h = 20;
            break;
        default:
            break;
    }
    file.anchor_x = w / 2;
    // Fire is anchored at its foot, the same row draw_flame uses as its base, so it grows upward
    // from its spot; the rest is centred.
    file.anchor_y = info.art == ART_FIRE ? h - 2 : h / 2;
    for (int f = 1; f <= info.frames; ++f) {
        ArtImage image;
        if (is_tutorial_arrow_frame(info.number, f)) {
            image.image = draw_tutorial_arrow_frame(f);
            file.images.push_back(std::move(image));
            continue;
        }
        image.image = Canvas16(w, h, CANVAS_KEY);
        Canvas16& c = image.image;
        switch (info.art) {
            case ART_ARROWS:
                // Nine pitches of sixteen directions fill 144 frames: frame 83 is pitch 82 / 16 =
                // 5, direction 82 % 16 = 2.
                if (f <= 144)
                    draw_arrow(c, ((f - 1) / 16) % 9, (f - 1) % 16, info.colour);
                else
                    draw_ball(c, f > 160 ? 5 : 4, rgb555(130, 125, 120), f);
                break;
            case ART_STONES:
                draw_ball(c, info.number == 135 ? 6 : 2 + f % 3, info.colour, f);
                break;
            case ART_FIRE:
                if (info.number == 116)
                    draw_oil(c, f);
                else
                    draw_flame(c, (f - 1) % 16, f);
                break;
            case ART_SMOKE: {
                // Files whose second frames are highlights hold blend weights in them.
                const int half = info.number == 141   ? 80
                                 : info.number == 169 ? 8
                                 : info.number == 134 ? 16
                                                      : 1000;
                // Counting starts again after the half, so a highlight has the size of its colour
                // frame: with half = 80, frame 81 matches frame 1. The 1000 stands for no
                // highlights.
                const bool mask = f > half;
                draw_cloud(c, ((mask ? f - half : f) - 1) % 16, info.colour, mask);
                break;
            }
            case ART_FLYING_BIRDS:
                // This file holds 12 wing steps a direction, the others 8. From frame 129 on the
                // wings stay raised and each frame is a direction: shadows to 144, coloured birds
                // to 160, then shadows again.
                if (info.number == 168)
                    draw_bird(c, (f - 1) / 12 % 16, (f - 1) % 12, 12, info.colour, false);
                else if (f <= 128)
                    draw_bird(c, (f - 1) / 8, (f - 1) % 8, 8, info.colour, false);
                else
                    draw_bird(c, (f - 1) % 16, 0, 8, info.colour, f <= 144 || f > 160);
                break;
            case ART_SPLASH:
                // Five droplets spread from 2 to 9 pixels and start over every eight frames; the
                // largest index is 12, so no remainder is needed.
                for (int k = 0; k < 5; ++k)
                    c.fill_ellipse(w / 2 + SIN16[k * 3] * (f % 8 + 2) / 64,
                                   h / 2 - COS16[k * 3] * (f % 8 + 2) / 80, 1, 1, info.colour);
                break;
            default:
                draw_marker(c, info, f);
                break;
        }
        // The move comes after all drawing, because c refers to the canvas inside image.
        file.images.push_back(std::move(image));
    }
}
