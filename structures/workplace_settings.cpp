// The player's switches per workplace type: a type switched off stands idle, its workers let go
// and whatever it held lost.

#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {
constexpr int32_t kLastSwitchedType = 90;
}

void StructureTable::sync_type_setting(int32_t owner, int32_t type) {
    if (owner < 1 || owner >= kPlayerRows || type < 0 || type > kLastSwitchedType) return;
    const uint8_t off = players[owner].type_switches[size_t(type)];
    for (int32_t row = 1; row < row_limit; ++row) {
        Structure& s = rows[size_t(row)];
        if (s.state != STRUCT_STATE_FINISHED || s.owner != owner || s.type != type) continue;
        s.switched_off = off;
        s.workers_present = 0;
        s.anim_step = 0;
        s.work_state = 0;
        // The work phases and every good held, up to the goods' end.
        s.work_phase = 0;
        s.layer_phase = {};
        s.goods = {};
        s.worker = {};
        s.worker_serial = {};
    }
}

void StructureTable::sync_type_settings() {
    for (int32_t row = 1; row < row_limit; ++row) {
        Structure& s = rows[size_t(row)];
        if (s.state != STRUCT_STATE_FINISHED) continue;
        if (s.type > kLastSwitchedType || s.owner < 1 || s.owner >= kPlayerRows) {
            s.switched_off = 0;
            continue;
        }
        if (s.switched_off != players[s.owner].type_switches[size_t(s.type)])
            sync_type_setting(s.owner, s.type);
    }
}

int64_t StructureTable::choose_workshop_product(int32_t owner, int32_t type) const {
    int32_t first_kind = 0, second_kind = 0;
    switch (type) {
        case STRUCT_FLETCHERS_WORKSHOP:
            first_kind = GOODS_BOWS, second_kind = GOODS_CROSSBOWS;
            break;
        case STRUCT_BLACKSMITHS_WORKSHOP:
            first_kind = GOODS_SWORDS, second_kind = GOODS_MACES;
            break;
        case STRUCT_POLETURNERS_WORKSHOP:
            first_kind = GOODS_SPEARS, second_kind = GOODS_PIKES;
            break;
        default:
            return 0;
    }
    int32_t first = 0, other = 0;
    for (int32_t row = 1; row < row_limit; ++row) {
        const Structure& s = rows[size_t(row)];
        if (s.state != STRUCT_STATE_FINISHED || s.owner != owner || s.type != type) continue;
        if (s.product == first_kind)
            ++first;
        else
            ++other;
    }
    // A new workshop makes whichever of the two fewer of the owner's workshops make.
    const int32_t kind = other < first ? second_kind : first_kind;
    return int64_t(uint64_t(uint32_t(other)) << 32 | uint32_t(kind));
}
