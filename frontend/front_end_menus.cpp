/*
 * Carries the player from the logo pages through the intro video and the name check to the main
 * menu, and on into the rest of the front end. A view is built from callbacks: enter loads its
 * pictures, redraw clears the screen and places the layout, run draws a frame and may ask the
 * screen manager for the next view. Pictures are addressed by load order, so an enter that loads
 * some first sets the slot count to 0. Menu buttons share their callbacks and are told apart by
 * argument. register_front_end_views must run before these views can be shown.
 */
#include "frontend/front_end_menus.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/core/strings.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "engine/video/video_player.h"
#include "frontend/campaign_menus.h"
#include "frontend/credits_view.h"
#include "frontend/editor_menus.h"
#include "frontend/end_game_views.h"
#include "frontend/front_end_state.h"
#include "frontend/game_setup_view.h"
#include "frontend/game_start.h"
#include "frontend/hall_of_fame_view.h"
#include "frontend/map_select_view.h"
#include "frontend/mission_loading.h"
#include "frontend/network_panels.h"
#include "frontend/scenario_editor.h"
#include "frontend/setup_panels.h"
#include "frontend/slide_views.h"
#include "frontend/tutorial_start.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "ui/confirm_box.h"
#include "ui/controls.h"
#include "ui/help_tip.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"

// An empty slot draws nothing. An 800x600 picture on a 1024x768 screen lands at (112, 84), the
// corner of the centred layout.
void draw_centred_picture(int32_t slot) {
    if (!sprite_bank.tgx_slot_loaded(slot)) return;
    sprite_bank.draw_tgx(slot, (display.width - sprite_bank.tgx_width(slot)) / 2,
                         (display.height - sprite_bank.tgx_height(slot)) / 2);
}

void clear_screen() {
    draw2d.to_map_buffer = 0;
    draw2d.fill_rect(0, 0, display.width - 1, display.height - 1, colour_black);
}

// The border is taken to be the last picture loaded, so a view that calls this must load its
// border after its other pictures. One larger dimension is enough: 1280x720 gets the border
// although it is lower than 768.
void draw_menu_border() {
    constexpr int32_t kBorderMinWidth = 1024, kBorderMinHeight = 768;
    if (display.width <= kBorderMinWidth && display.height <= kBorderMinHeight) return;
    draw_centred_picture(sprite_bank.tgx_count - 1);
}

// Controls are placed in 800x600 layout coordinates, so the control set and the list already
// active both need the current origin. A view may have no active list, hence the test.
void set_front_layout_origin() {
    view_control_set.origin_x = display.origin_x;
    view_control_set.origin_y = display.origin_y;
    if (view_control_set.active_list) {
        view_control_set.active_list->origin_x = display.origin_x;
        view_control_set.active_list->origin_y = display.origin_y;
    }
}

void draw_front_end_notice() {
    constexpr int32_t kNoticeX = 141, kNoticeY = 140, kNoticeWidth = 520, kNoticeHeight = 36;
    constexpr int32_t kNoticeColour = 0xFFD0A0;
    if (front_end_notice.empty()) return;
    const int32_t x = display.origin_x + kNoticeX, y = display.origin_y + kNoticeY;
    draw2d.shade_rect(x, y, x + kNoticeWidth, y + kNoticeHeight, 24);
    draw2d.draw_rect(x, y, x + kNoticeWidth, y + kNoticeHeight, colour_black);
    text_resources.draw_string(front_end_notice.c_str(), x + 8, y + 8, kNoticeWidth - 16,
                               kNoticeColour, FONT_SMALL, 0);
}

// clang-format off
const std::array<KnownPlayerName, 10> known_player_names = {{
    {"Aldric", "name_aldric.wav"},
    {"Bertram", "name_bertram.wav"},
    {"Cedric", "name_cedric.wav"},
    {"Edmund", "name_edmund.wav"},
    {"Godfrey", "name_godfrey.wav"},
    {"Hugh", "name_hugh.wav"},
    {"Matilda", "name_matilda.wav"},
    {"Rowena", "name_rowena.wav"},
    {"Walter", "name_walter.wav"},
    {"William", "name_william.wav"},
}};
// clang-format on

