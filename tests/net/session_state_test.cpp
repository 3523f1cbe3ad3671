/*
 * Checks the words that describe a session at start-up, after a reset, after a single-player join
 * and after a trip through the set-up snapshot. The tests work on shared globals, chiefly
 * net_session and game_setup, and first fill them with values unlike the defaults so that a reset
 * or restore shows. For the snapshot the order counts: capture() copies the globals, they are
 * wiped, and restore() writes them back with teams renumbered. A last test restores a snapshot of
 * senseless values and expects each checked index to be bounded or emptied.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/gfx/sprite_bank.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"

namespace {

class SessionStateTest : public GameTest {};

TEST_F(SessionStateTest, StartUpLeavesNoGameNoSlotAndTheDefaults) {
    const NetSession& n = net_session;
    EXPECT_EQ(n.net_mode, NET_MODE_SINGLE);
    // Slot 0 goes with having no game; the one human of a single-player game gets slot 1.
    EXPECT_EQ(n.local_slot, 0);
    EXPECT_EQ(n.local_player_id, kNoPlayerId);
    EXPECT_EQ(n.autosave_minutes, 10);
    EXPECT_EQ(n.chore_latency, 35);
    EXPECT_EQ(n.far_ahead_speed, 1);
    EXPECT_EQ(n.setup_open, 2);
    EXPECT_EQ(n.session_speed, 40);
    EXPECT_EQ(game_session.game_mode, GAME_MODE_SETUP_GAME);
    for (int32_t s = 0; s < kSlotCount; ++s) {
        EXPECT_EQ(n.slot_player_ids[size_t(s)], kNoPlayerId);
        EXPECT_EQ(n.computer_name_index[size_t(s)], -1);
        EXPECT_EQ(n.heartbeat_turns[size_t(s)], -1);
    }
    EXPECT_EQ(n.min_lead[3], 1000);
    EXPECT_EQ(game_setup.handicap, 3);
    EXPECT_EQ(game_setup.percent_option, 100);
    EXPECT_EQ(game_setup.option_four, 4);
    EXPECT_EQ(game_setup.map_list_sort_column, 6);
    EXPECT_EQ(game_setup.after_handicap[1], -1);
}

TEST_F(SessionStateTest, ResetEmptiesTheSessionAndKeepsOnlyKnownAutosavePeriods) {
    NetSession& n = net_session;
    struct Case {
        int32_t autosave, kept;
    };
    // 0, 5 and 20 survive the reset, so 0 is a setting and not a missing value. 7 and -1 are no
    // known periods and fall back to the default 10. The other words are spoiled again for each
    // case.
    for (const Case c : {Case{0, 0}, Case{5, 5}, Case{20, 20}, Case{7, 10}, Case{-1, 10}}) {
        n.net_mode = NET_MODE_NETWORK;
        n.local_slot = 3;
        n.slot_player_ids[3] = 44;
        n.computer_slots[4] = 7;
        n.chore_latency = 0;
        n.chore_args = {1};
        ASSERT_TRUE(n.issue_chore(CHORE_SET_TAX));
        game_session.turn = 900;
        n.autosave_minutes = c.autosave;
        n.reset_session_state();
        EXPECT_EQ(n.autosave_minutes, c.kept);
        EXPECT_EQ(n.net_mode, NET_MODE_SINGLE);
        EXPECT_EQ(n.local_slot, 0);
        EXPECT_EQ(n.slot_player_ids[3], kNoPlayerId);
        EXPECT_EQ(n.computer_slots[4], 0);
        EXPECT_EQ(n.count_pending_chores(), 0);
        EXPECT_EQ(n.chore_latency, 35);
        EXPECT_EQ(game_session.turn, 0);
    }
}

TEST_F(SessionStateTest, SinglePlayerJoinMakesTheOneHumanSlotOne) {
    NetSession& n = net_session;
    n.local_face_choice = 5;  // face 3 of the faces picture
    auto& tiles = sprite_bank.face_tiles;
    const size_t pixels = size_t(kFaceTileWidth) * kFaceTileHeight;
    // Stops the test before the fill below could write past the tiles.
    ASSERT_GE(tiles.size(), pixels * kFaceTiles);
    // Paints the whole of face 3 with one marker value, which the join must copy to the tile of
    // slot 1.
    std::fill_n(tiles.begin() + ptrdiff_t(3 * pixels), pixels, uint16_t(0x1234));
    // Remembered because a chore that went through the ring would move this index on.
    const int32_t next = n.next_chore_index;

    ASSERT_TRUE(n.issue_chore(CHORE_JOIN_SESSION));
    EXPECT_EQ(n.local_slot, 1);
    EXPECT_EQ(n.slot_player_ids[1], 1);
    for (int32_t s : {0, 2, 8})
        EXPECT_EQ(n.slot_player_ids[size_t(s)], kNoPlayerId);
    EXPECT_EQ(tiles[20 * pixels], 0x1234);  // slot 1's face
    EXPECT_EQ(sprite_bank.face_tile_bytes[20], kFaceTileBytes);
    // Applied at once and gone: the join never waits in the ring.
    EXPECT_EQ(n.next_chore_index, next);
    EXPECT_EQ(n.count_pending_chores(), 0);
    // Every chore now acts for slot 1.
    EXPECT_EQ(n.slot_of_player(kNoPlayerId), 1);
}

TEST_F(SessionStateTest, SnapshotBringsTheSetUpBack) {
    NetSession& n = net_session;
    GameSetup& g = game_setup;
    std::strcpy(g.map_name.data(), "Three Rivers");
    g.handicap = 1;
    g.game_rule_option = 9;
    g.map_list_first_row = 4;
    g.map_list_chosen_row = 2;
    n.autosave_minutes = 20;
    n.local_slot = 2;
    n.computer_slots[5] = 12;
    n.computer_name_index[5] = 3;
    n.slot_teams[5] = 2;
    // Slot 6 plays in slot 5's team; slot 7's partner has gone, so his team is none.
    n.computer_slots[6] = 4;
    n.slot_teams[6] = 2;
    n.computer_slots[7] = 5;
    n.slot_teams[7] = 3;
    n.position_owner[0] = 4;
    n.slot_side[2] = 1;
    game_setup_snapshot.capture();
    // The padding is part of the snapshot's bytes, so capture() has to leave it at a fixed value.
    EXPECT_EQ(game_setup_snapshot.padding[0], 0);

    // Both are wiped, or the checks below could pass on values that never left the globals.
    n.reset_session_state();
    g = {};
    game_setup_snapshot.restore();
    EXPECT_STREQ(g.map_name.data(), "Three Rivers");
    EXPECT_EQ(g.handicap, 1);
    EXPECT_EQ(g.game_rule_option, 9);
    // No index was captured as such: it is the first visible row 4 plus the chosen row 2.
    EXPECT_EQ(g.map_index, 6);
    EXPECT_EQ(n.autosave_minutes, 20);
    EXPECT_EQ(n.local_slot, 2);
    EXPECT_EQ(n.computer_slots[5], 12);
    EXPECT_EQ(n.computer_name_index[5], 3);
    // The teams are renumbered from 1 as they come back.
    EXPECT_EQ(n.slot_teams[5], 1);
    EXPECT_EQ(n.slot_teams[6], 1);
    EXPECT_EQ(n.slot_teams[7], 0);
    EXPECT_EQ(n.position_owner[0], 4);
    EXPECT_EQ(n.slot_side[2], 1);
}

// The snapshot comes back from maps and saved games: what it names stays within its tables.
TEST_F(SessionStateTest, SnapshotFromAFileStaysInRange) {
    GameSetupSnapshot& s = game_setup_snapshot;
    // Every 32-bit word becomes 0x7F7F7F7F, about 2.1 billion, and the map name has no terminator.
    // The slot is brought down to 8, whereas lords and names out of range become none, 0 and -1,
    // instead of the nearest valid entry.
    std::memset(&s, 0x7F, sizeof s);
    s.restore();
    EXPECT_EQ(net_session.local_slot, 8);
    EXPECT_EQ(game_setup.map_name.back(), 0);
    EXPECT_EQ(game_setup.map_index, -1);
    for (int32_t lord : net_session.computer_slots)
        EXPECT_EQ(lord, 0);
    for (int32_t name : net_session.computer_name_index)
        EXPECT_EQ(name, -1);
}

}  // namespace
