// The stables' horses: how many a player has left for knights, and handing one out.
#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

constexpr int32_t kFirstPlayer = 1;
constexpr int32_t kLastPlayer = 8;

bool in_use(const Structure& s) {
    return s.state == STRUCT_STATE_FINISHED;
}

}  // namespace

// The totals are zeroed first, or every call would add to the last one. A finished stables with 4
// horses and 1 handed out adds 3 to its owner.
void Players::count_stable_horses() {
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p)
        records[size_t(p)].stable_horses_free = 0;
    for (int32_t row = 1; row < structure_table.row_limit; ++row) {
        const Structure& s = structure_table[row];
        if (s.type != STRUCT_STABLES || !in_use(s) || s.owner < kFirstPlayer ||
            s.owner > kLastPlayer)
            continue;
        records[size_t(s.owner)].stable_horses_free += int16_t(s.animals_seen - s.attached_count);
    }
}

// Adds up afresh from the structure table, so it does not depend on count_stable_horses having
// run.
int32_t Players::free_stable_horses(int32_t player) const {
    int32_t n = 0;
    for (int32_t row = 1; row < structure_table.row_limit; ++row) {
        const Structure& s = structure_table[row];
        if (s.type == STRUCT_STABLES && in_use(s) && s.owner == player)
            n += s.animals_seen - s.attached_count;
    }
    return n;
}

// Takes from the first stables by row that has a horse free and returns that row. Rows start at 1,
// so 0 can mean that no horse was found.
int32_t Players::take_stable_horse(int32_t player, int32_t chimp) {
    if (player < kFirstPlayer || player > kLastPlayer) return 0;
    for (int32_t row = 1; row < structure_table.row_limit; ++row) {
        Structure& s = structure_table[row];
        if (s.type != STRUCT_STABLES || !in_use(s) || s.owner != player ||
            s.animals_seen <= s.attached_count)
            continue;
        // Lowered at once so that the stored total stays right until the next full count.
        --records[size_t(player)].stable_horses_free;
        structure_table.recount_attached_chimps(row);
        for (size_t i = 0; i < s.attached.size(); ++i) {
            if (s.attached[i] != 0) continue;
            s.attached[i] = int16_t(chimp);
            // Written at the same place as the chimp's index, which keeps the two arrays in step.
            s.attached_serial[i] = chimp_table.serial(chimp);
            ++s.attached_count;
            break;
        }
        return row;
    }
    return 0;
}
