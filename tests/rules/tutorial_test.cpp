/*
 * Drives the tutorial script with a simulated clock and checks what completes a step, what a step
 * permits, and which text, speech and arrow go with it. The hooks are replaced by small functions
 * over open_popup, mode_now and quits, which stand in for the real panels, placement and menu. A
 * test sets a page with at(), reports what the player did, runs the script with tick() and reads
 * the shared `tutorial` state. Between steps the order matters: a step must be done before Next is
 * taken, and the following step begins only in a script run after the fade-out has lasted its
 * time.
 */
#include "rules/tutorial.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/display.h"
#include "net/chore.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_types.h"
#include "tests/support/game_fixture.h"
#include "ui/screen_manager.h"
#include "ui/tutorial_hint.h"

namespace {

// Kept outside the fixture so that the captureless hook functions can reach them; SetUp has to
// restore them, or one test's popup would carry over into the next. -1 means that no panel is
// open.
int32_t open_popup = -1;
int32_t mode_now = 0;
int32_t quits = 0;

class TutorialTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        open_popup = -1;
        mode_now = quits = 0;
        // From here on the script sees and opens panels only through these variables, so a test
        // can close the box by writing -1 and read back which panel the script asked for.
        tutorial_hooks.open_panel = [] { return open_popup; };
        tutorial_hooks.show_panel = [](int32_t id) { open_popup = id; };
        tutorial_hooks.placement_mode = [] { return mode_now; };
        tutorial_hooks.quit_to_menu = [] { ++quits; };
        game_session.game_mode = GAME_MODE_TUTORIAL;
        screen_manager.current_view = VIEW_GAME;
        // This machine plays slot 1, as the tutorial's start claims it.
        ASSERT_TRUE(net_session.issue_chore(CHORE_JOIN_SESSION));
        // The tests write the player's figures straight into players[1], which only reaches the
        // script if this machine really holds slot 1.
        ASSERT_EQ(net_session.local_slot, 1);
        reset_tutorial();
    }
    void TearDown() override {
        // The hooks go first, so the base class's teardown can't call back into this file's
        // functions.
        tutorial_hooks = {};
        GameTest::TearDown();
    }
    // The script on a page of a step, faded in and waiting for the player.
    static void at(int32_t step, int32_t page = 0) {
        // Clears counters and the last action, so cases in a loop don't influence each other. It
        // leaves players, screen_manager and mode_now alone; a test must set those itself.
        reset_tutorial();
        TutorialState& t = tutorial;
        t.step = step;
        // The page count is filled in by hand because the step is set directly instead of being
        // begun by the script. Without it, Next could not tell a further page from the end of the
        // step.
        t.pages = TUTORIAL_PAGES[size_t(step)];
        t.page = page;
        // Next is ignored while the box fades in, so the fade is skipped. The popup is marked open
        // below for a similar reason: the script would otherwise open the box itself.
        t.wait_kind = TUTORIAL_WAIT_NONE;
        open_popup = PANEL_TUTORIAL_HINT;
    }
    static void tick() {
        // Time moves before the script runs, and by less than one 32 ms fade unit, so a tick alone
        // hardly moves a fade.
        advance_ms(25);
        advance_tutorial_script();
    }
    // The chores issued so far come due and are applied.
    static void apply_due_chores() {
        // A chore issued now is due only after the latency in turns, so the turn counter jumps
        // ahead by that much before the due ones are run.
        game_session.turn += net_session.chore_latency;
        net_session.run_due_chores();
    }
    // Presses Next and lets the fade-out run out: the next step has begun.
    static void next_step() {
        // Works only when the step is already done and not fading, as Next is otherwise ignored.
        // The 1100 ms outlast the 1024 ms fade, and the script run after them begins the next
        // step, whose own fade-in then starts.
        on_tutorial_hint_button(TUTORIAL_BUTTON_NEXT);
        advance_ms(1100);
        advance_tutorial_script();
    }
};

