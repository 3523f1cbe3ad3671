/*
 * Decides which view and panel page are shown and changes them in two steps. switch_screen records
 * the wanted view, page and delay and changes the music at once; a later apply_pending_switch
 * waits out the delay, runs the old view's leave callback and makes the request current. The page
 * comes from requested_kind_for, which may also correct the stored game page. Won and retried
 * missions and the panel toggle adjust the session or the stored pages first and then go through
 * switch_screen. A switch_delay of -1 means that no switch is waiting.
 */
#include "ui/screen_manager.h"

#include <algorithm>
#include <cstdint>

#include "chimps/chimp_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/sound/sound_system.h"
#include "engine/video/video_player.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/tutorial.h"
#include "ui/help_tip.h"
#include "ui/interface_services.h"
#include "ui/overlays.h"
#include "ui/popup_panels.h"
#include "ui/view.h"

ScreenManager screen_manager;
// The same object seen through its base and read-only: holders of this reference can ask about the
// view but cannot switch it.
const LocalView& local_view = screen_manager;

namespace {

constexpr int32_t kPageSlideMs = 300;
// Half the slide's length, so the page is exchanged midway through the slide.
constexpr int32_t kPageChangeDelayMs = 150;
constexpr int32_t kVictoryOverlay = 17;
constexpr int32_t kTutorialGameViewNote = 11;
constexpr int32_t kNetModeSkirmishSetup = 99;
// Compared with the mission number after a win has raised it, so the win of mission 5 still counts
// for the first chapter, as 6.
constexpr std::array<int32_t, 4> kChapterLastMission = {6, 11, 16, 21};
constexpr int32_t kFirstEconomicMission = 33, kLastEconomicMission = 37;

bool is_campaign_mission(int32_t mission) {
    return mission >= 1 && mission <= 20;
}

bool is_build_page(int32_t kind) {
    return kind >= 10 && kind <= 49;
}
bool is_hidden_state(int32_t kind) {
    return kind == GAME_PANEL_HIDDEN || kind == GAME_PANEL_TROOPS_HIDDEN;
}

bool in(int32_t v, std::initializer_list<int32_t> set) {
    for (int32_t s : set)
        if (v == s) return true;
    return false;
}

// Unlike is_hidden_state this includes the visible troop panel. These are the states a player who
// cannot build may keep.
bool is_panel_state(int32_t kind) {
    return kind == GAME_PANEL_HIDDEN || kind == GAME_PANEL_TROOPS ||
           kind == GAME_PANEL_TROOPS_HIDDEN;
}

// Games in which the local player builds nothing: the second slot of a map or the tutorial, the
// first slot fighting with troops but no keep, a map of the first scenario type, and the skirmish
// set-up's preview.
bool game_without_building() {
    const int32_t slot = net_session.local_slot;
    const int32_t mode = game_session.game_mode;
    if ((mode == GAME_MODE_MAP_PLAY || mode == GAME_MODE_TUTORIAL) && slot == 2) return true;
    if (slot == 1) {
        const PlayerRecord& r = players.records[1];
        // A missing keep is not enough by itself: without troops the player still gets the build
        // menu.
        if (r.key_structures[kKeepSlot].structure == 0 && r.troops != 0) return true;
    }
    if (mode == GAME_MODE_MAP_PLAY && scenario_saved_state.scenario_type == 0) return true;
    return mode == GAME_MODE_SETUP_GAME && net_session.net_mode == kNetModeSkirmishSetup &&
           slot == 0;
}

// A negative volume makes apply_music play the track unscaled; zero and above is passed on as the
// scale.
MusicRequest fade_play(int32_t track, int32_t volume) {
    MusicRequest r;
    r.fade = true;
    r.track = track;
    r.volume = volume;
    return r;
}

// Stops and fades come before the new track starts and the restart request after it, so the order
// of these steps matters. A request with no flag set and a negative track changes nothing.
void apply_music(const MusicRequest& r) {
    SoundSystem& s = sound_system;
    if (r.track15_then_fade) s.play_track15_then_fade();
    if (r.stop_speech) s.stop_speech_channels();
    if (r.stop) s.stop_music();
    if (r.fade) s.fade_out_music();
    if (r.director) {
        // Kept at half the interface clock: at 10000 it holds 5000. The track is cleared to 0,
        // which matches none of the tracks music_for_view_switch tests for, so the next view that
        // wants one of them starts it.
        s.silence_start = interface_now() / 2;
        s.requested_track = 0;
    }
    if (r.track >= 0) {
        if (r.volume < 0)
            s.play_music(r.track);
        else
            s.play_music_scaled(r.track, r.volume);
    }
    if (r.restart) s.request_music_restart();
}

bool mouse_over_map_view() {
    if (!screen_manager.is_map_view()) return false;
    // With the panel hidden the map reaches the bottom of the screen; otherwise the lowest
    // kPanelRows rows belong to the panel.
    const int32_t bottom =
        is_hidden_state(screen_manager.current_kind) ? display.height : display.height - kPanelRows;
    return mouse.y < bottom;
}

}  // namespace

