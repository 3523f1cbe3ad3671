/*
 * Checks the services that chimp behaviours share: work averages and owed rest, work-rate yields,
 * blessing and visiting, hurt cries, placement warnings, death states, and the siege tent and
 * burning animal steps. Each test writes a chimp's fields directly, calls one service and reads
 * the results back from the row, so the exact tick of a change is known. The last two tests also
 * register the behaviour in the table and run real ticks, to see the chimp table act on the status
 * that the behaviour left. The tables, session and sound manager are globals, so cases in a loop
 * reset whatever the previous case changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "behaviours/behaviour_table.h"
#include "chimps/behaviour_services.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_hooks.h"
#include "engine/sound/sound_tables.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/chimp_fixture.h"

namespace {

// Gives the tests chimps that are alive from the start and structures written straight into chosen
// rows, so that services can be called without playing out any building or arrival.
class BehaviourServiceTest : public ChimpTest {
protected:
    void SetUp() override {
        ChimpTest::SetUp();
        // The tests pick structure rows by hand and some depend on a building being absent, so the
        // table is constructed afresh for each test, after the base fixture's own set-up.
        structure_table.construct();
    }
    static int32_t live(int32_t type, int32_t x, int32_t y, int32_t player = 1) {
        const int32_t row = place(type, x, y, player);
        // Set by hand because the tests call services on the row straight away, with no tick in
        // between.
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        return row;
    }
    // A finished structure of the player's at (x, y), its access tile beside it.
    static int32_t structure(int32_t row, int32_t type, int32_t player, int32_t x, int32_t y) {
        Structure& s = structure_table[row];
        s.state = STRUCT_STATE_FINISHED;
        s.type = int16_t(type);
        s.owner = int16_t(player);
        s.tile_x = int16_t(x);
        s.tile_y = int16_t(y);
        // The access tile is one east of the structure's own tile. The rest test relies on this: a
        // garden at kX + 4 sends the worker to kX + 5.
        s.access_x = int16_t(x + 1);
        s.access_y = int16_t(y);
        // The limit is one past the highest row in use and never shrinks here, so rows may be
        // filled in any order; row 3 alone gives at least 4.
        structure_table.row_limit = std::max(structure_table.row_limit, row + 1);
        return row;
    }
};

// Each call adds one to the current slot, and a call with 1 closes the slot and moves the index
// on. The average divides by the slots that hold something, not by all four.
TEST_F(BehaviourServiceTest, TheWorkAverageTakesOnlySlotsThatSawWork) {
    const int32_t row = live(CHIMP_WOODCUTTER, kX, kY);
    Chimp& c = chimp_table[row];
    c.working = {0, 0, 0, 0};
    for (int32_t i = 0; i < 5; ++i)
        roll_chimp_work_average(row, 0);
    // Five calls with 0 and this one make 6 in the first slot. Dividing by all four slots would
    // give 1 instead of 6.
    roll_chimp_work_average(row, 1);
    EXPECT_EQ(c.av, 6) << "one slot with 6";
    EXPECT_EQ(c.working_index, 1);
    for (int32_t i = 0; i < 2; ++i)
        roll_chimp_work_average(row, 0);
    roll_chimp_work_average(row, 1);
    // The second slot took two calls with 0 and one with 1, hence 3. Integer division makes the
    // average 4.
    EXPECT_EQ(c.av, (6 + 3) / 2);
    c.working = {0, 0, 0, 0};
    c.working_index = 3;
    roll_chimp_work_average(row, 1);
    EXPECT_EQ(c.av, 1);
    EXPECT_EQ(c.working_index, 0) << "wraps after slot 3";
}

// The debt is the average times the shortfall from 100 percent: 200 at rate 50 owes 100, and 300
// at rate 75 owes 75. Banked rest that covers the debt is spent and work goes on; otherwise the
// chimp rests and the bank is left as it was.
TEST_F(BehaviourServiceTest, ALowWorkRateOwesRestInProportionToTheAverage) {
    struct Case {
        int32_t rate, av, banked, rests, target, banked_after;
    };
    // The third case shows that an average of 100 owes nothing even at rate 50. The fourth pays
    // 100 out of 150 banked and keeps 50; the fifth pays with exactly 100, so an equal bank is
    // enough; the sixth has only 20 and must rest.
    for (const Case k :
         {Case{100, 400, 0, 0, 0, 0}, Case{150, 400, 0, 0, 0, 0}, Case{50, 100, 0, 0, 0, 0},
          Case{50, 200, 150, 0, 100, 50}, Case{50, 200, 100, 0, 100, 0},
          Case{50, 200, 20, 1, 100, 20}, Case{75, 300, 0, 1, 75, 0}}) {
        const int32_t row = live(CHIMP_WOODCUTTER, kX, kY);
        Chimp& c = chimp_table[row];
        players[1].work_rate = k.rate;
        c.av = k.av;
        c.banked = int16_t(k.banked);
        // A rest is considered only in this mode; the last check of the test sets it to 0 and gets
        // none.
        c.rest_mode = 1;
        c.ai_status = 8;
        c.target = 0;
        EXPECT_EQ(rest_if_rate_low(row), k.rests) << k.rate << " " << k.av << " " << k.banked;
        EXPECT_EQ(c.target, k.target);
        EXPECT_EQ(c.banked, k.banked_after);
        EXPECT_EQ(c.ai_status, k.rests ? AI_STATUS_RESTING : 8);
        if (k.rests) {
            EXPECT_EQ(c.resume_status, 8);
            EXPECT_EQ(c.idle, k.banked) << "what was banked counts as rested";
        }
    }
    // The rate is still 75 from the last case, so an average of 400 would owe rest here if the
    // mode did not forbid it.
    const int32_t walking = live(CHIMP_WOODCUTTER, kX, kY);
    chimp_table[walking].av = 400;
    chimp_table[walking].rest_mode = 0;
    EXPECT_EQ(rest_if_rate_low(walking), 0) << "not at the end of a cycle";
}

// With no place of the player's own to go to, the rest is given up with its target of 50 unmet:
// the chimp takes back its resume status instead of waiting in the resting step.
TEST_F(BehaviourServiceTest, ARestWithoutAPleasantPlaceEndsAtOnce) {
    const int32_t row = live(CHIMP_WOODCUTTER, kX, kY);
    Chimp& c = chimp_table[row];
    c.rest_mode = 1;
    c.resume_status = 8;
    c.ai_status = AI_STATUS_RESTING;
    c.target = 50;
    structure(3, STRUCT_WELL, 2, kX + 5, kY);  // another player's well
    EXPECT_EQ(rest_at_workplace(row), 1);
    EXPECT_EQ(c.ai_status, 8);
    EXPECT_EQ(c.rest_mode, 2);
}

// The rest goes through three calls of the same service: the first sends him walking, the second,
// once he has arrived, switches him to his rest step, and the third finds the target met and
// returns him to work.
TEST_F(BehaviourServiceTest, AWorkerRestsAtAPleasantPlaceAndBanksTheSurplus) {
    const int32_t row = live(CHIMP_WOODCUTTER, kX, kY);
    Chimp& c = chimp_table[row];
    c.rest_mode = 1;
    c.resume_status = 8;
    c.rest_status = 30;
    c.ai_status = AI_STATUS_RESTING;
    c.target = 3;
    structure(4, STRUCT_GARDEN, 1, kX + 4, kY + 2);
    EXPECT_EQ(rest_at_workplace(row), 1);
    EXPECT_EQ(c.rest_mode, 0);
    EXPECT_EQ(c.destination_x, kX + 5) << "off to the garden's access tile";
    EXPECT_EQ(c.destination_y, kY + 2);
    walk_until_idle(row);
    // Cleared so that the target of 3 is not already met when he arrives.
    c.idle = 0;
    EXPECT_EQ(rest_at_workplace(row), 0) << "settled: sits down in its rest step";
    EXPECT_EQ(c.ai_status, 30);
    EXPECT_EQ(c.resting, 1);
    c.idle = 5;
    EXPECT_EQ(rest_at_workplace(row), 1);
    EXPECT_EQ(c.ai_status, 8);
    // The call counts its own tick before comparing, so 5 becomes 6; the 3 beyond the target are
    // banked against a later debt.
    EXPECT_EQ(c.banked, 6 - 3);
    EXPECT_EQ(c.rest_mode, 2);
}

// The second argument says whether the animation has finished and the third how many there are. An
// unfinished one still counts a tick of idleness; a finished one moves to the next animation from
// frame 0.
TEST_F(BehaviourServiceTest, TheIdleAnimationRestartsOnlyWhileResting) {
    const int32_t row = live(CHIMP_WOODCUTTER, kX, kY);
    Chimp& c = chimp_table[row];
    c.resting = 0;
    EXPECT_EQ(chimp_idle_step(row, 1, 3), 0);
    c.resting = 1;
    c.idle_anim = 1;
    c.anim_frame_no = 9;
    EXPECT_EQ(chimp_idle_step(row, 0, 3), 0);
    EXPECT_EQ(c.idle, 1);
    EXPECT_EQ(chimp_idle_step(row, 1, 3), 1);
    EXPECT_EQ(c.idle_anim, 2);
    EXPECT_EQ(c.anim_frame_no, 0);
    EXPECT_EQ(chimp_idle_step(row, 1, 3), 1);
    EXPECT_EQ(c.idle_anim, 0) << "back to the first of three";
    EXPECT_TRUE(chimp_is_resting(row));
}

// The share above 100 percent is gathered in hundredths on the chimp's row and paid out as whole
// units. Rates below 100 take nothing away here, since low rates are settled by resting.
TEST_F(BehaviourServiceTest, AHighWorkRateAddsItsShareCarryingTheFractions) {
    const int32_t row = live(CHIMP_WOODCUTTER, kX, kY);
    struct Case {
        int32_t rate, net_mode, bonus;
        std::vector<int32_t> yields;  // for amounts of 1, call after call
    };
    constexpr int32_t kSingle = NET_MODE_SINGLE, kNetwork = NET_MODE_NETWORK;
    // A skirmish against the computer lords has a net mode of its own and its bonus too.
    constexpr int32_t kSkirmish = NET_MODE_SKIRMISH_SETUP;
    // At 120 each call leaves 20 hundredths, so only the fifth yields 2. The bonus acts as 50 more
    // percent, but not in a single-player game: 200 with it gives 2.5 a call, hence 2, 3, 2.
    for (const Case& k : {Case{150, kSingle, 0, {1, 2, 1, 2}}, Case{100, kSingle, 0, {1, 1, 1}},
                          Case{50, kSingle, 0, {1, 1, 1}}, Case{120, kSingle, 0, {1, 1, 1, 1, 2}},
                          Case{100, kNetwork, 1, {1, 2, 1, 2}}, Case{100, kSingle, 1, {1, 1}},
                          Case{200, kNetwork, 1, {2, 3, 2}}, Case{100, kSkirmish, 1, {1, 2, 1, 2}},
                          Case{100, kSkirmish, 0, {1, 1}}}) {
        players[1].work_rate = k.rate;
        net_session.net_mode = k.net_mode;
        chimp_table[row].rate_fraction = 0;
        for (size_t i = 0; i < k.yields.size(); ++i)
            EXPECT_EQ(apply_player_rate(row, 1, k.bonus), k.yields[i]) << k.rate << " call " << i;
    }
    net_session.net_mode = NET_MODE_SINGLE;
    players[1].work_rate = 150;
    chimp_table[row].rate_fraction = 0;
    // Half of 7 is 3.5: 3 are added at once and 50 hundredths stay for the next call.
    EXPECT_EQ(apply_player_rate(row, 7, 0), 10);
    EXPECT_EQ(chimp_table[row].rate_extra, 3);
    EXPECT_EQ(chimp_table[row].rate_fraction, 50);
}

// The distance is the sum of both axes, so (20, 20) is just within 40 and (20, 21) is not. The
// score is the missing blessing over 64, less half the distance, and must be above 0.
TEST_F(BehaviourServiceTest, ThePriestBlessesTheNeediestWithinForty) {
    const int32_t priest = live(CHIMP_PRIEST, kX, kY);
    struct Case {
        int32_t dx, dy, bless, player;
        bool blessed;
    };
    // At 3999 the missing 1 divides down to 0, so nobody is picked. At 3900 the score is 100 / 64
    // - 1 / 2 = 1, just enough. Another player's chimp is passed over even when unblessed.
    for (const Case k :
         {Case{20, 20, 0, 1, true}, Case{20, 21, 0, 1, false}, Case{1, 0, 4000, 1, false},
          Case{1, 0, 3999, 1, false}, Case{1, 0, 3900, 1, true}, Case{1, 0, 0, 2, false}}) {
        const int32_t row = live(CHIMP_WOODCUTTER, kX + k.dx, kY + k.dy, k.player);
        chimp_table[row].bless = k.bless;
        EXPECT_EQ(chimp_table.pick_chimp_to_bless(priest), k.blessed ? row : 0)
            << k.dx << "," << k.dy << " bless " << k.bless;
        // The row is freed so that this chimp cannot compete in the next case.
        chimp_table.set_status(row, CHIMP_STATUS_FREE);
    }
    // (4000 - 0) / 64 - 30 / 2 = 47 against (4000 - 1000) / 64 - 0 = 46.
    const int32_t far_unblessed = live(CHIMP_WOODCUTTER, kX + 30, kY);
    const int32_t near_blessed = live(CHIMP_WOODCUTTER, kX, kY);
    chimp_table[near_blessed].bless = 1000;
    EXPECT_EQ(chimp_table.pick_chimp_to_bless(priest), far_unblessed);
    // Now (4000 - 900) / 64 = 48 beats the far one's 47.
    chimp_table[near_blessed].bless = 900;
    EXPECT_EQ(chimp_table.pick_chimp_to_bless(priest), near_blessed);
}

// The score is the ticks since the last visit over 32, less a quarter of the distance when the
// fifth argument asks for it. The last argument, when not 0, admits only chimps of that activity.
TEST_F(BehaviourServiceTest, TheLordVisitsTheLongestUnvisited) {
    game_session.turn = 3200;
    const int32_t lord = live(CHIMP_LORD, kX, kY);
    const int32_t recent = live(CHIMP_WOODCUTTER, kX + 1, kY);
    const int32_t long_ago = live(CHIMP_BAKER, kX + 40, kY);
    const int32_t dog = live(CHIMP_DEER, kX, kY + 1);      // never visited
    chimp_table[recent].last_visited_tick = 3200 - 320;    // 10
    chimp_table[long_ago].last_visited_tick = 3200 - 640;  // 20, or 20 - 40 / 4 by distance
    EXPECT_EQ(chimp_table.pick_chimp_to_visit(lord, 1, kX, kY, 0, 0), long_ago);
    EXPECT_EQ(chimp_table[long_ago].last_visited_tick, 3200);
    // Being picked stamps the chimp with the current turn, so its age has to be set again before
    // each further comparison.
    chimp_table[long_ago].last_visited_tick = 3200 - 640;
    chimp_table[recent].last_visited_tick = 3200 - 300;  // 9
    EXPECT_EQ(chimp_table.pick_chimp_to_visit(lord, 1, kX, kY, 1, 0), long_ago) << "10 > 9";
    chimp_table[long_ago].last_visited_tick = 3200 - 600;  // 18 - 10
    EXPECT_EQ(chimp_table.pick_chimp_to_visit(lord, 1, kX, kY, 1, 0), recent) << "9 > 8";
    chimp_table[recent].last_visited_tick = 3200 - 300;
    chimp_table[long_ago].activity = 10;
    EXPECT_EQ(chimp_table.pick_chimp_to_visit(lord, 1, kX, kY, 1, 10), long_ago);
    EXPECT_EQ(chimp_table.pick_chimp_to_visit(lord, 1, kX, kY, 0, 1), 0) << "none at activity 1";
    chimp_table[lord].last_visited_tick = 3200;
    EXPECT_EQ(chimp_table.pick_chimp_to_visit(recent, 1, kX, kY, 0, 0), 0)
        << "only the one left out is due; the deer is never visited";
    (void)dog;
}

// The cry depends on type, then on the random value, sprite set, crew, health or ambient flag, as
// the kind requires. A group of 0 means that the chimp stays silent.
TEST_F(BehaviourServiceTest, HurtChimpsCryByKindAndVoice) {
    for (int32_t g = 1; g < kEffectGroupCount; ++g) {
        fx_manager.groups[size_t(g)].loaded = 1;
        // Giving each group a first file equal to its own number lets the play slot that was
        // requested name the group.
        fx_manager.groups[size_t(g)].first_file = g;
    }
    sound_hooks.view_centre = [](int32_t* x, int32_t* y) { *x = kX, *y = kY; };
    struct Case {
        int32_t type, random, sprite_set, crew, hp, ambient, group;  // ambient -1: as created
    };
    // Among the spearmen, 11 percent health still cries and 10 does not. A portable shield is
    // silent without crew.
    for (const Case k :
         {Case{CHIMP_TREBUCHET, 0, 0, 0, 50, -1, 164},
          Case{CHIMP_BATTERING_RAM, 0, 0, 0, 50, -1, 164},
          Case{CHIMP_PORTABLE_SHIELD, 3, 0, 0, 50, -1, 0},
          Case{CHIMP_PORTABLE_SHIELD, 3, 0, 2, 50, -1, 157}, Case{CHIMP_LADY, 0, 0, 0, 50, -1, 219},
          Case{CHIMP_BREWER, 5, 0, 0, 50, -1, 219},
          Case{CHIMP_CHILD, 0, 129, 0, 50, -1, 0},  // children are ambient
          Case{CHIMP_CHILD, 0, 129, 0, 50, 0, 219}, Case{CHIMP_CHILD, 0, 128, 0, 50, 0, 120},
          Case{CHIMP_SPEARMAN, 7, 0, 0, 50, -1, 249}, Case{CHIMP_SPEARMAN, 12, 0, 0, 11, -1, 246},
          Case{CHIMP_SPEARMAN, 7, 0, 0, 10, -1, 0}, Case{CHIMP_DEER, 7, 0, 0, 50, -1, 0}}) {
        // Requests from the previous case would otherwise be found again below.
        for (auto& slot : fx_manager.play_slots)
            slot.requests = 0;
        const int32_t row = live(k.type, kX, kY);
        Chimp& c = chimp_table[row];
        c.random = k.random;
        c.crew = int16_t(k.crew);
        c.hp_percent = int16_t(k.hp);
        if (k.sprite_set) c.sprite_set = int16_t(k.sprite_set);
        if (k.ambient >= 0) c.ambient = uint8_t(k.ambient);
        chimp_table.play_chimp_hurt_sound(row);
        int32_t played = 0;
        for (int32_t f = 1; f < kEffectGroupCount; ++f)
            if (fx_manager.play_slots[size_t(f)].requests) played = f;
        EXPECT_EQ(played, k.group) << "type " << k.type << " random " << k.random;
    }
}

// A warning is spoken only when strictly more than the wait has passed, hence the extra 1 ms after
// 57000.
TEST_F(BehaviourServiceTest, PlacementWarningsComeAtMostOnceInFiftyFiveToSixtySeconds) {
    net_session.local_slot = 1;
    random_table.secondary_value = 3000;  // the next warning comes 57 s after the last
    const auto spoken = [](void (*warn)()) {
        fx_manager.remembered_speech.clear();
        warn();
        return fx_manager.remembered_speech;
    };
    EXPECT_EQ(spoken(warn_placement_11), "") << "the first call starts the clock";
    advance_ms(1);
    EXPECT_EQ(spoken(warn_placement_11), "placement_warning11.wav");
    advance_ms(57000);
    EXPECT_EQ(spoken(warn_placement_11), "");
    advance_ms(1);
    EXPECT_EQ(spoken(warn_placement_11), "placement_warning11.wav");
    // The granary and armoury warnings keep their own clocks and want the building.
    EXPECT_EQ(spoken(warn_placement_10), "");
    advance_ms(1);
    EXPECT_EQ(spoken(warn_placement_10), "");
    EXPECT_EQ(spoken(warn_placement_12), "");
    advance_ms(1);
    structure(6, STRUCT_GRANARY, 2, kX, kY);
    EXPECT_EQ(spoken(warn_placement_10), "") << "another player's granary";
    structure(7, STRUCT_GRANARY, 1, kX + 4, kY);
    // No time has passed since the refusals, so a call that finds no building of the player's own
    // does not start the wait over.
    EXPECT_EQ(spoken(warn_placement_10), "placement_warning10.wav");
    EXPECT_EQ(spoken(warn_placement_12), "");
    structure(8, STRUCT_ARMOURY, 1, kX + 8, kY);
    EXPECT_EQ(spoken(warn_placement_12), "placement_warning12.wav");
}

// Both ends, 111 and 116, belong to the range; 110 and 117 are the first states outside it.
TEST_F(BehaviourServiceTest, DeathAnimationsAreTheStatesFromFallingToTheLastBlow) {
    const int32_t row = live(CHIMP_SPEARMAN, kX, kY);
    for (const int32_t s : {110, 111, 114, 116, 117, 121}) {
        chimp_table[row].ai_status = int16_t(s);
        EXPECT_EQ(chimp_table.chimp_in_death_animation(row), s >= 111 && s <= 116) << s;
    }
}

TEST_F(BehaviourServiceTest, ASiegeTentBecomesAnEngineFacingTheFirstKeepAfter500Ticks) {
    players[1].key_structures[kKeepSlot].x = kX + 20;
    players[1].key_structures[kKeepSlot].y = kY;
    struct Case {
        int32_t random, engine;
    };
    // The values cover all four remainders modulo 4: 0 and 1 give a catapult, 2 and 3 a trebuchet.
    // They also give each of the four tent images once.
    for (const Case k : {Case{0, CHIMP_CATAPULT}, Case{2, CHIMP_TREBUCHET}, Case{5, CHIMP_CATAPULT},
                         Case{7, CHIMP_TREBUCHET}}) {
        const int32_t row = live(CHIMP_SIEGE_TENT, kX, kY, 2);
        Chimp& c = chimp_table[row];
        c.random = k.random;
        c.anim_frame_no = 499;
        // Any value but 0 will do, to show that the change to an engine clears it.
        c.siege_aim_tile = 77;
        // Behaviours take no arguments and work on the row named by this global, so it must be set
        // before a direct call.
        current_chimp = row;
        update_siege_tent();
        EXPECT_EQ(c.status, CHIMP_STATUS_ALIVE) << "500 ticks are not yet enough";
        EXPECT_EQ(c.gfx_no, (k.random + 1) & 3);
        update_siege_tent();
        EXPECT_EQ(c.anim_frame_no, 501);
        // The behaviour only leaves its request in the new type and status; the tick further down
        // is what turns the row into the engine.
        EXPECT_EQ(c.status, CHIMP_STATUS_WAITING);
        EXPECT_EQ(c.new_type, k.engine) << k.random;
        EXPECT_EQ(c.new_status, 6);
        EXPECT_EQ(c.facing, DIR_E);
        EXPECT_EQ(c.siege_aim_tile, 0);
    }
    // Through the table and the chimp tick, the tent is taken up as its engine.
    chimp_behaviour_table[CHIMP_SIEGE_TENT] = update_siege_tent;
    const int32_t tent = live(CHIMP_SIEGE_TENT, kX, kY + 4, 2);
    chimp_table[tent].random = 2;
    int32_t ticks = 0;
    // The bound of 600 lets a tent that never changes fail the checks below instead of looping for
    // ever.
    while (chimp_table[tent].type == CHIMP_SIEGE_TENT && ticks < 600)
        tick(), ++ticks;
    EXPECT_EQ(chimp_table[tent].type, CHIMP_TREBUCHET);
    EXPECT_EQ(chimp_table[tent].ai_status, 6);
}

// The first call sets the burning up from status 1 and later calls, in status 2, show the flames.
// The shown image is the frame plus one, up to 21 for the big body and 17 for the small one.
TEST_F(BehaviourServiceTest, BurningAnimalsPlayTheirFlamesOutAndVanish) {
    for (const int32_t type : {CHIMP_ANIMAL_BURNING_BIG, CHIMP_ANIMAL_BURNING_SMALL}) {
        const int32_t last = type == CHIMP_ANIMAL_BURNING_BIG ? 21 : 17;
        const int32_t row = live(type, kX, kY, 2);
        Chimp& c = chimp_table[row];
        c.ai_status = 1;
        // A frame left over from the animal's earlier animation; the flames must start from 0
        // whatever it was.
        c.anim_frame_no = 12;
        current_chimp = row;
        chimp_anim_done = 0;
        const ChimpBehaviour burn = type == CHIMP_ANIMAL_BURNING_BIG ? update_animal_burning_big
                                                                     : update_animal_burning_small;
        burn();
        EXPECT_EQ(c.ai_status, 2);
        EXPECT_EQ(c.anim_frame_no, 0);
        EXPECT_EQ(c.player, 0) << "the burning body belongs to no one";
        EXPECT_EQ(c.dying, 1);
        EXPECT_EQ(c.shade, 8);
        c.anim_frame_no = last - 1;
        burn();
        EXPECT_EQ(c.status, CHIMP_STATUS_ALIVE);
        EXPECT_EQ(c.gfx_no, last);
        // One frame past the last image the row is marked for removal and the animation reported
        // as done; the freeing itself is left to the chimp tick.
        c.anim_frame_no = last;
        burn();
        EXPECT_EQ(c.status, CHIMP_STATUS_REMOVE);
        EXPECT_EQ(chimp_anim_done, 1);
    }
    // A burning deer through the chimp tick: it burns out and its row is freed.
    chimp_behaviour_table[CHIMP_ANIMAL_BURNING_BIG] = update_animal_burning_big;
    const int32_t deer = live(CHIMP_ANIMAL_BURNING_BIG, kX, kY + 3, 0);
    chimp_table[deer].ai_status = 1;
    int32_t ticks = 0;
    while (chimp_table[deer].status != CHIMP_STATUS_FREE && ticks < 200)
        tick(), ++ticks;
    EXPECT_EQ(chimp_table[deer].status, CHIMP_STATUS_FREE);
    EXPECT_GT(ticks, 21 * 3) << "every flame shows for a few ticks";
}

}  // namespace
