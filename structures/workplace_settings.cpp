// The player's switches per workplace type: a type switched off stands idle, its workers let go
// and whatever it held lost.

#include "rules/players.h"
#include "structures/structure_table.h"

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
