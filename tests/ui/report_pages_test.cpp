// The figures of the lord's reports and of the keep's and granary's effects: the popularity
// factors as the report shows them, the verdict's words, the population graph's scale and the
// army pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "chimps/chimp_types.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "ui/report_pages.h"
#include "ui/town_panels.h"

namespace {

// Calls the functions behind the report pages with hand-built input and compares the numbers they
// return with fixed expectations. Where a test needs a player, it starts from the same small town
// and alters a few fields, so a wrong figure points at those fields. Popularity effects are
// reached by two routes, the whole report searched by group and index and the single tax and
// ration functions, and both must agree on shared cases such as a bribe without gold. The graph
// scale and army pages depend on plain numbers alone.
class ReportPagesTest : public GameTest {
protected:
    // A town of 40 with gold, normal rations of one food kind, no tax and nothing else.
    static PlayerRecord town() {
        // Value-initialised, so every field not set below is zero and adds nothing to the report.
        PlayerRecord r{};
        r.pop = 40;
        // Some gold is needed: with none, a bribe counts as no tax and the general verdict becomes
        // word 29.
        r.goods[GOODS_GOLD] = 100;
        r.food_kinds_in_store = 1;
        r.food_variety = 1;
        r.food_rations = 2;
        // Level 3 is the untaxed one, yet it pleases by 25, so this town's total is 25 and not 0.
        r.tax_level = 3;
        return r;
    }
    // Returns the effect of the first factor with this group and index. A factor missing from the
    // report gives -99999, which no case expects, so it cannot pass for a factor whose effect is
    // 0.
    static int32_t effect_of(const PopularityReport& report, int32_t group, int32_t index) {
        for (int32_t i = 0; i < report.count; ++i)
            if (report.factors[size_t(i)].group == group &&
                report.factors[size_t(i)].index == index)
                return report.factors[size_t(i)].effect;
        return -99999;
    }
};

// Indices of the six standard factors within group 14, the group the next test searches.
enum : int32_t { FOOD = 5, TAX = 6, CROWDING = 7, FEAR = 12, RELIGION = 10, ALE = 11 };

TEST_F(ReportPagesTest, EachStandardFactorFollowsItsOwnRule) {
    struct Case {
        std::string what;
        // A plain function pointer, so the lambdas in the table cannot capture; whatever a case
        // varies must be in the record, the chosen tax or the ale figure.
        void (*change)(PlayerRecord&);
        int32_t chosen_tax, ale, factor, effect;
    };
    // Effects add up within a factor: double rations give 200 and each food kind past the first
    // 25, so three kinds make 200 + 2 * 25 = 250. With nobody to feed only the variety part
    // remains, 25 for two kinds.
    const Case cases[] = {
        {"double rations of three kinds",
         [](PlayerRecord& r) { r.food_rations = 4, r.food_variety = 3; }, 3, 0, FOOD, 250},
        {"no food in store at all", [](PlayerRecord& r) { r.food_kinds_in_store = 0; }, 3, 0, FOOD,
         -200},
        {"nobody to feed keeps the variety bonus",
         [](PlayerRecord& r) { r.pop = 0, r.food_variety = 2; }, 3, 0, FOOD, 25},
        {"a generous bribe paid", [](PlayerRecord& r) { r.tax_level = 0; }, 0, 0, TAX, 175},
        {"a bribe without gold counts as no tax",
         [](PlayerRecord& r) { r.tax_level = 0, r.goods[GOODS_GOLD] = 0; }, 0, 0, TAX, 25},
        {"a cruel tax", [](PlayerRecord& r) { r.tax_level = 11; }, 11, 0, TAX, -600},
        {"nobody to tax", [](PlayerRecord& r) { r.tax_level = 11, r.pop = 0; }, 11, 0, TAX, 0},
        {"crowded to 121 percent", [](PlayerRecord& r) { r.crowding = 121; }, 3, 0, CROWDING, -100},
        {"crowding without people", [](PlayerRecord& r) { r.crowding = 300, r.pop = 0; }, 3, 0,
         CROWDING, 0},
        {"a fear factor of -3", [](PlayerRecord& r) { r.fear_factor = -3; }, 3, 0, FEAR, -75},
        {"half the town blessed, both large churches",
         [](PlayerRecord& r) {
             r.religion_percent = 50, r.churches_medium = 1, r.churches_large = 1;
         },
         3, 0, RELIGION, 175},
        {"religion just short of the top", [](PlayerRecord& r) { r.religion_percent = 94; }, 3, 0,
         RELIGION, 150},
        {"ale for everyone", [](PlayerRecord&) {}, 3, 100, ALE, 200},
        {"ale for a quarter", [](PlayerRecord&) {}, 3, 25, ALE, 50},
    };
    for (const Case& c : cases) {
        // A fresh town for each case, so that no change carries over to the next.
        PlayerRecord r = town();
        c.change(r);
        // The tax level is passed beside the record; every case gives the same level in both.
        const PopularityReport report = popularity_report(r, c.chosen_tax, c.ale);
        EXPECT_EQ(effect_of(report, 14, c.factor), c.effect) << c.what;
        // All six standard factors are listed even when their effect is 0, as for a tax with
        // nobody to pay it.
        EXPECT_EQ(report.count, 6) << c.what;
        int32_t sum = 0;
        for (int32_t i = 0; i < report.count; ++i)
            sum += report.factors[size_t(i)].effect;
        EXPECT_EQ(report.total, sum) << c.what;
    }
}

TEST_F(ReportPagesTest, ThreeExtraFactorsTakeASecondPage) {
    PlayerRecord r = town();
    r.entertained = 1;
    r.timed_effect_values[4] = 200;  // a marriage
    PopularityReport report = popularity_report(r, 3, 0);
    EXPECT_EQ(report.pages, 1);
    // Stops the test if the count is wrong, because entries 6 and 7 are read next.
    ASSERT_EQ(report.count, 8);
    // The first two extra factors stand beside the standard six, on the first page.
    EXPECT_EQ(report.factors[6].page, 0);
    EXPECT_EQ(report.factors[6].effect, 400);
    EXPECT_EQ(report.factors[7].page, 0);
    EXPECT_EQ(report.factors[7].y, 547);

    r.timed_effect_values[1] = -75;  // wolves
    // The report is a snapshot returned by value, so it must be built again after the record
    // changes.
    report = popularity_report(r, 3, 0);
    EXPECT_EQ(report.pages, 2);
    ASSERT_EQ(report.count, 9);
    EXPECT_EQ(report.factors[8].page, 1);
    EXPECT_EQ(report.factors[8].group, 199);
    EXPECT_EQ(report.factors[8].index, 145);
    // The total counts every factor, whichever page shows it.
    EXPECT_EQ(report.total, 25 + 400 + 200 - 75);  // no tax pleases by 25
}

TEST_F(ReportPagesTest, TheVerdictsWordsFollowPopularityFearAndTheTown) {
    // The samples fit 2 plus the popularity in thousands, rounded up below 5000 and down from
    // there: 4999 gives 5 + 2 = 7, and 5900 also gives 5 + 2 = 7.
    const std::pair<int32_t, int32_t> popularity[] = {
        {0, 2}, {100, 3}, {4999, 7}, {5000, 7}, {5900, 7}, {6000, 8}, {9999, 11}, {10000, 12}};
    for (const auto& [popular, word] : popularity)
        EXPECT_EQ(popularity_word(popular), word) << "popularity " << popular;
    // Factors share a word in pairs counted outwards from zero: 1 and 2 give 17, 3 and 4 give 18,
    // and likewise below zero.
    const std::pair<int32_t, int32_t> fear[] = {{-5, 14}, {-4, 15}, {-3, 15}, {-2, 16}, {-1, 16},
                                                {1, 17},  {2, 17},  {3, 18},  {4, 18},  {5, 19}};
    for (const auto& [factor, word] : fear)
        EXPECT_EQ(fear_word(factor), word) << "fear " << factor;

    struct Case {
        const char* what;
        void (*change)(PlayerRecord&);
        int32_t word;
    };
    // Several conditions can hold at once, and the cases fix which wins: no gold beats piety,
    // piety from 80 percent beats ale, and ale beats being poor. The last four use 600 gold,
    // between the poor 100 and the rich 1000, so that enemies and population decide the word.
    const Case general[] = {
        {"no gold", [](PlayerRecord& r) { r.goods[GOODS_GOLD] = 0, r.religion_percent = 90; }, 29},
        {"rich", [](PlayerRecord& r) { r.goods[GOODS_GOLD] = 1000; }, 32},
        {"pious before ale", [](PlayerRecord& r) { r.religion_percent = 80, r.ale_coverage = 3; },
         23},
        {"three inns", [](PlayerRecord& r) { r.ale_coverage = 3, r.religion_percent = 79; }, 27},
        {"two inns", [](PlayerRecord& r) { r.ale_coverage = 2; }, 26},
        {"one inn", [](PlayerRecord& r) { r.ale_coverage = 1; }, 25},
        {"poor", [](PlayerRecord&) {}, 30},
        {"besieged", [](PlayerRecord& r) { r.goods[GOODS_GOLD] = 600, r.enemies = 5; }, 36},
        {"empty", [](PlayerRecord& r) { r.goods[GOODS_GOLD] = 600, r.pop = 0; }, 34},
        {"a hamlet", [](PlayerRecord& r) { r.goods[GOODS_GOLD] = 600, r.pop = 4; }, 35},
        {"a town", [](PlayerRecord& r) { r.goods[GOODS_GOLD] = 600; }, 39},
    };
    for (const Case& c : general) {
        PlayerRecord r = town();
        c.change(r);
        EXPECT_EQ(general_word(r), c.word) << c.what;
    }
}

TEST_F(ReportPagesTest, TheGraphsScaleDoublesPastEachTopLabel) {
    // A value equal to a label still fits under it; one more moves to the next. The divisor is the
    // top label over 50, so 51 gives 100 and 2. The scale stops at 1600 and 32, however large the
    // value.
    const std::array<std::array<int32_t, 3>, 12> cases = {{{0, 50, 1},
                                                           {50, 50, 1},
                                                           {51, 100, 2},
                                                           {100, 100, 2},
                                                           {101, 200, 4},
                                                           {201, 400, 8},
                                                           {400, 400, 8},
                                                           {401, 800, 16},
                                                           {800, 800, 16},
                                                           {801, 1600, 32},
                                                           {1600, 1600, 32},
                                                           {30000, 1600, 32}}};
    for (const auto& [largest, top, divisor] : cases) {
        const GraphScale s = population_graph_scale(largest);
        EXPECT_EQ(s.top, top) << largest;
        EXPECT_EQ(s.divisor, divisor) << largest;
    }
}

TEST_F(ReportPagesTest, TheArmysThirdPageHoldsTheEightMercenaryTypes) {
    EXPECT_EQ(army_page_types(0).size(), 9u);
    EXPECT_EQ(army_page_types(1).size(), 9u);
    const std::span<const int32_t> third = army_page_types(2);
    // Must hold before front and back are read, since both are undefined on an empty span.
    ASSERT_EQ(third.size(), 8u);
    EXPECT_EQ(third.front(), CHIMP_ARAB_ARCHER);
    EXPECT_EQ(third.back(), CHIMP_ARAB_BALLISTA);
    EXPECT_EQ(army_page_types(0).front(), CHIMP_ARCHER);
    EXPECT_EQ(army_page_types(1).back(), CHIMP_TUNNELER);
    // Out of range pages show the nearest page rather than reading past the list.
    EXPECT_EQ(army_page_types(7).size(), 8u);
}

TEST_F(ReportPagesTest, TheKeepAndGranaryShowTheirLevelsEffects) {
    PlayerRecord r = town();
    r.tax_level = 7;
    EXPECT_EQ(tax_factor(r, 7), -200);
    r.tax_level = 1;
    r.goods[GOODS_GOLD] = 0;
    EXPECT_EQ(tax_factor(r, 1), 25);
    // The level asked for decides, not the record's own rations, which stay at 2 throughout.
    EXPECT_EQ(ration_factor(r, 4), 200);
    EXPECT_EQ(ration_factor(r, 0), -200);
    // The changes build on each other from here: an empty store turns even double rations into
    // -200, and then having no people overrides that with 0.
    r.food_kinds_in_store = 0;
    EXPECT_EQ(ration_factor(r, 4), -200);
    r.pop = 0;
    EXPECT_EQ(ration_factor(r, 4), 0);
    EXPECT_EQ(tax_factor(r, 11), 0);
    // The settled change's reaction and line: bribes please, high taxes anger.
    EXPECT_EQ(tax_reaction_kind(0), 2);
    // Levels 4 and 5 lie on either side of the step from kind 1 to the angry kind 3.
    EXPECT_EQ(tax_reaction_kind(4), 1);
    EXPECT_EQ(tax_reaction_kind(5), 3);
    EXPECT_EQ(tax_speech_line(11), 37);
    // Rations run the opposite way to taxes: the lowest level angers and level 4 pleases.
    EXPECT_EQ(ration_reaction_kind(0), 3);
    EXPECT_EQ(ration_reaction_kind(4), 2);
    EXPECT_EQ(ration_speech_line(3), 24);
}

}  // namespace
