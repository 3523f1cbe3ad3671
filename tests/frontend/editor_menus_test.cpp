// The map editor's menus as a player goes through them: from the main menu to a new map of a
// chosen size and the hub, the map kinds, leaving with and without unsaved changes, saving and
// loading maps and work files, the test play's backup, and a damaged map refused.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/file_manager.h"
#include "engine/text/edit_boxes.h"
#include "frontend/editor_menus.h"
#include "frontend/help_viewer.h"
#include "frontend/mission_loading.h"
#include "net/net_session.h"
#include "net/state_checksums.h"
#include "platform/os.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "tests/frontend/front_end_clicks.h"
#include "tools/datagen/editor_maps.h"
#include "ui/confirm_box.h"
#include "ui/game_menu.h"
#include "ui/load_list.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

namespace fs = std::filesystem;

constexpr LayoutRect kMainMenuEditor = {141, 327, 170, 36};
constexpr LayoutRect kBuilderLoad = {141, 182, 170, 36};
constexpr LayoutRect kBuilderNew = {141, 252, 170, 36};
constexpr LayoutRect kBuilderBack = {0, 450, 120, 36};
constexpr LayoutRect kSize160 = {75, 167, 250, 55};
constexpr LayoutRect kSize300 = {75, 307, 250, 55};
constexpr LayoutRect kKindFreeBuild = {141, 77, 300, 55};
constexpr LayoutRect kKindInvasion = {141, 147, 300, 55};
constexpr LayoutRect kKindMultiplayer = {141, 217, 300, 55};
constexpr LayoutRect kHubSave = {100, 420, 300, 35};
constexpr LayoutRect kHubEdit = {450, 520, 300, 35};
constexpr LayoutRect kHubScenario = {450, 420, 300, 35};
constexpr LayoutRect kHubBack = {0, 450, 95, 36};
constexpr LayoutRect kHubDescription = {50, 100, 365, 280};
constexpr LayoutRect kHubMultiOn = {310, 490, 60, 40};
constexpr LayoutRect kHubInvasionOn = {310, 490, 60, 40};
constexpr LayoutRect kPlaySaveWork = {450, 420, 300, 35};
constexpr LayoutRect kPlayLoad = {100, 470, 300, 35};
constexpr LayoutRect kPlayTemplate = {100, 420, 300, 35};
constexpr LayoutRect kPlayPlay = {450, 520, 300, 35};

class EditorMenusTest : public FrontEndClickTest {
protected:
    void SetUp() override {
        FrontEndClickTest::SetUp();
        screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
        frames(2);
    }
    int32_t view() {
        frames(1);
        return screen_manager.current_view;
    }
    void escape() {
        on_escape_key();
        frames(1);
    }
    // Main menu, builder menu, a new map, its size: the hub of a new multiplayer map.
    void new_map(const LayoutRect& size) {
        click(kMainMenuEditor);
        frames(1);
        click(kBuilderNew);
        frames(1);
        click(size);
        frames(1);
    }
    static std::vector<uint32_t> checksums() {
        std::vector<uint32_t> sums;
        for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c) {
            uint32_t sum = 0;
            for (int32_t o = 0; o < splinter_categories[size_t(c)].object_count; ++o)
                sum += object_checksum(c, o);
            sums.push_back(sum);
        }
        return sums;
    }
    static std::string maps_file(const std::string& file) {
        EXPECT_TRUE(file_manager.set_path(FILE_TYPE_MAPS, file.c_str()));
        std::string path = platform::resolve_path(file_manager.current_path());
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }
    // Saves through the open save list under the name.
    void save_as(const std::string& name) {
        ASSERT_EQ(panel_manager.open_id, PANEL_SAVE_LIST);
        edit_boxes.set_field_text(kSaveNameField, name.c_str());
        click_in_panel(kLoadButtonX, kLoadButtonY, kListButtonWidth, kListButtonHeight);
        frames(2);
    }
    // Loads the listed file of that name through the open load list.
    void load_listed(const std::string& name) {
        ASSERT_EQ(panel_manager.open_id, PANEL_LOAD_LIST);
        int32_t row = -1;
        for (int32_t p = 0; p < load_list.file_count; ++p)
            if (name == load_list.names[size_t(load_list.file_order[size_t(p)])].data()) row = p;
        ASSERT_GE(row, 0) << name << " is not listed";
        load_list.selected_row = row;
        click_in_panel(kLoadButtonX, kLoadButtonY, kListButtonWidth, kListButtonHeight);
        frames(2);
    }
    // A tile that lies on a 400 map but outside a 160 one, and the middle tile.
    static int32_t outer_tile() { return map_rows.tile_index(200, 30); }
    static int32_t middle_tile() { return map_rows.tile_index(200, 200); }
    // Raises the middle tile as an edit does, the derived layers brought up to date.
    static void raise_middle(uint8_t height) {
        world_map.height_layer[size_t(middle_tile())] = height;
        world_map.prepare_world_after_load();
    }
};

