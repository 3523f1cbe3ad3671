// What a computer lord pulls down for half its cost: the woodcutter's hut farthest from its trees
// (any hut once the woods are gone), a house his people do not need, and a hut that keeps losing
// its woodcutters; and the ties between his quarries and their oxen bases.
#include "ai/ai_lords.h"
#include "ai/castle_builder.h"
#include "ai/lord_economy.h"
#include "ai/structure_checks.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

constexpr int32_t kRefundPercent = 50;

bool is_lord(int32_t player) {
    return player >= 1 && player < kPlayerRows && players[player].ai_lord != 0;
}

// Pulls the lord's structure down; its cell of the economic grid takes nothing new for a while.
void pull_down(int32_t player, int32_t row) {
    const Structure& s = structure_table[row];
    ai_castle_builder.mark_grid_cell_built(s.tile_x, s.tile_y);
    structure_table.refund_structure_cost(row, player, kRefundPercent);
    structure_table.mark_structure_removed(row);
}

int32_t first_of_type(int32_t player, int32_t type) {
    for (int32_t row = 1; row < kStructureRows; ++row)
        if (structure_table.is_finished_of(row, player, type)) return row;
    return 0;
}

}  // namespace

void link_oxen_base(int32_t quarry, int32_t base) {
    if (!structure_table.is_live(quarry) || !structure_table.is_live(base)) return;
    Structure& q = structure_table[quarry];
    Structure& b = structure_table[base];
    b.attached[0] = int16_t(quarry);
    b.attached_serial[0] = q.serial;
    for (size_t i = 0; i < kQuarryTethers; ++i) {
        if (q.attached[i] != 0) continue;
        q.attached[i] = int16_t(base);
        q.attached_serial[i] = b.serial;
        return;
    }
}

int32_t oxen_base_quarry(int32_t base) {
    if (!structure_table.is_live(base) || structure_table[base].type != STRUCT_OXEN_BASE) return 0;
    const Structure& b = structure_table[base];
    const int32_t quarry = b.attached[0];
    return structure_table.matches(quarry, b.attached_serial[0]) ? quarry : 0;
}

bool ai_demolish_idle_woodcutter(int32_t player) {
    constexpr int32_t kSpareWood = 20, kStaffedHuts = 2, kFarFromTrees = 25;
    if (!is_lord(player)) return false;
    const PlayerRecord& r = players[player];
    int32_t row = 0;
    if (castle_block().tree_score_total > 0) {
        if (r.goods[GOODS_WOOD] > kSpareWood && r.ai_woodcutters_staffed >= kStaffedHuts &&
            r.ai_far_woodcutter_distance >= kFarFromTrees)
            row = r.ai_far_woodcutter;
    } else {
        row = first_of_type(player, STRUCT_WOODCUTTERS_HUT);
    }
    if (!structure_table.is_row(row) ||
        !structure_table.is_finished_of(row, player, STRUCT_WOODCUTTERS_HUT))
        return false;
    pull_down(player, row);
    return true;
}

bool ai_demolish_spare_house(int32_t player) {
    constexpr int32_t kFewPeople = 8, kManyWaiting = 20;
    if (!is_lord(player)) return false;
    const PlayerRecord& r = players[player];
    if (r.pop > r.capacity || r.pop <= kFewPeople || r.waiting_average <= kManyWaiting)
        return false;
    const int32_t row = first_of_type(player, STRUCT_HOUSE1);
    if (row == 0) return false;
    pull_down(player, row);
    return true;
}

int32_t ai_check_demolish_structure(int32_t row) {
    constexpr int16_t kTooManyLosses = 20;
    if (net_session.net_mode == NET_MODE_SINGLE || !structure_table.is_live(row)) return 0;
    Structure& s = structure_table[row];
    if (!net_session.is_computer_slot(s.owner) || s.worker_losses <= 0) return 0;
    if (s.worker[0] != 0) {
        // A hut that has its woodcutter again forgets a loss each month.
        if (players.game_state.ai_turn[AI_TURN_DEFENCE] == s.owner) --s.worker_losses;
        return 0;
    }
    if (s.worker_losses < kTooManyLosses) return 0;
    pull_down(s.owner, row);
    return 1;
}
