// The game booted as the program boots it, for a skirmish from the set-up view, a network game
// as the host's start chore starts it, the map editor and a campaign mission from its briefing:
// every hook table, service table, handler table and step table the subsystems are reached
// through must be filled by the real start-up, not left empty or at a lower layer's fallback.
// The entries still empty are listed below with the work that fills them; an entry that gets
// filled must leave the list, so that the list only shrinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/lord_messages.h"
#include "app/edit_map.h"
#include "app/win_main.h"
#include "behaviours/behaviour_table.h"
#include "behaviours/lord.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "engine/sound/sound_hooks.h"
#include "engine/video/play_time_reminders.h"
#include "engine/video/video_player.h"
#include "frontend/briefing_view.h"
#include "frontend/game_start.h"
#include "frontend/map_lists.h"
#include "frontend/mission_loading.h"
#include "frontend/setup_rules.h"
#include "frontend/slideshow.h"
#include "net/chore.h"
#include "net/chore_services.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "net/session_chores.h"
#include "net/state_checksums.h"
#include "platform/screen.h"
#include "rules/advisor.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/player_assets.h"
#include "rules/player_update.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "rules/scenario_effects.h"
#include "rules/scenario_events.h"
#include "rules/tutorial.h"
#include "structures/handler_parts.h"
#include "structures/phase_runner.h"
#include "structures/structure_handlers.h"
#include "structures/structure_hooks.h"
#include "tests/frontend/front_end_fixture.h"
#include "tools/datagen/maps.h"
#include "tools/datagen/mission_maps.h"
#include "ui/announcement_queue.h"
#include "ui/confirm_box.h"
#include "ui/interface_services.h"
#include "ui/map_view.h"
#include "ui/order_speech.h"
#include "ui/screen_manager.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// Entries still empty after every start-up, and the work that fills each.
const std::map<std::string, std::string> kStillEmpty = {};

// One entry of a table and whether the start-up filled it.
struct Wire {
    // The table's name, a dot and the member, such as "loop_steps.present"; rows added by hand may
    // use brackets instead. It is the key looked up in kStillEmpty, so a listed entry must be
    // spelled exactly as the walk builds it.
    std::string name;
    // False for a null pointer and, where the caller gives a fallback, also for a pointer that
    // still equals it.
    bool wired;
};

// Collects the entries of each table. A table of function pointers is checked whole: the
// entries listed must add up to the table's size, so that a member added later is listed too.
class Walk {
public:
    // F is deduced from the pointer, so one method serves hooks of different signatures. Without a
    // fallback the default null makes both halves of the test ask the same thing, and any non-null
    // hook passes.
    template <typename F>
    void entry(const std::string& name, F* f, F* fallback = nullptr) {
        wires_.push_back({table_ + "." + name, f != nullptr && f != fallback});
        // Counts the size of the pointer, not of what it points to, and does so whether or not the
        // hook is filled: the sum measures which members are listed, while the wires tell which
        // are filled.
        listed_bytes_ += sizeof f;
    }
    // Starts a table; `other_bytes` are its members that are no function pointers.
    void begin(const std::string& table, size_t other_bytes = 0) {
        // The prefix stays in force until the next begin, so each table's entries must follow its
        // own begin. The byte count starts afresh here, or the previous table's members would be
        // added to this one's.
        table_ = table;
        listed_bytes_ = other_bytes;
    }
    // Table appears in no argument, so the caller must name it, as in end<LoopSteps>(). With
    // 8-byte pointers, a table of three hooks gives 24 on both sides; a fourth member left out of
    // the walk makes sizeof 32 against a sum of 24, and the expectation fails.
    template <typename Table>
    void end() {
        // An EXPECT rather than an ASSERT, so that the remaining tables are still walked after a
        // mismatch.
        EXPECT_EQ(listed_bytes_, sizeof(Table))
            << table_ << " has members that the wiring walk does not list";
    }
    // An entry of a handler table.
    void row(const std::string& name, bool wired) { wires_.push_back({name, wired}); }
    // Hands out a reference into this object, valid only while the Walk lives; walk_everything
    // returns by value and so copies the list before its local Walk goes.
    const std::vector<Wire>& wires() const { return wires_; }

private:
    std::string table_;
    // Bytes accounted for in the current table: the caller's other_bytes plus one pointer for each
    // entry call. Calls to row add nothing.
    size_t listed_bytes_ = 0;
    std::vector<Wire> wires_;
};

// Both macros expect a Walk named w where they are used. The member is turned into text by the
// preprocessor, so the reported name follows the code when a member is renamed.
#define ENTRY(table, member) w.entry(#member, table.member)
// Takes the fallback as a whole table of the same type and compares the same member in both. It
// suits tables whose defaults are working functions: there a null check alone would pass even if
// the start-up installed nothing.
#define ENTRY_NOT(table, member, fallback) w.entry(#member, table.member, fallback.member)