const char* player_name_greeting(const char* player_name) {
    if (!player_name) return nullptr;
    // The order of the table decides between two matches: "William Hugh" is greeted as Hugh, whose
    // row comes first.
    for (const KnownPlayerName& row : known_player_names)
        if (contains_word(player_name, row.name)) return row.speech;
    return nullptr;
}

// Static storage starts this zeroed, so the first entry shows page 0 with no skip armed.
LogoState logo_state;
int32_t main_menu_hovered;

namespace {

// A whole fade takes 32 levels of 20 ms, 640 ms.
constexpr int32_t kFadeMsPerLevel = 20;
constexpr int32_t kFullLevel = 32;
constexpr int32_t kLongHoldMs = 6000;
constexpr int32_t kShortHoldMs = 2500;
constexpr int32_t kTitleGroup = 258;
constexpr int32_t kCaptionGroup = 5;
constexpr int32_t kLitColour = 0xCCFAFF;
constexpr int32_t kCaptionColour = 0xC2F0EB;
constexpr int32_t kGreyColour = 0x7F7F7F;
constexpr int32_t kDirectDraw7 = 0x700;
constexpr int32_t kHighlightFile = 148;
constexpr int32_t kLayoutWidth = 800;
constexpr int32_t kHelpRowBase = 399;  // rows 400.. are the main menu's, by argument
constexpr int32_t kQuitHoverSound = 251;
constexpr int32_t kMenuHoverSound = 146;
constexpr int32_t kVersionNumber = 41;

View logos_view, intro_view, player_name_view, main_menu_view;
int32_t main_menu_background_slot;

// ---- Logos ------------------------------------------------------------------------------

void next_logo_page() {
    // Pages 0 and 1 switch to the view that is already showing; this relies on enter_logos_view
    // running again to load the next picture and restart the fade. After page 2 the intro takes
    // over.
    LogoState& s = logo_state;
    if (s.page < 2) {
        ++s.page;
        screen_manager.switch_screen(VIEW_LOGOS, 0);
    } else {
        screen_manager.switch_screen(VIEW_INTRO_VIDEO, 0);
    }
}

void enter_logos_view() {
    LogoState& s = logo_state;
    // With the count at 0 the page's picture goes into slot 0, the one run_logos_view draws. Page
    // 2 loads nothing, as it is a line of text.
    sprite_bank.tgx_count = 0;
    if (s.page == 0) sprite_bank.load_tgx("logo1.tgx");
    if (s.page == 1) sprite_bank.load_tgx("logo2.tgx");
    s.phase = 0;
    s.level = 0;
    s.phase_start = interface_now();
    // A press may arm the skip in the very frame that brings the page in (input runs before the
    // view is entered): its release must end this page, so the arm is kept.
}

void redraw_logos_view() {
    clear_screen();
}

// Each phase is timed from its own phase_start. Page 1 takes at least 640 + 6000 + 640 = 7280 ms,
// the other two at least 3780 ms.
void run_logos_view() {
    LogoState& s = logo_state;
    const int32_t steps = int32_t((interface_now() - s.phase_start) / kFadeMsPerLevel);
    switch (s.phase) {
        case 0:
            // A late frame is clamped: 900 ms gives 45 steps but level 32. The hold then starts
            // its own clock, so the delay takes nothing from it.
            s.level = std::min(steps, kFullLevel);
            if (s.level == kFullLevel) s.phase = 1, s.phase_start = interface_now();
            break;
        case 1:
            if (interface_now() - s.phase_start >=
                uint32_t(s.page == 1 ? kLongHoldMs : kShortHoldMs))
                s.phase = 2, s.phase_start = interface_now();
            break;
        default:
            // The same count runs downwards: 320 ms into the fade-out is 16 steps, so the level is
            // 16.
            s.level = std::max(kFullLevel - steps, 0);
            if (steps >= kFullLevel) next_logo_page();
            break;
    }
    clear_screen();
    // At level 0 the shade turns every pixel black: the page is the cleared screen.
    if (s.level == 0) return;
    if (s.page < 2) {
        draw_centred_picture(0);
    } else {
        text_resources.draw_text_id(kTitleGroup, 0, 0, display.height / 2 - 30, display.width,
                                    kCaptionColour, FONT_LARGE, 0);
    }
    // The shade covers the whole display after the page is drawn, so picture and text fade alike.
    // At full level it is left out.
    if (s.level < kFullLevel)
        draw2d.shade_rect(0, 0, display.width - 1, display.height - 1, s.level);
}

// A press arms the skip; its release ends the page at once.
void skip_logo_page(int32_t) {
    // This looks at the mouse buttons but not at its position, so a click anywhere counts. A
    // release with no press seen before it does nothing.
    if (mouse.left_pressed) logo_state.skip_armed = 1;
    if (logo_state.skip_armed && mouse.left_released) {
        // Disarmed before the page changes, so that one click ends one page; left armed, the next
        // release alone would end the following page too.
        logo_state.skip_armed = 0;
        next_logo_page();
    }
}

std::array<Control, 2> logos_records = {control_routine(skip_logo_page), control_end()};
ControlList logos_list;

// ---- Intro video and player name --------------------------------------------------------

uint32_t intro_start;

// ---- First-start name entry ----------------------------------------------------------------

constexpr int32_t kNameEntryGroup = 74, kNameEntryDefault = 48;
constexpr int32_t kIdleField = 9;  // the field that takes keys when none is being edited
constexpr int32_t kNameEntryButtonGroup = 8, kNameEntryButton = 302;
constexpr int32_t kNameFieldX = 80, kNameFieldY = 100, kNameFieldWidth = 340, kNameFieldHeight = 34;
constexpr int32_t kNameEntryTitleGroup = 5, kNameEntryTitle = 6, kNameEntryTitleY = 40;

// Enter in the field or the panel's button: the name stands, editing passes to the idle field and
// the main menu comes in.
void confirm_player_name() {
    // Nothing is copied here: the name stays in edit field 0, where enter_player_name_view reads
    // it. Panel -1 closes the entry panel, and moving to the idle field keeps later keys out of
    // the name.
    panel_manager.open_panel(-1, false);
    edit_boxes.begin_edit(kIdleField);
    screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
}

void draw_name_entry_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
    fill_panel_inside(x, y, width, height);
    text_resources.draw_text_id(kNameEntryTitleGroup, kNameEntryTitle, x, y + kNameEntryTitleY,
                                width, kLitColour, FONT_MEDIUM, 0);
    const int32_t fx = x + kNameFieldX, fy = y + kNameFieldY;
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(fx, fy, fx + kNameFieldWidth - 1, fy + kNameFieldHeight - 1, 12);
    draw2d.draw_rect(fx, fy, fx + kNameFieldWidth - 1, fy + kNameFieldHeight - 1, colour_black);
    EditBoxes& e = edit_boxes;
    const int32_t font = e.font[0];
    const char* text = e.field_text(0);
    text_resources.draw_string(text, fx + 6, fy + 8, 0, kLitColour, font, 0);
    // The caret is drawn only while field 0 is the one being edited.
    if (!e.editing || e.active != 0) return;
    // The caret stands after the text before it, so that part is measured in the font the text was
    // drawn with. The 6 is the text's own left margin.
    const int32_t caret = fx + 6 + text_resources.text_width_n(text, e.caret[0], font);
    draw2d.fill_rect(caret, fy + 5, caret + 1, fy + kNameFieldHeight - 6,
                     make_pixel(0xCC, 0xFA, 0xFF));
}

