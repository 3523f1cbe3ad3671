// The people eat from the granaries, the months of food left are told at each month's turn, and a
// full store is reported at most once in ten seconds.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"

namespace {

class FoodTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        net_session.local_slot = 1;
        game_session.game_mode = GAME_MODE_SETUP_GAME;
    }

    // An active player of pop people with the granary counts given (bread, cheese, meat,
    // apples), as the granaries' own count leaves them each tick.
    static PlayerRecord& town(int32_t pop, std::array<int32_t, 4> food, int32_t player = 1) {
        PlayerRecord& r = players[player];
        r.key_structures[kKeepSlot].structure = 1;
        r.key_structures[kCampgroundSlot].structure = 2;
        r.pop = pop;
        r.food_rations = 2;
        r.granary_food = food;
        r.food_in_store = food[0] + food[1] + food[2] + food[3];
        return r;
    }
};

// The rate is three a person a tick, scaled by the rations and, for a computer lord in a network
// or skirmish game, to 60 percent; the months left follow the rate and the store.
TEST_F(FoodTest, TheRateFollowsPeopleRationsAndTheKindOfPlayer) {
    struct Case {
        int32_t rations, net_mode;
        bool computer;
        int32_t rate, months_left, variety;
    } cases[] = {
        {0, NET_MODE_SINGLE, false, 0, -1, 0},
        {1, NET_MODE_SINGLE, false, 150, 20, 3},
        {2, NET_MODE_SINGLE, false, 300, 10, 3},
        {3, NET_MODE_SINGLE, false, 450, 6, 3},
        {4, NET_MODE_SINGLE, false, 600, 5, 3},
        {2, NET_MODE_NETWORK, true, 180, 16, 3},
        {2, NET_MODE_NETWORK, false, 300, 10, 3},
        {2, NET_MODE_SINGLE, true, 300, 10, 3},  // single player takes no computer's discount
        {3, NET_MODE_SKIRMISH_SETUP, true, 270, 11, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        net_session.net_mode = c.net_mode;
        net_session.slot_player_ids[1] = c.computer ? kNoPlayerId : 5;
        net_session.computer_slots[1] = c.computer ? 1 : 0;
        PlayerRecord& r = town(100, {40, 40, 0, 80});
        r.food_rations = c.rations;
        r.food_variety = 3;
        players.update_food();
        EXPECT_EQ(r.food_rate, c.rate) << c.rations << " " << c.net_mode;
        EXPECT_EQ(r.food_accumulator, c.rate);
        EXPECT_EQ(r.food_months_left, c.months_left) << c.rations << " " << c.net_mode;
        EXPECT_EQ(r.food_variety, c.variety);
        EXPECT_EQ(r.food_kinds_in_store, 3);
    }
}

// Ten people on normal rations add 30 a tick: a unit goes once the sum passes 15,000, which it
// does on the 501st tick, and the sum starts again from nothing.
TEST_F(FoodTest, TenPeopleEatAUnitEvery501Ticks) {
    MapPainter map(400);
    structure_table.construct();
    const int32_t granary =
        structure_table.create_structure(1, 150, 150, 16, STRUCT_GRANARY, 3, 0, 0);
    Structure& g = structure_table[granary];
    g.state = STRUCT_STATE_FINISHED;
    g.goods[GOODS_BREAD] = 5;
    PlayerRecord& r = town(10, {5, 0, 0, 0});
    r.food_cursor = 3;
    std::vector<int32_t> eaten_at;
    for (int32_t tick = 1; tick <= 1002; ++tick) {
        const int32_t before = g.goods[GOODS_BREAD];
        players.update_food();
        if (g.goods[GOODS_BREAD] != before) eaten_at.push_back(tick);
    }
    EXPECT_EQ(eaten_at, (std::vector<int32_t>{501, 1002}));
    EXPECT_EQ(r.food_accumulator, 0);
    EXPECT_EQ(r.food_cursor, 0);
    EXPECT_EQ(r.food_variety, 1);
}

// The cursor passes over the kinds the granaries lack; with apples alone every unit is apples.
TEST_F(FoodTest, TheCursorSkipsTheKindsNotInStore) {
    struct Case {
        std::array<int32_t, 4> food;
        int32_t cursor, next;
    } cases[] = {
        {{0, 0, 0, 9}, 0, 3}, {{0, 0, 0, 9}, 3, 3}, {{9, 0, 9, 0}, 0, 2},
        {{9, 0, 9, 0}, 2, 0}, {{9, 9, 9, 9}, 3, 0}, {{0, 9, 0, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        PlayerRecord& r = town(10, c.food);
        r.food_cursor = c.cursor;
        r.food_accumulator = 15000 - 29;
        players.update_food();
        EXPECT_EQ(r.food_cursor, c.next) << c.cursor;
        EXPECT_EQ(r.food_accumulator, 0);
    }
}

// At each month's turn the months left are shown; the local lord hears of an empty granary every
// third month, and of food for one month or less when that changes and he gives rations.
TEST_F(FoodTest, TheMonthsTurnBringsTheFoodWarnings) {
    players.game_state.local_has_keep_and_granary = 1;
    PlayerRecord& r = town(100, {0, 0, 0, 0});
    players.game_state.month_flag = 1;
    std::vector<int32_t> warned_in;
    for (int32_t month = 1; month <= 7; ++month) {
        fx_manager.remembered_speech.clear();
        players.update_food();
        if (fx_manager.remembered_speech == "food_warning4.wav") warned_in.push_back(month);
    }
    EXPECT_EQ(warned_in, (std::vector<int32_t>{1, 4, 7}));
    EXPECT_EQ(r.food_months_shown, -1);
    EXPECT_EQ(r.food_variety, 0);

    struct Case {
        int32_t in_store, rations, shown_before;
        const char* spoken;
    } cases[] = {
        {16, 2, 5, "food_warning2.wav"},  // one month left
        {15, 2, 5, "food_warning3.wav"},  // less than one
        {16, 2, 1, ""},                   // one month, as told last month
        {16, 0, 5, ""},                   // no rations: nothing eaten, nothing told
        {32, 2, 5, ""},                   // two months
    };
    for (const Case& c : cases) {
        town(100, {c.in_store, 0, 0, 0});
        r.food_rations = c.rations;
        r.food_months_shown = int16_t(c.shown_before);
        fx_manager.remembered_speech.clear();
        players.update_food();
        EXPECT_EQ(fx_manager.remembered_speech, c.spoken) << c.in_store << " " << c.rations;
        EXPECT_EQ(r.food_months_shown_before, c.shown_before);
    }

    // Before the lord ever had a keep and a granary, and to another machine's lord, nothing.
    players.game_state.local_has_keep_and_granary = 0;
    town(100, {16, 0, 0, 0});
    r.food_months_shown = 5;
    fx_manager.remembered_speech.clear();
    players.update_food();
    EXPECT_EQ(fx_manager.remembered_speech, "");
    EXPECT_EQ(r.food_months_shown, 1);
}

// No one eats in the editors, nor in a siege scenario, nor without a keep and a campground.
TEST_F(FoodTest, NobodyEatsWhereTheFoodRulesDoNotRun) {
    for (const int32_t mode : {GAME_MODE_MAP_EDITOR, GAME_MODE_EDITOR_PLAY, GAME_MODE_MAP_PLAY}) {
        game_session.game_mode = mode;
        PlayerRecord& r = town(10, {5, 0, 0, 0});
        players.update_food();
        EXPECT_EQ(r.food_accumulator, 0) << mode;
    }
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    PlayerRecord& r = town(10, {5, 0, 0, 0});
    r.key_structures[kCampgroundSlot].structure = 0;
    players.update_food();
    EXPECT_EQ(r.food_accumulator, 0);
}

// Reports of a full store within ten seconds make one warning, across the clock's wrap; the
// time is this machine's and stays out of the shared record.
TEST_F(FoodTest, AFullStoreIsReportedOnceInTenSeconds) {
    platform::fake_clock_enable(0xFFFFF000u);
    struct Report {
        uint32_t after_ms;
        int32_t player;
        bool spoken;
    } reports[] = {
        {0, 1, true},     {3000, 1, false}, {6999, 1, false},  // 9999 ms, across the wrap
        {1, 1, true},     {100, 2, false},                     // another machine's player
        {9899, 1, false}, {1, 1, true},
    };
    for (const Report& w : reports) {
        advance_ms(w.after_ms);
        fx_manager.remembered_speech.clear();
        players.warn_storage_full(w.player);
        EXPECT_EQ(fx_manager.remembered_speech == "space_warning5.wav", w.spoken) << w.after_ms;
    }
    EXPECT_EQ(players[1].storage_warning_time, 0);
}

}  // namespace
