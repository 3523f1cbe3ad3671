#pragma once
// The chat as this machine draws it: the newest four messages over the game view, each for ten
// seconds after it arrived, and the history in the set-up's chat box. Names and texts came from
// other machines: each is clipped to its room.
#include <cstdint>
#include <string>

// The game view's chat overlay: the newest message at y, older ones 14 pixels above each other.
void draw_chat_overlay(int32_t x, int32_t y);
// Its overlay callback.
void draw_chat_overlay_cb(int32_t x, int32_t y, int32_t value);
// The chat box: up to five rows upward from y, scroll entries back from the newest.
void draw_chat_history(int32_t x, int32_t y, int32_t scroll);

// The turns since the game was started or loaded.
int32_t game_age_turns();
// The sender's lord is gone (missing or dead) once the first 200 turns of the game are past.
bool chat_sender_lord_gone(int32_t sender);
// The colour a slot's name is written in (24-bit), grey for the program and empty slots.
int32_t player_text_colour(int32_t slot);
// The longest start of the text that fits the width in the font.
std::string clip_to_width(const char* text, int32_t width, int32_t font);

// The chat box's room: a sender name is cut to this many pixels, so the text beside it always
// has the rest of the 494.
constexpr int32_t kChatBoxWidth = 494, kChatNameWidth = 170;
// The width the text of a history row wraps at, after a sender name of this width.
constexpr int32_t chat_wrap_width(int32_t name_width) {
    return kChatBoxWidth - (name_width < kChatNameWidth ? name_width : kChatNameWidth) - 6;
}
