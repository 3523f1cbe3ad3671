#include "app/map_showcase.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "engine/core/math_helper.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "platform/clock.h"
#include "ui/map_view.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

namespace {

// Sprite files of the stand-in set the scene draws from.
constexpr int32_t kLand = 2, kSea = 5, kWorkshops = 8, kBuildingFile = 7, kCastle = 52;
constexpr int32_t kCentre = 200;

struct Walker {
    int32_t row;
    int32_t set;     // sprite set
    int32_t x, y;    // tile
    int32_t dx, dy;  // step per tile
    int32_t phase;   // 0..7 eighths into the step
    int32_t length;  // tiles before turning back
    int32_t walked;
};
std::array<Walker, 48> walkers;
int32_t walker_count;
uint32_t last_step_ms;

void put16(uint8_t* p, size_t o, int32_t v) {
    const int16_t w = int16_t(v);
    std::memcpy(p + o, &w, 2);
}
void put32(uint8_t* p, size_t o, int32_t v) {
    std::memcpy(p + o, &v, 4);
}
int16_t get16(const uint8_t* p, size_t o) {
    int16_t v;
    std::memcpy(&v, p + o, 2);
    return v;
}

int32_t tile_of(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

void set_ground(int32_t x, int32_t y, uint32_t logic, int32_t height, int32_t image) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    const size_t t = size_t(tile_of(x, y));
    world_map.logic_layer[t] = logic;
    world_map.height_layer[t] = uint8_t(height);
    world_map.tile_gfx_layer[t] = uint16_t(image);
}

// The chimp lists are kept in row order, as the chimp table keeps them.
void link_chimp(int32_t row, int32_t tile) {
    int16_t& head = world_map.chimp_head_layer[size_t(tile)];
    uint8_t* p = chimp_table.stored_row(row);
    if (head == 0 || head > row) {
        put16(p, 674, head);
        head = int16_t(row);
        return;
    }
    int32_t at = head;
    for (;;) {
        uint8_t* q = chimp_table.stored_row(at);
        const int32_t next = get16(q, 674);
        if (next == 0 || next > row) {
            put16(p, 674, next);
            put16(q, 674, row);
            return;
        }
        at = next;
    }
}

void unlink_chimp(int32_t row, int32_t tile) {
    int16_t& head = world_map.chimp_head_layer[size_t(tile)];
    uint8_t* p = chimp_table.stored_row(row);
    if (head == row) {
        head = get16(p, 674);
    } else {
        for (int32_t at = head; at != 0;) {
            uint8_t* q = chimp_table.stored_row(at);
            if (get16(q, 674) == row) {
                put16(q, 674, get16(p, 674));
                break;
            }
            at = get16(q, 674);
        }
    }
    put16(p, 674, 0);
}

// The sprite of a walking chimp: eight-direction walk cycles, base + frame x 8 + facing.
int32_t facing_of(int32_t dx, int32_t dy, int32_t rotation) {
    int32_t d = 0;
    for (int32_t i = 0; i < 8; ++i)
        if (DIR_OFFSETS[i].dx == dx && DIR_OFFSETS[i].dy == dy) d = i;
    return (d - rotation + 8 + 1) & 7;  // relative to the view, as the sprite columns run
}

void place_walker(int32_t set, int32_t colour, int32_t x, int32_t y, int32_t dx, int32_t dy,
                  int32_t length) {
    if (walker_count >= int32_t(walkers.size())) return;
    const int32_t row = walker_count + 1;
    uint8_t* p = chimp_table.stored_row(row);
    std::memset(p, 0, 1168);
    put16(p, 140, CHIMP_STATUS_ALIVE);
    put16(p, 142, 1);
    put16(p, 150, colour);
    put16(p, 12, set);
    put32(p, 16, colour);
    put16(p, 56, 7 + row % 4);
    put16(p, 180, row % 5 == 0 ? 1 : 0);
    put16(p, 186, world_map.height_layer[size_t(tile_of(x, y))]);
    walkers[size_t(walker_count++)] = {row, set, x, y, dx, dy, 0, length, 0};
    link_chimp(row, tile_of(x, y));
}

// One eighth of a step for every walker; a walker that reaches its next tile moves into that
// tile's list. Screen offsets follow the view rotation so the figure slides along its path.
void step_walkers() {
    const int32_t rotation = world_map.view_rotation;
    for (int32_t i = 0; i < walker_count; ++i) {
        Walker& w = walkers[size_t(i)];
        uint8_t* p = chimp_table.stored_row(w.row);
        w.phase = (w.phase + 1) & 7;
        if (w.phase == 0) {
            const int32_t old = tile_of(w.x, w.y);
            w.x += w.dx, w.y += w.dy;
            unlink_chimp(w.row, old);
            link_chimp(w.row, tile_of(w.x, w.y));
            put16(p, 186, world_map.height_layer[size_t(tile_of(w.x, w.y))]);
            if (++w.walked >= w.length) w.walked = 0, w.dx = -w.dx, w.dy = -w.dy;
        }
        // Offset inside the tile toward the next one, in screen pixels of this rotation.
        static constexpr std::array<std::array<int32_t, 4>, 4> axes = {{
            {{16, 8, -16, 8}},    // rotation 0: map x, map y as screen (x, y)
            {{-16, 8, -16, -8}},  // 2
            {{-16, -8, 16, -8}},  // 4
            {{16, -8, 16, 8}},    // 6
        }};
        const auto& a = axes[size_t(rotation / 2)];
        const int32_t ox = (w.dx * a[0] + w.dy * a[2]) * w.phase / 8;
        const int32_t oy = (w.dx * a[1] + w.dy * a[3]) * w.phase / 8;
        put16(p, 38, ox);
        put16(p, 40, oy);
        const int32_t facing = facing_of(w.dx, w.dy, rotation);
        put32(p, 4, 1 + ((w.phase + w.row) % 16) * 8 + facing);
    }
}

// A building of side n whose art pieces are frames first .. first + n*n - 1 of `file`, laid out
// for the view rotation: the pieces are cut for rotation 0, so each rotation turns the map cells
// they land on.
void place_building(int32_t file, int32_t first, int32_t n, int32_t x0, int32_t y0,
                    int32_t structure_row, int32_t rotation) {
    struct Axis {
        int32_t ux, uy, vx, vy;
    };
    static constexpr std::array<Axis, 4> axes = {
        {{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}}};
    const Axis a = axes[size_t(rotation / 2)];
    // Pieces in the art's order: by art x + y descending, then art x ascending.
    std::array<std::pair<int32_t, int32_t>, 64> cells{};
    int32_t count = 0;
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
            cells[size_t(count++)] = {x, y};
    std::sort(cells.begin(), cells.begin() + count, [](auto p, auto q) {
        if (p.first + p.second != q.first + q.second)
            return p.first + p.second > q.first + q.second;
        return p.first < q.first;
    });
    const int32_t shift_x = std::max(0, -(a.ux + a.vx)) * (n - 1);
    const int32_t shift_y = std::max(0, -(a.uy + a.vy)) * (n - 1);
    const int32_t g = sprite_bank.first_image[size_t(file)] + first - 1;
    for (int32_t i = 0; i < count; ++i) {
        const auto [ax, ay] = cells[size_t(i)];
        const int32_t x = x0 + ax * a.ux + ay * a.vx + shift_x;
        const int32_t y = y0 + ax * a.uy + ay * a.vy + shift_y;
        const size_t t = size_t(tile_of(x, y));
        world_map.tile_gfx_layer[t] = uint16_t(g + i);
        world_map.structure_layer[t] = int16_t(structure_row);
        world_map.logic_layer[t] = LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK;
        world_map.height_layer[t] = 8;
    }
}

struct BuildingPlace {
    int32_t file, first, side, x, y;
};
constexpr std::array<BuildingPlace, 7> kPlaces = {{
    {kWorkshops, 2, 4, 205, 190},
    {kWorkshops, 2 + 144 * 2, 4, 212, 205},
    {kWorkshops, 2 + 144 * 8, 4, 190, 212},
    {kCastle, 1589, 3, 196, 196},
    {kBuildingFile, 1, 1, 186, 200},
    {kBuildingFile, 17, 1, 188, 202},
    {kWorkshops, 2 + 144 * 4, 4, 180, 186},
}};

void paint_buildings(int32_t rotation) {
    for (size_t i = 0; i < kPlaces.size(); ++i) {
        const BuildingPlace& b = kPlaces[i];
        place_building(b.file, b.first, b.side, b.x, b.y, int32_t(i + 1), rotation);
    }
}

void paint_scene(int32_t rotation) {
    WorldMap& w = world_map;
    const int32_t land = sprite_bank.first_image[kLand];
    const int32_t sea = sprite_bank.first_image[kSea];
    const int32_t castle = sprite_bank.first_image[kCastle];
    std::srand(7);
    for (int32_t y = 0; y < kMapRows; ++y)
        for (int32_t x = 0; x < kMapWidth; ++x) {
            if (!map_rows.is_tile_in_play_area(x, y)) continue;
            const size_t t = size_t(tile_of(x, y));
            w.tile_random_layer[t] = int16_t(std::rand() & 0x7fff);
            // Rolling grass, a sea in the west, a river and a rocky plateau with cliffs.
            const int32_t hill = 8 + ((x * 7 + y * 3) % 23 < 6 ? 2 : 0);
            set_ground(x, y, 0, hill, land + 2 + ((x ^ y) & 7));
            if (x - y > 34) set_ground(x, y, LOGIC_SEA, 0, sea + 1 + (w.tile_random_layer[t] & 7));
            const int32_t rx = 225 + ((y / 9) % 3);
            if (x >= rx && x < rx + 3 && y > 150)
                set_ground(x, y, LOGIC_WATER, 6, sea + 1 + (y & 7));
            const int32_t px = x - 203, py = y - 226;
            if (px * px + py * py < 30) {
                set_ground(x, y, 0, 40, land + 2 + ((x ^ y) & 7));
                w.display_height_layer[t] = 32;
            }
        }
    // The world's own refreshers choose the ground, shore and cliff images of what was painted.
    w.apply_display_heights();
    w.request_world_refresh();
    w.refresh_height_flags();
    w.terrain_blend_request = 1;
    w.refresh_terrain_blends();
    w.refresh_tile_graphics();
    w.refresh_terrain_blend_blocks();
    // Trees scattered on the grass; a wall with towers around the keep.
    for (int32_t i = 0; i < 160; ++i) {
        const int32_t x = 170 + std::rand() % 70, y = 160 + std::rand() % 40;
        if (!map_rows.is_tile_in_play_area(x, y)) continue;
        const size_t t = size_t(tile_of(x, y));
        if ((w.logic_layer[t] & LOGIC_BLOCKED) == 0 && w.structure_layer[t] == 0) {
            w.veg_layer[t] = int16_t(1 + i);
            w.logic_layer[t] |= LOGIC_VEG;
        }
    }
    for (int32_t k = 0; k < 14; ++k) {
        for (auto [x, y] : {std::pair{192 + k, 192}, std::pair{192 + k, 205},
                            std::pair{192, 192 + k}, std::pair{205, 192 + k}}) {
            const size_t t = size_t(tile_of(x, y));
            w.logic_layer[t] = LOGIC_WALL;
            w.height_layer[t] = 8;
            w.tile_gfx_layer[t] = uint16_t(castle + 100 + k % 3);
        }
    }
    paint_buildings(rotation);
    w.apply_display_heights();
    for (int32_t y = 0; y < kMapRows; ++y)
        for (int32_t x = 0; x < kMapWidth; ++x) {
            const int32_t px = x - 203, py = y - 226;
            if (px * px + py * py < 30 && map_rows.is_tile_in_play_area(x, y))
                w.display_height_layer[size_t(tile_of(x, y))] = 32;
        }
    // Figures of several kinds, in the players' colours.
    const int32_t sets[] = {17, 18, 19, 32, 39, 42, 33, 100};
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t x = 190 + (i * 7) % 30, y = 186 + (i * 11) % 30;
        const size_t t = size_t(tile_of(x, y));
        if ((w.logic_layer[t] & LOGIC_BLOCKED & ~LOGIC_VEG) != 0) continue;
        const int32_t dir = i % 4;
        place_walker(sets[i % 8], 1 + i % 4, x, y,
                     dir == 0   ? 1
                     : dir == 1 ? -1
                                : 0,
                     dir == 2   ? 1
                     : dir == 3 ? -1
                                : 0,
                     3 + i % 4);
    }
}

