#include "structures/phase_runner.h"

#include "engine/sound/fx_manager.h"

namespace {

void play_through_fx_manager(int32_t group, int32_t x, int32_t y) {
    fx_manager.play_fx_at(group, x, y);
}

}  // namespace

StructureSoundSink structure_sound_sink = play_through_fx_manager;

ProgramTick end_program_phase(const PhaseProgram& program, Structure& s, bool net) {
    const int32_t phase = s.work_phase;
    if (!valid_phase(program, phase)) {
        s.anim_step = 0;
        s.work_phase = 0;
        return {phase, true, false};
    }
    // Called for a phase that has not ended too, it shows the frame as the runner would.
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
