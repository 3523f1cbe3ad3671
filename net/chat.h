#pragma once
// Chat and quick chat: every message is a CHORE_CHAT applied on the sender too, and each machine
// keeps in its ring only what it was meant to see. The ring itself is NetSession's (add, clear);
// here are the chore, the senders and the quick-chat speech.
#include <cstdint>

// The text group of the quick-chat lines (line n is index n) and of the program's notices.
constexpr int32_t kQuickChatTextGroup = 93;
constexpr int32_t kNetTextGroup = 76;
constexpr int32_t kProgramSenderText = 7;  // the name program notices show
constexpr int32_t kChatChoreBytes = 544;

void chore_chat();

// Quick-chat line n 1..20 to the current recipients; false when nothing was sent.
bool send_chat_line(int32_t n);
// A computer lord's quick-chat line, sent by the host (or a skirmish machine) on his behalf to
// every slot.
bool send_lord_chat_line(int32_t speaker_slot, int32_t n);
// The typed line to the current recipients, the sender always among them; a blank line is not
// sent.
bool send_typed_chat(const char* text);
// A notice without sender for every other machine (the host's option changes); afterwards every
// slot is a recipient again.
bool announce_to_others(const char* text);
// Every slot a recipient.
void select_all_chat_recipients();
// The slots on the local player's team in the game: without set-up teams every player is a team
// of his own, so only the local slot.
void select_team_chat_recipients();

// The speech file of quick-chat line n 1..20 (in the speech folder), nullptr outside.
const char* quick_chat_speech(int32_t n);
// Whether the text holds anything but spaces.
bool chat_line_has_text(const char* text);
