// The siege tent: engineers at work on a new engine. After its building time the tent gives way
// to a catapult or a trebuchet that faces the first player's keep.
#include "behaviours/behaviour_table.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/math_helper.h"
#include "rules/players.h"

namespace {
constexpr int32_t kTentTicks = 500;
constexpr int32_t kTrebuchetBit = 2;  // in Chimp::random: which engine the tent was for
constexpr int16_t kEngineFirstStep = 6;
constexpr int32_t kBesiegedPlayer = 1;
}  // namespace

void update_siege_tent() {
    Chimp& c = chimp_table[current_chimp];
    c.anim_mode = 0;
    c.gfx_no = (c.random + 1) & 3;
    if (++c.anim_frame_no <= kTentTicks) return;
    c.status = CHIMP_STATUS_WAITING;
    c.new_type = (c.random & kTrebuchetBit) ? CHIMP_TREBUCHET : CHIMP_CATAPULT;
    c.new_status = kEngineFirstStep;
    const KeyStructureSlot& keep = players[kBesiegedPlayer].key_structures[kKeepSlot];
    c.facing = int16_t(math_helper.direction8(c.tile_x, c.tile_y, keep.x, keep.y));
    c.siege_aim_tile = 0;
}
