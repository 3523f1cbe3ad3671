#include "structures/structure_table.h"

StructureTable structure_table;
TimedMarkers timed_markers;
