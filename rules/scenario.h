#pragma once
// The scenario. Not built yet: its stored pieces travel as plain storage (rules_saved_state.h);
// the reset of the building availability, the market reset and the event processor do nothing.
struct Scenario {
    void reset_availability() {}
};

extern Scenario scenario;

inline void reset_market() {}
inline void run_scenario_events() {}
