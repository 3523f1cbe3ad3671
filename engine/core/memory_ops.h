#pragma once
// Block fills and copies. Counts are in bytes and come first, as the callers pass them; the fills
// write whole units of the value's width.
#include <cstdint>

struct MemoryOps {
    static void copy_bytes(int32_t count, const void* source, void* destination);
    static void fill_bytes(int32_t count, uint8_t value, void* destination);
    static void fill_words16(int32_t count, uint16_t value, void* destination);
    static void fill_words32(int32_t count, uint32_t value, void* destination);
    // A 16-bit word and the byte after it: the 3-byte fields of the network packets.
    static void copy_3_bytes(const void* source, void* destination);
};

extern MemoryOps memory_ops;
