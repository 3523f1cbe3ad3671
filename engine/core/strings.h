#pragma once
// File-name extension helpers and the whole-word test of the player-name view.

// Copies the name up to its first '.' (or all of it) and terminates it.
void strip_extension(const char* name, char* destination);
// Copies the name up to its first '.', then '.', then the extension.
void replace_extension(const char* name, char* destination, const char* extension);
// True when the word stands in the text as a whole word, ignoring case (A..Z); the callers'
// strings are left as they are.
bool contains_word(const char* text, const char* word);
