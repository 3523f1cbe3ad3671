// ombrevia-harness: runs a scripted game headless and prints its state checksums.
//   ombrevia-harness --map NAME --script FILE --ticks N [--every K]
//                    [--save-at K FILE]... [--load FILE] [--mode
//                    plain|editor|setup|justbuild|tutorial]
//                    [--players N] [--resources L] [--handicap H] [--lord SLOT LORD]...
//                    [--team SLOT TEAM]... [--win-goal ENTRY VALUE OPTION]... [--report K]
// Prints "turn T CAT=xxxxxxxx ..." after every K-th tick (and after the last), so two runs
// compare with diff. With --load the game continues from the save, up to turn N; a loading run
// is started with the same options as the run that saved. --report K adds the outcome report's
// lines every K turns, and a script's expect lines make the run fail at the first unmet one.
//
// A network game, one process a seat (every process with the same map, script and ticks):
//   ombrevia-harness --host PORT --players N ...      (PORT 0: the system's; "port P" is printed)
//   ombrevia-harness --connect 127.0.0.1:P ...
// Each process issues only its own slot's chores of the script.
//
//   ombrevia-harness --write-layouts FOLDER
// writes the stand-in castle layouts once for the runs given OMBREVIA_HARNESS_LAYOUTS=FOLDER.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "engine/files/section_file.h"
#include "platform/os.h"
#include "rules/game_session.h"
#include "tools/harness/harness.h"
#include "tools/harness/network_game.h"

