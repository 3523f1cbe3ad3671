// The load check of stored chimp rows and tile lists: a row in use may name only rows, tiles and
// route positions that exist, and every tile list must end, or the file is refused before any
// of it is taken.
#include <array>
#include <cstddef>
#include <cstring>

#include "chimps/chimp_table.h"
#include "world/map_rows.h"
#include "world/veg_record.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kChimpSection = 1015;
constexpr int32_t kChimpHeadSection = 1010;
constexpr int32_t kStructureRows = 2000;
constexpr int32_t kRegionLinks = 200;
// A worker's place in his workplace's four-entry worker list (a cage's beast, a farm's cow alike).
constexpr int32_t kWorkSlots = 4;
// The thing a shot or a blow is aimed at is a building row or a pitch ditch row, the larger table.
constexpr int32_t kTargetObjectRows =
    kPitchDitchRows > kStructureRows ? kPitchDitchRows : kStructureRows;

constexpr const char* kNoChimpRow = "a chimp names a chimp row that does not exist";
constexpr const char* kNoTile = "a chimp stands on or walks to a tile that does not exist";
constexpr const char* kNoStructure = "a chimp names a building row that does not exist";

bool chimp_row_sound(const Chimp& c, RowCheck k) {
    if (c.status == CHIMP_STATUS_FREE)
        return k.within("next_chimp", c.next_chimp, 0, 0, "an empty chimp row is in a tile list");
    const auto row_ref = [&k](const char* field, int32_t v) {
        return k.within(field, v, 0, kChimpRows - 1, kNoChimpRow);
    };
    const auto tile_ref = [&k](const char* field, int32_t v) {
        return k.within(field, v, 0, kTileCount - 1, kNoTile);
    };
    const auto structure_ref = [&k](const char* field, int32_t v) {
        return k.within(field, v, 0, kStructureRows - 1, kNoStructure);
    };
    bool ok =
        k.within("status", c.status, 1, 5, "a chimp row is in no known state") &&
        k.within("type", c.type, 0, kChimpTypeCount - 1, "a chimp is of no known type") &&
        k.within("player", c.player, 0, 8, "a chimp belongs to no player slot") &&
        row_ref("next_chimp", c.next_chimp) && row_ref("fight_target", c.fight_target) &&
        // -1: a shot at the ground (a pitch ditch, a building) with no chimp as its target; -2:
        // a chimp behind a blocked line of flight, shot at as the point where it stands.
        k.within("shot_target", c.shot_target, -2, kChimpRows - 1, kNoChimpRow) &&
        row_ref("prey", c.prey) && row_ref("target_chimp", c.target_chimp) &&
        row_ref("marked_target", c.marked_target) && row_ref("tribe_leader", c.tribe_leader) &&
        k.within("tribe", c.tribe, 0, kTribeRows - 1,
                 "a chimp is in a tribe that does not exist") &&
        structure_ref("work_structure", c.work_structure) && structure_ref("stable", c.stable) &&
        structure_ref("pen_structure", c.pen_structure) &&
        k.within("work_slot", c.work_slot, 0, kWorkSlots - 1,
                 "a worker holds a place his workplace's list does not have") &&
        k.within("target_object", c.target_object, 0, kTargetObjectRows - 1,
                 "a chimp aims at a building or ditch row that does not exist") &&
        k.within("veg_row", c.veg_row, 0, kVegRows - 1,
                 "a chimp names a tree row that does not exist") &&
        k.within("killer_player", c.killer_player, 0, 8, "a chimp was struck by no player slot") &&
        k.within("route_link", c.route_link, 0, kRegionLinks,
                 "a chimp names a region link that does not exist") &&
        k.within("held_link", c.held_link, 0, kRegionLinks,
                 "a chimp names a region link that does not exist") &&
        k.within("facing", c.facing, 0, 7, "a chimp faces no known way") &&
        k.within("strike_facing", c.strike_facing, 0, 7, "a chimp faces no known way") &&
        tile_ref("tile_index", c.tile_index) && tile_ref("next_tile_index", c.next_tile_index) &&
        tile_ref("link_tile", c.link_tile) && tile_ref("route_start_index", c.route_start_index) &&
        tile_ref("route_end_index", c.route_end_index) &&
        k.within("route_length", c.route_length, 0, 800,
                 "a chimp's route is longer than a route can be") &&
        k.within("route_index", c.route_index, 0, c.route_length,
                 "a chimp stands past the end of its route") &&
        k.within("sub_step", c.sub_step, 0, 8,
                 "a chimp is further along a step than a step goes") &&
        k.within("tile_x", c.tile_x, 0, kMapWidth - 1, kNoTile) &&
        k.within("tile_y", c.tile_y, 0, kMapRows - 1, kNoTile) &&
        k.within("next_tile_x", c.next_tile_x, 0, kMapWidth - 1, kNoTile) &&
        k.within("next_tile_y", c.next_tile_y, 0, kMapRows - 1, kNoTile);
    for (int16_t r : c.crew_rows)
        ok = ok && row_ref("crew_rows", r);
    // Words that some types' routines index with: a cow's place among its dairy's animals (place
    // 0 is the farmer's) and the trader a horse follows.
    if (ok && c.type == CHIMP_COW)
        ok = k.within("work_slot", c.work_slot, 1, 3, "a cow holds no place at its dairy");
    if (ok && c.type == CHIMP_TRADER_HORSE) ok = row_ref("trader_row", c.behaviour_876);
    // The word is a digger's tile elsewhere; on a shield it counts the one man inside.
    if (c.type == CHIMP_PORTABLE_SHIELD)
        ok = ok && k.within("crew", c.crew, 0, 1, "a portable shield holds more than its one man");
    return ok;
}

