// A game started with "-playmap" on a generated map, played through the game view as a hand
// plays it: mouse states frame by frame through the view's controls and map routines, the map
// picker and the chores and ticks of the frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/edit_map.h"
#include "app/play_map.h"
#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "engine/files/file_manager.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "frontend/front_end_menus.h"
#include "net/net_session.h"
#include "platform/screen.h"
#include "platform/window.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen/data_set.h"
#include "tools/datagen/maps.h"
#include "ui/announcement_queue.h"
#include "ui/build_menu.h"
#include "ui/chimp_selection.h"
#include "ui/confirm_box.h"
#include "ui/controls.h"
#include "ui/game_views.h"
#include "ui/interface_services.h"
#include "ui/map_editor_view.h"
#include "ui/map_view.h"
#include "ui/object_clicks.h"
#include "ui/object_panels.h"
#include "ui/overlays.h"
#include "ui/placement_input.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/structure_panels.h"
#include "ui/view.h"
#include "ui/view_lists.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

class PlayMapTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_FALSE(folder_.path().empty());
        std::filesystem::create_directories(folder_ / "mapsZenlith");
        for (const datagen::GeneratedMap& m : datagen::generated_maps()) {
            if (std::string(m.name) != "Riverlands") continue;
            datagen::paint_generated_map(m);
            ASSERT_TRUE(datagen::place_start_keeps(m));
        }
        ASSERT_TRUE(file_manager.set_path(FILE_TYPE_NONE, "mapsZenlith/Riverlands.map"));
        ASSERT_EQ(datagen::write_section_file(), SectionError::none);

        platform::null_screen_offer({{1024, 768}});
        display.set_video_mode(1, SCREEN_MODE_1024X768);
        register_screens();
        map_view.construct();
        // Pictures numbered as if loaded, so that no preview mark is picture 0 ("none").
        sprite_bank.first_image.fill(1000);
        ASSERT_TRUE(start_play_map("Riverlands"));
        frames(3);
    }
    void TearDown() override {
        platform::null_screen_offer({});
        GameTest::TearDown();
    }

    // One frame: the chores and tick that are due, the view's input with the mouse at (x, y),
    // then what the map view takes from it (the preview cells it would draw, which it clears)
    // and the picking under the mouse for the next frame.
    void frame(int32_t x, int32_t y, bool left = false) {
        advance_ms(25);
        net_session.run_due_chores();
        run_game_tick();
        screen_manager.apply_pending_switch();
        mouse.raw_buttons = left ? 0x01 : 0;
        mouse.on_mouse_message(x, y, 0);
        mouse.update();
        ControlList* list = view_control_set.active_list;
        if (!list) return;
        list->handle_input();
        previewed.clear();
        for (int32_t t = 0; t < kTileCount; ++t) {
            if (world_map.preview_layer[size_t(t)] == 0) continue;
            previewed.insert(t);
            world_map.preview_layer[size_t(t)] = 0;
        }
        map_view.pick_under_mouse(mouse.x, mouse.y);
        run_current_view();
        list->walk(WALK_DRAW);
        list->update();
    }
    void frames(int32_t n, int32_t x = 0, int32_t y = 0, bool left = false) {
        for (int32_t i = 0; i < n; ++i)
            frame(x, y, left);
    }
    void click(int32_t x, int32_t y) {
        frames(3, x, y);
        frames(2, x, y, true);
        frames(3, x, y);
    }
    // The real frame loop's passes, with no time passing (no game tick changes anything
    // meanwhile): how many of n frames took the interface's full pass.
    static int32_t still_frames(int32_t n) {
        static int32_t full_passes;
        display.active = 1;
        display.suspended = 0;
        loop_steps.run_current_view = [] {
            ++full_passes;
            run_current_view();
        };
        full_passes = 0;
        for (int32_t i = 0; i < n; ++i)
            run_loop_pass();
        return full_passes;
    }
    // The bottom panel's rows of the screen surface.
    static std::vector<uint16_t> panel_rows() {
        const int32_t row = display.pitch / 2, top = display.height - kPanelRows;
        return std::vector<uint16_t>(display.screen_pixels + size_t(top) * size_t(row),
                                     display.screen_pixels + size_t(display.height) * size_t(row));
    }
    // With the mouse resting on the map, a still view leaves the full pass out; each change
    // gives one full pass that draws the panel anew, then none.
    static void expect_one_full_pass_per_change(
        const std::vector<std::pair<const char*, std::function<void()>>>& changes,
        const std::set<std::string>& drawn_alike = {}) {
        mouse.on_mouse_message(500, 300, 0);
        still_frames(3);
        EXPECT_EQ(still_frames(10), 0) << "nothing changed";
        for (const auto& [what, change] : changes) {
            const std::vector<uint16_t> before = panel_rows();
            change();
            EXPECT_EQ(still_frames(1), 1) << what;
            EXPECT_EQ(still_frames(5), 0) << what << ": once drawn, left alone";
            if (!drawn_alike.count(what)) {
                EXPECT_NE(panel_rows(), before) << what;
            }
        }
    }
    // A building of the player's, put up finished at (x, y); its row.
    int32_t place_finished(int32_t type, int32_t x, int32_t y) {
        const int32_t kind = structure_type_to_build_kind(type);
        world_map.skip_site_check = 1;
        world_map.place_structure(1, x, y, kind, footprint_size_of_build_kind(kind), 0);
        frames(2);
        for (int32_t row = 1; row < kStructureRows; ++row)
            if (structure_table.is_finished_of(row, 1, type)) return row;
        return 0;
    }
    // A click on the building opens its bottom panel.
    void open_panel(int32_t row) {
        // What the drawing would find under the mouse (the test draws no sprites).
        map_view.picked_structure = row;
        click(600, 300);
        frames(3);
        map_view.picked_structure = 0;
    }
    // A panel button clicked, and the frames run until its chore has come due.
    void click_and_apply(int32_t x, int32_t y) {
        click(x, y);
        const int32_t due = game_session.turn + net_session.chore_latency;
        for (int32_t i = 0; i < 200 && game_session.turn <= due + 1; ++i)
            frames(1, x, y);
    }
    static std::set<int32_t> wall_tiles() {
        std::set<int32_t> walls;
        for (int32_t t = 0; t < kTileCount; ++t)
            if (world_map.logic_layer[size_t(t)] & LOGIC_WALL) walls.insert(t);
        return walls;
    }

    WorkingFolder folder_{"playmap"};
    std::set<int32_t> previewed;
};

