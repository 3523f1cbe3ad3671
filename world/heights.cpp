// Heights and the height view: the display heights that ease between the full and the flat
// view, the height refresher's level, occlusion and side-face data, shading, and the height
// queries of units, walls, placement and flies.
#include <algorithm>

#include "structures/structure_table.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

constexpr uint16_t kPlainTop = 0x10;
constexpr uint16_t kSide1Higher = 0x1;
constexpr uint16_t kSide2Higher = 0x2;
constexpr uint8_t kHidden = 255;
constexpr int32_t kOcclusionSteps = 8;
constexpr int32_t kOcclusionRise = 16;  // display height a step toward the viewer must beat
constexpr int32_t STRUCT_GOODS_YARD = 10;
constexpr int32_t STRUCT_DRAWBRIDGE = 49;
constexpr int32_t kNoStructureHeight = 1000;

// How far a display height moves toward its goal in one easing tick.
int32_t ease_step(int32_t d) {
    constexpr std::array<std::pair<int32_t, int32_t>, 8> kSteps = {
        {{60, 30}, {40, 20}, {30, 14}, {20, 8}, {10, 4}, {6, 3}, {2, 2}, {0, 1}}};
    for (auto [above, step] : kSteps) {
        if (d > above) return step;
    }
    return 0;
}

constexpr int32_t kNoTile = -1;

struct Step {
    int32_t tile;  // kNoTile once a walk has left the diamond
    int32_t y;
};
// Walks of two steps from the edge of the play area can leave the diamond across a corner of
// the rings; such a step lands on no tile, which has nothing on it and no height.
Step step_toward(const WorldMap& w, Step s, int32_t d) {
    if (s.tile == kNoTile) return s;
    const int32_t x = map_rows.tile_x_in_row(s.tile, s.y) + DIR_OFFSETS[d].dx;
    const int32_t y = s.y + DIR_OFFSETS[d].dy;
    if (!is_on_diamond(x, y)) return {kNoTile, y};
    return {w.neighbour(s.tile, s.y, d), y};
}

bool is_off_map(const WorldMap& w, int32_t tile) {
    return tile == kNoTile || (w.logic_layer[size_t(tile)] & LOGIC_OFF_MAP) != 0;
}

int32_t display_height(const WorldMap& w, int32_t tile) {
    return tile == kNoTile ? 0 : w.display_height_table[w.height_layer[size_t(tile)]];
}

int32_t type_on(const WorldMap& w, int32_t tile) {
    return tile == kNoTile ? 0 : structure_table.structure_type(w.structure_layer[size_t(tile)]);
}

bool tall_on(const WorldMap& w, int32_t tile) {
    if (tile == kNoTile) return false;
    const int32_t row = w.structure_layer[size_t(tile)];
    return row != 0 && structure_table.hides_tiles_behind(row);
}

bool plain_wall(const WorldMap& w, int32_t tile) {
    if (tile == kNoTile) return false;
    const uint32_t logic = w.logic_layer[size_t(tile)];
    return (logic & LOGIC_WALL) && !(logic & LOGIC_WALL_PART);
}

bool level_by_ground(const WorldMap& w, size_t i, int32_t c) {
    const uint32_t logic = w.logic_layer[i];
    const uint8_t kinds = w.logic2_layer[i];
    if (c > 0) return c <= kPlainHeight || (kinds & ~LOGIC2_TAN) != 0;
    return (logic & LOGIC_MOAT) || ((kinds & LOGIC2_TAN) && !(logic & LOGIC_WATER));
}

// The level bit of one tile: its own ground, then the first neighbour of another height.
void refresh_level(WorldMap& w, int32_t t, int32_t y, int32_t c) {
    const size_t i = size_t(t);
    bool level = level_by_ground(w, i, c);
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t n = w.neighbour(t, y, d);
        const int32_t nh = w.height_layer[size_t(n)];
        if (nh == c || !(c > kPlainHeight || nh == 0)) continue;
        if (!(w.logic_layer[size_t(n)] & (LOGIC_WATER | LOGIC_MOAT))) level = false;
        break;
    }
    w.logic_layer[i] = level ? w.logic_layer[i] | LOGIC_LEVEL : w.logic_layer[i] & ~LOGIC_LEVEL;
}

bool hidden_from_viewer(const WorldMap& w, int32_t t, int32_t y, int32_t dh) {
    Step s{t, y};
    for (int32_t k = 1; k <= kOcclusionSteps; ++k) {
        s = step_toward(w, s, w.view_front_dir);
        if (is_off_map(w, s.tile)) return false;
        if (display_height(w, s.tile) - kOcclusionRise * k >= dh) return true;
    }
    return false;
}

