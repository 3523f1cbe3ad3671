// The trail map (its mission points, the chosen mission's flag, the next mission blinking, the
// dates and the skip button) and the mission screen (the map, the gold and the opponents).
#include "frontend/trail_views.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/front_end_menus.h"
#include "frontend/game_start.h"
#include "frontend/map_preview.h"
#include "frontend/setup_panels.h"
#include "frontend/setup_rules.h"
#include "frontend/trail_progress.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "ui/controls.h"
#include "ui/interface_services.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"

// State shared by both screens. The entry methods restart their own parts of it, and
// load_trail_map sets map_read, which decides whether the mission screen shows a preview.
TrailViewState trail_view;

namespace {

constexpr int32_t kIconFile = 204;
// The same style offset is added to both numbers, so a marker and its shadow have to keep the same
// order of frames.
constexpr int32_t kMarkerFrame = 33, kMarkerShadowFrame = 45;
constexpr int32_t kFlagFrame = 57, kFlagShadowFrame = 94;
// The blink takes frames 1 to 16 and its shadow 17 to 32, so the count can't grow without running
// into the next set.
constexpr int32_t kBlinkFrame = 1, kBlinkShadowFrame = 17, kBlinkFrames = 16;
constexpr int32_t kSkipPictureFrame = 127;
constexpr int32_t kShadowLevel = 16;
constexpr int32_t kFlagDx = 10, kFlagDy = -26;
constexpr uint32_t kWaveStepMs = 100, kRiseStepMs = 40, kBlinkStepMs = 50;
// The rise lasts 45 steps of 40 ms, or 1.8 seconds. The frame stops growing at step 36, so the
// raised flag stands still for the last 360 ms before it waves.
constexpr int32_t kRiseTop = 36, kRiseSteps = 45;
// Offsets from the flag's first frame, going up to 9 and back with a pause near the top. The last
// entry is 1, so the repeat from 0 shows no jump; at 100 ms a step one wave takes 2.2 seconds.
constexpr std::array<int32_t, 22> kFlagWave = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9,
                                               9, 9, 8, 8, 7, 6, 5, 4, 3, 2, 1};
// Measured to each side of a point, so the clickable area is a square 21 pixels wide.
constexpr int32_t kPickRadius = 10;
constexpr int32_t kLitColour = 0xCCFAFF;
constexpr int32_t kTitleGroup = 245, kTrailGroup = 242, kSkipGroup = 256, kMonthGroup = 1;
constexpr int32_t kCompleteText = 6, kHumanGoldText = 7, kLordGoldText = 8;
constexpr int32_t kPlayText = 9, kHallText = 10, kBackText = 11;
constexpr int32_t kHallSound = 253, kSkipSound = 258;
constexpr int32_t kSetupTextGroup = 79;
constexpr std::array<const char*, kTrailCount> kBackgrounds = {
    "skirmish_trail.tgx", "skirmish_trail2.tgx", "kvrz_map.tgx"};
constexpr std::array<int32_t, kTrailCount> kTitleBase = {1, 51, 81};
// The number shown differs from the text entry for trail 2: its first mission reads 1 while its
// name is entry 81.
constexpr std::array<int32_t, kTrailCount> kNumberBase = {1, 51, 1};

// These are the arguments the controls pass to the click and draw methods, which tell the buttons
// apart by them.
enum : int32_t { kMapArea = 1, kNext = 10, kBack = 11, kHall = 99, kSkip = 1000 };

View trail_map_view, trail_mission_view;

// Layout coordinates belong to an 800 by 600 picture; adding the display origin places them on the
// real screen.
int32_t layout_x(int32_t x) {
    return display.origin_x + x;
}
int32_t layout_y(int32_t y) {
    return display.origin_y + y;
}

