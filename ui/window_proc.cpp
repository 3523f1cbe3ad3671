#include "ui/window_proc.h"

#include <array>

#include "chimps/chimp_table.h"
#include "engine/core/code_page.h"
#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "engine/sound/sound_system.h"
#include "engine/text/edit_boxes.h"
#include "engine/video/video_player.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/tutorial.h"
#include "ui/build_menu.h"
#include "ui/called_invasion_popups.h"
#include "ui/chat_entry.h"
#include "ui/chimp_selection.h"
#include "ui/game_menu.h"
#include "ui/hotkeys.h"
#include "ui/interface_services.h"
#include "ui/load_list.h"
#include "ui/map_input.h"
#include "ui/map_view.h"
#include "ui/new_map_panel.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "world/world_map.h"

namespace {

using namespace platform;

// Mouse buttons 1 left, 2 right, 3 middle as the mouse object's down events; each up event is
// the down event plus one.
int32_t mouse_down_event(int32_t button) {
    switch (button) {
        case 1:
            return MOUSE_EVENT_LEFT_DOWN;
        case 2:
            return MOUSE_EVENT_RIGHT_DOWN;
        case 3:
            return MOUSE_EVENT_MIDDLE_DOWN;
        default:
            return MOUSE_EVENT_MOVE;
    }
}

void on_mouse_button(const Message& m, bool down) {
    const int32_t event = mouse_down_event(m.value);
    if (event == MOUSE_EVENT_MOVE) return;
    mouse.on_mouse_message(m.x, m.y, down ? event : event + 1);
}

// Typed text arrives as code points; the edit boxes hold the code page's bytes.
void on_typed_char(int32_t code_point) {
    constexpr int32_t kLastUtf16Unit = 0xFFFF;
    const uint8_t ch = code_point >= 0 && code_point <= kLastUtf16Unit
                           ? CodePage::narrow_char(char16_t(code_point))
                           : uint8_t('?');
    edit_boxes.handle_key(ch);
    edit_boxes.queue_key(ch);
}

// The map-view key commands that Control turns the arrows into (rotation, zoom, the flattened
// height view) are taken only with the right button up, so they never cross a gesture.
bool map_command_keys() {
    return screen_manager.is_map_view() && keyboard_state.control && !mouse.right_down;
}

constexpr int32_t kRotationCount = 8;
constexpr int32_t kFlattenedHeightView = HEIGHT_VIEW_TO_FLAT;
constexpr int32_t kHeightLockLesson = 29;

void count_for_tutorial(int32_t kind) {
    if (game_session.game_mode == GAME_MODE_TUTORIAL) tutorial_count_action(kind);
}

void rotate_view_by(int32_t step) {
    world_map.request_view_rotation((world_map.view_rotation + step) % kRotationCount);
    count_for_tutorial(TUTORIAL_COUNT_ROTATE);
}

// Space locks the heights at full or lets them go; the tutorial keeps it back until its lesson.
void toggle_height_lock() {
    const ScreenManager& sm = screen_manager;
    if (game_session.game_mode == GAME_MODE_TUTORIAL) {
        if (tutorial_current_step() < kHeightLockLesson) return;
    } else if (!sm.is_map_view() || panel_manager.open_id > 0) {
        return;
    }
    world_map.set_full_height_lock(world_map.full_height_lock ? 0 : 1);
    count_for_tutorial(TUTORIAL_COUNT_HEIGHT_LOCK);
}

// The arrow keys move the caret, feed the key queue and hold the key scroller's flags (not while
// a chat line takes the keys); with Control on a map view Left and Right turn the view, Up
// flips the zoom and Down flattens it.
void on_arrow_down(int32_t vk) {
    const bool scroll = !chat_entry_open();
    switch (vk) {
        case VK_LEFT:
            edit_boxes.caret_left();
            if (map_command_keys())
                rotate_view_by(2);
            else if (scroll)
                key_scroller.keys[SCROLL_LEFT] = 1;
            edit_boxes.queue_key(EDIT_KEY_LEFT);
            break;
        case VK_RIGHT:
            edit_boxes.caret_right();
            if (map_command_keys())
                rotate_view_by(6);
            else if (scroll)
                key_scroller.keys[SCROLL_RIGHT] = 1;
            edit_boxes.queue_key(EDIT_KEY_RIGHT);
            break;
        case VK_UP:
            if (map_command_keys() && panel_manager.open_id <= 0) {
                toggle_zoom();
                count_for_tutorial(TUTORIAL_COUNT_ZOOM);
            }
            if (scroll) key_scroller.keys[SCROLL_UP] = 1;
            edit_boxes.queue_key(EDIT_KEY_UP);
            break;
        case VK_DOWN:
            if (map_command_keys()) {
                world_map.set_height_view_mode(kFlattenedHeightView);
                keyboard_state.flatten_by_down_key = 1;
                count_for_tutorial(TUTORIAL_COUNT_FLATTEN);
            } else if (scroll)
                key_scroller.keys[SCROLL_DOWN] = 1;
            edit_boxes.queue_key(EDIT_KEY_DOWN);
            break;
        default:
            break;
    }
}

// The gathering marker a digit chooses on a building's panel (by its bottom-panel kind), in the
// order of the panel's markers; 0 when it chooses none.
int32_t panel_marker_of_digit(int32_t kind, int32_t digit) {
    static constexpr std::array<int32_t, 7> kKind1 = {332, 334, 335, 333, 336, 337, 338};
    static constexpr std::array<int32_t, 7> kKind44 = {360, 362, 364, 363, 361, 366, 365};
    const bool first_seven = digit >= 1 && digit <= 7;
    if (kind == 1 && first_seven) return kKind1[size_t(digit - 1)];
    if (kind == 44 && first_seven) return kKind44[size_t(digit - 1)];
    if (kind == 23 && (digit == 1 || digit == 2)) return 366 + digit;
    if (kind == 24 && digit == 1) return 369;
    if (kind == 96 && digit == 1) return 370;
    return 0;
}

// A digit on the map: with Control the selected troops become the digit's control group; on a
// building's panel it chooses one of the panel's gathering markers; alone it recalls the group
// onto the troop panel, or, when the group is already the selection, brings its first chimp to
// the middle of the view.
void on_group_digit(int32_t group) {
    ScreenManager& sm = screen_manager;
    if (!sm.is_map_view() || keyboard_state.alt) return;
    if (keyboard_state.control) {
        if (chimp_selection.selection_count > 0) store_control_group(group);
        return;
    }
    if (sm.current_view == VIEW_GAME_OBJECT_PANEL) {
        if (const int32_t marker = panel_marker_of_digit(sm.current_kind, group))
            press_build_menu_button(marker);
        return;
    }
    if (sm.current_view != VIEW_GAME) return;
    if (selection_matches_control_group(group)) {
        for (const ControlGroupEntry& e : players.control_groups[size_t(group)].entries)
            if (ChimpTable::valid_row(e.row) && chimp_table[e.row].serial == e.serial) {
                map_view.centre_on_tile(chimp_table[e.row].tile_index);
                return;
            }
        return;
    }
    send_clear_shared_selection();
    select_control_group(group);
    if (chimp_selection.selection_count == 0) return;
    if (sm.current_kind != 61) sm.troops_saved_kind = sm.current_kind;
    sm.game_view_kind = 61;
    sm.switch_screen(VIEW_GAME, 0);
    map_input.state = MAP_INPUT_TROOPS;
    view_redraw_request = 1;
}

// The developer's read-outs over the map: F11 the network's debug page (with Shift the players'
// statistics page, with Control the chimp page, which watches the leader of the selection, with
// both the sector map's), F12 the splinter box (with Shift the computer players' status, with
// Control the siege AI's page).
constexpr int32_t kNetworkDebugKey = VK_F1 + 10, kSplinterBoxKey = VK_F12;
constexpr int32_t kCommaKey = 0xBC;

void toggle_debug_panel(int32_t id) {
    if (!screen_manager.is_map_view()) return;
    panel_manager.open_panel(panel_manager.open_id == id ? -1 : id, false);
}

// Shift with F1 opens the save list and with F2 the load list, in a game that may be saved: not
// in the editors or the tutorial, not over another popup, and in a network game only on the
// host. In a skirmish set-up the load list always opens.
bool quick_save_allowed() {
    const ScreenManager& sm = screen_manager;
    const NetSession& n = net_session;
    const bool network = n.in_network_game();
    if (!network && players[size_t(n.local_slot)].game_result != 0) return false;
    if (game_session.game_mode == GAME_MODE_MAP_EDITOR ||
        game_session.game_mode == GAME_MODE_EDITOR_PLAY ||
        game_session.game_mode == GAME_MODE_TUTORIAL)
        return false;
    if (popup_stack.current != 0 || game_session.editor_play) return false;
    if (sm.current_view != VIEW_GAME && sm.current_view != VIEW_GAME_OBJECT_PANEL) return false;
    return !network || n.is_host;
}

void on_quick_save_key(int32_t vk) {
    if (vk == VK_F1 && quick_save_allowed()) return list_saved_games(PANEL_SAVE_LIST);
    const bool setup = net_session.net_mode == NET_MODE_SKIRMISH_SETUP &&
                       screen_manager.current_view == VIEW_GAME_SETUP && popup_stack.current == 0;
    if (vk == VK_F1 + 1 && (quick_save_allowed() || setup)) list_saved_games(PANEL_LOAD_LIST);
}

void on_key_down(int32_t vk, bool repeat) {
    take_hidden_code_key(vk);
    if (keyboard_state.alt && on_alt_key(vk, repeat)) return;
    if ((vk >= '0' && vk <= '9') || (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9))
        if (repeat || panel_manager.open_id > 0) return;
    if (vk >= '0' && vk <= '9') return on_group_digit(vk - '0');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return on_group_digit(vk - VK_NUMPAD0);
    switch (vk) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            on_arrow_down(vk);
            break;
        case VK_BACK:
            edit_boxes.backspace();
            edit_boxes.queue_key(EDIT_KEY_BACKSPACE);
            break;
        case VK_RETURN:
            edit_boxes.set_done_flag();
            edit_boxes.queue_key(EDIT_KEY_ENTER);
            send_chat_entry();
            break;
        case VK_PRIOR:
            edit_boxes.queue_key(EDIT_KEY_PAGE_UP);
            break;
        case kCommaKey:
            toggle_new_map_panel();
            break;
        case VK_NEXT:
            edit_boxes.queue_key(EDIT_KEY_PAGE_DOWN);
            break;
        case VK_HOME:
            edit_boxes.caret_to_start();
            edit_boxes.queue_key(EDIT_KEY_HOME);
            break;
        case VK_END:
            edit_boxes.caret_to_end();
            edit_boxes.queue_key(EDIT_KEY_END);
            break;
        case VK_DELETE:
            edit_boxes.delete_at_caret();
            edit_boxes.queue_key(EDIT_KEY_DELETE);
            break;
        case VK_INSERT:
            edit_options.insert_mode = !edit_options.insert_mode;
            break;
        case VK_TAB:
            cycle_game_panel_state();
            break;
        case VK_F1:
        case VK_F1 + 1:
            if (keyboard_state.shift) return on_quick_save_key(vk);
            on_game_key(vk, repeat);
            break;
        case kNetworkDebugKey:
            if (keyboard_state.control && !keyboard_state.shift) {
                chimp_table.watched_chimp = std::max(pick_selection_leader(1), 0);
                toggle_debug_panel(PANEL_DEBUG_CHIMP);
            } else if (keyboard_state.control) {
                toggle_debug_panel(PANEL_DEBUG_SECTORS);
            } else {
                toggle_debug_panel(keyboard_state.shift ? PANEL_DEBUG_TOTALS : PANEL_DEBUG_NETWORK);
            }
            break;
        case kSplinterBoxKey:
            if (keyboard_state.shift)
                toggle_debug_panel(PANEL_DEBUG_AI);
            else if (keyboard_state.control)
                toggle_debug_panel(PANEL_DEBUG_ZONES);
            else
                toggle_debug_panel(PANEL_DEBUG_SPLINTER);
            break;
        case 'V':
            if (screen_manager.is_map_view() && !mouse.right_down) {
                world_map.set_height_view_mode(kFlattenedHeightView);
                keyboard_state.flatten_by_v_key = 1;
                count_for_tutorial(TUTORIAL_COUNT_FLATTEN);
            }
            break;
        case VK_SPACE:
            toggle_height_lock();
            break;
        case VK_SNAPSHOT:
            // Captures are numbered from 1, each taking the first number not used by an
            // earlier capture, so none is ever overwritten.
            if (screen_manager.is_map_view()) display.save_screenshot(1);
            break;
        default:
            on_game_key(vk, repeat);
            break;
    }
}

