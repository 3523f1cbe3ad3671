// The tile-graphics refreshers turn the terrain state (logic bits, ground kinds, heights, owners,
// structures and the tile randoms) into the image numbers the renderer draws, for the tiles that
// changed: the terrain-blend passes choose which level tiles of a ground kind may carry large
// images, the autotiler draws ground, water, shores, walls, cliffs and side faces, and the
// blend-block pass draws the edges between ground kinds on level ground.
#include <algorithm>

#include "engine/gfx/sprite_bank.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/map_search.h"
#include "world/tile_patterns.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// File numbers of the tile sets in the sprite-file list.
enum : int32_t {
    GM1_TILE_LAND8 = 2,
    GM1_TILE_CHEVRONS = 3,
    GM1_TILE_SEA8 = 5,
    GM1_TILE_CLIFFS = 9,
    GM1_TILE_WALLS = 10,
    GM1_TILE_LAND3 = 12,
    GM1_TILE_FARMLAND = 14,
    GM1_TILE_LAND_MACROS = 55,
    GM1_TILE_ROCKS8 = 56,
    GM1_PITCH_DITCHES = 140,
    GM1_TILE_RUINS = 149,
    GM1_TILE_SEA_NEW_01 = 166,
};

constexpr int32_t kBlockSize = 10;
// Marks that blend_pass() writes to macro_tile_layer: 2048 waits for grouping, 1 asks for an edge
// frame, 2 for a single frame. Read as a size in the low six bits they give 0, 1 and 2, so none
// can be mistaken for the group sizes 4, 8 and 16.
constexpr int32_t kMacroCandidate = 2048;
constexpr int32_t kMacroEdge = 1;
constexpr int32_t kMacroSingle = 2;
// Covers the four bits 0x40, 0x80, 0x100 and 0x200, which have two uses. At the foot of a wall
// they name the side of the edge piece, and on sea tiles they record the shore found by the later
// walks. Code that tests them on a neighbour must therefore know whether that neighbour is sea.
constexpr uint16_t kEdgePieceFlags = 0x3c0;
constexpr uint16_t kSideFaceFlag = 0x800;
constexpr uint16_t kPlainTopFlag = 0x10;
// Set by pitch() on a ditch tile it draws. wall_foot() reads it from the walls beside, and
// refresh_ground() uses it to choose the ruin frames.
constexpr uint16_t kLitPitchFlag = 0x2000;
constexpr uint16_t kRisingShoreFlag = 0x40;
constexpr uint16_t kRockShoreFlag = 0x80;
constexpr uint16_t kShoreMaskFlag = 0x100;
constexpr uint16_t kShorePieceFlag = 0x200;
constexpr uint8_t kPitchOwnerMark = 0x08;
constexpr uint32_t kWallKinds = LOGIC_WALL | LOGIC_CRENEL | LOGIC_STAIRS | LOGIC_WOODEN_WALL;
// Ground that walk 1 leaves alone when it looks for the foot of a wall.
constexpr uint32_t kNotWallFoot = 0xbf1e0581;
constexpr int32_t kCliffHeight = 136;  // ground from here up shows a cliff side
// A neighbour has to be more than this much lower to count as a drop; a difference of exactly 20
// does not.
constexpr int32_t kCliffDrop = 20;
constexpr int32_t kSeaShoreHeight = 20;
// One block of sea frames per shade step. Six blocks of 246 end at frame 1475, before the fixed
// shore frames at 1488 and above.
constexpr int32_t kSeaShadeFrames = 246;
constexpr int32_t kSeaShadeSteps = 5;  // the sixth block of 246 frames holds the shores
constexpr int32_t kLowGround = 7;
constexpr int32_t STRUCT_GOODS_YARD = 10;
constexpr int32_t STRUCT_DRAWBRIDGE = 49;
constexpr int32_t STRUCT_KILLING_PIT = 67;
constexpr int32_t PITCH_BURNING = 2;

// Ruins of these structure types lie on the rougher ruin ground.
constexpr int32_t kRoughRuinTypes[] = {9,  10, 11, 24, 25, 36, 37, 38, 40, 41, 42, 43,
                                       44, 45, 46, 48, 52, 74, 75, 76, 77, 78, 90, 106};

// A ground kind of level tiles: its blend set in "tile_land_macros".
struct GroundKind {
    // Either field may be 0, which matches no tile, so each row of the table is decided by its
    // other field.
    uint32_t logic_bit;   // the kind by a logic bit, or
    uint8_t logic2_bits;  // by ground-kind bits
    int32_t base;         // first frame of its set
};
// The order in which a level tile's kind is decided; plain ground when none matches.
constexpr GroundKind kGroundKinds[] = {
    {LOGIC_DARK_GROUND, 0, 3},    {0, LOGIC2_PLAIN, 155},        {0, LOGIC2_FERTILE_2, 459},
    {0, LOGIC2_EMITTER, 611},     {0, LOGIC2_FERTILE_1, 763},    {0, LOGIC2_FERTILE_3, 1195},
    {0, LOGIC2_PLATEAU_LOW, 307}, {0, LOGIC2_PLATEAU_HIGH, 307}, {0, LOGIC2_TAN, 915},
};
// One past the last table index, so it can never be confused with a listed kind. It must not be
// used to index kGroundKinds; blend_block() takes its base from kPlainKindBase instead.
constexpr int32_t kPlainKind = int32_t(std::size(kGroundKinds));
// The same frames as the two plateau kinds. They still count as different kinds when neighbours
// are compared, so edge frames appear where they meet.
constexpr int32_t kPlainKindBase = 307;
// Position of the LOGIC2_TAN row in kGroundKinds; it has to move with that row if the table is
// reordered.
constexpr int32_t kTanKind = 8;

int32_t first(int32_t file) {
    return sprite_bank.first_image[size_t(file)];
}

// The number is stored with the tile, so drawing it again picks the same variant and the ground
// does not flicker between refreshes.
int32_t random_of(const WorldMap& w, int32_t tile) {
    return w.tile_random_layer[size_t(tile)];
}

// Rotations are counted in the same eighth turns as the neighbour directions, which is why the
// four views are 0, 2, 4 and 6 and can be added to a direction directly.
bool valid_rotation(int32_t r) {
    return r >= 0 && r <= 6 && r % 2 == 0;
}

// Visits the tiles every refresher visits, in their order: the dirty blocks of the changed
// box, row by row inside each; the first dirty block starts at the changed area's first row.
template <typename F>
void for_each_changed_tile(WorldMap& w, F&& visit) {
    // changed_box holds first row, last row, first column and last column, in blocks and
    // inclusive. Clamping keeps the index into dirty_block_map within the map, and an empty box
    // with first above last visits nothing.
    const int32_t last_row = std::min(w.changed_box[1], kBlocksPerSide - 1);
    const int32_t last_column = std::min(w.changed_box[3], kBlocksPerSide - 1);
    bool first_block = true;
    for (int32_t by = std::max(w.changed_box[0], 0); by <= last_row; ++by) {
        for (int32_t bx = std::max(w.changed_box[2], 0); bx <= last_column; ++bx) {
            if (w.dirty_block_map[size_t(by * kBlocksPerSide + bx)] == 0) continue;
            // With changed_min_y at 37 the first dirty block starts at its row 7, which is y 37
            // when that block lies in block row 3. The blocks after it start at row 0.
            const int32_t start =
                first_block ? std::max(map_search.changed_min_y, 0) % kBlockSize : 0;
            first_block = false;
            for (int32_t y = by * kBlockSize + start; y < (by + 1) * kBlockSize; ++y) {
                for (int32_t x = bx * kBlockSize; x < (bx + 1) * kBlockSize; ++x) {
                    if (!map_rows.is_tile_in_play_area(x, y)) continue;
                    const int32_t tile = map_rows.tile_index(x, y);
                    // Besides the arguments, the visited tile is left in these members.
                    // wall_piece() reads work_y and work_tile from here, so they must be set
                    // before the visitor runs.
                    w.work_x = x, w.work_y = y, w.work_tile = tile;
                    visit(tile, x, y);
                }
            }
        }
    }
}

