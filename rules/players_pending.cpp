// The least code of the players' rules that are not built yet: food and its storage warnings and
// crowding. Each does nothing until its rules are built.
#include "rules/players.h"

void Players::update_food() {}
void Players::seed_signpost_searches() {}
void Players::warn_storage_full(int32_t) {}
void Players::compute_crowding() {}
