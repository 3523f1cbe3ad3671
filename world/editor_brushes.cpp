// The map editor's brushes (heights, the reset to plain ground, terrain painting), the moat tool
// of the game and the editor's region flood. All run inside chores, so they change lockstep state
// alike on every machine.
#include <algorithm>
#include <array>

#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "world/logic_bits.h"
#include "world/map_search.h"
#include "world/veg_record.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// Tiles in the brush area of each size: diamonds of radius 0, 1, 2, 3, 4, 6 and 8 steps.
constexpr std::array<int32_t, 8> kBrushCells = {0, 1, 5, 13, 25, 41, 85, 145};
// The brush area is the breadth-first walk from its centre, which grows those diamonds. The
// fixed step pattern spirals over 37 tiles only and then stands still, so the larger sizes
// would paint no more than a disc of radius three.
constexpr int32_t kBrushAreaWalk = 1;
// The moat tool works the fixed pattern's first nine tiles, a 3 by 3 square.
constexpr int32_t kFixedPatternWalk = 0;

// Tiles the raise and lower brush leaves alone, whatever the target mode.
constexpr uint32_t kHeightBrushKeepOff =
    LOGIC_WALL | LOGIC_STRUCTURE_BLOCK | LOGIC_MOAT_SITE | LOGIC_STRUCTURE | LOGIC_MOAT;

// Mode 0 admits land only and mode 1 only sea or dark ground. Every other value lets all tiles
// through, so a new mode without a case here filters nothing.
bool passes_target_mode(int32_t mode, uint32_t logic) {
    const bool sea_or_dark = logic & (LOGIC_SEA | LOGIC_DARK_GROUND);
    if (mode == 0) return !sea_or_dark;
    if (mode == 1) return sea_or_dark;
    return true;
}

// The heights a tile may take under the raise and lower brush.
std::pair<int32_t, int32_t> raise_lower_range(uint32_t logic) {
    // Sea is tested first, so a tile with both the sea and the dark ground bit is pinned at 0
    // rather than given the 0 to 20 range.
    if (logic & LOGIC_SEA) return {0, 0};
    if (logic & (LOGIC_DARK_GROUND | LOGIC_MOAT)) return {0, 20};
    return {8, 128};
}

}  // namespace

// Adds the signed step to the ground height of each admitted tile in the diamond. The height is
// worked out as ground, held to the tile's range, and then written to both height layers, with the
// water surface put back 8 below.
void WorldMap::brush_height(int32_t tile, int32_t row, int32_t size, int32_t step) {
    if (size < 0 || size >= int32_t(kBrushCells.size())) return;
    if (tile < 0 || tile >= kTileCount || row < 0 || row >= kMapRows) return;
    const int32_t x = map_rows.tile_x_in_row(tile, row);
    int32_t at = tile, at_row = row;
    for (int32_t cell = 0; cell < kBrushCells[size_t(size)]; ++cell) {
        // The cell counter moves on even when the walk yields no tile, so cells lost at the map
        // edge are not made up for elsewhere. The position is carried from call to call in at and
        // at_row.
        if (!next_brush_tile(kBrushAreaWalk, cell, &at, &at_row, x, row)) continue;
        const size_t t = size_t(at);
        const uint32_t logic = logic_layer[t];
        if ((logic & LOGIC_OFF_MAP) || !passes_target_mode(brush_target_mode, logic) ||
            (logic & kHeightBrushKeepOff) || structure_layer[t] != 0) {
            continue;
        }
        logic_layer[t] = logic & ~LOGIC_SMALL_VEG;
        const bool water = logic & LOGIC_WATER;
        const auto [low, high] = raise_lower_range(logic);
        // For water the stored height is the surface, so 8 is added to get the ground. A surface
        // of 12 stands for ground 20; with a step of 3 the base becomes 23 and the surface 15.
        int32_t height = height_layer[t] + (water ? 8 : 0);
        refresh_mark_layer[t] = 2;
        // The floor is applied before the step as well as after it, so low land gains the full
        // step: ground at 5 with a step of 3 gives 11, not 8.
        if (height <= low) height = low;
        // Ground already at 0 cannot be lowered, and skipping the step here also keeps its logic2
        // mark. In every other case the mark is dropped, as the tile no longer has the height it
        // was painted with.
        if (!(height == 0 && step < 0)) {
            height += step;
            logic2_layer[t] = 0;
        }
        height = std::clamp(height, low, high);
        base_height_layer[t] = uint8_t(height);
        // Without the floor of 0, water over ground lower than 8 would wrap in the byte: ground 3
        // would give -5, stored as 251.
        height_layer[t] = uint8_t(std::max(0, height - (water ? 8 : 0)));
        map_search.refresh_tile_moves_around(at_row, at);
    }
    // The requests are set once for the whole stroke, even if no tile passed the filters. Only a
    // bad size or centre returns before them.
    height_flags_request = 1;
    terrain_blend_request = 1;
}

