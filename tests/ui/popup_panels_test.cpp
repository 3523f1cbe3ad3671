#include <algorithm>
#include <array>

#include "behaviours/lord.h"
#include "net/net_session.h"
#include "rules/scenario_events.h"
#include "tests/ui/ui_fixture.h"
#include "ui/announcement_queue.h"
#include "ui/map_view.h"
#include "ui/popup_panels.h"
#include "ui/scenario_interface.h"
#include "ui/screen_manager.h"

namespace {

class PopupPanelsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        register_panel_descriptors();
    }
    // The registered descriptor of an id, changed for one test and put back afterwards.
    PanelDescriptor& descriptor(int32_t id) {
        PanelDescriptor* d = PanelDescriptor::find(id);
        EXPECT_NE(d, nullptr) << id;
        kept.push_back({d, *d});
        return *d;
    }
    void TearDown() override {
        for (auto& [d, copy] : kept) {
            PanelDescriptor* next = d->next;
            *d = copy;
            d->next = next;
        }
        UiTest::TearDown();
    }
    std::vector<std::pair<PanelDescriptor*, PanelDescriptor>> kept;
};

TEST_F(PopupPanelsTest, PanelsOpenRoundedToTilesAndPlacedInTheLayout) {
    const struct {
        int32_t id;
        int32_t view;
        int32_t mode;
        int32_t x, y, width, height;
    } cases[] = {
        {PANEL_GAME_MENU, VIEW_MAIN_MENU, SCREEN_MODE_800X600, 148, 120, 504, 360},
        {PANEL_HELP_PAGE, VIEW_MAIN_MENU, SCREEN_MODE_800X600, 48, 132, 704, 336},
        {PANEL_GAME_MENU, VIEW_GAME, SCREEN_MODE_800X600, 148, 56, 504, 360},  // above the panel
        {PANEL_GAME_MENU, VIEW_MAIN_MENU, SCREEN_MODE_1024X768, 260, 204, 504, 360},
        {17, VIEW_MAIN_MENU, SCREEN_MODE_1024X768, 262, 164, 504, 408},  // 150, 80 in the layout
        {PANEL_LOAD_SAVE_PROGRESS, VIEW_MAIN_MENU, SCREEN_MODE_800X600, 196, 50, 408, 120},
    };
    for (const auto& c : cases) {
        display.set_video_mode(1, c.mode);
        screen_manager.current_view = c.view;
        panel_manager.open_panel(c.id, false);
        int32_t x, y, w, h;
        ASSERT_TRUE(panel_manager.open_panel_rect(x, y, w, h));
        EXPECT_EQ(x, c.x) << c.id;
        EXPECT_EQ(y, c.y) << c.id;
        EXPECT_EQ(w, c.width) << c.id;
        EXPECT_EQ(h, c.height) << c.id;
    }
}

TEST_F(PopupPanelsTest, PanelsOpenedAtAPointStayOnTheScreen) {
    const struct {
        int32_t x, y, want_x, want_y;
    } cases[] = {{-5, -9, 0, 0}, {700, 590, 800 - 204, 600 - 17}, {100, 200, 100, 200}};
    for (const auto& c : cases) {
        panel_manager_layer1.open_panel_at(PANEL_DROPDOWN, c.x, c.y);
        EXPECT_EQ(panel_manager_layer1.panel.x, c.want_x);
        EXPECT_EQ(panel_manager_layer1.panel.y, c.want_y);
    }
}

TEST_F(PopupPanelsTest, IdsWithoutADescriptorOpenNothing) {
    popup_stack.open_popup(PANEL_GAME_MENU);
    for (int32_t id : {16, 20, 106, 107, 127, 9999}) {
        panel_manager.open_panel(id, false);
        EXPECT_EQ(panel_manager.open_id, PANEL_GAME_MENU) << id;
        popup_stack.open_popup(id);
        EXPECT_EQ(popup_stack.current, PANEL_GAME_MENU) << id;
        EXPECT_EQ(popup_stack.history[0], 0) << id;
    }
}

