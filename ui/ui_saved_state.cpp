/*
 * Holds the map header values, the saved words and the minimap thumbnail as globals, and takes the
 * thumbnail from its stored form to the screen. The palette form must already lie at the start of
 * the picture when it is converted; drawing then reads the finished pixels.
 */
#include "ui/ui_saved_state.h"

#include <cstring>
#include <vector>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"

MapHeaderValues map_header;
ScreenSavedWords screen_saved_words;
MinimapThumbnail minimap_thumbnail;

void minimap_thumbnail_from_palette() {
    const auto* bytes = reinterpret_cast<const uint8_t*>(minimap_thumbnail.picture.data());
    std::array<uint16_t, 256> palette;
    std::memcpy(palette.data(), bytes, sizeof palette);
    // The indexes need a copy of their own, as the palette does: the loop below writes pixels over
    // the bytes both came from.
    std::vector<uint8_t> indexes(bytes + sizeof palette, bytes + kThumbnailPackedSize);
    for (size_t i = 0; i < indexes.size(); ++i)
        minimap_thumbnail.picture[i] = palette[indexes[i]];
}

void minimap_blit(int32_t x, int32_t y) {
    const BlitTarget target = draw2d.to_map_buffer ? map_buffer_target() : screen_surface_target();
    if (draw2d.to_map_buffer) display.map_writes.note(x, y, x + kThumbnailSide, y + kThumbnailSide);
    const bool wide_green = target.pixel_format == 0x565;
    for (int32_t row = 0; row < kThumbnailSide; ++row) {
        const int32_t sy = y + row;
        if (sy < target.first_row || sy >= target.last_row || sy >= target.height) continue;
        uint16_t* out = target.row(sy);
        for (int32_t col = 0; col < kThumbnailSide; ++col) {
            const int32_t sx = x + col;
            const uint16_t c = minimap_thumbnail.picture[size_t(row * kThumbnailSide + col)];
            if (c == 0 || sx < 0 || sx >= target.width) continue;
            // Red and green move up one bit for a 565 target and blue stays, so 0x7FFF becomes
            // 0xFFDF.
            out[sx] = wide_green ? uint16_t(((c & 0x7FE0) << 1) | (c & 0x1F)) : c;
        }
    }
}
