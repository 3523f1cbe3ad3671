#pragma once
// Stone for the throwing engines: a catapult or trebuchet buys its shots from its owner's
// stockpile when its player asks (the resupply chore's apply step, run on every machine).
#include <cstdint>

// Ten stone buy twenty shots for one engine. A computer lord without the stone notes the
// shortfall, so that his economy makes it up.
void resupply_siege_engine(int32_t player, int32_t chimp);
// Fills every live catapult and trebuchet of the tribe up to twenty shots at a stone per two
// shots, in member order, until the stone runs out.
void resupply_tribe_siege_engines(int32_t player, int32_t tribe);
