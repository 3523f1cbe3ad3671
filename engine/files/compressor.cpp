/*
 * Packs and expands byte blocks in two formats, each led by a header that carries its sizes.
 * Compressor puts an implode stream behind its header, and on the way back checks the header,
 * expands the stream and compares the checksum, in that order. Its sizes, checksum and last error
 * stay in the object after a call. The run-length pair are free functions that keep no state and
 * report failure by -1 alone.
 */
#include "engine/files/compressor.h"

#include <cstring>

Compressor compressor;

namespace {

// Copies in the machine's own byte order and at any alignment; the 16-bit helpers instead fix the
// low byte first.
void store32(uint8_t* at, uint32_t value) {
    std::memcpy(at, &value, 4);
}

uint32_t load32(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

uint16_t load16(const uint8_t* at) {
    return uint16_t(at[0] | at[1] << 8);
}

void store16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

}  // namespace

const char* block_error_text(BlockError error) {
    switch (error) {
        case BlockError::none:
            return "no error";
        case BlockError::no_room:
            return "no room for the result";
        case BlockError::bad_header:
            return "damaged block header";
        case BlockError::too_large:
            return "block larger than its place";
        case BlockError::bad_stream:
            return "damaged packed data";
        case BlockError::crc_mismatch:
            return "checksum mismatch";
    }
    return "unknown error";
}

void Compressor::construct() {
    *this = {};
}

int32_t Compressor::compress(std::span<const uint8_t> source, std::span<uint8_t> destination) {
    last_error = BlockError::none;
    // The size limit is tested first and keeps the later casts to int32_t in range.
    if (source.size() > size_t(INT32_MAX) / 2 || destination.size() < packed_bound(source.size())) {
        last_error = BlockError::no_room;
        return 0;
    }
    raw_size = int32_t(source.size());
    // The stream goes in behind the space for the header, which is filled last because the packed
    // size is known only now.
    size_t n = platform::implode(source, destination.subspan(sizeof(PackedBlockHeader)));
    if (n == 0) {
        last_error = BlockError::no_room;
        return 0;
    }
    crc = platform::crc32(source);
    packed_size = int32_t(n);
    store32(destination.data(), uint32_t(raw_size));
    store32(destination.data() + 4, uint32_t(packed_size));
    store32(destination.data() + 8, crc);
    return packed_size + int32_t(sizeof(PackedBlockHeader));
}

int32_t Compressor::block_raw_size(std::span<const uint8_t> block) {
    if (block.size() < sizeof(PackedBlockHeader)) return -1;
    int32_t raw = int32_t(load32(block.data()));
    int32_t packed = int32_t(load32(block.data() + 4));
    // The length test above keeps this subtraction from wrapping. Bytes beyond the packed size are
    // accepted and ignored.
    if (raw < 0 || packed < 0 || size_t(packed) > block.size() - sizeof(PackedBlockHeader)) {
        return -1;
    }
    return raw;
}

int32_t Compressor::decompress(std::span<const uint8_t> block, std::span<uint8_t> destination) {
    auto refuse = [this](BlockError error) {
        last_error = error;
        return -1;
    };
    last_error = BlockError::none;
    int32_t raw = block_raw_size(block);
    if (raw < 0) return refuse(BlockError::bad_header);
    // Expand into the room the caller gives, never into the block's own claim.
    if (size_t(raw) > destination.size()) return refuse(BlockError::too_large);
    // A block refused before this point leaves the sizes of the previous call in place; one
    // refused later has already replaced them.
    raw_size = raw;
    packed_size = int32_t(load32(block.data() + 4));
    uint32_t stored_crc = load32(block.data() + 8);
    auto stream = block.subspan(sizeof(PackedBlockHeader), size_t(packed_size));
    auto out = destination.first(size_t(raw));
    platform::ExplodeResult r = platform::explode(stream, out);
    // A stream that ends cleanly but short of the claimed size is refused too.
    if (!r.ok() || r.produced != out.size()) return refuse(BlockError::bad_stream);
    crc = platform::crc32(out);
    if (crc != stored_crc) return refuse(BlockError::crc_mismatch);
    return raw;
}

int32_t pack_rle(std::span<const uint8_t> source, std::span<uint8_t> out) {
    size_t n = source.size();
    if (n > size_t(INT32_MAX) / 2 || out.size() < rle_bound(n)) return -1;
    const uint8_t* in = source.data();
    uint8_t* o = out.data() + kRleHeaderSize;
    // rle_bound is the worst case, so these never fail; every record is still checked against
    // the room, since the buffers it fills sit beside the session's other state.
    const uint8_t* const end = out.data() + out.size();
    // A run record costs three bytes, so a pair of equal bytes gains nothing and stays literal.
    auto three_equal_at = [&](size_t i) {
        return i + 2 < n && in[i] == in[i + 1] && in[i] == in[i + 2];
    };
    size_t i = 0;
    while (i < n) {
        size_t count = 0;
        if (three_equal_at(i)) {
            // Five equal bytes give count 5, stored as 4 with the byte after it; a run beyond
            // kRleMaxRecord continues in another record.
            while (i + count < n && count < size_t(kRleMaxRecord) && in[i + count] == in[i]) {
                ++count;
            }
            if (end - o < 3) return -1;
            store16(o, uint32_t(count - 1));
            o[2] = in[i];
            o += 3;
        } else {
            // Stops where the next run of three begins. The first pass always counts, since no run
            // starts at i, so count - 1 cannot wrap. Bytes 1 2 2 2 become a literal of one
            // (0x8000, 1) and a run (2, 2), six bytes in all.
            while (i + count < n && count < size_t(kRleMaxRecord) && !three_equal_at(i + count)) {
                ++count;
            }
            if (size_t(end - o) < 2 + count) return -1;
            store16(o, uint32_t(count - 1) | 0x8000u);
            std::memcpy(o + 2, in + i, count);
            o += 2 + count;
        }
        i += count;
    }
    int32_t packed = int32_t(o - out.data());
    // An empty source yields just the header, with packed size 8 and raw size 0.
    store32(out.data(), uint32_t(packed));
    store32(out.data() + 4, uint32_t(n));
    return packed;
}

int32_t unpack_rle(std::span<const uint8_t> block, std::span<uint8_t> out) {
    if (block.size() < kRleHeaderSize) return -1;
    int32_t raw = int32_t(load32(block.data() + 4));
    if (raw < 0 || size_t(raw) > out.size()) return -1;
    size_t at = kRleHeaderSize;
    size_t produced = 0;
    while (produced < size_t(raw)) {
        // The position never passes the block's end, so the subtraction cannot wrap.
        if (block.size() - at < 2) return -1;
        uint16_t w = load16(block.data() + at);
        at += 2;
        // A count is at least 1, so each accepted record moves the loop forward.
        size_t count = size_t(w & 0x7FFF) + 1;
        // Keeps produced within raw, and so within out, for both copies below.
        if (count > size_t(raw) - produced) return -1;
        if (w & 0x8000) {
            if (block.size() - at < count) return -1;
            std::memcpy(out.data() + produced, block.data() + at, count);
            at += count;
        } else {
            if (block.size() - at < 1) return -1;
            std::memset(out.data() + produced, block[at], count);
            at += 1;
        }
        produced += count;
    }
    return raw;
}
