/*
 * Holds the shared players object and sets up, clears and queries its records, game-state area,
 * control groups and teams. For a new game, reset_for_new_game fills the per-player defaults
 * first, then the counters, key structures, set-up tables and control groups; prepare_map_start
 * readies signposts, market and crowding for a map. Control groups are compact lists ending at the
 * first (-1, -1), and the methods that measure, extend or shorten them rely on that. The team
 * queries compare numbers in team_of_player, so init_teams, or the set-up in network games, must
 * have written those beforehand.
 */
#include "rules/players.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "ai/ai_lords.h"
#include "chimps/chimp_table.h"
#include "chimps/sector_map.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "platform/os.h"
#include "rules/game_session.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"

Players players;

void Players::construct() {
    // A plain byte fill: a value-initialised temporary of this size would sit on the stack.
    static_assert(std::is_trivially_copyable_v<Players>);
    // Zero is not an empty control group: row 0 differs from the end mark -1, so
    // control_group_length would read 10,000 entries. The groups need clear_control_groups before
    // use.
    platform::zero_memory(this, sizeof *this);
}

void Players::clear_control_group(int32_t group) {
    control_groups[size_t(group)].entries.fill({-1, -1});
}

void Players::clear_control_groups() {
    for (int32_t g = 0; g < kControlGroupCount; ++g)
        clear_control_group(g);
}

namespace {

constexpr int32_t kFirstPlayer = 1;
constexpr int32_t kLastPlayer = 8;

// Start gold of network and skirmish games: [gold choice row][handicap 1..5] = {human, computer}.
struct StartGold {
    int32_t human;
    int32_t computer;
};
constexpr std::array<std::array<StartGold, 5>, 2> kNetworkStartGold = {{
    {{{8000, 2000}, {4000, 2000}, {2000, 2000}, {2000, 4000}, {2000, 8000}}},
    {{{40000, 3000}, {20000, 7000}, {10000, 10000}, {7000, 20000}, {3000, 40000}}},
}};
constexpr int32_t kThirdTrail = 2;  // trails are numbered 0..2

bool slot_has_human(int32_t slot) {
    return net_session.slot_player_ids[size_t(slot)] != kNoPlayerId;
}

// The set-up values travel between machines: out-of-range choices take the middle row and column
// rather than index past the table.
int32_t network_start_gold(int32_t player) {
    // Choice 3 takes the rich row and every other choice the first. With choice 3 and handicap 2 a
    // human gets 20000 and a computer lord 7000, or 60000 and 21000 on the third trail.
    const int32_t choice = net_session.start_resources;
    const size_t row = choice == 3 ? 1 : 0;
    const int32_t handicap = game_setup.handicap;
    const size_t column = size_t(handicap >= 1 && handicap <= 5 ? handicap - 1 : 2);
    const StartGold gold = kNetworkStartGold[row][column];
    int32_t value = slot_has_human(player) ? gold.human : gold.computer;
    if (playing_third_trail_mission()) value *= 3;
    return value;
}

}  // namespace

bool playing_third_trail_mission() {
    return game_session.game_mode == GAME_MODE_SETUP_GAME && game_setup.trail_game &&
           game_session.trail_selected == kThirdTrail;
}

// Wipes the records and the game state but leaves the control groups alone, since zeros there
// would not mean empty.
void Players::clear_records() {
    std::memset(static_cast<void*>(&records), 0, sizeof records);
    std::memset(static_cast<void*>(&game_state), 0, sizeof game_state);
}

// Empties the stock of players 1 to 8 and switches two set-up options off; goods still waiting in
// pending_goods stay.
void Players::clear_goods() {
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p)
        records[size_t(p)].goods.fill(0);
    game_state.wall_sparing_option = 0;
    game_state.setup_option_840 = 0;
}

