// The help renderer as an editor of its own page text: the text box that edits an owner's plain
// text, and the page editor of the full-screen view. Both move a caret through the page text and
// take a record of it as one unit of editing.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/code_page.h"
#include "engine/files/file_manager.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/text/edit_boxes.h"
#include "frontend/help_file_chooser.h"
#include "frontend/help_viewer.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace {

// The arguments a button hands to help_editor_command(), and which the label, shown and selected
// functions take too. 31 is a label with no command of its own, while 32 opens the chooser for the
// file of the record at the caret.
enum : int32_t {
    EDIT_SYMBOLS = 1,
    EDIT_NEW_PAGE = 2,
    EDIT_LOAD = 3,
    EDIT_SAVE = 4,
    EDIT_PIC = 5,
    EDIT_LINK = 6,
    EDIT_LINK_END = 7,
    EDIT_FONT = 8,
    EDIT_CENTRE = 9,
    EDIT_CENTRE_END = 10,
    EDIT_COLOUR = 11,
    EDIT_LINK_COLOUR = 12,
    EDIT_SOUND = 13,
    EDIT_STRING = 14,
    EDIT_INCLUDE = 15,
    EDIT_SCREEN_SIZE = 20,
    EDIT_RECORD_NAME = 31,
    EDIT_RECORD_VALUE = 32,
    // These four must stay consecutive and in this order: step_value() and
    // help_editor_button_selected() subtract EDIT_VALUE_PREV to get a picture's alignment, so 33
    // to 36 stand for 0 to 3.
    EDIT_VALUE_PREV = 33,  // a picture: left
    EDIT_VALUE_NEXT = 34,  // a picture: centre
    EDIT_ALIGN_RIGHT = 35,
    EDIT_ALIGN_HERE = 36,
};

// The values a new font or colour record starts with; the PREV and NEXT buttons then step them.
constexpr int32_t kInsertedFont = 17, kInsertedColour = 1, kInsertedLinkColour = 11;
constexpr int32_t kPreviewW = 664, kPreviewH = 291;
constexpr int32_t kTextMarginX = 10, kTextMarginY = 10, kTextWidthLess = 40, kTextHeightLess = 45;

// The one global viewer. apply_pending_step() and open_room() change it behind a reference their
// caller already holds, so the caret and the length must be read after those calls, not kept from
// before.
HelpViewer& viewer() {
    return help_viewer;
}

// There is no range check here; callers test the caret against 0 or page_length first.
char16_t unit_at(int32_t i) {
    return viewer().page_text[size_t(i)];
}

// The length of what the caret steps over backwards: a record ends with its own code.
int32_t length_before(int32_t caret) {
    // The caret must be above 0. A unit under 32 is the closing code of a record, whose length is
    // taken whole; std::min keeps a cut-off record at the start of the text from taking the caret
    // below 0.
    const char16_t u = unit_at(caret - 1);
    return u < 32 ? std::min(help_tag_length(u), caret) : 1;
}

// The forward counterpart: the caret must be before page_length, and a record that runs past the
// end counts only as far as the end. Stepping by whole records matters because a value inside one
// may itself be under 32 and would otherwise be read as a code.
int32_t length_at(int32_t caret) {
    const HelpViewer& v = viewer();
    const char16_t u = unit_at(caret);
    return u < 32 ? std::min(help_tag_length(u), v.page_length - caret) : 1;
}

// Closes the gap by moving the tail down, then ends the text again. from + n must not pass
// page_length; the caret is left to the caller.
void remove_units(int32_t from, int32_t n) {
    HelpViewer& v = viewer();
    std::copy(v.page_text.begin() + from + n, v.page_text.begin() + v.page_length,
              v.page_text.begin() + from);
    v.page_length -= n;
    v.page_text[size_t(v.page_length)] = 0;
}

// Room for n units at the caret; false when the page text is full.
bool open_room(int32_t n) {
    // One unit is kept back for the closing 0, so the text holds at most kHelpPageUnits - 1 units.
    // The caret does not move and the opened units keep their old contents until the caller writes
    // them.
    HelpViewer& v = viewer();
    if (v.page_length + n > kHelpPageUnits - 1) return false;
    // The ranges overlap and the tail moves up, so it is copied from its end; a forward copy would
    // overwrite units not yet moved.
    std::copy_backward(v.page_text.begin() + v.caret, v.page_text.begin() + v.page_length,
                       v.page_text.begin() + v.page_length + n);
    v.page_length += n;
    v.page_text[size_t(v.page_length)] = 0;
    return true;
}

