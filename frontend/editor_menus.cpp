/*
 * Runs the menus that lead into the map editor, and holds the state, map-header accessors and
 * drawing helpers they share with the editor's hub. The builder menu either loads a map, whose
 * result it polls from the load list, or starts a new one; the size view then builds the empty
 * world and goes on to the hub. The draw callbacks record the hovered button in editor_menus, and
 * the run functions draw the pictures and texts around the buttons. Drawing and presses of the
 * buttons pause while a list or popup is open.
 */
#include "frontend/editor_menus.h"

#include <array>
#include <cstdio>
#include <string>

#include "chimps/sector_map.h"
#include "chimps/tribe_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/front_end_menus.h"
#include "frontend/front_end_state.h"
#include "frontend/map_preview.h"
#include "frontend/mission_loading.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "ui/controls.h"
#include "ui/interface_services.h"
#include "ui/load_list.h"
#include "ui/map_view.h"
#include "ui/new_map_panel.h"
#include "ui/placement_input.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "ui/view.h"
#include "ui/view_lists.h"
#include "world/map_search.h"
#include "world/world_map.h"

// The one state shared by these views and the hub: hovered button, loaded, named and unsaved
// marks, and the description's scroll.
EditorMenus editor_menus;

int32_t editor_map_is_multiplayer() {
    return map_header.map_is_multiplayer;
}
// Multiplayer has a setter where its neighbours return references, because two copies must change
// together. Any non-zero value is stored as 1.
void set_editor_map_multiplayer(int32_t multiplayer) {
    // The build menu's queries read the scenario's copy.
    map_header.map_is_multiplayer = scenario.editor_multiplayer_map = multiplayer ? 1 : 0;
}
// This and the similar functions below return references, so callers both read and assign through
// them.
int32_t& editor_invasion_option() {
    return map_header.scenario_option;
}
int32_t& editor_multiplayer_option() {
    return map_header.multiplayer_option;
}
int32_t& editor_map_kind() {
    return map_header.map_kind;
}
int32_t& editor_scenario_type() {
    return scenario_saved_state.scenario_type;
}
int32_t& editor_template_map() {
    return map_header.template_flag;
}

