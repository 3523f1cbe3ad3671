// Setting a structure alight and putting it out: every footprint cell gets its own fire, each
// starting a little later than the last, and putting out quenches the fires on the cells and
// on the ring around them.
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/screen_manager.h"
#include "world/fly_table.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kFireClassCamp = 4;
constexpr int32_t kWarningGap = 800;
constexpr int32_t kCellFireStrength = 2;
constexpr int32_t kCellFireBelow = 8;
constexpr int32_t kStartSpread = 120;
constexpr int16_t kGuardAfterQuench = 2000;

// The camps and parade grounds the fire guard does not protect.
bool unguarded(int32_t type) {
    return type == 51 || type == 53 || (type >= 55 && type <= 59);
}

int32_t tile_at(int32_t x, int32_t y) {
    return is_on_diamond(x, y) ? map_rows.tile_index(x, y) : -1;
}

// The farms burn over their fields, not only their houses.
int32_t burning_side(const Structure& s) {
    switch (s.type) {
        case STRUCT_WHEATFARM:
        case STRUCT_HOPSFARM:
            return 9;
        case STRUCT_APPLEFARM:
            return 11;
        case STRUCT_CATTLEFARM:
            return 10;
        default:
            return s.size;
    }
}

}  // namespace

int32_t StructureTable::set_structure_on_fire(int32_t row, int32_t by_player, int32_t spare_camps) {
    if (!is_row(row) || rows[size_t(row)].state == STRUCT_STATE_FREE) return 0;
    Structure& s = rows[size_t(row)];
    if (!unguarded(s.type) && s.fire_guard != 0) return 0;
    if (s.burning) return 1;
    const int32_t fire_class = structure_fire_class(s.type);
    if (fire_class == 0) return 0;
    if (by_player == s.owner && fire_class != kFireClassCamp) return 0;
    if (spare_camps && unguarded(s.type)) return 1;
    s.burning = 1;
    s.fired_by = int16_t(by_player);
    if (s.owner == net_session.local_slot && s.owner >= 1 && s.owner <= 8) {
        PlayerRecord& owner = players[s.owner];
        if (screen_manager.turn - owner.fire_warning_turn > kWarningGap) {
            owner.fire_warning_turn = screen_manager.turn;
            fx_manager.play_speech_file("General_Warning16.wav");
        }
    }
    WorldMap& w = world_map;
    w.footprint_cell(0, s.size);
    for (int32_t i = 0; i < w.footprint_cell_count; ++i) {
        w.footprint_cell(i, s.size);
        const int32_t x = s.tile_x + w.footprint_cell_x, y = s.tile_y + w.footprint_cell_y;
        const int32_t tile = tile_at(x, y);
        if (tile < 0 || fly_table.find_fire_on_tile(tile)) continue;
        const int32_t fire = fly_table.start_fire_by_player_default(
            by_player, x * 8, y * 8, w.height_layer[size_t(tile)] - kCellFireBelow,
            kCellFireStrength);
        if (fire) {
            fly_table.rows[size_t(fire)].mode =
                int16_t(-(random_table.secondary_value % kStartSpread));
            random_table.next_secondary();
        }
    }
    return 1;
}

void StructureTable::extinguish_structure(int32_t row) {
    if (!is_row(row) || !rows[size_t(row)].burning) return;
    Structure& s = rows[size_t(row)];
    s.burning = 0;
    s.fire_guard = kGuardAfterQuench;
    const int32_t side = burning_side(s);
    // The cells, then the ring one out around them.
    for (int32_t dy = -1; dy <= side; ++dy) {
        for (int32_t dx = -1; dx <= side; ++dx) {
            const int32_t tile = tile_at(s.tile_x + dx, s.tile_y + dy);
            if (tile >= 0) fly_table.quench_fires_on_tile(tile);
        }
    }
}
