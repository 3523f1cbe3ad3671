/*
 * Runs tables of on-screen controls: it finds what lies under the mouse, fires its action and
 * draws the records. ControlList::init links the records and counts group members, ViewControlSet
 * picks the list for a view, and walks then pass records to handle_input, draw_control or
 * reset_state. current_button carries the state of the control in hand to its callbacks and brings
 * their changes back, so it is valid for one control at a time. Input depends on drawing as well,
 * since a draw callback can change whether its control is disabled.
 */
#include "ui/controls.h"

#include <algorithm>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "platform/clock.h"
#include "ui/picture_buttons.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

CurrentButton current_button;
ViewControlSet view_control_set;
InterfaceClock interface_clock = platform::clock_ms;

namespace {

// A drag stores a distance of zero or more in grab, so a value far below zero can mean that
// nothing is held; the tests read grab > kGrabIdle.
constexpr int32_t kGrabIdle = -1000;
constexpr int32_t kRepeatStepMs = 40;
constexpr int32_t kMaxRepeatCount = 99;
constexpr int32_t kViewHoldTime = 1000;
constexpr int32_t kSlideTravel = 376;
constexpr int32_t kSlideEffect = 103;
constexpr int32_t kHoverEffect = 136;

// Marks the hold counts at which a held repeat button fires again. With steps of 40 ms the first
// repeat comes at count 10, some 400 ms after the press, then the gaps shrink from 10 counts to 2.
// The count stops at 99, which is marked, so from there it fires at each step.
constexpr std::array<bool, 100> make_repeat_schedule() {
    std::array<bool, 100> s{};
    for (int32_t n : {10, 20, 25, 30, 35, 40, 44, 48, 52, 56, 60, 63, 66, 69, 72, 75, 78})
        s[size_t(n)] = true;
    for (int32_t n = 80; n <= 98; n += 2)
        s[size_t(n)] = true;
    s[99] = true;
    return s;
}

// The unsigned subtraction gives the right elapsed time even when the clock has wrapped past its
// largest value since the stamp.
uint32_t since(int32_t stamp) {
    return interface_now() - uint32_t(stamp);
}

bool is_scroll_bar(int32_t kind) {
    return kind == CONTROL_HSCROLL || kind == CONTROL_VSCROLL;
}

// Scroll-bar geometry along its track.
struct TrackGeometry {
    int32_t length;  // L
    int32_t range;   // R
    int32_t thumb;   // T
    int32_t offset;  // O
};

// A scroll bar keeps its range in first_time and last_time, its position in count and its least
// thumb length in picture. For a track of 200, a range of 0 to 9 and a least thumb of 10, the
// thumb is 200 / 10 = 20, the room 180, and count 3 puts it at 3 * 180 / 9 = 60. An empty range
// fills the track with the thumb.
TrackGeometry track_geometry(const Control& c) {
    TrackGeometry g{};
    g.length = c.kind() == CONTROL_HSCROLL ? c.width : c.height;
    g.range = c.last_time - c.first_time;
    g.thumb = g.range <= 0 ? g.length : std::max(g.length / (g.range + 1), c.picture);
    // A least thumb as long as the track leaves no room to move in: the thumb stays at the top.
    const int32_t room = g.length - g.thumb;
    g.offset = g.range <= 0 || room <= 0 ? 0 : (c.count - c.first_time) * room / g.range;
    return g;
}

}  // namespace

const std::array<bool, 100> repeat_schedule = make_repeat_schedule();

// Called during an action, this makes fire return 0, so the input walk goes on to later records
// instead of stopping at this control. handle_input sets the flag again for the next control.
void clear_control_flag(int32_t) {
    current_button.taken = 0;
}
void request_quit(int32_t) {
    display.quit_request = 1;
}

// ---- One record --------------------------------------------------------------------------

void Control::clamp_range() {
    // The range is put in order first, because std::clamp requires its lower bound not to exceed
    // the upper one.
    if (last_time < first_time) last_time = first_time;
    count = std::clamp(count, first_time, last_time);
}

// The action works on current_button, and what it leaves there is copied back: it may change the
// repeat delay, release the button by clearing pressed, or clear taken to let the walk go on.
// keep_count is true for repeats, which must not restart the schedule.
int32_t Control::fire(bool keep_count) {
    const int32_t now = int32_t(interface_now());
    // For a button the two stamps have separate uses: first_time paces the repeats and last_time
    // decides how long it stays pressed.
    first_time = last_time = now;
    pressed = 1;
    current_button.pressed = 1;
    current_button.repeat_delay = kRepeatStepMs;
    if (action) action(argument);
    repeat_delay = current_button.repeat_delay;
    if (!keep_count) count = 0;
    pressed = int16_t(current_button.pressed != 0);
    return current_button.taken;
}

