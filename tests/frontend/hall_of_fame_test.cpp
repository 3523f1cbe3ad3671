/*
 * Checks the hall of fame from the list in memory through its file to the screen. Tests build
 * records with a helper, insert them into the global list, then save, damage, reload or sort them
 * and compare the scores or indices that remain. The fixture empties that shared list before each
 * test and works out where its file goes, so a test can tell whether anything was written. The
 * last test needs no file: it measures a row's pictures against sprites drawn for the purpose.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/files/file_manager.h"
#include "frontend/hall_of_fame.h"
#include "frontend/hall_of_fame_view.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "platform/os.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen/art.h"

namespace hall_of_fame_test {

namespace {

HallOfFameRecord record(int32_t score, const char* name = "Riverlands", int32_t kind = 0) {
    HallOfFameRecord r{};
    r.score = score;
    r.kind = kind;
    std::snprintf(r.map_name.data(), r.map_name.size(), "%s", name);
    return r;
}

// Reads only the first count entries; whatever lies in the array beyond them does not affect a
// comparison.
std::vector<int32_t> scores_of(const HallOfFame& h) {
    std::vector<int32_t> s;
    for (int32_t i = 0; i < h.count; ++i)
        s.push_back(h.records[size_t(i)].score);
    return s;
}

class HallOfFameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        char folder[kPathSize];
        ASSERT_TRUE(user_game_folder(folder, 1));
        path_ = platform::resolve_path(std::string(folder) + kHallOfFameFileName);
        // The list is global and outlives a test. Resetting the count is enough, since entries
        // past it are not part of the list.
        hall_of_fame.count = 0;
    }
    // A missing file reads as an empty vector, so a size check on it fails rather than crashes.
    std::vector<uint8_t> file() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write(const std::vector<uint8_t>& bytes) const {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    WorkingFolder folder_{"hall"};
    std::string path_;
};

TEST_F(HallOfFameTest, AnEqualScoreGoesAfterAllItsEquals) {
    HallOfFame& h = hall_of_fame;
    for (int32_t s : {500, 300, 300, 100})
        ASSERT_TRUE(h.insert(record(s)));
    // The scores alone could not show which 300 is the new one; the name does, at index 3 behind
    // the two earlier ones.
    HallOfFameRecord late = record(300, "Late");
    ASSERT_TRUE(h.insert(late));
    EXPECT_EQ(scores_of(h), (std::vector<int32_t>{500, 300, 300, 300, 100}));
    EXPECT_STREQ(h.records[3].map_name.data(), "Late");
}

TEST_F(HallOfFameTest, AFullListTakesOnlyAHigherScoreAndDropsItsLast) {
    HallOfFame& h = hall_of_fame;
    // Fills all places but one with 10,000 downwards, so the 200 added next is the last entry of a
    // full list. These direct inserts write no file, which the checks on path_ rely on.
    for (int32_t i = 0; i + 1 < kHallOfFameRecords; ++i)
        h.insert(record(10'000 - i));
    h.insert(record(200));
    net_session.local_slot = 1;
    end_game_statistics = {};
    end_game_statistics.present[1] = 1;
    end_game_statistics.end_month = 1;  // one month: a score is kill_score x 200 / 201
    // Equal to the last, then lower: nothing is taken and nothing is written.
    for (int32_t kill_score : {201, 100}) {
        // 201 x 200 / 201 is exactly 200, a tie with the last entry; 100 gives 99, below it.
        end_game_statistics.kill_score[1] = kill_score;
        insert_hall_of_fame_record(0);
        EXPECT_EQ(h.count, kHallOfFameRecords);
        EXPECT_EQ(h.records[kHallOfFameRecords - 1].score, 200);
        EXPECT_FALSE(std::filesystem::exists(path_));
    }
    // The division drops its fraction: 202 would give 200.99, hence 200 and another tie, so 203 is
    // the smallest kill score that gets in.
    end_game_statistics.kill_score[1] = 203;  // 203 x 200 / 201 = 201
    insert_hall_of_fame_record(0);
    EXPECT_EQ(h.count, kHallOfFameRecords);
    EXPECT_EQ(h.records[kHallOfFameRecords - 1].score, 201);
    // The neighbour above is unchanged, so only the old 200 was pushed out.
    EXPECT_EQ(h.records[kHallOfFameRecords - 2].score, 10'000 - (kHallOfFameRecords - 2));
    EXPECT_TRUE(std::filesystem::exists(path_));
}

TEST_F(HallOfFameTest, DeletingTheOnlyRecordLeavesAnEmptyFileThatStaysEmpty) {
    hall_of_fame.insert(record(42));
    ASSERT_TRUE(save_hall_of_fame());
    delete_hall_of_fame_record(5);  // outside the list: ignored
    EXPECT_EQ(hall_of_fame.count, 1);
    delete_hall_of_fame_record(0);
    // Eight bytes are the header alone: four of version, then four of count.
    EXPECT_EQ(file().size(), 8u);
    load_hall_of_fame();
    EXPECT_EQ(hall_of_fame.count, 0);
}

TEST_F(HallOfFameTest, ASavedListLoadsBackWholeAndADamagedOneLosesOnlyWhatIsMissing) {
    for (int32_t s : {30, 20, 10})
        hall_of_fame.insert(record(s));
    ASSERT_TRUE(save_hall_of_fame());
    std::vector<uint8_t> bytes = file();
    // Loading replaces the list instead of adding to it: three scores afterwards, not six.
    load_hall_of_fame();
    EXPECT_EQ(scores_of(hall_of_fame), (std::vector<int32_t>{30, 20, 10}));

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        HallOfFameError error;
        std::vector<int32_t> scores;
    };
    // A record is longer than 1,000 bytes, so losing 100 damages only the third; the two whole
    // ones before it must survive.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 100);
    std::vector<uint8_t> other = bytes;
    // Byte 3 is the highest byte of the little-endian version, and changing it is enough to have
    // every record refused.
    other[3] = 0x41;  // float 8.0 in place of 3.0
    std::vector<uint8_t> huge_count = bytes;
    huge_count[4] = 0xFF, huge_count[5] = 0xFF;  // 65,535 records claimed
    std::vector<uint8_t> negative = bytes;
    // Byte 7 holds the sign bit of the count, so 3 becomes a negative number. The reader takes
    // that as an empty list, not as an error.
    negative[7] = 0x80;
    std::vector<uint8_t> unterminated = bytes;
    // Skips the 8-byte header and the 4-byte score. No zero is left in these 1,000 bytes, so the
    // reader has to end the name itself.
    std::memset(unterminated.data() + 8 + 4, 'A', 1000);  // the first record's map name
    const Case cases[] = {
        {"cut inside its last record", cut, HallOfFameError::truncated, {30, 20}},
        {"another version", other, HallOfFameError::other_version, {}},
        {"shorter than its header", {0, 0, 0x40}, HallOfFameError::too_short, {}},
        {"a count beyond its records", huge_count, HallOfFameError::truncated, {30, 20, 10}},
        {"a negative count", negative, HallOfFameError::none, {}},
        {"a name without its end", unterminated, HallOfFameError::none, {30, 20, 10}},
    };
    for (const Case& c : cases) {
        // The same list serves each case in turn, so a case that expects no scores also shows that
        // the previous case's records are gone.
        HallOfFame& h = hall_of_fame;
        EXPECT_EQ(read_hall_of_fame(c.bytes, h), c.error) << c.what;
        EXPECT_EQ(scores_of(h), c.scores) << c.what;
        // strnlen gives 1,000 when it meets no zero, so a smaller result proves that the name ends
        // within its first 1,000 bytes.
        for (int32_t i = 0; i < h.count; ++i)
            EXPECT_LT(strnlen(h.records[size_t(i)].map_name.data(), 1000), 1000u) << c.what;
    }
}

const char* mission_title(int32_t kind) {
    // Titles in another order than the missions', so that a name sort would tell.
    static const char* titles[] = {"", "Zebra Hill", "Alder Ford", "Mossy Gate"};
    return kind >= 1 && kind <= 3 ? titles[kind] : "";
}

TEST_F(HallOfFameTest, TheViewFiltersAndSortsByItsColumns) {
    HallOfFame& h = hall_of_fame;
    HallOfFameRecord r;
    // Scores fall from record to record, so insertion order is also list order and the indices in
    // the cases stay fixed. Assigning a whole new record each time clears the previous one's date
    // and minutes.
    r = record(900, "walls", 0), r.minutes = 50, r.day = 3, r.month = 5, r.year = 2026, h.insert(r);
    r = record(800, "", 3), r.minutes = 20, r.day = 1, r.month = 1, r.year = 2027, h.insert(r);
    r = record(700, "Bay", 0), r.minutes = 20, r.day = 9, r.month = 12, r.year = 2025, h.insert(r);
    r = record(600, "", 1), r.minutes = 5, r.day = 2, r.month = 5, r.year = 2026, h.insert(r);
    r = record(500, "anvil", 0), r.minutes = 90, r.day = 3, r.month = 5, r.year = 2026, h.insert(r);
    // File order: 0 walls, 1 trail 3, 2 Bay, 3 trail 1, 4 anvil.
    struct Case {
        const char* what;
        int32_t filter, column;
        bool ascending;
        std::vector<int32_t> order;
    };
    // Under all names the order is anvil, Bay, Mossy Gate, walls, Zebra Hill, hence 4, 2, 1, 0, 3.
    // With the trail filter mission 1 precedes mission 3, though their titles would sort the other
    // way. For dates, ascending means newest first; records 0 and 4 share a day, and reversing the
    // direction reverses them too.
    const Case cases[] = {
        {"everything in file order", HOF_FILTER_ALL, HOF_SORT_FILE, true, {0, 1, 2, 3, 4}},
        {"file order reversed", HOF_FILTER_ALL, HOF_SORT_FILE, false, {4, 3, 2, 1, 0}},
        {"skirmish names A..Z without case", HOF_FILTER_SKIRMISH, HOF_SORT_NAME, true, {4, 2, 0}},
        {"trail records by mission, not title", HOF_FILTER_TRAIL, HOF_SORT_NAME, true, {3, 1}},
        {"all names, trail records by title", HOF_FILTER_ALL, HOF_SORT_NAME, true, {4, 2, 1, 0, 3}},
        {"shortest play first, ties in file order",
         HOF_FILTER_ALL,
         HOF_SORT_TIME,
         true,
         {3, 1, 2, 0, 4}},
        {"newest first", HOF_FILTER_ALL, HOF_SORT_DATE, true, {1, 0, 4, 3, 2}},
        {"oldest first", HOF_FILTER_ALL, HOF_SORT_DATE, false, {2, 3, 4, 0, 1}},
    };
    for (const Case& c : cases) {
        std::array<int32_t, kHallOfFameRecords> visible{};
        const int32_t n =
            build_hall_of_fame_order(h, c.filter, c.column, c.ascending, mission_title, visible);
        // Only the first n entries are results; the rest of the fixed-size array is filler.
        EXPECT_EQ(std::vector<int32_t>(visible.begin(), visible.begin() + n), c.order) << c.what;
    }
}

}  // namespace

// A record's players stand in its row as the art draws them: each portrait within the row's
// 44 pixels, after the side badge and before the outcome's mark, none over another (eight
// players close up; teams apart), a lord's face on his slot's frame and a fallen lord's mark on
// his portrait.
TEST_F(HallOfFameTest, ARecordsPlayersStandInItsRowSideBySide) {
    const ArtFile icons = draw_sprite_file(sprite_file_info(46));
    struct Box {
        int32_t x, y, w, h;
    };
    const auto box = [&icons](const RecordPicture& p) {
        // Frame numbers count from 1, the images from 0.
        const Canvas16& c = icons.images[size_t(p.frame - 1)].image;
        return Box{p.x, p.y, c.width, c.height};
    };
    // Shared edges count as inside, so a picture may fill its box exactly.
    const auto inside = [](const Box& a, const Box& b) {
        return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
    };
    constexpr int32_t x = 100, y = 200;
    // Runs from x + 285 to x + 641, a strip 356 pixels wide.
    const Box row{x + 249 + 36, y, 641 - 249 - 36, 44};
    HallOfFameRecord eight = record(100);
    eight.player_count = 8;
    // Slots count from 1, leaving entry 0 unused. Slot 1 gets lord 0 and slots 2 to 8 get lords 9
    // to 15.
    for (int32_t p = 1; p <= 8; ++p)
        eight.lords[size_t(p)] = p == 1 ? 0 : p + 7;
    eight.statistics.lord_death_date[3] = 5;
    HallOfFameRecord teams = record(100);
    teams.player_count = 3;
    // Slots 1 and 3 share team 1 while slot 2 is alone in team 2, so the team members are not
    // neighbours by slot.
    teams.teams = {0, 1, 2, 1};
    teams.lords = {0, 0, 4, 16};
    for (const HallOfFameRecord* r : {&eight, &teams}) {
        SCOPED_TRACE(r->player_count);
        std::vector<Box> portraits;
        Box last{};
        for (const RecordPicture& p : record_player_pictures(*r, x, y)) {
            const Box b = box(p);
            EXPECT_TRUE(inside(b, row)) << "frame " << p.frame << " at " << p.x;
            // Frames 720 to 727 are the portraits; any other picture is checked against the latest
            // one. This relies on each portrait coming before the pictures laid over it, as one
            // that came first would be measured against an empty box and fail.
            if (p.frame >= 720 && p.frame <= 727) {
                portraits.push_back(last = b);
            } else {
                EXPECT_TRUE(inside(b, last)) << "frame " << p.frame << " lies on its portrait";
            }
        }
        ASSERT_EQ(portraits.size(), size_t(r->player_count));
        // Portraits must come from left to right. Each may touch the one before but not start
        // before its right edge, which rules out overlap between any two.
        for (size_t i = 1; i < portraits.size(); ++i)
            EXPECT_LE(portraits[i - 1].x + portraits[i - 1].w, portraits[i].x) << i;
    }
}

}  // namespace hall_of_fame_test
