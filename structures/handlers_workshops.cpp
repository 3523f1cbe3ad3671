#include "structures/handlers_workshops.h"

#include "rules/players.h"
#include "structures/handler_shape.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "structures/workshop_programs.h"

namespace {

constexpr int16_t kFullShade = 31;
constexpr int32_t kArmourerStrikeFrame = 5;
constexpr int32_t kArmourerStrikeSound = 96;
constexpr int32_t kBellowsSound = 45;
constexpr int32_t kSmokeBase = 16;
constexpr int32_t kVatBase = 48;
constexpr int32_t kSmokeTicks = 4;
constexpr int32_t kTannerLastNearPhase = 6;

// Built into each kind's copy of the workshop handler: every workshop row runs it every tick.
[[gnu::always_inline]] inline void apply_shade(Structure& s, const PhaseShade& rule) {
    const int32_t step = s.anim_step;
    switch (rule.rule) {
        case SHADE_KEEP:
            break;
        case SHADE_FADE_IN:
        case SHADE_FADE_IN_RISE:
            if (step == 0) {
                s.anim_frame = 0;
                s.shade = kFullShade;
            } else if (step < rule.limit) {
                --s.shade;
            } else if (rule.rule == SHADE_FADE_IN_RISE && s.anim_frame == rule.frame) {
                ++s.shade;
            } else {
                s.shade = 0;
            }
            break;
        case SHADE_FADE_IN_BY_2:
            if (step == 0) {
                s.anim_frame = 0;
                s.shade = kFullShade;
            } else {
                s.shade = step <= rule.limit ? int16_t(s.shade - 2) : int16_t(0);
            }
            break;
        case SHADE_FADE_IN_TO_0:
            s.shade = step == 0 ? kFullShade : int16_t(s.shade - 1);
            break;
        case SHADE_FADE_OUT:
            s.shade = int16_t(step * rule.limit);
            break;
        case SHADE_FALL_UNTIL:
            s.shade = step <= rule.limit ? int16_t(s.shade - 1) : int16_t(0);
            break;
    }
    clamp_shade(s);
}

// One frame of a looping layer table (its end mark left out); a counter from a file outside the
// loop starts it again.
int32_t loop_frame(std::span<const int8_t> table, int32_t counter) {
    const int32_t length = int32_t(table.size()) - 1;
    return counter >= 0 && counter < length ? table[size_t(counter)] : table[0];
}

void advance_loop(std::span<const int8_t> table, int32_t& counter) {
    const int32_t length = int32_t(table.size()) - 1;
    counter = counter >= 0 && counter + 1 < length ? counter + 1 : 0;
}

// The chimney smokes while the workshop has its worker, whether he is in or out.
void run_smoke(Structure& s) {
    s.layer_counter[4] = (s.layer_counter[4] + 1) % kSmokeTicks;
    if (s.layer_counter[4] == 0) advance_loop(chimney_smoke_frames(), s.layer_counter[1]);
    s.layer_frame[1] =
        s.worker[0] != 0 ? kSmokeBase + loop_frame(chimney_smoke_frames(), s.layer_counter[1]) : 0;
}

// The forge glows while the smith is inside, and the bellows blow after his hammering phases.
void run_forge(Structure& s) {
    if (s.worker_inside == 0) {
        s.layer_frame[0] = 0;
        return;
    }
    if (s.stepped != 1) return;
    const bool bellows = s.layer_counter[3] == 1;
    if (bellows && (s.layer_counter[0] == 0 || s.layer_counter[0] == 16))
        play_structure_sound(kBellowsSound, s);
    const Phase table{bellows ? forge_bellows_frames() : forge_glow_frames()};
    const PhaseLook look = advance_layer(table, s.layer_counter[0], false, PHASE_END_NOT_POSITIVE);
    if (!look.ended) {
        s.layer_frame[0] = look.frame;
        return;
    }
    const int32_t p = s.work_phase;
    s.layer_counter[3] = p == 1 || p == 3 || p == 5 || p == 6 || p == 7 ? 1 : 0;
}

// The bread on the table grows through the kneading phase.
int32_t bread_frame(const Structure& s) {
    if (s.worker[0] == 0) return 0;
    if (s.work_phase == 1) return 68;
    if (s.work_phase != 0) return 0;
    const int32_t step = s.anim_step;
    return step <= 99 ? 0 : step <= 193 ? 65 : step <= 287 ? 66 : step < 382 ? 67 : 68;
}

void run_vat(Structure& s) {
    if (s.worker_inside == 0) {
        s.layer_frame[0] = 0;
        return;
    }
    if (s.stepped == 1) advance_loop(brew_vat_frames(), s.layer_counter[0]);
    s.layer_frame[0] = kVatBase + loop_frame(brew_vat_frames(), s.layer_counter[0]);
}

// The computer lord's count of the workshops that use up each of his raw goods this tick; the
// tanner's hides are counted nowhere.
constexpr int32_t PlayerRecord::*kLordCounts[WORKSHOP_KIND_COUNT] = {
    &PlayerRecord::ai_wood_workshops,
    &PlayerRecord::ai_iron_workshops,
    &PlayerRecord::ai_wood_workshops,
    &PlayerRecord::ai_iron_workshops,
    nullptr,
    &PlayerRecord::ai_bakeries,
    &PlayerRecord::ai_breweries,
};

// The shared shape of the seven: work flag, look variant, program with its sounds and shade,
// door. A product that is not the workshop's own runs no program at all. One copy per kind, so
// that each kind's choices are made when it is built rather than on every row.
template <int32_t Kind>
void run_workshop(int32_t row, Structure& s, bool works) {
    register_structure(row);
    if constexpr (kLordCounts[Kind] != nullptr) raise_owner_count(s, kLordCounts[Kind]);
    // The lord's bakers' and brewers' workshops with all their workers.
    if constexpr (Kind == WORKSHOP_BAKER) {
        if (s.workers_missing == 0) raise_owner_count(s, &PlayerRecord::ai_bakeries_staffed);
    }
    if constexpr (Kind == WORKSHOP_BREWER) {
        if (s.workers_missing == 0) raise_owner_count(s, &PlayerRecord::ai_breweries_staffed);
    }
    s.work_state = works ? 1 : 0;
    refresh_workshop_variant(s);
    const WorkshopKind& k = workshop_kinds[Kind];
    if (const WorkshopProgram* w = k.program_for(s.product)) {
        const bool net = handlers_in_network_game();
        run_phase_program(*w->program, s, net);
        play_phase_sound(*w->program, s);
        if (Kind == WORKSHOP_ARMOURER && s.stepped == 1 && s.work_phase == 0 &&
            armourer_single_frame(s.anim_step) == kArmourerStrikeFrame)
            play_structure_sound(kArmourerStrikeSound, s);
        if (s.work_phase >= 0 && size_t(s.work_phase) < w->shades.size())
            apply_shade(s, w->shades[size_t(s.work_phase)]);
    }
    update_door_look(row, s, k.inside_steps);
}

// The row the walk is at, and the row itself.
struct Current {
    int32_t row;
    Structure& s;
};

Current current() {
    return {current_structure, walked_structure()};
}

}  // namespace

