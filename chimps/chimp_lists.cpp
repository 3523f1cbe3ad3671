// Creation and removal of chimps, and the per-tile lists: every tile's chimps in ascending row
// order, head in the world map's head layer, then Chimp::next_chimp.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "net/chore.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kGirlBit = 0x80;
constexpr int16_t kGirlSpriteSet = 129;
constexpr int16_t kHumanAmmunition = 20;
constexpr int16_t kComputerAmmunition = 40;
constexpr int32_t kFastestWalkerStart = 20;
constexpr int32_t kRepairOrdered = 100;
constexpr int32_t kRepairGiveUp = 50;
constexpr uint8_t kMountedMangonel = 1;
constexpr uint8_t kMountedBallista = 2;

bool slot_has_human(int32_t player) {
    return player >= 0 && player < kSlotCount &&
           net_session.slot_player_ids[size_t(player)] != kNoPlayerId;
}

int16_t& head_of(int32_t tile) {
    return world_map.chimp_head_layer[size_t(tile)];
}

bool tile_in_map(int32_t tile) {
    return tile >= 0 && tile < kTileCount;
}

}  // namespace

int32_t ChimpTable::create_chimp(int32_t player, int32_t colour, int32_t x8, int32_t y8, int32_t z,
                                 int32_t type) {
    int32_t row = std::clamp(free_row_floor, 1, kLastUsableChimpRow + 1);
#ifndef NDEBUG
    // A path that frees or writes rows without lowering the floor would hand out a higher row
    // than the lowest free one, and the game would part from one that searched from row 1.
    for (int32_t r = 1; r < row; ++r)
        assert(rows[size_t(r)].status != CHIMP_STATUS_FREE &&
               "a free row below the search's start");
#endif
    while (row <= kLastUsableChimpRow && rows[size_t(row)].status != CHIMP_STATUS_FREE)
        ++row;
    free_row_floor = row;
    if (row > kLastUsableChimpRow) return 0;
    if (uint32_t(type) >= uint32_t(kChimpTypeCount)) return 0;
    free_row_floor = row + 1;
    row_limit = std::max(row_limit, row + 1);

    Chimp& c = rows[size_t(row)];
    c.serial = players_saved_state.serial_counter++;
    c.status = CHIMP_STATUS_CREATED;
    c.player = int16_t(player);
    c.colour = colour;
    c.birth_colour = int16_t(colour);
    c.pixel_x = int16_t(x8 + 4);
    c.pixel_y = int16_t(y8 + 4);
    c.z = int16_t(z);
    c.created_tick = game_session.turn;
    c.facing = 0;
    set_chimp_type(row, type);
    if (type == CHIMP_SIEGE_TOWER) c.colour = c.birth_colour = 0;
    if (type == CHIMP_RELEASED_BEAST) c.colour = 0;

    c.tile_x = c.next_tile_x = c.destination_x = int16_t(c.pixel_x / 8);
    c.tile_y = c.next_tile_y = c.destination_y = int16_t(c.pixel_y / 8);
    c.sub_step = kAtTileCentre;
    c.crossing = 0;
    c.target_type = 0;
    c.tile_index = map_rows.tile_index(c.tile_x, c.tile_y);
    c.next_tile_index = c.tile_index;

    c.random = random_table.secondary_value;
    random_table.next_secondary();

    if (type == CHIMP_CATAPULT || type == CHIMP_TREBUCHET) {
        // A computer-run slot is one without a human, whether or not a lord sits in it.
        c.ammunition = !slot_has_human(player) && !net_session.in_network_game()
                           ? kComputerAmmunition
                           : kHumanAmmunition;
    }
    if (type == CHIMP_MANGONEL || type == CHIMP_BALLISTA) {
        // The tower remembers which engine it carries so it can man it again later.
        const int32_t s =
            tile_in_map(c.tile_index) ? world_map.structure_layer[size_t(c.tile_index)] : 0;
        if (s > 0) {
            structure_table[s].chimp_flag =
                type == CHIMP_MANGONEL ? kMountedMangonel : kMountedBallista;
        }
    }
    if (type == CHIMP_CHILD && (c.random & kGirlBit)) {
        c.sprite_set = kGirlSpriteSet;
        pick_chimp_name(row);
    }

    relink_chimp_tile(row);
    update_chimp_screen_offset(row);
    return row;
}

