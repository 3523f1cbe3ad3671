// The editor's hub: the edited map's title, size and picture, and for a multiplayer map its
// description with the map's two switches; its buttons save the map, open it in the map editor
// or its scenario in the scenario editor, and leave for the builder menu (asking first while
// changes are unsaved).
#include <algorithm>
#include <array>

#include "chimps/chimp_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/editor_menus.h"
#include "frontend/front_end_menus.h"
#include "frontend/help_viewer.h"
#include "frontend/map_preview.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "ui/chimp_selection.h"
#include "ui/confirm_box.h"
#include "ui/controls.h"
#include "ui/interface_services.h"
#include "ui/load_list.h"
#include "ui/placement_input.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "ui/view.h"
#include "ui/view_lists.h"
#include "world/map_search.h"

namespace {

constexpr int32_t kEditorGroup = 11;
constexpr int32_t kCaptionColour = 0xC2F0EB, kLitColour = 0xCCFAFF;
constexpr int32_t kIdleField = 9;
// The text group of the built-in descriptions, indexed by the map's title number.
constexpr int32_t kDescriptionGroup = 219;
// The width serves both the measuring on entry and the drawing; if the two differed, the lines
// would wrap differently and the scroll limit would not fit the text.
constexpr int32_t kDescriptionWidth = 360, kDescriptionCapacity = 999;
// The rows of the description box that show text, and the scroll steps.
constexpr int32_t kDescriptionRows = 231, kScrollLine = 14, kScrollPage = 252;
constexpr int32_t kEditorMission = 27;
// The two editor panels that edit_the_map swaps when the panel left from last time does not suit
// the map's kind.
constexpr int32_t kSinglePlayerPanel = 237, kMultiplayerPanel = 239;

// The values carry meaning. Arguments from HUB_MULTI_OFF downwards are the switches, and their
// distance from it indexes the hover texts, so these four must stay consecutive. The positive ones
// that reach draw_editor_text_button are also the index of the button's caption.
enum : int32_t {
    HUB_DESCRIPTION = 0,
    HUB_UP = -1,
    HUB_DOWN = -2,
    HUB_MULTI_OFF = -3,
    HUB_MULTI_ON = -4,
    HUB_INVASION_OFF = -5,
    HUB_INVASION_ON = -6,
    HUB_SAVE = 3,
    HUB_BACK = 5,
    HUB_EDIT = 6,
    HUB_DESCRIBE = 9,
    HUB_SCENARIO = 25,
};

View hub_view;

// The furthest scroll in pixels: a text 300 high can move 300 - 231 = 69, and one of 200 fits
// whole and gives 0.
int32_t scroll_limit() {
    return std::max(editor_menus.description_height - kDescriptionRows, 0);
}

// The description as the box shows it: a text of the table, or the map's own.
const char* description_text() {
    const MapHeaderValues& m = map_header;
    // A title number of 0 falls through to the map's own text even when the built-in flag is set.
    if (m.map_has_built_in_title && m.map_title_number != 0)
        return text_resources.get_text(kDescriptionGroup, m.map_title_number);
    return m.map_description.data();
}

// The scenario type means something only for a single-player map, so the multiplayer test comes
// first.
bool invasion_scenario() {
    return !editor_map_is_multiplayer() && editor_scenario_type() == SCN_TYPE_INVASION;
}

// The scroll bar's callback, with the code saying what is asked. Some codes want the range or the
// page size written through the pointers; the others report a movement, which is kept in
// description_scroll within 0 and scroll_limit().
void scroll_editor_description(int32_t, int32_t code, int32_t* min, int32_t* max,
                               int32_t* position) {
    int32_t& scroll = editor_menus.description_scroll;
    if (code == SCROLL_FILL_RANGE || code == SCROLL_FRAME) {
        *min = 0, *max = scroll_limit(), *position = scroll;
        return;
    }
    // The position is clamped here as well, so description_scroll never leaves the range whatever
    // the bar hands back.
    if (code == SCROLL_STEPPED || code == SCROLL_DRAGGED)
        scroll = std::clamp(*position, 0, scroll_limit());
    if (code == SCROLL_WHEEL_AWAY) scroll = std::max(scroll - kScrollLine, 0);
    if (code == SCROLL_WHEEL_TOWARD) scroll = std::min(scroll + kScrollLine, scroll_limit());
    if (code == SCROLL_STEP_SIZE) *position = kScrollPage;
}

// The bar vanishes together with the box while a list or popup is open, so it does not paint over
// it.
void draw_editor_description_scroll_bar(int32_t argument, int32_t thumb_offset, int32_t position,
                                        int32_t thumb_length, int32_t dragging) {
    if (editor_list_or_popup_open()) return;
    draw_shaded_scroll_bar(argument, thumb_offset, position, thumb_length, dragging);
}

void draw_editor_description(int32_t) {
    if (editor_list_or_popup_open()) return;
    const CurrentButton& b = current_button;
    const int32_t x = b.x, y = b.y, w = b.width, h = b.height;
    const uint16_t line = make_pixel(0x40, 0x38, 0x28);
    draw2d.to_map_buffer = 0;
    // The offsets fit the neighbouring records. For the box at x 50, y 100, 365 by 280, the column
    // starts at 50 + 365 + 5 = 420, where the scroll bar stands, and the cross lines fall at 124,
    // 319 and 339, around the two arrows and the bar. Move the records and these must follow.
    draw2d.darken_rect(x, y + 4, x + w + 4, y + h - 6);
    draw2d.darken_rect(x + w + 5, y + h - 41, x + w + 24, y + h - 6);
    draw2d.draw_rect(x - 1, y + 3, x + w + 25, y + h - 5, line);
    draw2d.draw_line(x + w + 4, y + 3, x + w + 4, y + h - 5, line);
    for (const int32_t cross : {y + 24, y + h - 61, y + h - 41})
        draw2d.draw_line(x + w + 4, cross, x + w + 25, cross, line);
    if (!editor_menus.map_loaded) return;
    // For a box at y 100 and 280 high the clip runs from 107 to 338; that difference of 231 is
    // kDescriptionRows.
    sprite_bank.set_screen_clip_rows(y + 7, y + h - 42);
    text_resources.draw_text_block(description_text(), x + 5,
                                   y - editor_menus.description_scroll + 11, kDescriptionWidth,
                                   kCaptionColour, FONT_TINY, 0);
    // Without the reset, whatever is drawn next would be cut to the description's rows as well.
    sprite_bank.reset_screen_clip_rows();
}

void draw_editor_menu_button(int32_t argument) {
    EditorMenus& m = editor_menus;
    if (editor_list_or_popup_open()) return;
    CurrentButton& b = current_button;
    // Only a lit button writes hovered. The view's run function reads it for the switch texts and
    // then sets it to 0, so a button the mouse has left does not keep its text.
    if (b.lit) m.hovered = argument;
    if (argument == HUB_UP || argument == HUB_DOWN) {
        draw2d.draw_small_button({b.x, b.y, b.width, b.lit}, argument == HUB_UP ? 0 : 1, 0);
        return;
    }
    if (argument <= HUB_MULTI_OFF) {
        // A switch pair: the button that matches the switch stands lit.
        const bool on = argument == HUB_MULTI_ON || argument == HUB_INVASION_ON;
        // Only switches get here, so -3 and -4 read the multiplayer option and -5 and -6 the
        // invasion option.
        const int32_t value =
            argument >= HUB_MULTI_ON ? editor_multiplayer_option() : editor_invasion_option();
        // The shared drawing takes its colours from b.lit, so it is raised for the chosen button
        // and put back afterwards, leaving the real hover state as it was. With the option at 1,
        // the "on" button is bright and the "off" one only under the mouse.
        const int32_t kept = b.lit;
        b.lit = kept || (value != 0) == on;
        draw_editor_text_button(on ? 48 : 47);
        b.lit = kept;
        return;
    }
    draw_editor_text_button(argument);
}

// Opens the description for typing. Both the box itself and its describe button lead here, so the
// checks stand here and not in the callers; the argument is not used.
void open_editor_help_page(int32_t) {
    if (editor_list_or_popup_open() || !editor_menus.map_loaded || !editor_map_is_multiplayer())
        return;
    // The map counts as changed from the moment the box opens, whether or not anything is typed.
    editor_menus.unsaved = 1;
    edit_boxes.begin_edit(kIdleField);
    // The box stops taking keys where the description's room ends, so nothing typed is lost.
    help_viewer.typing_limit = kDescriptionCapacity;
    help_viewer.open_as_editor(0);
    // The text box takes the description and writes the edited text back when it closes.
    help_viewer.edit_text(map_header.map_description.data(), kDescriptionCapacity);
    // The clearing must follow edit_text, or the box would be handed an empty description.
    // Dropping the built-in flag makes description_text show the map's own text from now on.
    map_header.map_description.fill(0);
    map_header.map_has_built_in_title = 0;
}

// The map goes to the map editor's view with this machine's player as its only one.
void edit_the_map() {
    ScreenManager& sm = screen_manager;
    editor_menus.unsaved = 1;
    placement_mode = 0;
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    game_session.current_mission = kEditorMission;
    clear_selection();
    chimp_table.clear_all_shared_selections();
    NetSession& n = net_session;
    // Every slot is emptied before slot 1 is given player 1, so no player of an earlier session
    // stays in the list.
    n.slot_player_ids.fill(kNoPlayerId);
    n.slot_player_ids[1] = 1;
    n.local_slot = 1;
    map_search.passability_dirty = 1;
    const bool multiplayer = editor_map_is_multiplayer() != 0;
    // Only the panel of the opposite kind is replaced; any other panel kind is kept as it was.
    if (multiplayer && sm.editor_view_kind == kSinglePlayerPanel)
        sm.editor_view_kind = kMultiplayerPanel;
    if (!multiplayer && sm.editor_view_kind == kMultiplayerPanel)
        sm.editor_view_kind = kSinglePlayerPanel;
    sm.switch_screen(VIEW_MAP_EDITOR, 0);
}

void leave_editor() {
    // With unsaved changes this only asks: neither the view nor editor_simulate changes here.
    if (editor_menus.unsaved) return open_wide_confirm_box(CONFIRM_LEAVE_EDITOR);
    game_session.editor_simulate = 0;
    screen_manager.switch_screen(VIEW_BUILDER_MENU, 0);
}

// Names the positions in hub_records, so the two must keep the same order. The last name, end, is
// the index of the closing record, which is why the array has end + 1 entries.
struct HubRecord {
    enum : size_t {
        description,
        scroll_bar,
        up,
        down,
        save,
        edit,
        scenario,
        describe,
        multi_off,
        multi_on,
        invasion_off,
        invasion_on,
        back,
        end
    };
};

// The buttons share one press and one draw function and differ there only by their argument.
constexpr Control hub_button(int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t argument) {
    return control_record(kind, x, y, width, height, press_editor_menu_button, argument,
                          draw_editor_menu_button, 0, DRAW_KIND_PLAIN);
}

// The two switch pairs lie on the same spots, x 240 and 310 at y 490. That works because
// show_hub_controls shows the invasion pair only for a single-player map and the other pair only
// for a multiplayer one. The array is not const, since the hidden flags are written at run time.
std::array<Control, HubRecord::end + 1> hub_records = {
    control_record(CONTROL_BUTTON, 50, 100, 365, 280, open_editor_help_page, HUB_DESCRIPTION,
                   draw_editor_description, 0, DRAW_KIND_PLAIN),
    control_scroll_bar(CONTROL_VSCROLL, 420, 125, 20, 195, scroll_editor_description, 0,
                       draw_editor_description_scroll_bar, 20),
    hub_button(CONTROL_REPEAT_BUTTON, 420, 105, 20, 20, HUB_UP),
    hub_button(CONTROL_REPEAT_BUTTON, 420, 320, 20, 20, HUB_DOWN),
    hub_button(CONTROL_BUTTON, 100, 420, 300, 35, HUB_SAVE),
    hub_button(CONTROL_BUTTON, 450, 520, 300, 35, HUB_EDIT),
    hub_button(CONTROL_BUTTON, 450, 420, 300, 35, HUB_SCENARIO),
    hub_button(CONTROL_BUTTON, 270, 342, 120, 30, HUB_DESCRIBE),
    hub_button(CONTROL_BUTTON, 240, 490, 60, 40, HUB_MULTI_OFF),
    hub_button(CONTROL_BUTTON, 310, 490, 60, 40, HUB_MULTI_ON),
    hub_button(CONTROL_BUTTON, 240, 490, 60, 40, HUB_INVASION_OFF),
    hub_button(CONTROL_BUTTON, 310, 490, 60, 40, HUB_INVASION_ON),
    // Narrower than the other views' back buttons: the save button begins at x 100.
    hub_button(CONTROL_BUTTON, 0, 450, 95, 36, HUB_BACK),
    control_end(),
};
ControlList hub_list;

// Which controls the map's kind shows.
void show_hub_controls() {
    const bool multiplayer = editor_map_is_multiplayer() != 0;
    auto show = [](size_t record, bool shown) { hub_records[record].hidden = shown ? 0 : 1; };
    for (const size_t r :
         {HubRecord::description, HubRecord::scroll_bar, HubRecord::up, HubRecord::down,
          HubRecord::describe, HubRecord::multi_off, HubRecord::multi_on})
        show(r, multiplayer);
    // The same condition guards HUB_SCENARIO in press_editor_menu_button; change them together.
    show(HubRecord::scenario, !multiplayer && editor_menus.map_loaded);
    show(HubRecord::invasion_off, invasion_scenario());
    show(HubRecord::invasion_on, invasion_scenario());
}

// Prepares the hub each time it is entered: pictures, player count, description height and
// preview. It leaves unsaved alone, so the mark outlives a trip to the map editor and back.
void enter_editor_menu_view() {
    ScreenManager& sm = screen_manager;
    EditorMenus& m = editor_menus;
    panel_manager_layer2.open_panel(-1, true);
    edit_boxes.begin_edit(kIdleField);
    sm.map_view_shown = 0;
    // Counting starts again from slot 0, so the builder picture becomes number 0, the one the run
    // function draws.
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("frontend_builder2.tgx");
    sprite_bank.load_tgx("kvr_back.tgx");
    if (editor_map_is_multiplayer()) {
        int32_t count = 0;
        // A player counts when a structure stands in the keep slot: a map with keeps for players
        // 1, 3 and 4 gives 3. Index 0 is passed over. The goods are emptied for each player, with
        // or without a keep.
        for (int32_t p = 1; p <= kMapPlayers; ++p) {
            PlayerRecord& r = players[p];
            if (r.key_structures[kKeepSlot].structure != 0) ++count;
            r.goods.fill(0);
        }
        map_header.map_player_count = count;
        players.game_state.start_goods.fill(0);
    }
    m.description_scroll = 0;
    m.description_height = 0;
    // Without a loaded map the height stays 0, which makes the scroll limit 0 too.
    if (m.map_loaded)
        m.description_height = text_resources.font(FONT_TINY).draw_wrapped(
            description_text(), 0, 0, kDescriptionWidth, 0, 0, WRAP_MEASURE_HEIGHT);
    render_map_preview();
    m.hovered = 0;
    show_hub_controls();
}

void run_editor_menu_view() {
    EditorMenus& m = editor_menus;
    // Repeated each frame, so the controls follow a change of the map's kind or state while the
    // hub is open.
    show_hub_controls();
    draw_centred_picture(0);
    draw_editor_title_line(false);
    // A multiplayer map's preview moves to the right, centred on x 600, because the description
    // box takes the left side.
    if (!editor_list_or_popup_open())
        draw_editor_map_preview(menu_x(editor_map_is_multiplayer() ? 600 : 400), menu_y(140));
    if (game_session.editor_simulate)
        text_resources.draw_string("Game Paused", menu_x(798), menu_y(576) - 12, -1, kCaptionColour,
                                   FONT_NORMAL, 0);
    // The switches name what they choose while the mouse is on them.
    constexpr std::array<int32_t, 4> kSwitchTexts = {45, 46, 29, 30};
    // HUB_MULTI_OFF is -3, so hovering -3 gives index 0 and text 45, and -6 gives index 3 and text
    // 30. The two bounds keep the index inside the table.
    if (m.hovered <= HUB_MULTI_OFF && m.hovered >= HUB_INVASION_ON && !editor_list_or_popup_open())
        text_resources.draw_text_id(kEditorGroup, kSwitchTexts[size_t(HUB_MULTI_OFF - m.hovered)],
                                    menu_x(0), menu_y(560) - 12, 600, kLitColour, FONT_NORMAL, 0);
    m.hovered = 0;
    // A finished save is noticed here: the flag is consumed and the unsaved mark goes with it,
    // after which leaving no longer asks.
    if (load_list.saved_flag) load_list.saved_flag = m.unsaved = 0;
    draw_editor_notice();
}

}  // namespace

