#pragma once
// The sprite bank. Not built yet: no picture or sprite file is loaded and drawing draws nothing.
#include <cstdint>

struct SpriteBank {
    int32_t status;  // non-zero when the sprite pool could not be had
    int32_t next_tgx_slot;
    bool load_tgx(const char*) { return false; }
    void draw_tgx(int32_t, int32_t, int32_t) {}
    int32_t tgx_width(int32_t) const { return 0; }
    int32_t tgx_height(int32_t) const { return 0; }
    void load_gm1_list() {}
    void copy_panel_areas() {}
};

extern SpriteBank sprite_bank;
