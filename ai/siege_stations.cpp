// The siege stations: archer, support and tent places listed by the planner and booked by
// tribes. The map's station searches turn a marked tile into a slot here. Two small decisions of
// defenders sit with them: when an engineer pours his oil, and when an archer fires a ditch.
#include <cstdlib>

#include "ai/siege_ai.h"
#include "ai/siege_map.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

// Scans slots 1 to N for the tile and, on the way, leaves the first free slot seen in next. A
// result of 0 means not listed, since slot 0 is never scanned; next is then the slot to fill, or 0
// when the list is full.
template <size_t N>
int32_t StationList<N>::find(int32_t tile) {
    next = 0;
    if (tile <= 0) return 0;  // tile 0 is what an empty slot holds
    for (int32_t s = 1; s <= int32_t(N); ++s) {
        const int32_t t = slots[size_t(s)].tile;
        if (t == tile) return s;
        if (t == 0 && next == 0) next = s;
    }
    return 0;
}

// The body of find stands in this file, so the two list sizes are instantiated here for the other
// files that call it.
template struct StationList<199>;
template struct StationList<1999>;

// A tribe keeps its stations as pairs of words, the current slot and right after it the previous
// one. 0 stands for no station, and also answers for tribe 0 or a row that does not exist.
int32_t SiegeAi::tribe_station_slot(int32_t tribe, StationKind kind, bool previous) {
    const Tribe* t = tribe_table.row_at(tribe);
    if (!t || tribe == 0) return 0;
    const int32_t at = (kind == StationKind::archer    ? TRIBE_STATION_ARCHER
                        : kind == StationKind::support ? TRIBE_STATION_SUPPORT
                                                       : TRIBE_STATION_TENT) +
                       (previous ? 1 : 0);
    return t->stations[size_t(at)];
}

// Tells whether this tribe may take the slot, which is stricter than the slot being unbooked. A
// tribe that moved from archer slot 5 to 9 has released 5 for others, but is itself refused 5
// until it moves once more, so it does not swing between two places.
bool SiegeAi::station_free_for(StationKind kind, int32_t slot, int32_t tribe) const {
    const SiegeStation* s = nullptr;
    switch (kind) {
        case StationKind::archer:
            if (archer_stations.is_slot(slot)) s = &archer_stations.slots[size_t(slot)];
            break;
        case StationKind::support:
            if (support_stations.is_slot(slot)) s = &support_stations.slots[size_t(slot)];
            break;
        case StationKind::tent:
            if (tent_stations.is_slot(slot)) s = &tent_stations.slots[size_t(slot)];
            break;
    }
    if (!s) return false;
    // A support station is booked by one word, the others by the tribe and its serial.
    const bool booked = s->tribe != 0 || (kind != StationKind::support && s->serial != 0);
    if (booked) return false;
    if (slot == tribe_station_slot(tribe, kind, false)) return false;
    // The tribe holds one support slot; archers and tents keep the previous one as well.
    return kind == StationKind::support || slot != tribe_station_slot(tribe, kind, true);
}

// Empties the lists alone. The marks on the attack point map and the slot numbers held by the
// tribes stay as they are.
void SiegeAi::clear_stations() {
    archer_stations = {};
    support_stations = {};
    tent_stations = {};
}

