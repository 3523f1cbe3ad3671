// Moat sites and pitch ditches: the two record tables the world map keeps for ground that is dug
// out. A moat site is marked, dug in four steps into moat ground that blocks walking, and filled
// again in four steps by enemies; a pitch ditch is laid, made ready, set alight by fire, spreads
// the fire to the ready ditches beside it and, burnt out, returns to ground.
#include <algorithm>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// A site's progress runs from 0 to this: dig_moat_site counts it up one step per call and
// fill_moat_site counts it back down.
constexpr int8_t kMoatDug = 4;
// Starting cover of a new site. choose_moat_site passes over a site beneath a structure only when
// its cover is 0, so a new site stays eligible there until the value is changed.
constexpr int16_t kMoatCovered = 2;
// Added to a site's assigned value each time it is chosen. That value goes straight into the
// choice cost, so a chosen site looks 20 tiles farther away to the next chooser and diggers spread
// out.
constexpr int8_t kDiggerInterest = 20;
// At this much interest a site is no longer offered: with no decay, five choices get there (20,
// 40, 60, 80, 100). The limit also keeps the int8_t field in range, as the largest sum is 99 + 20
// = 119.
constexpr int8_t kBusySite = 100;
constexpr int32_t kMoatFlood = 2;
constexpr int32_t kFilledHeight = 8;
constexpr int32_t kReachableRise = 16;  // a filler steps up to the site's edge from at most this

constexpr int16_t PITCH_LAID = 0;
constexpr int16_t PITCH_READY = 1;
constexpr int16_t PITCH_BURNING = 2;
constexpr int16_t PITCH_BURNT = 3;
// Marks a ditch for removal; the record itself goes on the following pass of update_pitch_ditches.
constexpr int16_t PITCH_REMOVE = -1;
constexpr int32_t kPitchDepth = 4;
// Counted in passes of update_pitch_ditches, as is the burnt time below.
constexpr int16_t kBurnTicks = 20;
constexpr int16_t kBurntTicks = 200;
constexpr int32_t kSpreadHeight = 25;  // fire jumps to a ditch less than this far up or down
constexpr int32_t kPitchFireStrength = 3;
constexpr int32_t kPitchFlood = 4;
constexpr uint16_t kPitchImageFlags = 0x2000 | 0x4000;
constexpr uint8_t kPitchRefreshRuns = 2;
constexpr int32_t kPitchRecountTurn = 3;  // the limit is recounted on turns 3, 13, 23, ...

constexpr int32_t kSideBack = 2;
constexpr int32_t kSideHeightSpan = 16;
constexpr int32_t kFarAway = 10000;

int32_t row_of(int32_t tile) {
    return map_rows.tile_row[size_t(tile)];
}

int32_t x_of(int32_t tile) {
    return map_rows.tile_x_in_row(tile, row_of(tile));
}

// The larger of the two axis differences, so a diagonal step costs the same as a straight one:
// from (0, 0) to (3, 5) is 5.
int32_t axis_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return std::max(std::abs(x1 - x2), std::abs(y1 - y2));
}

}  // namespace

// ---- Moat sites -------------------------------------------------------------------------------

int32_t WorldMap::add_moat_site(int32_t player, int32_t x, int32_t y, int32_t dug) {
    if (!map_rows.is_tile_in_play_area(x, y)) return 0;
    const int32_t tile = map_rows.tile_index(x, y);
    // A tile holds at most one site. An existing one is returned unchanged, whoever owns it, and
    // the player and dug arguments are then ignored.
    if (const int32_t row = find_moat_site(tile)) return row;
    if (game_session.game_mode == GAME_MODE_EDITOR_PLAY &&
        !structure_table.can_afford_moat_tile()) {
        return 0;
    }
    // Row 0 is skipped because a result of 0 tells the caller that no site was made.
    for (int32_t row = 1; row < kMoatSiteRows; ++row) {
        MoatSite& m = moat_sites[size_t(row)];
        if (m.player != 0) continue;
        m = {};
        m.tile = tile;
        m.x = int16_t(x);
        m.y = int16_t(y);
        m.player = int8_t(player);
        m.cover = kMoatCovered;
        // State and progress must agree: a site added as dug starts at full progress, so that
        // filling it takes all four steps.
        m.state = dug ? MOAT_DUG : MOAT_TO_DIG;
        m.progress = dug ? kMoatDug : 0;
        ++moat_site_count;
        // The limit is one past the highest row used. Reusing a lower free row must not shrink it,
        // or the scans would miss the sites above.
        moat_site_limit = std::max(moat_site_limit, row + 1);
        return row;
    }
    return 0;
}

