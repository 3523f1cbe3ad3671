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
