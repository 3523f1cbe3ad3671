#pragma once
// Video decoding into the engine's 16-bit buffers, with each video's sound handed to a sound
// output. A file is recognised by its content, whatever its name says; a file that is missing,
// or that no decoder reads, does not open.
//
// The program decodes with FFmpeg's libraries. Tests can put a fake decoder in their place
// (fake_video_enable), whose clips are described in memory and whose pictures tell which frame
// they show.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platform {

class Video;  // an open video

// The normal level of a video's sound; 0 is silent, twice this is the loudest.
constexpr int32_t kVideoNormalVolume = 32768;
// Pictures larger than this either way are refused as damaged.
constexpr int32_t kVideoMaxSide = 4096;

// nullptr when the file is missing or cannot be decoded. The path may be game-style
// (backslashes, any case). Every frame is decoded in turn: none is skipped when decoding falls
// behind, the late frames are simply due at once.
Video* video_open(const std::string& path);
void video_close(Video* video);
void video_set_volume(Video* video, int32_t volume);
// True while the next frame is not yet due (or the video is paused).
bool video_wait(Video* video);
// Decodes the current frame, and the sound that goes with it.
void video_do_frame(Video* video);
// The next frame becomes current; after the last frame, the first.
void video_next_frame(Video* video);
// The current frame, counting from 1, and the number of frames.
int32_t video_frame_number(const Video* video);
int32_t video_frame_count(const Video* video);
int32_t video_width(const Video* video);
int32_t video_height(const Video* video);
// Copies the last decoded picture, whole, into a 16-bit buffer of the pixel format (0x555 or
// 0x565) with its top-left corner at (x, y). The buffer is pitch_bytes / 2 pixels wide and
// buffer_height rows high; what falls outside it is left out. Nothing before a frame is decoded.
void video_copy_to_buffer(Video* video, uint16_t* pixels, int32_t pitch_bytes,
                          int32_t buffer_height, int32_t x, int32_t y, int32_t pixel_format);
// A paused video's frames are never due and its sound is held.
void video_pause(Video* video, bool paused);

// Where videos' sound goes: interleaved 16-bit stereo at the output's rate, one stream per open
// video. The audio layer offers this; until it does, sdl_video_sound is a small output of its own.
class VideoSoundOutput {
public:
    virtual ~VideoSoundOutput() = default;
    virtual int32_t rate() const = 0;
    // A new stream, or 0 when none can be had (the video then plays silent).
    virtual int32_t open_stream() = 0;
    virtual void queue(int32_t stream, std::span<const int16_t> samples) = 0;
    virtual void pause(int32_t stream, bool paused) = 0;
    virtual void close_stream(int32_t stream) = 0;
};
// Videos opened from now on play their sound there; nullptr: silent.
void video_use_sound(VideoSoundOutput* output);
// An output over the SDL audio device (44,100 Hz stereo), mixing the open streams.
VideoSoundOutput* sdl_video_sound();

// An output that keeps what it is given (tests).
class RecordingVideoSound : public VideoSoundOutput {
public:
    int32_t sample_rate = 44100;
    std::vector<std::vector<int16_t>> streams;  // by stream - 1
    std::vector<bool> closed, paused;
    int32_t rate() const override { return sample_rate; }
    int32_t open_stream() override;
    void queue(int32_t stream, std::span<const int16_t> samples) override;
    void pause(int32_t stream, bool on) override;
    void close_stream(int32_t stream) override;
};

// A clip to encode: pictures of 24-bit RGB rows (width x 3 bytes each) drawn on demand, and an
// optional mono sound track. The writer uses FFmpeg's own encoders with bit-exact settings, so
// the same clip gives the same bytes on every run.
struct VideoClip {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frame_rate = 15;
    int32_t frame_count = 0;
    std::function<void(int32_t frame, std::vector<uint8_t>& rgb)> draw;
    std::vector<int16_t> sound;
    int32_t sound_rate = 22050;
};
// Videos are decoded by libraries opened as the program runs. This opens them on a thread of their
// own while start-up goes on; the first video waits for them if they are not ready yet.
void start_loading_video_library();

// False, with the reason, when the file cannot be written.
bool video_write_clip(const std::string& path, const VideoClip& clip, std::string& why);

// The fake decoder: while enabled, video_open opens only the clips described here, matched by
// the file name at the end of the path without regard to case. A fake frame's picture is every
// pixel equal to fake_video_pixel (frame number).
struct FakeClip {
    std::string name;
    int32_t frame_count = 1;
    int32_t width = 4;
    int32_t height = 2;
    int32_t frame_ms = 100;
};
void fake_video_enable(std::vector<FakeClip> clips);
void fake_video_disable();
constexpr uint16_t fake_video_pixel(int32_t frame) {
    return uint16_t(0x1000 + frame);
}
// What the fake decoder was asked, in order: "open NAME", "missing NAME", "close NAME",
// "volume NAME V", "frame NAME N" (a picture decoded), "copy NAME N X,Y", "pause NAME",
// "resume NAME".
const std::vector<std::string>& fake_video_log();
void fake_video_clear_log();

}  // namespace platform
