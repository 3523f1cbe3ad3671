// The pages that edit one record of the scenario's list: a troop arrival, an event, the event's
// goal conditions and its kind. Changes go straight into the record; the year typed into the
// record's field is written only by Done, and the list is sorted again when the page closes.
#include <algorithm>
#include <array>
#include <string>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/scenario_editor.h"
#include "frontend/scenario_editor_drawing.h"
#include "rules/scenario.h"
#include "rules/scenario_editor.h"
#include "ui/controls.h"
#include "ui/dropdown_slider.h"
#include "ui/popup_panels.h"
#include "ui/scenario_panel_frames.h"

namespace {

// Index 12 of this text group plus a zero-based month gives the caption, so month 0 reads text 12
// and month 11 reads text 23.
constexpr int32_t kMonthGroup = 1, kShortMonths = 12;
constexpr int32_t kTotalGroup = 82, kTotalIndex = 16;
constexpr int32_t kUnitPictures = 174, kGoodsPictures = 46, kBanditsFrame = 130,
                  kArchersFrame = 128;
constexpr int32_t kRepeatLabel = 163, kRepeatMonthsLabel = 175, kRepeatCountLabel = 176;
constexpr int32_t kGoodsGoalLabel = 113;
// Sizes the label and picture tables as well as the page: 24 slots at five to a row fill four rows
// and put four in the fifth.
constexpr int32_t kTroopSlots = 24, kSlotsPerRow = 5;
// Number entries open beside the control that asked for them.
constexpr int32_t kSlotEntryLeft = 62, kEntryBelow = 25, kGoalEntryRight = 58, kGoalEntryBelow = 28;
// Compared inclusively in on_goal_control, so a click exactly 1000 ms after the stamp is still
// ignored.
constexpr uint32_t kOtherClickGuardMs = 1000;
// Pairs of a note control's id and the event kind it belongs to. The three notes share one
// rectangle on the kind page, and draw_kind_control shows the one whose kind is chosen.
constexpr int32_t kNoteKinds[3][2] = {{40, 2}, {39, 26}, {38, 27}};

// clang-format off
constexpr std::array<int32_t, kTroopSlots> SLOT_LABELS = {
    91, 92, 93, 94, 95, 96, 97, 98, 99, 157, 158, 159, 160, 161, 162, 170,
    213, 214, 215, 216, 217, 218, 219, 220};
// Indexed by troop slot, like SLOT_LABELS. The order is not a plain count: slot 9 takes picture 12
// and slot 15 takes picture 10, so a new slot needs its entry at the same position in both tables.
constexpr std::array<int32_t, kTroopSlots> SLOT_PICTURES = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 15, 14, 16, 11, 10, 17, 18, 19, 20, 21, 22, 23, 24};
// clang-format on

std::string text_of(int32_t index) {
    // A missing text becomes an empty string, because a std::string must not be built from a null
    // pointer and callers join the result to other text.
    const char* t = text_resources.get_text(kScenarioLabels, index);
    return t ? t : "";
}

// Asked for again on each draw and click instead of being kept, since the record can be deleted or
// its page left. The result may be null, so test it before use.
ScenarioEvent* record() {
    return scenario.edited_record();
}

// Editing moves to the idle field so that keys typed after the page has closed do not go on
// changing the record's year.
void end_record_page() {
    popup_stack.close_all();
    edit_boxes.begin_edit(kIdleYearField);
}

// A spinner's step on a byte or word between its limits.
template <typename T>
void step_value(T& value, int32_t by, int32_t least, int32_t most) {
    // The sum is made in int32_t before clamping, so a byte at 0 stepped by -1 becomes -1 and is
    // held at the least value instead of wrapping to 255. A value already outside the limits is
    // pulled back by its first step.
    value = T(std::clamp(int32_t(value) + by, least, most));
}

// ---- Drawing ----------------------------------------------------------------------------