// The autotiler's walks visit only the marked tiles.
template <typename F>
void for_each_marked_tile(WorldMap& w, F&& visit) {
    for_each_changed_tile(w, [&](int32_t tile, int32_t x, int32_t y) {
        // The mark is tested afresh in each walk, and refresh_rest() counts it down. That walk
        // therefore has to stay last, or the others would skip tiles whose mark has just reached
        // 0.
        if (w.refresh_mark_layer[size_t(tile)] > 0) visit(tile, x, y);
    });
}

// The 8-neighbour mask of the neighbours that pass.
template <typename P>
uint8_t full_mask(const WorldMap& w, int32_t tile, int32_t y, P&& passes) {
    // Direction 0 is the top bit and direction 7 the lowest: neighbours 0 and 2 passing give 0xa0.
    // The mask is in map directions; callers that choose a picture turn it with rotate_mask()
    // first.
    uint8_t mask = 0;
    for (int32_t d = 0; d < 8; ++d) {
        if (passes(w.neighbour(tile, y, d))) mask |= uint8_t(0x80 >> d);
    }
    return mask;
}

// The orthogonal neighbours that pass; when all four do, the diagonal ones that do not.
template <typename P>
uint8_t edge_mask(const WorldMap& w, int32_t tile, int32_t y, P&& passes) {
    // The result has two forms. Unless all four even directions pass, it holds those that do,
    // within 0xaa. When all four pass, it holds the failing odd directions, within 0x55: if just
    // direction 3 fails, the result is 0x10.
    uint8_t mask = 0;
    for (int32_t d = 0; d < 8; d += 2) {
        if (passes(w.neighbour(tile, y, d))) mask |= uint8_t(0x80 >> d);
    }
    if (mask != 0xaa) return mask;
    mask = 0;
    for (int32_t d = 1; d < 8; d += 2) {
        if (!passes(w.neighbour(tile, y, d))) mask |= uint8_t(0x80 >> d);
    }
    return mask;
}

int32_t edge_frame(uint8_t rotated_mask, int32_t random) {
    // The mask must already be turned to the view. The pattern gives the first frame and the
    // number of interchangeable frames after it; that number is a divisor here and so must not be
    // 0 in the table.
    const EdgePattern p = kEdgePatterns[rotated_mask];
    return p.offset + random % p.variants;
}

// A wall tile counts with the ground under it, not with its top, so that a wall standing on flat
// land does not look like a cliff to cliff_face_piece().
int32_t effective_height(const WorldMap& w, int32_t tile) {
    return (w.logic_layer[size_t(tile)] & LOGIC_WALL) ? w.base_height_layer[size_t(tile)]
                                                      : w.height_layer[size_t(tile)];
}

// The kind of a level tile (an index of kGroundKinds, or kPlainKind).
int32_t ground_kind(const WorldMap& w, int32_t tile) {
    const uint32_t logic = w.logic_layer[size_t(tile)];
    const uint8_t logic2 = w.logic2_layer[size_t(tile)];
    // The first matching row wins. A tile with both LOGIC_DARK_GROUND and LOGIC2_TAN is kind 0,
    // not kind 8, so the order of the table is part of the result.
    for (int32_t k = 0; k < kPlainKind; ++k) {
        const GroundKind& g = kGroundKinds[k];
        if ((logic & g.logic_bit) || (logic2 & g.logic2_bits)) return k;
    }
    return kPlainKind;
}

int32_t chevron_side(const WorldMap& w, int32_t height, int32_t tile) {
    // Each band has 32 frames, four variants for each of eight shades, and all heights below 16
    // share band 0. Height 40 with shade 3 and random 6 gives band 4 and frame 128 + 12 + 2 = 142.
    const int32_t band = height < 16 ? 0 : height / 8 - 1;
    return first(GM1_TILE_CHEVRONS) + 32 * band + 4 * w.shade_layer[size_t(tile)] +
           (random_of(w, tile) & 3);
}

// The side face of a tile from the cliffs when it shows a cliff, else from the chevrons.
void set_side_face(WorldMap& w, int32_t tile, int32_t x, int32_t y, int32_t height) {
    // The call must stay on the left of the test: besides its result it sets piece_work, which the
    // next line needs even when the height alone decides for a cliff. The caller chooses the
    // height, the top for plain ground and the base height under walls and structures.
    if (w.cliff_face_piece(tile, x, y) != 0 || height >= kCliffHeight) {
        w.side_gfx_layer[size_t(tile)] = uint16_t(first(GM1_TILE_CLIFFS) + w.piece_work - 1);
        w.tile_flags16_layer[size_t(tile)] |= kSideFaceFlag;
    } else {
        w.side_gfx_layer[size_t(tile)] = uint16_t(chevron_side(w, height, tile));
    }
}

void cliff_side(WorldMap& w, int32_t tile, int32_t x, int32_t y) {
    // Called just for piece_work, the strip number from 1 to 31; the returned cliff shape is not
    // needed. The strips therefore use frames 0 to 30 of the cliff set, and the faces of water
    // start at 32.
    w.cliff_face_piece(tile, x, y);
    w.side_gfx_layer[size_t(tile)] = uint16_t(first(GM1_TILE_CLIFFS) + w.piece_work - 1);
}

bool is_ruin_ground(const WorldMap& w, int32_t tile) {
    // Asked in two walks: refresh_ground() draws the ruin, and refresh_rest() asks again so that
    // plain ground is not painted over it. Both must get the same answer.
    return w.ruin_type_layer[size_t(tile)] != 0 &&
           (w.tile_flags16_layer[size_t(tile)] & kPlainTopFlag) &&
           !(w.logic_layer[size_t(tile)] & (LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK | LOGIC_WALL));
}

// ---- Walk 1: the ground ----

void wall_ground(WorldMap& w, int32_t tile, int32_t x, int32_t y) {
    const size_t t = size_t(tile);
    const int32_t r = random_of(w, tile), rot = w.view_rotation;
    // wall_piece() counts from 1, hence the subtraction. It is given just x and takes the row and
    // tile from the work members set by the visiting loop.
    w.upper_gfx_layer[t] = uint16_t(first(GM1_TILE_WALLS) + w.wall_piece(x) - 1);
    const int32_t land3 = first(GM1_TILE_LAND3);
    const uint32_t logic = w.logic_layer[t];
    int32_t frame;
    // Damage comes before the kind of wall, so a damaged crenel or stair shows the common damaged
    // frames 138 to 145 and its merlon bit is left as it was.
    if (w.damage_layer[t] != 0) {
        frame = 138 + (r & 7);
    } else if (logic & LOGIC_CRENEL) {
        // A run of crenels alternates merlons; its corners and ends stand as merlons.
        const bool along_y = w.crenel_run_along(tile, y, 0);
        if (along_y || w.crenel_run_along(tile, y, 2)) {
            // A quarter turn of the view swaps the two run directions on screen, so the frame sets
            // swap as well. Seen from rotation 0, a merlon in a run along direction 0 with random
            // 5 gets 112 + 1 + 8 = 121.
            const bool turned = rot == 2 || rot == 6;
            frame = (along_y != turned ? 112 : 116) + (r & 3) + ((logic & LOGIC_MERLON) ? 8 : 0);
        } else {
            // Stays for a crenel that belongs to no run and forms no corner; otherwise the first
            // diagonal that makes a corner decides.
            frame = 132;
            for (int32_t diagonal = 1; diagonal < 8; diagonal += 2) {
                if (w.crenel_corner_at(tile, y, diagonal)) {
                    frame = 128 + ((diagonal / 2 + rot / 2) & 3);
                    break;
                }
            }
            // This changes the stored terrain, not just the picture: the tile remains a merlon for
            // later refreshes.
            w.logic_layer[t] |= LOGIC_MERLON;
        }
    } else if (logic & LOGIC_STAIRS) {
        frame = 104;
        // Sides are counted from the view and turned back to map directions for the lookup. The
        // first side with a higher wall wins: at rotation 2, side 4 looks at neighbour 6 and gives
        // frame 135. Without such a wall, frame 104 stays.
        for (int32_t side = 0; side < 8; side += 2) {
            const size_t n = size_t(w.neighbour(tile, y, (side + rot) & 7));
            if ((w.logic_layer[n] & LOGIC_WALL) && w.height_layer[n] > w.height_layer[t]) {
                frame = 133 + side / 2;
                break;
            }
        }
    } else {
        frame = (w.shade_layer[t] < 4 ? 96 : 104) + (r & 7);
    }
    w.tile_gfx_layer[t] = uint16_t(land3 + frame);
}