// No fallback is given for these services, so being non-null is the whole test. The order of the
// entries does not matter to the size check, but each member must be listed once: a member listed
// twice could hide another that is left out.
void walk_chore_services(Walk& w) {
    const ChoreServices& s = chore_services;
    w.begin("chore_services");
    ENTRY(s, clear_shared_selection), ENTRY(s, share_selection_as_tribe);
    ENTRY(s, add_chimp_to_shared_selection), ENTRY(s, share_tribe_selection);
    ENTRY(s, apply_tribe_move_order), ENTRY(s, order_tribe_args), ENTRY(s, create_chimp);
    ENTRY(s, set_tribe_stance), ENTRY(s, set_tribe_waypoint), ENTRY(s, spawn_animal_pack);
    ENTRY(s, brush_erase), ENTRY(s, brush_reset_terrain), ENTRY(s, brush_height);
    ENTRY(s, brush_terrain_kind), ENTRY(s, brush_smooth), ENTRY(s, brush_set_height);
    ENTRY(s, brush_plateau), ENTRY(s, place_wall_line), ENTRY(s, place_map_item);
    ENTRY(s, brush_plant_veg), ENTRY(s, editor_flood_height), ENTRY(s, mark_changed_area);
    ENTRY(s, place_structure), ENTRY(s, remove_pitch_ditch), ENTRY(s, clear_tile);
    ENTRY(s, find_moat_site), ENTRY(s, fill_moat_site), ENTRY(s, spawn_fly);
    ENTRY(s, tile_flies_near_mode1), ENTRY(s, find_adjacent_structure);
    ENTRY(s, refund_structure_cost), ENTRY(s, mark_structure_removed);
    ENTRY(s, pay_structure_cost), ENTRY(s, take_build_kind_gold), ENTRY(s, record_fly);
    ENTRY(s, record_chimp), ENTRY(s, undo_wall_cells), ENTRY(s, undo_pitch_ditch);
    ENTRY(s, can_afford), ENTRY(s, use_power), ENTRY(s, launch_scratch_invasion);
    ENTRY(s, carry_out_called_event), ENTRY(s, set_player_tax_level);
    ENTRY(s, set_player_ration_level), ENTRY(s, recruit_troop), ENTRY(s, set_structure_product);
    ENTRY(s, set_structure_raise_state), ENTRY(s, market_trade);
    ENTRY(s, toggle_structure_type_flag), ENTRY(s, set_structure_gate_state);
    ENTRY(s, repair_structure), ENTRY(s, release_dog_cage), ENTRY(s, resupply_siege_engine);
    ENTRY(s, resupply_tribe_siege_engines), ENTRY(s, request_minimap_refresh);
    ENTRY(s, play_fx_at), ENTRY(s, play_speech_file);
    w.end<ChoreServices>();
}

// Covers the hooks the scenario calls directly; its event effects sit in a table of their own and
// are walked by walk_scenario_effects.
void walk_scenario_hooks(Walk& w) {
    const ScenarioHooks& h = scenario_hooks;
    w.begin("scenario_hooks");
    ENTRY(h, announce), ENTRY(h, announcement_busy), ENTRY(h, drop_announcements);
    ENTRY(h, leave_for_end_view), ENTRY(h, victory_flow_open), ENTRY(h, set_overlay);
    ENTRY(h, restore_game_panel), ENTRY(h, clear_selection), ENTRY(h, minimap_ping);
    ENTRY(h, play_fx);
    w.end<ScenarioHooks>();
}

// The event kinds the scenario's processor hands to the effect table (the others it carries out
// itself): each needs its effect.
void walk_scenario_effects(Walk& w) {
    constexpr std::array<std::pair<int32_t, const char*>, 18> kOwed = {{
        {SCN_EVENT_LOSE, "lose (the lords hold back their attacks)"},
        {SCN_EVENT_FLAG_WOLF_PACKS, "flag wolf packs"},
        {SCN_EVENT_RELEASE_WOLF_PACKS, "release wolf packs"},
        {SCN_EVENT_FAIR, "fair"},
        {SCN_EVENT_TAKEOVER, "takeover"},
        {SCN_EVENT_PLAGUE, "plague"},
        {SCN_EVENT_WHEAT_DIES, "wheat dies"},
        {SCN_EVENT_HOPS_DIE, "hops die"},
        {SCN_EVENT_APPLES_DIE, "apples die"},
        {SCN_EVENT_TREES_DIE, "trees die"},
        {SCN_EVENT_RABBITS, "rabbits"},
        {SCN_EVENT_WOLVES, "wolves"},
        {SCN_EVENT_BANDITS, "bandits"},
        {SCN_EVENT_MAD_COWS, "mad cows"},
        {SCN_EVENT_ARCHERS, "archers"},
        {SCN_EVENT_SCRIPTED_ARCHERS, "scripted archers"},
        {SCN_EVENT_BREAD_STOLEN, "bread stolen"},
        {SCN_EVENT_FIRE, "fire"},
    }};
    // Only the kinds in kOwed are looked up, not the whole effect table, so a new kind handed to
    // that table must be added to the list by hand. The name carries both number and label to make
    // a failure readable.
    for (const auto& [kind, name] : kOwed)
        w.row("scenario_effect_table[" + std::to_string(kind) + " " + name + "]",
              scenario_effect_table[size_t(kind)] != nullptr);
}