// Draws to target 0 and puts the previous target back, so callers need not care about it. A level
// of 0 means the plain picture, any other the shaded one used for shadows.
void draw_icon(int32_t frame, int32_t x, int32_t y, int32_t level = 0) {
    const int32_t kept = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;
    if (level)
        sprite_bank.draw_image_shaded(kIconFile, frame, layout_x(x), layout_y(y), level);
    else
        sprite_bank.draw_image(kIconFile, frame, layout_x(x), layout_y(y));
    sprite_bank.draw_target = kept;
}

// The chosen mission's number and name: trail 1's missions read 51..80.
std::string mission_title(int32_t trail, int32_t mission) {
    const char* name = text_resources.get_text(kTitleGroup, kTitleBase[size_t(trail)] + mission);
    // A missing text leaves the number and dot standing rather than passing null into the string.
    return std::to_string(kNumberBase[size_t(trail)] + mission) + ". " + (name ? name : "");
}

// Takes a date in months: 14250 reads as 1187 with the era added.
std::string year_text(int32_t months) {
    const bool german = text_resources.language == LANGUAGE_GERMAN;
    return std::to_string(months / 12) + (german ? " n. Chr." : " A.D.");
}

// The flag: rising after an entry or a new choice, then waving.
int32_t flag_step() {
    const uint32_t elapsed = interface_now() - trail_view.flag_start;
    if (trail_view.flag_rising) {
        const uint32_t step = elapsed / kRiseStepMs;
        // Steps 0 to 44 belong to the rise, but the frame is held at 36 from there on: 1000 ms
        // gives 25, 1600 ms gives 36.
        if (step < uint32_t(kRiseSteps)) return std::min<int32_t>(int32_t(step), kRiseTop);
        trail_view.flag_rising = 0;
        // The clock starts afresh so the wave begins at its first entry and not somewhere in the
        // middle.
        trail_view.flag_start = interface_now();
        return kFlagWave[0];
    }
    return kFlagWave[(elapsed / kWaveStepMs) % kFlagWave.size()];
}

void restart_flag() {
    trail_view.flag_start = interface_now();
    trail_view.flag_rising = 1;
}

void draw_trail_markers(int32_t trail) {
    const TrailBlock& b = trail_block(trail);
    const std::span<const TrailPoint> points = trail_points(trail);
    const int32_t last = trail_last_mission(trail);
    // Stops short of the last mission, which gets no ordinary marker even when played; the
    // blinking point below stays on it.
    for (int32_t i = 0; i < std::min(b.played, last); ++i) {
        const TrailPoint p = points[size_t(i)];
        if (b.best_times[size_t(i)] == kSkippedMission) {
            // Four pictures take turns by mission index, so the same skipped mission keeps the
            // same one.
            draw_icon(kSkipPictureFrame + i % 4, p.x, p.y);
            continue;
        }
        // The first trail's markers change with its regions.
        const int32_t style = trail == 0 ? (i >= 19 ? 4 : 0) + (i >= 35 ? 4 : 0) : 0;
        // The shadow goes first so the marker covers it. On trail 0 the two limits add up: index
        // 10 uses style 0, index 20 style 4 and index 40 style 8.
        draw_icon(kMarkerShadowFrame + style, p.x, p.y, kShadowLevel);
        draw_icon(kMarkerFrame + style, p.x, p.y);
    }
    // With the whole trail played, the count is one past the end, so it is held at the last point.
    const int32_t next = std::min(b.played, last);
    const int32_t blink = int32_t((interface_now() / kBlinkStepMs) % kBlinkFrames);
    const TrailPoint n = points[size_t(next)];
    // When the flag stands on the next mission, the blink's shadow is left out and the flag's own
    // is drawn instead.
    if (next != b.position) draw_icon(kBlinkShadowFrame + blink, n.x, n.y, kShadowLevel);
    draw_icon(kBlinkFrame + blink, n.x, n.y);
    const int32_t v = flag_step();
    // The position is clamped again because it indexes the points directly.
    const TrailPoint f = points[size_t(std::clamp(b.position, 0, last))];
    draw_icon(kFlagShadowFrame + v, f.x + kFlagDx, f.y + kFlagDy, kShadowLevel);
    draw_icon(kFlagFrame + v, f.x + kFlagDx, f.y + kFlagDy);
}

