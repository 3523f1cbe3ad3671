// The economic grid: the map summed up in 80 by 80 cells of 5 by 5 tiles, and the short walks over
// it that find the ground for a lord's farms, gatherers and the buildings of his built-in scheme.
#include <algorithm>
#include <array>
#include <span>

#include "ai/castle_builder.h"
#include "ai/lord_economy.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// Ground no building stands on: the sea, off the map, rivers and fords.
constexpr uint32_t kClosedGround = LOGIC_SEA | LOGIC_OFF_MAP | LOGIC_WATER | LOGIC_FORD;
constexpr uint32_t kBuiltGround = LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK;
// The monthly pass looks only at tiles that carry something that comes and goes.
constexpr uint32_t kChangingGround =
    LOGIC_SMALL_VEG | LOGIC_WALL | LOGIC_STRUCTURE_BLOCK | LOGIC_VEG | LOGIC_STRUCTURE;
// The rich mask is the fertile mask without its lowest bit, so a tile counted as rich is also
// counted as fertile.
constexpr uint8_t kFertileGround = 0x91, kRichGround = 0x90;
// The trees field of a cell is a score, not a count: two cuttable trees make 6.
constexpr int32_t kTreeScore = 3;
constexpr int32_t kMinHeightStart = 250;
// A cell turns steep only when its spread exceeds this: heights 20 to 32 still pass, 20 to 33 do
// not.
constexpr int32_t kSteepRise = 12;
// The start cell has distance 1, so cells up to distance 40 are expanded and the farthest
// neighbour looked at lies 40 steps from the start.
constexpr int32_t kWalkLimit = 40;
// Both marks lose one at each light refresh, so they outlive the built count, which that refresh
// starts again from zero.
constexpr int32_t kWoodcutterMark = 4, kBuiltMark = 10;
constexpr int32_t kRetryWait = 5;
constexpr int32_t kRowsNeeded = 20;  // free structure rows a placement wants
constexpr int32_t kNoFacing = 15;
constexpr int32_t kLastRegion = 9999;

constexpr int32_t kKindWoodcutter = 51, kKindQuarry = 56, kKindOxenBase = 55;
constexpr int32_t kKindIronMine = 90, kKindPitchDigger = 91;

// The five kinds the survey counts, in the order of the player's site counts and waits.
enum SiteKind { SITE_WOODCUTTER, SITE_FARM, SITE_QUARRY, SITE_IRON_MINE, SITE_PITCH_DIGGER };

