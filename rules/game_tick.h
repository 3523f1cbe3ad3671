#pragma once
// The game tick: one logic turn of the whole game. Network guards first (a save freeze or a
// desync check stops everything), then the turn advance, then the world refreshers that run even
// while the game is paused, then, past the pause, editor and view gates, the simulation.
#include <array>
#include <cstdint>

struct TickStep {
    const char* name;
    void (*run)();
};

constexpr int32_t kTickRefresherCount = 12;
constexpr int32_t kTickSimulationCount = 26;

// The steps the tick calls into other subsystems, in their fixed order, in tables so that a test
// can watch which run and in what order. Defaults are the owners' services.
struct GameTickSteps {
    TickStep player_update;
    std::array<TickStep, kTickRefresherCount> refreshers;
    std::array<TickStep, kTickSimulationCount> simulation;
};

extern GameTickSteps game_tick_steps;
GameTickSteps default_game_tick_steps();

// What the tick reads from the interface above it, set at start-up; the defaults are an interface
// with nothing chosen and no minimap.
struct GameTickHooks {
    // The building or cursor mode the map view previews; its animated kinds step in the tick.
    int32_t& (*placement_mode)();
    void (*expire_minimap_pings)();
};
extern GameTickHooks game_tick_hooks;

void run_game_tick();
