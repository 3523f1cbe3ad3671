/*
 * Runs the screens that follow a finished game: the result box over the map, then the victory or
 * defeat view with its video or statistics table, then the step to whatever comes next. The two
 * views share enter_end_view, run_end_view and one button list, and differ in a victory flag.
 * Their state is in end_game_view, where the buttons leave requests that run_end_view picks up
 * while it runs. A hall of fame record can be replayed through the same path; shown_statistics and
 * won_words then read the stored record instead of the live game.
 */
#include "frontend/end_game_views.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/random_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "engine/video/video_player.h"
#include "frontend/end_game_scores.h"
#include "frontend/front_end_menus.h"
#include "frontend/front_end_state.h"
#include "frontend/hall_of_fame.h"
#include "frontend/score_file.h"
#include "frontend/trail_progress.h"
#include "net/chore_fields.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "ui/chat_drawing.h"
#include "ui/confirm_box.h"
#include "ui/controls.h"
#include "ui/interface_services.h"
#include "ui/overlays.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"

// enter_end_view resets the page, the table, the hover and the timers, but leaves viewing_again
// and result_recorded alone. Those two are set before the switch to the view and cleared in
// continue_from_end_view, so whoever opens the view must have them right beforehand.
EndGameViewState end_game_view;

namespace {

constexpr int32_t kLitColour = 0xCCFAFF, kCaptionColour = 0xC2F0EB, kShadow = 0;
constexpr int32_t kIconFile = 156, kMarkerFrame = 139, kLordIconFrame = 138;
constexpr int32_t kFearFrame = 140, kFearOverFrame = 176;
constexpr int32_t kSmallIconFile = 46, kDeathIconFrame = 665;
constexpr int32_t kMonthGroup = 1;
constexpr int32_t kLayoutWidth = 800, kLayoutHeight = 600;
// Rows are 45 apart from y 190, so the third row has its name at 190 + 2 * 45 = 280. The marks of
// a row sit 20 above its name, the difference of kNameY and kMarksY.
constexpr int32_t kRowStep = 45, kNameY = 190, kMarksY = 170, kMarkStep = 22;
constexpr int32_t kColumnStep = 58, kFirstColumn = 279;
constexpr int32_t kCombatWaitMs = 5000;
constexpr int32_t kMonthsPerYear = 12;

// The caption of each hovered button: the sixteen pages, continue, and the button -10.
// clang-format off
constexpr std::array<std::array<int32_t, 2>, 18> kCaptions = {{
    {225, 1}, {12, 18}, {12, 25}, {12, 19}, {12, 20}, {12, 26}, {12, 27}, {12, 28}, {12, 29},
    {12, 30}, {12, 21}, {250, 19}, {250, 20}, {252, 0}, {252, 1}, {252, 2}, {75, 2}, {12, 22},
}};
// clang-format on
constexpr int32_t kContinueCaption = 16, kOtherCaption = 17;

// The value columns: which page each shows (-1: the fear-factor icon) and where, by column set.
struct Column {
    int32_t page;
    // The centre of the column, measured from rows_left(). Figures and page buttons are both
    // centred on it, so moving a column here moves its button too.
    int32_t x;
};
// Nine columns 58 apart, from 279 to 743, which fills the width of the 800 by 600 layout.
constexpr std::array<Column, 9> kFirstSet = {
    {{1, 279}, {3, 337}, {4, 395}, {5, 453}, {6, 511}, {7, 569}, {8, 627}, {9, 685}, {11, 743}}};
constexpr std::array<Column, 7> kSecondSet = {
    {{10, 279}, {-1, 330}, {2, 395}, {12, 453}, {13, 511}, {14, 569}, {15, 627}}};

// Any size other than exactly 800 by 600 counts as large and gets the wider table, tables 2 and 3
// instead of 0 and 1.
bool large_mode() {
    return !(display.width == kLayoutWidth && display.height == kLayoutHeight);
}

// The columns the current table state shows, at their x from the rows' left edge.
int32_t shown_columns(std::array<Column, 16>& out) {
    // The result also decides which page buttons are visible, because page_button_x looks its page
    // up in this list. The fullest case is table 2 with 9 + 4 = 13 columns, within the 16 places
    // of `out`.
    int32_t n = 0;
    switch (end_game_view.stats_table) {
        case 0:
        case 2:
            for (const Column& c : kFirstSet)
                out[size_t(n++)] = c;
            // The large table goes on with the first four columns of the second set. The shift of
            // 522 is nine steps of 58, so page 10 lands at 279 + 522 = 801, one step after the 743
            // of page 11.
            if (end_game_view.stats_table == 2)
                for (size_t i = 0; i < 4; ++i)
                    out[size_t(n++)] = {kSecondSet[i].page, kSecondSet[i].x + 522};
            break;
        // One step to the right of the positions in the table: page 10 stands at 337 and page 15
        // at 685.
        case 1:
            for (const Column& c : kSecondSet)
                out[size_t(n++)] = {c.page, c.x + kColumnStep};
            break;
        // Table 3, the second table of a large screen: the three columns that did not fit in table
        // 2, pages 13, 14 and 15.
        default:
            for (size_t i = 4; i < kSecondSet.size(); ++i)
                out[size_t(n++)] = kSecondSet[i];
            break;
    }
    return n;
}

// The left edge of the names on the screen. On a large screen it lies 102 left of the layout's
// origin, which makes room for the thirteen columns of table 2.
int32_t rows_left() {
    return display.origin_x + (large_mode() ? -102 : 10);
}

bool setup_game() {
    return game_session.game_mode == GAME_MODE_SETUP_GAME;
}

// Per slot, nonzero for a winner. In a replay the words are copied from the stored record on each
// call into a static array, so the returned reference stays valid after the return; a later call
// fills the same array again.
const std::array<int32_t, kStatisticsSlots>& won_words() {
    if (end_game_view.viewing_again) {
        static std::array<int32_t, kStatisticsSlots> stored;
        const HallOfFameRecord& r = hall_of_fame.new_record;
        stored = r.won;
        return stored;
    }
    return net_session.slot_results;
}

// Centres the figure on `centre` by drawing it in a box one column step wide that starts half a
// step, 29, to the left.
void draw_value(int32_t value, int32_t centre, int32_t y, int32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    text_resources.draw_string(text, centre - kColumnStep / 2, y, kColumnStep, colour, FONT_SMALL,
                               0);
}

// Draws "(", the icon and "month year)" as three pieces side by side. The date is a count of
// months: 14405 gives year 14405 / 12 = 1200 and month text 14405 % 12 = 5, counted from 0. Zero
// stands for no death, and draw_player_row does not call this for it.
void draw_lord_death(int32_t x, int32_t y, int32_t date) {
    text_resources.draw_string("(", x, y, 0, kCaptionColour, FONT_TINY, 0);
    sprite_bank.draw_image(kSmallIconFile, kDeathIconFrame, x + 6, y - 2);
    const char* month = text_resources.get_text(kMonthGroup, date % kMonthsPerYear);
    char text[64];
    std::snprintf(text, sizeof text, "%s %d)", month ? month : "", date / kMonthsPerYear);
    text_resources.draw_string(text, x + 26, y, 0, kCaptionColour, FONT_TINY, 0);
}

void draw_player_row(const EndGameStatistics& s, int32_t slot, int32_t stars, int32_t y) {
    const int32_t left = rows_left();
    const size_t p = size_t(slot);
    text_resources.draw_text_shadowed(s.names[p].data(), left, y, 260, player_text_colour(slot),
                                      kShadow, FONT_SMALL, 0, 0);
    int32_t x = left;
    const int32_t marks_y = y - (kNameY - kMarksY);
    // The marks share one running x, so each kind starts where the one before it ended. The
    // winner's mark has the same picture as a star: a winner with three stars shows four of them,
    // then one icon for each lord killed, then the date of his own lord's death.
    if (won_words()[p]) sprite_bank.draw_image(kIconFile, kMarkerFrame, x, marks_y), x += kMarkStep;
    for (int32_t k = 0; k < stars; ++k, x += kMarkStep)
        sprite_bank.draw_image(kIconFile, kMarkerFrame, x, marks_y);
    for (int32_t k = 0; k < s.lords_killed[p]; ++k, x += kMarkStep)
        sprite_bank.draw_image(kIconFile, kLordIconFrame, x, marks_y - 3);
    if (s.lord_death_date[p]) draw_lord_death(x + 4, marks_y, s.lord_death_date[p]);
    std::array<Column, 16> columns{};
    const int32_t n = shown_columns(columns);
    for (int32_t c = 0; c < n; ++c) {
        const Column& col = columns[size_t(c)];
        if (col.page < 0) {
            // The icon is picked by two figures at once: each step of the best factor moves six
            // frames on, and the worst is subtracted. Best 2 and worst -1 give 140 + 12 + 1 = 153.
            // The pairs keep separate frames as long as the worst stays within 0 to -5.
            const int32_t frame = kFearFrame + 6 * s.best_fear_factor[p] - s.worst_fear_factor[p];
            sprite_bank.draw_image_highlighted(kIconFile, frame, left + col.x - 12, y - 6,
                                               kIconFile, kFearOverFrame, 8);
            continue;
        }
        draw_value(statistics_page_value(s, col.page, slot), left + col.x, y, kCaptionColour);
    }
}

void draw_caption(const EndGameStatistics& s) {
    const int32_t ox = display.origin_x, oy = display.origin_y;
    const int32_t cx = ox + (large_mode() ? 412 : 457), dy = large_mode() ? 57 : 0;
    // Hover values 0 to 15 are pages, 16 is continue and 17 the table switches. The clamp keeps a
    // value outside the caption table from indexing past it.
    const int32_t row = std::clamp(end_game_view.caption_hover, 0, int32_t(kCaptions.size()) - 1);
    // Page 0 has two lines, the title and the period the game covered, so its title sits 15 higher
    // than the single caption of the other pages. With no start year it falls through to the
    // single line.
    if (row == 0 && s.start_year != 0) {
        text_resources.draw_text_id(kCaptions[0][0], kCaptions[0][1], cx - 300, oy + 545 + dy, 600,
                                    kLitColour, FONT_NORMAL, 0);
        const char* from = text_resources.get_text(kMonthGroup, s.start_month);
        const char* to = text_resources.get_text(kMonthGroup, s.end_month);
        char period[128];
        std::snprintf(period, sizeof period, "%s %d - %s %d", from ? from : "", s.start_year,
                      to ? to : "", s.end_year);
        text_resources.draw_string(period, cx - 300, oy + 575 + dy, 600, kCaptionColour, FONT_SMALL,
                                   0);
        return;
    }
    text_resources.draw_text_id(kCaptions[size_t(row)][0], kCaptions[size_t(row)][1], cx - 300,
                                oy + 560 + dy, 600, kLitColour, FONT_NORMAL, 0);
}

// Must follow the same flag as won_words, since the ranking combines both and they have to come
// from the same game.
const EndGameStatistics& shown_statistics() {
    return end_game_view.viewing_again ? hall_of_fame.new_record.statistics : end_game_statistics;
}

void draw_end_statistics() {
    const EndGameStatistics& s = shown_statistics();
    const int32_t ox = display.origin_x, oy = display.origin_y;
    draw2d.to_map_buffer = 0;
    const int32_t kept_target = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;  // the front end draws on the screen surface
    if (large_mode()) {
        // The large backdrop reaches 112 and 84 beyond the 800 by 600 layout on each side, an area
        // of about 1024 by 768 around it.
        draw2d.shade_rect(ox - 112, oy - 84, ox + 912, oy + 684, 16);
        draw2d.draw_titled_frame(kCaptions[0][0], kCaptions[0][1], ox - 104, oy - 30, 1008);
    } else {
        draw2d.shade_rect(ox, oy, ox + kLayoutWidth - 1, oy + kLayoutHeight - 1, 16);
        draw2d.draw_titled_frame(kCaptions[0][0], kCaptions[0][1], ox + 40, oy, 720);
    }
    // rank_slots fills `order` with slot numbers and returns how many of them are present, so rows
    // past n are not drawn. The stars are indexed by slot, not by rank, hence the lookup through
    // `order`.
    SlotOrder order{};
    const int32_t n = rank_slots(s, won_words(), end_game_view.stats_page, order);
    const auto stars = statistics_stars(s, won_words());
    for (int32_t i = 0; i < n; ++i)
        draw_player_row(s, order[size_t(i)], stars[size_t(order[size_t(i)])],
                        oy + kNameY + kRowStep * i);
    draw_caption(s);
    sprite_bank.draw_target = kept_target;
    // Reset once the caption is drawn: a lit button writes its own caption over this when it draws
    // itself. With no button lit, the caption falls back to the page the table is ranked by.
    end_game_view.caption_hover = end_game_view.stats_page;
}

// The page buttons head the columns they rank by (page 0 heads the names); the buttons of the
// columns not shown are hidden.
int32_t page_button_x(int32_t page) {
    // The origin is taken off again because button positions are relative to the layout, like
    // those of the fixed buttons. The result is therefore the same whether or not the origin has
    // been set yet.
    if (page == 0) return rows_left() - display.origin_x;
    std::array<Column, 16> columns{};
    const int32_t n = shown_columns(columns);
    // A button is 52 wide in a column of 58, so it starts 3 inside the column's left edge. For
    // page 3 in the small layout that is 10 + 337 - 29 + 3 = 321.
    for (int32_t c = 0; c < n; ++c)
        if (columns[size_t(c)].page == page)
            return rows_left() - display.origin_x + columns[size_t(c)].x - kColumnStep / 2 + 3;
    // Stands for a page without a column now. Zero or -1 would not do as a marker, because on a
    // large screen real positions can be negative: page 0 is at -102.
    return INT32_MIN;
}

constexpr int32_t kHeaderY = 130, kHeaderHeight = 26;

void draw_end_statistics_button(int32_t argument) {
    CurrentButton& b = current_button;
    // The button list belongs to both end views in every game mode, but the table is there for
    // set-up games alone. Elsewhere each button disables itself and draws nothing over the video.
    if (!setup_game()) {
        b.disabled = 1;
        return;
    }
    // The table switches are marked by parity: "<" goes with tables 0 and 2, ">" with 1 and 3.
    // This holds for both screen sizes as long as the first table of each pair keeps an even
    // number.
    const bool current = argument == end_game_view.stats_page ||
                         (argument == -100 && end_game_view.stats_table % 2 == 0) ||
                         (argument == -101 && end_game_view.stats_table % 2 == 1);
    draw2d.to_map_buffer = 0;
    draw2d.shade_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1,
                      b.lit     ? 6
                      : current ? 10
                                : 20);
    draw2d.draw_rect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1,
                     current ? colour_white : colour_black);
    char label[16] = "";
    if (argument > 0) std::snprintf(label, sizeof label, "%d", argument);
    if (argument == -1) {
        text_resources.draw_text_id(kCaptions[kContinueCaption][0], kCaptions[kContinueCaption][1],
                                    b.x, b.y + 6, b.width, b.lit ? kLitColour : kCaptionColour,
                                    FONT_SMALL, 0);
    } else if (argument == 0 || argument == -2) {
        text_resources.draw_text_id(kCaptions[0][0], kCaptions[0][1], b.x, b.y + 5, b.width,
                                    b.lit ? kLitColour : kCaptionColour, FONT_SMALL, 0);
    } else if (argument == -100 || argument == -101) {
        text_resources.draw_string(argument == -100 ? "<" : ">", b.x, b.y + 5, b.width,
                                   b.lit ? kLitColour : kCaptionColour, FONT_SMALL, 0);
    } else {
        text_resources.draw_string(label, b.x, b.y + 5, b.width,
                                   b.lit ? kLitColour : kCaptionColour, FONT_SMALL, 0);
    }
    // Passes the hover on to draw_caption through the shared state, since the caption is drawn
    // with the table and not by the button.
    if (b.lit)
        end_game_view.caption_hover = argument >= 0    ? argument
                                      : argument == -1 ? kContinueCaption
                                      : argument == -2 ? 0
                                                       : kOtherCaption;
}

