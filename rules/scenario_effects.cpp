/*
 * Carries out scenario events on the live map, brings invading troops in, and answers what the
 * goals ask about units, wolves and buildings. An event goes through perform_scenario_effect,
 * which checks its arguments and calls the kind's function from scenario_effect_table; false means
 * that nothing took place. For an invasion a slot is opened first, and spawn_arrival_troops then
 * spreads the troops over the edge tiles of that slot's signpost. The work is done on the global
 * player, tribe, chimp, structure and siege AI tables, so each effect shows at once.
 */
#include "rules/scenario_effects.h"

#include <algorithm>
#include <array>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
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
constexpr std::array<int32_t, 4> ARRIVAL_PERCENT = {50, 100, 140, 200};
constexpr int32_t kRabbitTicks = 1200;
constexpr int32_t kWolfPackCode = 221;
constexpr int32_t kBanditPlayer = 8;
constexpr int32_t kBanditTribeKind = 9, kBanditColour = 5;
constexpr int32_t kArcherTribeKind = 3, kMonkTribeKind = 12, kArcherColour = 8;
constexpr int32_t kScriptedArchersX = 133, kScriptedArchersY = 278;
constexpr int32_t kScriptedArchers = 20, kScriptedArchersStep = 3, kScriptedArchersColour = 6;

void ping(int32_t x, int32_t y) {
    // The hook is optional; without one the event goes on with no ping.
    if (scenario_hooks.minimap_ping) scenario_hooks.minimap_ping(x, y);
}

int32_t height_at(int32_t x, int32_t y) {
    return int32_t(world_map.height_layer[size_t(map_rows.tile_index(x, y))]);
}

// The entry signpost of an invasion slot: the siege AI's choice when it names a live one.
int32_t slot_signpost(int32_t slot) {
    // The count is capped at kSignposts, and an entry outside it falls back to signpost 0. That
    // also happens on a map without signposts, so callers that need a real point check
    // has_signpost themselves.
    const int32_t signposts = std::min(players.count_signposts(), kSignposts);
    const int32_t e = siege_ai.slots.slot_entry[size_t(slot)];
    return e >= 0 && e < signposts ? e : 0;
}

// The edge points are a list ended by (0, 0) or by kEdgeTiles, so points after the first empty one
// are not counted.
int32_t edge_point_count(int32_t signpost) {
    int32_t n = 0;
    while (n < kEdgeTiles) {
        const TilePoint32 p = players.edge_point(signpost, n);
        if (p.x == 0 && p.y == 0) break;
        ++n;
    }
    return n;
}

// ---- The event kinds ----------------------------------------------------------------------

// The chosen signpost's point; false when the map has none.
bool entry_signpost_point(int32_t& x, int32_t& y) {
    if (!players.has_signpost()) return false;
    const int32_t slot = players.pick_entry_signpost();
    // Each signpost takes four numbers in the array, the first two being x and y: slot 2 is read
    // from places 8 and 9.
    x = players.game_state.signpost_points[size_t(4 * slot)];
    y = players.game_state.signpost_points[size_t(4 * slot + 1)];
    return true;
}

// Members that came in this way are on the map at once, drawn in the colour of their kind.
void settle_members(int32_t tribe, int32_t colour) {
    // A tribe that could not be spawned has no row in use and is passed over, so callers can hand
    // on the spawn result unchecked.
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
    // This first pick is only a test that wolves can enter at all; if not, the event fails before
    // anything is spawned. The loop then picks a new point for each pack.
    if (!tribe_table.pick_invasion_entry_point(x, y) || !map_rows.is_tile_in_play_area(x, y))
        return false;
    for (int32_t i = 0; i < amount; ++i) {
        if (!tribe_table.pick_invasion_entry_point(x, y) || !map_rows.is_tile_in_play_area(x, y))
            continue;
        const int32_t pack = tribe_table.spawn_animal_pack(kWolfPackCode, x, y, height_at(x, y));
        ping(x, y);
        if (Tribe* t = tribe_table.in_use(pack)) {
            // The pack is marked as released already, with no request left pending.
            t->release_request = 0;
            t->released = 1;
        }
    }
    return true;
}

