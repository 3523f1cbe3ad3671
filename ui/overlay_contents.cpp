/*
 * Draws the contents of the numbered overlays that lie over the game view: date, goals, hints,
 * countdown bars, network notices and debug figures. overlay_contents maps an id to a draw
 * function, and draw_overlay_on_map runs that function with text, sprites and shapes switched to
 * the map buffer. The draw functions read the session, scenario and player state afresh on each
 * call. What must last between frames, such as the goal marker, the timing rings and the owner
 * last seen, is kept in overlay_readouts. Several of them also act: they hide their own overlay
 * when its reason has gone, or handle clicks on the buttons they draw.
 */
#include "ui/overlay_contents.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "chimps/chimp_table.h"
#include "engine/core/stopwatch.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "ui/interface_services.h"
#include "ui/map_view.h"
#include "ui/overlays.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "world/map_rows.h"
#include "world/world_map.h"

// Shared by the draw functions and kept from frame to frame; reset puts it back to its defaults.
OverlayReadouts overlay_readouts;

namespace {

constexpr int32_t kTextColour = 0xC2F0EB, kLitColour = 0xCCFAFF, kGreyColour = 0x7F7F7F;
constexpr int32_t kDebugColour = 33023, kShadow = 0;
constexpr int32_t kCentreWidth = 1000;  // a box wide enough to centre any line on its middle
constexpr int32_t kIconFile = 46;
constexpr int32_t kBoxShade = 16;
// On a king of the hill map the resync and stall notices move down by this much.
constexpr int32_t kHillDrop = 65;
constexpr int32_t kPauseOverlay = 23, kGoalBarOverlay = 26, kDeadlineOverlay = 27;
constexpr int32_t kStallOverlay = 28, kPeaceOverlay = 30, kWarningOverlay = 20;
constexpr int32_t kResultOverlay = 17;
// A quarter is a fourth of a month: 4 * 200 = 800. deadline_progress depends on that when it adds
// the quarters to the whole months.
constexpr int32_t kTicksPerMonth = 800, kTicksPerQuarter = 200;
constexpr int32_t kChimpRowsFree = 9999;

// Slot colours as text colours, the chat's own.
constexpr std::array<int32_t, 9> kSlotColours = {0xD0D0D0, 0x3C3CE6, 0x1E8CF0, 0x32D7EB, 0xF07850,
                                                 0xA0A0A0, 0xDC5AB4, 0xE6BE5A, 0x50BE50};

int32_t slot_colour(int32_t slot) {
    // Clamping keeps a bad slot number inside the nine colours: -1 takes the first and 12 the
    // last.
    return kSlotColours[size_t(std::clamp(slot, 0, 8))];
}

// Overlays draw into the map buffer, over the drawn map.
struct OnTheMap {
    int32_t text = text_resources.draw_target, sprites = sprite_bank.draw_target;
    int32_t shapes = draw2d.to_map_buffer;
    OnTheMap() {
        text_resources.draw_target = 1;
        sprite_bank.draw_target = 1;
        draw2d.to_map_buffer = 1;
    }
    ~OnTheMap() {
        text_resources.draw_target = text;
        sprite_bank.draw_target = sprites;
        draw2d.to_map_buffer = shapes;
    }
};

// x is the middle of the line, not its left edge. For x = 400 the box runs from -100 to 900, whose
// centre is 400 again.
void centred_id(int32_t group, int32_t index, int32_t x, int32_t y, int32_t colour, int32_t font) {
    text_resources.draw_text_id(group, index, x - kCentreWidth / 2, y, kCentreWidth, colour, font,
                                0);
}

void centred_string(const char* text, int32_t x, int32_t y, int32_t colour, int32_t font) {
    text_resources.draw_text(text, x - kCentreWidth / 2, y, kCentreWidth, colour, font, 0, 0);
}

void box(int32_t x, int32_t y, int32_t width, int32_t height) {
    draw2d.draw_tiled_box_shaded(x, y, width, height, kBoxShade);
}

void shaded_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    draw2d.shade_rect(x1, y1, x2, y2, kBoxShade);
}

bool hill_map() {
    return map_header.king_of_the_hill != 0;
}

int32_t local_slot() {
    // The result indexes the players table directly, so it is held within the table's rows.
    return std::clamp(net_session.local_slot, 0, kPlayerRows - 1);
}

// ---- The game view's read-outs ------------------------------------------------------------

