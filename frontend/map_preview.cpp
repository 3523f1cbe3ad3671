/*
 * Renders the world into a 200 x 200 thumbnail, packs that picture into a palette with index
 * bytes, and works out which picture pixel a tile falls on. Rendering comes before packing,
 * because packing reads the thumbnail as it stands. The keeps' places reach callers through one
 * shared bounds check, from either the header read last or the world's own values.
 */
#include "frontend/map_preview.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/gfx/draw2d.h"
#include "ui/minimap.h"
#include "ui/ui_saved_state.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr uint16_t kColourMask555 = 0xFBDE;  // the low bits dropped before colours are counted
constexpr int32_t kPaletteSize = 256;
constexpr int32_t kLargeMap = 200;  // maps above this size draw one pixel per tile column

// A pair with either value outside 0..199 leaves the default (-1, -1), so callers need to test
// only x.
PreviewMarks marks_of(const std::array<int32_t, 16>& slots) {
    PreviewMarks marks;
    for (size_t p = 0; p < marks.size(); ++p) {
        const int32_t x = slots[2 * p], y = slots[2 * p + 1];
        if (x >= 0 && y >= 0 && x < kPreviewSide && y < kPreviewSide) marks[p] = {x, y};
    }
    return marks;
}

}  // namespace

void render_map_preview() {
    const MinimapRect r = minimap_thumbnail_rect(world_map.map_size);
    minimap_rebuild(r.x, r.y, r.width, r.height);
    std::copy(minimap.keep_markers.begin(), minimap.keep_markers.end(),
              map_header.map_preset_slots.begin());
}

int32_t pack_map_preview() {
    std::array<uint16_t, kPaletteSize> palette{};
    int32_t used = 0;
    std::vector<uint8_t> indexes(size_t(kPreviewSide * kPreviewSide));
    for (size_t i = 0; i < indexes.size(); ++i) {
        const uint16_t c = minimap_thumbnail.picture[i] & kColourMask555;
        const auto end = palette.begin() + used;
        auto at = std::find(palette.begin(), end, c);
        if (at == end && used < kPaletteSize)
            palette[size_t(used++)] = c;
        else if (at == end)
            at = palette.begin();  // the colours past the 256th take entry 0
        indexes[i] = uint8_t(at - palette.begin());
    }
    // The palette is stored at full length even when few colours are used: 256 two-byte entries
    // make 512 bytes, and the 40,000 indexes follow.
    auto& packed = minimap_thumbnail.packed;
    std::memcpy(packed.data(), palette.data(), sizeof palette);
    std::memcpy(packed.data() + sizeof palette, indexes.data(), indexes.size());
    return kThumbnailPackedSize;
}

PreviewMark preview_pixel_of_tile(int32_t x, int32_t y, int32_t map_size) {
    PreviewMark found;
    if (!is_on_diamond(x, y)) return found;
    // m + k = x and m - k = y - 199 on even grid rows (y - 200 on odd ones).
    const int32_t odd = (x + y + 1) & 1;
    const int32_t m = (x + y - 199 - odd) / 2, k = x - m;
    const int32_t r = 2 * m + odd;
    if (map_size > kLargeMap) {
        if (k + 1 < kPreviewSide) found = {k + 1, m};
        return found;
    }
    // Smaller maps use grid rows 100..299 and columns 50..149, with two pixels to a column. Tile
    // (200, 199) gives m = 100, k = 100, r = 200 and so pixel (101, 100); its odd-row neighbour
    // (200, 200) gives (100, 101).
    const int32_t row = r - 100, c = k - 50;
    if (row < 0 || row >= kPreviewSide || c < 0 || c >= 100) return found;
    found = {odd ? 2 * c : 1 + 2 * c, row};
    return found;
}

PreviewMarks previewed_start_marks() {
    return marks_of(map_header.preview_preset_slots);
}

PreviewMarks map_start_marks() {
    return marks_of(map_header.map_preset_slots);
}

void draw_map_preview(int32_t x, int32_t y) {
    const int32_t kept = draw2d.to_map_buffer;
    draw2d.to_map_buffer = 0;
    minimap_blit(x, y);
    draw2d.to_map_buffer = kept;
}