int32_t showcase_rotation, showcase_zoom;

void draw_showcase_frame() {
    const uint32_t now = platform::clock_ms();
    if (now - last_step_ms >= 60) {
        last_step_ms = now;
        step_walkers();
    }
    // Arrow keys and the screen edges move the view, as in a game view.
    const int32_t d = key_scroller.direction;
    if (key_scroller.active && d >= 0 && d < 8) {
        const int32_t speed = 4 + std::clamp(key_scroller.speed, 0, 4);
        static constexpr std::array<std::array<int32_t, 2>, 8> steps = {
            {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};
        map_view.scroll_x +=
            steps[size_t(d)][0] * speed * 2;  // pixels are twice as wide as rows are tall
        map_view.scroll_y += steps[size_t(d)][1] * speed;
        map_view.clamp_scroll();
    }
    map_view.draw();
}

}  // namespace

bool parse_map_showcase(const char* command_line, int32_t& rotation, int32_t& zoom) {
    const std::string line = command_line ? command_line : "";
    const size_t at = line.find("-showmap");
    if (at == std::string::npos) return false;
    rotation = 0, zoom = 0;
    const char* p = line.c_str() + at + 8;
    char* end = nullptr;
    const long r = std::strtol(p, &end, 10);
    if (end != p) {
        rotation = int32_t(r);
        p = end;
        const long z = std::strtol(p, &end, 10);
        if (end != p) zoom = int32_t(z);
    }
    if (rotation < 0 || rotation > 6 || rotation % 2 != 0) rotation = 0;
    zoom = zoom != 0 ? 1 : 0;
    return true;
}

void start_map_showcase(int32_t rotation, int32_t zoom) {
    showcase_rotation = rotation;
    showcase_zoom = zoom;
    walker_count = 0;
    world_map.view_rotation = rotation;
    world_map.set_view_rotation(rotation);
    world_map.set_height_view_mode(HEIGHT_VIEW_FULL);
    world_map.tick_height_view_fade();
    paint_scene(rotation);
    screen_manager.current_view = VIEW_GAME;
    screen_manager.current_kind = 62;  // the bottom panel hidden: the map fills the screen
    screen_manager.requested_view = VIEW_GAME;
    screen_manager.requested_kind = 62;
    screen_manager.switch_delay = -1;
    map_view.set_zoom(zoom);
    map_view.centre_on_xy(kCentre, kCentre);
    loop_steps.draw_map_view = draw_showcase_frame;
    loop_steps.run_current_view = [] {};
}
