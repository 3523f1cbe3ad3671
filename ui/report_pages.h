#pragma once
// The lord's reports, reached from the menu bar: an overview with a verdict on his rule and eight
// pages on his popularity, fear, people, food, army, raw goods, weapons and religion. They only
// read his record; the food switches are his own display settings and change at once.
#include <array>
#include <cstdint>
#include <span>

#include "rules/players.h"

enum : int32_t {
    REPORT_OVERVIEW = 71,
    REPORT_POPULARITY = 72,
    REPORT_FEAR = 73,
    REPORT_POPULATION = 74,
    REPORT_FOOD = 75,
    REPORT_ARMY = 76,
    REPORT_GOODS = 77,
    REPORT_WEAPONS = 78,
    REPORT_RELIGION = 79,
};
bool is_report_page(int32_t kind);

// One factor of the popularity report: its text, its effect, and where it stands (page 0 or 1,
// the text's place from the panel origin).
struct PopularityFactor {
    int32_t group, index, effect, page, x, y;
};
struct PopularityReport {
    std::array<PopularityFactor, 13> factors{};
    int32_t count = 0;
    int32_t pages = 1;  // two once three of the extra factors are active
    int32_t total = 0;  // every effect, the extra factors' included
};
// The six standard factors and the active extra ones (entertainment and the timed events), with
// the tax chosen on the keep's slider and the ale coverage percent.
PopularityReport popularity_report(const PlayerRecord& r, int32_t chosen_tax, int32_t ale_coverage);
// The religion factor: the coverage's effect and the larger churches' bonus.
int32_t religion_factor(const PlayerRecord& r);

// The overview's verdict, as indexes of its text group: the word for the popularity, for the
// fear factor, and the general word a lord without fear is judged by.
int32_t popularity_word(int32_t popular);
int32_t fear_word(int32_t fear_factor);
int32_t general_word(const PlayerRecord& r);

// The population graph's top label and the divisor of its samples, for the largest sample.
struct GraphScale {
    int32_t top, divisor;
};
GraphScale population_graph_scale(int32_t largest);

// The troop types of the army report's pages 0..2.
std::span<const int32_t> army_page_types(int32_t page);

// The menu bar's reports button and the pages' own buttons: the page opens in the object panel
// view (the army page in the games that show no other).
void open_report_page(int32_t kind);
void enter_report_page(int32_t kind);

// Control callbacks (arguments as named).
void draw_report_page(int32_t);
void select_report_page(int32_t kind);
void draw_report_page_button(int32_t kind);
void flip_report_page(int32_t);
void draw_report_flip_button(int32_t);
// Food kinds by their switch: 0 bread, 1 cheese, 2 meat, 3 apples.
void toggle_food_switch(int32_t food);
void draw_food_switch(int32_t food);
void draw_granary_report_button(int32_t);
void draw_reports_button(int32_t);
