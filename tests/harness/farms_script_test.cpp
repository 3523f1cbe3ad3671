// The farms script played in a whole game: the farms stand on the meadows with their fields, and
// the wheat and hops farms take their first stage from their bare fields.
#include <gtest/gtest.h>

#include <vector>

#include "app/win_main.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/harness/checked_in_script.h"
#include "tools/harness/harness.h"
#include "ui/screen_manager.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

TEST(HarnessGame, FarmsTakeTheirFieldsAndLookAtThem) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("farms", harness::GameKind::setup, script));
    while (screen_manager.turn < 800)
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
    destroy_global_objects();
}

}  // namespace