void draw_date(int32_t x, int32_t y, int32_t) {
    const ScreenManager& sm = screen_manager;
    if (game_session.calendar_stopped || sm.current_view == VIEW_MAP_EDITOR) return;
    if (is_overlay_visible(kWarningOverlay) || is_overlay_visible(kResultOverlay)) return;
    if (sm.current_view == VIEW_GAME_OBJECT_PANEL &&
        (sm.current_kind == 1 || sm.current_kind == 44))
        return;
    const GameStateArea& g = players.game_state;
    // The month is clamped to 0 to 11 because it is used as an index into text group 1.
    text_resources.draw_text_id_shadowed(1, std::clamp(g.game_month, 0, 11), x, y, 0, kLitColour,
                                         kShadow, FONT_NORMAL, 0);
    text_resources.draw_text(" ", x, y, 0, kLitColour, FONT_NORMAL, 1, 0);
    text_resources.draw_number_shadowed(g.game_year, x, y, 0, kLitColour, kShadow, FONT_NORMAL, 1,
                                        0);
}

// Only 1 and 2 have a name; other values draw nothing.
void draw_link_debug(int32_t x, int32_t y, int32_t value) {
    const char* name = value == 1 ? "Connect" : value == 2 ? "Path linkage" : nullptr;
    if (name)
        text_resources.draw_text_shadowed(name, x, y, 0, kLitColour, kShadow, FONT_NORMAL, 0, 0);
}

// The goods a goal entry counts, and the kind whose icon stands for them.
int32_t goal_goods_kind(const GoalEntry& goal, size_t k) {
    static constexpr std::array<int32_t, 4> kFood = {10, 11, 12, 13};
    static constexpr std::array<int32_t, 8> kWeapons = {17, 18, 19, 20, 21, 22, 23, 24};
    static constexpr std::array<int32_t, 7> kMaterials = {2, 3, 4, 6, 7, 9, 14};
    // Options count from 1, so option 3 of the materials gives kind 4. An option outside the list
    // falls back to its first kind and never reads past the array.
    const auto pick = [&](auto& kinds) {
        return goal.option >= 1 && goal.option <= int32_t(kinds.size()) ? kinds[goal.option - 1]
                                                                        : kinds[0];
    };
    switch (int32_t(k)) {
        case GOAL_GOLD:
            return GOODS_GOLD;
        case GOAL_FOOD:
            return pick(kFood);
        case GOAL_WEAPONS:
        case GOAL_WEAPONS_TOO:
            return pick(kWeapons);
        case GOAL_MATERIALS:
            return pick(kMaterials);
        default:
            return -1;
    }
}

bool goals_shown_here() {
    const ScreenManager& sm = screen_manager;
    const int32_t mode = game_session.game_mode;
    if (sm.current_view == VIEW_MAP_EDITOR || mode == GAME_MODE_MAP_EDITOR) return false;
    const NetSession& n = net_session;
    // In a network game the goals go once the local player is out, has a result, or has at most
    // one team left in play. In other games these tests do not apply.
    if (n.in_network_game()) {
        const PlayerRecord& me = players[local_slot()];
        if (me.lord_killed || me.game_result || n.count_valid_teams() <= 1) return false;
    }
    return true;
}

