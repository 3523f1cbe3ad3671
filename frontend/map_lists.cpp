/*
 * Builds, sorts, scrolls and selects the rows of the map select and set-up lists, and works out
 * the troop budget of a siege map. A rebuild filters the file manager's map table into map_list:
 * sorted and unsorted hold table indexes, while marks, dates and start counts are stored by table
 * index, so a sort moves only the indexes. Choosing a row reads that map's header and, in the
 * siege list, its starting troops, which go through the working list into the four difficulty
 * rows. Both lists share map_list, so a rebuild must come before its rows are sorted or selected.
 */
#include "frontend/map_lists.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/files/section_file.h"
#include "frontend/mission_loading.h"
#include "net/chore_fields.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "rules/scenario_editor.h"

MapList map_list;
SiegeTroopBudget siege_troop_budget;

const std::array<int32_t, kTroopCounts> troop_point_weights = {
    5, 10, 4, 10, 10, 30, 35, 1, 5, 8, 5, 8, 1, 2, 14, 15, 20, 16, 25, 25, 167,
};
// Shares of the row for difficulty 1, the 100 percent reference. 30 troops there become 50, 30, 22
// and 15 for difficulties 0 to 3, fractions dropped.
const std::array<int32_t, 4> difficulty_percent = {167, 100, 75, 50};

namespace {

// These four values go into date_sort_state and the ones below into sort_state, so equal numbers
// in the two groups do not clash.
constexpr int32_t kSelectNameState = 0, kSelectReversedState = 1;
constexpr int32_t kDateNewestState = 2, kDateOldestState = 3;
constexpr int32_t kNameUpState = 1, kNameDownState = 2;
constexpr int32_t kMarkUpState = 3, kMarkDownState = 4;
// On map select, 5 and 6 in sort_state mean mark orders; the set-up list reads the same numbers as
// start-count states.
constexpr int32_t kSelectMarkUpState = 5, kSelectMarkDownState = 6;
constexpr int32_t kFirstCountState = 5, kLastCountState = 11;
constexpr int32_t kCountStates = kLastCountState - kFirstCountState + 1;
constexpr int32_t kPositionCycle = 8;
constexpr int32_t kMostLevel = 2;  // map select: only entries below this level are listed

// The clamp keeps loops over the table inside the fixed arrays, whatever count the file manager
// holds.
int32_t table_size() {
    return std::clamp(file_manager.map_list_count, 0, kListSize);
}

template <typename Less>
void sort_rows(Less less) {
    // Only the first count slots are in use. The comparator receives table indexes, not row
    // numbers, and must be a strict less-than.
    MapList& m = map_list;
    // Stable, so that equal keys keep their previous order under every sort.
    std::stable_sort(m.sorted.begin(), m.sorted.begin() + m.count, less);
}

// Row -1 matches no real row, so the next click counts as a first one.
void clear_double_click() {
    map_list.click_row = -1;
    map_list.click_time = 0;
}

// Sorts by start positions with the cycling state s: a map's key is (count + s - 5) mod 8, so
// that state 5 brings 8-position maps first, 6 the 7-position maps, and so on.
void sort_by_start_positions(int32_t state) {
    MapList& m = map_list;
    auto key = [&](int16_t e) {
        // State 6 gives 7 positions key 0, 8 positions key 1 and 2 positions key 3, so the order
        // runs 7, 8, 2, 3 and on to 6.
        return (m.start_counts[size_t(e)] + state - kFirstCountState) % kPositionCycle;
    };
    sort_rows([&](int16_t a, int16_t b) { return key(a) < key(b); });
}

int32_t next_count_state(int32_t state) {
    return state >= kLastCountState ? kFirstCountState : state + 1;
}

// Each press brings the next lower position count to the top, skipping counts that no listed map
// has. The state stored is the one to try next, not the one on screen. An empty list goes through
// all seven states and ends where it began.
void cycle_start_position_sort() {
    MapList& m = map_list;
    int32_t state = m.sort_state >= kFirstCountState && m.sort_state <= kLastCountState
                        ? m.sort_state
                        : kFirstCountState;
    for (int32_t tries = 0; tries < kCountStates; ++tries) {
        sort_by_start_positions(state);
        const int32_t used = state;
        state = next_count_state(state);
        // 13 - used is the count this state puts first: 8 for state 5, 2 for state 11. Any other
        // count on top means no such map is listed.
        if (m.count > 0 && m.start_counts[size_t(m.sorted[0])] == 13 - used) break;
    }
    m.sort_state = state;
}

// Compares table indexes, not the names themselves, so the result is the table's own order or its
// reverse.
void sort_by_entry(bool descending) {
    sort_rows([descending](int16_t a, int16_t b) { return descending ? a > b : a < b; });
}

void sort_by_option_mark(bool descending) {
    const MapList& m = map_list;
    sort_rows([&m, descending](int16_t a, int16_t b) {
        const int8_t ka = m.option_marks[size_t(a)], kb = m.option_marks[size_t(b)];
        return descending ? ka > kb : ka < kb;
    });
}

}  // namespace

