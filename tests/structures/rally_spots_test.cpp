// Where idle troops, engineers, tunnellers and monks stand: round their gathering points, on
// their parade grounds, or at a computer lord's keep.
#include <gtest/gtest.h>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"

namespace {

constexpr int32_t kAsker = 30;
constexpr int32_t kOther = 31;
constexpr TilePoint16 kPoint = {200, 200};

class RallySpotsTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        // One region over everything the tests use; the walker stands in it.
        for (int32_t y = 140; y < 260; ++y)
            for (int32_t x = 140; x < 260; ++x)
                set_region(x, y, 1);
        Chimp& c = chimp_table[kAsker];
        c.player = 1;
        c.type = CHIMP_ARCHER;
        c.tile_x = 240, c.tile_y = 240;
        c.sub_step = 8;
    }
    static void set_region(int32_t x, int32_t y, int32_t region) {
        world_map.region_layer[size_t(map_rows.tile_index(x, y))] = int16_t(region);
    }
    static void stand(int32_t chimp, int32_t x, int32_t y) {
        world_map.chimp_head_layer[size_t(map_rows.tile_index(x, y))] = int16_t(chimp);
    }
    static TilePoint16 result() {
        return {int16_t(structure_table.result_x), int16_t(structure_table.result_y)};
    }
    int32_t finished(int32_t owner, int32_t type, int32_t x, int32_t y) {
        const int32_t r = place(owner, type, x, y, 5);
        structure_table[r].state = STRUCT_STATE_FINISHED;
        return r;
    }
    // A barracks of the type with its three grounds at (150, 150), (160, 150), (170, 150) for
    // types 56, 57, 58, and its key slot set.
    void barracks_with_grounds(int32_t type, int32_t key_slot) {
        const int32_t barracks = finished(1, type, 150, 140);
        players[1].key_structures[size_t(key_slot)].structure = barracks;
        const int32_t grounds[] = {STRUCT_PARADEGROUND_MISS, STRUCT_PARADEGROUND_LGT,
                                   STRUCT_PARADEGROUND_HVY};
        for (int32_t i = 0; i < 3; ++i)
            structure_table[finished(1, grounds[i], 150 + 10 * i, 150)].linked_structure =
                int16_t(barracks);
    }
};

bool operator==(TilePoint16 a, TilePoint16 b) {
    return a.x == b.x && a.y == b.y;
}

TEST_F(RallySpotsTest, TheSpiralFromTheGroupsCount) {
    players[1].group_points[2] = kPoint;
    stand(kOther, 201, 200);
    set_region(199, 201, 7);  // cut off
    struct Case {
        int32_t fill;
        int32_t moves;
        TilePoint16 spot;
    };
    // clang-format off
    const Case cases[] = {
        {0, 1, {200, 200}},
        {1, 1, {199, 200}},  // entry 1 is taken
        {7, 1, {202, 201}},  // entry 7 is unreachable
        {48, 1, {203, 203}}, // the last entry
        {49, 0, {0, 0}},     // a 50th member finds no place
        {-3, 0, {0, 0}},     // a count from a save
    };
    // clang-format on
    for (const Case& c : cases) {
        players[1].group_fill[2] = c.fill;
        structure_table.result_x = structure_table.result_y = 0;
        EXPECT_EQ(structure_table.find_rally_spot(1, 2, kAsker), c.moves) << c.fill;
        if (c.moves) {
            EXPECT_TRUE(result() == c.spot) << c.fill;
        }
    }
    // Between two tiles the asker takes a taken tile as free.
    players[1].group_fill[2] = 1;
    chimp_table[kAsker].sub_step = 3;
    EXPECT_EQ(structure_table.find_rally_spot(1, 2, kAsker), 1);
    EXPECT_TRUE(result() == (TilePoint16{201, 200}));
}

// A point at the diamond's top corner: the spots off the map, rows above the first among them,
// are passed over and the spiral goes on to the next row.
TEST_F(RallySpotsTest, SpotsOffTheDiamondArePassedOver) {
    players[1].group_points[2] = {199, 0};
    for (const TilePoint16 t : {TilePoint16{199, 0}, {200, 0}, {199, 1}, {200, 1}})
        set_region(t.x, t.y, 1);
    stand(kOther, 199, 0);
    stand(kOther + 1, 200, 0);
    players[1].group_fill[2] = 0;
    EXPECT_EQ(structure_table.find_rally_spot(1, 2, kAsker), 1);
    EXPECT_TRUE(result() == (TilePoint16{199, 1}));
}

TEST_F(RallySpotsTest, AMemberOnItsOwnSpotStays) {
    players[1].group_points[0] = kPoint;
    stand(kAsker, 200, 200);
    chimp_table[kAsker].tile_x = 200, chimp_table[kAsker].tile_y = 200;
    EXPECT_EQ(structure_table.find_rally_spot(1, 0, kAsker), 0);
    EXPECT_TRUE(result() == kPoint);
}