// The mission's notice with its running marker, then one row per goods goal of the mission's
// winning events: the goods' icon, the amount wanted and the amount in store.
void draw_goals(int32_t x, int32_t y, int32_t) {
    if (!goals_shown_here()) return;
    OverlayReadouts& r = overlay_readouts;
    const int32_t notice = game_session.game_mode == GAME_MODE_EDITOR_PLAY ? 1 : 0;
    const int32_t end = text_resources.draw_text_id_shadowed(4, notice, x, y, 0, kLitColour,
                                                             kShadow, FONT_NORMAL, 0);
    // The marker moves two pixels per draw and wraps at 200, so its speed follows the frame rate.
    // Its picture changes with each step through six images: at 14 it is 204 + 7 % 6 = 205, drawn
    // at x + 14.
    r.goal_marker = (r.goal_marker + 2) % 200;
    sprite_bank.draw_image(kIconFile, 204 + (r.goal_marker / 2) % 6, x + r.goal_marker, y + 18);
    (void)end;
    int32_t row_y = y + 40;
    // The rows start lower while a countdown bar is showing, and lower still on a hill map.
    if (is_overlay_visible(kGoalBarOverlay) || is_overlay_visible(kDeadlineOverlay))
        row_y += hill_map() ? 70 : 50;
    const PlayerRecord& me = players[local_slot()];
    r.goal_rows = 0;
    for (int32_t i = 0; i < scenario.event_count; ++i) {
        const ScenarioEvent& e = scenario.events[size_t(i)];
        // Each winning event adds its own rows, so goods wanted by two such events are listed
        // twice.
        if (e.record_type != SCN_RECORD_EVENT || e.event.kind != SCN_EVENT_WIN) continue;
        for (size_t k = 0; k < e.event.goals.size(); ++k) {
            const GoalEntry& goal = e.event.goals[k];
            // The position in the goals array is itself the goal type, which is why k is passed on
            // along with the entry.
            const int32_t kind = goal.enabled ? goal_goods_kind(goal, k) : -1;
            if (kind < 0) continue;
            // Icons are two images apart per kind: kind 4 uses 141 + 8 = 149.
            sprite_bank.draw_image(kIconFile, 141 + 2 * kind, x, row_y);
            // Only the wanted amount is scaled by difficulty; the store is shown as it is.
            const int32_t wanted = scale_by_difficulty(goal.value);
            text_resources.draw_number_shadowed(me.goods[size_t(kind)], x + 40, row_y + 6, 0,
                                                kLitColour, kShadow, FONT_NORMAL, 0, 0);
            text_resources.draw_text_shadowed(" / ", x + 40, row_y + 6, 0, kLitColour, kShadow,
                                              FONT_NORMAL, 1, 0);
            text_resources.draw_number_shadowed(wanted, x + 40, row_y + 6, 0, kLitColour, kShadow,
                                                FONT_NORMAL, 1, 0);
            text_resources.draw_text_id_shadowed(2, kind, x + 140, row_y + 6, 0, kTextColour,
                                                 kShadow, FONT_NORMAL, 0);
            row_y += 30;
            ++r.goal_rows;
        }
    }
}

// ---- Hints and debug read-outs ------------------------------------------------------------

void draw_hint(int32_t x, int32_t y, int32_t value) {
    text_resources.draw_text_id_shadowed(TEXT_GROUP_HINTS, value, x, y, 0, kLitColour, kShadow,
                                         FONT_MEDIUM, 0);
}

// Stores the latest frame time and tick count in two rings that share one index, then draws
// averages over the whole ring. Until the rings have filled once after a reset, entries not yet
// written still count in the averages.
void draw_frame_time(int32_t x, int32_t y, int32_t value) {
    OverlayReadouts& r = overlay_readouts;
    const int32_t last = int32_t(frame_stopwatch.elapsed_ms);
    const size_t i = size_t(r.frame_ring_index);
    r.frame_ring[i] = last;
    r.tick_ring[i] = local_view.ticks_last_frame;
    r.frame_ring_index = (r.frame_ring_index + 1) % int32_t(r.frame_ring.size());
    int32_t time_sum = 0, tick_sum = 0;
    for (size_t k = 0; k < r.frame_ring.size(); ++k)
        time_sum += r.frame_ring[k], tick_sum += r.tick_ring[k];
    const int32_t average = time_sum / int32_t(r.frame_ring.size());
    // Raising the average to at least 1 ms avoids a division by zero and caps the figure at 1000.
    // An average of 40 ms gives 25.
    r.frames_per_second = 1000 / std::max(average, 1);
    // The value -1000 measures without drawing. The return must stay below the ring update, or
    // frames_per_second would go stale while the figures are hidden.
    if (value == -1000) return;
    text_resources.draw_number(last, x, y + 5, 0, kDebugColour, FONT_LARGE, 0, 0);
    text_resources.draw_number(average, x + 48, y, 0, kDebugColour, FONT_NORMAL, 0, 0);
    text_resources.draw_number(r.frames_per_second, x + 48, y + 20, 0, kDebugColour, FONT_NORMAL, 0,
                               0);
    // Time per tick uses the two sums, since one frame can run several ticks or none. 400 ms over
    // 20 ticks is 20 ms each, shown as 50 ticks a second. Both divisions are guarded against zero.
    const int32_t per_tick = tick_sum > 0 ? time_sum / tick_sum : 0;
    text_resources.draw_number(per_tick > 0 ? 1000 / per_tick : 0, x + 48, y + 40, 0, kDebugColour,
                               FONT_NORMAL, 0, 0);
}

