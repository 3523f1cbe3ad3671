#pragma once
// The seven workshops' work-cycle programs, the looks of their phases and the steps at which the
// worker counts as inside; constant data read by the workshop handlers.
#include <cstdint>
#include <span>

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

extern const WorkshopKind workshop_kinds[WORKSHOP_KIND_COUNT];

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
