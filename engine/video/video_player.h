#pragma once
// The video player: up to two videos at once, in slot 0 and slot 1, decoded straight into the
// display's surfaces. Each slot's draw phase places its picture in the frame: 2 under the current
// view (the screen is cleared to black first), 1 between the view's background and its controls,
// 0 over everything.
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {
class Video;
class VideoSoundOutput;
}  // namespace platform

constexpr int32_t kVideoSlots = 2;
// A held video gives up waiting for its sound channel after this long.
constexpr uint32_t kVideoHoldLimitMs = 20000;
// The volume list gives percents; the video layer's normal level is 32,768.
constexpr int32_t kVideoVolumePerPercent = 250;

// What the player needs from the services around it. The sound entries default to the sound
// system and its volume list; the interface's two are set by the program at start-up (the
// engine cannot reach the interface), and tests may replace any of them.
struct VideoPlayerServices {
    bool (*sound_on)();
    bool (*channel_playing)(int32_t channel);
    int32_t (*volume_of)(const char* name);
    // The interface under a closed slot-1 video must be drawn again.
    void (*redraw_interface)();
    // A full-screen phase-2 video puts the interface back at the display's layout origin.
    void (*reset_interface_origin)();
};
VideoPlayerServices default_video_player_services();
extern VideoPlayerServices video_player_services;

struct VideoPlayer {
    std::array<int32_t, kVideoSlots> to_map_buffer;
    std::array<int32_t, kVideoSlots> x;
    std::array<int32_t, kVideoSlots> y;
    std::array<int32_t, kVideoSlots> has_frame;
    std::array<int32_t, kVideoSlots> loop;
    std::array<int32_t, kVideoSlots> phase;
    std::array<int32_t, kVideoSlots> ended;
    std::array<int32_t, kVideoSlots> holding;
    std::array<int32_t, kVideoSlots> hold_channel;
    std::array<uint32_t, kVideoSlots> hold_start_ms;
    std::array<platform::Video*, kVideoSlots> bink;  // the open video, null when the slot is free
    // Pixel formats of the two surfaces, set by the display whenever it creates them.
    int32_t map_buffer_format;
    int32_t screen_format;

    // Videos play their sound through the given output (null: silent).
    void use_miles(platform::VideoSoundOutput* driver);
    void open_slot(int32_t slot, const char* name, int32_t loop, int32_t to_map_buffer, int32_t x,
                   int32_t y, int32_t phase);
    void close_slot(int32_t slot);
    void close_all();
    void destroy() { close_all(); }
    void hold_for_channel(int32_t slot, int32_t channel);
    void update();
    void draw_slot(int32_t phase);
    // Both open videos stop while the window is out of focus, and go on when it is back.
    void pause_all(bool paused);
    bool slot_open(int32_t slot) const { return bink[std::size_t(slot)] != nullptr; }

private:
    void check_hold(int32_t slot);
    void decode(int32_t slot);
    void copy_frame(int32_t slot);
};

extern VideoPlayer video_player;
