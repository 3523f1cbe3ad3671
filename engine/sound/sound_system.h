#pragma once
// The program's only gateway to the audio layer: five channels (music, two ambient, two speech),
// 31 effect samples for sounds held in memory, and the music director that chooses and streams
// the music from a timer thread of its own. Without an audio device, or with sound switched
// off, every call returns at once and every query answers false.
#include <array>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "engine/sound/sound_random.h"

enum : int32_t {
    SOUND_CHANNEL_MUSIC = 0,
    SOUND_CHANNEL_AMBIENT = 1,
    SOUND_CHANNEL_AMBIENT_FADE = 2,
    SOUND_CHANNEL_SPEECH = 3,
    SOUND_CHANNEL_SPEECH2 = 4,
};
constexpr int32_t kSoundChannelCount = 5;

constexpr uint32_t PLAY_LOOP_COUNT_MASK = 0x0000FFFFu;
constexpr uint32_t PLAY_DUCK_MUSIC = 0x20000000u;
constexpr uint32_t PLAY_FORCE = 0x40000000u;
constexpr uint32_t PLAY_PROTECT = 0x80000000u;

constexpr int32_t kEffectSampleCount = 32;  // 1..31 play effects
constexpr int32_t kEffectFileCount = 1000;  // effect files 1..999
constexpr int32_t kMinMusicBufferSize = 65536;
constexpr uint32_t kMusicTimerPeriodMs = 50;

enum : int32_t { MUSIC_FADE_NONE = 0, MUSIC_FADE_IN = 1, MUSIC_FADE_OUT = 2 };

// Combat activity the director measures battles by; other subsystems count combat_events up.
struct CombatActivity {
    int32_t combat_events;
    int32_t window_start_turn;
    int32_t last_window_events;
    int32_t battle_level;
};

// The view words the music timer needs at the end of a file, copied by the director on the main
// thread each frame so that the timer thread never reads the interface's state itself.
struct MusicTimerView {
    int32_t shows_game;        // a map view, or the briefing while a campaign continues
    int32_t mission_pictures;  // mission picture, mission map or briefing
    int32_t credits;
    int32_t credits_ending;
    int32_t network;  // a network or skirmish game
};

struct SoundSystem {
    int32_t enabled = 1;
    int32_t driver_open;
    std::array<int32_t, kSoundChannelCount> stream;  // audio stream handles; 0 none
    std::array<int32_t, kSoundChannelCount> in_use;
    std::array<uint32_t, kSoundChannelCount> play_flags;
    std::array<int32_t, kSoundChannelCount> file_volume;
    std::array<int32_t, kSoundChannelCount> current_volume;
    std::array<int32_t, kSoundChannelCount> user_volume = {100, 100, 100, 100, 100};
    std::array<char, 200> music_file_name;
    int32_t music_scale = 100;
    int32_t music_list_volume;
    int32_t music_fade;
    uint32_t music_fade_start;
    std::array<int32_t, kSoundChannelCount> paused;
    std::FILE* music_file = nullptr;
    std::FILE* next_music_file = nullptr;
    std::vector<uint8_t> music_buffer;  // one buffer's worth read at a time
    int32_t music_buffer_size;
    int32_t music_stopped = 1;
    int32_t music_draining;  // a once-only file has ended; its last buffers still play
    std::array<int32_t, kEffectSampleCount> sample_file;
    std::array<int32_t, kEffectFileCount> file_sample;
    std::array<std::vector<uint8_t>, kEffectFileCount> file_data;
    int32_t file_count = 1;
    int32_t effects_volume = 100;
    std::array<int32_t, kEffectSampleCount> sample_volume;
    std::array<int32_t, kEffectSampleCount> sample_paused;

    // The music director (its saved words live in engine_saved_state).
    int32_t current_track;
    int32_t requested_track;
    int32_t requested_volume;
    int32_t restart_request;
    uint32_t silence_start;
    int32_t oud_runs_left, flute_runs_left, last_oud, last_flute;
    int32_t gap_index, bigwin_turn, bigloss_turn, town_turn, picks_made;
    uint32_t battle_start_time;
    int32_t own_points_start, own_points_now, enemy_points_start, enemy_points_now;
    int32_t battle_trend;
    int32_t last_glory_track;
    uint32_t last_warning_time;
    int32_t music_stop_flag;
    int32_t timer_busy;
    int32_t timer_running;
    CombatActivity combat;
    MusicTimerView timer_view;
    int32_t speech_turn_stream;       // play_speech_stream's own channel turn
    int32_t speech_turn_alternating;  // play_speech_alternating's
    SoundRandom random;               // main-thread choices
    SoundRandom music_random;         // the music's own, drawn under the sound lock

