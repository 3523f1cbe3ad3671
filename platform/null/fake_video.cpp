// The fake decoder of the tests: clips described in memory whose pictures name their frame, and
// a log of every call, so that a test sees what the video player asked of the layer.
#include <algorithm>
#include <cctype>

#include "platform/video_backend.h"

namespace platform {

namespace {

// Switched by enable and disable but not consulted by fake_video_open, which looks only at the
// clip list.
bool enabled = false;
std::vector<FakeClip> clips;
std::vector<std::string> log;

// The cast to unsigned char matters: tolower is undefined for negative values, which a plain char
// above 127 may be.
std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Either separator ends the folder part, so "video\\Intro.avi" and "video/Intro.avi" both give
// "Intro.avi"; a path without one is returned whole.
std::string file_name_of(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

class FakeVideo final : public Video {
public:
    std::string clip_name;
    int32_t shown = 0;  // the frame the decoder stands on; 0 before the first

    // The close entry comes from destruction, so a clip deleted after the log was cleared still
    // adds its line.
    ~FakeVideo() override { log.push_back("close " + clip_name); }
    const char* name() const override { return clip_name.c_str(); }
    void note(const char* verb, const std::string& argument) override {
        // The inner parentheses make a std::string first; verb + " " alone would add two pointers
        // and not compile.
        log.push_back(verb + (" " + clip_name) + (argument.empty() ? "" : " " + argument));
    }
    // A clip of 3 frames succeeds three times, with shown at 1, 2 and 3; the fourth call returns
    // false, logs nothing and leaves shown at 3.
    bool decode_next() override {
        if (shown >= frame_count) return false;
        ++shown;
        log.push_back("frame " + clip_name + " " + std::to_string(shown));
        return true;
    }
    // Not logged; the next decode_next shows frame 1 again.
    void rewind() override { shown = 0; }
    void copy(uint16_t* pixels, int32_t pitch_bytes, int32_t buffer_height, int32_t x, int32_t y,
              int32_t) override {
        log.push_back("copy " + clip_name + " " + std::to_string(shown) + " " + std::to_string(x) +
                      "," + std::to_string(y));
        // Pixels are 16 bits wide, so the pitch halved is the row length in pixels.
        const int32_t buffer_width = pitch_bytes / 2;
        // The rectangle is clipped to the buffer on all sides: x = -3 with width 10 fills columns
        // 0 to 6. One value fills the whole picture, so no source offset is needed.
        for (int32_t row = std::max(y, 0); row < std::min(y + height, buffer_height); ++row)
            for (int32_t col = std::max(x, 0); col < std::min(x + width, buffer_width); ++col)
                pixels[size_t(row) * size_t(buffer_width) + size_t(col)] = fake_video_pixel(shown);
    }
};

}  // namespace

void fake_video_enable(std::vector<FakeClip> described) {
    clips = std::move(described);
    enabled = true;
    log.clear();
}

void fake_video_disable() {
    enabled = false;
    clips.clear();
    log.clear();
}

bool fake_video_enabled() {
    return enabled;
}

// Matches on the file name alone, ignoring case; of two clips with the same name the first wins.
// The new object is kept nowhere here, so deleting it falls to the receiver.
Video* fake_video_open(const std::string& path) {
    const std::string name = lower(file_name_of(path));
    const auto it = std::find_if(clips.begin(), clips.end(),
                                 [&](const FakeClip& c) { return lower(c.name) == name; });
    if (it == clips.end()) {
        log.push_back("missing " + name);
        return nullptr;
    }
    auto* video = new FakeVideo;
    video->clip_name = it->name;
    video->frame_count = it->frame_count;
    video->width = it->width;
    video->height = it->height;
    // One frame every frame_ms.
    video->rate_num = 1000;
    // Frames per second are rate_num / rate_den: a frame_ms of 40 gives 1000 / 40 = 25.
    video->rate_den = it->frame_ms;
    log.push_back("open " + it->name);
    return video;
}

const std::vector<std::string>& fake_video_log() {
    return log;
}

void fake_video_clear_log() {
    log.clear();
}

}  // namespace platform
