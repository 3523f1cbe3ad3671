// Regions: the tiles one flood over the move flags reaches share a number, so that whether a
// unit can walk from one tile to another at all is one comparison. Gates and ladders join
// regions through region links; route planning searches over the links.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// Each pass through the countdown in relabel_regions resets it to this, so unforced relabels are
// at least 200 calls apart.
constexpr int32_t kRelabelTicks = 200;
// West, east, north-west, north, north-east, south-west, south, south-east.
constexpr std::array<int32_t, 8> kLabelOrder = {6, 2, 7, 0, 1, 5, 4, 3};
constexpr int32_t kConnectBudget = 100000;
// Mode 0 drops ladders and mode 2 drops everything else; another value, such as the -1 from
// region_route_exists, filters nothing by kind.
constexpr int32_t kLinkModeNoLadders = 0;
constexpr int32_t kLinkModeLaddersOnly = 2;

// The coordinates come in by value, so a caller may pass the same fields as input and output. Off
// the diamond the coordinates are still stored, but the tile becomes 0.
void set_tile(int32_t x, int32_t y, int32_t& tx, int32_t& ty, int32_t& tile) {
    tx = x;
    ty = y;
    tile = is_on_diamond(x, y) ? map_rows.tile_index(x, y) : 0;
}

// A position off the diamond gives 0, the same answer as an unlabelled tile, so a link end out
// there joins nothing.
int32_t region_at(int32_t x, int32_t y) {
    if (!is_on_diamond(x, y)) return 0;
    return world_map.region_layer[size_t(map_rows.tile_index(x, y))];
}

// A ladder link lives only while the chimp that made it still stands there as a ladder. The serial
// check catches a chimp slot that has since passed to another chimp.
void update_ladder_link(RegionLink& link) {
    const int32_t chimp = link.chimp;
    if (chimp_table.serial(chimp) != link.holder_serial ||
        chimp_table.ai_status(chimp) != kLadderStanding || chimp_table.dying(chimp)) {
        link.active = 0;
        return;
    }
    // add_region_link creates links shut, so a new ladder carries no routes until its first
    // update.
    link.open = 1;
    link.orientation = chimp_table.facing(chimp);
    // The mask keeps the index inside the eight directions; the exit is the tile one step ahead of
    // the entry in that direction.
    const int32_t d = link.orientation & 7;
    set_tile(link.entry_x + DIR_OFFSETS[d].dx, link.entry_y + DIR_OFFSETS[d].dy, link.exit_x,
             link.exit_y, link.exit_tile);
    link.region_a = region_at(link.entry_x, link.entry_y);
    link.region_b = region_at(link.exit_x, link.exit_y);
    // Regions on the search queue are above 0, so -1 can never match and the link has just two
    // ends.
    link.third_region = -1;
}

// The two ends lie one tile beyond either edge of a span of `depth` tiles, `side` tiles across.
// With depth 7 and side 3, a structure at (50, 40) in orientation 2 gets its entry at (57, 43) and
// its exit at (49, 43); in orientation 0 they are (53, 47) and (53, 39). Other orientations keep
// the coordinates already stored.
void update_gate_link(RegionLink& link, int32_t slot, int32_t depth, int32_t side) {
    const int32_t s = link.structure;
    structure_table.set_region_link(s, slot);
    if (structure_table.serial(s) != link.holder_serial) link.active = 0;
    link.owner = structure_table.owner(s);
    // A shut gate leaves the candidates for every player, its owner included, because
    // collect_candidates tests this flag before ownership.
    link.open = structure_table.gate_shut(s) ? 0 : 1;
    const int32_t x = structure_table.tile_x(s), y = structure_table.tile_y(s);
    if (link.orientation == 2) {
        link.entry_x = x + depth, link.entry_y = y + side;
        link.exit_x = x - 1, link.exit_y = y + side;
    } else if (link.orientation == 0) {
        link.entry_x = x + side, link.entry_y = y + depth;
        link.exit_x = x + side, link.exit_y = y - 1;
    }
    set_tile(link.entry_x, link.entry_y, link.entry_x, link.entry_y, link.entry_tile);
    set_tile(link.exit_x, link.exit_y, link.exit_x, link.exit_y, link.exit_tile);
    link.region_a = region_at(link.entry_x, link.entry_y);
    link.region_b = region_at(link.exit_x, link.exit_y);
    // The tile one step in from the structure's corner supplies a third end, so a route can also
    // start, finish or pass through the region there.
    link.third_region = region_at(x + 1, y + 1);
}

