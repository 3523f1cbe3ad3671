// The keep's household on a painted map: the lord's outings and guard, his fall in and outside
// network games, the lady's and the jester's outings.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "behaviours/behaviour_table.h"
#include "behaviours/lord.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/scenario.h"
#include "ui/interface_hooks.h"
#include "ui/screen_manager.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace household_scenario_test {

namespace {

constexpr int32_t kBuildKeep = 61;
constexpr int16_t kHome = 1, kAtKeep = 2, kHurrying = 12, kGuarding = 13;
constexpr int16_t kLadyGardens = 3;
constexpr int16_t kJesterCartwheels = 7, kJesterPose = 8;

class HouseholdScenario : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        keep_ = build(1, kBuildKeep, kMiddle - 12, kMiddle - 12);
        ASSERT_NE(keep_, 0);
        wolf_routine_ = chimp_behaviour_table[CHIMP_WOLF];
    }
    void TearDown() override {
        chimp_behaviour_table[CHIMP_WOLF] = wolf_routine_;
        net_session.net_mode = NET_MODE_SINGLE;
        ScenarioTest::TearDown();
    }
    // A member of the household at the keep door in the step, kept as the spawner keeps him.
    int32_t member(int32_t player, int32_t type, int16_t step) {
        const KeyStructureSlot& camp = players[1].key_structures[kCampgroundSlot];
        const int32_t row = chimp(player, type, camp.x, camp.y, step);
        Chimp& c = chimp_table[row];
        c.work_structure = int16_t(keep_);
        c.work_serial = structure_table[keep_].serial;
        c.work_x = int16_t(camp.x);
        c.work_y = int16_t(camp.y);
        PlayerRecord& r = players[player];
        RowSerial& ref = type == CHIMP_LORD   ? r.lord_chimp
                         : type == CHIMP_LADY ? r.lady_chimp
                                              : r.jester_chimp;
        ref = {row, c.serial};
        return row;
    }
    // One call of the chimp's routine, outside the tick.
    static void run(int32_t row) {
        current_chimp = row;
        chimp_behaviour_table[size_t(chimp_table[row].type)]();
    }
    // Nobody of the player is due a visit: all were called on just now.
    static void everyone_visited() {
        for (int32_t row = 1; row < kChimpRows; ++row)
            chimp_table[row].last_visited_tick = game_session.turn;
    }
    int32_t keep_ = 0;
    ChimpBehaviour wolf_routine_ = nullptr;
};

// Wolves count as they run, and the count starts afresh each tick: only those in rows before the
// lord's have run when he chooses.
TEST_F(HouseholdScenario, ThreeWolvesInRowsBeforeTheLordAreDangerAfterHimNot) {
    chimp_behaviour_table[CHIMP_WOLF] = [] { ++players.game_state.wolf_tick_count; };
    for (const bool before : {true, false}) {
        std::vector<int32_t> wolves;
        const auto add_wolves = [&] {
            for (int32_t i = 0; i < 3; ++i)
                wolves.push_back(chimp(0, CHIMP_WOLF, kMiddle + 30, kMiddle + 30 + i));
        };
        if (before) add_wolves();
        const int32_t lord = member(1, CHIMP_LORD, kAtKeep);
        if (!before) add_wolves();
        ASSERT_EQ(wolves.front() < lord, before);
        chimp_table[lord].state_counter = 10;  // he chooses on the next tick
        tick();
        const Chimp& c = chimp_table[lord];
        EXPECT_EQ(c.ai_status, AI_STATUS_CHANGE_TYPE) << before;
        EXPECT_EQ(c.resume_status == kHurrying, before) << "wolves before the lord: " << before;
        for (const int32_t w : wolves)
            chimp_table.remove_chimp(w);
        chimp_table.remove_chimp(lord);
        tick();
    }
}

