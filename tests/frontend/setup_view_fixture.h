#pragma once
// The front end as a player meets it at the set-up: two generated maps listed and the main menu
// shown, with the clicks that reach the skirmish set-up and its lord panel.
#include "ai/ai_lords.h"
#include "frontend/front_end_menus.h"
#include "frontend/setup_panels.h"
#include "tests/frontend/front_end_clicks.h"
#include "tests/support/layout_inventory.h"
#include "ui/screen_manager.h"

class SetupViewTest : public FrontEndClickTest {
protected:
    void SetUp() override {
        FrontEndClickTest::SetUp();
        give_every_lord_layouts();
        write_generated("Islet", "Islet");
        write_generated("Marsh", "Marsh");
        screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
        frames(2);
    }
    // The set-up offers lords 1..count.
    static void offer_lords(int32_t count) {
        SelectableLords& offered = ai_castle_builder.selectable_lords;
        offered = {count, {}};
        for (int32_t k = 0; k < count; ++k)
            offered.lords[size_t(k)] = k + 1;
    }
    void click_lord(int32_t lord) {
        click_in_panel(kLordPortraitX + kLordPortraitStep * ((lord - 1) % 8),
                       kLordPortraitY + kLordPortraitStep * ((lord - 1) / 8), 69, 69);
    }
    void enter_skirmish_setup() {
        const MenuButtonPlace& skirmish = kMainMenuButtons[0];
        click({skirmish.x, skirmish.y, skirmish.width, kMenuButtonHeight});
        click(kSkirmishPlainButton);
        frames(1);
        settle();
    }
};
