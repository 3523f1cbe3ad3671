#pragma once
// Two ways of making a block of bytes smaller: the packed block of section files (an implode
// stream guarded by the CRC-32 of its raw bytes) and the byte-oriented run-length code of network
// payloads. Both read outside input and refuse, never trust, what does not add up.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/implode.h"

// A packed block's 12-byte header; the implode stream follows it.
struct PackedBlockHeader {
    int32_t raw_size;
    int32_t packed_size;
    uint32_t crc;
};
static_assert(sizeof(PackedBlockHeader) == 12);

enum class BlockError {
    none,
    no_room,       // the destination cannot hold the result
    bad_header,    // short block, negative sizes or a packed size beyond the block
    too_large,     // the raw size exceeds what the destination may receive
    bad_stream,    // the implode stream is damaged or expands to another size
    crc_mismatch,  // expanded, but the bytes are not the ones that were packed
};
const char* block_error_text(BlockError error);

struct Compressor {
    // Bytes a packed block of raw_size bytes may need: incompressible data is stored in a stream
    // slightly longer than its raw bytes, so a block can be larger than what it holds.
    static constexpr size_t packed_bound(size_t raw_size) {
        return sizeof(PackedBlockHeader) + platform::implode_bound(raw_size);
    }

    int32_t mode = 0;  // binary
    int32_t dictionary_size = 4096;
    uint32_t crc = 0;  // of the last implode or explode
    int32_t raw_size = 0;
    int32_t packed_size = 0;
    BlockError last_error = BlockError::none;

    void construct();
    // Packs the source into a block at the destination; returns the block's whole length
    // (packed size + 12), or 0 when the destination holds fewer than packed_bound bytes.
    int32_t compress(std::span<const uint8_t> source, std::span<uint8_t> destination);
    // Expands a block into the destination, which must take the block's whole raw size. Returns
    // the raw size, or -1 with last_error set when the block is refused; a refused block may have
    // written part of the destination, so callers expand into scratch when that matters.
    int32_t decompress(std::span<const uint8_t> block, std::span<uint8_t> destination);
    // The raw size a block claims, or -1 when its header is not readable.
    static int32_t block_raw_size(std::span<const uint8_t> block);
};

extern Compressor compressor;

// The network run-length block: an 8-byte header (packed size including the header, raw size)
// and records: a uint16 w with bit 15 clear and a byte (w + 1 copies), or a uint16 w with bit 15
// set and (w & 0x7FFF) + 1 literal bytes.
constexpr size_t kRleHeaderSize = 8;
constexpr int32_t kRleMaxRecord = 32767;

// Most bytes pack_rle writes for n raw bytes. The worst is a lone byte before each run of three,
// six bytes for four; a tail of one to three bytes is a literal of its own.
constexpr size_t rle_bound(size_t n) {
    constexpr size_t tail[4] = {0, 3, 4, 5};
    return kRleHeaderSize + n / 4 * 6 + tail[n % 4];
}

// Packs the source into a block at out; returns the packed size, or -1 when out holds fewer than
// rle_bound bytes.
int32_t pack_rle(std::span<const uint8_t> source, std::span<uint8_t> out);
// Expands a received block into out; returns the raw size, or -1 when the block is refused: a
// header outside the received bytes, a raw size out holds not, or a record that runs past the
// raw size or past the received bytes.
int32_t unpack_rle(std::span<const uint8_t> block, std::span<uint8_t> out);