// The x of 0 and this width are provisional; place_page_buttons sets both for the table shown, and
// page 0 becomes 260 wide to span the names.
Control page_button(int32_t page) {
    return control_record(CONTROL_BUTTON, 0, kHeaderY, kColumnStep - 6, kHeaderHeight,
                          on_end_statistics_button, page, draw_end_statistics_button, 0,
                          DRAW_KIND_PLAIN);
}

// The first sixteen places must stay in page order, because place_page_buttons finds a button by
// its page number. After them come continue (-1) and the two table switches (-100 and -101), and
// control_end() closes the list.
std::array<Control, 20> statistics_records = [] {
    std::array<Control, 20> r{};
    for (int32_t page = 0; page < kStatisticsPages; ++page)
        r[size_t(page)] = page_button(page);
    r[16] = control_record(CONTROL_BUTTON, 600, 500, 150, 30, on_end_statistics_button, -1,
                           draw_end_statistics_button, 0, DRAW_KIND_PLAIN);
    r[17] = control_record(CONTROL_BUTTON, 50, 500, 40, 30, on_end_statistics_button, -100,
                           draw_end_statistics_button, 0, DRAW_KIND_PLAIN);
    r[18] = control_record(CONTROL_BUTTON, 95, 500, 40, 30, on_end_statistics_button, -101,
                           draw_end_statistics_button, 0, DRAW_KIND_PLAIN);
    r[19] = control_end();
    return r;
}();
ControlList statistics_list;

