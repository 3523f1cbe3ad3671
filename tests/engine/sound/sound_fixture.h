#pragma once
// A started sound system over the null audio backend: nothing is heard, time passes only when a
// test renders frames or moves the settable clock, and the music timer fires only on demand.
// The world the sound reads (views, session, players, siege AI) is a scripted struct.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_hooks.h"
#include "engine/sound/sound_system.h"
#include "tests/engine/gfx/data_folder.h"
#include "tests/support/game_fixture.h"

struct ScriptedWorld {
    bool map_view = false;
    bool mission_pictures = false;
    bool credits = false;
    bool credits_ending = false;
    int32_t game_mode = 0;
    int32_t mission = 0;
    int32_t chapter = 0;
    int32_t net_mode = 0;
    int32_t turn = 0;
    int32_t enemies = 0;
    int32_t population = 0;
    int32_t game_result = 0;
    bool campground_and_lord = true;
    int32_t own_points = 0;
    int32_t other_points = 0;
    int32_t wind_flags = 0;
    int32_t centre_x = 100, centre_y = 100, rotation = 0;
    SiegeAlertWords siege{};
};
extern ScriptedWorld world;

// A WAV file of the given frames (16-bit mono at 44,100 Hz unless said otherwise).
std::vector<uint8_t> wav_of(const std::vector<int16_t>& samples, uint32_t rate = 44100,
                            int channels = 1, int bits = 16);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
// A sound of n frames at the output rate, written as a WAV file.
void write_sound(const std::string& path, size_t frames);
// Headerless 16-bit stereo music of the given number of bytes.
void write_music(const std::string& path, size_t bytes);

class SoundTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Renders frames through the mixer, as the device would.
    static void play_frames(size_t frames);
    // Renders and fires the music timer in small steps, as the device and timer would together.
    static void stream_frames(size_t frames, size_t step = 500);
    static int32_t stream_frames_of(int32_t channel);  // the length of the sound a channel plays

    DataFolder folder_;
};
