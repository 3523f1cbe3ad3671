/*
 * Keeps this machine's selection of chimps and turns it into chores that every machine applies.
 * Boxes, clicks and control groups set the `selected` flags; count_selection_by_type then
 * condenses them into slot counts, which the slot predicates read, while the finders walk the
 * flags themselves. Sharing marks the flagged chimps in a bit set, reserves a tribe row and issues
 * a chore; later orders name that tribe. The hook installed at the end takes over the tribe the
 * chore really formed and lets the troops speak. Row 0 is left out of the scans, so 0 can mean
 * "none" as a result.
 */
#include "ui/chimp_selection.h"

#include <algorithm>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "ui/map_view.h"
#include "ui/order_speech.h"
#include "ui/screen_manager.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

ChimpSelection chimp_selection;

// Zeroes every field first. The type list then needs -1, because 0 is a valid slot, and the order
// modes need their own start value, because normal is 1 and not 0.
void ChimpSelection::reset() {
    *this = {};
    selected_type_list.fill(-1);
    order_mode = default_order_mode = ORDER_MODE_NORMAL;
}

SelectionBox SelectionBox::between(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

namespace {

ChimpSelection& sel() {
    return chimp_selection;
}
int32_t local_slot() {
    return net_session.local_slot;
}
// The highest row a scan may touch; loops include it, hence `<=`. The clamp to kChimpRows - 1
// keeps them inside the table whatever the stored limit says, and a limit of 0 makes every scan
// from row 1 empty.
int32_t scan_limit() {
    return std::clamp(chimp_table.row_limit, 0, kChimpRows - 1);
}

const auto& kSlotTypes = kSelectionSlotTypes;

// The part of the box test every pick shares: live, a fighter, outside buildings, not changing
// job, drawn at least once, not underground, and the sprite box meets the drag box (strict on
// the right and bottom edges).
bool box_selectable(int32_t row, const SelectionBox& b, bool exclude_docked) {
    const Chimp& c = chimp_table[row];
    if (!chimp_is_live(row) || !c.fighter || c.inside_building ||
        c.ai_status == AI_STATUS_CHANGE_TYPE)
        return false;
    const ChimpViewWords& v = map_view.chimp_words[size_t(row)];
    // Both words must be zero to count as not drawn; a sprite at x 0 with another y can still be
    // picked.
    if (v.x == 0 && v.y == 0) return false;
    if (c.type == CHIMP_TUNNELER && (c.ai_status == 7 || c.ai_status == 8)) return false;
    if (exclude_docked && c.type == CHIMP_SIEGE_TOWER && c.ai_status == 9) return false;
    return v.x < b.right && v.y < b.bottom && v.x + v.width >= b.left && v.y + v.height >= b.top;
}

// Raises the count without looking at the old flag, so a caller clears the flag first; flagging a
// row twice would count it twice.
void flag(int32_t row) {
    chimp_table[row].selected = 1;
    ++sel().selection_count;
}

bool slot_set(int32_t s) {
    return sel().selected_type_counts[size_t(s)] != 0;
}
// One of the slots is set and no slot outside them is.
bool only_slots(std::initializer_list<int32_t> slots) {
    bool any = false;
    for (int32_t s = 0; s < kSelectionTypeSlots; ++s) {
        const bool listed = std::find(slots.begin(), slots.end(), s) != slots.end();
        if (!slot_set(s)) continue;
        if (!listed) return false;
        any = true;
    }
    return any;
}
bool any_slot(std::initializer_list<int32_t> slots) {
    return std::any_of(slots.begin(), slots.end(), slot_set);
}

// Walks the selected live chimps in row order; stops with 0 at another player's chimp, else
// returns the first row the test accepts.
template <typename Test>
int32_t own_selection_scan(Test test) {
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        if (!chimp_is_live(row) || !chimp_table[row].selected) continue;
        if (chimp_table[row].player != local_slot()) return 0;
        if (test(row)) return row;
    }
    return 0;
}

int32_t first_selected_of_types(std::initializer_list<int32_t> types) {
    return own_selection_scan([&](int32_t row) {
        return std::find(types.begin(), types.end(), chimp_table[row].type) != types.end();
    });
}

void issue(int32_t type) {
    net_session.issue_chore(type);
}

// One bit per row, eight rows to a byte: row 19 is bit 3 of byte 2.
void set_chore_bit(int32_t row) {
    chimp_table.chore_chimp_set[size_t(row / 8)] |= uint8_t(1u << (row % 8));
}

// Marks the selected live own chimps (`also_shared`: those already in his shared selection
// too) and, when any, sends them as the local player's new selection tribe.
int32_t share_selection(bool also_shared) {
    chimp_table.chore_chimp_set.fill(0);
    int32_t marked = 0;
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        const Chimp& c = chimp_table[row];
        if (!chimp_is_live(row) || !c.selected || c.player != local_slot()) continue;
        if (!also_shared && c.shared_selection == local_slot()) continue;
        set_chore_bit(row);
        ++marked;
    }
    // Leaves before a tribe row is reserved, so an empty selection uses up no tribe and issues no
    // chore, and `current_tribe` keeps its value.
    if (marked == 0) return 0;
    const int32_t tribe = tribe_table.reserve_tribe_row(local_slot());
    // Kept at once, ahead of the chore, so that orders given in the meantime have a tribe to name;
    // the hook corrects it if the chore forms the tribe on another row.
    sel().current_tribe = tribe;
    net_session.chore_args[0] = tribe;
    issue(CHORE_SHARE_SELECTION);
    return marked;
}

