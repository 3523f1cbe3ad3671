#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gfx/button_scratch.h"
#include "engine/gfx/display.h"
#include "engine/gfx/pixel_format.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/gfx/tile_blit.h"
#include "platform/screen.h"
#include "tests/engine/gfx/data_folder.h"
#include "tests/support/game_fixture.h"
#include "tools/datagen/formats.h"
#include "ui/interface_services.h"

using datagen::Gm1File;
using datagen::Gm1Image;
using datagen::kTransparent;
using datagen::Picture;

namespace {

// A picture whose every pixel is the same 555 colour.
Picture solid(int32_t w, int32_t h, uint16_t colour) {
    return Picture(w, h, colour);
}

Gm1File rle_file(std::initializer_list<int32_t> widths, uint16_t colour = 0x1234) {
    Gm1File f;
    f.type = GM1_TYPE_RLE;
    for (int32_t w : widths)
        f.images.push_back({solid(w, 2, colour), {}, {}});
    return f;
}

class SpriteBankTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        platform::null_screen_offer({{800, 600}});
        display.set_video_mode(1, SCREEN_MODE_800X600);
    }
    void TearDown() override {
        platform::null_screen_offer({});
        platform::null_screen_set_format(platform::kPixelFormat565);
        GameTest::TearDown();
    }
    void write_gm1(const std::string& name, const Gm1File& f) {
        ASSERT_TRUE(datagen::write_gm1("gm/" + name + ".gm1", f));
    }
    void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(datagen::write_file(path, bytes));
    }
    void load(std::vector<const char*> names) {
        names.push_back("null");
        sprite_bank.load_gm1_list(names.data(), int32_t(names.size()));
    }
    uint16_t screen(int32_t x, int32_t y) {
        return display.screen_pixels[size_t(y) * size_t(display.pitch / 2) + size_t(x)];
    }
    DataFolder folder;
};