// Ground at the foot of a wall is raised to the wall's lowest neighbour and gets an edge piece
// on the side the view faces.
void wall_foot(WorldMap& w, int32_t tile, int32_t y) {
    const size_t t = size_t(tile);
    w.owner_layer[t] &= uint8_t(~kPitchOwnerMark);
    w.upper_gfx_layer[t] = 0;  // no raised ground once the wall beside is gone
    const int32_t own = w.height_layer[t];
    // Wall tiles that also carry LOGIC_WALL_PART do not count, nor do walls no higher than this
    // ground.
    auto higher_wall = [&](int32_t n) {
        const uint32_t logic = w.logic_layer[size_t(n)];
        return (logic & (LOGIC_WALL | LOGIC_WALL_PART)) == LOGIC_WALL &&
               w.height_layer[size_t(n)] > own;
    };
    const uint8_t walls = full_mask(w, tile, y, higher_wall);
    const uint8_t crenels = full_mask(w, tile, y, [&](int32_t n) {
        return higher_wall(n) && (w.logic_layer[size_t(n)] & LOGIC_CRENEL);
    });
    // Equal masks mean that there is no higher wall here or that each one is a crenel. Neither
    // raises the ground, and the values cleared above stand.
    if (walls == crenels) return;
    int32_t lowest = 255;
    bool lit = false;
    for (int32_t d = 0; d < 8; ++d) {
        if (!((walls & ~crenels) & (0x80 >> d))) continue;
        const size_t n = size_t(w.neighbour(tile, y, d));
        lowest = std::min<int32_t>(lowest, w.height_layer[n]);
        lit |= (w.tile_flags16_layer[n] & kLitPitchFlag) != 0;
    }
    // On these tiles the layer holds a height, not an image number: that of the lowest wall beside
    // which is not a crenel. Walls of 60 and 48 give 48.
    w.upper_gfx_layer[t] = uint16_t(lowest);
    if (lit) w.owner_layer[t] |= kPitchOwnerMark;
    constexpr uint16_t kFootFlags[4] = {0x40, 0x200, 0x80, 0x100};
    const uint8_t turned = rotate_mask(uint8_t(walls & ~crenels), w.view_rotation);
    // Just the first matching side gets a piece, in view directions 0, 2, 4 and 6. With walls only
    // at the diagonals the ground is still raised, but no overlay piece or flag is set.
    for (int32_t side = 0; side < 4; ++side) {
        if (turned & (0x80 >> (2 * side))) {
            w.overlay_piece_layer[t] = uint16_t(46 + side);
            w.tile_flags16_layer[t] |= kFootFlags[side];
            return;
        }
    }
}

void refresh_ground(WorldMap& w, int32_t tile, int32_t x, int32_t y) {
    const size_t t = size_t(tile);
    // Has to come first, because the frames chosen in this and the later walks are picked by the
    // shade it stores.
    w.compute_tile_shade(tile, y);
    w.overlay_chain_layer[t] = 0;
    // Removes what the previous refresh left. The later walks set these bits again, and a stale
    // one would make a sea tile keep a shore that is no longer there.
    w.tile_flags16_layer[t] &= uint16_t(~(kEdgePieceFlags | kSideFaceFlag));
    const uint32_t logic = w.logic_layer[t];
    const int32_t r = random_of(w, tile);
    if (logic & (LOGIC_WATER | LOGIC_FORD)) {
        const bool falls = w.water_has_lower_neighbour(tile, x, y);
        // Water with a lower neighbour shows one of sixteen faces from 35 to 50, other water the
        // single face 32. river() later replaces the top image but leaves this side image alone.
        w.side_gfx_layer[t] = uint16_t(first(GM1_TILE_CLIFFS) + (falls ? 35 + (r & 0xf) : 32));
        w.tile_gfx_layer[t] = uint16_t(first(GM1_TILE_SEA8) + ((logic & LOGIC_WATER) ? 532 : 668));
    } else if (logic & (LOGIC_WHEATFARM_FIELD | LOGIC_HOPSFARM_FIELD)) {
        cliff_side(w, tile, x, y);
        w.tile_flags16_layer[t] |= kSideFaceFlag;
        const int32_t frame = (logic & LOGIC_WHEATFARM_FIELD) ? (r & 3) : 37 + 9 * (r & 1);
        w.tile_gfx_layer[t] = uint16_t(first(GM1_TILE_FARMLAND) + frame);
        w.minimap_refresh_request = 1;
        // The ground drawn here is bare; the farms draw their crops back over it.
        structure_table.redraw_fields = 1;
    } else if (logic & (LOGIC_APPLEFARM_FIELD | LOGIC_CATTLEFARM_FIELD)) {
        // Their structures draw them.
    } else if (is_ruin_ground(w, tile)) {
        const int32_t type = w.ruin_type_layer[t];
        const bool rough = std::find(std::begin(kRoughRuinTypes), std::end(kRoughRuinTypes),
                                     type) != std::end(kRoughRuinTypes);
        const bool lit = (w.tile_flags16_layer[t] & kLitPitchFlag) != 0;
        // The eight variants start at 0 or 4 and so stay within the first twelve frames, which
        // lets the rough set begin at 12.
        w.tile_gfx_layer[t] =
            uint16_t(first(GM1_TILE_RUINS) + (r & 7) + (rough ? 12 : 0) + (lit ? 0 : 4));
    } else if (logic & kWallKinds) {
        wall_ground(w, tile, x, y);
    } else if (!(logic & kNotWallFoot)) {
        wall_foot(w, tile, y);
    }
}

// ---- Walks 2 and 3: shores and crenel corners ----

void sea_shore(WorldMap& w, int32_t tile, int32_t y) {
    const size_t t = size_t(tile);
    w.tile_flags16_layer[t] &= uint16_t(~0x3);
    const size_t front = size_t(w.neighbour(tile, y, w.view_front_dir));
    // The two tests below may overrule this height, and their order matters: a sea tile in front
    // counts as 0, but with LOGIC_SMALL_VEG it counts as 20 and raises the shore.
    int32_t h = w.height_layer[front];
    if (w.logic_layer[front] & LOGIC_SEA) h = 0;
    if (w.logic_layer[front] & LOGIC_SMALL_VEG) h = kSeaShoreHeight;
    if (h >= kSeaShoreHeight) {
        // Picks the shore by the height in front of the tile: 20 to 40, 41 to 90, and above 90. A
        // front height of 60 gives frame 1506.
        const int32_t frame = h <= 40 ? 1500 : h <= 90 ? 1506 : 1518;
        w.tile_gfx_layer[t] = uint16_t(first(GM1_TILE_SEA_NEW_01) + frame);
        w.side_gfx_layer[t] = uint16_t(first(GM1_TILE_CLIFFS));
        w.tile_flags16_layer[t] |= kRisingShoreFlag;
    }
    const uint8_t low_land = full_mask(w, tile, y, [&](int32_t n) {
        return w.height_layer[size_t(n)] < kSeaShoreHeight &&
               !(w.logic_layer[size_t(n)] & (LOGIC_SEA | LOGIC_WATER | LOGIC_OFF_MAP));
    });
    const uint8_t tan = full_mask(
        w, tile, y, [&](int32_t n) { return (w.logic2_layer[size_t(n)] & LOGIC2_TAN) != 0; });
    if (low_land || tan) {
        w.tile_flags16_layer[t] |= kShoreMaskFlag;
        // The layer is borrowed to carry both masks to open_sea() in walk 4, tan in the high byte
        // and low land in the low one: 0x80 and 0x20 are stored as 0x8020. kShoreMaskFlag tells
        // that the word holds masks rather than a blend mark, and the masks are not yet turned to
        // the view.
        w.macro_tile_layer[t] = int16_t(uint16_t((tan << 8) | low_land));
    }
}

