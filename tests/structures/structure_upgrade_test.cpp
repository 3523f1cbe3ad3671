// A load's upgrade of the structure rows: the type words every load takes again, and each older
// version's repair, at the version that still needs it and the first one that does not.
#include <gtest/gtest.h>

#include <functional>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "tests/structures/structure_fixture.h"
#include "world/world_load.h"

namespace {

class StructureUpgradeTest : public StructureTest {};

TEST_F(StructureUpgradeTest, EveryLoadTakesTheTypesWordsAgainAndAnUnhurtRowItsHitPoints) {
    const int32_t tower = place(1, STRUCT_TOWER3, 200, 200, 4);
    const int32_t hurt = place(1, STRUCT_TOWER3, 210, 200, 4);
    const int32_t pit = place(1, STRUCT_KILLING_PIT, 220, 200, 1);
    // The expected values come from the type table and not from fixed numbers, so the test follows
    // a change to the table.
    const StructureTypeProps& p = structure_type_props(STRUCT_TOWER3);
    Structure& t = structure_table[tower];
    Structure& h = structure_table[hurt];
    // What an older program wrote for the type, and what the handlers changed since.
    t.hit_points = t.max_hit_points = int16_t(p.hit_points - 100);
    t.gfx_set = int16_t(p.gfx_set + 1);
    t.top_graphic = p.top_graphic + 3;
    t.graphic = p.graphic + 7;
    t.step_interval = 99;
    t.drawn_look = 5;
    h.hit_points = 10;
    // The old group is set so that a conversion would show. It must not run for a file of the
    // current version, and group stays 0.
    t.old_group = 4;
    structure_table[pit].layer_phase[1] = 3;
    structure_table.upgrade_after_load(kCurrentWorldVersion, kCurrentWorldVersion);
    EXPECT_EQ(t.hit_points, p.hit_points);
    EXPECT_EQ(t.max_hit_points, p.hit_points);
    EXPECT_EQ(t.gfx_set, p.gfx_set);
    EXPECT_EQ(t.top_graphic, p.top_graphic);
    EXPECT_EQ(t.graphic, p.graphic);
    EXPECT_EQ(t.step_interval, p.step_interval);
    EXPECT_EQ(t.drawn_look, -1);
    EXPECT_EQ(h.hit_points, 10) << "a wounded row keeps its hit points";
    EXPECT_EQ(structure_table[pit].layer_phase[1], 0);
    EXPECT_EQ(t.group, 0) << "a file of this version converts nothing";
}

TEST_F(StructureUpgradeTest, AVariantTypeAndALaterHouseKeepTheirLooks) {
    // The statue is placed as a variant, so its graphic is recorded right after placing; the
    // upgrade must not put the type's base graphic in its place.
    const int32_t statue = place(1, STRUCT_STATUE, 200, 200, 2, 2);
    const int32_t house = place(1, STRUCT_HOUSE1, 210, 200, 3);
    const int32_t statue_look = structure_table[statue].graphic;
    structure_table[house].graphic += 5;
    const int32_t house_look = structure_table[house].graphic;
    // 140 is the first version whose houses keep their own graphic. The same house is then loaded
    // as 139 and has to fall back to the type's graphic, so this order matters.
    structure_table.upgrade_after_load(140, kCurrentWorldVersion);
    EXPECT_EQ(structure_table[statue].graphic, statue_look);
    EXPECT_EQ(structure_table[house].graphic, house_look);
    structure_table.upgrade_after_load(139, kCurrentWorldVersion);
    EXPECT_EQ(structure_table[house].graphic, structure_type_props(STRUCT_HOUSE1).graphic);
    EXPECT_EQ(structure_table[house].built_month, 0) << "houses numbered in row order";
}

// Each repair at the newest version that needs it, then at the first that does not.
TEST_F(StructureUpgradeTest, EachOlderVersionsRepairRunsUpToItsVersion) {
    struct Case {
        const char* what;
        int32_t needs;  // the newest version the repair runs for
        // These are std::function because the lambdas capture the locals below, which a plain
        // function pointer could not hold.
        std::function<void()> arrange;
        std::function<bool()> repaired;
    };
    // Each arrange step leaves its row, knight and serial here for the matching check. The lambdas
    // hold references, so these must be declared before the cases and outlive them.
    int32_t row = 0, knight = 0;
    int32_t serial = 0;
    const Case cases[] = {
        {"groups widen", 120,
         [&] {
             row = place(1, STRUCT_WOODCUTTERS_HUT, 200, 200, 3);
             structure_table[row].old_group = 7;
         },
         [&] { return structure_table[row].group == 7; }},
        {"flag players cleared outside network games", 148,
         [&] {
             row = place(1, STRUCT_WOODCUTTERS_HUT, 200, 200, 3);
             structure_table[row].flag_player = 2;
         },
         [&] { return structure_table[row].flag_player == 0; }},
        {"captures forgotten", 155,
         [&] {
             row = place(1, STRUCT_GATE_MAIN, 200, 200, 5);
             structure_table[row].captured_by = 3;
         },
         [&] { return structure_table[row].captured_by == 0; }},
        {"rows from 1000 on dropped", 160,
         [&] {
             // The fields are written directly because the case needs a row number from 1000 on,
             // which place() does not let the test choose.
             row = 1200;
             Structure& s = structure_table[row];
             s.state = STRUCT_STATE_FINISHED;
             s.type = STRUCT_WOODCUTTERS_HUT;
             s.serial = 77;
         },
         [&] { return structure_table[row].state == STRUCT_STATE_FREE; }},
        {"stables find their knights", 166,
         [&] {
             row = place(1, STRUCT_STABLES, 200, 200, 4);
             knight = chimp_table.create_chimp(1, 1, 180 * 8, 180 * 8, 0, CHIMP_KNIGHT);
             // Only the knight points to its stable here. The repair has to build the opposite
             // link, with count, row and serial, from the knight's side.
             chimp_table[knight].stable = int16_t(row);
             chimp_table[knight].stable_serial = structure_table[row].serial;
             serial = chimp_table[knight].serial;
         },
         [&] {
             const Structure& s = structure_table[row];
             return s.attached_count == 1 && s.attached[0] == knight &&
                    s.attached_serial[0] == serial;
         }},
        {"camps count their guards again", 171,
         [&] {
             row = place(0, STRUCT_RAIDER_CAMP, 200, 200, 5);
             // No guard exists, so a true recount turns the 6 into 0.
             structure_table[row].attached_count = 6;
         },
         [&] { return structure_table[row].attached_count == 0; }},
    };
    for (const Case& c : cases) {
        for (const int32_t version : {c.needs, c.needs + 1}) {
            // gtest runs SetUp once per test, so it is called again here to give every version a
            // fresh world.
            SetUp();
            c.arrange();
            structure_table.upgrade_after_load(version, kCurrentWorldVersion);
            // The comparison asks for both halves: at version 120 the groups must have been
            // widened, and at 121 they must have been left alone.
            EXPECT_EQ(c.repaired(), version == c.needs) << c.what << " at version " << version;
        }
    }
}

TEST_F(StructureUpgradeTest, AnOlderDrawbridgeIsPlacedAgain) {
    for (const int32_t version : {150, 151}) {
        SetUp();
        const int32_t bridge = place(1, STRUCT_DRAWBRIDGE, 200, 200, 5, 2);
        const int32_t serial = structure_table[bridge].serial;
        structure_table.upgrade_after_load(version, kCurrentWorldVersion);
        // The bridge is looked up by type because placing it again may give it another row; a new
        // serial is the sign that this happened, at version 150 only.
        const int32_t now = structure_table.find_structure_of_type(1, STRUCT_DRAWBRIDGE);
        ASSERT_NE(now, 0) << version;
        const Structure& s = structure_table[now];
        EXPECT_EQ(s.serial != serial, version == 150) << version;
        EXPECT_EQ(s.tile_x, 200);
        EXPECT_EQ(s.tile_y, 200);
    }
}

}  // namespace
