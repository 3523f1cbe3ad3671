/*
 * Runs the campaign map view and the mission briefing view. The map part turns a bitmap into
 * clickable runs and works out which regions change owner, but the view itself passes straight on
 * to the slides or the briefing. Entering the briefing reads a new campaign mission's scenario,
 * settles the difficulty and collects the objectives into briefing_state, which the drawing of
 * each frame and the buttons then share. The start button loads the mission and switches to the
 * game. When campaign_continues is set the briefing lies over a running game, and most steps that
 * would reset something are left out.
 */
#include "frontend/briefing_view.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/files/file_manager.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/sound_system.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/campaign_slides.h"
#include "frontend/front_end_menus.h"
#include "frontend/front_end_state.h"
#include "frontend/help_viewer.h"
#include "frontend/map_lists.h"
#include "frontend/mission_loading.h"
#include "frontend/setup_rules.h"
#include "net/chore.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "ui/confirm_box.h"
#include "ui/controls.h"
#include "ui/map_view.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "ui/view.h"
#include "ui/view_lists.h"

CampaignHotspots campaign_hotspots;
CampaignMapState campaign_map_state;
BriefingState briefing_state;

// ---- Hot spots ------------------------------------------------------------------------------

namespace {

// A bitmap file starts with a 14-byte file header; the 40-byte info header and 256 palette entries
// of 4 bytes follow, which makes 40 + 1024 = 1064.
constexpr size_t kFileHeader = 14, kInfoAndPalette = 1064;
// Pixel values 21 to 40 paint regions, 1 to 20 mark mission anchors, and 0 belongs to neither.
constexpr uint8_t kFirstRegionValue = 21, kLastRegionValue = 40, kLastAnchorValue = 20;

// Reads four bytes, lowest first. It does no bounds check, so the caller must know that at + 3 is
// inside the span. The bytes are widened to unsigned before the shift, so a high top byte cannot
// overflow a signed value.
int32_t read_le32(std::span<const uint8_t> b, size_t at) {
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24);
}

void clear_hotspots() {
    for (HotspotRow& r : campaign_hotspots.rows)
        r.run_count = 0;
    // Every mission gets this position first, and one whose anchor pixel is not found in the
    // bitmap keeps it.
    campaign_hotspots.anchors.fill({64, 64});
}

// Runs of one region value along a row; a mission's anchor pixel inside a run marks the mission
// and belongs to the run.
void scan_hotspot_row(std::span<const uint8_t> row, int32_t y) {
    HotspotRow& out = campaign_hotspots.rows[size_t(y)];
    int32_t x = 0;
    // The row stops at kHotspotRunsFilled runs, which keeps the run index in range; regions
    // further right in a crowded row are dropped.
    while (x < kHotspotWidth && out.run_count < kHotspotRunsFilled) {
        const uint8_t v = row[size_t(x)];
        // An anchor pixel outside a run is passed over here as well, so an anchor is recorded only
        // when region pixels come before it in the same run.
        if (v < kFirstRegionValue || v > kLastRegionValue) {
            ++x;
            continue;
        }
        const int32_t start = x;
        int32_t end = x;
        for (; end < kHotspotWidth; ++end) {
            const uint8_t p = row[size_t(end)];
            // The run ends at a 0, at another region's value or at anything above 40. Anchor
            // values 1 to 20 do not end it: in the row 35 35 3 35 0 the 3 stays inside the run of
            // 35.
            if (p == 0 || (p > kLastAnchorValue && p != v)) break;
            // Value 3 sets the anchor of mission 3 at index 2. If a value occurs more than once,
            // the last one scanned wins, and rows are scanned from the top of the picture down.
            if (p <= kLastAnchorValue) campaign_hotspots.anchors[size_t(p - 1)] = {end, y};
        }
        const size_t n = out.run_count++;
        out.start_x[n] = int16_t(start);
        out.length[n] = int16_t(end - start + 1);
        // Region numbers run against the pixel values: 40 becomes region 0 and 21 becomes region
        // 19.
        out.region[n] = uint8_t(kLastRegionValue - v);
        x = end + 1;
    }
}

}  // namespace

// Clears the old hot spots before any check, so a refused file leaves an empty map and not the
// spots of an earlier one.
bool parse_campaign_hotspots(std::span<const uint8_t> file) {
    clear_hotspots();
    // This size test must come before the header reads below, which do not check their bounds.
    if (file.size() < kFileHeader + kInfoAndPalette) return false;
    const std::span<const uint8_t> info = file.subspan(kFileHeader);
    const int32_t width = read_le32(info, 4), height = read_le32(info, 8);
    // A negative height is valid in a bitmap and means that the rows are stored from the top down.
    if (width != kHotspotWidth || (height != kHotspotHeight && height != -kHotspotHeight))
        return false;
    // Going through uint32_t keeps a large offset positive, so it fails the size test in the next
    // check instead of turning into a negative position.
    const int64_t offset = uint32_t(read_le32(file, 10));
    constexpr int64_t kPixels = int64_t(kHotspotWidth) * kHotspotHeight;
    if (offset < 0 || offset + kPixels > int64_t(file.size())) return false;
    const std::span<const uint8_t> pixels = file.subspan(size_t(offset), size_t(kPixels));
    for (int32_t y = 0; y < kHotspotHeight; ++y) {
        // A positive height stores the rows from the bottom up.
        const int32_t stored = height > 0 ? kHotspotHeight - 1 - y : y;
        // Stored rows are taken to be exactly kHotspotWidth bytes apart. Bitmap rows are padded to
        // a multiple of four bytes, so this needs a width divisible by four.
        scan_hotspot_row(pixels.subspan(size_t(stored) * kHotspotWidth, kHotspotWidth), y);
    }
    return true;
}