namespace {

// A tile the terrain brushes may repaint: nothing built and nothing growing on it.
bool free_ground(const WorldMap& w, size_t t) {
    // The logic bits and the two record layers are both tested, so a tile counts as free only when
    // neither shows a structure or a plant. The small veg bit is not in the mask; a rock is caught
    // by its entry in veg_layer.
    constexpr uint32_t kOccupied = LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK | LOGIC_WALL | LOGIC_VEG;
    return !(w.logic_layer[t] & kOccupied) && w.structure_layer[t] == 0 && w.veg_layer[t] == 0;
}

// The kind must equal one of these values exactly. Combined marks and the two plateau kinds are
// turned down; plateaus have a brush of their own.
bool paints_ground_kind(int32_t kind) {
    return kind == LOGIC2_FERTILE_1 || kind == LOGIC2_PLAIN || kind == LOGIC2_FERTILE_2 ||
           kind == LOGIC2_TAN || kind == LOGIC2_EMITTER || kind == LOGIC2_FERTILE_3;
}

// The terrain bits one paint stroke replaces; the sea bit stays under the bits painted on it.
constexpr uint32_t kPaintedTerrain = LOGIC_PITCH | LOGIC_UNUSED_40 | LOGIC_SMALL_VEG | LOGIC_STONE |
                                     LOGIC_ROCKS | LOGIC_IRON | LOGIC_WATER | LOGIC_FORD |
                                     LOGIC_DARK_GROUND | LOGIC_MOAT | LOGIC_PITCH_GROUND;

// The bits the editor's reset brush takes off, leaving plain ground.
constexpr uint32_t kResetBits =
    LOGIC_SEA | LOGIC_PITCH | LOGIC_UNUSED_40 | LOGIC_SMALL_VEG | LOGIC_WALL | LOGIC_CRENEL |
    LOGIC_STAIRS | LOGIC_VEG | LOGIC_VEG_FOOTPRINT | LOGIC_STONE | LOGIC_ROCKS | LOGIC_IRON |
    LOGIC_WATER | LOGIC_FORD | LOGIC_MERLON | LOGIC_DARK_GROUND | LOGIC_PITCH_GROUND;
constexpr uint16_t kResetFlags16 = 0x7e0;  // the blend bit 0x20 and the edge pieces 0x40..0x400

constexpr int32_t kMoatToolCells = 9;  // the 3 by 3 pattern: the first nine brush cells
// The limit is inclusive: height 12 can be worked, 13 cannot.
constexpr int32_t kMoatToolMaxHeight = 12;
constexpr int32_t kMoatGroundHeight = 8;
constexpr int32_t kMoatToolFlood = 3;  // the 3 by 3 cells and two rings around them
// These are the values of kind in brush_terrain_kind when its flag is LOGIC_MOAT. Any other value
// there levels the ground without touching the moat sites.
enum : int32_t { MOAT_TOOL_MARK = 0, MOAT_TOOL_UNMARK = 1, MOAT_TOOL_DIG = 2, MOAT_TOOL_FILL = 3 };

// Whether the player may work a moat-tool cell: open low ground, away from enemy troops and, in
// games between players, inside his own castle area.
bool moat_tool_cell_ok(const WorldMap& w, int32_t player, size_t t, int32_t x, int32_t y,
                       int32_t kind) {
    // The moat and moat site bits are left out of this mask on purpose: filling needs a dug tile,
    // and unmarking needs a marked one.
    constexpr uint32_t kNotMoatGround = LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK | LOGIC_WALL |
                                        LOGIC_SEA | LOGIC_WATER | LOGIC_FORD | LOGIC_SMALL_VEG |
                                        LOGIC_STONE | LOGIC_IRON | LOGIC_DARK_GROUND |
                                        LOGIC_UNUSED_4;
    const uint32_t logic = w.logic_layer[t];
    if (w.veg_layer[t] != 0 || w.structure_layer[t] != 0 || (logic & kNotMoatGround)) return false;
    const int32_t mode = game_session.game_mode;
    const bool versus = net_session.net_mode != NET_MODE_SINGLE;
    // The troop check is dropped in both editor modes. Elsewhere the distance passed is 15 in
    // network games and 30 in single player.
    if (mode != GAME_MODE_MAP_EDITOR && mode != GAME_MODE_EDITOR_PLAY &&
        map_search.player_unit_near_tile(player, x, y, versus ? 15 : 30)) {
        return false;
    }
    if (versus &&
        map_search.enemy_building_near_tile(player, x, y, 7, w.keep_distance_for_map_size() + 5)) {
        return false;
    }
    // A dug tile accepts the fill code and nothing else, so a second dig or a mark over a moat is
    // refused before any site is added.
    if ((logic & LOGIC_MOAT) && kind != MOAT_TOOL_FILL) return false;
    return w.height_layer[t] <= kMoatToolMaxHeight;
}

}  // namespace

