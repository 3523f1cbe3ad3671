#pragma once
// Sound and music. Not built yet: every call returns at once, as it does without a sound driver.
#include <cstdint>

struct SoundSystem {
    int32_t enabled;      // the player's sound switch
    int32_t driver_open;  // 1 once the output opened at start-up; never yet
    void startup() {}
    void shutdown() {}
    void play_music(int32_t) {}
    void music_director() {}
    bool is_channel_playing(int32_t) const { return false; }
};

extern SoundSystem sound_system;