void Control::fill_range() {
    if (!is_scroll_bar(kind())) return;
    if (scroll_action) scroll_action(argument, SCROLL_FILL_RANGE, &first_time, &last_time, &count);
    grab = kGrabIdle;
    clamp_range();
}

int32_t Control::scroll_input() {
    auto call = [&](int32_t code, int32_t* value) {
        if (scroll_action) scroll_action(argument, code, &first_time, &last_time, value);
    };
    // Until a newly shown list has been drawn, its ranges may be out of date, so the bar only asks
    // for them and ignores the mouse.
    if (list->refresh) {
        fill_range();
        return 0;
    }
    clamp_range();
    call(SCROLL_FRAME, &count);
    if (mouse.wheel == WHEEL_TOWARD_USER) call(SCROLL_WHEEL_TOWARD, &count);
    if (mouse.wheel == WHEEL_AWAY) call(SCROLL_WHEEL_AWAY, &count);
    // The callbacks above can change both range and count, so they are brought into line again
    // before the geometry divides by the range.
    clamp_range();
    if (!mouse.left_pressed && !mouse.left_down) {
        grab = kGrabIdle;
        return 0;
    }
    const TrackGeometry g = track_geometry(*this);
    const bool horizontal = kind() == CONTROL_HSCROLL;
    const int32_t m = horizontal ? mouse.x : mouse.y;
    const int32_t origin = horizontal ? list->origin_x + x : list->origin_y + y;
    const bool inside = mouse.is_inside(list->origin_x + x, list->origin_y + y, width, height);
    if (inside) hovered = 1;
    const int32_t room = g.length - g.thumb;
    if (mouse.left_pressed && inside) {
        if (m >= origin + g.offset && m < origin + g.offset + g.thumb) {
            // Remembers where on the thumb it was taken. With the thumb at 60 and the pointer at
            // 65, grab is 5, and the thumb does not jump to the pointer when the drag starts.
            grab = m - origin - g.offset;
            call(SCROLL_DRAGGED, &count);
        } else if (room > 0) {
            // A click beside the thumb moves by about one thumb length in units of the range, at
            // least 1: a range of 9, a thumb of 20 and a room of 180 give 1. The callback may
            // replace the step before it is used.
            int32_t step = std::max(1, g.range * g.thumb / room);
            call(SCROLL_STEP_SIZE, &step);
            count = m < origin + g.offset ? std::max(count - step, first_time)
                                          : std::min(count + step, last_time);
            call(SCROLL_STEPPED, &count);
        }
    } else if (mouse.left_down && grab > kGrabIdle && g.range > 0 && room > 0) {
        // Inverts the offset formula, adding half a unit of travel to round to the nearest value.
        // With a range of 9 and a room of 180, a thumb at 65 gives (65 + 10) * 9 / 180 = 3, and at
        // 70 it gives 4. The pointer may leave the bar, as only grab and the held button are
        // tested.
        count = first_time + (m - origin - grab + (room / g.range) / 2) * g.range / room;
        clamp_range();
        call(SCROLL_DRAGGED, &count);
    }
    return 0;
}

