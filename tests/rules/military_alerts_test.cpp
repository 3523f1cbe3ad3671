#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/called_events.h"
#include "rules/game_session.h"
#include "rules/military_alerts.h"
#include "rules/players.h"
#include "rules/scenario_events.h"
#include "tests/support/scenario.h"

namespace military_alerts_test {

namespace {

// What the scripts told the interface.
struct Recorded {
    std::vector<int32_t> alerts;  // text indices of group 233; 0 for a line without text
    std::vector<std::string> speech;
    int32_t fx = 0;
    int32_t left_with = -1;
};
Recorded* rec = nullptr;

// The scripts and the called armies on a small map with one signpost, with the game's own
// tables; only the interface is recorded.
class MilitaryAlertsTest : public ScenarioTest {
protected:
    Recorded r;
    GameStateArea& g = players.game_state;

    void SetUp() override {
        ScenarioTest::SetUp();
        ASSERT_NE(build_entry_signpost(), 0);
        rec = &r;
        ScenarioHooks& h = scenario_hooks;
        h = {};
        h.announce = [](int32_t group, int32_t index, const char*, const char* speech) {
            rec->alerts.push_back(group == 0 ? 0 : index);
            rec->speech.push_back(speech ? speech : "");
        };
        h.play_fx = [](int32_t fx) { rec->fx = fx; };
        h.leave_for_end_view = [](int32_t result) { rec->left_with = result; };
        game_session.game_mode = GAME_MODE_COMBAT_CAMPAIGN;
        net_session.net_mode = NET_MODE_NETWORK;
        net_session.local_slot = 1;
        net_session.slot_player_ids.fill(kNoPlayerId);
        net_session.slot_player_ids[1] = 101;
        g.difficulty = 1;
        g.game_month = 5;
        g.game_year = 1200;
        g.script_state = g.script_flags = g.extra_alert = 0;
    }
    void TearDown() override {
        scenario_hooks = {};
        rec = nullptr;
        ScenarioTest::TearDown();
    }

