/*
 * Computes CRC-32 and converts data to and from the imploded format: two header bytes, then
 * literals and copies from earlier output, written as prefix codes from the lowest bit up. The
 * code tables are built at compile time from the code lengths alone, and both directions share
 * them, so a change to one table changes reader and writer together. explode reads through
 * BitReader and checks each step against the input and the destination. implode finds repeats with
 * MatchFinder, decides between literal and copy one byte late, and writes through BitWriter. No
 * state is kept between calls.
 */
#include "platform/implode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// ---- CRC-32, sliced eight bytes at a time -------------------------------------------------

using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// Table 0 is the usual bytewise table. Entry i of table s is the effect of byte i followed by s
// zero bytes, which lets crc32_update look up eight bytes independently and combine them with XOR.
constexpr CrcTables make_crc_tables() {
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        for (size_t s = 1; s < 8; ++s)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
    return t;
}

constexpr CrcTables kCrc = make_crc_tables();

// ---- The fixed prefix codes ---------------------------------------------------------------

constexpr int kEndLength = 519;
// One below the end marker: symbol 15 with all eight extra bits set would be 264 + 255 = 519,
// which ends the stream instead of copying.
constexpr int kMaxCopy = 518;
// A copy length is its symbol's base plus the value of its extra bits: symbol 9 has base 12 and
// two extra bits, so it covers 12 to 15. Symbol 0 is length 3, which gets the shortest code.
constexpr std::array<uint16_t, 16> kLengthBase = {3,  2,  4,  5,  6,  7,  8,   9,
                                                  10, 12, 16, 24, 40, 72, 136, 264};
constexpr std::array<uint8_t, 16> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr std::array<uint8_t, 16> kLengthBits = {2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};

// Code lengths of the 64 symbols for the upper part of a distance; near distances get the short
// codes. They must not decrease, because make_stream_codes assigns codes in this order.
constexpr std::array<uint8_t, 64> make_distance_bits() {
    std::array<uint8_t, 64> bits{};
    for (size_t d = 0; d < 64; ++d) {
        bits[d] = d == 0 ? 2 : d <= 2 ? 4 : d <= 6 ? 5 : d <= 21 ? 6 : d <= 47 ? 7 : 8;
    }
    return bits;
}
constexpr std::array<uint8_t, 64> kDistanceBits = make_distance_bits();

// A symbol's code as it appears in the LSB-first bit stream: the canonical code, complemented
// and written most significant bit first, so reversed here into a plain little-endian value.
template <size_t N>
constexpr std::array<uint8_t, N> make_stream_codes(const std::array<uint8_t, N>& lengths) {
    std::array<uint8_t, N> codes{};
    uint32_t code = 0;
    uint8_t length = lengths[0];
    for (size_t s = 0; s < N; ++s) {  // symbols are already in canonical order
        // Moving to a longer code appends zero bits to the running value. For length symbol 2 the
        // 3-bit code is 011, its complement 100, and reversed it is 001, so 1 is stored.
        code <<= lengths[s] - length;
        length = lengths[s];
        uint32_t complement = ~code & ((1u << length) - 1);
        uint32_t reversed = 0;
        for (int b = 0; b < length; ++b)
            reversed |= ((complement >> (length - 1 - b)) & 1) << b;
        codes[s] = uint8_t(reversed);
        ++code;
    }
    return codes;
}
constexpr std::array<uint8_t, 16> kLengthCodes = make_stream_codes(kLengthBits);
constexpr std::array<uint8_t, 64> kDistanceCodes = make_stream_codes(kDistanceBits);

// The symbol and the length of its code, which is the number of bits to consume; the rest of the
// eight peeked bits belong to what follows.
struct DecodeEntry {
    uint8_t symbol;
    uint8_t bits;
};
using DecodeTable = std::array<DecodeEntry, 256>;

