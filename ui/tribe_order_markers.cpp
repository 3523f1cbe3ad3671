#include "ui/tribe_order_markers.h"

#include <algorithm>

#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"
#include "world/map_rows.h"

namespace {

constexpr int32_t kFlagFile = 172;
constexpr int32_t kFirstFlagFrame = 97, kFlagFrames = 10;
constexpr int32_t kFlagDx = 18, kFlagDy = -1;
constexpr int32_t kFlagOverlay = OVERLAY_PASS_2 | OVERLAY_SET_PALETTE | OVERLAY_STANDING_HEIGHT;

}  // namespace

void draw_tribe_order_markers(int32_t tribe) {
    const Tribe* t = tribe_table.in_use(tribe);
    if (!t || t->route_mode == 0 || t->player != net_session.local_slot) return;
    const int32_t length = std::clamp<int32_t>(t->route_length, 0, kTribeWaypoints);
    const int32_t counter = anim_16();
    for (int32_t i = t->route_mode < 0 ? 1 : 0; i < length; ++i) {
        const TribePoint p = t->waypoints[size_t(i)];
        // A waypoint read from a save may lie anywhere; only map tiles carry a flag.
        if (!is_on_diamond(p.x, p.y)) continue;
        const int32_t frame = (p.x + counter + i + p.y) % kFlagFrames + kFirstFlagFrame;
        map_view.add_tile_overlay(kFlagFile, frame, kFlagDx, kFlagDy, map_rows.tile_index(p.x, p.y),
                                  kFlagOverlay);
    }
}

void draw_local_tribe_order_markers() {
    for (int32_t row = 1; row < kTribeRows; ++row)
        draw_tribe_order_markers(row);
}
