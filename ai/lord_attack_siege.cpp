// Where a lord's attack meets the siege planner: the analysis of the target's castle from the
// gathering point, the siege tents and tunnels raised for the attack's engineers and tunnelers,
// the archers' firing places, and the home areas by which the attack's depth is chosen.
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
#include "net/net_session.h"
#include "rules/players.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kTaskEngine = 1040, kTaskTunnel = 1045;
constexpr int32_t kGatheringFx = 20;
constexpr int32_t kTunnelBuildKind = 66;
// The distance flood of a home area stops past this step.
constexpr int32_t kHomeAreaLimit = 252;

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

int32_t siege_points_listed(int32_t attacker, SiegePointKind kind) {
    const AttackPointSet* set = siege_ai.set_of(attacker);
    if (!set) return 0;
    switch (kind) {
        case SiegePointKind::hack:
            return set->list(ATTACK_POINT_HACK).count;
        case SiegePointKind::scale:
            return set->list(ATTACK_POINT_SCALE).count;
        case SiegePointKind::town:
            return set->list(ATTACK_POINT_TOWN).count;
        case SiegePointKind::gate:
            return set->list(ATTACK_POINT_GATE).count;
        case SiegePointKind::moat:
        case SiegePointKind::moat_to_fill:
            return set->list(ATTACK_POINT_MOAT).count;
        case SiegePointKind::wide:
            return set->list(ATTACK_POINT_WIDE).count;
        case SiegePointKind::people:
            return siege_ai.shared[ATTACK_POINT_PEOPLE].count;
        case SiegePointKind::lord:
            return siege_ai.shared[ATTACK_POINT_LORD].count;
        default:
            return 0;
    }
}

// The nearest castle distance of a wall tile to hack: the ranged groups stand back from it.
int32_t siege_reference_distance(int32_t attacker) {
    return siege_ai.class_limit_of(attacker);
}

void AiLords::search_from_home(int32_t player) {
    int32_t x = 0, y = 0;
    if (player < 1 || player > 8 || !campground_of(player, x, y)) return;
    map_search.search_path_to_tile(x, y, -1, -1, 8000, 0);
    map_search.record_queued_tiles_spaced_100(player);
}

void AiLords::set_siege_start(int32_t player, int32_t target) {
    SiegeAi& s = siege_ai;
    const auto& g = players[player].ai_gather_point;
    const int32_t from = g.tile > 0 && g.tile < kTileCount ? g.tile : 0;
    s.start_region = from ? world_map.region_layer[size_t(from)] : 0;
    s.start_mark = from ? world_map.player_tile_maps[size_t(target)][size_t(from)] : 0;
    s.start_zone_size = s.start_region > 0 && s.start_region < kMaxRegions
                            ? map_search.region_tile_counts[size_t(s.start_region)]
                            : 0;
    int32_t cx = 0, cy = 0;
    s.keep_region = campground_of(target, cx, cy)
                        ? world_map.region_layer[size_t(map_rows.tile_index(cx, cy))]
                        : 0;
}

// The lord's attack is read by the same analysis as an invasion, from his gathering point
// instead of a signpost.
void AiLords::plan_siege(int32_t player) {
    const int32_t target = players[player].ai_target_player;
    if (target < 1 || target > 8) return;
    world_map.attack_point_map.fill(0);
    set_siege_start(player, target);
    SiegeAi& s = siege_ai;
    s.gather_targeted_tiles(player);
    s.plan_attack(player, target);
    s.score_points(target, player);
    s.count_free_scale_points(1, player);
    s.count_free_town_points(1, player);
    s.count_free_gate_points(1, player);
    s.count_free_wide_points(1, player);
    s.count_free_moat_points(1, player);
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
        siege_ai.place_siege_tent_for_tribe(tribe, e->tent, 60, TRIBE_ORDER_MAN_STRUCTURE);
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
        siege_ai.place_siege_tent_for_tribe(tribe, kTunnelBuildKind, 50, TRIBE_ORDER_DIG_TUNNEL);
    }
}

void AiLords::place_archer_group(int32_t player) {
    const int32_t row = lord_slot_row(player, LORD_SLOT_ARCHERS);
    if (row == 0) return;
    tribe_table.rows[size_t(row)].stance = 1;
    // A firing tile 11..16 steps out from the castle, found as a raiding band's near search
    // finds it.
    siege_ai.raid_open_ground_near(row);
}

// ---- Home areas ----

namespace {

// How far the land reaches from the player's castle area, as the distance flood out of it
// measures it; the flood's marks stay in his tile map. The area is flooded whole, as an attack
// floods it before it chooses its gathering depth: from the small area of a short flood the
// land would seem to reach farther than any attack's map, and no tile would lie at the depth
// chosen from it.
void measure_home_area(int32_t player) {
    AttackPointSet* set = siege_ai.set_of(player);
    if (!set) return;
    set->target_player = player;
    world_map.castle_area_map.fill(0);
    map_search.flood_castle_area(player, 0);
    map_search.build_attack_distance_map(kHomeAreaLimit, 0, 1, player);
    players[player].ai_home_area = map_search.distance_map_result;
    set->target_player = 1;
}

}  // namespace

void ai_measure_home_areas() {
    for (int32_t p = 1; p <= 8; ++p)
        if (net_session.slot_has_human(p) || net_session.computer_slots[size_t(p)] != 0)
            measure_home_area(p);
}

void ai_measure_home_area_player1() {
    if (AttackPointSet* set = siege_ai.set_of(1)) set->target_player = 1;
    measure_home_area(1);
}
