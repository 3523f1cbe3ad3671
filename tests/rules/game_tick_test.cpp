/*
 * Checks which steps a game tick runs, in what order, and when it moves the turn and the random
 * cursors. The fixture puts recorders in place of the steps in game_tick_steps; run_game_tick
 * calls them and they write the steps' names into one shared log. A test sets the view, game mode,
 * pause or network state, runs ticks and compares the log with name lists joined in the expected
 * order. The log grows from tick to tick, so it is cleared wherever a case must be read on its
 * own.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

namespace game_tick_test {

namespace {

using Names = std::vector<std::string>;
Names calls;
// The default steps, kept aside because the recorders overwrite the live table; a recorder looks
// up its step's name here when it is called.
GameTickSteps real_steps;

// The recorders stand in for the steps, so that only the tick itself moves the turn and the
// random cursors; the rotation step still runs, since whether a rotation is pending gates the
// next tick.
template <size_t I>
void record_refresher() {
    calls.push_back(real_steps.refreshers[I].name);
    // Index 0 has to be the rotation, as in kRefreshers. With another step in front, the rotation
    // would stay pending and a paused game would go on running full ticks.
    if constexpr (I == 0) real_steps.refreshers[I].run();
}
template <size_t I>
void record_simulation() {
    calls.push_back(real_steps.simulation[I].name);
}
// The two index packs expand to one assignment per step, so a step added to either table gets its
// recorder without a change here.
template <size_t... R, size_t... S>
void install_recorders(std::index_sequence<R...>, std::index_sequence<S...>) {
    real_steps = default_game_tick_steps();
    calls.clear();
    game_tick_steps.player_update.run = [] { calls.push_back("Players::update"); };
    ((game_tick_steps.refreshers[R].run = record_refresher<R>), ...);
    ((game_tick_steps.simulation[S].run = record_simulation<S>), ...);
}

// These run even while the game is paused or the front end is shown. The order is compared
// exactly, so a step added or moved in the default table must be changed here too.
const Names kRefreshers = {
    "WorldMap::apply_pending_rotation",
    "WorldMap::tick_height_view_fade",
    "WorldMap::tick_preview_animation",
    "StructureTable::reapply_gate_pathing",
    "MapSearch::relabel_regions",
    "WorldMap::refresh_height_flags",
    "WorldMap::refresh_terrain_blends",
    "WorldMap::refresh_tile_graphics",
    "WorldMap::refresh_terrain_blend_blocks",
    "MapSearch::reset_changed_area",
    "StructureTable::charge_dig_costs",
    "minimap_expire_pings",
};

const Names kSimulation = {
    "Players::reset_tick_counters",
    "Players::clear_owned_structure_lists",
    "VegTable::step_pulse_pattern",
    "MapSearch::clear_pair_cache",
    "MapSearch::update_region_links",
    "StructureTable::tick",
    "WorldMap::update_pitch_ditches",
    "VegTable::update_veg",
    "run_scenario_events",
    "check_multiplayer_game_over",
    "AiCastleBuilder::update_computer_players",
    "SiegeAi::update_invasions",
    "ChimpTable::update_chimps",
    "FlyTable::update_flies",
    "ChimpTable::repair_tile_chimp_lists",
    "Players::update_food",
    "Players::update_statistics",
    "TribeTable::prune_tribes",
    "TribeTable::update_tribes",
    "TribeTable::spawn_starting_troops",
    "TribeTable::spawn_deer_at_entry",
    "WorldMap::tick_emitter_tiles",
    "WorldMap::tick_keep_clearing",
    "PlacementUndo::tick",
    "TimedMarkers::expire",
    "Players::update_troop_limit",
};

// Takes pointers because an initializer list cannot hold references; the names are copied in the
// order of the arguments.
Names joined(std::initializer_list<const Names*> parts) {
    Names all;
    for (const Names* p : parts)
        all.insert(all.end(), p->begin(), p->end());
    return all;
}

const Names kPlayerUpdate = {"Players::update"};
const Names kNothing = {};

class GameTickTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        world_map.reset_world();
        install_recorders(std::make_index_sequence<kTickRefresherCount>(),
                          std::make_index_sequence<kTickSimulationCount>());
        screen_manager.current_view = VIEW_GAME;
        game_session.game_mode = GAME_MODE_MAP_PLAY;
    }
};

struct TickCase {
    const char* what;
    int32_t view;
    int32_t game_mode;
    int32_t paused;
    // By the cases below, 1 holds the simulation back in the editor and 0 lets it run.
    int32_t editor_simulate;
    int32_t pending_rotation;
    Names expected;
    bool advances;  // random cursors and turn
    // Differs from paused just where that is -1, the state after loading: one tick turns it to 0,
    // in the front end as well.
    int32_t paused_after;
};

}  // namespace

// In these cases Players::update runs exactly when the turn and the cursors advance, while the
// simulation has a gate of its own. The tick after loading simulates without advancing; the paused
// editor advances without simulating.
TEST_F(GameTickTest, StepsRunInTheirOrderBehindTheirGates) {
    const Names full = joined({&kPlayerUpdate, &kRefreshers, &kSimulation});
    const Names refreshers_and_simulation = joined({&kRefreshers, &kSimulation});
    const Names update_and_refreshers = joined({&kPlayerUpdate, &kRefreshers});
    const TickCase cases[] = {
        {"running", VIEW_GAME, GAME_MODE_MAP_PLAY, 0, 0, kNoPendingRotation, full, true, 0},
        {"object panel view", VIEW_GAME_OBJECT_PANEL, GAME_MODE_MAP_PLAY, 0, 0, kNoPendingRotation,
         full, true, 0},
        {"paused", VIEW_GAME, GAME_MODE_MAP_PLAY, 1, 0, kNoPendingRotation, kRefreshers, false, 1},
        {"paused with a rotation pending", VIEW_GAME, GAME_MODE_MAP_PLAY, 1, 0, 2, full, true, 1},
        {"after loading", VIEW_GAME, GAME_MODE_MAP_PLAY, -1, 0, kNoPendingRotation,
         refreshers_and_simulation, false, 0},
        {"editor paused", VIEW_MAP_EDITOR, GAME_MODE_MAP_EDITOR, 0, 1, kNoPendingRotation,
         update_and_refreshers, true, 0},
        {"editor running", VIEW_MAP_EDITOR, GAME_MODE_MAP_EDITOR, 0, 0, kNoPendingRotation, full,
         true, 0},
        {"front end", VIEW_MAIN_MENU, GAME_MODE_MAP_PLAY, 0, 0, kNoPendingRotation, kRefreshers,
         false, 0},
        {"front end after loading", VIEW_MAIN_MENU, GAME_MODE_MAP_PLAY, -1, 0, kNoPendingRotation,
         kRefreshers, false, 0},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        // Every input is set anew, since the state left by one case carries over into the next.
        screen_manager.current_view = c.view;
        game_session.game_mode = c.game_mode;
        game_session.game_paused = c.paused;
        game_session.editor_simulate = c.editor_simulate;
        world_map.pending_view_rotation = c.pending_rotation;
        // The turn and the cursors are not reset between cases, so they are judged by their change
        // over this one tick.
        const int32_t turn = game_session.turn;
        const int32_t primary = random_table.primary_cursor;
        const int32_t secondary = random_table.secondary_cursor;

        run_game_tick();

        EXPECT_EQ(calls, c.expected);
        EXPECT_EQ(game_session.turn, turn + (c.advances ? 1 : 0));
        EXPECT_EQ(random_table.primary_cursor != primary, c.advances);
        EXPECT_EQ(random_table.secondary_cursor != secondary, c.advances);
        EXPECT_EQ(game_session.game_paused, c.paused_after);
        EXPECT_EQ(world_map.pending_view_rotation, kNoPendingRotation);
    }
}

// The first tick runs in full and its rotation step uses up the request, so the next two run the
// refreshers alone. The simulation still follows in that first tick although the rotation is
// already applied, so its gate has to be decided before the refreshers run.
TEST_F(GameTickTest, ARotationWhilePausedAdvancesExactlyOneTick) {
    game_session.game_paused = 1;
    world_map.pending_view_rotation = 4;
    const int32_t turn = game_session.turn;
    for (int i = 0; i < 3; ++i)
        run_game_tick();
    EXPECT_EQ(game_session.turn, turn + 1);
    EXPECT_EQ(calls,
              joined({&kPlayerUpdate, &kRefreshers, &kSimulation, &kRefreshers, &kRefreshers}));
}

// This gate is stricter than the pause: the refreshers stay out as well. Any of the splinter
// states tried, 1, 2 or 10, is enough without a save freeze.
TEST_F(GameTickTest, ASaveFreezeOrADesyncCheckStopsTheWholeTick) {
    struct Case {
        const char* what;
        int32_t save_freeze;
        int32_t splinter_state;
    };
    for (const Case& c : {Case{"save freeze", 1, 0}, Case{"desync check", 0, 10},
                          Case{"resync", 0, 2}, Case{"both", 1, 1}}) {
        SCOPED_TRACE(c.what);
        calls.clear();
        net_session.save_freeze = c.save_freeze;
        net_session.splinter_state = c.splinter_state;
        const int32_t turn = game_session.turn;
        run_game_tick();
        EXPECT_EQ(calls, kNothing);
        EXPECT_EQ(game_session.turn, turn);
    }
}

TEST_F(GameTickTest, TheTroopLimitIsRecomputedAtTheEndOfEveryFullTick) {
    // The recorder for the troop limit would just log its name, so the real steps are put back;
    // the limit starts at 0 to show that the tick has set it.
    game_tick_steps = default_game_tick_steps();
    players.game_state.troop_limit = 0;
    run_game_tick();
    EXPECT_EQ(players.game_state.troop_limit, 10000);
}

}  // namespace game_tick_test