void walk_interface_hooks(Walk& w) {
    // A fresh copy of the defaults to compare against. The live structure_hooks may hold these
    // very functions when nobody has installed others, and they count as not wired.
    const StructureHooks structure_fallback = default_structure_hooks();
    w.begin("structure_hooks");
    ENTRY_NOT(structure_hooks, return_to_game_view, structure_fallback);
    ENTRY_NOT(structure_hooks, add_tile_overlay, structure_fallback);
    ENTRY_NOT(structure_hooks, picked_tile, structure_fallback);
    ENTRY_NOT(structure_hooks, select_unit_after, structure_fallback);
    w.end<StructureHooks>();
    w.begin("game_tick_hooks");
    // Both members are only checked against null here. For placement_mode that is not enough,
    // since its fallback is a real function too, which is why a row after the end looks at what it
    // returns.
    ENTRY(game_tick_hooks, placement_mode), ENTRY(game_tick_hooks, expire_minimap_pings);
    w.end<GameTickHooks>();
    // The fallback answers with a word of its own instead of the interface's placement mode.
    w.row("game_tick_hooks.placement_mode (the interface's word)",
          &game_tick_hooks.placement_mode() == &placement_mode);
    w.begin("lord_speech_hooks");
    ENTRY(lord_speech_hooks, queue_lord_message);
    w.end<LordSpeechHooks>();
    w.begin("lord_death_hooks");
    ENTRY(lord_death_hooks, local_lord_fell);
    w.end<LordDeathHooks>();
    w.begin("tutorial_hooks");
    ENTRY(tutorial_hooks, open_panel), ENTRY(tutorial_hooks, show_panel);
    ENTRY(tutorial_hooks, placement_mode), ENTRY(tutorial_hooks, quit_to_menu);
    w.end<TutorialHooks>();
    w.begin("advisor_lord_lines");
    ENTRY(advisor_lord_lines, victory), ENTRY(advisor_lord_lines, team_winning);
    ENTRY(advisor_lord_lines, team_losing);
    w.end<AdvisorLordLines>();
    w.begin("announcement_hooks");
    ENTRY(announcement_hooks, show), ENTRY(announcement_hooks, close);
    w.end<AnnouncementHooks>();
    w.begin("confirm_box_hooks");
    ENTRY(confirm_box_hooks, return_to_menus), ENTRY(confirm_box_hooks, restart_game);
    ENTRY(confirm_box_hooks, end_editor_play);
    w.end<ConfirmBoxHooks>();
    w.begin("order_speech");
    ENTRY(order_speech, ack), ENTRY(order_speech, chimp_speech), ENTRY(order_speech, fx_at);
    ENTRY(order_speech, speech_line), ENTRY(order_speech, speech_file);
    ENTRY(order_speech, speech_playing);
    w.end<OrderSpeech>();
}

// Two tables for the network: what the session asks of the interface, and what a network game asks
// of the program.
void walk_session_hooks(Walk& w) {
    const SessionInterfaceHooks& s = session_interface_hooks;
    w.begin("session_interface_hooks");
    ENTRY(s, became_host_in_setup), ENTRY(s, show_stall_overlay), ENTRY(s, set_resync_overlay);
    ENTRY(s, show_network_entry), ENTRY(s, assign_setup_slot), ENTRY(s, release_setup_slot);
    ENTRY(s, start_game_from_map), ENTRY(s, pump_window_events), ENTRY(s, join_timed_out);
    ENTRY(s, return_to_setup), ENTRY(s, begin_network_setup), ENTRY(s, teams_panel_open);
    ENTRY(s, show_host_teams_panel);
    w.end<SessionInterfaceHooks>();
    const NetworkGameHooks& n = network_game_hooks;
    // game_sections is no function pointer, so its size is entered at the start; otherwise the sum
    // would fall short of sizeof(NetworkGameHooks) by that much.
    w.begin("network_game_hooks", sizeof n.game_sections);
    // A null test does not fit this member, so it counts as wired once it has at least one
    // element.
    w.row("network_game_hooks.game_sections", !n.game_sections.empty());
    ENTRY(n, open_panel), ENTRY(n, close_panel), ENTRY(n, leave_game), ENTRY(n, show_victory);
    ENTRY(n, show_end_overlay), ENTRY(n, play_speech), ENTRY(n, picture_for_save);
    ENTRY(n, load_game), ENTRY(n, hill_game);
    w.end<NetworkGameHooks>();
}

