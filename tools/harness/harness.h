#pragma once
// The whole-game harness: a headless game on a generated map that applies a script of chores at
// their turns through the chore ring, runs the game tick and reports the state checksums, so
// that any two runs (two builds, or a run broken by a save and a load) can be compared line by
// line. Shared by the harness program and the tick benchmark.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "net/state_checksums.h"

namespace harness {

constexpr int32_t kScriptPlayers = 8;

// One chore of a script: at the start of `turn`, the player in slot `player` issues it with
// these fields as its arguments.
struct ScriptLine {
    int32_t turn;
    int32_t player;
    int32_t type;
    std::vector<int32_t> fields;
};

// Reads a script: one chore a line, "turn player chore field...", the chore by its name (with
// or without the CHORE_ prefix) or number; '#' starts a comment. SHARE_SELECTION takes the chimp
// rows to share, and the harness keeps the tribe row for the player as the interface does. False,
// with the line and the reason in `error`, on the first line that does not read.
bool parse_script(const std::string& text, std::vector<ScriptLine>& lines, std::string& error);

// A fresh headless game on the named generated map, in the map view, every script player in
// its slot, chores due at the turn they are issued. False when no generated map has that name.
bool start_game(const std::string& map_name);
// Loads a saved game into a started game; the reason on failure.
bool load_game(const std::string& path, std::string& error);
bool save_game(const std::string& path, std::string& error);

// Issues the script's chores for the current turn, runs the due chores and one game tick, as
// the frame loop does.
void run_turn(const std::vector<ScriptLine>& script);

std::array<uint32_t, SPLINTER_CATEGORY_COUNT> category_checksums();
void print_checksums(std::FILE* out);

}  // namespace harness
