// The plague's swarms: a cloud of flies over the player's campground and over his stores,
// barracks and guilds, each somewhere within fifteen tiles of the building.
#include <array>

#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "rules/players.h"
#include "rules/scenario_events.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/fly_record.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// Puts one swarm over the campground and one for each further structure picked at random. Each
// swarm tries up to twenty tiles near its structure and settles on the first that is in play and
// not blocked, with a sound and a minimap ping. The random draws come from the shared secondary
// sequence, so their number and order affect later draws.
constexpr int32_t kSwarmTries = 20;
constexpr int32_t kSwarmSpread = 30;  // tiles round the structure: -15..14 on each axis
constexpr int32_t kSwarmFlies = 10, kSwarmFliesVary = 5;
constexpr int32_t kSwarmSound = 189;
constexpr std::array<int32_t, 7> PLAGUED_TYPES = {
    STRUCT_BARRACKS, STRUCT_BARRACKS2,       STRUCT_GOODS_YARD,      STRUCT_ARMOURY,
    STRUCT_GRANARY,  STRUCT_ENGINEERS_GUILD, STRUCT_TUNNELLERS_GUILD};

// Hands out the current value and then steps, so the table already holds the next draw on return.
int32_t next_secondary_value() {
    const int32_t v = random_table.secondary_value;
    random_table.next_secondary();
    return v;
}

}  // namespace

// A count of 0 or less still leaves the campground's swarm.
void Players::plague_structures(int32_t player, int32_t count) {
    if (player < 1 || player >= kPlayerRows) return;
    spawn_insect_swarm(records[size_t(player)].key_structures[kCampgroundSlot].structure);
    for (int32_t i = 0; i < count; ++i)
        spawn_insect_swarm(structure_table.pick_random_structure_among(player, PLAGUED_TYPES));
}

void Players::spawn_insect_swarm(int32_t structure) {
    if (!structure_table.is_row(structure) || !structure_table.is_live(structure)) return;
    const Structure& s = structure_table[structure];
    for (int32_t attempt = 0; attempt < kSwarmTries; ++attempt) {
        const int32_t v = next_secondary_value();
        // One draw serves both axes: 4660 gives 4660 % 30 - 15 = -5 for x, and 4660 >> 8 = 18
        // gives 3 for y.
        const int32_t x = s.tile_x + v % kSwarmSpread - kSwarmSpread / 2;
        const int32_t y = s.tile_y + (v >> 8) % kSwarmSpread - kSwarmSpread / 2;
        // Must come before the tile index is used to read the map layers.
        if (!map_rows.is_tile_in_play_area(x, y)) continue;
        const int32_t tile = map_rows.tile_index(x, y);
        if (world_map.logic_layer[size_t(tile)] & LOGIC_BLOCKED) continue;
        const int32_t fx = x * 8 + 4, fy = y * 8 + 4;
        const int32_t z = world_map.height_layer[size_t(tile)];
        // Reads the value after the draw without stepping: 6 to 10 flies.
        const int32_t flies = kSwarmFlies - random_table.secondary_value % kSwarmFliesVary;
        for (int32_t f = 0; f < flies; ++f)
            fly_table.spawn_fly(0, 0, 0, fx, fy, z, fx, fy, z, FLY_DISEASE, 0);
        fx_manager.play_fx_at(kSwarmSound, x, y);
        if (scenario_hooks.minimap_ping) scenario_hooks.minimap_ping(x, y);
        return;
    }
}