TEST_F(SpriteBankTest, FramesCountFromOnePerFile) {
    write_gm1("a", rle_file({3, 4}));
    write_gm1("b", rle_file({5, 6, 7}));
    load({"a", "b", "missing", "a"});
    EXPECT_EQ(sprite_bank.gm1_file_count, 5);
    EXPECT_EQ(sprite_bank.first_image[1], 1);
    EXPECT_EQ(sprite_bank.first_image[2], 3);
    EXPECT_EQ(sprite_bank.first_image[3], 6);
    EXPECT_EQ(sprite_bank.first_image[4], 6);  // a missing file has no images
    EXPECT_EQ(sprite_bank.next_image, 8);
    struct Case {
        int32_t file, frame, image;
    };
    const Case cases[] = {
        {2, 1, 3},  {2, 3, 5},  // frame 1 is the first image
        {2, 0, 2},              // frame 0 names the previous file's last image
        {2, 4, 0},              // past the file's images: nothing, never the next file's
        {3, 1, 0},  {3, 0, 0},  // the missing file
        {1, -1, 0}, {0, 1, 0}, {240, 1, 0}, {4, 2, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sprite_bank.image_number(c.file, c.frame), c.image) << c.file << "," << c.frame;
    EXPECT_EQ(sprite_bank.image_headers[5].width, 7);
    EXPECT_EQ(sprite_bank.image_file[5], 2);
    EXPECT_EQ(sprite_bank.files_missing, 1);
}

TEST_F(SpriteBankTest, TheListEndsAtLowerCaseNull) {
    write_gm1("NULL", rle_file({3}));
    write_gm1("after", rle_file({3}));
    std::vector<const char*> names = {"NULL", "null", "after"};
    sprite_bank.load_gm1_list(names.data(), 3);
    EXPECT_EQ(sprite_bank.gm1_file_count, 2);
    EXPECT_EQ(sprite_bank.gm1_headers[1].image_count, 1u);
    EXPECT_EQ(sprite_bank.gm1_headers[2].image_count, 0u);
    EXPECT_STREQ(sprite_bank.gm1_names[1].data(), "NULL");
}

TEST_F(SpriteBankTest, SharedImagesTakeTheDataBeforeThem) {
    Gm1File f = rle_file({4, 4});
    f.images[1].picture = solid(4, 2, 0x0F0F);
    Gm1Image shared{solid(4, 2, 0x1234), {}, {}};
    shared.header.flags = GM1_IMAGE_SHARED;
    shared.header.relative_image = -2;  // its size from the first image
    shared.header.width = 4;
    shared.header.height = 2;
    f.images.push_back(shared);
    write_gm1("s", f);
    load({"s"});
    ASSERT_EQ(sprite_bank.next_image, 4);
    EXPECT_EQ(sprite_bank.image_offsets[3], sprite_bank.image_offsets[2]);
    EXPECT_EQ(sprite_bank.image_sizes[3], sprite_bank.image_sizes[1]);
    EXPECT_EQ(sprite_bank.pool_used, sprite_bank.image_sizes[1] + sprite_bank.image_sizes[2]);
}

TEST_F(SpriteBankTest, DrawsImagesInTheDisplaysFormat) {
    Gm1File f;
    f.type = GM1_TYPE_RLE;
    Picture p(3, 2);
    p.at(0, 0) = 0x7FFF;  // white in 555
    p.at(2, 1) = 0x001F;
    f.images.push_back({p, {}, {}});
    write_gm1("img", f);
    load({"img"});
    sprite_bank.draw_target = 0;
    display.screen_pixels[0] = 0x0A0A;
    sprite_bank.draw_image(1, 1, 10, 20);
    EXPECT_EQ(screen(10, 20), 0xFFDF);  // converted once on load
    EXPECT_EQ(screen(11, 20), 0);       // transparent
    EXPECT_EQ(screen(12, 21), 0x001F);
    sprite_bank.draw_image(1, 2, 0, 0);  // no such frame
    EXPECT_EQ(screen(0, 0), 0x0A0A);
    sprite_bank.draw_image_shaded(1, 1, 0, 0, 32);
    EXPECT_EQ(screen(0, 0), 0x0A0A);
    sprite_bank.draw_image_shaded(1, 1, 0, 0, 0);
    EXPECT_EQ(screen(0, 0), 0xFFDF);
}

TEST_F(SpriteBankTest, PaletteImagesDrawThroughThePlayersPalette) {
    Gm1File f;
    f.type = GM1_TYPE_PALETTE;
    for (size_t slot = 0; slot < 10; ++slot)
        f.palettes[slot][7] = uint16_t(0x0100 + slot);
    Picture p(2, 1);
    p.at(0, 0) = 7;
    f.images.push_back({p, {}, {}});
    write_gm1("pal", f);
    load({"pal"});
    sprite_bank.draw_target = 0;
    sprite_bank.palette_file = 1;
    sprite_bank.palette_colour = 2;  // colour map: slot 3
    sprite_bank.draw_image(1, 1, 5, 5);
    EXPECT_EQ(screen(5, 5), pixel_555_to_565(0x0103));
    // The image is drawn from its span form, made on the first draw and kept; loading the files
    // again forgets it.
    const int32_t g = sprite_bank.image_number(1, 1);
    const uint8_t* spans = sprite_bank.image_sprite(g).spans;
    ASSERT_NE(spans, nullptr);
    EXPECT_EQ(sprite_bank.image_sprite(g).spans, spans);
    load({"pal"});
    EXPECT_EQ(sprite_bank.palette_span_form[size_t(sprite_bank.image_number(1, 1))], nullptr);
}

// Every image is converted to the display's format once as its file loads, by its file's type:
// raw pixels whole, keyed ones but for the key, a tile's diamond without a key and its upper part
// as run-length data, palette images not at all (their palettes instead). A shared image's data is
// its lender's, converted once; on a 555 display nothing changes.
TEST_F(SpriteBankTest, ImagesConvertOnceByTheirFilesTypeAsTheyLoad) {
    const uint16_t white = 0x7FFF, key = 0xF81F;  // 555 white and the stored colour key
    struct Case {
        const char* what;
        uint32_t type;
        bool upper;              // a tile with an upper part
        size_t at;               // where the two pixels start in the image's data, in bytes
        uint16_t first, second;  // the image's two pixels (a tile: its diamond's first two)
        uint16_t want_first, want_second;
    };
    const Case cases[] = {
        {"raw", GM1_TYPE_RAW, false, 0, white, key, 0xFFDF, 0xF01F},
        {"raw keyed", GM1_TYPE_RAW_KEYED, false, 0, white, key, 0xFFDF, key},
        {"tile", GM1_TYPE_TILE, false, 0, key, white, 0xF01F, 0xFFDF},
        {"tile upper part", GM1_TYPE_TILE, true, 0, key, white, 0xF01F, 0xFFDF},
        {"run-length", GM1_TYPE_RLE, false, 1, white, white, 0xFFDF, 0xFFDF},  // a copy run
    };
    auto word = [](const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); };
    for (const bool on_565 : {true, false}) {
        platform::null_screen_set_format(on_565 ? platform::kPixelFormat565
                                                : platform::kPixelFormat555);
        display.set_video_mode(1, SCREEN_MODE_800X600);
        for (const Case& c : cases) {
            Gm1File f;
            f.type = c.type;
            Gm1Image image;
            image.picture = Picture(2, 1);
            image.picture.at(0, 0) = c.first;
            image.picture.at(1, 0) = c.second;
            if (c.type == GM1_TYPE_TILE) {
                image.diamond = {c.first, c.second};
                image.picture = c.upper ? Picture(1, 1, white) : Picture();
            }
            f.images.push_back(image);
            Gm1Image shared = image;
            shared.header.flags = GM1_IMAGE_SHARED;
            shared.header.relative_image = -1;
            f.images.push_back(shared);
            write_gm1("c", f);
            load({"c"});
            ASSERT_EQ(sprite_bank.files_refused, 0) << c.what;
            const uint8_t* data = sprite_bank.image_data(sprite_bank.image_number(1, 1));
            ASSERT_EQ(data, sprite_bank.image_data(sprite_bank.image_number(1, 2))) << c.what;
            EXPECT_EQ(word(data + c.at), on_565 ? c.want_first : c.first) << c.what;
            EXPECT_EQ(word(data + c.at + 2), on_565 ? c.want_second : c.second) << c.what;
            if (c.upper) {  // past the diamond: a copy run of one pixel
                EXPECT_EQ(word(data + kTileDiamondBytes + 1), on_565 ? 0xFFDF : white);
            }
        }
    }
    Gm1File palette;
    palette.type = GM1_TYPE_PALETTE;
    palette.palettes[0][7] = white;
    Picture indexes(2, 1);
    indexes.at(0, 0) = indexes.at(1, 0) = 7;
    palette.images.push_back({indexes, {}, {}});
    for (const bool on_565 : {true, false}) {
        platform::null_screen_set_format(on_565 ? platform::kPixelFormat565
                                                : platform::kPixelFormat555);
        display.set_video_mode(1, SCREEN_MODE_800X600);
        write_gm1("p", palette);
        load({"p"});
        EXPECT_EQ(sprite_bank.gm1_headers[1].palettes[0][7], on_565 ? 0xFFDF : white);
        const uint8_t* data = sprite_bank.image_data(sprite_bank.image_number(1, 1));
        EXPECT_EQ(data[1], 7);  // a copy run of two indexes, unchanged
    }
}

