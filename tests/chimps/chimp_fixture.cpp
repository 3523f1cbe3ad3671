#include "tests/chimps/chimp_fixture.h"

#include <unistd.h>

#include <filesystem>

#include "behaviours/behaviour_table.h"
#include "engine/core/random_table.h"
#include "rules/game_session.h"
#include "world/world_map.h"

void ChimpTest::SetUp() {
    GameTest::SetUp();
    char pattern[] = "/tmp/ombrevia-chimps-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // A test that sets the fixture up again for each of its cases comes back here without a
    // tear-down: the painter it had goes first.
    delete map_;
    map_ = new MapPainter(160);
    map_->update_passability();
    chimp_behaviour_table.fill(behaviour_stand);
}

void ChimpTest::TearDown() {
    delete map_;
    map_ = nullptr;
    chimp_behaviour_table.fill(behaviour_stand);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    GameTest::TearDown();
}

int32_t ChimpTest::place(int32_t type, int32_t x, int32_t y, int32_t player) {
    const int32_t h = world_map.height_layer[size_t(map_rows.tile_index(x, y))];
    return chimp_table.create_chimp(player, player, x * 8, y * 8, h, type);
}

void ChimpTest::tick(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // As the game tick does: the random cursors move before the chimps do.
        random_table.next_secondary();
        chimp_table.update_chimps();
        ++game_session.turn;
        ASSERT_TRUE(chimp_table.tile_lists_consistent()) << "after tick " << game_session.turn;
    }
}

int32_t ChimpTest::walk_until_idle(int32_t row, int32_t limit) {
    for (int32_t t = 1; t <= limit; ++t) {
        tick();
        const Chimp& c = chimp_table[row];
        if (c.step_state == STEP_IDLE && c.using_teleport == 0 && c.sub_step == kAtTileCentre)
            return t;
    }
    return limit;
}
