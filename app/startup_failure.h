#pragma once
// Start-up failures: the one place that tells the player why the game cannot start, and the
// checks of what it cannot start without. A player who starts the game from a desktop sees no
// terminal, so every reason goes into a message box as well as onto stderr.
#include <string>

// The data files the game cannot start without (the text table, the loading picture and every
// sprite file of the list) that are missing from the working folder: the reason in the
// player's words, naming the folder and the first missing files; "" when every one is there.
std::string missing_start_data();

// After the sprite files were loaded: the reason when some of them were refused, else "".
std::string refused_sprite_files();

// Ends a start-up that cannot go on: closes whatever window start-up opened (a full-screen
// window would hide the message), shows the reason in a message box and on stderr, and returns
// the result of a failed start.
int fail_startup(const std::string& reason);
