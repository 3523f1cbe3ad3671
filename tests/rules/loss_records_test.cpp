/*
 * Checks what the game writes down when a chimp is struck or killed. The tests fill rows of
 * chimp_table by hand, call record_kill or record_attack with the owner and the struck row, and
 * read the results from the owner's record, the tables in net_session and the advisor's totals.
 * The last test reaches record_attack's results through a real melee blow. Counters add up across
 * calls, so the tests that loop over cases with exact totals run SetUp again for each.
 */
#include <gtest/gtest.h>

#include <array>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "rules/advisor.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr int32_t kRow = 40;
constexpr int32_t kAttacker = 41;

class LossRecordsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The advisor test relies on this slot: a kill reaches advisor_stats when player 1 is the
        // owner or the killer.
        net_session.local_slot = 1;
        // Players 1 and 2 share a team; 3 stands apart.
        players.game_state.team_of_player = {0, 1, 1, 3, 4, 5, 6, 7, 8};
    }
    // A chimp of the owner last struck by the killer, from the attacker's row.
    static Chimp& struck(int32_t owner, int16_t type, int16_t killer, int16_t attacker = 0) {
        // The same row is used for every victim. Fields not set here, such as crew and cast_out,
        // keep their last value, so a test that depends on them sets them through the returned
        // reference.
        Chimp& c = chimp_table[kRow];
        c.status = CHIMP_STATUS_ALIVE;
        c.type = type;
        c.player = int16_t(owner);
        c.killer_player = killer;
        c.last_attacker = attacker;
        c.tile_x = 120;
        c.tile_y = 130;
        return c;
    }
};

