#include <gtest/gtest.h>

#include <cstring>

#include "chimps/chimp_table.h"
#include "structures/structure_table.h"
#include "tests/support/scenario.h"

namespace stray_words_test {

namespace {

constexpr int32_t kBuildKeep = 61, kBuildWoodcutter = 51;

class StrayWordsTest : public ScenarioTest {};

// Makes the words the load check refuses what a loaded row may hold: the sound row's references
// and positions, and the routine words at the far end of their ranges, where a lookup without its
// bound would reach past its table.
void keep_checked_words(Chimp& c, const Chimp& sound) {
    c.status = sound.status, c.type = sound.type, c.player = sound.player;
    c.next_chimp = sound.next_chimp, c.fight_target = sound.fight_target;
    c.shot_target = sound.shot_target, c.prey = sound.prey, c.target_chimp = sound.target_chimp;
    c.marked_target = sound.marked_target, c.tribe_leader = sound.tribe_leader;
    c.tribe = sound.tribe, c.work_structure = sound.work_structure, c.stable = sound.stable;
    c.pen_structure = sound.pen_structure;
    c.route_link = sound.route_link, c.held_link = sound.held_link;
    c.facing = sound.facing, c.strike_facing = sound.strike_facing;
    c.tile_index = sound.tile_index, c.next_tile_index = sound.next_tile_index;
    c.link_tile = sound.link_tile, c.route_start_index = sound.route_start_index;
    c.route_end_index = sound.route_end_index, c.route_length = sound.route_length;
    c.route_index = sound.route_index, c.sub_step = sound.sub_step;
    c.tile_x = sound.tile_x, c.tile_y = sound.tile_y;
    c.next_tile_x = sound.next_tile_x, c.next_tile_y = sound.next_tile_y;
    c.crew_rows = sound.crew_rows;
    c.work_slot = 3, c.target_object = 3999, c.veg_row = 1999, c.killer_player = 8;
}

// Every other word of a loaded chimp row comes through as it was stored (steps, counters,
// frames, looks, serials): a worker of every type with such words, working for a real hut, ticks
// without reaching outside any table (the sanitizer build).
TEST_F(StrayWordsTest, StrayWordsOfALoadedChimpStayInsideTheRoutinesTables) {
    build(1, kBuildKeep, kMiddle - 30, kMiddle - 30);
    const int32_t hut = build(1, kBuildWoodcutter, kMiddle, kMiddle);
    ASSERT_NE(hut, 0);
    tree(kMiddle - 6, kMiddle + 6);
    for (const uint8_t fill : {uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF), uint8_t(0)}) {
        for (int32_t type = 1; type < kChimpTypeCount; ++type) {
            SCOPED_TRACE(testing::Message() << "type " << type << " fill " << int32_t(fill));
            chimp_table.clear();
            const int32_t row = worker(type, hut);
            ASSERT_NE(row, 0);
            Chimp& c = chimp_table[row];
            const Chimp sound = c;
            std::memset(static_cast<void*>(&c), fill, sizeof c);
            keep_checked_words(c, sound);
            chimp_table.refresh_chimp_sprite_records();  // as a load gives every live chimp
            tick(12);
        }
    }
}

}  // namespace

}  // namespace stray_words_test