// The unit depends on the table: grid cells for the walk directions and kOxenCycle, tiles for
// kPlacementCycle and kOxenBesideQuarry.
struct Offset {
    int32_t dx, dy;
};
constexpr std::array<Offset, 4> kFourWays = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
// The order settles ties: of two equally near cells, the one reached by the earlier direction is
// found first.
constexpr std::array<Offset, 8> kEightWays = {
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

// Where successive farms and quarries go within their cell, so that neighbours do not pile up.
constexpr std::array<Offset, 31> kPlacementCycle = {
    {{0, 0},   {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0},
     {-1, -1}, {0, -2}, {2, -2}, {2, 0}, {2, 2}, {0, 2}, {-2, 2}, {-2, 0},
     {-2, -2}, {0, -3}, {3, -3}, {3, 0}, {3, 3}, {0, 3}, {-3, 3}, {-3, 0},
     {-3, -3}, {0, -4}, {4, -4}, {4, 0}, {4, 4}, {0, 4}, {-4, 4}}};
// Steps of two cells around the quarry, which shift the start of the search for an oxen base
// rather than the building itself.
constexpr std::array<Offset, 9> kOxenCycle = {
    {{0, 0}, {0, -2}, {2, -2}, {2, 0}, {2, 2}, {0, 2}, {-2, 2}, {-2, 0}, {-2, -2}}};
constexpr std::array<Offset, 4> kOxenBesideQuarry = {{{1, 1}, {3, 1}, {1, 3}, {3, 3}}};

bool on_grid(int32_t cx, int32_t cy) {
    return cx >= 0 && cx < kGridSide && cy >= 0 && cy < kGridSide;
}

// Tiles outside the main region, less those with small plants. With 6 outside and 2 plants the
// result is 4, which passes a test for at most 4 but fails one for exactly 0.
int32_t blocked_count(const AiGrid& c) {
    return c.off_region - c.small_veg_tiles;
}
// A cell without any open tile keeps its starting values and yields 0 - 250 = -250. That would
// pass a test such as range < 12, so the callers also ask for iron, stone or other resource tiles.
int32_t height_range(const AiGrid& c) {
    return c.max_height - c.min_height;
}

// Open ground with nothing on it that a new building must clear away first.
bool is_clear(const AiGrid& c) {
    // Iron, pitch, marsh and small plants are not tested here, so a cell holding them still counts
    // as clear.
    return c.off_region == 0 && !c.steep && c.built == 0 && !c.edge && c.built_mark == 0 &&
           c.trees == 0 && c.stone_tiles == 0;
}

bool is_cuttable_tree(int32_t tile) {
    // Row 0 means no plant, and the range test must come before the table is indexed.
    const int32_t row = world_map.veg_layer[size_t(tile)];
    if (row <= 0 || row >= kVegRows) return false;
    const Veg& v = veg_table.rows[size_t(row)];
    return v.type >= 1 && v.type <= 4 && v.state == 2 && v.stage < 4 &&
           veg_table.tree_has_loads(row, v.serial);
}

// Counts stop at 255 instead of wrapping round to a small number, which would make a full cell
// look empty.
void add(uint8_t& count, int32_t n = 1) {
    count = uint8_t(std::min(255, count + n));
}

// Adds to the cell and to the grand total together, so a pass has to zero both before it starts or
// trees are counted twice.
void count_tree(AiGrid& c, int32_t tile) {
    if (!is_cuttable_tree(tile)) return;
    add(c.trees, kTreeScore);
    castle_block().tree_score_total += kTreeScore;
}

// What the full pass counts of one tile.
void count_tile(AiGrid& c, int32_t tile) {
    const WorldMap& w = world_map;
    const uint32_t logic = w.logic_layer[size_t(tile)];
    // The region is counted before closed ground returns, so water outside the main region still
    // makes its cell less passable.
    if (w.region_layer[size_t(tile)] != castle_block().main_region) add(c.off_region);
    if (logic & kClosedGround) return;
    const uint8_t h = w.base_height_layer[size_t(tile)];
    c.min_height = std::min(c.min_height, h);
    c.max_height = std::max(c.max_height, h);
    // The spread can only grow as more tiles come in, so testing the running values gives the same
    // answer as testing once at the end.
    if (c.max_height > c.min_height + kSteepRise) c.steep = 1;
    // A tile with vegetation ends here, so it adds nothing to the fertile or rich counts even when
    // the tree is not cuttable.
    if (logic & LOGIC_VEG) return count_tree(c, tile);
    // The first match wins, so each tile goes into at most one of these counts: a stone tile with
    // a wall on it counts as stone only.
    if (logic & LOGIC_STONE)
        add(c.stone_tiles);
    else if (logic & LOGIC_IRON)
        add(c.iron_tiles);
    else if (logic & LOGIC_PITCH_GROUND)
        add(c.pitch_tiles);
    else if (logic & LOGIC_DARK_GROUND)
        add(c.marsh_tiles);
    else if (logic & (kBuiltGround | LOGIC_WALL))
        add(c.built);
    else if (logic & LOGIC_SMALL_VEG)
        add(c.small_veg_tiles);
    // Fertility is counted apart from the chain above, so a built-on tile can still be fertile.
    const uint8_t ground = w.logic2_layer[size_t(tile)];
    if (ground & kFertileGround) add(c.fertile_tiles);
    if (ground & kRichGround) add(c.rich_tiles);
}

// What the monthly pass counts of one tile: what stands on it and its trees.
void recount_tile(AiGrid& c, int32_t tile) {
    const WorldMap& w = world_map;
    const uint32_t logic = w.logic_layer[size_t(tile)];
    if (logic & LOGIC_SMALL_VEG) add(c.small_veg_tiles);
    if (logic & LOGIC_VEG) return count_tree(c, tile);
    const int32_t row = w.structure_layer[size_t(tile)];
    if (row != 0 && structure_table.is_row(row)) {
        add(c.built);
        // One owner is kept per cell, and the last tile visited that has a building or wall
        // decides it.
        c.owner = uint8_t(structure_table[row].owner);
    } else if (logic & LOGIC_WALL) {
        add(c.built);
        // The low three bits hold the owner counted from 0. Adding one gives 1 to 8 and leaves 0
        // to mean that nobody owns the cell: stored 2 becomes player 3.
        c.owner = uint8_t((w.owner_layer[size_t(tile)] & 7) + 1);
    }
}

template <typename F>
void for_each_map_tile(F&& f) {
    // Each row has its own first x and length, so only tiles that exist on the map are visited, by
    // rising y and then rising x.
    for (int32_t y = 0; y < kMapRows; ++y) {
        const int32_t first = row_first_x(y);
        for (int32_t x = first; x < first + row_length(y); ++x)
            f(x, y, map_rows.tile_index(x, y));
    }
}

// What a walk does with a neighbour it reaches for the first time.
enum class Reach { pass, queue, stop, queue_none_after };

// The one breadth-first walk over the grid: from (cx, cy), over the given neighbours, taking
// cells until the queue is empty, a cell beyond `limit` is taken (0: no limit), or `reach`
// stops it. `reach` (cell x, cell y, distance of the cell it was reached from) says what becomes
// of each newly reached neighbour; with queue_none_after the neighbour is not queued and the rest
// of the current cell's neighbours are passed over.
template <size_t N, typename F>
void walk(AiCastleBuilder& b, int32_t cx, int32_t cy, const std::array<Offset, N>& ways,
          int32_t limit, F&& reach) {
    AiCastleBlock& block = castle_block();
    // Cells carry the stamp of the last walk that reached them. A fresh stamp therefore makes the
    // whole grid unvisited without clearing it.
    const int32_t stamp = ++block.walk_stamp;
    b.walk_head = b.walk_tail = 0;
    // The cell is packed into one number, at most 79 * 80 + 79 = 6399, which fits 16 bits. The
    // ring cannot overflow, because the stamp lets each cell be pushed only once per walk.
    auto push = [&](int32_t x, int32_t y, int32_t d) {
        grid_cell(x, y).distance = uint8_t(std::min(d, 255));
        b.walk_queue[size_t(b.walk_tail)] = int16_t(x * kGridSide + y);
        b.walk_tail = (b.walk_tail + 1) % kGridCells;
    };
    // The start cell is stamped and queued without being shown to `reach`, so a caller that wants
    // it considered must test it first. It must lie on the grid, since nothing here checks that.
    grid_cell(cx, cy).visit_stamp = stamp;
    push(cx, cy, 1);
    int32_t queued = 1;
    while (queued > 0) {
        const int32_t cell = b.walk_queue[size_t(b.walk_head)];
        b.walk_head = (b.walk_head + 1) % kGridCells;
        --queued;
        const int32_t x = cell / kGridSide, y = cell % kGridSide;
        const int32_t d = grid_cell(x, y).distance;
        b.walk_distance = d;
        // Distances come off the queue in rising order, so once one cell is too far, all those
        // behind it are too.
        if (limit > 0 && d > limit) return;
        for (const Offset& o : ways) {
            const int32_t nx = x + o.dx, ny = y + o.dy;
            if (!on_grid(nx, ny)) continue;
            AiGrid& n = grid_cell(nx, ny);
            if (n.visit_stamp == stamp) continue;
            // Stamped before the verdict, so a neighbour that is passed over is not judged again
            // from another side.
            n.visit_stamp = stamp;
            const Reach r = reach(nx, ny, d);
            if (r == Reach::stop) return;
            // This leaves only the loop over the neighbours; cells already queued are still taken
            // and expanded.
            if (r == Reach::queue_none_after) break;
            if (r == Reach::queue) {
                push(nx, ny, d + 1);
                ++queued;
            }
        }
    }
}

// The home cell comes from key structure slot 8. A missing structure or a place off the grid gives
// -1, which every caller tests before walking, as walk needs a valid start.
GridCell home_cell(int32_t player) {
    const KeyStructureSlot& home = players[player].key_structures[8];
    const int32_t cx = home.x / kGridCellTiles, cy = home.y / kGridCellTiles;
    if (home.structure <= 0 || !on_grid(cx, cy)) return {-1, -1};
    return {cx, cy};
}

bool can_build(int32_t player, int32_t kind) {
    return players.can_afford(kind, player, 0) && structure_table.free_rows >= kRowsNeeded;
}

// Places a building of the kind with the side its kind has; the new structure's row, or 0 when
// the site refused it.
int32_t place_kind(int32_t player, int32_t x, int32_t y, int32_t kind, int32_t facing) {
    WorldMap& w = world_map;
    // The flag must be cleared first, or a refusal left from an earlier placement would be taken
    // for this one.
    w.site_refused = 0;
    w.place_structure(player, x, y, kind, footprint_size_of_build_kind(kind), facing);
    if (w.site_refused || !map_rows.is_tile_in_play_area(x, y)) return 0;
    // The row is read back from the tile that was asked for; the bounds test above keeps that
    // lookup on the map.
    return w.structure_layer[size_t(map_rows.tile_index(x, y))];
}

// Returned by reference so that callers can set it. Only a value above 0 holds searches back; the
// survey leaves -1 for a kind with no sites and 0 for one with some.
int16_t& site_wait(int32_t player, SiteKind kind) {
    return players[player].ai_site_waits[size_t(kind)];
}
int16_t site_count(int32_t player, SiteKind kind) {
    return players[player].ai_site_counts[size_t(kind)];
}

// A countdown after a failed search: while it runs, searches of the kind find nothing.
bool waiting(int32_t player, SiteKind kind) {
    // Asking uses up one step, so call this once per search. A wait of 5 turns away five calls and
    // lets the sixth search.
    int16_t& wait = site_wait(player, kind);
    if (wait <= 0) return false;
    --wait;
    return true;
}

}  // namespace

