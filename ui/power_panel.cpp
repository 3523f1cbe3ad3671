/*
 * Shows the local player's power points and turns button presses into power use.
 * register_power_panel ties the control list to the drawing routine, and place_power_panel then
 * opens or closes the panel by game mode and screen. Drawing and pressing both rest on
 * power_button_lit, so a button acts only while it is lit. A press on gold issues a network chore
 * at once, while the other kinds hand over to map_input. The hint state in power_panel is raised
 * by the first lit button drawn and ended by a press or by tick_power_hint_flash.
 */
#include "ui/power_panel.h"

#include <algorithm>
#include <array>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/front_end_state.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "ui/controls.h"
#include "ui/interface_services.h"
#include "ui/map_input.h"
#include "ui/popup_panels.h"

PowerPanelState power_panel;

namespace {

constexpr int32_t kMostPoints = 7000, kBarPixels = 308;
constexpr int32_t kButtonSize = 27, kButtonX = 10;
constexpr int32_t kHintTicks = 1000;
constexpr int32_t kButtonFile = 156, kLitFirst = 289, kPressedFrame = 297, kUnlitFirst = 298;
constexpr int32_t kIconFile = 46, kArrowFrame = 468;
constexpr int32_t kHintGroup = 247, kHintIndex = 7, kHintWidth = 195;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kPanelWidth = 55;
constexpr int32_t kThirdTrail = 2;
constexpr int32_t kGoldKind = 5, kHealKind = 1, kArrowsKind = 7;
constexpr int32_t kGoldEffect = 256, kHealEffect = 207, kTroopsEffect = 260, kArrowsEffect = 261;

// The buttons from the top: kind 7 first, kind 0 at the bottom, each with its picture.
struct PowerButton {
    int32_t kind, y, picture;
};
constexpr std::array<PowerButton, 8> kButtons = {{
    {7, 66, 4},
    {6, 94, 2},
    {5, 122, 7},
    {4, 150, 0},
    {3, 178, 3},
    {2, 206, 1},
    {1, 234, 6},
    {0, 262, 5},
}};

// A kind that is not in the table gets 0, which is also the picture of kind 4.
int32_t picture_of(int32_t kind) {
    for (const PowerButton& b : kButtons)
        if (b.kind == kind) return b.picture;
    return 0;
}

// Builds one record per row of kButtons, so a new button needs only a new table row. The extra
// last element holds the end record that closes the list.
constexpr std::array<Control, kButtons.size() + 1> power_records() {
    std::array<Control, kButtons.size() + 1> records{};
    for (size_t i = 0; i < kButtons.size(); ++i)
        records[i] = control_record(CONTROL_BUTTON, kButtonX, kButtons[i].y, kButtonSize,
                                    kButtonSize, press_power_button, kButtons[i].kind,
                                    draw_power_button, 0, DRAW_KIND_PLAIN, 0);
    records[kButtons.size()] = control_end();
    return records;
}
std::array<Control, kButtons.size() + 1> power_list_records = power_records();
ControlList power_list;

// A local slot outside 1 to kPlayerRows - 1 counts as 0 points, which leaves the bar empty and the
// buttons unlit instead of reading outside the player table.
int32_t local_points() {
    const int32_t slot = net_session.local_slot;
    return slot >= 1 && slot < kPlayerRows ? players[slot].power_points : 0;
}

bool in_peace_time() {
    return net_session.in_network_game() && players.game_state.peace_countdown > 0;
}

// Where the panel stands on each screen: against the right edge from the 1024-wide modes on.
bool panel_position(int32_t& x, int32_t& y) {
    // x and y are written only when the result is true, so callers must test it before using them.
    // In a 1024-wide mode the panel stands at 1024 - 55 = 969.
    switch (display.screen_mode) {
        case SCREEN_MODE_800X600:
            x = 745, y = 50;
            return true;
        case 14:
        case 15:
        case 20:
            return false;
        default:
            x = display.width - kPanelWidth, y = 56;
            return true;
    }
}

// Whether this game shows the panel at all.
bool panel_belongs_in_game() {
    const NetSession& n = net_session;
    // In network games the power switch alone decides, and the game mode is not looked at.
    if (n.in_network_game()) return players.game_state.power_switch != 0;
    switch (game_session.game_mode) {
        case GAME_MODE_COMBAT_CAMPAIGN:
        case GAME_MODE_MAP_EDITOR:
        case GAME_MODE_TUTORIAL:
        case GAME_MODE_MAP_PLAY:
            return false;
        case GAME_MODE_SETUP_GAME:
            // A set-up game that belongs to a trail shows the panel only on the trail numbered by
            // kThirdTrail.
            return !front_end_state.trail_game || game_session.trail_selected == kThirdTrail;
        default:
            return true;
    }
}

}  // namespace

void PowerPanelState::reset() {
    // Clearing the whole struct would also forget that the hint was shown, so the flag is carried
    // across the reset and the hint does not come back with each game.
    const uint8_t shown = hint_shown;
    *this = {};
    hint_shown = shown;
    hint_ticks = kHintTicks;
}

bool powers_usable() {
    return !in_peace_time();
}

