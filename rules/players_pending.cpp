// The least code of the players' rules that are not built yet: the player update and calendar,
// the per-tick counters and statistics, food, signposts and key structures, teams and crowding.
// Each does nothing until its rules are built.
#include "rules/players.h"

void Players::update() {}
void Players::reset_tick_counters() {}
void Players::update_food() {}
void Players::update_statistics() {}
void Players::seed_signpost_searches() {}
void Players::validate_key_structure(int32_t, int32_t) {}
void Players::rebuild_signposts() {}
void Players::init_teams() {}
void Players::compute_crowding() {}
