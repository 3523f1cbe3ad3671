// The tribe tick: every tribe in use counts its timers down and runs the controller of its owner.
// Of the controllers, the human players' one is built as far as the spawned troops need it: it
// counts its step and, once past the first 50 ticks, moves a freshly spawned tribe off the point
// where it appeared, so that batches spawned at one spot stand apart. Following attacked
// targets, the aggressive stance's searches and the patrol walk come with the tribe orders; the
// animal packs and the computer players' task scripts come with their own controllers.
#include <array>
#include <utility>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "ui/screen_manager.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr int16_t kSettleTicks = 50;

// Where a nudged tribe may go, nearest first; a tribe starts at its origin's entry, so batches
// from one spawn point take different places.
constexpr std::array<std::pair<int8_t, int8_t>, 40> kNudges = {{
    {0, -4},  {0, 4},  {4, 0},   {-4, 0},   {0, -8},   {0, 8},   {8, 0},    {-8, 0},
    {4, -4},  {4, 4},  {-4, 4},  {-4, -4},  {8, -8},   {8, 8},   {-8, 8},   {-8, -8},
    {0, -12}, {0, 12}, {12, 0},  {-12, 0},  {12, -12}, {12, 12}, {-12, 12}, {-12, -12},
    {0, -16}, {0, 16}, {16, 0},  {-16, 0},  {16, -16}, {16, 16}, {-16, 16}, {-16, -16},
    {8, -16}, {8, 16}, {-8, 16}, {-8, -16}, {16, -8},  {16, 8},  {-16, 8},  {-16, -8},
}};

void count_down(int16_t& v) {
    if (v > 0) --v;
}

bool owner_is_human(int32_t player) {
    return player >= 0 && player < kSlotCount &&
           net_session.slot_player_ids[size_t(player)] != kNoPlayerId;
}

}  // namespace

bool TribeTable::tribe_fits_near_tile(int32_t row, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!map_rows.is_tile_in_play_area(x1, y1) || !map_rows.is_tile_in_play_area(x2, y2))
        return false;
    const int32_t from = map_rows.tile_index(x1, y1), to = map_rows.tile_index(x2, y2);
    if (world_map.region_layer[size_t(from)] != world_map.region_layer[size_t(to)]) return false;
    // Another band standing still on the tile leaves no room there.
    const int32_t first = world_map.chimp_head_layer[size_t(to)];
    if (first <= 0 || !ChimpTable::valid_row(first)) return true;
    const Chimp& c = chimp_table[first];
    return c.tribe == row || c.ai_status == AI_STATUS_WALK;
}

void TribeTable::move_tribe_to_offset_tile(int32_t row) {
    const Tribe& t = rows[size_t(row)];
    const int32_t leader = t.leader;
    if (leader <= 0 || !ChimpTable::valid_row(leader)) return;
    const Chimp& l = chimp_table[leader];
    const int32_t origin = t.origin;
    const int32_t first = origin > 0 ? origin % int32_t(kNudges.size()) : 0;
    for (size_t i = 0; i < kNudges.size(); ++i) {
        const auto [dx, dy] = kNudges[(size_t(first) + i) % kNudges.size()];
        const int32_t x = l.tile_x + dx, y = l.tile_y + dy;
        if (!tribe_fits_near_tile(row, l.tile_x, l.tile_y, x, y)) continue;
        move_tribe_to(row, x, y, 0, 0, 0);
        return;
    }
}

void TribeTable::update_player_tribe(int32_t row) {
    Tribe& t = rows[size_t(row)];
    ++t.step;
    if (t.step <= kSettleTicks) return;
    // A tribe on a patrol route waits for the patrol walk.
    if (t.route_mode != 0) return;
    if (t.fresh_spawn == 0) return;
    move_tribe_to_offset_tile(row);
    t.fresh_spawn = 0;
}

void TribeTable::update_tribes() {
    for (int32_t row = 1; row < kTribeRows; ++row) {
        Tribe& t = rows[size_t(row)];
        if (t.state != TRIBE_STATE_IN_USE) continue;
        count_down(t.fire_countdown);
        const int32_t kind = t.kind;
        const bool animals = kind >= TRIBE_KIND_DEER && kind <= TRIBE_KIND_BEARS;
        const bool players_rule = owner_is_human(t.player) || net_session.in_network_game();
        if (!animals && (players_rule || kind < 2 || kind >= 32)) update_player_tribe(row);
        count_down(t.countdown);
    }
}
