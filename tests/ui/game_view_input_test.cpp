#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "platform/clock.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/engine/gfx/data_folder.h"
#include "tests/ui/selection_fixture.h"
#include "tools/datagen/formats.h"
#include "ui/build_menu.h"
#include "ui/game_view_input.h"
#include "ui/game_views.h"
#include "ui/interface_services.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"
#include "ui/minimap.h"
#include "ui/minimap_input.h"
#include "ui/object_clicks.h"
#include "ui/overlays.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "world/fly_record.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// The game view's input on a 400-tile map with the view over its middle, troops of player 1 to
// order and the panel minimap at its place in the 800 x 600 layout.
class GameViewInputTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        world_map.set_map_size(400);
        map_view.set_view_rect(0, 0, display.width, display.height - kPanelRows);
        map_view.centre_on_xy(200, 200);
        placement_mode = 0;
        game_view_input.reset();
        screen_manager.current_view = VIEW_GAME;
        screen_manager.current_kind = 10;
    }
    // One frame of the game view's map routines, in their list order.
    static void frame(int32_t x, int32_t y, bool left = false, bool right = false,
                      bool over_map = true) {
        mouse_frame(x, y, left, right);
        map_view.mouse_over_map = over_map ? 1 : 0;
        if (over_map) map_view.atom_tile = map_view.atom_tile_raw = map_rows.tile_index(200, 200);
        track_right_gesture();
        update_minimap_order_flag();
        handle_map_clicks();
        handle_map_selection_and_orders();
        jump_by_wheel();
        net_session.run_due_chores();
        advance_ms(20);
    }
    static int32_t centre_x() {
        const int32_t t = map_view.centre_view_tile();
        return map_rows.tile_x_in_row(t, map_rows.tile_row[size_t(t)]);
    }
    static int32_t centre_y() { return map_rows.tile_row[size_t(map_view.centre_view_tile())]; }
};

// A right drag is a gesture: down flattens the heights while held, up turns the view, right and
// left (once per stroke however long it is held) zoom and lock the heights; the release brings
// the heights back.
TEST_F(GameViewInputTest, RightDragGesturesActOncePerStroke) {
    struct Case {
        const char* what;
        int32_t dx, dy;
        int32_t kind;  // of the troop page shown; 61 takes the right press for the selection
        int32_t height_request, rotation_request, zoom_flips, lock_flips;
        int32_t release_request;  // the lock keeps the heights full: nothing to ask for
    };
    const Case cases[] = {
        {"pull down", 0, 40, 10, HEIGHT_VIEW_TO_FLAT, kNoPendingRotation, 0, 0,
         HEIGHT_VIEW_TO_FULL},
        {"push up", 0, -30, 10, 0, 6, 0, 0, HEIGHT_VIEW_TO_FULL},
        {"stroke right", 70, 0, 10, 0, kNoPendingRotation, 1, 0, HEIGHT_VIEW_TO_FULL},
        {"stroke left", -70, 0, 10, 0, kNoPendingRotation, 0, 1, 0},
        {"on the troop page", 70, 0, 61, 0, kNoPendingRotation, 0, 0, HEIGHT_VIEW_TO_FULL},
    };
    for (const Case& c : cases) {
        world_map.view_rotation = 0;
        world_map.pending_view_rotation = kNoPendingRotation;
        world_map.height_view_mode = HEIGHT_VIEW_FULL;
        world_map.height_view_request = 0;
        world_map.set_full_height_lock(0);
        map_view.set_zoom(0);
        screen_manager.current_kind = c.kind;
        const int32_t zoom = map_view.zoom, lock = world_map.full_height_lock;
        frame(400, 200, false, true);
        int32_t zoom_flips = 0, lock_flips = 0;
        // The stroke, then six frames held at its end.
        for (int32_t step = 1; step <= 10; ++step) {
            const int32_t k = std::min(step, 4);
            const int32_t z = map_view.zoom, l = world_map.full_height_lock;
            frame(400 + c.dx * k / 4, 200 + c.dy * k / 4, false, true);
            zoom_flips += map_view.zoom != z;
            lock_flips += world_map.full_height_lock != l;
        }
        EXPECT_EQ(world_map.height_view_request, c.height_request) << c.what;
        EXPECT_EQ(world_map.pending_view_rotation, c.rotation_request) << c.what;
        EXPECT_EQ(zoom_flips, c.zoom_flips) << c.what;
        EXPECT_EQ(lock_flips, c.lock_flips) << c.what;
        EXPECT_EQ(map_view.zoom != zoom, c.zoom_flips % 2 == 1) << c.what;
        EXPECT_EQ(world_map.full_height_lock != lock, c.lock_flips % 2 == 1) << c.what;
        frame(400 + c.dx, 200 + c.dy);
        // Released: the heights come back.
        EXPECT_EQ(world_map.height_view_request, c.release_request) << c.what;
    }
}