void draw_trail_texts(int32_t trail) {
    TextResources& t = text_resources;
    const TrailBlock& b = trail_block(trail);
    const int32_t position = std::clamp(b.position, 0, trail_last_mission(trail));
    t.draw_string(mission_title(trail, position).c_str(), layout_x(10), layout_y(16), 0, kLitColour,
                  FONT_MEDIUM, 0);
    t.draw_string(year_text(b.start_times[size_t(position)]).c_str(), layout_x(16), layout_y(48), 0,
                  kLitColour, FONT_SMALL, 0);
    // One month count supplies both parts: the quotient by 12 is the year and the remainder, 0 to
    // 11, picks the month's text.
    const int32_t reached = trail_date_reached(trail);
    t.draw_string(std::to_string(reached / 12).c_str(), layout_x(695), layout_y(16), 0, kLitColour,
                  FONT_NORMAL, 0);
    t.draw_text_id(kMonthGroup, reached % 12, layout_x(690), layout_y(16), -1, kLitColour,
                   FONT_NORMAL, 0);
    const bool german = t.language == LANGUAGE_GERMAN;
    const int32_t year_width = t.text_width(std::to_string(reached / 12).c_str(), FONT_NORMAL);
    // The era is placed after the measured width of the year, so it moves along when the year
    // gains a digit.
    t.draw_string(german ? " n. Chr." : " A.D.", layout_x(700 + year_width), layout_y(21), 0,
                  kLitColour, FONT_SMALL, 0);
    if (b.played >= kTrailLengths[size_t(trail)])
        t.draw_text_id(kTrailGroup, kCompleteText, layout_x(220), layout_y(574), 1, kLitColour,
                       FONT_SMALL, 0);
}

// ---- Trail map ------------------------------------------------------------------------------

void enter_trail_map_view() {
    const int32_t trail = selected_trail();
    // Setting the count to zero lets the background loaded next become picture 0, the one the run
    // method draws. The loads must keep this order.
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx(kBackgrounds[size_t(trail)]);
    sprite_bank.load_tgx("kvr_back.tgx");
    // All the trails are brought into range, not just the chosen one, so switching trails can't
    // meet a position past the end.
    for (int32_t t = 0; t < kTrailCount; ++t) {
        TrailBlock& b = trail_block(t);
        b.position = std::clamp(b.position, 0, trail_last_mission(t));
    }
    restart_flag();
    // Kept here so the button need not count the marks on every draw; a successful skip has to
    // refresh it.
    trail_view.skips_left = trail_skips_left(trail);
    trail_view.speech_timer = 0;
}

void run_trail_map_view() {
    const int32_t trail = selected_trail();
    draw_centred_picture(0);
    draw_trail_markers(trail);
    draw_trail_texts(trail);
    // A skip sets the timer and the speech follows one second later. Zero means nothing is
    // waiting, and clearing it before playing makes the speech sound once.
    if (trail_view.speech_timer && interface_now() - trail_view.speech_timer >= 1000) {
        trail_view.speech_timer = 0;
        fx_manager.play_speech_file("cw_taunt_01.wav");
    }
}

// The map area covers the whole layout, buttons included, so its click handler uses this to ignore
// clicks meant for a button.
bool over_a_button() {
    for (const LayoutRect& r : kTrailMapButtons)
        if (mouse.is_inside(layout_x(r.x), layout_y(r.y), r.width, r.height)) return true;
    return false;
}

