#include "world/world_map.h"

WorldMap world_map;
MapSearch map_search;