namespace {

// The text goes to stderr, so the checksum lines on stdout stay free of it and two outputs can be
// compared directly. Callers write "return usage()", which makes the call both the message and the
// exit.
int usage() {
    std::fprintf(
        stderr,
        "usage: ombrevia-harness --map NAME --script FILE --ticks N [--every K]\n"
        "                        [--save-at K FILE]... [--load FILE] [--mode MODE]\n"
        "                        [--players N] [--resources L] [--handicap H]\n"
        "                        [--lord SLOT LORD]... [--team SLOT TEAM]... [--seat SLOT]\n"
        "                        [--mission M] [--report K]\n"
        "  --seat SLOT    the slot this machine plays from (default 1): only what it shows "
        "differs\n"
        "  --mode plain   the bare map, nobody holds anything (the default)\n"
        "  --mode editor  the map editor with its simulation running: editor chores, free "
        "building\n"
        "  --mode setup   a skirmish as the set-up view starts it: a keep on each player's start\n"
        "                 position, starting goods, gold and troops, teams\n"
        "  --mode justbuild  the map played alone as a Just-build scenario: its keeps and\n"
        "                 signpost stand, armies and events may be called\n"
        "  --win-goal ENTRY VALUE OPTION  (justbuild) the map's win record holds this goal\n"
        "                 too: goal entry 1 population, 4 gold, 5 food, ..., its target and\n"
        "                 its option (the goods kind of a goods goal, 0 for any of them)\n"
        "  --mode campaign  a campaign mission as its briefing starts it (--mission M: combat\n"
        "                 1..20, economics 33..37; default 1), the map option ignored\n"
        "  --mode tutorial   the tutorial's game: the map's keeps stand, the lessons' chores\n"
        "                 are accepted\n"
        "  set-up options:\n"
        "  --players N        slots 1..N play (default: one per start position of the map)\n"
        "  --resources L      starting goods and gold, level 1..3 (default 2)\n"
        "  --handicap H       1..5 (default 3, troops as the table gives them)\n"
        "  --lord SLOT LORD   computer lord 1..16 plays the slot instead of a human\n"
        "  --team SLOT TEAM   the slot's team 1..4 (default: each slot alone), in a set-up\n"
        "                     game and in the editor\n"
        "  --report K         every K turns and at the end, a line per playing slot:\n"
        "                     report turn=T slot=S keep=0|1 pop= gold= food= wood= stone=\n"
        "                     iron= pitch= weapons= troops= structures= walls= towers=\n"
        "                     barracks= attack_state= attacks_started= result=\n"
        "                     units_killed= units_lost= structures_razed= lords_killed=\n"
        "                     gold_earned= peak_pop= troops_recruited= food_produced=\n"
        "                     wood_cut= stone_quarried= iron_mined= pitch_gathered=\n"
        "                     weapons_made= power= bridges= bridges_raised= trees=\n"
        "                     burning_trees= fires= troops_in_castles= popularity=\n"
        "                     workshops= siege_tents= siege_engines= tunnels= moat_sites=\n"
        "                     moat_dug= moat_diggers=\n"
        "                     food, weapons: totals of their goods; structures, towers,\n"
        "                     barracks: finished ones; walls: wall tiles outside keeps,\n"
        "                     towers and gates; attack_state: the lord's attack 0..9;\n"
        "                     attacks_started: his attack count (a new game already raises\n"
        "                     it); result: playing, won or lost; the rest: the end-of-game\n"
        "                     statistics as they stand; power: power points; bridges:\n"
        "                     finished drawbridges whose span crosses the way they face,\n"
        "                     bridges_raised: those with open water under it; trees,\n"
        "                     burning_trees, fires: the map's, in every line; troops_in_castles:\n"
        "                     the slot's troops in the region beside another player's keep;\n"
        "                     popularity: percent; workshops: finished ones that make\n"
        "                     weapons and armour; siege_tents: standing tents and engines,\n"
        "                     siege_engines: live engines built at tents, tunnels: dug or\n"
        "                     being dug; moat_sites: the slot's, marked or dug, moat_dug:\n"
        "                     those dug out; moat_diggers: a lord's units in his moat\n"
        "                     diggers' group. The report only reads the game: the\n"
        "                     checksums are the same without it.\n"
        "  script lines: \"TURN SLOT CHORE FIELD...\" issues a chore, with \"... due T\"\n"
        "                     sent as due at turn T in a network game; \"expect TURN SLOT\n"
        "                     KEY OP VALUE\" checks a report key after turn TURN (OP: == !=\n"
        "                     < <= > >=), e.g. \"expect 1500 2 barracks >= 1\" or\n"
        "                     \"expect 900 1 result == won\"; the run fails naming the first\n"
        "                     unmet one\n"
        "  network game, one process a seat:\n"
        "  --host PORT        host on PORT (0: the system chooses, printed as \"port P\");\n"
        "                     the game starts once --players N players (default 2) are ready\n"
        "  --connect ADDR:PORT  join the game hosted there\n"
        "  --speed S          the session's speed 20..90 (default 90)\n"
        "  --name NAME        the player's name\n"
        "  --net-save T NAME  the host has every machine save the game as NAME at turn T\n"
        "  --net-load NAME    the host loads every machine's save NAME instead of the map\n"
        "  --map-file         every machine starts from the map's file in its maps folder,\n"
        "                     written there first; the host sends it to those lacking it\n"
        "  --lacks-map        this machine writes no map file: it must receive it\n"
        "  --back-in-setup    a joiner leaves by the set-up's Back once every player is in\n"
        "  --setup-leavers N  the host starts once N of the players who came have left\n"
        "  --diverge-at T     test switch: at turn T this process alone changes a chimp\n"
        "  --turn-view N      this process's player turns his view every N turns\n"
        "  --select-every K   test switch: this process's player selects his units every K\n"
        "                     turns and drops them K turns later, as clicks do\n"
        "  --save-version V   test switch: the --save-at saves are stamped as written by\n"
        "                     version V, so that loading them runs that version's upgrades\n"
        "\n"
        "       ombrevia-harness --write-layouts FOLDER\n"
        "  writes the stand-in castle layouts into FOLDER once, for the runs that find\n"
        "  OMBREVIA_HARNESS_LAYOUTS=FOLDER in their environment: those link them from there\n"
        "  if this same program file wrote them, and write their own otherwise\n");
    // 2 stands for a rejected command line, as against 1 for a run that failed. The calls to
    // usage() all come before a game is started, so after a 2 no turn has been played.
    return 2;
}

// Reads a whole argument as a decimal number from 0 to 100000000. "250" gives 250; "12x" fails
// because strtol stops at the x, and "-5" fails the range test. On failure v keeps its old value.
bool to_int(const char* s, int32_t& v) {
    char* end = nullptr;
    const long n = std::strtol(s, &end, 10);
    // The test of *s is needed for an empty argument: strtol converts nothing there and leaves end
    // at the terminating zero, so it would otherwise pass as 0. A number too large for long comes
    // back as LONG_MAX, which the upper bound refuses.
    if (*s == '\0' || *end != '\0' || n < 0 || n > 100000000) return false;
    // The bound above fits in 32 bits, so this narrowing loses nothing.
    v = int32_t(n);
    return true;
}

// One --save-at pair. The save is written when the turn counter, read after a turn has run, equals
// turn; several entries may name the same turn and are then written in command-line order.
struct SaveAt {
    int32_t turn;
    std::string path;
};

}  // namespace