// What the player does, as the hooks report it.
struct Report {
    // An action of 0 means that nothing is noted; the value is then ignored.
    int32_t action, value;        // tutorial_note_action, when action is set
    std::vector<int32_t> counts;  // tutorial_count_action kinds, in order
    int32_t view, kind;
};
Report nothing() {
    return {0, 0, {}, VIEW_GAME, 0};
}
Report noted(int32_t action, int32_t value) {
    return {action, value, {}, VIEW_GAME, 0};
}
Report counted(std::vector<int32_t> kinds) {
    return {0, 0, std::move(kinds), VIEW_GAME, 0};
}
// A kind has meaning only together with its view: kind 2 is the keep's panel in
// VIEW_GAME_OBJECT_PANEL but a build page in VIEW_GAME, and a step that asks for the panel must
// tell them apart.
Report showing(int32_t view, int32_t kind) {
    return {0, 0, {}, view, kind};
}

// View and kind are written for every report, even an empty one, so a case can't inherit the
// screen of the case before it. Counts are passed on in their order, which the flatten lesson
// depends on.
void report(const Report& r) {
    screen_manager.current_view = r.view;
    screen_manager.current_kind = r.kind;
    for (int32_t k : r.counts)
        tutorial_count_action(k);
    if (r.action) tutorial_note_action(r.action, r.value);
}

