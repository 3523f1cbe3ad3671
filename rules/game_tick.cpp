#include "rules/game_tick.h"

#include "engine/core/random_table.h"
#include "ui/screen_manager.h"

void run_game_tick() {
    random_table.next_secondary();
    random_table.next_primary();
    ++screen_manager.turn;
}
