#include "ui/object_clicks.h"

#include <array>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/tutorial.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/game_view_input.h"
#include "ui/screen_manager.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

ObjectPanelState object_panel_state;

namespace {

constexpr int32_t kChimpPanel = 70, kStatuePanel = 89, kGatePanel = 36, kDrawbridgePanel = 37,
                  kRaiderCampPanel = 45, kStockpilePanel = 11;
constexpr int32_t kGoodsYardSlot = 1;  // of the player's key structures

// Structure type to bottom-panel kind, one row per run of types.
struct KindRun {
    int32_t first, last, kind;  // kind < 0: the first type's kind is -kind, rising with the type
};
constexpr std::array<KindRun, 42> kKindRuns = {{
    {1, 2, 5},     {3, 3, 6},     {4, 4, 7},     {5, 5, 8},    {6, 6, 9},       {7, 7, 10},
    {8, 8, 44},    {9, 9, 1},     {10, 10, 11},  {11, 11, 12}, {12, 18, -13},   {19, 19, 4},
    {20, 21, -20}, {22, 22, 3},   {23, 28, -22}, {29, 29, 28}, {30, 33, -29},   {34, 34, 33},
    {35, 35, 34},  {36, 37, 35},  {38, 38, 96},  {40, 44, 2},  {45, 47, 36},    {48, 48, 38},
    {49, 49, 37},  {50, 50, 39},  {51, 51, 52},  {52, 52, 41}, {53, 53, 52},    {54, 54, 95},
    {55, 55, 43},  {56, 59, 52},  {62, 66, -47}, {67, 67, 42}, {70, 70, 40},    {71, 73, 2},
    {74, 78, 46},  {80, 84, -58}, {91, 98, -80}, {99, 99, 88}, {100, 103, -89}, {105, 105, 94},
}};

bool is_keep_or_door(int32_t type) {
    return (type >= STRUCT_KEEP1 && type <= STRUCT_KEEP5) ||
           (type >= STRUCT_KEEPDOOR_LEFT && type <= STRUCT_KEEPDOOR);
}

// What another player's building gives a click: examined only, opened as if it were one's own
// (a team mate's gates and towers, the camps in the editor), or nothing at all.
enum class Foreign { examine, as_own, ignore };
Foreign foreign_rule(int32_t type, int32_t owner) {
    const bool gate_or_tower = (type >= STRUCT_GATE_MAIN && type <= STRUCT_GATE_WOOD) ||
                               type == STRUCT_DRAWBRIDGE ||
                               (type >= STRUCT_TOWER1 && type <= STRUCT_TOWER5);
    if (gate_or_tower)
        return players.same_team(owner, net_session.local_slot) ? Foreign::as_own
                                                                : Foreign::examine;
    if (type == STRUCT_RAIDER_CAMP || type == STRUCT_RAIDER_CAMP2)
        return game_session.game_mode == GAME_MODE_MAP_EDITOR ? Foreign::as_own : Foreign::examine;
    const bool examined = (type >= 1 && type <= 20) || (type >= 22 && type <= 38) || type == 48 ||
                          type == 50 || (type >= 62 && type <= 65) || type == 67 || type == 69 ||
                          type == 70 || (type >= 91 && type <= 103) || type == 105;
    return examined ? Foreign::examine : Foreign::ignore;
}

void examine(int32_t row) {
    object_panel_state.examined_structure = row;
    object_panel_state.examined_serial = structure_table.serial(row);
}

void request_panel(int32_t kind, int32_t structure, int32_t chimp) {
    ScreenManager& sm = screen_manager;
    sm.object_view_kind = kind;
    sm.switch_screen(VIEW_GAME_OBJECT_PANEL, 0);
    ObjectPanelState& o = object_panel_state;
    o.requested_structure = structure;
    o.requested_chimp = chimp;
    o.help_open = 0;
    o.examined_structure = o.examined_serial = 0;
}

// The kind a click on an own structure opens, with the rules that may refuse it.
int32_t kind_for_click(int32_t row, int32_t type) {
    const Structure& s = structure_table[row];
    switch (type) {
        case STRUCT_GATE_MAIN:
        case STRUCT_GATE_INNER:
        case STRUCT_GATE_WOOD:
            // A gate that is being taken answers no orders.
            return s.captured_by != 0 ? 0 : kGatePanel;
        case STRUCT_DRAWBRIDGE: {
            for (const int32_t gate : {STRUCT_GATE_MAIN, STRUCT_GATE_INNER}) {
                const int32_t g =
                    structure_table.find_adjacent_structure(0, s.tile_x, s.tile_y, s.size, gate, 0);
                if (g > 0) return structure_table[g].captured_by != 0 ? 0 : kDrawbridgePanel;
            }
            return kDrawbridgePanel;
        }
        case STRUCT_RAIDER_CAMP:
        case STRUCT_RAIDER_CAMP2:
            if (game_session.game_mode == GAME_MODE_MAP_EDITOR) return kRaiderCampPanel;
            examine(row);
            return 0;
        case STRUCT_SIEGE_TOWER_BRIDGE:
            examine(row);
            return 0;
        default:
            return panel_kind_of_structure_type(type);
    }
}

}  // namespace

