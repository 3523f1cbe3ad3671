/*
 * Checks how a built-in map's file name is turned into its title text and description number. Each
 * row of the table names a text group and an index, and the title is read from the loaded texts.
 * The fixture gives every string a text made of its own group and index, such as "219/111", so a
 * result shows exactly which string was read.
 */
#include "engine/files/map_titles.h"

#include <cctype>
#include <string>

#include "engine/files/map_title_table.h"
#include "engine/text/text_resources.h"
#include "tests/engine/text/text_fixture.h"

namespace {

class MapTitlesTest : public TextFolderTest {
protected:
    void SetUp() override {
        TextFolderTest::SetUp();
        // Every string of both groups names its own place.
        datagen::CrTexWriter writer;
        // The last map of group 219 has title 181 and description 182, so filling up to 182 covers
        // every index in use.
        for (int32_t group : {TEXT_GROUP_BUILT_IN_MAPS, TEXT_GROUP_TRAIL_TITLES})
            for (int32_t i = 0; i <= 182; ++i)
                writer.set(group, i, std::to_string(group) + "/" + std::to_string(i));
        load(writer);
    }
};

std::string title_of(const char* name, int32_t& number) {
    return built_in_map_title(name, number);
}

TEST_F(MapTitlesTest, EveryRowIsFoundByItsOwnName) {
    ASSERT_EQ(kBuiltInMapTitles.size(), 121u);
    int32_t count_219 = 0;
    for (const BuiltInMapTitle& row : kBuiltInMapTitles) {
        std::string shouted = row.file_name;
        for (char& c : shouted)
            c = char(std::toupper(uint8_t(c)));
        for (const std::string& name : {std::string(row.file_name), shouted}) {
            // A starting value that no row gives, so the lookup has to write the number itself.
            int32_t number = -5;
            EXPECT_EQ(title_of(name.c_str(), number),
                      std::to_string(row.group) + "/" + std::to_string(row.title_index))
                << name;
            const bool described = row.group == TEXT_GROUP_BUILT_IN_MAPS;
            // A number other than 0 is the preview's built-in title flag.
            EXPECT_EQ(number, described ? row.title_index + 1 : 0) << name;
        }
        if (row.group == TEXT_GROUP_BUILT_IN_MAPS) {
            // Titles and descriptions alternate in group 219: row n has title 2n - 1 and
            // description 2n, so the 91 rows use titles 1 to 181.
            EXPECT_EQ(row.title_index, 2 * ++count_219 - 1) << row.file_name;
        } else {
            // The trail maps follow from row 91 on, with titles counting up one by one: row 91 has
            // title 81 and the last, row 120, has 110.
            EXPECT_EQ(row.title_index, 80 + int32_t(&row - &kBuiltInMapTitles[91]) + 1);
        }
    }
    EXPECT_EQ(count_219, 91);
}

TEST_F(MapTitlesTest, ANewLandInAnyCaseIsTitle111WithDescription112) {
    for (const char* name : {"A New Land", "a new land", "A NEW LAND", "a NeW lAnD"}) {
        int32_t number = 0;
        EXPECT_EQ(title_of(name, number), "219/111") << name;
        EXPECT_EQ(number, 112);
    }
}

TEST_F(MapTitlesTest, TrailMapGivesItsTitleButNoDescriptionNumber) {
    int32_t number = -1;
    EXPECT_EQ(title_of("Wide_Open_Plain", number), "245/91");
    // Group 245 holds no descriptions: a number here would make the briefing show the
    // description of another map of group 219.
    EXPECT_EQ(number, 0);
}

TEST_F(MapTitlesTest, OtherNamesAreReturnedAsTheyAre) {
    // Near misses are not matched: an added extension, a missing last letter and a trailing space
    // all count as other names.
    for (const char* name : {"A New Land.map", "", "A New Lan", "A New Land ", "Unknown map",
                             "MP-Divide", "Divided2"}) {
        int32_t number = -1;
        EXPECT_EQ(built_in_map_title(name, number), name) << name;
        EXPECT_EQ(number, 0) << name;
    }
}

}  // namespace