// Only computes a request from its arguments and touches no sound itself. The first matching rule
// wins, an empty request means the music goes on as it is, and a view without a rule gets track 3.
MusicRequest music_for_view_switch(int32_t to, const MusicContext& c) {
    const int32_t from = c.from_view;
    if (in(to, {VIEW_MAP_EDITOR, VIEW_EDITOR_MENU})) {
        MusicRequest r;
        r.track15_then_fade = true;
        return r;
    }
    if (to == VIEW_GAME) {
        // From the editor or an object panel the map stays on screen, so its music is not
        // interrupted.
        if (from == VIEW_MAP_EDITOR || from == VIEW_GAME_OBJECT_PANEL) return {};
        if (from == VIEW_BRIEFING && c.campaign_continues) return {};
        if (c.game_mode == GAME_MODE_TUTORIAL)
            return c.selected_track == 9 ? MusicRequest{} : fade_play(9, 70);
        // No track is named here: the old music fades and apply_music resets the director's
        // silence clock and track.
        MusicRequest r;
        r.fade = r.director = true;
        return r;
    }
    if (in(to,
           {16, 21, 22, 24, 26, 27, 28, 31, 32, 33, 35, 36, 37, 38, 39, 48, 51, 55, 56, 1002, 58}))
        return {};
    // These views share track 3. It is started again only if another track is selected or it is
    // already fading out.
    if (in(to, {19, 20, 40, 41, 42, 43, 44, 54}))
        return c.selected_track == 3 && !c.music_fading ? MusicRequest{} : fade_play(3, 100);
    if (to == VIEW_VICTORY || to == VIEW_DEFEAT)
        return from == VIEW_HALL_OF_FAME ? MusicRequest{} : fade_play(0, -1);
    if (to == VIEW_CREDITS) {
        MusicRequest r = c.end_credits ? fade_play(38, 100) : fade_play(15, 100);
        r.restart = c.end_credits != 0;
        return r;
    }
    if (to == VIEW_MISSION_PICTURE) {
        if (from == VIEW_CHAPTER_INTRO) return {};
        if (from == VIEW_VICTORY) {
            // After a victory the music is cut off instead of faded before track 4 starts.
            MusicRequest r;
            r.stop = true;
            r.track = 4;
            return r;
        }
        if (c.current_mission == kNoMission) {
            MusicRequest r;
            // Track 7 is requested in either case, but the fade is left out when it is already the
            // selected one.
            r.fade = c.selected_track != 7;
            r.track = 7;
            r.volume = 100;
            return r;
        }
        if (c.selected_track == 4 || c.campaign_continues || c.map_view_shown) return {};
        return fade_play(4, -1);
    }
    // Chapter 1 gives track 47 and chapter 4 track 62; the chapter ends below use 67 to 70 for the
    // same chapters.
    if (to == VIEW_CHAPTER_INTRO) return fade_play(5 * c.chapter + 42, -1);
    if (to == VIEW_CHAPTER_END) return fade_play(c.chapter + 66, -1);
    if (to == VIEW_TRAIL_MAP)
        return in(from, {VIEW_SKIRMISH_MENU, VIEW_TRAIL_MISSION, VIEW_HALL_OF_FAME})
                   ? MusicRequest{}
                   : fade_play(3, 100);
    if (to == VIEW_TRAIL_ENDING) {
        MusicRequest r = fade_play(9, 50);
        r.stop_speech = true;
        return r;
    }
    return fade_play(3, 100);
}

void ScreenManager::construct() {
    *this = {};
    // -1 is the idle state. Zero would count as a pending switch that is due at once.
    switch_delay = -1;
    current_kind = 10;
    redraw_counter = 1;
    help_tips = 1;
    speech_flag = 1;
    hover_word = 40;
    game_view_kind = GAME_PAGE_FIRST;
    editor_view_kind = EDITOR_PANEL_DEFAULT;
    return_tiles.fill(-1);
    view_bookmarks.fill(-1);
}

