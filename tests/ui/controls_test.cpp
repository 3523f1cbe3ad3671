/*
 * Checks how a list of control records takes mouse input, repeats held buttons, follows panels and
 * layouts, drags scroll bars and draws during a slide. Helpers build the records, the fixture
 * binds them to one ControlList, and mouse frames are fed in; the actions that run append their
 * argument to a shared vector that the tests compare. The list works on the caller's array in
 * place, so a test can read results such as the repeat count or the scroll position from its own
 * records. Records must therefore be bound before a frame and outlive the frames that use them.
 * Scroll bars get their range from an owner callback.
 */
#include <array>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/controls.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace {

// Kept at file scope because an action receives nothing but its argument. SetUp empties it, since
// it would otherwise carry over from test to test.
std::vector<int32_t> fired;  // the arguments of the actions that ran, in order
void record(int32_t argument) {
    fired.push_back(argument);
}
// Clearing the flag gives the click back, so the walk goes on to the next record. With overlapping
// records, one click then shows every record that was live.
void record_and_pass_on(int32_t argument) {
    fired.push_back(argument);
    clear_control_flag(0);
}

// The top edge is fixed at 0 and the size at 20 by 20, so a click at (5, 5) hits any button placed
// at x 0, and several such buttons overlap.
Control button(int32_t kind, int32_t x, int32_t argument, ControlAction action = record) {
    return control_record(kind, x, 0, 20, 20, action, argument, nullptr, 0, DRAW_KIND_NONE);
}

// Each test binds its own records and drives them frame by frame. What a frame fires is added to
// the shared vector, and only click() and the tests themselves clear it between frames.
class ControlsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fired.clear();
    }
    template <size_t N>
    void bind(std::array<Control, N>& records) {
        // The array is bound by reference and changed in place, so it must stay alive until
        // another one is bound.
        list.init(records);
    }
    void input_frame(int32_t x, int32_t y, bool left = false, bool right = false) {
        mouse_frame(x, y, left, right);
        list.handle_input();
    }
    // A frame with no button held, then one with these buttons: what fired in the second.
    void click(int32_t x, int32_t y, bool left, bool right = false) {
        // The idle frame makes the next one a fresh press, even when the previous click left the
        // button down.
        input_frame(x, y);
        // Cleared only after the idle frame: if the button was still held, that frame was a
        // release and may have fired a release button, which is not part of this click.
        fired.clear();
        input_frame(x, y, left, right);
    }
    ControlList list{};
};

TEST_F(ControlsTest, ClicksReachTheKindsThatTakeThem) {
    struct Case {
        int32_t kind;
        bool left, right;
        bool fires;
    };
    // Every row is a press alone, which is why the release button counts as not firing. Its
    // release is covered in the next test.
    const Case cases[] = {
        {CONTROL_BUTTON, true, false, true},         {CONTROL_BUTTON, false, true, false},
        {CONTROL_RIGHT_BUTTON, false, true, true},   {CONTROL_RIGHT_BUTTON, true, false, false},
        {CONTROL_REPEAT_BUTTON, true, false, true},  {CONTROL_RELEASE_BUTTON, true, false, false},
        {CONTROL_SCROLL_ROUTINE, true, false, true},  // no scrolling: a plain click region
    };
    for (const Case& c : cases) {
        fired.clear();
        std::array<Control, 2> records = {button(c.kind, 0, 7), control_end()};
        bind(records);
        click(5, 5, c.left, c.right);
        EXPECT_EQ(fired.size(), c.fires ? 1u : 0u) << "kind " << c.kind << " left " << c.left;
    }
}