void crenel_corners(WorldMap& w, int32_t tile, int32_t y) {
    const size_t t = size_t(tile);
    const int32_t rot = w.view_rotation, r = random_of(w, tile);
    for (int32_t corner = 0; corner < 4; ++corner) {
        // Looks at two orthogonal neighbours a quarter turn apart, in view directions; at rotation
        // 2, corner 1 compares map directions 4 and 6. The first corner with edge pieces on both
        // sides is used.
        const size_t a = size_t(w.neighbour(tile, y, (2 * corner + rot) & 7));
        const size_t b = size_t(w.neighbour(tile, y, (2 * corner + 2 + rot) & 7));
        auto edged = [&](size_t n) {
            // Sea tiles use the same bits for their shores, so they have to be ruled out here.
            return (w.tile_flags16_layer[n] & kEdgePieceFlags) && !(w.logic_layer[n] & LOGIC_SEA);
        };
        if (!edged(a) || !edged(b)) continue;
        w.tile_gfx_layer[t] =
            uint16_t(first(GM1_TILE_LAND3) + (w.shade_layer[t] < 4 ? 96 : 104) + (r & 7));
        // Corners 0 to 2 have two variants each, from 303 to 308; corner 3 has the single piece
        // 313.
        w.overlay_piece_layer[t] = uint16_t(corner == 3 ? 313 : 303 + 2 * corner + (r & 1));
        // All four bits are set because the piece covers two sides. A crenel visited later in this
        // walk then sees this tile as edged too.
        w.tile_flags16_layer[t] |= kEdgePieceFlags;
        return;
    }
}

void refresh_shores(WorldMap& w, int32_t tile, int32_t x, int32_t y) {
    const size_t t = size_t(tile);
    if (w.structure_layer[t] != 0 || (w.logic_layer[t] & LOGIC_OFF_MAP)) return;
    const uint32_t logic = w.logic_layer[t];
    if (logic & LOGIC_SEA) {
        sea_shore(w, tile, y);
    } else if (logic & LOGIC_WATER) {
        const uint8_t kinds = w.logic2_layer[t];
        // Rewrites the edge bits of the river tile, which river() turns into a picture in walk 4.
        // It must therefore run in an earlier walk.
        w.water_foam_mask(tile, x, y);
        // The level bit was worked out from the byte the foam marks have just replaced.
        if (w.logic2_layer[t] != kinds) w.refresh_level_bit(tile, y);
    } else if (logic & LOGIC_CRENEL) {
        crenel_corners(w, tile, y);
    }
}

void rock_shore(WorldMap& w, int32_t tile, int32_t y) {
    const size_t t = size_t(tile);
    // This is a walk of its own because it reads kRisingShoreFlag from the neighbours; all the sea
    // tiles of the previous walk must have been decided first. A tile already risen keeps that
    // shore.
    if (!(w.logic_layer[t] & LOGIC_SEA) || w.structure_layer[t] != 0 ||
        (w.logic_layer[t] & LOGIC_OFF_MAP) || (w.tile_flags16_layer[t] & kRisingShoreFlag)) {
        return;
    }
    const int32_t rot = w.view_rotation;
    const uint8_t rocks = rotate_mask(
        full_mask(w, tile, y,
                  [&](int32_t n) { return (w.logic_layer[size_t(n)] & LOGIC_SMALL_VEG) != 0; }),
        rot);
    const uint8_t risen = rotate_mask(
        full_mask(
            w, tile, y,
            [&](int32_t n) { return (w.tile_flags16_layer[size_t(n)] & kRisingShoreFlag) != 0; }),
        rot);
    // After turning, 0xe3 keeps view directions 0, 1, 2, 6 and 7. A rock in direction 2 makes a
    // rock shore, one in direction 4 does not, and a neighbour that is itself a risen shore is
    // ignored.
    if ((rocks & 0xe3 & ~risen) == 0) return;
    w.tile_gfx_layer[t] = uint16_t(first(GM1_TILE_SEA_NEW_01) + 1488);
    w.side_gfx_layer[t] = uint16_t(first(GM1_TILE_CLIFFS));
    w.tile_flags16_layer[t] |= kRockShoreFlag;
}

// ---- Walk 4: the rest ----

int32_t sea_shade_offset(const WorldMap& w, int32_t tile) {
    // Shades 0 and 1 share the first block and shades from 6 up share the last. Shade 3 gives an
    // offset of 492.
    return kSeaShadeFrames * std::clamp(w.shade_layer[size_t(tile)] - 1, 0, kSeaShadeSteps);
}

void open_sea(WorldMap& w, int32_t tile, int32_t y) {
    const size_t t = size_t(tile);
    const int32_t r = random_of(w, tile);
    // On a sea tile this bit marks a river mouth. It is cleared and worked out again here, and the
    // old value is kept so that the emitter list is rebuilt only when the answer changes.
    const uint8_t mouth_before = w.logic2_layer[t] & LOGIC2_PLATEAU_HIGH;
    w.logic2_layer[t] &= uint8_t(~LOGIC2_PLATEAU_HIGH);
    const uint8_t rivers = full_mask(
        w, tile, y, [&](int32_t n) { return (w.logic_layer[size_t(n)] & LOGIC_WATER) != 0; });
    const int32_t sea = first(GM1_TILE_SEA_NEW_01);
    if (rivers) {
        // A river mouth.
        w.tile_gfx_layer[t] = uint16_t(first(GM1_TILE_SEA8) + 764);
        w.logic2_layer[t] |= LOGIC2_PLATEAU_HIGH;
    } else if (w.tile_flags16_layer[t] & (kRisingShoreFlag | kRockShoreFlag)) {
        // Walks 2 and 3 chose the shore.
    } else if (w.tile_flags16_layer[t] & kShoreMaskFlag) {
        const uint16_t masks = uint16_t(w.macro_tile_layer[t]);
        const uint8_t land = uint8_t(masks & 0xff), tan = uint8_t(masks >> 8);
        // Low land is preferred when both masks are set, and tan is used just when there is no low
        // land. The first eight frames of a shade block are open sea, followed by the land
        // patterns and then the tan ones.
        const int32_t base = land ? 8 : 8 + kEdgePatternFrames;
        const uint8_t turned = rotate_mask(land ? land : tan, w.view_rotation);
        w.tile_gfx_layer[t] =
            uint16_t(sea + base + edge_frame(turned, r) + sea_shade_offset(w, tile));
        w.tile_flags16_layer[t] |= kShorePieceFlag;
    } else {
        w.tile_gfx_layer[t] = uint16_t(sea + (r & 7) + sea_shade_offset(w, tile));
        w.side_gfx_layer[t] = uint16_t(first(GM1_TILE_CLIFFS));
    }
    // Steam rises from river mouths: a mouth found or lost changes the emitter list.
    if ((w.logic2_layer[t] & LOGIC2_PLATEAU_HIGH) != mouth_before) w.emitter_tiles_stale = 1;
}

