#pragma once
// What the scenario editor's screen and pages draw alike: their boxed buttons, a text field with
// its caret, and their colours.
#include <cstdint>
#include <string>

constexpr int32_t kScnCaption = 0xC2F0EB, kScnLit = 0xCCFAFF, kScnGrey = 0x7CAAAF;

// The frame colour of the screen's list and the pages' list frames.
uint16_t scenario_frame_colour();
// The current button as a shaded box with its caption centred; `on` draws it selected.
void draw_scenario_box(const std::string& caption, bool on = false, bool grey = false);
// The current button holding a text field's text, with the caret while the field is typed in.
void draw_scenario_field(int32_t field);
// A number at the right of the current button, on its caption's line or `dy` below the top.
void draw_scenario_number_right(const std::string& number, int32_t dy = -1);

// Opens a page of the editor. The popups put away the field being typed in when the first of
// them opens and clear it when they close, so the idle field is the one put away: the start
// year and a record's typed year survive the pages.
void open_scenario_page(int32_t panel);
// The record's year into its field, typed in from the end.
void edit_record_year(int32_t year);

// The number entry, prepared with its range and word, labelled with the editor's text `label`
// and opened dx, dy from the current button; or only labelled, to be opened later.
void open_scenario_number_entry(int32_t label, int32_t dx, int32_t dy);
void label_scenario_number_entry(int32_t label);
// The number entries of the starting troops and goods keep the troops' total current.
void recount_start_troops(int32_t);
// A list's scroll bar over `top`, 0..most; `frozen` keeps it where it is (a page is open).
void scroll_list_top(int32_t code, int32_t* min, int32_t* max, int32_t* position, int32_t& top,
                     int32_t most, bool frozen = false);

// The pages of the screen and of the records (scenario_editor_pages.cpp,
// scenario_record_pages.cpp).
void register_scenario_editor_pages();
void register_scenario_record_pages();
