/*
 * Divides the world into a 40 x 40 grid of sectors, counts what the tiles of each hold, and
 * answers the coarse route and siege questions asked of that grid. Data flows one way: the slices
 * are recounted, age_sector_counts turns the counts into spread threat, farm and castle words, and
 * mark_sector_flags builds the castle's pull and the camp sites from those. The searches then
 * flood outward through a shared ring queue and shared search words, so a search's result lasts
 * only until the next one starts. In network games the recount and both later passes return
 * without touching the cells.
 */
#include "chimps/sector_map.h"

#include "ai/siege_ai.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/logic_bits.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

SectorMap sector_map;

namespace {

// An index into the overlay's page labels, where 8 is the siege page.
constexpr int32_t kDebugModeAtStart = 8;
constexpr int32_t kHomeSlot = 8;  // the key structure slot of the campground
constexpr int32_t kFirstPlayer = 1, kLastPlayer = 8;
// Used by the load check alone: a saved sector's region must lie in 0 to 999.
constexpr int32_t kMaxRegions = 1000;
constexpr int32_t kTilesPerSector = kSectorSide * kSectorSide;
// The number of tiles in a full sector, so that dividing the height sum by it gives the mean
// height. A sector partly out of play comes out lower: 50 tiles of height 20 sum to 1000 and give
// 10.
constexpr int32_t kHeightScale = 100;
// Start values of the spreads. A value reaches one ring fewer than its size: 6 leaves 6, 5, 4, 3,
// 2, 1 from the source to the fifth ring, and 2 touches the direct neighbours only.
constexpr int32_t kPeopleThreat = 2, kWolfThreat = 3, kFarmPull = 6, kTargetPull = 6;
constexpr int32_t kCastleWallPasses = 20;
constexpr int32_t kFloodLimit = 100;
constexpr int32_t kPullBarrenLimit = 10;  // tiles without a region the castle's pull crosses
constexpr int32_t kCampBarrenBelow = 9, kCampTreesAtMost = 4, kCampTilesAtLeast = 50;
// One sector of distance weighs as much as 50 units of mean height in a camp's score.
constexpr int32_t kCampScoreBase = 4, kCampScoreStep = 50;
constexpr int32_t kFirstTreeType = 1, kLastTreeType = 4;
// One tile may carry several of these bits and then counts once for each, which is why the load
// check allows flag_count_a three per tile and farmland two.
constexpr uint32_t kFlagCountBits[] = {LOGIC_STONE, LOGIC_SMALL_VEG, LOGIC_ROCKS};
constexpr uint32_t kFarmlandBits[] = {LOGIC_WHEATFARM_FIELD, LOGIC_HOPSFARM_FIELD};

bool network_game() {
    return net_session.in_network_game();
}

// The campground counts as a keep here. The range test relies on the keep types being numbered
// without a gap.
bool is_keep_type(int32_t type) {
    return (type >= STRUCT_KEEP1 && type <= STRUCT_KEEP5) || type == STRUCT_CAMPGROUND;
}
bool is_defence_type(int32_t type) {
    // Both ranges depend on the numbering of the structure types; a type inserted between their
    // ends would count as a defence.
    return (type >= STRUCT_GATE_MAIN && type <= STRUCT_DRAWBRIDGE) ||
           (type >= STRUCT_TOWER1 && type <= STRUCT_TOWER5);
}

int32_t bits_set(uint32_t logic, std::span<const uint32_t> bits) {
    int32_t n = 0;
    for (uint32_t b : bits)
        n += (logic & b) != 0;
    return n;
}

// ---- The ring queue of the floods ------------------------------------------------------------

void push(SectorMap& m, int32_t sx, int32_t sy) {
    // There is no test for a full ring, and a full one would look empty. It holds because the
    // enter callbacks admit a sector only while its word is still unwritten or lower, so no sector
    // joins twice in one flood.
    m.queue_x[size_t(m.queue_write)] = int16_t(sx);
    m.queue_y[size_t(m.queue_write)] = int16_t(sy);
    m.queue_write = (m.queue_write + 1) % kSectorCount;
}

// Breadth-first from one sector. take(sx, sy) answers false to end the flood; every neighbour on
// the grid, in direction order, is offered to enter(from, to, nx, ny), which answers whether it
// joins the queue (having written its word).
template <typename Take, typename Enter>
void flood(SectorMap& m, int32_t sx, int32_t sy, Take take, Enter enter) {
    // The queue lives in the map and is reset here, so a flood must not be started from inside
    // another's callbacks.
    m.queue_read = m.queue_write = 0;
    push(m, sx, sy);
    while (m.queue_read != m.queue_write) {
        const int32_t x = m.queue_x[size_t(m.queue_read)], y = m.queue_y[size_t(m.queue_read)];
        m.queue_read = (m.queue_read + 1) % kSectorCount;
        // A refusal drops everything still waiting, not just this sector. Callers may end on a
        // word because breadth-first order takes sectors by ring: once one word has fallen to 1,
        // those behind it are no higher.
        if (!take(x, y)) return;
        for (const DirOffset& d : DIR_OFFSETS) {
            const int32_t nx = x + d.dx, ny = y + d.dy;
            if (SectorMap::on_grid(nx, ny) && enter(m.at(x, y), m.at(nx, ny))) push(m, nx, ny);
        }
    }
}

// Writes value into the start's word and one less into each ring round it, over sectors with
// tiles, until the value falls to 1; a word already as high is left and not passed.
template <typename Extra>
void spread(SectorMap& m, int32_t Sector::*word, int32_t sx, int32_t sy, int32_t value,
            Extra may_enter) {
    if (!SectorMap::on_grid(sx, sy)) return;
    m.spread_value = value;
    // The start takes the value whatever it held and whether or not it passes may_enter, while the
    // rings only ever raise a word.
    m.at(sx, sy).*word = value;
    flood(
        m, sx, sy, [&](int32_t x, int32_t y) { return m.at(x, y).*word >= 2; },
        [&](const Sector& from, Sector& to) {
            // Overlapping spreads keep the greater value: a neighbour already holding 4 is left
            // alone when offered 4 or less, and the flood does not go on through it.
            const int32_t next = from.*word - 1;
            if (to.tiles == 0 || to.*word >= next || !may_enter(to)) return false;
            to.*word = next;
            return true;
        });
}

void clear_search_words(SectorMap& m) {
    // Zero means "not reached" to the floods and "not reached or spent" to build_route, so stale
    // words would block the next search.
    for (Sector& c : m.cells)
        c.search = c.visited = 0;
}

// The cell and region a tribe's searches start from: its leader's sector.
struct TribeStart {
    // Null when there is nowhere to start from; callers test this before using the sector.
    Tribe* tribe = nullptr;
    int32_t sx = 0, sy = 0;
};
TribeStart tribe_start(int32_t row) {
    Tribe* t = tribe_table.in_use(row);
    const int32_t leader = t ? tribe_table.tribe_leader(row) : 0;
    // A row not in use, a tribe without a leader and a leader off the grid all give the same empty
    // start.
    if (leader <= 0) return {};
    const Chimp& c = chimp_table[leader];
    const int32_t sx = c.tile_x / kSectorSide, sy = c.tile_y / kSectorSide;
    if (!SectorMap::on_grid(sx, sy)) return {};
    return {t, sx, sy};
}

// Walks from the start to ever better neighbours (lower search words going outward, higher ones
// climbing), each step looking round from a random direction; each visited sector gives the
// tribe a waypoint. A neighbour taken as best on the way is spent.
template <typename Better, typename Waypoint>
void build_route(SectorMap& m, Tribe& t, int32_t sx, int32_t sy, int32_t value, Better better,
                 Waypoint waypoint) {
    // The old route is dropped first, so a walk that finds no step leaves the tribe with an empty
    // one.
    t.route_index = t.route_length = 0;
    m.at(sx, sy).visited = 1;
    // With its word spent, the start cannot be chosen again as a step.
    m.at(sx, sy).search = 0;
    int32_t best = value;
    for (;;) {
        // One number is drawn for each look round, including the last one that finds nothing. The
        // starting direction decides between neighbours of equal worth, since a later equal one is
        // not better.
        const int32_t first = random_table.primary_value & 7;
        random_table.next_primary();
        int32_t bx = -1, by = -1;
        for (int32_t i = 0; i < 8; ++i) {
            const DirOffset& d = DIR_OFFSETS[(first + i) & 7];
            const int32_t nx = sx + d.dx, ny = sy + d.dy;
            if (!SectorMap::on_grid(nx, ny)) continue;
            Sector& n = m.at(nx, ny);
            // The best word carries over from step to step, so each step must strictly improve on
            // the one before. That is what ends the walk: outward from a start of 5 it can pass 4,
            // 3, 2 and 1 at most.
            if (n.search == 0 || !better(n.search, best)) continue;
            best = n.search;
            // Spent at once, even if a later neighbour in the same look round beats it; the
            // passed-over sector is then closed to the rest of the walk.
            n.search = 0;
            bx = nx, by = ny;
        }
        if (bx < 0) return;
        sx = bx, sy = by;
        m.at(sx, sy).visited = 1;
        const int32_t cx = sx * kSectorSide + kSectorSide / 2,
                      cy = sy * kSectorSide + kSectorSide / 2;
        // A sector whose centre is out of play gives no waypoint, but the walk still goes on from
        // it.
        if (!map_rows.is_tile_in_play_area(cx, cy)) continue;
        TribePoint p{};
        // A full route does not stop the walk: later sectors are still visited, drawn for and
        // spent, and only their waypoints are dropped.
        if (!waypoint(cx, cy, p) || t.route_length >= kTribeWaypoints) continue;
        t.waypoints[size_t(t.route_length++)] = p;
    }
}

// The home regions of the players 1..8 held by a human (their campgrounds'), each with the
// number of such players whose home it is; a tile counts once for each of them.
struct HomeRegions {
    // Parallel to players, with only the first count entries in use. Eight entries suffice because
    // at most the eight players can each add a region.
    std::array<int32_t, 8> region;
    std::array<int32_t, 8> players;
    int32_t count = 0;

