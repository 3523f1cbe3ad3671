#pragma once
// What the working chimps share: reading a frame table, the fade-in of a new worker, the death
// sequences and the corpse, the strike, standing and resting. Each routine hands over the looks
// of its own type; the steps below 100 stay the routine's own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "chimps/chimp_table.h"
#include "structures/frame_runs.h"

using FrameTable = std::span<const int8_t>;

// A table that counts 1..last and then holds the last frame.
template <size_t N>
constexpr std::array<int8_t, N> counted_then_held(int32_t last) {
    std::array<int8_t, N> t{};
    for (size_t i = 0; i < N; ++i)
        t[i] = int8_t(i < size_t(last) ? int32_t(i) + 1 : last);
    return t;
}
// A table that counts from one frame to another, up or down.
template <size_t N>
constexpr std::array<int8_t, N> counted(int32_t from, int32_t to) {
    std::array<int8_t, N> t{};
    const int32_t step = from <= to ? 1 : -1;
    for (size_t i = 0; i < N; ++i)
        t[i] = int8_t(from + step * int32_t(i));
    return t;
}
// A table that runs evenly through frames first..last over its N entries.
template <size_t N>
constexpr std::array<int8_t, N> spread_frames(int32_t first, int32_t last) {
    std::array<int8_t, N> t{};
    for (size_t i = 0; i < N; ++i)
        t[i] = int8_t(first + int32_t(i) * (last - first + 1) / int32_t(N));
    return t;
}
// A frame table written as runs (structures/frame_runs.h) that ends with its last frame, not a 0:
// these routines read the table's own length as its end.
template <size_t N>
constexpr std::array<int8_t, N> open_frame_runs(std::initializer_list<FrameRun> runs) {
    const auto closed = frame_runs<N + 1>(runs);
    std::array<int8_t, N> t{};
    for (size_t i = 0; i < N; ++i)
        t[i] = closed[i];
    return t;
}
// The standard death: frames 1..24, the last held to 83 entries.
inline constexpr auto kStandardDeath = counted_then_held<83>(24);
// The short death of miners and peasants: 1..24, then 24 three more times.
inline constexpr auto kShortDeath = counted_then_held<27>(24);

struct WorkerLooks {
    int32_t death_base, death_end;              // state 111
    int32_t other_death_base, other_death_end;  // states 112..116
    FrameTable death_frames;
    int32_t death_delay;
    FrameTable strike_frames;  // empty: the type never strikes
    int32_t strike_base, strike_end;
    int32_t strike_sound;        // 0 none
    int32_t strike_sound_index;  // the frame index the blow lands on
    bool loss_recorded;          // a corpse's removal counts against its owner
    // The types that fall in a third way in state 113 (0: as in 112..116), and those that leave
    // no corpse: their row goes the moment the fall has played.
    int32_t third_death_base = 0, third_death_end = 0;
    bool no_corpse = false;
    int32_t strike_delay = 3;
};

// The frame the table shows at `index`: an index at or past its end reads as the end.
int32_t frame_at(FrameTable table, int32_t index);

// Plays one tick of a sequence drawn in eight, four or one directions (base + frame x
// directions + the view's column): false once the sequence has ended, with the end sprite drawn
// and `chimp_anim_done` set.
bool play_sequence(Chimp& c, FrameTable table, int32_t base, int32_t end_sprite,
                   int32_t directions);
// The same, drawn in the given column rather than the one the chimp's view facing picks.
bool play_sequence_in(Chimp& c, FrameTable table, int32_t base, int32_t end_sprite,
                      int32_t directions, int32_t column);
// A sound tied to a frame: it sounds on the tick the frame is reached, not while it is held.
bool frame_reached(const Chimp& c, int32_t frame);
void play_at_chimp(const Chimp& c, int32_t group);

