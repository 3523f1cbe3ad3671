// The workshops at work: cycle lengths by product and game kind with the sounds of a cycle, the
// door that stays open while it fades, smoke and forge, products a workshop does not make, and a
// door that fades alike however a machine groups its ticks into frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/lord_numbers.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/structures/sound_recorder.h"
#include "tests/structures/structure_fixture.h"

namespace {

class WorkshopTest : public StructureTest {
protected:
    // The first farm of the player.
    static int32_t farm_with_farmer(int32_t player) {
        for (int32_t row = 1; row < kStructureRows; ++row)
            if (structure_table[row].owner == player &&
                structure_table[row].type >= STRUCT_WHEATFARM &&
                structure_table[row].type <= STRUCT_CATTLEFARM)
                return row;
        return 0;
    }
    // A finished workshop at work, its worker at the given job step.
    static int32_t workshop(int32_t type, int32_t product, int16_t job_step) {
        const int32_t row = place(1, type, 200, 200, 4);
        Structure& s = structure_table[row];
        s.product = int16_t(product);
        const int32_t chimp = chimp_table.create_chimp(1, 1, 190 * 8, 190 * 8, 0, CHIMP_PEASANT);
        chimp_table[chimp].work_structure = int16_t(row);
        chimp_table[chimp].ai_status = job_step;
        s.worker[0] = int16_t(chimp);
        s.worker_serial[0] = chimp_table[chimp].serial;
        tick();  // finished
        return row;
    }
    // One tick with the worker at his place, keeping the step timer going as his routine does.
    static void work(int32_t row) {
        structure_table[row].worker_here[0] = 1;
        structure_table[row].step_size = 1;
        tick();
    }
};

struct CycleCase {
    int32_t type, product;
    int16_t job_step;
    bool net;
    int32_t ticks;  // from one completed cycle to the next
    const char* sounds;
};

TEST_F(WorkshopTest, ACycleLastsItsProgramAndPlaysItsSounds) {
    const CycleCase cases[] = {
        {STRUCT_FLETCHERS_WORKSHOP, GOODS_BOWS, 0, false, 1320, "59x2"},
        {STRUCT_FLETCHERS_WORKSHOP, GOODS_BOWS, 0, true, 576, "59x2"},
        {STRUCT_FLETCHERS_WORKSHOP, GOODS_CROSSBOWS, 0, false, 1660, ""},
        {STRUCT_FLETCHERS_WORKSHOP, GOODS_CROSSBOWS, 0, true, 508, ""},
        {STRUCT_BLACKSMITHS_WORKSHOP, GOODS_SWORDS, 0, false, 1732, "44x12 46x1"},
        {STRUCT_BLACKSMITHS_WORKSHOP, GOODS_SWORDS, 0, true, 1044, "44x6 46x1"},
        {STRUCT_BLACKSMITHS_WORKSHOP, GOODS_MACES, 0, false, 1540, "47x1 48x1 49x5"},
        {STRUCT_BLACKSMITHS_WORKSHOP, GOODS_MACES, 0, true, 856, "47x1 48x1 49x5"},
        {STRUCT_POLETURNERS_WORKSHOP, GOODS_SPEARS, 0, false, 489, "67x4"},
        {STRUCT_POLETURNERS_WORKSHOP, GOODS_SPEARS, 0, true, 291, "67x2"},
        {STRUCT_POLETURNERS_WORKSHOP, GOODS_PIKES, 0, false, 1533, "68x4"},
        {STRUCT_POLETURNERS_WORKSHOP, GOODS_PIKES, 0, true, 543, "68x2"},
        {STRUCT_ARMOURERS_WORKSHOP, 0, 0, false, 1852, "96x32"},
        {STRUCT_ARMOURERS_WORKSHOP, 0, 0, true, 512, "96x8"},
        {STRUCT_TANNERS_WORKSHOP, 0, 0, false, 2320, "56x5 57x12 58x12"},
        {STRUCT_TANNERS_WORKSHOP, 0, 0, true, 1340, "56x3 57x3 58x3"},
        {STRUCT_BAKERS_WORKSHOP, 0, 0, false, 1632, "50x4 51x8"},
        {STRUCT_BAKERS_WORKSHOP, 0, 0, true, 1632, "50x4 51x8"},
        // The brewer works only while inside; later network cycles start at his fifth phase.
        {STRUCT_BREWERS_WORKSHOP, 0, 5, false, 2672, "62x12"},
        {STRUCT_BREWERS_WORKSHOP, 0, 5, true, 592, "62x2"},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " product " << c.product
                                        << (c.net ? " network" : " single"));
        net_session.net_mode = c.net ? NET_MODE_NETWORK : NET_MODE_SINGLE;
        SoundRecorder sounds;
        const int32_t row = workshop(c.type, c.product, c.job_step);
        const Structure& s = structure_table[row];
        int32_t ticks = 0;
        size_t first_heard = 0;
        for (int32_t t = 0; t < 8000 && s.work_cycles < 2; ++t) {
            work(row);
            if (s.work_cycles == 1 && ticks == 0) first_heard = SoundRecorder::heard().size();
            if (s.work_cycles >= 1) ++ticks;
        }
        EXPECT_EQ(s.work_cycles, 2);
        EXPECT_EQ(s.cycle_done, 1);
        EXPECT_EQ(ticks - 1, c.ticks);
        EXPECT_EQ(SoundRecorder::counts(first_heard), c.sounds);
        structure_table.remove_structure(row);
    }
}

