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

constexpr size_t kPlayer = 4, kState = 24, kKind = 26, kStep = 46, kLeader = 50,
                 kFireCountdown = 1338, kRouteMode = 1370, kFreshSpawn = 1486, kCountdown = 1506,
                 kOrigin = 1510;
constexpr int16_t kInUse = 2;
constexpr int16_t kSettleTicks = 50;
constexpr int16_t kFirstAnimalKind = 13, kLastAnimalKind = 16;

// Where a nudged tribe may go, nearest first; a tribe starts at its origin's entry, so batches
// from one spawn point take different places.
constexpr std::array<std::pair<int8_t, int8_t>, 40> kNudges = {{
    {0, -4},  {0, 4},  {4, 0},   {-4, 0},   {0, -8},   {0, 8},   {8, 0},    {-8, 0},
    {4, -4},  {4, 4},  {-4, 4},  {-4, -4},  {8, -8},   {8, 8},   {-8, 8},   {-8, -8},
    {0, -12}, {0, 12}, {12, 0},  {-12, 0},  {12, -12}, {12, 12}, {-12, 12}, {-12, -12},
    {0, -16}, {0, 16}, {16, 0},  {-16, 0},  {16, -16}, {16, 16}, {-16, 16}, {-16, -16},
    {8, -16}, {8, 16}, {-8, 16}, {-8, -16}, {16, -8},  {16, 8},  {-16, 8},  {-16, -8},
}};

template <typename T>
void count_down(uint8_t* r, size_t offset) {
    const T v = stored_word<T>(r, offset);
    if (v > 0) set_stored_word<T>(r, offset, T(v - 1));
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
    const uint8_t* r = stored_row(row);
    const int32_t leader = stored_word<int16_t>(r, kLeader);
    if (leader <= 0 || !ChimpTable::valid_row(leader)) return;
    const Chimp& l = chimp_table[leader];
    const int32_t origin = stored_word<int16_t>(r, kOrigin);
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
    uint8_t* r = stored_row(row);
    const int16_t step = int16_t(stored_word<int16_t>(r, kStep) + 1);
    set_stored_word<int16_t>(r, kStep, step);
    if (step <= kSettleTicks) return;
    // A tribe on a patrol route waits for the patrol walk.
    if (stored_word<int16_t>(r, kRouteMode) != 0) return;
    if (stored_word<int16_t>(r, kFreshSpawn) == 0) return;
    move_tribe_to_offset_tile(row);
    set_stored_word<int16_t>(r, kFreshSpawn, 0);
}

void TribeTable::update_tribes() {
    for (int32_t row = 1; row < kTribeRows; ++row) {
        uint8_t* r = stored_row(row);
        if (stored_word<int16_t>(r, kState) != kInUse) continue;
        count_down<int16_t>(r, kFireCountdown);
        const int32_t kind = stored_word<int16_t>(r, kKind);
        const bool animals = kind >= kFirstAnimalKind && kind <= kLastAnimalKind;
        const bool players_rule =
            owner_is_human(stored_word<int32_t>(r, kPlayer)) || net_session.in_network_game();
        if (!animals && (players_rule || kind < 2 || kind >= 32)) update_player_tribe(row);
        count_down<int16_t>(r, kCountdown);
    }
}
