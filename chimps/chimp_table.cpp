#include "chimps/chimp_table.h"

#include "chimps/tribe_table.h"

ChimpTable chimp_table;
TribeTable tribe_table;
