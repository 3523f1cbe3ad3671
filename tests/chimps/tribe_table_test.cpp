// The tribe table on painted chimp rows: membership and leaders, the prune, reservations and
// allocation, the cut of oversized packs, older row layouts and the load check, and the member
// queries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/section_table.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "net/state_checksums.h"
#include "rules/game_session.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "tests/support/temp_folder.h"

namespace {

class TribeTableTest : public GameTest {
protected:
    // Live chimps of the type painted on rows first, first + 1, ...
    static std::vector<int32_t> paint(int32_t first, int32_t n, int32_t type = CHIMP_ARCHER) {
        std::vector<int32_t> rows;
        for (int32_t r = first; r < first + n; ++r) {
            Chimp& c = chimp_table[r];
            c.status = CHIMP_STATUS_ALIVE;
            c.type = int16_t(type);
            c.player = 1;
            c.step_state = 0;
            rows.push_back(r);
        }
        return rows;
    }
    static int32_t tribe_with(const std::vector<int32_t>& members, int32_t player = 1) {
        const int32_t row = tribe_table.alloc_tribe(player);
        for (int32_t m : members)
            tribe_table.add_chimp_to_tribe(m, row);
        return row;
    }
    static Tribe& row(int32_t r) { return tribe_table.rows[size_t(r)]; }
};

TEST_F(TribeTableTest, ALeaderWhoLeavesIsReplacedOnlyByRemovalOrElection) {
    const auto m = paint(10, 3);
    const int32_t t = tribe_with(m);
    EXPECT_EQ(row(t).leader, 10);
    tribe_table.detach_chimp_from_tribe(10, t);
    EXPECT_EQ(row(t).leader, -1);
    EXPECT_EQ(chimp_table[10].tribe, 0);
    // A newcomer to a tribe whose leader left does not lead it.
    tribe_table.add_chimp_to_tribe(10, t);
    EXPECT_EQ(row(t).leader, -1);
    tribe_table.elect_tribe_leader(t);
    EXPECT_EQ(row(t).leader, 10);
    for (int32_t c : m)
        EXPECT_EQ(chimp_table[c].tribe_leader, 10);

    // A dead first member is passed over by the election.
    chimp_table[11].dying = 1;
    tribe_table.remove_chimp_from_tribe(10, t);
    EXPECT_EQ(row(t).leader, 12);
    EXPECT_EQ(row(t).scan_start, 0);

    tribe_table.remove_chimp_from_tribe(11, t);
    tribe_table.remove_chimp_from_tribe(12, t);
    EXPECT_EQ(row(t).state, TRIBE_STATE_EMPTY);
    EXPECT_EQ(tribe_table.tribe_member_at(t, 0), 0);
    tribe_table.prune_tribes();
    EXPECT_EQ(row(t).state, TRIBE_STATE_FREE);
}

// A chimp that only names a row, without its bit, leaves the count alone.
TEST_F(TribeTableTest, DetachingANonMemberKeepsTheCount) {
    const int32_t t = tribe_with(paint(10, 2));
    paint(20, 1);
    chimp_table[20].tribe = int16_t(t);
    tribe_table.detach_chimp_from_tribe(20, t);
    EXPECT_EQ(row(t).member_count, 2);
    EXPECT_EQ(row(t).state, TRIBE_STATE_IN_USE);
    EXPECT_EQ(chimp_table[20].tribe, 0);
}

TEST_F(TribeTableTest, ThePruneFreesEmptyAndDeadRowsAndCountsTheRest) {
    const int32_t empty = tribe_with(paint(10, 1));
    tribe_table.remove_chimp_from_tribe(10, empty);
    const int32_t dead = tribe_with(paint(20, 2));
    chimp_table[20].status = CHIMP_STATUS_FREE;
    chimp_table[21].dying = 1;
    const int32_t moved = tribe_with(paint(30, 1));
    chimp_table[30].tribe = 999;  // joined another tribe
    const int32_t kept = tribe_with(paint(40, 2));
    chimp_table[41].status = CHIMP_STATUS_REMOVE;
    const int32_t no_members = tribe_table.alloc_tribe(1);
    tribe_table.prune_tribes();
    for (int32_t r : {empty, dead, moved, no_members})
        EXPECT_EQ(row(r).state, TRIBE_STATE_FREE) << r;
    EXPECT_EQ(row(kept).state, TRIBE_STATE_IN_USE);
    EXPECT_EQ(row(kept).member_count, 1);
    EXPECT_EQ(tribe_table.tribes_in_use, 1);
    EXPECT_EQ(tribe_table.highest_row, kept);
}

// Reservations are the issuing machine's own: the lockstep code neither reads nor keeps them.
TEST_F(TribeTableTest, ReservationsStayLocalAndNeverGuardARow) {
    net_session.net_mode = NET_MODE_NETWORK;
    game_session.turn = 1000;
    const int32_t kept = tribe_table.reserve_tribe_row(3);
    EXPECT_EQ(kept, 1247);
    EXPECT_EQ(row(kept).reservation, 1400);
    EXPECT_EQ(row(kept).player, 0);
    EXPECT_EQ(tribe_table.reserve_tribe_row(3), 1239);
    // An expired reservation is taken again.
    game_session.turn = 1401;
    EXPECT_EQ(tribe_table.reserve_tribe_row(3), 1247);

    // Allocation from the top takes the reserved row all the same; the chore that reserved it
    // then forms its tribe elsewhere instead of wiping the live one.
    const int32_t other = tribe_table.alloc_tribe_from_top(3);
    EXPECT_EQ(other, 1247);
    const int32_t formed = tribe_table.init_tribe_row(3, kept);
    EXPECT_EQ(formed, 1239);
    EXPECT_EQ(row(other).state, TRIBE_STATE_IN_USE);
    EXPECT_NE(row(other).serial, row(formed).serial);

    net_session.net_mode = NET_MODE_SINGLE;
    const int32_t single = tribe_table.reserve_tribe_row(1);
    EXPECT_EQ(single, 1249);
    EXPECT_EQ(row(single).reservation, 1);
    game_session.turn = 100000;
    EXPECT_EQ(tribe_table.reserve_tribe_row(1), 1248);
    tribe_table.release_reserved_row(single, net_session.local_slot);
    EXPECT_EQ(row(single).reservation, 0);
}

// Within the chimp tick the table remembers its taken rows: a full table is not scanned again,
// yet a row freed or a table cleared meanwhile is handed out as a plain scan would; outside the
// tick a row freed behind the table's back is found again.
TEST_F(TribeTableTest, TheTickKeepsHandingOutTheLowestFreeRow) {
    {
        const TribeTable::TakenRowsMemo taken;
        for (int32_t r = 1; r < kTribeRows; ++r)
            ASSERT_EQ(tribe_table.alloc_tribe(1), r);
        EXPECT_EQ(tribe_table.alloc_tribe(1), 0);
        tribe_table.free_tribe(700);
        tribe_table.free_tribe(5);
        EXPECT_EQ(tribe_table.alloc_tribe(2), 5);
        EXPECT_EQ(tribe_table.alloc_tribe(2), 700);
        EXPECT_EQ(tribe_table.alloc_tribe(2), 0);
        tribe_table.clear();
        EXPECT_EQ(tribe_table.alloc_tribe(3), 1);
        EXPECT_EQ(tribe_table.alloc_tribe(3), 2);
    }
    EXPECT_EQ(tribe_table.taken_below, 0);
    std::memset(tribe_table.stored_row(1), 0, sizeof(Tribe));
    EXPECT_EQ(tribe_table.alloc_tribe(3), 1);
}

TEST_F(TribeTableTest, CullingThirtyOfThirtyFiveMarksTheLastSix) {
    const auto m = paint(100, 35);
    const int32_t t = tribe_with(m);
    tribe_table.cull_tribe_members(t, 30);
    int32_t marked = 0;
    for (int32_t i = 0; i < 35; ++i) {
        const bool removed = chimp_table[m[size_t(i)]].status == CHIMP_STATUS_REMOVE;
        EXPECT_EQ(removed, i >= 29) << i;
        marked += removed;
    }
    EXPECT_EQ(marked, 6);
}

// Two walks over different tribes, interleaved, each keep their own place.
TEST_F(TribeTableTest, MemberWalksKeepTheirOwnPlaces) {
    const int32_t a = tribe_with(paint(100, 3)), b = tribe_with(paint(200, 3));
    TribeMemberWalk wa{a}, wb{b};
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 4; ++i) {
        seen.push_back(tribe_table.next_tribe_member(wa));
        seen.push_back(tribe_table.next_tribe_member(wb));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{100, 200, 101, 201, 102, 202, 0, 0}));
}

