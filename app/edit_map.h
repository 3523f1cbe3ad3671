#pragma once
// The map editor without the front end: "-editmap [NAME]" on the command line loads the map NAME
// from the map folder (an empty map of the full size when none is named) and opens it in the
// editor view, as the editor menus do once a map is chosen.
#include <string>

// True when the command line asks for it; the map's name (empty for none) goes to `name`.
bool parse_edit_map(const char* command_line, std::string& name);
// False when the named map cannot be read; the section file's last error says why.
bool start_edit_map(const std::string& name);