// The three tables through which the engine's files, display and input reach the game. None is
// compared with a fallback, so a default function left in one of them would pass as filled.
void walk_engine_hooks(Walk& w) {
    const SectionFileHooks& f = section_file_hooks;
    w.begin("section_file_hooks");
    ENTRY(f, before_write), ENTRY(f, reset_before_load), ENTRY(f, apply_loaded_header);
    ENTRY(f, after_load), ENTRY(f, clear_preview), ENTRY(f, apply_preview);
    ENTRY(f, section_written);
    w.end<SectionFileHooks>();
    w.begin("display_hooks");
    ENTRY(display_hooks, view_origin), ENTRY(display_hooks, map_scroll);
    ENTRY(display_hooks, request_redraw);
    w.end<DisplayHooks>();
    const InputHooks& i = input_hooks;
    w.begin("input_hooks");
    ENTRY(i, view_rotation), ENTRY(i, map_scroll_origin), ENTRY(i, map_zoomed_out);
    ENTRY(i, mouse_over_map_view), ENTRY(i, popup_open), ENTRY(i, gesture_view);
    ENTRY(i, full_height_lock);
    w.end<InputHooks>();
}

void walk_sound_hooks(Walk& w) {
    const SoundHooks& s = sound_hooks;
    // Taken once for the table: siege_alerts and the function hooks are all measured against this
    // one copy.
    const SoundHooks fallback = default_sound_hooks();
    // siege_alerts is a data pointer.
    w.begin("sound_hooks", sizeof s.siege_alerts);
    // Being data, this pointer goes through row and not through entry; its bytes were already
    // given to begin, and counting them twice would break the size check.
    w.row("sound_hooks.siege_alerts", s.siege_alerts != fallback.siege_alerts);
    ENTRY_NOT(s, in_map_view, fallback), ENTRY_NOT(s, in_briefing_continuing, fallback);
    ENTRY_NOT(s, in_mission_picture_views, fallback), ENTRY_NOT(s, in_credits_view, fallback);
    ENTRY_NOT(s, credits_ending, fallback), ENTRY_NOT(s, game_mode, fallback);
    ENTRY_NOT(s, current_mission, fallback), ENTRY_NOT(s, campaign_chapter, fallback);
    ENTRY_NOT(s, game_paused, fallback), ENTRY_NOT(s, view_centre, fallback);
    ENTRY_NOT(s, view_rotation, fallback), ENTRY_NOT(s, net_mode, fallback);
    ENTRY_NOT(s, logic_turn, fallback), ENTRY_NOT(s, local_enemies, fallback);
    ENTRY_NOT(s, local_population, fallback), ENTRY_NOT(s, local_game_result, fallback);
    ENTRY_NOT(s, local_has_campground_and_lord, fallback);
    ENTRY_NOT(s, scenario_type, fallback), ENTRY_NOT(s, count_troop_points, fallback);
    ENTRY_NOT(s, troop_points, fallback), ENTRY_NOT(s, wind_flags, fallback);
    ENTRY_NOT(s, advisor_frame_check, fallback);
    w.end<SoundHooks>();
}

// The two tables with defaults are compared member by member with them, apart from the members
// listed with plain ENTRY, which need only be non-null. The slideshow's table has no fallback here
// at all.
void walk_video_services(Walk& w) {
    const PlayTimeServices& p = play_time_services;
    const PlayTimeServices play_fallback = default_play_time_services();
    w.begin("play_time_services");
    ENTRY_NOT(p, is_map_view, play_fallback), ENTRY_NOT(p, net_mode, play_fallback);
    ENTRY_NOT(p, local_slot, play_fallback), ENTRY_NOT(p, inactive_since_ms, play_fallback);
    ENTRY_NOT(p, session_start_ms, play_fallback), ENTRY_NOT(p, is_lord_playing, play_fallback);
    ENTRY_NOT(p, leading_ai_lord, play_fallback), ENTRY_NOT(p, lord_say_extra, play_fallback);
    // The local clock is the platform's own in the game as in the fallback.
    ENTRY(p, local_time);
    w.end<PlayTimeServices>();
    const VideoPlayerServices& v = video_player_services;
    const VideoPlayerServices video_fallback = default_video_player_services();
    w.begin("video_player_services");
    // These three are held only to being non-null, unlike the two redraw members below, which must
    // differ from the defaults.
    ENTRY(v, sound_on), ENTRY(v, channel_playing), ENTRY(v, volume_of);
    ENTRY_NOT(v, redraw_interface, video_fallback);
    ENTRY_NOT(v, reset_interface_origin, video_fallback);
    w.end<VideoPlayerServices>();
    const SlideshowServices& s = slideshow_services;
    w.begin("slideshow_services");
    ENTRY(s, play_sound), ENTRY(s, stop_channel), ENTRY(s, channel_playing);
    ENTRY(s, stop_speech), ENTRY(s, play_speech), ENTRY(s, open_video), ENTRY(s, close_video);
    ENTRY(s, video_open), ENTRY(s, play_music), ENTRY(s, fade_out_music);
    ENTRY(s, current_music);
    w.end<SlideshowServices>();
}