// Turns the brush area back into plain ground. Tiles that hold a structure, wall or plant are
// passed over whole, heights included, so nothing is left standing on ground that changed beneath
// it.
void WorldMap::brush_reset_terrain(int32_t tile, int32_t row, int32_t size) {
    if (size < 0 || size >= int32_t(kBrushCells.size())) return;
    if (tile < 0 || tile >= kTileCount || row < 0 || row >= kMapRows) return;
    constexpr uint32_t kKeep = LOGIC_OFF_MAP | LOGIC_STRUCTURE | LOGIC_WALL |
                               LOGIC_STRUCTURE_BLOCK | LOGIC_VEG | LOGIC_SMALL_VEG;
    const int32_t x = map_rows.tile_x_in_row(tile, row);
    int32_t at = tile, at_row = row;
    for (int32_t cell = 0; cell < kBrushCells[size_t(size)]; ++cell) {
        if (!next_brush_tile(kBrushAreaWalk, cell, &at, &at_row, x, row)) continue;
        const size_t t = size_t(at);
        if ((logic_layer[t] & kKeep) || structure_layer[t] != 0) continue;
        // The base layer decides the result. Sea at 0 comes up to 8 in both layers, and water with
        // base 20 and surface 12 returns to 20. The moat tool's dig writes only height_layer, so a
        // dug tile gets its earlier ground back.
        base_height_layer[t] = std::max<uint8_t>(base_height_layer[t], 8);
        height_layer[t] = base_height_layer[t];
        if (logic_layer[t] & (LOGIC_MOAT | LOGIC_MOAT_SITE)) {
            // kResetBits does not contain the two moat bits, so they are handled here. The site
            // record must go along with them, or a site would remain on ground that no longer
            // shows one.
            remove_moat_sites_at(map_rows.tile_x_in_row(at, at_row), at_row);
            logic_layer[t] &= ~(LOGIC_MOAT | LOGIC_MOAT_SITE);
        }
        logic_layer[t] &= ~kResetBits;
        tile_flags16_layer[t] &= uint16_t(~kResetFlags16);
        // A plateau outlives the reset because its mark is derived again from the height. 80 and
        // 130 are exactly the heights brush_plateau writes; a tile at 81 gets no mark.
        logic2_layer[t] = height_layer[t] == 80    ? LOGIC2_PLATEAU_LOW
                          : height_layer[t] == 130 ? LOGIC2_PLATEAU_HIGH
                                                   : 0;
        owner_layer[t] = 0;
        map_search.refresh_tile_moves_around(at_row, at);
    }
}