// Whether the tile shows its plain top: nothing built on or beside it stands in its way.
bool has_plain_top(const WorldMap& w, int32_t t, int32_t y, int32_t c, int32_t dh) {
    constexpr uint32_t kBuilt = LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK | LOGIC_VEG_FOOTPRINT |
                                LOGIC_WHEATFARM_FIELD | LOGIC_HOPSFARM_FIELD | LOGIC_CRENEL |
                                LOGIC_STAIRS;
    const uint32_t logic = w.logic_layer[size_t(t)];
    if (logic & kBuilt) return false;
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t n = w.neighbour(t, y, d);
        const uint32_t nl = w.logic_layer[size_t(n)];
        if (nl & (LOGIC_VEG_FOOTPRINT | LOGIC_WHEATFARM_FIELD | LOGIC_HOPSFARM_FIELD)) return false;
        if (c > kPlainHeight && w.height_layer[size_t(n)] != c) return false;
    }
    const Step front = step_toward(w, {t, y}, w.view_front_dir);
    const Step beyond = step_toward(w, front, w.view_front_dir);
    const Step side1 = step_toward(w, {t, y}, w.view_side_dir_1);
    const Step side2 = step_toward(w, {t, y}, w.view_side_dir_2);
    if (display_height(w, front.tile) > dh + 2) return false;
    const bool wall = (logic & LOGIC_WALL) != 0;
    for (Step side : {side1, side2}) {
        if (display_height(w, side.tile) > dh + 2) return false;
        if (wall && (type_on(w, side.tile) == STRUCT_GOODS_YARD || tall_on(w, side.tile))) {
            return false;
        }
    }
    if (wall) {
        return type_on(w, front.tile) != STRUCT_GOODS_YARD && !tall_on(w, front.tile) &&
               !tall_on(w, beyond.tile);
    }
    for (Step s : {front, beyond, side1, side2}) {
        if (tall_on(w, s.tile)) return false;
    }
    for (Step side : {side1, side2}) {
        const Step ahead = step_toward(w, side, w.view_front_dir);
        if (tall_on(w, ahead.tile) || plain_wall(w, side.tile) || plain_wall(w, ahead.tile)) {
            return false;
        }
    }
    return true;
}

void refresh_height_tile(WorldMap& w, int32_t t, int32_t y) {
    const size_t i = size_t(t);
    const int32_t c = w.height_layer[i];
    const int32_t dh = w.display_height_table[size_t(c)];
    w.display_height_layer[i] = 0;
    w.tile_flags16_layer[i] &= uint16_t(~kPlainTop);
    refresh_level(w, t, y, c);
    if (type_on(w, t) == STRUCT_DRAWBRIDGE) w.tile_flags16_layer[i] |= kPlainTop;
    if (hidden_from_viewer(w, t, y, dh)) {
        w.display_height_layer[i] = kHidden;
        return;
    }
    if (c == 0) return;
    if (has_plain_top(w, t, y, c, dh)) w.tile_flags16_layer[i] |= kPlainTop;
    w.tile_flags16_layer[i] &= uint16_t(~(kSide1Higher | kSide2Higher));
    const Step front = step_toward(w, {t, y}, w.view_front_dir);
    const Step side1 = step_toward(w, {t, y}, w.view_side_dir_1);
    const Step side2 = step_toward(w, {t, y}, w.view_side_dir_2);
    // The strip reaches down to where the neighbours' tops are drawn; the sea is drawn at 0
    // whatever the height view makes of height 0 (the flat view shows it 1 high).
    auto drawn_top = [&w](int32_t n) {
        return n != kNoTile && (w.logic_layer[size_t(n)] & LOGIC_SEA) ? 0 : display_height(w, n);
    };
    const int32_t s1 = drawn_top(side1.tile), s2 = drawn_top(side2.tile);
    const int32_t lowest = std::min({std::min(drawn_top(front.tile), 250), s1, s2});
    if (lowest >= dh) return;
    w.display_height_layer[i] = uint8_t(dh - lowest);
    if (w.logic_layer[i] & LOGIC_SEA) return;
    if (s1 >= dh) w.tile_flags16_layer[i] |= kSide1Higher;
    if (s2 >= dh) w.tile_flags16_layer[i] |= kSide2Higher;
}

}  // namespace