int32_t Control::handle_input() {
    if (hidden || disabled) return 0;
    hovered = 0;
    const int32_t k = kind();
    // Routines are run by the walk itself, with no test of the mouse, and never stop it.
    if (k == CONTROL_ROUTINE || (k == CONTROL_SCROLL_ROUTINE && key_scroller.active)) {
        if (action) action(argument);
        return 0;
    }
    // Done before the mouse test, so a button lets go after the list's hold time even when the
    // pointer has moved away.
    if (pressed && since(last_time) > uint32_t(list->hold_time)) pressed = 0;
    if (is_scroll_bar(k)) return scroll_input();

    current_button.taken = 1;
    const int32_t sx = list->origin_x + x, sy = list->origin_y + y;
    if (!mouse.is_inside(sx, sy, width, height)) return 0;
    view_control_set.mouse_on_control = 1;
    current_button.x = sx;
    current_button.y = sy;
    current_button.pressed = pressed;
    if (draw_kind == DRAW_KIND_PICTURE && (picture & PICTURE_PIXEL_TEST)) {
        current_button.picture = picture & ~PICTURE_PIXEL_TEST;
        current_button.lit = pressed || hovered;
        // For a picture button grab holds the hit value between frames: it is lent to the test
        // through current_button.hit here and stored again after drawing.
        current_button.hit = grab;
        if (!picture_button_hit_test()) return 0;
        grab = current_button.hit;
    }
    if (has_help_word() && !panel_manager.mouse_over) list->help_control = this;
    // A control sounds when the pointer reaches it, not while it rests there, and sound_played
    // limits a walk to one sound. Values 2 to 7 of hover_sound play effects 129 to 134.
    if (this != list->sound_control && !list->sound_played) {
        if (hover_sound == 1) fx_manager.play_fx(kHoverEffect);
        if (hover_sound >= 2 && hover_sound <= 7) fx_manager.play_fx(127 + hover_sound);
        if (hover_sound >= 1 && hover_sound <= 7) list->sound_played = 1;
        list->sound_control = this;
    }
    hovered = 1;

    if (k == CONTROL_RIGHT_BUTTON) return mouse.right_pressed ? fire(false) : 0;
    if (mouse.left_pressed && k != CONTROL_RELEASE_BUTTON) return fire(false);
    if (k == CONTROL_REPEAT_BUTTON && mouse.left_down) {
        // Renewing last_time keeps the button pressed while it is held; first_time moves only when
        // a step is counted, so a call adds one count at most, however long the frame took.
        last_time = int32_t(interface_now());
        pressed = 1;
        const int32_t step = repeat_delay > 0 ? repeat_delay : kRepeatStepMs;
        if (since(first_time) >= uint32_t(step)) {
            count = std::min(count + 1, kMaxRepeatCount);
            first_time = int32_t(interface_now());
            if (repeat_schedule[size_t(count)]) fire(true);
        }
        return current_button.taken;
    }
    if (k == CONTROL_RELEASE_BUTTON && mouse.left_released) {
        fire(false);
        return 0;
    }
    if (draw_kind == DRAW_KIND_WHEEL && mouse.wheel != WHEEL_STILL && mouse.wheel != 0) {
        const int32_t direction = mouse.wheel == WHEEL_TOWARD_USER ? 2 : 1;
        // One wheel movement runs the action 10 times, or 100 with the middle button held, passing
        // the direction in place of the control's own argument.
        const int32_t steps = mouse.middle_down ? 100 : 10;
        for (int32_t i = 0; i < steps && action; ++i)
            action(direction);
        return current_button.taken;
    }
    return 0;
}

void Control::draw_control() {
    if (hidden) return;
    if (draw_kind == DRAW_KIND_PICTURE) picture_button_size(picture, width, height);
    const int32_t offset = list->slide_offset;
    current_button.x = list->origin_x - offset + x;
    current_button.y = list->origin_y + y;
    current_button.width = width;
    current_button.height = height;
    current_button.picture = picture & ~PICTURE_PIXEL_TEST;
    current_button.lit = (pressed || hovered) && !screen_manager.no_highlights;
    current_button.tint = 0;
    current_button.disabled = disabled;
    if (offset != 0) {
        const BottomPanelSlide& s = view_control_set.slide;
        // A sliding control is left out as soon as part of it would cross the clip edges.
        if (x - offset < s.clip_left || x - offset + width > s.clip_right) return;
        // The offset jumps from one side to the other at 50 percent, and this gap hides the jump.
        // The tint climbs to 32 at 45 percent and falls from 32 again after 55, so it meets the
        // gap at its peak on both sides.
        if (s.percent >= 46 && s.percent <= 54) return;
        current_button.tint = s.percent < 50 ? s.percent * 32 / 45 : (100 - s.percent) * 32 / 45;
    }
    const int32_t lit_before = current_button.lit;
    switch (draw_kind) {
        case DRAW_KIND_SCROLL_BAR: {
            if (list->refresh && scroll_action)
                scroll_action(argument, SCROLL_FILL_RANGE, &first_time, &last_time, &count);
            clamp_range();
            const TrackGeometry g = track_geometry(*this);
            if (scroll_draw) scroll_draw(argument, g.offset, count, g.thumb, grab > kGrabIdle);
            break;
        }
        case DRAW_KIND_PLAIN:
            if (draw) draw(argument);
            break;
        case DRAW_KIND_PICTURE:
            if (draw) draw(argument);
            grab = current_button.hit;
            break;
        default:
            break;
    }
    if (this == list->help_control && current_button.lit != lit_before) list->hover_phase = 0;
    // The draw callback may have switched the control on or off, and the next input walk goes by
    // this value.
    disabled = current_button.disabled;
}