    int32_t tiles_for(int32_t r) const {
        for (int32_t i = 0; i < count; ++i)
            if (region[size_t(i)] == r) return players[size_t(i)];
        return 0;
    }
};
HomeRegions human_home_regions() {
    HomeRegions home{};
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        if (!net_session.slot_has_human(p)) continue;
        const int32_t tile = players[p].key_structures[kHomeSlot].tile;
        // A player without a valid home tile adds no region.
        if (tile < 0 || tile >= kTileCount) continue;
        const int32_t r = world_map.region_layer[size_t(tile)];
        int32_t i = 0;
        while (i < home.count && home.region[size_t(i)] != r)
            ++i;
        // Players sharing a region share an entry: two humans at home in region 7 give one entry
        // with players 2, and each tile of that region then adds 2 to home_tiles.
        if (i == home.count) home.region[size_t(home.count++)] = r;
        ++home.players[size_t(i)];
    }
    return home;
}

void count_chimp(Sector& c, int32_t row) {
    // Called with the one row found in a tile's head layer, so a tile adds at most one chimp
    // however many stand there.
    if (!ChimpTable::valid_row(row)) return;
    const Chimp& ch = chimp_table[row];
    ++c.chimp_tiles;
    // Every chimp that is not ambient counts as people and as panic alike; the tests for animal
    // types below are never reached for it.
    if (!ch.ambient) {
        ++c.people;
        ++c.panic;
        return;
    }
    ++c.animals;
    switch (ch.type) {
        case CHIMP_DEER: {
            ++c.deer;
            const Tribe* t = tribe_table.in_use(ch.tribe);
            // A deer adds to the panic only while its tribe's alarm is raised.
            if (t && t->alarm != 0) ++c.panic;
            break;
        }
        case CHIMP_RABBIT:
            ++c.rabbits;
            break;
        case CHIMP_BEAR:
            ++c.bears;
            break;
        case CHIMP_WOLF:
            ++c.wolves;
            break;
        default:
            break;
    }
}

