// The interface's chimp pick: which chimp lies under the mouse's area box (or around the tile
// picked through the minimap), of the kind the current order wants. It reads the screen words
// the map view wrote into the rows, so only the interface may ask it.
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"

namespace {

// Values of `ai_status` that `never_picked` tests; each counts only together with its own chimp
// type, since the same number can mean another step for another type.
constexpr int16_t kTowerDocked = 9;
constexpr int16_t kTunnelerUnderground = 7, kTunnelerSurfacing = 8;

// The two range tests rely on the order of the type enum, so a type inserted between their ends
// would count as a siege engine too.
bool is_siege_engine_type(int32_t type) {
    return (type >= CHIMP_CATAPULT && type <= CHIMP_MANGONEL) ||
           (type >= CHIMP_SIEGE_TOWER && type <= CHIMP_BALLISTA) || type == CHIMP_ARAB_BALLISTA;
}

// Exclusions that hold whatever the pick mode is; only the deer's depends on the caller, through
// the area.
bool never_picked(const Chimp& c, const ChimpPickArea& area) {
    switch (c.type) {
        case CHIMP_SIEGE_TOWER:
            return c.ai_status == kTowerDocked;
        case CHIMP_TUNNELER:
            return c.ai_status == kTunnelerUnderground || c.ai_status == kTunnelerSurfacing;
        case CHIMP_BEAR:
            return true;
        case CHIMP_DEER:
            return area.exclude_deer != 0;
        default:
            return false;
    }
}

bool under_area(const Chimp& c, const ChimpPickArea& area) {
    // A minimap pick has no screen box, so the 3 by 3 block of tiles around the picked one is
    // matched instead.
    if (area.single_tile)
        return std::abs(c.tile_x - area.tile_x) <= 1 && std::abs(c.tile_y - area.tile_y) <= 1;
    // The chimp's box lies at an offset from its screen point, and any overlap with the area is
    // enough. With `screen_x` 100, `box_x` -10 and `box_width` 20 it covers 90 to 109: an area
    // whose left is 109 still meets it, one starting at 110 doesn't.
    const int32_t left = c.screen_x + c.box_x, top = c.screen_y + c.box_y;
    return left <= area.right && left + c.box_width > area.left && top <= area.bottom &&
           top + c.box_height > area.top;
}

// The range checks come first because both numbers index the team table. A number out of range is
// on nobody's team, so PICK_OTHER_TEAM accepts such a chimp.
bool same_team(int32_t a, int32_t b) {
    return a >= 0 && a < kPlayerRows && b >= 0 && b < kPlayerRows &&
           players.game_state.team_of_player[size_t(a)] ==
               players.game_state.team_of_player[size_t(b)];
}

bool wanted(const Chimp& c, int32_t mode, int32_t local) {
    switch (mode) {
        case PICK_ANY:
            return true;
        case PICK_OTHER_TEAM:
            return !same_team(c.player, local);
        case PICK_OWN_SIEGE_ENGINE:
            return c.player == local && is_siege_engine_type(c.type);
        case PICK_OWN:
            return c.player == local;
        case PICK_OWNED_FIGHTER:
            return c.player != 0 && c.fighter != 0;
        case PICK_OWN_FIGHTER:
            return c.player == local && c.fighter != 0;
        case PICK_OWN_LADDERMAN:
            return c.player == local && c.type == CHIMP_LADDERMAN;
        // An unknown mode picks nothing.
        default:
            return false;
    }
}

}  // namespace

int32_t ChimpTable::find_chimp_in_screen_rect(int32_t mode, const ChimpPickArea& area) const {
    const int32_t local = net_session.local_slot;
    // The scan starts at row 1 because 0 is the answer for no chimp.
    for (int32_t row = 1, end = scan_end(); row < end; ++row) {
        const Chimp& c = rows[size_t(row)];
        if (c.status != CHIMP_STATUS_ALIVE || c.dying != 0 || c.inside_building != 0 ||
            c.ai_status == AI_STATUS_CHANGE_TYPE)
            continue;
        if (never_picked(c, area) || !under_area(c, area) || !wanted(c, mode, local)) continue;
        // The lowest matching row wins; among overlapping chimps neither the nearest nor the one
        // drawn in front is preferred.
        return row;
    }
    return 0;
}
