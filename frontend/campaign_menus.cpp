/*
 * Puts up the campaign menus and the two mission lists, and turns a chosen row into a started
 * mission. A combat chapter button stores the chapter's first mission in the game session. The
 * combat list's entry routine works out from that number which five missions to show, while the
 * economic list sets its own first mission on entry. Row drawing and row presses use the same
 * availability tests, so a locked row is both drawn empty and ignored. Starting a mission goes
 * through the screen manager's "mission won" handlers, which read the session fields set just
 * before the call.
 */
#include "frontend/campaign_menus.h"

#include <array>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/briefing_view.h"
#include "frontend/front_end_menus.h"
#include "frontend/front_end_state.h"
#include "frontend/map_lists.h"
#include "frontend/mission_loading.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "ui/controls.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"

// Shared by the list entry routines, the row drawing and the row presses. Only the combat list's
// entry sets the chapter and first mission. Both entries clear the remembered click.
MissionListState mission_list_state;

namespace {

constexpr int32_t kCaptionGroup = 5;
// Chapter buttons carry 1 to 4 and add this base, so chapter 1 shows caption 310 and chapter 4
// shows 313.
constexpr int32_t kChapterCaptionGroup = 8, kChapterCaptionBase = 309;
constexpr int32_t kMissionNameGroup = 197;
constexpr int32_t kListTitle = 15;
constexpr int32_t kLitColour = 0xCCFAFF, kCaptionColour = 0xC2F0EB;
constexpr int32_t kDoubleClickMs = 500;
constexpr int32_t kChapters = 4, kMissionsPerChapter = 5;
constexpr int32_t kBackArgument = 18, kStartArgument = 13, kDifficultyArgument = 20;
constexpr int32_t kMenuBackArgument = 5;
constexpr int32_t kMaxDifficulty = 3;
constexpr int32_t kMainMenuCombatArgument = 1;
constexpr int32_t kBackCaption = 300;  // of the chapter captions' group

// A panel id of 0 counts as open and a negative one as none, whereas the popup stack uses 0 for
// none.
bool any_panel_open() {
    return popup_stack.current != 0 || panel_manager.open_id >= 0;
}

// Loading order fixes the picture numbers that the views draw by. With a main picture it is 0 and
// the second is 1; with null for main, the second moves up to 0, which is the one the mission
// lists draw. The count is reset first so that numbering starts again for each view.
void load_menu_pictures(const char* main, const char* second) {
    sprite_bank.tgx_count = 0;
    if (main) sprite_bank.load_tgx(main);
    sprite_bank.load_tgx(second);
    sprite_bank.load_tgx("kvr_back.tgx");
}

void redraw_background_view() {
    clear_screen();
    draw_menu_border();
    set_front_layout_origin();
}

// Picture 1 is the menu's second background, shown while a popup is up; picture 0 is the normal
// one.
void run_menu_background_view() {
    draw_centred_picture(popup_stack.current != 0 ? 1 : 0);
}

void draw_menu_button(int32_t group, int32_t index) {
    draw_menu_caption_box(group, index, 8);
}

// ---- The combat menu --------------------------------------------------------------------------

void draw_combat_menu_button(int32_t argument) {
    draw_menu_button(kChapterCaptionGroup,
                     argument == kMenuBackArgument ? kBackCaption : argument + kChapterCaptionBase);
}

void enter_combat_menu_view() {
    load_menu_pictures("frontend_combat.tgx", "frontend_combat2.tgx");
    panel_manager_layer1.open_panel(-1, false);
}

// ---- The economics menu -----------------------------------------------------------------------

void draw_economics_menu_button(int32_t argument) {
    // The campaign, then the two map lists it also offers, as the main menu names them.
    static constexpr std::array<int32_t, 3> kCaptions = {28, 27, 27};
    // The back button has to be dealt with before the table lookup: its argument 5 would give
    // index 4 in a table of three.
    if (argument == kMenuBackArgument) return draw_menu_button(kChapterCaptionGroup, kBackCaption);
    draw_menu_button(kCaptionGroup, kCaptions[size_t(argument - 1)]);
}

void enter_economics_menu_view() {
    load_menu_pictures("frontend_economics.tgx", "frontend_economics2.tgx");
}

// A map list opened from a menu starts afresh.
void open_map_list(int32_t kind) {
    // The difficulty is fetched from a slot chosen by list kind, which relies on the slots for the
    // kinds following one another in the enumeration. Everything is stored before the screen
    // switch so that the list view can find it on entry.
    players.init_teams();
    players.game_state.difficulty =
        front_end_state.difficulties[size_t(DIFFICULTY_LIST_KIND_0 + kind)];
    map_list.list_kind = kind;
    front_end_state.first_entry = 1;
    map_list.remembered_name.fill(0);
    screen_manager.switch_screen(VIEW_MAP_SELECT, 0);
}

// ---- The mission lists --------------------------------------------------------------------------

void run_mission_list_view() {
    draw_centred_picture(0);
    // With a panel open only the background is drawn, leaving out the title and the frame.
    if (any_panel_open()) return;
    const int32_t x0 = display.origin_x, y0 = display.origin_y;
    // This frame lies one pixel outside the five rows: they cover x 230 to 569 and y 190 to 289,
    // the frame runs from 229, 189 to 570, 290. Moving the rows in mission_row means moving this
    // too.
    draw2d.draw_rect(x0 + 229, y0 + 189, x0 + 570, y0 + 290, colour_black);
    constexpr int32_t kTitleX = 184, kTitleY = 100, kTitleWidth = 432, kTitleHeight = 50;
    draw2d.shade_rect(x0 + kTitleX, y0 + kTitleY, x0 + kTitleX + kTitleWidth,
                      y0 + kTitleY + kTitleHeight, 16);
    draw2d.draw_rect(x0 + kTitleX, y0 + kTitleY, x0 + kTitleX + kTitleWidth,
                     y0 + kTitleY + kTitleHeight, colour_black);
    text_resources.draw_text_id(kCaptionGroup, kListTitle, x0 + kTitleX, y0 + kTitleY + 14,
                                kTitleWidth, kCaptionColour, FONT_LARGE, 0);
}

// One row: the bar, its number and the mission's name; an unoffered row is an empty bar.
void draw_mission_row(int32_t mission, bool available, int32_t number, int32_t name_index) {
    CurrentButton& b = current_button;
    // Selection follows the session's current mission, so the highlighted row is also the one that
    // the start button will start.
    const bool selected = mission == game_session.current_mission;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1,
                      available && selected ? 6 : 18);
    if (!available) {
        // The button's own state is changed here while it is drawn. An unavailable row drops its
        // highlight and is disabled, and the other path enables it again, so a mission that
        // becomes available needs no separate update.
        b.lit = 0;
        b.disabled = 1;
        return;
    }
    b.disabled = 0;
    const int32_t colour = selected || b.lit ? kLitColour : kCaptionColour;
    text_resources.draw_number(number, b.x + 8, b.y + 3, 0, colour, FONT_SMALL, 0, 0);
    text_resources.draw_text_id(kMissionNameGroup, name_index, b.x + 30, b.y + 3, 0, colour,
                                FONT_SMALL, 0);
}