// What a tile holds beyond plain ground: walls, the counted logic bits, vegetation, a
// structure, chimps. Most tiles hold none of it and skip this.
constexpr uint32_t kCountedLogic = LOGIC_WALL | LOGIC_DARK_GROUND | LOGIC_STONE | LOGIC_SMALL_VEG |
                                   LOGIC_ROCKS | LOGIC_WHEATFARM_FIELD | LOGIC_HOPSFARM_FIELD;

void count_tile_contents(Sector& c, size_t tile, uint32_t logic) {
    const WorldMap& w = world_map;
    // A wall tile is also a defence tile, and a defence structure on the same tile adds a second
    // one below; hence the load bound of two per tile.
    if (logic & LOGIC_WALL) ++c.wall_tiles, ++c.defence_tiles;
    if (logic & LOGIC_DARK_GROUND) ++c.flag29_tiles;
    c.flag_count_a += bits_set(logic, kFlagCountBits);
    c.farmland += bits_set(logic, kFarmlandBits);
    const int32_t veg = w.veg_layer[tile];
    // Rows outside the vegetation table are ignored rather than looked up.
    if (veg > 0 && veg < kVegRows) {
        const int32_t type = veg_table.veg_type(veg);
        c.trees += type >= kFirstTreeType && type <= kLastTreeType;
    }
    if (const int32_t s = w.structure_layer[tile]; s > 0) {
        const int32_t type = structure_table.structure_type(s);
        c.keep_tiles += is_keep_type(type);
        c.defence_tiles += is_defence_type(type);
        // Signposts are left out, so that they neither spread threat nor close a sector to a
        // tribe's search.
        c.structures += type != STRUCT_SIGNPOST;
    }
    if (const int32_t head = w.chimp_head_layer[tile]; head != 0) count_chimp(c, head);
}

// The regions met in one sector with their tile counts, in the order first met, and the home
// tiles a tile of the current region counts.
struct RegionTally {
    // One entry per tile is enough even if each tile has a region of its own.
    std::array<std::pair<int32_t, int32_t>, kTilesPerSector> seen;  // (region, count)
    size_t regions = 0, last = 0;
    int32_t home_per_tile = 0;

