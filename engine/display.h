#pragma once
// The display: the window, the screen mode, the screen surface and the map buffer. So far only
// what start-up and the frame loop need: the window, an 800x600 screen surface and map buffer in
// memory, and the run-state flags. Mode choice, pixel formats, present and capture come later.
#include <cstdint>
#include <vector>

struct Display {
    int32_t ready;
    int32_t origin_x;
    int32_t origin_y;
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t pixel_format;
    int32_t full_screen;
    int32_t screen_mode;
    int32_t quit_request;
    int32_t present_kind;
    int32_t suspended;
    int32_t active;
    int32_t map_copy_kind;
    uint16_t* screen_pixels;
    uint16_t* buffer_pixels;
    int32_t surfaces_recreated;
    uint32_t last_present_ms;

    std::vector<uint16_t> screen_surface;
    std::vector<uint16_t> map_buffer;

    void construct();
    void init_window(void* instance, const char* title, int32_t icon_id);
    void set_video_mode(int32_t full_screen_flag, int32_t mode);
    void present();
    void shutdown();
};

extern Display display;

int32_t probe_directdraw7();