TEST_F(TutorialTest, EachStepIsDoneByWhatItAsksAndByNothingElse) {
    enum Then { WAITS, DONE, GOES_ON };  // GOES_ON: done and Next pressed by itself
    struct Case {
        int32_t step, page;
        Report r;
        Then then;
        const char* name;
    };
    // Cases come in pairs where they can: the action that finishes the step beside a near miss,
    // such as rations 4 against 3, or the same item chosen where it should be placed.
    const Case cases[] = {
        {0, 0, nothing(), DONE, "the welcome only tells"},
        {1, 0, nothing(), WAITS, "no scroll yet"},
        {1, 0, counted({TUTORIAL_COUNT_SCROLL}), DONE, "scrolled"},
        {2, 0, noted(TUTORIAL_ACTION_CHOSEN, STRUCT_KEEP1), DONE, "keep chosen"},
        {2, 0, noted(TUTORIAL_ACTION_CHOSEN, STRUCT_GRANARY), WAITS, "another item chosen"},
        {2, 1, noted(TUTORIAL_ACTION_CHOSEN, STRUCT_KEEP1), WAITS, "chosen is not placed"},
        {2, 1, noted(TUTORIAL_ACTION_PLACED, STRUCT_KEEP1), DONE, "keep placed"},
        {2, 2, nothing(), DONE, "the keep's last page only tells"},
        {5, 0, noted(TUTORIAL_ACTION_PLACED, STRUCT_GRANARY), DONE, "granary placed"},
        {5, 0, noted(TUTORIAL_ACTION_PLACED, STRUCT_HOUSE1), WAITS, "a house is no granary"},
        {6, 0, noted(TUTORIAL_ACTION_CLICKED, STRUCT_GRANARY), GOES_ON, "granary clicked"},
        {6, 0, noted(TUTORIAL_ACTION_CLICKED, STRUCT_KEEP1), WAITS, "the keep clicked"},
        {8, 0, noted(TUTORIAL_ACTION_RATIONS, 4), DONE, "double rations"},
        {8, 0, noted(TUTORIAL_ACTION_RATIONS, 3), WAITS, "not quite double"},
        {9, 0, showing(VIEW_GAME_OBJECT_PANEL, 2), DONE, "the keep's panel shows"},
        {9, 0, showing(VIEW_GAME, 2), WAITS, "a build page of that number"},
        {10, 0, noted(TUTORIAL_ACTION_TAX, 7), DONE, "the tax at its lesson's level"},
        {10, 0, noted(TUTORIAL_ACTION_TAX, 6), WAITS, "a lower tax"},
        {11, 0, nothing(), DONE, "the reports' first page tells"},
        {11, 1, noted(TUTORIAL_ACTION_REPORTS, 71), GOES_ON, "reports opened"},
        {11, 1, showing(VIEW_GAME_OBJECT_PANEL, 71), GOES_ON, "reports showing"},
        {12, 0, noted(TUTORIAL_ACTION_REPORT_PAGE, 72), GOES_ON, "popularity report chosen"},
        {12, 0, noted(TUTORIAL_ACTION_REPORT_PAGE, 73), WAITS, "another report"},
        {14, 0, showing(VIEW_GAME_OBJECT_PANEL, 72), WAITS, "still in the reports"},
        {14, 0, showing(VIEW_GAME, 0), GOES_ON, "back on the game view"},
        {19, 0, noted(TUTORIAL_ACTION_CLICKED, STRUCT_GRANARY), GOES_ON, "granary clicked again"},
        {24, 0, noted(TUTORIAL_ACTION_PLACED, STRUCT_HOUSE1), GOES_ON, "house placed"},
        {27, 0, counted({TUTORIAL_COUNT_ROTATE}), DONE, "turned"},
        {28, 0, counted({TUTORIAL_COUNT_ZOOM}), WAITS, "zoomed once"},
        {28, 0, counted({TUTORIAL_COUNT_ZOOM, TUTORIAL_COUNT_ZOOM}), DONE, "zoomed twice"},
        {29, 0, counted({TUTORIAL_COUNT_HEIGHT_LOCK, TUTORIAL_COUNT_HEIGHT_LOCK}), DONE,
         "locked and freed"},
        {30, 1, counted({TUTORIAL_COUNT_FLATTEN}), WAITS, "flattened and held"},
        {30, 1, counted({TUTORIAL_COUNT_UNFLATTEN, TUTORIAL_COUNT_FLATTEN}), WAITS,
         "let go before flattening"},
        {30, 1, counted({TUTORIAL_COUNT_FLATTEN, TUTORIAL_COUNT_UNFLATTEN}), DONE,
         "flattened and let go"},
        {31, 0, nothing(), DONE, "the farewell only tells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        at(c.step, c.page);
        report(c.r);
        tick();
        const TutorialState& t = tutorial;
        EXPECT_EQ(t.step, c.step);
        // A step that goes on by itself is already fading out after one tick, but its number stays
        // until the fade has ended. A step that is merely done stays put with no wait, because the
        // player still has to press Next.
        if (c.then == GOES_ON) {
            EXPECT_EQ(t.wait_kind, TUTORIAL_WAIT_FADE_OUT);
        } else {
            EXPECT_EQ(t.step_done, c.then == DONE ? 1 : 0);
            EXPECT_EQ(t.wait_kind, TUTORIAL_WAIT_NONE);
        }
    }
}

TEST_F(TutorialTest, TheHutLessonsCountFourPlacementsAndTheWoodcuttersWaitForTheLastToEnd) {
    for (const int32_t step : {17, 21}) {
        SCOPED_TRACE(step);
        const int32_t hut = step == 17 ? STRUCT_WOODCUTTERS_HUT : STRUCT_HUNTERS_HUT;
        at(step);
        // Keeps the hut in hand during all four placements. This is what holds back the
        // woodcutters' lesson, which is not done until the placement mode has ended.
        mode_now = structure_type_to_build_kind(hut);
        for (int32_t n = 1; n <= 4; ++n) {
            EXPECT_TRUE(tutorial_check_step(TUTORIAL_CHECK_PLACE, hut));
            tutorial_note_action(TUTORIAL_ACTION_PLACED, hut);
            tick();
            tick();  // each placement counts once
            // Two ticks follow each placement, yet the counter rises by one: the script must use
            // up the noted action, or the second tick would count the same hut again.
            EXPECT_EQ(tutorial.step_counter, n);
        }
        EXPECT_FALSE(tutorial_check_step(TUTORIAL_CHECK_PLACE, hut)) << "a fifth hut";
        // The hunters are done at once; the woodcutters once the placing has ended.
        EXPECT_EQ(tutorial.step_done, step == 21 ? 1 : 0);
        // Ends the placing. Step 17 has its four huts and becomes done only now, while step 21 was
        // done already and must stay so.
        mode_now = 0;
        tick();
        EXPECT_EQ(tutorial.step_done, 1);
    }
}

TEST_F(TutorialTest, GoingBackToTheGameViewKeepsAPlacementForTheStep) {
    at(24);
    tutorial_note_action(TUTORIAL_ACTION_PLACED, STRUCT_HOUSE1);
    // Only the last action is remembered, and a return to the game view can follow a placement
    // before the script has run. If it replaced the placement, the house would stand but the step
    // would go on waiting.
    tutorial_note_action(TUTORIAL_ACTION_GAME_VIEW, 1);
    EXPECT_EQ(tutorial.last_action, TUTORIAL_ACTION_PLACED);
    tick();
    EXPECT_EQ(tutorial.wait_kind, TUTORIAL_WAIT_FADE_OUT);
    // Any other action is replaced by it.
    tutorial_note_action(TUTORIAL_ACTION_TAX, 4);
    tutorial_note_action(TUTORIAL_ACTION_GAME_VIEW, 1);
    EXPECT_EQ(tutorial.last_action, TUTORIAL_ACTION_GAME_VIEW);
}

TEST_F(TutorialTest, NextSkipsTheKeepsPlacingPageWhenTheKeepStandsAlready) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        // A structure other than 0 in the first key slot is what tells the script that the
        // player's keep stands.
        players[1].key_structures[0].structure = keep ? 5 : 0;
        at(2);
        tutorial_note_action(TUTORIAL_ACTION_CHOSEN, STRUCT_KEEP1);
        // Lets the script see the choice and mark the page as done; without this run Next would be
        // refused.
        tick();
        on_tutorial_hint_button(TUTORIAL_BUTTON_NEXT);
        // Without a keep Next goes from page 0 to the placing page 1. With one it goes straight to
        // page 2, as the placing page would ask for something already done. Turning a page inside
        // a step takes effect at once, with no fade.
        EXPECT_EQ(tutorial.page, keep ? 2 : 1);
        EXPECT_EQ(tutorial.step_done, 0);
        EXPECT_EQ(tutorial.last_action, 0) << "the counters start again on the new page";
    }
}

