/*
 * Draws the report pages of the game's object panel and handles the buttons that open, switch and
 * page through them. open_report_page brings up the panel and select_report_page moves between
 * pages, while draw_report_page picks the drawing routine from the kind currently shown. Figures
 * come from the local player's record at each draw, except the army counts, which are refreshed at
 * intervals. The popularity report is rebuilt for drawing and for the flip button alike, so both
 * agree on the number of pages. popularity_page, army_recount and object_panel_state carry what
 * must last between frames.
 */
#include "ui/report_pages.h"

#include <algorithm>
#include <cstdio>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/rules_saved_state.h"
#include "rules/tutorial.h"
#include "ui/build_menu.h"
#include "ui/chimp_selection.h"
#include "ui/controls.h"
#include "ui/game_view_input.h"
#include "ui/game_views.h"
#include "ui/interface_services.h"
#include "ui/object_clicks.h"
#include "ui/overlays.h"
#include "ui/screen_manager.h"
#include "ui/structure_panels.h"
#include "ui/town_panels.h"

namespace {

constexpr int32_t kTextColour = 0xC2F0EB, kRiseColour = 0x00FF00, kFallColour = 0x0000FF;
constexpr int32_t kMostPopular = 10000;
constexpr int32_t kFearStep = 25;
constexpr int32_t kEntertainmentEffect = 400;
constexpr int32_t kMiddleChurchEffect = 25, kLargeChurchEffect = 50;
constexpr int32_t kVerdictGroup = 83, kVerdictJoin = 40;
constexpr int32_t kArmyRecountFrames = 41;
constexpr int32_t kGraphSamples = 300;
constexpr int32_t kArmyOverlay = 20;

// ---- Popularity ----------------------------------------------------------------------------

struct Place {
    int32_t page, x, y;
};
// Where the extra factors go, in the order they become active: two beside the standard six,
// the rest on the second page.
constexpr std::array<Place, 7> kExtraPlaces = {{{0, 355, 523},
                                                {0, 355, 547},
                                                {1, 193, 475},
                                                {1, 193, 499},
                                                {1, 193, 523},
                                                {1, 193, 547},
                                                {1, 355, 475}}};

// The timed events' values by their order on the report: marriage, jester, plague, wolves,
// bandits, fire, and their texts.
struct TimedFactor {
    // The effect is an index into the record's timed_effect_values, while group and index name the
    // text. The table's order sets the order on the report and need not follow the effect numbers.
    size_t effect;
    int32_t group, index;
};
constexpr std::array<TimedFactor, 6> kTimedFactors = {
    {{4, 199, 149}, {5, 199, 150}, {0, 199, 139}, {1, 199, 145}, {2, 199, 146}, {3, 199, 179}}};

// With people but an empty store, the ration level counts as 0 whatever the player has set, since
// nothing can be handed out. Without people rations have no effect, but variety is still added.
int32_t food_factor(const PlayerRecord& r) {
    int32_t v = 0;
    if (r.pop > 0)
        v = r.food_kinds_in_store == 0 ? Players::ration_popularity(0)
                                       : Players::ration_popularity(r.food_rations);
    return v + Players::variety_popularity(r.food_variety);
}

int32_t crowding_factor(const PlayerRecord& r) {
    return r.pop > 0 ? Players::crowding_popularity(r.crowding) : 0;
}

// Appends one line and adds its effect to the total in the same step, so the total always matches
// the lines listed. Callers must not add more lines than the report's factors can hold.
void add_factor(PopularityReport& report, int32_t group, int32_t index, int32_t effect,
                Place place) {
    report.factors[size_t(report.count++)] = {group, index, effect, place.page, place.x, place.y};
    report.total += effect;
}

// ---- Drawing helpers -----------------------------------------------------------------------

void title(int32_t group, int32_t index, int32_t x0, int32_t y0) {
    panel_text(group, index, x0 + 25, y0 + 467, FONT_NORMAL);
}

// A text and its effect beside it, the figure 22 pixels before the text.
void draw_factor(const PopularityFactor& f, int32_t x0, int32_t y0) {
    panel_text(f.group, f.index, x0 + f.x, y0 + f.y, FONT_SMALL);
    draw_change_indicator(x0 + f.x - 22, y0 + f.y - 1, f.effect, true);
}

// Both outlive a single draw. popularity_page is 0 or 1, and army_recount holds how many draws may
// still pass before the army is counted again.
int32_t popularity_page = 0;
int32_t army_recount = 0;

PopularityReport local_popularity_report() {
    const PlayerRecord& r = panel_player();
    return popularity_report(r, r.ui_word_20, players.ale_coverage_percent(panel_local_slot()));
}

void draw_popularity(int32_t x0, int32_t y0) {
    panel_text(14, 1, x0 + 25, y0 + 467, FONT_NORMAL);
    const PopularityReport report = local_popularity_report();
    // The second page can vanish while it is shown, when a timed event runs out, so the page falls
    // back to the first instead of coming up empty.
    if (popularity_page >= report.pages) popularity_page = 0;
    for (int32_t i = 0; i < report.count; ++i)
        if (report.factors[size_t(i)].page == popularity_page)
            draw_factor(report.factors[size_t(i)], x0, y0);
    panel_text(14, 4, x0 + 220, y0 + 577, FONT_SMALL);
    // The total covers the factors of both pages, so it can differ from the sum of the lines in
    // view. running_x places it after the caption, whose width depends on the text.
    draw_change_indicator(x0 + 250 + text_resources.running_x, y0 + 577, report.total, false);
}

void draw_overview(int32_t x0, int32_t y0) {
    // Remembers that the player passed through the overview, so that leaving the food page returns
    // here and not to the granary. See select_report_page.
    object_panel_state.report_source = REPORT_OVERVIEW;
    const PlayerRecord& r = panel_player();
    text_resources.draw_string_clipped(edit_boxes.field_text(0), x0 + 40, y0 + 463, 200,
                                       kTextColour, FONT_TINY);
    // The first half of the verdict speaks of fear whenever the factor is not 0, and only a
    // neutral lord gets general_word instead.
    const int32_t w1 = r.fear_factor != 0 ? fear_word(r.fear_factor) : general_word(r);
    const int32_t w3 = popularity_word(r.popular);
    // The three pieces are measured first so that the sentence can be centred around x0 + 141. The
    // added 12 stands for two gaps of 6 pixels, the same steps as between 141, 147 and 153 below.
    const int32_t width = text_resources.text_id_width(kVerdictGroup, w1, FONT_TINY) +
                          text_resources.text_id_width(kVerdictGroup, kVerdictJoin, FONT_TINY) +
                          text_resources.text_id_width(kVerdictGroup, w3, FONT_TINY) + 12;
    const int32_t l = x0 - width / 2;
    panel_text(kVerdictGroup, w1, l + 141, y0 + 578, FONT_TINY);
    panel_text(kVerdictGroup, kVerdictJoin, l + 147, y0 + 578, FONT_TINY, true);
    panel_text(kVerdictGroup, w3, l + 153, y0 + 578, FONT_TINY, true);
}

void draw_fear(int32_t x0, int32_t y0) {
    const PlayerRecord& r = panel_player();
    title(82, 2, x0, y0);
    panel_number(r.pleasures, x0 + 128, y0 + 565, FONT_NORMAL);
    panel_number(r.punishments, x0 + 208, y0 + 565, FONT_NORMAL);
    text_resources.draw_string("Good things", x0 + 100, y0 + 545, 0, kTextColour, FONT_TINY, 0);
    text_resources.draw_string("Bad things", x0 + 180, y0 + 545, 0, kTextColour, FONT_TINY, 0);
    const int32_t c = x0 + 280;
    panel_text(82, 18, c, y0 + 472, FONT_SMALL);
    draw_change_indicator(c + text_resources.running_x + 30, y0 + 472, r.fear_factor * kFearStep,
                          true);
    const int32_t f = r.fear_factor;
    // At 5 and above or below -4 the scale has reached its end and a fixed text shows. In between,
    // the line tells which of good and bad things outweighs the other, and equal numbers give no
    // line.
    int32_t line = f >= 5 ? 25 : f < -4 ? 24 : 0;
    if (line == 0 && r.punishments != r.pleasures) line = r.punishments < r.pleasures ? 27 : 26;
    if (line != 0) {
        panel_text(82, line, c, y0 + 492, FONT_SMALL);
        // The step figure belongs only to the texts 26 and 27, so it is left out at both ends of
        // the scale.
        if (f < 5 && f >= -4) panel_number(r.fear_step, c + 5, y0 + 492, FONT_SMALL, true);
    }
    text_resources.draw_text_id_block(82,
                                      f == 0  ? 10
                                      : f > 0 ? 11
                                              : 12,
                                      c, y0 + 512, 250, kTextColour, FONT_SMALL, 0);
    panel_text(82, 19, c, y0 + 572, FONT_SMALL);
    panel_number(r.work_rate, c + 5, y0 + 573, FONT_SMALL, true);
}

void draw_population(int32_t x0, int32_t y0) {
    title(82, 3, x0, y0);
    draw2d.to_map_buffer = 0;
    draw2d.fill_rect(x0 + 188, y0 + 573, x0 + 493, y0 + 575, colour_olive);
    draw2d.fill_rect(x0 + 188, y0 + 497, x0 + 190, y0 + 573, colour_olive);
    draw2d.fill_rect(x0 + 491, y0 + 497, x0 + 493, y0 + 573, colour_olive);
    text_resources.draw_text_id(82, 13, x0 + 240, y0 + 589, 200, kTextColour, FONT_TINY, 0);
    const GameStateArea& g = players.game_state;
    // The history holds 300 samples for each slot, starting with slot 1, so slot 3 begins at 600.
    // The clamp keeps the pointer inside the table even when there is no valid local slot.
    const int32_t slot = std::clamp(panel_local_slot(), 1, 8);
    const int16_t* samples = &g.population_history[size_t(kGraphSamples * (slot - 1))];
    const int32_t n = std::clamp(g.history_months, 0, kGraphSamples);
    int32_t largest = 0;
    // The scale follows the largest sample of the whole stretch drawn, so one past peak keeps the
    // graph flat until it leaves the history.
    for (int32_t i = 0; i < n; ++i)
        largest = std::max<int32_t>(largest, samples[i]);
    const GraphScale scale = population_graph_scale(largest);
    // Moves the top label left by 8 pixels for each further digit, so 50, the three-digit tops and
    // 1600 all end at the same place.
    const int32_t label_x = scale.top == 50 ? 172 : scale.top == 1600 ? 156 : 164;
    panel_number(scale.top, x0 + label_x, y0 + 492, FONT_TINY);
    panel_number(0, x0 + 180, y0 + 567, FONT_TINY);
    // Once there are more than 300 months, the year labels move on by whole years: 324 months give
    // (324 - 300) / 12 = 2, so the axis reads 2, 7, 12 and so on. Before that they start at 0.
    const int32_t later = std::max(0, (g.history_months - kGraphSamples) / 12);
    for (int32_t i = 0; i < 6; ++i)
        panel_number(5 * i + later, x0 + 190 + 59 * i, y0 + 577, FONT_TINY);
    for (int32_t i = 0; i < n; ++i) {
        // The divisor times 50 is the graph's top, which maps to 75 pixels. With a top of 200 the
        // divisor is 4, and 120 people give 120 * 75 / 200 = 45 pixels. The limit of 75 holds back
        // populations above the largest top of 1600.
        const int32_t h = std::min(75, samples[i] * 75 / (scale.divisor * 50));
        if (h > 0)
            draw2d.fill_rect(x0 + 191 + i, y0 + 573 - h, x0 + 191 + i, y0 + 572, colour_dark_green);
    }
}

void draw_food(int32_t x0, int32_t y0) {
    title(82, 4, x0, y0);
    // Shown only where toggle_food_switch accepts a change, as the foods cannot be switched in
    // network games.
    if (!net_session.in_network_game())
        text_resources.draw_text_id(82, 23, x0 + 166, y0 + 582, 300, kTextColour, FONT_TINY, 0);
    constexpr std::array<int32_t, 4> kFoods = {GOODS_MEAT, GOODS_CHEESE, GOODS_BREAD, GOODS_APPLES};
    for (size_t i = 0; i < kFoods.size(); ++i)
        panel_number(panel_player().goods[size_t(kFoods[i])], x0 + 190 + 80 * int32_t(i), y0 + 549,
                     FONT_NORMAL);
}

void draw_army(int32_t x0, int32_t y0) {
    // Counting is not repeated each frame. After a count 41 draws use the stored numbers and the
    // next one counts again, so figures may lag a little behind the game.
    if (army_recount-- <= 0) {
        count_army_by_type();
        army_recount = kArmyRecountFrames;
    }
    title(82, 5, x0, y0);
    const int32_t page = std::clamp(object_panel_state.army_page, 0, 2);
    const std::span<const int32_t> types = army_page_types(page);
    for (size_t i = 0; i < types.size(); ++i) {
        const int32_t type = types[i];
        const int32_t x = x0 + 85 + 46 * int32_t(i);
        // Only the numbers of the first four types on the last page are moved, 6 pixels to the
        // left; their pictures stay on the 46-pixel grid.
        const int32_t nudge = page == 2 && i < 4 ? -6 : 0;
        char picture[24];
        // Pictures are numbered from 1 across all pages in the order of army_page_types, so the
        // third page starts with armys19.tgx. Changing that order needs the pictures renumbered as
        // well.
        std::snprintf(picture, sizeof picture, "armys%d.tgx", int(9 * page + int32_t(i) + 1));
        sprite_bank.draw_tgx(panel_picture(picture), x, y0 + 487);
        text_resources.draw_number(army_type_counts[size_t(type)], x + 6 + nudge, y0 + 572, 40,
                                   kTextColour, FONT_NORMAL, 0, 0);
    }
    const PlayerRecord& r = panel_player();
    // The second and third pages show the total of troops on this line, while the first shows the
    // effect of fear.
    if (page != 0) {
        panel_text(82, 16, x0 + 116, y0 + 472, FONT_SMALL);
        panel_number(r.troops, x0 + 122, y0 + 472, FONT_SMALL, true);
        return;
    }
    if (r.fear_factor == 0) {
        panel_text(82, 30, x0 + 116, y0 + 472, FONT_SMALL);
        return;
    }
    panel_text(82, 31, x0 + 146, y0 + 472, FONT_SMALL);
    char percent[16];
    // Each point of fear counts as 5 percent, always with its sign: a factor of -3 reads -15%. The
    // doubled percent sign prints a single one.
    std::snprintf(percent, sizeof percent, " %+d%%", int(r.fear_factor * 5));
    text_resources.draw_string(percent, x0 + 152, y0 + 472, 0,
                               r.fear_factor > 0 ? kRiseColour : kFallColour, FONT_SMALL, 1);
}

void draw_religion(int32_t x0, int32_t y0) {
    const PlayerRecord& r = panel_player();
    title(82, 8, x0, y0);
    const int32_t x = x0 + 220;
    panel_text(82, 22, x, y0 + 470, FONT_SMALL);
    panel_number(r.priests_tick_count, x + 6, y0 + 470, FONT_SMALL, true);
    panel_text(82, 17, x, y0 + 492, FONT_SMALL);
    char coverage[16];
    std::snprintf(coverage, sizeof coverage, " %d%%", int(r.religion_percent));
    text_resources.draw_string(coverage, x + 5, y0 + 492, 0, kTextColour, FONT_SMALL, 1);
    panel_text(82, 18, x, y0 + 514, FONT_SMALL);
    // This figure is the effect of coverage alone. The churches' share is shown further down, and
    // religion_factor adds the two for the popularity report.
    draw_change_indicator(x + 40 + text_resources.running_x, y0 + 514,
                          Players::religion_popularity(r.religion_percent), false);
    const int32_t c = r.religion_percent;
    if (c >= 95) {
        panel_text(82, 29, x, y0 + 536, FONT_SMALL);
    } else {
        // Names the next coverage step above the present one: 60 percent points to 75. From 95 on
        // another text replaces it.
        const int32_t next = c <= 24 ? 25 : c <= 49 ? 50 : c <= 74 ? 75 : 100;
        panel_text(82, 28, x, y0 + 536, FONT_SMALL);
        std::snprintf(coverage, sizeof coverage, " %d%%", int(next));
        text_resources.draw_string(coverage, x, y0 + 536, 0, kTextColour, FONT_SMALL, 1);
    }
    const bool medium = r.churches_medium != 0, large = r.churches_large != 0;
    if (!medium && !large) return;
    // One text covers both church sizes when both are present, and the figure is then the sum, 25
    // + 50 = 75.
    panel_text(82, medium && large ? 32 : large ? 20 : 21, x, y0 + 572, FONT_SMALL);
    draw_change_indicator(x + 30 + text_resources.running_x, y0 + 572,
                          (medium ? kMiddleChurchEffect : 0) + (large ? kLargeChurchEffect : 0),
                          false);
}

void draw_goods_report(int32_t kind, int32_t x0, int32_t y0) {
    title(82, kind == REPORT_GOODS ? 6 : 7, x0, y0);
    draw_goods_row(kind == REPORT_GOODS ? stockpile_goods() : armoury_goods(), x0 + 105, 52,
                   y0 + 507, y0 + 557, false);
}

// Whether the game shows the army page alone: a defender's siege or a lord who has troops and
// not yet a keep.
bool army_page_only() {
    // The order matters: a visible overlay lifts the restriction before the siege and keep rules
    // are looked at.
    if (is_overlay_visible(kArmyOverlay)) return false;
    const int32_t mode = game_session.game_mode;
    const int32_t slot = net_session.local_slot;
    if (slot == 2 && (mode == GAME_MODE_MAP_PLAY || mode == GAME_MODE_TUTORIAL)) return true;
    if (mode == GAME_MODE_MAP_PLAY && scenario_saved_state.scenario_type == 0) return true;
    return slot == 1 && players.has_keep_and_granary() == 0 && panel_player().troops > 0;
}

void greet_popularity() {
    const int32_t p = panel_player().popular / 100;
    const int32_t line = p >= 100  ? 9
                         : p <= 0  ? 16
                         : p <= 19 ? 15
                         : p <= 39 ? 14
                         : p <= 49 ? 13
                         : p <= 59 ? 12
                         : p < 80  ? 11
                                   : 10;
    fx_manager.play_speech_line(line);
}

void greet_fear() {
    const int32_t f = panel_player().fear_factor;
    // A neutral lord is greeted with silence. Everything below -4 shares the first file and
    // everything above 4 the last.
    if (f == 0) return;
    const int32_t file = f < -4    ? 1
                         : f == -4 ? 2
                         : f == -3 ? 3
                         : f == -2 ? 4
                         : f == -1 ? 5
                         : f == 1  ? 6
                         : f == 2  ? 7
                         : f == 3  ? 9
                         : f == 4  ? 8
                                   : 10;
    char name[32];
    std::snprintf(name, sizeof name, "general_fear%d.wav", int(file));
    fx_manager.play_speech_file(name);
}

}  // namespace

