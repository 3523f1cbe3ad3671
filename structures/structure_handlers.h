#pragma once
// The per-type structure handlers: the structure tick calls, for every finished row, the handler
// its type's slot names; the handler works on `current_structure`.
#include <array>
#include <cstdint>

#include "structures/structure_record.h"

struct HandlerSlot {
    const char* name;
    void (*run)();
};

extern const std::array<HandlerSlot, kStructureTypeCount> structure_tick_table;

// Runs the handler of a type; types outside the table run nothing.
void run_structure_handler(int32_t type);