// Checks that each step of the main loop is present, not the order the loop runs them in. A step
// added to LoopSteps makes the size check fail until it is listed here.
void walk_loop_steps(Walk& w) {
    const LoopSteps& s = loop_steps;
    w.begin("loop_steps");
    ENTRY(s, play_time_reminders), ENTRY(s, ally_request_tick), ENTRY(s, keyboard_update);
    ENTRY(s, apply_pending_switch), ENTRY(s, music_director), ENTRY(s, receive_packets);
    ENTRY(s, mouse_update), ENTRY(s, choose_mouse_cursor), ENTRY(s, ticks_to_run);
    ENTRY(s, autosave_tick), ENTRY(s, tick_interface_redraw), ENTRY(s, run_due_chores);
    ENTRY(s, run_game_tick), ENTRY(s, video_update), ENTRY(s, tick_power_hint_flash);
    ENTRY(s, watch_stalls), ENTRY(s, key_scroller_update), ENTRY(s, drag_panel);
    ENTRY(s, handle_view_input), ENTRY(s, draw_markers), ENTRY(s, draw_map_view);
    ENTRY(s, draw_visible_overlays), ENTRY(s, pick_under_mouse), ENTRY(s, draw_drag_box);
    ENTRY(s, draw_overlay_icons), ENTRY(s, draw_video_slot), ENTRY(s, run_current_view);
    ENTRY(s, walk_controls), ENTRY(s, update_controls), ENTRY(s, update_editor_minimap);
    ENTRY(s, update_panel_minimap), ENTRY(s, draw_open_panel), ENTRY(s, copy_panel_areas);
    ENTRY(s, fx_update_frame), ENTRY(s, present), ENTRY(s, wait_message);
    ENTRY(s, resend_face_rows), ENTRY(s, draw_view_marks);
    w.end<LoopSteps>();
}

// The hooks for handing over, swapping and removing a player's belongings. Not every kind has a
// hook for each of the three, so the groups below are uneven on purpose; the size check, not
// symmetry, tells whether the list is complete.
void walk_asset_owners(Walk& w) {
    const PlayerAssetOwners& o = player_asset_owners;
    w.begin("player_asset_owners");
    ENTRY(o, transfer_chimps), ENTRY(o, transfer_structures), ENTRY(o, move_tribes);
    ENTRY(o, transfer_walls), ENTRY(o, transfer_moat_sites), ENTRY(o, transfer_flies);
    ENTRY(o, swap_chimps), ENTRY(o, swap_structures), ENTRY(o, swap_tribes);
    ENTRY(o, swap_walls), ENTRY(o, swap_moat_sites), ENTRY(o, swap_pitch_ditches);
    ENTRY(o, swap_flies), ENTRY(o, kill_chimps), ENTRY(o, remove_structures);
    ENTRY(o, remove_walls), ENTRY(o, remove_flies), ENTRY(o, measure_home_area_player1);
    w.end<PlayerAssetOwners>();
}

// The hooks that are single pointers, set by the interface or the program.
void walk_single_hooks(Walk& w) {
    // These pointers belong to no struct, so no size check can notice one that is left out: a new
    // single hook has to be added here by hand.
    w.row("show_placement_tip", show_placement_tip != nullptr);
    w.row("speak_tunneler_acknowledgement", speak_tunneler_acknowledgement != nullptr);
    w.row("interface_holds_world", interface_holds_world != nullptr);
    w.row("apply_map_setup_hook", apply_map_setup_hook != nullptr);
    w.row("arrange_idle_peasants", arrange_idle_peasants != nullptr);
    w.row("notify_player_shortage", notify_player_shortage != nullptr);
    w.row("selected_chimp_lost", selected_chimp_lost != nullptr);
    w.row("local_gold_paid", local_gold_paid != nullptr);
    w.row("tribe_stance_changed", tribe_stance_changed != nullptr);
    w.row("selection_tribe_changed", selection_tribe_changed != nullptr);
    w.row("clear_local_selection", clear_local_selection != nullptr);
    w.row("deselect_local_chimp", deselect_local_chimp != nullptr);
    w.row("load_setup_map", load_setup_map != nullptr);
    w.row("structure_sound_sink", structure_sound_sink != nullptr);
}

