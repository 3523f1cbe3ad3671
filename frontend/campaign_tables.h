#pragma once
// The fixed tables of the campaigns: who holds each region of the campaign map before each
// combat mission, the briefing speech files, the briefing background's frames by second, and the
// number of hints each mission has.
#include <array>
#include <cstdint>

constexpr int32_t kCampaignRegions = 20;
// Row m - 1 for combat mission m: columns 0..19 the regions' owners (0 none, 1 the player,
// 2..5 an enemy lord), then two columns nothing reads.
extern const std::array<std::array<int32_t, kCampaignRegions + 2>, 20> CAMPAIGN_MAP_OWNERS;
extern const std::array<const char*, 20> BRIEFING_SPEECH_FILES;
extern const std::array<int32_t, 26> BRIEFING_BACK_FRAMES;
// Combat missions 1..20, then economics missions 33..37.
extern const std::array<int32_t, 25> BRIEFING_HINT_COUNTS;
// The hints of a combat or economics mission; 0 for any other number.
int32_t briefing_hint_count(int32_t mission);
