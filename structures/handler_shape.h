#pragma once
// The steps most structure handlers share: the opening that registers the row, the workshops'
// wall-side look, the door look, the shade range and the owner's flag.
#include <cstdint>
#include <new>
#include <span>

#include "ai/structure_checks.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_record.h"
#include "structures/structure_table.h"

// The row the walk is at, for its handler. Laundered, so that the compiler keeps the row's address
// once taken, rather than working it out again from the table and the row number at nearly every
// field the handler reads or writes.
inline Structure& walked_structure() {
    return *std::launder(&structure_table[current_structure]);
}

// Network games differ from single games in several programs (shorter tables, skipped phases).
inline bool handlers_in_network_game() {
    return net_session.net_mode != NET_MODE_SINGLE;
}

// The owner's building list learns of the row. Single games keep no building lists, and most
// handlers of most rows come here every tick.
inline void list_owned_building(int32_t row) {
    if (handlers_in_network_game()) players.add_owned_building(row);
}

// The computer lords and the owner's building list learn of the row, first thing in a tick. In
// single games the lords list nothing either.
inline void register_structure(int32_t row) {
    if (!handlers_in_network_game()) return;
    ai_register_structure(row);
    players.add_owned_building(row);
}

// Raises one of the owner's counts of this tick that the computer lords read.
inline void raise_owner_count(const Structure& s, int32_t PlayerRecord::*count) {
    if (s.owner >= 1 && s.owner < kPlayerRows) ++(players[s.owner].*count);
}

// Whether the first worker slot was worked in the last chimp tick.
inline int16_t first_worker_worked(const Structure& s) {
    return s.worker_here[0] != 0 ? 1 : 0;
}

// A workshop's look follows the wall it stands against, asked once every 256 turns at a turn
// that differs between workshops by their serials, so the searches spread out.
void probe_workshop_variant(Structure& s);
inline constexpr int32_t kVariantPeriodMask = 255;
inline void refresh_workshop_variant(Structure& s) {
    if (((game_session.turn + s.serial) & kVariantPeriodMask) == 0) probe_workshop_variant(s);
}

// The door stands open while the first worker is at one of the inside steps of his job, and for
// the fade after he leaves; the footprint is redrawn when the look changes. Inline: most ticks
// of most workshops the door neither has a worker to ask about nor changes its look.
bool worker_at_inside_step(int32_t row, const Structure& s, std::span<const int16_t> inside_steps);
void redraw_door_look(int32_t row, Structure& s);
inline void update_door_look(int32_t row, Structure& s, std::span<const int16_t> inside_steps) {
    s.worker_inside = s.worker[0] > 0 && worker_at_inside_step(row, s, inside_steps) ? 1 : 0;
    structure_table.step_door_fade(s);
    if (s.worker_inside != s.drawn_look) redraw_door_look(row, s);
}

inline void clamp_shade(Structure& s) {
    s.shade = s.shade < 0 ? int16_t(0) : s.shade > 31 ? int16_t(31) : s.shade;
}

// In network games every building flies its owner's flag; elsewhere no flag is drawn.
inline constexpr int32_t kOwnerFlagSteps = 64;
inline void wave_owner_flag(Structure& s) {
    if (net_session.net_mode == NET_MODE_SINGLE) {
        s.flag_frame = 0;
        return;
    }
    s.layers_on = 1;
    s.flag_step = int32_t((s.flag_step + 1) % kOwnerFlagSteps);
    s.flag_frame = 1 + s.flag_step / 2;
}
