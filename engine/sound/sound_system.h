#pragma once
// Sound and music. Least code until the sound system is built: nothing is played, but the music
// requests keep the selected track, the fade and the hold, which the view switch reads.
#include <cstdint>

struct SoundSystem {
    int32_t music_track = -1;  // the selected track, -1 none
    int32_t music_volume;      // of the selected track, 0..127 scale of the list volume
    int32_t music_fading;      // 1 while the playing track fades out
    int32_t music_hold;        // keeps the one-shot glory music from starting
    int32_t restart_asked;     // the streaming is asked to restart the selected track
    uint32_t director_time;    // when the music director last chose

    void startup() {}
    void shutdown() {}
    void play_music(int32_t track) { play_music_scaled(track, 127); }
    void play_music_scaled(int32_t track, int32_t volume) {
        if (track == music_track) return;
        music_track = track;
        music_volume = volume;
        music_fading = 0;
    }
    void play_track15_then_fade() {
        if (music_track != 15) fade_out_music();
        music_track = 15;
        music_volume = 100;
    }
    void fade_out_music() { music_fading = music_track >= 0 ? 1 : 0; }
    void stop_music() { music_track = -1, music_fading = 0; }
    void request_music_restart() { restart_asked = 1; }
    void set_music_hold(int32_t flag) { music_hold = flag; }
    void stop_speech_channels() {}
    void music_director() {}
};

extern SoundSystem sound_system;