void on_trail_map_button(int32_t argument) {
    const int32_t trail = selected_trail();
    TrailBlock& b = trail_block(trail);
    switch (argument) {
        case kMapArea: {
            if (over_a_button()) return;
            // The mouse is in screen coordinates, so the origin is taken off before comparing with
            // the layout's points. The search ends at the next unplayed mission, so a click can't
            // choose one further on.
            const int32_t chosen =
                trail_mission_at(trail, mouse.x - display.origin_x, mouse.y - display.origin_y);
            if (chosen < 0) return;
            b.position = chosen;
            restart_flag();
            return;
        }
        case kNext:
            return screen_manager.switch_screen(VIEW_TRAIL_MISSION, 0);
        case kBack:
            return screen_manager.switch_screen(VIEW_SKIRMISH_MENU, 0);
        case kHall:
            fx_manager.play_fx(kHallSound);
            return screen_manager.switch_screen(VIEW_HALL_OF_FAME, 0);
        case kSkip:
            // A skip may be refused after it has moved the flag to the next mission; in that case
            // there is no sound, no speech and no new rise.
            if (trail_view.skips_left <= 0 || !skip_trail_mission(trail)) return;
            trail_view.skips_left = trail_skips_left(trail);
            fx_manager.play_fx_at_level(kSkipSound, 100);
            trail_view.speech_timer = interface_now();
            restart_flag();
            return;
        default:
            return;
    }
}

void draw_trail_map_button(int32_t argument) {
    CurrentButton& button = current_button;
    switch (argument) {
        case kMapArea:
            return;
        case kSkip: {
            // The skip button is drawn as usable while skips remain, and the hint shown when it is
            // lit changes with the same test.
            draw_box_button(kSkipGroup, 2, trail_view.skips_left > 0);
            text_resources.draw_number_default(trail_view.skips_left, layout_x(53), layout_y(98), 0,
                                               kLitColour, FONT_LARGE, 0);
            if (button.lit)
                text_resources.draw_text_id(kSkipGroup, trail_view.skips_left > 0 ? 0 : 1,
                                            layout_x(400), layout_y(583), 1, kLitColour, FONT_SMALL,
                                            0);
            return;
        }
        default:
            draw_box_button(kTrailGroup,
                            argument == kNext   ? kPlayText
                            : argument == kHall ? kHallText
                                                : kBackText,
                            true);
    }
}

// Fixes what the buttons of both screens have in common, so the tables below differ only in place,
// argument and methods.
Control trail_button(const LayoutRect& r, int32_t argument, ControlAction action,
                     ControlDraw draw) {
    return control_record(CONTROL_BUTTON, r.x, r.y, r.width, r.height, action, argument, draw, 0,
                          DRAW_KIND_PLAIN);
}

// The map area spans all 800 by 600 pixels and so overlaps the four buttons before it. The end
// record closes the table and must stay last.
std::array<Control, 6> trail_map_records = {
    trail_button(kTrailMapButtons[0], kNext, on_trail_map_button, draw_trail_map_button),
    trail_button(kTrailMapButtons[1], kBack, on_trail_map_button, draw_trail_map_button),
    trail_button(kTrailMapButtons[2], kHall, on_trail_map_button, draw_trail_map_button),
    trail_button(kTrailMapButtons[3], kSkip, on_trail_map_button, draw_trail_map_button),
    trail_button({0, 0, 800, 600}, kMapArea, on_trail_map_button, draw_trail_map_button),
    control_end(),
};
ControlList trail_map_list;

// ---- Mission screen ---------------------------------------------------------------------------

void enter_trail_mission_view() {
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("skirmish_background.tgx");
    sprite_bank.load_tgx("kvr_back.tgx");
    // Makes the next run of the view fill the set-up and read the map again, since another mission
    // may have been chosen meanwhile.
    trail_view.header_loaded = 0;
}

// While this holds, the mission screen leads back to the running game and must leave its set-up
// alone.
bool game_in_progress() {
    return game_session.campaign_continues == 1;
}

