#include "structures/structure_table.h"

#include "structures/structure_saved_rows.h"

StructureTable structure_table;
TimedMarkers timed_markers;
PlacementUndo placement_undo;
int32_t structure_no_wreck;

namespace {
constexpr int32_t kStructureBytes = 812;
}  // namespace

uint8_t* StructureTable::stored_row(int32_t row) {
    if (row < 0 || row >= kStructureRows) return nullptr;
    return structure_saved_rows.data() + size_t(row) * kStructureBytes;
}

int32_t StructureTable::fire_class_of_type(int32_t type) {
    switch (type) {
        case 1:
        case 3:
        case 4:
        case 5:
        case 7:
        case 8:
        case 9:
        case 11:
        case 12:
        case 14:
        case 15:
        case 16:
        case 18:
        case 19:
        case 20:
        case 23:
        case 24:
        case 25:
        case 26:
        case 30:
        case 31:
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
        case 37:
        case 38:
        case 62:
        case 63:
        case 65:
        case 92:
        case 93:
        case 95:
        case 97:
        case 103:
        case 106:
        case 107:
            return 1;
        case 13:
        case 17:
        case 22:
        case 28:
            return 5;
        case 53:
        case 55:
        case 56:
        case 57:
        case 58:
        case 59:
            return 4;
        default:
            return 0;
    }
}

bool StructureTable::type_takes_damage(int32_t type) {
    switch (type) {
        case 0:
        case 10:
        case 39:
        case 40:
        case 41:
        case 42:
        case 43:
        case 44:
        case 49:
        case 51:
        case 52:
        case 53:
        case 55:
        case 56:
        case 57:
        case 58:
        case 59:
        case 60:
        case 61:
        case 64:
        case 67:
        case 68:
        case 71:
        case 72:
        case 73:
        case 104:
        case 109:
            return false;
        default:
            return type > 0 && type < kStructureTypeCount;
    }
}

int32_t StructureTable::is_damageable_structure(int32_t row) const {
    if (row <= 0 || row >= kStructureRows) return 0;
    const int32_t type = structure_type(row);
    if (type == 45 || type == 46 || (type >= 74 && type <= 78)) return 1;
    return type_takes_damage(type) ? 1 : 0;
}
