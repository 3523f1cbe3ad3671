// Each player's key-structure slots and the map's signpost slots: the player rules, the workers
// and the computer lords go through them instead of searching the structure table.
#include <algorithm>
#include <array>

#include "ai/siege_ai.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/local_view.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kSignpostSlots = 8;
// Each signpost slot owns four consecutive words: x, y, tile index and one more that is only
// cleared here. Slot 3 starts at word 12.
constexpr int32_t kPointWords = 4;
constexpr int32_t kBarracksSlot = 5, kOtherBarracksSlot = 11;

struct TilePoint {
    int32_t x;
    int32_t y;
};

// The standing point in front of a keep or a campground, by the side its door faces.
TilePoint point_by_facing(const Structure& s, int32_t category) {
    // Offsets count from the structure's own tile. A keep at (50, 60) with facing 4 gives (53,
    // 59), while a campground there gives (53, 66). Any facing other than 2, 4 or 6 takes the
    // default side.
    const int32_t x = s.tile_x, y = s.tile_y;
    if (category == kKeepSlot) {
        switch (s.facing) {
            case 4:
                return {x + 3, y - 1};
            case 2:
                return {x - 1, y + 3};
            case 6:
                return {x + 7, y + 3};
            default:
                return {x + 3, y + 7};
        }
    }
    switch (s.facing) {
        case 4:
            return {x + 3, y + 6};
        case 2:
            return {x, y + 3};
        case 6:
            return {x + 6, y + 3};
        default:
            return {x + 3, y};
    }
}

// The structure type each slot holds; 0 for slots whose type is not checked.
int32_t slot_type(int32_t category) {
    // The keep and the campground fall to the default, so their slots are accepted whatever type
    // the row has.
    switch (category) {
        case 1:
            return STRUCT_GOODS_YARD;
        case 2:
            return STRUCT_GRANARY;
        case 3:
            return STRUCT_ARMOURY;
        case 5:
            return STRUCT_BARRACKS2;
        case 7:
            return STRUCT_TRADEPOST;
        case 9:
            return STRUCT_ENGINEERS_GUILD;
        case 10:
            return STRUCT_TUNNELLERS_GUILD;
        case 11:
            return STRUCT_BARRACKS;
        case 12:
            return STRUCT_OIL_SMELTER;
        default:
            return 0;
    }
}

// The type is tested as well as life, because a slot may name a row that now holds some other
// building.
bool is_live_signpost(int32_t row) {
    return structure_table.is_live(row) && structure_table.structure_type(row) == STRUCT_SIGNPOST;
}

// The map-edge tiles reachable from the signpost's point, nearest first, as the slot's stored
// list of (x, y) pairs: the trader, the animals and the arrivals walk in from them.
void collect_edge_points(int32_t slot, int32_t x, int32_t y) {
    constexpr int32_t kWholeMap = 80400;
    map_search.collect_reachable_edge_tiles(slot, kWholeMap, x, y);
    auto& points = players.game_state.edge_points;
    const size_t first = size_t(slot * kEdgePointsPerSlot);
    // The new list may be shorter than the old one, so the slot's whole stretch is zeroed first;
    // otherwise old tiles would remain behind the new ones.
    std::fill_n(points.begin() + ptrdiff_t(first), kEdgePointsPerSlot, 0);
    const auto& found = players.edge_tiles[size_t(slot)];
    for (int32_t i = 0; i < players.edge_tile_count; ++i) {
        points[first + size_t(2 * i)] = found[size_t(i)].x;
        points[first + size_t(2 * i + 1)] = found[size_t(i)].y;
    }
}

void set_signpost_point(int32_t slot, int32_t row) {
    StructureTable& st = structure_table;
    // The access tile must be found before it is read below, since both the point and the edge
    // search start from it.
    st.find_access_tile(row, 1, 0);
    const Structure& s = st[row];
    int32_t* point = &players.game_state.signpost_points[size_t(slot * kPointWords)];
    point[0] = s.access_x;
    point[1] = s.access_y;
    // Tile 0 stands for a point off the map.
    point[2] = is_on_diamond(s.access_x, s.access_y) ? row_start(s.access_y) + s.access_x : 0;
    collect_edge_points(slot, s.access_x, s.access_y);
}

}  // namespace

