#pragma once
// A chore script kept under tests/harness, played in a whole game the way its ctest entry plays
// it: read from the source tree and started on "Riverlands". Only the sources that see the
// source tree's path include this. A set-up game may name how many slots play, their teams and
// the slots' computer lords.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chimps/chimp_table.h"
#include "structures/structure_table.h"
#include "tools/harness/harness.h"

inline ::testing::AssertionResult start_checked_in_script(const char* name, harness::GameKind kind,
                                                          std::vector<harness::ScriptLine>& script,
                                                          int32_t players = 0,
                                                          std::array<int32_t, 9> teams = {},
                                                          std::array<int32_t, 9> lords = {}) {
    std::ifstream file(std::string(OMBREVIA_SOURCE_DIR "/tests/harness/") + name + ".chores");
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    script.clear();
    if (!harness::parse_script(text.str(), script, error))
        return ::testing::AssertionFailure() << name << ": " << error;
    harness::StartOptions options;
    options.kind = kind;
    options.players = players;
    options.teams = teams;
    options.lords = lords;
    if (!harness::start_game("Riverlands", options))
        return ::testing::AssertionFailure() << name << ": the game does not start";
    return ::testing::AssertionSuccess();
}

// The first row in use of the type, whoever owns it; 0 when none stands.
inline int32_t row_of_type(int32_t type) {
    for (int32_t row = 1; row < kStructureRows; ++row)
        if (structure_table[row].state != STRUCT_STATE_FREE && structure_table[row].type == type)
            return row;
    return 0;
}

// The chimp rows in use that `pick` takes.
template <typename Pick>
int32_t count_chimps(Pick pick) {
    int32_t count = 0;
    for (int32_t row = 1; row < kChimpRows; ++row)
        count += chimp_table[row].status != CHIMP_STATUS_FREE && pick(chimp_table[row]);
    return count;
}
