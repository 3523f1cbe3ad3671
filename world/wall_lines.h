// Wall lines laid by the wall tool: what they are paid in.
#pragma once

#include <cstdint>

// The goods a wall line is paid in, by its build kind: wood for the wooden wall, stone for every
// other. The wall tool, the build menu and the line builder all ask here, so that what the
// player is told he can afford is what the line is charged.
int32_t wall_goods_kind(int32_t build_kind);