// The order within the loop matters: plain defaults come first, then the scenario's start settings
// override them, then a network game replaces the pending gold.
void Players::init_player_defaults() {
    GameStateArea& gs = game_state;
    // The slot indexes records below, so it is held within 0..8; row 0 exists but is no player.
    const int32_t local = std::clamp(net_session.local_slot, 0, kLastPlayer);
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        PlayerRecord& r = records[size_t(p)];
        r.last_food = r.food_variety = r.worst_factor = r.cleared_8560 = 0;
        r.food_months_shown = r.food_months_shown_before = 0;
        r.vclock = 2000;
        // start_popularity is in tenths of a percent and popular in hundredths, so 500 becomes
        // 5000, which is 50%.
        r.popular = r.previous_popular = gs.start_popularity * 10;
        r.last_remark_popular = int16_t(r.popular);
        r.tax_level = 3;
        r.food_rations = 2;
        r.rations_shown = r.rations_shown2 = records[size_t(local)].food_rations;
        r.loot_notice = {0, 1, 60};
        r.families_allowed = 1;
        r.intake_pause = 0;
        r.game_result = 0;
        r.religion_percent_previous = 0;
        r.religion_points = 0;
        r.timed_effects.fill(0);
        r.timed_effect_values.fill(0);
        r.plague_relief = 0;
        r.lord_word_14752 = r.last_defence_attacker = 0;
        // Start goods are not put in stock here; they wait to be taken into the stores.
        r.pending_goods = gs.start_goods;
        r.type_switches.fill(0);
        r.units_lost = r.siege_debug_word = r.loss_value = 0;
        r.popularity_falling = r.peasants_leaving = 0;
        // The fourth setting is the apply flag. Its gold goes straight into the stock, unlike the
        // start goods.
        if (gs.start_settings[3] != 0) {
            r.tax_level = gs.start_settings[1];
            r.food_rations = r.rations_shown = r.rations_shown2 = gs.start_settings[0];
            r.goods[GOODS_GOLD] = gs.start_settings[2];
        }
        // Must follow the copy of start_goods, which would otherwise overwrite this gold.
        if (net_session.net_mode != NET_MODE_SINGLE) {
            r.pending_goods[GOODS_GOLD] = network_start_gold(p);
        }
        // Records the gold in stock, so pending start gold is not counted in either month.
        r.gold_month_end = r.gold_month_before = int16_t(r.goods[GOODS_GOLD]);
        r.invasion_countdown = -1000;
        r.food_off.fill(0);
        // The attack counters start afresh, though a game start passes here more than once.
        r.ai_attack_number = 0;
        ai_lords.count_attack(p);
        ai_lords.roll_attack_bonus(p);
        r.ai_plead_cooldown = 48;
        r.power_points = r.pending_gold = 0;
    }
    // With the count at 0 the old population history is out of use, though its entries are not
    // wiped.
    gs.history_months = 0;
}

void Players::reset_game_counters() {
    GameStateArea& gs = game_state;
    gs.update_count = 0;
    gs.growth_counter = 0;
    gs.network_word_3444 = 0;
    gs.growth_rate = 5;
    gs.local_has_keep_and_granary = 0;
    gs.scenario_tribe_word = 0;
    gs.keep_clearing_countdown = 0;
    gs.scenario_lord_word = 0;
    gs.keep_clearing_radius = 30;
}

void Players::reset_for_new_game() {
    structure_table.row_limit = kStructureRows;
    update_step = 0;
    seed_signpost_searches();
    clear_ai_state_of_humans();
    init_player_defaults();
    reset_game_counters();
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        // Checks every slot against the structures now standing, so none keeps naming one that is
        // gone.
        for (int32_t c = 0; c < kKeyStructureSlots; ++c)
            validate_key_structure(p, c);
    }
    scenario.reset_availability();
    game_session.calendar_stopped = 0;
    game_session.calendar_word = 0;
    // Of the set-up's four per-slot tables the first two start at 0 and the last two at -1.
    std::fill_n(game_state.setup_slot_tables.begin(), 20, 0);
    std::fill_n(game_state.setup_slot_tables.begin() + 20, 20, -1);
    game_state.unit_loss_counters.fill(0);
    game_state.unit_kill_counters.fill(0);
    game_state.per_player_tables.fill(0);
    clear_control_groups();
}

// Everyone fights alone, but in a campaign map's own games the computer's players 2 to 5 stand
// together against the player; the set-up and the network write their teams themselves.
namespace {
// One above the highest player number, so it never equals the team number a lone player starts
// with.
constexpr int32_t kAlliedComputerTeam = 9;
}  // namespace

void Players::init_teams() {
    for (int32_t p = 0; p < kPlayerRows; ++p)
        game_state.team_of_player[size_t(p)] = p;
    const int32_t mode = game_session.game_mode;
    // In these two modes each player keeps his own number as his team.
    if (mode == GAME_MODE_SETUP_GAME || mode == GAME_MODE_MAP_EDITOR) return;
    for (int32_t p = 2; p <= 5; ++p)
        game_state.team_of_player[size_t(p)] = kAlliedComputerTeam;
}

int32_t Players::team_ally_of(int32_t player) const {
    for (int32_t p = 0; p < kPlayerRows; ++p) {
        if (p != player && net_session.is_computer_slot(p) && same_team(p, player)) return p;
    }
    return 0;
}

// An invalid row counts as ownerless and gives 0xFF. If players 2 to 5 are allied, a chimp of
// player 2 clears bits 1 to 4 and gives 0xE1; the owner's own bit is cleared too.
uint32_t Players::chimp_team_mask(int32_t row) const {
    const int32_t owner = ChimpTable::valid_row(row) ? chimp_table[row].player : 0;
    if (owner == 0) return 0xFF;
    uint32_t mask = 0xFF;
    for (int32_t p = 1; p < kPlayerRows; ++p) {
        if (same_team(p, owner)) mask &= ~(1u << (p - 1));
    }
    return mask;
}