void Control::reset_state() {
    hovered = pressed = 0;
    first_time = last_time = count = 0;
    // Other kinds keep grab, which for a picture button is its hit value and not a drag.
    if (is_scroll_bar(kind())) grab = kGrabIdle;
}

// ---- The list ----------------------------------------------------------------------------

void ControlList::init(std::span<Control> records) {
    // Meant for a table whose records are still as written: it turns a layout id in y into
    // layout_id and adds flags to kind words. After apply_layout has overwritten x and y, a second
    // run would lose the ids. The span is kept, so the records must outlive the list.
    table = records;
    origin_x = origin_y = 0;
    hold_time = kViewHoldTime;
    refresh = 0;
    hover_phase = 0;
    tip_control = help_control = sound_control = nullptr;
    sound_played = 0;
    const size_t n = table.size();
    size_t end = n;
    for (size_t i = 0; i < n; ++i)
        if (table[i].kind_word == CONTROL_END) {
            end = i;
            break;
        }
    // Members without an action or a drawing take the header's. The header's picture then holds
    // the member count, which the walk uses to jump over them, and the return value is the first
    // index after the group.
    auto count_members = [&](size_t header) {
        Control& h = table[header];
        size_t i = header + 1;
        for (; i < end && (table[i].kind_word & CONTROL_MEMBER); ++i) {
            if (!table[i].action) table[i].action = h.action;
            if (!table[i].draw) table[i].draw = h.draw;
        }
        h.picture = int32_t(i - header - 1);
        return i;
    };
    for (size_t i = 0; i < end; ++i) {
        Control& c = table[i];
        c.list = this;
        c.layout_id = int16_t(c.x == CONTROL_LAYOUT_PLACED ? c.y : -1);
        c.disabled = 0;
        if (c.kind_word == CONTROL_PANEL_GROUP) {
            size_t j = i + 1;
            while (j < end && table[j].kind_word != CONTROL_PANEL_GROUP &&
                   table[j].kind_word != CONTROL_STOP)
                ++j;
            // The stop record counts as part of its group. With the group at 4 and its stop at 9,
            // picture becomes 5 and a walk for another panel jumps to 10, past the stop, while the
            // group's own walk runs into it and ends.
            if (j < end && table[j].kind_word == CONTROL_STOP) ++j;
            c.picture = int32_t(j - i - 1);
        } else if (c.kind_word == CONTROL_GROUP) {
            size_t next = count_members(i);
            while (next < end && table[next].kind_word == CONTROL_SUBGROUP_HEADER) {
                c.kind_word |= CONTROL_HAS_SUBGROUPS;
                next = count_members(next);
            }
        } else if (c.kind_word & CONTROL_ALTERNATIVE) {
            // Steps back over the run of alternatives to the record before it, which becomes their
            // head. With alternatives at 4 and 5 both lead to record 3.
            size_t j = i;
            while (j > 0 && (table[j].kind_word & CONTROL_ALTERNATIVE))
                --j;
            if (!(table[j].kind_word & CONTROL_ALTERNATIVE))
                table[j].kind_word |= CONTROL_ALTERNATIVE_HEAD;
        }
    }
    // The end record belongs to the list too, so a walk may stop on it.
    if (end < n) table[end].list = this;
}

bool ControlList::run_record(size_t i, int32_t mode) {
    Control* used = &table[i];
    // The first alternative whose sub_panel is the current one stands in for the head; with no
    // match the head itself is used. Only an input walk can get true back, which ends the walk.
    if (used->kind_word & CONTROL_ALTERNATIVE_HEAD) {
        for (size_t k = i + 1; k < table.size() && (table[k].kind_word & CONTROL_ALTERNATIVE); ++k)
            if (table[k].sub_panel == screen_manager.sub_panel) {
                used = &table[k];
                break;
            }
    }
    if (used->kind_word < 0) return false;
    const bool late = (used->kind_word & CONTROL_LATE) != 0;
    switch (mode) {
        case WALK_INPUT:
            return used->handle_input() != 0;
        case WALK_RESET:
            used->reset_state();
            break;
        case WALK_DRAW:
            if (!late) used->draw_control();
            break;
        case WALK_LATE_DRAW:
            if (late) used->draw_control();
            break;
        default:
            break;
    }
    return false;
}