TEST_F(EditorMenusTest, TheMenusLeadFromTheMainMenuToTheHubAndBack) {
    // Each step: what the player does (a click on a button, else Escape), the view he then
    // sees, and the map words it set (-1: not looked at).
    struct Step {
        const char* what;
        LayoutRect button;
        int32_t view;
        int32_t multiplayer, scenario_type, map_size;
    };
    constexpr LayoutRect kEscape = {};
    const Step steps[] = {
        {"the map editor button", kMainMenuEditor, VIEW_BUILDER_MENU, -1, -1, -1},
        {"new map", kBuilderNew, VIEW_EDITOR_NEW_MAP_SIZE, 1, -1, -1},
        {"Escape: the map kinds", kEscape, VIEW_EDITOR_MAP_KIND, 1, -1, -1},
        {"invasion", kKindInvasion, VIEW_EDITOR_NEW_MAP_SIZE, 0, SCN_TYPE_INVASION, -1},
        {"300 x 300", kSize300, VIEW_EDITOR_MENU, 0, SCN_TYPE_INVASION, 300},
        {"back, nothing edited", kHubBack, VIEW_BUILDER_MENU, 0, -1, 300},
        {"new map again", kBuilderNew, VIEW_EDITOR_NEW_MAP_SIZE, 1, -1, -1},
        {"Escape: the map kinds", kEscape, VIEW_EDITOR_MAP_KIND, 1, -1, -1},
        {"free build", kKindFreeBuild, VIEW_EDITOR_NEW_MAP_SIZE, 0, SCN_TYPE_JUST_BUILD, -1},
        {"Escape: the map kinds", kEscape, VIEW_EDITOR_MAP_KIND, 0, -1, -1},
        {"multiplayer", kKindMultiplayer, VIEW_EDITOR_NEW_MAP_SIZE, 1, -1, -1},
        {"160 x 160", kSize160, VIEW_EDITOR_MENU, 1, -1, 160},
        {"Escape keeps the hub", kEscape, VIEW_EDITOR_MENU, 1, -1, 160},
        {"back to the builder", kHubBack, VIEW_BUILDER_MENU, 1, -1, 160},
        {"back to the main menu", kBuilderBack, VIEW_MAIN_MENU, -1, -1, -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.button.width == 0)
            escape();
        else
            click(step.button);
        ASSERT_EQ(view(), step.view);
        if (step.multiplayer >= 0) {
            EXPECT_EQ(editor_map_is_multiplayer(), step.multiplayer);
        }
        if (step.scenario_type >= 0) {
            EXPECT_EQ(editor_scenario_type(), step.scenario_type);
        }
        if (step.map_size >= 0) {
            EXPECT_EQ(world_map.map_size, step.map_size);
        }
    }
    EXPECT_EQ(game_session.game_mode, GAME_MODE_COMBAT_CAMPAIGN) << "the main menu's own mode";
}

TEST_F(EditorMenusTest, TheHubShowsWhatTheMapsKindHasAndAsksBeforeLosingAnEdit) {
    new_map(kSize300);
    ASSERT_EQ(view(), VIEW_EDITOR_MENU);
    // A new map is a multiplayer map: its switches act, the scenario button is not there.
    click(kHubMultiOn);
    EXPECT_EQ(editor_multiplayer_option(), 1);
    click(kHubScenario);
    EXPECT_EQ(view(), VIEW_EDITOR_MENU) << "no scenario for a multiplayer map";

    // Editing the map sends it to the map editor as this machine's player's alone.
    click(kHubEdit);
    EXPECT_EQ(view(), VIEW_MAP_EDITOR);
    EXPECT_EQ(game_session.game_mode, GAME_MODE_MAP_EDITOR);
    EXPECT_EQ(net_session.local_slot, 1);
    EXPECT_EQ(net_session.slot_player_ids[2], kNoPlayerId);
    screen_manager.switch_screen(VIEW_EDITOR_MENU, 0);
    frames(1);
    click(kHubBack);
    EXPECT_EQ(panel_manager.open_id, PANEL_CONFIRM_WIDE);
    EXPECT_EQ(popup_stack.confirm_purpose, CONFIRM_LEAVE_EDITOR);
    EXPECT_EQ(view(), VIEW_EDITOR_MENU) << "nothing left before the answer";

    // A save clears the mark: back then leaves at once.
    popup_stack.go_back();
    click(kHubSave);
    save_as("Fresh");
    EXPECT_TRUE(fs::exists(maps_file("Fresh.map")));
    EXPECT_EQ(editor_menus.unsaved, 0);
    click(kHubBack);
    EXPECT_EQ(view(), VIEW_BUILDER_MENU);

    // A single-player invasion shows the scenario button and the invasion switches.
    click(kBuilderNew);
    frames(1);
    escape();
    click(kKindInvasion);
    frames(1);
    click(kSize160);
    ASSERT_EQ(view(), VIEW_EDITOR_MENU);
    click(kHubInvasionOn);
    EXPECT_EQ(editor_invasion_option(), 1);
    click(kHubScenario);
    EXPECT_EQ(view(), VIEW_SCENARIO_EDITOR);
    EXPECT_EQ(editor_menus.unsaved, 1);
}