void draw_stopwatch(int32_t x, int32_t y, int32_t) {
    text_resources.draw_number(int32_t(ai_stopwatch.elapsed_ms), x, y + 5, -1, kDebugColour,
                               FONT_LARGE, 0, 0);
}

// Value 1 stands for the defaults and others are shown one lower, so 5 reads as mission 4.
void draw_mission_number(int32_t x, int32_t y, int32_t value) {
    if (value == 1)
        return void(
            text_resources.draw_text("Mission : Defaults", x, y, 0, kLitColour, FONT_LARGE, 0, 0));
    const int32_t end =
        text_resources.draw_text("Mission :", x, y, 0, kLitColour, FONT_LARGE, 0, 0);
    (void)end;
    const int32_t w = text_resources.text_width("Mission :", FONT_LARGE);
    text_resources.draw_number(value - 1, x + w + 3, y, 0, kLitColour, FONT_LARGE, 0, 0);
}

void draw_no_tree_growth(int32_t x, int32_t y, int32_t) {
    text_resources.draw_text("No tree growth", x, y, 0, kLitColour, FONT_NORMAL, 0, 0);
}

// ---- Results, the resync and the stalled player -------------------------------------------

// The sign over a decided game: the won title (the network result box's too) for 1, else the lost.
void draw_result_notice(int32_t x, int32_t y, int32_t value) {
    box(x - 240, y - 19, 480, 72);
    centred_id(5, value == 1 ? 16 : 17, x, y + 5, kLitColour, FONT_LARGE);
}

// Acts on the release of the left button, wherever the press began. The caller must pass the same
// rectangle it drew.
bool button_clicked(int32_t x, int32_t y, int32_t width, int32_t height) {
    return mouse.is_inside(x, y, width, height) && mouse.left_released;
}

void draw_button(int32_t x, int32_t y, int32_t width, int32_t group, int32_t index,
                 int32_t colour) {
    box(x, y, width, 28);
    centred_id(group, index, x + width / 2, y + 6, colour, FONT_SMALL);
}

// Shows the progress of a resync and lets the host end the game. end_question holds the step: 0
// offers the end button, 1 asks for confirmation. Guests see the same text in grey and cannot
// click it.
void draw_resync(int32_t x, int32_t y, int32_t) {
    const NetSession& n = net_session;
    OverlayReadouts& r = overlay_readouts;
    if (hill_map()) y += kHillDrop;
    const int32_t q = r.end_question;
    // The question makes the box 48 taller, 240 instead of 192, which makes room for the two
    // answer buttons at y + 198.
    box(x - 204, y, 408, 48 * q + 192);
    centred_id(76, 49, x, y + 15, kLitColour, FONT_NORMAL);
    centred_id(76, n.is_host ? 50 : 51, x, y + 45, kTextColour, FONT_SMALL);
    draw2d.draw_rect(x - 171, y + 74, x + 171, y + 91, colour_cream);
    draw2d.shade_rect(x - 170, y + 75, x + 170, y + 90, 8);
    // The total is tested before it divides. The product is taken in 64 bits, as progress * 340
    // could overflow 32 bits when the counts are large. Progress 50 of 200 fills 85 of the 340
    // pixels.
    if (n.resync_progress > 0 && n.resync_total > 0)
        draw2d.fill_rect(x - 170, y + 75,
                         x - 170 + int32_t(int64_t(n.resync_progress) * 340 / n.resync_total),
                         y + 90, colour_gold);
    centred_id(76, n.autosave_minutes > 0 ? 54 : 53, x, y + 110, kTextColour, FONT_SMALL);
    // Guests leave here, so the click handling below runs on the host alone.
    if (!n.is_host) return centred_id(76, 52, x, y + 156, kGreyColour, FONT_SMALL);
    if (q == 0) {
        const bool over = mouse.is_inside(x - 100, y + 150, 200, 28);
        draw_button(x - 100, y + 150, 200, 76, 52, over ? kLitColour : kTextColour);
        if (button_clicked(x - 100, y + 150, 200, 28)) r.end_question = 1;
        return;
    }
    centred_id(76, 52, x, y + 156, kLitColour, FONT_SMALL);
    // The left button confirms and the right one takes the question back.
    draw_button(x - 150, y + 198, 100, 74, 22, kTextColour);
    draw_button(x + 50, y + 198, 100, 74, 23, kTextColour);
    if (button_clicked(x - 150, y + 198, 100, 28)) {
        // The arguments are cleared first so that none left over from an earlier chore go out with
        // this one.
        net_session.chore_args = {0, 0, 0, 0, 0, 0};
        net_session.issue_chore(CHORE_END_GAME);
    }
    if (button_clicked(x + 50, y + 198, 100, 28)) r.end_question = 0;
}

