/*
 * Drives the screen manager through view and page switches on a clock moved by hand, and checks
 * the music, callbacks, pages, pointer shape and campaign progress that result. The music table
 * calls a function with a context and needs no fixture; the other tests share a fixture that
 * registers the interface's views and one extra view whose callbacks log their names. A switch is
 * first requested and then applied by the fixture's frame helper once its delay has run, so a
 * typical test requests, moves the clock, runs a frame and looks. Much of the state is global and
 * is set directly before acting.
 */
#include <array>
#include <vector>

#include "chimps/chimp_table.h"
#include "engine/input/input.h"
#include "engine/sound/sound_system.h"
#include "frontend/frontend_services.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "tests/ui/ui_fixture.h"
#include "ui/build_menu.h"
#include "ui/interface_services.h"
#include "ui/map_input.h"
#include "ui/overlays.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"

namespace {

// One switch and the music request it should give. In `track` and `volume`, -1 stands where the
// request names none, so a row can expect a fade with neither, as the plain switch from 28 to 14
// does. `why` is printed when a row fails and is the row's label.
struct MusicCase {
    int32_t from, to;
    MusicContext context;  // from_view is taken from `from`
    bool fade;
    int32_t track;
    int32_t volume;
    const char* why;
};

// Starting context for the table: a combat campaign at mission 3 of chapter 2 with no track
// selected (-1). The braces zero the other fields, so a row has to name just what differs from
// this.
MusicContext base() {
    MusicContext c{};
    c.game_mode = GAME_MODE_COMBAT_CAMPAIGN;
    c.selected_track = -1;
    c.current_mission = 3;
    c.chapter = 2;
    return c;
}
// Takes the context by value and hands back the changed copy, so the shared base stays as it was
// and calls can be nested to change two fields in one expression. The member pointer lets one
// helper serve whichever int32_t field a row needs.
MusicContext with(MusicContext c, int32_t MusicContext::*field, int32_t value) {
    c.*field = value;
    return c;
}

// The answer depends on more than the destination. Going to view 50 gives track 4 with a fade from
// view 41, track 4 without a fade from view 29, and no track from view 52, so rows with the same
// destination are best read and changed together.
TEST(ViewMusic, EachViewAsksForItsTrack) {
    const MusicContext b = base();
    // A track that is already selected changes the request. From 3 to 41 with track 3 selected
    // nothing is asked for, but with music_fading set as well track 3 is asked for again at volume
    // 100. For view 50 without a mission, track 7 is still named when it is selected and just the
    // fade is dropped.
    const MusicCase cases[] = {
        {3, 41, b, true, 3, 100, "menus play the menu track"},
        {3, 41, with(b, &MusicContext::selected_track, 3), false, -1, -1, "already playing"},
        {3, 41, with(with(b, &MusicContext::selected_track, 3), &MusicContext::music_fading, 1),
         true, 3, 100, "fading out: start it again"},
        {41, 54, b, true, 3, 100, "quick skirmish box"},
        {41, 35, b, false, -1, -1, "map list keeps the music"},
        {16, 14, b, false, -1, -1, "from the object panel"},
        {12, 14, b, false, -1, -1, "from the editor"},
        {28, 14, with(b, &MusicContext::campaign_continues, 1), false, -1, -1,
         "back to a running game"},
        {28, 14, b, true, -1, -1, "the director chooses"},
        {41, 14, with(b, &MusicContext::game_mode, GAME_MODE_TUTORIAL), true, 9, 70, "tutorial"},
        {41, 14,
         with(with(b, &MusicContext::game_mode, GAME_MODE_TUTORIAL), &MusicContext::selected_track,
              9),
         false, -1, -1, "tutorial track on"},
        {14, 29, b, true, 0, -1, "victory"},
        {58, 30, b, false, -1, -1, "from the hall of fame"},
        {41, 45, b, true, 15, 100, "first credits"},
        {41, 45, with(b, &MusicContext::end_credits, 1), true, 38, 100, "end credits"},
        {52, 50, b, false, -1, -1, "after the chapter opening"},
        {29, 50, b, false, 4, -1, "after a victory: stop, then the mission's track"},
        {41, 50, with(b, &MusicContext::current_mission, 1000), true, 7, 100, "no mission"},
        {41, 50,
         with(with(b, &MusicContext::current_mission, 1000), &MusicContext::selected_track, 7),
         false, 7, 100, "no mission, track 7 on"},
        {41, 50, b, true, 4, -1, "a mission"},
        {41, 50, with(b, &MusicContext::map_view_shown, 1), false, -1, -1, "a game was shown"},
        {41, 52, b, true, 52, -1, "chapter 2 opening: 5 x 2 + 42"},
        {41, 53, b, true, 68, -1, "chapter 2 close: 2 + 66"},
        {55, 57, b, false, -1, -1, "trail map from the skirmish menu"},
        {41, 57, b, true, 3, 100, "trail map from elsewhere"},
        {56, 62, b, true, 9, 50, "trail ending"},
        {41, 58, b, false, -1, -1, "hall of fame"},
        {41, 1002, b, false, -1, -1, "scenario editor"},
        {41, 47, b, true, 3, 100, "any other view"},
    };
    for (const MusicCase& c : cases) {
        MusicContext context = c.context;
        // Filled in per row because many rows share the same base context, whose from_view is
        // zero.
        context.from_view = c.from;
        const MusicRequest r = music_for_view_switch(c.to, context);
        EXPECT_EQ(r.fade, c.fade) << c.why;
        EXPECT_EQ(r.track, c.track) << c.why;
        EXPECT_EQ(r.volume, c.volume) << c.why;
    }
    // The request also carries flags that the table has no columns for. `stop` needs a context
    // that comes from the victory view; the checks after it leave from_view at zero.
    MusicContext from_victory = b;
    from_victory.from_view = VIEW_VICTORY;
    EXPECT_TRUE(music_for_view_switch(VIEW_MISSION_PICTURE, from_victory).stop);
    EXPECT_TRUE(music_for_view_switch(VIEW_MAP_EDITOR, b).track15_then_fade);
    EXPECT_TRUE(music_for_view_switch(VIEW_TRAIL_ENDING, b).stop_speech);
    EXPECT_TRUE(
        music_for_view_switch(VIEW_CREDITS, with(b, &MusicContext::end_credits, 1)).restart);
    EXPECT_TRUE(music_for_view_switch(VIEW_GAME, b).director);
}

// Log of the view callbacks in the order they ran. It is a global because the callbacks are free
// functions with no fixture to reach, and SetUp empties it so that one test's calls do not show up
// in the next.
std::vector<const char*> calls;
void on_enter() {
    calls.push_back("enter");
}
void on_redraw() {
    calls.push_back("redraw");
}
void on_frame() {
    calls.push_back("frame");
}
// Folds the argument into the logged word: 0 gives "leave", anything else "leave?". Expecting
// "leave" in the log therefore also checks the argument.
void on_leave(int32_t argument) {
    calls.push_back(argument == 0 ? "leave" : "leave?");
}

// Fixture with the interface's views and overlays registered, plus a view of its own whose
// callbacks write to the log. The view list links to that member by address, so TearDown has to
// take it out before the fixture is destroyed, or the list would keep a pointer to a dead object.
class ScreenManagerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        calls.clear();
        register_interface_views();
        register_overlays();
        // Registered under 41, the number of VIEW_MAIN_MENU, so a switch to the main menu shows up
        // in the log.
        View::register_view(test_view, 41, on_enter, on_redraw, on_frame);
        players.game_state.local_has_keep_and_granary = 1;  // a castle under way: pages are free
    }
    void TearDown() override {
        View::unregister_view(test_view);
        UiTest::TearDown();
    }
    // One turn of the interface loop. The pending switch goes first, so a switch that has fallen
    // due is followed by the new view's turn in the same call; the other way round, the old view
    // would run once more and the new one would wait a frame.
    void frame() {
        screen_manager.apply_pending_switch();
        run_current_view();
    }
    View test_view{};
};

