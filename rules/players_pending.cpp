// The least code of the players' rules that are not built yet. Each does nothing until its rules
// are built.
#include "rules/players.h"

void Players::seed_signpost_searches() {}
