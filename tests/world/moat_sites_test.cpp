// Moat sites dug and filled, the choice of a site for a digger, the counts of the table, and
// pitch ditches laid, lit, spreading their fire and burning out.
#include <gtest/gtest.h>

#include <vector>

#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "tests/world/world_fixture.h"
#include "world/fly_table.h"

namespace moat_sites_test {

namespace {

using MoatSitesTest = WorldTest;

constexpr int32_t kX = 200, kY = 200;

int32_t at(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

TEST_F(MoatSitesTest, ASiteIsDugInFourStepsAndBlocksEveryStepIntoIt) {
    MapPainter map;
    map.fill(kX - 2, kY - 2, kX + 2, kY + 2, '.').update_passability();
    const size_t t = size_t(at(kX, kY));
    world_map.logic_layer[t] |= LOGIC_MOAT_SITE | LOGIC_PITCH;
    world_map.logic2_layer[t] = LOGIC2_FERTILE_1;
    const int32_t site = world_map.add_moat_site(1, kX, kY, 0);
    ASSERT_GT(site, 0);
    EXPECT_EQ(world_map.add_moat_site(2, kX, kY, 0), site) << "one site per tile";
    EXPECT_EQ(world_map.moat_site_count, 1);
    world_map.moat_sites[size_t(site)].assigned = 40;
    for (int32_t step = 1; step <= 3; ++step)
        EXPECT_FALSE(world_map.dig_moat_site(site)) << "step " << step;
    EXPECT_EQ(world_map.height_layer[t], kPlainHeight);
    EXPECT_TRUE(world_map.dig_moat_site(site));
    const MoatSite& m = world_map.moat_sites[size_t(site)];
    EXPECT_EQ(m.state, 2);
    EXPECT_EQ(m.progress, 4);
    EXPECT_EQ(m.assigned, 0);
    EXPECT_EQ(world_map.height_layer[t], 0);
    EXPECT_EQ(world_map.logic_layer[t] & (LOGIC_MOAT | LOGIC_MOAT_SITE | LOGIC_PITCH), LOGIC_MOAT);
    EXPECT_EQ(world_map.logic2_layer[t], 0);
    EXPECT_EQ(world_map.minimap_refresh_request, 1);
    EXPECT_EQ(map_search.passability_dirty, 1);
    EXPECT_EQ(world_map.move_flags_layer[t], 0);
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t n = world_map.neighbour(int32_t(t), kY, d);
        EXPECT_FALSE(world_map.move_flags_layer[size_t(n)] & (1 << ((d + 4) % 8)))
            << "the neighbour in direction " << d << " still steps in";
    }
}

TEST_F(MoatSitesTest, FillingTakesFourStepsAndLeavesPlainHeight) {
    MapPainter map;
    map.paint(kX, kY, {"m"}).update_passability();
    const int32_t site = world_map.add_moat_site(1, kX, kY, 1);
    const size_t t = size_t(at(kX, kY));
    for (int32_t step = 1; step <= 3; ++step)
        EXPECT_FALSE(world_map.fill_moat_site(site)) << "step " << step;
    EXPECT_TRUE(world_map.logic_layer[t] & LOGIC_MOAT);
    EXPECT_TRUE(world_map.fill_moat_site(site));
    EXPECT_EQ(world_map.height_layer[t], kPlainHeight);
    EXPECT_FALSE(world_map.logic_layer[t] & LOGIC_MOAT);
    EXPECT_EQ(world_map.moat_sites[size_t(site)].player, 0) << "the record is freed";
    EXPECT_EQ(world_map.moat_site_count, 0);
    EXPECT_NE(world_map.move_flags_layer[t], 0) << "walkable again";
}

TEST_F(MoatSitesTest, TheCountNeverDrifts) {
    MapPainter map;
    const int32_t a = world_map.add_moat_site(1, kX, kY, 0);
    world_map.add_moat_site(1, kX + 1, kY, 0);
    ASSERT_EQ(world_map.moat_site_count, 2);
    world_map.free_moat_site(a);
    world_map.free_moat_site(a);
    EXPECT_EQ(world_map.moat_site_count, 1) << "a row freed twice counts once";
    world_map.free_moat_site(0);
    world_map.free_moat_site(kMoatSiteRows);
    EXPECT_EQ(world_map.moat_site_count, 1);
    // Row 0 is never a site, even when it holds the coordinates.
    world_map.moat_sites[0].x = int16_t(kX + 1);
    world_map.moat_sites[0].y = int16_t(kY);
    world_map.remove_moat_sites_at(kX + 1, kY);
    EXPECT_EQ(world_map.moat_site_count, 0);
    EXPECT_EQ(world_map.moat_sites[0].x, kX + 1) << "row 0 is not touched";
    world_map.remove_moat_sites_at(kX + 1, kY);
    EXPECT_EQ(world_map.moat_site_count, 0);
    EXPECT_EQ(world_map.count_free_moat_sites(), kMoatSiteRows - 1);
}

TEST_F(MoatSitesTest, CountsOwnersAndStaleSites) {
    MapPainter map;
    map.paint(kX, kY, {"m.."});
    world_map.logic_layer[size_t(at(kX + 1, kY))] |= LOGIC_MOAT_SITE;
    world_map.add_moat_site(1, kX, kY, 1);
    world_map.add_moat_site(1, kX + 1, kY, 0);
    world_map.add_moat_site(2, kX + 2, kY, 0);  // its tile carries no moat bit: stale
    EXPECT_EQ(world_map.count_open_moat_sites(1), 1);
    world_map.count_moat_sites_per_player();
    EXPECT_EQ(players.moat_site_count[1], 2);
    EXPECT_EQ(players.moat_site_count[2], 1);
    world_map.swap_moat_site_owners(1, 2);
    world_map.count_moat_sites_per_player();
    EXPECT_EQ(players.moat_site_count[1], 1);
    world_map.transfer_moat_site_owner(1, 3);
    world_map.drop_stale_moat_sites();
    EXPECT_EQ(world_map.moat_site_count, 2);
    world_map.count_moat_sites_per_player();
    EXPECT_EQ(players.moat_site_count[3], 0) << "player 3's site was stale";
    EXPECT_EQ(players.moat_site_count[2], 2);
    // The site bit goes with its sites when a wall is built over it.
    world_map.clear_moat_site_tile(at(kX + 1, kY));
    EXPECT_EQ(world_map.moat_site_count, 1);
    EXPECT_FALSE(world_map.logic_layer[size_t(at(kX + 1, kY))] & LOGIC_MOAT_SITE);
}

TEST_F(MoatSitesTest, ADiggerTakesTheCheapestSite) {
    MapPainter map;
    for (int32_t x : {kX - 3, kX + 3})
        world_map.logic_layer[size_t(at(x, kY))] |= LOGIC_MOAT_SITE;
    const int32_t busy = world_map.add_moat_site(1, kX - 3, kY, 0);
    const int32_t idle = world_map.add_moat_site(1, kX + 3, kY, 0);
    world_map.moat_sites[size_t(busy)].assigned = 60;
    // The stub chimp table puts every chimp on (0, 0), off the map: no choice.
    EXPECT_EQ(world_map.choose_moat_site(1, 1, 1), -1);
    EXPECT_EQ(world_map.moat_sites[size_t(idle)].assigned, 0) << "a failed choice changes nothing";
    // Stand tiles: a digger stands on the site, a filler beside it on his own ground.
    world_map.recount_moat_site_limit();
    EXPECT_EQ(world_map.moat_site_stand_tile(idle, 1, kX, kY), at(kX + 3, kY));
    EXPECT_EQ(world_map.moat_stand_x, kX + 3);
    world_map.decay_moat_site_assignments();
    EXPECT_EQ(world_map.moat_sites[size_t(busy)].assigned, 59);
    EXPECT_EQ(world_map.moat_sites[size_t(idle)].assigned, 0) << "never below 0";
}

class PitchDitchTest : public MoatSitesTest {
protected:
    int32_t lay(int32_t x, int32_t y, int32_t height) {
        map_.set_height(x, y, height);
        return world_map.add_pitch_ditch(1, x, y);
    }
    // One pitch update on a turn that does not recount.
    static void update() {
        game_session.turn = 1;
        world_map.update_pitch_ditches();
    }
    static const PitchDitch& ditch(int32_t row) { return world_map.pitch_ditches[size_t(row)]; }
    MapPainter map_;
};

TEST_F(PitchDitchTest, ALaidDitchSinksByFourNeverBelowZero) {
    struct Case {
        int32_t height, sunk;
    };
    for (const Case c : {Case{3, 0}, Case{4, 0}, Case{8, 4}, Case{100, 96}}) {
        MapPainter map;
        map.set_height(kX, kY, c.height);
        const int32_t row = world_map.add_pitch_ditch(2, kX, kY);
        ASSERT_GT(row, 0);
        const size_t t = size_t(at(kX, kY));
        EXPECT_EQ(world_map.height_layer[t], c.sunk) << "from " << c.height;
        EXPECT_TRUE(world_map.logic_layer[t] & LOGIC_PITCH);
        EXPECT_EQ(world_map.refresh_mark_layer[t], 2);
        EXPECT_EQ(world_map.add_pitch_ditch(2, kX, kY), row) << "one ditch per tile";
        EXPECT_EQ(world_map.height_layer[t], c.sunk) << "laid once";
    }
    EXPECT_EQ(world_map.add_pitch_ditch(1, 0, 0), 0) << "off the map";
}

TEST_F(PitchDitchTest, FireSpreadsToReadyNeighboursOfLittleRise) {
    const int32_t lit = lay(kX, kY, 60);       // 56 once laid
    const int32_t near = lay(kX + 1, kY, 40);  // 36: 20 below the lit one
    const int32_t far = lay(kX - 1, kY, 35);   // 31: 25 below
    // Diagonal to the lit ditch, and not beside the near one, whose own fire may spread at random.
    const int32_t diagonal = lay(kX - 1, kY + 1, 64);
    update();
    for (int32_t row : {lit, near, far, diagonal})
        ASSERT_EQ(ditch(row).state, 1) << "ready after one update";
    world_map.pitch_ditches[size_t(lit)].state = 2;
    for (int32_t i = 0; i < 19; ++i)
        update();
    EXPECT_EQ(ditch(lit).state, 2);
    EXPECT_EQ(ditch(near).state, 1);
    update();
    EXPECT_EQ(ditch(lit).state, 3) << "burnt out after 20 updates";
    EXPECT_EQ(ditch(near).state, 2);
    EXPECT_EQ(ditch(far).state, 1) << "25 lower is too far";
    EXPECT_EQ(ditch(diagonal).state, 1) << "only the four sides catch";
}

// A spread fire settles up to a tile from its point, so which ditches and tiles it reaches
// beyond the four sides turns on the random table: a game started at one fake time must reach
// the same ones every run, whatever second the wall clock shows.
TEST_F(PitchDitchTest, FireFromADitchReachesTheSameTilesEveryRun) {
    struct Outcome {
        std::vector<int16_t> ditch_states;
        std::vector<int32_t> fire_tiles;
        bool operator==(const Outcome&) const = default;
    };
    auto burn = [](uint32_t start_ms) {
        reset_game_state(start_ms);
        MapPainter map;
        std::vector<int32_t> rows;
        // Lit, its east neighbour, that one's south neighbour (diagonal to the lit one), and a
        // ditch beside it on the west too far below.
        const struct {
            int32_t dx, dy, height;
        } laid[] = {{0, 0, 60}, {1, 0, 40}, {1, 1, 44}, {-1, 0, 35}};
        for (const auto& l : laid) {
            map.set_height(kX + l.dx, kY + l.dy, l.height);
            rows.push_back(world_map.add_pitch_ditch(1, kX + l.dx, kY + l.dy));
        }
        update();
        world_map.pitch_ditches[size_t(rows[0])].state = 2;
        for (int32_t i = 0; i < 20; ++i)
            update();
        Outcome o;
        for (int32_t row : rows)
            o.ditch_states.push_back(ditch(row).state);
        for (int32_t y = kY - 2; y <= kY + 2; ++y)
            for (int32_t x = kX - 2; x <= kX + 2; ++x)
                if (fly_table.find_fire_on_tile(at(x, y))) o.fire_tiles.push_back(at(x, y));
        return o;
    };
    // Which starts reach the diagonal ditch follows from the draws; a change of the draws
    // changes this table, a clock that leaks into them makes it fail at random.
    struct Case {
        uint32_t start_ms;
        int16_t diagonal_state;
        size_t fire_tiles;
    };
    for (const Case c : {Case{100000, 1, 1}, {7000, 1, 1}, {123456000, 1, 1}, {3999000, 1, 1}}) {
        const Outcome first = burn(c.start_ms);
        EXPECT_EQ(first.ditch_states[0], 3) << c.start_ms << ": the lit one burnt out";
        EXPECT_EQ(first.ditch_states[1], 2) << c.start_ms << ": its east side caught";
        EXPECT_EQ(first.ditch_states[2], c.diagonal_state) << c.start_ms;
        EXPECT_EQ(first.ditch_states[3], 1) << c.start_ms << ": 25 lower is too far";
        EXPECT_EQ(first.fire_tiles.size(), c.fire_tiles) << c.start_ms;
        EXPECT_TRUE(burn(c.start_ms) == first) << "started at " << c.start_ms << " ms";
    }
}

TEST_F(PitchDitchTest, ABurntOutDitchRestoresTheGroundAndGoes) {
    const int32_t row = lay(kX, kY, 30);
    const size_t t = size_t(at(kX, kY));
    world_map.pitch_ditches[size_t(row)].state = 3;
    for (int32_t i = 0; i < 199; ++i)
        update();
    EXPECT_EQ(world_map.height_layer[t], 26);
    update();
    EXPECT_EQ(world_map.height_layer[t], 30) << "back to its base height";
    EXPECT_EQ(ditch(row).state, -1);
    update();
    EXPECT_EQ(ditch(row).player, 0) << "removed at the next update";
    EXPECT_FALSE(world_map.logic_layer[t] & LOGIC_PITCH);
    EXPECT_EQ(world_map.count_free_pitch_ditches(), kPitchDitchRows);
}

TEST_F(PitchDitchTest, ADitchWhoseTileLostItsPitchIsRemovedAndLimitsAreRecounted) {
    const int32_t row = lay(kX, kY, 30);
    world_map.logic_layer[size_t(at(kX, kY))] &= ~LOGIC_PITCH;
    game_session.turn = 13;
    world_map.update_pitch_ditches();
    EXPECT_EQ(ditch(row).player, 0);
    EXPECT_EQ(world_map.pitch_ditch_limit, row + 1) << "recounted before the ditch went";
    world_map.swap_pitch_ditch_owners(1, 2);
}

TEST_F(MoatSitesTest, OffsetTilesAndSidesTwoTilesOut) {
    MapPainter map;
    for (auto [dx, dy] : {std::pair{0, 0}, {3, -2}, {-5, 7}, {1, 1}})
        EXPECT_EQ(world_map.offset_tile(at(kX, kY), dx, dy), at(kX + dx, kY + dy))
            << dx << "," << dy;
    EXPECT_EQ(world_map.offset_tile(at(10, 195), 2, 8), at(12, 203)) << "across the widest rows";
    // From the west, the nearest of the four sides two out at the target's height.
    map.set_height(kX + 2, kY, 40);
    EXPECT_TRUE(world_map.pick_side_two_tiles_out(kX - 6, kY, kX, kY));
    EXPECT_EQ(world_map.side_pick_x, kX - 2);
    EXPECT_EQ(world_map.side_pick_y, kY);
    map.set_height(kX - 2, kY, 40);
    EXPECT_TRUE(world_map.pick_side_two_tiles_out(kX - 6, kY, kX, kY));
    EXPECT_EQ(world_map.side_pick_y, kY + 2) << "south is examined first of the equal ones";
    EXPECT_FALSE(world_map.pick_side_two_tiles_out(0, 0, kX, kY));
    EXPECT_EQ(world_map.side_pick_x, kX);
}

}  // namespace

}  // namespace moat_sites_test
