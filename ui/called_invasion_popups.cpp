/*
 * Builds and runs the popups through which a player calls an army or an event into a running game.
 * Constant control tables tie buttons to drawing functions and on_ handlers, and attach hangs each
 * table on its panel's descriptor. The choice in progress lives in scenario: scratch_troops holds
 * the army, while called_event, called_amount and called_event_max hold the event.
 * open_troop_event_panel empties the army before the menu shows, and on_event_control fills the
 * event fields before the amount popup opens. A confirmed choice is only issued as a chore from
 * here, after which the popups close.
 */
#include "ui/called_invasion_popups.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/chore.h"
#include "net/net_session.h"
#include "rules/called_events.h"
#include "rules/game_session.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "ui/controls.h"
#include "ui/dropdown_slider.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace {

constexpr int32_t kLabels = 199;
constexpr int32_t kTotalGroup = 82, kTotalIndex = 16;
// Both are 0xBBGGRR, so the lit one is a pale yellow and the plain one a slightly greener, duller
// tone.
constexpr int32_t kLitColour = 0xCCFAFF, kTextColour = 0xC2F0EB;
// Control ids of the popups, which are also their labels' indices.
constexpr int32_t kToEvents = 23, kToArmy = 46, kClose = 36, kFire = 37, kSend = 212;
constexpr int32_t kEuropeans = 221, kArabians = 222;
// Negative, so the spinner's ids can't meet a label index; draw_amount_step draws a sign for them
// instead of looking up a label.
constexpr int32_t kLessAmount = -1, kMoreAmount = -2;
constexpr int32_t kArmySlots = 24, kSlotsPerRow = 5;
// The number entry opens a little left of and below the slot it sets.
constexpr int32_t kEntryLeft = 62, kEntryBelow = 25;
// Events shown with a picture after their name: the bandits and the archers.
constexpr int32_t kPictureFile = 46, kBanditsFrame = 130, kArchersFrame = 128;

// The label of each troop slot of the army.
// clang-format off
constexpr std::array<int32_t, kArmySlots> SLOT_LABELS = {
    91, 92, 93, 94, 95, 96, 97, 98, 99, 157, 158, 159, 160, 161, 162, 170,
    213, 214, 215, 216, 217, 218, 219, 220};
// Listed from top to bottom as shown. Each number serves three times: as the control id, as the
// label's index and as the key given to find_called_event, so changing one changes all of these.
constexpr std::array<int32_t, 10> EVENT_CONTROLS = {133, 139, 143, 144, 145, 146, 148, 149, 150, 179};
// clang-format on

void draw_box(bool lit) {
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    draw2d.shade_rect(x, y, x + b.width - 1, y + b.height - 1, lit ? 8 : 20);
    draw2d.draw_rect(x, y, x + b.width - 1, y + b.height - 1, colour_black);
}

// Works on current_button, so it is only meaningful while the control list is drawing that button.
void draw_label(int32_t index, int32_t dy = 6) {
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    text_resources.draw_text_id(kLabels, index, b.x + c.dx, b.y + c.dy + dy, b.width,
                                b.lit ? kLitColour : kTextColour, FONT_SMALL, 0);
}

void draw_labelled_button(int32_t id) {
    draw_box(current_button.lit);
    draw_label(id);
}

// The bandits' and archers' names share one text, told apart by their picture.
void draw_event_button(int32_t control) {
    draw_box(current_button.lit);
    if (control != 146 && control != 148) return draw_label(control);
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    const char* label = text_resources.get_text(kLabels, 146);
    // A missing text becomes an empty one, because building a std::string from a null pointer is
    // undefined.
    const std::string name = std::string(label ? label : "") + " - ";
    text_resources.draw_text(name.c_str(), x + 8, y + 6, 0, b.lit ? kLitColour : kTextColour,
                             FONT_SMALL, 0, 0);
    // The width is measured with the dash included, so the picture starts right where the drawn
    // text ends, whatever the language's name for it.
    const int32_t width = text_resources.text_width(name.c_str(), FONT_SMALL);
    sprite_bank.draw_image(kPictureFile, control == 146 ? kBanditsFrame : kArchersFrame,
                           x + 8 + width, y + 2);
}