void draw_mission_gold(int32_t trail) {
    TextResources& t = text_resources;
    draw2d.draw_tiled_box(layout_x(16), layout_y(10), 528, 216);
    t.draw_text_id(kTrailGroup, kHumanGoldText, layout_x(32), layout_y(100), 0, kLitColour,
                   FONT_NORMAL, 0);
    t.draw_text_id(kTrailGroup, kLordGoldText, layout_x(32), layout_y(140), 0, kLitColour,
                   FONT_NORMAL, 0);
    // On trail 2 both sums are shown threefold: a computed 2000 appears as 6000.
    const int32_t factor = trail == 2 ? 3 : 1;
    // These come from the shared set-up and not from the mission's row, so the preview has to be
    // filled before this is drawn.
    const int32_t level = net_session.start_resources, handicap = game_setup.handicap;
    t.draw_number_default(setup_start_gold(level, handicap, true) * factor, layout_x(280),
                          layout_y(100), 0, kLitColour, FONT_NORMAL, 0);
    t.draw_number_default(setup_start_gold(level, handicap, false) * factor, layout_x(280),
                          layout_y(140), 0, kLitColour, FONT_NORMAL, 0);
    const int32_t kept = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;
    sprite_bank.draw_image(46, 730, layout_x(350), layout_y(92));
    sprite_bank.draw_image(46, 730, layout_x(350), layout_y(132));
    if (level == 2) sprite_bank.draw_image(46, 604, layout_x(500), layout_y(180));
    sprite_bank.draw_target = kept;
}

// The occupied slots by team, lowest first (equal teams by slot); their number.
int32_t slots_by_team(std::array<int32_t, 8>& slots) {
    const NetSession& n = net_session;
    int32_t count = 0;
    for (int32_t s = 1; s <= 8; ++s)
        if (slot_is_occupied(s)) slots[size_t(count++)] = s;
    // A stable sort keeps slot order within a team: slots 1 to 4 with teams 2, 1, 2, 1 come out as
    // 2, 4, 1, 3. Entries past the returned count are left as the caller passed them.
    std::stable_sort(slots.begin(), slots.begin() + count, [&](int32_t a, int32_t b) {
        return n.slot_teams[size_t(a)] < n.slot_teams[size_t(b)];
    });
    return count;
}

// The players by team: portraits in a row, names below.
void draw_mission_players() {
    const NetSession& n = net_session;
    TextResources& t = text_resources;
    draw2d.draw_tiled_box(layout_x(16), layout_y(238), 768, 288);
    std::array<int32_t, 8> slots{};
    const int32_t count = slots_by_team(slots);
    const int32_t kept = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;
    // The portraits are built from the same team order as the names below, so the two read alike
    // from first to last.
    for (const TrailPortrait& p : trail_mission_portraits())
        sprite_bank.draw_image(46, p.frame, layout_x(p.x), layout_y(p.y));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = slots[size_t(i)];
        const int32_t lord = n.computer_slots[size_t(s)];
        // The picture goes by slot, not by row: slot 1 has frame 470, the same one the map preview
        // uses for the first player.
        sprite_bank.draw_image(46, 469 + s, layout_x(56), layout_y(342 + 22 * i));
        // An index out of range would reach into the next lord's names, so it is clamped to this
        // lord's own block of variants.
        const int32_t variant = std::clamp(n.computer_name_index[size_t(s)], 0, kLordVariants - 1);
        const char* name =
            slot_is_human(s)
                ? n.slot_names[size_t(s)].data()
                : t.get_text(kSetupTextGroup, kLordNameText + kLordVariants * lord + variant);
        t.draw_string(name ? name : "", layout_x(76), layout_y(342 + 22 * i), 0, kLitColour,
                      FONT_SMALL, 0);
    }
    sprite_bank.draw_target = kept;
}

