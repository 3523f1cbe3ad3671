// The views that play shows, driven frame by frame as the frame loop drives them: the logo show
// and where it leads, the history views' fades, clicks and speech, and the trail's ending.
#include "frontend/slide_views.h"

#include <cstdio>
#include <string>

#include "engine/input/input.h"
#include "frontend/slideshow.h"
#include "rules/game_session.h"
#include "tests/frontend/front_end_clicks.h"
#include "tests/frontend/slideshow_fakes.h"
#include "ui/screen_manager.h"

namespace {

class SlideViewsTest : public FrontEndClickTest {
protected:
    void SetUp() override {
        FrontEndClickTest::SetUp();
        FakeShowMedia::install();
    }
    void TearDown() override {
        FakeShowMedia::uninstall();
        FrontEndClickTest::TearDown();
    }
    // One frame with the buttons held as given (bits of the raw mouse word).
    void frame_with(int32_t buttons) {
        screen_manager.apply_pending_switch();
        mouse.raw_buttons = buttons;
        mouse.on_mouse_message(400, 300, 0);
        mouse.update();
        view_control_set.active_list->handle_input();
        run_current_view();
        view_control_set.active_list->walk(WALK_DRAW);
        view_control_set.active_list->update();
    }
    void press_left() {
        frame_with(MOUSE_RAW_LEFT);
        frame_with(0);
    }
    // Frames until the current view asks for another one; -1 when none does within the limit.
    int32_t frames_until_switch(int32_t limit = 2000) {
        const int32_t view = screen_manager.current_view;
        for (int32_t n = 1; n <= limit; ++n) {
            frame_with(0);
            if (screen_manager.requested_view != view) return n;
        }
        return -1;
    }
    bool spoke(const std::string& file) const {
        for (const std::string& p : FakeShowMedia::get().played)
            if (p == "speech " + file) return true;
        return false;
    }
};

TEST_F(SlideViewsTest, TheLogoShowFadesHoldsFadesAndLeadsOnByTheMission) {
    game_session.current_mission = kNoMission;
    open_logo_slideshow();
    frame_with(0);
    // 63 frames brightening, 60 held (the first of them the frame that ends the fade), 63
    // darkening (the first the frame that ends the hold), then the frame that runs past the end.
    EXPECT_EQ(1 + frames_until_switch(), 186);
    EXPECT_EQ(screen_manager.requested_view, VIEW_INTRO_VIDEO);

    struct Case {
        int32_t mission, outcome, view, outcome_after;
    };
    for (const Case c : {Case{kNoMission, 0, VIEW_INTRO_VIDEO, 0}, Case{22, 2, VIEW_CREDITS, 2},
                         Case{5, 2, VIEW_CAMPAIGN_MAP, 0}, Case{1, 0, VIEW_CAMPAIGN_MAP, 0},
                         Case{3, 0, VIEW_BRIEFING, 0}}) {
        screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
        frame_with(0);
        game_session.current_mission = c.mission;
        game_session.mission_outcome = c.outcome;
        screen_manager.end_credits = 0;
        open_logo_slideshow();
        frame_with(0);
        frame_with(MOUSE_RAW_RIGHT);
        frame_with(0);  // the release ends the show at once
        EXPECT_EQ(screen_manager.requested_view, c.view) << c.mission;
        EXPECT_EQ(game_session.mission_outcome, c.outcome_after) << c.mission;
        EXPECT_EQ(screen_manager.end_credits, c.view == VIEW_CREDITS ? 1 : 0) << c.mission;
    }

    // A left press jumps to the next label; the show has only the one at its start, so it ends.
    screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
    frame_with(0);
    game_session.current_mission = 3;
    open_logo_slideshow();
    frame_with(0);
    frame_with(MOUSE_RAW_LEFT);
    EXPECT_EQ(screen_manager.requested_view, VIEW_BRIEFING);
}

TEST_F(SlideViewsTest, AChapterOpensWithItsIntroThenTheMissionPictureAndMap) {
    game_session.current_mission = 1;
    open_chapter_intro(1);
    frame_with(0);
    ASSERT_EQ(screen_manager.current_view, VIEW_CHAPTER_INTRO);
    EXPECT_EQ(slideshow.text_line_count, 2);
    // The fade-in takes 32 frame steps; the speech comes 60 steps after it.
    for (int32_t n = 2; n <= 32; ++n)
        frame_with(0);
    EXPECT_EQ(history_view.history_phase, HISTORY_STEADY);
    for (int32_t n = 1; n < 60; ++n)
        frame_with(0);
    EXPECT_FALSE(spoke("fx\\speech\\intro_01.wav"));
    frame_with(0);
    EXPECT_TRUE(spoke("fx\\speech\\intro_01.wav"));

    press_left();
    EXPECT_EQ(history_view.history_phase, HISTORY_FADING_OUT);
    EXPECT_EQ(frames_until_switch(), 30);  // 32 steps, two of them in the press's frames
    EXPECT_EQ(screen_manager.requested_view, VIEW_MISSION_PICTURE);
    EXPECT_EQ(FakeShowMedia::get().count_starting("stop speech"), 1);

    frames(40);
    ASSERT_EQ(screen_manager.current_view, VIEW_MISSION_PICTURE);
    press_left();
    frames_until_switch();
    EXPECT_EQ(screen_manager.requested_view, VIEW_MISSION_MAP);

    frame_with(0);
    ASSERT_EQ(screen_manager.current_view, VIEW_MISSION_MAP);
    ASSERT_EQ(slideshow.text_line_count, 3);
    // The tests run without a text table: the story gets words of its own.
    std::snprintf(slideshow.text_lines[2].text, kSlideTextBytes, "%s", "The story so far.");
    slideshow.start_typewriter_text(2, 30, 380, 740, 0, 17);
    frames(32);
    EXPECT_TRUE(spoke("fx\\speech\\m1_hist.wav"));  // as soon as the map is steady
    EXPECT_FALSE(slideshow.typewriter_done);
    // The first press only completes the typed story; the second leaves.
    press_left();
    EXPECT_TRUE(slideshow.typewriter_done);
    EXPECT_EQ(history_view.history_phase, HISTORY_STEADY);
    press_left();
    EXPECT_EQ(history_view.history_phase, HISTORY_FADING_OUT);
    frames_until_switch();
    EXPECT_EQ(screen_manager.requested_view, VIEW_BRIEFING);
}

TEST_F(SlideViewsTest, AClickDuringTheFadeInTurnsItBackFromTheLevelReached) {
    open_chapter_end(2);
    for (int32_t n = 0; n < 10; ++n)
        frame_with(0);
    ASSERT_EQ(screen_manager.current_view, VIEW_CHAPTER_END);
    EXPECT_FLOAT_EQ(history_view.history_fade, 10.0f);  // drawn last at level 31 - 9 = 22
    frame_with(MOUSE_RAW_LEFT);
    // This frame draws at level 21 and the fade goes on from there.
    EXPECT_EQ(history_view.history_phase, HISTORY_FADING_OUT);
    EXPECT_FLOAT_EQ(history_view.history_fade, 22.0f);
    EXPECT_EQ(frames_until_switch(), 10);
    EXPECT_EQ(screen_manager.requested_view, VIEW_MAIN_MENU);
    // It never became steady, so the chapter's closing speech never started.
    EXPECT_EQ(FakeShowMedia::get().count_starting("speech"), 0);
}

TEST_F(SlideViewsTest, HistorySpeechOnlyForCampaignMissionsAndChapters) {
    struct Case {
        void (*open)();
        const char* speech;  // nullptr: none
    };
    const Case cases[] = {
        {[] { open_chapter_end(3); }, "speech fx\\speech\\after_03.wav"},
        {[] {
             game_session.current_mission = 20;
             screen_manager.switch_screen(VIEW_MISSION_MAP, 0);
         },
         "speech fx\\speech\\m20_hist.wav"},
        {[] {
             game_session.current_mission = 21;
             screen_manager.switch_screen(VIEW_MISSION_MAP, 0);
         },
         nullptr},
        {[] { open_chapter_end(5); }, nullptr},
    };
    for (const Case& c : cases) {
        screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
        frame_with(0);
        FakeShowMedia::install();
        c.open();
        frames(33);  // the speech starts in the frame the fade-in ends
        const int32_t spoken = FakeShowMedia::get().count_starting("speech");
        if (c.speech) {
            ASSERT_EQ(spoken, 1);
            EXPECT_TRUE(spoke(std::string(c.speech).substr(7)));
        } else {
            EXPECT_EQ(spoken, 0);
        }
    }
}

TEST_F(SlideViewsTest, TheTrailEndingHasItsShapeAndGoesRoundTheJestersForEver) {
    for (const int32_t trail : {0, 2}) {
        slideshow.clear_slideshow();
        for (int32_t line = 0; line < 5; ++line)
            slideshow.add_slide_text_line("caption");
        build_trail_ending_slideshow(trail);
        ASSERT_EQ(slideshow.command_count, 113);
        const SlideCommand& dark = slideshow.commands[58];
        const SlideCommand& light = slideshow.commands[59];
        EXPECT_EQ(dark.kind, SLIDE_ADD_TEXT_FADE_IN);
        EXPECT_EQ(dark.arg, trail == 2 ? 4 : 3);
        EXPECT_EQ(dark.dark, 1);
        EXPECT_EQ(dark.x, 262);
        EXPECT_EQ(light.arg, dark.arg);
        EXPECT_EQ(light.dark, 0);
        EXPECT_EQ(slideshow.commands[112].kind, SLIDE_LOOP);
    }

    // Each speech plays two checks and each video three.
    FakeShowMedia::install(2, 3);
    open_trail_ending(1);
    frames(2000);
    ASSERT_EQ(screen_manager.current_view, VIEW_TRAIL_ENDING);
    const FakeShowMedia& m = FakeShowMedia::get();
    EXPECT_FALSE(slideshow.ended());
    EXPECT_GT(slideshow.cursor, 95);  // inside the jesters' loop
    EXPECT_EQ(m.count_starting("music 21"), 1);
    EXPECT_EQ(m.count_starting("sound 3 fx\\speech\\"), 8);
    EXPECT_GT(m.count_starting("video 0 action_jester.bik"), 16);

    // The button leads back to the trail's map.
    click({625, 465, 150, 36});
    EXPECT_EQ(screen_manager.requested_view, VIEW_TRAIL_MAP);
}

// When no video can be played the jesters' loop has nothing that waits: it goes round once a
// frame, the frames keep coming, and the log says once why the show has no videos.
TEST_F(SlideViewsTest, TheTrailEndingWithoutItsVideosGoesRoundOnceAFrame) {
    FakeShowMedia::install(2, 0);
    testing::internal::CaptureStderr();
    open_trail_ending(1);
    int32_t loop_frames = 0;
    for (int32_t n = 0; n < 2000 && loop_frames < 10; ++n) {
        const bool in_loop = slideshow.cursor > 95;
        const int32_t before = FakeShowMedia::get().count_starting("video 0 action_jester.bik");
        frame_with(0);
        const int32_t played =
            FakeShowMedia::get().count_starting("video 0 action_jester.bik") - before;
        if (!in_loop) continue;
        EXPECT_EQ(played, 8) << "one round of the eight frames a frame";
        ++loop_frames;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loop_frames, 10) << "the show reached its loop";
    EXPECT_EQ(screen_manager.current_view, VIEW_TRAIL_ENDING);
    EXPECT_FALSE(slideshow.ended());
    const size_t at = log.find("cannot be played");
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("cannot be played", at + 1), std::string::npos) << "reported once";
}

}  // namespace
