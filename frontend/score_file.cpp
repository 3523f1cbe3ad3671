/*
 * Keeps a map's ranked best scores in a small binary file: a version word, then the scores as
 * little-endian words. insert_map_score drives the work: it reads and checks the file, finds the
 * new score's place, moves lower scores down and writes the whole file again. A score that earns
 * no place leaves a readable file untouched, and an unusable file counts as an empty list.
 * score_file_path separately builds the path, or returns an empty string when the name is refused.
 */
#include "frontend/score_file.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/files/file_manager.h"
#include "platform/os.h"

namespace {

int32_t read_word(std::span<const uint8_t> b, size_t at) {
    // Bytes are widened to unsigned before shifting, so a high top byte does not overflow a signed
    // int.
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24);
}

void write_word(std::span<uint8_t> b, size_t at, int32_t v) {
    for (size_t k = 0; k < 4; ++k)
        b[at + k] = uint8_t(uint32_t(v) >> (8 * k));
}

std::vector<uint8_t> read_head(const std::string& path) {
    std::vector<uint8_t> bytes(kScoreFileBytes);
    std::FILE* f = std::fopen(platform::resolve_path(path).c_str(), "rb");
    if (!f) return {};
    // Shrinks to the bytes actually read. A missing file and an empty one therefore both give an
    // empty vector.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes;
}

}  // namespace

const char* score_file_error_text(ScoreFileError e) {
    switch (e) {
        case ScoreFileError::none:
            return "no error";
        case ScoreFileError::too_short:
            return "the file is shorter than its ten scores";
        case ScoreFileError::other_version:
            return "the file is of another version";
    }
    return "unknown error";
}

ScoreFileError read_score_file(std::span<const uint8_t> bytes, ScoreList& scores) {
    if (bytes.size() < 4) return ScoreFileError::too_short;
    // Tested before the full length, so a short file with a different version word is reported as
    // another version.
    if (read_word(bytes, 0) != kScoreFileVersion) return ScoreFileError::other_version;
    if (bytes.size() < kScoreFileBytes) return ScoreFileError::too_short;
    for (size_t i = 0; i < scores.size(); ++i)
        scores[i] = read_word(bytes, 4 + 4 * i);
    return ScoreFileError::none;
}

std::array<uint8_t, kScoreFileBytes> score_file_bytes(const ScoreList& scores) {
    std::array<uint8_t, kScoreFileBytes> b{};
    write_word(b, 0, kScoreFileVersion);
    for (size_t i = 0; i < scores.size(); ++i)
        write_word(b, 4 + 4 * i, scores[i]);
    return b;
}

int32_t score_place(const ScoreList& scores, int32_t score) {
    for (size_t i = 0; i < scores.size(); ++i)
        if (scores[i] < score) return int32_t(i);
    return -1;
}

void insert_map_score(const std::string& path, int32_t score) {
    ScoreList scores{};
    const std::vector<uint8_t> head = read_head(path);
    const ScoreFileError e =
        head.empty() ? ScoreFileError::too_short : read_score_file(head, scores);
    if (e == ScoreFileError::none) {
        const int32_t place = score_place(scores, score);
        if (place < 0) return;
        // Runs from the bottom up so no score is overwritten before it is copied; the tenth drops
        // out.
        for (int32_t i = kScoresKept - 1; i > place; --i)
            scores[size_t(i)] = scores[size_t(i - 1)];
        scores[size_t(place)] = score;
    } else {
        // A file that is there but unreadable is said so before it is replaced.
        if (!head.empty())
            std::fprintf(stderr, "%s: %s; a new score file replaces it\n", path.c_str(),
                         score_file_error_text(e));
        scores = {};
        scores[0] = score < 0 ? 0 : score;
    }
    const auto bytes = score_file_bytes(scores);
    const std::span<const uint8_t> part(bytes);
    platform::write_file_replacing(path, std::span(&part, 1));
}

std::string score_file_path(const char* scenario_name) {
    std::string_view name = scenario_name ? scenario_name : "";
    // Both kinds of slash end the folder part: "maps\\a.b.map" becomes "a.b.map", then "a.b.sco".
    if (const size_t slash = name.find_last_of("\\/"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::string file(name.substr(0, name.find_last_of('.')));
    file += ".sco";
    if (!FileManager::name_stays_in_folder(file.c_str())) return {};
    if (!file_manager.set_path(FILE_TYPE_SCORES, file.c_str())) return {};
    return file_manager.current_path();
}