bool send_bandits(int32_t amount) {
    int32_t x = 0, y = 0;
    // Checked before the slot is opened, so a map without signposts doesn't use up an invasion
    // slot.
    if (!players.has_signpost()) return false;
    open_invasion_slot_for(kBanditPlayer);
    entry_signpost_point(x, y);
    // One more than the amount is sent: an amount of 0 still brings one maceman, and 10 brings 11.
    const int32_t tribe = tribe_table.spawn_tribe_spread(0, kBanditTribeKind, x, y, kBanditPlayer,
                                                         CHIMP_MACEMAN, amount + 1);
    ping(x, y);
    settle_members(tribe, kBanditColour);
    return true;
}

// Where the archers come to help: a few tiles in front of the player's keep, by its size.
bool keep_approach(int32_t player, int32_t& x, int32_t& y) {
    const KeyStructureSlot& keep = players[player].key_structures[0];
    // Without a keep there is nowhere to march to, and send_archers leaves the tribes where they
    // came in.
    if (keep.structure == 0) return false;
    const int32_t type = structure_table[keep.structure].type;
    int32_t dx = 0, dy = 0;
    if (type == STRUCT_KEEP1) dx = 3, dy = 8;
    if (type == STRUCT_KEEP2 || type == STRUCT_KEEP3) dx = dy = 3;
    // The offset is added to the keep's own tile: a STRUCT_KEEP4 at (100, 100) gives (104, 104).
    if (type == STRUCT_KEEP4) dx = dy = 4;
    if (type == STRUCT_KEEP5) dx = dy = 5;
    x = dx || dy ? keep.x + dx : 0;
    y = dx || dy ? keep.y + dy : 0;
    return true;
}

bool send_archers(int32_t player, int32_t amount, bool called) {
    int32_t x = 0, y = 0;
    // Leaving here means that neither tribe has been spawned yet.
    if (!entry_signpost_point(x, y)) return false;
    // The player's own call brings them without an origin or an attack group.
    const auto spawn = [&](int32_t kind, int32_t type, int32_t count) {
        return called ? tribe_table.spawn_tribe_spread_plain(kind, x, y, player, type, count)
                      : tribe_table.spawn_tribe_spread(0, kind, x, y, player, type, count);
    };
    const int32_t archers = spawn(kArcherTribeKind, CHIMP_ARCHER, amount);
    // One monk comes along, whatever the amount of archers.
    const int32_t monk = spawn(kMonkTribeKind, CHIMP_MONK, 1);
    ping(x, y);
    int32_t kx = 0, ky = 0;
    const bool keep = keep_approach(player, kx, ky);
    for (const int32_t tribe : {archers, monk}) {
        Tribe* t = tribe_table.in_use(tribe);
        // The two tribes are handled apart, so if one failed to spawn the other is still coloured
        // and sent on.
        if (!t) continue;
        t->fresh_spawn = 0;
        settle_members(tribe, kArcherColour);
        if (keep) tribe_table.move_tribe_to(tribe, kx, ky, 0, 0, 0);
    }
    return true;
}

// The one map that scripts them places them at a fixed tile, which a map of another size may
// not have.
bool send_scripted_archers(int32_t player) {
    if (!map_rows.is_tile_in_play_area(kScriptedArchersX, kScriptedArchersY)) return false;
    const int32_t tribe =
        tribe_table.spawn_tribe_spread(0, kArcherTribeKind, kScriptedArchersX, kScriptedArchersY,
                                       player, CHIMP_ARCHER, kScriptedArchers);
    Tribe* t = tribe_table.in_use(tribe);
    // Unlike send_archers, this reports failure when the tribe itself could not be spawned.
    if (!t) return false;
    t->fresh_spawn = kScriptedArchersStep;
    t->for_each_member([](int32_t c) {
        chimp_table[c].colour = kScriptedArchersColour;
        return true;
    });
    return true;
}

