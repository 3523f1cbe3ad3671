#include "app/edit_map.h"

#include <cstdio>
#include <sstream>

#include "app/section_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "net/net_session.h"
#include "ui/map_editor_view.h"
#include "ui/map_view.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

bool parse_edit_map(const char* command_line, std::string& name) {
    std::istringstream words(command_line ? command_line : "");
    for (std::string w; words >> w;) {
        if (w != "-editmap") continue;
        name.clear();
        if (std::string next; words >> next && !next.empty() && next[0] != '-') name = next;
        return true;
    }
    return false;
}

bool start_edit_map(const std::string& name) {
    if (!name.empty()) {
        const std::string path = "mapsZenlith/" + name + ".map";
        if (!file_manager.set_path(FILE_TYPE_NONE, path.c_str())) {
            section_file.last_error = SectionError::cannot_open;
            return false;
        }
        if (SectionError e = section_file.read_all(map_save_sections); e != SectionError::none) {
            std::fprintf(stderr, "ombrevia: cannot edit %s: %s\n", path.c_str(),
                         section_file.error_detail(e).c_str());
            return false;
        }
        world_map.prepare_world_after_load();
    }
    NetSession& ns = net_session;
    ns.net_mode = NET_MODE_SINGLE;
    if (ns.local_slot == 0) ns.issue_chore(CHORE_JOIN_SESSION);
    screen_manager.game_paused = 0;
    open_map_editor_view();
    screen_manager.apply_pending_switch();
    map_view.set_zoom(0);
    map_view.centre_on_xy(kMapRows / 2, kMapRows / 2);
    return true;
}