// A walk sees the member set as it is at each step: a member taken out ahead of it is skipped
// and one put in ahead of it is met, in its own word or a later one; the one just met may leave
// without losing the place, and one put in behind the walk is not met.
TEST_F(TribeTableTest, AMemberWalkFollowsChangesAheadOfIt) {
    paint(100, 40);
    const int32_t t = tribe_with({100, 101, 102, 103, 120, 139});
    TribeMemberWalk walk{t};
    const auto step = [&] { return tribe_table.next_tribe_member(walk); };
    EXPECT_EQ(step(), 100);
    tribe_table.remove_chimp_from_tribe(101, t);  // ahead, same word
    tribe_table.add_chimp_to_tribe(105, t);       // ahead, same word
    EXPECT_EQ(step(), 102);
    tribe_table.remove_chimp_from_tribe(102, t);  // the one just met
    tribe_table.add_chimp_to_tribe(99, t);        // behind
    EXPECT_EQ(step(), 103);
    EXPECT_EQ(step(), 105);
    tribe_table.remove_chimp_from_tribe(120, t);  // ahead, the next word
    tribe_table.add_chimp_to_tribe(130, t);       // ahead, the next word
    tribe_table.add_chimp_to_tribe(110, t);       // ahead, same word
    EXPECT_EQ(step(), 110);
    EXPECT_EQ(step(), 130);
    EXPECT_EQ(step(), 139);
    tribe_table.add_chimp_to_tribe(138, t);  // behind, same word
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(step(), 0);  // an ended walk stays ended
}

