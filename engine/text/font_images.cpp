/*
 * Draws glyph images for the text routines and keeps recently drawn lines so that an unchanged one
 * can be copied rather than blended again. font_draw_glyph takes one glyph together with the key
 * box, shadow and underline state of text_resources, and uses up the box flags as it goes.
 * font_draw_glyphs takes a line already laid out, looks for it in a store of 32 records, and
 * copies the old result when the pixels beneath are unchanged; otherwise it draws and records.
 * Both leave the extra advance in the sprite bank, and both draw into the bank's current target,
 * which callers set through FontTargetScope.
 */
#include "engine/text/font_images.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/gfx/draw2d.h"
#include "engine/gfx/pixel_format.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/text_resources.h"

namespace {

// The key-cap box of a font size: its frame of the interface icons and how far its top stands
// below the glyph's top line.
struct KeyBox {
    int32_t frame;
    int32_t drop;
};

// The font height selects the box: 27 gives frame 19 and 20 gives frame 20. Frame 0 means the size
// has no box.
KeyBox key_box_for(int32_t size) {
    if (size == 27) return {19, 3};
    if (size == 20) return {20, 2};
    return {0, 0};
}

}  // namespace

int32_t font_image_of(int32_t file, int32_t frame) {
    return sprite_bank.image_number(file, frame);
}

int32_t font_file_image_count(int32_t file) {
    if (file < 1 || file >= kMaxGm1Files) return 0;
    return int32_t(sprite_bank.gm1_headers[size_t(file)].image_count);
}

int32_t font_image_width(int32_t image) {
    // font_image_of answers 0 for a missing frame, and 0 gives width 0 here, so callers can
    // measure without testing first.
    if (image < 1 || image >= sprite_bank.next_image || image >= kMaxImages) return 0;
    return sprite_bank.image_headers[size_t(image)].width;
}

int32_t font_draw_glyph(int32_t x, int32_t y, int32_t image, int32_t kind, int32_t size,
                        uint16_t pixel, int32_t fade) {
    TextResources& t = text_resources;
    int32_t extra = 0;
    int32_t glyph_x = x;
    if (t.key_box || t.key_box_offset) {
        const KeyBox box = key_box_for(size);
        if (box.frame != 0) {
            const int32_t box_width =
                font_image_width(font_image_of(GM1_INTERFACE_ICONS3, box.frame));
            const int32_t glyph_width = font_image_width(image);
            // Centres the glyph in the box: 10 pixels in a box of 24 start 7 to the right of x,
            // and 9 in the shadow pass.
            glyph_x = x + (box_width - glyph_width) / 2 + (t.shadow_pass ? 2 : 0);
            // key_box_offset without key_box places the glyph as if boxed but paints no box. The
            // second pass of shadowed text needs this, or the box would cover the shadow.
            if (t.key_box && fade != 32)
                sprite_bank.draw_image_shaded(GM1_INTERFACE_ICONS3, box.frame, x,
                                              y + box.drop - size, fade);
            // The caller adds the glyph's width and spacing itself, so this is the surplus alone:
            // box 24 and glyph 10 give 17.
            extra = box_width - glyph_width + 3;
        }
        // The flags last for one glyph and are cleared even when the size has no box, so the rest
        // of the string is drawn plainly.
        t.key_box = 0;
        t.key_box_offset = 0;
    }
    if (t.underline && fade < 32)
        font_draw_underline(glyph_x, glyph_x + font_image_width(image), y + 2, pixel);
    sprite_bank.draw_glyph(glyph_x, y, image, kind, size, pixel, fade);
    sprite_bank.glyph_extra_advance = extra;
    return extra;
}

namespace {

// A line as it was last drawn: how (the glyphs, their pictures, the target), the rectangle its
// glyphs cover inside the target, and that rectangle's pixels before and after.
struct KeptLine {
    std::vector<FontGlyph> glyphs;
    // Address of each glyph's picture data, null where the image number is out of range. It is
    // compared along with the bank's counter below, and a difference in either makes the record
    // unusable.
    std::vector<const uint8_t*> pictures;
    uint32_t pictures_placed = 0;
    int32_t kind = 0, fade = 0;
    uint16_t pixel = 0;
    BlitTarget target;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Packed rows of x2 - x1 pixels without the target's pitch; x2 and y2 are exclusive.
    std::vector<uint16_t> before, after;
    uint64_t used = 0;
};

constexpr size_t kKeptLines = 32;
// Each thread has its own store and clock, so no lock is taken.
thread_local std::vector<KeptLine> kept_lines;
thread_local uint64_t kept_clock = 0;

bool same_target(const BlitTarget& a, const BlitTarget& b) {
    return a.pixels == b.pixels && a.pitch == b.pitch && a.width == b.width &&
           a.height == b.height && a.first_row == b.first_row && a.last_row == b.last_row &&
           a.pixel_format == b.pixel_format && a.half_size == b.half_size &&
           a.band_first == b.band_first && a.band_last == b.band_last;
}

// The rectangle must be clipped to the target and not empty; font_draw_glyphs sees to both before
// it calls this.
void take_pixels(const BlitTarget& t, const KeptLine& k, std::vector<uint16_t>& into) {
    const size_t w = size_t(k.x2 - k.x1);
    into.resize(w * size_t(k.y2 - k.y1));
    for (int32_t y = k.y1; y < k.y2; ++y)
        std::memcpy(&into[size_t(y - k.y1) * w], t.row(y) + k.x1, w * 2);
}

bool pixels_are(const BlitTarget& t, const KeptLine& k, const std::vector<uint16_t>& kept) {
    const size_t w = size_t(k.x2 - k.x1);
    for (int32_t y = k.y1; y < k.y2; ++y)
        if (std::memcmp(&kept[size_t(y - k.y1) * w], t.row(y) + k.x1, w * 2) != 0) return false;
    return true;
}

}  // namespace