// Relies on the report kinds being consecutive, with the overview first and religion last. A kind
// added outside that range is refused by opening, selecting and drawing alike.
bool is_report_page(int32_t kind) {
    return kind >= REPORT_OVERVIEW && kind <= REPORT_RELIGION;
}

int32_t religion_factor(const PlayerRecord& r) {
    int32_t v = Players::religion_popularity(r.religion_percent);
    if (r.churches_medium != 0) v += kMiddleChurchEffect;
    if (r.churches_large != 0) v += kLargeChurchEffect;
    return v;
}

// The tax and the ale coverage come in as arguments instead of being read from the record, so a
// caller can ask what a chosen tax would do. The six standard factors are listed even at 0, and
// the others only while they have an effect.
PopularityReport popularity_report(const PlayerRecord& r, int32_t chosen_tax,
                                   int32_t ale_coverage) {
    PopularityReport report;
    add_factor(report, 14, 5, food_factor(r), {0, 193, 475});
    add_factor(report, 14, 6, tax_factor(r, chosen_tax), {0, 193, 499});
    add_factor(report, 14, 7, crowding_factor(r), {0, 193, 523});
    add_factor(report, 14, 12, r.fear_factor * kFearStep, {0, 193, 547});
    add_factor(report, 14, 10, religion_factor(r), {0, 355, 475});
    add_factor(report, 14, 11, Players::ale_popularity(ale_coverage), {0, 355, 499});
    size_t extra = 0;
    // Entertainment claims the first extra place and active events follow without gaps. With it
    // and all six events the seven places are exactly used up, so another extra factor needs
    // another place.
    if (r.entertained != 0) add_factor(report, 14, 9, kEntertainmentEffect, kExtraPlaces[extra++]);
    for (const TimedFactor& t : kTimedFactors) {
        const int32_t value = r.timed_effect_values[t.effect];
        if (value != 0) add_factor(report, t.group, t.index, value, kExtraPlaces[extra++]);
    }
    // The first two extras fit beside the standard six, so a second page exists from the third one
    // on.
    report.pages = extra >= 3 ? 2 : 1;
    return report;
}

