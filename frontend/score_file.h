#pragma once
// A map's score file: the ten best mission scores won on it, highest first, in "scores\\" under
// the scenario's name with the extension "sco".
#include <array>
#include <cstdint>
#include <span>
#include <string>

constexpr int32_t kScoreFileVersion = 1;
constexpr int32_t kScoresKept = 10;
constexpr size_t kScoreFileBytes = 4 + 4 * kScoresKept;

using ScoreList = std::array<int32_t, kScoresKept>;

enum class ScoreFileError { none, too_short, other_version };
const char* score_file_error_text(ScoreFileError e);

// Reads the version and the ten scores; bytes after them are not ours and are left unread.
ScoreFileError read_score_file(std::span<const uint8_t> bytes, ScoreList& scores);
std::array<uint8_t, kScoreFileBytes> score_file_bytes(const ScoreList& scores);
// Where the new score goes among the ten (equal scores stay before it); -1 when it ranks below
// all ten and the file is left alone.
int32_t score_place(const ScoreList& scores, int32_t score);

// Inserts one won mission's score into the file at path, creating the file (the score, then
// zeros; a negative score as 0) when it is missing, damaged or of another version. The file is
// replaced through a temporary file; one that cannot be written is skipped.
void insert_map_score(const std::string& path, int32_t score);
// The score file's path for a scenario: its name with the extension replaced by "sco".
std::string score_file_path(const char* scenario_name);
