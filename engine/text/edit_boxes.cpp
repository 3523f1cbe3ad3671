/*
 * Keeps the text, caret, length and limits of a fixed set of entry fields and edits one active
 * field at a time. construct must run first, because it copies the limits and starting texts out
 * of the settings table. begin_edit chooses the field, and the typing, deleting and caret calls
 * then work on that field. The key queue is separate: queue_key stores codes and pop_key returns
 * them oldest first, leaving the caller to pass them on to the editing calls.
 */
#include "engine/text/edit_boxes.h"

#include <cstring>

#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"

EditBoxes edit_boxes;
EditOptions edit_options;

namespace {

enum class Accepts { general, file_name, digits, digits_and_stop, none };

struct FieldSetting {
    int32_t font;
    int32_t max_chars;
    int32_t max_width;
    const char* text;
    Accepts accepts;
};

// A row's position is its field number, so reordering rows changes which field gets which limits.
// Row 8 has zero limits and takes no characters.
constexpr FieldSetting kFieldSettings[kEditFieldCount] = {
    {FONT_NORMAL, 249, 315, "", Accepts::general},
    {FONT_SMALL, 32, 200, "Campaign name string", Accepts::general},
    {FONT_SMALL, 32, 180, "", Accepts::file_name},
    {FONT_SMALL, 32, 180, "Game load string", Accepts::file_name},
    {FONT_TINY, 249, 400, "   ", Accepts::general},
    {FONT_NORMAL, 15, 200, "", Accepts::digits_and_stop},
    {FONT_NORMAL, 5, 200, "", Accepts::digits},
    {FONT_NORMAL, 15, 200, "", Accepts::digits},
    {0, 0, 0, "", Accepts::none},
    {FONT_NORMAL, 2, 20, "", Accepts::general},
    {FONT_SMALL, 4, 60, "1181", Accepts::general},
    {FONT_SMALL, 4, 60, "1181", Accepts::general},
    {FONT_SMALL, 4, 60, "", Accepts::general},
    {FONT_SMALL, 4, 60, "", Accepts::general},
    {FONT_SMALL, 99, 385, "", Accepts::general},
    {FONT_SMALL, 32, 180, "", Accepts::general},
};

bool in(uint8_t ch, int lo, int hi) {
    return ch >= lo && ch <= hi;
}

bool is_editing_key(int32_t code) {
    return code >= EDIT_KEY_ENTER && code <= EDIT_KEY_PAGE_DOWN;
}

}  // namespace

bool edit_accepts_general(uint8_t ch) {
    return in(ch, 32, 90) || ch == 92 || in(ch, 95, 122) || in(ch, 128, 154) || in(ch, 160, 167) ||
           ch >= 192;
}

// Narrower than the general set: it also refuses characters that Windows forbids in file names,
// such as the quote, asterisk, slash, colon and backslash, and the full stop, so no extension can
// be typed.
bool edit_accepts_file_name(uint8_t ch) {
    return ch == 32 || ch == 33 || in(ch, 35, 41) || in(ch, 43, 45) || in(ch, 48, 57) || ch == 59 ||
           ch == 61 || in(ch, 64, 90) || in(ch, 95, 122) || in(ch, 128, 154) || in(ch, 160, 162) ||
           in(ch, 164, 167) || ch >= 192;
}

void EditBoxes::construct() {
    *this = {};
    // Insert mode is shared by all fields, not kept per field.
    edit_options = {};
    edit_options.insert_mode = 1;
    for (int32_t field = 0; field < kEditFieldCount; ++field) {
        const FieldSetting& s = kFieldSettings[field];
        font[size_t(field)] = s.font;
        max_chars[size_t(field)] = s.max_chars;
        max_width[size_t(field)] = s.max_width;
        set_field_text(field, s.text);
    }
    active = 9;
}

bool EditBoxes::field_accepts(int32_t field, uint8_t ch) const {
    switch (kFieldSettings[field].accepts) {
        case Accepts::general:
            return edit_accepts_general(ch);
        case Accepts::file_name:
            return edit_accepts_file_name(ch);
        case Accepts::digits:
            return in(ch, '0', '9');
        case Accepts::digits_and_stop:
            return in(ch, '0', '9') || ch == '.';
        case Accepts::none:
            return false;
    }
    return false;
}

// A refused call leaves any edit in progress as it was. The field keeps its text, but the caret
// goes to the start, whereas set_field_text leaves it at the end.
void EditBoxes::begin_edit(int32_t field) {
    if (locked || field < 0 || field >= kEditFieldCount) return;
    active = field;
    caret[size_t(field)] = 0;
    editing = 1;
    done = 0;
}

char* EditBoxes::active_text() {
    return editing ? text[active] : nullptr;
}

char* EditBoxes::field_text(int32_t field) {
    return text[field];
}

int32_t EditBoxes::active_font() const {
    return font[size_t(active)];
}