void draw_record_control(int32_t id) {
    const ScenarioEvent* e = record();
    if (!e) return;
    switch (id) {
        case REC_CTRL_YEAR:
            return draw_scenario_field(kRecordYearField);
        case REC_CTRL_MONTH: {
            // The clamp keeps the text index inside the twelve months whatever the record holds;
            // it affects the caption alone and leaves the record's month as it is.
            const char* m =
                text_resources.get_text(kMonthGroup, kShortMonths + std::clamp(e->month, 0, 11));
            return draw_scenario_box(m ? m : "");
        }
        case REC_CTRL_SIDE_EUROPEAN:
        case REC_CTRL_SIDE_ARABIAN:
            // The bracketed test is 0 for the European button and 1 for the Arabian one, the same
            // values on_record_control stores. With side 1 the Arabian button compares 1 with 1
            // and is drawn as chosen, while the European one compares 1 with 0.
            return draw_scenario_box(text_of(id), e->arrival.side == (id == REC_CTRL_SIDE_ARABIAN));
        case REC_CTRL_REPEAT_LESS:
        case REC_CTRL_COUNT_LESS:
            return draw_scenario_box("-");
        case REC_CTRL_REPEAT_MORE:
        case REC_CTRL_COUNT_MORE:
            return draw_scenario_box("+");
        default:
            // For the remaining controls the id doubles as the index of the caption in the
            // scenario labels, so changing an id also changes its text.
            return draw_scenario_box(text_of(id));
    }
}

void draw_troop_slot(int32_t slot) {
    const ScenarioEvent* e = record();
    if (!e) return;
    // The box is drawn first and without a caption, because the unit's picture and count are laid
    // over it.
    draw_scenario_box("");
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    sprite_bank.draw_image(kUnitPictures, SLOT_PICTURES[size_t(slot)], b.x + c.dx + 8,
                           b.y + c.dy + 6);
    // A count of zero is left blank, so the slots that hold troops stand out.
    if (const int32_t n = e->arrival.troops[size_t(slot)])
        draw_scenario_number_right(std::to_string(n));
}

// Adds the canvas offset itself; callers pass plain page coordinates and must not add it again.
void draw_number_at(int32_t value, int32_t x, int32_t y, const char* suffix = "") {
    const PanelCanvas c;
    const std::string s = std::to_string(value) + suffix;
    text_resources.draw_text(s.c_str(), x + c.dx, y + c.dy, 0, kScnLit, FONT_SMALL, 0, 0);
}

void draw_label_at(int32_t group, int32_t index, int32_t x, int32_t y, int32_t font = FONT_SMALL) {
    const PanelCanvas c;
    text_resources.draw_text_id(group, index, x + c.dx, y + c.dy, 0, kScnCaption, font, 0);
}

void draw_troop_page(int32_t x, int32_t y, int32_t w, int32_t) {
    draw_scenario_panel_frame(PANEL_SCN_TROOP_RECORD, x, y, w);
    const ScenarioEvent* e = record();
    if (!e) return;
    // The slider opened by on_record_troop_slot writes straight into a count and has no callback
    // to report it, so the total is summed again on each draw to follow the change.
    scenario.edited_troop_total = scenario.sum_event_troops(scenario.edited_index);
    draw_label_at(kScenarioLabels, kRepeatLabel, x + 20, y + 378);
    draw_number_at(e->arrival.repeat_interval, x + 275, y + 378);
    draw_label_at(kTotalGroup, kTotalIndex, x + 400, y + 378);
    draw_number_at(scenario.edited_troop_total, x + 480, y + 378);
}

void draw_event_page(int32_t x, int32_t y, int32_t w, int32_t) {
    draw_scenario_panel_frame(PANEL_SCN_EVENT_RECORD, x, y, w);
    if (const ScenarioEvent* e = record()) draw_event_goal_summary(*e, x, y);
}