namespace {

constexpr int32_t kListedStations = 200;
constexpr int32_t kListedTents = 2000;
constexpr int32_t kBookedCountdown = 3;
constexpr int32_t kStationSearch = 200;
constexpr int32_t kSupportSpacing = 8;
constexpr int32_t kTentSpacing = 6;
constexpr int32_t kOrderBuild = 15;
constexpr int32_t kOrderDigTunnel = 21;
constexpr int32_t kTunnelBuildKind = 66;
constexpr int32_t kTentFootprint = 3;
constexpr int32_t kNoFacing = 15;
constexpr uint32_t kTentGroundBars =
    LOGIC_STRUCTURE_BLOCK | LOGIC_VEG_FOOTPRINT | LOGIC_DARK_GROUND | LOGIC_PITCH_GROUND;
constexpr int32_t kOrth[4] = {0, 2, 4, 6};
constexpr int16_t kTargetPourOil = 20;
constexpr int16_t kTargetPitchDitch = 34;
constexpr int32_t kOilFrame = 4;

// Turns the station count of the last build into the spacing of the next: the fewer places were
// found, the closer they may stand. After 2 stations the spacing is 6, after 12 it is 8, after 20
// or more it is 10. A negative count gives the middle value 8.
int32_t archer_spacing(int32_t last_count) {
    if (last_count < 0) return 8;
    if (last_count <= 1) return 5;
    if (last_count <= 3) return 6;
    if (last_count <= 7) return 7;
    if (last_count <= 19) return 8;
    return 10;
}

// Lists the tile in the station list: a slot already holding it only takes the round, else the
// first free slot (slot 0, unlisted, when the list is full) takes the station.
template <size_t N>
void list_station(StationList<N>& list, int32_t tile, int32_t round) {
    const int32_t s = list.find(tile);
    if (s != 0) {
        // The booking and its countdown stay untouched, so a tribe keeps its place when the same
        // tile is found again in a new round.
        list.slots[size_t(s)].round = round;
        return;
    }
    // The find call above has just set next, so it must run before this line. The closing zeros
    // leave the station unbooked.
    list.slots[size_t(list.next)] = {
        siege_map::tile_x(tile), siege_map::tile_y(tile), tile, round, 0, 0, 0};
}

// Band tiles of class `band` with an orthogonal neighbour of class `beside` whose random pair
// is clear (one neighbour in four, fixed per map) become stations `spacing` apart.
template <size_t N>
int32_t build_band_stations(StationList<N>& list, uint8_t band, uint8_t beside, int32_t spacing,
                            uint8_t bit, int32_t round) {
    auto& map = world_map.attack_point_map;
    int32_t count = 0;
    for (int32_t t = 0; t < kTileCount; ++t) {
        // The whole byte is compared, so a band tile that already carries a mark is passed over.
        // The neighbour below is compared by its class bits alone, because it may be marked.
        if (map[size_t(t)] != band) continue;
        for (const int32_t d : kOrth) {
            const int32_t n = siege_map::neighbour(t, d);
            if (n < 0 || (map[size_t(n)] & SIEGE_CLASS_MASK) != beside ||
                (world_map.tile_random_layer[size_t(n)] & 3) != 0) {
                continue;
            }
            if (map_search.find_flagged_tile_near(spacing, siege_map::tile_x(t),
                                                  siege_map::tile_y(t), bit)) {
                continue;
            }
            // Marked at once, because the spacing search above looks for this bit when the scan
            // comes to later tiles.
            map[size_t(t)] |= bit;
            list_station(list, t, round);
            if (++count >= kListedStations) return count;
            // One fitting neighbour is enough; going on would only test the same tile again.
            break;
        }
    }
    return count;
}

// Drops the stations the current round did not confirm. The build of the same round must therefore
// run first, or every station still stamped with an older round is wiped together with its
// booking.
template <size_t N>
void refresh_list(StationList<N>& list, int32_t round) {
    for (int32_t s = 1; s <= int32_t(N); ++s) {
        SiegeStation& st = list.slots[size_t(s)];
        if (st.round != round) {
            st = {};
            continue;
        }
        // Tribe rows are used again, so the row number alone does not prove the holder still
        // lives; the serial does. When the holder is gone the whole station is cleared, not just
        // its booking, and the slot counts as empty for the next build.
        if (st.tribe != 0 && !tribe_table.tribe_has_serial(st.tribe, st.serial)) {
            st = {};
            continue;
        }
        if (st.countdown > 0) --st.countdown;
    }
}

// The ground round a tent place: within `rise` of its height, no chimp, in the attackers'
// region, nothing built or dug.
bool tent_ground(int32_t tile, int32_t height, int32_t rise, int32_t region) {
    const WorldMap& w = world_map;
    return tile >= 0 && std::abs(w.height_layer[size_t(tile)] - height) <= rise &&
           w.chimp_head_layer[size_t(tile)] <= 0 && w.region_layer[size_t(tile)] == region &&
           (w.logic_layer[size_t(tile)] & kTentGroundBars) == 0;
}

// Tests the 5 by 5 block round the tile by asking for the neighbours of its neighbours. Both rings
// are measured against the centre, not against each other: with the centre at height 20, the inner
// ring must lie from 14 to 26 and the outer from 12 to 28. A block that reaches off the diamond
// fails.
bool flat_tent_place(int32_t tile, int32_t region) {
    const int32_t h = world_map.height_layer[size_t(tile)];
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t n = siege_map::neighbour(tile, d);
        if (!tent_ground(n, h, 6, region)) return false;
        for (int32_t e = 0; e < 8; ++e)
            if (!tent_ground(siege_map::neighbour(n, e), h, 8, region)) return false;
    }
    return true;
}

