/*
 * Runs insert_map_score on real files in a temporary folder and checks the ten-place list left on
 * disk. A test may first lay down prepared bytes with write_bytes; after the insertion, scores_in
 * loads the file through file_bytes and decodes it with read_score_file, so a result counts only
 * if it can be read back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/hall_of_fame.h"
#include "frontend/score_file.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the next call opens the file; opening also truncates what an earlier case left.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

ScoreList scores_in(const std::string& path) {
    ScoreList s{};
    EXPECT_EQ(read_score_file(file_bytes(path), s), ScoreFileError::none) << path;
    return s;
}

class ScoreFiles : public ::testing::Test {
protected:
    TempFolder folder_{"scores"};
    // Built from folder_, so it must stay declared after it.
    std::string path_ = folder_ / "Riverlands.sco";
    const ScoreList full_ = {900, 800, 700, 600, 500, 400, 300, 200, 100, 50};
};

TEST_F(ScoreFiles, TheFirstWinCreatesTheFileWithNineZeros) {
    insert_map_score(path_, 1234);
    EXPECT_EQ(scores_in(path_), (ScoreList{1234, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(file_bytes(path_).size(), kScoreFileBytes);
}

TEST_F(ScoreFiles, AScoreEnteringAFullFileTakesItsPlaceAfterEqualOnes) {
    struct Case {
        const char* what;
        int32_t score;
        ScoreList expected;
    };
    const Case cases[] = {
        {"equal to the tenth: not inserted", 50, full_},
        {"higher than the tenth replaces it",
         51,
         {900, 800, 700, 600, 500, 400, 300, 200, 100, 51}},
        {"equal to the third goes after it",
         700,
         {900, 800, 700, 700, 600, 500, 400, 300, 200, 100}},
        {"a new best goes first", 1000, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}},
        {"a negative score never enters", -5, full_},
    };
    for (const Case& c : cases) {
        // Each case starts from the full list again. For 700, the new score lands fourth, 600 to
        // 100 move down one place and 50 drops out.
        const auto bytes = score_file_bytes(full_);
        write_bytes(path_, {bytes.begin(), bytes.end()});
        insert_map_score(path_, c.score);
        EXPECT_EQ(scores_in(path_), c.expected) << c.what;
    }
}

TEST_F(ScoreFiles, AZeroPlaceRanksAboveANegativeScore) {
    insert_map_score(path_, 300);
    // Unfilled places compare as real zeros, so -20 ranks eleventh and is dropped.
    insert_map_score(path_, -20);
    EXPECT_EQ(scores_in(path_), (ScoreList{300, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ScoreFiles, AnUnreadableFileIsReplacedByOneHoldingTheNewScore) {
    auto other_version = score_file_bytes(full_);
    other_version[0] = 2;
    const std::vector<std::vector<uint8_t>> damaged = {
        {other_version.begin(), other_version.end()},
        {1, 0, 0, 0, 0x10, 0x27},  // version 1, cut inside its scores
        {},
    };
    for (const auto& bytes : damaged) {
        write_bytes(path_, bytes);
        // -7 ranks below ten zeros, so the list stays all zero, yet the file must have been
        // rewritten for scores_in to read it.
        insert_map_score(path_, -7);
        EXPECT_EQ(scores_in(path_), ScoreList{}) << bytes.size() << " bytes";
    }
}

TEST_F(ScoreFiles, AFileThatCannotBeWrittenIsSkipped) {
    insert_map_score(folder_ / "no-such-folder/Riverlands.sco", 10);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "no-such-folder"));
}

}  // namespace
