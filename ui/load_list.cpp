/*
 * Runs the panels that list, sort, preview, load and save games, maps and editor work files. An
 * opener copies a folder listing into load_list, sets the flags for the kind of file and opens the
 * popup. A visible row plus the scroll gives a list position, and file_order turns that into the
 * index of the name and date, so sorting moves nothing but file_order. The chosen name becomes the
 * file manager's current path; from there local files go to a progress box, while saves of network
 * games go out as chores.
 */
#include "ui/load_list.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>

#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/input/input.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/chore.h"
#include "net/chore_fields.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "net/network_saves.h"
#include "rules/game_session.h"
#include "ui/confirm_box.h"
#include "ui/controls.h"
#include "ui/load_save_progress.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"

LoadList load_list;

namespace {

constexpr int32_t kLitColour = 0xCCFAFF, kCaptionColour = 0xC2F0EB, kGreyColour = 0x7F7F7F;
constexpr int32_t kMenuGroup = 74;
constexpr int32_t kNameHeader = 27, kDateHeader = 28;
// These ids are also the caption numbers in the menu text group, so changing one changes the words
// on its button. The arrows have no such text and take negative ids.
constexpr int32_t kLoadButton = 2, kSaveButton = 3, kBackButton = 17;
constexpr int32_t kUpArrow = -1, kDownArrow = -2;
constexpr int32_t kArrowX = 651, kUpArrowY = 34, kDownArrowY = 357, kArrowSize = 20;
constexpr int32_t kScrollBarY = 55, kScrollBarHeight = 300, kLeastThumb = 20;
constexpr int32_t kNameWidth = 195, kDateX = 208;
constexpr int32_t kPreviewX = 55, kPreviewY = 95;
constexpr int32_t kLoadListPanel = PANEL_LOAD_LIST, kSaveListPanel = PANEL_SAVE_LIST;
constexpr int32_t kIdleField = 9;

bool network_game() {
    return net_session.in_network_game();
}

int32_t last_position() {
    // The largest scroll that still fills the rows: two files more than there are rows give 2, a
    // list that fits gives 0.
    return std::max(load_list.file_count - kFileRows, 0);
}

// The list position of a visible row, -1 past the end.
int32_t position_of_row(int32_t row) {
    // With the list scrolled by 5, row 3 is position 8; if there are only 8 files the last
    // position is 7 and the answer is -1.
    const int32_t position = load_list.scroll_row + row;
    return row >= 0 && row < kFileRows && position < load_list.file_count ? position : -1;
}

// Does no range check, so the position must come from position_of_row and be tested for -1 first.
int32_t file_at(int32_t position) {
    return load_list.file_order[size_t(position)];
}

const char* name_at(int32_t position) {
    return load_list.names[size_t(file_at(position))].data();
}

// A network save may be loaded only while no other machine reported it missing or different.
bool position_available(int32_t position) {
    // The flags are kept by file, not by position, so they stay with their files when the list is
    // sorted.
    return !network_game() || save_list_loadable[size_t(file_at(position))] != 0;
}

int32_t selected_position() {
    return position_of_row(load_list.selected_row);
}

bool load_possible() {
    const int32_t position = selected_position();
    return position >= 0 && position_available(position);
}

// The picture of the selected save's map, read from its header when the selection changed.
void preview_selected_file() {
    LoadList& l = load_list;
    const int32_t position = selected_position();
    // Drawing calls this each time, but the header is read only when the position differs from the
    // last one previewed. Setting previewed_file to -1 forces a new read.
    if (position == l.previewed_file) return;
    // Noted before the file is opened, so a missing or damaged file is not tried again at the next
    // draw.
    l.previewed_file = position;
    // Emptied first, so that each early return below leaves no picture of the file selected
    // before.
    minimap_thumbnail.picture.fill(0);
    // This also makes the previewed file the file manager's current one, so a later load or save
    // has to set its own path again.
    if (position < 0 || !set_list_file_path(name_at(position), false) ||
        !file_manager.current_file_exists())
        return;
    // A damaged header leaves the picture empty; the load itself reports it.
    if (section_file.read_header(1) != SectionError::none) minimap_thumbnail.picture.fill(0);
}

void draw_headers(int32_t x, int32_t y) {
    text_resources.draw_text_id(kMenuGroup, kNameHeader, x + kNameHeaderX + 4, y + kHeaderY + 2, 0,
                                kCaptionColour, FONT_SMALL, 0);
    text_resources.draw_text_id(kMenuGroup, kDateHeader, x + kFileRowX + kDateX, y + kHeaderY + 2,
                                0, kCaptionColour, FONT_SMALL, 0);
}

void remember_position() {
    LoadList& l = load_list;
    if (l.list_kind < FILE_LIST_LOAD || l.list_kind > FILE_LIST_SAVE) return;
    // Stored at each draw, so the place is known however the panel is closed. Kind k uses slot k -
    // 1, and the test above keeps other kinds out of the array.
    l.remembered_lists[size_t(l.list_kind - 1)] = {l.scroll_row, l.selected_row, l.sort_state};
}

void draw_load_panel(int32_t x, int32_t y, int32_t, int32_t) {
    preview_selected_file();
    const PanelCanvas c;
    draw_headers(x + c.dx, y + c.dy);
    minimap_blit(x + c.dx + kPreviewX, y + c.dy + kPreviewY);
    remember_position();
}

void draw_save_panel(int32_t x, int32_t y, int32_t, int32_t) {
    const PanelCanvas c;
    draw_headers(x + c.dx, y + c.dy);
    remember_position();
}

// One file: its name cut to its column and its date and time, grey when it cannot be loaded.
void draw_file_row(int32_t row) {
    const CurrentButton& b = current_button;
    const int32_t position = position_of_row(row);
    if (position < 0) return;
    // Grey comes first: a save that cannot be loaded stays grey even when it is selected or under
    // the mouse.
    const int32_t colour = !position_available(position)            ? kGreyColour
                           : row == load_list.selected_row || b.lit ? kLitColour
                                                                    : kCaptionColour;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    // The clip width of 195 from x + 8 ends at 203, short of the date column at 208.
    text_resources.draw_string_clipped(name_at(position), x + 8, y + 3, kNameWidth, colour,
                                       FONT_SMALL);
    const std::string date = file_date_text(load_list.dates[size_t(file_at(position))]);
    text_resources.draw_string(date.c_str(), x + kDateX, y + 3, 0, colour, FONT_SMALL, 0);
}

// A header is a button without a box: only its caption shows, drawn with the panel.
void draw_header(int32_t) {}

void draw_list_button(int32_t id) {
    CurrentButton& b = current_button;
    const bool enabled = id != kLoadButton || load_possible();
    // Without this a disabled load button would still light up under the mouse.
    if (!enabled) b.lit = 0;
    const int32_t colour = !enabled ? kGreyColour : b.lit ? kLitColour : kCaptionColour;
    if (id != kUpArrow && id != kDownArrow) return draw_caption_box(kMenuGroup, id, 7, colour);
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    draw2d.shade_rect(x, y, x + b.width - 1, y + b.height - 1, b.lit ? 8 : 20);
    draw2d.draw_rect(x, y, x + b.width - 1, y + b.height - 1, colour_black);
    text_resources.draw_string(id == kUpArrow ? "^" : "v", x, y + 3, b.width, colour, FONT_SMALL,
                               0);
}

// The scroll bar shows and sets the list position in the first row.
void file_list_scroll(int32_t, int32_t code, int32_t* min, int32_t* max, int32_t* position) {
    LoadList& l = load_list;
    // For these codes the bar asks for its state: the range runs from 0 to the last scroll
    // position. It returns here, since position is an output and not a request to move.
    if (code == SCROLL_FILL_RANGE || code == SCROLL_FRAME) {
        *min = 0;
        *max = last_position();
        *position = l.scroll_row;
        return;
    }
    // The bar's position is clamped, so the list cannot be scrolled past its last full page.
    if (code == SCROLL_STEPPED || code == SCROLL_DRAGGED)
        l.scroll_row = std::clamp(*position, 0, last_position());
    if (code == SCROLL_WHEEL_AWAY) l.scroll_row = std::max(l.scroll_row - 1, 0);
    if (code == SCROLL_WHEEL_TOWARD) l.scroll_row = std::min(l.scroll_row + 1, last_position());
    // The answer goes back through position: one page step is the number of visible rows.
    if (code == SCROLL_STEP_SIZE) *position = kFileRows;
}

void draw_save_name_field(int32_t) {
    const CurrentButton& b = current_button;
    const PanelCanvas c;
    const int32_t x = b.x + c.dx, y = b.y + c.dy;
    draw2d.shade_rect(x, y, x + b.width - 1, y + b.height - 1, 12);
    draw2d.draw_rect(x, y, x + b.width - 1, y + b.height - 1, colour_black);
    EditBoxes& e = edit_boxes;
    const int32_t font = e.font[size_t(kSaveNameField)];
    const char* text = e.field_text(kSaveNameField);
    text_resources.draw_string(text, x + 4, y + 6, 0, kLitColour, font, 0);
    // The caret is drawn only while this field is the one being edited.
    if (!e.editing || e.active != kSaveNameField) return;
    // The caret's x is the field's text margin plus the width of the characters before it,
    // measured in the field's own font so that it falls between the right letters.
    const int32_t caret =
        x + 4 + text_resources.text_width_n(text, e.caret[size_t(kSaveNameField)], font);
    draw2d.fill_rect(caret, y + 4, caret + 1, y + b.height - 5, make_pixel(0xCC, 0xFA, 0xFF));
}

void on_save_name_field(int32_t) {
    edit_save_name();
    // The click that began the editing is used up, so later readers of the mouse do not act on it
    // too.
    mouse.clear_clicks();
}

// Enter in the name field saves as the save button does.
void check_save_name_enter(int32_t) {
    EditBoxes& e = edit_boxes;
    if (!e.done || e.active != kSaveNameField) return;
    // Cleared before saving, so one Enter gives one save although this routine runs again and
    // again.
    e.done = 0;
    on_file_list_button(kSaveButton);
}

constexpr Control list_button(int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t id) {
    return control_record(kind, x, y, width, height, on_file_list_button, id, draw_list_button, 0,
                          DRAW_KIND_PLAIN);
}

// The column number, 0 for names and 1 for dates, is handed to sort_file_list as its code.
constexpr Control header(int32_t x, int32_t width, int32_t column) {
    return control_record(CONTROL_BUTTON, x, kHeaderY, width, kHeaderHeight, sort_file_list, column,
                          draw_header, 0, DRAW_KIND_PLAIN);
}

// The row number is both the argument of the click action and that of the drawing, so a record
// holds no file and scrolling needs no change to the table.
constexpr Control file_row(ControlAction action, int32_t row) {
    return control_record(CONTROL_BUTTON, kFileRowX, kFileRowY + kFileRowHeight * row,
                          kFileRowWidth, kFileRowHeight, action, row, draw_file_row, 0,
                          DRAW_KIND_PLAIN);
}

// The controls both lists share: scroll bar, arrows, back and headers, after the list's own
// routine, main button and field.
template <size_t... Rows>
constexpr std::array<Control, 10 + sizeof...(Rows)> list_records(ControlAction row_action,
                                                                 Control routine, Control button,
                                                                 Control field,
                                                                 std::index_sequence<Rows...>) {
    // Nine fixed records, the file rows and the end mark make up the size 10 + rows; a record
    // added here needs that number raised as well.
    return {{
        routine,
        button,
        field,
        control_scroll_bar(CONTROL_VSCROLL, kArrowX, kScrollBarY, kArrowSize, kScrollBarHeight,
                           file_list_scroll, 0, draw_shaded_scroll_bar, kLeastThumb),
        list_button(CONTROL_REPEAT_BUTTON, kArrowX, kUpArrowY, kArrowSize, kArrowSize, kUpArrow),
        list_button(CONTROL_REPEAT_BUTTON, kArrowX, kDownArrowY, kArrowSize, kArrowSize,
                    kDownArrow),
        list_button(CONTROL_BUTTON, kLoadButtonX, kBackButtonY, kListButtonWidth, kListButtonHeight,
                    kBackButton),
        header(kNameHeaderX, kNameHeaderWidth, 0),
        header(kDateHeaderX, kDateHeaderWidth, 1),
        file_row(row_action, int32_t(Rows))...,
        control_end(),
    }};
}

constexpr Control main_button(int32_t id) {
    return list_button(CONTROL_BUTTON, kLoadButtonX, kLoadButtonY, kListButtonWidth,
                       kListButtonHeight, id);
}

// The load list has no routine and no field: empty routines keep both tables of one shape.
auto load_list_records =
    list_records(on_load_list_row, control_routine(nullptr), main_button(kLoadButton),
                 control_routine(nullptr), std::make_index_sequence<kFileRows>{});
auto save_list_records = list_records(
    on_save_list_row, control_routine(check_save_name_enter), main_button(kSaveButton),
    control_record(CONTROL_BUTTON, kSaveNameX, kSaveNameY, kSaveNameWidth, kListButtonHeight,
                   on_save_name_field, kSaveNameField, draw_save_name_field, 0, DRAW_KIND_PLAIN),
    std::make_index_sequence<kFileRows>{});
ControlList load_control_list, save_control_list;

// Takes the file manager's listing into the list, after the `first` files it holds already.
void take_listing(int32_t first) {
    LoadList& l = load_list;
    // Takes no more than the room left: with three free places and ten files listed, three are
    // copied and the rest are left out.
    const int32_t count = std::clamp(file_manager.list_count, 0, kListSize - first);
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = size_t(first + i);
        std::memcpy(l.names[at].data(), file_manager.list_name(i), kPathSize);
        // The copy has a fixed length, so the last byte is set to 0 to end the text whatever was
        // copied.
        l.names[at].back() = 0;
        l.dates[at] = file_manager.dates[i];
        // Starts as the listed order, where each position points at the file with its own number.
        // The sort relies on these numbers covering 0 to file_count - 1.
        l.file_order[at] = int32_t(at);
    }
    l.file_count = first + count;
}