void draw_side_button(int32_t control) {
    const int32_t side = control == kEuropeans ? 0 : 1;
    // The box stays lit for the chosen side as well as under the pointer, which makes the two
    // buttons read as a pair where one is always marked once side is 0 or 1.
    draw_box(current_button.lit || scenario.scratch_troops.arrival.side == side);
    draw_label(control);
}

void draw_number(int32_t value, int32_t x, int32_t y, int32_t width) {
    const std::string text = std::to_string(value);
    const PanelCanvas c;
    text_resources.draw_text(text.c_str(), x + c.dx, y + c.dy, width, kTextColour, FONT_SMALL, 0,
                             0);
}

void draw_army_slot(int32_t slot) {
    draw_box(current_button.lit);
    draw_label(SLOT_LABELS[size_t(slot)], 4);
    const int32_t n = scenario.scratch_troops.arrival.troops[size_t(slot)];
    const CurrentButton& b = current_button;
    // An empty slot shows its name alone. In a slot 54 high the number sits 34 below the top,
    // clear of the label at 4.
    if (n != 0) draw_number(n, b.x, b.y + b.height - 20, b.width);
}

void draw_army_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    const PanelCanvas c;
    text_resources.draw_text_id(kLabels, kToArmy, x + c.dx, y + c.dy + 12, width, kTextColour,
                                FONT_MEDIUM, 0);
    // Summed afresh on each draw, since the slider is handed the address of a slot's count and
    // knows nothing of scratch_troop_total.
    scenario.sum_scratch_troops();
    const int32_t at = y + height - 74;
    text_resources.draw_text_id(kTotalGroup, kTotalIndex, x + c.dx + 30, at + c.dy, 0, kTextColour,
                                FONT_SMALL, 0);
    draw_number(scenario.scratch_troop_total, x + 200, at, 0);
}

void draw_events_panel(int32_t x, int32_t y, int32_t width, int32_t) {
    const PanelCanvas c;
    text_resources.draw_text_id(kLabels, kToEvents, x + c.dx, y + c.dy + 12, width, kTextColour,
                                FONT_MEDIUM, 0);
}

void draw_amount_panel(int32_t x, int32_t y, int32_t width, int32_t) {
    const PanelCanvas c;
    // The chosen event's id is also its label's index, so the heading needs no table of its own.
    text_resources.draw_text_id(kLabels, scenario.called_event, x + c.dx, y + c.dy + 12, width,
                                kTextColour, FONT_MEDIUM, 0);
    draw_number(scenario.called_amount, x, y + 66, width);
}

void draw_amount_step(int32_t control) {
    draw_box(current_button.lit);
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    text_resources.draw_text(control == kLessAmount ? "-" : "+", b.x + c.dx, b.y + c.dy + 6,
                             b.width, b.lit ? kLitColour : kTextColour, FONT_SMALL, 0, 0);
}

// Fixes the height at 30. With the default drawing function the id must also be a label index in
// the kLabels group.
constexpr Control button(int32_t x, int32_t y, int32_t width, ControlAction action, int32_t id,
                         ControlDraw draw = draw_labelled_button) {
    return control_record(CONTROL_BUTTON, x, y, width, 30, action, id, draw, 0, DRAW_KIND_PLAIN);
}

// The tables are walked up to their control_end record, so it has to stay last.
std::array<Control, 4> menu_records = {
    button(54, 20, 300, on_call_menu_control, kToEvents),
    button(54, 58, 300, on_call_menu_control, kToArmy),
    button(54, 96, 300, on_call_menu_control, kClose),
    control_end(),
};

