// The lords' engine turns, not built yet: each does nothing.
#include "ai/ai_lords.h"

void AiLords::build_field_engines(int32_t) {}
void AiLords::build_tower_engines(int32_t) {}
void AiLords::hire_engineer_on_request(int32_t) {}
void AiLords::staff_oil_smelter(int32_t) {}
