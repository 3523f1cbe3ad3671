// Small services of the world map: turning the view, the placement preview's blinking marks,
// the brush walk of map-editing commands, the emitter tiles over water and the clearing of the
// ground around the keeps at a game start.
#include "engine/core/random_table.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

struct ViewDirs {
    int32_t front, side_1, side_2, fifth, row_step;
};
// By view rotation 0, 2, 4, 6.
constexpr std::array<ViewDirs, 4> kViewDirs = {{
    {3, 2, 4, 5, +1},
    {5, 4, 6, 7, +1},
    {7, 6, 0, 1, -1},
    {1, 0, 2, 3, -1},
}};

constexpr int32_t kReorientationTicks = 5;
constexpr int32_t kBlinkMs = 1000;

// The animated placement cursors: each runs through its frames and starts again.
struct CursorLoop {
    int32_t first, last;
};
constexpr std::array<CursorLoop, 8> kCursorLoops = {{{160, 164},
                                                     {166, 167},
                                                     {169, 170},
                                                     {301, 303},
                                                     {313, 316},
                                                     {318, 319},
                                                     {325, 326},
                                                     {327, 328}}};

// Step codes of the brush walk: 15 stay, 0..7 one step, 20..27 two, 40..47 three.
constexpr int32_t kBrushCells = 37;
constexpr std::array<int32_t, kBrushCells> kBrushSteps = {
    15, 0, 3, 5,  7,  0,  22, 24, 26, 7,  21, 23, 25, 6, 7, 20, 1, 22, 3,
    24, 5, 5, 47, 41, 43, 4,  5,  5,  26, 7,  7,  20, 1, 1, 22, 3, 3};

constexpr int32_t kEmitterFly = 21;
constexpr int32_t kEmitterDrop = 80;  // a higher water neighbour makes a waterfall emitter
constexpr std::array<int32_t, 8> kEmitterDirOrder = {0, 1, 7, 2, 6, 3, 5, 4};

constexpr int32_t kKeepClearTicks = 40;
constexpr int32_t SCN_TYPE_ECONOMIC = 2;

}  // namespace

void WorldMap::request_view_rotation(int32_t rotation) {
    pending_view_rotation = rotation;
}

void WorldMap::apply_pending_rotation() {
    if (pending_view_rotation >= kNoPendingRotation) return;
    const int32_t rotation = pending_view_rotation;
    pending_view_rotation = kNoPendingRotation;
    // The editor's map is one machine's own, and its cliff edges turn rocky as the view faces
    // them: there the turn refreshes the map as any change does.
    if (game_session.game_mode == GAME_MODE_MAP_EDITOR) return set_view_rotation(rotation);
    turn_view(rotation);
}

namespace {

// What a turn of the view must leave as it found: the words the game runs on that the
// refreshers derive, and the refresh state of the game's own changes.
struct KeptOverTurn {
    TileLayer<uint32_t> logic;
    TileLayer<uint8_t> logic2, owner, marks;
    std::array<uint8_t, kBlocksPerSide * kBlocksPerSide> dirty_blocks;
    std::array<int32_t, 4> changed_box;
    int32_t changed_min_y, changed_max_y;
    std::array<int32_t, 5> requests;
};

}  // namespace

void WorldMap::turn_view(int32_t rotation) {
    // A turn is one machine's input and reaches no other machine. The refreshers that redraw
    // the map for it also rewrite logic bits wherever the map changed without marking them (the
    // level, merlon and bank bits); kept as they were, every machine goes on with the same game.
    static KeptOverTurn kept;
    kept.logic = logic_layer;
    kept.logic2 = logic2_layer;
    kept.owner = owner_layer;
    kept.marks = refresh_mark_layer;
    kept.dirty_blocks = dirty_block_map;
    kept.changed_box = changed_box;
    kept.changed_min_y = map_search.changed_min_y;
    kept.changed_max_y = map_search.changed_max_y;
    kept.requests = {height_flags_request, tile_graphics_request, blend_blocks_request,
                     terrain_blend_request, terrain_blend_delay};
    set_view_rotation(rotation);
    refresh_height_flags();
    refresh_tile_graphics();
    refresh_terrain_blend_blocks();
    logic_layer = kept.logic;
    logic2_layer = kept.logic2;
    owner_layer = kept.owner;
    refresh_mark_layer = kept.marks;
    dirty_block_map = kept.dirty_blocks;
    changed_box = kept.changed_box;
    map_search.changed_min_y = kept.changed_min_y;
    map_search.changed_max_y = kept.changed_max_y;
    height_flags_request = kept.requests[0];
    tile_graphics_request = kept.requests[1];
    blend_blocks_request = kept.requests[2];
    terrain_blend_request = kept.requests[3];
    terrain_blend_delay = kept.requests[4];
}

