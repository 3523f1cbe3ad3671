// Searches that place a chimp relative to something else: a free tile around a structure, an
// enemy ladder to push down, whether a shooter still has something to shoot at; and the cave-in
// of a tunnel along a route.
#include <algorithm>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "structures/structure_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kTargetStructure = 9;
constexpr int32_t kSearchFailed = -1;
constexpr int32_t kLastSearchStage = 5;
constexpr int32_t kNoLadderDistance = 1000;
constexpr int32_t kBookedLadderPenalty = 10;
constexpr int16_t kLadderBooking = 25;
// Tiles the cave-in leaves alone: sea, water and the like, and the bits that mark them.
constexpr uint32_t kCollapseSkipBits = 0x20000081u;
constexpr int32_t kSolidGround = 15;
constexpr int32_t kDigDamage = 5;
constexpr int32_t kCollapseLowering = -2;

bool tile_in_map(int32_t tile) {
    return tile >= 0 && tile < kTileCount;
}

// Steps the search may take at each stage; each reach is tried from both corners.
int32_t stage_reach(int32_t stage) {
    return stage < 2 ? 20 : stage < 4 ? 40 : 80;
}

}  // namespace

int32_t ChimpTable::search_tile_near_structure(int32_t structure, int32_t player) {
    (void)player;
    if (!structure_table.is_row(structure)) return 0;
    Structure& s = structure_table[structure];
    int32_t& stage = s.search_word;
    if (stage < 0) return 0;
    if (stage > kLastSearchStage) {
        stage = kSearchFailed;
        return 0;
    }
    const bool from_left = stage % 2 == 1;
    const int32_t x = s.tile_x - (from_left ? 1 : 0);
    const int32_t y = s.tile_y - (from_left ? 0 : 1);
    const int32_t reach = stage_reach(stage);
    map_search.find_free_tile_near(-1, x, y);
    // The flood has no step limit of its own; a find beyond this stage's reach waits for a
    // later, wider stage.
    const bool found =
        map_search.result_c_tile != 0 &&
        std::max(std::abs(map_search.result_c_x - x), std::abs(map_search.result_c_y - y)) <= reach;
    if (found) {
        stage = kSearchFailed;
        return 1;
    }
    ++stage;
    return 0;
}

int32_t ChimpTable::chimp_can_reach_target(int32_t row) const {
    if (!valid_row(row)) return 0;
    const Chimp& c = rows[size_t(row)];
    if (c.player >= 0 && c.player <= 8 && players[c.player].enemies > 0) return 1;
    if (c.target_type == kTargetStructure) {
        const int32_t serial =
            valid_row(current_chimp) ? rows[size_t(current_chimp)].target_serial : 0;
        return structure_table.is_row(c.target_chimp) &&
                       structure_table.serial(c.target_chimp) == serial
                   ? 1
                   : 0;
    }
    return map_search.enemy_target_near_tile(c.player, c.aim_x / 8, c.aim_y / 8) ? 1 : 0;
}

int32_t ChimpTable::find_ladder_for_chimp(int32_t row) {
    if (!valid_row(row)) return 0;
    Chimp& c = rows[size_t(row)];
    if (!tile_in_map(c.tile_index) || c.player < 0 || c.player > 8) return 0;
    if (!(world_map.logic_layer[size_t(c.tile_index)] & LOGIC_WALL)) return 0;
    const PlayerRecord& rec = players[c.player];
    if (rec.enemy_count <= 0) return 0;
    const int32_t region = world_map.region_layer[size_t(c.tile_index)];
    const int32_t listed = std::min<int32_t>(rec.enemy_count, int32_t(rec.enemy_list.size()));
    int32_t best = 0, best_distance = kNoLadderDistance, best_x = 0, best_y = 0, best_tile = 0;
    for (int32_t i = 0; i < listed; ++i) {
        const int32_t e = rec.enemy_list[size_t(i)];
        if (!valid_row(e)) continue;
        const Chimp& l = rows[size_t(e)];
        if (l.type != CHIMP_LADDERMAN || l.ai_status != kLadderStanding) continue;
        // The ladderman's ladder is a link between two regions; it serves the chimp when one
        // of them is his. He is pushed from the first tile beside the ladderman that lies in
        // the chimp's region.
        const bool serves = std::any_of(
            map_search.links.begin(), map_search.links.end(), [&](const RegionLink& link) {
                return link.active && link.kind == REGION_LINK_LADDER && link.chimp == e &&
                       (link.region_a == region || link.region_b == region);
            });
        if (!serves) continue;
        map_search.point_x = map_search.point_y = -1;
        map_search.neighbour_in_region(region, l.tile_x, l.tile_y);
        const int32_t x = map_search.point_x, y = map_search.point_y;
        if (x < 0 || !is_on_diamond(x, y)) continue;
        int32_t distance = std::max(std::abs(x - c.tile_x), std::abs(y - c.tile_y));
        if (l.countdown_682 != 0) distance += kBookedLadderPenalty;
        if (distance < best_distance) {
            best = e, best_distance = distance;
            best_x = x, best_y = y, best_tile = map_rows.tile_index(x, y);
        }
    }
    if (best == 0) return 0;
    result_x = best_x;
    result_y = best_y;
    result_tile = best_tile;
    c.shot_target = int16_t(best);
    c.shot_target_serial = rows[size_t(best)].serial;
    c.shot_length = int16_t(best_distance);
    rows[size_t(best)].countdown_682 = kLadderBooking;
    return 1;
}

void ChimpTable::collapse_tunnel_along_path(int32_t row) {
    if (!valid_row(row)) return;
    const Chimp& c = rows[size_t(row)];
    WorldMap& w = world_map;
    int32_t x = c.route_start_x, y = c.route_start_y;
    for (int32_t i = 0; i < c.route_length; ++i) {
        const int32_t d = c.route_step(i);
        x += DIR_OFFSETS[d].dx;
        y += DIR_OFFSETS[d].dy;
        if (!is_on_diamond(x, y)) return;
        const int32_t tile = map_rows.tile_index(x, y);
        const size_t t = size_t(tile);
        if (w.logic_layer[t] & kCollapseSkipBits) continue;
        if (w.structure_layer[t] != 0 ||
            (w.height_layer[t] > kSolidGround && w.base_height_layer[t] > kSolidGround)) {
            w.damage_tile(tile, x, y, kDigDamage, 0, c.player, 0, 0);
        } else {
            w.adjust_low_ground(tile, x, y, kCollapseLowering);
            w.height_layer[t] = 0;
        }
        map_search.mark_changed_area(1, x, y);
    }
}
