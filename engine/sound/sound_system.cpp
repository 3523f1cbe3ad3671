/*
 * Plays sound along two paths: numbered channels, where channel 0 is the buffered music and the
 * others are streams, and effects, whose files stay in memory and borrow a mixer sample while they
 * sound. Channel requests pass through play_on_channel, which stops the old sound before starting
 * the new one. The timer callback keeps the music buffers filled and stops the music once its
 * voice falls silent. The main thread and the timer share this state under one recursive lock, and
 * startup has to open the driver before anything can play.
 */
#include "engine/sound/sound_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/gfx/display.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_hooks.h"
#include "engine/video/video_player.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/os.h"
#include "platform/wav_reader.h"

SoundSystem sound_system;

namespace {

using SoundGuard = std::lock_guard<std::recursive_mutex>;

constexpr int32_t GAME_MODE_TUTORIAL_VALUE = 4;

// Built on first use, so it does not depend on the order in which global objects are constructed.
platform::PeriodicTimer& music_timer() {
    static platform::PeriodicTimer timer;
    return timer;
}

// Scales the user's setting by a percentage and keeps the result within 0..127: 100 at 80 percent
// gives 80, while 127 at 150 percent gives 190 and is cut to 127.
int32_t to_audio_volume(int32_t user, int32_t percent) {
    return std::clamp(user * percent / 100, 0, 127);
}

// An empty file counts as a failure too. If the file cannot be opened, the vector keeps its old
// contents.
bool read_whole_file(const char* name, std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(platform::resolve_path(name).c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    uint8_t chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return !bytes.empty();
}

}  // namespace

// The lock is recursive because public methods call one another while holding it, as play_speech
// does with play_on_channel and that with stop_channel.
std::recursive_mutex& sound_lock() {
    static std::recursive_mutex lock;
    return lock;
}

void SoundSystem::startup() {
    SoundGuard g(sound_lock());
    driver_open = platform::audio_open() ? 1 : 0;
    if (!driver_open) return;
    video_player.use_miles(platform::audio_video_sound());
    in_use = {};
    sample_file = {};
    // Effect files are numbered from 1, since 0 in sample_file marks a free sample.
    file_count = 1;
    file_sample.fill(-1);
    music_scale = 100;
    music_fade = MUSIC_FADE_NONE;
    music_buffer_size = kMinMusicBufferSize;
    music_file = next_music_file = nullptr;
    // No track has this number, so the first valid request is never mistaken for a repeat.
    requested_track = -1;
    current_track = 0;
    silence_start = 0;
    // The two generators are mixed with different constants, so they get different seeds even when
    // both clock readings are equal.
    random.seed(platform::clock_ms() ^ 0x5EED5EEDu);
    music_random.seed(platform::clock_ms() ^ 0x0DDBA11u);
    platform::TimerCaps caps{};
    if (!platform::timer_caps(caps)) return;
    // Asks for 10 ms unless the system's limits forbid it: a minimum of 15 gives 15, and a maximum
    // of 5 gives 5.
    const uint32_t period = std::min(std::max(caps.period_min, 10u), caps.period_max);
    platform::timer_begin_period(period);
    // Started last, when the state that the callback reads has been set.
    timer_running = music_timer().start(kMusicTimerPeriodMs, sound_timer_callback) ? 1 : 0;
}

void SoundSystem::shutdown() {
    // The callback only ever tries the lock, so waiting for it here cannot deadlock.
    music_timer().stop();
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    video_player.close_all();
    timer_running = 0;
    for (int32_t n = 0; n < kSoundChannelCount; ++n) {
        // With the flags cleared, stop_channel cannot refuse a protected stream that is still
        // playing.
        play_flags[size_t(n)] = 0;
        stop_channel(n);
    }
    // The samples end before the file bytes are dropped, because start_effect gave the mixer those
    // very vectors.
    release_all_effect_samples();
    for (auto& data : file_data)
        data = {};
    music_buffer = {};
    platform::audio_close();
    driver_open = 0;
}

// A channel still in use after stop_channel holds a protected stream, and the new sound is then
// dropped.
bool SoundSystem::may_start(int32_t channel) const {
    // The window is taken as active until it is first sent to the background: the first focus
    // message comes only after start-up has asked for the menu music.
    return enabled && !display.suspended && !in_use[size_t(channel)];
}

void SoundSystem::apply_channel_volume(int32_t n) {
    const int32_t v = to_audio_volume(user_volume[size_t(n)], current_volume[size_t(n)]);
    if (n == SOUND_CHANNEL_MUSIC) {
        platform::audio_music_set_volume(v);
    } else {
        platform::audio_stream_set_volume(stream[size_t(n)], v);
    }
}

// Frees a channel, with 0 as the result on every path. The music is always stopped, whatever its
// flags; a stream with PLAY_PROTECT is left alone while it plays, so callers that must silence it
// clear that flag first.
int32_t SoundSystem::stop_channel(int32_t n) {
    SoundGuard g(sound_lock());
    if (!driver_open || n < 0 || n >= kSoundChannelCount) return 0;
    if (n == SOUND_CHANNEL_MUSIC) {
        in_use[0] = 0;
        music_stop_flag = 1;
        if (music_file) {
            // The voice ends before its file is closed, and both file pointers are cleared below
            // so that no later call closes them again.
            platform::audio_music_end();
            std::fclose(music_file);
        }
        if (next_music_file) std::fclose(next_music_file);
        music_file = next_music_file = nullptr;
        music_stopped = 1;
        music_draining = 0;
        music_stop_flag = 0;
        current_track = 0;
        return 0;
    }
    const size_t i = size_t(n);
    if (!in_use[i]) return 0;
    if ((play_flags[i] & PLAY_PROTECT) && platform::audio_stream_playing(stream[i])) return 0;
    platform::audio_stream_close(stream[i]);
    in_use[i] = 0;
    stream[i] = 0;
    return 0;
}

// in_use alone is not enough: a stream that has run out keeps its channel until stop_channel frees
// it, so the platform is asked as well.
bool SoundSystem::is_channel_playing(int32_t n) {
    SoundGuard g(sound_lock());
    if (!driver_open || n < 0 || n >= kSoundChannelCount || !in_use[size_t(n)]) return false;
    if (n == SOUND_CHANNEL_MUSIC) return platform::audio_music_playing();
    return platform::audio_stream_playing(stream[size_t(n)]);
}

void SoundSystem::play_on_channel(int32_t n, const char* file, uint32_t flags) {
    SoundGuard g(sound_lock());
    if (!driver_open || n < 0 || n >= kSoundChannelCount) return;
    // Overwriting the old flags removes PLAY_PROTECT, so the stop below succeeds even on a
    // protected stream.
    if (flags & PLAY_FORCE) play_flags[size_t(n)] = 1;
    // Replacing the music keeps the track the director has just made current.
    const int32_t track = current_track;
    stop_channel(n);
    current_track = track;
    if (!may_start(n)) return;
    if (n == SOUND_CHANNEL_MUSIC) {
        start_music_channel(file, flags);
    } else {
        start_stream_channel(n, file, flags);
    }
}

void SoundSystem::start_music_channel(const char* file, uint32_t flags) {
    platform::audio_music_init(to_audio_volume(user_volume[0], file_volume[0]), 64);
    current_volume[0] = file_volume[0];
    music_file = std::fopen(platform::resolve_path(file).c_str(), "rb");
    play_flags[0] = flags;
    music_stopped = 0;
    // Must be cleared before the first fill, since stream_music returns at once while draining.
    music_draining = 0;
    if (!music_file) return;
    // Two calls fill both buffers before the timer takes over. If a play-once file fits into the
    // first buffer, that call sets music_draining and the second does nothing.
    stream_music();
    stream_music();
    // Set only when the file could be opened, because the timer serves the music by this flag.
    in_use[0] = 1;
}

void SoundSystem::start_stream_channel(int32_t n, const char* file, uint32_t flags) {
    const size_t i = size_t(n);
    const int handle = platform::audio_stream_open(file);
    // A failed open leaves the channel free.
    if (handle < 0) return;
    in_use[i] = 1;
    play_flags[i] = flags;
    stream[i] = handle;
    if ((flags & PLAY_DUCK_MUSIC) && in_use[0]) {
        // Halves the file's own volume rather than the current one, so a second speech does not
        // duck the music further: 80 becomes 40 both times.
        current_volume[0] = file_volume[0] / 2;
        apply_channel_volume(SOUND_CHANNEL_MUSIC);
    }
    // Forced and protected sounds play once, whatever loop count their flags carry.
    const bool once = flags & (PLAY_FORCE | PLAY_PROTECT);
    current_volume[i] = file_volume[i];
    apply_channel_volume(n);
    platform::audio_stream_set_loop_count(handle, once ? 1 : int32_t(flags & PLAY_LOOP_COUNT_MASK));
    platform::audio_stream_start(handle);
}

// Brings the music back to full volume after a ducking speech has run out. It finds the finished
// speech because the channel stays in use until it is stopped, and it clears PLAY_DUCK_MUSIC so
// that the same speech is handled once.
void SoundSystem::restore_ducked_music() {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    for (int32_t n : {SOUND_CHANNEL_SPEECH, SOUND_CHANNEL_SPEECH2}) {
        const size_t i = size_t(n);
        if (!in_use[i] || !(play_flags[i] & PLAY_DUCK_MUSIC)) continue;
        if (platform::audio_stream_playing(stream[i])) continue;
        play_flags[i] &= ~PLAY_DUCK_MUSIC;
        current_volume[0] = file_volume[0];
        apply_channel_volume(SOUND_CHANNEL_MUSIC);
    }
}

// Sets the user's volume for a channel, or for all effects when n is -1. The value is stored even
// while nothing plays, and the next sound to start picks it up.
void SoundSystem::set_channel_volume(int32_t n, int32_t v) {
    SoundGuard g(sound_lock());
    if (n == -1) {
        effects_volume = v;
        if (!driver_open) return;
        for (int32_t i = 1; i < kEffectSampleCount; ++i)
            platform::audio_sample_set_volume(i, to_audio_volume(v, sample_volume[size_t(i)]));
        return;
    }
    if (n < 0 || n >= kSoundChannelCount) return;
    user_volume[size_t(n)] = v;
    if (driver_open && in_use[size_t(n)]) apply_channel_volume(n);
}

void SoundSystem::set_stream_volume(int32_t n, int32_t percent) {
    SoundGuard g(sound_lock());
    if (!driver_open || n < 0 || n >= kSoundChannelCount || !in_use[size_t(n)]) return;
    // Changes only the current volume; file_volume stays, and the next start on this channel goes
    // back to it.
    current_volume[size_t(n)] = percent;
    apply_channel_volume(n);
}

void SoundSystem::play_ambient_stream(const char* file) {
    // Protected and played once, so a further call while the stream still sounds is dropped
    // instead of cutting it off.
    play_ambient_stream_flags(file, PLAY_PROTECT + 1);
}

void SoundSystem::play_ambient_stream_flags(const char* file, uint32_t flags) {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    file_volume[1] = fx_manager.fx_volume_of(file);
    play_on_channel(SOUND_CHANNEL_AMBIENT, file, flags);
}

void SoundSystem::play_ambient_fade_stream(const char* file) {
    play_ambient_fade_stream_flags(file, 1);
}

// Looks up no volume, unlike play_ambient_stream_flags: the stream starts at whatever file_volume
// holds for this channel.
void SoundSystem::play_ambient_fade_stream_flags(const char* file, uint32_t flags) {
    play_on_channel(SOUND_CHANNEL_AMBIENT_FADE, file, flags);
}

void SoundSystem::play_speech(const char* file, uint32_t flags) {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    file_volume[3] = file_volume[4] = fx_manager.fx_volume_of(file);
    play_on_channel(SOUND_CHANNEL_SPEECH, file, flags);
}

// Alternates between the two speech channels, so a new line need not cut off the one before it.
// The caller's turn flips at each accepted line: 0 uses SOUND_CHANNEL_SPEECH, 1 uses
// SOUND_CHANNEL_SPEECH2.
void SoundSystem::speak_on_turn(int32_t& turn, const char* file, int32_t volume) {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    const bool held =
        in_use[3] && (play_flags[3] & PLAY_PROTECT) && platform::audio_stream_playing(stream[3]);
    // Tested before the turn flips, so a refused line does not use up a turn.
    if (held || sound_hooks.game_mode() == GAME_MODE_TUTORIAL_VALUE) return;
    file_volume[3] = file_volume[4] = volume;
    const int32_t channel = turn == 0 ? SOUND_CHANNEL_SPEECH : SOUND_CHANNEL_SPEECH2;
    turn = 1 - turn;
    play_on_channel(channel, file, 1);
}

void SoundSystem::play_speech_stream(const char* file) {
    speak_on_turn(speech_turn_stream, file, 100);
}

void SoundSystem::play_speech_alternating(const char* file) {
    speak_on_turn(speech_turn_alternating, file, fx_manager.fx_volume_of(file));
}

void SoundSystem::play_tutorial_speech(const char* file) {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    file_volume[3] = file_volume[4] = 100;
    if (in_use[4]) stop_channel(SOUND_CHANNEL_SPEECH2);
    play_on_channel(SOUND_CHANNEL_SPEECH2, file, PLAY_DUCK_MUSIC + 1);
}

// Returns the effect's number, or -1 on failure. file_count grows only on success, so a failed
// load leaves its slot for the next file.
int32_t SoundSystem::load_sample_file(const char* name) {
    SoundGuard g(sound_lock());
    if (!driver_open || file_count >= kEffectFileCount) return -1;
    std::vector<uint8_t>& bytes = file_data[size_t(file_count)];
    if (!read_whole_file(name, bytes)) return -1;
    // A sound the mixer cannot play is refused once, here, rather than played as silence.
    if (const platform::WavError e = platform::check_wav(bytes); e != platform::WavError::none) {
        std::fprintf(stderr, "ombrevia: cannot play the sound %s: %s\n", name,
                     platform::wav_error_text(e));
        bytes.clear();
        return -1;
    }
    return file_count++;
}

// Binds the effect to the first free sample, which has to happen before its volume is set or it is
// started. With every sample taken the effect stays at -1, and those later calls quietly do
// nothing.
void SoundSystem::assign_effect_sample(int32_t f) {
    SoundGuard g(sound_lock());
    if (!driver_open || f < 1 || f >= file_count || file_sample[size_t(f)] != -1) return;
    for (int32_t i = 1; i < kEffectSampleCount; ++i) {
        if (sample_file[size_t(i)] != 0) continue;
        sample_file[size_t(i)] = f;
        file_sample[size_t(f)] = i;
        return;
    }
}

void SoundSystem::set_effect_volume_pan(int32_t f, int32_t percent, int32_t pan) {
    SoundGuard g(sound_lock());
    if (!driver_open || f < 1 || f >= file_count || file_sample[size_t(f)] < 1) return;
    const int32_t i = file_sample[size_t(f)];
    // Kept so that set_channel_volume can rescale this sample when the user changes the effects
    // volume.
    sample_volume[size_t(i)] = percent;
    platform::audio_sample_set_volume(i, to_audio_volume(effects_volume, percent));
    platform::audio_sample_set_pan(i, pan);
    platform::audio_sample_set_loop_count(i, 1);
}

void SoundSystem::start_effect(int32_t f) {
    SoundGuard g(sound_lock());
    if (!driver_open || !enabled || f < 1 || f >= file_count || file_sample[size_t(f)] < 1) return;
    const int32_t i = file_sample[size_t(f)];
    platform::audio_sample_set_wav(i, file_data[size_t(f)]);
    platform::audio_sample_start(i);
}

// Also the place where a finished effect gives its sample back. If nobody asks, the sample stays
// bound until release_all_effect_samples runs.
bool SoundSystem::is_effect_playing(int32_t f) {
    SoundGuard g(sound_lock());
    if (!driver_open || f < 1 || f >= file_count || file_sample[size_t(f)] < 1) return false;
    const int32_t i = file_sample[size_t(f)];
    // A sample held by pause_all still has its sound to finish.
    if (platform::audio_sample_playing(i) || sample_paused[size_t(i)]) return true;
    sample_file[size_t(i)] = 0;
    file_sample[size_t(f)] = -1;
    return false;
}

// Takes no lock itself, so the caller must hold it. The loaded files and their numbers stay valid;
// only the bindings to samples go.
void SoundSystem::release_all_effect_samples() {
    for (int32_t i = 1; i < kEffectSampleCount; ++i) {
        platform::audio_sample_end(i);
        sample_file[size_t(i)] = 0;
        sample_paused[size_t(i)] = 0;
    }
    file_sample.fill(-1);
}

void SoundSystem::sound_off() {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    for (int32_t n = 0; n < kSoundChannelCount; ++n) {
        // Protected streams would otherwise survive the stop.
        play_flags[size_t(n)] &= ~PLAY_PROTECT;
        stop_channel(n);
    }
    release_all_effect_samples();
    enabled = 0;
}

void SoundSystem::sound_on() {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    // Has to come before play_on_channel, because may_start refuses every sound while this is 0.
    enabled = 1;
    music_list_volume = fx_manager.fx_volume_of(music_file_name.data());
    file_volume[0] = music_scale * music_list_volume / 100;
    // Starts the last named music from its beginning, with the flags that sound_off left in place.
    play_on_channel(SOUND_CHANNEL_MUSIC, music_file_name.data(), play_flags[0]);
}

// Notes what was sounding at this moment, so that resume_all wakes only those channels and samples
// and not ones that had already finished.
void SoundSystem::pause_all() {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    for (int32_t n = 0; n < kSoundChannelCount; ++n) {
        const bool playing = is_channel_playing(n);
        paused[size_t(n)] = playing;
        if (!playing) continue;
        if (n == SOUND_CHANNEL_MUSIC) {
            platform::audio_music_stop();
        } else {
            platform::audio_stream_pause(stream[size_t(n)], true);
        }
    }
    for (int32_t i = 1; i < kEffectSampleCount; ++i) {
        if (sample_file[size_t(i)] == 0 || !platform::audio_sample_playing(i)) continue;
        sample_paused[size_t(i)] = 1;
        platform::audio_sample_stop(i);
    }
}

void SoundSystem::resume_all() {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    for (int32_t n = 0; n < kSoundChannelCount; ++n) {
        if (!paused[size_t(n)]) continue;
        paused[size_t(n)] = 0;
        if (n == SOUND_CHANNEL_MUSIC) {
            platform::audio_music_resume();
        } else {
            platform::audio_stream_pause(stream[size_t(n)], false);
        }
    }
    for (int32_t i = 1; i < kEffectSampleCount; ++i) {
        if (!sample_paused[size_t(i)]) continue;
        sample_paused[size_t(i)] = 0;
        if (sample_file[size_t(i)] != 0) platform::audio_sample_resume(i);
    }
}

void SoundSystem::stop_speech() {
    SoundGuard g(sound_lock());
    // Clears all flags, so protected lines stop too.
    play_flags[3] = play_flags[4] = 0;
    stop_speech_channels();
}

// Does not override protection; both callers remove PLAY_PROTECT beforehand.
void SoundSystem::stop_speech_channels() {
    stop_channel(SOUND_CHANNEL_SPEECH);
    stop_channel(SOUND_CHANNEL_SPEECH2);
}

void SoundSystem::stop_all_sounds() {
    SoundGuard g(sound_lock());
    if (!driver_open) return;
    play_flags[3] &= ~PLAY_PROTECT;
    play_flags[4] &= ~PLAY_PROTECT;
    stop_speech_channels();
    release_all_effect_samples();
}

void SoundSystem::stop_effects_and_speech() {
    SoundGuard g(sound_lock());
    // Removes the protection of both ambient channels without stopping them here, so the next
    // sound on either channel can replace it.
    play_flags[1] = play_flags[2] = 1;
    stop_all_sounds();
}

void SoundSystem::stop_music() {
    SoundGuard g(sound_lock());
    stop_channel(SOUND_CHANNEL_MUSIC);
    music_fade = MUSIC_FADE_NONE;
    // stop_channel returns early when the driver is closed, so the track is cleared here for that
    // case too.
    current_track = 0;
}

bool SoundSystem::is_speech_playing() {
    SoundGuard g(sound_lock());
    // Once the local game has a result, speech is reported as silent even if a line is still
    // playing.
    if (!driver_open || sound_hooks.local_game_result() != 0) return false;
    return is_channel_playing(SOUND_CHANNEL_SPEECH) || is_channel_playing(SOUND_CHANNEL_SPEECH2);
}

void sound_timer_callback() {
    std::recursive_mutex& lock = sound_lock();
    // The main thread holds the lock while it works on the music: this tick is simply skipped.
    if (!lock.try_lock()) return;
    // The mutex is already held from try_lock; adopt_lock makes the guard release it on every
    // return without locking it again.
    SoundGuard g(lock, std::adopt_lock);
    SoundSystem& s = sound_system;
    if (s.music_stop_flag || s.timer_busy || !s.driver_open) return;
    s.timer_busy = 1;
    // Paused music must be skipped: its silent voice would look like the end of the music, and the
    // branch below would stop it for good.
    if (s.in_use[0] && !s.paused[0]) {
        if (platform::audio_music_playing()) {
            s.stream_music();
        } else {
            s.stop_music();
        }
    }
    s.timer_busy = 0;
}
