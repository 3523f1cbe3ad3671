// The FFmpeg video layer on real files: a clip written with FFmpeg's own encoders plays back
// into 16-bit buffers with its colours and its tone; damaged files do not open.
#include <gtest/gtest.h>

#include <unistd.h>
#include <memory>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/screen.h"
#include "platform/video.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};
// The colours of the four frames.
const std::vector<Rgb> kColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
constexpr int32_t kWidth = 32, kHeight = 16, kRate = 10;
constexpr int32_t kToneHz = 440, kToneRate = 22050, kToneAmplitude = 12000;

platform::VideoClip test_clip() {
    platform::VideoClip clip;
    clip.width = kWidth;
    clip.height = kHeight;
    clip.frame_rate = kRate;
    clip.frame_count = int32_t(kColours.size());
    clip.draw = [](int32_t frame, std::vector<uint8_t>& rgb) {
        const Rgb c = kColours[size_t(frame)];
        for (size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = uint8_t(c.r);
            rgb[i + 1] = uint8_t(c.g);
            rgb[i + 2] = uint8_t(c.b);
        }
    };
    clip.sound_rate = kToneRate;
    // As long as the pictures: four tenths of a second.
    const int32_t samples = kToneRate * clip.frame_count / kRate;
    for (int32_t i = 0; i < samples; ++i)
        clip.sound.push_back(
            int16_t(kToneAmplitude * std::sin(2 * M_PI * kToneHz * i / kToneRate)));
    return clip;
}

class VideoFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp_ = std::make_unique<TempFolder>("video");
        folder_ = temp_->path();
        platform::fake_clock_enable(1000);
    }
    void TearDown() override {
        platform::video_use_sound(nullptr);
        platform::fake_clock_disable();
        temp_.reset();
    }
    std::string write_clip(const std::string& name) {
        std::string why;
        const std::string path = folder_ + "/" + name;
        EXPECT_TRUE(platform::video_write_clip(path, test_clip(), why)) << why;
        return path;
    }
    static std::string bytes_of(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::unique_ptr<TempFolder> temp_;
    std::string folder_;
};

// A 16-bit pixel back in 8-bit components.
Rgb components(uint16_t p, int32_t format) {
    if (format == platform::kPixelFormat555)
        return {(p >> 10 & 31) * 255 / 31, (p >> 5 & 31) * 255 / 31, (p & 31) * 255 / 31};
    return {(p >> 11 & 31) * 255 / 31, (p >> 5 & 63) * 255 / 63, (p & 31) * 255 / 31};
}

TEST_F(VideoFileTest, PlaysPicturesAndToneIntoTheBuffers) {
    // Named like the game's videos: the layer goes by the content.
    const std::string path = write_clip("Clip.bik");
    platform::RecordingVideoSound sound;
    platform::video_use_sound(&sound);
    platform::Video* video = platform::video_open(path);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(platform::video_width(video), kWidth);
    EXPECT_EQ(platform::video_height(video), kHeight);
    ASSERT_EQ(platform::video_frame_count(video), int32_t(kColours.size()));

    constexpr int32_t kBufferWidth = 40, kBufferHeight = 20, kX = 5, kY = 3;
    constexpr uint16_t kUntouched = 0x0842;
    for (int32_t format : {platform::kPixelFormat565, platform::kPixelFormat555}) {
        for (size_t n = 0; n < kColours.size(); ++n) {
            EXPECT_FALSE(platform::video_wait(video)) << n;  // every frame is due on time
            EXPECT_EQ(platform::video_frame_number(video), int32_t(n + 1));
            platform::video_do_frame(video);
            std::vector<uint16_t> buffer(size_t(kBufferWidth) * kBufferHeight, kUntouched);
            platform::video_copy_to_buffer(video, buffer.data(), kBufferWidth * 2, kBufferHeight,
                                           kX, kY, format);
            const Rgb got = components(buffer[size_t(kY + 8) * kBufferWidth + kX + 16], format);
            const Rgb want = kColours[n];
            EXPECT_NEAR(got.r, want.r, 24) << format << " frame " << n;
            EXPECT_NEAR(got.g, want.g, 24) << format << " frame " << n;
            EXPECT_NEAR(got.b, want.b, 24) << format << " frame " << n;
            // The picture covers exactly its rectangle.
            EXPECT_EQ(buffer[size_t(kY - 1) * kBufferWidth + kX], kUntouched);
            EXPECT_EQ(buffer[size_t(kY) * kBufferWidth + kX - 1], kUntouched);
            EXPECT_NE(buffer[size_t(kY) * kBufferWidth + kX], kUntouched);
            EXPECT_NE(buffer[size_t(kY + kHeight - 1) * kBufferWidth + kX + kWidth - 1],
                      kUntouched);
            EXPECT_EQ(buffer[size_t(kY + kHeight) * kBufferWidth + kX + kWidth], kUntouched);
            platform::video_next_frame(video);
            EXPECT_TRUE(platform::video_wait(video));
            platform::fake_clock_advance(1000 / kRate);
        }
        // After the last frame the first comes again.
        EXPECT_EQ(platform::video_frame_number(video), 1);
    }
    platform::video_close(video);

    // The tone of both rounds, resampled to the output's rate, in both channels.
    ASSERT_EQ(sound.streams.size(), 1u);
    EXPECT_TRUE(sound.closed[0]);
    const std::vector<int16_t>& stereo = sound.streams[0];
    const size_t one_round = size_t(sound.sample_rate) * kColours.size() / kRate;
    ASSERT_GE(stereo.size() / 2, one_round) << "the sound of the first round";
    int crossings = 0, peak = 0;
    for (size_t i = 1; i < one_round; ++i) {
        const int16_t left = stereo[2 * i], before = stereo[2 * i - 2];
        EXPECT_EQ(stereo[2 * i + 1], left);  // mono in the middle
        crossings += (before < 0) != (left < 0);
        peak = std::max(peak, std::abs(int(left)));
    }
    const double seconds = double(one_round) / sound.sample_rate;
    EXPECT_NEAR(crossings / 2.0 / seconds, kToneHz, 15);
    EXPECT_NEAR(peak, kToneAmplitude, 1500);
}