void WorldMap::set_view_rotation(int32_t rotation) {
    // The map view keeps its centre tile around the turn; it does so in its own caller.
    view_rotation = rotation;
    request_world_refresh();
    structure_table.refresh_all_footprint_marks();
    structure_table.refresh_countdown = kReorientationTicks;
    if (rotation < 0 || rotation > 6 || rotation % 2 != 0) return;
    const ViewDirs& d = kViewDirs[size_t(rotation / 2)];
    view_front_dir = d.front;
    view_side_dir_1 = d.side_1;
    view_side_dir_2 = d.side_2;
    view_fifth_dir = d.fifth;
    view_front_row_step = d.row_step;
}

void WorldMap::tick_preview_animation(uint32_t now_ms, int32_t& placement_mode) {
    PreviewAnimation& p = preview;
    if (p.phase_mode == 5) p.phase = (p.phase + 2) & 6;
    if (now_ms - p.blink_time >= kBlinkMs) {
        p.blink_time = now_ms;
        p.blink = p.blink == 80 ? 81 : 80;
        if (p.phase_mode == 0) p.phase = (p.phase + 2) & 6;
    }
    for (const CursorLoop& loop : kCursorLoops) {
        if (placement_mode >= loop.first && placement_mode <= loop.last) {
            placement_mode = placement_mode == loop.last ? loop.first : placement_mode + 1;
            return;
        }
    }
}

void WorldMap::count_orthogonal_flag_neighbours(int32_t tile, int32_t row, uint32_t mask) {
    orthogonal_count = 0;
    for (int32_t d = 0; d < 8; d += 2) {
        if (logic_layer[size_t(neighbour(tile, row, d))] & mask) ++orthogonal_count;
    }
}

int32_t WorldMap::next_brush_tile(int32_t search_mode, int32_t cell, int32_t* tile, int32_t* row,
                                  int32_t x, int32_t y) {
    if (search_mode) {
        const int32_t found = map_search.nth_flood_tile(cell, x, y);
        if (found == 0) return 0;
        *tile = found;
        *row = map_search.result_b_y;
        return 1;
    }
    const int32_t code = kBrushSteps[size_t(cell >= 0 && cell < kBrushCells ? cell : 0)];
    if (code == 15) return 1;
    const int32_t dir = code % 10, steps = code / 20 + 1;
    int32_t at = *tile, at_row = *row;
    for (int32_t s = 0; s < steps; ++s) {
        // Neighbour offsets are unguarded: a step that would leave the diamond ends the cell
        // where it stands, and the walk goes on from there.
        const int32_t ax = map_rows.tile_x_in_row(at, at_row);
        if (!is_on_diamond(ax + DIR_OFFSETS[dir].dx, at_row + DIR_OFFSETS[dir].dy)) return 0;
        at = neighbour(at, at_row, dir);
        at_row += DIR_OFFSETS[dir].dy;
    }
    *tile = at;
    *row = at_row;
    return 1;
}

