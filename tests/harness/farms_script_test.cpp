// The farms script played in a whole game: the farms stand on the meadows with their fields, and
// the wheat and hops farms take their first stage from their bare fields.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tools/harness/harness.h"
#include "ui/screen_manager.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

TEST(HarnessGame, FarmsTakeTheirFieldsAndLookAtThem) {
    std::ifstream file(OMBREVIA_SOURCE_DIR "/tests/harness/farms.chores");
    std::stringstream text;
    text << file.rdbuf();
    std::vector<harness::ScriptLine> script;
    std::string error;
    ASSERT_TRUE(harness::parse_script(text.str(), script, error)) << error;
    harness::StartOptions options;
    options.kind = harness::GameKind::setup;
    ASSERT_TRUE(harness::start_game("Riverlands", options));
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
