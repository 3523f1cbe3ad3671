/*
 * Chooses the line a computer lord speaks at a game event and hands it to the interface through
 * one hook. A typical trigger checks that the speaker's lord lives, starts a cool-down kept in the
 * player record, compares the listener with net_session.local_slot, and ends in speak and say.
 * That order matters: the record's cool-downs are shared game state and must start before any test
 * that differs between machines. The clock stamps are the opposite, private to this machine and
 * set only when a line is due here.
 */
#include "ai/lord_messages.h"

#include <array>

#include "ai/ai_lords.h"
#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/players.h"

LordSpeechHooks lord_speech_hooks;

namespace {

constexpr int32_t kLords = 16;
constexpr int32_t kAngerCooldown = 96;  // army turns
constexpr int32_t kGloatCooldown = 48;
constexpr int32_t kPleadCooldown = 48;
constexpr int32_t kHelpCooldown = 48;
constexpr size_t kThanksSetting = 40;        // personality int: the cool-down after thanks
constexpr uint32_t kAngerInterval = 600000;  // ms
// This machine's stamps of the lords' anger at an abandoned attack, by player.
std::array<uint32_t, 9> anger_times;

// The range test comes first, so callers that have passed this check may index players and
// anger_times with the same number.
bool lord_lives(int32_t player) {
    return player >= 1 && player <= 8 && chimp_table.find_lord_chimp(player) != 0;
}

// Doesn't ask whether the lord lives, so a dying lord's last words can go straight through here.
void say(int32_t player, int32_t lord, int32_t message) {
    if (lord_speech_hooks.queue_lord_message)
        lord_speech_hooks.queue_lord_message(player, lord, message);
}

// A speaker's own line: a human's lord number is -1, which the queue refuses, so he is silent.
void speak(int32_t player, int32_t message) {
    if (!lord_lives(player)) return;
    // ai_lord holds the lord number plus one, or 0 for a human: a stored 5 goes out as lord 4.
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
    // Several players may have the same lord; one of them with a living lord is enough.
    for (int32_t p = 1; p <= 8; ++p)
        if (players[p].ai_lord == lord + 1 && lord_lives(p)) return true;
    return false;
}

// The caller names the lord, so the line also works for a human player, for whom speak would pass
// -1.
void lord_say_extra(int32_t player, int32_t lord) {
    if (lord_lives(player)) say(player, lord, LORD_MSG_EXTRA);
}

void lord_say_victory(int32_t player) {
    speak(player, LORD_MSG_VICTORY_FAR_BEHIND);
}

void lord_say_team_winning(int32_t player) {
    // The record is read before speak makes its own range check, so the range has to be tested
    // here.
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
    // A loss to another player also uses up the cool-down: if the local player takes a tower while
    // it still runs, nothing is said. A human owner leaves before it starts.
    if (r.ai_lord == 0 || !cooldown_passed(r.ai_anger_cooldown, kAngerCooldown)) return;
    if (destroyer == net_session.local_slot) speak(owner, LORD_MSG_ANGER_AT_LOSS);
}

void lord_say_gloat(int32_t owner, int32_t destroyer) {
    if (destroyer < 1 || destroyer > 8 || players[destroyer].ai_lord == 0) return;
    if (!net_session.slot_has_human(owner) || !lord_lives(owner) || !lord_lives(destroyer)) return;
    // The cool-down belongs to the destroyer, so a lord who brings down buildings of two human
    // players in quick succession gloats only over the first.
    if (!cooldown_passed(players[destroyer].ai_gloat_cooldown, kGloatCooldown)) return;
    if (owner == net_session.local_slot) speak(destroyer, LORD_MSG_GLOAT);
}

namespace {

constexpr uint32_t kThanksInterval = 1200000;  // ms
// One stamp serves all lords, unlike anger_times: thanks from one lord silence the others' thanks
// here for 20 minutes.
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

void lord_say_help_sent(int32_t player, int32_t to) {
    speak_to(player, to, LORD_MSG_HELP_SENT);
}

void lord_say_will_attack(int32_t player, int32_t to) {
    speak_to(player, to, LORD_MSG_WILL_ATTACK);
}

void lord_say_request(int32_t player, int32_t to) {
    // Checked before speak_to because players is indexed by the listener here.
    if (to < 1 || to > 8 || players[to].lord_killed) return;
    speak_to(player, to, LORD_MSG_REQUEST);
}

void lord_say_attack_taunt(int32_t player) {
    if (!lord_lives(player) || players[player].ai_target_player != net_session.local_slot) return;
    // The mask gives 0 to 3, so a value of 6 picks message 3; a wider mask would run into
    // LORD_MSG_ANGER.
    speak(player, LORD_MSG_TAUNT + (random_table.secondary_value & 3));
}

void lord_say_anger_timed(int32_t player) {
    if (!lord_lives(player)) return;
    const int32_t local = net_session.local_slot;
    if (players.same_team(local, player) || players[player].ai_target_player != local) return;
    const uint32_t now = platform::clock_ms();
    uint32_t& stamp = anger_times[size_t(player)];
    // A zero stamp means he has not spoken yet. The unsigned difference stays right when the clock
    // wraps: from 0xFFFFFF00 to 0x100 is 512 ms.
    if (stamp != 0 && now - stamp < kAngerInterval) return;
    stamp = now;
    speak(player, LORD_MSG_ANGER);
}

void lord_say_plead(int32_t player) {
    if (!lord_lives(player) || !cooldown_passed(players[player].ai_plead_cooldown, kPleadCooldown))
        return;
    // Tested after the cool-down has started, since the answer depends on who sits at this
    // machine.
    if (!players.same_team(net_session.local_slot, player)) speak(player, LORD_MSG_PLEAD);
}

void lord_say_plead_help(int32_t player) {
    if (!lord_lives(player) ||
        !cooldown_passed(players[player].ai_plead_help_cooldown, kHelpCooldown))
        return;
    speak(player, LORD_MSG_PLEAD_HELP);
}

void lord_ask_help(int32_t player) {
    if (!lord_lives(player) ||
        !cooldown_passed(players[player].ai_ask_help_cooldown, kHelpCooldown))
        return;
    const int32_t local = net_session.local_slot;
    // The local slot is range-checked before it indexes players; only a living lord's team mate
    // who is not out hears the call.
    if (local >= 1 && local <= 8 && players.same_team(local, player) && !players[local].lord_killed)
        speak(player, LORD_MSG_ASK_HELP);
}

// The cool-down is overwritten, not tested, so each gift starts it afresh even when the spoken
// thanks are held back.
void lord_say_thanks(int32_t player, int32_t giver) {
    if (!lord_lives(player)) return;
    // The cool-down runs on every machine, whoever hears the line.
    players[player].ai_thanks_cooldown = ai_lords.personality(player)[kThanksSetting];
    if (giver != net_session.local_slot || giver < 1 || giver > 8 || players[giver].lord_killed)
        return;
    const uint32_t now = platform::clock_ms();
    if (thanks_time != 0 && now - thanks_time < kThanksInterval) return;
    thanks_time = now;
    speak(player, LORD_MSG_THANKS);
}
// Only the first case that fits is said. The loser's lines are queued though his lord is dying;
// the killer speaks only while his lord lives.
void lords_speak_on_lord_killed(int32_t killer, int32_t loser) {
    if (killer < 1 || killer > 8 || loser < 1 || loser > 8) return;
    const int32_t local = net_session.local_slot;
    auto loser_says = [&](int32_t message) { say(loser, players[loser].ai_lord - 1, message); };
    if (loser == local) return speak(killer, LORD_MSG_KILLED_YOU);
    if (killer == local) {
        loser_says(LORD_MSG_FALLEN);
        // Each living computer lord on the local player's team speaks, so several lines may follow
        // the fallen lord's.
        for (int32_t p = 1; p <= 8; ++p)
            if (players[p].ai_lord != 0 && players.same_team(p, local))
                speak(p, LORD_MSG_ALLY_KILLED_A_LORD);
        return;
    }
    if (players.same_team(local, loser)) return loser_says(LORD_MSG_FALLEN_ALLY);
    loser_says(LORD_MSG_FALLEN);
    // Reached only when the listener is neither killer, loser nor the loser's team mate. With
    // listener 1, killer 2 and loser 3, lord 3 speaks first, then lord 2, whose words depend on
    // whether 1 and 2 share a team.
    speak(killer, players.same_team(local, killer) ? LORD_MSG_KILLED_FOR_ALLY : LORD_MSG_KILLED);
}
