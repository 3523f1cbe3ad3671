// The video player over the fake decoder: slot phases and their drawing, the end of a video,
// holds, and what opening and closing a slot does around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/display.h"
#include "engine/video/video_player.h"
#include "platform/screen.h"
#include "platform/video.h"
#include "tests/support/game_fixture.h"
#include "ui/interface_services.h"
#include "ui/screen_manager.h"
#include "ui/window_proc.h"

namespace video_player_test {

namespace {

using platform::fake_video_log;
using platform::fake_video_pixel;

// Frame time of the fixture's videos; the tests move the clock in steps of it.
constexpr int32_t kFrameMs = 100;

// The speech channel the tests hold on, and whether it plays.
bool speech_playing = false;
int32_t interface_redraws = 0;

// Runs the real player against a screen in memory and a decoder that shows no real video but logs
// each operation and paints each frame in a colour of its own. Tests can therefore check both the
// order of calls, through the log, and what ended up on the screen, through single pixels.
class VideoPlayerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The screen has to offer the mode before the display is asked to set it.
        platform::null_screen_offer({{800, 600}});
        display.set_video_mode(1, SCREEN_MODE_800X600);
        // An assertion, because the pixel checks read the screen buffer directly and need a
        // display that is set up.
        ASSERT_EQ(display.ready, 1);
        // Each entry gives the name, number of frames, width, height and milliseconds per frame:
        // a.bik has three frames of 4 by 2 pixels.
        platform::fake_video_enable({{"a.bik", 3, 4, 2, kFrameMs},
                                     {"b.bik", 3, 4, 2, kFrameMs},
                                     {"wide.bik", 2, 8, 4, kFrameMs}});
        speech_playing = false;
        interface_redraws = 0;
        video_player_services.sound_on = [] { return true; };
        // Only channel 3 can be heard, and only while the test's flag is set.
        video_player_services.channel_playing = [](int32_t channel) {
            return channel == 3 && speech_playing;
        };
    }
    void TearDown() override {
        // The videos are closed while the decoder that opened them is still enabled.
        video_player.close_all();
        platform::fake_video_disable();
        platform::null_screen_offer({});
        GameTest::TearDown();
    }
    // The pitch is in bytes and a pixel takes two, hence the halving.
    static uint16_t screen_at(int32_t px, int32_t py) {
        return display.screen_pixels[size_t(py) * size_t(display.pitch / 2) + size_t(px)];
    }
    // Fills the whole surface with a known value, so a pixel that still has it was neither cleared
    // nor drawn over.
    static void paint_screen(uint16_t value) {
        std::fill(display.screen_surface.begin(), display.screen_surface.end(), value);
    }
    // The log entries of one kind ("copy", "frame", ...), in order.
    static std::vector<std::string> logged(const std::string& kind) {
        // A line counts if it starts with the kind and a space, so a longer word with the same
        // beginning is not taken.
        std::vector<std::string> out;
        for (const std::string& line : fake_video_log())
            if (line.rfind(kind + " ", 0) == 0) out.push_back(line);
        return out;
    }
};

TEST_F(VideoPlayerTest, EachPhaseDrawsOnlyItsSlotsAndPhaseTwoClearsTheScreenFirst) {
    struct Case {
        int32_t phase0, phase1;  // the draw phases of slot 0 and slot 1
        int32_t drawn;           // the phase drawn
        std::vector<std::string> copies;
        bool cleared;
    };
    // The clearing needs an open slot of phase 2, not just a call for that phase: the last row
    // draws phase 2 with both slots in phase 1 and leaves the screen alone. A copy entry holds the
    // name, the frame and the position.
    const std::vector<Case> cases = {
        {2, 0, 2, {"copy a.bik 1 10,20"}, true},
        {2, 0, 1, {}, false},
        {2, 0, 0, {"copy b.bik 1 12,21"}, false},
        {1, 1, 1, {"copy a.bik 1 10,20", "copy b.bik 1 12,21"}, false},
        {0, 2, 2, {"copy b.bik 1 12,21"}, true},
        {1, 1, 2, {}, false},
    };
    for (const Case& c : cases) {
        video_player.open_slot(0, "a.bik", 0, 0, 10, 20, c.phase0);
        video_player.open_slot(1, "b.bik", 0, 0, 12, 21, c.phase1);
        paint_screen(0x1234);
        // Opening a slot also writes to the log, including the closing of the video from the row
        // before, so it is emptied here.
        platform::fake_video_clear_log();
        video_player.draw_slot(c.drawn);
        EXPECT_EQ(logged("copy"), c.copies) << c.phase0 << c.phase1 << c.drawn;
        // The pixel lies far from both 4 by 2 pictures, so only clearing the whole screen can
        // change it.
        EXPECT_EQ(screen_at(500, 500), c.cleared ? colour_black : 0x1234)
            << c.phase0 << c.phase1 << c.drawn;
    }
}

