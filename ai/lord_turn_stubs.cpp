// The lords' recruiting, defence, attack and engine turns, not built yet: each does nothing.
#include "ai/ai_lords.h"

// Empty bodies let callers run these turns in any order: each call returns at once, ignores its
// unnamed arguments, changes neither the players' records nor the siege state, and hands back no
// result that a caller could test.
void AiLords::recruit_troops(int32_t) {}
void AiLords::recruit_response_troops(int32_t) {}
void AiLords::recruit_army(int32_t) {}
void AiLords::build_field_engines(int32_t) {}
void AiLords::assign_defenders(int32_t) {}
void AiLords::build_tower_engines(int32_t) {}
void AiLords::hire_engineer_on_request(int32_t) {}
void AiLords::run_raiders(int32_t) {}
void AiLords::staff_oil_smelter(int32_t) {}
void AiLords::run_defenders(int32_t) {}
void AiLords::run_attack(int32_t) {}
void AiLords::update_recruit_mode(int32_t, int32_t) {}
void AiLords::run_guard_group(int32_t) {}
void AiLords::run_response_group(int32_t) {}
void AiLords::choose_attack_target(int32_t) {}
void AiLords::run_registered_tribes() {}
