// Troops nobody recruits: the starting troop lists, handed out in batches at the players' home
// points or, on a single map, all at once at the invasion entry points, each batch a tribe of its
// own; tribes spread round a point; the computer lords' lone troops; the campground's idle
// peasants.
#include <algorithm>
#include <array>

#include "ai/ai_lords.h"
#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int16_t kSpawnedStep = 50;

constexpr int32_t kBatch = 9;
constexpr int32_t kSpawnPeriod = 200;
constexpr int32_t kThirdTrailSpawnPeriod = 50;
constexpr int32_t kThirdTrail = 3;
constexpr int32_t kLaddermanEntry = 7;
constexpr int32_t kFirstArabEntry = 10;
constexpr int32_t kSpawnHeight = 8;
constexpr int32_t kSpreadLimit = 2000;
constexpr int32_t kInvader = 2;
constexpr int32_t kEntryMarkers = 4;
constexpr int32_t kMaxStartCount = 500;
constexpr int16_t kTunnelerKind = 2;
constexpr int32_t kRoleShooter = 17, kRoleFighter = 20;
constexpr int32_t kIdleAtCampground = 8;

struct TroopKind {
    int16_t tribe_kind;
    int16_t chimp_type;
};
// Entries 18 and 19 of a list name no troop kind and are never dispensed.
constexpr std::array<TroopKind, 18> kTroopKinds = {{
    {3, CHIMP_ARCHER},
    {7, CHIMP_XBOWMAN},
    {5, CHIMP_SPEARMAN},
    {6, CHIMP_PIKEMAN},
    {9, CHIMP_MACEMAN},
    {8, CHIMP_SWORDSMAN},
    {10, CHIMP_KNIGHT},
    {4, CHIMP_LADDERMAN},
    {11, CHIMP_ENGINEER},
    {12, CHIMP_MONK},
    {25, CHIMP_ARAB_ARCHER},
    {26, CHIMP_SLAVE},
    {27, CHIMP_SLINGER},
    {28, CHIMP_ASSASSIN},
    {29, CHIMP_HORSE_ARCHER},
    {30, CHIMP_ARAB_SWORDSMAN},
    {31, CHIMP_GRENADIER},
    {24, CHIMP_ARAB_BALLISTA},
}};

bool slot_takes_part(int32_t player) {
    return net_session.slot_player_ids[size_t(player)] != kNoPlayerId ||
           net_session.is_computer_slot(player);
}

// One batch of the first entry with a count in [first, last) for a player at his home point;
// false when no entry in the range has a count.
bool spawn_batch(int32_t player, std::array<int32_t, 20>& counts, int32_t first, int32_t last,
                 int32_t origin) {
    for (int32_t e = first; e < last; ++e) {
        if (e == kLaddermanEntry || counts[size_t(e)] <= 0) continue;
        const int32_t n = std::min(counts[size_t(e)], kBatch);
        counts[size_t(e)] -= n;
        const KeyStructureSlot& home = players[player].key_structures[kCampgroundSlot];
        const TroopKind k = kTroopKinds[size_t(e)];
        const int32_t row = tribe_table.spawn_tribe(origin, k.tribe_kind, home.x, home.y, player,
                                                    k.chimp_type, 0, n, 0);
        if (Tribe* t = tribe_table.in_use(row)) t->step = kSpawnedStep;
        return true;
    }
    return false;
}

// The counter runs each tick and acts when it passes the period; -1 means the lists are spent.
bool spawn_turn_due() {
    GameStateArea& gs = players.game_state;
    const int32_t period =
        game_session.game_mode == GAME_MODE_SETUP_GAME && game_session.trail_selected == kThirdTrail
            ? kThirdTrailSpawnPeriod
            : kSpawnPeriod;
    if (++gs.start_troop_spawn_counter <= period) return false;
    gs.start_troop_spawn_counter = 0;
    return true;
}

// Set-up and network games: each player draws from his own list.
void spawn_own_lists() {
    GameStateArea& gs = players.game_state;
    if (gs.peace_countdown != 0 && net_session.net_mode != NET_MODE_SKIRMISH_SETUP) return;
    if (!spawn_turn_due()) return;
    bool any = false;
    int32_t origin = 0;
    for (int32_t p = 1; p < kPlayerRows; ++p) {
        if (!slot_takes_part(p)) continue;
        std::array<int32_t, 20> counts{};
        std::copy_n(gs.network_start_troops.begin() + ptrdiff_t(p * 20), 20, counts.begin());
        if (spawn_batch(p, counts, 0, int32_t(kTroopKinds.size()), ++origin)) any = true;
        std::copy(counts.begin(), counts.end(),
                  gs.network_start_troops.begin() + ptrdiff_t(p * 20));
    }
    if (!any) gs.start_troop_spawn_counter = -1;
}

