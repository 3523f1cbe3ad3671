/*
 * Turns key-downs into game commands. on_alt_key and on_game_key match the virtual key, test
 * screen, panel and network conditions, and answer whether the key was taken, even when those
 * conditions kept it from acting. Helpers then move the map view, change session fields or issue a
 * chore; Shift and Control are read from keyboard_state as the helper runs. The lord and signpost
 * cycles live in hotkey_state, while return tiles and bookmarks are kept in screen_manager, so
 * resetting one leaves the other alone.
 */
#include "ui/hotkeys.h"

#include <algorithm>
#include <array>

#include "ai/ai_lords.h"
#include "chimps/chimp_table.h"
#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "net/chat.h"
#include "net/net_session.h"
#include "platform/window.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/build_menu.h"
#include "ui/called_invasion_popups.h"
#include "ui/chimp_selection.h"
#include "ui/interface_services.h"
#include "ui/map_input.h"
#include "ui/map_view.h"
#include "ui/object_clicks.h"
#include "ui/overlays.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

HotkeyState hotkey_state;

void HotkeyState::reset() {
    *this = {};
    // The lord cycle runs over players 1..8, so the 0 left by the clearing above would be outside
    // its range.
    lord_cycle = 1;
    screenshot_counter = 1;
}

namespace {

using namespace platform;

constexpr int32_t kRotationCount = 8;
constexpr int32_t kPauseOverlay = 23, kSpeedOverlay = 24, kSpeedShownMs = 5000;
constexpr int32_t kPingOverlay = 22, kDebugTileOverlay = 2;
// Speeds are raised up to the fastest and lowered down to the slowest; the last value is only the
// limit below which minus is ignored.
constexpr int32_t kFastestSpeed = 90, kSlowestSpeed = 20, kSlowestToLower = 10;
constexpr int32_t kSpeedStep = 5, kDefaultSpeed = 40;
constexpr int32_t kTrooperPanel = GAME_PANEL_TROOPS, kTrooperPanelHidden = GAME_PANEL_TROOPS_HIDDEN;
constexpr int32_t kLordType = 55, kLordRemoved = 3, kTaunts = 10, kTauntNoAlly = 6;
constexpr int32_t kGoldGoods = 15, kCheatPopularity = 10000, kCheatGold = 1000;
constexpr int32_t kLordCycleLength = 8, kSignposts = 8;

bool no_panel() {
    return panel_manager.open_id <= 0;
}

bool map_view_without_panel() {
    return screen_manager.is_map_view() && no_panel();
}

bool in_editor_mode() {
    const int32_t m = game_session.game_mode;
    return m == GAME_MODE_MAP_EDITOR || m == GAME_MODE_EDITOR_PLAY;
}

void rotate_by(int32_t step) {
    // The step is added modulo 8 and is positive, so turning back two places is written as a step
    // of 6: from rotation 1, (1 + 6) % 8 gives 7.
    world_map.request_view_rotation((world_map.view_rotation + step) % kRotationCount);
}

int32_t current_speed() {
    // A stored speed of 0 stands for the default, so the first plus from 0 gives 45, not 5.
    return game_session.game_speed == 0 ? kDefaultSpeed : game_session.game_speed;
}

// Keypad plus and minus step the game speed by five between 20 and 90 ticks a second, outside
// network games, and show the speed for five seconds.
void change_speed(int32_t direction) {
    const int32_t mode = net_session.net_mode;
    // Any other network mode leaves the speed alone and shows no overlay.
    if (mode != NET_MODE_SINGLE && mode != NET_MODE_SKIRMISH_SETUP) return;
    const int32_t speed = current_speed();
    if (direction > 0) {
        if (speed >= kFastestSpeed) return;
        // A speed off the five-step grid is cut at the limit: 88 becomes 90.
        game_session.game_speed = std::min(kFastestSpeed, speed + kSpeedStep);
    } else {
        // At 20 a press still passes this test: the speed stays 20 and the overlay is shown again,
        // whereas plus at 90 returns before the overlay.
        if (speed <= kSlowestToLower) return;
        game_session.game_speed = std::max(kSlowestSpeed, speed - kSpeedStep);
    }
    show_overlay_for(kSpeedOverlay, 1, kSpeedShownMs);
}

// The go-to keys, each with its category of the player's key structures and its return slot.
struct GoToKey {
    int32_t vk, category;
};
constexpr std::array<GoToKey, 8> kGoToKeys = {{
    {'H', 0},
    {'G', 2},
    {'A', 3},
    {'B', 5},
    {'M', 7},
    {'I', 9},
    {'T', 10},
    {'N', 11},
}};

int32_t local_key_structure(int32_t category) {
    const int32_t slot = net_session.local_slot;
    // Returns 0 for "no such structure": no valid local player, an empty entry, a row outside the
    // table, or a row that has since been freed. Callers need to test for 0 before they index the
    // table.
    if (slot < 1 || slot >= kPlayerRows) return 0;
    const int32_t row = players[slot].key_structures[size_t(category)].structure;
    return row > 0 && structure_table.is_row(row) && structure_table[row].state != STRUCT_STATE_FREE
               ? row
               : 0;
}

// Shift goes back where the view stood before the last jump; Control opens the structure's panel
// where the view is; the key alone remembers the view and jumps to the structure with its panel.
void go_to_structure(size_t key) {
    ScreenManager& sm = screen_manager;
    const int32_t category = kGoToKeys[key].category;
    // The return tile belongs to the key's place in kGoToKeys, not to its category: G has category
    // 2 but uses slot 1. Reordering the table moves the slots with it.
    int32_t& back = sm.return_tiles[key];
    if (keyboard_state.shift) {
        // -1 means that no jump is waiting to be undone.
        if (back == -1) return;
        map_view.centre_on_tile(back);
        if (sm.current_view == VIEW_GAME_OBJECT_PANEL) sm.switch_screen(VIEW_GAME, 0);
        // A return is used up once taken, so a second Shift press does nothing until the key jumps
        // again.
        back = -1;
        return;
    }
    const int32_t row = local_key_structure(category);
    if (row == 0) return;
    if (keyboard_state.control) {
        click_own_structure(row);
        return;
    }
    // The centre has to be read before the view moves, or Shift would lead back to the structure
    // itself. A missing structure has already returned above and leaves the old return tile as it
    // was.
    back = map_view.centre_view_tile();
    const Structure& s = structure_table[row];
    map_view.centre_on_xy(s.tile_x + 2, s.tile_y + 2);
    click_own_structure(row);
}

// The stored row is not trusted by itself: it must still hold a living chimp of the lord type
// owned by this player, so a row taken over by another chimp does not count.
bool is_live_lord(int32_t player) {
    const RowSerial& lord = players[player].lord_chimp;
    if (!ChimpTable::valid_row(lord.row)) return false;
    const Chimp& c = chimp_table[lord.row];
    return c.status == CHIMP_STATUS_ALIVE && c.type == kLordType && c.player == player;
}

void go_to_lord() {
    if (!keyboard_state.shift) {
        const int32_t slot = net_session.local_slot;
        if (slot < 1 || slot >= kPlayerRows || !is_live_lord(slot)) return;
        map_view.centre_on_tile(chimp_table[players[slot].lord_chimp.row].tile_index);
        return;
    }
    HotkeyState& h = hotkey_state;
    for (int32_t tries = 0; tries < kLordCycleLength; ++tries) {
        const int32_t player = h.lord_cycle;
        // The cycle moves on before the search, so the next press starts with the following
        // player; 8 % 8 + 1 wraps to 1. With the cycle at 3 and no lord for player 3, player 4 is
        // shown and 5 is left for next time. If nobody has a lord, eight steps bring the cycle
        // back to its start.
        h.lord_cycle = h.lord_cycle % kLordCycleLength + 1;
        if (const int32_t row = chimp_table.find_lord_chimp(player)) {
            map_view.centre_on_tile(chimp_table[row].tile_index);
            return;
        }
    }
}

// The signposts in slot order from the cycle's place; the view goes to the next one found.
void go_to_signpost() {
    HotkeyState& h = hotkey_state;
    const auto& rows = players.game_state.signpost_slots;
    for (int32_t tries = 0; tries < kSignposts; ++tries) {
        // With the cycle at 6 and slots 6 and 7 empty, the third try gives (6 + 2) % 8 = 0, and
        // the next press starts at 1. The cycle changes only when a signpost is found.
        const int32_t i = (h.signpost_cycle + tries) % kSignposts;
        const int32_t row = rows[size_t(i)];
        if (row <= 0 || !structure_table.is_row(row)) continue;
        const Structure& s = structure_table[row];
        map_view.centre_on_xy(s.tile_x + 1, s.tile_y + 1);
        h.signpost_cycle = (i + 1) % kSignposts;
        return;
    }
}

// Needs the plain game view with the troop panel, shown or hidden, no other panel open and at
// least one chimp selected; otherwise the key has no effect.
void set_stance(int32_t stance) {
    const ScreenManager& sm = screen_manager;
    if (!no_panel() || sm.current_view != VIEW_GAME) return;
    if (sm.current_kind != kTrooperPanel && sm.current_kind != kTrooperPanelHidden) return;
    if (chimp_selection.selection_count <= 0) return;
    // The order goes out as a chore instead of being written to the tribe here. The arguments must
    // be filled before issue_chore, and they name the tribe, not the single chimps.
    net_session.chore_args = {chimp_selection.current_tribe, stance, 0, 0, 0, 0};
    net_session.issue_chore(CHORE_SET_TRIBE_STANCE);
}

}  // namespace