// The frame of a water or moat tile: open water, or the bank row of its orthogonal mask.
struct WaterSet {
    int32_t open;                 // open water: + 4 * shade + (random & 3)
    int32_t shade_step;           // frames per shade of open water
    int32_t open_variants;        // variant mask of open water
    // The first four bases are equal because water_frame() adds the row number itself to tell
    // those rows apart.
    std::array<int32_t, 7> rows;  // bases of the bank rows
};
constexpr WaterSet kRiverSet = {532, 4, 3, {564, 564, 564, 564, 596, 628, 660}};
constexpr WaterSet kRiverByFordSet = {532, 4, 3, {732, 732, 732, 732, 596, 628, 660}};
constexpr WaterSet kFordSet = {668, 8, 7, {732, 732, 732, 732, 596, 628, 660}};
constexpr WaterSet kMoatSet = {204, 4, 3, {236, 236, 236, 236, 268, 300, 332}};

int32_t water_frame(const WaterSet& set, uint8_t turned, int32_t shade, int32_t r,
                    bool enclosed_by_shade) {
    // A negative row means open water. Rows 0 to 3 have one frame per shade and do not vary: in
    // the river set, row 2 at shade 3 is 564 + 12 + 2 = 578. The later rows choose among four
    // variants by the tile's random.
    const int32_t row = orthogonal_mask_row(turned);
    if (row < 0) return set.open + set.shade_step * shade + (r & set.open_variants);
    if (row < 4) return set.rows[size_t(row)] + 4 * shade + row;
    // For rivers and fords the last row has just one frame per shade, 660 to 667. Four per shade
    // would run into the open ford water that begins at 668.
    if (row == 6 && enclosed_by_shade) return set.rows[6] + shade;
    return set.rows[size_t(row)] + 4 * shade + (r & 3);
}

void river(WorldMap& w, int32_t tile, int32_t y, bool ford) {
    const size_t t = size_t(tile);
    const int32_t r = random_of(w, tile), rot = w.view_rotation;
    const int32_t shade = w.shade_layer[t];
    // A river also counts sea and tiles off the map as water, so it gets no bank at its mouth or
    // at the map's border. A ford counts only rivers and other fords.
    const uint32_t water =
        ford ? (LOGIC_WATER | LOGIC_FORD) : (LOGIC_WATER | LOGIC_SEA | LOGIC_OFF_MAP);
    const uint8_t turned = rotate_mask(
        edge_mask(w, tile, y, [&](int32_t n) { return (w.logic_layer[size_t(n)] & water) != 0; }),
        rot);
    const uint8_t fords = full_mask(
        w, tile, y, [&](int32_t n) { return (w.logic_layer[size_t(n)] & LOGIC_FORD) != 0; });
    const WaterSet& set = ford ? kFordSet : fords ? kRiverByFordSet : kRiverSet;
    int32_t frame = water_frame(set, turned, shade, r, true);
    if (!ford) {
        // The edge bits of a river tile replace the frame found above, and the order of the tests
        // decides when several are set. Fords keep their ordinary frame.
        const uint8_t kinds = w.logic2_layer[t];
        if (kinds & LOGIC2_TAN) {
            frame = 908 + 8 * (valid_rotation(rot) ? rot / 2 : 0) + (r & 7);
        } else if (kinds & (LOGIC2_FERTILE_2 | LOGIC2_EMITTER)) {
            frame = 764;
        } else if (kinds & (LOGIC2_FERTILE_3 | LOGIC2_PLATEAU_HIGH)) {
            // A bank: the direction of the highest water beside, turned to the view.
            int32_t best = -1, dir = 0;
            // On equal heights the first direction stays, and with no water beside it is 0. The
            // direction is then turned to the view in steps of 16 frames: direction 1 at rotation
            // 2 gives step 7 and frame 892.
            for (int32_t d = 0; d < 8; ++d) {
                const size_t n = size_t(w.neighbour(tile, y, d));
                if ((w.logic_layer[n] & LOGIC_WATER) && w.height_layer[n] > best) {
                    best = w.height_layer[n];
                    dir = d;
                }
            }
            frame = 780 + 16 * ((dir - rot + 8) & 7);
        } else if (kinds & LOGIC2_FERTILE_1) {
            frame = 1036;
        } else if (kinds & LOGIC2_PLAIN) {
            frame = 1044;
        } else if (kinds & LOGIC2_PLATEAU_LOW) {
            frame = 1052;
        }
    }
    w.tile_gfx_layer[t] = uint16_t(first(GM1_TILE_SEA8) + frame);
}

void moat(WorldMap& w, int32_t tile, int32_t y) {
    const size_t t = size_t(tile);
    const uint8_t turned =
        rotate_mask(edge_mask(w, tile, y,
                              [&](int32_t n) {
                                  const size_t i = size_t(n);
                                  if (w.logic_layer[i] & LOGIC_MOAT) return true;
                                  // A lowered drawbridge over a site.
                                  return (w.logic_layer[i] & LOGIC_MOAT_SITE) &&
                                         structure_table.structure_type(w.structure_layer[i]) ==
                                             STRUCT_DRAWBRIDGE;
                              }),
                    w.view_rotation);
    w.tile_gfx_layer[t] =
        uint16_t(first(GM1_TILE_SEA8) +
                 water_frame(kMoatSet, turned, w.shade_layer[t], random_of(w, tile), false));
}

// Another side's ditch or killing pit on level ground stays hidden until it burns.
bool hidden_from_local_player(int32_t owner) {
    return !players.same_team(owner, net_session.local_slot);
}

void pitch(WorldMap& w, int32_t tile, int32_t x, int32_t y) {
    const size_t t = size_t(tile);
    // Row 0 stands for no ditch, so the test for hiding requires another row. Its entry is still
    // read below for the phase of the picture.
    const int32_t row = w.find_pitch_ditch(tile);
    const PitchDitch& ditch = w.pitch_ditches[size_t(row)];
    if (row != 0 && ditch.state != PITCH_BURNING && hidden_from_local_player(ditch.player) &&
        (w.logic_layer[t] & LOGIC_LEVEL)) {
        // Image 0 on a level tile is the signal for refresh_terrain_blend_blocks(), which then
        // draws ordinary ground here. That pass skips tiles that are not level, so only level ones
        // can be hidden this way.
        w.tile_gfx_layer[t] = 0;
        return;
    }
    cliff_side(w, tile, x, y);
    const uint16_t image = uint16_t(first(GM1_PITCH_DITCHES) + (ditch.phase & 7));
    w.tile_gfx_layer[t] = image;
    w.upper_gfx_layer[t] = image;
    w.tile_flags16_layer[t] |= kLitPitchFlag | kSideFaceFlag;
}

void structure_tile(WorldMap& w, int32_t tile, int32_t x, int32_t y) {
    const size_t t = size_t(tile);
    const int32_t row = w.structure_layer[t];
    const int32_t type = structure_table.structure_type(row);
    if (type == STRUCT_GOODS_YARD) {
        w.upper_gfx_layer[t] = uint16_t(first(GM1_TILE_WALLS) + w.wall_piece(x) - 1);
    }
    if (type == 54 || (type >= 80 && type <= 84)) {
        w.side_gfx_layer[t] = uint16_t(chevron_side(w, w.base_height_layer[t], tile));
    }
    if (type == STRUCT_KILLING_PIT && hidden_from_local_player(structure_table.owner(row)) &&
        (w.logic_layer[t] & LOGIC_LEVEL)) {
        // Hides the pit as pitch() hides a ditch: the blend-block pass fills level tiles whose
        // image is 0.
        w.tile_gfx_layer[t] = 0;
    }
    // Once per structure, from its origin: its pictures, and the anchor marks the map view
    // draws its moving parts and marks from (they follow the view rotation).
    if (structure_table.tile_x(row) == x && structure_table.tile_y(row) == y) {
        structure_table.refresh_structure_tiles(row);
        w.mark_structure_anchors(row);
    }
}

