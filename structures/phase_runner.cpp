#include "structures/phase_runner.h"

#include "engine/sound/fx_manager.h"

namespace {

void play_through_fx_manager(int32_t group, int32_t x, int32_t y) {
    fx_manager.play_fx_at(group, x, y);
}

std::span<const int8_t> table_of(const Phase& p, bool net) {
    if (!net || p.net == PHASE_NET_SAME) return p.frames;
    if (p.net == PHASE_NET_TABLE) return p.net_frames;
    return {};
}

PhaseLook read_entry(const Phase& p, int32_t step, bool net, PhaseEnd end) {
    const std::span<const int8_t> t = table_of(p, net);
    if (step < 0 || size_t(step) >= t.size()) return {true, 0};
    const int32_t entry = t[size_t(step)];
    if (entry < 0 || (entry == 0 && end == PHASE_END_NOT_POSITIVE)) return {true, 0};
    return {false, entry > 0 ? entry + p.base : 0};
}

bool valid_phase(const PhaseProgram& program, int32_t phase) {
    return phase >= 0 && size_t(phase) < program.phases.size();
}

}  // namespace

StructureSoundSink structure_sound_sink = play_through_fx_manager;

void play_structure_sound(int32_t group, const Structure& s) {
    if (group > 0) structure_sound_sink(group, s.tile_x, s.tile_y);
}

PhaseLook look_up_phase(const PhaseProgram& program, int32_t phase, int32_t step, bool net) {
    if (!valid_phase(program, phase)) return {true, 0};
    return read_entry(program.phases[size_t(phase)], step, net, program.end);
}

ProgramTick run_phase_program(const PhaseProgram& program, Structure& s, bool net) {
    const int32_t phase = s.work_phase;
    if (!valid_phase(program, phase)) {
        s.anim_step = 0;
        s.work_phase = 0;
        return {phase, true, false};
    }
    const PhaseLook look = look_up_phase(program, phase, s.anim_step, net);
    if (!look.ended) {
        s.anim_frame = look.frame;
        return {phase, false, false};
    }
    s.anim_step = 0;
    const Phase& p = program.phases[size_t(phase)];
    if (net && p.net_next >= 0) {
        s.work_phase = p.net_next;
        return {phase, true, false};
    }
    if (size_t(phase) + 1 < program.phases.size()) {
        s.work_phase = int16_t(phase + 1);
        return {phase, true, false};
    }
    s.work_phase = net ? program.net_restart : program.restart;
    ++s.work_cycles;
    s.cycle_done = 1;
    return {phase, true, true};
}

int32_t phase_sound_at(const PhaseProgram& program, int32_t phase, int32_t step) {
    if (!valid_phase(program, phase)) return 0;
    for (const PhaseSound& cue : program.phases[size_t(phase)].sounds)
        if (cue.step == step) return cue.group;
    return 0;
}

void play_phase_sound(const PhaseProgram& program, const Structure& s) {
    if (s.stepped != 1) return;
    play_structure_sound(phase_sound_at(program, s.work_phase, s.anim_step), s);
}

PhaseLook advance_layer(const Phase& phase, int32_t& counter, bool net, PhaseEnd end) {
    const PhaseLook look = read_entry(phase, counter, net, end);
    counter = look.ended ? 0 : counter + 1;
    return look;
}
