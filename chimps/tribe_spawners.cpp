// Troops nobody recruits: the starting troop lists, handed out in batches at the players' home
// points, each batch a tribe of its own. The single-map dispensing at the invasion entry points
// waits for the map search's spread placement and the siege AI's entry points.
#include <algorithm>
#include <array>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "ui/screen_manager.h"

namespace {

constexpr int16_t kSpawnedStep = 50;

constexpr int32_t kBatch = 9;
constexpr int32_t kSpawnPeriod = 200;
constexpr int32_t kThirdTrailSpawnPeriod = 50;
constexpr int32_t kThirdTrail = 3;
constexpr int32_t kLaddermanEntry = 7;
constexpr int32_t kFirstArabEntry = 10;
constexpr int32_t kSpawnHeight = 8;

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
    const int32_t period = screen_manager.game_mode == GAME_MODE_SETUP_GAME &&
                                   screen_manager.trail_selected == kThirdTrail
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

}  // namespace

int32_t TribeTable::spawn_tribe(int32_t origin, int32_t kind, int32_t x, int32_t y, int32_t player,
                                int32_t type1, int32_t type2, int32_t count1, int32_t count2) {
    if (x <= 0 && y <= 0) return 0;
    const int32_t row = alloc_tribe(player);
    if (row == 0) return 0;
    Tribe& t = rows[size_t(row)];
    t.kind = int16_t(kind);
    t.origin = int16_t(origin);
    // The siege AI's attack group stays 0 until the siege AI hands groups out.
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
    const ScreenManager& sm = screen_manager;
    const GameStateArea& gs = players.game_state;
    if (sm.game_mode == GAME_MODE_MAP_EDITOR || sm.game_mode == GAME_MODE_EDITOR_PLAY) return;
    const bool set_up = net_session.net_mode != NET_MODE_SINGLE;
    const bool single_map =
        sm.game_mode == GAME_MODE_MAP_PLAY || sm.game_mode == GAME_MODE_TUTORIAL;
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
    else if (!single_map)
        spawn_shared_list();
}