// The speech of a selection that has just formed: engines report missing crew or stones.
void speak_new_selection(int32_t type, int32_t leader) {
    // The leader can be -1 when nothing stands for the selection, so it is tested before it
    // indexes the table.
    if (chimp_type_is_engine(type) && leader > 0) {
        const Chimp& c = chimp_table[leader];
        const int32_t crew = c.crew;
        // Each engine type has its own full crew.
        const int32_t missing = chimp_table.siege_engine_crew_missing(leader);
        if (missing > 0) {
            order_speech.chimp_speech(crew == 0 || missing > 3 ? 14 : 10 + missing);
            return;
        }
        if ((type == CHIMP_CATAPULT || type == CHIMP_TREBUCHET) && c.ammunition < 1) {
            order_speech.speech_line(46);
            return;
        }
    }
    order_speech.ack(type, 0);
}

}  // namespace

// The row is checked first, and the short circuit keeps an invalid row from being used as an
// index; callers may pass a row they have not checked.
bool chimp_is_live(int32_t row) {
    return ChimpTable::valid_row(row) && chimp_table[row].status == CHIMP_STATUS_ALIVE &&
           chimp_table[row].dying == 0;
}

// Two passes over the same box: the first finds out who is in it, the second sets the flags. The
// choice between own and foreign units cannot be made row by row, since an own unit may stand on a
// later row than a foreign one.
void select_in_drag_box(const SelectionBox& box) {
    ChimpSelection& s = sel();
    s.box_foreign_player = 0;
    int32_t lord = 0, non_lords = 0, units = 0, engines = 0;
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        if (!box_selectable(row, box, false)) continue;
        const Chimp& c = chimp_table[row];
        if (c.player != local_slot()) {
            if (c.player != 0) s.box_foreign_player = c.player;
            continue;
        }
        if (c.type == CHIMP_LORD) {
            lord = row;
            ++units;
        } else {
            ++non_lords;
            if (chimp_type_is_engine(c.type))
                ++engines;
            else
                ++units;
        }
    }
    // With the lord and three archers in the box, units is 4 and non_lords 3; the lord is dropped,
    // units becomes 3 and the second pass flags only the archers. With the lord alone, `lord`
    // keeps his row and he is flagged.
    if (lord && non_lords > 0) {
        lord = 0;
        --units;
    }
    const bool own = units != 0 || engines != 0;
    s.selection_count = 0;
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        // Cleared before the box test, so rows outside the box lose their old flag too and the
        // count restarts in step with the flags.
        chimp_table[row].selected = 0;
        if (!box_selectable(row, box, false)) continue;
        const Chimp& c = chimp_table[row];
        const bool mine = c.player == local_slot();
        // Without own units every foreign chimp in the box is flagged, those of player 0 included,
        // although player 0 is not recorded in `box_foreign_player`.
        if (own ? (mine && (c.type != CHIMP_LORD || row == lord)) : !mine) flag(row);
    }
}

