// Recruits gather in standing tribes, one per kind of recruit and player, so that a new troop
// joins his fellows instead of standing alone.
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "rules/players.h"

namespace {

// PlayerRecord::recruit_tribe_rows: other troops, engineers, tunnelers, laddermen.
int32_t recruit_category(int32_t type) {
    switch (type) {
        case CHIMP_ENGINEER:
            return 1;
        case CHIMP_TUNNELER:
            return 2;
        case CHIMP_LADDERMAN:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

void TribeTable::add_recruit_to_player_tribe(int32_t player, int32_t type, int32_t chimp) {
    if (player < 1 || player >= kPlayerRows) return;
    PlayerRecord& r = players[player];
    int32_t row = 0, serial = 0;
    const bool monk = type == CHIMP_MONK;
    const size_t k = size_t(recruit_category(type));
    if (monk) {
        row = r.monk_recruit_tribe.row;
        serial = r.monk_recruit_tribe.serial;
    } else {
        row = r.recruit_tribe_rows[k];
        serial = r.recruit_tribe_serials[k];
    }
    if (serial == 0 || this->serial(row) != serial) {
        row = alloc_tribe(player);
        if (row <= 0) return;
        serial = this->serial(row);
        if (monk) {
            r.monk_recruit_tribe = {row, serial};
        } else {
            r.recruit_tribe_rows[k] = int16_t(row);
            r.recruit_tribe_serials[k] = serial;
        }
    }
    add_chimp_to_tribe(chimp, row);
}