TEST_F(WorkshopTest, TheDoorStaysOpenWhileItFadesAndTheSmokeOutlastsTheForge) {
    const int32_t row = workshop(STRUCT_BLACKSMITHS_WORKSHOP, GOODS_SWORDS, 5);
    const Structure& s = structure_table[row];
    for (int32_t t = 0; t < 40; ++t)
        work(row);
    EXPECT_EQ(s.worker_inside, 1);
    EXPECT_EQ(s.door_fade, 5);
    EXPECT_EQ(s.drawn_look, 1);
    EXPECT_GT(s.layer_frame[0], 0);          // forge
    EXPECT_GT(s.layer_frame[1], 16);         // smoke
    chimp_table[s.worker[0]].ai_status = 0;  // he goes out
    for (const int16_t fade : {4, 3, 2, 1}) {
        work(row);
        EXPECT_EQ(s.door_fade, fade);
        EXPECT_EQ(s.worker_inside, 1) << "open at fade " << fade;
        EXPECT_EQ(s.drawn_look, 1);
    }
    work(row);
    EXPECT_EQ(s.door_fade, 0);
    EXPECT_EQ(s.worker_inside, 0);
    EXPECT_EQ(s.drawn_look, 0);
    EXPECT_EQ(s.layer_frame[0], 0);   // no glow while he is out
    EXPECT_GT(s.layer_frame[1], 16);  // the chimney still smokes
    structure_table[row].worker[0] = 0;
    work(row);
    EXPECT_EQ(s.layer_frame[1], 0);
}

TEST_F(WorkshopTest, AProductNotItsOwnRunsNoProgramButKeepsTheDoor) {
    const int32_t row = workshop(STRUCT_FLETCHERS_WORKSHOP, GOODS_SWORDS, 4);
    Structure& s = structure_table[row];
    s.anim_frame = 77;
    for (int32_t t = 0; t < 200; ++t)
        work(row);
    EXPECT_EQ(s.anim_frame, 77);
    EXPECT_EQ(s.work_cycles, 0);
    EXPECT_GT(s.anim_step, 40);  // the timer runs on; nothing reads it
    EXPECT_EQ(s.worker_inside, 1);
    EXPECT_EQ(s.door_fade, 5);
    s.product = GOODS_BOWS;
    work(row);
    EXPECT_NE(s.anim_frame, 77);
}

