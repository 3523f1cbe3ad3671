// Fuzz target: a video file from outside. The input is opened as a video, every frame is
// decoded with its sound and copied into a small buffer, partly outside it, in both pixel
// formats; nothing may crash, and a video that opens must stay within its stated frames.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/ombrevia-fuzz-video-" + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    static platform::RecordingVideoSound sound;
    platform::video_use_sound(&sound);
    platform::Video* video = platform::video_open(path);
    if (video) {
        const int32_t count = platform::video_frame_count(video);
        if (count < 1 || platform::video_width(video) < 1 ||
            platform::video_width(video) > platform::kVideoMaxSide)
            std::abort();
        std::vector<uint16_t> buffer(48 * 32);
        for (int32_t n = 0; n < 64; ++n) {
            platform::video_do_frame(video);
            const int32_t frame = platform::video_frame_number(video);
            if (frame < 1 || frame > platform::video_frame_count(video)) std::abort();
            platform::video_copy_to_buffer(
                video, buffer.data(), 48 * 2, 32, n % 7 - 3, n % 5 - 2,
                n % 2 ? platform::kPixelFormat555 : platform::kPixelFormat565);
            if (frame == platform::video_frame_count(video)) break;
            platform::video_next_frame(video);
        }
        platform::video_close(video);
    }
    sound.streams.clear();
    sound.closed.clear();
    sound.paused.clear();
    std::remove(path.c_str());
    return 0;
}
