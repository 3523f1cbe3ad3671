#include "tools/datagen/mission_maps.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "frontend/mission_loading.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "tools/datagen/maps.h"
#include "ui/ui_saved_state.h"

namespace datagen {

namespace {

// Every mission is played on a small island with one castle: quick to load and to play through.
constexpr StartPosition kMissionKeep[] = {{190, 195}};

constexpr int32_t kMissionCount = kCampaignMissions + kEconomicMissions;
std::array<std::string, kMissionCount> mission_names;

int32_t mission_of(const GeneratedMap& map) {
    for (int32_t i = 0; i < kMissionCount; ++i)
        if (mission_names[size_t(i)] == map.name)
            return i < kCampaignMissions ? i + 1 : kFirstEconomicMission + i - kCampaignMissions;
    return 0;
}

// What a mission asks: gold beyond what the castle starts with, so that trading its wood or
// taxing its people wins it. Later missions ask a little more.
struct MissionGoal {
    int32_t start_gold, start_wood, target_gold;
};

MissionGoal goal_of(int32_t mission) {
    if (mission >= kFirstEconomicMission) {
        const int32_t k = mission - kFirstEconomicMission;
        return {150, 150, 250 + 25 * k};
    }
    return {200, 100, 240 + 5 * (mission - 1)};
}

void give_mission_scenario(const GeneratedMap& map) {
    const int32_t mission = mission_of(map);
    const MissionGoal goal = goal_of(mission);
    Scenario& s = scenario;
    constexpr int32_t kFirstYear = 1180;
    const bool economic = mission >= kFirstEconomicMission;
    s.start_year = kFirstYear + (economic ? 0 : mission_chapter(mission));
    s.start_month = economic ? 2 : (mission - 1) % 5 * 2;
    players.game_state.game_month = s.start_month;
    players.game_state.game_year = s.start_year;
    s.starting_goods.fill(0);
    s.starting_goods[GOODS_GOLD] = goal.start_gold;
    s.starting_goods[GOODS_WOOD] = goal.start_wood;
    s.starting_goods[GOODS_STONE] = 40;
    s.starting_goods[GOODS_BREAD] = 40;

    s.events = {};
    ScenarioEvent& win = s.events[0];
    win.init_event();
    win.month = s.start_month;
    win.year = s.start_year;
    win.event.kind = SCN_EVENT_WIN;
    win.event.all_required = 1;
    win.event.goals[GOAL_GOLD] = {int16_t(goal.target_gold), 0, 1};
    s.event_count = 1;

    // The campaigns name their maps themselves: a mission stays out of the set-up's list (not a
    // multiplayer map) and out of the single-map lists (a kind above theirs).
    constexpr int32_t kCampaignMapKind = 2;
    map_header.map_is_multiplayer = 0;
    map_header.map_kind = kCampaignMapKind;
}

}  // namespace

bool write_mission_maps(const std::string& folder, int32_t only) {
    const GeneratedMap& terrain = small_isle();
    std::array<GeneratedMap, kMissionCount> maps{};
    for (int32_t i = 0; i < kMissionCount; ++i) {
        std::string file = i < kCampaignMissions
                               ? CAMPAIGN_MISSION_MAPS[size_t(i)]
                               : ECONOMIC_MISSION_MAPS[size_t(i - kCampaignMissions)];
        file.resize(file.size() - std::strlen(".map"));
        mission_names[size_t(i)] = file;
        maps[size_t(i)] = {
            mission_names[size_t(i)].c_str(), terrain.size, kMissionKeep, terrain.paint, {}};
    }
    if (only == 0) return write_maps(maps, folder, give_mission_scenario);
    const auto it = std::find_if(maps.begin(), maps.end(),
                                 [&](const GeneratedMap& m) { return mission_of(m) == only; });
    if (it == maps.end()) return false;
    return write_maps(std::span(&*it, 1), folder, give_mission_scenario);
}

}  // namespace datagen
