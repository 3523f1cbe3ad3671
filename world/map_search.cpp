#include "world/map_search.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "platform/os.h"
#include "world/world_map.h"

MapSearch map_search;

namespace {

constexpr int32_t kBlockSize = 10;
constexpr int32_t kEmptyBox = 1000;

void mark_block(int32_t x, int32_t y) {
    WorldMap& w = world_map;
    const int32_t bx = x / kBlockSize, by = y / kBlockSize;
    w.dirty_block_map[size_t(by * kBlocksPerSide + bx)] = 2;
    w.changed_box[0] = std::min(w.changed_box[0], by);
    w.changed_box[1] = std::max(w.changed_box[1], by);
    w.changed_box[2] = std::min(w.changed_box[2], bx);
    w.changed_box[3] = std::max(w.changed_box[3], bx);
}

// The flood of a changed area over open ground, worked out once on a grid of offsets: the tile
// it takes first one step beyond its limit, which marks its block and row but not itself.
constexpr int32_t kMostOpenLimit = 10;
constexpr int32_t kOffsetSide = 2 * kMostOpenLimit + 3;

constexpr std::array<DirOffset, kMostOpenLimit + 1> first_tiles_beyond() {
    std::array<DirOffset, kMostOpenLimit + 1> beyond{};
    for (int32_t limit = 1; limit <= kMostOpenLimit; ++limit) {
        std::array<int32_t, kOffsetSide * kOffsetSide> steps{};
        std::array<DirOffset, kOffsetSide * kOffsetSide> queue{};
        const int32_t mid = kOffsetSide / 2;
        steps[size_t(mid * kOffsetSide + mid)] = 1;
        queue[0] = {0, 0};
        int32_t read = 0, write = 1;
        while (read < write) {
            const DirOffset at = queue[size_t(read++)];
            const int32_t step = steps[size_t((at.dy + mid) * kOffsetSide + at.dx + mid)];
            if (step > limit) {
                beyond[size_t(limit)] = at;
                break;
            }
            for (const DirOffset d : DIR_OFFSETS) {
                const DirOffset n = {at.dx + d.dx, at.dy + d.dy};
                int32_t& seen = steps[size_t((n.dy + mid) * kOffsetSide + n.dx + mid)];
                if (seen != 0) continue;
                seen = step + 1;
                queue[size_t(write++)] = n;
            }
        }
    }
    return beyond;
}
constexpr std::array<DirOffset, kMostOpenLimit + 1> kFirstTileBeyond = first_tiles_beyond();

// Whether every tile within `reach` of (x, y) lies on the map, off-map marks nowhere among them:
// there the flood takes exactly the square, in the order worked out above.
bool open_square(int32_t x, int32_t y, int32_t reach) {
    const WorldMap& w = world_map;
    for (int32_t ty = y - reach; ty <= y + reach; ++ty) {
        if (!is_on_diamond(x - reach, ty) || !is_on_diamond(x + reach, ty)) return false;
        const size_t start = size_t(row_start(ty) + x - reach);
        for (size_t t = start; t <= start + size_t(2 * reach); ++t)
            if (w.logic_layer[t] & LOGIC_OFF_MAP) return false;
    }
    return true;
}

}  // namespace

void MapSearch::construct() {
    // Zeroed in place: the queue is too large to build as a temporary.
    platform::zero_memory(this, sizeof *this);
    clear_layers();
    clear_region_links();
    stamp = 1;
    route_buffer = own_route.data();
    changed_min_y = kEmptyBox;
    changed_max_y = 0;
}

SearchGuard::SearchGuard(MapSearch& search) : search_(search) {
    assert(!search.searching && "a search started while another runs on the shared queue");
    search_.searching = 1;
}

SearchGuard::~SearchGuard() {
    search_.searching = 0;
}

LocalOnly::LocalOnly() {
    ++map_search.local_only_depth;
}
LocalOnly::~LocalOnly() {
    --map_search.local_only_depth;
}

void MapSearch::clear_layers() {
    WorldMap& w = world_map;
    w.region_layer.fill(0);
    w.move_flags_layer.fill(0);
    w.step_distance_layer.fill(0);
    w.visit_stamp_layer.fill(0);
}