void ControlList::walk(int32_t mode) {
    walk_records(mode);
    // A refresh starts at 1, becomes kRefreshAtDraw after an input walk and is cleared by the next
    // drawing. A drawing that comes before input leaves it set, so the ranges are asked for again.
    if (mode == WALK_DRAW && refresh == kRefreshAtDraw) refresh = 0;
}

void ControlList::walk_records(int32_t mode) {
    slide_offset = 0;
    const size_t n = table.size();
    const int32_t kind_now = screen_manager.current_kind;
    for (size_t i = 0; i < n;) {
        Control& c = table[i];
        const int32_t w = c.kind_word;
        if (w == CONTROL_END || w == CONTROL_STOP) return;
        if (w == CONTROL_PANEL_GROUP) {
            // The group of another panel is skipped by its stored count. A reset steps into it
            // regardless, so that its controls lose old state too.
            i += c.argument == kind_now || mode == WALK_RESET ? 1 : 1 + size_t(c.picture);
            continue;
        }
        if (w == CONTROL_PANEL_STOP) {
            if (c.argument == kind_now && mode != WALK_RESET) return;
        } else if (w == CONTROL_SLIDE_MARK) {
            if (mode == WALK_INPUT && view_control_set.slide.active) return;
            // Marks work in pairs: the first gives the records after it the slide's offset, the
            // second takes it away. While the panel slides, input ends at the first mark, so
            // moving controls cannot be clicked.
            slide_offset = slide_offset == 0 ? view_control_set.slide.offset : 0;
        } else if (w == CONTROL_POPUP_STOP) {
            // Records after this one are out of reach of a walk while a popup is open.
            if (panel_manager.open_id > 0) return;
        } else if (w == CONTROL_GROUP_WITH_SUBGROUPS) {
            // The first sub-group whose value matches is walked instead of the header's members.
            size_t k = i + 1 + size_t(c.picture);
            size_t chosen = n;
            for (; k < n && table[k].kind_word == CONTROL_SUBGROUP_HEADER;
                 k += 1 + size_t(table[k].picture))
                if (chosen == n && table[k].sub_panel == screen_manager.sub_panel) chosen = k;
            if (chosen != n) {
                for (size_t m = chosen + 1; m <= chosen + size_t(table[chosen].picture); ++m)
                    if (run_record(m, mode)) return;
                // k has passed all the sub-groups by now. If none matched, the walk goes on into
                // the header's own members, and the sub-group headers met later are skipped with
                // theirs.
                i = k;
                continue;
            }
        } else if (w == CONTROL_SUBGROUP_HEADER) {
            i += 1 + size_t(c.picture);
            continue;
        } else if (w == CONTROL_LEAVE_HOOK) {
            // The action is stored to be run later, not called during the walk.
            screen_manager.leave_callback = c.action;
        } else if (w == CONTROL_GROUP || (w & CONTROL_ALTERNATIVE)) {
            // Group headers have no input of their own; alternatives are reached from their head.
        } else if (run_record(i, mode)) {
            return;
        }
        ++i;
    }
}

void ControlList::handle_input() {
    // help_control still holds the last walk's result here. If that walk found none, the sound
    // memory is dropped, so a control can sound again when the pointer comes back to it.
    if (!help_control) sound_control = nullptr;
    help_control = nullptr;
    sound_played = 0;
    view_control_set.mouse_on_control = 0;
    walk(WALK_INPUT);
    // The input walk stops at the control that takes a click and passes over disabled ones (a
    // panel's controls stay disabled from the last panel shown until it is drawn), and the view
    // sets up what its panel shows only as it is drawn: the first drawing gives every scroll bar
    // its range as well.
    if (refresh) refresh = kRefreshAtDraw;
}

void ControlList::apply_layout(int32_t alternative) {
    for (Control& c : table) {
        if (c.kind_word == CONTROL_END) break;
        // A negative id means that the record has a fixed place, which is left alone.
        if (c.layout_id < 0) continue;
        int32_t hidden = 0;
        view_control_set.layout_table.lookup(c.layout_id, c.x, c.y, hidden, alternative);
        c.hidden = int16_t(hidden);
    }
}

void ControlLayoutTable::lookup(int32_t id, int32_t& x, int32_t& y, int32_t& hidden,
                                int32_t) const {
    // An id without a row ends up at 0, 0 and visible.
    x = y = hidden = 0;
    for (const ControlLayoutRow& row : rows)
        if (row.id == id) {
            x = row.x;
            y = row.y;
            return;
        }
}