    // A run of `count` neighbouring tiles of one region; runs mostly continue the last region
    // met, which is tried first. Answers the home tiles the run counts.
    int32_t add(int32_t region, int32_t count, const HomeRegions& home) {
        // The first test also catches an empty tally, whose seen entries may be left over from an
        // earlier slice.
        if (last >= regions || seen[last].first != region) {
            last = 0;
            while (last < regions && seen[last].first != region)
                ++last;
            if (last == regions) seen[regions++] = {region, 0};
            // Looked up only when the region changes; it belongs to seen[last] and must be renewed
            // whenever last moves.
            home_per_tile = home.count != 0 ? home.tiles_for(region) : 0;
        }
        seen[last].second += count;
        return count * home_per_tile;
    }
    // The region holding most tiles; the first met wins a tie.
    int32_t most() const {
        // Region 0 competes like the others, so a sector mostly without a region ends up with
        // region 0. An empty tally answers 0 as well.
        int32_t best = 0, region = 0;
        for (size_t i = 0; i < regions; ++i)
            if (seen[i].second > best) best = seen[i].second, region = seen[i].first;
        return region;
    }
};

// Most of a sector's rows of ten tiles lie wholly in play, in one region, and hold nothing
// beyond plain ground: such a row is read without a branch a tile, giving its region and the
// sum of its heights; any other row is counted tile by tile.
bool plain_sector_row(const uint8_t* mask, size_t first, int32_t x0, int32_t& region,
                      int32_t& height) {
    // Tiles out of play have no place in the layers: the row's index is only good in play.
    uint32_t outside = 0;
    for (int32_t i = 0; i < kSectorSide; ++i)
        outside |= uint32_t(mask[x0 + i] == 0);
    // This must come before the first layer is read, since the index passed in may be meaningless
    // for a row that leaves the play area.
    if (outside != 0) return false;
    const WorldMap& w = world_map;
    region = w.region_layer[first];
    uint32_t other_region = 0, contents = 0;
    int32_t sum = 0;
    for (int32_t i = 0; i < kSectorSide; ++i) {
        const size_t t = first + size_t(i);
        // The exclusive or is zero only for an equal region, so one differing tile leaves a bit
        // that the test after the loop sees.
        other_region |= uint32_t(uint16_t(w.region_layer[t] ^ region));
        contents |= (w.logic_layer[t] & kCountedLogic) | uint16_t(w.veg_layer[t]) |
                    uint16_t(w.structure_layer[t]) | uint16_t(w.chimp_head_layer[t]);
        sum += w.height_layer[t];
    }
    if ((other_region | contents) != 0) return false;
    // Written only on success: the caller's tile-by-tile count adds to the same variable and
    // relies on it still being zero after a refusal. The region may already have been written by
    // then.
    height = sum;
    return true;
}