int32_t WorldMap::find_moat_site(int32_t tile) const {
    for (int32_t row = 1; row < std::min(moat_site_limit, kMoatSiteRows); ++row) {
        const MoatSite& m = moat_sites[size_t(row)];
        if (m.player != 0 && m.tile == tile) return row;
    }
    return 0;
}

// Unlike find_moat_site this does not test for a free record, so player must not be 0.
int32_t WorldMap::find_player_moat_site(int32_t tile, int32_t player) const {
    for (int32_t row = 1; row < std::min(moat_site_limit, kMoatSiteRows); ++row) {
        const MoatSite& m = moat_sites[size_t(row)];
        if (m.tile == tile && m.player == player) return row;
    }
    return 0;
}

// Clears the record only. The tile's logic bits are left to the caller, and moat_site_limit stays
// as it is, so scans have to step over the free rows in between.
void WorldMap::free_moat_site(int32_t row) {
    if (row < 0 || row >= kMoatSiteRows) return;
    MoatSite& m = moat_sites[size_t(row)];
    // Only a record in use counts, so that freeing a row twice leaves the count right.
    if (m.player != 0) --moat_site_count;
    m = {};
}

void WorldMap::remove_moat_sites_at(int32_t x, int32_t y) {
    // Row 0 is never a site.
    for (int32_t row = 1; row < std::min(moat_site_limit, kMoatSiteRows); ++row) {
        const MoatSite& m = moat_sites[size_t(row)];
        if (m.player != 0 && m.x == x && m.y == y) free_moat_site(row);
    }
}

// Acts only on a tile still marked as a site. Finished moat has lost that bit in dig_moat_site, so
// its record and its ground stay as they are.
void WorldMap::clear_moat_site_tile(int32_t tile) {
    if (!(logic_layer[size_t(tile)] & LOGIC_MOAT_SITE)) return;
    remove_moat_sites_at(x_of(tile), row_of(tile));
    logic_layer[size_t(tile)] &= ~LOGIC_MOAT_SITE;
}

void WorldMap::clear_moat_sites() {
    moat_sites.fill({});
    moat_site_count = 0;
    moat_site_limit = 0;
}

void WorldMap::drop_stale_moat_sites() {
    for (int32_t row = 1; row < std::min(moat_site_limit, kMoatSiteRows); ++row) {
        const MoatSite& m = moat_sites[size_t(row)];
        if (m.player == 0) continue;
        const size_t t = size_t(m.tile);
        // The range test has to come first, since it keeps a bad tile number from indexing the
        // layers. A record whose tile has neither moat bit is still kept while a structure stands
        // there.
        if (m.tile < 0 || m.tile >= kTileCount ||
            (!(logic_layer[t] & (LOGIC_MOAT | LOGIC_MOAT_SITE)) && structure_layer[t] == 0)) {
            free_moat_site(row);
        }
    }
}

// Writes the record's cover, not its state field, and does nothing when the tile has no site.
void WorldMap::set_moat_site_state(int32_t tile, int32_t value) {
    if (const int32_t row = find_moat_site(tile)) moat_sites[size_t(row)].cover = int16_t(value);
}

// Also into each player's record: the sites he still has to dig.
void WorldMap::count_moat_sites_per_player() {
    players.moat_site_count.fill(0);
    for (int32_t p = 1; p <= 8; ++p)
        players[p].unfinished_moat_sites = 0;
    for (int32_t row = 1; row < kMoatSiteRows; ++row) {
        const MoatSite& m = moat_sites[size_t(row)];
        const int32_t p = m.player;
        // Free records have player 0 and drop out here, as does any number that would index
        // outside the eight players.
        if (p < 1 || p > 8) continue;
        ++players.moat_site_count[size_t(p)];
        if (m.state != MOAT_DUG) ++players[p].unfinished_moat_sites;
    }
}