// Players are compared with the first survivor alone, so teams is not a true count: one player
// against two allies gives 3. That is enough to tell one team from several.
bool Players::single_team_left() const {
    int32_t first = 0;
    int32_t teams = 0;
    for (int32_t p = 1; p < kPlayerRows; ++p) {
        const bool held = net_session.slot_player_ids[size_t(p)] != kNoPlayerId ||
                          net_session.computer_slots[size_t(p)] != 0;
        if (!held || records[size_t(p)].lord_killed != 0) continue;
        if (first == 0) {
            first = p;
            teams = 1;
        } else if (!same_team(p, first)) {
            ++teams;
        }
    }
    return teams <= 1;
}

void Players::prepare_map_start() {
    // Other modes get their teams from the set-up and the network, which init_teams would
    // overwrite.
    if (net_session.net_mode == NET_MODE_SINGLE) init_teams();
    structure_table.row_limit = kStructureRows;
    update_step = 0;
    structure_table.register_signposts();
    rebuild_signposts();
    seed_signpost_searches();
    game_state.tile_list_repair_counter = 0;
    if (game_session.game_mode != GAME_MODE_SETUP_GAME) reset_market();
    scenario.reset_availability();
    compute_crowding();
    sector_map.refresh_all();
}

// A full group has no end mark, so the size bound stops the scan. Any gap in the list would hide
// the entries behind it.
int32_t Players::control_group_length(int32_t group) const {
    const auto& entries = control_groups[size_t(group)].entries;
    int32_t n = 0;
    while (n < kControlGroupSize && entries[size_t(n)].row != -1)
        ++n;
    return n;
}

// The row should not already be in this group, as only the other nine are searched. A full group
// takes no further entry.
void Players::add_to_control_group(int32_t group, int32_t row, int32_t serial) {
    for (int32_t g = 0; g < kControlGroupCount; ++g) {
        if (g != group) remove_from_control_group(g, row);
    }
    const int32_t n = control_group_length(group);
    if (n < kControlGroupSize) control_groups[size_t(group)].entries[size_t(n)] = {row, serial};
}

// Matches by row and ignores the serial. Removing 7 from rows 5, 7, 9 moves 9 to index 1 and puts
// the end mark at index 2.
void Players::remove_from_control_group(int32_t group, int32_t row) {
    auto& entries = control_groups[size_t(group)].entries;
    const int32_t n = control_group_length(group);
    for (int32_t i = 0; i < n; ++i) {
        if (entries[size_t(i)].row != row) continue;
        // Shift the rest down so the list stays compact and still ends at its first (-1, -1).
        std::copy(entries.begin() + i + 1, entries.begin() + n, entries.begin() + i);
        entries[size_t(n - 1)] = {-1, -1};
        return;
    }
}

// Walks the tribe's members until row 0 marks the end; lords and dead or dying chimps are passed
// over. The serial is stored so that a reused row can be told from the chimp assigned.
void Players::assign_control_group(int32_t group, int32_t tribe) {
    if (group < 0 || group >= kControlGroupCount) return;
    for (int32_t n = 0;; ++n) {
        const int32_t row = tribe_table.tribe_member_at(tribe, n);
        if (row == 0) return;
        if (chimp_table.status(row) != CHIMP_STATUS_ALIVE || chimp_table.dying(row) != 0 ||
            chimp_table.type(row) == CHIMP_LORD) {
            continue;
        }
        add_to_control_group(group, row, chimp_table.serial(row));
    }
}

void Players::clear_owned_structure_lists() {
    // Only the counts are reset, so rows beyond a player's count are stale and must not be read.
    owned_structure_counts.fill(0);
}

void Players::update_troop_limit() {
    constexpr int32_t kUnlimited = 10000;
    if (net_session.net_mode == NET_MODE_SINGLE) {
        game_state.troop_limit = kUnlimited;
        return;
    }
    int32_t n = 0;
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        if ((slot_has_human(p) || net_session.is_computer_slot(p)) &&
            records[size_t(p)].lord_killed == 0)
            ++n;
    }
    // Shares one pool among the players still in the game: two get 4910 each, eight get 1197. The
    // zero case also avoids dividing by zero.
    game_state.troop_limit = n == 0 ? kUnlimited : 9900 / n - 40;
}

int32_t Players::enemy_list_count(int32_t player) const {
    // A stored count of 3000 reads as 2500 and a negative one as 0.
    return std::clamp(records[size_t(player)].enemy_count, 0, kEnemyListSize);
}

int32_t Players::history_month_count() const {
    return std::clamp(game_state.history_months, 0, kHistoryMonths);
}

// Uses the same row and column rules as network_start_gold, without the tripling. Change both
// together, or the gold shown will differ from the gold given.
int32_t setup_start_gold(int32_t level, int32_t handicap, bool human) {
    const StartGold gold =
        kNetworkStartGold[level == 3 ? 1 : 0]
                         [size_t(handicap >= 1 && handicap <= 5 ? handicap - 1 : 2)];
    return human ? gold.human : gold.computer;
}
