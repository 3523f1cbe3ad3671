#pragma once
// The breadth-first skeleton that every tile search runs on the shared queue. A member gives two
// choices as small function objects, inlined into the loop: what to do with a tile taken from
// the queue (answer, go on, or take it without expanding) and whether a neighbour is entered.
#include <cstdint>
#include <span>

#include "rules/players.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

enum class Flow : uint8_t {
    expand,  // taken: expand it; neighbour: enter it
    skip,    // taken: do not expand it; neighbour: do not enter it
    stop,    // end the search
};

inline constexpr int8_t kEightDirs[8] = {0, 1, 2, 3, 4, 5, 6, 7};
inline constexpr int8_t kStraightDirs[4] = {0, 2, 4, 6};

// True when (x, y) lies on the playable map.
inline bool search_start_ok(int32_t x, int32_t y) {
    return map_rows.is_tile_in_play_area(x, y);
}

// Puts a tile at queue position `at` under the stamp `mark`, as MapSearch::enqueue does, for the
// floods that keep the queue's end and the stamp in locals while they run and store them back:
// a store into the queue then cannot force a reload of the queue's end at every tile.
inline void queue_put(MapSearch& m, int32_t at, int32_t tile, int32_t x, int32_t y, int32_t step,
                      int16_t mark) {
    world_map.step_distance_layer[size_t(tile)] = int16_t(step);
    world_map.visit_stamp_layer[size_t(tile)] = mark;
    m.queue_tiles[size_t(at)] = tile;
    m.queue_x[size_t(at)] = int16_t(x);
    m.queue_y[size_t(at)] = int16_t(y);
}

// Runs the queue that start_search seeded. take(tile, x, y, step) -> Flow;
// enter(from, n, d, nx, ny, step) -> Flow, asked only for neighbours not yet stamped; an entered
// neighbour gets step + 1. The search never expands out of an off-map tile: the neighbour
// offsets of the diamond's outer ring lead out of the map.
template <size_t N, typename Take, typename Enter>
void run_flood(MapSearch& m, std::span<const int8_t, N> dirs, Take&& take, Enter&& enter) {
    WorldMap& w = world_map;
    // The queue's ends and the stamp live in locals; the members are stored as they move, so
    // that take and enter see them as a search on the members would.
    int32_t read = m.queue_read, write = m.queue_write;
    const int16_t mark = int16_t(m.stamp);
    const auto& visit = w.visit_stamp_layer;
    for (; read < write; ++read) {
        const size_t i = size_t(read);
        const int32_t t = m.queue_tiles[i], x = m.queue_x[i], y = m.queue_y[i];
        m.queue_read = read;
        if (uint32_t(t) >= uint32_t(kTileCount)) return;
        const int32_t step = w.step_distance_layer[size_t(t)];
        m.current_step = step;
        const Flow f = take(t, x, y, step);
        if (f == Flow::stop) return;
        if (f == Flow::expand && !(w.logic_layer[size_t(t)] & LOGIC_OFF_MAP)) {
            const auto& offsets = w.neighbour_offsets[size_t(y)];
            // With the directions known at compile time, each neighbour's offset is too.
#pragma GCC unroll 8
            for (const int8_t d : dirs) {
                const int32_t n = t + offsets[size_t(d)];
                if (visit[size_t(n)] == mark) continue;
                const int32_t nx = x + DIR_OFFSETS[d].dx, ny = y + DIR_OFFSETS[d].dy;
                const Flow e = enter(t, n, int32_t(d), nx, ny, step);
                if (e == Flow::expand) {
                    queue_put(m, write++, n, nx, ny, step + 1, mark);
                    m.queue_write = write;
                } else if (e == Flow::stop) {
                    return;
                }
            }
        }
    }
    m.queue_read = read;
}

// The directions fixed where the search is written (the unrolled loop) or chosen as it runs.
template <size_t N, typename Take, typename Enter>
void run_flood(MapSearch& m, const int8_t (&dirs)[N], Take&& take, Enter&& enter) {
    run_flood(m, std::span<const int8_t, N>(dirs), take, enter);
}
template <typename Take, typename Enter>
void run_flood(MapSearch& m, std::span<const int8_t> dirs, Take&& take, Enter&& enter) {
    run_flood<std::dynamic_extent>(m, dirs, take, enter);
}

// The common expansion tests.
inline bool move_allowed(int32_t from, int32_t d) {
    return world_map.move_flags_layer[size_t(from)] >> d & 1;
}
inline bool on_map(int32_t n) {
    return !(world_map.logic_layer[size_t(n)] & LOGIC_OFF_MAP);
}

// Masks the searches name.
constexpr uint32_t LOGIC_NOT_OPEN = LOGIC_SEA | LOGIC_OFF_MAP | LOGIC_SMALL_VEG;
constexpr uint32_t LOGIC_BUILT = LOGIC_WALL | LOGIC_STRUCTURE;
static_assert(LOGIC_NOT_OPEN == 0xb1 && LOGIC_BUILT == 0x10000100);

// Teams and owners as the target searches compare them (a player outside 0..8 is on team 0);
// inline, as the searches ask it for every chimp they meet.
inline int32_t team_of(int32_t player) {
    return player >= 0 && player < 9 ? players.game_state.team_of_player[size_t(player)] : 0;
}
// The owner of a wall tile: its owner byte plus one.
inline int32_t wall_owner(int32_t tile) {
    return world_map.owner_layer[size_t(tile)] + 1;
}

inline bool fly_is_fire(int32_t fly) {
    return fly_table.is_fire(fly);
}