// Two wheel steps toward the player within a second make one jump: the keep, then each of his
// places, then the keep again. Away from him returns to the keep.
TEST_F(GameViewInputTest, WheelStepsVisitTheKeepAndThePlacesInTurn) {
    PlayerRecord& p = players[1];
    p.key_structures[0] = {7, 180, 190, map_rows.tile_index(180, 190), 0, {}};
    p.key_structures[2] = {8, 230, 200, map_rows.tile_index(230, 200), 0, {}};  // granary
    p.key_structures[5] = {9, 210, 240, map_rows.tile_index(210, 240), 0, {}};  // barracks
    struct Step {
        int32_t wheel;
        uint32_t pause_ms;
        int32_t x, y;  // the view's centre after the step
    };
    const Step steps[] = {
        {WHEEL_TOWARD_USER, 0, 182, 192},    // the first step jumps: the keep (its middle)
        {WHEEL_TOWARD_USER, 100, 182, 192},  // the second waits
        {WHEEL_TOWARD_USER, 100, 230, 200},  // the granary
        {WHEEL_TOWARD_USER, 100, 230, 200},
        {WHEEL_TOWARD_USER, 100, 210, 240},  // the barracks
        {WHEEL_TOWARD_USER, 100, 210, 240},
        {WHEEL_TOWARD_USER, 100, 182, 192},   // round to the keep again
        {WHEEL_TOWARD_USER, 1500, 230, 200},  // a new burst starts with a jump
        {WHEEL_AWAY, 1500, 182, 192},         // away: the keep at once
        {WHEEL_AWAY, 100, 182, 192},
    };
    int32_t n = 0;
    for (const Step& s : steps) {
        advance_ms(s.pause_ms);
        mouse_frame(400, 200);
        mouse.wheel = s.wheel;
        jump_by_wheel();
        EXPECT_NEAR(centre_x(), s.x, 1) << "step " << n;
        EXPECT_NEAR(centre_y(), s.y, 1) << "step " << n;
        ++n;
    }
    // Used places are counted over the gaps of the list.
    const std::array<int32_t, kWheelPlaces> places = {-1, 40, -1, 50, -1, -1, -1, -1, -1, 60};
    EXPECT_EQ(wheel_place(places, 0), -1);
    EXPECT_EQ(wheel_place(places, 2), 50);
    EXPECT_EQ(wheel_place(places, 3), 60);
    EXPECT_EQ(wheel_place(places, 4), -1);
}

// A click on the minimap makes the clicked point the middle of the view (the view frame drawn
// around it), except where troops take their orders there: then only with the right button.
TEST_F(GameViewInputTest, MinimapClicksMoveTheViewUnlessTroopsTakeOrdersThere) {
    place_panel_minimap();
    const MinimapWindow& m = minimap_window;
    struct Case {
        const char* what;
        int32_t kind, state, code;
        bool right_held, moves;
    };
    const Case cases[] = {
        {"left click", 10, MAP_INPUT_IDLE, 12345, false, true},
        {"left click with troops", 10, MAP_INPUT_TROOPS, 12345, false, false},
        {"left click on the troop page", 61, MAP_INPUT_IDLE, 12345, false, false},
        {"left click, right held, troops", 10, MAP_INPUT_TROOPS, 12345, true, true},
        {"right click with troops", 10, MAP_INPUT_TROOPS, 2, true, true},
        {"right click on the troop page", 61, MAP_INPUT_TROOPS, 1, true, true},
        {"right click without troops", 10, MAP_INPUT_IDLE, 2, true, false},
    };
    const int32_t points[][2] = {{30, 40}, {64, 64}, {96, 80}};
    for (const Case& c : cases) {
        for (const auto& pt : points) {
            map_view.centre_on_xy(200, 200);
            place_panel_minimap();
            const int32_t sx = map_view.scroll_x, sy = map_view.scroll_y;
            const int32_t mx = m.screen_x + pt[0], my = m.screen_y + pt[1];
            screen_manager.current_kind = c.kind;
            map_input.state = c.state;
            mouse_frame(mx, my, !c.right_held, c.right_held);
            int32_t clicked_x = 0, clicked_y = 0;
            place_panel_minimap();
            ASSERT_TRUE(minimap_point_to_tile(mx, my, clicked_x, clicked_y));
            click_minimap_button(c.code);
            const bool moved = map_view.scroll_x != sx || map_view.scroll_y != sy;
            EXPECT_EQ(moved, c.moves) << c.what << " at " << pt[0] << "," << pt[1];
            if (!c.moves) continue;
            // The tile that was under the click now lies under the view frame's middle.
            place_panel_minimap();
            EXPECT_TRUE(m.frame_shown) << c.what;
            int32_t x2 = 0, y2 = 0;
            ASSERT_TRUE(minimap_point_to_tile(m.frame_x + m.frame_w / 2, m.frame_y + m.frame_h / 2,
                                              x2, y2));
            EXPECT_LE(std::abs(x2 - clicked_x) + std::abs(y2 - clicked_y), 3)
                << c.what << " at " << pt[0] << "," << pt[1];
        }
    }
}

