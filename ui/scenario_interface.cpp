#include "ui/scenario_interface.h"

#include <algorithm>
#include <array>
#include <string>

#include "ai/lord_messages.h"
#include "behaviours/lord.h"
#include "chimps/tribe_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/pixel_format.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "engine/video/video_player.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario_events.h"
#include "ui/announcement_queue.h"
#include "ui/chimp_selection.h"
#include "ui/confirm_box.h"
#include "ui/controls.h"
#include "ui/interface_services.h"
#include "ui/map_view.h"
#include "ui/overlays.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "world/map_rows.h"

namespace {

constexpr int32_t kVideoSlot = 1;
constexpr int32_t kPanelX = 725, kPanelAboveBottom = 153;
constexpr int32_t kVideoX = 571, kVideoY = 465;
constexpr int32_t kTextWidth = 580;
constexpr uint32_t kTextColour = 0xCCFAFF;
constexpr int32_t kWarningOverlay = 20;
constexpr int32_t kShieldFile = 46, kShieldFrame = 546;
// A human's stock face, or a computer lord's own small portrait.
constexpr int32_t kHumanFaceFrame = 539, kLordFaceFrame = 522;
constexpr int32_t kShieldLeft = 80, kShieldAbove = 48;
constexpr const char* kSpeechFolder = "fx\\speech\\";
constexpr uint32_t kAnnouncementSpeechFlags = 0xE0000001;

PanelManager& announcement_layer() {
    return panel_manager_layer1;
}

// ---- The announcement panel ---------------------------------------------------------------

void show_announcement(const char* video, const char* speech) {
    announcement_layer().open_panel_at(PANEL_ANNOUNCEMENT, display.origin_x + kPanelX,
                                       display.height - kPanelAboveBottom);
    if (video[0] != '\0')
        video_player.open_slot(kVideoSlot, video, 0, 0, display.origin_x + kVideoX,
                               display.origin_y + kVideoY, 0);
    if (speech[0] != '\0') {
        // Always on the first speech channel: the queue watches that channel to know when the
        // speech has ended, and ties the portrait video to it.
        sound_system.stop_speech_channels();
        const std::string path = std::string(kSpeechFolder) + speech;
        sound_system.play_speech(path.c_str(), kAnnouncementSpeechFlags);
        if (video[0] != '\0' && sound_system.is_channel_playing(SOUND_CHANNEL_SPEECH))
            video_player.hold_for_channel(kVideoSlot, SOUND_CHANNEL_SPEECH);
    }
}

// The queue ends its announcement itself; the panel only goes away with it.
void close_announcement() {
    if (video_player.slot_open(kVideoSlot)) video_player.close_slot(kVideoSlot);
    if (announcement_layer().open_id == PANEL_ANNOUNCEMENT) announcement_layer().open_id = -1;
    screen_manager.redraw_counter = 1;
}

// Right-aligned at x, bottom-aligned at y; answers the top of what it drew.
int32_t draw_right_aligned(const char* text, int32_t x, int32_t y) {
    FontRecord& font = text_resources.font(FONT_SMALL);
    const int32_t width = font.draw_wrapped(text, 0, 0, kTextWidth, 0, 0, WRAP_MEASURE_WIDTH);
    const int32_t height = font.draw_wrapped(text, 0, 0, kTextWidth, 0, 0, WRAP_MEASURE_HEIGHT);
    text_resources.draw_text_block_shadowed(text, x - width, y - height, kTextWidth,
                                            rgb_to_pixel(kTextColour), 0, FONT_SMALL, 0);
    return y - height;
}

void draw_announcement_panel(int32_t x, int32_t y, int32_t, int32_t) {
    AnnouncementQueue& q = announcement_queue;
    if (!screen_manager.is_map_view() || !q.shown) return;
    // Clear of the object panel's taller pages.
    if (screen_manager.current_view == VIEW_GAME_OBJECT_PANEL) {
        const int32_t kind = screen_manager.game_view_kind;
        y -= kind == 1 || kind == 44 ? 40 : 20;
    }
    if (is_overlay_visible(kWarningOverlay)) y -= 40;
    // It stands over the map, so it is written into the map buffer at the view's offset.
    x += map_view.view_offset_x;
    y += map_view.view_offset_y;
    const int32_t text_target = text_resources.draw_target, sprite_target = sprite_bank.draw_target;
    text_resources.draw_target = sprite_bank.draw_target = 1;
    draw2d.to_map_buffer = 1;
    const int32_t top = draw_right_aligned(q.text ? q.text : "", x, y);
    const int32_t player = q.shown_player;
    if (player > 0 && player < int32_t(net_session.slot_names.size())) {
        const int32_t name_top =
            draw_right_aligned(net_session.slot_names[size_t(player)].data(), x, top);
        const int32_t name_width =
            text_resources.text_width(net_session.slot_names[size_t(player)].data(), FONT_SMALL);
        sprite_bank.draw_image(kShieldFile, kShieldFrame + player, x - name_width - kShieldLeft,
                               name_top - kShieldAbove);
        const int32_t face = net_session.slot_has_human(player)
                                 ? kHumanFaceFrame
                                 : kLordFaceFrame + net_session.computer_slots[size_t(player)];
        sprite_bank.draw_image(kShieldFile, face, x - name_width - kShieldLeft,
                               name_top - kShieldAbove);
    }
    draw2d.to_map_buffer = 0;
    text_resources.draw_target = text_target;
    sprite_bank.draw_target = sprite_target;
    const AnnouncementMedia media{video_player.slot_open(kVideoSlot),
                                  sound_system.enabled != 0 && sound_system.driver_open != 0,
                                  sound_system.is_channel_playing(SOUND_CHANNEL_SPEECH),
                                  game_session.game_paused != 0};
    q.update(media, interface_now());
}

// ---- The scenario's hooks -----------------------------------------------------------------

void announce(int32_t group, int32_t index, const char* video, const char* speech) {
    // Without a line of its own an announcement still shows its video and speaks.
    const char* line = group ? text_resources.get_text(group, index) : nullptr;
    announcement_queue.post(line ? line : "", video, speech, interface_now());
}

void leave_for_end_view(int32_t result) {
    panel_manager.open_panel(-1, false);
    panel_manager_layer1.open_panel(-1, false);
    panel_manager_layer2.open_panel(-1, false);
    popup_stack.confirm_purpose = 9;
    popup_stack.close_all();
    ScreenManager& sm = screen_manager;
    if (result != 1) return sm.switch_screen(VIEW_DEFEAT, 0);
    if (game_session.game_mode == GAME_MODE_COMBAT_CAMPAIGN) return sm.on_combat_mission_won();
    if (game_session.game_mode == GAME_MODE_ECONOMIC_CAMPAIGN) return sm.on_economic_mission_won();
    // A won Economic or Just Build map asks whether to see the victory or play on; the
    // events wait meanwhile.
    if (game_session.game_mode == GAME_MODE_MAP_PLAY &&
        scenario_saved_state.scenario_type >= SCN_TYPE_ECONOMIC) {
        game_session.mission_end = 1;
        return open_wide_confirm_box(CONFIRM_MISSION_WON);
    }
    sm.switch_screen(VIEW_VICTORY, 0);
}

// An arrival's notice or a decided game brings the troop panel back to the game's own panel.
void restore_game_panel() {
    ScreenManager& sm = screen_manager;
    if (sm.current_view != VIEW_GAME ||
        (sm.game_view_kind != GAME_PANEL_TROOPS && sm.game_view_kind != GAME_PANEL_TROOPS_HIDDEN))
        return;
    sm.restore_game_panel();
    if (sm.game_view_kind == GAME_PANEL_HIDDEN) sm.game_view_kind = GAME_PAGE_FIRST;
    sm.switch_screen(VIEW_GAME, 0);
}

}  // namespace