TEST_F(EditorMenusTest, AChosenSizeClearsWhatLiesOutsideTheNewMap) {
    click(kMainMenuEditor);
    frames(1);
    click(kBuilderNew);
    ASSERT_EQ(view(), VIEW_EDITOR_NEW_MAP_SIZE);
    // A full map with ground raised inside and outside a 160 map.
    world_map.map_size = 400;
    world_map.set_map_size(400);
    world_map.height_layer[size_t(outer_tile())] = 40;
    world_map.height_layer[size_t(middle_tile())] = 40;
    click(kSize160);
    ASSERT_EQ(view(), VIEW_EDITOR_MENU);
    EXPECT_EQ(world_map.map_size, 160);
    EXPECT_NE(world_map.logic_layer[size_t(outer_tile())] & LOGIC_OFF_MAP, 0u);
    EXPECT_NE(world_map.height_layer[size_t(outer_tile())], 40) << "cleared off the map";
    EXPECT_EQ(world_map.logic_layer[size_t(middle_tile())] & LOGIC_OFF_MAP, 0u);
    EXPECT_EQ(world_map.height_layer[size_t(middle_tile())], 40) << "kept on the map";
    EXPECT_EQ(editor_menus.map_loaded, 1);
    EXPECT_EQ(editor_map_kind(), MAP_KIND_EDITABLE);
}

TEST_F(EditorMenusTest, ASavedMapAndAWorkFileLoadBackAsTheSameWorld) {
    new_map(kSize300);
    raise_middle(33);
    click(kHubSave);
    save_as("Round");
    const std::vector<uint32_t> saved = checksums();

    // The builder menu lists it and loads it into the hub.
    click(kHubBack);
    ASSERT_EQ(view(), VIEW_BUILDER_MENU);
    EXPECT_EQ(editor_menus.map_loaded, 0);
    raise_middle(12);
    click(kBuilderLoad);
    load_listed("Round");
    EXPECT_EQ(view(), VIEW_EDITOR_MENU);
    EXPECT_EQ(editor_menus.map_loaded, 1);
    EXPECT_EQ(game_session.game_mode, GAME_MODE_MAP_EDITOR);
    EXPECT_EQ(world_map.height_layer[size_t(middle_tile())], 33);
    EXPECT_EQ(checksums(), saved);

    // The test play's menu: without a keep of the player's the work file cannot be saved.
    ASSERT_TRUE(start_editor_test_play());
    ASSERT_EQ(view(), VIEW_EDITOR_PLAY_MENU);
    click(kPlaySaveWork);
    EXPECT_EQ(panel_manager.open_id, -1) << "grey without a keep";
    players[1].key_structures[kKeepSlot].structure = 1;
    frames(1);
    click(kPlaySaveWork);
    save_as("Work");
    EXPECT_TRUE(fs::exists(maps_file("Work.tmp")));
    const std::vector<uint32_t> worked = checksums();
    raise_middle(7);
    click(kPlayLoad);
    load_listed("Work");
    EXPECT_EQ(view(), VIEW_EDITOR_PLAY_MENU) << "a work file loads in place";
    EXPECT_EQ(checksums(), worked);
}

TEST_F(EditorMenusTest, TheTestPlayWritesItsBackupAndReadsItBackAtTheEnd) {
    new_map(kSize160);
    raise_middle(21);
    const std::vector<uint32_t> before = checksums();
    ASSERT_TRUE(start_editor_test_play());
    EXPECT_TRUE(fs::exists(maps_file(kEditorBackupMap)));
    EXPECT_EQ(game_session.editor_play, 1);
    ASSERT_EQ(view(), VIEW_EDITOR_PLAY_MENU);
    click(kPlayPlay);
    ASSERT_EQ(view(), VIEW_GAME);
    EXPECT_EQ(game_session.game_mode, GAME_MODE_EDITOR_PLAY);
    // The play changes the world; leaving the game gives the editor its map back.
    raise_middle(5);
    leave_game_for_menus(CONFIRM_QUIT_TO_MENU);
    EXPECT_EQ(view(), VIEW_EDITOR_MENU);
    EXPECT_EQ(game_session.editor_play, 0);
    EXPECT_EQ(world_map.height_layer[size_t(middle_tile())], 21);
    EXPECT_EQ(checksums(), before);
}

