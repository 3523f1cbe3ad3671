#include "ai/lord_messages.h"

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/players.h"

LordSpeechHooks lord_speech_hooks;

namespace {

constexpr int32_t kLords = 16;
constexpr int32_t kAngerCooldown = 96;  // army turns
constexpr int32_t kGloatCooldown = 48;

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

// The cool-down starts as soon as the line is due, whether this machine hears it or not, so
// every machine counts it alike.
bool cooldown_passed(int32_t& cooldown, int32_t length) {
    if (cooldown != 0) return false;
    cooldown = length;
    return true;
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

void lord_say_anger_at_loss(int32_t owner, int32_t destroyer) {
    if (!lord_lives(owner)) return;
    PlayerRecord& r = players[owner];
    if (r.ai_lord == 0 || !cooldown_passed(r.ai_anger_cooldown, kAngerCooldown)) return;
    if (destroyer == net_session.local_slot) speak(owner, LORD_MSG_ANGER_AT_LOSS);
}

void lord_say_gloat(int32_t owner, int32_t destroyer) {
    if (destroyer < 1 || destroyer > 8 || players[destroyer].ai_lord == 0) return;
    if (!net_session.slot_has_human(owner) || !lord_lives(owner) || !lord_lives(destroyer)) return;
    if (!cooldown_passed(players[destroyer].ai_gloat_cooldown, kGloatCooldown)) return;
    if (owner == net_session.local_slot) speak(destroyer, LORD_MSG_GLOAT);
}

namespace {

constexpr uint32_t kThanksInterval = 1200000;  // ms
uint32_t thanks_time;

void speak_to(int32_t player, int32_t to, int32_t message) {
    if (to == net_session.local_slot) speak(player, message);
}

}  // namespace

void lord_say_not_sent(int32_t player) {
    speak(player, LORD_MSG_NOT_SENT);
}

void lord_say_sent(int32_t player, int32_t to) {
    speak_to(player, to, LORD_MSG_SENT);
}

void lord_say_no_help(int32_t player, int32_t to) {
    speak_to(player, to, LORD_MSG_NO_HELP);
}

void lord_say_no_help2(int32_t player, int32_t to) {
    speak_to(player, to, LORD_MSG_NO_HELP2);
}

void lord_say_no_attack(int32_t player, int32_t to) {
    speak_to(player, to, LORD_MSG_NO_ATTACK);
}

void lord_say_no_attack2(int32_t player, int32_t to) {
    speak_to(player, to, LORD_MSG_NO_ATTACK2);
}

// The lord's cool-down after thanks (which keeps him from asking for goods) waits for the lords'
// personalities.
void lord_say_thanks(int32_t player, int32_t giver) {
    if (giver != net_session.local_slot || giver < 1 || giver > 8 || players[giver].lord_killed)
        return;
    const uint32_t now = platform::clock_ms();
    if (thanks_time != 0 && now - thanks_time < kThanksInterval) return;
    if (!lord_lives(player)) return;
    thanks_time = now;
    speak(player, LORD_MSG_THANKS);
}

// The computer lords' remarks on a fallen lord are not written yet: nothing is said.
void lords_speak_on_lord_killed(int32_t, int32_t) {}