bool announcement_video_playing() {
    return video_player.slot_open(kVideoSlot);
}

void install_scenario_hooks() {
    if (PanelDescriptor* d = PanelDescriptor::find(PANEL_ANNOUNCEMENT))
        d->draw = draw_announcement_panel;
    announcement_hooks.show = show_announcement;
    announcement_hooks.close = close_announcement;
    announcement_queue = {};

    // The game's own hooks are the simulation's, set with the global objects; these are the
    // interface's.
    ScenarioHooks& h = scenario_hooks;
    h.announce = announce;
    h.announcement_busy = [] {
        return video_player.slot_open(kVideoSlot) || announcement_queue.count > 0;
    };
    h.drop_announcements = [] { announcement_queue.count = 0; };
    h.leave_for_end_view = leave_for_end_view;
    h.victory_flow_open = [] { return game_session.mission_end == 1; };
    h.set_overlay = set_overlay_visible;
    h.restore_game_panel = restore_game_panel;
    h.clear_selection = [] {
        placement_mode = 0;
        clear_selection();
    };
    h.play_fx = [](int32_t fx) { fx_manager.play_fx(fx); };

    lord_speech_hooks.queue_lord_message = [](int32_t player, int32_t lord, int32_t message) {
        queue_lord_message(player, lord, message, interface_now());
    };
    // The fallen player's game view shows the page of the fallen from the next frame on.
    lord_death_hooks.local_lord_fell = [] {
        screen_manager.game_view_kind = GAME_PAGE_FIRST;
        screen_manager.switch_screen(VIEW_GAME, 0);
    };
}