// Every workshop counts itself for its owner's lord each tick, by the raw goods it uses up (bakers
// and brewers with all their workers apart), woodcutter's huts count the staffed and the short
// ones and the one farthest from its trees, and farms, quarries, mines and pitch diggers count
// themselves; the per-tick reset clears them all.
TEST_F(WorkshopTest, TheLordsCountsOfTheTick) {
    const int32_t types[] = {STRUCT_FLETCHERS_WORKSHOP,   STRUCT_POLETURNERS_WORKSHOP,
                             STRUCT_BLACKSMITHS_WORKSHOP, STRUCT_ARMOURERS_WORKSHOP,
                             STRUCT_BAKERS_WORKSHOP,      STRUCT_BREWERS_WORKSHOP,
                             STRUCT_BAKERS_WORKSHOP,      STRUCT_TANNERS_WORKSHOP};
    int32_t x = 120;
    for (const int32_t type : types) {
        structure_table[place(2, type, x, 120, 4)].state = STRUCT_STATE_FINISHED;
        x += 6;
    }
    const int32_t staffed_baker = place(2, STRUCT_BAKERS_WORKSHOP, x, 120, 4);
    structure_table[staffed_baker].state = STRUCT_STATE_FINISHED;
    const int32_t producers[] = {STRUCT_QUARRY, STRUCT_IRON_MINE, STRUCT_PITCH_DIGGER,
                                 STRUCT_APPLEFARM, STRUCT_WHEATFARM};
    x = 120;
    for (const int32_t type : producers) {
        structure_table[place(2, type, x, 170, 3)].state = STRUCT_STATE_FINISHED;
        x += 12;
    }
    const int32_t near = place(2, STRUCT_WOODCUTTERS_HUT, 120, 140, 3);
    const int32_t far = place(2, STRUCT_WOODCUTTERS_HUT, 130, 140, 3);
    const int32_t short_handed = place(2, STRUCT_WOODCUTTERS_HUT, 140, 140, 3);
    for (const int32_t row : {near, far, short_handed})
        structure_table[row].state = STRUCT_STATE_FINISHED;
    structure_table[near].tree_distance = 10;
    structure_table[far].tree_distance = 30;
    structure_table[short_handed].tree_distance = 50;
    structure_table[short_handed].ai_layout_flag = 1;  // a layout's hut counts no distance,
                                                       // and this one misses its worker
    for (const int32_t row : {near, far, staffed_baker}) {
        Structure& hut = structure_table[row];
        const int32_t chimp = chimp_table.create_chimp(2, 1, 120 * 8, 150 * 8, 0, CHIMP_PEASANT);
        chimp_table[chimp].work_structure = int16_t(row);
        hut.worker[0] = int16_t(chimp);
        hut.worker_serial[0] = chimp_table[chimp].serial;
    }
    structure_table[farm_with_farmer(2)].worker_here[0] = 1;
    players.reset_tick_counters();
    tick();
    const PlayerRecord& r = players[2];
    EXPECT_EQ(r.ai_wood_workshops, 2);
    EXPECT_EQ(r.ai_iron_workshops, 2);
    EXPECT_EQ(r.ai_bakeries, 3);
    EXPECT_EQ(r.ai_bakeries_staffed, 1);
    EXPECT_EQ(r.ai_breweries, 1);
    EXPECT_EQ(r.ai_breweries_staffed, 0);
    EXPECT_EQ(r.ai_quarries, 1);
    EXPECT_EQ(r.ai_iron_mines, 1);
    EXPECT_EQ(r.ai_pitch_diggers, 1);
    EXPECT_EQ(r.ai_farms, 2);
    EXPECT_EQ(r.ai_idle_farms, 1);
    EXPECT_EQ(r.ai_woodcutters_understaffed, 1);
    EXPECT_EQ(r.ai_woodcutters_staffed, 2);
    EXPECT_EQ(r.ai_far_woodcutter_distance, 30);
    EXPECT_EQ(r.ai_far_woodcutter, far);
    EXPECT_EQ(players[1].ai_wood_workshops, 0) << "another player's count";
    players.reset_tick_counters();
    EXPECT_EQ(r.ai_wood_workshops + r.ai_iron_workshops + r.ai_bakeries + r.ai_breweries, 0);
    EXPECT_EQ(r.ai_woodcutters_staffed + r.ai_far_woodcutter_distance + r.ai_far_woodcutter, 0);
    EXPECT_EQ(r.ai_quarries + r.ai_iron_mines + r.ai_pitch_diggers + r.ai_farms + r.ai_idle_farms +
                  r.ai_woodcutters_understaffed + r.ai_bakeries_staffed,
              0);
}

