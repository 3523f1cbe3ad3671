#pragma once
// The lord's routine (lord.cpp) and his death (lord_death.cpp), which decides his player's fate.
#include <cstdint>

#include "chimps/chimp_table.h"

// Enemies in the field, an invasion announced, or more than two wolves and released beasts
// counted so far this tick (so only those in rows before his). Some steps also count a network
// game as danger.
bool lord_in_danger(const Chimp& c, bool network_counts);
// The local lord in a duel with a striking enemy hears a warning, at most once in two minutes
// across all lords.
void warn_of_duel(const Chimp& c);

// The gold a killer takes from the loser of a network game: a quarter, at least 500 and at most
// 100,000; and the quarter of a stock of goods, rounded down.
int32_t lord_loot_gold(int64_t gold);
int32_t lord_loot_share(int64_t stock);
// The settlement of a dying lord's death, then his death sequence.
void lord_dying(int32_t row);
// His corpse; at its removal the loss is recorded and, in a network game, the player is out.
void lord_corpse(int32_t row);

// The interface's part when the local lord has fallen in a network game: the game's page of the
// fallen. Set at start-up; unset, nothing is shown.
struct LordDeathHooks {
    void (*local_lord_fell)() = nullptr;
};
extern LordDeathHooks lord_death_hooks;