bool send_rabbits(int32_t player) {
    if (!tribe_table.animal_marker_present()) return false;
    // The rabbits need a hops or wheat farm of the player as well as the marker. Both are checked
    // before the tick count is set, so a refused event doesn't disturb a count already running.
    if (!structure_table.find_live_structure_of_type(player, STRUCT_HOPSFARM) &&
        !structure_table.find_live_structure_of_type(player, STRUCT_WHEATFARM))
        return false;
    players.game_state.rabbit_tick_count = kRabbitTicks;
    tribe_table.spawn_rabbits_at_marker();
    ping(tribe_table.rabbit_spawn_x, tribe_table.rabbit_spawn_y);
    return true;
}

// The fair's performers: three jugglers and two fire eaters at the player's campground, each
// facing a way drawn from the tick's random word.
bool send_performers(int32_t player) {
    constexpr std::array<int32_t, 5> kTypes = {CHIMP_JUGGLER, CHIMP_JUGGLER, CHIMP_JUGGLER,
                                               CHIMP_FIREEATER, CHIMP_FIREEATER};
    // Facings are the eight directions: a ninth would index past every facing table.
    constexpr int32_t kFacings = 8;
    const KeyStructureSlot& camp = players[player].key_structures[kCampgroundSlot];
    if (camp.structure == 0 || !map_rows.is_tile_in_play_area(camp.x, camp.y)) return false;
    const uint16_t r = random_table.secondary_value;
    for (size_t i = 0; i < kTypes.size(); ++i) {
        // The position is passed in eighths of a tile, hence the factor of 8, while height_at
        // takes whole tiles.
        const int32_t row = chimp_table.create_chimp(player, player, camp.x * 8, camp.y * 8,
                                                     height_at(camp.x, camp.y), kTypes[i]);
        // Each performer reads his own three bits of the word, and five of them use 15 of its 16
        // bits. With r = 4660 the first faces 4 and the second (4660 >> 3) % 8 = 6. Row 0 or less
        // means that no chimp was created.
        if (row > 0) chimp_table[row].facing = int16_t((r >> (3 * i)) % kFacings);
    }
    return true;
}

// The castle of every other player passes to the player, with its parade grounds, its docked
// siege towers and its goods; the lord's reference is dropped once it names another chimp.
void take_over(int32_t player) {
    // Ownership changes first, because the links, the towers and the goods count below work on
    // what the player then owns.
    players.give_all_to_player(player);
    structure_table.link_parade_grounds_barracks2(player);
    structure_table.link_parade_grounds_barracks(player);
    chimp_table.collapse_docked_siege_towers(player);
    structure_table.recount_player_goods(player);
    if (scenario_hooks.restore_game_panel) scenario_hooks.restore_game_panel();
    RowSerial& lord = players[player].lord_chimp;
    // Rows are reused, so a valid row alone doesn't prove that it is still the lord; the serial
    // must match too. The row is checked first, as it indexes the table.
    if (!ChimpTable::valid_row(lord.row) || chimp_table[lord.row].serial != lord.serial) lord = {};
}

bool steal_bread(int32_t player, int32_t amount) {
    // With no food in store the event counts as not having happened.
    if (players[player].food_in_store <= 0) return false;
    structure_table.take_food_percent(player, amount);
    return true;
}