// The page buttons follow the column set shown; those of the columns not shown are hidden.
void place_page_buttons() {
    // Has to run after each change of stats_table, or the buttons would head the columns of the
    // previous table. Hidden buttons get x 0 so that the marker value never reaches a control.
    for (int32_t page = 0; page < kStatisticsPages; ++page) {
        Control& c = statistics_records[size_t(page)];
        const int32_t x = page_button_x(page);
        c.hidden = x == INT32_MIN ? 1 : 0;
        c.x = x == INT32_MIN ? 0 : x;
        c.width = page == 0 ? 260 : kColumnStep - 6;
    }
}

View victory_view, defeat_view;

const char* outcome_video(bool victory) {
    const GameSession& session = game_session;
    bool arabian;
    // In the combat campaign the picture depends on the mission number. The range for a win lies
    // one above the range for a loss, 7 to 11 against 6 to 10, so a change to one needs the same
    // change to the other.
    if (session.game_mode == GAME_MODE_COMBAT_CAMPAIGN)
        arabian = victory ? session.current_mission >= 7 && session.current_mission <= 11
                          : session.current_mission >= 6 && session.current_mission <= 10;
    else
        arabian = net_session.is_player_slot_active(net_session.local_slot) &&
                  game_setup_snapshot.local_side == 1;
    if (arabian) return victory ? "arabian_win.bik" : "arabian_lose.bik";
    return victory ? "ombrevia_win.bik" : "ombrevia_lose.bik";
}