void press_function_key(int32_t n) {
    // In a set-up game on the map view the number is a taunt, and Control moves it to the second
    // ten: Control with F3 sends 13. Elsewhere only key 1 has a use.
    if (game_session.game_mode == GAME_MODE_SETUP_GAME && screen_manager.is_map_view())
        return send_taunt(keyboard_state.control ? n + kTaunts : n);
    if (n == 1 && may_call_invasions(keyboard_state.shift)) open_troop_event_panel(0);
}

namespace {

// The Space key's lock of the heights at full (F11 and F12 with Alt act as Space).
void flip_height_lock() {
    if (!map_view_without_panel()) return;
    world_map.set_full_height_lock(world_map.full_height_lock ? 0 : 1);
}

void remove_local_lord() {
    const int32_t slot = net_session.local_slot;
    if (slot < 1 || slot >= kPlayerRows) return;
    PlayerRecord& me = players[slot];
    const RowSerial lord = me.lord_chimp;
    // The serial shows whether the row still holds the same chimp; without the test a later chimp
    // in a reused row would be removed. The player's record is cleared below in either case.
    if (ChimpTable::valid_row(lord.row) && chimp_table[lord.row].serial == lord.serial)
        chimp_table[lord.row].status = kLordRemoved;
    me.lord_chimp = {};
    me.lady_chimp.row = 0;
}

bool dungeon_panel_shown() {
    const int32_t row = object_panel_state.structure;
    return screen_manager.current_view == VIEW_GAME_OBJECT_PANEL && row > 0 &&
           structure_table.is_row(row) && structure_table[row].type == STRUCT_DUNGEON;
}

void bookmark_digit(int32_t digit) {
    // Control stores the present centre under the digit, the digit alone goes there. A negative
    // mark is an unset bookmark and leaves the view where it is.
    int32_t& mark = screen_manager.view_bookmarks[size_t(digit)];
    if (keyboard_state.control) {
        mark = map_view.centre_view_tile();
        return;
    }
    if (mark >= 0) map_view.centre_on_tile(mark);
}

// The top row and the numeric pad give the same 0..9; -1 means the key is no digit.
int32_t digit_of(int32_t vk) {
    if (vk >= '0' && vk <= '9') return vk - '0';
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return vk - VK_NUMPAD0;
    return -1;
}

}  // namespace

