#include "frontend/mission_loading.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/files/file_manager.h"
#include "engine/sound/sound_system.h"
#include "frontend/front_end_state.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "ui/announcement_queue.h"
#include "ui/chimp_selection.h"
#include "ui/ui_saved_state.h"
#include "world/map_search.h"
#include "world/world_map.h"

std::span<const SectionRow> game_section_list;
std::string front_end_notice;

const std::array<const char*, kCampaignMissions> CAMPAIGN_MISSION_MAPS = {
    "ombrevias_mission1a.map", "ombrevias_mission1b.map", "ombrevias_mission1c.map",
    "ombrevias_mission1d.map", "ombrevias_mission1e.map", "ombrevias_mission2a.map",
    "ombrevias_mission2b.map", "ombrevias_mission2c.map", "ombrevias_mission2d.map",
    "ombrevias_mission2e.map", "ombrevias_mission3a.map", "ombrevias_mission3b.map",
    "ombrevias_mission3c.map", "ombrevias_mission3d.map", "ombrevias_mission3e.map",
    "ombrevias_mission4a.map", "ombrevias_mission4b.map", "ombrevias_mission4c.map",
    "ombrevias_mission4d.map", "ombrevias_mission4e.map",
};

const std::array<const char*, kEconomicMissions> ECONOMIC_MISSION_MAPS = {
    "mission33.map", "mission34.map", "mission35.map", "mission36.map", "mission37.map",
};

bool is_economic_mission(int32_t mission) {
    return mission >= kFirstEconomicMission && mission < kFirstEconomicMission + kEconomicMissions;
}

const char* campaign_mission_map(int32_t mission) {
    if (is_campaign_mission(mission)) return CAMPAIGN_MISSION_MAPS[size_t(mission - 1)];
    if (is_economic_mission(mission))
        return ECONOMIC_MISSION_MAPS[size_t(mission - kFirstEconomicMission)];
    return nullptr;
}

namespace {

constexpr int32_t kFirstLastChapterMission = 16;
constexpr std::array<int32_t, 5> kTargetMonthOffsets = {0, 1, 1, 6, 3};  // missions 16..20
constexpr int32_t kRecolouredArchers = 8;
constexpr int32_t kArcherColour = 3;
constexpr int32_t kHumanSlot = 1, kNotHuman = -1;
constexpr size_t kScenarioShiftedGoods = 8;

// The values a mission map must not change; the map's own sections carry stale copies.
struct SessionValues {
    int32_t difficulty;
    int32_t game_mode;
    int32_t local_slot;
    int32_t current_mission;
    int32_t jester_flag, lady_flag;
    std::array<int32_t, kWeaponKinds> weapon_availability;

    static SessionValues keep() {
        return {players.game_state.difficulty,   game_session.game_mode,   net_session.local_slot,
                game_session.current_mission,    game_session.jester_flag, game_session.lady_flag,
                game_session.weapon_availability};
    }
};

// A map as the player knows it: its file name without folder or extension.
std::string shown_map_name(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    std::string shown = slash == std::string::npos ? name : name.substr(slash + 1);
    if (const size_t dot = shown.rfind('.'); dot != std::string::npos && dot > 0) shown.resize(dot);
    return shown;
}

// The player reads the map's name and the reason, and the map lists mark it as one that cannot
// be played; stderr also says where the file is and which bytes were refused.
void report_refused(const char* map_name, const char* path, SectionError error) {
    const std::string name = shown_map_name(map_name);
    front_end_notice = name + ": " + section_file.error_reason(error);
    file_manager.refuse_listed_map(name.c_str(), section_file.error_reason(error));
    std::fprintf(stderr, "ombrevia: cannot load %s: %s\n", path,
                 section_file.error_detail(error).c_str());
}

// The first eight of player 1's archers wear player 3's colour in the first mission.
void recolour_first_archers() {
    int32_t done = 0;
    for (int32_t row = 1; row < kChimpRows && done < kRecolouredArchers; ++row) {
        Chimp& c = chimp_table.rows[size_t(row)];
        if (c.status != CHIMP_STATUS_ALIVE || c.type != CHIMP_ARCHER || c.player != 1) continue;
        c.colour = kArcherColour;
        ++done;
    }
}

// The scenario's starting goods and troops become the game's; the map keeps one goods kind a
// place above where the game counts it.
void take_scenario_start_values() {
    GameStateArea& g = players.game_state;
    g.start_goods = scenario.starting_goods;
    g.start_troops = scenario.starting_troops;
    g.start_goods[kScenarioShiftedGoods - 1] = g.start_goods[kScenarioShiftedGoods];
    g.start_goods[kScenarioShiftedGoods] = 0;
}

void start_scenario_clock() {
    players.set_game_date(std::clamp(scenario.start_month, 0, 11), scenario.start_year);
}

}  // namespace

int32_t mission_chapter(int32_t mission) {
    return is_campaign_mission(mission) ? (mission - 1) / 5 + 1 : 0;
}

char mission_letter(int32_t mission) {
    return is_campaign_mission(mission) ? char('a' + (mission - 1) % 5) : '?';
}