TEST_F(ControlsTest, ATakenClickStopsThePassUnlessTheActionPassesItOn) {
    for (bool pass_on : {false, true}) {
        fired.clear();
        // All three lie on top of each other. A plain first action takes the click, leaving {1};
        // one that passes it on lets 2 fire, and 2 then takes it. Button 3 waits for the release
        // in both rounds.
        std::array<Control, 4> records = {
            button(CONTROL_BUTTON, 0, 1, pass_on ? record_and_pass_on : record),
            button(CONTROL_BUTTON, 0, 2), button(CONTROL_RELEASE_BUTTON, 0, 3), control_end()};
        bind(records);
        click(5, 5, true);
        EXPECT_EQ(fired, (pass_on ? std::vector<int32_t>{1, 2} : std::vector<int32_t>{1}));
    }
    // A release button fires on the release and never ends the pass.
    fired.clear();
    // The release button stands first here, to show that it does not hold the press back from the
    // button behind it.
    std::array<Control, 3> records = {button(CONTROL_RELEASE_BUTTON, 0, 3),
                                      button(CONTROL_BUTTON, 0, 4), control_end()};
    bind(records);
    click(5, 5, true);
    EXPECT_EQ(fired, (std::vector<int32_t>{4}));
    // input_frame() does not clear the record, so the release adds 3 behind the 4 already there.
    input_frame(5, 5, false);
    EXPECT_EQ(fired, (std::vector<int32_t>{4, 3}));
}

TEST_F(ControlsTest, AHeldRepeatButtonFiresOnTheScheduledCounts) {
    std::array<Control, 2> records = {button(CONTROL_REPEAT_BUTTON, 0, 1), control_end()};
    bind(records);
    input_frame(5, 5);
    input_frame(5, 5, true);  // the press fires at once
    std::vector<int32_t> counts;
    for (int32_t step = 1; step <= 104; ++step) {
        advance_ms(40);
        // Every firing records the same argument, so the growth of the vector is what tells at
        // which step the button fired.
        const size_t before = fired.size();
        input_frame(5, 5, true);
        if (fired.size() > before) counts.push_back(step);
    }
    // The gaps shrink as the hold goes on: 10 steps up to 20, then 5 up to 40, 4 up to 60, 3 up to
    // 78 and 2 up to 98. One step is 40 ms, so the first repeat comes after 400 ms.
    std::vector<int32_t> expected = {10, 20, 25, 30, 35, 40, 44, 48, 52,
                                     56, 60, 63, 66, 69, 72, 75, 78};
    for (int32_t n = 80; n <= 98; n += 2)
        expected.push_back(n);
    for (int32_t n = 99; n <= 104; ++n)
        expected.push_back(n);  // from 99 on, every step
    // The extra one is the press itself, which fired before the loop began counting steps.
    EXPECT_EQ(fired.size(), 1 + expected.size());
    EXPECT_EQ(counts, expected);
}

// An action may slow its own button's repeats: held for a second at 40 ms frames, the steps
// come every 200 ms, so the count reaches 5 rather than 25 (none fires before count 10).
TEST_F(ControlsTest, AnActionCanSlowItsButtonsRepeats) {
    struct Case {
        int32_t delay;  // what the action asks for, 0 nothing
        int32_t count;  // the repeat count after a second
    };
    for (const Case& c : {Case{0, 25}, Case{200, 5}}) {
        // Static so that the lambda can read it without a capture, as a capturing lambda does not
        // convert to a plain function pointer.
        static int32_t asked;
        asked = c.delay;
        std::array<Control, 2> records = {button(CONTROL_REPEAT_BUTTON, 0, 1,
                                                 [](int32_t a) {
                                                     record(a);
                                                     // The action already runs on the press, so the delay
                                                     // is in force before the first step is counted: 1000
                                                     // ms / 200 ms gives 5, while the untouched 40 ms
                                                     // frames give 25.
                                                     if (asked) current_button.repeat_delay = asked;
                                                 }),
                                          control_end()};
        bind(records);
        input_frame(5, 5);
        input_frame(5, 5, true);
        for (int32_t step = 1; step <= 25; ++step) {
            advance_ms(40);
            input_frame(5, 5, true);
        }
        EXPECT_EQ(records[0].count, c.count) << "delay " << c.delay;
        // Ends the hold and lets time pass, so the next round starts from a fresh press.
        input_frame(5, 5);
        advance_ms(2000);
    }
}