// The flag chooses the branch and kind refines it; the first matching branch wins, so their order
// matters. Each branch tests the tile before writing and leaves with continue when it refuses, so
// a stroke may change only some of its tiles.
void WorldMap::brush_terrain_kind(int32_t player, int32_t tile, int32_t row, int32_t size,
                                  int32_t flag, int32_t kind) {
    if (size < 0 || size >= int32_t(kBrushCells.size())) return;
    if (tile < 0 || tile >= kTileCount || row < 0 || row >= kMapRows) return;
    // The branches compare this value for equality, so flag has to be a single terrain bit, or 0
    // when only a ground kind is painted.
    const uint32_t bit = uint32_t(flag);
    const bool moat_tool = bit == LOGIC_MOAT;
    const bool ground_kind = paints_ground_kind(kind);
    // The editor paints a ground kind on plain ground, whatever lay there before.
    if (game_session.game_mode == GAME_MODE_MAP_EDITOR && !moat_tool && ground_kind) {
        // The reset has to run before the loop: the ground branch refuses sea, water, ford, dark
        // ground and moat, and would otherwise skip such tiles. Whatever the reset passes over,
        // such as a tree, is refused later too.
        brush_reset_terrain(tile, row, size);
    }
    const int32_t x = map_rows.tile_x_in_row(tile, row);
    // Reads the live layer, so in the map editor tan ground the reset has just cleared no longer
    // counts, while tan outside the brush still does.
    const auto beside_tan = [&](int32_t t, int32_t r) {
        for (int32_t d = 0; d < 8; ++d) {
            const int32_t nx = map_rows.tile_x_in_row(t, r) + DIR_OFFSETS[d].dx;
            const int32_t ny = r + DIR_OFFSETS[d].dy;
            if (!map_rows.is_tile_in_play_area(nx, ny)) continue;
            if (logic2_layer[size_t(map_rows.tile_index(nx, ny))] & LOGIC2_TAN) return true;
        }
        return false;
    };
    // Sea lies at 0; the other ground kinds never below 8.
    const auto lift_to_ground = [&](size_t t) {
        // The sea test reads the live bits after paint, which leaves the sea bit in place. Rocks
        // painted on sea thus stay at 0, while on land a height of 5 becomes 8 and a height of 20
        // is kept.
        const uint8_t h = (logic_layer[t] & LOGIC_SEA) ? 0 : std::max<uint8_t>(height_layer[t], 8);
        height_layer[t] = base_height_layer[t] = h;
    };
    // The bits in keep survive the stroke even if kPaintedTerrain lists them. logic2 is always
    // cleared, so a caller that wants a kind on the tile must set it after this call.
    const auto paint = [&](size_t t, uint32_t keep = 0) {
        logic_layer[t] = (logic_layer[t] & ~(kPaintedTerrain & ~keep)) | bit;
        logic2_layer[t] = 0;
    };
    // The moat tool ignores the size, though the size must still be in range to get past the check
    // at the top. For the other tools size 0 means no cells, so nothing is painted.
    const int32_t cells = moat_tool ? kMoatToolCells : kBrushCells[size_t(size)];
    bool reshaped = false;  // the moat tool changed a height (every code but mark and unmark)
    const int32_t walk = moat_tool ? kFixedPatternWalk : kBrushAreaWalk;
    int32_t at = tile, at_row = row;
    for (int32_t cell = 0; cell < cells; ++cell) {
        if (!next_brush_tile(walk, cell, &at, &at_row, x, row)) continue;
        const size_t t = size_t(at);
        // This copy keeps the tile's bits as they were before the stroke. The tests below rely on
        // it, since the layer itself changes as soon as paint runs.
        const uint32_t logic = logic_layer[t];
        if (logic & LOGIC_BORDER) continue;
        const bool free = free_ground(*this, t);
        const bool water = logic & LOGIC_WATER;
        const int32_t cx = map_rows.tile_x_in_row(at, at_row);
        if (moat_tool) {
            // Each cell is judged by itself, so a square half inside forbidden ground is still
            // worked in its other half.
            if (!moat_tool_cell_ok(*this, player, t, cx, at_row, kind)) continue;
            reshaped = reshaped || (kind != MOAT_TOOL_MARK && kind != MOAT_TOOL_UNMARK);
            if (kind == MOAT_TOOL_MARK) {
                // The bit is set only when a site was really added, which keeps the layer and the
                // site list in step.
                if (add_moat_site(player, cx, at_row, 0)) logic_layer[t] |= LOGIC_MOAT_SITE;
            } else if (kind == MOAT_TOOL_UNMARK) {
                remove_moat_sites_at(cx, at_row);
                logic_layer[t] &= ~LOGIC_MOAT_SITE;
            } else if (kind == MOAT_TOOL_DIG) {
                // Digging levels the tile first and takes it down to 0 only if the site is added.
                // If that fails, the tile stays as plain ground at 8 without a moat bit.
                height_layer[t] = kMoatGroundHeight;
                logic_layer[t] &= ~LOGIC_PITCH;
                logic2_layer[t] = 0;
                if (add_moat_site(player, cx, at_row, 1)) {
                    logic_layer[t] = (logic_layer[t] & ~LOGIC_MOAT_SITE) | LOGIC_MOAT;
                    height_layer[t] = 0;
                }
            } else if (kind == MOAT_TOOL_FILL) {
                // Filling also works on undug low ground: a tile at 12 with no site is simply
                // levelled to 8.
                remove_moat_sites_at(cx, at_row);
                height_layer[t] = kMoatGroundHeight;
                logic_layer[t] &= ~(LOGIC_MOAT | LOGIC_MOAT_SITE);
            } else {
                height_layer[t] = kMoatGroundHeight;
                logic_layer[t] &= ~LOGIC_PITCH;
                logic2_layer[t] = 0;
            }
        } else if (bit == LOGIC_SEA) {
            if (!free) continue;
            paint(t);
            // Both layers go to 0, the only height raise_lower_range allows for sea.
            height_layer[t] = base_height_layer[t] = 0;
            height_flags_request = 1;
        } else if (bit == LOGIC_WATER || bit == LOGIC_FORD) {
            // Kind 0 turns any free tile into water or ford. Any other kind only restyles tiles
            // that are water already.
            if (!free || (kind != 0 && !water)) continue;
            // The surface is taken from the base layer, not from its own old value, so painting
            // twice does not sink it twice: base 20 gives 12 each time. A base below 8 is left out
            // because the subtraction would wrap in the byte.
            if (base_height_layer[t] > 7) height_layer[t] = uint8_t(base_height_layer[t] - 8);
            paint(t);
            // Each water tile starts its ripple at a phase of its own.
            const int32_t r = random_table.primary_value;
            // One number is used up for each tile painted, whatever the kind. The table is shared
            // state, so a change in how often this runs shifts every later draw and must be the
            // same on all machines.
            random_table.next_primary();
            const int32_t phase =
                kind == LOGIC2_TAN ? game_session.turn + tile_random_layer[t] + r : r;
            // The mask keeps the phase in 0 to 7; a sum of 13, for example, gives 5.
            upper_gfx_layer[t] = uint16_t(phase & 7);
            // paint has just cleared logic2, so these two kinds are written back afterwards.
            if (kind == LOGIC2_FERTILE_2 || kind == LOGIC2_TAN) logic2_layer[t] = uint8_t(kind);
        } else if (bit == LOGIC_SMALL_VEG || bit == LOGIC_ROCKS ||
                   (bit == LOGIC_STONE && !ground_kind)) {
            // Sea passes this test while water does not; lift_to_ground then holds the sea tile at
            // 0.
            if (!free || water) continue;
            paint(t);
            lift_to_ground(t);
        } else if (bit == LOGIC_IRON) {
            // Iron is refused on sea as well as water, and the tile keeps its height.
            if (!free || water || (logic & LOGIC_SEA)) continue;
            paint(t);
        } else if (bit == LOGIC_DARK_GROUND) {
            if (!free || water) continue;
            paint(t);
            height_layer[t] = base_height_layer[t] = 8;
        } else if (bit == LOGIC_PITCH_GROUND) {
            if (!free || water || !(logic & LOGIC_DARK_GROUND)) continue;
            // Pitch ground lies on top of dark ground, so that bit is kept. Without it the tile
            // would lose its dark ground height range and a second stroke would be refused.
            paint(t, LOGIC_DARK_GROUND);
        } else if (bit == LOGIC_UNUSED_40 && !ground_kind) {
            if (!free || !(logic & LOGIC_SEA)) continue;
            // Only the one bit is added. paint is not used, so the other terrain bits and the
            // logic2 mark stay.
            logic_layer[t] |= LOGIC_UNUSED_40;
        } else if (ground_kind) {
            constexpr uint32_t kNotGround =
                LOGIC_SEA | LOGIC_WATER | LOGIC_FORD | LOGIC_DARK_GROUND | LOGIC_MOAT;
            if (!free || (logic & kNotGround)) continue;
            // Plain ground stops at stone, iron and tan, and also leaves a ring of one tile around
            // tan untouched.
            if (kind == LOGIC2_PLAIN &&
                ((logic & (LOGIC_STONE | LOGIC_IRON)) || (logic2_layer[t] & LOGIC2_TAN) ||
                 beside_tan(at, at_row))) {
                continue;
            }
            // Tan is the only ground kind that moves the tile, down to 0 in both layers.
            if (kind == LOGIC2_TAN) height_layer[t] = base_height_layer[t] = 0;
            // The whole byte is replaced, so an earlier plateau mark or ground kind goes with it.
            logic2_layer[t] = uint8_t(kind);
            tile_flags16_layer[t] &= uint16_t(~0x20);
            if (kind != LOGIC2_PLAIN) logic_layer[t] &= ~LOGIC_PITCH;
            // This comes after the pitch bit is cleared, so a flag that is itself the pitch bit
            // stays on the tile.
            if (flag != 0) logic_layer[t] |= bit;
        } else {
            continue;
        }
        if (flag != 0) map_search.refresh_tile_moves_around(at_row, at);
    }
    // Ground the tool digs or fills is refreshed as the diggers' own work is: its level bits,
    // pictures and passability around it. Left as they were, they would stay stale until a load
    // rebuilt them, and the loaded game would part from the unbroken one.
    if (reshaped) {
        map_search.mark_changed_area(kMoatToolFlood, x, row);
        map_search.passability_dirty = 1;
        minimap_refresh_request = 1;
    }
}