// Blight on the player's farms of one kind; nothing to announce when he has none.
bool blight_farms(int32_t kind, int32_t player) {
    StructureTable& st = structure_table;
    switch (kind) {
        case SCN_EVENT_WHEAT_DIES:
            if (!st.has_structure_of_type(player, STRUCT_WHEATFARM)) return false;
            st.reset_wheat_fields(player);
            return true;
        case SCN_EVENT_HOPS_DIE:
            if (!st.has_structure_of_type(player, STRUCT_HOPSFARM)) return false;
            st.reset_hops_fields(player);
            return true;
        case SCN_EVENT_APPLES_DIE:
            if (!st.has_structure_of_type(player, STRUCT_APPLEFARM)) return false;
            st.reset_orchard_trees(player);
            return true;
        // Every kind without a case of its own lands here and hits the cattle, so call this only
        // with the four blight kinds.
        default:
            if (!st.has_structure_of_type(player, STRUCT_CATTLEFARM)) return false;
            chimp_table.randomize_cow_timers(player);
            st.set_cattle_farm_timers(player);
            return true;
    }
}

// Fixes the kind at compile time, which gives each blight a plain function with the signature the
// effect table stores.
template <int32_t Kind>
bool blight_farms_of(int32_t player, int32_t, bool) {
    return blight_farms(Kind, player);
}

bool is_animal(int32_t type) {
    switch (type) {
        case CHIMP_DEER:
        case CHIMP_WOLF:
        case CHIMP_RABBIT:
        case CHIMP_BEAR:
        case CHIMP_CROW:
        case CHIMP_SEAGULL:
        case CHIMP_COW:
        case CHIMP_DOG:
        case CHIMP_CHICKEN:
        case CHIMP_RELEASED_BEAST:
        case CHIMP_ANIMAL_BURNING_BIG:
        case CHIMP_ANIMAL_BURNING_SMALL:
        case CHIMP_TRADER_HORSE:
            return true;
        default:
            return false;
    }
}

// Laddermen and the siege engines keep no castle: a player left with only them has no units.
bool is_never_a_unit(int32_t type) {
    return type == CHIMP_LADDERMAN || chimp_type_is_engine(type);
}

bool live(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && c.dying == 0;
}

}  // namespace

// ---- Arrivals -----------------------------------------------------------------------------

int32_t arrival_difficulty_percent() {
    // The clamp keeps an odd difficulty inside the table. Difficulty 2 gives 140, so a troop count
    // of 10 arrives as 14.
    return ARRIVAL_PERCENT[size_t(std::clamp<int32_t>(players.game_state.difficulty, 0, 3))];
}

int32_t open_invasion_slot(int32_t entry_marker) {
    SiegeAi& ai = siege_ai;
    // Slots are handed out in turn from 1 to kInvasionSlots - 1 and then from 1 again, so slot 0
    // is never given and an old slot is reset and reused once all have had their turn.
    ai.invasion_slot_counter = ai.invasion_slot_counter % (kInvasionSlots - 1) + 1;
    ai.reset_invasion_slot(ai.invasion_slot_counter, entry_marker);
    ai.current_slot = ai.invasion_slot_counter;
    return ai.invasion_slot_counter;
}

void make_invasion_slot_current(int32_t slot) {
    if (slot >= 1 && slot < kInvasionSlots) siege_ai.current_slot = slot;
}

void set_invasion_player(int32_t slot, int32_t player) {
    if (slot >= 1 && slot < kInvasionSlots) invasion_player[size_t(slot)] = uint8_t(player);
}

// The slot has to be opened before the player is set, since its number comes from
// open_invasion_slot.
int32_t open_invasion_slot_for(int32_t player) {
    const int32_t slot = open_invasion_slot(0);
    set_invasion_player(slot, player);
    return slot;
}

void add_invasion_engines(int32_t slot, int32_t byte, int32_t n) {
    if (slot < 1 || slot >= kInvasionSlots) return;
    uint8_t& engines = siege_ai.slots.slot_engines[size_t(slot)][size_t(byte)];
    // The count is held in a byte, so it stops at 255 instead of wrapping: 250 and 10 more give
    // 255.
    engines = uint8_t(std::min(int32_t(engines) + n, int32_t(UINT8_MAX)));
}