void ChimpTable::set_crew_down_beside_engine(int32_t engine, int32_t man, int32_t start) {
    const Chimp& e = rows[size_t(engine)];
    int32_t x = e.tile_x, y = e.tile_y;
    bool placed = false;
    for (int32_t k = 0; k < int32_t(kEngineCrewPlaces.size()) && !placed; ++k) {
        const auto& place = kEngineCrewPlaces[size_t((start + k) & 15)];
        for (int32_t need_empty = 1; need_empty >= 0 && !placed; --need_empty) {
            map_search.find_tile_at_chimp_height(engine, e.tile_x + place[0], e.tile_y + place[1],
                                                 need_empty);
            if (map_search.result_c_tile == 0) continue;
            x = map_search.result_c_x, y = map_search.result_c_y, placed = true;
        }
    }
    chimp_leave_building(man);
    if (!is_on_diamond(x, y)) return;
    put_chimp_on_tile(man, x, y, world_map.height_layer[size_t(map_rows.tile_index(x, y))]);
}

int32_t ChimpTable::activate_chimp(int32_t row) {
    Chimp& c = rows[size_t(row)];
    c.ai_status = c.new_status;
    c.status = CHIMP_STATUS_ALIVE;
    c.order_pending = 1;
    c.old_type = c.type;
    c.idle_anim = -1;
    if (net_session.in_network_game()) {
        c.colour = c.player;
    } else {
        // Player 1's civilians are drawn without team colour outside network games.
        c.colour = chimp_type_is_troop(c.new_type) ? c.player : 0;
        if (c.colour == 0 && c.player > 1) c.colour = c.player;
    }
    set_chimp_type(row, c.new_type);
    return row;
}

void ChimpTable::remove_chimp(int32_t row) {
    Chimp& c = rows[size_t(row)];
    if (c.selected && selected_count > 0) --selected_count;
    if (c.shared_selection >= 1 && c.shared_selection <= 8) {
        int32_t& shared = shared_selection_counts[size_t(c.shared_selection - 1)];
        if (shared > 0) --shared;
    }
    // Where the lords' people fall, their planners learn to go carefully.
    if (!c.ambient && !slot_has_human(c.player) && tile_in_map(c.tile_index)) {
        map_search.add_death_marks_around(c.tile_x, c.tile_y);
    }
    // A ladderman removed without his routine running again (a wall built on his tile) would
    // otherwise leave his ladder tile and its link standing for ever.
    if (c.tile_blocked) unblock_chimp_tile(row);
    unlink_chimp_tile(row);
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    free_row_floor = std::min(free_row_floor, row);
}

void ChimpTable::chimp_enter_building(int32_t row) {
    Chimp& c = rows[size_t(row)];
    c.route_index = c.step_state = 0;
    c.crossing = 0;
    c.order_wait = 0;
    c.sub_step = kAtTileCentre;
    c.inside_building = 1;
    unlink_chimp_tile(row);
}

void ChimpTable::chimp_leave_building(int32_t row) {
    Chimp& c = rows[size_t(row)];
    const bool was_inside = c.inside_building != 0;
    c.route_index = c.step_state = c.inside_building = 0;
    c.crossing = 0;
    c.order_wait = 0;
    c.sub_step = kAtTileCentre;
    if (was_inside) relink_chimp_tile(row);
}

void ChimpTable::chimp_leave_building_if_inside(int32_t row) {
    Chimp& c = rows[size_t(row)];
    if (!c.inside_building) return;
    c.inside_building = 0;
    relink_chimp_tile(row);
}

void ChimpTable::put_chimp_on_tile(int32_t row, int32_t x, int32_t y, int32_t z) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    Chimp& c = rows[size_t(row)];
    c.route_index = c.step_state = 0;
    c.crossing = 0;
    c.sub_step = kAtTileCentre;
    unlink_chimp_tile(row);
    c.pixel_x = int16_t(x * 8 + 4);
    c.pixel_y = int16_t(y * 8 + 4);
    c.z = int16_t(z);
    c.tile_x = c.next_tile_x = int16_t(x);
    c.tile_y = c.next_tile_y = int16_t(y);
    c.tile_index = c.next_tile_index = map_rows.tile_index(x, y);
    relink_chimp_tile(row);
    update_chimp_screen_offset(row);
}

