#include "app/section_hooks.h"

#include <array>
#include <cstring>

#include "chimps/chimp_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "engine/sound/sound_system.h"
#include "net/end_game_statistics.h"
#include "net/net_saved_state.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "ui/announcement_queue.h"
#include "ui/map_view.h"
#include "ui/minimap.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "world/fly_table.h"
#include "world/veg_table.h"
#include "world/world_map.h"
#include "world/world_saved_state.h"

namespace {

constexpr std::array<int32_t, 8> kDefaultPlayerColours = {0, 1, 3, 4, 2, 6, 5, 7};

void before_write(SectionHeader& h, std::span<const uint8_t>& thumbnail) {
    // A saved game opens where the player was looking.
    screen_saved_words.camera = {map_view.scroll_x, map_view.scroll_y};
    screen_saved_words.play_time = int32_t(platform::clock_ms() - game_session.play_start_time);
    world_map.clear_preview_marks();
    // The statistics block is saved with what the session's tallies say now.
    const GameStateArea& g = players.game_state;
    collect_end_game_statistics(g.game_year, g.game_month);
    const MapHeaderValues& m = map_header;
    // The stored thumbnail is the one last packed: a map's by its writer, a saved game's by the
    // save itself (NetworkGameHooks::picture_for_save), both through render_map_preview.
    thumbnail = minimap_thumbnail.packed;
    h.description = m.map_description;
    h.has_title = m.map_has_built_in_title;
    h.title_number = m.map_title_number;
    h.save_turn = net_saved_state.save_turn;
    h.save_checksum = net_saved_state.save_checksum;
    h.is_multiplayer = m.map_is_multiplayer;
    h.player_options = m.map_player_options;
    h.player_count = m.map_player_count;
    h.list_category = scenario_saved_state.list_category;
    h.scenario_type = scenario_saved_state.scenario_type;
    h.map_kind = m.map_kind;
    h.map_name = m.map_name;
    h.scenario_option = m.scenario_option;
    h.king_of_the_hill = m.king_of_the_hill;
    h.template_flag = m.template_flag;
    h.setup_option = net_saved_state.setup_option;
    h.multiplayer_option = m.multiplayer_option;
    h.preset_slots = m.map_preset_slots;
}

// The values a load starts from, so that what an older file does not carry is defined.
void reset_before_load() {
    sound_system.prepare_for_load();
    // A file without the view's place leaves the view where it is.
    screen_saved_words.camera = {map_view.scroll_x, map_view.scroll_y};
    players.game_state = {};
    players_saved_state.player_colours = kDefaultPlayerColours;
    map_header.map_description.fill(0);
    map_header.king_of_the_hill = 0;
    map_header.template_flag = 0;
    map_header.multiplayer_option = 0;
    // A file without control groups leaves them empty rather than naming chimp row 0.
    players.clear_control_groups();
    screen_saved_words.byte1136 = 0;
    screen_saved_words.other_cleared_byte = 0;
    map_header.map_preset_slots.fill(-1);
    world_saved_state.reset_words16.fill(0);
    world_saved_state.reset_words32.fill(0);
    // A file written before the two running words were stored starts them as a cleared table
    // does, never from the game left behind.
    fly_table.free_hint = kReservedFlyRows;
    veg_table.live_count = 0;
    // A file from before the end of a game was stored holds a game that runs.
    net_session.game_over = 0;
    net_session.slot_results.fill(0);
    net_session.goods_received.fill(0);
    net_session.goods_given.fill(0);
    end_game_statistics = {};
}

// Where a header's values go: the live map values for a load, the preview values for a preview.
struct HeaderPlaces {
    int32_t& title_number;
    int32_t& is_multiplayer;
    std::array<int32_t, 5>& player_options;
    int32_t& player_count;
    int32_t& scenario_type;
    int32_t& map_kind;
    int32_t& scenario_option;
    int32_t& king_of_the_hill;
    int32_t& template_flag;
    int32_t& setup_option;
    int32_t& multiplayer_option;
    std::array<int32_t, 16>& preset_slots;
};

// Takes the values of the blocks the file held; a shorter block leaves the fields it lacks.
void take_header(const SectionHeader& h, const HeaderPlaces& to) {
    if (h.blocks >= 2) to.title_number = h.title_number;
    if (h.blocks >= 3) {
        net_saved_state.save_turn = h.save_turn;
        net_saved_state.save_checksum = h.save_checksum;
    }
    if (h.blocks >= 4) {
        to.is_multiplayer = h.is_multiplayer;
        to.player_options = h.player_options;
        to.player_count = h.player_count;
    }
    if (h.blocks >= 5) {
        scenario_saved_state.list_category = h.list_category;
        if (h.has_type) to.scenario_type = h.scenario_type;
        if (h.has_kind) to.map_kind = h.map_kind;
        if (h.has_name) map_header.map_name = h.map_name;
        if (h.has_option) to.scenario_option = h.scenario_option;
    }
    if (h.blocks >= 6) {
        to.king_of_the_hill = h.king_of_the_hill;
        if (h.has_template) to.template_flag = h.template_flag;
        if (h.has_setup) to.setup_option = h.setup_option;
        if (h.has_presets) {
            to.multiplayer_option = h.multiplayer_option;
            to.preset_slots = h.preset_slots;
        }
    }
}

void apply_loaded_header(const SectionHeader& h) {
    MapHeaderValues& m = map_header;
    if (h.blocks >= 2) m.map_description = h.description;
    take_header(h, {m.map_title_number, m.map_is_multiplayer, m.map_player_options,
                    m.map_player_count, scenario_saved_state.scenario_type, m.map_kind,
                    m.scenario_option, m.king_of_the_hill, m.template_flag,
                    net_saved_state.setup_option, m.multiplayer_option, m.map_preset_slots});
    // A built-in map is known by its file name, whatever its header says.
    m.map_has_built_in_title = h.built_in_title != 0 ? 1 : 0;
    if (h.built_in_title != 0) m.map_title_number = h.built_in_title;
}

void after_load() {
    sound_system.settle_after_load();
    game_session.settle_loaded_weapons();
    screen_saved_words.second_turn = game_session.turn;
    // Kept through the preparation after the load; the loader clamps it to the prepared map.
    map_view.scroll_x = screen_saved_words.camera[0];
    map_view.scroll_y = screen_saved_words.camera[1];
    screen_saved_words.view_switch_word = -1;
    if (game_session.game_mode == GAME_MODE_COMBAT_CAMPAIGN) {
        const int32_t mission = game_session.current_mission;
        screen_saved_words.campaign_chapter = mission <= 5    ? 1
                                              : mission <= 10 ? 2
                                              : mission <= 15 ? 3
                                                              : 4;
    }
    game_session.play_start_time = platform::clock_ms() - uint32_t(screen_saved_words.play_time);
    screen_saved_words.frame_loop_flag = 0;
    restore_statistics_tallies();
    chimp_table.rows_written();
    screen_manager.minimap_switch = 0;
    {
        const MinimapRect r = minimap_thumbnail_rect(world_map.map_size);
        minimap_rebuild(r.x, r.y, r.width, r.height);
    }
    // What the last game had to say is not the loaded one's.
    announcement_queue.clear(platform::clock_ms());
}

void clear_preview(bool with_pictures) {
    MapHeaderValues& m = map_header;
    if (with_pictures) minimap_thumbnail.picture.fill(0);
    m.preview_description.fill(0);
    m.preview_is_multiplayer = 0;
    m.preview_map_kind = 0;
    m.preview_king_of_the_hill = 0;
    m.preview_template_flag = 0;
    m.preview_multiplayer_option = 0;
    m.preview_scenario_option = 0;
    m.preview_preset_slots.fill(-1);
}

void apply_preview(const SectionHeader& h, std::span<const uint8_t> thumbnail, bool with_pictures) {
    MapHeaderValues& m = map_header;
    take_header(h, {m.preview_title_number, m.preview_is_multiplayer, m.preview_player_options,
                    m.preview_player_count, scenario_saved_state.preview_scenario_type,
                    m.preview_map_kind, m.preview_scenario_option, m.preview_king_of_the_hill,
                    m.preview_template_flag, net_saved_state.preview_setup_option,
                    m.preview_multiplayer_option, m.preview_preset_slots});
    if (with_pictures) {
        if (thumbnail.size() == size_t(kThumbnailPackedSize)) {
            std::memcpy(minimap_thumbnail.picture.data(), thumbnail.data(), thumbnail.size());
            minimap_thumbnail_from_palette();
        }
        m.preview_description = h.description;
    }
    // The flag says whether the previewed map is a built-in map with a description, by name.
    screen_manager.preview_has_built_in_title = h.built_in_title != 0 ? 1 : 0;
}

void apply_map_setup(const int8_t (&s)[7]) {
    map_header.preview_is_multiplayer = s[MAP_SETUP_IS_MULTIPLAYER];
    map_header.preview_map_kind = s[MAP_SETUP_MAP_KIND];
    map_header.preview_multiplayer_option = s[MAP_SETUP_MULTIPLAYER_OPTION];
    map_header.preview_scenario_option = s[MAP_SETUP_SCENARIO_OPTION];
    map_header.preview_player_count = s[MAP_SETUP_PLAYER_COUNT];
    scenario_saved_state.list_category = s[MAP_SETUP_LIST_CATEGORY];
    scenario_saved_state.preview_scenario_type = s[MAP_SETUP_SCENARIO_TYPE];
    map_header.preview_king_of_the_hill = 0;
}

}  // namespace

void install_section_file_hooks() {
    apply_map_setup_hook = apply_map_setup;
    section_file_hooks.before_write = before_write;
    section_file_hooks.reset_before_load = reset_before_load;
    section_file_hooks.apply_loaded_header = apply_loaded_header;
    section_file_hooks.after_load = after_load;
    section_file_hooks.clear_preview = clear_preview;
    section_file_hooks.apply_preview = apply_preview;
    section_file_hooks.section_written = [] {
        if (net_session.in_network_game()) net_session.heartbeat_tick();
    };
}