// The cost must be above 0 as well as affordable, so a kind without a price stays unlit even for a
// player with 0 points.
bool power_button_lit(int32_t kind) {
    return powers_usable() && local_points() >= Players::power_cost(kind) &&
           Players::power_cost(kind) > 0;
}

int32_t power_bar_height(int32_t points) {
    // Clamping first keeps the bar inside its frame, and multiplying before dividing keeps the
    // precision: 3500 points give 3500 * 308 / 7000 = 154 pixels.
    return std::clamp(points, 0, kMostPoints) * kBarPixels / kMostPoints;
}

void draw_powers_panel(int32_t panel_x, int32_t panel_y, int32_t, int32_t) {
    const PanelCanvas c;
    const int32_t x = panel_x + c.dx, y = panel_y + c.dy;
    draw2d.fill_rect(x + 40, y - 10, x + 45, y + 302, colour_dark_grey);
    draw2d.draw_rect(x + 40, y - 10, x + 45, y + 302, colour_gold);
    const int32_t h = power_bar_height(local_points());
    // The bar grows upward from y + 300. At the full 308 pixels it reaches y - 8, two pixels
    // inside the frame's top at y - 10.
    if (h > 0) draw2d.fill_rect(x + 42, y + 300 - h, x + 43, y + 300, colour_red);
    if (!power_panel.hint_flash) return;
    text_resources.draw_text_id_block_shadowed(kHintGroup, kHintIndex, x - 200, y + 250, kHintWidth,
                                               kWhite, 0, FONT_SMALL, 0);
    sprite_bank.draw_image(kIconFile, kArrowFrame, x - 27, y + 267);
}

void draw_power_button(int32_t kind) {
    const PanelCanvas c;
    const int32_t bx = current_button.x + c.dx, by = current_button.y + c.dy;
    // A short stroke that leads from the button towards the bar. It is drawn before the picture,
    // which may cover its start.
    draw2d.draw_rect(bx + 20, by + 10, bx + 30, by + 10, colour_gold);
    const int32_t picture = picture_of(kind);
    if (power_button_lit(kind)) {
        sprite_bank.draw_image(kButtonFile, kLitFirst + picture, bx, by);
        if (current_button.pressed) sprite_bank.draw_image(kButtonFile, kPressedFrame, bx, by);
        PowerPanelState& p = power_panel;
        // The first lit button ever drawn starts the hint. Setting hint_shown in the same step
        // keeps later frames from starting it again.
        if (!p.hint_shown) {
            p.hint_shown = 1;
            p.hint_flash = 1;
            p.hint_ticks = kHintTicks;
        }
        return;
    }
    // During a network game's peace time the buttons are faded halfway.
    const int32_t tint = in_peace_time() ? 32 - 32 / 2 : 0;
    sprite_bank.draw_image_shaded(kButtonFile, kUnlitFirst + picture, bx, by, tint);
}

void press_power_button(int32_t kind) {
    if (!powers_usable()) return;
    // Clicks are cleared before the remaining checks, so a press on an unlit button is used up
    // too, while in peace time the function has already returned and leaves them alone.
    mouse.clear_clicks();
    const int32_t slot = net_session.local_slot;
    if (slot < 1 || slot >= kPlayerRows || !power_button_lit(kind) || players[slot].lord_killed)
        return;
    PowerPanelState& p = power_panel;
    // Any accepted press ends the hint early, as it has done its work.
    p.hint_ticks = 0;
    p.hint_flash = 0;
    if (kind == kGoldKind) {
        // The arguments must be in place before issue_chore. Gold needs no target, so map_input
        // stays untouched.
        net_session.chore_args = {kGoldKind, 0, slot, 0, 0, 0};
        net_session.issue_chore(CHORE_USE_POWER);
        fx_manager.play_fx(kGoldEffect);
        return;
    }
    map_input.power_target_kind = kind;
    map_input.state = MAP_INPUT_POWER_WAIT;
    if (kind == kHealKind) fx_manager.play_fx(kHealEffect);
    if (kind == kArrowsKind) fx_manager.play_fx(kArrowsEffect);
    // Kinds 13 and 16 have no button in kButtons but share the troops sound. Kind 0 sets up
    // targeting without a sound here.
    if ((kind >= 2 && kind <= 4) || kind == 6 || kind == 13 || kind == 16)
        fx_manager.play_fx(kTroopsEffect);
}

void tick_power_hint_flash() {
    PowerPanelState& p = power_panel;
    if (!p.hint_flash) return;
    // Counts down only while the hint flashes, so a hint started at 1000 ends on the 1000th call.
    if (--p.hint_ticks <= 0) {
        p.hint_ticks = 0;
        p.hint_flash = 0;
    }
}

void place_power_panel() {
    PanelManager& layer = panel_manager_layer2;
    int32_t x, y;
    if (!panel_belongs_in_game()) {
        // Closes the layer only when it holds this panel, so another panel open there is left
        // alone.
        if (layer.open_id == PANEL_POWERS) layer.open_panel(-1, false);
        return;
    }
    if (!panel_position(x, y)) return;
    layer.open_panel_at(PANEL_POWERS, x, y);
}

void register_power_panel() {
    power_list.init(power_list_records);
    PanelDescriptor::attach(PANEL_POWERS, draw_powers_panel, power_list);
}