void select_chimps_in_box(const SelectionBox& box) {
    // Only the local flags and count go; `shared_selection` is untouched, which is how chimps
    // already shared are picked up again below even when they stand outside the box.
    clear_selection();
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        const Chimp& c = chimp_table[row];
        // These tests come before the shared test because a shared chimp skips box_selectable;
        // without them a lord or a chimp inside a building could come in that way.
        if (!chimp_is_live(row) || c.player != local_slot() || !c.fighter || c.inside_building ||
            c.ai_status == AI_STATUS_CHANGE_TYPE || c.type == CHIMP_LORD)
            continue;
        if (c.shared_selection == local_slot() || box_selectable(row, box, true)) flag(row);
    }
}

void select_troops_in_box(const SelectionBox& box) {
    ChimpSelection& s = sel();
    s.box_foreign_player = 0;
    s.selection_count = 0;
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        // The lowest matching row wins, not the nearest to the box's middle. A docked siege tower
        // is passed over here, unlike in the drag box.
        if (!box_selectable(row, box, true)) continue;
        chimp_table[row].selected = 1;
        s.selection_count = 1;
        const int32_t owner = chimp_table[row].player;
        if (owner != local_slot() && owner != 0) s.box_foreign_player = owner;
        return;
    }
}

void select_chimps_of_type(int32_t player, int32_t type) {
    int32_t n = 0;
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        Chimp& c = chimp_table[row];
        if (!chimp_is_live(row) || c.player != player || c.type != type || c.inside_building ||
            c.ai_status == AI_STATUS_CHANGE_TYPE || map_view.chimp_words[size_t(row)].x == 0)
            continue;
        c.selected = 1;
        ++n;
    }
    // The count is replaced, not added to, so it agrees with the flags only when no other chimp
    // was flagged before the call.
    sel().selection_count = n;
}

void clear_selection() {
    // Covers the whole table and not just the rows up to the scan limit, so no flag is left behind
    // above it.
    for (Chimp& c : chimp_table.rows)
        c.selected = 0;
    sel().selection_count = 0;
}

void deselect_chimp(int32_t row) {
    // An unselected row is ignored, so repeated calls cannot push the count below the number of
    // flags.
    if (!ChimpTable::valid_row(row) || !chimp_table[row].selected) return;
    chimp_table[row].selected = 0;
    --sel().selection_count;
}

void deselect_type(int32_t type) {
    for (int32_t row = 1; row <= scan_limit(); ++row)
        if (chimp_table[row].selected && chimp_table[row].type == type) deselect_chimp(row);
}

void deselect_other_types(int32_t type) {
    for (int32_t row = 1; row <= scan_limit(); ++row)
        if (chimp_table[row].selected && chimp_table[row].type != type) deselect_chimp(row);
}

