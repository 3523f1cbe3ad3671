/*
 * Lays out the animation runs, sound cues and phase lists that drive the woodcutter, pitch digger,
 * hunter, iron mine and quarry. A run and an optional cue list are joined in a Phase, and the
 * order of the phases in a list is the order of the work. The first three producers need one list
 * each, wrapped in a PhaseProgram; the mine and the quarry have four separate arrays each, so that
 * one layer can have a waiting phase where another has a moving one. Being inline constexpr, each
 * table is one object shared by the sources that include it, and its values can be used at compile
 * time.
 */
#pragma once
// The raw-material producers' work-cycle programs and layer tables: constant data read by their
// handlers. A layer phase that only waits shows one still frame and has no table here.
#include <array>

#include "structures/phase_runner.h"

// The tables, in the header so that each producer's handler is built with its programs at hand
// rather than looking them up on every row.
namespace producer_tables {

// Sizes count the end mark; the positive entries are the behaviour, the frames stand-in sprites.
inline constexpr auto kChop = frame_run<97>(1, 16, 6);

inline constexpr auto kDigIn = frame_run<49>(1, 12, 4);
inline constexpr auto kDig = frame_run<49>(13, 24, 4);
inline constexpr auto kDigOut = frame_run<81>(25, 34, 8);
// One list serves all five digging phases, though kDigOut has 80 steps and the others 48. Moving a
// cue here moves it in each of them, and a cue beyond step 48 would fit only kDigOut.
inline constexpr PhaseSound kDigSounds[] = {{1, 53}, {3, 54}, {10, 52}, {20, 55}, {25, 52}};

// A hold repeats one frame: 16 steps of frame 1 here, and 16 of frame 19 at the end. These are the
// first and last frames of the range given to kButcher, so the still pictures frame the work
// between them.
inline constexpr auto kHunterIn = frame_hold<17>(1);
inline constexpr auto kButcher = frame_run<33>(1, 19, 2);
inline constexpr auto kHunterOut = frame_hold<17>(19);
inline constexpr PhaseSound kButcherSounds[] = {{4, 85}};

inline constexpr Phase kWoodcutterPhases[] = {{kChop, 0}};
inline constexpr Phase kPitchPhases[] = {
    {kDigIn, 0, kDigSounds}, {kDig, 0, kDigSounds},    {kDig, 0, kDigSounds},
    {kDig, 0, kDigSounds},   {kDigOut, 0, kDigSounds},
};
// Six butchering phases of 32 steps between two holds of 16 give 6 * 32 + 2 * 16 = 224 steps. The
// sound cue is attached to each butchering row, and the holds are silent.
inline constexpr Phase kHunterPhases[] = {
    {kHunterIn, 0},
    {kButcher, 0, kButcherSounds},
    {kButcher, 0, kButcherSounds},
    {kButcher, 0, kButcherSounds},
    {kButcher, 0, kButcherSounds},
    {kButcher, 0, kButcherSounds},
    {kButcher, 0, kButcherSounds},
    {kHunterOut, 0},
};

// Iron mine. Sound steps here are counter values of the layer.
inline constexpr auto kMineWalk = frame_run<81>(1, 20, 4);
// One pass over eight frames at two steps takes 16 steps, and the 400 entries before the end mark
// are 25 times that. To lengthen the digging, change the size by multiples of 16 so that it still
// ends on a whole pass.
inline constexpr auto kMineDig = frame_run<401>(1, 8, 2);
inline constexpr auto kMineCarry = frame_run<77>(21, 37, 4);
inline constexpr auto kMineTip = frame_run<107>(1, 20, 5);
inline constexpr auto kMineBack = frame_run<99>(1, 19, 5);
inline constexpr auto kMineIdle = frame_run<183>(1, 20, 9);
inline constexpr PhaseSound kMineTipSounds[] = {{0, 31}, {24, 31}, {48, 31}, {72, 31}};
// With no third argument the sizes fit one step per frame: 23 frames and the end mark make 24. The
// way back has 11 steps, less than half of the way out.
inline constexpr auto kCartOut = frame_run<24>(1, 23);
inline constexpr auto kCartBack = frame_run<12>(1, 11);
inline constexpr auto kFurnaceIdle = frame_run<54>(1, 8, 7);
inline constexpr auto kFurnaceMelt = frame_run<401>(1, 27, 15);
inline constexpr auto kFurnaceTap = frame_run<29>(1, 27, 1);
inline constexpr PhaseSound kFurnaceSounds[] = {{20, 32},  {55, 27},  {65, 28}, {100, 29},
                                                {190, 29}, {280, 29}, {370, 29}};
inline constexpr auto kPour = frame_run<83>(1, 30, 3);
inline constexpr PhaseSound kPourSounds[] = {{0, 30}};

// Quarry.
inline constexpr auto kMasonLift = frame_run<25>(1, 24);
inline constexpr auto kMasonSplit = frame_run<63>(1, 16, 4);
inline constexpr auto kMasonSet = frame_run<18>(1, 17);
inline constexpr auto kMasonTurn = frame_run<22>(1, 21);
inline constexpr PhaseSound kMasonLiftSounds[] = {{1, 15}};
inline constexpr PhaseSound kMasonSplitSounds[] = {{3, 16}, {56, 18}};
inline constexpr PhaseSound kMasonSetSounds[] = {{1, 17}};
inline constexpr PhaseSound kMasonTurnSounds[] = {{1, 19}};
// The block has the same 24 steps as the mason for the lift, but the later runs differ: 54 against
// 62 for the split, 20 against 17 for the set and 28 against 21 for the turn. Equal phase numbers
// therefore do not mean that both layers finish together.
inline constexpr auto kBlockLift = frame_run<25>(1, 24);
inline constexpr auto kBlockSplit = frame_run<55>(1, 18, 3);
inline constexpr auto kBlockSet = frame_run<21>(1, 6, 4);
inline constexpr auto kBlockTurn = frame_run<29>(1, 14, 2);
inline constexpr auto kCutterLookA = frame_run<14>(1, 12);
inline constexpr auto kCutterLookB = frame_run<63>(1, 12, 6);
inline constexpr auto kCutterLookC = frame_run<109>(1, 12, 9);
inline constexpr auto kCutA = frame_run<20>(1, 7, 3);
inline constexpr auto kCutB = frame_run<37>(1, 7, 5);
inline constexpr auto kCutC = frame_run<58>(1, 7, 8);
inline constexpr auto kCutD = frame_run<71>(1, 7, 10);
// The strokes fall 22 steps apart, at 1 and 23, and the longer kCutC adds a third at 45. Each list
// has to fit its own run: 45 lies inside the 57 entries of kCutC but would be past the 36 of
// kCutB.
inline constexpr PhaseSound kCutBSounds[] = {{1, 21}, {23, 21}};
inline constexpr PhaseSound kCutCSounds[] = {{1, 21}, {23, 21}, {45, 21}};
inline constexpr PhaseSound kCutDSounds[] = {{24, 21}, {56, 21}};
inline constexpr auto kCutterPush = frame_run<22>(1, 21);
inline constexpr auto kCutterDress = frame_run<64>(1, 19, 4);
inline constexpr auto kCutterSweep = frame_run<16>(1, 5, 3);
inline constexpr auto kCutterRest = frame_hold<11>(1);
inline constexpr auto kSquare = frame_run<162>(1, 30, 6);
inline constexpr PhaseSound kSquareSounds[] = {{42, 13},  {52, 13},  {65, 14}, {100, 13},
                                               {115, 14}, {142, 13}, {150, 14}};

// A cue list that is out of step order stops the build here. Each list is named separately, so a
// new one is unchecked until it gets its own line.
static_assert(cues_in_step_order(kDigSounds));
static_assert(cues_in_step_order(kButcherSounds));
static_assert(cues_in_step_order(kMineTipSounds));
static_assert(cues_in_step_order(kFurnaceSounds));
static_assert(cues_in_step_order(kPourSounds));
static_assert(cues_in_step_order(kMasonLiftSounds));
static_assert(cues_in_step_order(kMasonSplitSounds));
static_assert(cues_in_step_order(kMasonSetSounds));
static_assert(cues_in_step_order(kMasonTurnSounds));
static_assert(cues_in_step_order(kCutBSounds));
static_assert(cues_in_step_order(kCutCSounds));
static_assert(cues_in_step_order(kCutDSounds));
static_assert(cues_in_step_order(kSquareSounds));

// The span is empty, so a phase using it has no entries to step through and the frame number
// beside it is all there is to show. Code that reads a phase's run must test for this before
// taking its first entry.
inline constexpr std::span<const int8_t> kWaits{};  // a phase that shows its still frame and waits

}  // namespace producer_tables

