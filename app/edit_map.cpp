/*
 * Reads the map name from the command line, then loads that map before start_edit_map itself
 * changes the session or the view, so a failed load returns early.
 */
#include "app/edit_map.h"

#include <sstream>

#include "app/play_map.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "ui/map_editor_view.h"
#include "ui/map_view.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

bool parse_edit_map(const char* command_line, std::string& name) {
    std::istringstream words(command_line ? command_line : "");
    for (std::string w; words >> w;) {
        if (w != "-editmap") continue;
        name.clear();
        // A following word that starts with a dash counts as another switch: "-editmap -calm"
        // returns true with an empty name.
        if (std::string next; words >> next && !next.empty() && next[0] != '-') name = next;
        return true;
    }
    return false;
}

bool start_edit_map(const std::string& name) {
    if (!name.empty() && !load_named_map(name)) return false;
    NetSession& ns = net_session;
    ns.net_mode = NET_MODE_SINGLE;
    // Joins only while the local slot is still 0.
    if (ns.local_slot == 0) ns.issue_chore(CHORE_JOIN_SESSION);
    game_session.game_paused = 0;
    open_map_editor_view();
    screen_manager.apply_pending_switch();
    map_view.set_zoom(0);
    map_view.centre_on_xy(kMapRows / 2, kMapRows / 2);
    return true;
}