TEST_F(ControlsTest, BindingFillsMembersCountsAndMarksHeads) {
    std::array<Control, 9> records = {
        control_record(CONTROL_GROUP, 0, 0, 0, 0, record, 0, nullptr, 0, DRAW_KIND_NONE),
        control_record(CONTROL_BUTTON | CONTROL_MEMBER, 0, 0, 20, 20, nullptr, 1, nullptr, 0, 0),
        control_record(CONTROL_BUTTON | CONTROL_MEMBER, 0, 0, 20, 20, nullptr, 2, nullptr, 0, 0),
        control_special(CONTROL_SUBGROUP_HEADER, 0, 5),
        control_record(CONTROL_BUTTON | CONTROL_MEMBER, 0, 0, 20, 20, nullptr, 3, nullptr, 0, 0),
        button(CONTROL_BUTTON, 0, 4),
        control_record(CONTROL_BUTTON | CONTROL_ALTERNATIVE, 0, 0, 20, 20, record, 5, nullptr, 0,
                       0),
        control_record(CONTROL_BUTTON, CONTROL_LAYOUT_PLACED, 1, 20, 20, record, 6, nullptr, 0, 0),
        control_end()};
    // Set before binding to show that binding clears it again.
    records[5].disabled = 1;
    bind(records);
    // The sub-group header further down the array is what turns the plain group kind into this
    // one.
    EXPECT_EQ(records[0].kind_word, CONTROL_GROUP_WITH_SUBGROUPS);
    // A head's picture field receives the number of its direct members: records 1 and 2 here, and
    // record 4 alone for the sub-group at 3. The sub-group's member is not added to the outer
    // group.
    EXPECT_EQ(records[0].picture, 2);
    EXPECT_EQ(records[3].picture, 1);
    // A member without an action of its own borrows the one of the head it stands under.
    EXPECT_EQ(records[1].action, &record);
    EXPECT_EQ(records[4].action, nullptr);  // the sub-group header has no action to lend
    // Record 6 is an alternative, so the button just before it is marked as the head it can
    // replace.
    EXPECT_TRUE(records[5].kind_word & CONTROL_ALTERNATIVE_HEAD);
    EXPECT_EQ(records[5].disabled, 0);
    // With CONTROL_LAYOUT_PLACED as x, the y argument is read as a layout id. Controls with
    // ordinary coordinates get -1.
    EXPECT_EQ(records[7].layout_id, 1);
    EXPECT_EQ(records[5].layout_id, -1);
    EXPECT_EQ(records[2].list, &list);
}

TEST_F(ControlsTest, SubGroupsAndAlternativesFollowTheSubPanel) {
    // Header members 1, 2; sub-group 5 holds 3; sub-group 6 holds 4; then a head 7 with
    // alternative 8 for sub-panel 6. All overlap, and pass the click on.
    auto member = [](int32_t argument) {
        return control_record(CONTROL_BUTTON | CONTROL_MEMBER, 0, 0, 20, 20, nullptr, argument,
                              nullptr, 0, 0);
    };
    auto alternative = [](int32_t argument, int32_t sub_panel) {
        Control c = button(CONTROL_BUTTON | CONTROL_ALTERNATIVE, 0, argument, record_and_pass_on);
        c.sub_panel = sub_panel;
        return c;
    };
    auto sub_group = [](int32_t sub_panel) {
        Control c = control_special(CONTROL_SUBGROUP_HEADER, 0, sub_panel);
        // A special record is made without an action, so one is set here for the members below to
        // borrow. Without it they would have nothing to run.
        c.action = record_and_pass_on;
        return c;
    };
    std::array<Control, 10> records = {
        control_record(CONTROL_GROUP, 0, 0, 0, 0, record_and_pass_on, 0, nullptr, 0, 0),
        member(1),
        member(2),
        sub_group(5),
        member(3),
        sub_group(6),
        member(4),
        button(CONTROL_BUTTON, 0, 7, record_and_pass_on),
        alternative(8, 6),
        control_end()};
    bind(records);
    // A sub-group that matches the sub-panel silences the header's own members 1 and 2, and an
    // alternative that matches silences its head. So 5 gives 3 and the head 7, 6 gives 4 and the
    // alternative 8, and 0 matches neither and leaves 1, 2 and 7.
    const struct {
        int32_t sub_panel;
        std::vector<int32_t> live;
    } cases[] = {{5, {3, 7}}, {6, {4, 8}}, {0, {1, 2, 7}}};
    for (const auto& c : cases) {
        fired.clear();
        screen_manager.sub_panel = c.sub_panel;
        click(5, 5, true);
        EXPECT_EQ(fired, c.live) << "sub-panel " << c.sub_panel;
    }
}

