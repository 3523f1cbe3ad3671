/*
 * Checks the compressor and its reader from two sides. StreamBuilder writes compressed streams bit
 * by bit, so explode is held to the format itself and not just to what implode happens to write;
 * round_trip then sends implode's output back through explode. Both ways go through expand, which
 * cuts the output to the bytes produced and can hand back the error. The random inputs use fixed
 * seeds, so a failure can be repeated.
 */
#include "platform/implode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Builds streams bit by bit from the format's own description, independent of our compressor.
class StreamBuilder {
public:
    // used_ starts at 8, meaning a full byte, so the first bit opens a new byte and leaves the two
    // header bytes alone.
    StreamBuilder(uint8_t mode, uint8_t dictionary_bits) : bytes_{mode, dictionary_bits} {}
    // Writes the lowest bit first: plain(3, 4) puts down 1, 1, 0, 0.
    void plain(uint32_t value, int n) {
        for (int i = 0; i < n; ++i)
            bit((value >> i) & 1);
    }
    // A prefix code as written in the format notes: stream bits, first bit first.
    void code(const char* bits) {
        for (const char* c = bits; *c; ++c)
            bit(*c == '1');
    }
    void literal(uint8_t byte) {
        bit(0);
        plain(byte, 8);
    }
    // The end mark is a copy of length 264 + 255 = 519, with no distance after it.
    void end() {
        bit(1);
        code("0000000");  // length symbol 15
        plain(255, 8);
    }
    Bytes done() const { return bytes_; }

private:
    void bit(bool b) {
        if (used_ == 8) {
            bytes_.push_back(0);
            used_ = 0;
        }
        if (b) bytes_.back() |= uint8_t(1u << used_);
        ++used_;
    }
    Bytes bytes_;
    int used_ = 8;
};

// capacity is all the room explode gets. Callers that only compare bytes can leave error null.
Bytes expand(const Bytes& stream, size_t capacity, platform::ExplodeError* error = nullptr) {
    Bytes out(capacity);
    auto r = platform::explode(stream, out);
    if (error) *error = r.error;
    out.resize(r.produced);
    return out;
}

// The way back gets room for exactly raw.size() bytes, so a stream that expands to even one byte
// more ends in an error.
Bytes round_trip(const Bytes& raw, size_t* packed_size = nullptr) {
    Bytes packed(platform::implode_bound(raw.size()));
    size_t n = platform::implode(raw, packed);
    EXPECT_GT(n, 0u);
    packed.resize(n);
    if (packed_size) *packed_size = n;
    platform::ExplodeError error;
    Bytes back = expand(packed, raw.size(), &error);
    EXPECT_EQ(error, platform::ExplodeError::none);
    return back;
}

// Expands to 13 bytes, so the capacity of 12 used further down is one too few.
const Bytes kVector = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f};

}  // namespace

TEST(Crc32, StandardCheckValueAndRunningForm) {
    Bytes digits = bytes_of("123456789");
    EXPECT_EQ(platform::crc32(digits), 0xCBF43926u);
    // The running form starts from all ones and is inverted at the end, so no input at all gives
    // ~0xFFFFFFFF = 0.
    EXPECT_EQ(platform::crc32({}), 0u);
    // Fed in pieces of every split the running CRC gives the same answer.
    for (size_t split = 0; split <= digits.size(); ++split) {
        uint32_t c = platform::crc32_update(0xFFFFFFFFu, std::span(digits).first(split));
        c = platform::crc32_update(c, std::span(digits).subspan(split));
        EXPECT_EQ(~c, 0xCBF43926u) << split;
    }
}

TEST(Explode, FormatTestVector) {
    platform::ExplodeError error;
    EXPECT_EQ(expand(kVector, 100, &error), bytes_of("AIAIAIAIAIAIA"));
    EXPECT_EQ(error, platform::ExplodeError::none);
}

TEST(Explode, EveryDictionarySizeReadsItsOwnDistanceBits) {
    // "ABCD", then a copy of 3 from distance 4 (symbol 0, low bits 3), then a length-2 copy from
    // distance 2 (always two low bits): ABCD ABC BC.
    for (uint8_t bits : {4, 5, 6}) {
        StreamBuilder s(0, bits);
        for (char c : std::string("ABCD"))
            s.literal(uint8_t(c));
        s.plain(1, 1);
        s.code("11");  // length symbol 0: length 3
        s.code("11");  // distance symbol 0
        // Distances are stored less one: 3 stands for 4 here, and the 1 further down stands for 2.
        s.plain(3, bits);
        s.plain(1, 1);
        s.code("101");  // length symbol 1: length 2
        s.code("11");
        s.plain(1, 2);
        s.end();
        EXPECT_EQ(expand(s.done(), 64), bytes_of("ABCDABCBC")) << int(bits);
    }
}

TEST(Explode, FarCopyAtTheDictionaryEdge) {
    // 4,096 literals, then a copy of 4 from distance 4,096 (distance symbol 63, low bits 63).
    StreamBuilder s(0, 6);
    Bytes expected;
    for (int i = 0; i < 4096; ++i) {
        s.literal(uint8_t(i * 7));
        expected.push_back(uint8_t(i * 7));
    }
    s.plain(1, 1);
    s.code("100");       // length symbol 2: length 4
    // 63 x 64 + 63 + 1 = 4,096 reaches back to the very first byte, so the copy repeats 0, 7, 14,
    // 21.
    s.code("00000000");  // distance symbol 63 (the last 8-bit code)
    s.plain(63, 6);
    s.end();
    for (int i = 0; i < 4; ++i)
        expected.push_back(expected[size_t(i)]);
    EXPECT_EQ(expand(s.done(), 5000), expected);
}

