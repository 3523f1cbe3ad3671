#include "world/fly_table.h"

FlyTable fly_table;