void draw_combat_mission_row(int32_t argument) {
    // Rows carry -1 to -5, counted within the chapter. In the second chapter the first mission is
    // 6, so row -3 gives mission 8, shown as number 3 with name 7.
    const int32_t k = -argument, mission = mission_list_state.first_mission + k - 1;
    draw_mission_row(mission, combat_mission_available(mission), k, mission - 1);
}

void draw_economic_mission_row(int32_t argument) {
    // Here the argument is the negated mission number itself, not a place in the list. Mission 33
    // takes name 22 and mission 37 name 26, past the names 0 to 19 of combat missions 1 to 20.
    const int32_t mission = -argument;
    draw_mission_row(mission, economic_mission_available(mission),
                     mission - kFirstEconomicMission + 1, mission - 11);
}

constexpr int32_t kStartCaptionGroup = 80, kStartCaption = 12;

void draw_mission_list_button(int32_t argument) {
    if (argument == kBackArgument) return draw_menu_button(kChapterCaptionGroup, kBackCaption);
    if (argument == kStartArgument) return draw_menu_button(kStartCaptionGroup, kStartCaption);
    draw_menu_button(kCaptionGroup, argument);
}

// The chosen mission is started as if the one before it had just been won: the campaign flow
// then shows its slides and briefing.
void start_chosen_mission(bool combat) {
    ScreenManager& sm = screen_manager;
    // Callers leave the wanted mission in current_mission. It is stepped back here, so for mission
    // 8 the handler sees 7 as the mission just won, and for mission 1 it sees 0. Mode and chosen
    // flag must also be set before the handler runs.
    --game_session.current_mission;
    game_session.game_mode = combat ? GAME_MODE_COMBAT_CAMPAIGN : GAME_MODE_ECONOMIC_CAMPAIGN;
    game_session.mission_chosen = 1;
    if (combat)
        sm.on_combat_mission_won();
    else
        sm.on_economic_mission_won();
}

