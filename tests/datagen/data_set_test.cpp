// The generated data set as a whole: the same bytes every time, and the game's own loaders take
// every file of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <numeric>
#include <set>
#include <string>

#include "app/section_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/gfx/sprite_tables.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_tables.h"
#include "engine/text/text_resources.h"
#include "engine/video/video_player.h"
#include "platform/audio.h"
#include "platform/os.h"
#include "platform/screen.h"
#include "platform/video.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen/data_set.h"
#include "tools/datagen/maps.h"
#include "tools/datagen/sound_names.h"
#include "tools/datagen/sprite_manifest.h"
#include "tools/datagen/video_names.h"
#include "ui/ui_saved_state.h"
#include "world/map_rows.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace fs = std::filesystem;

namespace {

// Generated once per test program and removed when it ends (kept alive past the static
// destructors, which run before the exit handler).
const std::string& generated_folder() {
    static const std::string* folder = [] {
        static TempFolder* made = new TempFolder("data");
        auto* f = new std::string(made->path());
        if (f->empty() || !datagen::write_data_set(*f)) f->clear();
        std::atexit([] { delete made; });
        return f;
    }();
    return *folder;
}

std::map<std::string, std::string> read_tree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), root).string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

TEST(DataSet, ManifestFollowsTheGamesSpriteList) {
    const auto manifest = sprite_manifest();
    ASSERT_EQ(manifest.size(), size_t(SPRITE_FILE_COUNT));
    ASSERT_EQ(std::string(gm1_list[SPRITE_FILE_COUNT]), "null");
    int64_t images = 0;
    for (const SpriteFileInfo& info : manifest) {
        EXPECT_EQ(std::string(info.name), gm1_list[size_t(info.number - 1)]) << info.number;
        EXPECT_GE(info.type, 1);
        EXPECT_LE(info.type, 5);
        EXPECT_GT(info.frames, 0);
        images += info.frames;
    }
    // Every file is loaded, tile_null ten times over.
    EXPECT_LT(images, kMaxImages);
    // Five fonts of at least 177 glyphs; four styles of eleven big digits.
    EXPECT_EQ(sprite_file_info(87).frames % 5, 0);
    EXPECT_GE(sprite_file_info(87).frames / 5, 177);
    EXPECT_EQ(sprite_file_info(146).frames, 44);
}

TEST(DataSet, GeneratingTwiceGivesTheSameBytes) {
    const TempFolder temp("data");
    const std::string second = temp.path();
    ASSERT_FALSE(second.empty());
    auto other = std::async(std::launch::async, [&] { return datagen::write_data_set(second); });
    ASSERT_FALSE(generated_folder().empty());
    ASSERT_TRUE(other.get());
    const auto a = read_tree(generated_folder()), b = read_tree(second);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        const auto it = b.find(name);
        ASSERT_NE(it, b.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs between two runs";
    }
}

class GeneratedFolderTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_FALSE(generated_folder().empty());
        old_ = fs::current_path();
        fs::current_path(generated_folder());
        platform::null_screen_offer({{800, 600}});
        display.set_video_mode(1, SCREEN_MODE_800X600);
    }
    void TearDown() override {
        platform::null_screen_offer({});
        fs::current_path(old_);
        GameTest::TearDown();
    }
    fs::path old_;
};