int32_t popularity_word(int32_t popular) {
    const int32_t p = popular / 100;
    if (p >= 100) return 12;
    if (p <= 0) return 2;
    // Tens of percent choose the word, with the bands from 40 to 59 sharing one: 45 gives 4 + 3 =
    // 7 and 55 gives 5 + 2 = 7. The results run from 3 at 1 percent to 11 at 99, between the fixed
    // words 2 and 12.
    return p >= 50 ? p / 10 + 2 : p / 10 + 3;
}

// The bands are not symmetric: 0 to 2 share a word, while -1 and -2 already have their own.
int32_t fear_word(int32_t f) {
    return f < -4 ? 14 : f < -2 ? 15 : f < 0 ? 16 : f <= 2 ? 17 : f <= 4 ? 18 : 19;
}

// The first match wins, so the order is the ranking. Religion and ale take turns from their high
// levels down: coverage 50 with ale 3 gives 27, as ale's top level is tested before coverage 40.
// The last three tests are reached only with 500 to 999 gold.
int32_t general_word(const PlayerRecord& r) {
    const int32_t gold = r.goods[GOODS_GOLD], coverage = r.religion_percent, ale = r.ale_coverage;
    if (gold == 0) return 29;
    if (gold >= 1000) return 32;
    if (coverage >= 80) return 23;
    if (ale >= 3) return 27;
    if (coverage >= 40) return 22;
    if (ale == 2) return 26;
    if (coverage >= 20) return 21;
    if (ale == 1) return 25;
    if (gold < 500) return 30;
    if (r.enemies > 4) return 36;
    if (r.pop == 0) return 34;
    return r.pop < 5 ? 35 : 39;
}