TEST_F(ControlsTest, PanelGroupsStopsAndSlideMarksLimitTheWalk) {
    std::array<Control, 8> records = {control_special(CONTROL_PANEL_GROUP, 20),
                                      button(CONTROL_BUTTON, 0, 1, record_and_pass_on),
                                      control_special(CONTROL_PANEL_GROUP, 30),
                                      button(CONTROL_BUTTON, 0, 2, record_and_pass_on),
                                      control_special(CONTROL_STOP),
                                      button(CONTROL_BUTTON, 0, 3, record_and_pass_on),
                                      control_end(),
                                      control_end()};
    bind(records);
    // Kind 20 fires 1, steps over group 30 together with its stop and reaches 3. Kind 30 skips 1,
    // fires 2 and ends at the stop. Kind 40 skips both groups, so only 3 is left.
    for (int32_t kind : {20, 30, 40}) {
        fired.clear();
        screen_manager.current_kind = kind;
        click(5, 5, true);
        // The stop is counted into the group before it, so skipping that group skips the stop.
        const std::vector<int32_t> expected = kind == 20   ? std::vector<int32_t>{1, 3}
                                              : kind == 30 ? std::vector<int32_t>{2}
                                                           : std::vector<int32_t>{3};
        EXPECT_EQ(fired, expected) << "kind " << kind;
    }
    // While the bottom panel slides, nothing after the first slide mark takes input.
    std::array<Control, 4> sliding = {
        button(CONTROL_BUTTON, 0, 1, record_and_pass_on), control_special(CONTROL_SLIDE_MARK),
        button(CONTROL_BUTTON, 0, 2, record_and_pass_on), control_end()};
    bind(sliding);
    for (int32_t active : {0, 1}) {
        fired.clear();
        view_control_set.slide.active = active;
        click(5, 5, true);
        EXPECT_EQ(fired, (active ? std::vector<int32_t>{1} : std::vector<int32_t>{1, 2}));
    }
}

TEST_F(ControlsTest, LayoutRowsPlaceControlsByTheirIds) {
    // The rows must be in place before apply_layout(), which looks the ids up in them.
    view_control_set.layout_table = ControlLayoutTable{control_layout_rows};
    std::array<Control, 4> records = {
        control_record(CONTROL_BUTTON, CONTROL_LAYOUT_PLACED, 1, 20, 20, record, 0, nullptr, 0, 0),
        control_record(CONTROL_BUTTON, CONTROL_LAYOUT_PLACED, 153, 20, 20, record, 0, nullptr, 0,
                       0),
        control_record(CONTROL_BUTTON, CONTROL_LAYOUT_PLACED, 139, 20, 20, record, 0, nullptr, 0,
                       0),
        control_end()};
    bind(records);
    list.apply_layout(0);
    EXPECT_EQ(records[0].x, 435);  // UC_TOWERS
    EXPECT_EQ(records[0].y, 484);
    EXPECT_EQ(records[1].x, 511);  // UC_MAP_MAX
    EXPECT_EQ(records[1].y, 467);
    // Neither the layout mark given as x nor the id given as y may remain behind as a coordinate.
    EXPECT_EQ(records[2].x, 0);  // id 139 has no row
    EXPECT_EQ(records[2].y, 0);
}

