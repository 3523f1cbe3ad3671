#include "frontend/map_preview.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "rules/players.h"
#include "tests/frontend/front_end_fixture.h"
#include "ui/ui_saved_state.h"
#include "world/world_map.h"

namespace {

TEST(MapPreview, WhereATileLandsOnThePicture) {
    struct Case {
        int32_t size, x, y;
        int32_t px, py;
    };
    const Case cases[] = {
        // Large maps: one pixel per cell of the even grid rows.
        {400, 200, 199, 101, 100},
        {400, 200, 200, 101, 100},  // an odd grid row shows on the row above it
        {400, 0, 199, 1, 0},
        {300, 100, 299, 1, 100},
        {400, 199, 0, -1, -1},  // the last cell of a row is beyond the picture
        // Small maps: the middle grid rows, two pixels a cell, odd rows half a cell left.
        {100, 200, 199, 101, 100},
        {100, 200, 200, 100, 101},
        {160, 100, 199, 1, 0},
        {100, 99, 199, -1, -1},  // above the picture
        {100, 0, 0, -1, -1},     // off the diamond
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << ": " << c.x << "," << c.y);
        const PreviewMark at = preview_pixel_of_tile(c.x, c.y, c.size);
        EXPECT_EQ(at.x, c.px);
        EXPECT_EQ(at.y, c.py);
    }
}

TEST(MapPreview, PackingKeepsAPaletteOfAtMost256Colours) {
    auto kept = std::make_unique<MinimapThumbnail>(minimap_thumbnail);
    auto& picture = minimap_thumbnail.picture;
    auto palette_entry = [](int32_t i) {
        uint16_t c;
        std::memcpy(&c, minimap_thumbnail.packed.data() + 2 * i, 2);
        return c;
    };
    // One colour: one palette entry, every index 0; the lowest bits are dropped.
    picture.fill(0x7FFF);
    EXPECT_EQ(pack_map_preview(), 40512);
    EXPECT_EQ(palette_entry(0), 0x7BDE);
    EXPECT_EQ(palette_entry(1), 0);
    EXPECT_EQ(minimap_thumbnail.packed[512], 0);
    EXPECT_EQ(minimap_thumbnail.packed[512 + 39999], 0);
    // 300 colours whose lowest bits are clear: the first 256 in order of appearance, the rest
    // take entry 0.
    auto colour = [](size_t n) {
        return uint16_t((n / 256 % 16) * 2 << 10 | (n / 16 % 16) * 2 << 5 | (n % 16) * 2);
    };
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = colour(i % 300);
    pack_map_preview();
    EXPECT_EQ(palette_entry(255), colour(255));
    EXPECT_EQ(minimap_thumbnail.packed[512 + 17], 17);
    EXPECT_EQ(minimap_thumbnail.packed[512 + 299], 0);
    minimap_thumbnail = *kept;
}

class MapPreviewTest : public FrontEndGameTest {};

TEST_F(MapPreviewTest, AWrittenMapCarriesItsPictureAndTheKeepsOfItsStartPositions) {
    struct Case {
        const char* map;
        int32_t starts;
    };
    const Case cases[] = {{"Riverlands", 4}, {"Highlands", 3}, {"Islet", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        write_generated(c.map, c.map);
        const PreviewMarks found = map_start_marks();
        auto rendered = std::make_unique<MinimapThumbnail>(minimap_thumbnail);
        for (int32_t p = 1; p <= kPreviewMarks; ++p) {
            SCOPED_TRACE(p);
            const PreviewMark& mark = found[size_t(p - 1)];
            if (p > c.starts) {
                EXPECT_LT(mark.x, 0);
                continue;
            }
            // The mark is on the keep: near the pixel of the keep's own tile.
            const KeyStructureSlot& keep = players[p].key_structures[0];
            const PreviewMark at = preview_pixel_of_tile(keep.x, keep.y, world_map.map_size);
            EXPECT_GE(mark.x, 0);
            EXPECT_LE(std::abs(mark.x - at.x), 16);
            EXPECT_LE(std::abs(mark.y - at.y), 16);
        }
        // The list reads them back from the header alone, with the picture.
        minimap_thumbnail.picture.fill(0);
        map_header.preview_preset_slots.fill(-1);
        ASSERT_TRUE(file_manager.set_path(FILE_TYPE_MAPS, (std::string(c.map) + ".map").c_str()));
        ASSERT_EQ(section_file.read_header(1), SectionError::none);
        const PreviewMarks read = previewed_start_marks();
        for (size_t p = 0; p < found.size(); ++p) {
            EXPECT_EQ(read[p].x, found[p].x);
            EXPECT_EQ(read[p].y, found[p].y);
        }
        int32_t drawn = 0;
        for (size_t i = 0; i < rendered->picture.size(); ++i) {
            EXPECT_EQ(minimap_thumbnail.picture[i], rendered->picture[i] & 0xFBDE) << i;
            drawn += rendered->picture[i] != 0 ? 1 : 0;
        }
        EXPECT_GT(drawn, 5000);              // the diamond of the map
        EXPECT_EQ(rendered->picture[0], 0);  // the corner beside it is left out
    }
}

}  // namespace
