// The work-cycle runner on small programs: phase ends, cycles, network skips, tables and jumps,
// both end rules, and words from a file that point outside the tables.
#include <gtest/gtest.h>

#include <vector>

#include "structures/phase_runner.h"

namespace phase_runner_test {

namespace {

constexpr int8_t kA[] = {1, 2, 0};
constexpr int8_t kB[] = {3, -1};
constexpr int8_t kC[] = {5, -1};
constexpr int8_t kCNet[] = {6, -1};
constexpr int8_t kD[] = {4, -1};
constexpr PhaseSound kASounds[] = {{1, 50}, {2, 51}};

// A: ends on 0; B: skipped in network games; C: a network table of its own; D: the last phase.
constexpr Phase kPhases[] = {
    {kA, 10, kASounds},
    {kB, 0, {}, PHASE_NET_SKIP},
    {kC, 20, {}, PHASE_NET_TABLE, kCNet},
    {kD, 0},
};
constexpr PhaseProgram kEndsOnZero{kPhases, PHASE_END_NOT_POSITIVE, 0, 2};
constexpr PhaseProgram kZeroShowsNothing{kPhases, PHASE_END_NEGATIVE, 0, 2};

// A network game jumps from X over Y to Z.
constexpr int8_t kX[] = {1, -1};
constexpr Phase kJumpPhases[] = {{kX, 0, {}, PHASE_NET_SAME, {}, 2}, {kX, 0}, {kX, 0}};
constexpr PhaseProgram kJumps{kJumpPhases};

struct RunCase {
    const char* what;
    const PhaseProgram* program;
    bool net;
    int16_t phase, step;
    int32_t frame;  // anim_frame afterwards; 99 is the value it held before
    int16_t next_phase, next_step;
    int32_t cycles;
    bool ended;
};

TEST(PhaseRunnerTest, OneRunReadsTheEntryOrEndsThePhase) {
    const RunCase cases[] = {
        {"first entry plus base", &kEndsOnZero, false, 0, 0, 11, 0, 0, 0, false},
        {"second entry", &kEndsOnZero, false, 0, 1, 12, 0, 1, 0, false},
        {"0 ends the phase, frame kept", &kEndsOnZero, false, 0, 2, 99, 1, 0, 0, true},
        {"0 is no frame", &kZeroShowsNothing, false, 0, 2, 0, 0, 2, 0, false},
        {"past the table ends", &kZeroShowsNothing, false, 0, 3, 99, 1, 0, 0, true},
        {"skip phase runs alone", &kEndsOnZero, false, 1, 0, 3, 1, 0, 0, false},
        {"skip phase ends at once", &kEndsOnZero, true, 1, 0, 99, 2, 0, 0, true},
        {"single table", &kEndsOnZero, false, 2, 0, 25, 2, 0, 0, false},
        {"network table", &kEndsOnZero, true, 2, 0, 26, 2, 0, 0, false},
        {"last phase counts a cycle", &kEndsOnZero, false, 3, 1, 99, 0, 0, 1, true},
        {"network restart phase", &kEndsOnZero, true, 3, 1, 99, 2, 0, 1, true},
        {"no jump alone", &kJumps, false, 0, 1, 99, 1, 0, 0, true},
        {"network jump", &kJumps, true, 0, 1, 99, 2, 0, 0, true},
        {"creation's -1 starts at 0", &kEndsOnZero, false, -1, 5, 99, 0, 0, 0, true},
        {"phase past the program", &kEndsOnZero, false, 9, 0, 99, 0, 0, 0, true},
        {"negative step", &kEndsOnZero, false, 0, -3, 99, 1, 0, 0, true},
        {"step far past", &kEndsOnZero, false, 2, 32000, 99, 3, 0, 0, true},
    };
    for (const RunCase& c : cases) {
        Structure s{};
        s.anim_frame = 99;
        s.work_phase = c.phase;
        s.anim_step = c.step;
        const ProgramTick t = run_phase_program(*c.program, s, c.net);
        EXPECT_EQ(s.anim_frame, c.frame) << c.what;
        EXPECT_EQ(s.work_phase, c.next_phase) << c.what;
        EXPECT_EQ(s.anim_step, c.next_step) << c.what;
        EXPECT_EQ(s.work_cycles, c.cycles) << c.what;
        EXPECT_EQ(s.cycle_done, c.cycles) << c.what;
        EXPECT_EQ(t.phase_ended, c.ended) << c.what;
        EXPECT_EQ(t.cycle_completed, c.cycles == 1) << c.what;
        EXPECT_EQ(t.phase, c.phase) << c.what;
    }
}

// Runs the program with the step moving on after every run that did not end a phase; returns
// the runs it takes to count `cycles` cycles.
int32_t runs_for(const PhaseProgram& p, bool net, int32_t cycles) {
    Structure s{};
    int32_t runs = 0;
    while (s.work_cycles < cycles && runs < 1000) {
        ++runs;
        if (!run_phase_program(p, s, net).phase_ended) ++s.anim_step;
    }
    return runs;
}

TEST(PhaseRunnerTest, CyclesCountWholeProgramsAndTheNetworkRestartShortensTheLaterOnes) {
    // Single: A 3 runs (2 frames + end), B 2, C 2, D 2.
    EXPECT_EQ(runs_for(kEndsOnZero, false, 1), 9);
    EXPECT_EQ(runs_for(kEndsOnZero, false, 2), 18);
    // Network: A 3, B 1, C 2, D 2; later cycles restart at C.
    EXPECT_EQ(runs_for(kEndsOnZero, true, 1), 8);
    EXPECT_EQ(runs_for(kEndsOnZero, true, 2), 12);
    // The 0 entry of A shows nothing for a step instead of ending it.
    EXPECT_EQ(runs_for(kZeroShowsNothing, false, 1), 10);
}

std::vector<std::pair<int32_t, int32_t>> heard;
void record(int32_t group, int32_t x, int32_t y) {
    heard.emplace_back(group, x * 1000 + y);
}

TEST(PhaseRunnerTest, SoundsPlayOnlyAtTheirStepsInATickThatStepped) {
    heard.clear();
    const StructureSoundSink before = structure_sound_sink;
    structure_sound_sink = record;
    Structure s{};
    s.tile_x = 7;
    s.tile_y = 9;
    for (const int16_t stepped : {0, 1}) {
        s.stepped = stepped;
        for (int16_t step = 0; step < 4; ++step) {
            s.anim_step = step;
            play_phase_sound(kEndsOnZero, s);
        }
    }
    s.work_phase = -1;  // outside the program: silent
    s.anim_step = 1;
    play_phase_sound(kEndsOnZero, s);
    structure_sound_sink = before;
    const std::vector<std::pair<int32_t, int32_t>> want = {{50, 7009}, {51, 7009}};
    EXPECT_EQ(heard, want);
}

TEST(PhaseRunnerTest, ALayerCounterWalksItsTableAndRestarts) {
    int32_t counter = 0;
    std::vector<int32_t> frames;
    int32_t ends = 0;
    for (int32_t run = 0; run < 6; ++run) {
        const PhaseLook look = advance_layer(kPhases[2], counter, false, PHASE_END_NOT_POSITIVE);
        ends += look.ended ? 1 : 0;
        frames.push_back(look.ended ? -1 : look.frame);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{25, -1, 25, -1, 25, -1}));
    EXPECT_EQ(ends, 3);
    counter = 500;  // a counter from a file past the table ends the phase
    EXPECT_TRUE(advance_layer(kPhases[0], counter, false, PHASE_END_NOT_POSITIVE).ended);
    EXPECT_EQ(counter, 0);
}

TEST(PhaseRunnerTest, BuiltTablesHoldTheirLengthOfPositiveEntries) {
    constexpr auto run = frame_run<11>(1, 4, 2);
    EXPECT_EQ(std::vector<int8_t>(run.begin(), run.end()),
              (std::vector<int8_t>{1, 1, 2, 2, 3, 3, 4, 4, 1, 1, -1}));
    constexpr auto hold = frame_hold<4>(0);
    EXPECT_EQ(std::vector<int8_t>(hold.begin(), hold.end()), (std::vector<int8_t>{0, 0, 0, -1}));
}

}  // namespace

}  // namespace phase_runner_test
