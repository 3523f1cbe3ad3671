#pragma once
// Ways into the editors without the map editor's menus, from the command line:
// "-scenario-editor [NAME]" loads the map NAME (Highlands when none is named) from the map folder
// as the editor's map and opens the scenario editor on it; "-help-editor [PAGE]" opens the help
// page editor on a page of the help file (its contents page when none is named).
#include <string>

// True when the command line asks for it; the map's name goes to `name`.
bool parse_scenario_editor_switch(const char* command_line, std::string& name);
// False when the name leaves the map folder or the map cannot be read; the section file's last
// error says why.
bool open_scenario_editor_on_map(const std::string& name);

bool parse_help_editor_switch(const char* command_line, std::string& page);
// Opens the page editor on the page; false when the help file has no page of that name.
bool open_help_editor_on_page(const std::string& page);
