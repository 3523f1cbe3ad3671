// The order overlay of the local player's tribes: what each member is after is marked in the map
// view's own words for one frame, never in the records every machine holds.
#include <cstring>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/map_painter.h"
#include "tests/ui/ui_fixture.h"
#include "ui/map_view.h"
#include "ui/tribe_order_markers.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

class OrderMarkersTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        MapPainter(400).fill(180, 180, 250, 250, '.').update_passability();
        net_session.local_slot = 1;
        map_view.clear_tile_overlays();
        map_view.clear_order_marks();
    }
    static int32_t chimp(int32_t player, int32_t x, int32_t y, int32_t tribe = 0) {
        const int32_t row = chimp_table.create_chimp(player, player, x * 8, y * 8, 8, CHIMP_ARCHER);
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        if (tribe) tribe_table.add_chimp_to_tribe(row, tribe);
        return row;
    }
    static int32_t overlays_of(int32_t gm1, int32_t tile, int32_t& frame, int32_t& flags) {
        int32_t n = 0;
        for (int32_t i = 0; i < map_view.overlay_count; ++i) {
            const TileOverlay& o = map_view.overlays[size_t(i)];
            if (o.gm1 != gm1 || o.tile != tile) continue;
            frame = o.frame, flags = o.flags;
            ++n;
        }
        return n;
    }
};

TEST_F(OrderMarkersTest, EachMemberMarksWhatItIsAfterOnThisMachineAlone) {
    const int32_t own = tribe_table.alloc_tribe(1), other = tribe_table.alloc_tribe(2);
    const int32_t enemy = chimp(2, 210, 200), stale = chimp(2, 212, 200);
    const int32_t granary =
        structure_table.create_structure(2, 220, 200, 8, STRUCT_GRANARY, 3, 0, 0);
    const int32_t house = structure_table.create_structure(2, 230, 200, 8, STRUCT_HOUSE, 3, 0, 0);
    const int32_t ditch = world_map.add_pitch_ditch(2, 200, 215);
    ASSERT_GT(enemy, 0);
    ASSERT_GT(granary, 0);
    ASSERT_GT(house, 0);
    ASSERT_GT(ditch, 0);
    const int32_t ditch_tile = world_map.pitch_ditches[size_t(ditch)].tile;
    // Each row: who aims at what, and which mark it should leave.
    struct Order {
        int32_t tribe, type, target, serial;
    };
    const Order orders[] = {
        {own, 4, enemy, chimp_table.serial(enemy)},
        {own, 4, stale, chimp_table.serial(stale) + 1},  // the serial of a chimp since gone
        {own, 9, granary, structure_table.serial(granary)},
        {own, 34, ditch, world_map.pitch_ditches[size_t(ditch)].serial},
        {own, 1, 0, 0},                                // any other order: what stands on its tile
        {other, 4, stale, chimp_table.serial(stale)},  // another player's troops mark nothing
    };
    int32_t x = 200;
    for (const Order& o : orders) {
        Chimp& c = chimp_table[chimp(o.tribe == own ? 1 : 2, x++, 190, o.tribe)];
        c.target_type = int16_t(o.type);
        c.target_chimp = c.target_object = int16_t(o.target);
        c.target_serial = o.serial;
        c.target_tile = map_rows.tile_index(231, 201);  // within the house
    }
    world_map.structure_layer[size_t(map_rows.tile_index(231, 201))] = int16_t(house);
    // The last member was sent somewhere: his marker fades in over the last steps.
    Chimp& sent = chimp_table[chimp(1, 205, 205, own)];
    sent.stand_x = 206, sent.stand_y = 207;
    sent.countdown = 3;

    const RandomTable random_before = random_table;
    net_session.compute_state_checksums(1);
    const int32_t sum_before = net_session.reported_checksums[1];
    draw_local_tribe_order_markers();

    EXPECT_EQ(map_view.order_chimp_marks[size_t(enemy)], 1);
    EXPECT_EQ(map_view.order_chimp_marks[size_t(stale)], 0)
        << "a stale serial, or another player's order, marks nothing";
    EXPECT_EQ(map_view.order_structure_marks[size_t(granary)], 1);
    EXPECT_EQ(map_view.order_ditch_marks[size_t(ditch_tile)], 1);
    EXPECT_EQ(map_view.order_structure_marks[size_t(house)], 1);
    int32_t frame = 0, flags = 0;
    EXPECT_EQ(overlays_of(107, map_rows.tile_index(206, 207), frame, flags), 1);
    EXPECT_EQ(frame, 103);
    EXPECT_EQ(flags >> 16, 32 - 4 * 3) << "shaded while it fades in";

    // Nothing any machine holds alike has changed.
    net_session.compute_state_checksums(1);
    EXPECT_EQ(net_session.reported_checksums[1], sum_before);
    EXPECT_EQ(std::memcmp(&random_table, &random_before, sizeof random_before), 0);
    EXPECT_EQ(structure_table[granary].highlighted, 0);
    EXPECT_EQ(chimp_table[enemy].view_108, 0);
}

// A highlight byte that a save carries is one machine's view: it is not summed, and a load
// clears it.
TEST_F(OrderMarkersTest, AStructuresHighlightIsNeitherSummedNorLoaded) {
    const int32_t row = structure_table.create_structure(1, 220, 200, 8, STRUCT_GRANARY, 3, 0, 0);
    ASSERT_GT(row, 0);
    net_session.compute_state_checksums(1);
    const int32_t sum_before = net_session.reported_checksums[1];
    structure_table[row].highlighted = 1;
    net_session.compute_state_checksums(1);
    EXPECT_EQ(net_session.reported_checksums[1], sum_before);
    structure_table.upgrade_after_load(0, 0);
    EXPECT_EQ(structure_table[row].highlighted, 0);
}

}  // namespace