void AiCastleBuilder::clear_grid() {
    ai_saved_state.castle_grid = {};
}

void AiCastleBuilder::find_main_region() {
    std::array<int32_t, kLastRegion + 1> tiles{};
    for (const int16_t region : world_map.region_layer)
        if (region >= 1 && region <= kLastRegion) ++tiles[size_t(region)];
    // Region 0 is never counted and so stays at zero tiles: a result of 0 means no region was
    // found. On a tie the lower number wins.
    int32_t best = 0;
    for (int32_t r = 1; r <= kLastRegion; ++r)
        if (tiles[size_t(r)] > tiles[size_t(best)]) best = r;
    castle_block().main_region = best;
}

void AiCastleBuilder::refresh_grid(int32_t full) {
    // In single mode the grid is left untouched by both kinds of refresh.
    if (net_session.net_mode == NET_MODE_SINGLE) return;
    AiCastleBlock& block = castle_block();
    if (full) {
        clear_grid();
        // Every cell starts as edge and loses that only when a map tile falls in it, so cells
        // wholly off the map stay closed as starting points for searches.
        for (AiGrid& c : ai_saved_state.castle_grid) {
            c.min_height = kMinHeightStart;
            c.edge = 1;
        }
        // This has to run before the tiles are counted, because count_tile compares each tile with
        // the main region.
        find_main_region();
        block.tree_score_total = 0;
        if (block.main_region <= 0) return;
        for_each_map_tile([](int32_t x, int32_t y, int32_t tile) {
            const int32_t cx = x / kGridCellTiles, cy = y / kGridCellTiles;
            AiGrid& c = grid_cell(cx, cy);
            // The outermost ring of cells, 0 and 79 on either axis, remains edge even where it
            // holds map tiles.
            if (cx >= 1 && cx <= kGridSide - 2 && cy >= 1 && cy <= kGridSide - 2) c.edge = 0;
            count_tile(c, tile);
        });
        return;
    }
    // The light refresh renews only what can change and ages the marks. Region, height and
    // resource counts stay as the last full refresh left them. The built counts that searches add
    // as reservations are dropped here and replaced by what really stands.
    for (AiGrid& c : ai_saved_state.castle_grid) {
        c.trees = c.small_veg_tiles = c.built = c.owner = 0;
        if (c.woodcutter_mark > 0) --c.woodcutter_mark;
        if (c.built_mark > 0) --c.built_mark;
    }
    block.tree_score_total = 0;
    for_each_map_tile([](int32_t x, int32_t y, int32_t tile) {
        if (!(world_map.logic_layer[size_t(tile)] & kChangingGround)) return;
        recount_tile(grid_cell(x / kGridCellTiles, y / kGridCellTiles), tile);
    });
}