// Other games: the shared list gives one batch of its first European and first Arab kind to
// every player taking part.
void spawn_shared_list() {
    GameStateArea& gs = players.game_state;
    if (!spawn_turn_due()) return;
    bool any = false;
    for (const auto& [first, last] :
         {std::pair{0, kFirstArabEntry}, std::pair{kFirstArabEntry, int32_t(kTroopKinds.size())}}) {
        auto e = first;
        while (e < last && (e == kLaddermanEntry || gs.start_troops[size_t(e)] <= 0))
            ++e;
        if (e == last) continue;
        any = true;
        const int32_t n = std::min(gs.start_troops[size_t(e)], kBatch);
        gs.start_troops[size_t(e)] -= n;
        for (int32_t p = 1; p < kPlayerRows; ++p) {
            if (!slot_takes_part(p)) continue;
            std::array<int32_t, 20> batch{};
            batch[size_t(e)] = n;
            spawn_batch(p, batch, e, e + 1, p);
        }
    }
    if (!any) gs.start_troop_spawn_counter = -1;
}

// The invaders of a single map scale with the difficulty: for the local player as player 1
// always; for another, up or down unless the map list holds them even.
int32_t invasion_percent() {
    static constexpr std::array<std::array<int32_t, 3>, 4> kPercent = {{
        {67, 100, 167},
        {100, 100, 100},
        {133, 100, 75},
        {167, 100, 50},
    }};
    const int32_t d = std::clamp(players.game_state.difficulty, 0, 3);
    const int32_t column = net_session.local_slot == 1 ? 0 : game_session.map_list_scaling ? 1 : 2;
    return kPercent[size_t(d)][size_t(column)];
}

// Single maps and the tutorial: the whole list at once for the invader, in batches that take the
// entry points in turn.
void spawn_invading_list() {
    GameStateArea& gs = players.game_state;
    const int32_t percent = invasion_percent();
    int32_t batch = 0;
    const auto dispense = [&](int16_t kind, int32_t type, int32_t count) {
        for (count = std::clamp(count, 0, kMaxStartCount) * percent / 100; count > 0;) {
            const int32_t n = std::min(count, kBatch);
            count -= n;
            const TilePoint32 at =
                players.spread_tiles[0][size_t(batch < kSpreadTiles ? batch : 0)];
            const int32_t row =
                tribe_table.spawn_tribe_spread(batch, kind, at.x, at.y, kInvader, type, n);
            if (Tribe* t = tribe_table.in_use(row)) t->step = kSpawnedStep;
            ++batch;
        }
    };
    for (size_t e = 0; e < kTroopKinds.size(); ++e)
        dispense(kTroopKinds[e].tribe_kind, kTroopKinds[e].chimp_type, gs.start_troops[e]);
    dispense(kTunnelerKind, CHIMP_TUNNELER, scenario.starting_siege.tunnelers);
    gs.start_troop_spawn_counter = -1;
}

// Only the play area takes troops: a point off it (an empty marker, a stale list entry, a word
// from a file) would put them where nothing can reach or remove them.
bool spawn_point_valid(int32_t x, int32_t y) {
    return map_rows.is_tile_in_play_area(x, y);
}

// A new tribe with its kind and origin, or 0.
int32_t start_spawned_tribe(int32_t origin, int32_t kind, int32_t x, int32_t y, int32_t player) {
    if (!spawn_point_valid(x, y)) return 0;
    const int32_t row = tribe_table.alloc_tribe(player);
    if (row == 0) return 0;
    Tribe& t = tribe_table.rows[size_t(row)];
    t.kind = int16_t(kind);
    t.origin = int16_t(origin);
    t.attack_group = int16_t(siege_ai.current_slot);
    return row;
}

}  // namespace

int32_t tribe_kind_of_type(int32_t type) {
    if (type == CHIMP_TUNNELER) return kTunnelerKind;
    for (const TroopKind& k : kTroopKinds)
        if (k.chimp_type == type) return k.tribe_kind;
    return TRIBE_KIND_NONE;
}

int32_t TribeTable::spawn_tribe_spread(int32_t origin, int32_t kind, int32_t x, int32_t y,
                                       int32_t player, int32_t type, int32_t count) {
    const int32_t row = start_spawned_tribe(origin, kind, x, y, player);
    if (row == 0) return 0;
    // The flood stays off burning tiles so that nobody starts in a fire.
    map_search.search_path_avoiding_fire(x, y, -1, -1, kSpreadLimit, 0);
    map_search.spawn_chimps_on_queued_tiles(type, player, count, player, row);
    rows[size_t(row)].fresh_spawn = 1;
    return row;
}

int32_t TribeTable::spawn_tribe_spread_plain(int32_t kind, int32_t x, int32_t y, int32_t player,
                                             int32_t type, int32_t count) {
    return spawn_tribe_spread(0, kind, x, y, player, type, count);
}

