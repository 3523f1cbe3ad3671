// Whole sets of a player's belongings change hands together: when a scenario hands a castle
// over, when a network player leaves, or when a set-up game puts the local player in another
// slot. Each owning table moves its own objects; this file only keeps them in step.
#include "rules/player_assets.h"

#include "ai/ai_lords.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/world_map.h"

namespace {

// Fills the table at compile time. Each captureless lambda becomes a plain function pointer and
// names its global table, which is looked up only when the entry is called, so building this does
// not depend on those tables having been constructed. The struct starts zeroed, so an entry added
// to it must also be filled here, or the bundles below would call a null pointer.
constexpr PlayerAssetOwners table_asset_owners() {
    PlayerAssetOwners o{};
    o.transfer_chimps = [](int32_t a, int32_t b) { chimp_table.transfer_player_chimps(a, b); };
    o.transfer_structures = [](int32_t a, int32_t b) { structure_table.transfer_structures(a, b); };
    o.move_tribes = [](int32_t a, int32_t b) { tribe_table.move_tribes_to_player(a, b); };
    o.transfer_walls = [](int32_t a, int32_t b) { world_map.transfer_wall_owner(a, b); };
    o.transfer_moat_sites = [](int32_t a, int32_t b) { world_map.transfer_moat_site_owner(a, b); };
    o.transfer_flies = [](int32_t a, int32_t b) { fly_table.transfer_fly_owner(a, b); };
    o.swap_chimps = [](int32_t a, int32_t b) { chimp_table.swap_player_chimps(a, b); };
    o.swap_structures = [](int32_t a, int32_t b) { structure_table.swap_structure_owners(a, b); };
    o.swap_tribes = [](int32_t a, int32_t b) { tribe_table.swap_tribe_players(a, b); };
    o.swap_walls = [](int32_t a, int32_t b) { world_map.swap_wall_owners(a, b); };
    o.swap_moat_sites = [](int32_t a, int32_t b) { world_map.swap_moat_site_owners(a, b); };
    o.swap_pitch_ditches = [](int32_t a, int32_t b) { world_map.swap_pitch_ditch_owners(a, b); };
    o.swap_flies = [](int32_t a, int32_t b) { fly_table.swap_fly_owners(a, b); };
    o.kill_chimps = [](int32_t p) { chimp_table.kill_player_chimps(p); };
    o.remove_structures = [](int32_t p) { structure_table.remove_player_structures(p); };
    o.remove_walls = [](int32_t p) { world_map.remove_player_walls(p); };
    o.remove_flies = [](int32_t p) { fly_table.remove_player_flies(p); };
    o.measure_home_area_player1 = ai_measure_home_area_player1;
    return o;
}

}  // namespace

// Constant initialisation puts the entries in place before start-up code runs. The object is not
// const, so single entries can be replaced.
constinit PlayerAssetOwners player_asset_owners = table_asset_owners();

// After this the two sets are merged under the receiver, so the call cannot be undone by calling
// it the other way round.
void Players::transfer_player_assets(int32_t from, int32_t to) {
    const PlayerAssetOwners& o = player_asset_owners;
    o.transfer_chimps(from, to);
    o.transfer_structures(from, to);
    o.move_tribes(from, to);
    o.transfer_walls(from, to);
    o.transfer_moat_sites(from, to);
    o.transfer_flies(from, to);
}

// The owners exchange the sets themselves. Two transfers would not do: moving 2 to 5 and then 5 to
// 2 would leave everything with 2.
void Players::swap_player_assets(int32_t a, int32_t b) {
    const PlayerAssetOwners& o = player_asset_owners;
    o.swap_chimps(a, b);
    o.swap_structures(a, b);
    o.swap_tribes(a, b);
    o.swap_walls(a, b);
    o.swap_moat_sites(a, b);
    o.swap_pitch_ditches(a, b);
    o.swap_flies(a, b);
}

void Players::remove_player_assets(int32_t player) {
    const PlayerAssetOwners& o = player_asset_owners;
    o.kill_chimps(player);
    o.remove_structures(player);
    o.remove_walls(player);
    o.remove_flies(player);
}

// Row 0 is passed over. For player 3 the calls are 1 to 3, 2 to 3, 4 to 3 and so on.
void Players::give_all_to_player(int32_t player) {
    // Handing a player's things to himself would cost him his own lord.
    for (int32_t p = 1; p < kPlayerRows; ++p) {
        if (p != player) transfer_player_assets(p, player);
    }
    // Runs once, after the last transfer, so the measurement sees the final ownership. It runs
    // whichever player received the belongings.
    player_asset_owners.measure_home_area_player1();
}

// True says nothing about whether the computer holds the slot.
bool slot_has_no_human(int32_t player) {
    return !net_session.slot_has_human(player);
}
