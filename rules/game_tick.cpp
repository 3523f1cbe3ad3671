/*
 * Runs one game tick as a fixed sequence: network guards, turn advance, refreshers, simulation
 * gates, simulation. The work itself sits in game_tick_steps, whose lists are run from first to
 * last, so their order is part of the game's behaviour. A guard that fails ends the tick before
 * anything advances, while a closed gate stops only the simulation and leaves the refreshers done.
 * players.rotation_tick carries the news of a pending view rotation from advance_turn to the
 * gates.
 */
#include "rules/game_tick.h"

#include "ai/ai_lords.h"
#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/desync_check.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "ui/local_view.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {
int32_t no_placement_mode;
}

// These defaults let the tick run with no interface attached. The placement hook returns a
// reference, so it needs a variable that outlives the call, and it is set to 0 each time so that a
// value written through it does not last.
GameTickHooks game_tick_hooks = {[]() -> int32_t& { return no_placement_mode = 0; }, [] {}};
GameTickSteps game_tick_steps = default_game_tick_steps();

// clang-format off
GameTickSteps default_game_tick_steps() {
    // The entries touch the game's tables only when they are run, so the list can be built during
    // static initialisation whatever the order in which those globals are constructed.
    return {
        {"Players::update", [] { players.update(); }},
        {{
            {"WorldMap::apply_pending_rotation", [] { world_map.apply_pending_rotation(); }},
            {"WorldMap::tick_height_view_fade", [] { world_map.tick_height_view_fade(); }},
            {"WorldMap::tick_preview_animation", [] { world_map.tick_preview_animation(platform::clock_ms(), game_tick_hooks.placement_mode()); }},
            {"StructureTable::reapply_gate_pathing", [] { structure_table.reapply_gate_pathing(); }},
            {"MapSearch::relabel_regions", [] { map_search.relabel_regions(0); }},
            {"WorldMap::refresh_height_flags", [] { world_map.refresh_height_flags(); }},
            {"WorldMap::refresh_terrain_blends", [] { world_map.refresh_terrain_blends(); }},
            {"WorldMap::refresh_tile_graphics", [] { world_map.refresh_tile_graphics(); }},
            {"WorldMap::refresh_terrain_blend_blocks", [] { world_map.refresh_terrain_blend_blocks(); }},
            {"MapSearch::reset_changed_area", [] { map_search.reset_changed_area(0); }},
            {"StructureTable::charge_dig_costs", [] { structure_table.charge_dig_costs(); }},
            {"minimap_expire_pings", [] { game_tick_hooks.expire_minimap_pings(); }},
        }},
        {{
            {"Players::reset_tick_counters", [] { players.reset_tick_counters(); }},
            {"Players::clear_owned_structure_lists", [] { players.clear_owned_structure_lists(); }},
            {"VegTable::step_pulse_pattern", [] { veg_table.step_pulse_pattern(); }},
            // The cached region pairs hold for one tick only.
            {"MapSearch::clear_pair_cache", [] { map_search.pair_cache_valid = 0; }},
            {"MapSearch::update_region_links", [] { map_search.update_region_links(); }},
            {"StructureTable::tick", [] { structure_table.tick(); }},
            {"WorldMap::update_pitch_ditches", [] { world_map.update_pitch_ditches(); }},
            {"VegTable::update_veg", [] { veg_table.update_veg(); }},
            {"run_scenario_events", run_scenario_events},
            {"check_multiplayer_game_over", check_multiplayer_game_over},
            {"AiCastleBuilder::update_computer_players", [] { ai_castle_builder.update_computer_players(); }},
            {"SiegeAi::update_invasions", [] { siege_ai.update_invasions(); }},
            {"ChimpTable::update_chimps", [] { chimp_table.update_chimps(); }},
            {"FlyTable::update_flies", [] { fly_table.update_flies(); }},
            {"ChimpTable::repair_tile_chimp_lists", [] { chimp_table.repair_tile_chimp_lists(); }},
            {"Players::update_food", [] { players.update_food(); }},
            {"Players::update_statistics", [] { players.update_statistics(); }},
            {"TribeTable::prune_tribes", [] { tribe_table.prune_tribes(); }},
            {"TribeTable::update_tribes", [] { tribe_table.update_tribes(); }},
            {"TribeTable::spawn_starting_troops", [] { tribe_table.spawn_starting_troops(); }},
            {"TribeTable::spawn_deer_at_entry", [] { tribe_table.spawn_deer_at_entry(); }},
            {"WorldMap::tick_emitter_tiles", [] { world_map.tick_emitter_tiles(); }},
            {"WorldMap::tick_keep_clearing", [] { world_map.tick_keep_clearing(); }},
            {"PlacementUndo::tick", [] { placement_undo.tick(); }},
            {"TimedMarkers::expire", [] { timed_markers.expire(); }},
            {"Players::update_troop_limit", [] { players.update_troop_limit(); }},
        }},
    };
}
// clang-format on