// Handles the two special ids first, then looks the id up among the goal entries; an id found in
// neither group is drawn as a plain caption. Entries that do not apply are marked disabled and
// left undrawn.
void draw_goal_control(int32_t id) {
    const ScenarioEvent* e = record();
    CurrentButton& b = current_button;
    // Exactly 1 selects text 105; another value, or a missing record, selects 104. on_goal_control
    // toggles with the same test, so caption and value stay in step.
    if (id == REC_CTRL_ALL_ANY)
        return draw_scenario_box(text_of(e && e->event.all_required == 1 ? 105 : 104));
    // This button serves whichever goal is selected, not a goal of its own, so it is hidden when
    // that goal has no option to step through.
    if (id == REC_CTRL_OPTION) {
        const GoalEntrySpec* spec = find_goal_entry(scenario.edited_goal);
        const bool has = e && spec && spec->option != GOAL_OPTION_NONE;
        b.disabled = has ? 0 : 1;
        if (has)
            draw_scenario_box(text_of(goal_option_label(
                spec->option, e->event.goals[size_t(scenario.edited_goal)].option)));
        return;
    }
    const GoalEntrySpec* spec = find_goal_control(id);
    if (!e || !spec) return draw_scenario_box(text_of(id));
    // on_goal_control repeats this test before selecting the entry; change both together, or a
    // hidden entry could be selected.
    if (spec->entry == GOAL_SURVIVE && !survive_entry_shown(*e)) {
        b.disabled = 1;
        return;
    }
    // Written on the shown path too, so an entry hidden in an earlier draw comes back once its
    // condition holds.
    b.disabled = 0;
    const GoalEntry& g = e->event.goals[size_t(spec->entry)];
    const bool goods = spec->option == GOAL_OPTION_GOODS;
    std::string caption = text_of(goods ? kGoodsGoalLabel : id);
    if (spec->maximum && spec->option != GOAL_OPTION_NONE)
        caption += " (" + text_of(goal_option_label(spec->option, g.option)) + ")";
    // Selected and enabled are separate states: the highlight follows edited_goal, while the last
    // argument reflects whether the goal counts, so a disabled goal can still be the selected one.
    draw_scenario_box(caption, scenario.edited_goal == spec->entry, !g.enabled);
    // A maximum of 0 marks a goal that takes no number; on_goal_control opens no number entry for
    // it either.
    if (spec->maximum) draw_scenario_number_right(std::to_string(g.value));
}

void draw_goal_page(int32_t x, int32_t y, int32_t w, int32_t) {
    draw_scenario_panel_frame(PANEL_SCN_GOALS, x, y, w);
    const GoalEntrySpec* spec = find_goal_entry(scenario.edited_goal);
    // Same condition as the option button in draw_goal_control, so the label and the button appear
    // and vanish together.
    if (spec && spec->option != GOAL_OPTION_NONE)
        draw_label_at(kScenarioLabels, goal_entry_label(spec->entry), x + 30, y + 463, FONT_NORMAL);
}

void draw_kind_control(int32_t id) {
    const ScenarioEvent* e = record();
    if (!e) return;
    CurrentButton& b = current_button;
    // The spinners exist for repeating kinds alone. Their "-" and "+" come from
    // draw_record_control, which draws these ids for the troop page as well.
    if (id == REC_CTRL_REPEAT_LESS || id == REC_CTRL_REPEAT_MORE || id == REC_CTRL_COUNT_LESS ||
        id == REC_CTRL_COUNT_MORE) {
        b.disabled = event_kind_repeats(e->event.kind) ? 0 : 1;
        if (!b.disabled) draw_record_control(id);
        return;
    }
    for (const auto& [note, kind] : kNoteKinds)
        if (id == note) {
            // With kind 26 chosen, note 39 is enabled and drawn while 40 and 38 are disabled, so
            // the three overlapping controls do not paint over one another.
            b.disabled = e->event.kind == kind ? 0 : 1;
            if (!b.disabled) draw_scenario_box(text_of(40));
            return;
        }
    const EventKindSpec* spec = find_kind_control(id);
    if (!spec) return draw_scenario_box(text_of(id));
    const bool chosen = e->event.kind == spec->kind;
    // These two kinds share the words of text 146 and are told apart by the picture drawn after
    // them, so they cannot use the plain caption path.
    if (id != 146 && id != 148) {
        draw_scenario_box(text_of(id), chosen);
    } else {
        draw_scenario_box("", chosen);
        const PanelCanvas c;
        const std::string name = text_of(146) + " - ";
        text_resources.draw_text(name.c_str(), b.x + c.dx + 8, b.y + c.dy + 6, 0,
                                 chosen || b.lit ? kScnLit : kScnCaption, FONT_SMALL, 0, 0);
        // The picture starts where the name ends, measured in the font used to draw it; a change
        // of font has to be made in both calls.
        sprite_bank.draw_image(kGoodsPictures, id == 146 ? kBanditsFrame : kArchersFrame,
                               b.x + c.dx + 8 + text_resources.text_width(name.c_str(), FONT_SMALL),
                               b.y + c.dy + 2);
    }
    if (!chosen) return;
    // The record has a single amount whose meaning depends on the kind, so it is shown beside the
    // chosen kind and nowhere else. Control 178 shows it as a percentage.
    if (spec->max_amount)
        draw_scenario_number_right(std::to_string(e->amount) + (id == 178 ? "%" : ""));
    // The delayed number entry is counted down here, from the chosen kind's own drawing, so it
    // advances while this page is being drawn and stands still otherwise.
    step_kind_amount_entry();
}