// The entry stays where add_region_link put it, on the structure's tile, and the exit is two rows
// up. The link is open for as long as its structure keeps the same serial.
void update_link_kind7(RegionLink& link) {
    if (structure_table.serial(link.structure) != link.holder_serial) link.active = 0;
    link.open = 1;
    set_tile(link.entry_x, link.entry_y - 2, link.exit_x, link.exit_y, link.exit_tile);
    link.region_a = region_at(link.entry_x, link.entry_y);
    link.region_b = region_at(link.exit_x, link.exit_y);
    link.third_region = -1;
}

// The per-kind handlers, indexed by link kind; kinds without one do nothing.
using LinkHandler = void (*)(RegionLink&, int32_t slot);
// The position in this table is the link kind, so entries must not be reordered. In the three gate
// rows side is half of depth - 1, which picks the middle line: 3 of 7, 2 of 5, 1 of 3.
constexpr std::array<LinkHandler, 10> kLinkHandlers = {
    nullptr,
    [](RegionLink& l, int32_t) { update_ladder_link(l); },
    nullptr,
    [](RegionLink& l, int32_t slot) { update_gate_link(l, slot, 7, 3); },
    [](RegionLink& l, int32_t slot) { update_gate_link(l, slot, 5, 2); },
    [](RegionLink& l, int32_t slot) { update_gate_link(l, slot, 3, 1); },
    nullptr,
    [](RegionLink& l, int32_t) { update_link_kind7(l); },
    nullptr,
    nullptr,
};

// Only the first `count` candidates are filled. `used` is indexed by position in that list, not by
// link slot, and is cleared at the start of each search.
struct LinkSearch {
    std::array<int32_t, kRegionLinkSlots> candidates;
    std::array<uint8_t, kRegionLinkSlots> used;
    int32_t count = 0;
};

// The search over regions from the goal toward current: the region next to current on a route
// with the fewest links, or 0. Every candidate queues at most two regions once, so a queue of
// two per candidate and the goal can never overflow, however many regions the map has.
int32_t search_links(const MapSearch& m, LinkSearch& s, int32_t current, int32_t goal,
                     bool ladders) {
    std::array<int32_t, 2 * kRegionLinkSlots + 1> queue;
    int32_t read = 0, write = 0;
    queue[size_t(write++)] = goal;
    s.used.fill(0);
    while (read < write) {
        const int32_t g = queue[size_t(read++)];
        for (int32_t i = 0; i < s.count; ++i) {
            const RegionLink& l = m.links[size_t(s.candidates[size_t(i)])];
            // Links, not regions, are marked as used. Each is crossed once, which ends the search
            // even when links form a loop.
            if (s.used[size_t(i)] || (!ladders && l.kind == REGION_LINK_LADDER)) continue;
            // Each end, with the two others in the order they are queued.
            const std::array<std::array<int32_t, 3>, 3> ends = {{
                {l.region_a, l.region_b, l.third_region},
                {l.region_b, l.region_a, l.third_region},
                {l.third_region, l.region_a, l.region_b},
            }};
            for (const auto& [end, o1, o2] : ends) {
                if (end != g) continue;
                // Searching backward makes the region just taken the first step for the unit. With
                // links 3-5 and 5-9, current 3 and goal 9, the search takes 9, queues 5, then
                // meets 3 across the other link and returns 5.
                if (o1 == current || o2 == current) return g;
                s.used[size_t(i)] = 1;
                // Ends of 0 or -1 are no region; queueing them would join unrelated links whose
                // ends lie on unlabelled tiles.
                if (o1 > 0) queue[size_t(write++)] = o1;
                if (o2 > 0) queue[size_t(write++)] = o2;
                break;
            }
        }
    }
    return 0;
}

