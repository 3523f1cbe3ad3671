/*
 * Per-frame input handlers for the game views, run by control routines and the minimap's buttons
 * rather than by events. Scrolling depends on the frame times noted earlier in the same pass, and
 * the right-button gesture is first tracked, then acted on, so the tracker must run before the map
 * clicks. Wheel jumps, the minimap and the object panel's leaving click read the mouse directly
 * and move the view, switch the screen or leave the order to the troop handling. State that must
 * outlast a frame sits in one shared record, kept apart from the structure records.
 */
#include "ui/game_view_input.h"

#include <algorithm>

#include "chimps/chimp_table.h"
#include "engine/input/input.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/tutorial.h"
#include "structures/structure_table.h"
#include "ui/controls.h"
#include "ui/interface_services.h"
#include "ui/map_input.h"
#include "ui/map_view.h"
#include "ui/minimap_input.h"
#include "ui/placement_input.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "world/map_rows.h"
#include "world/world_map.h"

GameViewInput game_view_input;
std::array<int32_t, kArmyTypeCounts> army_type_counts;

// Zeroing is a valid start for each field: hover type 0 means none, jump index 0 means the keep,
// and a frame count of 0 makes the measured rate 0 until two new frames are noted.
void GameViewInput::reset() {
    *this = {};
}

namespace {

constexpr uint32_t kWheelBurstMs = 1000;
constexpr int32_t kObjectPanelLeaveDelayMs = 100;
constexpr int32_t kMinimapRepeatMs = 200;
constexpr int32_t kTroopPage = 61, kHiddenTroopPage = 62;
// The key structures the wheel visits after the keep: goods yard, granary, armoury, barracks,
// trade post, engineers guild, tunnellers guild, mercenary barracks.
constexpr std::array<int32_t, 8> kWheelSlots = {1, 2, 3, 5, 7, 9, 10, 11};

// Clamped because the result indexes the player table directly.
int32_t local_slot() {
    return std::clamp(net_session.local_slot, 0, kPlayerRows - 1);
}

bool troop_page(int32_t kind) {
    return kind == kTroopPage || kind == kHiddenTroopPage;
}

bool troops_take_orders() {
    const ScreenManager& sm = screen_manager;
    return sm.current_view == VIEW_GAME &&
           (sm.current_kind == kTroopPage || map_input.state == MAP_INPUT_TROOPS);
}

// Leaves the view where it is when the player has no keep.
void centre_on_keep() {
    const KeyStructureSlot& keep = players[local_slot()].key_structures[0];
    if (keep.structure == 0) return;
    map_view.centre_on_xy(keep.x + 2, keep.y + 2);
}

// The panel's own marker placement (gathering points and the like) keeps the panel open.
bool placement_belongs_to_panel(int32_t kind, int32_t mode) {
    switch (kind) {
        case 1:
            return mode >= 332 && mode <= 338;
        case 23:
            return mode == 367 || mode == 368;
        case 24:
            return mode == 369;
        case 44:
            return mode >= 360 && mode <= 366;
        case 96:
            return mode == 370;
        default:
            return false;
    }
}

}  // namespace

void measure_frame_rate() {
    GameViewInput& g = game_view_input;
    // The times form a ring: frame 100 overwrites entry 0, so the newest entry is always at
    // (frame_count - 1) modulo the size.
    g.frame_times[size_t(g.frame_count % int32_t(g.frame_times.size()))] = platform::clock_ms();
    ++g.frame_count;
}

int32_t measured_frame_rate() {
    const GameViewInput& g = game_view_input;
    const int32_t size = int32_t(g.frame_times.size());
    const int32_t n = std::min(g.frame_count, size);
    if (n < 2) return 0;
    const uint32_t newest = g.frame_times[size_t((g.frame_count - 1) % size)];
    const uint32_t oldest = g.frame_times[size_t((g.frame_count - n) % size)];
    const uint32_t span = newest - oldest;
    // n times enclose n - 1 intervals: 100 times spanning 1980 ms give 99 * 1000 / 1980 = 50. The
    // unsigned span stays right when the 32-bit times wrap, and a zero span returns 0 instead of
    // dividing by it.
    return span == 0 ? 0 : int32_t(uint32_t(n - 1) * 1000u / span);
}

int32_t scroll_step(int32_t speed, int32_t frame_rate, int32_t game_speed) {
    const int32_t f = frame_rate, t = game_speed;
    if (f == 0 || f >= t) return speed;
    // The divisor lies halfway between frame rate and game speed, so slow frames are made up for
    // only in part: speed 10 at 20 frames and game speed 40 gives 10 * 40 / 30 = 13, not 20.
    return speed * t / (f + (t - f) / 2);
}

