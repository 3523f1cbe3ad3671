/*
 * Turns presses on the build menu, the menu bar, the troop panel and the unit type buttons into a
 * tool in hand, an order mode, a page switch or a command sent to the game. The press functions
 * first refuse input that the game's state forbids, then branch on the button's code; what they
 * choose is left in shared state such as placement_mode, the chimp selection's modes and the map
 * input. The usable, pressed and picture queries read that same state, so a button's look follows
 * what the last press set. Changes to units and stances go out as chores or unit orders.
 */
#include "ui/build_menu.h"
#include "ui/report_pages.h"

#include <algorithm>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "rules/tutorial.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/briefing_button.h"
#include "ui/chimp_selection.h"
#include "ui/controls.h"
#include "ui/diplomacy_panels.h"
#include "ui/interface_services.h"
#include "ui/map_editor_view.h"
#include "ui/map_input.h"
#include "ui/map_view.h"
#include "ui/order_speech.h"
#include "ui/overlays.h"
#include "ui/placement_input.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "world/wall_lines.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kStoneGoods = 4;
// Stone a single catapult or trebuchet needs before it is sent for more.
constexpr int32_t kResupplyStone = 10;
// The menu bar's undo of the last placement.
constexpr int32_t kUndoButton = -2, kDeleteButton = -3;
// The menu bar's menu button (-6 in the map editor), its do-nothing button, the editor's
// play-as-player buttons (-10 for player 1 .. -17 for player 8) and the return from them.
constexpr int32_t kMenuButton = -1, kEditorMenuButton = -6, kIdleButton = -4;
constexpr int32_t kPlayAsFirst = -10, kPlayAsLast = -17, kBackToEditing = -102,
                  kEditorTestPlay = -101;
constexpr int32_t kGameMenuEffect = 257;
constexpr int32_t kToMapEditor = 33, kDemolishTool = 39;
constexpr int32_t kChooseEffect = 135;
constexpr int32_t kOrderIcons = 107;

// A slot outside the player rows counts as out, so callers that pass this test may index `players`
// with the local slot.
bool local_player_out() {
    const int32_t slot = net_session.local_slot;
    if (slot < 1 || slot >= kPlayerRows) return true;
    const PlayerRecord& me = players[slot];
    return me.lord_killed != 0 || me.game_result != 0;
}

void release_button() {
    current_button.pressed = 0;
}

// Kinds that are chosen without leaving the current page: press_build_menu_button() stops before
// its page switch for them.
bool is_marker_kind(int32_t kind) {
    return (kind >= 332 && kind <= 338) || (kind >= 360 && kind <= 370);
}

// Sets the current mode and the one it falls back to together, so the chosen order stays the
// default until another is picked. Frame 0 goes with the plain orders here, frame 32 with those
// that need a target.
void both_modes(int32_t mode, int32_t icon_frame) {
    chimp_selection.order_mode = chimp_selection.default_order_mode = mode;
    map_input.order_icon_gm1 = kOrderIcons;
    map_input.order_icon_frame = icon_frame;
}

// The menu bar's menu button: the editors' own menus, else the game menu over the game unless
// a popup is up or the barracks' panel (whose row of buttons lies under it) is shown.
void open_menu_from_bar() {
    ScreenManager& sm = screen_manager;
    const int32_t mode = game_session.game_mode;
    if (mode == GAME_MODE_MAP_EDITOR) {
        panel_manager.open_panel(-1, true);
        return sm.switch_screen(VIEW_EDITOR_MENU, 0);
    }
    if (mode == GAME_MODE_EDITOR_PLAY) return sm.switch_screen(VIEW_EDITOR_PLAY_MENU, 0);
    const bool barracks = sm.current_view == VIEW_GAME_OBJECT_PANEL &&
                          (sm.current_kind == 1 || sm.current_kind == 44);
    if (barracks || popup_stack.current != 0) return;
    popup_stack.open_popup(PANEL_GAME_MENU);
    fx_manager.play_fx(kGameMenuEffect);
}

// The map editor plays its map as the player: this machine alone takes his slot.
void play_editor_map_as(int32_t player) {
    // A player the map does not offer leaves all slots as they were. For player 3 every id is
    // cleared, slot 3 gets id 1 and the local slot becomes 3.
    if (!editor_player_offered(player)) return;
    NetSession& n = net_session;
    n.slot_player_ids.fill(kNoPlayerId);
    n.slot_player_ids[size_t(player)] = 1;
    n.local_slot = player;
}

