#pragma once
// Our mixer: sample voices held in memory, file streams decoded on open, and one double-buffered
// music voice, summed into 44,100 Hz stereo 16-bit output. It knows nothing of devices; the
// audio layer owns one and feeds the device (or a test) from it.
#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace platform {

constexpr uint32_t kOutputRate = 44100;

enum class VoiceState { idle, playing, paused, done };

struct MixVoice {
    std::vector<int16_t> samples;  // interleaved stereo at the output rate
    size_t frame = 0;              // next frame to play
    int32_t volume = 127;          // 0..127
    int32_t pan = 64;              // 0 left .. 127 right, 64 centre
    int32_t loop_count = 1;        // plays in all; 0 for ever
    int32_t plays_done = 0;
    VoiceState state = VoiceState::idle;

    // Puts new sound on the voice, ready to start from its first frame.
    void load(std::vector<int16_t> stereo);
};

// Left and right gains in 128ths for a pan: full on both sides at the centre, falling linearly
// to silence on the far side.
struct PanGains {
    int32_t left, right;
};
constexpr PanGains pan_gains(int32_t pan) {
    const int32_t p = pan < 0 ? 0 : pan > 127 ? 127 : pan;
    return {p <= 64 ? 128 : (127 - p) * 128 / 63, p >= 64 ? 128 : p * 128 / 64};
}

// A voice fed from outside while it plays (a video's sound): what is queued is heard once, in
// order; an empty queue is silence, not an end.
struct QueuedVoice {
    bool open = false;
    bool paused = false;
    std::deque<int16_t> samples;  // interleaved stereo at the output rate
};

class Mixer {
public:
    static constexpr int kSampleVoices = 32;  // 0 unused, like the sample handles it serves
    static constexpr int kStreamVoices = 8;
    static constexpr int kQueuedVoices = 4;

    MixVoice& sample(int index) { return samples_[size_t(index)]; }
    MixVoice& stream(int index) { return streams_[size_t(index)]; }
    QueuedVoice& queued(int index) { return queued_[size_t(index)]; }

    // The music voice plays its two buffers in turn; a buffer that has played becomes free to
    // refill. Running out of loaded buffers ends the voice.
    MixVoice& music() { return music_; }
    void music_reset();
    int music_buffer_ready() const;  // 0 or 1, -1 when both still hold unplayed sound
    void music_load(int index, std::vector<int16_t> stereo);

    // Sums every playing voice into out (interleaved stereo, any even length).
    void render(std::span<int16_t> out);

private:
    void mix_voice(MixVoice& v, std::span<int32_t> acc);
    void mix_music(std::span<int32_t> acc);
    void mix_queued(QueuedVoice& v, std::span<int32_t> acc);
    bool music_advance_if_spent();

    std::array<MixVoice, kSampleVoices> samples_{};
    std::array<MixVoice, kStreamVoices> streams_{};
    std::array<QueuedVoice, kQueuedVoices> queued_{};
    MixVoice music_{};
    std::array<std::vector<int16_t>, 2> music_buffers_{};
    std::array<bool, 2> music_loaded_{};  // holds sound not yet played
    int music_current_ = 0;
    std::vector<int32_t> acc_;
};

}  // namespace platform