// Refreshes the counts behind the slot predicates; run it after the flags change, or they answer
// for the previous selection. Types without a slot are left out.
void count_selection_by_type() {
    ChimpSelection& s = sel();
    s.selected_type_counts.fill(0);
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        const Chimp& c = chimp_table[row];
        if (!chimp_is_live(row) || !c.selected || c.player != local_slot()) continue;
        const int32_t slot = selection_slot_of_type(c.type);
        if (slot < 0) continue;
        ++s.selected_type_counts[size_t(slot)];
        s.type_counts_valid = 1;
    }
    // The list holds the slots in use in ascending order, the rest -1. Five chimps in slot 0 and
    // two in slot 3 give 0, 3, -1 and so on; slots that no longer fit the list are still counted.
    s.selected_type_list.fill(-1);
    size_t n = 0;
    for (int32_t slot = 0; slot < kSelectionTypeSlots && n < s.selected_type_list.size(); ++slot)
        if (s.selected_type_counts[size_t(slot)] != 0) s.selected_type_list[n++] = slot;
}

bool selection_has_engineers() {
    return slot_set(7);
}
bool selection_has_archers() {
    return any_slot({0, 19});
}
bool selection_has_wall_barred_types() {
    return any_slot({6, 8, 11, 12, 13, 14, 23, 26});
}
bool selection_is_only_wall_barred_types() {
    return only_slots({6, 8, 11, 12, 13, 14, 23, 26});
}
bool selection_is_only_engineers() {
    return only_slots({7});
}
bool selection_is_only_assassins() {
    return only_slots({22});
}
bool selection_is_only_tunnelers() {
    return only_slots({9});
}
bool selection_is_only_laddermen() {
    return only_slots({8});
}
bool selection_is_only_shields() {
    return only_slots({15});
}
bool selection_is_only_ranged() {
    return only_slots({0, 3, 11, 12, 19, 21, 23, 25, 26});
}
bool selection_is_only_siege_movers() {
    return only_slots({13, 14, 15});
}
bool selection_is_only_towers_and_shields() {
    return only_slots({14, 15});
}
// True for an empty selection as well, unlike the "only" questions, because it asks merely that
// none of these slots is set.
bool selection_has_no_shooters() {
    return !any_slot({0, 3, 11, 12, 16, 17, 19, 21, 23, 25, 26});
}
bool selection_has_moat_diggers() {
    return any_slot({0, 1, 2, 4, 7, 20});
}

int32_t selected_lord() {
    return first_selected_of_types({CHIMP_LORD});
}
int32_t selected_engineer() {
    return first_selected_of_types({CHIMP_ENGINEER});
}
int32_t selected_busy_engineer() {
    // This gate reads the slot counts while the scan reads the flags, so the counts have to be
    // fresh for the two to agree.
    if (!selection_is_only_engineers()) return 0;
    return own_selection_scan([](int32_t row) {
        const Chimp& c = chimp_table[row];
        return c.type == CHIMP_ENGINEER && c.engineer_task != 0;
    });
}
int32_t selected_ladderman() {
    return first_selected_of_types({CHIMP_LADDERMAN});
}
int32_t selected_siege_shooter() {
    return first_selected_of_types(
        {CHIMP_CATAPULT, CHIMP_TREBUCHET, CHIMP_MANGONEL, CHIMP_BALLISTA, CHIMP_ARAB_BALLISTA});
}

int32_t selected_catapult_or_trebuchet() {
    return first_selected_of_types({CHIMP_CATAPULT, CHIMP_TREBUCHET});
}

int32_t max_selected_ammunition() {
    int32_t most = 0;
    own_selection_scan([&](int32_t row) {
        const Chimp& c = chimp_table[row];
        if (c.type == CHIMP_CATAPULT || c.type == CHIMP_TREBUCHET)
            most = std::max<int32_t>(most, c.ammunition);
        return false;
    });
    return most;
}

