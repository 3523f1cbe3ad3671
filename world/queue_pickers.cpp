// The queue pickers: they walk the queue of the search just run to spread the members of a
// tribe over the tiles it reached, keeping their cursor and pick in the tribe table's words.
#include <cstdlib>

#include "chimps/tribe_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kPickerEnd = 4000;

// Walks the queue from the cursor over the tiles of the last search; `take` answers whether an
// examined tile is picked (true ends the walk) and may end it early by setting `stop`.
template <typename Take>
int32_t walk_queue(MapSearch& m, Take take) {
    const WorldMap& w = world_map;
    const int16_t s = w.visit_stamp_layer[size_t(m.queue_tiles[0])];
    int32_t chosen = -1;
    for (int32_t pos = tribe_table.pick_cursor; pos >= 0 && pos < m.queue_write; ++pos) {
        const int32_t t = m.queue_tiles[size_t(pos)];
        if (w.visit_stamp_layer[size_t(t)] != s) break;
        const int32_t step = w.step_distance_layer[size_t(t)];
        bool stop = false;
        if (step > 0 && take(pos, t, step, stop)) chosen = pos;
        if (stop || pos >= kPickerEnd) break;
    }
    return chosen;
}

int32_t pick(MapSearch& m, int32_t pos) {
    tribe_table.pick_cursor = pos;
    tribe_table.pick_x = m.queue_x[size_t(pos)];
    tribe_table.pick_y = m.queue_y[size_t(pos)];
    return m.queue_tiles[size_t(pos)];
}

bool on_grid(const MapSearch& m, int32_t pos, int32_t a, int32_t x, int32_t y) {
    const int32_t d = std::abs(m.queue_x[size_t(pos)] - x) + std::abs(m.queue_y[size_t(pos)] - y);
    return a <= 0 || d % a == 0;
}

constexpr uint32_t kBuilt = LOGIC_WALL | LOGIC_STRUCTURE;

}  // namespace

int32_t MapSearch::next_spaced_tile(int32_t a) {
    const int32_t start_step = world_map.step_distance_layer[size_t(queue_tiles[0])];
    int32_t best = kPickerEnd;
    const int32_t chosen = walk_queue(*this, [&](int32_t, int32_t, int32_t step, bool&) {
        if (step >= best || (a > 0 && (step - start_step) % a != 0)) return false;
        best = step;
        return true;
    });
    return pick(*this, chosen < 0 ? 0 : chosen);
}

int32_t MapSearch::next_grid_tile(int32_t a, int32_t x, int32_t y) {
    const int32_t chosen = walk_queue(*this, [&](int32_t pos, int32_t, int32_t step, bool& stop) {
        stop = step < kPickerEnd && on_grid(*this, pos, a, x, y);
        return stop;
    });
    return pick(*this, chosen < 0 ? 0 : chosen);
}

int32_t MapSearch::next_grid_tile_on_walls(int32_t a, int32_t x, int32_t y, int32_t d) {
    const int32_t chosen = walk_queue(*this, [&](int32_t pos, int32_t t, int32_t step, bool& stop) {
        if (!(world_map.logic_layer[size_t(t)] & kBuilt)) return false;
        if (step > d + 12) {
            stop = true;
            return false;
        }
        stop = step < kPickerEnd && on_grid(*this, pos, a, x, y);
        return stop;
    });
    return chosen < 0 ? 0 : pick(*this, chosen);
}

int32_t MapSearch::next_grid_tile_on_ground(int32_t a, int32_t x, int32_t y) {
    const int32_t chosen = walk_queue(*this, [&](int32_t pos, int32_t t, int32_t step, bool& stop) {
        if (world_map.logic_layer[size_t(t)] & kBuilt) return false;
        stop = step < kPickerEnd && on_grid(*this, pos, a, x, y);
        return stop;
    });
    return chosen < 0 ? 0 : pick(*this, chosen);
}
