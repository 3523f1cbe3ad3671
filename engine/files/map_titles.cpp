#include "engine/files/map_titles.h"

#include <strings.h>

#include "engine/files/map_title_table.h"
#include "engine/text/text_resources.h"

const BuiltInMapTitle* find_built_in_map(const char* name) {
    if (!name) return nullptr;
    for (const BuiltInMapTitle& row : kBuiltInMapTitles)
        if (strcasecmp(row.file_name, name) == 0) return &row;
    return nullptr;
}

const char* built_in_map_title(const char* name, int32_t& number) {
    number = 0;
    const BuiltInMapTitle* row = find_built_in_map(name);
    if (!row) return name;
    // Only a single or multiplayer map has a description after its title; a trail map's
    // number would make the briefing show another map's description.
    if (row->group == TEXT_GROUP_BUILT_IN_MAPS) number = row->title_index + 1;
    return text_resources.get_text(row->group, row->title_index);
}