TEST_F(TutorialTest, NextWaitsForTheTaskAndTheFadesThenLeadsThroughTheStepsToTheEnd) {
    at(1);
    on_tutorial_hint_button(TUTORIAL_BUTTON_NEXT);
    EXPECT_EQ(tutorial.page, 0) << "nothing scrolled yet";
    // Set by hand so that the fade is the only thing left that can hold Next back.
    tutorial.step_done = 1;
    tutorial.wait_kind = TUTORIAL_WAIT_FADE_IN;
    on_tutorial_hint_button(TUTORIAL_BUTTON_NEXT);
    EXPECT_EQ(tutorial.wait_kind, TUTORIAL_WAIT_FADE_IN) << "not while the box fades in";

    // The step's box fades out for 1024 ms; then the next step fades in as long.
    at(0);
    // Step 0 asks for nothing, so a single run marks it as done and Next is free.
    tick();
    on_tutorial_hint_button(TUTORIAL_BUTTON_NEXT);
    EXPECT_EQ(tutorial.wait_kind, TUTORIAL_WAIT_FADE_OUT);
    advance_ms(500);
    advance_tutorial_script();
    // The fade-out counts up in units of 32 ms: 500 / 32 is 15 in whole numbers, still short of
    // the 32 units that make 1024 ms.
    EXPECT_EQ(tutorial.wait_count, 500 / 32);
    EXPECT_EQ(tutorial.step, 0);
    // Brings the total to 1100 ms, past the end of the fade, so this run begins step 1 with its
    // fade-in.
    advance_ms(600);
    advance_tutorial_script();
    EXPECT_EQ(tutorial.step, 1);
    EXPECT_EQ(tutorial.wait_kind, TUTORIAL_WAIT_FADE_IN);
    EXPECT_EQ(tutorial.wait_count, 31);
    advance_ms(320);
    advance_tutorial_script();
    // The fade-in counts down from 31: 320 ms are 10 units, which leaves 21. The box takes its
    // fade level straight from this count.
    EXPECT_EQ(tutorial.wait_count, 31 - 320 / 32);
    EXPECT_EQ(tutorial_hint_contents().fade_level, tutorial.wait_count);

    // The last step has a box of its own, and its Next ends the script and closes the box.
    at(30, 1);
    // 2 is the state after flattening and letting go, so the tick below finds the task done
    // without the two actions being reported.
    tutorial.flatten_state = 2;
    tick();
    next_step();
    EXPECT_EQ(tutorial.step, 31);
    EXPECT_EQ(open_popup, PANEL_TUTORIAL_HINT_LAST);
    // The farewell box must finish fading in first, or Next would be ignored; the tick after it
    // then marks the step as done, since it asks for nothing.
    advance_ms(1100);
    tick();
    next_step();
    EXPECT_EQ(tutorial.finished, 1);
    EXPECT_EQ(open_popup, -1);
    // Finished, the script opens no box again and allows everything.
    tick();
    EXPECT_EQ(open_popup, -1);
    EXPECT_TRUE(tutorial_check_step(TUTORIAL_CHECK_CHOOSE, STRUCT_BARRACKS));
}