// The lists wrapped here take their length from their rows, 1, 5 and 8 phases, so a row can be
// added without changing a count. The layer arrays below state their length and need it updated.
inline constexpr PhaseProgram woodcutter_program{producer_tables::kWoodcutterPhases};
inline constexpr PhaseProgram pitch_digger_program{producer_tables::kPitchPhases};
inline constexpr PhaseProgram hunter_program{producer_tables::kHunterPhases};

// The iron mine's four layers: the miner, the ore cart, the furnace and the pouring.
inline constexpr std::array<Phase, 7> iron_miner_phases = {{
    {producer_tables::kMineWalk, 0},
    {producer_tables::kMineDig, 118},
    {producer_tables::kMineCarry, 0},
    {producer_tables::kMineTip, 38, producer_tables::kMineTipSounds},
    {producer_tables::kWaits, 59},
    {producer_tables::kMineBack, 58},
    {producer_tables::kMineIdle, 78},
}};
// Waiting and moving alternate, so the cart stands still both before it leaves and before it
// returns.
inline constexpr std::array<Phase, 4> iron_cart_phases = {{
    {producer_tables::kWaits, 0},
    {producer_tables::kCartOut, 50},
    {producer_tables::kWaits, 0},
    {producer_tables::kCartBack, 50},
}};
// This is the one mine layer without a waiting phase; even its idle phase plays a run, of 53
// steps.
inline constexpr std::array<Phase, 3> iron_furnace_phases = {{
    {producer_tables::kFurnaceIdle, 126},
    {producer_tables::kFurnaceMelt, 134, producer_tables::kFurnaceSounds},
    {producer_tables::kFurnaceTap, 134},
}};
inline constexpr std::array<Phase, 2> iron_pour_phases = {{
    {producer_tables::kWaits, 0},
    {producer_tables::kPour, 94, producer_tables::kPourSounds},
}};

