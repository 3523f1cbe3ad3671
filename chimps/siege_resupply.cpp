/*
 * Turns stone from a player's stockpile into shots for catapults and trebuchets, either as a fixed
 * load for one engine or as a top-up for a whole tribe. Both ways check the stock first, withdraw
 * the stone through the structure table and then raise the engine's ammunition. An invalid player,
 * row or tribe ends the call with nothing changed.
 */
#include "chimps/siege_resupply.h"

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"

namespace {

constexpr int32_t kStonePerLoad = 10;
constexpr int32_t kShotsPerLoad = 20;
constexpr int32_t kFullLoad = 20;

bool is_player(int32_t p) {
    return p >= 1 && p < kPlayerRows;
}

bool is_stone_thrower(int32_t type) {
    return type == CHIMP_CATAPULT || type == CHIMP_TREBUCHET;
}

int32_t stone_of(int32_t player) {
    return players[player].goods[GOODS_STONE];
}

}  // namespace

void resupply_siege_engine(int32_t player, int32_t chimp) {
    if (!is_player(player) || !ChimpTable::valid_row(chimp)) return;
    Chimp& c = chimp_table[chimp];
    if (!is_stone_thrower(c.type)) return;
    if (stone_of(player) >= kStonePerLoad) {
        structure_table.take_goods(player, GOODS_STONE, kStonePerLoad, 0);
        // The load goes on top of the shots left, so an engine with 15 ends at 35; the ceiling of
        // twenty belongs to the tribe order.
        c.ammunition = int16_t(c.ammunition + kShotsPerLoad);
        return;
    }
    const NetSession& n = net_session;
    // The request is set, not summed, so repeated calls still ask for ten stone.
    if (n.net_mode != NET_MODE_SINGLE && n.is_computer_slot(player) && slot_has_no_human(player))
        players[player].ai_buy_requests[GOODS_STONE] = kStonePerLoad;
}

void resupply_tribe_siege_engines(int32_t player, int32_t tribe) {
    if (!is_player(player) || !tribe_table.in_use(tribe)) return;
    TribeMemberWalk walk{tribe};
    for (int32_t row = tribe_table.next_tribe_member(walk); row != 0;
         row = tribe_table.next_tribe_member(walk)) {
        if (!ChimpTable::valid_row(row)) continue;
        Chimp& c = chimp_table[row];
        if (c.status != CHIMP_STATUS_ALIVE || c.dying != 0 || !is_stone_thrower(c.type) ||
            c.ammunition >= kFullLoad)
            continue;
        // A stone makes two shots, rounded in the engine's favour.
        const int32_t need = (kFullLoad + 1 - c.ammunition) / 2;
        // Read again for each member, since the one before may have drawn on the same stock.
        const int32_t stone = stone_of(player);
        if (stone < need) {
            if (stone > 0) {
                structure_table.take_goods(player, GOODS_STONE, stone, 0);
                c.ammunition = int16_t(c.ammunition + 2 * stone);
            }
            return;
        }
        structure_table.take_goods(player, GOODS_STONE, need, 0);
        // Set, not added: from 15 shots the need is (21 - 15) / 2 = 3 stone, which would otherwise
        // make 21.
        c.ammunition = kFullLoad;
    }
}
