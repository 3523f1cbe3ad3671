/*
 * Checks how file types and names become paths, and how files are then read, summed and listed,
 * using real files in the fixture's folders. Most calls go through the shared file_manager:
 * set_path chooses the current path, and the reads, size and name queries that follow work on it.
 * Listings fill parallel arrays of names and dates, while the map list is a separate table with a
 * byte sum and set-up values per map. Map files for that table are written from the shared
 * map_header, so its fields must be set before each write.
 */
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "app/section_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "platform/os.h"
#include "tests/engine/files/section_file_fixture.h"
#include "ui/ui_saved_state.h"

namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, so a test can name a file in a folder that is not there yet. The
// single default byte is enough where only the name matters.
void touch(const std::string& path, const Bytes& bytes = {1}) {
    fs::create_directories(fs::path(path).parent_path());
    write_bytes(path, bytes);
}

// Copies the first list_count names, so the result stays the same when a later listing refills the
// arrays.
std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < file_manager.list_count; ++i)
        names.push_back(file_manager.names[i]);
    return names;
}

}  // namespace

using FileManagerTest = FileTest;

TEST_F(FileManagerTest, PathsOfEveryType) {
    struct Case {
        int32_t type;
        const char* path;
    };
    // Types 3 and 9 add no folder and give the bare name, just as FILE_TYPE_NONE does.
    const Case cases[] = {
        {0, "a.x"},
        {FILE_TYPE_CASTLES, "castles\\a.x"},
        {3, "a.x"},
        {FILE_TYPE_SCENARIOS, "scenarios\\a.x"},
        {9, "a.x"},
        {FILE_TYPE_GM1, "gm\\a.x"},
        {FILE_TYPE_GFX, "gfx\\a.x"},
        {FILE_TYPE_HELP, "help\\a.x"},
        {FILE_TYPE_BINKS, "binks\\a.x"},
        {FILE_TYPE_FX, "fx\\a.x"},
        {FILE_TYPE_SCORES, "scores\\a.x"},
        {FILE_TYPE_GFX8, "gfx8\\a.x"},
        {FILE_TYPE_SPEECH, "fx\\speech\\a.x"},
        {FILE_TYPE_NONE, "a.x"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(file_manager.set_path(c.type, "a.x"));
        EXPECT_STREQ(file_manager.current_path(), c.path) << c.type;
    }
    // Saves go below the player's documents folder rather than the program folder, and that folder
    // exists once the path has been set.
    EXPECT_TRUE(file_manager.set_path(FILE_TYPE_SAVES, "s.sav"));
    EXPECT_EQ(std::string(file_manager.current_path()),
              documents_ + "\\Vardelmont Ombrevia\\SavesZenlith\\s.sav");
    EXPECT_TRUE(platform::folder_exists(documents_ + "/Vardelmont Ombrevia/SavesZenlith"));
    // A path longer than its buffer leaves nothing to open.
    EXPECT_FALSE(file_manager.set_path(FILE_TYPE_GFX, std::string(1000, 'n').c_str()));
    // The path of s.sav set before is gone too, so a failed call cannot leave an earlier file as
    // the current one.
    EXPECT_STREQ(file_manager.current_path(), "");
}

TEST_F(FileManagerTest, MapsComeFromTheInstallFolderWhenThere) {
    touch(program_ + "/MAPSZENLITH/a new land.MAP");
    file_manager.set_path(FILE_TYPE_MAPS, "A New Land.map");
    // Case is ignored only in the search: the file on disk is "a new land.MAP", but the path keeps
    // the spelling that was asked for.
    EXPECT_STREQ(file_manager.current_path(), "mapsZenlith\\A New Land.map");
    EXPECT_TRUE(file_manager.current_file_exists());
    EXPECT_STREQ(file_manager.current_file_name(), "A New Land");
    // No install map has this name, so the path points to the player's own folder, although no
    // such file exists there either.
    file_manager.set_path(FILE_TYPE_MAPS, "Mine.map");
    EXPECT_EQ(std::string(file_manager.current_path()),
              documents_ + "\\Vardelmont Ombrevia\\MapsZenlith\\Mine.map");
    EXPECT_FALSE(file_manager.current_file_exists());
}

TEST_F(FileManagerTest, CurrentFileName) {
    // The name ends at the first dot, not the last: "a.b.tgx" gives "a". A path without a folder
    // part gives an empty name.
    file_manager.set_path(FILE_TYPE_GFX, "a.b.tgx");
    EXPECT_STREQ(file_manager.current_file_name(), "a");
    file_manager.set_path(FILE_TYPE_NONE, "plain.txt");
    EXPECT_STREQ(file_manager.current_file_name(), "");
}

TEST_F(FileManagerTest, ConfigPathNamesTheBaseFolder) {
    struct Case {
        std::string text;
        bool used;
        std::string folder;
    };
    const std::string base = root_ + "/elsewhere";
    fs::create_directories(base);
    // Only the first line counts, and one closing slash of either kind is dropped. "ab" is refused
    // even though the second line names a real folder.
    const Case cases[] = {
        {base + "\\\r\nsecond line\n", true, base},
        {base + "/\n", true, base},
        {base, true, base},
        {"ab\n" + base, false, ""},
        {"", false, ""},
    };
    // Each round overwrites the same file and reads it into the same object, so a refused text
    // also has to clear the folder taken from an earlier one.
    for (const Case& c : cases) {
        write_bytes("configpath.txt", Bytes(c.text.begin(), c.text.end()));
        file_manager.read_config_path();
        EXPECT_EQ(file_manager.has_config_folder, c.used ? 1 : 0) << c.text;
        EXPECT_EQ(std::string(file_manager.config_folder), c.folder) << c.text;
    }
    // The last case left no base folder, so a valid one is read again before the folder functions
    // are tried.
    write_bytes("configpath.txt", Bytes(base.begin(), base.end()));
    file_manager.read_config_path();
    char saves[kPathSize];
    // The second argument decides whether the base folder is put in front: 1 gives the full path,
    // 0 below gives only the part after it.
    EXPECT_TRUE(user_saves_folder(saves, 1));
    EXPECT_EQ(std::string(saves), base + "\\Vardelmont Ombrevia\\SavesZenlith\\");
    EXPECT_TRUE(platform::folder_exists(saves));
    EXPECT_TRUE(user_maps_folder(saves, 0));
    EXPECT_STREQ(saves, "\\Vardelmont Ombrevia\\MapsZenlith\\");
    fs::remove("configpath.txt");
    file_manager.read_config_path();
    EXPECT_EQ(file_manager.has_config_folder, 0);
}

TEST_F(FileManagerTest, ByteSumsAndReads) {
    write_bytes("two.bin", {0x01, 0xFF});
    // Bytes are summed as signed values: 0x01 is 1 and 0xFF is -1, which makes 0. A file that
    // cannot be opened gives -1 instead.
    EXPECT_EQ(FileManager::file_byte_sum("two.bin"), 0);
    EXPECT_EQ(FileManager::file_byte_sum("missing.bin"), -1);
    Bytes many(3000, 0x80);  // -128 each, over several blocks
    write_bytes("many.bin", many);
    EXPECT_EQ(FileManager::file_byte_sum("many.bin"), -128 * 3000);
    Bytes longer(200'001);  // past several of the reader's blocks, the last one partly filled
    int32_t longer_sum = 0;
    for (size_t i = 0; i < longer.size(); ++i) {
        // The i / 1000 term shifts the pattern every 1,000 bytes, so the data does not simply
        // repeat every 256.
        longer[i] = uint8_t(i * 7 + i / 1000);
        longer_sum += int8_t(longer[i]);
    }
    write_bytes("longer.bin", longer);
    EXPECT_EQ(FileManager::file_byte_sum("longer.bin"), longer_sum);

    touch(program_ + "/gm/body.gm1", {1, 2, 3, 4, 5, 6});
    file_manager.set_path(FILE_TYPE_GM1, "Body.tgx");
    uint8_t buffer[4] = {};
    // The extension is swapped for this read only: the current path says Body.tgx, but body.gm1 is
    // opened. The first call takes bytes 1 and 2.
    EXPECT_EQ(file_manager.read_with_extension(std::span(buffer, 2), "gm1"), 1);
    // The second call goes on after the first instead of starting over, so it takes bytes 3 and 4,
    // and read_count holds the total of both calls.
    EXPECT_EQ(file_manager.read_more_with_extension(std::span(buffer + 2, 2), "gm1"), 1);
    EXPECT_EQ(file_manager.read_count, 4);
    EXPECT_EQ(buffer[3], 4);
    EXPECT_STREQ(file_manager.current_path(), "gm\\Body.tgx");
    // There is no body.act, so the read gives 0.
    EXPECT_EQ(file_manager.read_with_extension(std::span(buffer, 2), "act"), 0);

    file_manager.set_path(FILE_TYPE_NONE, "many.bin");
    EXPECT_EQ(file_manager.current_file_size(), 3000);
    Bytes part(10);
    // The span sets how much is read: 10 of the 3,000 bytes, and that still counts as success.
    EXPECT_EQ(file_manager.read_file(part), 1);
    EXPECT_EQ(file_manager.read_count, 10);
    file_manager.set_path(FILE_TYPE_NONE, "missing.bin");
    EXPECT_EQ(file_manager.read_file(part), 0);
    // A missing file has size 0, so the size alone does not tell it from an empty one.
    EXPECT_EQ(file_manager.current_file_size(), 0);
}

TEST_F(FileManagerTest, DataPathsAreFoundWithoutRegardToCase) {
    touch(program_ + "/AIV/rat1.AIV");
    EXPECT_TRUE(FileManager::file_exists("aiv\\Rat1.aiv"));
    // The result carries the spelling found on disk, with backslashes turned into slashes. Each
    // part is matched on its own, which is how the new file below still lands in the existing AIV
    // folder.
    EXPECT_EQ(platform::resolve_path("aiv\\Rat1.aiv"), "AIV/rat1.AIV");
    // A part that matches nothing keeps its given name, so new files get the name asked for.
    EXPECT_EQ(platform::resolve_path("aiv\\New.aiv"), "AIV/New.aiv");
    EXPECT_EQ(platform::resolve_path("Nowhere\\x\\y"), "Nowhere/x/y");
}

TEST_F(FileManagerTest, OutsideNamesNeverLeaveTheirFolder) {
    // Refused are empty names, the two dot names, either slash, a drive colon and control
    // characters, with 0x7F among them. Two dots inside a longer name are fine, as "a..b.sav"
    // shows below.
    for (const char* bad : {"", ".", "..", "../x", "..\\x", "a/b", "a\\b", "/etc/passwd", "C:x",
                            "tab\there", "bell\a", "del\x7f"}) {
        EXPECT_FALSE(FileManager::name_stays_in_folder(bad)) << bad;
        EXPECT_FALSE(file_manager.set_path_for_outside_name(FILE_TYPE_MAPS, bad)) << bad;
        EXPECT_STREQ(file_manager.current_path(), "") << bad;
    }
    for (const char* good : {"map1.map", "a..b.sav", "Two Falls.map"}) {
        EXPECT_TRUE(FileManager::name_stays_in_folder(good)) << good;
    }
    EXPECT_TRUE(file_manager.set_path_for_outside_name(FILE_TYPE_CASTLES, "rat1.aiv"));
    EXPECT_STREQ(file_manager.current_path(), "castles\\rat1.aiv");
}

TEST_F(FileManagerTest, MapListingsLeaveOutMissionsAndMergeThePlayersMaps) {
    // Missions 0, 5, 21 and 34 are hidden in either case. 22 and 38 stay, and so do "mission05"
    // and "mission5b", because the whole name has to match a mission's name as the game writes it.
    for (const char* name : {"mission5.map", "mission21.map", "MISSION34.map", "mission0.map",
                             "mission22.map", "mission38.map", "mission05.map", "mission5b.map",
                             "zeta.map", "Beta.map", "notamap.txt"}) {
        touch(program_ + "/mapsZenlith/" + name);
    }
    const std::string mine = documents_ + "/Vardelmont Ombrevia/MapsZenlith/";
    touch(mine + "alpha.map");
    // This name differs from the install folder's Beta.map only in case. Both stay in the list,
    // and the order ignores case.
    touch(mine + "beta.map");
    file_manager.list_folder("mapsZenlith\\*.map");
    EXPECT_EQ(listed(), (std::vector<std::string>{"alpha", "Beta", "beta", "mission05", "mission22",
                                                  "mission38", "mission5b", "zeta"}));

    // Built-in maps sort by the titles they are shown with.
    section_file.title_lookup = [](const char* name, int32_t& number) {
        number = std::string(name) == "zeta" ? 7 : 0;
        return number ? "Aardvark Hill" : name;
    };
    file_manager.list_folder("mapsZenlith\\*.map");
    // "Aardvark Hill" sorts before "alpha", so zeta moves to the front, but the list still holds
    // the file name and not the title.
    EXPECT_STREQ(file_manager.list_name(0), "zeta");
    section_file.init();

    // An install folder without maps still lists the player's own.
    fs::remove_all(program_ + "/mapsZenlith");
    file_manager.list_folder("MAPSZENLITH\\*.MAP");
    EXPECT_EQ(listed(), (std::vector<std::string>{"alpha", "beta"}));
    // The entry after the last one is emptied; the longer listing before this one had a name
    // there.
    EXPECT_EQ(file_manager.names[2][0], 0);
}

TEST_F(FileManagerTest, ListingsCarryLastWriteTimes) {
    touch(program_ + "/saves/b.sav");
    touch(program_ + "/saves/A.sav");
    touch(program_ + "/saves/c.txt");
    std::tm local{};
    local.tm_year = 2023 - 1900;
    local.tm_mon = 6;  // July
    local.tm_mday = 14;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = 31;
    // -1 lets mktime work out daylight saving itself, so the file's local time stays 13:45:31 in
    // any time zone.
    local.tm_isdst = -1;
    utimbuf times{};
    times.actime = times.modtime = mktime(&local);
    ASSERT_EQ(utime((program_ + "/saves/b.sav").c_str(), &times), 0);
    file_manager.list_folder("saves\\*.sav");
    ASSERT_EQ(listed(), (std::vector<std::string>{"A", "b"}));
    // The upper half is the date, with years counted from 1980 and months from 1: 43 << 9 | 7 << 5
    // | 14 = 22254. The lower half is the time in steps of two seconds: 13 << 11 | 45 << 5 | 15 =
    // 28079.
    int32_t expected_date = (2023 - 1980) << 9 | 7 << 5 | 14;
    int32_t expected_time = 13 << 11 | 45 << 5 | 31 / 2;
    // "b" was created first but sorts second, so the date has to move along with its name.
    EXPECT_EQ(file_manager.dates[1], expected_date << 16 | expected_time);

    // Swaps entry 0 with entry 1, name and date together.
    file_manager.swap_list_entries(0);
    EXPECT_STREQ(file_manager.list_name(0), "b");
    EXPECT_EQ(file_manager.dates[0], expected_date << 16 | expected_time);
    // An index outside the list gives null, not an old name.
    EXPECT_EQ(file_manager.list_name(500), nullptr);
    EXPECT_EQ(file_manager.list_name(-1), nullptr);
}

// Start-up reads the maps ahead on a thread of their own; the list built later is the one a plain
// build gives, whatever changed in between: a map that came since is read then, one that went
// is not listed, and the maps read ahead keep their sums.
TEST_F(FileManagerTest, AMapListReadAheadIsTheListAPlainBuildGives) {
    fs::create_directories(program_ + "/mapsZenlith");
    const auto write_map = [&](const char* name, int32_t kind, int32_t players) {
        map_header.map_kind = kind;
        map_header.map_player_count = players;
        // FILE_TYPE_NONE keeps the path as given. FILE_TYPE_MAPS would send a map that does not
        // exist yet to the player's folder instead.
        file_manager.set_path(FILE_TYPE_NONE,
                              (std::string("mapsZenlith\\") + name + ".map").c_str());
        ASSERT_EQ(section_file.write_file(std::span(map_save_sections).first(2)),
                  SectionError::none);
    };
    write_map("Hills", 0, 4);
    write_map("Gone", 0, 2);
    file_manager.start_reading_map_list();
    write_map("Castle", 1, -2);
    fs::remove(program_ + "/mapsZenlith/Gone.map");
    file_manager.build_map_list(0);
    // Copies the rows into tuples, so the results of two builds can be compared after the second
    // has refilled the table.
    const auto rows = [] {
        std::vector<std::tuple<std::string, int32_t, int32_t, int32_t>> r;
        for (int32_t i = 0; i < file_manager.map_list_count; ++i)
            r.emplace_back(file_manager.map_list_names[i], file_manager.map_list_rows[i].byte_sum,
                           file_manager.map_list_rows[i].setup[MAP_SETUP_MAP_KIND],
                           file_manager.map_list_rows[i].setup[MAP_SETUP_PLAYER_COUNT]);
        return r;
    };
    const auto ahead = rows();
    ASSERT_EQ(ahead.size(), 2u);
    EXPECT_EQ(std::get<0>(ahead[0]), "Castle");
    EXPECT_EQ(std::get<0>(ahead[1]), "Hills");
    // No read-ahead was started for this build and the folder is unchanged, so it serves as the
    // plain build to compare with.
    file_manager.build_map_list(0);
    EXPECT_EQ(rows(), ahead);
    EXPECT_EQ(std::get<1>(ahead[1]), FileManager::file_byte_sum("mapsZenlith\\Hills.map"));
}

TEST_F(FileManagerTest, MapListKeepsSumsAndSetUpValues) {
    // Two maps written by the game's own writer with different set-up values.
    struct MapCase {
        const char* name;
        int32_t kind;
        int32_t players;
    };
    const MapCase maps[] = {{"Hills", 0, 4}, {"Castle", 1, -2}};
    fs::create_directories(program_ + "/mapsZenlith");
    for (const MapCase& m : maps) {
        map_header.map_kind = m.kind;
        map_header.map_player_count = m.players;
        map_header.map_is_multiplayer = 1;
        file_manager.set_path(FILE_TYPE_NONE,
                              (std::string("mapsZenlith\\") + m.name + ".map").c_str());
        ASSERT_EQ(section_file.write_file(std::span(map_save_sections).first(2)),
                  SectionError::none);
    }
    file_manager.build_map_list(0);
    ASSERT_EQ(file_manager.map_list_count, 2);
    // Rows are sorted by name, so Castle comes first although it was written second.
    EXPECT_STREQ(file_manager.map_list_names[0], "Castle");
    EXPECT_EQ(file_manager.map_list_rows[0].setup[MAP_SETUP_MAP_KIND], 1);
    EXPECT_EQ(file_manager.map_list_rows[0].setup[MAP_SETUP_PLAYER_COUNT], -2);
    EXPECT_EQ(file_manager.map_list_rows[1].setup[MAP_SETUP_PLAYER_COUNT], 4);
    int32_t sum = FileManager::file_byte_sum("mapsZenlith\\Hills.map");
    // The lookup ignores case and takes the name without its extension. An unknown name gives 0.
    EXPECT_EQ(file_manager.map_value_by_name("HILLS"), sum);
    EXPECT_EQ(file_manager.map_value_by_name("Nope"), 0);

    // Row 0 is Castle, so its player count and kind go to the preview fields of map_header.
    file_manager.apply_map_settings(0);
    EXPECT_EQ(map_header.preview_player_count, -2);
    EXPECT_EQ(map_header.preview_map_kind, 1);

    file_manager.list_folder("mapsZenlith\\*.map");
    // The filter works on the names that list_folder has just put in the listing, and drops
    // Castle. restore_map_list_names then brings both names back without another list_folder.
    file_manager.filter_map_list();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Hills"}));
    file_manager.restore_map_list_names();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Castle", "Hills"}));

    // A damaged map stays listed, its set-up values empty (never the map read before it), and
    // the player learns which map and why.
    {
        std::FILE* f = std::fopen((program_ + "/mapsZenlith/Broken.map").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const int32_t bad_header[] = {-1, -5};
        std::fwrite(bad_header, sizeof bad_header, 1, f);
        std::fclose(f);
    }
    // Captures only what this build prints, so the message has to come from reading Broken.map.
    testing::internal::CaptureStderr();
    file_manager.build_map_list(0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Broken.map: the file's header is damaged"), std::string::npos) << said;
    ASSERT_EQ(file_manager.map_list_count, 3);
    EXPECT_STREQ(file_manager.map_list_names[0], "Broken");
    for (int8_t value : file_manager.map_list_rows[0].setup)
        EXPECT_EQ(value, 0);
}
