// The keyboard's game commands, sent as window messages the way the platform delivers them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/input/input.h"
#include "engine/text/edit_boxes.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/ui/selection_fixture.h"
#include "ui/diplomacy_panels.h"
#include "ui/game_menu.h"
#include "ui/game_views.h"
#include "ui/hotkeys.h"
#include "ui/map_view.h"
#include "ui/overlays.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"
#include "ui/window_proc.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace hotkeys_test {

namespace {

using platform::Message;
using platform::MessageKind;

// Drives the keyboard's commands through main_window_proc and checks the global state they leave
// behind in screen_manager, game_session, map_view, net_session and the panels. A press is a
// key_down message followed by a key_up, and key_with wraps the pair with the modifier flags held.
// That state outlives a single press, so the fixture puts the view, page and open panel to known
// values before each test. Commands that travel as chores show their effect only after
// run_due_chores, so the stance and chat tests call it before they look.
void key(int32_t vk, bool repeat = false) {
    main_window_proc(Message{MessageKind::key_down, vk, repeat ? 1 : 0, 0});
    main_window_proc(Message{MessageKind::key_up, vk, 0, 0});
}

// The field order is what the braces at the calls rely on: {true} is Control, {false, true} is
// Shift, {false, false, true} is Alt and {} holds nothing.
struct Mods {
    bool control = false, shift = false, alt = false;
};

// The flags are written straight into keyboard_state, not sent as messages, and stay set through
// both the key_down and the key_up. They are cleared afterwards so that the next plain key does
// not run as a combination.
void key_with(Mods m, int32_t vk) {
    keyboard_state.control = m.control, keyboard_state.shift = m.shift, keyboard_state.alt = m.alt;
    key(vk);
    keyboard_state.control = keyboard_state.shift = keyboard_state.alt = 0;
}

// Gives the tile index that centre_on_tile takes, from map x and y.
int32_t tile_at(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

class HotkeysTest : public SelectionTest {
protected:
    // The base set-up runs first, so the values below are laid over whatever it leaves.
    void SetUp() override {
        SelectionTest::SetUp();
        hotkey_state.reset();
        register_overlays();
        screen_manager.current_view = VIEW_GAME;
        screen_manager.current_kind = GAME_PAGE_FIRST;
        // -1 means that no panel is open. An open one changes what keys do: the table's row with
        // panel 5 expects Z to be ignored.
        panel_manager.open_id = -1;
        map_view.set_view_rect(0, 0, 800, 472);
    }
    // The keys under test can leave overlays showing, so they are registered again here before the
    // base fixture goes down.
    void TearDown() override {
        register_overlays();
        SelectionTest::TearDown();
    }
};

// Each row of the keys table: the state before, the key, and what it must have done. A failure
// names the first key whose command is missing.
TEST_F(HotkeysTest, KeysTable) {
    // A row's before runs after the common reset in the loop below, so it states only what differs
    // from a single-player game in the game view. done folds all its conditions into one bool,
    // which the loop asserts on.
    struct Row {
        const char* name;
        std::function<void()> before;
        Mods mods;
        int32_t vk;
        std::function<bool()> done;
    };
    GameSession& g = game_session;
    ScreenManager& sm = screen_manager;
    // The speed rows pin the limits: 88 + 5 would be 93 but is held at 90, 25 - 5 gives 20, and 20
    // stays. At 10, already below the lower limit, the speed is not lifted to 20 and no overlay 24
    // appears. The turn rows start at rotation 0 and expect 2 for X and 6 for C, one step of 2
    // either way round a circle of 8.
    const Row rows[] = {
        {"P pauses with its notice",
         [] {},
         {},
         'P',
         [&] { return sm.paused == 1 && g.game_paused == 1 && is_overlay_visible(23); }},
        {"P again runs on",
         [&] { sm.paused = g.game_paused = 1; },
         {},
         'P',
         [&] { return sm.paused == 0 && g.game_paused == 0; }},
        {"P in a network game does nothing",
         [] { net_session.net_mode = NET_MODE_NETWORK; },
         {},
         'P',
         [&] { return sm.paused == 0; }},
        {"P in the editor does nothing",
         [&] { g.game_mode = GAME_MODE_MAP_EDITOR; },
         {},
         'P',
         [&] { return sm.paused == 0; }},
        {"keypad plus speeds up by 5",
         [&] { g.game_speed = 40; },
         {},
         platform::VK_ADD,
         [&] { return g.game_speed == 45 && is_overlay_visible(24); }},
        {"keypad plus stops at 90",
         [&] { g.game_speed = 88; },
         {},
         platform::VK_ADD,
         [&] { return g.game_speed == 90; }},
        {"keypad minus from 25 gives 20",
         [&] { g.game_speed = 25; },
         {},
         platform::VK_SUBTRACT,
         [&] { return g.game_speed == 20; }},
        {"keypad minus at 20 stays",
         [&] { g.game_speed = 20; },
         {},
         platform::VK_SUBTRACT,
         [&] { return g.game_speed == 20; }},
        {"keypad minus at 10 does nothing",
         [&] { g.game_speed = 10; },
         {},
         platform::VK_SUBTRACT,
         [&] { return g.game_speed == 10 && !is_overlay_visible(24); }},
        {"keypad plus in a network game does nothing",
         [&] { g.game_speed = 40, net_session.net_mode = NET_MODE_NETWORK; },
         {},
         platform::VK_ADD,
         [&] { return g.game_speed == 40; }},
        {"Z zooms out", [] { map_view.set_zoom(0); }, {}, 'Z', [] { return map_view.zoom == 1; }},
        {"Control with Up zooms",
         [] { map_view.set_zoom(0); },
         {true},
         platform::VK_UP,
         [] { return map_view.zoom == 1; }},
        {"Z over a panel does nothing",
         [] { map_view.set_zoom(0), panel_manager.open_id = 5; },
         {},
         'Z',
         [] { return map_view.zoom == 0; }},
        {"X turns the view",
         [] { world_map.view_rotation = 0; },
         {},
         'X',
         [] { return world_map.pending_view_rotation == 2; }},
        {"C turns it back",
         [] { world_map.view_rotation = 0; },
         {},
         'C',
         [] { return world_map.pending_view_rotation == 6; }},
        {"Alt with R flips the sides-only minimap",
         [] {},
         {false, false, true},
         'R',
         [&] { return sm.minimap_switch == 1; }},
        {"Alt with T shows the lag in a network game",
         [] { net_session.net_mode = NET_MODE_NETWORK; },
         {false, false, true},
         'T',
         [] { return is_overlay_visible(22); }},
        {"Alt with K without the hidden mode does nothing",
         [] {},
         {false, false, true},
         'K',
         [&] { return g.free_build == 0; }},
        {"Alt with K in the hidden mode builds free",
         [&] { sm.hidden_mode = 1; },
         {false, false, true},
         'K',
         [&] { return g.free_build == 1; }},
        {"Alt with X in the hidden mode",
         [&] { sm.hidden_mode = 1; },
         {false, false, true},
         'X',
         [] { return players[1].popular == 10000 && players[1].goods[15] == 1000; }},
        {"Alt with H stops the editor's world",
         [&] { g.game_mode = GAME_MODE_MAP_EDITOR, sm.current_view = VIEW_MAP_EDITOR; },
         {false, false, true},
         'H',
         [&] { return g.editor_simulate == 1 && g.calendar_stopped == 1; }},
        {"Alt with D cycles the editor's debug tiles",
         [&] { sm.current_view = VIEW_MAP_EDITOR; },
         {false, false, true},
         'D',
         [] { return map_view.debug_tile_display == 1 && is_overlay_visible(2); }},
        {"Alt with C opens the missions in the hidden mode",
         [&] { sm.hidden_mode = 1, sm.current_view = VIEW_MAIN_MENU; },
         {false, false, true},
         'C',
         [&] { return g.missions_open == 1; }},
        {"Alt with F11 locks the heights",
         [] { world_map.full_height_lock = 0; },
         {false, false, true},
         platform::VK_F1 + 10,
         [] { return world_map.full_height_lock == 1; }},
        {"Escape in the credits goes to the main menu",
         [&] { sm.current_view = VIEW_CREDITS; },
         {},
         platform::VK_ESCAPE,
         [&] { return sm.requested_view == VIEW_MAIN_MENU; }},
        {"Escape in the intro goes to the name",
         [&] { sm.current_view = VIEW_INTRO_VIDEO; },
         {},
         platform::VK_ESCAPE,
         [&] { return sm.requested_view == VIEW_PLAYER_NAME; }},
        {"Escape on the mission map goes to the briefing",
         [&] { sm.current_view = VIEW_MISSION_MAP; },
         {},
         platform::VK_ESCAPE,
         [&] { return sm.requested_view == VIEW_BRIEFING; }},
        {"Escape in the map list goes to the main menu",
         [&] { sm.current_view = VIEW_MAP_SELECT; },
         {},
         platform::VK_ESCAPE,
         [&] { return sm.requested_view == VIEW_MAIN_MENU; }},
        {"Enter over a network game opens the chat line",
         [&] {
             // Both values matter: the set-up game mode is the same in the next row, and net_mode
             // alone decides whether Enter opens panel 27 or panel 121.
             g.game_mode = GAME_MODE_SETUP_GAME;
             net_session.net_mode = NET_MODE_NETWORK;
         },
         {},
         platform::VK_RETURN,
         [] {
             // An open panel is not enough. Field 4 must also be the active one and be in editing,
             // or the characters typed next would not land on the chat line.
             return panel_manager.open_id == 27 && edit_boxes.editing && edit_boxes.active == 4;
         }},
        {"Enter over a skirmish opens the allies",
         [&] {
             g.game_mode = GAME_MODE_SETUP_GAME;
             net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
         },
         {},
         platform::VK_RETURN,
         [] { return panel_manager.open_id == 121; }},
    };
    // The Enter rows open real panels, so the descriptors have to be registered before the loop
    // starts.
    register_panel_descriptors();
    // All rows run in one test and share its globals, so what a row can change is put back at the
    // top of each pass. Zoom, view_rotation and full_height_lock are not among these, and the rows
    // that depend on them set them in before.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Some rows switch to the editor or the set-up mode. The mode the fixture chose is kept
        // here and restored at the end of the pass, so it need not be known by value.
        const int32_t mode = g.game_mode;
        sm.paused = g.game_paused = 0;
        sm.minimap_switch = sm.hidden_mode = 0;
        // Several Escape rows expect the same main menu, so a request left by an earlier row would
        // let a later one succeed without its key doing anything.
        sm.requested_view = 0;
        g.free_build = g.editor_simulate = g.calendar_stopped = g.missions_open = 0;
        g.game_speed = 40;
        // Starting from zero, 10000 and 1000 can only have come from the Alt with X row's own key.
        players[1].popular = 0;
        players[1].goods[15] = 0;
        net_session.net_mode = NET_MODE_SINGLE;
        map_view.debug_tile_display = 0;
        // Without this the turn asked for by one row would still be pending when the next one is
        // judged.
        world_map.pending_view_rotation = kNoPendingRotation;
        // These are the overlays that the rows look for. They must be hidden first, above all for
        // the row at speed 10, which expects 24 to stay hidden after earlier rows have shown it.
        for (int32_t id : {2, 22, 23, 24})
            set_overlay_visible(id, 0);
        sm.current_view = VIEW_GAME;
        panel_manager.open_id = -1;
        // Has to come after the resets, since it overrides some of them, such as the view, the
        // speed or the net mode.
        r.before();
        key_with(r.mods, r.vk);
        ASSERT_TRUE(r.done()) << "first missing key: " << r.name;
        g.game_mode = mode;
    }
}

TEST_F(HotkeysTest, HiddenCodeNeedsControlOnTheMainMenuAndRestartsOnAWrongKey) {
    ScreenManager& sm = screen_manager;
    const auto type = [](const std::string& text, bool control) {
        // Capital letters and digits have the same value as characters and as virtual key codes,
        // so a character can be passed on as the key.
        for (char c : text)
            key_with({control}, c);
    };
    sm.current_view = VIEW_MAIN_MENU;
    type(kHiddenCode, false);
    EXPECT_EQ(sm.hidden_mode, 0);
    // Eight keys are pressed here and the code's remainder from index 8 follows, so the number of
    // keys is right. hidden_mode stays 0 only if the wrong key throws away the progress made
    // before it.
    type("QUORVENX", true);  // a wrong key midway
    type(std::string(kHiddenCode).substr(8), true);
    EXPECT_EQ(sm.hidden_mode, 0);
    sm.current_view = VIEW_GAME;
    // The whole code with Control held, but over the game view: the view is checked as well as the
    // modifier.
    type(kHiddenCode, true);
    EXPECT_EQ(sm.hidden_mode, 0);
    sm.current_view = VIEW_MAIN_MENU;
    // The code works directly after three failed tries, so none of them may leave progress behind
    // that spoils this one.
    type(kHiddenCode, true);
    EXPECT_EQ(sm.hidden_mode, 1);
}

// H jumps to the keep and remembers where the view stood; Shift+H goes back once.
TEST_F(HotkeysTest, GoToKeysRememberTheViewOnceForShift) {
    ScreenManager& sm = screen_manager;
    // return_tiles[0] is -1 while there is nothing to go back to, and Shift+H then neither moves
    // the view nor asks for another.
    key_with({false, true}, 'H');  // no return tile yet
    EXPECT_EQ(sm.return_tiles[0], -1);
    EXPECT_EQ(sm.requested_view, 0);
    map_view.centre_on_xy(150, 150);
    // Read back from the view instead of computed from 150, 150, because the centre tile the view
    // reports is what the key stores.
    const int32_t start = map_view.centre_view_tile();
    const int32_t keep = finished_structure_at(40, STRUCT_KEEP1, 1, 240, 240);
    // H finds the keep through the player's key_structures, so building it on the map is not
    // enough and its id has to be entered here.
    players[1].key_structures[0].structure = keep;
    key('H');
    EXPECT_EQ(sm.return_tiles[0], start);
    const int32_t at_keep = map_view.centre_view_tile();
    EXPECT_NE(at_keep, start);
    // Pressed while the view already stands at the keep, H overwrites the stored start with
    // at_keep. That is why the Shift+H below leads to the keep's view and not back to 150, 150.
    key('H');
    EXPECT_EQ(sm.return_tiles[0], at_keep);
    // The view is moved off the keep first, so that finding it at at_keep afterwards proves that
    // Shift+H moved it.
    map_view.centre_on_xy(160, 160);
    key_with({false, true}, 'H');
    EXPECT_EQ(map_view.centre_view_tile(), at_keep);
    EXPECT_EQ(sm.return_tiles[0], -1);
    const int32_t now = map_view.centre_view_tile();
    // The return tile was used up by the jump before and is -1 again, so this second Shift+H must
    // leave the view where it is.
    key_with({false, true}, 'H');
    EXPECT_EQ(map_view.centre_view_tile(), now);
    // G has no granary to go to.
    key('G');
    // Index 1 is G's return tile as index 0 is H's. A jump with no target must not record one, or
    // Shift+G would have somewhere to go.
    EXPECT_EQ(sm.return_tiles[1], -1);
}

TEST_F(HotkeysTest, BookmarksAndSignpostsCentreTheView) {
    ScreenManager& sm = screen_manager;
    map_view.centre_on_xy(200, 210);
    const int32_t marked = map_view.centre_view_tile();
    // Control with Alt and a digit stores the current centre tile under that digit, and Alt alone
    // goes back to it.
    key_with({true, false, true}, '3');
    EXPECT_EQ(sm.view_bookmarks[3], marked);
    map_view.centre_on_xy(170, 170);
    // An empty bookmark must not send the view to the one that is filled, slot 3.
    key_with({false, false, true}, '4');  // nothing stored there
    EXPECT_NE(map_view.centre_view_tile(), marked);
    key_with({false, false, true}, '3');
    EXPECT_EQ(map_view.centre_view_tile(), marked);

    // S walks the recorded signposts in slot order, skipping empty slots and wrapping.
    players.game_state.signpost_slots = {0, finished_structure_at(50, STRUCT_SIGNPOST, 1, 180, 180),
                                         0,
                                         finished_structure_at(51, STRUCT_SIGNPOST, 1, 220, 190)};
    // The signposts are placed at 180, 180 and 220, 190, while the view is expected one tile
    // further on both axes, at 181, 181 and 221, 191.
    const int32_t first = tile_at(181, 181), second = tile_at(221, 191);
    // The expected centres are measured by centring on each tile by hand, so they allow for any
    // difference between the tile asked for and the centre the view reports.
    map_view.centre_on_tile(first);
    const int32_t first_centre = map_view.centre_view_tile();
    map_view.centre_on_tile(second);
    const int32_t second_centre = map_view.centre_view_tile();
    // Slots 1 and 3 are filled, so three presses visit 1, then 3, then wrap round to 1. The view
    // stands on the second signpost when the walk starts, so even the first press has to move it.
    for (int32_t expected : {first_centre, second_centre, first_centre}) {
        key('S');
        EXPECT_EQ(map_view.centre_view_tile(), expected);
    }
}

// The stance keys and the taunts go out as chores.
TEST_F(HotkeysTest, StancesAndTauntsAreChores) {
    const int32_t a = add(CHIMP_SPEARMAN, 1), b = add(CHIMP_SPEARMAN, 1, 130, 100, 201, 200);
    select({a, b});
    share_whole_selection();
    // Sharing the selection queues chores of its own. They are run and the log is cleared before
    // the key is pressed, so that what is counted below comes from E alone.
    net_session.run_due_chores();
    service_calls.clear();
    // The stance keys are taken only while the troop panel is the current page, as the press of Q
    // further down shows.
    screen_manager.current_kind = GAME_PANEL_TROOPS;
    key('E');
    net_session.run_due_chores();
    const auto stances = calls_named("set_tribe_stance");
    ASSERT_EQ(stances.size(), 1u);
    // The second argument carries the stance, which is 2 for E.
    EXPECT_EQ(stances[0].args[1], 2);
    // Off the troop panel the keys do nothing.
    screen_manager.current_kind = GAME_PAGE_FIRST;
    key('Q');
    net_session.run_due_chores();
    // The log was not cleared since E, so a count still at 1 means that Q added nothing.
    EXPECT_EQ(calls_named("set_tribe_stance").size(), 1u);

    game_session.game_mode = GAME_MODE_SETUP_GAME;
    // Kept to compare with later: chat_code is checked straight after the key, the ring only once
    // the chores have run.
    const int32_t ring = net_session.chat_ring_index;
    key_with({true}, platform::VK_F1 + 2);
    EXPECT_EQ(net_session.chat_code, 13);  // F3 with Control: line 13
    net_session.run_due_chores();
    EXPECT_NE(net_session.chat_ring_index, ring);
}

// Enter over a network game's map opens the chat line: what is typed stands on it, and Enter or
// the panel's Send button sends it to the chat.
TEST_F(HotkeysTest, TheChatLineSendsWhatWasTypedByEnterOrBySend) {
    register_panel_descriptors();
    // The table test opens this panel with the descriptors alone. Here it is also drawn and
    // clicked, so the diplomacy panels are registered too.
    register_diplomacy_panels();
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    net_session.net_mode = NET_MODE_NETWORK;
    const auto type = [](const char* text) {
        // Text arrives as text_char messages, separate from key_down. The cast to uint8_t keeps a
        // character above 127 from becoming negative where char is signed.
        for (const char* c = text; *c; ++c)
            main_window_proc(Message{MessageKind::text_char, uint8_t(*c), 0, 0});
    };
    const auto last_chat = [] {
        // The line reaches the ring as a chore, so the chores are run before the ring is read at
        // its current index.
        net_session.run_due_chores();
        return std::string(net_session.chat_ring_text[size_t(net_session.chat_ring_index)].data());
    };
    // Each pass sends a different text, so the second cannot succeed on the line that the first
    // left in the ring.
    for (const bool by_button : {false, true}) {
        SCOPED_TRACE(by_button ? "Send" : "Enter");
        panel_manager.open_id = -1;
        key(platform::VK_RETURN);
        ASSERT_EQ(panel_manager.open_id, PANEL_CHAT);
        type(by_button ? "Well met" : "Good day");
        panel_manager.draw_open_panel();
        EXPECT_STREQ(edit_boxes.field_text(4), by_button ? "Well met" : "Good day");
        if (by_button) {
            const PanelManager& p = panel_manager;
            // A click takes two frames, one with the button held and one with it released, each
            // followed by drag_panel. The point is worked out anew each time from the panel's own
            // corner, so it stays on the same spot of the panel if the panel has moved.
            for (const bool held : {true, false}) {
                mouse_frame(p.panel.x + 600, p.panel.y + 200, held);
                panel_manager.drag_panel();
            }
        } else {
            key(platform::VK_RETURN);
        }
        EXPECT_EQ(last_chat(), by_button ? "Well met" : "Good day");
        EXPECT_NE(panel_manager.open_id, PANEL_CHAT);
    }
}

// The game view takes the chat line's field as it opens from the set-up: what is typed over the
// map goes there and not into the field the set-up had, and Enter still opens the line empty and
// sends nothing until something is typed on it.
TEST_F(HotkeysTest, TheGameViewOpensWithTheChatFieldTakingTheKeys) {
    install_view_lists();
    register_game_views();
    register_panel_descriptors();
    register_diplomacy_panels();
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    net_session.net_mode = NET_MODE_NETWORK;
    ScreenManager& sm = screen_manager;
    sm.current_view = VIEW_GAME_SETUP;
    // Field 9 is in editing when the view changes. Had the game view not taken over, the letters
    // typed below would still go there.
    edit_boxes.begin_edit(9);
    // This only asks for the change. The clock is moved on, apply_pending_switch makes the new
    // view current, and run_current_view then runs it for a frame.
    sm.switch_screen(VIEW_GAME, 0);
    advance_ms(1000);
    sm.apply_pending_switch();
    run_current_view();
    ASSERT_EQ(sm.current_view, VIEW_GAME);
    EXPECT_EQ(edit_boxes.active, 4);
    EXPECT_EQ(edit_boxes.editing, 1);

    const auto type = [](const char* text) {
        for (const char* c = text; *c; ++c)
            main_window_proc(Message{MessageKind::text_char, uint8_t(*c), 0, 0});
    };
    // A key, then the frame's drawing of whatever panel it left open.
    const auto key_in_frame = [](int32_t vk) {
        key(vk);
        panel_manager.draw_open_panel();
    };
    // The chat lines this machine has shown, once the chores due have run.
    const auto lines_shown = [] {
        net_session.run_due_chores();
        return net_session.chat_ring_index;
    };
    // Chores that are already due run here, so the later comparisons see only lines sent after
    // this point.
    const int32_t before = lines_shown();
    type("gx");
    EXPECT_TRUE(std::string(edit_boxes.field_text(4)).starts_with("gx"));
    key_in_frame(platform::VK_RETURN);
    ASSERT_EQ(panel_manager.open_id, PANEL_CHAT);
    // The "gx" typed over the map is gone: Enter opens the line fresh and does not carry over what
    // the field held.
    EXPECT_STREQ(edit_boxes.field_text(4), "") << "the line opens empty";
    // Enter on an empty line neither sends nor closes the panel, unlike Enter on a typed line at
    // the end of the test.
    key_in_frame(platform::VK_RETURN);
    EXPECT_EQ(lines_shown(), before) << "nothing typed, nothing sent";
    EXPECT_EQ(panel_manager.open_id, PANEL_CHAT);
    type("Hail");
    key_in_frame(platform::VK_RETURN);
    // lines_shown also runs the due chores, so this check has to come before the ring is read on
    // the next line.
    ASSERT_NE(lines_shown(), before);
    EXPECT_STREQ(net_session.chat_ring_text[size_t(net_session.chat_ring_index)].data(), "Hail");
    EXPECT_NE(panel_manager.open_id, PANEL_CHAT);
}

}  // namespace

}  // namespace hotkeys_test
