// The show interpreter and its drawing stepped frame by frame at fixed frame steps: how long
// waits and fades last, where loops and skips land, what the builders refuse.
#include "frontend/slideshow.h"

#include <string>

#include "engine/core/stopwatch.h"
#include "engine/input/input.h"
#include "tests/frontend/slideshow_fakes.h"
#include "tests/support/game_fixture.h"

namespace {

class SlideshowTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        FakeShowMedia::install();
        slideshow.clear_slideshow();
        frame_step = 1.0f;
    }
    void TearDown() override {
        FakeShowMedia::uninstall();
        GameTest::TearDown();
    }
    // Frames until the cursor passes `index` (or `limit` frames), as a view runs them.
    int32_t frames_until_past(int32_t index, int32_t limit = 1000) {
        for (int32_t n = 1; n <= limit; ++n) {
            slideshow.run_slideshow();
            slideshow.draw_slideshow();
            if (slideshow.cursor > index) return n;
        }
        return -1;
    }
    FakeShowMedia& media() { return FakeShowMedia::get(); }
};

TEST_F(SlideshowTest, BuildersDropWhatDoesNotFit) {
    Slideshow& s = slideshow;
    for (int32_t i = 0; i < kSlideCommands + 1; ++i)
        s.add_slide_command_arg(SLIDE_WAIT, i);
    EXPECT_EQ(s.command_count, kSlideCommands);
    EXPECT_EQ(s.commands[kSlideCommands - 1].arg, kSlideCommands - 1);

    s.clear_slideshow();
    const std::string longest(kSlideTextBytes - 1, 'a'), too_long(kSlideTextBytes, 'b');
    s.add_slide_text_line(too_long.c_str());
    EXPECT_EQ(s.text_line_count, 0);
    for (int32_t i = 0; i < kSlideTextLines + 1; ++i)
        s.add_slide_text_line(longest.c_str());
    EXPECT_EQ(s.text_line_count, kSlideTextLines);

    // A text command for a line that does not exist is not appended: later commands move up.
    s.clear_slideshow();
    for (const char* line : {"zero", "one", "two"})
        s.add_slide_text_line(line);
    s.add_slide_text_command(SLIDE_ADD_TEXT, 5, 16, 0, 10, 10, 0, 1);
    s.add_slide_text_command(SLIDE_ADD_TEXT, 2, 16, 0, 10, 10, 0, 1);
    s.add_slide_text_fade_out(SLIDE_FADE_OUT_TEXT, 3);
    s.add_slide_picture_command(SLIDE_ADD_PICTURE, -1, 0, 0, 0);
    s.add_slide_picture_command(SLIDE_WAIT, 1, 0, 0, 0);
    s.add_slide_fade_out(SLIDE_FADE_OUT_TEXT, 1);
    s.add_slide_sprite4(SLIDE_ADD_SPRITE4, -1, 0, 0, 10, 10, 0);
    s.add_slide_sound("fx\\speech\\a.wav", 3, 0, 80);
    s.add_slide_sound("fx\\speech\\b.wav", 3, 1, 80);
    ASSERT_EQ(s.command_count, 3);
    EXPECT_EQ(s.commands[0].kind, SLIDE_ADD_TEXT);
    EXPECT_EQ(s.commands[0].arg, 2);
    EXPECT_EQ(s.commands[1].play_flags, 1);  // once
    EXPECT_EQ(s.commands[2].play_flags, 0);  // repeated without end
}

TEST_F(SlideshowTest, TimedWaitsCountFrameStepsAndShareTheirCounter) {
    struct Case {
        float step;
        int32_t wait;
        int32_t frames;
    };
    for (const Case c :
         {Case{1.0f, 60, 60}, Case{2.0f, 60, 30}, Case{5.0f, 60, 12}, Case{1.5f, 10, 7}}) {
        slideshow.clear_slideshow();
        frame_step = c.step;
        slideshow.add_slide_command_arg(SLIDE_WAIT, c.wait);
        slideshow.add_slide_command_arg(SLIDE_WAIT, c.wait);
        EXPECT_EQ(frames_until_past(0), c.frames) << c.step << " " << c.wait;
        // The second wait starts from nothing, the first one having reset the counter, and
        // takes its first step in the frame that ended the first.
        EXPECT_EQ(frames_until_past(1), c.frames - 1) << c.step << " " << c.wait;
    }
}

