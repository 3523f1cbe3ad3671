#pragma once
// The video player. Not built yet: no video slot is ever open.
#include <cstdint>

struct VideoPlayer {
    int32_t slot1_ended;
    void update() {}
    void draw_slot(int32_t) {}
    bool slot_open(int32_t) const { return false; }
};

extern VideoPlayer video_player;
