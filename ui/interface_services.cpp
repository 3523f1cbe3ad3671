/*
 * Defines the placement mode, which pausing sets back to 0.
 */
#include "ui/interface_services.h"

int32_t placement_mode;
