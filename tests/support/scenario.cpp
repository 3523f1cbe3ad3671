/*
 * Runs a small game under a test's control. SetUp lays a plain map and readies the tables, the
 * placing helpers add structures, chimps and trees and return their row numbers, and tick then
 * plays the real game tick. After each tick the sound requests are drained into the recorder under
 * the turn number. The helpers work on global game state, so they are of use only between SetUp
 * and TearDown.
 */
#include "tests/support/scenario.h"

#include <algorithm>

#include "chimps/chimp_table.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_hooks.h"
#include "net/net_session.h"
#include "net/state_checksums.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/player_update.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/screen_manager.h"
#include "world/map_rows.h"
#include "world/veg_record.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {
constexpr int32_t kMapSize = 160;
constexpr int32_t kFinished = 15;  // the placement's build stage of a finished structure
constexpr int32_t kGrownTree = 3;
constexpr uint32_t kTickMs = 25;  // a logic tick at the default game speed
}  // namespace

void SoundRecorder::start() {
    played_.clear();
    // Group 0 is left out here and in collect, so requests for it are never recorded.
    for (int32_t g = 1; g < kEffectGroupCount; ++g) {
        FxGroup& group = fx_manager.groups[size_t(g)];
        group.first_file = g;
        group.loaded = 1;
        group.next_variant = 0;
    }
    sound_hooks.view_centre = [](int32_t* x, int32_t* y) {
        *x = kMiddle;
        *y = kMiddle;
    };
    sound_hooks.view_rotation = [] { return 0; };
}

void SoundRecorder::collect(int32_t turn) {
    for (int32_t g = 1; g < kEffectGroupCount; ++g) {
        FxPlaySlot& slot = fx_manager.play_slots[size_t(g)];
        // Each request becomes its own entry and the slot ends at 0, so nothing is counted twice
        // on the next tick. Within one turn the entries stand in group order.
        for (; slot.requests > 0; --slot.requests)
            played_.push_back({turn, g});
    }
}

int32_t SoundRecorder::count(int32_t group) const {
    return int32_t(std::count_if(played_.begin(), played_.end(),
                                 [&](const PlayedSound& p) { return p.group == group; }));
}

std::vector<int32_t> SoundRecorder::turns_of(int32_t group) const {
    std::vector<int32_t> turns;
    for (const PlayedSound& p : played_)
        if (p.group == group) turns.push_back(p.turn);
    return turns;
}

void ScenarioTest::SetUp() {
    GameTest::SetUp();
    // The painter is created here and not as a plain member because its constructor resets the
    // world, which must come after the base class has rebuilt the global objects.
    map_ = new MapPainter(kMapSize);
    map_->update_passability();
    structure_table.construct();
    structure_table.load_cost_table();
    screen_manager.current_view = VIEW_GAME;
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    net_session.local_slot = 1;  // this machine plays player 1
    for (int32_t p = 1; p < kPlayerRows; ++p)
        players[p].work_rate = 100;
    // This has to follow the base SetUp, which puts the default jobs back and would undo it.
    player_update_jobs.update_peasant_flow.run = [](int32_t) {};
    sounds_.start();
}

void ScenarioTest::TearDown() {
    delete map_;
    map_ = nullptr;
    GameTest::TearDown();
}

int32_t ScenarioTest::build(int32_t player, int32_t kind, int32_t x, int32_t y) {
    world_map.skip_site_check = 1;
    world_map.last_placed_structure = 0;
    // The counter is read before placing, so a matching structure with a serial at or above it is
    // taken as the new one. If it stood at 7, an older structure of the same type with serial 5 is
    // passed over.
    const int32_t before = players_saved_state.serial_counter;
    world_map.place_structure(player, x, y, kind, footprint_size_of_build_kind(kind), kFinished);
    structure_table.tick();  // it finishes, and takes its owner's key slot
    // A placement may bring companions (a keep's campground, a quarry's pile): the row is the
    // one of the kind's own type.
    const int32_t type = build_kind_to_structure_type(kind);
    for (int32_t row = 1; row < kStructureRows; ++row) {
        const Structure& s = structure_table[row];
        if (s.state != STRUCT_STATE_FREE && s.type == type && s.serial >= before) return row;
    }
    return 0;
}

