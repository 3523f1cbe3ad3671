#include "tools/datagen/editor_maps.h"

#include <array>
#include <string_view>

#include "tools/datagen/maps.h"
#include "ui/ui_saved_state.h"

namespace datagen {

namespace {

constexpr int32_t kMissionMapKind = 2;  // hidden from the editor's own map list

// A single-player mission map: the test play starts from it, the editor never opens it.
void finish_template() {
    map_header.map_is_multiplayer = 0;
    map_header.map_player_count = 1;
    map_header.map_kind = kMissionMapKind;
}

}  // namespace

bool write_editor_template(const std::string& folder) {
    // The marsh, with only its first start position's keep.
    for (const GeneratedMap& m : generated_maps()) {
        if (std::string_view(m.name) != "Marsh") continue;
        const std::array<GeneratedMap, 1> templates = {
            {{"mission22", m.size, m.starts.first(1), m.paint, {}, finish_template}}};
        return write_maps(templates, folder);
    }
    return false;
}

}  // namespace datagen