int32_t arrival_positions(int32_t slot) {
    if (slot < 1 || slot >= kInvasionSlots) return 1;
    // At least 1, because spawn_arrival_troops takes a remainder by this number.
    return std::max(1, edge_point_count(slot_signpost(slot)));
}

bool arrival_tile(int32_t slot, int32_t position, int32_t& x, int32_t& y) {
    if (slot < 1 || slot >= kInvasionSlots || !players.has_signpost()) return false;
    const int32_t signpost = slot_signpost(slot);
    const int32_t edges = edge_point_count(signpost);
    if (edges > 0) {
        // Positions wrap around the edge tiles: with 12 of them, position 14 uses tile 2.
        const TilePoint32 p = players.edge_point(signpost, position % edges);
        x = p.x;
        y = p.y;
        return true;
    }
    // Without edge tiles every batch enters at the signpost itself; a point of (0, 0) counts as
    // unset and gives false.
    x = players.game_state.signpost_points[size_t(4 * signpost)];
    y = players.game_state.signpost_points[size_t(4 * signpost + 1)];
    return x > 0 || y > 0;
}

// tribes and position belong to the caller and run on from call to call, so several groups can
// share one invasion without starting over at the first tile.
void spawn_arrival_troops(const std::array<int32_t, kEventTroopSlots>& troops, int32_t player,
                          int32_t slot, int32_t percent, int32_t& tribes, int32_t& position) {
    const int32_t positions = arrival_positions(slot);
    for (size_t k = 0; k < TROOP_SLOT_TABLE.size(); ++k) {
        const TroopSlot& t = TROOP_SLOT_TABLE[k];
        // The division rounds down: 5 troops at 140 percent become 7, but a single one at 50
        // percent becomes 0 and is skipped.
        const int32_t n = troops[k] * percent / 100;
        if (n <= 0 || t.chimp_type == 0) continue;
        // Engines don't enter as a tribe; they are added to the slot's engine counts instead.
        if (t.engine_byte >= 0) {
            add_invasion_engines(slot, t.engine_byte, n);
            continue;
        }
        split_into_batches(n, t.largest, [&](int32_t take) {
            int32_t x = 0, y = 0;
            if (arrival_tile(slot, position, x, y))
                tribe_table.spawn_tribe(tribes, t.tribe_kind, x, y, player, t.chimp_type, 0, take,
                                        0);
            // Both counters move on even when no tile was found, so the batches after it keep
            // their numbers and places.
            ++tribes;
            position = (position + 1) % positions;
        });
    }
}

// ---- The event kinds ----------------------------------------------------------------------