// More than a lookup: for the game view it may rewrite game_view_kind, change the music hold, note
// a tutorial action and replace the switch delay. Call it only when a switch is really being
// requested.
int32_t ScreenManager::requested_kind_for(int32_t view) {
    switch (view) {
        case VIEW_MAP_EDITOR:
            // The editor view's enter step sets its brush radius and drops the placement mode.
            return editor_view_kind;
        case VIEW_GAME: {
            sound_system.set_music_hold(0);
            // Nothing below leads away from this page; it stays until other code sets
            // game_view_kind.
            if (game_view_kind == GAME_PAGE_NO_BUILDING) return game_view_kind;
            if (game_session.game_mode == GAME_MODE_TUTORIAL)
                tutorial_note_action(kTutorialGameViewNote, 1);
            if (is_overlay_visible(kVictoryOverlay)) return game_view_kind = GAME_PAGE_NO_BUILDING;
            if (game_without_building()) {
                // A hidden or troop panel is kept, since it offers no building; every other page
                // becomes the no-building page.
                if (!is_panel_state(game_view_kind)) game_view_kind = GAME_PAGE_NO_BUILDING;
                sound_system.set_music_hold(1);
                return game_view_kind;
            }
            const bool in_game_view = current_view == VIEW_GAME;
            // Moving from one build page to another slides the controls and overrides the caller's
            // delay: even a request with delay 0 waits 150 ms.
            if (in_game_view && is_build_page(game_view_kind) && is_build_page(current_kind)) {
                switch_delay = kPageChangeDelayMs;
                view_control_set.slide.start(kPageSlideMs);
            }
            // Until the keep and then the granary stand, the build menu offers only them; the
            // hidden and troop panels keep their state while the game view stays up.
            if (game_view_kind != GAME_PAGE_NO_KEEP && game_view_kind != GAME_PAGE_NO_GRANARY &&
                (!in_game_view || is_build_page(game_view_kind))) {
                // Zero means the keep is missing, a negative number the granary; a positive one
                // leaves the chosen page. A page already at one of these two stages skips the test
                // and is not moved on here.
                const int32_t ready = players.has_keep_and_granary();
                if (ready == 0) game_view_kind = GAME_PAGE_NO_KEEP;
                if (ready < 0) game_view_kind = GAME_PAGE_NO_GRANARY;
            }
            return game_view_kind;
        }
        case VIEW_GAME_OBJECT_PANEL:
            return object_view_kind;
        default:
            // These views choose no page of their own, so the current kind is carried over.
            video_player.close_all();
            return current_kind;
    }
}

// A new request replaces one that is still waiting. The current view and kind do not change here,
// so callers still see the old ones until apply_pending_switch has run.
void ScreenManager::switch_screen(int32_t view, int32_t delay_ms) {
    if (view == VIEW_MAIN_MENU_OLD) view = VIEW_MAIN_MENU;
    requested_view = view;
    switch_delay = delay_ms;
    switch_time = interface_now();
    // Must follow the assignment of switch_delay, because a change of build page sets its own
    // delay in this call.
    requested_kind = requested_kind_for(view);
    // A change of page within the same view leaves the music alone.
    if (view == current_view) return;
    const MusicContext context{current_view,
                               game_session.game_mode,
                               game_session.campaign_continues,
                               sound_system.requested_track,
                               sound_system.music_fade == MUSIC_FADE_OUT ? 1 : 0,
                               game_session.current_mission,
                               game_session.chapter,
                               map_view_shown,
                               end_credits};
    // The music changes now, even when the view itself still waits for its delay.
    apply_music(music_for_view_switch(view, context));
}

