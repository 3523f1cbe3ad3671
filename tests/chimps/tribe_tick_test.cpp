// The tribe tick on painted maps: the controller each tribe runs, the 32-tick recheck, the patrol
// walk, the watch over the attackers' ring, following an attacked chimp, the nudges off a spawn
// point and the room test they ask.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

namespace tribe_tick_test {

namespace {

using Tile = std::pair<int32_t, int32_t>;

class TribeTickTest : public ChimpTest {
protected:
    void SetUp() override {
        ChimpTest::SetUp();
        net_session.slot_player_ids[1] = 101;  // player 1 is a human
    }
    void fresh() {
        TearDown();
        SetUp();
    }
    // Live chimps of the types in a row from (x, y), player 1's, formed into his tribe.
    static int32_t band(const std::vector<int32_t>& types, int32_t x = kX, int32_t y = kY) {
        for (int32_t type : types) {
            const int32_t r = place(type, x++, y);
            chimp_table[r].status = CHIMP_STATUS_ALIVE;
            chimp_table[r].shared_selection = 1;
        }
        const int32_t tribe = tribe_table.reserve_tribe_row(1);
        return tribe_table.form_selection_tribe(1, tribe);
    }
    static Tribe& row(int32_t t) { return tribe_table.rows[size_t(t)]; }
    static Chimp& leader(int32_t t) { return chimp_table[tribe_table.tribe_leader(t)]; }
    static Tile at(const Chimp& c) { return {c.tile_x, c.tile_y}; }
    static Tile heading(const Chimp& c) { return {c.destination_x, c.destination_y}; }
};

int32_t tiles_apart(Tile a, Tile b) {
    return std::max(std::abs(a.first - b.first), std::abs(a.second - b.second));
}

std::set<Tile> places_of(int32_t tribe) {
    std::set<Tile> places;
    for (int32_t n = 0;; ++n) {
        const int32_t row = tribe_table.tribe_member_at(tribe, n);
        if (row == 0) return places;
        places.insert({chimp_table[row].tile_x, chimp_table[row].tile_y});
    }
}

// Troops spawned in a batch appear on one tile; a human player's batch settles for 50 ticks and
// then walks off once to the spot its origin picks in the nudge table, where its members spread
// out. A computer's batch whose siege task holds it (waiting for its invasion) stays put.
TEST_F(TribeTickTest, ASpawnedBatchOfAHumanWalksOffItsSpawnTileOnceAndSpreads) {
    net_session.computer_slots[2] = 1;
    const int32_t own = tribe_table.spawn_tribe(5, 3, kX, kY, 1, CHIMP_ARCHER, 0, 9, 0);
    const int32_t lord = tribe_table.spawn_tribe(6, 3, kX - 20, kY, 2, CHIMP_ARCHER, 0, 9, 0);
    ASSERT_GT(own, 0);
    ASSERT_GT(lord, 0);
    for (int32_t row : {own, lord})
        tribe_table.rows[size_t(row)].step = 0;  // a fresh batch's settling count
    tribe_table.rows[size_t(lord)].task = 4;
    tick();
    EXPECT_EQ(places_of(own).size(), 1u);

    for (int32_t i = 0; i < 50; ++i)
        tribe_table.update_tribes();
    EXPECT_EQ(chimp_table[tribe_table.tribe_leader(own)].ai_status, 0);
    tribe_table.update_tribes();
    const Chimp& leader = chimp_table[tribe_table.tribe_leader(own)];
    EXPECT_EQ(leader.ai_status, AI_STATUS_WALK);
    EXPECT_EQ(leader.destination_x, kX);  // origin 5: the entry (0, 8)
    EXPECT_EQ(leader.destination_y, kY + 8);

    tick(400);
    const auto spread = places_of(own);
    EXPECT_EQ(spread.size(), 9u);
    for (const auto& [x, y] : spread) {
        EXPECT_LE(std::abs(x - kX), 2);
        EXPECT_LE(std::abs(y - (kY + 8)), 2);
    }
    EXPECT_EQ(places_of(lord).size(), 1u);

    // Once only: the nudge is not repeated.
    const int32_t walks_before = leader.destination_y;
    for (int32_t i = 0; i < 60; ++i)
        tribe_table.update_tribes();
    EXPECT_EQ(leader.destination_y, walks_before);
}

// The nudge starts at the origin's entry of the table (origin mod 40, entry 0 for none) and
// passes over a spot where another band stands.
TEST_F(TribeTickTest, TheOffsetNudgeStartsAtTheOriginsEntry) {
    const struct {
        int32_t origin;
        bool blocked;
        Tile offset;
    } cases[] = {
        {45, false, {0, 8}},  {5, false, {0, 8}},     {0, false, {0, -4}}, {-7, false, {0, -4}},
        {40, false, {0, -4}}, {39, false, {-16, -8}}, {45, true, {8, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.origin << (c.blocked ? " blocked" : ""));
        fresh();
        const int32_t t = band({CHIMP_SPEARMAN, CHIMP_SPEARMAN});
        row(t).origin = int16_t(c.origin);
        if (c.blocked)
            chimp_table[place(CHIMP_SPEARMAN, kX, kY + 8, 2)].status = CHIMP_STATUS_ALIVE;
        tribe_table.move_tribe_to_offset_tile(t);
        EXPECT_EQ(heading(leader(t)), Tile(kX + c.offset.first, kY + c.offset.second));
    }
}

// Room near a tile: each live member takes the next spaced tile of a flood round the spot (every
// other ring on open ground, every ring on a wall), and a tile where a chimp of another band
// stands still leaves no room.
TEST_F(TribeTickTest, ABandFitsNearATileWhenNoStandingStrangerHoldsItsTiles) {
    enum Stranger { none, on_spot, walking_on_spot, beside_spot, own_member_on_spot };
    const struct {
        const char* what;
        Stranger stranger;
        bool wall_spot;
        int32_t members;
        bool fits;
    } cases[] = {
        {"open ground", none, false, 3, true},
        {"a stranger on the spot", on_spot, false, 1, false},
        {"a stranger walking there", walking_on_spot, false, 1, true},
        {"a stranger beside the spot", beside_spot, false, 9, true},
        {"beside a spot on a wall", beside_spot, true, 9, false},
        {"a member of the band on the spot", own_member_on_spot, false, 2, true},
    };
    const int32_t sx = kX + 10, sy = kY;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        if (c.wall_spot) map().add_logic(sx, sy, LOGIC_WALL);
        const int32_t t = band(std::vector<int32_t>(size_t(c.members), CHIMP_SPEARMAN));
        if (c.stranger == own_member_on_spot) {
            const int32_t r = place(CHIMP_SPEARMAN, sx, sy);
            chimp_table[r].status = CHIMP_STATUS_ALIVE;
            tribe_table.add_chimp_to_tribe(r, t);
        } else if (c.stranger != none) {
            const int32_t r = place(CHIMP_SPEARMAN, c.stranger == beside_spot ? sx + 1 : sx, sy, 2);
            chimp_table[r].status = CHIMP_STATUS_ALIVE;
            if (c.stranger == walking_on_spot) chimp_table[r].step_state = STEP_WALKING;
        }
        EXPECT_EQ(tribe_table.tribe_fits_near_tile(t, kX, kY, sx, sy), c.fits);
    }
}

TEST_F(TribeTickTest, NoRoomOffThePlayAreaOrInAnotherRegion) {
    const int32_t t = band({CHIMP_SPEARMAN});
    map().paint(kX + 5, kY - 1, {"sss", "s.s", "sss"});  // an islet
    map().update_passability();
    EXPECT_FALSE(tribe_table.tribe_fits_near_tile(t, kX, kY, kX + 6, kY));
    EXPECT_FALSE(tribe_table.tribe_fits_near_tile(t, kX, kY, 30, 30));
    EXPECT_FALSE(tribe_table.tribe_fits_near_tile(t, 30, 30, kX, kY));
    EXPECT_TRUE(tribe_table.tribe_fits_near_tile(t, kX, kY, kX, kY + 6));
}

// The recheck every 32 ticks (row mod 32 = turn mod 32): workers leave the band, the pace is the
// slowest member's, and the summaries count per hundred members.
TEST_F(TribeTickTest, TheRecheckSummarisesTheMembers) {
    const int32_t t =
        band({CHIMP_SPEARMAN, CHIMP_SPEARMAN, CHIMP_SPEARMAN, CHIMP_SPEARMAN, CHIMP_SPEARMAN,
              CHIMP_SPEARMAN, CHIMP_SPEARMAN, CHIMP_ARCHER, CHIMP_WOODCUTTER});
    std::vector<int32_t> m;
    for (int32_t n = 0; n < 9; ++n)
        m.push_back(tribe_table.tribe_member_at(t, n));
    chimp_table[m[1]].dying = 1;
    chimp_table[m[2]].ai_status = AI_STATUS_STRIKE;
    chimp_table[m[3]].ai_status = 107;
    chimp_table[m[4]].sub_step = 3;
    chimp_table[m[5]].ai_status = 124;
    chimp_table[m[6]].ai_status = 5;  // at work
    chimp_table[m[6]].word_1072 = 1;
    chimp_table[m[7]].word_1072 = 1;  // another type than the leader's: counted, then cleared
    chimp_table[m[7]].ai_status = 5;
    chimp_table[m[7]].base_move_delay = 9;

    game_session.turn = t + 1;
    tribe_table.update_tribes();
    EXPECT_EQ(row(t).member_count, 9) << "no recheck off its turn";
    game_session.turn = t + 32 * 5;
    tribe_table.update_tribes();
    EXPECT_FALSE(chimp_table[m[8]].tribe == t) << "the woodcutter left the band";
    EXPECT_EQ(row(t).member_count, 8);
    EXPECT_EQ(row(t).member_type, CHIMP_SPEARMAN);
    EXPECT_EQ(row(t).pace, 9);
    EXPECT_EQ(row(t).dying_percent, 12);
    EXPECT_EQ(row(t).striking_percent, 25);
    EXPECT_EQ(row(t).unsettled_percent, 12);
    EXPECT_EQ(row(t).waiting_percent, 12);
    EXPECT_EQ(row(t).busy_percent, 25);
    EXPECT_EQ(chimp_table[m[6]].word_1072, 1);
    EXPECT_EQ(chimp_table[m[7]].word_1072, 0);

    // A tribe without members counts every summary full.
    const int32_t empty = tribe_table.alloc_tribe(1);
    tribe_table.recheck_tribe(empty);
    EXPECT_EQ(row(empty).dying_percent, 100);
    EXPECT_EQ(row(empty).waiting_percent, 100);
    EXPECT_EQ(row(empty).pace, 0);
}

// The controller by owner and kind, and the timers every tribe in use counts down.
TEST_F(TribeTickTest, TheTickRunsTheControllerOfTheOwnerAndSkipsEmptiedRows) {
    const struct {
        bool human;
        int16_t kind, state;
        bool wide, counted;
    } cases[] = {
        {false, 17, TRIBE_STATE_IN_USE, true, true},  {false, 18, TRIBE_STATE_IN_USE, true, true},
        {true, 17, TRIBE_STATE_IN_USE, false, true},  {false, 3, TRIBE_STATE_IN_USE, false, true},
        {false, 17, TRIBE_STATE_EMPTY, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.kind << (c.human ? " human" : " lord") << " state " << c.state);
        fresh();
        if (!c.human) net_session.slot_player_ids[1] = kNoPlayerId;
        const int32_t t = band({CHIMP_SPEARMAN});
        row(t).kind = c.kind;
        row(t).state = c.state;
        row(t).fire_countdown = row(t).countdown = 5;
        row(t).step = 20;
        tribe_table.update_tribes();
        EXPECT_EQ(row(t).wide_spacing != 0, c.wide);
        EXPECT_EQ(row(t).fire_countdown, c.counted ? 4 : 5);
        EXPECT_EQ(row(t).countdown, c.counted ? 4 : 5);
        // The player controller counts the step; a computer's troops count it once more for
        // their siege task, whose code 0 then hands them to that controller.
        EXPECT_EQ(row(t).step, c.human ? 21 : c.kind == 3 ? 22 : 20);
    }
    // The step count stops at its top instead of wrapping round into a long silence.
    fresh();
    const int32_t t = band({CHIMP_SPEARMAN});
    row(t).step = 32767;
    tribe_table.update_tribes();
    EXPECT_EQ(row(t).step, 32767);
}

// A route of mode -1 walks to its last waypoint and ends there; any other mode walks back and
// forth for ever. Each patrol step waits until every member has arrived and 51 ticks passed.
TEST_F(TribeTickTest, ARouteOfModeMinusOneWalksOnceOthersLoop) {
    const Tile from{kX, kY}, to{kX + 6, kY + 6};
    for (int32_t mode : {-1, 1, 5}) {
        SCOPED_TRACE(mode);
        fresh();
        const int32_t t = band({CHIMP_SPEARMAN, CHIMP_SPEARMAN});
        ASSERT_EQ(tribe_table.move_tribe_to(t, to.first, to.second, mode, 1, 0), 1);
        std::vector<int32_t> indices{row(t).route_index};
        bool back_home = false;
        for (int32_t i = 0; i < 900; ++i) {
            tick();
            tribe_table.update_tribes();
            if (row(t).route_index != indices.back()) indices.push_back(row(t).route_index);
            back_home = back_home || (indices.back() == 0 && tiles_apart(at(leader(t)), from) <= 1);
        }
        if (mode == -1) {
            EXPECT_EQ(indices, std::vector<int32_t>({1, 0}));
            EXPECT_EQ(row(t).route_mode, 0);
            EXPECT_LE(tiles_apart(at(leader(t)), to), 2);
            EXPECT_FALSE(back_home);
        } else {
            ASSERT_GE(indices.size(), 4u);
            EXPECT_EQ(std::vector<int32_t>(indices.begin(), indices.begin() + 4),
                      std::vector<int32_t>({1, 0, 1, 0}));
            EXPECT_EQ(row(t).route_mode, mode);
            EXPECT_TRUE(back_home);
        }
    }
}

// Who leads the patrol step: ranged leaders keep their distance from the nearest enemy and show
// the destination markers; a horse archer always goes; others stop for a near enemy only while
// aggressive.
TEST_F(TribeTickTest, APatrolStepGoesByTheLeadersTypeAndItsNearestEnemy) {
    const struct {
        int32_t type, stance, enemy;
        bool moves, marker;
    } cases[] = {
        {CHIMP_ARCHER, 0, 433, true, true},    {CHIMP_ARCHER, 0, 432, false, false},
        {CHIMP_GRENADIER, 0, 0, false, false}, {CHIMP_HORSE_ARCHER, 2, 0, true, true},
        {CHIMP_SPEARMAN, 2, 96, false, false}, {CHIMP_SPEARMAN, 2, 97, true, false},
        {CHIMP_SPEARMAN, 1, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.type << " stance " << c.stance << " enemy " << c.enemy);
        fresh();
        const int32_t t = band({c.type});
        Tribe& r = row(t);
        r.route_mode = 1;
        r.waypoints[0] = {kX, kY};
        r.waypoints[1] = {kX + 8, kY};
        r.route_length = 2;
        r.route_index = 0;
        r.step = 50;
        r.stance = int16_t(c.stance);
        leader(t).enemyD = int16_t(c.enemy);
        tribe_table.update_tribes();
        EXPECT_EQ(r.route_index, 1);
        EXPECT_EQ(r.step, 0);
        EXPECT_EQ(leader(t).ai_status == AI_STATUS_WALK, c.moves);
        if (c.moves) {
            EXPECT_EQ(heading(leader(t)), Tile(kX + 8, kY));
        }
        EXPECT_EQ(leader(t).countdown, c.marker ? 16 : 0);
    }
}

// The aggressive watch reads the ring of attackers from the newest entry back: entries gone
// bad are cleared, those 500 pixels or more from the leader are passed over, and the first
// within reach ends the scan (what lies behind it stays).
TEST_F(TribeTickTest, TheAttackerWatchSkipsFarEntriesAndClearsStaleOnes) {
    const int32_t t = band({CHIMP_SPEARMAN});
    Tribe& r = row(t);
    r.stance = 2;
    const Chimp& l = leader(t);
    enum Kind { far, exactly_500, dead, stale, ally, elsewhere, near, behind };
    const struct {
        Kind kind;
        bool kept;
    } ring[] = {
        {far, true},   {exactly_500, true}, {dead, false}, {stale, false},
        {ally, false}, {elsewhere, false},  {near, true},  {behind, true},
    };
    map().paint(kX - 10, kY + 10, {"sss", "s.s", "sss"});
    map().update_passability();
    std::vector<int32_t> rows;
    for (size_t i = 0; i < std::size(ring); ++i) {
        const Kind k = ring[i].kind;
        const int32_t x = k == elsewhere ? kX - 9 : kX - 5 + int32_t(i);
        const int32_t a =
            place(CHIMP_SPEARMAN, x, k == elsewhere ? kY + 11 : kY - 5, k == ally ? 1 : 2);
        Chimp& c = chimp_table[a];
        c.status = k == dead ? CHIMP_STATUS_REMOVE : CHIMP_STATUS_ALIVE;
        if (k == behind) c.dying = 1;  // would be cleared, were it read
        c.pixel_x = int16_t(l.pixel_x + (k == far ? 600 : k == exactly_500 ? 300 : 20));
        c.pixel_y = int16_t(l.pixel_y + (k == exactly_500 ? 400 : 0));
        // Newest first: the ring is read backward from the cursor.
        const auto slot = size_t((7 - int32_t(i) + kTribeAttackerRing) % kTribeAttackerRing);
        r.attackers[slot] = int16_t(a);
        r.attacker_serials[slot] = c.serial + (k == stale ? 1 : 0);
        rows.push_back(a);
    }
    r.attacker_cursor = 7;
    tribe_table.update_player_tribe(t);
    for (size_t i = 0; i < std::size(ring); ++i) {
        SCOPED_TRACE(ring[i].kind);
        const auto slot = size_t((7 - int32_t(i) + kTribeAttackerRing) % kTribeAttackerRing);
        EXPECT_EQ(r.attackers[slot], ring[i].kept ? rows[i] : 0);
    }

    // With every attacker far away nothing is cleared.
    for (int32_t& s : r.attacker_serials)
        s = 0;
    r.attackers = {};
    r.attackers[2] = int16_t(rows[0]);
    r.attacker_serials[2] = chimp_table[rows[0]].serial;
    r.attacker_cursor = 4;
    tribe_table.update_player_tribe(t);
    EXPECT_EQ(r.attackers[2], rows[0]);
}

// Following an attacked chimp: its recheck counts down while it keeps its destination; a chimp
// that is gone (its serial no longer matches) ends the chase.
TEST_F(TribeTickTest, AFollowedTargetThatIsGoneEndsTheChase) {
    const int32_t t = band({CHIMP_SPEARMAN});
    const int32_t target = place(CHIMP_SPEARMAN, kX + 10, kY, 2);
    Chimp& c = chimp_table[target];
    c.status = CHIMP_STATUS_ALIVE;
    Tribe& r = row(t);
    r.target_chimp = int16_t(target);
    r.target_serial = c.serial;
    r.target_tile = c.tile_index;
    r.target_destination = map_rows.tile_index(c.destination_x, c.destination_y);
    r.target_recheck = 2;
    tribe_table.update_player_tribe(t);
    tribe_table.update_player_tribe(t);
    tribe_table.update_player_tribe(t);
    EXPECT_EQ(r.target_recheck, 0);
    EXPECT_EQ(r.target_chimp, target);
    chimp_table.remove_chimp(target);
    tribe_table.update_player_tribe(t);
    EXPECT_EQ(r.target_chimp, 0);
}

}  // namespace

}  // namespace tribe_tick_test
