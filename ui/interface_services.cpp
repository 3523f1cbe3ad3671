#include "ui/interface_services.h"

int32_t placement_mode;
void tick_power_hint_flash() {}
