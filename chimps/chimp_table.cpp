#include "chimps/chimp_table.h"

ChimpTable chimp_table;