// ---- Scroll bars -------------------------------------------------------------------------

struct ScrollOwner {
    int32_t min = 0, max = 10, position = 0;
    std::vector<int32_t> codes;
};
ScrollOwner owner;
// Writes through the pointers only when asked for the range and ignores the values of other codes.
// The owner's position therefore never follows the bar, and tests read the bar's own record
// instead.
void scroll_owner(int32_t, int32_t code, int32_t* min, int32_t* max, int32_t* value) {
    owner.codes.push_back(code);
    if (code == SCROLL_FILL_RANGE) *min = owner.min, *max = owner.max, *value = owner.position;
}

class ScrollBarTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        owner = {};
    }
    // A vertical bar 100 high at (0, 0), range 0..10, least thumb `least`.
    void make(int32_t least, int32_t max = 10) {
        // Only the maximum is set here. The minimum stays 0 and the position is whatever the test
        // put in the owner beforehand.
        owner.max = max;
        records = {
            control_scroll_bar(CONTROL_VSCROLL, 0, 0, 16, 100, scroll_owner, 0, nullptr, least),
            control_end()};
        bind(records);
        list.refresh = 1;
        // The mouse is kept off the 16 wide bar, so this frame cannot grab the thumb or click the
        // track.
        input_frame(50, 50);  // fills the range
        // Turned off so that later frames do not fetch the owner's unchanged position over the one
        // being dragged.
        list.refresh = 0;
    }
    int32_t position() const { return records[0].count; }
    // A member rather than a local of make(), because the list goes on using the array after
    // make() returns.
    std::array<Control, 2> records;
};

TEST_F(ScrollBarTest, DraggingTheThumbToTheEndGivesExactlyMax) {
    make(0);                  // thumb 100 / 11 = 9 rows
    input_frame(8, 3, true);  // grabs the thumb 3 rows below its top
    EXPECT_EQ(records[0].grab, 3);
    // The last row, 150, lies below the bar. The drag goes on while the button is held, and the
    // position must stay at the maximum.
    for (int32_t y : {40, 70, 94, 150}) {
        input_frame(8, y, true);
        EXPECT_GE(position(), 0);
        EXPECT_LE(position(), 10);
    }
    EXPECT_EQ(position(), 10);
    // The thumb was grabbed at row 3, so its top is at 94 - 3 = 91, which is all the travel a 9
    // row thumb has in 100 rows.
    input_frame(8, 94, true);  // exactly where the thumb ends at the track's end
    EXPECT_EQ(position(), 10);
    input_frame(8, 3, true);
    EXPECT_EQ(position(), 0);
}

TEST_F(ScrollBarTest, TrackClicksStepByAtLeastOne) {
    const struct {
        int32_t least, max, start, click_y, expected;
    } cases[] = {
        {0, 10, 5, 99, 6},  // step = max(1, 10 * 9 / 91) = 1
        {0, 10, 5, 1, 4},
        {40, 10, 5, 99, 10},     // a 40-row thumb: step = 10 * 40 / 60 = 6, held at max
        {0, 1000, 500, 1, 499},  // thumb 0 rows, step max(1, 0) = 1
    };
    for (const auto& c : cases) {
        // Must come before make(), which is when the bar reads it. At 5 of 10 a 9 row thumb covers
        // roughly rows 45 to 54, so 99 is a click below it and 1 a click above.
        owner.position = c.start;
        make(c.least, c.max);
        input_frame(8, c.click_y, true);
        EXPECT_EQ(position(), c.expected) << "least " << c.least << " max " << c.max;
    }
}

TEST_F(ScrollBarTest, AnEmptyRangeIsAllThumbAndAThumbAsLongAsTheTrackStaysPut) {
    for (int32_t least : {0, 100, 150}) {
        // The first round uses the range 0..0, whose thumb is 100 / 1 = 100 rows. The others keep
        // 0..10 and fill or exceed the track by the least thumb alone. The travel is zero or less
        // each time.
        make(least, least == 0 ? 0 : 10);
        input_frame(8, 60, true);
        input_frame(8, 99, true);  // dragging: no room to move in, no division by nothing
        EXPECT_EQ(position(), 0) << "least " << least;
    }
}

}  // namespace