int32_t WorldMap::count_open_moat_sites(int32_t player) const {
    int32_t count = 0;
    for (int32_t row = 1; row < kMoatSiteRows; ++row) {
        const MoatSite& m = moat_sites[size_t(row)];
        // Goes by the moat bit on the map rather than by the record's own state.
        if (m.player == player && !(logic_layer[size_t(m.tile)] & LOGIC_MOAT)) ++count;
    }
    return count;
}

int32_t WorldMap::count_free_moat_sites() const {
    return int32_t(std::count_if(moat_sites.begin() + 1, moat_sites.end(),
                                 [](const MoatSite& m) { return m.player == 0; }));
}

// Lets the interest added by choose_moat_site fade by one per call, so a single choice wears off
// after 20 calls and a site its digger never reached becomes attractive again.
void WorldMap::decay_moat_site_assignments() {
    recount_moat_site_limit();
    for (int32_t row = 1; row < moat_site_limit; ++row) {
        MoatSite& m = moat_sites[size_t(row)];
        if (m.player != 0 && m.assigned > 0) --m.assigned;
    }
}

// Moat ground cannot be walked on, so a filler needs a tile beside the site. This looks for one in
// his own region that is no more than kReachableRise above the site's tile.
bool WorldMap::low_neighbour_in_region(int32_t site, int32_t region) const {
    const MoatSite& m = moat_sites[size_t(site)];
    for (int32_t d = 0; d < 8; ++d) {
        const size_t n = size_t(neighbour(m.tile, m.y, d));
        if (region_layer[n] == region &&
            height_layer[n] <= height_layer[size_t(m.tile)] + kReachableRise) {
            return true;
        }
    }
    return false;
}

// Picks the cheapest site for a digger or a filler and raises its assigned value, so each
// successful call changes the table. Returns -1, not 0, when nothing suits.
int32_t WorldMap::choose_moat_site(int32_t player, int32_t chimp, int32_t mode) {
    const int32_t cx = chimp_table.tile_x(chimp), cy = chimp_table.tile_y(chimp);
    if (!map_rows.is_tile_in_play_area(cx, cy)) return -1;
    const int32_t region = region_layer[size_t(map_rows.tile_index(cx, cy))];
    // A computer lord's player record carries its lord.
    const bool computer = player >= 1 && player < kPlayerRows && players[player].ai_lord != 0;
    const int32_t sx = chimp_table.second_x(chimp), sy = chimp_table.second_y(chimp);
    int32_t best = -1, best_cost = 0;
    for (int32_t row = 0; row < std::min(moat_site_limit, kMoatSiteRows); ++row) {
        const MoatSite& m = moat_sites[size_t(row)];
        if (m.player == 0) continue;
        const bool own_team = players.same_team(m.player, player);
        // Digging takes only sites of the chooser's own team and filling only those of other
        // teams; either way the site's state must equal the mode.
        if ((mode == MOAT_TO_DIG) != own_team || m.state != mode) continue;
        const size_t t = size_t(m.tile);
        if (structure_layer[t] != 0 && m.cover == 0) continue;
        if (!(logic_layer[t] & (LOGIC_MOAT | LOGIC_MOAT_SITE)) || m.assigned >= kBusySite) continue;
        // An occupied tile is passed over unless the first chimp on it carries the digging mark.
        const int32_t first = chimp_head_layer[t];
        if (first != 0 && !chimp_table.digging_mark(first)) continue;
        if (mode == MOAT_DUG && !low_neighbour_in_region(row, region)) continue;
        // The cost adds up in tiles. From (10, 10) to a site at (14, 12) with interest 20 it is 4
        // + 20 = 24; a computer player with 3 in the owner's tile map adds 30, and a second
        // position at (20, 12) adds 6 / 2 = 3, giving 57.
        int32_t cost = axis_distance(cx, cy, m.x, m.y) + m.assigned;
        if (computer) cost += 10 * player_tile_maps[size_t(m.player)][t];
        if (sx > 0) cost += axis_distance(sx, sy, m.x, m.y) / 2;
        // The strict comparison leaves a tie with the lower row.
        if (best < 0 || cost < best_cost) best = row, best_cost = cost;
    }
    if (best >= 0)
        moat_sites[size_t(best)].assigned =
            int8_t(moat_sites[size_t(best)].assigned + kDiggerInterest);
    return best;
}