// In a network game the lord never goes on an outing: he walks between the door and his guard
// place before the keep.
TEST_F(HouseholdScenario, ANetworkLordOnlyWalksBetweenKeepDoorAndGuardPlace) {
    net_session.net_mode = NET_MODE_NETWORK;
    const int32_t lord = member(1, CHIMP_LORD, kAtKeep);
    std::set<int16_t> steps;
    for (int32_t t = 0; t < 1500; ++t) {
        tick();
        steps.insert(chimp_table[lord].ai_status);
    }
    const std::set<int16_t> allowed = {kHome, kAtKeep, kHurrying, kGuarding, AI_STATUS_CHANGE_TYPE};
    for (const int16_t s : steps)
        EXPECT_TRUE(allowed.count(s)) << "step " << s;
    EXPECT_TRUE(steps.count(kGuarding)) << "he reached his guard place";
    const Structure& keep = structure_table[keep_];
    const Chimp& c = chimp_table[lord];
    EXPECT_LE(std::max(std::abs(c.tile_x - keep.rally_x), std::abs(c.tile_y - keep.rally_y)), 4)
        << "within the spread of his guard place";
}

// The lord hacks an enemy wall tile down. The tile he hits is the one he faces: when it falls,
// the ways round it open there, as a fresh look at the whole map finds them.
TEST_F(HouseholdScenario, ALordBreaksAWallTileAndTheWaysRoundItOpen) {
    constexpr int32_t kWallY = kMiddle + 10;
    map().fill(kMiddle - 3, kWallY, kMiddle + 3, kWallY, '#').update_passability();
    for (int32_t x = kMiddle - 3; x <= kMiddle + 3; ++x)
        world_map.owner_layer[size_t(map_rows.tile_index(x, kWallY))] = 1;  // player 2's
    const int32_t lord = member(1, CHIMP_LORD, AI_STATUS_ATTACK_TILE);
    Chimp& c = chimp_table[lord];
    chimp_table.put_chimp_on_tile(lord, kMiddle, kWallY + 1, 0);
    c.target_x = kMiddle, c.target_y = int16_t(kWallY);
    c.target_tile = map_rows.tile_index(kMiddle, kWallY);
    const size_t wall = size_t(c.target_tile);
    ASSERT_GT(tick_until([&] { return !(world_map.logic_layer[wall] & LOGIC_WALL); }, 6000), 0);
    std::vector<uint8_t> kept;
    for (int32_t y = kWallY - 1; y <= kWallY + 1; ++y)
        for (int32_t x = kMiddle - 1; x <= kMiddle + 1; ++x)
            kept.push_back(map().moves(x, y));
    map().update_passability();
    size_t i = 0;
    for (int32_t y = kWallY - 1; y <= kWallY + 1; ++y)
        for (int32_t x = kMiddle - 1; x <= kMiddle + 1; ++x)
            EXPECT_EQ(kept[i++], map().moves(x, y)) << x << "," << y;
}

TEST(LordLoot, AQuarterOfTheGoldWithinItsBoundsAndAQuarterOfEachStockRoundedDown) {
    struct Case {
        int64_t gold;
        int32_t taken;
    };
    for (const Case& k : {Case{1000, 500}, Case{4000, 1000}, Case{1000000, 100000}, Case{-5, 500},
                          Case{int64_t(1) << 40, 100000}})
        EXPECT_EQ(lord_loot_gold(k.gold), k.taken) << k.gold;
    for (const Case& k : {Case{7, 1}, Case{3, 0}, Case{100, 25}, Case{-8, 0}})
        EXPECT_EQ(lord_loot_share(k.gold), k.taken) << k.gold;
}