// SetUp has registered these views once already, so both calls here are repeats and must leave the
// list as it was.
TEST_F(ScreenManagerTest, ViewsRegisteredAgainAreListedOnce) {
    register_interface_views();
    View::register_view(test_view, 41, on_enter, on_redraw, on_frame);
    int32_t listed = 0, test_view_entries = 0;
    // The limit of 1000 ends the walk if a record linked twice has made the list circular. Without
    // it such a list would hang the test instead of failing it.
    for (const View* v = view_list; v && listed < 1000; v = v->next, ++listed)
        test_view_entries += v == &test_view ? 1 : 0;
    EXPECT_LT(listed, 1000);  // the walk ends
    EXPECT_EQ(test_view_entries, 1);
    screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
    frame();
    EXPECT_EQ(calls, (std::vector<const char*>{"enter", "redraw", "frame"}));
}

// Follows a switch without a delay, then one with a delay of 500 ms and a leave callback.
TEST_F(ScreenManagerTest, ASwitchTakesEffectWhenItsDelayHasRun) {
    ScreenManager& sm = screen_manager;
    sm.switch_screen(23, 0);  // the old main menu id lands on 41
    frame();
    EXPECT_EQ(sm.current_view, VIEW_MAIN_MENU);
    EXPECT_EQ(calls, (std::vector<const char*>{"enter", "redraw", "frame"}));
    // With no switch pending, the next frame runs the frame callback alone: enter and redraw
    // belong to the arrival.
    calls.clear();
    frame();
    EXPECT_EQ(calls, (std::vector<const char*>{"frame"}));

    sm.leave_callback = on_leave;
    sm.switch_screen(VIEW_LOGOS, 500);
    // The steps add up on one clock: 0, then 499, then the 1 further down make 500, the first
    // moment at which the switch may take effect.
    for (uint32_t ms : {0u, 499u}) {
        advance_ms(ms == 0 ? 0 : ms);
        frame();
        EXPECT_EQ(sm.current_view, VIEW_MAIN_MENU) << ms;
    }
    advance_ms(1);
    // Emptied after the wait, because the main menu was still current and logged its own frames
    // meanwhile.
    calls.clear();
    frame();
    EXPECT_EQ(sm.current_view, VIEW_LOGOS);
    EXPECT_EQ(calls, (std::vector<const char*>{"leave"}));  // no view 3 here: nothing draws
    // The callback serves a single switch: once it has run, the pointer is null and has to be set
    // again for the next one.
    EXPECT_EQ(sm.leave_callback, nullptr);
}