// Damaged sprite files: each is refused with a line naming it, its images draw nothing and the
// files after it load as usual.
TEST_F(SpriteBankTest, DamagedSpriteFilesAreRefused) {
    const std::vector<uint8_t> good = datagen::gm1_bytes(rle_file({3, 3}));
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    const size_t tables = sizeof(Gm1Header);
    Gm1File shared_first = rle_file({3});
    shared_first.images[0].header.flags = GM1_IMAGE_SHARED;
    shared_first.images[0].header.relative_image = -1;
    std::vector<uint8_t> long_line = good;
    long_line[tables + 16] = 0x02;  // first image: width 2 against 3-pixel lines
    std::vector<uint8_t> bad_token = good;
    bad_token.back() = 0x1F;  // the last line end becomes a copy run past the data
    std::vector<uint8_t> odd_kind = good;
    odd_kind.back() = 0xE0;  // a kind that does not exist where the last line ends
    std::vector<uint8_t> huge_width = good;
    huge_width[tables + 16] = 0xFF;
    huge_width[tables + 17] = 0x7F;                    // width 32,767
    std::vector<uint8_t> misaligned = patched(12, 1);  // one image against tables of two
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"huge image count", patched(12, 0x7FFFFFFF)},
        {"count past the tables", patched(12, 40)},
        {"data size past the file", patched(80, uint32_t(good.size()))},
        {"offset outside the data", patched(tables + 4, 1000)},
        {"size outside the data", patched(tables + 8 + 4, 1000)},
        {"truncated data", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"line longer than the image", long_line},
        {"run past the data", bad_token},
        {"shared first image", datagen::gm1_bytes(shared_first)},
        {"unknown type", patched(20, 9)},
        {"kind 0xE0", odd_kind},
        {"width near 32767", huge_width},
        {"count one short of its tables", misaligned},
    };
    write_gm1("after", rle_file({5}));
    for (const Case& c : cases) {
        write_bytes("gm/bad.gm1", c.bytes);
        testing::internal::CaptureStderr();
        load({"bad", "after"});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("gm/bad.gm1"), std::string::npos) << c.what;
        EXPECT_EQ(sprite_bank.gm1_headers[1].image_count, 0u) << c.what;
        EXPECT_EQ(sprite_bank.image_number(1, 1), 0) << c.what;
        EXPECT_EQ(sprite_bank.image_number(2, 1), 1) << c.what;
        EXPECT_EQ(sprite_bank.image_headers[1].width, 5) << c.what;
        EXPECT_EQ(sprite_bank.files_refused, 1) << c.what;
    }
}

