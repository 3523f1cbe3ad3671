/*
 * Checks how overlays are shown, hidden, timed out and placed, mostly without real drawing. The
 * fixture registers the global overlay list afresh, hides every entry and swaps its draw routine
 * for a recorder, so a test can count draws instead of looking at pixels. Time passes only through
 * advance_ms, and a time-out takes effect in the next draw_visible_overlays call, so the tests
 * call them in turn. The test of the warning sign needs the real routines and registers them
 * again.
 */
#include <vector>

#include "rules/game_session.h"
#include "tests/ui/ui_fixture.h"
#include "ui/overlays.h"
#include "ui/screen_manager.h"

namespace {

struct Drawn {
    int32_t x, y, value;
};
std::vector<Drawn> drawn;
void record_draw(int32_t x, int32_t y, int32_t value) {
    drawn.push_back({x, y, value});
}

class OverlaysTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        register_overlays();
        // This has to follow register_overlays, which would put the real routines and shown values
        // back over the recorder and the zeros.
        for (Overlay* o = overlay_list; o; o = o->next) {
            o->shown = 0;
            o->draw = record_draw;
        }
        drawn.clear();
    }
    void TearDown() override {
        register_overlays();  // their own callbacks and shown values back
        UiTest::TearDown();
    }
};

// The loop makes 52 passes, at 0 to 5100 ms, and draws before it moves the clock. The count
// therefore says that no pass was skipped, and the visibility check that the last one hid the
// overlay.
TEST_F(OverlaysTest, ATimedOverlayDrawsOnceMoreAfterItsTime) {
    show_overlay_for(24, 1, 5000);
    int32_t frames = 0;
    for (int32_t ms = 0; ms <= 5100; ms += 100) {
        const size_t before = drawn.size();
        draw_visible_overlays();
        if (drawn.size() > before) ++frames;
        advance_ms(100);
    }
    EXPECT_EQ(frames, 52);  // 0, 100, ... 5000 and the frame at 5100 that hides it
    EXPECT_FALSE(is_overlay_visible(24));
}

TEST_F(OverlaysTest, TogglingTwiceRestoresTheHiddenStateWithoutATimeOut) {
    show_overlay_for(22, 3, 100);
    // The toggle hides a shown overlay even though 5 differs from the 3 it shows. The next toggle
    // shows it with the new value and drops the old 100 ms limit.
    toggle_overlay(22, 5);
    EXPECT_FALSE(is_overlay_visible(22));
    toggle_overlay(22, 5);
    EXPECT_TRUE(is_overlay_visible(22));
    EXPECT_EQ(find_overlay(22)->time_out, -1);
    EXPECT_EQ(find_overlay(22)->shown, 5);
    // Unknown ids are taken silently.
    for (int32_t id : {8, 31, -1}) {
        set_overlay_visible(id, 1);
        toggle_overlay(id, 1);
        EXPECT_FALSE(is_overlay_visible(id));
    }
}

// The calendar reads the interface's word for the no-keep warning, whichever way it came or went.
TEST_F(OverlaysTest, TheWarningOverlaySetsTheCalendarWordWhileShown) {
    struct Step {
        const char* what;
        void (*act)();
        int32_t word;
    };
    // The rows run in order and each starts from the state the last one left: "timed out" needs
    // the 500 ms of the row before it, and "another overlay" starts with 20 hidden. The word is 1
    // for any shown value, 2 included.
    const Step steps[] = {
        {"shown", [] { set_overlay_visible(20, 2); }, 1},
        {"hidden", [] { set_overlay_visible(20, 0); }, 0},
        {"toggled on", [] { toggle_overlay(20, 1); }, 1},
        {"toggled off", [] { toggle_overlay(20, 1); }, 0},
        {"another overlay", [] { set_overlay_visible(21, 1); }, 0},
        {"shown for a while", [] { show_overlay_for(20, 1, 500); }, 1},
        {"timed out",
         [] {
             advance_ms(600);
             draw_visible_overlays();
         },
         0},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(game_session.calendar_word, s.word) << s.what;
    }
}

// The no-keep and no-granary sign belongs to the map views: elsewhere, or in the tutorial, it
// takes itself down the first time it is drawn.
TEST_F(OverlaysTest, TheWarningSignStaysOnlyOnTheMapViewsOutsideTheTutorial) {
    struct Case {
        int32_t view, mode;
        bool stays;
    };
    // The third row differs from the first only in its view and the fourth only in its mode, so
    // each condition is tested alone.
    const Case cases[] = {
        {VIEW_GAME, GAME_MODE_SETUP_GAME, true},
        {VIEW_GAME_OBJECT_PANEL, GAME_MODE_MAP_PLAY, true},
        {VIEW_MAIN_MENU, GAME_MODE_SETUP_GAME, false},
        {VIEW_GAME, GAME_MODE_TUTORIAL, false},
    };
    // The sign takes itself down inside its own draw routine, which the fixture replaced with the
    // recorder.
    register_overlays();
    for (const Case& c : cases) {
        screen_manager.current_view = c.view;
        game_session.game_mode = c.mode;
        set_overlay_visible(20, 2);
        draw_visible_overlays();
        EXPECT_EQ(is_overlay_visible(20), c.stays) << c.view << " " << c.mode;
        EXPECT_EQ(warning_speech_latch, c.stays ? 1 : 0) << "spoken once when shown";
        set_overlay_visible(20, 0);
    }
}

TEST_F(OverlaysTest, AnchorsPlaceOverlaysByScreenEdgeOrLayout) {
    // The expected sums are a place on an 800 x 600 layout plus the extra room: 224 across and 168
    // down for an edge anchor, half of that, 112 and 84, for a centred layout. Overlay 1 thus sits
    // at 424 + 168 = 592, or 128 lower at 720 without the bottom panel.
    display.set_video_mode(1, SCREEN_MODE_1024X768);
    const struct {
        int32_t id;
        int32_t view, kind;
        int32_t x, y;
    } cases[] = {
        {1, VIEW_GAME, 10, 4, 424 + 168},        // bottom, left
        {1, VIEW_GAME, 60, 4, 424 + 168 + 128},  // the bottom panel is hidden
        {1, VIEW_GAME, 62, 4, 424 + 168 + 128},
        {1, VIEW_MAP_EDITOR, 231, 4, 424 + 168 + 128},
        {1, VIEW_GAME_OBJECT_PANEL, 5, 4, 424 + 168 - 20},
        {2, VIEW_GAME, 10, 630 + 224, 9},          // top, right
        {23, VIEW_GAME, 10, 400 + 112, 230 + 84},  // inside the layout
        {22, VIEW_GAME, 10, 660 + 224, 40 + 84},   // layout, right
        {14, VIEW_GAME, 10, 200 + 112, 34},        // top, layout
    };
    for (const auto& c : cases) {
        screen_manager.current_view = c.view;
        screen_manager.current_kind = c.kind;
        int32_t x, y;
        overlay_position(*find_overlay(c.id), x, y);
        EXPECT_EQ(x, c.x) << c.id << " in " << c.view << "/" << c.kind;
        EXPECT_EQ(y, c.y) << c.id << " in " << c.view << "/" << c.kind;
    }
}

}  // namespace
