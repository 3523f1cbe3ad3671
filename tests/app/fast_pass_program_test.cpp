// Runs the real program on a quick game standing still with the mouse on the map, and on a map
// open in the map editor, where the frame loop leaves the interface's full pass out. Each such
// frame runs the full pass as well, as a check: it must change nothing the present shows of the
// panel, draw nothing over the map and leave no marks for the map's next frame, or the frames that
// leave it out show something stale.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/program_runner.h"

namespace fast_pass_program_test {

using namespace program_runner;

TEST(FastPassProgram, AStillGameViewLeavesTheInterfacePassOutAndMissesNothingOfIt) {
    for (const char* how : {"-playmap", "-editmap"}) {
        SCOPED_TRACE(how);
        // One that never leaves the full pass out runs on until the wait gives up.
        const ProgramEnd end =
            play_still_with_check("fast-pass", "OMBREVIA_CHECK_FAST_PASS", 120, "Riverlands", how);
        EXPECT_EQ(end.status, 0) << end.said;
        EXPECT_NE(end.said.find("120 frames checked, 0 amiss"), std::string::npos) << end.said;
    }
}

}  // namespace fast_pass_program_test