void MapSearch::start_search(int32_t tile, int32_t x, int32_t y) {
    if (++stamp > kMaxSearchStamp) {
        stamp = 1;
        world_map.visit_stamp_layer.fill(0);
    }
    queue_read = 0;
    queue_write = 0;
    current_step = 1;
    enqueue(tile, x, y, 1);
}

namespace {

// Starts a flood of the side context at (x, y) with step count 1.
void side_start(SideSearch& s, int32_t tile, int32_t x, int32_t y) {
    if (++s.stamp > kMaxSearchStamp) {
        s.stamp = 1;
        s.visit.fill(0);
    }
    s.visit[size_t(tile)] = int16_t(s.stamp);
    s.steps[size_t(tile)] = 1;
    s.tiles[0] = tile;
    s.xs[0] = int16_t(x);
    s.ys[0] = int16_t(y);
}

}  // namespace

// Runs on the side context: a map change may come from inside a search of the shared queue
// (placement during a flood, the editor's flood tool), which it must not disturb.
void MapSearch::mark_changed_area(int32_t limit, int32_t x, int32_t y) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    WorldMap& w = world_map;
    if (limit >= 1 && limit <= kMostOpenLimit && open_square(x, y, limit)) {
        // Steps count from 1, so the tiles marked lie within limit - 1.
        const int32_t r = limit - 1;
        for (int32_t ty = y - r; ty <= y + r; ++ty) {
            const auto start = w.refresh_mark_layer.begin() + (row_start(ty) + x - r);
            std::fill(start, start + (2 * r + 1), uint8_t(2));
        }
        // The square's tiles mark the blocks it overlaps, each once: its corners name them.
        for (int32_t by = (y - r) / kBlockSize; by <= (y + r) / kBlockSize; ++by)
            for (int32_t bx = (x - r) / kBlockSize; bx <= (x + r) / kBlockSize; ++bx)
                mark_block(bx * kBlockSize, by * kBlockSize);
        const DirOffset beyond = kFirstTileBeyond[size_t(limit)];
        mark_block(x + beyond.dx, y + beyond.dy);
        changed_min_y = std::min(changed_min_y, std::min(y - r, y + beyond.dy));
        changed_max_y = std::max(changed_max_y, std::max(y + r, y + beyond.dy));
        w.height_flags_request = 1;
        w.tile_graphics_request = 1;
        w.terrain_blend_request = 1;
        w.blend_blocks_request = 1;
        return;
    }
    SideSearch& s = side;
    side_start(s, map_rows.tile_index(x, y), x, y);
    int32_t read = 0, write = 1;
    while (read < write) {
        const size_t i = size_t(read++);
        const int32_t t = s.tiles[i], tx = s.xs[i], ty = s.ys[i];
        changed_min_y = std::min(changed_min_y, ty);
        changed_max_y = std::max(changed_max_y, ty);
        mark_block(tx, ty);
        const int32_t step = s.steps[size_t(t)];
        if (step > limit) break;
        w.refresh_mark_layer[size_t(t)] = 2;
        // The mask is built before the edges are marked after a reset, so a start may lie on
        // the outer ring, whose neighbours leave the diamond.
        if (w.logic_layer[size_t(t)] & LOGIC_OFF_MAP) continue;
        for (int32_t d = 0; d < 8 && write < kSideQueueSize; ++d) {
            const int32_t n = w.neighbour(t, ty, d);
            if (s.visit[size_t(n)] == s.stamp || (w.logic_layer[size_t(n)] & LOGIC_OFF_MAP)) {
                continue;
            }
            s.visit[size_t(n)] = int16_t(s.stamp);
            s.steps[size_t(n)] = int16_t(step + 1);
            s.tiles[size_t(write)] = n;
            s.xs[size_t(write)] = int16_t(tx + DIR_OFFSETS[d].dx);
            s.ys[size_t(write)] = int16_t(ty + DIR_OFFSETS[d].dy);
            ++write;
        }
    }
    w.height_flags_request = 1;
    w.tile_graphics_request = 1;
    w.terrain_blend_request = 1;
    // Level ground that the autotiler leaves blank gets its picture from the blend-block pass,
    // so a change there must ask for that pass too, or the changed tiles stay undrawn.
    w.blend_blocks_request = 1;
}