void font_draw_glyphs(const FontGlyph* glyphs, int32_t count, int32_t kind, int32_t size,
                      uint16_t pixel, int32_t fade) {
    SpriteBank& bank = sprite_bank;
    auto draw = [&] {
        for (int32_t i = 0; i < count; ++i)
            bank.draw_glyph(glyphs[i].x, glyphs[i].y, glyphs[i].image, kind, size, pixel, fade);
        SpriteBank::glyph_extra_advance = 0;
    };
    // Kept are the one-colour and anti-aliased glyphs drawn whole into the screen surface or
    // the map buffer, outside the map view's bands (which draw on threads of their own and watch
    // every draw's reach).
    const BlitTarget t = bank.blit_target(SpriteBank::BlitUse::unscaled);
    const BlitTarget whole;
    if (count <= 0 || kind == 2 || fade >= 32 || !t.pixels || SpriteBank::watching ||
        t.band_first != whole.band_first || t.band_last != whole.band_last)
        return draw();
    // The line being drawn is described in a record kept from call to call (its buffers too).
    thread_local KeptLine line;
    // The limits start inverted so that the first valid glyph sets them. With no valid glyph the
    // rectangle stays empty and the line is drawn without a record.
    line.x1 = line.y1 = INT32_MAX;
    line.x2 = line.y2 = INT32_MIN;
    line.pictures.assign(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        const FontGlyph& g = glyphs[i];
        if (g.image < 1 || g.image >= bank.next_image) continue;
        const Gm1ImageHeader& h = bank.image_headers[size_t(g.image)];
        const int32_t top = g.y - h.offset_y;
        line.x1 = std::min(line.x1, g.x), line.x2 = std::max(line.x2, g.x + h.width);
        line.y1 = std::min(line.y1, top), line.y2 = std::max(line.y2, top + h.height);
        line.pictures[size_t(i)] = bank.image_sprite(g.image).data.data();
    }
    line.x1 = std::max(line.x1, 0), line.x2 = std::min(line.x2, t.width);
    line.y1 = std::max({line.y1, 0, t.first_row}),
    line.y2 = std::min({line.y2, t.height, t.last_row});
    if (line.x2 <= line.x1 || line.y2 <= line.y1) return draw();
    line.glyphs.assign(glyphs, glyphs + count);
    line.kind = kind, line.fade = fade, line.pixel = pixel, line.target = t;
    line.pictures_placed = bank.pictures_placed;

    KeptLine* kept = nullptr;
    // At most one record can match, because a matching record whose background changed is replaced
    // in place further down.
    for (KeptLine& k : kept_lines)
        if (k.glyphs == line.glyphs && k.pictures == line.pictures &&
            k.pictures_placed == line.pictures_placed && k.kind == kind && k.fade == fade &&
            k.pixel == pixel && same_target(k.target, t) && k.x1 == line.x1 && k.y1 == line.y1 &&
            k.x2 == line.x2 && k.y2 == line.y2)
            kept = &k;
    // Blended edges depend on what lies beneath, so the same glyphs are not enough: the target
    // must also hold the pixels it held before the earlier draw.
    if (kept && pixels_are(t, *kept, kept->before)) {
        const size_t w = size_t(kept->x2 - kept->x1);
        for (int32_t y = kept->y1; y < kept->y2; ++y)
            std::memcpy(t.row(y) + kept->x1, &kept->after[size_t(y - kept->y1) * w], w * 2);
        // What the glyph drawer notes of each glyph it draws.
        for (int32_t i = 0; i < count; ++i) {
            const FontGlyph& g = glyphs[i];
            if (g.image < 1 || g.image >= bank.next_image) continue;
            const Gm1ImageHeader& h = bank.image_headers[size_t(g.image)];
            const int32_t top = g.y - h.offset_y;
            SpriteBank::note_map_draw(SpriteBank::BlitUse::unscaled, g.x, top, g.x + h.width,
                                      top + h.height);
        }
        SpriteBank::glyph_extra_advance = 0;
        kept->used = ++kept_clock;
        return;
    }
    // Must come before draw(), since these pixels are what the next call compares the target with.
    take_pixels(t, line, line.before);
    draw();
    take_pixels(t, line, line.after);
    line.used = ++kept_clock;
    if (!kept && kept_lines.size() < kKeptLines) kept = &kept_lines.emplace_back();
    if (!kept)
        kept = &*std::min_element(
            kept_lines.begin(), kept_lines.end(),
            [](const KeptLine& a, const KeptLine& b) { return a.used < b.used; });
    // Swapping hands the old record's buffers to the scratch line, which reuses their memory in
    // the next call.
    std::swap(*kept, line);
}

void font_draw_underline(int32_t x1, int32_t x2, int32_t y, uint16_t pixel) {
    draw2d.draw_line(x1, y, x2, y, pixel);
}

uint16_t font_pixel_of(int32_t colour) {
    return rgb_to_pixel(uint32_t(colour));
}

FontTargetScope::FontTargetScope() : saved_(sprite_bank.draw_target) {
    sprite_bank.draw_target = text_resources.draw_target;
}

FontTargetScope::~FontTargetScope() {
    sprite_bank.draw_target = saved_;
}
