#pragma once
// The hall of fame: the results of skirmish and trail games, best score first, up to 250, kept in
// "skmastersZn.dat" in the player's folder. Each record keeps the whole end-of-game statistics so
// that the statistics screen of an old game can be shown again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/end_game_statistics.h"

constexpr int32_t kHallOfFameRecords = 250;
constexpr float kHallOfFameVersion = 3.0f;
constexpr const char* kHallOfFameFileName = "skmastersZn.dat";

struct HallOfFameRecord {
    int32_t kind;  // 0 a plain skirmish; else the trail mission number 1..100
    std::array<char, 1000> map_name;
    int32_t score;
    int32_t player_count;
    std::array<int32_t, 9> teams;
    std::array<int32_t, 9> lords;
    std::array<int32_t, 9> won;
    int32_t side;  // the local player's: 0 European, 1 Arabian
    int32_t day, month, year;
    int32_t minutes;
    int32_t game_ticks;
    EndGameStatistics statistics;
};
static_assert(sizeof(HallOfFameRecord) == 3056);
static_assert(offsetof(HallOfFameRecord, score) == 1004);
static_assert(offsetof(HallOfFameRecord, teams) == 1012);
static_assert(offsetof(HallOfFameRecord, lords) == 1048);
static_assert(offsetof(HallOfFameRecord, won) == 1084);
static_assert(offsetof(HallOfFameRecord, side) == 1120);
static_assert(offsetof(HallOfFameRecord, minutes) == 1136);
static_assert(offsetof(HallOfFameRecord, statistics) == 1144);

enum : int32_t { HOF_FILTER_ALL = 0, HOF_FILTER_TRAIL = 1, HOF_FILTER_SKIRMISH = 2 };
enum : int32_t { HOF_SORT_FILE = 1, HOF_SORT_NAME = 2, HOF_SORT_TIME = 3, HOF_SORT_DATE = 4 };

struct HallOfFame {
    float version;
    int32_t count;
    std::array<HallOfFameRecord, kHallOfFameRecords> records;
    HallOfFameRecord new_record;  // the record being built

    // Where a record of this score goes: after every equal one; -1 when a full list takes nothing.
    int32_t place_for(int32_t score) const;
    // Inserts the record at its place (a full list drops its last); false when it took nothing.
    bool insert(const HallOfFameRecord& record);
    bool remove(int32_t index);
};
extern HallOfFame hall_of_fame;

enum class HallOfFameError { none, too_short, other_version, truncated };
const char* hall_of_fame_error_text(HallOfFameError e);
// Reads a file's bytes into the list. Another version or a file too short for its header gives
// an empty list; a count above 250 reads 250 records; a file cut short keeps its whole records
// and says so (truncated).
HallOfFameError read_hall_of_fame(std::span<const uint8_t> bytes, HallOfFame& list);
std::vector<uint8_t> hall_of_fame_bytes(const HallOfFame& list);

// The list's file at start-up, and after every change (an empty list is written only when a
// delete emptied it, so that the deleted record does not come back).
void load_hall_of_fame();
bool save_hall_of_fame(bool even_empty = false);

// Fills new_record from the game that just ended (the date and play time come from
// stamp_result_date), inserts it and saves the list.
void stamp_result_date(int32_t play_ms, int32_t turn);
void build_hall_of_fame_record(int32_t kind);
void insert_hall_of_fame_record(int32_t kind);
void delete_hall_of_fame_record(int32_t index);

// The order the view lists the records in: the filter hides one kind, then the sort column.
// `trail_title` names a trail mission by its number (the name column sorts trail records by it).
using TrailTitle = const char* (*)(int32_t kind);
int32_t build_hall_of_fame_order(const HallOfFame& list, int32_t filter, int32_t sort_column,
                                 bool ascending, TrailTitle trail_title,
                                 std::array<int32_t, kHallOfFameRecords>& visible);
