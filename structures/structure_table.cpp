/*
 * Sets up and clears the table of structure rows, answers small questions about a single row, and
 * vets stored rows before a load. The row queries test the row number before they touch the table
 * and fall back to 0 or false. The load check works on raw bytes rather than on the live table:
 * each row is copied out, its own fields are tested first, then the words that matter only to
 * certain types. The first failing test fills in the refusal and ends the whole check.
 */
#include "structures/structure_table.h"

#include "structures/handlers_military.h"
#include "structures/structure_types.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/os.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

StructureTable structure_table;
TimedMarkers timed_markers;
PlacementUndo placement_undo;
int32_t current_structure;
std::array<int32_t, 9> killing_pit_counts;
int32_t last_wall_stone;

namespace {

// Used as an inclusive top, so owner and fired_by may be 0 to 8. The two row counts below are
// exclusive: a chimp reference may be 0 to 9999.
constexpr int32_t kPlayerCount = 8;
constexpr int32_t kChimpRowCount = 10000;
constexpr int32_t kTribeRowCount = 1250;

}  // namespace

// The bounds test comes first because it guards the indexing. A free row never matches, even when
// its serial agrees.
bool StructureTable::matches(int32_t row, int32_t serial) const {
    return is_row(row) && rows[size_t(row)].state != STRUCT_STATE_FREE &&
           rows[size_t(row)].serial == serial;
}

// The zeroing covers header, rows and trailer, including the cost table, so every field that
// starts with another value has to be set after it.
void StructureTable::construct() {
    // Zeroed in place: the table is too large to build as a temporary.
    platform::zero_memory(this, sizeof *this);
    creation_time = platform::clock_ms();
    redraw_fields = 1;
    passability_dirty = 0;
    clear_rows();
    row_limit = kStructureRows;
}

// Leaves the trailer alone, so the costs survive when only the rows are emptied.
void StructureTable::clear_rows() {
    live_count = 0;
    platform::zero_memory(rows.data(), sizeof rows);
    // The next tick's loops cover the whole table until it recomputes the limit.
    row_limit = kStructureRows;
}

uint8_t* StructureTable::stored_row(int32_t row) {
    // Row 0 is allowed here, unlike in is_row, because the stored section includes it. The pointer
    // leads into the live table, so writes through it change the row.
    if (row < 0 || row >= kStructureRows) return nullptr;
    return reinterpret_cast<uint8_t*>(&rows[size_t(row)]);
}

// The state is not tested: a free row answers with whatever type it still holds. The height
// queries below pass the 0 of an outside row on, and so read the properties of type 0.
int32_t StructureTable::structure_type(int32_t row) const {
    return is_row(row) ? rows[size_t(row)].type : 0;
}

bool StructureTable::is_live(int32_t row) const {
    return is_row(row) && rows[size_t(row)].state != STRUCT_STATE_FREE;
}

int32_t StructureTable::owner(int32_t row) const {
    return is_row(row) ? rows[size_t(row)].owner : 0;
}

int32_t StructureTable::get_structure_top_height(int32_t row) const {
    return structure_type_props(structure_type(row)).top_height;
}

// The walkable top does not follow the local "tops hidden" view setting: chimps stand on it, and
// the simulation never reads a view setting.
int32_t StructureTable::get_platform_height(int32_t row) const {
    return structure_type_props(structure_type(row)).platform_height;
}

int32_t StructureTable::height_word(int32_t row) const {
    return is_row(row) ? rows[size_t(row)].height_flag : 0;
}

bool StructureTable::hides_tiles_behind(int32_t row) const {
    return is_row(row) && rows[size_t(row)].is_defence != 0;
}

bool StructureTable::casts_no_shadow(int32_t row) const {
    return is_row(row) && rows[size_t(row)].map_flag != 0;
}

int32_t StructureTable::is_damageable_structure(int32_t row) const {
    if (!is_row(row)) return 0;
    const int32_t type = rows[size_t(row)].type;
    // These gates and towers answer 1 whatever the property table says. The range test needs the
    // five tower types to stay consecutive in the enum.
    if (type == STRUCT_GATE_MAIN || type == STRUCT_GATE_INNER ||
        (type >= STRUCT_TOWER1 && type <= STRUCT_TOWER5))
        return 1;
    return structure_type_props(type).damageable;
}

int32_t StructureTable::engineers_for_siege_tent(int32_t row) const {
    return engineers_for_siege_tent_type(structure_type(row));
}

