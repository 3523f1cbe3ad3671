/*
 * Opens, paces and closes videos, whichever decoder is behind them. A caller waits until
 * video_wait is false, decodes with video_do_frame, copies the picture and moves on with
 * video_next_frame. Two counters drive this: timeline_frame keeps growing and sets when a frame is
 * due, while frame_number wraps at the end and says which picture to decode.
 */
#include "platform/video.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/video_backend.h"

namespace platform {

namespace {
// Read once by video_open, so a change reaches later videos only. Each video keeps the pointer
// until its destructor, so the output must outlive it.
VideoSoundOutput* sound_output = nullptr;
}  // namespace

Video::~Video() {
    if (sound && sound_stream != 0) sound->close_stream(sound_stream);
}

void Video::start(uint32_t now_ms) {
    start_ms = now_ms;
    if (sound) sound_stream = sound->open_stream();
}

bool Video::next_is_due(uint32_t now_ms) const {
    if (paused) return false;
    // Worked out from the frame number each time, so rounding does not add up: at 15 frames a
    // second, frame 1 is due after 66 ms and frame 15 after exactly 1000.
    const int64_t offset = timeline_frame * 1000 * rate_den / rate_num;
    const uint32_t due = start_ms + uint32_t(offset);
    // Wrapping difference: the clock wraps every 49 days like the one it stands in for.
    return int32_t(now_ms - due) >= 0;
}

void Video::bring_decoder_to_current() {
    // The decoder only goes forward, so looping from frame 10 to 1 means rewinding and decoding
    // one picture.
    if (decoded > frame_number) {
        rewind();
        decoded = 0;
    }
    while (decoded < frame_number) {
        if (!decode_next()) {
            // The stream holds fewer pictures than it said: its last picture is the last frame.
            frame_count = std::max(decoded, 1);
            frame_number = frame_count;
            return;
        }
        ++decoded;
    }
}

void Video::queue_sound(int16_t* samples, int32_t count) {
    if (!sound || sound_stream == 0 || count <= 0) return;
    for (int32_t i = 0; i < count; ++i) {
        // The product just fits 32 bits at the loudest: -32768 * 65536 is the smallest int32_t.
        // The samples are changed in place.
        const int32_t v = int32_t(samples[i]) * volume / kVideoNormalVolume;
        samples[i] = int16_t(std::clamp(v, -32768, 32767));
    }
    sound->queue(sound_stream, std::span<const int16_t>(samples, size_t(count)));
}

Video* video_open(const std::string& path) {
    Video* video = fake_video_enabled() ? fake_video_open(path) : ffmpeg_video_open(path);
    if (!video) return nullptr;
    // Must be set before start, which opens the stream on it.
    video->sound = sound_output;
    video->start(clock_ms());
    return video;
}

void video_close(Video* video) {
    delete video;
}

void video_set_volume(Video* video, int32_t volume) {
    video->volume = std::clamp(volume, 0, 2 * kVideoNormalVolume);
    video->note("volume", std::to_string(volume));
}

bool video_wait(Video* video) {
    return !video->next_is_due(clock_ms());
}

void video_do_frame(Video* video) {
    video->bring_decoder_to_current();
}

void video_next_frame(Video* video) {
    ++video->timeline_frame;
    video->frame_number = video->frame_number >= video->frame_count ? 1 : video->frame_number + 1;
}

int32_t video_frame_number(const Video* video) {
    return video->frame_number;
}
int32_t video_frame_count(const Video* video) {
    return video->frame_count;
}
int32_t video_width(const Video* video) {
    return video->width;
}
int32_t video_height(const Video* video) {
    return video->height;
}

void video_copy_to_buffer(Video* video, uint16_t* pixels, int32_t pitch_bytes,
                          int32_t buffer_height, int32_t x, int32_t y, int32_t pixel_format) {
    if (video->decoded == 0 || !pixels || pitch_bytes < 2 || buffer_height <= 0) return;
    video->copy(pixels, pitch_bytes, buffer_height, x, y, pixel_format);
}

void video_pause(Video* video, bool on) {
    // A repeated pause would overwrite the moment the first began, and a repeated resume would
    // shift the start twice.
    if (on == video->paused) return;
    const uint32_t now = clock_ms();
    if (on)
        video->paused_at_ms = now;
    else
        video->start_ms += now - video->paused_at_ms;  // the pause does not count
    video->paused = on;
    video->note(on ? "pause" : "resume", "");
    if (video->sound && video->sound_stream != 0) video->sound->pause(video->sound_stream, on);
}

void video_use_sound(VideoSoundOutput* output) {
    sound_output = output;
}

// Ids are the index plus one, because 0 means no stream. Closed streams keep their place, so ids
// stay valid.
int32_t RecordingVideoSound::open_stream() {
    streams.emplace_back();
    closed.push_back(false);
    paused.push_back(false);
    return int32_t(streams.size());
}

void RecordingVideoSound::queue(int32_t stream, std::span<const int16_t> samples) {
    auto& s = streams.at(size_t(stream - 1));
    s.insert(s.end(), samples.begin(), samples.end());
}

void RecordingVideoSound::pause(int32_t stream, bool on) {
    paused.at(size_t(stream - 1)) = on;
}

void RecordingVideoSound::close_stream(int32_t stream) {
    closed.at(size_t(stream - 1)) = true;
}

}  // namespace platform