void load_campaign_hotspots() {
    // Set before the file is tried, so a missing or refused file is not read again each time the
    // map is entered; the hot spots then stay empty.
    campaign_hotspots.loaded = 1;
    clear_hotspots();
    if (!file_manager.set_path(FILE_TYPE_GFX8, "campaign_map_england_hotspots.bmp")) return;
    std::ifstream in(file_manager.current_path(), std::ios::binary);
    if (!in) return;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    parse_campaign_hotspots(bytes);
}

// ---- The campaign map -------------------------------------------------------------------------

void prepare_campaign_map(int32_t mission) {
    CampaignMapState& s = campaign_map_state;
    s.changed_count = 0;
    s.owners.fill(0);
    if (!is_campaign_mission(mission)) return;
    const auto& now = CAMPAIGN_MAP_OWNERS[size_t(mission - 1)];
    // The table row for mission m is m - 1, so mission 5 compares row 4 with row 3. For mission 1
    // the index is held at 0, both rows are the same and nothing is listed as changed.
    const auto& before = CAMPAIGN_MAP_OWNERS[size_t(std::max(mission - 2, 0))];
    std::copy_n(before.begin(), kCampaignRegions, s.owners.begin());
    // The changed list holds region numbers counted from 1, while the owner rows are indexed from
    // 0.
    if (mission > 1)
        for (int32_t r = 0; r < kCampaignRegions; ++r)
            if (before[size_t(r)] != now[size_t(r)]) s.changed[size_t(s.changed_count++)] = r + 1;
}

namespace {

constexpr int32_t kCampaignRegionPictures = 20;

void enter_campaign_map_view() {
    clear_screen();
    if (!campaign_hotspots.loaded) load_campaign_hotspots();
    prepare_campaign_map(game_session.current_mission);
    CampaignMapState& s = campaign_map_state;
    if (s.changed_count == 0) {
        constexpr int32_t kHoldMs = 100;
        s.hold_ms = kHoldMs;
        s.hold_start = interface_now();
    }
    // Starts the picture list over, so that the pictures loaded next are numbered from the
    // beginning in the order of these calls.
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("campaign_map_england.tgx");
    for (int32_t k = 1; k <= kCampaignRegionPictures; ++k) {
        char name[40];
        std::snprintf(name, sizeof name, "campaign_map_england_%02d.tgx", k);
        sprite_bank.load_tgx_gfx8(name);
    }
    for (const char* marker : {"map_pig.tgx", "map_rat.tgx", "map_snake.tgx", "map_wolf.tgx"})
        sprite_bank.load_tgx(marker);
    sprite_bank.load_tgx("kvr_back.tgx");
}

void redraw_campaign_map_view() {
    set_front_layout_origin();
    clear_screen();
    draw_menu_border();
}

// The map is not drawn: the view passes on at once, as the campaign's slides take over.
void leave_campaign_map() {
    // Mission 1 goes directly to its briefing; later missions pass through the slide show first.
    const int32_t next = game_session.current_mission == 1 ? VIEW_BRIEFING : VIEW_LOGO_SLIDESHOW;
    screen_manager.switch_screen(next, 0);
}

void run_campaign_map_view() {
    // This runs every time the view is run, and leaves only while switch_delay is -1; any other
    // value makes the view wait.
    if (screen_manager.switch_delay == -1) leave_campaign_map();
}

void on_campaign_map_button(int32_t) {
    if (popup_stack.current == 0) leave_campaign_map();
}

// ---- The briefing -------------------------------------------------------------------------------

constexpr int32_t kObjectiveGroup = 81, kGoodsGroup = 2, kHintTitleGroup = 190;
constexpr int32_t kBriefingGroup = 80, kCaptionGroup = 5;
constexpr int32_t kTextColour = 0xC2F0EB, kLitColour = 0xCCFAFF;
constexpr int32_t kTickFile = 45, kTickFrame = 5, kTickedFrame = 6;
constexpr int32_t kHintBoxFile = 156, kHintBoxFrame = 20, kHintBoxSide = 19;
constexpr int32_t kSpeechDelayMs = 1500;
constexpr int32_t kBriefingBackPictures = 13;
constexpr int32_t kTextBottom = 420;
constexpr int32_t kMapDescriptionGroup = 219, kDescriptionWidth = 720, kDescriptionLine = 23;

bool in_campaign() {
    const int32_t mode = game_session.game_mode;
    return mode == GAME_MODE_COMBAT_CAMPAIGN || mode == GAME_MODE_ECONOMIC_CAMPAIGN;
}

// Tells whether the briefing lies over a running game. In that case the scenario is not read
// again, ticks and revealed hints are kept, no speech starts, the difficulty is fixed, and the
// start button merely returns to the game.
bool continuing() {
    return game_session.campaign_continues != 0;
}

bool is_win_event(const ScenarioEvent& e) {
    return e.record_type == SCN_RECORD_EVENT &&
           (e.event.kind == SCN_EVENT_WIN || e.event.kind == SCN_EVENT_WIN_NEXT_MONTH);
}

bool is_lose_event(const ScenarioEvent& e) {
    return e.record_type == SCN_RECORD_EVENT &&
           (e.event.kind == SCN_EVENT_LOSE || e.event.kind == SCN_EVENT_LOSE_NEXT_MONTH);
}

// Over a running game the latest win event already due is the one whose goals count now.
int32_t objectives_event_index() {
    const auto events = scenario.live_events();
    int32_t first = -1;
    for (int32_t i = 0; i < int32_t(events.size()) && first < 0; ++i)
        if (is_win_event(events[size_t(i)])) first = i;
    if (first < 0 || !continuing()) return first;
    const GameStateArea& g = players.game_state;
    int32_t chosen = first;
    for (int32_t i = first + 1; i < int32_t(events.size()); ++i) {
        if (!is_win_event(events[size_t(i)])) continue;
        // Stopping at the first future win event relies on the events being stored in date order.
        if (events[size_t(i)].dated_after(g.game_month, g.game_year)) break;
        chosen = i;
    }
    return chosen;
}

// The entries whose target depends on the difficulty: population (1), gold (4) and the four goods
// entries. Every other target is used as the scenario gives it.
bool scaled_entry(int32_t k) {
    return k == 1 || k == 4 || k == 5 || k == 6 || k == 7 || k == 17;
}

}  // namespace