// The host's countdown before it may drop a silent player: 50 seconds while the last message is
// under ten seconds old, then sixty less the seconds of silence, never below 0.
int32_t stall_seconds_left(uint32_t now) {
    const NetSession& n = net_session;
    const int32_t slot = n.stalled_slot;
    // Checked before the slot indexes ping_records; 0 is also what remains when nobody is stalled.
    if (slot < 1 || slot >= kSlotCount) return 0;
    const uint32_t last = n.ping_records[size_t(slot)].last_answer_time;
    // A last time of 0 means no answer is on record and counts as no silence, giving 50. The
    // subtraction is unsigned, so it stays right when the clock wraps.
    const int32_t silent = last ? int32_t((now - last) / 1000) : 0;
    if (silent < 10) return 50;
    // Ten seconds of silence gives 50, so the count carries on from the fixed value without a
    // jump. 25 seconds gives 35, and from 60 on it stays at 0.
    return std::max(0, 60 - silent);
}

void draw_player_stalled(int32_t x, int32_t y, int32_t) {
    NetSession& n = net_session;
    const int32_t slot = n.stalled_slot;
    // The session forgets the slot two seconds after the host's decision; the notice goes then.
    if (slot < 1 || slot >= kSlotCount) return set_overlay_visible(kStallOverlay, 0);
    if (hill_map()) y += kHillDrop;
    box(x - 204, y, 408, 96);
    const int32_t name_end = text_resources.draw_text(
        n.slot_names[size_t(slot)].data(), x - 190, y + 20, 0, slot_colour(slot), FONT_SMALL, 0, 0);
    (void)name_end;
    text_resources.draw_text(" ", x - 190, y + 20, 0, kTextColour, FONT_SMALL, 1, 0);
    text_resources.draw_text_id(76, 64, x - 190, y + 20, 0, kTextColour, FONT_SMALL, 1);
    // A non-zero state is itself the index of the message in text group 76, and it takes the place
    // of the button and countdown.
    if (n.stall_state != 0) return centred_id(76, n.stall_state, x, y + 58, kLitColour, FONT_SMALL);
    // Guests see the button greyed out and return before the countdown and the click test.
    if (!n.is_host) return draw_button(x, y + 52, 180, 79, 91, kGreyColour);
    const bool over = mouse.is_inside(x, y + 52, 180, 28);
    draw_button(x, y + 52, 180, 79, 91, over ? kLitColour : kTextColour);
    text_resources.draw_number(stall_seconds_left(interface_now()), x - 102, y + 58, 0, kLitColour,
                               FONT_SMALL, 0, 0);
    if (button_clicked(x, y + 52, 180, 28)) n.decide_stall(STALL_REASON_DROPPED);
}

// ---- Network read-outs ----------------------------------------------------------------------

int32_t owner_under_mouse() {
    const int32_t tile = map_view.mouse_tile;
    if (tile <= 0 || tile >= kTileCount) return 0;
    const int32_t row = world_map.structure_layer[size_t(tile)];
    if (row > 0 && structure_table.is_row(row)) {
        const int32_t type = structure_table[row].type;
        if (type == 52 || type == 67 || type == 68) return 0;
        return structure_table[row].owner;
    }
    const uint8_t mark = world_map.owner_layer[size_t(tile)];
    // The low three bits hold the owner less one, so a mark of 10 gives 2 + 1 = 3. The zero test
    // comes first because an unmarked tile would otherwise read as player 1.
    return mark ? (mark & 7) + 1 : 0;
}

