#pragma once
// Announcements: a line of text with a portrait video and a speech, at the bottom right of the
// map views, optionally under the speaking player's name and shield. One is shown at a time and
// up to ten wait. The queue keeps the order and the timing; showing and closing the panel, the
// video and the speech go through hooks the interface sets at start-up.
#include <array>
#include <cstdint>

constexpr int32_t kAnnouncementsWaiting = 10;
constexpr int32_t kAnnouncementNameSize = 100;
constexpr uint32_t kAnnouncementTextMs = 10000;

struct AnnouncementHooks {
    // The panel opens with the video and the speech (either may be empty).
    void (*show)(const char* video, const char* speech) = nullptr;
    // The shown announcement ends: its panel, video and speech.
    void (*close)() = nullptr;
};
extern AnnouncementHooks announcement_hooks;

// What the panel's draw knows of the media as the announcement runs.
struct AnnouncementMedia {
    bool video_playing;
    bool sound_running;   // the sound system is on at all
    bool speech_playing;  // the speech channel still plays
    bool paused;
};

struct AnnouncementQueue {
    using Name = std::array<char, kAnnouncementNameSize>;

    int32_t shown;
    const char* text;  // owned by the text table
    Name video, speech;
    int32_t player;  // positive: that player's name and shield are shown
    uint32_t start_time;
    std::array<const char*, kAnnouncementsWaiting> queued_text;
    std::array<Name, kAnnouncementsWaiting> queued_video, queued_speech;
    std::array<int32_t, kAnnouncementsWaiting> queued_player;
    int32_t count;
    int32_t shown_player;
    int32_t speech_done;

    void post(const char* text, const char* video, const char* speech, uint32_t now) {
        post_for_player(text, video, speech, 0, now);
    }
    // A null text posts nothing (an empty one is a text); the eleventh waiting is dropped.
    void post_for_player(const char* text, const char* video, const char* speech, int32_t player,
                         uint32_t now);
    // Ends the shown one and shows the first waiting; true when one was started.
    bool next(uint32_t now);
    void clear(uint32_t now);
    // The panel's draw: closes the shown announcement once its time and media are over (never
    // while the game is paused); true when it closed.
    bool update(const AnnouncementMedia& media, uint32_t now);

private:
    void show(const char* video, const char* speech, uint32_t now);
};
extern AnnouncementQueue announcement_queue;

// The pair of announcements of a computer lord's message: the lord's jingle under the player's
// name and shield, then the message's line. Nothing for lords outside 1..16 or messages outside
// 1..33.
constexpr int32_t kLordMessages = 33;
constexpr int32_t kLords = 16;
constexpr int32_t kLordTextGroup = 231;
void queue_lord_message(int32_t player, int32_t lord, int32_t message, uint32_t now);
// The speech file and the portrait video of a lord's message (lord 0: the line without a lord);
// null when out of range.
const char* lord_speech(int32_t lord, int32_t message);
const char* lord_video(int32_t lord, int32_t message);
// Only the speech of a lord's message, as the set-up plays a lord's greeting; nothing out of range.
void play_lord_speech(int32_t lord, int32_t message);