// Rebuilds the objective list from the scenario. Targets are scaled here and not when drawn, so
// this has to run again after each change of difficulty, as step_difficulty does.
void collect_briefing_events() {
    BriefingState& b = briefing_state;
    b.shown.fill(0);
    b.target.fill(0);
    b.qualifier.fill(0);
    b.done.fill(0);
    b.deadline = 0;
    // A single enabled goal in one lose event is enough to set the deadline flag; lose events
    // without enabled goals do not count.
    for (const ScenarioEvent& e : scenario.live_events())
        if (is_lose_event(e) && std::any_of(e.event.goals.begin(), e.event.goals.end(),
                                            [](const GoalEntry& g) { return g.enabled != 0; }))
            b.deadline = 1;
    b.objectives_event = objectives_event_index();
    // The arrays were cleared above, so a scenario without a win event shows an empty list instead
    // of the previous mission's objectives.
    if (b.objectives_event < 0) return;
    // The index was found in live_events() and is used here on events and condition_met, so all
    // three must keep the same order from the same start.
    const ScenarioEvent& e = scenario.events[size_t(b.objectives_event)];
    for (int32_t k = 0; k < kObjectiveEntries; ++k) {
        const GoalEntry& g = e.event.goals[size_t(k)];
        b.shown[size_t(k)] = g.enabled;
        b.target[size_t(k)] = scaled_entry(k) ? scale_by_difficulty(g.value) : g.value;
        b.qualifier[size_t(k)] = g.option;
        b.done[size_t(k)] = scenario.condition_met[size_t(b.objectives_event)][size_t(k)];
    }
}

namespace {

// Turns an entry number into its text number in the objective group. Entries 5, 6 and 17 share the
// text of entry 7, and entry 3 has its own wording in three combat missions. From 20 on the texts
// are shifted by one, so entry 20 uses text 21.
int32_t objective_name(int32_t k) {
    if (k == 5 || k == 6 || k == 17) return 7;
    if (k == 15) return 8;
    if (k == 3 && game_session.game_mode == GAME_MODE_COMBAT_CAMPAIGN) {
        const int32_t m = game_session.current_mission;
        if (m == 13) return 12;
        if (m == 18) return 13;
        if (m == 21) return 14;
    }
    return k < 20 ? k : k + 1;
}

bool entry_listed(int32_t k) {
    if (!briefing_state.shown[size_t(k)]) return false;
    return !((k == 18 || k == 19) && game_session.game_mode == GAME_MODE_MAP_PLAY);
}

bool shows_count(int32_t k) {
    return k == 1 || k == 4 || (k >= 20 && k <= 23);
}

bool shows_goods(int32_t k) {
    return (k >= 5 && k <= 7) || k == 17;
}

// The local player's own figure for an entry, shown over a running game.
int32_t current_figure(int32_t k) {
    // The slot is held within 1 to 8, so a slot number outside that range still reads a real
    // player record.
    const PlayerRecord& r = players[std::clamp(net_session.local_slot, 1, 8)];
    if (k == 1) return r.pop;
    if (k == 4) return r.goods[GOODS_GOLD];
    // Entries 22 and 23 look at the same value from opposite sides: a fear_factor of -3 shows as 3
    // for entry 22 and as -3 for entry 23.
    if (k == 22) return -r.fear_factor;
    if (k == 23) return r.fear_factor;
    if (shows_goods(k)) {
        const int32_t q = briefing_state.qualifier[size_t(k)];
        // GOODS_KIND8 is counted from the pitch stock. Any other qualifier is clamped to 0 to 24
        // before it is used as an index.
        const int32_t goods = q == GOODS_KIND8 ? GOODS_PITCH : std::clamp(q, 0, 24);
        return r.goods[size_t(goods)];
    }
    return 0;
}

void draw_objective_value(int32_t k, int32_t x, int32_t y) {
    const BriefingState& b = briefing_state;
    // Each draw call returns the x at which its text ended, and the next piece starts from there,
    // so number, goods name and current figure join up whatever their widths.
    int32_t at =
        text_resources.draw_number(b.target[size_t(k)], x, y, 0, kTextColour, FONT_NORMAL, 0, 0);
    if (shows_goods(k)) {
        const char* goods = text_resources.get_text(kGoodsGroup, b.qualifier[size_t(k)]);
        at = text_resources.draw_text(goods, at + 6, y, 0, kTextColour, FONT_NORMAL, 0, 0);
    }
    if (!continuing()) return;
    char figure[24];
    std::snprintf(figure, sizeof figure, " (%d)", current_figure(k));
    text_resources.draw_text(figure, at, y, 0, kTextColour, FONT_NORMAL, 0, 0);
}

}  // namespace

