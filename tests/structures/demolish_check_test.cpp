// The demolish check: what a player may pull down, by game mode, by target (a structure, a wall
// tile, a moat mark) and by the drag the tool is in; enemies close by stop it.
#include <gtest/gtest.h>

#include "chimps/chimp_table.h"
#include "rules/game_session.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"

namespace demolish_check_test {

namespace {

constexpr int32_t kX = 200, kY = 200;

int32_t tile(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

class DemolishCheckTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        for (int32_t p = 0; p <= 8; ++p)
            players.game_state.team_of_player[size_t(p)] = p;
    }
    static DemolishTarget check(const DemolishPick& pick, int32_t x = kX, int32_t y = kY) {
        world_map.site_refusal = 0;
        return world_map.check_demolish_target(1, x, y, pick);
    }
    // A wall tile of the owner at (x, kY) with the given extra logic bits.
    static int32_t wall(int32_t x, int32_t owner, uint32_t bits = 0) {
        const int32_t t = tile(x, kY);
        world_map.logic_layer[size_t(t)] |= LOGIC_WALL | bits;
        world_map.owner_layer[size_t(t)] = uint8_t(owner - 1);
        return t;
    }
};

// The keep's own parts (pulling one down would take the keep's group), the signpost, ruins and
// ponds stay in a game; the editor's test play keeps only the signpost, the editor nothing.
TEST_F(DemolishCheckTest, TheKeepItsPartsAndTheMapsOwnThingsStayByMode) {
    struct Case {
        int32_t type;
        bool game, test_play, editor;  // refused in each mode
    };
    const Case cases[] = {
        {STRUCT_RUINS, true, false, false},          {STRUCT_KEEP1, true, false, false},
        {STRUCT_KEEP3, true, false, false},          {STRUCT_SIGNPOST, true, true, false},
        {STRUCT_CAMPGROUND, true, false, false},     {STRUCT_KEEPDOOR_LEFT, true, false, false},
        {STRUCT_KEEPDOOR_RIGHT, true, false, false}, {STRUCT_KEEPDOOR, true, false, false},
        {STRUCT_POND, true, false, false},           {STRUCT_WELL, false, false, false},
        {STRUCT_GATE_MAIN, false, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        const int32_t row = place(1, c.type, kX, kY, 1);
        for (const auto& [mode, refused] :
             {std::pair{GAME_MODE_MAP_PLAY, c.game}, std::pair{GAME_MODE_EDITOR_PLAY, c.test_play},
              std::pair{GAME_MODE_MAP_EDITOR, c.editor}}) {
            game_session.game_mode = mode;
            const DemolishTarget t = check({.structure = row});
            EXPECT_EQ(world_map.site_refused, refused ? 1 : 0) << c.type << " in mode " << mode;
            EXPECT_EQ(t.kind, refused ? DemolishTarget::NONE : DemolishTarget::STRUCTURE);
            EXPECT_EQ(world_map.found_structure, refused ? 0 : row) << c.type;
        }
    }
}

// A structure stands on its building bits; those that have none stand by their type.
TEST_F(DemolishCheckTest, AnAnchorWithoutBuildingBitsRefusesAllButGatesBridgesAndPits) {
    struct Case {
        int32_t type;
        bool refused;
    };
    for (const Case& c : {Case{STRUCT_WELL, true}, Case{STRUCT_GATE_INNER, false},
                          Case{STRUCT_DRAWBRIDGE, false}, Case{STRUCT_KILLING_PIT, false}}) {
        SetUp();
        const int32_t row = place(1, c.type, kX, kY, 2);
        world_map.logic_layer[size_t(tile(kX, kY))] &= ~LOGIC_STRUCTURE;
        check({.structure = row});
        EXPECT_EQ(world_map.site_refused, c.refused ? 1 : 0) << c.type;
    }
}

// Walls and moat marks are taken tile by tile as the tool is dragged over them; a drag keeps to
// the kind it started on, and no tile is taken twice or from under a man.
TEST_F(DemolishCheckTest, WallTilesAndMoatMarksByOwnerDragAndWhatStandsOnThem) {
    const int32_t own = wall(210, 1), foreign = wall(211, 2), yard = wall(212, 1, LOGIC_WALL_PART);
    const int32_t manned = wall(213, 1), sent = wall(214, 1);
    world_map.chimp_head_layer[size_t(manned)] = 7;
    world_map.tile_flags16_layer[size_t(sent)] |= 0x400;
    world_map.clear_moat_sites();
    world_map.add_moat_site(1, 216, kY, 0);
    world_map.add_moat_site(2, 217, kY, 0);
    const int32_t moat = tile(216, kY), foreign_moat = tile(217, kY);
    const int32_t building = place(1, STRUCT_WELL, 220, kY, 2);
    struct Case {
        const char* what;
        DemolishPick pick;
        DemolishTarget::Kind kind;
    };
    const Case cases[] = {
        {"own wall", {.wall_tile = own}, DemolishTarget::WALL_TILE},
        {"own wall in a wall drag", {.wall_tile = own, .wall_drag = 1}, DemolishTarget::WALL_TILE},
        {"another's wall", {.wall_tile = foreign}, DemolishTarget::NONE},
        {"a goods yard's wall", {.wall_tile = yard}, DemolishTarget::NONE},
        {"own wall with a man on it", {.wall_tile = manned}, DemolishTarget::NONE},
        {"own wall already sent", {.wall_tile = sent}, DemolishTarget::NONE},
        {"own wall in a moat drag", {.wall_tile = own, .moat_drag = 1}, DemolishTarget::NONE},
        {"own moat mark", {.moat_tile = moat}, DemolishTarget::MOAT_TILE},
        {"another side's moat mark", {.moat_tile = foreign_moat}, DemolishTarget::NONE},
        {"own moat mark in a wall drag", {.moat_tile = moat, .wall_drag = 1}, DemolishTarget::NONE},
        {"own building", {.structure = building}, DemolishTarget::STRUCTURE},
        {"own building in a wall drag",
         {.structure = building, .wall_drag = 1},
         DemolishTarget::NONE},
    };
    for (const Case& c : cases) {
        const DemolishTarget t = check(c.pick);
        EXPECT_EQ(t.kind, c.kind) << c.what;
        EXPECT_EQ(world_map.site_refused, c.kind == DemolishTarget::NONE ? 1 : 0) << c.what;
    }
    world_map.clear_moat_sites();
}

// With an enemy close by nothing comes down; the player hears why only for his own target.
TEST_F(DemolishCheckTest, EnemiesNearRefuseAndNameTheReasonForTheOwnTarget) {
    const int32_t own = place(1, STRUCT_WELL, kX, kY, 2),
                  foreign = place(2, STRUCT_WELL, 204, kY, 2);
    const int32_t enemy = chimp_table.create_chimp(3, 3, 0, 0, 8, CHIMP_ARCHER);
    chimp_table.put_chimp_on_tile(enemy, kX + 10, kY, 8);
    chimp_table[enemy].status = CHIMP_STATUS_ALIVE;
    chimp_table.rebuild_player_enemy_list(1);
    ASSERT_EQ(players[1].enemy_count, 1);
    struct Case {
        int32_t mode, row, refused, code;
    };
    for (const Case& c :
         {Case{GAME_MODE_MAP_PLAY, own, 1, 20}, Case{GAME_MODE_MAP_PLAY, foreign, 1, 0},
          Case{GAME_MODE_EDITOR_PLAY, own, 0, 0}}) {
        game_session.game_mode = c.mode;
        check({.structure = c.row});
        EXPECT_EQ(world_map.site_refused, c.refused) << c.row << " in mode " << c.mode;
        EXPECT_EQ(world_map.site_refusal, c.code) << c.row << " in mode " << c.mode;
    }
}

}  // namespace

}  // namespace demolish_check_test
