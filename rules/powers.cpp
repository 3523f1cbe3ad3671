// Powers: bought with the points a player gathers every tick and applied at a tile.
#include <array>

#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "world/map_rows.h"
#include "world/map_search.h"

namespace {

constexpr int32_t kPointsPerKind = 636;
constexpr int32_t kVolleyRadius = 6, kVolleyDamage = 6000, kVolleyFly = 1;
constexpr int32_t kHeavyVolleyRadius = 9, kHeavyVolleyDamage = 18000, kHeavyVolleyFly = 0;
constexpr int32_t kHealRadius = 6, kHealAmount = 8000;
constexpr int32_t kGoldBase = 1000, kGoldSpread = 1500;
constexpr int32_t kPowerTribeKind = 1;
constexpr int32_t kAggressive = 2;
constexpr int32_t FX_POWER_HEAL = 207;
constexpr int32_t FX_POWER_TROOPS = 260;
constexpr int32_t FX_POWER_ARROWS = 261;

enum PowerKind : int32_t {
    POWER_STONE_RAIN = 0,
    POWER_HEAL = 1,
    POWER_SPEARMEN = 2,
    POWER_ENGINEERS = 3,
    POWER_MACEMEN = 4,
    POWER_GOLD = 5,
    POWER_KNIGHTS = 6,
    POWER_ARROW_STORM = 7,
    POWER_ARCHERS = 13,
    POWER_GRENADIERS = 16,
};

struct PowerTroops {
    int32_t kind, type, count;
};

// Kinds 2, 3, 4 and 6 must keep a row here: has_power accepts them by range alone, and use_power
// dereferences the row it looks up. Kinds 13 and 16 count as powers only through their rows.
constexpr std::array<PowerTroops, 6> kTroopPowers = {{
    {POWER_SPEARMEN, CHIMP_SPEARMAN, 20},
    {POWER_ENGINEERS, CHIMP_ENGINEER, 14},
    {POWER_MACEMEN, CHIMP_MACEMAN, 20},
    {POWER_KNIGHTS, CHIMP_KNIGHT, 10},
    {POWER_ARCHERS, CHIMP_ARCHER, 15},
    {POWER_GRENADIERS, CHIMP_GRENADIER, 12},
}};

const PowerTroops* troops_of(int32_t kind) {
    for (const PowerTroops& t : kTroopPowers)
        if (t.kind == kind) return &t;
    return nullptr;
}

bool has_power(int32_t kind) {
    // Accepts 0 to 7 and the table's 13 and 16; 8 to 12, 14 and 15 are refused.
    return (kind >= POWER_STONE_RAIN && kind <= POWER_ARROW_STORM) || troops_of(kind) != nullptr;
}

// Only the machine whose local slot is the player plays the sound.
void play_for(int32_t player, int32_t fx) {
    if (player == net_session.local_slot) fx_manager.play_fx(fx);
}

void spawn_power_troops(int32_t player, const PowerTroops& t, int32_t tile) {
    const int32_t y = map_rows.tile_row[size_t(tile)];
    const int32_t x = map_rows.tile_x_in_row(tile, y);
    const int32_t tribe =
        tribe_table.spawn_tribe_spread_plain(kPowerTribeKind, x, y, player, t.type, t.count);
    if (tribe > 0) tribe_table.set_tribe_stance(tribe, kAggressive);
    play_for(player, FX_POWER_TROOPS);
}

}  // namespace

int32_t Players::power_cost(int32_t kind) {
    // Kind 0 costs 636 and kind 16 costs 17 * 636 = 10812. The 0 for an unknown kind does not mean
    // free, as use_power turns such a kind away before it asks the price.
    return has_power(kind) ? (kind + 1) * kPointsPerKind : 0;
}

// A bad player, tile or kind, or too few points, leaves everything unchanged. Reach is not tested
// here; that is the work of power_target_allowed.
void Players::use_power(int32_t player, int32_t kind, int32_t tile) {
    if (player < 1 || player >= kPlayerRows || uint32_t(tile) >= uint32_t(kTileCount)) return;
    if (!has_power(kind)) return;
    PlayerRecord& r = records[size_t(player)];
    const int32_t cost = power_cost(kind);
    // Points equal to the cost are enough and leave a balance of 0.
    if (r.power_points < cost) return;
    switch (kind) {
        case POWER_STONE_RAIN:
            map_search.volley_on_area(tile, kVolleyRadius, player, kVolleyDamage, kVolleyFly);
            break;
        case POWER_HEAL:
            map_search.heal_chimps_in_area(tile, kHealRadius, player, kHealAmount);
            play_for(player, FX_POWER_HEAL);
            break;
        case POWER_GOLD:
            // A value of 3200 leaves 200 after the modulo and grants 1200; for non-negative values
            // the grant runs from 1000 to 2499. It goes to pending_gold, and the table is stepped
            // only after the read.
            r.pending_gold += kGoldBase + random_table.secondary_value % kGoldSpread;
            random_table.next_secondary();
            break;
        case POWER_ARROW_STORM:
            map_search.volley_on_area(tile, kHeavyVolleyRadius, player, kHeavyVolleyDamage,
                                      kHeavyVolleyFly);
            play_for(player, FX_POWER_ARROWS);
            break;
        default:
            // The lookup cannot be null: has_power passed, and the cases above take the kinds in
            // its range that have no troop row.
            spawn_power_troops(player, *troops_of(kind), tile);
            break;
    }
    // Paid after the effect, by the points held when the chore was applied.
    r.power_points -= cost;
}
