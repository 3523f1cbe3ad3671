// The farms script played in a whole game: the farms stand on the meadows with their fields, the
// wheat and hops farms take their first stage from their bare fields, and the farmers work them.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/game_session.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/harness/checked_in_script.h"
#include "tools/harness/harness.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

TEST(HarnessGame, FarmsTakeTheirFieldsAndLookAtThem) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("farms", harness::GameKind::setup, script));
    while (game_session.turn < 800)
        harness::run_turn(script);
    struct Case {
        int32_t x, y, owner, type, fields, stage;
    };
    for (const Case& c :
         {Case{138, 144, 1, STRUCT_WHEATFARM, 36, 3}, Case{147, 144, 1, STRUCT_HOPSFARM, 24, 3},
          Case{246, 248, 4, STRUCT_APPLEFARM, 8, 0}}) {
        SCOPED_TRACE(c.type);
        const int32_t row = world_map.structure_layer[size_t(map_rows.tile_index(c.x, c.y))];
        ASSERT_NE(row, 0);
        const Structure& s = structure_table[row];
        EXPECT_EQ(s.type, c.type);
        EXPECT_EQ(s.owner, c.owner);
        int32_t fields = 0;
        for (const int32_t tile : s.work_tiles)
            fields += tile > 0;
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(s.farm_stage, c.stage) << "bare fields are ploughed or planted first";
    }
    // The farms hire their farmers from the campground, who go out to their work: the wheat
    // farmer ploughs, the hops farmer plants, the apple farmer picks round a tree.
    struct Work {
        int32_t type, farmer;
        int16_t step;
        bool seen;
    };
    std::array<Work, 3> work = {{{STRUCT_WHEATFARM, CHIMP_FARMER_WHEAT, 4, false},
                                 {STRUCT_HOPSFARM, CHIMP_FARMER_HOPS, 4, false},
                                 {STRUCT_APPLEFARM, CHIMP_FARMER_APPLES, 8, false}}};
    while (game_session.turn < 2000) {
        harness::run_turn(script);
        for (Work& w : work) {
            const Structure& s = structure_table[row_of_type(w.type)];
            const Chimp& c = chimp_table[s.worker[0]];
            if (s.worker[0] != 0 && c.type == w.farmer && c.ai_status == w.step) w.seen = true;
        }
    }
    for (const Work& w : work)
        EXPECT_TRUE(w.seen) << w.type;
    destroy_global_objects();
}

}  // namespace