// The computer lords list a player's buildings as each building's tick registers itself: the
// producers, farms, stores, services, houses, workshops, barracks and the devices of fear and
// joy. The keep, gates, towers, camps, the goods yard and the dungeon tick without telling them.
TEST_F(WorkshopTest, TheBuildingsThatRegisterWithTheLordsAndThoseThatDoNot) {
    net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
    const struct {
        int32_t type;
        bool listed;
    } cases[] = {
        {STRUCT_MILL, true},
        {STRUCT_ARMOURY, true},
        {STRUCT_GRANARY, true},
        {STRUCT_INN, true},
        {STRUCT_HEALER, true},
        {STRUCT_TRADEPOST, true},
        {STRUCT_ENGINEERS_GUILD, true},
        {STRUCT_CHURCH1, true},
        {STRUCT_WELL, true},
        {STRUCT_OIL_SMELTER, true},
        {STRUCT_HOUSE1, true},
        {STRUCT_FLETCHERS_WORKSHOP, true},
        {STRUCT_WOODCUTTERS_HUT, true},
        {STRUCT_IRON_MINE, true},
        {STRUCT_QUARRY, true},
        {STRUCT_WHEATFARM, true},
        {STRUCT_BARRACKS, true},
        {STRUCT_STABLES, true},
        {STRUCT_GALLOWS, true},
        {STRUCT_MAYPOLE, true},
        {STRUCT_RAIDER_CAMP, true},
        {STRUCT_KEEP1, false},
        {STRUCT_GATE_MAIN, false},
        {STRUCT_TOWER1, false},
        {STRUCT_CAMPGROUND, false},
        {STRUCT_GOODS_YARD, false},
        {STRUCT_DUNGEON, false},
        {STRUCT_RACK_FLOGGING, false},
        {STRUCT_DOG_CAGE, false},
    };
    std::vector<int32_t> rows;
    int32_t x = 60;
    for (const auto& c : cases) {
        const int32_t row = place(2, c.type, x, 200, 4);
        ASSERT_NE(row, 0) << "type " << c.type;
        structure_table[row].state = STRUCT_STATE_FINISHED;
        rows.push_back(row);
        x += 9;
    }
    players.reset_tick_counters();
    tick();
    tick();
    const PlayerRecord& r = players[2];
    const auto listed = std::span(r.ai_structure_list).first(size_t(r.ai_structure_count));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(std::find(listed.begin(), listed.end(), rows[i]) != listed.end(), cases[i].listed)
            << "type " << cases[i].type;
}