void draw_kind_page(int32_t x, int32_t y, int32_t w, int32_t) {
    draw_scenario_panel_frame(PANEL_SCN_EVENT_KIND, x, y, w);
    const ScenarioEvent* e = record();
    if (!e || !event_kind_repeats(e->event.kind)) return;
    draw_label_at(kScenarioLabels, kRepeatMonthsLabel, x + 390, y + 461);
    draw_label_at(kScenarioLabels, kRepeatCountLabel, x + 390, y + 496);
    draw_number_at(e->event.repeat_months, x + 620, y + 461);
    const PanelCanvas c;
    const int32_t count = e->event.repeat_count;
    // The top of the count's range stands for repeating without end and is shown as a dash instead
    // of a number.
    const std::string shown = count == kEndlessRepeats ? "-" : std::to_string(count);
    text_resources.draw_text(shown.c_str(), x + c.dx + 620, y + c.dy + 496, 0, kScnLit, FONT_SMALL,
                             0, 0);
}

// ---- Control tables ---------------------------------------------------------------------

constexpr Control rec_button(int32_t x, int32_t y, int32_t w, int32_t h, ControlAction action,
                             int32_t id, ControlDraw draw, int32_t kind = CONTROL_BUTTON) {
    return control_record(kind, x, y, w, h, action, id, draw, 0, DRAW_KIND_PLAIN);
}

// Four controls above the slots, 24 slots, four controls below and the end marker use 33 of the 35
// records; the other two stay zeroed behind the marker. Raise the size if more than two controls
// are added.
std::array<Control, kTroopSlots + 11> troop_records = [] {
    std::array<Control, kTroopSlots + 11> r{};
    size_t n = 0;
    r[n++] = rec_button(30, 78, 60, 27, on_record_control, REC_CTRL_YEAR, draw_record_control);
    r[n++] = rec_button(100, 78, 120, 27, on_record_control, REC_CTRL_MONTH, draw_record_control);
    r[n++] = rec_button(300, 78, 180, 27, on_record_control, REC_CTRL_SIDE_EUROPEAN,
                        draw_record_control);
    r[n++] =
        rec_button(490, 78, 180, 27, on_record_control, REC_CTRL_SIDE_ARABIAN, draw_record_control);
    // The slot number is the control's id, which both the handler and the draw routine receive.
    // Slot 7 falls in column 2 of row 1, at x = 20 + 2 * 133 = 286 and y = 114 + 51 = 165.
    for (int32_t s = 0; s < kTroopSlots; ++s)
        r[n++] = rec_button(20 + s % kSlotsPerRow * 133, 114 + s / kSlotsPerRow * 51, 126, 47,
                            on_record_troop_slot, s, draw_troop_slot);
    r[n++] = rec_button(230, 372, 36, 27, on_record_control, REC_CTRL_REPEAT_LESS,
                        draw_record_control, CONTROL_REPEAT_BUTTON);
    r[n++] = rec_button(310, 372, 36, 27, on_record_control, REC_CTRL_REPEAT_MORE,
                        draw_record_control, CONTROL_REPEAT_BUTTON);
    r[n++] = rec_button(390, 404, 140, 30, on_record_control, REC_CTRL_DELETE, draw_record_control);
    r[n++] = rec_button(545, 404, 140, 30, on_record_control, REC_CTRL_DONE, draw_record_control);
    r[n++] = control_end();
    return r;
}();

