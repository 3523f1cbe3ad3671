#pragma once
// File-name extension helpers, the whole-word test of the player-name view, and printf-style
// formatting into a string.
#include <string>

// Copies the name up to its first '.' (or all of it) and terminates it.
void strip_extension(const char* name, char* destination);
// Copies the name up to its first '.', then '.', then the extension.
void replace_extension(const char* name, char* destination, const char* extension);
// True when the word stands in the text as a whole word, ignoring case (A..Z); the callers'
// strings are left as they are.
bool contains_word(const char* text, const char* word);
// The pattern filled as printf fills it; read-outs build their lines with it.
std::string format_text(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
