#pragma once
// Whether a chat entry line takes the typed keys: in a set-up game while the chat panel is open,
// or in the game set-up view while its chat line is the edited field. The window procedure reads
// it to keep the arrow keys for the caret instead of scrolling the map.
bool chat_entry_open();
// Enter on a chat entry line: the typed line goes to the chosen recipients and the line empties
// (the chat panel closes after it; the set-up's line stays). False when there was no entry line
// or nothing but spaces on it.
bool send_chat_entry();