TEST_F(TutorialTest, AClosedBoxComesBackAndQuitLeavesForTheMenu) {
    at(4);
    // Stands for the player closing the box. The script checks at each run and has to bring it
    // back, as the lesson could not be followed without it.
    open_popup = -1;
    tick();
    EXPECT_EQ(open_popup, PANEL_TUTORIAL_HINT);
    on_tutorial_hint_button(TUTORIAL_BUTTON_QUIT);
    EXPECT_EQ(quits, 1);
}

TEST_F(TutorialTest, EachStepAllowsOnlyTheItemsItTeaches) {
    struct Case {
        int32_t step, page;
        bool done;
        int32_t counter;
        int32_t kind, value;
        bool allowed;
    };
    constexpr int32_t C = TUTORIAL_CHECK_CHOOSE, P = TUTORIAL_CHECK_PLACE;
    // Choosing and placing are gated apart. After the fourth hut the woodcutters' lesson refuses
    // both, while the hunters' still lets the hut be chosen but not placed. The keep's placing
    // page goes on allowing the placement even once it is done.
    const Case cases[] = {
        {0, 0, false, 0, C, STRUCT_KEEP1, false},
        {2, 0, false, 0, C, STRUCT_KEEP1, true},
        {2, 1, true, 0, P, STRUCT_KEEP1, true},
        {2, 2, true, 0, C, STRUCT_KEEP1, false},
        {2, 0, false, 0, C, STRUCT_GRANARY, false},
        {5, 0, false, 0, C, STRUCT_GRANARY, true},
        {5, 0, true, 0, P, STRUCT_GRANARY, false},
        {5, 1, false, 0, C, STRUCT_GRANARY, false},
        {17, 0, false, 3, C, STRUCT_WOODCUTTERS_HUT, true},
        {17, 0, true, 4, C, STRUCT_WOODCUTTERS_HUT, false},
        {17, 0, false, 3, P, STRUCT_WOODCUTTERS_HUT, true},
        {17, 0, false, 0, C, STRUCT_HUNTERS_HUT, false},
        {21, 0, true, 4, C, STRUCT_HUNTERS_HUT, true},
        {21, 0, true, 4, P, STRUCT_HUNTERS_HUT, false},
        {24, 0, false, 0, P, STRUCT_HOUSE1, true},
        {24, 0, true, 0, P, STRUCT_HOUSE1, false},
        {26, 0, true, 0, C, STRUCT_HOUSE1, false},
        {8, 0, false, 0, TUTORIAL_CHECK_RATIONS, 4, true},
        {9, 0, false, 0, TUTORIAL_CHECK_RATIONS, 4, false},
        {10, 0, false, 0, TUTORIAL_CHECK_TAX, 7, true},
        {8, 0, false, 0, TUTORIAL_CHECK_TAX, 7, false},
        {3, 0, false, 0, 9, 0, true},  // kinds the lessons do not gate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "step " << c.step << " kind " << c.kind << " value " << c.value);
        at(c.step, c.page);
        // Written directly, with no script run in between, so the check is asked about exactly
        // this state.
        tutorial.step_done = c.done ? 1 : 0;
        tutorial.step_counter = c.counter;
        EXPECT_EQ(tutorial_check_step(c.kind, c.value), c.allowed);
    }
    // Once the lesson's level is set, the lesson keeps it.
    at(8);
    // The lesson looks at the level the player already shows: with rations at 4, going back to 3
    // is refused while 4 itself stays allowed. The tax lesson does the same at 7.
    players[1].rations_shown = 4;
    EXPECT_FALSE(tutorial_check_step(TUTORIAL_CHECK_RATIONS, 3));
    EXPECT_TRUE(tutorial_check_step(TUTORIAL_CHECK_RATIONS, 4));
    at(10);
    players[1].ui_word_32 = 7;
    EXPECT_FALSE(tutorial_check_step(TUTORIAL_CHECK_TAX, 8));
}

