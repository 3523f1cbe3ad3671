#pragma once
// Mission loading: a mission is a map file whose sections carry a whole prepared game. Loading
// one reads every section and then repairs what belongs to the session rather than to the map
// (game mode, difficulty, the local player, campaign progress), starts the clock at the
// scenario's date and resets the per-game counters. The combat campaign's twenty missions are
// named by a fixed table.
//
// Maps are outside input: a map that cannot be read leaves no part of itself behind. The game
// is put back to an empty world and the reason is kept as the front end's notice.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/files/section_file.h"

constexpr int32_t kCampaignMissions = 20;
extern const std::array<const char*, kCampaignMissions> CAMPAIGN_MISSION_MAPS;
// The economics campaign's missions 33..37 are the maps the map lists keep hidden under these
// names.
constexpr int32_t kFirstEconomicMission = 33, kEconomicMissions = 5;
extern const std::array<const char*, kEconomicMissions> ECONOMIC_MISSION_MAPS;
bool is_economic_mission(int32_t mission);
// The map of a combat mission 1..20 or an economics mission 33..37; null for any other number.
const char* campaign_mission_map(int32_t mission);

// The map/save section list the loads read with; the program's start-up hands it in.
extern std::span<const SectionRow> game_section_list;

// Chapter 1..4 and letter 'a'..'e' of a campaign mission 1..20.
int32_t mission_chapter(int32_t mission);
char mission_letter(int32_t mission);

// Reads every section of a map into the game as it stands, with the file's own fix-ups of
// older versions and nothing prepared beyond that: the set-up games read their maps so. False
// when the map could not be read: the world is empty again and front_end_notice says why.
bool read_map_sections(const char* map_name);
// Loads a whole mission map and prepares the game. False when the map could not be read: the
// world is empty again and front_end_notice names the file and the reason.
bool load_mission_map(const char* map_name);
// Loads mission n of the combat (1..20) or the economics campaign (33..37); other n load
// nothing.
bool load_campaign_mission(int32_t mission);
// Reads only the scenario sections of a map (for a briefing); false when they cannot be read.
bool read_mission_scenario(const char* map_name);
bool read_campaign_mission_scenario(int32_t mission);
// The target date of the last chapter's missions 16..20, from the game date.
void set_mission_target_date();

// The last load failure the front end shows ("map name: reason"); empty when none is pending.
extern std::string front_end_notice;
// Puts the game back to an empty world after a refused map, so that nothing of it remains.
void clear_refused_game();
