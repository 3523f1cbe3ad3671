#include "app/win_main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "app/sound_wiring.h"

#include "ai/ai_lords.h"
#include "ai/ai_saved_state.h"
#include "ai/lord_messages.h"
#include "ai/siege_ai.h"
#include "app/edit_map.h"
#include "app/editor_switches.h"
#include "app/input_hooks.h"
#include "app/map_showcase.h"
#include "app/network_hooks.h"
#include "app/play_map.h"
#include "app/section_hooks.h"
#include "app/section_table.h"
#include "app/slide_showcase.h"
#include "app/startup_failure.h"
#include "app/startup_timing.h"
#include "chimps/chimp_table.h"
#include "chimps/sector_map.h"
#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "engine/core/stopwatch.h"
#include "engine/files/compressor.h"
#include "engine/files/engine_saved_state.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "engine/gfx/bmp_loader.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/text_resources.h"
#include "engine/video/play_time_reminders.h"
#include "engine/video/video_player.h"
#include "frontend/front_end_menus.h"
#include "frontend/frontend_services.h"
#include "frontend/game_setup_view.h"
#include "frontend/game_start.h"
#include "frontend/hall_of_fame.h"
#include "frontend/help_viewer.h"
#include "frontend/mission_loading.h"
#include "frontend/network_panels.h"
#include "frontend/setup_panels.h"
#include "frontend/setup_rules.h"
#include "net/chore_services.h"
#include "net/game_setup.h"
#include "net/net_saved_state.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "platform/os.h"
#include "platform/session_socket.h"
#include "platform/video.h"
#include "platform/window.h"
#include "rules/advisor.h"
#include "rules/desync_check.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/player_ranking.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "structures/structure_hooks.h"
#include "structures/structure_table.h"
#include "ui/build_menu.h"
#include "ui/called_invasion_popups.h"
#include "ui/chimp_selection.h"
#include "ui/diplomacy_panels.h"
#include "ui/game_menu.h"
#include "ui/game_views.h"
#include "ui/hotkeys.h"
#include "ui/interface_hooks.h"
#include "ui/interface_random.h"
#include "ui/interface_services.h"
#include "ui/load_list.h"
#include "ui/map_editor_view.h"
#include "ui/map_input.h"
#include "ui/map_view.h"
#include "ui/minimap.h"
#include "ui/network_game_panels.h"
#include "ui/order_speech.h"
#include "ui/overlays.h"
#include "ui/panel_commands.h"
#include "ui/picture_buttons.h"
#include "ui/placement_input.h"
#include "ui/power_panel.h"
#include "ui/screen_manager.h"
#include "ui/view_lists.h"
#include "ui/window_proc.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_load.h"
#include "world/world_map.h"
#include "world/world_saved_state.h"

int32_t logic_ticks_due;
int32_t logic_tick_index;
uint32_t tick_batch_start_ms;
uint32_t ms_per_logic_tick;
uint32_t session_start_ms;
uint32_t inactive_since_ms;
uint32_t paused_since_ms;

void empty_callback() {}