TEST_F(SlideshowTest, FadesTakeTheirFramesAtOneFrameStep) {
    struct Case {
        const char* what;
        void (*build)();
        int32_t wait_index;  // the command that waits for the fade
        int32_t frames;
    };
    const Case cases[] = {
        {"picture in",
         [] {
             slideshow.add_slide_picture_command(SLIDE_ADD_PICTURE_FADE_IN, 3, 0, 0, 2);
             slideshow.add_slide_command_arg(SLIDE_WAIT_PICTURE, 3);
         },
         1, 31},
        {"picture out",
         [] {
             slideshow.add_slide_picture_command(SLIDE_ADD_PICTURE, 3, 0, 0, 2);
             slideshow.add_slide_fade_out(SLIDE_FADE_OUT_PICTURE, 3);
             slideshow.add_slide_command_arg(SLIDE_WAIT_PICTURE, 3);
         },
         2, 31},
        {"screen in",
         [] {
             slideshow.add_slide_command(SLIDE_SCREEN_FADE_IN);
             slideshow.add_slide_command(SLIDE_WAIT_SCREEN_FADE);
         },
         1, 63},
        {"screen out",
         [] {
             slideshow.add_slide_command(SLIDE_SCREEN_FADE_OUT);
             slideshow.add_slide_command(SLIDE_WAIT_SCREEN_FADE);
         },
         1, 63},
        {"rectangle in",
         [] {
             slideshow.add_slide_command(SLIDE_RECT_FADE_IN);
             slideshow.add_slide_command(SLIDE_WAIT_SCREEN_FADE);
         },
         1, 32},
        {"rectangle out",
         [] {
             slideshow.add_slide_command(SLIDE_RECT_FADE_OUT);
             slideshow.add_slide_command(SLIDE_WAIT_SCREEN_FADE);
         },
         1, 32},
    };
    for (const Case& c : cases) {
        slideshow.clear_slideshow();
        c.build();
        // The waiting frame that sees the fade end comes after the last frame that drew it.
        EXPECT_EQ(frames_until_past(c.wait_index) - 1, c.frames) << c.what;
    }
}

TEST_F(SlideshowTest, BoxesFadeAtHalfRateAndTheDimHoldsAtHalfBrightness) {
    Slideshow& s = slideshow;
    s.add_slide_sprite4(SLIDE_ADD_SPRITE4, 0, 10, 10, 100, 50, 1);
    s.add_slide_fade_out(SLIDE_FADE_OUT_SPRITE4, 0);
    s.add_slide_command(SLIDE_SCREEN_DIM);
    s.run_slideshow();
    int32_t frames = 0;
    while (s.sprites[0].kind == SLIDE_SPRITE_BOX && frames < 200) {
        s.draw_slideshow();
        ++frames;
        if (frames == 30) {
            EXPECT_FLOAT_EQ(s.fade_level, 16.0f);
        }
    }
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(s.fade_mode, SLIDE_FADE_DIM);  // it never ends by itself
    EXPECT_FLOAT_EQ(s.fade_level, 16.0f);
}

TEST_F(SlideshowTest, AFinishedScreenFadeOutAppendsABlackBackground) {
    Slideshow& s = slideshow;
    s.add_slide_background(SLIDE_BACKGROUND_PICTURE, 4);
    s.add_slide_command(SLIDE_SCREEN_FADE_OUT);
    s.add_slide_command(SLIDE_WAIT_SCREEN_FADE);
    s.run_slideshow();
    EXPECT_EQ(s.background_mode, SLIDE_BACKGROUND_PICTURE);
    EXPECT_EQ(s.background_picture, 4);
    frames_until_past(2);
    ASSERT_EQ(s.command_count, 4);
    EXPECT_EQ(s.commands[3].kind, SLIDE_SET_BACKGROUND);
    EXPECT_EQ(s.commands[3].arg, SLIDE_BACKGROUND_BLACK);
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.background_mode, SLIDE_BACKGROUND_BLACK);
}