void AiCastleBuilder::survey_keep_area(int32_t player) {
    PlayerRecord& r = players[player];
    // Start as if no kind had a site; the kinds found below get their wait set to 0 at the end.
    r.ai_site_waits.fill(-1);
    r.ai_site_counts.fill(0);
    const GridCell home = home_cell(player);
    if (home.x < 0) return;
    walk(*this, home.x, home.y, kFourWays, kWalkLimit, [&](int32_t x, int32_t y, int32_t) {
        const AiGrid& c = grid_cell(x, y);
        const int32_t u = blocked_count(c), range = height_range(c);
        // With 16 or more of its 25 tiles blocked, a cell is neither counted nor walked through,
        // so ground behind it is reached only by a way round.
        if (u >= 16) return Reach::pass;
        auto count = [&](SiteKind k) { ++r.ai_site_counts[size_t(k)]; };
        // The first kind that matches claims the cell even if its height test then fails: an iron
        // cell with a range of 15 counts for nothing, though it may also have trees.
        if (c.pitch_tiles >= 3 && c.marsh_tiles >= 10 && u == 0) {
            if (range < 12) count(SITE_PITCH_DIGGER);
        } else if (c.iron_tiles >= 7 && u <= 4) {
            if (range < 12) count(SITE_IRON_MINE);
        } else if (c.stone_tiles >= 8 && u == 0) {
            if (range < 40) count(SITE_QUARRY);
        } else if (c.trees >= 1 && u <= 5) {
            // A farm site needs all 25 tiles fertile and at least 14 of them rich.
            if (range < 12) count(SITE_WOODCUTTER);
        } else if (c.fertile_tiles > 24 && c.rich_tiles > 13 && u == 0 && range < 12) {
            count(SITE_FARM);
        }
        return Reach::queue;
    });
    for (size_t k = 0; k < r.ai_site_counts.size(); ++k)
        if (r.ai_site_counts[k] > 0) r.ai_site_waits[k] = 0;
}

