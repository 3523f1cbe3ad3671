#pragma once
// What every decoder shares: the current frame, the pacing of frames on the clock, pausing,
// and the sound stream with its volume. A decoder only decodes pictures in stream order, goes
// back to the start, and copies its picture.
#include <cstdint>
#include <string>

#include "platform/video.h"

namespace platform {

class Video {
public:
    virtual ~Video();

    int32_t frame_number = 1;
    int32_t frame_count = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Frames per second as a fraction.
    int32_t rate_num = 15;
    int32_t rate_den = 1;
    int32_t volume = kVideoNormalVolume;
    // The frame whose picture is held, 0 before the first.
    int32_t decoded = 0;

    // Frames are due on a timeline that runs on across loops and stands still while paused.
    uint32_t start_ms = 0;
    int64_t timeline_frame = 0;
    bool paused = false;
    uint32_t paused_at_ms = 0;

    VideoSoundOutput* sound = nullptr;
    int32_t sound_stream = 0;

    // Decodes the next picture in stream order; false at the end of the stream.
    virtual bool decode_next() = 0;
    // Back to the start of the stream.
    virtual void rewind() = 0;
    virtual void copy(uint16_t* pixels, int32_t pitch_bytes, int32_t buffer_height, int32_t x,
                      int32_t y, int32_t pixel_format) = 0;
    virtual const char* name() const = 0;
    // Tells the fake decoder's log of a call it does not see otherwise.
    virtual void note(const char*, const std::string&) {}

    void start(uint32_t now_ms);
    bool next_is_due(uint32_t now_ms) const;
    void bring_decoder_to_current();
    // Hands sound to the stream, scaled by the volume.
    void queue_sound(int16_t* samples, int32_t count);
};

// The decoders.
Video* ffmpeg_video_open(const std::string& path);
bool fake_video_enabled();
Video* fake_video_open(const std::string& path);

}  // namespace platform
