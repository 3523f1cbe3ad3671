/*
 * Turns a "-slides" switch into one opened view, setting the mission, chapter or game mode in
 * game_session before the view is opened.
 */
#include "app/slide_showcase.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "frontend/slide_views.h"
#include "rules/game_session.h"

bool start_slide_showcase(const char* command_line) {
    std::istringstream words(command_line ? command_line : "");
    std::string what;
    for (std::string w; words >> w;)
        if (w == "-slides") {
            words >> what;
            break;
        }
    if (what.empty()) return false;
    int32_t number = 1;
    std::string next;
    // A next word beginning with a dash is taken as another switch, so the number stays 1.
    if (words >> next && !next.empty() && next[0] != '-') number = std::atoi(next.c_str());
    GameSession& session = game_session;
    session.game_mode = GAME_MODE_COMBAT_CAMPAIGN;
    if (what == "logo") {
        session.current_mission = number;
        open_logo_slideshow();
    } else if (what == "chapter-intro") {
        // The first mission of a five-mission chapter: chapter 2 gives 6.
        session.current_mission = 5 * number - 4;
        open_chapter_intro(number);
    } else if (what == "chapter-end") {
        open_chapter_end(number);
    } else if (what == "mission") {
        // Missions 1 to 5 give chapter 1, and 6 gives 2.
        session.chapter = (number - 1) / 5 + 1;
        open_mission_history(number);
    } else if (what == "trail-ending") {
        session.game_mode = GAME_MODE_SETUP_GAME;
        open_trail_ending(number);
    } else {
        return false;
    }
    return true;
}
