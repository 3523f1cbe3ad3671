/*
 * Generates the trail's CSV text by arithmetic on the mission number, so the same list comes out
 * each time, and writes it to the data folder. Each line holds four leading fields and then four
 * blocks of eight, one field per player slot.
 */
#include "tools/datagen/trail_list.h"

#include <array>
#include <cstdio>
#include <vector>

#include "tools/datagen/formats.h"

namespace datagen {

namespace {

struct TrailMap {
    const char* name;
    int starts;
};
constexpr std::array<TrailMap, 5> kMaps = {
    {{"Islet", 2}, {"Marsh", 2}, {"Coastline", 2}, {"Highlands", 3}, {"Riverlands", 4}}};

constexpr std::array<const char*, 16> kLords = {
    "SK_RAT",    "SK_SNAKE",    "SK_PIG",       "SK_WOLF",    "SK_HALDRIC", "SK_CALIPH",
    "SK_SULTAN", "SK_CORWENNA", "SK_OSTRABEND", "SK_MELIANT", "SK_WAZIR",   "SK_EMIR",
    "SK_QUESSA", "SK_SHERIFF",  "SK_MARSHAL",   "SK_ABBOT"};

}  // namespace

std::string trail_list_text() {
    std::string text;
    // Each map serves four missions in a row, and the handicap rises with it from 1 to 5.
    for (int m = 0; m < 20; ++m) {
        // The trail climbs through the maps, from the small island to the four-cornered valley.
        const TrailMap& map = kMaps[size_t(m * 5 / 20)];
        const int players = map.starts;
        const int handicap = 1 + m * 5 / 20;
        const int resources = 1 + m % 3;
        text += std::string(map.name) + "," + std::to_string(handicap) + "," +
                std::to_string(resources) + "," + std::to_string(players);
        // Slot 0 is "SK_NULL" and unused slots stay empty. Steps of 5 modulo 16 keep a mission's
        // lords distinct: mission 19, slot 1 gives 62 % 16 = 14, "SK_MARSHAL".
        for (int p = 0; p < 8; ++p)
            text += std::string(",") + (p == 0        ? "SK_NULL"
                                        : p < players ? kLords[size_t((m * 3 + p * 5) % 16)]
                                                      : "");
        for (int p = 0; p < 8; ++p)
            text += "," + (p < players ? std::to_string(1 + (p + m) % players) : std::string("0"));
        for (int p = 0; p < 8; ++p)
            text += ",0";
        // Steps of 3 modulo 8 give each value from 0 to 7 once per line.
        for (int p = 0; p < 8; ++p)
            text += "," + std::to_string((m + 3 * p) % 8);
        text += "\r\n";
    }
    return text;
}

bool write_trail_list(const std::string& folder) {
    const std::string text = trail_list_text();
    if (!write_file(folder + "/zenlithtrail.csv", std::vector<uint8_t>(text.begin(), text.end()))) {
        std::fprintf(stderr, "ombrevia-data: cannot write the trail list\n");
        return false;
    }
    return true;
}

}  // namespace datagen