// Fills one slot with a structure and its standing point. The categories differ in what happens to
// an earlier holder: some remove it, the stores keep it, and the smelter and campground slots are
// simply overwritten.
void Players::set_key_structure(int32_t row, int32_t player, int32_t category) {
    if (player < 1 || player >= kPlayerRows || category < 0 || category >= kKeyStructureSlots ||
        !structure_table.is_row(row)) {
        return;
    }
    StructureTable& st = structure_table;
    KeyStructureSlot& slot = records[size_t(player)].key_structures[size_t(category)];
    const Structure& s = st[row];
    // A category with no case below keeps (0, 0) and so depends on the play area test like the
    // rest.
    TilePoint point{0, 0};
    switch (category) {
        case kKeepSlot:
            // A player has one keep, so a different one in the slot is marked as removed.
            // Registering the same row again only refreshes its point and must not remove it.
            if (slot.structure != 0 && slot.structure != row)
                st.mark_structure_removed(slot.structure);
            point = point_by_facing(s, category);
            // Placing a keep in the map editor also takes away the goods yard in slot 1.
            if (local_view.current_view == VIEW_MAP_EDITOR) {
                const int32_t yard = records[size_t(player)].key_structures[1].structure;
                if (yard != 0) st.mark_structure_removed(yard);
            }
            break;
        case 5:
        case 7:
        case 9:
        case 10:
        case 11:
            // These slots also hold one structure at a time: the newcomer displaces the old one.
            if (slot.structure != 0 && slot.structure != row)
                st.mark_structure_removed(slot.structure);
            point = {s.access_x, s.access_y};
            break;
        case 1:
        case 2:
        case 3:
            // The first goods yard, granary and armoury keep their slot.
            if (slot.structure != 0) return;
            point = {s.access_x, s.access_y};
            break;
        case 12:
            point = {s.access_x, s.access_y};
            break;
        case kCampgroundSlot:
            point = point_by_facing(s, category);
            break;
        default:
            break;
    }
    // A point outside the play area returns before the slot is written, so its row, point, tile
    // and region change together or not at all.
    if (!map_rows.is_tile_in_play_area(point.x, point.y)) return;
    const int32_t tile = map_rows.tile_index(point.x, point.y);
    slot.structure = row;
    slot.x = point.x;
    slot.y = point.y;
    slot.tile = tile;
    slot.region = world_map.region_layer[size_t(tile)];
}

// Returns the row only if it still stands up to every test, otherwise 0, and changes nothing.
// Unlike set_key_structure it also accepts player 0.
int32_t Players::valid_key_structure(int32_t player, int32_t category) const {
    if (player < 0 || player >= kPlayerRows || category < 0 || category >= kKeyStructureSlots)
        return 0;
    const int32_t row = records[size_t(player)].key_structures[size_t(category)].structure;
    if (row == 0) return 0;
    const StructureTable& st = structure_table;
    const int32_t wanted = slot_type(category);
    if (!st.is_row(row) || !st.is_live(row) || st[row].serial == 0 ||
        (wanted != 0 && st[row].type != wanted))
        return 0;
    // The last test asks the map itself: the structure's own tile must still name this row.
    const Structure& s = st[row];
    return is_on_diamond(s.tile_x, s.tile_y) &&
                   world_map.structure_layer[size_t(s.tile_index)] == row
               ? row
               : 0;
}

void Players::validate_key_structure(int32_t player, int32_t category) {
    // There is no range check before this lookup, so callers must pass a valid player and
    // category. Only the row is cleared; the standing point and tile stay in the slot.
    KeyStructureSlot& slot = records[size_t(player)].key_structures[size_t(category)];
    if (slot.structure != 0 && valid_key_structure(player, category) == 0) slot.structure = 0;
}

void Players::validate_all_key_structures() {
    for (int32_t player = 1; player < kPlayerRows; ++player) {
        for (int32_t category = 0; category < kKeyStructureSlots; ++category)
            validate_key_structure(player, category);
    }
}