int32_t panel_kind_of_structure_type(int32_t type) {
    for (const KindRun& r : kKindRuns)
        if (type >= r.first && type <= r.last)
            return r.kind > 0 ? r.kind : -r.kind + type - r.first;
    return 0;
}

int32_t click_own_structure(int32_t row) {
    if (row < 1 || !structure_table.is_row(row) || screen_manager.paused) return 0;
    const Structure& s = structure_table[row];
    if (s.state == STRUCT_STATE_FREE) return 0;
    const int32_t type = s.type;
    if (s.owner != net_session.local_slot) {
        // A statue nobody owns shows its panel to anyone.
        if (type == STRUCT_STATUE && s.owner == 0) {
            request_panel(kStatuePanel, row, 0);
            return 1;
        }
        const Foreign rule = foreign_rule(type, s.owner);
        if (rule == Foreign::ignore) return 0;
        if (rule == Foreign::examine) {
            examine(row);
            return 0;
        }
    }
    const int32_t kind = kind_for_click(row, type);
    if (kind == 0) return 0;
    PlayerRecord& me = players[net_session.local_slot];
    // The sliders start at the level in force, so opening the panel sends nothing by itself: the
    // chosen and the last sent rations, then the chosen and last sent tax level.
    if (type == STRUCT_GRANARY) me.rations_shown = me.rations_shown2 = me.food_rations;
    if (is_keep_or_door(type)) me.ui_word_20 = me.ui_word_32 = me.tax_level;
    // The cage's panel shows whether its beasts are out.
    if (type == STRUCT_DOG_CAGE) me.ui_word_72 = int16_t(s.counter);
    request_panel(kind, row, 0);
    if (game_session.game_mode == GAME_MODE_TUTORIAL)
        tutorial_note_action(TUTORIAL_ACTION_CLICKED, type);
    return 1;
}

int32_t click_goods_yard_ground(int32_t tile) {
    if (tile <= 0 || tile >= kTileCount || screen_manager.paused) return 0;
    const int32_t slot = net_session.local_slot;
    if (slot < 1 || slot >= kPlayerRows) return 0;
    if (!(world_map.logic_layer[size_t(tile)] & LOGIC_WALL_PART) ||
        world_map.owner_layer[size_t(tile)] != slot)
        return 0;
    const int32_t yard = players[slot].key_structures[kGoodsYardSlot].structure;
    if (yard < 1 || !structure_table.is_row(yard)) return 0;
    request_panel(kStockpilePanel, yard, 0);
    return 1;
}

int32_t click_own_chimp(int32_t row) {
    if (row <= 0 || !ChimpTable::valid_row(row)) return 0;
    const Chimp& c = chimp_table[row];
    const int32_t mode = game_session.game_mode;
    if (c.player != net_session.local_slot || c.fighter || mode == GAME_MODE_MAP_EDITOR ||
        mode == GAME_MODE_EDITOR_PLAY || screen_manager.paused || c.type == CHIMP_SIEGE_TOWER)
        return 0;
    request_panel(kChimpPanel, 0, row);
    return 1;
}

void click_structure_anyone(int32_t row) {
    if (row < 1 || !structure_table.is_row(row)) return;
    const Structure& s = structure_table[row];
    if (s.state == STRUCT_STATE_FREE) return;
    const int32_t owner = s.owner;
    const NetSession& n = net_session;
    if (!players.same_team(owner, n.local_slot) && !n.is_computer_slot(owner)) return;
    // Shown busy in this machine's view alone: the records every machine holds stay as they are.
    show_hovered_type_busy(s.type, owner);
    const bool keep = s.type >= STRUCT_KEEP1 && s.type <= STRUCT_KEEP3;
    // The flag is drawn on the fly table's marker rows, which this machine alone may use.
    if (keep || s.type == STRUCT_CAMPGROUND) structure_table.show_structure_info_fly(row, 0, 0, 0);
}