const std::array<ScenarioEffect, SCN_EVENT_KIND_COUNT> scenario_effect_table = [] {
    // Kinds not set below keep an empty entry, which perform_scenario_effect tests for before
    // calling.
    std::array<ScenarioEffect, SCN_EVENT_KIND_COUNT> t{};
    // The computer lords hold back the attacks they had planned.
    t[SCN_EVENT_LOSE] = [](int32_t, int32_t, bool) {
        chimp_table.postpone_ai_attack_timers();
        return true;
    };
    t[SCN_EVENT_FLAG_WOLF_PACKS] = [](int32_t, int32_t, bool) {
        tribe_table.flag_tribes_of_kind(TRIBE_KIND_WOLVES);
        return true;
    };
    t[SCN_EVENT_RELEASE_WOLF_PACKS] = [](int32_t, int32_t amount, bool) {
        // An amount of 0 or less still releases one.
        tribe_table.release_flagged_tribes(TRIBE_KIND_WOLVES, std::max(amount, 1));
        return true;
    };
    t[SCN_EVENT_FAIR] = [](int32_t player, int32_t, bool) { return send_performers(player); };
    t[SCN_EVENT_TAKEOVER] = [](int32_t player, int32_t, bool) {
        take_over(player);
        return true;
    };
    t[SCN_EVENT_PLAGUE] = [](int32_t player, int32_t amount, bool) {
        players.plague_structures(player, amount);
        return true;
    };
    t[SCN_EVENT_WHEAT_DIES] = blight_farms_of<SCN_EVENT_WHEAT_DIES>;
    t[SCN_EVENT_HOPS_DIE] = blight_farms_of<SCN_EVENT_HOPS_DIE>;
    t[SCN_EVENT_APPLES_DIE] = blight_farms_of<SCN_EVENT_APPLES_DIE>;
    t[SCN_EVENT_MAD_COWS] = blight_farms_of<SCN_EVENT_MAD_COWS>;
    t[SCN_EVENT_TREES_DIE] = [](int32_t, int32_t, bool) {
        veg_table.blight_veg();
        return true;
    };
    t[SCN_EVENT_RABBITS] = [](int32_t player, int32_t, bool) { return send_rabbits(player); };
    t[SCN_EVENT_WOLVES] = [](int32_t, int32_t amount, bool) { return send_wolves(amount); };
    t[SCN_EVENT_BANDITS] = [](int32_t, int32_t amount, bool) { return send_bandits(amount); };
    // Entered directly, because it is the one effect that makes use of the called flag.
    t[SCN_EVENT_ARCHERS] = send_archers;
    t[SCN_EVENT_SCRIPTED_ARCHERS] = [](int32_t player, int32_t, bool) {
        return send_scripted_archers(player);
    };
    t[SCN_EVENT_BREAD_STOLEN] = [](int32_t player, int32_t amount, bool) {
        return steal_bread(player, amount);
    };
    t[SCN_EVENT_FIRE] = [](int32_t player, int32_t amount, bool) {
        structure_table.start_random_fires(player, amount);
        return true;
    };
    return t;
}();

bool perform_scenario_effect(int32_t kind, int32_t player, int32_t amount, bool called) {
    // Player 0 is refused along with numbers past the table, so the effects can index players
    // without checking again.
    if (player < 1 || player >= kPlayerRows || kind < 0 || kind >= SCN_EVENT_KIND_COUNT)
        return false;
    const ScenarioEffect effect = scenario_effect_table[size_t(kind)];
    return effect && effect(player, amount, called);
}

// ---- What the goals ask of the map --------------------------------------------------------

bool player_has_units(int32_t player) {
    const ChimpTable& ct = chimp_table;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = ct.rows[size_t(row)];
        // Units inside a building don't count, nor do those already dying.
        if (c.player != player || !live(c) || c.inside_building != 0) continue;
        if (is_animal(c.type) || is_never_a_unit(c.type)) continue;
        // An engineer counts only while he has a task.
        if (c.type == CHIMP_ENGINEER && c.engineer_task == 0) continue;
        return true;
    }
    return false;
}

bool wolves_alive() {
    const ChimpTable& ct = chimp_table;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = ct.rows[size_t(row)];
        // Any living wolf will do, whoever it belongs to, and the search ends at the first.
        if (c.type == CHIMP_WOLF && live(c)) return true;
    }
    return false;
}

int32_t structures_for_goal(int32_t goal) {
    const bool inns = goal == GOAL_INNS;
    // Every goal other than GOAL_INNS counts cattle farms, so pass only the goals meant for one of
    // these two.
    const int32_t type = inns ? STRUCT_INN : STRUCT_CATTLEFARM;
    int32_t n = 0;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        const Structure& s = structure_table[row];
        // Staffed cattle farms; staffed inns that have ale to serve.
        if (s.state == STRUCT_STATE_FREE || s.type != type || s.workers_missing != 0) continue;
        // A staffed inn whose counter is 0 is left out; cattle farms are counted without looking
        // at the counter.
        if (!inns || s.counter > 0) ++n;
    }
    return n;
}

bool has_water_against_fire(int32_t player) {
    // Either one is enough, a live well or a live water pot.
    return structure_table.find_live_structure_of_type(player, STRUCT_WELL) != 0 ||
           structure_table.find_live_structure_of_type(player, STRUCT_WATERPOT) != 0;
}