// The record's own walk passes empty words four at a time, yet a member put in ahead of it is
// met, in a later word of the group it is in or of a later group, and so is one in the last
// word; one put in behind it is not.
TEST_F(TribeTableTest, TheRecordsWalkMeetsMembersPutInAheadOfIt) {
    Tribe t{};
    t.set_member(16, true);  // word 1 of the first group
    std::vector<int32_t> seen;
    t.for_each_member([&](int32_t m) {
        seen.push_back(m);
        if (m == 16) {
            t.set_member(50, true);    // word 3, the same group
            t.set_member(64, true);    // word 4, the next group
            t.set_member(9999, true);  // the last word, alone in its group
            t.set_member(3, true);     // behind
        }
        return true;
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{16, 50, 64, 9999}));
}

// Older files: 620-byte rows of version 160 and the 400-byte member sets of version 170.
TEST_F(TribeTableTest, OlderRowLayoutsKeepTheirMembersAndTails) {
    auto* bytes = reinterpret_cast<uint8_t*>(tribe_table.rows.data());
    const auto put16 = [](uint8_t* at, int16_t v) { std::memcpy(at, &v, sizeof v); };
    // Version 160: row 7 packed at 7 x 620, chimp 1500 a member, the origin word in the tail.
    uint8_t* old = bytes + 7 * 620;
    put16(old + 24, TRIBE_STATE_IN_USE);
    put16(old + 52, 1);
    put16(old + 56 + 1500 / 16 * 2, int16_t(1 << (1500 % 16)));
    put16(old + 256 + (1510 - 1306), 4);
    tribe_table.upgrade_tribe_rows_v168(160, 172);
    tribe_table.upgrade_tribes(160, 172);
    EXPECT_EQ(tribe_table.tribe_member_at(7, 0), 1500);
    EXPECT_EQ(row(7).origin, 4);
    EXPECT_EQ(row(7).scan_start, 1500 / 16);
    EXPECT_EQ(row(7).pack_max, 2);

    tribe_table.construct();
    uint8_t* r = bytes + 9 * sizeof(Tribe);
    put16(r + 24, TRIBE_STATE_IN_USE);
    put16(r + 52, 1);
    put16(r + 56 + 3199 / 16 * 2, int16_t(1 << (3199 % 16)));
    put16(r + 456 + (1510 - 1306), 6);
    tribe_table.upgrade_tribes(170, 172);
    EXPECT_EQ(tribe_table.tribe_member_at(9, 0), 3199);
    EXPECT_EQ(row(9).origin, 6);
    // The bounds are worked out after the tail moved, so the move does not overwrite them.
    EXPECT_EQ(row(9).pack_min, 0);
    EXPECT_EQ(row(9).pack_max, 2);
}