// Null text empties the field, and longer text is cut at kEditMaxChars. The buffer is cleared
// before the copy, so new_text must not point into this same field.
void EditBoxes::set_field_text(int32_t field, const char* new_text) {
    // The bytes after the terminator stay zero, so overwriting at the end never uncovers old
    // characters.
    char* buffer = text[field];
    std::memset(buffer, 0, kEditTextBytes);
    const size_t n = new_text ? strnlen(new_text, kEditMaxChars) : 0;
    std::memcpy(buffer, new_text ? new_text : "", n);
    length[size_t(field)] = caret[size_t(field)] = int32_t(n);
}

void EditBoxes::clear_field(int32_t field) {
    std::memset(text[field], 0, kEditTextBytes);
    length[size_t(field)] = caret[size_t(field)] = 0;
}

void EditBoxes::clear_text() {
    clear_field(active);
    editing = 1;
    done = 0;
}

// Also switches editing on and resets done through clear_text, even if begin_edit was not called.
void EditBoxes::set_text(const char* new_text) {
    clear_text();
    set_field_text(active, new_text);
}

void EditBoxes::set_done_flag() {
    done = 1;
}

void EditBoxes::caret_left() {
    if (caret[size_t(active)] > 0) --caret[size_t(active)];
}

void EditBoxes::caret_right() {
    if (caret[size_t(active)] < length[size_t(active)]) ++caret[size_t(active)];
}

void EditBoxes::caret_to_start() {
    caret[size_t(active)] = 0;
}

void EditBoxes::caret_to_end() {
    caret[size_t(active)] = length[size_t(active)];
}

int32_t EditBoxes::room_left() {
    const size_t f = size_t(active);
    // The width is measured before the next character goes in, so the last one accepted may reach
    // past max_width.
    if (text_resources.text_width(text[active], font[f]) >= max_width[f]) return EDIT_FULL;
    if (caret[f] >= max_chars[f]) return EDIT_FULL;
    return EDIT_ROOM;
}

int32_t EditBoxes::caret_x() {
    return text_resources.text_width_n(text[active], caret[size_t(active)], font[size_t(active)]);
}

void EditBoxes::handle_key(int32_t code) {
    if (!editing) return;
    // Only the low byte is used, so callers must handle editing keys themselves and pass only
    // characters here.
    const uint8_t ch = uint8_t(code);
    const size_t f = size_t(active);
    if (!field_accepts(active, ch)) return;
    if (room_left() == EDIT_FULL) return;
    char* buffer = text[active];
    if (edit_options.insert_mode && length[f] < max_chars[f])
        std::memmove(buffer + caret[f] + 1, buffer + caret[f], size_t(length[f] - caret[f] + 1));
    if (length[f] >= max_chars[f]) return;
    buffer[caret[f]] = char(ch);
    if (caret[f] < max_chars[f]) ++caret[f];
    // Overwriting in mid-text keeps the length; at the end it grows by one, because the byte after
    // the new character is already zero.
    length[f] = int32_t(std::strlen(buffer));
}

void EditBoxes::backspace() {
    const size_t f = size_t(active);
    if (caret[f] <= 0) return;
    --caret[f];
    char* buffer = text[active];
    // With "abc" and the caret at 2, the caret drops to 1 and two bytes, c and the terminator,
    // move left, giving "ac".
    std::memmove(buffer + caret[f], buffer + caret[f] + 1, size_t(length[f] - caret[f]));
    length[f] = int32_t(std::strlen(buffer));
}

void EditBoxes::delete_at_caret() {
    if (room_left() == EDIT_FULL) return;
    const size_t f = size_t(active);
    if (caret[f] >= length[f]) return;
    char* buffer = text[active];
    std::memmove(buffer + caret[f], buffer + caret[f] + 1, size_t(length[f] - caret[f]));
    length[f] = int32_t(std::strlen(buffer));
}

void EditBoxes::queue_key(int32_t code) {
    // Characters are tested against the general set here; the active field's own, stricter rule
    // applies only in handle_key.
    const bool typed = code >= 0 && code <= 255 && edit_accepts_general(uint8_t(code));
    if (!typed && !is_editing_key(code)) return;
    if (key_count >= kKeyQueueLength) {
        // A full queue drops its oldest key to make room for the newest.
        std::memmove(&key_queue[0], &key_queue[1], sizeof(uint16_t) * (kKeyQueueLength - 1));
        key_count = kKeyQueueLength - 1;
    }
    key_queue[size_t(key_count++)] = uint16_t(code);
}

int32_t EditBoxes::pop_key() {
    // Codes are stored unsigned, so -1 can only mean an empty queue.
    if (key_count <= 0) return -1;
    const int32_t code = key_queue[0];
    std::memmove(&key_queue[0], &key_queue[1], sizeof(uint16_t) * size_t(key_count - 1));
    --key_count;
    return code;
}
