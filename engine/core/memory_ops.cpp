/*
 * Copies and fills raw memory through stateless static helpers; where a count is taken, zero or a
 * negative one leaves the destination untouched.
 */
#include "engine/core/memory_ops.h"

#include <cstring>

MemoryOps memory_ops;

void MemoryOps::copy_bytes(int32_t count, const void* source, void* destination) {
    if (count > 0) std::memcpy(destination, source, size_t(count));
}

void MemoryOps::fill_bytes(int32_t count, uint8_t value, void* destination) {
    if (count > 0) std::memset(destination, value, size_t(count));
}

void MemoryOps::fill_words16(int32_t count, uint16_t value, void* destination) {
    auto* out = static_cast<uint8_t*>(destination);
    // Only whole units are written: count 7 fills bytes 0 to 5 and leaves byte 6 alone. Going
    // through memcpy also allows an unaligned destination.
    for (int32_t i = 0; i + 2 <= count; i += 2)
        std::memcpy(out + i, &value, 2);
}

void MemoryOps::fill_words32(int32_t count, uint32_t value, void* destination) {
    auto* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i + 4 <= count; i += 4)
        std::memcpy(out + i, &value, 4);
}

void MemoryOps::copy_3_bytes(const void* source, void* destination) {
    std::memcpy(destination, source, 3);
}