// The map's preview with the flag of each player at his start position.
void draw_mission_thumbnail(int32_t trail, int32_t mission) {
    constexpr int32_t kThumbX = 576, kThumbY = 18, kFlagFile = 46, kFlagFrame = 470;
    // Without a readable map header there are no marks to place, and the box stays empty.
    if (!trail_view.map_read) return;
    draw_map_preview(layout_x(kThumbX), layout_y(kThumbY));
    const TrailMission& row = trail_missions(trail)[size_t(mission)];
    const PreviewMarks marks = previewed_start_marks();
    const int32_t kept = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;
    for (int32_t i = 0; i < std::clamp(row.player_count, 0, 8); ++i) {
        const int32_t p = row.positions[size_t(i)];
        // Skips a player with no position, one beyond the marks the preview holds, and a mark with
        // a negative x, which stands for no place on this map.
        if (p < 1 || p > kPreviewMarks || marks[size_t(p - 1)].x < 0) continue;
        const PreviewMark m = marks[size_t(p - 1)];
        // Player index i sits in slot i + 1, so frame 470 + i matches the 469 + slot used in the
        // list of names.
        sprite_bank.draw_image(kFlagFile, kFlagFrame + i, layout_x(kThumbX + m.x),
                               layout_y(kThumbY + m.y));
    }
    sprite_bank.draw_target = kept;
}

void run_trail_mission_view() {
    const int32_t trail = selected_trail();
    const TrailBlock& b = trail_block(trail);
    draw_centred_picture(0);
    // The position indexes the mission table below, so one outside the trail ends here with the
    // completion text.
    if (b.position < 0 || b.position > trail_last_mission(trail)) {
        text_resources.draw_text_id(kTrailGroup, kCompleteText, layout_x(400), layout_y(50), 1,
                                    kLitColour, FONT_MEDIUM, 0);
        return;
    }
    // The preview is filled once an entry: nothing it reads changes while the screen is up.
    if (!trail_view.header_loaded) {
        // Filling the preview resets the network session, so it is left out while a game is
        // running and the screen shows that game's set-up.
        if (!game_in_progress()) preview_trail_mission(b.position);
        load_trail_map(trail_missions(trail)[size_t(b.position)].map_name);
        // Set even when the map could not be read, so a failed load isn't tried again on each run;
        // map_read remembers the failure.
        trail_view.header_loaded = 1;
    }
    draw2d.draw_tiled_box(layout_x(568), layout_y(10), 216, 216);
    draw_mission_thumbnail(trail, b.position);
    draw_mission_gold(trail);
    draw_mission_players();
    const std::string title = mission_title(trail, b.position);
    // Titles wider than 445 pixels in the large font drop to the medium one, to stay inside the
    // gold box.
    const int32_t font =
        text_resources.text_width(title.c_str(), FONT_LARGE) <= 445 ? FONT_LARGE : FONT_MEDIUM;
    text_resources.draw_string(title.c_str(), layout_x(30), layout_y(30), 0, kLitColour, font, 0);
}

void on_trail_mission_button(int32_t argument) {
    const int32_t trail = selected_trail();
    const TrailBlock& b = trail_block(trail);
    if (argument == kNext) {
        // Pending clicks are dropped before the screen changes, so they don't carry over into the
        // game.
        mouse.clear_clicks();
        // A running game is resumed; starting the mission here would reset its session.
        if (game_in_progress()) return screen_manager.switch_screen(VIEW_GAME, 0);
        if (b.position >= 0 && b.position <= trail_last_mission(trail))
            setup_trail_game(b.position);
        return;
    }
    if (argument == kBack) screen_manager.switch_screen(VIEW_TRAIL_MAP, 0);
}

// The play button is drawn as usable on the same condition the click handler checks, while the
// back button is always usable.
void draw_trail_next_button(int32_t argument) {
    const int32_t trail = selected_trail();
    const int32_t position = trail_block(trail).position;
    const bool inside = position >= 0 && position <= trail_last_mission(trail);
    draw_box_button(kTrailGroup, argument == kNext ? kPlayText : kBackText,
                    argument != kNext || inside);
}