// The objectives with their targets and tick boxes; returns the y below them.
int32_t draw_briefing_text() {
    const int32_t x0 = display.origin_x, y0 = display.origin_y;
    text_resources.draw_text_id(kObjectiveGroup, 0, x0 + 30, y0 + 50, 0, kTextColour, FONT_NORMAL,
                                0);
    // A first pass measures the widest name among the entries that show a value, so that the
    // columns can be placed before anything is drawn in them.
    int32_t name_width = 0;
    for (int32_t k = 0; k < kObjectiveEntries - 1; ++k)
        if (entry_listed(k) && (shows_count(k) || shows_goods(k)))
            name_width = std::max(name_width, text_resources.text_id_width(
                                                  kObjectiveGroup, objective_name(k), FONT_NORMAL));
    const int32_t value_x = std::max(200, name_width + 35);
    // A name width of 100 gives values at 200 and ticks at 320; a width of 250 moves them to 285
    // and 405. The 120 between the columns leaves room for the value.
    const int32_t tick_x = std::max({300, name_width + 35, value_x + 120});
    int32_t y = y0 + 100;
    // The loop stops one short of kObjectiveEntries: the last entry is collected but not listed.
    // The measuring loop above must keep the same limit.
    for (int32_t k = 0; k < kObjectiveEntries - 1; ++k) {
        if (!entry_listed(k)) continue;
        text_resources.draw_text_id(kObjectiveGroup, objective_name(k), x0 + 30, y, 0, kTextColour,
                                    FONT_NORMAL, 0);
        if (shows_count(k) || shows_goods(k)) draw_objective_value(k, x0 + value_x, y);
        const bool done = briefing_state.done[size_t(k)] != 0;
        sprite_bank.draw_image(kTickFile, done ? kTickedFrame : kTickFrame, x0 + tick_x,
                               done ? y - 25 : y);
        y += 30;
    }
    return y;
}

