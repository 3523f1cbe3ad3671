#pragma once
// The output device and our mixer behind it: 31 in-memory sample voices (1..31), file streams,
// and one double-buffered music voice fed 22,050 Hz stereo 16-bit. Volumes are 0..127, pans
// 0 (left) .. 127 (right) with 64 the centre. Every call is safe from any thread; the device's
// own thread only renders.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/video.h"

namespace platform {

enum class AudioBackend {
    device,  // SDL's audio device (its dummy driver in headless runs)
    null,    // no device: nothing renders until audio_render is called (tests)
    none,    // no driver at all: opening fails
};

// Chooses the backend that the next audio_open uses; the device until told otherwise.
void set_audio_backend(AudioBackend backend);

constexpr uint32_t kMusicRate = 22050;

// Opens the output at 44,100 Hz stereo 16-bit; false when no device can be had.
bool audio_open();
void audio_close();
bool audio_is_open();

// Sample voices 1..31. A sound that cannot be read leaves the voice silent and answers false.
bool audio_sample_set_wav(int voice, std::span<const uint8_t> wav);
void audio_sample_set_volume(int voice, int32_t volume);
void audio_sample_set_pan(int voice, int32_t pan);
void audio_sample_set_loop_count(int voice, int32_t count);
void audio_sample_start(int voice);   // from the first frame
void audio_sample_stop(int voice);    // holds the place
void audio_sample_resume(int voice);  // from the held place
void audio_sample_end(int voice);     // silent, ready for a new sound
bool audio_sample_playing(int voice);

// File streams: a handle 1.. or -1 when the file cannot be read as WAV. The path is a data path
// as the game writes it (resolved without regard to case).
int audio_stream_open(const std::string& path);
void audio_stream_close(int stream);
void audio_stream_set_volume(int stream, int32_t volume);
void audio_stream_set_loop_count(int stream, int32_t count);  // 0 for ever
void audio_stream_start(int stream);
void audio_stream_pause(int stream, bool pause);
bool audio_stream_playing(int stream);

// The music voice.
void audio_music_init(int32_t volume, int32_t pan);  // empties both buffers
int audio_music_buffer_ready();                      // 0, 1, or -1 when none can be refilled
void audio_music_load_buffer(int index, std::span<const uint8_t> stereo16);
void audio_music_set_volume(int32_t volume);
void audio_music_stop();  // holds the place
void audio_music_resume();
void audio_music_end();
bool audio_music_playing();

// Videos' sound through the same mixer: one queued voice per open video, heard as it is given.
VideoSoundOutput* audio_video_sound();

// What a voice is doing, for tests and debug pages.
struct VoiceView {
    VoiceState state;
    int32_t volume, pan, loop_count;
    size_t frame, frames;
};
enum class VoiceKind { sample, stream, music };
VoiceView audio_inspect(VoiceKind kind, int index);

// Renders frames into out (interleaved stereo) as the device would; the null backend's way of
// letting time pass.
void audio_render(std::span<int16_t> out);
// Renders and discards the given number of frames.
void audio_advance_frames(size_t frames);

}  // namespace platform
