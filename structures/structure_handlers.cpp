#include "structures/structure_handlers.h"

#include "net/net_session.h"
#include "rules/players.h"
#include "structures/handlers_gates.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kFlagSteps = 64;
constexpr int32_t kVariantPeriodMask = 255;  // a 32-frame flag that advances every second tick
constexpr int32_t kIntakePeriod = 4;
constexpr int32_t kDoorOpenTicks = 100;
constexpr int32_t kGranaryHolds = 250;
constexpr int32_t kArmouryHolds = 50;

void empty() {}

void tick_idle_structure() {
    structure_table[current_structure].work_state = 0;
}

void tick_decoration() {
    Structure& s = structure_table[current_structure];
    s.work_state = 0;
    s.layers_on = 0;
}

// In multiplayer games every building flies its owner's flag; elsewhere no flag is drawn.
void wave_owner_flag(Structure& s) {
    if (net_session.net_mode == NET_MODE_SINGLE) {
        s.flag_frame = 0;
        return;
    }
    s.layers_on = 1;
    s.flag_step = (s.flag_step + 1) % kFlagSteps;
    s.flag_frame = 1 + s.flag_step / 2;
}

// The least handler: a structure that stands, with the opening every handler shares. It joins
// its owner's list for the computer lords, works while its first worker worked in the last
// chimp tick (buildings without workers keep their work flag) and flies its owner's flag. Each
// family's own handler replaces it in its slot when that family is built (the slot keeps its
// handler's name).
void tick_standing() {
    players.add_owned_building(current_structure);
    Structure& s = structure_table[current_structure];
    if (s.workers_wanted > 0) s.work_state = s.worker_here[0] != 0 ? 1 : 0;
    wave_owner_flag(s);
}

// A workshop's look follows the wall it stands against. It asks once every 256 turns, at a turn
// that differs between workshops by their serials, so the searches spread out.
void tick_workshop() {
    tick_standing();
    Structure& s = structure_table[current_structure];
    if (((screen_manager.turn + s.serial) & kVariantPeriodMask) != 0) return;
    world_map.probe_wall_side(s.tile_x, s.tile_y);
    s.variant = int16_t(world_map.placement_side);
}

// Goods a player receives without a carrier wait in his pending goods; the storage buildings take
// them in one unit at a time, every fourth turn, so that the stocks fill up where they are seen.
bool takes_pending_goods(const Structure& s) {
    const int32_t mode = screen_manager.game_mode;
    return screen_manager.turn % kIntakePeriod == 0 && mode != GAME_MODE_MAP_EDITOR &&
           mode != GAME_MODE_EDITOR_PLAY && s.owner >= 1 && s.owner < kPlayerRows &&
           players[s.owner].intake_pause == 0;
}

// One yard of the player takes one unit of each kind it has room for in a tick; the other yards
// wait for the next intake turn.
void tick_goods_yard() {
    static constexpr int32_t kYardKinds[] = {GOODS_WOOD,  GOODS_HOPS,  GOODS_STONE, GOODS_IRON,
                                             GOODS_PITCH, GOODS_WHEAT, GOODS_ALE,   GOODS_FLOUR};
    Structure& s = structure_table[current_structure];
    s.work_state = 0;
    if (!takes_pending_goods(s)) return;
    PlayerRecord& owner = players[s.owner];
    if (owner.intake_done != 0) return;
    bool moved = false;
    for (const int32_t kind : kYardKinds) {
        if (owner.pending_goods[size_t(kind)] <= 0 ||
            !structure_table.yard_slot_accepts(current_structure, kind))
            continue;
        --owner.pending_goods[size_t(kind)];
        ++s.goods[size_t(kind)];
        structure_table.recount_structure_goods(current_structure);
        owner.intake_done = 1;
        world_map.refresh_structure_tiles(current_structure);
        moved = true;
    }
    if (moved) structure_table.recount_player_goods(s.owner);
}

// The armoury and the granary each take one unit of every kind they have room for on an intake
// turn, every building of the player, and open their door for a while.
void take_pending_into(int32_t first, int32_t last, bool granary) {
    Structure& s = structure_table[current_structure];
    if (!takes_pending_goods(s)) return;
    PlayerRecord& owner = players[s.owner];
    bool moved = false;
    for (int32_t kind = first; kind <= last; ++kind) {
        if (owner.pending_goods[size_t(kind)] <= 0) continue;
        int32_t held = 0;
        for (const int32_t v : s.goods)
            held += v;
        if (held >= (granary ? kGranaryHolds : kArmouryHolds)) break;
        --owner.pending_goods[size_t(kind)];
        ++s.goods[size_t(kind)];
        s.display_timer = kDoorOpenTicks;
        moved = true;
    }
    if (!moved) return;
    structure_table.recount_structure_goods(current_structure);
    structure_table.recount_player_goods(s.owner);
}