TEST_F(PlayMapTest, AWallDraggedOnTheMapShowsItsLineAndStandsAfterTheRelease) {
    ASSERT_EQ(screen_manager.current_view, VIEW_GAME);
    const std::set<int32_t> walls_before = wall_tiles();
    const int32_t stone = players[1].goods[GOODS_STONE];
    ASSERT_GT(stone, 0) << "the start stone lies in the keep's yard";
    // The castle page of the build menu, its wall button, then a drag over open ground below
    // the player's troops, as the play-screens script does it.
    click(177, 746);
    click(177, 667);
    ASSERT_EQ(placement_mode, 25);
    frames(3, 230, 480);
    frames(3, 230, 480, true);
    frames(3, 300, 515, true);
    frames(3, 370, 550, true);
    const PlacementInput& p = placement_input;
    const int32_t cells =
        std::max(std::abs(p.drag_end_x - p.drag_start_x), std::abs(p.drag_end_y - p.drag_start_y)) +
        1;
    ASSERT_GE(cells, 5) << "the drag spans a few tiles";
    EXPECT_EQ(int32_t(previewed.size()), cells) << "the line shows while the button is held";
    const std::set<int32_t> line = previewed;

    // The release, then the turns until its chore comes due.
    const int32_t due = game_session.turn + net_session.chore_latency;
    for (int32_t i = 0; i < 200 && game_session.turn <= due + 1; ++i)
        frames(1, 370, 550);
    std::set<int32_t> built;
    for (int32_t t : wall_tiles())
        if (!walls_before.count(t)) built.insert(t);
    EXPECT_EQ(int32_t(built.size()), cells) << "the wall rises on release";
    EXPECT_EQ(built, line) << "where the line was shown";
    EXPECT_EQ(players[1].goods[GOODS_STONE], stone - cells / 2) << "half a stone a cell";
}

// The quick game's company answers the hand at once: the start holds a granary, so the whole
// build menu shows and the map takes a box over the men.
TEST_F(PlayMapTest, TheCompanyIsTakenWithABoxAtOnce) {
    EXPECT_EQ(players.has_keep_and_granary(), 1);
    EXPECT_EQ(screen_manager.current_kind, 20) << "the industry page, not the granary-first page";
    EXPECT_FALSE(is_overlay_visible(20)) << "no warning holds the map";
    // Where the drawing would leave each man on the screen (the test has no sprites to draw).
    for (int32_t row = 1; row < kChimpRows; ++row)
        if (chimp_table[row].status == CHIMP_STATUS_ALIVE)
            map_view.chimp_words[size_t(row)] = {
                int16_t(300 + 4 * row), 300, 20, 30, 0, 0, 0, 1, 0, 0};
    frames(3, 40, 40);
    frames(3, 40, 40, true);
    frames(3, 500, 300, true);
    frames(3, 980, 600, true);
    frames(2, 980, 600);
    int32_t company = 0, chosen = 0;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.status != CHIMP_STATUS_ALIVE || c.player != 1 || !c.fighter) continue;
        ++company;
        chosen += c.selected ? 1 : 0;
    }
    ASSERT_GT(company, 0);
    EXPECT_EQ(chosen, company) << "the box takes every man on the screen";
    EXPECT_EQ(chimp_selection.selection_count, company);
    EXPECT_EQ(screen_manager.current_kind, 61) << "the troop panel";
}

