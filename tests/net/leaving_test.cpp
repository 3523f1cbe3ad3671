/*
 * Checks how players leave a network game and how such a game ends: by leaving, kicks, votes, the
 * last team standing or a hill counter. Most tests let chores arrive from a peer or call the local
 * function, run the due chores or a tick where needed, and then read net_session, the player
 * records and the fixture's counters. This machine sits in slot 1, kPeer in slot 2 and kThird in
 * slot 3. Tests that run a table of cases call SetUp and TearDown themselves for each case, and
 * end with one more SetUp for the TearDown that gtest still runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chimps/chimp_table.h"
#include "net/leaving.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/net/network_game_fixture.h"
#include "tests/support/map_painter.h"
#include "ui/screen_manager.h"

namespace {

// Holds the name of the last speech file asked for. The hook that writes it captures nothing, so
// the string lives here and SetUp empties it.
std::string speech;
// Read by the hill_game hook. SetUp does not reset it, so a test that installs that hook sets it
// for each case.
bool hill_map = false;

class LeavingTest : public NetworkGameTest {
protected:
    void SetUp() override {
        NetworkGameTest::SetUp();
        speech.clear();
        network_game_hooks.play_speech = [](const char* file) { speech = file; };
    }
    // Slot and notice are two 16-bit words, low byte first: slot 3 with notice 61 gives the bytes
    // 3, 0, 61, 0.
    static Bytes leave_payload(int32_t slot, int32_t notice) {
        return {uint8_t(slot), uint8_t(slot >> 8), uint8_t(notice), uint8_t(notice >> 8)};
    }
    static Bytes word(int32_t v) {
        Bytes b;
        put_i32(b, v);
        return b;
    }
    static int32_t refusals(ChoreRefusal why) { return net_session.refusals[size_t(why)]; }
    // Slot 3 empty: a game of two humans.
    static void two_humans() { net_session.slot_player_ids[3] = kNoPlayerId; }
};

}  // namespace

// In the set-up no turns are running, so a leave takes effect at once on either side. The loop
// plays it once as host and once as joiner, because only the first may change the teams for
// everyone.
TEST_F(LeavingTest, ASetupLeaveFreesTheSlotAtOnceAndTheHostRenumbersTheTeams) {
    for (const int32_t host : {kLocal, kPeer}) {
        SCOPED_TRACE(host);
        join(host);
        screen_manager.current_view = VIEW_GAME_SETUP;
        NetSession& n = net_session;
        std::strcpy(n.slot_names[3].data(), "Gone");
        // A start position stores its owner as the slot less one, so the 2 stands for slot 3. A
        // comparison with the slot itself would free the wrong player's position.
        n.position_owner[4] = 2;  // slot 3 holds start position 4
        n.kick_sent[3] = 1;
        // The notice must lie within its bounds: the bounds test below has 60 and 64 refused.
        n.quit_notice = 61;
        n.drop_player(3);
        EXPECT_EQ(n.slot_player_ids[3], kNoPlayerId);
        EXPECT_EQ(n.slot_names[3][0], 0);
        EXPECT_EQ(n.position_owner[4], kPositionFree);
        EXPECT_EQ(n.kick_sent[3], 0);
        // Only the host renumbers the teams, and sends the table on.
        EXPECT_EQ(take_sent().empty(), host != kLocal);
    }
}

// In a running game the leave is sent as CHORE_PLAYER_QUIT and waits, so that the machines remove
// the player at the same point. While a save or a repair holds the game, CHORE_DROP_PLAYER removes
// him at once instead.
TEST_F(LeavingTest, AGameLeaveWaitsForItsTurnUnlessTheGameIsHeld) {
    struct Case {
        const char* what;
        int32_t freeze, splinter;
        int32_t chore;
        bool gone_at_once;
    };
    const Case cases[] = {
        {"running", 0, 0, CHORE_PLAYER_QUIT, false},
        {"save freeze", 1, 0, CHORE_DROP_PLAYER, true},
        {"desync repair", 0, SPLINTER_STATE_RESYNC, CHORE_DROP_PLAYER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is already set up when the test starts; this renews it, so that no case
        // inherits the freeze or the empty slot of the one before.
        SetUp();
        NetSession& n = net_session;
        n.save_freeze = c.freeze;
        n.splinter_state = c.splinter;
        n.quit_notice = 61;
        n.drop_player(3);
        EXPECT_EQ(sent_types(), (std::vector<int32_t>{c.chore}));
        EXPECT_EQ(n.slot_player_ids[3] == kNoPlayerId, c.gone_at_once);
        // Lifts the hold before the due chores run. For the running case the waiting leave is
        // carried out now; in the other two slot 3 is already empty and must stay so.
        n.save_freeze = 0;
        n.splinter_state = 0;
        n.run_due_chores();
        EXPECT_EQ(n.slot_player_ids[3], kNoPlayerId);  // gone once the leave is due
        TearDown();
    }
    // Balances the TearDown at the end of the last case, since gtest runs one more after the test
    // body.
    SetUp();
}

TEST_F(LeavingTest, TheLeaversLordFallsToNobodyAndHisNoticeShowsOnce) {
    NetSession& n = net_session;
    const int32_t lord = 40;
    chimp_table[lord].status = CHIMP_STATUS_ALIVE;
    chimp_table[lord].player = 2;
    chimp_table[lord].serial = 555;
    // Set to player 3 beforehand, so that the 0 expected later shows that the leave cleared the
    // credit for the kill.
    chimp_table[lord].killer_player = 3;
    // The lord is named by its table row and its serial together, and 555 matches the serial given
    // to row 40 above.
    players.records[2].lord_chimp = {lord, 555};
    n.slot_teams[2] = 2;
    // Stamped with the current turn, so the leave is already due when the chores are run.
    arrive(kPeer, chore_packet(CHORE_PLAYER_QUIT, game_session.turn, leave_payload(2, 61)));
    n.run_due_chores();
    EXPECT_EQ(chimp_table[lord].killer_player, 0);
    EXPECT_EQ(n.slot_player_ids[2], kNoPlayerId);
    EXPECT_EQ(n.slot_teams[2], 0);
    ASSERT_GE(chat_shown(), 1);
    EXPECT_EQ(newest_chat_sender(), 2);
    // This machine's own removal shows its notice once.
    const int32_t lines = chat_shown();
    // Slot 1 is this machine. The second drop adds no further line, and its own id stays in the
    // table, unlike that of another player who is dropped.
    for (int32_t i = 0; i < 2; ++i)
        arrive(kThird, chore_packet(CHORE_DROP_PLAYER, 0, leave_payload(1, 63)));
    EXPECT_EQ(chat_shown(), lines + 1);
    EXPECT_EQ(n.slot_player_ids[1], kLocal);
}

TEST_F(LeavingTest, TwoHumansVoteTheGameToAnEnd) {
    two_humans();
    ask_vote_end();
    EXPECT_EQ(sent_types(), (std::vector<int32_t>{CHORE_VOTE_END}));
    EXPECT_EQ(net_session.vote_state, 2);
    // Only slot 2 still has to agree. The asker's own slot 1 counts as a yes from the start, and
    // so do the slots without a human, which could never answer.
    EXPECT_EQ(net_session.votes, (std::array<int32_t, 9>{0, 1, 0, 1, 1, 1, 1, 1, 1}));
    // An answer of 0 is agreement. With it no slot is left at 0, so the asker sends the end and
    // takes it as a victory itself.
    arrive(kPeer, chore_packet(CHORE_VOTE_END_ANSWER, 0, word(0)));
    EXPECT_EQ(sent_types(), (std::vector<int32_t>{CHORE_END_GAME}));
    EXPECT_EQ(victories, 1);
}

TEST_F(LeavingTest, TheAskersAgreementEndsTheGameAlsoWhereTheVoteTimedOut) {
    two_humans();
    arrive(kPeer, chore_packet(CHORE_VOTE_END, 0, {}));
    // A state of 1 is the asked machine and 2, in the test above, the asking one.
    EXPECT_EQ(net_session.vote_state, 1);
    EXPECT_EQ(opened_panels, (std::vector<int32_t>{NET_PANEL_VOTE}));
    // One millisecond past the 11,000 that a vote may last. The tick then sends an answer on the
    // player's behalf and closes the vote here.
    advance_ms(11001);
    run_game_tick();
    EXPECT_EQ(sent_types(), (std::vector<int32_t>{CHORE_VOTE_END_ANSWER}));
    EXPECT_EQ(net_session.vote_state, 0);
    // Only the asker's end counts.
    arrive(kThird, chore_packet(CHORE_END_GAME, 0, word(1)));
    EXPECT_EQ(victories, 0);
    // The vote is already closed on this machine, yet the end from the player who asked still
    // counts. Otherwise one side would finish the game and the other play on.
    arrive(kPeer, chore_packet(CHORE_END_GAME, 0, word(1)));
    EXPECT_EQ(victories, 1);
}

TEST_F(LeavingTest, AnUnansweredVoteEndsAfter11sOnTheAskersMachineToo) {
    two_humans();
    ask_vote_end();
    take_sent();
    // At exactly 11,000 ms the vote still runs; the next millisecond ends it. The asker's earlier
    // messages were dropped first, so the answer found below comes from the time-out.
    advance_ms(11000);
    run_game_tick();
    EXPECT_EQ(net_session.vote_state, 2);
    advance_ms(1);
    run_game_tick();
    EXPECT_EQ(net_session.vote_state, 0);
    EXPECT_EQ(sent_types(), (std::vector<int32_t>{CHORE_VOTE_END_ANSWER}));
    // A late agreement no longer ends it.
    arrive(kPeer, chore_packet(CHORE_VOTE_END_ANSWER, 0, word(0)));
    EXPECT_TRUE(take_sent().empty());
    EXPECT_EQ(victories, 0);
}

TEST_F(LeavingTest, OnlyTheHostKicksAndTheKickedMachineLeaves) {
    screen_manager.current_view = VIEW_GAME_SETUP;
    // Two requests send one packet, because kick_sent remembers the slot until it is freed.
    kick_player(2);
    kick_player(2);  // once per slot
    EXPECT_EQ(sent_types(), (std::vector<int32_t>{CHORE_KICK_PLAYER}));
    EXPECT_EQ(net_session.kick_sent[2], 1);

    // Makes the peer the host, so that this machine can be on the receiving end of a kick.
    join(kPeer);
    net_session.computer_slots[3] = 4;
    // Start position 0 has owner 0, which is slot 1 less one.
    net_session.position_owner[0] = 0;  // this machine's start position
    // The third player is not the host, so his kick is ignored although it names a valid slot.
    arrive(kThird, chore_packet(CHORE_KICK_PLAYER, 0, word(1)));
    EXPECT_EQ(games_left, 0);
    // A kick also removes a computer player: the lord in slot 3 goes while this machine stays in
    // the game.
    arrive(kPeer, chore_packet(CHORE_KICK_PLAYER, 0, word(3)));
    EXPECT_EQ(net_session.computer_slots[3], 0);
    arrive(kPeer, chore_packet(CHORE_KICK_PLAYER, 0, word(1)));
    EXPECT_EQ(games_left, 1);
    EXPECT_EQ(net_session.net_mode, NET_MODE_DROPPED);
    EXPECT_EQ(speech, "insult1.wav");
    EXPECT_EQ(net_session.position_owner[0], kPositionFree);
}

TEST_F(LeavingTest, TheLastTeamStandingWinsAtTheTickItsLastEnemyFalls) {
    struct Case {
        const char* what;
        std::vector<int32_t> out;  // slots whose lords fell
        std::array<int32_t, 9> results;
        bool over;
    };
    // Results are indexed by slot, with 1 for a winner. With slot 1 out, slot 2 still holds up
    // team 1 and play goes on. With everyone out the game is over, but nobody wins.
    const Case cases[] = {
        {"all alive", {}, {}, false},
        {"one of team 1 out", {1}, {}, false},
        {"team 2 out", {3}, {0, 1, 1, 0, 0, 0, 0, 0, 0}, true},
        {"team 1 out", {1, 2}, {0, 0, 0, 1, 0, 0, 0, 0, 0}, true},
        {"everyone out", {1, 2, 3}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Slots 1 and 2 are team 1 and slot 3 is team 2. Slots 4 to 8 have teams of their own but
        // no player; were they counted, no team could ever be the last.
        players.game_state.team_of_player = {0, 1, 1, 2, 4, 5, 6, 7, 8};
        for (const int32_t s : c.out)
            players.records[size_t(s)].lord_killed = 1;
        check_multiplayer_game_over();
        EXPECT_EQ(net_session.game_over != 0, c.over);
        EXPECT_EQ(net_session.slot_results, c.results);
        // This field says that the game is decided, not who won: it is 1 for slot 3 both when its
        // team falls and when it wins.
        EXPECT_EQ(players.records[3].game_result, c.over ? 1 : 0);
        EXPECT_EQ(players.records[4].game_result, 0);  // an empty slot takes no part
        EXPECT_EQ(end_overlays, c.over ? 1 : 0);
        check_multiplayer_game_over();  // decided once
        EXPECT_EQ(end_overlays, c.over ? 1 : 0);
        TearDown();
    }
    SetUp();
}

// Every machine decides the game at the same tick from the game state alone: what this machine
// happens to show plays no part.
TEST_F(LeavingTest, TheGameIsDecidedAlikeWhateverThisMachineShows) {
    for (const int32_t view : {VIEW_GAME, VIEW_GAME_OBJECT_PANEL, VIEW_MAIN_MENU}) {
        SCOPED_TRACE(view);
        SetUp();
        // Set after SetUp, so that the fixture's own choice of view cannot overwrite it. The
        // expected result is the same for all three views.
        screen_manager.current_view = view;
        players.game_state.team_of_player = {0, 1, 1, 2, 4, 5, 6, 7, 8};
        players.records[3].lord_killed = 1;
        check_multiplayer_game_over();
        EXPECT_NE(net_session.game_over, 0);
        EXPECT_EQ(net_session.slot_results, (std::array<int32_t, 9>{0, 1, 1, 0, 0, 0, 0, 0, 0}));
        TearDown();
    }
    SetUp();
}

// On a hill map the counters decide once every team still has a lord: the last occupied slot
// in slot order whose counter ran out gives the game to its team.
TEST_F(LeavingTest, OnAHillMapTheLastSlotWhoseCounterRanOutWinsForItsTeam) {
    struct Case {
        const char* what;
        int32_t hill;
        std::vector<int32_t> done;  // slots whose counters ran out
        std::vector<int32_t> out;   // slots whose lords fell
        std::array<int32_t, 9> results;
        bool over;
    };
    // In the fourth case slots 1 and 3 have both run out, and slot 3, the later one, gives the
    // game to team 2. In the last, slot 3 has run out but its lord has fallen too, so team 1 wins
    // as the last one standing.
    const Case cases[] = {
        {"no hill", 0, {2}, {}, {}, false},
        {"every counter runs", 1, {}, {}, {}, false},
        {"slot 1 ran out", 1, {1}, {}, {0, 1, 1, 0, 0, 0, 0, 0, 0}, true},
        {"the later slot decides", 1, {1, 3}, {}, {0, 0, 0, 1, 0, 0, 0, 0, 0}, true},
        {"an empty slot takes no part", 1, {4}, {}, {}, false},
        {"the last team standing comes first", 1, {3}, {3}, {0, 1, 1, 0, 0, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        hill_map = c.hill != 0;
        network_game_hooks.hill_game = [] { return hill_map; };
        players.game_state.team_of_player = {0, 1, 1, 2, 4, 5, 6, 7, 8};
        // All eight slots get a running counter first, the empty ones included, so that only the
        // slots a case lists stand at zero.
        for (int32_t s = 1; s <= 8; ++s)
            players.records[size_t(s)].hill_count = 5000;
        for (const int32_t s : c.done)
            players.records[size_t(s)].hill_count = 0;
        for (const int32_t s : c.out)
            players.records[size_t(s)].lord_killed = 1;
        check_multiplayer_game_over();
        EXPECT_EQ(net_session.game_over != 0, c.over);
        EXPECT_EQ(net_session.slot_results, c.results);
        TearDown();
    }
    SetUp();
}

// A fallen lord's keep marker counts down every tick, even once the game is decided, and a
// statue for him goes up beside his keep when it runs out.
TEST_F(LeavingTest, AFallenLordsStatueGoesUpWhenHisMarkerRunsOut) {
    MapPainter map;
    map.update_passability();
    // Any value but zero means decided. The markers must go on counting all the same.
    net_session.game_over = 7;
    PlayerRecord& fallen = players.records[3];
    // The first number is the countdown and the other two are a place on the map. From 2 it takes
    // two checks to reach 0, and the statue goes up on the second.
    fallen.keep_marker = {2, 200, 200};
    players.records[2].keep_marker = {-3, 100, 100};  // no countdown: left alone
    check_multiplayer_game_over();
    EXPECT_EQ(fallen.keep_marker[0], 1);
    EXPECT_EQ(world_map.last_placed_structure, 0);
    check_multiplayer_game_over();
    EXPECT_EQ(fallen.keep_marker[0], 0);
    const int32_t row = world_map.last_placed_structure;
    ASSERT_NE(row, 0);
    EXPECT_EQ(structure_table[row].type, STRUCT_STATUE);
    // The statue carries the slot of the fallen lord, 3.
    EXPECT_EQ(structure_table[row].site_word, 3);
    // Cleared by hand, so that a second statue would show up here. A countdown that has reached 0
    // must not start the building again.
    world_map.last_placed_structure = 0;
    check_multiplayer_game_over();
    EXPECT_EQ(world_map.last_placed_structure, 0) << "one statue";
    EXPECT_EQ(players.records[2].keep_marker[0], -3);
    // Outside network games nothing counts down.
    net_session.net_mode = NET_MODE_SINGLE;
    // One step away from a statue, so a countdown that ran in single mode would be noticed at
    // once.
    fallen.keep_marker = {1, 200, 200};
    check_multiplayer_game_over();
    EXPECT_EQ(fallen.keep_marker[0], 1);
}

TEST_F(LeavingTest, TheLocalWinRequestDecidesOnlyAGameWithoutOtherMachines) {
    // Each slot is a team of its own, so no team stands alone and only the request could end the
    // game.
    players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    game_session.win_request = 1;
    check_multiplayer_game_over();
    EXPECT_EQ(net_session.game_over, 0);
    // The request is used up even where it decides nothing; left standing, it could take effect
    // after a later change of mode.
    EXPECT_EQ(game_session.win_request, 0);
    net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
    game_session.win_request = 1;
    check_multiplayer_game_over();
    EXPECT_NE(net_session.game_over, 0);
    EXPECT_EQ(net_session.slot_results, (std::array<int32_t, 9>{0, 1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(LeavingTest, RenamingTakesTheNewNameBoundedAndTerminated) {
    NetSession& n = net_session;
    std::strcpy(n.slot_names[2].data(), "Old");
    std::strcpy(n.slot_names[3].data(), "Third");
    n.add_chat_message(2, 0, "hello");
    // After a line is added the index points at that line, so it is noted each time to find the
    // same line again after the renaming.
    const size_t from_him = size_t(n.chat_ring_index);
    n.add_chat_message(3, 2, "to him");
    const size_t to_him = size_t(n.chat_ring_index);
    n.add_chat_message(3, 0, "to all");
    arrive(kPeer, chore_packet(CHORE_SET_PLAYER_NAME, 0, name_field("Neu", 500, true)));
    EXPECT_STREQ(n.slot_names[2].data(), "Neu");
    EXPECT_STREQ(n.slot_names_short[2].data(), "Neu");
    // The lines he sent and the lines sent to him show the new name; the others keep theirs.
    EXPECT_STREQ(n.chat_ring_sender[from_him].data(), "Neu");
    EXPECT_STREQ(n.chat_ring_recipient[to_him].data(), "Neu");
    EXPECT_STREQ(n.chat_ring_sender[to_him].data(), "Third");
    EXPECT_STREQ(n.chat_ring_recipient[size_t(n.chat_ring_index)].data(), "");
    const int32_t before = refusals(ChoreRefusal::bad_payload);
    // All 500 bytes are filled and none is zero, so the name has no end. It is refused as a whole
    // and the earlier name stays.
    arrive(kPeer, chore_packet(CHORE_SET_PLAYER_NAME, 0, Bytes(500, 'x')));
    EXPECT_EQ(refusals(ChoreRefusal::bad_payload), before + 1);
    EXPECT_STREQ(n.slot_names[2].data(), "Neu");
}

TEST_F(LeavingTest, LeavingChoresOutsideTheirBoundsChangeNothing) {
    NetSession& n = net_session;
    struct Case {
        const char* what;
        int32_t from;
        Bytes packet;
    };
    const Case cases[] = {
        {"drop slot 0", kPeer, chore_packet(CHORE_DROP_PLAYER, 0, leave_payload(0, 61))},
        {"drop slot 9", kPeer, chore_packet(CHORE_DROP_PLAYER, 0, leave_payload(9, 61))},
        {"drop notice 60", kPeer, chore_packet(CHORE_DROP_PLAYER, 0, leave_payload(3, 60))},
        {"drop notice 64", kPeer, chore_packet(CHORE_DROP_PLAYER, 0, leave_payload(3, 64))},
        {"vote answer 3", kPeer, chore_packet(CHORE_VOTE_END_ANSWER, 0, word(3))},
        {"end 0 from a joiner", kPeer, chore_packet(CHORE_END_GAME, 0, word(0))},
        {"end 1 without a vote", kPeer, chore_packet(CHORE_END_GAME, 0, word(1))},
        {"end 2", kLocal, {}},
        {"kick from a joiner", kPeer, chore_packet(CHORE_KICK_PLAYER, 0, word(3))},
        {"resume from a joiner", kPeer, chore_packet(CHORE_RESUME_AFTER_SAVE, 0, {})},
    };
    // The freeze and the vote are set to 1 so that a wrongly accepted resume or vote answer would
    // have something to change. The cases share this state and run one after another.
    n.save_freeze = 1;
    n.vote_state = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.from == kLocal) {
            // The value 2 is issued on this machine instead of arriving from a peer, so the bounds
            // must hold for local arguments as well.
            n.chore_args = {2, 0, 0, 0, 0, 0};
            n.issue_chore(CHORE_END_GAME);
        } else {
            arrive(c.from, c.packet);
        }
        EXPECT_EQ(n.slot_player_ids[3], kThird);
        EXPECT_EQ(n.vote_state, 1);
        EXPECT_EQ(n.save_freeze, 1);
        EXPECT_EQ(n.net_mode, NET_MODE_NETWORK);
        EXPECT_EQ(victories + games_left, 0);
    }
}