// Year, month, delete and done use the same ids and handler as on the troop page, so a change to
// those cases in on_record_control affects both pages.
std::array<Control, 7> event_records = {
    rec_button(30, 78, 60, 27, on_record_control, REC_CTRL_YEAR, draw_record_control),
    rec_button(100, 78, 120, 27, on_record_control, REC_CTRL_MONTH, draw_record_control),
    rec_button(30, 118, 260, 30, on_record_control, REC_CTRL_CONDITIONS, draw_record_control),
    rec_button(310, 118, 260, 30, on_record_control, REC_CTRL_KIND, draw_record_control),
    rec_button(140, 425, 140, 30, on_record_control, REC_CTRL_DELETE, draw_record_control),
    rec_button(320, 425, 140, 30, on_record_control, REC_CTRL_DONE, draw_record_control),
    control_end(),
};

// Two columns of goal entries; each takes the other button too (its id + 5000).
std::array<Control, 2 * kGoalControls + 5> goal_records = [] {
    // Two records for each goal entry, four buttons and the end marker fill this array exactly, so
    // another button needs a larger size.
    std::array<Control, 2 * kGoalControls + 5> r{};
    size_t n = 0;
    for (int32_t i = 0; i < kGoalControls; ++i) {
        // Eleven entries to a column: entry 12 lands in the second column's second row, at x = 20
        // + 340 = 360 and y = 78 + 29 = 107.
        const int32_t x = 20 + i / 11 * 340, y = 78 + i % 11 * 29,
                      id = GOAL_ENTRY_SPECS[size_t(i)].control;
        r[n++] = rec_button(x, y, 320, 26, on_goal_control, id, draw_goal_control);
        // Covers the same rectangle but has no draw routine, since the record before it already
        // paints the entry.
        r[n++] = rec_button(x, y, 320, 26, on_goal_control, id + REC_GOAL_OTHER_CLICK, nullptr,
                            CONTROL_RIGHT_BUTTON);
    }
    r[n++] = rec_button(20, 400, 260, 27, on_goal_control, REC_CTRL_ALL_ANY, draw_goal_control);
    r[n++] = rec_button(300, 400, 140, 27, on_goal_control, REC_CTRL_DELETE, draw_goal_control);
    r[n++] = rec_button(20, 431, 320, 27, on_goal_control, REC_CTRL_OPTION, draw_goal_control);
    r[n++] = rec_button(540, 495, 140, 30, on_goal_control, REC_CTRL_DONE, draw_goal_control);
    r[n] = control_end();
    return r;
}();

// The offered kinds, three notes, four spinners, Done and the end marker fill the array exactly.
std::array<Control, kOfferedKinds + 9> kind_records = [] {
    std::array<Control, kOfferedKinds + 9> r{};
    size_t n = 0;
    // Ten kinds to a column: kind number 13 goes to x = 20 + 370 = 390 and y = 78 + 3 * 37 = 189.
    for (int32_t i = 0; i < kOfferedKinds; ++i)
        r[n++] = rec_button(20 + i / 10 * 370, 78 + i % 10 * 37, 350, 30, on_kind_control,
                            EVENT_KIND_SPECS[size_t(i)].control, draw_kind_control);
    for (const auto& [note, kind] : kNoteKinds)
        r[n++] = rec_button(20, 455, 350, 27, on_kind_control, note, draw_kind_control);
    r[n++] = rec_button(560, 456, 36, 27, on_kind_control, REC_CTRL_REPEAT_LESS, draw_kind_control,
                        CONTROL_REPEAT_BUTTON);
    r[n++] = rec_button(680, 456, 36, 27, on_kind_control, REC_CTRL_REPEAT_MORE, draw_kind_control,
                        CONTROL_REPEAT_BUTTON);
    r[n++] = rec_button(560, 491, 36, 27, on_kind_control, REC_CTRL_COUNT_LESS, draw_kind_control,
                        CONTROL_REPEAT_BUTTON);
    r[n++] = rec_button(680, 491, 36, 27, on_kind_control, REC_CTRL_COUNT_MORE, draw_kind_control,
                        CONTROL_REPEAT_BUTTON);
    r[n++] = rec_button(20, 495, 140, 30, on_kind_control, REC_CTRL_DONE, draw_kind_control);
    r[n] = control_end();
    return r;
}();

