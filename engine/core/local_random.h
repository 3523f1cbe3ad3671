#pragma once
// A small generator for draws that one machine makes on its own (what its interface shows, which
// sound it plays). Such draws must never move the shared random table that the simulation reads,
// or the machines of a network game would fall out of step.
#include <cstdint>

struct LocalRandom {
    uint32_t state = 0x9E3779B9u;
    int32_t last = 0;  // the value drawn last

    void seed(uint32_t value) { state = value != 0 ? value : 0x9E3779B9u; }
    // A non-negative value 0..32767.
    int32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        last = int32_t(state >> 17);
        return last;
    }
    int32_t next_mod(int32_t n) { return next() % n; }
};
