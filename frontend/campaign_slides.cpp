/*
 * Moves the campaign past slide views that have no other view behind them: five placeholder views
 * share one run function, which looks up the current view's successor and switches to it. The
 * successor depends on the view and, for the logo slideshow, on the session's mission and outcome.
 */
#include "frontend/campaign_slides.h"

#include <array>
#include <cstdint>

#include "rules/game_session.h"
#include "ui/screen_manager.h"
#include "ui/view.h"

namespace {

constexpr int32_t kLastMissionBeforeCredits = 21;

struct StandIn {
    int32_t id;
    View view;
};
std::array<StandIn, 5> stand_ins = {{
    {VIEW_LOGO_SLIDESHOW, {}},
    {VIEW_MISSION_PICTURE, {}},
    {VIEW_MISSION_MAP, {}},
    {VIEW_CHAPTER_INTRO, {}},
    {VIEW_CHAPTER_END, {}},
}};

bool only_stand_in_for(int32_t id) {
    int32_t views = 0;
    for (const View* v = view_list; v; v = v->next)
        if (v->id == id) ++views;
    return views == 1;
}

void pass_on() {
    const int32_t view = screen_manager.current_view;
    if (!only_stand_in_for(view)) return;
    if (screen_manager.switch_delay != -1) return;
    const int32_t next = campaign_slide_successor(view);
    // The successor is worked out first because it reads mission_outcome; clearing it earlier
    // would hide a 2.
    if (view == VIEW_LOGO_SLIDESHOW && next == VIEW_CAMPAIGN_MAP) game_session.mission_outcome = 0;
    if (next >= 0) screen_manager.switch_screen(next, 0);
}

}  // namespace

int32_t campaign_slide_successor(int32_t view) {
    const GameSession& session = game_session;
    switch (view) {
        case VIEW_CHAPTER_INTRO:
            return VIEW_MISSION_PICTURE;
        case VIEW_MISSION_PICTURE:
            return VIEW_MISSION_MAP;
        case VIEW_MISSION_MAP:
            return VIEW_BRIEFING;
        case VIEW_CHAPTER_END:
            return VIEW_MAIN_MENU;
        case VIEW_LOGO_SLIDESHOW:
            if (session.current_mission == kNoMission) return VIEW_INTRO_VIDEO;
            // With outcome 2, mission 21 leads to the campaign map and 22 to the credits.
            if (session.mission_outcome == 2)
                return session.current_mission > kLastMissionBeforeCredits ? VIEW_CREDITS
                                                                           : VIEW_CAMPAIGN_MAP;
            return session.current_mission == 1 ? VIEW_CAMPAIGN_MAP : VIEW_BRIEFING;
        default:
            return -1;
    }
}

void register_campaign_slide_stand_ins() {
    for (StandIn& s : stand_ins)
        View::register_view(s.view, s.id, nullptr, nullptr, pass_on);
}