void on_name_entry_button(int32_t) {
    // The click is dropped first, so that the main menu does not find it still waiting.
    mouse.clear_clicks();
    confirm_player_name();
}

void draw_name_entry_button(int32_t) {
    draw_box_button(kNameEntryButtonGroup, kNameEntryButton, true);
}

std::array<Control, 2> name_entry_records = {
    control_record(CONTROL_BUTTON, 100, 160, 300, 30, on_name_entry_button, kNameEntryButton,
                   draw_name_entry_button, 0, DRAW_KIND_PLAIN),
    control_end(),
};
ControlList name_entry_list;

// This view has no redraw callback, so the screen is cleared here. The offset (80, 60) centres a
// 640x480 picture in the 800x600 layout.
void enter_intro_view() {
    clear_screen();
    intro_start = interface_now();
    video_player.open_slot(0, "KVRZ_Intro3.bik", 0, 0, display.origin_x + 80, display.origin_y + 60,
                           0);
}

// A missing or unreadable video leaves the slot empty and the view passes on at once.
void run_intro_view() {
    // A release in the first 400 ms is ignored, such as one left from clicking through the logos.
    // Skipping only closes the slot; the test below then leaves the view, as it does when the
    // video ends by itself.
    if (interface_now() - intro_start > uint32_t(kIntroSkipAfterMs) && mouse.left_released)
        video_player.close_slot(0);
    if (!video_player.slot_open(0)) screen_manager.switch_screen(VIEW_PLAYER_NAME, 0);
}