// ---- The set of view lists and the bottom panel slide -----------------------------------

void ViewControlSet::init(int32_t clip_left, int32_t clip_right) {
    slide = {};
    slide.direction = -1;
    slide.clip_left = clip_left;
    slide.clip_right = clip_right;
}

void ViewControlSet::install(std::span<const ViewListPair> lists, ControlLayoutTable layout) {
    view_lists = lists;
    layout_table = layout;
    // The pairs end at view id -1 or at the end of the span. Lists need their init first, since
    // placing reads the layout ids that init stores.
    for (const ViewListPair& p : view_lists) {
        if (p.view_id == -1) break;
        if (p.list) p.list->apply_layout(0);
    }
    apply_panel_list_layouts();
    size_button_scratch();
}

// A view with no list leaves active_list as it was. For one that has a list, old presses and
// hovers are reset before it is shown, and refresh makes its scroll bars ask for their ranges.
void ViewControlSet::activate_for_view(int32_t view_id) {
    for (const ViewListPair& p : view_lists) {
        if (p.view_id == -1) break;
        if (p.view_id != view_id || !p.list) continue;
        active_list = p.list;
        active_list->walk(WALK_RESET);
        active_list->hover_phase = 0;
        active_list->refresh = 1;
        active_list->apply_layout(0);
        return;
    }
}

void BottomPanelSlide::start(int32_t duration_ms) {
    start_time = interface_now();
    duration = duration_ms;
    active = 1;
    percent = 0;
    // The direction alternates from slide to slide; init leaves -1, so the first one runs with 1.
    direction = direction == -1 ? 1 : -1;
    fx_manager.play_fx(kSlideEffect);
}

void BottomPanelSlide::step() {
    if (!active) return;
    // The slide stays active for one more step after reaching 100, so the panel can be drawn at
    // its resting offset of 0 before input is let through again.
    if (percent >= 100) {
        active = 0;
        return;
    }
    const uint32_t elapsed = interface_now() - start_time;
    percent =
        duration > 0 ? int32_t(std::min<uint32_t>(elapsed * 100 / uint32_t(duration), 100)) : 100;
    percent = std::max(percent, 1);
    distance = percent * kSlideTravel / 100;
    // The old panel moves out during the first half and the new one comes in from the other side.
    // In direction 1, 25 percent gives an offset of 94, and 75 percent gives 282 - 376 = -94,
    // which shrinks to 0 at the end.
    if (direction == -1)
        offset = percent < 50 ? -distance : kSlideTravel - distance;
    else
        offset = percent < 50 ? distance : distance - kSlideTravel;
}

void draw_menu_caption_box(int32_t group, int32_t index, int32_t text_dy, bool greyed) {
    constexpr int32_t kCaption = 0xC2F0EB, kPressed = 0xCCFAFF, kGreyed = 0x7F7F7F;
    // Cleared before the box is drawn, because draw_caption_box picks its shade by lit and a
    // greyed button must not light up under the mouse.
    if (greyed) current_button.lit = 0;
    draw_caption_box(group, index, text_dy,
                     greyed               ? kGreyed
                     : current_button.lit ? kPressed
                                          : kCaption);
}

void draw_caption_box(int32_t group, int32_t index, int32_t text_dy, int32_t colour) {
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    // The corners are the last pixels inside, hence the - 1: a button at 105 with a width of 100
    // ends at 204.
    draw2d.shade_rect(x, y, x + b.width - 1, y + b.height - 1, b.lit ? 8 : 20);
    draw2d.draw_rect(x, y, x + b.width - 1, y + b.height - 1, colour_black);
    text_resources.draw_text_id(group, index, x, y + text_dy, b.width, colour, FONT_SMALL, 0);
}

void draw_shaded_scroll_bar(int32_t, int32_t thumb_offset, int32_t, int32_t thumb_length,
                            int32_t dragging) {
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    draw2d.shade_rect(x, y, x + b.width - 1, y + b.height - 1, 12);
    // The thumb offset is applied downwards, so this drawing suits vertical bars; the thumb is
    // inset by 2 pixels on each side.
    const int32_t top = y + thumb_offset;
    draw2d.shade_rect(x + 2, top, x + b.width - 3, top + thumb_length - 1, dragging ? 8 : 24);
    draw2d.draw_rect(x + 2, top, x + b.width - 3, top + thumb_length - 1, colour_black);
}
