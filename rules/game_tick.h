#pragma once
// The game tick. Not built yet beyond advancing the random table's cursors once per tick, which
// every later step relies on.
void run_game_tick();
