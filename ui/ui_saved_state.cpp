#include "ui/ui_saved_state.h"

#include <cstring>
#include <vector>

MapHeaderValues map_header;
ScreenSavedWords screen_saved_words;
MinimapThumbnail minimap_thumbnail;

void minimap_thumbnail_from_palette() {
    const auto* bytes = reinterpret_cast<const uint8_t*>(minimap_thumbnail.picture.data());
    std::array<uint16_t, 256> palette;
    std::memcpy(palette.data(), bytes, sizeof palette);
    std::vector<uint8_t> indexes(bytes + sizeof palette, bytes + kThumbnailPackedSize);
    for (size_t i = 0; i < indexes.size(); ++i)
        minimap_thumbnail.picture[i] = palette[indexes[i]];
}