// The tribe gives up its current slot of the kind (which becomes its previous one) and books
// the new one.
template <size_t N>
void book_station(StationList<N>& list, Tribe& t, int32_t tribe, int32_t at, int32_t slot) {
    const int32_t old = t.stations[size_t(at)];
    if (list.is_slot(old)) {
        list.slots[size_t(old)].tribe = 0;
        list.slots[size_t(old)].serial = 0;
    }
    t.stations[size_t(at + 1)] = int16_t(old);
    SiegeStation& st = list.slots[size_t(slot)];
    st.tribe = tribe;
    st.serial = t.serial;
    st.countdown = kBookedCountdown;
    t.stations[size_t(at)] = int16_t(slot);
}

Chimp* tribe_leader(const Tribe& t) {
    return ChimpTable::valid_row(t.leader) ? &chimp_table[t.leader] : nullptr;
}

// A structure placed for the tribe at the tent place: its row, 0 when the placement failed.
int32_t place_for_tribe(const Tribe& t, int32_t x, int32_t y, int32_t build_kind) {
    WorldMap& w = world_map;
    // The placement reports back through these two world map fields. Both are cleared first, or a
    // row or refusal left by an earlier placement would be read as the result of this one.
    w.last_placed_structure = 0;
    w.site_refused = 0;
    w.place_structure(t.player, x - 1, y - 1, build_kind, kTentFootprint, kNoFacing);
    const int32_t row = w.last_placed_structure;
    if (w.site_refused || !structure_table.is_row(row)) return 0;
    structure_table[row].link = t.attack_group;
    return row;
}

}  // namespace

// Points the archer at the middle of the ditch's tile, with 8 units to a tile: x 10 becomes 84.
// The ditch index is not tested here, so the caller must pass a valid row. The serial is stored
// beside the index to tell this ditch from a later one in the same row.
void aim_archer_at_ditch(Chimp& c, int32_t ditch) {
    const PitchDitch& p = world_map.pitch_ditches[size_t(ditch)];
    // A tile outside the map falls back to tile 0, which keeps the lookups below in range.
    const int32_t tile = p.tile >= 0 && p.tile < kTileCount ? p.tile : 0;
    c.aim_x = int16_t(siege_map::tile_x(tile) * 8 + 4);
    c.aim_y = int16_t(siege_map::tile_y(tile) * 8 + 4);
    c.aim_z = world_map.height_layer[size_t(tile)];
    c.target_object = int16_t(ditch);
    c.target_serial = p.serial;
    c.shot_target = -1;
    c.target_type = kTargetPitchDitch;
}