// The files of a list are read ahead side by side, each placed as if every file before it loads;
// a refused file among them leaves the files after it exactly as a list without it would: the
// same image numbers, the same pool, the same pixels.
TEST_F(SpriteBankTest, FilesAfterARefusedOneLoadAsIfItWereNotThere) {
    write_gm1("a", rle_file({3, 5}, 0x1111));
    Gm1File b = rle_file({4, 6, 2}, 0x2222);
    b.images[1].picture.at(1, 1) = 0x3333;
    write_gm1("b", b);
    Gm1File shared = rle_file({4}, 0x4444);
    Gm1Image lent{solid(4, 2, 0x4444), {}, {}};
    lent.header.flags = GM1_IMAGE_SHARED;
    lent.header.relative_image = -1;
    shared.images.push_back(lent);
    write_gm1("c", shared);
    std::vector<uint8_t> damaged = datagen::gm1_bytes(rle_file({3, 3}));
    damaged.back() = 0x1F;  // its last line runs past its data: refused once its images are read
    write_bytes("gm/bad.gm1", damaged);
    struct Loaded {
        int32_t pool_used;
        std::vector<int32_t> first_images;
        std::vector<uint8_t> pool;
    };
    auto load_and_keep = [&](std::vector<const char*> names) {
        testing::internal::CaptureStderr();
        load(names);
        testing::internal::GetCapturedStderr();
        Loaded l{sprite_bank.pool_used, {}, {}};
        for (size_t f = 1; f <= names.size(); ++f)
            l.first_images.push_back(sprite_bank.image_number(int32_t(f), 1));
        l.pool.assign(sprite_bank.pool.get(), sprite_bank.pool.get() + sprite_bank.pool_used);
        return l;
    };
    const Loaded without = load_and_keep({"a", "absent", "b", "c"});
    const Loaded with = load_and_keep({"a", "bad", "b", "c"});
    EXPECT_EQ(sprite_bank.files_refused, 1);
    EXPECT_EQ(with.pool_used, without.pool_used);
    EXPECT_EQ(with.first_images, without.first_images);
    EXPECT_EQ(with.pool, without.pool);
    const int32_t g = sprite_bank.image_number(3, 2);
    ASSERT_NE(g, 0);
    sprite_bank.draw_target = 0;
    sprite_bank.draw_image(3, 2, 0, 0);
    EXPECT_EQ(screen(1, 1), pixel_555_to_565(0x3333));
    EXPECT_EQ(sprite_bank.image_data(sprite_bank.image_number(4, 2)),
              sprite_bank.image_data(sprite_bank.image_number(4, 1)));
}

TEST_F(SpriteBankTest, AFileThatOverfillsThePoolIsRefused) {
    sprite_bank.construct(10, 4096);
    write_gm1("big", rle_file({30, 30}));  // 16 bytes of fill runs
    write_gm1("small", rle_file({1}));
    testing::internal::CaptureStderr();
    load({"big", "small"});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("gm/big.gm1"), std::string::npos);
    EXPECT_EQ(sprite_bank.image_number(1, 1), 0);
    EXPECT_EQ(sprite_bank.image_number(2, 1), 1);
    EXPECT_LE(sprite_bank.pool_used, 10);
}

// Face tiles go where `draw_target` says, the scratch buffer taking its width as its pitch.
TEST_F(SpriteBankTest, FaceTilesDrawIntoTheChosenTarget) {
    button_scratch.size(kFaceTileWidth, kFaceTileHeight);
    button_scratch.frame_width = kFaceTileWidth;  // as if a frame of the tile's size was rendered
    button_scratch.frame_height = kFaceTileHeight;
    auto& scratch = button_scratch.pixels;
    const uint16_t colour = 0x1234;
    std::fill_n(sprite_bank.face_tiles.begin() + 3 * kFaceTileWidth * kFaceTileHeight,
                kFaceTileWidth * kFaceTileHeight, colour);
    auto pixel = [&](int32_t target, int32_t x, int32_t y) -> uint16_t {
        if (target == 1) return display.buffer_pixels[size_t(y) * kMapBufferWidth + size_t(x)];
        if (target == 2) return scratch[size_t(y) * kFaceTileWidth + size_t(x)];
        return screen(x, y);
    };
    struct Case {
        int32_t target, x, y;
    };
    for (const Case c : {Case{0, 100, 50}, Case{1, 3000, 1000}, Case{2, 0, 0}}) {
        sprite_bank.draw_target = c.target;
        sprite_bank.blit_face_tile(3, c.x, c.y);
        EXPECT_EQ(pixel(c.target, c.x, c.y), colour) << c.target;
        EXPECT_EQ(pixel(c.target, c.x + 63, c.y + 65), colour) << c.target;
    }
    sprite_bank.draw_target = 0;
    sprite_bank.blit_face_tile_half(3, 300, 300);
    EXPECT_EQ(screen(331, 332), colour);
    EXPECT_EQ(screen(332, 332), 0);
    sprite_bank.blit_face_tile_shaded(3, 400, 400, 32);  // level 32 draws nothing
    EXPECT_EQ(screen(400, 400), 0);
    sprite_bank.blit_face_tile(99, 500, 400);  // no such tile
    EXPECT_EQ(screen(500, 400), 0);
}

// With draw_target 2 the plain blitter and own-colour glyphs draw into the scratch buffer.
TEST_F(SpriteBankTest, DrawTarget2DrawsIntoTheButtonScratchBuffer) {
    write_gm1("a", rle_file({3}, 0x7FFF));
    load({"a"});
    button_scratch.size(3, 4);
    button_scratch.frame_width = 3;
    button_scratch.frame_height = 4;
    std::vector<uint16_t>& pixels = button_scratch.pixels;
    sprite_bank.draw_target = 2;
    sprite_bank.draw_image(1, 1, 0, 1);
    const std::vector<uint16_t> scratch(pixels.begin(), pixels.begin() + 12);
    EXPECT_EQ(scratch, (std::vector<uint16_t>{0, 0, 0, 0xFFDF, 0xFFDF, 0xFFDF, 0xFFDF, 0xFFDF,
                                              0xFFDF, 0, 0, 0}));
    std::fill(pixels.begin(), pixels.end(), 0);
    sprite_bank.draw_glyph(0, 2, 1, 2, 0, 0, 0);  // rises 0 above the line: rows 2 and 3
    EXPECT_EQ(pixels[6], 0xFFDF);
    EXPECT_EQ(pixels[3], 0);
}

