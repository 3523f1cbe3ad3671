// Each player's enemy list: who enters it, the fighter counts and troop points near home, the
// serials that let readers skip reused rows, and the sampling of a list that overflows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/random_table.h"
#include "rules/players.h"
#include "tests/chimps/chimp_fixture.h"

namespace {

class EnemyListTest : public ChimpTest {
protected:
    void SetUp() override {
        ChimpTest::SetUp();
        // Everyone on a team of his own; player 3 shares player 1's.
        for (int32_t p = 0; p <= 8; ++p)
            players.game_state.team_of_player[size_t(p)] = p;
        players.game_state.team_of_player[3] = 1;
        players[1].key_structures[8].x = kX;
        players[1].key_structures[8].y = kY;
    }
    static int32_t alive(int32_t type, int32_t dx, int32_t player, bool fighter = false) {
        const int32_t row = place(type, kX + dx, kY, player);
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        chimp_table[row].fighter = fighter ? 1 : 0;
        return row;
    }
    static std::set<int32_t> listed(int32_t player) {
        std::set<int32_t> rows;
        for (int32_t i = 0; i < players.enemy_list_count(player); ++i)
            rows.insert(players.enemy_list_row(player, i));
        return rows;
    }
};

TEST_F(EnemyListTest, ListsOtherTeamsChimpsAndCountsTheirFightersNearHome) {
    const int32_t archer = alive(CHIMP_ARCHER, 5, 2, true);
    const int32_t maceman = alive(CHIMP_MACEMAN, 60, 4, true);      // at the edge of home
    const int32_t far_maceman = alive(CHIMP_MACEMAN, 61, 2, true);  // beyond it
    const int32_t wolf = alive(CHIMP_WOLF, 3, 0);
    const int32_t lord = alive(CHIMP_LORD, 9, 2);
    const int32_t crewed = alive(CHIMP_CATAPULT, 8, 2);
    chimp_table[crewed].crew = 2;
    const int32_t wild_engine = alive(CHIMP_CATAPULT, 12, 0);  // nobody's needs no crew
    alive(CHIMP_CATAPULT, 10, 2);                              // unmanned
    alive(CHIMP_ARCHER, 4, 3, true);                           // a team-mate defends home
    alive(CHIMP_PEASANT, 2, 1);
    alive(CHIMP_TRADER, 6, 0);
    alive(CHIMP_MOTHER, 7, 2);
    chimp_table[alive(CHIMP_ARCHER, 11, 2, true)].dying = 1;
    chimp_table[alive(CHIMP_ARCHER, 13, 2, true)].inside_building = 1;
    place(CHIMP_ARCHER, kX + 14, kY, 2);  // created this tick, not alive yet
    players[1].enemies_near = 5;

    EXPECT_EQ(chimp_table.rebuild_player_enemy_list(1), 4);
    EXPECT_EQ(listed(1),
              (std::set<int32_t>{archer, maceman, far_maceman, wolf, lord, crewed, wild_engine}));
    const PlayerRecord& r = players[1];
    EXPECT_EQ(r.enemies, 4);  // three fighters and the lord
    EXPECT_EQ(r.enemies_near, 9);
    EXPECT_EQ(r.enemy_points_by_owner[2], 1);
    EXPECT_EQ(r.enemy_points_by_owner[4], 1);
    EXPECT_EQ(r.enemy_pressure, 2);
    EXPECT_EQ(r.enemy_melee_pressure, 1);  // without the archer
    EXPECT_EQ(r.home_defence_points, 1);
}

TEST_F(EnemyListTest, EntriesOfFreedOrReusedRowsAreSkipped) {
    const int32_t archer = alive(CHIMP_ARCHER, 5, 2, true);
    const int32_t other = alive(CHIMP_ARCHER, 6, 2, true);
    chimp_table.rebuild_player_enemy_list(1);
    ASSERT_EQ(listed(1), (std::set<int32_t>{archer, other}));
    chimp_table.remove_chimp(archer);
    EXPECT_EQ(listed(1), (std::set<int32_t>{0, other}));
    // The row taken again by a newcomer is not the listed enemy.
    ASSERT_EQ(alive(CHIMP_ARCHER, 5, 2, true), archer);
    EXPECT_EQ(listed(1), (std::set<int32_t>{0, other}));
    // Player 0's list keeps no serials; its rows stand as listed.
    chimp_table.rebuild_player_enemy_list(0);
    EXPECT_EQ(listed(0), (std::set<int32_t>{archer, other}));
}

TEST_F(EnemyListTest, AnOverfullListIsSampledInPlace) {
    constexpr int32_t kEnemies = kEnemyListSize + 10;
    for (int32_t row = 1; row <= kEnemies; ++row) {
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_ALIVE;
        c.type = CHIMP_MACEMAN;
        c.player = 2;
        c.serial = row;
    }
    chimp_table.row_limit = kEnemies + 1;
    const int32_t cursor = random_table.secondary_cursor;
    chimp_table.rebuild_player_enemy_list(1);
    EXPECT_EQ(players[1].enemy_count, kEnemyListSize - 1);
    EXPECT_EQ(random_table.secondary_cursor, cursor + kEnemies - (kEnemyListSize - 1));
    const std::set<int32_t> rows = listed(1);
    EXPECT_EQ(rows.count(0), 0u);
    EXPECT_LE(*rows.rbegin(), kEnemies);
}

}  // namespace