namespace {

// This machine's way onto the network, for the whole run.
platform::SocketProvider& socket_provider() {
    static platform::SocketProvider provider;
    return provider;
}

constexpr const char* kMutexName = "Global\\TesmoraVardelmontOmbreviasZenlith";
constexpr uint32_t kNoPeriod = 0;
// The overlay that shows a stalled player and the wait for him.
constexpr int32_t kStallOverlay = 28;
// The resync notice and its progress bar.
constexpr int32_t kResyncOverlay = 19;

uint32_t timer_period = kNoPeriod;
bool minimap_alternation;
// The game's memory is gathered into large pages once a process, at the first map-view frame.
bool large_pages_gathered = false;

// The interface is drawn at the display's layout origin.
void reset_interface_origin() {
    view_control_set.origin_x = display.origin_x;
    view_control_set.origin_y = display.origin_y;
    if (view_control_set.active_list) {
        view_control_set.active_list->origin_x = display.origin_x;
        view_control_set.active_list->origin_y = display.origin_y;
    }
}

PlayTimeServices game_play_time_services() {
    PlayTimeServices s = default_play_time_services();
    s.is_map_view = [] { return screen_manager.is_map_view(); };
    s.net_mode = [] { return net_session.net_mode; };
    s.local_slot = [] { return net_session.local_slot; };
    s.inactive_since_ms = [] { return inactive_since_ms; };
    s.session_start_ms = [] { return session_start_ms; };
    s.is_lord_playing = is_lord_playing;
    s.leading_ai_lord = leading_ai_lord;
    s.lord_say_extra = lord_say_extra;
    return s;
}

void pump_one_message();

// What the session asks of the set-up screens and the game view.
SessionInterfaceHooks session_hooks() {
    SessionInterfaceHooks h{};
    h.became_host_in_setup = [] {
        if (teams_panel_open()) panel_manager.open_panel(-1, true);
        net_session.normalize_teams();
    };
    h.teams_panel_open = teams_panel_open;
    h.show_host_teams_panel = follow_host_teams_panel;
    h.show_stall_overlay = [] { set_overlay_visible(kStallOverlay, 1); };
    h.set_resync_overlay = [](int32_t shown) { set_overlay_visible(kResyncOverlay, shown); };
    h.assign_setup_slot = assign_slot_on_chosen_map;
    h.release_setup_slot = release_setup_slot;
    h.start_game_from_map = [] { start_game_from_map(nullptr); };
    h.pump_window_events = pump_one_message;
    h.join_timed_out = return_to_connection_panel;
    h.return_to_setup = return_to_network_setup;
    h.begin_network_setup = begin_command_line_setup;
    h.show_network_entry = show_network_entry_view;
    return h;
}

// The test switch "-diverge-at T": at turn T this machine alone changes a chimp, so that a
// network game's next report splinters and the repair can be watched.
int32_t divergence_turn = -1;

void install_test_divergence(const char* command_line) {
    const char* at = command_line ? std::strstr(command_line, "-diverge-at ") : nullptr;
    if (!at) return;
    divergence_turn = std::atoi(at + std::strlen("-diverge-at "));
    loop_steps.run_game_tick = [] {
        run_game_tick();
        if (game_session.turn != divergence_turn) return;
        divergence_turn = -1;
        inject_test_divergence();
    };
}

// The lock lives as long as the process, like the mutex handle it stands for.
platform::InstanceLock& instance_lock() {
    static platform::InstanceLock lock;
    return lock;
}

}  // namespace

LoopSteps default_loop_steps() {
    LoopSteps s{};
    s.play_time_reminders = play_time_reminders;
    s.ally_request_tick = [] { ai_lords.ally_request_tick(); };
    s.keyboard_update = [] { keyboard_state.update(); };
    s.apply_pending_switch = [] { screen_manager.apply_pending_switch(); };
    s.music_director = [] { sound_system.music_director(); };
    s.receive_packets = [] { net_session.receive_packets(); };
    s.mouse_update = [] { mouse.update(); };
    s.choose_mouse_cursor = choose_mouse_cursor;
    s.ticks_to_run = [](int32_t slot) { return net_session.ticks_to_run(slot, ms_per_logic_tick); };
    s.autosave_tick = [] { net_session.autosave_tick(); };
    s.tick_interface_redraw = [] { screen_manager.tick_interface_redraw(); };
    s.run_due_chores = [] { net_session.run_due_chores(); };
    s.run_game_tick = run_game_tick;
    s.video_update = [] { video_player.update(); };
    s.tick_power_hint_flash = tick_power_hint_flash;
    s.watch_stalls = [] { net_session.watch_stalls(); };
    s.resend_face_rows = [] { net_session.resend_face_rows(platform::clock_ms()); };
    s.key_scroller_update = [] { key_scroller.update(); };
    s.drag_panel = [](int32_t layer) {
        (layer == 0   ? panel_manager
         : layer == 1 ? panel_manager_layer1
                      : panel_manager_layer2)
            .drag_panel();
    };
    s.handle_view_input = [] {
        if (view_control_set.active_list) view_control_set.active_list->handle_input();
    };
    s.draw_markers = [] { timed_markers.draw_markers(); };
    s.draw_map_view = [] { map_view.draw_frame(); };
    s.draw_visible_overlays = draw_visible_overlays;
    s.pick_under_mouse = [] { map_view.pick_under_mouse(mouse.x, mouse.y); };
    s.draw_drag_box = [] { mouse.draw_drag_box(); };
    s.draw_overlay_icons = [] { mouse.draw_overlay_icons(); };
    s.draw_view_marks = draw_map_view_marks;
    s.draw_video_slot = [](int32_t phase) { video_player.draw_slot(phase); };
    s.run_current_view = run_current_view;
    s.walk_controls = [](int32_t mode) {
        if (view_control_set.active_list) view_control_set.active_list->walk(mode);
    };
    s.update_controls = [] {
        if (view_control_set.active_list) view_control_set.active_list->update();
    };
    s.update_editor_minimap = [] {
        const ScreenRect& r = layout::kEditorMinimap;
        minimap_update_at(view_control_set.origin_x + r.x1, view_control_set.origin_y + r.y1,
                          r.x2 - r.x1, r.y2 - r.y1);
    };
    s.update_panel_minimap = minimap_update_panel;
    s.draw_open_panel = [](int32_t layer) {
        (layer == 0   ? panel_manager
         : layer == 1 ? panel_manager_layer1
                      : panel_manager_layer2)
            .draw_open_panel();
    };
    s.copy_panel_areas = [] { sprite_bank.copy_panel_areas(); };
    s.fx_update_frame = [] { fx_manager.update_frame(); };
    s.present = [] { display.present(); };
    s.wait_message = [] { platform::wait_message(); };
    return s;
}

