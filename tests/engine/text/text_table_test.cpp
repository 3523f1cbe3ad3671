/*
 * Checks the string table from its bytes up to the strings a caller reads. A test builds the table
 * with the writer, or patches its bytes by hand, loads it through the fixture into the shared
 * text_resources and reads it back by group and index. The cases cover redirected pairs, language
 * and code page choice, and tables that are missing, cut short or damaged, with the writer's
 * refusals guarding the same layout rules from the other side. Because text_resources is one
 * global object, a test that loads twice calls reset_game_state() in between. Font lookup by
 * number and integer formatting are tested here as well.
 */
#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/text/text_resources.h"
#include "tests/engine/text/text_fixture.h"

namespace {

using TextTableTest = TextFolderTest;

// Returning a std::string makes the comparisons below go by content rather than by address.
std::string text(int32_t group, int32_t index) {
    return text_resources.get_text(group, index);
}

// Every string names its own place, so a wrong lookup shows which string it found.
std::string label(int32_t group, int32_t index) {
    // For example label(250, 1) is "g250i1".
    return "g" + std::to_string(group) + "i" + std::to_string(index);
}

// Sets indexes 0 to count - 1 without a gap, since the writer refuses a group with a hole in it.
void fill_group(datagen::CrTexWriter& writer, int32_t group, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        writer.set(group, i, label(group, i));
}

TEST_F(TextTableTest, OverriddenPairsReadTheirReplacementInGroup250) {
    datagen::CrTexWriter writer;
    // 420 strings reach past the highest index looked up below, 413 in group 79. Group 250 has to
    // be filled too, because the replacements are read from it.
    for (int32_t group : {5, 8, 13, 79, 242, 250})
        fill_group(writer, group, 420);
    load(writer);

    struct Case {
        int32_t group, index, override_index;
    };
    const Case cases[] = {{5, 26, 1},  {5, 27, 0},   {5, 28, 2},  {8, 227, 3},
                          {8, 260, 4}, {8, 268, 14}, {13, 2, 15}, {79, 413, 13},
                          {242, 0, 5}, {242, 1, 6},  {242, 2, 7}, {242, 4, 8}};
    // Group 5 index 26 must read "g250i1"; a lookup that skipped the redirection would show
    // "g5i26".
    for (const Case& c : cases)
        EXPECT_EQ(text(c.group, c.index), label(250, c.override_index))
            << c.group << "/" << c.index;
    // Neighbours and group 242 index 3 keep their own strings.
    for (auto [group, index] : {std::pair{242, 3}, {5, 25}, {5, 29}, {8, 226}, {13, 1}, {79, 412}})
        EXPECT_EQ(text(group, index), label(group, index));
}

TEST_F(TextTableTest, RunOfNulsSeparatesStringsLikeOne) {
    datagen::CrTexWriter writer;
    // The explicit length 8 is needed: without it the string would end at the first NUL and only
    // "A" would be stored.
    writer.set_group_raw(40, std::u16string(u"A\0\0\0B\0C\0", 8));
    writer.set(41, 0, "next");
    load(writer);
    EXPECT_EQ(text(40, 0), "A");
    EXPECT_EQ(text(40, 1), "B");
    EXPECT_EQ(text(40, 2), "C");
    EXPECT_EQ(text(40, -3), "A");  // indexes below 1 read the group's first string
}

TEST_F(TextTableTest, LanguageAndCodePageComeFromGroup6) {
    struct Case {
        const char* name;
        int32_t language, code_page, glyph_set;
    };
    // Letter case does not matter, and a name that is not known gives English with page 1252 and
    // glyph set 0. Only Polish selects page 1250 and glyph set 1.
    const Case cases[] = {
        {"english", LANGUAGE_ENGLISH, 1252, 0}, {"American", LANGUAGE_AMERICAN, 1252, 0},
        {"GERMAN", LANGUAGE_GERMAN, 1252, 0},   {"french", LANGUAGE_FRENCH, 1252, 0},
        {"Italian", LANGUAGE_ITALIAN, 1252, 0}, {"spanish", LANGUAGE_SPANISH, 1252, 0},
        {"POLISH", LANGUAGE_POLISH, 1250, 1},   {"polish", LANGUAGE_POLISH, 1250, 1},
        {"klingon", LANGUAGE_ENGLISH, 1252, 0}, {"englishman", LANGUAGE_ENGLISH, 1252, 0},
    };
    for (const Case& c : cases) {
        // Clears what the previous language set, so each row is judged on its own load.
        reset_game_state();
        datagen::CrTexWriter writer;
        writer.set(TEXT_GROUP_LANGUAGE, 0, c.name);
        // These are the UTF-8 bytes of the two letters. Page 1250 turns them into B3 E9; page 1252
        // has no l with stroke, so that one becomes a question mark, while e acute is E9 in both.
        writer.set(20, 0, "\xC5\x82\xC3\xA9");  // l with stroke, e acute
        load(writer);
        EXPECT_EQ(text_resources.language, c.language) << c.name;
        EXPECT_EQ(text_resources.code_page, c.code_page) << c.name;
        EXPECT_EQ(text_resources.glyph_set, c.glyph_set) << c.name;
        EXPECT_EQ(text_resources.loaded, 1);
        // The whole table is in the language's code page: the l with stroke exists only in 1250.
        EXPECT_EQ(text(20, 0), c.code_page == 1250 ? "\xB3\xE9" : "?\xE9") << c.name;
    }
}

TEST_F(TextTableTest, MissingFileGivesEmptyStrings) {
    text_resources.load_language();
    EXPECT_EQ(text_resources.loaded, 0);
    EXPECT_EQ(text_resources.language, LANGUAGE_ENGLISH);
    EXPECT_EQ(text_resources.code_page, 1252);
    // Besides ordinary places the list has a redirected pair, (5, 27), and a negative group; none
    // of them may depend on a table being there.
    for (auto [group, index] : {std::pair{0, 0}, {5, 27}, {219, 111}, {259, 400}, {-1, 0}})
        EXPECT_EQ(text(group, index), "");
}

TEST_F(TextTableTest, ShortFileReadsItsMissingTailAsNul) {
    datagen::CrTexWriter writer;
    writer.set(0, 0, "first");
    writer.set(0, 1, "second");
    writer.set(1, 0, "other");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writer.build(bytes, error)) << error;