// A click on the player's finished barracks opens its panel; its archer button sends the recruit
// chore, and when it comes due an idle peasant pays with the gold and a bow and goes off to
// become an archer.
TEST_F(PlayMapTest, AClickOnTheBarracksOpensItsPanelAndItsButtonRecruits) {
    const int32_t barracks = place_finished(STRUCT_BARRACKS2, 112, 112);
    ASSERT_GT(barracks, 0);
    ASSERT_GT(place_finished(STRUCT_ARMOURY, 141, 129), 0);
    frames(2);
    structure_table.store_goods(1, GOODS_BOWS, 2);
    const int32_t peasant = chimp_table.create_chimp(1, 1, 120 * 8, 126 * 8, 8, CHIMP_PEASANT);
    ASSERT_GT(peasant, 0);
    frames(3);
    open_panel(barracks);
    ASSERT_EQ(screen_manager.current_view, VIEW_GAME_OBJECT_PANEL);
    EXPECT_EQ(screen_manager.current_kind, 1) << "the barracks panel";
    EXPECT_EQ(object_panel_state.structure, barracks);
    EXPECT_EQ(structure_table.panel_structure, barracks);

    const int32_t gold = players[1].goods[GOODS_GOLD];
    ASSERT_EQ(european_recruit_status(CHIMP_ARCHER), RECRUIT_STATUS_READY);
    click_and_apply(178, 681);  // the archer, first of the recruit buttons
    EXPECT_EQ(players[1].goods[GOODS_GOLD], gold - 12);
    EXPECT_EQ(players[1].goods[GOODS_BOWS], 1);
    EXPECT_EQ(chimp_table[peasant].new_type, CHIMP_ARCHER) << "off to become an archer";
}

// A workshop's panel shows the product it makes next; its other product's button and its type
// switch each send their chore, and the workshop changes only when the chore comes due.
TEST_F(PlayMapTest, AWorkshopsPanelChoosesItsNextProductAndSwitchesItsTypeOff) {
    const int32_t fletcher = place_finished(STRUCT_FLETCHERS_WORKSHOP, 112, 112);
    ASSERT_GT(fletcher, 0);
    frames(2);
    const Structure& s = structure_table[fletcher];
    const int32_t making = s.product;
    open_panel(fletcher);
    ASSERT_EQ(screen_manager.current_kind, 13) << "the fletcher's panel";
    EXPECT_EQ(players[1].ui_word_16, GOODS_BOWS) << "the product it makes next is lit";

    click_and_apply(612, 683);  // crossbows, the second product
    EXPECT_EQ(players[1].ui_word_16, GOODS_CROSSBOWS);
    EXPECT_EQ(s.next_product, GOODS_CROSSBOWS) << "taken up with the next piece";
    EXPECT_EQ(s.product, making) << "the piece under way stays as it was";

    EXPECT_EQ(players[1].type_switches[STRUCT_FLETCHERS_WORKSHOP], 0);
    click_and_apply(607, 655);  // the type switch
    EXPECT_EQ(players[1].type_switches[STRUCT_FLETCHERS_WORKSHOP], 1);
    EXPECT_EQ(s.switched_off, 1);
    click_and_apply(607, 655);
    EXPECT_EQ(s.switched_off, 0) << "and on again";
}

// A game that leaves a weapon out (a game type, a mission's list) shows its workshop no button
// for it: a click where it would stand chooses nothing, and the next piece stays as it was.
TEST_F(PlayMapTest, AWeaponTheGameLeavesOutHasNoProductButton) {
    game_session.weapon_availability[size_t(GOODS_CROSSBOWS - GOODS_BOWS)] = 0;
    const int32_t fletcher = place_finished(STRUCT_FLETCHERS_WORKSHOP, 112, 112);
    ASSERT_GT(fletcher, 0);
    open_panel(fletcher);
    ASSERT_EQ(screen_manager.current_kind, 13);
    click_and_apply(612, 683);  // where crossbows would stand
    EXPECT_EQ(players[1].ui_word_16, GOODS_BOWS);
    EXPECT_EQ(structure_table[fletcher].next_product, GOODS_BOWS);
    game_session.weapon_availability.fill(1);
}

// A product chore for a weapon the game leaves out, as another machine or a script may still send
// it without the panel, changes nothing when it comes due; the same chore for a weapon the game
// has is carried out.
TEST_F(PlayMapTest, AProductChoreForAWeaponTheGameLeavesOutIsRefused) {
    const int32_t fletcher = place_finished(STRUCT_FLETCHERS_WORKSHOP, 112, 112);
    ASSERT_GT(fletcher, 0);
    const Structure& s = structure_table[fletcher];
    ASSERT_EQ(s.next_product, GOODS_BOWS);
    for (const bool left_out : {true, false}) {
        SCOPED_TRACE(left_out ? "crossbows left out" : "crossbows in the game");
        game_session.weapon_availability[size_t(GOODS_CROSSBOWS - GOODS_BOWS)] = left_out ? 0 : 1;
        net_session.chore_args = {fletcher, GOODS_CROSSBOWS, s.serial, 0, 0, 0};
        ASSERT_TRUE(net_session.issue_chore(CHORE_SET_PRODUCT));
        const int32_t due = game_session.turn + net_session.chore_latency;
        for (int32_t i = 0; i < 200 && game_session.turn <= due + 1; ++i)
            frames(1);
        EXPECT_EQ(s.next_product, left_out ? GOODS_BOWS : GOODS_CROSSBOWS);
    }
}