int32_t AiCastleBuilder::find_woodcutter_cell(int32_t player) {
    result = {-1, -1};
    if (waiting(player, SITE_WOODCUTTER)) return 0;
    const GridCell home = home_cell(player);
    if (home.x < 0) return 0;
    // All candidates compete on score rather than the nearest winning. A cell scoring -100 or less
    // is not chosen, even when it is the only one.
    int32_t best = -100, found = 0, found_far = 0, found_farthest = 0;
    walk(*this, home.x, home.y, kFourWays, kWalkLimit, [&](int32_t x, int32_t y, int32_t d) {
        const AiGrid& c = grid_cell(x, y);
        if (c.off_region >= 16 || c.built_mark) return Reach::pass;
        if (c.off_region >= 6 || c.trees == 0) return Reach::queue;
        // Trees pull and distance pushes: a tree score of 12 at distance 10 gives 60 - 30 = 30.
        int32_t score = 5 * c.trees - 3 * d;
        // A recently used cell is made worse either way: 30 drops to 15, while -15 becomes -30,
        // since halving a negative score would improve it.
        if (c.woodcutter_mark) score = score > 0 ? score / 2 : score * 2;
        if (score > best) {
            best = score;
            result = {x, y};
        }
        // The cell has already been scored, so the one that trips a limit still competes. The
        // limits are the eleventh candidate, the sixth beyond distance 20 or the first beyond 30.
        ++found;
        found_far += d > 20 ? 1 : 0;
        found_farthest += d > 30 ? 1 : 0;
        // Enough choice, or choice only far away: no more is looked for beyond here.
        if (found > 10 || found_far > 5 || found_farthest > 0) return Reach::queue_none_after;
        return Reach::queue;
    });
    if (result.x < 0) {
        site_wait(player, SITE_WOODCUTTER) = kRetryWait;
        return 0;
    }
    return 1;
}

