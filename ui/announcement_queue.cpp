/*
 * Keeps one announcement on show and a first-in, first-out row of waiting ones, and supplies the
 * lords' messages that feed it. post_for_player() shows an announcement at once when nothing is up
 * and otherwise stores it; update(), called as the panel is drawn, decides when the shown one is
 * over and lets next() close it and start the following one. The hooks do the real opening and
 * closing and may be unset, in which case the order and timing still run. Lord messages take their
 * file names from a table built once and enter the queue as a jingle followed by the spoken line.
 */
#include "ui/announcement_queue.h"

#include <cstdio>
#include <string>

#include "engine/sound/fx_manager.h"
#include "engine/text/text_resources.h"

AnnouncementHooks announcement_hooks;
AnnouncementQueue announcement_queue;

namespace {

// Names come from tables and from the lords' scripts; a longer one is cut, not overrun.
void copy_name(AnnouncementQueue::Name& to, const char* from) {
    // snprintf ends the name with a zero within the array, so at most 99 characters are kept. A
    // null name becomes an empty one, which update() reads as no video or no speech.
    std::snprintf(to.data(), to.size(), "%s", from ? from : "");
}

// The lines without a lord of their own, by message 1..33.
constexpr std::array<const char*, kLordMessages> kGenericSpeech = {
    "all_taunt_01.wav",       "all_taunt_02.wav",    "all_taunt_03.wav",
    "all_taunt_04.wav",       "all_anger_01.wav",    "all_anger_02.wav",
    "all_plead_01.wav",       "all_plead_02.wav",    "all_plead_03.wav",
    "all_vict_01.wav",        "all_vict_02.wav",     "all_vict_03.wav",
    "all_vict_04.wav",        "all_req_01.wav",      "all_thanks_01.wav",
    "all_ally_death_01.wav",  "all_congrats_01.wav", "all_boast_01.wav",
    "all_help_01.wav",        "all_extra_01.wav",    "all_kick_player_01.wav",
    "all_add_player_01.wav",  "all_siege_01.wav",    "all_noattack_01.wav",
    "all_noattack_02.wav",    "all_nohelp_01.wav",   "all_nohelp_02.wav",
    "all_notsent_01.wav",     "all_sent_01.wav",     "all_team_winning_01.wav",
    "all_team_losing_01.wav", "all_helpsent_01.wav", "all_willattack_01.wav",
};
constexpr const char* kNoVideo = "null.bik";

// The lords' two letters, by lord number 1..16: each lord's own files begin with them.
constexpr std::array<const char*, kLords> kLordPrefixes = {
    "rt", "sn", "pg", "wf", "hd", "ca", "su", "cw", "os", "me", "wz", "em", "qu", "sh", "ma", "ab"};

constexpr int32_t kCongratsMessage = 17, kExtraMessage = 20;
constexpr int32_t kKickMessage = 21, kAddMessage = 22;
constexpr int32_t kFallenAllyMessage = 16, kAskHelpMessage = 19, kTeamLosingMessage = 31;

// The face a lord's own line shows, after his two letters; "" for the set-up's lines, which
// show none; null where he has no line of his own and speaks the common one.
const char* own_face(int32_t message) {
    if (message <= 4) return "_taunt2.bik";
    if (message <= 6) return "_anger1.bik";
    if (message <= 9) return "_plead1.bik";
    if (message <= 13) return "_vict1.bik";
    if (message == kCongratsMessage) return "_vict2.bik";
    if (message == kExtraMessage) return "_taunt1.bik";
    if (message == kKickMessage || message == kAddMessage) return "";
    return nullptr;
}

struct LordLine {
    std::string speech, video;
};

// Every lord's line of every message, lord 0 the common lines with no face. A lord without a
// line of his own speaks the common one under a soldier's face: a nervous one when he is the
// one in trouble.
const LordLine& lord_line(int32_t lord, int32_t message) {
    // The table is built at the first call and never changed after it, so the c_str() pointers
    // given out by lord_speech() and lord_video() stay valid for the whole run. The indices are
    // not checked here; callers test them with is_lord_message() first.
    static const auto lines = [] {
        std::array<std::array<LordLine, kLordMessages + 1>, kLords + 1> t;
        for (int32_t c = 1; c <= kLordMessages; ++c) {
            const std::string common = kGenericSpeech[size_t(c - 1)];
            t[0][size_t(c)] = {common, kNoVideo};
            const bool nervous =
                c == kFallenAllyMessage || c == kAskHelpMessage || c == kTeamLosingMessage;
            for (int32_t b = 1; b <= kLords; ++b) {
                const std::string prefix = kLordPrefixes[size_t(b - 1)];
                const char* face = own_face(c);
                LordLine& line = t[size_t(b)][size_t(c)];
                if (!face)
                    line = {common, nervous ? "bad_soldier_nevous.bik" : "bad_soldier_taunt.bik"};
                else
                    // "all_taunt_01.wav" is "rt_taunt_01.wav" in the voice of lord 1.
                    line = {prefix + common.substr(3), *face ? prefix + face : kNoVideo};
            }
        }
        return t;
    }();
    return lines[size_t(lord)][size_t(message)];
}

}  // namespace