// Recounts the 40 sectors of one slice; the spread, working and marking words keep their
// values. The tiles are read row by row across the whole slice, as they lie in the layers, and
// counted into local records the layers cannot alias.
void count_slice(SectorMap& m, int32_t sy, const HomeRegions& home) {
    std::array<Sector, kSectorsPerSide> counted{};
    // Kept between calls, so the counters are reset by hand below. The seen entries need no
    // clearing, as they are read only up to regions.
    static std::array<RegionTally, kSectorsPerSide> tallies;
    for (int32_t sx = 0; sx < kSectorsPerSide; ++sx) {
        const Sector& c = m.at(sx, sy);
        Sector& n = counted[size_t(sx)];
        // Words not copied here start from zero and are counted anew. A new word that is not a
        // count must be added to these lines, or each recount wipes it.
        n.threat = c.threat, n.search = c.search, n.visited = c.visited, n.farm_pull = c.farm_pull;
        n.castle = c.castle, n.castle_walls = c.castle_walls, n.target_pull = c.target_pull;
        n.camp_site = c.camp_site, n.slink = c.slink, n.reserved_120 = c.reserved_120;
        tallies[size_t(sx)].regions = tallies[size_t(sx)].last = 0;
        tallies[size_t(sx)].home_per_tile = 0;
    }
    for (int32_t y = sy * kSectorSide; y < (sy + 1) * kSectorSide; ++y) {
        const int32_t row_start = map_rows.tile_index(0, y);
        // Indexed by x across the full map width, unlike the layers, which are reached through the
        // row's start index.
        const uint8_t* mask = &map_rows.play_area_mask[size_t(y * kMapWidth)];
        for (int32_t sx = 0; sx < kSectorsPerSide; ++sx) {
            Sector& n = counted[size_t(sx)];
            RegionTally& tally = tallies[size_t(sx)];
            // The plain counts of the row's run are kept in locals and added once: the record
            // is written through a reference the rare contents call also takes.
            int32_t tiles = 0, no_region = 0, home_tiles = 0, height = 0;
            int32_t run_region = 0, run = 0;
            const int32_t x0 = sx * kSectorSide;
            if (int32_t r = 0; plain_sector_row(mask, size_t(row_start + x0), x0, r, height)) {
                run_region = r, run = tiles = kSectorSide;
                no_region = r == 0 ? kSectorSide : 0;
            } else {
                for (int32_t x = x0; x < x0 + kSectorSide; ++x) {
                    // A tile out of play does not end the run, which only gathers tiles of one
                    // region and need not be unbroken.
                    if (mask[x] == 0) continue;
                    const auto tile = size_t(row_start + x);
                    const int32_t region = world_map.region_layer[tile];
                    // The finished run goes into the tally before the region changes; the last run
                    // of the row is added after the loop, together with that of a plain row.
                    if (region != run_region && run != 0) {
                        home_tiles += tally.add(run_region, run, home);
                        run = 0;
                    }
                    run_region = region;
                    ++run;
                    ++tiles;
                    no_region += region == 0;
                    height += world_map.height_layer[tile];
                    const uint32_t logic = world_map.logic_layer[tile];
                    if ((logic & kCountedLogic) != 0 || world_map.veg_layer[tile] != 0 ||
                        world_map.structure_layer[tile] != 0 ||
                        world_map.chimp_head_layer[tile] != 0)
                        count_tile_contents(n, tile, logic);
                }
            }
            if (run != 0) home_tiles += tally.add(run_region, run, home);
            n.tiles += tiles;
            n.no_region_tiles += no_region;
            n.home_tiles += home_tiles;
            // Still a plain sum over the tiles; age_sector_counts turns it into a mean once all
            // slices are in.
            n.height += height;
        }
    }
    for (int32_t sx = 0; sx < kSectorsPerSide; ++sx) {
        Sector& n = counted[size_t(sx)];
        // The region can be chosen only now, when all ten tile rows of the sector have been
        // tallied.
        n.region = tallies[size_t(sx)].most();
        m.at(sx, sy) = n;
    }
}

}  // namespace

void SectorMap::construct() {
    clear();
    // Set here and not in clear(), so clearing the cells keeps the chosen page.
    debug_mode = kDebugModeAtStart;
    spread_value = queue_read = queue_write = 0;
    queue_x.fill(0);
    queue_y.fill(0);
}

void SectorMap::clear() {
    std::memset(cells.data(), 0, sizeof cells);
}

void SectorMap::rebuild_sector_slice(int32_t slice) {
    // A slice is the band of sectors sharing one sy. A number off the grid is ignored.
    if (slice < 0 || slice >= kSectorsPerSide) return;
    const HomeRegions home = human_home_regions();
    if (network_game()) return;
    count_slice(*this, slice, home);
}

void SectorMap::age_sector_counts() {
    if (network_game()) return;
    for (Sector& c : cells) {
        // The spreads only raise the words around a source, so last time's values must go first or
        // they would never fall.
        c.threat = c.farm_pull = c.castle = c.castle_walls = 0;
        // To be run once per full recount: a sum of 3000 becomes 30, and a second run without a
        // recount would turn that into 0.
        c.height /= kHeightScale;
        // Only a sector in a human's home region can be castle: 1 for a keep or a defence, 2 for
        // both.
        if (c.home_tiles != 0) c.castle = (c.keep_tiles != 0) + (c.defence_tiles != 0);
    }
    for (int32_t sy = 0; sy < kSectorsPerSide; ++sy) {
        for (int32_t sx = 0; sx < kSectorsPerSide; ++sx) {
            const Sector& c = at(sx, sy);
            // People or structures take precedence: a sector that also holds wolves spreads 2, not
            // the wolves' 3.
            if (c.people != 0 || c.structures != 0)
                spread_sector_value(sx, sy, kPeopleThreat);
            else if (c.wolves != 0)
                spread_sector_value(sx, sy, kWolfThreat);
            if (c.farmland != 0) spread_farm_pull(sx, sy, kFarmPull);
        }
    }
}

