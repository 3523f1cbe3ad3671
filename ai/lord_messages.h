#pragma once
// What the computer lords say to the player at this machine. Every trigger first asks that the
// speaking player's lord still lives; the interface turns the line into a pair of announcements
// (the lord's jingle under the speaker's name and shield, then his line).
#include <cstdint>

enum LordMessage : int32_t {
    LORD_MSG_ANGER_AT_LOSS = 6,
    LORD_MSG_VICTORY_FAR_BEHIND = 10,
    LORD_MSG_GLOAT = 11,
    LORD_MSG_THANKS = 15,
    LORD_MSG_EXTRA = 20,
    LORD_MSG_NO_ATTACK = 24,
    LORD_MSG_NO_ATTACK2 = 25,
    LORD_MSG_NO_HELP = 26,
    LORD_MSG_NO_HELP2 = 27,
    LORD_MSG_NOT_SENT = 28,
    LORD_MSG_SENT = 29,
    LORD_MSG_TEAM_WINNING = 30,
    LORD_MSG_TEAM_LOSING = 31,
};

// Set at start-up by the interface, which owns the announcement queue; unset, lords are silent.
struct LordSpeechHooks {
    void (*queue_lord_message)(int32_t player, int32_t lord, int32_t message) = nullptr;
};
extern LordSpeechHooks lord_speech_hooks;

// Whether some player 1..8 is that computer lord and his lord still lives.
bool is_lord_playing(int32_t lord);
// The given lord's play-time line, said to player p (this machine's) while p's lord lives.
void lord_say_extra(int32_t player, int32_t lord);
// The advisor's analysis: the local player is far behind, or how his team stands.
void lord_say_victory(int32_t player);
void lord_say_team_winning(int32_t player);
void lord_say_team_losing(int32_t player);
// A lord's anger when the local player brings down his smelter, gate or tower, and his gloat
// when he brings down a human player's other building. Each runs its cool-down on every machine
// alike, said or not; the lords' army turns that count the cool-downs down are not built yet, so
// until then each lord says each of the two once in a game.
void lord_say_anger_at_loss(int32_t owner, int32_t destroyer);
void lord_say_gloat(int32_t owner, int32_t destroyer);
// A lord's answers to his allies' requests, said to the asker (`to`) when he is this machine's
// player; that he sends nothing is said to whoever asked here.
void lord_say_not_sent(int32_t player);
void lord_say_sent(int32_t player, int32_t to);
void lord_say_no_help(int32_t player, int32_t to);
void lord_say_no_help2(int32_t player, int32_t to);
void lord_say_no_attack(int32_t player, int32_t to);
void lord_say_no_attack2(int32_t player, int32_t to);
// A lord's thanks for a gift, when the giver is this machine's player and is not out, at most
// once in 20 minutes on this machine.
void lord_say_thanks(int32_t player, int32_t giver);
// The computer lords' remarks when the killer's men bring down the loser's lord.
void lords_speak_on_lord_killed(int32_t killer, int32_t loser);