// Start-up opens the libraries on a thread of their own; a video asked for before they are ready
// waits for them. A process of its own, so that no earlier test has opened them already.
TEST_F(VideoFileTest, AVideoAskedForWhileTheLibrariesOpenWaitsForThem) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::start_loading_video_library();
            platform::Video* video = platform::video_open(write_clip("early.bik"));
            if (!video) std::exit(1);
            platform::video_do_frame(video);
            std::vector<uint16_t> buffer(size_t(kWidth) * kHeight, 0);
            platform::video_copy_to_buffer(video, buffer.data(), kWidth * 2, kHeight, 0, 0,
                                           platform::kPixelFormat565);
            const Rgb got = components(buffer[size_t(8) * kWidth + 16], platform::kPixelFormat565);
            platform::video_close(video);
            std::exit(got.r > 200 && got.g < 40 && got.b < 40 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(VideoFileTest, VolumeScalesTheSound) {
    const std::string path = write_clip("tone.bik");
    struct Case {
        int32_t volume;
        int expected_peak;
    };
    for (const Case& c : std::vector<Case>{{platform::kVideoNormalVolume, kToneAmplitude},
                                           {platform::kVideoNormalVolume / 2, kToneAmplitude / 2},
                                           {0, 0}}) {
        platform::RecordingVideoSound sound;
        platform::video_use_sound(&sound);
        platform::Video* video = platform::video_open(path);
        ASSERT_NE(video, nullptr);
        platform::video_set_volume(video, c.volume);
        for (size_t n = 0; n < kColours.size(); ++n) {
            platform::video_do_frame(video);
            platform::video_next_frame(video);
        }
        platform::video_close(video);
        int peak = 0;
        for (int16_t s : sound.streams.at(0))
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_NEAR(peak, c.expected_peak, 1500) << c.volume;
    }
}

TEST_F(VideoFileTest, TheSameClipGivesTheSameBytes) {
    const std::string a = write_clip("a.bik"), b = write_clip("b.bik");
    const std::string bytes = bytes_of(a);
    EXPECT_GT(bytes.size(), 1000u);
    EXPECT_TRUE(bytes == bytes_of(b));
}

TEST_F(VideoFileTest, MissingAndDamagedFilesDoNotOpen) {
    const std::string good = bytes_of(write_clip("good.bik"));
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file at all
    };
    const std::vector<Case> cases = {
        {"missing.bik", ""},
        {"noise.bik", std::string(4096, '\x5a')},
        {"header_only.bik", good.substr(0, 64)},
        {"empty.bik", std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        const std::string path = folder_ + "/" + c.name;
        if (!c.bytes.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(platform::video_open(path), nullptr) << c.name;
    }
    // The game's own spelling of a path finds the file whatever its case.
    platform::Video* video = platform::video_open(folder_ + "\\GOOD.BIK");
    EXPECT_NE(video, nullptr);
    if (video) platform::video_close(video);
}

TEST_F(VideoFileTest, AClipCutShortEndsAtItsLastWholePicture) {
    // The container still says four pictures; the file holds fewer.
    const std::string path = write_clip("cut.bik");
    std::string bytes = bytes_of(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << bytes.substr(0, bytes.size() * 2 / 3);
    platform::Video* video = platform::video_open(path);
    ASSERT_NE(video, nullptr);
    int32_t calls = 0;
    for (; calls < 10; ++calls) {
        platform::video_do_frame(video);
        if (platform::video_frame_number(video) == platform::video_frame_count(video)) break;
        platform::video_next_frame(video);
    }
    // The count shrinks to the pictures there are, so the video still comes to its end, and
    // its last picture is still there to copy.
    EXPECT_LT(calls, 10);
    EXPECT_GE(platform::video_frame_count(video), 1);
    EXPECT_LT(platform::video_frame_count(video), int32_t(kColours.size()));
    std::vector<uint16_t> buffer(size_t(kWidth) * kHeight, 0);
    platform::video_copy_to_buffer(video, buffer.data(), kWidth * 2, kHeight, 0, 0,
                                   platform::kPixelFormat565);
    EXPECT_NE(buffer[0], 0);
    platform::video_close(video);
}

}  // namespace
