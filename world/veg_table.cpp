#include "world/veg_table.h"

#include "world/fly_table.h"

VegTable veg_table;
FlyTable fly_table;