// Each group of a pair stands round its own point. The pair shares the leader's counter: the
// follower counts from the shift, the leader from its count less the shift.
TEST_F(RallySpotsTest, EachGroupOfAPairStandsRoundItsOwnPoint) {
    PlayerRecord& r = players[1];
    r.group_points[5] = kPoint;
    r.group_points[6] = {150, 150};
    r.group_fill[5] = 3;
    r.group_fill[6] = 1;
    r.group_points2[3] = {220, 220};
    r.group_points2[6] = {150, 150};
    r.group_fill[13] = 5;
    r.group_fill[16] = 4;
    r.group_points2[0] = {180, 180};
    r.group_fill[10] = 2;
    struct Case {
        bool second;
        int32_t group;
        TilePoint16 spot;
    };
    const Case cases[] = {
        {false, 5, {199, 200}},  // entry 2
        {false, 6, {151, 150}},  // entry 1
        {true, 13, {221, 220}},  // entry 1
        {true, 16, {148, 150}},  // entry 4
        {true, 10, {179, 180}},  // entry 2
    };
    for (const Case& c : cases) {
        StructureTable& t = structure_table;
        const int32_t moves = c.second ? t.find_rally_spot_group2(1, c.group, kAsker)
                                       : t.find_rally_spot(1, c.group, kAsker);
        EXPECT_EQ(moves, 1) << c.group;
        EXPECT_TRUE(result() == c.spot) << c.group;
    }
    EXPECT_EQ(structure_table.find_rally_spot_group2(1, 9, kAsker), 0);
    EXPECT_EQ(structure_table.find_rally_spot_group2(1, 17, kAsker), 0);
    EXPECT_EQ(structure_table.find_rally_spot(1, 7, kAsker), 0);
}

// With only one of the pair's points set, the other group takes the formation's places, still
// split by the shift; without barracks it has nowhere to go.
TEST_F(RallySpotsTest, TheGroupOfAPairWithoutAPointTakesItsShareOfTheFormation) {
    PlayerRecord& r = players[1];
    r.group_fill[5] = 3;
    r.group_fill[6] = 1;
    r.group_points[5] = kPoint;
    EXPECT_EQ(structure_table.find_rally_spot(1, 6, kAsker), 0) << "no barracks";
    barracks_with_grounds(STRUCT_BARRACKS2, 5);
    structure_table.link_parade_grounds_barracks2(1);
    const TilePoint16* knights = r.parade_places.data() + 5 * 72;
    EXPECT_EQ(structure_table.find_rally_spot(1, 6, kAsker), 1);
    EXPECT_TRUE(result() == knights[1]) << "from the shift";
    r.group_points[5] = {};
    r.group_points[6] = kPoint;
    EXPECT_EQ(structure_table.find_rally_spot(1, 5, kAsker), 1);
    EXPECT_TRUE(result() == knights[2]) << "from the count less the shift";
    // Neither point set: both count from the shared counter.
    r.group_points[6] = {};
    EXPECT_EQ(structure_table.find_rally_spot(1, 6, kAsker), 1);
    EXPECT_TRUE(result() == knights[3]);
}

