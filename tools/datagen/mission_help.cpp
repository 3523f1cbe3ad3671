/*
 * Builds one help section per campaign mission as mark-up text and joins them into a single
 * string. The missions counted from 1 come first and the economic ones second; both share one
 * template that differs only in its numbers and heading.
 */
#include "tools/datagen/mission_help.h"

#include <cstdint>

#include "frontend/mission_loading.h"

namespace datagen {

namespace {

std::string mission_page(int32_t mission) {
    const bool economic = mission >= kFirstEconomicMission;
    // Economic missions count from 1 in the heading while the section tag keeps the overall
    // number: with a first economic mission of 33, mission 35 is stored as mission35.hlp but reads
    // "Economic mission 3".
    const int32_t number = economic ? mission - kFirstEconomicMission + 1 : mission;
    std::string page = "<SECTION \"mission" + std::to_string(mission) + ".hlp\">\n";
    // The section search passes over the stretch up to the first '>' after the tag.
    page += "<-- mission -->\n<HEADER>\n<\\HEADER>\n<BODY>\n<FONT 16><CENTRE>";
    page += economic ? "Economic mission " : "Mission ";
    page += std::to_string(number);
    page += "<\\CENTRE><NEWPARAGRAPH>\n<FONT 17>The goal stands at the top of the briefing: ";
    page += "the gold your treasury must hold. Gold comes from what the market buys of your ";
    page += "stores and from the taxes set at the keep.\n<NEWPARAGRAPH>\n";
    page += "<LINK \"help_economy.hlp\">Food, goods and gold<\\LINK>\n<\\BODY>\n<\\SECTION>\n\n";
    return page;
}

}  // namespace

std::string mission_help_sections() {
    std::string text;
    for (int32_t m = 1; m <= kCampaignMissions; ++m)
        text += mission_page(m);
    for (int32_t m = kFirstEconomicMission; m < kFirstEconomicMission + kEconomicMissions; ++m)
        text += mission_page(m);
    return text;
}

}  // namespace datagen
