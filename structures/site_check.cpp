// Whether a build item may stand with its anchor on a tile: the per-item rules (storage that
// must touch storage, ore under a mine, fertile ground under a farm, the squares a keep, barracks,
// guild, smelter or gate brings with it) and the per-cell test of the footprint. The verdict
// lands in the world map's result words; nothing else changes, so every machine reaches the same
// verdict when a placement chore is applied.
#include <array>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/placement_preview.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

constexpr uint32_t kReservedSquare = 0x4;  // a farm's reserved area
constexpr uint32_t kVegFootprint = LOGIC_VEG_FOOTPRINT;
constexpr uint32_t kFarmFields = 0x0f000000;
constexpr int32_t kFirstSmallVeg = 2000;

// Site refusal codes: indices of the refusal texts.
enum : int32_t {
    SITE_NO_GOODS_YARD_NEAR = 3,
    SITE_NO_ARMOURY_NEAR = 4,
    SITE_TOO_LITTLE_IRON = 5,
    SITE_NO_PITCH = 6,
    SITE_NO_GRANARY_NEAR = 7,
    SITE_ENEMY_NEAR = 17,
    SITE_TOO_FAR_FROM_KEEP = 18,
    SITE_ENEMIES_NEAR_OWN = 20,
    SITE_SIGNPOST_NEAR = 21,
    SITE_TOO_LITTLE_FERTILE = 22,
    SITE_TOO_LITTLE_GRASS = 23,
    SITE_TOO_MANY_DOG_CAGES = 1000,
};

constexpr int32_t kBridgeKind = 94;
constexpr int32_t kTunnelKind = 66;
constexpr int32_t kTunnelReachSteps = 76;
constexpr int32_t kDrawbridgeKind = 105;
constexpr int32_t kDrawbridgeMaxGround = 12;
constexpr int32_t kDogCageKind = 312;
constexpr int32_t kMaxDogCages = 10;
constexpr int32_t kMinGrassland = 50;
constexpr int32_t kStorageUnitRadius = 3;
constexpr int32_t kSiegeUnitRadius = 3;
constexpr int32_t kEnemyBuildingSteps = 7;
constexpr int32_t kEnemyStructureSteps = 2;
constexpr int32_t kSignpostExtraSteps = 5;
constexpr int32_t kNoKeepTest = -1;

// How near enemies and signposts may come, by build kind.
enum NearRule : int32_t {
    NEAR_NONE,     // gatherers, farms, mines, tunnels and ponds go anywhere
    NEAR_STORAGE,  // goods yard, granary, armoury: enemy units in network games only
    NEAR_DEFENCE,  // gates, towers, traps: also enemy buildings and the keep distance
    NEAR_SIEGE,    // siege engines and their tent
    NEAR_OTHER,    // everything else: enemy units and signposts
};

struct NearRuleOf {
    NearRule rule;
    int32_t extra_distance;  // added to the keep distance of defence items
};

NearRuleOf near_rule_of(int32_t kind) {
    if (kind == 52 || kind == 80 || kind == 81) return {NEAR_STORAGE, 0};
    if ((kind >= 100 && kind <= 104) || kind == 106 || kind == 107 ||
        (kind >= 110 && kind <= 114) || (kind >= 140 && kind <= 147))
        return {NEAR_DEFENCE, 0};
    if (kind == 98 || kind == 99 || kind == 105 || kind == kDogCageKind) return {NEAR_DEFENCE, 5};
    if ((kind >= 190 && kind <= 194) || kind == 358) return {NEAR_SIEGE, 0};
    if (kind == 51 || kind == 55 || kind == 56 || kind == 57 || kind == 66 ||
        (kind >= 70 && kind <= 73) || kind == 90 || kind == 91 || kind == 109 ||
        (kind >= 325 && kind <= 328))
        return {NEAR_NONE, 0};
    return {NEAR_OTHER, 0};
}

// Runs the test over the footprint's cells and stops at the first cell it holds for.
template <typename F>
bool any_cell(int32_t x, int32_t y, int32_t side, F&& test) {
    WorldMap& w = world_map;
    w.footprint_cell(0, side);
    const int32_t cells = w.footprint_cell_count;
    for (int32_t i = 0; i < cells; ++i) {
        w.footprint_cell(i, side);
        if (test(x + w.footprint_cell_x, y + w.footprint_cell_y)) return true;
    }
    return false;
}