void mineral(WorldMap& w, int32_t tile, int32_t x, int32_t y) {
    const size_t t = size_t(tile);
    cliff_side(w, tile, x, y);
    const uint32_t logic = w.logic_layer[t];
    const bool dark = w.shade_layer[t] >= 6;
    // Stone is tested before rocks, and the last base is for iron, which has no dark version. Each
    // base begins a run of sixteen frames, matching the mask on the random.
    const int32_t base = (logic & LOGIC_STONE)   ? (dark ? 80 : 64)
                         : (logic & LOGIC_ROCKS) ? (dark ? 48 : 32)
                                                 : 238;
    w.tile_gfx_layer[t] = uint16_t(first(GM1_TILE_LAND3) + (random_of(w, tile) & 15) + base);
}

void pitch_ground(WorldMap& w, int32_t tile, int32_t x, int32_t y) {
    const size_t t = size_t(tile);
    const int32_t r = random_of(w, tile), variant = r & 7;
    w.side_gfx_layer[t] = uint16_t(first(GM1_TILE_CLIFFS));
    w.tile_gfx_layer[t] = uint16_t(first(GM1_TILE_LAND_MACROS) + 16 * variant + 1064);
    // The shine's phase: three periods by the variant, so that neighbours do not pulse alike.
    constexpr int32_t kPhaseMasks[3] = {511, 127, 255};
    // On this ground the layer holds an animation phase, not an image. Random 5 gives variant 5
    // and mask 255, so at x 100 and y 200 the phase is 305 & 255 = 49.
    w.upper_gfx_layer[t] = uint16_t((r + x + y) & kPhaseMasks[variant % 3]);
}

void plain_ground(WorldMap& w, int32_t tile, int32_t x, int32_t y) {
    const size_t t = size_t(tile);
    const int32_t h = w.height_layer[t], r = random_of(w, tile), shade = w.shade_layer[t];
    // Comes before the top image is chosen. On level ground the side set here is replaced later,
    // when blend_block() draws the tile.
    set_side_face(w, tile, x, y, h);
    if (h > kLowGround && (w.logic_layer[t] & LOGIC_LEVEL)) {
        w.tile_gfx_layer[t] = 0;  // the blend-block pass draws it
    } else if (h > kLowGround && game_session.game_mode == GAME_MODE_MAP_EDITOR &&
               w.front_neighbour_much_lower(tile, y)) {
        // The edge of a cliff made in the editor turns rocky and impassable.
        w.logic_layer[t] |= LOGIC_SMALL_VEG;
        w.tile_gfx_layer[t] = uint16_t(first(GM1_TILE_ROCKS8) + 8 * shade + (r & 7));
    } else if (h > kLowGround) {
        // Heights from 8 up use bands of 32 frames, and the subtraction puts heights 8 to 15 at
        // the start of the set. Height 40 with shade 2 and random 7 gives 160 - 32 + 8 + 3 = 139.
        // Below 8 it would go negative, so low ground has its own cases.
        w.tile_gfx_layer[t] =
            uint16_t(first(GM1_TILE_LAND8) + 32 * (h / 8) - 32 + 4 * shade + (r & 3));
    } else if (w.logic2_layer[t] & LOGIC2_PLAIN) {
        w.tile_gfx_layer[t] = uint16_t(first(GM1_TILE_LAND_MACROS) + 180 + (r & 7));
    } else {
        w.tile_gfx_layer[t] = uint16_t(first(GM1_TILE_LAND8) + 4 * shade + (r & 3));
    }
}

constexpr int32_t kSmallObjectBase = 2000;  // veg layer words above it name small map objects

// An object whose sprite file is not loaded keeps the ground under it.
void draw_object(WorldMap& w, int32_t small_row) {
    // Row 0 names no object, and the upper limit guards the table lookup that follows.
    if (small_row <= 0 || small_row >= kSmallVegRows) return;
    const int32_t gm1 = veg_table.small_rows[size_t(small_row)].gm1;
    if (gm1 <= 0 || gm1 >= kMaxGm1Files || first(gm1) == 0) return;
    w.draw_small_object(small_row);
}

// These tiles got their ground in walk 1 or are drawn by their structures; painting plain ground
// in walk 4 would wipe that out.
constexpr uint32_t kNotPlainGround = kWallKinds | LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK |
                                     LOGIC_WHEATFARM_FIELD | LOGIC_HOPSFARM_FIELD |
                                     LOGIC_APPLEFARM_FIELD | LOGIC_CATTLEFARM_FIELD;

void refresh_rest(WorldMap& w, int32_t tile, int32_t x, int32_t y) {
    const size_t t = size_t(tile);
    // Read once on entry, so the choices below are not affected by bits the drawing functions
    // change in the layer.
    const uint32_t logic = w.logic_layer[t];
    if (logic & LOGIC_OFF_MAP) return;
    // One refresh is used up here, at the end of the four walks. A tile marked with 2 is drawn
    // again by the next request.
    --w.refresh_mark_layer[t];
    // The order of the cases decides for tiles with several bits. Water and pitch are tested
    // before structure_layer, so a pitch tile with a structure row still goes to pitch().
    if (logic & LOGIC_SEA) {
        const uint8_t kinds = w.logic2_layer[t];
        open_sea(w, tile, y);
        if (w.logic2_layer[t] != kinds) w.refresh_level_bit(tile, y);
    } else if (logic & LOGIC_WATER) {
        river(w, tile, y, false);
    } else if (logic & LOGIC_FORD) {
        river(w, tile, y, true);
    } else if (logic & LOGIC_PITCH) {
        pitch(w, tile, x, y);
    } else if (w.structure_layer[t] != 0) {
        structure_tile(w, tile, x, y);
    } else if (logic & (LOGIC_STONE | LOGIC_ROCKS | LOGIC_IRON)) {
        mineral(w, tile, x, y);
    } else if (logic & LOGIC_PITCH_GROUND) {
        pitch_ground(w, tile, x, y);
    } else if (logic & LOGIC_MOAT) {
        moat(w, tile, y);
    } else if (!(logic & kNotPlainGround) && !is_ruin_ground(w, tile)) {
        plain_ground(w, tile, x, y);
    }
    if (logic & (LOGIC_STRUCTURE | LOGIC_WALL)) {
        // Uses the ground height under the structure or wall. As it runs after the drawing above,
        // it replaces any side that structure_tile() chose.
        set_side_face(w, tile, x, y, w.base_height_layer[t]);
    }
    // A small map object lays its picture over the ground of all its cells; each cell's visit
    // lays it again, so cells the walk reaches after the object's origin keep it too.
    if (w.veg_layer[t] > kSmallObjectBase) draw_object(w, w.veg_layer[t] - kSmallObjectBase);
}

// ---- Blend blocks ----

void blend_block(WorldMap& w, int32_t tile, int32_t y) {
    const size_t t = size_t(tile);
    // Replaces the side that plain_ground() set; the tile is drawn as part of an even surface.
    w.side_gfx_layer[t] = uint16_t(first(GM1_TILE_CLIFFS));
    const int32_t kind = ground_kind(w, tile);
    const int32_t base = kind == kPlainKind ? kPlainKindBase : kGroundKinds[kind].base;
    const int32_t r = random_of(w, tile);
    const int32_t macro = w.macro_tile_layer[t];
    // Unpacks what take_group() stored: 336 is size 16 and cell 5. Sizes 4, 8 and 16 are codes for
    // groups of 2 by 2, 3 by 3 and 4 by 4 tiles, not tile counts.
    const int32_t size = macro & 63, cell = (macro >> 6) & 63;
    int32_t frame;
    if (size == 4) {
        frame = kBlendLarge2 + cell;
    } else if (size == 8) {
        frame = kBlendLarge3 + cell;
    } else if (size == 16) {
        frame = kBlendLarge4 + cell;
    } else if (size == kMacroSingle) {
        // The mask works as a remainder just as long as kBlendSingleVariants is a power of two.
        frame = kBlendSingles + (r & (kBlendSingleVariants - 1));
    } else {
        // Tiles that are neither in a group nor single are drawn by their neighbours. A neighbour
        // continues the ground if it is level and of the same kind; the others get a border.
        const uint8_t mask = edge_mask(w, tile, y, [&](int32_t n) {
            const uint32_t logic = w.logic_layer[size_t(n)];
            // The tan shore kind runs on into the sea.
            if (kind == kTanKind && (logic & LOGIC_SEA)) return true;
            return (logic & LOGIC_LEVEL) && ground_kind(w, n) == kind;
        });
        frame = kBlendEdges + edge_frame(rotate_mask(mask, w.view_rotation), r);
    }
    w.tile_gfx_layer[t] = uint16_t(first(GM1_TILE_LAND_MACROS) + base + frame);
}