// The terrain blitters find the diamond of the tile image in the pool.
TEST_F(SpriteBankTest, TheDiamondComesFromTheTileImage) {
    Gm1File f;
    f.type = GM1_TYPE_TILE;
    Gm1Image tile;
    tile.diamond.assign(256, 0x0421);
    f.images.push_back(tile);
    write_gm1("t", f);
    load({"t"});
    tile_draw_state = {};
    tile_draw_state.tile_x = 60;
    tile_draw_state.tile_base_row = 100;
    tile_draw_state.tile_image = sprite_bank.image_number(1, 1);
    sprite_bank.blit_tile_diamond();
    const auto map = [](int32_t x, int32_t y) {
        return display.buffer_pixels[size_t(y) * kMapBufferWidth + size_t(x)];
    };
    EXPECT_EQ(map(60 + 14, 100), 0x0841);  // the top row's first pixel, converted to 565
    EXPECT_EQ(map(60 + 13, 100), 0);
    tile_draw_state.tile_image = 0;  // names no image: nothing drawn
    tile_draw_state.tile_x = 200;
    sprite_bank.blit_tile_diamond();
    EXPECT_EQ(map(200 + 14, 100), 0);
}

class PictureSlotTest : public SpriteBankTest {
protected:
    // A picture file of exactly `bytes` bytes: a w x 1 picture of copy runs.
    int32_t write_picture(const std::string& name, int32_t w) {
        Picture p(w, 1);
        for (int32_t x = 0; x < w; ++x)
            p.at(x, 0) = uint16_t(x + 1);
        const std::vector<uint8_t> bytes = datagen::tgx_bytes(p);
        EXPECT_TRUE(datagen::write_file("gfx/" + name, bytes));
        return int32_t(bytes.size());
    }
};

TEST_F(PictureSlotTest, PermanentSlotsGrowUpTemporaryOnesDown) {
    sprite_bank.construct(1024, 1000);
    const int32_t s1 = write_picture("a.tgx", 2), s2 = write_picture("b.tgx", 5),
                  s3 = write_picture("c.tgx", 9);
    EXPECT_EQ(sprite_bank.load_tgx("a.tgx"), 0);
    EXPECT_EQ(sprite_bank.load_tgx("b.tgx"), 1);
    EXPECT_EQ(sprite_bank.tgx_slots[1].start, s1);
    EXPECT_EQ(sprite_bank.tgx_slots[2].start, s1 + s2);
    EXPECT_EQ(sprite_bank.tgx_width(1), 5);
    EXPECT_EQ(sprite_bank.load_tgx_temporary("a.tgx"), 99);
    EXPECT_EQ(sprite_bank.load_tgx_temporary("b.tgx"), 98);
    EXPECT_EQ(sprite_bank.load_tgx_temporary("c.tgx"), 97);
    EXPECT_EQ(sprite_bank.tgx_slots[99].start, 1000 - s1);
    EXPECT_EQ(sprite_bank.tgx_slots[98].start, 1000 - s1 - s2);
    EXPECT_EQ(sprite_bank.tgx_slots[97].start, 1000 - s1 - s2 - s3);
    EXPECT_EQ(sprite_bank.tgx_data_size(98), size_t(s2 - 8));
    // Released together, the next temporary picture starts at the top again.
    sprite_bank.tgx_top = 99;
    sprite_bank.tgx_slots[99].top_used = 0;
    EXPECT_EQ(sprite_bank.load_tgx_temporary("c.tgx"), 99);
    EXPECT_EQ(sprite_bank.tgx_slots[99].start, 1000 - s3);
    // Releasing permanent pictures by count.
    sprite_bank.tgx_count = 1;
    EXPECT_EQ(sprite_bank.load_tgx("c.tgx"), 1);
    EXPECT_EQ(sprite_bank.tgx_slots[1].start, s1);
    EXPECT_EQ(sprite_bank.tgx_width(2), 0);  // not loaded
}

