#pragma once
// Sound and music. Not built yet: every call returns at once, as it does without a sound driver.
#include <cstdint>

struct SoundSystem {
    void startup() {}
    void shutdown() {}
    void play_music(int32_t) {}
    void music_director() {}
};

extern SoundSystem sound_system;
