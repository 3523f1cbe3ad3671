#pragma once
// Workers at their workplaces on the painted map: finished structures placed for player 1 and
// chimps bound to them, with ticks that run the structures' own work beside the chimps'.
#include <cstdint>

#include "behaviours/behaviour_table.h"
#include "tests/chimps/chimp_fixture.h"

class WorkerTest : public ChimpTest {
protected:
    void SetUp() override;
    // The real routine of each working type in the table, the rest standing.
    static void install_routines();
    // A finished structure of the type with its corner at (x, y); 0 when it could not be placed.
    static int32_t build(int32_t structure_type, int32_t x, int32_t y);
    // A worker bound to the structure, standing at its access tile in the given step.
    static int32_t worker_at(int32_t type, int32_t structure, int16_t step);
    // As the game tick: the structures' tick, then the chimps'.
    static void tick_world(int32_t n = 1);
    // Ticks the world until the test holds or the limit runs out; the ticks taken, or -1.
    template <typename Test>
    static int32_t tick_until(Test done, int32_t limit) {
        for (int32_t t = 1; t <= limit; ++t) {
            tick_world();
            if (done()) return t;
        }
        return -1;
    }
};
