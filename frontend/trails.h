#pragma once
// The skirmish trails: fixed sequences of skirmish missions against computer lords, played one
// after another on a trail map. Trails 0 and 1 (50 and 30 missions) are built in; trail 2 (20)
// is read at start-up from the trail list "zenlithtrail.csv". Each mission fills the skirmish
// set-up and starts like a set-up game; the player's progress lives in the screen manager's
// trail blocks and the settings file.
#include <array>
#include <cstdint>
#include <span>
#include <string>

inline constexpr int32_t kTrailCount = 3;
inline constexpr std::array<int32_t, kTrailCount> kTrailLengths = {50, 30, 20};
inline constexpr int32_t kTrailListRows = 20;
inline constexpr int32_t kTrailListFields = 36;
inline constexpr int32_t kTrailListReadBytes = 9999;
inline constexpr int32_t kTrailFieldChars = 999;
inline constexpr int32_t kSkippedMission = -1200;
inline constexpr const char* kTrailListFile = "zenlithtrail.csv";

struct TrailMission {
    const char* map_name;  // without ".map"
    int32_t handicap;
    int32_t start_resources;
    int32_t player_count;              // player 1 is the human, 2.. the computer lords
    std::array<int32_t, 8> lords;      // LordNumber by player; 0 for the human and the unused
    std::array<int32_t, 8> positions;  // start position 1..8 by player; 0 none
    std::array<int32_t, 8> teams;      // 0 none
    std::array<int32_t, 8> layouts;    // castle layout 0..7 by player slot
};

extern const std::array<TrailMission, 50> trail0_missions;
extern const std::array<TrailMission, 30> trail1_missions;
// The missions of a trail 0..2; empty for another number.
std::span<const TrailMission> trail_missions(int32_t trail);

// The trail list read into trail 2's rows; rows that are missing or refused keep their
// built-in values. Every refusal is a line on stderr naming the row and the reason.
void load_trail_table();
// The reading itself, from the file's bytes (the first 9,999 are read); how many rows it took.
int32_t read_trail_list(std::span<const uint8_t> data);
// Puts trail 2 back to its built-in rows (the first 20 of trail 1, without map names).
void reset_trail_table();

// The reader's pieces, readable by tests: the next field from `at` (moved past it), a number's
// leading digits, and a lord's name.
std::string next_trail_field(std::span<const uint8_t> data, size_t& at);
int32_t trail_field_number(const std::string& field);
int32_t trail_lord_number(const std::string& field);
// Why a row read from the list cannot be played; empty when it can.
std::string trail_row_refusal(const TrailMission& row);