void WorldMap::set_height_view_mode(int32_t mode) {
    if (full_height_lock_copy) mode = HEIGHT_VIEW_FULL;
    if (mode == height_view_mode) return;
    height_view_request = mode;
    height_view_steps = 0;
    // When the view starts to flatten while the game runs, some small chimps get a fall
    // counter; that joins here when the chimp table is built.
}

void WorldMap::set_full_height_lock(int32_t on) {
    if (on == full_height_lock) return;
    full_height_lock = on;
    full_height_lock_copy = on;
}

void WorldMap::tick_height_view_fade() {
    height_view_fade_state = 0;
    if (height_view_request == 0) return;
    ++height_view_steps;
    height_view_mode = height_view_request;
    full_heights_shown = 0;
    bool finished = true;
    for (int32_t h = 0; h < 256; ++h) {
        const int32_t flat = h / 4 + 1;
        int32_t& t = display_height_table[size_t(h)];
        switch (height_view_request) {
            case HEIGHT_VIEW_FLAT:
                t = flat;
                break;
            case HEIGHT_VIEW_FULL:
                t = h;
                break;
            case HEIGHT_VIEW_TO_FLAT:
                t -= ease_step(t - flat);
                finished = finished && t <= flat;
                break;
            case HEIGHT_VIEW_TO_FULL:
                t += ease_step(h - t);
                finished = finished && t == h;
                break;
        }
    }
    height_view_fade_state = 1;
    if (!finished) {
        apply_display_heights();
        return;
    }
    const bool full =
        height_view_request == HEIGHT_VIEW_TO_FULL || height_view_request == HEIGHT_VIEW_FULL;
    full_heights_shown = full ? 1 : 0;
    if (!full) height_view_fade_state = 2;
    height_view_request = 0;
    height_flags_request = 1;
    mark_all_tiles_for_refresh();
    height_view_steps = 0;
    // The map view's redraw flag is set by the caller, which owns the interface.
}

void WorldMap::refresh_level_bit(int32_t tile, int32_t row) {
    refresh_level(*this, tile, row, height_layer[size_t(tile)]);
}

void WorldMap::apply_display_heights() {
    for (size_t i = 0; i < size_t(kTileCount); ++i)
        display_height_layer[i] = uint8_t(display_height_table[height_layer[i]]);
}

void WorldMap::refresh_height_flags() {
    if (height_flags_request == 0) return;
    height_flags_request = 0;
    const int32_t last = std::min(map_search.changed_max_y, kMapRows - 1);
    for (int32_t y = std::max(map_search.changed_min_y, 0); y <= last; ++y) {
        for (int32_t t = row_first_index(y); t < row_first_index(y) + row_length(y); ++t) {
            if (is_off_map(*this, t) || refresh_mark_layer[size_t(t)] == 0) continue;
            refresh_height_tile(*this, t, y);
        }
    }
}

// ---- Shading ----------------------------------------------------------------------------------

namespace {

struct Light {
    int32_t toward;  // L
    int32_t side_1;  // S1
    int32_t side_2;  // S2
};
// By view rotation 0, 2, 4, 6.
constexpr std::array<Light, 4> kLight = {{{5, 4, 6}, {7, 6, 0}, {1, 0, 2}, {3, 2, 4}}};

// The size class of the big veg standing on the tile; 0 where the layer names none.
int32_t veg_size_class(const WorldMap& w, int32_t tile) {
    const int32_t veg = w.veg_layer[size_t(tile)];
    return veg > 0 && veg < kVegRows ? veg_table.veg_size_class(veg) : 0;
}

// The height a shading walk sees on a stepped tile; `previous` stays for structures that cast
// no shadow.
int32_t shading_height(const WorldMap& w, int32_t tile, int32_t previous) {
    const size_t i = size_t(tile);
    const uint32_t logic = w.logic_layer[i];
    int32_t h = w.height_layer[i];
    if (logic & LOGIC_STRUCTURE) {
        const int32_t row = w.structure_layer[i];
        if (structure_table.casts_no_shadow(row)) return previous;
        const int32_t top = structure_table.get_structure_top_height(row);
        h += top > 15 ? top : 16;
    }
    if (logic & LOGIC_VEG) {
        h += 7 * veg_size_class(w, tile);
    } else if (logic & LOGIC_VEG_FOOTPRINT) {
        h += 40;
    }
    return h;
}

int32_t own_shade_candidate(int32_t m, int32_t x) {
    if (x > 18) return m + 1;
    if (x >= 15) return m;
    if (x >= 11) return m - 1;
    if (x >= 7) return m - 2;
    if (x >= 3) return m - 3;
    if (x >= 1) return 0;
    return 2;
}

int32_t side_shade_candidate(int32_t m, int32_t x) {
    if (x > 18) return m + 1;
    if (x >= 13) return m;
    if (x >= 7) return m - 1;
    if (x >= 1) return 0;
    return 2;
}

// The largest candidate of a walk toward the light from `from`, with the first step's weight.
template <typename Candidate>
int32_t shade_walk(const WorldMap& w, Step from, int32_t toward, int32_t first_weight, int32_t own,
                   int32_t start, Candidate candidate) {
    int32_t best = start, h = own;
    Step s = from;
    for (int32_t m = first_weight; m > first_weight - 5; --m) {
        s = step_toward(w, s, toward);
        if (is_off_map(w, s.tile)) break;
        h = shading_height(w, s.tile, h);
        best = std::max(best, candidate(m, h - own));
    }
    return best;
}

}  // namespace

