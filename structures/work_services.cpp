/*
 * Restarts a structure's animation and picks the quarry pile for a grunt, working straight on the
 * rows of structure_table and keeping nothing between calls.
 */
#include "structures/work_services.h"

#include <algorithm>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {
constexpr int16_t kAnimationRestart = 32;
constexpr int32_t kPileReach = 400;
constexpr int32_t kStockedFrom = 8, kFullyStockedFrom = 41;
}  // namespace

void restart_structure_animation(int32_t row) {
    if (structure_table.is_row(row)) structure_table[row].anim_step = kAnimationRestart;
}

int32_t find_best_quarry_pile(int32_t player, int32_t x, int32_t y, int32_t chimp) {
    const bool prefer_stock = ChimpTable::valid_row(chimp) && chimp_table[chimp].prefer_stock > 0;
    int32_t best = 0, best_score = 0;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        if (!structure_table.is_finished_of(row, player, STRUCT_QUARRYPILE)) continue;
        const Structure& s = structure_table[row];
        const int32_t stone = s.goods[GOODS_STONE];
        if (stone <= 0) continue;
        const int32_t distance = std::abs(s.tile_x - x) + std::abs(s.tile_y - y);
        int32_t score = kPileReach - distance;
        // At distance 20, 40 stone scores 380 + 20 = 400, while 41 stone scores 380 + 41 = 421.
        if (prefer_stock && stone >= kFullyStockedFrom) {
            score += stone;
        } else if (prefer_stock && stone >= kStockedFrom) {
            score += stone / 2;
        }
        // The test on best lets the first usable pile in even when its score is negative, beyond a
        // distance of 400.
        if (best != 0 && score < best_score) continue;
        // Checked last, so only for a pile that would take the lead; a failure leaves the earlier
        // best standing.
        if (!structure_table.check_access_tile(row, 1)) continue;
        best = row;
        best_score = score;
    }
    return best;
}