    // Cut inside "second": the string ends where the file ends.
    bytes.resize(size_t(kCrTexOffsetsBytes) + (6 + 3) * 2);
    // The characters kept are "first" with its NUL, 6, and "sec", 3, at two bytes each.
    load_bytes(bytes);
    EXPECT_EQ(text(0, 0), "first");
    EXPECT_EQ(text(0, 1), "sec");
    // Group 1 starts beyond the cut, where the area reads as NUL.
    EXPECT_EQ(text(1, 0), "");

    // Cut inside the group offsets: everything reads empty, nothing breaks.
    reset_game_state();
    // Ten bytes hold the offsets of groups 0 and 1 and half of the one for group 2, at four bytes
    // each.
    bytes.resize(10);
    load_bytes(bytes);
    // The flag says that a file was found and read, not that it was whole.
    EXPECT_EQ(text_resources.loaded, 1);
    EXPECT_EQ(text(0, 0), "");
    EXPECT_EQ(text(200, 3), "");
}

TEST_F(TextTableTest, OutOfRangeLookupsReadEmpty) {
    datagen::CrTexWriter writer;
    // Groups 3 and 4 are neighbours on purpose: walking past the two strings of group 3 would land
    // on "g4i0".
    fill_group(writer, 3, 2);
    fill_group(writer, 4, 3);
    load(writer);
    EXPECT_EQ(text(3, 1), "g3i1");
    EXPECT_EQ(text(3, 2), "");  // past the group's end, not the next group's first string
    EXPECT_EQ(text(3, 1000000), "");
    EXPECT_EQ(text(4, 2), "g4i2");
    EXPECT_EQ(text(-1, 0), "");
    EXPECT_EQ(text(260, 0), "");
    EXPECT_EQ(text(INT_MIN, 0), "");

    // Group offsets pointing outside the area, or a string that never ends.
    std::vector<uint8_t> bytes(size_t(kCrTexBytes), 0);
    // Stores a group's start as a little-endian 32-bit number in the offsets at the head of the
    // table. The cast to unsigned keeps the bit pattern of negative values, so -5 becomes FB FF FF
    // FF.
    auto put = [&](int32_t group, int32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[size_t(group) * 4 + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
    };
    put(0, -5);
    put(1, kTextChars + 7);
    // Offsets count characters, not bytes. This group starts at the last two characters of the
    // area, whose low bytes are set to x and y below with no NUL after them.
    put(2, kTextChars - 2);
    // Adding an index to this start would overflow an int32_t, so the range has to be checked
    // first.
    put(3, INT_MAX);
    bytes[bytes.size() - 4] = 'x';
    bytes[bytes.size() - 2] = 'y';
    reset_game_state();
    load_bytes(bytes);
    EXPECT_EQ(text(0, 0), "");
    EXPECT_EQ(text(1, 0), "");
    EXPECT_EQ(text(2, 0), "");  // "xy" runs off the end of the area
    EXPECT_EQ(text(3, 1), "");
}

// What is wrong with the table is said once, on stderr, naming the file and the reason.
TEST_F(TextTableTest, AMissingOrDamagedTableIsReported) {
    datagen::CrTexWriter writer;
    fill_group(writer, 0, 2);
    std::vector<uint8_t> whole;
    std::string error;
    ASSERT_TRUE(writer.build(whole, error)) << error;
    std::vector<uint8_t> outside = whole;
    // This is the top byte of the little-endian offset, which makes the start at least 2130706432.
    outside[3 * 4 + 3] = 0x7F;  // group 3 starts far past the area
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // empty: no file
        const char* said;            // null: nothing is said
    };
    const Case cases[] = {
        {"missing", {}, "cr.tex is missing"},
        {"short", std::vector<uint8_t>(whole.begin(), whole.begin() + 2000), "damaged: 2000 of"},
        {"group outside", outside, "1 groups start outside"},
        {"whole", whole, nullptr},
    };
    for (const Case& c : cases) {
        reset_game_state();
        // Removes the table an earlier row may have written, so the row without a file does not
        // depend on its place in the list.
        std::remove("cr.tex");
        // Capturing covers just the load, so output from the reset or from the checks is not
        // mistaken for a report.
        testing::internal::CaptureStderr();
        if (c.bytes.empty())
            text_resources.load_language();
        else
            load_bytes(c.bytes);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.said)
            EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
        else
            EXPECT_EQ(said, "") << c.what;
    }
}

