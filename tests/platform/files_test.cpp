// Whole-file writes through a temporary: the old file stays until the new one is complete, with
// or without waiting for the disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/os.h"

namespace files_test {

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool write(const fs::path& path, const std::vector<std::string>& parts) {
    std::vector<std::span<const uint8_t>> spans;
    for (const std::string& p : parts)
        spans.emplace_back(reinterpret_cast<const uint8_t*>(p.data()), p.size());
    return platform::write_file_replacing(path.string(), spans);
}

class WriteFileReplacingTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("ombrevia-files-test-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        platform::set_writes_wait_for_disk(GetParam());
    }
    void TearDown() override {
        platform::set_writes_wait_for_disk(true);
        fs::remove_all(folder_);
    }
    fs::path folder_;
};

TEST_P(WriteFileReplacingTest, ReplacesTheFileWholeAndLeavesNoTemporary) {
    const fs::path file = folder_ / "save.sav";
    ASSERT_TRUE(write(file, {"old bytes"}));
    ASSERT_TRUE(write(file, {"new ", "", "parts"}));
    EXPECT_EQ(read_all(file), "new parts");
    EXPECT_FALSE(fs::exists(folder_ / "save.sav.writing"));
    // A folder that is not there: refused, and nothing written anywhere.
    EXPECT_FALSE(write(folder_ / "missing" / "save.sav", {"bytes"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(WaitingForTheDiskOrNot, WriteFileReplacingTest, ::testing::Bool());

}  // namespace

}  // namespace files_test
