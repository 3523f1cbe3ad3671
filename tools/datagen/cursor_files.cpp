#include "tools/datagen/cursor_files.h"

#include <cstdio>
#include <cstring>

#include "tools/datagen/art_canvas.h"
#include "tools/datagen/formats.h"

namespace datagen {

namespace {

constexpr int SIZE = 32;
constexpr int FRAMES = 4;

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Byte by byte: g++ 12 at -O3 misreads a range insert into an empty vector as an overflow.
void tag(std::vector<uint8_t>& out, const char* t) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(t[i]));
}

// The picture of a cursor frame: 0xAARRGGBB pixels, 0 where transparent.
std::vector<uint32_t> draw_cursor(const CursorSpec& spec, int frame) {
    Canvas<uint32_t> c(SIZE, SIZE, 0);
    const uint32_t black = 0xFF101010, white = 0xFFF8F4E8, gold = 0xFFE0B030, red = 0xFFD03030;
    const std::string name = spec.name;
    const int glint = frame * 6;
    if (name == "sword.ani" || name == "scimitar.ani") {
        // An arrow pointer with its tip on the hot spot in the top left corner; a glint runs
        // down its middle. The second set's pointer is gilded.
        const int xs[] = {1, 1, 6, 10, 14, 10, 17}, ys[] = {1, 23, 18, 27, 25, 16, 16};
        c.fill_polygon(xs, ys, 7, name == "scimitar.ani" ? gold : white);
        for (int k = 0; k < 7; ++k)
            c.line(xs[k], ys[k], xs[(k + 1) % 7], ys[(k + 1) % 7], black);
        c.line(3, 7 + glint / 2, 3, 9 + glint / 2, name == "scimitar.ani" ? white : gold);
    } else if (name == "hand.ani") {
        // A hand pointing up, the tip of its finger on the hot spot; the finger beckons.
        const uint32_t skin = 0xFFE8C0A0;
        const int bend = frame & 1;
        c.fill_rect(7, 12, 14, 14, black);
        c.fill_rect(8, 13, 12, 12, skin);
        c.fill_rect(8 + bend, 1, 5, 13, black);
        c.fill_rect(9 + bend, 2, 3, 12, skin);
        for (int k = 0; k < 3; ++k) {
            c.fill_rect(12 + k * 3, 9, 4, 6, black);
            c.fill_rect(13 + k * 3, 10, 2, 5, skin);
        }
        c.fill_rect(4, 15, 5, 4, black);
        c.fill_rect(5, 16, 4, 2, skin);
        c.fill_rect(8, 25, 12, 1, black);
    } else if (name == "jester.ani") {
        c.fill_ellipse(16, 18, 9, 9, 0xFFF0D0B0);
        c.fill_ellipse(7 + frame, 6, 4, 4, red);
        c.fill_ellipse(25 - frame, 6, 4, 4, 0xFF3050D0);
        c.set(13, 16, black);
        c.set(19, 16, black);
        c.line(12, 22, 20, 22, black);
    } else {
        // Delete and its refusal: a cross, ringed when refused.
        const uint32_t colour = name == "delete_not.ani" ? 0xFF808080 : red;
        c.thick_line(4, 4, 27, 27, 4, colour);
        c.thick_line(27, 4, 4, 27, 4, colour);
        if (name == "delete_not.ani")
            for (int y = 0; y < SIZE; ++y)
                for (int x = 0; x < SIZE; ++x) {
                    const int d = (x - 16) * (x - 16) + (y - 16) * (y - 16);
                    if (d >= 12 * 12 && d < 14 * 14) c.set(x, y, black);
                }
        c.frame_rect(frame, frame, SIZE - 2 * frame, SIZE - 2 * frame, black);
    }
    return c.pixels;
}

}  // namespace

const std::vector<CursorSpec>& cursor_list() {
    // Rates in sixtieths of a second. The jester bounces through its frames and lingers on the
    // last; the hand beckons, slow then quick.
    static const std::vector<CursorSpec> list = {
        {"sword.ani", 1, 1, 10, {}, {}},
        {"delete.ani", 16, 16, 8, {}, {}},
        {"jester.ani", 16, 16, 6, {6, 6, 6, 18, 6, 6}, {0, 1, 2, 3, 2, 1}},
        {"hand.ani", 10, 2, 10, {20, 5, 5, 20}, {}},
        {"delete_not.ani", 16, 16, 8, {}, {}},
        {"scimitar.ani", 1, 1, 12, {}, {}},
    };
    return list;
}

