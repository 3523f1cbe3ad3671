// The trail list: trail 2's missions as 20 records of 36 comma-separated fields, read once at
// start-up. A record that is damaged keeps its built-in mission and is named on stderr.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/lord_numbers.h"
#include "frontend/trails.h"
#include "platform/os.h"

namespace {

// After a reset, a row's map_name points either at an empty literal or into trail2_names at the
// same index, so a row and its name have to be written together.
std::array<TrailMission, kTrailListRows> trail2_missions;
// The map names of the rows read from the list, kept for the whole run.
std::array<std::string, kTrailListRows> trail2_names;

// The place in this table is the lord's number, so a new name may go only at the end. The names
// must stay in capitals, because trail_lord_number raises the field's letters and not these.
constexpr std::array<const char*, 17> kLordNames = {
    "SK_NULL",   "SK_RAT",    "SK_SNAKE",    "SK_PIG",       "SK_WOLF",    "SK_HALDRIC",
    "SK_CALIPH", "SK_SULTAN", "SK_CORWENNA", "SK_OSTRABEND", "SK_MELIANT", "SK_WAZIR",
    "SK_EMIR",   "SK_QUESSA", "SK_SHERIFF",  "SK_MARSHAL",   "SK_ABBOT",
};

constexpr uint8_t kComma = ',', kQuote = '"', kCarriageReturn = 13, kLineFeed = 10;
constexpr uint8_t kSpace = 32, kBell = 7;

bool in_range(int32_t v, int32_t low, int32_t high) {
    return v >= low && v <= high;
}

// Returns an empty string for an acceptable name, otherwise the reason. The bytes are taken as
// unsigned so that letters above 127 don't count as negative and fall under the test for control
// characters.
std::string map_name_refusal(const std::string& name) {
    if (name.empty()) return "it names no map";
    for (const unsigned char c : name)
        if (c < 32 || c == '/' || c == '\\' || c == ':')
            return "its map name \"" + name + "\" would leave the maps folder";
    if (name[0] == '.') return "its map name \"" + name + "\" would leave the maps folder";
    return {};
}

}  // namespace

// An unknown trail gives an empty span, so a caller has to check the number or the size before
// indexing.
std::span<const TrailMission> trail_missions(int32_t trail) {
    if (trail == 0) return trail0_missions;
    if (trail == 1) return trail1_missions;
    if (trail == 2) return trail2_missions;
    return {};
}

// Trail 2 falls back to the first rows of trail 1 without their maps. Each map_name is turned to
// the literal before its string is cleared, so no row keeps a pointer into a changed string.
void reset_trail_table() {
    for (int32_t i = 0; i < kTrailListRows; ++i) {
        trail2_missions[size_t(i)] = trail1_missions[size_t(i)];
        trail2_missions[size_t(i)].map_name = "";
        trail2_names[size_t(i)].clear();
    }
}

// Reads from `at` and leaves it just past the separator; at the end of the data it returns what it
// has, perhaps nothing. For example, "Two, Towers" in quotes comes back whole, while the same text
// without quotes gives Two and then Towers.
std::string next_trail_field(std::span<const uint8_t> data, size_t& at) {
    std::string field;
    bool quoted = false;
    while (at < data.size()) {
        const uint8_t c = data[at++];
        // Line feeds are passed over, so a carriage return and line feed pair ends one field and
        // not two.
        if (c == kLineFeed) continue;
        // A carriage return ends the field even inside quotes, so an unclosed quote can't swallow
        // the next record.
        if (c == kCarriageReturn || (c == kComma && !quoted)) break;
        if (c == kQuote) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == kSpace || c == kBell)) continue;
        // A field longer than its room keeps its start; the rest is read and dropped.
        if (field.size() < size_t(kTrailFieldChars)) field.push_back(char(c));
    }
    return field;
}

// Reads an optional sign and the leading digits: "12ab" gives 12, "-3" gives -3, and an empty or
// wordy field gives 0.
int32_t trail_field_number(const std::string& field) {
    size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    int64_t value = 0;
    // Capping at each digit keeps the next multiplication far inside 64 bits, and the negated
    // value still fits the result.
    for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i)
        value = std::min<int64_t>(value * 10 + (field[i] - '0'), INT32_MAX);
    return int32_t(negative ? -value : value);
}

