// The chore services as the game's start-up installs them, with no stand-in for any: the
// commands that put down and take up tile objects, pitch ditches and moat marks change the
// world, and a demolish is heard by the structure's owner.
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/sound/fx_manager.h"
#include "net/chore_services.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "structures/structure_table.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr uint16_t kTileObjectFlag = 0x1000;
constexpr int32_t kFlagFly = 10;

class InstalledServicesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        MapPainter map(400);
        map.paint(200, 200, {"#"});  // a wall for the flag to stand on
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        ASSERT_TRUE(net_session.issue_chore(CHORE_JOIN_SESSION));
        ASSERT_EQ(net_session.local_slot, 1);
        net_session.chore_latency = 0;
    }
    static void run(int32_t type, std::initializer_list<int32_t> words) {
        net_session.chore_args.fill(0);
        size_t i = 0;
        for (int32_t w : words)
            net_session.chore_args[i++] = w;
        ASSERT_TRUE(net_session.issue_chore(type));
        net_session.run_due_chores();
    }
    static int32_t tile(int32_t x, int32_t y) { return map_rows.tile_index(x, y); }
    static int32_t ditch_at(int32_t x, int32_t y) {
        for (int32_t row = 1; row < kPitchDitchRows; ++row) {
            const PitchDitch& d = world_map.pitch_ditches[size_t(row)];
            if (d.player != 0 && d.x == x && d.y == y) return row;
        }
        return 0;
    }
};

TEST_F(InstalledServicesTest, StartUpLeavesNoServiceEmptyAndNamesOneThatIs) {
    EXPECT_EQ(first_missing_chore_service(chore_services), nullptr);
    ChoreServices missing = chore_services;
    missing.fill_moat_site = nullptr;
    EXPECT_STREQ(first_missing_chore_service(missing), "fill_moat_site");
}

// A flag goes up on the player's wall, and the demolish tool beside it takes it down.
TEST_F(InstalledServicesTest, ATileObjectIsPutDownAndTakenUp) {
    const int32_t t = tile(200, 200);
    run(CHORE_PLACE_TILE_FLY,
        {1, 200 * 8, 200 * 8, world_map.height_layer[size_t(t)], kFlagFly, 1});
    ASSERT_NE(world_map.tile_flags16_layer[size_t(t)] & kTileObjectFlag, 0);
    int32_t fly = 0;
    for (int32_t row = 1; row < kFlyRows && !fly; ++row) {
        const Fly& f = fly_table.rows[size_t(row)];
        if (f.state != FLY_STATE_FREE && f.type == kFlagFly && f.tile == t) fly = row;
    }
    ASSERT_GT(fly, 0);
    EXPECT_EQ(fly_table.rows[size_t(fly)].owner, 1);
    fly_table.update_flies();  // it stands from the next tick on
    // The placing machine may take it back.
    EXPECT_EQ(placement_undo.kind, 1);
    EXPECT_EQ(placement_undo.row, fly);

    run(CHORE_REMOVE_TILE_FLY, {201, 201});  // within reach of the tile
    EXPECT_EQ(world_map.tile_flags16_layer[size_t(t)] & kTileObjectFlag, 0);
    EXPECT_EQ(fly_table.rows[size_t(fly)].state, FLY_STATE_TO_FREE);
}

TEST_F(InstalledServicesTest, APitchDitchIsTakenUpByTheDemolishTool) {
    run(CHORE_PLACE_STRUCTURE, {210, 210, 99, 0, 0, 0});
    const int32_t ditch = ditch_at(210, 210);
    ASSERT_GT(ditch, 0);
    ASSERT_NE(world_map.logic_layer[size_t(tile(210, 210))] & LOGIC_PITCH, 0u);
    run(CHORE_DEMOLISH_STRUCTURE, {-ditch, 50, world_map.pitch_ditches[size_t(ditch)].serial});
    EXPECT_EQ(ditch_at(210, 210), 0);
    EXPECT_EQ(world_map.logic_layer[size_t(tile(210, 210))] & LOGIC_PITCH, 0u);
}

TEST_F(InstalledServicesTest, CallingOffAMoatDigResetsTheSite) {
    // The game view's moat tool marks a 3 by 3 for the diggers.
    run(CHORE_EDITOR_PAINT_TERRAIN, {220, 220, 2, int32_t(LOGIC_MOAT), 0});
    const int32_t t = tile(220, 220);
    ASSERT_GT(world_map.find_moat_site(t), 0);
    ASSERT_NE(world_map.logic_layer[size_t(t)] & LOGIC_MOAT_SITE, 0u);
    world_map.tile_flags16_layer[size_t(t)] |= 0x400;  // the demolish tool's mark, as it sends
    run(CHORE_DEMOLISH_TILE, {t, -1});
    EXPECT_EQ(world_map.find_moat_site(t), 0);
    EXPECT_EQ(world_map.logic_layer[size_t(t)] & (LOGIC_MOAT_SITE | LOGIC_MOAT), 0u);
    EXPECT_EQ(world_map.tile_flags16_layer[size_t(t)] & 0x400, 0);
    // Only that tile: its neighbours stay marked.
    EXPECT_GT(world_map.find_moat_site(tile(221, 220)), 0);
}

TEST_F(InstalledServicesTest, TheOwnerHearsHisBuildingPulledDown) {
    run(CHORE_PLACE_STRUCTURE, {230, 230, 51, 0, 0, 0});  // a woodcutter's hut
    const int32_t hut = world_map.structure_layer[size_t(tile(230, 230))];
    ASSERT_GT(hut, 0);
    fx_manager.remembered_speech.clear();
    run(CHORE_DEMOLISH_STRUCTURE, {hut, 50, structure_table.serial(hut)});
    EXPECT_EQ(structure_table[hut].state, STRUCT_STATE_REMOVING);
    EXPECT_EQ(fx_manager.remembered_speech, "buildingwreck_01.wav");
}

}  // namespace