// Candidates: the active, open links below link_limit that the player may use in this mode.
void collect_candidates(const MapSearch& m, LinkSearch& s, int32_t player, int32_t mode) {
    // Slot 0 is never handed out, as 0 stands for no link; link_limit is one past the last slot
    // worth scanning.
    for (int32_t slot = 1; slot < std::min(m.link_limit, kRegionLinkSlots); ++slot) {
        const RegionLink& l = m.links[size_t(slot)];
        if (l.active != 1 || !l.open) continue;
        const bool ladder = l.kind == REGION_LINK_LADDER;
        if ((mode == kLinkModeNoLadders && ladder) || (mode == kLinkModeLaddersOnly && !ladder)) {
            continue;
        }
        // Player 0 skips the ownership test. Otherwise a ladder serves its owner's team alone,
        // while other links also admit a stranger when gate_open_for is not 0.
        if (player != 0 && !players.same_team(l.owner, player) &&
            (ladder || structure_table.gate_open_for(l.structure) == 0)) {
            continue;
        }
        s.candidates[size_t(s.count++)] = slot;
    }
}

}  // namespace

int32_t MapSearch::relabel_regions(int32_t force) {
    // The countdown is game state: saved with it and alike on every machine.
    int32_t& countdown = players.game_state.relabel_countdown;
    // Zero drops to -1 at the decrement below, so a forced call gets past both early returns.
    if (force) {
        passability_dirty = 1;
        countdown = 0;
    }
    if (--countdown > 0) return 0;
    countdown = kRelabelTicks;
    // The countdown has already restarted here, so a change made just after this check waits for a
    // later one unless the call is forced.
    if (!passability_dirty) return 0;
    const SearchGuard guard(*this);
    WorldMap& w = world_map;
    ++relabel_count;
    passability_dirty = region_count = labelled_tiles = 0;
    w.region_layer.fill(0);
    region_tile_counts.fill(0);
    // The whole flood runs between this call and the matching one with 0 at the end; a return
    // added in between would leave the gates switched.
    structure_table.set_all_gates(1);
    int32_t n = 1;
    for (int32_t t = 0; t < kTileCount && n < kMaxRegions; ++t) {
        // Blocked tiles cannot start a region, yet a flood may still enter one if a neighbour's
        // move flags lead there. Tiles left over once the labels run out keep 0.
        if (w.region_layer[size_t(t)] != 0 || (w.logic_layer[size_t(t)] & LOGIC_BLOCKED)) continue;
        w.region_layer[size_t(t)] = int16_t(n);
        queue_tiles[0] = t;
        queue_y[0] = map_rows.tile_row[size_t(t)];
        int32_t read = 0, write = 1;
        while (read < write) {
            const int32_t taken = queue_tiles[size_t(read)], y = queue_y[size_t(read)];
            ++read;
            ++region_tile_counts[size_t(n)];
            const uint8_t flags = w.move_flags_layer[size_t(taken)];
            for (int32_t d : kLabelOrder) {
                // The flags alone hold the flood inside the map, since no bounds test follows;
                // bits toward tiles outside it must be clear.
                if (!(flags & (1 << d))) continue;
                const int32_t nb = w.neighbour(taken, y, d);
                if (w.region_layer[size_t(nb)] != 0) continue;
                // Labelling on queueing rather than on taking keeps a tile from entering the queue
                // twice, so the queue never needs more than one place per tile.
                w.region_layer[size_t(nb)] = int16_t(n);
                queue_tiles[size_t(write)] = nb;
                queue_y[size_t(write)] = int16_t(y + DIR_OFFSETS[d].dy);
                ++write;
            }
        }
        ++n;
    }
    // This is one past the highest label: regions 1 to 3 give 4. adopt_saved_regions computes it
    // the same way.
    region_count = n;
    for (int32_t r = 1; r < kMaxRegions; ++r)
        labelled_tiles += region_tile_counts[size_t(r)];
    structure_table.set_all_gates(0);
    return 1;
}

