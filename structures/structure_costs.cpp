#include <algorithm>

#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/world_map.h"

namespace {

// clang-format off
// Building cost of each structure type: wood, stone, iron, pitch, gold.
constexpr std::array<CostRow, kStructureTypeCount> kStructureCosts = {{
    {0, 0, 0, 0, 0},  // 0 NONE
    {6, 0, 0, 0, 0},  // 1 HOUSE1
    {6, 0, 0, 0, 0},  // 2 HOUSE
    {3, 0, 0, 0, 0},  // 3 WOODCUTTERS_HUT
    {5, 0, 0, 0, 0},  // 4 OXEN_BASE
    {20, 0, 0, 0, 0},  // 5 IRON_MINE
    {20, 0, 0, 0, 0},  // 6 PITCH_DIGGER
    {5, 0, 0, 0, 0},  // 7 HUNTERS_HUT
    {10, 0, 0, 0, 0},  // 8 BARRACKS
    {0, 15, 0, 0, 0},  // 9 BARRACKS2
    {0, 0, 0, 0, 0},  // 10 GOODS_YARD
    {5, 0, 0, 0, 0},  // 11 ARMOURY
    {20, 0, 0, 0, 100},  // 12 FLETCHERS_WORKSHOP
    {20, 0, 0, 0, 200},  // 13 BLACKSMITHS_WORKSHOP
    {10, 0, 0, 0, 100},  // 14 POLETURNERS_WORKSHOP
    {20, 0, 0, 0, 100},  // 15 ARMOURERS_WORKSHOP
    {10, 0, 0, 0, 100},  // 16 TANNERS_WORKSHOP
    {10, 0, 0, 0, 0},  // 17 BAKERS_WORKSHOP
    {10, 0, 0, 0, 0},  // 18 BREWERS_WORKSHOP
    {5, 0, 0, 0, 0},  // 19 GRANARY
    {20, 0, 0, 0, 0},  // 20 QUARRY
    {0, 0, 0, 0, 0},  // 21 QUARRYPILE
    {20, 0, 0, 0, 100},  // 22 INN
    {20, 0, 0, 0, 150},  // 23 HEALER
    {10, 0, 0, 0, 100},  // 24 ENGINEERS_GUILD
    {10, 0, 0, 0, 100},  // 25 TUNNELLERS_GUILD
    {5, 0, 0, 0, 0},  // 26 TRADEPOST
    {0, 0, 0, 0, 30},  // 27 WELL
    {0, 0, 10, 0, 100},  // 28 OIL_SMELTER
    {10, 0, 0, 0, 0},  // 29 SPARE29
    {15, 0, 0, 0, 0},  // 30 WHEATFARM
    {15, 0, 0, 0, 0},  // 31 HOPSFARM
    {5, 0, 0, 0, 0},  // 32 APPLEFARM
    {10, 0, 0, 0, 0},  // 33 CATTLEFARM
    {20, 0, 0, 0, 0},  // 34 MILL
    {20, 0, 0, 0, 400},  // 35 STABLES
    {0, 0, 0, 0, 250},  // 36 CHURCH1
    {0, 0, 0, 0, 500},  // 37 CHURCH2
    {0, 0, 0, 0, 1000},  // 38 CHURCH3
    {0, 0, 0, 0, 0},  // 39 RUINS
    {0, 0, 0, 0, 0},  // 40 KEEP1
    {0, 0, 0, 0, 0},  // 41 KEEP2
    {0, 0, 0, 0, 0},  // 42 KEEP3
    {0, 0, 0, 0, 0},  // 43 KEEP4
    {0, 0, 0, 0, 0},  // 44 KEEP5
    {0, 20, 0, 0, 0},  // 45 GATE_MAIN
    {0, 10, 0, 0, 0},  // 46 GATE_INNER
    {10, 0, 0, 0, 0},  // 47 GATE_WOOD
    {0, 0, 0, 0, 0},  // 48 GATE_POSTERN
    {10, 0, 0, 0, 0},  // 49 DRAWBRIDGE
    {0, 0, 0, 0, 0},  // 50 TUNNEL_ENTRANCE
    {0, 0, 0, 0, 0},  // 51 PARADEGROUND_OIL
    {0, 0, 0, 0, 0},  // 52 SIGNPOST
    {0, 0, 0, 0, 0},  // 53 PARADEGROUND_ENG
    {0, 0, 0, 0, 150},  // 54 SIEGE_TENT
    {0, 0, 0, 0, 0},  // 55 CAMPGROUND
    {0, 0, 0, 0, 0},  // 56 PARADEGROUND_MISS
    {0, 0, 0, 0, 0},  // 57 PARADEGROUND_LGT
    {0, 0, 0, 0, 0},  // 58 PARADEGROUND_HVY
    {0, 0, 0, 0, 0},  // 59 PARADEGROUND_TUN
    {0, 0, 0, 0, 0},  // 60 GATEHOUSE
    {0, 0, 0, 0, 0},  // 61 TOWER
    {0, 0, 0, 0, 50},  // 62 GALLOWS
    {0, 0, 0, 0, 45},  // 63 STOCKS
    {0, 0, 0, 0, 40},  // 64 SPARE64
    {0, 0, 0, 0, 25},  // 65 MAYPOLE
    {0, 0, 0, 0, 30},  // 66 GARDEN
    {6, 0, 0, 0, 0},  // 67 KILLING_PIT
    {0, 0, 0, 1, 0},  // 68 PITCH_DITCH
    {0, 0, 0, 0, 0},  // 69 SIEGE_TOWER_BRIDGE
    {0, 0, 0, 0, 60},  // 70 WATERPOT
    {0, 0, 0, 0, 0},  // 71 KEEPDOOR_LEFT
    {0, 0, 0, 0, 0},  // 72 KEEPDOOR_RIGHT
    {0, 0, 0, 0, 0},  // 73 KEEPDOOR
    {0, 10, 0, 0, 0},  // 74 TOWER1
    {0, 10, 0, 0, 0},  // 75 TOWER2
    {0, 15, 0, 0, 0},  // 76 TOWER3
    {0, 35, 0, 0, 0},  // 77 TOWER4
    {0, 40, 0, 0, 0},  // 78 TOWER5
    {0, 0, 0, 0, 0},  // 79 TOWER5_RUIN
    {0, 0, 0, 0, 150},  // 80 CATAPULT
    {0, 0, 0, 0, 150},  // 81 TREBUCHET
    {0, 0, 0, 0, 150},  // 82 SIEGE_TOWER
    {0, 0, 0, 0, 150},  // 83 BATTERING_RAM
    {0, 0, 0, 0, 5},  // 84 PORTABLE_SHIELD
    {0, 0, 0, 0, 0},  // 85 TUNNEL_CONSTRUCTION
    {0, 0, 0, 0, 50},  // 86 TOWER1_RUIN
    {0, 0, 0, 0, 50},  // 87 TOWER2_RUIN
    {0, 0, 0, 0, 0},  // 88 TOWER3_RUIN
    {0, 0, 0, 0, 0},  // 89 TOWER4_RUIN
    {0, 0, 0, 0, 0},  // 90 SPARE90
    {0, 0, 0, 0, 40},  // 91 CESS_PIT
    {0, 0, 0, 0, 45},  // 92 BURNING_STAKE
    {0, 0, 0, 0, 50},  // 93 GIBBET
    {0, 0, 0, 0, 40},  // 94 DUNGEON
    {0, 0, 0, 0, 45},  // 95 RACK_STRETCHING
    {0, 0, 0, 0, 50},  // 96 RACK_FLOGGING
    {0, 0, 0, 0, 45},  // 97 CHOPPING_BLOCK
    {0, 0, 0, 0, 40},  // 98 DUNKING_STOOL
    {10, 0, 0, 0, 100},  // 99 DOG_CAGE
    {0, 0, 0, 0, 30},  // 100 STATUE
    {0, 0, 0, 0, 30},  // 101 SHRINE
    {0, 0, 0, 0, 30},  // 102 BEE_HIVE
    {0, 0, 0, 0, 20},  // 103 DANCING_BEAR
    {0, 0, 0, 0, 0},  // 104 POND
    {0, 0, 0, 0, 30},  // 105 BEAR_CAVE
    {0, 0, 0, 0, 0},  // 106 RAIDER_CAMP
    {0, 0, 0, 0, 0},  // 107 RAIDER_CAMP2
    {0, 0, 0, 0, 0},  // 108 SPARE108
    {0, 0, 0, 0, 0},  // 109 SPARE109
}};

struct KindGold {
    int16_t first;
    int16_t last;
    int16_t gold;       // the price, when no type is named
    int16_t gold_type;  // else the gold of this type's cost row
};

// Build kinds whose gold price is not their type's cost row.
constexpr KindGold kKindGold[] = {
    {98, 98, 5, 0}, {148, 148, 5, 0},
    {99, 99, 2, 0},
    {106, 106, 1, 0}, {277, 277, 1, 0},
    {210, 210, 0, 86}, {211, 211, 0, 87},
    {270, 270, 12, 0},
    {271, 271, 8, 0},
    {272, 274, 20, 0}, {286, 286, 20, 0},
    {275, 276, 40, 0},
    {278, 278, 30, 0},
    {280, 280, 10, 0},
    {281, 281, 0, 80}, {282, 282, 0, 81}, {283, 283, 0, 83}, {284, 284, 0, 82}, {285, 285, 0, 84},
    {357, 357, 0, 54},
};
// clang-format on

constexpr int32_t kDitchTilesPerPitch = 4;
constexpr int32_t kQuartersPerStone = 4;
constexpr int32_t kRefundPercentPerQuarter = 50;

bool is_player(int32_t player) {
    return player >= 1 && player < kPlayerRows;
}

bool nothing_charged() {
    return game_session.free_build || game_session.game_mode == GAME_MODE_MAP_EDITOR;
}

constexpr int32_t BUILD_DITCH = 99;
constexpr int32_t BUILD_MOAT = 106;
// The mangonel and the ballista have no structure of their own; two spare rows of the cost
// table carry their prices.
constexpr int32_t kMangonelCostRow = 86;
constexpr int32_t kBallistaCostRow = 87;

bool is_editor_play() {
    return game_session.game_mode == GAME_MODE_EDITOR_PLAY;
}

// Stores a refund, warning the player when his storage refuses it.
int32_t store_refund(int32_t player, int32_t kind, int32_t amount) {
    const int32_t stored = structure_table.store_goods(player, kind, amount);
    if (!stored) players.warn_storage_full(player);
    return stored;
}

constexpr std::array<int32_t, 5> kCostKinds = {GOODS_WOOD, GOODS_STONE, GOODS_IRON, GOODS_PITCH,
                                               GOODS_GOLD};

}  // namespace