// Declared early because the name view calls all three before they are defined.
void enter_main_menu_view();
void redraw_main_menu_view();
void run_main_menu_view();

// The player is greeted by his name. One who has a name goes straight on: the menu is entered,
// drawn and run in this same frame, so that no frame is spent on a view that shows nothing. One
// without (a first start) types it into the entry panel over the menu background.
bool player_name_view_left;

void enter_player_name_view() {
    const char* name = edit_boxes.field_text(0);
    // A null or unknown name gives no greeting file, and the generic line is spoken instead. This
    // comes before the name is tested, so a first-time player hears it too.
    if (const char* greeting = player_name_greeting(name))
        fx_manager.play_speech_file(greeting);
    else
        fx_manager.play_speech_line(0);
    if (name && name[0]) {
        // Set before the menu runs, so that run_player_name_view does nothing if it is still
        // called for this entry.
        player_name_view_left = true;
        screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
        // The pending switch is applied at once, then the menu's callbacks run in their usual
        // order. Enter has to come first: redraw and run draw from the slots it loads.
        screen_manager.apply_pending_switch();
        enter_main_menu_view();
        redraw_main_menu_view();
        run_main_menu_view();
        return;
    }
    player_name_view_left = false;
    // The background takes slot 0 for run_player_name_view, and the border is loaded last for
    // draw_menu_border.
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("frontend_combat3.tgx");
    sprite_bank.load_tgx("kvr_back.tgx");
    // Editing must begin before the next two calls: they name no field and work on the one being
    // edited.
    edit_boxes.begin_edit(0);
    edit_boxes.set_text(text_resources.get_text(kNameEntryGroup, kNameEntryDefault));
    edit_boxes.caret_to_end();
    panel_manager.open_panel(PANEL_PLAYER_NAME_ENTRY, false);
}

void redraw_player_name_view() {
    clear_screen();
    draw_menu_border();
    set_front_layout_origin();
}

void run_player_name_view() {
    // Without this the name view's background would be drawn over the menu already shown.
    if (player_name_view_left) return;
    draw_centred_picture(0);
    if (edit_boxes.done) confirm_player_name();
}

// ---- Main menu --------------------------------------------------------------------------

void enter_main_menu_view() {
    // Slot 0 is the plain menu, slot 1 the background used under a popup, and the last slot the
    // border. run_main_menu_view picks between the first two by number.
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("frontend_main_zenlith.tgx");
    sprite_bank.load_tgx("frontend_main2.tgx");
    sprite_bank.load_tgx("kvr_back.tgx");
    main_menu_hovered = 0;
    // Replaces the mode left by an earlier game or the editor; buttons that need another mode set
    // it themselves.
    game_session.game_mode = GAME_MODE_COMBAT_CAMPAIGN;
    // Closes whatever is open on all three panel layers, which a game or another view may have
    // left behind.
    panel_manager.open_panel(-1, false);
    panel_manager_layer1.open_panel(-1, false);
    panel_manager_layer2.open_panel(-1, false);
    players.game_state.difficulty = 1;
    // The index is 2 + 3 = 5, the last of the six difficulties, which belongs to map list kind 3.
    front_end_state.difficulties[DIFFICULTY_LIST_KIND_0 + 3] = 1;
}

