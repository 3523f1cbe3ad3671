// Creation, the tick's states, removal and the table's limits.
#include <gtest/gtest.h>

#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_handlers.h"
#include "tests/structures/sound_recorder.h"
#include "tests/structures/structure_fixture.h"
#include "ui/interface_services.h"
#include "ui/screen_manager.h"
#include "world/fly_table.h"
#include "world/map_rows.h"

namespace {

using StructureLifeTest = StructureTest;

TEST_F(StructureLifeTest, ANewStructureFinishesInTheNextTickAndWorksFromTheOneAfter) {
    const int32_t row = place(1, STRUCT_WELL, 200, 200, 3);
    ASSERT_NE(row, 0);
    Structure& s = structure_table[row];
    EXPECT_EQ(s.state, STRUCT_STATE_NEW);
    EXPECT_EQ(s.max_hit_points, 300);
    EXPECT_EQ(s.workers_wanted, 1);
    EXPECT_EQ(s.drawn_look, -1);
    // Set by hand before the first tick; work_ticks is still only 1 after two ticks, so the
    // finishing tick does not count as work.
    s.work_state = 1;
    tick();  // t + 1: finished, no handler, no timers
    EXPECT_EQ(s.state, STRUCT_STATE_FINISHED);
    EXPECT_EQ(s.age, 0);
    tick();  // t + 2: the timers and the handler run
    EXPECT_EQ(s.age, 1);
    EXPECT_EQ(s.work_ticks, 1);
    EXPECT_EQ(s.tick_cycle, 1);
}

// Row 0 stands for no structure, so the table is full once every row from 1 up is taken. A refused
// creation must not use up a serial. Freeing one row is enough for the next creation to find it.
TEST_F(StructureLifeTest, AFullTableRefusesAndLeavesTheSerialAlone) {
    for (int32_t row = 1; row < kStructureRows; ++row)
        structure_table[row].state = STRUCT_STATE_FINISHED;
    const int32_t serial = players_saved_state.serial_counter;
    EXPECT_EQ(structure_table.create_structure(1, 200, 200, 8, STRUCT_WELL, 3, 0, 0), 0);
    EXPECT_EQ(players_saved_state.serial_counter, serial);
    structure_table[1999].state = STRUCT_STATE_FREE;
    EXPECT_EQ(structure_table.create_structure(1, 200, 200, 8, STRUCT_WELL, 3, 0, 0), 1999);
    EXPECT_EQ(structure_table.row_limit, kStructureRows);
}

TEST_F(StructureLifeTest, CreationOffTheMapOrWithABadSizeRefuses) {
    // Each case breaks one thing: an x just past the 400 map, the corner 0, 0, which is refused
    // although neither number is out of range, a type of 110, a size of 14 and a negative y.
    const struct {
        int32_t x, y, type, size;
    } cases[] = {{400, 200, STRUCT_WELL, 3},
                 {0, 0, STRUCT_WELL, 3},
                 {200, 200, 110, 3},
                 {200, 200, STRUCT_WELL, 14},
                 {200, -1, STRUCT_WELL, 3}};
    for (auto c : cases) {
        EXPECT_EQ(structure_table.create_structure(1, c.x, c.y, 8, c.type, c.size, 0, 0), 0)
            << c.x << "," << c.y << " type " << c.type << " size " << c.size;
    }
}

// A row number alone does not name a structure, because a freed row is handed out again. Whoever
// keeps a reference has to keep the serial with it and ask matches before using the row.
TEST_F(StructureLifeTest, AStaleReferenceDoesNotMatchTheRowsNextStructure) {
    const int32_t row = place(1, STRUCT_WELL, 200, 200, 3);
    const int32_t serial = structure_table[row].serial;
    // Marking only sets the removing state; the tick that follows frees the row.
    structure_table.mark_structure_removed(row);
    tick();
    EXPECT_EQ(structure_table[row].state, STRUCT_STATE_FREE);
    EXPECT_EQ(place(1, STRUCT_WELL, 210, 200, 3), row);
    EXPECT_FALSE(structure_table.matches(row, serial));
    EXPECT_TRUE(structure_table.matches(row, structure_table[row].serial));
}

// The shared group of 7 carries the mark from the first structure to the second, although player 2
// owns that one. The well has no part in the group and keeps its state.
TEST_F(StructureLifeTest, MarkingAGroupMarksEveryMateWhateverItsOwner) {
    const int32_t a = place(1, STRUCT_GATE_MAIN, 200, 200, 7);
    const int32_t b = place(2, STRUCT_DRAWBRIDGE, 210, 200, 5);
    const int32_t c = place(1, STRUCT_WELL, 220, 200, 3);
    structure_table[a].group = structure_table[b].group = 7;
    // Must be set before the marking, which reads it for the group's rows and then resets it, so a
    // later removal leaves its wreck again unless it is set anew.
    world_map.removal_leaves_no_wreck = 1;
    structure_table.mark_structure_removed(a);
    EXPECT_EQ(structure_table[b].state, STRUCT_STATE_REMOVING);
    EXPECT_EQ(structure_table[b].leaves_wreck, 0);
    EXPECT_EQ(structure_table[c].state, STRUCT_STATE_NEW);
    EXPECT_EQ(world_map.removal_leaves_no_wreck, 0);  // one shot
}

// A structure whose anchor tile refuses the footprint clear still leaves no tile naming its
// freed row.
TEST_F(StructureLifeTest, RemovalClearsTheRowsTilesEvenWhenTheClearRefuses) {
    const int32_t row = place(1, STRUCT_WELL, 200, 200, 3);
    const int32_t origin = map_rows.tile_index(200, 200);
    world_map.structure_layer[size_t(origin)] = 0;  // the clear's removal test now refuses
    structure_table.remove_structure(row);
    // The whole 3 by 3 footprint is checked, since the other eight tiles still named the row when
    // the removal began.
    for (int32_t y = 200; y < 203; ++y) {
        for (int32_t x = 200; x < 203; ++x)
            EXPECT_EQ(world_map.structure_layer[size_t(map_rows.tile_index(x, y))], 0);
    }
    EXPECT_EQ(structure_table[row].state, STRUCT_STATE_FREE);
}

TEST_F(StructureLifeTest, RemovalLiftsTheFootprintAndLeavesAWreckWhenAsked) {
    const int32_t row = place(1, STRUCT_WELL, 200, 200, 3);
    structure_table.mark_structure_removed(row);
    tick();
    // In a footprint of 3 from 200, 200 the tile 201, 201 is the middle and 200, 201 lies on the
    // border. The two get different wreck flags.
    const int32_t inner = map_rows.tile_index(201, 201), edge = map_rows.tile_index(200, 201);
    EXPECT_EQ(world_map.structure_layer[size_t(inner)], 0);
    EXPECT_EQ(world_map.logic_layer[size_t(inner)] & LOGIC_STRUCTURE, 0u);
    EXPECT_TRUE(world_map.tile_flags16_layer[size_t(inner)] & 0x4000);
    EXPECT_TRUE(world_map.tile_flags16_layer[size_t(edge)] & 0x2000);
}

TEST_F(StructureLifeTest, AKeepSwitchesOnlyItsOwnersInterface) {
    net_session.local_slot = 1;
    // Both values differ from what an own keep sets, so a change made by the other player's keep
    // would show.
    screen_manager.requested_view = VIEW_NONE;
    placement_mode = 7;
    place(2, STRUCT_KEEP1, 200, 200, 7);
    EXPECT_EQ(screen_manager.requested_view, VIEW_NONE);
    EXPECT_EQ(placement_mode, 7);
    place(1, STRUCT_KEEP1, 220, 220, 7);
    EXPECT_EQ(screen_manager.requested_view, VIEW_GAME);
    EXPECT_EQ(screen_manager.requested_kind, GAME_PAGE_FIRST);
    EXPECT_EQ(placement_mode, 0);  // the placing cursor is put away
}

TEST_F(StructureLifeTest, AWorkshopStartsOnItsTypesFirstProduct) {
    // The menus' switch picks the blacksmith's first product; the economics mission 36 keeps
    // him on maces whatever it says.
    const int32_t economic = GAME_MODE_ECONOMIC_CAMPAIGN, map = GAME_MODE_MAP_PLAY;
    // Mission 36 forces maces only in the economic campaign: with the flag set, a map game with
    // the same mission number still starts on swords, as does economic mission 35. The armourer's
    // workshop starts with no product.
    const struct {
        int32_t type, menu_flag, mode, mission, product;
    } cases[] = {
        {STRUCT_FLETCHERS_WORKSHOP, 0, map, 0, GOODS_BOWS},
        {STRUCT_FLETCHERS_WORKSHOP, 1, map, 0, GOODS_BOWS},
        {STRUCT_POLETURNERS_WORKSHOP, 0, map, 0, GOODS_SPEARS},
        {STRUCT_POLETURNERS_WORKSHOP, 1, map, 0, GOODS_SPEARS},
        {STRUCT_BLACKSMITHS_WORKSHOP, 0, map, 0, GOODS_MACES},
        {STRUCT_BLACKSMITHS_WORKSHOP, 1, map, 0, GOODS_SWORDS},
        {STRUCT_BLACKSMITHS_WORKSHOP, 1, map, 36, GOODS_SWORDS},
        {STRUCT_BLACKSMITHS_WORKSHOP, 1, economic, 35, GOODS_SWORDS},
        {STRUCT_BLACKSMITHS_WORKSHOP, 1, economic, 36, GOODS_MACES},
        {STRUCT_BLACKSMITHS_WORKSHOP, 0, economic, 36, GOODS_MACES},
        {STRUCT_ARMOURERS_WORKSHOP, 1, map, 0, GOODS_NONE},
    };
    for (auto c : cases) {
        game_session.menu_game_flag = c.menu_flag;
        game_session.game_mode = c.mode;
        game_session.current_mission = c.mission;
        const int32_t row = place(1, c.type, 200, 200, 4);
        ASSERT_NE(row, 0);
        EXPECT_EQ(structure_table[row].product, c.product)
            << "type " << c.type << " flag " << c.menu_flag << " mode " << c.mode << " mission "
            << c.mission;
        EXPECT_EQ(structure_table[row].next_product, c.product) << "type " << c.type;
        // The next case builds on the same tiles, so they have to be free again.
        structure_table.remove_structure(row);
    }
}

TEST_F(StructureLifeTest, ANewCessPitStartsADiseaseFlyAtItsMiddle) {
    // Stands before the placement because the sound is played during creation.
    const SoundRecorder sounds;
    const int32_t row = place(3, STRUCT_CESS_PIT, 200, 200, 3);
    ASSERT_NE(row, 0);
    int32_t found = 0;
    for (int32_t f = 1; f < kFlyRows; ++f) {
        const Fly& fly = fly_table.rows[size_t(f)];
        if (fly.type != FLY_DISEASE || fly.state == 0) continue;
        ++found;
        EXPECT_EQ(fly.owner, 3);
        // A size of 3 from tile 200 has its middle at tile 201, and a tile is 8 units wide, so the
        // fly starts at 1608 both ways.
        EXPECT_EQ(fly.x, 201 * 8);
        EXPECT_EQ(fly.y, 201 * 8);
    }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(SoundRecorder::counts(), "189x1");
}

TEST_F(StructureLifeTest, BuildingAndPullingDownAChurchRecountsTheOwnersChurches) {
    const int32_t chapel = place(2, STRUCT_CHURCH1, 200, 200, 4);
    const int32_t cathedral = place(2, STRUCT_CHURCH3, 220, 220, 6);
    EXPECT_EQ(players[2].churches_small, 1);
    EXPECT_EQ(players[2].churches_large, 1);
    // The counts follow the marking at once: no tick runs between it and the checks, and the large
    // church stays counted.
    structure_table.mark_structure_removed(chapel);
    EXPECT_EQ(players[2].churches_small, 0);
    EXPECT_EQ(players[2].churches_large, 1);
    (void)cathedral;
}

TEST_F(StructureLifeTest, TheTickCountsRowsRecomputesItsLimitAndClearsWorkerFlags) {
    const int32_t a = place(1, STRUCT_WELL, 200, 200, 3);
    const int32_t b = place(1, STRUCT_HOUSE1, 210, 200, 3);
    structure_table[b].worker_here[0] = 1;
    // The first tick finishes both structures; the second counts them as standing.
    tick();
    tick();
    EXPECT_EQ(structure_table.live_count, 2);
    EXPECT_EQ(structure_table.free_rows, kStructureRows - 2);
    EXPECT_EQ(structure_table[b].worker_here[0], 0);
    EXPECT_EQ(players[1].capacity, 8);
    structure_table.mark_structure_removed(b);
    // The tick helper advances the turn after its work, so when this loop ends the latest tick ran
    // at a turn ending in 5. By then the limit has shrunk to one past the well's row.
    while (game_session.turn % 10 != 6)
        tick();
    EXPECT_EQ(structure_table.row_limit, a + 1);
}

TEST_F(StructureLifeTest, ABurningCampgroundIsPutOutBelow490HitPoints) {
    const int32_t row = place(1, STRUCT_CAMPGROUND, 200, 200, 7);
    tick();
    Structure& s = structure_table[row];
    s.hit_points = 490;
    s.burning = 1;
    // The loop stops with the turn at 5 modulo 20 and that turn's tick not yet run; the extra tick
    // below runs it. The hit points then go from 490 to 500 and the fire is out.
    while (game_session.turn % 20 != 5)
        tick();
    tick();
    EXPECT_EQ(s.hit_points, 500);
    EXPECT_EQ(s.burning, 0);
}

// Types may share a handler, as 24 and 36 do, and types 0 and 109 have the empty one. Code that
// indexes the table by type therefore finds an entry for these too. The bee hive then shows a
// handler at work: it clears the layers and the work state set by hand.
TEST_F(StructureLifeTest, TheHandlerTableHasASlotPerTypeAndSharesItsHandlers) {
    const struct {
        int32_t type;
        const char* name;
    } cases[] = {{0, "empty"},
                 {21, "tick_idle_structure"},
                 {24, "tick_guild_or_church"},
                 {36, "tick_guild_or_church"},
                 {70, "tick_well"},
                 {91, "tick_decoration"},
                 {105, "tick_decoration"},
                 {107, "tick_raider_camp"},
                 {109, "empty"}};
    for (auto c : cases)
        EXPECT_STREQ(structure_tick_table[size_t(c.type)].name, c.name) << "type " << c.type;
    const int32_t row = place(1, STRUCT_BEE_HIVE, 200, 200, 2);
    structure_table[row].layers_on = 1;
    structure_table[row].work_state = 1;
    // The first tick only finishes the hive, and its handler runs in the second.
    tick();
    tick();
    EXPECT_EQ(structure_table[row].layers_on, 0);
    EXPECT_EQ(structure_table[row].work_state, 0);
}

// A standing building works while its first worker worked in the last chimp tick, joins its
// owner's list for the computer lords and flies his flag, the last two in multiplayer games only.
TEST_F(StructureLifeTest, AStandingBuildingWorksWithItsWorkerAndListsItselfInMultiplayerGames) {
    for (const int32_t mode : {NET_MODE_SINGLE, NET_MODE_SKIRMISH_SETUP}) {
        SCOPED_TRACE(mode);
        net_session.net_mode = mode;
        const int32_t row = place(3, STRUCT_FLETCHERS_WORKSHOP, 200, 200, 4);
        Structure& s = structure_table[row];
        ASSERT_GT(s.workers_wanted, 0);
        tick();
        // Drops whatever the finishing tick may have listed, so the counts below come from the
        // next two ticks alone.
        players.clear_owned_structure_lists();
        s.worker_here[0] = 1;
        tick();
        EXPECT_EQ(s.work_state, 1);
        EXPECT_EQ(s.worker_here[0], 0);  // cleared after the handler
        // Nobody sets worker_here again, so this tick finds no worker and the building stops.
        tick();
        EXPECT_EQ(s.work_state, 0);
        const bool multi = mode != NET_MODE_SINGLE;
        EXPECT_EQ(s.flag_frame, multi ? 2 : 0);  // two flag steps: frame 1 + 2 / 2
        // The list takes the row once per tick and does not look for doubles, so two ticks give 2
        // entries. A random pick can then only return this row.
        EXPECT_EQ(players.owned_structure_counts[3], multi ? 2 : 0);
        EXPECT_EQ(players.pick_random_owned_structure(3), multi ? row : 0);
        EXPECT_EQ(players.pick_random_owned_structure(9), 0);
        // The second mode builds on the same tiles and has to start with a new structure.
        structure_table.remove_structure(row);
    }
}

// A workshop asks for the wall beside it once every 256 turns, at a turn set by its serial, and
// leaves a pending placement verdict as it was.
TEST_F(StructureLifeTest, AWorkshopRefreshesItsWallSideAtItsOwnTurn) {
    const int32_t row = place(1, STRUCT_BAKERS_WORKSHOP, 200, 200, 4);
    Structure& s = structure_table[row];
    // The workshop covers y 200 to 203, so a wall along y 199 touches its whole north side.
    for (int32_t x = 200; x < 204; ++x)
        world_map.logic_layer[size_t(map_rows.tile_index(x, 199))] |= LOGIC_WALL;
    tick();
    // A wrong side set on purpose after the finishing tick, so that the refresh shows when it
    // turns to 0.
    s.variant = 8;
    world_map.site_refused = 1;
    // The refresh falls where turn plus serial is a multiple of 256. With serial 5 this gives 251,
    // and 251 + 5 = 256; the outer remainder turns 256 into 0 for serials that are multiples of
    // 256.
    const int32_t due = (256 - s.serial % 256) % 256;
    const struct {
        int32_t turn, variant;
    } cases[] = {{due + 1, 8}, {due + 255, 8}, {due + 256, 0}};  // 0: the wall is north
    for (auto c : cases) {
        // The turn is set outright, which spares the test 256 ticks and overwrites the step the
        // last tick made. The first two cases lie just after one due turn and just before the
        // next.
        game_session.turn = c.turn;
        tick();
        EXPECT_EQ(s.variant, c.variant) << "turn " << c.turn;
    }
    EXPECT_EQ(world_map.site_refused, 1);
}

}  // namespace
