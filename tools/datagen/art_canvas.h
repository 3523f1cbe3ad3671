#pragma once
// Canvases the stand-in art is drawn into, and the few drawing operations it needs: filled
// shapes, lines, shading and a small built-in pixel font for labels.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

// Transparent pixel of a 16-bit canvas. Bit 15 is set, so no 555 colour can be mistaken for it.
constexpr uint16_t CANVAS_KEY = 0xF81F;
// The 555 colour key of pictures; drawn pixels must never equal it.
constexpr uint16_t COLOUR_KEY_555 = 0x7C1F;
// Transparent index of an 8-bit canvas.
constexpr uint8_t CANVAS_KEY8 = 0;

// 8-bit components (0..255) to a 555 pixel; never the colour key.
uint16_t rgb555(int r, int g, int b);
// The components of a 555 pixel back in 0..255.
void rgb_of(uint16_t pixel, int& r, int& g, int& b);
// A colour scaled by percent (100 = as it is; above 100 lightens toward white).
uint16_t shade555(uint16_t pixel, int percent);

template <class Pixel>
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    Canvas() = default;
    Canvas(int w, int h, Pixel fill) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Pixel at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    void set(int x, int y, Pixel p) {
        if (inside(x, y)) pixels[size_t(y) * width + x] = p;
    }
    void fill_rect(int x, int y, int w, int h, Pixel p) {
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
        for (int j = y0; j < y1; ++j)
            for (int i = x0; i < x1; ++i)
                pixels[size_t(j) * width + i] = p;
    }
    void frame_rect(int x, int y, int w, int h, Pixel p) {
        fill_rect(x, y, w, 1, p);
        fill_rect(x, y + h - 1, w, 1, p);
        fill_rect(x, y, 1, h, p);
        fill_rect(x + w - 1, y, 1, h, p);
    }
    void line(int x0, int y0, int x1, int y1, Pixel p) {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            set(x0, y0, p);
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }
    void thick_line(int x0, int y0, int x1, int y1, int thickness, Pixel p) {
        for (int o = -(thickness / 2); o < thickness - thickness / 2; ++o) {
            if (std::abs(x1 - x0) > std::abs(y1 - y0))
                line(x0, y0 + o, x1, y1 + o, p);
            else
                line(x0 + o, y0, x1 + o, y1, p);
        }
    }
    void fill_ellipse(int cx, int cy, int rx, int ry, Pixel p) {
        if (rx <= 0 || ry <= 0) {
            set(cx, cy, p);
            return;
        }
        for (int j = -ry; j <= ry; ++j)
            for (int i = -rx; i <= rx; ++i)
                if (i * i * ry * ry + j * j * rx * rx <= rx * rx * ry * ry) set(cx + i, cy + j, p);
    }
    // A convex or concave polygon, filled by the even-odd rule at pixel centres.
    void fill_polygon(const int* xs, const int* ys, int n, Pixel p) {
        int top = height, bottom = -1;
        for (int k = 0; k < n; ++k)
            top = std::min(top, ys[k]), bottom = std::max(bottom, ys[k]);
        top = std::max(top, 0);
        bottom = std::min(bottom, height - 1);
        for (int y = top; y <= bottom; ++y) {
            int cuts[16];
            int count = 0;
            for (int k = 0; k < n && count < 16; ++k) {
                const int a = k, b = (k + 1) % n;
                // Pixel centre y + 0.5, in doubled units to stay in integers.
                const int yy = 2 * y + 1;
                const int ya = 2 * ys[a], yb = 2 * ys[b];
                if ((ya <= yy && yy < yb) || (yb <= yy && yy < ya)) {
                    const int num = (yy - ya) * (xs[b] - xs[a]);
                    cuts[count++] = xs[a] + num / (yb - ya);
                }
            }
            std::sort(cuts, cuts + count);
            for (int c = 0; c + 1 < count; c += 2)
                for (int x = cuts[c]; x < cuts[c + 1]; ++x)
                    set(x, y, p);
        }
    }
    // Copies another canvas in, skipping its transparent pixels.
    void paste(const Canvas& from, int x, int y, Pixel key) {
        for (int j = 0; j < from.height; ++j)
            for (int i = 0; i < from.width; ++i) {
                const Pixel p = from.at(i, j);
                if (p != key) set(x + i, y + j, p);
            }
    }
};

using Canvas16 = Canvas<uint16_t>;
using Canvas8 = Canvas<uint8_t>;

// The built-in 5 x 7 pixel font (capitals, digits and some signs; small letters are drawn as
// capitals). Each glyph advances 6 pixels at scale 1.
int pixel_text_width(std::string_view text, int scale = 1);
template <class Pixel>
void draw_pixel_text(Canvas<Pixel>& canvas, int x, int y, std::string_view text, Pixel colour,
                     int scale = 1);
// Characters drawn by this thread so far: what must carry no words (buildings, walls, cursors,
// backgrounds) is checked by drawing it and seeing this unchanged.
int pixel_text_drawn();
// Centred on (cx, y) with a one-pixel shadow when shadow differs from colour.
template <class Pixel>
void draw_pixel_label(Canvas<Pixel>& canvas, int cx, int y, std::string_view text, Pixel colour,
                      Pixel shadow, int scale = 1);