namespace {

constexpr int32_t kEditorGroup = 11;
constexpr int32_t kLitColour = 0xCCFAFF, kCaptionColour = 0xC2F0EB, kGreyColour = 0x7F7F7F;
constexpr int32_t kHoverSound = 146;
constexpr int32_t kIdleField = 9;
constexpr int32_t kGameViewPanelKind = 10;
// Stands in for a map size of 0, that is, when no size has been set yet.
constexpr int32_t kFullMap = 400;
constexpr int32_t kSmallestPreviewMap = 100;

View builder_view, map_kind_view, map_size_view;

// A newly hovered button speaks once; the word is the view's hovered argument.
void note_hover(int32_t argument, bool sound) {
    EditorMenus& m = editor_menus;
    if (current_button.lit) {
        // The sound plays on the change only; while the mouse rests on the button, hovered already
        // equals its argument.
        if (m.hovered != argument && sound) fx_manager.play_fx(kHoverSound);
        m.hovered = argument;
    } else if (m.hovered == argument) {
        // An unlit button clears only its own mark. When the mouse moves from button 2 up to
        // button 1, button 1 is drawn first and writes 1, and button 2 must then leave that alone.
        m.hovered = 0;
    }
}

// The menu pictures of a view, counted again from slot 0, with the shared background last.
void load_view_pictures(const char* first, const char* second = nullptr) {
    // Without this the pictures would be added after the previous view's, and picture 0 would be
    // the wrong one.
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx(first);
    if (second) sprite_bank.load_tgx(second);
    sprite_bank.load_tgx("kvr_back.tgx");
}

void run_background_view() {
    // Picture 1 is the alternative for an open popup only when three pictures are loaded; with
    // two, slot 1 is the shared background, so picture 0 stays.
    draw_centred_picture(popup_stack.current != 0 && sprite_bank.tgx_count > 2 ? 1 : 0);
    draw_editor_notice();
}

// The world's refreshes after its size or contents changed wholesale.
void refresh_whole_world() {
    // The passability is marked stale first, then moves, regions and structure tiles are
    // recomputed from the new world. Callers must have set the map size before this.
    map_search.passability_dirty = 1;
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
    structure_table.refresh_all_structure_tiles();
}

void redraw_minimap() {
    minimap_draw_terrain_rows(0, 100);
    minimap_draw_overlay_rows(0, 100);
}

// ---- Builder menu -----------------------------------------------------------------------------

constexpr int32_t kBuilderLoad = 1, kBuilderNew = 2, kBuilderBack = 5;
// The captions are kept apart from the arguments because the numbers differ: the new-map button is
// argument 2 but text 14. The back button needs no constant, its argument 5 being its text as
// well.
constexpr int32_t kBuilderLoadCaption = 1, kBuilderNewCaption = 14;

// Puts the session into the state the editor expects: map editor mode, no mission, a valid local
// player and no loaded map. The run function calls it again after a cancelled load.
void enter_builder_menu_view() {
    ScreenManager& sm = screen_manager;
    load_view_pictures("frontend_builder.tgx", "frontend_builder2.tgx");
    load_list.loaded_flag = 0;
    game_session.current_mission = 0;
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    NetSession& n = net_session;
    // A slot or player id that is already set is kept; only the unset values 0 and kNoPlayerId
    // become 1. The slot is settled first because it indexes slot_player_ids just below.
    if (n.local_slot == 0) n.local_slot = 1;
    if (n.local_player_id == 0 || n.local_player_id == kNoPlayerId) n.local_player_id = 1;
    n.slot_player_ids[size_t(n.local_slot)] = n.local_player_id;
    players.init_teams();
    sm.game_view_kind = kGameViewPanelKind;
    editor_menus.map_loaded = 0;
    editor_menus.hovered = 0;
}

void run_builder_menu_view() {
    run_background_view();
    // The load list reports how it ended: a map loaded goes on to the hub, a cancel starts the
    // menu afresh.
    LoadList& l = load_list;
    if (l.loaded_flag == 1) {
        // Cleared before the switch, so one loaded map leads to the hub once.
        l.loaded_flag = 0;
        screen_manager.switch_screen(VIEW_EDITOR_MENU, 0);
    } else if (l.loaded_flag == -1) {
        // Entering again also sets loaded_flag to 0, which keeps the cancel from being handled on
        // each following frame.
        enter_builder_menu_view();
    }
}

void draw_builder_button(int32_t argument) {
    if (editor_list_or_popup_open()) return;
    // The back button is marked as hovered but makes no sound.
    note_hover(argument, argument != kBuilderBack);
    const int32_t index = argument == kBuilderLoad  ? kBuilderLoadCaption
                          : argument == kBuilderNew ? kBuilderNewCaption
                                                    : argument;
    draw_editor_text_button(index);
}

// The buttons of this menu share their size, press action and drawing; the argument tells them
// apart.
constexpr Control builder_button(int32_t argument, int32_t x, int32_t y) {
    return control_record(CONTROL_BUTTON, x, y, 170, 36, on_front_end_menu_button, argument,
                          draw_builder_button, 0, DRAW_KIND_PLAIN);
}

std::array<Control, 4> builder_records = {
    builder_button(kBuilderLoad, 141, 182),
    builder_button(kBuilderNew, 141, 252),
    builder_button(kBuilderBack, 0, 450),
    control_end(),
};
ControlList builder_list;

// ---- New map size -----------------------------------------------------------------------------

constexpr std::array<int32_t, 4> kMapSizes = {160, 200, 300, 400};
// Lies outside 1..4, the arguments that index kMapSizes.
constexpr int32_t kSizeBack = 7;

// The preview is rendered once on entry; the run function then only draws it.
void enter_editor_map_size_view() {
    load_view_pictures("frontend_builder2.tgx");
    render_map_preview();
    editor_menus.hovered = 0;
}

void run_editor_map_size_view() {
    draw_centred_picture(0);
    draw2d.to_map_buffer = 0;
    draw2d.draw_panel_strip(menu_x(100), menu_y(30), 600);
    text_resources.draw_text_id(kEditorGroup, 20, menu_x(0), menu_y(59) - 12, 800, kCaptionColour,
                                FONT_MEDIUM, 0);
    // The preview is left out under an open list or popup, as the buttons are.
    if (!editor_list_or_popup_open()) draw_editor_map_preview(menu_x(600), menu_y(190));
    draw_editor_notice();
}

void draw_editor_map_size_button(int32_t argument) {
    if (editor_list_or_popup_open()) return;
    note_hover(argument, true);
    const CurrentButton& b = current_button;
    // The back button must leave here, because its argument 7 would index past the four sizes
    // below.
    if (argument == kSizeBack) return draw_editor_text_button(5);
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, b.lit ? 8 : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
    const int32_t size = kMapSizes[size_t(argument - 1)];
    char label[16];
    // The longest label, "400x400", takes 8 bytes with its terminator and so fits the 16.
    std::snprintf(label, sizeof label, "%dx%d", int(size), int(size));
    text_resources.draw_string(label, b.x, b.y + 19, b.width, b.lit ? kLitColour : kCaptionColour,
                               FONT_NORMAL, 0);
}

// Size buttons differ only in height on the screen and argument; argument n stands for kMapSizes[n
// - 1].
constexpr Control size_button(int32_t argument, int32_t y) {
    return control_record(CONTROL_BUTTON, 75, y, 250, 55, press_editor_map_size_button, argument,
                          draw_editor_map_size_button, 0, DRAW_KIND_PLAIN);
}

// The rows are 70 apart and 55 high, which leaves a gap of 15 between them.
std::array<Control, 6> map_size_records = {
    size_button(1, 167),
    size_button(2, 237),
    size_button(3, 307),
    size_button(4, 377),
    control_record(CONTROL_BUTTON, 0, 450, 120, 36, press_editor_map_size_button, kSizeBack,
                   draw_editor_map_size_button, 0, DRAW_KIND_PLAIN),
    control_end(),
};
ControlList map_size_list;

// ---- Map kind ---------------------------------------------------------------------------------

constexpr int32_t kKindBack = 7;
// Label and help text of buttons 1..3.
struct KindText {
    // Label and help are separate pairs because they can come from different text groups.
    int32_t group, index, help_group, help_index;
};
constexpr std::array<KindText, 3> kKindTexts = {{
    {13, 1, 8, 267},
    {251, 2, 251, 5},
    {13, 2, 8, 268},
}};

void enter_editor_map_kind_view() {
    load_view_pictures("frontend_builder.tgx");
    // Each visit starts with the invasion option off, so a choice made for an earlier map does not
    // carry over.
    editor_invasion_option() = 0;
    editor_menus.hovered = 0;
}

void run_editor_map_kind_view() {
    draw_centred_picture(0);
    // The help line under the buttons shows the hovered kind's description.
    const int32_t hovered = editor_menus.hovered;
    // The back button is 7 and no button is 0; neither has a row in kKindTexts, so both are kept
    // out of the index.
    if (hovered >= 1 && hovered <= 3 && !editor_list_or_popup_open()) {
        const KindText& t = kKindTexts[size_t(hovered - 1)];
        text_resources.draw_text_id_block(t.help_group, t.help_index, menu_x(155), menu_y(414), 500,
                                          kLitColour, FONT_NORMAL, 0);
    }
    draw_editor_notice();
}

void draw_editor_map_kind_button(int32_t argument) {
    if (editor_list_or_popup_open()) return;
    note_hover(argument, true);
    // As in the size view, the back button goes before the table lookup, which holds for 1..3
    // only.
    if (argument == kKindBack) return draw_editor_text_button(5);
    const CurrentButton& b = current_button;
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, b.lit ? 8 : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
    const KindText& t = kKindTexts[size_t(argument - 1)];
    const int32_t language = text_resources.language;
    // The longer words of these languages take the smaller font.
    const bool small =
        language == LANGUAGE_FRENCH || language == LANGUAGE_ITALIAN || language == LANGUAGE_SPANISH;
    // The smaller font is placed one pixel lower, at 20 instead of 19.
    text_resources.draw_text_id(t.group, t.index, b.x + 26, b.y + (small ? 20 : 19), 0,
                                b.lit ? kLitColour : kCaptionColour,
                                small ? FONT_SMALL : FONT_NORMAL, 0);
}

constexpr Control kind_button(int32_t argument, int32_t x, int32_t y, int32_t width) {
    return control_record(CONTROL_BUTTON, x, y, width, 55, press_editor_map_kind_button, argument,
                          draw_editor_map_kind_button, 0, DRAW_KIND_PLAIN);
}

std::array<Control, 5> map_kind_records = {
    kind_button(1, 141, 77, 300),
    kind_button(2, 141, 147, 300),
    kind_button(3, 141, 217, 300),
    control_record(CONTROL_BUTTON, 0, 450, 120, 36, press_editor_map_kind_button, kKindBack,
                   draw_editor_map_kind_button, 0, DRAW_KIND_PLAIN),
    control_end(),
};
ControlList map_kind_list;

}  // namespace