// A won mission outside the set-up games keeps its best scores in the score file of its map, the
// campaigns' missions as the single maps. A battle won in the combat campaign or on a siege or
// invasion map also counts the army that came through it.
void record_mission_score() {
    const GameSession& session = game_session;
    // Forces the slot into the range of real players, from 1 up, before it indexes the player
    // records.
    const int32_t local = std::clamp(net_session.local_slot, 1, kSlotCount - 1);
    const GameStateArea& g = players.game_state;
    const PlayerRecord& r = players[local];
    int32_t score = mission_score(scenario, r, g.game_year, g.game_month, g.difficulty);
    const int32_t type = scenario_saved_state.scenario_type;
    if (session.game_mode == GAME_MODE_COMBAT_CAMPAIGN ||
        (session.game_mode == GAME_MODE_MAP_PLAY &&
         (type == SCN_TYPE_SIEGE || type == SCN_TYPE_INVASION)))
        score += army_bonus(army_points_left(local), r.loss_value);
    // The map's name as the mission load kept it; a saved game brings its own.
    const auto& kept = scenario.reserved_head;
    // The name lies in a fixed block of bytes, so its length is bounded by the size of the block
    // and a name that fills it without a closing zero is still read correctly.
    const std::string map(reinterpret_cast<const char*>(kept.data()),
                          strnlen(reinterpret_cast<const char*>(kept.data()), kept.size()));
    const std::string path = score_file_path(map.c_str());
    // An empty path means there is no score file to write to, and the score is dropped.
    if (!path.empty()) insert_map_score(path, score);
}