// Returns the tile to stand on, or 0, and leaves its coordinates in moat_stand_x and moat_stand_y.
// A digger stands on the site itself, a filler on the first suitable neighbour in direction order.
int32_t WorldMap::moat_site_stand_tile(int32_t site, int32_t mode, int32_t x, int32_t y) {
    if (!map_rows.is_tile_in_play_area(x, y) || site <= 0 || site >= kMoatSiteRows) return 0;
    const MoatSite& m = moat_sites[size_t(site)];
    if (mode == MOAT_TO_DIG) {
        moat_stand_x = m.x;
        moat_stand_y = m.y;
        return m.tile;
    }
    if (mode != MOAT_DUG) return 0;
    const int32_t from = map_rows.tile_index(x, y);
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t n = neighbour(m.tile, m.y, d);
        // Height is measured from the filler's own tile here, while low_neighbour_in_region
        // measures from the site, so a site that was chosen can still give 0.
        if (height_layer[size_t(n)] <= height_layer[size_t(from)] + kReachableRise &&
            region_layer[size_t(n)] == region_layer[size_t(from)]) {
            moat_stand_x = m.x + DIR_OFFSETS[d].dx;
            moat_stand_y = m.y + DIR_OFFSETS[d].dy;
            moat_stand_site_tile = m.tile;
            return n;
        }
    }
    return 0;
}

// One digging step; site must be a valid row. The first three calls on a new site return false,
// and the fourth turns the tile into moat and returns true.
bool WorldMap::dig_moat_site(int32_t site) {
    MoatSite& m = moat_sites[size_t(site)];
    if (++m.progress < kMoatDug) return false;
    m.assigned = 0;
    m.progress = kMoatDug;
    m.state = MOAT_DUG;
    const size_t t = size_t(m.tile);
    height_layer[t] = 0;
    logic_layer[t] = (logic_layer[t] & ~(LOGIC_MOAT_SITE | LOGIC_PITCH)) | LOGIC_MOAT;
    logic2_layer[t] = 0;
    // The layers have to be written before this point, because refresh_tile_moves_around derives
    // the step flags of the tile and its neighbours from the logic bits and heights.
    map_search.mark_changed_area(kMoatFlood, m.x, m.y);
    map_search.refresh_tile_moves_around(m.y, m.tile);
    map_search.passability_dirty = 1;
    minimap_refresh_request = 1;
    return true;
}

// One filling step, the reverse of dig_moat_site: a dug site goes 4, 3, 2, 1, 0 and only the
// fourth call changes the ground.
bool WorldMap::fill_moat_site(int32_t site) {
    MoatSite& m = moat_sites[size_t(site)];
    if (--m.progress > 0) return false;
    const MoatSite filled = m;
    const size_t t = size_t(filled.tile);
    height_layer[t] = kFilledHeight;
    logic_layer[t] &= ~LOGIC_MOAT;
    map_search.mark_changed_area(kMoatFlood, filled.x, filled.y);
    map_search.refresh_tile_moves_around(filled.y, filled.tile);
    map_search.passability_dirty = 1;
    // The record is given up, not set back to MOAT_TO_DIG, so the tile has to be marked again
    // before anyone digs there.
    free_moat_site(site);
    if (structure_layer[t] != 0) structure_table.refresh_structure_tiles(structure_layer[t]);
    minimap_refresh_request = 1;
    return true;
}

// Covers the whole table regardless of the limit. The per-player totals do not follow until
// count_moat_sites_per_player runs.
void WorldMap::transfer_moat_site_owner(int32_t from, int32_t to) {
    for (int32_t row = 1; row < kMoatSiteRows; ++row) {
        if (moat_sites[size_t(row)].player == from) moat_sites[size_t(row)].player = int8_t(to);
    }
}

void WorldMap::swap_moat_site_owners(int32_t a, int32_t b) {
    for (int32_t row = 1; row < kMoatSiteRows; ++row) {
        int8_t& p = moat_sites[size_t(row)].player;
        if (p == a) {
            // The else matters: with two separate tests, swapping 2 and 5 would turn a 2 into 5
            // and straight back into 2.
            p = int8_t(b);
        } else if (p == b) {
            p = int8_t(a);
        }
    }
}

// ---- Pitch ditches ----------------------------------------------------------------------------

