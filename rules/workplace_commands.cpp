/*
 * Carries out player orders on troops and workplaces: recruiting, choosing a workshop's product,
 * switching a workplace type on or off, and repairing. Each order checks its arguments and the
 * current game state first and returns without changing anything when a check fails. The work then
 * goes through the shared player, structure and chimp tables. Since the same order runs on every
 * machine, speech and shortage notices are limited to the local player's slot, while the state
 * changes are not.
 */
#include "rules/workplace_commands.h"

#include "chimps/chimp_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

// The key structure slots the recruits walk to.
constexpr int32_t kBarracksSlot = 5;
constexpr int32_t kEngineersGuildSlot = 9;
constexpr int32_t kTunnellersGuildSlot = 10;
constexpr int32_t kMercenaryPostSlot = 11;
constexpr int32_t kLastSwitchedType = 90;

bool is_mercenary(int32_t type) {
    return type >= CHIMP_ARAB_ARCHER && type <= CHIMP_GRENADIER;
}

// Does not reject unknown types: whatever matches no earlier test gets the barracks slot, and
// recruit_troop filters it out later. Monks never reach this, as they have no key slot here.
int32_t recruit_slot(int32_t type) {
    if (type == CHIMP_TUNNELER) return kTunnellersGuildSlot;
    if (type == CHIMP_LADDERMAN || type == CHIMP_ENGINEER) return kEngineersGuildSlot;
    if (is_mercenary(type)) return kMercenaryPostSlot;
    return kBarracksSlot;
}

}  // namespace

int32_t recruit_structure_type(int32_t chimp_type) {
    if (chimp_type == CHIMP_MONK) return STRUCT_CHURCH3;
    if (chimp_type == CHIMP_TUNNELER) return STRUCT_TUNNELLERS_GUILD;
    if (chimp_type == CHIMP_LADDERMAN || chimp_type == CHIMP_ENGINEER)
        return STRUCT_ENGINEERS_GUILD;
    // A type in the mercenary range that is not hired for gold falls through to the soldier test
    // below.
    if (is_mercenary(chimp_type) && is_hired_for_gold(chimp_type)) return STRUCT_BARRACKS;
    if (is_recruitable_soldier(chimp_type)) return STRUCT_BARRACKS2;
    return 0;
}

bool workshop_makes(int32_t structure_type, int32_t goods) {
    switch (structure_type) {
        case STRUCT_FLETCHERS_WORKSHOP:
            return goods == GOODS_BOWS || goods == GOODS_CROSSBOWS;
        case STRUCT_BLACKSMITHS_WORKSHOP:
            return goods == GOODS_MACES || goods == GOODS_SWORDS;
        case STRUCT_POLETURNERS_WORKSHOP:
            return goods == GOODS_SPEARS || goods == GOODS_PIKES;
        default:
            return false;
    }
}

bool has_type_switch(int32_t structure_type) {
    // The upper bound is inclusive, so 90 passes and 91 is refused. toggle_structure_type_flag
    // relies on this check before using the type as an index.
    if (structure_type < 0 || structure_type > kLastSwitchedType) return false;
    // Switching off a store would throw away everything in it; only workplaces are switched.
    if (structure_type == STRUCT_BARRACKS || structure_type == STRUCT_BARRACKS2) return false;
    return structure_type_props(structure_type).workers > 0;
}

void recruit_troop(int32_t player, int32_t type, int32_t structure) {
    if (player < 1 || player >= kPlayerRows) return;
    const PlayerRecord& r = players[player];
    // Pending recruits count too, so orders given in quick succession cannot pass the limit: 95
    // troops and 5 pending against a limit of 100 refuse the next one.
    if (r.troops + r.troops_pending >= players.game_state.troop_limit) return;
    if (type == CHIMP_MONK) {
        // Monks come from the church whose panel sent them.
        if (!structure_table.is_row(structure) ||
            !structure_table.is_finished_of(structure, player, STRUCT_CHURCH3))
            return;
        chimp_table.hire_unit_for_gold(type, structure, player, 0);
        return;
    }
    const int32_t home = r.key_structures[size_t(recruit_slot(type))].structure;
    if (!structure_table.is_live(home) || structure_table.owner(home) != player) return;
    // Gold is tested first; a type that is neither hired for gold nor recruitable does nothing.
    if (is_hired_for_gold(type))
        chimp_table.hire_unit_for_gold(type, home, player, 0);
    else if (is_recruitable_soldier(type))
        chimp_table.recruit_soldier(type, home, player, 0);
}

void set_structure_product(int32_t player, int32_t structure, int32_t goods, int32_t serial) {
    // The serial ties the order to the building it was given for, and must be checked before the
    // row is read.
    if (!structure_table.matches(structure, serial)) return;
    Structure& s = structure_table[structure];
    if (s.owner != player || !workshop_makes(s.type, goods)) return;
    // A peer or a script may still ask for a weapon this game leaves out.
    if (!game_session.weapon_allowed(goods)) return;
    // The worker takes the choice up with his next piece; the piece under way stays as it is.
    s.next_product = int16_t(goods);
}

void toggle_structure_type_flag(int32_t player, int32_t type) {
    if (player < 1 || player >= kPlayerRows || !has_type_switch(type)) return;
    uint8_t& off = players[player].type_switches[size_t(type)];
    // The stored value is 1 for off and 0 for on, so two toggles cancel out.
    off = off ? 0 : 1;
    if (player == net_session.local_slot)
        fx_manager.play_speech_file(off ? "other_warning12.wav" : "other_warning7.wav");
    structure_table.sync_type_setting(player, type);
}

void repair_structure(int32_t player, int32_t structure, int32_t, int32_t, int32_t serial) {
    if (!structure_table.matches(structure, serial) || structure_table.owner(structure) != player)
        return;
    // Leaves the price in the table's repair_wood and repair_stone, which are read right after;
    // the amounts passed in are ignored.
    if (!structure_table.compute_repair_cost(structure)) return;
    const int32_t wood = structure_table.repair_wood, stone = structure_table.repair_stone;
    const PlayerRecord& r = players[player];
    if (r.goods[GOODS_WOOD] < wood || r.goods[GOODS_STONE] < stone) {
        // Only one shortage is reported, wood first: needing 10 wood and 5 stone with 4 and 2 in
        // store names wood.
        if (player == net_session.local_slot && notify_player_shortage)
            notify_player_shortage(1, r.goods[GOODS_WOOD] < wood ? SHORTAGE_WOOD : SHORTAGE_STONE);
        return;
    }
    Structure& s = structure_table[structure];
    s.hit_points = s.max_hit_points;
    if (wood > 0) structure_table.take_goods(player, GOODS_WOOD, wood, 0);
    if (stone > 0) structure_table.take_goods(player, GOODS_STONE, stone, 0);
}
