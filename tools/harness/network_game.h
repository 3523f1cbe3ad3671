#pragma once
// The harness's network games: one process plays one seat of a game over the real session
// layer. The host opens the session as "+host" does, the joiners find and join it as
// "+connect" does, everyone goes through the join handshake and the shared set-up, and the host
// starts the generated map once the wanted number of players are in and ready. Each process then
// runs the frame loop's network steps without a window (receive pump, pacing, due chores, game
// tick, stall watch), issues its own slot's chores of the script at their turns and prints the
// state checksums, so that the processes' outputs can be laid side by side.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/harness/harness.h"

namespace harness {

struct NetworkOptions {
    bool host = false;
    int32_t port = 0;         // the host's port; 0 lets the system choose
    std::string connect;      // a joiner's "ADDRESS:PORT"
    int32_t players = 2;      // the host starts once this many players are ready
    int32_t speed = 90;       // the session's ticks per second, 20..90
    int32_t diverge_at = -1;  // test switch: at this turn this machine alone changes a chimp
    // Test switch: every this many turns this machine's player selects his units as a click does,
    // and drops the selection again the same number of turns later (0 never).
    int32_t select_every = 0;
    int32_t turn_view_every = 0;  // this machine's player turns his view a quarter every N turns
    std::string name;             // the player's name; empty for the unnamed player's
    // The host asks every machine to save the game under `save_name` at this turn (-1 never).
    int32_t save_at = -1;
    std::string save_name;
    // The host loads the network save of this name in the set-up instead of starting the map;
    // every machine loads its own copy and the game goes on from the saved turn.
    std::string load_name;
    // Every machine starts the game from the map's file in its maps folder rather than painting
    // the generated map; a machine that does not lack it writes the file first. The host offers
    // the map to every machine before the start, and sends it to those that lack it.
    bool map_file = false;
    bool lacks_map = false;
    // A joiner who, once every player is in, leaves the set-up by its Back button and plays
    // nothing; the host starts once this many of the players who came have left.
    bool back_in_setup = false;
    int32_t setup_leavers = 0;
};

// Plays the network game up to turn `ticks`, printing the checksums after every `every`-th turn,
// the report and the expectations' checks of `checks` as a lone game does, and the repair states
// the game passes through. The host prints "port P" once its session listens. After the last turn
// the process waits until every other player reached it or left, so that its leaving cannot reach a
// slower machine's last turns. A network save prints "saved at turn T" on every machine, a loaded
// game "loaded at turn T", a machine sent the map "map received (N bytes)", the end of the game
// "game over at turn T, won: S..." and the end of the run each ally's trade totals. A player who
// leaves the set-up prints "left the set-up from slot S", the others "slot S left the set-up".
// Returns the
// exit status.
int run_network_game(const std::string& map_name, const StartOptions& start,
                     const NetworkOptions& options, const std::vector<ScriptLine>& script,
                     int32_t ticks, int32_t every, RunChecks& checks, std::FILE* out);

}  // namespace harness