// Doubles top and divisor together, so the top stays 50 times the divisor, as draw_population
// expects. 120 people need 50, 100, 200 and so return 200 and 4. It stops at 1600 with divisor 32,
// however large the population.
GraphScale population_graph_scale(int32_t largest) {
    int32_t top = 50, divisor = 1;
    while (largest > top && top < 1600) {
        top *= 2;
        divisor *= 2;
    }
    return {top, divisor};
}

std::span<const int32_t> army_page_types(int32_t page) {
    static constexpr std::array<int32_t, 26> kTypes = {
        CHIMP_ARCHER,      CHIMP_SPEARMAN,     CHIMP_MACEMAN,         CHIMP_XBOWMAN,
        CHIMP_PIKEMAN,     CHIMP_SWORDSMAN,    CHIMP_KNIGHT,          CHIMP_ENGINEER,
        CHIMP_MONK,        CHIMP_LADDERMAN,    CHIMP_PORTABLE_SHIELD, CHIMP_BATTERING_RAM,
        CHIMP_SIEGE_TOWER, CHIMP_CATAPULT,     CHIMP_TREBUCHET,       CHIMP_MANGONEL,
        CHIMP_BALLISTA,    CHIMP_TUNNELER,     CHIMP_ARAB_ARCHER,     CHIMP_SLAVE,
        CHIMP_SLINGER,     CHIMP_ASSASSIN,     CHIMP_HORSE_ARCHER,    CHIMP_ARAB_SWORDSMAN,
        CHIMP_GRENADIER,   CHIMP_ARAB_BALLISTA};
    const std::span<const int32_t> all(kTypes);
    const int32_t p = std::clamp(page, 0, 2);
    // Pages hold 9, 9 and 8 types. The span stays valid after the return because the table is
    // static.
    return p == 2 ? all.subspan(18, 8) : all.subspan(size_t(9 * p), 9);
}