int32_t AiCastleBuilder::place_woodcutter(int32_t player) {
    if (!can_build(player, kKindWoodcutter) || !find_woodcutter_cell(player)) return 0;
    // Marked before find_free_cell overwrites result: the mark belongs to the cell with the trees,
    // while the building goes to a clear cell near it.
    grid_cell(result.x, result.y).woodcutter_mark = kWoodcutterMark;
    if (!find_free_cell(result.x, result.y)) return 0;
    // The cell is reserved before placing, so a refused site is skipped by later searches until
    // the next refresh recounts it.
    add(grid_cell(result.x, result.y).built);
    return place_kind(player, result.x * kGridCellTiles, result.y * kGridCellTiles, kKindWoodcutter,
                      kNoFacing) != 0;
}

int32_t AiCastleBuilder::place_economy_building(int32_t player, int32_t structure_type) {
    // The price is looked up by build kind, whereas place_farm takes the structure type and does
    // its own conversion.
    if (!players.can_afford(structure_type_to_build_kind(structure_type), player, 0)) return 0;
    return place_farm(player, structure_type);
}

int32_t AiCastleBuilder::place_farm(int32_t player, int32_t structure_type) {
    if (structure_table.free_rows < kRowsNeeded) return 0;
    // The farms' own ticks counted them earlier in this tick.
    if (players[player].ai_farms >= site_count(player, SITE_FARM)) return 0;
    if (waiting(player, SITE_FARM)) return 0;
    // The four types from STRUCT_WHEATFARM on map to kinds 70 to 73, so STRUCT_WHEATFARM + 2 gives
    // 72; any other value is used as it is.
    const int32_t kind =
        structure_type >= STRUCT_WHEATFARM && structure_type <= STRUCT_WHEATFARM + 3
            ? 70 + structure_type - STRUCT_WHEATFARM
            : structure_type;
    const GridCell home = home_cell(player);
    if (home.x < 0) return 0;
    int32_t placed = 0;
    walk(*this, home.x, home.y, kFourWays, kWalkLimit, [&](int32_t x, int32_t y, int32_t) {
        AiGrid& c = grid_cell(x, y);
        if (c.off_region > 16) return Reach::pass;
        if (c.off_region != 0 || c.built || c.trees || c.built_mark || c.fertile_tiles < 25 ||
            c.rich_tiles < 14)
            return Reach::queue;
        ++castle_block().farm_placements;
        // The index is not wrapped here, so placement_cycle must stay within 0 to 30. Entry 4
        // moves a farm in cell (10, 12) from tile (50, 60) to (51, 61).
        const Offset o = kPlacementCycle[size_t(castle_block().placement_cycle)];
        if (!place_kind(player, x * kGridCellTiles + o.dx, y * kGridCellTiles + o.dy, kind,
                        kNoFacing))
            return Reach::queue;
        c.built = 1;
        placed = 1;
        return Reach::stop;
    });
    if (!placed) site_wait(player, SITE_FARM) = kRetryWait;
    return placed;
}