// A workshop's panel says what its worker makes and what comes next, or what he waits for: a
// fletcher comes to a new workshop and takes up bows, the panel's crossbows button changes the
// next piece, and once the stores hold no wood he stands idle, waiting for it.
TEST_F(PlayMapTest, AWorkshopsPanelSaysWhatItsWorkerMakesOrWaitsFor) {
    const int32_t fletcher = place_finished(STRUCT_FLETCHERS_WORKSHOP, 112, 112);
    ASSERT_GT(fletcher, 0);
    const Structure& s = structure_table[fletcher];
    const auto status = [&s] {
        const WorkshopStatus w = workshop_status(s);
        return std::array<int32_t, 3>{w.first, w.making, w.next};
    };
    constexpr int32_t kMaking = 3, kWaitingForWood = 11, kBows = 7, kCrossbows = 8;
    const auto worker_at_work = [&s] {
        return ChimpTable::valid_row(s.worker[0]) &&
               chimp_table[s.worker[0]].type == CHIMP_FLETCHER;
    };
    for (int32_t i = 0; i < 4000 && !worker_at_work(); ++i)
        frames(1);
    ASSERT_TRUE(worker_at_work()) << "a peasant came and became the fletcher";
    open_panel(fletcher);
    ASSERT_EQ(screen_manager.current_kind, 13);
    EXPECT_EQ(status(), (std::array<int32_t, 3>{kMaking, kBows, kBows}));

    click_and_apply(612, 683);  // crossbows, the second product
    EXPECT_EQ(status(), (std::array<int32_t, 3>{kMaking, kBows, kCrossbows}))
        << "the piece under way stays bows";

    // No wood left anywhere: he goes idle at his bench.
    structure_table.take_goods(1, GOODS_WOOD, players[1].goods[GOODS_WOOD], 0);
    ASSERT_EQ(players[1].goods[GOODS_WOOD], 0);
    const auto waiting = [&] { return status()[0] == kWaitingForWood; };
    for (int32_t i = 0; i < 6000 && !waiting(); ++i)
        frames(1);
    EXPECT_EQ(status(), (std::array<int32_t, 3>{kWaitingForWood, 0, kCrossbows}));
    EXPECT_EQ(screen_manager.current_kind, 13) << "the panel stayed open";
}

// The mercenary post hires for gold alone: its first button sends an idle peasant off to become
// an Arab archer when the chore comes due; a unit the gold does not cover sends nothing.
TEST_F(PlayMapTest, TheMercenaryPostsButtonsHireForGold) {
    const int32_t post = place_finished(STRUCT_BARRACKS, 112, 112);
    ASSERT_GT(post, 0);
    const int32_t peasant = chimp_table.create_chimp(1, 1, 120 * 8, 126 * 8, 8, CHIMP_PEASANT);
    ASSERT_GT(peasant, 0);
    frames(3);
    open_panel(post);
    ASSERT_EQ(screen_manager.current_kind, 44) << "the mercenary post's panel";
    players[1].goods[GOODS_GOLD] = 99;
    ASSERT_EQ(hire_status(CHIMP_GRENADIER), RECRUIT_STATUS_SHORT);
    const int32_t pending = net_session.count_pending_chores();
    click(169 + 6 * 78, 681);  // the grenadier costs 100
    EXPECT_EQ(net_session.count_pending_chores(), pending);

    ASSERT_EQ(hire_status(CHIMP_ARAB_ARCHER), RECRUIT_STATUS_READY);
    click_and_apply(169, 681);  // the Arab archer, 75
    EXPECT_EQ(players[1].goods[GOODS_GOLD], 24);
    EXPECT_EQ(chimp_table[peasant].new_type, CHIMP_ARAB_ARCHER);
}

// The post's panel takes its first unit's gathering flag (digit 1 presses its marker) and a
// click on open ground sets it there for every machine, the panel staying open.
TEST_F(PlayMapTest, APostsGatheringFlagIsSetFromItsPanel) {
    const int32_t post = place_finished(STRUCT_BARRACKS, 112, 112);
    ASSERT_GT(post, 0);
    open_panel(post);
    ASSERT_EQ(screen_manager.current_kind, 44);
    const TilePoint16 before = players[1].group_points2[0];
    press_build_menu_button(360);
    ASSERT_EQ(placement_mode, 360);
    click_and_apply(600, 300);
    const TilePoint16 after = players[1].group_points2[0];
    EXPECT_TRUE(after.x != before.x || after.y != before.y) << "the flag moved";
    EXPECT_NE(after.x, 0);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME_OBJECT_PANEL) << "the panel stays";
}

