#pragma once
// The campaigns' menus: the combat menu's four chapters, the economics menu, and the mission
// lists of a combat chapter and of the economics campaign. A mission is offered once the
// campaign progress has reached it; starting one hands it to the campaign flow, which leads
// through its slides and briefing into the game.
#include <cstdint>

// Registers the combat and economics menus, the two mission lists, the campaign map and the
// briefing (at start-up, with the other front-end views).
void register_campaign_views();

// The mission list on show: its chapter 0..3 and first mission, and the last row pressed with
// its time, so that a second press on the same row starts it.
struct MissionListState {
    int32_t chapter;
    int32_t first_mission;
    int32_t click_mission;
    uint32_t click_time;
};
extern MissionListState mission_list_state;

// Whether a combat mission 1..20 or an economics mission 33..37 is offered in its list.
bool combat_mission_available(int32_t mission);
bool economic_mission_available(int32_t mission);

// The views' actions, by control argument.
void on_main_menu_campaign_button(int32_t argument);
void on_combat_menu_button(int32_t argument);
void on_economics_menu_button(int32_t argument);
void on_combat_missions_button(int32_t argument);
void on_economic_missions_button(int32_t argument);
void enter_combat_missions_view();
void enter_economic_missions_view();
