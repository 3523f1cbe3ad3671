/*
 * Checks which pixels of a picture button take the mouse, which picture a button shows, and how a
 * button's background is put together. The fixture writes four tiny pictures to a sprite file,
 * loads them and borrows one row of the global picture table. The hit tests then set the current
 * button and the mouse by hand, or send clicks through a control list. The last two tests need no
 * loaded pictures, as they only compare computed frame numbers, levels and positions.
 */
#include <array>
#include <vector>

#include "engine/gfx/button_scratch.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "tests/engine/gfx/data_folder.h"
#include "tests/ui/ui_fixture.h"
#include "tools/datagen/formats.h"
#include "ui/controls.h"
#include "ui/picture_buttons.h"

using datagen::Gm1File;
using datagen::kTransparent;
using datagen::Picture;

namespace {

constexpr int32_t kRow = 600;  // an empty row of the table, used by these tests

class PictureButtonsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Gm1File f;
        f.type = GM1_TYPE_RLE;
        Picture picture(10, 10, 0x1234);  // 1: a picture with a transparent top-left corner
        Picture mask(10, 10, 0x001F);     // 2: its mask, full blue on the left half only
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x)
                picture.at(x, y) = mask.at(x, y) = kTransparent;
        // Columns 5 to 9 get a weaker blue, which must not count as a hit. They don't reach the
        // transparent corner in columns 0 to 2, so the mask holds all three kinds of pixel.
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 5; x < 10; ++x)
                mask.at(x, y) = 0x0010;
        // The order matters: images are numbered from 1 as they are added, and the tests name them
        // by these numbers.
        f.images.push_back({picture, {}, {}});
        f.images.push_back({mask, {}, {}});
        f.images.push_back({Picture(4, 4, 0x1234), {}, {}});    // 3: smaller than its control
        f.images.push_back({Picture(10, 10, 0x4321), {}, {}});  // 4: the pressed picture
        EXPECT_TRUE(datagen::write_gm1("gm/buttons.gm1", f));
        std::vector<const char*> names = {"buttons", "null"};
        sprite_bank.load_gm1_list(names.data(), int32_t(names.size()));
        // The table is global, so the row is saved before it is overwritten and TearDown puts it
        // back for later tests.
        kept = button_picture_table[kRow];
        button_picture_table[kRow] = {1, 1, 3, 1, 2, 0, 0};
        size_button_scratch();
    }
    void TearDown() override {
        button_picture_table[kRow] = kept;
        UiTest::TearDown();
    }
    ButtonPicture kept;
    DataFolder folder;
};

// A positive datum names the picture whose visible pixels take the hit, a negative one a mask in
// which only full blue does. With the button at 100, 100, mouse 108, 105 is mask pixel 8, 5, in
// the weaker half. Picture 3 is 4 pixels wide, so 103 is its last column and 104 misses.
TEST_F(PictureButtonsTest, HitTestsFollowThePictureOrItsMaskWithinTheFrame) {
    const struct {
        int32_t datum;
        int32_t mouse_x, mouse_y;
        bool hits;
        const char* why;
    } cases[] = {
        {1, 101, 101, false, "transparent corner"},
        {1, 105, 105, true, "visible pixel"},
        {1, 99, 105, false, "left of the button"},
        {-2, 101, 105, true, "full blue in the mask"},
        {-2, 108, 105, false, "partial blue in the mask"},
        {-2, 101, 101, false, "transparent in the mask"},
        {3, 101, 101, true, "inside a small frame"},
        {3, 108, 108, false, "beyond a frame smaller than the control"},
        {3, 104, 101, false, "one past the frame's right edge"},
    };
    for (const auto& c : cases) {
        current_button.x = current_button.y = 100;
        current_button.picture = kRow;
        current_button.hit = c.datum;
        mouse_frame(c.mouse_x, c.mouse_y);
        EXPECT_EQ(picture_button_hit_test(), c.hits) << c.why;
    }
}

int32_t presses;
void count_press(int32_t) {
    ++presses;
}

// The list's origin and the control's own place add up to 200, 200 on screen. The click at 230,
// 230 lies inside the 40 x 40 control but outside its 4 x 4 picture, so it must not count.
TEST_F(PictureButtonsTest, APixelTestedControlTakesClicksOnlyOnItsPicture) {
    std::array<Control, 2> records = {
        control_record(CONTROL_BUTTON, 100, 100, 40, 40, count_press, 0, draw_current_button,
                       kRow | PICTURE_PIXEL_TEST, DRAW_KIND_PICTURE),
        control_end()};
    ControlList list{};
    list.init(records);
    records[0].grab = 3;  // the draw left the small frame as its hit datum
    const struct {
        int32_t x, y;
        int32_t presses;
    } cases[] = {{201, 201, 1}, {230, 230, 0}, {199, 201, 0}};
    for (const auto& c : cases) {
        presses = 0;
        // The pointer first spends a frame on the spot without a press, so that the next frame is
        // a new press and not the last case's button still held.
        mouse_frame(c.x, c.y);
        list.origin_x = list.origin_y = 100;
        list.handle_input();
        mouse_frame(c.x, c.y, true);
        list.handle_input();
        EXPECT_EQ(presses, c.presses) << c.x << "," << c.y;
    }
}