void on_key_up(int32_t vk) {
    switch (vk) {
        case VK_LEFT:
            key_scroller.keys[SCROLL_LEFT] = 0;
            break;
        case VK_RIGHT:
            key_scroller.keys[SCROLL_RIGHT] = 0;
            break;
        case VK_UP:
            key_scroller.keys[SCROLL_UP] = 0;
            break;
        case VK_DOWN:
            key_scroller.keys[SCROLL_DOWN] = 0;
            keyboard_state.flatten_by_down_key = 0;
            break;
        default:
            break;
    }
}

}  // namespace

void main_window_proc(const platform::Message& message) {
    switch (message.kind) {
        case MessageKind::activate: {
            const bool resumed = message.value && display.suspended;
            display.active = message.value ? 1 : 0;
            // Back in the foreground the whole screen is shown again at once.
            if (message.value)
                display.suspended = 0;
            else
                display.suspended = 1;
            // Sound holds its place while the program is in the background.
            if (message.value)
                sound_system.resume_all();
            else
                sound_system.pause_all();
            display.present_kind = 1;
            // What the buttons did while away is forgotten, and no gesture runs on.
            if (resumed) {
                mouse.clear_clicks();
                mouse.init_state();
            }
            // An arrow key let go in another window sends us no key-up: without this the map
            // would scroll on by itself once we are back.
            if (!message.value) key_scroller.keys = {};
            video_player.pause_all(message.value == 0);
            break;
        }
        case MessageKind::close:
            platform::destroy_window();
            platform::post_quit();
            break;
        case MessageKind::key_down:
            // Escape and Space act once for a press; their repeats while it is held do nothing.
            if (message.value == VK_ESCAPE) {
                if (message.x == 0) on_escape_key();
                break;
            }
            if (message.value == VK_SPACE && message.x != 0) break;
            on_key_down(message.value, message.x != 0);
            break;
        case MessageKind::key_up:
            on_key_up(message.value);
            break;
        case MessageKind::text_char:
            on_typed_char(message.value);
            break;
        case MessageKind::mouse_move:
            mouse.on_mouse_message(message.x, message.y, MOUSE_EVENT_MOVE);
            break;
        case MessageKind::mouse_down:
            on_mouse_button(message, true);
            break;
        case MessageKind::mouse_up:
            on_mouse_button(message, false);
            break;
        case MessageKind::mouse_wheel:
            mouse.set_wheel_delta(message.value);
            break;
        case MessageKind::paint:
            view_redraw_request = 1;
            break;
        default:
            break;
    }
}