// In network and skirmish games some workers walk at a pace of their own whatever a step sets.
void network_pace(Chimp& c, int16_t delay);
// The fade-in of a worker who was a peasant a tick ago: true while it lasts (nothing else
// happens meanwhile).
bool fading_in(Chimp& c);
// A new worker's first step: the fade-in, then the walk to his workplace that his activation
// owes him (without a rest check). True while either takes this tick.
bool starting_out(Chimp& c, int16_t walk_home);
// The shared states 106, 108, 110, 111..116 and 121: true when the state was one of them.
bool run_shared_state(int32_t row, const WorkerLooks& looks);
// A state the routine does not know: back to its start, standing.
void restart_worker(int32_t row);
// The walk drawn by the tick after the routine: plain, or carrying (climbing adds 128).
void walk_drawn(Chimp& c, int32_t walk_gfx);
// The slot of the structure's worker list that holds this chimp; his own word when none does.
int32_t worker_slot(int32_t row);
// Marks the worker present in his workplace's worker list this tick.
void mark_worker_present(int32_t row);
// A worker owed a walk to his workplace (`rest_mode` set) first rests if the work rate asks it,
// then sets off; one with no way there dies.
enum class SetOff { NotDue, Resting, Gone, Ordered };
SetOff set_off_for_work(int32_t row, Chimp& c);
// A worker done with a trip turns back to his workplace in `status`, owed the walk there; one
// whose workplace is gone leaves the map. False when he leaves.
bool head_back_to_work(int32_t row, Chimp& c, int32_t status);
// At a store, one unit of the raw goods the worker came for. When the store has run out he walks
// on to another that holds some; with none left the routine sends him home.
enum class Fetch { Took, WalkedOn, NoneLeft };
Fetch take_raw_unit(int32_t row, int32_t kind, int32_t capacity);
// Where a worker takes what he made, and how its room is counted: a goods yard by the slot of
// the kind, a granary by all it holds, an armoury by all it holds against its own limit.
enum class Store { Yard, Granary, Armoury };
// Sends him to the structure when its access tile is usable and a route leads there; it becomes
// his target. False when he cannot go.
bool set_off_to(int32_t row, int32_t structure);
// A store of the player's holding at least one unit of the kind, set off to; 0 when none.
int32_t set_off_to_store_holding(int32_t row, int32_t kind);
// A store with room for the kind (for an armoury, room for the whole load), set off to; 0 when
// none or no way there.
int32_t set_off_to_storage(int32_t row, int32_t kind, Store store = Store::Yard);
// As set_off_to_storage, and when no store has room at all the local player hears `warning`.
int32_t set_off_with_goods(int32_t row, int32_t kind, Store store, void (*warning)());
// A delivery of one unit to the store in `target_object`: true when it went in or was lost to a
// replaced store; false when the store is full and another was sought (the routine walks on).
enum class Handover { Delivered, MovedOn, Dropped };
Handover hand_over_unit(int32_t row, int32_t kind, int32_t capacity, int32_t sound,
                        Store store = Store::Yard);
// The door pass: a worker fades out of sight into his workplace (`step` above 0) or out of it
// into view, over 17 ticks, then takes up `resume`.
void start_door_fade(Chimp& c, int8_t from, int8_t step, int16_t resume);
// One tick of the door pass: true on the tick it ends, with the resumed state set and a worker
// fading out put inside.
bool door_fade(int32_t row, Chimp& c);
// The wait inside between two pieces, the workplace's animation held meanwhile (a work unit a
// tick): true on the tick it is over.
bool waited_inside(int32_t row, Chimp& c, int32_t ticks);
// A piece started from one unit of the workplace's raw goods: false when it has none.
bool start_piece_from(Chimp& c, int32_t kind, int32_t capacity, int16_t step);
// The goods of the kind his workplace holds, and a change to them within the capacity.
int32_t workplace_goods(const Chimp& c, int32_t kind);
void change_workplace_goods(const Chimp& c, int32_t kind, int32_t delta, int32_t capacity);
