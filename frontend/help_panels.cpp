// Where the help pages are shown: the help popup panels and the full-screen help view, their
// control lists (scroll bar, arrows, the page area that follows links, back and close, the
// editor's buttons), the keys that scroll a page, and the drawing of the panels.
#include <algorithm>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/text_resources.h"
#include "frontend/front_end_menus.h"
#include "frontend/help_file_chooser.h"
#include "frontend/help_viewer.h"
#include "ui/controls.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"

namespace {

// Control ids carried as the argument of each record, so one click handler and one draw routine
// serve them all. The viewer's own controls are negative and the page editor's buttons are
// positive; draw_help_button tests the sign to tell them apart, and on_help_button and
// button_label pass whatever they do not list here to the editor. A new viewer control therefore
// needs a negative id and a case in both switches.
enum : int32_t {
    HELP_SCROLL_UP = -1,
    HELP_SCROLL_DOWN = -2,
    HELP_PAGE_CLICK = -3,
    HELP_BACK = -4,
    HELP_CLOSE = -5,
};

constexpr int32_t kArrowSize = 20, kScrollBarWidth = 20, kLeastThumb = 20;
constexpr int32_t kCaptionColour = 0xC2F0EB, kLitColour = 0xCCFAFF;
constexpr int32_t kEditorKeysPerFrame = 6;

// One list's controls: where its scroll bar, arrows, page area and buttons stand.
struct HelpListPlaces {
    int32_t bar_x, bar_y, bar_h;
    int32_t up_y, down_y;
    int32_t page_x, page_y, page_w, page_h;    // width 0: no page area
    int32_t back_x, back_y, close_x, close_y;  // x -1: none
    int32_t button_w, button_h;
};

constexpr HelpListPlaces kViewPlaces = {695, 95, 385, 70,  485, 90, 70, 600,
                                        435, 90, 513, 630, 513, 80, 20};
// The bar fits between its arrows: the upper one covers 17 to 36, the bar starts at 38 and runs
// 226 rows to 263, and the lower one starts at 265.
constexpr HelpListPlaces kPagePlaces = {669, 38, 226, 17,  265, 10,  10, 664,
                                        281, 15, 293, 569, 293, 120, 27};
constexpr HelpListPlaces kLargePlaces = {733, 38,  322, 17,  361, 10,  10, 728,
                                         377, 115, 389, 533, 389, 120, 27};
constexpr HelpListPlaces kBriefingPlaces = {667, 30, 348, 11, 381, 10,  10, 656,
                                            378, 10, 410, -1, 0,   120, 27};
// A page width of 0 and a back_x of -1 leave out the page area and the Back button, so this list
// has no links to click and no history to walk.
constexpr HelpListPlaces kTextBoxPlaces = {375, 35, 135, 15,  171, 0,   0, 0,
                                           0,   -1, 0,   270, 200, 120, 27};

// The same argument goes to the click handler and to the draw routine, which is how a button's
// label and its action stay matched.
constexpr Control help_button(int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h,
                              int32_t argument) {
    return control_record(kind, x, y, w, h, on_help_button, argument, draw_help_button, 0,
                          DRAW_KIND_PLAIN);
}

// The routine, the scroll bar and its arrows, the page area, back, close; unused places are
// records that every pass skips.
constexpr std::array<Control, 8> viewer_records(const HelpListPlaces& p) {
    // An end record would cut the list short at an unused place, so its kind word is overwritten
    // and the records after it are still reached.
    Control skipped = control_special(CONTROL_END);
    skipped.kind_word = -1;
    const Control kSkipped = skipped;
    // There are eight records whatever is left out, with the end record last; with_editor counts
    // on that to find where to append.
    return {{
        control_routine(on_help_editor_key),
        control_scroll_bar(CONTROL_VSCROLL, p.bar_x, p.bar_y, kScrollBarWidth, p.bar_h,
                           help_scroll_callback, 0, draw_shaded_scroll_bar, kLeastThumb),
        help_button(CONTROL_REPEAT_BUTTON, p.bar_x, p.up_y, kArrowSize, kArrowSize, HELP_SCROLL_UP),
        help_button(CONTROL_REPEAT_BUTTON, p.bar_x, p.down_y, kArrowSize, kArrowSize,
                    HELP_SCROLL_DOWN),
        p.page_w ? control_record(CONTROL_BUTTON, p.page_x, p.page_y, p.page_w, p.page_h,
                                  on_help_button, HELP_PAGE_CLICK, nullptr, 0, DRAW_KIND_NONE)
                 : kSkipped,
        p.back_x >= 0
            ? help_button(CONTROL_BUTTON, p.back_x, p.back_y, p.button_w, p.button_h, HELP_BACK)
            : kSkipped,
        p.close_x >= 0
            ? help_button(CONTROL_BUTTON, p.close_x, p.close_y, p.button_w, p.button_h, HELP_CLOSE)
            : kSkipped,
        control_end(),
    }};
}

// Joins the two lists by dropping the viewer's end record at index 7 and writing a new one after
// the editor's buttons. With 22 buttons the result has 30 records: 0 to 6 from the viewer, 7 to 28
// from the editor, and the end at 29.
template <size_t N>
constexpr std::array<Control, 8 + N> with_editor(const std::array<Control, 8>& viewer,
                                                 const std::array<Control, N>& editor) {
    std::array<Control, 8 + N> all{};
    for (size_t i = 0; i < 7; ++i)
        all[i] = viewer[i];
    for (size_t i = 0; i < N; ++i)
        all[7 + i] = editor[i];
    all[7 + N] = control_end();
    return all;
}

// The page editor's buttons below the page (shown only while the editor is on).
struct EditorButton {
    int32_t argument, x, y, width;
};
// The first row shares y 513 with the view's Back and Close and stands between them. The rows at
// 545 and 570 lie below the page, which ends at 540, on the strip that HelpViewer::frame adds
// while editing.
constexpr std::array<EditorButton, 22> kEditorButtons = {{
    {1, 180, 513, 60},  {2, 250, 513, 60},   {3, 320, 513, 60},  {4, 390, 513, 60},
    {20, 460, 513, 60}, {15, 530, 513, 60},  {5, 90, 545, 60},   {6, 155, 545, 60},
    {7, 220, 545, 60},  {8, 285, 545, 60},   {9, 350, 545, 60},  {10, 415, 545, 60},
    {11, 480, 545, 60}, {12, 545, 545, 60},  {13, 610, 545, 60}, {14, 675, 545, 60},
    {31, 90, 570, 60},  {32, 155, 570, 300}, {33, 460, 570, 60}, {34, 525, 570, 60},
    {35, 590, 570, 60}, {36, 655, 570, 60},
}};
constexpr int32_t kEditorButtonHeight = 20;

constexpr std::array<Control, kEditorButtons.size()> editor_records() {
    std::array<Control, kEditorButtons.size()> records{};
    for (size_t i = 0; i < kEditorButtons.size(); ++i) {
        const EditorButton& b = kEditorButtons[i];
        records[i] =
            help_button(CONTROL_BUTTON, b.x, b.y, b.width, kEditorButtonHeight, b.argument);
    }
    return records;
}

// Only the full-screen view gets the editor's buttons.
auto view_records = with_editor(viewer_records(kViewPlaces), editor_records());
auto page_records = viewer_records(kPagePlaces);
auto large_records = viewer_records(kLargePlaces);
auto briefing_records = viewer_records(kBriefingPlaces);
// The text box takes up to six queued keys a frame.
auto text_box_records = [] {
    auto records = viewer_records(kTextBoxPlaces);
    // Each key routine takes one key, so five extra ones go in front of the viewer's own to make
    // six; the array holds 5 + 8 = 13 records.
    std::array<Control, 8 + kEditorKeysPerFrame - 1> all{};
    for (int32_t i = 0; i < kEditorKeysPerFrame - 1; ++i)
        all[size_t(i)] = control_routine(on_help_editor_key);
    std::copy(records.begin(), records.end(), all.begin() + kEditorKeysPerFrame - 1);
    return all;
}();
// The side panel has no bar or buttons of its own, only the key routine.
std::array<Control, 2> side_records = {control_routine(on_help_editor_key), control_end()};
ControlList help_view_list, page_list, large_list, briefing_list, text_box_list, side_list;
View help_view;

const char* button_label(int32_t argument) {
    switch (argument) {
        case HELP_SCROLL_UP:
            return "^";
        case HELP_SCROLL_DOWN:
            return "v";
        case HELP_BACK:
            return "Back";
        case HELP_CLOSE:
            return "Close";
        default:
            return help_editor_label(argument);
    }
}

void draw_help_page_panel(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The rectangle is set before each draw because the text rectangle, which the drawing clips
    // to, is worked out from it and from the margins of the panel in use.
    help_viewer.set_page_rect(x, y, w, h);
    help_viewer.draw();
}

// The side panel redraws its page only when asked to: its scrolling owner asks each time the
// page moves.
void draw_side_help_panel(int32_t x, int32_t y, int32_t w, int32_t h) {
    HelpViewer& v = help_viewer;
    if (!v.redraw_pending) return;
    v.redraw_pending = 0;
    v.set_page_rect(x, y, w, h);
    v.draw();
}

void enter_help_view() {
    // The layout origin is set on every entry, while refresh_display acts just once for each
    // opening of the viewer, on the flag that show() raises.
    set_front_layout_origin();
    help_viewer.refresh_display();
}

void run_help_view() {
    help_viewer.frame();
}

}  // namespace

