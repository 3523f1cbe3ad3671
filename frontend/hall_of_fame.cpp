/*
 * Keeps finished games in one global list ordered by score and mirrors it to a file in the
 * player's folder. A finished game is stamped with its date and play time, built into new_record,
 * placed by score and saved; at loading, a byte parser bounds the count and terminates the names
 * before the list is used. The stamp has to come before the insertion, because building a record
 * leaves date, minutes and ticks untouched. Sorting and filtering yield record indices and leave
 * the stored order alone.
 */
#include "frontend/hall_of_fame.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/files/file_manager.h"
#include "frontend/end_game_scores.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "platform/os.h"

HallOfFame hall_of_fame;

namespace {

// The version as a 4-byte float, then the record count as a 4-byte integer; the records follow
// directly.
constexpr size_t kHeaderBytes = 8;
constexpr size_t kRecordBytes = sizeof(HallOfFameRecord);
constexpr int32_t kMsPerMinute = 60000;

std::string hall_of_fame_path() {
    char folder[kPathSize];
    user_game_folder(folder, 1);
    return platform::resolve_path(std::string(folder) + kHallOfFameFileName);
}

bool is_trail(const HallOfFameRecord& r) {
    return r.kind != 0;
}

// Names compare without regard to case, as the list shows them.
bool name_before(const char* a, const char* b) {
    // Stops at the first difference or at a shared terminator, so equal names give false, as a
    // sort comparison must. The uint8_t casts matter: tolower is undefined for negative char
    // values.
    for (;; ++a, ++b) {
        const int ca = std::tolower(uint8_t(*a)), cb = std::tolower(uint8_t(*b));
        if (ca != cb || ca == 0) return ca < cb;
    }
}

int32_t date_key(const HallOfFameRecord& r) {
    // Packs the date into one ordered number: month and day together reach at most 32 * 12 + 31 =
    // 415, below the 512 of a year. 31 January 2024 gives 12351 and 1 February 2024 gives 12353.
    // The constant is 512 * 2000, so years count from 2000.
    return r.day + 512 * r.year + 32 * r.month - 1024000;
}

}  // namespace

int32_t HallOfFame::place_for(int32_t score) const {
    // The strict comparison puts a new record behind those of equal score: with 90, 70, 70, 50 a
    // score of 70 goes to index 3.
    for (int32_t i = 0; i < count; ++i)
        if (records[size_t(i)].score < score) return i;
    return count < kHallOfFameRecords ? count : -1;
}

bool HallOfFame::insert(const HallOfFameRecord& record) {
    const int32_t p = place_for(record.score);
    if (p < 0) return false;
    // In a full list the shift starts at index 249 and overwrites the lowest record; otherwise it
    // starts at the free slot just past the end.
    const int32_t last = std::min(count, kHallOfFameRecords - 1);
    for (int32_t i = last; i > p; --i)
        records[size_t(i)] = records[size_t(i - 1)];
    records[size_t(p)] = record;
    count = std::min(count + 1, kHallOfFameRecords);
    return true;
}

bool HallOfFame::remove(int32_t index) {
    if (index < 0 || index >= count) return false;
    for (int32_t i = index; i + 1 < count; ++i)
        records[size_t(i)] = records[size_t(i + 1)];
    --count;
    return true;
}

const char* hall_of_fame_error_text(HallOfFameError e) {
    switch (e) {
        case HallOfFameError::none:
            return "no error";
        case HallOfFameError::too_short:
            return "the file is shorter than its header";
        case HallOfFameError::other_version:
            return "the file is of another version";
        case HallOfFameError::truncated:
            return "the file ends inside its records; the whole records before that are kept";
    }
    return "unknown error";
}

HallOfFameError read_hall_of_fame(std::span<const uint8_t> bytes, HallOfFame& list) {
    // Emptied first, so that each early return leaves an empty list.
    list.version = kHallOfFameVersion;
    list.count = 0;
    if (bytes.size() < kHeaderBytes) return HallOfFameError::too_short;
    float version;
    int32_t count;
    std::memcpy(&version, bytes.data(), 4);
    std::memcpy(&count, bytes.data() + 4, 4);
    if (version != kHallOfFameVersion) return HallOfFameError::other_version;
    // Bounds a count taken from the file before it sizes the copy; a negative one becomes 0.
    count = std::clamp(count, 0, kHallOfFameRecords);
    // A file that claims 10 records but holds 7 and a part of the eighth gives whole = 7: seven
    // are kept and the result is truncated. Bytes beyond the claimed count are ignored.
    const int32_t whole = int32_t((bytes.size() - kHeaderBytes) / kRecordBytes);
    const HallOfFameError result =
        whole < count ? HallOfFameError::truncated : HallOfFameError::none;
    list.count = std::min(count, whole);
    std::memcpy(list.records.data(), bytes.data() + kHeaderBytes,
                size_t(list.count) * kRecordBytes);
    for (int32_t i = 0; i < list.count; ++i) {
        // The names are shown as text: each ends inside its field whatever the file held.
        HallOfFameRecord& r = list.records[size_t(i)];
        r.map_name.back() = 0;
        for (auto& name : r.statistics.names)
            name.back() = 0;
    }
    return result;
}

std::vector<uint8_t> hall_of_fame_bytes(const HallOfFame& list) {
    const int32_t count = std::clamp(list.count, 0, kHallOfFameRecords);
    std::vector<uint8_t> bytes(kHeaderBytes + size_t(count) * kRecordBytes);
    const float version = kHallOfFameVersion;
    std::memcpy(bytes.data(), &version, 4);
    std::memcpy(bytes.data() + 4, &count, 4);
    std::memcpy(bytes.data() + kHeaderBytes, list.records.data(), size_t(count) * kRecordBytes);
    return bytes;
}