bool first_selected_is_own() {
    return first_selected_type() > 0;
}

// The first selected live own chimp of the type; 0 when none.
int32_t first_selected_of_type(int32_t type) {
    // Row 0 is skipped because 0 is the answer for none. The bound takes in row_limit itself but
    // never passes the end of the table.
    for (int32_t row = 1; row < std::min(chimp_table.row_limit + 1, kChimpRows); ++row)
        if (chimp_is_live(row) && chimp_table[row].selected &&
            chimp_table[row].player == net_session.local_slot && chimp_table[row].type == type)
            return row;
    return 0;
}

// The build button of the troop panel without engineers: stone for the selected catapults and
// trebuchets, one engine by its row or the whole tribe's.
void resupply_siege_engines() {
    const int32_t slot = net_session.local_slot;
    // The second argument of the chore tells how to read the first: 0 with an engine's row, 1 with
    // a tribe. Only the single engine is tested for stone here: 9 stone brings the shortage
    // message, 10 sends the chore. Any other count just lets the button up.
    switch (count_selected_siege_shooters()) {
        case 1:
            if (players[slot].goods[kStoneGoods] < kResupplyStone) return notify_shortage(1, 6);
            net_session.chore_args = {chimp_selection.last_siege_shooter, 0, 0, 0, 0, 0};
            net_session.issue_chore(CHORE_RESUPPLY_SIEGE);
            return;
        case 2:
            net_session.chore_args = {chimp_selection.current_tribe, 1, 0, 0, 0, 0};
            net_session.issue_chore(CHORE_RESUPPLY_SIEGE);
            return;
        default:
            return release_button();
    }
}

}  // namespace

bool editor_player_offered(int32_t player) {
    if (game_session.game_mode != GAME_MODE_MAP_EDITOR || player < 1 || player > 8) return false;
    // A single-player map offers its lord alone, an invasion its first five players.
    if (map_header.map_is_multiplayer) return true;
    if (scenario_saved_state.scenario_type == SCN_TYPE_INVASION) return player <= 5;
    return player == 1;
}

// The first test that fits wins, so the order matters: one busy engineer in the selection shows
// pouring whatever else is selected. The ammunition is set to 0 at the start and filled in only
// for stone throwers; callers that don't need it pass null. The selection is counted again at each
// call.
int32_t area_button_picture(int32_t* ammunition) {
    if (ammunition) *ammunition = 0;
    count_selection_by_type();
    if (selected_busy_engineer()) return AREA_PICTURE_POUR;
    if (selection_is_only_tunnelers()) return AREA_PICTURE_DIG;
    if (selected_catapult_or_trebuchet()) {
        if (ammunition) *ammunition = max_selected_ammunition();
        return AREA_PICTURE_THROW_STONES;
    }
    if (selection_is_only_ranged()) return AREA_PICTURE_THROW;
    if (selection_is_only_laddermen() || selection_is_only_shields()) return AREA_PICTURE_NONE;
    return AREA_PICTURE_AIM;
}

// Says whether a troop panel button can be used now. Page 0 holds the orders and page 1 the
// engines an engineer can build, so most codes are tied to one page; the stance buttons 287 to 289
// work on both. Codes not listed are never usable.
bool troop_button_usable(int32_t code) {
    const int32_t mode = game_session.game_mode;
    const bool editor = mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY;
    const int32_t page = chimp_selection.troop_panel_page;
    const int32_t slot = net_session.local_slot;
    if (is_engine_kind(code)) return page == 1 && selected_engineer() != 0;
    switch (code) {
        case 4:
        case 30:
        case 31:
        case 34:
            return page == 0 && first_selected_is_own();
        case 5:
            // The picture comes last because asking for it recounts the selection; the cheaper
            // tests spare that in the editor and on the other page.
            return page == 0 && !editor && first_selected_is_own() &&
                   area_button_picture() != AREA_PICTURE_NONE;
        case 22:
            // A network game's set-up may forbid throwing cows.
            if (net_session.in_network_game() && players.game_state.cow_shots_forbidden != 0)
                return false;
            // The slot's range is tested before its record is read, and the store must hold at
            // least one cow.
            return page == 0 && !editor && selected_catapult_or_trebuchet() != 0 && slot >= 1 &&
                   slot < kPlayerRows && players[slot].cow_shots > 0;
        case 287:
        case 288:
        case 289:
            return first_selected_is_own();
        case 291:
            // Barred only in the map editor itself: unlike the area and cow buttons, it still
            // works while the editor's map is being played.
            return page == 0 && mode != GAME_MODE_MAP_EDITOR &&
                   (selected_engineer() != 0 || selected_catapult_or_trebuchet() != 0);
        case 292:
            return page == 1;
        default:
            return false;
    }
}