int32_t count_selected_siege_shooters() {
    ChimpSelection& s = chimp_selection;
    // Zeroed before any early return, so a caller never finds the row of an earlier selection
    // here.
    s.last_siege_shooter = 0;
    if (local_slot() < 1 || local_slot() >= kPlayerRows ||
        players[local_slot()].key_structures[0].structure < 1)
        return 0;
    int32_t count = 0, last = 0;
    // A foreign chimp among the flagged ones ends the scan with nothing counted.
    bool foreign = false;
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        if (!chimp_is_live(row) || !chimp_table[row].selected) continue;
        if (chimp_table[row].player != local_slot()) {
            foreign = true;
            break;
        }
        const int32_t t = chimp_table[row].type;
        if (t == CHIMP_CATAPULT || t == CHIMP_TREBUCHET) ++count, last = row;
    }
    if (foreign) return 0;
    s.last_siege_shooter = last;
    return count == 0 ? 0 : count == 1 ? 1 : 2;
}

// Looks up the structure on the tile, counts the local player's chimps on each tile of its
// footprint, and weighs the places left against the climbers in the slot counts. Other structures,
// and tiles without one, give false.
bool selection_overfills_tower(int32_t tile) {
    if (tile <= 0 || tile >= kTileCount) return false;
    const int32_t s = world_map.structure_layer[size_t(tile)];
    if (!structure_table.is_row(s)) return false;
    const int32_t type = structure_table.structure_type(s);
    if (!((type >= 41 && type <= 44) || (type >= 74 && type <= 78))) return false;
    const int32_t side = structure_table.footprint_side(s);
    const int32_t capacity = type == 74 ? 5 : side * side;
    if (side < 1) return false;
    const int32_t x0 = structure_table.tile_x(s), y0 = structure_table.tile_y(s);
    int32_t standing = 0;
    for (int32_t dy = 0; dy < side; ++dy)
        for (int32_t dx = 0; dx < side; ++dx) {
            if (!map_rows.is_tile_in_play_area(x0 + dx, y0 + dy)) continue;
            // Chimps on a tile form a linked list through `next_chimp`. The step limit ends the
            // walk even if the links run in a circle.
            int32_t steps = 0;
            for (int32_t r =
                     world_map.chimp_head_layer[size_t(map_rows.tile_index(x0 + dx, y0 + dy))];
                 ChimpTable::valid_row(r) && steps++ < kChimpRows; r = chimp_table[r].next_chimp)
                if (chimp_table[r].player == local_slot()) ++standing;
        }
    // Below half full the size of the selection does not matter. For a side of 4 there are 16
    // places: with 7 men standing the answer is false at once, with 16 it is true at once.
    if (standing < capacity / 2) return false;
    if (standing >= capacity) return true;
    // Knights, laddermen and the engines do not go up onto towers.
    int32_t climbing = 0;
    for (int32_t slot = 0; slot < kSelectionTypeSlots; ++slot)
        if (slot != 6 && slot != 8 && (slot < 11 || slot > 14))
            climbing += chimp_selection.selected_type_counts[size_t(slot)];
    // Between those limits the selection may be up to twice the free places. With 10 of 16 taken,
    // 6 are free: 12 climbers still pass, 13 are too many.
    return 2 * (capacity - standing) < climbing;
}

int32_t first_selected_type() {
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        if (!chimp_is_live(row) || !chimp_table[row].selected) continue;
        return chimp_table[row].player == local_slot() ? chimp_table[row].type : -1;
    }
    return 0;
}

bool selection_has_mobile_units() {
    return own_selection_scan([](int32_t row) {
               const int32_t t = chimp_table[row].type;
               return t != CHIMP_TREBUCHET && t != CHIMP_MANGONEL && t != CHIMP_BALLISTA;
           }) != 0;
}

bool selection_is_only_link_climbers() {
    // Walks the rows itself instead of using own_selection_scan, whose 0 could not tell a foreign
    // chimp from a selection without exceptions.
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        if (!chimp_is_live(row) || !chimp_table[row].selected) continue;
        const Chimp& c = chimp_table[row];
        if (c.player != local_slot()) return false;
        if (c.type != CHIMP_ARCHER && c.type != CHIMP_SPEARMAN && c.type != CHIMP_MACEMAN)
            return false;
    }
    return true;
}