// Turns a row counted from the top of the visible part into a table index, or -1 when no map
// stands there.
int32_t MapList::entry_of_row(int32_t row) const {
    const int32_t absolute = first_row + row;
    if (row < 0 || absolute < 0 || absolute >= count) return -1;
    return sorted[size_t(absolute)];
}

const char* MapList::entry_name(int32_t entry) const {
    if (entry < 0 || entry >= table_size()) return "";
    return file_manager.map_list_names[entry];
}

int32_t list_kind_of_scenario_kind(int32_t code) {
    static constexpr std::array<int32_t, 4> kinds = {2, 3, 1, 0};
    return code >= 0 && code < 4 ? kinds[size_t(code)] : -1;
}

std::string format_map_date(int32_t packed) {
    // Unsigned, so the shifts bring in no sign bits. The fields are day, month and years since
    // 1980, then hour and minute: a year field of 45 is 2025 and prints as 25.
    const uint32_t p = uint32_t(packed);
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u/%02u %02u:%02u", (p >> 16) & 31, (p >> 21) & 15,
                  ((p >> 25) + 1980 - 2000) % 100, (p >> 11) & 31, (p >> 5) & 63);
    return text;
}

// Lists the single-player maps of the current kind, plus refused ones whatever their kind, then
// selects the remembered map or else the first row.
void rebuild_map_select_list() {
    MapList& m = map_list;
    file_manager.restore_map_list_names();
    m.count = 0;
    int32_t to_select = -1;
    for (int32_t j = 0; j < table_size(); ++j) {
        const int8_t* s = file_manager.map_list_rows[j].setup;
        const bool listed = s[MAP_SETUP_IS_MULTIPLAYER] == 0 &&
                            list_kind_of_scenario_kind(s[MAP_SETUP_SCENARIO_TYPE]) == m.list_kind &&
                            s[MAP_SETUP_MAP_KIND] < kMostLevel;
        if (!listed && !m.refused(j)) continue;
        // The row about to be filled is m.count, so this is taken before the count goes up.
        if (m.remembered_name[0] && strcasecmp(m.remembered_name.data(), m.entry_name(j)) == 0)
            to_select = m.count;
        m.sorted[size_t(m.count)] = m.unsorted[size_t(m.count)] = int16_t(j);
        m.marks[size_t(j)] = s[MAP_SETUP_SCENARIO_OPTION];
        m.dates[size_t(j)] = file_manager.map_list_dates[j];
        ++m.count;
    }
    m.first_row = 0;
    m.selected = -1;
    if (m.count > 0) {
        int32_t row = std::max(to_select, 0);
        // Scrolls just far enough to make the row the last visible one: with ten visible rows, row
        // 12 gives first_row 3 and row 9.
        if (row >= kMapSelectRows) {
            m.first_row = row - (kMapSelectRows - 1);
            row = kMapSelectRows - 1;
        }
        select_map_row(row, 0, false);
    }
    // The remembered name serves one rebuild only.
    m.remembered_name[0] = 0;
}

namespace {

// Which maps the set-up lists, by row, name and byte sum: what the host's map checks are about.
uint64_t setup_list_fingerprint(const MapList& m) {
    // A 64-bit FNV-1a hash, carried on from one field to the next.
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](const void* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i)
            h = (h ^ static_cast<const uint8_t*>(bytes)[i]) * 1099511628211ull;
    };
    // Walks unsorted, so sorting the list does not change the fingerprint and set off new checks.
    for (int32_t k = 0; k < m.count; ++k) {
        const int32_t j = m.unsorted[size_t(k)];
        const char* name = m.entry_name(j);
        mix(&j, sizeof j);
        // The closing zero is mixed in too, so a name cannot run into the bytes after it.
        mix(name, std::strlen(name) + 1);
        mix(&file_manager.map_list_rows[j].byte_sum, sizeof(int32_t));
    }
    return h | 1;  // never 0, the mark of a list not asked about
}

}  // namespace

