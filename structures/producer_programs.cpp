/*
 * Builds the producers' work cycles as constants, from small pieces up: frame runs give a picture
 * for each step, cue lists tie sounds to steps, and phases join a run with a frame number and,
 * where needed, a cue list. The woodcutter, pitch digger and hunter each wrap one list of phases
 * in a PhaseProgram. The iron mine and the quarry have one phase array for each of their four
 * layers. Nothing here is computed while the game runs, and the static_asserts check the order of
 * the cue lists during the build.
 */
#include "structures/producer_programs.h"

namespace {

// Sizes count the end mark; the positive entries are the behaviour, the frames stand-in sprites.
constexpr auto kChop = frame_run<97>(1, 16, 6);

// The three digging runs follow one another through frames 1 to 34. Twelve frames held four steps
// each make 48 entries plus the end mark, hence 49; the last ten frames held eight steps make 80
// plus one, hence 81.
constexpr auto kDigIn = frame_run<49>(1, 12, 4);
constexpr auto kDig = frame_run<49>(13, 24, 4);
constexpr auto kDigOut = frame_run<81>(25, 34, 8);
constexpr PhaseSound kDigSounds[] = {{1, 53}, {3, 54}, {10, 52}, {20, 55}, {25, 52}};

constexpr auto kHunterIn = frame_hold<17>(1);
// The size, not the frame range, fixes how long a run lasts. Nineteen frames at two steps would
// need 38 entries, but 33 leaves 32 before the end mark, so changing the range or the hold alone
// does not change the timing.
constexpr auto kButcher = frame_run<33>(1, 19, 2);
constexpr auto kHunterOut = frame_hold<17>(19);
constexpr PhaseSound kButcherSounds[] = {{4, 85}};

constexpr Phase kWoodcutterPhases[] = {{kChop, 0}};
// The middle run is entered three times, so the full list comes to 48 + 3 * 48 + 80 = 272 steps.
// Adding or removing a row of kDig changes the cycle by 48 steps.
constexpr Phase kPitchPhases[] = {
    {kDigIn, 0, kDigSounds}, {kDig, 0, kDigSounds},    {kDig, 0, kDigSounds},
    {kDig, 0, kDigSounds},   {kDigOut, 0, kDigSounds},
};
constexpr Phase kHunterPhases[] = {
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
constexpr auto kMineWalk = frame_run<81>(1, 20, 4);
constexpr auto kMineDig = frame_run<401>(1, 8, 2);
constexpr auto kMineCarry = frame_run<77>(21, 37, 4);
constexpr auto kMineTip = frame_run<107>(1, 20, 5);
constexpr auto kMineBack = frame_run<99>(1, 19, 5);
constexpr auto kMineIdle = frame_run<183>(1, 20, 9);
constexpr PhaseSound kMineTipSounds[] = {{0, 31}, {24, 31}, {48, 31}, {72, 31}};
constexpr auto kCartOut = frame_run<24>(1, 23);
constexpr auto kCartBack = frame_run<12>(1, 11);
constexpr auto kFurnaceIdle = frame_run<54>(1, 8, 7);
constexpr auto kFurnaceMelt = frame_run<401>(1, 27, 15);
constexpr auto kFurnaceTap = frame_run<29>(1, 27, 1);
// From step 100 the same sound returns every 90 steps: 100, 190, 280, 370. One more would fall at
// 460, past the 400 entries of kFurnaceMelt.
constexpr PhaseSound kFurnaceSounds[] = {{20, 32},  {55, 27},  {65, 28}, {100, 29},
                                         {190, 29}, {280, 29}, {370, 29}};
constexpr auto kPour = frame_run<83>(1, 30, 3);
constexpr PhaseSound kPourSounds[] = {{0, 30}};

// Quarry.
constexpr auto kMasonLift = frame_run<25>(1, 24);
constexpr auto kMasonSplit = frame_run<63>(1, 16, 4);
constexpr auto kMasonSet = frame_run<18>(1, 17);
constexpr auto kMasonTurn = frame_run<22>(1, 21);
constexpr PhaseSound kMasonLiftSounds[] = {{1, 15}};
constexpr PhaseSound kMasonSplitSounds[] = {{3, 16}, {56, 18}};
constexpr PhaseSound kMasonSetSounds[] = {{1, 17}};
constexpr PhaseSound kMasonTurnSounds[] = {{1, 19}};
constexpr auto kBlockLift = frame_run<25>(1, 24);
constexpr auto kBlockSplit = frame_run<55>(1, 18, 3);
constexpr auto kBlockSet = frame_run<21>(1, 6, 4);
constexpr auto kBlockTurn = frame_run<29>(1, 14, 2);
constexpr auto kCutterLookA = frame_run<14>(1, 12);
constexpr auto kCutterLookB = frame_run<63>(1, 12, 6);
constexpr auto kCutterLookC = frame_run<109>(1, 12, 9);
constexpr auto kCutA = frame_run<20>(1, 7, 3);
constexpr auto kCutB = frame_run<37>(1, 7, 5);
constexpr auto kCutC = frame_run<58>(1, 7, 8);
constexpr auto kCutD = frame_run<71>(1, 7, 10);
constexpr PhaseSound kCutBSounds[] = {{1, 21}, {23, 21}};
constexpr PhaseSound kCutCSounds[] = {{1, 21}, {23, 21}, {45, 21}};
constexpr PhaseSound kCutDSounds[] = {{24, 21}, {56, 21}};
constexpr auto kCutterPush = frame_run<22>(1, 21);
constexpr auto kCutterDress = frame_run<64>(1, 19, 4);
constexpr auto kCutterSweep = frame_run<16>(1, 5, 3);
constexpr auto kCutterRest = frame_hold<11>(1);
constexpr auto kSquare = frame_run<162>(1, 30, 6);
constexpr PhaseSound kSquareSounds[] = {{42, 13},  {52, 13},  {65, 14}, {100, 13},
                                        {115, 14}, {142, 13}, {150, 14}};

// The check sees only the cue list, not the run it is paired with. After shortening a run, compare
// its size with the last cue by hand; kDigSounds ends at step 25, inside the 48 entries of the
// shortest run that uses it.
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

constexpr std::span<const int8_t> kWaits{};  // a phase that shows its still frame and waits

}  // namespace

// constinit makes the build fail if a table cannot be set up at compile time, so these are ready
// before any start-up code that runs dynamically.
constinit const PhaseProgram woodcutter_program{kWoodcutterPhases};
constinit const PhaseProgram pitch_digger_program{kPitchPhases};
constinit const PhaseProgram hunter_program{kHunterPhases};

constinit const std::array<Phase, 7> iron_miner_phases = {{
    {kMineWalk, 0},
    {kMineDig, 118},
    {kMineCarry, 0},
    {kMineTip, 38, kMineTipSounds},
    {kWaits, 59},
    {kMineBack, 58},
    {kMineIdle, 78},
}};
constinit const std::array<Phase, 4> iron_cart_phases = {{
    {kWaits, 0},
    {kCartOut, 50},
    {kWaits, 0},
    {kCartBack, 50},
}};
constinit const std::array<Phase, 3> iron_furnace_phases = {{
    {kFurnaceIdle, 126},
    {kFurnaceMelt, 134, kFurnaceSounds},
    {kFurnaceTap, 134},
}};
constinit const std::array<Phase, 2> iron_pour_phases = {{
    {kWaits, 0},
    {kPour, 94, kPourSounds},
}};

constinit const std::array<Phase, 7> quarry_mason_phases = {{
    {kWaits, 1},
    {kMasonLift, 0, kMasonLiftSounds},
    {kWaits, 33},
    {kMasonSplit, 1, kMasonSplitSounds},
    {kWaits, 18},
    {kMasonSet, 1, kMasonSetSounds},
    {kMasonTurn, 1, kMasonTurnSounds},
}};
// Row for row this matches the mason's array: wait, lift, wait, split, wait, set, turn. Keep the
// two aligned when inserting a phase.
constinit const std::array<Phase, 7> quarry_block_phases = {{
    {kWaits, 122},
    {kBlockLift, 61},
    {kWaits, 85},
    {kBlockSplit, 83},
    {kWaits, 102},
    {kBlockSet, 102},
    {kBlockTurn, 108},
}};
constinit const std::array<Phase, 12> quarry_cutter_phases = {{
    {kCutterLookA, 122},
    {kCutterLookB, 122},
    {kCutterLookC, 122},
    {kCutA, 134},
    {kCutB, 134, kCutBSounds},
    {kCutC, 134, kCutCSounds},
    {kCutD, 134, kCutDSounds},
    {kWaits, 141},
    {kCutterPush, 141},
    {kCutterDress, 165},
    {kCutterSweep, 185},
    {kCutterRest, 190},
}};
constinit const std::array<Phase, 2> quarry_squarer_phases = {{
    {kWaits, 193},
    {kSquare, 193, kSquareSounds},
}};