LoopSteps loop_steps = default_loop_steps();

namespace {

// A message was handled since the last frame: the interface may answer it by writing the world.
bool message_since_frame = false;

// Handles one waiting message, so that the window keeps answering during long loads; a quit
// is left for the main loop.
void pump_one_message() {
    if (!platform::message_waiting()) return;
    platform::Message message;
    message_since_frame = true;
    if (platform::get_message(message))
        main_window_proc(message);
    else
        platform::post_quit();
}

// The blocks that maps and saved games fill start as they do in a fresh process, so a second
// start-up in one process (the tests, the harness) inherits nothing from the first. They are
// large, so they are cleared in place rather than assigned from a temporary.
template <typename Block>
void clear_stored_block(Block& block) {
    static_assert(std::is_trivially_copyable_v<Block>);
    platform::zero_memory(&block, sizeof block);
}

}  // namespace

void construct_global_objects() {
    clear_stored_block(ai_saved_state);
    clear_stored_block(engine_saved_state);
    clear_stored_block(net_saved_state);
    clear_stored_block(players_saved_state);
    clear_stored_block(scenario_saved_state);
    clear_stored_block(scenario);
    clear_stored_block(world_saved_state);
    display.construct();
    // The mouse reads the view rotation through its hooks as it is built.
    input_hooks = game_input_hooks();
    mouse.construct();
    keyboard_state = {};
    key_scroller.construct();
    text_resources = {};
    edit_boxes.construct();
    random_table.construct();
    screen_manager.construct();
    hotkey_state.reset();
    power_panel.reset();
    game_session.construct();
    file_manager.construct();
    bmp_loader = {};
    math_helper = {};
    frame_stopwatch.init();
    ai_stopwatch.init();
    section_file.init();
    install_section_file_hooks();
    section_file.load_check = check_game_sections;
    game_section_list = map_save_sections;
    install_network_game_hooks();
    file_manager.map_sections = map_save_sections;
    reset_front_end_state();
    compressor.construct();
    sprite_bank.construct(kSpritePoolSize, kPictureAreaSize);
    sprite_bank.message_pump = pump_one_message;
    display_hooks.view_origin = [] {
        return ScreenPoint{view_control_set.origin_x, view_control_set.origin_y};
    };
    // The display shows the map buffer from the view's offset: the whole-cell part of the scroll is
    // in what the renderer drew, the rest in where the picture is taken from.
    display_hooks.map_scroll = [] {
        return ScreenPoint{map_view.view_offset_x, map_view.view_offset_y};
    };
    display_hooks.request_redraw = [] { view_redraw_request = 1; };
    fx_manager.construct();
    sound_hooks = app_sound_hooks();
    advisor_lord_lines = default_advisor_lord_lines();
    reset_advisor_stats();
    // A new keep of the local player, or the structure the object panel shows going away, brings
    // the interface back to the first build page with the placing cursor put away.
    structure_hooks.return_to_game_view = [] {
        screen_manager.switch_screen(VIEW_GAME, 0);
        screen_manager.requested_kind = GAME_PAGE_FIRST;
        placement_mode = 0;
    };
    structure_hooks.add_tile_overlay = [](int32_t gm1, int32_t frame, int32_t x, int32_t y,
                                          int32_t tile, int32_t flags) {
        map_view.add_tile_overlay(gm1, frame, x, y, tile, flags);
    };
    structure_hooks.picked_tile = [] { return map_view.mouse_tile; };
    structure_hooks.select_unit_after = [](int32_t chimp, int32_t frames) {
        map_input.auto_select_chimp = chimp;
        map_input.auto_select_countdown = frames;
    };
    view_control_set = {};
    map_view.construct();
    minimap_init();
    panel_manager.init(PANEL_LAYER_MAIN);
    panel_manager_layer1.init(PANEL_LAYER_TOP);
    panel_manager_layer2.init(PANEL_LAYER_MIDDLE);
    popup_stack.init();
    help_viewer.construct();
    clear_load_list();
    world_map.construct();
    map_search.construct();
    structure_table.construct();
    fly_table.construct(platform::clock_ms());
    veg_table.init_veg(platform::clock_ms());
    placement_undo = {};
    chimp_table.construct();
    tribe_table.construct();
    sector_map.construct();
    tile_list_repair_countdown = 0;
    ai_castle_builder = {};
    ai_lords.construct();
    siege_ai.reset();
    video_player = {};
    video_player_services = default_video_player_services();
    video_player_services.redraw_interface = [] { screen_manager.redraw_counter = 1; };
    video_player_services.reset_interface_origin = reset_interface_origin;
    play_time_services = game_play_time_services();
    play_time_reminder_state = {};
    sound_system = {};
    timed_markers = {};
    game_setup = {};
    game_setup_snapshot = {};
    net_session.init();
    net_session.session_provider = &socket_provider();
    chore_services = default_chore_services();
    session_interface_hooks = session_hooks();
    install_panel_commands(chore_services);
    // A chore whose service is missing would do nothing on every machine: no game starts so.
    if (const char* missing = first_missing_chore_service(chore_services)) {
        std::fprintf(stderr, "start-up: the chore service %s is not installed\n", missing);
        std::abort();
    }
    install_selection_hooks();
    chimp_selection.reset();
    map_input.reset();
    order_speech = default_order_speech();
    placement_input.reset();
    notify_player_shortage = notify_shortage;
    players.construct();
    view_redraw_request = 0;
    placement_mode = 0;
    logic_ticks_due = logic_tick_index = 0;
    tick_batch_start_ms = ms_per_logic_tick = 0;
    session_start_ms = inactive_since_ms = paused_since_ms = 0;
    minimap_alternation = false;
}