// Prepares either view. A replay shows its stored picture and skips collecting, dating, music,
// video and score, as all of those concern a game that has just ended.
void enter_end_view(bool victory) {
    EndGameViewState& v = end_game_view;
    GameSession& session = game_session;
    v.game_time_ms = int32_t(platform::clock_ms() - session.play_start_time);
    v.continue_requested = v.stats_page = v.caption_hover = 0;
    v.video_wait_start = 0;
    panel_manager.open_panel(-1, false);
    panel_manager_layer1.open_panel(-1, false);
    panel_manager_layer2.open_panel(-1, false);
    // The table must be chosen before place_page_buttons runs, because the button positions are
    // worked out from it.
    v.stats_table = large_mode() ? 2 : 0;
    place_page_buttons();
    set_front_layout_origin();
    clear_screen();
    // Clearing the count makes the replay picture, loaded first, the picture 0 that run_end_view
    // draws; the background loaded at the end comes after it.
    sprite_bank.tgx_count = 0;
    if (v.viewing_again) {
        sprite_bank.load_tgx(v.replay_picture);
    } else {
        const GameStateArea& g = players.game_state;
        // The figures are gathered here, before the first run of the view ranks and draws them.
        if (setup_game()) collect_end_game_statistics(g.game_year, g.game_month);
        stamp_result_date(v.game_time_ms, session.turn);
        if (victory)
            sound_system.play_next_bigwin_music();
        else
            sound_system.play_next_bigloss_music();
        // Placed from display.origin_x and origin_y, so it has to come after
        // set_front_layout_origin.
        video_player.open_slot(0, outcome_video(victory), 0, 0, display.origin_x + 80,
                               display.origin_y + 60, 0);
        int32_t winners = 0;
        for (int32_t s = 1; s < kSlotCount; ++s)
            winners += net_session.slot_results[size_t(s)] != 0;
        // A skirmish win gets the speech in any case, other games only if some slot is marked as a
        // winner. One value in three picks the second recording.
        if (victory && (net_session.net_mode == NET_MODE_SKIRMISH_SETUP || winners != 0))
            fx_manager.play_speech_file(random_table.primary_value % 3 == 0
                                            ? "general_victory2.wav"
                                            : "general_victory1.wav");
    }
    popup_stack.close_all();
    if (victory && !setup_game() && !v.viewing_again) record_mission_score();
    sprite_bank.load_tgx("kvr_back.tgx");
}