void ScreenManager::apply_pending_switch() {
    const bool pending = switch_delay != -1;
    // While the delay runs, a slot takeover further down waits as well. A delay of 0 passes
    // straight through.
    if (pending && switch_delay > 0 && interface_now() - switch_time < uint32_t(switch_delay))
        return;
    if (pending) {
        // Asking for the view and page already shown only redraws and enters it again; the leave
        // callback, the controls and the mouse state are left as they are.
        if (requested_view == current_view && requested_kind == current_kind) {
            view_redraw_request = view_entered = 1;
            switch_delay = -1;
            return;
        }
        if (leave_callback) {
            // Cleared before the call, so it runs once and a callback that registers a successor
            // does not lose it. current_view still names the old view at this point.
            const ControlAction leave = leave_callback;
            leave_callback = nullptr;
            leave(0);
        }
        if (requested_view == VIEW_MAIN_MENU && net_session.net_mode == kNetModeSkirmishSetup)
            net_session.net_mode = 0;
        const int32_t left_view = current_view;
        current_view = requested_view;
        current_kind = requested_kind;
        map_view.refresh_geometry();
        view_redraw_request = view_entered = 1;
        display.present_kind = 2;
        // A drag begun in the old view must not turn into a selection box in the new one. The
        // press that leaves an object panel for the map was made on the map, and its box goes on.
        if (left_view != VIEW_GAME_OBJECT_PANEL || current_view != VIEW_GAME)
            mouse.clear_drag_boxes();
        view_control_set.activate_for_view(current_view);
        view_control_set.origin_x = view_control_set.origin_y = 0;
        help_tip.set(0, 0, 0, 0, 0, 0);
        sprite_bank.clear_panel_area_set();
        switch_delay = -1;
        if (current_view == VIEW_MAP_EDITOR) map_view_shown = 1;
    }
    // Zero means no takeover, so slot 0 cannot be requested. This also runs when no switch is
    // pending, but a mere re-entry of the same view returns before it and leaves it for the next
    // call.
    if (pending_slot) {
        // This machine takes over the slot: it alone is seated, and with Shift held the old
        // player's men and buildings come along.
        NetSession& n = net_session;
        n.slot_player_ids.fill(kNoPlayerId);
        if (pending_slot > 0 && pending_slot < int32_t(n.slot_player_ids.size()))
            n.slot_player_ids[size_t(pending_slot)] = 1;
        // Has to come before local_slot is overwritten, since the old slot is the source of the
        // transfer.
        if (keyboard_state.shift) players.transfer_player_assets(n.local_slot, pending_slot);
        n.local_slot = pending_slot;
        pending_slot = 0;
    }
}

bool LocalView::is_map_view() const {
    return current_view == VIEW_MAP_EDITOR || current_view == VIEW_GAME ||
           current_view == VIEW_GAME_OBJECT_PANEL;
}

bool ScreenManager::panel_needs_full_redraw() const {
    if (current_view != VIEW_GAME_OBJECT_PANEL) return false;
    return in(current_kind, {2, 4, 58, 59, 60, 61, 62, 95});
}

// A request replaces the running counter and is then cleared, so it counts once; without one the
// countdown goes on undisturbed.
void ScreenManager::take_interface_requests() {
    if (interface_requests.full_redraw != 0) redraw_counter = interface_requests.full_redraw;
    interface_requests.full_redraw = 0;
}

void ScreenManager::tick_interface_redraw() {
    if (redraw_counter > 0) --redraw_counter;
    // Off the map, and with no key scrolling under way, the counter is held at 1 and does not run
    // out; the hovered word is dropped too.
    if (!mouse_over_map_view() && !key_scroller.active) {
        redraw_counter = 1;
        hover_word = 0;
    }
}

void ScreenManager::save_game_panel() {
    saved_kind = game_view_kind;
}

// A hidden troop panel comes back visible. A saved plain hidden state is returned unchanged, so
// callers that must show a panel check for it themselves.
void ScreenManager::restore_game_panel() {
    game_view_kind = saved_kind == GAME_PANEL_TROOPS_HIDDEN ? GAME_PANEL_TROOPS : saved_kind;
}

void ScreenManager::on_combat_mission_won() {
    GameSession& g = game_session;
    // Everything below works with the number of the next mission, not the one just won.
    ++g.current_mission;
    if (!g.missions_open && !g.mission_chosen) {
        for (size_t c = 0; c < kChapterLastMission.size(); ++c)
            if (g.current_mission <= kChapterLastMission[c]) {
                // The best number only rises. Winning mission 7 gives 8, which falls under the
                // second limit, 11, and so raises chapter_best[1] to at least 8.
                g.chapter_best[c] = std::max(g.chapter_best[c], g.current_mission);
                break;
            }
    }
    save_settings_file();
    // True for the first mission of the current chapter: with chapter 2 that is mission 6.
    const bool chapter_opens = g.current_mission == 5 * g.chapter - 4;
    if (is_campaign_mission(g.current_mission) && (chapter_opens || g.mission_chosen)) {
        g.apply_campaign_progress_flags();
        net_session.local_slot = 1;
        // Set before the switch, because the music rule for the mission picture reads it.
        g.campaign_continues = 0;
        switch_screen(chapter_opens ? VIEW_CHAPTER_INTRO : VIEW_MISSION_PICTURE, 0);
    } else {
        // A win inside a chapter still prepares the next mission before the victory view; past
        // mission 20 the progress flags and the slot are left alone.
        if (is_campaign_mission(g.current_mission)) {
            g.apply_campaign_progress_flags();
            net_session.local_slot = 1;
        }
        switch_screen(VIEW_VICTORY, 0);
    }
    // Cleared last, because the branches above still read mission_chosen.
    g.mission_chosen = g.mission_end = 0;
}

