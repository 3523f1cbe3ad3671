#include "app/play_map.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "app/section_table.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/diplomacy_panels.h"
#include "ui/game_views.h"
#include "ui/map_view.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "ui/view.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kLocalPlayer = 1, kEnemy = 2;
constexpr int32_t kEnemyTowerX = 136, kEnemyTowerY = 134;
// On open ground right of the company: with a keep but no granary the game would hold the player on
// the granary-first page, where the map takes no selection, and the company could not be sent.
constexpr int32_t kStartGranaryX = 135, kStartGranaryY = 121;
// Two piles each of wood and stone in the keep's goods yard.
constexpr int32_t kStartStock = 96, kStartGold = 500;

struct Company {
    int32_t type, count;
};

// Lines of troops of a player, side by side from (x, y).
void spawn_company(int32_t player, int32_t x, int32_t y, std::initializer_list<Company> troops) {
    int32_t column = 0;
    for (const Company& c : troops) {
        for (int32_t i = 0; i < c.count; ++i) {
            const int32_t tx = x + column % 6, ty = y + column / 6;
            ++column;
            if (!map_rows.is_tile_in_play_area(tx, ty)) continue;
            const int32_t height = world_map.height_layer[size_t(map_rows.tile_index(tx, ty))];
            const int32_t row =
                chimp_table.create_chimp(player, player, tx * 8, ty * 8, height, c.type);
            // Troops of a start are soldiers from the first tick, as recruits are when they
            // leave the barracks.
            if (row > 0) chimp_table[row].fighter = 1;
        }
    }
}

// The brush's codes and where they go: the meadow south-east of the first start position, the
// wolves at the herd's edge, within the herd's sector so that it soon takes fright.
constexpr int32_t kDeerCode = 220, kWolvesCode = 221;
constexpr int32_t kDeerX = 146, kDeerY = 146, kWolvesX = 141, kWolvesY = 141;

}  // namespace

void place_quick_game_animals() {
    for (const auto [code, x, y] :
         {std::array{kDeerCode, kDeerX, kDeerY}, std::array{kWolvesCode, kWolvesX, kWolvesY}}) {
        if (!map_rows.is_tile_in_play_area(x, y)) continue;
        tribe_table.spawn_animal_pack(code, x, y,
                                      world_map.height_layer[size_t(map_rows.tile_index(x, y))]);
    }
    map_view.centre_on_xy(kDeerX, kDeerY);
}

namespace {

constexpr int32_t kNoFacing = 15;  // buildings that turn to no wall or gate
constexpr int32_t kBuildGranary = 80, kBuildWell = 330, kBuildHouse = 54;
constexpr int32_t kGranaryX = 150, kGranaryY = 140, kWellX = 156, kWellY = 148;
constexpr int32_t kHouseX = 162, kHouseY = 140;
// A small stone gate on the open ground beyond the burning house: a defence for the ghost to haunt
// in view.
constexpr int32_t kGateX = 156, kGateY = 130, kGateFacing = 0;
constexpr int32_t kChickens = 5;

int32_t place_finished(int32_t kind, int32_t x, int32_t y, int32_t facing = kNoFacing) {
    world_map.skip_site_check = 1;
    world_map.last_placed_structure = 0;
    world_map.place_structure(kLocalPlayer, x, y, kind, footprint_size_of_build_kind(kind), facing);
    world_map.skip_site_check = 0;
    return world_map.last_placed_structure;
}

int32_t townsfolk_at(int32_t type, int32_t x, int32_t y) {
    if (!map_rows.is_tile_in_play_area(x, y)) return 0;
    const int32_t height = world_map.height_layer[size_t(map_rows.tile_index(x, y))];
    const int32_t row =
        chimp_table.create_chimp(kLocalPlayer, kLocalPlayer, x * 8, y * 8, height, type);
    if (row > 0) chimp_table[row].status = CHIMP_STATUS_ALIVE;
    return row;
}

// The fair's performers as its event brings them: three jugglers and two fire eaters fading
// in at the player's campground.
constexpr std::array<int32_t, 5> kFairPerformers = {CHIMP_JUGGLER, CHIMP_JUGGLER, CHIMP_JUGGLER,
                                                    CHIMP_FIREEATER, CHIMP_FIREEATER};

}  // namespace