bool troop_button_pressed(int32_t code) {
    const int32_t order_mode = chimp_selection.order_mode;
    switch (code) {
        case 4:
            return order_mode == ORDER_MODE_ATTACK;
        case 5:
            return order_mode == ORDER_MODE_AREA || order_mode == ORDER_MODE_ENGINEER;
        case 22:
            return order_mode == ORDER_MODE_SPECIAL_SHOT;
        case 34:
            return chimp_selection.patrol_mode != 0;
        case 287:
        case 288:
        case 289:
            // The three buttons stand for stances 0, 1 and 2, so 288 shows pressed when the
            // current tribe's stance is 1.
            return tribe_table.stance(chimp_selection.current_tribe) == code - 287;
        default:
            return is_engine_kind(code) && placement_mode == code;
    }
}

void notify_shortage(int32_t n, int32_t kind) {
    show_overlay_for(3 + n, kind, 5000);
    // With a speech already running, the overlay alone tells of the shortage and the seed does not
    // move on.
    if (order_speech.speech_playing()) return;
    // Mostly the first line of the kind, now and then one of three others.
    placement_input.interface_seed = placement_input.interface_seed * 1103515245u + 12345u;
    int32_t v = int32_t((placement_input.interface_seed >> 16) % 10);
    if (v > 3) v = 0;
    switch (kind) {
        case 1:
            return order_speech.speech_line(50 + v);
        case 2:
            return order_speech.speech_line(58 + v);
        case 3:
            return order_speech.speech_line(54 + v);
        case 4:
            return order_speech.speech_line(62);
        case 5:
            return order_speech.speech_line(42 + v);
        case 6:
            return order_speech.speech_line(46 + v);
        default:
            return;
    }
}

void set_patrol_mode(int32_t value) {
    chimp_selection.patrol_mode = value;
}

namespace {

// The key-structure slot of the buildings a player keeps one of, or adds on to (goods yard,
// granary, armoury): -1 for other build kinds.
int32_t key_structure_slot_of(int32_t kind) {
    switch (kind) {
        case 52:
            return 1;
        case 77:
            return 7;
        case 80:
            return 2;
        case 81:
            return 3;
        case 86:
            return 11;
        case 87:
            return 5;
        case 88:
            return 9;
        case 89:
            return 10;
        default:
            return -1;
    }
}

// Choosing such a building brings the view to the one the player has, so that the next part
// can go beside it (a goods yard, granary or armoury grows by touching ones) and a building
// that moves when placed again is seen where it stands now.
void show_own_key_structure(int32_t kind) {
    const int32_t category = key_structure_slot_of(kind);
    const int32_t slot = net_session.local_slot;
    if (category < 0 || slot < 1 || slot >= kPlayerRows) return;
    const int32_t row = players.valid_key_structure(slot, category);
    // Row 0 means the player has no such building yet, and the view stays where it is.
    if (row == 0) return;
    const Structure& s = structure_table[row];
    map_view.centre_on_xy(s.tile_x + 1, s.tile_y + 1);
}

}  // namespace

