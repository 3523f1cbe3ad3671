#pragma once
// The scores of a finished set-up game: each player's skirmish score, the sixteen rankings of the
// statistics screen and the stars they earn.
#include <array>
#include <cstdint>
#include <span>

#include "net/end_game_statistics.h"

constexpr int32_t kStatisticsPages = 16;
constexpr int32_t kMaxStars = 5;

// What the player destroyed and earned, raised by the lords he killed and lowered by the months
// the game took (200 months halve it).
int32_t skirmish_score(const EndGameStatistics& s, int32_t slot);

// The score of a won scenario mission for the local player: the months left before the deadline,
// the difficulty, and what the player holds beyond the last win event's goals.
struct Scenario;
struct PlayerRecord;
int32_t mission_score(const Scenario& scenario, const PlayerRecord& player, int32_t game_year,
                      int32_t game_month, int32_t difficulty);
// What a won battle adds for the army kept: 100 points for each percent of the troop points
// still standing (`left`) against those lost in the game; nothing for a player who had none.
int32_t army_bonus(int32_t left, int32_t lost);
// The troop points of the player's fighters in the table and not dying.
int32_t army_points_left(int32_t player);

// The figure page `page` ranks a slot by.
int32_t statistics_page_value(const EndGameStatistics& s, int32_t page, int32_t slot);
// The present slots in the order of a page: its figure descending (ascending for the two pages
// of losses); on page 0, equal scores by whose lord held out longer, then by the won word.
using SlotOrder = std::array<int32_t, kStatisticsSlots - 1>;
int32_t rank_slots(const EndGameStatistics& s, std::span<const int32_t, kStatisticsSlots> won,
                   int32_t page, SlotOrder& order);
// Stars per slot from the points the page leaders earn; at most 4 unless slot 1 took part.
std::array<int32_t, kStatisticsSlots> statistics_stars(
    const EndGameStatistics& s, std::span<const int32_t, kStatisticsSlots> won);
