#include "structures/handler_shape.h"

#include "chimps/chimp_table.h"
#include "structures/structure_table.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kVariantPeriodMask = 255;

}  // namespace

void refresh_workshop_variant(Structure& s) {
    if (((screen_manager.turn + s.serial) & kVariantPeriodMask) != 0) return;
    world_map.probe_wall_side(s.tile_x, s.tile_y);
    s.variant = int16_t(world_map.placement_side);
}

void update_door_look(int32_t row, std::span<const int16_t> inside_steps) {
    Structure& s = structure_table[row];
    s.worker_inside = 0;
    if (structure_table.is_worker_valid(row, 0)) {
        const int16_t step = chimp_table[s.worker[0]].ai_status;
        for (const int16_t inside : inside_steps)
            if (step == inside) s.worker_inside = 1;
    }
    structure_table.step_door_fade(row);
    if (s.worker_inside == s.drawn_look) return;
    world_map.refresh_structure_tiles(row);
    s.drawn_look = s.worker_inside;
}
