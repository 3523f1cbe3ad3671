#include "structures/structure_table.h"

StructureTable structure_table;
PlacementUndo placement_undo;
TimedMarkers timed_markers;
