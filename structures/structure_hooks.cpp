/*
 * Gives each hook a harmless lambda, so callers such as remove_structure can call it without a
 * null test first.
 */
#include "structures/structure_hooks.h"

StructureHooks default_structure_hooks() {
    StructureHooks h{};
    h.return_to_game_view = [] {};
    h.add_tile_overlay = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {};
    h.picked_tile = [] { return -1; };
    h.select_unit_after = [](int32_t, int32_t) {};
    return h;
}

StructureHooks structure_hooks = default_structure_hooks();
