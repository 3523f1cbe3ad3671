// Random picks among a player's structures: count the rows that match, then take the one the
// secondary random value lands on, in row order.
#include <algorithm>

#include "engine/core/random_table.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

// The statue-to-pond test takes in each type numbered between the two, so it rests on the order of
// the type constants.
bool is_pleasant_place(int32_t type) {
    return type == STRUCT_WELL || type == STRUCT_MAYPOLE || type == STRUCT_GARDEN ||
           (type >= STRUCT_STATUE && type <= STRUCT_POND);
}

// Rows being removed fail this test, as free rows do, so a pick can land on a new or a finished
// structure.
bool live_of(const Structure& s, int32_t owner) {
    return (s.state == STRUCT_STATE_NEW || s.state == STRUCT_STATE_FINISHED) && s.owner == owner;
}

template <typename Match>
int32_t pick_random_row(const StructureTable& t, Match match) {
    // A limit of 0 or below, or one at or past the table size, means the walk covers the whole
    // table.
    const int32_t end =
        t.row_limit > 0 && t.row_limit < kStructureRows ? t.row_limit : kStructureRows;
    int32_t count = 0;
    for (int32_t row = 1; row < end; ++row)
        count += match(t[row]);
    // Leaving here keeps the modulo from dividing by zero and draws nothing from the random
    // sequence.
    if (count == 0) return 0;
    int32_t n = random_table.secondary_value % count;
    random_table.next_secondary();
    for (int32_t row = 1; row < end; ++row) {
        // The countdown moves only on a match, because && stops before n-- otherwise. With 3
        // matches and a random value of 7, n starts at 1 and the second matching row is returned.
        if (match(t[row]) && n-- == 0) return row;
    }
    return 0;
}

}  // namespace

int32_t StructureTable::pick_random_structure(int32_t owner, int32_t type) {
    return pick_random_row(*this,
                           [=](const Structure& s) { return live_of(s, owner) && s.type == type; });
}

int32_t StructureTable::pick_random_structure_of_types(int32_t owner, int32_t t1, int32_t t2,
                                                       int32_t t3) {
    return pick_random_row(*this, [=](const Structure& s) {
        return live_of(s, owner) && (s.type == t1 || s.type == t2 || s.type == t3);
    });
}

int32_t StructureTable::pick_random_structure_among(int32_t owner, std::span<const int32_t> types) {
    return pick_random_row(*this, [=](const Structure& s) {
        return live_of(s, owner) && std::find(types.begin(), types.end(), s.type) != types.end();
    });
}

int32_t StructureTable::pick_random_pleasant_place(int32_t owner) {
    return pick_random_row(*this, [owner](const Structure& s) {
        return live_of(s, owner) && is_pleasant_place(s.type);
    });
}