void SectorMap::mark_sector_flags() {
    if (network_game()) return;
    // The mark creeps along connected defences from the castle sectors, at least one sector a
    // pass. A defence beside a castle sector gains one in each pass and ends at 20, while those
    // further along the wall end lower or at 0. The count starts from the zero left by
    // age_sector_counts, so this must follow it.
    for (int32_t pass = 0; pass < kCastleWallPasses; ++pass) {
        for (int32_t sy = 0; sy < kSectorsPerSide; ++sy) {
            for (int32_t sx = 0; sx < kSectorsPerSide; ++sx) {
                Sector& c = at(sx, sy);
                // Old pulls have to be gone before the spreads below, which would otherwise leave
                // the higher leftovers standing.
                c.target_pull = c.camp_site = 0;
                if (c.defence_tiles != 0 && sector_has_marked_neighbour(sx, sy)) ++c.castle_walls;
            }
        }
    }
    for (int32_t sy = 0; sy < kSectorsPerSide; ++sy) {
        for (int32_t sx = 0; sx < kSectorsPerSide; ++sx) {
            const Sector& c = at(sx, sy);
            if (c.castle != 0 || c.castle_walls != 0) spread_target_pull(sx, sy, kTargetPull);
        }
    }
    for (int32_t sy = 0; sy < kSectorsPerSide; ++sy) {
        for (int32_t sx = 0; sx < kSectorsPerSide; ++sx) {
            Sector& c = at(sx, sy);
            // Needs its own loop, since all pulls must be finished first. A site lies just outside
            // the pull: a neighbour with a word of 2 or more would have passed the pull on, so
            // sites border words of 1, six sectors from the castle by the way the pull spread.
            if (c.target_pull == 0 && sector_is_quiet_near_target(sx, sy)) c.camp_site = 1;
        }
    }
}

void SectorMap::refresh_all() {
    for (int32_t slice = 0; slice < kSectorsPerSide; ++slice)
        rebuild_sector_slice(slice);
    // The order matters: the spreads read the fresh counts, and the marking reads the castle words
    // set here.
    age_sector_counts();
    mark_sector_flags();
}

void SectorMap::spread_sector_value(int32_t sx, int32_t sy, int32_t value) {
    spread(*this, &Sector::threat, sx, sy, value, [](const Sector&) { return true; });
}

void SectorMap::spread_farm_pull(int32_t sx, int32_t sy, int32_t value) {
    spread(*this, &Sector::farm_pull, sx, sy, value, [](const Sector&) { return true; });
}

void SectorMap::spread_target_pull(int32_t sx, int32_t sy, int32_t value) {
    // Barren sectors stop the pull: one with 10 tiles without a region is crossed, one with 11 is
    // not. The source itself is exempt.
    spread(*this, &Sector::target_pull, sx, sy, value,
           [](const Sector& c) { return c.no_region_tiles <= kPullBarrenLimit; });
}

bool SectorMap::sector_has_marked_neighbour(int32_t sx, int32_t sy) const {
    // Only the neighbours are looked at, so a sector's own mark does not keep it growing.
    for (const DirOffset& d : DIR_OFFSETS) {
        if (!on_grid(sx + d.dx, sy + d.dy)) continue;
        const Sector& n = at(sx + d.dx, sy + d.dy);
        if (n.tiles != 0 && (n.castle != 0 || n.castle_walls != 0)) return true;
    }
    return false;
}

bool SectorMap::sector_is_quiet_near_target(int32_t sx, int32_t sy) const {
    if (!on_grid(sx, sy)) return false;
    const Sector& c = at(sx, sy);
    // At the limits, 8 tiles without a region, 4 trees and 50 tiles in play still pass. That the
    // sector itself is free of the pull is for the caller to test.
    if (c.no_region_tiles >= kCampBarrenBelow || c.trees > kCampTreesAtMost ||
        c.tiles < kCampTilesAtLeast)
        return false;
    for (const DirOffset& d : DIR_OFFSETS) {
        if (!on_grid(sx + d.dx, sy + d.dy)) continue;
        const Sector& n = at(sx + d.dx, sy + d.dy);
        if (n.tiles != 0 && n.target_pull != 0) return true;
    }
    return false;
}

void SectorMap::search_sectors_from_tribe(int32_t tribe, int32_t value, bool avoid_people) {
    // The flood lowers the word by one a sector from the leader's, and the route then follows
    // falling words outward, so it leads away from the start by up to value - 1 sectors. The
    // tribe's old route stays if there is no start.
    const TribeStart s = tribe_start(tribe);
    if (!s.tribe) return;
    clear_search_words(*this);
    spread_value = value;
    Sector& start = at(s.sx, s.sy);
    start.search = value;
    const int32_t region = start.region;
    const bool herd = s.tribe->kind == TRIBE_KIND_DEER;
    flood(
        *this, s.sx, s.sy, [&](int32_t x, int32_t y) { return at(x, y).search >= 2; },
        [&](const Sector& from, Sector& to) {
            const int32_t next = from.search - 1;
            if (to.tiles == 0 || to.region != region || to.search >= next) return false;
            // With avoid_people only sectors that themselves hold people, structures or wolves are
            // closed. Without it the threat word decides, which also closes the sectors around
            // them and so is the stricter test.
            if (avoid_people ? to.people != 0 || to.structures != 0 || to.wolves != 0
                             : to.threat != 0)
                return false;
            // A deer tribe also keeps out of sectors where deer already stand.
            if (herd && (to.deer != 0 || to.wolves != 0)) return false;
            to.search = next;
            return true;
        });
    build_route(
        *this, *s.tribe, s.sx, s.sy, value, [](int32_t w, int32_t best) { return w < best; },
        [region](int32_t cx, int32_t cy, TribePoint& p) {
            // The tile found is handed back through map_search's shared point, so it must be read
            // before another search runs.
            map_search.find_region_tile_near(region, cx, cy);
            p = {int16_t(map_search.point_x), int16_t(map_search.point_y)};
            return true;
        });
}