// A battered tower's panel shows its hit points; its repair button mends it whole for its stone
// once the chore comes due, and is greyed while the tower is whole.
TEST_F(PlayMapTest, ATowersRepairButtonMendsItForItsStone) {
    structure_table.load_cost_table();  // as the program's start-up does
    const int32_t tower = place_finished(STRUCT_TOWER1, 112, 112);
    ASSERT_GT(tower, 0);
    Structure& s = structure_table[tower];
    ASSERT_GT(s.max_hit_points, 0);
    s.hit_points = int16_t(s.max_hit_points / 2);
    open_panel(tower);
    ASSERT_EQ(screen_manager.current_kind, 46) << "the tower's panel";
    const int32_t stone = players[1].goods[GOODS_STONE];
    ASSERT_GT(stone, 10) << "the start stone lies in the keep's yard";
    ASSERT_LT(s.hit_points, s.max_hit_points) << "battered still";
    const int32_t sent = net_session.count_pending_chores();
    click(562, 683);  // repair
    EXPECT_EQ(net_session.count_pending_chores(), sent + 1) << "the repair chore";
    click_and_apply(0, 0);
    EXPECT_EQ(s.hit_points, s.max_hit_points);
    EXPECT_LT(players[1].goods[GOODS_STONE], stone);
    const int32_t pending = net_session.count_pending_chores();
    click(562, 683);
    EXPECT_EQ(net_session.count_pending_chores(), pending) << "a whole tower needs no repair";
}

// The scenario reaches the interface through what start-up installs: its announcement opens the
// announcement panel, and a lost game shows its sign, waits out its countdown and leaves.
TEST_F(PlayMapTest, AScenarioRecordIsAnnouncedAndALossLeavesForTheDefeatView) {
    GameStateArea& g = players.game_state;
    // A map played as a scenario decides its game; "-playmap" starts a set-up game.
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    for (const int32_t kind : {SCN_EVENT_JESTER, SCN_EVENT_LOSE}) {
        ScenarioEvent& e = scenario.events[size_t(scenario.event_count++)];
        e.init_event();
        e.record_type = SCN_RECORD_EVENT;
        e.month = g.game_month;
        e.year = g.game_year;
        e.event.kind = kind;
    }
    // The records are walked on the calendar's short steps.
    const auto short_step = [&] {
        g.fifty_tick_flag = 1;
        frame(0, 0);
    };
    int32_t n = 0;
    while (!announcement_queue.shown && n++ < 400)
        short_step();
    ASSERT_TRUE(announcement_queue.shown) << "the game tick runs the scenario's records";
    EXPECT_EQ(panel_manager_layer1.open_id, PANEL_ANNOUNCEMENT);
    EXPECT_TRUE(is_overlay_visible(17)) << "the decided game's sign";
    EXPECT_EQ(players[net_session.local_slot].game_result, 2);
    n = 0;
    while (screen_manager.current_view != VIEW_DEFEAT && n++ < 2000)
        frame(0, 0);
    EXPECT_EQ(screen_manager.current_view, VIEW_DEFEAT);
    EXPECT_FALSE(is_overlay_visible(17));
}

// A won Economic map asks first: "no" plays on with the goals off and the game undecided; a
// second win and "yes" go to the victory view.
TEST_F(PlayMapTest, AWonEconomicMapAsksWhetherToPlayOn) {
    GameStateArea& g = players.game_state;
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    scenario_saved_state.scenario_type = SCN_TYPE_ECONOMIC;
    PlayerRecord& me = players[net_session.local_slot];
    const auto win_and_wait_for_the_question = [&] {
        g.forced_win = 1;
        int32_t n = 0;
        while (popup_stack.current != 29 && n++ < 3000) {
            g.fifty_tick_flag = 1;
            frame(0, 0);
        }
        ASSERT_EQ(popup_stack.current, 29) << "the victory question";
        EXPECT_EQ(popup_stack.confirm_purpose, CONFIRM_MISSION_WON);
        EXPECT_EQ(game_session.mission_end, 1);
        EXPECT_EQ(me.game_result, 1);
    };
    win_and_wait_for_the_question();
    const int32_t records = scenario.event_count;
    for (int32_t i = 0; i < 20; ++i) {
        g.fifty_tick_flag = 1;
        frame(0, 0);
    }
    EXPECT_EQ(popup_stack.current, 29) << "the events wait for the answer";
    on_confirm_box_answer(23);
    EXPECT_EQ(me.game_result, 0);
    EXPECT_EQ(game_session.mission_end, 2);
    EXPECT_EQ(scenario.event_count, records + 1) << "a record next month";
    EXPECT_NE(screen_manager.current_view, VIEW_VICTORY);

    win_and_wait_for_the_question();
    on_confirm_box_answer(22);
    EXPECT_EQ(game_session.mission_end, 0);
    int32_t n = 0;
    while (screen_manager.current_view != VIEW_VICTORY && n++ < 200)
        frame(0, 0);
    EXPECT_EQ(screen_manager.current_view, VIEW_VICTORY);
}