// ---- Shared drawing -----------------------------------------------------------------------------

int32_t menu_x(int32_t x) {
    // Views give positions in the menu's own layout; adding the display origin turns them into
    // screen positions. Control records hold layout positions without it.
    return display.origin_x + x;
}
int32_t menu_y(int32_t y) {
    return display.origin_y + y;
}

// True while a popup is current or a panel is open. Panel ids start at 0, and -1, the value passed
// to open_panel to close one, means none. Button drawing and press handlers both test this, so a
// button that is not drawn cannot be pressed either.
bool editor_list_or_popup_open() {
    return popup_stack.current != 0 || panel_manager.open_id >= 0;
}

// The common redraw function of the editor's menu views: it wipes the screen, draws the border and
// sets the origin that menu_x and menu_y add.
void redraw_background_view() {
    clear_screen();
    draw_menu_border();
    set_front_layout_origin();
}

void draw_editor_notice() {
    draw_front_end_notice();
}

void draw_editor_text_button(int32_t index, bool greyed) {
    CurrentButton& b = current_button;
    // The light is dropped first, so that a greyed button under the mouse takes neither the lit
    // shade nor the lit colour, and its caller finds it unlit.
    if (greyed) b.lit = 0;
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1,
                      greyed  ? 24
                      : b.lit ? 8
                              : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, colour_black);
    const int32_t colour = greyed ? kGreyColour : b.lit ? kLitColour : kCaptionColour;
    const bool small = index == 9;  // the description's button is lower and narrower
    text_resources.draw_text_id(kEditorGroup, index, b.x, b.y + (small ? 8 : 10), b.width, colour,
                                small ? FONT_SMALL : FONT_NORMAL, 0);
    // Written on each drawing, so a button that is no longer greyed becomes usable again.
    b.disabled = greyed ? 1 : 0;
}