void list_folder_into_list() {
    char folder[kPathSize];
    user_saves_folder(folder, 1);
    // Network and local games keep different extensions, so neither kind shows up in the other's
    // list. The folder text is joined directly to the pattern.
    file_manager.list_folder((std::string(folder) + (network_game() ? "*.msv" : "*.sav")).c_str());
    take_listing(0);
}

// The maps the editor opens: those of the installed and the player's maps folders whose kind is
// editable.
void list_maps_into_list() {
    file_manager.list_folder("mapsZenlith\\*.map");
    // The filter works on the file manager's own listing, so it must run before the listing is
    // copied.
    file_manager.filter_map_list();
    take_listing(0);
}

// Work files lie where the editor writes them: the installed maps folder, then the player's.
void list_work_files_into_list() {
    file_manager.list_folder("mapsZenlith\\*.tmp");
    // The first folder is copied out before the file manager lists the second, whose files are
    // then appended behind it.
    take_listing(0);
    char folder[kPathSize];
    user_maps_folder(folder, 1);
    file_manager.list_folder((std::string(folder) + "*.tmp").c_str());
    take_listing(load_list.file_count);
}

// Every network save counts as loadable until another machine reports its copy missing or
// different; the load list asks them.
void ask_other_machines(bool ask) {
    const int32_t count = load_list.file_count;
    // All flags are cleared before the first count of them are set, so a longer list from earlier
    // leaves none set behind the end.
    save_list_loadable.fill(0);
    std::fill_n(save_list_loadable.begin(), count, 1);
    save_list_count = count;
    if (!ask) return;
    NetSession& n = net_session;
    for (int32_t i = 0; i < count; ++i) {
        n.chore_args.fill(0);
        // The question carries the file's number in the listing, the same index that
        // position_available looks up.
        n.chore_args[0] = i;
        n.issue_chore(CHORE_CHECK_SAVE_FILE);
    }
}

