// Runs the real program on a quick game standing still, with each frame's map buffer checked
// before it is drawn: the frame is drawn over what it puts back of the last frame's picture, so
// everything the interface drew over the map since (the panel's pieces over it, the date, the
// goods line, the mission goals) must have been noted where it was drawn; and the last present
// compared with the frame it shows only the rows written since the one before, so every row it
// passed over must be as the frame shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/app/program_runner.h"
#include "tests/support/temp_folder.h"

namespace kept_picture_program_test {

using namespace program_runner;
namespace fs = std::filesystem;

TEST(KeptPictureProgram, EverythingDrawnOverTheStillMapIsPutBackFromWhereItWasNoted) {
    ASSERT_FALSE(generated_data_folder().empty());
    const TempFolder temp("kept-picture");
    ASSERT_FALSE(temp.path().empty());
    const fs::path folder = temp.path();
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (folder / "docs").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("OMBREVIA_CHECK_KEPT_PICTURE", "60", 1);
    const fs::path game = folder / "game";
    fs::create_directories(game);
    ASSERT_TRUE(link_data_set(generated_data_folder(), game));
    const std::string program = place_program(game);
    ASSERT_FALSE(program.empty());

    const std::string err = (folder / "err.txt").string();
    const pid_t pid = start_program(program, err, {"-playmap", "Riverlands"});
    unsetenv("OMBREVIA_CHECK_KEPT_PICTURE");
    ASSERT_GT(pid, 0);
    // The program ends once it has checked its frames; one that never keeps a picture runs on.
    const int status = wait_exit(pid, std::chrono::seconds(240));
    const std::string said = read_file(err);
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find("60 frames checked, 0 amiss"), std::string::npos) << said;
}

}  // namespace kept_picture_program_test
