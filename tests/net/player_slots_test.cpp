/*
 * Checks how the session reads its slot table: finding a player's slot, giving one to a newcomer,
 * and counting humans, occupied slots and teams. The seat helper overwrites the mode and all eight
 * slots of the global session, so a row starts from its own table whatever the row before left
 * there. The queries that follow depend on the mode as much as on the seats, which is why tables
 * recur under both the network and the set-up mode.
 */
#include <gtest/gtest.h>

#include <array>

#include "net/net_session.h"
#include "tests/support/game_fixture.h"

namespace {

// A slot table by slot 1..8: a session id (0 none), a computer lord (0 none) and a team.
struct Seat {
    int32_t id, lord, team;
};

// The array counts from 0 and slots from 1, so seats[0] fills slot 1; slot 0 is left alone. An id
// of 0 in a row is stored as kNoPlayerId, the session's own mark for an empty slot.
void seat(int32_t mode, const std::array<Seat, 8>& seats) {
    NetSession& n = net_session;
    n.net_mode = mode;
    for (int32_t s = 1; s <= 8; ++s) {
        const Seat& e = seats[size_t(s - 1)];
        n.slot_player_ids[size_t(s)] = e.id ? e.id : kNoPlayerId;
        n.computer_slots[size_t(s)] = e.lord;
        n.slot_teams[size_t(s)] = uint8_t(e.team);
    }
}

constexpr Seat kFree{0, 0, 0};

}  // namespace

using PlayerSlotsTest = GameTest;

// Id 22 sits in slots 2 and 4, and the answer 4 shows that a later match wins over an earlier one.
TEST_F(PlayerSlotsTest, SlotOfAPlayer) {
    seat(NET_MODE_NETWORK,
         {Seat{11, 0, 0}, Seat{22, 0, 0}, kFree, Seat{22, 0, 0}, kFree, kFree, kFree, kFree});
    // Outside the network mode the expected answer is this slot for whatever id is asked, even
    // kNoPlayerId.
    net_session.local_slot = 1;
    struct Case {
        int32_t mode, id, slot;
    };
    // Five slots hold kNoPlayerId here, yet asking for it in the network mode gives 0 and not one
    // of them.
    for (const Case c : {
             Case{NET_MODE_NETWORK, 11, 1},
             Case{NET_MODE_NETWORK, 22, 4},  // the last match
             Case{NET_MODE_NETWORK, 33, 0},
             Case{NET_MODE_NETWORK, kNoPlayerId, 0},
             Case{NET_MODE_SKIRMISH_SETUP, 33, 1},  // the set-up's one human is local
             Case{NET_MODE_SKIRMISH_SETUP, kNoPlayerId, 1},
             Case{NET_MODE_SINGLE, 99, 1},
         }) {
        net_session.net_mode = c.mode;
        EXPECT_EQ(net_session.slot_of_player(c.id), c.slot) << c.mode << " " << c.id;
    }
}

// A claim returns the slot number, or 0 when none is left. In the network mode the order is the
// slot already held, then the first with neither human nor lord, then a lord's slot.
TEST_F(PlayerSlotsTest, ClaimingASlot) {
    struct Case {
        const char* what;
        int32_t mode;
        std::array<Seat, 8> seats;
        int32_t id, slot;
    };
    const Seat lord{0, 3, 0};
    // The set-up does not spare lords: with a lord in slot 2 and slot 3 empty, the newcomer gets
    // 2, where the network mode passes over the lords to slot 4.
    const Case cases[] = {
        {"already seated",
         NET_MODE_NETWORK,
         {Seat{11, 0, 0}, kFree, Seat{22, 0, 0}, kFree, kFree, kFree, kFree, kFree},
         22,
         3},
        {"the first free slot",
         NET_MODE_NETWORK,
         {Seat{11, 0, 0}, kFree, kFree, kFree, kFree, kFree, kFree, kFree},
         22,
         2},
        {"past the lords' slots",
         NET_MODE_NETWORK,
         {Seat{11, 0, 0}, lord, lord, kFree, kFree, kFree, kFree, kFree},
         22,
         4},
        {"a lord's slot when nothing else is free",
         NET_MODE_NETWORK,
         {Seat{11, 0, 0}, lord, Seat{33, 0, 0}, Seat{44, 0, 0}, Seat{55, 0, 0}, Seat{66, 0, 0},
          Seat{77, 0, 0}, Seat{88, 0, 0}},
         22,
         2},
        {"the set-up takes the first free slot",
         NET_MODE_SKIRMISH_SETUP,
         {Seat{11, 0, 0}, lord, kFree, kFree, kFree, kFree, kFree, kFree},
         22,
         2},
        {"all eight held",
         NET_MODE_NETWORK,
         {Seat{11, 0, 0}, Seat{12, 0, 0}, Seat{13, 0, 0}, Seat{14, 0, 0}, Seat{15, 0, 0},
          Seat{16, 0, 0}, Seat{17, 0, 0}, Seat{18, 0, 0}},
         22,
         0},
    };
    for (const Case& c : cases) {
        seat(c.mode, c.seats);
        EXPECT_EQ(net_session.claim_slot_for_player(c.id), c.slot) << c.what;
        // A claim that fails has no slot to check, and index 0 belongs to no player.
        if (c.slot) {
            EXPECT_EQ(net_session.slot_player_ids[size_t(c.slot)], c.id) << c.what;
        }
    }
    // An id that names nobody gets no slot.
    EXPECT_EQ(net_session.claim_slot_for_player(kNoPlayerId), 0);
}