void WorldMap::swap_pitch_ditch_owners(int32_t a, int32_t b) {
    for (int32_t row = 1; row < kPitchDitchRows; ++row) {
        int16_t& p = pitch_ditches[size_t(row)].player;
        if (p == a) {
            p = int16_t(b);
        } else if (p == b) {
            p = int16_t(a);
        }
    }
}

int32_t WorldMap::add_pitch_ditch(int32_t player, int32_t x, int32_t y) {
    if (!map_rows.is_tile_in_play_area(x, y)) return 0;
    const int32_t tile = map_rows.tile_index(x, y);
    // As with moat sites, a ditch already on the tile is returned unchanged, even if it belongs to
    // another player.
    if (const int32_t row = find_pitch_ditch(tile)) return row;
    for (int32_t row = 1; row < kPitchDitchRows; ++row) {
        PitchDitch& p = pitch_ditches[size_t(row)];
        if (p.player != 0) continue;
        p = {};
        p.player = int16_t(player);
        p.serial = players_saved_state.serial_counter++;
        p.x = int16_t(x);
        p.y = int16_t(y);
        p.tile = tile;
        p.state = PITCH_LAID;
        p.phase = int16_t(random_table.secondary_value);
        random_table.next_secondary();
        pitch_ditch_limit = std::max(pitch_ditch_limit, row + 1);
        uint8_t& h = height_layer[size_t(tile)];
        // The subtraction is done in int and held at 0 before it goes back into a byte: height 10
        // becomes 6 and height 2 becomes 0, where an unclamped -2 would wrap to 254.
        h = uint8_t(std::max(h - kPitchDepth, 0));
        logic_layer[size_t(tile)] |= LOGIC_PITCH;
        tile_flags16_layer[size_t(tile)] &= uint16_t(~kPitchImageFlags);
        refresh_mark_layer[size_t(tile)] = kPitchRefreshRuns;
        return row;
    }
    return 0;
}

int32_t WorldMap::find_pitch_ditch(int32_t tile) const {
    for (int32_t row = 1; row < std::min(pitch_ditch_limit, kPitchDitchRows); ++row) {
        const PitchDitch& p = pitch_ditches[size_t(row)];
        if (p.player != 0 && p.tile == tile) return row;
    }
    return 0;
}

// Free rows and row 0 are ignored, so removing a ditch twice does no harm.
void WorldMap::remove_pitch_ditch(int32_t row) {
    if (row <= 0 || row >= kPitchDitchRows || pitch_ditches[size_t(row)].player == 0) return;
    const PitchDitch p = pitch_ditches[size_t(row)];
    const size_t t = size_t(p.tile);
    logic_layer[t] &= ~LOGIC_PITCH;
    tile_flags16_layer[t] &= uint16_t(~kPitchImageFlags);
    // Ground under a wall or a structure keeps its present height; only open ground goes back to
    // its base height.
    if (!(logic_layer[t] & LOGIC_WALL) && structure_layer[t] == 0)
        height_layer[t] = base_height_layer[t];
    map_search.mark_changed_area(kPitchFlood, p.x, p.y);
    pitch_ditches[size_t(row)] = {};
}

int32_t WorldMap::count_free_pitch_ditches() const {
    return int32_t(std::count_if(pitch_ditches.begin(), pitch_ditches.end(),
                                 [](const PitchDitch& p) { return p.player == 0; }));
}

void WorldMap::clear_pitch_ditches() {
    // Set to the full table rather than 0; the recount in update_pitch_ditches brings it down to
    // the rows in use.
    pitch_ditch_limit = kPitchDitchRows;
    pitch_ditches.fill({});
}