// Lists multiplayer maps with at least two positions, plus refused ones, and sets each one's
// readiness for the given number of players. The rows come out in table order; resort_map_list
// brings back the chosen sort.
void rebuild_setup_map_list(int32_t occupied) {
    MapList& m = map_list;
    NetSession& n = net_session;
    file_manager.restore_map_list_names();
    m.count = 0;
    for (int32_t j = 0; j < table_size(); ++j) {
        const int8_t* s = file_manager.map_list_rows[j].setup;
        const int32_t positions = s[MAP_SETUP_PLAYER_COUNT];
        const bool refused = m.refused(j);
        if (!refused && (s[MAP_SETUP_IS_MULTIPLAYER] != 1 || positions <= 1)) continue;
        m.start_counts[size_t(j)] = int8_t(positions);
        m.option_marks[size_t(j)] = s[MAP_SETUP_MULTIPLAYER_OPTION];
        m.dates[size_t(j)] = file_manager.map_list_dates[j];
        m.sorted[size_t(m.count)] = m.unsorted[size_t(m.count)] = int16_t(j);
        ++m.count;
    }
    // The host asks the others whether they hold each listed map; a machine that lacks one
    // answers, and the map is marked 0 until the list or the players change.
    const bool ask =
        n.is_host && n.in_network_game() && n.map_checks_due(setup_list_fingerprint(m));
    for (int32_t k = 0; k < m.count; ++k) {
        const int32_t j = m.unsorted[size_t(k)];
        // 1 room for every player, -1 too few (or the map cannot be played).
        const bool playable = m.start_counts[size_t(j)] >= occupied && !m.refused(j);
        // With 5 players a 4-position map gets -1; a 6-position one gets 0 if someone lacks it,
        // otherwise 1.
        n.map_ready[size_t(j)] = !playable ? -1 : n.map_missing[size_t(j)] ? 0 : 1;
        if (ask) issue_chore_with_args(CHORE_CHECK_MAP_FILE, j);
    }
    // A shorter list may end above the old scroll position, so the window is pulled back to the
    // last full page, or to 0.
    if (m.first_row > std::max(m.count - kSetupMapRows, 0))
        m.first_row = std::max(m.count - kSetupMapRows, 0);
    if (m.selected >= 0 && m.first_row + m.selected >= m.count) m.selected = -1;
}

namespace {

constexpr int32_t kSiegeListKind = 2;
constexpr int32_t kStartingTroopsSection = 1059;
constexpr int32_t kDefenderShare = 7;  // tenths of the map's own troops the budget starts from

// A siege scenario's troop budget, when its row is chosen: the map's starting troops are read
// into the scenario, and a working list that holds no troops yet starts from seven tenths of
// them (the scenario keeps no troop points: the budget has none to start with). A section that
// cannot be read, or whose counts no editor could have written, leaves the list as it is.
void take_siege_troop_section(bool path_set) {
    SiegeTroopBudget& b = siege_troop_budget;
    clear_difficulty_troop_rows();
    const bool read =
        path_set && section_file.read_one_section(game_section_list, kStartingTroopsSection) ==
                        SectionError::none;
    // The second side keeps its own working list: the rows are worked out from it, and applying
    // row 1 puts the same values back.
    if (b.second_side) {
        compute_difficulty_troops(1);
        apply_difficulty_troops(1);
        return;
    }
    // A list that already holds troops is kept, so selecting a row again does not wipe it.
    if (!read || std::ranges::any_of(b.working.counts, [](int32_t n) { return n > 0; })) return;
    const auto& troops = scenario.starting_troops;
    if (!std::ranges::all_of(troops, [](int32_t n) { return n >= 0 && n <= kMaxStartingTroops; }))
        return;
    b.working.counts = {};
    // Whole-number division: 10 troops give 7, and 5 give 3.
    for (size_t k = 0; k < troops.size(); ++k)
        b.working.counts[k] = troops[k] * kDefenderShare / 10;
    b.working.points = 0;
    compute_difficulty_troops(1);
    // The seven tenths stand for difficulty 1, and the working list then takes the row of the
    // difficulty in play: 7 troops become 11 at difficulty 0 and 3 at difficulty 3.
    apply_difficulty_troops(std::clamp(players.game_state.difficulty, 0, 3));
}

}  // namespace