namespace {

// The cap for smoothing and setting heights lies above the 128 of the raise and lower brush. One
// lowering step on a land tile at 156 therefore drops it straight to 128.
constexpr int32_t kSmoothHighest = 156;
constexpr uint32_t kPlateauKeepOff = LOGIC_SEA | LOGIC_STRUCTURE_BLOCK | LOGIC_STRUCTURE |
                                     LOGIC_DARK_GROUND | LOGIC_MOAT | LOGIC_WALL | LOGIC_MOAT_SITE;
// Unlike the plateau mask, this one lacks the moat site bit, so marked sites can still be given a
// new height. Water is in neither mask, which is why the ground and surface helpers are needed.
constexpr uint32_t kSetHeightKeepOff = LOGIC_SEA | LOGIC_WALL | LOGIC_STRUCTURE_BLOCK |
                                       LOGIC_STRUCTURE | LOGIC_DARK_GROUND | LOGIC_MOAT;

// Visits the brush area of a size around a tile: f(tile index, row) for every tile the walk
// reaches, the centre first.
template <typename F>
void for_brush_area(WorldMap& w, int32_t tile, int32_t row, int32_t size, F&& f) {
    // A bad size or centre means f is never called, with no sign to the caller. Size 0 visits
    // nothing either.
    if (size < 0 || size >= int32_t(kBrushCells.size())) return;
    if (tile < 0 || tile >= kTileCount || row < 0 || row >= kMapRows) return;
    const int32_t x = map_rows.tile_x_in_row(tile, row);
    int32_t at = tile, at_row = row;
    for (int32_t cell = 0; cell < kBrushCells[size_t(size)]; ++cell) {
        if (!w.next_brush_tile(kBrushAreaWalk, cell, &at, &at_row, x, row)) continue;
        f(at, at_row);
    }
}

// The tile and its eight neighbours are drawn again by the height refresher.
void mark_refresh_around(WorldMap& w, int32_t tile, int32_t row) {
    w.refresh_mark_layer[size_t(tile)] = 2;
    const int32_t x = map_rows.tile_x_in_row(tile, row);
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t nx = x + DIR_OFFSETS[d].dx, ny = row + DIR_OFFSETS[d].dy;
        // Neighbours outside the play area are skipped, as they have no valid index to write to.
        if (map_rows.is_tile_in_play_area(nx, ny))
            w.refresh_mark_layer[size_t(map_rows.tile_index(nx, ny))] = 2;
    }
}

