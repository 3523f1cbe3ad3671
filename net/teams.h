#pragma once
// Teams: the set-up's teams (the session's team bytes, the teams panel's row order) and the
// in-game team chore. The count, the renumbering and the row order are NetSession's own.
#include <array>
#include <cstdint>

constexpr int32_t kSetupTeams = 4;
// A team byte of a slot that holds no player.
constexpr uint8_t kNoPlayerTeam = 0xFF;

// A team byte another machine may send: -1 (no player), 0 (no team) or a team 1..4.
inline bool valid_team_byte(uint8_t team) {
    return team == kNoPlayerTeam || team <= kSetupTeams;
}

// The in-game team of each slot from the set-up's: a team's number for its members, and a
// number of his own above the highest team for every other slot, held or not.
std::array<int32_t, 9> number_teams(const std::array<uint8_t, 9>& slot_teams);

// The teams panel: the selected slot joins the other's team, or both found a new one when the
// other has none; nothing when they are already together or four teams exist.
void join_teams(int32_t selected, int32_t other);
void leave_team(int32_t slot);

// The host's teams and the teams panel's row order, and whether he edits them (the panel open
// on his machine): the joiners take both tables and show the panel while he does.
void chore_team_table();

// Proposals between humans in a game: op 0 proposes to slot s, 1 takes s into the issuer's
// team, 2 the issuer leaves for a team of his own.
void chore_change_team();