// Draws the preview in a square 200 wide, with c as its centre column and t as its top, then
// frames just the part the map covers and labels its size.
void draw_editor_map_preview(int32_t c, int32_t t) {
    const int32_t n = world_map.map_size == 0 ? kFullMap : world_map.map_size;
    // Where the whole map lands in the square: the picture is drawn 200 pixels wide, smaller
    // maps standing in its middle.
    int32_t left = c - 100, top = t, side = 200;
    // Sizes not listed, such as 200 and 400, keep the whole square. A 160 map is framed 160 wide
    // with a margin of 20 on each side, and a 300 map at half size, 150 wide, with a margin of 25.
    if (n == kSmallestPreviewMap) left = c - 50, top = t + 50, side = 100;
    if (n == 160) left = c - 80, top = t + 20, side = 160;
    if (n == 300) left = c - 75, top = t + 25, side = 150;
    draw2d.to_map_buffer = 0;
    draw_map_preview(c - 100, t);
    const uint16_t frame = make_pixel(0x40, 0x38, 0x28);
    // Two rectangles, one pixel apart, make a frame two pixels thick.
    draw2d.draw_rect(left, top, left + side - 1, top + side - 1, frame);
    draw2d.draw_rect(left - 1, top - 1, left + side, top + side, frame);
    char label[16];
    std::snprintf(label, sizeof label, "%dx%d", int(n), int(n));
    const int32_t right = left + side;
    const int32_t width = text_resources.text_width(label, FONT_TINY);
    // The label's tab sits above the frame's right corner and grows with the text: 15 pixels wider
    // than the label and 15 high.
    draw2d.shade_rect(right - width - 15, top - 15, right, top, 12);
    text_resources.draw_string(label, right - 5, top - 11, -1, kCaptionColour, FONT_TINY, 0);
}