bool stands_on_own_wall(int32_t kind) {
    return (kind >= 100 && kind <= 104) || (kind >= 110 && kind <= 114) ||
           (kind >= 140 && kind <= 147);
}

int32_t height_tolerance_of(int32_t type) {
    switch (type) {
        case STRUCT_OXEN_BASE:
        case STRUCT_QUARRY:
        case STRUCT_QUARRYPILE:
            return 40;
        case STRUCT_WHEATFARM:
        case STRUCT_HOPSFARM:
        case STRUCT_APPLEFARM:
            return 80;
        case STRUCT_PARADEGROUND_OIL:
            return 24;
        default:
            return 12;
    }
}

// Gatherers, barracks, workshops, towers and raider camps a computer lord may put on small map
// objects in a network game.
bool tolerates_small_veg(int32_t type) {
    return type == 3 || type == 4 || type == 5 || type == 8 || type == 9 ||
           (type >= 20 && type <= 29) || (type >= 74 && type <= 78) || type == 106;
}

int32_t terrain_mode_of(int32_t type) {
    if (type == STRUCT_PITCH_DIGGER) return 1;
    if (type == STRUCT_SIEGE_TENT || (type >= STRUCT_CATAPULT && type <= STRUCT_PORTABLE_SHIELD))
        return 2;
    return 0;
}

int32_t tile_of(int32_t x, int32_t y) {
    if (uint32_t(x) >= uint32_t(kMapWidth) || uint32_t(y) >= uint32_t(kMapRows)) return -1;
    if (!map_rows.is_tile_in_play_area(x, y)) return -1;
    const int32_t tile = map_rows.tile_index(x, y);
    return (world_map.logic_layer[size_t(tile)] & LOGIC_OFF_MAP) ? -1 : tile;
}

struct Square {
    int8_t x, y, side;
};

// The squares an item brings beside its footprint, checked like the footprint itself.
struct AttachedSquares {
    std::array<Square, 8> squares;
    int32_t count;
};

constexpr AttachedSquares kKeepSquares[2] = {
    {{{{2, 7, 1}, {3, 7, 1}, {4, 7, 1}, {0, 8, 7}, {7, 2, 5}}}, 5},
    {{{{4, 11, 1}, {5, 11, 1}, {6, 11, 1}, {2, 12, 7}, {11, 6, 5}}}, 5},
};
constexpr AttachedSquares kBarracksSquares[4] = {
    {{{{5, 0, 5}, {0, 5, 5}, {5, 5, 5}}}, 3},
    {{{{0, -5, 5}, {5, 0, 5}, {5, -5, 5}}}, 3},
    {{{{-5, 0, 5}, {0, -5, 5}, {-5, -5, 5}}}, 3},
    {{{{0, 5, 5}, {-5, 0, 5}, {-5, 5, 5}}}, 3},
};
constexpr AttachedSquares kSmelterSquares[4] = {
    {{{{0, 4, 4}}}, 1}, {{{{4, 0, 4}}}, 1}, {{{{0, -4, 4}}}, 1}, {{{{-4, 0, 4}}}, 1}};
constexpr AttachedSquares kWoodenGateSquares[4] = {
    {{{{-3, 1, 3}, {3, 1, 3}, {-3, 0, 1}, {-2, 0, 1}, {-1, 0, 1}, {3, 0, 1}, {4, 0, 1}, {5, 0, 1}}},
     8},
    {{{{-1, -3, 3},
       {-1, 3, 3},
       {2, -3, 1},
       {2, -2, 1},
       {2, -1, 1},
       {2, 3, 1},
       {2, 4, 1},
       {2, 5, 1}}},
     8},
    {{{{-3, -1, 3},
       {3, -1, 3},
       {-3, 2, 1},
       {-2, 2, 1},
       {-1, 2, 1},
       {3, 2, 1},
       {4, 2, 1},
       {5, 2, 1}}},
     8},
    {{{{1, -3, 3}, {1, 3, 3}, {0, -3, 1}, {0, -2, 1}, {0, -1, 1}, {0, 3, 1}, {0, 4, 1}, {0, 5, 1}}},
     8},
};

