#pragma once
// The placement preview's picture numbers and the squares the site check tests beside an item's
// footprint, which the preview marks too.
#include <cstdint>

struct SiteSquare {
    int32_t x, y;  // from the item's anchor
    int32_t side;
};

// Square n of those the site check tests beside build kind `kind`'s footprint for a facing
// index (facing / 2); false past the last.
bool site_attached_square(int32_t kind, int32_t facing_index, int32_t n, SiteSquare& out);

// Square n (0..2 the doors, 3 the campground, 4 the goods yard) that a first keep lays out beside
// its footprint for a facing index; false past the last. The castle layouts keep them free.
bool keep_laid_out_square(int32_t facing_index, int32_t n, SiteSquare& out);

// The preview's marks on the cells of a refused site, as frames of the land-feature file: the
// cell itself would carry the item, or it would not.
constexpr int32_t kPreviewMarkFile = 12;
constexpr int32_t kPreviewMarkMayUse = 1, kPreviewMarkMayNot = 20;
// The facing a preview is drawn without.
constexpr int32_t kPreviewNoFacing = 15;