void enter_victory_view() {
    enter_end_view(true);
}

void enter_defeat_view() {
    enter_end_view(false);
}

void redraw_end_view() {
    clear_screen();
    draw_menu_border();
    set_front_layout_origin();
}

// A trail mission keeps its result under the mission's number, records the trail's progress
// and goes back to the trail's map, or after its last mission to the ending.
void continue_trail(bool victory, bool recorded) {
    // The hall of fame entry is filed by the trail's current position, so it is made before
    // record_trail_game takes in the outcome. The switch to the ending comes last, after
    // leave_game_for_menus, so that it decides the final screen.
    const int32_t trail = selected_trail();
    if (!recorded)
        insert_hall_of_fame_record(trail_hall_of_fame_kind(trail, trail_block(trail).position));
    const int32_t next = record_trail_game(victory);
    leave_game_for_menus(CONFIRM_QUIT_TO_MENU);
    if (next == VIEW_TRAIL_ENDING) screen_manager.switch_screen(VIEW_TRAIL_ENDING, 0);
}

// Where the game goes once the player has seen how it ended.
void continue_from_end_view(bool victory) {
    EndGameViewState& v = end_game_view;
    ScreenManager& sm = screen_manager;
    sound_system.stop_speech_channels();
    video_player.close_all();
    // Read and cleared before the branches, since each of them leaves the view. A set flag then
    // cannot carry over and keep the next game's result out of the hall of fame.
    const bool recorded = v.result_recorded != 0;
    v.result_recorded = 0;
    switch (game_session.game_mode) {
        case GAME_MODE_COMBAT_CAMPAIGN:
            if (!victory) return sm.retry_combat_mission();
            // Chapters are five missions long: in chapter 2 a current mission of 11 is above 10
            // and leads to the chapter's end, while 10 leads to the next mission's picture.
            game_session.campaign_continues = 0;
            return sm.switch_screen(game_session.current_mission > 5 * game_session.chapter
                                        ? VIEW_CHAPTER_END
                                        : VIEW_MISSION_PICTURE,
                                    0);
        case GAME_MODE_ECONOMIC_CAMPAIGN:
            if (!victory) return sm.retry_economic_mission();
            game_session.campaign_continues = 0;
            return sm.switch_screen(
                game_session.current_mission > 37 ? VIEW_MAIN_MENU : VIEW_BRIEFING, 0);
        case GAME_MODE_SETUP_GAME:
            // A replay goes back to the list it was opened from. Clearing the flag here returns
            // shown_statistics and won_words to the live game, and returning early keeps the old
            // record from being entered again.
            if (v.viewing_again) {
                v.viewing_again = 0;
                return sm.switch_screen(VIEW_HALL_OF_FAME, 0);
            }
            if (net_session.net_mode == NET_MODE_SKIRMISH_SETUP && front_end_state.trail_game)
                return continue_trail(victory, recorded);
            // A plain skirmish keeps its result; a network game leaves for the network screens.
            if (net_session.net_mode == NET_MODE_SKIRMISH_SETUP && !recorded)
                insert_hall_of_fame_record(0);
            return leave_game_for_menus(CONFIRM_QUIT_TO_MENU);
        default:
            return sm.switch_screen(VIEW_MAIN_MENU, 0);
    }
}