// The table is found without regard to case, and lookups on an empty table stay quick (each
// once walked the whole area).
TEST_F(TextTableTest, FoundInAnyCaseAndQuickWhenEmpty) {
    datagen::CrTexWriter writer;
    fill_group(writer, 7, 3);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writer.build(bytes, error)) << error;
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the load below opens the file.
    std::ofstream("CR.Tex", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    text_resources.load_language();
    EXPECT_EQ(text(7, 2), "g7i2");
    // Left in place, this file could be found instead of, or beside, the table that is written
    // next.
    std::remove("CR.Tex");

    reset_game_state();
    load_bytes(std::vector<uint8_t>(size_t(kCrTexBytes), 0));
    const auto start = std::chrono::steady_clock::now();
    // Indexes 1 to 50 ask for more than the group's first string, so each lookup has to search for
    // a separator in an area full of NULs.
    for (int32_t i = 0; i < 20000; ++i)
        EXPECT_EQ(text(i % kTextGroupCount, 1 + i % 50), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(TextTableTest, FontNumbersOutsideTheTableReadABlankFont) {
    // One below the table, one just past its end, and one far outside.
    for (int32_t number : {int32_t(-1), int32_t(FONT_SLOTS), int32_t(1) << 30}) {
        FontRecord& f = text_resources.font(number);
        EXPECT_EQ(f.height, 0) << number;
        f.height = 99;  // written to its own record, not into a real font
    }
    // Every request for a bad number must give a cleared record: the 99 written in one round is
    // gone in the next, and after the last round too.
    EXPECT_EQ(text_resources.font(-1).height, 0);
}

TEST_F(TextTableTest, WriterRefusesTablesThatWouldShiftIndexes) {
    std::vector<uint8_t> bytes;
    std::string error;
    datagen::CrTexWriter gap;
    // Index 1 is left out, and the error has to name that pair.
    gap.set(7, 0, "zero");
    gap.set(7, 2, "two");
    EXPECT_FALSE(gap.build(bytes, error));
    EXPECT_NE(error.find("(7, 1)"), std::string::npos) << error;

    datagen::CrTexWriter empty_later;
    // An empty string after the first would only lengthen a run of NULs, which the lookup counts
    // as one separator, so the strings behind it would move down an index.
    empty_later.set(7, 1, "");
    EXPECT_FALSE(empty_later.build(bytes, error));

    datagen::CrTexWriter outside;
    outside.set(260, 0, "x");
    EXPECT_FALSE(outside.build(bytes, error));

    datagen::CrTexWriter too_big;
    // The letters alone fill the whole area and leave no room for the closing NUL.
    too_big.set(1, 0, std::string(size_t(kTextChars), 'a'));
    EXPECT_FALSE(too_big.build(bytes, error));

    datagen::CrTexWriter fine;
    // Index 0 may be empty, because it is read straight from the group's start and needs no
    // separator before it.
    fine.set(7, 0, "");
    fine.set(7, 1, "one");
    ASSERT_TRUE(fine.build(bytes, error)) << error;
    EXPECT_EQ(bytes.size(), size_t(kCrTexBytes));
}

TEST(FormatInteger, Cases) {
    struct Case {
        int32_t value;
        int32_t plus_sign;
        const char* text;
    };
    // Digits beyond nine are dropped from the top and the sign is kept: 2147483647 gives
    // "147483647". INT_MIN is listed because its positive counterpart does not fit in an int32_t.
    // A plus sign is written for positive values only, so zero stays "0".
    const Case cases[] = {
        {-7, 0, "-7"},
        {7, 1, "+7"},
        {0, 1, "0"},
        {0, 0, "0"},
        {-1, 1, "-1"},
        {99999999, 0, "99999999"},
        {100000000, 0, "100000000"},
        {999999999, 1, "+999999999"},
        {1234567890, 0, "234567890"},  // nine digits at most
        {INT_MAX, 0, "147483647"},
        {INT_MIN, 0, "-147483648"},
        {INT_MIN + 1, 0, "-147483647"},
    };
    for (const Case& c : cases) {
        text_resources.plus_sign = c.plus_sign;
        text_resources.format_integer(c.value);
        EXPECT_STREQ(text_resources.number_text, c.text) << c.value;
    }
    // This test has no fixture to restore the shared flag, so it does so itself.
    text_resources.plus_sign = 0;
}

}  // namespace