TEST_F(ScreenManagerTest, SwitchingToTheCurrentViewRunsItsEnterAgainWithoutMusic) {
    screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
    frame();
    // A marker set after the first switch has settled, so that just the second switch could
    // replace it. Finding 12 afterwards shows that no new track was requested.
    sound_system.requested_track = 12;
    calls.clear();
    screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
    frame();
    EXPECT_EQ(calls, (std::vector<const char*>{"enter", "redraw", "frame"}));
    EXPECT_EQ(sound_system.requested_track, 12);
}

TEST_F(ScreenManagerTest, ADragUnderWayIsDroppedWhenTheViewChanges) {
    screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
    frame();
    // The box runs from (100, 80) to (300, 200), which is 200 by 120 pixels. The assertion on
    // `dragged` makes sure that this counts as a drag, since otherwise the checks after the switch
    // would pass without proving anything.
    mouse.x = 100, mouse.y = 80;
    mouse.begin_drag_box();
    mouse.x = 300, mouse.y = 200;
    mouse.update_drag_box();
    ASSERT_EQ(mouse.dragged, 1);
    screen_manager.switch_screen(VIEW_LOGOS, 0);
    frame();
    // The state, the flag and both boxes must go together; a box left behind would outlive the
    // view it was drawn in.
    EXPECT_EQ(mouse.drag_state, int32_t(DRAG_NONE));
    EXPECT_EQ(mouse.dragged, 0);
    EXPECT_EQ(mouse.drag_box, (std::array<int32_t, 4>{}));
    EXPECT_EQ(mouse.drag_screen_box, (std::array<int32_t, 4>{}));
}