const AttachedSquares* attached_squares(int32_t kind, int32_t facing_index) {
    static constexpr AttachedSquares kGuildSquare[4] = {
        {{{{0, 5, 5}}}, 1}, {{{{5, 0, 5}}}, 1}, {{{{0, -5, 5}}}, 1}, {{{{-5, 0, 5}}}, 1}};
    const size_t f = size_t(facing_index & 3);
    if (kind == 60 || kind == 61) return &kKeepSquares[0];
    if (kind == 62) return &kKeepSquares[1];
    if (kind == 86 || kind == 87) return &kBarracksSquares[f];
    if (kind == 88 || kind == 89) return &kGuildSquare[f];
    if (kind == 180) return &kSmelterSquares[f];
    if (kind >= 140 && kind <= 143) return &kWoodenGateSquares[kind - 140];
    return nullptr;
}

// A further storage building must touch one of the player's; too many empty ones refuse.
struct StorageRule {
    int32_t kind;
    int32_t key_slot;
    int32_t type;
    int32_t empty_limit;
    int32_t code;
};
constexpr StorageRule kStorageRules[] = {
    {52, 1, STRUCT_GOODS_YARD, 32, SITE_NO_GOODS_YARD_NEAR},
    {80, 2, STRUCT_GRANARY, 8, SITE_NO_GRANARY_NEAR},
    {81, 3, STRUCT_ARMOURY, 8, SITE_NO_ARMOURY_NEAR},
};

int32_t empty_storage_count(int32_t player, int32_t type) {
    int32_t count = 0;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        if (structure_table.is_finished_of(row, player, type) &&
            structure_table[row].goods_total <= 0)
            ++count;
    }
    return count;
}

// Enemies, the keep distance of network games and signposts, by the item's near rule. Only
// bounded neighbourhood searches run here, so the check stays cheap enough for every frame.
void check_enemies_near_site(int32_t player, int32_t x, int32_t y, int32_t kind, int32_t side) {
    WorldMap& w = world_map;
    const auto refuse = [&](int32_t code) {
        w.site_refused = 1;
        w.site_refusal = code;
    };
    const NearRuleOf near = near_rule_of(kind);
    if (near.rule == NEAR_NONE) return;
    const bool network = net_session.net_mode != NET_MODE_SINGLE;
    const int32_t mode = game_session.game_mode;
    const bool editing = mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY;
    const int32_t radius = network ? 15 : 30;
    const auto unit_near = [&](int32_t r) {
        return any_cell(x, y, side, [&](int32_t cx, int32_t cy) {
            return map_search.player_unit_near_tile(player, cx, cy, r);
        });
    };
    const auto signpost_near = [&] {
        return map_search.signpost_near_tile(
            x, y, players.game_state.keep_clearing_radius + kSignpostExtraSteps);
    };
    switch (near.rule) {
        case NEAR_STORAGE:
            if (network && unit_near(kStorageUnitRadius)) refuse(SITE_ENEMY_NEAR);
            break;
        case NEAR_DEFENCE: {
            if (kind == kDogCageKind && player >= 1 && player < kPlayerRows &&
                players[player].dog_cages >= kMaxDogCages) {
                refuse(SITE_TOO_MANY_DOG_CAGES);
                return;
            }
            const int32_t keep_distance = w.keep_distance_for_map_size() + near.extra_distance;
            if (mode == GAME_MODE_MAP_EDITOR) {
                if (any_cell(x, y, side, [&](int32_t cx, int32_t cy) {
                        return map_search.enemy_building_near_tile(
                            player, cx, cy, kEnemyBuildingSteps, kNoKeepTest);
                    }))
                    refuse(SITE_ENEMY_NEAR);
            } else if (mode != GAME_MODE_EDITOR_PLAY) {
                any_cell(x, y, side, [&](int32_t cx, int32_t cy) {
                    if (map_search.player_unit_near_tile(player, cx, cy, radius)) {
                        refuse(SITE_ENEMY_NEAR);
                    } else if (network && map_search.enemy_building_near_tile(
                                              player, cx, cy, kEnemyBuildingSteps, kNoKeepTest)) {
                        refuse(SITE_ENEMY_NEAR);
                    } else if (network &&
                               map_search.tile_clear_of_keeps(player, cx, cy, keep_distance)) {
                        refuse(SITE_TOO_FAR_FROM_KEEP);
                    }
                    return w.site_refused != 0;
                });
            }
            if (signpost_near()) refuse(SITE_SIGNPOST_NEAR);
            break;
        }
        case NEAR_SIEGE:
            if (!editing && unit_near(kSiegeUnitRadius)) refuse(SITE_ENEMY_NEAR);
            break;
        default:
            if (editing) break;
            if (unit_near(radius)) refuse(SITE_ENEMY_NEAR);
            if (signpost_near()) refuse(SITE_SIGNPOST_NEAR);
            break;
    }
    // Nothing of another team may stand right beside an item that has a near rule.
    if (!w.site_refused && any_cell(x, y, side, [&](int32_t cx, int32_t cy) {
            return map_search.enemy_structure_near_tile(player, cx, cy, kEnemyStructureSteps);
        }))
        refuse(SITE_ENEMY_NEAR);
}

}  // namespace

