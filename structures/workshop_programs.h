#pragma once
// The seven workshops' work-cycle programs, the looks of their phases and the steps at which the
// worker counts as inside; constant data read by the workshop handlers.
#include <cstdint>
#include <span>

#include "rules/players.h"
#include "structures/phase_runner.h"

// How a phase darkens the worker's figure. The handler clamps the shade to 0..31 afterwards.
enum ShadeRule : uint8_t {
    SHADE_KEEP = 0,      // left as it is
    SHADE_FADE_IN,       // 31 and no frame at step 0, then 1 less a tick below step `limit`, then 0
    SHADE_FADE_IN_BY_2,  // the same, 2 less a tick up to step `limit`
    SHADE_FADE_IN_TO_0,  // 31 at step 0, then 1 less a tick down to 0
    SHADE_FADE_OUT,      // the step times `limit`
    SHADE_FALL_UNTIL,    // 1 less a tick up to step `limit`, then 0
    SHADE_FADE_IN_RISE,  // as SHADE_FADE_IN, then 1 more a tick while frame `frame` shows, else 0
};

struct PhaseShade {
    ShadeRule rule = SHADE_KEEP;
    int16_t limit = 0;
    int16_t frame = 0;
};

struct WorkshopProgram {
    int16_t product;  // the goods kind this program shows; 0 for the workshops of one product
    const PhaseProgram* program;
    std::span<const PhaseShade> shades;  // one per phase
};

struct WorkshopKind {
    std::span<const WorkshopProgram> programs;
    std::span<const int16_t> inside_steps;

    // The program for a product; null for a product the workshop does not make.
    const WorkshopProgram* program_for(int32_t product) const {
        for (const WorkshopProgram& p : programs)
            if (p.product == 0 || p.product == product) return &p;
        return nullptr;
    }
};

enum : int32_t {
    WORKSHOP_FLETCHER = 0,
    WORKSHOP_BLACKSMITH,
    WORKSHOP_POLETURNER,
    WORKSHOP_ARMOURER,
    WORKSHOP_TANNER,
    WORKSHOP_BAKER,
    WORKSHOP_BREWER,
    WORKSHOP_KIND_COUNT,
};

// The armourer hammers whenever his single-game table shows the struck plate, in network games too.
int32_t armourer_single_frame(int32_t step);

// Layer tables of the workshops: the forge's glow (a slow glow, each frame twice) and bellows,
// the chimney smoke, the brewer's vat. Here rather than with the programs: their handlers read
// them on every tick of every row.
inline constexpr auto kForgeGlow = frame_run<17>(1, 8, 2);
inline constexpr auto kForgeBellows = frame_run<41>(9, 24, 1);
inline constexpr auto kChimneySmoke = frame_run<17>(1, 16, 1);
inline constexpr auto kBrewVat = frame_run<257>(1, 16, 16);
inline std::span<const int8_t> forge_glow_frames() {
    return kForgeGlow;
}
inline std::span<const int8_t> forge_bellows_frames() {
    return kForgeBellows;
}
inline std::span<const int8_t> chimney_smoke_frames() {
    return kChimneySmoke;
}
inline std::span<const int8_t> brew_vat_frames() {
    return kBrewVat;
}