// Back where the list of this kind was last drawn, unless it now holds too few files for that.
void restore_position() {
    LoadList& l = load_list;
    const RememberedList& r = l.remembered_lists[size_t(l.list_kind - 1)];
    // A remembered scroll of 10 with row 4 selected is position 14: it fits a list of 15 files but
    // not one of 14. If it does not fit, the first file is selected, or -1 in an empty list, and
    // the sort order is not restored either.
    const bool fits = r.selected_row >= 0 && r.scroll_row + r.selected_row < l.file_count;
    l.scroll_row = fits ? r.scroll_row : 0;
    l.selected_row = fits ? r.selected_row : (l.file_count > 0 ? 0 : -1);
    if (fits) l.sort_state = r.sort_state;
}

bool load_or_save_busy() {
    return network_game() && net_session.save_freeze;
}

// Loads the selected file for both the button and the double click. An empty selection, a save
// marked unavailable, a refused name or a file that has gone ends it without a message.
void load_selected_file() {
    LoadList& l = load_list;
    if (!load_possible()) return;
    const char* name = name_at(selected_position());
    if (!set_list_file_path(name, false) || !file_manager.current_file_exists()) return;
    // Maps and work files take this way even in a network game; only network saves go on to the
    // chore.
    if (!network_game() || l.map_files) return open_progress_box(CONFIRM_LOAD);
    popup_stack.close_all();
    auto& saved = game_setup.save_name;
    saved.fill(0);
    // The buffer was filled with zeros and one byte is held back, so a name that is too long is
    // cut but still ends in 0.
    std::strncpy(saved.data(), name, saved.size() - 1);
    net_session.issue_chore(CHORE_LOAD_GAME);
    l.loaded_flag = 1;
}

}  // namespace

