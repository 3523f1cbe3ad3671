#include "structures/work_services.h"

#include <algorithm>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {
constexpr int32_t kStateRestart = 2, kStateIdle = 0, kStatePaused = 3;
constexpr int32_t kPileReach = 400;
constexpr int32_t kStockedFrom = 8, kFullyStockedFrom = 41;
}  // namespace

int32_t set_work_state(int32_t row, int32_t state) {
    if (!structure_table.is_row(row)) return 0;
    Structure& s = structure_table[row];
    if (state == kStateRestart) {
        s.cycle_done = 0;
        s.work_phase = 0;
        s.anim_step = 0;
        return 0;
    }
    // A paused structure keeps its state but its animation stands still.
    s.step_size = int16_t(state == kStatePaused ? 0 : 1);
    s.work_state = int16_t(s.work_allowed ? state : kStateIdle);
    if (s.work_state == kStateIdle) {
        s.anim_step = 0;
        s.work_cycles = 0;
        s.cycle_done = 0;
    }
    return s.cycle_done;
}

int32_t find_best_quarry_pile(int32_t player, int32_t x, int32_t y, int32_t chimp) {
    const bool prefer_stock = ChimpTable::valid_row(chimp) && chimp_table[chimp].prefer_stock > 0;
    int32_t best = 0, best_score = 0;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        if (!structure_table.is_finished_of(row, player, STRUCT_QUARRYPILE)) continue;
        const Structure& s = structure_table[row];
        const int32_t stone = s.goods[GOODS_STONE];
        if (stone <= 0) continue;
        const int32_t distance = std::max(std::abs(s.tile_x - x), std::abs(s.tile_y - y));
        int32_t score = kPileReach - distance;
        if (prefer_stock && stone >= kFullyStockedFrom) {
            score += stone;
        } else if (prefer_stock && stone >= kStockedFrom) {
            score += stone / 2;
        }
        if (best != 0 && score < best_score) continue;
        if (!structure_table.check_access_tile(row, 1)) continue;
        best = row;
        best_score = score;
    }
    return best;
}