namespace {

// Texts of the mission: its briefing, its second page and the group of its hints.
struct MissionTexts {
    int32_t text_group, text_index, page_group, hints_group;
};

// Combat missions own four text groups each: mission 3 has its briefing in group 108 and its hints
// in group 110. Economic missions share group 196 for their briefings, with one text per mission,
// and have a hints group each, so number 36 would use text 4 and group 194.
MissionTexts mission_texts(int32_t m) {
    if (is_economic_mission(m)) return {196, m - 32, 196, m + 158};
    return {96 + 4 * m, 1, 97 + 4 * m, 98 + 4 * m};
}

// Shows the mission's briefing text alone, starting near the top of the panel, for texts that
// found no room below the objectives.
void draw_more_text_page() {
    const int32_t x0 = display.origin_x, y0 = display.origin_y;
    const MissionTexts t = mission_texts(game_session.current_mission);
    text_resources.draw_text_id(kBriefingGroup, 6, x0 + 30, y0 + 50, 0, kTextColour, FONT_NORMAL,
                                0);
    text_resources.draw_text_block(text_resources.get_text(t.text_group, t.text_index), x0 + 40,
                                   y0 + 90, 720, kTextColour, FONT_SMALL, 0);
}

bool map_play() {
    return game_session.game_mode == GAME_MODE_MAP_PLAY;
}

// The map's own description, or the table's text for a map with a built-in title.
const char* map_description() {
    const MapHeaderValues& m = map_header;
    // Both conditions are needed: a map flagged as built-in but with title number 0 falls back to
    // the description stored in the map.
    if (m.map_has_built_in_title && m.map_title_number != 0)
        return text_resources.get_text(kMapDescriptionGroup, m.map_title_number);
    return m.map_description.data();
}

// Map play: the map's name beside the objectives and its description below them, a page of whole
// lines at a time.
void draw_map_description(int32_t top) {
    BriefingState& b = briefing_state;
    const int32_t x0 = display.origin_x, y0 = display.origin_y;
    const MapHeaderValues& m = map_header;
    // strnlen stops at the size of the array, so a name that fills it without a terminating zero
    // is still read correctly.
    const std::string name(m.map_name.data(), strnlen(m.map_name.data(), m.map_name.size()));
    text_resources.draw_text(name.c_str(), x0 + 400, y0 + 10, 0, kTextColour, FONT_NORMAL, 0, 0);
    // wrap_text leaves its result in text_resources.lines, which the loop below reads, so no other
    // text may be wrapped in between.
    const int32_t lines =
        text_resources.wrap_text(map_description(), kDescriptionWidth, FONT_SMALL);
    // With the origin at 0 and top at 250, (420 - 250) / 23 gives 7 lines a page, and 16 lines
    // need 3 pages. The lower limit of 1 prevents a division by zero when the objectives use up
    // the whole height.
    const int32_t per_page = std::max((y0 + kTextBottom - top) / kDescriptionLine, 1);
    b.description_pages = std::max((lines + per_page - 1) / per_page, 1);
    // The number of pages is worked out anew on each draw; a page number that no longer exists
    // goes back to the first.
    if (b.description_page >= b.description_pages) b.description_page = 0;
    const int32_t first = b.description_page * per_page;
    for (int32_t i = first; i < std::min(lines, first + per_page); ++i)
        text_resources.draw_text(text_resources.lines[i], x0 + 40,
                                 top + (i - first) * kDescriptionLine, 0, kTextColour, FONT_SMALL,
                                 0, 0);
}

// The objectives come first because their number decides where the text below can begin. Map play
// continues with the map's description, and the objectives page stops after the list.
void draw_text_page() {
    BriefingState& b = briefing_state;
    const int32_t below = draw_briefing_text() + 50;
    if (map_play()) return draw_map_description(below);
    if (b.page != BRIEFING_PAGE_TEXT) return;
    const MissionTexts t = mission_texts(game_session.current_mission);
    const int32_t x0 = display.origin_x, y0 = display.origin_y;
    const int32_t height =
        text_resources.text_id_block_height(t.text_group, t.text_index, 720, FONT_SMALL);
    // Worked out on each draw, and read by button_shown to decide whether the button for the full
    // text appears. A text that does not fit is left out entirely, not cut off.
    b.text_overflow = below + height > y0 + kTextBottom ? 1 : 0;
    if (b.text_overflow) return;
    text_resources.draw_text_block(text_resources.get_text(t.text_group, t.text_index), x0 + 40,
                                   below, 720, kTextColour, FONT_SMALL, 0);
}

int32_t hint_y(int32_t i) {
    return display.origin_y + 140 + 40 * i;
}

// Draws the hints and also handles the clicks on their boxes, since these are not buttons in the
// control list. A hidden hint shows a common placeholder text until its box is clicked.
void draw_hints_page() {
    const int32_t x0 = display.origin_x, y0 = display.origin_y;
    const int32_t m = game_session.current_mission;
    const MissionTexts t = mission_texts(m);
    text_resources.draw_text_id(kHintTitleGroup, 1, x0 + 30, y0 + 50, 0, kTextColour, FONT_NORMAL,
                                0);
    text_resources.draw_text_block(text_resources.get_text(t.hints_group, 1), x0 + 30, y0 + 90, 720,
                                   kTextColour, FONT_SMALL, 0);
    // The limit keeps i inside hint_revealed when a mission claims more hints than there are
    // flags.
    const int32_t hints = std::min(briefing_hint_count(m), kBriefingHints);
    for (int32_t i = 0; i < hints; ++i) {
        const int32_t y = hint_y(i);
        sprite_bank.draw_image(kHintBoxFile, kHintBoxFrame, x0 + 30, y);
        const bool shown = briefing_state.hint_revealed[size_t(i)] != 0;
        // Text 1 of the group is the heading drawn above, so hint 0 is text 2.
        const char* text = shown ? text_resources.get_text(t.hints_group, 2 + i)
                                 : text_resources.get_text(kHintTitleGroup, 4);
        text_resources.draw_text_block(text, x0 + 60, y, 690, kTextColour, FONT_SMALL, 0);
        const bool in_box = mouse.x >= x0 + 30 && mouse.x < x0 + 30 + kHintBoxSide &&
                            mouse.y >= y && mouse.y < y + kHintBoxSide;
        // The text for this frame has already been chosen and drawn, so a revealed hint appears
        // from the next draw on.
        if (!shown && in_box && mouse.left_released) briefing_state.hint_revealed[size_t(i)] = 1;
    }
}

void play_briefing_speech() {
    BriefingState& b = briefing_state;
    // A speech_start of 0 means that no speech is waiting. Otherwise the speech begins 1500 ms
    // after the view was entered.
    if (b.speech_start == 0 || interface_now() - b.speech_start < kSpeechDelayMs) return;
    // Cleared before playing, so the speech starts once per entry and not again on each later
    // frame.
    b.speech_start = 0;
    const int32_t m = game_session.current_mission;
    if (is_campaign_mission(m)) sound_system.play_speech(BRIEFING_SPEECH_FILES[size_t(m - 1)], 1);
}

void draw_briefing_background() {
    BriefingState& b = briefing_state;
    constexpr uint32_t kMinuteMs = 60000;
    // The animation repeats every minute, one table entry per second: 12,500 ms after the start,
    // entry 12 is shown. Seconds beyond the end of the table draw no picture.
    if (interface_now() - b.animation_start >= kMinuteMs) b.animation_start = interface_now();
    const uint32_t s = (interface_now() - b.animation_start) / 1000;
    // Picture 0 is the screen background, so the animation's pictures start at 1.
    if (s < BRIEFING_BACK_FRAMES.size()) draw_centred_picture(BRIEFING_BACK_FRAMES[s] + 1);
}

void run_briefing_view() {
    clear_screen();
    draw_menu_border();
    draw_centred_picture(0);
    play_briefing_speech();
    draw_briefing_background();
    // The full-text page takes precedence over the chosen page. The help page gets no drawing of
    // its own here, because on_briefing_button opens it in the help viewer.
    const BriefingState& b = briefing_state;
    if (b.more_text_page) return draw_more_text_page();
    if (b.page == BRIEFING_PAGE_TEXT || b.page == BRIEFING_PAGE_OBJECTIVES) return draw_text_page();
    if (b.page == BRIEFING_PAGE_HINTS) draw_hints_page();
}

void redraw_briefing_view() {
    set_front_layout_origin();
    clear_screen();
    draw_menu_border();
}

}  // namespace