// The handler tables by type: chores, structures, behaviours, tick steps, player jobs and
// checksum categories.
void walk_handler_tables(Walk& w) {
    // Walks by type number. The two do-nothing handlers are skipped by their address, so a type
    // given one of them on purpose is not reported, while a null entry matches neither and is
    // recorded as empty.
    for (int32_t t = 0; t < CHORE_TYPE_COUNT; ++t) {
        const ChoreHandler h = chore_handler_table[size_t(t)];
        const std::string name = chore_type_info[size_t(t)].name;
        // The heartbeat and the unused numbers carry nothing by design.
        if (h == chore_nothing || h == chore_size_zero) continue;
        w.row("chore_handler_table[" + name + "]", h != nullptr);
    }
    // Every structure type needs a tick routine of its own slot, with no exceptions. The type's
    // number stands in the name, as the table is read by index.
    for (int32_t t = 0; t < kStructureTypeCount; ++t)
        w.row(std::string("structure_tick_table[") + std::to_string(t) + "]",
              structure_tick_table[size_t(t)].run != nullptr);
    // The unused types, and the crow and the seagull (birds are flies), keep the least routine.
    const ChimpBehaviour least = chimp_behaviour_table[CHIMP_NULL];
    // An entry counts as filled when it differs from the routine stored for CHIMP_NULL, read from
    // the same live table. A real type left with that least routine is therefore reported,
    // although its pointer is not null.
    for (int32_t t = CHIMP_PEASANT; t < kBehaviourCount; ++t) {
        if (t == CHIMP_UNUSED_38 || t == CHIMP_UNUSED_78 || t == CHIMP_UNUSED_79 ||
            t == CHIMP_CROW || t == CHIMP_SEAGULL)
            continue;
        w.row("chimp_behaviour_table[" + std::to_string(t) + "]",
              chimp_behaviour_table[size_t(t)] != least);
    }
    // The steps and jobs carry their own names, which become part of the key; renaming a step also
    // changes how it would have to be spelled in kStillEmpty.
    w.row(std::string("game_tick_steps.") + game_tick_steps.player_update.name,
          game_tick_steps.player_update.run != nullptr);
    for (const TickStep& s : game_tick_steps.refreshers)
        w.row(std::string("game_tick_steps.") + s.name, s.run != nullptr);
    for (const TickStep& s : game_tick_steps.simulation)
        w.row(std::string("game_tick_steps.") + s.name, s.run != nullptr);
    const PlayerUpdateJobs& j = player_update_jobs;
    // A job counts by its run pointer alone; when it is due plays no part here.
    for (const PlayerJob& job : j.staggered)
        w.row(std::string("player_update_jobs.") + job.name, job.run != nullptr);
    // These five jobs are separate members, not an array, so a list of their addresses lets one
    // loop serve them. Another single job must be added to this list, as no size check covers
    // PlayerUpdateJobs.
    for (const PlayerJob* job : {&j.check_splinter, &j.advisor_analyse, &j.compute_state_checksums,
                                 &j.update_popularity, &j.update_peasant_flow})
        w.row(std::string("player_update_jobs.") + job->name, job->run != nullptr);
    for (const PlayerJob& job : j.step_figures)
        w.row(std::string("player_update_jobs.") + job.name, job.run != nullptr);
    // Only the object_checksum of each category is looked at; its other members are not checked.
    for (const SplinterCategory& c : splinter_categories)
        w.row(std::string("splinter_categories[") + c.name + "]", c.object_checksum != nullptr);
}

// Builds a new Walk on each call and reads the live global tables, so every start-up gets its own
// picture. The result is a copy and does not change when a later start-up fills more entries.
std::vector<Wire> walk_everything() {
    Walk w;
    walk_chore_services(w);
    walk_scenario_hooks(w);
    walk_scenario_effects(w);
    walk_interface_hooks(w);
    walk_session_hooks(w);
    walk_engine_hooks(w);
    walk_sound_hooks(w);
    walk_video_services(w);
    walk_loop_steps(w);
    walk_asset_owners(w);
    walk_single_hooks(w);
    walk_handler_tables(w);
    return w.wires();
}

