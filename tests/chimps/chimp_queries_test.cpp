/*
 * Puts chimps on known tiles and checks which row the chimp table's searches, counts, hunts and
 * mass kills pick or change. A typical test creates its chimps with live() or place(), edits their
 * fields by hand so that each decoy fails one condition, then compares returned row numbers, where
 * 0 means nobody was found. Creation order matters, because the lowest free row is handed out
 * first and several searches settle ties, or choose outright, by row order. The tests work on
 * shared globals such as chimp_table, players and net_session, so each sets the teams, local slot
 * or net mode its answers depend on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/world_map.h"

namespace {

// Adds two shortcuts to the shared chimp fixture: one for chimps that searches for the living can
// see at once, one for a map whose halves cannot reach each other.
class ChimpQueryTest : public ChimpTest {
protected:
    // A chimp that is alive now, without waiting for a tick.
    static int32_t live(int32_t type, int32_t x, int32_t y, int32_t player = 1) {
        // A freshly placed row is only created, not alive, and the live searches would pass it
        // over. Tests that want that half-made state call place() directly.
        const int32_t row = place(type, x, y, player);
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        return row;
    }
    // A river of sea down the map at column x, so that its two banks are separate regions.
    void split_at(int32_t x) {
        // Passability is recomputed after the fill because the region numbers compared below come
        // from it, not from the terrain letters.
        map().fill(x, 100, x, 300, 's').update_passability();
        // A failed ASSERT inside a helper leaves the helper only; the calling test goes on, so a
        // failure reported here explains whatever fails after it.
        ASSERT_NE(map().region(x - 1, kY), map().region(x + 1, kY));
    }
};

// The dying lord gets the lower row and player 1's lord lies between the two, so a search that
// ignored either dying or owner would return the wrong row. Once the second lord is dying as well,
// the answer drops to 0 instead of falling back on a dying one.
TEST_F(ChimpQueryTest, TheLordIsTheLiveOneOfThePlayer) {
    const int32_t fallen = live(CHIMP_LORD, kX, kY, 2);
    chimp_table[fallen].dying = 1;
    live(CHIMP_LORD, kX + 1, kY, 1);
    const int32_t lord = live(CHIMP_LORD, kX + 2, kY, 2);
    EXPECT_EQ(chimp_table.find_lord_chimp(2), lord) << "the dying lord is passed over";
    EXPECT_EQ(chimp_table.find_lord_chimp(3), 0);
    chimp_table[lord].dying = 1;
    EXPECT_EQ(chimp_table.find_lord_chimp(2), 0);
}

// Three deer rows exist: one alive, one dying, one merely created. The count by type sees only the
// first, giving 1, while the deer count takes all three; the rabbit enters neither.
TEST_F(ChimpQueryTest, CountsTakeLiveChimpsButDeerRowsWhateverTheirState) {
    live(CHIMP_DEER, kX, kY, 0);
    chimp_table[live(CHIMP_DEER, kX + 1, kY, 0)].dying = 1;
    place(CHIMP_DEER, kX + 2, kY, 0);  // created, not yet alive
    live(CHIMP_RABBIT, kX + 3, kY, 0);
    EXPECT_EQ(chimp_table.count_chimps_of_type(CHIMP_DEER), 1);
    EXPECT_EQ(chimp_table.count_deer_rows(), 3);
}

// Every decoy precedes the right engine in row order: the engineer is a fighter but no engine, the
// catapult is dying, and the trebuchet never gets its fighter flag. Player 1's answer is therefore
// the ballista, the fourth row made.
TEST_F(ChimpQueryTest, APlayersFirstFighterEngineAndTheLocalHealer) {
    net_session.local_slot = 1;
    const int32_t crew = live(CHIMP_ENGINEER, kX, kY, 1);
    const int32_t fallen = live(CHIMP_CATAPULT, kX + 1, kY, 1);
    const int32_t idle_engine = live(CHIMP_TREBUCHET, kX + 2, kY, 1);
    const int32_t engine = live(CHIMP_BALLISTA, kX + 3, kY, 1);
    const int32_t other = live(CHIMP_MANGONEL, kX + 4, kY, 2);
    for (const int32_t r : {crew, fallen, engine, other})
        chimp_table[r].fighter = 1;
    chimp_table[fallen].dying = 1;
    EXPECT_EQ(chimp_table.find_player_fighter(1), crew);
    EXPECT_EQ(chimp_table.find_player_siege_engine(1), engine) << "live fighters only";
    EXPECT_EQ(chimp_table.find_player_siege_engine(2), other);
    (void)idle_engine;
    // The healer check takes no player argument; it goes by net_session.local_slot, set to 1
    // above. Changing the healer's owner from 2 to 1 is enough to turn the answer, though place()
    // never made it alive.
    EXPECT_EQ(local_player_has_healer(), 0);
    const int32_t healer = place(CHIMP_HEALER, kX, kY + 1, 2);
    EXPECT_EQ(local_player_has_healer(), 0) << "another player's";
    chimp_table[healer].player = 1;
    EXPECT_EQ(local_player_has_healer(), 1) << "any status but free counts, a new row too";
}

TEST_F(ChimpQueryTest, WorkersCountAsWorkingOnlyInTheirWorkStep) {
    struct Case {
        int32_t type, step;
        bool working;
    };
    // The working step differs by trade, so a step means nothing without the type: 8 is work for a
    // woodcutter but not for a wheat farmer, who works in 10. The last three rows are expected to
    // be false: a mason and a peasant in the steps given, and an archer in a step that would be
    // work for a woodcutter.
    for (const Case c : {Case{CHIMP_WOODCUTTER, 8, true}, Case{CHIMP_WOODCUTTER, 7, false},
                         Case{CHIMP_TANNER, 8, true}, Case{CHIMP_FLETCHER, 7, true},
                         Case{CHIMP_FARMER_APPLES, 7, true}, Case{CHIMP_HUNTER, 5, true},
                         Case{CHIMP_FARMER_CATTLE, 5, true}, Case{CHIMP_QUARRY_GRUNT, 3, true},
                         Case{CHIMP_PITCHMAN, 3, true}, Case{CHIMP_QUARRY_OX, 1, true},
                         Case{CHIMP_FARMER_WHEAT, 10, true}, Case{CHIMP_FARMER_WHEAT, 8, false},
                         Case{CHIMP_BAKER, 6, true}, Case{CHIMP_MINER2, 4, true},
                         Case{CHIMP_QUARRY_MASON, 3, false}, Case{CHIMP_PEASANT, 0, false},
                         Case{CHIMP_ARCHER, 8, false}}) {
        // Chimps of earlier cases stay alive on the same tile. That does no harm, since the
        // question is asked of one row and not of a place.
        const int32_t row = live(c.type, kX, kY);
        chimp_table[row].ai_status = int16_t(c.step);
        EXPECT_EQ(chimp_table.chimp_is_working(row), c.working) << c.type << " step " << c.step;
    }
}

TEST_F(ChimpQueryTest, DeerNearerThanSixTilesNeverTakeTheHuntersEye) {
    // The hunter stays put while deer are added at 3, 8, 25 and finally 60 tiles, so each
    // expectation depends on the deer left by the ones before it. Reordering the steps changes the
    // answers.
    const int32_t hunter = live(CHIMP_HUNTER, kX, kY);
    live(CHIMP_DEER, kX + 3, kY, 0);
    EXPECT_EQ(chimp_table.find_prey_deer(hunter), 0) << "3 tiles: too near in both passes";
    const int32_t middle = live(CHIMP_DEER, kX, kY + 8, 0);
    EXPECT_EQ(chimp_table.find_prey_deer(hunter), middle) << "the second pass takes 8 tiles";
    const int32_t far = live(CHIMP_DEER, kX - 25, kY, 0);
    EXPECT_EQ(chimp_table.find_prey_deer(hunter), far) << "the first pass wants over 20";
    chimp_table[far].player = 2;
    EXPECT_EQ(chimp_table.find_prey_deer(hunter), middle) << "an owned deer is no prey";
    // Rocks between hunter and deer hide it; beyond 53 tiles it is stalked unseen.
    map()
        .fill(kX, kY + 4, kX, kY + 4, 'r')
        .set_height(kX, kY + 4, 90)
        .add_logic(kX, kY + 4, LOGIC_SMALL_VEG);
    // At this point the deer at 3 tiles is too near, the one at 25 is owned and the one at 8 is
    // hidden, so each remaining deer fails for a different reason.
    EXPECT_EQ(chimp_table.find_prey_deer(hunter), 0) << "hidden behind the rocks";
    const int32_t out_of_sight = live(CHIMP_DEER, kX, kY + 60, 0);
    EXPECT_EQ(chimp_table.find_prey_deer(hunter), out_of_sight);
}

// A candidate's score is its distance plus 3 for each hunter already after it, and the lowest
// score wins. The candidate must also stand in the same region as the asking tile, or the deer
// across the river would win its tie by row order.
TEST_F(ChimpQueryTest, PreyScoresByDistanceAndHowManyHuntItAlready) {
    split_at(kX - 1);
    live(CHIMP_DEER, kX - 2, kY, 0);  // as near as the deer below, first in row order, but across
                                      // the river
    const int32_t deer = live(CHIMP_DEER, kX + 2, kY, 0);
    const int32_t cow = live(CHIMP_COW, kX + 4, kY, 0);
    live(CHIMP_WOLF, kX, kY, 0);  // not prey; and, an animal of the wild, not for "any" either
    const int32_t peasant = live(CHIMP_PEASANT, kX + 1, kY, 1);
    EXPECT_EQ(chimp_table.find_prey_chimp(20, 0, kX, kY), deer);
    EXPECT_EQ(chimp_table.find_prey_chimp(20, 1, kX, kY), peasant) << "any chimp not ambient";
    // The hunted deer now scores 5 against the cow's 4 and loses.
    chimp_table[deer].hunted_by = 1;  // 2 + 3 > 4
    EXPECT_EQ(chimp_table.find_prey_chimp(20, 0, kX, kY), cow);
    // Range is held against the bare distance, not the score: the deer scores 5 here, yet at 2
    // tiles it is within a range of 3.
    EXPECT_EQ(chimp_table.find_prey_chimp(3, 0, kX, kY), deer) << "the cow is out of range";
    // Being inside a building and being in the strike state each rule the deer out alone, which is
    // why the first is undone before the second is set.
    chimp_table[deer].inside_building = 1;
    EXPECT_EQ(chimp_table.find_prey_chimp(3, 0, kX, kY), 0);
    chimp_table[deer].inside_building = 0;
    chimp_table[deer].ai_status = AI_STATUS_STRIKE;
    EXPECT_EQ(chimp_table.find_prey_chimp(3, 0, kX, kY), 0);
    EXPECT_EQ(chimp_table.find_prey_chimp(20, 0, 0, 0), 0) << "off the map";
}

TEST_F(ChimpQueryTest, EnemiesNearAreOfAnotherTeamAndNotAnimals) {
    // Indexed by player, with entry 0 for ownerless chimps. Players 1 and 3 share team 1, so an
    // enemy is decided by comparing teams, not player numbers.
    players.game_state.team_of_player = {0, 1, 2, 1, 4, 5, 6, 7, 8};
    const int32_t ally = live(CHIMP_SPEARMAN, kX + 1, kY, 3);
    live(CHIMP_DEER, kX + 1, kY + 1, 0);
    const int32_t far = live(CHIMP_SPEARMAN, kX + 6, kY, 2);
    const int32_t near = live(CHIMP_SPEARMAN, kX + 3, kY, 2);
    EXPECT_EQ(chimp_table.find_enemy_chimp_near(10, kX, kY, 1), near);
    EXPECT_EQ(chimp_table.find_enemy_chimp_near(10, kX, kY, 3), near) << "3 is on 1's team";
    // Seen from player 2 the roles turn round: player 3's spearman, one tile away, is the enemy,
    // and 2's own two spearmen are skipped.
    EXPECT_EQ(chimp_table.find_enemy_chimp_near(10, kX, kY, 2), ally);
    EXPECT_EQ(chimp_table.find_enemy_chimp_near(2, kX + 6, kY, 1), far);
    EXPECT_EQ(chimp_table.find_enemy_chimp_near(1, kX + 8, kY, 1), 0) << "out of range";
    chimp_table[near].hunted_by = 2;  // 3 + 6 against 6: the farther one scores better
    EXPECT_EQ(chimp_table.find_enemy_chimp_near(10, kX, kY, 1), far);
}

// More enemies in range than the scan judges at a time: the lowest score still wins wherever it
// lies among them, the last few included, and of equal scores the lowest row.
TEST_F(ChimpQueryTest, AmongManyEnemiesInRangeTheLowestScoreThenTheLowestRowWins) {
    players.game_state.team_of_player = {0, 1, 2, 1, 4, 5, 6, 7, 8};
    std::vector<int32_t> enemies;
    for (int32_t i = 0; i < 70; ++i) {
        // Two enemies stand 3 tiles off and the other 68 stand 8 off. Indices 40 and 66 put the
        // best score once in the middle of the crowd and once among its last few, where a scan
        // working in batches has a partial one left.
        const bool near = i == 40 || i == 66;
        enemies.push_back(live(CHIMP_SPEARMAN, near ? kX + 3 : kX + 8, kY + i % 3, 2));
    }
    EXPECT_EQ(chimp_table.find_enemy_chimp_near(10, kX, kY, 1), enemies[40]);
    chimp_table[enemies[40]].dying = 1;
    EXPECT_EQ(chimp_table.find_enemy_chimp_near(10, kX, kY, 1), enemies[66]) << "one of the last";
    chimp_table[enemies[66]].inside_building = 1;
    // The rows differ by up to two tiles in y, yet count as equally far at 8 tiles in x. Were the
    // two offsets added up, enemies[3] at 8 + 0 would beat enemies[1] at 8 + 1 in the last check
    // below.
    EXPECT_EQ(chimp_table.find_enemy_chimp_near(10, kX, kY, 1), enemies[0]) << "ties: lowest row";
    chimp_table[enemies[0]].hunted_by = 1;
    EXPECT_EQ(chimp_table.find_enemy_chimp_near(10, kX, kY, 1), enemies[1]);
}

// The searches scan sixteen rows a step where the processor allows, else a row at a time; both
// give the same answers. A crowd with rows in every state, tiles at the ends of their words on
// rows out of use, and a table whose last step is short: the rows of the last step count, and a
// row at or past the table's end never does.
TEST_F(ChimpQueryTest, TheSearchesByDistanceGiveOneAnswerWhateverTheScanStep) {
    players.game_state.team_of_player = {0, 1, 2, 1, 4, 5, 6, 7, 8};
    // A fixed seed repeats the same sequence of draws on each run, and a plain remainder avoids
    // the standard distributions, whose results differ between libraries.
    std::mt19937 rng(7);
    const auto pick = [&rng](int32_t n) { return int32_t(rng() % uint32_t(n)); };
    constexpr int16_t kTypes[] = {CHIMP_PEASANT, CHIMP_DEER,   CHIMP_COW,
                                  CHIMP_RABBIT,  CHIMP_ARCHER, CHIMP_WOLF};
    std::vector<int32_t> unused;
    for (int32_t i = 0; i < 600; ++i) {
        const int32_t row = live(kTypes[pick(6)], kX - 12 + pick(25), kY - 12 + pick(25), pick(5));
        Chimp& c = chimp_table[row];
        // Six of the eight draws give the chimp one special state; the other two leave it alive
        // and eligible. A hunted_by draw can also be 0, which changes nothing.
        switch (pick(8)) {
            case 0:
                c.dying = 1;
                break;
            case 1:
                c.inside_building = 1;
                break;
            case 2:
                c.ai_status = AI_STATUS_STRIKE;
                break;
            case 3:
                c.hunted_by = int16_t(pick(4));
                break;
            case 4:
                c.status = CHIMP_STATUS_CREATED;
                break;
            case 5:
                unused.push_back(row);
                break;
            default:
                break;
        }
    }
    // One enemy alone at the table's last row, one step short of a whole step of sixteen, and
    // one just past the end; the end is lowered by hand.
    const int32_t last = live(CHIMP_SPEARMAN, kX + 40, kY, 2);
    const int32_t past = live(CHIMP_SPEARMAN, kX + 40, kY + 5, 2);
    // The row at row_limit is itself outside the table, so last is the final row that counts and
    // past must never be found.
    chimp_table.row_limit = past;
    // Steps start at row 1, so a remainder of 15 would mean last closes a full step and the short
    // one goes untested. Were last row 601, 600 % 16 is 8 and the final step would hold nine rows.
    ASSERT_NE((last - 1) % 16, 15);
    // Rows out of use, their tile words whatever they last held; freed by hand once every row is
    // made, as the table hands out its lowest free row next.
    for (const int32_t row : unused) {
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_FREE;
        // The extreme values make a distance taken in 16 bits wrap round, so such a row could look
        // near. It has to be rejected by its status, whatever its tile says.
        c.tile_x = int16_t(pick(2) ? INT16_MIN : INT16_MAX);
        c.tile_y = int16_t(pick(2) ? INT16_MIN : kY);
    }

    struct Ask {
        int32_t range, x, y, player;
    };
    // The odd ranges aim at narrow arithmetic: 100000 does not fit a 16-bit word and would turn
    // into -31072 if cut down to one, finding nobody, while -1 must match nothing, not even a
    // chimp on the asking tile.
    const Ask asks[] = {{0, kX, kY, 1},     {1, kX + 3, kY - 2, 1},  {5, kX, kY, 2},
                        {20, kX, kY, 1},    {20, kX - 9, kY + 9, 4}, {100000, kX, kY, 3},
                        {-1, kX, kY, 1},    {2, kX + 40, kY, 1},     {1, kX + 40, kY + 6, 1},
                        {3, kX + 38, kY, 0}};
    for (const Ask& a : asks) {
        SCOPED_TRACE(testing::Message() << "range " << a.range << " at " << a.x << "," << a.y
                                        << " for player " << a.player);
        // The row-at-a-time answers are taken first as the reference; the same three questions are
        // then repeated with wide scans allowed.
        allow_wide_chimp_scans(false);
        const int32_t enemy = chimp_table.find_enemy_chimp_near(a.range, a.x, a.y, a.player);
        const int32_t prey = chimp_table.find_prey_chimp(a.range, 0, a.x, a.y);
        const int32_t any = chimp_table.find_prey_chimp(a.range, 1, a.x, a.y);
        allow_wide_chimp_scans(true);
        EXPECT_EQ(chimp_table.find_enemy_chimp_near(a.range, a.x, a.y, a.player), enemy);
        EXPECT_EQ(chimp_table.find_prey_chimp(a.range, 0, a.x, a.y), prey);
        EXPECT_EQ(chimp_table.find_prey_chimp(a.range, 1, a.x, a.y), any);
        if (a.range < 0) {
            EXPECT_EQ(enemy, 0);
        }
        if (a.range == 100000) {
            EXPECT_NE(enemy, 0);
        }
    }
    // Agreement alone would not show a mistake shared by both scans, so the two answers at the
    // table's end are also pinned to known rows. The second asks one tile from past, which would
    // be in range if it counted; last is 6 tiles away.
    for (const bool wide : {false, true}) {
        allow_wide_chimp_scans(wide);
        EXPECT_EQ(chimp_table.find_enemy_chimp_near(2, kX + 40, kY, 1), last) << wide;
        EXPECT_EQ(chimp_table.find_enemy_chimp_near(1, kX + 40, kY + 6, 1), 0) << wide;
    }
    // The switch is left on for the tests that run after this one.
    allow_wide_chimp_scans(true);
}

TEST_F(ChimpQueryTest, AHuntStartsOnlyForAFreeHunterAndALivePrey) {
    const int32_t wolf = live(CHIMP_WOLF, kX, kY, 0);
    const int32_t deer = live(CHIMP_DEER, kX + 4, kY, 0);
    // Prey 0 is the searches' answer for nobody, so a failed search can be passed straight in and
    // starts no hunt.
    EXPECT_EQ(chimp_table.start_hunting_chimp(wolf, 0), 0);
    ASSERT_EQ(chimp_table.start_hunting_chimp(wolf, deer), 1);
    const Chimp& w = chimp_table[wolf];
    EXPECT_EQ(w.prey, deer);
    EXPECT_EQ(w.target_chimp, deer);
    EXPECT_EQ(w.target_serial, chimp_table[deer].serial);
    EXPECT_EQ(w.ai_status, AI_STATUS_CHASE_PREY);
    EXPECT_EQ(chimp_table[deer].hunted_by, 1);
    // A refused call must leave hunted_by alone. Counting the same wolf twice would add another 3
    // to the deer's score and drive other hunters off it.
    EXPECT_EQ(chimp_table.start_hunting_chimp(wolf, deer), 0) << "already chasing";
    EXPECT_EQ(chimp_table[deer].hunted_by, 1);
}

TEST_F(ChimpQueryTest, TheNearestIdleCowOfThePlayer) {
    // The two nearest cows are decoys, one in state 3 and one owned by player 2. That leaves cows
    // at 5 and 3 tiles, and asking again from the farther one's own tile turns the order round.
    const int32_t busy = live(CHIMP_COW, kX + 1, kY, 1);
    chimp_table[busy].ai_status = 3;
    live(CHIMP_COW, kX + 2, kY, 2);
    const int32_t far = live(CHIMP_COW, kX + 5, kY, 1);
    const int32_t near = live(CHIMP_COW, kX - 3, kY, 1);
    EXPECT_EQ(chimp_table.find_nearest_idle_cow(1, kX, kY), near);
    EXPECT_EQ(chimp_table.find_nearest_idle_cow(1, kX + 5, kY), far);
}

TEST_F(ChimpQueryTest, CowTimersDrawOncePerCowAndLeaveTheScratchRowAlone) {
    const int32_t first = live(CHIMP_COW, kX, kY, 1);
    // Row 0 holds the path finder's copy of a routed cow.
    chimp_table[0] = chimp_table[first];
    chimp_table[0].crew = -1;
    const int32_t second = live(CHIMP_COW, kX + 1, kY, 1);
    live(CHIMP_COW, kX + 2, kY, 2);
    // A copy of the generator predicts the draws without moving the real one. Each cow takes the
    // current value modulo 300 and then advances, in row order. Had row 0 been included, it would
    // have taken a, and the first cow b.
    RandomTable expected = random_table;
    const int32_t a = expected.secondary_value % 300;
    expected.next_secondary();
    const int32_t b = expected.secondary_value % 300;
    expected.next_secondary();
    chimp_table.randomize_cow_timers(1);
    EXPECT_EQ(chimp_table[0].crew, -1);
    EXPECT_EQ(chimp_table[first].crew, a);
    EXPECT_EQ(chimp_table[second].crew, b);
    EXPECT_EQ(random_table.secondary_cursor, expected.secondary_cursor) << "two draws";
}

TEST_F(ChimpQueryTest, ScreenPickModesTakeTheFirstMatchingRow) {
    net_session.local_slot = 1;
    players.game_state.team_of_player = {0, 1, 2, 1, 4, 5, 6, 7, 8};
    // Creation order fixes the answers below, since the first row that fits wins. The bear comes
    // before all others on the same tile and is still never picked.
    const int32_t bear = live(CHIMP_BEAR, kX, kY, 0);
    const int32_t deer = live(CHIMP_DEER, kX, kY, 0);
    const int32_t ally = live(CHIMP_ARCHER, kX, kY, 3);
    const int32_t peasant = live(CHIMP_PEASANT, kX, kY, 1);
    const int32_t catapult = live(CHIMP_CATAPULT, kX, kY, 1);
    const int32_t ladderman = live(CHIMP_LADDERMAN, kX, kY, 1);
    const int32_t enemy = live(CHIMP_SPEARMAN, kX, kY, 2);
    const int32_t archer = live(CHIMP_ARCHER, kX + 1, kY + 1, 1);
    const int32_t tower = live(CHIMP_SIEGE_TOWER, kX, kY, 1);
    chimp_table[tower].ai_status = 9;  // docked
    for (const int32_t r : {ally, catapult, ladderman, enemy, archer, tower})
        chimp_table[r].fighter = 1;
    // The leading 1 asks by map tile; the rectangle further down uses 0 there and gives screen
    // edges instead. The archer stands one tile away and so stays out of the tile picks.
    const ChimpPickArea tile{1, kX, kY, 0, 0, 0, 0, 0};
    struct Case {
        int32_t mode, picked;
    };
    for (const Case c :
         {Case{PICK_ANY, deer}, Case{PICK_OTHER_TEAM, deer}, Case{PICK_OWN_SIEGE_ENGINE, catapult},
          Case{PICK_OWN, peasant}, Case{PICK_OWNED_FIGHTER, ally}, Case{PICK_OWN_FIGHTER, catapult},
          Case{PICK_OWN_LADDERMAN, ladderman}})
        EXPECT_EQ(chimp_table.find_chimp_in_screen_rect(c.mode, tile), c.picked) << c.mode;
    ChimpPickArea no_deer = tile;
    no_deer.exclude_deer = 1;
    EXPECT_EQ(chimp_table.find_chimp_in_screen_rect(PICK_ANY, no_deer), ally);
    EXPECT_EQ(chimp_table.find_chimp_in_screen_rect(PICK_OTHER_TEAM, no_deer), enemy);
    // The drag rectangle meets the pick box drawn at the chimp's screen place.
    for (int32_t row = 1; row <= tower; ++row)
        chimp_table[row].screen_x = -100;
    // Its box starts at 300 - 8 = 292 and 200 - 30 = 170 and is 16 by 30, so it ends at 308 and
    // 200. A rectangle whose right edge is 292 touches it, one whose left edge is 308 does not:
    // the near edge belongs to the box, the far edge does not.
    Chimp& a = chimp_table[archer];
    a.screen_x = 300;
    a.screen_y = 200;
    a.box_x = -8;
    a.box_y = -30;
    a.box_width = 16;
    a.box_height = 30;
    struct Rect {
        int32_t left, top, right, bottom, picked;
    };
    for (const Rect r : {Rect{280, 150, 292, 171, archer}, Rect{308, 199, 330, 230, 0},
                         Rect{250, 100, 291, 169, 0}, Rect{295, 180, 296, 181, archer}}) {
        const ChimpPickArea box{0, 0, 0, r.left, r.top, r.right, r.bottom, 0};
        EXPECT_EQ(chimp_table.find_chimp_in_screen_rect(PICK_ANY, box), r.picked) << r.left;
    }
    (void)bear;
}

TEST_F(ChimpQueryTest, MassKillsFellOnlyTheirChimps) {
    const int32_t deer = live(CHIMP_DEER, kX, kY, 0);
    const int32_t crow = live(CHIMP_CROW, kX + 1, kY, 0);
    const int32_t owned_cow = live(CHIMP_COW, kX + 2, kY, 1);
    const int32_t docked = live(CHIMP_SIEGE_TOWER, kX + 3, kY, 2);
    chimp_table[docked].ai_status = 9;
    const int32_t rolling = live(CHIMP_SIEGE_TOWER, kX + 4, kY, 2);
    // A felled chimp shows all three marks together; the frame number is reset so that its new
    // animation starts from the beginning.
    const auto fallen = [](int32_t row) {
        const Chimp& c = chimp_table[row];
        return c.dying == 1 && c.ai_status == AI_STATUS_KILLED && c.anim_frame_no == 0;
    };
    // The kills run one after another on the same chimps, from the narrowest to the widest, so the
    // crow can be seen to survive the first and fall to the second.
    net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
    chimp_table.kill_wild_animals();
    EXPECT_FALSE(fallen(deer)) << "the set-up preview keeps its animals";
    net_session.net_mode = NET_MODE_SINGLE;
    chimp_table.kill_wild_animals();
    EXPECT_TRUE(fallen(deer));
    EXPECT_FALSE(fallen(crow)) << "not a wild animal";
    chimp_table.kill_all_ownerless_animals();
    EXPECT_TRUE(fallen(crow));
    EXPECT_FALSE(fallen(owned_cow));
    // State 9 tells a docked tower from a rolling one; both belong to player 2, so the owner alone
    // would fell both.
    chimp_table.collapse_docked_siege_towers(2);
    EXPECT_TRUE(fallen(docked));
    EXPECT_FALSE(fallen(rolling));
}

TEST_F(ChimpQueryTest, ChimpsCutOffFromHomeDieButSoldiersStand) {
    split_at(kX + 5);
    // Home is the tile held in this key structure slot. The river at kX + 5 leaves it on the near
    // bank, and the chimps at kX + 8 are cut off.
    KeyStructureSlot& home = players[1].key_structures[8];
    home.tile = map().tile(kX, kY);
    const int32_t at_home = live(CHIMP_PEASANT, kX + 1, kY, 1);
    const int32_t cut_off = live(CHIMP_WOODCUTTER, kX + 8, kY, 1);
    const int32_t soldier = live(CHIMP_SPEARMAN, kX + 8, kY + 1, 1);
    chimp_table[soldier].fighter = 1;
    const int32_t stranger = live(CHIMP_WOODCUTTER, kX + 8, kY + 2, 2);
    chimp_table.kill_cut_off_chimps(1);
    EXPECT_EQ(chimp_table[at_home].dying, 0);
    EXPECT_EQ(chimp_table[cut_off].dying, 1);
    EXPECT_EQ(chimp_table[cut_off].ai_status, AI_STATUS_DEAD);
    EXPECT_EQ(chimp_table[soldier].dying, 0);
    EXPECT_EQ(chimp_table[stranger].dying, 0);
}

// The engine is created on the tower the way a placement creates it, so the tower learns which
// engine it carries from the creation itself.
TEST_F(ChimpQueryTest, ATowerMansTheEngineStandingOnIt) {
    for (const int32_t type : {CHIMP_BALLISTA, CHIMP_MANGONEL}) {
        if (type == CHIMP_MANGONEL) {
            // The framework sets the fixture up once per test, not once per loop pass, so the
            // second engine type renews it by hand. Otherwise the ballistas of the first pass
            // would still be standing there.
            TearDown();
            SetUp();
        }
        structure_table.construct();
        const int32_t tower = 5;
        structure_table[tower].state = STRUCT_STATE_FINISHED;
        structure_table[tower].type = STRUCT_TOWER2;
        const int32_t other = type == CHIMP_BALLISTA ? CHIMP_MANGONEL : CHIMP_BALLISTA;
        // The tower has to be on the map before any engine is made, because creation reads the
        // tile under the new chimp to set the tower's chimp_flag.
        world_map.structure_layer[size_t(map().tile(kX + 1, kY))] = int16_t(tower);
        world_map.structure_layer[size_t(map().tile(kX + 1, kY + 1))] = int16_t(tower);
        const int32_t below = live(type, kX, kY, 1);
        const int32_t engine = live(type, kX + 1, kY, 1);
        EXPECT_EQ(structure_table[tower].chimp_flag, type == CHIMP_BALLISTA ? 2 : 1);
        const int32_t stray = live(other, kX + 1, kY + 1, 1);
        // The stray was created on the tower too, so the flag is written again to name the engine
        // under test: 2 for a ballista, 1 for a mangonel.
        structure_table[tower].chimp_flag = type == CHIMP_BALLISTA ? 2 : 1;
        chimp_table.man_tower_engine(tower);
        EXPECT_EQ(chimp_table[below].ai_status, 0) << "not on the tower";
        EXPECT_EQ(chimp_table[stray].ai_status, 0) << "the tower holds the other engine";
        EXPECT_EQ(chimp_table[engine].ai_status, 9) << type;
    }
}

TEST_F(ChimpQueryTest, AttacksArePostponedForTheComputerSlotsOnly) {
    // A player id in a slot marks it as taken by a person, so only player 1 keeps the countdown of
    // 50.
    net_session.slot_player_ids[1] = 7;
    for (int32_t p = 1; p < kPlayerRows; ++p)
        players[p].invasion_countdown = 50;
    chimp_table.postpone_ai_attack_timers();
    EXPECT_EQ(players[1].invasion_countdown, 50);
    for (int32_t p = 2; p < kPlayerRows; ++p)
        EXPECT_EQ(players[p].invasion_countdown, 100000);
}

}  // namespace