// The view frame on the minimap follows the map view: the tile under its middle keeps the same
// place against the view's middle tile (the frame counts the rows under the panel too) wherever
// the view stands, at the map's edges as well, and whatever the map's size; a map narrower than
// the minimap is shown whole in its middle.
TEST_F(GameViewInputTest, TheMinimapFrameLiesOverTheViewsMiddle) {
    const struct {
        int32_t size, x, y;
    } cases[] = {
        {400, 200, 200}, {400, 120, 120}, {400, 285, 280}, {400, 60, 200},
        {200, 200, 200}, {200, 130, 150}, {160, 220, 210}, {100, 200, 200},
    };
    const MinimapWindow& m = minimap_window;
    place_panel_minimap();  // where it sits on the screen
    int32_t offset_x = 0, offset_y = 0;
    bool first = true;
    for (const auto& c : cases) {
        world_map.set_map_size(c.size);
        map_view.centre_on_xy(c.x, c.y);
        const int32_t centre = map_view.centre_view_tile();
        const int32_t cy = map_rows.tile_row[size_t(centre)];
        const int32_t cx = map_rows.tile_x_in_row(centre, cy);
        mouse_frame(m.screen_x + 63, m.screen_y + 63);
        place_panel_minimap();
        int32_t x = 0, y = 0;
        if (c.size == 100) {
            // The whole map is smaller than the minimap: its middle is the minimap's.
            ASSERT_TRUE(minimap_point_to_tile(m.screen_x + 63, m.screen_y + 63, x, y));
            EXPECT_LE(std::abs(x - 200) + std::abs(y - 200), 6) << x << "," << y;
            continue;
        }
        ASSERT_TRUE(m.frame_shown) << c.size << " " << c.x << "," << c.y;
        ASSERT_TRUE(
            minimap_point_to_tile(m.frame_x + m.frame_w / 2, m.frame_y + m.frame_h / 2, x, y));
        EXPECT_LE(std::abs(x - cx) + std::abs(y - cy), 12) << c.size;
        if (first) offset_x = x - cx, offset_y = y - cy, first = false;
        EXPECT_NEAR(x - cx, offset_x, 1) << c.size << " view at " << c.x << "," << c.y;
        EXPECT_NEAR(y - cy, offset_y, 1) << c.size << " view at " << c.x << "," << c.y;
    }
    // Off the minimap no tile is found.
    mouse_frame(400, 200);
    place_panel_minimap();
    int32_t x = 0, y = 0;
    EXPECT_FALSE(minimap_point_to_tile(400, 200, x, y));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

// The dots' colours through the player colour table: player 1 the first dot colour, player 2
// the second, on the screen's pixel format.
uint16_t dot_on_screen(uint16_t c555) {
    const BlitTarget screen = screen_surface_target();
    return screen.pixel_format == 0x565 ? uint16_t(((c555 & 0x7FE0) << 1) | (c555 & 0x1F)) : c555;
}
constexpr uint16_t kPlayer1Dot = 0x7356, kPlayer2Dot = 0x7D08;

void use_plain_player_colours() {
    players_saved_state.player_colours = {0, 1, 3, 4, 2, 6, 5, 7};
}

// The panel minimap shows a dot for each troop in its player's colour at exactly the points
// whose click names the troop's tile. The view frame drawn over the picture is left out.
TEST_F(GameViewInputTest, TheMinimapDotsMatchTheTilesItsPointsName) {
    use_plain_player_colours();
    map_view.centre_on_xy(200, 200);
    place_panel_minimap();
    MinimapWindow& m = minimap_window;
    m.mouse_over = 1;
    // Troops on tiles that points of the picture stand for (it shows every other grid row).
    int32_t own_x = 0, own_y = 0, enemy_x = 0, enemy_y = 0;
    ASSERT_TRUE(minimap_point_to_tile(m.screen_x + 40, m.screen_y + 70, own_x, own_y));
    ASSERT_TRUE(minimap_point_to_tile(m.screen_x + 85, m.screen_y + 33, enemy_x, enemy_y));
    // A fighter's dot takes his own colour word.
    chimp_table[add(CHIMP_ARCHER, 1, 100, 100, own_x, own_y)].colour = 0;
    chimp_table[add(CHIMP_SPEARMAN, 2, 100, 100, enemy_x, enemy_y)].colour = 1;
    minimap.redraw = 1;
    minimap_update_panel();
    m.mouse_over = 1;
    const BlitTarget screen = screen_surface_target();
    const uint16_t own_colour = dot_on_screen(kPlayer1Dot),
                   enemy_colour = dot_on_screen(kPlayer2Dot);
    int32_t own_dots = 0, enemy_dots = 0;
    for (int32_t sy = m.screen_y; sy < m.screen_y + m.height; ++sy)
        for (int32_t sx = m.screen_x; sx < m.screen_x + m.width; ++sx) {
            const bool on_frame = m.frame_shown && sx >= m.frame_x && sx < m.frame_x + m.frame_w &&
                                  sy >= m.frame_y && sy < m.frame_y + m.frame_h &&
                                  (sx == m.frame_x || sx == m.frame_x + m.frame_w - 1 ||
                                   sy == m.frame_y || sy == m.frame_y + m.frame_h - 1);
            if (on_frame) continue;
            const uint16_t pixel = screen.row(sy)[sx];
            int32_t x = -1, y = -1;
            minimap_point_to_tile(sx, sy, x, y);
            const bool own = x == own_x && y == own_y, enemy = x == enemy_x && y == enemy_y;
            EXPECT_EQ(pixel == own_colour, own) << sx << "," << sy;
            EXPECT_EQ(pixel == enemy_colour, enemy) << sx << "," << sy;
            own_dots += own;
            enemy_dots += enemy;
        }
    EXPECT_GT(own_dots, 0);
    EXPECT_GT(enemy_dots, 0);
}

// The minimap leaves out an enemy assassin exactly when the map view does (one test decides for
// both), and a hidden assassin at the head of a tile's list leaves the tile without a dot.
TEST_F(GameViewInputTest, TheMinimapHidesAnEnemyAssassinAsTheMapViewDoes) {
    use_plain_player_colours();
    constexpr int32_t kFar = 32000, kNear = 100, kLongStill = 2401;
    const uint16_t kNone = 1;  // no dot: neither colour shows
    const uint16_t enemy = dot_on_screen(kPlayer2Dot), own = dot_on_screen(kPlayer1Dot);
    const struct {
        const char* what;
        int32_t player, fighter_distance, still_ticks;
        int16_t status;
        bool spearman_too;  // an enemy spearman stands on the tile too, after him in its list
        uint16_t dot;
    } cases[] = {
        {"enemy assassin, no fighter of ours near", 2, kFar, 0, 0, false, kNone},
        {"enemy assassin, a fighter of ours near", 2, kNear, 0, 0, false, enemy},
        {"enemy assassin in a state that shows him", 2, kFar, 0, 106, false, enemy},
        {"enemy assassin standing still too long", 2, kFar, kLongStill, 0, false, enemy},
        {"our own assassin, out of the enemy's sight", 1, kFar, 0, 0, false, own},
        {"enemy assassin hidden on a spearman's tile", 2, kFar, 0, 0, true, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chimp_table.clear();
        map_view.centre_on_xy(200, 200);
        place_panel_minimap();
        MinimapWindow& m = minimap_window;
        m.mouse_over = 1;
        int32_t tx = 0, ty = 0;
        ASSERT_TRUE(minimap_point_to_tile(m.screen_x + 40, m.screen_y + 70, tx, ty));
        const int32_t a = add(CHIMP_ASSASSIN, c.player, 100, 100, tx, ty);
        chimp_table[a].colour = c.player - 1;
        if (c.spearman_too) chimp_table[add(CHIMP_SPEARMAN, 2, 100, 100, tx, ty)].colour = 1;
        ASSERT_EQ(world_map.chimp_head_layer[size_t(map_rows.tile_index(tx, ty))], a);
        Chimp& assassin = chimp_table[a];
        assassin.nearest_fighter = c.fighter_distance;
        assassin.still_ticks = c.still_ticks;
        assassin.ai_status = c.status;
        // The panel under the minimap is drawn afresh each time, as the game view does.
        const BlitTarget screen = screen_surface_target();
        for (int32_t sy = m.screen_y; sy < m.screen_y + m.height; ++sy)
            std::fill_n(screen.row(sy) + m.screen_x, m.width, uint16_t(0));
        minimap.redraw = 1;
        minimap_update_panel();
        m.mouse_over = 1;
        int32_t points = 0, enemies = 0, owns = 0;
        for (int32_t sy = m.screen_y; sy < m.screen_y + m.height; ++sy)
            for (int32_t sx = m.screen_x; sx < m.screen_x + m.width; ++sx) {
                int32_t x = -1, y = -1;
                if (!minimap_point_to_tile(sx, sy, x, y) || x != tx || y != ty) continue;
                ++points;
                enemies += screen.row(sy)[sx] == enemy;
                owns += screen.row(sy)[sx] == own;
            }
        ASSERT_GT(points, 0);
        EXPECT_EQ(enemies, c.dot == enemy ? points : 0);
        EXPECT_EQ(owns, c.dot == own ? points : 0);
        if (!c.spearman_too) {
            EXPECT_EQ(chimp_look(assassin).drawn, c.dot != kNone);
        }
    }
}

// With troops selected a click on the minimap sends them to the tile it stands for, and a right
// click there keeps them.
TEST_F(GameViewInputTest, TroopsTakeTheirOrderOnTheMinimap) {
    const int32_t a = add(CHIMP_ARCHER, 1, 100, 100, 200, 200);
    select({a});
    share_local_selection();
    net_session.run_due_chores();
    map_input.state = MAP_INPUT_TROOPS;
    place_panel_minimap();
    const int32_t mx = minimap_window.screen_x + 70, my = minimap_window.screen_y + 60;
    int32_t tx = 0, ty = 0;
    mouse_frame(mx, my);
    place_panel_minimap();
    ASSERT_TRUE(minimap_point_to_tile(mx, my, tx, ty));
    EXPECT_LE(std::abs(tx - 200) + std::abs(ty - 200), 60);  // near the middle of the map
    service_calls.clear();
    const int32_t sx = map_view.scroll_x, sy = map_view.scroll_y;
    frame(mx, my, true, false, false);
    frame(mx, my, false, false, false);
    const int32_t tribe = chimp_selection.current_tribe;
    EXPECT_EQ(calls_named("apply_tribe_move_order"),
              (std::vector<ServiceCall>{{"apply_tribe_move_order", {tribe, tx, ty, 0, 1}}}));
    EXPECT_EQ(map_view.scroll_x, sx);
    EXPECT_EQ(map_view.scroll_y, sy);
    frame(mx, my, false, true, false);
    frame(mx, my, false, false, false);
    EXPECT_EQ(selected_rows(), (std::vector<int32_t>{a}));
    EXPECT_EQ(map_input.state, MAP_INPUT_TROOPS);
    // Off the minimap the order flag drops.
    frame(400, 200);
    EXPECT_EQ(map_input.minimap_ordering, 0);
}

// The minimap takes the troops' order only while one of its buttons is held in the game view
// with troops to order (or the troop page shown); hovering it is not enough.
TEST_F(GameViewInputTest, TheMinimapOrdersOnlyWhileItsButtonIsHeld) {
    struct Case {
        const char* what;
        bool over, left, right, release;
        int32_t view, kind, state;
        int32_t expected;
    };
    const Case cases[] = {
        {"hovered with troops", true, false, false, false, VIEW_GAME, 10, MAP_INPUT_TROOPS, 0},
        {"left held with troops", true, true, false, false, VIEW_GAME, 10, MAP_INPUT_TROOPS, 1},
        {"released with troops", true, false, false, true, VIEW_GAME, 10, MAP_INPUT_TROOPS, 1},
        {"right held with troops", true, false, true, false, VIEW_GAME, 10, MAP_INPUT_TROOPS, 1},
        {"held on the troop page", true, true, false, false, VIEW_GAME, 61, MAP_INPUT_IDLE, 1},
        {"held without troops", true, true, false, false, VIEW_GAME, 10, MAP_INPUT_IDLE, 0},
        {"held in the object panel view", true, true, false, false, VIEW_GAME_OBJECT_PANEL, 10,
         MAP_INPUT_TROOPS, 0},
        {"held off the minimap", false, true, false, false, VIEW_GAME, 10, MAP_INPUT_TROOPS, 0},
    };
    place_panel_minimap();
    const int32_t mx = minimap_window.screen_x + 70, my = minimap_window.screen_y + 60;
    for (const Case& c : cases) {
        screen_manager.current_view = c.view;
        screen_manager.current_kind = c.kind;
        map_input.state = c.state;
        const int32_t x = c.over ? mx : 400, y = c.over ? my : 200;
        mouse_frame(x, y);
        if (c.release) {
            mouse_frame(x, y, true);
            mouse_frame(x, y);
        } else {
            mouse_frame(x, y, c.left, c.right);
        }
        update_minimap_order_flag();
        EXPECT_EQ(map_input.minimap_ordering, c.expected) << c.what;
    }
}

// The object panel closes on a right press at once and on a left press on the map after 100 ms,
// unless the press places the panel's own markers; meanwhile the local player's structures of
// the panel's type are shown busy on this machine only.
TEST_F(GameViewInputTest, TheObjectPanelClosesOnAClickElsewhere) {
    struct Case {
        const char* what;
        bool left, right, over_map;
        int32_t kind, placement;
        int32_t switch_delay;  // -1 none
    };
    const Case cases[] = {
        {"right press", false, true, false, 5, 0, 0},
        {"left press on the map", true, false, true, 5, 0, 100},
        {"left press on the panel", true, false, false, 5, 0, -1},
        {"placing the barracks' marker", true, false, true, 1, 333, -1},
        {"placing another kind's marker", true, false, true, 1, 367, 100},
        {"no press", false, false, true, 5, 0, -1},
    };
    // Two finished granaries, the local player's and another's.
    const int32_t own = 5, other = 6;
    for (int32_t row : {own, other}) {
        Structure& s = structure_table.rows[size_t(row)];
        s.type = STRUCT_GRANARY;
        s.state = STRUCT_STATE_FINISHED;
        s.owner = row == own ? 1 : 2;
    }
    structure_table.row_limit = std::max(structure_table.row_limit, other + 1);
    for (const Case& c : cases) {
        screen_manager.current_view = VIEW_GAME_OBJECT_PANEL;
        screen_manager.current_kind = c.kind;
        screen_manager.switch_delay = -1;
        structure_table.panel_structure = own;
        placement_mode = c.placement;
        mouse_frame(400, 200);
        mouse_frame(400, 200, c.left, c.right);
        map_view.mouse_over_map = c.over_map ? 1 : 0;
        leave_object_panel_on_click();
        EXPECT_EQ(screen_manager.switch_delay, c.switch_delay) << c.what;
        if (c.switch_delay >= 0) {
            EXPECT_EQ(screen_manager.requested_view, VIEW_GAME) << c.what;
        }
        EXPECT_EQ(panel_display_timer(own), 1) << c.what;
        EXPECT_EQ(panel_display_timer(other), 0) << c.what;
        // The structure record every machine holds is left alone.
        EXPECT_EQ(structure_table.rows[size_t(own)].display_timer, 0) << c.what;
    }
    placement_mode = 0;
}

// Entering the game view on the troop panel keeps the troops; any other page lets them go, and
// the shared selection goes through its chore so that every machine drops it at the same turn.
TEST_F(GameViewInputTest, EnteringTheGameViewKeepsTroopsOnlyOnTheTroopPanel) {
    register_game_views();
    ViewCallback enter = nullptr;
    for (View* v = view_list; v; v = v->next)
        if (v->id == VIEW_GAME) enter = v->enter;
    ASSERT_NE(enter, nullptr);
    const int32_t pike = add(CHIMP_PIKEMAN, 1);
    for (const auto& [page, kept] : {std::pair{61, true}, {62, true}, {10, false}}) {
        SCOPED_TRACE(page);
        select({pike});
        share_whole_selection();
        net_session.run_due_chores();
        map_input.state = MAP_INPUT_TROOPS;
        screen_manager.current_kind = screen_manager.requested_kind = page;
        service_calls.clear();
        enter();
        // Nothing of the game changes before the chore comes due.
        EXPECT_EQ(chimp_table.shared_selection_counts[0], 1);
        net_session.run_due_chores();
        EXPECT_EQ(map_input.state, kept ? MAP_INPUT_TROOPS : MAP_INPUT_IDLE);
        EXPECT_EQ(chimp_table[pike].selected, kept ? 1 : 0);
        EXPECT_EQ(chimp_table.shared_selection_counts[0], kept ? 1 : 0);
    }
}

// A new game starts with no placement, selection or notice of the last one.
TEST_F(GameViewInputTest, ANewGameStartsWithACleanInterface) {
    register_overlays();
    set_overlay_visible(20, 1);
    set_overlay_visible(27, 1);
    placement_mode = 25;
    map_input.state = MAP_INPUT_TROOPS;
    screen_manager.paused = 1;
    reset_game_interface();
    EXPECT_FALSE(is_overlay_visible(20));
    EXPECT_FALSE(is_overlay_visible(27));
    EXPECT_EQ(placement_mode, 0);
    EXPECT_EQ(map_input.state, MAP_INPUT_IDLE);
    EXPECT_EQ(screen_manager.paused, 0);
}

// Every page the menu bar and the pages' own buttons lead to offers buttons, the keeps among
// them by way of the castle page, and the pages a castle not yet begun is held to offer the keep
// and the granary.
TEST_F(GameViewInputTest, EveryBuildPageReachedOffersItsButtons) {
    std::vector<int32_t> pages = {10, 20, 40, 30, 25, 28};
    std::vector<int32_t> keeps_from;
    for (size_t i = 0; i < pages.size(); ++i) {
        const int32_t* kinds = build_page_kinds(pages[i]);
        ASSERT_NE(kinds, nullptr) << "page " << pages[i];
        EXPECT_NE(kinds[0], 0) << "page " << pages[i];
        for (int32_t k = 0; kinds[k] != 0; ++k) {
            if (kinds[k] == 61) keeps_from.push_back(pages[i]);
            if (kinds[k] < 0 && std::find(pages.begin(), pages.end(), -kinds[k]) == pages.end())
                pages.push_back(-kinds[k]);
        }
    }
    EXPECT_EQ(keeps_from, std::vector<int32_t>{GAME_PAGE_NO_KEEP});
    const int32_t* keeps = build_page_kinds(GAME_PAGE_NO_KEEP);
    ASSERT_NE(keeps, nullptr);
    EXPECT_EQ(std::vector<int32_t>(keeps, keeps + 7),
              (std::vector<int32_t>{60, 61, 62, 179, 178, -10, 0}));
    const int32_t* granary = build_page_kinds(GAME_PAGE_NO_GRANARY);
    ASSERT_NE(granary, nullptr);
    EXPECT_EQ(granary[0], 80);
    EXPECT_EQ(granary[1], 0);
    // The castle page's button opens the keeps.
    press_menu_bar_button(GAME_PAGE_NO_KEEP);
    EXPECT_EQ(screen_manager.requested_kind, GAME_PAGE_NO_KEEP);
}

// The army page counts the player's own living chimps by type, not the dying nor another's, nor
// the types 67 to 69.
TEST_F(GameViewInputTest, TheArmyIsCountedByType) {
    add(CHIMP_ARCHER, 1);
    add(CHIMP_ARCHER, 1);
    add(CHIMP_KNIGHT, 1);
    add(CHIMP_ARCHER, 2);
    chimp_table[add(CHIMP_KNIGHT, 1)].dying = 1;
    chimp_table[add(CHIMP_ARCHER, 1)].type = 68;
    count_army_by_type();
    EXPECT_EQ(army_type_counts[CHIMP_ARCHER], 2);
    EXPECT_EQ(army_type_counts[CHIMP_KNIGHT], 1);
    EXPECT_EQ(army_type_counts[68], 0);
}

// A store whose panel this player has open is drawn with its door open (the open look's
// pictures in place of the closed ones); nothing else changes its footprint for it.
TEST_F(GameViewInputTest, AStoreShownByItsPanelStandsWithItsDoorOpen) {
    struct Case {
        const char* what;
        int32_t type, timer, door_open;
        int32_t image;  // the footprint picture drawn for picture 1000
    };
    const Case cases[] = {
        {"granary with its panel open", STRUCT_GRANARY, 1, 0, 1040},
        {"armoury with its panel open", STRUCT_ARMOURY, 1, 0, 1040},
        {"granary without", STRUCT_GRANARY, 0, 0, 1000},
        {"a door already open", STRUCT_GRANARY, 1, 1, 1000},
        {"not a store", STRUCT_GOODS_YARD, 1, 0, 1000},
    };
    const int32_t row = 5;
    structure_table.row_limit = std::max(structure_table.row_limit, row + 1);
    for (const Case& c : cases) {
        Structure& s = structure_table.rows[size_t(row)];
        s.type = int16_t(c.type);
        s.state = STRUCT_STATE_FINISHED;
        s.owner = 1;
        s.graphic = 10;
        s.alt_graphic = 50;
        s.worker_inside = int16_t(c.door_open);
        game_view_input.panel_display_timers[size_t(row)] = int16_t(c.timer);
        EXPECT_EQ(MapView::structure_tile_image(row, 1000), c.image) << c.what;
        // The record every machine holds is not touched by the look.
        EXPECT_EQ(s.worker_inside, c.door_open) << c.what;
    }
    game_view_input.panel_display_timers.fill(0);
}

// The hover over a team mate's or an unmanned computer player's building shows that type busy
// and, over a keep or the campground, raises its owner's flag. It runs on this machine alone, so
// the flag takes a marker row without a serial and nothing checksummed or drawn at random moves.
TEST_F(GameViewInputTest, TheHoverShowsAnotherPlayersFlagOnThisMachineAlone) {
    NetSession& n = net_session;
    n.local_slot = 1;
    auto& teams = players.game_state.team_of_player;
    teams[1] = teams[3] = 1, teams[2] = 2, teams[4] = 4;
    n.slot_player_ids[2] = kNoPlayerId, n.computer_slots[2] = 1;  // a computer lord
    n.slot_player_ids[3] = 33, n.slot_player_ids[4] = 44;         // an ally, a human enemy
    struct Case {
        const char* what;
        int32_t owner, type;
        bool left_held;
        int32_t marker;  // the flag raised; 0 none
        bool busy;
    };
    const Case cases[] = {
        {"the left button held", 2, STRUCT_KEEP1, true, 0, false},
        {"a computer lord's keep", 2, STRUCT_KEEP1, false, FLY_MARKER_KEEP, true},
        {"the same keep again: one flag", 2, STRUCT_KEEP1, false, 0, true},
        {"an ally's campground", 3, STRUCT_CAMPGROUND, false, FLY_MARKER_CAMP, true},
        {"an ally's granary", 3, STRUCT_GRANARY, false, 0, true},
        {"a human enemy's keep", 4, STRUCT_KEEP2, false, 0, false},
        {"the player's own keep: no flag", 1, STRUCT_KEEP1, false, 0, true},
    };
    random_table.secondary_value = 4321;
    int32_t x = 150;
    for (const Case& c : cases) {
        const int32_t row = structure_table.create_structure(c.owner, x, 150, 8, c.type, 3, 0, 0);
        ASSERT_GT(row, 0) << c.what;
        structure_table[row].state = STRUCT_STATE_FINISHED;
        x += 12;
        const RandomTable random_before = random_table;
        n.compute_state_checksums(1);
        const int32_t sum_before = n.reported_checksums[1];
        std::vector<int32_t> flies_before;
        for (const Fly& f : fly_table.rows)
            flies_before.push_back(f.state == FLY_STATE_FREE ? 0 : f.type);

        map_view.picked_structure = row;
        frame(300, 200, c.left_held);
        EXPECT_EQ(panel_display_timer(row) > 0, c.busy) << c.what;
        int32_t raised = 0;
        for (int32_t r = 1; r < kFlyRows; ++r) {
            const Fly& f = fly_table.rows[size_t(r)];
            if (f.state == FLY_STATE_FREE || flies_before[size_t(r)] != 0) continue;
            EXPECT_LT(r, kReservedFlyRows) << c.what;
            EXPECT_EQ(f.serial, 0) << c.what;
            EXPECT_EQ(f.owner, c.owner) << c.what;
            raised = f.type;
        }
        EXPECT_EQ(raised, c.marker) << c.what;
        n.compute_state_checksums(1);
        EXPECT_EQ(n.reported_checksums[1], sum_before) << c.what;
        EXPECT_EQ(std::memcmp(&random_table, &random_before, sizeof random_before), 0) << c.what;
        if (c.left_held) {
            map_view.picked_structure = 0;
            frame(300, 200, false);
        }
    }
    map_view.picked_structure = 0;
    frame(300, 200);
    EXPECT_EQ(panel_display_timer(1), 0) << "the mouse moved off: nothing is busy";
}

// The arrow keys and the screen edges scroll by the scroller's speed in its direction; frames
// slower than the game's ticks scroll further each, and a drag box or the right button holds the
// view still.
TEST_F(GameViewInputTest, ScrollingFollowsTheScrollerAndMakesUpForSlowFrames) {
    const struct {
        int32_t speed, frame_rate, game_speed, step;
    } steps[] = {
        {12, 40, 40, 12}, {12, 60, 40, 12}, {12, 0, 40, 12},  // fast enough, or not measured
        {12, 20, 40, 16},                                     // half the speed: 4/3
        {9, 10, 40, 14},                                      // 9 x 40 / (10 + 15)
        {10, 11, 40, 16},  // 400 / (11 + 14): the half of 29 is taken as 14
        {0, 20, 40, 0},
    };
    for (const auto& c : steps)
        EXPECT_EQ(scroll_step(c.speed, c.frame_rate, c.game_speed), c.step)
            << c.speed << " at " << c.frame_rate;

    const struct {
        int32_t direction, dx, dy;
        bool drag, right;
    } moves[] = {
        {DIR_N, 0, -8, false, false}, {DIR_NE, 8, -8, false, false},  {DIR_E, 8, 0, false, false},
        {DIR_SE, 8, 8, false, false}, {DIR_S, 0, 8, false, false},    {DIR_SW, -8, 8, false, false},
        {DIR_W, -8, 0, false, false}, {DIR_NW, -8, -8, false, false}, {DIR_E, 0, 0, true, false},
        {DIR_E, 0, 0, false, true},   {DIR_NONE, 0, 0, false, false},
    };
    game_view_input.reset();  // no frame rate measured: the plain speed
    for (const auto& m : moves) {
        map_view.centre_on_xy(200, 200);
        const int32_t x = map_view.scroll_x, y = map_view.scroll_y;
        mouse_frame(400, 200, false, m.right);
        mouse.drag_state = m.drag ? 1 : 0;
        key_scroller.direction = m.direction;
        key_scroller.speed = 8;
        scroll_map_view();
        EXPECT_EQ(map_view.scroll_x - x, m.dx) << m.direction << " " << m.drag << m.right;
        EXPECT_EQ(map_view.scroll_y - y, m.dy) << m.direction << " " << m.drag << m.right;
    }
    mouse.drag_state = 0;

    // The measured rate: 100 frames 50 ms apart are 20 frames a second.
    for (int32_t i = 0; i < 120; ++i) {
        measure_frame_rate();
        advance_ms(50);
    }
    EXPECT_EQ(measured_frame_rate(), 20);
}

// A debug page over the map takes the mouse from the view, and the map goes on scrolling under
// it: by the page's own list while the mouse is over the page, and by the view's (not twice)
// elsewhere.
TEST_F(GameViewInputTest, TheMapScrollsOnUnderADebugPage) {
    register_panel_descriptors();
    panel_manager.open_panel(PANEL_DEBUG_CHIMP, false);
    key_scroller.active = 1;
    key_scroller.direction = DIR_E;
    key_scroller.speed = 8;
    for (const bool over_page : {true, false}) {
        SCOPED_TRACE(over_page ? "over the page" : "over the map");
        map_view.centre_on_xy(200, 200);
        const int32_t x = map_view.scroll_x;
        const PanelManager& p = panel_manager;
        mouse_frame(over_page ? p.panel.x + 20 : 10, over_page ? p.panel.y + 40 : 400);
        panel_manager.drag_panel();
        EXPECT_EQ(panel_manager.busy != 0, over_page);
        EXPECT_EQ(map_view.scroll_x - x, over_page ? 8 : 0);
    }
    key_scroller.active = 0;
    panel_manager.open_panel(-1, false);
}

// Selecting troops and dropping them again switches the panel between its plain and military
// edge pictures: each is loaded once, not again at every switch (a loaded picture keeps its slot).
TEST_F(GameViewInputTest, EdgePicturesAreLoadedOncePerKind) {
    DataFolder folder;
    display.set_video_mode(1, SCREEN_MODE_1024X768);
    sprite_bank.construct(1024, 1 << 20);
    for (const char* name :
         {"edge1024l", "edge1024r", "edge_military_1024l", "edge_military_1024r"}) {
        datagen::Picture p(112, 600, 0x1234);
        ASSERT_TRUE(datagen::write_tgx(std::string("gfx/") + name + ".tgx", p));
    }
    for (int32_t i = 0; i < 10; ++i) {
        draw_edge_pictures(i % 2 == 1, false);
        EXPECT_EQ(sprite_bank.tgx_count, i == 0 ? 2 : 4) << i;
    }
}

// The right edge picture follows the table of screen modes; 800 x 600 has none.
TEST(EdgePictures, RightPictureStartsWhereTheModeSays) {
    const struct {
        int32_t mode;
        bool editor_barracks;
        int32_t x;
    } cases[] = {
        {SCREEN_MODE_800X600, false, -1},     {SCREEN_MODE_1024X768, false, 912},
        {SCREEN_MODE_1024X600, true, 896},    {SCREEN_MODE_1366X768, false, 1082},
        {SCREEN_MODE_1360X768, false, 1080},  {SCREEN_MODE_1920X1080, true, 1344},
        {SCREEN_MODE_2560X1600, false, 1680},
    };
    for (const auto& c : cases)
        EXPECT_EQ(edge_picture_right_x(c.mode, c.editor_barracks), c.x) << c.mode;
}

}  // namespace

// A left click on the map with nothing in hand: a worker the pointer left less than 200 ms ago
// still opens his panel, and the own goods yard's ground opens the stockpile.
TEST_F(GameViewInputTest, AClickOpensTheWorkerJustLeftOrTheGoodsYardUnderIt) {
    const int32_t worker = add(CHIMP_WOODCUTTER, 1);
    chimp_table[worker].fighter = 0;
    const int32_t tile = map_rows.tile_index(200, 200);
    const int32_t yard = 4;
    structure_table.rows[size_t(yard)].type = STRUCT_GOODS_YARD;
    structure_table.rows[size_t(yard)].owner = 1;
    structure_table.rows[size_t(yard)].state = STRUCT_STATE_FINISHED;
    structure_table.row_limit = std::max(structure_table.row_limit, yard + 1);
    players[1].key_structures[1].structure = yard;
    struct Case {
        const char* what;
        uint32_t left_ms;  // since the worker was last under the pointer
        uint32_t ground;   // the tile's logic word
        int32_t owner;
        int32_t kind, chimp, structure;  // the panel asked for; kind 0 none
    };
    const Case cases[] = {
        {"the worker just left", 150, 0, 1, 70, worker, 0},
        {"the worker left too long ago", 210, 0, 1, 0, 0, 0},
        {"the goods yard's ground", 210, LOGIC_WALL_PART, 1, 11, 0, yard},
        {"another's goods yard", 210, LOGIC_WALL_PART, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        screen_manager.current_view = VIEW_GAME;
        screen_manager.switch_delay = -1;
        screen_manager.object_view_kind = 0;
        object_panel_state.reset();
        world_map.logic_layer[size_t(tile)] = c.ground;
        world_map.owner_layer[size_t(tile)] = uint8_t(c.owner);
        map_view.picked_chimp = map_view.picked_structure = 0;
        map_view.last_picked_chimp = worker;
        map_view.last_pick_time = platform::clock_ms() - c.left_ms;
        frame(400, 200, true);
        frame(400, 200, false);
        EXPECT_EQ(screen_manager.object_view_kind, c.kind) << c.what;
        EXPECT_EQ(object_panel_state.requested_chimp, c.chimp) << c.what;
        EXPECT_EQ(object_panel_state.requested_structure, c.structure) << c.what;
        if (c.kind != 0) {
            EXPECT_EQ(screen_manager.requested_view, VIEW_GAME_OBJECT_PANEL) << c.what;
        }
    }
}

namespace {

// A press on the map leaves an object panel for the game view a moment later; a drag box the
// press began goes on across the switch, so troops just hired at the mercenary post are taken
// in a box drawn from its panel however long the press was held before the drag.
TEST_F(GameViewInputTest, ABoxBegunOnAnObjectPanelSelectsAfterTheSwitchToTheMap) {
    for (const uint32_t held_ms : {0u, 300u}) {
        SCOPED_TRACE(held_ms);
        chimp_table.clear();
        chimp_table.row_limit = 0;
        clear_selection();
        map_input.reset();
        ScreenManager& sm = screen_manager;
        sm.current_view = VIEW_GAME_OBJECT_PANEL;
        sm.current_kind = 44;
        sm.switch_delay = -1;
        for (int32_t i = 0; i < 3; ++i)
            add(CHIMP_GRENADIER, 1, 400 + i * 30, 250);
        // A frame of the view's map routines, the panel's leave routine first while it shows.
        const auto step = [&](int32_t x, int32_t y, bool left) {
            mouse_frame(x, y, left);
            map_view.mouse_over_map = 1;
            map_view.atom_tile = map_view.atom_tile_raw = map_rows.tile_index(200, 200);
            if (sm.current_view == VIEW_GAME_OBJECT_PANEL) leave_object_panel_on_click();
            track_right_gesture();
            handle_map_clicks();
            // The player here has no keep: the notice of it, which holds the map input, goes.
            set_overlay_visible(20, 0);
            handle_map_selection_and_orders();
            advance_ms(20);
            sm.apply_pending_switch();
        };
        step(150, 150, false);
        step(150, 150, true);
        for (uint32_t t = 0; t < held_ms; t += 20)
            step(150, 150, true);
        step(262, 270, true);
        step(400, 350, true);
        step(400, 350, false);
        EXPECT_EQ(sm.current_view, VIEW_GAME);
        EXPECT_EQ(chimp_selection.selection_count, 3);
        EXPECT_EQ(map_input.state, MAP_INPUT_TROOPS) << "the troops take orders";
    }
}

}  // namespace
