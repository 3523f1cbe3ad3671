#include "structures/build_menu_kinds.h"

#include <algorithm>
#include <array>

#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "structures/structure_types.h"

namespace {

// The structures on the build menu's pages, page by page, and on the engineers' and tunnellers'
// build buttons of the troop panel.
constexpr auto kMenuKinds = std::to_array<int32_t>({
    81,  87,  86,                                 // castle
    60,  61,  62,  179, 178,                      // keeps
    110, 111, 112, 113, 114,                      // towers
    105, 148, 98,  99,  312, 144, 145, 146, 147,  // gatehouses, defences, gate facings
    65,  88,  89,  180,                           // military buildings
    175, 160, 166, 169, 313, 318, 324,            // decorations
    77,  51,  52,  56,  55,  90,  91,             // industry
    54,  93,  95,  96,  97,  330, 342,            // town
    177, 176, 301, 305, 306, 307, 308, 310, 311,  // punishments
    78,  70,  72,  71,  73,                       // farms
    80,  74,  75,  76,  92,                       // food
    83,  84,  85,  50,  82,                       // weapons
    190, 191, 192, 193, 194, 358, 66,             // siege tents, tunnel entrance
});

bool is_keep_kind(int32_t kind) {
    const int32_t type = build_kind_to_structure_type(kind);
    return type >= STRUCT_KEEP1 && type <= STRUCT_KEEP5;
}

}  // namespace

bool build_menu_offers(int32_t player, int32_t kind) {
    if (player < 1 || player >= kPlayerRows) return false;
    if (!has_placement_routine(build_kind_to_structure_type(kind))) return false;
    if (game_session.game_mode == GAME_MODE_MAP_EDITOR) return true;
    if (std::find(kMenuKinds.begin(), kMenuKinds.end(), kind) == kMenuKinds.end()) return false;
    if (is_editor_only_item(kind)) return false;
    // Every player of a network game starts in his keep; a keep on top would be one for nothing.
    return !(is_keep_kind(kind) && net_session.in_network_game());
}
