#include "net/teams.h"

#include <algorithm>

#include "engine/text/text_resources.h"
#include "net/chat.h"
#include "net/chore_fields.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/players.h"

namespace {

constexpr int32_t kMostInATeam = 2;
constexpr int32_t kNoTeamKey = 10;  // players without a team are listed after the teams
constexpr int32_t kProposalText = 37, kJoinedText = 38, kOwnTeamText = 39;
constexpr int32_t kGameTeams = 8;

bool occupied(const NetSession& n, int32_t slot) {
    return n.slot_has_human(slot) ||
           (slot >= 1 && slot < kSlotCount && n.computer_slots[size_t(slot)] > 0);
}

// Slots without a player hold no team and the others at least none; how many play in each.
std::array<int32_t, kSetupTeams + 1> count_team_members(NetSession& n, int32_t& all) {
    std::array<int32_t, kSetupTeams + 1> members{};
    all = 0;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        uint8_t& team = n.slot_teams[size_t(s)];
        if (!occupied(n, s)) {
            team = kNoPlayerTeam;
            continue;
        }
        if (team > kSetupTeams) team = 0;
        ++all;
        ++members[team];
    }
    return members;
}

// A team of one is no team, nor is one that holds everybody.
void dissolve_teams(NetSession& n, const std::array<int32_t, kSetupTeams + 1>& members,
                    int32_t all) {
    for (int32_t t = 1; t <= kSetupTeams; ++t) {
        if (members[size_t(t)] == 0) continue;
        const bool everybody = members[size_t(t)] == all;
        if (!everybody && members[size_t(t)] != 1) continue;
        for (int32_t s = 1; s < kSlotCount; ++s)
            if (occupied(n, s) && (everybody || n.slot_teams[size_t(s)] == t))
                n.slot_teams[size_t(s)] = 0;
        if (everybody) return;
    }
}

// The numbers close up in their order, so teams 1 and 3 become 1 and 2.
void close_team_gaps(NetSession& n) {
    std::array<int32_t, kSetupTeams + 1> renumber{};
    int32_t next = 1;
    for (int32_t t = 1; t <= kSetupTeams; ++t)
        for (int32_t s = 1; s < kSlotCount; ++s)
            if (n.slot_teams[size_t(s)] == t && renumber[size_t(t)] == 0)
                renumber[size_t(t)] = next++;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        uint8_t& team = n.slot_teams[size_t(s)];
        if (team >= 1 && team <= kSetupTeams) team = uint8_t(renumber[team]);
    }
}

// Rows: by team (no team last), then by slot; the empty slots follow.
void order_team_rows(NetSession& n) {
    n.team_order.fill(0);
    int32_t row = 1;
    for (int32_t key = 1; key <= kNoTeamKey; ++key)
        for (int32_t s = 1; s < kSlotCount; ++s) {
            const int32_t team = n.slot_teams[size_t(s)];
            if (occupied(n, s) && (team == 0 ? kNoTeamKey : team) == key)
                n.team_order[size_t(row++)] = uint8_t(s);
        }
    for (int32_t s = 1; s < kSlotCount; ++s)
        if (!occupied(n, s)) n.team_order[size_t(row++)] = uint8_t(s);
}

}  // namespace

int32_t NetSession::normalize_teams() {
    int32_t all = 0;
    const auto members = count_team_members(*this, all);
    dissolve_teams(*this, members, all);
    close_team_gaps(*this);
    order_team_rows(*this);
    if (net_mode == NET_MODE_NETWORK && is_host) {
        issue_chore(CHORE_TEAM_TABLE);
        issue_chore(CHORE_SLOT_STATE);
    }
    return 1;
}

void chore_team_table() {
    NetSession& n = net_session;
    const SessionInterfaceHooks& h = session_interface_hooks;
    start_immediate_chore(2 * kSlotCount + 1);
    std::array<uint8_t, kSlotCount> teams = n.slot_teams, order = n.team_order;
    uint8_t editing = n.chore_mode == CHORE_MODE_PACK && h.teams_panel_open && h.teams_panel_open();
    immediate_field(teams.data(), kSlotCount);
    immediate_field(order.data(), kSlotCount);
    immediate_field(&editing, 1);
    if (n.chore_mode != CHORE_MODE_APPLY) return;
    // Only the host sends the table (the transport refuses it from anybody else); its values
    // must still be teams and slots.
    for (int32_t s = 0; s < kSlotCount; ++s)
        if (!valid_team_byte(teams[size_t(s)]) || order[size_t(s)] >= kSlotCount || editing > 1)
            return n.refuse_chore(ChoreRefusal::bad_payload);
    n.slot_teams = teams;
    n.team_order = order;
    if (h.show_host_teams_panel) h.show_host_teams_panel(editing != 0);
}

std::array<int32_t, 9> number_teams(const std::array<uint8_t, 9>& slot_teams) {
    std::array<int32_t, 9> teams{};
    int32_t largest = 0;
    for (size_t s = 1; s <= 8; ++s) {
        const int32_t t = int8_t(slot_teams[s]);
        if (t <= 0) continue;
        teams[s] = t;
        largest = std::max(largest, t);
    }
    // Empty slots too, so that no two slots share a number by chance.
    for (size_t s = 1; s <= 8; ++s)
        if (int8_t(slot_teams[s]) <= 0) teams[s] = ++largest;
    return teams;
}

