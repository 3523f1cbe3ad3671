/*
 * Pins the engine's small helpers to fixed results: checksums, directions and distances, memory
 * fills, word and extension handling, and code page conversion. Most tests run a table of inputs
 * through one helper and compare the answers. Some math_helper calls also leave results in fields
 * of that shared object, which are read straight after the call that set them. The lane checksums
 * are instead compared with the plain ones on generated data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/code_page.h"
#include "engine/core/math_helper.h"
#include "engine/core/memory_ops.h"
#include "engine/core/strings.h"
#include "engine/text/text_resources.h"
#include "tests/support/game_fixture.h"

class HelpersTest : public GameTest {};

// The sums fit adding each little-endian word and then rotating left by one bit. "abcd" is
// 0x64636261, which gives 0xC8C6C4C2; adding "efgh", 0x68676665, leaves 0x312E2B27 after overflow,
// and rotating gives 0x625C564E. Bytes after the last whole word are ignored, so "abc" sums to 0.
TEST_F(HelpersTest, ChecksumRotatesAndAddsWholeWords) {
    struct Case {
        const char* bytes;
        int32_t count;
        uint32_t sum;
    };
    for (const Case c : {Case{"abcd", 4, 0xC8C6C4C2u}, Case{"abcdefg", 7, 0xC8C6C4C2u},
                         Case{"abcdefgh", 8, 0x625C564Eu}, Case{"abc", 3, 0u}}) {
        EXPECT_EQ(MathHelper::checksum(c.count, c.bytes), c.sum) << c.bytes;
    }
    // The mask leaves only the low byte 0x61, which rotates to 0xC2.
    EXPECT_EQ(MathHelper::checksum_masked(4, "abcd", 0x000000FF), 0xC2u);
}

// Machines with and without the wide registers play one game: the lane sums must be the plain
// ones on every length, alignment and mask, and each lane the sum of its block alone.
TEST_F(HelpersTest, LaneChecksumsMatchThePlainSumsOnTheSameData) {
    constexpr size_t kLanes = MathHelper::kChecksumLanes;
    constexpr int32_t kMost = 4096 + 64;
    // The lanes lie end to end, kMost bytes each. The 3 spare bytes let the whole set shift by the
    // largest offset without the last lane running past the end.
    std::vector<uint8_t> data(kLanes * kMost + 3);
    // A fixed seed gives the same data on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    // The low bits of this kind of generator repeat after a few steps, so the byte is taken from
    // higher up.
    for (uint8_t& b : data)
        b = uint8_t(next() >> 16);
    std::vector<uint32_t> masks(kMost / 4), all_ones(kMost / 4, 0xFFFFFFFFu);
    for (uint32_t& m : masks) {
        const uint32_t r = next();
        // Multiplier and increment are both 1 modulo 4, so r & 3 steps through 0 to 3 in turn.
        // Each four masks in a row thus hold one of zeros, one of all ones and two mixed ones.
        m = (r & 3) == 0 ? 0u : (r & 3) == 1 ? 0xFFFFFFFFu : r;
    }
    // The lengths include none at all, less than a word, and both sides of 32 bytes; offsets 1 and
    // 3 put the words off their natural alignment.
    for (const int32_t count : {0, 3, 4, 31, 32, 36, 100, 256, 4096, kMost}) {
        for (const size_t offset : {size_t(0), size_t(1), size_t(3)}) {
            std::array<const uint8_t*, kLanes> blocks{};
            for (size_t l = 0; l < kLanes; ++l)
                blocks[l] = data.data() + offset + l * size_t(kMost);
            std::array<uint32_t, kLanes> wide{}, plain{};
            MathHelper::checksum_lanes(count, blocks, masks.data(), wide);
            MathHelper::checksum_lanes_plain(count, blocks, masks.data(), plain);
            EXPECT_EQ(wide, plain) << count << " bytes at offset " << offset;
            // With all bits kept, a lane must equal the checksum of its block alone. The array
            // still holds the previous sums here, so the call has to overwrite them rather than
            // add to them.
            MathHelper::checksum_lanes(count, blocks, all_ones.data(), wide);
            for (size_t l = 0; l < kLanes; ++l)
                EXPECT_EQ(wide[l], MathHelper::checksum(count, blocks[l])) << count << " " << l;
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The wide loop is not looked at by the address checker itself: a block or a mask list that ends
// before the bytes summed must still be reported, whichever lane it sits in.
TEST_F(HelpersTest, LaneChecksumsReportBytesBeyondABlockOrTheMasks) {
    constexpr size_t kLanes = MathHelper::kChecksumLanes;
    constexpr int32_t kCount = 256;
    struct Case {
        const char* what;
        size_t short_lane;  // kLanes: the masks run short instead
    };
    for (const Case c :
         {Case{"first block", 0}, Case{"last block", kLanes - 1}, Case{"masks", kLanes}}) {
        std::vector<std::vector<uint8_t>> data(kLanes, std::vector<uint8_t>(size_t(kCount), 7));
        std::vector<uint32_t> masks(kCount / 4, 0xFFFFFFFFu);
        // Either one block is cut to 216 of its 256 bytes, or the masks to 54 of 64 words. Both
        // end 40 bytes early.
        if (c.short_lane < kLanes)
            data[c.short_lane].resize(kCount - 40);
        else
            masks.resize(kCount / 4 - 10);
        // Resizing down keeps the old allocation, where reads past the new end could still land in
        // owned memory. Shrinking asks for a block of the exact size, so that such a read leaves
        // the heap buffer.
        data[c.short_lane < kLanes ? c.short_lane : 0].shrink_to_fit();
        masks.shrink_to_fit();
        std::array<const uint8_t*, kLanes> blocks{};
        for (size_t l = 0; l < kLanes; ++l)
            blocks[l] = data[l].data();
        std::array<uint32_t, kLanes> sums{};
        EXPECT_DEATH(MathHelper::checksum_lanes(kCount, blocks, masks.data(), sums),
                     "heap-buffer-overflow")
            << c.what;
    }
}
#endif

// y grows downwards, so (0, 7) is south. direction8 picks the nearest of eight: (5, 2) is east,
// but (4, 2), exactly two to one, is already south-east. direction_exact gives a straight
// direction only when the other delta is 0. In the tile case, 401 is column 1 of row 1 and 2 is
// column 2 of row 0, hence north-east.
TEST_F(HelpersTest, Directions) {
    struct Case {
        int32_t x2, y2, dir8, exact;
    };
    for (const Case c :
         {Case{5, 2, DIR_E, DIR_SE}, Case{4, 2, DIR_SE, DIR_SE}, Case{0, 0, DIR_NONE, DIR_NONE},
          Case{-1, -5, DIR_N, DIR_NW}, Case{-3, 3, DIR_SW, DIR_SW}, Case{0, 7, DIR_S, DIR_S},
          Case{-9, 0, DIR_W, DIR_W}, Case{2, -2, DIR_NE, DIR_NE}}) {
        EXPECT_EQ(math_helper.direction8(0, 0, c.x2, c.y2), c.dir8) << c.x2 << "," << c.y2;
        EXPECT_EQ(math_helper.direction, c.dir8);
        EXPECT_EQ(math_helper.direction_exact(0, 0, c.x2, c.y2), c.exact) << c.x2 << "," << c.y2;
    }
    math_helper.direction8(0, 0, 5, -2);
    EXPECT_EQ(math_helper.abs_dx, 5);
    EXPECT_EQ(math_helper.abs_dy, 2);
    // Tiles on 400-wide rows until the map view installs its table.
    EXPECT_EQ(math_helper.direction_between_tiles(401, 2), DIR_NE);
}

// Facings run clockwise from 60 for north to 75, with 64 east, 68 south and 72 west; 76 means both
// points are the same. Against a long side of 10, a short side of 2 still counts as straight, 3
// and 5 as the step between, and 8 as diagonal.
TEST_F(HelpersTest, Facing16) {
    struct Case {
        int32_t x2, y2, facing;
    };
    for (const Case c :
         {Case{10, -2, 64}, Case{10, -3, 63}, Case{10, -8, 62}, Case{0, 0, 76}, Case{-10, -2, 72},
          Case{-10, -3, 73}, Case{-10, -10, 74}, Case{-10, 2, 72}, Case{-10, 5, 71},
          Case{-10, 9, 70}, Case{10, 3, 65}, Case{10, 9, 66}, Case{-2, -10, 60}, Case{-5, -10, 75},
          Case{5, -10, 61}, Case{-5, 10, 69}, Case{5, 10, 67}, Case{0, 10, 68}}) {
        EXPECT_EQ(math_helper.facing16(0, 0, c.x2, c.y2), c.facing) << c.x2 << "," << c.y2;
    }
}

TEST_F(HelpersTest, DistancesAndPercentages) {
    // The distance is the sum of both deltas, 3 + 4, and the smaller and larger stay behind in
    // fields.
    EXPECT_EQ(math_helper.grid_distance(1, 1, 4, -3), 7);
    EXPECT_EQ(math_helper.min_delta, 3);
    EXPECT_EQ(math_helper.max_delta, 4);
    struct Case {
        int32_t x2, y2, dir, result;
    };
    // Only movement towards the given side counts: (5, 2) lies south, so north gives 0. A diagonal
    // direction gives 0 as well.
    for (const Case c :
         {Case{5, 2, DIR_N, 0}, Case{5, -2, DIR_N, 2}, Case{5, 2, DIR_E, 5}, Case{5, 2, DIR_S, 2},
          Case{-4, 2, DIR_W, 4}, Case{5, 2, DIR_W, 0}, Case{5, 2, DIR_NE, 0}}) {
        EXPECT_EQ(MathHelper::distance_along_axis(0, 0, c.x2, c.y2, c.dir), c.result);
    }
    // A zero total gives 100 instead of dividing, and fractions are cut towards zero, so -33.3
    // becomes -33. The rotation works on the low byte alone: 0x181 turns as 0x81.
    EXPECT_EQ(MathHelper::percent(7, 0), 100);
    EXPECT_EQ(MathHelper::percent(1, 3), 33);
    EXPECT_EQ(MathHelper::percent(-1, 3), -33);
    EXPECT_EQ(MathHelper::rotate_byte_left(0x81, 1), 0x03u);
    EXPECT_EQ(MathHelper::rotate_byte_left(0x81, 8), 0x81u);
    EXPECT_EQ(MathHelper::rotate_byte_left(0x181, 4), 0x18u);
}

TEST_F(HelpersTest, MemoryFillsWriteWholeUnits) {
    uint8_t buffer[12];
    std::memset(buffer, 0xEE, sizeof buffer);
    // Counts are in bytes, not units, and the low byte comes first. Byte 8 keeps its 0xEE, which
    // shows that the fill stops in time.
    MemoryOps::fill_words32(8, 0x11223344, buffer);
    EXPECT_EQ(buffer[0], 0x44);
    EXPECT_EQ(buffer[7], 0x11);
    EXPECT_EQ(buffer[8], 0xEE);
    MemoryOps::fill_words16(4, 0xA1B2, buffer + 8);
    EXPECT_EQ(buffer[8], 0xB2);
    EXPECT_EQ(buffer[11], 0xA1);
    MemoryOps::fill_bytes(3, 7, buffer);
    EXPECT_EQ(buffer[2], 7);
    EXPECT_EQ(buffer[3], 0x11);
    uint8_t copy[3] = {};
    MemoryOps::copy_3_bytes(buffer + 6, copy);
    EXPECT_EQ(copy[0], 0x22);
    EXPECT_EQ(copy[2], 0xB2);
}

TEST_F(HelpersTest, ContainsWholeWordLeavesTheCallersStrings) {
    struct Case {
        const char* text;
        bool found;
    };
    // Case is ignored, and the match must start and end at a word boundary: "joanna" and "annabel"
    // fail. A full stop or a 2 may follow the word, a 0 may not.
    for (const Case c :
         {Case{"anna maria", true}, Case{"maria anna2", true}, Case{"annabel", false},
          Case{"maria anna0", false}, Case{"Anna", true}, Case{"annb", false}, Case{"anna.", true},
          Case{"ann", false}, Case{"maria  anna", true}, Case{"joanna", false}}) {
        char text[32];
        std::strcpy(text, c.text);
        char word[] = "ANNA";
        EXPECT_EQ(contains_word(text, word), c.found) << c.text;
        EXPECT_STREQ(text, c.text);
        EXPECT_STREQ(word, "ANNA");
    }
    EXPECT_FALSE(contains_word("a b", ""));
}

TEST_F(HelpersTest, ExtensionsAreReplacedAndStrippedWithTerminators) {
    char out[32];
    replace_extension("map01.sav", out, "sco");
    EXPECT_STREQ(out, "map01.sco");
    replace_extension("readme", out, "sco");
    EXPECT_STREQ(out, "readme.sco");
    // Old characters are left in the buffer on purpose, so a missing terminator shows: "plain"
    // written over "castle" without one would read "plaine".
    std::memset(out, 'x', sizeof out);
    strip_extension("castle.map", out);
    EXPECT_STREQ(out, "castle");
    strip_extension("plain", out);
    EXPECT_STREQ(out, "plain");
}

TEST_F(HelpersTest, EveryByteSurvivesARoundTripInBothCodePages) {
    for (int32_t page : {1252, 1250}) {
        text_resources.code_page = page;
        char narrow[256];
        char16_t wide[257];
        // Bytes 1 to 255 fill the string. Zero would end it, so it is left to the single-character
        // loop below, which covers all 256 values.
        for (int i = 0; i < 255; ++i)
            narrow[i] = char(i + 1);
        narrow[255] = 0;
        CodePage::to_wide_string(wide, narrow);
        char back[256];
        CodePage::to_narrow_string(back, wide);
        EXPECT_EQ(std::memcmp(back, narrow, 256), 0) << page;
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(CodePage::narrow_char(CodePage::widen_char(uint8_t(b))), b) << page;
    }
    // The same byte 0xA3 is a pound sign in 1252 but a barred L in 1250. Since 1252 has no place
    // for that letter, narrowing it gives a question mark.
    EXPECT_EQ(CodePage::widen_char_in(1252, 0x80), u'\u20AC');
    EXPECT_EQ(CodePage::widen_char_in(1250, 0xA3), u'\u0141');
    EXPECT_EQ(CodePage::widen_char_in(1252, 0xA3), u'\u00A3');
    EXPECT_EQ(CodePage::narrow_char_in(1252, u'\u0141'), '?');
    char16_t wide[4];
    // The count limits the characters taken, and a terminator follows them: two of "abc" leave 0
    // at index 2.
    CodePage::to_wide(wide, "abc", 2);
    EXPECT_EQ(wide[1], u'b');
    EXPECT_EQ(wide[2], 0);
}
