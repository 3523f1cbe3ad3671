// The load check of stored chimp rows: a row in use may name only rows, tiles and route
// positions that exist, or the file is refused before any of it is taken.
#include <cstring>

#include "chimps/chimp_table.h"
#include "world/map_rows.h"

namespace {

constexpr int32_t kStructureRows = 2000;
constexpr int32_t kRegionLinks = 200;

bool within(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v <= hi;
}

bool row_ref(int32_t v) {
    return within(v, 0, kChimpRows - 1);
}

bool tile_ref(int32_t v) {
    return within(v, 0, kTileCount - 1);
}

bool chimp_row_valid(const Chimp& c) {
    if (c.status == CHIMP_STATUS_FREE) return c.next_chimp == 0;
    const bool rows_ok =
        row_ref(c.next_chimp) && row_ref(c.fight_target) && row_ref(c.shot_target) &&
        row_ref(c.prey) && row_ref(c.target_chimp) && row_ref(c.marked_target) &&
        row_ref(c.tribe_leader) && within(c.tribe, 0, kTribeRows - 1) &&
        within(c.work_structure, 0, kStructureRows - 1) &&
        within(c.stable, 0, kStructureRows - 1) && within(c.pen_structure, 0, kStructureRows - 1) &&
        within(c.route_link, 0, kRegionLinks) && within(c.held_link, 0, kRegionLinks);
    bool crew_ok = true;
    for (int16_t r : c.crew_rows)
        crew_ok = crew_ok && row_ref(r);
    return rows_ok && crew_ok && within(c.status, 1, 5) && within(c.type, 0, kChimpTypeCount - 1) &&
           within(c.player, 0, 8) && within(c.facing, 0, 7) && within(c.strike_facing, 0, 7) &&
           tile_ref(c.tile_index) && tile_ref(c.next_tile_index) && tile_ref(c.link_tile) &&
           tile_ref(c.route_start_index) && tile_ref(c.route_end_index) &&
           within(c.route_length, 0, 800) && within(c.route_index, 0, c.route_length) &&
           within(c.sub_step, 0, 8) && within(c.tile_x, 0, kMapWidth - 1) &&
           within(c.tile_y, 0, kMapRows - 1) && within(c.next_tile_x, 0, kMapWidth - 1) &&
           within(c.next_tile_y, 0, kMapRows - 1);
}

}  // namespace

const char* check_chimp_rows(const uint8_t* bytes, size_t size) {
    if (size != sizeof(Chimp) * kChimpRows) return "the chimp rows have the wrong size";
    static Chimp c;
    // Row 0 is the path finder's copy; it is overwritten before it is ever read.
    for (size_t row = 1; row < size_t(kChimpRows); ++row) {
        std::memcpy(static_cast<void*>(&c), bytes + row * sizeof(Chimp), sizeof(Chimp));
        if (!chimp_row_valid(c))
            return "a chimp row names a row, tile or route step that does not exist";
    }
    return nullptr;
}