TEST(Explode, DamagedStreamsAreRefused) {
    using E = platform::ExplodeError;
    struct Case {
        const char* what;
        Bytes stream;
        size_t capacity;
        E error;
    };
    StreamBuilder early(0, 4);  // a copy before any byte exists
    early.plain(1, 1);
    early.code("11");
    early.code("11");
    early.plain(0, 4);
    early.end();
    std::vector<Case> cases = {
        {"empty", {}, 16, E::bad_header},
        {"one byte", {0x00}, 16, E::bad_header},
        {"ascii mode", {0x01, 0x04, 0x00}, 16, E::ascii_mode},
        {"unknown mode", {0x02, 0x04, 0x00}, 16, E::bad_header},
        {"dictionary 3", {0x00, 0x03, 0x00}, 16, E::bad_header},
        {"dictionary 7", {0x00, 0x07, 0x00}, 16, E::bad_header},
        {"no end code", {0x00, 0x04}, 16, E::truncated},
        {"copy before start", early.done(), 16, E::bad_distance},
        {"output too small", kVector, 12, E::overflow},
        {"literal too small", kVector, 1, E::overflow},
    };
    // Starts at 3 because a bare two-byte header is a case above. A capacity of 64 leaves room to
    // spare, so only the missing bits can stop the reader.
    for (size_t cut = 3; cut < kVector.size(); ++cut) {
        cases.push_back(
            {"cut", Bytes(kVector.begin(), kVector.begin() + long(cut)), 64, E::truncated});
    }
    for (const Case& c : cases) {
        platform::ExplodeError error;
        Bytes out = expand(c.stream, c.capacity, &error);
        EXPECT_EQ(error, c.error) << c.what << " " << c.stream.size();
        // expand sizes out by the count explode reports, so a count beyond the buffer would show
        // here.
        EXPECT_LE(out.size(), c.capacity);
    }
}

TEST(Implode, RoundTrips) {
    std::mt19937 rng(7);
    Bytes noise(100000);
    for (auto& b : noise)
        b = uint8_t(rng());
    Bytes text;
    while (text.size() < 50000) {
        for (char c : std::string("the keep, the granary, the keep and the stockpile; "))
            text.push_back(uint8_t(c));
        text.push_back(uint8_t(rng() % 4));
    }
    Bytes pairs;  // two-byte repeats close by, each followed by noise: length-2 copies
    for (int i = 0; i < 3000; ++i) {
        uint8_t k = uint8_t(rng() % 8);
        pairs.push_back(uint8_t('a' + k));
        pairs.push_back(uint8_t('A' + k));
        pairs.push_back(uint8_t(rng()));
    }
    struct Case {
        const char* what;
        Bytes raw;
        // Packed size over raw size. Noise may cost 9 bits a byte, one flag and eight data bits,
        // plus a little for the header and end mark; 1e9 sets no real limit on tiny inputs.
        double max_ratio;
    };
    std::vector<Case> cases = {
        {"empty", {}, 1e9},
        {"one byte", {0x5A}, 1e9},
        {"two equal bytes", {7, 7}, 1e9},
        {"noise", noise, 9.0 / 8 + 0.01},
        {"text", text, 0.2},
        {"pairs", pairs, 0.95},
        {"zeros over many windows", Bytes(20000, 0), 0.01},
    };
    for (const Case& c : cases) {
        size_t packed = 0;
        EXPECT_EQ(round_trip(c.raw, &packed), c.raw) << c.what;
        // An empty input has no ratio: its size would be the divisor.
        if (!c.raw.empty()) {
            EXPECT_LE(double(packed) / double(c.raw.size()), c.max_ratio) << c.what;
        }
    }
}

TEST(Implode, LargeTableOfMostlyZeros) {
    // A record table of 10,000 rows of 1,168 bytes with a few hundred live rows.
    Bytes table(11680000, 0);
    std::mt19937 rng(3);
    for (int row = 0; row < 300; ++row) {
        // The same row can come up twice, so at most 300 are live. The last write in a row is at
        // 199 x 5 = 995, inside its 1,168 bytes.
        size_t base = size_t(rng() % 10000) * 1168;
        for (size_t i = 0; i < 200; ++i)
            table[base + i * 5] = uint8_t(rng());
    }
    size_t packed = 0;
    EXPECT_TRUE(round_trip(table, &packed) == table);
    EXPECT_LT(packed, table.size() / 20);
}

TEST(Implode, TooSmallDestinationFailsButTheBoundAlwaysFits) {
    std::mt19937 rng(11);
    Bytes noise(5000);
    for (auto& b : noise)
        b = uint8_t(rng());
    Bytes out(noise.size());
    // Noise does not shrink: at 9 bits a byte, 5,000 bytes take about 5,625, so a buffer of the
    // raw size is too small and 0 reports the failure.
    EXPECT_EQ(platform::implode(noise, out), 0u);
    out.resize(platform::implode_bound(noise.size()));
    EXPECT_GT(platform::implode(noise, out), noise.size());
    // The smallest stream takes 4 bytes: two of header and 1 + 7 + 8 = 16 bits of end mark.
    EXPECT_EQ(platform::implode({}, std::span<uint8_t>(out).first(3)), 0u);
    EXPECT_EQ(platform::implode({}, std::span<uint8_t>(out).first(4)), 4u);
}