TEST_F(VideoPlayerTest, FrameDrawOrderPutsPhaseZeroOverPhaseTwo) {
    // The video over everything is one frame ahead, so the two pictures differ.
    platform::fake_video_enable({{"under.bik", 3, 8, 4, kFrameMs}, {"over.bik", 5, 4, 2, 50}});
    // Opened and drawn first, so that 50 ms later it is due for frame 2 while the other video,
    // opened only then, starts at frame 1.
    video_player.open_slot(1, "over.bik", 0, 0, 12, 21, 0);
    video_player.draw_slot(0);
    advance_ms(50);
    video_player.open_slot(0, "under.bik", 0, 0, 10, 20, 2);
    platform::fake_video_clear_log();
    // The lowest layer is drawn first. Drawing phase 2 later would clear away the video of phase
    // 0.
    for (int32_t phase : {2, 1, 0})
        video_player.draw_slot(phase);
    EXPECT_EQ(logged("copy"),
              (std::vector<std::string>{"copy under.bik 1 10,20", "copy over.bik 2 12,21"}));
    // The lower video covers columns 10 to 17 and rows 20 to 23, the upper one columns 12 to 15
    // and rows 21 and 22. The four pixels are the corner of each, the last pixel of the lower one,
    // and the column just past it.
    EXPECT_EQ(screen_at(10, 20), fake_video_pixel(1));
    EXPECT_EQ(screen_at(12, 21), fake_video_pixel(2));
    EXPECT_EQ(screen_at(17, 23), fake_video_pixel(1));  // the phase-2 video beside the other
    EXPECT_EQ(screen_at(18, 20), colour_black);         // past both: cleared
}