// Uses the first two rectangles of the trail map, so play and back stay in the same place on both
// screens.
std::array<Control, 3> trail_mission_records = {
    trail_button(kTrailMapButtons[0], kNext, on_trail_mission_button, draw_trail_next_button),
    trail_button(kTrailMapButtons[1], kBack, on_trail_mission_button, draw_trail_next_button),
    control_end(),
};
ControlList trail_mission_list;

}  // namespace

namespace {

// The points the trail pictures are drawn through: each trail's first and last missions where
// its path begins and ends, and between them rows that wind across the lower map, so that no two
// points lie within a click of each other.
struct TrailEnds {
    std::array<TrailPoint, 3> first;
    std::array<TrailPoint, 4> last;
    // How many entries of `last` count. Trail 1 has four and the others three, with an empty
    // fourth that is never read.
    int32_t last_count;
};
constexpr std::array<TrailEnds, kTrailCount> kTrailEnds = {{
    {{{{81, 165}, {140, 163}, {197, 163}}}, {{{119, 404}, {91, 452}, {111, 517}, {}}}, 3},
    {{{{50, 166}, {81, 170}, {132, 149}}}, {{{98, 379}, {228, 292}, {184, 245}, {65, 219}}}, 4},
    {{{{62, 159}, {52, 196}, {82, 227}}}, {{{423, 217}, {370, 186}, {327, 125}, {}}}, 3},
}};
// The bounds of the winding rows. A full row has 11 points over 480 pixels, so they stand 48
// apart.
constexpr int32_t kRowLeft = 260, kRowRight = 740, kRowTop = 300, kRowBottom = 520;
constexpr int32_t kPerRow = 11;

// Builds every trail as its fixed first points, the winding middle and its fixed last points, in
// mission order. Entries past a trail's length stay at zero, and trail_points cuts them off.
std::array<std::array<TrailPoint, 50>, kTrailCount> make_trail_points() {
    std::array<std::array<TrailPoint, 50>, kTrailCount> all{};
    for (int32_t t = 0; t < kTrailCount; ++t) {
        const TrailEnds& e = kTrailEnds[size_t(t)];
        std::array<TrailPoint, 50>& p = all[size_t(t)];
        const int32_t length = kTrailLengths[size_t(t)];
        const int32_t middle = length - 3 - e.last_count;
        // Rounded up so a partly filled row counts: 50 missions leave 44 in the middle and 4 rows,
        // 30 leave 23 and 3 rows, 20 leave 14 and 2 rows.
        const int32_t rows = (middle + kPerRow - 1) / kPerRow;
        for (int32_t i = 0; i < 3; ++i)
            p[size_t(i)] = e.first[size_t(i)];
        for (int32_t k = 0; k < middle; ++k) {
            const int32_t row = k / kPerRow, column = k % kPerRow;
            const int32_t in_row = std::min(kPerRow, middle - row * kPerRow);
            // A shorter last row is spread over the full width: 3 points stand 240 apart. A single
            // point would divide by zero, so it takes step 0 and stays at the row's starting side.
            const int32_t step = in_row > 1 ? (kRowRight - kRowLeft) / (in_row - 1) : 0;
            // Odd rows run from right to left, so the path goes on below the point where the row
            // above ended.
            const int32_t x = row % 2 == 0 ? kRowLeft + column * step : kRowRight - column * step;
            const int32_t y =
                rows > 1 ? kRowTop + row * (kRowBottom - kRowTop) / (rows - 1) : kRowTop;
            p[size_t(3 + k)] = {x, y};
        }
        for (int32_t i = 0; i < e.last_count; ++i)
            p[size_t(length - e.last_count + i)] = e.last[size_t(i)];
    }
    return all;
}

const std::array<std::array<TrailPoint, 50>, kTrailCount> kTrailPoints = make_trail_points();

}  // namespace