// pending_step holds the code of the record the caret was left on, not a distance; 0 means none.
// The caret goes past that record, but not past the end of the text.
void apply_pending_step() {
    HelpViewer& v = viewer();
    if (!v.pending_step) return;
    v.caret = std::min(v.caret + help_tag_length(v.pending_step), v.page_length);
    v.pending_step = 0;
}

// Writes a record at the caret; `stay` keeps the caret on it for the value buttons.
void insert_record(std::initializer_list<char16_t> units, bool stay) {
    // The list must not be empty, as its first unit becomes the pending step. With the caret at 5
    // and a three-unit font record, the record fills 5 to 7; with `stay` the caret remains at 5,
    // otherwise it goes to 8. When the text is full nothing is written, though an earlier pending
    // step has been taken.
    HelpViewer& v = viewer();
    apply_pending_step();
    const int32_t n = int32_t(units.size());
    if (!open_room(n)) return;
    std::copy(units.begin(), units.end(), v.page_text.begin() + v.caret);
    if (stay)
        v.pending_step = *units.begin();
    else
        v.caret += n;
}

// A named record is code, index, code. A negative index means the name got no entry, and nothing
// is inserted.
void insert_named(char16_t code, int32_t index) {
    if (index >= 0) insert_record({code, char16_t(index), code}, false);
}

void insert_character(int32_t key) {
    HelpViewer& v = viewer();
    apply_pending_step();
    // The typing limit counts only in the text box, and a negative one means no limit; the size of
    // the page text still holds in open_room().
    if (v.text_edit && v.typing_limit >= 0 && v.page_length >= v.typing_limit) return;
    if (!open_room(1)) return;
    v.page_text[size_t(v.caret++)] = CodePage::widen_char(uint8_t(key));
}

// Must follow each change of text or caret: it resets the layout and refreshes caret_code, from
// which the buttons and labels are chosen. caret_code is 0 on plain text and at the end of the
// text.
void after_edit() {
    HelpViewer& v = viewer();
    v.reset_layout();
    v.caret_code = v.caret < v.page_length && unit_at(v.caret) < 32 ? unit_at(v.caret) : 0;
}

}  // namespace

// Makes room for a whole record at the caret, without writing it or moving the caret; a full page
// is left as it was.
void help_insert_tag_space(int32_t code) {
    open_room(help_tag_length(code));
}

void HelpViewer::open_as_editor(int32_t page) {
    // The flags are set only on opening, so a call on a viewer already open keeps its mode and its
    // tag display.
    if (!open) {
        open = 1;
        mode = HELP_MODE_VIEW;
        editor = text_edit = 1;
        show_tags = preview_size = large_panel = pending_step = 0;
        panel_dx = panel_dy = 0;
    }
    caret = 0;
    owner_text = nullptr;
    // Only the sign of the page counts here: a negative one closes the viewer, any other starts an
    // empty text.
    if (page < 0) return close();
    page_ready = 0;
    open_text_box_panel();
    // The history is pushed while current_page and scroll still have their earlier values; the
    // lines below overwrite them.
    push_history();
    current_page = -1;
    scroll = 0;
    page_length = 0;
    page_text[0] = 0;
    reset_layout();
}

// show() may leave the viewer closed, and then nothing more is done. The page is loaded again at
// the end, with the editor flag already on.
void HelpViewer::open_page_editor(int32_t page) {
    show(page);
    if (!open) return;
    editor = 1;
    screen_manager.sub_panel = 1;
    reload_page();
}

// Call this after open_as_editor(), which clears owner_text. The pointer is kept, not the text, so
// the owner's buffer must outlive the editing.
void HelpViewer::edit_text(char* text, int32_t capacity) {
    owner_text = text;
    owner_wide = 0;
    owner_capacity = std::max(capacity, 0);
    // A text that fills its buffer without a closing 0 is read only up to the capacity, and a
    // longer one is cut to what the page text can hold. A negative capacity has become 0 and gives
    // an empty text.
    const int32_t n = int32_t(strnlen(text, size_t(std::min(owner_capacity, kHelpPageUnits - 1))));
    CodePage::to_wide(page_text.data(), text, n);
    page_length = n;
    page_ready = 1;
    reset_layout();
}

