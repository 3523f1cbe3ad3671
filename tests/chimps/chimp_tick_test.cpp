// The chimp tick: the status passes in order, the behaviour routines called through their table,
// the per-tick counts, the dying rule, melee engagement, facing and posture, and the distance rule.
#include <gtest/gtest.h>

#include "ai/siege_ai.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "behaviours/behaviour_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "structures/structure_table.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/world_map.h"

namespace {

using ChimpTickTest = ChimpTest;

// One behaviour call as the recorder saw it. The defaulted comparison lets a test check a whole
// vector of calls at once, so a missing, extra or reordered call fails as well as a wrong value.
struct Call {
    int32_t row, status, attacked_by;
    bool operator==(const Call&) const = default;
};
// Shared by the tests that install record_call and kept between them, so each test clears it just
// before the tick it measures.
std::vector<Call> calls;

// Behaviour routines take no arguments, so this one finds its chimp through current_chimp, as the
// tick leaves it at the call. It copies the fields at that moment; later changes to the row do not
// alter the record.
void record_call() {
    const Chimp& c = chimp_table[current_chimp];
    calls.push_back({current_chimp, c.status, c.attacked_by});
}

// Four rows start the tick in different states, and the recorded calls show which of them reached
// a behaviour routine, and in what order. Only the peasant and archer entries of the table are
// replaced.
TEST_F(ChimpTickTest, StatusPassesRunInOrderAndBehavioursComeFromTheTable) {
    chimp_behaviour_table[CHIMP_PEASANT] = record_call;
    chimp_behaviour_table[CHIMP_ARCHER] = record_call;
    calls.clear();
    const int32_t fresh = place(CHIMP_PEASANT, kX, kY);
    const int32_t delayed = place(CHIMP_PEASANT, kX + 1, kY);
    const int32_t waiting = place(CHIMP_COW, kX + 2, kY);
    const int32_t doomed = place(CHIMP_PEASANT, kX + 3, kY);
    chimp_table[delayed].status = CHIMP_STATUS_DELAYED;
    chimp_table[waiting].status = CHIMP_STATUS_WAITING;
    // The row is still a cow here, and the cow entry does not record. Its appearance in the calls
    // therefore proves that the change to archer comes before the behaviours in the same tick.
    chimp_table[waiting].new_type = CHIMP_ARCHER;
    chimp_table[doomed].status = CHIMP_STATUS_REMOVE;
    tick();
    EXPECT_EQ(calls, (std::vector<Call>{{fresh, 2, 0}, {waiting, 2, 0}}));
    EXPECT_EQ(chimp_table[waiting].type, CHIMP_ARCHER);
    // A delayed row only moves on to created in this tick and gets no behaviour call; its first
    // call comes in the next tick, already with status 2.
    EXPECT_EQ(chimp_table[delayed].status, CHIMP_STATUS_CREATED);
    EXPECT_EQ(chimp_table[doomed].status, CHIMP_STATUS_FREE);
    // Both figures still include the row that this same tick freed: row_limit reaches past it and
    // live_count is 4, not 3.
    EXPECT_EQ(chimp_table.row_limit, doomed + 1);
    EXPECT_EQ(chimp_table.live_count, 4);
    calls.clear();
    // Starting from zero makes the 3 expected below the work of this one tick: fresh, delayed and
    // waiting, without the freed row.
    players[1].total_chimps = 0;
    tick();
    EXPECT_EQ(calls, (std::vector<Call>{{fresh, 2, 0}, {delayed, 2, 0}, {waiting, 2, 0}}));
    EXPECT_EQ(chimp_table.row_limit, waiting + 1);  // the freed row no longer counts
    EXPECT_EQ(players[1].total_chimps, 3);
}

TEST_F(ChimpTickTest, BlowsAreCountedBeforeAnyBehaviourRuns) {
    // Only the peasant's routine records, so the maceman adds no call and exactly one is expected.
    chimp_behaviour_table[CHIMP_PEASANT] = record_call;
    const int32_t victim = place(CHIMP_PEASANT, kX, kY);
    const int32_t striker = place(CHIMP_MACEMAN, kX + 1, kY, 2);
    tick();
    // The strike is set up by hand after a first tick. A strike needs both the status and the
    // victim's row in fight_target.
    chimp_table[striker].ai_status = AI_STATUS_STRIKE;
    chimp_table[striker].fight_target = int16_t(victim);
    calls.clear();
    tick();
    ASSERT_EQ(calls.size(), 1u);
    // The value was copied while the victim's own routine ran, so a 1 here means the blow had been
    // counted earlier in the same tick.
    EXPECT_EQ(calls[0].attacked_by, 1);
    EXPECT_EQ(chimp_table[striker].attacked_by, 1);  // the victim does not strike back
}

// A first blow on a chimp that is no animal is counted for the music and the advisor; a second
// striker on the same victim, or a blow on an animal, is not.
TEST_F(ChimpTickTest, AFirstBlowOnAPersonIsCountedOnce) {
    // Strikers 0 and 1 both hit the peasant and striker 2 hits the cow. Of these three blows,
    // attacked_by on the peasant takes two, while chimps_attacked rises by just one.
    const int32_t victim = place(CHIMP_PEASANT, kX, kY);
    const int32_t cow = place(CHIMP_COW, kX, kY + 3);
    const int32_t strikers[] = {place(CHIMP_MACEMAN, kX + 1, kY, 2),
                                place(CHIMP_MACEMAN, kX - 1, kY, 2),
                                place(CHIMP_MACEMAN, kX + 1, kY + 3, 2)};
    tick();
    const int32_t targets[] = {victim, victim, cow};
    for (int32_t i = 0; i < 3; ++i) {
        chimp_table[strikers[i]].ai_status = AI_STATUS_STRIKE;
        chimp_table[strikers[i]].fight_target = int16_t(targets[i]);
    }
    // Cleared after the setup tick, so that the total holds only what the measured tick adds.
    game_session.chimps_attacked = 0;
    tick();
    EXPECT_EQ(chimp_table[victim].attacked_by, 2);
    EXPECT_EQ(game_session.chimps_attacked, 1);
}

// A bounce runs while the map view's bounce word is set and ends after 13 ticks.
TEST_F(ChimpTickTest, TheBounceFollowsTheMapView) {
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    Chimp& c = chimp_table[row];
    tick();
    EXPECT_EQ(chimp_table.bounce_counter, 0) << "no bounce word";
    world_map.view_bounce = 1;
    tick();
    EXPECT_EQ(chimp_table.bounce_counter, 1);
    // The chimp's own bounce is started by hand. The 20 is a mark to fall below: lowest can drop
    // under it only if some tick writes a smaller bounce.
    c.bounce_start = 1;
    c.bounce = 20;
    int32_t lowest = c.bounce;
    // The limit of 14 is one more than the 13 ticks a bounce lasts, so a bounce that never ended
    // would fail the check on bounce_start instead of looping for ever.
    for (int32_t t = 0; t < 14 && c.bounce_start; ++t) {
        tick();
        lowest = std::min<int32_t>(lowest, c.bounce);
    }
    EXPECT_LT(lowest, 20);
    EXPECT_EQ(c.bounce_start, 0) << "the bounce ends";
    world_map.view_bounce = 0;
    tick();
    EXPECT_EQ(chimp_table.bounce_counter, 0);
}

// The dying flag turns an ordinary status into AI_STATUS_DYING within one tick. Status 113 and a
// chimp already dead are left alone, as are the two burning types, and without the flag nothing
// changes.
TEST_F(ChimpTickTest, TheDyingRuleForcesTheStandardDeath) {
    struct Case {
        int32_t type, ai_status, dying, after;
    };
    const Case cases[] = {
        {CHIMP_PEASANT, 5, 1, AI_STATUS_DYING},
        {CHIMP_PEASANT, 118, 1, AI_STATUS_DYING},
        {CHIMP_PEASANT, 113, 1, 113},
        {CHIMP_PEASANT, AI_STATUS_DEAD, 1, AI_STATUS_DEAD},
        {CHIMP_BURNING_MAN, 5, 1, 5},
        {CHIMP_ANIMAL_BURNING_SMALL, 7, 1, 7},
        {CHIMP_PEASANT, 5, 0, 5},
    };
    // Each case gets a row of its own, removed at the end of the pass, so no earlier chimp shares
    // the tile with the next one.
    for (const Case& k : cases) {
        const int32_t row = place(k.type, kX, kY);
        chimp_table[row].ai_status = int16_t(k.ai_status);
        chimp_table[row].dying = int16_t(k.dying);
        chimp_table[row].anim_frame_no = 50;
        tick();
        EXPECT_EQ(chimp_table[row].ai_status, k.after) << k.type << " in " << k.ai_status;
        chimp_table.remove_chimp(row);
    }
}

TEST_F(ChimpTickTest, AWorkerWhoseWorkplaceIsGoneTurnsPeasantAtATileCentre) {
    const int32_t worker = place(CHIMP_WOODCUTTER, kX, kY);
    const int32_t idle = place(CHIMP_WOODCUTTER, kX, kY + 2);  // no workplace, nothing to lose
    tick();
    // An assertion, because the rest of the test means nothing unless the worker is really
    // walking.
    ASSERT_EQ(chimp_table.chimp_move_to(worker, kX + 4, kY, 0), 1);
    tick(3);  // between two centres
    // The link to a workplace is a row number plus a serial. Row 5 does not carry serial 9, so the
    // workplace counts as gone, while the other woodcutter has no link to lose.
    chimp_table[worker].work_structure = 5;
    chimp_table[worker].work_serial = 9;  // no structure row carries it
    tick();
    EXPECT_EQ(chimp_table[worker].status, CHIMP_STATUS_ALIVE);
    EXPECT_EQ(chimp_table[worker].route_length, 0);  // stopped; it finishes its step
    // The worker keeps its status until its step is finished, and only at the tile centre does it
    // become waiting. The limit of 60 ticks turns a worker that never arrives into a failed check
    // rather than an endless loop.
    for (int32_t i = 0; i < 60 && chimp_table[worker].status == CHIMP_STATUS_ALIVE; ++i)
        tick();
    EXPECT_EQ(chimp_table[worker].status, CHIMP_STATUS_WAITING);
    EXPECT_EQ(chimp_table[worker].sub_step, kAtTileCentre);
    EXPECT_EQ(chimp_table[worker].work_structure, 0);
    // Becoming waiting and changing type take separate ticks: the worker is still to be converted
    // after the loop, and this tick makes it a living peasant.
    tick();
    EXPECT_EQ(chimp_table[worker].type, CHIMP_PEASANT);
    EXPECT_EQ(chimp_table[worker].status, CHIMP_STATUS_ALIVE);
    EXPECT_EQ(chimp_table[idle].type, CHIMP_WOODCUTTER);
}

TEST_F(ChimpTickTest, WorkersOfAWorkplaceSwitchedOffTurnPeasantInFullLight) {
    constexpr int32_t kClosed = 5, kOpen = 6;
    const int32_t worker = place(CHIMP_WOODCUTTER, kX, kY);
    const int32_t other = place(CHIMP_WOODCUTTER, kX, kY + 2);
    // Each worker and its shop get the same serial, 105 for the closed one and 106 for the open
    // one. Without the match the workplace would count as gone, and the switch would not be what
    // is tested.
    for (const auto& [row, shop] : {std::pair{worker, kClosed}, std::pair{other, kOpen}}) {
        structure_table[shop].serial = 100 + shop;
        chimp_table[row].work_structure = int16_t(shop);
        chimp_table[row].work_serial = 100 + shop;
        chimp_table[row].shade = 20;
    }
    tick();
    EXPECT_EQ(chimp_table[worker].status, CHIMP_STATUS_ALIVE) << "at work while it is open";
    // The structure and its serial stay in place; the switch alone releases the worker. It stands
    // still, so it becomes waiting in this very tick, and its shade drops from 20 to 0 while the
    // other keeps 20.
    structure_table[kClosed].switched_off = 1;
    tick();
    EXPECT_EQ(chimp_table[worker].status, CHIMP_STATUS_WAITING);
    EXPECT_EQ(chimp_table[worker].new_type, CHIMP_PEASANT);
    EXPECT_EQ(chimp_table[worker].shade, 0);
    EXPECT_EQ(chimp_table[other].status, CHIMP_STATUS_ALIVE);
    EXPECT_EQ(chimp_table[other].shade, 20);
}

TEST_F(ChimpTickTest, AComputerLordsMenLearnWhomHeAttacks) {
    net_session.slot_player_ids[1] = 101;  // a human
    net_session.slot_player_ids[2] = kNoPlayerId;
    net_session.computer_slots[2] = 1;
    players[1].ai_target_player = 4;  // left over: a human's men take no target
    players[2].ai_target_player = 3;
    const int32_t human = place(CHIMP_SPEARMAN, kX, kY, 1);
    const int32_t lords = place(CHIMP_SPEARMAN, kX + 4, kY, 2);
    // Seeded with 7 so that the 0 expected below proves the tick clears the field for a human's
    // men, rather than leaving it untouched.
    chimp_table[human].ai_target_player = 7;
    tick();
    EXPECT_EQ(chimp_table[human].ai_target_player, 0);
    EXPECT_EQ(chimp_table[lords].ai_target_player, 3);
    // The target is taken over again on later ticks, not just once, so a lord's 0 reaches his men
    // on the next one.
    players[2].ai_target_player = 0;  // the lord calls his attack off
    tick();
    EXPECT_EQ(chimp_table[lords].ai_target_player, 0);
}

TEST_F(ChimpTickTest, AChimpOnUnreachableGroundDiesAfterItsFirstThousandTicks) {
    const int32_t old_one = place(CHIMP_PEASANT, kX, kY);
    const int32_t young = place(CHIMP_PEASANT, kX + 1, kY);
    const int32_t lord = place(CHIMP_LORD, kX + 2, kY);
    // Dated back a thousand ticks, the old peasant and the lord are past the age limit at once,
    // while the young one stays well under it through the 200 ticks run below.
    chimp_table[old_one].created_tick = -1000;
    chimp_table[lord].created_tick = -1000;
    // The lord's work position is where he is put when his ground is unreachable, so it must lie
    // outside the three tiles whose region is cleared.
    chimp_table[lord].work_x = kX + 5;
    chimp_table[lord].work_y = kY;
    for (int32_t x = kX; x <= kX + 2; ++x)
        world_map.region_layer[size_t(map_rows.tile_index(x, kY))] = 0;
    tick(200);  // long enough for the random sixteenth to reach every row
    EXPECT_EQ(chimp_table[old_one].ai_status, AI_STATUS_DEAD);
    EXPECT_EQ(chimp_table[young].ai_status, 0);
    EXPECT_EQ(chimp_table[lord].tile_x, kX + 5);  // the lord goes home instead
    EXPECT_EQ(chimp_table[lord].ai_status, 1);
}

TEST_F(ChimpTickTest, EnemiesSideBySideEngageInMelee) {
    // Every player gets a team of his own, which makes players 1 and 2 enemies.
    players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const int32_t a = place(CHIMP_MACEMAN, kX, kY, 1);
    const int32_t b = place(CHIMP_SPEARMAN, kX + 1, kY + 1, 2);
    const int32_t friend_ = place(CHIMP_SPEARMAN, kX - 3, kY, 1);
    tick(2);
    EXPECT_EQ(chimp_table[a].fight_target, b);
    EXPECT_EQ(chimp_table[a].fight_target_serial, chimp_table[b].serial);
    EXPECT_EQ(chimp_table[b].fight_target, a);  // it answers the attacker
    EXPECT_EQ(chimp_table[a].ai_status, AI_STATUS_STRIKE);
    // Facings count clockwise from 0 at north, so the spearman one tile east and one south lies at
    // 3, south-east.
    EXPECT_EQ(chimp_table[a].strike_facing, 3);
    EXPECT_EQ(chimp_table[friend_].fight_target, 0);
    // Out of reach the engagement ends.
    chimp_table.put_chimp_on_tile(b, kX + 6, kY, 8);
    // One tick is enough to drop a target six tiles away; 0 in fight_target means none.
    tick();
    EXPECT_EQ(chimp_table[a].fight_target, 0);
}

TEST_F(ChimpTickTest, TurningTakesOneStepTheShorterWayRound) {
    struct Case {
        int32_t facing, dx, dy, turned, facing_after;
    };
    // In the second case south-west is 5: five steps clockwise from 0 but three back, so the turn
    // goes to 7. In the fourth, north-east is 1, two steps clockwise from 7, and the first step
    // wraps to 0.
    const Case cases[] = {
        {0, 0, 3, 1, 1},   // exactly opposite: clockwise
        {0, -3, 3, 1, 7},  // south-west: back through north-west
        {2, 3, 0, 0, 2},   // already facing it
        {7, 3, -3, 1, 0},  // wraps past north
        {0, 0, 0, 0, 0},   // the same tile gives no direction
    };
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    for (const Case& k : cases) {
        chimp_table[row].facing = int16_t(k.facing);
        EXPECT_EQ(chimp_table.turn_chimp_toward_tile(row, kX + k.dx, kY + k.dy), k.turned);
        EXPECT_EQ(chimp_table[row].facing, k.facing_after)
            << k.facing << " toward " << k.dx << "," << k.dy;
        if (k.turned) {
            EXPECT_EQ(chimp_table[row].draw_facing, k.facing_after);
        }
    }
    // With the view turned by 2, the chimp turns from 0 to 1 toward the east, and the drawn facing
    // is 1 - 2 + 8 = 7.
    world_map.view_rotation = 2;
    chimp_table[row].facing = 0;
    chimp_table.turn_chimp_toward_tile(row, kX + 3, kY);
    EXPECT_EQ(chimp_table[row].draw_facing, 7);
    // A chimp on the same tile gives no direction, and row 0 stands for no chimp; both return 0.
    const int32_t other = place(CHIMP_PEASANT, kX, kY);
    EXPECT_EQ(chimp_table.turn_chimp_toward_chimp(row, other), 0);
    EXPECT_EQ(chimp_table.turn_chimp_toward_chimp(row, 0), 0);
}

// North is 0, so one less wraps round to 7 for the knight, while the spearman gets the plain 2 for
// east. The last check concerns facing, a separate field from strike_facing.
TEST_F(ChimpTickTest, StrikesFaceTheTargetAndAKnightTurnsOneLess) {
    const int32_t knight = place(CHIMP_KNIGHT, kX, kY), foot = place(CHIMP_SPEARMAN, kX, kY);
    const int32_t north = place(CHIMP_PEASANT, kX, kY - 2), east = place(CHIMP_PEASANT, kX + 2, kY);
    chimp_table.set_strike_facing(knight, north);
    chimp_table.set_strike_facing(foot, east);
    EXPECT_EQ(chimp_table[knight].strike_facing, 7);
    EXPECT_EQ(chimp_table[foot].strike_facing, 2);
    chimp_table.face_chimp(foot, north);
    EXPECT_EQ(chimp_table[foot].facing, 0);
}

// The drawn facing follows the view's turn: the chimp's own facing, or the target's while it
// strikes, or, while a routine fixes it, the direction toward the viewer in every turn.
TEST_F(ChimpTickTest, TheDrawnFacingIsTheChimpsTheStrikesOrTowardTheViewer) {
    // An empty routine keeps the peasant's behaviour from changing the facing and status that the
    // loop sets.
    chimp_behaviour_table[CHIMP_PEASANT] = [] {};
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    Chimp& c = chimp_table[row];
    c.facing = 6;
    c.strike_facing = 1;
    struct Case {
        int16_t fixed, state;
        int32_t shown;  // the facing shown at rotation 0
    };
    for (const Case k : {Case{0, 0, 6}, Case{0, AI_STATUS_STRIKE, 1}, Case{1, 0, 3},
                         Case{1, AI_STATUS_STRIKE, 3}}) {
        for (const int32_t rotation : {0, 2, 4, 6}) {
            world_map.set_view_rotation(rotation);
            c.fixed_facing = k.fixed;
            c.ai_status = k.state;
            tick();
            // Striking at 1 with the view at 4 gives (1 - 4 + 8) % 8 = 5. The 8 is added first
            // because % keeps the sign of a negative left side. A fixed facing skips the sum and
            // stays 3 in every rotation.
            const int32_t expected = k.fixed ? k.shown : (k.shown - rotation + 8) % 8;
            EXPECT_EQ(c.draw_facing, expected) << k.fixed << " " << k.state << " " << rotation;
        }
    }
}

// The return value tells whether an animation was asked for. Standing up a chimp that is not
// seated, or seating one that is, returns 0.
TEST_F(ChimpTickTest, SittingAndStandingAskForTheirAnimationOnlyWhenItChangesSomething) {
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    Chimp& c = chimp_table[row];
    EXPECT_EQ(chimp_table.order_chimp_stand(row), 0);
    EXPECT_EQ(chimp_table.order_chimp_sit(row), 1);
    EXPECT_EQ(c.idle_anim, 101);
    c.seated = 1;
    // A frame other than 0, so the check at the end shows that the order to stand restarts the
    // animation.
    c.anim_frame_no = 9;
    EXPECT_EQ(chimp_table.order_chimp_sit(row), 0);
    EXPECT_EQ(chimp_table.order_chimp_stand(row), 1);
    EXPECT_EQ(c.idle_anim, 100);
    EXPECT_EQ(c.anim_frame_no, 0);
}

// Distances along an axis are exact and signs do not matter, as (9, 7) and (-9, 7) agree. Others
// are integer approximations: (40, 30) gives 49 where the true length is 50.
TEST(ChimpDistance, DividesInTheOrderWritten) {
    struct Case {
        int32_t dx, dy, distance;
    };
    // (5, 4) and (9, 7) come out one higher when the product is divided whole.
    const Case cases[] = {{0, 0, 0}, {10, 0, 10}, {0, -7, 7},  {10, 10, 14},
                          {5, 4, 5}, {9, 7, 10},  {-9, 7, 10}, {40, 30, 49}};
    for (const Case& k : cases)
        EXPECT_EQ(chimp_distance(k.dx, k.dy), k.distance) << k.dx << "," << k.dy;
}

// A 32-bit word of the computer lords' part of a player record.
int32_t lord_word(int32_t player, int32_t word) {
    // The word number counts from the start of the record in steps of four bytes, so word 3129 is
    // read at byte 12516. Copying the bytes avoids reading the record through a pointer of another
    // type. Nothing checks the range: the word must lie inside the record.
    int32_t v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&players[player]) + size_t(word) * 4, 4);
    return v;
}

