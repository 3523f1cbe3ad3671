// Opening an object's bottom panel and drawing its frame: the help page, the pictures and the
// advisor's warnings found by what the panel shows, and the frame picture by kind and screen.
#include <set>
#include <string>
#include <vector>

#include "chimps/chimp_table.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "frontend/help_viewer.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/engine/gfx/data_folder.h"
#include "tests/ui/ui_fixture.h"
#include "tools/datagen/formats.h"
#include "tools/datagen/help_pages.h"
#include "ui/game_views.h"
#include "ui/object_clicks.h"
#include "ui/object_panels.h"
#include "ui/screen_manager.h"
#include "ui/structure_panels.h"
#include "ui/town_panels.h"
#include "ui/view.h"
#include "ui/view_lists.h"
#include "ui/window_proc.h"

namespace {

class ObjectPanelViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        net_session.local_slot = 1;
        object_panel_state.reset();
        screen_manager.current_view = VIEW_GAME_OBJECT_PANEL;
        screen_manager.switch_delay = -1;
        sprite_bank.construct(1 << 20, 1 << 20);
    }
    static int32_t chimp(int32_t row, int32_t type) {
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_ALIVE;
        c.type = int16_t(type);
        c.player = 1;
        chimp_table.row_limit = std::max(chimp_table.row_limit, row + 1);
        return row;
    }
    static void open(int32_t kind, int32_t structure_row, int32_t chimp_row = 0) {
        screen_manager.current_kind = kind;
        object_panel_state.requested_structure = structure_row;
        object_panel_state.requested_chimp = chimp_row;
        enter_object_panel_view();
    }
    DataFolder folder;
};

// The panel finds the object's help page in the help file (shared pages and the people's own),
// the building's sketch and the chimp's portrait, falling back to the blank portrait. A report
// page names no building. The pictures of one panel give way to the next: opening the same
// panels again loads no more.
TEST_F(ObjectPanelViewTest, APanelFindsItsObjectsHelpPageAndPictures) {
    ASSERT_TRUE(
        datagen::write_file(folder / "help/ombrevia_zenlith_help.hlp", datagen::help_file_bytes()));
    for (const char* name :
         {"quarry_sketch", "house_sketch", "null_chimp_sketch", "chimp01_peasant"})
        ASSERT_TRUE(datagen::write_tgx(folder / ("gfx/" + std::string(name) + ".tgx"),
                                       datagen::Picture(120, 110, 0x1234)));
    ASSERT_TRUE(datagen::write_tgx(folder / "gfx/chimp00_null.tgx", datagen::Picture(90, 80, 0)));
    const struct Case {
        const char* what;
        int32_t kind, structure_type, chimp_type;
        const char* help;
        bool sketch, chimp_sketch;
    } cases[] = {
        {"a quarry", 20, STRUCT_QUARRY, 0, "st20_quarry.hlp", true, false},
        {"a house shares the houses' page", 5, STRUCT_HOUSE1 + 1, 0, "st02_house.hlp", true, false},
        {"the barracks: a page, no sketch", 1, STRUCT_BARRACKS2, 0, "st09_barracks.hlp", false,
         false},
        {"a report page names no building", 72, STRUCT_QUARRY, 0, "", false, false},
        {"a peasant", 70, 0, CHIMP_PEASANT, "chimp01_peasant.hlp", false, true},
        {"the ghost has no page", 70, 0, CHIMP_GHOST, "", false, false},
        {"the jester without a portrait file", 70, 0, CHIMP_JESTER, "chimp57_jester.hlp", false,
         false},
    };
    int32_t pictures_after_first_round = 0;
    for (int32_t round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const int32_t row =
                c.structure_type ? finished_structure(5, c.structure_type, 1, true) : 0;
            const int32_t worker = c.chimp_type ? chimp(9, c.chimp_type) : 0;
            open(c.kind, row, worker);
            const ObjectPanelState& o = object_panel_state;
            EXPECT_STREQ(o.help_file.data(), c.help);
            if (c.help[0] != 0) {
                EXPECT_EQ(o.help_page, help_viewer.find_file(c.help));
            }
            EXPECT_EQ(o.sketch_shown, c.sketch ? 1 : 0);
            EXPECT_EQ(chimp_panel_sketch >= 0, c.chimp_sketch);
        }
        if (round == 0) pictures_after_first_round = sprite_bank.tgx_count;
    }
    EXPECT_EQ(sprite_bank.tgx_count, pictures_after_first_round);
    // The jester's portrait is missing: the blank one is the panel's one picture. His visits
    // count up to three.
    for (int32_t visit = 0; visit < 2; ++visit)
        open(70, 0, chimp(9, CHIMP_JESTER));
    EXPECT_EQ(sprite_bank.tgx_width(sprite_bank.tgx_count - 1), 90);
    EXPECT_EQ(screen_manager.jester_clicks, 3);
}

