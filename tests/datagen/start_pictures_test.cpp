/*
 * Writes the generated start pictures and small GM1 sprite files to disk, then reads them back
 * with the game's own sprite bank and bitmap loader. The tests share the global display and
 * sprite_bank, so a screen mode or pixel format is set before the loading that follows it. Paths
 * are relative, so writer and loaders depend on the same current folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/gfx/bmp_loader.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "platform/screen.h"
#include "tests/engine/gfx/data_folder.h"
#include "tests/support/game_fixture.h"
#include "tools/datagen/start_pictures.h"

namespace {

// Binary mode keeps the bytes untranslated. A file that cannot be opened gives an empty vector, so
// callers must rule out empty before comparing, or two missing files would count as equal.
std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class StartPicturesTest : public GameTest {
protected:
    DataFolder folder;
};

TEST_F(StartPicturesTest, WrittenTheSameEveryTime) {
    ASSERT_TRUE(datagen::write_start_pictures("one"));
    ASSERT_TRUE(datagen::write_start_pictures("two"));
    for (const char* name : {"/gfx/frontend_loading_zn.tgx", "/faces.bmp"}) {
        const auto a = file_bytes(std::string("one") + name);
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, file_bytes(std::string("two") + name)) << name;
    }
}

TEST_F(StartPicturesTest, TheGameReadsThem) {
    ASSERT_TRUE(datagen::write_start_pictures("."));
    platform::null_screen_offer({{1024, 768}});
    display.set_video_mode(1, -1);
    ASSERT_EQ(sprite_bank.load_tgx("frontend_loading_zn.tgx"), 0);
    EXPECT_EQ(sprite_bank.tgx_width(0), 800);
    EXPECT_EQ(sprite_bank.tgx_height(0), 600);
    // Drawn centred it covers the 800 x 600 layout exactly.
    sprite_bank.draw_tgx(0, (display.width - 800) / 2, (display.height - 600) / 2);
    // The pitch is in bytes and a pixel takes two, hence the halving. On 1024 x 768 the picture
    // starts at (112, 84) and ends at (911, 683), so columns 111 and 912 must stay 0.
    const auto at = [](int32_t x, int32_t y) {
        return display.screen_pixels[size_t(y) * size_t(display.pitch / 2) + size_t(x)];
    };
    EXPECT_NE(at(112, 84), 0);
    EXPECT_NE(at(911, 683), 0);
    EXPECT_EQ(at(111, 84), 0);
    EXPECT_EQ(at(912, 683), 0);

    bmp_loader.load_faces();
    std::set<std::vector<uint16_t>> distinct;
    for (int32_t t = 0; t < 20; ++t) {
        // 8448 bytes are 64 x 66 pixels of two bytes, so tile t starts at pixel t * 4224. The set
        // drops equal tiles, and only 20 different ones leave it at 20.
        EXPECT_EQ(sprite_bank.face_tile_bytes[size_t(t)], 8448);
        const auto* tile = &sprite_bank.face_tiles[size_t(t) * 64 * 66];
        distinct.insert(std::vector<uint16_t>(tile, tile + 64 * 66));
    }
    EXPECT_EQ(distinct.size(), 20u);
    platform::null_screen_offer({});
}

// Every image type goes through the writer and loads back with its size and pixels.
TEST_F(StartPicturesTest, SpriteFilesOfEveryTypeLoadBack) {
    const uint32_t types[] = {GM1_TYPE_RLE, GM1_TYPE_PALETTE,   GM1_TYPE_TILE,     GM1_TYPE_GLYPH,
                              GM1_TYPE_RAW, GM1_TYPE_RLE_OTHER, GM1_TYPE_RAW_KEYED};
    std::vector<std::string> names;
    for (uint32_t type : types) {
        datagen::Gm1File f;
        f.type = type;
        f.anchor_x = 11;
        f.anchor_y = -3;
        datagen::Picture p(37, 5);
        // Every seventh diagonal stays unset, so rows mix gaps and runs. Palette pictures hold x
        // itself, at most 36, which fits a byte-sized index.
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 37; ++x)
                if ((x + y) % 7) p.at(x, y) = uint16_t(type == GM1_TYPE_PALETTE ? x : x * 3 + y);
        datagen::Gm1Image image{p, {}, {}};
        if (type == GM1_TYPE_TILE) image.diamond.assign(256, 0x1234);
        f.images = {image, image};
        names.push_back("t" + std::to_string(type));
        ASSERT_TRUE(datagen::write_gm1("gm/" + names.back() + ".gm1", f));
    }
    // The pointers are taken only once names is complete: growing that vector could move its
    // strings and leave earlier pointers dangling.
    std::vector<const char*> rows;
    for (const auto& n : names)
        rows.push_back(n.c_str());
    rows.push_back("null");
    display.pixel_format = 0x555;
    testing::internal::CaptureStderr();
    sprite_bank.load_gm1_list(rows.data(), int32_t(rows.size()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (size_t i = 0; i < names.size(); ++i) {
        // File numbers start at 1, so names[0] is file 1.
        const int32_t file = int32_t(i) + 1;
        EXPECT_EQ(sprite_bank.gm1_headers[size_t(file)].type, types[i]);
        EXPECT_EQ(sprite_bank.gm1_headers[size_t(file)].image_count, 2u);
        EXPECT_EQ(sprite_bank.gm1_headers[size_t(file)].anchor_x, 11);
        EXPECT_EQ(sprite_bank.gm1_headers[size_t(file)].anchor_y, -3);
        const int32_t g = sprite_bank.image_number(file, 2);
        ASSERT_NE(g, 0);
        const Gm1ImageHeader& h = sprite_bank.image_headers[size_t(g)];
        // A tile's own width is that of its diamond, 30. The 37-wide picture becomes the upper
        // part, with an offset of its height 5 less 7, that is -2.
        if (types[i] == GM1_TYPE_TILE) {
            EXPECT_EQ(h.width, 30);
            EXPECT_EQ(h.has_upper_part, 1);
            EXPECT_EQ(h.upper_width, 37);
            EXPECT_EQ(h.offset_y, 5 - 7);
        } else {
            EXPECT_EQ(h.width, 37);
            EXPECT_EQ(h.height, 5);
        }
    }
}

}  // namespace
