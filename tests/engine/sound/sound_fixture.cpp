/*
 * Builds the files and the surroundings the sound tests run in. SetUp blanks the scripted world,
 * selects the null backend and fake timers, points the sound hooks at that world and only then
 * starts the sound system, so startup already sees all of it. A test then writes its files,
 * changes fields of the world and moves time on with play_frames or stream_frames. TearDown shuts
 * the sound system down first and puts the defaults back afterwards.
 */
#include "tests/engine/sound/sound_fixture.h"

#include <filesystem>
#include <fstream>

#include "engine/files/engine_saved_state.h"
#include "engine/gfx/display.h"
#include "platform/audio.h"
#include "platform/clock.h"

// Shared by the tests and the hooks; SetUp resets it, so no test inherits values from the one
// before.
ScriptedWorld world;

// Samples are taken in the order given, so stereo input must already be interleaved. With 1,000
// mono 16-bit samples the data is 2,000 bytes and the RIFF size field holds 2,036.
std::vector<uint8_t> wav_of(const std::vector<int16_t>& samples, uint32_t rate, int channels,
                            int bits) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out.push_back(uint8_t(v >> (8 * k)));
    };
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int k = 0; k < 4; ++k)
            out.push_back(uint8_t(t[k]));
    };
    const uint32_t bytes_per_sample = uint32_t(bits / 8);
    const uint32_t data = uint32_t(samples.size()) * bytes_per_sample;
    tag("RIFF");
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data
    // chunk's head make 36.
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(uint32_t(channels));
    u32(rate);
    u32(rate * uint32_t(channels) * bytes_per_sample);
    u16(uint32_t(channels) * bytes_per_sample);
    u16(uint32_t(bits));
    tag("data");
    u32(data);
    for (int16_t s : samples) {
        if (bits == 8) {
            // 8-bit WAV samples are unsigned around 128, so 1000 becomes 3 + 128 = 131.
            out.push_back(uint8_t((s >> 8) + 128));
        } else {
            u16(uint16_t(s));
        }
    }
    return out;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void write_sound(const std::string& path, size_t frames) {
    write_file(path, wav_of(std::vector<int16_t>(frames, 1000)));
}

void write_music(const std::string& path, size_t bytes) {
    // Four bytes make one stereo frame, so 10,000 bytes hold 2,500 frames.
    write_file(path, std::vector<uint8_t>(bytes, 1));
}

void SoundTest::SetUp() {
    GameTest::SetUp();
    world = {};
    platform::set_audio_backend(platform::AudioBackend::null);
    platform::fake_timers_enable();
    display.active = 1;
    display.suspended = 0;
    engine_saved_state = {};
    // The lambdas read the world when they are called, so a test may change a field between two
    // calls and the next one sees it.
    SoundHooks& h = sound_hooks;
    h.in_map_view = [] { return world.map_view; };
    h.in_mission_picture_views = [] { return world.mission_pictures; };
    h.in_credits_view = [] { return world.credits; };
    h.credits_ending = [] { return world.credits_ending; };
    h.game_mode = [] { return world.game_mode; };
    h.current_mission = [] { return world.mission; };
    h.campaign_chapter = [] { return world.chapter; };
    h.view_centre = [](int32_t* x, int32_t* y) {
        *x = world.centre_x;
        *y = world.centre_y;
    };
    h.view_rotation = [] { return world.rotation; };
    h.net_mode = [] { return world.net_mode; };
    h.logic_turn = [] { return world.turn; };
    h.local_enemies = [] { return world.enemies; };
    h.local_population = [] { return world.population; };
    h.local_game_result = [] { return world.game_result; };
    h.local_has_campground_and_lord = [] { return world.campground_and_lord; };
    // A pointer and not a copy: alert words cleared by the sound code are cleared in the world,
    // where tests check them.
    h.siege_alerts = &world.siege;
    h.troop_points = [](int32_t* own, int32_t* others) {
        *own = world.own_points;
        *others = world.other_points;
    };
    h.wind_flags = [] { return world.wind_flags; };
    sound_system.startup();
    // Fixed seeds, set after startup, give each test the same run of sound and music choices.
    sound_system.random.seed(12345);
    sound_system.music_random.seed(54321);
}

void SoundTest::TearDown() {
    sound_system.shutdown();
    platform::fake_timers_disable();
    platform::set_audio_backend(platform::AudioBackend::device);
    sound_hooks = default_sound_hooks();
    GameTest::TearDown();
}

// The music timer does not fire here, so streamed music gets no refill; use stream_frames for
// that.
void SoundTest::play_frames(size_t frames) {
    platform::audio_advance_frames(frames);
}

// The last step is cut to what is left: 1,000 frames in steps of 300 render 300, 300, 300 and 100,
// with one timer firing after each. The step must not be zero, or the loop would not end.
void SoundTest::stream_frames(size_t frames, size_t step) {
    for (size_t done = 0; done < frames; done += step) {
        platform::audio_advance_frames(std::min(step, frames - done));
        platform::fake_timers_fire();
    }
}

// Gives -1 for a channel not in use. A sound that has ended but is not closed still gives its
// length. The music channel has a voice of another kind, so it cannot be asked for here.
int32_t SoundTest::stream_frames_of(int32_t channel) {
    if (!sound_system.in_use[size_t(channel)]) return -1;
    return int32_t(
        platform::audio_inspect(platform::VoiceKind::stream, sound_system.stream[size_t(channel)])
            .frames);
}