constexpr int32_t kMenuVideoX = 508, kMenuVideoY = 22;

void open_menu_video(const char* name) {
    video_player.open_slot(0, name, 0, 0, display.origin_x + kMenuVideoX,
                           display.origin_y + kMenuVideoY, 0);
}

void redraw_main_menu_view() {
    clear_screen();
    // This clip plays once for each redraw; when its slot falls empty, run_main_menu_view follows
    // it with the ambient one.
    open_menu_video("corwenna_swordswing.bik");
    draw_menu_border();
    set_front_layout_origin();
}

void run_main_menu_view() {
    main_menu_background_slot = popup_stack.current != 0 ? 1 : 0;
    draw_centred_picture(main_menu_background_slot);
    // A popup closes the video so that it does not play over the box. Once the popup is gone the
    // slot is empty and the ambient clip opens, as it does each time it ends. While a view switch
    // is pending none is opened.
    if (popup_stack.current != 0)
        video_player.close_slot(0);
    else if (!video_player.slot_open(0) && screen_manager.switch_delay == -1)
        open_menu_video("corwenna_ambient.bik");
    char version[32];
    std::snprintf(version, sizeof version, "V1.%d.1-Z", kVersionNumber);
    text_resources.draw_string(version, display.origin_x + 2, display.origin_y + 588, 0,
                               kCaptionColour, FONT_TINY, 0);
    draw_front_end_notice();
}

bool network_offered() {
    // The level has to equal 0x700 exactly. Any other value greys the network button, and
    // on_main_menu_button ignores it as well.
    return screen_manager.directx_level == kDirectDraw7;
}

// The credits button (7) would share the network button's caption by the argument + 25 rule,
// and a second "multiplayer" would stand in the corner; it has a caption of its own.
constexpr int32_t kCreditsCaption = 35;
// The tutorial's button (6) would share the skirmish's caption by the same rule.
constexpr int32_t kTutorialButton = 6, kTutorialCaption = 36;

// Most arguments map by adding 25: 5 gives 30 and 9 gives 34. Arguments 2 and 4 take 31 and 32,
// the rows that 6 and 7 would reach by that rule. Without network play, 4 falls back to 29.
int32_t caption_index(int32_t argument) {
    if (argument == 2) return 31;
    if (argument == 4) return network_offered() ? 32 : 29;
    if (argument == 7) return kCreditsCaption;
    if (argument == kTutorialButton) return kTutorialCaption;
    return argument + 25;
}

// The options button opens the front end's options menu with its own sound.
constexpr int32_t kOptionsButton = 8, kOptionsSound = 257;

constexpr int32_t kEditorButton = 9;

constexpr int32_t kCreditsButton = 7;

