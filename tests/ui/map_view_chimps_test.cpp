#include <cstdint>

#include "chimps/chimp.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/scenario.h"
#include "tests/ui/ui_fixture.h"
#include "ui/map_view_draw.h"
#include "world/world_map.h"

namespace {

// A chimp with both extra layers and a carried sprite on file, facing the viewer's right.
Chimp layered(int16_t layers) {
    Chimp c{};
    c.type = CHIMP_KNIGHT;
    c.drawing_kind = layers;
    c.gfx_layer2 = 5, c.layer2_gm1 = 40;
    c.gfx_layer3 = 6, c.layer3_gm1 = 41;
    c.extra_gm1 = 42, c.extra_frame = 3, c.extra_lift = 10;
    c.draw_facing = 2;
    return c;
}

Chimp assassin(int32_t fighter_distance, int16_t hidden) {
    Chimp c = layered(3);
    c.type = CHIMP_ASSASSIN;
    c.nearest_fighter = fighter_distance, c.still_ticks = hidden;
    return c;
}

// Which layers show, how faded, and whether an enemy assassin is drawn at all.
TEST(ChimpLook, LayersShadesAndHiddenAssassinsByCase) {
    constexpr ChimpLook kHidden{};
    const struct {
        const char* what;
        Chimp chimp;
        bool enemy, network;
        ChimpLook look;
    } cases[] = {
        {"one layer", layered(1), false, false, {true, false, false, false, 0, 0, 0}},
        {"two layers", layered(2), false, false, {true, false, true, false, 0, 0, 0}},
        {"three layers", layered(3), false, false, {true, false, true, true, 0, 0, 0}},
        {"four: carried sprite and third layer, no second",
         layered(4),
         false,
         false,
         {true, true, false, true, 0, 0, 0}},
        {"five", layered(5), false, false, {true, false, true, true, 0, 0, 0}},
        {"four, facing away from a sprite carried in front",
         [] {
             Chimp c = layered(4);
             c.draw_facing = 0;
             return c;
         }(),
         false,
         false,
         {true, false, false, true, 0, 0, 0}},
        {"four, facing away from a sprite carried behind",
         [] {
             Chimp c = layered(4);
             c.draw_facing = 0, c.extra_behind = 1;
             return c;
         }(),
         false,
         false,
         {true, true, false, true, 0, 0, 0}},
        {"four, behind but facing 2",
         [] {
             Chimp c = layered(4);
             c.extra_behind = 1;
             return c;
         }(),
         false,
         false,
         {true, false, false, true, 0, 0, 0}},
        {"four, carried sprite not lifted",
         [] {
             Chimp c = layered(4);
             c.extra_lift = 0;
             return c;
         }(),
         false,
         false,
         {true, false, false, true, 0, 0, 0}},
        {"three, no layer files",
         [] {
             Chimp c = layered(3);
             c.layer2_gm1 = c.layer3_gm1 = 0;
             return c;
         }(),
         false,
         false,
         {true, false, false, false, 0, 0, 0}},
        {"shaded: all at its shade, nothing carried",
         [] {
             Chimp c = layered(4);
             c.shade = 10;
             return c;
         }(),
         false,
         false,
         {true, false, false, true, 10, 10, 10}},
        {"enemy assassin in sight",
         assassin(100, 0),
         true,
         false,
         {true, false, true, true, 0, 0, 0}},
        {"enemy assassin fading",
         assassin(140, 100),
         true,
         false,
         {true, false, true, true, 16, 22, 27}},
        {"enemy assassin fading, long hidden",
         assassin(140, 3000),
         true,
         false,
         {true, false, true, true, 0, 0, 0}},
        {"enemy assassin fading in a network game",
         assassin(140, 3000),
         true,
         true,
         {true, false, true, true, 16, 22, 27}},
        {"shaded enemy assassin fading",
         [] {
             Chimp c = assassin(140, 0);
             c.shade = 8;
             return c;
         }(),
         true,
         true,
         {true, false, true, true, 20, 24, 28}},
        {"enemy assassin out of sight", assassin(161, 2400), true, false, kHidden},
        {"enemy assassin out of sight, network", assassin(161, 3000), true, true, kHidden},
        {"enemy assassin out of sight, long hidden",
         assassin(161, 2401),
         true,
         false,
         {true, false, true, true, 0, 0, 0}},
        {"enemy assassin in its shown state",
         [] {
             Chimp c = assassin(500, 0);
             c.ai_status = 106;
             return c;
         }(),
         true,
         true,
         {true, false, true, true, 16, 22, 27}},
        {"own assassin out of sight",
         assassin(500, 0),
         false,
         true,
         {true, false, true, true, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChimpLook k = chimp_look(c.chimp, c.enemy, c.network);
        EXPECT_EQ(k.drawn, c.look.drawn);
        EXPECT_EQ(k.extra, c.look.extra);
        EXPECT_EQ(k.layer2, c.look.layer2);
        EXPECT_EQ(k.layer3, c.look.layer3);
        EXPECT_EQ(k.main_shade, c.look.main_shade);
        if (k.layer2) {
            EXPECT_EQ(k.layer2_shade, c.look.layer2_shade);
        }
        if (k.layer3) {
            EXPECT_EQ(k.layer3_shade, c.look.layer3_shade);
        }
    }
}

class AssassinConcealment : public ScenarioTest {};

// The game itself keeps an enemy assassin's concealment: out of the map view while no fighter of
// ours comes within 160 of him, drawn once one does.
TEST_F(AssassinConcealment, TheMapViewShowsAnEnemyAssassinOnlyWhenOurFightersComeNear) {
    const int32_t a = chimp(2, CHIMP_ASSASSIN, kMiddle, kMiddle);
    chimp(1, CHIMP_SWORDSMAN, kMiddle + 30, kMiddle);
    // Past two of his refreshes and the enemy lists' first rebuild.
    tick(400);
    EXPECT_GT(chimp_table[a].nearest_fighter, 160);
    EXPECT_FALSE(chimp_look(chimp_table[a]).drawn);
    chimp(1, CHIMP_SWORDSMAN, kMiddle + 8, kMiddle);
    ASSERT_GT(tick_until([&] { return chimp_table[a].nearest_fighter <= 160; }, 300), 0);
    EXPECT_TRUE(chimp_look(chimp_table[a]).drawn);
}

// Where a chimp's image lands: centred on its cell, raised by its height and jump, and, when it
// is let down by its lift, that much lower with a rectangle cut to the part above the ground.
TEST(ChimpRect, PositionAndHeightWithAndWithoutLift) {
    const struct {
        const char* what;
        int16_t offset_x, offset_y, jump;
        uint8_t lift;
        ChimpRect rect;
    } cases[] = {
        {"standing", 0, 0, 0, 0, {106, 248, 20, 40}},
        {"offsets and jump", 3, -2, 5, 0, {109, 241, 20, 40}},
        {"let down", 0, 0, 0, 12, {106, 260, 20, 36}},
        {"let down past its top: nothing left above ground", 0, 0, 0, 60, {106, 308, 20, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Chimp c{};
        c.offset_x = k.offset_x, c.offset_y = k.offset_y, c.jump = k.jump, c.lift = k.lift;
        // Cell at x 100, row at y 300, standing 20 up, a 20 x 40 image.
        const ChimpRect r = chimp_rect(c, 100, 300, 20, 20, 40);
        EXPECT_EQ(r.x, k.rect.x);
        EXPECT_EQ(r.y, k.rect.y);
        EXPECT_EQ(r.width, k.rect.width);
        EXPECT_EQ(r.height, k.rect.height);
    }
}

// Which chimps wait for the sprite queues: the draw-order word first, then the tiles that hide
// chimps, then a tower's solid cells, where only a man on the small tower looking across the
// screen is drawn at once.
TEST_F(UiTest, ChimpDelayByDrawOrderTileAndTower) {
    const int32_t t = 1000;
    enum Tile { PLAIN, HIDING, SMALL_TOWER, LARGE_TOWER, SOLID_NO_STRUCTURE };
    const struct {
        const char* what;
        Tile tile;
        int16_t draw_order, facing;
        int32_t delay;
    } cases[] = {
        {"plain ground", PLAIN, 0, 2, -1},
        {"held one row", PLAIN, 1, 2, 1},
        {"held in this row", PLAIN, 2, 2, 0},
        {"hiding tile", HIDING, 0, 2, 0},
        {"hiding tile, never held", HIDING, -1, 2, -1},
        {"small tower, looking across", SMALL_TOWER, 0, 2, -1},
        {"small tower, looking across the other way", SMALL_TOWER, 0, 6, -1},
        {"small tower, looking down the screen", SMALL_TOWER, 0, 4, 1},
        {"small tower, looking up the screen", SMALL_TOWER, 0, 0, 1},
        {"small tower, draw order first", SMALL_TOWER, 2, 2, 0},
        {"larger tower, looking across", LARGE_TOWER, 0, 2, 1},
        {"solid cell without a structure", SOLID_NO_STRUCTURE, 0, 2, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        world_map.tile_flags16_layer[size_t(t)] = k.tile == HIDING ? 0x10 : 0;
        world_map.logic_layer[size_t(t)] = k.tile >= SMALL_TOWER ? LOGIC_STRUCTURE_BLOCK : 0;
        world_map.structure_layer[size_t(t)] = k.tile == SMALL_TOWER || k.tile == LARGE_TOWER;
        structure_table[1].type = k.tile == LARGE_TOWER ? STRUCT_TOWER2 + 1 : STRUCT_TOWER2;
        Chimp c{};
        c.draw_order = k.draw_order, c.draw_facing = k.facing;
        EXPECT_EQ(chimp_delay(c, t), k.delay);
    }
}

// A store's goods slots are numbered in screen order: whatever the view's turn, screen position
// 15 (the cell in front, which carries the bar and marks) is work-tile cell 15, 12, 0 or 3 for
// rotations 0, 2, 4 and 6, and position 0 the cell opposite it.
TEST(StoreSlots, ScreenPositionsOfTheFrontAndBackCellsByRotation) {
    const struct {
        int32_t rotation, front, back;
    } cases[] = {{0, 15, 0}, {2, 12, 3}, {4, 0, 15}, {6, 3, 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(store_screen_position(c.front, c.rotation), 15) << c.rotation;
        EXPECT_EQ(store_screen_position(c.back, c.rotation), 0) << c.rotation;
    }
}

}  // namespace