std::string file_date_text(int32_t stamp) {
    // The upper half is the date and the lower half the time, in DOS form. 0x58656D20 splits into
    // 0x5865, day 5, month 3 and year 44 after 1980, and 0x6D20, 13 hours and 41 minutes:
    // "05/03/24 13:41". The stamp is made unsigned first, since from 2044 its top bit is set and a
    // signed shift would bring in extra ones.
    const uint32_t date = uint32_t(stamp) >> 16, time = uint32_t(stamp) & 0xFFFF;
    char text[32];
    // The year is cut to two digits: 44 + 80 = 124 gives 24. The seconds in the low five bits are
    // left out.
    std::snprintf(text, sizeof text, "%02u/%02u/%02u %02u:%02u", date & 31, (date >> 5) & 15,
                  ((date >> 9) + 80) % 100, time >> 11, (time >> 5) & 63);
    return text;
}

void edit_save_name() {
    edit_boxes.begin_edit(kSaveNameField);
    edit_boxes.caret_to_end();
}

bool set_saved_game_path(const char* name) {
    // Null, empty and folder-leaving names are refused before a path is built, and the file
    // manager's current path is then left as it was.
    if (name == nullptr || name[0] == 0 || !FileManager::name_stays_in_folder(name)) return false;
    const std::string file = std::string(name) + (network_game() ? ".msv" : ".sav");
    return file_manager.set_path_for_outside_name(FILE_TYPE_SAVES, file.c_str());
}