TEST_F(PictureSlotTest, PicturesThatDoNotFitAreRefused) {
    sprite_bank.construct(1024, 100);
    const int32_t big = write_picture("big.tgx", 40);  // 8 + 1 + 64 + 1 + 16 + 1 bytes
    const int32_t small = write_picture("small.tgx", 4);
    ASSERT_EQ(big, 91);
    EXPECT_EQ(sprite_bank.load_tgx("big.tgx"), 0);
    EXPECT_EQ(sprite_bank.load_tgx("big.tgx"), -1);  // would end past the area
    EXPECT_EQ(sprite_bank.tgx_count, 1);
    // A temporary picture never reaches down into the permanent ones, nor they up into it.
    EXPECT_EQ(sprite_bank.load_tgx_temporary("big.tgx"), -1);
    sprite_bank.tgx_count = 0;
    EXPECT_EQ(sprite_bank.load_tgx_temporary("small.tgx"), 99);
    EXPECT_EQ(sprite_bank.load_tgx("big.tgx"), -1);
    EXPECT_EQ(sprite_bank.load_tgx("small.tgx"), 0);
    EXPECT_EQ(sprite_bank.load_tgx("missing.tgx"), -1);
    sprite_bank.tgx_count = 0;
    EXPECT_EQ(sprite_bank.load_tgx("SMALL.Tgx"), 0);  // names are found without regard to case
    EXPECT_EQ(small, 18);
}

TEST_F(PictureSlotTest, AtMost99PermanentSlots) {
    write_picture("p.tgx", 1);
    for (int32_t i = 0; i < 99; ++i)
        ASSERT_EQ(sprite_bank.load_tgx("p.tgx"), i);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sprite_bank.load_tgx("p.tgx"), -1);  // slot 100 does not exist
    EXPECT_EQ(sprite_bank.load_tgx_temporary("p.tgx"), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(sprite_bank.tgx_count, 99);
    // With one temporary picture in slot 99, permanent pictures stop at 98.
    sprite_bank.tgx_count = 98;
    EXPECT_EQ(sprite_bank.load_tgx_temporary("p.tgx"), 99);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sprite_bank.load_tgx("p.tgx"), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(sprite_bank.tgx_width(99), 1);
}

// Each damaged picture is refused with a line naming the file and the reason, and takes no slot.
TEST_F(PictureSlotTest, DamagedPicturesAreRefused) {
    Picture p(4, 2, 0x0421);
    const std::vector<uint8_t> good = datagen::tgx_bytes(p);  // each line: fill run of 4, end
    auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> changes) {
        std::vector<uint8_t> b = good;
        for (auto [at, value] : changes)
            b[at] = value;
        return b;
    };
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0x80);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"lines wider than the picture", with({{0, 3}}), "damaged"},
        {"fewer lines than its height", with({{4, 3}}), "fewer than its height"},
        {"huge", with({{3, 0x80}}), "8192"},
        {"0 x 0", with({{0, 0}, {4, 0}}), "size is 0"},
        {"bytes after the last line", trailing, "bytes follow"},
        {"shorter than its header", std::vector<uint8_t>(good.begin(), good.begin() + 5), "header"},
        // Lines ended by a kind that does not exist: once taken for line ends by the check and
        // for copy runs by the 565 conversion, which sent the decoder past the picture area.
        {"lines ended by 0xE0", with({{11, 0xE0}, {15, 0xE0}}), "damaged"},
        {"a run of kind 0x60", with({{8, 0x63}}), "damaged"},
    };
    for (const Case& c : cases) {
        datagen::write_file("gfx/bad.tgx", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(sprite_bank.load_tgx("bad.tgx"), -1) << c.what;
        EXPECT_EQ(sprite_bank.load_tgx_temporary("bad.tgx"), -1) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("bad.tgx"), std::string::npos) << c.what;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(sprite_bank.tgx_count, 0) << c.what;
        EXPECT_EQ(sprite_bank.tgx_top, kTgxSlots - 1) << c.what;
    }
    datagen::write_file("gfx/good.tgx", good);
    EXPECT_EQ(sprite_bank.load_tgx("good.tgx"), 0);
}

TEST_F(PictureSlotTest, TheDecoderClipsRunsToTheRectangle) {
    // One line: a copy run of 4, a transparent run of 2, a fill run of 4.
    Picture p(10, 2);
    for (int32_t x = 0; x < 4; ++x)
        p.at(x, 0) = p.at(x, 1) = uint16_t(0x10 + x);
    for (int32_t x = 6; x < 10; ++x)
        p.at(x, 0) = p.at(x, 1) = 0x0777;
    datagen::write_file("gfx/runs.tgx", datagen::tgx_bytes(p));
    platform::null_screen_set_format(platform::kPixelFormat555);
    display.set_video_mode(1, SCREEN_MODE_800X600);
    ASSERT_EQ(sprite_bank.load_tgx("runs.tgx"), 0);
    sprite_bank.set_tgx_clip_rect(102, 51, 108, 60);
    sprite_bank.draw_tgx(0, 100, 50);
    for (int32_t x = 98; x < 112; ++x)
        EXPECT_EQ(screen(x, 50), 0) << x;  // above the clip
    const uint16_t expected[] = {0, 0, 0, 0, 0x12, 0x13, 0, 0, 0x0777, 0x0777, 0, 0, 0, 0};
    for (int32_t x = 98; x < 112; ++x)
        EXPECT_EQ(screen(x, 51), expected[x - 98]) << x;
    sprite_bank.reset_tgx_clip_rect();
    EXPECT_EQ(sprite_bank.tgx_clip_x2, 800);
    sprite_bank.draw_tgx(0, 795, 598);  // cut at the screen's edges
    EXPECT_EQ(screen(798, 599), 0x13);
    EXPECT_TRUE(sprite_bank.tgx_starts_transparent(0) == false);
}

