// Runs the real program on a quick game standing still, with each frame's map buffer checked
// before it is drawn: the frame is drawn over what it puts back of the last frame's picture, so
// everything the interface drew over the map since (the panel's pieces over it, the date, the
// goods line, the mission goals) must have been noted where it was drawn; and the last present
// compared with the frame it shows only what was written since the one before (what came out
// different from the map view's last picture, and what was drawn over it), so every row it
// passed over must be as the frame shows it.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/program_runner.h"

namespace kept_picture_program_test {

using namespace program_runner;

TEST(KeptPictureProgram, EverythingDrawnOverTheStillMapIsPutBackFromWhereItWasNoted) {
    // One that never keeps a picture runs on until the wait gives up.
    const ProgramEnd end = play_still_with_check("kept-picture", "OMBREVIA_CHECK_KEPT_PICTURE", 60);
    EXPECT_EQ(end.status, 0) << end.said;
    EXPECT_NE(end.said.find("60 frames checked, 0 amiss"), std::string::npos) << end.said;
}

// And with each frame that takes the world as last read (no tick, no input, no mark asked for
// since) reading it all the same: nothing it finds was written unnoticed.
TEST(KeptPictureProgram, AFrameThatLeavesTheWorldUnreadFindsItUnwritten) {
    const ProgramEnd end = play_still_with_check("unread-world", "OMBREVIA_CHECK_UNREAD_WORLD", 60);
    EXPECT_EQ(end.status, 0) << end.said;
    EXPECT_NE(end.said.find("60 frames checked, 0 amiss"), std::string::npos) << end.said;
}

}  // namespace kept_picture_program_test
