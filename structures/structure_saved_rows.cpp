/*
 * Defines the zero-initialized storage that the header declares, once for the program.
 */
#include "structures/structure_saved_rows.h"

std::array<uint8_t, 2000 * 812> structure_saved_rows;