// Returns true only for the second click of a double click. A row outside the list changes
// nothing; calls with clicked false leave the double-click memory alone.
bool select_map_row(int32_t row, uint32_t now, bool clicked) {
    MapList& m = map_list;
    if (row < 0 || m.first_row + row >= m.count) return false;
    m.selected = row;
    const int32_t absolute = m.first_row + row;
    bool start = false;
    if (clicked) {
        // Compares absolute rows, so scrolling between two clicks cannot pair different rows. The
        // unsigned difference stays right when the clock wraps.
        start = m.click_row == absolute && now - m.click_time < kDoubleClickMs;
        m.click_row = absolute;
        m.click_time = now;
    }
    // The preview: a header that cannot be read keeps the previous values on screen.
    const std::string name = std::string(m.entry_name(m.selected_entry())) + ".map";
    const bool read = file_manager.set_path(FILE_TYPE_MAPS, name.c_str());
    if (read) section_file.read_header(1);
    if (m.list_kind == kSiegeListKind) take_siege_troop_section(read);
    return start;
}

void on_map_list_sort_button(int32_t column) {
    MapList& m = map_list;
    switch (column) {
        case 0:
            // Plain table order comes first, also after a date sort; pressing again reverses it.
            if (m.date_sort_state == kSelectNameState) {
                std::reverse_copy(m.unsorted.begin(), m.unsorted.begin() + m.count,
                                  m.sorted.begin());
                m.date_sort_state = kSelectReversedState;
            } else {
                std::copy_n(m.unsorted.begin(), m.count, m.sorted.begin());
                m.date_sort_state = kSelectNameState;
            }
            break;
        case 1: {
            // The first press puts the newest on top, the next one the oldest.
            const bool ascending = m.date_sort_state == kDateNewestState;
            sort_rows([&m, ascending](int16_t a, int16_t b) {
                // Compared as unsigned, since late years set the top bit and would otherwise sort
                // as negative.
                const uint32_t da = uint32_t(m.dates[size_t(a)]), db = uint32_t(m.dates[size_t(b)]);
                return ascending ? da < db : da > db;
            });
            m.date_sort_state = ascending ? kDateOldestState : kDateNewestState;
            break;
        }
        case 2: {
            const bool descending = m.sort_state == kSelectMarkUpState;
            sort_rows([&m, descending](int16_t a, int16_t b) {
                const int8_t ka = m.marks[size_t(a)], kb = m.marks[size_t(b)];
                return descending ? ka > kb : ka < kb;
            });
            m.sort_state = descending ? kSelectMarkDownState : kSelectMarkUpState;
            break;
        }
        default:
            return;
    }
    // The selection is a screen row, and another map may now stand there, so its preview is read
    // again.
    if (m.selected >= 0) select_map_row(m.selected, 0, false);
    clear_double_click();
}

// Columns 0 to 2 are button presses and move the stored state on. Negative values repeat an order
// without touching the state: -1 and -3 descending, -2 and -4 ascending, anything lower the
// start-count order.
void sort_map_list(int32_t column) {
    MapList& m = map_list;
    switch (column) {
        case 0:
            sort_by_entry(m.sort_state == kNameUpState);
            m.sort_state = m.sort_state == kNameUpState ? kNameDownState : kNameUpState;
            return;
        case 1:
            return cycle_start_position_sort();
        case 2:
            sort_by_option_mark(m.sort_state == kMarkUpState);
            m.sort_state = m.sort_state == kMarkUpState ? kMarkDownState : kMarkUpState;
            return;
        case -1:
        case -2:
            return sort_by_entry(column == -1);
        case -3:
        case -4:
            return sort_by_option_mark(column == -3);
        default:
            if (column > 2) return;
            // The stored state is the one after the last pass: step back to give the same order.
            if (m.sort_state >= kFirstCountState && m.sort_state <= kLastCountState) {
                // A stored 7 means 6 was shown; a stored 5 means the cycle wrapped after 11.
                const int32_t last =
                    m.sort_state == kFirstCountState ? kLastCountState : m.sort_state - 1;
                sort_by_start_positions(last);
            }
            return;
    }
}

