#include "app/editor_switches.h"

#include <sstream>

#include "app/play_map.h"
#include "engine/files/section_file.h"
#include "frontend/help_viewer.h"
#include "frontend/scenario_editor.h"
#include "rules/game_session.h"
#include "world/world_map.h"

namespace {

// The word after the switch, when it is not another switch, else the default.
bool parse_switch(const char* command_line, const char* flag, const char* fallback,
                  std::string& value) {
    std::istringstream words(command_line ? command_line : "");
    for (std::string w; words >> w;) {
        if (w != flag) continue;
        value = fallback;
        if (std::string next; words >> next && !next.empty() && next[0] != '-') value = next;
        return true;
    }
    return false;
}

}  // namespace

bool parse_scenario_editor_switch(const char* command_line, std::string& name) {
    return parse_switch(command_line, "-scenario-editor", "Highlands", name);
}

bool parse_help_editor_switch(const char* command_line, std::string& page) {
    return parse_switch(command_line, "-help-editor", "help_main.hlp", page);
}

bool open_help_editor_on_page(const std::string& page) {
    HelpViewer& v = help_viewer;
    if (!v.has_section(page.c_str())) return false;
    v.open_page_editor(v.add_file(page.c_str()));
    return v.open != 0;
}

bool open_scenario_editor_on_map(const std::string& name) {
    // A name from the command line names a map of the folder, never a path out of it.
    if (name.empty() || name.find_first_of("/\\.") != std::string::npos) {
        section_file.last_error = SectionError::cannot_open;
        return false;
    }
    if (!read_folder_map(name, "edit")) return false;
    world_map.prepare_world_after_load();
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    open_scenario_editor();
    return true;
}