// Names the owner of the tile under the mouse, in network games and in the editor's game view. The
// last owner found stays on for a while after the mouse has left his land, then fades.
void draw_owner(int32_t x, int32_t y, int32_t) {
    const ScreenManager& sm = screen_manager;
    const bool editor_game =
        sm.current_view == VIEW_GAME && game_session.game_mode == GAME_MODE_MAP_EDITOR;
    if (net_session.net_mode == NET_MODE_SINGLE && !editor_game) return;
    // An open object panel pushes the name up, by more for the two kinds that also hide the date.
    if (sm.current_view == VIEW_GAME_OBJECT_PANEL)
        y -= sm.current_kind == 1 || sm.current_kind == 44 ? 40 : 20;
    OverlayReadouts& r = overlay_readouts;
    const uint32_t now = interface_now();
    // Only a real owner refreshes the time, so moving over unowned ground starts the fade and does
    // not blank the name at once.
    if (const int32_t owner = owner_under_mouse()) {
        r.owner_shown = owner;
        r.owner_seen_time = now;
    }
    if (r.owner_shown == 0 || now - r.owner_seen_time > 720) return;
    const int32_t elapsed = int32_t(now - r.owner_seen_time);
    // Full strength for 400 ms, then one step of fade per 10 ms: 500 ms gives 10, and 720 ms, the
    // last moment shown, gives 32.
    const int32_t fade = elapsed > 400 ? (elapsed - 400) / 10 : 0;
    if (editor_game)
        return void(text_resources.draw_text_id_plain(8, r.owner_shown + 204, x - kCentreWidth / 2,
                                                      y - 20, kCentreWidth, kLitColour, FONT_MEDIUM,
                                                      0, fade));
    const char* name = net_session.slot_names[size_t(std::clamp(r.owner_shown, 0, 8))].data();
    text_resources.draw_text(name, x + 40 - kCentreWidth / 2, y, kCentreWidth,
                             slot_colour(r.owner_shown), FONT_MEDIUM, 0, fade);
    const int32_t w = text_resources.text_width(name, FONT_MEDIUM);
    // The icon's place depends on the name's measured width, so it stays left of the centred name
    // whatever its length.
    sprite_bank.draw_image(kIconFile, 546 + r.owner_shown, x - 48 - w / 2, y - 38);
}

void draw_ping(int32_t x, int32_t y, int32_t) {
    const NetSession& n = net_session;
    // The overlay closes itself once the network game is over.
    if (!n.in_network_game()) return set_overlay_visible(22, 0);
    box(x, y, 120, 192);
    for (int32_t s = 1; s < kSlotCount; ++s) {
        if (!n.slot_has_human(s)) continue;
        // The row follows the slot number, so empty slots leave gaps: slot 3 is always at y + 58.
        const int32_t row_y = y + 18 + 20 * (s - 1);
        text_resources.draw_number(s, x + 24, row_y, 0, slot_colour(s), FONT_SMALL, 0, 0);
        // The local player gets his number but no delay.
        if (s == n.local_slot) continue;
        // The record holds half the delay, so it is doubled: 35 is shown as 70 ms.
        text_resources.draw_number(2 * n.ping_records[size_t(s)].average_half_delay, x + 76, row_y,
                                   -1, kTextColour, FONT_SMALL, 0, 0);
        text_resources.draw_text("ms", x + 76, row_y, 0, kTextColour, FONT_SMALL, 0, 0);
    }
}

// ---- The pause, the speed and the counters ----------------------------------------------

void draw_pause(int32_t x, int32_t y, int32_t) {
    // Hides itself when the game runs again, so whoever lifts the pause need not do it.
    if (!screen_manager.paused) return set_overlay_visible(kPauseOverlay, 0);
    centred_id(TEXT_GROUP_HINTS, 22, x, y, kLitColour, FONT_MEDIUM);
}

void draw_game_speed(int32_t x, int32_t y, int32_t) {
    text_resources.draw_text_id(TEXT_GROUP_HINTS, 23, x - 3, y, -1, kLitColour, FONT_NORMAL, 0);
    // A speed of 0 is shown as 40.
    const int32_t speed = game_session.game_speed == 0 ? 40 : game_session.game_speed;
    text_resources.draw_number(speed, x, y, 0, kLitColour, FONT_NORMAL, 0, 0);
}