TEST_F(ChimpTickTest, FightersAreCountedByTheRoleTheirLordGave) {
    struct Case {
        int32_t type, role;
        std::vector<int32_t> words;  // the words that count it once
    };
    // An empty list means that none of the six watched words may count the chimp. A maceman in
    // role 13 and an engineer in role 10 share word 3132 but have separate second words.
    const Case cases[] = {
        {CHIMP_ARCHER, 0, {3129}},
        {CHIMP_ARCHER, 4, {3130}},
        {CHIMP_MACEMAN, 13, {2797, 3132}},
        {CHIMP_ENGINEER, 10, {2794, 3132}},
        {CHIMP_ENGINEER, 0, {}},  // engineers count only in their siege role
        {CHIMP_MACEMAN, 21, {3655}},
        {CHIMP_MACEMAN, 5, {}},
        {CHIMP_LORD, 0, {}},
    };
    for (const Case& k : cases) {
        const int32_t row = place(k.type, kX, kY, 3);
        chimp_table[row].ai_role = int16_t(k.role);
        chimp_table[row].fighter = 1;
        // Set again for every case, so each one meets the 64-tick recount whatever the ticks
        // before did to the turn.
        game_session.turn = 64;  // a troop-point tick
        tick();
        // All six words are read each time, so a count left from the case before shows up: 3129 is
        // 1 for the first archer and must be 0 for the second.
        for (int32_t w : {2794, 2797, 3129, 3130, 3132, 3655})
            EXPECT_EQ(lord_word(3, w), std::count(k.words.begin(), k.words.end(), w) ? 1 : 0)
                << k.type << " role " << k.role << " word " << w;
        // Recounted every 64 ticks from the type's troop points.
        EXPECT_EQ(players[3].troop_strength, SiegeAi::troop_points_of_type(k.type));
        chimp_table.remove_chimp(row);
    }
}