std::vector<uint8_t> cur_bytes(const std::vector<uint32_t>& pixels, int width, int height,
                               int hot_x, int hot_y) {
    const uint32_t row_bytes = uint32_t(width) * 4;
    const uint32_t mask_row = uint32_t((width + 31) / 32 * 4);
    const uint32_t xor_bytes = row_bytes * uint32_t(height);
    const uint32_t and_bytes = mask_row * uint32_t(height);
    const uint32_t image_bytes = 40 + xor_bytes + and_bytes;
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, 2);  // cursor
    put16(out, 1);
    out.push_back(uint8_t(width));
    out.push_back(uint8_t(height));
    out.push_back(0);
    out.push_back(0);
    put16(out, uint32_t(hot_x));
    put16(out, uint32_t(hot_y));
    put32(out, image_bytes);
    put32(out, 22);
    // BITMAPINFOHEADER: the height counts the colour and the mask rows together.
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height * 2));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, xor_bytes + and_bytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            put32(out, pixels[size_t(y * width + x)]);
    for (int y = height - 1; y >= 0; --y)
        for (uint32_t b = 0; b < mask_row; ++b) {
            uint8_t mask = 0;
            for (int k = 0; k < 8; ++k) {
                const int x = int(b) * 8 + k;
                if (x < width && pixels[size_t(y * width + x)] == 0) mask |= uint8_t(0x80 >> k);
            }
            out.push_back(mask);
        }
    return out;
}

std::vector<uint8_t> ani_file_bytes(const AniParts& parts) {
    const uint32_t frame_count = uint32_t(parts.frames.size());
    const bool sequenced = !parts.sequence.empty();
    const uint32_t steps = sequenced ? uint32_t(parts.sequence.size()) : frame_count;
    std::vector<uint8_t> frames;
    tag(frames, "fram");
    for (const std::vector<uint8_t>& cur : parts.frames) {
        tag(frames, "icon");
        put32(frames, uint32_t(cur.size()));
        frames.insert(frames.end(), cur.begin(), cur.end());
        if (cur.size() & 1) frames.push_back(0);
    }
    std::vector<uint8_t> body;
    tag(body, "ACON");
    tag(body, "anih");
    put32(body, 36);
    put32(body, 36);  // header size
    put32(body, frame_count);
    put32(body, steps);
    put32(body, 0);  // width and height: taken from the frames
    put32(body, 0);
    put32(body, 0);  // bit count and planes: the same
    put32(body, 0);
    put32(body, parts.rate);
    put32(body, 1u | (sequenced ? 2u : 0u));  // frames are icons; a step list follows
    if (!parts.rates.empty()) {
        tag(body, "rate");
        put32(body, uint32_t(parts.rates.size() * 4));
        for (uint32_t r : parts.rates)
            put32(body, r);
    }
    if (sequenced) {
        tag(body, "seq ");
        put32(body, steps * 4);
        for (uint32_t f : parts.sequence)
            put32(body, f);
    }
    tag(body, "LIST");
    put32(body, uint32_t(frames.size()));
    body.insert(body.end(), frames.begin(), frames.end());
    std::vector<uint8_t> out;
    tag(out, "RIFF");
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> ani_bytes(const CursorSpec& spec) {
    AniParts parts;
    for (int f = 0; f < FRAMES; ++f)
        parts.frames.push_back(cur_bytes(draw_cursor(spec, f), SIZE, SIZE, spec.hot_x, spec.hot_y));
    parts.rate = spec.rate;
    parts.rates.assign(spec.rates.begin(), spec.rates.end());
    parts.sequence.assign(spec.sequence.begin(), spec.sequence.end());
    return ani_file_bytes(parts);
}

bool write_cursors(const std::string& folder) {
    for (const CursorSpec& spec : cursor_list()) {
        const std::string path = folder + "/" + spec.name;
        if (!write_file(path, ani_bytes(spec))) {
            std::fprintf(stderr, "ombrevia-data: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace datagen