void take_hidden_code_key(int32_t vk) {
    HotkeyState& h = hotkey_state;
    ScreenManager& sm = screen_manager;
    // The terminating zero of the string is not typed, so it is taken off the length.
    constexpr int32_t kCodeLength = int32_t(sizeof(kHiddenCode) - 1);
    const bool counting =
        sm.current_view == VIEW_MAIN_MENU && keyboard_state.control && !sm.hidden_mode;
    // A wrong key, a released Control or another screen starts the code over. The key that broke
    // the run is not itself tried as the first character, so it must be pressed again.
    if (!counting || vk != kHiddenCode[h.hidden_index]) {
        h.hidden_index = 0;
        return;
    }
    if (++h.hidden_index < kCodeLength) return;
    h.hidden_index = 0;
    sm.hidden_mode = 1;
}

void toggle_pause() {
    ScreenManager& sm = screen_manager;
    // The pause is held in both the screen manager and the session, and the two are set together
    // here.
    sm.paused = sm.paused ? 0 : 1;
    game_session.game_paused = sm.paused;
    if (sm.paused) {
        set_overlay_visible(kPauseOverlay, 1);
        // Pausing drops a building or cursor mode that was under way; going on does not bring it
        // back.
        placement_mode = 0;
    }
    if (sm.speech_flag)
        fx_manager.play_speech_file(sm.paused ? "game_paused.wav" : "game_running.wav");
}

void send_taunt(int32_t n) {
    // The recipients are chosen first, because the chat line is sent to the ones selected at that
    // moment.
    select_all_chat_recipients();
    send_chat_line(n);
    // The test is on the full number: F6 sends 6 and arms no request, while Control with F6 sends
    // 16 and does.
    if (net_session.net_mode == NET_MODE_SKIRMISH_SETUP && n != kTauntNoAlly)
        ai_lords.arm_ally_request();
}