// Prepares the briefing, and its order matters: the mission number is made valid, then the
// scenario is read, then the difficulty is set, and only then are the objectives collected,
// because they need all three.
void enter_briefing_view() {
    GameSession& session = game_session;
    BriefingState& b = briefing_state;
    // Restarting the list fixes the picture numbers the drawing code relies on: 0 for the
    // background, then 1 to 13 for the animation.
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("briefing_screen_background.tgx");
    for (int32_t k = 0; k < kBriefingBackPictures; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "briefing_back%d.tgx", k);
        sprite_bank.load_tgx(name);
    }
    sprite_bank.load_tgx("kvr_back.tgx");
    b.page = in_campaign() ? BRIEFING_PAGE_TEXT : BRIEFING_PAGE_OBJECTIVES;
    panel_manager_layer1.open_panel(-1, false);
    b.animation_start = interface_now();
    // Mission numbers count from 1 and are used as index m - 1, so 0 or less must not get through.
    session.current_mission = std::max(session.current_mission, 1);
    if (!continuing()) {
        // Map play is left out because a single map's scenario is already in place when its
        // briefing opens.
        if (session.game_mode != GAME_MODE_MAP_PLAY)
            read_campaign_mission_scenario(session.current_mission);
        for (auto& met : scenario.condition_met)
            met.fill(0);
        b.hint_revealed.fill(0);
    }
    // Combat missions 1 to 3 are always played at difficulty 1; from mission 4 on the player's
    // stored choice applies. This matches difficulty_offered, which offers the choice from mission
    // 4.
    if (session.game_mode == GAME_MODE_COMBAT_CAMPAIGN && !continuing()) {
        constexpr int32_t kLastEasyMission = 3;
        players.game_state.difficulty = session.current_mission <= kLastEasyMission
                                            ? 1
                                            : front_end_state.difficulties[DIFFICULTY_COMBAT];
    }
    collect_briefing_events();
    b.more_text_page = b.text_overflow = 0;
    b.description_page = 0;
    b.description_pages = 1;
    // A clock reading of 0 is raised to 1, because 0 would mean that no speech is waiting.
    b.speech_start = continuing() ? 0 : std::max(interface_now(), 1u);
}

// Leaves the briefing for the game. It returns false when the mission could not be loaded, and
// then the briefing stays on screen, with only the help viewer closed and the mission and slot
// numbers set.
bool start_campaign_mission() {
    ScreenManager& sm = screen_manager;
    NetSession& n = net_session;
    help_viewer.close();
    if (continuing()) {
        sm.switch_screen(VIEW_GAME, 0);
        return true;
    }
    // A single map was started before its briefing; a campaign mission starts here.
    if (game_session.game_mode != GAME_MODE_MAP_PLAY) {
        game_session.current_mission = std::max(game_session.current_mission, 1);
        // A campaign is always played from slot 1; the player record used below to place the view
        // is looked up through this slot.
        n.local_slot = 1;
        if (!load_campaign_mission(game_session.current_mission)) return false;
        n.issue_chore(CHORE_JOIN_SESSION);
        name_computer_players();
        constexpr int32_t kFirstSlotResetMission = 16;
        if (game_session.current_mission >= kFirstSlotResetMission &&
            is_campaign_mission(game_session.current_mission))
            n.reset_slots_for_game();
        const PlayerRecord& own = players[n.local_slot];
        // Without a first key structure there is no position to centre on, and the view stays
        // where it was apart from the clamping below.
        if (own.key_structures[0].structure > 0)
            map_view.centre_on_xy(own.key_structures[0].x + 2, own.key_structures[0].y + 2);
        map_view.clamp_scroll();
    }
    sm.editor_view_kind = EDITOR_PANEL_DEFAULT;
    sm.game_view_kind = GAME_PAGE_FIRST;
    game_session.game_paused = 0;
    sm.switch_screen(VIEW_GAME, 0);
    popup_stack.clear_history();
    // Cancels both a speech still waiting for its delay and one already playing, so neither
    // carries over into the game.
    briefing_state.speech_start = 0;
    sound_system.stop_speech();
    mouse.clear_clicks();
    return true;
}

