#pragma once
// The campaign's slides between its missions (the chapter openings and closings, the mission
// pictures and maps, the short show before a briefing) are views of their own
// (frontend/slide_views.cpp). Where the briefing views are registered without them, stand-ins
// keep the campaign flowing: each passes at once to the view its slides lead to. A stand-in
// stays silent whenever another view of its id is registered, as the game registers them all.
#include <cstdint>

void register_campaign_slide_stand_ins();

// The view a stand-in leads to from its slide view (26, 50, 51, 52 or 53); -1 for other ids.
int32_t campaign_slide_successor(int32_t view);
