#pragma once
// What the computer lords say to the player at this machine. Every trigger first asks that the
// speaking player's lord still lives; the interface turns the line into a pair of announcements
// (the lord's jingle under the speaker's name and shield, then his line).
#include <cstdint>

enum LordMessage : int32_t {
    LORD_MSG_TAUNT = 1,  // 1..4
    LORD_MSG_ANGER = 5,  // he gives up his attack
    LORD_MSG_ANGER_AT_LOSS = 6,
    LORD_MSG_FALLEN = 7,  // the fallen lord's last words
    LORD_MSG_PLEAD_HELP = 8,
    LORD_MSG_PLEAD = 9,  // his castle comes under siege
    LORD_MSG_VICTORY_FAR_BEHIND = 10,
    LORD_MSG_GLOAT = 11,
    LORD_MSG_KILLED_YOU = 12,  // to the player whose lord he killed
    LORD_MSG_KILLED = 13,
    LORD_MSG_REQUEST = 14,  // he asks his ally for goods
    LORD_MSG_THANKS = 15,
    LORD_MSG_FALLEN_ALLY = 16,         // a lord of the listener's team has fallen
    LORD_MSG_ALLY_KILLED_A_LORD = 17,  // the listener's team mate praises his kill
    LORD_MSG_KILLED_FOR_ALLY = 18,
    LORD_MSG_ASK_HELP = 19,
    LORD_MSG_EXTRA = 20,
    LORD_MSG_NO_ATTACK = 24,
    LORD_MSG_NO_ATTACK2 = 25,
    LORD_MSG_NO_HELP = 26,
    LORD_MSG_NO_HELP2 = 27,
    LORD_MSG_NOT_SENT = 28,
    LORD_MSG_SENT = 29,
    LORD_MSG_TEAM_WINNING = 30,
    LORD_MSG_TEAM_LOSING = 31,
    LORD_MSG_HELP_SENT = 32,
    LORD_MSG_WILL_ATTACK = 33,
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
// alike, said or not; his ARMY turns count the cool-downs down.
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
void lord_say_help_sent(int32_t player, int32_t to);
void lord_say_will_attack(int32_t player, int32_t to);
// A lord asks his ally `to` for goods, when `to` is this machine's player and not out.
void lord_say_request(int32_t player, int32_t to);
// A lord's taunt when his attack on this machine's player marches, and his anger when he gives it
// up (at most once in ten minutes on this machine).
void lord_say_attack_taunt(int32_t player);
void lord_say_anger_timed(int32_t player);
// A besieged lord's plea to his enemies; his plea and his call for help when his home troops are
// too weak. Each runs its cool-down on every machine alike.
void lord_say_plead(int32_t player);
void lord_say_plead_help(int32_t player);
void lord_ask_help(int32_t player);
// A lord's thanks for a gift, when the giver is this machine's player and is not out, at most
// once in 20 minutes on this machine. The thanks keep him from asking for goods for a while.
void lord_say_thanks(int32_t player, int32_t giver);
// The computer lords' remarks when the killer's men bring down the loser's lord.
// The computer lords' remarks when the killer's men bring down the loser's lord, by who hears
// them: the loser, the killer, the loser's team, the killer's team, anyone else.
void lords_speak_on_lord_killed(int32_t killer, int32_t loser);
