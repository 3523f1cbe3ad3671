#include <cstdint>

#include "chimps/chimp.h"
#include "chimps/chimp_types.h"
#include "tests/ui/ui_fixture.h"
#include "ui/map_view_draw.h"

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

Chimp assassin(int16_t seen, int16_t hidden) {
    Chimp c = layered(3);
    c.type = CHIMP_ASSASSIN;
    c.seen_timer = seen, c.hidden_timer = hidden;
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