TEST_F(TutorialTest, TheBoxShowsEachPagesTextAndARefusalForASecond) {
    struct Case {
        int32_t step, page, title, body;
    };
    // Each step's texts start after the earlier steps' title, pages and one spare each.
    const Case cases[] = {
        {0, 0, 2, 3}, {1, 0, 5, 6}, {2, 1, 8, 10}, {3, 2, 13, 16}, {31, 0, 108, 109}};
    // Step 0 has its title at 2, and each step takes its page count plus two texts. Step 2 starts
    // at 8 and has three pages, so its page 1 is text 8 + 1 + 1 = 10 and step 3 starts at 8 + 5 =
    // 13.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        at(c.step, c.page);
        const TutorialHint h = tutorial_hint_contents();
        EXPECT_EQ(h.title_group, 95);
        EXPECT_EQ(h.title_index, c.title);
        EXPECT_EQ(h.body_group, 95);
        EXPECT_EQ(h.body_index, c.body);
        EXPECT_FALSE(h.refusal);
    }
    // Refusals show the two messages in turn, each for a second.
    at(5);
    std::vector<int32_t> shown;
    for (int32_t n = 0; n < 3; ++n) {
        tutorial_mark_event();
        tutorial_speak_new_refusal();
        const TutorialHint h = tutorial_hint_contents();
        EXPECT_TRUE(h.refusal);
        EXPECT_EQ(h.body_group, 96);
        shown.push_back(h.body_index);
        advance_ms(1001);
        tick();
        EXPECT_FALSE(tutorial_hint_contents().refusal);
        // Called again while no refusal shows, this must not use up a turn: the next round still
        // has to bring the other message, giving 3, 4, 3.
        tutorial_speak_new_refusal();
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{3, 4, 3}));
}