// Set-up games stay on the table until the continue button is pressed, and stray clicks do not end
// it. The other modes play a video and leave on a click or when it is over.
void run_end_view(bool victory) {
    EndGameViewState& v = end_game_view;
    if (setup_game()) {
        if (v.viewing_again) draw_centred_picture(0);
        draw_end_statistics();
    } else if (!video_player.slot_open(0) && v.video_wait_start == 0) {
        // The video ended or could not be played: the combat campaign waits a little on it, every
        // other game goes on as a click would take it.
        v.video_wait_start = interface_now();
        // The click set here is read further down in this same call, so the view is left at once.
        // The combat campaign instead waits 5000 ms from this moment, unless the player clicks
        // sooner.
        if (game_session.game_mode != GAME_MODE_COMBAT_CAMPAIGN) mouse.left_released = 1;
    }
    const bool waited = game_session.game_mode == GAME_MODE_COMBAT_CAMPAIGN &&
                        v.video_wait_start != 0 &&
                        interface_now() - v.video_wait_start >= uint32_t(kCombatWaitMs);
    const bool clicked = !setup_game() && mouse.left_released;
    if (!(waited || clicked || v.continue_requested)) return;
    v.continue_requested = 0;
    // The click is used up before the switch, so that the next screen does not take it as its own.
    mouse.clear_clicks();
    continue_from_end_view(victory);
}

// The result box over the map: who won, in their colours; it gives way to the victory or defeat
// view after a while.
constexpr int32_t kResultOverlay = 16, kResultBoxMs = 8000, kResultGroup = 5, kWonTitle = 16;
constexpr int32_t kSetupGroup = 79, kWinsWord = 64;
uint32_t result_box_shown;

