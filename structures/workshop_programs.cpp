#include "structures/workshop_programs.h"

#include <array>

#include "rules/players.h"

namespace {

// Frame tables: the count of positive entries is the behaviour, the frames are the stand-in
// sprites of the workshops' animation file. Sizes count the end mark.

// Fletcher's, bows: carving, then standing at the window.
constexpr auto kBowCarve = frame_run<298>(1, 35, 9);
constexpr auto kBowCarveNet = frame_run<145>(1, 35, 5);
constexpr auto kBowShow = frame_hold<34>(36);
// Fletcher's, crossbows.
constexpr auto kCrossbowCarve = frame_run<383>(1, 24, 16);
constexpr auto kCrossbowCarveNet = frame_run<128>(1, 24, 6);
constexpr auto kCrossbowShow = frame_hold<34>(36);
// Blacksmith's, swords: forging strokes of three lengths, the quench at the end.
constexpr auto kSwordHeat = frame_run<85>(1, 21, 4);
constexpr auto kSwordStrike = frame_run<62>(22, 42, 3);
constexpr auto kSwordTurn = frame_run<43>(43, 63, 2);
constexpr auto kSwordGrip = frame_run<9>(64, 71, 1);
constexpr auto kSwordQuench = frame_run<56>(72, 82, 5);
// Blacksmith's, maces.
constexpr auto kMaceHeat = frame_run<71>(1, 35, 2);
constexpr auto kMaceHeatNet = frame_run<31>(1, 30, 1);
constexpr auto kMaceCast = frame_run<75>(36, 64, 3);
constexpr auto kMaceFile = frame_run<242>(1, 40, 6);
constexpr auto kMaceFileNet = frame_run<111>(1, 40, 3);
// Poleturner's, spears.
constexpr auto kSpearTurn = frame_run<138>(1, 40, 4);
constexpr auto kSpearTurnNet = frame_run<72>(1, 40, 2);
constexpr auto kSpearShow = frame_hold<27>(41);
// Poleturner's, pikes: he comes in and steps back into the dark of frame 61 at the end.
constexpr auto kPikeFetch = frame_join(frame_run<61>(1, 30, 2), frame_hold<21>(61));
constexpr auto kPikeTurn = frame_run<199>(1, 40, 5);
constexpr auto kPikeTurnNet = frame_run<34>(1, 33, 1);
constexpr auto kPikeShow = frame_hold<36>(41);
// Armourer's: frame 5 is the hammer on the plate.
constexpr auto kArmourBeat = frame_run<447>(1, 15, 4);
constexpr auto kArmourBeatNet = frame_run<112>(1, 15, 2);
constexpr auto kArmourShow = frame_hold<18>(16);
// Tanner's.
constexpr auto kTanFetch = frame_run<41>(1, 12, 4);
constexpr auto kTanFetchNet = frame_run<2>(1, 1);
constexpr auto kTanScrape = frame_run<53>(1, 13, 4);
constexpr auto kTanScrapeNet = frame_run<14>(1, 13);
constexpr auto kTanTurn = frame_run<27>(1, 12, 3);
constexpr auto kTanLeave = frame_run<29>(1, 12, 3);
constexpr auto kTanStretch = frame_run<91>(1, 26, 4);
constexpr auto kTanStretchNet = frame_run<34>(1, 26, 2);
constexpr auto kTanStretchOut = frame_run<33>(1, 26, 2);
constexpr auto kTanCut = frame_run<151>(1, 30, 5);
constexpr auto kTanCutNet = frame_run<151>(1, 30, 3);
constexpr auto kTanCutOut = frame_run<33>(1, 30, 2);
// Baker's.
constexpr auto kBakeKnead = frame_run<393>(1, 63, 7);
constexpr auto kBakeShow = frame_hold<17>(64);
// Brewer's.
constexpr auto kBrewMash = frame_run<417>(1, 16, 26);
constexpr auto kBrewStir = frame_run<33>(1, 16, 2);
constexpr auto kBrewCarry = frame_run<41>(1, 16, 3);
constexpr auto kBrewTap = frame_run<33>(1, 16, 2);
constexpr auto kBrewRoll = frame_run<45>(1, 16, 3);

// Sounds at steps.
constexpr PhaseSound kBowSounds[] = {{8, 59}, {58, 59}};
constexpr PhaseSound kSwordStrikeSounds[] = {{24, 44}, {34, 44}, {44, 44}};
constexpr PhaseSound kSwordQuenchSounds[] = {{30, 46}};
constexpr PhaseSound kMaceCastSounds[] = {{24, 47}, {60, 48}};
constexpr PhaseSound kMaceFileSounds[] = {{5, 49}, {30, 49}, {55, 49}, {80, 49}, {109, 49}};
constexpr PhaseSound kSpearSounds[] = {{7, 67},   {39, 67},  {74, 67},
                                       {106, 67}, {140, 67}, {175, 67}};
constexpr PhaseSound kPikeSounds[] = {{2, 68}, {48, 68}};
constexpr PhaseSound kTanScrapeSounds[] = {{0, 57},  {7, 58},  {14, 57}, {21, 58},
                                           {26, 57}, {33, 58}, {41, 57}, {47, 58}};
constexpr PhaseSound kTanStretchSounds[] = {{15, 56}, {24, 56}, {30, 56}, {40, 56}, {46, 56}};
constexpr PhaseSound kBakeSounds[] = {{21, 51},  {35, 50},  {98, 51},  {115, 51},
                                      {129, 50}, {192, 51}, {209, 51}, {223, 50},
                                      {286, 51}, {303, 51}, {317, 50}, {380, 51}};
constexpr PhaseSound kBrewMashSounds[] = {{5, 62},   {52, 62},  {100, 62}, {150, 62}, {200, 62},
                                          {250, 62}, {300, 62}, {350, 62}, {400, 62}};
constexpr PhaseSound kBrewStepSounds[] = {{5, 62}};

static_assert(cues_in_step_order(kBowSounds));
static_assert(cues_in_step_order(kSwordStrikeSounds));
static_assert(cues_in_step_order(kSwordQuenchSounds));
static_assert(cues_in_step_order(kMaceCastSounds));
static_assert(cues_in_step_order(kMaceFileSounds));
static_assert(cues_in_step_order(kSpearSounds));
static_assert(cues_in_step_order(kPikeSounds));
static_assert(cues_in_step_order(kTanScrapeSounds));
static_assert(cues_in_step_order(kTanStretchSounds));
static_assert(cues_in_step_order(kBakeSounds));
static_assert(cues_in_step_order(kBrewMashSounds));
static_assert(cues_in_step_order(kBrewStepSounds));

constexpr PhaseShade kFadeIn30{SHADE_FADE_IN, 30};
constexpr PhaseShade kFadeInTo0{SHADE_FADE_IN_TO_0};
constexpr PhaseShade kFadeOut{SHADE_FADE_OUT, 1};
constexpr PhaseShade kFadeOut2{SHADE_FADE_OUT, 2};
constexpr PhaseShade kKeep{};

// ---- Programs ----
constexpr Phase kBowPhases[] = {
    {kBowCarve, 0, kBowSounds, PHASE_NET_TABLE, kBowCarveNet},
    {kBowShow, 0, {}, PHASE_NET_SKIP},
};
constexpr PhaseShade kBowShades[] = {kFadeIn30, kFadeOut};
constexpr PhaseProgram kBows{kBowPhases};

constexpr Phase kCrossbowPhases[] = {
    {kCrossbowCarve, 36, {}, PHASE_NET_TABLE, kCrossbowCarveNet},
    {kCrossbowShow, 36, {}, PHASE_NET_SKIP},
};
constexpr PhaseProgram kCrossbows{kCrossbowPhases};

constexpr Phase kSwordPhases[] = {
    {kSwordHeat, 24},
    {kSwordStrike, 24, kSwordStrikeSounds, PHASE_NET_SAME, {}, 6},
    {kSwordTurn, 24},
    {kSwordStrike, 24, kSwordStrikeSounds},
    {kSwordGrip, 24},
    {kSwordStrike, 24, kSwordStrikeSounds},
    {kSwordStrike, 24, kSwordStrikeSounds},
    {kSwordQuench, 24, kSwordQuenchSounds},
};
constexpr PhaseShade kSwordShades[] = {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep};
constexpr PhaseProgram kSwords{kSwordPhases};

constexpr Phase kMacePhases[] = {
    {kMaceHeat, 110, {}, PHASE_NET_TABLE, kMaceHeatNet},
    {kMaceCast, 110, kMaceCastSounds},
    {kMaceFile, 175, kMaceFileSounds, PHASE_NET_TABLE, kMaceFileNet},
};
constexpr PhaseShade kMaceShades[] = {kKeep, kKeep, kKeep};
constexpr PhaseProgram kMaces{kMacePhases};

constexpr Phase kSpearPhases[] = {
    {kSpearTurn, 94, kSpearSounds, PHASE_NET_TABLE, kSpearTurnNet},
    {kSpearShow, 94},
};
constexpr PhaseProgram kSpears{kSpearPhases};

constexpr Phase kPikePhases[] = {
    {kPikeFetch, 0},
    {kPikeTurn, 61, kPikeSounds, PHASE_NET_TABLE, kPikeTurnNet},
    {kPikeTurn, 61, kPikeSounds, PHASE_NET_TABLE, kPikeTurnNet},
    {kPikeShow, 61},
};
constexpr PhaseShade kPikeShades[] = {
    {SHADE_FADE_IN_RISE, 30, 61}, {SHADE_FALL_UNTIL, 31}, {SHADE_FALL_UNTIL, 31}, kFadeOut};
constexpr PhaseProgram kPikes{kPikePhases};

constexpr Phase kArmourPhases[] = {
    {kArmourBeat, 0, {}, PHASE_NET_TABLE, kArmourBeatNet},
    {kArmourShow, 0},
};
constexpr PhaseShade kArmourShades[] = {kFadeInTo0, kFadeOut2};
constexpr PhaseProgram kArmour{kArmourPhases};

constexpr Phase kTanPhases[] = {
    {kTanFetch, 0, {}, PHASE_NET_TABLE, kTanFetchNet},
    {kTanScrape, 12, kTanScrapeSounds, PHASE_NET_TABLE, kTanScrapeNet},
    {kTanTurn, 0},
    {kTanScrape, 12, kTanScrapeSounds, PHASE_NET_TABLE, kTanScrapeNet},
    {kTanTurn, 0},
    {kTanScrape, 12, kTanScrapeSounds, PHASE_NET_TABLE, kTanScrapeNet},
    {kTanLeave, 0},
    {kTanStretch, 25, kTanStretchSounds, PHASE_NET_TABLE, kTanStretchNet},
    {kTanStretchOut, 25},
    {kTanCut, 51, {}, PHASE_NET_TABLE, kTanCutNet},
    {kTanCutOut, 51, {}, PHASE_NET_SKIP},
};
constexpr PhaseShade kTanShades[] = {kFadeInTo0, kKeep,      kKeep,    kKeep,      kKeep,   kKeep,
                                     kFadeOut,   kFadeInTo0, kFadeOut, kFadeInTo0, kFadeOut};
constexpr PhaseProgram kTan{kTanPhases};

constexpr Phase kBakePhases[] = {
    {kBakeKnead, 0, kBakeSounds},
    {kBakeShow, 0},
};
constexpr PhaseShade kBakeShades[] = {{SHADE_FADE_IN_BY_2, 14}, kFadeOut2};
constexpr PhaseProgram kBake{kBakePhases};

constexpr Phase kBrewPhases[] = {
    {kBrewMash, 0, kBrewMashSounds},
    {kBrewStir, 16},
    {kBrewCarry, 0, kBrewStepSounds},
    {kBrewStir, 16},
    {kBrewCarry, 0, kBrewStepSounds},
    {kBrewStir, 16},
    {kBrewTap, 32},
    {kBrewRoll, 0, kBrewStepSounds},
};
constexpr PhaseShade kBrewShades[] = {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep};
constexpr PhaseProgram kBrew{kBrewPhases, PHASE_END_NOT_POSITIVE, 0, 4};

// ---- Workshops ----
constexpr WorkshopProgram kFletcherPrograms[] = {{GOODS_BOWS, &kBows, kBowShades},
                                                 {GOODS_CROSSBOWS, &kCrossbows, kBowShades}};
constexpr WorkshopProgram kBlacksmithPrograms[] = {{GOODS_SWORDS, &kSwords, kSwordShades},
                                                   {GOODS_MACES, &kMaces, kMaceShades}};
constexpr WorkshopProgram kPoleturnerPrograms[] = {{GOODS_SPEARS, &kSpears, kBowShades},
                                                   {GOODS_PIKES, &kPikes, kPikeShades}};
constexpr WorkshopProgram kArmourerPrograms[] = {{0, &kArmour, kArmourShades}};
constexpr WorkshopProgram kTannerPrograms[] = {{0, &kTan, kTanShades}};
constexpr WorkshopProgram kBakerPrograms[] = {{0, &kBake, kBakeShades}};
constexpr WorkshopProgram kBrewerPrograms[] = {{0, &kBrew, kBrewShades}};

constexpr int16_t kInside45[] = {4, 5};
constexpr int16_t kInside56[] = {5, 6};
constexpr int16_t kInsideArmourer[] = {5, 6, 109};  // 109: changing into a soldier at the bench
constexpr int16_t kInside34[] = {3, 4};

}  // namespace

const WorkshopKind workshop_kinds[WORKSHOP_KIND_COUNT] = {
    {kFletcherPrograms, kInside45},   {kBlacksmithPrograms, kInside56},
    {kPoleturnerPrograms, kInside56}, {kArmourerPrograms, kInsideArmourer},
    {kTannerPrograms, kInside56},     {kBakerPrograms, kInside34},
    {kBrewerPrograms, kInside56},
};

namespace {

static_assert(std::size(kBowCarve) == 298 && std::size(kBakeKnead) == 393);

}  // namespace

int32_t armourer_single_frame(int32_t step) {
    if (step < 0 || size_t(step) >= kArmourBeat.size()) return 0;
    return kArmourBeat[size_t(step)];
}