// What the advisor says as an own building's panel opens, by its workers and its guild's gold;
// every opening says it again.
TEST_F(ObjectPanelViewTest, TheAdvisorSpeaksOfTheWorkersAsAnOwnBuildingsPanelOpens) {
    const struct Case {
        const char* what;
        int32_t type, owner, present, missing, switched_off, worker_type, gold;
        const char* heard;
    } cases[] = {
        {"all at work", STRUCT_QUARRY, 1, 3, 0, 0, CHIMP_QUARRY_MASON, 0, ""},
        {"one missing", STRUCT_QUARRY, 1, 2, 1, 0, CHIMP_QUARRY_MASON, 0, "other_warning10.wav"},
        {"two missing", STRUCT_QUARRY, 1, 1, 2, 0, CHIMP_QUARRY_MASON, 0, "other_warning11.wav"},
        {"nobody there", STRUCT_QUARRY, 1, 0, 3, 0, 0, 0, "other_warning8.wav"},
        {"switched off", STRUCT_QUARRY, 1, 3, 0, 1, CHIMP_QUARRY_MASON, 0, "other_warning12.wav"},
        {"a worker on his way", STRUCT_QUARRY, 1, 3, 0, 0, CHIMP_PEASANT, 0, "other_warning9.wav"},
        {"not at the oil smelter", STRUCT_OIL_SMELTER, 1, 1, 0, 0, CHIMP_PEASANT, 0, ""},
        {"a guild short of gold", STRUCT_ENGINEERS_GUILD, 1, 0, 0, 0, 0, 3, "units_warning1.wav"},
        {"a guild with gold", STRUCT_ENGINEERS_GUILD, 1, 0, 0, 0, 0, 4, ""},
        {"the tunnellers' guild", STRUCT_TUNNELLERS_GUILD, 1, 0, 0, 0, 0, 29, "units_warning2.wav"},
        {"a tower says nothing", STRUCT_TOWER1, 1, 0, 2, 0, 0, 0, ""},
        {"another player's", STRUCT_QUARRY, 2, 0, 3, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t row = finished_structure(5, c.type, c.owner, true);
        Structure& s = structure_table.rows[size_t(row)];
        s.workers_wanted = int16_t(c.present + c.missing);
        s.workers_present = int16_t(c.present);
        s.workers_missing = int16_t(c.missing);
        s.switched_off = uint8_t(c.switched_off);
        s.worker.fill(0);
        if (c.worker_type) s.worker[0] = int16_t(chimp(9, c.worker_type));
        players[1].goods[GOODS_GOLD] = c.gold;
        for (int32_t again = 0; again < 2; ++again) {
            fx_manager.remembered_speech.clear();
            open(c.type == STRUCT_ENGINEERS_GUILD ? 23 : 20, row);
            EXPECT_EQ(fx_manager.remembered_speech, c.heard) << "opening " << again + 1;
        }
    }
}

// The frame picture: the barracks and the mercenary post stand taller, each in its own frame,
// the others in the common one from the panel's top.
TEST_F(ObjectPanelViewTest, ThePanelStandsInTheFramePictureOfItsKind) {
    datagen::Gm1File frames;
    const std::vector<std::pair<int32_t, uint16_t>> pictures = {
        {150, 0x0101}, {159, 0x0202}, {128, 0x0303}, {195, 0x0404}, {155, 0x0505}, {195, 0x0606}};
    for (const auto& [height, colour] : pictures)
        frames.images.push_back({datagen::Picture(800, height, colour), {}, {}});
    ASSERT_TRUE(datagen::write_gm1(folder / "gm/panels.gm1", frames));
    std::vector<const char*> names(49, "none");
    names.push_back("panels");
    names.push_back("null");
    sprite_bank.load_gm1_list(names.data(), int32_t(names.size()));
    register_game_views();
    View* view = view_list;
    while (view && view->id != VIEW_GAME_OBJECT_PANEL)
        view = view->next;
    ASSERT_NE(view, nullptr);
    const auto pixel = [](int32_t x, int32_t y) {
        return display.screen_pixels[size_t(y) * size_t(display.pitch / 2) + size_t(x)];
    };
    const struct Case {
        const char* what;
        int32_t kind, mode, x, y;
        uint16_t colour;
    } cases[] = {
        {"a workplace", 20, SCREEN_MODE_800X600, 5, 445, 0x0202},
        {"a workplace's frame starts at its top", 20, SCREEN_MODE_800X600, 5, 436, 0},
        {"the barracks", 1, SCREEN_MODE_800X600, 5, 410, 0x0404},
        {"the mercenary post", 44, SCREEN_MODE_800X600, 5, 410, 0x0606},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display.set_video_mode(1, c.mode);
        std::fill_n(display.screen_pixels, size_t(display.pitch / 2) * size_t(display.height),
                    uint16_t(0));
        screen_manager.current_kind = c.kind;
        ASSERT_EQ(display.screen_mode, c.mode);
        view->frame();
        // The screen holds the pictures' 555 colours as 565.
        const uint16_t shown = uint16_t(((c.colour & 0x7FE0) << 1) | (c.colour & 0x1F));
        EXPECT_EQ(pixel(c.x, c.y), shown);
    }
}

}  // namespace