void tick_armoury() {
    tick_standing();
    take_pending_into(GOODS_BOWS, GOODS_METAL_ARMOUR, false);
}

void tick_granary() {
    tick_standing();
    take_pending_into(GOODS_BREAD, GOODS_APPLES, true);
    // What the people may eat: every granary adds its food each tick to counts the players'
    // update cleared, leaving out the kinds the lord keeps back.
    const Structure& s = structure_table[current_structure];
    PlayerRecord& owner = players[s.owner];
    for (int32_t kind = GOODS_BREAD; kind <= GOODS_APPLES; ++kind) {
        const size_t i = size_t(kind - GOODS_BREAD);
        const int32_t units = owner.food_off[i] != 0 ? 0 : s.goods[size_t(kind)];
        owner.granary_food[i] += units;
        owner.food_in_store += units;
    }
}

// A keep cannot be worn down, and it pays its owner's pending gold into the treasury: in steps of
// 100 while more than 1,000 wait, of 10 while more than 100 wait, else one at a time.
void tick_keep() {
    Structure& s = structure_table[current_structure];
    s.work_state = 0;
    s.hit_points = s.max_hit_points;
    // The keep's gathering tile, where the rally searches and the lord look.
    const int32_t kind = s.type == STRUCT_KEEP2 ? 1 : s.type == STRUCT_KEEP3 ? 2 : 0;
    static constexpr int16_t kRally[3][2] = {{3, 9}, {3, 2}, {5, 4}};
    s.rally_x = int16_t(s.tile_x + kRally[kind][0]);
    s.rally_y = int16_t(s.tile_y + kRally[kind][1]);
    if (!takes_pending_goods(s)) return;
    PlayerRecord& owner = players[s.owner];
    int32_t& pending = owner.pending_goods[GOODS_GOLD];
    if (pending <= 0) return;
    const int32_t step = pending > 1000 ? 100 : pending > 100 ? 10 : 1;
    pending -= step;
    owner.goods[GOODS_GOLD] += step;
    s.display_timer = kDoorOpenTicks;
    owner.gold_month_end = owner.gold_month_before = int16_t(owner.goods[GOODS_GOLD]);
}

}  // namespace