ControlList troop_list, event_list, goal_list, kind_list;

void goal_number_changed(int32_t) {
    // Stamped when the number entry closes: a click of the other button that closed it must not
    // also disable the goal.
    scenario.goal_click_time = interface_now();
}

}  // namespace

// Serves both the troop page and the event page. Should the record be gone by the time of a click,
// the pages close instead of acting on nothing.
void on_record_control(int32_t id) {
    Scenario& s = scenario;
    ScenarioEvent* e = record();
    if (!e) return end_record_page();
    switch (id) {
        case REC_CTRL_YEAR:
            edit_boxes.begin_edit(kRecordYearField);
            return edit_boxes.caret_to_end();
        case REC_CTRL_MONTH:
            // Month 11 steps round to 0, and the year is left alone.
            e->month = (e->month + 1) % 12;
            return;
        case REC_CTRL_SIDE_EUROPEAN:
        case REC_CTRL_SIDE_ARABIAN:
            e->arrival.side = id == REC_CTRL_SIDE_ARABIAN ? 1 : 0;
            return;
        case REC_CTRL_REPEAT_LESS:
        case REC_CTRL_REPEAT_MORE:
            return step_value(e->arrival.repeat_interval, id == REC_CTRL_REPEAT_MORE ? 1 : -1, 0,
                              kMaxArrivalRepeat);
        case REC_CTRL_CONDITIONS:
            // The goal page opens with the first entry selected, so a selection made for another
            // event is not carried over.
            s.edited_goal = 0;
            return open_scenario_page(PANEL_SCN_GOALS);
        case REC_CTRL_KIND:
            // Clears a countdown left by an earlier visit that closed before it ran out; otherwise
            // the number entry could open unasked when the page is drawn.
            s.amount_entry_delay = 0;
            return open_scenario_page(PANEL_SCN_EVENT_KIND);
        case REC_CTRL_DELETE:
            s.delete_edited_record();
            return end_record_page();
        case REC_CTRL_DONE:
            // The field is read and the record finished before end_record_page moves editing
            // elsewhere; keep that order.
            s.finish_edited_record(read_typed_year(edit_boxes.field_text(kRecordYearField)));
            return end_record_page();
        default:
            return;
    }
}

void on_record_troop_slot(int32_t slot) {
    ScenarioEvent* e = record();
    // The slot indexes the record's counts and the label table, so an id out of range is turned
    // away here.
    if (!e || slot < 0 || slot >= kTroopSlots) return;
    scenario.edited_troop_total = scenario.sum_event_troops(scenario.edited_index);
    int32_t& count = e->arrival.troops[size_t(slot)];
    // The slider gets the address of the count inside the record and changes it in place, so the
    // record must stay where it is while the entry is open.
    setup_dropdown_slider(0, troop_slot_limit(*e, slot), count, &count, nullptr);
    open_scenario_number_entry(SLOT_LABELS[size_t(slot)], -kSlotEntryLeft, kEntryBelow);
}

void on_goal_control(int32_t id) {
    Scenario& s = scenario;
    ScenarioEvent* e = record();
    if (!e) return end_record_page();
    switch (id) {
        case REC_CTRL_ALL_ANY:
            e->event.all_required = e->event.all_required == 1 ? 0 : 1;
            return;
        case REC_CTRL_DELETE:
            // Acts on the selected goal, whereas a click of the other button disables the goal
            // under the pointer.
            return s.disable_goal(s.edited_goal);
        case REC_CTRL_OPTION:
            return s.step_goal_option();
        case REC_CTRL_DONE:
            s.leave_goal_page();
            return open_scenario_page(PANEL_SCN_EVENT_RECORD);
        default:
            break;
    }
    // Ids from this offset upwards are clicks of the other button; taking the offset off gives
    // back the entry's own control id.
    if (id >= REC_GOAL_OTHER_CLICK) {
        const GoalEntrySpec* spec = find_goal_control(id - REC_GOAL_OTHER_CLICK);
        if (!spec || panel_manager_layer1.open_id == PANEL_DROPDOWN) return;
        // A stamp of 0 means no number entry has closed since the last accepted click. With a
        // stamp of 5000, a click at 5900 is dropped and one at 6001 disables the goal.
        if (s.goal_click_time != 0 && interface_now() - s.goal_click_time <= kOtherClickGuardMs)
            return;
        s.goal_click_time = 0;
        return s.disable_goal(spec->entry);
    }
    const GoalEntrySpec* spec = find_goal_control(id);
    if (!spec) return;
    if (spec->entry == GOAL_SURVIVE && !survive_entry_shown(*e)) return;
    // Selection comes before the test for a number, so goals without one can still be selected and
    // have their option stepped.
    s.select_goal(spec->entry);
    if (!spec->maximum) return;
    setup_dropdown_slider16(spec->minimum, spec->maximum,
                            &e->event.goals[size_t(spec->entry)].value, goal_number_changed);
    open_scenario_number_entry(id, kGoalEntryRight, kGoalEntryBelow);
}