TEST_F(PlayerSlotsTest, SlotCounts) {
    struct Case {
        const char* what;
        int32_t mode;
        std::array<Seat, 8> seats;
        // Despite its name, team_of_slot_1 is the number of players in slot 1's team, as
        // team_size_of_slot returns it.
        int32_t humans, occupied, valid_teams, team_of_slot_1;
    };
    // A lone team counts as 0 in the network mode but as 1 for the single human in the set-up.
    // Lords fill slots in both modes but add teams only in the set-up, where teams 1 and 2 give 2.
    // In the last row the two players with team 0 count as a team each, 1 + 1 + 1 = 3, while the
    // size of slot 1's team is 2, since both share the value 0; the empty slots, also 0, are not
    // counted.
    const Case cases[] = {
        {"three in one team",
         NET_MODE_NETWORK,
         {Seat{11, 0, 1}, Seat{22, 0, 1}, Seat{33, 0, 1}, kFree, kFree, kFree, kFree, kFree},
         3,
         3,
         0,
         3},
        {"two humans in teams 1 and 2",
         NET_MODE_NETWORK,
         {Seat{11, 0, 1}, Seat{22, 0, 2}, kFree, kFree, kFree, kFree, kFree, kFree},
         2,
         2,
         2,
         1},
        {"one human alone",
         NET_MODE_NETWORK,
         {Seat{11, 0, 1}, kFree, kFree, kFree, kFree, kFree, kFree, kFree},
         1,
         1,
         0,
         1},
        {"one human alone in the set-up counts twice",
         NET_MODE_SKIRMISH_SETUP,
         {Seat{11, 0, 1}, kFree, kFree, kFree, kFree, kFree, kFree, kFree},
         1,
         1,
         1,
         1},
        {"lords count only in the set-up",
         NET_MODE_NETWORK,
         {Seat{11, 0, 1}, Seat{0, 4, 2}, kFree, kFree, kFree, kFree, kFree, kFree},
         1,
         2,
         0,
         1},
        {"a human and a lord in the set-up",
         NET_MODE_SKIRMISH_SETUP,
         {Seat{11, 0, 1}, Seat{0, 4, 2}, Seat{0, 5, 2}, kFree, kFree, kFree, kFree, kFree},
         1,
         3,
         2,
         1},
        {"players without a team play as teams of their own",
         NET_MODE_NETWORK,
         {Seat{11, 0, 0}, Seat{22, 0, 0}, Seat{33, 0, 3}, kFree, kFree, kFree, kFree, kFree},
         3,
         3,
         3,
         2},
    };
    for (const Case& c : cases) {
        seat(c.mode, c.seats);
        EXPECT_EQ(net_session.count_human_slots(), c.humans) << c.what;
        EXPECT_EQ(net_session.count_occupied_slots(), c.occupied) << c.what;
        EXPECT_EQ(net_session.count_valid_teams(), c.valid_teams) << c.what;
        EXPECT_EQ(net_session.team_size_of_slot(1), c.team_of_slot_1) << c.what;
    }
    // Slot numbers just outside 1 to 8 give a size of 0.
    EXPECT_EQ(net_session.team_size_of_slot(0), 0);
    EXPECT_EQ(net_session.team_size_of_slot(9), 0);
}
