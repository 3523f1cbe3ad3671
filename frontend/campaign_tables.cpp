/*
 * Holds the campaigns' constant tables and the one lookup that turns a mission number into a hint
 * count. Combat missions count from 1 and the arrays from 0, so mission m reads entry m - 1; the
 * hint table also appends the economics missions after the combat ones.
 */
#include "frontend/campaign_tables.h"

#include "frontend/mission_loading.h"
#include "rules/scenario.h"

// clang-format off
const std::array<std::array<int32_t, kCampaignRegions + 2>, 20> CAMPAIGN_MAP_OWNERS = {{
    {0, 0, 0, 3, 3, 0, 3, 3, 4, 4, 4, 4, 2, 2, 2, 5, 5, 5, 2, 0, 5, 1},
    {1, 0, 0, 3, 3, 0, 3, 3, 4, 4, 4, 4, 2, 2, 2, 5, 5, 5, 2, 0, 5, 2},
    {1, 0, 0, 3, 3, 0, 3, 3, 4, 4, 4, 4, 2, 2, 2, 5, 5, 5, 2, 0, 5, 3},
    {1, 1, 0, 3, 3, 0, 3, 3, 4, 4, 4, 4, 2, 2, 2, 5, 5, 5, 2, 0, 5, 4},
    {1, 1, 1, 3, 3, 0, 3, 3, 4, 4, 4, 4, 2, 2, 2, 5, 5, 5, 2, 0, 5, 5},
    {1, 1, 1, 1, 3, 0, 3, 3, 4, 4, 4, 4, 2, 2, 2, 5, 5, 5, 2, 0, 5, 6},
    {1, 1, 1, 1, 1, 0, 3, 3, 4, 4, 4, 4, 2, 2, 2, 5, 5, 5, 2, 0, 5, 7},
    {1, 1, 1, 1, 1, 1, 3, 3, 4, 4, 4, 4, 2, 2, 2, 5, 5, 5, 2, 0, 5, 8},
    {1, 1, 1, 1, 1, 1, 4, 3, 4, 4, 4, 4, 2, 2, 2, 5, 5, 5, 2, 2, 5, 9},
    {1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 4, 4, 2, 2, 2, 5, 5, 5, 2, 2, 5, 10},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 4, 2, 2, 2, 5, 5, 5, 2, 2, 5, 11},
    {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 4, 4, 2, 2, 2, 5, 5, 5, 2, 2, 5, 12},
    {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 4, 2, 2, 2, 5, 5, 5, 2, 2, 5, 13},
    {1, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 2, 2, 5, 5, 5, 2, 2, 5, 14},
    {1, 1, 1, 1, 2, 2, 1, 1, 2, 1, 1, 5, 1, 2, 2, 5, 5, 5, 2, 2, 5, 15},
    {1, 1, 1, 1, 2, 2, 1, 1, 2, 1, 1, 5, 5, 2, 2, 5, 5, 5, 2, 2, 5, 15},
    {1, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 5, 5, 2, 2, 5, 5, 5, 2, 2, 5, 14},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 5, 2, 1, 5, 5, 5, 2, 2, 5, 16},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 5, 1, 1, 5, 5, 5, 1, 1, 5, 17},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 5, 1, 1, 5, 18},
}};

// Mission 1 reads entry 0, M1_Brief.wav, and mission 20 reads entry 19. The doubled backslashes
// are C++ escapes for single ones in the path.
const std::array<const char*, 20> BRIEFING_SPEECH_FILES = {
    "fx\\speech\\M1_Brief.wav",  "fx\\speech\\M2_Brief.wav",  "fx\\speech\\M3_Brief.wav",
    "fx\\speech\\M4_Brief.wav",  "fx\\speech\\M5_Brief.wav",  "fx\\speech\\M6_Brief.wav",
    "fx\\speech\\M7_Brief.wav",  "fx\\speech\\M8_Brief.wav",  "fx\\speech\\M9_Brief.wav",
    "fx\\speech\\M10_Brief.wav", "fx\\speech\\M11_Brief.wav", "fx\\speech\\M12_Brief.wav",
    "fx\\speech\\M13_Brief.wav", "fx\\speech\\M14_Brief.wav", "fx\\speech\\M15_Brief.wav",
    "fx\\speech\\M16_Brief.wav", "fx\\speech\\M17_Brief.wav", "fx\\speech\\M18_Brief.wav",
    "fx\\speech\\M19_Brief.wav", "fx\\speech\\M20_Brief.wav",
};

// The frames climb to 12 and mirror back, so entry i equals entry 25 - i; frame 12 stands at both
// 12 and 13, which holds the peak for two entries.
const std::array<int32_t, 26> BRIEFING_BACK_FRAMES = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
};

// The first row of 20 is the combat missions, the second the five economics ones; this order must
// match the index sums in briefing_hint_count.
const std::array<int32_t, 25> BRIEFING_HINT_COUNTS = {
    2, 3, 3, 3, 2, 2, 3, 3, 1, 3, 3, 4, 3, 4, 2, 2, 1, 1, 3, 1,
    0, 1, 2, 1, 2,
};
// clang-format on

int32_t briefing_hint_count(int32_t mission) {
    if (is_campaign_mission(mission)) return BRIEFING_HINT_COUNTS[size_t(mission - 1)];
    // Mission 33 gives 20 + 33 - 33 = 20, the first economics entry, and 35 gives 22, which holds
    // 2 hints.
    if (is_economic_mission(mission))
        return BRIEFING_HINT_COUNTS[size_t(kCampaignMissions + mission - kFirstEconomicMission)];
    return 0;
}
