// Popularity's factors, the step figures that feed them, and the tax and bribes settled monthly.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_tables.h"
#include "net/chore_services.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/game_fixture.h"
#include "world/world_load.h"

namespace {

class PopularityTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        net_session.local_slot = 1;
        players.game_state.step_flag = 1;
    }

    // An active player whose factors add nothing but the +25 of tax level 3: fed on normal
    // rations from one food kind, housed, at half popularity.
    static PlayerRecord& town(int32_t player = 1) {
        PlayerRecord& r = players[player];
        r.key_structures[kKeepSlot].structure = 1;
        r.key_structures[kCampgroundSlot].structure = 2;
        r.pop = 20;
        r.capacity = 40;
        r.food_kinds_in_store = 1;
        r.food_rations = 2;
        r.tax_level = 3;
        r.popular = r.last_remark_popular = 5000;
        r.goods[GOODS_GOLD] = 100;
        return r;
    }

    static bool spoke_line(int32_t line) {
        const std::string& s = fx_manager.remembered_speech;
        const std::string name = speech_line_names[size_t(line)];
        return s.size() >= name.size() && s.compare(s.size() - name.size(), name.size(), name) == 0;
    }
};

using Field = int32_t PlayerRecord::*;

// One case per band of every factor: the factor's own field and the popularity it moved.
TEST_F(PopularityTest, EachFactorAddsItsBandToThePopularity) {
    struct Case {
        const char* what;
        std::function<void(PlayerRecord&)> set;
        Field field;
        int32_t value;
    };
    constexpr int32_t kTax3 = 25;  // the town's own tax factor
    const Case cases[] = {
        {"nobody to feed", [](PlayerRecord& r) { r.pop = 0; }, &PlayerRecord::food_effect, 200},
        {"no food in store", [](PlayerRecord& r) { r.food_kinds_in_store = 0; },
         &PlayerRecord::food_effect, -200},
        {"no food but variety 2",
         [](PlayerRecord& r) { r.food_kinds_in_store = 0, r.food_variety = 2; },
         &PlayerRecord::food_effect, -175},
        {"no rations", [](PlayerRecord& r) { r.food_rations = 0; }, &PlayerRecord::food_effect,
         -200},
        {"half rations", [](PlayerRecord& r) { r.food_rations = 1; }, &PlayerRecord::food_effect,
         -100},
        {"normal rations, variety 1", [](PlayerRecord& r) { r.food_variety = 1; },
         &PlayerRecord::food_effect, 0},
        {"extra rations, variety 3",
         [](PlayerRecord& r) { r.food_rations = 3, r.food_variety = 3; },
         &PlayerRecord::food_effect, 150},
        {"double rations, variety 4",
         [](PlayerRecord& r) { r.food_rations = 4, r.food_variety = 4; },
         &PlayerRecord::food_effect, 275},
        {"crowding 100", [](PlayerRecord& r) { r.crowding = 100; }, &PlayerRecord::crowding_effect,
         0},
        {"crowding 101", [](PlayerRecord& r) { r.crowding = 101; }, &PlayerRecord::crowding_effect,
         -50},
        {"crowding 140", [](PlayerRecord& r) { r.crowding = 140; }, &PlayerRecord::crowding_effect,
         -100},
        {"crowding 141", [](PlayerRecord& r) { r.crowding = 141; }, &PlayerRecord::crowding_effect,
         -150},
        {"crowding 180", [](PlayerRecord& r) { r.crowding = 180; }, &PlayerRecord::crowding_effect,
         -200},
        {"crowding 181", [](PlayerRecord& r) { r.crowding = 181; }, &PlayerRecord::crowding_effect,
         -250},
        {"tax 0", [](PlayerRecord& r) { r.tax_level = 0; }, &PlayerRecord::tax_effect, 175},
        {"tax 1 without gold", [](PlayerRecord& r) { r.tax_level = 1, r.goods[GOODS_GOLD] = 0; },
         &PlayerRecord::tax_effect, 25},
        {"tax 4", [](PlayerRecord& r) { r.tax_level = 4; }, &PlayerRecord::tax_effect, -50},
        {"tax 4 without gold", [](PlayerRecord& r) { r.tax_level = 4, r.goods[GOODS_GOLD] = 0; },
         &PlayerRecord::tax_effect, -50},
        {"tax 11", [](PlayerRecord& r) { r.tax_level = 11; }, &PlayerRecord::tax_effect, -600},
        {"entertained", [](PlayerRecord& r) { r.entertained = 1; },
         &PlayerRecord::entertainment_effect, 400},
        {"religion 24", [](PlayerRecord& r) { r.religion_percent = 24; },
         &PlayerRecord::religion_effect, 0},
        {"religion 25", [](PlayerRecord& r) { r.religion_percent = 25; },
         &PlayerRecord::religion_effect, 50},
        {"religion 74", [](PlayerRecord& r) { r.religion_percent = 74; },
         &PlayerRecord::religion_effect, 100},
        {"religion 94", [](PlayerRecord& r) { r.religion_percent = 94; },
         &PlayerRecord::religion_effect, 150},
        {"religion 95", [](PlayerRecord& r) { r.religion_percent = 95; },
         &PlayerRecord::religion_effect, 200},
        {"a middle church, nobody blessed",
         [](PlayerRecord&) {
             Structure& s = structure_table.rows[5];
             s.state = STRUCT_STATE_FINISHED, s.type = STRUCT_CHURCH2, s.owner = 1;
         },
         &PlayerRecord::religion_effect, 25},
        {"a large church, 75 blessed",
         [](PlayerRecord& r) {
             r.religion_percent = 75;
             Structure& s = structure_table.rows[6];
             s.state = STRUCT_STATE_NEW, s.type = STRUCT_CHURCH3, s.owner = 1;
         },
         &PlayerRecord::religion_effect, 200},
        {"ale for a quarter", [](PlayerRecord& r) { r.ale_coverage = 1, r.pop = 120; },
         &PlayerRecord::ale_effect, 50},
        {"ale for 24 in 100", [](PlayerRecord& r) { r.ale_coverage = 4, r.pop = 500; },
         &PlayerRecord::ale_effect, 0},
        {"ale for 3 in 4", [](PlayerRecord& r) { r.ale_coverage = 1, r.pop = 40; },
         &PlayerRecord::ale_effect, 150},
        {"ale for all", [](PlayerRecord& r) { r.ale_coverage = 2, r.pop = 30; },
         &PlayerRecord::ale_effect, 200},
        {"fear -7", [](PlayerRecord& r) { r.fear_factor = -7; }, &PlayerRecord::fear_effect, -175},
        {"fear 2", [](PlayerRecord& r) { r.fear_factor = 2; }, &PlayerRecord::fear_effect, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        PlayerRecord& r = town();
        c.set(r);
        r.crowding_effect = r.food_effect = r.ale_effect = 999;  // stale values of a step before
        players.update_popularity();
        EXPECT_EQ(r.*c.field, c.value);
        EXPECT_EQ(r.popular,
                  5000 + kTax3 + (c.field == &PlayerRecord::tax_effect ? -kTax3 : 0) + c.value);
        EXPECT_EQ(r.previous_popular, 5000);
        EXPECT_EQ(r.religion_points, r.religion_effect / 25);
    }
}

// The worst factor is the one below 0 that pulled hardest, the first of equals; only food,
// crowding, tax and fear take part.
TEST_F(PopularityTest, TheWorstFactorIsTheLowestOfFoodCrowdingTaxAndFear) {
    struct Case {
        int32_t rations, crowding, tax, fear, plague;
        int32_t worst;
    } cases[] = {
        {2, 0, 3, 0, 0, 0},    {0, 0, 3, -7, 0, 1},  {2, 181, 3, -7, 0, 2}, {2, 0, 3, -7, 0, 8},
        {0, 161, 3, 0, 0, 1},  {2, 0, 10, -7, 0, 4}, {2, 0, 3, 0, 24, 0},   {2, 0, 3, -1, 24, 8},
        {2, 0, 11, -24, 0, 4},  // -600 before -600: tax came first
    };
    for (const Case& c : cases) {
        SetUp();
        PlayerRecord& r = town();
        r.food_rations = c.rations;
        r.crowding = c.crowding;
        r.tax_level = c.tax;
        r.fear_factor = c.fear;
        r.timed_effects[0] = int16_t(c.plague);
        players.update_popularity();
        EXPECT_EQ(r.worst_factor, c.worst)
            << c.rations << " " << c.crowding << " " << c.tax << " " << c.fear;
    }
}

// Without relief a plague costs 150 a step for its 24 steps; a cure starts the relief, which then
// grows by one a step and eases the toll by 25 every five steps.
TEST_F(PopularityTest, APlagueCostsLessAsItsReliefGrows) {
    auto run = [this](int32_t cure_at_step) {
        SetUp();
        town().timed_effects[0] = 24;
        std::vector<int32_t> tolls;
        for (int32_t step = 0; step < 26; ++step) {
            if (step == cure_at_step) players[1].plague_relief += 2;
            players.update_popularity();
            tolls.push_back(players[1].timed_effect_values[0]);
        }
        return tolls;
    };
    std::vector<int32_t> untreated(24, -150);
    untreated.insert(untreated.end(), {0, 0});
    EXPECT_EQ(run(-1), untreated);
    EXPECT_EQ(players[1].plague_relief, 0);

    const std::vector<int32_t> cured = {-150, -150, -125, -125, -125, -100, -100, -100, -100,
                                        -100, -75,  -75,  -75,  -75,  -75,  -50,  -50,  -50,
                                        -50,  -50,  -25,  -25,  -25,  -25,  0,    0};
    EXPECT_EQ(run(2), cured);
    EXPECT_EQ(players[1].plague_relief, 0) << "cleared once the plague is over";
}

// The other timed effects add their value while they run and count down one a step.
TEST_F(PopularityTest, TimedEffectsAddTheirValueUntilTheyRunOut) {
    PlayerRecord& r = town();
    r.timed_effects = {0, 2, 1, 1, 1, 1};
    players.update_popularity();
    EXPECT_EQ(r.timed_effect_values, (std::array<int16_t, 6>{0, -75, -125, -50, 200, 50}));
    EXPECT_EQ(r.popular, 5000 + 25 - 75 - 125 - 50 + 200 + 50);
    players.update_popularity();
    EXPECT_EQ(r.timed_effect_values, (std::array<int16_t, 6>{0, -75, 0, 0, 0, 0}));
    EXPECT_EQ(r.timed_effects, (std::array<int16_t, 6>{}));
}

TEST_F(PopularityTest, PopularityStaysBetweenNoneAndAll) {
    PlayerRecord& r = town();
    r.popular = 9900;
    r.entertained = 1;
    players.update_popularity();
    EXPECT_EQ(r.popular, 10000);
    r.entertained = 0;
    r.popular = 5000;
    r.fear_factor = -300;  // far below any town's, to push past 0
    players.update_popularity();
    EXPECT_EQ(r.popular, 0);
}

// A town of three or fewer is kept at three quarters and its factors are not computed; a siege's
// defender is fixed at all (none from slot 2); nothing moves between steps or without a home.
TEST_F(PopularityTest, FewPeopleSiegesAndTheStepDecideWhetherFactorsCount) {
    struct Case {
        const char* what;
        std::function<void(PlayerRecord&)> set;
        int32_t popular;
        bool factors_computed;
    };
    const Case cases[] = {
        {"three people at 40", [](PlayerRecord& r) { r.pop = 3, r.popular = 4000; }, 7500, false},
        {"three people at 50", [](PlayerRecord& r) { r.pop = 3; }, 5025, true},
        {"four people at 40", [](PlayerRecord& r) { r.pop = 4, r.popular = 4000; }, 4025, true},
        {"siege", [](PlayerRecord&) { game_session.game_mode = GAME_MODE_MAP_PLAY; }, 10000, false},
        {"siege from slot 2",
         [](PlayerRecord&) {
             game_session.game_mode = GAME_MODE_MAP_PLAY;
             net_session.local_slot = 2;
         },
         0, false},
        {"between steps", [](PlayerRecord&) { players.game_state.step_flag = 0; }, 5000, false},
        {"no campground", [](PlayerRecord& r) { r.key_structures[kCampgroundSlot].structure = 0; },
         5000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        PlayerRecord& r = town();
        scenario_saved_state.scenario_type = 0;
        c.set(r);
        r.tax_effect = 999;
        players.update_popularity();
        EXPECT_EQ(r.popular, c.popular);
        EXPECT_EQ(r.tax_effect, c.factors_computed ? 25 : 999);
    }
}

// The advisor remarks on a fall only once it is more than 500 below his last remark, and not
// again until a rise of more than 500 above the remark he made then; each remark is spoken once.
TEST_F(PopularityTest, TheAdvisorRemarksOnceEachWayPastTheHysteresis) {
    PlayerRecord& r = town();
    struct Step {
        int32_t popular_before, rations;  // rations 0 take 175, 4 add 225 with the tax's 25
        int32_t falling;
        int32_t spoken;  // 0 none
    } steps[] = {
        {5000, 0, 0, 0},  // 4825: not yet 500 below 5000
        {4600, 0, 1, 4},  // 4425: the fall is remarked
        {3000, 0, 1, 0},  // 2825: said already
        {4200, 4, 1, 0},  // 4425: a rise, but not past the remark at 4425
        {4700, 4, 1, 0},  // 4925: exactly 500, not more
        {4710, 4, 0, 6},  // 4935: the rise is remarked
        {6000, 4, 0, 0},  // 6225: said already
        {4000, 0, 1, 4},  // 3825: falls more than 500 below 4935
    };
    for (const Step& s : steps) {
        r.popular = s.popular_before;
        r.food_rations = s.rations;
        fx_manager.remembered_speech.clear();
        players.update_popularity();
        EXPECT_EQ(r.popularity_falling, s.falling) << s.popular_before;
        if (s.spoken != 0)
            EXPECT_TRUE(spoke_line(s.spoken)) << s.popular_before;
        else
            EXPECT_EQ(fx_manager.remembered_speech, "") << s.popular_before;
    }
    EXPECT_EQ(r.last_remark_popular, 3825);

    // Another machine's player is remarked on in his record, but not spoken to here; nor is a
    // town of three.
    PlayerRecord& other = town(2);
    other.popular = 4000;
    other.food_rations = 0;
    PlayerRecord& small = town(3);
    small.pop = 3;
    small.popular = 5000;
    small.food_rations = 0;
    small.last_remark_popular = 6000;
    fx_manager.remembered_speech.clear();
    players.update_popularity();
    EXPECT_EQ(other.popularity_falling, 1);
    EXPECT_EQ(small.popularity_falling, 0);
    EXPECT_EQ(fx_manager.remembered_speech, "");
}

// Tax is (level - 1) x people / 2 a step; the set-up's handicap raises the humans' at settings
// 1 and 2 and the computer lords' at 4 and 5, in network and skirmish games only.
TEST_F(PopularityTest, TaxPerStepFollowsTheLevelAndTheHandicap) {
    struct Case {
        int32_t net_mode, level, pop, handicap;
        bool human, computer;
        int32_t tax;
    } cases[] = {
        {NET_MODE_SINGLE, 11, 100, 1, true, false, 500},
        {NET_MODE_SINGLE, 4, 7, 3, true, false, 10},
        {NET_MODE_NETWORK, 11, 100, 1, true, false, 750},
        {NET_MODE_NETWORK, 11, 100, 2, true, false, 600},
        {NET_MODE_NETWORK, 11, 100, 4, true, false, 500},
        {NET_MODE_SKIRMISH_SETUP, 11, 100, 4, false, true, 750},
        {NET_MODE_NETWORK, 11, 100, 5, false, true, 1250},
        {NET_MODE_NETWORK, 11, 100, 1, false, true, 500},
        {NET_MODE_NETWORK, 11, 100, 5, false, false, 500},  // an empty slot
    };
    for (const Case& c : cases) {
        net_session.net_mode = c.net_mode;
        game_setup.handicap = c.handicap;
        net_session.slot_player_ids[1] = c.human ? 7 : kNoPlayerId;
        net_session.computer_slots[1] = c.computer ? 1 : 0;
        EXPECT_EQ(players.tax_amount(1, c.level, c.pop), c.tax)
            << c.net_mode << " " << c.handicap << " " << c.human;
    }
}

// Each step's tax or bribe is summed, and a tenth of the sum settles at the month's turn.
TEST_F(PopularityTest, TaxAndBribesSettleAMonthlyTenth) {
    struct Case {
        const char* what;
        int32_t level, gold;
        int32_t gold_after, tax_last_month, bribe_last_month;
    } cases[] = {
        {"tax 11", 11, 100, 300, 200, 0},      {"no tax", 3, 100, 100, 0, 0},
        {"bribe 1", 1, 1000, 920, 0, 80},      {"bribe 0 beyond the gold", 0, 50, 0, 0, 100},
        {"bribe without gold", 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        PlayerRecord& r = town();
        r.pop = 100;
        r.tax_level = c.level;
        r.goods[GOODS_GOLD] = c.gold;
        r.gold_month_end = 77;
        r.monthly_flag_word = 5;
        for (int32_t step = 1; step <= 4; ++step) {
            players.game_state.month_flag = step == 4;
            players.tax_income_or_bribe();
        }
        EXPECT_EQ(r.goods[GOODS_GOLD], c.gold_after);
        EXPECT_EQ(r.tax_last_month, c.tax_last_month);
        EXPECT_EQ(r.bribe_last_month, c.bribe_last_month);
        EXPECT_EQ(r.tax_accumulator, 0);
        EXPECT_EQ(r.bribe_accumulator, 0);
        EXPECT_EQ(r.gold_month_before, 77);
        EXPECT_EQ(r.gold_month_end, c.gold_after);
        EXPECT_EQ(r.monthly_flag_word, 0);
        EXPECT_EQ(net_session.tax_collected[1], c.tax_last_month);
    }
    // The keep panel shows a month's worth of the level.
    PlayerRecord& r = town();
    r.goods[GOODS_GOLD] = 10;
    EXPECT_EQ(players.tax_income_preview(1, 11, 100), 200);
    EXPECT_EQ(players.tax_income_preview(1, 3, 100), 0);
    EXPECT_EQ(players.bribe_cost_preview(1, 1, 100), 80);
    EXPECT_EQ(players.bribe_cost_preview(1, 3, 100), 0);
    r.goods[GOODS_GOLD] = 0;
    EXPECT_EQ(players.bribe_cost_preview(1, 0, 100), 0);
}

// The step figures: crowding above the housing, the work rate from fear, the inns' interval of
// active players, and the churches of each size.
TEST_F(PopularityTest, TheStepFiguresFollowTheirInputs) {
    struct Crowd {
        int32_t pop, capacity, crowding;
    } crowds[] = {{20, 20, 0},   {0, -5, 0},    {21, 0, 150},
                  {21, -1, 150}, {30, 20, 150}, {41, 20, 205}};
    for (const Crowd& c : crowds) {
        players[4].pop = c.pop;
        players[4].capacity = c.capacity;
        players.compute_crowding();
        EXPECT_EQ(players[4].crowding, c.crowding) << c.pop << "/" << c.capacity;
    }
    struct Fear {
        int32_t fear, rate;
    } fears[] = {{0, 100}, {-5, 150}, {-9, 150}, {3, 70}, {5, 50}, {8, 50}};
    for (const Fear& f : fears) {
        players[2].fear_factor = f.fear;
        players.compute_work_rates();
        EXPECT_EQ(players[2].work_rate, f.rate) << f.fear;
    }
    town(1);
    players.set_ale_rates();
    EXPECT_EQ(players[1].ale_rate, 36);
    EXPECT_EQ(players[2].ale_rate, 0) << "no home, no inns to set";

    const struct {
        int16_t type, state, owner;
    } rows[] = {
        {STRUCT_CHURCH1, STRUCT_STATE_NEW, 1},      {STRUCT_CHURCH1, STRUCT_STATE_FINISHED, 1},
        {STRUCT_CHURCH3, STRUCT_STATE_FINISHED, 1}, {STRUCT_CHURCH2, STRUCT_STATE_REMOVING, 1},
        {STRUCT_CHURCH2, STRUCT_STATE_FINISHED, 2}, {STRUCT_CHURCH2, STRUCT_STATE_FREE, 2},
        {STRUCT_GRANARY, STRUCT_STATE_FINISHED, 2}};
    int32_t row = 10;
    for (const auto& s : rows) {
        Structure& st = structure_table.rows[size_t(row++)];
        st.type = s.type, st.state = s.state, st.owner = s.owner;
    }
    players[1].churches_medium = 9;
    players.count_churches();
    EXPECT_EQ(players[1].churches_small, 2);
    EXPECT_EQ(players[1].churches_medium, 0);
    EXPECT_EQ(players[1].churches_large, 1);
    EXPECT_EQ(players[2].churches_medium, 1);
}

// The tax and ration chores set the levels they carry.
TEST_F(PopularityTest, TheChoreServicesSetTheLevels) {
    chore_services = default_chore_services();
    chore_services.set_player_tax_level(2, 11);
    chore_services.set_player_ration_level(2, 0);
    EXPECT_EQ(players[2].tax_level, 11);
    EXPECT_EQ(players[2].food_rations, 0);
}

// A file whose player words would index past the rules' tables or leave their ranges is refused,
// naming the record and the word.
TEST_F(PopularityTest, PlayerWordsOutOfRangeRefuseTheFile) {
    struct Case {
        Field field;
        int32_t value;
        const char* name;
    } cases[] = {
        {&PlayerRecord::tax_level, 12, "tax_level"},
        {&PlayerRecord::tax_level, -1, "tax_level"},
        {&PlayerRecord::food_rations, 5, "food_rations"},
        {&PlayerRecord::popular, 10001, "popular"},
        {&PlayerRecord::popular, -1, "popular"},
        {&PlayerRecord::food_cursor, 4, "food_cursor"},
        {&PlayerRecord::food_cursor, -1, "food_cursor"},
    };
    std::vector<uint8_t> bytes(sizeof players.records);
    auto stage = [&bytes] {
        std::memcpy(bytes.data(), players.records.data(), bytes.size());
        return StagedSection{1022, bytes};
    };
    PlayerRecord& r = players[6];
    r.tax_level = 11, r.food_rations = 4, r.popular = 10000, r.food_cursor = 3;
    LoadRefusal none;
    const StagedSection sound = stage();
    EXPECT_TRUE(check_world_sections({&sound, 1}, none));
    for (const Case& c : cases) {
        const int32_t kept = r.*c.field;
        r.*c.field = c.value;
        LoadRefusal refusal;
        const StagedSection bad = stage();
        EXPECT_FALSE(check_world_sections({&bad, 1}, refusal)) << c.name << " " << c.value;
        EXPECT_EQ(refusal.section, 1022);
        EXPECT_EQ(refusal.row, 6);
        EXPECT_STREQ(refusal.field, c.name);
        EXPECT_NE(refusal.reason, nullptr);
        r.*c.field = kept;
    }
}

}  // namespace