// Changing the page inside the game view is not immediate even when a delay of 0 is asked for. The
// request becomes a 150 ms delay with a slide running, and the page number changes at the moment
// the slide stands at 50 percent.
TEST_F(ScreenManagerTest, BuildPageChangesSlideAndLandHalfway) {
    ScreenManager& sm = screen_manager;
    sm.current_view = VIEW_GAME;
    // Page 20 is showing and page 25 is the one the game view should show; this difference is what
    // makes the request a page change.
    sm.current_kind = 20;
    sm.game_view_kind = 25;
    sm.switch_screen(VIEW_GAME, 0);
    EXPECT_EQ(sm.switch_delay, 150);
    EXPECT_EQ(view_control_set.slide.active, 1);
    advance_ms(149);
    frame();
    EXPECT_EQ(sm.current_kind, 20);
    advance_ms(1);
    frame();
    EXPECT_EQ(sm.current_kind, 25);
    view_control_set.slide.step();
    EXPECT_EQ(view_control_set.slide.percent, 50);
}

// The clock is not moved here, so hiding and restoring the panel must land on the very next frame,
// unlike the 150 ms slide between build pages. Page 25 hides as 60 and page 61 as 62, so the
// hidden number tells which panel comes back.
TEST_F(ScreenManagerTest, TabHidesAndRestoresTheBottomPanel) {
    ScreenManager& sm = screen_manager;
    const struct {
        int32_t start;
        int32_t after_one, after_two;
    } cases[] = {{25, 60, 25}, {61, 62, 61}};
    for (const auto& c : cases) {
        sm.current_view = VIEW_GAME;
        sm.current_kind = sm.game_view_kind = c.start;
        cycle_game_panel_state();
        frame();
        EXPECT_EQ(sm.current_kind, c.after_one) << c.start;
        cycle_game_panel_state();
        frame();
        EXPECT_EQ(sm.current_kind, c.after_two) << c.start;
    }
}

// A drag box under way on the map keeps the panel: Tab then does nothing.
TEST_F(ScreenManagerTest, TabWaitsForADragBoxToEnd) {
    ScreenManager& sm = screen_manager;
    sm.current_view = VIEW_GAME;
    sm.current_kind = sm.game_view_kind = 25;
    mouse.left_down = 1;
    mouse.dragged = 1;
    cycle_game_panel_state();
    frame();
    EXPECT_EQ(sm.current_kind, 25);
    // With the drag over, the same call hides the panel. This shows that the drag was what held it
    // back before, not some other part of the set-up.
    mouse.left_down = mouse.dragged = 0;
    cycle_game_panel_state();
    frame();
    EXPECT_EQ(sm.current_kind, 60);
}

// Taking over another slot seats this machine there alone; with Shift held the old player's
// men pass to the new slot.
TEST_F(ScreenManagerTest, TakingOverASlotSeatsThisMachineAndShiftBringsTheMen) {
    for (const bool shift : {false, true}) {
        ScreenManager& sm = screen_manager;
        net_session.local_slot = 1;
        // Each slot starts with the foreign id 7, so the loop below can tell a slot that was
        // emptied to kNoPlayerId from one that was left untouched.
        net_session.slot_player_ids.fill(7);
        const int32_t man = chimp_table.create_chimp(1, 1, 800, 800, 0, CHIMP_ARCHER);
        chimp_table[man].status = CHIMP_STATUS_ALIVE;
        keyboard_state.shift = shift ? 1 : 0;
        // A takeover is requested by a nonzero slot number. The frame carries it out and sets the
        // field back to 0, so it happens once.
        sm.pending_slot = 3;
        frame();
        keyboard_state.shift = 0;
        EXPECT_EQ(net_session.local_slot, 3) << shift;
        EXPECT_EQ(sm.pending_slot, 0) << shift;
        for (int32_t slot = 0; slot < int32_t(net_session.slot_player_ids.size()); ++slot)
            EXPECT_EQ(net_session.slot_player_ids[size_t(slot)], slot == 3 ? 1 : kNoPlayerId)
                << shift << " slot " << slot;
        // The man was made for player 1. With Shift he must belong to slot 3 afterwards, and
        // without it he stays with player 1.
        EXPECT_EQ(chimp_table[man].player, shift ? 3 : 1) << shift;
    }
}

