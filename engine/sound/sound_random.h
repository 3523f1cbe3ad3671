#pragma once
// A small generator of the sound's own. Whether a sound plays depends on what each machine's
// view shows, so its draws must never move the shared random table that the simulation reads.
#include <cstdint>

struct SoundRandom {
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