// One test for the whole folder, so that the set is generated once for it.
TEST_F(GeneratedFolderTest, TheGamesLoadersTakeEveryFile) {
    // Every sprite file, with the type and image count the manifest gives.
    {
        sprite_bank.load_gm1_list();
        EXPECT_EQ(sprite_bank.files_missing, 0);
        EXPECT_EQ(sprite_bank.files_refused, 0);
        for (const SpriteFileInfo& info : sprite_manifest()) {
            const Gm1Header& header = sprite_bank.gm1_headers[size_t(info.number)];
            EXPECT_EQ(header.type, info.type) << info.name;
            EXPECT_EQ(header.image_count, uint32_t(info.frames)) << info.name;
            // The last frame resolves to an image of its own file, with data.
            const int32_t last = sprite_bank.image_number(info.number, info.frames);
            ASSERT_NE(last, 0) << info.name;
            EXPECT_EQ(sprite_bank.image_file[size_t(last)], info.number) << info.name;
        }
        EXPECT_LE(sprite_bank.pool_used, kSpritePoolSize);
        // A held frame stored once keeps the size of the picture it repeats.
        const int32_t held = sprite_bank.image_number(3, 2);
        ASSERT_NE(held, 0);
        EXPECT_EQ(sprite_bank.image_headers[size_t(held)].width, 30);
        EXPECT_EQ(sprite_bank.image_sizes[size_t(held)], 30 * 168 * 2);
    }

    // Pictures, texts, sounds, cursors and the blank map.
    EXPECT_GE(sprite_bank.load_tgx("frontend_loading_zn.tgx"), 0);
    EXPECT_GE(sprite_bank.load_tgx("frontend_main_zenlith.tgx"), 0);
    EXPECT_EQ(sprite_bank.tgx_width(1), 800);
    EXPECT_GE(sprite_bank.load_tgx_gfx8("campaign_map_england_01.tgx"), 0);

    text_resources.load_language();
    EXPECT_EQ(text_resources.loaded, 1);
    EXPECT_STREQ(text_resources.get_text(6, 0), "english");
    EXPECT_STREQ(text_resources.get_text(2, 2), "Wood");
    EXPECT_STREQ(text_resources.get_text(219, 181), "Wall of Iron");
    // The menus caption a button by its own id, and 17 is every menu's back button.
    EXPECT_STREQ(text_resources.get_text(74, 17), "Back");

    for (const datagen::SoundName& sound : datagen::sound_names()) {
        std::ifstream in(sound.path, std::ios::binary);
        char head[12] = {};
        in.read(head, 12);
        ASSERT_TRUE(in) << sound.path;
        EXPECT_EQ(std::string(head, 4), "RIFF") << sound.path;
        EXPECT_EQ(std::string(head + 8, 4), "WAVE") << sound.path;
    }
    for (const char* music : datagen::music_names()) {
        const auto size = fs::file_size(music);
        EXPECT_GT(size, 22050u * 4) << music;
        EXPECT_EQ(size % 4, 0u) << music;  // whole stereo 16-bit frames
    }
    for (const char* cursor :
         {"sword.ani", "delete.ani", "jester.ani", "hand.ani", "delete_not.ani", "scimitar.ani"})
        EXPECT_TRUE(fs::exists(cursor)) << cursor;
    // The game keeps 1,000 volume entries: the list stays within them.
    std::ifstream volumes("fx/volume.txt");
    const std::string list((std::istreambuf_iterator<char>(volumes)), {});
    EXPECT_LE(std::count(list.begin(), list.end(), '\n'), 1001);
    EXPECT_NE(list.find("\"fx\\chop1 22k.wav\"\t100\n"), std::string::npos);

    // Every video opens in the player by the name the game uses, and its first frame draws.
    for (const datagen::VideoName& video : datagen::video_names()) {
        video_player.open_slot(0, video.name.c_str(), 0, 0, 0, 0, 0);
        ASSERT_TRUE(video_player.slot_open(0)) << video.name;
        EXPECT_GE(platform::video_frame_count(video_player.bink[0]), 15) << video.name;
    }
    video_player.close_all();

    // The blank map reads back whole through the game's own reader.
    ASSERT_TRUE(file_manager.set_path(FILE_TYPE_NONE, "mapsZenlith/Blank.map"));
    EXPECT_EQ(section_file.read_all(map_save_sections), SectionError::none);
}

