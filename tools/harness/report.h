#pragma once
// The harness's outcome report: per playing slot, what the player holds and how his game
// stands, as plain key=value words that scripts and tests read, and the script's `expect`
// lines that check them at their turns. The report only reads the game state: a run prints
// the same checksums with it and without it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace harness {

// The report's keys in the order a line prints them ("turn" and "slot" come first).
enum class ReportKey : int32_t {
    keep,
    pop,
    gold,
    food,  // the four foods together
    wood,
    stone,
    iron,
    pitch,
    weapons,  // the eight weapons and armours together
    troops,
    structures,  // finished structures of every type
    walls,       // wall tiles; those of keeps, towers and gates left out
    towers,
    barracks,
    attack_state,
    attacks_started,
    result,  // playing, won or lost
    // The end-of-game statistics as they would stand if the game ended now.
    units_killed,  // enemy units the slot killed
    units_lost,    // the slot's units others killed
    structures_razed,
    lords_killed,
    gold_earned,
    peak_pop,
    troops_recruited,
    food_produced,
    wood_cut,
    stone_quarried,
    iron_mined,
    pitch_gathered,
    weapons_made,
    power,           // power points
    bridges,         // finished drawbridges whose span lies across the way they face
    bridges_raised,  // those of them raised, open water under the whole span
    // Read from the whole map, alike in every slot's line.
    trees,          // standing trees of the four growing kinds, saplings too
    burning_trees,  // trees alight
    fires,          // fires burning on the ground
    // The slot's troops in the region beside another player's keep: inside his walls once they
    // close round it.
    troops_in_castles,
    popularity,  // percent
    workshops,   // finished workshops that make weapons and armour
    // An attack's siege works: the slot's siege tents standing, the live engines built at siege
    // tents, and his tunnels being dug or dug.
    siege_tents,
    siege_engines,
    tunnels,
    moat_sites,    // the slot's moat sites, marked or dug
    moat_dug,      // those of them dug out
    moat_diggers,  // a computer lord's live units in his moat diggers' group
    count,
};

bool report_key_by_name(const std::string& word, ReportKey& key);
const char* report_key_name(ReportKey key);
// The key's value for player slot 1..8 now; `result` gives 0 playing, 1 won, 2 lost.
int32_t report_value(int32_t slot, ReportKey key);
// Reads a value as the key prints it: a number, or for `result` its word.
bool read_report_value(ReportKey key, const std::string& word, int32_t& value);
// A value as the report prints it.
std::string report_value_text(ReportKey key, int32_t value);

// A slot plays when it holds anything (a keep, people, a structure) or its game is decided.
bool slot_in_report(int32_t slot);
// One "report turn=T slot=S key=value..." line for every playing slot.
void print_report(std::FILE* out);

enum class Comparison : int32_t { eq, ne, lt, le, gt, ge };

// A script's outcome check: after turn `turn` the slot's value of `key` compares so with
// `value`. `line` is the script line it came from.
struct Expectation {
    int32_t line;
    int32_t turn;
    int32_t slot;
    ReportKey key;
    Comparison comparison;
    int32_t value;
};

// Reads the words after "expect": TURN SLOT KEY OP VALUE. False with the reason otherwise.
bool parse_expectation(const std::vector<std::string>& words, Expectation& e, std::string& error);
// Checks the expectations of the current turn, in script order; false with the first unmet
// one described in `failure`.
bool check_expectations(const std::vector<Expectation>& expects, int32_t turn,
                        std::string& failure);

// What a run checks and reports after each turn besides its checksums.
struct RunChecks {
    int32_t report_every = 0;  // 0: no report
    std::vector<Expectation> expects;
    std::string failure;  // the first unmet expectation; the run fails when it is set
};
// After the tick of `turn`: the report when it is due (every report_every turns and at the last
// turn), and the turn's expectations until one is unmet.
void after_turn(RunChecks& checks, int32_t turn, int32_t last_turn, std::FILE* out);
// The expectations a run cannot reach: past its last turn. False with the first one described.
bool expectations_reachable(const RunChecks& checks, int32_t last_turn, std::string& error);

}  // namespace harness
