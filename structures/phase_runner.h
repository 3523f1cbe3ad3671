#pragma once
// Work-cycle programs: a building's animation as a list of phases, each a frame table of signed
// bytes read at the row's `anim_step`. One runner walks every family's program; the handlers
// only add what their family does beside it (shade, layers, goods).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "structures/structure_record.h"

// How a phase's table ends. Most tables end at their first entry of 0 or less; a few use 0 for a
// step that shows no frame and end only at their first negative entry.
enum PhaseEnd : uint8_t {
    PHASE_END_NOT_POSITIVE = 0,
    PHASE_END_NEGATIVE = 1,
};

// What a network game does with a phase: the same table, a table of its own (mostly shorter), or
// nothing at all (the phase ends at once).
enum PhaseNet : uint8_t {
    PHASE_NET_SAME = 0,
    PHASE_NET_TABLE = 1,
    PHASE_NET_SKIP = 2,
};

struct PhaseSound {
    int16_t step;
    int16_t group;
};

struct Phase {
    std::span<const int8_t> frames;
    int16_t base = 0;
    std::span<const PhaseSound> sounds = {};
    PhaseNet net = PHASE_NET_SAME;
    std::span<const int8_t> net_frames = {};
    // The phase a network game moves on to after this one; -1 for the usual next phase.
    int8_t net_next = -1;
};

struct PhaseProgram {
    std::span<const Phase> phases;
    PhaseEnd end = PHASE_END_NOT_POSITIVE;
    // Where the program starts again after its last phase, in single and network games.
    int8_t restart = 0;
    int8_t net_restart = 0;
};

// One entry of a phase: either the end of the phase or the frame to show (0 for none).
struct PhaseLook {
    bool ended;
    int32_t frame;
};

// The table a phase shows in single or network games; empty for a phase a network game skips.
inline std::span<const int8_t> phase_frames(const Phase& p, bool net) {
    if (!net || p.net == PHASE_NET_SAME) return p.frames;
    if (p.net == PHASE_NET_TABLE) return p.net_frames;
    return {};
}

// Entry `step` of one phase; a step outside its table (rows come from files) reads as the end.
// Every workplace reads an entry in every tick, so each test is a single comparison: a negative
// step or phase compares as a number past any table.
inline PhaseLook read_phase_entry(const Phase& p, int32_t step, bool net, PhaseEnd end) {
    const std::span<const int8_t> t = phase_frames(p, net);
    if (uint32_t(step) >= t.size()) return {true, 0};
    const int32_t entry = t[size_t(step)];
    // The end mark: below 1, or below 0 in tables where 0 is a step without a frame.
    if (entry < (end == PHASE_END_NOT_POSITIVE ? 1 : 0)) return {true, 0};
    return {false, entry == 0 ? 0 : entry + p.base};
}

inline bool valid_phase(const PhaseProgram& program, int32_t phase) {
    return uint32_t(phase) < program.phases.size();
}

// Reads entry `step` of a phase. A phase or a step outside its table (rows come from files)
// reads as the end mark.
inline PhaseLook look_up_phase(const PhaseProgram& program, int32_t phase, int32_t step, bool net) {
    if (!valid_phase(program, phase)) return {true, 0};
    return read_phase_entry(program.phases[size_t(phase)], step, net, program.end);
}

// What one run of the program did, for the handler's shade, sounds and goods.
struct ProgramTick {
    int32_t phase;  // the phase that was read (before any move to the next)
    bool phase_ended;
    bool cycle_completed;
};

// The tick of a program in which the row's phase ends, or its phase lies outside the program:
// the slow half of run_phase_program.
ProgramTick end_program_phase(const PhaseProgram& program, Structure& s, bool net);

// Runs the program one tick on the row: shows the frame at `anim_step` of `work_phase`, or at a
// phase's end returns `anim_step` to 0 and moves `work_phase` on; after the last phase counts a
// cycle (`work_cycles`, `cycle_done`). A `work_phase` outside the program (creation leaves -1)
// starts it at phase 0 without counting a cycle. The frame of an ending tick stays as it was.
// Inline: in most ticks a program only shows the next frame of its phase, and every workplace
// runs it in every tick.
inline ProgramTick run_phase_program(const PhaseProgram& program, Structure& s, bool net) {
    const int32_t phase = s.work_phase;
    if (const PhaseLook look = look_up_phase(program, phase, s.anim_step, net); !look.ended) {
        s.anim_frame = look.frame;
        return {phase, false, false};
    }
    return end_program_phase(program, s, net);
}

// A phase lists its cues in the order of their steps, so that the look-ups, made in every tick
// of every workplace, stop at the first cue past the step. The tables check theirs.
constexpr bool cues_in_step_order(std::span<const PhaseSound> cues) {
    for (size_t i = 1; i < cues.size(); ++i)
        if (cues[i].step < cues[i - 1].step) return false;
    return true;
}

// The effect group a phase plays at a step, 0 for none.
inline int32_t phase_sound_at(const PhaseProgram& program, int32_t phase, int32_t step) {
    if (!valid_phase(program, phase)) return 0;
    for (const PhaseSound& cue : program.phases[size_t(phase)].sounds) {
        if (cue.step > step) break;
        if (cue.step == step) return cue.group;
    }
    return 0;
}

// Where the handlers' sounds go: the effect manager at the structure's tile in the game; tests
// put a recorder here.
using StructureSoundSink = void (*)(int32_t group, int32_t x, int32_t y);
extern StructureSoundSink structure_sound_sink;
inline void play_structure_sound(int32_t group, const Structure& s) {
    if (group > 0) structure_sound_sink(group, s.tile_x, s.tile_y);
}

// Plays the sound of the row's current phase and step, in a tick where the step timer moved it.
inline void play_phase_sound(const PhaseProgram& program, const Structure& s) {
    if (s.stepped != 1) return;
    play_structure_sound(phase_sound_at(program, s.work_phase, s.anim_step), s);
}

// A layer machine's counter walk over one phase table: the frame at `counter`, which then grows
// by 1; at the table's end the counter returns to 0 and the phase has ended.
inline PhaseLook advance_layer(const Phase& phase, int32_t& counter, bool net, PhaseEnd end) {
    const PhaseLook look = read_phase_entry(phase, counter, net, end);
    counter = look.ended ? 0 : counter + 1;
    return look;
}

// Builds a frame table as constant data: frames first..last, each shown `repeat` times, the whole
// run `laps` times, then the end mark. N is the table's size with the end mark.
template <size_t N>
constexpr std::array<int8_t, N> frame_run(int32_t first, int32_t last, int32_t repeat = 1) {
    std::array<int8_t, N> t{};
    const int32_t span = last - first + 1;
    for (size_t i = 0; i + 1 < N; ++i)
        t[i] = int8_t(first + int32_t(i) / repeat % span);
    t[N - 1] = -1;
    return t;
}

// A table of one frame shown for `N - 1` entries, then the end mark.
template <size_t N>
constexpr std::array<int8_t, N> frame_hold(int32_t frame) {
    return frame_run<N>(frame, frame);
}

// Two tables one after the other: the first without its end mark, then the second.
template <size_t A, size_t B>
constexpr std::array<int8_t, A + B - 1> frame_join(const std::array<int8_t, A>& a,
                                                   const std::array<int8_t, B>& b) {
    std::array<int8_t, A + B - 1> t{};
    for (size_t i = 0; i + 1 < A; ++i)
        t[i] = a[i];
    for (size_t i = 0; i < B; ++i)
        t[A - 1 + i] = b[i];
    return t;
}
