#pragma once
// What the structures ask of the interface above them, handed in as functions at start-up so that
// this layer never includes the interface. Every hook has a neutral default that does nothing.
#include <cstdint>

struct StructureHooks {
    // Brings the local interface back to the game view's first build page and puts the placing
    // cursor away (a new keep of the local player, or the structure its panel shows going away).
    void (*return_to_game_view)();
    // Adds a sprite over a tile of the map view for one frame (range rings); view state only.
    void (*add_tile_overlay)(int32_t gm1, int32_t frame, int32_t x, int32_t y, int32_t tile,
                             int32_t flags);
    // The tile under the local mouse pointer in the map view, -1 when none; view state only.
    int32_t (*picked_tile)();
    // A unit came out of a structure whose panel was open: the local interface selects it after
    // the given number of frames (only when the unit is the local player's).
    void (*select_unit_after)(int32_t chimp, int32_t frames);
};

StructureHooks default_structure_hooks();
extern StructureHooks structure_hooks;