void open_report_page(int32_t kind) {
    ScreenManager& sm = screen_manager;
    const int32_t mode = game_session.game_mode;
    if (!is_report_page(kind) || net_session.splinter_state != 0 || sm.paused ||
        mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY)
        return;
    // The kind is replaced before anything is stored, so the tutorial check and the screen both
    // see the page that will really open.
    if (army_page_only()) kind = REPORT_ARMY;
    placement_mode = 0;
    drop_local_selection();
    if (mode == GAME_MODE_TUTORIAL && kind == REPORT_OVERVIEW)
        tutorial_note_action(TUTORIAL_ACTION_REPORTS, kind);
    // The kind is set before the screen switches, so the object panel comes up with the right
    // page.
    sm.object_view_kind = kind;
    sm.switch_screen(VIEW_GAME_OBJECT_PANEL, 0);
    sm.redraw_counter = 1;
    object_panel_state.requested_structure = object_panel_state.requested_chimp = 0;
}

// Runs the one-time work of a page as it comes up: a spoken greeting, or a fresh army count that
// also restarts the interval, so the first draw does not count again.
void enter_report_page(int32_t kind) {
    switch (kind) {
        case REPORT_POPULARITY:
            greet_popularity();
            return;
        case REPORT_FEAR:
            greet_fear();
            return;
        case REPORT_ARMY:
            count_army_by_type();
            army_recount = kArmyRecountFrames;
            return;
        default:
            return;
    }
}