TEST_F(VideoPlayerTest, HowAVideoEndsByPhaseAndLoop) {
    // Three frames 100 ms apart; one update every 100 ms.
    struct Case {
        int32_t phase, loop;
        // The flag ended is set only by the update in which the video ends and is 0 again after
        // the next one.
        std::vector<int32_t> ended, open, holding;  // after each of five updates
    };
    // Updates fall at 0, 100 and 200 ms, so the third takes the last frame. Phases 0 and 1 close
    // the slot in that same update; phase 2 keeps it open and sets holding; a looping video does
    // neither.
    const std::vector<Case> cases = {
        {0, 0, {0, 0, 1, 0, 0}, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {1, 0, {0, 0, 1, 0, 0}, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {2, 0, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {0, 0, 1, 1, 1}},
        {0, 1, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        video_player.open_slot(1, "a.bik", c.loop, 0, 0, 0, c.phase);
        std::vector<int32_t> ended, open, holding;
        for (int step = 0; step < 5; ++step) {
            video_player.update();
            // Read before the clock moves, so each entry describes the update just made.
            ended.push_back(video_player.ended[1]);
            open.push_back(video_player.slot_open(1));
            holding.push_back(video_player.holding[1]);
            advance_ms(kFrameMs);
        }
        EXPECT_EQ(ended, c.ended) << c.phase << c.loop;
        EXPECT_EQ(open, c.open) << c.phase << c.loop;
        EXPECT_EQ(holding, c.holding) << c.phase << c.loop;
    }
    // The looping video went round: its frames are 1, 2, 3, 1, 2.
    const auto frames = logged("frame");
    // The looping case ran last and took one frame in each of its five updates, so its frames are
    // the end of the log.
    const std::vector<std::string> last_five(frames.end() - 5, frames.end());
    EXPECT_EQ(last_five,
              (std::vector<std::string>{"frame a.bik 1", "frame a.bik 2", "frame a.bik 3",
                                        "frame a.bik 1", "frame a.bik 2"}));
}

TEST_F(VideoPlayerTest, FramesWaitForTheirTime) {
    video_player.open_slot(0, "a.bik", 0, 0, 0, 0, 0);
    video_player.update();  // frame 1 is due at once
    // One millisecond before frame 2 is due, so the update below must not take it.
    advance_ms(kFrameMs - 1);
    video_player.update();
    EXPECT_EQ(logged("frame").size(), 1u);
    advance_ms(1);
    video_player.update();
    EXPECT_EQ(logged("frame").size(), 2u);
    // A paused video stands still however long it waits, and the pause does not count.
    video_player.pause_all(true);
    advance_ms(10 * kFrameMs);
    video_player.update();
    EXPECT_EQ(logged("frame").size(), 2u);
    video_player.pause_all(false);
    // Frame 3 was a full 100 ms away when the pause began and must still be that far away now,
    // although a second has passed.
    advance_ms(kFrameMs - 1);
    video_player.update();
    EXPECT_EQ(logged("frame").size(), 2u);
    advance_ms(1);
    video_player.update();
    EXPECT_EQ(logged("frame").size(), 3u);
}

TEST_F(VideoPlayerTest, TheWindowOutOfFocusPausesBothVideos) {
    video_player.open_slot(0, "a.bik", 0, 0, 0, 0, 0);
    video_player.open_slot(1, "b.bik", 0, 0, 0, 0, 1);
    platform::fake_video_clear_log();
    // The value 0 means that the window lost the focus, 1 that it got it back. Both slots follow,
    // slot 0 first.
    main_window_proc({platform::MessageKind::activate, 0});
    main_window_proc({platform::MessageKind::activate, 1});
    EXPECT_EQ(fake_video_log(), (std::vector<std::string>{"pause a.bik", "pause b.bik",
                                                          "resume a.bik", "resume b.bik"}));
}

TEST_F(VideoPlayerTest, PhaseTwoHoldsItsLastFrameAndKeepsClearing) {
    video_player.open_slot(0, "a.bik", 0, 0, 30, 40, 2);
    for (int frame = 1; frame <= 6; ++frame) {
        // Painted anew each round, so a black corner proves that this very draw cleared the
        // screen.
        paint_screen(0x4321);
        video_player.draw_slot(2);
        advance_ms(kFrameMs);
        EXPECT_TRUE(video_player.slot_open(0));
        // No update() is called here: drawing alone moves the video on. Its third and last frame
        // sets the hold, and the picture stays at frame 3 in rounds 4 to 6.
        EXPECT_EQ(video_player.holding[0], frame >= 3 ? 1 : 0) << frame;
        EXPECT_EQ(screen_at(0, 0), colour_black) << frame;
        EXPECT_EQ(screen_at(30, 40), fake_video_pixel(std::min(frame, 3))) << frame;
    }
    video_player.close_slot(0);
    paint_screen(0x4321);
    video_player.draw_slot(2);
    EXPECT_EQ(screen_at(0, 0), 0x4321);  // closed: nothing clears any more
}

TEST_F(VideoPlayerTest, AHeldVideoEndsWithItsChannelOrAfterTwentySeconds) {
    struct Case {
        bool sound_on;
        uint32_t speech_ms;     // how long the speech plays after the hold starts
        uint32_t closed_by_ms;  // the first whole 500 ms step at which the slot is free
    };
    // With steps of 500 ms the three frames fall at 0, 500 and 1000, so 1000 is the earliest end.
    // In the second row 20000 is not yet more than the limit, so the slot closes one step later,
    // at 20500.
    const std::vector<Case> cases = {
        {true, 2000, 2000},    // the speech ends: the video closes at the next update
        {true, 60000, 20500},  // still speaking: the hold gives up after more than 20 s
        {true, 0, 1000},       // not speaking at all: ends at its last frame
        {false, 60000, 1000},  // sound off: no hold
    };
    for (const Case& c : cases) {
        // The plus turns each lambda into a plain function pointer; two lambdas have different
        // types, and the conditional needs a common one.
        video_player_services.sound_on = c.sound_on ? +[] { return true; } : +[] { return false; };
        speech_playing = true;
        video_player.open_slot(1, "a.bik", 0, 0, 0, 0, 0);
        // The hold is counted from here, at time 0 of the loop, and not from the last frame.
        video_player.hold_for_channel(1, 3);
        uint32_t elapsed = 0, closed_at = 0;
        // Stops at the first step that finds the slot closed. The bound of 30 s ends the loop even
        // if the hold is never given up; closed_at then stays 0 and the check fails.
        for (; elapsed <= 30000 && closed_at == 0; elapsed += 500) {
            speech_playing = elapsed < c.speech_ms;
            video_player.update();
            if (!video_player.slot_open(1)) closed_at = elapsed;
            advance_ms(500);
        }
        EXPECT_EQ(closed_at, c.closed_by_ms) << c.speech_ms << c.sound_on;
        // No update follows the one that closed the slot, so the flag is still set.
        EXPECT_EQ(video_player.ended[1], 1);
    }
}

TEST_F(VideoPlayerTest, TheHoldLimitIsStrict) {
    speech_playing = true;
    video_player.open_slot(1, "a.bik", 0, 0, 0, 0, 0);
    video_player.hold_for_channel(1, 3);
    // The clock moves only between the frames, twice in all, which is why the step below takes off
    // two frame times.
    for (int frame = 1; frame <= 3; ++frame) {
        video_player.update();
        if (frame < 3) advance_ms(kFrameMs);
    }
    // On its last frame, 200 ms into the hold.
    advance_ms(kVideoHoldLimitMs - 2 * kFrameMs);
    // The hold is now exactly as old as the limit, which still keeps the slot open; one
    // millisecond more closes it.
    video_player.update();
    EXPECT_TRUE(video_player.slot_open(1));
    advance_ms(1);
    video_player.update();
    EXPECT_FALSE(video_player.slot_open(1));
    EXPECT_EQ(video_player.ended[1], 1);
}

TEST_F(VideoPlayerTest, OpeningABusySlotClosesTheOldVideoFirst) {
    video_player.open_slot(0, "a.bik", 0, 0, 0, 0, 0);
    video_player.open_slot(0, "b.bik", 0, 0, 0, 0, 0);
    // The old video is closed before the new name is looked up, so a missing file leaves the slot
    // empty instead of keeping b.bik.
    video_player.open_slot(0, "gone.bik", 0, 0, 0, 0, 0);
    // Each successful opening sets the volume at once, and each close comes before the next open.
    EXPECT_EQ(fake_video_log(), (std::vector<std::string>{
                                    "open a.bik", "volume a.bik 25000", "close a.bik", "open b.bik",
                                    "volume b.bik 25000", "close b.bik", "missing gone.bik"}));
    EXPECT_FALSE(video_player.slot_open(0));
    video_player.update();
    video_player.draw_slot(0);
    EXPECT_TRUE(logged("copy").empty());  // a missing file draws nothing
}

TEST_F(VideoPlayerTest, ClosingSlotOneRequestsTheInterfaceRedraw) {
    // The program's own wiring: the redraw counter of the screen manager.
    for (int32_t slot : {0, 1}) {
        video_player.open_slot(slot, "a.bik", 0, 0, 0, 0, 0);
        // Set to zero after the opening, so that only the closing is counted.
        screen_manager.redraw_counter = 0;
        video_player.close_slot(slot);
        // The slot number doubles as the expected count: no redraw for slot 0, one for slot 1.
        EXPECT_EQ(screen_manager.redraw_counter, slot) << slot;
    }
    // Also when slot 1 closes itself at its end.
    video_player.open_slot(1, "a.bik", 0, 0, 0, 0, 0);
    screen_manager.redraw_counter = 0;
    // Three updates 100 ms apart reach the last frame, where a phase 0 video closes its own slot.
    for (int step = 0; step < 3; ++step, advance_ms(kFrameMs))
        video_player.update();
    EXPECT_FALSE(video_player.slot_open(1));
    EXPECT_EQ(screen_manager.redraw_counter, 1);
}

TEST_F(VideoPlayerTest, VolumeFollowsTheListAndTheSoundSwitch) {
    struct Case {
        bool sound_on;
        int32_t listed;
        std::string logged;
    };
    // Static, so that the lambda can read it without a capture.
    static int32_t listed = 0;
    video_player_services.volume_of = [](const char*) { return listed; };
    // The listed volume is a percentage of 25000: 40 gives 25000 * 40 / 100 = 10000. With the
    // sound off the volume is 0 whatever the list says.
    for (const Case& c : std::vector<Case>{{true, 100, "volume a.bik 25000"},
                                           {true, 40, "volume a.bik 10000"},
                                           {false, 100, "volume a.bik 0"}}) {
        listed = c.listed;
        video_player_services.sound_on = c.sound_on ? +[] { return true; } : +[] { return false; };
        platform::fake_video_clear_log();
        // The volume is set while opening, so the changed list and switch have to be in place
        // before this call.
        video_player.open_slot(0, "a.bik", 0, 0, 0, 0, 0);
        EXPECT_EQ(logged("volume"), std::vector<std::string>{c.logged});
    }
}

TEST_F(VideoPlayerTest, CopiesStayInsideTheirSurface) {
    struct Case {
        int32_t to_map_buffer, x, y;
        int32_t inside_x, inside_y;  // the last pixel of the surface, covered by the video
    };
    // The picture is 8 by 4 pixels. At 796,598 only 4 columns and 2 rows fit on the screen; at
    // -4,-2 the part that remains begins at column 4, row 2 of the picture and lands on 0,0; in
    // the map buffer 3 columns of a single row are left.
    for (const Case& c : std::vector<Case>{{0, 796, 598, 799, 599},
                                           {0, -4, -2, 0, 0},
                                           {1, kMapBufferWidth - 3, kMapBufferHeight - 1,
                                            kMapBufferWidth - 1, kMapBufferHeight - 1}}) {
        video_player.open_slot(0, "wide.bik", 0, c.to_map_buffer, c.x, c.y, 0);
        video_player.draw_slot(0);
        // The same flag that told the player where to copy picks the surface to read and its row
        // length.
        const uint16_t* pixels = c.to_map_buffer ? display.buffer_pixels : display.screen_pixels;
        const int32_t width = c.to_map_buffer ? kMapBufferWidth : display.width;
        EXPECT_EQ(pixels[size_t(c.inside_y) * size_t(width) + size_t(c.inside_x)],
                  fake_video_pixel(1))
            << c.x << "," << c.y;
    }
}

TEST_F(VideoPlayerTest, ADisplaySetUpClosesBothSlotsAndSetsTheCopyFormats) {
    // Both videos loop, so neither can have closed by reaching its end.
    video_player.open_slot(0, "a.bik", 1, 0, 0, 0, 0);
    video_player.open_slot(1, "b.bik", 1, 0, 0, 0, 0);
    // Changed before the mode is set, because setting the mode is what passes the format on to the
    // player.
    platform::null_screen_set_format(platform::kPixelFormat555);
    display.set_video_mode(1, SCREEN_MODE_800X600);
    EXPECT_FALSE(video_player.slot_open(0));
    EXPECT_FALSE(video_player.slot_open(1));
    // The screen and the map buffer each have a copy format of their own, and both must follow the
    // new one.
    EXPECT_EQ(video_player.screen_format, platform::kPixelFormat555);
    EXPECT_EQ(video_player.map_buffer_format, platform::kPixelFormat555);
    // The fixture's TearDown() withdraws the offered modes but does not set the pixel format, so
    // the usual one is put back here for the tests that follow.
    platform::null_screen_set_format(platform::kPixelFormat565);
}

}  // namespace

}  // namespace video_player_test