void Players::forget_structure(int32_t row) {
    const StructureTable& st = structure_table;
    if (!st.is_row(row)) return;
    // The owner and type are read from the row itself, so this must be called while the row still
    // holds them.
    const int32_t owner = st[row].owner;
    if (owner < 1 || owner >= kPlayerRows) return;
    auto& slots = records[size_t(owner)].key_structures;
    for (KeyStructureSlot& slot : slots) {
        if (slot.structure == row) {
            slot.structure = 0;
            break;
        }
    }
    // A store or barracks slot passes to the owner's next structure of the kind; the slot keeps
    // its standing point.
    int32_t category = -1;
    for (int32_t c : {1, 2, 3, 5, 11}) {
        if (slot_type(c) == st[row].type) category = c;
    }
    // Other types, such as the keep or a guild, have no successor: their slot was emptied above
    // and stays empty.
    if (category < 0) return;
    int32_t next = st.find_structure_of_type(owner, st[row].type);
    // The lost row may still be in the table and come back as the first match, so the search is
    // repeated with that row passed in.
    if (next == row) next = st.find_structure_of_type(owner, st[row].type, row);
    slots[size_t(category)].structure = next;
    // Recruits gather on the parade grounds of the barracks that now holds the slot.
    if (category == kBarracksSlot) structure_table.link_parade_grounds_barracks2(owner);
    if (category == kOtherBarracksSlot) structure_table.link_parade_grounds_barracks(owner);
}

void Players::clear_signposts() {
    game_state.signpost_slots.fill(0);
    game_state.signpost_points.fill(0);
    game_state.edge_points = {};
}

void Players::add_signpost(int32_t row) {
    auto& slots = game_state.signpost_slots;
    int32_t slot = 0;
    // Stops at the first slot that is free, names something no longer a live signpost, or already
    // holds this row. Adding a signpost again therefore refreshes its point in place.
    while (slot < kSignpostSlots && is_live_signpost(slots[size_t(slot)]) &&
           slots[size_t(slot)] != row)
        ++slot;
    if (slot == kSignpostSlots) {
        // A ninth signpost takes the last slot from the one there.
        slot = kSignpostSlots - 1;
        structure_table.remove_structure(slots[size_t(slot)]);
    }
    // Written after the removal above, so that nothing the removal does to the slot can wipe the
    // new row.
    slots[size_t(slot)] = row;
    set_signpost_point(slot, row);
}

void Players::unregister_signpost(int32_t row) {
    // The loop does not stop at the first match, so every slot naming the row is cleared.
    for (size_t slot = 0; slot < game_state.signpost_slots.size(); ++slot) {
        if (game_state.signpost_slots[slot] != row) continue;
        game_state.signpost_slots[slot] = 0;
        std::fill_n(game_state.signpost_points.begin() + ptrdiff_t(4 * slot), 4, 0);
    }
}

// Drops dead entries, closes the gaps and works out all points afresh. Signposts keep their
// relative order, but their slot numbers can change, so a slot number held from before may now
// mean another signpost.
void Players::rebuild_signposts() {
    auto& slots = game_state.signpost_slots;
    game_state.signpost_points.fill(0);
    game_state.edge_points = {};
    for (int32_t& slot : slots) {
        if (!is_live_signpost(slot)) slot = 0;
    }
    int32_t packed = 0;
    for (int32_t slot = 0; slot < kSignpostSlots; ++slot) {
        // Rows {0, 5, 0, 7} become {5, 0, 0, 7} and then {5, 7, 0, 0}. A row already in place is
        // swapped with itself.
        if (slots[size_t(slot)] != 0) std::swap(slots[size_t(packed++)], slots[size_t(slot)]);
    }
    // Points belong to slot numbers, so they can be set only after the packing is finished.
    for (int32_t slot = 0; slot < packed; ++slot)
        set_signpost_point(slot, slots[size_t(slot)]);
}

int32_t Players::count_signposts() const {
    int32_t n = 0;
    for (int32_t row : game_state.signpost_slots)
        n += is_live_signpost(row);
    return n;
}