// A picture drawn again is drawn from its runs as the slot held them when it was first drawn: the
// pixels are those the run-length data decodes to, wherever the picture stands and however it is
// clipped, and a slot loaded again draws its new picture.
TEST_F(PictureSlotTest, APictureDrawnAgainIsThePictureDecoded) {
    // Lines longer than a run, transparent gaps, fills meeting copies, a line all transparent.
    auto picture = [](uint16_t seed) {
        Picture p(75, 6, kTransparent);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 75; ++x) {
                if (y == 4 || (x / 9 + y) % 4 == 3) continue;
                p.at(x, y) = (x / 5) % 2 ? uint16_t(seed + y) : uint16_t(seed + 31 * x + y);
            }
        return p;
    };
    datagen::write_file("gfx/one.tgx", datagen::tgx_bytes(picture(0x0100)));
    datagen::write_file("gfx/two.tgx", datagen::tgx_bytes(picture(0x2200)));
    const struct {
        const char* what;
        int32_t x, y;
        ScreenRect clip;
    } cases[] = {
        {"whole", 100, 50, {0, 0, 800, 600}},
        {"clipped inside", 90, 40, {110, 42, 140, 45}},
        {"above and left of the screen", -30, -3, {0, 0, 800, 600}},
        {"past the screen's edges", 760, 597, {0, 0, 800, 600}},
    };
    auto drawn = [&](int32_t slot, bool decoded, int32_t x, int32_t y) {
        std::fill(display.screen_surface.begin(), display.screen_surface.end(), uint16_t(0x5A5A));
        if (decoded)
            sprite_bank.decode_tgx(x, y,
                                   {sprite_bank.tgx_width(slot),
                                    sprite_bank.tgx_height(slot),
                                    {sprite_bank.tgx_data(slot), sprite_bank.tgx_data_size(slot)}});
        else
            sprite_bank.draw_tgx(slot, x, y);
        return display.screen_surface;
    };
    const int32_t slot = sprite_bank.load_tgx_temporary("one.tgx");
    ASSERT_EQ(slot, 99);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sprite_bank.set_tgx_clip_rect(c.clip.x1, c.clip.y1, c.clip.x2, c.clip.y2);
        const std::vector<uint16_t> decoded = drawn(slot, true, c.x, c.y);
        EXPECT_TRUE(drawn(slot, false, c.x, c.y) == decoded);
        EXPECT_TRUE(drawn(slot, false, c.x, c.y) == decoded) << "drawn again";
    }
    sprite_bank.reset_tgx_clip_rect();
    const std::vector<uint16_t> first = drawn(slot, false, 100, 50);
    // The temporary slots are given up and the same slot takes another picture of the same size.
    sprite_bank.tgx_top = kTgxSlots - 1;
    sprite_bank.tgx_slots[size_t(kTgxSlots) - 1].top_used = 0;
    ASSERT_EQ(sprite_bank.load_tgx_temporary("two.tgx"), slot);
    const std::vector<uint16_t> second = drawn(slot, false, 100, 50);
    EXPECT_FALSE(second == first);
    EXPECT_TRUE(second == drawn(slot, true, 100, 50));
}

TEST_F(SpriteBankTest, LoadingBarDrawsAtMostOnceIn30Ms) {
    view_control_set.origin_x = view_control_set.origin_y = 0;
    platform::null_screen_clear_record();
    draw_loading_bar(50, 100);
    draw_loading_bar(100, 100);  // within 30 ms: nothing
    EXPECT_EQ(platform::null_screen_flips(), 1);
    EXPECT_EQ(screen(236 + 164, 579), colour_dark_red);  // corners included
    EXPECT_EQ(screen(236 + 165, 571), 0);
    EXPECT_EQ(screen(236, 580), 0);
    EXPECT_EQ(screen(236, 570), 0);
    advance_ms(31);
    draw_loading_bar(100, 100);
    EXPECT_EQ(platform::null_screen_flips(), 2);
    EXPECT_EQ(screen(236 + 328, 578), colour_dark_red);
    EXPECT_EQ(screen(236 + 329, 578), 0);
}