// ---- Large-image groups ----

bool is_candidate(const WorldMap& w, int32_t x, int32_t y) {
    // The play-area test must come first, since tile_index() is asked only for coordinates inside
    // it.
    return map_rows.is_tile_in_play_area(x, y) &&
           w.macro_tile_layer[size_t(map_rows.tile_index(x, y))] == kMacroCandidate;
}

// Turns an n by n group of candidates starting at (x, y) into the cells of one large image.
bool take_group(WorldMap& w, int32_t tile, int32_t x, int32_t y, int32_t n) {
    // All cells are checked before one is written, so a failed attempt leaves the candidates
    // untouched for a smaller group.
    for (int32_t dy = 0; dy < n; ++dy) {
        for (int32_t dx = 0; dx < n; ++dx) {
            if (!is_candidate(w, x + dx, y + dy)) return false;
        }
    }
    // The variant fits the layer's top bits.
    const int32_t variant = random_of(w, tile) & 7;
    const int32_t size = n == 4 ? 16 : n == 3 ? 8 : 4;
    for (int32_t dy = 0; dy < n; ++dy) {
        for (int32_t dx = 0; dx < n; ++dx) {
            const int32_t cell = dy * n + dx;
            // The low six bits hold the size, the next six the cell and the bits from 12 up the
            // variant. The largest word, 16 + 960 + 28672 = 29648, fits int16_t, and a size is
            // never 0, so a taken cell no longer equals kMacroCandidate.
            w.macro_tile_layer[size_t(map_rows.tile_index(x + dx, y + dy))] =
                int16_t(size + 64 * cell + 4096 * variant);
        }
    }
    return true;
}

}  // namespace

void WorldMap::blend_pass(uint32_t logic_bit, uint8_t logic2_kinds, int32_t clear) {
    auto of_kind = [&](int32_t t) {
        // A kind may be given by either argument; a 0 in one of them leaves the decision to the
        // other.
        return (logic_layer[size_t(t)] & logic_bit) || (logic2_layer[size_t(t)] & logic2_kinds);
    };
    for_each_changed_tile(*this, [&](int32_t tile, int32_t, int32_t y) {
        const size_t t = size_t(tile);
        if (!of_kind(tile)) {
            // Clearing is for the first pass of a series. The later ones leave tiles of other
            // kinds alone, so that they do not erase the marks made before them.
            if (clear) macro_tile_layer[t] = 0;
            return;
        }
        // Has to be tested before the neighbours are looked up, because those of a border tile can
        // lie outside the diamond.
        if (logic_layer[t] & LOGIC_OFF_MAP) {
            macro_tile_layer[t] = 0;
            return;
        }
        bool edge = false;
        // One neighbour of another kind, diagonals included, is enough to make the tile an edge,
        // and the search stops there.
        for (int32_t d = 0; d < 8 && !edge; ++d)
            edge = !of_kind(neighbour(tile, y, d));
        if (edge) {
            macro_tile_layer[t] = kMacroEdge;
        } else {
            macro_tile_layer[t] = (random_of(*this, tile) & 15) ? kMacroSingle : kMacroCandidate;
        }
    });
}

void WorldMap::mark_macro_tiles() {
    // The largest groups are formed first; starting with small ones would break up areas that can
    // hold a large image. Taken cells stop being candidates, so groups never overlap.
    for (int32_t n = 4; n >= 2; --n) {
        for_each_changed_tile(*this, [&](int32_t tile, int32_t x, int32_t y) {
            if (macro_tile_layer[size_t(tile)] == kMacroCandidate) take_group(*this, tile, x, y, n);
        });
    }
    // Candidates that fit no group become single tiles. Left at 2048 they would read as size 0 in
    // blend_block() and be drawn with edge frames.
    for_each_changed_tile(*this, [&](int32_t tile, int32_t, int32_t) {
        if (macro_tile_layer[size_t(tile)] == kMacroCandidate)
            macro_tile_layer[size_t(tile)] = kMacroSingle;
    });
}

void WorldMap::refresh_terrain_blends() {
    if (terrain_blend_request <= 0) return;
    // Set to 0 rather than counted down: one run serves however many requests have piled up.
    terrain_blend_request = 0;
    // Must be first, as it is the one pass that clears. The passes after it overwrite the marks of
    // their own kind, so ground inside a level area gets edges where its kind ends.
    blend_pass(LOGIC_LEVEL, LOGIC2_FERTILE_1, 1);
    blend_pass(LOGIC_DARK_GROUND, 0, 0);
    for (uint8_t kinds :
         {LOGIC2_PLAIN, LOGIC2_FERTILE_2, LOGIC2_TAN, LOGIC2_PLATEAU_LOW, LOGIC2_PLATEAU_HIGH}) {
        blend_pass(0, kinds, 0);
    }
    // Grouping waits for the last pass, because until then a later kind could still turn a
    // candidate into an edge.
    mark_macro_tiles();
    // The new marks are not visible by themselves; this asks refresh_tile_graphics() to redraw the
    // tiles.
    tile_graphics_request = 1;
}

void WorldMap::refresh_tile_graphics() {
    if (tile_graphics_request <= 0) return;
    --tile_graphics_request;
    // The border rings keep the ground the reset gave them; their neighbours leave the diamond.
    for_each_marked_tile(*this, [&](int32_t tile, int32_t x, int32_t y) {
        const size_t t = size_t(tile);
        if (structure_layer[t] == 0 && !(logic_layer[t] & LOGIC_OFF_MAP)) {
            refresh_ground(*this, tile, x, y);
        }
    });
    for_each_marked_tile(
        *this, [&](int32_t tile, int32_t x, int32_t y) { refresh_shores(*this, tile, x, y); });
    for_each_marked_tile(*this,
                         [&](int32_t tile, int32_t, int32_t y) { rock_shore(*this, tile, y); });
    for_each_marked_tile(
        *this, [&](int32_t tile, int32_t x, int32_t y) { refresh_rest(*this, tile, x, y); });
}

void WorldMap::refresh_terrain_blend_blocks() {
    if (blend_blocks_request <= 0) return;
    --blend_blocks_request;
    if (changed_box[0] > changed_box[1]) return;
    for_each_changed_tile(*this, [&](int32_t tile, int32_t, int32_t y) {
        // Image 0 is left by plain_ground() and by hidden ditches and pits, so this pass has to
        // follow refresh_tile_graphics(). Level tiles with a picture of their own are not touched.
        if ((logic_layer[size_t(tile)] & LOGIC_LEVEL) && tile_gfx_layer[size_t(tile)] == 0) {
            blend_block(*this, tile, y);
        }
    });
}

uint8_t WorldMap::structure_neighbour_mask(int32_t x, int32_t y) {
    // Cleared before the test so that mask_work agrees with the returned 0 for a place outside the
    // play area. The mask is in map directions, not turned to the view.
    mask_work = 0;
    if (!map_rows.is_tile_in_play_area(x, y)) return 0;
    work_x = x, work_y = y, work_tile = map_rows.tile_index(x, y);
    mask_work = full_mask(*this, work_tile, y, [&](int32_t n) {
        return (logic_layer[size_t(n)] & (LOGIC_STRUCTURE | LOGIC_WALL)) != 0;
    });
    return mask_work;
}

