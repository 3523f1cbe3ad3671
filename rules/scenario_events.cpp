// The scenario's dated records come due: troops arrive, events test their goals and happen,
// games are won and lost, and random events come back after some months. The walk runs on the
// calendar's short steps (every 50 ticks) over at most 200 records.
#include "rules/scenario_events.h"

#include <algorithm>

#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/military_alerts.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario_effects.h"
#include "rules/tutorial.h"
#include "world/world_map.h"

// Drives the scenario's records from run_scenario_events, which first sorts out the modes that
// have no scenario play, then either counts down a decided game or, on a short step, walks the
// records by date. A due arrival goes to process_arrival and an event to process_event, which
// tests the goals and hands on to perform_kind. Both may re-date their record and sort the list,
// so a true answer tells the walk to look at the same index again. One Walk object lives for a
// single call and carries invasion slots, spawn positions and what was announced between records.
// Effects on the map go through scenario_effect_table, while timers, popularity and the game's
// result are handled here, and screen and sound are reached only through scenario_hooks.
ScenarioHooks scenario_hooks;

// clang-format off
const std::array<TroopSlot, kEventTroopSlots> TROOP_SLOT_TABLE = {{
    {22, 3, 10, -1},   // archers
    {23, 7, 10, -1},   // crossbowmen
    {24, 5, 10, -1},   // spearmen
    {25, 6, 10, -1},   // pikemen
    {26, 9, 10, -1},   // macemen
    {27, 8, 10, -1},   // swordsmen
    {28, 10, 10, -1},  // knights
    {29, 4, 10, -1},   // laddermen
    {30, 11, 10, -1},  // engineers
    {39, 0, 0, 0},     // catapults
    {40, 0, 0, 1},     // trebuchets
    {59, 0, 0, 2},     // battering rams
    {58, 0, 0, 3},     // siege towers
    {60, 0, 0, 4},     // portable shields
    {37, 12, 10, -1},  // monks
    {5, 2, 10, -1},    // tunnelers
    {70, 25, 10, -1},  // Arabian archers
    {71, 26, 20, -1},  // slaves
    {72, 27, 20, -1},  // slingers
    {73, 28, 2, -1},   // assassins
    {74, 29, 10, -1},  // horse archers
    {75, 30, 8, -1},   // Arabian swordsmen
    {76, 31, 4, -1},   // grenadiers
    {77, 0, 0, 8},     // Arabian ballistas
    {0, 0, 0, -1},     // none
}};
// clang-format on