    // Start and end.
    void startup();
    void shutdown();

    // Channels.
    void play_on_channel(int32_t channel, const char* file, uint32_t flags);
    int32_t stop_channel(int32_t channel);
    bool is_channel_playing(int32_t channel);
    void set_channel_volume(int32_t channel, int32_t volume);
    void set_stream_volume(int32_t channel, int32_t percent);
    void restore_ducked_music();
    void play_ambient_stream(const char* file);
    void play_ambient_stream_flags(const char* file, uint32_t flags);
    void play_ambient_fade_stream(const char* file);
    void play_ambient_fade_stream_flags(const char* file, uint32_t flags);
    void play_speech(const char* file, uint32_t flags);
    void play_speech_stream(const char* file);
    void play_speech_alternating(const char* file);
    void play_tutorial_speech(const char* file);

    // Effects.
    int32_t load_sample_file(const char* name);
    void assign_effect_sample(int32_t file);
    void set_effect_volume_pan(int32_t file, int32_t percent, int32_t pan);
    void start_effect(int32_t file);
    bool is_effect_playing(int32_t file);

    // Switches, pause and stops.
    void sound_off();
    void sound_on();
    void pause_all();
    void resume_all();
    void stop_speech();
    void stop_speech_channels();
    void stop_all_sounds();
    void stop_effects_and_speech();
    void stop_music();
    bool is_speech_playing();

    // Music requests (main thread).
    void play_music(int32_t track);
    void play_music_scaled(int32_t track, int32_t factor);
    void request_music_restart() { restart_request = 1; }
    void fade_out_music();
    void play_track15_then_fade();
    void play_next_bigwin_music();
    void play_next_bigloss_music();
    void set_music_hold(int32_t flag);
    void play_glory_music_once();
    void reset_music_director();
    void music_director();
    // Before a map or saved game is read: a battle fades out and the director starts afresh.
    void prepare_for_load();
    // After a saved game was read: nothing plays any more (the load faded it out) and the view
    // has been set up afresh, so the restored phase and hold are dropped, and the director picks
    // the music for the game as it stands -- a battle still on starts its music again.
    void settle_after_load();

    // Starting music files.
    void play_music_named(const char* file);
    void play_music_named_scaled(const char* file, int32_t percent);
    void play_music_named_scaled_once(const char* file, int32_t percent);
    void play_music_file(const char* file);

    // Streaming (the timer thread, and twice at a music start).
    void stream_music();

    // The director's steps.
    void pick_game_music();
    void start_battle_music(int32_t kind);
    void end_battle_music();
    void battle_music_step();
    void continue_music();

private:
    bool may_start(int32_t channel) const;
    void start_music_channel(const char* file, uint32_t flags);
    void start_stream_channel(int32_t channel, const char* file, uint32_t flags);
    void start_music_with_volume(const char* file, int32_t volume, uint32_t flags);
    void apply_channel_volume(int32_t channel);
    void release_all_effect_samples();
    void speak_on_turn(int32_t& turn, const char* file, int32_t volume);
    int32_t read_music(uint8_t* into, int32_t size);
    bool queue_track_file(int32_t track);
    void chain_interlude(int32_t first_track, int32_t choices, int32_t& runs_left, int32_t& last);
    void copy_timer_view();
    void director_warnings();
    bool director_fades(uint32_t now);
    void director_requested_track();
    void director_single_player(uint32_t now);
    void director_network(uint32_t now);
    void director_silences(uint32_t now);
    void update_battle_trend(uint32_t now);
    void count_battle_points();
    void request_first_battle_piece();
    void queue_next_glory_piece();
    void play_once_after_queue();
    void repeat_current_piece();  // a once-only piece loops until something replaces it
    void end_battle_sequence();
    void battle_step_small();
    void drop_queued_music();
};

extern SoundSystem sound_system;

// The one lock of the sound: the timer callback and every sound operation take it, so the timer
// thread and the main thread never work on the music at the same time. It is recursive because
// the callback's own stop of the music takes it again.
std::recursive_mutex& sound_lock();

// The music timer's callback, every 50 ms on the timer's thread.
void sound_timer_callback();
