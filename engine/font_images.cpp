#include "engine/font_images.h"

// Not built yet: the sprite bank holds no images so far, so every glyph is missing (text takes
// only the room of its spaces) and nothing is drawn. Waits for the sprite bank's image tables,
// its glyph drawer and the colour conversion.

int32_t font_image_of(int32_t, int32_t) {
    return 0;
}
int32_t font_image_width(int32_t) {
    return 0;
}
int32_t font_draw_glyph(int32_t, int32_t, int32_t, int32_t, int32_t, uint16_t, int32_t) {
    return 0;
}
void font_draw_underline(int32_t, int32_t, int32_t, uint16_t) {}
uint16_t font_pixel_of(int32_t) {
    return 0;
}

FontTargetScope::FontTargetScope() : saved_(0) {}
FontTargetScope::~FontTargetScope() {}