namespace {

constexpr uint32_t kVoteAnswerMs = 11000;
constexpr int32_t kVoteNo = 2;

bool rotation_pending() {
    return world_map.pending_view_rotation < kNoPendingRotation;
}

// The network guards; false when the tick ends here.
bool pass_network_guards() {
    NetSession& ns = net_session;
    // A save freeze comes before the desync check, and either one holds back the whole tick,
    // refreshers and vote timeout included. Only the host looks for the end of the save.
    if (ns.save_freeze != 0) {
        if (ns.is_host) ns.check_save_done();
        return false;
    }
    if (ns.splinter_state != 0) {
        run_desync_step();
        return false;
    }
    if (ns.vote_state != 0 && platform::clock_ms() - ns.vote_time > kVoteAnswerMs) {
        // Answered once: the answer's own chore closes the vote only at its due turn.
        ns.vote_state = 0;
        issue_vote_answer(kVoteNo);
    }
    return true;
}

// The random cursors, the turn and the player update advance together, on a map view only and
// not while paused, except that a pending view rotation pushes one tick through a pause.
void advance_turn() {
    GameSession& session = game_session;
    // A pending rotation overrides game_paused but not a popup or another view. A negative
    // game_paused is not 0, so the tick after loading simulates without advancing the turn or the
    // random cursors, unless a rotation is pending.
    if (local_view.is_map_view() && (session.game_paused == 0 || rotation_pending()) &&
        !is_game_paused_by_popup()) {
        random_table.next_secondary();
        random_table.next_primary();
        ++session.turn;
        game_tick_steps.player_update.run();
    }
    // Noted before the refreshers run, because apply_pending_rotation is one of them and the gates
    // come only after it. It is set even if the turn did not advance.
    if (rotation_pending()) players.rotation_tick = 1;
}

// The pause, editor and view gates; false when the simulation does not run this tick.
bool pass_simulation_gates() {
    GameSession& session = game_session;
    // A rotation tick skips all the pause tests, so a negative game_paused also stays for a later
    // tick. The editor and view tests below still apply to it.
    if (!players.rotation_tick) {
        if (session.game_paused > 0) return false;
        // A popup is asked about only when game_paused is 0, so it does not hold back the tick
        // after loading: -1 passes both tests and becomes 0.
        if (session.game_paused == 0 && is_game_paused_by_popup()) return false;
        if (session.game_paused < 0) session.game_paused = 0;  // the one tick that follows loading
    }
    if (session.game_mode == GAME_MODE_MAP_EDITOR && session.editor_simulate) return false;
    return local_view.is_map_view();
}

}  // namespace

void run_game_tick() {
    // Cleared before the guards, so that a rotation noted in one tick cannot carry a later one
    // through a pause.
    players.rotation_tick = 0;
    if (!pass_network_guards()) return;
    advance_turn();
    // These run during a pause too, since the gates are asked only afterwards.
    for (const TickStep& step : game_tick_steps.refreshers)
        step.run();
    if (!pass_simulation_gates()) return;
    for (const TickStep& step : game_tick_steps.simulation)
        step.run();
}