// Each key changes the caret or the text and ends in after_edit(); a negative key is no key and
// does nothing.
void help_editor_key(int32_t key) {
    HelpViewer& v = viewer();
    if (key < 0) return;
    // The value buttons act on a record just inserted until the next key; a typed character
    // goes after that record.
    const bool typed = key < 0x100 || key == EDIT_KEY_ENTER;
    // Without this an arrow key after inserting a font record would leave the old step pending,
    // and the next character would jump over whatever the caret had reached.
    if (!typed) v.pending_step = 0;
    switch (key) {
        case EDIT_KEY_ENTER:
            // Paragraphs and tabs are records of a single unit, and the text box takes neither.
            if (!v.text_edit) insert_record({HELP_CODE_PARAGRAPH}, false);
            break;
        case '\t':
            if (!v.text_edit) insert_record({HELP_CODE_TAB}, false);
            break;
        case EDIT_KEY_LEFT:
            if (v.caret > 0) v.caret -= length_before(v.caret);
            break;
        case EDIT_KEY_RIGHT:
            if (v.caret < v.page_length) v.caret += length_at(v.caret);
            break;
        case EDIT_KEY_UP:
        case EDIT_KEY_DOWN:
            // The caret is not moved here; only the wanted direction is left, -1 for up and 1 for
            // down.
            v.caret_line_step = key == EDIT_KEY_UP ? -1 : 1;
            break;
        case EDIT_KEY_HOME:
            v.caret = 0;
            break;
        case EDIT_KEY_END:
            v.caret = v.page_length;
            break;
        case EDIT_KEY_BACKSPACE:
            if (v.caret > 0) {
                const int32_t n = length_before(v.caret);
                // The caret steps back first, so that removal starts at the record's first unit.
                // With the caret at 5 after a three-unit record, units 2 to 4 go and the caret
                // ends at 2.
                v.caret -= n;
                remove_units(v.caret, n);
            }
            break;
        case EDIT_KEY_DELETE:
            if (v.caret < v.page_length) remove_units(v.caret, length_at(v.caret));
            break;
        default:
            // Units under 32 are record codes, so a control key must not get into the text as a
            // character.
            if (key < 0x100 && key >= 32) insert_character(key);
            break;
    }
    after_edit();
}

void help_editor_click() {
    HelpViewer& v = viewer();
    // A negative hovered_unit leaves the caret where it is, but the pending step is dropped all
    // the same.
    if (v.hovered_unit >= 0) v.caret = v.hovered_unit;
    v.pending_step = 0;
    after_edit();
}