void WorldMap::compute_tile_shade(int32_t tile, int32_t row) {
    const size_t i = size_t(tile);
    const uint32_t logic = logic_layer[i];
    if (logic & (LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK | LOGIC_OFF_MAP)) return;
    const Light light = kLight[size_t(view_rotation / 2) & 3];
    const int32_t u = height_layer[i];
    int32_t e = (logic & LOGIC_VEG)             ? std::max(veg_size_class(*this, tile), 2)
                : (logic & LOGIC_VEG_FOOTPRINT) ? 5
                                                : 2;
    e = shade_walk(*this, {tile, row}, light.toward, 6, u, e, own_shade_candidate);
    int32_t sides = 0;
    for (int32_t side : {light.side_1, light.side_2}) {
        const Step s = step_toward(*this, {tile, row}, side);
        sides += is_off_map(*this, s.tile)
                     ? 2
                     : shade_walk(*this, s, light.toward, 4, u, 2, side_shade_candidate);
    }
    int32_t shade = e;
    if (e - 2 < sides - 4) shade = sides >= 9 ? 7 : sides - 2;
    if (shade == 2 && !(logic & LOGIC_MOAT)) {
        const Step lit = step_toward(*this, {tile, row}, light.toward);
        const Step away = step_toward(*this, {tile, row}, (light.toward + 4) & 7);
        const int32_t h = is_off_map(*this, lit.tile) ? u : height_layer[size_t(lit.tile)];
        const int32_t hh = height_layer[size_t(away.tile)];
        const int32_t met = (hh > u + 4) + (h < u - 4);
        shade = 2 - met;
    }
    shade_layer[i] = uint8_t(shade);
}

void WorldMap::adjust_low_tile_height(int32_t tile, int32_t x, int32_t y, int32_t delta) {
    constexpr uint32_t kUntouchable = LOGIC_MOAT | LOGIC_DARK_GROUND | LOGIC_WATER | LOGIC_FORD |
                                      LOGIC_STRUCTURE_BLOCK | LOGIC_WALL | LOGIC_SEA |
                                      LOGIC_OFF_MAP | LOGIC_SMALL_VEG;
    const size_t i = size_t(tile);
    if ((logic_layer[i] & kUntouchable) || structure_layer[i] != 0) return;
    constexpr int32_t kLowGround = 16;
    const int32_t h = height_layer[i];
    if ((h < kLowGround || base_height_layer[i] < kLowGround) && h + delta >= 0) {
        // Saturates: a tile whose base is low may stand high, and 255 + delta must not wrap.
        height_layer[i] = uint8_t(std::min(h + delta, 255));
    }
    map_search.mark_changed_area(4, x, y);
    // The tile's move flags are recomputed here once the map search's move rules are built.
}

// ---- Height queries ---------------------------------------------------------------------------