bool on_alt_key(int32_t vk, bool repeat) {
    ScreenManager& sm = screen_manager;
    const int32_t mode = game_session.game_mode;
    const int32_t net = net_session.net_mode;
    const bool network = net_session.in_network_game();
    const bool editor_views = sm.current_view == VIEW_MAP_EDITOR ||
                              (sm.current_view == VIEW_GAME && mode == GAME_MODE_MAP_EDITOR);
    // Digits are handled before the switch and are taken on each screen, though bookmarks work
    // only on the map view.
    if (const int32_t d = digit_of(vk); d >= 0) {
        if (sm.is_map_view()) bookmark_digit(d);
        return true;
    }
    switch (vk) {
        case 'H':
            if (mode == GAME_MODE_MAP_EDITOR) {
                game_session.editor_simulate = game_session.editor_simulate ? 0 : 1;
                // The calendar flag follows the simulate flag, so the editor's simulation runs
                // with the calendar stopped.
                game_session.calendar_stopped = game_session.editor_simulate;
            }
            return true;
        case 'Q':
            // The number is raised after use: following a reset the first picture gets 1, the next
            // 2.
            if (sm.is_map_view()) display.save_screenshot(hotkey_state.screenshot_counter++);
            return true;
        case 'D':
            if (editor_views) {
                // The display steps 0, 1, 2 and back to 0, and the overlay is given the same
                // number.
                map_view.debug_tile_display = (map_view.debug_tile_display + 1) % 3;
                set_overlay_visible(kDebugTileOverlay, map_view.debug_tile_display);
            }
            return true;
        case 'T':
            if (network) toggle_overlay(kPingOverlay, 1);
            return true;
        case 'E':
            if (sm.current_view == VIEW_EDITOR_MENU || editor_views)
                chimp_table.kill_all_ownerless_animals();
            return true;
        case 'K':
            if (!network && sm.hidden_mode) game_session.free_build = !game_session.free_build;
            return true;
        case 'U':
            if (!network && dungeon_panel_shown()) sm.dungeon_trigger = 1;
            return true;
        case 'C':
            if (sm.hidden_mode && !sm.is_map_view()) game_session.missions_open = 1;
            return true;
        case 'X':
            if (net != NET_MODE_NETWORK && sm.hidden_mode) {
                const int32_t slot = net_session.local_slot;
                // Row 0 and numbers past the table are not players, so the slot is checked before
                // it is used as an index.
                if (slot >= 1 && slot < kPlayerRows) {
                    // Popularity is set to a fixed value, but the gold is added on each press.
                    players[slot].popular = kCheatPopularity;
                    players[slot].goods[kGoldGoods] += kCheatGold;
                }
            }
            return true;
        case 'R':
            sm.minimap_switch = !sm.minimap_switch;
            return true;
        case 'V':
            if (mode == GAME_MODE_MAP_EDITOR) remove_local_lord();
            return true;
        // VK_F1 + 9 is F10, passed on as number 10 just as on_game_key would number it.
        case VK_F1 + 9:
            press_function_key(10);
            return true;
        case VK_F1 + 10:
        case VK_F12:
            // A held key sends repeats, which would flip the lock back and forth.
            if (!repeat) flip_height_lock();
            return true;
        default:
            return false;
    }
}

bool on_game_key(int32_t vk, bool repeat) {
    if (vk >= VK_F1 && vk <= VK_F1 + 9) {
        if (!keyboard_state.shift) press_function_key(vk - VK_F1 + 1);
        return true;
    }
    switch (vk) {
        case 'P':
            // Pausing needs the map view with no panel and no popup, outside the editor and
            // network games. The key is still reported as taken when one of these fails.
            if (map_view_without_panel() && !in_editor_mode() && !net_session.in_network_game() &&
                popup_stack.current == 0)
                toggle_pause();
            return true;
        case 'L':
            if (!repeat && map_view_without_panel()) go_to_lord();
            return true;
        case 'S':
            if (!repeat && map_view_without_panel()) go_to_signpost();
            return true;
        case 'X':
        case 'C':
            // X turns two of the eight places one way, C six, which is two the other way. Nothing
            // turns while the right mouse button is down.
            if (map_view_without_panel() && !mouse.right_down) rotate_by(vk == 'X' ? 2 : 6);
            return true;
        case 'Z':
            if (!repeat && map_view_without_panel() && !mouse.right_down) toggle_zoom();
            return true;
        case 'Q':
        case 'W':
        case 'E':
            set_stance(vk == 'Q' ? 0 : vk == 'W' ? 1 : 2);
            return true;
        case VK_ADD:
        case VK_SUBTRACT:
            if (!repeat && map_view_without_panel()) change_speed(vk == VK_ADD ? 1 : -1);
            return true;
        default:
            break;
    }
    // Letters of the switch above never get here, so a new go-to key must not be one of them. The
    // index i also selects the return tile.
    for (size_t i = 0; i < kGoToKeys.size(); ++i)
        if (vk == kGoToKeys[i].vk) {
            if (!repeat && map_view_without_panel()) go_to_structure(i);
            return true;
        }
    return false;
}

void toggle_zoom() {
    map_view.set_zoom(map_view.zoom ? 0 : 1);
    // Changing the zoom does not by itself ask for a new picture, so the redraw is requested here.
    view_redraw_request = 1;
}
