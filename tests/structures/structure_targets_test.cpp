// Where the lord and the ghost go, which enemy structures soldiers pick, the fear level, the
// campground and inn finders and the info flies over other players' buildings.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/rules_saved_state.h"
#include "tests/structures/structure_fixture.h"
#include "world/fly_record.h"
#include "world/fly_table.h"
#include "world/map_rows.h"

namespace {

// The tests build each scene by hand: they place rows, then overwrite the fields a finder reads,
// such as state, rally tile, region, serial or counter. A test therefore sets up only the
// condition it is about and needs no simulation steps to get there.
class StructureTargetsTest : public StructureTest {
protected:
    int32_t row(int32_t owner, int32_t type, int32_t x, int32_t y,
                int32_t state = STRUCT_STATE_FINISHED) {
        // All rows get a footprint of side 3. Row 0 means that nothing was placed, and it is
        // checked with EXPECT because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        const int32_t r = place(owner, type, x, y, 3);
        EXPECT_NE(r, 0);
        // The state is forced after placing, so a row can stand as new or as being removed without
        // stepping the table.
        structure_table[r].state = int16_t(state);
        return r;
    }
    static void set_region(int32_t x, int32_t y, int32_t region) {
        world_map.region_layer[size_t(map_rows.tile_index(x, y))] = int16_t(region);
    }
    // A structure whose rally tile lies in the region.
    int32_t rallying(int32_t owner, int32_t type, int32_t x, int32_t region) {
        // The footprint lies at y 150 and the rally tile at y 160, and only the rally tile gets
        // the region. Callers need a different x for each structure, or one would repaint the
        // region of another.
        const int32_t r = row(owner, type, x, 150);
        structure_table[r].rally_x = int16_t(x);
        structure_table[r].rally_y = 160;
        set_region(x, 160, region);
        return r;
    }
};

// With no links between them, only tiles of the walker's own region can be reached.
TEST_F(StructureTargetsTest, DefenceAndRetreatWrapOverReachableRallyTiles) {
    // The walker stands on (200, 200) in region 1, so a rally tile in region 2 is out of reach.
    set_region(200, 200, 1);
    const int32_t keep = rallying(1, STRUCT_KEEP1, 150, 1);
    const int32_t cut_off = rallying(1, STRUCT_TOWER2, 160, 2);
    const int32_t unset = rallying(1, STRUCT_GATE_MAIN, 170, 1);
    // A rally x of 0 stands for no rally tile, so this gate must be skipped although it belongs to
    // player 1 and its tile was painted with the walker's region.
    structure_table[unset].rally_x = 0;
    const int32_t foreign = rallying(2, STRUCT_TOWER1, 180, 1);
    // A shrine is a place to retreat to but not to defend: the retreat search stops here after the
    // keep, while the defence search goes on to the tower.
    const int32_t shrine = rallying(1, STRUCT_SHRINE, 190, 1);
    const int32_t tower = rallying(1, STRUCT_TOWER3, 200, 1);
    const int32_t placed_gate = rallying(1, STRUCT_GATE_INNER, 210, 1);
    // A structure still in the new state counts as a defence, so the search must return this gate
    // after the tower.
    structure_table[placed_gate].state = STRUCT_STATE_NEW;
    (void)cut_off, (void)foreign;

    struct Case {
        bool retreat;
        int32_t after;
        int32_t expected;
    };
    // Each search resumes behind the row given in after, with 0 for the start. Defence goes keep,
    // tower, placed gate and then wraps to the keep; retreat goes from the keep to the shrine and
    // on to the tower. The cut-off tower, the gate without a rally tile and the other player's
    // tower come up in neither.
    const Case cases[] = {
        {false, 0, keep},           {false, keep, tower}, {false, tower, placed_gate},
        {false, placed_gate, keep}, {true, keep, shrine}, {true, shrine, tower},
    };
    for (const Case& c : cases) {
        StructureTable& t = structure_table;
        const int32_t got = c.retreat ? t.find_next_reachable_retreat(1, 200, 200, c.after)
                                      : t.find_next_reachable_defence(1, 200, 200, c.after);
        EXPECT_EQ(got, c.expected) << (c.retreat ? "retreat" : "defence") << " after " << c.after;
    }
    // Player 3 owns nothing, so the wrapping search has to end and return 0.
    EXPECT_EQ(structure_table.find_next_reachable_defence(3, 200, 200, 0), 0);
}

TEST_F(StructureTargetsTest, EnemyTargetListLeavesOutItsTypesAndTheTeam) {
    auto& teams = players.game_state.team_of_player;
    // Players 1 and 3 share a team, so only the structures of player 2 can be targets for player
    // 1.
    teams[1] = 1, teams[2] = 2, teams[3] = 1;
    const int32_t hut = row(2, STRUCT_HUNTERS_HUT, 150, 150);
    const int32_t placed = row(2, STRUCT_WELL, 160, 150, STRUCT_STATE_NEW);
    row(2, STRUCT_HUNTERS_HUT, 170, 150, STRUCT_STATE_REMOVING);
    row(3, STRUCT_HUNTERS_HUT, 180, 150);  // an ally's
    // None of these types may be listed, although they belong to the enemy and are finished. They
    // can share one tile because only the count matters for them.
    for (const int32_t type :
         {STRUCT_GOODS_YARD, STRUCT_QUARRYPILE, STRUCT_RUINS, STRUCT_KEEP3, STRUCT_DRAWBRIDGE,
          STRUCT_PARADEGROUND_TUN, STRUCT_KILLING_PIT, STRUCT_KEEPDOOR, STRUCT_CATAPULT,
          STRUCT_TUNNEL_CONSTRUCTION, STRUCT_POND, STRUCT_SIGNPOST, STRUCT_CAMPGROUND})
        row(2, type, 190, 150);
    const int32_t gate = row(2, STRUCT_GATE_WOOD, 200, 150);
    const int32_t pillory = row(2, STRUCT_STOCKS, 210, 150);

    structure_table.build_enemy_target_list(1);
    // The four are the hut, the well in the new state, the wooden gate and the stocks. The
    // removing hut, the ally's hut and the thirteen types above are left out.
    ASSERT_EQ(structure_table.enemy_target_count(1), 4);
    // Each listed row is found alone when the search point sits on it.
    for (const int32_t r : {hut, placed, gate, pillory}) {
        const Structure& s = structure_table[r];
        // With a radius of 0 only a target at distance 0 can match, so each search can return just
        // the row it sits on.
        EXPECT_EQ(structure_table.find_nearest_enemy_target(1, s.tile_x, s.tile_y, 0), r);
    }
}

TEST_F(StructureTargetsTest, AnUnheldNetworkSlotHasNoTargets) {
    players.game_state.team_of_player[2] = 2;
    row(2, STRUCT_HUNTERS_HUT, 150, 150);
    structure_table.build_enemy_target_list(1);
    ASSERT_EQ(structure_table.enemy_target_count(1), 1);

    // Slot 1 belongs to the player whose list is built. In a network game with no player id and no
    // computer in that slot, the rebuild has to empty the list that held one entry before.
    net_session.net_mode = NET_MODE_NETWORK;
    net_session.slot_player_ids[1] = kNoPlayerId;
    net_session.computer_slots[1] = 0;
    structure_table.build_enemy_target_list(1);
    EXPECT_EQ(structure_table.enemy_target_count(1), 0);

    // A computer player holds the slot as well, even with no network id, so the target comes back.
    net_session.computer_slots[1] = 1;
    structure_table.build_enemy_target_list(1);
    EXPECT_EQ(structure_table.enemy_target_count(1), 1);
}

TEST_F(StructureTargetsTest, NearestTargetsSkipStaleSerialsAndWhatCannotBurn) {
    players.game_state.team_of_player[2] = 2;
    // All rows lie on the line y = 200, so their distances from the search point (100, 200) are
    // simply 1, 2, 3, 10 and 30.
    const int32_t near_stale = row(2, STRUCT_HUNTERS_HUT, 101, 200);
    const int32_t near_well = row(2, STRUCT_WELL, 102, 200);  // stone: does not burn
    const int32_t burning = row(2, STRUCT_HUNTERS_HUT, 103, 200);
    const int32_t hut = row(2, STRUCT_HUNTERS_HUT, 110, 200);
    const int32_t far_hut = row(2, STRUCT_HUNTERS_HUT, 130, 200);
    structure_table.build_enemy_target_list(1);
    // The serial must change after the list is built. The entry then remembers the old serial and
    // no longer matches the row, as when a row has been freed and used again.
    structure_table[near_stale].serial += 1000;
    structure_table[burning].burning = 1;

    struct Case {
        bool flammable;
        int32_t radius;
        int32_t expected;
    };
    // Any target within 50 gives the well at distance 2, since the row at distance 1 is stale;
    // that is also why a radius of 1 finds nothing. The flammable search passes over the well and
    // the burning hut too and reaches the hut at distance 10. The radius is inclusive: 9 misses
    // that hut and 10 finds it.
    const Case cases[] = {
        {false, 50, near_well}, {true, 50, hut}, {true, 9, 0},
        {true, 10, hut},        {false, 1, 0},   {true, 1000, hut},
    };
    for (const Case& c : cases) {
        const StructureTable& t = structure_table;
        const int32_t got = c.flammable
                                ? t.find_nearest_flammable_enemy_target(1, 100, 200, c.radius)
                                : t.find_nearest_enemy_target(1, 100, 200, c.radius);
        EXPECT_EQ(got, c.expected) << (c.flammable ? "flammable" : "any") << " within " << c.radius;
    }
    // Once the nearer hut goes stale, the search must fall through to the one at distance 30
    // instead of giving up.
    structure_table[hut].serial += 1;
    EXPECT_EQ(structure_table.find_nearest_flammable_enemy_target(1, 100, 200, 1000), far_hut);
}

TEST_F(StructureTargetsTest, ATargetCountFromASaveStaysInsideTheList) {
    int32_t huge = 1 << 30;
    // The first four bytes of the tables are the target count of player 0. A count of 1 << 30
    // would send a search far past the list, so the reader has to cap it at 2000.
    std::memcpy(players.game_state.per_player_tables.data(), &huge, 4);
    EXPECT_EQ(structure_table.enemy_target_count(0), 2000);
    EXPECT_EQ(structure_table.find_nearest_enemy_target(0, 100, 100, 400), 0);
}

struct FearCase {
    int32_t pop, punishments, pleasures;
    // The level rises with pleasures and falls with punishments, from -5 to 5. The step is how
    // many more structures the next level takes: with 3 a level, 4 pleasures give level 1 with 1
    // over, so 2 are missing.
    int32_t level, step;
};

TEST_F(StructureTargetsTest, FearLevelAndStepFromPeopleAndStructures) {
    // clang-format off
    const FearCase cases[] = {
        {40, 3, 0, -1, 3},   // 3 a level: one level down, a full step to the next
        {0, 0, 0, 0, 0},
        {0, 0, 2, 2, 1},
        {32, 0, 4, 1, 2},    // step 3: one level and one over
        {160, 2, 5, 0, 8},   // step 11, 3 ahead
        {0, 7, 0, -5, 1},    // clamped
        {0, 0, 9, 5, 1},
        {-100, 1, 0, -1, 1}, // a population below 0 from a save still gives a step of 1
    };
    // clang-format on
    const int32_t punishment_types[] = {STRUCT_GALLOWS, STRUCT_CESS_PIT, STRUCT_DUNKING_STOOL};
    const int32_t pleasure_types[] = {STRUCT_MAYPOLE, STRUCT_GARDEN, STRUCT_STATUE, STRUCT_SHRINE,
                                      STRUCT_DANCING_BEAR};
    for (const FearCase& c : cases) {
        structure_table.clear_rows();
        int32_t x = 100;
        // Every second punishment stays in the new state, so the expected counts hold only if
        // structures count as soon as they are placed. Steps of 4 in x keep the footprints of side
        // 3 apart.
        for (int32_t i = 0; i < c.punishments; ++i)
            row(3, punishment_types[i % 3], x += 4, 150, i % 2 ? STRUCT_STATE_NEW : 2);
        for (int32_t i = 0; i < c.pleasures; ++i)
            row(3, pleasure_types[i % 5], x += 4, 160);
        // Neither counts: a well, a bee hive, a pond, and a gallows being pulled down.
        for (const int32_t type : {STRUCT_WELL, STRUCT_BEE_HIVE, STRUCT_POND})
            row(3, type, x += 4, 170);
        row(3, STRUCT_GALLOWS, x += 4, 170, STRUCT_STATE_REMOVING);
        players[3].pop = c.pop;
        // No case expects a level of 4, so a recount that left the old value standing would fail
        // in every one.
        players[3].fear_factor = 4;
        structure_table.recount_punishments_and_amusements();
        const PlayerRecord& r = players[3];
        EXPECT_EQ(r.punishments, c.punishments);
        EXPECT_EQ(r.pleasures, c.pleasures);
        EXPECT_EQ(r.fear_factor, c.level) << c.pop << " " << c.punishments << " " << c.pleasures;
        EXPECT_EQ(r.fear_step, c.step) << c.pop << " " << c.punishments << " " << c.pleasures;
    }
}

TEST_F(StructureTargetsTest, BuildingOrPullingDownAPunishmentRecountsAtOnce) {
    const int32_t hut = row(2, STRUCT_HUNTERS_HUT, 150, 150);
    const int32_t gallows = row(2, STRUCT_GALLOWS, 160, 150);
    // Nothing here calls the recount: placing the gallows alone has to bring the counters up to
    // date.
    EXPECT_EQ(players[2].punishments, 1);
    EXPECT_EQ(players[2].fear_factor, -1);
    // A wrong count is planted as a marker. Any recount would overwrite the 7, so its survival
    // shows that removing the hut did not trigger one, while removing the gallows sets it right.
    players[2].punishments = 7;
    structure_table.mark_structure_removed(hut);
    EXPECT_EQ(players[2].punishments, 7) << "a hut sways nobody";
    structure_table.mark_structure_removed(gallows);
    EXPECT_EQ(players[2].punishments, 0);
    EXPECT_EQ(players[2].fear_factor, 0);
}

TEST_F(StructureTargetsTest, BestAndWorstFearLevelsOnlyWhileTheLordLives) {
    const int32_t lord = 77;
    chimp_table[lord].status = 2;
    chimp_table[lord].serial = 4321;
    // A lord is named by row and serial together. Players 1 and 2 match the living chimp, while
    // player 4 names the same row with a serial that does not fit and so counts as having no lord.
    players[1].lord_chimp = {lord, 4321};
    players[2].lord_chimp = {lord, 4321};
    players[4].lord_chimp = {lord, 999};  // stale
    for (const int32_t p : {1, 4}) {
        for (int32_t i = 0; i < 2; ++i)
            row(p, STRUCT_MAYPOLE, 100 + 4 * i, 100 + 10 * p);
    }
    for (int32_t i = 0; i < 3; ++i)
        row(2, STRUCT_GIBBET, 100 + 4 * i, 120);
    // The best level starts below the 2 that two maypoles give, so the recount has to raise it.
    // Player 4 has two maypoles as well but stays at 0 for want of a living lord.
    net_session.best_fear_level[1] = 1;
    structure_table.recount_punishments_and_amusements();
    EXPECT_EQ(net_session.best_fear_level[1], 2);
    EXPECT_EQ(net_session.worst_fear_level[2], -3);
    EXPECT_EQ(net_session.best_fear_level[4], 0);

    // One maypole and one gibbet now give weaker levels than before. Both records must keep their
    // extremes, 2 and -3.
    structure_table.clear_rows();
    row(1, STRUCT_MAYPOLE, 100, 100);
    row(2, STRUCT_GIBBET, 100, 120);
    structure_table.recount_punishments_and_amusements();
    EXPECT_EQ(net_session.best_fear_level[1], 2) << "a level that falls leaves the best alone";
    EXPECT_EQ(net_session.worst_fear_level[2], -3);
}

TEST_F(StructureTargetsTest, CampgroundTileFollowsTheFacing) {
    EXPECT_EQ(structure_table.find_campground_tile(2), 0);
    const int32_t camp = row(2, STRUCT_CAMPGROUND, 150, 150);
    // The finder goes through the player's key structure slot, so placing the campground is not
    // enough.
    players[2].key_structures[kCampgroundSlot].structure = camp;
    struct Case {
        int16_t facing;
        int32_t x, y;
    };
    // The footprint starts at (150, 150), and the tile lies two steps from (153, 153): facing 4
    // adds to y, 2 takes from x, 6 adds to x, and 0 takes from y. Facing 8 gives the same tile as
    // 0.
    for (const Case& c : {Case{4, 153, 155}, Case{2, 151, 153}, Case{6, 155, 153},
                          Case{0, 153, 151}, Case{8, 153, 151}}) {
        structure_table[camp].facing = c.facing;
        ASSERT_EQ(structure_table.find_campground_tile(2), 1);
        EXPECT_EQ(structure_table.result_x, c.x) << c.facing;
        EXPECT_EQ(structure_table.result_y, c.y) << c.facing;
    }
    players[2].key_structures[kCampgroundSlot].structure = 5000;  // from a bad save
    EXPECT_EQ(structure_table.find_campground_tile(2), 0);
}

TEST_F(StructureTargetsTest, NearestOpenInnByWalkingDistanceFirstWinsTies) {
    const int32_t chimp = 12;
    Chimp& c = chimp_table[chimp];
    c.player = 1;
    c.tile_x = 150, c.tile_y = 150;
    // The finder measures to the access tile, so the inn itself is placed 10 tiles below it and
    // the access tile is written by hand. A counter of 0 means closed.
    auto inn = [&](int32_t owner, int32_t ax, int32_t ay, int32_t counter) {
        const int32_t r = row(owner, STRUCT_INN, ax, ay + 10);
        structure_table[r].access_x = int16_t(ax);
        structure_table[r].access_y = int16_t(ay);
        structure_table[r].counter = int16_t(counter);
        return r;
    };
    inn(1, 150, 151, 0);  // closed
    inn(2, 150, 150, 5);  // another player's
    const int32_t first = inn(1, 153, 150, 1);
    // This inn and the first open one are both 3 tiles from the chimp at (150, 150), so the
    // earlier row must win. The last inn has the highest counter but lies farther off, which must
    // not help it.
    inn(1, 150, 147, 3);  // as near, later
    inn(1, 170, 170, 9);
    EXPECT_EQ(structure_table.find_nearest_open_inn(chimp), first);
}

TEST_F(StructureTargetsTest, NetworkChimpOnFootprint) {
    const int32_t r = row(2, STRUCT_HUNTERS_HUT, 150, 150);
    const int32_t chimp = 40;
    // The footprint of side 3 covers 150 to 152 on both axes, so this is its far corner. Moving
    // the chimp to x 153 puts it just outside.
    world_map.chimp_head_layer[size_t(map_rows.tile_index(152, 152))] = int16_t(chimp);
    chimp_table[chimp].player = 3;
    // The chimp stands on the footprint in both checks; only its player's network id decides the
    // answer.
    net_session.slot_player_ids[3] = kNoPlayerId;
    EXPECT_EQ(structure_table.has_network_chimp_on_footprint(r), 0);
    net_session.slot_player_ids[3] = 17;
    EXPECT_EQ(structure_table.has_network_chimp_on_footprint(r), 1);
    world_map.chimp_head_layer[size_t(map_rows.tile_index(152, 152))] = 0;
    world_map.chimp_head_layer[size_t(map_rows.tile_index(153, 152))] = int16_t(chimp);
    EXPECT_EQ(structure_table.has_network_chimp_on_footprint(r), 0) << "off the footprint";
}

// The hover shows these on one machine only: nothing checksummed may change.
TEST_F(StructureTargetsTest, InfoFliesLeaveTheChecksumsAlone) {
    NetSession& n = net_session;
    n.local_slot = 1;
    players[2].goods[GOODS_GOLD] = 345;
    // The camp marker shows popularity in whole points, a hundredth of the stored value: 6400 is
    // shown as 64.
    players[2].popular = 6400;
    const int32_t keep = row(2, STRUCT_KEEP1, 150, 150);
    const int32_t camp = row(2, STRUCT_CAMPGROUND, 170, 150);
    const int32_t post = row(2, STRUCT_TRADEPOST, 190, 150);
    // The local player's own keep must raise no fly, as the markers are for other players'
    // buildings.
    const int32_t own_keep = row(1, STRUCT_KEEP1, 210, 150);
    random_table.secondary_value = 1234;
    // The whole random table is copied, so the byte comparison further down catches any draw made
    // while showing a fly.
    const RandomTable random_before = random_table;
    const int32_t serial_before = players_saved_state.serial_counter;
    n.compute_state_checksums(1);
    const int32_t sum_before = n.reported_checksums[1];

    structure_table.show_structure_info_fly(keep, 0, 0, 0);
    structure_table.show_structure_info_fly(camp, 0, 0, 0);
    structure_table.show_structure_info_fly(post, 1, 25, 3);
    structure_table.show_structure_info_fly(own_keep, 0, 0, 0);
    structure_table.show_structure_info_fly(keep, 0, 0, 0);  // one of a kind at a time

    n.compute_state_checksums(1);
    EXPECT_EQ(n.reported_checksums[1], sum_before);
    EXPECT_EQ(std::memcmp(&random_table, &random_before, sizeof random_before), 0);
    EXPECT_EQ(players_saved_state.serial_counter, serial_before);
    struct Seen {
        int32_t type, owner, value;
    };
    std::vector<Seen> seen;
    for (int32_t r = 1; r < kFlyRows; ++r) {
        const Fly& f = fly_table.rows[size_t(r)];
        if (f.state == FLY_STATE_FREE) continue;
        // Info flies must stay in the reserved rows and carry serial 0, since taking a real serial
        // would advance the saved counter on this machine only.
        EXPECT_LT(r, kReservedFlyRows);
        EXPECT_EQ(f.serial, 0);
        seen.push_back({f.type, f.owner, f.marker_value});
    }
    // Five calls leave three flies: the own keep adds none, and the second call for the enemy keep
    // adds no second marker.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].type, FLY_MARKER_KEEP);
    EXPECT_EQ(seen[0].value, 345);
    EXPECT_EQ(seen[1].type, FLY_MARKER_CAMP);
    EXPECT_EQ(seen[1].value, 64);
    EXPECT_EQ(seen[2].type, FLY_MARKER_TRADE_2);
    EXPECT_EQ(seen[2].value, 25);
    for (const Seen& s : seen)
        EXPECT_EQ(s.owner, 2);
}

}  // namespace