void ChimpTable::relink_chimp_tile(int32_t row) {
    Chimp& c = rows[size_t(row)];
    if (c.crossing) {
        c.tile_index = c.next_tile_index;
        c.tile_x = c.next_tile_x;
        c.tile_y = c.next_tile_y;
    }
    insert_chimp_in_tile_list(row, c.tile_index);
}

void ChimpTable::unlink_chimp_tile(int32_t row) {
    remove_chimp_from_tile_list(row, rows[size_t(row)].tile_index);
}

void ChimpTable::sync_chimp_pixel_position(int32_t row) {
    Chimp& c = rows[size_t(row)];
    if (!tile_in_map(c.tile_index)) return;
    const int32_t y = map_rows.tile_row[size_t(c.tile_index)];
    const int32_t x = map_rows.tile_x_in_row(c.tile_index, y);
    if (x == c.tile_x && y == c.tile_y) return;
    c.tile_x = c.next_tile_x = int16_t(x);
    c.tile_y = c.next_tile_y = int16_t(y);
    c.pixel_x = int16_t(x * 8 + 4);
    c.pixel_y = int16_t(y * 8 + 4);
    update_chimp_screen_offset(row);
}

// A tile's rows lie far apart in the table and each link is read from the row before it, so a
// walk of a long list (a door where hundreds were made) waits for one row after another. Walked
// first, the hints name the rows to ask for, so the misses overlap. A stale hint costs a wasted
// fetch and nothing else; the walk stops where the hints stop rising, as a list does.
void ChimpTable::prefetch_tile_list(int32_t tile, int32_t below_row) const {
    int32_t steps = 0;
    for (int32_t prev = 0, r = head_of(tile); r > prev && r < below_row && steps++ < kMaxTileList;
         prev = r, r = link_hints[size_t(r)]) {
        __builtin_prefetch(&rows[size_t(r)].next_chimp);
        __builtin_prefetch(&rows[size_t(r)].step_state);
    }
}

void ChimpTable::insert_chimp_in_tile_list(int32_t row, int32_t tile) {
    Chimp& c = rows[size_t(row)];
    if (c.inside_building || !tile_in_map(tile)) {
        c.elbowed = 0;
        return;
    }
    // Walk to the last entry below the row and link in after it. The whole list is renumbered,
    // however long, so that no chimp ever falls out of it. The lists run up the rows (the load
    // check refuses any other), so the walk ends.
    //
    // A door can hold thousands of chimps, so the list is walked once: the entries ahead of the
    // new one keep their places, and the walk to the link point only checks their numbers (a
    // removal leaves the ones behind it a place too high) and looks for walkers, whose pace is
    // settled after the whole list is known. Every link the walks read goes into the hints.
    prefetch_tile_list(tile, kChimpRows);
    int32_t prev = 0, r = head_of(tile), place = 0, fastest = kFastestWalkerStart;
    bool renumber_ahead = false, walkers = false;
    for (; r != 0 && r < row; r = rows[size_t(r)].next_chimp) {
        const Chimp& e = rows[size_t(r)];
        link_hints[size_t(r)] = e.next_chimp;
        renumber_ahead |= e.elbowed != place++;
        if (e.step_state == STEP_WALKING) {
            walkers = true;
            fastest = std::min<int32_t>(fastest, e.base_move_delay);
        }
        prev = r;
    }
    // A chimp already in the list stays where it is: linked again it would point at itself.
    if (r == row) return;
    c.list_word_90 = 0;
    if (prev == 0) {
        c.next_chimp = int16_t(head_of(tile));
        head_of(tile) = int16_t(row);
    } else {
        c.next_chimp = rows[size_t(prev)].next_chimp;
        rows[size_t(prev)].next_chimp = int16_t(row);
        link_hints[size_t(prev)] = int16_t(row);
    }
    if (renumber_ahead) {
        int32_t ahead = 0;
        for (int32_t q = head_of(tile); q != row; q = rows[size_t(q)].next_chimp)
            rows[size_t(q)].elbowed = int16_t(ahead++);
    }
    for (r = row; r != 0; r = rows[size_t(r)].next_chimp) {
        Chimp& e = rows[size_t(r)];
        link_hints[size_t(r)] = e.next_chimp;
        e.elbowed = int16_t(place++);
        if (e.step_state == STEP_WALKING) {
            walkers = true;
            fastest = std::min<int32_t>(fastest, e.base_move_delay);
        }
    }
    if (!walkers) return;
    // The first of the fastest walkers keeps going; every other walker not yet slowed waits
    // the longer the further back it stands.
    for (r = head_of(tile); r != 0; r = rows[size_t(r)].next_chimp) {
        Chimp& e = rows[size_t(r)];
        if (e.step_state != STEP_WALKING || e.sloth != 0) continue;
        if (e.base_move_delay > fastest) {
            e.sloth = int16_t(e.elbowed / 2 + 1);
        } else {
            fastest = 0;
        }
    }
}

