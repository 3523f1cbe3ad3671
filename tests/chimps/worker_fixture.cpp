/*
 * Places a structure through the world map's own call, then ties a chimp to it by writing both
 * records directly, so a test can start a worker at any step of his routine. SetUp prepares the
 * tables the rest relies on. The row from build goes to worker_at, and tick_world then drives both
 * sides.
 */
#include "tests/chimps/worker_fixture.h"

#include "chimps/chimp_types.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/world_map.h"

void WorkerTest::SetUp() {
    ChimpTest::SetUp();
    install_routines();
    structure_table.construct();
    structure_table.load_cost_table();
    world_map.skip_site_check = 1;
    // At rate 100 no worker goes off to rest, so routines run unbroken unless a test lowers it.
    players[1].work_rate = 100;
}

void WorkerTest::install_routines() {
    static constexpr int32_t kWorkers[] = {
        CHIMP_WOODCUTTER, CHIMP_QUARRY_MASON, CHIMP_QUARRY_GRUNT, CHIMP_PITCHMAN, CHIMP_MINER1,
        CHIMP_MINER2,     CHIMP_MILLER,       CHIMP_BAKER,        CHIMP_BREWER,   CHIMP_FLETCHER,
        CHIMP_POLETURNER, CHIMP_BLACKSMITH,   CHIMP_ARMOURER,     CHIMP_TANNER,
    };
    const auto all = default_behaviour_table();
    for (const int32_t type : kWorkers)
        chimp_behaviour_table[size_t(type)] = all[size_t(type)];
}

int32_t WorkerTest::build(int32_t structure_type, int32_t x, int32_t y) {
    const int32_t kind = structure_type_to_build_kind(structure_type);
    world_map.skip_site_check = 1;
    // Cleared first, so a refused placement returns 0 and not an earlier structure's row.
    world_map.last_placed_structure = 0;
    world_map.place_structure(1, x, y, kind, footprint_size_of_build_kind(kind), 15);
    const int32_t row = world_map.last_placed_structure;
    structure_table.tick();
    return row;
}

int32_t WorkerTest::worker_at(int32_t type, int32_t structure, int16_t step) {
    Structure& s = structure_table[structure];
    const int32_t row = place(type, s.access_x, s.access_y);
    Chimp& c = chimp_table[row];
    // He takes the first free place in its list of workers, as a hired worker does.
    for (size_t slot = 0; slot < s.worker.size(); ++slot) {
        // With slots 7, 0, 0 he takes slot 1.
        if (s.worker[slot] != 0) continue;
        s.worker[slot] = int16_t(row);
        // Rows get reused, so the serial must match too for the link to count.
        s.worker_serial[slot] = c.serial;
        c.work_slot = int16_t(slot);
        break;
    }
    c.status = CHIMP_STATUS_ALIVE;
    c.work_structure = int16_t(structure);
    c.work_serial = s.serial;
    c.work_x = s.access_x;
    c.work_y = s.access_y;
    c.ai_status = step;
    return row;
}

void WorkerTest::tick_world(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        structure_table.tick();
        tick();
    }
}