namespace {

// Button arguments. button_shown, on_briefing_button and draw_briefing_button all switch on them,
// so the values in these three lines must stay distinct; their sign has no meaning of its own
// here.
constexpr int32_t kStart = 10, kBack = 11, kMapBack = 12, kMapBackContinuing = 13;
constexpr int32_t kTextPage = 6, kHintsPage = 8, kHelpPage = 9;
constexpr int32_t kDifficulty = -1, kMoreText = -2, kMapQuit = -3, kNextPage = -4;

void leave_for_mission_list() {
    help_viewer.close();
    sound_system.stop_speech();
    const bool combat = game_session.game_mode == GAME_MODE_COMBAT_CAMPAIGN;
    screen_manager.switch_screen(combat ? VIEW_COMBAT_MISSIONS : VIEW_ECONOMIC_MISSIONS, 0);
}

// Back from a single map's briefing to the list of its kind of scenario; over a running game the
// player is asked first, and the colours go back to their defaults.
void leave_for_map_list() {
    // Set before the question is asked, so the right list is already chosen if the player agrees
    // to leave. A negative kind falls back to list 0.
    map_list.list_kind =
        std::max(list_kind_of_scenario_kind(scenario_saved_state.scenario_type), 0);
    if (continuing()) return open_confirm_box(CONFIRM_QUIT_RESET_COLOURS);
    help_viewer.close();
    sound_system.stop_speech();
    screen_manager.switch_screen(VIEW_MAP_SELECT, 0);
}

// Steps the difficulty 0, 1, 2, 3 and back to 0. The choice is stored separately for combat and
// economic campaigns, and the objectives are collected again because their targets depend on it.
void step_difficulty() {
    BriefingState& b = briefing_state;
    if (b.page != BRIEFING_PAGE_TEXT || !in_campaign() || continuing()) return;
    int32_t& d = players.game_state.difficulty;
    d = d >= 3 ? 0 : d + 1;
    const bool combat = game_session.game_mode == GAME_MODE_COMBAT_CAMPAIGN;
    front_end_state.difficulties[combat ? DIFFICULTY_COMBAT : DIFFICULTY_ECONOMICS] = d;
    collect_briefing_events();
}

bool difficulty_offered() {
    const GameSession& session = game_session;
    const BriefingState& b = briefing_state;
    if (b.page != BRIEFING_PAGE_TEXT && b.page != BRIEFING_PAGE_OBJECTIVES) return false;
    constexpr int32_t kFirstChoiceMission = 4;
    return (session.game_mode == GAME_MODE_COMBAT_CAMPAIGN &&
            session.current_mission >= kFirstChoiceMission) ||
           session.game_mode == GAME_MODE_ECONOMIC_CAMPAIGN;
}

// The single rule for which buttons exist at the moment. Drawing and clicking both ask it, so a
// button that is not drawn cannot act either.
bool button_shown(int32_t argument) {
    const BriefingState& b = briefing_state;
    if (b.more_text_page) return argument == kStart;
    switch (argument) {
        case kStart:
            return true;
        case kBack:
        case kTextPage:
        case kHintsPage:
        case kHelpPage:
            return in_campaign();
        case kMapBack:
            // This button and the next case cover opposite situations, so outside a campaign
            // exactly one of the two back buttons is shown.
            return !in_campaign() && !(map_play() && continuing());
        case kMapBackContinuing:
        case kMapQuit:
            return map_play() && continuing();
        case kNextPage:
            // The page count comes from draw_map_description, so the button can appear only after
            // the description has been laid out once.
            return map_play() && b.description_pages >= 2;
        case kDifficulty:
            return difficulty_offered();
        case kMoreText:
            return b.page == BRIEFING_PAGE_TEXT && b.text_overflow;
        default:
            return false;
    }
}

}  // namespace

void on_briefing_button(int32_t argument) {
    // Needed because several buttons lie on the same spot: a click there must act only for the one
    // now shown.
    if (!button_shown(argument)) return;
    BriefingState& b = briefing_state;
    switch (argument) {
        case kStart:
            start_campaign_mission();
            return;
        case kBack:
            if (b.more_text_page) {
                b.more_text_page = 0;
                return;
            }
            // Over a running game, leaving it for the list is asked first.
            if (continuing()) return open_confirm_box(CONFIRM_QUIT_TO_MISSIONS);
            return leave_for_mission_list();
        case kMapBack:
        case kMapBackContinuing:
            if (!map_play()) return on_briefing_button(kBack);
            return leave_for_map_list();
        case kMapQuit:
            return open_confirm_box(CONFIRM_RESTART);
        case kNextPage:
            // Goes from the last page back to the first; the lower limit of 1 guards against a
            // remainder by zero.
            b.description_page = (b.description_page + 1) % std::max(b.description_pages, 1);
            return;
        case kTextPage:
        case kHintsPage:
            b.page = argument == kTextPage ? BRIEFING_PAGE_TEXT : BRIEFING_PAGE_HINTS;
            help_viewer.close();
            return;
        case kHelpPage: {
            b.page = BRIEFING_PAGE_HELP;
            char page[24];
            // Mission 7, for example, opens mission7.hlp.
            std::snprintf(page, sizeof page, "mission%d.hlp", game_session.current_mission);
            help_viewer.open_in_briefing_panel(help_viewer.add_file(page));
            return;
        }
        case kDifficulty:
            return step_difficulty();
        case kMoreText:
            b.more_text_page = 1;
            return;
        default:
            return;
    }
}