void MapSearch::reset_changed_area(int32_t force) {
    WorldMap& w = world_map;
    if (force) {
        changed_min_y = 0;
        changed_max_y = kMapRows - 1;
        w.changed_box = {0, kBlocksPerSide - 1, 0, kBlocksPerSide - 1};
        return;
    }
    const int32_t last_row = std::min(w.changed_box[1], kBlocksPerSide - 1);
    const int32_t last_column = std::min(w.changed_box[3], kBlocksPerSide - 1);
    for (int32_t by = std::max(w.changed_box[0], 0); by <= last_row; ++by) {
        for (int32_t bx = std::max(w.changed_box[2], 0); bx <= last_column; ++bx) {
            uint8_t& block = w.dirty_block_map[size_t(by * kBlocksPerSide + bx)];
            if (!block) continue;
            block = 0;
            for (int32_t y = by * kBlockSize; y < (by + 1) * kBlockSize; ++y) {
                for (int32_t x = bx * kBlockSize; x < (bx + 1) * kBlockSize; ++x) {
                    if (map_rows.is_tile_in_play_area(x, y)) {
                        w.refresh_mark_layer[size_t(map_rows.tile_index(x, y))] = 0;
                    }
                }
            }
        }
    }
    changed_min_y = kEmptyBox;
    changed_max_y = 0;
    w.changed_box = {kEmptyBox, 0, kEmptyBox, 0};
}

void MapSearch::fill_outside_playable_area() {
    const SearchGuard guard(*this);
    WorldMap& w = world_map;
    result_b_x = result_b_y = result_b_tile = 0;
    constexpr int32_t kStartX = 198, kStartY = 2;
    start_search(map_rows.tile_index(kStartX, kStartY), kStartX, kStartY);
    while (queue_read < queue_write) {
        const size_t i = size_t(queue_read++);
        const int32_t t = queue_tiles[i], tx = queue_x[i], ty = queue_y[i];
        for (int32_t d = 0; d < 8; ++d) {
            const int32_t n = w.neighbour(t, ty, d);
            if (is_stamped(n) || (w.logic_layer[size_t(n)] & LOGIC_OFF_MAP)) continue;
            w.logic_layer[size_t(n)] |= LOGIC_BORDER;
            enqueue(n, tx + DIR_OFFSETS[d].dx, ty + DIR_OFFSETS[d].dy, 0);
        }
    }
}

// Runs on the side context, so that a brush walk inside a search leaves the shared one alone.
int32_t MapSearch::nth_flood_tile(int32_t n, int32_t x, int32_t y) {
    WorldMap& w = world_map;
    SideSearch& s = side;
    ++spreads;
    result_b_x = result_b_y = result_b_tile = 0;
    if (!map_rows.is_tile_in_play_area(x, y)) return 0;
    const int32_t start = map_rows.tile_index(x, y);
    if (n < 1) {
        result_b_y = y;
        result_b_tile = start;
        return start;
    }
    side_start(s, start, x, y);
    int32_t read = 0, write = 1, count = 0;
    while (read < write) {
        const size_t i = size_t(read++);
        const int32_t t = s.tiles[i], ty = s.ys[i];
        if (w.logic_layer[size_t(t)] & LOGIC_OFF_MAP) continue;
        for (int32_t d = 0; d < 8; d += 2) {
            const int32_t nt = w.neighbour(t, ty, d);
            if (s.visit[size_t(nt)] == s.stamp) continue;
            const int32_t ny = ty + DIR_OFFSETS[d].dy;
            if (++count == n) {
                result_b_y = ny;
                result_b_tile = nt;
                return nt;
            }
            if (write == kSideQueueSize) return 0;
            s.visit[size_t(nt)] = int16_t(s.stamp);
            s.tiles[size_t(write)] = nt;
            s.ys[size_t(write)] = int16_t(ny);
            ++write;
        }
    }
    return 0;
}