constexpr std::array<Control, kArmySlots + 5> army_records() {
    std::array<Control, kArmySlots + 5> r{};
    // Slots fill rows of five: slot 7 falls in column 2 of row 1, at x 30 + 2 * 130 = 290 and y 44
    // + 60 = 104. The last row starts at 284 and ends above the buttons at 395.
    for (int32_t s = 0; s < kArmySlots; ++s)
        r[size_t(s)] =
            control_record(CONTROL_BUTTON, 30 + s % kSlotsPerRow * 130, 44 + s / kSlotsPerRow * 60,
                           120, 54, on_army_slot, s, draw_army_slot, 0, DRAW_KIND_PLAIN);
    r[kArmySlots] = button(30, 395, 140, on_army_control, kEuropeans, draw_side_button);
    r[kArmySlots + 1] = button(180, 395, 140, on_army_control, kArabians, draw_side_button);
    r[kArmySlots + 2] = button(400, 395, 130, on_army_control, kSend);
    r[kArmySlots + 3] = button(540, 395, 130, on_army_control, kClose);
    r[kArmySlots + 4] = control_end();
    return r;
}
std::array<Control, kArmySlots + 5> army_list_records = army_records();

constexpr std::array<Control, EVENT_CONTROLS.size() + 2> event_records() {
    std::array<Control, EVENT_CONTROLS.size() + 2> r{};
    // Ten events at a step of 35 put the last at 44 + 9 * 35 = 359, ending at 389, just above the
    // close button at 400. An eleventh would overlap it.
    for (size_t i = 0; i < EVENT_CONTROLS.size(); ++i)
        r[i] = button(34, 44 + int32_t(i) * 35, 340, on_event_control, EVENT_CONTROLS[i],
                      draw_event_button);
    r[EVENT_CONTROLS.size()] = button(34, 400, 340, on_event_control, kClose);
    r[EVENT_CONTROLS.size() + 1] = control_end();
    return r;
}
std::array<Control, EVENT_CONTROLS.size() + 2> event_list_records = event_records();

// The amount's spinner steps on while held.
constexpr Control spinner_step(int32_t x, int32_t id) {
    return control_record(CONTROL_REPEAT_BUTTON, x, 60, 40, 30, on_amount_control, id,
                          draw_amount_step, 0, DRAW_KIND_PLAIN);
}

std::array<Control, 5> amount_records = {
    spinner_step(124, kLessAmount),
    spinner_step(244, kMoreAmount),
    button(54, 120, 140, on_amount_control, kFire),
    button(214, 120, 140, on_amount_control, kClose),
    control_end(),
};

// Kept at file scope because the descriptors hold pointers to these lists for as long as the
// panels can be opened.
ControlList menu_list, army_list, event_list, amount_list;

// Without a descriptor for the id the list is still initialised but no panel points to it, which
// is why the descriptors must exist first.
void attach(int32_t id, ControlList& list, std::span<Control> records, PanelDraw draw) {
    list.init(records);
    if (PanelDescriptor* d = PanelDescriptor::find(id)) {
        d->list = &list;
        d->draw = draw;
    }
}

void call_event(int32_t control, int32_t amount) {
    // The argument array is shared by chores, so it is cleared first to keep an earlier chore's
    // values out of this one.
    net_session.chore_args.fill(0);
    net_session.chore_args[0] = control;
    net_session.chore_args[1] = amount;
    net_session.issue_chore(CHORE_CALL_EVENT);
}

}  // namespace

void register_called_invasion_popups() {
    // The menu has no drawing function, as its labelled buttons are all it shows.
    attach(PANEL_CALL_MENU, menu_list, menu_records, nullptr);
    attach(PANEL_CALLED_ARMY, army_list, army_list_records, draw_army_panel);
    attach(PANEL_CALLED_EVENTS, event_list, event_list_records, draw_events_panel);
    attach(PANEL_CALLED_AMOUNT, amount_list, amount_records, draw_amount_panel);
}