TEST(ButtonFrames, PressedPicturesAreOffsetFromTheNormalOne) {
    // The pressed picture need not come after the normal one: row 340 shows 277 at rest and 276
    // when pressed.
    const struct {
        int32_t row, pressed, frame;
    } cases[] = {{340, 1, 276}, {340, 0, 277}, {341, 1, 279}, {49, 1, 33}, {78, 1, 11}, {0, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(button_frame_index(c.row, c.pressed), c.frame) << c.row;
    }
    // The pixel-test flag shares the word with the row number and is taken off first. A number
    // beyond the table falls back to row 0, whose frame is 0.
    EXPECT_EQ(button_picture_row(49 | PICTURE_PIXEL_TEST), 49);
    EXPECT_EQ(button_picture_row(9999), 0);
}

TEST(ButtonBackground, ShadeAndFrameFollowIndexAndSize) {
    const struct {
        // The level climbs from 14 at index 0 to 32 at index 31, and an index just outside either
        // end gets the level of that end.
        int32_t index;
        int32_t level;
    } levels[] = {{-1, 14}, {0, 14}, {16, 23}, {30, 31}, {31, 32}, {32, 32}};
    for (const auto& l : levels) {
        EXPECT_EQ(frame_layout::button_background_level(l.index), l.level) << l.index;
    }

    // A stretchable background is a row of ten-pixel pieces, rounded up: width 100 takes 10, width
    // 21 takes 3. Other sizes get one fixed frame and return false. Indices 31 and 32 also return
    // false but give no piece at all, so the result alone doesn't tell whether something is drawn.
    const struct {
        int32_t index, w, h;
        int32_t first_frame;
        bool stretchable;
        int32_t pieces;
    } cases[] = {
        {0, 20, 10, 27, false, 1},    {0, 50, 10, 24, false, 1},    {0, 80, 10, 42, false, 1},
        {0, 100, 100, 179, false, 1}, {0, 100, 50, 39, false, 1},   {0, 150, 40, 39, false, 1},
        {0, 250, 40, 97, false, 1},   {0, 100, 30, 106, true, 10},  {0, 400, 40, 106, true, 40},
        {0, 150, 10, 186, true, 15},  {-1, 100, 24, 124, true, 10}, {-1, 12, 40, 115, true, 2},
        {-1, 21, 30, 124, true, 3},   {31, 100, 30, 0, false, 0},   {32, 20, 10, 0, false, 0},
    };
    for (const auto& c : cases) {
        std::vector<BackgroundPiece> pieces;
        const bool stretchable =
            frame_layout::button_background(FrameButton{50, 60, c.w, 0, c.h}, c.index,
                                            [&](const BackgroundPiece& p) { pieces.push_back(p); });
        EXPECT_EQ(stretchable, c.stretchable) << c.index << " " << c.w << "x" << c.h;
        ASSERT_EQ(int32_t(pieces.size()), c.pieces) << c.index << " " << c.w << "x" << c.h;
        if (!pieces.empty()) {
            EXPECT_EQ(pieces[0].frame, c.first_frame) << c.w << "x" << c.h;
        }
    }
    // Whole ten-pixel pieces centred on the button; the left highlight sits further left.
    std::vector<BackgroundPiece> pieces;
    // Width 12 needs two pieces, 20 pixels in all. The 8 left over are split evenly, so the row
    // starts at 50 - 4 = 46 and goes on at 56. The highlight lies 6 pixels left of the first piece
    // and 6 above the button.
    frame_layout::button_background(FrameButton{50, 60, 12, 1, 24}, -1,
                                    [&](const BackgroundPiece& p) { pieces.push_back(p); });
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].x, 46);
    EXPECT_EQ(pieces[1].x, 56);
    EXPECT_EQ(pieces[0].highlight_x, 40);
    EXPECT_EQ(pieces[0].highlight_y, 54);
    // A fixed frame is centred and its highlight pair is frame + 2 over frame + 1.
    pieces.clear();
    // The size table above gives frame 179 for this button, hence 181 and 180 here. The highlight
    // of a fixed frame starts 5 pixels to the left, not 6 as with the pieces.
    frame_layout::button_background(FrameButton{50, 60, 100, 1, 100}, 0,
                                    [&](const BackgroundPiece& p) { pieces.push_back(p); });
    EXPECT_EQ(pieces[0].x, 50);
    EXPECT_EQ(pieces[0].highlight, 181);
    EXPECT_EQ(pieces[0].highlight_overlay, 180);
    EXPECT_EQ(pieces[0].highlight_x, 45);
}

}  // namespace