void draw_editor_title_line(bool play_menu) {
    draw2d.to_map_buffer = 0;
    draw2d.draw_panel_strip(menu_x(48), menu_y(6), 704);
    // In the editor an unloaded map leaves the strip bare; the play menu has its title in any
    // case.
    if (!play_menu && !editor_menus.map_loaded) return;
    TextResources& t = text_resources;
    const int32_t x = menu_x(140), y = menu_y(35) - 12;
    // The pieces are all given the same x and y, so the order of these calls is the order of the
    // line: kind of map, scenario type, then name.
    auto piece = [&](const char* text) {
        t.draw_text(text, x, y, 0, kCaptionColour, FONT_NORMAL, 1, 0);
    };
    t.draw_text("", x, y, 0, kCaptionColour, FONT_NORMAL, 0, 0);
    if (play_menu) {
        piece(t.get_text(kEditorGroup, 34));
    } else if (editor_map_is_multiplayer()) {
        piece(t.get_text(kEditorGroup, 13));
    } else {
        piece(t.get_text(kEditorGroup, 12));
        const int32_t type = editor_scenario_type();
        constexpr std::array<int32_t, 4> kTypeTexts = {28, 29, 30, 33};
        // The type indexes kTypeTexts directly, so a value outside the known types must add no
        // text.
        if (type >= SCN_TYPE_SIEGE && type <= SCN_TYPE_JUST_BUILD) {
            int32_t index = kTypeTexts[size_t(type)];
            // An invasion with its option set is named by text 30 instead of the table's entry.
            if (type == SCN_TYPE_INVASION && editor_invasion_option()) index = 30;
            piece(" - ");
            piece(t.get_text(kEditorGroup, index));
        }
    }
    piece(" - ");
    // The name comes from the save list's name field, which holds the map's name only once
    // map_named is set; until then text 24 is shown.
    piece(editor_menus.map_named ? edit_boxes.field_text(kSaveNameField)
                                 : t.get_text(kEditorGroup, 24));
}

// ---- Actions ------------------------------------------------------------------------------------

void start_new_editor_map() {
    ScreenManager& sm = screen_manager;
    // Resets players, world, header and scenario to those of a blank map. The caller decides
    // afterwards whether it is a multiplayer map and which view comes next.
    sm.map_view_shown = 0;
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("frontend_builder2.tgx");
    players.clear_records();
    players.clear_signposts();
    world_map.reset_world();
    // The current size is kept across the reset, with 400 when there is none. The refreshes
    // follow, since they work on the world at its new size.
    world_map.set_map_size(world_map.map_size == 0 ? kFullMap : world_map.map_size);
    refresh_whole_world();
    world_map.request_world_refresh();
    redraw_minimap();
    map_view.clamp_scroll();
    map_header.map_has_built_in_title = 0;
    map_header.map_title_number = 0;
    map_header.map_description.fill(0);
    placement_input.place_count = 1;
    // Must come before the availability is filled in below, so that the reset cannot undo it.
    scenario.reset();
    tribe_table.clear_scenario_markers();
    editor_multiplayer_option() = 0;
    // Everything may be built and every weapon made on a new map until its scenario says not.
    scenario.make_every_row_available();
    game_session.weapon_availability.fill(1);
    editor_template_map() = 0;
    // A new map has no file name yet.
    editor_menus.map_named = 0;
    // Loaded last, after the builder picture, in the same order as load_view_pictures uses.
    sprite_bank.load_tgx("kvr_back.tgx");
}

void press_editor_map_size_button(int32_t argument) {
    if (editor_list_or_popup_open()) return;
    ScreenManager& sm = screen_manager;
    if (argument == kSizeBack) return sm.switch_screen(VIEW_BUILDER_MENU, 0);
    // Guards the index below: with four sizes, only 1..4 pass.
    if (argument < 1 || argument > int32_t(kMapSizes.size())) return;
    // Argument 3, for example, builds a world of kMapSizes[2] = 300. The header fields are then
    // set for a fresh editable map with no title or description.
    build_empty_world_of_size(kMapSizes[size_t(argument - 1)]);
    map_header.map_has_built_in_title = 0;
    editor_map_kind() = MAP_KIND_EDITABLE;
    map_header.map_description.fill(0);
    sm.switch_screen(VIEW_EDITOR_MENU, 0);
    // The builder menu's entry cleared this mark; setting it is what lets the hub show the title
    // and open the map and scenario editors.
    editor_menus.map_loaded = 1;
}