// One box per human player with his name and hill count. k counts the humans found, so unlike the
// ping list the boxes close up over empty slots.
void draw_scoreboard(int32_t x, int32_t y, int32_t) {
    const NetSession& n = net_session;
    int32_t k = 0;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        if (!n.slot_has_human(s)) continue;
        const int32_t cx = x + 200 * k;
        // Boxes are 190 wide at steps of 200, which leaves a gap of 10.
        shaded_box(cx - 95, y - 5, cx + 95, y + 50);
        char name[100];
        std::snprintf(name, sizeof name, "%s", n.slot_names[size_t(s)].data());
        // Line breaks in a name become spaces to keep it on one line above the count.
        for (char& c : name)
            if (c == '\n' || c == '\r') c = ' ';
        int32_t cut = 0;
        // Finds the longest start of the name that fits in 170 pixels, measuring one character
        // further each time. Testing name[cut] first stops the loop at the end of a short name.
        while (name[cut] && text_resources.text_width_n(name, cut + 1, FONT_SMALL) <= 170)
            ++cut;
        name[cut] = 0;
        centred_string(name, cx, y, slot_colour(s), FONT_SMALL);
        char digits[16];
        // The remainder keeps the count to eight digits, so it fits both the buffer and the box.
        std::snprintf(digits, sizeof digits, "%d", std::max(0, players[s].hill_count) % 100000000);
        centred_string(digits, cx, y + 25, slot_colour(s), FONT_NORMAL);
        ++k;
    }
}

// A countdown bar at the top left: its label over a bar filled by the time gone.
int32_t draw_countdown_bar(int32_t x, int32_t y, int32_t group, int32_t index, int32_t total,
                           int32_t remaining) {
    const int32_t w = text_resources.text_id_width(group, index, FONT_SMALL);
    const int32_t c = x + w / 2 + 10;
    shaded_box(x + 3, y - 5, c + w / 2 + 5, y + 30);
    centred_id(group, index, c, y, kLitColour, FONT_SMALL);
    draw2d.draw_rect(x + 9, y + 18, c + w / 2 + 1, y + 24, colour_cream);
    // With a label 100 wide, a total of 800 and 200 remaining, 75 pixels are filled. A total of 0
    // or less leaves the frame empty and avoids the division; the 64-bit product avoids overflow.
    if (total > 0 && remaining < total)
        draw2d.fill_rect(x + 10, y + 19, x + 10 + int32_t(int64_t(total - remaining) * w / total),
                         y + 23, colour_gold);
    return w + 16;
}

// The left edge of an 800 wide layout centred on the display: 112 at a width of 1024.
int32_t layout_left() {
    return (display.width - 800) / 2;
}

bool played_on_after_winning() {
    return game_session.mission_end == 2;
}

// Keeps its width in overlay_readouts for draw_deadline_bar, which should be drawn after it in the
// frame; otherwise that bar is placed by the width of an earlier draw.
void draw_goal_bar(int32_t x, int32_t y, int32_t) {
    if (played_on_after_winning()) return set_overlay_visible(kGoalBarOverlay, 0);
    overlay_readouts.goal_bar_width = draw_countdown_bar(
        x - layout_left(), y, 81, 25, scenario.survive_total, scenario.survive_left);
}

// The months and ticks from the scenario's start to its deadline and to now.
void deadline_progress(int32_t& total, int32_t& remaining) {
    // Both stay 0 when the scenario has no losing event, and the bar then draws empty.
    total = remaining = 0;
    const ScenarioEvent* deadline = nullptr;
    // The first losing event in the list is the deadline, even if a later one falls due sooner.
    for (int32_t i = 0; i < scenario.event_count && !deadline; ++i) {
        const ScenarioEvent& e = scenario.events[size_t(i)];
        if (e.record_type == SCN_RECORD_EVENT && e.event.kind == SCN_EVENT_LOSE) deadline = &e;
    }
    if (!deadline) return;
    const GameStateArea& g = players.game_state;
    const int32_t start = 12 * scenario.start_year + scenario.start_month;
    // Years and months are joined into a count of months. A start in month 0 of 1100 and a
    // deadline in month 6 of 1102 are 30 months apart, so 24000 ticks.
    total = (12 * deadline->year + deadline->month - start) * kTicksPerMonth;
    int32_t elapsed = (12 * g.game_year + g.game_month - start) * kTicksPerMonth;
    // Quarters smooth the bar within a month. The step is held to 3, adding at most 600, so the
    // bar cannot run ahead of the next month. With the example above, month 0 of 1101 at step 2
    // gives 9600 + 400 = 10000 gone and 14000 left.
    if (!is_overlay_visible(kWarningOverlay) && !game_session.calendar_stopped)
        elapsed += std::clamp(g.step_in_month, 0, 3) * kTicksPerQuarter;
    remaining = std::max(0, total - elapsed);
}

