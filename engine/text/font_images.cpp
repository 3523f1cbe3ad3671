#include "engine/text/font_images.h"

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
            glyph_x = x + (box_width - glyph_width) / 2 + (t.shadow_pass ? 2 : 0);
            if (t.key_box && fade != 32)
                sprite_bank.draw_image_shaded(GM1_INTERFACE_ICONS3, box.frame, x,
                                              y + box.drop - size, fade);
            extra = box_width - glyph_width + 3;
        }
        t.key_box = 0;
        t.key_box_offset = 0;
    }
    if (t.underline && fade < 32)
        font_draw_underline(glyph_x, glyph_x + font_image_width(image), y + 2, pixel);
    sprite_bank.draw_glyph(glyph_x, y, image, kind, size, pixel, fade);
    sprite_bank.glyph_extra_advance = extra;
    return extra;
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