// Indexed by the next eight stream bits; both codes are complete, so every entry is filled.
template <size_t N>
constexpr DecodeTable make_decode_table(const std::array<uint8_t, N>& codes,
                                        const std::array<uint8_t, N>& lengths) {
    DecodeTable table{};
    for (size_t s = 0; s < N; ++s) {
        // The code fills the low bits of the index and the bits above it may be anything, so a
        // 2-bit code of value 3 fills entries 3, 7, 11 and so on, 64 in all.
        for (uint32_t e = codes[s]; e < 256; e += 1u << lengths[s]) {
            table[e] = {uint8_t(s), lengths[s]};
        }
    }
    return table;
}
constexpr DecodeTable kLengthDecode = make_decode_table(kLengthCodes, kLengthBits);
constexpr DecodeTable kDistanceDecode = make_decode_table(kDistanceCodes, kDistanceBits);

// Length symbol of every copy length 2..518.
constexpr std::array<uint8_t, kMaxCopy + 1> make_length_symbols() {
    std::array<uint8_t, kMaxCopy + 1> symbols{};
    for (size_t s = 0; s < 16; ++s) {
        for (uint32_t e = 0; e < (1u << kLengthExtra[s]); ++e) {
            uint32_t length = kLengthBase[s] + e;
            // Leaves out 519, the end marker. Entries 0 and 1 keep symbol 0 but mean nothing, as
            // no copy is that short.
            if (length <= kMaxCopy) symbols[length] = uint8_t(s);
        }
    }
    return symbols;
}
constexpr std::array<uint8_t, kMaxCopy + 1> kLengthSymbol = make_length_symbols();

// ---- Expanding ------------------------------------------------------------------------------

class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> bytes)
        : next_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    // Makes at least n bits (n <= 32) available; false when the stream has fewer.
    bool need(int n) {
        // Fills up while a whole byte still fits into the 64 bits, so one call usually serves
        // several takes. The next bit of the stream is bit 0 of the buffer.
        while (count_ <= 56 && next_ < end_) {
            buffer_ |= uint64_t(*next_++) << count_;
            count_ += 8;
        }
        return count_ >= n;
    }
    uint32_t peek8() const { return uint32_t(buffer_ & 0xFF); }
    int available() const { return count_; }
    // The caller must have made sure that n bits are there; the count is not checked.
    uint32_t take(int n) {
        uint32_t value = uint32_t(buffer_ & ((uint64_t(1) << n) - 1));
        buffer_ >>= n;
        count_ -= n;
        return value;
    }

private:
    const uint8_t* next_;
    const uint8_t* end_;
    uint64_t buffer_ = 0;
    int count_ = 0;
};

// Decodes one prefix-coded symbol; -1 when the stream ends inside the code.
int decode_symbol(BitReader& in, const DecodeTable& table) {
    // The result is ignored on purpose: near the end fewer than eight bits may be left and still
    // hold a whole code. Missing bits read as zero, and the comparison below catches a code that
    // needs them.
    in.need(8);
    DecodeEntry e = table[in.peek8()];
    if (e.bits > in.available()) return -1;
    in.take(e.bits);
    return e.symbol;
}

// ---- Compressing ----------------------------------------------------------------------------

class BitWriter {
public:
    explicit BitWriter(std::span<uint8_t> out) : out_(out) {}

    // The value must have no bits above n. Fewer than 32 bits are pending between calls, so the
    // 64-bit buffer has room for any n up to 32.
    void put(uint32_t value, int n) {
        buffer_ |= uint64_t(value) << count_;
        count_ += n;
        if (count_ >= 32) flush_bytes(4);
    }
    // Writes the remaining bits, the last byte padded with zeros; returns the stream length.
    size_t finish() {
        // Rounds up to whole bytes. A full destination makes the result 0, so a cut-off stream is
        // not mistaken for a complete one.
        flush_bytes((count_ + 7) / 8);
        return overflow_ ? 0 : position_;
    }

private:
    void flush_bytes(int n) {
        for (int i = 0; i < n; ++i) {
            if (position_ < out_.size()) {
                out_[position_++] = uint8_t(buffer_);
            } else {
                // Bytes that do not fit are dropped but the work goes on; only finish reports it.
                overflow_ = true;
            }
            buffer_ >>= 8;
        }
        count_ = std::max(0, count_ - 8 * n);
    }