namespace {

constexpr int32_t kNoSlot = -1;
// Sides run from 0 to 8 and index the arrays of Walk directly, so a record's side has to stay in
// that range. Side n plays as player n + 2.
constexpr int32_t kSides = 9;
// Counted in short steps, since the marks age only when fifty_tick_flag is set. The three end
// countdowns below are counted in calls of run_end_countdown instead.
constexpr int32_t kFiredTicksKept = 1200;
constexpr int32_t kEndCountdown = 240;
constexpr int32_t kSiegeLossCountdown = 640;
constexpr int32_t kForcedWinCountdown = 10;
constexpr int32_t kDecidedOverlay = 17;
constexpr int32_t kArrivalCountdown = -200;
// A repeat_count of 10 is not counted down, so such an event keeps coming back.
constexpr int32_t kUnlimitedRepeats = 10;
constexpr int32_t kEventTextGroup = 201;
constexpr int32_t kWarningTextGroup = 234;
constexpr int32_t kMarriageFx = 207;
constexpr int32_t kFireWarningText = 18;
constexpr int32_t kLastShortStep = 150;
// Months run from 0 to 11, so month 11 is the last of the year.
constexpr int32_t kScriptedArchersYear = 1085, kScriptedArchersMonth = 11;
constexpr int16_t kPopularityCap = 10000;
constexpr int32_t kPopularityHalvedAbove = 6000;

// These are indices into a player's timed_effects, so their order is the layout of that array.
enum Timer : size_t { PLAGUE, WOLVES, BANDITS, FIRE, MARRIAGE, JESTER };

struct Announcement {
    int32_t text;
    const char* video;
    const char* speech;
};

// The state of one call: which invasion slot each side took, what was announced.
struct Walk {
    // The slot a side opened in this walk. Later arrivals of the same side in the same walk join
    // it instead of opening another.
    std::array<int32_t, kSides> side_slot;
    std::array<bool, kSides> arrival_announced{};
    std::array<bool, kSides> warned{};
    int32_t last_win = -1;
    // The newest slot opened by any side, which process_arrival makes current again after it has
    // worked in an older one.
    int32_t last_opened_slot = kNoSlot;
    // One position shared by all sides, unlike tribes_spawned, so a second army in the same step
    // goes on from where the first left off.
    int32_t spawn_position = 0;
    std::array<int32_t, kSides> tribes_spawned{};
    Walk() { side_slot.fill(kNoSlot); }
};

// A hook that is not set is skipped. The hook's parameters and the given arguments are deduced
// separately, so an argument may convert to the parameter's type instead of having to match it
// exactly. Hooks that answer a value are tested by hand where they are used.
template <typename... Args, typename... Given>
void call(void (*hook)(Args...), Given... given) {
    if (hook) hook(given...);
}

int32_t local() {
    return net_session.local_slot;
}
PlayerRecord& local_record() {
    return players[local()];
}
GameStateArea& state() {
    return players.game_state;
}

// Text 0 means no text line, and the group is then sent as 0 too.
void announce(int32_t text, const char* video, const char* speech) {
    call(scenario_hooks.announce, text ? kEventTextGroup : 0, text, video, speech);
}

// A win or loss record decides the game only in these modes. The tutorial also walks the records,
// but such a record is merely marked done there.
bool in_scenario_mode() {
    const int32_t m = game_session.game_mode;
    return m == GAME_MODE_COMBAT_CAMPAIGN || m == GAME_MODE_MAP_PLAY ||
           m == GAME_MODE_ECONOMIC_CAMPAIGN;
}

// One carry is enough because both month and months % 12 are at most 11. Month 10 of 1085 moved on
// by 15 gives month 13 of 1086, which becomes month 1 of 1087.
void move_on(ScenarioEvent& e, int32_t months) {
    e.month += months % 12;
    e.year += months / 12;
    if (e.month > 11) e.month -= 12, ++e.year;
}

bool dated_after_now(const ScenarioEvent& e) {
    return e.dated_after(state().game_month, state().game_year);
}

// A later win record already overdue takes the win from this one.
bool later_win_overdue(int32_t index) {
    // Only records after this one in the list count, and only when dated before the present month.
    // With the game in month 5, a later win dated month 4 of the same year takes precedence, while
    // one dated month 5 does not.
    for (int32_t j = index + 1; j < scenario.event_count; ++j) {
        const ScenarioEvent& e = scenario.events[size_t(j)];
        if (e.record_type == SCN_RECORD_EVENT &&
            (e.event.kind == SCN_EVENT_WIN || e.event.kind == SCN_EVENT_WIN_NEXT_MONTH) &&
            (e.year < state().game_year ||
             (e.year == state().game_year && e.month < state().game_month)))
            return true;
    }
    return false;
}

// ---- Troop arrivals -----------------------------------------------------------------------

int32_t arrival_slot(const ScenarioEvent& e, Walk& walk) {
    int32_t& slot = walk.side_slot[size_t(e.arrival.side)];
    if (slot == kNoSlot) {
        // The entry marker of the side's first arrival in the walk settles the entry. Markers of
        // its further arrivals in the same walk are not used.
        slot = open_invasion_slot(e.arrival.entry_marker);
        walk.last_opened_slot = slot;
    } else {
        make_invasion_slot_current(slot);
    }
    set_invasion_player(slot, e.arrival.side + 2);
    return slot;
}

void spawn_troops(const ScenarioEvent& e, int32_t slot, Walk& walk) {
    spawn_arrival_troops(e.arrival.troops, e.arrival.side + 2, slot, arrival_difficulty_percent(),
                         walk.tribes_spawned[size_t(e.arrival.side)], walk.spawn_position);
}

// Answers true when the record was re-dated and the walk revisits its index.
bool process_arrival(int32_t index, Walk& walk) {
    ScenarioEvent& e = scenario.events[size_t(index)];
    // The warning flag set by give_warnings ends with the arrival. Because the warnings are given
    // after the walk, a new one raised in the same step is not wiped out here.
    state().invasion_warning = 0;
    local_record().invasion_countdown = kArrivalCountdown;
    const int32_t slot = arrival_slot(e, walk);
    spawn_troops(e, slot, walk);
    int32_t x = 0, y = 0;
    if (arrival_tile(slot, 0, x, y)) call(scenario_hooks.minimap_ping, x, y);
    // open_invasion_slot takes the slot after the current one. If one side opened 5 and another 6,
    // a second arrival of the first makes 5 current, and without this line the next side would be
    // given 6 again.
    if (walk.last_opened_slot != kNoSlot) make_invasion_slot_current(walk.last_opened_slot);
    const size_t side = size_t(e.arrival.side);
    // Sides 0 and 1 are announced once per walk, however many records they have. Other sides
    // arrive without an announcement.
    if (!scenario.attack_alerts_off && !walk.arrival_announced[side] && side <= 1) {
        walk.arrival_announced[side] = true;
        if (side == 0)
            announce(0, "sultan_nervous.bik", "infidel_attack.wav");
        else
            announce(0, "good_soldier_nervous.bik", "arabian_attack.wav");
        call(scenario_hooks.restore_game_panel);
    }
    if (e.arrival.repeat_interval == 0) {
        e.done = 1;
        return false;
    }
    // The new date counts from the record's own date, not from today, so the rhythm holds even
    // when the arrival was processed late. The record is not marked done, and clearing warned lets
    // it be heralded again.
    move_on(e, e.arrival.repeat_interval);
    e.warned = 0;
    scenario.sort_events();
    return true;
}

// ---- Effects ------------------------------------------------------------------------------

const Announcement* announcement_of(int32_t kind, int32_t amount) {
    // Entry 0 is the fair. The kinds from plague to jester are found at kind - 10, so the rows
    // have to follow the order of the kind numbers.
    static const Announcement kTable[] = {
        {1, "action_fair.bik", "Random_Events1.wav"},
        {2, "action_plague.bik", "Random_Events2.wav"},
        {3, "action_wheat_die.bik", "Random_Events3.wav"},
        {4, "action_hops_die.bik", "Random_Events4.wav"},
        {5, nullptr, "Random_Events5.wav"},
        {6, "action_trees_die.bik", "Random_Events6.wav"},
        {7, "action_rabbits.bik", "Random_Events7.wav"},
        {8, nullptr, nullptr},
        {9, "action_bandits.bik", "Random_Events9.wav"},
        {10, nullptr, "Random_Events10.wav"},
        {11, "action_archers.bik", "Random_Events11.wav"},
        {12, "action_marriage.bik", "Random_Events12.wav"},
        {13, "action_jester.bik", "Random_Events13.wav"},
    };
    static const Announcement kBread[] = {{14, "action_steal_bread.bik", "general_message3.wav"},
                                          {16, "action_steal_bread.bik", "general_message3.wav"}};
    if (kind == SCN_EVENT_FAIR) return &kTable[0];
    if (kind >= SCN_EVENT_PLAGUE && kind <= SCN_EVENT_JESTER) return &kTable[kind - 10];
    static const Announcement kFire[] = {{17, "action_fire.bik", "general_warning16.wav"},
                                         {15, "action_fire.bik", "general_warning16.wav"}};
    // An amount of exactly 100 picks the second line, text 16; any other amount picks text 14.
    if (kind == SCN_EVENT_BREAD_STOLEN) return &kBread[amount == 100 ? 1 : 0];
    if (kind == SCN_EVENT_FIRE) return &kFire[has_water_against_fire(local()) ? 1 : 0];
    return nullptr;
}

void announce_kind(int32_t kind, int32_t amount) {
    if (const Announcement* a = announcement_of(kind, amount))
        announce(a->text, a->video, a->speech);
    // The apples and the mad cows show their video after the first line, without text.
    if (kind == SCN_EVENT_APPLES_DIE) announce(0, "action_apples_die.bik", nullptr);
    if (kind == SCN_EVENT_MAD_COWS) announce(0, "action_mad_cows.bik", nullptr);
}

// Shared by the scenario's own celebration and by one called through perform_called_event. It
// starts the timer, 12 for a marriage and 48 for a jester, and cuts popularity down to the cap if
// it is above it; it adds no popularity itself.
void celebrate_timers(int32_t kind) {
    PlayerRecord& r = local_record();
    const bool marriage = kind == SCN_EVENT_MARRIAGE;
    (marriage ? state().marriage_word : state().jester_word) = 1;
    r.timed_effects[marriage ? MARRIAGE : JESTER] = marriage ? 12 : 48;
    r.popular = std::min(r.popular, int32_t(kPopularityCap));
}

// Only the part above 6000 is halved: 8000 becomes 7000 and 10000 becomes 8000, while 6000 or less
// stays as it is.
void halve_popularity_above_limit(PlayerRecord& r) {
    if (r.popular > kPopularityHalvedAbove)
        r.popular = (r.popular - kPopularityHalvedAbove) / 2 + kPopularityHalvedAbove;
}

// Result 1 is a win and 2 a loss. Once game_result is set, run_scenario_events counts down instead
// of walking the records, so the countdown has to be set along with it. Only a loss in siege play
// gets the longer 640.
void decide(int32_t result) {
    PlayerRecord& r = local_record();
    r.game_result = result;
    const bool siege_play = game_session.game_mode == GAME_MODE_MAP_PLAY &&
                            scenario_saved_state.scenario_type == SCN_TYPE_SIEGE;
    state().end_countdown = result == 2 && siege_play ? kSiegeLossCountdown : kEndCountdown;
    call(scenario_hooks.set_overlay, kDecidedOverlay, result);
    call(scenario_hooks.restore_game_panel);
    call(scenario_hooks.clear_selection);
}

// Effects kept by their owners; a true answer means something happened to announce.
bool owner_effect(int32_t kind, int32_t amount, bool called) {
    return perform_scenario_effect(kind, local(), amount, called);
}

bool perform_event_effect(int32_t kind, int32_t amount, bool called) {
    PlayerRecord& r = local_record();
    auto& timers = r.timed_effects;
    // Plague and fire start their timers and answer true whatever the map effect says. Wolves and
    // bandits need the map effect to succeed first, so a failed one leaves timer and popularity
    // untouched and is not announced.
    switch (kind) {
        case SCN_EVENT_PLAGUE:
            timers[PLAGUE] = 24;
            halve_popularity_above_limit(r);
            owner_effect(kind, amount, called);
            return true;
        case SCN_EVENT_WOLVES:
            if (!owner_effect(kind, amount, called)) return false;
            timers[WOLVES] = 12;
            halve_popularity_above_limit(r);
            return true;
        case SCN_EVENT_BANDITS:
            if (!owner_effect(kind, amount, called)) return false;
            timers[BANDITS] = 16;
            return true;
        case SCN_EVENT_FIRE:
            timers[FIRE] = 8;
            owner_effect(kind, amount, called);
            return true;
        case SCN_EVENT_MARRIAGE:
        case SCN_EVENT_JESTER:
            celebrate_timers(kind);
            return true;
        default:
            return owner_effect(kind, amount, called);
    }
}

// These kinds are announced when they succeed and may repeat. Marriage and jester are left out, so
// perform_kind sends them to celebrate and they do not come back.
bool is_random_event(int32_t kind) {
    return kind == SCN_EVENT_FAIR || (kind >= SCN_EVENT_PLAGUE && kind <= SCN_EVENT_ARCHERS) ||
           kind == SCN_EVENT_BREAD_STOLEN || kind == SCN_EVENT_FIRE;
}

// Answers true when the record comes back: re-dated, pending again, revisited at its index.
bool repeat(ScenarioEvent& e) {
    uint8_t& count = e.event.repeat_count;
    // A count of 1 is the last time: a record with count 3 fires, drops to 2, fires, drops to 1,
    // fires and stays done.
    if (e.event.repeat_months == 0 || count == 1) return false;
    if (count != kUnlimitedRepeats) --count;
    e.done = 0;
    int32_t months = e.event.repeat_months;
    // Adds up to a quarter of the interval, less one month: 12 months become 12 to 14, and 4 to 7
    // stay unchanged because the remainder by 1 is 0. Below 4 the quarter would be 0 and could not
    // be divided by.
    if (months >= 4) months += random_table.secondary_value % (months / 4);
    // The interval counts from the present month, not the record's date, because the event may
    // have waited long for its goals. The new date therefore lies ahead and the walk does not fire
    // it again at once.
    e.month = state().game_month;
    e.year = state().game_year;
    move_on(e, months);
    scenario.sort_events();
    return true;
}

void celebrate(int32_t kind) {
    celebrate_timers(kind);
    announce_kind(kind, 0);
    if (kind == SCN_EVENT_MARRIAGE) call(scenario_hooks.play_fx, kMarriageFx);
}

// Only the one record that scripts them brings them, outside the combat campaign.
void send_scripted_archers(const ScenarioEvent& e) {
    // A record of this kind with another date does nothing, though process_event has already
    // marked it done.
    if (game_session.game_mode != GAME_MODE_COMBAT_CAMPAIGN && e.year == kScriptedArchersYear &&
        e.month == kScriptedArchersMonth)
        owner_effect(SCN_EVENT_SCRIPTED_ARCHERS, 0, false);
}

// The record becomes a win or a loss due next month.
bool decide_next_month(ScenarioEvent& e) {
    // Only the kind and the date change. The record keeps its goals, so process_event tests them
    // again next month before the win or loss takes effect.
    e.event.kind = e.event.kind == SCN_EVENT_WIN_NEXT_MONTH ? SCN_EVENT_WIN : SCN_EVENT_LOSE;
    e.done = 0;
    e.month = state().game_month;
    e.year = state().game_year;
    move_on(e, 1);
    scenario.sort_events();
    return true;
}

void cancel_repeating_arrivals() {
    for (ScenarioEvent& e : scenario.live_events()) {
        // Arrivals that come only once are left as they are and still arrive.
        if (e.record_type != SCN_RECORD_TROOPS || e.arrival.repeat_interval == 0) continue;
        e.arrival.repeat_interval = 0;
        e.done = 1;
        // give_warnings and give_calendar_reminders go by a record's date and do not look at done.
        // Moving the year back keeps a cancelled arrival from being heralded once the game is past
        // that year.
        e.year = kDefaultStartYear;
    }
}

// Answers how the walk goes on: true to revisit the index (the record was re-dated).
bool perform_kind(int32_t index) {
    ScenarioEvent& e = scenario.events[size_t(index)];
    const int32_t kind = e.event.kind;
    const int32_t amount = std::clamp(e.amount, 0, kMaxEventAmount);
    // Read afresh for each record. The walk goes on after a game is decided, and this keeps a
    // later win or loss in the same walk from replacing the first result.
    const bool decided = local_record().game_result != 0;
    if (is_random_event(kind)) {
        // The repeat does not depend on success: an event that found nothing to act on is not
        // announced, yet uses up one of its repeats and is re-dated.
        if (perform_event_effect(kind, amount, false)) announce_kind(kind, amount);
        return repeat(e);
    }
    switch (kind) {
        case SCN_EVENT_WIN:
            if (!decided && !later_win_overdue(index) && in_scenario_mode()) decide(1);
            break;
        case SCN_EVENT_LOSE:
            if (!decided && in_scenario_mode()) {
                // Comes before decide, and unlike a win, a loss does not give way to a later win
                // record.
                owner_effect(kind, 0, false);  // the computer lords hold back their attacks
                decide(2);
            }
            break;
        case SCN_EVENT_STOP_TIME:
            game_session.calendar_stopped = 1;
            break;
        case SCN_EVENT_START_TIME:
            game_session.calendar_stopped = 0;
            break;
        case SCN_EVENT_UNLOCK_OPTION:
            scenario.group_available.group_63 = 1;
            break;
        case SCN_EVENT_MARRIAGE:
        case SCN_EVENT_JESTER:
            celebrate(kind);
            break;
        case SCN_EVENT_SCRIPTED_ARCHERS:
            send_scripted_archers(e);
            break;
        case SCN_EVENT_ATTACK_ALERTS_ON:
            scenario.attack_alerts_off = 0;
            break;
        case SCN_EVENT_ATTACK_ALERTS_OFF:
            scenario.attack_alerts_off = 1;
            break;
        case SCN_EVENT_WIN_NEXT_MONTH:
        case SCN_EVENT_LOSE_NEXT_MONTH:
            if (decided || (kind == SCN_EVENT_WIN_NEXT_MONTH && later_win_overdue(index))) break;
            return decide_next_month(e);
        case SCN_EVENT_CANCEL_REPEATS:
            cancel_repeating_arrivals();
            break;
        default:
            owner_effect(kind, amount, false);  // the wolf packs, the takeover
            break;
    }
    scenario.sort_events();
    return false;
}

// An event record: waits while its goals do not hold, else fires. True to revisit the index.
bool process_event(int32_t index, Walk& walk) {
    ScenarioEvent& e = scenario.events[size_t(index)];
    const int32_t kind = e.event.kind;
    if (kind == SCN_EVENT_WIN || kind == SCN_EVENT_WIN_NEXT_MONTH) {
        if (walk.last_win >= 0) scenario.events[size_t(walk.last_win)].done = 1;
        walk.last_win = index;
    }
    const GoalCount goals = evaluate_scenario_goals(index);
    // With all_required the event waits until each enabled goal is met; otherwise one met goal is
    // enough. With 1 of 3 met it waits in the first case and fires in the second. Without enabled
    // goals it fires as soon as it is due.
    if ((e.event.all_required == 1 || goals.met == 0) && goals.met < goals.enabled) return false;
    // Set before the effect, because repeat and decide_next_month clear it again for a record that
    // is to come back.
    e.done = 1;
    // The 1 starts an age that run_scenario_events counts up on later short steps. A kind outside
    // the array is carried out without being marked.
    if (kind >= 0 && kind < int32_t(state().event_kind_fired.size()))
        state().event_kind_fired[size_t(kind)] = 1;
    return perform_kind(index);
}

void walk_records(Walk& walk) {
    for (int32_t i = 0; i < scenario.event_count;) {
        ScenarioEvent& e = scenario.events[size_t(i)];
        // The list is kept sorted by date, so the first record still ahead ends the walk. A due
        // event whose goals do not hold is passed over and tested again on the next short step.
        if (dated_after_now(e)) break;
        bool revisit = false;
        if (!e.done) {
            if (e.record_type == SCN_RECORD_TROOPS) revisit = process_arrival(i, walk);
            if (e.record_type == SCN_RECORD_SPENT) e.done = 1;
            if (e.record_type == SCN_RECORD_EVENT) revisit = process_event(i, walk);
        }
        // After a re-dating the list has been sorted and another record may stand at this index;
        // stepping on would skip it.
        if (!revisit) ++i;
    }
}

// Three months ahead of an arrival the player hears of it, in words sized by its troops.
void give_warnings(Walk& walk) {
    // Month 10 plus 3 gives 13, which becomes month 1 of the next year.
    int32_t month = state().game_month + 3, year = state().game_year;
    if (month > 11) month -= 12, ++year;
    for (ScenarioEvent& e : scenario.live_events()) {
        // The month must match exactly. An arrival that repeats every two months is re-dated to
        // two months ahead, so its return is not heralded.
        if (e.month != month || e.year != year || e.warned) continue;
        e.warned = 1;
        if (e.record_type != SCN_RECORD_TROOPS) continue;
        state().invasion_warning = 1;
        const int32_t side = e.arrival.side;
        // The flag above is raised even when nothing is said. Of several arrivals of one side
        // found in the same step, only the first is spoken of.
        if (scenario.attack_alerts_off || side > 1 || walk.warned[size_t(side)]) continue;
        walk.warned[size_t(side)] = true;
        // These are the record's own counts, without the difficulty percentage that the arriving
        // troops are scaled by.
        int32_t troops = 0;
        for (const int32_t n : e.arrival.troops)
            troops += n;
        const int32_t size = troops < 25 ? 1 : troops < 75 ? 2 : troops < 150 ? 3 : 4;
        const int32_t index = 4 * side + size;
        static const char* const kSpeech[] = {"enemy_attack17.wav",  "enemy_attack18.wav",
                                              "enemy_attack19.wav",  "enemy_attack20.wav",
                                              "enemy_attack21.wav",  "enemy_attack22.wav",
                                              "enemy_attack_23.wav", "enemy_attack_24.wav"};
        const int32_t text = side == 0 ? index : 0;
        call(scenario_hooks.announce, text ? kWarningTextGroup : 0, text,
             side == 0 ? "good_arab_nervous.bik" : "good_soldier_nervous.bik", kSpeech[index - 1]);
    }
}

// Two reminders tied to the calendar: in the start month a year on, a map that sends fires warns
// a player without water; and a month before an arrival the keeps' surroundings start to clear.
// They come on the first and the last short step of their calendar step.
void give_calendar_reminders() {
    const GameStateArea& g = state();
    const Scenario& s = scenario;
    const auto any = [&](auto test) {
        return std::any_of(s.events.begin(), s.events.begin() + s.event_count, test);
    };
    if (g.step_in_month == 0 && players.update_step == 0 && g.game_month == s.start_month &&
        g.game_year == s.start_year + 1 && any([](const ScenarioEvent& e) {
            return e.record_type == SCN_RECORD_EVENT && e.event.kind == SCN_EVENT_FIRE;
        }) &&
        !has_water_against_fire(local()))
        announce(kFireWarningText, "ap_civil12.bik", "general_message3.wav");
    // Short steps are 50 ticks apart, so update_step passes 0, 50, 100 and 150, and this holds on
    // one of them only.
    if (g.step_in_month == 3 && players.update_step == kLastShortStep) {
        int32_t month = g.game_month + 1, year = g.game_year;
        if (month > 11) month = 0, ++year;
        if (any([&](const ScenarioEvent& e) {
                return e.record_type == SCN_RECORD_TROOPS && e.month == month && e.year == year;
            }))
            world_map.start_keep_clearing();
    }
}

// A decided game counts down, then leaves for its end view.
void run_end_countdown() {
    GameStateArea& g = state();
    // While an announcement is busy the countdown stands still, so it can be heard out before the
    // view changes. Without the hook nothing counts as busy.
    const bool busy = scenario_hooks.announcement_busy && scenario_hooks.announcement_busy();
    if (!busy) --g.end_countdown;
    // Only exactly 0 leaves for the end view. The next decrement takes the count below zero, and
    // the test no longer holds.
    if (g.end_countdown != 0) return;
    call(scenario_hooks.drop_announcements);
    call(scenario_hooks.leave_for_end_view, local_record().game_result);
    call(scenario_hooks.set_overlay, kDecidedOverlay, 0);
}

}  // namespace

