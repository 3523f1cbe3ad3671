#pragma once
// Start-up timing for the benchmark script: "-timestartup" on the command line prints how long
// the program took from its entry to the first frame of the main menu, then quits;
// "-timesprites" loads the sprite files alone, prints how long that took, and ends.
#include <cstdint>

bool command_line_has(const char* command_line, const char* flag);
// Watches the presented frames for the main menu (after start-up, before the loop).
void install_startup_timing(uint32_t entry_ms);
// With "-timestartup": from the entry on, each finished step of start-up is printed with its
// length, and in the loop each view on the way to the menu with the time spent in it. A launcher
// that puts its wall-clock time in microseconds in OMBREVIA_LAUNCHED_AT_US just before starting
// the program has the time before the entry shown too, and the menu's time counted from then.
void begin_startup_steps(const char* command_line, uint32_t entry_ms);
void note_startup_step(const char* step);
// How much of a sleep of `slept` ms that ended at `now` lies outside the span of `span_ms` that
// began at `span_start` (all on one millisecond clock).
uint32_t sleep_outside_span(uint32_t slept, uint32_t now, uint32_t span_start, uint32_t span_ms);
// Loads every sprite file from the program's folder; the process's exit code.
int time_sprite_load();