namespace {

// The picture rows of these buttons are empty in the stand-in data: they are drawn as captioned
// boxes.
constexpr int32_t kStartCaption = 12, kBackCaption = 13, kTextCaption = 14, kHintsCaption = 15,
                  kHelpCaption = 16, kMoreCaption = 10, kRestartCaption = 11;
constexpr int32_t kNextPageGroup = 11, kNextPageCaption = 10;

void draw_briefing_button(int32_t argument) {
    CurrentButton& cb = current_button;
    if (!button_shown(argument)) {
        // Disabling the control goes together with not drawing it, and the flag is cleared again
        // below as soon as the button is shown.
        cb.disabled = 1;
        return;
    }
    cb.disabled = 0;
    switch (argument) {
        case kStart:
            return draw_menu_caption_box(kBriefingGroup, kStartCaption, 10);
        case kBack:
        case kMapBack:
        case kMapBackContinuing:
            return draw_menu_caption_box(kBriefingGroup, kBackCaption, 10);
        case kMapQuit:
            return draw_menu_caption_box(kBriefingGroup, kRestartCaption, 6);
        case kNextPage:
            return draw_menu_caption_box(kNextPageGroup, kNextPageCaption, 6);
        case kTextPage:
            return draw_menu_caption_box(kBriefingGroup, kTextCaption, 8);
        case kHintsPage:
            return draw_menu_caption_box(kBriefingGroup, kHintsCaption, 8);
        case kHelpPage:
            return draw_menu_caption_box(kBriefingGroup, kHelpCaption, 8);
        case kMoreText:
            return draw_menu_caption_box(kBriefingGroup, kMoreCaption, 6);
        case kDifficulty: {
            // Over a running game step_difficulty refuses the change, so the entry is not
            // highlighted under the mouse.
            if (continuing()) cb.lit = 0;
            const int32_t colour = cb.lit ? kLitColour : kTextColour;
            const int32_t at = text_resources.draw_text_id(kCaptionGroup, 24, cb.x, cb.y + 6, 0,
                                                           colour, FONT_SMALL, 0);
            // Difficulties 0 to 3 pick the texts 19 to 22, placed 8 pixels after the end of the
            // label.
            text_resources.draw_text_id(kCaptionGroup, 19 + players.game_state.difficulty, at + 8,
                                        cb.y + 6, 0, colour, FONT_SMALL, 0);
            return;
        }
        default:
            return;
    }
}

constexpr Control briefing_button(int32_t x, int32_t y, int32_t w, int32_t h, int32_t argument) {
    return control_record(CONTROL_BUTTON, x, y, w, h, on_briefing_button, argument,
                          draw_briefing_button, 0, DRAW_KIND_PLAIN);
}

// The three back buttons share one rectangle; button_shown lets at most one of them through at a
// time. The control_end records close the list, so new buttons must go before them.
std::array<Control, 13> briefing_records = {
    briefing_button(675, 495, 105, 40, kStart),
    briefing_button(20, 492, 105, 40, kBack),
    briefing_button(20, 492, 105, 40, kMapBack),
    briefing_button(20, 492, 105, 40, kMapBackContinuing),
    briefing_button(250, 517, 300, 28, kMapQuit),
    briefing_button(630, 452, 150, 28, kNextPage),
    briefing_button(218, 473, 110, 32, kTextPage),
    briefing_button(336, 474, 90, 32, kHintsPage),
    briefing_button(435, 470, 90, 32, kHelpPage),
    briefing_button(250, 440, 300, 28, kDifficulty),
    briefing_button(250, 397, 300, 28, kMoreText),
    control_end(),
    control_end(),
};

// An invisible button: it has no drawing function, and its handler ignores the argument 10.
std::array<Control, 2> campaign_map_records = {
    control_record(CONTROL_BUTTON, 690, 540, 100, 40, on_campaign_map_button, 10, nullptr, 0,
                   DRAW_KIND_NONE),
    control_end(),
};

ControlList briefing_list, campaign_map_list;
View campaign_map_view, briefing_view;

}  // namespace

// Connects both views with their enter, redraw and run functions and with their control lists. The
// lists are filled before they are attached to the views.
void register_briefing_views() {
    View::register_view(campaign_map_view, VIEW_CAMPAIGN_MAP, enter_campaign_map_view,
                        redraw_campaign_map_view, run_campaign_map_view);
    View::register_view(briefing_view, VIEW_BRIEFING, enter_briefing_view, redraw_briefing_view,
                        run_briefing_view);
    briefing_list.init(briefing_records);
    campaign_map_list.init(campaign_map_records);
    set_view_list(VIEW_BRIEFING, briefing_list);
    set_view_list(VIEW_CAMPAIGN_MAP, campaign_map_list);
    register_campaign_slide_stand_ins();
}