// The middle of the lowest and highest heights over the brush area's tiles on the map.
int32_t brush_mid_height(WorldMap& w, int32_t tile, int32_t row, int32_t size) {
    // If no tile is visited the starting values give (200 + 0) / 2 = 100. Otherwise only the two
    // extremes count: heights 10, 12 and 50 give 30, not their average. Tiles the brush will
    // refuse, such as walls, are measured too.
    int32_t lowest = 200, highest = 0;
    for_brush_area(w, tile, row, size, [&](int32_t t, int32_t) {
        if (w.logic_layer[size_t(t)] & LOGIC_OFF_MAP) return;
        lowest = std::min<int32_t>(lowest, w.height_layer[size_t(t)]);
        highest = std::max<int32_t>(highest, w.height_layer[size_t(t)]);
    });
    return (lowest + highest) / 2;
}

// A water tile's surface lies 8 below its ground: the brushes work on the ground and put the
// surface back afterwards.
int32_t ground_height(const WorldMap& w, size_t t) {
    // store_ground_height undoes this exactly for ground of 8 or more: surface 12 reads as 20, and
    // storing 20 gives 12 again.
    return w.height_layer[t] + ((w.logic_layer[t] & LOGIC_WATER) ? 8 : 0);
}
// The height must already fit a byte, since only the surface is guarded here, and only against
// going below 0.
void store_ground_height(WorldMap& w, size_t t, int32_t height) {
    w.base_height_layer[t] = uint8_t(height);
    const int32_t surface = height - ((w.logic_layer[t] & LOGIC_WATER) ? 8 : 0);
    w.height_layer[t] = uint8_t(std::max(0, surface));
}

}  // namespace

// Sets the low plateau to 80 and the high one to 130 and marks the tile with the kind.
// brush_reset_terrain recognises plateaus by these two heights, so both places must change
// together.
void WorldMap::brush_plateau(int32_t tile, int32_t row, int32_t size, int32_t kind) {
    for_brush_area(*this, tile, row, size, [&](int32_t at, int32_t at_row) {
        const size_t t = size_t(at);
        const uint32_t logic = logic_layer[t];
        if ((logic & (LOGIC_OFF_MAP | kPlateauKeepOff)) || structure_layer[t] != 0) return;
        logic_layer[t] = logic & ~LOGIC_SMALL_VEG;
        int32_t height = height_layer[t];
        if (kind == LOGIC2_PLATEAU_LOW) height = 80;
        if (kind == LOGIC2_PLATEAU_HIGH) height = 130;
        store_ground_height(*this, t, height);
        logic2_layer[t] = uint8_t(kind);
        mark_refresh_around(*this, at, at_row);
        map_search.refresh_tile_moves_around(at_row, at);
    });
}

void WorldMap::brush_smooth(int32_t tile, int32_t row, int32_t size) {
    // The middle is taken once, before the first tile moves. Measured during the walk it would
    // shift with every change, and the result would depend on the walk's order.
    const int32_t mid = brush_mid_height(*this, tile, row, size);
    for_brush_area(*this, tile, row, size, [&](int32_t at, int32_t at_row) {
        const size_t t = size_t(at);
        const uint32_t logic = logic_layer[t];
        if ((logic & (LOGIC_OFF_MAP | LOGIC_SEA | kHeightBrushKeepOff)) ||
            !passes_target_mode(brush_target_mode, logic) || structure_layer[t] != 0) {
            return;
        }
        logic_layer[t] = logic & ~LOGIC_SMALL_VEG;
        int32_t h = ground_height(*this, t);
        if (h < mid) {
            // A tile moves a tenth of the gap plus one, so it always gets closer and never
            // overshoots. At 30 with a middle of 55 it gains 25 / 10 + 1 = 3; with a gap of 1 it
            // lands on the middle.
            h += (mid - h) / 10 + 1;
            logic2_layer[t] = 0;
        } else if (h > mid) {
            h -= (h - mid) / 10 + 1;
            logic2_layer[t] = 0;
        }
        store_ground_height(*this, t, std::clamp(h, int32_t(kPlainHeight), kSmoothHighest));
        mark_refresh_around(*this, at, at_row);
        map_search.refresh_tile_moves_around(at_row, at);
    });
}

// Options 0, 1 and 5 set a fixed height and 2 stretches the relief around the middle. Any other
// value raises the ground by one, the amount already added when h is read.
void WorldMap::brush_set_height(int32_t tile, int32_t row, int32_t size, int32_t option) {
    const int32_t mid = brush_mid_height(*this, tile, row, size);
    for_brush_area(*this, tile, row, size, [&](int32_t at, int32_t at_row) {
        const size_t t = size_t(at);
        const uint32_t logic = logic_layer[t];
        if ((logic & (LOGIC_OFF_MAP | kSetHeightKeepOff)) || structure_layer[t] != 0) return;
        int32_t h = ground_height(*this, t) + 1;
        if (option == 0) {
            h = kPlainHeight;
            // Only the plateau marks are removed; the other marks in the byte stay.
            logic2_layer[t] &= uint8_t(~(LOGIC2_PLATEAU_LOW | LOGIC2_PLATEAU_HIGH));
        } else if (option == 1) {
            h = kSmoothHighest;
            logic_layer[t] |= LOGIC_LEVEL;
        } else if (option == 5) {
            h = 100;
        } else if (option == 2) {
            // High ground grows by a larger share than low ground. With a middle of 40, h = 60
            // gives ratio 150, then 118 percent, so 70, while h = 20 gives 106 percent, so 21. The
            // test for 0 avoids a division by zero on flat ground at 0.
            const int32_t ratio = mid == 0 ? 100 : h * 100 / mid;
            h = std::min(kSmoothHighest, (ratio / 8 + 100) * h / 100);
        }
        // A rock on the ground would float over or sink into the new height.
        if (veg_layer[t] >= kSmallVegBase) veg_table.remove_small_veg(veg_layer[t] - kSmallVegBase);
        // The bit goes after the record has been removed, so the two do not disagree once the tile
        // is done.
        logic_layer[t] &= ~LOGIC_SMALL_VEG;
        store_ground_height(*this, t, std::clamp(h, int32_t(kPlainHeight), kSmoothHighest));
        mark_refresh_around(*this, at, at_row);
        map_search.refresh_tile_moves_around(at_row, at);
    });
    height_flags_request = 1;
}