TEST_F(PopupPanelsTest, ThePopupStackGoesBackInOrderAndKeepsFive) {
    PopupStack& s = popup_stack;
    s.open_popup(5);
    s.open_popup(6);
    s.open_popup(6);  // the same popup again changes nothing
    EXPECT_EQ(s.history, (std::array<int32_t, 5>{5, 0, 0, 0, 0}));
    for (int32_t id : {7, 8, 9, 10, 11})
        s.open_popup(id);
    EXPECT_EQ(s.current, 11);
    EXPECT_EQ(s.history, (std::array<int32_t, 5>{10, 9, 8, 7, 6}));  // 5 dropped out
    for (int32_t expected : {10, 9, 8, 7, 6}) {
        s.go_back();
        EXPECT_EQ(s.current, expected);
        EXPECT_EQ(panel_manager.open_id, expected);
    }
    s.go_back();  // nothing older: every popup closes
    EXPECT_EQ(s.current, 0);
    EXPECT_EQ(panel_manager.open_id, -1);
    // Opening a panel on the main layer without keeping the history closes the popups.
    s.open_popup(5);
    s.open_popup(6);
    panel_manager.open_panel(PANEL_CONFIRM, false);
    EXPECT_EQ(s.current, 0);
    EXPECT_EQ(s.history, (std::array<int32_t, 5>{}));
    EXPECT_EQ(panel_manager.open_id, PANEL_CONFIRM);
}

std::array<Control, 3> dropdown_records;
int32_t view_clicks;
void count_view_click(int32_t) {
    ++view_clicks;
}

TEST_F(PopupPanelsTest, AClickOutsideTheDropDownClosesItAndGoesNoFurther) {
    ControlList dropdown_list{};
    dropdown_records = {control_routine(close_top_on_outside_click), control_end(), control_end()};
    dropdown_list.init(dropdown_records);
    descriptor(PANEL_DROPDOWN).list = &dropdown_list;
    screen_manager.current_view = VIEW_GAME;  // a map view: the layer takes only what it covers
    panel_manager_layer1.open_panel_at(PANEL_DROPDOWN, 300, 300);

    std::array<Control, 2> view_records = {
        control_record(CONTROL_BUTTON, 0, 0, 800, 600, count_view_click, 0, nullptr, 0, 0),
        control_end()};
    ControlList view_list{};
    view_list.init(view_records);
    view_clicks = 0;
    auto frame = [&](int32_t x, int32_t y, bool left) {
        mouse_frame(x, y, left);
        panel_manager_layer1.drag_panel();
        if (panel_manager_layer1.busy == 0) view_list.handle_input();
    };
    frame(10, 10, false);
    frame(10, 10, true);
    EXPECT_EQ(panel_manager_layer1.open_id, -1);
    EXPECT_EQ(view_clicks, 0);
    frame(10, 10, false);
    frame(10, 10, true);  // with the drop-down gone the view takes clicks again
    EXPECT_EQ(view_clicks, 1);
}

TEST_F(PopupPanelsTest, PassThroughPanelsOnlyReportTheMouse) {
    screen_manager.current_view = VIEW_GAME;
    for (int32_t id : {PANEL_POWERS, PANEL_HELP_BRIEFING}) {
        panel_manager.open_panel(id, false);
        int32_t x, y, w, h;
        panel_manager.open_panel_rect(x, y, w, h);
        mouse_frame(x + 2, y + 2);
        panel_manager.drag_panel();
        EXPECT_EQ(panel_manager.busy, 0) << id;
        EXPECT_EQ(panel_manager.mouse_over, id == PANEL_POWERS ? 1 : 0) << id;
    }
}