// Takes a build code, settles what it stands for and puts the resulting kind in hand. The switch
// either finishes the press itself and returns (patrol, stances, troop panel pages, the switch to
// the map editor) or adjusts `kind` and falls out to the common end, where placement_mode is set.
// A refused press returns before that end.
void press_build_menu_button(int32_t code) {
    if (net_session.splinter_state != 0 || net_session.save_freeze || screen_manager.paused ||
        local_player_out())
        return;
    if (game_session.game_mode == GAME_MODE_TUTORIAL) {
        const int32_t type = build_kind_to_structure_type(code);
        // In the tutorial only the building its step asks for can be chosen. Another choice is
        // marked as an event and goes no further, so no tool is taken up.
        if (!tutorial_check_step(TUTORIAL_CHECK_CHOOSE, type)) return tutorial_mark_event();
        tutorial_note_action(TUTORIAL_ACTION_CHOSEN, type);
    }
    placement_input.last_drag_tile = 0;
    int32_t kind = code;
    // Halving the rotation gives the number of steps by which the turned pieces below are shifted:
    // rotation 2 is one step, rotation 6 three.
    const int32_t turn = world_map.view_rotation / 2;
    show_own_key_structure(code);
    switch (code) {
        case 25:
        case 26:
        case 27:
        case 46: {
            const int32_t goods = wall_goods_kind(code);
            // When not even one piece can be paid for, the tool in hand is put away as well, so a
            // wall chosen earlier does not stay active.
            if (players.wall_pieces_affordable(net_session.local_slot, goods) == 0) {
                notify_shortage(1, goods == GOODS_WOOD ? SHORTAGE_WOOD : SHORTAGE_STONE);
                placement_mode = 0;
                return;
            }
            break;
        }
        case kToMapEditor:
            return screen_manager.switch_screen(VIEW_MAP_EDITOR, 0);
        case kDemolishTool:
            placement_input.demolish_sent_count = 0;
            break;
        case 34:
            if (first_selected_is_own()) {
                // A second press ends the patrol. Either way the waypoints start again from 1, and
                // no placement tool is taken up.
                set_patrol_mode(chimp_selection.patrol_mode ? 0 : 1);
                chimp_selection.next_waypoint = 1;
            }
            return;
        case 106:
        case 107: {
            // In the editor the moat tools change the ground at once.
            const int32_t mode = game_session.game_mode;
            if (mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY)
                kind = code == 106 ? 45 : 44;
            break;
        }
        case 129:
            placement_input.interface_seed = placement_input.interface_seed * 1103515245u + 12345u;
            // Picks one of seven variants, 0 to 6, at the moment of choosing, from the same seed
            // as the shortage speeches.
            placement_input.spike_variant = int32_t((placement_input.interface_seed >> 16) % 7);
            break;
        case 140:
        case 141:
        case 142:
        case 143:
            // Shifts the piece with the view and wraps within its four kinds: 141 with turn 3
            // gives 140 + (1 + 3) % 4 = 140.
            kind = 140 + (code - 140 + turn) % 4;
            break;
        case 144:
        case 145:
            // The pair swaps at every odd turn. As 144 is even, the code's own parity says which
            // of the two it is: 144 with turn 1 gives 145, 145 with turn 1 gives 144.
            kind = 144 + (code + turn) % 2;
            break;
        case 146:
        case 147:
            kind = 146 + (code + turn) % 2;
            break;
        case 190:
        case 191:
        case 192:
        case 193:
        case 194:
        case 358:
        case 66: {
            // Siege tents need an engineer anywhere in the selection, while the tunnel entrance
            // needs a tunneller as the first selected type. Without one the button comes up and
            // the tool in hand is unchanged.
            const int32_t needed = code == 66 ? CHIMP_TUNNELER : CHIMP_ENGINEER;
            const int32_t found =
                code == 66 ? first_selected_type() == needed : selected_engineer();
            if (!found) return release_button();
            set_patrol_mode(0);
            break;
        }
        case 291:
            // The same button has two uses: with an engineer selected it opens the page of
            // engines, otherwise it sends for stone for the selected catapults and trebuchets.
            if (selected_engineer()) {
                set_patrol_mode(0);
                chimp_selection.troop_panel_page = 1;
                return;
            }
            resupply_siege_engines();
            return;
        case 292:
            chimp_selection.troop_panel_page = 0;
            return;
        case 287:
        case 288:
        case 289:
            // The stance is sent as a chore and not written here; the button shows pressed once
            // the tribe's stance has changed.
            net_session.chore_args = {chimp_selection.current_tribe, code - 287, 0, 0, 0, 0};
            net_session.issue_chore(CHORE_SET_TRIBE_STANCE);
            return;
        default:
            break;
    }
    // The answer is not used: the building is chosen whether or not it can be paid for. Kinds
    // without a structure type, such as tools, skip the call.
    if (build_kind_to_structure_type(kind) != 0)
        players.can_afford(kind, net_session.local_slot, 1);
    placement_mode = kind;
    placement_input.place_count = 1;
    fx_manager.play_fx(kChooseEffect);
    if (kind == 66 || is_engine_kind(kind) || is_marker_kind(kind)) return;
    ScreenManager& sm = screen_manager;
    // A sub-panel open over the game view becomes its page, so the choice is made on the page it
    // belongs to. The kind is stored before the switch.
    if (sm.current_view == VIEW_GAME && sm.sub_panel != 0 && sm.sub_panel != sm.current_kind) {
        sm.game_view_kind = sm.sub_panel;
        sm.switch_screen(VIEW_GAME, 0);
    }
}

