// Golden dumps of the layers a keep, a goods yard and a drawbridge write besides their rows and
// blocking bits: the structure types, heights, owners, the 16-bit flags and the goods yard's
// cross tiles.
#include <gtest/gtest.h>

#include <string>

#include "net/net_session.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"

namespace placement_layers_test {

namespace {

constexpr int32_t kX = 200, kY = 200;

class PlacementLayersTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        storage(1, STRUCT_GOODS_YARD, GOODS_WOOD, 100);
        players[1].key_structures[1].structure = 0;  // the store does not count as a first yard
    }
    static void build(int32_t kind, int32_t facing = 0) {
        world_map.place_structure(1, kX, kY, kind, footprint_size_of_build_kind(kind), facing);
        ASSERT_EQ(world_map.site_refused, 0);
    }
};

template <typename F>
std::string dump(int32_t w, int32_t h, F&& glyph, int32_t x0 = kX, int32_t y0 = kY) {
    std::string out;
    for (int32_t y = y0; y < y0 + h; ++y) {
        for (int32_t x = x0; x < x0 + w; ++x)
            out += glyph(size_t(map_rows.tile_index(x, y)));
        out += '\n';
    }
    return out;
}

char type_glyph(size_t t) {
    switch (world_map.ruin_type_layer[t]) {
        case 0:
            return '.';
        case STRUCT_GOODS_YARD:
            return 'g';
        case STRUCT_KEEP1:
            return 'k';
        case STRUCT_DRAWBRIDGE:
            return 'd';
        default:
            return '?';
    }
}

char height_glyph(size_t t) {
    switch (world_map.height_layer[t]) {
        case 0:
            return '_';
        case 8:
            return '.';
        case 18:
            return '+';
        default:
            return '?';
    }
}

char owner_glyph(size_t t) {
    return (world_map.logic_layer[t] & LOGIC_WALL) ? char('1' + (world_map.owner_layer[t] & 7))
                                                   : '.';
}

char flags_glyph(size_t t) {
    const uint16_t f = world_map.tile_flags16_layer[t];
    // 0x4 is the middle door's mark and also the anchor mark of some footprints.
    return (f & 0x4) ? 'a' : (f & 0x20) ? 'G' : '.';
}

TEST_F(PlacementLayersTest, GoodsYard) {
    build(52);
    EXPECT_EQ(dump(5, 5, type_glyph), "ggggg\nggggg\nggggg\nggggg\nggggg\n");
    EXPECT_EQ(dump(5, 5, height_glyph), "+++++\n+++++\n+++++\n+++++\n+++++\n");
    EXPECT_EQ(dump(5, 5, owner_glyph), "11111\n11111\n11111\n11111\n11111\n");
    // The cross between the four parts names the last part in the second graphics layer.
    const int32_t last = world_map.last_placed_structure;
    EXPECT_EQ(
        dump(5, 5, [&](size_t t) { return world_map.overlay_chain_layer[t] == last ? 'x' : '.'; }),
        "..x..\n..x..\nxxxxx\n..x..\n..x..\n");
}

TEST_F(PlacementLayersTest, Drawbridge) {
    build(105, 2);
    EXPECT_EQ(dump(5, 5, type_glyph), "ddddd\nddddd\nddddd\nddddd\nddddd\n");
    // Facing 2 spans the middle columns, which sink to the moat's floor.
    EXPECT_EQ(dump(5, 5, height_glyph), ".___.\n.___.\n.___.\n.___.\n.___.\n");
}

TEST_F(PlacementLayersTest, Keep) {
    build(60);
    // The doors and the campground below the keep leave the type layer alone.
    EXPECT_EQ(dump(12, 15, type_glyph),
              "kkkkkkk.....\n"
              "kkkkkkk.....\n"
              "kkkkkkkggggg\n"
              "kkkkkkkggggg\n"
              "kkkkkkkggggg\n"
              "kkkkkkkggggg\n"
              "kkkkkkkggggg\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n");
    EXPECT_EQ(dump(12, 15, height_glyph),
              "............\n"
              "............\n"
              ".......+++++\n"
              ".......+++++\n"
              ".......+++++\n"
              ".......+++++\n"
              ".......+++++\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n");
    EXPECT_EQ(dump(12, 15, owner_glyph),
              "............\n"
              "............\n"
              ".......11111\n"
              ".......11111\n"
              ".......11111\n"
              ".......11111\n"
              ".......11111\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n");
    // The middle door (3, 7) and the anchors of the keep and the campground.
    EXPECT_EQ(dump(12, 15, flags_glyph),
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "......a.....\n"
              "...a........\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              ".....a......\n"
              "............\n");
}

}  // namespace

}  // namespace placement_layers_test
