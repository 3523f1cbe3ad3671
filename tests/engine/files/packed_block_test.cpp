/*
 * Checks two block formats by packing, unpacking and then damaging blocks. The compressor writes a
 * 12-byte header with the raw size, stream size and a checksum, then the stream; a refused block
 * gives -1 and leaves the reason in last_error. The run-length format has an 8-byte header with
 * the block's total size and its raw size, then records of runs and literals. For both, the caller
 * supplies the output buffer, sized by a bound function when packing and trimmed to the returned
 * size afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/files/compressor.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The standard fixes the output of mt19937 for a given seed, so each run tests the same bytes.
Bytes noise(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = uint8_t(rng());
    return b;
}

Bytes pack(const Bytes& raw) {
    Bytes block(Compressor::packed_bound(raw.size()));
    int32_t n = compressor.compress(raw, block);
    EXPECT_GT(n, 0);
    block.resize(size_t(n));
    return block;
}

int32_t field(const Bytes& b, size_t offset) {
    int32_t v;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

// Even an empty input gives 8 bytes, the header alone, so a smaller result means that packing
// failed.
Bytes rle(const Bytes& raw) {
    Bytes out(rle_bound(raw.size()));
    int32_t n = pack_rle(raw, out);
    EXPECT_GE(n, 8);
    out.resize(size_t(n));
    return out;
}

// No three equal neighbours anywhere.
Bytes without_triples(size_t n) {
    // Values come in pairs, 0, 0, 1, 1 up to 250, 250, and then 0, 0 again, so no value stands
    // three times in a row.
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i / 2 % 251);
    return b;
}

}  // namespace

TEST(PackedBlock, HeaderAndRoundTrip) {
    Bytes zeros(1000, 0);
    Bytes block = pack(zeros);
    EXPECT_EQ(field(block, 0), 1000);
    // The second field counts only the stream, without the 12 bytes of the header.
    EXPECT_EQ(field(block, 4) + 12, int32_t(block.size()));
    Bytes back(1000, 0xEE);
    EXPECT_EQ(compressor.decompress(block, back), 1000);
    EXPECT_EQ(back, zeros);

    Bytes empty_block = pack({});
    EXPECT_EQ(field(empty_block, 0), 0);
    EXPECT_EQ(compressor.decompress(empty_block, {}), 0);
}

TEST(PackedBlock, IncompressibleDataStaysAValidBlock) {
    // Such a block is larger than its raw bytes; it must still be whole and expandable.
    for (size_t n : {1u, 2u, 64u, 5000u}) {
        Bytes raw = noise(n, uint32_t(n));
        Bytes block = pack(raw);
        EXPECT_EQ(field(block, 0), int32_t(n));
        Bytes back(n);
        EXPECT_EQ(compressor.decompress(block, back), int32_t(n)) << n;
        EXPECT_EQ(back, raw);
    }
    // 100 bytes of noise need more than 100 bytes packed. Lack of room gives 0 here, whereas
    // pack_rle gives -1.
    Bytes small(100);
    EXPECT_EQ(compressor.compress(noise(100, 1), small), 0);
    EXPECT_EQ(compressor.last_error, BlockError::no_room);
}

TEST(PackedBlock, DamagedBlocksAreRefused) {
    Bytes raw = noise(3000, 5);
    for (size_t i = 0; i < 1000; ++i)
        raw[i] = 0;
    const Bytes good = pack(raw);
    struct Case {
        const char* what;
        Bytes block;
        size_t room;
        BlockError error;
    };
    std::vector<Case> cases;
    auto damaged = [&](const char* what, size_t room, BlockError error, auto change) {
        Bytes b = good;
        change(b);
        cases.push_back({what, b, room, error});
    };
    damaged("crc altered", 3000, BlockError::crc_mismatch, [](Bytes& b) { b[8] ^= 1; });
    damaged("stream byte altered", 3000, BlockError::crc_mismatch, [](Bytes& b) { b[40] ^= 0x10; });
    damaged("raw size above room", 2999, BlockError::too_large, [](Bytes&) {});
    // 3000 is 0x0BB8, so this turns the raw size into 0x7FB8 = 32696, more than the room of 3000.
    damaged("claims more raw bytes", 3000, BlockError::too_large, [](Bytes& b) { b[1] = 0x7F; });
    // The header now says 2999 while the stream still expands to 3000 bytes.
    damaged("claims fewer raw bytes", 3000, BlockError::bad_stream, [](Bytes& b) { b[0] -= 1; });
    damaged("negative raw size", 3000, BlockError::bad_header, [](Bytes& b) { b[3] = 0x80; });
    damaged("packed size past the block", 3000, BlockError::bad_header,
            [](Bytes& b) { b[4] += 1; });
    damaged("stream cut short", 3000, BlockError::bad_stream, [](Bytes& b) {
        // The size field shrinks along with the block, so the header still agrees with the block's
        // length and only the stream itself is incomplete.
        int32_t packed = field(b, 4) - 20;
        std::memcpy(b.data() + 4, &packed, 4);
        b.resize(b.size() - 20);
    });
    // One byte less than a whole header.
    damaged("header cut", 3000, BlockError::bad_header, [](Bytes& b) { b.resize(11); });
    for (const Case& c : cases) {
        Bytes out(c.room, 0xAB);
        EXPECT_EQ(compressor.decompress(c.block, out), -1) << c.what;
        EXPECT_EQ(compressor.last_error, c.error) << c.what;
    }
}

TEST(RunLength, PackingExamples) {
    struct Case {
        const char* what;
        Bytes raw;
        Bytes expected;  // the whole block, when given
        size_t packed_size;
    };
    // Each record starts with a little-endian 16-bit word: the low 15 bits hold the length minus
    // 1, and the top bit marks a literal. A run needs three equal bytes, so 4, 4, 5 is one
    // literal. A record covers at most 32,767 bytes, so 40,000 zeros become runs of 0x7FFE + 1 =
    // 32,767 and 0x1C40 + 1 = 7,233.
    std::vector<Case> cases = {
        {"nothing", {}, {8, 0, 0, 0, 0, 0, 0, 0}, 8},
        {"three equal", {9, 9, 9}, {11, 0, 0, 0, 3, 0, 0, 0, 2, 0, 9}, 11},
        {"two equal then another", {4, 4, 5}, {13, 0, 0, 0, 3, 0, 0, 0, 2, 0x80, 4, 4, 5}, 13},
        {"two then four",
         {1, 1, 2, 2, 2, 2},
         {15, 0, 0, 0, 6, 0, 0, 0, 1, 0x80, 1, 1, 3, 0, 2},
         15},
        {"40,000 zeros",
         Bytes(40000, 0),
         {14, 0, 0, 0, 0x40, 0x9C, 0, 0, 0xFE, 0x7F, 0, 0x40, 0x1C, 0},
         14},
        {"70,000 without triples", without_triples(70000), {}, 70000 + 6 + 8},
    };
    for (const Case& c : cases) {
        Bytes block = rle(c.raw);
        EXPECT_EQ(block.size(), c.packed_size) << c.what;
        if (!c.expected.empty()) {
            EXPECT_EQ(block, c.expected) << c.what;
        }
        // Five bytes more than needed, so the returned count has to come from the block and not
        // from the room.
        Bytes back(c.raw.size() + 5, 0xCC);
        EXPECT_EQ(unpack_rle(block, back), int32_t(c.raw.size())) << c.what;
        back.resize(c.raw.size());
        EXPECT_EQ(back, c.raw) << c.what;
    }
    // The literals of the long case are 32,767, 32,767 and 4,466 bytes.
    Bytes block = rle(without_triples(70000));
    EXPECT_EQ(block[8] | block[9] << 8, 0x8000 | 32766);
    // The second record starts after the header (8), the first word (2) and its 32,767 bytes.
    size_t second = 8 + 2 + 32767;
    EXPECT_EQ(block[second] | block[second + 1] << 8, 0x8000 | 32766);
    size_t third = second + 2 + 32767;
    EXPECT_EQ(block[third] | block[third + 1] << 8, 0x8000 | 4465);
}

TEST(RunLength, WorstCaseFitsTheBound) {
    Bytes raw;
    for (int i = 0; i < 4000; ++i)
        raw.insert(raw.end(), {uint8_t(i), 7, 7, 7});
    Bytes block = rle(raw);
    EXPECT_LE(block.size(), rle_bound(raw.size()));
    // Where the leading byte is itself 7, it joins the runs around it, so this block is smaller
    // than the bound. One byte less than the bound is still refused: pack_rle asks for the full
    // bound, not just what this input would take.
    Bytes small(rle_bound(raw.size()) - 1);
    EXPECT_EQ(pack_rle(raw, small), -1);
}

// The bound is the true worst case: every payload of up to nine bytes over three values fits it,
// some meet it exactly, and a lone byte before each run of three meets it at any length.
TEST(RunLength, BoundIsTheWorstCase) {
    for (size_t n = 0; n <= 9; ++n) {
        size_t worst = 0, count = 1;
        for (size_t i = 0; i < n; ++i)
            count *= 3;
        // The base-3 digits of code are the payload, lowest first: with n = 3, code 5 gives 2, 1,
        // 0. Nine bytes make 19,683 payloads.
        for (size_t code = 0; code < count; ++code) {
            Bytes raw;
            for (size_t i = 0, c = code; i < n; ++i, c /= 3)
                raw.push_back(uint8_t(c % 3));
            worst = std::max(worst, rle(raw).size());
        }
        EXPECT_EQ(worst, rle_bound(n)) << n;
    }
    Bytes raw;
    // The leading byte runs from 8 to 207 and so never joins the 7s. Every 4 raw bytes take 3 for
    // a literal and 3 for a run: 25,648 groups * 6 + 8 = 153,896.
    while (raw.size() < 102592)
        raw.insert(raw.end(), {uint8_t(raw.size() / 4 % 200 + 8), 7, 7, 7});
    EXPECT_EQ(rle(raw).size(), rle_bound(raw.size()));
    EXPECT_EQ(rle_bound(102592), 153896u);
}

TEST(RunLength, DamagedBlocksAreRefused) {
    Bytes raw = {1, 1, 1, 1, 2, 3, 4};  // run of 4, literal of 3
    const Bytes good = rle(raw);
    ASSERT_EQ(good.size(), 8u + 3 + 5);
    struct Case {
        const char* what;
        Bytes block;
        size_t room;
    };
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    // In the good block, byte 4 starts the raw size of 7, byte 8 the run's word and byte 11 the
    // literal's word. Setting byte 8 to 10 makes a run of 11; the room of 64 would hold it, so it
    // is the raw size that refuses it. A raw size of 9 fails because the records give only 7
    // bytes.
    std::vector<Case> cases = {
        {"short header", Bytes(good.begin(), good.begin() + 7), 16},
        {"raw size above room", good, 6},
        {"negative raw size", with([](Bytes& b) { b[7] = 0x80; }), 16},
        {"run past raw size", with([](Bytes& b) { b[8] = 10; }), 64},
        {"literal past raw size", with([](Bytes& b) { b[11] = 5; }), 64},
        {"records end early", Bytes(good.begin(), good.end() - 1), 16},
        {"raw size beyond records", with([](Bytes& b) { b[4] = 9; }), 16},
        {"run without its byte", Bytes(good.begin(), good.begin() + 10), 16},
    };
    for (const Case& c : cases) {
        Bytes out(c.room, 0);
        EXPECT_EQ(unpack_rle(c.block, out), -1) << c.what;
    }
}