void ChimpTable::remove_chimp_from_tile_list(int32_t row, int32_t tile) {
    if (tile <= 0 || tile >= kTileCount) return;
    Chimp& c = rows[size_t(row)];
    c.elbowed = 0;
    if (head_of(tile) == row) {
        head_of(tile) = c.next_chimp;
    } else {
        prefetch_tile_list(tile, row);
        int32_t r = head_of(tile), steps = 0;
        while (r != 0 && rows[size_t(r)].next_chimp != row && ++steps <= kChimpRows) {
            r = rows[size_t(r)].next_chimp;
        }
        if (r != 0 && rows[size_t(r)].next_chimp == row) {
            rows[size_t(r)].next_chimp = c.next_chimp;
            link_hints[size_t(r)] = c.next_chimp;
        }
    }
    c.next_chimp = 0;
    link_hints[size_t(row)] = 0;
}

bool ChimpTable::chimp_in_tile_list(int32_t row) const {
    const Chimp& c = rows[size_t(row)];
    if (c.status != CHIMP_STATUS_ALIVE || c.inside_building) return true;
    if (c.tile_index <= 0 || c.tile_index >= kTileCount) return false;
    int32_t steps = 0;
    for (int32_t r = world_map.chimp_head_layer[size_t(c.tile_index)];
         r > 0 && r < kChimpRows && steps++ < kChimpRows; r = rows[size_t(r)].next_chimp) {
        if (r == row) return true;
    }
    return false;
}

bool ChimpTable::ladder_on_tile(int32_t tile) const {
    if (!tile_in_map(tile)) return false;
    int32_t steps = 0;
    for (int32_t r = world_map.chimp_head_layer[size_t(tile)];
         r > 0 && r < kChimpRows && steps++ < kMaxTileList; r = rows[size_t(r)].next_chimp) {
        if (rows[size_t(r)].type == CHIMP_LADDERMAN &&
            rows[size_t(r)].ai_status == kLadderStanding) {
            return true;
        }
    }
    return false;
}

void block_chimp_tile(int32_t row) {
    if (!ChimpTable::valid_row(row)) return;
    Chimp& c = chimp_table[row];
    if (c.tile_index <= 0 || c.tile_index >= kTileCount) return;
    world_map.logic_layer[size_t(c.tile_index)] |= LOGIC_LADDER;
    map_search.add_region_link(REGION_LINK_LADDER, 0, row, c.facing);
    c.tile_blocked = 1;
}

void unblock_chimp_tile(int32_t row) {
    if (!ChimpTable::valid_row(row)) return;
    Chimp& c = chimp_table[row];
    if (c.tile_index > 0 && c.tile_index < kTileCount)
        world_map.logic_layer[size_t(c.tile_index)] &= ~uint32_t(LOGIC_LADDER);
    // The link may already have gone with the ladder; a slot since handed to another holder is
    // left alone.
    const int32_t slot = c.held_link;
    if (slot > 0 && slot < kRegionLinkSlots) {
        const RegionLink& l = map_search.links[size_t(slot)];
        if (l.active && l.kind == REGION_LINK_LADDER && l.chimp == row &&
            l.holder_serial == c.serial) {
            map_search.free_region_link(slot);
        }
    }
    c.held_link = 0;
    c.tile_blocked = 0;
}