// Advances each ditch by one pass: laid, ready, burning, burnt, removed. Nothing here lights the
// first ditch; fire only passes on from one that has burnt out.
void WorldMap::update_pitch_ditches() {
    if (game_session.turn % 10 == kPitchRecountTurn) {
        pitch_ditch_limit = 0;
        for (int32_t row = 1; row < kPitchDitchRows; ++row) {
            if (pitch_ditches[size_t(row)].player != 0) pitch_ditch_limit = row + 1;
        }
    }
    for (int32_t row = 1; row < std::min(pitch_ditch_limit, kPitchDitchRows); ++row) {
        PitchDitch& p = pitch_ditches[size_t(row)];
        if (p.player == 0) continue;
        const size_t t = size_t(p.tile);
        // The map bit decides: when something else has cleared it, as dig_moat_site does, the
        // record is dropped whatever its state.
        if (!(logic_layer[t] & LOGIC_PITCH) || p.state == PITCH_REMOVE) {
            remove_pitch_ditch(row);
            continue;
        }
        switch (p.state) {
            case PITCH_LAID:
                // A new ditch becomes ready only on its first pass, and until then a burning
                // neighbour cannot light it.
                p.state = PITCH_READY;
                p.timer = 0;
                break;
            case PITCH_BURNING:
                if (++p.timer < kBurnTicks) break;
                p.state = PITCH_BURNT;
                p.timer = 0;
                // Even directions are the four straight neighbours, so fire does not cross
                // diagonally.
                for (int32_t d : {0, 2, 4, 6}) {
                    const int32_t n = neighbour(p.tile, p.y, d);
                    if (!(logic_layer[size_t(n)] & LOGIC_PITCH)) continue;
                    const int32_t other = find_pitch_ditch(n);
                    if (other == 0 || pitch_ditches[size_t(other)].state != PITCH_READY) continue;
                    // With this ditch at height 30, a neighbour at 54 catches fire and one at 55
                    // does not.
                    if (std::abs(height_layer[size_t(n)] - height_layer[t]) >= kSpreadHeight)
                        continue;
                    PitchDitch& q = pitch_ditches[size_t(other)];
                    fly_table.spread_fire_default(q.player, q.x * 8, q.y * 8,
                                                  height_layer[size_t(n)], kPitchFireStrength);
                    // The timer needs no reset, as it was set to 0 when the ditch became ready. A
                    // ditch in a later row is still reached in this pass and starts at 1; one in
                    // an earlier row starts on the next pass.
                    q.state = PITCH_BURNING;
                }
                break;
            case PITCH_BURNT:
                if (++p.timer < kBurntTicks) break;
                height_layer[t] = base_height_layer[t];
                p.state = PITCH_REMOVE;
                break;
            default:  // ready: waits for a fire
                break;
        }
    }
}

// ---- Placement helpers ------------------------------------------------------------------------

bool WorldMap::pick_side_two_tiles_out(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The target itself is the fallback, so side_pick_x and side_pick_y are set even when the
    // result is false.
    side_pick_x = x2;
    side_pick_y = y2;
    if (!map_rows.is_tile_in_play_area(x1, y1) || !map_rows.is_tile_in_play_area(x2, y2)) {
        return false;
    }
    const int32_t region = region_layer[size_t(map_rows.tile_index(x1, y1))];
    const int32_t target_top = tile_top_height(map_rows.tile_index(x2, y2));
    // The order settles ties, as a later side must be strictly nearer to win.
    const DirOffset sides[] = {{0, kSideBack}, {0, -kSideBack}, {kSideBack, 0}, {-kSideBack, 0}};
    int32_t best = kFarAway;
    bool found = false;
    for (const DirOffset& s : sides) {
        const int32_t x = x2 + s.dx, y = y2 + s.dy;
        if (!map_rows.is_tile_in_play_area(x, y)) continue;
        const int32_t t = map_rows.tile_index(x, y);
        if (region_layer[size_t(t)] != region) continue;
        if (std::abs(tile_top_height(t) - target_top) >= kSideHeightSpan) continue;
        // The side nearest the start wins. From (10, 10) to (20, 10) the distances are 10, 10, 12
        // and 8, so (18, 10) is picked if its region and height allow.
        const int32_t distance = axis_distance(x, y, x1, y1);
        if (distance < best) {
            best = distance;
            side_pick_x = x;
            side_pick_y = y;
            found = true;
        }
    }
    return found;
}

// Moves row by row through neighbour(), because one vertical step is not a fixed change of tile
// number, and then adds dx along the final row. Nothing checks the edges, so the caller must keep
// the path and the result on the map.
int32_t WorldMap::offset_tile(int32_t tile, int32_t dx, int32_t dy) const {
    int32_t y = row_of(tile);
    const int32_t d = dy > 0 ? 4 : 0;
    for (int32_t i = 0; i < std::abs(dy); ++i) {
        tile = neighbour(tile, y, d);
        y += DIR_OFFSETS[d].dy;
    }
    return tile + dx;
}
