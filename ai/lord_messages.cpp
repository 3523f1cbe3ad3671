#include "ai/lord_messages.h"

#include "chimps/chimp_table.h"
#include "rules/players.h"

LordSpeechHooks lord_speech_hooks;

namespace {

constexpr int32_t kLords = 16;

bool lord_lives(int32_t player) {
    return player >= 1 && player <= 8 && chimp_table.find_lord_chimp(player) != 0;
}

void say(int32_t player, int32_t lord, int32_t message) {
    if (lord_speech_hooks.queue_lord_message)
        lord_speech_hooks.queue_lord_message(player, lord, message);
}

// A speaker's own line: a human's lord number is -1, which the queue refuses, so he is silent.
void speak(int32_t player, int32_t message) {
    if (!lord_lives(player)) return;
    say(player, players[player].ai_lord - 1, message);
}

}  // namespace

bool is_lord_playing(int32_t lord) {
    if (lord < 1 || lord > kLords) return false;
    for (int32_t p = 1; p <= 8; ++p)
        if (players[p].ai_lord == lord + 1 && lord_lives(p)) return true;
    return false;
}

void lord_say_extra(int32_t player, int32_t lord) {
    if (lord_lives(player)) say(player, lord, LORD_MSG_EXTRA);
}

void lord_say_victory(int32_t player) {
    speak(player, LORD_MSG_VICTORY_FAR_BEHIND);
}

void lord_say_team_winning(int32_t player) {
    if (player < 1 || player > 8) return;
    const PlayerRecord& r = players[player];
    if (r.ai_besieged > 0 || r.ai_crisis > 0) return;
    speak(player, LORD_MSG_TEAM_WINNING);
}

void lord_say_team_losing(int32_t player) {
    speak(player, LORD_MSG_TEAM_LOSING);
}
