#pragma once
// The network set-up's chat box: the chat history with its two scroll arrows, and the entry line
// (edit field 4) the player types into; the window procedure sends the line on Enter. A skirmish
// has no one to talk to and shows no box.
#include <cstdint>

inline constexpr int32_t kSetupChatField = 4;
inline constexpr int32_t kSetupChatMostScroll = 15;

// The box's controls: the history (-3), its arrows (-1 up, -2 down) and the entry line.
void draw_setup_chat_history(int32_t argument);
void on_setup_chat_arrow(int32_t argument);
void draw_setup_chat_arrow(int32_t argument);
void on_setup_chat_entry(int32_t argument);
void draw_setup_chat_entry(int32_t argument);
// How far the history is scrolled back, 0 the newest line.
int32_t setup_chat_scroll();
// Entering the set-up: the entry line is the edited field, empty, and the history at its newest.
void begin_setup_chat();
bool setup_chat_shown();
