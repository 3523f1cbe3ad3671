#pragma once
// Sound effects and their tables. Not built yet: nothing is queued or played.
#include <cstdint>

struct FxManager {
    void update_frame() {}
    void load_tables(int32_t) {}
    // Percent volume of a file in the volume list; with no list read, every file is at 100.
    int32_t fx_volume_of(const char*) const { return 100; }
    // An effect of a group heard from a map tile; nothing plays until the effects are built.
    void play_fx_at(int32_t, int32_t, int32_t) {}
};

extern FxManager fx_manager;