TEST_F(TutorialTest, SpeechNamesFollowTheStepAndThePage) {
    struct Case {
        int32_t row, page;
        const char* name;
    };
    // The number in the name is the row plus one, and a letter follows only where the row has
    // several pages: row 2, page 2 gives 3c. A page beyond the row's last, or row 40, gives the
    // null name instead of reading past the table.
    const Case cases[] = {
        {0, 0, "Tutorial_1.wav"},  {4, 0, "Tutorial_5.wav"},    {2, 0, "Tutorial_3a.wav"},
        {2, 2, "Tutorial_3c.wav"}, {30, 1, "Tutorial_31b.wav"}, {0, 1, "Null.wav"},
        {30, 2, "Null.wav"},       {34, 0, "Tutorial_35.wav"},  {39, 0, "Tutorial_40.wav"},
        {40, 0, "Null.wav"},       {2, 3, "Null.wav"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(tutorial_speech_name(c.row, c.page), c.name) << c.row << "/" << c.page;
    // Besides returning false, the query records the missing file in the shared state.
    EXPECT_FALSE(tutorial_speech_exists("fx\\speech\\no_such_line.wav"));
    EXPECT_EQ(tutorial.speech_missing, 1);
}

TEST_F(TutorialTest, TheArrowPointsAtWhatTheStepWantsUsed) {
    struct Case {
        int32_t step, page;
        bool done;
        int32_t view, kind, placing;
        int32_t x, y;  // -1: no arrow
    };
    // The target depends on the page that is open: step 17 points to 68, 582 on kind 10 but to
    // 120, 518 on kind 20, and to nothing once a placement is under way or the step is done.
    const Case cases[] = {
        {2, 0, false, VIEW_GAME, 13, 0, 120, 515},
        {2, 1, false, VIEW_GAME, 13, 60, -1, -1},  // placing the keep
        {2, 0, true, VIEW_GAME, 13, 0, -1, -1},
        {5, 0, false, VIEW_GAME, 49, 0, 60, 515},
        {5, 1, false, VIEW_GAME, 49, 0, -1, -1},
        {8, 0, false, VIEW_GAME_OBJECT_PANEL, 4, 0, 395, 570},
        {8, 0, false, VIEW_GAME_OBJECT_PANEL, 2, 0, -1, -1},
        {10, 0, false, VIEW_GAME_OBJECT_PANEL, 2, 0, 442, 535},
        {11, 1, false, VIEW_GAME, 10, 0, 735, 528},
        {12, 0, false, VIEW_GAME_OBJECT_PANEL, 71, 0, 305, 480},
        {16, 0, false, VIEW_GAME, 10, 0, 120, 550},
        {16, 0, false, VIEW_GAME_OBJECT_PANEL, 2, 0, -1, -1},  // the panel covers it
        {17, 0, false, VIEW_GAME, 10, 0, 68, 582},
        {17, 0, false, VIEW_GAME, 20, 0, 120, 518},
        {17, 0, false, VIEW_GAME, 20, 51, -1, -1},
        {17, 0, true, VIEW_GAME, 10, 0, -1, -1},
        {21, 0, false, VIEW_GAME, 10, 0, 105, 582},
        {21, 0, false, VIEW_GAME, 40, 0, 77, 515},
        {23, 0, false, VIEW_GAME, 10, 0, 727, 570},
        {24, 0, false, VIEW_GAME, 10, 0, 140, 582},
        {24, 0, false, VIEW_GAME, 30, 0, 40, 515},
        {27, 0, false, VIEW_GAME, 10, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " kind " << c.kind);
        at(c.step, c.page);
        tutorial.step_done = c.done ? 1 : 0;
        screen_manager.current_view = c.view;
        screen_manager.current_kind = c.kind;
        mode_now = c.placing;
        // The coordinates are compared only when the call returns true, so these starting values
        // are no part of what it promises.
        int32_t x = -1, y = -1;
        const bool points = tutorial_point_at(x, y);
        EXPECT_EQ(points, c.x >= 0);
        if (points) {
            EXPECT_EQ(std::pair(x, y), std::pair(c.x, c.y));
        }
    }
}

TEST_F(TutorialTest, TheArrowStaysOverTheBottomPanelOnTallerScreens) {
    int32_t x = 0, y = 0;
    display.origin_x = 0;
    display.height = 600;
    // The arrow's corner lies 36 left of and 101 above the point it shows: 120, 515 gives 84, 414.
    // At a height of 600 nothing is added.
    tutorial_arrow_origin(120, 515, x, y);
    EXPECT_EQ(std::pair(x, y), std::pair(120 - 36, 515 - 101));
    // At 1680 x 1050 the layout is centred across and the panel sits 450 pixels lower.
    display.origin_x = 440;
    display.height = 1050;
    // The height beyond 600 moves the arrow down, 1050 - 600 = 450, and the display's origin moves
    // it right: the result is 524, 864.
    tutorial_arrow_origin(120, 515, x, y);
    EXPECT_EQ(std::pair(x, y), std::pair(440 + 120 - 36, 515 - 101 + 450));
    // Its blink runs through ten frames of 60 ms and starts again.
    tutorial.arrow_phase_start = 1000;
    EXPECT_EQ(tutorial_arrow_phase(1000 + 59), 0);
    EXPECT_EQ(tutorial_arrow_phase(1000 + 540), 9);
    // Asking for the phase also changes state: after ten frames the start is moved up to 1600, so
    // later times are measured from there. The calls must therefore come in rising order of time.
    EXPECT_EQ(tutorial_arrow_phase(1000 + 600), 0);
    EXPECT_EQ(tutorial.arrow_phase_start, 1600u);
}

TEST_F(TutorialTest, TheReportsLessonSettlesTheTownThroughAChore) {
    PlayerRecord& r = players[1];
    r.tax_level = r.ui_word_20 = r.ui_word_32 = 7;
    r.food_rations = r.rations_shown = 4;
    r.popular = 2500;
    // The view is still the game view from SetUp, which is just what step 14 waits for: one tick
    // completes it, starts the fade and issues the chore.
    at(14);
    tick();
    ASSERT_EQ(tutorial.wait_kind, TUTORIAL_WAIT_FADE_OUT);
    EXPECT_EQ(r.tax_level, 7) << "nothing changes before the chore's turn";
    // Only now are the lesson's high tax and rations taken back, to 3 and 2, in the working values
    // and the shown ones alike, and popularity goes to 10000.
    apply_due_chores();
    EXPECT_EQ(r.tax_level, 3);
    EXPECT_EQ(r.ui_word_20, 3);
    EXPECT_EQ(r.ui_word_32, 3);
    EXPECT_EQ(r.food_rations, 2);
    EXPECT_EQ(r.rations_shown, 2);
    EXPECT_EQ(r.rations_shown2, 2);
    EXPECT_EQ(r.popular, 10000);

    // Outside the tutorial the chore is refused and changes nothing.
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    // Lowered again first, because the 10000 from above would look the same whether or not the
    // chore had run.
    r.popular = 2500;
    net_session.issue_chore(CHORE_SETTLE_TUTORIAL_TOWN);
    apply_due_chores();
    EXPECT_EQ(r.popular, 2500);
}

}  // namespace
