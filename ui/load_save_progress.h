#pragma once
// The progress box, in which a load or save of the lists runs: it opens with its purpose (a load,
// a save, an autosave), runs the file work once in the next frame while its bar fills, then
// closes. A network save keeps it open on every machine until the game goes on.
#include <cstdint>

// Opens the box to run a load (CONFIRM_LOAD) or save (CONFIRM_SAVE) of the lists.
void open_progress_box(int32_t purpose);
// The box's routine, every frame while it is open: runs the load or save it was opened for,
// once. In a network game while the save freeze holds it waits.
void run_load_save_action(int32_t);
// Handed to the section file reader and writer: fills per_mille / 1000 of the bar at most every
// 30 ms and shows it at once.
void draw_progress_bar(int32_t per_mille);
// Gives the box its drawing and its routine (at start-up).
void register_load_save_progress();