// All labels are checked before anything is written, so a false result leaves the current regions
// as they were. The check also matters because labels index region_tile_counts.
bool MapSearch::adopt_saved_regions(const std::array<int16_t, kTileCount>& saved) {
    for (const int16_t r : saved)
        if (r < 0 || r >= kMaxRegions) return false;
    WorldMap& w = world_map;
    w.region_layer = saved;
    region_tile_counts.fill(0);
    int32_t highest = 0;
    for (const int16_t r : saved) {
        ++region_tile_counts[size_t(r)];
        highest = std::max<int32_t>(highest, r);
    }
    // The loop above counted unlabelled tiles too; relabel_regions never does, so the entry is
    // cleared to match.
    region_tile_counts[0] = 0;
    region_count = highest + 1;
    labelled_tiles = 0;
    for (int32_t r = 1; r < kMaxRegions; ++r)
        labelled_tiles += region_tile_counts[size_t(r)];
    // Whether the game that saved had changes still waiting for a relabel is not stored; a
    // running game all but always has (growing and felled trees alone see to that), and a
    // relabel of a map that did not change gives the same labels.
    passability_dirty = 1;
    return true;
}

// The answer goes to point_x and point_y, with straight neighbours tried before diagonal ones. If
// no neighbour matches, both keep their old values and the caller is not told.
void MapSearch::neighbour_in_region(int32_t region, int32_t x, int32_t y) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    // North, south, east, west, north-east, south-east, south-west, north-west.
    for (int32_t d : {0, 4, 2, 6, 1, 3, 5, 7}) {
        const int32_t nx = x + DIR_OFFSETS[d].dx, ny = y + DIR_OFFSETS[d].dy;
        if (region_at(nx, ny) == region) {
            point_x = nx;
            point_y = ny;
            return;
        }
    }
}

// A nonzero structure makes it the holder, otherwise the chimp is. Returns the slot, or 0 when all
// are taken. The regions and the exit are not set here; update_region_links fills them for kinds
// that have a handler.
int32_t MapSearch::add_region_link(int32_t kind, int32_t structure, int32_t chimp,
                                   int32_t orientation) {
    for (int32_t slot = 1; slot < kRegionLinkSlots; ++slot) {
        RegionLink& l = links[size_t(slot)];
        if (l.active) continue;
        l.active = 1;
        l.kind = kind;
        l.open = 0;
        l.serial = players_saved_state.serial_counter++;
        l.structure = structure;
        l.chimp = chimp;
        if (structure) {
            l.holder_serial = structure_table.serial(structure);
            l.owner = structure_table.owner(structure);
            set_tile(structure_table.tile_x(structure), structure_table.tile_y(structure),
                     l.entry_x, l.entry_y, l.entry_tile);
            if (kind >= REGION_LINK_MAIN_GATE && kind <= REGION_LINK_KIND6) {
                l.orientation = orientation;
            }
        } else {
            l.holder_serial = chimp_table.serial(chimp);
            l.owner = chimp_table.owner(chimp);
            set_tile(chimp_table.tile_x(chimp), chimp_table.tile_y(chimp), l.entry_x, l.entry_y,
                     l.entry_tile);
            chimp_table.set_held_link(chimp, slot);
        }
        link_limit = std::max(link_limit, slot + 1);
        return slot;
    }
    return 0;
}

// The holder's own note of the slot, written by set_region_link or set_held_link, is not touched
// here, nor is link_limit.
void MapSearch::free_region_link(int32_t slot) {
    links[size_t(slot)] = {};
}

void MapSearch::clear_region_links() {
    active_links = 0;
    links.fill({});
}

void MapSearch::update_region_links() {
    active_links = longest_link_queue = 0;
    for (int32_t slot = 1; slot < kRegionLinkSlots; ++slot) {
        RegionLink& l = links[size_t(slot)];
        if (!l.active) continue;
        // Slots are visited in rising order, so the last active one decides: slots 2 and 5 give 3,
        // then 6. With no active link the old limit stays.
        link_limit = slot + 1;
        if (uint32_t(l.kind) < kLinkHandlers.size() && kLinkHandlers[size_t(l.kind)]) {
            kLinkHandlers[size_t(l.kind)](l, slot);
        }
        // Handlers run first because they may end the link; its user count then becomes 0 and the
        // slot is freed just below.
        refresh_link_users(slot);
        if (!l.active) {
            free_region_link(slot);
            continue;
        }
        ++active_links;
        longest_link_queue = std::max(longest_link_queue, l.user_count);
    }
}

