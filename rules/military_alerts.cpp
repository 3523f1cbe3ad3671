// The mission scripts of the lord games at the end of the combat campaign, and the waves and
// called armies that put troops on the map at once.
#include "rules/military_alerts.h"

#include <algorithm>
#include <array>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "rules/scenario_effects.h"
#include "rules/scenario_events.h"

namespace {

// Runs the campaign's scripted missions as small state machines and puts waves of troops on the
// map. run_military_alerts looks first for a decided game, then for the local lord's death, and
// then hands the stored script_state to the mission's step function, which returns the state to
// store. States that wait for time share one alert date: one step sets it with set_alert_in_months
// and a later one tests it, so setting it again replaces a wait still pending. Both invasion
// functions take an invasion slot first and place their troops through it.
constexpr int32_t kAlertTextGroup = 233;
// Months count from 0, so 11 is the last before the year turns.
constexpr int32_t kMonths = 12;

// The military advisor's alerts, by text index 1..23 of their group.
struct Alert {
    // Row n goes with speech file 20 + n, so alert(12) plays Ap_Milit32; the empty row 11 keeps
    // the later rows in step. Null names are passed on to the hook as they are.
    const char* video;
    const char* speech;
};
constexpr const char* kNervous = "good_soldier_nervous.bik";
constexpr const char* kTaunt = "good_soldier_taunt.bik";
constexpr const char* kEnemyTaunt = "bad_soldier_taunt.bik";
// clang-format off
constexpr std::array<Alert, 24> ALERTS = {{
    {nullptr, nullptr},
    {kNervous, "Ap_Milit21.wav"},
    {kNervous, "Ap_Milit22.wav"},
    {"bad_arab_taunt.bik", "Ap_Milit23.wav"},
    {kTaunt, "Ap_Milit24.wav"},
    {kNervous, "Ap_Milit25.wav"},
    {kNervous, "Ap_Milit26.wav"},
    {kEnemyTaunt, "Ap_Milit27.wav"},
    {kTaunt, "Ap_Milit28.wav"},
    {kTaunt, "Ap_Milit29.wav"},
    {kNervous, "Ap_Milit30.wav"},
    {nullptr, nullptr},
    {kTaunt, "Ap_Milit32.wav"},
    {kTaunt, "Ap_Milit33.wav"},
    {kEnemyTaunt, "Ap_Milit34.wav"},
    {kNervous, "Ap_Milit35.wav"},
    {kTaunt, "Ap_Milit36.wav"},
    {kTaunt, "Ap_Milit37.wav"},
    {kEnemyTaunt, "Ap_Milit38.wav"},
    {kNervous, "Ap_Milit39.wav"},
    {kTaunt, "Ap_Milit40.wav"},
    {kTaunt, "Ap_Milit41.wav"},
    {kTaunt, "Ap_Milit42.wav"},
    {nullptr, nullptr},  // the last one is text only
}};
// clang-format on

GameStateArea& state() {
    return players.game_state;
}

// The index is not checked and must lie in 0..23. Without an announce hook the alert is dropped,
// yet the calling script still moves on.
void alert(int32_t index) {
    const Alert& a = ALERTS[size_t(index)];
    if (scenario_hooks.announce) scenario_hooks.announce(kAlertTextGroup, index, a.video, a.speech);
}

bool lord_killed(int32_t player) {
    return players[player].lord_killed != 0;
}

// Counts each state numbered from AI_ATTACK_GATHER upwards, so the answer depends on the order of
// that enum.
bool attacking(int32_t player) {
    return players[player].ai_attack_state >= AI_ATTACK_GATHER;
}

// The scripts read and write the local player's record as the campaign's one human.
bool local_is_only_human() {
    const int32_t local = net_session.local_slot;
    if (local < 1 || local >= kPlayerRows || !net_session.slot_has_human(local)) return false;
    for (int32_t p = 1; p < kPlayerRows; ++p)
        if (p != local && net_session.slot_has_human(p)) return false;
    return true;
}

// Adds the counters of the player rows from 1 up, the local player's own row included; row 0 is
// left out.
int32_t kills_of_enemies() {
    int32_t sum = 0;
    for (int32_t p = 1; p < kPlayerRows; ++p)
        sum += state().unit_kill_counters[size_t(p)];
    return sum;
}

// Each script returns its state after this tick's row and shortcuts; reaching `last` wins.
struct Script {
    // Takes the stored state and returns the next one, raising alerts and sending waves on the
    // way; it moves at most one row per tick, apart from the shortcut at its end.
    int32_t (*step)(int32_t state);
    int32_t last;
};

// Eight kills give the first alert and a three-month wait, then the wave comes, and a month later
// the third alert. If lord 2 dies in states 0 to 2, the shortcut moves to state 3, whose row gives
// alert 4 on the next tick and starts the last month's wait.
int32_t mission_16(int32_t s) {
    switch (s) {
        case 0:
            if (kills_of_enemies() >= 8) alert(1), set_alert_in_months(3), s = 1;
            break;
        case 1:
            if (!alert_date_has_come()) break;
            alert(2);
            spawn_script_invasion(2, CHIMP_SPEARMAN, 5, CHIMP_ARAB_SWORDSMAN, 10, 3);
            players[2].ai_attack_size = 0;
            set_alert_in_months(1);
            s = 2;
            break;
        case 2:
            if (alert_date_has_come()) alert(3), s = 3;
            break;
        case 3:
            if (lord_killed(2)) alert(4), set_alert_in_months(1), s = 4;
            break;
        case 4:
            if (alert_date_reached_or_past()) s = 5;
            break;
    }
    if (s <= 2 && lord_killed(2)) s = 3;
    return s;
}

// State 0 waits on a date this script does not set itself, so it must be in place beforehand.
// After the wave, states 2 and 3 follow lord 2's attack from setup to its abort or cooldown, and
// two months later alert 8 is given. His death in states 0 to 4 skips to state 5.
int32_t mission_17(int32_t s) {
    switch (s) {
        case 0:
            if (alert_date_has_come()) alert(5), set_alert_in_months(2), s = 1;
            break;
        case 1:
            if (!alert_date_has_come()) break;
            alert(6);
            spawn_script_invasion(2, CHIMP_SLINGER, 50, CHIMP_SLAVE, 20, 3);
            players[2].ai_attack_size = 0;
            s = 2;
            break;
        case 2:
            if (players[2].ai_attack_state == AI_ATTACK_SETUP) alert(7), s = 3;
            break;
        case 3: {
            const int32_t a = players[2].ai_attack_state;
            if (a == AI_ATTACK_ABORT || a == AI_ATTACK_COOLDOWN) set_alert_in_months(2), s = 4;
            break;
        }
        case 4:
            if (alert_date_has_come()) alert(8), s = 5;
            break;
        case 5:
            if (lord_killed(2)) alert(9), set_alert_in_months(1), s = 6;
            break;
        case 6:
            if (alert_date_reached_or_past()) s = 7;
            break;
    }
    if (s <= 4 && lord_killed(2)) s = 5;
    return s;
}

// Alert 10 needs both lords attacking on the same tick. The shortcut covers their deaths before
// that: it enters state 3, so alerts 10 and 12 are skipped and 13 comes on the next tick. From
// state 2 no shortcut is needed, since two dead lords pass rows 2 and 3 on successive ticks.
int32_t mission_18(int32_t s) {
    switch (s) {
        case 0:
            if (!alert_date_has_come()) break;
            for (const int32_t p : {2, 3}) {
                players[p].ai_attack_size = 0;
                players[p].ai_ally_wait = 1;
            }
            s = 1;
            break;
        case 1:
            if (attacking(2) && attacking(3)) alert(10), s = 2;
            break;
        case 2:
            if (lord_killed(2) || lord_killed(3)) alert(12), s = 3;
            break;
        case 3:
            if (lord_killed(2) && lord_killed(3)) alert(13), set_alert_in_months(1), s = 4;
            break;
        case 4:
            if (alert_date_reached_or_past()) s = 5;
            break;
    }
    if (s == 1 && lord_killed(2) && lord_killed(3)) s = 3;
    return s;
}

// Lord 2's attack and death lead to a count of player 3's losses, and lord 3's death starts the
// final month.
int32_t mission_19(int32_t s) {
    switch (s) {
        case 0:
            if (!alert_date_has_come()) break;
            alert(14);
            spawn_script_invasion(2, CHIMP_ARAB_ARCHER, 8, CHIMP_SLINGER, 22, 2);
            players[2].ai_attack_size = 0;
            s = 1;
            break;
        case 1:
            if (attacking(2)) alert(15), s = 2;
            break;
        case 2:
            if (!lord_killed(2)) break;
            alert(16);
            // The count starts afresh at lord 2's death: with 12 already on the counter, 15 more
            // are still needed for alerts 17 and 18.
            state().unit_kill_counters[3] = 0;
            s = 3;
            break;
        case 3:
            if (state().unit_kill_counters[3] >= 15) alert(17), alert(18), s = 4;
            break;
        case 4:
            if (lord_killed(3)) set_alert_in_months(1), s = 5;
            break;
        case 5:
            if (alert_date_reached_or_past()) s = 6;
            break;
    }
    // Both lords dead early: the win waits on whatever alert date was set last.
    if (s <= 3 && lord_killed(2) && lord_killed(3)) s = 5;
    return s;
}

// The follow-up alert after a lord of mission 20 falls, a month on; players 2 and 4 share
// theirs, which is not given for either when both have fallen.
struct FallenLord {
    int32_t player;
    // Bits in script_flags: the first is set when the death is noticed and the date moved, the
    // second once the alert has had its turn. Each lord needs a pair of his own.
    int16_t seen, given;
    int32_t text;
    int32_t silenced_by;  // another player whose fallen lord silences this alert, 0 none
};
constexpr std::array<FallenLord, 3> FALLEN_LORDS = {{
    {3, 0x1, 0x10, 20, 0},
    {2, 0x2, 0x20, 21, 4},
    {4, 0x4, 0x40, 21, 2},
}};

// State 1 watches all the lords at once, so progress is kept in script_flags and extra_alert
// instead of further states. The lords share the one alert date, so a new death moves the date for
// an alert that is still waiting.
int32_t mission_20(int32_t s) {
    GameStateArea& g = state();
    if (s == 0) {
        if (alert_date_has_come()) alert(19), s = 1;
        return s;
    }
    if (s != 1) return s;
    for (const FallenLord& f : FALLEN_LORDS) {
        if (!lord_killed(f.player)) continue;
        if (!(g.script_flags & f.seen)) {
            g.script_flags = int16_t(g.script_flags | f.seen);
            // The date now lies in the next month, so the test below cannot pass on the tick the
            // death is noticed.
            set_alert_in_months(1);
        }
        if (alert_date_has_come() && !(g.script_flags & f.given)) {
            g.script_flags = int16_t(g.script_flags | f.given);
            // The given bit is set even when the alert is silenced, so it is not tried again. If
            // lord 2's alert was given before lord 4 fell, text 21 is not repeated for lord 4.
            if (!(f.silenced_by && lord_killed(f.silenced_by))) alert(f.text);
        }
    }
    // extra_alert is a latch: the attack state may last many ticks, but the alert is given once.
    if (attacking(5) && g.extra_alert == 0) {
        g.extra_alert = 1;
        alert(22);
    }
    // State 2 is this script's last, so the win follows on this very tick, without the month's
    // wait of the other missions and without waiting for follow-up alerts.
    if (lord_killed(3) && lord_killed(2) && lord_killed(4) && lord_killed(5)) {
        alert(23);
        s = 2;
    }
    return s;
}

// Indexed by mission number less 16, so the rows must stay in mission order. The second value must
// be the highest state the step function returns, or the win is missed or comes too early.
constexpr std::array<Script, 5> SCRIPTS = {{
    {mission_16, 5},
    {mission_17, 7},
    {mission_18, 5},
    {mission_19, 6},
    {mission_20, 2},
}};

void run_mission_script() {
    const int32_t mission = game_session.current_mission;
    if (mission < kFirstScriptedMission || mission > kLastScriptedMission) return;
    if (!local_is_only_human()) return;
    const Script& script = SCRIPTS[size_t(mission - kFirstScriptedMission)];
    GameStateArea& g = state();
    // A finished script is not stepped again, so the win is decided once, on the tick that reaches
    // the last state.
    if (g.script_state >= script.last) return;
    g.script_state = int16_t(script.step(g.script_state));
    if (g.script_state == script.last) decide_scenario_game(1);
}

// Returns a pointer into the shared table, or null for a type without a row; type 0 never matches,
// even if a row holds it.
const TroopSlot* troop_slot_of(int32_t type) {
    for (const TroopSlot& t : TROOP_SLOT_TABLE)
        if (t.chimp_type == type && type != 0) return &t;
    return nullptr;
}

}  // namespace

