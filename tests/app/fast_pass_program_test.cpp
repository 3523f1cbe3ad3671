// Runs the real program on a quick game standing still with the mouse on the map, where the frame
// loop leaves the interface's full pass out. Each such frame runs the full pass as well, as a
// check: it must change nothing the present shows of the panel, draw nothing over the map and
// leave no marks for the map's next frame, or the frames that leave it out show something stale.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/app/program_runner.h"
#include "tests/support/temp_folder.h"

namespace fast_pass_program_test {

using namespace program_runner;
namespace fs = std::filesystem;

TEST(FastPassProgram, AStillGameViewLeavesTheInterfacePassOutAndMissesNothingOfIt) {
    ASSERT_FALSE(generated_data_folder().empty());
    const TempFolder temp("fast-pass");
    ASSERT_FALSE(temp.path().empty());
    const fs::path folder = temp.path();
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (folder / "docs").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("OMBREVIA_CHECK_FAST_PASS", "120", 1);
    const fs::path game = folder / "game";
    fs::create_directories(game);
    ASSERT_TRUE(link_data_set(generated_data_folder(), game));
    const std::string program = place_program(game);
    ASSERT_FALSE(program.empty());

    const std::string err = (folder / "err.txt").string();
    const pid_t pid = start_program(program, err, {"-playmap", "Riverlands"});
    unsetenv("OMBREVIA_CHECK_FAST_PASS");
    ASSERT_GT(pid, 0);
    // The program ends once it has checked its frames; one that never leaves the full pass out
    // runs on until the wait gives up.
    const int status = wait_exit(pid, std::chrono::seconds(240));
    const std::string said = read_file(err);
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find("120 frames checked, 0 amiss"), std::string::npos) << said;
}

}  // namespace fast_pass_program_test
