// The troops hired for gold played tick by tick on a painted map with an enemy castle: an
// assassin climbs its wall by rope and slides down the far side, slaves set a wooden building
// burning, fire throwers light the ground and horse archers ride past shooting.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/support/scenario.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

namespace arab_troops_scenario_test {

namespace {

constexpr int32_t kBuildKeep = 61, kBuildWoodcutterHut = 51;
constexpr int32_t kWallY = kMiddle - 6;  // the enemy's wall runs along this row

class ArabTroopScenario : public ScenarioTest {
protected:
    // Player 2's castle: a closed ring of wall two tiles thick, with no gate, round a yard
    // north of the map's middle; its south side runs along kWallY.
    void lay_out_castle() {
        constexpr int32_t kWest = kMiddle - 12, kEast = kMiddle + 12, kNorth = kWallY - 17;
        map().fill(kWest, kWallY - 1, kEast, kWallY, '#');
        map().fill(kWest, kNorth, kEast, kNorth + 1, '#');
        map().fill(kWest, kNorth, kWest + 1, kWallY, '#');
        map().fill(kEast - 1, kNorth, kEast, kWallY, '#');
        for (int32_t x = kWest; x <= kEast; ++x) {
            for (int32_t y = kNorth; y <= kWallY; ++y) {
                const size_t t = size_t(map_rows.tile_index(x, y));
                if (world_map.logic_layer[t] & LOGIC_WALL)
                    world_map.owner_layer[t] = 1;  // player 2
            }
        }
        map().update_passability();
    }
    static bool on_wall(int32_t row) {
        const Chimp& c = chimp_table[row];
        return (world_map.logic_layer[size_t(c.tile_index)] & LOGIC_WALL) != 0;
    }
    // The states a unit goes through, each once in the order first seen in a run of ticks.
    static void note_state(std::vector<int16_t>& seen, int16_t s) {
        if (seen.empty() || seen.back() != s) seen.push_back(s);
    }
};

// An assassin sent across the wall throws his hook, climbs and walks on along the wall top;
// at its far side he fixes his rope, slides down and walks on below.
TEST_F(ArabTroopScenario, AnAssassinClimbsOverAWallByRope) {
    lay_out_castle();
    const int32_t a = chimp(1, CHIMP_ASSASSIN, kMiddle, kMiddle + 2);
    ChimpTable::direct_route_flag() = 1;
    ASSERT_TRUE(chimp_table.chimp_move_to(a, kMiddle, kWallY - 8, 0));
    Chimp& c = chimp_table[a];
    c.ai_status = AI_STATUS_WALK;
    std::vector<int16_t> up, down;
    bool crossed = false;
    const int32_t ticks = tick_until(
        [&] {
            const int16_t s = c.ai_status;
            const bool rope = s >= AI_STATUS_ROPE_FIRST && s <= AI_STATUS_ROPE_LAST;
            if (!crossed && (rope || on_wall(a) || !up.empty())) {
                note_state(up, s);
                if (s == 128) crossed = true;
            }
            if (crossed) note_state(down, s);
            if (s == AI_STATUS_WALK && !up.empty() && !crossed) {
                EXPECT_TRUE(on_wall(a));
            }
            return crossed && s == AI_STATUS_WALK && c.tile_y < kWallY - 1;
        },
        3000);
    ASSERT_GT(ticks, 0);
    EXPECT_EQ(std::vector<int16_t>(up.begin(), up.begin() + 3),
              (std::vector<int16_t>{126, 127, AI_STATUS_WALK}));
    EXPECT_EQ(std::vector<int16_t>(down.begin(), down.begin() + 3),
              (std::vector<int16_t>{128, 129, AI_STATUS_WALK}));
    EXPECT_FALSE(on_wall(a));
    EXPECT_EQ(c.on_rope, 0);
    EXPECT_EQ(c.rope_progress, 0);
    EXPECT_GT(sounds().count(227), 0) << "the hook caught";
    EXPECT_GT(sounds().count(229), 0) << "he landed";
}

// Two slaves sent at a wooden hut torch it: it burns, and they stop once it does.
TEST_F(ArabTroopScenario, SlavesSetAWoodenBuildingBurning) {
    const int32_t hut = build(2, kBuildWoodcutterHut, kMiddle + 4, kMiddle);
    ASSERT_NE(hut, 0);
    structure_table[hut].fire_guard = 0;  // long since built
    const std::vector<int32_t> slaves = {chimp(1, CHIMP_SLAVE, kMiddle - 6, kMiddle),
                                         chimp(1, CHIMP_SLAVE, kMiddle - 6, kMiddle + 2)};
    for (size_t i = 0; i < slaves.size(); ++i) {
        Chimp& c = chimp_table[slaves[i]];
        c.target_x = int16_t(kMiddle + 4);
        c.target_y = int16_t(kMiddle + int32_t(i));
        c.target_tile = map_rows.tile_index(c.target_x, c.target_y);
        ASSERT_TRUE(chimp_table.chimp_move_to(slaves[i], kMiddle + 3, c.target_y, 0));
        c.ai_status = AI_STATUS_WALK;
    }
    ASSERT_GT(tick_until([&] { return structure_table.is_burning(hut); }, 1500), 0);
    EXPECT_GT(sounds().count(232), 0) << "the torch";
    ASSERT_GT(tick_until(
                  [&] {
                      return std::none_of(slaves.begin(), slaves.end(), [](int32_t s) {
                          return chimp_table[s].ai_status == AI_STATUS_ATTACK_TILE;
                      });
                  },
                  400),
              0);
}

// Slaves ordered at an enemy hut as a tribe each take a place beside it, with a cell of the hut
// to torch, though the rings further out lie nearer to them, and set it burning.
TEST_F(ArabTroopScenario, SlavesOrderedAtAHutTorchIt) {
    const int32_t hut = build(2, kBuildWoodcutterHut, kMiddle + 4, kMiddle);
    ASSERT_NE(hut, 0);
    structure_table[hut].fire_guard = 0;
    const std::vector<int32_t> slaves = {chimp(1, CHIMP_SLAVE, kMiddle - 8, kMiddle),
                                         chimp(1, CHIMP_SLAVE, kMiddle - 8, kMiddle + 2)};
    const int32_t t = tribe_table.alloc_tribe(1);
    for (const int32_t s : slaves)
        tribe_table.add_chimp_to_tribe(s, t);
    tribe_table.order_tribe({t, TRIBE_ORDER_ATTACK_STRUCTURE, hut, structure_table[hut].serial, 0});
    for (const int32_t s : slaves) {
        const Chimp& c = chimp_table[s];
        ASSERT_GT(c.target_tile, 0) << s;
        EXPECT_EQ(world_map.structure_layer[size_t(c.target_tile)], hut) << s;
        EXPECT_EQ(c.ai_status, AI_STATUS_WALK) << s;
    }
    ASSERT_GT(tick_until([&] { return structure_table.is_burning(hut); }, 2000), 0);
    EXPECT_GT(sounds().count(232), 0) << "the torch";
}

// Fire throwers ordered at a point within their reach throw pots that set the ground alight.
TEST_F(ArabTroopScenario, FireThrowersPotsLightTheGround) {
    const int32_t g = chimp(1, CHIMP_GRENADIER, kMiddle, kMiddle);
    Chimp& c = chimp_table[g];
    c.target_type = 5;
    c.shot_target = -2;
    c.aim_x = int16_t((kMiddle + 8) * 8 + 4), c.aim_y = int16_t(kMiddle * 8 + 4);
    c.aim_z = int16_t(world_map.height_layer[size_t(map_rows.tile_index(kMiddle + 8, kMiddle))]);
    c.ai_status = 4;
    const auto fires = [] {
        int32_t n = 0;
        for (int32_t y = kMiddle - 3; y <= kMiddle + 3; ++y)
            for (int32_t x = kMiddle + 5; x <= kMiddle + 11; ++x)
                n += fly_table.find_fire_on_tile(map_rows.tile_index(x, y)) != 0;
        return n;
    };
    ASSERT_GT(tick_until([&] { return fires() > 0; }, 600), 0);
    EXPECT_GT(sounds().count(237), 0) << "the throw";
}

// Horse archers riding past an enemy band shoot at it from the saddle without stopping.
TEST_F(ArabTroopScenario, HorseArchersRidePastShooting) {
    const std::vector<int32_t> band = {chimp(2, CHIMP_SPEARMAN, kMiddle, kMiddle + 14, 1),
                                       chimp(2, CHIMP_SPEARMAN, kMiddle + 2, kMiddle + 14, 1)};
    std::vector<int32_t> riders;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t h = chimp(1, CHIMP_HORSE_ARCHER, kMiddle - 30, kMiddle + 2 * i);
        ASSERT_TRUE(chimp_table.chimp_move_to(h, kMiddle + 30, kMiddle + 2 * i, 0));
        chimp_table[h].ai_status = AI_STATUS_WALK;
        riders.push_back(h);
    }
    std::vector<int32_t> arrows;
    bool stopped = false;
    tick_until(
        [&] {
            for (int32_t r = kReservedFlyRows; r < kFlyRows; ++r) {
                const Fly& f = fly_table.rows[size_t(r)];
                if (f.state != 0 && f.type == FLY_ARROW && f.owner == 1 &&
                    std::find(arrows.begin(), arrows.end(), r) == arrows.end()) {
                    arrows.push_back(r);
                }
            }
            for (const int32_t h : riders) {
                const Chimp& c = chimp_table[h];
                if (c.ai_status != AI_STATUS_WALK && c.tile_x < kMiddle + 20) stopped = true;
            }
            return std::all_of(riders.begin(), riders.end(),
                               [](int32_t h) { return chimp_table[h].tile_x >= kMiddle + 20; });
        },
        1500);
    EXPECT_GT(arrows.size(), 1u);
    EXPECT_FALSE(stopped);
    EXPECT_GT(sounds().count(5), 0);
}

}  // namespace

}  // namespace arab_troops_scenario_test