TEST_F(TribeTableTest, OnlyOversizedAnimalPacksAreCutOnLoad) {
    const int32_t deer = tribe_with(paint(100, 35, CHIMP_DEER), 0);
    row(deer).kind = TRIBE_KIND_DEER;
    const int32_t troops = tribe_with(paint(200, 35));
    tribe_table.upgrade_tribes(171, 172);
    EXPECT_EQ(chimp_table[134].status, CHIMP_STATUS_REMOVE);
    EXPECT_EQ(chimp_table[234].status, CHIMP_STATUS_ALIVE);
    EXPECT_EQ(row(deer).pack_min, 15);
    EXPECT_EQ(row(troops).pack_max, 60);
}

TEST_F(TribeTableTest, TheLoadCheckRefusesRowsNamingWhatCannotExist) {
    const int32_t t = tribe_with(paint(10, 2));
    const auto block = [] {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(tribe_table.rows.data()),
                                        sizeof tribe_table.rows);
    };
    LoadRefusal ok;
    tribe_table.reserve_tribe_row(1);  // a saved reservation passes and is dropped on load
    EXPECT_TRUE(check_tribe_rows(block(), 172, ok));
    struct Case {
        const char* field;
        void (*damage)(Tribe&);
    };
    const Case cases[] = {
        {"state", [](Tribe& r) { r.state = 1; }},
        {"player", [](Tribe& r) { r.player = 9; }},
        {"kind", [](Tribe& r) { r.kind = 32; }},
        {"leader", [](Tribe& r) { r.leader = -2; }},
        {"target_chimp", [](Tribe& r) { r.target_chimp = 10000; }},
        {"target_structure", [](Tribe& r) { r.target_structure = 2000; }},
        {"attackers", [](Tribe& r) { r.attackers[3] = -1; }},
        {"attacker_cursor", [](Tribe& r) { r.attacker_cursor = 10; }},
        {"route_index", [](Tribe& r) { r.route_index = 11; }},
        {"route_length", [](Tribe& r) { r.route_length = -1; }},
    };
    const Tribe sound = row(t);
    for (const Case& c : cases) {
        c.damage(row(t));
        LoadRefusal refusal;
        EXPECT_FALSE(check_tribe_rows(block(), 172, refusal)) << c.field;
        EXPECT_STREQ(refusal.field, c.field);
        EXPECT_EQ(refusal.row, t);
        row(t) = sound;
    }
    // A free row holding anything but its reservation.
    row(40).kind = 3;
    LoadRefusal refusal;
    EXPECT_FALSE(check_tribe_rows(block(), 172, refusal));
    EXPECT_EQ(refusal.row, 40);
}

TEST_F(TribeTableTest, WalkingStateCountsWalkersAgainstTheRest) {
    struct Case {
        int32_t walking, standing, state;
    };
    for (const Case& c :
         {Case{3, 1, 1}, Case{2, 2, 50}, Case{0, 3, 100}, Case{3, 0, 0}, Case{0, 0, 100}}) {
        tribe_table.construct();
        const auto m = paint(10, c.walking + c.standing);
        for (int32_t i = 0; i < c.walking; ++i)
            chimp_table[m[size_t(i)]].step_state = 2;
        const int32_t t = c.walking + c.standing ? tribe_with(m) : tribe_table.alloc_tribe(1);
        EXPECT_EQ(tribe_table.tribe_walking_state(t), c.state) << c.walking << "/" << c.standing;
        EXPECT_EQ(tribe_table.tribe_is_still(t), c.walking == 0);
    }
}

TEST_F(TribeTableTest, RanksOfALargeBandStopAt199) {
    const int32_t t = tribe_with(paint(100, 250));
    chimp_table[100].dying = 1;  // ranked all the same
    tribe_table.rank_tribe_members(t, false);
    EXPECT_EQ(chimp_table[100].tribe_rank, 0);
    EXPECT_EQ(chimp_table[298].tribe_rank, 198);
    EXPECT_EQ(chimp_table[299].tribe_rank, 199);
    EXPECT_EQ(chimp_table[349].tribe_rank, 199);
}