// The first press only selects a row; a second press on the same row within the time limit starts
// it. Presses at 1000 and 1400 ms start the mission, while 1000 and 1500 do not, because the limit
// itself is excluded.
void press_mission_row(int32_t mission, bool available, bool combat) {
    if (!available) return;
    MissionListState& s = mission_list_state;
    const uint32_t now = interface_now();
    // Must be worked out before the click fields are overwritten below, or every press would count
    // as a double one.
    const bool second_press = s.click_mission == mission && now - s.click_time < kDoubleClickMs;
    game_session.current_mission = mission;
    s.click_mission = mission;
    s.click_time = now;
    if (second_press) start_chosen_mission(combat);
}

// What both lists share: the difficulty cycle and the start.
bool shared_list_action(int32_t argument, bool combat) {
    if (argument == kDifficultyArgument) {
        int32_t& d = players.game_state.difficulty;
        d = d >= kMaxDifficulty ? 0 : d + 1;
        return true;
    }
    if (argument == kStartArgument) {
        start_chosen_mission(combat);
        return true;
    }
    return false;
}

View combat_menu_view, economics_menu_view, combat_missions_view, economic_missions_view;

// Every button made here is a plainly drawn one; a control with another draw kind has to call
// control_record directly, as the economic list does once.
constexpr Control button(int32_t x, int32_t y, int32_t w, int32_t h, ControlAction action,
                         int32_t argument, ControlDraw draw) {
    return control_record(CONTROL_BUTTON, x, y, w, h, action, argument, draw, 0, DRAW_KIND_PLAIN);
}

// The chapters' names are wider than the main menu's captions.
constexpr int32_t kMenuButtonWidth = 260, kMenuButtonHeight = 36;
constexpr int32_t kListButtonWidth = 150, kListButtonHeight = 36;

// The arguments 1 to 4 serve both as chapter number and as caption offset, so they must stay in
// step with the captions and with on_combat_menu_button. The end record closes the list and has to
// remain last.
std::array<Control, 6> combat_menu_records = {
    button(141, 117, kMenuButtonWidth, kMenuButtonHeight, on_combat_menu_button, 1,
           draw_combat_menu_button),
    button(141, 187, kMenuButtonWidth, kMenuButtonHeight, on_combat_menu_button, 2,
           draw_combat_menu_button),
    button(141, 257, kMenuButtonWidth, kMenuButtonHeight, on_combat_menu_button, 3,
           draw_combat_menu_button),
    button(141, 327, kMenuButtonWidth, kMenuButtonHeight, on_combat_menu_button, 4,
           draw_combat_menu_button),
    button(0, 470, 120, kMenuButtonHeight, on_combat_menu_button, kMenuBackArgument,
           draw_combat_menu_button),
    control_end(),
};

std::array<Control, 5> economics_menu_records = {
    button(155, 128, kMenuButtonWidth, kMenuButtonHeight, on_economics_menu_button, 1,
           draw_economics_menu_button),
    button(314, 128, kMenuButtonWidth, kMenuButtonHeight, on_economics_menu_button, 2,
           draw_economics_menu_button),
    button(472, 128, kMenuButtonWidth, kMenuButtonHeight, on_economics_menu_button, 3,
           draw_economics_menu_button),
    button(10, 430, 120, kMenuButtonHeight, on_economics_menu_button, kMenuBackArgument,
           draw_economics_menu_button),
    control_end(),
};

// Rows are 20 pixels apart with k counted from 1, so row 1 starts at y 190 and row 5 at 270.
constexpr Control mission_row(int32_t k, ControlAction action, int32_t argument, ControlDraw draw) {
    return button(230, 190 + 20 * (k - 1), 340, 20, action, argument, draw);
}