// Sorts the menu bar's codes: negative ones are special buttons, 71 to 79 report pages, and other
// positive ones pages of the game view. The tests run from the exact codes to the general ones, so
// a new special code must be placed before the range test that would swallow it.
void press_menu_bar_button(int32_t code) {
    ScreenManager& sm = screen_manager;
    if (code == kMenuButton || code == kEditorMenuButton) return open_menu_from_bar();
    if (code == kIdleButton) return release_button();
    if (code <= kPlayAsFirst && code >= kPlayAsLast)
        return play_editor_map_as(kPlayAsFirst - code + 1);
    if (code == kBackToEditing) {
        // The tools and both the local and the shared selections are emptied first, so nothing
        // picked during play is carried into the editor.
        editor_tools.reset();
        clear_selection();
        chimp_table.clear_all_shared_selections();
        return press_build_menu_button(kToMapEditor);
    }
    if (code == kEditorTestPlay) return press_editor_tool_button(EDITOR_BUTTON_TEST_PLAY);
    // Drops the remaining codes from -100 down. The two editor codes -101 and -102 have to be
    // handled above it.
    if (code < -99) return;
    if (code == kUndoButton) {
        // The same conditions as in press_build_menu_button(): no undo while paused, during a save
        // freeze or once the local player is out.
        if (net_session.splinter_state == 0 && !net_session.save_freeze && !sm.paused &&
            !local_player_out())
            placement_undo.send_undo();
        return;
    }
    if (code == kDeleteButton) {
        if (net_session.splinter_state == 0 && !net_session.save_freeze && !sm.paused &&
            !local_player_out())
            press_build_menu_button(39);
        return;
    }
    if (code == MENU_BAR_ALLIES || code == MENU_BAR_STANDINGS)
        return press_menu_bar_diplomacy(code);
    if (code == MENU_BAR_BRIEFING) return open_briefing_over_game();
    if (code >= 71 && code <= 79) return open_report_page(code);
    if (code <= 0) return;
    // Pressing the button of the page already shown does nothing, so the tool in hand and the
    // selection are kept.
    if (sm.current_view == VIEW_GAME && sm.current_kind == code) return;
    placement_mode = 0;
    // The map input returns to idle only when there was a selection to drop; otherwise its state
    // is left alone.
    if (drop_local_selection()) map_input.state = MAP_INPUT_IDLE;
    sm.game_view_kind = code;
    sm.switch_screen(VIEW_GAME, 0);
    // Six pages have a sound of their own; 0 means the page opens silently.
    const int32_t effect = code == 10   ? 123
                           : code == 20 ? 124
                           : code == 25 ? 127
                           : code == 28 ? 128
                           : code == 30 ? 125
                           : code == 40 ? 126
                                        : 0;
    if (effect) fx_manager.play_fx(effect);
}