void StructureTable::load_cost_table() {
    structure_cost_table = kStructureCosts;
}

void StructureTable::pay_structure_cost(int32_t player, int32_t type, int32_t plan_only) {
    if (nothing_charged() || !is_player(player) || uint32_t(type) >= kStructureTypeCount) return;
    if (type >= STRUCT_KEEP1 && type <= STRUCT_KEEP5 && !net_session.in_network_game()) return;
    if (is_free_woodcutters_hut(player, type)) return;
    PlayerRecord& p = players[player];
    if (type == STRUCT_PITCH_DITCH) {
        if (is_editor_play()) return;
        if (p.ditch_counter == 0) {
            take_goods(player, GOODS_PITCH, 1, plan_only);
            if (!plan_only) p.ditch_counter = 1;
        } else if (!plan_only) {
            p.ditch_counter = int16_t((p.ditch_counter + 1) % kDitchTilesPerPitch);
        }
        return;
    }
    CostRow cost = structure_cost_table[size_t(type)];
    if (is_editor_play()) {
        cost = {0, 0, 0, 0, 0};
        get_type_costs(type, cost[COST_STONE], cost[COST_GOLD]);
    }
    for (size_t i = 0; i < cost.size(); ++i) {
        if (cost[i] != 0) take_goods(player, kCostKinds[i], cost[i], plan_only);
    }
}