namespace {

// The extension of the list's files for loading or saving, "" for saved games.
const char* map_extension(bool saving) {
    const int32_t view = screen_manager.current_view;
    // Must come before the view tests: in the play menu a list of work files saves as .tmp, while
    // the next line would answer .map.
    if (saving && load_list.work_file_list) return ".tmp";
    // The play menu reads work files but writes maps, so the two directions differ.
    if (view == VIEW_EDITOR_PLAY_MENU) return saving ? ".map" : ".tmp";
    if (view == VIEW_BUILDER_MENU && !saving) return ".map";
    if (view == VIEW_EDITOR_MENU && saving) return ".map";
    return "";
}

}  // namespace

bool set_list_file_path(const char* name, bool saving) {
    const std::string extension = map_extension(saving);
    // No map extension means a saved game, which goes to the saves folder with its own extension;
    // the rest goes to the maps folder.
    if (extension.empty()) return set_saved_game_path(name);
    if (name == nullptr || name[0] == 0 || !FileManager::name_stays_in_folder(name)) return false;
    return file_manager.set_path_for_outside_name(FILE_TYPE_MAPS, (name + extension).c_str());
}

const char* list_save_extension() {
    const char* extension = map_extension(true);
    // Falls back to the same two extensions that set_saved_game_path adds, so the two places have
    // to be changed together.
    return extension[0] ? extension : network_game() ? ".msv" : ".sav";
}

