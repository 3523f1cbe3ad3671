/*
 * Checks sound all the way from WAV bytes to mixed output. WavBuilder assembles WAV images byte by
 * byte for the reader, and start puts a hand-written sound straight onto a mixer voice, so
 * expected samples can be worked out on paper. The mixer, the reader and the resampler are tested
 * on their own first, then together through the audio layer. There the chosen backend and the open
 * state outlive a single call, so those tests select the null backend, open, render on request,
 * close, and at the end select the device backend again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/wav_reader.h"

namespace audio_mixer_test {

namespace {

using platform::Mixer;
using platform::VoiceState;

// Interleaves a mono tone into stereo frames.
std::vector<int16_t> stereo_of(std::initializer_list<int16_t> mono) {
    // Each value goes in twice, left then right, so {1, 2} becomes 1, 1, 2, 2: two frames, four
    // samples. The buffers given to render are sized the same way, two entries to a frame.
    std::vector<int16_t> out;
    for (int16_t s : mono) {
        out.push_back(s);
        out.push_back(s);
    }
    return out;
}

// Sets a voice's fields directly and starts it. A loops value of 1 or more is the number of plays,
// after which the voice is done; 0 repeats the sound without an end. Pan 0 is hard left, 64 the
// centre and 127 hard right; volume 127 is full.
void start(platform::MixVoice& v, std::vector<int16_t> sound, int32_t volume, int32_t pan,
           int32_t loops) {
    v.load(std::move(sound));
    v.volume = volume;
    v.pan = pan;
    v.loop_count = loops;
    v.state = VoiceState::playing;
}

// Numbers are written low byte first, as WAV requires, whatever the host's own order. The methods
// that add a whole part return the builder, so one expression can build a file on a temporary;
// taking bytes through that reference copies the vector before the temporary dies at the end of
// the expression. Nothing here checks the order or presence of chunks, which lets the tests leave
// out the format or the data.
struct WavBuilder {
    std::vector<uint8_t> bytes;
    // Copies exactly four characters and leaves out the terminating zero, so t must point at no
    // fewer than four.
    void tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
    void u32(uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bytes.push_back(uint8_t(v >> (8 * k)));
    }
    void u16(uint32_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    WavBuilder& header() {
        tag("RIFF");
        u32(0);  // the reader does not rely on the RIFF size
        tag("WAVE");
        return *this;
    }
    // Writes the plain 16-byte format body. Byte rate and block size follow from the other
    // arguments: 2 channels of 16 bits at 44100 give 4 bytes a frame and 176400 bytes a second.
    WavBuilder& fmt(uint32_t format, uint32_t channels, uint32_t rate, uint32_t bits) {
        tag("fmt ");
        u32(16);
        u16(format);
        u16(channels);
        u32(rate);
        u32(rate * channels * bits / 8);
        u16(channels * bits / 8);
        u16(bits);
        return *this;
    }
    // A format chunk with its block size and extra bytes, as the compressed kinds write it.
    WavBuilder& fmt_extra(uint32_t format, uint32_t channels, uint32_t rate, uint32_t bits,
                          uint32_t block_align, std::vector<uint8_t> extra) {
        tag("fmt ");
        // 16 bytes of common fields, 2 for the count of extra bytes, then the extra bytes
        // themselves: eight of them make a body of 26.
        u32(18 + uint32_t(extra.size()));
        u16(format);
        u16(channels);
        u32(rate);
        u32(rate * block_align);
        u16(block_align);
        u16(bits);
        u16(uint32_t(extra.size()));
        bytes.insert(bytes.end(), extra.begin(), extra.end());
        return *this;
    }
    // claimed is the size written into the chunk and may differ from the body. An odd-sized chunk
    // is followed by a pad byte that its size does not count, so the caller puts that byte in the
    // body: the LIST case passes four bytes and claims 3. The case that is cut short claims 400
    // bytes and supplies 6.
    WavBuilder& chunk(const char* id, std::vector<uint8_t> body, uint32_t claimed) {
        tag(id);
        u32(claimed);
        bytes.insert(bytes.end(), body.begin(), body.end());
        return *this;
    }
};

}  // namespace

// Two tones mixed: one at full volume in the centre, one at half volume hard left. Full volume
// at the centre passes a sample through unchanged; the left voice is scaled by 64/127 and
// silent on the right; the first tone's two plays end after eight frames.
TEST(Mixer, RendersAKnownMixSampleBySample) {
    Mixer m;
    start(m.sample(1), stereo_of({0, 10000, 0, -10000}), 127, 64, 2);
    // With zero loops the four frames are heard three times in the 12 rendered, and the voice is
    // still playing afterwards. 5000 x 64 / 127 is cut towards zero, which gives 2519 and -2519.
    start(m.sample(2), stereo_of({5000, 5000, -5000, -5000}), 64, 0, 0);
    // The 99s would show up in the result if render added to the buffer, or skipped a frame,
    // instead of overwriting it.
    std::vector<int16_t> out(24, 99);
    m.render(out);
    const std::vector<int16_t> left = {2519,  12519,  -2519, -12519, 2519,  12519,
                                       -2519, -12519, 2519,  2519,   -2519, -2519};
    const std::vector<int16_t> right = {0, 10000, 0, -10000, 0, 10000, 0, -10000, 0, 0, 0, 0};
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(out[2 * i], left[i]) << "left " << i;
        EXPECT_EQ(out[2 * i + 1], right[i]) << "right " << i;
    }
    EXPECT_EQ(m.sample(1).state, VoiceState::done);
    EXPECT_EQ(m.sample(2).state, VoiceState::playing);
}

TEST(Mixer, PanVolumeAndClippingFollowTheirScales) {
    struct Case {
        int32_t volume, pan;
        int16_t sample;
        int16_t left, right;
    };
    // Volume scales by volume / 127 and cuts towards zero: -1000 x 100 / 127 is -787. Off centre
    // only the far side loses strength, in steps of 1/128: at pan 96 the left gets 1000 x 62 / 128
    // = 484, and at pan 32 the right has a gain of 64 and gets 500.
    for (Case c : {Case{127, 64, 1000, 1000, 1000}, Case{127, 127, 1000, 0, 1000},
                   Case{127, 96, 1000, 484, 1000},  // left gain (127 - 96) x 128 / 63 = 62
                   Case{127, 32, 1000, 1000, 500}, Case{0, 64, 1000, 0, 0},
                   Case{100, 64, -1000, -787, -787}}) {
        Mixer m;
        start(m.sample(3), stereo_of({c.sample}), c.volume, c.pan, 1);
        std::vector<int16_t> out(2);
        m.render(out);
        EXPECT_EQ(out[0], c.left) << c.volume << " " << c.pan;
        EXPECT_EQ(out[1], c.right) << c.volume << " " << c.pan;
    }
    Mixer m;
    // The two voices add up to 60000 and -60000, beyond 16 bits, so the mix must stop at the
    // limits and not wrap round. Indexes 0 and 2 are the left samples of the two frames.
    start(m.sample(1), stereo_of({30000, -30000}), 127, 64, 1);
    start(m.stream(1), stereo_of({30000, -30000}), 127, 64, 1);
    std::vector<int16_t> out(4);
    m.render(out);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[2], -32768);
}

TEST(Mixer, PausedVoicesHoldTheirPlace) {
    Mixer m;
    start(m.stream(2), stereo_of({1, 2, 3, 4, 5, 6}), 127, 64, 1);
    std::vector<int16_t> out(4);
    m.render(out);
    // Frames 1 and 2 have been heard by now. A paused voice gives silence and its position stays
    // put, so the first render after the pause begins at 3.
    m.stream(2).state = VoiceState::paused;
    m.render(out);
    EXPECT_EQ(out[0], 0);
    m.stream(2).state = VoiceState::playing;
    m.render(out);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[2], 4);
}

// music_buffer_ready names the buffer to fill next, or gives -1 while neither is free. Loading is
// enough to get the voice playing: the test never sets its state.
TEST(Mixer, TheMusicVoicePlaysItsTwoBuffersInTurnAndFreesEachAsItEnds) {
    Mixer m;
    m.music_reset();
    EXPECT_EQ(m.music_buffer_ready(), 0);
    m.music_load(0, stereo_of({1, 2}));
    EXPECT_EQ(m.music_buffer_ready(), 1);
    m.music_load(1, stereo_of({3, 4}));
    EXPECT_EQ(m.music_buffer_ready(), -1);
    std::vector<int16_t> out(2);
    m.render(out);
    m.render(out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(m.music_buffer_ready(), 0);  // spent at the end of the render
    // Buffer 0 is refilled before buffer 1 has begun, so 5 is heard after 3 and 4. Buffer 1 is not
    // refilled, so the voice is done as soon as 5 has been played.
    m.music_load(0, stereo_of({5}));
    for (int16_t expected : {3, 4, 5}) {
        m.render(out);
        EXPECT_EQ(out[0], expected);
    }
    EXPECT_EQ(m.music().state, VoiceState::done);
    m.render(out);
    EXPECT_EQ(out[0], 0);
}

// The MS ADPCM formats list one predictor pair, 256 and 0, which predicts the previous sample
// again. After 50 and 100, the nibble 1 adds 1 x 16 and gives 116; the nibble 15 counts as -1 and
// takes 16 off again. A block naming pair 1 points past the end of that list: it yields no
// samples, yet the file is read without an error.
TEST(WavReader, ReadsEveryKindItPlaysAndRefusesTheRest) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Where an error is expected, the rate stays 0 and the samples stay empty.
        platform::WavError error;
        uint32_t rate;
        std::vector<int16_t> samples;
    };
    // The cast to uint16_t splits negative samples by their bit pattern: -200 is 0xFF38 and is
    // written as 0x38, 0xFF.
    auto pcm16 = [](std::initializer_list<int16_t> s) {
        std::vector<uint8_t> b;
        for (int16_t v : s) {
            b.push_back(uint8_t(uint16_t(v)));
            b.push_back(uint8_t(uint16_t(v) >> 8));
        }
        return b;
    };
    // Samples come out as 16-bit stereo, with mono doubled to both sides. Eight-bit data is
    // unsigned around 128, so 129 gives (129 - 128) x 256 = 256. Floats are held to -1..1 and
    // scaled by 32767: 0.5 gives 16383 and -2 gives -32767. The IMA mono nibbles are 0, 7, 15 and
    // 8: at step 7 the 7 adds 7 + 3 + 1 = 11, at step 16 the 15 takes off 2 + 16 + 8 + 4 = 30 and
    // leaves -19, and at step 34 the 8 takes off 34 / 8 = 4.
    const std::vector<Case> cases = {
        {"16-bit mono",
         WavBuilder{}.header().fmt(1, 1, 22050, 16).chunk("data", pcm16({100, -200}), 4).bytes,
         platform::WavError::none,
         22050,
         {100, 100, -200, -200}},
        {"8-bit stereo",
         WavBuilder{}.header().fmt(1, 2, 11025, 8).chunk("data", {129, 127}, 2).bytes,
         platform::WavError::none,
         11025,
         {256, -256}},
        {"odd chunk first",
         WavBuilder{}
             .header()
             .chunk("LIST", {1, 2, 3, 0}, 3)
             .fmt(1, 2, 44100, 16)
             .chunk("data", pcm16({7, 8}), 4)
             .bytes,
         platform::WavError::none,
         44100,
         {7, 8}},
        {"data cut short",
         WavBuilder{}.header().fmt(1, 1, 8000, 16).chunk("data", pcm16({5, 6, 7}), 400).bytes,
         platform::WavError::none,
         8000,
         {5, 5, 6, 6, 7, 7}},
        {"not riff",
         {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
         platform::WavError::not_riff,
         0,
         {}},
        {"float, half and beyond full scale",
         WavBuilder{}
             .header()
             .fmt(3, 1, 44100, 32)
             .chunk("data", {0, 0, 0, 0x3f, 0, 0, 0, 0xc0}, 8)
             .bytes,
         platform::WavError::none,
         44100,
         {16383, 16383, -32767, -32767}},
        {"24-bit keeps its top two bytes",
         WavBuilder{}.header().fmt(1, 1, 44100, 24).chunk("data", {0x99, 0x34, 0x12}, 3).bytes,
         platform::WavError::none,
         44100,
         {0x1234, 0x1234}},
        {"mu-law and A-law",
         WavBuilder{}.header().fmt(7, 2, 8000, 8).chunk("data", {0x00, 0xff}, 2).bytes,
         platform::WavError::none,
         8000,
         {-32124, 0}},
        {"A-law",
         WavBuilder{}.header().fmt(6, 1, 8000, 8).chunk("data", {0xd5}, 1).bytes,
         platform::WavError::none,
         8000,
         {8, 8}},
        // A mono block: the header's sample, then the low nibble before the high.
        {"IMA ADPCM mono",
         WavBuilder{}
             .header()
             .fmt_extra(0x11, 1, 22050, 4, 6, {5, 0})
             .chunk("data", {0, 0, 0, 0, 0x70, 0x8f}, 6)
             .bytes,
         platform::WavError::none,
         22050,
         {0, 0, 0, 0, 11, 11, -19, -19, -23, -23}},
        // Stereo: both headers, then four bytes of the left channel and four of the right.
        {"IMA ADPCM stereo",
         WavBuilder{}
             .header()
             .fmt_extra(0x11, 2, 22050, 4, 16, {})
             .chunk("data", {100, 0, 0, 0, 0x9c, 0xff, 0, 0, 0x07, 0, 0, 0, 0, 0, 0, 0}, 16)
             .bytes,
         platform::WavError::none,
         22050,
         {100, -100, 111, -100, 113, -100, 114, -100, 115, -100, 116, -100, 117, -100, 118, -100,
          119, -100}},
        // The two header samples, the older first, then the high nibble before the low; the
        // block's own predictor pair comes from the format's list.
        {"MS ADPCM",
         WavBuilder{}
             .header()
             .fmt_extra(2, 1, 11025, 4, 8, {4, 0, 1, 0, 0, 1, 0, 0})
             .chunk("data", {0, 16, 0, 100, 0, 50, 0, 0x1f}, 8)
             .bytes,
         platform::WavError::none,
         11025,
         {50, 50, 100, 100, 116, 116, 100, 100}},
        {"MS ADPCM predictor outside the list",
         WavBuilder{}
             .header()
             .fmt_extra(2, 1, 11025, 4, 8, {4, 0, 1, 0, 0, 1, 0, 0})
             .chunk("data", {1, 16, 0, 100, 0, 50, 0, 0x1f}, 8)
             .bytes,
         platform::WavError::none,
         11025,
         {}},
        {"compressed kind not played",
         WavBuilder{}.header().fmt(0x55, 2, 44100, 0).chunk("data", {1, 2, 3, 4}, 4).bytes,
         platform::WavError::unsupported_format,
         0,
         {}},
        {"three channels",
         WavBuilder{}.header().fmt(1, 3, 44100, 16).chunk("data", pcm16({1, 2, 3}), 6).bytes,
         platform::WavError::unsupported_format,
         0,
         {}},
        {"data before format",
         WavBuilder{}.header().chunk("data", pcm16({1}), 2).bytes,
         platform::WavError::no_format,
         0,
         {}},
        {"no data",
         WavBuilder{}.header().fmt(1, 1, 44100, 16).bytes,
         platform::WavError::no_data,
         0,
         {}},
        {"rate zero",
         WavBuilder{}.header().fmt(1, 1, 0, 16).chunk("data", pcm16({1}), 2).bytes,
         platform::WavError::bad_rate,
         0,
         {}},
    };
    for (const Case& c : cases) {
        platform::PcmSound pcm;
        EXPECT_EQ(platform::read_wav(c.bytes, pcm), c.error) << c.what;
        EXPECT_EQ(pcm.rate, c.rate) << c.what;
        EXPECT_EQ(pcm.samples, c.samples) << c.what;
    }
}

TEST(Resampler, InterpolatesBetweenNeighbouringFrames) {
    const platform::PcmSound in{22050, {0, 0, 1000, -1000}};
    // At twice the rate every other output frame falls halfway between two inputs, so 0 and 1000
    // give 500. The last one has no later neighbour and repeats the final input frame.
    const platform::PcmSound doubled = platform::resample(in, 44100);
    EXPECT_EQ(doubled.rate, 44100u);
    EXPECT_EQ(doubled.samples, (std::vector<int16_t>{0, 0, 500, -500, 1000, -1000, 1000, -1000}));
    // Each output frame moves on by two input frames and lands exactly on frames 0 and 2, so
    // nothing is blended.
    const platform::PcmSound halved =
        platform::resample({44100, {0, 0, 10, 10, 20, 20, 30, 30}}, 22050);
    EXPECT_EQ(halved.samples, (std::vector<int16_t>{0, 0, 20, 20}));
    EXPECT_EQ(platform::resample(doubled, 44100).samples, doubled.samples);
}

// The whole road of an effect through the audio layer: its WAV image is read, brought to the
// output rate and mixed, and the null backend renders it only when asked.
TEST(AudioLayer, TheNullBackendRendersAReadSoundWhenAsked) {
    platform::set_audio_backend(platform::AudioBackend::null);
    ASSERT_TRUE(platform::audio_open());
    WavBuilder wav;
    wav.header().fmt(1, 1, 22050, 16).chunk("data", {0, 0, 0xE8, 0x03}, 4);  // 0, 1000
    ASSERT_TRUE(platform::audio_sample_set_wav(1, wav.bytes));
    // Eight bytes end before the WAVE tag, so this load is refused.
    EXPECT_FALSE(platform::audio_sample_set_wav(2, {wav.bytes.data(), 8}));
    // One play only: at 44100 the two mono frames become four, and the last two of the six
    // rendered frames are silence.
    platform::audio_sample_set_loop_count(1, 1);
    platform::audio_sample_start(1);
    std::vector<int16_t> out(12);
    platform::audio_render(out);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 500, 500, 1000, 1000, 1000, 1000, 0, 0, 0, 0}));
    EXPECT_FALSE(platform::audio_sample_playing(1));
    EXPECT_EQ(platform::audio_stream_open("no such file.wav"), -1);
    // The layer is closed before the backend changes. With the none backend it cannot be opened,
    // and the last call puts the device setting back for later tests.
    platform::audio_close();
    platform::set_audio_backend(platform::AudioBackend::none);
    EXPECT_FALSE(platform::audio_open());
    platform::set_audio_backend(platform::AudioBackend::device);
}

// Videos' sound shares the mixer: what a video queues is heard once, in order, beside the rest.
TEST(AudioLayer, VideoSoundIsQueuedIntoTheSameMix) {
    platform::set_audio_backend(platform::AudioBackend::null);
    ASSERT_TRUE(platform::audio_open());
    platform::VideoSoundOutput* video = platform::audio_video_sound();
    EXPECT_EQ(video->rate(), 44100);
    const int32_t a = video->open_stream();
    const int32_t b = video->open_stream();
    // Stream numbers lie above 0 because 0 is the answer when none can be opened, as after the
    // close below.
    ASSERT_GT(a, 0);
    ASSERT_NE(a, b);
    const std::vector<int16_t> first = {1, 2, 3, 4}, second = {10, 20, 30, 40};
    video->queue(a, first);
    video->queue(b, second);
    // A paused stream keeps its queue, so b still starts at 10, 20 when it resumes, on top of a's
    // second frame: 3 + 10 and 4 + 20.
    video->pause(b, true);
    std::vector<int16_t> out(2);
    platform::audio_render(out);
    EXPECT_EQ(out, (std::vector<int16_t>{1, 2}));
    video->pause(b, false);
    platform::audio_render(out);
    EXPECT_EQ(out, (std::vector<int16_t>{13, 24}));
    // Closing b drops its unplayed 30, 40, and a has used up both its frames.
    video->close_stream(b);
    platform::audio_render(out);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0}));  // nothing queued is silence
    platform::audio_close();
    EXPECT_EQ(video->open_stream(), 0);
    platform::set_audio_backend(platform::AudioBackend::device);
}

}  // namespace audio_mixer_test
