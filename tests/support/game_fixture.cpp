/*
 * Puts the global game objects, step tables, message queue and clock into a known state before
 * each test and undoes it afterwards, so that tests sharing a process do not affect each other.
 */
#include "tests/support/game_fixture.h"

#include "app/win_main.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "rules/game_tick.h"
#include "rules/player_update.h"

void reset_game_state(uint32_t clock_start_ms) {
    platform::set_window_backend(platform::WindowBackend::null);
    platform::clear_messages();
    platform::fake_clock_enable(clock_start_ms);
    construct_global_objects();
    loop_steps = default_loop_steps();
    game_tick_steps = default_game_tick_steps();
    player_update_jobs = default_player_update_jobs();
}

void GameTest::SetUp() {
    reset_game_state();
}

void GameTest::TearDown() {
    destroy_global_objects();
    // A test may have replaced entries in these tables, so they go back to their defaults here.
    loop_steps = default_loop_steps();
    game_tick_steps = default_game_tick_steps();
    player_update_jobs = default_player_update_jobs();
    platform::clear_messages();
    platform::fake_clock_disable();
}

void GameTest::advance_ms(uint32_t ms) {
    platform::fake_clock_advance(ms);
}