namespace {

// Opens the list (9 load, 10 save) over the files just listed.
void open_file_list(int32_t kind, int32_t list_kind) {
    LoadList& l = load_list;
    l.sort_state = FILE_SORT_LISTED;
    l.scroll_row = 0;
    l.selected_row = l.file_count > 0 ? 0 : -1;
    l.previewed_file = -1;
    // Forgets the last click of an earlier list, so the first click in this one cannot count as
    // the second half of a double click.
    l.last_click_position = -1;
    popup_stack.open_popup(kind);
    if (kind == kSaveListPanel) edit_save_name();
    // restore_position picks its remembered slot by this kind, so the kind has to be set before
    // the call.
    l.list_kind = list_kind;
    restore_position();
    // The work files come newest first.
    sort_file_list(l.work_file_list ? -3 : -1 - l.sort_state);
}

bool list_kind_wanted(int32_t kind) {
    return kind == kLoadListPanel || kind == kSaveListPanel;
}

}  // namespace

void list_saved_games(int32_t kind) {
    if (!list_kind_wanted(kind)) return;
    // While a network load or save holds the game, no list opens and the popups already open are
    // closed.
    if (load_or_save_busy()) return popup_stack.close_all();
    LoadList& l = load_list;
    minimap_thumbnail.picture.fill(0);
    list_folder_into_list();
    // Both flags are cleared, or a map list opened earlier would still steer the extension and the
    // way of loading.
    l.map_files = l.work_file_list = 0;
    // The flags are set for both lists, but the other machines are asked only when loading.
    if (network_game()) ask_other_machines(kind == kLoadListPanel);
    open_file_list(kind, kind == kLoadListPanel ? FILE_LIST_LOAD : FILE_LIST_SAVE);
}

void list_map_files(int32_t kind) {
    if (!list_kind_wanted(kind)) return;
    minimap_thumbnail.picture.fill(0);
    list_maps_into_list();
    // This flag sends loading and saving through the progress box and not through a network chore.
    load_list.map_files = 1;
    load_list.work_file_list = 0;
    open_file_list(kind, FILE_LIST_MAPS);
}

void list_editor_work_files(int32_t kind) {
    if (!list_kind_wanted(kind)) return;
    minimap_thumbnail.picture.fill(0);
    list_work_files_into_list();
    load_list.map_files = load_list.work_file_list = 1;
    // Work files and maps share one list kind, and with it one remembered position.
    open_file_list(kind, FILE_LIST_MAPS);
}

void sort_file_list(int32_t code) {
    LoadList& l = load_list;
    int32_t column = code;
    // Codes 0 and 1 are clicks on a header and toggle that column; -1 to -4 ask for states 0 to 3.
    // For -1 the state is first set to 1, and the name column's toggle then turns it into 0.
    if (code < 0 && code >= -4) {
        // The toggle below lands on the state asked for.
        constexpr std::array<int32_t, 4> kBefore = {1, 0, 3, 2};
        l.sort_state = kBefore[size_t(-1 - code)];
        column = code >= -2 ? 0 : 1;
    }
    const auto order = l.file_order.begin(), end = order + l.file_count;
    if (column == 0) {
        // The numbers are laid out afresh, so the result does not depend on an earlier sort by
        // date. No names are compared: this column shows the listed order or its reverse.
        std::iota(order, end, 0);
        if (l.sort_state == FILE_SORT_LISTED) std::reverse(order, end);
        l.sort_state = l.sort_state == FILE_SORT_LISTED ? FILE_SORT_REVERSED : FILE_SORT_LISTED;
    } else if (column == 1) {
        // The first click on the date header gives newest first, the next one oldest first. Files
        // with equal stamps keep the order they had.
        const bool newest = l.sort_state != FILE_SORT_NEWEST_FIRST;
        // DOS stamps compare as unsigned numbers: the year sits in the top bits.
        std::stable_sort(order, end, [&](int32_t a, int32_t b) {
            const uint32_t da = uint32_t(l.dates[size_t(a)]), db = uint32_t(l.dates[size_t(b)]);
            return newest ? da > db : da < db;
        });
        l.sort_state = newest ? FILE_SORT_NEWEST_FIRST : FILE_SORT_OLDEST_FIRST;
    }
    // The selected row stays where it is but may now hold another file, so its preview has to be
    // read again.
    l.previewed_file = -1;
}

