#pragma once
// Whether a chat entry line takes the typed keys: in a set-up game while the chat panel is open,
// or in the game set-up view while its chat line is the edited field. The window procedure reads
// it to keep the arrow keys for the caret instead of scrolling the map.
bool chat_entry_open();
