// The set-up's teams and the in-game team chore.
#include <gtest/gtest.h>

#include <array>

#include "net/chore.h"
#include "net/net_session.h"
#include "net/teams.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/net/wire_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

// The skirmish set-up: the local human in slot 1, computer lords in slots 2..5.
class TeamsTest : public GameTest {
protected:
    // The reset comes first so that it cannot undo the values set after it. Slots 1 to 5 end up
    // occupied and 6 to 8 empty, so "everybody" in the tests below means five players.
    void SetUp() override {
        GameTest::SetUp();
        NetSession& n = net_session;
        n.reset_session_state();
        n.net_mode = NET_MODE_SKIRMISH_SETUP;
        n.is_host = 1;
        n.local_slot = 1;
        n.slot_player_ids[1] = 1;
        for (int32_t s = 2; s <= 5; ++s)
            n.computer_slots[size_t(s)] = s;
    }
    // Entry 0 stays 0 and slot s sits at index s, so the expected tables read by slot number.
    // Slots 6 to 8 are not covered here.
    static std::array<int32_t, 6> teams() {
        std::array<int32_t, 6> t{};
        for (size_t s = 1; s < t.size(); ++s)
            t[s] = net_session.slot_teams[s];
        return t;
    }
};

// Two rules meet here: a team needs at least two players but not all of them, and the surviving
// teams are renumbered from 1 without gaps, keeping their order. With slots 2 and 3 in team 3 and
// slots 4 and 5 in team 1, team 3 becomes 2. The order then lists 4, 5 (team 1), 2, 3 (team 2),
// and last the slots without a team: 1, 6, 7, 8.
TEST_F(TeamsTest, NormalizingDissolvesTeamsOfOneOrOfEverybodyAndClosesTheNumbersUp) {
    struct Case {
        const char* what;
        std::array<uint8_t, 9> bytes;
        std::array<int32_t, 6> teams;
        std::array<uint8_t, 9> order;
    };
    const Case cases[] = {
        {"everybody in team 1 is no team",
         {0, 1, 1, 1, 1, 1, 0, 0, 0},
         {0, 0, 0, 0, 0, 0},
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"teams 1 and 3 become 1 and 2",
         {0, 0, 3, 3, 1, 1, 0, 0, 0},
         {0, 0, 2, 2, 1, 1},
         {0, 4, 5, 2, 3, 1, 6, 7, 8}},
        {"a single is no team",
         {0, 2, 2, 4, 0, 0, 0, 0, 0},
         {0, 1, 1, 0, 0, 0},
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a byte beyond the teams is none; the rows list the teams first",
         {0, 0xFF, 9, 2, 2, 0, 0, 0, 0},
         {0, 0, 0, 1, 1, 0},
         {0, 3, 4, 1, 2, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net_session.slot_teams = c.bytes;
        EXPECT_EQ(net_session.normalize_teams(), 1);
        EXPECT_EQ(teams(), c.teams);
        EXPECT_EQ(net_session.team_order, c.order);
        // The input holds 0 for these slots, and teams() stops at slot 5, so they need a check of
        // their own.
        for (size_t s = 6; s <= 8; ++s)
            EXPECT_EQ(net_session.slot_teams[s], kNoPlayerTeam) << "an empty slot " << s;
    }
}

// The steps build on each other, so their order matters. In the fifth, slot 2 moves from team 1 to
// team 2; slot 1 is left alone and loses its team, and team 2 with slots 2 to 5 becomes team 1.
TEST_F(TeamsTest, TeamsAreJoinedAndKeptInShape) {
    struct Step {
        const char* what;
        int32_t selected, other;  // join; other 0: selected leaves
        std::array<int32_t, 6> teams;
    };
    const Step steps[] = {
        {"two without a team found team 1", 1, 2, {0, 1, 1, 0, 0, 0}},
        {"another pair founds team 2", 4, 5, {0, 1, 1, 0, 2, 2}},
        {"joining a team takes its number", 3, 4, {0, 1, 1, 2, 2, 2}},
        {"the same team again changes nothing", 3, 5, {0, 1, 1, 2, 2, 2}},
        {"a team left with one player is none; the numbers close up", 2, 5, {0, 0, 1, 1, 1, 1}},
        {"leaving", 5, 0, {0, 0, 1, 1, 1, 0}},
        {"four of five", 1, 3, {0, 1, 1, 1, 1, 0}},
        {"a team that holds everybody is none", 5, 3, {0, 0, 0, 0, 0, 0}},
        {"an empty slot joins nobody", 1, 7, {0, 0, 0, 0, 0, 0}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        // Slot 0 is no player's slot, which leaves 0 free to mark a step that leaves.
        if (st.other == 0)
            leave_team(st.selected);
        else
            join_teams(st.selected, st.other);
        EXPECT_EQ(teams(), st.teams);
    }
}

// The host of a network game sends the table on after each normalising; nobody else does.
class NetworkTeamsTest : public WireTest {};

TEST_F(NetworkTeamsTest, OnlyANetworkHostSendsTheTeamTableAndSlotState) {
    struct Case {
        const char* what;
        int32_t host, mode;
        bool sends;
    };
    for (const Case& c : {Case{"the host", kLocal, NET_MODE_NETWORK, true},
                          Case{"a joiner", kPeer, NET_MODE_NETWORK, false},
                          Case{"the skirmish set-up", kLocal, NET_MODE_SKIRMISH_SETUP, false}}) {
        SCOPED_TRACE(c.what);
        join(c.host);
        // Set after join() so that the normalising below runs in the case's own mode.
        net_session.net_mode = c.mode;
        net_session.normalize_teams();
        std::vector<int32_t> types;
        // A packet's first byte is its chore type. An empty packet is listed as -1, so it fails
        // the comparison instead of being read past its end.
        for (const Bytes& p : wire->packets())
            types.push_back(p.empty() ? -1 : p[0]);
        // The comparison is exact: the team table goes first, the slot state second, and nothing
        // else may be on the wire.
        const std::vector<int32_t> table = {CHORE_TEAM_TABLE, CHORE_SLOT_STATE};
        EXPECT_EQ(types, c.sends ? table : std::vector<int32_t>{});
    }
}

// In a game of four humans, each on a team of his own (numbers 1..4).
class ChangeTeamTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        NetSession& n = net_session;
        n.reset_session_state();
        n.net_mode = NET_MODE_NETWORK;
        n.local_player_id = 11;
        n.local_slot = 1;
        // With no latency, a chore stamped with the current turn is already due when change_team()
        // runs the queue.
        n.chore_latency = 0;
        game_session.turn = 10;
        // The ids are 11, 22, 33 and 44. change_team() derives the issuer's id by the same
        // formula, so the two must stay in step.
        for (int32_t s = 1; s <= 4; ++s)
            n.slot_player_ids[size_t(s)] = 10 * s + s;
        // Entries 5 to 8 carry numbers too, although no human sits in those slots.
        players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    }
    // The chore from the slot's machine, due at once.
    static void change_team(int32_t issuer, int32_t slot, int32_t op) {
        // The slot travels as 16 bits, low byte first, followed by one byte for the operation: 0
        // proposes, 1 takes the slot's player into the issuer's team, 2 leaves.
        const uint8_t payload[3] = {uint8_t(slot), uint8_t(slot >> 8), uint8_t(op)};
        net_session.store_received_chore(CHORE_CHANGE_TEAM, 10 * issuer + issuer, game_session.turn,
                                         payload);
        net_session.run_due_chores();
    }
    static std::array<int32_t, 5> teams() {
        std::array<int32_t, 5> t{};
        for (size_t s = 1; s < t.size(); ++s)
            t[s] = players.game_state.team_of_player[s];
        return t;
    }
};

// Each step starts from the teams the last one left. When slot 4 leaves at the end, the humans
// hold 1, 2, 3 and 4, its own number included, so it gets 5; the 5 stored for the empty slot 5
// does not block it.
TEST_F(ChangeTeamTest, ProposalsJoinsAndLeavesWorkOnTheHumansTeams) {
    struct Step {
        const char* what;
        int32_t issuer, slot, op;
        std::array<int32_t, 5> teams;
        int32_t notices;  // chat lines added on this machine (slot 1)
    };
    const Step steps[] = {
        {"2 proposes to 1: noted here", 2, 1, 0, {0, 1, 2, 3, 4}, 1},
        {"3 proposes to 2: not this machine's", 3, 2, 0, {0, 1, 2, 3, 4}, 0},
        {"1 takes 2 into his team", 1, 2, 1, {0, 1, 1, 3, 4}, 1},
        {"3 cannot take 2, who is not alone", 3, 2, 1, {0, 1, 1, 3, 4}, 0},
        {"2 leaves for the lowest free number", 2, 2, 2, {0, 1, 2, 3, 4}, 1},
        {"4 leaves for the lowest number no human uses", 4, 4, 2, {0, 1, 2, 3, 5}, 1},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        const int32_t before = net_session.chat_ring_index;
        change_team(st.issuer, st.slot, st.op);
        EXPECT_EQ(teams(), st.teams);
        EXPECT_EQ(net_session.chat_ring_index - before, st.notices);
    }
    // Proposal times are kept by proposer. Slot 2 asked this machine's player and is noted, while
    // slot 3 asked slot 2 and leaves no mark here.
    EXPECT_NE(net_session.team_proposal_time[2], 0u);
    EXPECT_EQ(net_session.team_proposal_time[3], 0u);
}

// Each case breaks one rule and keeps the rest of the request plausible. The issuer's own slot is
// refused with operation 1, though the test above accepts it with operation 2.
TEST_F(ChangeTeamTest, AHostileChangeIsRefusedWhole) {
    struct Case {
        const char* what;
        int32_t issuer, slot, op;
    };
    for (const Case& c :
         {Case{"op 3", 2, 1, 3}, Case{"slot 9", 2, 9, 1}, Case{"slot 0", 2, 0, 0},
          Case{"a slot without a human", 2, 6, 1}, Case{"the issuer himself", 2, 2, 1}}) {
        SCOPED_TRACE(c.what);
        const int32_t refused = net_session.refusals[size_t(ChoreRefusal::bad_payload)];
        change_team(c.issuer, c.slot, c.op);
        EXPECT_EQ(teams(), (std::array<int32_t, 5>{0, 1, 2, 3, 4}));
        // Exactly one refusal is counted per chore, so the count is read afresh before each case.
        EXPECT_EQ(net_session.refusals[size_t(ChoreRefusal::bad_payload)], refused + 1);
    }
}

}  // namespace