// The span is as long as the trail has missions, so its size can serve as the mission count. An
// unknown trail gives an empty one.
std::span<const TrailPoint> trail_points(int32_t trail) {
    if (trail < 0 || trail >= kTrailCount) return {};
    return std::span(kTrailPoints[size_t(trail)]).first(size_t(kTrailLengths[size_t(trail)]));
}

int32_t trail_mission_at(int32_t trail, int32_t x, int32_t y) {
    const std::span<const TrailPoint> points = trail_points(trail);
    const int32_t played = trail_block(trail).played;
    // Missions up to and including the next unplayed one can be picked: with 5 played, indices 0
    // to 5. A finished trail stops at its last point, and an empty span gives -1, so the loop
    // doesn't run.
    const int32_t last = std::min<int32_t>(int32_t(points.size()) - 1, std::max(played, 0));
    for (int32_t i = 0; i <= last; ++i) {
        const TrailPoint p = points[size_t(i)];
        // The first match wins, so where two squares overlapped the earlier mission would be
        // chosen.
        if (std::abs(p.x - x) <= kPickRadius && std::abs(p.y - y) <= kPickRadius) return i;
    }
    return -1;
}

bool load_trail_map(const char* map_name) {
    // Cleared before anything can fail, so the previous mission's map is never shown for this one.
    trail_view.map_read = 0;
    if (!map_name || !map_name[0]) return false;
    const std::string file = std::string(map_name) + ".map";
    if (!file_manager.set_path(FILE_TYPE_MAPS, file.c_str())) return false;
    trail_view.map_read = section_file.read_header(1) == SectionError::none ? 1 : 0;
    return trail_view.map_read != 0;
}

void redraw_trail_view() {
    clear_screen();
    draw_menu_border();
    // The origin is set before any layout position is used, as layout_x and layout_y read it.
    set_front_layout_origin();
    draw_centred_picture(0);
}

// Ties each view to its enter, redraw and run methods and to its controls. It has to run before a
// switch to either screen.
void register_trail_views() {
    View::register_view(trail_map_view, VIEW_TRAIL_MAP, enter_trail_map_view, redraw_trail_view,
                        run_trail_map_view);
    View::register_view(trail_mission_view, VIEW_TRAIL_MISSION, enter_trail_mission_view,
                        redraw_trail_view, run_trail_mission_view);
    trail_map_list.init(trail_map_records);
    trail_mission_list.init(trail_mission_records);
    set_view_list(VIEW_TRAIL_MAP, trail_map_list);
    set_view_list(VIEW_TRAIL_MISSION, trail_mission_list);
}

// Lists the pictures in drawing order without drawing them. For teams 1, 1, 2 the portraits start
// at x 32, 112 and 228, with a divider at 192.
std::vector<TrailPortrait> trail_mission_portraits() {
    constexpr int32_t kPortraitFrame = 546, kLordPortrait = 522, kStockFace = 539;
    constexpr int32_t kDivider = 576, kRowY = 254;
    const NetSession& n = net_session;
    std::array<int32_t, 8> slots{};
    const int32_t count = slots_by_team(slots);
    std::vector<TrailPortrait> pictures;
    int32_t x = 32, last_team = -1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = slots[size_t(i)];
        const int32_t team = n.slot_teams[size_t(s)];
        // A divider comes before a new team but not before the first player. It carries slot 0,
        // since it belongs to no player.
        if (i > 0 && team != last_team) {
            pictures.push_back({0, kDivider, x, kRowY});
            x += 36;
        }
        last_team = team;
        // The frame comes first and the face after it at the same place, so the face is drawn over
        // it. A computer slot without a lord keeps the bare frame.
        pictures.push_back({s, kPortraitFrame + s, x, kRowY});
        const int32_t lord = n.computer_slots[size_t(s)];
        if (slot_is_human(s))
            pictures.push_back({s, kStockFace, x, kRowY});
        else if (lord > 0)
            pictures.push_back({s, kLordPortrait + lord, x, kRowY});
        x += 80;
    }
    return pictures;
}
