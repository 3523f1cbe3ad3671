/*
 * Adds the voices into one 32-bit accumulator, then clips the sums to 16 bits. A voice's place
 * moves only by the frames a render takes from it, so rendering is what makes time pass. Music
 * alternates between two buffers, each flagged as loaded from its filling until it is spent.
 * Nothing here locks, so a render and a change to the voices must not overlap.
 */
#include "platform/audio_mixer.h"

#include <algorithm>

namespace platform {
namespace {

void add_frame(std::span<int32_t> acc, size_t at, const int16_t* frame, const MixVoice& v) {
    // Pan 96 gives a left gain of 31 * 128 / 63 = 62, so at volume 127 a left sample of 1000 adds
    // 484, while the right one is added whole.
    const PanGains g = pan_gains(v.pan);
    // volume/127 x gain/128, in one integer step so that full volume at the centre is exact.
    acc[2 * at] += int32_t(int64_t(frame[0]) * v.volume * g.left / (127 * 128));
    acc[2 * at + 1] += int32_t(int64_t(frame[1]) * v.volume * g.right / (127 * 128));
}

}  // namespace

// Volume, pan and loop count carry over from the sound before, and nothing is heard until the
// state is set to playing.
void MixVoice::load(std::vector<int16_t> stereo) {
    samples = std::move(stereo);
    frame = 0;
    plays_done = 0;
    state = VoiceState::idle;
}

void Mixer::mix_voice(MixVoice& v, std::span<int32_t> acc) {
    if (v.state != VoiceState::playing) return;
    const size_t frames = v.samples.size() / 2;
    size_t at = 0;
    const size_t want = acc.size() / 2;
    while (at < want) {
        if (v.frame >= frames) {
            ++v.plays_done;
            // With loop_count 2 and 100 frames, a render of 250 plays 200, then ends here and adds
            // nothing to the last 50. Without the test for no frames, an empty endless sound would
            // never leave this loop.
            if (frames == 0 || (v.loop_count != 0 && v.plays_done >= v.loop_count)) {
                v.state = VoiceState::done;
                return;
            }
            v.frame = 0;
        }
        const size_t run = std::min(want - at, frames - v.frame);
        for (size_t k = 0; k < run; ++k)
            add_frame(acc, at + k, &v.samples[2 * (v.frame + k)], v);
        at += run;
        v.frame += run;
    }
    // A sound that ends exactly with the buffer counts as ended now, not one render later.
    if (v.frame >= frames && v.loop_count != 0 && v.plays_done + 1 >= v.loop_count) {
        v.plays_done = v.loop_count;
        v.state = VoiceState::done;
    }
}

void Mixer::music_reset() {
    music_buffers_ = {};
    music_loaded_ = {};
    music_current_ = 0;
    music_.samples.clear();
    music_.frame = 0;
    music_.state = VoiceState::idle;
}

int Mixer::music_buffer_ready() const {
    // The buffer after the one playing is refilled first, so the order of play is kept.
    const int next = music_.state == VoiceState::playing ? 1 - music_current_ : music_current_;
    if (!music_loaded_[size_t(next)]) return next;
    if (!music_loaded_[size_t(1 - next)]) return 1 - next;
    return -1;
}

void Mixer::music_load(int index, std::vector<int16_t> stereo) {
    if (index < 0 || index > 1 || stereo.empty()) return;
    music_buffers_[size_t(index)] = std::move(stereo);
    music_loaded_[size_t(index)] = true;
    // A voice that ran dry starts again by itself, while a paused one only stores the sound and
    // keeps its place.
    if (music_.state == VoiceState::idle || music_.state == VoiceState::done) {
        music_current_ = music_loaded_[size_t(1 - index)] ? 1 - index : index;
        music_.frame = 0;
        music_.state = VoiceState::playing;
    }
}

bool Mixer::music_advance_if_spent() {
    const size_t frames = music_buffers_[size_t(music_current_)].size() / 2;
    if (music_loaded_[size_t(music_current_)] && music_.frame < frames) return true;
    // The spent buffer is given up before the other is tried, so when both are empty the voice
    // ends with the other as current, and that one is asked for first.
    music_loaded_[size_t(music_current_)] = false;
    music_current_ = 1 - music_current_;
    music_.frame = 0;
    if (music_loaded_[size_t(music_current_)]) return true;
    music_.state = VoiceState::done;
    return false;
}

void Mixer::mix_music(std::span<int32_t> acc) {
    if (music_.state != VoiceState::playing) return;
    const size_t want = acc.size() / 2;
    size_t at = 0;
    while (at < want && music_advance_if_spent()) {
        const auto& buffer = music_buffers_[size_t(music_current_)];
        const size_t run = std::min(want - at, buffer.size() / 2 - music_.frame);
        for (size_t k = 0; k < run; ++k)
            add_frame(acc, at + k, &buffer[2 * (music_.frame + k)], music_);
        at += run;
        music_.frame += run;
    }
    // A buffer spent exactly at the end is free for refilling at once.
    if (music_.state == VoiceState::playing) music_advance_if_spent();
}

void Mixer::mix_queued(QueuedVoice& v, std::span<int32_t> acc) {
    if (!v.open || v.paused) return;
    // An odd last sample stays queued until its partner arrives; taking it alone would swap left
    // and right from then on.
    const size_t n = std::min(acc.size(), v.samples.size() & ~size_t(1));
    for (size_t i = 0; i < n; ++i)
        acc[i] += v.samples[i];
    v.samples.erase(v.samples.begin(), v.samples.begin() + std::ptrdiff_t(n));
}

void Mixer::render(std::span<int16_t> out) {
    acc_.assign(out.size() & ~size_t(1), 0);
    for (MixVoice& v : samples_)
        mix_voice(v, acc_);
    for (MixVoice& v : streams_)
        mix_voice(v, acc_);
    mix_music(acc_);
    for (QueuedVoice& v : queued_)
        mix_queued(v, acc_);
    // Clipping waits for the whole sum: 30000 + 30000 - 30000 comes out as 30000, where clipping
    // after each voice would give 2767.
    for (size_t i = 0; i < acc_.size(); ++i)
        out[i] = int16_t(std::clamp(acc_[i], -32768, 32767));
    for (size_t i = acc_.size(); i < out.size(); ++i)
        out[i] = 0;
}

}  // namespace platform