void place_quick_game_fair() {
    const KeyStructureSlot& camp = players[kLocalPlayer].key_structures[kCampgroundSlot];
    for (size_t i = 0; i < kFairPerformers.size(); ++i) {
        const int32_t row = townsfolk_at(kFairPerformers[i], camp.x, camp.y);
        if (row == 0) continue;
        Chimp& c = chimp_table[row];
        c.facing = int16_t(i * 2 % 8);
        c.fading = 1;
        c.shade = 32;
    }
    map_view.set_zoom(0);
    map_view.centre_on_xy(camp.x, camp.y);
}

void place_quick_game_townsfolk() {
    const int32_t granary = place_finished(kBuildGranary, kGranaryX, kGranaryY);
    const int32_t well = place_finished(kBuildWell, kWellX, kWellY);
    const int32_t house = place_finished(kBuildHouse, kHouseX, kHouseY);
    const int32_t gate = place_finished(structure_type_to_build_kind(STRUCT_GATE_INNER), kGateX,
                                        kGateY, kGateFacing);
    structure_table.tick();  // they finish and take their places
    if (granary != 0) {
        const Structure& g = structure_table[granary];
        for (int32_t i = 0; i < kChickens; ++i)
            townsfolk_at(CHIMP_CHICKEN, g.access_x + i % 3, g.access_y + i / 3);
    }
    if (well != 0) {
        const Structure& w = structure_table[well];
        if (const int32_t man = townsfolk_at(CHIMP_FIREMAN, w.access_x, w.access_y)) {
            Chimp& c = chimp_table[man];
            c.work_structure = int16_t(well);
            c.work_serial = w.serial;
            c.work_x = w.access_x;
            c.work_y = w.access_y;
            c.order_pending = 1;
            structure_table.attach_worker(well, man, 0);
        }
    }
    if (house != 0) {
        structure_table[house].fire_guard = 0;  // a new building would not catch fire yet
        structure_table.set_structure_on_fire(house, kEnemy, 0);
    }
    // The ghost fades in a few steps before the gate, as if it had come from the keep, so that
    // the gate is the next defence it haunts.
    const KeyStructureSlot& keep = players[kLocalPlayer].key_structures[kKeepSlot];
    const bool by_gate = gate != 0;
    const int32_t ghost_x = by_gate ? kGateX + 6 : keep.x,
                  ghost_y = by_gate ? kGateY + 6 : keep.y + 2;
    if (const int32_t ghost = townsfolk_at(CHIMP_GHOST, ghost_x, ghost_y)) {
        chimp_table[ghost].shade = 32;
        chimp_table[ghost].target_object = int16_t(keep.structure);
        players[kLocalPlayer].ghost_chimp = {ghost, chimp_table[ghost].serial};
    }
    map_view.centre_on_xy(kWellX, kWellY - 4);
}

void place_quick_game_diplomacy(const char* panel) {
    NetSession& n = net_session;
    // The ally's lord is on the player's team; the rival's slot has no lord left on the map.
    constexpr int32_t kAlly = 3, kRival = 6, kAllyLord = 5, kRivalLord = 6;
    n.computer_slots[kAlly] = kAllyLord;
    n.computer_slots[kRival] = kRivalLord;
    players.game_state.team_of_player[kAlly] = players.game_state.team_of_player[kLocalPlayer];
    std::snprintf(n.slot_names[kLocalPlayer].data(), kSlotNameBytes, "Player");
    std::snprintf(n.slot_names[kRival].data(), kSlotNameBytes, "The rival lord of the hills");
    std::snprintf(n.slot_names[kAlly].data(), kSlotNameBytes, "Allied lord");
    structure_table.store_goods(kAlly, GOODS_GOLD, 1500);
    players[kAlly].troops = 24;
    players[kRival].troops = 10;
    // The game counts as long under way, so that the fallen lord shows his mark.
    screen_saved_words.second_turn = game_session.turn - 300;
    n.add_chat_message(kRival, 0, "You will not hold the crossing for long");
    n.add_chat_message(kAlly, 0, "My archers are on their way");
    n.add_chat_message(kLocalPlayer, kAlly, "Hold the river until I come");
    n.add_chat_message(0, 0, "Speed :40");
    players[kLocalPlayer].goods_request_kind[kAlly - 1] = GOODS_STONE;
    players[kLocalPlayer].goods_request_amount[kAlly - 1] = 20;
    DiplomacyPanels& d = diplomacy_panels;
    if (std::strcmp(panel, "allies") == 0) panel_manager.open_panel(PANEL_ALLIES, false);
    if (std::strcmp(panel, "standings") == 0) panel_manager.open_panel(PANEL_STANDINGS, false);
    if (std::strcmp(panel, "chat") == 0) panel_manager.open_panel(PANEL_CHAT, false);
    if (std::strcmp(panel, "give") == 0) {
        d.goods_button = 3;
        d.amount = 20;
        panel_manager.open_panel(PANEL_GIVE_GOODS, false);
    }
}