// The programs and tables, in the header so that each workshop kind's handler is built with its
// own tables at hand: the program it runs, its phases, shades and inside steps are then fixed
// when the handler is compiled rather than looked up on every row.
namespace workshop_tables {

// Frame tables: the count of positive entries is the behaviour, the frames are the stand-in
// sprites of the workshops' animation file. Sizes count the end mark.

// Fletcher's, bows: carving, then standing at the window.
inline constexpr auto kBowCarve = frame_run<298>(1, 35, 9);
inline constexpr auto kBowCarveNet = frame_run<145>(1, 35, 5);
inline constexpr auto kBowShow = frame_hold<34>(36);
// Fletcher's, crossbows.
inline constexpr auto kCrossbowCarve = frame_run<383>(1, 24, 16);
inline constexpr auto kCrossbowCarveNet = frame_run<128>(1, 24, 6);
inline constexpr auto kCrossbowShow = frame_hold<34>(36);
// Blacksmith's, swords: forging strokes of three lengths, the quench at the end.
inline constexpr auto kSwordHeat = frame_run<85>(1, 21, 4);
inline constexpr auto kSwordStrike = frame_run<62>(22, 42, 3);
inline constexpr auto kSwordTurn = frame_run<43>(43, 63, 2);
inline constexpr auto kSwordGrip = frame_run<9>(64, 71, 1);
inline constexpr auto kSwordQuench = frame_run<56>(72, 82, 5);
// Blacksmith's, maces.
inline constexpr auto kMaceHeat = frame_run<71>(1, 35, 2);
inline constexpr auto kMaceHeatNet = frame_run<31>(1, 30, 1);
inline constexpr auto kMaceCast = frame_run<75>(36, 64, 3);
inline constexpr auto kMaceFile = frame_run<242>(1, 40, 6);
inline constexpr auto kMaceFileNet = frame_run<111>(1, 40, 3);
// Poleturner's, spears.
inline constexpr auto kSpearTurn = frame_run<138>(1, 40, 4);
inline constexpr auto kSpearTurnNet = frame_run<72>(1, 40, 2);
inline constexpr auto kSpearShow = frame_hold<27>(41);
// Poleturner's, pikes: he comes in and steps back into the dark of frame 61 at the end.
inline constexpr auto kPikeFetch = frame_join(frame_run<61>(1, 30, 2), frame_hold<21>(61));
inline constexpr auto kPikeTurn = frame_run<199>(1, 40, 5);
inline constexpr auto kPikeTurnNet = frame_run<34>(1, 33, 1);
inline constexpr auto kPikeShow = frame_hold<36>(41);
// Armourer's: frame 5 is the hammer on the plate.
inline constexpr auto kArmourBeat = frame_run<447>(1, 15, 4);
inline constexpr auto kArmourBeatNet = frame_run<112>(1, 15, 2);
inline constexpr auto kArmourShow = frame_hold<18>(16);
// Tanner's.
inline constexpr auto kTanFetch = frame_run<41>(1, 12, 4);
inline constexpr auto kTanFetchNet = frame_run<2>(1, 1);
inline constexpr auto kTanScrape = frame_run<53>(1, 13, 4);
inline constexpr auto kTanScrapeNet = frame_run<14>(1, 13);
inline constexpr auto kTanTurn = frame_run<27>(1, 12, 3);
inline constexpr auto kTanLeave = frame_run<29>(1, 12, 3);
inline constexpr auto kTanStretch = frame_run<91>(1, 26, 4);
inline constexpr auto kTanStretchNet = frame_run<34>(1, 26, 2);
inline constexpr auto kTanStretchOut = frame_run<33>(1, 26, 2);
inline constexpr auto kTanCut = frame_run<151>(1, 30, 5);
inline constexpr auto kTanCutNet = frame_run<151>(1, 30, 3);
inline constexpr auto kTanCutOut = frame_run<33>(1, 30, 2);
// Baker's.
inline constexpr auto kBakeKnead = frame_run<393>(1, 63, 7);
inline constexpr auto kBakeShow = frame_hold<17>(64);
// Brewer's.
inline constexpr auto kBrewMash = frame_run<417>(1, 16, 26);
inline constexpr auto kBrewStir = frame_run<33>(1, 16, 2);
inline constexpr auto kBrewCarry = frame_run<41>(1, 16, 3);
inline constexpr auto kBrewTap = frame_run<33>(1, 16, 2);
inline constexpr auto kBrewRoll = frame_run<45>(1, 16, 3);

// Sounds at steps.
inline constexpr PhaseSound kBowSounds[] = {{8, 59}, {58, 59}};
inline constexpr PhaseSound kSwordStrikeSounds[] = {{24, 44}, {34, 44}, {44, 44}};
inline constexpr PhaseSound kSwordQuenchSounds[] = {{30, 46}};
inline constexpr PhaseSound kMaceCastSounds[] = {{24, 47}, {60, 48}};
inline constexpr PhaseSound kMaceFileSounds[] = {{5, 49}, {30, 49}, {55, 49}, {80, 49}, {109, 49}};
inline constexpr PhaseSound kSpearSounds[] = {{7, 67},   {39, 67},  {74, 67},
                                              {106, 67}, {140, 67}, {175, 67}};
inline constexpr PhaseSound kPikeSounds[] = {{2, 68}, {48, 68}};
inline constexpr PhaseSound kTanScrapeSounds[] = {{0, 57},  {7, 58},  {14, 57}, {21, 58},
                                                  {26, 57}, {33, 58}, {41, 57}, {47, 58}};
inline constexpr PhaseSound kTanStretchSounds[] = {
    {15, 56}, {24, 56}, {30, 56}, {40, 56}, {46, 56}};
inline constexpr PhaseSound kBakeSounds[] = {{21, 51},  {35, 50},  {98, 51},  {115, 51},
                                             {129, 50}, {192, 51}, {209, 51}, {223, 50},
                                             {286, 51}, {303, 51}, {317, 50}, {380, 51}};
inline constexpr PhaseSound kBrewMashSounds[] = {
    {5, 62}, {52, 62}, {100, 62}, {150, 62}, {200, 62}, {250, 62}, {300, 62}, {350, 62}, {400, 62}};
inline constexpr PhaseSound kBrewStepSounds[] = {{5, 62}};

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

inline constexpr PhaseShade kFadeIn30{SHADE_FADE_IN, 30};
inline constexpr PhaseShade kFadeInTo0{SHADE_FADE_IN_TO_0};
inline constexpr PhaseShade kFadeOut{SHADE_FADE_OUT, 1};
inline constexpr PhaseShade kFadeOut2{SHADE_FADE_OUT, 2};
inline constexpr PhaseShade kKeep{};

// ---- Programs ----
inline constexpr Phase kBowPhases[] = {
    {kBowCarve, 0, kBowSounds, PHASE_NET_TABLE, kBowCarveNet},
    {kBowShow, 0, {}, PHASE_NET_SKIP},
};
inline constexpr PhaseShade kBowShades[] = {kFadeIn30, kFadeOut};
inline constexpr PhaseProgram kBows{kBowPhases};

inline constexpr Phase kCrossbowPhases[] = {
    {kCrossbowCarve, 36, {}, PHASE_NET_TABLE, kCrossbowCarveNet},
    {kCrossbowShow, 36, {}, PHASE_NET_SKIP},
};
inline constexpr PhaseProgram kCrossbows{kCrossbowPhases};

inline constexpr Phase kSwordPhases[] = {
    {kSwordHeat, 24},
    {kSwordStrike, 24, kSwordStrikeSounds, PHASE_NET_SAME, {}, 6},
    {kSwordTurn, 24},
    {kSwordStrike, 24, kSwordStrikeSounds},
    {kSwordGrip, 24},
    {kSwordStrike, 24, kSwordStrikeSounds},
    {kSwordStrike, 24, kSwordStrikeSounds},
    {kSwordQuench, 24, kSwordQuenchSounds},
};
inline constexpr PhaseShade kSwordShades[] = {kKeep, kKeep, kKeep, kKeep,
                                              kKeep, kKeep, kKeep, kKeep};
inline constexpr PhaseProgram kSwords{kSwordPhases};

inline constexpr Phase kMacePhases[] = {
    {kMaceHeat, 110, {}, PHASE_NET_TABLE, kMaceHeatNet},
    {kMaceCast, 110, kMaceCastSounds},
    {kMaceFile, 175, kMaceFileSounds, PHASE_NET_TABLE, kMaceFileNet},
};
inline constexpr PhaseShade kMaceShades[] = {kKeep, kKeep, kKeep};
inline constexpr PhaseProgram kMaces{kMacePhases};

inline constexpr Phase kSpearPhases[] = {
    {kSpearTurn, 94, kSpearSounds, PHASE_NET_TABLE, kSpearTurnNet},
    {kSpearShow, 94},
};
inline constexpr PhaseProgram kSpears{kSpearPhases};

inline constexpr Phase kPikePhases[] = {
    {kPikeFetch, 0},
    {kPikeTurn, 61, kPikeSounds, PHASE_NET_TABLE, kPikeTurnNet},
    {kPikeTurn, 61, kPikeSounds, PHASE_NET_TABLE, kPikeTurnNet},
    {kPikeShow, 61},
};
inline constexpr PhaseShade kPikeShades[] = {
    {SHADE_FADE_IN_RISE, 30, 61}, {SHADE_FALL_UNTIL, 31}, {SHADE_FALL_UNTIL, 31}, kFadeOut};
inline constexpr PhaseProgram kPikes{kPikePhases};

inline constexpr Phase kArmourPhases[] = {
    {kArmourBeat, 0, {}, PHASE_NET_TABLE, kArmourBeatNet},
    {kArmourShow, 0},
};
inline constexpr PhaseShade kArmourShades[] = {kFadeInTo0, kFadeOut2};
inline constexpr PhaseProgram kArmour{kArmourPhases};

inline constexpr Phase kTanPhases[] = {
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
inline constexpr PhaseShade kTanShades[] = {kFadeInTo0, kKeep,      kKeep,    kKeep,
                                            kKeep,      kKeep,      kFadeOut, kFadeInTo0,
                                            kFadeOut,   kFadeInTo0, kFadeOut};
inline constexpr PhaseProgram kTan{kTanPhases};

inline constexpr Phase kBakePhases[] = {
    {kBakeKnead, 0, kBakeSounds},
    {kBakeShow, 0},
};
inline constexpr PhaseShade kBakeShades[] = {{SHADE_FADE_IN_BY_2, 14}, kFadeOut2};
inline constexpr PhaseProgram kBake{kBakePhases};

inline constexpr Phase kBrewPhases[] = {
    {kBrewMash, 0, kBrewMashSounds},
    {kBrewStir, 16},
    {kBrewCarry, 0, kBrewStepSounds},
    {kBrewStir, 16},
    {kBrewCarry, 0, kBrewStepSounds},
    {kBrewStir, 16},
    {kBrewTap, 32},
    {kBrewRoll, 0, kBrewStepSounds},
};
inline constexpr PhaseShade kBrewShades[] = {kKeep, kKeep, kKeep, kKeep,
                                             kKeep, kKeep, kKeep, kKeep};
inline constexpr PhaseProgram kBrew{kBrewPhases, PHASE_END_NOT_POSITIVE, 0, 4};

// ---- Workshops ----
inline constexpr WorkshopProgram kFletcherPrograms[] = {{GOODS_BOWS, &kBows, kBowShades},
                                                        {GOODS_CROSSBOWS, &kCrossbows, kBowShades}};
inline constexpr WorkshopProgram kBlacksmithPrograms[] = {{GOODS_SWORDS, &kSwords, kSwordShades},
                                                          {GOODS_MACES, &kMaces, kMaceShades}};
inline constexpr WorkshopProgram kPoleturnerPrograms[] = {{GOODS_SPEARS, &kSpears, kBowShades},
                                                          {GOODS_PIKES, &kPikes, kPikeShades}};
inline constexpr WorkshopProgram kArmourerPrograms[] = {{0, &kArmour, kArmourShades}};
inline constexpr WorkshopProgram kTannerPrograms[] = {{0, &kTan, kTanShades}};
inline constexpr WorkshopProgram kBakerPrograms[] = {{0, &kBake, kBakeShades}};
inline constexpr WorkshopProgram kBrewerPrograms[] = {{0, &kBrew, kBrewShades}};

inline constexpr int16_t kInside45[] = {4, 5};
inline constexpr int16_t kInside56[] = {5, 6};
inline constexpr int16_t kInsideArmourer[] = {5, 6,
                                              109};  // 109: changing into a soldier at the bench
inline constexpr int16_t kInside34[] = {3, 4};

}  // namespace workshop_tables

inline constexpr WorkshopKind workshop_kinds[WORKSHOP_KIND_COUNT] = {
    {workshop_tables::kFletcherPrograms, workshop_tables::kInside45},
    {workshop_tables::kBlacksmithPrograms, workshop_tables::kInside56},
    {workshop_tables::kPoleturnerPrograms, workshop_tables::kInside56},
    {workshop_tables::kArmourerPrograms, workshop_tables::kInsideArmourer},
    {workshop_tables::kTannerPrograms, workshop_tables::kInside56},
    {workshop_tables::kBakerPrograms, workshop_tables::kInside34},
    {workshop_tables::kBrewerPrograms, workshop_tables::kInside56},
};