void press_editor_map_kind_button(int32_t argument) {
    if (editor_list_or_popup_open()) return;
    ScreenManager& sm = screen_manager;
    switch (argument) {
        // These two change only the type and the multiplayer mark and keep the map already started
        // by the builder menu. Button 3 starts a new one.
        case 1:
        case 2:
            // A scenario type is a single-player map's.
            editor_scenario_type() = argument == 1 ? SCN_TYPE_JUST_BUILD : SCN_TYPE_INVASION;
            set_editor_map_multiplayer(0);
            return sm.switch_screen(VIEW_EDITOR_NEW_MAP_SIZE, 0);
        case 3:
            start_new_editor_map();
            // Set after the new map is started, so that none of its resets can overwrite the mark.
            set_editor_map_multiplayer(1);
            sm.switch_screen(VIEW_EDITOR_NEW_MAP_SIZE, 0);
            return front_end_state.reset_player_colours();
        case kKindBack:
            return sm.switch_screen(VIEW_BUILDER_MENU, 0);
        default:
            return;
    }
}

void on_front_end_menu_button(int32_t argument) {
    if (editor_list_or_popup_open()) return;
    // A notice from an earlier action disappears with the next press.
    front_end_notice.clear();
    ScreenManager& sm = screen_manager;
    switch (argument) {
        case kBuilderLoad:
            // Only opens the list; run_builder_menu_view learns the outcome from loaded_flag.
            return list_map_files(PANEL_LOAD_LIST);
        case kBuilderNew:
        case 3:
            // A new map starts as a multiplayer map; the map kind view (Escape in the size
            // view) makes it a single-player scenario instead.
            start_new_editor_map();
            set_editor_map_multiplayer(1);
            front_end_state.reset_player_colours();
            return sm.switch_screen(VIEW_EDITOR_NEW_MAP_SIZE, 0);
        case kBuilderBack:
            return sm.switch_screen(VIEW_MAIN_MENU, 0);
        default:
            return;
    }
}

// Closes any open panel and steps one view back: size to kind, kind to builder menu, builder menu
// to main menu. The result tells the caller whether the view was one of these.
bool escape_from_editor_menu(int32_t view) {
    ScreenManager& sm = screen_manager;
    switch (view) {
        case VIEW_BUILDER_MENU:
            panel_manager.open_panel(-1, true);
            sm.switch_screen(VIEW_MAIN_MENU, 0);
            return true;
        // The hub closes its panel but stays, so Escape cannot pass by the question about unsaved
        // changes.
        case VIEW_EDITOR_MENU:
            panel_manager.open_panel(-1, true);
            return true;
        case VIEW_EDITOR_MAP_KIND:
            panel_manager.open_panel(-1, true);
            sm.switch_screen(VIEW_BUILDER_MENU, 0);
            return true;
        case VIEW_EDITOR_NEW_MAP_SIZE:
            panel_manager.open_panel(-1, true);
            sm.switch_screen(VIEW_EDITOR_MAP_KIND, 0);
            return true;
        default:
            return false;
    }
}

// Registers the views, then initialises each control list before attaching it to its view. The hub
// and the play menu register themselves through the last two calls.
void register_editor_menus() {
    View::register_view(builder_view, VIEW_BUILDER_MENU, enter_builder_menu_view,
                        redraw_background_view, run_builder_menu_view);
    View::register_view(map_size_view, VIEW_EDITOR_NEW_MAP_SIZE, enter_editor_map_size_view,
                        redraw_background_view, run_editor_map_size_view);
    View::register_view(map_kind_view, VIEW_EDITOR_MAP_KIND, enter_editor_map_kind_view,
                        redraw_background_view, run_editor_map_kind_view);
    builder_list.init(builder_records);
    map_size_list.init(map_size_records);
    map_kind_list.init(map_kind_records);
    set_view_list(VIEW_BUILDER_MENU, builder_list);
    set_view_list(VIEW_EDITOR_NEW_MAP_SIZE, map_size_list);
    set_view_list(VIEW_EDITOR_MAP_KIND, map_kind_list);
    register_editor_hub();
    register_editor_play_menu();
}