namespace {

// The page's sketch beside its figures.
const char* page_sketch(int32_t kind) {
    switch (kind) {
        case REPORT_POPULARITY:
            return "popularity_sketch.tgx";
        case REPORT_POPULATION:
            return "population_sketch.tgx";
        case REPORT_FOOD:
            return "food_sketch.tgx";
        case REPORT_RELIGION:
            return "religion_sketch.tgx";
        default:
            return nullptr;
    }
}

}  // namespace

// The backgrounds go first, as the figures are drawn over them. The kind is read from the panel
// rather than the argument, and a panel that is no report page draws nothing.
void draw_report_page(int32_t) {
    const int32_t kind = panel_kind_shown();
    if (!is_report_page(kind)) return;
    const int32_t x0 = view_control_set.origin_x, y0 = view_control_set.origin_y;
    with_screen_target([&] {
        if (const char* sketch = page_sketch(kind))
            sprite_bank.draw_tgx(panel_picture(sketch), x0 + 14, y0 + 489);
        if (kind == REPORT_OVERVIEW)
            sprite_bank.draw_tgx(panel_picture("shield1.tgx"), x0 + 18, y0 + 455);
        if (kind == REPORT_RELIGION)
            sprite_bank.draw_tgx(panel_picture("churchs.tgx"), x0 + 120, y0 + 482);
        switch (kind) {
            case REPORT_OVERVIEW:
                return draw_overview(x0, y0);
            case REPORT_POPULARITY:
                return draw_popularity(x0, y0);
            case REPORT_FEAR:
                return draw_fear(x0, y0);
            case REPORT_POPULATION:
                return draw_population(x0, y0);
            case REPORT_FOOD:
                return draw_food(x0, y0);
            case REPORT_ARMY:
                return draw_army(x0, y0);
            case REPORT_GOODS:
            case REPORT_WEAPONS:
                return draw_goods_report(kind, x0, y0);
            case REPORT_RELIGION:
                return draw_religion(x0, y0);
            default:
                return;
        }
    });
}