void TribeTable::spawn_ai_troops(int32_t x, int32_t y, int32_t player, int32_t type, int32_t count,
                                 int32_t colour) {
    if (!spawn_point_valid(x, y)) return;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t c =
            chimp_table.create_chimp(player, colour, x * 8, y * 8, kSpawnHeight, type);
        if (c == 0) return;
        chimp_table[c].colour = colour;
        ai_lords.put_chimp_in_group(c, is_ranged(type) ? kRoleShooter : kRoleFighter);
    }
}

int32_t TribeTable::pick_invasion_entry_point(int32_t& x, int32_t& y) {
    GameStateArea& gs = players.game_state;
    // The word before the wolf markers is their round-robin cursor.
    auto& words = gs.scenario_tribe_markers;
    const int32_t from = std::clamp<int32_t>(words[0], 0, kEntryMarkers - 1);
    for (int32_t i = 0; i < kEntryMarkers; ++i) {
        const int32_t k = (from + i) % kEntryMarkers;
        const int32_t mx = words[size_t(1 + 2 * k)], my = words[size_t(2 + 2 * k)];
        if (mx == 0 || !map_rows.is_tile_in_play_area(mx, my)) continue;
        if (world_map.logic_layer[size_t(map_rows.tile_index(mx, my))] & LOGIC_BLOCKED) continue;
        x = mx, y = my;
        words[0] = int16_t((k + 1) % kEntryMarkers);
        return 1;
    }
    for (int32_t slot = 0; slot < int32_t(gs.signpost_slots.size()); ++slot) {
        if (gs.signpost_slots[size_t(slot)] == 0) continue;
        const TilePoint32 edge = players.edge_point(slot, 0);
        x = edge.x;
        y = edge.y;
        return 1;
    }
    return 0;
}

int32_t TribeTable::spawn_tribe(int32_t origin, int32_t kind, int32_t x, int32_t y, int32_t player,
                                int32_t type1, int32_t type2, int32_t count1, int32_t count2) {
    const int32_t row = start_spawned_tribe(origin, kind, x, y, player);
    if (row == 0) return 0;
    Tribe& t = rows[size_t(row)];
    for (const auto& [type, count] : {std::pair{type1, count1}, std::pair{type2, count2}}) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t c =
                chimp_table.create_chimp(player, player, x * 8, y * 8, kSpawnHeight, type);
            if (c == 0) break;
            chimp_table[c].ai_role = 0;
            add_chimp_to_tribe(c, row);
        }
    }
    t.fresh_spawn = 1;
    return row;
}

void TribeTable::spawn_starting_troops() {
    const int32_t mode = game_session.game_mode;
    const GameStateArea& gs = players.game_state;
    if (mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY) return;
    const bool set_up = net_session.net_mode != NET_MODE_SINGLE;
    const bool single_map = mode == GAME_MODE_MAP_PLAY || mode == GAME_MODE_TUTORIAL;
    if (!set_up && !single_map) {
        const int32_t local = net_session.local_slot;
        if (local < 1 || local >= kPlayerRows ||
            players[local].key_structures[kKeepSlot].structure == 0) {
            return;
        }
    }
    if (gs.start_troop_spawn_counter < 0) return;
    prune_tribes();
    if (set_up)
        spawn_own_lists();
    else if (single_map)
        spawn_invading_list();
    else if (!single_map)
        spawn_shared_list();
}

void TribeTable::arrange_idle_peasants(int32_t structure, int32_t count, int32_t reset) {
    if (!structure_table.is_row(structure)) return;
    // The one who stands is picked among about as many as wait, in a power-of-two range.
    int32_t stander = 1;
    if (count > 1) {
        const int32_t range = count <= 3 ? 2 : count <= 7 ? 4 : count <= 15 ? 8 : 16;
        stander = random_table.secondary_value % range + 1;
        random_table.next_secondary();
    }
    const int32_t owner = structure_table[structure].owner;
    int32_t seen = 0;
    for (int32_t row = 1; row < chimp_table.scan_end(); ++row) {
        Chimp& c = chimp_table[row];
        if (c.type != CHIMP_PEASANT || c.player != owner || c.status != CHIMP_STATUS_ALIVE ||
            c.dying || c.ai_status != kIdleAtCampground || c.work_structure != structure)
            continue;
        int16_t& stand_word = c.camp_performer;
        int16_t& sit_word = c.behaviour_912;
        sit_word = 0;
        if (reset == 1) stand_word = 0;
        if (++seen == stander) {
            stand_word = 1;
            chimp_table.order_chimp_stand(row);
        } else if (stand_word == 0) {
            sit_word = 1;
            chimp_table.order_chimp_sit(row);
        }
    }
}