// Both draws the box and times it: once 8000 ms have passed, the next draw hides the box and opens
// the end view. It clears result_recorded first, so that this new result will be entered in the
// hall of fame.
void draw_game_over_overlay(int32_t x, int32_t y, int32_t) {
    const NetSession& n = net_session;
    // The slot is checked before it is used as an index; a local player without a valid slot sees
    // the defeat title and goes to the defeat view.
    const bool won = is_player_slot(n.local_slot) && n.slot_results[size_t(n.local_slot)] != 0;
    if (interface_now() - result_box_shown >= uint32_t(kResultBoxMs)) {
        set_overlay_visible(kResultOverlay, 0);
        end_game_view.result_recorded = 0;
        return show_end_game_view(won);
    }
    int32_t winners = 0;
    for (int32_t s = 1; s < kSlotCount; ++s)
        winners += n.slot_results[size_t(s)] != 0;
    // The box grows by 30 for each winner and moves up by half of that, which keeps it centred on
    // y. With two winners t is y - 58 and the box runs from y - 77 to y + 79.
    const int32_t t = y - 15 * winners - 28;
    draw2d.to_map_buffer = 1;
    draw2d.shade_rect(x - 264, t - 19, x + 263, t - 19 + 30 * winners + 96, 12);
    draw2d.draw_rect(x - 264, t - 19, x + 263, t - 19 + 30 * winners + 96, colour_black);
    draw2d.to_map_buffer = 0;
    const int32_t saved = text_resources.draw_target;
    text_resources.draw_target = 1;
    text_resources.draw_text_id(kResultGroup, won ? kWonTitle : kWonTitle + 1, x - 264, t, 528,
                                kLitColour, FONT_LARGE, 0);
    int32_t row = t + 57;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        if (!n.slot_results[size_t(s)]) continue;
        const char* name = n.slot_names[size_t(s)].data();
        const int32_t width = text_resources.text_width(name, FONT_NORMAL);
        const int32_t colour = player_text_colour(s);
        // The name is centred on x - 28 by its measured width, and the word after it starts 6 past
        // the name's end, so the pair stays together however long the name is.
        text_resources.draw_string(name, x - 28 - width / 2, row, 0, colour, FONT_NORMAL, 0);
        text_resources.draw_text_id(kSetupGroup, kWinsWord, x - 28 + width / 2 + 6, row, 0, colour,
                                    FONT_NORMAL, 0);
        row += 30;
    }
    text_resources.draw_target = saved;
}

void run_victory_view() {
    run_end_view(true);
}

void run_defeat_view() {
    run_end_view(false);
}

}  // namespace

void on_end_statistics_button(int32_t argument) {
    EndGameViewState& v = end_game_view;
    const bool large = large_mode();
    if (argument >= 0 && argument < kStatisticsPages) v.stats_page = argument;
    if (argument == -2) v.stats_page = 0;
    if (argument == -1) v.continue_requested = 1;
    // A large screen alternates between tables 2 and 3, a small one between 0 and 1. The ranked
    // page is left as it is, so the rows can be ordered by a column that is not in view.
    if (argument == -100) v.stats_table = large ? 2 : 0;
    if (argument == -101) v.stats_table = large ? 3 : 1;
    place_page_buttons();
}

void show_game_over_overlay() {
    if (Overlay* o = find_overlay(kResultOverlay)) o->draw = draw_game_over_overlay;
    // Taken before the box is made visible; with the time of an earlier box still in place, the
    // first draw could find the 8000 ms already over and close it.
    result_box_shown = interface_now();
    set_overlay_visible(kResultOverlay, 1);
}

void show_end_game_view(bool won) {
    screen_manager.switch_screen(won ? VIEW_VICTORY : VIEW_DEFEAT, 0);
}

// Replays a stored result by setting up the state the end view reads; an index outside the records
// does nothing. The game mode becomes a set-up game so that the table is shown rather than a
// video.
void view_statistics_again(int32_t record) {
    if (record < 0 || record >= hall_of_fame.count) return;
    EndGameViewState& v = end_game_view;
    const HallOfFameRecord& r = hall_of_fame.records[size_t(record)];
    hall_of_fame.new_record = r;
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    v.viewing_again = 1;
    const bool arabian = r.side == 1;
    // Chosen by the win word of slot 1 and the stored side. A lost game also opens the victory
    // view below, so this picture is what tells the two outcomes apart.
    v.replay_picture = r.won[1] ? (arabian ? "win_screen_arab.tgx" : "win_screen_ombrevia.tgx")
                                : (arabian ? "lose_screen_arab.tgx" : "lose_screen_ombrevia.tgx");
    v.result_recorded = 1;
    screen_manager.switch_screen(VIEW_VICTORY, 0);
}

void register_end_game_views() {
    View::register_view(victory_view, VIEW_VICTORY, enter_victory_view, redraw_end_view,
                        run_victory_view);
    View::register_view(defeat_view, VIEW_DEFEAT, enter_defeat_view, redraw_end_view,
                        run_defeat_view);
    // One list serves both views, so the positions set by place_page_buttons hold for whichever of
    // them is open.
    statistics_list.init(statistics_records);
    set_view_list(VIEW_VICTORY, statistics_list);
    set_view_list(VIEW_DEFEAT, statistics_list);
}
