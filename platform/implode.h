#pragma once
// The implode stream (a byte-oriented LZ77 with fixed prefix codes) and the standard CRC-32.
// Packed blocks of section files hold such streams; the expander reads any valid stream, the
// compressor writes binary mode with a 4,096-byte dictionary.
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// Advances a running CRC-32 (reflected polynomial 0xEDB88320) over the bytes, with no initial
// value or final complement of its own: start at 0xFFFFFFFF and complement the end result.
uint32_t crc32_update(uint32_t running, std::span<const uint8_t> bytes);

// The whole standard CRC-32 (ISO-HDLC, zlib) of the bytes.
inline uint32_t crc32(std::span<const uint8_t> bytes) {
    return ~crc32_update(0xFFFFFFFFu, bytes);
}

enum class ExplodeError {
    none,
    bad_header,    // not a stream: short, unknown mode or dictionary size
    ascii_mode,    // prefix-coded literals are not supported
    truncated,     // the stream ends before its end code
    bad_distance,  // a copy reaches before the first output byte
    overflow,      // the output would exceed the destination
};

struct ExplodeResult {
    ExplodeError error;
    size_t produced;  // bytes written to the destination (also on error: how far it got)
    bool ok() const { return error == ExplodeError::none; }
};

// Expands one implode stream into the destination. Never reads or writes outside the two spans.
ExplodeResult explode(std::span<const uint8_t> stream, std::span<uint8_t> destination);

// The largest stream implode can make of raw_size bytes (all literals plus header and end code).
constexpr size_t implode_bound(size_t raw_size) {
    return 2 + (raw_size * 9 + 16 + 7) / 8;
}

// Compresses the bytes into a binary-mode stream with a 4,096-byte dictionary. Returns the stream
// length, or 0 when the destination is too small (a destination of implode_bound bytes always
// suffices; the shortest stream is 4 bytes).
size_t implode(std::span<const uint8_t> raw, std::span<uint8_t> destination);

}  // namespace platform