int32_t SectorMap::follow_farm_pull(int32_t tribe, int32_t value) {
    const TribeStart s = tribe_start(tribe);
    // 0 means that there is no start or no farm pull there, and the old route is kept. Otherwise
    // the answer is 1, even if the new route turns out empty.
    if (!s.tribe || at(s.sx, s.sy).farm_pull == 0) return 0;
    clear_search_words(*this);
    spread_value = value;
    Sector& start = at(s.sx, s.sy);
    // The pull is copied into the search word because build_route spends what it visits; farm_pull
    // itself stays whole for other tribes.
    start.search = start.farm_pull;
    const int32_t region = start.region;
    flood(
        *this, s.sx, s.sy, [](int32_t, int32_t) { return true; },
        [&](const Sector&, Sector& to) {
            if (to.tiles == 0 || to.region != region || to.farm_pull == 0 || to.search != 0)
                return false;
            to.search = to.farm_pull;
            return true;
        });
    // Climbs towards the farmland. value is the floor for the first step: from a pull of 4 with
    // value 0 the walk can take 5, then 6, and stops there as nothing is higher.
    build_route(
        *this, *s.tribe, s.sx, s.sy, value, [](int32_t w, int32_t best) { return w > best; },
        [](int32_t cx, int32_t cy, TribePoint& p) {
            p = {int16_t(cx), int16_t(cy)};
            return true;
        });
    return 1;
}

void SectorMap::mark_slink_sectors(int32_t start_sx, int32_t start_sy) {
    for (Sector& c : cells)
        c.search = c.slink = 0;
    if (!on_grid(start_sx, start_sy)) return;
    Sector& start = at(start_sx, start_sy);
    // Counting starts at 1 because 0 means not reached, so a sector n steps away holds n + 1.
    start.search = 1;
    const int32_t region = start.region;
    flood(
        *this, start_sx, start_sy,
        [&](int32_t x, int32_t y) { return at(x, y).search < kFloodLimit; },
        [&](const Sector& from, Sector& to) {
            // Sectors under the castle's pull are closed, so the marked ways lead round the castle
            // and up to the edge where the camp sites lie.
            if (to.tiles == 0 || to.region != region || to.target_pull != 0 || to.search != 0)
                return false;
            to.search = from.search + 1;
            // The start is not entered this way and keeps a slink of 0.
            ++to.slink;
            return true;
        });
}

void SectorMap::build_attack_fpoints(int32_t start_x, int32_t start_y, AttackFpointList& list) {
    // The list is left as it was for a start out of play or in a network game; it is emptied only
    // further down.
    if (!map_rows.is_tile_in_play_area(start_x, start_y)) return;
    const int32_t region = world_map.region_layer[size_t(map_rows.tile_index(start_x, start_y))];
    if (network_game()) return;
    // Leaves each sector's distance in search, which the scores below read.
    mark_slink_sectors(start_x / kSectorSide, start_y / kSectorSide);
    list = AttackFpointList{};
    for (int32_t sy = 0; sy < kSectorsPerSide; ++sy) {
        for (int32_t sx = 0; sx < kSectorsPerSide; ++sx) {
            const Sector& c = at(sx, sy);
            // Sites are taken in grid order until the list is full; later ones are passed over
            // whatever their score.
            if (c.camp_site == 0 || c.tiles == 0 || list.count >= kAttackFpoints) continue;
            const int32_t cx = sx * kSectorSide + kSectorSide / 2,
                          cy = sy * kSectorSide + kSectorSide / 2;
            if (!map_rows.is_tile_in_play_area(cx, cy) ||
                world_map.region_layer[size_t(map_rows.tile_index(cx, cy))] != region)
                continue;
            // The lowest score comes first, so near and high ground wins: a search word of 7 and a
            // height of 30 give (7 + 4) * 50 - 30 = 520.
            const int32_t score = (c.search + kCampScoreBase) * kCampScoreStep - c.height;
            list.points[size_t(list.count++)] = {cx, cy, 0, region, c.height, c.search, score, 0};
        }
    }
    const auto points = std::span(list.points).first(size_t(list.count));
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 1; i < points.size(); ++i) {
            // Only a strictly lower score moves forward, so equal sites keep their grid order.
            if (points[i].score >= points[i - 1].score) continue;
            std::swap(points[i], points[i - 1]);
            swapped = true;
        }
    }
}