// Sets the result without looking at an earlier one, whereas the scenario's own records check that
// the game is still undecided.
void decide_scenario_game(int32_t result) {
    decide(result);
}

// For games whose countdown run_scenario_events does not reach, such as network games, where it
// returns early. Calling both for the same game would take two off the count each time.
void count_down_decided_game() {
    run_end_countdown();
}

// Carries out the effect only. It neither announces the event nor marks its kind as fired, so the
// answer tells the caller whether there is something to announce.
bool perform_called_event(int32_t kind, int32_t amount) {
    return perform_event_effect(kind, amount, true);
}

void play_on_after_win() {
    // With the result cleared, run_scenario_events gets past its countdown branch and walks the
    // records again.
    local_record().game_result = 0;
    scenario.disable_goal_events();
    scenario.add_event_next_month();
}

void run_scenario_events() {
    const int32_t mode = game_session.game_mode;
    if (net_session.net_mode != NET_MODE_SINGLE) {
        if (mode == GAME_MODE_COMBAT_CAMPAIGN) run_military_alerts();
        return;
    }
    if (mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY) return;
    // The tutorial does not stop here: after its script has advanced, the records are handled as
    // in the other modes.
    if (mode == GAME_MODE_TUTORIAL) advance_tutorial_script();
    if (scenario_hooks.victory_flow_open && scenario_hooks.victory_flow_open()) return;
    GameStateArea& g = state();
    // Stands before the fifty-tick test, so the end countdown moves on each call and not just on
    // short steps. The survival count below does the same.
    if (local_record().game_result != 0) return run_end_countdown();
    Scenario& s = scenario;
    if (s.survive_active == 1 && s.survive_left > 0) --s.survive_left;
    if (!g.fifty_tick_flag) return;
    // Skips decide, so no overlay is set and the panel is not restored. The countdown of 10 starts
    // with the next call, which finds the result set.
    if (g.forced_win) {
        local_record().game_result = 1;
        g.forced_win = 0;
        g.end_countdown = kForcedWinCountdown;
        return;
    }
    // Ages the marks before the walk, so a kind fired in this step still reads 1 afterwards. A
    // mark returns to 0 after 1200 further short steps.
    for (int32_t& fired : g.event_kind_fired)
        if (fired != 0 && ++fired > kFiredTicksKept) fired = 0;
    Walk walk;
    walk_records(walk);
    // Follows the walk so that an arrival just re-dated to three months ahead is heralded in the
    // same step.
    give_warnings(walk);
    give_calendar_reminders();
}
