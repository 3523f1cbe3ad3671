/*
 * Checks the animated cursor reader against files built in memory, most of them from three small
 * frames whose pixels tell which frame they are. read_ani turns a file into frames and a list of
 * steps, each step naming a frame and its time in milliseconds. For the refusals, copies of one
 * good file are cut or overwritten at offsets counted from its chunk tags, so those offsets depend
 * on the layout the generator writes. A still cursor spelled out byte by byte goes through
 * read_cursor_image.
 */
#include "engine/input/ani_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/datagen/cursor_files.h"

namespace {

// Alpha is the top byte. The red and blue parts differ, so swapped channels would fail the
// comparison.
constexpr uint32_t kRed = 0xFFD02020;

// A small cursor whose pixels say which frame it is: the top-left pixel is red and the pixel at
// (frame, 1) white; everything else is see-through.
std::vector<uint8_t> marked_frame(int frame, int side = 8) {
    std::vector<uint32_t> px(size_t(side * side), 0);
    px[0] = kRed;
    // Column frame of row 1, so frame must stay below side: at side 8, frame 2 lands on index 10.
    px[size_t(side + frame)] = 0xFFFFFFFF;
    return datagen::cur_bytes(px, side, side, 3, 2);
}

datagen::AniParts three_frames() {
    datagen::AniParts p;
    for (int f = 0; f < 3; ++f)
        p.frames.push_back(marked_frame(f));
    // In sixtieths of a second: 6 makes each step 100 ms unless a rate list is given.
    p.rate = 6;
    return p;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // There is no bounds check: at + 3 must lie inside b.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

void put_le32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + size_t(k)] = uint8_t(v >> (8 * k));
}

// Tries each byte offset instead of walking the chunks and gives the first match, so "icon" finds
// the first frame. The result is the tag's own offset; b.size() means not found.
size_t find_tag(const std::vector<uint8_t>& b, const char* tag) {
    for (size_t i = 0; i + 4 <= b.size(); ++i)
        if (std::equal(tag, tag + 4, b.begin() + long(i))) return i;
    return b.size();
}

}  // namespace

// Every stand-in cursor that the data generator writes reads back whole: its frames, hot spot,
// transparency and steps with their rates.
TEST(AniFile, ReadsEveryStandInCursor) {
    for (const datagen::CursorSpec& spec : datagen::cursor_list()) {
        SCOPED_TRACE(spec.name);
        AniCursor ani;
        ASSERT_EQ(read_ani(datagen::ani_bytes(spec), ani), AniError::none);
        ASSERT_EQ(ani.frames.size(), 4u);
        const size_t steps = spec.sequence.empty() ? 4 : spec.sequence.size();
        ASSERT_EQ(ani.steps.size(), steps);
        for (const platform::CursorFrame& f : ani.frames) {
            EXPECT_EQ(f.width, 32);
            EXPECT_EQ(f.height, 32);
            EXPECT_EQ(f.hot_x, spec.hot_x);
            EXPECT_EQ(f.hot_y, spec.hot_y);
            size_t clear = 0, opaque = 0;
            // A half see-through pixel adds 0 to opaque, so the sum falls short of the pixel count
            // and the check below fails.
            for (uint32_t p : f.pixels)
                (p == 0 ? clear : opaque) += (p == 0 || p >> 24 == 0xFF);
            EXPECT_EQ(clear + opaque, f.pixels.size()) << "every pixel see-through or opaque";
            EXPECT_GT(clear, 0u);
            EXPECT_GT(opaque, 0u);
        }
        for (size_t s = 0; s < steps; ++s) {
            // A rate list has one entry per step, not per frame. The division drops the fraction:
            // 1 sixtieth gives 16 ms.
            const uint32_t jiffies = spec.rates.empty() ? spec.rate : spec.rates[s];
            EXPECT_EQ(ani.steps[s].duration_ms, jiffies * 1000 / 60);
            EXPECT_EQ(ani.steps[s].frame,
                      spec.sequence.empty() ? int32_t(s) : int32_t(spec.sequence[s]));
        }
    }
}