// Returns a slot number, not a structure row. Signposts in large regions are preferred, so that
// arrivals are less likely to start in a small cut-off area.
int32_t Players::pick_entry_signpost() const {
    constexpr int32_t kLargeRegionTiles = 10000;
    std::array<int32_t, kSignpostSlots> live{}, large{};
    int32_t n = 0, b = 0;
    for (int32_t slot = 0; slot < kSignpostSlots; ++slot) {
        if (!is_live_signpost(game_state.signpost_slots[size_t(slot)])) continue;
        live[size_t(n++)] = slot;
        const int32_t x = game_state.signpost_points[size_t(4 * slot)];
        const int32_t y = game_state.signpost_points[size_t(4 * slot + 1)];
        // A signpost whose point is off the map still counts as live, but can't be classed as
        // large.
        if (!is_on_diamond(x, y)) continue;
        const int32_t region = world_map.region_layer[size_t(map_rows.tile_index(x, y))];
        if (region > 0 && region < int32_t(map_search.region_tile_counts.size()) &&
            map_search.region_tile_counts[size_t(region)] > kLargeRegionTiles)
            large[size_t(b++)] = slot;
    }
    const int32_t r = random_table.primary_value;
    // With no signposts, or with several but none in a large region, the answer is slot 0. A
    // caller can't tell these cases from a real choice of slot 0.
    if (n <= 1 || b == 0) return n == 1 ? live[0] : 0;
    // With four live signposts of which slots 1, 4 and 6 are large, a random value of 7 gives 7 %
    // 3 = 1 and picks slot 4.
    return b == n ? live[size_t(r % n)] : large[size_t(r % b)];
}

namespace {

constexpr int32_t kLadderRoutes = 2;

// The pathing region the home point lies in now. The region stored with the slot is the one of
// the day it was set: every relabelling renumbers the regions, and walls and moats cut them.
int32_t region_at_slot(const KeyStructureSlot& slot) {
    // Tile 0 means the slot was never given a point; it and anything past the layer give region 0,
    // which callers read as no region.
    if (slot.tile <= 0 || slot.tile >= int32_t(world_map.region_layer.size())) return 0;
    return world_map.region_layer[size_t(slot.tile)];
}

bool homes_connected(int32_t player, int32_t other, int32_t mode) {
    if (player < 1 || player >= kPlayerRows || other < 1 || other >= kPlayerRows) return false;
    // A missing keep on either side counts as connected, before any region is looked at.
    if (players[player].key_structures[kKeepSlot].structure == 0 ||
        players[other].key_structures[kKeepSlot].structure == 0) {
        return true;
    }
    const int32_t from = players.home_region(player), to = players.home_region(other);
    // Region 0 can't be routed from or to, so an unknown home is unreachable even if both are 0.
    if (from == 0 || to == 0) return false;
    if (from == to) return true;
    return map_search.next_region_on_route(player, from, to, mode) != 0;
}

}  // namespace

// The campground slot, not the keep, marks where a player's home lies. The region is read from the
// map on each call, so it follows walls and moats as they change.
int32_t Players::home_region(int32_t player) const {
    if (player < 1 || player >= kPlayerRows) return 0;
    return region_at_slot(records[size_t(player)].key_structures[kCampgroundSlot]);
}

// Differs from can_reach_player_home only in the route mode handed to the search: 0 here,
// kLadderRoutes there.
bool Players::can_reach_player(int32_t player, int32_t other) {
    return homes_connected(player, other, 0);
}

bool Players::can_reach_player_home(int32_t player, int32_t other) {
    return homes_connected(player, other, kLadderRoutes);
}

bool Players::can_reach_marked_point(int32_t player) {
    if (player < 1 || player >= kPlayerRows) return false;
    // The marked point is the first signpost slot's. With no signpost the words are 0, and the
    // play area test decides.
    const int32_t x = game_state.signpost_points[0], y = game_state.signpost_points[1];
    if (!map_rows.is_tile_in_play_area(x, y)) return false;
    const int32_t to = world_map.region_layer[size_t(map_rows.tile_index(x, y))];
    const int32_t from = players.home_region(player);
    // There is no shortcut for a shared region here, unlike homes_connected; the route search
    // gives the answer.
    return from != 0 && to != 0 && map_search.next_region_on_route(player, from, to, 0) != 0;
}

namespace {

// Whether the player's home region reaches the point the siege AI gave the invasion slot.
bool reaches_slot_point(int32_t player, int32_t attacker, int32_t slot, int32_t mode,
                        bool same_region_counts) {
    if (player < 1 || player >= kPlayerRows || slot < 1 || slot >= kInvasionSlots) return false;
    // Clamped so that the stored entry can't index past the eight signpost slots.
    const int32_t entry = std::clamp<int32_t>(siege_ai.slots.slot_entry[size_t(slot)], 0, 7);
    const auto& points = players.game_state.signpost_points;
    const int32_t x = points[size_t(4 * entry)], y = points[size_t(4 * entry + 1)];
    if (!map_rows.is_tile_in_play_area(x, y)) return false;
    const int32_t to = world_map.region_layer[size_t(map_rows.tile_index(x, y))];
    const int32_t from = players.home_region(player);
    if (from == 0 || to == 0) return false;
    if (same_region_counts && from == to) return true;
    // The route runs from the defender's home to the entry point, but the search is asked on
    // behalf of the attacker.
    return map_search.next_region_on_route(attacker, from, to, mode) != 0;
}

}  // namespace