// A single own archer, spearman or maceman is enough for 1, even in a mixed selection; this
// differs from selection_is_only_link_climbers, which needs all of them to be such.
int32_t selection_route_flag() {
    return own_selection_scan([](int32_t row) {
               const int32_t t = chimp_table[row].type;
               return t == CHIMP_ARCHER || t == CHIMP_SPEARMAN || t == CHIMP_MACEMAN;
           }) != 0
               ? 1
               : 0;
}

// One pass notes the lowest selected row of each type from `start_row` on, then the fixed order
// decides which type speaks for the group. A knight at row 12 and archers at rows 30 and 41 give
// 30, as archers come first in the order.
int32_t pick_selection_leader(int32_t start_row) {
    static constexpr std::array<int32_t, 28> kOrder = {
        CHIMP_ARCHER,       CHIMP_UNUSED_38,   CHIMP_XBOWMAN,       CHIMP_ARAB_ARCHER,
        CHIMP_HORSE_ARCHER, CHIMP_SLINGER,     CHIMP_GRENADIER,     CHIMP_ARAB_BALLISTA,
        CHIMP_CATAPULT,     CHIMP_TREBUCHET,   CHIMP_MANGONEL,      CHIMP_BALLISTA,
        CHIMP_SPEARMAN,     CHIMP_PIKEMAN,     CHIMP_MACEMAN,       CHIMP_SWORDSMAN,
        CHIMP_KNIGHT,       CHIMP_TUNNELER,    CHIMP_LADDERMAN,     CHIMP_ENGINEER,
        CHIMP_MONK,         CHIMP_SLAVE,       CHIMP_ASSASSIN,      CHIMP_ARAB_SWORDSMAN,
        CHIMP_LORD,         CHIMP_SIEGE_TOWER, CHIMP_BATTERING_RAM, CHIMP_PORTABLE_SHIELD,
    };
    std::array<int32_t, kChimpTypeCount> first{};
    for (int32_t row = std::max(1, start_row); row <= scan_limit(); ++row) {
        const Chimp& c = chimp_table[row];
        if (!chimp_is_live(row) || !c.selected || c.player != local_slot()) continue;
        if (c.type >= 0 && c.type < kChimpTypeCount && first[size_t(c.type)] == 0)
            first[size_t(c.type)] = row;
    }
    for (int32_t type : kOrder)
        if (first[size_t(type)] != 0) return first[size_t(type)];
    return -1;
}

int32_t most_common_selected_type(int32_t* count) {
    std::array<int32_t, 80> counts{};
    for (int32_t row = 1; row <= scan_limit(); ++row) {
        const Chimp& c = chimp_table[row];
        if (!chimp_is_live(row) || !c.selected || c.player != local_slot()) continue;
        if (c.type >= 0 && c.type < 80) ++counts[size_t(c.type)];
    }
    int32_t best = 0;
    for (int32_t t = 1; t < 80; ++t)
        if (counts[size_t(t)] > counts[size_t(best)]) best = t;
    // `count` is not written when nothing is selected, so the caller sets its own starting value.
    if (counts[size_t(best)] == 0) return 0;
    if (count) *count = counts[size_t(best)];
    return best;
}

// Takes the selected chimps in row order until the group is full; further ones are left out. The
// serial is stored beside the row so that a row which has since passed to another chimp is not
// mistaken for the member.
void store_control_group(int32_t group) {
    if (group < 0 || group >= kControlGroupCount) return;
    auto& entries = players.control_groups[size_t(group)].entries;
    size_t n = 0;
    for (int32_t row = 1; row <= scan_limit() && n < entries.size(); ++row) {
        const Chimp& c = chimp_table[row];
        if (chimp_is_live(row) && c.selected && c.player == local_slot())
            entries[n++] = {row, c.serial};
    }
    std::fill(entries.begin() + ptrdiff_t(n), entries.end(), ControlGroupEntry{-1, -1});
}

