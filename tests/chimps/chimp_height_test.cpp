#include <gtest/gtest.h>

#include "tests/chimps/chimp_fixture.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// How high a chimp is drawn: `z` is the ground he stands on, in height units, and `jump` the
// pixels above it that the tick works out from what the tile holds, the assassin's rope
// (`rope_progress`) added in once. The map view draws at the display height of `z` plus `jump`.
TEST_F(ChimpTest, TheTickLiftsAChimpByWhatHisTileHoldsAndHisRope) {
    map().paint(kX + 4, kY, {"#"}).update_passability();
    struct Case {
        int32_t x;
        int16_t bonus;
        int16_t jump;
    };
    for (const Case k :
         {Case{kX, 0, 0}, Case{kX, 30, 30}, Case{kX + 4, 0, 4}, Case{kX + 4, 25, 29}}) {
        const int32_t row = place(CHIMP_ASSASSIN, k.x, kY);
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_ALIVE;
        c.rope_progress = k.bonus;
        tick();
        EXPECT_EQ(c.jump, k.jump) << k.x << " " << k.bonus;
        EXPECT_EQ(c.z, world_map.height_layer[size_t(map_rows.tile_index(k.x, kY))]);
        chimp_table.remove_chimp(row);
        tick();
    }
}

}  // namespace