bool alert_date_has_come() {
    const GameStateArea& g = state();
    return g.alert_month == g.game_month && g.alert_year == g.game_year;
}

bool alert_date_reached_or_past() {
    return alert_date_has_come() || state().game_year > state().alert_year;
}

// Counts from the current game date: three months from month 10 gives 13, which becomes month 1 of
// the next year.
void set_alert_in_months(int32_t months) {
    GameStateArea& g = state();
    int32_t month = g.game_month + months, year = g.game_year;
    while (month >= kMonths)
        month -= kMonths, ++year;
    g.alert_year = int16_t(year);
    g.alert_month = int16_t(month);
}

void run_military_alerts() {
    const int32_t local = net_session.local_slot;
    if (local < 1 || local >= kPlayerRows) return;
    PlayerRecord& me = players[local];
    // This must come before the lord's death is looked at, or a lost game would be decided again
    // on each tick.
    if (me.game_result != 0) {
        if (game_session.game_mode == GAME_MODE_COMBAT_CAMPAIGN) count_down_decided_game();
        return;
    }
    // Tested before the script runs, so a tick on which the local lord is dead cannot also win the
    // mission.
    if (me.lord_killed != 0) {
        chimp_table.postpone_ai_attack_timers();
        decide_scenario_game(2);
        return;
    }
    run_mission_script();
}