    void mission(int32_t m, int16_t state = 0) {
        game_session.current_mission = m;
        g.script_state = state;
    }
    void alert_now() {
        g.alert_month = int16_t(g.game_month);
        g.alert_year = int16_t(g.game_year);
    }
    void next_month() {
        if (++g.game_month == 12) g.game_month = 0, ++g.game_year;
    }
    static void kill_lord(int32_t p) { players[p].lord_killed = 1; }
    struct Troops {
        int32_t player, type, count, colour;
        bool operator==(const Troops&) const = default;
    };
    // The chimps on the map by player, type and colour, in the order they were made.
    static std::vector<Troops> troops() {
        std::vector<Troops> seen;
        for (int32_t row = 1; row < kChimpRows; ++row) {
            const Chimp& c = chimp_table[row];
            if (c.status == CHIMP_STATUS_FREE || c.type == CHIMP_NULL) continue;
            if (!seen.empty() && seen.back().player == c.player && seen.back().type == c.type &&
                seen.back().colour == c.colour) {
                ++seen.back().count;
                continue;
            }
            seen.push_back({c.player, c.type, 1, c.colour});
        }
        return seen;
    }
    struct Band {
        int32_t kind, player, type, members;
        bool operator==(const Band&) const = default;
    };
    static std::vector<Band> tribes() {
        std::vector<Band> seen;
        for (int32_t row = 1; row < kTribeRows; ++row)
            if (const Tribe* t = tribe_table.in_use(row))
                seen.push_back({t->kind, t->player, chimp_table[tribe_table.tribe_leader(row)].type,
                                t->member_count});
        return seen;
    }
};

TEST_F(MilitaryAlertsTest, AlertDatesRollIntoTheNextYearAndWaitForIt) {
    struct Case {
        int32_t month, months, alert_month, year_step;
    };
    for (const Case& c : {Case{10, 3, 1, 1}, {11, 1, 0, 1}, {3, 2, 5, 0}, {0, 0, 0, 0}}) {
        g.game_month = c.month;
        set_alert_in_months(c.months);
        EXPECT_EQ(g.alert_month, c.alert_month) << c.month << " + " << c.months;
        EXPECT_EQ(g.alert_year, 1200 + c.year_step);
    }
    // A date earlier in the same year is not past: it waits for the year to turn.
    g.alert_month = 2;
    g.alert_year = 1200;
    g.game_month = 5;
    EXPECT_FALSE(alert_date_has_come());
    EXPECT_FALSE(alert_date_reached_or_past());
    g.game_year = 1201;
    g.game_month = 0;
    EXPECT_TRUE(alert_date_reached_or_past());
}

// Mission 16 from its first kills to its win, with the wave it sends.
TEST_F(MilitaryAlertsTest, MissionSixteenRunsFromTheKillsToTheWin) {
    mission(16);
    g.unit_kill_counters[2] = 5;
    g.unit_kill_counters[3] = 2;
    run_military_alerts();
    EXPECT_EQ(g.script_state, 0);
    g.unit_kill_counters[8] = 1;
    run_military_alerts();
    EXPECT_EQ(g.script_state, 1);
    EXPECT_EQ(g.alert_month, 8);
    for (int32_t i = 0; i < 3; ++i)
        next_month(), run_military_alerts();
    EXPECT_EQ(g.script_state, 2);
    EXPECT_EQ(invasion_player[size_t(siege_ai.current_slot)], 2);
    // 5 spearmen; 10 Arabian swordsmen, no batch above 8, in two of 5; each batch at the next
    // map-edge point of the signpost.
    EXPECT_EQ(troops(),
              (std::vector<Troops>{{2, CHIMP_SPEARMAN, 5, 3}, {2, CHIMP_ARAB_SWORDSMAN, 10, 3}}));
    for (int32_t row = 1, batch = -1, type = 0, made = 0; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.player != 2) continue;
        if (c.type != type || made == 5) batch++, made = 0, type = c.type;
        ++made;
        const TilePoint32 edge = players.edge_point(0, batch);
        EXPECT_EQ(c.tile_x, edge.x) << "batch " << batch;
        EXPECT_EQ(c.tile_y, edge.y) << "batch " << batch;
    }
    next_month(), run_military_alerts();
    kill_lord(2);
    run_military_alerts();
    next_month(), run_military_alerts();
    EXPECT_EQ(r.alerts, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(r.speech.front(), "Ap_Milit21.wav");
    EXPECT_EQ(g.script_state, 5);
    EXPECT_EQ(players[1].game_result, 1);
    EXPECT_EQ(g.end_countdown, 240);
}

// Each mission's rows that wait on lords, and the shortcuts a fallen lord takes.
TEST_F(MilitaryAlertsTest, FallenLordsTakeEachMissionsShortcut) {
    struct Case {
        int32_t mission, state;
        std::vector<int32_t> killed;
        int32_t after;
        std::vector<int32_t> alerts;
    };
    const std::vector<Case> cases = {
        {16, 0, {2}, 3, {}},  // before any kill
        {16, 2, {2}, 3, {}},  // the wave's alert not yet given
        {16, 3, {3}, 3, {}},  // another lord
        {17, 0, {2}, 5, {}},      {17, 4, {2}, 5, {}},    {17, 5, {2}, 6, {9}},
        {18, 1, {2}, 1, {}},      {18, 1, {2, 3}, 3, {}}, {18, 2, {3}, 3, {12}},
        {18, 3, {2, 3}, 4, {13}}, {19, 0, {2, 3}, 5, {}}, {19, 2, {2}, 3, {16}},
        {19, 3, {2, 3}, 5, {}},   {19, 4, {3}, 5, {}},    {20, 1, {2, 3, 4, 5}, 2, {23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << c.mission << " state " << c.state);
        for (int32_t p = 1; p <= 8; ++p)
            players[p] = {};
        r.alerts.clear();
        g.alert_month = 0;
        g.alert_year = 1300;  // far off
        g.script_flags = 0;
        mission(c.mission, int16_t(c.state));
        for (const int32_t p : c.killed)
            kill_lord(p);
        run_military_alerts();
        EXPECT_EQ(g.script_state, c.after);
        EXPECT_EQ(r.alerts, c.alerts);
    }
}

TEST_F(MilitaryAlertsTest, AttackStatesMoveTheirMissions) {
    mission(17, 2);
    players[2].ai_attack_state = AI_ATTACK_GATHER;
    run_military_alerts();
    EXPECT_EQ(g.script_state, 2);
    players[2].ai_attack_state = AI_ATTACK_SETUP;
    run_military_alerts();
    players[2].ai_attack_state = AI_ATTACK_COOLDOWN;
    run_military_alerts();
    EXPECT_EQ(g.script_state, 4);
    EXPECT_EQ(g.alert_month, 7);

    mission(18, 0);
    alert_now();
    players[2].ai_attack_size = players[3].ai_attack_size = 40;
    run_military_alerts();
    EXPECT_EQ(players[3].ai_attack_size, 0);
    EXPECT_EQ(players[2].ai_ally_wait, 1);
    players[2].ai_attack_state = AI_ATTACK_MARCH;
    run_military_alerts();
    EXPECT_EQ(g.script_state, 1);  // player 3 has not set out
    players[3].ai_attack_state = AI_ATTACK_GATHER;
    run_military_alerts();
    EXPECT_EQ(g.script_state, 2);

    // Mission 19's second enemy counts his losses afresh once the first lord falls.
    mission(19, 2);
    g.unit_kill_counters[3] = 30;
    kill_lord(2);
    run_military_alerts();
    EXPECT_EQ(g.unit_kill_counters[3], 0);
    g.unit_kill_counters[3] = 15;
    run_military_alerts();
    EXPECT_EQ(g.script_state, 4);
    EXPECT_EQ(r.alerts, (std::vector<int32_t>{7, 10, 16, 17, 18}));
}

// Mission 20 follows up each fallen lord a month on; players 2 and 4 share one line, silent
// when both have fallen, and player 5's attack is announced once.
TEST_F(MilitaryAlertsTest, MissionTwentyGivesEachFollowUpOnce) {
    mission(20, 1);
    kill_lord(2);
    run_military_alerts();
    EXPECT_EQ(g.script_flags, 0x2);
    next_month(), run_military_alerts(), run_military_alerts();
    EXPECT_EQ(r.alerts, std::vector<int32_t>{21});
    EXPECT_EQ(g.script_flags, 0x22);
    kill_lord(4);
    run_military_alerts();
    next_month(), run_military_alerts();
    EXPECT_EQ(r.alerts, std::vector<int32_t>{21});  // both have fallen now
    EXPECT_EQ(g.script_flags, 0x66);
    kill_lord(3);
    run_military_alerts();
    next_month(), run_military_alerts();
    players[5].ai_attack_state = AI_ATTACK_STORM;
    run_military_alerts(), run_military_alerts();
    EXPECT_EQ(r.alerts, (std::vector<int32_t>{21, 20, 22}));
    EXPECT_EQ(g.script_state, 1);
    kill_lord(5);
    run_military_alerts();
    EXPECT_EQ(r.alerts.back(), 23);
    EXPECT_EQ(r.speech.back(), "");
    EXPECT_EQ(players[1].game_result, 1);
}

TEST_F(MilitaryAlertsTest, TheLocalLordsDeathLosesAndScriptsWaitForTheOnlyHuman) {
    mission(16, 3);
    kill_lord(2);
    net_session.slot_player_ids[2] = 102;  // a second human: no script runs
    run_military_alerts();
    EXPECT_EQ(g.script_state, 3);
    kill_lord(1);
    run_military_alerts();
    EXPECT_EQ(players[1].game_result, 2);
    EXPECT_EQ(g.end_countdown, 240);
    for (int32_t i = 0; i < 240; ++i)
        run_military_alerts();
    EXPECT_EQ(r.left_with, 2);
}

// The called army comes at once, unscaled by the difficulty, in one run of tribe counts, and
// the map's dated records are gone.
TEST_F(MilitaryAlertsTest, ACalledArmyArrivesUnscaledAndEmptiesTheEventList) {
    g.difficulty = 3;
    scenario.event_count = 5;
    ScenarioEvent& army = scenario.scratch_troops;
    army.init_troops();
    army.arrival.side = 1;
    army.arrival.troops[4] = 15;  // macemen, at most 10 a tribe
    army.arrival.troops[17] = 3;  // slaves
    launch_scratch_invasion();
    EXPECT_EQ(tribes(), (std::vector<Band>{{9, 3, CHIMP_MACEMAN, 7},
                                           {9, 3, CHIMP_MACEMAN, 7},
                                           {9, 3, CHIMP_MACEMAN, 1},
                                           {26, 3, CHIMP_SLAVE, 3}}));
    const int32_t slot = siege_ai.current_slot;
    EXPECT_EQ(invasion_player[size_t(slot)], 3);
    EXPECT_EQ(r.speech, std::vector<std::string>{"arabian_attack.wav"});
    EXPECT_EQ(scenario.event_count, 0);
    // An empty army still takes a slot and is announced.
    army.init_troops();
    launch_scratch_invasion();
    EXPECT_EQ(tribes().size(), 4u);
    EXPECT_EQ(siege_ai.current_slot, slot + 1);
    EXPECT_EQ(r.speech.back(), "infidel_attack.wav");
}

TEST_F(MilitaryAlertsTest, CalledEventsRunTheirEffectAndAnnounceWithTheirOwnLines) {
    players[1].popular = 8000;
    EXPECT_TRUE(carry_out_called_event(146, 50));
    EXPECT_EQ(players[1].timed_effects[2], 16);
    EXPECT_TRUE(carry_out_called_event(145, 99));  // clamped to its range
    EXPECT_EQ(players[1].popular, 7000);
    EXPECT_TRUE(carry_out_called_event(149, 0));
    EXPECT_EQ(rec->fx, 207);
    // 51 bandits, and ten wolf packs (the amount clamped), released at once.
    int32_t bandits = 0, packs = 0;
    for (const Troops& t : troops())
        if (t.player == 8 && t.type == CHIMP_MACEMAN) bandits += t.count;
    for (int32_t row = 1; row < kTribeRows; ++row)
        if (const Tribe* t = tribe_table.in_use(row); t && t->kind == TRIBE_KIND_WOLVES)
            packs += t->released;
    EXPECT_EQ(bandits, 51);
    EXPECT_EQ(packs, 10);
    EXPECT_EQ(r.alerts, (std::vector<int32_t>{9, 8, 12}));
    EXPECT_EQ(r.speech[1], "Random_Events8.wav");
    // The fire's line names the water the player lacks.
    EXPECT_TRUE(carry_out_called_event(179, 10));
    EXPECT_EQ(r.alerts.back(), 17);
    EXPECT_EQ(r.speech.back(), "general_message3.wav");
    // A failed condition says nothing (rabbits want a hops or wheat farm); an unknown control
    // does nothing.
    EXPECT_FALSE(carry_out_called_event(144, 0));
    EXPECT_FALSE(carry_out_called_event(140, 1));
    EXPECT_EQ(r.alerts.size(), 4u);
}

}  // namespace

}  // namespace military_alerts_test
