// Videos' sound on the SDL audio device: each open video has a stream of queued samples, and the
// device's callback mixes the streams that are not paused. A stand-in until the audio layer's
// mixer takes video streams.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <deque>

#include "platform/video.h"

namespace platform {

namespace {

// Callers name a stream by its slot in a fixed array plus one, so 0 can mean that none was opened.
// The first open_stream opens the device, whose callback then pulls queued samples on its own
// thread. The methods that change a slot hold the device lock while they do, which keeps the
// callback from running meanwhile.
constexpr int32_t kRate = 44100;
constexpr int32_t kStreams = 4;

class SdlVideoSound final : public VideoSoundOutput {
public:
    struct Stream {
        bool open = false;
        bool paused = false;
        // Left and right samples alternate; the front is the next to play.
        std::deque<int16_t> samples;
    };
    SDL_AudioDeviceID device = 0;
    // Set before the first attempt, so a failed one is not repeated and later open_stream calls
    // return 0 at once.
    bool tried = false;
    std::array<Stream, kStreams> streams;

    int32_t rate() const override { return kRate; }

    bool ensure_device() {
        if (device != 0 || tried) return device != 0;
        tried = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        // SDL counts in bytes: 1024 frames of two 2-byte channels are 4096 bytes, which mix gets
        // as 2048 samples.
        want.callback = [](void* self, Uint8* out, int bytes) {
            static_cast<SdlVideoSound*>(self)->mix(reinterpret_cast<int16_t*>(out), bytes / 2);
        };
        want.userdata = this;
        // With no changes allowed, SDL converts for the hardware itself, so mix can rely on this
        // format.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        // SDL opens a device paused; the callback starts only here.
        if (device != 0) SDL_PauseAudioDevice(device, 0);
        return device != 0;
    }

    // On the device's thread, under its lock.
    void mix(int16_t* out, int count) {
        std::fill(out, out + count, int16_t(0));
        for (Stream& s : streams) {
            if (!s.open || s.paused) continue;
            // A stream that runs short adds what it has, and the rest of its share stays silent.
            const int n = std::min(count, int(s.samples.size()));
            for (int i = 0; i < n; ++i)
                out[i] =
                    int16_t(std::clamp(int(out[i]) + int(s.samples[size_t(i)]), -32768, 32767));
            // A paused stream never gets here, so it resumes where it stopped.
            s.samples.erase(s.samples.begin(), s.samples.begin() + n);
        }
    }

    int32_t open_stream() override {
        if (!ensure_device()) return 0;
        SDL_LockAudioDevice(device);
        int32_t id = 0;
        for (int32_t i = 0; i < kStreams && id == 0; ++i)
            if (!streams[size_t(i)].open) {
                streams[size_t(i)] = Stream{true, false, {}};
                id = i + 1;
            }
        SDL_UnlockAudioDevice(device);
        return id;
    }

    void queue(int32_t stream, std::span<const int16_t> samples) override {
        if (stream < 1 || stream > kStreams) return;
        SDL_LockAudioDevice(device);
        auto& q = streams[size_t(stream - 1)].samples;
        q.insert(q.end(), samples.begin(), samples.end());
        SDL_UnlockAudioDevice(device);
    }

    void pause(int32_t stream, bool on) override {
        if (stream < 1 || stream > kStreams) return;
        SDL_LockAudioDevice(device);
        streams[size_t(stream - 1)].paused = on;
        SDL_UnlockAudioDevice(device);
    }

    void close_stream(int32_t stream) override {
        if (stream < 1 || stream > kStreams) return;
        SDL_LockAudioDevice(device);
        // Drops samples not yet played and frees the slot for the next open_stream, which may
        // return the same number.
        streams[size_t(stream - 1)] = Stream{};
        SDL_UnlockAudioDevice(device);
    }
};

}  // namespace

VideoSoundOutput* sdl_video_sound() {
    static SdlVideoSound output;
    return &output;
}

}  // namespace platform
