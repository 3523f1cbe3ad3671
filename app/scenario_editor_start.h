#pragma once
// A way into the scenario editor without the editor's menus: "-scenario-editor [NAME]" on the
// command line loads the map NAME (Highlands when none is named) from the map folder as the
// editor's map and opens the scenario editor on it.
#include <string>

// True when the command line asks for it; the map's name goes to `name`.
bool parse_scenario_editor_switch(const char* command_line, std::string& name);
// False when the name leaves the map folder or the map cannot be read; the section file's last
// error says why.
bool open_scenario_editor_on_map(const std::string& name);