TEST_F(EditorMenusTest, ADamagedMapIsRefusedWithItsNoticeAndTheWorldStays) {
    new_map(kSize300);
    click(kHubSave);
    save_as("Cracked");
    click(kHubBack);
    ASSERT_EQ(view(), VIEW_BUILDER_MENU);
    // The file's data is cut short after its directory.
    const std::string path = maps_file("Cracked.map");
    const auto size = fs::file_size(path);
    fs::resize_file(path, size / 2);
    raise_middle(17);
    const std::vector<uint32_t> before = checksums();
    click(kBuilderLoad);
    load_listed("Cracked");
    EXPECT_EQ(view(), VIEW_BUILDER_MENU);
    EXPECT_EQ(editor_menus.map_loaded, 0);
    EXPECT_NE(front_end_notice.find("Cracked"), std::string::npos) << front_end_notice;
    EXPECT_EQ(panel_manager.open_id, -1);
    EXPECT_EQ(checksums(), before);
}

}  // namespace

namespace {

// The description's text box takes keys up to the description's room and no further, so that
// closing it keeps everything that was typed.
TEST_F(EditorMenusTest, TheDescriptionBoxTakesNoMoreThanTheDescriptionHolds) {
    new_map(kSize300);
    ASSERT_EQ(view(), VIEW_EDITOR_MENU);
    click(kHubDescription);
    ASSERT_EQ(help_viewer.text_edit, 1);
    for (int32_t i = 0; i < 1100; ++i)
        help_editor_key('a' + i % 26);
    EXPECT_EQ(help_viewer.page_length, 999);
    help_viewer.close();
    const std::string kept = map_header.map_description.data();
    ASSERT_EQ(kept.size(), 999u);
    EXPECT_EQ(kept.substr(0, 3), "abc");
    EXPECT_EQ(kept.back(), 'a' + 998 % 26);
}

TEST_F(EditorMenusTest, TheDescriptionScrollsByLinesUpToItsEndAndAShortOneStays) {
    new_map(kSize300);
    ASSERT_EQ(view(), VIEW_EDITOR_MENU);
    // The save button of a multiplayer map does nothing until the editor holds a map.
    editor_menus.map_loaded = 0;
    press_editor_menu_button(3);
    EXPECT_EQ(panel_manager.open_id, -1);
    editor_menus.map_loaded = 1;

    // A laid-out description's height: where one step down, the end and a step back up stand.
    struct Case {
        int32_t height, one_down, end, one_up;
    };
    for (const Case c :
         {Case{171, 0, 0, 0}, Case{231, 0, 0, 0}, Case{240, 9, 9, 0}, Case{400, 14, 169, 155}}) {
        SCOPED_TRACE(c.height);
        editor_menus.description_height = c.height;
        editor_menus.description_scroll = 0;
        press_editor_menu_button(-2);
        EXPECT_EQ(editor_menus.description_scroll, c.one_down);
        for (int32_t i = 0; i < 20; ++i)
            press_editor_menu_button(-2);
        EXPECT_EQ(editor_menus.description_scroll, c.end);
        press_editor_menu_button(-1);
        EXPECT_EQ(editor_menus.description_scroll, c.one_up);
    }
}

}  // namespace

namespace {

TEST_F(EditorMenusTest, TheTemplateStartsATestPlayWithItsPurseAndKeep) {
    ASSERT_TRUE(datagen::write_editor_template(folder_.path()));
    new_map(kSize300);
    ASSERT_TRUE(start_editor_test_play());
    ASSERT_EQ(view(), VIEW_EDITOR_PLAY_MENU);
    click(kPlayTemplate);
    ASSERT_EQ(view(), VIEW_GAME);
    EXPECT_EQ(game_session.game_mode, GAME_MODE_EDITOR_PLAY);
    EXPECT_EQ(world_map.map_size, 200) << "the template's own size";
    EXPECT_EQ(players[1].goods[GOODS_GOLD], 1500);
    EXPECT_EQ(players[1].goods[GOODS_STONE], 1000);
    EXPECT_NE(players[1].key_structures[kKeepSlot].structure, 0) << "the template's keep";
    EXPECT_EQ(editor_template_map(), 1);
    EXPECT_EQ(editor_scenario_type(), SCN_TYPE_SIEGE);
}

}  // namespace
