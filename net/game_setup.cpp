#include "net/game_setup.h"

#include <algorithm>

#include "net/net_session.h"

GameSetup game_setup;
GameSetupSnapshot game_setup_snapshot;

void reset_game_setup_options() {
    GameSetup& g = game_setup;
    g.option_switches.fill(1);
    g.slider_option = 0;
    g.percent_option = 100;
    g.handicap = 3;
    g.after_handicap.fill(-1);
    g.option_four = 4;
    g.option_one_a = g.option_one_b = 1;
    g.three_way_choice = 0;
    g.on_off_one = 1;
    g.map_list_sort_column = 6;
    g.on_off_options.fill(0);
    g.on_off_one_b = 1;
    g.last_on_off = 0;
    g.game_rule_option = 0;
}

void GameSetupSnapshot::capture() {
    const NetSession& n = net_session;
    const GameSetup& g = game_setup;
    *this = {};
    autosave_minutes = n.autosave_minutes;
    game_rule_option = g.game_rule_option;
    map_name = g.map_name;
    map_name.back() = 0;
    team_order = n.team_order;
    slot_teams = n.slot_teams;
    position_owner = n.position_owner;
    local_slot = n.local_slot;
    handicap = g.handicap;
    option_one = g.option_one_a;
    option_four = g.option_four;
    computer_slots = n.computer_slots;
    computer_name_index = n.computer_name_index;
    slot_side = n.slot_side;
    local_side = n.local_side;
    percent_option = g.percent_option;
    map_list_sort_column = g.map_list_sort_column;
    map_list_first_row = g.map_list_first_row;
    map_list_chosen_row = g.map_list_chosen_row;
}

namespace {

constexpr int32_t kLordCount = 16;
constexpr int32_t kLordNames = 8;
constexpr int32_t kMaxMapListRows = 1 << 20;

// A value read from a map or saved game that names nothing in its table becomes "none".
int32_t in_range_or(int32_t v, int32_t low, int32_t high, int32_t none) {
    return v >= low && v <= high ? v : none;
}

}  // namespace

void GameSetupSnapshot::restore() {
    NetSession& n = net_session;
    GameSetup& g = game_setup;
    n.autosave_minutes = autosave_minutes;
    g.game_rule_option = game_rule_option;
    g.map_name = map_name;
    // A snapshot read from a file ends its name inside the field whatever the file held.
    g.map_name.back() = 0;
    n.team_order = team_order;
    n.local_slot = std::clamp(local_slot, 0, 8);
    g.handicap = handicap;
    g.option_one_a = option_one;
    g.option_four = option_four;
    for (size_t i = 0; i < 9; ++i) {
        n.computer_slots[i] = in_range_or(computer_slots[i], 0, kLordCount, 0);
        n.computer_name_index[i] = in_range_or(computer_name_index[i], 0, kLordNames - 1, -1);
        n.slot_side[i] = in_range_or(slot_side[i], 0, 1, 0);
        n.slot_teams[i] = uint8_t(in_range_or(slot_teams[i], 0, 8, 0));
    }
    for (size_t i = 0; i < 8; ++i)
        n.position_owner[i] = int8_t(in_range_or(position_owner[i], 0, 7, kPositionFree));
    n.local_side = in_range_or(local_side, 0, 1, 0);
    g.percent_option = percent_option;
    g.map_list_sort_column = map_list_sort_column;
    // The map list is checked against its own length when it is shown; rows that could not
    // belong to any list choose nothing.
    const bool rows_valid = map_list_first_row >= 0 && map_list_first_row < kMaxMapListRows &&
                            map_list_chosen_row >= 0 && map_list_chosen_row < kMaxMapListRows;
    g.map_list_first_row = rows_valid ? map_list_first_row : 0;
    g.map_list_chosen_row = rows_valid ? map_list_chosen_row : 0;
    g.map_index = rows_valid ? map_list_first_row + map_list_chosen_row : -1;
    // A player who has gone leaves a gap in the teams: they are renumbered, and a host sends
    // the table again.
    n.normalize_teams();
}