// The keep's panel starts at the tax in force; its arrow moves the chosen level and the panel
// sends the one chore of the change, which sets the tax when it comes due.
TEST_F(PlayMapTest, TheKeepsArrowSendsOneTaxChoreForItsChange) {
    int32_t keep = 0;
    for (int32_t row = 1; row < kStructureRows && keep == 0; ++row) {
        const Structure& s = structure_table[row];
        if (s.state != STRUCT_STATE_FREE && s.owner == 1 && s.type >= STRUCT_KEEP1 &&
            s.type <= STRUCT_KEEP5)
            keep = row;
    }
    ASSERT_GT(keep, 0) << "the start keep";
    PlayerRecord& me = players[1];
    me.tax_level = 5;
    open_panel(keep);
    ASSERT_EQ(screen_manager.current_kind, 2) << "the keep's panel";
    EXPECT_EQ(me.ui_word_20, 5) << "the slider starts at the tax in force";
    const int32_t sent = net_session.count_pending_chores();
    frames(4);
    EXPECT_EQ(net_session.count_pending_chores(), sent) << "opening sends nothing";
    click(560, 701);  // the arrow that raises the tax
    EXPECT_EQ(me.ui_word_20, 6);
    EXPECT_EQ(net_session.count_pending_chores(), sent + 1) << "one chore for the change";
    click_and_apply(0, 0);
    EXPECT_EQ(me.tax_level, 6);
    EXPECT_EQ(net_session.count_pending_chores(), 0) << "no more once the level is sent";
}

// The granary's ration buttons send the rations, which feed the town when the chore comes due.
TEST_F(PlayMapTest, TheGranarysButtonSetsTheRations) {
    const int32_t granary = place_finished(STRUCT_GRANARY, 112, 112);
    ASSERT_GT(granary, 0);
    PlayerRecord& me = players[1];
    me.food_rations = 2;
    open_panel(granary);
    ASSERT_EQ(screen_manager.current_kind, 4) << "the granary's panel";
    EXPECT_EQ(me.rations_shown, 2);
    click_and_apply(503, 733);  // double rations
    EXPECT_EQ(me.rations_shown, 4);
    EXPECT_EQ(me.food_rations, 4);
}

// Through the trading post's pages to the wood: five bought for their price, a lot sold back
// for its worth, and nothing sent when the gold or the stock is short.
TEST_F(PlayMapTest, TheMarketBuysAndSellsThroughItsChore) {
    GameStateArea& g = players.game_state;
    g.market_prices[GOODS_WOOD] = {50, 25};
    g.market_goods_enabled[GOODS_WOOD] = g.market_goods_enabled[GOODS_IRON] = 1;
    const int32_t post = place_finished(STRUCT_TRADEPOST, 112, 112);
    ASSERT_GT(post, 0);
    PlayerRecord& me = players[1];
    me.goods[GOODS_GOLD] = 1000;
    ASSERT_GT(place_finished(STRUCT_GOODS_YARD, 141, 129), 0) << "a stockpile with room";
    const int32_t wood = me.goods[GOODS_WOOD];
    ASSERT_GE(structure_table.goods_room(1, GOODS_WOOD), 5);
    open_panel(post);
    ASSERT_EQ(screen_manager.current_kind, 25) << "the trading post's panel";
    click(424, 680);  // the materials page
    ASSERT_EQ(screen_manager.current_kind, 55);
    click(263, 692);  // the wood
    ASSERT_EQ(screen_manager.current_kind, 57) << "the trade page";
    EXPECT_EQ(me.trade_goods_selected, GOODS_WOOD);

    click_and_apply(417, 666);  // buy five
    EXPECT_EQ(me.goods[GOODS_GOLD], 950);
    EXPECT_EQ(me.goods[GOODS_WOOD], wood + 5);
    const int32_t lot = players.sell_lot_size(1, GOODS_WOOD);
    const int32_t worth = players.sell_lot_value(1, GOODS_WOOD);
    ASSERT_GT(worth, 0);
    click_and_apply(417, 716);  // sell a lot
    EXPECT_EQ(me.goods[GOODS_GOLD], 950 + worth);
    EXPECT_EQ(me.goods[GOODS_WOOD], wood + 5 - lot);

    const int32_t pending = net_session.count_pending_chores();
    me.goods[GOODS_GOLD] = 49;
    click(417, 666);
    EXPECT_EQ(net_session.count_pending_chores(), pending) << "short of gold";
    EXPECT_EQ(me.trade_notice, 1);
    click(232, 660);  // the next goods kind: iron, of which there is none
    ASSERT_EQ(me.trade_goods_selected, GOODS_IRON);
    me.goods[GOODS_IRON] = 0;
    click(417, 716);
    EXPECT_EQ(net_session.count_pending_chores(), pending) << "nothing to sell";
    EXPECT_EQ(me.trade_notice, 2);
}