// Marks one tile and returns the new site, or 0 if it was refused. Unlike the moat tool it also
// refuses tiles already marked or dug, and it makes no check for troops or castle area.
int32_t WorldMap::mark_moat_site_tile(int32_t player, int32_t tile, int32_t row) {
    constexpr uint32_t kNotMoatGround = LOGIC_OFF_MAP | LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK |
                                        LOGIC_WALL | LOGIC_SEA | LOGIC_UNUSED_4 | LOGIC_SMALL_VEG |
                                        LOGIC_STONE | LOGIC_IRON | LOGIC_WATER | LOGIC_FORD |
                                        LOGIC_DARK_GROUND | LOGIC_MOAT | LOGIC_MOAT_SITE;
    if (tile < 0 || tile >= kTileCount || row < 0 || row >= kMapRows) return 0;
    const size_t t = size_t(tile);
    if ((logic_layer[t] & kNotMoatGround) || veg_layer[t] != 0 || structure_layer[t] != 0 ||
        height_layer[t] > kMoatToolMaxHeight) {
        return 0;
    }
    const int32_t site = add_moat_site(player, map_rows.tile_x_in_row(tile, row), row, 0);
    if (site) logic_layer[t] |= LOGIC_MOAT_SITE;
    map_search.refresh_tile_moves_around(row, tile);
    return site;
}

void WorldMap::adjust_low_ground(int32_t tile, int32_t x, int32_t y, int32_t delta) {
    constexpr uint32_t kKeepOff = LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK | LOGIC_WALL | LOGIC_SEA |
                                  LOGIC_OFF_MAP | LOGIC_SMALL_VEG | LOGIC_WATER | LOGIC_FORD |
                                  LOGIC_DARK_GROUND | LOGIC_MOAT;
    constexpr int32_t kLowGround = 16, kChangedRadius = 5;
    // The tile index is only range checked. The 3 by 3 square is worked out from x and y, so the
    // caller must pass values that belong together.
    if (tile < 0 || tile >= kTileCount || !map_rows.is_tile_in_play_area(x, y)) return;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            if (!map_rows.is_tile_in_play_area(x + dx, y + dy)) continue;
            const int32_t at = map_rows.tile_index(x + dx, y + dy);
            const size_t t = size_t(at);
            if ((logic_layer[t] & kKeepOff) || structure_layer[t] != 0) continue;
            // Either layer being below 16 is enough. As only height_layer is changed, a tile with
            // a low base still counts as low after repeated raising.
            const bool low = height_layer[t] < kLowGround || base_height_layer[t] < kLowGround;
            // A change that would go below 0 is skipped, not cut short: height 3 with a delta of
            // -4 stays 3. Going up, the value stops at 255.
            if (low && height_layer[t] + delta >= 0)
                height_layer[t] = uint8_t(std::min(255, height_layer[t] + delta));
            map_search.refresh_tile_moves_around(y + dy, at);
        }
    map_search.mark_changed_area(kChangedRadius, x, y);
}

namespace {

// The preview frame of each tool: the colour the brush shows under the cursor.
int32_t preview_frame_of(int32_t tool) {
    switch (tool) {
        case 340:
        case 7:
        case 18:
            return 60;
        case 4:
        case 9:
        case 14:
        case 17:
        case 45:
        case 106:
            return 57;
        case 8:
        case 15:
            return 58;
        case 10:
        case 11:
        case 12:
        case 13:
        case 16:
            return 59;
        case 2:
        case 3:
        case 23:
        case 36:
        case 37:
        case 39:
            return 62;
        case 44:
        case 49:
            return 61;
        default:
            break;
    }
    // These ranges are the same as in single_tile_tool; a tool added to one list probably belongs
    // in the other.
    if ((tool >= 40 && tool <= 43) || (tool >= 130 && tool <= 139) ||
        (tool >= 153 && tool <= 156) || (tool >= 220 && tool <= 225)) {
        return 62;
    }
    return 56;
}

bool single_tile_tool(int32_t tool) {
    return (tool >= 40 && tool <= 43) || (tool >= 130 && tool <= 139) ||
           (tool >= 153 && tool <= 156) || (tool >= 220 && tool <= 225);
}

bool square_tool(int32_t tool) {
    return tool == 44 || tool == 45 || tool == 106 || tool == 107;
}

}  // namespace