Chimp stored_chimp(std::span<const uint8_t> bytes, int32_t row) {
    Chimp c;
    std::memcpy(static_cast<void*>(&c), bytes.data() + size_t(row) * sizeof(Chimp), sizeof c);
    return c;
}

int16_t stored_next_chimp(std::span<const uint8_t> bytes, int32_t row) {
    int16_t next;
    std::memcpy(&next, bytes.data() + size_t(row) * sizeof(Chimp) + offsetof(Chimp, next_chimp),
                sizeof next);
    return next;
}

}  // namespace

bool check_chimp_rows(std::span<const uint8_t> bytes, LoadRefusal& refusal) {
    if (bytes.size() != sizeof(Chimp) * kChimpRows)
        return refusal.refuse(kChimpSection, -1, nullptr, 0, "the chimp rows have the wrong size");
    // Row 0 is the path finder's copy; it is overwritten before it is ever read.
    for (int32_t row = 1; row < kChimpRows; ++row) {
        if (!chimp_row_sound(stored_chimp(bytes, row), RowCheck(refusal, kChimpSection, row)))
            return false;
    }
    return true;
}

bool check_tile_chimp_lists(std::span<const uint8_t> heads, std::span<const uint8_t> chimp_rows,
                            LoadRefusal& refusal) {
    if (heads.size() != sizeof(int16_t) * kTileCount ||
        chimp_rows.size() != sizeof(Chimp) * kChimpRows)
        return true;  // the sizes are the range checks' to refuse
    // Every list runs up the rows: the insertion finds its place, and a chimp already listed,
    // by that order, so a list that turns back (a loop is one) would have it walk forever or
    // link a chimp twice. A row that two lists share would be dropped from one by a removal
    // from the other. Without either no list can outgrow the table; a crowd of thousands on one
    // tile is the game's own doing (the insertion keeps every chimp), so length refuses nothing.
    static std::array<uint8_t, kChimpRows> seen;
    seen.fill(0);
    for (int32_t tile = 0; tile < kTileCount; ++tile) {
        int16_t head;
        std::memcpy(&head, heads.data() + size_t(tile) * sizeof head, sizeof head);
        RowCheck k(refusal, kChimpHeadSection, tile);
        int32_t prev = 0;
        for (int32_t r = head; r > 0 && r < kChimpRows; r = stored_next_chimp(chimp_rows, r)) {
            if (r <= prev)
                return k.refuse("chimp_list", r, "a tile's chimp list turns back on itself");
            if (seen[size_t(r)]) return k.refuse("chimp_list", r, "a chimp is listed on two tiles");
            seen[size_t(r)] = 1;
            prev = r;
        }
    }
    return true;
}