void on_load_list_row(int32_t row) {
    LoadList& l = load_list;
    const int32_t position = position_of_row(row);
    if (position < 0) return;
    l.selected_row = row;
    const int32_t now = int32_t(interface_now());
    // The position is compared, not the row, so two quick clicks on one row with a scroll between
    // them do not load a file.
    if (position == l.last_click_position &&
        uint32_t(now - l.last_click_time) < kFileListDoubleClickMs) {
        // Forgotten after a double click, so a third quick click begins a new pair and does not
        // load again.
        l.last_click_position = -1;
        return load_selected_file();
    }
    l.last_click_position = position;
    l.last_click_time = now;
}

void on_save_list_row(int32_t row) {
    const int32_t position = position_of_row(row);
    if (position < 0) return;
    load_list.selected_row = row;
    // The clicked name becomes the typed name and stays open for editing; nothing is saved until
    // Enter or the save button.
    edit_boxes.set_field_text(kSaveNameField, name_at(position));
    edit_save_name();
}

void save_under_typed_name(bool check_existing) {
    const char* typed = edit_boxes.field_text(kSaveNameField);
    if (typed[0] == 0) return;
    // Copied first, because typed points into the edit boxes and the field is left on the next
    // line.
    const std::string name = typed;
    edit_boxes.begin_edit(kIdleField);
    if (!set_list_file_path(name.c_str(), true)) {
        report_file_failure("save", name.c_str(), "the name cannot be a file name");
        return;
    }
    // An existing file leads to the question before anything is written. A call with
    // check_existing false passes this test and goes on to the save.
    if (check_existing && file_manager.current_file_exists())
        return open_confirm_box(CONFIRM_OVERWRITE_SAVE);
    if (!network_game() || load_list.map_files) return open_progress_box(CONFIRM_SAVE);
    auto& saved = game_setup.save_name;
    saved.fill(0);
    std::strncpy(saved.data(), name.c_str(), saved.size() - 1);
    popup_stack.close_all();
    // The network save carries the current turn and the checksum of the game state; the name
    // travels in game_setup, filled above.
    issue_chore_with_args(CHORE_SAVE_GAME, game_session.turn, net_session.game_state_checksum(), 0);
}

void on_file_list_button(int32_t id) {
    LoadList& l = load_list;
    if (id == kUpArrow) l.scroll_row = std::max(l.scroll_row - 1, 0);
    // Clamped at both ends, so the arrow does nothing in a list that fits its rows.
    if (id == kDownArrow) l.scroll_row = std::clamp(l.scroll_row + 1, 0, last_position());
    if (id == kBackButton) {
        // Leaving by the back button is marked -1, while starting a network load sets 1.
        l.loaded_flag = -1;
        popup_stack.go_back();
    }
    if (id == kLoadButton) load_selected_file();
    if (id == kSaveButton) save_under_typed_name(true);
}

void clear_load_list() {
    // The blank record is static, so copying it needs no temporary of that size on the stack.
    // Remembered positions and flags are cleared with the rest.
    static const LoadList empty{};
    load_list = empty;
}

void register_load_list() {
    // The control lists are filled from their tables before they are attached to the panels that
    // use them.
    load_control_list.init(load_list_records);
    save_control_list.init(save_list_records);
    PanelDescriptor::attach(kLoadListPanel, draw_load_panel, load_control_list);
    PanelDescriptor::attach(kSaveListPanel, draw_save_panel, save_control_list);
    register_load_save_progress();
}