// A lord of player 2 falls to player 1 in a network game: the loot, the chat, the month of his
// death and, once his corpse is cleared away, the loser leaves the map.
TEST_F(HouseholdScenario, ALordKilledInANetworkGameSettlesOnceAndTakesHisPlayerOut) {
    struct Case {
        const char* what;
        int16_t killer, disbanded;
        int32_t gold_taken, chat_lines;
    };
    const Case cases[] = {
        {"killed by player 1", 1, 0, 500, 2},
        {"killed by nobody", 0, 0, 0, 0},
        {"disbanded", 1, 1, 0, 0},
        {"a killer word from a damaged file", 12, 0, 0, 0},
    };
    install_interface_hooks();
    for (const Case& k : cases) {
        net_session.net_mode = NET_MODE_NETWORK;
        net_session.clear_chat();
        screen_manager.redraw_counter = 0;
        net_session.gold_taken.fill(0);
        PlayerRecord& winner = players[1];
        PlayerRecord& loser = players[2];
        winner.goods[GOODS_GOLD] = 0;
        winner.pending_goods.fill(0);
        loser.goods[GOODS_GOLD] = 1000;
        loser.goods[GOODS_WOOD] = 7;
        loser.lord_killed = 0;
        players.game_state.game_year = 3;
        players.game_state.game_month = 4;
        const int32_t lord = member(2, CHIMP_LORD, kAtKeep);
        Chimp& c = chimp_table[lord];
        c.killer_player = k.killer;
        c.cast_out = k.disbanded;
        c.dying = 1;
        tick();
        EXPECT_EQ(c.death_settled, 99) << k.what;
        EXPECT_EQ(net_session.lord_death_month[2], 3 * 12 + 4) << k.what;
        EXPECT_EQ(winner.goods[GOODS_GOLD], k.gold_taken) << k.what;
        EXPECT_EQ(net_session.gold_taken[1], k.gold_taken) << k.what;
        EXPECT_EQ(winner.pending_goods[GOODS_WOOD], k.gold_taken ? 1 : 0) << k.what;
        EXPECT_EQ(net_session.chat_ring_index, k.chat_lines) << k.what;
        EXPECT_EQ(loser.goods[GOODS_GOLD], 1000) << k.what << ": the loser keeps his";
        EXPECT_EQ(screen_manager.redraw_counter, k.gold_taken ? 1 : 0)
            << k.what << ": the winner's panel shows his new gold";
        tick(5);
        EXPECT_EQ(winner.goods[GOODS_GOLD], k.gold_taken) << k.what << ": settled once";
        EXPECT_EQ(loser.lord_killed, 0) << k.what << ": not out while he lies there";
        ASSERT_GT(tick_until([&] { return c.status == CHIMP_STATUS_FREE; }, 600), 0) << k.what;
        EXPECT_EQ(loser.lord_killed, 1) << k.what << ": the player is out";
        // Set to 5 by the fall, and counted down once by the same tick's end check.
        EXPECT_EQ(loser.keep_marker[0], 4) << k.what;
    }
}

// Outside network games the fall marks the scenario's words: the killer's number, or 10 when
// nobody or this machine's player killed him; every other player learns a lord fell.
TEST_F(HouseholdScenario, TheLordKilledFlagOutsideNetworkGamesIsTheKillerOrTen) {
    struct Case {
        int16_t killer;
        int32_t flag;
    };
    for (const Case& k : {Case{0, 10}, Case{1, 10}, Case{3, 3}, Case{9, 10}, Case{-4, 10}}) {
        for (int32_t p = 1; p <= 8; ++p)
            players[p].other_lord_killed = 0;
        const int32_t lord = member(2, CHIMP_LORD, AI_STATUS_DYING);
        chimp_table[lord].killer_player = k.killer;
        run(lord);
        EXPECT_EQ(players[2].lord_killed, k.flag) << k.killer;
        EXPECT_EQ(players[2].other_lord_killed, 0) << k.killer;
        for (const int32_t p : {1, 3, 8})
            EXPECT_EQ(players[p].other_lord_killed, 1) << k.killer;
        chimp_table.remove_chimp(lord);
    }
}