void on_kind_control(int32_t id) {
    Scenario& s = scenario;
    ScenarioEvent* e = record();
    if (!e) return end_record_page();
    switch (id) {
        // Returns to the event page without saving anything, as the choices made here are already
        // in the record.
        case REC_CTRL_DONE:
            return open_scenario_page(PANEL_SCN_EVENT_RECORD);
        case REC_CTRL_REPEAT_LESS:
        case REC_CTRL_REPEAT_MORE:
            // Checked here as well as in the drawing, so a kind that does not repeat keeps its
            // repeat values whatever click arrives.
            if (event_kind_repeats(e->event.kind))
                step_value(e->event.repeat_months, id == REC_CTRL_REPEAT_MORE ? 1 : -1, 0,
                           kMaxRepeatMonths);
            return;
        case REC_CTRL_COUNT_LESS:
        case REC_CTRL_COUNT_MORE:
            // The count runs from 1 and its top value means endless, so one step up from the
            // largest finite count makes the event repeat for ever.
            if (event_kind_repeats(e->event.kind))
                step_value(e->event.repeat_count, id == REC_CTRL_COUNT_MORE ? 1 : -1, 1,
                           kEndlessRepeats);
            return;
        default:
            break;
    }
    const EventKindSpec* spec = find_kind_control(id);
    if (!spec) return;
    s.choose_event_kind(spec->kind);
    if (!spec->max_amount) return;
    // The slider's range starts at 1, so an amount of 0 is raised to lie inside it.
    if (e->amount == 0) e->amount = 1;
    setup_dropdown_slider(1, spec->max_amount, e->amount, &e->amount, nullptr);
    label_scenario_number_entry(id);
    // The entry opens two frames later, once the page has drawn the kind as chosen.
    s.amount_entry_delay = 2;
    // The place is saved at the click, so the later opening does not depend on which control
    // current_button describes by then.
    s.amount_entry_x = current_button.x + kGoalEntryRight;
    s.amount_entry_y = current_button.y + kGoalEntryBelow;
}

// Set to 2 by a click, the delay falls to 1 on one call and to 0 on the next, which opens the
// entry. From then on the first test returns, so one click opens it once.
void step_kind_amount_entry() {
    Scenario& s = scenario;
    if (s.amount_entry_delay <= 0) return;
    if (--s.amount_entry_delay == 0) open_dropdown_slider_at(s.amount_entry_x, s.amount_entry_y);
}

// Run this before any of the four pages is opened. Each list is filled from its array before being
// attached; arrays and lists are file-scope objects, so they last as long as the panels that use
// them.
void register_scenario_record_pages() {
    troop_list.init(troop_records);
    event_list.init(event_records);
    goal_list.init(goal_records);
    kind_list.init(kind_records);
    PanelDescriptor::attach(PANEL_SCN_TROOP_RECORD, draw_troop_page, troop_list);
    PanelDescriptor::attach(PANEL_SCN_EVENT_RECORD, draw_event_page, event_list);
    PanelDescriptor::attach(PANEL_SCN_GOALS, draw_goal_page, goal_list);
    PanelDescriptor::attach(PANEL_SCN_EVENT_KIND, draw_kind_page, kind_list);
}