void destroy_global_objects() {
    platform::destroy_cursors();
    video_player.destroy();
    sound_system.shutdown();
    sprite_bank.destroy();
    display.shutdown();
}

namespace {

bool game_counts_as_paused() {
    return game_session.game_paused || is_game_paused_by_popup() || !screen_manager.is_map_view();
}

// The check OMBREVIA_CHECK_FAST_PASS=N asks for: on each of N frames of a map view that skip the
// interface's full pass, the full pass runs as well, and the frame counts as amiss when it would
// have drawn anything else than the pass that ran: pixels of the panel the present shows (the
// minimap square aside, which that pass refreshes itself), writing over the map, or marks for the
// map's next frame. The program then says what it found on stderr and ends.
struct FastPassCheck {
    int32_t left = -1;  // -1: not read yet
    int32_t checked = 0, amiss = 0;
    std::vector<uint16_t> panel;
};
FastPassCheck fast_pass_check;

bool fast_pass_checked() {
    FastPassCheck& c = fast_pass_check;
    if (c.left < 0) {
        const char* n = std::getenv("OMBREVIA_CHECK_FAST_PASS");
        c.left = n ? std::max(0, std::atoi(n)) : 0;
    }
    return c.left > 0 && display.screen_pixels != nullptr && display.map_copy_kind != 2;
}

void check_fast_pass(const LoopSteps& s) {
    FastPassCheck& c = fast_pass_check;
    const int32_t top = display.height - kPanelRows, row = display.pitch / 2;
    auto panel_rows = [&] {
        return std::span<const uint16_t>(display.screen_pixels + size_t(top) * size_t(row),
                                         size_t(kPanelRows) * size_t(row));
    };
    c.panel.assign(panel_rows().begin(), panel_rows().end());
    const size_t rects = display.map_writes.rects.size();
    const bool everything = display.map_writes.everything;
    const int32_t marks = map_view.overlay_count;
    const int32_t kept_kind = display.present_kind;
    s.draw_video_slot(2);
    s.run_current_view();
    s.draw_video_slot(1);
    s.walk_controls(1);
    s.update_controls();
    display.present_kind = kept_kind;
    const auto [ox, oy] = display_hooks.origin();
    const ScreenRect& m = screen_manager.current_view == VIEW_MAP_EDITOR ? layout::kEditorMinimap
                                                                         : layout::kPanelMinimap;
    int64_t pixels = 0;
    ScreenRect changed{display.width, display.height, 0, 0};
    const std::span<const uint16_t> now = panel_rows();
    for (int32_t y = 0; y < kPanelRows; ++y)
        for (int32_t x = 0; x < display.width; ++x) {
            const size_t at = size_t(y) * size_t(row) + size_t(x);
            const bool minimap =
                x >= ox + m.x1 && x < ox + m.x2 && top + y >= oy + m.y1 && top + y < oy + m.y2;
            if (minimap || now[at] == c.panel[at]) continue;
            ++pixels;
            changed = {std::min(changed.x1, x), std::min(changed.y1, top + y),
                       std::max(changed.x2, x + 1), std::max(changed.y2, top + y + 1)};
        }
    const bool over_map =
        display.map_writes.rects.size() != rects || display.map_writes.everything != everything;
    const bool marked = map_view.overlay_count != marks;
    ++c.checked;
    if (pixels > 0 || over_map || marked) {
        ++c.amiss;
        std::fprintf(stderr,
                     "fast pass: frame %d, the full pass would have changed %lld pixels of the "
                     "panel (%d,%d)-(%d,%d)%s%s\n",
                     int(c.checked), static_cast<long long>(pixels), changed.x1, changed.y1,
                     changed.x2, changed.y2, over_map ? ", drawn over the map" : "",
                     marked ? ", marked the map's next frame" : "");
    }
    if (--c.left > 0) return;
    std::fprintf(stderr, "fast pass: %d frames checked, %d amiss\n", int(c.checked), int(c.amiss));
    display.quit_request = 1;
}

void draw_frame() {
    const LoopSteps& s = loop_steps;
    ScreenManager& sm = screen_manager;
    s.key_scroller_update();

    // Popup layers take the mouse first, the top layer before the ones beneath it.
    s.drag_panel(1);
    bool took = panel_manager_layer1.busy != 0;
    if (!took) {
        s.drag_panel(2);
        took = panel_manager_layer2.busy != 0;
    }
    if (!took) {
        s.drag_panel(0);
        took = panel_manager.busy != 0;
    }
    if ((!took && sm.view_fading == 0) || video_player.ended[1]) s.handle_view_input();

    s.draw_markers();
    const bool map_view_shown = sm.is_map_view();
    // By the first frame of the map view the game's tables and pictures are in place: the
    // drawing reads them all over, each frame, and misses far fewer address translations once
    // they sit in large pages.
    if (map_view_shown && !large_pages_gathered) {
        large_pages_gathered = true;
        platform::gather_into_large_pages_aside();
    }
    if (map_view_shown) {
        display.map_copy_kind = ((sm.current_kind == 60 || sm.current_kind == 62) &&
                                 sm.current_view != VIEW_GAME_OBJECT_PANEL)
                                    ? 2
                                    : 1;
        game_session.game_running = 1;
        s.draw_map_view();
        s.draw_visible_overlays();
        s.pick_under_mouse();
        s.draw_drag_box();
        s.draw_overlay_icons();
        s.draw_view_marks();
    }
    s.video_update();
    sm.view_fading = 0;

    sm.take_interface_requests();
    const bool full_pass = game_session.game_mode == GAME_MODE_TUTORIAL || sm.redraw_counter != 0 ||
                           view_redraw_request != 0 || !map_view_shown ||
                           sm.panel_needs_full_redraw();
    if (!full_pass && map_view_shown && fast_pass_checked()) check_fast_pass(s);
    if (full_pass) {
        if (map_view_shown) display.present_kind = 2;
        s.draw_video_slot(2);
        s.run_current_view();
        s.draw_video_slot(1);
        s.walk_controls(1);
        s.update_controls();
    } else if (sm.current_view == VIEW_MAP_EDITOR) {
        if (sm.current_kind != 60) {
            minimap.redraw = 1;
            s.update_editor_minimap();
            display.present_kind = 4;
        }
    } else if (sm.current_view == VIEW_GAME && (sm.current_kind == 60 || sm.current_kind == 62)) {
        // The full-height map needs nothing from the interface.
    } else if (video_player.slot_open(0) || video_player.slot_open(1)) {
        s.draw_video_slot(1);
        display.present_kind = 3;
        minimap_alternation = false;
    } else {
        // The minimap is refreshed every second frame only.
        minimap_alternation = !minimap_alternation;
        if (minimap_alternation) {
            minimap.redraw = 1;
            s.update_panel_minimap();
            display.present_kind = 3;
        }
    }

    s.walk_controls(3);
    s.draw_open_panel(0);
    s.draw_open_panel(2);
    s.draw_open_panel(1);
    s.draw_video_slot(0);
    s.copy_panel_areas();
    s.fx_update_frame();
    s.present();
}

}  // namespace

