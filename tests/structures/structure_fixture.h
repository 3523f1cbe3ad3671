#pragma once
// A clean game on an empty 400 map with the structure table built and its costs loaded, and
// helpers that place structures and give players storage.
#include <cstdint>

#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "world/world_map.h"

class StructureTest : public GameTest {
protected:
    void SetUp() override;

    // Creates a structure and writes its row into the structure layer of its footprint, as
    // placement does; returns the row.
    static int32_t place(int32_t owner, int32_t type, int32_t x, int32_t y, int32_t size,
                         int32_t variant = 0);
    // A finished storage structure of the player holding amount of kind (0 for none).
    static int32_t storage(int32_t owner, int32_t type, int32_t kind = 0, int32_t amount = 0);
    // Runs the structure tick once and advances the turn as the game tick does.
    static void tick();
};
