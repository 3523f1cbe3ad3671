// The generated maps as a player meets them: wherever a lord starts, his keep fits nearby.
#include <gtest/gtest.h>

#include "ai/castle_builder.h"
#include "app/win_main.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tools/datagen/maps.h"
#include "tools/harness/harness.h"
#include "world/world_map.h"

namespace {

// How far from the start position a keep's anchor may lie and still count as near: about a
// keep's own width, so the keep with its campground still borders the start.
constexpr int32_t kNear = 12;

// True when the site check accepts the keep with its anchor within kNear of (x, y).
bool keep_fits_near(int32_t player, int32_t x, int32_t y, int32_t build_kind) {
    const int32_t side = footprint_size_of_build_kind(build_kind);
    for (int32_t dy = -kNear; dy <= kNear; ++dy)
        for (int32_t dx = -kNear; dx <= kNear; ++dx) {
            world_map.placement_facing = 0;
            world_map.check_structure_site(player, x + dx, y + dy, build_kind, side);
            if (world_map.site_refused == 0) return true;
        }
    return false;
}

TEST(GeneratedMapStarts, EveryStartPositionHasRoomForEveryKeep) {
    for (const datagen::GeneratedMap& map : datagen::generated_maps()) {
        ASSERT_TRUE(harness::start_game(map.name));
        ASSERT_FALSE(map.starts.empty()) << map.name;
        int32_t player = 1;
        for (const datagen::StartPosition& s : map.starts) {
            for (const int32_t keep : {60, 61, 62})
                EXPECT_TRUE(keep_fits_near(player, s.x, s.y, keep))
                    << map.name << " start (" << s.x << ", " << s.y << ") keep " << keep;
            player = player % harness::kScriptPlayers + 1;
        }
        destroy_global_objects();
    }
}

// A lord's castle plan fits his start whole on every generated map, and his keep stands where
// the plan puts it, turned with it toward the centre: a keep the plan's spot refuses goes to the
// bare start unturned, away from the walls laid out about the spot.
TEST(GeneratedMapStarts, EveryLordsKeepStandsWhereHisWholeCastlePlanPutsIt) {
    for (const datagen::GeneratedMap& map : datagen::generated_maps()) {
        harness::StartOptions options;
        options.kind = harness::GameKind::setup;
        const int32_t starts = int32_t(map.starts.size());
        // A different lord on each start, and other lords on each map.
        for (int32_t p = 1; p <= starts; ++p)
            options.lords[size_t(p)] = (p * 3 + int32_t(map.name[0])) % kLayoutLords + 1;
        ASSERT_TRUE(harness::start_game(map.name, options));
        for (int32_t p = 1; p <= starts; ++p) {
            SCOPED_TRACE(std::string(map.name) + " slot " + std::to_string(p) + " lord " +
                         std::to_string(options.lords[size_t(p)]));
            const AiBuildPlan& plan = ai_saved_state.castle_plans[size_t(players[p].ai_plan_slot)];
            EXPECT_EQ(plan.fit_state, 2);
            const int32_t keep = players[p].key_structures[0].structure;
            ASSERT_GT(keep, 0);
            EXPECT_EQ(structure_table.facing(keep), plan.corner);
        }
        destroy_global_objects();
    }
}

}  // namespace