void run_frame() {
    const LoopSteps& s = loop_steps;
    ScreenManager& sm = screen_manager;
    const bool shown = display.suspended == 0 && display.active == 1;

    const int32_t view_before = sm.current_view, kind_before = sm.current_kind;
    s.play_time_reminders();
    s.ally_request_tick();
    frame_stopwatch.start();
    s.keyboard_update();
    s.apply_pending_switch();
    s.music_director();
    s.receive_packets();
    if (shown) {
        s.mouse_update();
        s.choose_mouse_cursor();
    }

    logic_ticks_due = s.ticks_to_run(net_session.local_slot);
    screen_manager.ticks_last_frame = logic_ticks_due;
    s.autosave_tick();
    s.tick_interface_redraw();
    if (logic_ticks_due > 0) {
        tick_batch_start_ms = platform::clock_ms();
        for (logic_tick_index = 0; logic_tick_index < logic_ticks_due; ++logic_tick_index) {
            s.run_due_chores();
            s.run_game_tick();
            s.receive_packets();
            s.video_update();
            s.tick_power_hint_flash();
        }
        ms_per_logic_tick =
            (platform::clock_ms() - tick_batch_start_ms) / uint32_t(logic_ticks_due);
    }
    if (sm.is_map_view()) {
        s.watch_stalls();
        s.resend_face_rows();
    }
    // Between the ticks the world is written by the interface answering the player, in the frame
    // the input came and in the next (the map view is drawn before the interface's pass); a
    // network game's packets may write it at any time. What else writes it counts for itself
    // (MapView::world_writes).
    const bool answering = message_since_frame || mouse.left_down || mouse.right_down ||
                           mouse.middle_down || net_session.in_network_game() ||
                           sm.current_view != view_before || sm.current_kind != kind_before;
    if (logic_ticks_due > 0 || answering) ++map_view.world_writes;
    map_view.world_writes_counted = 1;
    message_since_frame = false;
    if (shown) draw_frame();
    if (answering) ++map_view.world_writes;
    frame_stopwatch.stop();

    const uint32_t now = platform::clock_ms();
    if (game_counts_as_paused()) {
        if (paused_since_ms == 0) paused_since_ms = now;
    } else if (paused_since_ms != 0) {
        game_session.play_start_time += now - paused_since_ms;
        paused_since_ms = 0;
    }
    if (inactive_since_ms != 0) {
        session_start_ms += now - inactive_since_ms;
        inactive_since_ms = 0;
    }
}