TEST_F(SlideshowTest, LoopsFindTheNearestLabelButNeverIndexZero) {
    Slideshow& s = slideshow;
    // A label at index 0 is never found: the loop lands on index 1.
    s.add_slide_label();
    s.add_slide_command_arg(SLIDE_WAIT, 2);
    s.add_slide_loop();
    frames_until_past(1, 2);
    EXPECT_EQ(s.cursor, 1);

    // With a label after index 0 the body repeats from the command after it.
    s.clear_slideshow();
    s.add_slide_command_arg(SLIDE_STOP_SOUND, 3);
    s.add_slide_label();
    s.add_slide_command_arg(SLIDE_STOP_SOUND, 4);
    s.add_slide_command_arg(SLIDE_WAIT, 2);
    s.add_slide_loop();
    for (int32_t i = 0; i < 3; ++i)
        s.run_slideshow();
    EXPECT_EQ(media().played, (std::vector<std::string>{"stop 3", "stop 4", "stop 4", "stop 4"}));

    // A loop right after its label holds the show there for good.
    s.clear_slideshow();
    s.add_slide_command(SLIDE_END);
    s.add_slide_label();
    s.add_slide_loop();
    s.add_slide_command_arg(SLIDE_STOP_SOUND, 1);
    for (int32_t i = 0; i < 5; ++i)
        s.run_slideshow();
    EXPECT_EQ(s.cursor, 2);
    EXPECT_FALSE(s.ended());
}

TEST_F(SlideshowTest, WaitsOnSpritesSoundsAndVideosGoOnWhenNothingPlays) {
    Slideshow& s = slideshow;
    s.add_slide_command_arg(SLIDE_WAIT_PICTURE, 7);  // no such sprite
    s.add_slide_command_arg(SLIDE_WAIT_TEXT, 2);
    s.add_slide_command_arg(SLIDE_WAIT_SOUND, 3);
    s.add_slide_command(SLIDE_WAIT_VIDEO);
    s.run_slideshow();
    EXPECT_TRUE(s.ended());

    // A sound that plays holds its wait; the command stores the volume with the sound.
    FakeShowMedia::install(3, 0);
    s.clear_slideshow();
    s.add_slide_sound("fx\\speech\\x.wav", 3, 0, 70);
    s.add_slide_command_arg(SLIDE_WAIT_SOUND, 3);
    EXPECT_EQ(frames_until_past(1), 4);
    EXPECT_EQ(media().played.front(), "sound 3 fx\\speech\\x.wav 1 70");
}

TEST_F(SlideshowTest, ClicksEndWaitsButtonsAndSections) {
    Slideshow& s = slideshow;
    s.add_slide_command_arg(SLIDE_WAIT_OR_CLICK, 500);
    s.add_slide_command(SLIDE_WAIT_BUTTON_CLICK);
    s.run_slideshow();
    mouse.left_released = 1;
    s.run_slideshow();
    EXPECT_EQ(s.cursor, 1);
    EXPECT_FLOAT_EQ(s.wait_elapsed, 0.0f);
    // A release outside every button does not end the button wait.
    s.run_slideshow();
    EXPECT_EQ(s.cursor, 1);

    // A section skip carries out the music it passes and stops on the next label.
    s.clear_slideshow();
    media().music = 12;
    s.add_slide_command_arg(SLIDE_WAIT, 100);
    s.add_slide_command_arg(SLIDE_PLAY_MUSIC, 12);
    s.add_slide_command_arg(SLIDE_PLAY_MUSIC, 13);
    s.add_slide_label();
    s.add_slide_command_arg(SLIDE_WAIT, 100);
    s.add_slide_command_arg(SLIDE_PLAY_MUSIC, 14);
    s.run_slideshow();
    media().played.clear();
    s.skip_slideshow_section();
    EXPECT_EQ(s.cursor, 3);
    EXPECT_EQ(media().count_starting("music"), 2);  // 12 again, though it plays, and 13
    s.skip_slideshow_section();
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(media().music, 14);
}

TEST_F(SlideshowTest, TheTypewriterShowsACharacterEveryThreeAndAThirdStepsAtSpeedThirty) {
    Slideshow& s = slideshow;
    s.add_slide_text_line("Twelve chars");
    s.start_typewriter_text(0, 30, 380, 740, 0, 17);
    int32_t frames = 0;
    while (!s.typewriter_done && frames < 1000) {
        s.step_typewriter_text(30.0f);
        ++frames;
    }
    // One character at the start, eleven more at 10 / 3 steps each, then one past the end.
    EXPECT_EQ(frames, 40);
    EXPECT_EQ(s.typewriter_shown, 13);
}

}  // namespace
