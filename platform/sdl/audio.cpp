/*
 * Plays sound effects, file streams, music and video sound through one shared Mixer, which sums
 * them into 16-bit stereo. Callers change voices from their own thread while SDL's device thread
 * pulls rendered frames through the callback, so both sides take the one lock in the shared state.
 * Sounds are resampled to the output rate before they reach a voice, except video sound, which is
 * queued as it comes. Opening resets the mixer, so voices have to be set up after it. Without a
 * device, the same mixer can be driven by asking for frames directly.
 */
#include "platform/audio.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>

#include "platform/os.h"
#include "platform/wav_reader.h"

namespace platform {
namespace {

// The lock guards the other fields, since the device thread renders from the mixer while callers
// alter it. A device of 0 means none is held, which is also the case when audio is open on a
// backend without a device.
struct AudioState {
    std::recursive_mutex lock;
    Mixer mixer;
    bool open = false;
    AudioBackend backend = AudioBackend::device;
    SDL_AudioDeviceID device = 0;
    std::array<bool, Mixer::kStreamVoices> stream_used{};
};

// Built on first use, so it is ready however early a caller arrives.
AudioState& audio() {
    static AudioState state;
    return state;
}

using Guard = std::lock_guard<std::recursive_mutex>;

bool valid_sample(int v) {
    return v >= 1 && v < Mixer::kSampleVoices;
}
// Reads the shared slot table, so the caller must hold the lock. The range test comes first and
// keeps a bad number from indexing the table; slot 0 is refused because opening a stream never
// hands it out.
bool valid_stream(int s) {
    return s >= 1 && s < Mixer::kStreamVoices && audio().stream_used[size_t(s)];
}
int32_t clamp127(int32_t v) {
    return v < 0 ? 0 : v > 127 ? 127 : v;
}

// The audio subsystem starts with the first open and stays until the process ends. Stopping it
// waits for its device-watching thread, which sleeps a tenth of a second between looks: a machine
// without a sound device paid that at start-up, and every machine at exit.
bool start_audio_subsystem() {
    static bool started = false;
    // A failed start leaves the flag false, so the next open tries again.
    if (!started) started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return started;
}

void device_callback(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    Guard g(audio().lock);
    // SDL gives the length in bytes and the mixer wants 16-bit values: 4096 bytes are 2048 values,
    // or 1024 stereo frames.
    audio().mixer.render(std::span<int16_t>(out, size_t(len) / 2));
}

std::vector<int16_t> at_output_rate(const PcmSound& pcm) {
    return resample(pcm, kOutputRate).samples;
}

// Reads in 64 KB chunks, so the size need not be known beforehand. A file that cannot be opened
// gives false and leaves the buffer as it was; an empty file gives true with no bytes.
bool read_whole(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(resolve_path(path).c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}

}  // namespace

// Takes effect at the next open. Closing goes by the stored device and not by the backend, so
// changing it while audio is open does not strand the device.
void set_audio_backend(AudioBackend backend) {
    Guard g(audio().lock);
    audio().backend = backend;
}

bool audio_open() {
    // Must come before the lock is taken here: closing waits for the device thread, which may
    // itself be waiting for that lock.
    audio_close();
    AudioState& a = audio();
    Guard g(a.lock);
    a.mixer = Mixer{};
    a.stream_used = {};
    if (a.backend == AudioBackend::none) return false;
    if (a.backend == AudioBackend::device) {
        if (!start_audio_subsystem()) return false;
        SDL_AudioSpec want{}, have{};
        want.freq = int(kOutputRate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = device_callback;
        // With no changes allowed (the last 0), SDL converts to the hardware's format itself, so
        // the callback can count on 16-bit stereo at the output rate.
        a.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (a.device == 0) return false;
        // SDL opens a device paused, and this sets it running. A callback that comes at once waits
        // for the lock until the open is complete.
        SDL_PauseAudioDevice(a.device, 0);
    }
    a.open = true;
    return true;
}

void audio_close() {
    AudioState& a = audio();
    SDL_AudioDeviceID device;
    {
        Guard g(a.lock);
        if (!a.open) return;
        a.open = false;
        device = a.device;
        a.device = 0;
    }
    // Closing waits for the device thread, which takes the lock: never close while holding it.
    if (device != 0) SDL_CloseAudioDevice(device);
    // The lock was let go for the close, so it is taken again; by now no callback can be rendering
    // from the voices being dropped.
    Guard g(a.lock);
    a.mixer = Mixer{};
    a.stream_used = {};
}

bool audio_is_open() {
    Guard g(audio().lock);
    return audio().open;
}

bool audio_sample_set_wav(int voice, std::span<const uint8_t> wav) {
    if (!valid_sample(voice)) return false;
    PcmSound pcm;
    const bool ok = read_wav(wav, pcm) == WavError::none;
    Guard g(audio().lock);
    // A WAV that cannot be read still replaces the voice's sound, with an empty one, so a later
    // start does not replay the previous sound.
    audio().mixer.sample(voice).load(ok ? at_output_rate(pcm) : std::vector<int16_t>{});
    return ok;
}

void audio_sample_set_volume(int voice, int32_t volume) {
    Guard g(audio().lock);
    if (valid_sample(voice)) audio().mixer.sample(voice).volume = clamp127(volume);
}

void audio_sample_set_pan(int voice, int32_t pan) {
    Guard g(audio().lock);
    if (valid_sample(voice)) audio().mixer.sample(voice).pan = clamp127(pan);
}

void audio_sample_set_loop_count(int voice, int32_t count) {
    Guard g(audio().lock);
    // A negative count becomes one play; zero is passed on to the mixer as it is.
    if (valid_sample(voice)) audio().mixer.sample(voice).loop_count = count < 0 ? 1 : count;
}

void audio_sample_start(int voice) {
    Guard g(audio().lock);
    if (!valid_sample(voice)) return;
    MixVoice& v = audio().mixer.sample(voice);
    v.frame = 0;
    v.plays_done = 0;
    v.state = VoiceState::playing;
}

// Keeps the position, so a resume goes on from the same frame. A voice that is not playing is left
// alone, which keeps a finished one from being revived by stop and resume.
void audio_sample_stop(int voice) {
    Guard g(audio().lock);
    if (!valid_sample(voice)) return;
    MixVoice& v = audio().mixer.sample(voice);
    if (v.state == VoiceState::playing) v.state = VoiceState::paused;
}

void audio_sample_resume(int voice) {
    Guard g(audio().lock);
    if (!valid_sample(voice)) return;
    MixVoice& v = audio().mixer.sample(voice);
    if (v.state == VoiceState::paused) v.state = VoiceState::playing;
}

// Unlike a stop, this cannot be resumed: only a new start plays the voice again.
void audio_sample_end(int voice) {
    Guard g(audio().lock);
    if (valid_sample(voice)) audio().mixer.sample(voice).state = VoiceState::done;
}

bool audio_sample_playing(int voice) {
    Guard g(audio().lock);
    return valid_sample(voice) && audio().mixer.sample(voice).state == VoiceState::playing;
}

// Gives a slot number from 1 up, or -1 if the file cannot be read, audio is closed or every slot
// is taken. The stream does not start by itself from here; the caller sets volume and loops, then
// starts it.
int audio_stream_open(const std::string& path) {
    std::vector<uint8_t> bytes;
    PcmSound pcm;
    if (!read_whole(path, bytes)) return -1;
    if (const WavError e = read_wav(bytes, pcm); e != WavError::none) {
        std::fprintf(stderr, "ombrevia: cannot play the sound %s: %s\n", path.c_str(),
                     wav_error_text(e));
        return -1;
    }
    // Reading and resampling a whole file is slow, so it is done before taking the lock, which
    // would otherwise hold up the device thread.
    std::vector<int16_t> stereo = at_output_rate(pcm);
    AudioState& a = audio();
    Guard g(a.lock);
    if (!a.open) return -1;
    for (int s = 1; s < Mixer::kStreamVoices; ++s) {
        if (a.stream_used[size_t(s)]) continue;
        a.stream_used[size_t(s)] = true;
        MixVoice& v = a.mixer.stream(s);
        // Clears the volume, loop count and position left by the slot's last user.
        v = MixVoice{};
        v.load(std::move(stereo));
        return s;
    }
    return -1;
}

void audio_stream_close(int stream) {
    Guard g(audio().lock);
    if (!valid_stream(stream)) return;
    audio().stream_used[size_t(stream)] = false;
    audio().mixer.stream(stream) = MixVoice{};
}

void audio_stream_set_volume(int stream, int32_t volume) {
    Guard g(audio().lock);
    if (valid_stream(stream)) audio().mixer.stream(stream).volume = clamp127(volume);
}

void audio_stream_set_loop_count(int stream, int32_t count) {
    Guard g(audio().lock);
    if (valid_stream(stream)) audio().mixer.stream(stream).loop_count = count < 0 ? 1 : count;
}

void audio_stream_start(int stream) {
    Guard g(audio().lock);
    if (!valid_stream(stream)) return;
    MixVoice& v = audio().mixer.stream(stream);
    v.frame = 0;
    v.plays_done = 0;
    v.state = VoiceState::playing;
}

void audio_stream_pause(int stream, bool pause) {
    Guard g(audio().lock);
    if (!valid_stream(stream)) return;
    MixVoice& v = audio().mixer.stream(stream);
    if (pause && v.state == VoiceState::playing) v.state = VoiceState::paused;
    if (!pause && v.state == VoiceState::paused) v.state = VoiceState::playing;
}

bool audio_stream_playing(int stream) {
    Guard g(audio().lock);
    return valid_stream(stream) && audio().mixer.stream(stream).state == VoiceState::playing;
}

void audio_music_init(int32_t volume, int32_t pan) {
    Guard g(audio().lock);
    Mixer& m = audio().mixer;
    // The reset goes first, so that the volume and pan set next are the ones that stand.
    m.music_reset();
    m.music().volume = clamp127(volume);
    m.music().pan = clamp127(pan);
}

int audio_music_buffer_ready() {
    Guard g(audio().lock);
    return audio().mixer.music_buffer_ready();
}

void audio_music_load_buffer(int index, std::span<const uint8_t> stereo16) {
    PcmSound pcm{kMusicRate, read_raw_stereo16(stereo16)};
    // Resampled before the lock is taken, so that the device thread is not kept waiting.
    std::vector<int16_t> stereo = at_output_rate(pcm);
    Guard g(audio().lock);
    audio().mixer.music_load(index, std::move(stereo));
}

void audio_music_set_volume(int32_t volume) {
    Guard g(audio().lock);
    audio().mixer.music().volume = clamp127(volume);
}

void audio_music_stop() {
    Guard g(audio().lock);
    MixVoice& v = audio().mixer.music();
    if (v.state == VoiceState::playing) v.state = VoiceState::paused;
}

void audio_music_resume() {
    Guard g(audio().lock);
    MixVoice& v = audio().mixer.music();
    if (v.state == VoiceState::paused) v.state = VoiceState::playing;
}

void audio_music_end() {
    Guard g(audio().lock);
    audio().mixer.music_reset();
}

bool audio_music_playing() {
    Guard g(audio().lock);
    return audio().mixer.music().state == VoiceState::playing;
}

// Returns a copy taken under the lock, so the values belong to one moment. A bad sample or stream
// number gives an empty view; for music the index is ignored.
VoiceView audio_inspect(VoiceKind kind, int index) {
    Guard g(audio().lock);
    Mixer& m = audio().mixer;
    if (kind == VoiceKind::sample && !valid_sample(index)) return {};
    if (kind == VoiceKind::stream && !valid_stream(index)) return {};
    const MixVoice& v = kind == VoiceKind::sample   ? m.sample(index)
                        : kind == VoiceKind::stream ? m.stream(index)
                                                    : m.music();
    // Samples are interleaved left and right, so 2000 values are 1000 frames, the same unit as the
    // position.
    return {v.state, v.volume, v.pan, v.loop_count, v.frame, v.samples.size() / 2};
}

namespace {

// Hands out the mixer's queued voices as numbered streams. A stream number is the slot plus one,
// leaving 0 to mean that none could be had. Samples are not resampled here, so they must already
// be at the rate this reports.
class MixerVideoSound final : public VideoSoundOutput {
public:
    int32_t rate() const override { return int32_t(kOutputRate); }
    int32_t open_stream() override {
        Guard g(audio().lock);
        if (!audio().open) return 0;
        for (int i = 0; i < Mixer::kQueuedVoices; ++i) {
            QueuedVoice& v = audio().mixer.queued(i);
            if (v.open) continue;
            v = QueuedVoice{};
            v.open = true;
            return i + 1;
        }
        return 0;
    }
    void queue(int32_t stream, std::span<const int16_t> samples) override {
        Guard g(audio().lock);
        if (QueuedVoice* v = voice(stream))
            v->samples.insert(v->samples.end(), samples.begin(), samples.end());
    }
    void pause(int32_t stream, bool paused) override {
        Guard g(audio().lock);
        if (QueuedVoice* v = voice(stream)) v->paused = paused;
    }
    void close_stream(int32_t stream) override {
        Guard g(audio().lock);
        // Samples queued but not yet played are dropped, and the slot can be given out again.
        if (QueuedVoice* v = voice(stream)) *v = QueuedVoice{};
    }

private:
    // The caller must hold the lock for as long as it uses the pointer. Numbers out of range and
    // closed streams give null, which the callers treat as nothing to do.
    static QueuedVoice* voice(int32_t stream) {
        if (stream < 1 || stream > Mixer::kQueuedVoices) return nullptr;
        QueuedVoice& v = audio().mixer.queued(stream - 1);
        return v.open ? &v : nullptr;
    }
};

}  // namespace

VideoSoundOutput* audio_video_sound() {
    static MixerVideoSound output;
    return &output;
}

void audio_render(std::span<int16_t> out) {
    Guard g(audio().lock);
    audio().mixer.render(out);
}

// Moves the voices on as if the frames had been played, and throws the sound away. The scratch
// buffer holds 2048 stereo frames, so 5000 frames go as 2048, 2048 and 904, with the lock released
// between rounds.
void audio_advance_frames(size_t frames) {
    std::vector<int16_t> scratch(4096);
    while (frames > 0) {
        const size_t n = std::min<size_t>(frames, scratch.size() / 2);
        audio_render(std::span<int16_t>(scratch.data(), n * 2));
        frames -= n;
    }
}

}  // namespace platform
