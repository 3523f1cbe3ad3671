// Turning chimps toward things, the direction of a melee blow, sitting down and standing up.
#include "chimps/chimp_table.h"
#include "engine/core/math_helper.h"
#include "structures/structure_table.h"
#include "world/world_map.h"

namespace {

// One step of the shorter way round from the chimp's facing toward a direction; an exactly
// opposite target turns clockwise.
int32_t turn_one_step(Chimp& c, int32_t target) {
    if (target == DIR_NONE || target == c.facing) return 0;
    // Both counts are eighths of a turn. From facing 1 to target 6, down is 3 and up is 5, so
    // adding 7 modulo 8 steps back to 0, then 7, then 6 on later calls.
    const int32_t down = (c.facing - target + 8) % 8, up = (target - c.facing + 8) % 8;
    c.facing = int16_t((c.facing + (down < up ? 7 : 1)) % 8);
    // The drawn direction is relative to the rotated view, so it must follow each change of
    // facing.
    c.draw_facing = int16_t((c.facing - world_map.view_rotation + 8) & 7);
    return 1;
}

}  // namespace

void ChimpTable::face_chimp(int32_t row, int32_t other) {
    if (!valid_row(other)) return;
    face_tile(row, rows[size_t(other)].tile_x, rows[size_t(other)].tile_y);
}

// Snaps to the direction at once, unlike the stepwise turn; with no direction the old facing
// stays.
void ChimpTable::face_tile(int32_t row, int32_t x, int32_t y) {
    Chimp& c = rows[size_t(row)];
    const int32_t d = math_helper.direction_exact(c.tile_x, c.tile_y, x, y);
    if (d != DIR_NONE) c.facing = int16_t(d);
}

int32_t ChimpTable::turn_chimp_toward_chimp(int32_t row, int32_t other) {
    if (other <= 0 || other >= kChimpRows) return 0;
    return turn_chimp_toward_tile(row, rows[size_t(other)].tile_x, rows[size_t(other)].tile_y);
}

// Returns 1 for each call that moves the facing, the last step included, and 0 once nothing is
// left to turn.
int32_t ChimpTable::turn_chimp_toward_tile(int32_t row, int32_t x, int32_t y) {
    Chimp& c = rows[size_t(row)];
    return turn_one_step(c, math_helper.direction8(c.tile_x, c.tile_y, x, y));
}

int32_t ChimpTable::turn_chimp_toward_structure(int32_t row, int32_t structure) {
    if (structure == 0) return 0;
    return turn_chimp_toward_tile(row, structure_table.tile_x(structure),
                                  structure_table.tile_y(structure));
}

void ChimpTable::set_strike_facing(int32_t row, int32_t other) {
    if (other < 1 || other >= kChimpRows) return;
    Chimp& c = rows[size_t(row)];
    const Chimp& o = rows[size_t(other)];
    // Pixel positions still give a direction between two chimps sharing a tile.
    const int32_t d = math_helper.direction8(c.pixel_x, c.pixel_y, o.pixel_x, o.pixel_y);
    if (d == DIR_NONE) return;
    // A knight's blow is set one eighth anticlockwise, so direction 0 becomes 7.
    c.strike_facing = int16_t(c.type == CHIMP_KNIGHT ? (d + 7) % 8 : d);
}

// Leaves seated unchanged, so a repeated order restarts the animation while it remains set.
int32_t ChimpTable::order_chimp_stand(int32_t row) {
    Chimp& c = rows[size_t(row)];
    if (!c.seated) return 0;
    c.idle_anim = 100;
    c.anim_frame_no = 0;
    return 1;
}

int32_t ChimpTable::order_chimp_sit(int32_t row) {
    Chimp& c = rows[size_t(row)];
    if (c.seated) return 0;
    c.idle_anim = 101;
    c.anim_frame_no = 0;
    return 1;
}
