// A map or save of an older version holds player records and game-state words laid out or
// filled differently: after it is read, each step below brings up to date what changed at its
// version, in the order the versions came. Every load, of any version, also forgets stale
// consorts, recounts the stables' horses and normalises the scenario's goals.
#include <algorithm>
#include <array>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "world/map_search.h"

namespace {

constexpr int32_t kInvasionIdle = -1000;
constexpr int32_t kKeepClearRadius = 30;
constexpr int32_t kAiTurnStart = 100;
constexpr int32_t kSetupTables = 4, kSetupTableWords = 10;
// From this version on the goals have their present layout, and only the normalisation runs.
constexpr int32_t kGoalLayoutVersion = 154;
// Of the scenario's sixteen-bit marker words (from byte 3566), those that say the lady's and
// the jester's missions have been played.
constexpr size_t kLadyWord = 9, kJesterWord = 10;

GameStateArea& state() {
    return players.game_state;
}

bool used(const Chimp& c) {
    return c.status != CHIMP_STATUS_FREE && c.type != CHIMP_NULL;
}

template <typename F>
void for_each_player(int32_t first, F&& f) {
    for (int32_t p = first; p < kPlayerRows; ++p)
        f(players[p], p);
}

template <typename F>
void for_each_used_chimp(F&& f) {
    for (int32_t row = 1; row < kChimpRows; ++row)
        if (used(chimp_table[row])) f(chimp_table[row], row);
}

// Of the four per-slot tables of the set-up, the first two start at 0 and the last two at -1.
void reset_setup_slot_tables() {
    auto& t = state().setup_slot_tables;
    std::fill_n(t.begin(), 2 * kSetupTableWords, 0);
    std::fill_n(t.begin() + 2 * kSetupTableWords, 2 * kSetupTableWords, -1);
}

void clear_scenario_markers() {
    state().history_months = 0;
    state().scenario_tribe_markers.fill(0);
}

void name_every_chimp() {
    for_each_used_chimp([](Chimp&, int32_t row) { chimp_table.pick_chimp_name(row); });
    state().name_marks_9812.fill(0);
}

void clear_keep_clearing() {
    state().keep_clearing_countdown = 0;
    state().keep_clearing_radius = kKeepClearRadius;
}

void idle_invasions() {
    for_each_player(1, [](PlayerRecord& r, int32_t) { r.invasion_countdown = kInvasionIdle; });
}

// A player with a keep throws his cows; one without throws what his engines may.
void count_cow_shots() {
    for_each_player(1, [](PlayerRecord& r, int32_t p) {
        const bool keep = r.key_structures[kKeepSlot].structure != 0;
        int32_t n = 0;
        for_each_used_chimp([&](const Chimp& c, int32_t) {
            if (c.player != p) return;
            n += keep ? c.type == CHIMP_COW : c.type == CHIMP_CATAPULT || c.type == CHIMP_TREBUCHET;
        });
        r.cow_shots = n;
    });
}

void move_setup_slot_tables() {
    static_assert(kSetupTables * kSetupTableWords == 40);
    state().setup_slot_tables = state().old_setup_slot_tables;
}

// Combat-campaign saves from before the lady's and the jester's own missions keep neither.
void drop_unearned_consorts() {
    if (game_session.game_mode != GAME_MODE_COMBAT_CAMPAIGN) return;
    const auto& words = state().scenario_tribe_markers;
    for_each_used_chimp([&](Chimp& c, int32_t) {
        if ((c.type == CHIMP_JESTER && words[kJesterWord] == 0) ||
            (c.type == CHIMP_LADY && words[kLadyWord] == 0))
            c.status = CHIMP_STATUS_REMOVE;
    });
}

void clear_food_switches() {
    for_each_player(0, [](PlayerRecord& r, int32_t) { r.food_off.fill(0); });
}

void count_enemies_near() {
    for_each_player(
        0, [](PlayerRecord& r, int32_t p) { r.enemies_near = players.enemy_list_count(p); });
    state().wall_sparing_option = 0;
    state().setup_option_840 = 0;
}

void clear_group_points() {
    for_each_player(0, [](PlayerRecord& r, int32_t) { r.group_points.fill({}); });
}

void record_enemy_serials() {
    for (int32_t p = 1; p < kPlayerRows; ++p)
        chimp_table.record_enemy_list_serials(p);
}

void start_ai_turns() {
    state().ai_turn.fill(kAiTurnStart);
}

void clear_peace_words() {
    GameStateArea& g = state();
    g.setup_word_10208 = g.cow_shots_forbidden = g.peace_countdown = g.setup_word_10228 = 0;
}

void clear_second_gathering_points() {
    for_each_player(0, [](PlayerRecord& r, int32_t) {
        r.group_points2.fill({});
        r.engineer_point = r.tunneller_point = r.monk_point = {};
        r.ai_14760.fill(0);
        r.ai_14772.fill(0);
    });
}

// The steps in the order the versions came; each runs for files older than its version.
struct UpgradeStep {
    int32_t before;
    void (*run)();
};
// clang-format off
constexpr std::array<UpgradeStep, 22> UPGRADE_STEPS = {{
    {144, [] { map_search.drop_temporary_links(); }},
    {122, [] { players.upgrade_v122(); }},
    {123, [] { players.upgrade_v123(); }},
    {127, [] { scenario.availability_rows.fill(1); }},
    {130, clear_scenario_markers},
    {133, name_every_chimp},
    {135, reset_setup_slot_tables},
    {136, clear_keep_clearing},
    {138, idle_invasions},
    {139, count_cow_shots},
    {141, move_setup_slot_tables},
    {143, drop_unearned_consorts},
    {148, clear_food_switches},
    {153, [] { scenario.upgrade_events_v153(); }},
    {154, [] { scenario.upgrade_event_entries(); }},
    {156, count_enemies_near},
    {158, clear_group_points},
    {162, [] { structure_table.clear_enemy_target_lists(); }},
    {163, record_enemy_serials},
    {164, start_ai_turns},
    {166, clear_peace_words},
    {168, clear_second_gathering_points},
}};
// clang-format on

}  // namespace

void Players::validate_consort_chimps() {
    for (int32_t p = 1; p < kPlayerRows; ++p) {
        for (RowSerial* ref : {&records[size_t(p)].lady_chimp, &records[size_t(p)].jester_chimp}) {
            const bool stale = ref->row != 0 && (!ChimpTable::valid_row(ref->row) ||
                                                 chimp_table[ref->row].serial != ref->serial);
            if (stale) *ref = {};
        }
    }
}

void Players::upgrade_v122() {
    for (int32_t p = 1; p < kPlayerRows; ++p) {
        PlayerRecord& r = records[size_t(p)];
        r.last_remark_popular = int16_t(r.previous_popular & 0xFFFF);
    }
    game_state.setup_values.fill(1);
    game_state.setup_words_10488.fill(1);
}

void Players::upgrade_v123() {
    init_teams();
}

void Players::upgrade_old_save(int32_t file_version, int32_t current_version) {
    validate_consort_chimps();
    count_stable_horses();
    if (file_version >= kGoalLayoutVersion) scenario.upgrade_events_v154();
    if (file_version == current_version) return;
    for (const UpgradeStep& step : UPGRADE_STEPS)
        if (file_version < step.before) step.run();
}