// Row arguments are negative to keep them apart from the positive ones of the back and start
// buttons, which share the same handler.
std::array<Control, 8> combat_missions_records = {
    button(10, 470, kListButtonWidth, kListButtonHeight, on_combat_missions_button, kBackArgument,
           draw_mission_list_button),
    button(620, 470, kListButtonWidth, kListButtonHeight, on_combat_missions_button, kStartArgument,
           draw_mission_list_button),
    mission_row(1, on_combat_missions_button, -1, draw_combat_mission_row),
    mission_row(2, on_combat_missions_button, -2, draw_combat_mission_row),
    mission_row(3, on_combat_missions_button, -3, draw_combat_mission_row),
    mission_row(4, on_combat_missions_button, -4, draw_combat_mission_row),
    mission_row(5, on_combat_missions_button, -5, draw_combat_mission_row),
    control_end(),
};

// Two controls carry the start argument: the visible button, and an area of 300 by 35 below it
// that has no drawing routine. Row arguments are negated mission numbers, so they must match what
// is_economic_mission accepts.
std::array<Control, 9> economic_missions_records = {
    button(10, 470, kListButtonWidth, kListButtonHeight, on_economic_missions_button, kBackArgument,
           draw_mission_list_button),
    button(620, 470, kListButtonWidth, kListButtonHeight, on_economic_missions_button,
           kStartArgument, draw_mission_list_button),
    control_record(CONTROL_BUTTON, 450, 520, 300, 35, on_economic_missions_button, kStartArgument,
                   nullptr, 0, DRAW_KIND_NONE),
    mission_row(1, on_economic_missions_button, -33, draw_economic_mission_row),
    mission_row(2, on_economic_missions_button, -34, draw_economic_mission_row),
    mission_row(3, on_economic_missions_button, -35, draw_economic_mission_row),
    mission_row(4, on_economic_missions_button, -36, draw_economic_mission_row),
    mission_row(5, on_economic_missions_button, -37, draw_economic_mission_row),
    control_end(),
};

ControlList combat_menu_list, economics_menu_list, combat_missions_list, economic_missions_list;

}  // namespace

bool combat_mission_available(int32_t mission) {
    // Refusing other numbers first keeps them from being turned into an index below.
    if (!is_campaign_mission(mission)) return false;
    const GameSession& session = game_session;
    // Each chapter keeps its own highest reached mission, stored as a campaign-wide number.
    // Mission 8 looks at index 1 and is open when the value there is 8 or more; progress in one
    // chapter opens nothing in another.
    return session.missions_open ||
           session.chapter_best[size_t((mission - 1) / kMissionsPerChapter)] >= mission;
}

bool economic_mission_available(int32_t mission) {
    if (!is_economic_mission(mission)) return false;
    // The economic campaign has a single mark for all its missions, so reaching one also opens
    // those before it.
    return game_session.missions_open || game_session.economic_best >= mission;
}

void on_main_menu_campaign_button(int32_t argument) {
    ScreenManager& sm = screen_manager;
    if (argument != kMainMenuCombatArgument) return;
    game_session.campaign_continues = 0;
    players.game_state.difficulty = front_end_state.difficulties[DIFFICULTY_COMBAT];
    front_end_state.reset_player_colours();
    sm.switch_screen(VIEW_COMBAT_MENU, 0);
}

void on_combat_menu_button(int32_t argument) {
    ScreenManager& sm = screen_manager;
    if (argument == kMenuBackArgument) return sm.switch_screen(VIEW_MAIN_MENU, 0);
    if (argument < 1 || argument > kChapters) return;
    game_session.campaign_continues = 0;
    players.game_state.difficulty = front_end_state.difficulties[DIFFICULTY_COMBAT];
    // Chapter 3 gives mission 11. The list's entry routine derives its chapter from this number,
    // so it has to be set before the switch.
    game_session.current_mission = (argument - 1) * kMissionsPerChapter + 1;
    game_session.chapter = argument;
    front_end_state.reset_player_colours();
    sm.switch_screen(VIEW_COMBAT_MISSIONS, 0);
}

