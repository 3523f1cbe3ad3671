// The towers keep their look: the top layer, the joins to adjoining walls, cracks that grow as
// hit points fall, whether men stand on the smallest towers, and which of their cells the map
// view draws over the chimps standing there. Everything here but the men's flag is drawn only:
// it follows this machine's view rotation and the game never reads it.
#include <algorithm>
#include <array>
#include <bit>
#include <span>

#include "structures/handler_shape.h"
#include "structures/handlers_military.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

struct TowerKind {
    int16_t rally;       // rally tile offset in x and y
    int32_t base_layer;  // entry 0 of layer_frame
    int32_t top_extra;   // entry 1 of extra_frame, 0 for none
    bool has_men;        // the men's flag is kept (towers 1 and 4)
    bool joins_walls;    // wall joins and top-cell marks (towers 2 to 5)
};

constexpr TowerKind kTower1{1, 125, 124, true, false};
constexpr TowerKind kTower2{1, 1, 0, false, true};
constexpr TowerKind kTower3{2, 4, 0, false, true};
constexpr TowerKind kTower4{2, 2, 122, true, true};
constexpr TowerKind kTower5{2, 3, 0, false, true};

constexpr int32_t kMarkSlots = 8, kMarkFrames = 16, kMaxMarks = 8;
constexpr int32_t kWallCheckTicks = 40;
constexpr int32_t kRightJoinFrame = 81, kLeftJoinFrame = 90;
constexpr int32_t kTower1MannedTop = 126;
constexpr int16_t kMenRecheckTicks = 100;
constexpr uint16_t kTopCellFlag = 0x10;

// The cells each tower draws over chimps, by view rotation 0, 2, 4 and 6, numbered row by row.
constexpr int8_t kTower2Tops[4][4] = {{1, 2, 4, 8}, {1, 2, 7, 11}, {7, 11, 13, 14}, {4, 8, 13, 14}};
constexpr int8_t kTower3Tops[4][6] = {
    {1, 2, 3, 5, 10, 15}, {1, 2, 3, 9, 14, 19}, {9, 14, 19, 21, 22, 23}, {5, 10, 15, 21, 22, 23}};
constexpr int8_t kTower45Tops[4][8] = {{1, 2, 3, 4, 6, 12, 18, 24},
                                       {1, 2, 3, 4, 11, 17, 23, 29},
                                       {11, 17, 23, 29, 31, 32, 33, 34},
                                       {6, 12, 18, 24, 31, 32, 33, 34}};

std::span<const int8_t> top_cells(int32_t type, int32_t rotation) {
    const size_t r = size_t(rotation / 2);
    switch (type) {
        case STRUCT_TOWER2:
            return kTower2Tops[r];
        case STRUCT_TOWER3:
            return kTower3Tops[r];
        default:
            return kTower45Tops[r];
    }
}

// One crack more for every ninth of the hit points lost, at most eight; a tower's random word
// spreads them over its eight mark slots.
void show_damage_marks(Structure& s) {
    // A tower at full strength shows none, without the division.
    if (s.max_hit_points <= 0 || s.hit_points >= s.max_hit_points) return;
    const int32_t marks = std::min(kMaxMarks, 9 - s.hit_points * 9 / s.max_hit_points);
    std::array<int32_t*, kMarkSlots> slots = {
        &s.extra_frame[4], &s.extra_frame[5], &s.extra_frame[6], &s.extra_frame[7],
        &s.extra_frame[8], &s.flag_step,      &s.flag_frame,     &s.top_frame};
    const uint32_t random = uint32_t(s.random);
    for (int32_t k = 0; k < marks; ++k) {
        const uint32_t slot = (random / 256 + uint32_t(k)) % kMarkSlots;
        *slots[slot] = int32_t((random + uint32_t(k)) % kMarkFrames) + 1;
    }
}

void show_wall_joins(int32_t row, Structure& s) {
    if (++s.progress >= kWallCheckTicks) {
        s.progress = 0;
        structure_table.mark_wall_sides(row);
    }
    // A tower with no wall beside it shows no join from any side.
    if (std::bit_cast<uint32_t>(s.wall_sides) == 0) return;
    if (structure_table.view_wall_side2(row)) {
        s.layer_frame[1] = kRightJoinFrame;
        s.anim_frame = 1;
    }
    if (structure_table.view_wall_side1(row)) {
        s.layer_frame[3] = kLeftJoinFrame;
        s.anim_frame = 1;
    }
}

// The map view draws a tower's top over the chimps on the marked cells; marked again only when
// a structure was made this tick, for the rotation the view has then.
void mark_top_cells(const Structure& s) {
    const int32_t r = world_map.view_rotation;
    if (structure_table.created_this_tick == 0 || r < 0 || r > 6 || r % 2 != 0) return;
    WorldMap& w = world_map;
    auto cell_tile = [&](int32_t cell) {
        const int32_t x = s.tile_x + cell % s.size, y = s.tile_y + cell / s.size;
        return is_on_diamond(x, y) ? row_start(y) + x : -1;
    };
    for (int32_t cell = 0; cell < s.size * s.size; ++cell)
        if (const int32_t t = cell_tile(cell); t >= 0)
            w.tile_flags16_layer[size_t(t)] &= uint16_t(~kTopCellFlag);
    for (const int8_t cell : top_cells(s.type, r))
        if (const int32_t t = cell_tile(cell); t >= 0 && cell < s.size * s.size)
            w.tile_flags16_layer[size_t(t)] |= kTopCellFlag;
}

bool anyone_on_footprint(const Structure& s) {
    for (int32_t y = s.tile_y; y < s.tile_y + s.size; ++y)
        for (int32_t x = s.tile_x; x < s.tile_x + s.size; ++x)
            if (is_on_diamond(x, y) && world_map.chimp_head_layer[size_t(row_start(y) + x)] != 0)
                return true;
    return false;
}

// The men's flag is raised by the chimps who step onto the tower; the tower looks again every
// 100 ticks and keeps its manned look until then.
void recheck_men(Structure& s) {
    int16_t& manned = s.tower_engine[0];
    int16_t& countdown = s.tower_engine[1];
    if (countdown <= 0 || --countdown > 0) return;
    manned = anyone_on_footprint(s) ? 1 : 0;
    countdown = kMenRecheckTicks;
}

void run_tower(const TowerKind& k) {
    const int32_t row = current_structure;
    Structure& s = structure_table[row];
    list_owned_building(row);
    s.work_state = 1;
    s.layers_on = 1;
    s.anim_frame = 0;
    s.rally_x = int16_t(s.tile_x + k.rally);
    s.rally_y = int16_t(s.tile_y + k.rally);
    s.layer_frame.fill(0);
    s.extra_frame.fill(0);
    s.flag_step = s.flag_frame = s.top_frame = 0;
    s.layer_frame[0] = k.base_layer;
    s.extra_frame[1] = k.top_extra;
    show_damage_marks(s);
    if (k.joins_walls) {
        show_wall_joins(row, s);
        mark_top_cells(s);
    }
    if (!k.has_men) return;
    recheck_men(s);
    if (s.tower_engine[0] == 0) return;
    s.extra_frame[1] = s.type == STRUCT_TOWER1 ? kTower1MannedTop : 0;
}

}  // namespace

void tick_tower1() {
    run_tower(kTower1);
}

void tick_tower2() {
    run_tower(kTower2);
}

void tick_tower3() {
    run_tower(kTower3);
}

void tick_tower4() {
    run_tower(kTower4);
}

void tick_tower5() {
    run_tower(kTower5);
}