// The empty world of start-up: the largest map size with nothing on it.
void clear_refused_game() {
    constexpr int32_t kEmptyWorldSize = 400;
    players.init_teams();
    world_map.reset_world();
    world_map.set_map_size(kEmptyWorldSize);
    map_search.passability_dirty = 1;
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
    structure_table.refresh_all_structure_tiles();
    world_map.request_world_refresh();
}

bool read_map_sections(const char* map_name) {
    // Names come from folder listings and from other machines; none may leave the maps folder.
    if (!file_manager.set_path_for_outside_name(FILE_TYPE_MAPS, map_name)) {
        report_refused(map_name, map_name, SectionError::cannot_open);
        clear_refused_game();
        return false;
    }
    const std::string path = file_manager.current_path();
    if (const SectionError e = section_file.read_all(game_section_list); e != SectionError::none) {
        report_refused(map_name, path.c_str(), e);
        clear_refused_game();
        return false;
    }
    sound_system.reset_music_director();
    return true;
}

bool load_mission_map(const char* map_name) {
    const SessionValues kept = SessionValues::keep();
    players.init_teams();
    world_map.reset_world();
    if (!read_map_sections(map_name)) return false;

    GameStateArea& g = players.game_state;
    g.difficulty = kept.difficulty;
    game_session.weapon_availability = kept.weapon_availability;
    game_session.game_mode = kept.game_mode;
    game_session.turn = 1;
    game_session.current_mission = kept.current_mission;
    if (kept.current_mission == 1) recolour_first_archers();
    game_session.jester_flag = kept.jester_flag;
    game_session.lady_flag = kept.lady_flag;
    front_end_state.human_slots.fill(kNotHuman);
    if (kept.local_slot >= 0 && kept.local_slot < kSlotCount)
        front_end_state.human_slots[size_t(kept.local_slot)] = kHumanSlot;
    net_session.local_slot = kept.local_slot;
    for (int32_t p = 1; p <= 8; ++p)
        players[p].power_points = 0;

    auto& name = scenario.reserved_head;
    name.fill(0);
    std::strncpy(reinterpret_cast<char*>(name.data()), map_name, name.size() - 1);
    if (game_session.game_mode == GAME_MODE_COMBAT_CAMPAIGN)
        game_session.apply_campaign_progress_flags();
    else if (game_session.game_mode == GAME_MODE_ECONOMIC_CAMPAIGN)
        game_session.clear_campaign_progress_flags();
    for (auto& met : scenario.condition_met)
        met.fill(0);
    start_scenario_clock();
    if (kept.current_mission >= kFirstLastChapterMission &&
        kept.current_mission <= kCampaignMissions)
        set_mission_target_date();

    take_scenario_start_values();
    scenario.attack_alerts_off = 0;
    tribe_table.count_deer();
    world_map.prepare_world_after_load();
    players.reset_for_new_game();
    // Nothing the player had chosen in a game before stays chosen in this one.
    clear_selection();
    chimp_table.clear_all_shared_selections();
    reset_market();
    world_map.set_keep_clear_radius();
    game_session.weapon_availability = mission_weapons();
    announcement_queue.clear(platform::clock_ms());
    game_session.play_start_time = platform::clock_ms();
    screen_saved_words.play_time = 0;
    front_end_notice.clear();
    return true;
}

bool load_campaign_mission(int32_t mission) {
    const char* map = campaign_mission_map(mission);
    const bool loaded = map && load_mission_map(map);
    // The mission number doubles as the kind of lord marking, whether or not a map came in.
    chimp_table.flag_enemy_lords(mission);
    return loaded;
}

bool read_mission_scenario(const char* map_name) {
    if (!file_manager.set_path_for_outside_name(FILE_TYPE_MAPS, map_name)) return false;
    // Each read takes the file again and fills only its own section, passing the load check by;
    // so the records are checked here, and a refused list is emptied before anything walks it.
    for (const int32_t id : {1063, 1062, 1064, 1056, 1057}) {
        if (const SectionError e = section_file.read_one_section(game_section_list, id);
            e != SectionError::none) {
            report_refused(map_name, file_manager.current_path(), e);
            return false;
        }
    }
    section_file.refusal = {};
    if (!check_scenario_events(scenario, section_file.refusal)) {
        scenario.event_count = 0;
        report_refused(map_name, file_manager.current_path(), SectionError::bad_values);
        return false;
    }
    scenario.upgrade_for_version(section_file.file_version);
    return true;
}

bool read_campaign_mission_scenario(int32_t mission) {
    const char* map = campaign_mission_map(mission);
    return map && read_mission_scenario(map);
}

void set_mission_target_date() {
    GameStateArea& g = players.game_state;
    const int32_t mission = game_session.current_mission;
    if (mission < kFirstLastChapterMission || mission > kCampaignMissions) return;
    g.script_state = 0;
    g.script_flags = 0;
    g.extra_alert = 0;
    int32_t month = g.game_month + kTargetMonthOffsets[size_t(mission - kFirstLastChapterMission)];
    int32_t year = g.game_year;
    if (month > 11) month -= 12, ++year;
    g.alert_year = int16_t(year);
    g.alert_month = int16_t(month);
}