void select_control_group(int32_t group) {
    if (group < 0 || group >= kControlGroupCount) return;
    for (int32_t row = 1; row <= scan_limit(); ++row)
        if (chimp_is_live(row)) chimp_table[row].selected = 0;
    sel().selection_count = 0;
    // Taken by reference because members that fail the checks are struck out of the stored group.
    // A chimp that is inside a building at this moment therefore stays out until the group is
    // stored again.
    for (ControlGroupEntry& e : players.control_groups[size_t(group)].entries) {
        if (e.row < 0) continue;
        if (!ChimpTable::valid_row(e.row) || chimp_table[e.row].serial != e.serial ||
            !chimp_is_live(e.row) || chimp_table[e.row].inside_building ||
            chimp_table[e.row].fade_step != 0) {
            e.row = -1;
            continue;
        }
        flag(e.row);
    }
    if (sel().selection_count > 0) share_whole_selection();
}

// Compares in both directions: each live chimp must be selected exactly when it is a member, so
// one extra or one missing chimp gives false. Members that have died are not held against the
// match.
bool selection_matches_control_group(int32_t group) {
    if (group < 0 || group >= kControlGroupCount) return false;
    if (screen_manager.current_view != VIEW_GAME ||
        (screen_manager.current_kind != 61 && screen_manager.current_kind != 62))
        return false;
    std::array<bool, kChimpRows> member{};
    for (const ControlGroupEntry& e : players.control_groups[size_t(group)].entries)
        if (ChimpTable::valid_row(e.row) && chimp_table[e.row].serial == e.serial)
            member[size_t(e.row)] = true;
    for (int32_t row = 1; row <= scan_limit(); ++row)
        if (chimp_is_live(row) && (chimp_table[row].selected != 0) != member[size_t(row)])
            return false;
    return true;
}

int32_t share_local_selection() {
    // In a single-player game chimps already shared are left out, so a selection that is wholly
    // shared returns 0 and issues nothing. In the other modes the whole selection is sent again.
    return share_selection(net_session.net_mode != NET_MODE_SINGLE);
}

int32_t share_whole_selection() {
    return share_selection(true);
}

// Names `current_tribe` as the tribe to join, so the selection must have been shared before.
void send_add_to_shared_selection(int32_t chimp) {
    net_session.chore_args[0] = chimp;
    net_session.chore_args[1] = sel().current_tribe;
    issue(CHORE_ADD_TO_SHARED_SELECTION);
}

void send_deselect_chimp(int32_t chimp) {
    net_session.chore_args[0] = chimp;
    issue(CHORE_DESELECT_CHIMP);
}

void send_clear_shared_selection() {
    net_session.chore_args[0] = 0;
    net_session.chore_args[1] = 0;
    issue(CHORE_CLEAR_SHARED_SELECTION);
}

bool drop_local_selection() {
    // The troops leave the shared selection as every machine learns of it, through the chore;
    // the shared count belongs to the game and changes only when the chore comes due.
    const int32_t slot = net_session.local_slot;
    const bool shared =
        slot >= 1 && slot <= 8 && chimp_table.shared_selection_counts[size_t(slot - 1)] > 0;
    if (!shared && chimp_selection.selection_count <= 0) return false;
    clear_selection();
    send_clear_shared_selection();
    return true;
}

// Uses the clearing chore with -1 in the first word to mark that the second names a group; -2
// marks the "except" form below, and 0 the plain clearing.
void send_detach_selection_group(int32_t group) {
    net_session.chore_args[0] = -1;
    net_session.chore_args[1] = group;
    issue(CHORE_CLEAR_SHARED_SELECTION);
}

void send_detach_selection_except_group(int32_t group) {
    net_session.chore_args[0] = -2;
    net_session.chore_args[1] = group;
    issue(CHORE_CLEAR_SHARED_SELECTION);
}