    std::span<uint8_t> out_;
    size_t position_ = 0;
    uint64_t buffer_ = 0;
    int count_ = 0;
    bool overflow_ = false;
};

constexpr int kDictionaryBits = 6;
// The farthest distance the format can express here: 64 distance symbols times 64 values of the
// low bits. Length 2 has only two low bits, hence 64 * 4 = 256 below.
constexpr int32_t kWindow = 64 << kDictionaryBits;  // 4,096
constexpr int32_t kShortCopyReach = 256;            // copies of length 2 reach 256 bytes back
constexpr int kHashBits = 15;
constexpr int kMaxChain = 64;
// From this length on, a held match is taken without a search at the next byte.
constexpr int kLazyLimit = 64;
constexpr int32_t kRunPeriod = 8;  // copies this close are runs of a short pattern
constexpr int32_t kRunEdge = 16;   // a match this long is taken without looking one byte further

struct Match {
    int32_t length = 0;
    int32_t distance = 0;
};

// Index of earlier positions. head_ has the newest position for each hash of three bytes, chain_
// leads from a position to the one before it with the same hash, and head2_ has the newest
// position of each exact byte pair; -1 means none. Positions must be inserted in rising order, as
// the chains are expected to lead backwards.
class MatchFinder {
public:
    explicit MatchFinder(std::span<const uint8_t> raw)
        : raw_(raw),
          size_(int32_t(raw.size())),
          head_(size_t(1) << kHashBits, -1),
          head2_(size_t(1) << 16, -1),
          chain_(kWindow, -1) {}

    void insert(int32_t p) {
        if (p + 2 < size_) {
            uint32_t h = hash3(p);
            // chain_ is a ring of one window, so position p overwrites p - 4,096, which is out of
            // reach for every position after p.
            chain_[size_t(p & (kWindow - 1))] = head_[h];
            head_[h] = p;
        }
        if (p + 1 < size_) head2_[pair(p)] = p;
    }

    // The longest earlier match for position p (which is not inserted yet).
    Match find(int32_t p) const {
        Match best;
        int32_t limit = std::min(kMaxCopy, size_ - p);
        if (limit < 2) return best;
        if (limit >= 3) {
            int32_t candidate = head_[hash3(p)];
            for (int chain = kMaxChain; candidate >= 0 && p - candidate <= kWindow && chain > 0;
                 --chain) {
                // A candidate can beat the best only if it also agrees at the byte just past the
                // best length, so this one comparison rejects most of the others cheaply. On equal
                // lengths the nearer match stays, which costs no more bits.
                if (raw_[size_t(candidate + best.length)] == raw_[size_t(p + best.length)]) {
                    int32_t length = match_length(candidate, p, limit);
                    if (length > best.length) {
                        best = {length, p - candidate};
                        if (length == limit) break;
                    }
                }
                int32_t next = chain_[size_t(candidate & (kWindow - 1))];
                // The walk must go strictly backwards, or it could circle.
                if (next >= candidate) break;
                candidate = next;
            }
            if (best.length >= 3) return best;
            // What the chain gave is shorter than 3, either a hash collision or a pair that may
            // lie too far back for a copy of length 2. The pair table decides instead.
            best = {};
        }
        int32_t two = head2_[pair(p)];
        if (two >= 0 && p - two <= kShortCopyReach) best = {2, p - two};
        return best;
    }

private:
    uint32_t hash3(int32_t p) const {
        uint32_t v = uint32_t(raw_[size_t(p)]) << 16 | uint32_t(raw_[size_t(p + 1)]) << 8 |
                     raw_[size_t(p + 2)];
        return (v * 2654435761u) >> (32 - kHashBits);
    }
    uint32_t pair(int32_t p) const { return uint32_t(raw_[size_t(p)]) << 8 | raw_[size_t(p + 1)]; }
    int32_t match_length(int32_t from, int32_t p, int32_t limit) const {
        const uint8_t* a = raw_.data() + from;
        const uint8_t* b = raw_.data() + p;
        int32_t n = 0;
        while (n + 8 <= limit) {
            uint64_t x, y;
            std::memcpy(&x, a + n, 8);
            std::memcpy(&y, b + n, 8);
            // The lowest differing bit, divided by 8, is the number of equal bytes: bit 19 gives
            // 2. This counts on little-endian loads, where the first byte is the lowest.
            if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
            n += 8;
        }
        while (n < limit && a[n] == b[n])
            ++n;
        return n;
    }