// Options are read and checked first, then the script, and then the run takes one of two ways:
// run_network_game for --host or --connect, or the turn loop at the end of this function. Returns
// 0 for success, 1 for a failed run, save or expectation, and 2 for a bad command line.
int main(int argc, char** argv) {
    // Every file a run writes (its saves, the stand-in layouts, a mission's map) is read back by
    // this run or the next one, none after a crash: waiting for each to reach the disk is waste.
    platform::set_writes_wait_for_disk(false);
    // Handled ahead of the option loop, which does not know this switch: with any other number of
    // arguments it falls through to there and ends in usage(). The count is tested first, so
    // argv[1] and argv[2] exist when they are read.
    if (argc == 3 && std::string(argv[1]) == "--write-layouts") {
        harness::start_headless();
        // The result is kept in a variable so that the global objects are torn down before the
        // return on failure as well as on success.
        const bool written = harness::write_shared_layouts(argv[2]);
        destroy_global_objects();
        if (!written) std::fprintf(stderr, "ombrevia-harness: cannot write %s\n", argv[2]);
        return written ? 0 : 1;
    }
    // getenv returns null when the variable is not set, and the run then keeps its own layouts.
    // The folder has to be named here, before either kind of game is started below.
    if (const char* folder = std::getenv("OMBREVIA_HARNESS_LAYOUTS"))
        harness::use_shared_layouts(folder);
    // An empty script_path means a run without chores or expectations, an empty load_path a new
    // game.
    std::string map_name = "Riverlands", script_path, load_path;
    // -1 marks a missing --ticks: to_int never yields a negative number, so the check after the
    // option loop can tell it from an explicit 0.
    int32_t ticks = -1, every = 1;
    std::vector<SaveAt> saves;
    // 0 leaves the saves' version alone. It cannot clash with a given value, since --save-version
    // refuses anything below 100.
    int32_t save_version = 0;
    harness::RunChecks checks;
    harness::StartOptions start;
    harness::NetworkOptions net;
    bool network = false;
    // Reads the SLOT VALUE pair of --lord and --team and moves the caller's index past both. The
    // array is indexed by the slot itself, with entry 0 left over, hence its size of
    // kScriptPlayers + 1: "--lord 2 5" sets into[2] to 5. The caller must have checked that two
    // arguments follow. Only the slot's range is checked here; in a network game
    // seat_lords_and_teams skips lord numbers out of range and clamps the teams.
    const auto slot_value = [&](int& i, std::array<int32_t, harness::kScriptPlayers + 1>& into) {
        int32_t slot = 0, value = 0;
        if (!to_int(argv[++i], slot) || !to_int(argv[++i], value) || slot < 1 ||
            slot > harness::kScriptPlayers)
            return false;
        into[size_t(slot)] = value;
        return true;
    };
    // Each branch leaves i on the last argument it used, and the loop's own step moves to the next
    // option. A repeated option overrides the earlier one, except --save-at and --win-goal, which
    // add to their lists.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option with too few arguments after it matches no branch and so reaches the usage()
        // at the end of the chain, before argv is read past its end.
        const bool has1 = i + 1 < argc, has2 = i + 2 < argc;
        if (a == "--map" && has1) {
            map_name = argv[++i];
        } else if (a == "--script" && has1) {
            script_path = argv[++i];
        } else if (a == "--load" && has1) {
            load_path = argv[++i];
        } else if (a == "--ticks" && has1) {
            if (!to_int(argv[++i], ticks)) return usage();
        } else if (a == "--every" && has1) {
            // 0 must be refused: the turn loops here and in play_game compute turn % every, which
            // would divide by zero.
            if (!to_int(argv[++i], every) || every == 0) return usage();
        } else if (a == "--save-at" && has2) {
            SaveAt s;
            if (!to_int(argv[++i], s.turn)) return usage();
            s.path = argv[++i];
            saves.push_back(s);
        } else if (a == "--save-version" && has1) {
            if (!to_int(argv[++i], save_version) || save_version < 100 ||
                save_version > kSectionFileVersion)
                return usage();
        } else if (a == "--mode" && has1) {
            if (!harness::game_kind_by_name(argv[++i], start.kind)) return usage();
        } else if (a == "--players" && has1) {
            if (!to_int(argv[++i], start.players)) return usage();
        } else if (a == "--resources" && has1) {
            if (!to_int(argv[++i], start.resources)) return usage();
        } else if (a == "--handicap" && has1) {
            if (!to_int(argv[++i], start.handicap)) return usage();
        } else if (a == "--lord" && has2) {
            if (!slot_value(i, start.lords)) return usage();
        } else if (a == "--team" && has2) {
            if (!slot_value(i, start.teams)) return usage();
        } else if (a == "--win-goal" && i + 3 < argc) {
            // Takes three values, more than has2 vouches for, so this branch tests the argument
            // count itself.
            harness::StartOptions::Goal g{};
            if (!to_int(argv[++i], g.entry) || !to_int(argv[++i], g.value) ||
                !to_int(argv[++i], g.option))
                return usage();
            start.win_goals.push_back(g);
        } else if (a == "--mission" && has1) {
            if (!to_int(argv[++i], start.mission)) return usage();
        } else if (a == "--report" && has1) {
            if (!to_int(argv[++i], checks.report_every) || checks.report_every == 0) return usage();
        } else if (a == "--seat" && has1) {
            if (!to_int(argv[++i], start.seat)) return usage();
        } else if (a == "--host" && has1) {
            network = net.host = true;
            // 0 is a valid port here and lets the system choose one; 65535 is the largest a 16-bit
            // port number can hold.
            if (!to_int(argv[++i], net.port) || net.port > 65535) return usage();
        } else if (a == "--connect" && has1) {
            network = true;
            net.connect = argv[++i];
        } else if (a == "--speed" && has1) {
            if (!to_int(argv[++i], net.speed) || net.speed < 20 || net.speed > 90) return usage();
        } else if (a == "--name" && has1) {
            net.name = argv[++i];
        } else if (a == "--net-save" && has2) {
            // Every process may be given this, but play_game acts on it in the host alone, which
            // then has the other machines save too.
            if (!to_int(argv[++i], net.save_at)) return usage();
            net.save_name = argv[++i];
        } else if (a == "--net-load" && has1) {
            net.load_name = argv[++i];
        } else if (a == "--map-file") {
            net.map_file = true;
        } else if (a == "--lacks-map") {
            // Also turns on map_file, because the transfer depends on it: without map_file the map
            // would be painted from the generator, and there would be no file to receive.
            net.map_file = net.lacks_map = true;
        } else if (a == "--back-in-setup") {
            net.back_in_setup = true;
        } else if (a == "--setup-leavers" && has1) {
            if (!to_int(argv[++i], net.setup_leavers)) return usage();
        } else if (a == "--diverge-at" && has1) {
            if (!to_int(argv[++i], net.diverge_at)) return usage();
        } else if (a == "--turn-view" && has1) {
            if (!to_int(argv[++i], net.turn_view_every)) return usage();
        } else if (a == "--select-every" && has1) {
            if (!to_int(argv[++i], net.select_every)) return usage();
        } else {
            return usage();
        }
    }
    if (ticks < 0) return usage();

    std::vector<harness::ScriptLine> script;
    if (!script_path.empty()) {
        std::ifstream in(script_path);
        if (!in) {
            std::fprintf(stderr, "ombrevia-harness: cannot read %s\n", script_path.c_str());
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        // The order matters: the second check needs the expectations the parser has just stored,
        // and the final number of ticks, so the script is read after all options. Either one
        // failing ends the run before a game is started.
        if (!harness::parse_script(text.str(), script, checks.expects, error) ||
            !harness::expectations_reachable(checks, ticks, error)) {
            std::fprintf(stderr, "ombrevia-harness: %s: %s\n", script_path.c_str(), error.c_str());
            return 1;
        }
    }
    // The network run is not handed --load, --save-at or --save-version; its saves and loads go
    // through --net-save and --net-load.
    if (network) {
        if (net.host && !net.connect.empty()) return usage();
        // Without --players, or with 0, the network options keep their own default count.
        if (start.players > 0) net.players = start.players;
        // The set-up starts once players minus leavers are ready, so at least one must remain: 4
        // players with 1 leaver start at 3, while 4 with 4 would wait for nobody.
        if (net.players < 1 || net.players > harness::kScriptPlayers ||
            net.setup_leavers >= net.players)
            return usage();
        return harness::run_network_game(map_name, start, net, script, ticks, every, checks,
                                         stdout);
    }
    if (!harness::start_game(map_name, start)) {
        std::fprintf(stderr,
                     "ombrevia-harness: no generated map named %s, or a set-up it cannot "
                     "start\n",
                     map_name.c_str());
        return 1;
    }
    std::string error;
    // The save is loaded over a game already started from the options, which is why a loading run
    // needs the same options as the saving one.
    if (!load_path.empty() && !harness::load_game(load_path, error)) {
        std::fprintf(stderr, "ombrevia-harness: %s: %s\n", load_path.c_str(), error.c_str());
        return 1;
    }
    int status = 0;
    // Counts by the game's own turn, not by turns run here: a save from turn 300 with --ticks 500
    // plays 200 more, and one already at turn 500 plays none.
    while (game_session.turn < ticks) {
        harness::run_turn(script);
        const int32_t turn = game_session.turn;
        // With --every 100 and --ticks 250 this prints after turns 100, 200 and 250. A last turn
        // that is also a multiple is printed once.
        if (turn % every == 0 || turn == ticks) harness::print_checksums(stdout);
        // Comes after the checksums, in the same order as in play_game. An unmet expectation does
        // not leave the loop; it is picked up from checks.failure once the last turn has run.
        harness::after_turn(checks, turn, ticks, stdout);
        for (const SaveAt& s : saves) {
            if (s.turn != turn) continue;
            // The version is a global of the section file, so it is changed just around the one
            // save and put back whether or not that save succeeded.
            if (save_version != 0) section_file.current_version = save_version;
            const bool saved = harness::save_game(s.path, error);
            section_file.current_version = kSectionFileVersion;
            if (!saved) {
                std::fprintf(stderr, "ombrevia-harness: %s: %s\n", s.path.c_str(), error.c_str());
                // A failed save does not stop the run: the remaining turns and saves still happen,
                // and the exit code tells of it at the end.
                status = 1;
            }
        }
    }
    destroy_global_objects();
    // Expectations come from the script, so the message names that file. Setting status here adds
    // to an earlier save failure and never clears one.
    if (!checks.failure.empty()) {
        std::fprintf(stderr, "ombrevia-harness: %s: %s\n", script_path.c_str(),
                     checks.failure.c_str());
        status = 1;
    }
    return status;
}
