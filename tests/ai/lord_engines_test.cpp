// The engines a lord keeps at home: crews for his tower engines, engineers hired on request,
// and the stone throwers' cow shots.
#include <gtest/gtest.h>

#include "ai/ai_lords.h"
#include "ai/castle_builder.h"
#include "ai/lord_army.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/ai/lord_war_fixture.h"
#include "world/map_rows.h"

namespace {

class LordEnginesTest : public LordWarTest {
protected:
    void SetUp() override {
        LordWarTest::SetUp();
        seat(1, SK_WOLF, kMid, kMid);
        structure_table.construct();
        const int32_t guild = structure_table.create_structure(1, kMid + 8, kMid + 8, 8,
                                                               STRUCT_ENGINEERS_GUILD, 3, 0, 0);
        structure_table[guild].state = STRUCT_STATE_FINISHED;
        players[1].key_structures[9].structure = guild;
    }
};

// A mangonel on a tower lacks its crew: without free engineers the lord asks for one, and his
// next BUILD turn hires him when the gold allows.
TEST_F(LordEnginesTest, AMissingCrewRaisesTheRequestAndTheNextTurnHires) {
    PlayerRecord& r = players[1];
    r.ai_rich = 1;
    r.goods[GOODS_GOLD] = 100;
    const int32_t engine = place(CHIMP_MANGONEL, kMid + 3, kMid + 3, 1);
    r.ai_layout_positions[2 * 10] = map_rows.tile_index(kMid + 3, kMid + 3);
    r.ai_layout_positions[kLayoutKinds * 10 + 2] = 1;
    r.ai_tower_engines[0][0].engine = {engine, chimp_table[engine].serial};
    r.free_engineer_count = 0;
    ASSERT_GT(chimp_table.siege_engine_crew_missing(engine), 0);
    ai_lords.build_tower_engines(1);
    EXPECT_EQ(r.ai_engineer_wanted, 1);

    const int32_t peasant = place(CHIMP_PEASANT, kMid + 1, kMid + 1, 1);
    ai_lords.hire_engineer_on_request(1);
    EXPECT_EQ(r.ai_engineer_wanted, 0);
    EXPECT_EQ(chimp_table[peasant].new_type, CHIMP_ENGINEER);
    EXPECT_LT(r.goods[GOODS_GOLD], 100);
}

TEST_F(LordEnginesTest, EveryFewShotsThrowsACowWhileThereAreCows) {
    set_int(1, 141, 2);
    PlayerRecord& r = players[1];
    r.cow_shots = 1;
    const std::array<bool, 6> due = {false, false, true, false, false, true};
    for (size_t i = 0; i < due.size(); ++i)
        EXPECT_EQ(ai_engine_shot_due(1), due[i]) << i;
    r.cow_shots = 0;
    EXPECT_FALSE(ai_engine_shot_due(1)) << "no cows";
    r.cow_shots = 1;
    players[2].ai_lord = 0;
    EXPECT_FALSE(ai_engine_shot_due(2)) << "a human throws what he chooses";
    players.game_state.cow_shots_forbidden = 1;
    for (size_t i = 0; i < due.size(); ++i)
        EXPECT_FALSE(ai_engine_shot_due(1)) << "the set-up forbids the cows";
}

// Two engine builders put up the lord's next field tent beside his engineers' guild and go to
// work in it; the field catapults take aim at his target, and the next turns wait.
TEST_F(LordEnginesTest, TheBuildersPitchAFieldTentBesideTheGuild) {
    PlayerRecord& r = players[1];
    set_int(1, 123, 2);
    set_int(1, 115, 190);  // catapult tents
    r.goods[GOODS_GOLD] = 1000;
    r.ai_target_player = 3;
    ai_castle_builder.refresh_grid(1);
    const int32_t a = place(CHIMP_ENGINEER, kMid + 2, kMid, 1);
    const int32_t b = place(CHIMP_ENGINEER, kMid + 3, kMid, 1);
    const int32_t builders = group_in_slot(1, 165, {a, b});
    const int32_t field = place(CHIMP_CATAPULT, kMid - 4, kMid, 1);
    chimp_table[field].ai_role = LORD_GROUP_FIELD_ENGINE;
    ai_lords.build_field_engines(1);
    int32_t tent = 0;
    for (int32_t row = 1; row < kStructureRows; ++row)
        if (structure_table[row].type == STRUCT_CATAPULT) tent = row;
    ASSERT_NE(tent, 0);
    EXPECT_EQ(structure_table[tent].owner, 1);
    EXPECT_EQ(tribe_table.rows[size_t(builders)].task, 1040);
    EXPECT_EQ(chimp_table[field].ai_target_player, 3);
    EXPECT_EQ(r.ai_field_engine_countdown, 8);
    ai_lords.build_field_engines(1);
    EXPECT_EQ(r.ai_field_engine_countdown, 7);
}

}  // namespace