bool ChimpTable::ladder_beside_tile(int32_t tile, int32_t y) const {
    constexpr uint32_t kNoLadderGround = 0x4a5015b1;  // blocking bits or a wall
    for (int32_t d = 0; d < 8; d += 2) {
        const int32_t n = world_map.neighbour(tile, y, d);
        if (!tile_in_map(n) || (world_map.logic_layer[size_t(n)] & kNoLadderGround)) continue;
        if (world_map.chimp_head_layer[size_t(n)] != 0 && ladder_on_tile(n)) return true;
    }
    return false;
}

namespace {

// A chimp that stands in a list other than its own tile's, while not passing a link and not
// exempt from the checks.
bool stands_elsewhere(const Chimp& c, int32_t tile) {
    return c.tile_index != tile && c.using_teleport == 0 && c.on_rope == 0;
}

}  // namespace

void ChimpTable::check_tile_chimp_list(int32_t tile) {
    if (tile_list_repair_countdown != 0 || !tile_in_map(tile)) return;
    if (net_session.in_network_game() &&
        (net_session.splinter_state != 0 || net_session.save_freeze != 0)) {
        return;
    }
    const int32_t head = world_map.chimp_head_layer[size_t(tile)];
    bool fault = head < 0 || head >= kChimpRows;
    int32_t steps = 0;
    for (int32_t r = head; !fault && r != 0; r = rows[size_t(r)].next_chimp) {
        fault = r < 0 || r >= kChimpRows || ++steps > kChimpRows ||
                stands_elsewhere(rows[size_t(r)], tile);
    }
    if (!fault) return;
    tile_list_repair_countdown = 1;
    net_session.issue_chore(CHORE_REPAIR_TILE_LISTS);
}

void ChimpTable::repair_tile_chimp_lists() {
    int32_t& counter = tile_list_repair_countdown;
    if (counter <= 0) {
        counter = 0;
        return;
    }
    if (counter < kRepairOrdered) {
        if (++counter >= kRepairGiveUp) counter = 0;
        return;
    }
    counter = 0;
    // Every list is built again from the rows: each chimp outside a building goes into the list
    // of its own tile, so a damaged list loses no chimp, idle or not.
    world_map.chimp_head_layer.fill(0);
    std::array<int16_t, kTileCount>& tails = repair_tails;
    tails.fill(0);
    for (int32_t row = 1; row < kChimpRows; ++row) {
        Chimp& c = rows[size_t(row)];
        c.next_chimp = link_hints[size_t(row)] = 0;
        c.elbowed = 0;
        if (c.status == CHIMP_STATUS_FREE || c.inside_building || !tile_in_map(c.tile_index))
            continue;
        const size_t t = size_t(c.tile_index);
        if (tails[t] == 0) {
            world_map.chimp_head_layer[t] = int16_t(row);
        } else {
            Chimp& last = rows[size_t(tails[t])];
            last.next_chimp = link_hints[size_t(tails[t])] = int16_t(row);
            c.elbowed = int16_t(last.elbowed + 1);
        }
        tails[t] = int16_t(row);
    }
}

bool ChimpTable::tile_lists_consistent() const {
    static std::array<uint8_t, kChimpRows> seen;
    seen.fill(0);
    for (int32_t tile = 0; tile < kTileCount; ++tile) {
        int32_t prev = 0;
        for (int32_t r = world_map.chimp_head_layer[size_t(tile)]; r != 0;
             r = rows[size_t(r)].next_chimp) {
            if (r <= prev || r >= kChimpRows || seen[size_t(r)]) return false;
            const Chimp& c = rows[size_t(r)];
            if (c.status == CHIMP_STATUS_FREE || c.inside_building || stands_elsewhere(c, tile)) {
                return false;
            }
            seen[size_t(r)] = 1;
            prev = r;
        }
    }
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = rows[size_t(row)];
        if (c.status != CHIMP_STATUS_FREE && !c.inside_building && !seen[size_t(row)]) return false;
    }
    return true;
}