int32_t AiCastleBuilder::find_resource_cell(int32_t player, int32_t kind) {
    result = {-1, -1};
    // What their own ticks counted earlier in this tick.
    static constexpr int32_t PlayerRecord::*kCounts[] = {
        nullptr, nullptr, &PlayerRecord::ai_quarries, &PlayerRecord::ai_iron_mines,
        &PlayerRecord::ai_pitch_diggers};
    // The guard keeps the two null entries of kCounts, for woodcutters and farms, from being used.
    if (kind < SITE_QUARRY || kind > SITE_PITCH_DIGGER) return 0;
    const SiteKind site = SiteKind(kind);
    if (players[player].*kCounts[kind] >= site_count(player, site)) return 0;
    if (waiting(player, site)) return 0;
    const GridCell home = home_cell(player);
    if (home.x < 0) return 0;
    walk(*this, home.x, home.y, kFourWays, kWalkLimit, [&](int32_t x, int32_t y, int32_t) {
        const AiGrid& c = grid_cell(x, y);
        const int32_t u = blocked_count(c), range = height_range(c);
        if (u >= 16) return Reach::pass;
        // Iron mines accept up to four blocked tiles and the other kinds none. Ground owned by
        // another team is left alone.
        const bool open = u <= 4 && (u == 0 || site == SITE_IRON_MINE) && c.built == 0 &&
                          c.built_mark == 0 && (c.owner == 0 || players.same_team(c.owner, player));
        bool fits = false;
        if (site == SITE_PITCH_DIGGER)
            fits = c.pitch_tiles > 2 && c.marsh_tiles > 9 && range < 12;
        else if (site == SITE_QUARRY)
            fits = c.stone_tiles > 7 && range < 40;
        else
            fits = c.iron_tiles > 6 && range < 12;
        if (!open || !fits) return Reach::queue;
        // Cells come in order of distance, so the first fit is also the nearest.
        result = {x, y};
        return Reach::stop;
    });
    if (result.x < 0) {
        site_wait(player, site) = kRetryWait;
        return 0;
    }
    // Reserved at once, so if the placement is then refused the next search moves on to another
    // cell.
    add(grid_cell(result.x, result.y).built);
    return 1;
}

int32_t AiCastleBuilder::place_quarry(int32_t player) {
    if (!can_build(player, kKindQuarry) || !find_resource_cell(player, SITE_QUARRY)) return 0;
    // Copied because find_free_cell below overwrites result.
    const int32_t cx = result.x, cy = result.y;
    // Only the first nine entries are used, so a quarry shifts by at most one tile each way.
    const Offset o = kPlacementCycle[size_t(castle_block().placement_cycle % 9)];
    const int32_t quarry = place_kind(player, cx * kGridCellTiles + o.dx,
                                      cy * kGridCellTiles + o.dy, kKindQuarry, kNoFacing);
    if (!quarry) return 0;
    // The quarry already stands, so lack of room for an oxen base still counts as success.
    if (!find_free_cell(cx, cy)) return 1;
    // The four spots in the free cell are tried in turn until one is accepted; at most one base is
    // built and linked.
    for (const Offset& b : kOxenBesideQuarry) {
        const int32_t base = place_kind(player, result.x * kGridCellTiles + b.dx,
                                        result.y * kGridCellTiles + b.dy, kKindOxenBase, kNoFacing);
        if (base == 0) continue;
        link_oxen_base(quarry, base);
        break;
    }
    return 1;
}

int32_t AiCastleBuilder::place_oxen_base(int32_t player) {
    if (!can_build(player, kKindOxenBase)) return 0;
    const int32_t quarry = players[player].ai_oxen_quarry;
    // The row must be live and still a quarry before its position is used.
    if (!structure_table.is_live(quarry) || structure_table[quarry].type != STRUCT_QUARRY) return 0;
    const Structure& q = structure_table[quarry];
    // These offsets are whole cells: a quarry in cell (10, 12) with entry 3 starts the search at
    // (12, 12). If that start is off the grid or on the edge, the call fails.
    const Offset o = kOxenCycle[size_t(castle_block().placement_cycle % 9)];
    if (!find_free_cell(q.tile_x / kGridCellTiles + o.dx, q.tile_y / kGridCellTiles + o.dy))
        return 0;
    add(grid_cell(result.x, result.y).built);
    const int32_t base = place_kind(player, result.x * kGridCellTiles, result.y * kGridCellTiles,
                                    kKindOxenBase, kNoFacing);
    link_oxen_base(quarry, base);
    return base != 0;
}

int32_t AiCastleBuilder::place_iron_mine(int32_t player) {
    if (!can_build(player, kKindIronMine) || !find_resource_cell(player, SITE_IRON_MINE)) return 0;
    // The building goes on the first tile of the cell with no shift, so cell (10, 12) gives tile
    // (50, 60).
    return place_kind(player, result.x * kGridCellTiles, result.y * kGridCellTiles, kKindIronMine,
                      kNoFacing) != 0;
}

