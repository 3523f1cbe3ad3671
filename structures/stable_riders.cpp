// A stable's horses go out with the knights who take them: each knight holds one of its four
// rider slots (row and serial) until he falls or is sent home.
#include "chimps/chimp_table.h"
#include "structures/structure_table.h"

void StructureTable::recount_attached_chimps(int32_t row) {
    if (!is_row(row)) return;
    Structure& s = rows[size_t(row)];
    uint8_t kept = 0;
    for (size_t i = 0; i < s.attached.size(); ++i) {
        if (s.attached[i] == 0) continue;
        if (chimp_table.serial(s.attached[i]) == s.attached_serial[i]) {
            ++kept;
        } else {
            s.attached[i] = 0;
            s.attached_serial[i] = 0;
        }
    }
    s.attached_count = kept;
}

void StructureTable::release_attached_chimp(int32_t row, int32_t chimp) {
    if (!is_row(row)) return;
    Structure& s = rows[size_t(row)];
    for (size_t i = 0; i < s.attached.size(); ++i) {
        if (s.attached[i] != chimp || chimp_table.serial(chimp) != s.attached_serial[i]) continue;
        // The horse is gone with its rider.
        if (s.animals_seen > 0) --s.animals_seen;
        s.attached[i] = 0;
        s.attached_serial[i] = 0;
    }
    recount_attached_chimps(row);
}
