// The site rules that look around the footprint: enemy buildings, the distance from the keeps in
// network games, signposts and the dog-cage limit, each by build kind and game mode.
#include <gtest/gtest.h>

#include <tuple>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"

namespace site_near_rules_test {

namespace {

constexpr int32_t kX = 200, kY = 200;
constexpr int32_t kHouse = 54, kTower = 110, kFarm = 70, kDrawbridge = 105, kDogCage = 312;
constexpr int32_t kGoodsYard = 52;

enum Mode { PLAY, EDITOR, EDITOR_PLAY, NETWORK };

class SiteNearRulesTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        // Everyone on a team of his own; player 3 shares player 1's.
        for (int32_t p = 0; p <= 8; ++p)
            players.game_state.team_of_player[size_t(p)] = p;
        players.game_state.team_of_player[3] = 1;
        players.game_state.keep_clearing_radius = 30;
    }
    static void set_mode(Mode mode) {
        game_session.game_mode = mode == EDITOR        ? GAME_MODE_MAP_EDITOR
                                 : mode == EDITOR_PLAY ? GAME_MODE_EDITOR_PLAY
                                                       : GAME_MODE_MAP_PLAY;
        net_session.net_mode = mode == NETWORK ? NET_MODE_NETWORK : NET_MODE_SINGLE;
    }
    static void keep_of(int32_t player, int32_t x, int32_t y) {
        const int32_t row = place(player, STRUCT_KEEP1, x, y, 7);
        structure_table[row].state = STRUCT_STATE_FINISHED;
        players.set_key_structure(row, player, 0);
    }
    // Farm ground under every site, so that only the near rules refuse.
    static void paint_fertile() {
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 9; ++x)
                world_map.logic2_layer[size_t(map_rows.tile_index(kX + x, kY + y))] =
                    LOGIC2_FERTILE_2;
    }
    static void check(int32_t kind, int32_t x = kX, int32_t y = kY) {
        world_map.site_refusal = 0;
        world_map.check_structure_site(1, x, y, kind, footprint_size_of_build_kind(kind));
    }
};