void on_economics_menu_button(int32_t argument) {
    ScreenManager& sm = screen_manager;
    switch (argument) {
        case 1:
            game_session.campaign_continues = 0;
            players.game_state.difficulty = front_end_state.difficulties[DIFFICULTY_ECONOMICS];
            return sm.switch_screen(VIEW_ECONOMIC_MISSIONS, 0);
        // Button order and list kind run opposite ways: the second button opens kind 1 and the
        // third kind 0.
        case 2:
            return open_map_list(1);
        case 3:
            return open_map_list(0);
        case kMenuBackArgument:
            return sm.switch_screen(VIEW_MAIN_MENU, 0);
        default:
            return;
    }
}

void enter_combat_missions_view() {
    panel_manager_layer1.open_panel(-1, false);
    load_menu_pictures(nullptr, "frontend_combat2.tgx");
    GameSession& session = game_session;
    session.mission_outcome = 0;
    MissionListState& s = mission_list_state;
    // No row has mission 0, so the first press after entering can't pair with one from an earlier
    // visit and start a mission.
    s.click_mission = 0;
    s.click_time = 0;
    const int32_t m = session.current_mission;
    // The list's chapter counts from 0, unlike the session's, which counts from 1. Mission 8 gives
    // chapter 1 and first mission 6; anything above 15 falls in the last chapter.
    s.chapter = m < 6 ? 0 : m <= 10 ? 1 : m <= 15 ? 2 : 3;
    s.first_mission = s.chapter * kMissionsPerChapter + 1;
}

void enter_economic_missions_view() {
    panel_manager_layer1.open_panel(-1, false);
    load_menu_pictures(nullptr, "frontend_economics2.tgx");
    game_session.mission_outcome = 0;
    // Each entry selects the first economic mission again, whatever was selected before.
    game_session.current_mission = kFirstEconomicMission;
    mission_list_state.click_mission = 0;
    mission_list_state.click_time = 0;
}

void on_combat_missions_button(int32_t argument) {
    // While a panel is open, the list under it ignores all its buttons, back and start included.
    if (any_panel_open()) return;
    if (argument == kBackArgument) return screen_manager.switch_screen(VIEW_COMBAT_MENU, 0);
    if (shared_list_action(argument, true)) return;
    if (argument >= -kMissionsPerChapter && argument <= -1) {
        // Has to give the same mission as draw_combat_mission_row: with first mission 6, argument
        // -3 gives 6 + 3 - 1 = 8.
        const int32_t mission = mission_list_state.first_mission - argument - 1;
        press_mission_row(mission, combat_mission_available(mission), true);
    }
}

void on_economic_missions_button(int32_t argument) {
    if (any_panel_open()) return;
    if (argument == kBackArgument) return screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
    if (shared_list_action(argument, false)) return;
    if (is_economic_mission(-argument))
        press_mission_row(-argument, economic_mission_available(-argument), false);
}

// Each view gets its entry, redraw and per-frame routines, then its control list. The lists are
// filled from their records before being attached to the views. The briefing views are registered
// from here as well, so one call sets up the whole campaign flow's menus and briefing.
void register_campaign_views() {
    View::register_view(combat_menu_view, VIEW_COMBAT_MENU, enter_combat_menu_view,
                        redraw_background_view, run_menu_background_view);
    View::register_view(economics_menu_view, VIEW_ECONOMICS_MENU, enter_economics_menu_view,
                        redraw_background_view, run_menu_background_view);
    View::register_view(combat_missions_view, VIEW_COMBAT_MISSIONS, enter_combat_missions_view,
                        redraw_background_view, run_mission_list_view);
    View::register_view(economic_missions_view, VIEW_ECONOMIC_MISSIONS,
                        enter_economic_missions_view, redraw_background_view,
                        run_mission_list_view);
    combat_menu_list.init(combat_menu_records);
    economics_menu_list.init(economics_menu_records);
    combat_missions_list.init(combat_missions_records);
    economic_missions_list.init(economic_missions_records);
    set_view_list(VIEW_COMBAT_MENU, combat_menu_list);
    set_view_list(VIEW_ECONOMICS_MENU, economics_menu_list);
    set_view_list(VIEW_COMBAT_MISSIONS, combat_missions_list);
    set_view_list(VIEW_ECONOMIC_MISSIONS, economic_missions_list);
    register_briefing_views();
}