// Adds the program's boot to the front-end fixture. SetUp boots once for each test, and a test
// that goes through several start-ups calls boot again before each further one.
class StartupWiringTest : public FrontEndGameTest {
protected:
    void SetUp() override {
        FrontEndGameTest::SetUp();
        boot();
    }
    // As the program's start-up: the global objects, the window's screen mode, the views and
    // their hooks, the building prices.
    void boot() {
        // The state is reset first, because the steps after it fill what a reset could wipe.
        reset_game_state();
        // Offers one screen size, and it must come before set_video_mode, which asks for exactly
        // that 1024 by 768.
        platform::null_screen_offer({{1024, 768}});
        display.set_video_mode(1, SCREEN_MODE_1024X768);
        register_screens();
        structure_table.load_cost_table();
    }
    // Takes back the offered screen size before the base class cleans up, so that the next test
    // does not start with this one's offer.
    void TearDown() override {
        platform::null_screen_offer({});
        FrontEndGameTest::TearDown();
    }

    // The set-up of two players on Riverlands as the set-up view leaves it: the local player
    // in slot 1 and, in a skirmish, a computer lord in slot 2.
    void prepare_setup(int32_t net_mode) {
        // The map has to be on disk before the map list is rebuilt further down, or the name could
        // not be accepted from it.
        write_generated("Riverlands", "Riverlands");
        NetSession& n = net_session;
        // The session is reset before the host flag and the mode are written, so that the reset
        // cannot undo them.
        n.reset_session_state();
        n.is_host = 1;
        n.net_mode = net_mode;
        reset_game_setup();
        claim_local_slot();
        // Slot 2 is filled differently in the two modes. In a network game it gets a player id one
        // above the local one, so the two cannot be equal; in a skirmish it gets an entry in
        // computer_slots and no player id.
        if (net_mode == NET_MODE_NETWORK)
            n.slot_player_ids[2] = n.local_player_id + 1;
        else
            n.computer_slots[2] = 4;
        // Marks every slot ready, the empty ones too, so no start can be held up waiting for one.
        n.slot_ready.fill(1);
        // The count depends on slots 1 and 2 being taken already, so this comes after both are
        // filled, and the name is accepted only after the list is rebuilt.
        rebuild_setup_map_list(count_occupied_slots());
        // A failed ASSERT leaves only this helper, not the test that called it; the test's own
        // ASSERT after the start is what checks that a game began.
        ASSERT_TRUE(accept_setup_map_name("Riverlands"));
        // The first two of the eight marks become 0 and the other six stay -1. Both calls below
        // share this one array.
        std::array<int32_t, 8> marks;
        marks.fill(-1);
        marks[0] = marks[1] = 0;
        assign_setup_slot(1, marks);
        assign_setup_slot(2, marks);
    }

    // Every entry left empty in this start-up, checked against the list.
    void collect(const char* start, std::set<std::string>& empty_here) {
        // Adds to the caller's set instead of replacing it, so that after several start-ups it
        // holds each name that was empty in at least one of them. The failures are EXPECTs, so one
        // run reports every empty entry at once.
        for (const Wire& wire : walk_everything()) {
            if (wire.wired) continue;
            empty_here.insert(wire.name);
            // With kStillEmpty empty, count gives 0 for any name, and a single unfilled entry
            // fails the test.
            EXPECT_TRUE(kStillEmpty.count(wire.name))
                << start << ": " << wire.name
                << " is empty: install it at start-up, or list it with the work that fills it";
        }
    }
};

TEST_F(StartupWiringTest, EveryHookIsFilledBySkirmishNetworkEditorAndCampaignStartUps) {
    // Shared by the four start-ups. An entry filled in three of them but empty in the fourth still
    // stands here, and so may stay on the list.
    std::set<std::string> empty_somewhere;

    prepare_setup(NET_MODE_SKIRMISH_SETUP);
    start_setup_game();  // the set-up view's Start button
    // An ASSERT, because walking the tables after a start that failed would report on the wrong
    // state. The notice shown to the player is printed as the reason.
    ASSERT_EQ(game_session.game_mode, GAME_MODE_SETUP_GAME) << front_end_notice;
    collect("skirmish", empty_somewhere);

    // Resets the state left by the skirmish, so the network start does not build on its session or
    // map.
    boot();
    prepare_setup(NET_MODE_NETWORK);
    // What the host's start chore does on every machine once it arrives.
    ASSERT_NE(session_interface_hooks.start_game_from_map, nullptr);
    // Called through the hook and not by the function's name, so the installed pointer itself is
    // put to use; the ASSERT before it keeps a null from being called.
    session_interface_hooks.start_game_from_map();
    ASSERT_EQ(game_session.game_mode, GAME_MODE_SETUP_GAME) << front_end_notice;
    collect("network game", empty_somewhere);

    boot();
    // The editor's switch reads the map from the program's own maps folder.
    write_generated("Riverlands", "Riverlands");
    // write_section_file takes no path: it writes to the one set in file_manager, so set_path must
    // come directly before it.
    ASSERT_TRUE(file_manager.set_path(FILE_TYPE_NONE, "mapsZenlith/Riverlands.map"));
    ASSERT_EQ(datagen::write_section_file(), SectionError::none);
    ASSERT_TRUE(start_edit_map("Riverlands"));
    collect("map editor", empty_somewhere);

    boot();
    // The mission's map is written into the test's folder before the start needs it.
    ASSERT_TRUE(datagen::write_mission_maps(folder_.path(), 1));
    // start_campaign_mission takes no arguments, so the mode and the mission must be in
    // game_session before the call.
    game_session.game_mode = GAME_MODE_COMBAT_CAMPAIGN;
    game_session.current_mission = 1;
    ASSERT_TRUE(start_campaign_mission()) << front_end_notice;
    collect("campaign mission", empty_somewhere);

    // The reverse check: a listed entry that no start-up left empty must go. While the list has no
    // entries this loop does nothing, and collect does all the checking.
    for (const auto& [name, work] : kStillEmpty)
        EXPECT_TRUE(empty_somewhere.count(name))
            << name << " is filled now (" << work << "): take it off the list";
}