    std::span<const uint8_t> raw_;
    int32_t size_;
    std::vector<int32_t> head_;
    std::vector<int32_t> head2_;
    std::vector<int32_t> chain_;
};

void put_literal(BitWriter& out, uint8_t byte) {
    // A 0 flag in the lowest bit, then the plain byte: 0x41 goes out as the nine-bit value 0x82.
    out.put(uint32_t(byte) << 1, 9);
}

// Writes the flag, length symbol, extra bits, distance symbol and low distance bits, in the order
// explode reads them. Length 13 at distance 134 gives length symbol 9 with extra 1, then d = 133,
// so distance symbol 2 with low bits 5. For length 2 the distance must not exceed 256, or the
// symbol would run past the table.
void put_copy(BitWriter& out, int32_t length, int32_t distance) {
    uint8_t s = kLengthSymbol[size_t(length)];
    out.put(1, 1);
    out.put(kLengthCodes[s], kLengthBits[s]);
    if (kLengthExtra[s]) out.put(uint32_t(length - kLengthBase[s]), kLengthExtra[s]);
    int low_bits = length == 2 ? 2 : kDictionaryBits;
    uint32_t d = uint32_t(distance - 1);
    uint32_t symbol = d >> low_bits;
    out.put(kDistanceCodes[symbol], kDistanceBits[symbol]);
    out.put(d & ((1u << low_bits) - 1), low_bits);
}

}  // namespace