namespace {

constexpr int32_t kTypeCount = 110;
// Heights of the structure types that have no top height of their own.
constexpr std::array<uint8_t, kTypeCount> kTypeHeights = [] {
    std::array<uint8_t, kTypeCount> h{};
    h[1] = h[2] = 55;
    h[3] = h[7] = h[8] = h[28] = h[107] = 40;
    h[9] = h[106] = 84;
    h[11] = 85;
    for (int t = 12; t <= 18; ++t)
        h[size_t(t)] = 75;
    h[19] = h[23] = 80;
    h[22] = 95;
    h[24] = h[25] = h[26] = h[35] = 70;
    for (int t = 30; t <= 33; ++t)
        h[size_t(t)] = 40;
    h[34] = 75;
    h[36] = 90;
    h[37] = h[38] = 100;
    h[69] = 200;
    h[70] = 65;
    return h;
}();

int32_t type_height(int32_t type) {
    return uint32_t(type) < uint32_t(kTypeCount) ? kTypeHeights[size_t(type)] : 0;
}
bool is_keep(int32_t type) {
    return type >= 40 && type <= 44;
}
bool is_tower(int32_t type) {
    return type == 61 || (type >= 74 && type <= 78);
}
bool is_main_gate(int32_t type) {
    return type == 45 || type == 46;
}

// What the rocks of a small veg tile add to its height: the larger kinds 70, the middle ones 50.
int32_t small_veg_height(int32_t veg) {
    const int32_t n = veg - kSmallVegBase;
    if (n < 0 || n >= kSmallVegRows) return 0;
    const SmallVeg& s = veg_table.small_rows[size_t(n)];
    if (s.state == 0) return 0;
    return s.type > 12 ? 70 : s.type >= 9 ? 50 : 0;
}

}  // namespace

int32_t WorldMap::structure_height_on_tile(int32_t tile) const {
    constexpr uint32_t kFields = LOGIC_WHEATFARM_FIELD | LOGIC_HOPSFARM_FIELD |
                                 LOGIC_APPLEFARM_FIELD | LOGIC_CATTLEFARM_FIELD;
    const int32_t row = structure_layer[size_t(tile)];
    if (row == 0 || !structure_table.is_live(row) || (logic_layer[size_t(tile)] & kFields)) {
        return kNoStructureHeight;
    }
    const int32_t type = structure_table.structure_type(row);
    const bool has_height_word =
        (type >= 1 && type <= 9) || (type >= 11 && type <= 38) || (type >= 45 && type <= 48) ||
        type == 50 || type == 54 || type == 62 || type == 63 || type == 65 || type == 66 ||
        type == 69 || type == 70 || (type >= 74 && type <= 108 && type != 104);
    const int32_t word = structure_table.height_word(row);
    return has_height_word && word != 0 ? word : kNoStructureHeight;
}

int32_t WorldMap::tile_top_height(int32_t tile) const {
    const size_t i = size_t(tile);
    const int32_t row = structure_layer[i];
    if (row == 0) return height_layer[i];
    const int32_t type = structure_table.structure_type(row);
    const int32_t ground = is_main_gate(type) ? base_height_layer[i] : height_layer[i];
    return structure_table.get_structure_top_height(row) + ground;
}

int32_t WorldMap::tile_standing_height(int32_t tile, int32_t player) const {
    const size_t i = size_t(tile);
    const uint32_t logic = logic_layer[i];
    const int32_t h = height_layer[i];
    const int32_t row = structure_layer[i];
    const int32_t owner = (owner_layer[i] & 7) + 1;
    const bool owner_ok = player == 0 || owner == player;
    auto result = [h](int32_t extra, bool open) { return open ? h + extra : -(h + extra) - 1; };
    if (logic & LOGIC_STRUCTURE) {
        // Open when the tile is surrounded by its structure and that is the player's.
        return result(structure_table.get_structure_top_height(row), false);
    }
    if (logic & LOGIC_STRUCTURE_BLOCK) {
        const int32_t type = structure_table.structure_type(row);
        const int32_t top = structure_table.get_structure_top_height(row);
        if (is_keep(type)) return result(top, false);
        if (is_main_gate(type)) return result(top, true);
        if (is_tower(type)) return result(top + 20, true);
        return result(type_height(type), false);
    }
    if ((logic & LOGIC_SMALL_VEG) && !(logic & LOGIC_WALL)) {
        return result(small_veg_height(veg_layer[i]), false);
    }
    if (logic & LOGIC_MERLON) return result(20, owner_ok);
    if (logic & LOGIC_CRENEL) return result(10, owner_ok);
    return result(0, false);
}

int32_t WorldMap::wall_top_height_for_player(int32_t tile, int32_t player) const {
    constexpr uint16_t kTileBoundFly = 0x1000;
    const size_t i = size_t(tile);
    if (region_layer[i] == 0 || (tile_flags16_layer[i] & kTileBoundFly)) return 0;
    const int32_t owner = (owner_layer[i] & 7) + 1;
    if ((logic_layer[i] & LOGIC_WALL) && (player == 0 || owner == player)) return height_layer[i];
    // Keeps, towers and gates answer once the structure table can name their surroundings.
    return 0;
}
