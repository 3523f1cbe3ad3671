/*
 * Checks what one pass of the main loop does, and in which order, without running the real work.
 * Each step of the loop is replaced by a recorder that adds its name to a shared list; a test sets
 * the view, the window state and the ticks due, runs a pass and reads the list. Time is a fake
 * clock that moves only when a tick or a test advances it, so pauses and tick costs come out
 * exact. The list and the tick settings are globals, which the fixture clears before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "engine/gfx/display.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "rules/game_session.h"
#include "tests/support/game_fixture.h"
#include "ui/interface_services.h"
#include "ui/minimap.h"
#include "ui/screen_manager.h"

namespace {

// These are globals because the recorders are lambdas without captures, stored as plain function
// pointers.
std::vector<std::string> calls;
int32_t ticks_this_frame;
// How far each game tick moves the fake clock, standing in for the time real work would take.
uint32_t tick_cost_ms;

#define RECORD(name) [] { calls.push_back(name); }
// Puts the argument into the name, so the order of the layers can be checked too: dragging panel 1
// is recorded as drag1.
#define RECORD_ARG(name) [](int32_t a) { calls.push_back(std::string(name) + std::to_string(a)); }

void install_recorders() {
    // Starts out zeroed, so a step without a recorder is a null pointer; a step newly called by
    // the loop needs its line here.
    LoopSteps s{};
    s.play_time_reminders = RECORD("reminders");
    s.ally_request_tick = RECORD("ally");
    s.keyboard_update = RECORD("keyboard");
    s.apply_pending_switch = RECORD("switch");
    s.music_director = RECORD("music");
    s.receive_packets = RECORD("receive");
    s.mouse_update = RECORD("mouse");
    s.choose_mouse_cursor = RECORD("cursor");
    s.ticks_to_run = [](int32_t) {
        calls.push_back("ticks_to_run");
        return ticks_this_frame;
    };
    s.autosave_tick = RECORD("autosave");
    s.tick_interface_redraw = RECORD("redraw_tick");
    s.run_due_chores = RECORD("chores");
    s.run_game_tick = [] {
        calls.push_back("game_tick");
        // Makes the tick appear to take time, which the loop then measures.
        platform::fake_clock_advance(tick_cost_ms);
    };
    s.video_update = RECORD("video");
    s.tick_power_hint_flash = RECORD("hint");
    s.watch_stalls = RECORD("stalls");
    s.resend_face_rows = RECORD("faces");
    s.key_scroller_update = RECORD("scroller");
    s.drag_panel = RECORD_ARG("drag");
    s.handle_view_input = RECORD("view_input");
    s.draw_markers = RECORD("markers");
    s.draw_map_view = RECORD("map_view");
    s.draw_visible_overlays = RECORD("overlays");
    s.pick_under_mouse = RECORD("pick");
    s.draw_drag_box = RECORD("drag_box");
    s.draw_overlay_icons = RECORD("icons");
    s.draw_view_marks = RECORD("view_marks");
    s.draw_video_slot = RECORD_ARG("video_slot");
    s.run_current_view = RECORD("view");
    s.walk_controls = RECORD_ARG("walk");
    s.update_controls = RECORD("controls");
    // A minimap refreshed by the fast pass renders: it is asked to, whether or not the view moved.
    s.update_editor_minimap = [] {
        calls.push_back(minimap.redraw ? "editor_minimap" : "editor_minimap unasked");
        // Spends the request as a real drawing would, so the next frame has to ask again to be
        // recorded as asked.
        minimap.redraw = 0;
    };
    s.update_panel_minimap = [] {
        calls.push_back(minimap.redraw ? "panel_minimap" : "panel_minimap unasked");
        minimap.redraw = 0;
    };
    s.draw_open_panel = RECORD_ARG("panel");
    s.copy_panel_areas = RECORD("panel_areas");
    s.fx_update_frame = RECORD("fx");
    s.present = RECORD("present");
    s.wait_message = RECORD("wait");
    loop_steps = s;
}

using Calls = std::vector<std::string>;

// Compares whole names, so a minimap drawn without being asked, recorded with a suffix, does not
// count as the plain one.
bool has(const std::string& name) {
    return std::find(calls.begin(), calls.end(), name) != calls.end();
}

}  // namespace

class FrameLoopTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        calls.clear();
        ticks_this_frame = 0;
        tick_cost_ms = 0;
        install_recorders();
        display.set_video_mode(1, -1);
        // The window starts in front; a suspended one would skip the drawing steps and, outside a
        // network game, idle.
        display.active = 1;
        display.suspended = 0;
    }
};

TEST_F(FrameLoopTest, FrameRunsInputTicksAndDrawingInOrder) {
    screen_manager.current_view = VIEW_LOGOS;
    // Two ticks are due, so the run from chores to hint appears twice in the expected list, with
    // packets received after each tick and not just once a frame.
    ticks_this_frame = 2;
    ASSERT_TRUE(run_loop_pass());
    const Calls expected = {
        "reminders", "ally", "keyboard", "switch", "music", "receive", "mouse", "cursor",
        "ticks_to_run", "autosave", "redraw_tick", "chores", "game_tick", "receive", "video",
        "hint", "chores", "game_tick", "receive", "video", "hint",
        // drawing: the popup layers take the mouse top first
        "scroller", "drag1", "drag2", "drag0", "view_input", "markers", "video",
        // off the map views the full interface pass runs
        "video_slot2", "view", "video_slot1", "walk1", "controls", "walk3", "panel0", "panel2",
        "panel1", "video_slot0", "panel_areas", "fx", "present"};
    EXPECT_EQ(calls, expected);
}

TEST_F(FrameLoopTest, MapViewFastPassRefreshesOnlyTheMinimapEverySecondFrame) {
    screen_manager.current_view = VIEW_GAME;
    screen_manager.current_kind = 10;
    // At zero the frame is due a minimap refresh; the next frame, run below, is not.
    screen_manager.redraw_counter = 0;
    run_loop_pass();
    const Calls map_part = {"markers",  "map_view", "overlays",   "pick",
                            "drag_box", "icons",    "view_marks", "video"};
    // Looks for the map steps as one unbroken run, so a step slipping in between them fails the
    // test as well.
    auto at = std::search(calls.begin(), calls.end(), map_part.begin(), map_part.end());
    EXPECT_NE(at, calls.end());
    EXPECT_TRUE(has("stalls"));
    EXPECT_TRUE(has("faces"));
    // The view step belongs to the full interface pass, so its absence shows that the fast pass
    // was taken.
    EXPECT_FALSE(has("view"));
    EXPECT_TRUE(has("panel_minimap"));
    EXPECT_EQ(game_session.game_running, 1);
    calls.clear();
    run_loop_pass();
    EXPECT_FALSE(has("panel_minimap"));
    EXPECT_FALSE(has("view"));
}

// The map editor's minimap is refreshed by every fast pass, whether or not the view moved.
TEST_F(FrameLoopTest, MapEditorFastPassRendersItsMinimapEveryFrame) {
    screen_manager.current_view = VIEW_MAP_EDITOR;
    screen_manager.current_kind = 10;
    screen_manager.redraw_counter = 0;
    for (int32_t frame = 0; frame < 2; ++frame) {
        // Cleared for each frame, or the first frame's minimap would satisfy the check on the
        // second.
        calls.clear();
        run_loop_pass();
        EXPECT_TRUE(has("editor_minimap")) << frame;
        EXPECT_FALSE(has("view")) << frame;
    }
}

// A selection chore asks the interface for a full pass (the troop panel shows the selection);
// the frame that ran the chore draws one and spends the request.
TEST_F(FrameLoopTest, AChoresRedrawRequestGivesItsFrameAFullPass) {
    screen_manager.current_view = VIEW_GAME;
    screen_manager.current_kind = 10;
    screen_manager.redraw_counter = 0;
    // Chores run ahead of a tick, so at least one tick is made due.
    ticks_this_frame = 1;
    // Replaces the recorder SetUp installed, but still notes the name before changing the
    // selection.
    loop_steps.run_due_chores = [] {
        calls.push_back("chores");
        chimp_table.share_selection_as_tribe(1, 0);
    };
    run_loop_pass();
    EXPECT_TRUE(has("view"));
    // The request must be gone by the end of the frame, or the following frames would draw the
    // full pass again.
    EXPECT_EQ(interface_requests.full_redraw, 0);
    EXPECT_EQ(screen_manager.redraw_counter, 1);
}

TEST_F(FrameLoopTest, TickCostIsMeasuredPerBatchAndKeptOverEmptyFrames) {
    screen_manager.current_view = VIEW_LOGOS;
    ticks_this_frame = 3;
    tick_cost_ms = 7;
    run_loop_pass();
    // Three ticks of 7 ms take 21 ms together, and the batch is divided by its count.
    EXPECT_EQ(ms_per_logic_tick, 7u);
    EXPECT_EQ(logic_ticks_due, 3);
    ticks_this_frame = 0;
    run_loop_pass();
    // A frame without ticks has nothing to divide by, so the last measurement stands.
    EXPECT_EQ(ms_per_logic_tick, 7u);
}

TEST_F(FrameLoopTest, BackgroundWindowWithoutNetworkGameIdlesAndStopsTheClocks) {
    screen_manager.current_view = VIEW_GAME;
    screen_manager.redraw_counter = 0;
    ticks_this_frame = 1;
    run_loop_pass();  // an unpaused frame in the game
    // Zero means no pause is running; the clocks below are only meaningful from that state.
    ASSERT_EQ(paused_since_ms, 0u);
    session_start_ms = 5000;
    game_session.play_start_time = 6000;

    platform::post_message({platform::MessageKind::activate, 0});
    run_loop_pass();  // the window procedure takes the deactivation
    EXPECT_EQ(display.suspended, 1);

    calls.clear();
    // Three idle passes one second apart put 3000 ms on the clock while the window is in the
    // background.
    for (int i = 0; i < 3; ++i) {
        run_loop_pass();
        advance_ms(1000);
    }
    // An idle pass still updates the sound effects and receives packets, then waits for a message;
    // it neither ticks nor draws.
    EXPECT_EQ(calls,
              (Calls{"fx", "receive", "wait", "fx", "receive", "wait", "fx", "receive", "wait"}));

    platform::post_message({platform::MessageKind::activate, 1});
    // This pass takes the activation message; the frame that is checked is the next one, hence the
    // clear in between.
    run_loop_pass();
    calls.clear();
    run_loop_pass();
    EXPECT_TRUE(has("game_tick"));
    EXPECT_TRUE(has("present"));
    // The three background seconds count neither as play time nor as game time.
    EXPECT_EQ(session_start_ms, 8000u);
    EXPECT_EQ(game_session.play_start_time, 9000u);
    EXPECT_EQ(inactive_since_ms, 0u);
    EXPECT_EQ(paused_since_ms, 0u);
}

TEST_F(FrameLoopTest, NetworkGameInTheBackgroundTicksWithoutDrawing) {
    net_session.net_mode = NET_MODE_NETWORK;
    screen_manager.current_view = VIEW_GAME;
    // The background state is set directly, without a message, so the single pass below is already
    // the one under test.
    display.active = 0;
    display.suspended = 1;
    ticks_this_frame = 2;
    run_loop_pass();
    // Both due ticks run although nothing is drawn and no input is read, and the loop does not
    // stop to wait for a message.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "game_tick"), 2);
    EXPECT_TRUE(has("stalls"));
    EXPECT_FALSE(has("mouse"));
    EXPECT_FALSE(has("present"));
    EXPECT_FALSE(has("map_view"));
    EXPECT_FALSE(has("wait"));
}

TEST_F(FrameLoopTest, PausedGameMovesThePlayStartForward) {
    screen_manager.current_view = VIEW_GAME;
    game_session.play_start_time = 1000;
    game_session.game_paused = 1;
    run_loop_pass();
    const uint32_t paused_at = paused_since_ms;
    // The pass notes when the pause began, and any value but 0 means the game is paused.
    EXPECT_NE(paused_at, 0u);
    advance_ms(2500);
    game_session.game_paused = 0;
    run_loop_pass();
    // The 2500 ms of pause are added to the start of 1000, so they do not count as play time.
    EXPECT_EQ(game_session.play_start_time, 3500u);
    EXPECT_EQ(paused_since_ms, 0u);
}

TEST_F(FrameLoopTest, QuitRequestClosesTheWindowAtTheEndOfThePass) {
    screen_manager.current_view = VIEW_LOGOS;
    display.quit_request = 1;
    EXPECT_TRUE(run_loop_pass());
    // The request is spent in the pass that acts on it, so the window is asked to close only once.
    EXPECT_EQ(display.quit_request, 0);
    EXPECT_TRUE(run_loop_pass());   // the close message: the window goes, quit is posted
    EXPECT_FALSE(run_loop_pass());  // the quit message ends the loop
}