// The pointer's shape: busy over everything; the order, delete and editor shapes only with no
// popup or help page up; the other side's blade in its set-up games and campaign chapter.
TEST_F(ScreenManagerTest, ThePointerTakesTheShapeOfWhatItWouldDo) {
    // The inputs the pointer's shape is chosen from, then the shape expected. `side` goes to the
    // local player's slot, and `popup` stands for a confirm panel on the popup stack.
    struct Case {
        const char* what;
        int32_t view, mode, mission, placement, order_hint, side;
        bool busy, popup;
        int32_t shape;
    };
    // Rows come in pairs that differ in one thing, to pin down the precedence. Order hint 2 gives
    // shape 1, but shape 0 once a popup is up, while busy gives 3 in spite of both. For the
    // campaign, the briefings of missions 10 and 11 mark the edge: 6 for the first, 0 for the
    // second.
    const Case cases[] = {
        {"busy", VIEW_GAME, GAME_MODE_SETUP_GAME, 1, 0, 0, 0, true, true, 3},
        {"an order", VIEW_GAME, GAME_MODE_SETUP_GAME, 1, 0, 2, 0, false, false, 1},
        {"an order under a popup", VIEW_GAME, GAME_MODE_SETUP_GAME, 1, 0, 2, 0, false, true, 0},
        {"demolishing", VIEW_GAME, GAME_MODE_SETUP_GAME, 1, 39, kOrderHintNone, 0, false, false, 2},
        {"the map editor", VIEW_MAP_EDITOR, GAME_MODE_MAP_EDITOR, 1, 0, kOrderHintNone, 0, false,
         false, 4},
        {"the other side's game", VIEW_GAME, GAME_MODE_SETUP_GAME, 1, 0, kOrderHintNone, 1, false,
         false, 6},
        {"the other side in the menus", VIEW_MAIN_MENU, GAME_MODE_SETUP_GAME, 1, 0, kOrderHintNone,
         1, false, false, 0},
        {"the campaign's desert chapter", VIEW_GAME, GAME_MODE_COMBAT_CAMPAIGN, 7, 0,
         kOrderHintNone, 0, false, false, 6},
        {"its briefing", VIEW_BRIEFING, GAME_MODE_COMBAT_CAMPAIGN, 10, 0, kOrderHintNone, 0, false,
         false, 6},
        {"another chapter's briefing", VIEW_BRIEFING, GAME_MODE_COMBAT_CAMPAIGN, 11, 0,
         kOrderHintNone, 0, false, false, 0},
    };
    // Each row writes all of its inputs, so no row depends on what the one before it left in the
    // globals.
    for (const Case& c : cases) {
        screen_manager.current_view = c.view;
        game_session.game_mode = c.mode;
        game_session.current_mission = c.mission;
        placement_mode = c.placement;
        mouse.order_hint = c.order_hint;
        net_session.local_slot = 1;
        net_session.slot_side[1] = c.side;
        mouse.busy = c.busy ? 1 : 0;
        popup_stack.current = c.popup ? PANEL_CONFIRM : 0;
        choose_mouse_cursor();
        EXPECT_EQ(mouse.shown_shape, c.shape) << c.what;
    }
    popup_stack.current = 0;
    mouse.busy = 0;
}