TEST_F(SiteNearRulesTest, EnemyBuildingsRefuseByKindModeAndDistance) {
    const struct {
        const char* name;
        int32_t kind;
        Mode mode;
        int32_t enemy_dx;  // columns between the site's anchor and the other player's barracks
        int32_t owner;
        int32_t refused, code;
    } cases[] = {
        // The house is 4 by 4, the tower 3 by 3, the goods yard 5 by 5, the farm 9 by 9.
        {"house beside an enemy", kHouse, PLAY, 4, 2, 1, 17},
        {"house one tile off an enemy", kHouse, PLAY, 5, 2, 0, 0},
        {"house beside a team-mate", kHouse, PLAY, 4, 3, 0, 0},
        {"farm beside an enemy has no rule", kFarm, PLAY, 9, 2, 0, 0},
        {"goods yard beside an enemy", kGoodsYard, PLAY, 5, 2, 1, 17},
        {"tower six tiles off an enemy in a game", kTower, PLAY, 8, 2, 0, 0},
        {"tower six tiles off an enemy in the editor", kTower, EDITOR, 8, 2, 1, 17},
        {"tower seven tiles off an enemy in the editor", kTower, EDITOR, 9, 2, 0, 0},
        {"tower six tiles off an enemy in the editor's test play", kTower, EDITOR_PLAY, 8, 2, 0, 0},
        {"tower six tiles off an enemy in a network game", kTower, NETWORK, 8, 2, 1, 17},
        {"house six tiles off an enemy in a network game", kHouse, NETWORK, 9, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        set_mode(c.mode);
        keep_of(1, kX - 20, kY);  // keeps the tower within the keep distance
        place(c.owner, STRUCT_BARRACKS, kX + c.enemy_dx, kY, 2);
        paint_fertile();
        check(c.kind);
        EXPECT_EQ(world_map.site_refused, c.refused);
        EXPECT_EQ(world_map.site_refusal, c.code);
    }
}

TEST_F(SiteNearRulesTest, DefencesInNetworkGamesStayNearTheTeamsKeeps) {
    // The keep distance of a 400 map is 70; a drawbridge may go 5 further.
    const struct {
        const char* name;
        int32_t kind;
        int32_t own_keep_dx, mate_keep_dx;  // 0: no keep
        int32_t refused, code;
    } cases[] = {
        {"tower near the own keep", kTower, -60, 0, 0, 0},
        {"tower beyond the keep distance", kTower, -80, 0, 1, 18},
        {"tower near a team-mate's keep", kTower, -80, 30, 0, 0},
        {"tower beyond half the distance from the mate's keep", kTower, -80, 40, 1, 18},
        {"drawbridge with its extra distance", kDrawbridge, -72, 0, 0, 0},
        {"house has no keep rule", kHouse, -80, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        set_mode(NETWORK);
        keep_of(1, kX + c.own_keep_dx, kY);
        if (c.mate_keep_dx) keep_of(3, kX + c.mate_keep_dx, kY);
        check(c.kind);
        EXPECT_EQ(world_map.site_refused, c.refused);
        EXPECT_EQ(world_map.site_refusal, c.code);
    }
}

TEST_F(SiteNearRulesTest, SignpostsKeepTheStartAreaClear) {
    // The keep-clearing radius of 30 plus 5 steps from the anchor.
    const struct {
        const char* name;
        int32_t kind;
        Mode mode;
        int32_t signpost_dx;
        int32_t refused, code;
    } cases[] = {
        {"house 34 tiles from a signpost", kHouse, PLAY, 34, 1, 21},
        {"house 35 tiles from a signpost", kHouse, PLAY, 35, 0, 0},
        {"house in the editor", kHouse, EDITOR, 10, 0, 0},
        {"tower in the editor", kTower, EDITOR, 10, 1, 21},
        {"tower in a network game", kTower, NETWORK, 10, 0, 0},
        {"farm has no rule", kFarm, PLAY, 12, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        set_mode(c.mode);
        keep_of(1, kX - 20, kY);
        place(0, STRUCT_SIGNPOST, kX + c.signpost_dx, kY, 1);
        paint_fertile();
        check(c.kind);
        EXPECT_EQ(world_map.site_refused, c.refused);
        EXPECT_EQ(world_map.site_refusal, c.code);
    }
}

TEST_F(SiteNearRulesTest, TheTenthDogCageIsTheLast) {
    for (const auto& [cages, refused, code] : {std::tuple{9, 0, 0}, std::tuple{10, 1, 1000}}) {
        players[1].dog_cages = cages;
        check(kDogCage);
        EXPECT_EQ(world_map.site_refused, refused) << cages;
        EXPECT_EQ(world_map.site_refusal, code) << cages;
    }
    // The searches that only need the cells skip the per-item rules.
    world_map.site_refusal = 0;
    world_map.check_structure_site(1, kX, kY, kDogCage, -1);
    EXPECT_EQ(world_map.site_refused, 0);
}

TEST_F(SiteNearRulesTest, EnemyUnitsRefuseByRadius) {
    // The house covers columns 0..3, so a unit dx columns beyond the anchor stands dx - 3 off it.
    const struct {
        const char* name;
        int32_t kind;
        Mode mode;
        int32_t unit_dx;
        bool listed;  // in the player's enemy list
        int32_t refused, code;
    } cases[] = {
        {"house, enemy 29 off", kHouse, PLAY, 32, true, 1, 17},
        {"house, enemy 30 off", kHouse, PLAY, 33, true, 0, 0},
        {"house, own unit beside it", kHouse, PLAY, 4, false, 0, 0},
        {"house in the editor", kHouse, EDITOR, 10, true, 0, 0},
        {"house in a network game, enemy 15 off", kHouse, NETWORK, 18, true, 0, 0},
        {"house in a network game, enemy 14 off", kHouse, NETWORK, 17, true, 1, 17},
        {"goods yard outside network games", kGoodsYard, PLAY, 7, true, 0, 0},
        {"goods yard in a network game, enemy 2 off", kGoodsYard, NETWORK, 6, true, 1, 17},
        {"siege tent, enemy 3 off", 358, PLAY, 5, true, 0, 0},
        {"siege tent, enemy 2 off", 358, PLAY, 4, true, 1, 17},
        {"farm has no rule", kFarm, PLAY, 12, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        set_mode(c.mode);
        keep_of(1, kX - 20, kY);
        paint_fertile();
        const int32_t owner = c.listed ? 2 : 1;
        const int32_t unit = chimp_table.create_chimp(owner, owner, 0, 0, 8, CHIMP_ARCHER);
        chimp_table.put_chimp_on_tile(unit, kX + c.unit_dx, kY, 8);
        chimp_table[unit].status = CHIMP_STATUS_ALIVE;
        net_session.slot_player_ids[1] = 1;        // a human holds player 1 in network games
        chimp_table.rebuild_player_enemy_list(1);  // lists the unit when it is another team's
        ASSERT_EQ(players[1].enemy_count, c.listed ? 1 : 0);
        check(c.kind);
        EXPECT_EQ(world_map.site_refused, c.refused);
        EXPECT_EQ(world_map.site_refusal, c.code);
    }
}

// A tunnel is only dug toward a wall of another team, or one of its towers, that can be reached
// over open ground within 76 steps.
TEST_F(SiteNearRulesTest, ATunnelNeedsAnEnemyWallWithinReach) {
    constexpr int32_t kTunnel = 66;
    const struct {
        const char* name;
        int32_t owner;  // 0: nothing there
        int32_t dx;
        int32_t type;  // 0: a wall tile
        int32_t refused;
    } cases[] = {
        {"enemy wall 40 off", 2, 40, 0, 0},       {"enemy wall 70 off", 2, 70, 0, 0},
        {"enemy wall 100 off", 2, 100, 0, 1},     {"enemy tower 40 off", 2, 40, STRUCT_TOWER1, 0},
        {"team-mate's wall 40 off", 3, 40, 0, 1}, {"own wall 40 off", 1, 40, 0, 1},
        {"nothing anywhere", 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        set_mode(PLAY);
        if (c.owner != 0 && c.type == 0) {
            const size_t t = size_t(map_rows.tile_index(kX + c.dx, kY));
            world_map.logic_layer[t] |= LOGIC_WALL;
            world_map.owner_layer[t] = uint8_t(c.owner - 1);
        } else if (c.owner != 0) {
            place(c.owner, c.type, kX + c.dx, kY, 3);
        }
        check(kTunnel);
        EXPECT_EQ(world_map.site_refused, c.refused);
        EXPECT_EQ(world_map.site_refusal, 0) << "no reason is named";
    }
}

// Whoever stands on a cell: a human builds only over chickens; a computer lord over his own men
// and anyone's peasants, never over a lord or another player's fighter.
TEST_F(SiteNearRulesTest, AComputerLordBuildsOverHisOwnMenButNotAnEnemysFighters) {
    const struct {
        const char* name;
        bool computer;
        int32_t owner, type, fighter;
        int32_t refused;
    } cases[] = {
        {"human over his archer", false, 1, CHIMP_ARCHER, 1, 1},
        {"human over a chicken", false, 2, CHIMP_CHICKEN, 0, 0},
        {"computer over his archer", true, 1, CHIMP_ARCHER, 1, 0},
        {"computer over an enemy archer", true, 2, CHIMP_ARCHER, 1, 1},
        {"computer over a team-mate's archer", true, 3, CHIMP_ARCHER, 1, 1},
        {"computer over an enemy peasant", true, 2, CHIMP_PEASANT, 0, 0},
        {"computer over his own lord", true, 1, CHIMP_LORD, 0, 1},
        {"computer over an enemy lord", true, 2, CHIMP_LORD, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        set_mode(EDITOR_PLAY);  // no enemy-unit rule: only the cell's own chimp decides
        net_session.slot_player_ids[1] = c.computer ? kNoPlayerId : 1;
        net_session.computer_slots[1] = c.computer ? 1 : 0;
        const int32_t row = chimp_table.create_chimp(c.owner, c.owner, 0, 0, 8, c.type);
        chimp_table.put_chimp_on_tile(row, kX + 1, kY + 1, 8);
        chimp_table[row].fighter = int16_t(c.fighter);
        check(kHouse);
        EXPECT_EQ(world_map.site_refused, c.refused);
    }
    net_session.computer_slots[1] = 0;
}

}  // namespace

// In play nobody fills the list by hand: the player update rebuilds it, and an enemy who has
// gone since no longer stands in the way even when his row is taken again.
TEST_F(SiteNearRulesTest, TheUpdatedEnemyListRefusesSitesNearEnemyTroops) {
    set_mode(PLAY);
    keep_of(1, kX - 20, kY);
    paint_fertile();
    const auto archer = [] {
        const int32_t row = chimp_table.create_chimp(2, 2, 0, 0, 8, CHIMP_ARCHER);
        chimp_table.put_chimp_on_tile(row, kX + 6, kY, 8);
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        return row;
    };
    const int32_t unit = archer();
    check(kHouse);
    EXPECT_EQ(world_map.site_refused, 0) << "before the list is built";
    players.update_step = 11;  // the step that rebuilds player 1's list
    players.update();
    check(kHouse);
    EXPECT_EQ(world_map.site_refused, 1);
    EXPECT_EQ(world_map.site_refusal, 17);
    chimp_table.remove_chimp(unit);
    ASSERT_EQ(archer(), unit);
    check(kHouse);
    EXPECT_EQ(world_map.site_refused, 0) << "a newcomer in the listed row";
}

}  // namespace site_near_rules_test