// Writes the tool's picture into preview_layer in the shape the tool works: one tile, a 3 by 3
// square or the brush diamond. A point outside the play area leaves both the layer and
// site_refused as they were.
void WorldMap::tool_preview_colour(int32_t x, int32_t y, int32_t tool) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    // The ponds and the signpost show their own pictures through the placement input.
    if (tool >= 325 && tool <= 328) {
        site_refused = 0;
        return;
    }
    // Set for every remaining tool, including 59, which then draws nothing.
    site_refused = 1;
    if (tool == 59) return;
    int32_t frame = preview_frame_of(tool);
    const int32_t mode = game_session.game_mode;
    if (square_tool(tool) && mode != GAME_MODE_MAP_EDITOR && mode != GAME_MODE_EDITOR_PLAY) {
        const int32_t player = net_session.local_slot;
        const bool versus = net_session.net_mode != NET_MODE_SINGLE;
        // The distances match those in moat_tool_cell_ok, so the frame foretells a refusal. Only
        // the cursor's tile is asked about here, while the tool judges each of its cells.
        if (map_search.player_unit_near_tile(player, x, y, versus ? 15 : 30) ||
            (versus && map_search.enemy_building_near_tile(player, x, y, 7,
                                                           keep_distance_for_map_size() + 5))) {
            frame = 62;
        }
    }
    const uint16_t picture = uint16_t(editor_preview_base + frame);
    const int32_t tile = map_rows.tile_index(x, y);
    if (single_tile_tool(tool)) {
        preview_layer[size_t(tile)] = picture;
        return;
    }
    if (square_tool(tool)) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (map_rows.is_tile_in_play_area(x + dx, y + dy))
                    preview_layer[size_t(map_rows.tile_index(x + dx, y + dy))] = picture;
        return;
    }
    // for_brush_area draws nothing for a size out of range, so the size is brought into 0 to 7
    // first.
    const int32_t size = std::clamp(editor_brush_size, 0, int32_t(kBrushCells.size()) - 1);
    for_brush_area(*this, tile, y, size, [&](int32_t at, int32_t) {
        if (!(logic_layer[size_t(at)] & LOGIC_OFF_MAP)) preview_layer[size_t(at)] = picture;
    });
}

// Walks breadth first through the tiles of the starting tile's region and applies a raising brush
// at each one. The steps count from 1, so a limit of 1 works the start alone, a limit of 3 reaches
// two tiles out, and 0 changes nothing.
void MapSearch::editor_flood_height(int32_t x, int32_t y, int32_t limit) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    WorldMap& w = world_map;
    const SearchGuard guard(*this);
    // This flood marks tiles by step count, not by stamp.
    w.step_distance_layer.fill(0);
    const int32_t start = map_rows.tile_index(x, y);
    const int16_t region = w.region_layer[size_t(start)];
    int32_t read = 0, write = 0;
    auto push = [&](int32_t tile, int32_t tx, int32_t ty, int32_t step) {
        // The tile is marked when it is queued, not when it is read, so it enters the queue only
        // once however many neighbours reach it.
        w.step_distance_layer[size_t(tile)] = int16_t(step);
        queue_tiles[size_t(write)] = tile;
        queue_x[size_t(write)] = int16_t(tx);
        queue_y[size_t(write)] = int16_t(ty);
        write = (write + 1) % kTileCount;
    };
    push(start, x, y, 1);
    while (read != write) {
        const size_t i = size_t(read);
        read = (read + 1) % kTileCount;
        const int32_t t = queue_tiles[i], tx = queue_x[i], ty = queue_y[i];
        const int32_t step = w.step_distance_layer[size_t(t)];
        // Tiles leave the queue in order of their step, so the first one past the limit means all
        // the rest are past it too.
        if (step > limit) break;
        // Size 4 covers 25 tiles and the diamonds of neighbouring centres overlap, so a tile well
        // inside the flood is raised many times. The brush also reaches up to three tiles beyond
        // the region and the limit.
        w.brush_height(t, ty, 4, 1);
        for (int32_t d = 0; d < 8; ++d) {
            const int32_t nx = tx + DIR_OFFSETS[d].dx, ny = ty + DIR_OFFSETS[d].dy;
            // The position is tested before neighbour is asked for an index, as that index is used
            // on the layers at once.
            if (!is_on_diamond(nx, ny)) continue;
            const int32_t n = w.neighbour(t, ty, d);
            // A step above 0 means the tile is queued or done. The start has step 1 for this
            // reason; with 0 it would look unvisited and be queued again.
            if (w.step_distance_layer[size_t(n)] > 0 || w.region_layer[size_t(n)] != region ||
                (w.logic_layer[size_t(n)] & LOGIC_OFF_MAP)) {
                continue;
            }
            push(n, nx, ny, step + 1);
        }
    }
    queue_read = read;
    queue_write = write;
    w.height_flags_request = 1;
    w.tile_graphics_request = 1;
    w.terrain_blend_request = 1;
    w.blend_blocks_request = 1;  // as the changed-area flood asks
}