void on_help_button(int32_t argument) {
    HelpViewer& v = help_viewer;
    switch (argument) {
        case HELP_SCROLL_UP:
            return v.scroll_by(-kHelpScrollStep);
        case HELP_SCROLL_DOWN:
            return v.scroll_by(kHelpScrollStep);
        case HELP_PAGE_CLICK:
            // While editing, a click goes to the editor, so links on the page are not followed.
            if (v.editor) return help_editor_click();
            // The link under the mouse was found by the last draw, which resets it to -1 first; a
            // click away from links does nothing.
            if (v.hovered_link >= 0) v.show(v.hovered_link);
            return;
        case HELP_BACK:
            // The first page opened pushes -1, as no page came before it. Calling back() on that
            // would close the viewer, so the button does nothing there.
            if (v.history[0] != -1) v.back();
            return;
        case HELP_CLOSE:
            // A negative page number makes show() close the viewer in whichever mode it is open.
            return v.show(-1);
        default:
            return help_editor_command(argument);
    }
}

void on_help_editor_key(int32_t) {
    HelpViewer& v = help_viewer;
    // Tested before any key is popped, so a closed viewer leaves the queue alone.
    if (!v.open) return;
    // The chooser's name entry takes the typing; the page must not take it too.
    if (help_file_chooser_open()) {
        while (edit_boxes.pop_key() >= 0) {
        }
        return;
    }
    if (v.editor) return help_editor_key(edit_boxes.pop_key());
    const int32_t key = edit_boxes.pop_key();
    // Page Up and Page Down move by the full height of the visible text.
    const int32_t page = v.text_h;
    switch (key) {
        case EDIT_KEY_UP:
            return v.scroll_by(-kHelpScrollStep);
        case EDIT_KEY_DOWN:
            return v.scroll_by(kHelpScrollStep);
        case EDIT_KEY_HOME:
            v.scroll = 0;
            return;
        case EDIT_KEY_END:
            // This is 0 when the whole page fits, so End then leaves the page at its top.
            v.scroll = v.max_scroll();
            return;
        case EDIT_KEY_PAGE_UP:
            return v.scroll_by(-page);
        case EDIT_KEY_PAGE_DOWN:
            return v.scroll_by(page);
        default:
            return;
    }
}