// An engine counts as its crew: with 4 aboard it costs 4 units and 4 times an engineer's points,
// yet adds a single kill to the tables. A spearman has crew 0 and still counts as one unit at his
// own points.
TEST_F(LossRecordsTest, AKillIsTalliedForTheOwnerTheKillerAndTheMultiplayerTables) {
    const int32_t engineer = SiegeAi::troop_points_of_type(CHIMP_ENGINEER);
    const int32_t spearman = SiegeAi::troop_points_of_type(CHIMP_SPEARMAN);
    struct Case {
        const char* what;
        int16_t type, crew;
        int32_t owner;
        int16_t killer;
        int32_t net_mode;
        // When set, the killer's score is cut to a quarter, here from 4 engineers' points to 1,
        // while the owner's loss_value stays whole.
        int16_t cast_out;
        // A killer outside the player range, such as 300 or -4, is stored as 0, just like a chimp
        // never struck.
        int32_t units_lost, loss_value, last_killer;
        // The slot is the killer's number less 2: killer 2 marks slot 0, killer 3 slot 1 and
        // killer 5 slot 3. Killer 6 would fall past the end and leaves no mark.
        std::array<uint8_t, 4> killed_by;
        // With net_mode 0 nothing is tallied. Otherwise the row is the killer's, and row 0 takes
        // the kills that have no valid killer.
        int32_t kills_row;  // the kill table's row the kill lands in, -1 none
        // Stays 0 for a teammate's kill and for row 0, though both are counted as kills.
        int32_t score;      // the killer's multiplayer score
    };
    const Case cases[] = {
        {"engine counts its crew",
         CHIMP_TREBUCHET,
         4,
         2,
         3,
         0,
         0,
         4,
         4 * engineer,
         3,
         {0, 1, 0, 0},
         -1,
         0},
        {"never struck", CHIMP_SPEARMAN, 0, 2, 0, 1, 0, 1, spearman, 0, {}, 0, 0},
        {"killer 2", CHIMP_SPEARMAN, 0, 3, 2, 0, 0, 1, spearman, 2, {1, 0, 0, 0}, -1, 0},
        {"killer 5", CHIMP_SPEARMAN, 0, 3, 5, 0, 0, 1, spearman, 5, {0, 0, 0, 1}, -1, 0},
        {"killer 6 has no mark", CHIMP_SPEARMAN, 0, 3, 6, 0, 0, 1, spearman, 6, {}, -1, 0},
        {"network enemy",
         CHIMP_TREBUCHET,
         4,
         3,
         2,
         1,
         0,
         4,
         4 * engineer,
         2,
         {1, 0, 0, 0},
         2,
         4 * engineer},
        {"quarter for a cast out",
         CHIMP_TREBUCHET,
         4,
         3,
         2,
         1,
         1,
         4,
         4 * engineer,
         2,
         {1, 0, 0, 0},
         2,
         engineer},
        {"skirmish teammate",
         CHIMP_SPEARMAN,
         0,
         2,
         1,
         NET_MODE_SKIRMISH_SETUP,
         0,
         1,
         spearman,
         1,
         {},
         1,
         0},
        {"killer out of range", CHIMP_SPEARMAN, 0, 2, 300, 1, 0, 1, spearman, 0, {}, 0, 0},
        {"negative killer", CHIMP_SPEARMAN, 0, 2, -4, 1, 0, 1, spearman, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        net_session.net_mode = c.net_mode;
        Chimp& ch = struck(c.owner, c.type, c.killer);
        ch.crew = c.crew;
        ch.cast_out = c.cast_out;
        players.record_kill(c.owner, kRow);
        const PlayerRecord& r = players[c.owner];
        EXPECT_EQ(r.units_lost, c.units_lost);
        EXPECT_EQ(r.loss_value, c.loss_value);
        EXPECT_EQ(r.last_killer, c.last_killer);
        EXPECT_EQ(r.killed_by, c.killed_by);
        int32_t kills = 0, chimps_killed = 0, scores = 0;
        // Summing over all slots catches a kill or a score that lands in a wrong row as well,
        // which a look at the expected row alone would miss.
        for (int32_t k = 0; k < kSlotCount; ++k) {
            kills += net_session.kills[size_t(k)][size_t(c.owner)];
            chimps_killed += r.losses_by_player[size_t(k)].chimps_killed;
            scores += net_session.kill_score[size_t(k)];
        }
        const bool tallied = c.kills_row >= 0;
        EXPECT_EQ(kills, tallied ? 1 : 0);
        EXPECT_EQ(chimps_killed, tallied ? 1 : 0);
        if (tallied) {
            EXPECT_EQ(net_session.kills[size_t(c.kills_row)][size_t(c.owner)], 1);
            EXPECT_EQ(r.losses_by_player[size_t(c.kills_row)].chimps_killed, 1);
            EXPECT_EQ(net_session.kill_score[size_t(c.kills_row)], c.score);
        }
        EXPECT_EQ(scores, c.score);
    }
}

// Owners 0, 9 and -1 lie outside the players; rows 0 and kChimpRows lie just outside the usable
// rows, and are tried with a valid owner so that the row alone is at fault.
TEST_F(LossRecordsTest, AKillOutsideThePlayersOrTheTableRecordsNothing) {
    for (const int32_t owner : {0, 9, -1}) {
        struck(owner, CHIMP_SPEARMAN, 3);
        players.record_kill(owner, kRow);
    }
    struck(2, CHIMP_SPEARMAN, 3);
    players.record_kill(2, 0);
    players.record_kill(2, kChimpRows);
    for (int32_t p = 0; p < kPlayerRows; ++p)
        EXPECT_EQ(players[p].units_lost, 0) << p;
}

// Losses are kept by killer and kills as one sum, both in troop points: a crew of 3 gives 3 times
// an engineer's points. The third kill must leave both totals as they were.
TEST_F(LossRecordsTest, TheLocalPlayersLossesAndKillsReachTheAdvisorByKiller) {
    const int32_t points = SiegeAi::troop_points_of_type(CHIMP_ENGINEER) * 3;
    struck(1, CHIMP_CATAPULT, 3).crew = 3;
    players.record_kill(1, kRow);
    struck(3, CHIMP_CATAPULT, 1).crew = 3;
    players.record_kill(3, kRow);
    struck(3, CHIMP_CATAPULT, 2).crew = 3;  // neither side is the local player
    players.record_kill(3, kRow);
    EXPECT_EQ(advisor_stats.losses[3], points);
    EXPECT_EQ(advisor_stats.kills, points);
    // An engine lost without crew is worth nothing and tells the advisor nothing.
    struck(1, CHIMP_CATAPULT, 4).crew = 0;
    players.record_kill(1, kRow);
    EXPECT_EQ(advisor_stats.losses[4], 0);
}

TEST_F(LossRecordsTest, AnAttackIsRecordedOnlyInMultiplayerGamesWithAnAttackerInTheTable) {
    struct Case {
        const char* what;
        int32_t net_mode;
        int16_t attacker_row;
        // These two decide whether the attacker is remembered: a fighter of another team is, while
        // a worker or a teammate counts as an attack but leaves row 0.
        int16_t attacker_owner, fighter;
        int32_t attacks, last_attacker_row;
    };
    const Case cases[] = {
        {"single player", NET_MODE_SINGLE, kAttacker, 3, 1, 0, 0},
        {"enemy fighter", NET_MODE_NETWORK, kAttacker, 3, 1, 1, kAttacker},
        {"enemy worker", NET_MODE_NETWORK, kAttacker, 3, 0, 1, 0},
        {"team fighter", NET_MODE_SKIRMISH_SETUP, kAttacker, 1, 1, 1, 0},
        {"no attacker", NET_MODE_NETWORK, 0, 3, 1, 0, 0},
        {"row past the table", NET_MODE_NETWORK, -7, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        net_session.net_mode = c.net_mode;
        Chimp& a = chimp_table[kAttacker];
        a.player = c.attacker_owner;
        a.fighter = c.fighter;
        a.serial = 777;
        PlayerRecord& r = players[2];
        // A starting value that no case expects, so that an untouched record (still 5) can be told
        // from one that was cleared to 0.
        r.last_attacker = {5, 5};
        struck(2, CHIMP_WOODCUTTER, 3, c.attacker_row);
        players.record_attack(2, kRow);
        EXPECT_EQ(r.attacks_suffered, c.attacks);
        // The attack is charged to the struck chimp's killer_player, not to the owner of the
        // attacker's row: in the team fighter case that owner is 1, yet slot 3 gets the count.
        EXPECT_EQ(r.losses_by_player[3].attacks, c.attacks);
        if (c.attacks == 0) {
            EXPECT_EQ(r.last_attacker.row, 5);
            continue;
        }
        EXPECT_EQ(r.last_attack_x, 120);
        EXPECT_EQ(r.last_attack_y, 130);
        EXPECT_EQ(r.last_attacker.row, c.last_attacker_row);
        if (c.last_attacker_row) {
            EXPECT_EQ(r.last_attacker.serial, 777);
        }
    }
}

TEST_F(LossRecordsTest, AMeleeBlowRecordsTheAttackOnTheStruckChimpsOwner) {
    net_session.net_mode = NET_MODE_NETWORK;
    Chimp& a = chimp_table[kAttacker];
    a.status = CHIMP_STATUS_ALIVE;
    a.type = CHIMP_MACEMAN;
    a.player = 3;
    a.fighter = 1;
    // The victim starts with no killer and no attacker, so the blow itself must fill in both
    // before the attack is recorded; otherwise neither slot 3 nor the attacker's row would show
    // up.
    Chimp& v = struck(2, CHIMP_WOODCUTTER, 0);
    v.hps = v.max_hps = 10000;
    chimp_table.melee_hit_chimp(kAttacker, kRow);
    EXPECT_EQ(players[2].attacks_suffered, 1);
    EXPECT_EQ(players[2].last_attacker.row, kAttacker);
    EXPECT_EQ(players[2].losses_by_player[3].attacks, 1);
}

}  // namespace