void send_tribe_move_order(int32_t tribe, int32_t x, int32_t y, int32_t chain, int32_t mode) {
    auto& a = net_session.chore_args;
    // The order goes out before anything is looked up for the speech, so the early returns below
    // silence the answer but do not stop the move.
    a = {tribe, x, y, chain, mode, 0};
    issue(CHORE_MOVE_TRIBE);

    // Whether the troops answer, and how: "can't get there", "on our way", or "a long march".
    int32_t count = 0;
    const int32_t type = most_common_selected_type(&count);
    const int32_t leader = pick_selection_leader(1);
    if (!ChimpTable::valid_row(leader)) return;
    const Chimp& l = chimp_table[leader];
    const int32_t leader_tile = l.tile_index;
    const int32_t target = map_rows.tile_index(x, y);
    if (leader_tile < 0 || leader_tile >= kTileCount || target < 0) return;
    if (world_map.logic_layer[size_t(leader_tile)] & 0x40000000u) return;
    const uint32_t masked = world_map.logic_layer[size_t(target)] & 0x10000100u;
    int32_t reach = map_search.next_region_on_route(
                        local_slot(), world_map.region_layer[size_t(target)],
                        world_map.region_layer[size_t(leader_tile)], selection_route_flag()) != 0
                        ? 1
                        : 0;
    // A route may exist and the order still be refused in speech: one wall-barred type in the slot
    // counts is enough when the target tile carries either of these bits.
    if (selection_has_wall_barred_types() && masked != 0) reach = 0;
    if (mode == 0 && (type == CHIMP_ARCHER || type == CHIMP_XBOWMAN || type == CHIMP_CATAPULT))
        return;
    if (tribe_owner_of(tribe) != local_slot()) return;
    if (type == CHIMP_MANGONEL || type == CHIMP_BALLISTA || type == CHIMP_TREBUCHET) return;
    if (reach == 0) return order_speech.ack(type, 9);
    speak_selection_acknowledgement(tribe);
    // If the acknowledgement has started a line, the distance answer is left out rather than
    // spoken over it.
    if (order_speech.speech_playing()) return;
    // Each axis is measured by itself, 72 included. From (100, 100) an order to (172, 130) is near
    // and gives 6; one to (173, 130) gives 10.
    const bool near = std::abs(l.tile_x - x) <= 72 && std::abs(l.tile_y - y) <= 72;
    order_speech.ack(type, near ? 6 : 10);
}

void send_tribe_order(int32_t tribe, int32_t x, int32_t y, int32_t waypoint) {
    net_session.chore_args = {tribe, x, y, waypoint, 0, 0};
    issue(CHORE_SET_TRIBE_WAYPOINT);
}

void send_unit_order(int32_t tribe, int32_t kind, int32_t p, int32_t q, int32_t r) {
    auto& a = net_session.chore_args;
    a[0] = tribe, a[1] = kind, a[2] = p, a[3] = q, a[4] = r;
    issue(CHORE_ORDER_TRIBE);
}

void install_selection_hooks() {
    // The new tribe of the local player's own selection is the one his next orders name; the
    // chore may have formed it on another row than the one he kept.
    selection_tribe_changed = [](int32_t player, int32_t tribe, int32_t chimp) {
        if (player != local_slot()) return;
        // Chimp 0 means the tribe of a whole selection, which becomes the current one. A chimp's
        // row means that one chimp was added: the current tribe stays and he speaks for himself.
        if (chimp == 0) sel().current_tribe = tribe;
        if (tribe_owner_of(tribe) != local_slot()) return;
        if (chimp != 0) return speak_new_selection(chimp_table[chimp].type, chimp);
        const int32_t type = most_common_selected_type();
        if (type != 0) speak_new_selection(type, pick_selection_leader(1));
    };
}
