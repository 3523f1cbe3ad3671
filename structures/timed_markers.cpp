// The markers of placements still on their way in network and skirmish games.
#include <algorithm>

#include "net/net_session.h"
#include "rules/game_session.h"
#include "structures/structure_hooks.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// Gates adding, expiring and drawing alike, so in single mode those calls leave the entries
// untouched.
bool markers_shown() {
    return net_session.net_mode != NET_MODE_SINGLE;
}

// Drops tiles outside the play area before their index is taken, so callers may pass shifted
// positions unchecked, as the tent case does.
void overlay(int32_t file, int32_t frame, int32_t dx, int32_t dy, int32_t x, int32_t y,
             int32_t flags) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    structure_hooks.add_tile_overlay(file, frame, dx, dy, map_rows.tile_index(x, y), flags);
}

}  // namespace

// Code 0 is what marks an entry free; the other fields stay stale until add_marker overwrites the
// whole entry.
void TimedMarkers::clear() {
    for (Entry& e : entries)
        e.code = 0;
}

// Takes the first free entry. When none is free the marker is silently dropped, and nothing merges
// two markers on one tile.
void TimedMarkers::add_marker(int32_t x, int32_t y, int32_t code, int32_t value, int32_t side) {
    if (!markers_shown() || code == 0) return;
    for (Entry& e : entries) {
        if (e.code != 0) continue;
        // The expiry is an absolute turn, so a later change of latency does not move it. Sides of
        // 80 and more are stored as kNoFacing.
        e = {x,
             y,
             code,
             value,
             game_session.turn + net_session.chore_latency + kTurnsPastDue,
             side >= 80 ? kNoFacing : side};
        return;
    }
}

// The expiry turn itself is already too late: an entry due at turn 100 is freed when this runs on
// turn 100. Drawing never looks at the expiry, so a marker shows until this frees it.
void TimedMarkers::expire() {
    if (!markers_shown()) return;
    for (Entry& e : entries)
        if (e.code != 0 && e.expiry <= game_session.turn) e.code = 0;
}

void TimedMarkers::draw_markers() {
    if (!markers_shown()) return;
    WorldMap& w = world_map;
    for (const Entry& e : entries) {
        switch (e.code) {
            case 0:
                break;
            case 120:
            case 121:
            case 122:
            case 123: {
                static constexpr int32_t kFrames[4] = {9, 41, 73, 105};
                static constexpr int32_t kOffsets[4][2] = {{15, 7}, {15, -2}, {6, 6}, {6, 7}};
                // Code 122 gives index 2: frame 73 at offset 6, 6.
                const size_t i = size_t(e.code - 120);
                overlay(76, kFrames[i], kOffsets[i][0], kOffsets[i][1], e.x, e.y, 13);
                break;
            }
            case 129:
                overlay(187, e.value + 1, 15, 7, e.x, e.y, 29);
                break;
            case 148:
                overlay(138, 1, 15, 7, e.x, e.y, 29);
                break;
            case 190:
            case 191:
            case 192:
            case 193:
            case 194:
            case 358: {
                // The engine's tent stands on a tile diagonally beside the click, by rotation.
                static constexpr int32_t kByRotation[4][4] = {
                    {1, 1, 13, 2}, {-1, 1, 45, -14}, {-1, -1, 13, -30}, {1, -1, -19, -12}};
                // Halving and masking keep the index in 0..3: a view_rotation of 6 picks row 3,
                // the tile at x + 1, y - 1 with offset -19, -12.
                const int32_t* o = kByRotation[size_t((w.view_rotation / 2) & 3)];
                overlay(82, 1, o[2], o[3], e.x + o[0], e.y + o[1], 5);
                break;
            }
            case 210:
                overlay(83, 1, 0, 0, e.x, e.y, 5);
                break;
            case 211:
                overlay(120, 1, 0, 0, e.x, e.y, 5);
                break;
            default: {
                // The preview gets a side of at least 1, even if the lookup yields 0.
                const int32_t side = std::max(footprint_size_of_build_kind(e.code), 1);
                w.preview_for_marker = 1;
                w.update_placement_preview(e.x, e.y, e.code, side, e.side);
                break;
            }
        }
    }
}