void ScreenManager::on_economic_mission_won() {
    GameSession& g = game_session;
    ++g.current_mission;
    g.clear_campaign_progress_flags();
    if (!g.missions_open) g.economic_best = std::max(g.economic_best, g.current_mission);
    save_settings_file();
    // An economics mission chosen from its list was not won: it goes to its briefing, not to a
    // victory.
    const bool chosen_economic = g.mission_chosen && g.current_mission >= kFirstEconomicMission &&
                                 g.current_mission <= kLastEconomicMission;
    if (is_campaign_mission(g.current_mission)) {
        net_session.local_slot = 1;
        // An ordinary win leaves campaign_continues as it was; when it is set, going from the
        // briefing into the game keeps the music playing.
        if (g.mission_chosen) g.campaign_continues = 0;
        switch_screen(g.mission_chosen ? VIEW_BRIEFING : VIEW_VICTORY, 0);
    } else {
        g.campaign_continues = 0;
        switch_screen(chosen_economic ? VIEW_BRIEFING : VIEW_VICTORY, 0);
    }
    g.mission_chosen = g.mission_end = 0;
}

// The mission number is not touched, so the briefing is for the same mission. The economic
// counterpart differs only in clearing the progress flags where this one applies them.
void ScreenManager::retry_combat_mission() {
    game_session.apply_campaign_progress_flags();
    game_session.campaign_continues = 0;
    switch_screen(VIEW_BRIEFING, 0);
}

void ScreenManager::retry_economic_mission() {
    game_session.clear_campaign_progress_flags();
    game_session.campaign_continues = 0;
    switch_screen(VIEW_BRIEFING, 0);
}

// Toggles between a visible and a hidden panel. The troop panel has its own hidden state, while
// other pages are remembered in saved_kind, which the game and the editor share.
void cycle_game_panel_state() {
    ScreenManager& sm = screen_manager;
    const int32_t view = sm.current_view;
    // A drag box under way on the map keeps the panel as it is.
    if (view == VIEW_GAME_OBJECT_PANEL) {
        // Saves the game's page, not the object's, so showing the panel again brings back the page
        // from before the object was opened.
        sm.save_game_panel();
        sm.game_view_kind = GAME_PANEL_HIDDEN;
        return sm.switch_screen(VIEW_GAME, 0);
    }
    if (view != VIEW_GAME && view != VIEW_MAP_EDITOR) return;
    if (mouse.left_down && mouse.dragged) return;
    if (!is_hidden_state(sm.current_kind)) {
        if (view == VIEW_GAME) {
            // Leaves saved_kind alone, so the page saved before the troop panel came up is still
            // there to return to.
            if (sm.current_kind == GAME_PANEL_TROOPS) {
                sm.game_view_kind = GAME_PANEL_TROOPS_HIDDEN;
                return sm.switch_screen(VIEW_GAME, 0);
            }
            sm.save_game_panel();
            sm.game_view_kind = GAME_PANEL_HIDDEN;
        } else {
            sm.saved_kind = sm.editor_view_kind;
            sm.editor_view_kind = GAME_PANEL_HIDDEN;
        }
        return sm.switch_screen(view, 0);
    }
    if (view == VIEW_GAME) {
        if (sm.current_kind == GAME_PANEL_TROOPS_HIDDEN) {
            sm.game_view_kind = GAME_PANEL_TROOPS;
            return sm.switch_screen(VIEW_GAME, 0);
        }
        sm.restore_game_panel();
        // If the saved state was itself hidden, the toggle would show nothing, so the first page
        // is used; the editor falls back to its default in the same way.
        if (sm.game_view_kind == GAME_PANEL_HIDDEN) sm.game_view_kind = GAME_PAGE_FIRST;
    } else {
        sm.editor_view_kind = sm.saved_kind;
        if (sm.editor_view_kind == GAME_PANEL_HIDDEN) sm.editor_view_kind = EDITOR_PANEL_DEFAULT;
    }
    sm.switch_screen(view, 0);
}

bool is_game_paused_by_popup() {
    const int32_t mode = net_session.net_mode;
    // Only net modes 0 and 99 can be paused this way; in any other a local popup leaves the game
    // running.
    if (mode != 0 && mode != kNetModeSkirmishSetup) return false;
    return popup_stack.current != 0 || panel_manager.open_id == PANEL_HELP_LARGE;
}