int32_t ScenarioTest::chimp(int32_t player, int32_t type, int32_t x, int32_t y, int16_t step) {
    const int32_t h = world_map.height_layer[size_t(map_rows.tile_index(x, y))];
    // Positions are in eighths of a tile here, so tile 200 becomes 1600.
    const int32_t row = chimp_table.create_chimp(player, player, x * 8, y * 8, h, type);
    if (row <= 0) return 0;
    Chimp& c = chimp_table[row];
    c.status = CHIMP_STATUS_ALIVE;
    c.ai_status = step;
    return row;
}

int32_t ScenarioTest::worker(int32_t type, int32_t structure, int16_t step) {
    // The structure must be a real row, so check that build did not return 0 first.
    const Structure& s = structure_table[structure];
    return worker_at(type, structure, s.access_x, s.access_y, step);
}

int32_t ScenarioTest::worker_at(int32_t type, int32_t structure, int32_t x, int32_t y,
                                int16_t step) {
    const Structure& s = structure_table[structure];
    const int32_t row = chimp(s.owner, type, x, y, step);
    if (row == 0) return 0;
    Chimp& c = chimp_table[row];
    c.work_structure = int16_t(structure);
    c.work_serial = s.serial;
    // The work place stays the structure's door even when the chimp itself stands elsewhere.
    c.work_x = s.access_x;
    c.work_y = s.access_y;
    c.order_pending = 1;  // just taken up as the worker
    // The first empty slot of the four is taken. If none is empty, the chimp is still returned but
    // is not attached.
    for (int32_t slot = 0; slot < 4; ++slot) {
        if (s.worker[size_t(slot)] != 0) continue;
        structure_table.attach_worker(structure, row, slot);
        c.work_slot = int16_t(slot);
        break;
    }
    return row;
}

int32_t ScenarioTest::tree(int32_t x, int32_t y) {
    return veg_table.plant_veg(x, y, VEG_CHESTNUT, kGrownTree);
}

int32_t ScenarioTest::build_entry_signpost() {
    constexpr int32_t kInFromTheEdge = 6;
    int32_t top = 0;
    // Walks down the middle column to the first tile on the map. If that were y = 120, the
    // signpost would go to y = 126. The limit ends the walk at the middle.
    while (top < kMiddle &&
           (world_map.logic_layer[size_t(map_rows.tile_index(kMiddle, top))] & LOGIC_OFF_MAP))
        ++top;
    return build(0, structure_type_to_build_kind(STRUCT_SIGNPOST), kMiddle, top + kInFromTheEdge);
}

int32_t ScenarioTest::campground_of(int32_t player) {
    return players[player].key_structures[kCampgroundSlot].structure;
}

int32_t ScenarioTest::keep_of(int32_t player) {
    return players[player].key_structures[kKeepSlot].structure;
}

void ScenarioTest::tick(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // The clock moves before the tick so the tick sees the new time, and the sounds are filed
        // under the turn as it stands afterwards.
        advance_ms(kTickMs);
        run_game_tick();
        sounds_.collect(game_session.turn);
    }
}

int32_t ScenarioTest::tick_until(const std::function<bool()>& done, int32_t limit) {
    // The condition is first checked after one tick, so one that already holds returns 1, not 0.
    for (int32_t t = 1; t <= limit; ++t) {
        tick();
        if (done()) return t;
    }
    return -1;
}

int32_t ScenarioTest::turn() {
    return game_session.turn;
}

std::vector<uint32_t> ScenarioTest::checksums() {
    std::vector<uint32_t> sums(static_cast<size_t>(SPLINTER_CATEGORY_COUNT));
    for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c)
        for (int32_t o = 0; o < splinter_categories[size_t(c)].object_count; ++o)
            sums[size_t(c)] += object_checksum(c, o);
    return sums;
}

void ScenarioTest::let_people_come_and_go() {
    // Only this one job is taken from a fresh default table, so other jobs a test has replaced
    // stay replaced.
    player_update_jobs.update_peasant_flow = default_player_update_jobs().update_peasant_flow;
}