int32_t WorldMap::cliff_face_piece(int32_t tile, int32_t x, int32_t y) {
    // Gives two results: the returned shape of the cliff, with 0 for none, and the strip number
    // left in piece_work. Walls count with their base height here, both for the tile and for its
    // neighbours.
    const int32_t h = effective_height(*this, tile);
    const int32_t s2 = effective_height(*this, neighbour(tile, y, view_side_dir_2));
    const int32_t s1 = effective_height(*this, neighbour(tile, y, view_side_dir_1));
    const int32_t f = effective_height(*this, neighbour(tile, y, view_front_dir));
    // From height 100 a neighbour at 79 is a drop and one at 80 is not. A neighbour at 136 or
    // higher never counts, however much lower it is.
    auto drops = [h](int32_t s) { return s + kCliffDrop < h && s < kCliffHeight; };
    int32_t piece;
    if (drops(s1) && drops(s2)) {
        piece = drops(f) ? 5 : 3;
    } else if (drops(s2)) {
        piece = 1;
    } else if (drops(s1)) {
        piece = 2;
    } else if (s1 >= kCliffHeight && s2 >= kCliffHeight) {
        piece = 4;
    } else {
        // Reached when neither side drops and they are not both at 136 or above; the front
        // neighbour alone then decides, with no upper limit on its height.
        piece = f + kCliffDrop < h ? 5 : 0;
    }
    // The phase runs along the cliff so that the strips of neighbours follow on.
    int32_t phase;
    // Repeats every 32 tiles along the edge and runs the other way when seen from the opposite
    // side. At rotation 0 shape 1 follows x, so x 5 gives 27, while the other shapes follow y.
    switch (view_rotation) {
        case 0:
            phase = piece == 1 ? 32 - (x & 31) : 32 - (y & 31);
            break;
        case 2:
            phase = (y & 31) + 1;
            break;
        case 4:
            phase = piece == 1 ? (x & 31) + 1 : (y & 31) + 1;
            break;
        default:
            phase = 32 - (y & 31);
            break;
    }
    // The phases run from 1 to 32 but there are 31 strips, so 32 uses strip 1 again.
    piece_work = phase > 31 ? 1 : phase;
    return piece;
}

int32_t WorldMap::wall_piece(int32_t x) {
    const int32_t r = view_rotation;
    // These come from the work members, not from arguments, so the function is valid only for the
    // tile being visited, and x must belong to that same tile.
    const int32_t y = work_y, tile = work_tile;
    if (wall_pair_along(tile, y, 2)) {
        // The pattern repeats every 16 tiles. Views 0 and 4 use pieces 2 to 17 in opposite orders,
        // views 2 and 6 use 18 to 32 and then 1. At rotation 0, x 20 gives 17 - 4 = 13.
        const int32_t v = x & 15;
        switch (r) {
            case 0:
                piece_work = v == 15 ? 2 : 17 - v;
                break;
            case 2:
                piece_work = v == 0 ? 1 : v + 17;
                break;
            case 4:
                piece_work = v == 0 ? 2 : v + 2;
                break;
            case 6:
                piece_work = v == 15 ? 1 : 32 - v;
                break;
            default:
                piece_work = 0;
                break;
        }
    } else if (wall_pair_along(tile, y, 0)) {
        // Same two sets for a wall along the other axis, but with the views exchanged: rotation 0
        // now uses the pieces 18 to 32 and 1, rotation 2 those from 2 to 17.
        const int32_t v = y & 15;
        switch (r) {
            case 0:
                piece_work = v == 15 ? 1 : 32 - v;
                break;
            case 2:
                piece_work = v == 15 ? 2 : 17 - v;
                break;
            case 4:
                piece_work = v == 0 ? 1 : v + 17;
                break;
            case 6:
                piece_work = v == 0 ? 2 : v + 2;
                break;
            default:
                piece_work = 0;
                break;
        }
    } else if (wall_toward_view(tile, y, 2)) {
        // A wall tile without a pair on either axis does not follow the repeating pattern; it gets
        // a fixed piece according to where a wall continues toward the view.
        piece_work = 48;
    } else if (wall_toward_view(tile, y, 4)) {
        piece_work = 63;
    } else {
        piece_work = 33;
    }
    return piece_work;
}

bool WorldMap::water_has_lower_neighbour(int32_t tile, int32_t x, int32_t y) const {
    for (int32_t d = 0; d < 8; ++d) {
        if (!map_rows.is_tile_in_play_area(x + DIR_OFFSETS[d].dx, y + DIR_OFFSETS[d].dy)) continue;
        // Strictly lower, so water on level ground shows no fall. Neighbours outside the play area
        // are skipped before their height is read.
        if (height_layer[size_t(neighbour(tile, y, d))] < height_layer[size_t(tile)]) return true;
    }
    return false;
}

void WorldMap::water_foam_mask(int32_t tile, int32_t x, int32_t y) {
    // The river edge bits of a network game stay as the map file holds them.
    if (net_session.net_mode == NET_MODE_NETWORK) return;
    const int32_t h = height_layer[size_t(tile)];
    std::array<int32_t, 8> around{};
    int32_t low = h, high = h;
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t n = neighbour(tile, y, d);
        const bool water =
            map_rows.is_tile_in_play_area(x + DIR_OFFSETS[d].dx, y + DIR_OFFSETS[d].dy) &&
            (logic_layer[size_t(n)] & LOGIC_WATER);
        // Land and tiles outside the play area count as level with this one, so that just water
        // can make a slope.
        around[size_t(d)] = water ? height_layer[size_t(n)] : h;
        low = std::min(low, around[size_t(d)]);
        high = std::max(high, around[size_t(d)]);
    }
    uint8_t& kinds = logic2_layer[size_t(tile)];
    // Keeps the bits 0x38 and drops the rest, which are worked out again below; without this,
    // marks from another view rotation would pile up.
    kinds &= 0x38;
    if (low >= h) {
        // With no lower water beside, a rise of up to 16 sets 0x80 and a steeper one 0x40: for
        // height 40, a neighbour at 56 gives 0x80 and one at 57 gives 0x40.
        if (high > h) kinds |= high <= h + 16 ? 0x80 : 0x40;
        return;
    }
    // Of the lower neighbours, only those in the two side directions of the current view leave a
    // mark, so the result has to be renewed when the view turns.
    const bool a = around[size_t(view_side_dir_1)] < h, b = around[size_t(view_side_dir_2)] < h;
    if (a && b) {
        kinds |= 0x01;
    } else if (a) {
        kinds |= 0x04;
    } else if (b) {
        kinds |= 0x02;
    }
}

void WorldMap::water_bank_check(int32_t tile, int32_t x, int32_t y) {
    // Tiles that already have a ground-kind bit keep it; the mark below replaces the whole byte,
    // which is harmless only because it is 0.
    if (logic2_layer[size_t(tile)] != 0) return;
    for (int32_t d = 0; d < 8; ++d) {
        if (!map_rows.is_tile_in_play_area(x + DIR_OFFSETS[d].dx, y + DIR_OFFSETS[d].dy)) continue;
        const size_t n = size_t(neighbour(tile, y, d));
        if ((logic_layer[n] & LOGIC_WATER) &&
            (logic2_layer[n] & (LOGIC2_EMITTER | LOGIC2_FERTILE_2)) &&
            height_layer[n] >= height_layer[size_t(tile)]) {
            // river() draws this mark as a bank turned toward the highest water beside. One
            // suitable neighbour at the same height or above is enough, so the search ends here.
            logic2_layer[size_t(tile)] = LOGIC2_FERTILE_3;
            return;
        }
    }
}

bool WorldMap::front_neighbour_much_lower(int32_t tile, int32_t y) const {
    const size_t away = size_t(neighbour(tile, y, (view_front_dir + 4) % 8));
    // The difference must exceed 20: for a tile at 60, a neighbour at 39 counts and one at 40 does
    // not. The heights are taken as stored, without the allowance for walls made in
    // effective_height().
    return height_layer[away] + kCliffDrop < height_layer[size_t(tile)];
}
