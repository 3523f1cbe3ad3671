/*
 * Turns the standing orders of the local player's tribes into overlays and marks on the map view.
 * The outer loop goes through the tribe rows, and each tribe that passes the ownership check gets
 * its route flags first and then the marks of its members. Those marks depend on the member's own
 * countdown and target fields, which are only read here. Targets held by row number are checked
 * against a serial before they are marked, so a row reused since the order is not mistaken for the
 * old target.
 */
#include "ui/tribe_order_markers.h"

#include <algorithm>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "structures/structure_table.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kFlagFile = 172;
constexpr int32_t kFirstFlagFrame = 97, kFlagFrames = 10;
constexpr int32_t kFlagDx = 18, kFlagDy = -1;
constexpr int32_t kFlagOverlay = OVERLAY_PASS_2 | OVERLAY_SET_PALETTE | OVERLAY_STANDING_HEIGHT;
// The marker where a man was sent, fading in over its last steps.
constexpr int32_t kMarkerFile = 107, kMarkerLastFrame = 106, kMarkerDx = 10, kMarkerDy = 6;
// Eight steps of 4 make up the full 32, so the fade joins the unfaded shade of 0 without a jump.
constexpr int32_t kMarkerFadeSteps = 8, kMarkerFadeStep = 4, kFullShade = 32;
// The icon on the tile an engine or digger was ordered to.
constexpr int32_t kOrderedTileFile = 78, kOrderedTileFrame = 6, kOrderedTileDy = -32;
constexpr int32_t kMarkOverlay = OVERLAY_PASS_2 | OVERLAY_STANDING_HEIGHT;

// Chimp target types of the orders.
enum : int32_t {
    TARGET_CHIMP = 4,
    TARGET_POINT = 5,
    TARGET_TILE = 6,
    TARGET_TILE2 = 7,
    TARGET_STRUCTURE = 9,
    TARGET_POINT2 = 22,
    TARGET_PITCH_DITCH = 34,
};

// Gives -1 off the diamond, so callers must test for a negative tile before using it.
int32_t tile_of(int32_t x, int32_t y) {
    return is_on_diamond(x, y) ? map_rows.tile_index(x, y) : -1;
}

// What one member shows: where he was sent, and what he is after.
void draw_member_marks(const Chimp& c) {
    if (c.countdown > 0) {
        const int32_t tile = tile_of(c.stand_x, c.stand_y);
        // The shade grows as the countdown nears zero: 8 or more gives 0, 7 gives 4, 3 gives 20
        // and 1 gives 28.
        const int32_t shade =
            c.countdown < kMarkerFadeSteps ? kFullShade - kMarkerFadeStep * c.countdown : 0;
        // The frame runs opposite to the countdown: 105 shows frame 1 and 3 shows frame 103. From
        // 106 up the result would be zero or negative, so nothing is drawn.
        if (tile >= 0 && c.countdown < kMarkerLastFrame)
            map_view.add_tile_overlay(kMarkerFile, kMarkerLastFrame - c.countdown, kMarkerDx,
                                      kMarkerDy, tile, kMarkOverlay | shade << 16);
    }
    const int32_t target_tile = c.target_tile;
    const bool on_map = target_tile >= 0 && target_tile < kTileCount;
    switch (c.target_type) {
        case TARGET_CHIMP:
            // The row must be proved valid before it is used as an index, so this test comes
            // first.
            if (ChimpTable::valid_row(c.target_chimp) &&
                chimp_table[c.target_chimp].status == CHIMP_STATUS_ALIVE &&
                chimp_table.serial(c.target_chimp) == c.target_serial)
                map_view.mark_ordered_chimp(c.target_chimp);
            return;
        case TARGET_POINT:
        case TARGET_POINT2:
            if (on_map) {
                // The target is stored as a tile index only, so its row is looked up first and x
                // is then worked out within that row.
                const int32_t y = map_rows.tile_row[size_t(target_tile)];
                world_map.show_range_ring(map_rows.tile_x_in_row(target_tile, y), y,
                                          c.behaviour_932);
            }
            return;
        case TARGET_TILE:
        case TARGET_TILE2:
            if (const int32_t tile = tile_of(c.home_x, c.home_y); tile >= 0)
                map_view.add_tile_overlay(kOrderedTileFile, kOrderedTileFrame, 0, kOrderedTileDy,
                                          tile, kMarkOverlay);
            return;
        case TARGET_STRUCTURE:
            if (structure_table.matches(c.target_object, c.target_serial))
                map_view.mark_ordered_structure(c.target_object);
            return;
        case TARGET_PITCH_DITCH: {
            const int32_t ditch = c.target_object;
            // Row 0 counts as no ditch, and the upper bound keeps the index inside the table.
            if (ditch <= 0 || ditch >= kPitchDitchRows) return;
            const PitchDitch& d = world_map.pitch_ditches[size_t(ditch)];
            if (d.player != 0 && d.serial == c.target_serial && d.tile >= 0 && d.tile < kTileCount)
                map_view.mark_ordered_ditch(d.tile);
            return;
        }
        default:
            // Any other target type marks whatever the structure layer holds at the target tile.
            if (on_map)
                map_view.mark_ordered_structure(world_map.structure_layer[size_t(target_tile)]);
            return;
    }
}

}  // namespace

void draw_tribe_order_markers(int32_t tribe) {
    const Tribe* t = tribe_table.in_use(tribe);
    if (!t || t->player != net_session.local_slot) return;
    // The clamp keeps the loop inside the waypoint array whatever length the record holds.
    const int32_t length = std::clamp<int32_t>(t->route_length, 0, kTribeWaypoints);
    const int32_t counter = anim_16();
    // A negative mode starts at waypoint 1, a positive one at 0, and mode 0 draws no flags.
    for (int32_t i = t->route_mode < 0 ? 1 : 0; t->route_mode != 0 && i < length; ++i) {
        const TribePoint p = t->waypoints[size_t(i)];
        // A waypoint read from a save may lie anywhere; only map tiles carry a flag.
        if (!is_on_diamond(p.x, p.y)) continue;
        // Position and index shift the phase, so flags need not wave in step: x 120, y 80, counter
        // 5 and i 2 sum to 207, giving frame 104.
        const int32_t frame = (p.x + counter + i + p.y) % kFlagFrames + kFirstFlagFrame;
        map_view.add_tile_overlay(kFlagFile, frame, kFlagDx, kFlagDy, map_rows.tile_index(p.x, p.y),
                                  kFlagOverlay);
    }
    TribeMemberWalk walk{tribe};
    // The walk object carries the place between calls, and a returned row of 0 ends the loop.
    while (const int32_t row = tribe_table.next_tribe_member(walk)) {
        if (!ChimpTable::valid_row(row)) continue;
        const Chimp& c = chimp_table[row];
        if (c.status != CHIMP_STATUS_ALIVE || c.dying != 0 || c.inside_building != 0 ||
            c.player != net_session.local_slot)
            continue;
        draw_member_marks(c);
    }
}

void draw_local_tribe_order_markers() {
    // The records are far apart and most are free: the state of the ones a few rows on is asked
    // for while this one is looked at.
    constexpr int32_t kAhead = 8;
    for (int32_t row = 1; row < kTribeRows; ++row) {
        // Without this test the last rows would form a reference past the end of the table.
        if (row + kAhead < kTribeRows)
            __builtin_prefetch(&tribe_table.rows[size_t(row + kAhead)].state);
        draw_tribe_order_markers(row);
    }
}
