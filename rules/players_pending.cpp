// The least code of the players' rules that are not built yet: the calendar,
// the per-tick counters and statistics, food and its storage warnings, teams and crowding.
// Each does nothing until its rules are built.
#include "rules/players.h"

void Players::reset_tick_counters() {}
void Players::update_food() {}
void Players::update_statistics() {}
void Players::seed_signpost_searches() {}
void Players::warn_storage_full(int32_t) {}
void Players::init_teams() {}
void Players::compute_crowding() {}