// Puts an announcement on show. The caller must have set `text` and `player` already, since only
// the names, the flags and the clock are handled here. The hook is given the queue's own copies of
// the names, not the caller's pointers.
void AnnouncementQueue::show(const char* video_name, const char* speech_name, uint32_t now) {
    copy_name(video, video_name);
    copy_name(speech, speech_name);
    shown_player = player;
    speech_done = 0;
    if (announcement_hooks.show) announcement_hooks.show(video.data(), speech.data());
    shown = 1;
    start_time = now;
}

void AnnouncementQueue::post_for_player(const char* line, const char* video_name,
                                        const char* speech_name, int32_t speaker, uint32_t now) {
    if (!line) return;
    if (!shown) {
        text = line;
        player = speaker;
        show(video_name, speech_name, now);
        return;
    }
    // The text is kept as a pointer, so it must outlive the wait; the two names are copied and may
    // be temporary.
    if (count >= kAnnouncementsWaiting) return;
    const size_t i = size_t(count++);
    queued_text[i] = line;
    copy_name(queued_video[i], video_name);
    copy_name(queued_speech[i], speech_name);
    queued_player[i] = speaker;
}

bool AnnouncementQueue::next(uint32_t now) {
    if (shown && announcement_hooks.close) announcement_hooks.close();
    shown_player = 0;
    // Everything shown is emptied before the queue is looked at, so with nothing waiting the panel
    // is left blank and closed.
    video[0] = speech[0] = '\0';
    text = nullptr;
    shown = 0;
    if (count == 0) return false;
    text = queued_text[0];
    player = queued_player[0];
    // Copied out by value because the shift below overwrites entry 0 before show() reads the
    // names.
    const Name first_video = queued_video[0], first_speech = queued_speech[0];
    for (size_t i = 1; i < size_t(count); ++i) {
        queued_text[i - 1] = queued_text[i];
        queued_video[i - 1] = queued_video[i];
        queued_speech[i - 1] = queued_speech[i];
        queued_player[i - 1] = queued_player[i];
    }
    --count;
    show(first_video.data(), first_speech.data(), now);
    return true;
}

void AnnouncementQueue::clear(uint32_t now) {
    if (shown) next(now);
    count = 0;
}

// Ends the shown announcement when three things hold: a non-empty text has stood for ten seconds,
// its media is over, and the game is not paused. With a video named, only the video is waited for;
// the speech counts only when there is none.
bool AnnouncementQueue::update(const AnnouncementMedia& media, uint32_t now) {
    if (!shown) return false;
    // Once the speech has been seen silent this stays set until the next show(), so a later sound
    // on the same channel does not hold the announcement up.
    if (!media.speech_playing) speech_done = 1;
    const bool has_text = text && text[0] != '\0';
    // The unsigned subtraction gives the right elapsed time even when the clock wraps past its
    // top.
    if (has_text && now - start_time < kAnnouncementTextMs) return false;
    if (video[0] != '\0') {
        if (media.video_playing) return false;
    } else if (speech[0] != '\0' && media.sound_running && speech_done == 0) {
        return false;
    }
    if (media.paused) return false;
    next(now);
    return true;
}

bool is_lord_message(int32_t lord, int32_t message) {
    return lord >= 0 && lord <= kLords && message >= 1 && message <= kLordMessages;
}

const char* lord_speech(int32_t lord, int32_t message) {
    return is_lord_message(lord, message) ? lord_line(lord, message).speech.c_str() : nullptr;
}

const char* lord_video(int32_t lord, int32_t message) {
    return is_lord_message(lord, message) ? lord_line(lord, message).video.c_str() : nullptr;
}

void play_lord_speech(int32_t lord, int32_t message) {
    if (is_lord_message(lord, message)) fx_manager.play_speech_file(lord_speech(lord, message));
}

// Posts two entries that follow each other: the jingle with an empty text and no video, so it
// lasts only as long as its sound, then the line with face and speech. The second carries the
// player negated, which keeps his name and shield off it. When only one place is left in the
// queue, the jingle takes it and the line is dropped.
void queue_lord_message(int32_t player, int32_t lord, int32_t message, uint32_t now) {
    if (lord < 1 || lord > kLords || message < 1 || message > kLordMessages) return;
    static std::array<std::string, kLords + 1> jingles;
    std::string& jingle = jingles[size_t(lord)];
    // Lord 1 gives general_message23.wav, lord 16 general_message38.wav.
    jingle = "general_message" + std::to_string(22 + lord) + ".wav";
    announcement_queue.post_for_player("", nullptr, jingle.c_str(), player, now);
    // Each lord has a block of 34 texts: message 1 of lord 1 is text 1, message 1 of lord 2 is
    // text 35.
    const char* line = text_resources.get_text(kLordTextGroup, 34 * (lord - 1) + message);
    announcement_queue.post_for_player(line ? line : "", lord_video(lord, message),
                                       lord_speech(lord, message), -player, now);
}
