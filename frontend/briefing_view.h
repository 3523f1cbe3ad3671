#pragma once
// Before a campaign mission: the campaign map (who holds which region, and what changes hands in
// this mission), passed after one frame, then the briefing with the mission's objectives, its
// text and hints and its spoken briefing; the briefing's start button loads the mission and
// starts the game.
#include <array>
#include <cstdint>
#include <span>

#include "frontend/campaign_tables.h"

void register_briefing_views();

// The hot spots of the campaign map picture: per screen row up to 12 runs of one region, and a
// pixel in each mission's region that marks it.
constexpr int32_t kHotspotWidth = 800, kHotspotHeight = 600;
constexpr int32_t kHotspotRunsFilled = 12;
struct HotspotRow {
    uint8_t run_count;
    std::array<int16_t, 24> start_x;
    std::array<int16_t, 24> length;
    std::array<uint8_t, 24> region;  // 0..19
};
struct HotspotAnchor {
    int32_t x, y;
};
struct CampaignHotspots {
    int32_t loaded;
    std::array<HotspotRow, kHotspotHeight> rows;
    std::array<HotspotAnchor, 20> anchors;  // missions 1..20
};
extern CampaignHotspots campaign_hotspots;

// Reads the hot-spot picture (an 8-bit BMP of 800 x 600) from its bytes. Whatever the bytes,
// the tables are cleared first; false, with them left cleared, when the picture is not one.
bool parse_campaign_hotspots(std::span<const uint8_t> file);
// Reads "gfx8\campaign_map_england_hotspots.bmp" once in a run.
void load_campaign_hotspots();

// The campaign map before a mission: the owners shown and the regions 1..20 that change hands.
struct CampaignMapState {
    std::array<int32_t, kCampaignRegions> owners;
    std::array<int32_t, kCampaignRegions> changed;
    int32_t changed_count;
    int32_t hold_ms;
    uint32_t hold_start;
};
extern CampaignMapState campaign_map_state;
// Fills the owners and the changes for a combat mission.
void prepare_campaign_map(int32_t mission);

constexpr int32_t kObjectiveEntries = 40;
constexpr int32_t kBriefingHints = 8;
enum BriefingPage : int32_t {
    BRIEFING_PAGE_TEXT = 0,
    BRIEFING_PAGE_OBJECTIVES = 1,
    BRIEFING_PAGE_HINTS = 2,
    BRIEFING_PAGE_HELP = 3,
};
struct BriefingState {
    int32_t page;
    int32_t more_text_page;
    int32_t text_overflow;
    uint32_t speech_start;  // 0: played or not wanted
    uint32_t animation_start;
    int32_t objectives_event;  // the event whose goals are shown, -1 none
    std::array<int32_t, kObjectiveEntries> shown;
    std::array<int32_t, kObjectiveEntries> target;
    std::array<int32_t, kObjectiveEntries> qualifier;
    std::array<int32_t, kObjectiveEntries> done;
    int32_t deadline;
    std::array<uint8_t, kBriefingHints> hint_revealed;
    // Map play: the page of the map's description shown, and how many it fills.
    int32_t description_page;
    int32_t description_pages;
};
extern BriefingState briefing_state;

// Fills the objectives from the scenario's events (the first win event's goals; over a running
// game the latest one already due).
void collect_briefing_events();
void enter_briefing_view();
void on_briefing_button(int32_t argument);
// Loads the mission of the briefing and enters the game: false when its map was refused (the
// notice names it and the briefing stays).
bool start_campaign_mission();