// The build buttons of the buildings a player keeps one of, or adds on to, bring the view to the
// one he has (the start's goods yard and granary; an armoury, barracks and mercenary post put up
// later); while he has none the view stays where it was.
TEST_F(PlayMapTest, ChoosingABuildingThePlayerHasBringsTheViewToIt) {
    struct Case {
        const char* what;
        int32_t type;
        int32_t page_x, button_x, button_y;  // the page buttons' row is at y 746
        int32_t put_x, put_y;                // where it is put up; 0: the start's own
    };
    const Case cases[] = {
        {"goods yard", STRUCT_GOODS_YARD, 276, 374, 665, 0, 0},
        {"granary", STRUCT_GRANARY, 570, 178, 665, 0, 0},
        {"armoury", STRUCT_ARMOURY, 178, 570, 665, 141, 129},
        {"barracks", STRUCT_BARRACKS2, 178, 178, 705, 150, 140},
        {"mercenary post", STRUCT_BARRACKS, 178, 276, 705, 112, 112},
    };
    const auto view_after_choosing = [this](const Case& c) {
        map_view.centre_on_xy(230, 300);
        click(c.page_x, 746);
        click(c.button_x, c.button_y);
        return map_view.centre_view_tile();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map_view.centre_on_xy(230, 300);
        const int32_t elsewhere = map_view.centre_view_tile();
        int32_t row = structure_table.find_structure_of_type(1, c.type);
        if (c.put_x != 0) {
            ASSERT_EQ(row, 0);
            EXPECT_EQ(view_after_choosing(c), elsewhere) << "none to show";
            row = place_finished(c.type, c.put_x, c.put_y);
        }
        ASSERT_GT(row, 0);
        const Structure& s = structure_table[row];
        map_view.centre_on_xy(s.tile_x + 1, s.tile_y + 1);
        const int32_t at_it = map_view.centre_view_tile();
        ASSERT_NE(at_it, elsewhere);
        EXPECT_EQ(view_after_choosing(c), at_it);
        EXPECT_EQ(placement_mode, structure_type_to_build_kind(c.type)) << "and it is chosen";
        placement_mode = 0;
    }
}

// The menu bar's reports button opens the overview, whose buttons open the pages.
TEST_F(PlayMapTest, TheReportsButtonOpensTheOverviewAndItsPages) {
    click(859, 753);
    ASSERT_EQ(screen_manager.current_view, VIEW_GAME_OBJECT_PANEL);
    EXPECT_EQ(screen_manager.current_kind, 71);
    click(425, 666);  // popularity
    EXPECT_EQ(screen_manager.current_kind, 72);
    click(647, 745);  // back
    EXPECT_EQ(screen_manager.current_kind, 71);
    click(425, 710);  // the army, first of the second row
    EXPECT_EQ(screen_manager.current_kind, 76);
}

// The map editor's panel is drawn afresh every frame: its minimap stays on it while the view
// stands still, not only in the frames that scroll it.
TEST_F(PlayMapTest, TheMapEditorsMinimapShowsWhileTheViewStandsStill) {
    ASSERT_TRUE(start_edit_map("Riverlands"));
    frames(5);
    ASSERT_EQ(screen_manager.current_view, VIEW_MAP_EDITOR);
    frames(60);  // the view has not moved for a second and a half
    const int32_t pitch = display.pitch / 2;
    const int32_t ox = (display.width - 800) / 2, oy = display.height - 600;
    int32_t lit = 0;
    for (int32_t y = oy + layout::kEditorMinimap.y1 + 4; y < oy + layout::kEditorMinimap.y2 - 4;
         ++y)
        for (int32_t x = ox + layout::kEditorMinimap.x1 + 4; x < ox + layout::kEditorMinimap.x2 - 4;
             ++x)
            lit += display.screen_pixels[size_t(y) * size_t(pitch) + size_t(x)] != 0;
    EXPECT_GT(lit, 100 * 100 / 2) << "the minimap's square is drawn";
}

// With the mouse resting on the map the frame loop leaves the interface's full pass out: it
// refreshes the map and, every second frame, the minimap. The panel is drawn again in the frame
// that finds what it shows changed, and then left alone again.
TEST_F(PlayMapTest, AStillGameViewDrawsItsPanelAgainOnlyWhenWhatItShowsChanged) {
    ASSERT_EQ(screen_manager.current_view, VIEW_GAME);
    ASSERT_GT(players[1].capacity, 0) << "the start's keep houses its people";
    expect_one_full_pass_per_change(
        {
            {"gold", [] { players[1].goods[GOODS_GOLD] += 150; }},
            {"housing", [] { players[1].capacity += 8; }},
            {"popularity", [] { players[1].popular = players[1].popular >= 5000 ? 2000 : 8000; }},
            {"a building in hand",
             [] { placement_mode = structure_type_to_build_kind(STRUCT_WOODCUTTERS_HUT); }},
            {"no building in hand", [] { placement_mode = 0; }},
        },
        {"popularity"});
}

