/*
 * Puts the global tables the soldier tests share into a known state, and lets a test fill and read
 * them with short calls. SetUp runs first and installs the troop routines, teams, player slots and
 * sound stubs. The test body then places units, structures and ladders straight into those tables
 * and counts missiles and sounds from them. Because that state is global and outlives a test,
 * TearDown puts back the sound hooks and the siege AI before the base fixture cleans up.
 */
#include "tests/chimps/soldier_fixture.h"

#include "ai/siege_ai.h"
#include "behaviours/behaviour_table.h"
#include "behaviours/soldier_states.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_hooks.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

void SoldierTest::SetUp() {
    ChimpTest::SetUp();
    chimp_behaviour_table[CHIMP_ARCHER] = update_archer;
    chimp_behaviour_table[CHIMP_XBOWMAN] = update_xbowman;
    chimp_behaviour_table[CHIMP_SPEARMAN] = update_spearman;
    chimp_behaviour_table[CHIMP_PIKEMAN] = update_pikeman;
    chimp_behaviour_table[CHIMP_MACEMAN] = update_maceman;
    chimp_behaviour_table[CHIMP_SWORDSMAN] = update_swordsman;
    chimp_behaviour_table[CHIMP_KNIGHT] = update_knight;
    chimp_behaviour_table[CHIMP_LADDERMAN] = update_ladderman;
    chimp_behaviour_table[CHIMP_ENGINEER] = update_engineer;
    chimp_behaviour_table[CHIMP_TUNNELER] = update_tunneler;
    chimp_behaviour_table[CHIMP_MONK] = update_monk;
    chimp_behaviour_table[CHIMP_ARAB_ARCHER] = update_arab_archer;
    chimp_behaviour_table[CHIMP_SLINGER] = update_slinger;
    chimp_behaviour_table[CHIMP_GRENADIER] = update_grenadier;
    chimp_behaviour_table[CHIMP_HORSE_ARCHER] = update_horse_archer;
    chimp_behaviour_table[CHIMP_SLAVE] = update_slave;
    chimp_behaviour_table[CHIMP_ARAB_SWORDSMAN] = update_arab_swordsman;
    chimp_behaviour_table[CHIMP_ASSASSIN] = update_assassin;
    troop_warning_stamps = {};
    // Each player is alone in the team of his own number, so no two players are allied.
    players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    net_session.slot_player_ids[1] = 1;
    net_session.slot_player_ids[2] = 2;
    net_session.local_slot = 1;
    structure_table.construct();
    // Every sound is heard: the view's centre follows the sound, and each group of the effect
    // table plays one file of its own number.
    sound_hooks.view_centre = [](int32_t* x, int32_t* y) { *x = kX, *y = kY; };
    for (int32_t g = 1; g < kEffectGroupCount; ++g)
        fx_manager.groups[size_t(g)] = {g, 1, 1, 0};
}

void SoldierTest::TearDown() {
    sound_hooks = default_sound_hooks();
    // Tests write attack targets into the siege AI's sets, which would otherwise carry over into
    // the next test.
    siege_ai.reset();
    ChimpTest::TearDown();
}

int32_t SoldierTest::troop(int32_t type, int32_t x, int32_t y, int32_t player, int16_t step) {
    const int32_t row = place(type, x, y, player);
    Chimp& c = chimp_table[row];
    c.status = CHIMP_STATUS_ALIVE;
    c.ai_status = step;
    c.order_pending = 0;
    c.enemy_check_mask = 0;
    // Starts at the maximum, so a test that wants an enemy near must lower it after this call. The
    // unit is an eighth of a tile: 96 stands for 12 tiles.
    c.enemyD = int16_t(kMaxEnemyDistance);
    c.target_type = 3;
    return row;
}

int32_t SoldierTest::structure(int32_t owner, int32_t type, int32_t x, int32_t y, int32_t size,
                               int32_t hit_points) {
    const int32_t row = structure_table.create_structure(owner, x, y, 8, type, size, 0, 0);
    // Row 0 means no structure was made; the map layers are still untouched, and callers must
    // check for 0.
    if (row == 0) return 0;
    WorldMap& w = world_map;
    for (int32_t i = 0; i < size * size; ++i) {
        // Leaves the cell's offset from the corner in footprint_cell_x and footprint_cell_y, so it
        // must run before each tile lookup. Size 3 gives nine cells, i from 0 to 8.
        w.footprint_cell(i, size);
        const int32_t tile = map_rows.tile_index(x + w.footprint_cell_x, y + w.footprint_cell_y);
        w.structure_layer[size_t(tile)] = int16_t(row);
        w.logic_layer[size_t(tile)] |= LOGIC_STRUCTURE;
    }
    Structure& s = structure_table[row];
    s.state = STRUCT_STATE_FINISHED;
    s.hit_points = s.max_hit_points = int16_t(hit_points);
    return row;
}

int32_t SoldierTest::flies_in_flight() {
    int32_t n = 0;
    // Braziers share the table with missiles, so a lit one placed by a test must not count as a
    // shot.
    for (int32_t r = kReservedFlyRows; r < kFlyRows; ++r)
        n += fly_table.rows[size_t(r)].state != 0 && fly_table.rows[size_t(r)].type != FLY_BRAZIER;
    return n;
}

const Fly* SoldierTest::last_fly() {
    // Searches from the top down, so with several missiles up the result is the highest row, not
    // necessarily the newest shot. The pointer refers to the live row and changes with it.
    for (int32_t r = kFlyRows - 1; r >= kReservedFlyRows; --r) {
        const Fly& f = fly_table.rows[size_t(r)];
        if (f.state != 0 && f.type != FLY_BRAZIER) return &f;
    }
    return nullptr;
}

int32_t SoldierTest::sounds_of(int32_t group) {
    // A running total, so tests that loop over several cases compare it before and after.
    return fx_manager.play_slots[size_t(group)].requests;
}

void SoldierTest::stand_ladder(int32_t ladderman, int32_t x, int32_t y) {
    // Always link 1, so a second call replaces the first ladder.
    RegionLink& l = map_search.links[1];
    l = {};
    l.active = 1;
    l.kind = REGION_LINK_LADDER;
    l.chimp = ladderman;
    l.region_a = 999;
    // Read at the moment of the call; after the regions are relabelled the ladder must be stood
    // again.
    l.region_b = world_map.region_layer[size_t(map_rows.tile_index(x, y))];
    l.exit_x = x, l.exit_y = y;
    l.exit_tile = map_rows.tile_index(x, y);
}

void SoldierTest::make_player_2_computer() {
    // Must follow SetUp, which gives slot 2 a human's id.
    net_session.slot_player_ids[2] = kNoPlayerId;
}