// Counted over the teams the players would start with: a player without a set-up team plays as
// a team of his own.
int32_t NetSession::count_valid_teams() const {
    const bool setup = net_mode == NET_MODE_SKIRMISH_SETUP;
    const std::array<int32_t, 9> teams = number_teams(slot_teams);
    int32_t counted = 0;
    std::array<bool, kSlotCount> in_play{};
    for (int32_t s = 1; s < kSlotCount; ++s) {
        const bool human = slot_has_human(s), computer = !human && computer_slots[size_t(s)] > 0;
        if (human) counted += setup ? 2 : 1;
        if (computer && setup) ++counted;
        in_play[size_t(s)] = (human || computer) && teams[size_t(s)] > 0;
    }
    if (counted < 2) return 0;
    int32_t distinct = 0;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        if (!in_play[size_t(s)]) continue;
        int32_t members = 0, first = s;
        for (int32_t o = 1; o < kSlotCount; ++o) {
            if (!in_play[size_t(o)] || teams[size_t(o)] != teams[size_t(s)]) continue;
            ++members;
            first = std::min(first, o);
        }
        if (members > kMostInATeam) return 0;
        distinct += first == s ? 1 : 0;
    }
    return distinct;
}

void join_teams(int32_t selected, int32_t other) {
    NetSession& n = net_session;
    if (selected == other || !occupied(n, selected) || !occupied(n, other)) return;
    uint8_t& mine = n.slot_teams[size_t(selected)];
    const uint8_t theirs = n.slot_teams[size_t(other)];
    if (mine == theirs && theirs != 0) return;
    if (theirs != 0) {
        mine = theirs;
    } else {
        int32_t highest = 0;
        for (int32_t s = 1; s < kSlotCount; ++s)
            if (occupied(n, s)) highest = std::max(highest, int32_t(n.slot_teams[size_t(s)]));
        if (highest >= kSetupTeams) return;  // four teams are all there are
        mine = n.slot_teams[size_t(other)] = uint8_t(highest + 1);
    }
    n.normalize_teams();
}

void leave_team(int32_t slot) {
    if (slot < 1 || slot >= kSlotCount) return;
    net_session.slot_teams[size_t(slot)] = 0;
    net_session.normalize_teams();
}

namespace {

// The humans whose in-game team is the given number.
int32_t humans_in_team(int32_t team) {
    const NetSession& n = net_session;
    int32_t count = 0;
    for (int32_t s = 1; s < kSlotCount; ++s)
        count += n.slot_has_human(s) && players.game_state.team_of_player[size_t(s)] == team;
    return count;
}

int32_t teams_holding_humans() {
    int32_t teams = 0;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        if (!net_session.slot_has_human(s)) continue;
        const int32_t team = players.game_state.team_of_player[size_t(s)];
        bool first = true;
        for (int32_t o = 1; o < s; ++o)
            if (net_session.slot_has_human(o) &&
                players.game_state.team_of_player[size_t(o)] == team)
                first = false;
        teams += first ? 1 : 0;
    }
    return teams;
}

// Proposals and joins weigh the teams as the only word on them says: more than two teams of
// humans, or the team numbered as the slot not held by exactly one human.
bool proposal_test(int32_t slot) {
    return teams_holding_humans() > 2 || humans_in_team(slot) != 1;
}

void team_notice(int32_t text, int32_t sender, int32_t recipient) {
    net_session.add_chat_message(sender, recipient, text_resources.get_text(kNetTextGroup, text));
}

}  // namespace

void chore_change_team() {
    NetSession& n = net_session;
    if (!transfer_chore_fields({s16(0), u8(1)})) return;
    const int32_t issuer = chore_issuer();
    if (!issuer) return;
    const int32_t slot = n.chore_args[0], op = n.chore_args[1];
    if (op > 2 || slot < 1 || slot >= kSlotCount) return void(refuse_bad_payload());
    if (op != 2 && (slot == issuer || !n.slot_has_human(slot))) return void(refuse_bad_payload());
    auto& teams = players.game_state.team_of_player;
    if (op == 2) {
        for (int32_t t = 1; t <= kGameTeams; ++t) {
            if (humans_in_team(t) != 0) continue;
            teams[size_t(issuer)] = t;
            return team_notice(kOwnTeamText, issuer, 0);
        }
        return;
    }
    if (op == 1) {
        const bool alone =
            humans_in_team(teams[size_t(slot)]) == 1 && humans_in_team(teams[size_t(issuer)]) == 1;
        if (!alone || !proposal_test(slot)) return;
        teams[size_t(slot)] = teams[size_t(issuer)];
        return team_notice(kJoinedText, slot, issuer);
    }
    if (n.local_slot != slot || !proposal_test(issuer)) return;
    n.team_proposal_time[size_t(issuer)] = platform::clock_ms();
    team_notice(kProposalText, issuer, 0);
}