// On a map smaller than the minimap's square most of the square is left see-through, and the
// square's top rows stand over the map, above the panel: what a still view shows there is the map
// and the panel's pictures, never the colour key the panel's see-through areas are filled with.
TEST_F(PlayMapTest, ASmallMapsMinimapShowsNoColourKeyOverTheMap) {
    datagen::paint_generated_map(datagen::small_isle());
    ASSERT_TRUE(file_manager.set_path(FILE_TYPE_NONE, "mapsZenlith/Isle.map"));
    ASSERT_EQ(datagen::write_section_file(), SectionError::none);
    ASSERT_TRUE(start_play_map("Isle"));
    frames(3);
    ASSERT_EQ(screen_manager.current_view, VIEW_GAME);
    mouse.on_mouse_message(500, 300, 0);
    still_frames(3);
    const int32_t ox = (display.width - 800) / 2, oy = display.height - 600;
    const int32_t top = display.height - kPanelRows;
    ASSERT_LT(oy + layout::kPanelMinimap.y1, top) << "the square reaches over the map";
    for (int32_t f = 0; f < 4; ++f) {
        advance_ms(20);  // a present comes at most every 5 ms
        still_frames(1);
        const std::vector<uint16_t>& shown = platform::screen_frame();
        ASSERT_EQ(shown.size(), size_t(display.width) * size_t(display.height));
        int32_t keyed = 0;
        for (int32_t y = oy + layout::kPanelMinimap.y1; y < top; ++y)
            for (int32_t x = ox + layout::kPanelMinimap.x1; x < ox + layout::kPanelMinimap.x2; ++x)
                keyed += shown[size_t(y) * size_t(display.width) + size_t(x)] == colour_magenta;
        EXPECT_EQ(keyed, 0) << "frame " << f;
    }
}

// The map editor's view does the same with its panel: the tool chosen, the brush and the line
// lock.
TEST_F(PlayMapTest, AStillMapEditorDrawsItsPanelAgainOnlyWhenWhatItShowsChanged) {
    ASSERT_TRUE(start_edit_map("Riverlands"));
    frames(5);
    ASSERT_EQ(screen_manager.current_view, VIEW_MAP_EDITOR);
    expect_one_full_pass_per_change({
        {"a tool chosen", [] { placement_mode = editor_panel_tools(EDITOR_PANEL_HEIGHT)[0]; }},
        {"a bigger brush", [] { editor_tools.brush_size = 3; }},
        {"the line locked", [] { editor_tools.line_lock = 1; }},
        {"no tool", [] { placement_mode = 0; }},
    });
}

// Between the game's ticks a still view takes the world as it last read it, but where something
// wrote it meanwhile: a tick, the interface answering the player's input, a mark over a tile
// asked for. The frame after each is drawn from what was written, not shown again.
TEST_F(PlayMapTest, AStillGameViewReadsTheWorldAgainAfterEachWriteBetweenTicks) {
    ASSERT_EQ(screen_manager.current_view, VIEW_GAME);
    display.active = 1;
    display.suspended = 0;
    mouse.on_mouse_message(500, 300, 0);
    // The real frames, with no time passing: no tick is due.
    auto still_frames = [](int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            run_loop_pass();
    };
    still_frames(5);
    const int32_t unread = map_view.frames_unread;
    still_frames(10);
    EXPECT_GE(map_view.frames_unread - unread, 8) << "with nothing written, nothing is read";

    // Two of the player's men in view, each a control group, the other chosen: the troop panel
    // shows, and choosing the first by his key writes the selection and nothing the view shows.
    std::vector<int32_t> men;
    for (int32_t row = 1; row < kChimpRows && men.size() < 2; ++row) {
        const Chimp& c = chimp_table[row];
        int32_t x = 0, y = 0;
        if (c.status == CHIMP_STATUS_ALIVE && c.player == 1 && c.fighter &&
            map_view.tile_cell_position(c.tile_index, x, y))
            men.push_back(row);
    }
    ASSERT_EQ(men.size(), 2u);
    const int32_t man = men[0];
    for (const int32_t group : {3, 4}) {
        const int32_t row = men[group == 3 ? 0 : 1];
        players.control_groups[size_t(group)].entries.fill({-1, 0});
        players.control_groups[size_t(group)].entries[0] = {row, chimp_table[row].serial};
    }
    platform::post_message({platform::MessageKind::key_down, '4'});
    platform::post_message({platform::MessageKind::key_up, '4'});
    still_frames(5);
    ASSERT_EQ(screen_manager.current_kind, 61);
    ASSERT_NE(chimp_table[men[1]].selected, 0);
    const auto ticks_to_run = loop_steps.ticks_to_run;
    const struct {
        const char* what;
        std::function<void()> write;
    } writes[] = {
        {"a tick, in which his picture changes",
         [&] {
             ++chimp_table[man].gfx_no;
             loop_steps.ticks_to_run = [](int32_t) { return 1; };
         }},
        {"his control group chosen by its key",
         [] {
             platform::post_message({platform::MessageKind::key_down, '3'});
             platform::post_message({platform::MessageKind::key_up, '3'});
         }},
        {"a mark over his tile",
         [&] { map_view.add_tile_overlay(16, 1, 0, 0, chimp_table[man].tile_index, 0); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        still_frames(5);
        const int32_t drawn = map_view.frames_drawn;
        w.write();
        // The messages, if any, and the frame after them.
        still_frames(3);
        loop_steps.ticks_to_run = ticks_to_run;
        EXPECT_GT(map_view.frames_drawn, drawn);
    }
    EXPECT_NE(chimp_table[man].selected, 0) << "the key chose the group";
    EXPECT_EQ(chimp_table[men[1]].selected, 0);
    EXPECT_EQ(screen_manager.current_kind, 61);
}

}  // namespace