void draw_main_menu_button(int32_t argument) {
    CurrentButton& b = current_button;
    // Without its display driver the network button is greyed and does nothing.
    const bool greyed = argument == 4 && !network_offered();
    // Clearing lit here also rules out the sound, the glow and the lit colour below.
    if (greyed) b.lit = 0;
    // main_menu_hovered still holds the previous frame's button, so the sound plays once as the
    // mouse arrives and not on every frame. Buttons 6, 7 and 8 have no hover sound.
    if (b.lit && main_menu_hovered != argument) {
        if (argument == 5) fx_manager.play_fx(kQuitHoverSound);
        if (argument == 2 || argument == 4 || argument == 9 || argument == 1 || argument == 3)
            fx_manager.play_fx(kMenuHoverSound);
    }
    if (b.lit) {
        main_menu_hovered = argument;
        // The glow goes to target 0; the previous target is put back so that later drawing is not
        // redirected.
        const int32_t kept = sprite_bank.draw_target;
        sprite_bank.draw_target = 0;
        // The glow is wider than the buttons at the menu's edges: it stays on the menu.
        sprite_bank.draw_image_highlighted(kHighlightFile, 1, b.x - 85, b.y - 28, kHighlightFile, 2,
                                           0, display.origin_x, display.origin_x + kLayoutWidth);
        sprite_bank.draw_target = kept;
    } else if (main_menu_hovered == argument) {
        // Only the button that holds the mark clears it. Moving from 9 to 2, button 2 is drawn
        // first and sets the mark to 2; button 9 then finds it is no longer its own and leaves it.
        main_menu_hovered = 0;
    }
    const int32_t colour = greyed ? kGreyColour : b.lit ? kLitColour : kCaptionColour;
    // A caption is centred on its button and would spill past a narrow one (the corner button
    // at the layout's right edge): one wider than its button is written a size smaller.
    const char* caption = text_resources.get_text(kCaptionGroup, caption_index(argument));
    // The smaller font also starts lower, at 13 instead of 8, to stay near the middle of the
    // 36-pixel button.
    const bool smaller = text_resources.text_width(caption, FONT_LARGE) > b.width;
    text_resources.draw_string(caption, b.x, b.y + (smaller ? 13 : 8), b.width, colour,
                               smaller ? FONT_MEDIUM : FONT_LARGE, 0);
    b.disabled = greyed ? 1 : 0;
}

void on_main_menu_button(int32_t argument) {
    // Done for every choice: the notice has been seen, and a new game must not inherit the colours
    // of the last one.
    front_end_notice.clear();
    front_end_state.reset_player_colours();
    switch (argument) {
        case 1:
            on_main_menu_campaign_button(argument);
            break;
        case 2:
            screen_manager.switch_screen(VIEW_SKIRMISH_MENU, 0);
            break;
        case 4:
            if (network_offered()) enter_network_from_menu();
            break;
        case 5:
            open_confirm_box(CONFIRM_QUIT_PROGRAM);
            // Closed at once, so that the video does not play over the confirm box.
            video_player.close_slot(0);
            break;
        case kTutorialButton:
            start_tutorial();
            break;
        case kCreditsButton:
            screen_manager.end_credits = 0;
            screen_manager.switch_screen(VIEW_CREDITS, 0);
            break;
        case kOptionsButton:
            popup_stack.open_popup(PANEL_FRONT_END_OPTIONS_MENU);
            fx_manager.play_fx(kOptionsSound);
            break;
        case kEditorButton:
            game_session.game_mode = GAME_MODE_MAP_EDITOR;
            screen_manager.switch_screen(VIEW_BUILDER_MENU, 0);
            break;
        default:
            break;
    }
}

// The help row follows from the argument: button 1 uses row 400 and button 9 row 408.
constexpr Control menu_button(const MenuButtonPlace& p) {
    return control_record(CONTROL_BUTTON, p.x, p.y, p.width, kMenuButtonHeight, on_main_menu_button,
                          p.argument, draw_main_menu_button, 0, DRAW_KIND_PLAIN,
                          int16_t(kHelpRowBase + p.argument), 0);
}

constexpr int32_t kHelpLineX = 141, kHelpLineY = 420, kHelpLineWidth = 420;

// One tick routine, eight buttons, the help line and the end mark make 11. A new row in
// kMainMenuButtons needs its own entry here and a larger array.
std::array<Control, 11> main_menu_records = {
    control_routine(tick_help_tip_control),
    menu_button(kMainMenuButtons[0]),
    menu_button(kMainMenuButtons[1]),
    menu_button(kMainMenuButtons[2]),
    menu_button(kMainMenuButtons[3]),
    menu_button(kMainMenuButtons[4]),
    menu_button(kMainMenuButtons[5]),
    menu_button(kMainMenuButtons[6]),
    menu_button(kMainMenuButtons[7]),
    control_record(CONTROL_ROUTINE, kHelpLineX, kHelpLineY, kHelpLineWidth, 20, nullptr, 0,
                   draw_help_tip_control, 0, DRAW_KIND_PLAIN),
    control_end(),
};
ControlList main_menu_list;

}  // namespace