// Carries out the troop panel's orders. Some are sent at once for the current tribe; the others
// only set an order mode, and the click on the map that follows supplies the target. Patrol mode
// ends with any press that passes the first test, even when the order itself is then refused.
void press_troop_command_button(int32_t code) {
    if (net_session.splinter_state != 0 || net_session.save_freeze || local_player_out()) return;
    set_patrol_mode(0);
    const int32_t tribe = chimp_selection.current_tribe;
    switch (code) {
        case 1:
            both_modes(ORDER_MODE_NORMAL, 0);
            break;
        case 3:
        case 8:
            // 3 leaves the modes as a plain order; 8 is its own mode.
            both_modes(code == 8 ? 8 : ORDER_MODE_NORMAL, 0);
            send_unit_order(tribe, code, 0);
            break;
        case 4:
            // The target of an earlier order is forgotten, so the new mode starts without one.
            map_input.order_target_chimp = 0;
            both_modes(ORDER_MODE_ATTACK, 32);
            break;
        case 5:
            // Engineers with pots of their own pour where they are pointed.
            if (selected_busy_engineer()) {
                map_input.order_target_chimp = 0;
                both_modes(ORDER_MODE_ENGINEER, 32);
                break;
            }
            count_selection_by_type();
            // Laddermen and shields have nothing to aim at: the button shows greyed.
            if (area_button_picture() == AREA_PICTURE_NONE) return release_button();
            // Tunnellers dig where they are sent: the button chooses the tunnel entrance.
            if (selection_is_only_tunnelers()) return press_build_menu_button(66);
            // An engine without its crew throws nothing.
            if (const int32_t type = first_selected_type();
                type == CHIMP_CATAPULT || type == CHIMP_TREBUCHET) {
                // Only the first selected engine of the type is looked at: if it has no crew the
                // press is refused, even when a later one is manned.
                const int32_t engine = first_selected_of_type(type);
                if (engine == 0 || chimp_table[engine].crew <= 0) return release_button();
            }
            both_modes(ORDER_MODE_AREA, 32);
            map_input.order_shot_word = 15;
            break;
        case 20:
            if (!selected_engineer()) return release_button();
            map_input.order_target_chimp = 0;
            both_modes(ORDER_MODE_ENGINEER, 32);
            break;
        case 22: {
            // The special shot: a manned catapult or trebuchet first in the selection, and a
            // cow in store to throw.
            const int32_t slot = net_session.local_slot;
            const int32_t type = first_selected_type();
            const int32_t engine = first_selected_of_type(type);
            // The order of the tests matters: the slot is checked before its record is read and
            // the engine's row before its crew. The last test adds the button's own rules, so the
            // network ban on cows, the editor and the panel's page refuse the press here too.
            if (slot < 1 || slot >= kPlayerRows || players[slot].cow_shots < 1 ||
                (type != CHIMP_CATAPULT && type != CHIMP_TREBUCHET) || engine == 0 ||
                chimp_table[engine].crew <= 0 || !troop_button_usable(22))
                return release_button();
            both_modes(ORDER_MODE_SPECIAL_SHOT, 32);
            map_input.order_shot_word = 15;
            break;
        }
        case 30:
            if (!first_selected_is_own()) return release_button();
            send_unit_order(tribe, 30, 0);
            // Spoken only after the order has been sent, and only for a selection that passed the
            // test above.
            speak_disband_acknowledgement(tribe);
            break;
        case 31:
            send_unit_order(tribe, 31, 0);
            break;
        default:
            break;
    }
}

// Narrows the selection by unit type. Codes below 20 keep only the type in that place of the list,
// codes from 20 on remove it: 3 keeps the type in place 3, 23 takes it out. The order mode goes
// back to normal first, even when the place turns out to be empty.
void press_type_button(int32_t code) {
    chimp_selection.order_mode = ORDER_MODE_NORMAL;
    const int32_t slot = code >= 20 ? code - 20 : code;
    if (slot < 0 || slot >= kSelectionTypeListLength) return;
    const int32_t type_slot = chimp_selection.selected_type_list[size_t(slot)];
    // A negative entry marks an unused place in the list and must not index the type table.
    if (type_slot < 0) return;
    const int32_t type = kSelectionSlotTypes[size_t(type_slot)];
    if (code >= 20) {
        // The regrouping is sent for the units that leave, then the local selection is changed to
        // match.
        send_detach_selection_group(type_slot);
        deselect_type(type);
    } else {
        send_detach_selection_except_group(type_slot);
        deselect_other_types(type);
    }
    // The counts behind the panel must be renewed, as the selection has just changed.
    count_selection_by_type();
}

// Leaves the page that stands in for a missing granary as soon as the player has both keep and
// granary, and opens the first build page.
void check_granary_page() {
    ScreenManager& sm = screen_manager;
    // Asked every frame: a switch already on its way (the page slide) is not started again.
    if (sm.current_kind != GAME_PAGE_NO_GRANARY || sm.switch_delay != -1) return;
    if (players.has_keep_and_granary() <= 0) return;
    sm.game_view_kind = GAME_PAGE_FIRST;
    sm.switch_screen(VIEW_GAME, 0);
}