// The count is rebuilt from the user list. A chimp keeps its place only if it is alive, has the
// serial it queued with and still has this link as its route.
void MapSearch::refresh_link_users(int32_t slot) {
    RegionLink& l = links[size_t(slot)];
    l.user_count = 0;
    if (!l.active) return;
    for (int32_t i = 0; i < kLinkUsers; ++i) {
        const int32_t chimp = l.users[size_t(i)];
        if (chimp == 0) continue;
        if (chimp_table.status(chimp) == CHIMP_STATUS_ALIVE &&
            chimp_table.serial(chimp) == l.user_serials[size_t(i)] &&
            chimp_table.route_link(chimp) == slot) {
            ++l.user_count;
        } else {
            l.users[size_t(i)] = l.user_serials[size_t(i)] = 0;
        }
    }
}

// Relies on ladder_pass_ran as next_region_on_route left it: 0 means the route was found without
// ladders and nothing is queued. Returns -1 when the link is gone or full, and 1 once the chimp is
// counted.
int32_t MapSearch::queue_chimp_on_link(int32_t slot, int32_t chimp) {
    if (ladder_pass_ran == 0) return 0;
    RegionLink& l = links[size_t(slot)];
    if (!l.active || l.user_count >= kLinkUsers) return -1;
    ++l.user_count;
    const bool gate = l.kind >= REGION_LINK_MAIN_GATE && l.kind <= REGION_LINK_KIND5;
    chimp_table.set_route_link_serial(chimp, gate ? 0 : l.serial);
    for (int32_t i = 0; i < kLinkUsers; ++i) {
        if (l.users[size_t(i)] != 0) continue;
        l.users[size_t(i)] = chimp;
        l.user_serials[size_t(i)] = chimp_table.serial(chimp);
        break;
    }
    return 1;
}

bool MapSearch::link_touches_region(int32_t region, int32_t slot) const {
    const RegionLink& l = links[size_t(slot)];
    return l.active == 1 && l.open && (l.region_a == region || l.region_b == region);
}

// The first pass ignores ladders, so a long way through gates beats a short one over a ladder. The
// result is the next region to enter, or 0 for no route. When current equals goal or either is 0,
// it returns before touching the ladder flags.
int32_t MapSearch::next_region_on_route(int32_t player, int32_t current, int32_t goal,
                                        int32_t mode) {
    if (current == goal) return current;
    if (current == 0 || goal == 0) return 0;
    ++link_route_tests;
    LinkSearch s;
    collect_candidates(*this, s, player, mode);
    ladder_pass_ran = 0;
    if (int32_t g = search_links(*this, s, current, goal, false)) return g;
    ladder_pass_ran = 1;
    route_needs_ladder = 1;
    if (int32_t g = search_links(*this, s, current, goal, true)) return g;
    route_needs_ladder = 0;
    return 0;
}

int32_t MapSearch::region_route_exists(int32_t player, int32_t current, int32_t goal) {
    if (current == goal) return current;
    if (current == 0 || goal == 0) return 0;
    ++region_route_tests;
    LinkSearch s;
    collect_candidates(*this, s, player, -1);
    // Ladders are collected under mode -1 but skipped by this search, so the answer covers the
    // other links only, and the ladder flags stay as they were.
    return search_links(*this, s, current, goal, false);
}

