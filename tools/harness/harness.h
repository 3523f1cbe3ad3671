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
#include "tools/harness/report.h"

namespace datagen {
struct GeneratedMap;
}

namespace harness {

constexpr int32_t kScriptPlayers = 8;
// The settable clock's start: a lone game's clock never moves, so nothing the simulation does
// may depend on it; a network game's follows real time from here on every machine.
constexpr uint32_t kClockMs = 100000;

// One chore of a script: at the start of `turn`, the player in slot `player` issues it with
// these fields as its arguments.
// The type of a script line that places a structure as the map would hold it, with no chore.
constexpr int32_t kMapStructureLine = -1;

struct ScriptLine {
    int32_t turn;
    int32_t player;
    int32_t type;
    std::vector<int32_t> fields;
    int32_t due_turn = -1;  // -1: the turn the chore's latency gives
};

// Reads a script: one chore a line, "turn player chore field...", the chore by its name (with
// or without the CHORE_ prefix) or number; '#' starts a comment. SHARE_SELECTION takes the chimp
// rows to share, and the harness keeps the tribe row for the player as the interface does;
// SEND_CALLED_ARMY takes the side and pairs of a troop slot and its count. A line may end in
// "due TURN": in a network game the chore is then sent as due at that turn, as a broken or
// hostile machine would send it. "TURN SLOT MAP_STRUCTURE X Y KIND FACING" places a structure
// for the slot as a map made in the editor holds it (a raider camp, which no game's build menu
// offers), straight into the world with no chore; games without a network only. A line
// "expect TURN SLOT KEY OP VALUE" is an outcome check (report.h) that goes to `expects`; the
// form without them reads and checks such lines and leaves them out. False, with the line and
// the reason in `error`, on the first line that does not read.
bool parse_script(const std::string& text, std::vector<ScriptLine>& lines, std::string& error);
bool parse_script(const std::string& text, std::vector<ScriptLine>& lines,
                  std::vector<Expectation>& expects, std::string& error);

// How a script's game begins.
enum class GameKind {
    // The bare map in game mode 0, nobody holding anything: a script lays out what it needs.
    plain,
    // The map editor with its simulation running: every editor chore is accepted and building
    // is free.
    editor,
    // A skirmish as the game set-up view starts it: every playing slot gets a keep at its start
    // position, the starting goods, gold and troops of the chosen level, and its team.
    setup,
    // A map from the map list played alone as a Just-build scenario: the map's keeps and
    // signpost stand, and the player may call armies and events.
    just_build,
    // A campaign mission as its briefing starts it: the mission's map from the stand-in
    // generator, loaded as the campaign loads it, with the player in slot 1.
    campaign,
    // The tutorial's game: the map's keeps stand and the town lessons' chores are accepted.
    tutorial,
};

struct StartOptions {
    GameKind kind = GameKind::plain;
    // Set-up games only. Slots 1..players play, the first ones on the map's start positions in
    // slot order; a slot with a lord (1..16) is his, the others are human.
    int32_t players = 0;    // 0: one for each of the map's start positions
    int32_t resources = 2;  // starting goods and gold, level 1..3
    int32_t handicap = 3;   // 0..5; 3 changes no troop count
    std::array<int32_t, kScriptPlayers + 1> lords{};
    std::array<int32_t, kScriptPlayers + 1> teams{};  // 0 alone, 1..4
    // The slot this machine plays from: what it shows is its own, the game it plays is not.
    int32_t seat = 1;
    // Campaign games only: the combat (1..20) or economics (33..37) mission.
    int32_t mission = 1;
    // Just-build games only: the goals of a win record dated at the start, each a goal entry
    // (1 population, 4 gold, 5 food, ...) with its target and option (a goods goal's goods
    // kind, 0 for any of its goods); none leaves the map's records as they are.
    struct Goal {
        int32_t entry, value, option;
    };
    std::vector<Goal> win_goals;
};

// Reads a game kind's name ("plain", "editor", "setup", "justbuild", "campaign"); false for any
// other word.
bool game_kind_by_name(const std::string& word, GameKind& kind);

// The generated map of that name; null when there is none.
const datagen::GeneratedMap* find_map(const std::string& map_name);
// The program's global objects as a headless start-up leaves them: no window, the settable
// clock at kClockMs, the frame loop's and game tick's steps, the building prices.
void start_headless();

// The stand-in castle layouts that a set-up game's lords read are written by every run into its
// own folder (about half of a short run under the sanitizers). `write_shared_layouts` writes
// them once into a folder, stamped with this program file; a run told to `use_shared_layouts`
// of a folder links them from there instead, if this same program file wrote them (false, and
// the run writes its own, otherwise).
bool write_shared_layouts(const std::string& folder);
bool use_shared_layouts(const std::string& folder);

// A fresh headless game on the named generated map, in the map view, every script player in
// its slot, chores due at the turn they are issued. False when no generated map has that name.
bool start_game(const std::string& map_name, const StartOptions& options = {});
// Loads a saved game into a started game; the reason on failure.
bool load_game(const std::string& path, std::string& error);
bool save_game(const std::string& path, std::string& error);

// Issues the script's chores of one player for a turn as the local player's; true when there
// were any.
bool issue_player_chores(const std::vector<ScriptLine>& script, int32_t player, int32_t turn);
// Issues the script's chores for the current turn, runs the due chores and one game tick, as
// the frame loop does.
void run_turn(const std::vector<ScriptLine>& script);

std::array<uint32_t, SPLINTER_CATEGORY_COUNT> category_checksums();
void print_checksums(std::FILE* out);

}  // namespace harness
