#pragma once
// Sound, music and video for the shows, played by the test: what was asked is recorded, and a
// sound or video plays for as many checks as the test says.
#include <string>
#include <vector>

#include "frontend/slideshow.h"

struct FakeShowMedia {
    std::vector<std::string> played;  // "sound 3 file flags volume", "video 0 file x y", ...
    int32_t sound_checks_left = 0;    // a started sound plays for this many checks
    int32_t video_checks_left = 0;
    int32_t sound_length = 0;  // checks each new sound plays
    int32_t video_length = 0;
    int32_t music = -1;

    static FakeShowMedia& get() {
        static FakeShowMedia media;
        return media;
    }
    static void install(int32_t sound_length = 0, int32_t video_length = 0) {
        FakeShowMedia& m = get();
        m = {};
        m.sound_length = sound_length;
        m.video_length = video_length;
        SlideshowServices s{};
        s.play_sound = [](int32_t channel, const char* file, uint32_t flags, int32_t volume) {
            get().note("sound " + std::to_string(channel) + " " + file + " " +
                       std::to_string(flags) + " " + std::to_string(volume));
            get().sound_checks_left = get().sound_length;
        };
        s.stop_channel = [](int32_t channel) { get().note("stop " + std::to_string(channel)); };
        s.channel_playing = [](int32_t) { return get().sound_checks_left-- > 0; };
        s.stop_speech = [] { get().note("stop speech"); };
        s.play_speech = [](const char* file, uint32_t) {
            get().note(std::string("speech ") + file);
        };
        s.open_video = [](int32_t slot, const char* file, int32_t, int32_t x, int32_t y, int32_t) {
            get().note("video " + std::to_string(slot) + " " + file + " " + std::to_string(x) +
                       " " + std::to_string(y));
            get().video_checks_left = get().video_length;
        };
        s.close_video = [](int32_t slot) { get().note("close " + std::to_string(slot)); };
        s.video_open = [](int32_t) { return get().video_checks_left-- > 0; };
        s.play_music = [](int32_t track) {
            get().music = track;
            get().note("music " + std::to_string(track));
        };
        s.fade_out_music = [] { get().note("fade music"); };
        s.current_music = [] { return get().music; };
        slideshow_services = s;
    }
    static void uninstall() { slideshow_services = default_slideshow_services(); }

    void note(const std::string& line) { played.push_back(line); }
    int32_t count_starting(const std::string& prefix) const {
        int32_t n = 0;
        for (const std::string& p : played)
            n += p.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};
