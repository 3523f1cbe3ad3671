#include "rules/scenario_effects.h"

#include <algorithm>
#include <array>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "rules/scenario_events.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kSignposts = 8;
constexpr int32_t kRabbitTicks = 1200;
constexpr int32_t kWolfPackCode = 221;
constexpr int32_t kBanditPlayer = 8;
constexpr int32_t kBanditTribeKind = 9, kBanditColour = 5;
constexpr int32_t kArcherTribeKind = 3, kMonkTribeKind = 12, kArcherColour = 8;

void ping(int32_t x, int32_t y) {
    if (scenario_hooks.minimap_ping) scenario_hooks.minimap_ping(x, y);
}

int32_t height_at(int32_t x, int32_t y) {
    return int32_t(world_map.height_layer[size_t(map_rows.tile_index(x, y))]);
}

// The chosen signpost's point; false when the map has none.
bool entry_signpost_point(int32_t& x, int32_t& y) {
    if (!players.has_signpost()) return false;
    const int32_t slot = players.pick_entry_signpost();
    x = players.game_state.signpost_points[size_t(4 * slot)];
    y = players.game_state.signpost_points[size_t(4 * slot + 1)];
    return true;
}

// Members that came in this way are on the map at once, drawn in the colour of their kind.
void settle_members(int32_t tribe, int32_t colour) {
    const Tribe* t = tribe_table.in_use(tribe);
    if (!t) return;
    t->for_each_member([&](int32_t c) {
        chimp_table[c].colour = colour;
        chimp_table[c].status = CHIMP_STATUS_ALIVE;
        return true;
    });
}

bool send_wolves(int32_t amount) {
    int32_t x = 0, y = 0;
    if (!tribe_table.pick_invasion_entry_point(x, y) || !map_rows.is_tile_in_play_area(x, y))
        return false;
    for (int32_t i = 0; i < amount; ++i) {
        if (!tribe_table.pick_invasion_entry_point(x, y) || !map_rows.is_tile_in_play_area(x, y))
            continue;
        const int32_t pack = tribe_table.spawn_animal_pack(kWolfPackCode, x, y, height_at(x, y));
        ping(x, y);
        if (Tribe* t = tribe_table.in_use(pack)) {
            t->release_request = 0;
            t->released = 1;
        }
    }
    return true;
}

bool send_bandits(int32_t amount) {
    int32_t x = 0, y = 0;
    if (!players.has_signpost()) return false;
    open_invasion_slot_for(kBanditPlayer);
    entry_signpost_point(x, y);
    const int32_t tribe = tribe_table.spawn_tribe_spread(0, kBanditTribeKind, x, y, kBanditPlayer,
                                                         CHIMP_MACEMAN, amount + 1);
    ping(x, y);
    settle_members(tribe, kBanditColour);
    return true;
}

// Where the archers come to help: a few tiles in front of the player's keep, by its size.
bool keep_approach(int32_t player, int32_t& x, int32_t& y) {
    const KeyStructureSlot& keep = players[player].key_structures[0];
    if (keep.structure == 0) return false;
    const int32_t type = structure_table[keep.structure].type;
    int32_t dx = 0, dy = 0;
    if (type == STRUCT_KEEP1) dx = 3, dy = 8;
    if (type == STRUCT_KEEP2 || type == STRUCT_KEEP3) dx = dy = 3;
    if (type == STRUCT_KEEP4) dx = dy = 4;
    if (type == STRUCT_KEEP5) dx = dy = 5;
    x = dx || dy ? keep.x + dx : 0;
    y = dx || dy ? keep.y + dy : 0;
    return true;
}

bool send_archers(int32_t player, int32_t amount, bool called) {
    int32_t x = 0, y = 0;
    if (!entry_signpost_point(x, y)) return false;
    // The player's own call brings them without an origin or an attack group.
    const auto spawn = [&](int32_t kind, int32_t type, int32_t count) {
        return called ? tribe_table.spawn_tribe_spread_plain(kind, x, y, player, type, count)
                      : tribe_table.spawn_tribe_spread(0, kind, x, y, player, type, count);
    };
    const int32_t archers = spawn(kArcherTribeKind, CHIMP_ARCHER, amount);
    const int32_t monk = spawn(kMonkTribeKind, CHIMP_MONK, 1);
    ping(x, y);
    int32_t kx = 0, ky = 0;
    const bool keep = keep_approach(player, kx, ky);
    for (const int32_t tribe : {archers, monk}) {
        Tribe* t = tribe_table.in_use(tribe);
        if (!t) continue;
        t->fresh_spawn = 0;
        settle_members(tribe, kArcherColour);
        if (keep) tribe_table.move_tribe_to(tribe, kx, ky, 0, 0, 0);
    }
    return true;
}