// The quarry's four layers: the mason at the block, the block itself, the cutter at the face and
// the mason who squares the block for the pile.
inline constexpr std::array<Phase, 7> quarry_mason_phases = {{
    {producer_tables::kWaits, 1},
    {producer_tables::kMasonLift, 0, producer_tables::kMasonLiftSounds},
    {producer_tables::kWaits, 33},
    {producer_tables::kMasonSplit, 1, producer_tables::kMasonSplitSounds},
    {producer_tables::kWaits, 18},
    {producer_tables::kMasonSet, 1, producer_tables::kMasonSetSounds},
    {producer_tables::kMasonTurn, 1, producer_tables::kMasonTurnSounds},
}};
// The entries carry no names, so a phase is known only by its position. Inserting one shifts the
// numbers of those after it.
inline constexpr std::array<Phase, 7> quarry_block_phases = {{
    {producer_tables::kWaits, 122},
    {producer_tables::kBlockLift, 61},
    {producer_tables::kWaits, 85},
    {producer_tables::kBlockSplit, 83},
    {producer_tables::kWaits, 102},
    {producer_tables::kBlockSet, 102},
    {producer_tables::kBlockTurn, 108},
}};
// Three looks come first, then four cuts, of which only the first is silent. A stated length of 12
// rejects a thirteenth row at compile time, but a missing row would leave an empty phase at the
// end without an error.
inline constexpr std::array<Phase, 12> quarry_cutter_phases = {{
    {producer_tables::kCutterLookA, 122},
    {producer_tables::kCutterLookB, 122},
    {producer_tables::kCutterLookC, 122},
    {producer_tables::kCutA, 134},
    {producer_tables::kCutB, 134, producer_tables::kCutBSounds},
    {producer_tables::kCutC, 134, producer_tables::kCutCSounds},
    {producer_tables::kCutD, 134, producer_tables::kCutDSounds},
    {producer_tables::kWaits, 141},
    {producer_tables::kCutterPush, 141},
    {producer_tables::kCutterDress, 165},
    {producer_tables::kCutterSweep, 185},
    {producer_tables::kCutterRest, 190},
}};
// Both phases name frame 193. The run has 161 steps, and its last cue, at 150, leaves little room
// for shortening it.
inline constexpr std::array<Phase, 2> quarry_squarer_phases = {{
    {producer_tables::kWaits, 193},
    {producer_tables::kSquare, 193, producer_tables::kSquareSounds},
}};
