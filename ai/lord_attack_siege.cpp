// Where a lord's attack meets the siege planner: the analysis of the target's castle, the siege
// tents and tunnels raised for the attack's engineers and tunnelers, and the archers' firing
// places. The planner's point lists are read through the counts below.
#include <algorithm>

#include "ai/lord_attack_siege.h"

#include "ai/ai_lords.h"
#include "ai/lord_army.h"
#include "ai/siege_ai.h"
#include "chimps/chimp.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/sound/fx_manager.h"
#include "rules/players.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kTaskEngine = 1040, kTaskTunnel = 1045;
constexpr int32_t kGatheringFx = 20;

// The engines the attack's engineers build: type, engineers, tent build kind.
struct EngineRow {
    int16_t type, engineers, tent;
};
constexpr std::array<EngineRow, 6> kEngines = {{
    {CHIMP_CATAPULT, 2, 190},
    {CHIMP_TREBUCHET, 3, 191},
    {CHIMP_SIEGE_TOWER, 4, 192},
    {CHIMP_BATTERING_RAM, 4, 193},
    {CHIMP_PORTABLE_SHIELD, 1, 194},
    {CHIMP_ARAB_BALLISTA, 2, 358},
}};

const EngineRow* engine_row(int32_t type) {
    for (const EngineRow& e : kEngines)
        if (e.type == type) return &e;
    return nullptr;
}

}  // namespace

// The planner's side. Its analysis of a castle, its point lists and its tent placement are not
// built yet: nothing is planned, every list is empty and no tent goes up, so an attack marches,
// waits its setup turns and storms what it can reach.
void siege_plan_lord_attack(int32_t, int32_t) {}
int32_t siege_points_listed(int32_t, SiegePointKind) {
    return 0;
}
int32_t siege_reference_distance(int32_t) {
    return 0;
}
int32_t siege_place_tent_for_tribe(int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
void siege_post_archer_tribe(int32_t, int32_t) {}

void AiLords::search_from_home(int32_t player) {
    int32_t x = 0, y = 0;
    if (player < 1 || player > 8 || !campground_of(player, x, y)) return;
    map_search.search_path_to_tile(x, y, -1, -1, 8000, 0);
    map_search.record_queued_tiles_spaced_100(player);
}

void AiLords::plan_siege(int32_t player) {
    const int32_t target = players[player].ai_target_player;
    if (target < 1 || target > 8) return;
    world_map.attack_point_map.fill(0);
    siege_plan_lord_attack(player, target);
    search_from_home(target);
}

void AiLords::play_gathering_fx(int32_t player) {
    const auto& g = players[player].ai_gather_point;
    if (g.tile != 0) fx_manager.play_fx_at_panned(kGatheringFx, g.x, g.y);
}

int32_t AiLords::gather_attack_engineers(int32_t player, int32_t count) {
    int32_t tribe = 0, gathered = 0;
    const int32_t end = chimp_table.scan_end();
    for (int32_t row = 1; row < end && gathered < count; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.player != player || c.type != CHIMP_ENGINEER || c.ai_role != LORD_GROUP_ENGINEERS ||
            c.tribe > 0 || c.ai_status == 8 || !unit_is_live(row))
            continue;
        if (tribe == 0) tribe = tribe_table.alloc_tribe_from_top(player);
        if (tribe == 0) return 0;
        tribe_table.add_chimp_to_tribe(row, tribe);
        ++gathered;
    }
    return tribe;
}

void AiLords::make_attack_engines(int32_t player) {
    const int32_t engineers = lord_slot_row(player, LORD_SLOT_ENGINEERS);
    if (engineers == 0) return;
    const int32_t n = tribe_table.member_count(engineers);
    // The engineers the list's leading engines need, as far as the group holds them.
    int32_t sum = 0;
    for (int32_t i = 133; i <= 140; ++i) {
        const EngineRow* e = engine_row(lord_int(player, i));
        if (lord_int(player, i) <= 0 || !e || sum + e->engineers > n) break;
        sum += e->engineers;
    }
    for (int32_t i = 0; i < sum; ++i)
        if (tribe_table.remove_first_tribe_member(engineers) == 0) break;
    int32_t budget = n;
    for (int32_t i = 133; i <= 140; ++i) {
        const EngineRow* e = engine_row(lord_int(player, i));
        if (lord_int(player, i) <= 0 || !e) break;
        if (e->engineers > budget) continue;
        budget -= e->engineers;
        const int32_t tribe = gather_attack_engineers(player, e->engineers);
        if (tribe == 0) break;
        Tribe& t = tribe_table.rows[size_t(tribe)];
        t.kind = 11;
        t.task = int16_t(kTaskEngine);
        t.attack_group = int16_t(players[player].ai_attack_number);
        siege_place_tent_for_tribe(tribe, e->tent, 60, 15);
    }
}

void AiLords::send_tunnelers(int32_t player) {
    const int32_t group = lord_slot_row(player, LORD_SLOT_TUNNELERS);
    if (group == 0) return;
    while (tribe_table.member_count(group) > 0) {
        const int32_t chimp = tribe_table.tribe_member_at(group, 0);
        const int32_t tribe = tribe_table.alloc_tribe_from_top(player);
        if (chimp == 0 || tribe == 0) return;
        tribe_table.remove_chimp_from_tribe(chimp, group);
        tribe_table.add_chimp_to_tribe(chimp, tribe);
        Tribe& t = tribe_table.rows[size_t(tribe)];
        t.kind = TRIBE_KIND_TUNNELERS;
        t.task = int16_t(kTaskTunnel);
        t.attack_group = int16_t(players[player].ai_attack_number);
        siege_place_tent_for_tribe(tribe, 66, 50, 21);
    }
}

void AiLords::place_archer_group(int32_t player) {
    const int32_t row = lord_slot_row(player, LORD_SLOT_ARCHERS);
    if (row == 0) return;
    tribe_table.rows[size_t(row)].stance = 1;
    siege_post_archer_tribe(row, player);
}
