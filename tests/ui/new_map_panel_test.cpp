// The editor's new-map panel: the comma key opens and closes it in the editor menu only, its
// switch chooses single or multiplayer, and a size builds the empty world of that size.
#include <gtest/gtest.h>

#include "rules/scenario.h"
#include "tests/ui/ui_fixture.h"
#include "ui/new_map_panel.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/window_proc.h"
#include "world/world_map.h"

namespace {

class NewMapPanelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        register_panel_descriptors();
        register_new_map_panel();
        screen_manager.current_view = VIEW_EDITOR_MENU;
        world_map.reset_world();
    }
    static void press_comma() {
        main_window_proc(platform::Message{platform::MessageKind::key_down, 0xBC, 0, 0});
    }
    static int32_t off_map_tiles() {
        int32_t n = 0;
        for (const uint32_t flags : world_map.logic_layer)
            if (flags & LOGIC_OFF_MAP) ++n;
        return n;
    }
};

TEST_F(NewMapPanelTest, TheCommaKeyTogglesThePanelInTheEditorMenuOnly) {
    press_comma();
    EXPECT_EQ(panel_manager.open_id, PANEL_NEW_MAP);
    press_comma();
    EXPECT_EQ(panel_manager.open_id, -1);
    screen_manager.current_view = VIEW_MAIN_MENU;
    press_comma();
    EXPECT_EQ(panel_manager.open_id, -1);
}

TEST_F(NewMapPanelTest, TheSwitchAndTheSizesSetTheNewMap) {
    on_new_map_button(11);
    EXPECT_EQ(scenario.editor_multiplayer_map, 1);
    on_new_map_button(10);
    EXPECT_EQ(scenario.editor_multiplayer_map, 0);

    on_new_map_button(23);
    EXPECT_EQ(world_map.map_size, 400);
    const int32_t full = off_map_tiles();
    on_new_map_button(22);
    EXPECT_EQ(world_map.map_size, 300);
    // Every tile outside the 300 x 300 diamond is off the map now.
    EXPECT_GT(off_map_tiles(), full + 30000) << full;
    on_new_map_button(20);
    EXPECT_EQ(world_map.map_size, 160);
}

}  // namespace