void press_editor_menu_button(int32_t argument) {
    if (editor_list_or_popup_open()) return;
    EditorMenus& m = editor_menus;
    placement_input.place_count = 1;
    const bool multiplayer = editor_map_is_multiplayer() != 0;
    switch (argument) {
        case HUB_SAVE:
            if (multiplayer && !m.map_loaded) return;
            scenario.start_clock();
            // Cleared before the list opens, so that an earlier save is not taken for this one.
            load_list.saved_flag = 0;
            list_map_files(PANEL_SAVE_LIST);
            m.map_named = 1;
            return;
        case HUB_EDIT:
            if (m.map_loaded) edit_the_map();
            return;
        case HUB_SCENARIO:
            if (multiplayer || !m.map_loaded) return;
            m.unsaved = 1;
            return screen_manager.switch_screen(VIEW_SCENARIO_EDITOR, 0);
        case HUB_DESCRIBE:
            return open_editor_help_page(HUB_DESCRIPTION);
        case HUB_UP:
            // The arrows are repeat buttons, so holding one comes back here and moves 14 pixels
            // more each time until the end of the range.
            m.description_scroll = std::max(m.description_scroll - kScrollLine, 0);
            return;
        case HUB_DOWN:
            m.description_scroll = std::min(m.description_scroll + kScrollLine, scroll_limit());
            return;
        case HUB_MULTI_OFF:
        case HUB_MULTI_ON:
            // The option functions return references into the map header, so this assignment
            // changes the map itself.
            editor_multiplayer_option() = argument == HUB_MULTI_ON ? 1 : 0;
            return;
        case HUB_INVASION_OFF:
        case HUB_INVASION_ON:
            editor_invasion_option() = argument == HUB_INVASION_ON ? 1 : 0;
            return;
        case HUB_BACK:
            return leave_editor();
        default:
            return;
    }
}

// The list is initialised from the records before it is attached to the view. The hidden flags are
// set later, when the view is entered and run.
void register_editor_hub() {
    View::register_view(hub_view, VIEW_EDITOR_MENU, enter_editor_menu_view, redraw_background_view,
                        run_editor_menu_view);
    hub_list.init(hub_records);
    set_view_list(VIEW_EDITOR_MENU, hub_list);
}
