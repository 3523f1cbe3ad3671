/*
 * Does the rarer work behind the header's inline look checks: probing a workshop's wall side,
 * matching its worker's step, and redrawing a changed door.
 */
#include "structures/handler_shape.h"

#include "chimps/chimp_table.h"
#include "structures/structure_table.h"
#include "world/world_map.h"

void probe_workshop_variant(Structure& s) {
    world_map.probe_wall_side(s.tile_x, s.tile_y);
    s.variant = int16_t(world_map.placement_side);
}

bool worker_at_inside_step(int32_t row, const Structure& s, std::span<const int16_t> inside_steps) {
    if (!structure_table.is_worker_valid(row, 0)) return false;
    const int16_t step = chimp_table[s.worker[0]].ai_status;
    for (const int16_t inside : inside_steps)
        if (step == inside) return true;
    return false;
}

void redraw_door_look(int32_t row, Structure& s) {
    world_map.refresh_structure_tiles(row);
    // Recorded so that update_door_look redraws again only after the next change.
    s.drawn_look = s.worker_inside;
}