TEST_F(ScreenManagerTest, TrailStartTimesRunUpToTheFirstUnplayedMission) {
    TrailBlock& t = game_session.trail_blocks[1];
    // -1 marks a mission as unplayed.
    t.best_times.fill(-1);
    game_session.compute_trail_start_times(2);
    for (int32_t m = 0; m < 30; ++m)
        EXPECT_EQ(t.start_times[size_t(m)], 13560) << m;
    t.best_times[0] = 100;
    t.best_times[1] = -1200;  // counts as 1200
    t.best_times[2] = 50;
    // Each start time is the one before it plus that mission's time: 13560, then + 100 = 13660, +
    // 1200 = 14860, + 50 = 14910. Mission 3 has no time yet, so it still gets a start but passes
    // none on.
    game_session.compute_trail_start_times(0);
    EXPECT_EQ(t.start_times[0], 13560);
    EXPECT_EQ(t.start_times[1], 13660);
    EXPECT_EQ(t.start_times[2], 14860);
    EXPECT_EQ(t.start_times[3], 14910);
    EXPECT_EQ(t.start_times[4], 13560);  // beyond the unplayed mission: left as it was
    // The other trail counts from a start of its own, 13200 rather than 13560.
    EXPECT_EQ(game_session.trail_blocks[0].start_time, 13200);
}

// No view is registered under 777. The switch still goes through and changes current_view, but no
// callback runs and the control list that was active before stays in place.
TEST_F(ScreenManagerTest, AViewWithoutARecordDrawsNothingAndKeepsTheList) {
    ControlList* before = view_control_set.active_list;
    screen_manager.switch_screen(777, 0);
    frame();
    EXPECT_EQ(screen_manager.current_view, 777);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(view_control_set.active_list, before);
}

}  // namespace

namespace {

// A win stores the number of the following mission as the best, so mission 2 gives 3 and mission
// 40 gives 41. A mission chosen from a list, or a game with all missions open, leaves the best at
// its starting value: 1 for a combat chapter, 33 for the economics missions.
TEST_F(ScreenManagerTest, WonMissionsLeadOnAndRecordTheChaptersBest) {
    const struct {
        bool economic;
        int32_t chapter, mission, chosen, open;
        int32_t view;
        int32_t best;  // of the mission's chapter, or the economics best
        const char* why;
    } cases[] = {
        {false, 2, 5, 0, 0, VIEW_CHAPTER_INTRO, 6, "6 = 5 x 2 - 4 opens chapter 2"},
        {false, 1, 2, 0, 0, VIEW_VICTORY, 3, "within a chapter"},
        {false, 1, 2, 1, 0, VIEW_MISSION_PICTURE, 1, "chosen from a list: no progress"},
        {false, 1, 2, 0, 1, VIEW_VICTORY, 1, "all missions open: no progress"},
        {false, 4, 20, 0, 0, VIEW_VICTORY, 21, "past the last mission"},
        {true, 1, 2, 1, 0, VIEW_BRIEFING, 33, "a chosen campaign mission"},
        {true, 1, 40, 0, 0, VIEW_VICTORY, 41, "economics missions count from 33"},
        {true, 1, 32, 1, 0, VIEW_BRIEFING, 33, "an economics mission chosen from its list"},
        {true, 1, 33, 0, 0, VIEW_VICTORY, 34, "an economics mission won"},
    };
    for (const auto& c : cases) {
        ScreenManager& sm = screen_manager;
        // Both objects go back to their starting values before the row's fields are written;
        // constructing them later would wipe the row. The rows that expect no progress rely on
        // these starting values.
        sm.construct();
        game_session.construct();
        game_session.chapter = c.chapter;
        game_session.current_mission = c.mission;
        game_session.mission_chosen = c.chosen;
        game_session.missions_open = c.open;
        game_session.campaign_continues = 1;
        if (c.economic)
            sm.on_economic_mission_won();
        else
            sm.on_combat_mission_won();
        // The win merely requests a view, so the request is read directly and no frame is run.
        EXPECT_EQ(sm.requested_view, c.view) << c.why;
        // The index is mission / 5, held to 3. Mission 2 reads entry 0, mission 5 reads entry 1,
        // the chapter that mission 6 opens, and mission 20 would give 4 and is held to 3.
        EXPECT_EQ(c.economic ? game_session.economic_best
                             : game_session.chapter_best[size_t(std::min(3, (c.mission) / 5))],
                  c.best)
            << c.why;
        // The mark for a chosen mission is used up by the win, so the next one counts as progress
        // again unless it is chosen too.
        EXPECT_EQ(game_session.mission_chosen, 0) << c.why;
    }
    game_session.current_mission = 10;
    game_session.apply_campaign_progress_flags();
    EXPECT_EQ(game_session.jester_flag, 1);
    EXPECT_EQ(game_session.lady_flag, 0);
}

}  // namespace

