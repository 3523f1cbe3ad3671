#pragma once
// Siege engines on the painted map: an engine with its crew hidden inside, engineers ordered to
// man one, and one call of an engine's routine as the tick makes it.
#include <vector>

#include "behaviours/behaviour_table.h"
#include "behaviours/siege_engines.h"
#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "tests/support/scenario.h"
#include "world/fly_table.h"

class SiegeEngineTest : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        // The engineers' own routine is not the engines': here they only stand and are taken.
        chimp_behaviour_table[CHIMP_ENGINEER] = behaviour_stand;
        net_session.slot_player_ids.fill(kNoPlayerId);
        forget_siege_warnings();
    }
    void TearDown() override {
        chimp_behaviour_table = default_behaviour_table();
        ScenarioTest::TearDown();
    }

    static void human(int32_t player) { net_session.slot_player_ids[size_t(player)] = player; }

    // An engine whose crew is inside: `crew` engineers of its owner, hidden and counted.
    static int32_t engine(int32_t player, int32_t type, int32_t x, int32_t y, int16_t crew,
                          int16_t step = ENGINE_READY) {
        const int32_t row = chimp(player, type, x, y, step);
        Chimp& e = chimp_table[row];
        for (int16_t i = 0; i < crew; ++i) {
            const int32_t m = chimp(player, CHIMP_ENGINEER, x, y, ENGINE_CREW_HIDDEN);
            e.crew_rows[size_t(i)] = int16_t(m);
            e.crew_serials[size_t(i)] = chimp_table[m].serial;
        }
        e.crew = crew;
        return row;
    }
    // An engineer beside the engine, ordered to man it.
    static int32_t ordered_engineer(int32_t player, int32_t engine_row) {
        const Chimp& e = chimp_table[engine_row];
        const int32_t m = chimp(player, CHIMP_ENGINEER, e.tile_x + 1, e.tile_y);
        chimp_table[m].target_type = ENGINE_TARGET_MAN_ENGINE;
        chimp_table[m].target_chimp = int16_t(engine_row);
        return m;
    }

    // One call of the engine's routine as the tick makes it, on a tick its frame moved on.
    static void run(int32_t row) {
        current_chimp = row;
        chimp_table[row].frame_advanced = 1;
        chimp_behaviour_table[size_t(chimp_table[row].type)]();
    }

    static std::vector<const Fly*> flies_from(int32_t row) {
        std::vector<const Fly*> out;
        for (int32_t f = 1; f < kFlyRows; ++f)
            if (fly_table.type(f) != 0 && fly_table.rows[size_t(f)].source == row)
                out.push_back(&fly_table.rows[size_t(f)]);
        return out;
    }
};