TEST_F(RallySpotsTest, WithoutAPointTroopsTakeTheirFormationsPlaces) {
    EXPECT_EQ(structure_table.find_rally_spot(1, 0, kAsker), 0) << "no barracks";
    barracks_with_grounds(STRUCT_BARRACKS2, 5);
    structure_table.link_parade_grounds_barracks2(1);
    struct Case {
        int32_t group, fill;
        int32_t moves;
        TilePoint16 spot;
    };
    // Formation 0 walks grounds 57, 58, 56 from their back rows; formation 1 grounds 57, 58, 57
    // from the front; the knights share formation 5 (57, 56, 56 from the front).
    // clang-format off
    const Case cases[] = {
        {0, 0, 1, {160, 154}},
        {0, 23, 1, {164, 150}},
        {0, 24, 1, {170, 154}},
        {1, 0, 1, {160, 150}},
        {1, 71, 1, {164, 154}},
        {6, 25, 1, {151, 150}},
        {0, 72, 0, {0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const int32_t b = c.group == 6 ? 5 : c.group;
        players[1].group_fill[size_t(b)] = c.fill;
        EXPECT_EQ(structure_table.find_rally_spot(1, c.group, kAsker), c.moves)
            << c.group << " " << c.fill;
        if (c.moves) {
            EXPECT_TRUE(result() == c.spot) << c.group << " " << c.fill;
        }
    }
}

TEST_F(RallySpotsTest, TheSecondSetStandsOnTheFirstBarracksGrounds) {
    barracks_with_grounds(STRUCT_BARRACKS, 11);
    structure_table.link_parade_grounds_barracks(1);
    players[1].group_fill[13] = 0;
    // Formation 3 walks grounds 58, 56, 58 from the front.
    EXPECT_EQ(structure_table.find_rally_spot_group2(1, 16, kAsker), 1);
    EXPECT_TRUE(result() == (TilePoint16{170, 150}));
}

TEST_F(RallySpotsTest, PlacesOffTheMapOrTakenAreSkipped) {
    PlayerRecord& r = players[1];
    r.key_structures[5].structure = finished(1, STRUCT_BARRACKS2, 150, 140);
    r.parade_place_count = 72;
    r.parade_places[0] = {0, 0};      // off the diamond
    r.parade_places[1] = {400, 200};  // off the map
    r.parade_places[2] = {-1, 200};
    r.parade_places[3] = {180, 180};
    r.parade_places[4] = {181, 180};
    stand(kOther, 180, 180);
    EXPECT_EQ(structure_table.find_rally_spot(1, 0, kAsker), 1);
    EXPECT_TRUE(result() == (TilePoint16{181, 180}));
}

TEST_F(RallySpotsTest, AComputerSlotsTroopsGoToTheKeep) {
    net_session.net_mode = NET_MODE_NETWORK;
    net_session.slot_player_ids[1] = kNoPlayerId;
    net_session.computer_slots[1] = 1;
    players[1].group_points[0] = kPoint;
    EXPECT_EQ(structure_table.find_rally_spot(1, 0, kAsker), 0) << "no keep";
    const int32_t keep = finished(1, STRUCT_KEEP1, 150, 150);
    structure_table[keep].rally_x = 155;
    structure_table[keep].rally_y = 157;
    players[1].key_structures[kKeepSlot].structure = keep;
    EXPECT_EQ(structure_table.find_rally_spot_group2(1, 12, kAsker), 1);
    EXPECT_TRUE(result() == (TilePoint16{155, 157}));
    // A unit that holds a group goes to its point.
    chimp_table[kAsker].ai_role = 2;
    EXPECT_EQ(structure_table.find_rally_spot(1, 0, kAsker), 1);
    EXPECT_TRUE(result() == kPoint);
}

TEST_F(RallySpotsTest, GuildKindsLaddermenBackwardEngineersForwardMonksSpiralOnly) {
    PlayerRecord& r = players[1];
    r.engineer_place_count = r.tunneller_place_count = 25;
    for (int16_t i = 0; i < 25; ++i) {
        r.engineer_places[size_t(i)] = {int16_t(150 + i % 5), int16_t(150 + i / 5)};
        r.tunneller_places[size_t(i)] = {int16_t(170 + i % 5), int16_t(150 + i / 5)};
    }
    r.climber_tally = 5;  // laddermen and engineers
    r.ladderman_gather_count = 2;
    r.tunneller_tally = 4;
    r.monk_gather_count = 1;
    Chimp& c = chimp_table[kAsker];
    struct Case {
        int32_t type;
        TilePoint16 spot;
    };
    const Case places[] = {
        {CHIMP_LADDERMAN, {152, 154}},  // place 22
        {CHIMP_ENGINEER, {153, 150}},   // place 3
        {CHIMP_TUNNELER, {174, 150}},   // place 4
    };
    auto ask = [&](int32_t type) {
        c.type = int16_t(type);
        if (type == CHIMP_TUNNELER) return structure_table.find_tunneler_rally_spot(1, kAsker);
        if (type == CHIMP_MONK) return structure_table.find_monk_rally_spot(1, kAsker);
        return structure_table.find_engineer_rally_spot(1, kAsker);
    };
    for (const Case& k : places) {
        EXPECT_EQ(ask(k.type), 1) << k.type;
        EXPECT_TRUE(result() == k.spot) << k.type;
    }
    EXPECT_EQ(ask(CHIMP_MONK), 0) << "monks have no places";

    r.engineer_point = {210, 210};
    r.tunneller_point = {220, 220};
    r.monk_point = kPoint;
    const Case points[] = {
        {CHIMP_LADDERMAN, {209, 210}},  // entry 2
        {CHIMP_ENGINEER, {212, 210}},   // entry 3
        {CHIMP_TUNNELER, {218, 220}},   // entry 4
        {CHIMP_MONK, {201, 200}},       // entry 1
    };
    for (const Case& k : points) {
        EXPECT_EQ(ask(k.type), 1) << k.type;
        EXPECT_TRUE(result() == k.spot) << k.type;
    }
    r.ladderman_gather_count = 30;  // more laddermen than places
    r.engineer_point = {0, 0};
    EXPECT_EQ(ask(CHIMP_LADDERMAN), 0);
}

TEST_F(RallySpotsTest, FixedWorkTilesAreTheGroundsCellsRowByRow) {
    const int32_t ground = finished(1, STRUCT_PARADEGROUND_OIL, 150, 150);
    Structure& s = structure_table[ground];
    s.size = 4;
    s.work_tiles.fill(-7);
    structure_table.set_fixed_work_tiles(ground);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(s.work_tiles[size_t(i)], map_rows.tile_index(150 + i % 4, 150 + i / 4)) << i;
    EXPECT_EQ(s.work_tiles[16], -7);

    // At the top corner of the diamond only the cells on the map are written.
    const int32_t x = row_first_x(0) - 1;
    s.tile_x = int16_t(x), s.tile_y = 0;
    s.work_tiles.fill(-7);
    structure_table.set_fixed_work_tiles(ground);
    int32_t written = 0;
    for (int32_t i = 0; i < 16; ++i) {
        const bool on = is_on_diamond(x + i % 4, i / 4);
        EXPECT_EQ(s.work_tiles[size_t(i)] != -7, on) << i;
        written += on;
    }
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 16);
}

}  // namespace
