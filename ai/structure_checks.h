#pragma once
// What the computer lords ask of every structure tick: to know the structures of their players,
// and to pull down huts they no longer want.
#include <cstdint>

// A new structure joins its owner's list, which the lords' raids and patrols choose from (at most
// 100, never removed).
void ai_register_structure(int32_t row);
// A computer lord's woodcutter's hut that keeps losing its woodcutters is pulled down: 1 when
// the structure was removed, and its handler must stop.
int32_t ai_check_demolish_structure(int32_t row);
// A computer lord's trebuchet or desert ballista out of its tent takes the layout place that
// waited for the tent.
void ai_assign_engine_to_position(int32_t player, int32_t tent, int32_t chimp);
