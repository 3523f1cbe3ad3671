#include "rules/scenario.h"

// Not built yet: the walk over the dated records.
void run_scenario_events() {}