// A wall cell costs half a unit of its goods, stone cells stone and wooden cells wood; each
// goods counts in quarters, and what a line leaves over carries to the player's next line.
void StructureTable::pay_wall_stone(int32_t player, int32_t cells, int32_t wooden_cells,
                                    int32_t plan_only) {
    if (nothing_charged() || !is_player(player)) return;
    if (is_editor_play()) {
        last_wall_stone = cells;
        take_goods(player, GOODS_STONE, cells, plan_only);
        return;
    }
    PlayerRecord& p = players[player];
    const auto pay = [&](int32_t kind, int32_t n, int32_t& remainder) {
        const int32_t quarters = 2 * n + remainder;
        if (!plan_only) remainder = quarters % kQuartersPerStone;
        const int32_t units = quarters / kQuartersPerStone;
        take_goods(player, kind, units, plan_only);
        return units;
    };
    const bool wooden = wooden_cells > 0;
    const int32_t stone = cells > 0 || !wooden ? pay(GOODS_STONE, cells, p.wall_quarters) : 0;
    const int32_t wood = wooden ? pay(GOODS_WOOD, wooden_cells, p.wall_wood_remainder) : 0;
    last_wall_stone = stone + wood;
    if (player == net_session.local_slot && !plan_only && stone + wood != 0) {
        placement_undo.amount = stone + wood;
        placement_undo.wooden = wood != 0 ? 1 : 0;
    }
}