// Archer stations lie on archer band tiles that touch the support band. The count of one build
// sets the spacing of the next: if 12 stations were found last time the spacing is 8, and if that
// yields only 3, the next build uses 6.
void SiegeAi::build_archer_slots() {
    archer_stations.count =
        build_band_stations(archer_stations, SIEGE_CLASS_ARCHER_BAND, SIEGE_CLASS_SUPPORT_BAND,
                            archer_spacing(last_archer_count), SIEGE_MARK_ARCHER_STATION, round);
    // A build stopped by the limit does not say how many places there were, so the remembered
    // count stays as it was.
    if (archer_stations.count < kListedStations) last_archer_count = archer_stations.count;
}

// Support stations lie on front tiles that touch the archer band. Their spacing is fixed, not fed
// by the last count as for archers.
void SiegeAi::build_support_slots() {
    support_stations.count =
        build_band_stations(support_stations, SIEGE_CLASS_FRONT, SIEGE_CLASS_ARCHER_BAND,
                            kSupportSpacing, SIEGE_MARK_SUPPORT_STATION, round);
}

// Goes over the map in tile order, so of two places closer than the spacing the one with the lower
// index wins. As with the bands, the mark set on a chosen tile is what keeps later ones away.
void SiegeAi::build_tent_slots() {
    auto& map = world_map.attack_point_map;
    int32_t count = 0;
    for (int32_t t = 0; t < kTileCount && count < kListedTents; ++t) {
        // flat_tent_place would turn down an occupied tile too, as it comes back to the centre;
        // asking here first saves up to 72 ground tests.
        if (map[size_t(t)] != SIEGE_CLASS_TENT_BAND || world_map.chimp_head_layer[size_t(t)] > 0)
            continue;
        if (!flat_tent_place(t, start_region)) continue;
        if (map_search.find_flagged_tile_near(kTentSpacing, siege_map::tile_x(t),
                                              siege_map::tile_y(t), SIEGE_MARK_TENT_PLACE)) {
            continue;
        }
        map[size_t(t)] |= SIEGE_MARK_TENT_PLACE;
        list_station(tent_stations, t, round);
        ++count;
    }
    tent_stations.count = count;
}

void SiegeAi::refresh_archer_slots() {
    refresh_list(archer_stations, round);
}
void SiegeAi::refresh_support_slots() {
    refresh_list(support_stations, round);
}
void SiegeAi::refresh_tent_slots() {
    refresh_list(tent_stations, round);
}

// Finds a free station near the leader, books it and marches the tribe there. It returns the slot,
// or 0 with the bookings unchanged when there is no leader or no free station.
int32_t SiegeAi::send_tribe_to_archer_slot(int32_t tribe) {
    Tribe* t = tribe_table.in_use(tribe);
    Chimp* leader = t ? tribe_leader(*t) : nullptr;
    // A tribe with a ladder at the wall is not pulled away from it.
    if (!leader || tribe_table.tribe_has_ladder_at_wall(tribe)) return 0;
    const int32_t slot = map_search.find_free_archer_point_near(kStationSearch, leader->tile_x,
                                                                leader->tile_y, tribe);
    if (!archer_stations.is_slot(slot)) return 0;
    book_station(archer_stations, *t, tribe, TRIBE_STATION_ARCHER, slot);
    const SiegeStation& st = archer_stations.slots[size_t(slot)];
    tribe_table.move_tribe_to(tribe, st.x, st.y, 0, 0, 0);
    return slot;
}

// Searches from the point given by the caller, not from the tribe's own position, so it needs no
// leader.
int32_t SiegeAi::send_tribe_to_support_slot(int32_t x, int32_t y, int32_t tribe) {
    Tribe* t = tribe_table.in_use(tribe);
    if (!t) return 0;
    const int32_t slot = map_search.find_free_support_point_near(kStationSearch, x, y, tribe);
    if (!support_stations.is_slot(slot)) return 0;
    book_station(support_stations, *t, tribe, TRIBE_STATION_SUPPORT, slot);
    const SiegeStation& st = support_stations.slots[size_t(slot)];
    tribe_table.move_tribe_to(tribe, st.x, st.y, 0, 0, 0);
    return slot;
}