namespace {

// A panel's sliders span their range and stand at the value in force however the panel opens,
// after another building's panel (whose drawing left them switched off): the keep's tax slider
// opened by a click, by Control with the keep's letter and with a press on another button in
// its first frame, and the map editor's camp sliders, which show the camp the panel finds.
TEST_F(ObjectPanelViewTest, APanelsSlidersSpanTheirRangeHoweverThePanelOpens) {
    ASSERT_TRUE(
        datagen::write_file(folder / "help/ombrevia_zenlith_help.hlp", datagen::help_file_bytes()));
    install_view_lists();
    register_game_views();
    register_interface_views();
    ScreenManager& sm = screen_manager;
    const int32_t keep = finished_structure(5, STRUCT_KEEP1, 1, true),
                  post = finished_structure(6, 8, 1, true);
    const int32_t camp = finished_structure(7, STRUCT_RAIDER_CAMP, 0, true);
    structure_table.rows[size_t(camp)].camp_block.level = 3;
    structure_table.rows[size_t(camp)].camp_block.delay = 1200;
    players[1].key_structures[0].structure = keep;
    players[1].tax_level = 7;
    // One frame as the loop runs it: the switch, the list's input, the view, the drawing.
    const auto frame = [](int32_t x, int32_t y, bool left) {
        mouse_frame(x, y, left);
        screen_manager.apply_pending_switch();
        if (view_control_set.active_list) view_control_set.active_list->handle_input();
        run_current_view();
        if (view_control_set.active_list) view_control_set.active_list->walk(WALK_DRAW);
        advance_ms(20);
    };
    struct Slider {
        int32_t low, high, value;
        bool operator==(const Slider&) const = default;
    };
    const auto slider = [](ScrollAction action, int32_t argument) {
        for (const Control& c : view_control_set.active_list->table)
            if (c.scroll_action == action && c.argument == argument)
                return Slider{c.first_time, c.last_time, c.count};
        return Slider{-1, -1, -1};
    };
    enum Opening { CLICK, CONTROL_H, PRESS_AT_ONCE };
    const struct Case {
        const char* what;
        Opening opening;
        int32_t structure, kind, mode;
    } cases[] = {
        {"the keep by a click", CLICK, keep, 2, GAME_MODE_SETUP_GAME},
        {"the keep by Control and H", CONTROL_H, keep, 2, GAME_MODE_SETUP_GAME},
        {"the keep with a press on its help button", PRESS_AT_ONCE, keep, 2, GAME_MODE_SETUP_GAME},
        {"the editor's camp", CLICK, camp, 45, GAME_MODE_MAP_EDITOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_session.game_mode = GAME_MODE_SETUP_GAME;
        sm.switch_screen(VIEW_GAME, 0);
        frame(700, 100, false);
        ASSERT_EQ(click_own_structure(post), 1);
        frame(700, 100, false);
        sm.switch_screen(VIEW_GAME, 0);
        frame(700, 100, false);
        game_session.game_mode = c.mode;
        if (c.opening == CONTROL_H) {
            keyboard_state.control = 1;
            main_window_proc(platform::Message{platform::MessageKind::key_down, 'H', 0, 0});
            main_window_proc(platform::Message{platform::MessageKind::key_up, 'H', 0, 0});
            keyboard_state.control = 0;
        } else {
            ASSERT_EQ(click_own_structure(c.structure), 1);
        }
        if (c.opening == PRESS_AT_ONCE)
            frame(530, 570, true);
        else
            frame(700, 100, false);
        frame(700, 100, false);
        ASSERT_EQ(sm.current_view, VIEW_GAME_OBJECT_PANEL);
        ASSERT_EQ(sm.current_kind, c.kind);
        if (c.kind == 2) {
            EXPECT_EQ(slider(tax_slider, 0), (Slider{0, 11, 7}));
        } else {
            EXPECT_EQ(slider(camp_slider, 0), (Slider{0, 5, 3}));
            EXPECT_EQ(slider(camp_slider, 1), (Slider{0, 24000, 1200}));
        }
    }
}

}  // namespace

namespace {

// Every panel a click on an own building opens shows its buttons side by side: no two buttons
// it draws cover one another, the help button and the free peasants' count among them (the
// granary's food report once lay over the help button, the cathedral's type switch over the
// count).
TEST_F(ObjectPanelViewTest, NoTwoButtonsOfABuildingsPanelCoverEachOther) {
    ASSERT_TRUE(
        datagen::write_file(folder / "help/ombrevia_zenlith_help.hlp", datagen::help_file_bytes()));
    install_view_lists();
    register_game_views();
    register_interface_views();
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    const auto frame = [] {
        mouse_frame(700, 100, false);
        screen_manager.apply_pending_switch();
        if (view_control_set.active_list) view_control_set.active_list->handle_input();
        run_current_view();
        if (view_control_set.active_list) view_control_set.active_list->walk(WALK_DRAW);
        advance_ms(20);
    };
    std::set<int32_t> kinds;
    for (int32_t type = 1; type < kStructureTypeCount; ++type) {
        screen_manager.switch_screen(VIEW_GAME, 0);
        frame();
        const int32_t row = finished_structure(5, type, 1, true);
        if (click_own_structure(row) != 1) continue;
        frame();
        frame();
        if (screen_manager.current_view != VIEW_GAME_OBJECT_PANEL) continue;
        kinds.insert(screen_manager.current_kind);
        std::vector<const Control*> shown;
        for (const Control& c : view_control_set.active_list->table)
            if (c.kind() == CONTROL_BUTTON && c.width > 1 && c.height > 1 && c.draw && !c.hidden &&
                !c.disabled)
                shown.push_back(&c);
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const Control &a = *shown[i], &b = *shown[j];
                const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x ||
                                   a.y + a.height <= b.y || b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << "type " << type << " kind " << screen_manager.current_kind
                                   << ": " << a.argument << " at " << a.x << "," << a.y << " "
                                   << a.width << "x" << a.height << " and " << b.argument << " at "
                                   << b.x << "," << b.y << " " << b.width << "x" << b.height;
            }
    }
    // The granary, the cathedral, the barracks and the keep were among them.
    for (const int32_t kind : {4, 96, 1, 2})
        EXPECT_EQ(kinds.count(kind), 1u) << "kind " << kind;
}

}  // namespace