// A refund goes to the player who asked for it and owns what is refunded (anyone's in the map
// editor, where player 0 places for all), at most in full.
int32_t StructureTable::refund_structure_cost(int32_t what, int32_t player, int32_t percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == 0 || !is_player(player)) return 0;
    if (is_editor_play()) percent = 100;
    PlayerRecord& p = players[player];
    if (what == REFUND_STONE_WALL_CELL || what == REFUND_WOODEN_WALL_CELL) {
        const bool wooden = what == REFUND_WOODEN_WALL_CELL;
        if (is_editor_play() && !wooden) {
            ++p.pending_goods[GOODS_STONE];
            return 1;
        }
        int16_t& quarters = wooden ? p.palisade_refund_quarters : p.wall_refund_quarters;
        const int32_t g = percent / kRefundPercentPerQuarter + quarters;
        quarters = int16_t(g % kQuartersPerStone);
        return store_refund(player, wooden ? GOODS_WOOD : GOODS_STONE, g / kQuartersPerStone);
    }
    CostRow cost;
    if (what == REFUND_TOWER_ENGINE_1 || what == REFUND_TOWER_ENGINE_2) {
        cost = structure_cost_table[what == REFUND_TOWER_ENGINE_1 ? STRUCT_TOWER1_RUIN
                                                                  : STRUCT_TOWER2_RUIN];
    } else {
        if (!is_row(what) || rows[size_t(what)].state == STRUCT_STATE_FREE) return 0;
        const Structure& s = rows[size_t(what)];
        const bool editor = game_session.game_mode == GAME_MODE_MAP_EDITOR;
        if (s.owner != player && !(editor && s.owner == 0)) return 0;
        if (is_editor_play()) {
            int32_t stone = 0, gold = 0;
            get_type_costs(s.type, stone, gold);
            p.pending_goods[GOODS_STONE] += stone;
            p.pending_goods[GOODS_GOLD] += gold;
            return 1;
        }
        cost = structure_cost_table[size_t(s.type)];
    }
    int32_t result = 0;
    for (size_t i = 0; i < cost.size(); ++i)
        result = store_refund(player, kCostKinds[i], percent * cost[i] / 100);
    return result;
}

int32_t StructureTable::compute_repair_cost(int32_t row) {
    if (!is_row(row)) return 0;
    const Structure& s = rows[size_t(row)];
    if (s.hit_points == s.max_hit_points || s.max_hit_points <= 0) return 0;
    const int32_t m = s.max_hit_points, d = m - s.hit_points;
    const CostRow& cost = structure_cost_table[size_t(s.type)];
    auto share = [&](int32_t c) { return c != 0 ? std::max(1, d * c / m) : 0; };
    repair_wood = share(cost[COST_WOOD]);
    repair_stone = share(cost[COST_STONE]);
    return 1;
}

void StructureTable::get_type_costs(int32_t type, int32_t& stone, int32_t& gold) const {
    if (uint32_t(type) >= uint32_t(kStructureTypeCount)) type = 0;
    stone = structure_cost_table[size_t(type)][COST_STONE];
    gold = structure_cost_table[size_t(type)][COST_GOLD];
    if (type == STRUCT_KILLING_PIT) gold = 5;
    if (type == STRUCT_PITCH_DITCH) gold = 2;
}