void spawn_script_invasion(int32_t player, int32_t type_a, int32_t count_a, int32_t type_b,
                           int32_t count_b, int32_t group) {
    const int32_t slot = open_invasion_slot_for(player);
    const int32_t percent = arrival_difficulty_percent();
    const int32_t positions = arrival_positions(slot);
    // Shared by both kinds, so the second kind goes on from the entry position after the first
    // kind's last batch.
    int32_t position = 0;
    const std::array<std::array<int32_t, 2>, 2> kinds = {{{type_a, count_a}, {type_b, count_b}}};
    for (size_t k = 0; k < kinds.size(); ++k) {
        const int32_t type = kinds[k][0], count = kinds[k][1];
        if (k == 1 && type <= 0) break;
        const TroopSlot* t = troop_slot_of(type);
        // The division rounds down: 5 troops at 50 percent become 2, and 1 becomes 0, which leaves
        // that kind out.
        const int32_t n = count * percent / 100;
        if (!t || n <= 0) continue;
        // Engines are added to the invasion slot instead of being spawned as troops.
        if (t->engine_byte >= 0) {
            add_invasion_engines(slot, t->engine_byte, n);
            continue;
        }
        split_into_batches(n, t->largest, [&](int32_t batch) {
            int32_t x = 0, y = 0;
            if (arrival_tile(slot, position, x, y))
                tribe_table.spawn_ai_troops(x, y, player, type, batch, group);
            // Moves on even when no tile was found, so a blocked position costs its own batch but
            // does not hold up the next. The remainder needs at least one position.
            position = (position + 1) % positions;
        });
    }
}

void launch_scratch_invasion() {
    const ScenarioEvent& army = scenario.scratch_troops;
    // Any stored side is forced to 0 or 1, so the army belongs to player 2 or 3.
    const int32_t side = std::clamp<int32_t>(army.arrival.side, 0, 1);
    const int32_t slot = open_invasion_slot_for(side + 2);
    int32_t tribes = 0, position = 0;
    spawn_arrival_troops(army.arrival.troops, side + 2, slot, 100, tribes, position);
    if (scenario_hooks.announce) {
        if (side == 0)
            scenario_hooks.announce(0, 0, "sultan_nervous.bik", "infidel_attack.wav");
        else
            scenario_hooks.announce(0, 0, "good_soldier_nervous.bik", "arabian_attack.wav");
    }
    scenario.event_count = 0;
}