void SectorMap::build_invasion_attack_fpoints() {
    const int32_t entry = siege_ai.current_entry;
    // Without a valid current entry the siege's list stays unchanged.
    if (entry < 0 || entry >= int32_t(players.game_state.signpost_slots.size())) return;
    const auto& points = players.game_state.signpost_points;
    // Each entry takes four numbers, of which the first two are the tile: entry 3 reads 12 and 13.
    build_attack_fpoints(points[size_t(4 * entry)], points[size_t(4 * entry + 1)],
                         siege_ai.attack_fpoints);
}

int32_t SectorMap::sector_steps_from_invasion_start(int32_t start_x, int32_t start_y) {
    // 0 also stands for a castle not found within the region or the flood's limit.
    if (!map_rows.is_tile_in_play_area(start_x, start_y)) return 0;
    const int32_t sx = start_x / kSectorSide, sy = start_y / kSectorSide;
    clear_search_words(*this);
    Sector& start = at(sx, sy);
    // Starting at 1 makes the word of the sector that touches the pull equal to the steps into the
    // pull: a pull three sectors away is met from the sector holding 3.
    start.search = 1;
    const int32_t region = start.region;
    int32_t steps = 0;
    flood(
        *this, sx, sy,
        [&](int32_t x, int32_t y) {
            const int32_t value = at(x, y).search;
            if (value >= kFloodLimit) return false;
            // Tested when a sector is taken from the queue, so the first hit is a nearest one. The
            // neighbour need not share the region, and a start already touching the pull answers
            // 1.
            for (const DirOffset& d : DIR_OFFSETS) {
                if (on_grid(x + d.dx, y + d.dy) && at(x + d.dx, y + d.dy).target_pull != 0) {
                    steps = value;
                    return false;
                }
            }
            return true;
        },
        [&](const Sector& from, Sector& to) {
            if (to.tiles == 0 || to.region != region || to.search != 0) return false;
            to.search = from.search + 1;
            return true;
        });
    return steps;
}

// ---- Load check --------------------------------------------------------------------------------

namespace {

struct WordBound {
    // The word to test, as a member pointer, so that one loop can check all the counts. The bound
    // is inclusive and follows from how much one tile can add in the counting above; change both
    // together.
    int32_t Sector::*word;
    const char* name;
    int32_t most;
};

// The counts a sector of 100 tiles can hold; the spread and working words are rebuilt before
// anything reads them outside network games and are only compared there, so any value passes.
constexpr WordBound kWordBounds[] = {
    {&Sector::tiles, "tiles", kTilesPerSector},
    {&Sector::region, "region", kMaxRegions - 1},
    {&Sector::no_region_tiles, "no_region_tiles", kTilesPerSector},
    {&Sector::structures, "structures", kTilesPerSector},
    {&Sector::keep_tiles, "keep_tiles", kTilesPerSector},
    {&Sector::wall_tiles, "wall_tiles", kTilesPerSector},
    {&Sector::trees, "trees", kTilesPerSector},
    {&Sector::chimp_tiles, "chimp_tiles", kTilesPerSector},
    {&Sector::animals, "animals", kTilesPerSector},
    {&Sector::bears, "bears", kTilesPerSector},
    {&Sector::wolves, "wolves", kTilesPerSector},
    {&Sector::deer, "deer", kTilesPerSector},
    {&Sector::people, "people", kTilesPerSector},
    {&Sector::flag29_tiles, "flag29_tiles", kTilesPerSector},
    {&Sector::flag_count_a, "flag_count_a", 3 * kTilesPerSector},
    {&Sector::panic, "panic", kTilesPerSector},
    {&Sector::farmland, "farmland", 2 * kTilesPerSector},
    {&Sector::rabbits, "rabbits", kTilesPerSector},
    {&Sector::home_tiles, "home_tiles", 8 * kTilesPerSector},
    {&Sector::defence_tiles, "defence_tiles", 2 * kTilesPerSector},
};

}  // namespace

bool check_sector_cells(std::span<const uint8_t> bytes, int32_t section, LoadRefusal& refusal) {
    for (size_t i = 0; i < bytes.size() / sizeof(Sector); ++i) {
        Sector c;
        // Copied out because the saved bytes need not be aligned for a Sector.
        std::memcpy(&c, bytes.data() + i * sizeof(Sector), sizeof c);
        RowCheck k(refusal, section, int32_t(i));
        for (const WordBound& b : kWordBounds) {
            // Negative counts are refused too, and the first word out of bounds ends the check.
            if (!k.within(b.name, c.*b.word, 0, b.most, "a map sector holds an impossible count"))
                return false;
        }
    }
    return true;
}
