#include "world/world_map.h"

#include "world/fly_table.h"
#include "world/veg_table.h"

WorldMap world_map;
MapSearch map_search;
VegTable veg_table;
FlyTable fly_table;