bool run_loop_pass() {
    bool keep_going = true;
    if (platform::message_waiting()) {
        platform::Message message;
        message_since_frame = true;
        if (!platform::get_message(message))
            keep_going = false;
        else
            main_window_proc(message);
    } else if ((display.suspended == 0 && display.active == 1) || net_session.in_network_game()) {
        // A network game keeps running while the window is in the background.
        run_frame();
    } else {
        loop_steps.fx_update_frame();
        loop_steps.receive_packets();
        loop_steps.wait_message();
        const uint32_t now = platform::clock_ms();
        if (inactive_since_ms == 0) inactive_since_ms = now;
        if (paused_since_ms == 0) paused_since_ms = now;
    }
    if (keep_going && display.quit_request == 1) {
        platform::post_message({platform::MessageKind::close});
        display.quit_request = 0;
    }
    return keep_going;
}

void startup_empty_world() {
    // The reset makes the moves and regions of this very map, the full 400 tiles a side: made
    // again they would come out the same (a few milliseconds of start-up). Without the reset (a
    // network game taken from the command line) they are made here.
    const bool reset = !net_session.command_line_start;
    if (reset) world_map.reset_world();
    world_map.map_size = 400;
    world_map.set_map_size(400);
    if (!reset) {
        map_search.passability_dirty = 1;
        map_search.refresh_all_tile_moves();
        map_search.relabel_regions(1);
    }
    structure_table.refresh_all_structure_tiles();
    world_map.request_world_refresh();
    minimap_draw_terrain_rows(0, 100);
    minimap_draw_overlay_rows(0, 100);
    map_view.clamp_scroll();
}