// The build menu a game opens on: the keep first, then the granary, and no building at all where
// the local player only fights.
TEST_F(ScreenManagerTest, TheGameViewOpensOnThePageTheCastleAllows) {
    ScreenManager& sm = screen_manager;
    // `kept` is the page the game view remembers from before and `page` the one it must open on.
    // In these rows 13 is the page for placing the keep, 49 the one for the granary, and 48 the
    // one without building.
    const struct {
        int32_t mode, slot, net_mode, scenario_type;
        bool keep, granary;
        int32_t troops, from_view, kept, page;
        const char* why;
    } cases[] = {
        {GAME_MODE_ECONOMIC_CAMPAIGN, 1, 0, 1, false, false, 0, VIEW_MAIN_MENU, 25, 13, "no keep"},
        {GAME_MODE_ECONOMIC_CAMPAIGN, 1, 0, 1, true, false, 0, VIEW_MAIN_MENU, 25, 49,
         "no granary"},
        {GAME_MODE_ECONOMIC_CAMPAIGN, 1, 0, 1, true, true, 0, VIEW_MAIN_MENU, 25, 25, "both"},
        {GAME_MODE_ECONOMIC_CAMPAIGN, 1, 0, 1, false, false, 0, VIEW_MAIN_MENU, 61, 13,
         "from another view even the troop panel gives way"},
        {GAME_MODE_ECONOMIC_CAMPAIGN, 1, 0, 1, false, false, 0, VIEW_GAME, 61, 61,
         "within the game view the troop panel stays"},
        {GAME_MODE_ECONOMIC_CAMPAIGN, 1, 0, 1, true, false, 0, VIEW_MAIN_MENU, 13, 13,
         "the keep page is not traded for the granary page"},
        {GAME_MODE_COMBAT_CAMPAIGN, 1, 0, 1, false, false, 5, VIEW_MAIN_MENU, 25, 48,
         "troops and no keep"},
        {GAME_MODE_COMBAT_CAMPAIGN, 1, 0, 1, false, false, 5, VIEW_MAIN_MENU, 60, 60,
         "the hidden panel stays hidden"},
        {GAME_MODE_MAP_PLAY, 1, 0, 0, true, true, 0, VIEW_MAIN_MENU, 25, 48, "scenario type 0"},
        {GAME_MODE_MAP_PLAY, 2, 0, 1, true, true, 0, VIEW_MAIN_MENU, 25, 48, "second slot"},
        {GAME_MODE_TUTORIAL, 2, 0, 1, false, false, 0, VIEW_MAIN_MENU, 25, 48, "tutorial slot 2"},
        {GAME_MODE_SETUP_GAME, 0, NET_MODE_SKIRMISH_SETUP, 1, false, false, 0, VIEW_MAIN_MENU, 25,
         48, "skirmish set-up preview"},
        {GAME_MODE_MAP_EDITOR, 1, 0, 1, false, false, 0, VIEW_MAIN_MENU, 25, 25, "the editor"},
        {GAME_MODE_ECONOMIC_CAMPAIGN, 1, 0, 1, false, false, 0, VIEW_MAIN_MENU, 48, 48,
         "no building stays"},
    };
    for (const auto& c : cases) {
        sm.current_view = c.from_view;
        sm.current_kind = 61;
        sm.game_view_kind = c.kept;
        game_session.game_mode = c.mode;
        net_session.net_mode = c.net_mode;
        net_session.local_slot = c.slot;
        scenario_saved_state.scenario_type = c.scenario_type;
        // Undoes the fixture's setting, under which the pages are free; with it left at 1 the keep
        // and granary checks would have no effect.
        players.game_state.local_has_keep_and_granary = 0;
        PlayerRecord& r = players[c.slot];
        // Entry 0 is the keep and entry 2 the granary. A nonzero structure number means that it
        // stands; 7 and 9 are arbitrary.
        r.key_structures[0].structure = c.keep ? 7 : 0;
        r.key_structures[2].structure = c.granary ? 9 : 0;
        r.troops = c.troops;
        sm.switch_screen(VIEW_GAME, 0);
        // The page is settled when the switch is requested, so no frame is needed. The remembered
        // page must change along with the requested one, or the next return to the game view would
        // start from the old page.
        EXPECT_EQ(sm.requested_kind, c.page) << c.why;
        EXPECT_EQ(sm.game_view_kind, c.page) << c.why;
    }
}