void select_report_page(int32_t kind) {
    const int32_t shown = panel_kind_shown();
    if (!is_report_page(kind)) return;
    // The food page can also be reached from the granary, and its way back must then lead there.
    // The request is checked as a report page before this swap.
    if (kind == REPORT_OVERVIEW && shown == REPORT_FOOD &&
        object_panel_state.report_source == PANEL_KIND_GRANARY)
        kind = PANEL_KIND_GRANARY;
    if (game_session.game_mode == GAME_MODE_TUTORIAL && kind != REPORT_OVERVIEW)
        tutorial_note_action(TUTORIAL_ACTION_REPORT_PAGE, kind);
    select_game_panel(kind);
}

void draw_report_page_button(int32_t kind) {
    CurrentButton& b = current_button;
    const int32_t shown = panel_kind_shown();
    // The overview's eight buttons, and each page's way back to it.
    const bool page_button = shown == REPORT_OVERVIEW && kind > REPORT_OVERVIEW;
    // On any page but the overview only the button for the overview stays active, and it becomes
    // the way back.
    const bool back = kind == REPORT_OVERVIEW && is_report_page(shown) && shown != REPORT_OVERVIEW;
    b.disabled = !page_button && !back;
    if (b.disabled) return;
    // The caption's index is the distance from REPORT_OVERVIEW, so the texts of group 82 must keep
    // the order of the report kinds.
    draw_caption_button(back ? "Back" : text_resources.get_text(82, kind - REPORT_OVERVIEW),
                        b.lit != 0, false, false);
}