// The game's own sound loader, over the generated folder: every effect group loads whole, the
// volume list is read, and every name of the music and speech tables is a file there.
TEST_F(GeneratedFolderTest, TheSoundSystemFindsEveryNameOfItsTables) {
    platform::set_audio_backend(platform::AudioBackend::null);
    sound_system.startup();
    fx_manager.load_tables();
    for (int32_t g = 0; g < kEffectGroupCount; ++g)
        EXPECT_EQ(fx_manager.groups[size_t(g)].loaded, fx_manager.groups[size_t(g)].name_count)
            << g;
    EXPECT_EQ(fx_manager.fx_volume_of("fx\\wind_short4wav"), 70);
    EXPECT_EQ(fx_manager.fx_volume_of("fx\\music\\oud_20.raw"), 90);
    std::vector<std::string> names;
    for (const MusicTrack& track : music_table)
        if (*track.file) names.push_back(track.file);
    for (const char* line : speech_line_names)
        names.push_back(std::string("fx\\speech\\") + line);
    for (const UnitSpeechRow& row : unit_speech_rows)
        for (const char* voice : row.voices)
            if (std::string(voice) != kNullSoundName)
                names.push_back(std::string("fx\\speech\\") + voice);
    for (const EngineerSpeechEntry& e : engineer_speech_entries) {
        names.push_back(std::string("fx\\speech\\") + e.european);
        names.push_back(std::string("fx\\speech\\") + e.arabian);
    }
    for (const AmbientRowNames& row : ambient_row_names)
        for (const char* file : row.files)
            if (file) names.push_back(file);
    for (const std::string& name : names)
        EXPECT_TRUE(platform::file_exists(name)) << name;
    sound_system.shutdown();
    platform::set_audio_backend(platform::AudioBackend::device);
}

// The simulation's part of every veg row (the sway before it runs on the local clock) and the
// rocks.
std::vector<uint8_t> veg_sim_bytes() {
    std::vector<uint8_t> b;
    for (const Veg& v : veg_table.rows) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        b.insert(b.end(), p + 68, p + sizeof v);
    }
    const auto* p = reinterpret_cast<const uint8_t*>(veg_table.small_rows.data());
    b.insert(b.end(), p, p + sizeof veg_table.small_rows);
    return b;
}

// Counts the trees, shrubs and rocks of the painted map, each on a tile that names it.
void count_vegetation(int32_t& trees, int32_t& shrubs, int32_t& rocks) {
    for (int32_t r = 1; r < kVegRows; ++r) {
        const Veg& v = veg_table.rows[size_t(r)];
        if (!v.state) continue;
        ++(v.type <= VEG_BIRCH ? trees : shrubs);
        EXPECT_EQ(world_map.veg_layer[size_t(v.tile)], r);
        EXPECT_TRUE(world_map.logic_layer[size_t(v.tile)] & LOGIC_VEG);
    }
    for (int32_t r = 1; r < kSmallVegRows; ++r) {
        const SmallVeg& s = veg_table.small_rows[size_t(r)];
        if (!s.state) continue;
        ++rocks;
        EXPECT_EQ(world_map.veg_layer[size_t(s.tile)], 2000 + r);
    }
}

// The generated maps are listed with the maps folder and each loads back, through the game's
// reader and its load check, into the world it was painted as, with its trees, shrubs and rocks.
TEST_F(GeneratedFolderTest, GeneratedMapsAreListedAndLoadBackEqual) {
    file_manager.list_folder("mapsZenlith\\*.map");
    std::set<std::string> listed;
    for (int32_t i = 0; i < file_manager.list_count; ++i)
        listed.insert(file_manager.list_name(i));
    std::set<int32_t> sizes;
    int32_t shrubs = 0;
    for (const datagen::GeneratedMap& map : datagen::generated_maps()) {
        SCOPED_TRACE(map.name);
        EXPECT_TRUE(listed.count(map.name));
        sizes.insert(map.size);
        datagen::paint_generated_map(map);
        int32_t trees = 0, rocks = 0;
        count_vegetation(trees, shrubs, rocks);
        EXPECT_GT(trees, 10);
        EXPECT_GT(rocks, 2);
        ASSERT_TRUE(datagen::place_start_keeps(map));  // as the written map has them
        const std::vector<uint8_t> painted_veg = veg_sim_bytes();
        std::vector<std::vector<uint8_t>> painted;
        for (const SectionRow& row : world_section_rows()) {
            if (!row.destination) break;
            const auto* at = static_cast<const uint8_t*>(row.destination);
            painted.emplace_back(at, at + row.size);
        }
        world_map.reset_world();
        ASSERT_EQ(MapPainter::load("mapsZenlith/" + std::string(map.name) + ".map"),
                  SectionError::none);
        EXPECT_EQ(map_header.map_player_count, int32_t(map.starts.size()));
        size_t i = 0;
        for (const SectionRow& row : world_section_rows()) {
            if (!row.destination) break;
            const auto* at = static_cast<const uint8_t*>(row.destination);
            EXPECT_TRUE(std::equal(at, at + row.size, painted[i++].begin())) << row.id();
        }
        EXPECT_TRUE(veg_sim_bytes() == painted_veg);
    }
    EXPECT_EQ(sizes, (std::set<int32_t>{160, 200, 300, 400}));
    EXPECT_GT(shrubs, 20);
}