// Applies no inversion at the start or end, so a caller who wants the usual CRC-32 does both. The
// result can be passed in again to go on with the next piece of data.
uint32_t crc32_update(uint32_t crc, std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    while (n >= 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        // The running value affects only the first four bytes. Byte 0 has seven bytes after it in
        // the block and so uses table 7, the last byte table 0; this relies on little-endian
        // loads.
        lo ^= crc;
        crc = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^
              kCrc[4][lo >> 24] ^ kCrc[3][hi & 0xFF] ^ kCrc[2][(hi >> 8) & 0xFF] ^
              kCrc[1][(hi >> 16) & 0xFF] ^ kCrc[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n--)
        crc = kCrc[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}

// Succeeds only on reaching the end marker. Other results still give the number of bytes written
// before the trouble, and those bytes stay in the destination.
ExplodeResult explode(std::span<const uint8_t> stream, std::span<uint8_t> destination) {
    if (stream.size() < 2) return {ExplodeError::bad_header, 0};
    if (stream[0] == 1) return {ExplodeError::ascii_mode, 0};
    int dictionary_bits = stream[1];
    if (stream[0] != 0 || dictionary_bits < 4 || dictionary_bits > 6) {
        return {ExplodeError::bad_header, 0};
    }
    BitReader in(stream.subspan(2));
    uint8_t* out = destination.data();
    size_t capacity = destination.size();
    size_t produced = 0;
    for (;;) {
        if (!in.need(1)) return {ExplodeError::truncated, produced};
        if (in.take(1) == 0) {
            // need(1) has already filled the buffer as far as the input allows, so fewer than
            // eight bits here means that the input is at its end.
            if (in.available() < 8) return {ExplodeError::truncated, produced};
            if (produced == capacity) return {ExplodeError::overflow, produced};
            out[produced++] = uint8_t(in.take(8));
            continue;
        }
        int s = decode_symbol(in, kLengthDecode);
        if (s < 0) return {ExplodeError::truncated, produced};
        size_t length = kLengthBase[size_t(s)];
        if (int extra = kLengthExtra[size_t(s)]) {
            if (!in.need(extra)) return {ExplodeError::truncated, produced};
            length += in.take(extra);
        }
        if (length == kEndLength) return {ExplodeError::none, produced};
        int d = decode_symbol(in, kDistanceDecode);
        if (d < 0) return {ExplodeError::truncated, produced};
        int low_bits = length == 2 ? 2 : dictionary_bits;
        if (!in.need(low_bits)) return {ExplodeError::truncated, produced};
        // The reverse of put_copy: symbol 2 with six low bits of value 5 is 128 + 5 + 1 = 134.
        size_t distance = (size_t(d) << low_bits) + in.take(low_bits) + 1;
        // The source must lie within what has been produced, and the copy must fit into what is
        // left. produced never exceeds capacity, so the subtraction cannot wrap.
        if (distance > produced) return {ExplodeError::bad_distance, produced};
        if (length > capacity - produced) return {ExplodeError::overflow, produced};
        uint8_t* to = out + produced;
        const uint8_t* from = to - distance;
        if (distance >= length) {
            std::memcpy(to, from, length);
        } else if (distance == 1) {
            std::memset(to, *from, length);
        } else {
            // When the distance is shorter than the length, the copy reads bytes it has just
            // written and so repeats the pattern; it must run forwards byte by byte.
            for (size_t i = 0; i < length; ++i)
                to[i] = from[i];
        }
        produced += length;
    }
}

// Returns the stream length, or 0 when the destination is too small or the input too long for
// 32-bit positions. Empty input gives the header and the end marker, four bytes in all.
size_t implode(std::span<const uint8_t> raw, std::span<uint8_t> destination) {
    BitWriter out(destination);
    out.put(0, 8);  // binary mode
    out.put(kDictionaryBits, 8);
    if (raw.size() > size_t(INT32_MAX) - kMaxCopy) return 0;
    int32_t n = int32_t(raw.size());
    MatchFinder finder(raw);

    // Lazy matching: a match is held back one byte to see whether the next one is longer.
    Match held;
    bool holding = false;  // a byte at p - 1 waits for its decision
    int32_t p = 0;
    while (p < n) {
        // An empty match stands in once the held one is long enough, so the held one wins below.
        // The search comes before the insert, or p would find itself.
        Match current = held.length < kLazyLimit ? finder.find(p) : Match{};
        finder.insert(p);
        if (holding && held.length >= 2 && current.length <= held.length) {
            put_copy(out, held.length, held.distance);
            // The held match starts at p - 1. If 4 bytes are held at 10 and 5 are found at 11,
            // byte 10 becomes a literal; if 12 then offers no more than 5, the copy covers 11 to
            // 15 and end is 16.
            int32_t end = p - 1 + held.length;
            // Inside a long copy of a short period (a run) every position hashes alike: its
            // ends are enough to find it again, and skipping the middle keeps runs cheap.
            if (held.distance <= kRunPeriod && held.length > 2 * kRunEdge) {
                // A copy longer than 32 leaves the two ranges apart or just touching: at length 33
                // the first stops at p + 15 and the second starts at p + 16, so the order stays
                // rising.
                for (int32_t q = p + 1; q < p + kRunEdge; ++q)
                    finder.insert(q);
                for (int32_t q = end - kRunEdge; q < end; ++q)
                    finder.insert(q);
            } else {
                for (int32_t q = p + 1; q < end; ++q)
                    finder.insert(q);
            }
            p = end;
            holding = false;
            held = {};
            continue;
        }
        // The match at p is longer, or p - 1 had none, so the waiting byte goes out alone and p
        // takes its place.
        if (holding) put_literal(out, raw[size_t(p - 1)]);
        holding = true;
        held = current;
        ++p;
    }
    // The decision always lags one byte behind, so the last byte may still be waiting when the
    // loop ends.
    if (holding) {
        if (held.length >= 2) {
            put_copy(out, held.length, held.distance);
        } else {
            put_literal(out, raw[size_t(p - 1)]);
        }
    }
    // The end marker: a copy flag, length symbol 15 and extra bits 255, which make 519.
    out.put(1, 1);
    out.put(kLengthCodes[15], kLengthBits[15]);
    out.put(0xFF, 8);
    return out.finish();
}

}  // namespace platform
