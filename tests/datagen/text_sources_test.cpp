#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tools/datagen/text_sources.h"

namespace {

TEST(TextSources, ParsesOneStringPerLineWithEmptyIndexZero) {
    std::vector<std::string> strings;
    TextSourceError error;
    ASSERT_TRUE(parse_text_group("\nFirst\r\nSecond\n", strings, error));
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_EQ(strings[0], "");
    EXPECT_EQ(strings[1], "First");
    EXPECT_EQ(strings[2], "Second");
}

TEST(TextSources, RefusesWhatWouldShiftOrBreakTheTable) {
    struct Case {
        const char* source;
        int line;
    };
    const Case cases[] = {
        {"Zero\nOne\n\nThree\n", 3},  // an empty string would collapse into the NUL run
        {"Zero\nTab\there\n", 2},     // control characters
        {"Zero\n\xC3\n", 2},          // cut UTF-8 sequence
        {"\xF0\x9F\x98\x80\n", 1},    // beyond one UTF-16 unit
    };
    for (const Case& c : cases) {
        std::vector<std::string> strings;
        TextSourceError error;
        EXPECT_FALSE(parse_text_group(c.source, strings, error)) << c.source;
        EXPECT_EQ(error.line, c.line) << c.source;
    }
}

TEST(TextSources, EveryBuiltInGroupLoadsAndKeepsItsFixedTexts) {
    TextSources texts;
    TextSourceError error;
    ASSERT_TRUE(load_text_sources(texts, error))
        << error.group << ":" << error.line << " " << error.message;
    ASSERT_FALSE(texts[6].empty());
    EXPECT_EQ(texts[6][0], "english");
    // Indexes the interface reads up to their highest one.
    const std::pair<int, size_t> highest[] = {{1, 23},    {2, 24},    {5, 34},   {8, 333},
                                              {74, 51},   {79, 413},  {86, 156}, {219, 182},
                                              {231, 543}, {245, 110}, {250, 26}};
    for (auto [group, index] : highest) {
        ASSERT_GT(texts[group].size(), index) << "group " << group;
        for (size_t i = 1; i < texts[group].size(); ++i) {
            EXPECT_FALSE(texts[group][i].empty()) << group << "." << i;
        }
    }
    EXPECT_EQ(texts[219][1], "A resourceful divide");
    EXPECT_EQ(texts[219][181], "Wall of Iron");
    EXPECT_EQ(texts[2][2], "Wood");
    EXPECT_EQ(texts[19][6], "Citadel");  // a keep tier's title
}

// The campaign menu's chapter buttons (group 8 from 310) name each chapter as its opening page
// does (group 179, six lines a chapter).
TEST(TextSources, TheChapterButtonsNameTheChaptersAsTheirPagesDo) {
    TextSources texts;
    TextSourceError error;
    ASSERT_TRUE(load_text_sources(texts, error));
    for (size_t c = 1; c <= 4; ++c) {
        ASSERT_GT(texts[179].size(), 6 * c - 5);
        EXPECT_EQ(texts[8][309 + c], texts[179][6 * c - 5]) << "chapter " << c;
    }
}

// Labels of switches and pages name what they stand for: the sound page's advisor switch and the
// team panel's leave button (each its own line), the set-up's power options, the statistics
// pages of troops and gifts, and the chat line of the gold a fallen lord's killer takes (not a
// gift sent and received).
TEST(TextSources, SwitchAndPageLabelsNameWhatTheyStandFor) {
    TextSources texts;
    TextSourceError error;
    ASSERT_TRUE(load_text_sources(texts, error));
    const struct {
        int group;
        size_t index;
        const char* word;
    } cases[] = {
        {252, 12, "speech"},    // the sound page's advisor switch
        {252, 3, "team"},       // the team panel's leave button
        {252, 13, "Powers"},    // the set-up's power switch
        {252, 14, "lord"},      // powers follow the lord
        {252, 0, "recruited"},  // statistics page 13
        {252, 1, "received"},   // page 14
        {252, 2, "given"},      // page 15
        {76, 41, "takes"},      // the fallen lord's gold taken by his killer: "takes N ..."
        {76, 42, "spoils"},     // "... gold as spoils"
    };
    for (const auto& c : cases) {
        ASSERT_GT(texts[size_t(c.group)].size(), c.index) << c.group << "." << c.index;
        EXPECT_NE(texts[size_t(c.group)][c.index].find(c.word), std::string::npos)
            << c.group << "." << c.index << " reads \"" << texts[size_t(c.group)][c.index] << "\"";
    }
}

// The computer lords' lines (group 231, lord b's message c at 34 (b - 1) + c): each lord has 33
// lines of his own, none a stand-in "message" label, and the row between two lords' blocks is the
// only filler, so no block is shifted onto its neighbour's messages.
TEST(TextSources, EveryLordSaysALineOfHisOwnForEachMessage) {
    TextSources texts;
    TextSourceError error;
    ASSERT_TRUE(load_text_sources(texts, error));
    const std::vector<std::string>& lines = texts[231];
    ASSERT_EQ(lines.size(), 34u * 16 + 1);
    const std::string filler = " says nothing";
    for (size_t lord = 1; lord <= 16; ++lord) {
        std::set<std::string> own;
        for (size_t message = 1; message <= 33; ++message) {
            const std::string& line = lines[34 * (lord - 1) + message];
            EXPECT_EQ(line.find("message"), std::string::npos)
                << lord << "/" << message << ": " << line;
            EXPECT_FALSE(line.ends_with(filler)) << lord << "/" << message << ": " << line;
            own.insert(line);
        }
        EXPECT_EQ(own.size(), 33u) << "lord " << lord << " says one line for two messages";
        EXPECT_TRUE(lines[34 * lord].ends_with(filler)) << "after lord " << lord;
    }
}

// The twenty quick-chat taunts (group 93), which players and the lords in reply say, are each a
// line of its own, not a numbered stand-in.
TEST(TextSources, TheQuickChatTauntsAreWritten) {
    TextSources texts;
    TextSourceError error;
    ASSERT_TRUE(load_text_sources(texts, error));
    const std::vector<std::string>& taunts = texts[93];
    ASSERT_EQ(taunts.size(), 21u);
    const std::set<std::string> distinct(taunts.begin() + 1, taunts.end());
    EXPECT_EQ(distinct.size(), 20u);
    for (const std::string& line : distinct)
        EXPECT_EQ(line.find("Chat line"), std::string::npos) << line;
}

TEST(TextSources, Utf8BecomesUtf16Units) {
    std::u16string out;
    ASSERT_TRUE(utf8_to_utf16("A\xC3\xA9\xE2\x82\xAC", out));
    EXPECT_EQ(out, std::u16string(u"A\u00E9\u20AC"));
    EXPECT_FALSE(utf8_to_utf16("\xC0\x80", out));  // overlong NUL
}

}  // namespace