// A lord's woodcutters find trees a short walk from his start: trees on ground joined to the
// start's, not on a plateau behind its cliffs or across water. The written maps are read back as
// a game loads them, their keeps on the starts.
TEST_F(GeneratedFolderTest, EveryStartOfEveryGeneratedMapHasTreesWithinAWoodcuttersWalk) {
    constexpr int32_t kReach = 60;
    const auto joined = [](int32_t x, int32_t y, int32_t region) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (is_on_diamond(x + dx, y + dy) &&
                    world_map.region_layer[size_t(map_rows.tile_index(x + dx, y + dy))] == region)
                    return true;
        return false;
    };
    for (const datagen::GeneratedMap& map : datagen::generated_maps()) {
        const std::string name(map.name);
        world_map.reset_world();
        ASSERT_EQ(MapPainter::load("mapsZenlith/" + name + ".map"), SectionError::none) << name;
        for (const datagen::StartPosition& s : map.starts) {
            // Below the keep, on the levelled ground in front of it.
            const int32_t region =
                world_map.region_layer[size_t(map_rows.tile_index(s.x, s.y + 6))];
            ASSERT_GT(region, 0) << name;
            bool found = false;
            for (int32_t row = 1; row < kVegRows && !found; ++row) {
                const Veg& v = veg_table.rows[size_t(row)];
                if (!v.state || v.type < VEG_CHESTNUT || v.type > VEG_BIRCH) continue;
                const int32_t x = map_rows.tile_x_of(v.tile), y = map_rows.tile_y_of(v.tile);
                found = (x - s.x) * (x - s.x) + (y - s.y) * (y - s.y) <= kReach * kReach &&
                        joined(x, y, region);
            }
            EXPECT_TRUE(found) << name << " start " << s.x << "," << s.y;
        }
    }
}

// Invaders need a way in: the map with an invasion in its scenario carries the signpost it names,
// standing where troops can walk, and the invasion comes after the start, not on it.
TEST_F(GeneratedFolderTest, TheInvasionOfHighlandsComesInAtItsSignpostAfterTheStart) {
    world_map.reset_world();
    ASSERT_EQ(MapPainter::load("mapsZenlith/Highlands.map"), SectionError::none);
    ASSERT_EQ(players.count_signposts(), 1);
    const int32_t x = players.game_state.signpost_points[0];
    const int32_t y = players.game_state.signpost_points[1];
    EXPECT_TRUE(map_rows.is_tile_in_play_area(x, y)) << x << "," << y;
    EXPECT_EQ(world_map.structure_layer[size_t(map_rows.tile_index(x, y))], 0)
        << "the troops stand on open ground";
    int32_t arrivals = 0;
    const GameStateArea& g = players.game_state;
    for (int32_t i = 0; i < scenario.event_count; ++i) {
        const ScenarioEvent& e = scenario.events[size_t(i)];
        if (e.record_type != SCN_RECORD_TROOPS) continue;
        ++arrivals;
        EXPECT_EQ(e.arrival.entry_marker, 1);
        EXPECT_GT(e.year * 12 + e.month, g.game_year * 12 + g.game_month);
        EXPECT_GT(std::accumulate(e.arrival.troops.begin(), e.arrival.troops.end(), 0), 0);
    }
    EXPECT_EQ(arrivals, 1);
}

}  // namespace
