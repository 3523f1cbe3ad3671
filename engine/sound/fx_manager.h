#pragma once
// Sound effects and their tables. Not built yet: nothing is queued or played.
#include <cstdint>

struct FxManager {
    void update_frame() {}
    void load_tables(int32_t) {}
};

extern FxManager fx_manager;