void StructureTable::get_build_kind_costs(int32_t kind, int32_t& stone, int32_t& gold) const {
    const CostRow& cost = structure_cost_table[size_t(build_kind_to_structure_type(kind))];
    stone = cost[COST_STONE];
    gold = cost[COST_GOLD];
    for (const KindGold& k : kKindGold) {
        if (kind < k.first || kind > k.last) continue;
        gold = k.gold_type != 0 ? structure_cost_table[size_t(k.gold_type)][COST_GOLD] : k.gold;
    }
}

int32_t StructureTable::is_free_woodcutters_hut(int32_t player, int32_t type) const {
    if (type != STRUCT_WOODCUTTERS_HUT || is_editor_play() || !is_player(player)) return 0;
    for (int32_t row = 1; row < row_limit; ++row) {
        if (is_finished_of(row, player, STRUCT_WOODCUTTERS_HUT)) return 0;
    }
    return players[player].goods[GOODS_WOOD] <
           structure_cost_table[STRUCT_WOODCUTTERS_HUT][COST_WOOD];
}

// The editor's test play charges for moat and ditch tiles as they appear, whoever dug them:
// the difference since the last charge, at the prices of their build kinds.
void StructureTable::charge_dig_costs() {
    const int32_t player = net_session.local_slot;
    if (!is_editor_play() || !is_player(player)) return;
    int32_t ditches = 0;
    for (int32_t row = 1; row < kPitchDitchRows; ++row)
        ditches += world_map.pitch_ditches[size_t(row)].player != 0;
    const int32_t moat_tiles = world_map.moat_site_count;
    PlayerRecord& p = players[player];
    p.pending_goods[GOODS_GOLD] -= (moat_tiles - p.last_moat_tiles) * build_kind_gold(BUILD_MOAT) +
                                   (ditches - p.last_ditch_tiles) * build_kind_gold(BUILD_DITCH);
    p.last_moat_tiles = int16_t(moat_tiles);
    p.last_ditch_tiles = int16_t(ditches);
}

bool StructureTable::can_afford_moat_tile() const {
    const int32_t player = net_session.local_slot;
    if (!is_player(player)) return false;
    const PlayerRecord& p = players[player];
    const int32_t due = world_map.moat_site_count - p.last_moat_tiles + 1;
    return p.pending_goods[GOODS_GOLD] >= due * build_kind_gold(BUILD_MOAT);
}

int32_t StructureTable::build_kind_gold(int32_t kind) const {
    int32_t stone = 0, gold = 0;
    get_build_kind_costs(kind, stone, gold);
    return gold;
}

// Troops are priced here; siege engines cost the gold of the structure that stands for them.
void get_recruit_gold_cost(int32_t chimp_type, int32_t& gold) {
    static constexpr struct {
        int32_t chimp_type;
        int32_t gold;
        int32_t structure_type;  // the gold of this type's cost row, when not 0
    } kPrices[] = {
        {CHIMP_TUNNELER, 20, 0},
        {CHIMP_XBOWMAN, 20, 0},
        {CHIMP_PIKEMAN, 20, 0},
        {CHIMP_MACEMAN, 20, 0},
        {CHIMP_ARCHER, 12, 0},
        {CHIMP_SPEARMAN, 8, 0},
        {CHIMP_SWORDSMAN, 40, 0},
        {CHIMP_KNIGHT, 40, 0},
        {CHIMP_LADDERMAN, 1, 0},
        {CHIMP_ENGINEER, 30, 0},
        {CHIMP_MONK, 10, 0},
        {CHIMP_CATAPULT, 0, STRUCT_CATAPULT},
        {CHIMP_TREBUCHET, 0, STRUCT_TREBUCHET},
        {CHIMP_MANGONEL, 0, kMangonelCostRow},
        {CHIMP_SIEGE_TOWER, 0, STRUCT_SIEGE_TOWER},
        {CHIMP_BATTERING_RAM, 0, STRUCT_BATTERING_RAM},
        {CHIMP_PORTABLE_SHIELD, 0, STRUCT_PORTABLE_SHIELD},
        {CHIMP_BALLISTA, 0, kBallistaCostRow},
        {CHIMP_ARAB_BALLISTA, 0, STRUCT_SIEGE_TENT},
    };
    for (const auto& p : kPrices) {
        if (p.chimp_type != chimp_type) continue;
        gold = p.structure_type != 0
                   ? structure_table.structure_cost_table[size_t(p.structure_type)][COST_GOLD]
                   : p.gold;
        return;
    }
}