void WorldMap::collect_emitter_tiles() {
    emitter_count = 0;
    emitter_tiles_stale = 0;
    auto add = [this](int32_t t, int32_t kind) {
        if (emitter_count >= kMaxEmitters) return;
        emitter_tiles[size_t(emitter_count)] = t;
        emitter_kinds[size_t(emitter_count)] = kind;
        ++emitter_count;
    };
    for (int32_t y = 0; y < kMapRows; ++y) {
        for (int32_t t = row_first_index(y); t < row_first_index(y) + row_length(y); ++t) {
            if (emitter_count >= kMaxEmitters) return;
            const uint32_t logic = logic_layer[size_t(t)];
            const uint8_t kinds = logic2_layer[size_t(t)];
            if (logic & LOGIC_OFF_MAP) continue;
            if ((logic & LOGIC_WATER) && (kinds & LOGIC2_EMITTER)) {
                int32_t kind = 1;
                for (int32_t d : kEmitterDirOrder) {
                    const int32_t n = neighbour(t, y, d);
                    if ((logic_layer[size_t(n)] & LOGIC_WATER) &&
                        height_layer[size_t(n)] > height_layer[size_t(t)] + kEmitterDrop) {
                        kind = 0;
                        break;
                    }
                }
                add(t, kind);
            }
            if (((logic & LOGIC_WATER) && (kinds & LOGIC2_FERTILE_2)) ||
                ((logic & LOGIC_SEA) && (kinds & LOGIC2_PLATEAU_HIGH))) {
                add(t, 1);
            }
        }
    }
}

void WorldMap::tick_emitter_tiles() {
    // The list follows the river mouths the tile-graphics walk marks, on every machine alike: a
    // map's own marks are its maker's, and the walk settles them on the game's first tick.
    if (emitter_tiles_stale) collect_emitter_tiles();
    const int32_t r = random_table.secondary_value;
    random_table.next_secondary();
    ++emitter_counter;
    if (r % 500 == emitter_counter % 500) emitter_quiet_1 = r % 180;
    if (r % 1200 == emitter_counter % 1200) emitter_quiet_2 = r % 180;
    if (emitter_quiet_1 > 0) --emitter_quiet_1;
    if (emitter_quiet_2 > 0) --emitter_quiet_2;
    for (int32_t i = 0; i < emitter_count; ++i) {
        const int32_t t = emitter_tiles[size_t(i)];
        if (((tile_random_layer[size_t(t)] ^ r) & 63) != (emitter_counter & 63)) continue;
        const int32_t kind = emitter_kinds[size_t(i)];
        if ((kind == 1 && emitter_quiet_1 != 0) || (kind == 0 && emitter_quiet_2 != 0)) continue;
        const int32_t y = map_rows.tile_row[size_t(t)], x = map_rows.tile_x_in_row(t, y);
        const int32_t px = 8 * x + 4, py = 8 * y + 4, z = height_layer[size_t(t)];
        fly_table.spawn_fly(0, 0, 0, px, py, z, px, py, z, kEmitterFly, kind);
    }
}

void WorldMap::set_keep_clear_radius() {
    players.game_state.keep_clearing_radius = 30;
    const int32_t mode = game_session.game_mode;
    if (mode == GAME_MODE_COMBAT_CAMPAIGN) {
        const int32_t mission = game_session.current_mission;
        if (mission <= 2) {
            players.game_state.keep_clearing_radius = 0;
        } else if (mission <= 4) {
            players.game_state.keep_clearing_radius = 15;
        } else if (mission == 6) {
            players.game_state.keep_clearing_radius = 37;
        }
    } else if (mode == GAME_MODE_ECONOMIC_CAMPAIGN ||
               (mode == GAME_MODE_MAP_PLAY &&
                scenario_saved_state.scenario_type >= SCN_TYPE_ECONOMIC)) {
        players.game_state.keep_clearing_radius = 7;
    }
}

void WorldMap::start_keep_clearing() {
    players.game_state.keep_clearing_countdown = kKeepClearTicks;
}

void WorldMap::tick_keep_clearing() {
    if (players.game_state.keep_clearing_countdown <= 0) return;
    if (players.game_state.keep_clearing_countdown == kKeepClearTicks) keep_clear_radius = -1;
    --players.game_state.keep_clearing_countdown;
    set_keep_clear_radius();
    const int32_t radius = (kKeepClearTicks - players.game_state.keep_clearing_countdown) *
                           players.game_state.keep_clearing_radius / kKeepClearTicks;
    if (radius == keep_clear_radius) return;
    keep_clear_radius = radius;
    map_search.clear_area_around_keeps(radius);
}
