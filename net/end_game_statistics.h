#pragma once
// The end-of-game statistics of a set-up game (skirmish, trail or network): per slot what the
// player did, laid out as the hall-of-fame records copy it byte for byte. Slot 0 is unused in
// every per-slot array.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr int32_t kStatisticsSlots = 9;
constexpr int32_t kStatisticsNameBytes = 90;

struct EndGameStatistics {
    using Words = std::array<int32_t, kStatisticsSlots>;
    std::array<std::array<char, kStatisticsNameBytes>, kStatisticsSlots> names;
    std::array<uint8_t, kStatisticsSlots> present;
    uint8_t reserved_819;
    Words gold_earned;
    std::array<int16_t, kStatisticsSlots> peak_population;
    std::array<int8_t, kStatisticsSlots> best_fear_factor;
    uint8_t reserved_883;
    Words lord_alive_turn;
    // Row: the killer's slot (0: killed by no player); column: the slot of the victim's owner.
    std::array<Words, kStatisticsSlots> kills;
    Words enemy_structures_destroyed;
    Words food_produced;
    Words iron_mined;
    Words stone_quarried;
    Words wood_cut;
    Words pitch_gathered;
    std::array<int8_t, kStatisticsSlots> worst_fear_factor;
    std::array<int8_t, kStatisticsSlots> lords_killed;
    std::array<uint8_t, 2> reserved_1478;
    Words weapons_made;
    Words own_structures_lost;
    Words kill_score;
    Words structure_points;
    Words troops_recruited;
    Words goods_received;
    Words goods_given;
    Words reserved_1732;
    Words lord_death_date;  // year x 12 + month; 0 while the lord lives
    int32_t start_year;
    int32_t start_month;
    int32_t end_year;
    int32_t end_month;
    std::array<uint8_t, 92> reserved_1820;

    // Units of other slots that slot p killed, and p's own units that others (or nobody) killed.
    int32_t enemy_units_killed(int32_t p) const;
    int32_t own_units_lost(int32_t p) const;
};
static_assert(sizeof(EndGameStatistics) == 1912);
static_assert(offsetof(EndGameStatistics, present) == 810);
static_assert(offsetof(EndGameStatistics, gold_earned) == 820);
static_assert(offsetof(EndGameStatistics, peak_population) == 856);
static_assert(offsetof(EndGameStatistics, best_fear_factor) == 874);
static_assert(offsetof(EndGameStatistics, lord_alive_turn) == 884);
static_assert(offsetof(EndGameStatistics, kills) == 920);
static_assert(offsetof(EndGameStatistics, enemy_structures_destroyed) == 1244);
static_assert(offsetof(EndGameStatistics, food_produced) == 1280);
static_assert(offsetof(EndGameStatistics, iron_mined) == 1316);
static_assert(offsetof(EndGameStatistics, stone_quarried) == 1352);
static_assert(offsetof(EndGameStatistics, wood_cut) == 1388);
static_assert(offsetof(EndGameStatistics, pitch_gathered) == 1424);
static_assert(offsetof(EndGameStatistics, worst_fear_factor) == 1460);
static_assert(offsetof(EndGameStatistics, lords_killed) == 1469);
static_assert(offsetof(EndGameStatistics, weapons_made) == 1480);
static_assert(offsetof(EndGameStatistics, own_structures_lost) == 1516);
static_assert(offsetof(EndGameStatistics, kill_score) == 1552);
static_assert(offsetof(EndGameStatistics, structure_points) == 1588);
static_assert(offsetof(EndGameStatistics, troops_recruited) == 1624);
static_assert(offsetof(EndGameStatistics, goods_received) == 1660);
static_assert(offsetof(EndGameStatistics, goods_given) == 1696);
static_assert(offsetof(EndGameStatistics, lord_death_date) == 1768);
static_assert(offsetof(EndGameStatistics, start_year) == 1804);
static_assert(offsetof(EndGameStatistics, end_month) == 1816);

// The block is kept for the whole run, saved with every game (section 1125) and filled during
// set-up games. Most figures are the session's running tallies (the kills, structures, fear
// levels, lords and gifts the game routines raise in NetSession), which the block takes when the
// game ends or is saved and gives back when a game is loaded; the gold, the peak population
// and the troops recruited are raised on the block itself.
extern EndGameStatistics end_game_statistics;

// A new set-up game: which slots play and under which names, and the date it starts at. Every
// figure starts from nothing, the session's tallies too.
void reset_end_game_statistics(std::span<const uint8_t, kStatisticsSlots> present,
                               int32_t start_year, int32_t start_month);
// A unit of goods a worker of the player stored: wood, stone, pitch and iron count as cut,
// quarried, gathered and mined, bread, cheese, meat and apples as food produced, weapons and
// armour as made; the goods that feed another workshop (wheat, hops, flour) and ale count nothing.
void count_delivered_goods(int32_t player, int32_t goods_kind);
// The session's tallies the block shows, cleared.
void clear_statistics_tallies();
// The block as it would stand if the game ended now, at that date; the block itself unchanged.
EndGameStatistics end_game_statistics_now(int32_t year, int32_t month);
// Takes the session's running tallies and the date reached into the block: when the game ends,
// and before it is saved.
void collect_end_game_statistics(int32_t end_year, int32_t end_month);
// A loaded game's block gives the session its tallies back (the gifts' worth excepted: it has
// sections of its own).
void restore_statistics_tallies();

// Raised by the game routines, for player slots 1..8 (others are ignored): gold from taxes and
// sales, a troop recruited or hired, the population counted this tick.
void count_gold_earned(int32_t player, int32_t amount);
void count_troop_recruited(int32_t player);
void note_population(int32_t player, int32_t population);

struct LoadRefusal;
// A saved block as the game writes it: names ended within their field, the presence marks 0
// or 1, the fear levels and months in their ranges. False, with the refusal, otherwise.
bool check_statistics_block(std::span<const uint8_t> bytes, int32_t section, LoadRefusal& refusal);