void tick_fletchers_workshop() {
    const auto [row, s] = current();
    run_workshop<WORKSHOP_FLETCHER>(row, s, first_worker_worked(s) != 0);
    s.layers_on = 0;
    wave_owner_flag(s);
}

void tick_blacksmiths_workshop() {
    const auto [row, s] = current();
    run_workshop<WORKSHOP_BLACKSMITH>(row, s, first_worker_worked(s) != 0);
    s.layers_on = 1;
    run_forge(s);
    run_smoke(s);
    wave_owner_flag(s);
}

void tick_poleturners_workshop() {
    const auto [row, s] = current();
    run_workshop<WORKSHOP_POLETURNER>(row, s, first_worker_worked(s) != 0);
    s.layers_on = 1;
    wave_owner_flag(s);
}

void tick_armourers_workshop() {
    const auto [row, s] = current();
    run_workshop<WORKSHOP_ARMOURER>(row, s, first_worker_worked(s) != 0);
    s.layers_on = 0;
    wave_owner_flag(s);
}

// The tanner works nearer the window in his first phases: his figure sits a pixel further right
// and down there.
void tick_tanners_workshop() {
    const auto [row, s] = current();
    run_workshop<WORKSHOP_TANNER>(row, s, first_worker_worked(s) != 0);
    const StructureTypeProps& p = structure_type_props(s.type);
    const int16_t near = s.work_phase <= kTannerLastNearPhase ? 1 : 0;
    s.anim_offset_x = int16_t(p.anim_offset_x + near);
    s.anim_offset_y = int16_t(p.anim_offset_y + near);
    s.layers_on = 0;
    wave_owner_flag(s);
}

void tick_bakers_workshop() {
    const auto [row, s] = current();
    run_workshop<WORKSHOP_BAKER>(row, s, first_worker_worked(s) != 0);
    s.layers_on = 1;
    s.layer_frame[0] = bread_frame(s);
    run_smoke(s);
    wave_owner_flag(s);
}

// The brewer's vat only turns while he is inside, by the door look of the last tick.
void tick_brewers_workshop() {
    const auto [row, s] = current();
    run_workshop<WORKSHOP_BREWER>(row, s, first_worker_worked(s) != 0 && s.worker_inside != 0);
    s.layers_on = 1;
    run_vat(s);
    run_smoke(s);
    wave_owner_flag(s);
}
