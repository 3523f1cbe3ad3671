#pragma once
// Sound effects and their tables. Least code until the effects are built: effect requests are
// counted and the last one kept, nothing is played.
#include <cstdint>

struct FxManager {
    int32_t last_fx;  // the last effect group asked for, 0 none
    int32_t fx_requests;

    void update_frame() {}
    void load_tables(int32_t) {}
    void play_fx(int32_t group) { last_fx = group, ++fx_requests; }
    void play_fx_variant(int32_t group, int32_t) { play_fx(group); }
    void play_speech_file(const char*) {}
};

extern FxManager fx_manager;
