/*
 * Checks the dropdown slider in two layers: the arithmetic between slider positions and values,
 * then the open panel driven by simulated mouse frames. The panel tests hand the slider a pointer
 * to the owner's variable, open it and run one idle frame before clicking, then read that variable
 * after each click.
 */
#include "ui/dropdown_slider.h"

#include "tests/ui/ui_fixture.h"
#include "ui/popup_panels.h"

namespace {

TEST(DropdownSliderMapping, WideRangesTakeFineStepsInTheLeftHalf) {
    struct Case {
        int32_t min, max, position, value;
    };
    // In a wide range the lowest fifth of the values takes four positions each and the rest one
    // each, so both parts are equally long. For 0..1000, positions 0 to 800 cover 0 to 200 and 801
    // to 1600 cover 201 to 1000; position 3 still rounds down to 0.
    const Case cases[] = {
        {0, 200, 0, 0},
        {0, 200, 137, 137},
        {0, 200, 200, 200},
        {0, 1000, 800, 200},
        {0, 1000, 801, 201},
        {0, 1000, 1600, 1000},
        {0, 1000, 3, 0},
        {2000, 150000, 0, 2000},
        {2000, 150000, 118400, 31600},
        {2000, 150000, 118401, 31601},
        {2000, 150000, 236800, 150000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.position);
        EXPECT_EQ(slider_value_of_position(c.min, c.max, c.position), c.value);
    }
    EXPECT_EQ(slider_extent(0, 1000), 1600);
    EXPECT_EQ(slider_extent(2000, 150000), 236800);
    EXPECT_EQ(slider_extent(20, 90), 70);
}

TEST(DropdownSliderMapping, EveryValueComesBackFromItsPosition) {
    for (const auto& [min, max] : {std::pair{0, 1000}, {2000, 150000}, {-50, 5000}}) {
        for (int32_t v = min; v <= max; ++v) {
            const int32_t position = slider_position_of_value(min, max, v);
            ASSERT_GE(position, 0) << v;
            ASSERT_LE(position, slider_extent(min, max)) << v;
            // Only this direction is exact: in the fine half four positions share one value, so a
            // position need not come back from its value.
            ASSERT_EQ(slider_value_of_position(min, max, position), v) << min << ".." << max;
        }
    }
    // A value outside the range sits at its end.
    EXPECT_EQ(slider_position_of_value(2000, 150000, 999999), 236800);
    EXPECT_EQ(slider_position_of_value(2000, 150000, -5), 0);
}

class DropdownSliderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        register_panel_descriptors();
        closed = 0;
    }
    // One frame of the top layer taking the mouse, as the frame loop runs it.
    void frame(int32_t x, int32_t y, bool left) {
        mouse_frame(x, y, left);
        panel_manager_layer1.drag_panel();
        panel_manager_layer1.draw_open_panel();
    }
    void click(int32_t x, int32_t y) {
        // The button goes up, down and up again, so each click holds one fresh press and leaves
        // nothing held for the next.
        frame(x, y, false);
        frame(x, y, true);
        frame(x, y, false);
    }
    // Static so that the captureless close callback can reach it; it outlives a test, hence the
    // reset in SetUp.
    static inline int32_t closed;
};

TEST_F(DropdownSliderTest, TrackClicksStepTheOwnersValueAndAClickElsewhereCloses) {
    int32_t points = 20000;
    setup_dropdown_slider(2000, 150000, points, &points, [](int32_t) { ++closed; });
    open_dropdown_slider_at(100, 100);
    ASSERT_EQ(panel_manager_layer1.open_id, PANEL_DROPDOWN);
    frame(0, 0, false);  // the slider takes its range
    // The thumb stands at 72000 of 236800, in the fine half: a click beside it on the track
    // moves the value by one (four slider steps) either way.
    click(100 + 3, 100 + 8);
    EXPECT_EQ(points, 19999);
    click(100 + 200, 100 + 8);
    EXPECT_EQ(points, 20000);
    EXPECT_EQ(closed, 0);
    click(500, 400);
    EXPECT_EQ(panel_manager_layer1.open_id, -1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(points, 20000);
}

TEST_F(DropdownSliderTest, ANarrowRangeMovesOneUnitAStep) {
    int32_t speed = 40;
    setup_dropdown_slider(20, 90, speed, &speed, nullptr);
    open_dropdown_slider_at(300, 200);
    frame(0, 0, false);
    // At 40 the thumb stands at 20 of 70, left of this point.
    click(300 + 200, 200 + 8);
    EXPECT_EQ(speed, 41);
    click(300 + 3, 200 + 8);
    EXPECT_EQ(speed, 40);
}

}  // namespace
