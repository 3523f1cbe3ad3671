#pragma once
// The tribe table. Not built yet: the map search's queue pickers keep their cursor and pick in
// these three words of the table's header, which the tribe code sets and reads.
#include <cstdint>

struct TribeTable {
    int32_t pick_x;
    int32_t pick_y;
    int32_t pick_cursor;
};

extern TribeTable tribe_table;