int32_t WorldMap::test_site_tile(int32_t tile, int32_t player, int32_t kind, int32_t relaxed) {
    if (uint32_t(tile) >= uint32_t(kTileCount)) return 1;
    const size_t t = size_t(tile);
    const uint32_t logic = logic_layer[t];
    const bool own_wall = (logic & LOGIC_WALL) && (owner_layer[t] & 7) + 1 == player;
    const int32_t h = own_wall && stands_on_own_wall(kind) ? base_height_layer[t] : height_layer[t];
    if (site_height_limit >= 0 && h > site_height_limit) {
        if (kind >= 70 && kind <= 73) site_farm_height_notice = 74 - kind;
        return 1;
    }
    if (site_height_limit < 0 && h < -site_height_limit) return 1;
    if (h > site_min_height + site_height_tolerance) return 1;
    if ((logic & LOGIC_PITCH) && kind == 99) return 1;
    if (structure_layer[t] != 0) return 2;
    // A chimp already on its way onto the tile would finish the step onto the new footprint and
    // stand there, hemmed in by it: it counts as standing on the tile.
    int32_t chimp = chimp_head_layer[t];
    if (chimp == 0) chimp = chimp_table.chimp_stepping_onto(tile);
    if (chimp != 0) {
        if (net_session.is_computer_slot(player)) {
            // A computer lord builds over his own men and anyone's peasants, never over a lord
            // or another player's fighter.
            const bool foreign = chimp_table.owner(chimp) != player;
            if (chimp_table.type(chimp) == CHIMP_LORD ||
                (foreign && chimp_table[chimp].fighter != 0))
                return 1;
        } else if (chimp_table.type(chimp) != CHIMP_CHICKEN) {
            return 1;
        }
    }
    if (logic & (LOGIC_SEA | LOGIC_OFF_MAP | LOGIC_WATER)) return 1;
    if ((logic & LOGIC_WALL) && !(own_wall && stands_on_own_wall(kind))) return 1;
    if ((logic & kReservedSquare) && !relaxed) return 1;
    if (logic & (LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK)) return 1;
    // Trees stand in the way; plants are cleared by the placement.
    const int32_t veg = veg_layer[t];
    if ((logic & (LOGIC_VEG | kVegFootprint)) && veg >= 1 && veg < kFirstSmallVeg &&
        !veg_type_is_plant(veg_table.veg_type(veg)) &&
        !(net_session.net_mode != NET_MODE_SINGLE && net_session.is_computer_slot(player)))
        return 1;
    if ((logic & kFarmFields) && !relaxed) return 1;
    if (logic & LOGIC_FORD) return 1;
    if ((logic & LOGIC_SMALL_VEG) && !(logic & LOGIC_WALL) && !site_allow_small_veg) return 1;
    if ((logic & LOGIC_MOAT) && !site_allow_moat) return 1;
    if ((logic & LOGIC_DARK_GROUND) && !site_terrain_mode) return 1;
    return 0;
}