namespace {

// Books a tent place near the leader, puts the structure on it and sends the tribe to work there.
// Tents and tunnels draw from the same list and differ by build kind and order.
int32_t build_at_tent_place(SiegeAi& ai, int32_t tribe, int32_t build_kind, int32_t order) {
    Tribe* t = tribe_table.in_use(tribe);
    Chimp* leader = t ? tribe_leader(*t) : nullptr;
    if (!leader) return 0;
    const int32_t slot =
        map_search.find_free_tent_point_near(kStationSearch, leader->tile_x, leader->tile_y, tribe);
    if (!ai.tent_stations.is_slot(slot)) return 0;
    book_station(ai.tent_stations, *t, tribe, TRIBE_STATION_TENT, slot);
    const SiegeStation& st = ai.tent_stations.slots[size_t(slot)];
    const int32_t row = place_for_tribe(*t, st.x, st.y, build_kind);
    // The booking was made before the placement and is not undone when that fails. A tent then
    // still reports its slot, while a tunnel reports 0; in both cases the tribe gets no order.
    if (row == 0) return order == kOrderDigTunnel ? 0 : slot;
    tribe_table.order_tribe({tribe, order, row, structure_table[row].serial, 0});
    return slot;
}

}  // namespace

int32_t SiegeAi::pitch_tent_at_station(int32_t tribe, int32_t build_kind) {
    return build_at_tent_place(*this, tribe, build_kind, kOrderBuild);
}

int32_t SiegeAi::dig_tunnel_at_station(int32_t tribe) {
    return build_at_tent_place(*this, tribe, kTunnelBuildKind, kOrderDigTunnel);
}

// Places a tent near the leader without the station list, so nothing is booked. The result is 1 or
// 0 here, not a slot number.
int32_t SiegeAi::place_siege_tent_for_tribe(int32_t tribe, int32_t build_kind, int32_t class_value,
                                            int32_t order_kind) {
    Tribe* t = tribe_table.in_use(tribe);
    Chimp* leader = t ? tribe_leader(*t) : nullptr;
    if (!leader) return 0;
    int32_t tile = map_search.find_flat_open_3x3_spot(100, leader->tile_x, leader->tile_y,
                                                      class_value, t->player);
    // The near search goes first and the wide one follows only when it finds nothing, so a close
    // spot is preferred.
    if (tile <= 0)
        tile = map_search.find_flat_open_3x3_spot(kStationSearch, leader->tile_x, leader->tile_y,
                                                  class_value, t->player);
    if (tile <= 0 || tile >= kTileCount) return 0;
    // The search gives the centre of the site and the test below is made on its corner. The call
    // to place_for_tribe adds the 1 back because it expects the centre.
    const int32_t x = siege_map::tile_x(tile) - 1, y = siege_map::tile_y(tile) - 1;
    if (!map_rows.is_tile_in_play_area(x, y) ||
        (world_map.logic_layer[size_t(map_rows.tile_index(x, y))] & LOGIC_BLOCKED)) {
        world_map.site_refused = 1;
        return 0;
    }
    const int32_t row = place_for_tribe(*t, x + 1, y + 1, build_kind);
    if (row == 0) return 0;
    structure_table[row].tent_state = 2;
    tribe_table.order_tribe({tribe, order_kind, row, structure_table[row].serial, 0});
    return 1;
}

// Compares troop points, not heads, and asks for more than double: 21 against 10 is enough, 20
// against 10 is not. The defenders are counted over the wider reach, 10 instead of 6, so helpers
// standing farther off still weigh in.
bool SiegeAi::attackers_outnumber(int32_t tile, int32_t defender_player) {
    MapSearch& m = map_search;
    m.count_team_chimps_in_reach(defender_player, 0, 0, tile, 6);
    // Kept aside because the second count overwrites reach_points.
    const int32_t theirs = m.reach_points;
    m.count_team_chimps_in_reach(defender_player, 1, 0, tile, 10);
    return theirs > 2 * m.reach_points;
}

