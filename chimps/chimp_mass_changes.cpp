// Changes to many chimps at once when something befalls a player or the wild: docked siege
// towers fall with their player, scenario events clear the animals away, and people shut off
// from their home die where they stand.
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int16_t kTowerDocked = 9;  // a siege tower's state while it stands against a wall
constexpr int32_t kHomePointSlot = 8;

bool is_live(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && c.dying == 0;
}

// The chimp drops where it stands and plays its fall from the first frame.
void fall(Chimp& c, int16_t ai_status) {
    c.ai_status = ai_status;
    c.anim_frame_no = 0;
    c.dying = 1;
}

bool is_wild_animal(int32_t type) {
    return type >= CHIMP_DEER && type <= CHIMP_BEAR;
}

int32_t region_of_tile(int32_t tile) {
    return tile >= 0 && tile < kTileCount ? world_map.region_layer[size_t(tile)] : 0;
}

}  // namespace

void ChimpTable::collapse_docked_siege_towers(int32_t player) {
    for (int32_t row = 1, end = scan_end(); row < end; ++row) {
        Chimp& c = rows[size_t(row)];
        if (c.type == CHIMP_SIEGE_TOWER && is_live(c) && c.player == player &&
            c.ai_status == kTowerDocked)
            fall(c, AI_STATUS_KILLED);
    }
}

void ChimpTable::kill_all_ownerless_animals() {
    for (int32_t row = 1, end = scan_end(); row < end; ++row) {
        Chimp& c = rows[size_t(row)];
        if (is_live(c) && c.player == 0 && c.ambient) fall(c, AI_STATUS_KILLED);
    }
}

void ChimpTable::kill_wild_animals() {
    // The set-up screen's preview game keeps its animals.
    if (net_session.net_mode == NET_MODE_SKIRMISH_SETUP) return;
    for (int32_t row = 1, end = scan_end(); row < end; ++row) {
        Chimp& c = rows[size_t(row)];
        if (is_live(c) && c.player == 0 && is_wild_animal(c.type)) fall(c, AI_STATUS_KILLED);
    }
}

void ChimpTable::kill_cut_off_chimps(int32_t player) {
    if (player < 1 || player >= kPlayerRows) return;
    const int32_t home = region_of_tile(players[player].key_structures[kHomePointSlot].tile);
    for (int32_t row = 1, end = scan_end(); row < end; ++row) {
        Chimp& c = rows[size_t(row)];
        if (!is_live(c) || c.player != player || c.fighter != 0 || c.ambient) continue;
        const int32_t region = region_of_tile(c.tile_index);
        if (map_search.next_region_on_route(player, home, region, 0) != 0) continue;
        fall(c, AI_STATUS_DEAD);
        c.shade = 0;
    }
}