// The warning of the local lord's duel is spoken at most once in two minutes, whichever of the
// lords duels.
TEST_F(HouseholdScenario, TheDuelWarningSpeaksOnceInTwoMinutesAcrossLords) {
    advance_ms(121000);  // past any warning an earlier game gave
    const int32_t first = member(1, CHIMP_LORD, AI_STATUS_STRIKE);
    const int32_t second = chimp(1, CHIMP_LORD, kMiddle + 20, kMiddle, AI_STATUS_STRIKE);
    const int32_t foe = chimp(2, CHIMP_SWORDSMAN, kMiddle + 21, kMiddle, AI_STATUS_STRIKE);
    const int32_t deer = chimp(0, CHIMP_DEER, kMiddle + 22, kMiddle, AI_STATUS_STRIKE);
    struct Case {
        int32_t lord, target;
        uint32_t wait_ms;
        bool spoken;
    };
    const Case cases[] = {
        {first, deer, 0, false},      // an animal is no duel
        {first, foe, 0, true},        // the first duel
        {second, foe, 60000, false},  // another lord within the two minutes
        {first, foe, 59000, false},   // still within them
        {second, foe, 1001, true},    // past them
    };
    for (const Case& k : cases) {
        advance_ms(k.wait_ms);
        fx_manager.remembered_speech.clear();
        chimp_table[k.lord].fight_target = int16_t(k.target);
        warn_of_duel(chimp_table[k.lord]);
        EXPECT_EQ(fx_manager.remembered_speech == "General_Warning12.wav", k.spoken)
            << k.lord << " " << k.wait_ms;
    }
}

// With a single garden the next garden is the same one: eight arrivals, then home.
TEST_F(HouseholdScenario, ALadyWithOneGardenArrivesThereEightTimesThenGoesHome) {
    const int32_t garden =
        build(1, structure_type_to_build_kind(STRUCT_GARDEN), kMiddle + 6, kMiddle + 6);
    ASSERT_NE(garden, 0);
    const int32_t lady = member(1, CHIMP_LADY, kLadyGardens);
    Chimp& c = chimp_table[lady];
    c.target_object = int16_t(garden);
    c.rest_mode = 1;
    c.load = 0;
    std::vector<int16_t> arrivals;
    ASSERT_GT(tick_until(
                  [&] {
                      if (arrivals.empty() || arrivals.back() != c.load) arrivals.push_back(c.load);
                      return c.ai_status == kHome;
                  },
                  6000),
              0);
    EXPECT_EQ(arrivals, (std::vector<int16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    const Structure& g = structure_table[garden];
    EXPECT_LE(std::max(std::abs(c.tile_x - g.access_x), std::abs(c.tile_y - g.access_y)), 1);
}

TEST_F(HouseholdScenario, ALadyNeverStrikesAndAFireRefusalKillsHerAtOnce) {
    const int32_t lady = member(1, CHIMP_LADY, AI_STATUS_STRIKE);
    run(lady);
    EXPECT_EQ(chimp_table[lady].ai_status, kHome) << "a strike sends her home";

    // Refused a step into fire (as the step test leaves her): a corpse on that tick, without
    // her fall, and her row cleared 33 ticks later.
    Chimp& c = chimp_table[lady];
    c.fire_refusals = 1;
    tick();
    EXPECT_EQ(c.ai_status, AI_STATUS_DEAD);
    const int32_t ticks = tick_until([&] { return c.status == CHIMP_STATUS_FREE; }, 100);
    EXPECT_EQ(ticks, 33);
}

// The jester draws 3 with no inn and nobody to entertain: he cartwheels, eleven runs each ended
// by a pose, then goes home.
TEST_F(HouseholdScenario, AJesterWithNobodyAndNoInnCartwheelsElevenRuns) {
    const int32_t jester = member(1, CHIMP_JESTER, kAtKeep);
    Chimp& c = chimp_table[jester];
    c.state_counter = 400;
    everyone_visited();
    random_table.secondary_value = 3;
    run(jester);
    ASSERT_EQ(c.ai_status, AI_STATUS_CHANGE_TYPE);
    EXPECT_EQ(c.resume_status, kJesterCartwheels);
    int32_t poses = 0;
    int16_t last = c.ai_status;
    ASSERT_GT(tick_until(
                  [&] {
                      if (c.ai_status == kJesterPose && last != kJesterPose) ++poses;
                      last = c.ai_status;
                      return c.ai_status == kHome;
                  },
                  20000),
              0);
    EXPECT_EQ(poses, 11);
}

}  // namespace

}  // namespace household_scenario_test