void scroll_map_view() {
    if (mouse.drag_state != 0 || mouse.right_down) return;
    const int32_t speed = key_scroller.scroll_speed();
    if (speed == 0) return;
    // With a game speed of 0 any frame rate would count as fast enough and the step would never be
    // enlarged, so 40 stands in.
    const int32_t game_speed = game_session.game_speed == 0 ? 40 : game_session.game_speed;
    const int32_t s = scroll_step(speed, measured_frame_rate(), game_speed);
    // By direction, north first and clockwise: the x and y signs of the step.
    static constexpr std::array<std::array<int32_t, 2>, 8> kSteps = {
        {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};
    const int32_t d = key_scroller.direction;
    if (d < 0 || d >= 8) return;
    map_view.scroll_x += kSteps[size_t(d)][0] * s;
    map_view.scroll_y += kSteps[size_t(d)][1] * s;
    map_view.clamp_scroll();
    if (game_session.game_mode == GAME_MODE_TUTORIAL) tutorial_count_action(TUTORIAL_COUNT_SCROLL);
}

void track_right_gesture() {
    Mouse& m = mouse;
    // Cleared on each pass so that a recognised gesture is acted on once and not again in the next
    // frame.
    m.gesture_result = GESTURE_NONE;
    if (m.right_pressed) {
        const ScreenManager& sm = screen_manager;
        // On the troop pages the right press drops the selection instead.
        const bool starts =
            placement_mode == 0 && !(sm.current_view == VIEW_GAME && troop_page(sm.current_kind));
        // Decided only at the press: a press that began on a troop page or during a placement
        // cannot turn into a gesture later while the button stays down.
        m.gesture_armed = starts ? 1 : 0;
        if (starts) m.init_state();
    }
    if (!m.right_down) {
        m.gesture_armed = 0;
        return;
    }
    if (m.gesture_armed) m.track_gesture();
}

void apply_right_gesture() {
    Mouse& m = mouse;
    GameViewInput& g = game_view_input;
    const int32_t gesture = m.gesture_result;
    const bool tutorial = game_session.game_mode == GAME_MODE_TUTORIAL;
    auto count = [tutorial](int32_t kind) {
        if (tutorial) tutorial_count_action(kind);
    };
    if (gesture == GESTURE_DOWN_DONE) {
        world_map.set_height_view_mode(HEIGHT_VIEW_TO_FLAT);
        g.gesture_used = 1;
        count(TUTORIAL_COUNT_FLATTEN);
    }
    // The map stays flattened while any of these holds. Otherwise full heights are asked for on
    // every pass, not just at the release, and the early return keeps the strokes below from
    // acting.
    const bool held = (m.right_down && gesture != GESTURE_DOWN_GOING) ||
                      (keyboard_state.control && keyboard_state.flatten_by_down_key) ||
                      keyboard_state.flatten_by_v_key;
    if (!held) {
        world_map.set_height_view_mode(HEIGHT_VIEW_TO_FULL);
        count(TUTORIAL_COUNT_UNFLATTEN);
        return;
    }
    switch (gesture) {
        case GESTURE_ROTATED:
            world_map.request_view_rotation(m.gesture_rotation);
            g.gesture_used = 1;
            count(TUTORIAL_COUNT_ROTATE);
            break;
        case GESTURE_RIGHT:
            // The side strokes fire once per stroke: mark them acted on.
            map_view.set_zoom(map_view.zoom ? 0 : 1);
            view_redraw_request = 1;
            m.right_gesture_fired = 2;
            g.gesture_used = 1;
            count(TUTORIAL_COUNT_ZOOM);
            break;
        case GESTURE_LEFT:
            world_map.set_full_height_lock(world_map.full_height_lock ? 0 : 1);
            m.left_gesture_fired = 2;
            g.gesture_used = 1;
            count(TUTORIAL_COUNT_HEIGHT_LOCK);
            break;
        default:
            break;
    }
}

// Counts only used entries, from 1: in {50, -1, 70} index 2 gives 70. Index 0 matches nothing and
// gives -1, which the wheel jump relies on to mean the keep.
int32_t wheel_place(const std::array<int32_t, kWheelPlaces>& places, int32_t index) {
    int32_t used = 0;
    for (int32_t tile : places) {
        if (tile < 0) continue;
        if (++used == index) return tile;
    }
    return -1;
}

// Packs the tiles to the front in the order of kWheelSlots. Its eight slots fit the ten places, so
// n needs no bound check; adding slots beyond ten would overrun the array.
std::array<int32_t, kWheelPlaces> wheel_places() {
    std::array<int32_t, kWheelPlaces> places;
    places.fill(-1);
    const PlayerRecord& p = players[local_slot()];
    size_t n = 0;
    for (int32_t slot : kWheelSlots) {
        const KeyStructureSlot& k = p.key_structures[size_t(slot)];
        if (k.structure != 0 && k.tile > 0) places[n++] = k.tile;
    }
    return places;
}

void jump_by_wheel() {
    if (panel_manager.open_id >= 0) return;
    if (mouse.wheel != WHEEL_TOWARD_USER && mouse.wheel != WHEEL_AWAY) return;
    GameViewInput& g = game_view_input;
    const uint32_t now = platform::clock_ms();
    // A pause longer than the burst time clears the alternation, so the next step acts at once.
    if (now - g.last_wheel_ms > kWheelBurstMs) g.wheel_count = 0;
    g.last_wheel_ms = now;
    // Every second step of a burst acts, the first one at once.
    if (mouse.wheel == WHEEL_TOWARD_USER) {
        // Goes 0, 1, 0, 1 and acts on reaching 1. After an upward step left it at -1, the first
        // step down only brings it back to 0 and does nothing.
        g.wheel_count = g.wheel_count >= 1 ? 0 : g.wheel_count + 1;
        if (g.wheel_count != 1) return;
        const std::array<int32_t, kWheelPlaces> places = wheel_places();
        const int32_t tile = wheel_place(places, g.wheel_jump_index);
        if (tile >= 0)
            map_view.centre_on_tile(tile);
        else
            centre_on_keep();
        ++g.wheel_jump_index;
        // With two places the round is keep, first, second, keep. Looking one step ahead wraps the
        // index, also when buildings have been lost since the last jump.
        if (wheel_place(places, g.wheel_jump_index) < 0) g.wheel_jump_index = 0;
        return;
    }
    g.wheel_count = g.wheel_count <= -1 ? 0 : g.wheel_count - 1;
    // The jump index is left alone, so the next step down resumes the round where it stopped.
    if (g.wheel_count == -1) centre_on_keep();
}

void update_minimap_order_flag() {
    place_panel_minimap();
    // The minimap stands in for the map only while one of its buttons is held (from the press
    // to the release that issues the order); hovering it keeps the troops' cursor off it.
    const bool held = mouse.left_pressed || mouse.left_down || mouse.left_released ||
                      mouse.right_pressed || mouse.right_down;
    map_input.minimap_ordering = minimap_window.mouse_over && held && troops_take_orders() ? 1 : 0;
}

void click_minimap_button(int32_t code) {
    const ScreenManager& sm = screen_manager;
    // Code 2, sent for a right press off the troop page, passes only while the map input is in its
    // troop state.
    if (code == 2 && (sm.current_kind == kTroopPage || map_input.state != MAP_INPUT_TROOPS)) return;
    // A wall line being drawn with the button held may cross the minimap without moving the view.
    if (is_wall_kind(placement_mode) && mouse.left_down) return;
    if (mouse.dragged) return;
    // Held on the minimap the view follows the pointer in slower steps than a plain button's
    // repeat, so it can be steered.
    current_button.repeat_delay = kMinimapRepeatMs;
    // With troops selected a left click on the minimap is their order's target; the right
    // button still moves the view.
    if (troops_take_orders() && !mouse.right_down) return;
    minimap_click_to_view(mouse.x, mouse.y);
}

void leave_object_panel_on_click() {
    ScreenManager& sm = screen_manager;
    GameViewInput& g = game_view_input;
    const int32_t shown = structure_table.panel_structure;
    // Marks every finished building of the shown type that this player owns, not just the one
    // opened. The maximum keeps a longer timer; entering the game view clears them all.
    if (structure_table.is_row(shown)) {
        const int32_t type = structure_table.structure_type(shown);
        for (int32_t row = 1; row < kStructureRows; ++row)
            if (structure_table.is_finished_of(row, net_session.local_slot, type))
                g.panel_display_timers[size_t(row)] =
                    std::max<int16_t>(g.panel_display_timers[size_t(row)], 1);
    }
    // Handled first and returned from, so a left press in the same frame cannot replace the
    // immediate switch with the delayed one.
    if (mouse.right_pressed) {
        sm.switch_screen(VIEW_GAME, 0);
        return;
    }
    if (!map_view.mouse_over_map || placement_belongs_to_panel(sm.current_kind, placement_mode))
        return;
    if (mouse.left_pressed) sm.switch_screen(VIEW_GAME, kObjectPanelLeaveDelayMs);
}

void show_hovered_type_busy(int32_t type, int32_t player) {
    game_view_input.hover_busy_type = type;
    game_view_input.hover_busy_owner = player;
}

int32_t panel_display_timer(int32_t row) {
    if (row <= 0 || row >= kStructureRows) return 0;
    const GameViewInput& g = game_view_input;
    const bool hovered = g.hover_busy_type != 0 &&
                         structure_table.is_finished_of(row, g.hover_busy_owner, g.hover_busy_type);
    // Hovering is combined at read time and never stored in the timers, so it ends as soon as the
    // hover type changes.
    return std::max<int32_t>(g.panel_display_timers[size_t(row)], hovered ? 1 : 0);
}

void count_army_by_type() {
    army_type_counts.fill(0);
    const int32_t slot = net_session.local_slot;
    // The row limit is inclusive here, and the clamp keeps it inside the table. Row 0 is skipped.
    const int32_t last = std::clamp(chimp_table.row_limit, 0, kChimpRows - 1);
    for (int32_t row = 1; row <= last; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.status == CHIMP_STATUS_FREE || c.player != slot || c.dying) continue;
        // The range check also guards the index into the counts below.
        if (c.type < 1 || c.type >= kArmyTypeCounts || (c.type >= 67 && c.type <= 69)) continue;
        ++army_type_counts[size_t(c.type)];
    }
}