void WorldMap::check_structure_site(int32_t player, int32_t x, int32_t y, int32_t build_kind,
                                    int32_t side) {
    const bool relaxed = side < 0;
    if (relaxed) side = 2;
    const int32_t kind = build_kind & 0xffff;
    site_refused = 0;
    site_farm_height_notice = 0;
    placement_side_offset = 0;
    placement_side = 15;
    const int32_t type = build_kind_to_structure_type(kind);
    site_height_limit = 200;
    site_height_tolerance = height_tolerance_of(type);
    site_allow_small_veg = tolerates_small_veg(type) && net_session.in_network_game() &&
                           net_session.is_computer_slot(player);
    site_terrain_mode = terrain_mode_of(type);
    site_allow_moat = type == STRUCT_DRAWBRIDGE;
    if (kind == kBridgeKind) return;
    begin_site_check(x, y, side);
    if (!relaxed) check_enemies_near_site(player, x, y, kind, side);
    if (kind == kDrawbridgeKind && site_max_height > kDrawbridgeMaxGround) site_refused = 1;
    int32_t quarry = 0, iron = 0, pitch = 0, fertile = 0, grass = 0;
    footprint_cell(0, side);
    const int32_t cells = footprint_cell_count;
    for (int32_t i = 0; i < cells; ++i) {
        footprint_cell(i, side);
        const int32_t tile = tile_of(x + footprint_cell_x, y + footprint_cell_y);
        if (tile < 0) {
            site_refused = 2;
            return;
        }
        const uint32_t logic = logic_layer[size_t(tile)];
        quarry += (logic & LOGIC_STONE) != 0;
        iron += (logic & LOGIC_IRON) != 0;
        pitch += (logic & LOGIC_PITCH_GROUND) != 0;
        if (!(logic & LOGIC_WATER)) {
            const uint8_t ground = logic2_layer[size_t(tile)];
            const int32_t rich =
                ((ground & LOGIC2_FERTILE_2) != 0) + ((ground & LOGIC2_FERTILE_3) != 0);
            grass += rich;
            fertile += rich + ((ground & LOGIC2_FERTILE_1) != 0);
        }
        if (test_site_tile(tile, player, kind, 0) != 0) site_refused = 1;
    }
    if (relaxed) return;
    if (kind >= 70 && kind <= 73) {
        if (fertile < cells) {
            site_refused = 1;
            site_refusal = SITE_TOO_LITTLE_FERTILE;
        } else if (grass < kMinGrassland) {
            site_refused = 1;
            site_refusal = SITE_TOO_LITTLE_GRASS;
        }
    } else if (kind == 56 && quarry < 8) {
        site_refused = 1;
    } else if (kind == 90 && iron < 4) {
        site_refused = 1;
        site_refusal = SITE_TOO_LITTLE_IRON;
    } else if (kind == 91 && pitch == 0) {
        site_refused = 1;
        site_refusal = SITE_NO_PITCH;
    } else if (kind == kTunnelKind) {
        // A tunnel is dug toward something to bring down: a wall or building of another team
        // within reach over open ground.
        map_search.search_enemy_wall_or_structure(player, 0, kTunnelReachSteps, x, y);
        if (map_search.result_a_tile == 0) site_refused = 1;
    }
    for (const StorageRule& r : kStorageRules) {
        if (kind != r.kind || player < 1 || player >= kPlayerRows) continue;
        if (players[player].key_structures[size_t(r.key_slot)].structure == 0) break;
        if (empty_storage_count(player, r.type) >= r.empty_limit) {
            site_refused = 1;
        } else if (!structure_table.has_adjacent_structure(player, x, y, side, r.type)) {
            site_refused = 1;
            site_refusal = r.code;
        }
    }
    const int32_t facing_index = (kind >= 60 && kind <= 62) ? 0 : placement_facing;
    const AttachedSquares* attached = attached_squares(kind, facing_index);
    if (!attached) return;
    for (int32_t s = 0; s < attached->count; ++s) {
        const Square& q = attached->squares[size_t(s)];
        footprint_cell(0, q.side);
        for (int32_t i = 0; i < footprint_cell_count; ++i) {
            footprint_cell(i, q.side);
            const int32_t tile = tile_of(x + q.x + footprint_cell_x, y + q.y + footprint_cell_y);
            if (tile < 0) {
                site_refused = 2;
                return;
            }
            if (test_site_tile(tile, player, kind, 0) != 0) site_refused = 1;
        }
    }
}

// ---- The demolish check ----------------------------------------------------------------------

namespace {

constexpr uint16_t kDemolishSent = 0x400;  // the tile's demolition is already on its way

// The lord's keep with its doors and campground (pulling one down takes the keep's group), the
// signpost, ruins and ponds belong to the map. The editor's test play keeps only the signpost.
bool kept_from_demolition(int32_t type, int32_t mode) {
    if (mode == GAME_MODE_MAP_EDITOR) return false;
    if (mode == GAME_MODE_EDITOR_PLAY) return type == STRUCT_SIGNPOST;
    switch (type) {
        case STRUCT_RUINS:
        case STRUCT_SIGNPOST:
        case STRUCT_CAMPGROUND:
        case STRUCT_KEEPDOOR_LEFT:
        case STRUCT_KEEPDOOR_RIGHT:
        case STRUCT_KEEPDOOR:
        case STRUCT_POND:
            return true;
        default:
            return type >= STRUCT_KEEP1 && type <= STRUCT_KEEP5;
    }
}

// Types whose anchor carries no building bit and that still stand as a whole.
bool stands_without_building_bits(int32_t type) {
    return (type >= STRUCT_GATE_MAIN && type <= STRUCT_DRAWBRIDGE) || type == STRUCT_KEEPDOOR ||
           type == STRUCT_KILLING_PIT;
}

int32_t tile_in_map(int32_t tile) {
    return tile > 0 && tile < kTileCount ? tile : 0;
}

}  // namespace