// clang-format off
const std::array<HandlerSlot, kStructureTypeCount> structure_tick_table = {{
    {"empty", empty},  // 0
    {"tick_house", tick_standing},  // 1
    {"empty", empty},  // 2
    {"tick_woodcutters_hut", tick_standing},  // 3
    {"tick_oxen_base", tick_standing},  // 4
    {"tick_iron_mine", tick_standing},  // 5
    {"tick_pitch_digger", tick_standing},  // 6
    {"tick_hunters_hut", tick_standing},  // 7
    {"tick_barracks", tick_standing},  // 8
    {"tick_barracks2", tick_standing},  // 9
    {"tick_goods_yard", tick_goods_yard},  // 10
    {"tick_armoury", tick_armoury},  // 11
    {"tick_fletchers_workshop", tick_workshop},  // 12
    {"tick_blacksmiths_workshop", tick_workshop},  // 13
    {"tick_poleturners_workshop", tick_workshop},  // 14
    {"tick_armourers_workshop", tick_workshop},  // 15
    {"tick_tanners_workshop", tick_workshop},  // 16
    {"tick_bakers_workshop", tick_workshop},  // 17
    {"tick_brewers_workshop", tick_workshop},  // 18
    {"tick_granary", tick_granary},  // 19
    {"tick_quarry", tick_standing},  // 20
    {"tick_idle_structure", tick_idle_structure},  // 21
    {"tick_inn", tick_standing},  // 22
    {"tick_healer", tick_standing},  // 23
    {"tick_guild_or_church", tick_standing},  // 24
    {"tick_tunnellers_guild", tick_standing},  // 25
    {"tick_tradepost", tick_standing},  // 26
    {"tick_well", tick_standing},  // 27
    {"tick_oil_smelter", tick_standing},  // 28
    {"empty", empty},  // 29
    {"tick_wheatfarm", tick_standing},  // 30
    {"tick_hopsfarm", tick_standing},  // 31
    {"tick_applefarm", tick_standing},  // 32
    {"tick_cattlefarm", tick_standing},  // 33
    {"tick_mill", tick_standing},  // 34
    {"tick_stables", tick_standing},  // 35
    {"tick_guild_or_church", tick_standing},  // 36
    {"tick_guild_or_church", tick_standing},  // 37
    {"tick_church3", tick_standing},  // 38
    {"tick_idle_structure", tick_idle_structure},  // 39
    {"tick_keep1", tick_keep},  // 40
    {"tick_keep2", tick_keep},  // 41
    {"tick_keep3", tick_keep},  // 42
    {"empty", empty},  // 43
    {"empty", empty},  // 44
    {"tick_gate_main", tick_gate_main},  // 45
    {"tick_gate_inner", tick_gate_inner},  // 46
    {"tick_gate_wood", tick_gate_wood},  // 47
    {"tick_idle_structure", tick_idle_structure},  // 48
    {"tick_drawbridge", tick_drawbridge},  // 49
    {"tick_tunnel_entrance", tick_tunnel_entrance},  // 50
    {"tick_idle_structure", tick_idle_structure},  // 51
    {"tick_idle_structure", tick_idle_structure},  // 52
    {"tick_idle_structure", tick_idle_structure},  // 53
    {"tick_siege_tent", tick_standing},  // 54
    {"tick_campground", tick_standing},  // 55
    {"tick_paradeground_miss", tick_standing},  // 56
    {"tick_paradeground_lgt", tick_standing},  // 57
    {"tick_paradeground_hvy", tick_standing},  // 58
    {"tick_idle_structure", tick_idle_structure},  // 59
    {"tick_idle_structure", tick_idle_structure},  // 60
    {"tick_idle_structure", tick_idle_structure},  // 61
    {"tick_gallows", tick_standing},  // 62
    {"tick_stocks", tick_standing},  // 63
    {"empty", empty},  // 64
    {"tick_maypole", tick_standing},  // 65
    {"tick_garden", tick_standing},  // 66
    {"tick_killing_pit", tick_standing},  // 67
    {"empty", empty},  // 68
    {"tick_siege_tower_bridge", tick_siege_tower_bridge},  // 69
    {"tick_well", tick_standing},  // 70
    {"tick_keepdoor_left", tick_standing},  // 71
    {"tick_keepdoor_right", tick_standing},  // 72
    {"tick_keepdoor", tick_standing},  // 73
    {"tick_tower1", tick_standing},  // 74
    {"tick_tower2", tick_standing},  // 75
    {"tick_tower3", tick_standing},  // 76
    {"tick_tower4", tick_standing},  // 77
    {"tick_tower5", tick_standing},  // 78
    {"empty", empty},  // 79
    {"tick_catapult", tick_standing},  // 80
    {"tick_trebuchet", tick_standing},  // 81
    {"tick_siege_tower", tick_standing},  // 82
    {"tick_battering_ram", tick_standing},  // 83
    {"tick_portable_shield", tick_standing},  // 84
    {"empty", empty},  // 85
    {"empty", empty},  // 86
    {"empty", empty},  // 87
    {"empty", empty},  // 88
    {"empty", empty},  // 89
    {"empty", empty},  // 90
    {"tick_decoration", tick_decoration},  // 91
    {"tick_burning_stake", tick_standing},  // 92
    {"tick_gibbet", tick_standing},  // 93
    {"tick_dungeon", tick_standing},  // 94
    {"tick_rack_stretching", tick_standing},  // 95
    {"tick_rack_flogging", tick_standing},  // 96
    {"tick_chopping_block", tick_standing},  // 97
    {"tick_dunking_stool", tick_standing},  // 98
    {"tick_dog_cage", tick_standing},  // 99
    {"tick_statue", tick_standing},  // 100
    {"tick_shrine", tick_standing},  // 101
    {"tick_decoration", tick_decoration},  // 102
    {"tick_dancing_bear", tick_standing},  // 103
    {"tick_decoration", tick_decoration},  // 104
    {"tick_decoration", tick_decoration},  // 105
    {"tick_raider_camp", tick_standing},  // 106
    {"tick_raider_camp", tick_standing},  // 107
    {"empty", empty},  // 108
    {"empty", empty},  // 109
}};
// clang-format on

void run_structure_handler(int32_t type) {
    if (uint32_t(type) < uint32_t(kStructureTypeCount)) structure_tick_table[size_t(type)].run();
}