namespace {

// Changes the record at the caret in place, so the length of the text stays the same. The pending
// step is left alone: the buttons can be pressed repeatedly and typing still goes on after the
// record.
void step_value(int32_t argument) {
    HelpViewer& v = viewer();
    const int32_t at = v.caret;
    if (at >= v.page_length) return;
    const char16_t code = unit_at(at);
    // A record cut off by the end of the text is refused, so the writes below stay inside the
    // page.
    if (code >= 32 || at + help_tag_length(code) > v.page_length) return;
    char16_t& value = v.page_text[size_t(at + 1)];
    const bool next = argument == EDIT_VALUE_NEXT;
    switch (code) {
        case HELP_CODE_PIC:
            // For a picture the buttons set the alignment, in the unit after the picture's index;
            // Right, 35, stores 2.
            if (argument >= EDIT_VALUE_PREV && argument <= EDIT_ALIGN_HERE)
                v.page_text[size_t(at + 2)] = char16_t(argument - EDIT_VALUE_PREV);
            break;
        case HELP_CODE_FONT: {
            if (argument != EDIT_VALUE_PREV && !next) break;
            const int32_t f = next ? help_next_font(value) : help_prev_font(value);
            // A negative result keeps the present font.
            if (f >= 0) value = char16_t(f);
            break;
        }
        case HELP_CODE_COLOUR:
        case HELP_CODE_LINK_COLOUR:
            if (argument == EDIT_VALUE_PREV || next)
                value = char16_t(next ? help_next_colour(value) : help_prev_colour(value));
            break;
        case HELP_CODE_STRING:
            // Steps round the string slots. Going back adds kHelpStringSlots - 1 instead of
            // subtracting 1, so 0 goes to the last slot without becoming negative.
            if (argument == EDIT_VALUE_PREV || next)
                value = char16_t((value % kHelpStringSlots + (next ? 1 : kHelpStringSlots - 1)) %
                                 kHelpStringSlots);
            break;
        default:
            break;
    }
}

// Save: a page with text, under the name the chooser gives, which becomes the current page.
void save_under(const char* name) {
    HelpViewer& v = viewer();
    const int32_t page = v.add_file(name);
    if (page < 0) return;
    // write_page() is not handed a page, so the current page is set before it is called.
    v.current_page = page;
    v.write_page();
}

// An empty page opens no chooser. The current page's name is offered when there is one, otherwise
// an empty name.
void save_page() {
    HelpViewer& v = viewer();
    if (v.page_length == 0) return;
    const bool named = v.current_page >= 0 && v.current_page < v.page_name_count;
    open_help_file_chooser(HELP_FILE_SAVE, "Save help file as", save_under,
                           named ? HelpViewer::page_names[size_t(v.current_page)].data() : "");
}

// The records whose value is a file: the chooser gives it, and the record goes in at the caret
// once it does; closed without a choice, nothing is inserted.
void insert_picture(const char* name) {
    HelpViewer& v = viewer();
    const int32_t index = v.add_picture(name);
    if (index < 0) return;
    v.load_page_pictures();
    insert_record({HELP_CODE_PIC, char16_t(index), HELP_ALIGN_LEFT, HELP_CODE_PIC}, false);
    // The chooser's callbacks call this themselves, because help_editor_command() returned without
    // it when it opened the chooser.
    after_edit();
}

void insert_link(const char* name) {
    insert_named(HELP_CODE_LINK, viewer().add_file(name));
    after_edit();
}

void insert_include(const char* name) {
    insert_named(HELP_CODE_INCLUDE, viewer().add_file(name));
    after_edit();
}

void insert_sound(const char* name) {
    insert_named(HELP_CODE_SOUND, viewer().add_sound(name));
    after_edit();
}

void load_page(const char* name) {
    viewer().show(viewer().add_file(name));
}

constexpr const char* kLinkTitle = "Select help file to link to";
constexpr const char* kIncludeTitle = "Select help file to include";

void insert_chosen(int32_t argument) {
    switch (argument) {
        case EDIT_PIC:
            return open_help_file_chooser(HELP_FILE_PICTURE, "Select picture", insert_picture);
        case EDIT_LINK:
            return open_help_file_chooser(HELP_FILE_PAGE, kLinkTitle, insert_link);
        case EDIT_INCLUDE:
            return open_help_file_chooser(HELP_FILE_PAGE, kIncludeTitle, insert_include);
        case EDIT_SOUND:
            return open_help_file_chooser(HELP_FILE_SOUND, "Select sound", insert_sound);
        default:
            return;
    }
}

// The value of the record at the caret, when its value is a file: the chooser gives another.
// The caret does not move while the chooser is open, so the record is still the one there.
void set_record_file(const char* name) {
    // Replaces only the index, so a picture keeps its alignment. A record of another kind leaves
    // index at -1 and is not touched.
    HelpViewer& v = viewer();
    const int32_t at = v.caret;
    if (at + 1 >= v.page_length) return;
    const char16_t code = unit_at(at);
    int32_t index = -1;
    if (code == HELP_CODE_PIC) index = v.add_picture(name);
    if (code == HELP_CODE_LINK || code == HELP_CODE_INCLUDE) index = v.add_file(name);
    if (code == HELP_CODE_SOUND) index = v.add_sound(name);
    if (index < 0) return;
    v.page_text[size_t(at + 1)] = char16_t(index);
    if (code == HELP_CODE_PIC) v.load_page_pictures();
    after_edit();
}

// Fonts, colours and strings open no chooser; step_value() changes those.
void choose_record_file() {
    const HelpViewer& v = viewer();
    if (v.caret + 1 >= v.page_length) return;
    switch (unit_at(v.caret)) {
        case HELP_CODE_PIC:
            return open_help_file_chooser(HELP_FILE_PICTURE, "Select picture", set_record_file);
        case HELP_CODE_LINK:
            return open_help_file_chooser(HELP_FILE_PAGE, kLinkTitle, set_record_file);
        case HELP_CODE_INCLUDE:
            return open_help_file_chooser(HELP_FILE_PAGE, kIncludeTitle, set_record_file);
        case HELP_CODE_SOUND:
            return open_help_file_chooser(HELP_FILE_SOUND, "Select sound", set_record_file);
        default:
            return;
    }
}

}  // namespace

