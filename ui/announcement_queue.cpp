#include "ui/announcement_queue.h"

#include <cstdio>
#include <string>

#include "engine/text/text_resources.h"

AnnouncementHooks announcement_hooks;
AnnouncementQueue announcement_queue;

namespace {

// Names come from tables and from the lords' scripts; a longer one is cut, not overrun.
void copy_name(AnnouncementQueue::Name& to, const char* from) {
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

}  // namespace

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
    video[0] = speech[0] = '\0';
    text = nullptr;
    shown = 0;
    if (count == 0) return false;
    text = queued_text[0];
    player = queued_player[0];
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

bool AnnouncementQueue::update(const AnnouncementMedia& media, uint32_t now) {
    if (!shown) return false;
    if (!media.speech_playing) speech_done = 1;
    const bool has_text = text && text[0] != '\0';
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

const char* lord_speech(int32_t lord, int32_t message) {
    if (lord < 0 || lord > kLords || message < 1 || message > kLordMessages) return nullptr;
    // Not built yet: the lords' own lines; every lord speaks the line without a lord.
    return kGenericSpeech[size_t(message - 1)];
}

void queue_lord_message(int32_t player, int32_t lord, int32_t message, uint32_t now) {
    if (lord < 1 || lord > kLords || message < 1 || message > kLordMessages) return;
    static std::array<std::string, kLords + 1> jingles;
    std::string& jingle = jingles[size_t(lord)];
    jingle = "general_message" + std::to_string(22 + lord) + ".wav";
    announcement_queue.post_for_player("", nullptr, jingle.c_str(), player, now);
    const char* line = text_resources.get_text(kLordTextGroup, 34 * (lord - 1) + message);
    announcement_queue.post_for_player(line ? line : "", "null.bik", lord_speech(lord, message),
                                       -player, now);
}