int32_t StructureTable::engineers_still_needed(int32_t row) const {
    const int32_t type = structure_type(row);
    if (type == STRUCT_NONE) return 0;
    const int32_t crew = engineers_for_siege_tent_type(type);
    // A crew of 0 means the type is no siege tent. For a crew of 4 with 1 worker present the
    // answer is 3.
    return crew == 0 ? 0 : crew - rows[size_t(row)].workers_present;
}

void StructureTable::refresh_structure_tiles(int32_t row) {
    world_map.refresh_structure_tiles(row);
}

void StructureTable::refresh_all_structure_tiles() {
    // Runs to the end of the table rather than to row_limit, so it doesn't depend on that limit
    // being up to date.
    for (int32_t row = 1; row < kStructureRows; ++row) {
        if (rows[size_t(row)].state != STRUCT_STATE_FREE) world_map.refresh_structure_tiles(row);
    }
}

void StructureTable::refresh_all_footprint_marks() {
    for (int32_t row = 1; row < kStructureRows; ++row) {
        if (rows[size_t(row)].state != STRUCT_STATE_FREE) world_map.mark_structure_anchors(row);
    }
}

// ---- Load check --------------------------------------------------------------------------------

namespace {

constexpr int32_t kStructureSection = 1013;
constexpr const char* kNoChimpRow = "a building names a chimp row that does not exist";
constexpr const char* kOffTheMap = "a building stands off the map";
// Far more of one kind than any store takes, and little enough that no sum of them overflows.
constexpr int32_t kMostGoodsHeld = 65535;

template <size_t N>
bool all_rows_within(RowCheck& k, const char* field, const std::array<int16_t, N>& refs,
                     int32_t limit) {
    // The limit is a count, while the check takes an inclusive top, hence limit - 1. A slot
    // holding 0 passes.
    for (int16_t r : refs) {
        if (!k.within(field, r, 0, limit - 1, kNoChimpRow)) return false;
    }
    return true;
}

// The words the fire, the gates and the hits divide by or index with.
bool fire_and_gates_sound(const Structure& s, RowCheck& k) {
    // row_is_sound has already let sizes from 0 upward through, so what this adds is the refusal
    // of a side of 0, under its own message.
    if (!k.within("size", s.size, 1, kMaxFootprintSide, "a building has no footprint") ||
        !k.within("fired_by", s.fired_by, 0, kPlayerCount, "a fire was set by no player slot")) {
        return false;
    }
    // Relies on the gate types lying together in the enum from main to wood. The passage word of
    // other types is not looked at.
    const bool gate = s.type >= STRUCT_GATE_MAIN && s.type <= STRUCT_GATE_WOOD;
    if (gate && !k.within("gate_passage", s.gate_passage, 0, kRegionLinkSlots - 1,
                          "a gate names a passage that does not exist")) {
        return false;
    }
    // The same types is_damageable_structure always answers 1 for. Other types may have 0 hit
    // points here and still pass.
    const bool marked = s.type == STRUCT_GATE_MAIN || s.type == STRUCT_GATE_INNER ||
                        (s.type >= STRUCT_TOWER1 && s.type <= STRUCT_TOWER5);
    if (marked && s.max_hit_points <= 0)
        return k.refuse("max_hit_points", s.max_hit_points, "a gate or tower has no hit points");
    // Only 0, 2, 4 and 6 pass. The test for negatives is needed because -2 also leaves a remainder
    // of 0.
    if (s.type == STRUCT_DRAWBRIDGE && (s.variant < 0 || s.variant > 6 || s.variant % 2 != 0))
        return k.refuse("variant", s.variant, "a drawbridge faces no known way");
    return true;
}

// The words of one family that pick a step, a slot, a look or a chimp: a dairy's step and cow,
// the next field tile a farm draws, a house's look, the miller at the sack hoist.
bool family_words_sound(const Structure& s, RowCheck& k) {
    switch (s.type) {
        case STRUCT_CATTLEFARM:
            return k.within("cattle_bytes", s.cattle_bytes[0], 0, 6,
                            "a dairy is at no known step") &&
                   k.within("cattle_bytes", s.cattle_bytes[1], 0, 3,
                            "a dairy milks no cow of its own");
        case STRUCT_WHEATFARM:
        case STRUCT_HOPSFARM:
            return k.within("field_refresh", s.field_refresh, 0, 35,
                            "a farm draws a field tile it does not have");
        case STRUCT_HOUSE1:
            return k.within("house_word", s.house_word, 0, 6, "a house has no known look");
        case STRUCT_MILL:
            return k.within("mill_word", s.mill_word, 0, kChimpRowCount - 1, kNoChimpRow);
        default:
            return true;
    }
}

// A stored row whose references all point into their tables and whose footprint lies on the map.
bool row_is_sound(const Structure& s, RowCheck k) {
    // A free row passes whatever else its bytes hold.
    if (s.state == STRUCT_STATE_FREE) return true;
    if (!k.within("state", s.state, STRUCT_STATE_NEW, STRUCT_STATE_REMOVING,
                  "a building row is in no known state") ||
        !k.within("type", s.type, 0, kStructureTypeCount - 1, "a building is of no known type") ||
        !k.within("owner", s.owner, 0, kPlayerCount, "a building belongs to no player slot") ||
        !k.within("size", s.size, 0, kMaxFootprintSide,
                  "a building's footprint has no known size")) {
        return false;
    }
    // With a side of 3 at column x the footprint covers x to x + 2, so x + 3 may equal the map
    // width but not exceed it. The refusal reports tile_x even when the row coordinate is at
    // fault.
    if (!is_on_diamond(s.tile_x, s.tile_y) || s.tile_x + s.size > kMapWidth ||
        s.tile_y + s.size > kMapRows) {
        return k.refuse("tile_x", s.tile_x, kOffTheMap);
    }
    // The index repeats what tile_x and tile_y say, so the two must agree. Testing this after the
    // map check means row_start is given only a row that is on the map.
    if (s.tile_index != row_start(s.tile_y) + s.tile_x)
        return k.refuse("tile_index", s.tile_index, "a building's tile index is not its tile's");
    // An access tile of 0, 0 passes as no door. If just one of the two is 0, the pair is still
    // tested.
    if ((s.access_x != 0 || s.access_y != 0) && !is_on_diamond(s.access_x, s.access_y))
        return k.refuse("access_x", s.access_x, "a building's door lies off the map");
    // Only the range of each reference is tested, not whether the row it names is in use.
    if (!k.within("linked_structure", s.linked_structure, 0, kStructureRows - 1,
                  "a building names a building row that does not exist") ||
        !k.within("linked_chimp", s.linked_chimp, 0, kChimpRowCount - 1, kNoChimpRow) ||
        !k.within("animal", s.animal, 0, kChimpRowCount - 1, kNoChimpRow) ||
        !k.within("camp_block.tribe", s.camp_block.tribe, 0, kTribeRowCount - 1,
                  "a building names a tribe that does not exist") ||
        !k.within("goods_kind", s.goods_kind, 0, 24, "a building holds goods of no known kind")) {
        return false;
    }
    if (!all_rows_within(k, "worker", s.worker, kChimpRowCount) ||
        !all_rows_within(k, "attached", s.attached, kChimpRowCount) ||
        !all_rows_within(k, "tower_engine", s.tower_engine, kChimpRowCount)) {
        return false;
    }
    for (int32_t tile : s.work_tiles) {
        if (!k.within("work_tiles", tile, 0, kTileCount - 1, kOffTheMap)) return false;
    }
    // A row's own random value picks its marks and looks; it was drawn from the 16-bit table.
    if (!k.within("random", s.random, 0, UINT16_MAX, "a building's random value was never drawn"))
        return false;
    // The handlers sum the amounts and draw piles from them.
    for (int32_t amount : s.goods) {
        if (!k.within("goods", amount, 0, kMostGoodsHeld, "a building holds an impossible amount"))
            return false;
    }
    return fire_and_gates_sound(s, k) && family_words_sound(s, k) && military_words_sound(s, k);
}

}  // namespace

bool check_structure_rows(std::span<const uint8_t> bytes, LoadRefusal& refusal) {
    // The exact size is settled first, so the copies in the loop can't run past the end. Row -1
    // and the null field stand for the section as a whole.
    if (bytes.size() != sizeof(Structure) * kStructureRows)
        return refusal.refuse(kStructureSection, -1, nullptr, 0, "the building rows are cut");
    for (int32_t row = 0; row < kStructureRows; ++row) {
        Structure s;
        // Copied into a local because a byte span promises no alignment for a Structure.
        std::memcpy(&s, bytes.data() + size_t(row) * sizeof(Structure), sizeof s);
        if (!row_is_sound(s, RowCheck(refusal, kStructureSection, row))) return false;
    }
    return true;
}
