// The peasant: an unemployed subject who goes to a standing place at his player's campground and
// waits there to be hired or enlisted. Each peasant takes the place numbered by his order among
// the player's peasants this tick, so when one leaves the others close up. The fade-in, the walk
// by the keep door with its arrival animation and the sitting and performing scenes at the fire
// come with the peasants' sprites; here a new peasant goes straight to his place.
#include "behaviours/behaviour_table.h"
#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"

namespace {

enum : int16_t {
    PEASANT_DECIDING = 0,
    PEASANT_TO_PLACE = 7,
    PEASANT_AT_PLACE = 8,
};

// Sends him to his place; false when he has no campground to go to and is removed.
bool head_for_place(int32_t row, int32_t place) {
    Chimp& c = chimp_table[row];
    const int32_t result = players.send_chimp_to_campground(row, place);
    if (result < 0) {
        c.status = CHIMP_STATUS_REMOVE;
        return false;
    }
    c.tribe_ordinal = int16_t(place);  // the place he was sent to
    if (result == 0) {
        c.ai_status = PEASANT_AT_PLACE;
        c.idle_anim = -1;
        return true;
    }
    chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
    c.ai_status = PEASANT_TO_PLACE;
    return true;
}

// The campground counts who stands at his place and who is on his way there: its fire burns while
// anyone reports, and its crowd scenes follow the first count.
void report_at_campground(const Chimp& c, bool at_place) {
    if (c.work_structure <= 0 || c.work_structure >= kStructureRows ||
        structure_table.serial(c.work_structure) != c.work_serial)
        return;
    ++structure_table[c.work_structure].camp_words[at_place ? 0 : 1];
}

}  // namespace

void update_peasant() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    if (c.ai_status >= AI_STATUS_CHANGE_TYPE) {
        behaviour_least();
        return;
    }
    if (c.player < 0 || c.player >= kPlayerRows) return;
    PlayerRecord& owner = players[c.player];
    const int32_t place = ++owner.peasant_tally;
    chimp_table.chimp_leave_building_if_inside(row);
    switch (c.ai_status) {
        case PEASANT_TO_PLACE:
            ++owner.peasants_waiting;
            ++owner.peasants_idle;
            if (players.send_chimp_to_campground(row, place) < 0) {
                c.status = CHIMP_STATUS_REMOVE;
                return;
            }
            if (chimp_table.chimp_target_differs(row, c.work_x, c.work_y)) {
                c.tribe_ordinal = int16_t(place);
                chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0);
            }
            report_at_campground(c, false);
            if (chimp_table.chimp_is_settled(row)) c.ai_status = PEASANT_AT_PLACE;
            return;
        case PEASANT_AT_PLACE:
            ++owner.peasants_waiting;
            ++owner.peasants_idle;
            c.facing = c.place_facing;
            report_at_campground(c, true);
            // A peasant before him has gone, or the campground has: he takes his new place.
            if (c.tribe_ordinal != place ||
                c.work_serial != structure_table.serial(c.work_structure)) {
                c.ai_status = PEASANT_DECIDING;
            }
            return;
        default:
            ++owner.peasants_idle;
            c.facing = 4;
            c.tribe = 0;
            c.fading = 0;
            head_for_place(row, place);
            return;
    }
}