// Marks appear for a spearman whose slot has no human id. The same spearman under human id 7
// leaves none, and neither does a deer of player 0.
TEST_F(ChimpTickTest, TheLordsPeopleLeaveDeathMarksWhereTheyAreRemoved) {
    struct Case {
        int32_t type, player, human_id;
        bool marked;
    };
    for (const Case& k :
         {Case{CHIMP_SPEARMAN, 2, kNoPlayerId, true}, Case{CHIMP_SPEARMAN, 2, 7, false},
          Case{CHIMP_DEER, 0, kNoPlayerId, false}}) {
        // Cleared for each case, since marks left by the first would make the unmarked cases fail.
        world_map.death_mark_map.fill(0);
        net_session.slot_player_ids[size_t(k.player)] = k.human_id;
        const int32_t row = place(k.type, kX, kY, k.player);
        // Removal goes through the status and the tick, which frees the row and leaves the marks
        // in one pass.
        chimp_table[row].status = CHIMP_STATUS_REMOVE;
        tick();
        EXPECT_EQ(chimp_table[row].status, CHIMP_STATUS_FREE);
        const auto mark = [](int32_t x, int32_t y) {
            return world_map.death_mark_map[size_t(map_rows.tile_index(x, y))];
        };
        EXPECT_EQ(mark(kX, kY) > 0, k.marked) << k.type;
        // The mark spreads past the chimp's own tile to the diagonal neighbour, but does not reach
        // five tiles away.
        EXPECT_EQ(mark(kX + 1, kY + 1) > 0, k.marked) << k.type;
        EXPECT_EQ(mark(kX + 5, kY), 0);
    }
}

}  // namespace