// Commands that break out of the switch end in after_edit(); those that return have either opened
// a chooser or save dialogue, or done nothing.
void help_editor_command(int32_t argument) {
    HelpViewer& v = viewer();
    if (!v.editor) return;
    switch (argument) {
        case EDIT_SYMBOLS:
            v.show_tags = !v.show_tags;
            break;
        case EDIT_NEW_PAGE:
            // current_page is not cleared, so saving the new page offers the name of the page it
            // replaced.
            v.page_length = 0;
            v.page_text[0] = 0;
            v.picture_count = 0;
            v.scroll = 0;
            v.page_height = -1;
            v.caret = 0;
            break;
        case EDIT_LOAD:
            return open_help_file_chooser(HELP_FILE_PAGE, "Select help file to load", load_page);
        case EDIT_RECORD_VALUE:
            return choose_record_file();
        case EDIT_SAVE:
            return save_page();
        case EDIT_SCREEN_SIZE:
            v.preview_size = !v.preview_size;
            // Switches between the fixed preview size and the page less its margins: a page of 800
            // by 600 gives 760 by 555.
            v.set_inner_rect(v.page_x + kTextMarginX, v.page_y + kTextMarginY,
                             v.preview_size ? kPreviewW : v.page_w - kTextWidthLess,
                             v.preview_size ? kPreviewH : v.page_h - kTextHeightLess);
            break;
        case EDIT_PIC:
        case EDIT_LINK:
        case EDIT_INCLUDE:
        case EDIT_SOUND:
            // The pending step of a record just inserted is taken before the chooser opens,
            // so that the chosen record goes in after it.
            apply_pending_step();
            return insert_chosen(argument);
        case EDIT_LINK_END:
            insert_record({HELP_CODE_LINK_END}, false);
            break;
        case EDIT_CENTRE:
            insert_record({HELP_CODE_CENTRE}, false);
            break;
        case EDIT_CENTRE_END:
            insert_record({HELP_CODE_CENTRE_END}, false);
            break;
        case EDIT_FONT:
            // Staying on the record makes caret_code its code, which is what brings up the PREV
            // and NEXT buttons.
            insert_record({HELP_CODE_FONT, kInsertedFont, HELP_CODE_FONT}, true);
            break;
        case EDIT_COLOUR:
            insert_record({HELP_CODE_COLOUR, kInsertedColour, HELP_CODE_COLOUR}, true);
            break;
        case EDIT_LINK_COLOUR:
            insert_record({HELP_CODE_LINK_COLOUR, kInsertedLinkColour, HELP_CODE_LINK_COLOUR},
                          true);
            break;
        case EDIT_STRING:
            // The value here is 0, so a 0 can stand in the middle of the page text; page_length,
            // not the first 0, tells where the text ends.
            insert_record({HELP_CODE_STRING, 0, HELP_CODE_STRING}, true);
            break;
        case EDIT_VALUE_PREV:
        case EDIT_VALUE_NEXT:
        case EDIT_ALIGN_RIGHT:
        case EDIT_ALIGN_HERE:
            step_value(argument);
            break;
        default:
            return;
    }
    after_edit();
}