// A path search is costly, so its answer is kept per pair of regions, in either order, and reused
// for any two tiles in them. Once a cache is full, further answers are simply not stored.
bool MapSearch::tiles_connected(int32_t tile1, int32_t tile2) {
    const int32_t r1 = world_map.region_layer[size_t(tile1)];
    const int32_t r2 = world_map.region_layer[size_t(tile2)];
    if (r1 == r2) return true;
    if (r1 == 0 || r2 == 0) return false;
    auto holds = [r1, r2](const std::array<RegionPair, kPairCacheSize>& cache) {
        return std::any_of(cache.begin(), cache.end(), [=](RegionPair p) {
            return (p.a == r1 && p.b == r2) || (p.a == r2 && p.b == r1);
        });
    };
    // The first call after the caches are invalidated wipes both and goes straight to the search;
    // -1 marks a free entry, as labels are never negative.
    if (!pair_cache_valid) {
        pair_cache_valid = 1;
        connected_pairs.fill({-1, -1});
        unconnected_pairs.fill({-1, -1});
    } else if (holds(connected_pairs)) {
        return true;
    } else if (holds(unconnected_pairs)) {
        return false;
    }
    const int32_t y1 = map_rows.tile_row[size_t(tile1)], y2 = map_rows.tile_row[size_t(tile2)];
    const bool connected =
        search_path_wall_aware(map_rows.tile_x_in_row(tile1, y1), y1,
                               map_rows.tile_x_in_row(tile2, y2), y2, kConnectBudget, 0);
    auto& cache = connected ? connected_pairs : unconnected_pairs;
    for (RegionPair& p : cache) {
        if (p.a == -1) {
            p = {r1, r2};
            break;
        }
    }
    return connected;
}

// Only these two kinds go. link_limit is unchanged, and later scans pass over the emptied slots.
void MapSearch::drop_temporary_links() {
    for (int32_t slot = 1; slot < kRegionLinkSlots; ++slot) {
        const int32_t kind = links[size_t(slot)].kind;
        if (links[size_t(slot)].active &&
            (kind == REGION_LINK_KIND6 || kind == REGION_LINK_KIND7)) {
            free_region_link(slot);
        }
    }
}

// Picks the cheapest open ladder that directly joins the two regions and puts its near end in
// point_x and point_y. Returns kNoLinkNeeded if the last route needed no ladder pass, and 0 if
// nothing fits.
int32_t MapSearch::choose_region_link(int32_t chimp, int32_t from_region, int32_t to_region) {
    if (ladder_pass_ran == 0) return kNoLinkNeeded;
    // Each chimp already queued counts as 8 tiles of distance: a ladder 5 tiles away with 2 users
    // scores 21 and loses to an empty one 20 away.
    constexpr int32_t kUserCost = 8;
    constexpr int32_t kFar = 1000;
    const int32_t cx = chimp_table.tile_x(chimp), cy = chimp_table.tile_y(chimp);
    const int32_t type = chimp_table.type(chimp);
    int32_t best = kFar, chosen = 0, reversed = 0;
    for (int32_t slot = 1; slot < std::min(link_limit, kRegionLinkSlots); ++slot) {
        const RegionLink& l = links[size_t(slot)];
        if (!l.active || !l.open || l.kind != REGION_LINK_LADDER ||
            !chimp_table.may_use_link(type, l.kind)) {
            continue;
        }
        const bool forward = l.region_a == from_region && l.region_b == to_region;
        const bool backward = l.region_b == from_region && l.region_a == to_region;
        if (!forward && !backward) continue;
        const int32_t nx = forward ? l.entry_x : l.exit_x, ny = forward ? l.entry_y : l.exit_y;
        const int32_t score =
            std::max(std::abs(cx - nx), std::abs(cy - ny)) + kUserCost * l.user_count;
        // The strict test gives ties to the lower slot and rules out a ladder scoring 1000 or
        // more.
        if (score < best) {
            best = score;
            chosen = slot;
            reversed = forward ? 0 : 1;
            point_x = nx;
            point_y = ny;
        }
    }
    // This is written even when no ladder was chosen, which clears a reversed mark from an earlier
    // route.
    chimp_table.set_route_link_reversed(chimp, reversed);
    if (chosen) return chosen;
    // With no ladder found, the first usable link that has a third region and an end in to_region
    // is taken, whatever its distance. The point is then the end on the to_region side, not the
    // near one.
    for (int32_t slot = 1; slot < kRegionLinkSlots; ++slot) {
        const RegionLink& l = links[size_t(slot)];
        if (!l.active || !l.open || !chimp_table.may_use_link(type, l.kind) ||
            l.third_region <= 0 || (l.region_a != to_region && l.region_b != to_region)) {
            continue;
        }
        const bool entry = l.region_a == to_region;
        point_x = entry ? l.entry_x : l.exit_x;
        point_y = entry ? l.entry_y : l.exit_y;
        return slot;
    }
    return 0;
}