namespace {

std::vector<int32_t> tints;  // the tint of each control drawn, -1 for none
// The draw routine receives only its argument, so the tint is read from the control currently
// being drawn.
void record_tint(int32_t) {
    tints.push_back(current_button.tint);
}

TEST_F(ControlsTest, SlidingControlsFadeToTheMidpointAndStayInsideTheClip) {
    view_control_set.init(17, 516);
    auto drawn = [](int32_t x) {
        return control_record(CONTROL_BUTTON, x, 0, 20, 20, nullptr, 0, record_tint, 0,
                              DRAW_KIND_PLAIN);
    };
    // The first control stands before the slide mark and keeps its place and tint throughout. The
    // two between the marks move and fade.
    std::array<Control, 6> records = {
        drawn(50),  control_special(CONTROL_SLIDE_MARK), drawn(200),
        drawn(100), control_special(CONTROL_SLIDE_MARK), control_end()};
    bind(records);
    view_control_set.slide.offset =
        80;  // 200 is drawn at 120; 100 at 20; before the mark, no slide
    // The tints agree with 32 * d / 45, where d is the distance to the nearer end of the slide:
    // 320 / 45 = 7 at 10 percent, and 32 * 40 / 45 = 28 at 60. From 46 to 54 the sliding controls
    // are not drawn at all, which leaves one entry.
    const struct {
        int32_t percent;
        std::vector<int32_t> tints;
    } cases[] = {
        {10, {0, 7, 7}},   {45, {0, 32, 32}}, {46, {0}},        {54, {0}},
        {55, {0, 32, 32}}, {60, {0, 28, 28}}, {100, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        tints.clear();
        view_control_set.slide.percent = c.percent;
        // Drawing alone does not advance the slide, so the percent and offset set by hand stay as
        // they are.
        list.walk(WALK_DRAW);
        EXPECT_EQ(tints, c.tints) << c.percent;
    }
    view_control_set.slide.offset = 90;  // 100 would start at 10, left of the clip
    tints.clear();
    view_control_set.slide.percent = 100;
    list.walk(WALK_DRAW);
    EXPECT_EQ(tints, (std::vector<int32_t>{0, 0}));
}

TEST_F(ControlsTest, TheBottomPanelSlideMovesOutThenInFromTheOtherSide) {
    // 75 of 300 ms is 25 percent. The offset changes sign past the middle, so a quarter and three
    // quarters give -94 and 94. No time passed still counts as 1 percent, and 400 ms is held at
    // 100. The row with 400 must stay last, because the check after the loop relies on a slide
    // that has reached its end.
    const struct {
        int32_t direction_before;
        uint32_t elapsed;
        int32_t percent, offset;
    } cases[] = {
        {1, 75, 25, -94}, {1, 225, 75, 94},  // starts at -1 after flipping from +1
        {-1, 75, 25, 94}, {-1, 225, 75, -94}, {1, 0, 1, -3}, {1, 400, 100, 0},
    };
    for (const auto& c : cases) {
        // start() flips the direction, so it is set anew for each row instead of carrying on from
        // the last one.
        view_control_set.slide.direction = c.direction_before;
        view_control_set.slide.start(300);
        advance_ms(c.elapsed);
        // One step is enough for any elapsed time, as the progress is taken from the clock and not
        // from the number of steps.
        view_control_set.slide.step();
        EXPECT_EQ(view_control_set.slide.percent, c.percent) << c.elapsed;
        EXPECT_EQ(view_control_set.slide.offset, c.offset) << c.elapsed;
        EXPECT_EQ(view_control_set.slide.active, 1);
    }
    view_control_set.slide.step();  // one step after reaching 100 the slide ends
    EXPECT_EQ(view_control_set.slide.active, 0);
}

}  // namespace