bool send_rabbits(int32_t player) {
    if (!tribe_table.animal_marker_present()) return false;
    if (!structure_table.find_live_structure_of_type(player, STRUCT_HOPSFARM) &&
        !structure_table.find_live_structure_of_type(player, STRUCT_WHEATFARM))
        return false;
    players.game_state.rabbit_tick_count = kRabbitTicks;
    tribe_table.spawn_rabbits_at_marker();
    ping(tribe_table.rabbit_spawn_x, tribe_table.rabbit_spawn_y);
    return true;
}

// The invasion slots are the siege AI's: the next slot after the current one (after 49 comes 1)
// is reset for the arrival's entry marker and becomes current.
int32_t open_invasion_slot(int32_t entry_marker) {
    SiegeAi& ai = siege_ai;
    ai.invasion_slot_counter = ai.invasion_slot_counter % (kInvasionSlots - 1) + 1;
    ai.reset_invasion_slot(ai.invasion_slot_counter, entry_marker);
    ai.current_slot = ai.invasion_slot_counter;
    return ai.invasion_slot_counter;
}

// The signpost the slot's troops come in at.
bool entry_spawn_tile(int32_t slot, int32_t, int32_t& x, int32_t& y) {
    if (slot < 1 || slot >= kInvasionSlots) return false;
    const int32_t signposts = std::min(players.count_signposts(), kSignposts);
    if (signposts == 0) return false;
    const int32_t e = siege_ai.slots.slot_entry[size_t(slot)];
    const int32_t k = e >= 0 && e < signposts ? e : 0;
    x = players.game_state.signpost_points[size_t(4 * k)];
    y = players.game_state.signpost_points[size_t(4 * k + 1)];
    return x > 0 || y > 0;
}

}  // namespace

void install_scenario_game_hooks() {
    ScenarioHooks& h = scenario_hooks;
    h.open_invasion_slot = open_invasion_slot;
    h.make_invasion_slot_current = [](int32_t slot) {
        if (slot >= 1 && slot < kInvasionSlots) siege_ai.current_slot = slot;
    };
    h.set_invasion_player = [](int32_t slot, int32_t player) {
        if (slot >= 1 && slot < kInvasionSlots) invasion_player[size_t(slot)] = uint8_t(player);
    };
    h.invasion_slot_data = [](int32_t slot) -> uint8_t* {
        return slot >= 1 && slot < kInvasionSlots ? siege_ai.slots.slot_engines[size_t(slot)].data()
                                                  : nullptr;
    };
    h.all_invasions_done = [] { return siege_ai.all_invasions_done(); };
    h.entry_spawn_tile = entry_spawn_tile;
    h.spawn_tribe = [](int32_t counter, int32_t kind, int32_t x, int32_t y, int32_t player,
                       int32_t type, int32_t count) {
        return tribe_table.spawn_tribe(counter, kind, x, y, player, type, 0, count, 0);
    };
    h.spawn_ai_troops = [](int32_t x, int32_t y, int32_t player, int32_t type, int32_t count,
                           int32_t colour) {
        tribe_table.spawn_ai_troops(x, y, player, type, count, colour);
    };
    h.tile_in_play_area = [](int32_t x, int32_t y) { return map_rows.is_tile_in_play_area(x, y); };
    h.effect = perform_scenario_effect;
    // A month before an arrival the ground around the keeps is cleared again.
    h.start_keep_clearing = [] { world_map.start_keep_clearing(); };
    h.has_water_against_fire = [](int32_t player) {
        return structure_table.find_live_structure_of_type(player, STRUCT_WELL) != 0 ||
               structure_table.find_live_structure_of_type(player, STRUCT_WATERPOT) != 0;
    };
}

const std::array<ScenarioEffect, SCN_EVENT_KIND_COUNT> scenario_effect_table = [] {
    std::array<ScenarioEffect, SCN_EVENT_KIND_COUNT> t{};
    t[SCN_EVENT_WOLVES] = [](int32_t, int32_t amount, bool) { return send_wolves(amount); };
    t[SCN_EVENT_BANDITS] = [](int32_t, int32_t amount, bool) { return send_bandits(amount); };
    t[SCN_EVENT_ARCHERS] = send_archers;
    t[SCN_EVENT_RABBITS] = [](int32_t player, int32_t, bool) { return send_rabbits(player); };
    t[SCN_EVENT_FIRE] = [](int32_t player, int32_t amount, bool) {
        structure_table.start_random_fires(player, amount);
        return true;
    };
    t[SCN_EVENT_TREES_DIE] = [](int32_t, int32_t, bool) {
        veg_table.blight_veg();
        return true;
    };
    return t;
}();

bool perform_scenario_effect(int32_t kind, int32_t player, int32_t amount, bool called) {
    if (player < 1 || player >= kPlayerRows || kind < 0 || kind >= SCN_EVENT_KIND_COUNT)
        return false;
    const ScenarioEffect effect = scenario_effect_table[size_t(kind)];
    return effect && effect(player, amount, called);
}