// Decides whether the engineer pours his oil, and returns 1 after setting the target and the
// animation frame. The target is the tile where the first enemy found now stands, so it does not
// follow him when he walks on.
int32_t SiegeAi::engineer_react_to_enemies(int32_t engineer) {
    if (!ChimpTable::valid_row(engineer)) return 0;
    Chimp& c = chimp_table[engineer];
    const Tribe* t = tribe_table.in_use(c.tribe);
    if (!t || c.enemyD > 80) return 0;
    // A human's tribe with stance 0 does not pour of its own accord; tribes steered by the siege
    // code do so at any stance.
    if (!siege_steers_player(c.player) && t->stance == 0) return 0;
    // The search runs on every eighth call that gets this far, which spares the cost of a scan
    // each time. Calls turned away above do not advance the counter.
    if (++c.state_counter < 8) return 0;
    c.state_counter = 0;
    const int32_t tile =
        is_on_diamond(c.tile_x, c.tile_y) ? map_rows.tile_index(c.tile_x, c.tile_y) : -1;
    if (tile < 0) return 0;
    MapSearch& m = map_search;
    // An engineer standing higher than 110 looks one step farther.
    m.count_team_chimps_in_reach(c.player, 0, 0, tile, c.z > 110 ? 5 : 4);
    // With stance 2 a single enemy is enough. Otherwise it takes at least 4 enemies or 20 troop
    // points: 3 enemies worth 15 points are left alone, 2 worth 20 are not.
    const bool crowd =
        t->stance == 2 ? m.reach_count >= 1 : m.reach_count > 3 || m.reach_points >= 20;
    const int32_t first = m.reach_first_chimp;
    if (!crowd || !ChimpTable::valid_row(first)) return 0;
    const Chimp& enemy = chimp_table[first];
    if (is_on_diamond(enemy.tile_x, enemy.tile_y)) {
        const int32_t row =
            world_map.structure_layer[size_t(map_rows.tile_index(enemy.tile_x, enemy.tile_y))];
        const int32_t type = structure_table.is_row(row) ? structure_table[row].type : 0;
        const bool parade = type == STRUCT_PARADEGROUND_OIL || type == STRUCT_PARADEGROUND_ENG ||
                            (type >= STRUCT_PARADEGROUND_MISS && type <= STRUCT_PARADEGROUND_TUN) ||
                            type == STRUCT_CAMPGROUND;
        if (parade) {
            int32_t own = 0, others = 0;
            siege_map::footprint_points(row, c.player, own, others);
            // No oil among friends.
            if (others < own) return 0;
        }
    }
    c.target_type = kTargetPourOil;
    c.target_x = enemy.tile_x;
    c.target_y = enemy.tile_y;
    c.anim_frame = kOilFrame;
    return 1;
}

// Lets a computer player's archer shoot at the pitch ditch under an enemy in place of the enemy
// himself. It is off in single mode and for slots held by a human.
int32_t SiegeAi::archer_target_pitch_ditch(int32_t archer, int32_t enemy) {
    if (net_session.net_mode == NET_MODE_SINGLE || !ChimpTable::valid_row(archer) ||
        !ChimpTable::valid_row(enemy)) {
        return 0;
    }
    Chimp& c = chimp_table[archer];
    if (net_session.slot_has_human(c.player) || net_session.computer_slots[size_t(c.player)] == 0)
        return 0;
    const Chimp& e = chimp_table[enemy];
    if (!is_on_diamond(e.tile_x, e.tile_y)) return 0;
    const int32_t tile = map_rows.tile_index(e.tile_x, e.tile_y);
    // The logic bit is a cheap test on the tile and comes before the ditch lookup and the two
    // troop counts.
    if (!(world_map.logic_layer[size_t(tile)] & LOGIC_PITCH)) return 0;
    const int32_t ditch = world_map.find_pitch_ditch(tile);
    if (ditch <= 0 || ditch >= kPitchDitchRows || !attackers_outnumber(tile, c.player)) return 0;
    aim_archer_at_ditch(c, ditch);
    return 1;
}