namespace {

void draw_loading_screen() {
    const int32_t x = (display.width - sprite_bank.tgx_width(kLoadingPictureSlot)) / 2;
    const int32_t y = (display.height - sprite_bank.tgx_height(kLoadingPictureSlot)) / 2;
    sprite_bank.draw_tgx(kLoadingPictureSlot, x, y);
    const int32_t ox = display.origin_x, oy = display.origin_y;
    const ScreenRect& r = layout::kLoadingBarFrame;
    draw2d.shade_rect(ox + r.x1, oy + r.y1, ox + r.x2, oy + r.y2, 20);
    draw2d.draw_rect(ox + r.x1, oy + r.y1, ox + r.x2, oy + r.y2, colour_black);
    display.present();
}

void shut_down() {
    if (timer_period != kNoPeriod) platform::timer_end_period(timer_period);
    net_session.close();
    save_settings_file();
    save_hall_of_fame();
    sound_system.shutdown();
    platform::destroy_cursors();
    display.shutdown();
    // No outside lobby client exists on this platform (its path is never found), so the return
    // to it that a player may ask for starts nothing.
}

}  // namespace

int WinMain(void* instance, void*, const char* command_line, int) {
    const uint32_t entry_ms = platform::clock_ms();
    begin_startup_steps(command_line, entry_ms);
    std::string path = platform::program_path();
    if (size_t cut = path.find_last_of('/'); cut != std::string::npos) path.resize(cut);
    platform::set_working_folder(path);
    file_manager.read_config_path();
    if (sprite_bank.status != 0)
        return fail_startup("The game could not set aside the memory for its pictures.");

    if (instance_lock().acquire(kMutexName) == platform::InstanceLock::Result::already_held)
        return fail_startup("Vardelmont Ombrevia is already running.");
    // Without its data the game could show nothing, not even why: the check comes before the
    // window opens.
    if (const std::string missing = missing_start_data(); !missing.empty())
        return fail_startup(missing);
    text_resources.load_language();
    screen_manager.directx_level = probe_directdraw7();
    if (platform::TimerCaps caps{}; platform::timer_caps(caps)) {
        timer_period = caps.period_min < 1 ? 1 : caps.period_min;
        if (timer_period > caps.period_max) timer_period = caps.period_max;
        platform::timer_begin_period(timer_period);
    }
    load_settings_file();
    load_hall_of_fame();
    note_startup_step("files and lock");
    display.init_window(instance, "Ombrevia", 101);
    if (!display.window) return fail_startup("The game's window could not be opened.");
    // The castle layouts and the maps are read beside the steps up to the sprite files, which
    // mostly wait on the window server and the sound device.
    AiCastleBuilder::start_summing_layout_files();
    file_manager.start_reading_map_list();
    note_startup_step("window");
    mouse.busy = 1;
    choose_mouse_cursor();
    display.set_video_mode(1, display.screen_mode);
    if (display.quit_request)
        return fail_startup("No screen mode could be set, not even 800x600 in 16-bit colour.");
    note_startup_step("screen mode");
    sound_system.startup();
    note_startup_step("sound");
    bmp_loader.load_faces();
    ai_castle_builder.scan_layout_files();
    mouse.load_cursors(104, 105, 114);
    register_screens();
    view_control_set.init(17, 516);
    view_control_set.activate_for_view(VIEW_LOGOS);
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx(kLoadingPicture);
    load_trail_table();
    reset_interface_origin();
    draw_loading_screen();
    note_startup_step("up to the loading picture");
    sound_system.play_music(8);
    sound_system.music_director();
    sprite_bank.load_gm1_list();
    if (const std::string refused = refused_sprite_files(); !refused.empty())
        return fail_startup(refused);
    note_startup_step("sprite files");
    // The scratch buffer was sized before any picture was loaded; now the pictures are known, it
    // takes the size of the largest button picture.
    size_button_scratch();
    text_resources.init_fonts();
    game_session.current_mission = 1000;
    screen_manager.switch_screen(VIEW_LOGOS, 0);
    net_session.parse_command_line(command_line);
    fx_manager.load_tables(0);
    file_manager.build_map_list(1);
    note_startup_step("effects and map list");
    startup_empty_world();
    note_startup_step("empty world");
    session_start_ms = platform::clock_ms();
    clear_play_time_reminder_flags();
    structure_table.load_cost_table();
    if (int32_t rotation = 0, zoom = 0; parse_map_showcase(command_line, rotation, zoom))
        start_map_showcase(rotation, zoom);
    if (std::string map; parse_play_map(command_line, map)) {
        if (!start_play_map(map))
            return fail_startup("The map " + map + " cannot be played: " +
                                section_file.error_reason(section_file.last_error) + ".");
        if (command_line_has(command_line, "-animals")) place_quick_game_animals();
        if (command_line_has(command_line, "-townsfolk")) place_quick_game_townsfolk();
        if (command_line_has(command_line, "-fair")) place_quick_game_fair();
        for (const char* panel : {"allies", "give", "standings", "chat", "none"})
            if (command_line_has(command_line, (std::string("-diplomacy-") + panel).c_str()))
                place_quick_game_diplomacy(panel);
    }
    start_slide_showcase(command_line);
    if (std::string map;
        parse_scenario_editor_switch(command_line, map) && !open_scenario_editor_on_map(map))
        return fail_startup("The map " + map + " cannot be edited: " +
                            section_file.error_reason(section_file.last_error) + ".");
    if (std::string page;
        parse_help_editor_switch(command_line, page) && !open_help_editor_on_page(page))
        return fail_startup("The help file has no page " + page + ".");
    if (std::string map; parse_edit_map(command_line, map) && !start_edit_map(map))
        return fail_startup("The map " + map + " cannot be edited: " +
                            section_file.error_reason(section_file.last_error) + ".");
    mouse.busy = 0;
    // The video libraries open beside the logo pages; the intro is the first to need them.
    platform::start_loading_video_library();
    note_startup_step("the rest");
    if (command_line_has(command_line, "-timestartup")) install_startup_timing(entry_ms);
    install_test_divergence(command_line);

    if (!display.quit_request) {
        while (run_loop_pass()) {
        }
    }
    shut_down();
    return 0;
}

void register_screens() {
    seed_interface_random(platform::clock_ms());
    register_interface_views();
    register_panel_descriptors();
    register_overlays();
    install_view_lists();
    install_interface_hooks();
    register_front_end_views();
    register_game_views();
    register_map_editor_view();
    register_called_invasion_popups();
    register_diplomacy_panels();
    register_network_game_panels();
    register_load_list();
    register_game_menu_panels();
    register_power_panel();
    register_help_views();
}