TEST(AniFile, FramesKeepTheirPixelsAndOrder) {
    AniCursor ani;
    ASSERT_EQ(read_ani(datagen::ani_file_bytes(three_frames()), ani), AniError::none);
    ASSERT_EQ(ani.frames.size(), 3u);
    for (int f = 0; f < 3; ++f) {
        const auto& px = ani.frames[size_t(f)].pixels;
        EXPECT_EQ(px[0], kRed);  // rows come out top first although stored bottom first
        EXPECT_EQ(px[size_t(8 + f)], 0xFFFFFFFFu);
        EXPECT_EQ(px[1], 0u);
    }
}

// Rates and sequences: the file's own step list wins over the frame order, and a zero rate is
// taken as one sixtieth so that the animation never spins.
TEST(AniFile, StepsFollowRateAndSequenceChunks) {
    // rates and sequence go into the file; frames and ms must come out, one entry per step. In the
    // last case rate 0 counts as 1, so 1000 / 60 = 16 ms.
    struct Case {
        std::vector<uint32_t> rates, sequence;
        std::vector<int32_t> frames;
        std::vector<uint32_t> ms;
    };
    const Case cases[] = {
        {{}, {}, {0, 1, 2}, {100, 100, 100}},
        {{3, 12, 60}, {}, {0, 1, 2}, {50, 200, 1000}},
        {{}, {2, 0, 2, 1}, {2, 0, 2, 1}, {100, 100, 100, 100}},
        {{0, 6}, {1, 1}, {1, 1}, {16, 100}},
    };
    for (const Case& c : cases) {
        datagen::AniParts p = three_frames();
        p.rates = c.rates;
        p.sequence = c.sequence;
        AniCursor ani;
        ASSERT_EQ(read_ani(datagen::ani_file_bytes(p), ani), AniError::none);
        ASSERT_EQ(ani.steps.size(), c.frames.size());
        for (size_t s = 0; s < c.frames.size(); ++s) {
            EXPECT_EQ(ani.steps[s].frame, c.frames[s]);
            EXPECT_EQ(ani.steps[s].duration_ms, c.ms[s]);
        }
    }
}

// Damaged files are refused with their reason and leave nothing behind.
TEST(AniFile, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = datagen::ani_file_bytes(three_frames());
    // Both offsets stay right for each damaged copy, since the cases overwrite in place or cut the
    // end and insert nothing.
    const size_t anih = find_tag(good, "anih");
    const size_t first_icon = find_tag(good, "icon");
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>& b, size_t anih, size_t icon);
        AniError expected;
    };
    // Chunk data begins 8 bytes after the tag. In anih, + 12 is the frame count, + 16 the step
    // count and + 40 the flags. A frame's data opens with a 22-byte directory, whose image offset
    // is at 18; the bitmap header after it has its width at 4 and its compression at 16. Cutting
    // at i + 40 leaves 32 data bytes, which ends inside the bitmap header.
    const Case cases[] = {
        {"empty", [](auto& b, size_t, size_t) { b.clear(); }, AniError::not_animated},
        {"not ACON", [](auto& b, size_t, size_t) { b[8] = 'X'; }, AniError::not_animated},
        {"cut inside a frame", [](auto& b, size_t, size_t i) { b.resize(i + 40); },
         AniError::truncated},
        {"no frames", [](auto& b, size_t a, size_t) { put_le32(b, a + 12, 0); },
         AniError::bad_header},
        {"too many frames", [](auto& b, size_t a, size_t) { put_le32(b, a + 12, 4); },
         AniError::frame_count},
        {"steps without a sequence differ from frames",
         [](auto& b, size_t a, size_t) { put_le32(b, a + 16, 5); }, AniError::bad_sequence},
        {"frames not icons", [](auto& b, size_t a, size_t) { put_le32(b, a + 40, 0); },
         AniError::bad_header},
        {"frame is a PNG",
         [](auto& b, size_t, size_t i) {
             // The stored offset counts from the start of the cursor data, so i + 8 is added again
             // to index b.
             const size_t image = i + 8 + le32(b, i + 8 + 18);
             b[image] = 0x89, b[image + 1] = 'P', b[image + 2] = 'N', b[image + 3] = 'G';
         },
         AniError::unsupported},
        {"frame wider than the bounds",
         [](auto& b, size_t, size_t i) { put_le32(b, i + 8 + 22 + 4, 100000); },
         AniError::bad_frame},
        {"frame image past its chunk",
         [](auto& b, size_t, size_t i) { put_le32(b, i + 8 + 18, 0x7FFFFFF0); },
         AniError::bad_frame},
        {"compressed frame", [](auto& b, size_t, size_t i) { put_le32(b, i + 8 + 22 + 16, 1); },
         AniError::unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes, anih, first_icon);
        AniCursor ani;
        // A leftover frame goes in first, so the empty check below proves that a failed read
        // clears it.
        ani.frames.resize(1);
        EXPECT_EQ(read_ani(bytes, ani), c.expected);
        EXPECT_TRUE(ani.frames.empty());
        EXPECT_TRUE(ani.steps.empty());
    }
}