// A computer lord's hut that has lost 20 woodcutters' worth and stands empty comes down in its
// own tick, for half its cost; while a woodcutter works there the losses are forgiven one a
// month, on the lord's DEFENCE turn.
TEST_F(WorkshopTest, ALordsHutThatKeepsLosingItsWoodcuttersComesDown) {
    NetSession& n = net_session;
    n.net_mode = NET_MODE_SKIRMISH_SETUP;
    n.slot_player_ids[2] = kNoPlayerId;
    n.computer_slots[2] = SK_WOLF;
    players[2].ai_lord = SK_WOLF + 1;
    const int32_t hut = place(2, STRUCT_WOODCUTTERS_HUT, 140, 140, 3);
    Structure& s = structure_table[hut];
    s.state = STRUCT_STATE_FINISHED;
    s.worker_losses = 19;
    tick();
    EXPECT_EQ(s.state, STRUCT_STATE_FINISHED) << "19 are not enough";
    const int32_t chimp = chimp_table.create_chimp(2, 2, 140 * 8, 150 * 8, 0, CHIMP_PEASANT);
    chimp_table[chimp].work_structure = int16_t(hut);
    s.worker[0] = int16_t(chimp);
    s.worker_serial[0] = chimp_table[chimp].serial;
    s.worker_losses = 30;
    players.game_state.ai_turn = {99, 99, 2};
    tick();
    EXPECT_EQ(s.worker_losses, 29) << "a manned hut forgets one a month";
    players.game_state.ai_turn = {99, 99, 3};
    tick();
    EXPECT_EQ(s.worker_losses, 29);
    chimp_table.set_status(chimp, CHIMP_STATUS_REMOVE);
    tick();
    EXPECT_EQ(s.state, STRUCT_STATE_REMOVING);
}

// The brewer works only while his door shows him inside, and that drives the checksummed step
// timer: a machine that runs two ticks in a frame must see the same door, tick by tick, as one
// that runs one.
int32_t brewery_row;
int32_t brewery_ticks;

void brewery_tick() {
    Structure& s = structure_table[brewery_row];
    s.worker_here[0] = 1;
    s.step_size = 1;
    // In for thirty ticks, out for thirty: the door opens and fades again and again.
    chimp_table[s.worker[0]].ai_status = int16_t(brewery_ticks % 60 < 30 ? 5 : 0);
    structure_table.tick();
    ++game_session.turn;
    ++brewery_ticks;
}

int32_t ticks_per_frame;

TEST_F(WorkshopTest, TheDoorFadesAlikeWithOneOrTwoTicksInAFrame) {
    using Look = std::array<int32_t, 4>;  // door_fade, worker_inside, anim_step, work_cycles
    auto play = [&](int32_t per_frame) {
        SetUp();
        LoopSteps steps{};
        steps.play_time_reminders = steps.ally_request_tick = steps.keyboard_update =
            steps.apply_pending_switch = steps.music_director = steps.receive_packets =
                steps.autosave_tick = steps.tick_interface_redraw = steps.run_due_chores =
                    steps.video_update = steps.tick_power_hint_flash = steps.watch_stalls = [] {};
        steps.ticks_to_run = [](int32_t) { return ticks_per_frame; };
        steps.run_game_tick = brewery_tick;
        loop_steps = steps;
        brewery_row = workshop(STRUCT_BREWERS_WORKSHOP, 0, 5);
        brewery_ticks = 0;
        ticks_per_frame = per_frame;
        std::vector<Look> looks;
        for (int32_t frame = 0; frame < 600 && brewery_ticks < 600; ++frame) {
            run_frame();
            const Structure& s = structure_table[brewery_row];
            if (brewery_ticks % 2 == 0)
                looks.push_back({s.door_fade, s.worker_inside, s.anim_step, s.work_cycles});
        }
        return looks;
    };
    const std::vector<Look> one = play(1), two = play(2);
    ASSERT_EQ(one.size(), 300u);
    ASSERT_EQ(one.size(), two.size());
    int32_t fading = 0;
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i], two[i]) << "after tick " << 2 * (i + 1);
        fading += one[i][0] > 0 && one[i][0] < 5;
    }
    EXPECT_GT(fading, 10) << "the door went through its fade";
    EXPECT_GT(one.back()[2], 0) << "the brewer worked";
}

}  // namespace
