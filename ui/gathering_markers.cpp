#include "ui/gathering_markers.h"

#include <span>

#include "net/net_session.h"
#include "rules/players.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"
#include "ui/screen_manager.h"
#include "world/map_rows.h"

namespace {

// Bottom-panel kinds whose buildings send troops to gathering points.
enum : int32_t {
    PANEL_BARRACKS = 1,
    PANEL_ENGINEERS_GUILD = 23,
    PANEL_TUNNELERS_GUILD = 24,
    PANEL_MERCENARY_POST = 44,
    PANEL_LARGE_CHURCH = 96,
};

constexpr int32_t kFlagFile = 189;  // "anim_flag_small"
constexpr int32_t kFlagFrames = 16;
// Drawn as the placement preview draws its marker: at the standing height, in the colours.
constexpr int32_t kFlagOverlay = OVERLAY_PASS_2 | OVERLAY_SET_PALETTE | OVERLAY_STANDING_HEIGHT;

std::span<const TilePoint16> points_of(const PlayerRecord& r, int32_t kind) {
    switch (kind) {
        case PANEL_BARRACKS:
            return r.group_points;
        case PANEL_MERCENARY_POST:
            return r.group_points2;
        case PANEL_ENGINEERS_GUILD:
            return {&r.engineer_point, 1};
        case PANEL_TUNNELERS_GUILD:
            return {&r.tunneller_point, 1};
        case PANEL_LARGE_CHURCH:
            return {&r.monk_point, 1};
        default:
            return {};
    }
}

}  // namespace

void draw_gathering_point_markers() {
    const int32_t player = net_session.local_slot;
    if (player < 1 || player >= kPlayerRows) return;
    const auto points = points_of(players[player], screen_manager.current_kind);
    if (points.empty()) return;
    const int32_t frame = 1 + anim_16() % kFlagFrames;
    for (const TilePoint16 p : points) {
        // A point read from a save may lie anywhere; only map tiles carry a flag.
        if (p.x == 0 || !is_on_diamond(p.x, p.y)) continue;
        map_view.add_tile_overlay(kFlagFile, frame, 0, 0, map_rows.tile_index(p.x, p.y),
                                  kFlagOverlay);
    }
}