bool may_call_invasions(bool shift) {
    const ScreenManager& sm = screen_manager;
    return !shift && game_session.game_mode == GAME_MODE_MAP_PLAY &&
           scenario_saved_state.scenario_type == SCN_TYPE_JUST_BUILD && sm.is_map_view();
}

void open_troop_event_panel(int32_t) {
    scenario.scratch_troops.init_troops();
    // Brings the stored total in line with the emptied slots.
    scenario.sum_scratch_troops();
    popup_stack.open_popup(PANEL_CALL_MENU);
}

void on_call_menu_control(int32_t control) {
    if (control == kToEvents) return popup_stack.open_popup(PANEL_CALLED_EVENTS);
    if (control == kToArmy) return popup_stack.open_popup(PANEL_CALLED_ARMY);
    popup_stack.close_all();
}

// A slot takes what its kind allows, and never more than the army's 500 together.
void on_army_slot(int32_t slot) {
    if (slot < 0 || slot >= kArmySlots) return;
    // The limit below rests on the total, which may be out of date after the last slider change.
    scenario.sum_scratch_troops();
    int32_t& count = scenario.scratch_troops.arrival.troops[size_t(slot)];
    // The slot's own count is added back because the total already includes it. With 480 troops in
    // all and 30 of them here, the limit is 30 + 500 - 480 = 50, which with the other 450 makes
    // exactly 500.
    const int32_t most = std::min(TROOP_SLOT_MAXIMUM[size_t(slot)],
                                  count + kMaxArmyTroops - scenario.scratch_troop_total);
    // The slider gets the address of the slot itself, so the count must live in scenario and not
    // in a local copy.
    setup_dropdown_slider(0, most, count, &count, nullptr);
    open_dropdown_slider_at(current_button.x - kEntryLeft, current_button.y + kEntryBelow);
}

void on_army_control(int32_t control) {
    ScenarioEvent& army = scenario.scratch_troops;
    switch (control) {
        case kEuropeans:
        case kArabians:
            army.arrival.side = control == kEuropeans ? 0 : 1;
            return;
        case kSend:
            net_session.chore_args.fill(0);
            // Only the side goes into the arguments. The troop counts stay in scratch_troops,
            // which this handler leaves as it is.
            net_session.chore_args[0] = army.arrival.side;
            net_session.issue_chore(CHORE_SEND_CALLED_ARMY);
            popup_stack.close_all();
            return;
        default:
            popup_stack.close_all();
    }
}

void on_event_control(int32_t control) {
    const CalledEvent* e = find_called_event(control);
    // The close button has no case of its own: it relies on its id finding no event, as would any
    // other unknown id.
    if (!e) return popup_stack.close_all();
    // A maximum of zero marks an event without an amount, so it is fired at once and the amount
    // popup is skipped.
    if (e->max_amount == 0) {
        call_event(control, 0);
        return popup_stack.close_all();
    }
    // These three must be set before the popup opens, as its heading, number and spinner all read
    // them.
    scenario.called_event = control;
    scenario.called_amount = 1;
    scenario.called_event_max = e->max_amount;
    popup_stack.open_popup(PANEL_CALLED_AMOUNT);
}

void on_amount_control(int32_t control) {
    Scenario& s = scenario;
    if (control == kLessAmount || control == kMoreAmount) {
        // The amount stays between 1 and the event's maximum, so stepping down from 1 gives 0 and
        // is brought back to 1. The upper bound is raised to at least 1 because std::clamp is
        // undefined when its bounds cross.
        s.called_amount = std::clamp(s.called_amount + (control == kMoreAmount ? 1 : -1), 1,
                                     std::max(1, s.called_event_max));
        return;
    }
    // The event is looked up again before firing; whether or not it is found, and for the close
    // button too, all the popups close.
    if (control == kFire && find_called_event(s.called_event))
        call_event(s.called_event, s.called_amount);
    popup_stack.close_all();
}
