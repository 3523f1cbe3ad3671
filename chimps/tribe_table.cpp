#include "chimps/tribe_table.h"

TribeTable tribe_table;