// Maps the stored state to the matching repeat call, so the order returns without flipping as a
// press would.
void resort_map_list() {
    switch (map_list.sort_state) {
        case kNameUpState:
            return sort_map_list(-2);
        case kNameDownState:
            return sort_map_list(-1);
        case kMarkUpState:
            return sort_map_list(-4);
        case kMarkDownState:
            return sort_map_list(-3);
        default:
            return sort_map_list(-5);
    }
}

// Moves one row per call, whatever the size of step, and tells whether it moved. Ten maps with
// eight visible stop at first_row 2.
bool scroll_map_list(int32_t step, int32_t visible) {
    MapList& m = map_list;
    if (step < 0 && m.first_row > 0) {
        --m.first_row;
        return true;
    }
    if (step > 0 && m.first_row < m.count - visible) {
        ++m.first_row;
        return true;
    }
    return false;
}

// Scrolls as little as needed to show the entry. Unlike select_map_row it reads no preview, and an
// entry not listed leaves everything as it was.
bool select_map_entry(int32_t entry, int32_t visible) {
    MapList& m = map_list;
    for (int32_t r = 0; r < m.count; ++r) {
        if (m.sorted[size_t(r)] != entry) continue;
        if (r < m.first_row) m.first_row = r;
        if (r >= m.first_row + visible) m.first_row = r - visible + 1;
        m.selected = r - m.first_row;
        return true;
    }
    return false;
}

// Returns the table index, not the row, ready for select_map_entry; case is ignored.
int32_t find_listed_map(const char* name) {
    const MapList& m = map_list;
    for (int32_t r = 0; r < m.count; ++r)
        if (strcasecmp(name, m.entry_name(m.sorted[size_t(r)])) == 0) return m.sorted[size_t(r)];
    return -1;
}

// ---- Siege troop budget ------------------------------------------------------------------

int32_t troop_list_cost(const std::array<int32_t, kTroopCounts>& counts) {
    int32_t cost = 0;
    for (size_t i = 0; i < counts.size(); ++i)
        cost += counts[i] * troop_point_weights[i];
    return cost;
}

void clear_difficulty_troop_rows() {
    for (TroopBudgetRow& row : siege_troop_budget.rows) {
        row.points = 0;
        std::fill_n(row.counts.begin(), 11, 0);
    }
}

// Fills the four rows from the working list, taken as the troops of the given difficulty. Row 1 is
// worked back first, since the other rows are scaled from it.
void compute_difficulty_troops(int32_t difficulty) {
    if (difficulty < 0 || difficulty > 3) return;
    SiegeTroopBudget& b = siege_troop_budget;
    auto& rows = b.rows;
    // The budget is what row 1 held in points and troops, so it must be read before the loop below
    // overwrites that row.
    const int32_t budget = rows[1].points + troop_list_cost(rows[1].counts);
    for (TroopBudgetRow& row : rows) {
        row.counts = b.working.counts;
        row.points = b.working.points;
    }
    // Undoes the scaling: 10 troops at difficulty 3 are 10 * 100 / 50 = 20 in row 1.
    if (difficulty != 1) {
        for (size_t i = 0; i < size_t(kTroopCounts); ++i)
            rows[1].counts[i] =
                rows[size_t(difficulty)].counts[i] * 100 / difficulty_percent[size_t(difficulty)];
        rows[1].points = std::max(budget - troop_list_cost(rows[1].counts), 0);
    }
    for (int32_t r = 0; r < 4; ++r) {
        // The given row keeps its exact counts. Scaling it back would lose troops: 10 at
        // difficulty 0 give 5 in row 1, and 167 * 5 / 100 is only 8.
        if (r == difficulty || r == 1) continue;
        TroopBudgetRow& row = rows[size_t(r)];
        const int32_t percent = difficulty_percent[size_t(r)];
        for (size_t i = 0; i < size_t(kTroopCounts); ++i)
            row.counts[i] = percent * rows[1].counts[i] / 100;
        // Points are what the scaled budget leaves after the row's troops; rounding or a costly
        // list must not take them below 0.
        row.points = std::max(budget * percent / 100 - troop_list_cost(row.counts), 0);
    }
}

// Needs rows filled by compute_difficulty_troops; the copied row becomes the list the next
// computation starts from.
void apply_difficulty_troops(int32_t difficulty) {
    if (difficulty < 0 || difficulty > 3) return;
    SiegeTroopBudget& b = siege_troop_budget;
    b.working = b.rows[size_t(difficulty)];
}