void draw_deadline_bar(int32_t x, int32_t y, int32_t) {
    if (played_on_after_winning()) return set_overlay_visible(kDeadlineOverlay, 0);
    int32_t total, remaining;
    deadline_progress(total, remaining);
    int32_t left = x - layout_left();
    const int32_t w = text_resources.text_id_width(81, 17, FONT_SMALL);
    left += w / 2 + 10;
    // Moves right by the stored width so that the two bars stand side by side.
    if (is_overlay_visible(kGoalBarOverlay)) left += overlay_readouts.goal_bar_width;
    draw_countdown_bar(left - w / 2 - 10, y, 81, 17, total, remaining);
}

void draw_chimps_left(int32_t x, int32_t y, int32_t) {
    char line[64];
    // Shows the free rows, 9999 less the live count: 250 alive reads as 9749.
    std::snprintf(line, sizeof line, "%s %d", text_resources.get_text(11, 44),
                  kChimpRowsFree - chimp_table.live_count);
    centred_string(line, x, y, kLitColour, FONT_NORMAL);
}

// The bar shrinks as peace runs out, while the goal and deadline bars grow. It hides itself at the
// end of the countdown.
void draw_peace_time(int32_t x, int32_t y, int32_t) {
    OverlayReadouts& r = overlay_readouts;
    const int32_t countdown = players.game_state.peace_countdown;
    if (countdown <= 0) {
        // Hiding the overlay in the same call keeps the horn from sounding again on the next
        // frame. Clearing peace_start lets a later, shorter peace begin with a full bar.
        fx_manager.play_speech_file("battlehorn.wav");
        r.peace_start = 0;
        return set_overlay_visible(kPeaceOverlay, 0);
    }
    // The highest countdown seen serves as the full length, as only the time left is read here. It
    // is at least the current countdown and so above zero, which makes the division below valid.
    // Starting at 1000, a countdown of 250 fills a quarter.
    r.peace_start = std::max(r.peace_start, countdown);
    x += display.width == 1024 && display.height == 768 ? 912 : 800 - layout_left();
    const int32_t w = text_resources.text_id_width(252, 7, FONT_SMALL) + 50, h = w / 2;
    const int32_t t = x - h - 18;
    shaded_box(t - h - 7, y - 5, x - 13, y + 30);
    centred_id(252, 7, t, y, kLitColour, FONT_SMALL);
    draw2d.draw_rect(t - h - 1, y + 18, x - 17, y + 24, colour_cream);
    draw2d.fill_rect(t - h, y + 19, t - h + int32_t(int64_t(w) * countdown / r.peace_start), y + 23,
                     colour_gold);
}

// Gives ids 0 and 18 a real function, so overlay_contents can tell them from ids it does not know.
void draw_nothing(int32_t, int32_t, int32_t) {}

struct ContentRow {
    int32_t id;
    OverlayDraw draw;
};

// The overlays whose contents this file draws; 3 (chat), 16 (the network result) and 20 (the
// warning) are drawn by their owners, 0 and 18 draw nothing by design.
constexpr std::array<ContentRow, 22> kContents = {{
    {0, draw_nothing},
    {1, draw_date},
    {2, draw_link_debug},
    {4, draw_hint},
    {5, draw_hint},
    {6, draw_frame_time},
    {7, draw_stopwatch},
    {9, draw_mission_number},
    {12, draw_goals},
    {14, draw_no_tree_growth},
    {17, draw_result_notice},
    {18, draw_nothing},
    {19, draw_resync},
    {21, draw_owner},
    {22, draw_ping},
    {23, draw_pause},
    {24, draw_game_speed},
    {25, draw_scoreboard},
    {26, draw_goal_bar},
    {27, draw_deadline_bar},
    {28, draw_player_stalled},
    {29, draw_chimps_left},
}};

}  // namespace

// The peace overlay is answered here because it has no row in the table. An unknown id gives
// nullptr, so callers must test the result before drawing with it.
OverlayDraw overlay_contents(int32_t id) {
    if (id == kPeaceOverlay) return draw_peace_time;
    for (const ContentRow& r : kContents)
        if (r.id == id) return r.draw;
    return nullptr;
}

// The draw functions do not set the targets themselves, so they should be run through here. The
// pointer is called unchecked and must not be null.
void draw_overlay_on_map(OverlayDraw draw, int32_t x, int32_t y, int32_t value) {
    // It needs a name: an unnamed temporary would be destroyed at the end of this line and put the
    // old targets back before draw runs.
    const OnTheMap on_the_map;
    draw(x, y, value);
}

// Assigning a fresh object sets each field to its default, so a field added later is covered
// without a change here.
void OverlayReadouts::reset() {
    *this = {};
}