// A small band ranks its live members by distance, ties in row order.
TEST_F(TribeTableTest, ASmallBandRanksByDistance) {
    const auto m = paint(10, 4);
    const int32_t t = tribe_with(m);
    const int16_t distances[] = {7, 3, 7, 1};
    for (size_t i = 0; i < 4; ++i)
        chimp_table[m[i]].tribe_distance = distances[i];
    tribe_table.rank_tribe_members(t, false);
    EXPECT_EQ(chimp_table[13].tribe_rank, 0);
    EXPECT_EQ(chimp_table[11].tribe_rank, 1);
    EXPECT_EQ(chimp_table[10].tribe_rank, 2);
    EXPECT_EQ(chimp_table[12].tribe_rank, 3);
}

TEST_F(TribeTableTest, ArcherTypeTiesGoToArchersAndEmptyTribesAnswerAsEmpty) {
    auto m = paint(10, 2);
    const auto arab = paint(20, 2, CHIMP_ARAB_ARCHER);
    m.insert(m.end(), arab.begin(), arab.end());
    const int32_t t = tribe_with(m);
    EXPECT_EQ(tribe_table.tribe_archer_type(t), CHIMP_ARCHER);
    chimp_table[10].dying = 1;
    EXPECT_EQ(tribe_table.tribe_archer_type(t), CHIMP_ARAB_ARCHER);
    EXPECT_FALSE(tribe_table.tribe_all_assassins(t));

    // A tribe in state 3 keeps its bits but has no members to answer for.
    row(t).state = TRIBE_STATE_EMPTY;
    EXPECT_EQ(tribe_table.tribe_archer_type(t), CHIMP_ARCHER);
    EXPECT_TRUE(tribe_table.tribe_all_assassins(t));
    EXPECT_EQ(tribe_table.tribe_walking_state(t), 100);
    EXPECT_EQ(tribe_table.tribe_member_at(t, 0), 0);
}

// The rows go into a file and come back as they were: every byte the machines sum, and every
// byte but the saving machine's own reservation, which a load drops.
TEST_F(TribeTableTest, TheStoredRowsRoundTripThroughAFile) {
    MapPainter map(160);
    const int32_t t = tribe_with(paint(10, 3));
    Tribe& r = row(t);
    r.kind = 5;
    r.stance = 2;
    r.route_mode = -1;
    r.waypoints[9] = {211, 187};
    r.route_index = 10;
    r.route_length = 10;
    r.attackers[9] = 9999;
    r.attacker_serials[9] = -7;
    r.attacker_cursor = 9;
    r.target_destination = 159999;
    r.busy_percent = 100;
    r.reserved_1630[41] = 0x5a;  // the last byte of the row
    const int32_t emptied = tribe_with(paint(20, 1), 8);
    tribe_table.remove_chimp_from_tribe(20, emptied);
    const int32_t reserved = tribe_table.reserve_tribe_row(1);
    ASSERT_EQ(row(emptied).state, TRIBE_STATE_EMPTY);

    install_checksum_sources();
    const auto sums = [] {
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < kTribeRows; ++i)
            out.push_back(splinter_categories[SPLINTER_TRI].object_checksum(i));
        return out;
    };
    const std::vector<uint32_t> summed = sums();
    row(reserved).reservation = 0;
    const auto rows_before = std::make_unique<std::array<Tribe, kTribeRows>>(tribe_table.rows);
    row(reserved).reservation = 1;

    const TempFolder folder("tribe-rows");
    const std::string file = folder / "tribe_rows.map";
    ASSERT_TRUE(MapPainter::save(file));
    tribe_table.clear();
    ASSERT_EQ(MapPainter::load(file), SectionError::none);

    EXPECT_EQ(sums(), summed);
    EXPECT_EQ(std::memcmp(rows_before->data(), tribe_table.rows.data(), sizeof(Tribe) * kTribeRows),
              0);
    EXPECT_EQ(row(reserved).reservation, 0);
    EXPECT_EQ(tribe_table.tribe_member_at(t, 2), 12);
}

}  // namespace