// The whole field must match, in either case: "sk_rat" gives 1. The lengths are compared first, so
// the letter loop can't run past the field.
int32_t trail_lord_number(const std::string& field) {
    for (size_t lord = 0; lord < kLordNames.size(); ++lord) {
        const std::string_view name = kLordNames[lord];
        if (name.size() != field.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(field[i])) == name[i];
        if (same) return int32_t(lord);
    }
    return SK_NULL;
}

// Reports the first value out of range, or an empty string when the row may be used. Lords need no
// test, since trail_lord_number yields nothing outside its table. All eight entries are tested,
// even those above the player count.
std::string trail_row_refusal(const TrailMission& r) {
    const auto word = [](const char* what, int32_t v, int32_t low, int32_t high) {
        return std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(low) +
               ".." + std::to_string(high);
    };
    if (std::string why = map_name_refusal(r.map_name ? r.map_name : ""); !why.empty()) return why;
    if (!in_range(r.handicap, 1, 5)) return word("its handicap", r.handicap, 1, 5);
    if (!in_range(r.start_resources, 1, 3))
        return word("its starting resources", r.start_resources, 1, 3);
    if (!in_range(r.player_count, 2, 8)) return word("its player count", r.player_count, 2, 8);
    for (size_t i = 0; i < 8; ++i) {
        if (!in_range(r.positions[i], 0, 8)) return word("a start position", r.positions[i], 0, 8);
        if (!in_range(r.teams[i], 0, 4)) return word("a team", r.teams[i], 0, 4);
        if (!in_range(r.layouts[i], 0, 7)) return word("a castle layout", r.layouts[i], 0, 7);
    }
    return {};
}

// Returns how many rows were replaced. One name, three numbers and four groups of eight make the
// 36 fields, and all are read before the row is judged, so a refused row still leaves `at` at the
// next record.
int32_t read_trail_list(std::span<const uint8_t> data) {
    data = data.first(std::min(data.size(), size_t(kTrailListReadBytes)));
    size_t at = 0;
    int32_t taken = 0;
    for (int32_t row = 0; row < kTrailListRows; ++row) {
        if (at >= data.size()) break;  // a short list: the rows it lacks stay as they are
        TrailMission m{};
        const std::string name = next_trail_field(data, at);
        const auto number = [&] { return trail_field_number(next_trail_field(data, at)); };
        m.handicap = number();
        m.start_resources = number();
        m.player_count = number();
        for (int32_t& lord : m.lords)
            lord = trail_lord_number(next_trail_field(data, at));
        for (int32_t& p : m.positions)
            p = number();
        for (int32_t& t : m.teams)
            t = number();
        for (int32_t& l : m.layouts)
            l = number();
        // This pointer into the local name serves the check alone; an accepted row is pointed at
        // the stored copy below.
        m.map_name = name.c_str();
        if (const std::string why = trail_row_refusal(m); !why.empty()) {
            std::fprintf(stderr, "%s: mission %d is refused: %s\n", kTrailListFile, int(row + 1),
                         why.c_str());
            continue;
        }
        // The string is stored before its pointer is taken, because the assignment may move its
        // characters.
        trail2_names[size_t(row)] = name;
        m.map_name = trail2_names[size_t(row)].c_str();
        trail2_missions[size_t(row)] = m;
        ++taken;
    }
    return taken;
}

// The reset comes first, so a missing or short list still leaves a complete table.
void load_trail_table() {
    reset_trail_table();
    std::FILE* f = std::fopen(platform::resolve_path(kTrailListFile).c_str(), "rb");
    if (!f) return;  // no list: trail 2 keeps its built-in missions
    std::vector<uint8_t> data(static_cast<size_t>(kTrailListReadBytes));
    // Cut to the bytes really read, so the zero filler is not parsed as fields; a failed read
    // leaves nothing to parse.
    data.resize(std::fread(data.data(), 1, data.size(), f));
    std::fclose(f);
    read_trail_list(data);
}