// Links the scroll bar to the viewer's scroll, in pixel rows from 0 to max_scroll(). The use of
// the pointers depends on the code: position is an input when the bar was moved, and an output
// when the range or the step size is asked for.
void help_scroll_callback(int32_t, int32_t code, int32_t* min, int32_t* max, int32_t* position) {
    HelpViewer& v = help_viewer;
    const int32_t range = v.max_scroll();
    switch (code) {
        case SCROLL_FILL_RANGE:
        case SCROLL_FRAME:
            *min = 0;
            *max = range;
            *position = v.scroll;
            return;
        case SCROLL_STEPPED:
        case SCROLL_DRAGGED:
            // The range is worked out afresh on each call, so a position from the bar is clamped
            // to the page as it is now laid out.
            v.scroll = std::clamp(*position, 0, range);
            return;
        case SCROLL_WHEEL_AWAY:
            // A wheel notch moves a twentieth of the range, but at least one row: a range of 1000
            // gives 50, while a range of 10 would give 0 and never move without the lower limit.
            v.scroll = std::clamp(v.scroll - std::max(range / 20, 1), 0, range);
            return;
        case SCROLL_WHEEL_TOWARD:
            v.scroll = std::clamp(v.scroll + std::max(range / 20, 1), 0, range);
            return;
        // The step is 20 rows less than the visible text, so 435 rows give 415; the lower limit of
        // 1 covers very small text areas.
        case SCROLL_STEP_SIZE:
            *position = std::max(v.text_h - 20, 1);
            return;
        default:
            return;
    }
}

