#include "ui/object_clicks.h"

#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/game_view_input.h"

void click_structure_anyone(int32_t row) {
    if (row < 1 || !structure_table.is_row(row)) return;
    const Structure& s = structure_table[row];
    if (s.state == STRUCT_STATE_FREE) return;
    const int32_t owner = s.owner;
    const NetSession& n = net_session;
    if (!players.same_team(owner, n.local_slot) && !n.is_computer_slot(owner)) return;
    // Shown busy in this machine's view alone: the records every machine holds stay as they are.
    show_hovered_type_busy(s.type, owner);
    const bool keep = s.type >= STRUCT_KEEP1 && s.type <= STRUCT_KEEP3;
    // The flag is drawn on the fly table's marker rows, which this machine alone may use.
    if (keep || s.type == STRUCT_CAMPGROUND) structure_table.show_structure_info_fly(row, 0, 0, 0);
}
