#pragma once
// The keyboard's game commands: pause and speed, the go-to keys for the main structures, the lord
// and signpost keys, rotation, zoom, stances, taunts, view bookmarks, the Alt commands and the
// hidden code. The window procedure hands every key-down here after its editing keys.
#include <cstdint>

// The access code typed with Control on the main menu opens the hidden mode.
inline constexpr char kHiddenCode[] = "QUORVENT1987";

struct HotkeyState {
    int32_t hidden_index;    // the next character of the code expected
    int32_t lord_cycle;      // 1..8, the player Shift+L tries first
    int32_t signpost_cycle;  // 0..7
    int32_t screenshot_counter;
    void reset();
};
extern HotkeyState hotkey_state;

// Compares the key with the hidden code; any key that does not match starts the code over.
void take_hidden_code_key(int32_t vk);
// A key held with Alt; true when it was one of the Alt commands.
bool on_alt_key(int32_t vk, bool repeat);
// The plain game keys; true when the key was taken.
bool on_game_key(int32_t vk, bool repeat);
// The pause key's work: flips the pause, shows or drops the pause notice and says so.
void toggle_pause();
// Function key n 1..10 without Shift: a taunt in a set-up game, F1 the troop call on a map that
// allows it.
void press_function_key(int32_t n);
// Z and Control with Up: the map view's zoom flips.
void toggle_zoom();
// The taunt of function key n 1..10 (Control adds 10) in a set-up game.
void send_taunt(int32_t n);