bool Players::can_reach_attack_point(int32_t player, int32_t attacker, int32_t slot) {
    // A home in the same region as the entry point is reachable at once, without a route search.
    return reaches_slot_point(player, attacker, slot, 0, true);
}

bool Players::can_reach_attack_point_mode2(int32_t player, int32_t attacker, int32_t slot) {
    // Here a shared region is no shortcut: the search in ladder mode must itself find a route.
    return reaches_slot_point(player, attacker, slot, kLadderRoutes, false);
}

// The lists exist for the computer lords' random targets, so single-player games keep none. A
// switched-off workplace is left out: the lords aim at what works.
void Players::add_owned_building(int32_t row) {
    if (net_session.net_mode == NET_MODE_SINGLE || !structure_table.is_row(row)) return;
    const Structure& s = structure_table[row];
    if (s.owner < 1 || s.owner >= kPlayerRows || s.switched_off != 0) return;
    int32_t& count = owned_structure_counts[size_t(s.owner)];
    // A full list quietly ignores further buildings. Rows are not checked for duplicates, so
    // adding one twice would double its chance of being picked.
    if (count >= kOwnedStructureListSize) return;
    owned_structures[size_t(s.owner)][size_t(count)] = int16_t(row);
    ++count;
}

int32_t Players::pick_random_owned_structure(int32_t player) {
    if (player < 1 || player >= kPlayerRows) return 0;
    const int32_t count = owned_structure_counts[size_t(player)];
    // Tested first because the count is the divisor below; 0 means there is no building to pick.
    if (count <= 0) return 0;
    const int32_t row =
        owned_structures[size_t(player)][size_t(random_table.secondary_value % count)];
    // Advanced only after the pick, and only when one was made, so the next call draws on a fresh
    // value.
    random_table.next_secondary();
    return row;
}

namespace {

// The largest home region, by map size, that still counts as a closed-off home; above it the
// region is open country however the regions were cut.
int32_t sealed_region_limit(int32_t map_size) {
    switch (map_size) {
        case 160:
            return 8000;
        case 200:
            return 10000;
        case 300:
            return 20000;
        case 400:
            return 25000;
        default:
            // A map size not listed gets a limit of 0, so no home on such a map can count as
            // sealed.
            return 0;
    }
}

}  // namespace

// A home is sealed off when its region is a walled pocket (neither tiny nor most of the map) that
// no living enemy's campground shares.
bool Players::is_sealed_from_enemies(int32_t player) const {
    if (player < 1 || player >= kPlayerRows) return false;
    const KeyStructureSlot& camp = records[size_t(player)].key_structures[kCampgroundSlot];
    if (camp.structure == 0) return false;
    const int32_t region = region_at_slot(camp);
    if (region <= 0 || region >= kMaxRegions) return false;
    const int64_t tiles = map_search.region_tile_counts[size_t(region)];
    // Written as tiles * 4 > labelled * 3 to test for three quarters without fractions, in 64 bits
    // so the products can't overflow. With 20000 labelled tiles, a region of 15001 is too large.
    if (tiles < 300 || tiles * 4 > int64_t(map_search.labelled_tiles) * 3) return false;
    if (tiles > sealed_region_limit(world_map.map_size)) return false;
    for (int32_t other = 1; other < kPlayerRows; ++other) {
        // Team mates may share the pocket without breaking the seal.
        if (other == player || same_team(other, player)) continue;
        // A slot counts only if a person or a computer lord holds it, so records of empty slots
        // are ignored.
        const bool held = net_session.slot_player_ids[size_t(other)] != kNoPlayerId ||
                          net_session.computer_slots[size_t(other)] != 0;
        // An enemy matters only with a campground and a living lord. Both regions come from the
        // present map, not from the number stored in the slot, so the comparison stays valid after
        // a relabelling.
        const KeyStructureSlot& theirs = records[size_t(other)].key_structures[kCampgroundSlot];
        if (held && theirs.structure != 0 && records[size_t(other)].lord_killed == 0 &&
            region_at_slot(theirs) == region)
            return false;
    }
    return true;
}