// The notices over the map while the castle is not begun, and the pages that give way once it is.
TEST_F(ScreenManagerTest, NoKeepAndNoGranaryNoticesGiveWayToTheFirstPage) {
    ScreenManager& sm = screen_manager;
    game_session.game_mode = GAME_MODE_ECONOMIC_CAMPAIGN;
    net_session.local_slot = 1;
    scenario_saved_state.scenario_type = 1;
    players.game_state.local_has_keep_and_granary = 0;
    PlayerRecord& r = players[1];
    // Reads the state of the notice overlay: 0 is hidden, 1 the notice shown without a keep, 2 the
    // one shown without a granary.
    const auto notice = [] { return find_overlay(20)->shown; };
    sm.current_view = VIEW_GAME;
    sm.current_kind = 13;
    show_start_notices();
    EXPECT_EQ(notice(), 1);

    r.key_structures[0].structure = 7;
    show_start_notices();
    EXPECT_EQ(notice(), 1) << "the keep page waits for the granary too";
    sm.current_kind = 49;
    show_start_notices();
    EXPECT_EQ(notice(), 2);
    check_granary_page();
    // A switch_delay of -1 means that no switch is pending.
    EXPECT_EQ(sm.switch_delay, -1) << "no granary: the page stays";

    r.troops = 3;
    sm.current_kind = 25;
    show_start_notices();
    EXPECT_EQ(notice(), 2) << "with troops the notice is left as it was";
    r.troops = 0;
    show_start_notices();
    EXPECT_EQ(notice(), 0);

    r.key_structures[2].structure = 9;
    sm.current_kind = 49;
    // The granary now stands, so this call starts the change to page 10. The repeat after 100 ms
    // must not start it afresh: 100 + 50 = 150 ms is just enough for the first request, and a
    // restarted delay would leave page 49 showing.
    check_granary_page();
    advance_ms(100);  // a page change within the game view slides
    check_granary_page();
    advance_ms(50);
    frame();
    EXPECT_EQ(sm.current_kind, 10);

    sm.current_kind = 13;
    set_overlay_visible(20, 1);
    sm.switch_screen(VIEW_MAIN_MENU, 500);
    show_start_notices();
    EXPECT_EQ(notice(), 1) << "a switch under way is left to finish";
    // Drops the pending switch to the main menu by hand. The next call is then free to hide the
    // notice and request page 10, which is why the game view is still current at the end.
    sm.switch_delay = -1;
    show_start_notices();
    EXPECT_EQ(notice(), 0);
    advance_ms(150);
    frame();
    EXPECT_EQ(sm.current_view, VIEW_GAME);
    EXPECT_EQ(sm.current_kind, 10);
}