// Draws the button that current_button describes, and also sets its disabled flag as it goes.
void draw_help_button(int32_t argument) {
    CurrentButton& b = current_button;
    const bool editor_button = argument > 0;
    if (editor_button && !help_editor_button_shown(argument)) {
        // An editor button that is not to be shown is disabled as well as left undrawn, so that
        // its place does not act as an unseen button.
        b.disabled = 1;
        return;
    }
    // Cleared on each draw that shows the button, otherwise one hidden earlier would stay disabled
    // once the editor is turned on.
    b.disabled = 0;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    const bool selected = help_editor_button_selected(argument);
    // The condition groups as (lit or selected), then picks 8 or 20. The far corner is inclusive,
    // hence the - 1.
    draw2d.shade_rect(x, y, x + b.width - 1, y + b.height - 1, b.lit || selected ? 8 : 20);
    draw2d.draw_rect(x, y, x + b.width - 1, y + b.height - 1, colour_black);
    // The 20-row arrows and view buttons get the tiny font, the 27-row panel buttons the small
    // one.
    const int32_t font = b.height < 24 ? FONT_TINY : FONT_SMALL;
    const int32_t dy = (b.height - text_resources.font(font).height) / 2;
    // Four pixels are kept free at each side, so a 60-wide button clips its label at 52.
    text_resources.draw_string_clipped(button_label(argument), x + 4, y + dy, b.width - 8,
                                       b.lit ? kLitColour : kCaptionColour, font);
}

void register_help_views() {
    help_view_list.init(view_records);
    page_list.init(page_records);
    large_list.init(large_records);
    briefing_list.init(briefing_records);
    text_box_list.init(text_box_records);
    side_list.init(side_records);
    register_help_file_chooser();
    View::register_view(help_view, VIEW_HELP, enter_help_view, nullptr, run_help_view);
    set_view_list(VIEW_HELP, help_view_list);
    // These four panels share one draw routine; their differing text margins come from the panel
    // the viewer has in use.
    PanelDescriptor::attach(PANEL_HELP_PAGE, draw_help_page_panel, page_list);
    PanelDescriptor::attach(PANEL_HELP_LARGE, draw_help_page_panel, large_list);
    PanelDescriptor::attach(PANEL_HELP_BRIEFING, draw_help_page_panel, briefing_list);
    PanelDescriptor::attach(PANEL_HELP_TEXT_EDIT, draw_help_page_panel, text_box_list);
    PanelDescriptor::attach(PANEL_HELP_SIDE, draw_side_help_panel, side_list);
}