// An announcement left without its panel would keep the queue, and a decided game's end, waiting.
TEST_F(PopupPanelsTest, APanelReplacingTheAnnouncementEndsItAndAWaitingOneKeepsTheLayer) {
    install_scenario_hooks();
    AnnouncementQueue& q = announcement_queue;
    PanelManager& layer = panel_manager_layer1;
    q.post("first", nullptr, nullptr, 0);
    q.post("second", nullptr, nullptr, 0);
    ASSERT_EQ(layer.open_id, PANEL_ANNOUNCEMENT);
    layer.open_panel_at(PANEL_DROPDOWN, 10, 10);
    EXPECT_EQ(layer.open_id, PANEL_ANNOUNCEMENT) << "the waiting one shows; nothing else opens";
    EXPECT_STREQ(q.text, "second");
    layer.open_panel_at(PANEL_DROPDOWN, 10, 10);
    EXPECT_EQ(layer.open_id, PANEL_DROPDOWN);
    EXPECT_EQ(q.shown, 0);
    announcement_hooks = {};
    scenario_hooks = {};
    q = {};
}

// A network game's fallen player is shown the page of the fallen, through the hook the lord's
// corpse calls.
TEST_F(PopupPanelsTest, TheLocalLordsFallOpensThePageOfTheFallen) {
    install_scenario_hooks();
    ASSERT_NE(lord_death_hooks.local_lord_fell, nullptr);
    net_session.net_mode = NET_MODE_NETWORK;  // his keep is gone, but no page asks for one
    screen_manager.game_view_kind = GAME_PANEL_TROOPS;
    lord_death_hooks.local_lord_fell();
    EXPECT_EQ(screen_manager.game_view_kind, GAME_PAGE_FIRST);
    EXPECT_EQ(screen_manager.requested_view, VIEW_GAME);
    EXPECT_EQ(screen_manager.switch_delay, 0);
    lord_death_hooks = {};
    scenario_hooks = {};
    net_session.net_mode = NET_MODE_SINGLE;
}

// Over a map view the window shows the map buffer from the view's offset: a panel's frame is
// drawn there, so that it stands where the panel is; elsewhere it goes to the screen.
TEST_F(PopupPanelsTest, APanelsFrameStandsWhereThePanelIsOverAMapViewToo) {
    PanelDescriptor& d = descriptor(PANEL_GAME_MENU);
    d.flags = PANEL_FLAG_FILL;  // a filled box, its pixels easy to find
    d.colour = 0x1234;
    d.draw = nullptr;
    d.list = nullptr;
    const auto map_pixel = [](int32_t x, int32_t y) {
        return display.buffer_pixels[size_t(y) * kMapBufferWidth + size_t(x)];
    };
    const auto screen_pixel = [](int32_t x, int32_t y) {
        return display.screen_pixels[size_t(y) * size_t(display.pitch / 2) + size_t(x)];
    };
    screen_manager.current_view = VIEW_MAIN_MENU;
    panel_manager.open_panel(PANEL_GAME_MENU, false);
    int32_t x, y, w, h;
    ASSERT_TRUE(panel_manager.open_panel_rect(x, y, w, h));
    panel_manager.draw_open_panel();
    EXPECT_EQ(screen_pixel(x + 1, y + 1), 0x1234);
    EXPECT_EQ(screen_pixel(x + w - 1, y + h - 1), 0x1234);

    screen_manager.current_view = VIEW_GAME;
    panel_manager.open_panel(PANEL_GAME_MENU, false);
    ASSERT_TRUE(panel_manager.open_panel_rect(x, y, w, h));
    map_view.view_offset_x = 163;
    map_view.view_offset_y = 21;
    std::fill_n(display.buffer_pixels, size_t(kMapBufferWidth) * 400, uint16_t(0));
    panel_manager.draw_open_panel();
    EXPECT_EQ(map_pixel(x + 163, y + 21), 0x1234);
    EXPECT_EQ(map_pixel(x + 163 + w - 1, y + 21 + h - 1), 0x1234);
    EXPECT_EQ(map_pixel(x + 163 - 1, y + 21), 0);  // nothing left of it
    EXPECT_EQ(map_pixel(x, y), 0);                 // nor at the panel's place in the buffer
}

}  // namespace