bool parse_play_map(const char* command_line, std::string& name) {
    std::istringstream words(command_line ? command_line : "");
    for (std::string w; words >> w;) {
        if (w != "-playmap") continue;
        name = "Riverlands";
        if (std::string next; words >> next && !next.empty() && next[0] != '-') name = next;
        return true;
    }
    return false;
}

bool read_folder_map(const std::string& name, const char* purpose) {
    const std::string path = "mapsZenlith/" + name + ".map";
    if (!file_manager.set_path(FILE_TYPE_NONE, path.c_str())) {
        section_file.last_error = SectionError::cannot_open;
        return false;
    }
    if (SectionError e = section_file.read_all(map_save_sections); e != SectionError::none) {
        std::fprintf(stderr, "ombrevia: cannot %s %s: %s\n", purpose, path.c_str(),
                     section_file.error_detail(e).c_str());
        return false;
    }
    return true;
}

bool load_named_map(const std::string& name) {
    if (!read_folder_map(name, "load")) return false;
    world_map.prepare_world_after_load();
    return true;
}

bool start_play_map(const std::string& name) {
    if (!load_named_map(name)) return false;
    reset_game_interface();

    NetSession& ns = net_session;
    ns.net_mode = NET_MODE_SINGLE;
    if (ns.local_slot == 0) ns.issue_chore(CHORE_JOIN_SESSION);
    players.game_state.team_of_player[kEnemy] = kEnemy;
    // The first start position is the player's, the second the enemy's.
    spawn_company(kLocalPlayer, 124, 128,
                  {{CHIMP_ARCHER, 6}, {CHIMP_SPEARMAN, 10}, {CHIMP_MACEMAN, 6}});
    spawn_company(kEnemy, 286, 116, {{CHIMP_SPEARMAN, 4}, {CHIMP_ARCHER, 2}});
    // An enemy tower a short march from the company, so that a siege can be tried at once.
    const int32_t tower = structure_type_to_build_kind(STRUCT_TOWER2);
    world_map.skip_site_check = 1;
    world_map.place_structure(kEnemy, kEnemyTowerX, kEnemyTowerY, tower,
                              footprint_size_of_build_kind(tower), kNoFacing);
    place_finished(kBuildGranary, kStartGranaryX, kStartGranaryY);

    ScreenManager& sm = screen_manager;
    game_session.game_paused = 0;
    sm.game_view_kind = 20;
    sm.switch_screen(VIEW_GAME, 0);

    // Goods lie in the player's stores, where building takes them from: a count in the
    // player's record alone is wiped by the first take that finds no store holding the kind.
    // The keep's goods yard, written into the map as new, is finished by the first tick of the
    // game view, as at the start of any game.
    sm.apply_pending_switch();
    run_game_tick();
    for (int32_t goods : {GOODS_WOOD, GOODS_STONE})
        structure_table.store_goods(kLocalPlayer, goods, kStartStock);
    structure_table.store_goods(kLocalPlayer, GOODS_GOLD, kStartGold);

    map_view.set_zoom(0);
    map_view.centre_on_xy(124, 124);
    return true;
}