int32_t AiCastleBuilder::place_pitch_digger(int32_t player) {
    if (!can_build(player, kKindPitchDigger) || !find_resource_cell(player, SITE_PITCH_DIGGER))
        return 0;
    return place_kind(player, result.x * kGridCellTiles, result.y * kGridCellTiles,
                      kKindPitchDigger, kNoFacing) != 0;
}

int32_t AiCastleBuilder::find_free_cell(int32_t cx, int32_t cy) {
    result = {-1, -1};
    if (!on_grid(cx, cy) || grid_cell(cx, cy).edge) return 0;
    // No distance limit applies, so the search ends only with a clear cell or when no reachable
    // ground is left. The start cell itself is not tested.
    walk(*this, cx, cy, kEightWays, 0, [&](int32_t x, int32_t y, int32_t) {
        const AiGrid& c = grid_cell(x, y);
        if (c.off_region >= 15) return Reach::pass;
        if (!is_clear(c)) return Reach::queue;
        result = {x, y};
        return Reach::stop;
    });
    return result.x >= 0 ? 1 : 0;
}

int32_t AiCastleBuilder::find_free_block(int32_t cx, int32_t cy) {
    result = {-1, -1};
    if (!on_grid(cx, cy) || grid_cell(cx, cy).edge) return 0;
    auto block_free = [](int32_t x, int32_t y) {
        // The middle cell need only lie wholly in the main region; the eight around it must be on
        // the grid and clear.
        if (grid_cell(x, y).off_region != 0) return false;
        for (const Offset& o : kEightWays) {
            const int32_t nx = x + o.dx, ny = y + o.dy;
            if (!on_grid(nx, ny) || !is_clear(grid_cell(nx, ny))) return false;
        }
        return true;
    };
    // The start cell is taken first, like every cell the walk queues.
    if (block_free(cx, cy)) {
        // The result is the low corner of the 3 by 3 block, not its middle: middle (10, 12) gives
        // (9, 11). The corner is on the grid because block_free checked it.
        result = {cx - 1, cy - 1};
        return 1;
    }
    walk(*this, cx, cy, kEightWays, 0, [&](int32_t x, int32_t y, int32_t) {
        if (grid_cell(x, y).off_region >= 15) return Reach::pass;
        if (!block_free(x, y)) return Reach::queue;
        result = {x - 1, y - 1};
        return Reach::stop;
    });
    return result.x >= 0 ? 1 : 0;
}

int32_t AiCastleBuilder::find_cell_near_engineers_guild(int32_t player) {
    const int32_t guild = players[player].key_structures[9].structure;
    if (!structure_table.is_live(guild) || structure_table[guild].type != STRUCT_ENGINEERS_GUILD)
        return 0;
    const Structure& g = structure_table[guild];
    if (!find_free_cell(g.tile_x / kGridCellTiles, g.tile_y / kGridCellTiles)) return 0;
    // Reserved so that the next search does not return the same cell before something is built
    // there.
    add(grid_cell(result.x, result.y).built);
    return 1;
}

void AiCastleBuilder::mark_grid_cell_built(int32_t x, int32_t y) {
    const int32_t cx = x / kGridCellTiles, cy = y / kGridCellTiles;
    // The tile's sign is tested as well, because division rounds toward zero: x = -3 would
    // otherwise mark cell 0. A repeated call sets the mark back to 10 rather than adding to it.
    if (x >= 0 && y >= 0 && on_grid(cx, cy)) grid_cell(cx, cy).built_mark = kBuiltMark;
}

void AiCastleBuilder::count_grid_cell_use(int32_t x, int32_t y) {
    const int32_t cx = x / kGridCellTiles, cy = y / kGridCellTiles;
    if (net_session.net_mode == NET_MODE_SINGLE || x < 0 || y < 0 || !on_grid(cx, cy)) return;
    // Unlike the mark, this count lasts only until the next refresh, which counts the cell anew.
    add(grid_cell(cx, cy).built);
}