void load_hall_of_fame() {
    hall_of_fame.version = kHallOfFameVersion;
    hall_of_fame.count = 0;
    const std::string path = hall_of_fame_path();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    std::vector<uint8_t> bytes(kHeaderBytes + size_t(kHallOfFameRecords) * kRecordBytes);
    // The buffer has room for a full list and is cut to what was really read, so the parser sees
    // the true length.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    const HallOfFameError e = read_hall_of_fame(bytes, hall_of_fame);
    if (e != HallOfFameError::none)
        std::fprintf(stderr, "%s: %s\n", path.c_str(), hall_of_fame_error_text(e));
}

bool save_hall_of_fame(bool even_empty) {
    if (hall_of_fame.count <= 0 && !even_empty) return true;
    const std::vector<uint8_t> bytes = hall_of_fame_bytes(hall_of_fame);
    const std::span<const uint8_t> whole(bytes);
    const std::string path = hall_of_fame_path();
    // The bytes are handed over as a single piece.
    if (platform::write_file_replacing(path, std::span(&whole, 1))) return true;
    std::fprintf(stderr, "%s: the hall of fame could not be written; the old file stays\n",
                 path.c_str());
    return false;
}

void stamp_result_date(int32_t play_ms, int32_t turn) {
    HallOfFameRecord& r = hall_of_fame.new_record;
    const platform::LocalTime t = platform::local_time();
    r.day = t.day, r.month = t.month, r.year = t.year;
    // Whole minutes, rounded down: 119999 ms is 1 minute. A negative play time counts as 0.
    r.minutes = std::max(play_ms, 0) / kMsPerMinute;
    r.game_ticks = turn;
}

void build_hall_of_fame_record(int32_t kind) {
    HallOfFameRecord& r = hall_of_fame.new_record;
    const NetSession& n = net_session;
    const EndGameStatistics& s = end_game_statistics;
    r.kind = kind;
    r.map_name = game_setup_snapshot.map_name;
    r.map_name.back() = 0;
    r.score = skirmish_score(s, n.local_slot);
    // Counts present slots from 1 up to the first gap: with slots 1, 2 and 4 present the count is
    // 2.
    r.player_count = 0;
    while (r.player_count < kStatisticsSlots - 1 && s.present[size_t(r.player_count + 1)])
        ++r.player_count;
    r.teams.fill(0), r.lords.fill(0), r.won.fill(0);
    for (size_t p = 1; p < size_t(kStatisticsSlots); ++p) {
        r.teams[p] = game_setup_snapshot.slot_teams[p];
        // A human in a slot takes precedence over a computer lord set there, and is stored as lord
        // 0.
        r.lords[p] = n.slot_has_human(int32_t(p)) ? 0 : n.computer_slots[p];
        r.won[p] = n.slot_results[p];
    }
    r.side = game_setup_snapshot.local_side == 1 ? 1 : 0;
    r.statistics = s;
}

void insert_hall_of_fame_record(int32_t kind) {
    build_hall_of_fame_record(kind);
    // A score too low for a full list leaves the file unwritten.
    if (hall_of_fame.insert(hall_of_fame.new_record)) save_hall_of_fame();
}

void delete_hall_of_fame_record(int32_t index) {
    if (hall_of_fame.remove(index)) save_hall_of_fame(true);
}

int32_t build_hall_of_fame_order(const HallOfFame& list, int32_t filter, int32_t sort_column,
                                 bool ascending, TrailTitle trail_title,
                                 std::array<int32_t, kHallOfFameRecords>& visible) {
    int32_t n = 0;
    for (int32_t i = 0; i < std::clamp(list.count, 0, kHallOfFameRecords); ++i) {
        const bool trail = is_trail(list.records[size_t(i)]);
        if ((filter == HOF_FILTER_TRAIL && !trail) || (filter == HOF_FILTER_SKIRMISH && trail))
            continue;
        // Only the first n entries are filled; those behind them keep their old contents, so
        // callers must go by the returned count.
        visible[size_t(n++)] = i;
    }
    const auto first = visible.begin(), last = visible.begin() + n;
    auto rec = [&](int32_t i) -> const HallOfFameRecord& { return list.records[size_t(i)]; };
    auto name_of = [&](int32_t i) {
        const HallOfFameRecord& r = rec(i);
        const char* title = is_trail(r) && trail_title ? trail_title(r.kind) : nullptr;
        return title ? title : r.map_name.data();
    };
    // Equal keys keep the file's order (best score first).
    switch (sort_column) {
        case HOF_SORT_NAME:
            // With trail records alone in the list, the name column follows the mission number
            // instead of the title.
            if (filter == HOF_FILTER_TRAIL)
                std::stable_sort(first, last,
                                 [&](int32_t a, int32_t b) { return rec(a).kind < rec(b).kind; });
            else
                std::stable_sort(first, last, [&](int32_t a, int32_t b) {
                    return name_before(name_of(a), name_of(b));
                });
            break;
        case HOF_SORT_TIME:
            std::stable_sort(first, last,
                             [&](int32_t a, int32_t b) { return rec(a).minutes < rec(b).minutes; });
            break;
        case HOF_SORT_DATE:
            std::stable_sort(first, last, [&](int32_t a, int32_t b) {
                // Compares the other way round, so "ascending" lists the newest date first.
                return date_key(rec(a)) > date_key(rec(b));
            });
            break;
        default:
            break;
    }
    // Reversing also turns records with equal keys round, so in descending order these run from
    // the later file position to the earlier.
    if (!ascending) std::reverse(first, last);
    return n;
}