void flip_report_page(int32_t) {
    const int32_t shown = panel_kind_shown();
    if (shown == REPORT_POPULARITY) {
        // Flips only while a second page exists. The army page instead steps through its three
        // pages and wraps to the first.
        if (local_popularity_report().pages == 2) popularity_page ^= 1;
    } else if (shown == REPORT_ARMY) {
        int32_t& page = object_panel_state.army_page;
        page = (page + 1) % 3;
    }
}

void draw_report_flip_button(int32_t) {
    CurrentButton& b = current_button;
    const int32_t shown = panel_kind_shown();
    // The report is built anew here, so the button disappears as soon as the factors fit on one
    // page again.
    b.disabled =
        shown != REPORT_ARMY && (shown != REPORT_POPULARITY || local_popularity_report().pages < 2);
    if (b.disabled) return;
    char caption[24];
    const int32_t page =
        shown == REPORT_ARMY ? object_panel_state.army_page + 1 : popularity_page + 1;
    std::snprintf(caption, sizeof caption, "Page %d", int(page));
    draw_caption_button(caption, b.lit != 0, false, false);
}

void toggle_food_switch(int32_t food) {
    if (panel_kind_shown() != REPORT_FOOD || food < 0 || food > 3) return;
    if (net_session.in_network_game()) return;
    // In the tutorial the press only counts as an event for the lesson, and the food itself stays
    // as it was.
    if (game_session.game_mode == GAME_MODE_TUTORIAL) return tutorial_mark_event();
    int16_t& off = panel_player().food_off[size_t(food)];
    off = off != 0 ? 0 : 1;
}

void draw_food_switch(int32_t food) {
    CurrentButton& b = current_button;
    b.disabled = panel_kind_shown() != REPORT_FOOD || food < 0 || food > 3;
    if (b.disabled) return;
    // The order here is the order of food_off, so the button's number serves as index for both. It
    // differs from the order of the columns in draw_food.
    static constexpr std::array<int32_t, 4> kKinds = {GOODS_BREAD, GOODS_CHEESE, GOODS_MEAT,
                                                      GOODS_APPLES};
    const bool off = panel_player().food_off[size_t(food)] != 0;
    with_screen_target([&] {
        // Each kind of goods takes two frames, so the frame follows from the goods number instead
        // of a table. A food switched off uses the same frame, drawn shaded.
        const int32_t frame = 2 * kKinds[size_t(food)] + 42;
        if (off)
            sprite_bank.draw_image_shaded(46, frame, b.x + 4, b.y, 6);
        else
            sprite_bank.draw_image(46, frame, b.x + 4, b.y);
        text_resources.draw_string(off ? "Off" : "Given", b.x, b.y + 42, b.width,
                                   off ? kFallColour : kTextColour, FONT_TINY, 0);
    });
}

void draw_granary_report_button(int32_t) {
    CurrentButton& b = current_button;
    b.disabled = panel_kind_shown() != PANEL_KIND_GRANARY;
    if (b.disabled) return;
    draw_caption_button(text_resources.get_text(82, 4), b.lit != 0, false, false);
}

void draw_reports_button(int32_t) {
    CurrentButton& b = current_button;
    const int32_t mode = game_session.game_mode;
    // The same two modes are refused by open_report_page, so the button is hidden wherever it
    // could not open a page.
    b.disabled = mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY;
    if (b.disabled) return;
    draw_caption_button("Reports", b.lit != 0, is_report_page(panel_kind_shown()), false);
}