// Fixed labels come from the table; the rest depend on the record at the caret.
const char* help_editor_label(int32_t argument) {
    static constexpr struct {
        int32_t argument;
        const char* label;
    } kLabels[] = {
        {EDIT_SYMBOLS, "Symbols"}, {EDIT_NEW_PAGE, "New Page"},   {EDIT_LOAD, "Load"},
        {EDIT_SAVE, "Save"},       {EDIT_SCREEN_SIZE, "ScrSize"}, {EDIT_INCLUDE, "Include"},
        {EDIT_PIC, "Pic"},         {EDIT_LINK, "Link"},           {EDIT_LINK_END, "\\Link"},
        {EDIT_FONT, "Font"},       {EDIT_CENTRE, "Centre"},       {EDIT_CENTRE_END, "\\Centre"},
        {EDIT_COLOUR, "Colour"},   {EDIT_LINK_COLOUR, "LinkClr"}, {EDIT_SOUND, "Sound"},
        {EDIT_STRING, "String"},
    };
    for (const auto& l : kLabels)
        if (l.argument == argument) return l.label;
    const HelpViewer& v = viewer();
    const int32_t code = v.caret_code;
    const bool pic = code == HELP_CODE_PIC;
    // Shared by all calls: the value label must be used or copied before the next one is asked
    // for.
    static char value[kHelpNameBytes + 16];
    switch (argument) {
        case EDIT_RECORD_NAME: {
            static constexpr const char* kNames[15] = {
                "",         "PIC", "FONT",    "COLOUR", "LINK",   "\\LINK", "",       "CENTRE",
                "\\CENTRE", "",    "LINKCLR", "SOUND",  "STRING", "",       "INCLUDE"};
            return code >= 0 && code < 15 ? kNames[code] : "";
        }
        case EDIT_RECORD_VALUE: {
            value[0] = 0;
            // The value is the unit after the caret and must lie inside the text: with a length of
            // 10, a caret at 8 reads unit 9, and a caret at 9 gives an empty label.
            if (v.caret + 2 > v.page_length || code == 0) return value;
            const int32_t n = unit_at(v.caret + 1);
            const char* name = "";
            // Each index is checked against its own count, so one out of range, or a record
            // without a value, shows an empty label.
            if (pic && n < v.picture_count) name = v.picture_names[size_t(n)].data();
            if (code == HELP_CODE_FONT && help_font_name(n)) name = help_font_name(n);
            if ((code == HELP_CODE_COLOUR || code == HELP_CODE_LINK_COLOUR) && n < kHelpColourCount)
                name = kHelpColourTable[size_t(n)].name;
            if ((code == HELP_CODE_LINK || code == HELP_CODE_INCLUDE) && n < v.page_name_count)
                name = HelpViewer::page_names[size_t(n)].data();
            if (code == HELP_CODE_SOUND && n < v.sound_count)
                name = v.sound_names[size_t(n)].data();
            if (code == HELP_CODE_STRING)
                std::snprintf(value, sizeof value, "%d", n);
            else
                std::snprintf(value, sizeof value, "%s", name);
            return value;
        }
        case EDIT_VALUE_PREV:
            return pic ? "Left" : "PREV";
        case EDIT_VALUE_NEXT:
            return pic ? "Centre" : "NEXT";
        case EDIT_ALIGN_RIGHT:
            return "Right";
        case EDIT_ALIGN_HERE:
            return "Here";
        default:
            return "";
    }
}

// The text box shows none of these buttons. In the page editor the value buttons follow
// caret_code, and the others are shown throughout.
bool help_editor_button_shown(int32_t argument) {
    const HelpViewer& v = viewer();
    if (!v.editor || v.text_edit) return false;
    const int32_t code = v.caret_code;
    if (argument == EDIT_VALUE_PREV || argument == EDIT_VALUE_NEXT)
        return code == HELP_CODE_PIC || code == HELP_CODE_FONT || code == HELP_CODE_COLOUR ||
               code == HELP_CODE_LINK_COLOUR || code == HELP_CODE_STRING;
    if (argument == EDIT_ALIGN_RIGHT || argument == EDIT_ALIGN_HERE) return code == HELP_CODE_PIC;
    return true;
}

bool help_editor_button_selected(int32_t argument) {
    const HelpViewer& v = viewer();
    if (v.caret_code != HELP_CODE_PIC || v.caret + 2 >= v.page_length) return false;
    if (argument < EDIT_VALUE_PREV || argument > EDIT_ALIGN_HERE) return false;
    // The reverse of what step_value() stores: an alignment of 2 marks button 35, Right.
    return unit_at(v.caret + 2) == argument - EDIT_VALUE_PREV;
}

// A narrow bar reaching a little above and below the line: at (100, 50) with height 12 its corners
// are (99, 49) and (100, 63).
void help_draw_caret(int32_t x, int32_t y, int32_t height) {
    const uint16_t colour = make_pixel(0xCC, 0xFA, 0xFF);
    draw2d.fill_rect(x - 1, y - 1, x, y + height + 1, colour);
}