TEST(AniFile, SequenceNamingAMissingFrameIsRefused) {
    datagen::AniParts p = three_frames();
    // Frames are numbered 0 to 2, so 3 is the first index without one.
    p.sequence = {0, 3};
    AniCursor ani;
    EXPECT_EQ(read_ani(datagen::ani_file_bytes(p), ani), AniError::bad_sequence);
    p.sequence = {0, 1};
    p.rates = {6};  // fewer rates than steps
    EXPECT_EQ(read_ani(datagen::ani_file_bytes(p), ani), AniError::bad_sequence);
}

// Every prefix of a good file is refused cleanly (the sanitizers watch the reads).
TEST(AniFile, EveryTruncationIsRefused) {
    const std::vector<uint8_t> good = datagen::ani_file_bytes(three_frames());
    for (size_t n = 0; n < good.size(); ++n) {
        AniCursor ani;
        EXPECT_NE(read_ani(std::span(good.data(), n), ani), AniError::none) << n;
    }
}

// Paletted pictures with a mask, as older cursor files hold them.
TEST(AniFile, ReadsPalettedCursorWithMask) {
    // A 1-bit 8 x 2 cursor: palette black and white; row 0 alternates, row 1 is masked out.
    std::vector<uint8_t> b = {0, 0, 2, 0, 1, 0, 8, 2, 0, 0, 4, 0, 1, 0};
    // Header, two palette entries, two colour rows and two mask rows. Eight 1-bit pixels fill 1
    // byte, padded to 4, so the sum is 64.
    const uint32_t image_bytes = 40 + 8 + 2 * 4 + 2 * 4;
    for (uint32_t v : {image_bytes, 22u})
        b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), 0, 0});
    // The height is 4 for a 2-row picture because it counts colour and mask rows together. The
    // fourth word holds 1 plane in its low half and 1 bit per pixel in its high half.
    const uint32_t header[] = {40, 8, 4, 1 | 1u << 16, 0, 0, 0, 0, 2, 0};
    for (uint32_t v : header)
        b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    b.insert(b.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0});  // black, white
    // 0xAA is 10101010 with the leftmost pixel in the top bit, so even columns of the top row take
    // entry 1, white.
    b.insert(b.end(), {0xFF, 0, 0, 0, 0xAA, 0, 0, 0});     // colour rows, bottom first
    b.insert(b.end(), {0xFF, 0, 0, 0, 0x00, 0, 0, 0});     // mask rows: bottom row all clear
    platform::CursorFrame f;
    ASSERT_EQ(read_cursor_image(b, f), AniError::none);
    ASSERT_EQ(f.width, 8);
    ASSERT_EQ(f.height, 2);
    EXPECT_EQ(f.hot_x, 4);
    EXPECT_EQ(f.hot_y, 1);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(f.pixels[size_t(x)], x % 2 == 0 ? 0xFFFFFFFFu : 0xFF000000u) << x;
        // The colour bits of row 1 say white, yet the mask wins.
        EXPECT_EQ(f.pixels[size_t(8 + x)], 0u) << x;
    }
}