// The hooks the start-up installs for the sound director and the drag box answer from the
// game's own words, not from their neutral defaults.
TEST_F(StartupWiringTest, TheInstalledHooksAnswerFromTheGame) {
    // A running skirmish comes first, since the hooks under test are the ones the real start-up
    // installed; the words they read are then changed by hand.
    prepare_setup(NET_MODE_SKIRMISH_SETUP);
    start_setup_game();
    ASSERT_EQ(game_session.game_mode, GAME_MODE_SETUP_GAME) << front_end_notice;

    struct ViewCase {
        int32_t view, continues;
        bool briefing_continuing, mission_pictures, credits;
    };
    // The briefing stands here twice, with the flag at 1 and at 0, and only briefing_continuing
    // changes between the rows. The game view has the flag at 1 and still expects false, so the
    // hook must look at the view as well as the flag.
    constexpr std::array<ViewCase, 6> kViews = {{
        {VIEW_GAME, 1, false, false, false},
        {VIEW_BRIEFING, 1, true, true, false},
        {VIEW_BRIEFING, 0, false, true, false},
        {VIEW_MISSION_PICTURE, 0, false, true, false},
        {VIEW_MISSION_MAP, 0, false, true, false},
        {VIEW_CREDITS, 0, false, false, true},
    }};
    for (const ViewCase& c : kViews) {
        SCOPED_TRACE(c.view);
        // Writes the view's number directly instead of switching views, so no view's opening code
        // runs and only the hooks' reading is tested.
        screen_manager.current_view = c.view;
        game_session.campaign_continues = c.continues;
        EXPECT_EQ(sound_hooks.in_briefing_continuing(), c.briefing_continuing);
        EXPECT_EQ(sound_hooks.in_mission_picture_views(), c.mission_pictures);
        EXPECT_EQ(sound_hooks.in_credits_view(), c.credits);
    }

    // The first wind flag as stored (gust_2) chooses the gust row.
    VegWind& wind = veg_table.wind;
    // Each row is gust_2, gust_1 and the expected flags: gust_2 adds 1 and gust_1 adds 2, so 1 and
    // 0 give 1, 0 and 1 give 2, and both give 3. The two middle rows would fail if the flags were
    // exchanged.
    constexpr std::array<std::array<int32_t, 3>, 4> kGusts = {
        {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 3}}};
    for (const auto& [gust_2, gust_1, flags] : kGusts) {
        wind.gust_2 = gust_2;
        wind.gust_1 = gust_1;
        EXPECT_EQ(sound_hooks.wind_flags(), flags) << gust_2 << gust_1;
    }

    game_session.chapter = 3;
    EXPECT_EQ(sound_hooks.campaign_chapter(), 3);
    // Two different numbers, so that a hook that mixes up x and y is caught.
    map_view.centre_tile_x = 57;
    map_view.centre_tile_y = 91;
    // Start at 0, which is neither expected value: a hook that leaves its outputs alone fails.
    int32_t x = 0, y = 0;
    sound_hooks.view_centre(&x, &y);
    EXPECT_EQ(x, 57);
    EXPECT_EQ(y, 91);
    // Tried both ways, because a default with a constant answer would pass one of the two.
    map_view.zoom = 1;
    EXPECT_TRUE(input_hooks.map_zoomed_out());
    map_view.zoom = 0;
    EXPECT_FALSE(input_hooks.map_zoomed_out());
}

}  // namespace