TEST_F(SpriteBankTest, PanelAreasBesideTheLayoutOnlyAboveOneMode) {
    for (int32_t mode : {SCREEN_MODE_800X600, SCREEN_MODE_1024X768}) {
        const ModeSize size = screen_mode_size(mode);
        platform::null_screen_offer({{size.width, size.height}});
        display.set_video_mode(1, mode);
        view_control_set.origin_x = display.origin_x;
        view_control_set.origin_y = display.origin_y;
        map_view.view_offset_x = 10;
        map_view.view_offset_y = 20;
        std::fill(display.screen_surface.begin(), display.screen_surface.end(), uint16_t(0x1111));
        display.screen_pixels[size_t(display.origin_y + 405) * size_t(display.width) +
                              size_t(display.origin_x)] = colour_magenta;
        sprite_bank.set_panel_area_set(3);
        sprite_bank.copy_panel_areas();
        const auto copied =
            std::count(display.map_buffer.begin(), display.map_buffer.end(), 0x1111);
        // Less the magenta pixel and the pixels where rectangles overlap.
        const int32_t first_three = 567 * 67 + 149 * 16 + 72 * 65 - 1 - 5 * 16;
        EXPECT_EQ(copied, mode == SCREEN_MODE_800X600
                              ? first_three
                              : first_three + 22 * 55 + 57 * 8 + 36 * 11 - 8 * 8);
        EXPECT_EQ(display.buffer_pixels[size_t(20 + display.origin_y + 406) * 4056 + 10 +
                                        size_t(display.origin_x)],
                  0x1111);
        sprite_bank.clear_panel_area_set();
    }
}

// An area reaching left of the map buffer copies only its columns inside it: the first set's wide
// rectangle loses its first columns, the one left of the layout lies wholly outside.
TEST_F(SpriteBankTest, PanelAreasStopAtTheMapBuffersEdge) {
    platform::null_screen_offer({{1024, 768}});
    display.set_video_mode(1, SCREEN_MODE_1024X768);
    view_control_set.origin_x = display.origin_x;
    view_control_set.origin_y = display.origin_y;
    map_view.view_offset_x = -(display.origin_x + 18);
    map_view.view_offset_y = 20;
    std::fill(display.screen_surface.begin(), display.screen_surface.end(), uint16_t(0x1111));
    std::fill(display.map_buffer.begin(), display.map_buffer.end(), uint16_t(0));
    sprite_bank.set_panel_area_set(3);
    sprite_bank.copy_panel_areas();
    const auto copied = std::count(display.map_buffer.begin(), display.map_buffer.end(), 0x1111);
    EXPECT_EQ(copied, (567 - 18) * 67 + 149 * 16 + 72 * 65 + 22 * 55 + 36 * 11 - 5 * 16);
    // The first column kept lands at the buffer's left edge.
    const size_t row = size_t(20 + display.origin_y + 405) * 4056;
    EXPECT_EQ(display.buffer_pixels[row], 0x1111);
    EXPECT_EQ(display.buffer_pixels[row + 567 - 18], 0);
    sprite_bank.clear_panel_area_set();
}

// The highlighted drawing blends the frame through the overlay frame's blue: a full-blue mask
// pixel at level L leaves the background L + 1 32nds, which is the shading at level L + 1; level 0
// writes the frame as it is, a zero mask keeps the background.
TEST_F(SpriteBankTest, HighlightedFramesBlendThroughTheirOverlay) {
    Gm1File f;
    f.type = GM1_TYPE_RLE;
    f.images.push_back({Picture(3, 1, 0x7C00), {}, {}});  // 1: the frame, red
    Picture mask(3, 1, 0x001F);
    mask.at(2, 0) = 0x0000;
    f.images.push_back({mask, {}, {}});                   // 2: full, full, none
    f.images.push_back({Picture(2, 1, 0x001F), {}, {}});  // 3: a mask of another size
    write_gm1("hl", f);
    load({"hl"});
    button_scratch.size(0, 0);
    sprite_bank.draw_target = 0;
    const uint16_t background = 0x0410;
    auto draw = [&](auto&& how) {
        for (int32_t x = 0; x < 3; ++x)
            display.screen_pixels[size_t(x)] = background;
        how();
        return std::array<uint16_t, 3>{screen(0, 0), screen(1, 0), screen(2, 0)};
    };
    const auto plain = draw([] { sprite_bank.draw_image(1, 1, 0, 0); });
    for (int32_t level : {0, 1, 8, 16, 30, 31}) {
        const auto highlighted =
            draw([&] { sprite_bank.draw_image_highlighted(1, 1, 0, 0, 1, 2, level); });
        const auto expected =
            level == 0    ? plain
            : level == 31 ? std::array<uint16_t, 3>{background, background, background}
                          : draw([&] { sprite_bank.draw_image_shaded(1, 1, 0, 0, level + 1); });
        EXPECT_EQ(highlighted[0], expected[0]) << level;
        EXPECT_EQ(highlighted[1], expected[1]) << level;
        EXPECT_EQ(highlighted[2], background) << level;
    }
    // An overlay of another size, or none, shades the frame at the level instead.
    for (int32_t overlay : {3, 9}) {
        const auto highlighted =
            draw([&] { sprite_bank.draw_image_highlighted(1, 1, 0, 0, 1, overlay, 8); });
        EXPECT_EQ(highlighted, draw([] { sprite_bank.draw_image_shaded(1, 1, 0, 0, 8); }))
            << overlay;
    }
}

}  // namespace