DemolishTarget WorldMap::check_demolish_target(int32_t player, int32_t x, int32_t y,
                                               const DemolishPick& pick) {
    constexpr DemolishTarget kNone{DemolishTarget::NONE, 0};
    const auto refuse = [&] {
        site_refused = 1;
        return kNone;
    };
    found_structure = 0;
    if (tile_of(x, y) < 0) return refuse();
    site_refused = 0;
    const StructureTable& st = structure_table;
    const int32_t s = st.is_live(pick.structure) ? pick.structure : 0;
    if (s != 0) x = st.tile_x(s), y = st.tile_y(s);
    const int32_t wall = tile_in_map(pick.wall_tile), moat = tile_in_map(pick.moat_tile);
    const auto own_wall = [&] { return (owner_layer[size_t(wall)] & 7) + 1 == player; };
    const auto own_moat_site = [&] {
        const int32_t site = find_moat_site(moat);
        return site > 0 && players.same_team(moat_sites[size_t(site)].player, player);
    };
    const bool own_structure = s != 0 && (player == 0 || st.owner(s) == player);
    const int32_t mode = game_session.game_mode;
    if (mode != GAME_MODE_MAP_EDITOR && mode != GAME_MODE_EDITOR_PLAY) {
        const int32_t radius = net_session.net_mode != NET_MODE_SINGLE ? 15 : 30;
        if (map_search.player_unit_near_tile(player, x, y, radius)) {
            // Only a player's own target is worth telling him why.
            const bool own =
                s != 0 ? own_structure : (wall != 0 ? own_wall() : moat != 0 && own_moat_site());
            site_refusal = own ? SITE_ENEMIES_NEAR_OWN : 0;
            return refuse();
        }
    }
    if (pick.pitch_ditch > 0 && pick.pitch_ditch < kPitchDitchRows) {
        if (pitch_ditches[size_t(pick.pitch_ditch)].player != player) return refuse();
        found_structure = -pick.pitch_ditch;
        return {DemolishTarget::PITCH_DITCH, 0};
    }
    if (!own_structure) site_refused = 1;
    // A drag takes only tiles of the kind it started on.
    DemolishTarget tile_target = kNone;
    if (wall != 0) {
        if (logic_layer[size_t(wall)] & LOGIC_WALL_PART) return refuse();
        if (structure_layer[size_t(wall)] == 0 && !pick.moat_drag) {
            if (!own_wall() || (tile_flags16_layer[size_t(wall)] & kDemolishSent)) return refuse();
            tile_target = {DemolishTarget::WALL_TILE, wall};
        }
    }
    if (tile_target.kind == DemolishTarget::NONE && moat != 0 && s == 0) {
        if (pick.wall_drag || !own_moat_site() ||
            (tile_flags16_layer[size_t(moat)] & kDemolishSent))
            return refuse();
        tile_target = {DemolishTarget::MOAT_TILE, moat};
    }
    if (tile_target.kind != DemolishTarget::NONE) {
        if (chimp_head_layer[size_t(tile_target.tile)] != 0) return refuse();
        site_refused = 0;
        return tile_target;
    }
    if (pick.wall_drag || pick.moat_drag || site_refused) return refuse();
    const int32_t type = st.structure_type(s);
    if (kept_from_demolition(type, mode)) return refuse();
    const uint32_t anchor = logic_layer[size_t(map_rows.tile_index(x, y))];
    if (!(anchor & (LOGIC_STRUCTURE_BLOCK | LOGIC_STRUCTURE)) &&
        !stands_without_building_bits(type))
        return refuse();
    found_structure = s;
    return {DemolishTarget::STRUCTURE, 0};
}

bool site_attached_square(int32_t kind, int32_t facing_index, int32_t n, SiteSquare& out) {
    const AttachedSquares* attached = attached_squares(kind, facing_index);
    if (!attached || n < 0 || n >= attached->count) return false;
    const Square& q = attached->squares[size_t(n)];
    out = {q.x, q.y, q.side};
    return true;
}