uint32_t intro_entered_ms() {
    return intro_start;
}

namespace {

// Where a game left for the menus goes back to, by the kind of game it was.
void return_to_menus(int32_t net_mode, bool to_mission_list) {
    ScreenManager& sm = screen_manager;
    // The tests run in order of precedence: a request for the mission list wins over the network
    // mode, and what matches nothing goes to the main menu.
    if (to_mission_list) {
        const bool combat = game_session.game_mode == GAME_MODE_COMBAT_CAMPAIGN;
        return sm.switch_screen(combat ? VIEW_COMBAT_MISSIONS : VIEW_ECONOMIC_MISSIONS, 0);
    }
    if (net_mode == NET_MODE_SKIRMISH_SETUP) {
        // A plain skirmish returns to its set-up, which the restart view restores from the
        // snapshot. A trail game returns to the trail map.
        if (!front_end_state.trail_game) return sm.switch_screen(VIEW_SKIRMISH_RESTART, 0);
        game_session.campaign_continues = 0;
        return sm.switch_screen(VIEW_TRAIL_MAP, 0);
    }
    if (net_mode == NET_MODE_DROPPED) {
        // A player who left or was kicked comes back to the connection panel, colours as new.
        net_session.entry_panel = NET_ENTRY_CONNECT;
        game_session.game_mode = GAME_MODE_SETUP_GAME;
        game_session.weapon_availability.fill(1);
        front_end_state.reset_player_colours();
        return sm.switch_screen(VIEW_NETWORK_ENTRY, 0);
    }
    sm.switch_screen(VIEW_MAIN_MENU, 0);
}

// A set-up game starts again from the set-up it was started with; a map from the map list is
// loaded again.
void restart_game() {
    ScreenManager& sm = screen_manager;
    // Trail games share this network mode but are left out here: unless the mode is map play, they
    // restart through the briefing below, as campaign missions do.
    if (net_session.net_mode == NET_MODE_SKIRMISH_SETUP && !front_end_state.trail_game) {
        game_setup_snapshot.restore();
        start_game_from_map(nullptr);
        return;
    }
    if (game_session.game_mode == GAME_MODE_MAP_PLAY) {
        start_map_list_game(1);
        return;
    }
    game_session.campaign_continues = 0;
    sm.switch_screen(VIEW_BRIEFING, 0);
}

}  // namespace

void register_front_end_views() {
    // The confirm boxes reach these routines through the hooks, since two of them are private to
    // this file.
    confirm_box_hooks.return_to_menus = return_to_menus;
    confirm_box_hooks.restart_game = restart_game;
    confirm_box_hooks.end_editor_play = end_editor_test_play;
    View::register_view(logos_view, VIEW_LOGOS, enter_logos_view, redraw_logos_view,
                        run_logos_view);
    View::register_view(intro_view, VIEW_INTRO_VIDEO, enter_intro_view, nullptr, run_intro_view);
    View::register_view(player_name_view, VIEW_PLAYER_NAME, enter_player_name_view,
                        redraw_player_name_view, run_player_name_view);
    View::register_view(main_menu_view, VIEW_MAIN_MENU, enter_main_menu_view, redraw_main_menu_view,
                        run_main_menu_view);
    // Each list is given its records before it is attached to a panel or view. The name view gets
    // no list of its own because its button belongs to the entry panel.
    logos_list.init(logos_records);
    name_entry_list.init(name_entry_records);
    PanelDescriptor::attach(PANEL_PLAYER_NAME_ENTRY, draw_name_entry_panel, name_entry_list);
    main_menu_list.init(main_menu_records);
    set_view_list(VIEW_LOGOS, logos_list);
    set_view_list(VIEW_MAIN_MENU, main_menu_list);
    register_game_setup_views();
    register_network_views();
    register_map_select_view();
    register_end_game_views();
    register_hall_of_fame_view();
    register_slide_views();
    register_scenario_editor();
    register_confirm_boxes();
    register_editor_menus();
    register_campaign_views();
    register_credits_view();
}
